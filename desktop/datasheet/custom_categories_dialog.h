// "Create Categories ": the customized groups of a grouping, built one
// range after another (a scroll bar moves the range's upper end, and the
// dialog shows how many valid values fall in it), each with a code and a
// code name. Done ends it as OK; the grouping dialog then recodes.
#pragma once

#include <QDialog>

struct GroupingState;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollBar;

class CdlgGridDataGroupSel : public QDialog {
  Q_OBJECT
 public:
  CdlgGridDataGroupSel(GroupingState* state, QWidget* parent = nullptr);

  // Adds the current range as a category; the dialog stays open. False
  // (after a message) when the code or name is refused or 15 exist.
  bool OnOK();
  enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Thumb };
  void OnScroll(Scroll action, int thumb = 0);
  // Double-click on line `row` of the list: only the last line, never the
  // first, is taken back.
  void OnRemoveLast(int row);
  // Done: the record gets the categories; the dialog ends as OK.
  void accept() override;

  QLabel* m_title;        // 1011
  QLineEdit* m_code;      // 3
  QLineEdit* m_codeName;  // 5
  QListWidget* m_list;    // 21
  QLabel* m_count;        // 12
  QLabel* m_percent;      // 14
  QLabel* m_lowerText;    // 7
  QLabel* m_upperText;    // 8
  QScrollBar* m_scroll;   // 6
  QLabel* m_minimumText;  // 9
  QLabel* m_maximumText;  // 10

 private:
  void show_range(bool padded);
  void show_counter();
  GroupingState* m_state;
  int m_counter = 1;
  int m_position = 0, m_scrollMin = 0, m_scrollMax = 0;
  int m_rangeCount = 0;
  double m_percentage = 0.0;
  double m_lower = 0.0, m_upper = 0.0, m_step = 0.1;
  double m_minimum = 0.0, m_maximum = 0.0;
  bool m_includeLower = true, m_includeUpper = true;
};
