// The New Model Helper (dialog 279), the entry to the model wizards, and
// the path model builder (dialog 7092). Each takes the data sheet it was
// started on once and builds from that sheet only: every diagram it opens
// has the sheet as its source, and its view and controller read it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

class CDocument;
class CZAVDgmView;
class CZAVGridDoc;
class QLineEdit;
class QListWidget;

// A new diagram window tied to `sheet` (none: an empty, untied diagram);
// none, after message 11236, when no window could be made.
CZAVDgmView* open_diagram_for_sheet(CZAVGridDoc* sheet);

class CdlgDgmNewModelHelper : public QDialog {
  Q_OBJECT
 public:
  // `sheet`: the data sheet the models are built from; none when no sheet
  // is open (only the empty diagram can then be made).
  CdlgDgmNewModelHelper(CZAVGridDoc* sheet, QWidget* parent);

  void OnPathModel();
  void OnFactorModel();
  void OnGrowthCurveModel();
  void OnDgmNewDiagram();

 private:
  QPointer<CZAVGridDoc> m_sheet;
};

// "Path Model Builder (Step 1 of 1)": regression equations over the
// sheet's variables; OK draws them in a new diagram window.
class CdlgZAVDgmPathDiagram : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgZAVDgmPathDiagram(CZAVGridDoc* sheet, QWidget* parent = nullptr);

  void OnChooseDependent();
  void OnChoosePredictors();
  void OnAdd();
  void OnDelete();
  void OnPoolSelected();
  void accept() override;

  // The pool: 0-based columns of the dependents, in the order added, and
  // of each one's predictors.
  std::vector<int> m_dependents;
  std::vector<int> m_pCurrentPredictors;
  std::vector<std::vector<int>> m_predictorSets;
  int m_nDependent = -1;

 private:
  void ShowNames(QListWidget* list, const std::vector<int>& columns);

  QPointer<CZAVGridDoc> m_sheet;
  QListWidget* m_variables;
  QLineEdit* m_dependent;
  QListWidget* m_predictors;
  QListWidget* m_pool;
  QListWidget* m_poolPredictors;
};
