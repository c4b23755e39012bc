// CTryGridWnd: a small editable grid a dialog holds in place of one of its
// controls. Row 0 holds the column headings and column 0 the row headings,
// as in the data-sheet grid; data rows and columns count from 1. Only the
// grid operations the dialogs use are offered here.
#pragma once

#include <QString>
#include <QTableWidget>

class CTryGridWnd : public QTableWidget {
  Q_OBJECT
 public:
  explicit CTryGridWnd(QWidget* parent = nullptr);

  void SetRowCount(int rows);
  void SetColCount(int columns);
  int GetRowCount() const { return rowCount(); }
  int GetColCount() const { return columnCount(); }
  // Width of column c in pixels (0: the row-heading column).
  void SetColWidth(int c, int pixels);
  void SetFontSize(int points);
  // Text of cell (r, c); row 0 the column headings, column 0 the row's.
  void SetValueRange(int r, int c, const QString& text);
  QString GetValueRowCol(int r, int c) const;
  // Inserts `count` empty rows before row r (1-based; one past the end
  // appends).
  void InsertRows(int r, int count);
  // Holds back redrawing during a multi-row change (true), then redraws.
  void LockUpdate(bool lock);
};
