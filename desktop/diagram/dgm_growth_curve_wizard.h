// The latent growth curve wizard: "Latent Growth Curve Model (Step 1 of 2)"
// deploys the repeated measures with their time scores, "(Step 2 of 2)"
// chooses where time zero lies and the growth, and shows the loadings.
#pragma once

#include <QDialog>
#include <vector>

#include "diagram/dgm_growth_curve.h"

class CTryGridWnd;
class CZAVGridDoc;
class QLineEdit;
class QListWidget;
class QRadioButton;

class dlgDgmGrowthCurveModelStep1 : public QDialog {
  Q_OBJECT
 public:
  // `available`: one flag per sheet variable (1 available, 0 deployed);
  // `scores`: the time scores by position in the deployed list. Both are
  // the caller's and outlive a Back; shown again, the scores are kept.
  dlgDgmGrowthCurveModelStep1(CZAVGridDoc& sheet, std::vector<int>& available, std::vector<int>& scores,
                              GrowthCurveRequest& request, bool shownBefore, QWidget* parent = nullptr);
  void accept() override;

 private:
  void Fill();
  void Move(bool deploy);
  void ResetScores();
  void StoreTime();
  void OnDeployedSelection();
  CZAVGridDoc& m_sheet;
  std::vector<int>& m_available;
  std::vector<int>& m_scores;
  GrowthCurveRequest& m_request;
  QListWidget* m_variables;
  QListWidget* m_deployed;
  QLineEdit* m_time;
  int m_current = -1;
};

class dlgDgmGrowthCurveModelStep2 : public QDialog {
  Q_OBJECT
 public:
  dlgDgmGrowthCurveModelStep2(GrowthCurveRequest& request, CZAVGridDoc& sheet, QWidget* parent = nullptr);
  // Set by Back (the step then ends with OK).
  bool m_bBack = false;

 private:
  void ShowOption(int option);
  void OnGrowth(int type);
  void OnSpline();
  GrowthCurveRequest& m_request;
  CZAVGridDoc& m_sheet;
  CTryGridWnd* m_grid;
  QRadioButton* m_options[3];
};
