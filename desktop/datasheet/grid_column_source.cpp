/*
 * Hands sheet columns to the transformation language as plain doubles. Column numbers are 1-based
 * as in GetColumn, while names and records are fetched with c - 1; without a view or document
 * there are no columns.
 */
#include "datasheet/grid_column_source.h"

#include <vector>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"

int GridColumnSource::column_count() const {
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  return doc ? doc->GetVariableCount() : 0;
}

std::string GridColumnSource::heading(int c) const {
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  return doc && c >= 1 && c <= doc->GetVariableCount() ? doc->GetVariableName(c - 1) : std::string();
}

bool GridColumnSource::fetch(int c, double* values, int rows) {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc || c < 1 || c > doc->GetVariableCount() || !m_view->StoreCurrentEdit()) return false;
  const int R = doc->GetRowCount();
  const DataSheetVariableRecord& rec = doc->GetVariableRecord(c - 1);
  const ColumnBuffer* col = doc->GetColumn(c);
  if (!col) return false;
  for (int r = 1; r <= rows; ++r) {
    double v = kMissingCell;
    // The caller may ask for more rows than the sheet has: with R = 10 and rows = 12, the last two
    // values are missing.
    if (r <= R) {
      if (rec.is_string()) {
        if (!parse_cell_number(col->text(r), &v)) v = kMissingCell;
      } else {
        v = col->number(r);
      }
    }
    values[r - 1] = normalize_missing(v);
  }
  return true;
}
