// DocumentSheetAccess: a data sheet's document read and changed without a
// window, for analyses run by code and for tests.
#include "datasheet/grid_doc.h"
#include "statistics/library/data_sheet_access.h"

// Passes the analyses' requests for rows, columns and cells straight on to the document, counting
// variables from 1.
int DocumentSheetAccess::row_count() { return doc_.GetRowCount(); }

bool DocumentSheetAccess::read_column(int k, void* buffer) { return doc_.CopyColumnData(k, buffer); }

bool DocumentSheetAccess::append_numeric_column(const std::string& name, const std::vector<double>& values) {
  const int c = doc_.GetVariableCount() + 1;
  doc_.InsertColumn(c, kGridValueNumber, 8, name.substr(0, 8));
  std::vector<double> column(values);
  // Fits the column to the sheet, because the document receives a bare pointer without a length.
  // Three values for a five-row sheet gain two entries of 1.0e35; surplus values are cut off.
  column.resize(static_cast<std::size_t>(doc_.GetRowCount()), 1.0e35);
  doc_.SetColumnValues(c, column.data());
  doc_.SetVariableName(name.substr(0, 8), c);
  return true;
}

void DocumentSheetAccess::store_cells(int k, const std::vector<std::pair<int, double>>& cells) {
  for (const auto& [row, value] : cells) doc_.StoreCellNumber(row, k, value);
}

void DocumentSheetAccess::store_columns(const std::vector<ColumnCells>& columns) {
  for (const ColumnCells& column : columns) store_cells(column.column, column.cells);
}
