// The dialogs of the data sheet's factor analysis: "Factor Analysis" (6142)
// with its options (6153), whose OK runs the first phase, and the "Factor
// Analysis Selection Box" (6154) of the second phase, which the main frame's
// Factor Analysis > Specifications runs. Controls are named by their ids.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
class QComboBox;
class QListWidget;
class QRadioButton;
class QCheckBox;

class dlgGridStatFactorAnalysisOptions : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatFactorAnalysisOptions(QWidget* parent = nullptr);
  void OnSort(int order);  // one of the sort buttons, stored at once
  void OnOK();

 private:
  QRadioButton* m_radio7;
  QRadioButton* m_radio8;
  QCheckBox* m_check9;
  QCheckBox* m_check10;
  QRadioButton* m_sort[3];
};

class dlgGridStatFactorAnalysis : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatFactorAnalysis(DataSheetAccess& sheet, QWidget* parent = nullptr);
  QListWidget* variableList() const { return m_list5; }
  QListWidget* selectionList() const { return m_list6; }
  QComboBox* rotation() const { return m_combo12; }
  void OnSelect();     // ">"
  void OnSelectAll();  // ">>"
  void OnRemove();     // "<"
  void OnRemoveAll();  // "<<"
  void OnCompleteCases(bool pairs);
  void OnOptions();
  void OnOK();

 private:
  void refill();

  DataSheetAccess& m_sheet;
  CZAVGridDoc& m_doc;
  std::vector<std::int32_t> m_state;
  QListWidget* m_list5;
  QListWidget* m_list6;
  QRadioButton* m_radio34;
  QRadioButton* m_radio35;
  QComboBox* m_combo12;
};

class dlgGridStatFactorAnalysisSelect : public QDialog {
  Q_OBJECT
 public:
  explicit dlgGridStatFactorAnalysisSelect(QWidget* parent = nullptr);
  QListWidget* lines() const { return m_list12; }
  void OnOK();

 private:
  QListWidget* m_list12;
};

// Factor Analysis > Specifications (32920): the Selection Box and, on its
// OK, the second phase on the first phase's sheet.
bool factor_specifications_enabled();
void run_factor_analysis_specifications(QWidget* parent);
