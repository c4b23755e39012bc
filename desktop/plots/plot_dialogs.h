// The plot dialogs the Data Plot commands run (modal, through run_modal).
// In this build: the line-plot dialog of the line and area plots (and of
// the box and Q-Q plots once they are built).
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QRadioButton;

// "Line plot" (6300): variables from list 5 "Variable List" to list 6
// "Variables to Plot" by ">" (10) and "<" (11), string variables refused;
// for the line plot of a sheet without string variables also "Plot Cases"
// (radio 101), cases moved the same way. OK hands the chosen names over, or
// for cases sets LinePlotCaseMode and leaves LinePlotCaseFlags (0 = case to
// plot) for the line plot; the variables mode and Cancel clear both.
class CdlgDataplotLine : public QDialog {
 public:
  CdlgDataplotLine(int kind, const QString& title, const QString& description, QWidget* parent = nullptr);
  ~CdlgDataplotLine() override;

  int kind() const { return m_kind; }
  // The chosen names in list order (after OK, variables mode).
  const QStringList& chosenNames() const { return m_chosen; }

  void accept() override;
  void reject() override;

 private:
  void set_up_variables_mode();
  void set_up_cases_mode();
  void move_right();
  void move_left();
  void refill();

  int m_kind;
  bool m_casesMode = false;
  std::vector<std::int32_t> m_variableFlags;  // 1 listed, 0 chosen, -1 neither
  QStringList m_chosen;
  QListWidget* m_list5 = nullptr;
  QListWidget* m_list6 = nullptr;
  QLabel* m_static20 = nullptr;
  QLabel* m_static21 = nullptr;
  QRadioButton* m_radio100 = nullptr;
  QRadioButton* m_radio101 = nullptr;
};
