/*
 * Writes a computed column into the sheet, overwriting the numeric variable of the given name or
 * appending a new one, and marks the sheet modified only once the values are stored. The name
 * check and the numeric check both come before any cell is written.
 */
#include "datasheet/result_column_store.h"

#include <QString>
#include <cstdint>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"
#include "statistics/library/data_sheet_access.h"

std::string proposed_result_name(const CZAVGridDoc& doc) {
  return doc.UnusedVariableName(doc.GetVariableCount() + 1);
}

bool is_numeric_variable(const CZAVGridDoc& doc, int variable) {
  if (variable < 1 || variable > doc.GetVariableCount()) return false;
  return drop_alphanumeric_variables(doc, nullptr, variable, 0, doc.GetVariableNameText(variable - 1)) != 0;
}

bool store_result_column(DataSheetAccess& sheet, const std::string& name, const std::vector<double>& values) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const std::string cut = name.substr(0, 8);
  // The index found is 0-based and negative when there is no match; the calls below take 1-based
  // variables, hence k + 1.
  const int k = doc.FindVariable(cut);
  if (k < 0) {
    if (!sheet.append_numeric_column(cut, values)) return false;
  } else {
    if (!is_numeric_variable(doc, k + 1)) return false;
    std::vector<std::pair<int, double>> cells = working_area<std::pair<int, double>>(values.size());
    for (std::size_t r = 0; r < values.size(); ++r) cells[r] = {static_cast<int>(r) + 1, values[r]};
    sheet.store_cells(k + 1, cells);
    sheet.repaint_sheet();
  }
  doc.SetModifiedFlag(true);
  return true;
}
