// The factor model wizard: "Factor Model Builder (Step 1 of 3)" to
// "(Step 3 of 3)": the factors and their indicators from the sheet, the
// structural equations among the factors, the correlations of the factors
// no equation predicts.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "diagram/dgm_controller.h"

class CZAVGridDoc;
class QLineEdit;
class QListWidget;

class CdlgDgmModelStep1 : public QDialog {
  Q_OBJECT
 public:
  CdlgDgmModelStep1(CZAVGridDoc& sheet, QWidget* parent = nullptr);
  void OnChooseIndicators();
  void OnRemoveIndicators();
  void OnAdd();
  void OnDelete();

  int m_nNextFactor = 1;
  std::vector<std::string> m_factors;
  std::vector<std::vector<int>> m_indicatorSets;
  std::vector<int> m_pending;

 private:
  void ShowNames(QListWidget* list, const std::vector<int>& columns);
  void ProposeName();
  CZAVGridDoc& m_sheet;
  QListWidget* m_variables;
  QLineEdit* m_name;
  QLineEdit* m_label;
  QListWidget* m_pendingList;
  QListWidget* m_factorList;
  QListWidget* m_factorIndicators;
};

class CdlgDgmModelStep2 : public QDialog {
  Q_OBJECT
 public:
  CdlgDgmModelStep2(const std::vector<std::string>& factors, QWidget* parent = nullptr);
  void OnChoosePredicted();
  void OnChoosePredictors();
  void OnRemovePredictors();
  void OnAdd();
  void OnDelete();

  std::vector<std::string> m_predicted;
  std::vector<std::vector<std::string>> m_predictorSets;
  std::vector<int> m_pending;

 private:
  void ShowPending();
  const std::vector<std::string>& m_factors;
  QListWidget* m_factorList;
  QLineEdit* m_predictedEdit;
  QListWidget* m_pendingList;
  QListWidget* m_equations;
  QListWidget* m_equationPredictors;
};

class CdlgDgmModelStep3 : public QDialog {
  Q_OBJECT
 public:
  CdlgDgmModelStep3(const std::vector<std::string>& factors, const std::vector<std::string>& predicted,
                    QWidget* parent = nullptr);
  void OnAll();
  void OnChoose();
  void OnRemove();
  void accept() override;

  std::vector<std::string> m_correlations;

 private:
  void AddPair(const QString& a, const QString& b, bool unlessPresent);
  QListWidget* m_independent;
  QListWidget* m_pairs;
};

// The three steps on `sheet`; step 3 only with two or more factors that no
// equation predicts. False when a step is cancelled.
bool run_factor_model_wizard(CZAVGridDoc& sheet, FactorModelRequest& request, QWidget* parent);
