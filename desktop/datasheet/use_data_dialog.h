// "Case Selection Specification" (Use Data): changes the case selection,
// the set of selected grid rows, by clearing or reversing it, by case
// number, odd cases, complete cases, a random half, or the rows for which
// a formula of the transformation language gives 1.
#pragma once

#include <QDialog>
#include <QString>

class CZAVGridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CdlgGridDataUse : public QDialog {
  Q_OBJECT
 public:
  explicit CdlgGridDataUse(CZAVGridView* view, QWidget* parent = nullptr);
  void accept() override;
  void OnOption(int option);  // 96 .. 102
  void OnFilterSwitch(int row);
  // Builds the formula from the switched-on filter rows; false (after a
  // message) when a row fails its check.
  bool OnApply();

  // The texts of a filter value in the formula: "%.2lf" when it reads back
  // to the same number, else the shortest text that does.
  static QString filter_value_text(double value);

  CZAVGridView* m_view;
  int m_option = 96;
  QRadioButton* m_options[7] = {};   // 96 .. 102
  QLineEdit* m_seed;                 // 160
  QPlainTextEdit* m_formula;         // 1077
  QCheckBox* m_switch[4] = {};       // 1078 .. 1081
  QComboBox* m_function[4] = {};     // 1082, 1086, 1090, 1094
  QListWidget* m_variables[4] = {};  // 1111 .. 1114
  QComboBox* m_operator[4] = {};     // 1084, 1088, 1092, 1096
  QLineEdit* m_value[4] = {};        // 1102, 1099, 1100, 1101
  QComboBox* m_condition[3] = {};    // 1085, 1089, 1093
  QPushButton* m_apply;              // 1098

 private:
  void update_enabling();
  bool select_complete_cases();
  void select_random_half();
  void run_formula();
};
