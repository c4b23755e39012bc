/*
 * Joins the selected variables of two sheets in memory: each target column holds source 1's cells
 * followed by source 2's, with empty cells where a source lacks the variable. merge_sides walks
 * source 1's selection and then, if `either` is set, the variables only source 2 has. Failed
 * allocations arrive as std::bad_alloc, and merge_files turns them into the outcome last noted in
 * `stage`. The caller's content is assigned only once the whole merge has succeeded.
 */
#include "datasheet/merge_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"

namespace {

// Looks through the selection only, so a variable the user left out counts as absent. The result
// is a position in the selection, which also indexes the columns read from that side; it is not a
// variable number.
int find_by_name(const JoinSide& side, const std::string& name) {
  for (std::size_t k = 0; k < side.selection.size(); ++k)
    if (side.doc->GetVariableName(side.selection[k]) == name) return static_cast<int>(k);
  return -1;
}

// `count` cells of `width` bytes from case `first` on: a column's own, or
// empty ones.
void fill_cells(std::vector<std::uint8_t>& to, std::size_t first, const SourceColumn* column, int count,
                int width, bool text) {
  for (int i = 0; i < count; ++i) {
    // With first = 3 and width = 8, the cell for i = 1 starts at byte 32.
    const std::size_t at = (first + static_cast<std::size_t>(i)) * width;
    // Relies on `to` being zeroed beforehand: a shorter text keeps zeros after its bytes, and an
    // empty text cell is left as it is. Only empty numeric cells need a value written.
    if (column)
      std::memcpy(&to[at], &column->bytes[static_cast<std::size_t>(i) * column->width],
                  static_cast<std::size_t>(std::min(width, column->width)));
    else if (!text)
      std::memcpy(&to[at], &kMissingCell, sizeof kMissingCell);
  }
}

const ValueLabelRecord* labels_of(const JoinSide& side, const std::string& name) {
  for (const ValueLabelRecord& r : side.doc->GetValueLabels())
    if (r.name() == name) return &r;
  return nullptr;
}

MergeOutcome merge_sides(const JoinSide& side1, const JoinSide& side2, bool either, const QString& target,
                         SheetFileContent* out, std::string* mismatch, MergeOutcome* stage) {
  *stage = MergeOutcome::NoWorkingSpace;
  const std::vector<SourceColumn> c1 = read_source_columns(side1), c2 = read_source_columns(side2);
  const int n1 = side1.doc->GetRowCount(), n2 = side2.doc->GetRowCount();
  // The file counts its cases in 32 bits: more cannot be written.
  if (std::int64_t{n1} + n2 > std::numeric_limits<std::int32_t>::max()) throw std::bad_alloc();
  SheetFileContent content;
  const auto add = [&](const std::string& name, const SourceColumn* a, const SourceColumn* b,
                       const ValueLabelRecord* labels) {
    DataSheetVariableRecord record = (a ? a : b)->record;
    const bool text = record.is_string();
    const int width = std::max(a ? a->width : 0, b ? b->width : 0);
    if (text) record.width = width;
    *stage = MergeOutcome::NoWorkingSpace;
    // The counts are widened to 64 bits before multiplying: 2,000,000,000 cases of 8 bytes need
    // 16,000,000,000 bytes, too many for 32 bits.
    std::vector<std::uint8_t> cells = working_area<std::uint8_t>(
        (static_cast<std::uint64_t>(n1) + static_cast<std::uint64_t>(n2)) * width, 0);
    fill_cells(cells, 0, a, n1, width, text);
    fill_cells(cells, static_cast<std::size_t>(n1), b, n2, width, text);
    *stage = MergeOutcome::NoTargetRecords;
    // From here a failed allocation is reported as NoTargetRecords, until the next variable sets
    // the stage back for its cells.
    claim_working_area();
    content.names.push_back(name);
    content.records.push_back(record);
    content.cells.push_back(std::move(cells));
    if (labels) content.labels.push_back(*labels);
  };
  for (std::size_t k = 0; k < c1.size(); ++k) {
    const std::string name = side1.doc->GetVariableName(side1.selection[k]);
    const int other = find_by_name(side2, name);
    if (other >= 0 && c1[k].record.is_string() != c2[other].record.is_string()) {
      *mismatch = name;
      return MergeOutcome::TypeMismatch;
    }
    if (other < 0 && !either) continue;
    const ValueLabelRecord* labels = labels_of(side1, name);
    if (!labels && other >= 0) labels = labels_of(side2, name);
    add(name, &c1[k], other >= 0 ? &c2[other] : nullptr, labels);
  }
  // Source 2's own variables follow all of source 1's. Selections A, B and B, C give A, B, C with
  // `either` set, and only B without it.
  if (either)
    for (std::size_t k = 0; k < c2.size(); ++k) {
      const std::string name = side2.doc->GetVariableName(side2.selection[k]);
      if (find_by_name(side1, name) < 0) add(name, nullptr, &c2[k], labels_of(side2, name));
    }
  if (content.names.empty()) return MergeOutcome::NoVariables;
  content.header = target_header(side1.doc->header(), target);
  // The sum fits, since larger totals have already thrown above.
  content.header.rowCount = n1 + n2;
  content.header.variableCount = static_cast<int>(content.names.size());
  content.header.valueLabelCount = static_cast<int>(content.labels.size());
  *out = std::move(content);
  return MergeOutcome::Done;
}

}  // namespace

MergeOutcome merge_files(const JoinSide& side1, const JoinSide& side2, bool either, const QString& target,
                         SheetFileContent* out, std::string* mismatch) {
  MergeOutcome stage = MergeOutcome::NoWorkingSpace;
  try {
    return merge_sides(side1, side2, either, target, out, mismatch, &stage);
  } catch (const std::bad_alloc&) {
    return stage;
  }
}
