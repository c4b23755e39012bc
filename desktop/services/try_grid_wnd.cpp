#include "services/try_grid_wnd.h"

#include <QHeaderView>
#include <algorithm>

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

void CTryGridWnd::SetValueRange(int r, int c, const QString& text) {
  if (r == 0 && c == 0) return;
  if (r == 0) {
    setHorizontalHeaderItem(c - 1, new QTableWidgetItem(text));
  } else if (c == 0) {
    setVerticalHeaderItem(r - 1, new QTableWidgetItem(text));
  } else {
    if (r > rowCount()) setRowCount(r);
    if (c > columnCount()) setColumnCount(c);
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
  return it ? it->text() : QString();
}

void CTryGridWnd::InsertRows(int r, int count) {
  for (int i = 0; i < count; ++i) insertRow(std::clamp(r - 1, 0, rowCount()));
}

void CTryGridWnd::LockUpdate(bool lock) {
  setUpdatesEnabled(!lock);
  if (!lock) viewport()->update();
}
