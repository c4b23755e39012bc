// The variable pickers of the single-variable plot dialogs that also take a
// grouping variable (histogram, bar chart): list 5 of the sheet's numeric
// variables, ">" (10) into edit 7 "Variable to plot" and ">" (15) into edit
// 12 "Grouping variable".
#pragma once

#include <QString>

class QAbstractButton;
class QDialog;
class QGridLayout;
class QLineEdit;
class QListWidget;

class PlotVariablePickers {
 public:
  // Adds the controls to `layout`; picking a grouping variable checks
  // `groupingBox`.
  PlotVariablePickers(QDialog* dialog, QGridLayout* layout, QAbstractButton* groupingBox);

  const QString& variableName() const { return m_variable; }
  const QString& groupingName() const { return m_grouping; }

 private:
  // The selected name into `edit` and `member`; none selected: 11405; the
  // other edit's name: 11406 (nothing changes).
  void pick(QLineEdit* edit, QString& member, const QString& other);

  QListWidget* m_list5 = nullptr;
  QLineEdit* m_edit7 = nullptr;
  QLineEdit* m_edit12 = nullptr;
  QAbstractButton* m_groupingBox = nullptr;
  QString m_variable;
  QString m_grouping;
};
