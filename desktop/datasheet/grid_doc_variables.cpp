// CZAVGridDoc: names, variable records, value labels and column buffers, kept
// consistent while rows and columns are inserted, moved and removed.
#include <QString>
#include <algorithm>
#include <cstring>
#include <set>

#include "common/byte_codec.h"
#include "datasheet/grid_doc.h"

// ---- ColumnBuffer -------------------------------------------------------------

ColumnBuffer::ColumnBuffer(int width, int rows)
    : width_(width), bytes_(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(width), 0) {}

// Reads eight bytes from the start of the cell, so the column must be at least 8 wide; the numeric
// columns built below are exactly that.
double ColumnBuffer::number(int r) const { return zav_bytes::get_f64(cell(r), 0); }

void ColumnBuffer::set_number(int r, double v) { zav_bytes::put_f64(cell(r), 0, v); }

// A text that fills the whole cell has no terminating NUL, so the scan also stops at the column
// width.
std::string ColumnBuffer::text(int r) const {
  const char* p = reinterpret_cast<const char*>(cell(r));
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(width_) && p[n] != '\0') ++n;
  return std::string(p, n);
}

void ColumnBuffer::set_text(int r, std::string_view text) {
  std::uint8_t* p = cell(r);
  // Clearing the whole cell first keeps the tail of a longer old text from showing behind a
  // shorter new one; text beyond the width is cut.
  std::memset(p, 0, static_cast<std::size_t>(width_));
  std::memcpy(p, text.data(), std::min(text.size(), static_cast<std::size_t>(width_)));
}

void ColumnBuffer::insert_cells(int first, int count) {
  if (count <= 0) return;
  // Cell r starts at byte r * width. The buffer holds rows + 1 cells, so cell 0 lies in front of
  // row 1 and row numbers need no shift.
  const auto at = bytes_.begin() + static_cast<std::ptrdiff_t>(first) * width_;
  bytes_.insert(at, static_cast<std::size_t>(count) * width_, 0);
}

void ColumnBuffer::remove_cells(int first, int count) {
  if (count <= 0) return;
  const auto at = bytes_.begin() + static_cast<std::ptrdiff_t>(first) * width_;
  bytes_.erase(at, at + static_cast<std::ptrdiff_t>(count) * width_);
}

// Moves cells first..last so that the block starts at `destination`,
// numbered as after the move; the other cells keep their order. (The row
// move's rule -- a destination behind the block is first increased by
// last - first -- puts the block at the same place.)
void ColumnBuffer::move_cells(int first, int last, int destination) {
  const int rows_now = rows();
  if (first < 1 || last < first || last > rows_now) return;
  const int count = last - first + 1;
  // The upper bound is the last start at which the block still fits. With 5 rows, moving 2..3 to 4
  // leaves 1, 4, 5 and gives 1, 4, 5, 2, 3.
  destination = std::clamp(destination, 1, rows_now - count + 1);
  // The block is copied out first because remove_cells shifts the bytes behind it.
  std::vector<std::uint8_t> block(bytes_.begin() + static_cast<std::ptrdiff_t>(first) * width_,
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(last + 1) * width_);
  remove_cells(first, count);
  bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(destination) * width_, block.begin(),
                block.end());
}

// ---- names and records ----------------------------------------------------------

std::string CZAVGridDoc::GetVariableName(int k) const {
  if (k < 0 || k >= static_cast<int>(m_pNames.size())) return std::string();
  return name_slot_text(m_pNames[k].data());
}

QString CZAVGridDoc::GetVariableNameText(int k) const {
  const std::string name = GetVariableName(k);
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// k is 1-based here, unlike in GetVariableName and FindVariable. A k beyond the count grows names,
// records and buffers together: from 3 variables, k = 5 adds two.
bool CZAVGridDoc::SetVariableName(const std::string& name, int k) {
  if (k < 1) return false;
  if (k > GetVariableCount()) {
    m_pNames.resize(k);
    m_pVarRecords.resize(k, DataSheetVariableRecord::default_record());
    m_header.variableCount = k;
    // Every variable has its buffer: a new one starts empty.
    if (m_columns.empty()) m_columns.push_back(std::make_unique<ColumnBuffer>(8, GetRowCount()));
    // Buffer 0 belongs to no variable, so k variables need k + 1 buffers.
    while (GetColumnCount() < k + 1) {
      auto buf = std::make_unique<ColumnBuffer>(8, GetRowCount());
      for (int r = 1; r <= GetRowCount(); ++r) buf->set_number(r, kMissingCell);
      m_columns.push_back(std::move(buf));
    }
  }
  set_name_slot(m_pNames[k - 1].data(), name);
  SetModifiedFlag(true);
  // Sent for a plain rename too, and a connected view then clears its undo history.
  emit structureChanged();
  return true;
}

// The match is exact, including case, and the first one wins. The result is 0-based, so
// SetVariableName needs it plus one.
int CZAVGridDoc::FindVariable(const std::string& name) const {
  for (int k = 0; k < GetVariableCount(); ++k)
    if (GetVariableName(k) == name) return k;
  return -1;
}

// Counts upward from k, or from 1 if k is lower: with V3 and V4 taken, k = 3 gives V5.
std::string CZAVGridDoc::UnusedVariableName(int k) const {
  for (int i = std::max(1, k);; ++i) {
    const std::string name = "V" + std::to_string(i);
    if (FindVariable(name) < 0) return name;
  }
}

// Changes names, records and the count but no buffer and sends no signal; InsertColumn adds the
// matching buffer. The position is 0-based, and the variable count itself means append.
void CZAVGridDoc::AddVariable(int position, int valueType, int width, const std::string& name) {
  position = std::clamp(position, 0, GetVariableCount());
  std::array<char, kNameSlotSize> slot{};
  set_name_slot(slot.data(), name);
  DataSheetVariableRecord rec = DataSheetVariableRecord::default_record();
  if (valueType == kGridValueNumber) {
    rec.type = kVariableNumeric;
    rec.width = 8;
  } else {
    rec.type = kVariableString;
    // A string cell needs at least one byte.
    rec.width = std::max(1, width);
  }
  m_pNames.insert(m_pNames.begin() + position, slot);
  m_pVarRecords.insert(m_pVarRecords.begin() + position, rec);
  m_header.variableCount += 1;
}

// `to` is the index after the move: in A B C D, moving 0 to 2 erases A and inserts it at 2, giving
// B C A D. Buffers are left to MoveColumn.
void CZAVGridDoc::MoveVariable(int from, int to) {
  const int n = GetVariableCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  auto slot = m_pNames[from];
  auto rec = m_pVarRecords[from];
  m_pNames.erase(m_pNames.begin() + from);
  m_pVarRecords.erase(m_pVarRecords.begin() + from);
  m_pNames.insert(m_pNames.begin() + to, slot);
  m_pVarRecords.insert(m_pVarRecords.begin() + to, rec);
}

// Leaves the column buffer in place; RemoveColumn erases it alongside, which keeps record c - 1
// paired with buffer c.
void CZAVGridDoc::RemoveVariable(int position) {
  if (position < 0 || position >= GetVariableCount()) return;
  m_pNames.erase(m_pNames.begin() + position);
  m_pVarRecords.erase(m_pVarRecords.begin() + position);
  m_header.variableCount -= 1;
}

// ---- column buffers --------------------------------------------------------------

ColumnBuffer* CZAVGridDoc::GetColumn(int c) {
  return (c >= 0 && c < GetColumnCount()) ? m_columns[c].get() : nullptr;
}

const ColumnBuffer* CZAVGridDoc::GetColumn(int c) const {
  return (c >= 0 && c < GetColumnCount()) ? m_columns[c].get() : nullptr;
}

// values holds one number per row, with row 1 at index 0. One cellsChanged at the end stands for
// the whole column.
void CZAVGridDoc::SetColumnValues(int c, const double* values) {
  ColumnBuffer* col = GetColumn(c);
  if (!col || col->width() != 8) return;
  for (int r = 1; r <= GetRowCount(); ++r) col->set_number(r, values[r - 1]);
  emit cellsChanged();
}

// cells is a packed block of row count times record width bytes, with no separators: at width 3,
// two rows take six bytes. The old buffer is destroyed, so a pointer from GetColumn(c) no longer
// holds.
void CZAVGridDoc::SetTextColumnValues(int c, const char* cells) {
  if (c < 1 || c >= GetColumnCount()) return;
  const int width = m_pVarRecords[c - 1].width;
  auto buf = std::make_unique<ColumnBuffer>(width, GetRowCount());
  std::memcpy(buf->cell(1), cells, static_cast<std::size_t>(GetRowCount()) * width);
  m_columns[c] = std::move(buf);
  emit cellsChanged();
}

void CZAVGridDoc::InsertRows(int first, int last) {
  if (m_columns.empty() || last < first) return;
  first = std::clamp(first, 1, GetRowCount() + 1);
  // The new rows take the numbers first to last: inserting 3..4 into 5 rows makes old row 3 row 5
  // and the count 7.
  const int count = last - first + 1;
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    ColumnBuffer& col = *m_columns[c];
    col.insert_cells(first, count);
    // Inserted cells are zero bytes, which is an empty text but a real 0 in a numeric column, so
    // numeric cells are set to missing. Buffer 0 keeps its zeros.
    const bool numeric = c > 0 && !m_pVarRecords[c - 1].is_string();
    if (numeric)
      for (int r = first; r < first + count; ++r) col.set_number(r, kMissingCell);
  }
  m_header.rowCount += count;
  SetModifiedFlag(true);
  emit structureChanged();
}

void CZAVGridDoc::MoveRows(int first, int last, int destination) {
  if (m_columns.empty()) return;
  // Every buffer, including buffer 0, gets the same move, so the cells of a row stay together.
  for (auto& col : m_columns) col->move_cells(first, last, destination);
  SetModifiedFlag(true);
  emit structureChanged();
}

void CZAVGridDoc::RemoveRows(int first, int last) {
  first = std::max(first, 1);
  // The range is cut to the existing rows: 4..9 of 6 rows removes 4..6. An empty sheet ends at the
  // next test.
  last = std::min(last, GetRowCount());
  if (last < first) return;
  const int count = last - first + 1;
  for (auto& col : m_columns) col->remove_cells(first, count);
  m_header.rowCount -= count;
  SetModifiedFlag(true);
  emit structureChanged();
}

void CZAVGridDoc::InsertColumn(int c, int valueType, int width, const std::string& name) {
  const int rows = GetRowCount();
  if (m_columns.empty()) m_columns.push_back(std::make_unique<ColumnBuffer>(8, rows));
  // The largest allowed c is one past the last buffer, which appends.
  c = std::clamp(c, 1, GetColumnCount());
  int buffer_width = 8;
  // With 3 variables and only buffer 0, the counts are 1 and 4, so this call gives variable 1 its
  // buffer and ignores valueType, width and name. Further calls fill the next ones until the
  // counts agree.
  if (GetColumnCount() != GetVariableCount() + 1) {
    // More variables than buffers: the buffer of existing variable c.
    DataSheetVariableRecord& rec = m_pVarRecords[c - 1];
    if (rec.is_string())
      buffer_width = rec.width;
    else
      rec.width = 8;
  } else {
    AddVariable(c - 1, valueType, width, name);
    buffer_width = m_pVarRecords[c - 1].is_string() ? m_pVarRecords[c - 1].width : 8;
  }
  auto buf = std::make_unique<ColumnBuffer>(buffer_width, rows);
  if (!m_pVarRecords[c - 1].is_string())
    for (int r = 1; r <= rows; ++r) buf->set_number(r, kMissingCell);
  // Later buffers shift by one just as AddVariable shifted their records, so the pairing holds.
  m_columns.insert(m_columns.begin() + c, std::move(buf));
  SetModifiedFlag(true);
  emit structureChanged();
}

void CZAVGridDoc::MoveColumn(int from, int to) {
  const int n = GetColumnCount() - 1;
  if (from < 1 || from > n || to < 1 || to > n || from == to) return;
  MoveVariable(from - 1, to - 1);
  // Only the pointer moves; the cells are not copied. The emptied entry is erased next, and `to`
  // again counts as after the move.
  auto buf = std::move(m_columns[from]);
  m_columns.erase(m_columns.begin() + from);
  m_columns.insert(m_columns.begin() + to, std::move(buf));
  SetModifiedFlag(true);
  emit structureChanged();
}

// The returned count includes buffer 0, which cannot be removed. A c out of range changes nothing
// and returns the present count.
int CZAVGridDoc::RemoveColumn(int c) {
  if (c < 1 || c >= GetColumnCount()) return GetColumnCount();
  RemoveVariable(c - 1);
  m_columns.erase(m_columns.begin() + c);
  SetModifiedFlag(true);
  emit structureChanged();
  return GetColumnCount();
}

// ---- value labels ------------------------------------------------------------------

int CZAVGridDoc::CountValueLabels(const std::vector<std::string>& names) const {
  // A name given twice counts once, but each record carrying a wanted name is counted.
  const std::set<std::string> wanted(names.begin(), names.end());
  int count = 0;
  for (const ValueLabelRecord& rec : m_pValueLabels)
    if (wanted.count(rec.name())) ++count;
  return count;
}

void CZAVGridDoc::WriteValueLabels(const std::vector<std::string>& names,
                                   std::vector<std::uint8_t>& out) const {
  const std::set<std::string> wanted(names.begin(), names.end());
  // Records are appended in stored order, not in the order of names, using the same filter as
  // CountValueLabels; each adds kSize bytes to out.
  for (const ValueLabelRecord& rec : m_pValueLabels) {
    if (!wanted.count(rec.name())) continue;
    std::uint8_t raw[ValueLabelRecord::kSize];
    rec.encode(raw);
    out.insert(out.end(), raw, raw + sizeof raw);
  }
}
