// The dialogs of the missing-data imputations: mean imputation (6149),
// regression imputation (6150) and EM imputation (6151). Each works on the sheet its caller passes
// (the grid view of the command's window); controls are reachable by their
// resource ids for tests.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "statistics/analysis_dialogs.h"
#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// True (after 11849) when cells of the sheet are selected: the imputations
// change cells in place and run on the whole sheet only.
bool imputation_refuses_selection(DataSheetAccess& sheet);

// The two lists of the mean and EM imputations: list 5 the variables of
// state 1, list 6 those to be imputed (state 0), moved by ">" (7) and "<"
// (9) and refilled in data-sheet order.
class ImputationVariablesDialog : public QDialog {
  Q_OBJECT
 public:
  QListWidget* variableList() const { return m_list5; }
  QListWidget* imputedList() const { return m_list6; }
  void OnAddVariable();     // button 7
  void OnRemoveVariable();  // button 9

 protected:
  ImputationVariablesDialog(DataSheetAccess& sheet, const QString& title, const QString& list_label,
                            QWidget* parent);
  void refill();
  // The variables to be imputed (1-based, data-sheet order), the string
  // ones dropped after their message.
  std::vector<std::int32_t> chosen_numeric();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_variableFlags;  // 1 listed, 0 imputed, -1 grouping
  QListWidget* m_list5;
  QListWidget* m_list6;
};

// "Mean Imputations" (6149): an optional grouping variable (state -1) in
// edit 12.
class dlgGridStatMissMean : public ImputationVariablesDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatMissMean(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QLineEdit* groupingVariable() const { return m_edit12; }
  QRadioButton* variableMean() const { return m_radio3; }
  QRadioButton* groupMean() const { return m_radio4; }
  void OnSetGroupingVariable();  // button 14
  void OnOK();

 private:
  int m_groupingVariable = -1;  // 0-based
  QLineEdit* m_edit12;
  QRadioButton* m_radio3;
  QRadioButton* m_radio4;
};

// "EM Imputation" (6151): at least two variables; check box 4 opens the
// estimates as a matrix sheet.
class dlgGridStatMissEM : public ImputationVariablesDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatMissEM(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QCheckBox* showMatrix() const { return m_check4; }
  void OnOK();

 private:
  QCheckBox* m_check4;
};

// "Regression Imputation" (6150): the standard regression dialog's moves,
// the number of imputations (101) and the seed (103).
class dlgGridStatMissRegression : public RegressionDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatMissRegression(DataSheetAccess& sheet, QWidget* parent = nullptr)
      : RegressionDialog(sheet, 3, parent) {}
  QLineEdit* imputations() const { return m_edit101; }
  QLineEdit* seed() const { return m_edit103; }
  void OnOK() override;
};
