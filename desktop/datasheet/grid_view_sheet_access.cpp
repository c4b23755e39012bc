// CZAVGridView as the statistics library's access to its sheet: rows, the
// row selection (read and set), column reads, appended columns and stored
// cells.
#include <QItemSelectionModel>
#include <QUndoStack>
#include <set>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"

CZAVGridDoc& CZAVGridView::sheet_document() { return *GetDocument(); }

int CZAVGridView::row_count() { return GetDocument() ? GetDocument()->GetRowCount() : 0; }

std::vector<int> CZAVGridView::selected_rows() {
  if (!selectionModel()) return {};
  const QItemSelection selection = selectionModel()->selection();
  // The grid selects its current cell as it moves; that cell alone is no
  // selection of cases.
  if (selection.size() == 1 && selection.first().width() == 1 && selection.first().height() == 1 &&
      selection.first().topLeft() == currentIndex())
    return {};
  std::set<int> rows;
  for (const QItemSelectionRange& range : selection)
    for (int r = range.top(); r <= range.bottom(); ++r) rows.insert(r + 1);
  return std::vector<int>(rows.begin(), rows.end());
}

bool CZAVGridView::read_column(int k, void* buffer) { return GetColumnData(k, buffer); }

bool CZAVGridView::append_numeric_column(const std::string& name, const std::vector<double>& values) {
  CZAVGridDoc* doc = GetDocument();
  if (!doc) return false;
  std::vector<double> column(values);
  column.resize(static_cast<std::size_t>(doc->GetRowCount()), 1.0e35);
  return AddVariableColumn(doc->GetVariableCount() + 1, name, column.data());
}

void CZAVGridView::store_cells(int k, const std::vector<std::pair<int, double>>& cells) {
  store_columns({ColumnCells{k, cells}});
}

void CZAVGridView::store_columns(const std::vector<ColumnCells>& columns) {
  bool any = false;
  for (const ColumnCells& column : columns) any = any || !column.cells.empty();
  if (!any) return;
  undo_stack()->beginMacro(QStringLiteral("Impute"));
  for (const ColumnCells& column : columns)
    for (const auto& [row, value] : column.cells)
      store_cell(row, column.column, QString::fromStdString(shortest_number_text(value)));
  undo_stack()->endMacro();
}

void CZAVGridView::repaint_sheet() { Repaint(true); }

void CZAVGridView::select_rows(const std::vector<int>& rows) {
  clear_grid_row_selection(this);
  // One selected range per run of consecutive rows.
  for (std::size_t i = 0; i < rows.size();) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    select_grid_rows(this, rows[i], rows[j]);
    i = j + 1;
  }
}
