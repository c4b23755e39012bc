/*
 * Translates between the view's cell selection, whose model rows start at 0, and case numbers,
 * which start at 1. Reading collapses the selected ranges into rows, and changing acts on whole
 * rows within the table. Clearing builds on both, so a lone current cell is left as it is.
 */
#include "datasheet/grid_row_selection.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <set>

#include "datasheet/grid_view.h"

std::vector<int> selected_grid_rows(const CZAVGridView* view) {
  if (!view || !view->selectionModel()) return {};
  const QItemSelection selection = view->selectionModel()->selection();
  // The grid selects its current cell as it moves; that cell alone is no
  // selection of cases.
  if (selection.size() == 1 && selection.first().width() == 1 && selection.first().height() == 1 &&
      selection.first().topLeft() == view->currentIndex())
    return {};
  // The set merges rows shared by several ranges and yields them in ascending order.
  std::set<int> rows;
  for (const QItemSelectionRange& range : selection)
    for (int r = range.top(); r <= range.bottom(); ++r) rows.insert(r + 1);
  return {rows.begin(), rows.end()};
}

void select_grid_rows(CZAVGridView* view, int first, int last, bool select) {
  if (!view || !view->model() || !view->selectionModel()) return;
  const int rows = view->model()->rowCount();
  const int columns = view->model()->columnCount();
  // Out-of-range ends are cut: 0..99 in a 10-row table becomes 1..10.
  first = std::max(first, 1);
  last = std::min(last, rows);
  if (first > last || columns < 1) return;
  const QItemSelection range(view->model()->index(first - 1, 0), view->model()->index(last - 1, columns - 1));
  view->selectionModel()->select(
      range,
      (select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
  view->viewport()->update();
}

void clear_grid_row_selection(CZAVGridView* view) {
  const std::vector<int> rows = selected_grid_rows(view);
  if (!rows.empty()) select_grid_rows(view, rows.front(), rows.back(), false);
}
