// CZAVGridDoc: cells as the grid shows, edits and stores them, and the
// full-precision column and row reads that every other part uses.
#include <cstring>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"

namespace {

QString latin1(const std::string& s) {
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// The grid column c is also the buffer index, while its record sits at c - 1 because buffer 0
// holds the row headers: column 3 uses buffer 3 and record 2. The c < 1 test is needed besides the
// null test, since column 0 would index record -1.
QString CZAVGridDoc::CellDisplayText(int r, int c) const {
  const ColumnBuffer* col = GetColumn(c);
  if (!col || c < 1 || r < 1 || r > GetRowCount()) return QString();
  const DataSheetVariableRecord& rec = m_pVarRecords[c - 1];
  if (rec.is_string()) return latin1(col->text(r));
  const double v = col->number(r);
  // Normalizing first turns every magnitude from 1.0e35 up into the one missing value, so a single
  // equality test blanks a cell holding 2.0e36 too.
  if (normalize_missing(v) == kMissingCell) return QString();
  return latin1(display_number_text(v));
}

QString CZAVGridDoc::CellEditText(int r, int c) const {
  const ColumnBuffer* col = GetColumn(c);
  if (!col || c < 1 || r < 1 || r > GetRowCount()) return QString();
  const DataSheetVariableRecord& rec = m_pVarRecords[c - 1];
  if (rec.is_string()) return latin1(col->text(r));
  const double v = col->number(r);
  if (normalize_missing(v) == kMissingCell) return QString();
  return latin1(shortest_number_text(v));
}

bool CZAVGridDoc::StoreCellText(int r, int c, const QString& text) {
  ColumnBuffer* col = GetColumn(c);
  if (!col || c < 1 || r < 1 || r > GetRowCount()) return false;
  const DataSheetVariableRecord& rec = m_pVarRecords[c - 1];
  // Latin-1 gives one byte per character, so a string column's width counts characters. The array
  // must stay alive while the views below point into it.
  const QByteArray bytes = text.toLatin1();
  if (rec.is_string()) {
    col->set_text(r, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } else {
    double v = 0.0;
    // Parsing goes to a local first, so refused text leaves the cell, the modified flag and the
    // views untouched.
    if (!parse_cell_number(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), &v))
      return false;
    col->set_number(r, v);
  }
  SetModifiedFlag(true);
  emit cellChanged(r, c);
  return true;
}

// Bad positions and string columns are ignored without telling the caller. The string test matters
// because a number takes eight bytes and a text cell may be narrower.
void CZAVGridDoc::StoreCellNumber(int r, int c, double value) {
  ColumnBuffer* col = GetColumn(c);
  if (!col || c < 1 || r < 1 || r > GetRowCount() || m_pVarRecords[c - 1].is_string()) return;
  col->set_number(r, value);
  SetModifiedFlag(true);
  emit cellChanged(r, c);
}

// Row r lands at index r - 1. An empty result means either a variable that is not numeric or a
// sheet without rows.
std::vector<double> CZAVGridDoc::ReadNumericColumn(int k) const {
  std::vector<double> out;
  const ColumnBuffer* col = GetColumn(k);
  if (!col || k < 1 || !m_pVarRecords[k - 1].is_numeric()) return out;
  out.resize(static_cast<std::size_t>(GetRowCount()));
  for (int r = 1; r <= GetRowCount(); ++r) out[r - 1] = normalize_missing(col->number(r));
  return out;
}

// The buffer's size cannot be checked here: the caller must provide rows * 8 bytes for numbers or
// rows * width for strings.
bool CZAVGridDoc::CopyColumnData(int k, void* buffer) const {
  const ColumnBuffer* col = GetColumn(k);
  if (!col || k < 1) return false;
  const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
  const int rows = GetRowCount();
  if (rec.is_numeric()) {
    double* out = static_cast<double*>(buffer);
    for (int r = 1; r <= rows; ++r) out[r - 1] = normalize_missing(col->number(r));
    return true;
  }
  if (rec.is_string()) {
    // Each slot: the text and its terminator when shorter than the width;
    // bytes behind the terminator are left as they were.
    char* out = static_cast<char*>(buffer);
    const std::size_t w = static_cast<std::size_t>(rec.width);
    for (int r = 1; r <= rows; ++r) {
      const std::string t = col->text(r);
      std::memcpy(out + (r - 1) * w, t.data(), t.size());
      // With width 5, "ab" in row 3 starts at byte 10 and its terminator goes to byte 12. A text
      // filling its slot gets none, so readers must stop at the width.
      if (t.size() < w) out[(r - 1) * w + t.size()] = '\0';
    }
    return true;
  }
  return false;
}

// Must add up exactly what CopyCaseData writes: a number, a string of width 5 and a number need 21
// bytes. Records of any other type take no space in either.
std::size_t CZAVGridDoc::CaseDataSize() const {
  std::size_t size = 0;
  for (const DataSheetVariableRecord& rec : m_pVarRecords)
    size += rec.is_string() ? static_cast<std::size_t>(rec.width) : (rec.is_numeric() ? 8 : 0);
  return size;
}

bool CZAVGridDoc::CopyCaseData(int r, void* buffer) const {
  if (r < 1 || r > GetRowCount()) return false;
  std::uint8_t* out = static_cast<std::uint8_t*>(buffer);
  for (int k = 1; k <= GetVariableCount(); ++k) {
    const DataSheetVariableRecord& rec = m_pVarRecords[k - 1];
    const ColumnBuffer& col = *m_columns[k];
    if (rec.is_string()) {
      const std::string t = col.text(r);
      std::memcpy(out, t.data(), t.size());
      if (t.size() < static_cast<std::size_t>(rec.width)) out[t.size()] = '\0';
      out += rec.width;
    } else if (rec.is_numeric()) {
      const double v = normalize_missing(col.number(r));
      // Copied bytewise because a preceding string can leave the number at an unaligned offset,
      // such as 13 after a number and a string of width 5.
      std::memcpy(out, &v, 8);
      out += 8;
    }
  }
  return true;
}
