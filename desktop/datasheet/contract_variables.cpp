/*
 * Reshapes a sheet in memory so that each case becomes S cases, S being the size of the largest
 * group. Ungrouped variables are copied first, then each group gives one numeric column, then
 * CLUSTER and SEQ follow if wanted. The names, records and cells of the result are parallel and
 * must grow in the same order. In each column, row i * S + j holds position j of case i.
 */
#include "datasheet/contract_variables.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"
#include "services/header_file_name.h"
#include "statistics/library/data_sheet_access.h"

namespace {

std::vector<std::uint8_t> numeric_cells(const std::vector<double>& values) {
  std::vector<std::uint8_t> cells = working_area<std::uint8_t>(std::uint64_t{values.size()} * sizeof(double));
  if (!values.empty()) std::memcpy(cells.data(), values.data(), cells.size());
  return cells;
}

// The default record adjusted by a member's missing codes, as the first
// member with a kind of its own gives them.
void take_missing_codes(DataSheetVariableRecord& record, const DataSheetVariableRecord& member) {
  if (member.missingKind == 0.0) return;
  // A code still at 1.0e35, or -1.0e35 for the third, counts as free. If the first member has kind
  // 1 with code 9 and an unset second code, and the next has kind 2 with codes 8 and 99, the group
  // ends with kind 2 and codes 9 and 99.
  if (member.missingKind >= record.missingKind) record.missingKind = member.missingKind;
  if (record.missingCode1 == 1.0e35) record.missingCode1 = member.missingCode1;
  if (record.missingCode2 == 1.0e35) record.missingCode2 = member.missingCode2;
  if (record.missingCode3 == -1.0e35) record.missingCode3 = member.missingCode3;
}

}  // namespace

bool contract_variables(DataSheetAccess& sheet, const std::vector<ContractGroup>& groups,
                        bool cluster_and_sequence, const QString& target, SheetFileContent* out) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = doc.GetRowCount();
  const int m = doc.GetVariableCount();
  std::vector<bool> grouped(static_cast<std::size_t>(m), false);
  // Starting at 1 keeps each case once when there are no groups, and S can be divided by below.
  std::size_t S = 1;
  for (const ContractGroup& g : groups) {
    S = std::max(S, g.members.size());
    for (int v : g.members)
      if (v >= 0 && v < m) grouped[v] = true;
  }
  const std::uint64_t rows = static_cast<std::uint64_t>(n) * S;
  // The file counts its cases in 32 bits: more cannot be written.
  if (rows > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
  *out = SheetFileContent{};
  out->header = DataSheetHeader::fresh();
  set_header_file_name(out->header, target);
  out->header.kind = kSheetKindRaw;
  out->header.rowCount = static_cast<int>(rows);

  for (int v = 0; v < m; ++v) {
    if (grouped[v]) continue;
    DataSheetVariableRecord record = doc.GetVariableRecord(v);
    record.fillerCount = 0;
    const std::size_t width = record.is_string() ? std::max(1, static_cast<int>(record.width)) : 8;
    std::vector<std::uint8_t> column = working_area<std::uint8_t>(static_cast<std::uint64_t>(n) * width, 0);
    // Column numbers are 1-based here. A false return leaves *out partly filled, so the caller
    // must not write it.
    if (!sheet.read_column(v + 1, column.data())) return false;
    std::vector<std::uint8_t> cells = working_area<std::uint8_t>(rows * width);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
      for (std::size_t j = 0; j < S; ++j) std::memcpy(&cells[(i * S + j) * width], &column[i * width], width);
    out->names.push_back(doc.GetVariableName(v));
    out->records.push_back(record);
    out->cells.push_back(std::move(cells));
  }
  // This buffer holds n doubles and is reused for each member, so members must be existing numeric
  // variables; the dialog checks that in OnAdd.
  std::vector<double> column = working_area<double>(static_cast<std::uint64_t>(n));
  for (const ContractGroup& g : groups) {
    DataSheetVariableRecord record = DataSheetVariableRecord::default_record();
    // Cells start as missing, so a group smaller than S leaves gaps at the end of each cluster:
    // with S = 3, a group of two fills rows 0, 1, 3 and 4 and leaves 2 and 5 empty.
    std::vector<double> values = working_area<double>(rows, kMissingCell);
    for (std::size_t j = 0; j < g.members.size(); ++j) {
      const DataSheetVariableRecord& member = doc.GetVariableRecord(g.members[j]);
      take_missing_codes(record, member);
      if (!sheet.read_column(g.members[j] + 1, column.data())) return false;
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
        if (!is_missing_value(column[i], member)) values[i * S + j] = column[i];
    }
    out->names.push_back(g.name.substr(0, 8));
    out->records.push_back(record);
    out->cells.push_back(numeric_cells(values));
  }
  if (cluster_and_sequence) {
    std::vector<double> cluster = working_area<double>(rows), sequence = working_area<double>(rows);
    // With S = 3, row 4 gets cluster 4 / 3 + 1 = 2 and sequence 4 % 3 + 1 = 2.
    for (std::size_t r = 0; r < rows; ++r) {
      cluster[r] = static_cast<double>(r / S + 1);
      sequence[r] = static_cast<double>(r % S + 1);
    }
    for (const char* name : {"CLUSTER", "SEQ"}) {
      out->names.push_back(name);
      out->records.push_back(DataSheetVariableRecord::default_record());
    }
    out->cells.push_back(numeric_cells(cluster));
    out->cells.push_back(numeric_cells(sequence));
  }
  out->header.variableCount = static_cast<int>(out->names.size());
  return true;
}
