/*
 * Wraps a table widget, whose headers are separate and whose cells count from 0, in a grid
 * numbered from 1 with headings at 0. Mouse events pass through the base class first; a left press
 * on a body cell is remembered, and the release decides between click and drag. Both end in
 * SetValueRange, and a drag takes its values from the grid's start-value record, after a dialog
 * unless the record says not to ask.
 */
#include "services/try_grid_wnd.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>

#include "services/equ_specification.h"

CTryGridWnd::CTryGridWnd(QWidget* parent) : QTableWidget(parent) {}

void CTryGridWnd::SetRowCount(int rows) { setRowCount(std::max(0, rows)); }
void CTryGridWnd::SetColCount(int columns) { setColumnCount(std::max(0, columns)); }

void CTryGridWnd::SetColWidth(int c, int pixels) {
  if (c == 0)
    verticalHeader()->setFixedWidth(pixels);
  else
    setColumnWidth(c - 1, pixels);
}

void CTryGridWnd::SetFontSize(int points) {
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
}

// Body cells enlarge the grid as needed: text for row 5 of a grid with 3 rows makes it 5 rows.
// Headings do not, so the counts must be set before them.
void CTryGridWnd::SetValueRange(int r, int c, const QString& text) {
  if (r == 0 && c == 0) return;
  if (r == 0) {
    setHorizontalHeaderItem(c - 1, new QTableWidgetItem(text));
  } else if (c == 0) {
    setVerticalHeaderItem(r - 1, new QTableWidgetItem(text));
  } else {
    if (r > rowCount()) setRowCount(r);
    if (c > columnCount()) setColumnCount(c);
    // A cell keeps its colour when its text changes.
    if (QTableWidgetItem* it = item(r - 1, c - 1))
      it->setText(text);
    else
      setItem(r - 1, c - 1, new QTableWidgetItem(text));
  }
}

QString CTryGridWnd::GetValueRowCol(int r, int c) const {
  const QTableWidgetItem* it = nullptr;
  if (r == 0 && c > 0)
    it = horizontalHeaderItem(c - 1);
  else if (c == 0 && r > 0)
    it = verticalHeaderItem(r - 1);
  else if (r > 0 && c > 0)
    it = item(r - 1, c - 1);
  // A cell that never received an item reads as empty, and so does the corner.
  return it ? it->text() : QString();
}

void CTryGridWnd::InsertRows(int r, int count) {
  // Each new row goes in at the same index and pushes the earlier ones down. With 3 rows, r = 4
  // gives index 3, which appends.
  for (int i = 0; i < count; ++i) insertRow(std::clamp(r - 1, 0, rowCount()));
}

void CTryGridWnd::LockUpdate(bool lock) {
  setUpdatesEnabled(!lock);
  if (!lock) viewport()->update();
}

// The outputs are written only on a hit, so callers must test the result before using them.
bool CTryGridWnd::BodyCellAt(const QPoint& point, int* row, int* col) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return false;
  *row = index.row() + 1;
  *col = index.column() + 1;
  return true;
}

void CTryGridWnd::mousePressEvent(QMouseEvent* event) {
  QTableWidget::mousePressEvent(event);
  m_pressed = event->button() == Qt::LeftButton &&
              BodyCellAt(event->position().toPoint(), &m_hitRow, &m_hitCol) && m_spec.pathType != 5;
}

void CTryGridWnd::mouseMoveEvent(QMouseEvent* event) {
  QTableWidget::mouseMoveEvent(event);
  if (!m_pressed) return;
  int row = 0, col = 0;
  const bool elsewhere =
      BodyCellAt(event->position().toPoint(), &row, &col) && (row != m_hitRow || col != m_hitCol);
  // The cross appears only over a body cell other than the pressed one; back there or outside the
  // body the arrow returns.
  viewport()->setCursor(elsewhere ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CTryGridWnd::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  if (!m_pressed || event->button() != Qt::LeftButton) return;
  // Cleared before the handlers run, since a drag can open a modal dialog with its own event loop.
  m_pressed = false;
  viewport()->setCursor(Qt::ArrowCursor);
  int row = 0, col = 0;
  // Releasing over a header or beyond the cells drops the gesture.
  if (!BodyCellAt(event->position().toPoint(), &row, &col)) return;
  if (row == m_hitRow && col == m_hitCol)
    OnLButtonClickedRowCol(row, col);
  else
    OnLButtonDragRowCol(m_hitRow, m_hitCol, row, col);
}

void CTryGridWnd::OnLButtonClickedRowCol(int row, int col) {
  if (row > 0 && col > 0 && m_spec.pathType != 5) SetValueRange(row, col, QStringLiteral("*"));
}

void CTryGridWnd::OnLButtonDragRowCol(int hitRow, int hitCol, int row, int col) {
  if (m_spec.pathType == 5 || hitRow <= 0 || hitCol <= 0 || row <= 0 || col <= 0) return;
  if (hitRow == row && hitCol == col) return;
  if (!m_spec.repeatWithoutAsking) {
    CEquSpecification dialog(this);
    // The dialog gets the grid's own record by pointer, and the path type is read only after it
    // closes.
    dialog.m_pSpec = &m_spec;
    if (dialog.DoModal() != QDialog::Accepted) return;
  }
  const auto text = [](const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf);
  };
  // Rows and columns counted upwards: a drag up or to the left fills none.
  int k = 0;
  for (int r = hitRow; r <= row; ++r)
    for (int c = hitCol; c <= col; ++c, ++k) {
      switch (m_spec.pathType) {
        case 0:
        case 1:
          SetValueRange(r, c, QStringLiteral("*"));
          break;
        case 2:
          SetValueRange(r, c, text("%.2f", m_spec.startValue));
          break;
        case 3:
          // k runs along each row and on into the next. A drag from (1, 1) to (2, 3) with start 0
          // and increment 1 gives 0, 1, 2 and then 3, 4, 5.
          SetValueRange(r, c, text("%f", m_spec.startValue + k * m_spec.increment));
          break;
        case 4:
          SetValueRange(r, c, QString());
          break;
        default:
          break;
      }
    }
  // Must follow the loop, which has put a star in this cell too.
  if (m_spec.pathType == 1) SetValueRange(hitRow, hitCol, QStringLiteral("1"));
}
