// The error bar plot's dialog: variables to plot and a grouping variable.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// "Error Bar Plot" (276): variables from list 5 to list 6 "Variables to
// Plot" by ">" (10) and "<" (11), string variables refused; with radio 32
// "Display with grouping variable" button 15 makes the first highlighted
// name of list 5 the grouping variable (edit 12), which leaves the lists.
// OK needs a variable to plot.
class CdlgDataplotError : public QDialog {
 public:
  CdlgDataplotError(const QString& title, const QString& description, QWidget* parent = nullptr);

  // After OK: the names to plot in list order, the grouping variable, and
  // 0 for "with grouping", 1 for "without".
  const QStringList& chosenNames() const { return m_chosen; }
  const QString& groupingName() const { return m_grouping; }
  int errorChoice() const { return m_choice; }

  void accept() override;

 private:
  void show_grouping(bool with);
  void set_grouping();
  void refill();

  std::vector<std::int32_t> m_flags;  // 1 listed, 0 chosen, -1 neither
  QStringList m_chosen;
  QString m_grouping;
  int m_choice = 1;
  QListWidget* m_list5 = nullptr;
  QListWidget* m_list6 = nullptr;
  QLineEdit* m_edit12 = nullptr;
  QLabel* m_static9 = nullptr;
  QPushButton* m_button15 = nullptr;
  QRadioButton* m_radio32 = nullptr;
  QRadioButton* m_radio33 = nullptr;
};
