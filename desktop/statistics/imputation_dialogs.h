// The dialogs of the missing-data imputations: mean imputation (6149) and
// regression imputation (6150). Each works on the sheet its caller passes
// (the grid view of the command's window); controls are reachable by their
// resource ids for tests.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "statistics/analysis_dialogs.h"
#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
class QLineEdit;
class QListWidget;
class QRadioButton;

// True (after 11849) when cells of the sheet are selected: the imputations
// change cells in place and run on the whole sheet only.
bool imputation_refuses_selection(DataSheetAccess& sheet);

// "Mean Imputations" (6149): the variables to be imputed in list 6
// (state 0), an optional grouping variable (state -1) in edit 12.
class dlgGridStatMissMean : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatMissMean(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QListWidget* imputedList() const { return m_list6; }
  QLineEdit* groupingVariable() const { return m_edit12; }
  QRadioButton* variableMean() const { return m_radio3; }
  QRadioButton* groupMean() const { return m_radio4; }
  void OnAddVariable();          // button 7
  void OnRemoveVariable();       // button 9
  void OnSetGroupingVariable();  // button 14
  void OnOK();

 private:
  void refill();
  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_variableFlags;  // 1 listed, 0 imputed, -1 grouping
  int m_groupingVariable = -1;                // 0-based
  QListWidget* m_list5;
  QListWidget* m_list6;
  QLineEdit* m_edit12;
  QRadioButton* m_radio3;
  QRadioButton* m_radio4;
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
