/*
 * Joins two sheets in memory and fills a SheetFileContent; writing it to disk is left to the
 * caller. The chosen columns of both sources are read whole, then cases are paired by position or
 * by one merge pass over two sorted key columns, each pair adding one case to every target column.
 * Header, names, records and value labels are put together afterwards. Progress is noted in a
 * stage variable before each large allocation, so that running out of memory can be reported by
 * the area concerned.
 */
#include "datasheet/join_files.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <new>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/working_memory.h"
#include "services/header_file_name.h"
#include "statistics/library/data_sheet_access.h"

// Cells lie back to back, so case i starts at byte i * width. A text variable of width 12 over 50
// cases takes 600 bytes, and case 3 starts at byte 36. Numeric cells take 8 bytes. The const_cast
// is there because the access object takes a changeable document.
std::vector<SourceColumn> read_source_columns(const JoinSide& side) {
  auto& doc = const_cast<CZAVGridDoc&>(*side.doc);
  DocumentSheetAccess access(doc);
  std::vector<SourceColumn> columns;
  for (std::int32_t v : side.selection) {
    SourceColumn c;
    c.record = doc.GetVariableRecord(v);
    c.record.fillerCount = 0;
    // A text width below 1 is raised to 1, so every case has at least one byte to address.
    c.width = c.record.is_string() ? std::max(1, static_cast<int>(c.record.width)) : 8;
    c.bytes = working_area<std::uint8_t>(static_cast<std::uint64_t>(doc.GetRowCount()) * c.width, 0);
    // The selection counts from 0 and read_column from 1.
    access.read_column(v + 1, c.bytes.data());
    columns.push_back(std::move(c));
  }
  return columns;
}

namespace {

// The column is read straight into doubles, so the key must be a numeric variable; the join dialog
// checks that before it calls join_files.
std::vector<double> key_values(const JoinSide& side) {
  auto& doc = const_cast<CZAVGridDoc&>(*side.doc);
  std::vector<double> keys = working_area<double>(static_cast<std::uint64_t>(doc.GetRowCount()));
  DocumentSheetAccess(doc).read_column(side.key + 1, keys.data());
  return keys;
}

// Non-decreasing as reals; an empty key (1.0e35) is above every number.
bool ascending(const std::vector<double>& keys) {
  // Equal neighbours pass, so repeated keys are allowed, and a column of no cases or one case
  // counts as sorted.
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (keys[i] < keys[i - 1]) return false;
  return true;
}

// Appends case `i` of `columns` (or an empty part when i < 0) to every
// target column of that side.
void append_part(const std::vector<SourceColumn>& columns, int i,
                 std::vector<std::vector<std::uint8_t>>& cells, std::size_t first) {
  // Each call lengthens every column of this side by exactly one case. An empty part leaves text
  // cells as zero bytes and gives numeric cells the missing value.
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const SourceColumn& c = columns[k];
    std::vector<std::uint8_t>& to = cells[first + k];
    const std::size_t at = to.size();
    to.resize(at + c.width, 0);
    if (i >= 0)
      std::memcpy(&to[at], &c.bytes[static_cast<std::size_t>(i) * c.width],
                  static_cast<std::size_t>(c.width));
    else if (!c.record.is_string())
      std::memcpy(&to[at], &kMissingCell, sizeof kMissingCell);
  }
}

void add_labels(const JoinSide& side, std::vector<ValueLabelRecord>& labels) {
  for (const ValueLabelRecord& r : side.doc->GetValueLabels())
    for (std::int32_t v : side.selection)
      if (side.doc->GetVariableName(v) == r.name()) {
        // The break keeps a record from being added twice for one side.
        labels.push_back(r);
        break;
      }
}

}  // namespace

DataSheetHeader target_header(const DataSheetHeader& source, const QString& target) {
  DataSheetHeader h = DataSheetHeader::fresh();
  // The identifier and version are taken over together, and only when the first nine bytes match;
  // otherwise both keep their fresh values.
  if (std::memcmp(source.programId.data(), "ZOZAZUZAR", 9) == 0) {
    h.programId = source.programId;
    h.version = source.version;
  }
  set_header_file_name(h, target);
  // The extension field: the text after the file name's last ".".
  const QString name = QFileInfo(target).fileName();
  // For "a.b.zvd" the field gets "zvd", and a name without a dot gives an empty field. The text is
  // cut to 29 bytes, and the field is zeroed first so that a shorter text leaves nothing behind
  // it.
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QByteArray extension = dot < 0 ? QByteArray() : name.mid(dot + 1).toLatin1().left(29);
  h.extension.fill(0);
  std::memcpy(h.extension.data(), extension.constData(), static_cast<std::size_t>(extension.size()));
  h.kind = kSheetKindRaw;
  return h;
}

namespace {

// The stage is set ahead of each step that may run out of memory, because join_files returns it
// when an allocation throws. A new allocation step needs its own stage line, or the wrong area is
// named.
JoinOutcome join_sides(const JoinSide& side1, const JoinSide& side2, JoinMode mode, const QString& target,
                       SheetFileContent* out, JoinOutcome* stage) {
  *stage = JoinOutcome::NoColumns1;
  const std::vector<SourceColumn> c1 = read_source_columns(side1);
  *stage = JoinOutcome::NoColumns2;
  const std::vector<SourceColumn> c2 = read_source_columns(side2);
  const int n1 = side1.doc->GetRowCount(), n2 = side2.doc->GetRowCount();
  *stage = JoinOutcome::NoOutputArea;
  std::vector<std::vector<std::uint8_t>> cells =
      working_area<std::vector<std::uint8_t>>(c1.size() + c2.size());
  int written = 0;
  // Both sides are always appended together, with -1 for a side that has no case, which keeps all
  // target columns equally long.
  const auto write_case = [&](int i, int j) {
    append_part(c1, i, cells, 0);
    append_part(c2, j, cells, c1.size());
    ++written;
  };
  if (side1.key < 0 || side2.key < 0) {
    // With 5 and 3 cases, Common writes 3, while the other modes write 5, the last two with an
    // empty second part.
    const int n = mode == JoinMode::Common ? std::min(n1, n2) : std::max(n1, n2);
    for (int c = 0; c < n; ++c) write_case(c < n1 ? c : -1, c < n2 ? c : -1);
  } else {
    *stage = JoinOutcome::NoKey1;
    const std::vector<double> k1 = key_values(side1);
    *stage = JoinOutcome::NoKey2;
    const std::vector<double> k2 = key_values(side2);
    *stage = JoinOutcome::NoOutputArea;
    if (!ascending(k1)) return JoinOutcome::Source1NotSorted;
    if (!ascending(k2)) return JoinOutcome::Source2NotSorted;
    int i = 0, j = 0;
    // Keys 1, 2, 2 against 2, 3 give one case in Common, four in Either and two in Expand, where
    // source 2 stays on its key so that the next source 1 case can match it too. Every turn
    // advances at least one index, so the loop ends.
    while (i < n1 || j < n2) {
      // The end tests come first, so neither key column is read past its last case.
      const int order = i >= n1 ? -1 : j >= n2 ? 1 : k1[i] == k2[j] ? 0 : k1[i] < k2[j] ? 1 : -1;
      if (order == 0) {
        write_case(i, j);
        ++i;
        if (mode != JoinMode::Expand) ++j;
      } else if (order < 0) {
        if (mode == JoinMode::Either && j < n2) write_case(-1, j);
        ++j;
      } else {
        if (mode == JoinMode::Either && i < n1) write_case(i, -1);
        ++i;
      }
    }
  }
  // With no variable chosen on either side there are no columns, even though cases were counted.
  if (written == 0 || cells.empty()) return JoinOutcome::NoCases;
  *stage = JoinOutcome::NoTargetRecords;
  claim_working_area();
  SheetFileContent content;
  content.header = target_header(side1.doc->header(), target);
  content.header.rowCount = written;
  content.header.variableCount = static_cast<int>(cells.size());
  for (const auto& [side, columns] : {std::pair{&side1, &c1}, std::pair{&side2, &c2}})
    for (std::size_t k = 0; k < columns->size(); ++k) {
      // Names and records must follow the order of the cells: source 1's columns, then source 2's.
      content.names.push_back(side->doc->GetVariableName(side->selection[k]));
      content.records.push_back((*columns)[k].record);
    }
  *stage = JoinOutcome::NoCategoryRecords;
  claim_working_area();
  add_labels(side1, content.labels);
  add_labels(side2, content.labels);
  content.header.valueLabelCount = static_cast<int>(content.labels.size());
  content.cells = std::move(cells);
  *out = std::move(content);
  return JoinOutcome::Done;
}

}  // namespace

JoinOutcome join_files(const JoinSide& side1, const JoinSide& side2, JoinMode mode, const QString& target,
                       SheetFileContent* out) {
  JoinOutcome stage = JoinOutcome::NoColumns1;
  try {
    return join_sides(side1, side2, mode, target, out, &stage);
  } catch (const std::bad_alloc&) {
    // Only a failed allocation is turned into an outcome; any other exception passes through to
    // the caller.
    return stage;
  }
}
