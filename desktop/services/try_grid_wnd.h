// CTryGridWnd: a small editable grid a dialog holds in place of one of its
// controls. Row 0 holds the column headings and column 0 the row headings,
// as in the data-sheet grid; data rows and columns count from 1. Only the
// grid operations the dialogs use are offered here.
//
// Two shortcuts for grids of model parameters: a click on a body cell marks
// it free ("*"); a drag from one cell to another specifies the rectangle
// through the "Start Value Specifications" dialog, whose record the grid
// keeps for its life. A path type of 5 turns both off (a plain grid).
#pragma once

#include <QPoint>
#include <QString>
#include <QTableWidget>

#include "common/start_value_spec.h"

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

  // The grid's own start-value record (0.0, 1.0, fix one and free others).
  StartValueSpec m_spec;
  // A click released in the cell it was pressed in (1-based; 0 a header).
  void OnLButtonClickedRowCol(int row, int col);
  // A drag pressed in (hitRow, hitCol) and released in (row, col).
  void OnLButtonDragRowCol(int hitRow, int hitCol, int row, int col);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The 1-based body cell under a viewport point; false outside the body.
  bool BodyCellAt(const QPoint& point, int* row, int* col) const;
  int m_hitRow = 0, m_hitCol = 0;
  bool m_pressed = false;
};
