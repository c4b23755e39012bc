// The scatter plot's dialog: Y-axis and X-axis variables and a grouping
// variable.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Scatter Plot" (6302): list 5 the current sheet's numeric variables;
// buttons 10/11 add to and remove from list 7 "Y axis", 16/17 the same for
// list 12 "X axis"; 15/18 set and clear the grouping variable in edit 14,
// which opens after the second successful add. OK needs an X and a Y name
// and allows grouping with one of each only.
class CdlgDataplotScatter : public QDialog {
 public:
  explicit CdlgDataplotScatter(const QString& description, QWidget* parent = nullptr);

  // After OK: the Y and X names in list order, the grouping name.
  const QStringList& yNames() const { return m_yNames; }
  const QStringList& xNames() const { return m_xNames; }
  const QString& groupingName() const { return m_groupingName; }

  void accept() override;

 private:
  void add_to(QListWidget* axis);
  void set_grouping();

  int m_adds = 0;
  QStringList m_yNames, m_xNames;
  QString m_groupingName;
  QListWidget* m_list5 = nullptr;
  QListWidget* m_list7 = nullptr;
  QListWidget* m_list12 = nullptr;
  QLineEdit* m_edit14 = nullptr;
  QLabel* m_static9 = nullptr;
  QPushButton* m_button15 = nullptr;
  QPushButton* m_button18 = nullptr;
};
