// The data sheet's variable and case dialogs: "Define Variable and Group
// Names" (names, types, categories, a matrix's sample size) with its three
// editors, and "Goto Row/Column". Every change goes into the document at
// once and marks it modified.
#pragma once

#include <QDialog>
#include <cstdint>

#include "common/data_sheet_records.h"

class CZAVGridView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Define Variable and Group Names" (6080).
class CdlgGridDataInformation : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataInformation(CZAVGridView* view, QWidget* parent = nullptr);
  void OnSelectVariable();
  // Changes the type of the selected variable (0 numeric, 1 string, 2
  // Boolean); false, after a message, when its texts are not numbers.
  bool OnSelectType(int type);
  void OnEditVariable();
  void OnCases();

  CZAVGridView* m_view;
  std::int16_t isMatrix = 0;
  std::int16_t nameChanged = 0;
  std::int32_t selectedVariable = -1;
  std::int32_t newSampleSize = 0;
  QLabel* m_title;             // 4
  QLabel* m_variables;         // 15
  QLabel* m_cases;             // 16
  QLabel* m_marked;            // 14
  QListWidget* m_list;         // 5
  QComboBox* m_type;           // 12
  QPushButton* m_casesButton;  // 3

 private:
  void fill_types();
};

// "Variable and Code Name Editing" (7080).
class CdlgGridDataVariableEdit : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataVariableEdit(CdlgGridDataInformation* owner);
  void accept() override;
  void OnCategorical();
  void OnEditCategory();
  // "%8s   %8s" of entry i's code text and name.
  QString category_line(int i) const;

  CdlgGridDataInformation* m_owner;
  std::int16_t categoryChanged = 0;
  std::int32_t selectedCategory = -1;
  ValueLabelRecord m_record;
  std::int16_t isCategorical = 0;
  std::int16_t isNewRecord = 1;
  std::int16_t ownsRecord = 0;
  std::int32_t categoryCount = 0;
  QLineEdit* m_name;         // 5
  QListWidget* m_codes;      // 8
  QCheckBox* m_categorical;  // 9

 private:
  void build_categories();
  void fill_codes();
};

// "Categorical Name Editing" (7081).
class CdlgGridDataCategoryEdit : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataCategoryEdit(CdlgGridDataVariableEdit* owner);
  void accept() override;

  CdlgGridDataVariableEdit* m_owner;
  QLabel* m_code;     // 5
  QLineEdit* m_name;  // 7
};

// "Matrix Sample Size" (7082).
class CdlgGridDataCaseEdit : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataCaseEdit(CdlgGridDataInformation* owner);
  void accept() override;

  CdlgGridDataInformation* m_owner;
  QLineEdit* m_size;  // 4
};

// "Goto Row/Column" (6077): a row and a column, each an integer.
class CdlgGridEditGoto : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridEditGoto(QWidget* parent = nullptr);
  void accept() override;

  std::int32_t row = 0;
  std::int32_t column = 0;
  QLineEdit* m_row;     // 60774
  QLineEdit* m_column;  // 6
};
