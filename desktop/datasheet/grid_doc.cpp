// CZAVGridDoc: the life of a data-sheet document -- new sheet, open (whole
// file read and checked, then held), the whole-file writer, save through a
// temporary file, matrix preparation and the read of one column from the
// held file.
#include "datasheet/grid_doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/byte_codec.h"
#include "datasheet/old_layout_conversion.h"
#include "platform/atomic_write.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

using namespace zav_bytes;

namespace {

CZAVGridDoc::NewSheetPrompter& new_sheet_prompter() {
  static CZAVGridDoc::NewSheetPrompter p;
  return p;
}

// Reads the whole file behind a descriptor from its start; false on an error.
bool read_all(int fd, std::vector<std::uint8_t>* out) {
  out->clear();
  std::uint8_t buf[65536];
  off_t pos = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->insert(out->end(), buf, buf + n);
    pos += n;
  }
}

bool same_file(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return canonical_document_path(a) == canonical_document_path(b);
}

}  // namespace

// ---------------------------------------------------------------------------

CZAVGridDoc::CZAVGridDoc() {
  on_command(cmd::kFileSave, [this](int) { OnFileSave(); });
  on_command(cmd::kFileSaveAs, [this](int) { OnFileSaveAs(); });
}

CZAVGridDoc::~CZAVGridDoc() = default;

void CZAVGridDoc::SetNewSheetPrompter(NewSheetPrompter prompter) {
  new_sheet_prompter() = std::move(prompter);
}

void CZAVGridDoc::DeleteContents() { m_pGridParam.reset(); }

void CZAVGridDoc::ClearSheet() {
  m_header = DataSheetHeader{};
  m_pNames.clear();
  m_pValueLabels.clear();
  m_pVarRecords.clear();
  m_columns.clear();
}

QString CZAVGridDoc::MakeTitlePath(const QString& title) {
  if (title.endsWith(QLatin1String(".zvd"), Qt::CaseInsensitive)) return title;
  return title + QLatin1String(".zvd");
}

// ---- new sheet --------------------------------------------------------------

bool CZAVGridDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  NewSheetSpec spec = m_newSheetSpec;
  if (!new_sheet_prompter() || !new_sheet_prompter()(*this, spec)) return false;
  return NewSheet(spec);
}

bool CZAVGridDoc::NewSheet(const NewSheetSpec& spec) {
  if (spec.variables < 0 || spec.cases < 0) return false;
  ClearSheet();
  m_newSheetSpec = spec;
  m_header = DataSheetHeader::fresh();
  m_header.variableCount = spec.variables;
  m_header.rowCount = spec.cases;
  if (spec.fileType == 1) {
    m_header.kind = kSheetKindMatrix;
    m_header.sampleSize = spec.cases;
    m_header.rowCount = spec.variables + 2;
  } else {
    m_header.kind = kSheetKindRaw;
  }
  set_field_text(m_header.fileName, "untitled.zvd");
  set_field_text(m_header.extension, "zvd");
  m_pNames.resize(spec.variables);
  for (int i = 0; i < spec.variables; ++i) set_name_slot(m_pNames[i].data(), "V" + std::to_string(i + 1));
  m_pVarRecords.assign(spec.variables, DataSheetVariableRecord::default_record());
  MakeEmptyBuffers();
  SetModifiedFlag(false);
  emit structureChanged();
  return true;
}

// Every buffer, every cell empty; a matrix gets 1 in STD_DEV and 0 in _MEAN_.
void CZAVGridDoc::MakeEmptyBuffers() {
  const int rows = m_header.rowCount;
  m_columns.clear();
  m_columns.push_back(std::make_unique<ColumnBuffer>(8, rows));
  for (int k = 0; k < m_header.variableCount; ++k) {
    const DataSheetVariableRecord& rec = m_pVarRecords[k];
    auto buf = std::make_unique<ColumnBuffer>(rec.is_string() ? rec.width : 8, rows);
    if (!rec.is_string()) {
      for (int r = 1; r <= rows; ++r) buf->set_number(r, kMissingCell);
      if (IsMatrix() && rows >= 2) {
        buf->set_number(rows - 1, 1.0);
        buf->set_number(rows, 0.0);
      }
    }
    m_columns.push_back(std::move(buf));
  }
}

// ---- open ---------------------------------------------------------------------

bool CZAVGridDoc::OnOpenDocument(const QString& path) {
  DeleteContents();
  ClearSheet();
  m_dataFile.close();
  // Hold first, then read through the hold: what is shown is what is held.
  if (!m_dataFile.open(path)) {
    message_box(text_cannot_open_file(path));
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bool read = read_all(m_dataFile.descriptor(), &bytes);
  // A file of the previous layout is converted in place (with a backup) and
  // then read like any other.
  if (read && is_old_layout(bytes)) {
    m_dataFile.close();
    read =
        ConvertOldDataFile(path, bytes) && m_dataFile.open(path) && read_all(m_dataFile.descriptor(), &bytes);
  }
  if (!read || !LoadFromBytes(bytes)) {
    m_dataFile.close();
    ClearSheet();
    SetModifiedFlag(false);
    message_box(text_unexpected_file_format());
    return false;
  }
  SetPathName(path);
  SetModifiedFlag(false);
  emit structureChanged();
  return true;
}

bool CZAVGridDoc::ReadWithoutHold(const QString& path) {
  DeleteContents();
  ClearSheet();
  QFile f(path);
  std::vector<std::uint8_t> bytes;
  bool read = f.open(QIODevice::ReadOnly);
  if (read) {
    const QByteArray raw = f.readAll();
    bytes.assign(raw.begin(), raw.end());
  }
  if (!read || is_old_layout(bytes) || !LoadFromBytes(bytes)) {
    ClearSheet();
    SetModifiedFlag(false);
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

// Reads and checks the whole file. Every count and width is checked against
// what the file holds before anything is allocated, so a damaged header can
// neither make a huge allocation nor leave a column half read.
bool CZAVGridDoc::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
  const std::uint64_t size = bytes.size();
  const std::uint8_t* b = bytes.data();
  if (size < DataSheetHeader::kSize) return false;
  DataSheetHeader header;
  header.decode(b);
  if (!header.has_current_version()) return false;
  const std::int64_t n = header.variableCount;
  const std::int64_t rows = header.rowCount;
  const std::int64_t labels = header.valueLabelCount;
  if (n < 0 || rows < 0 || labels < 0) return false;
  if (header.kind == kSheetKindMatrix && rows != n + 2) return false;
  // A sheet without variables announces no cells; its row count must
  // still be of the file's order, since the row headings take memory.
  if (n == 0 && static_cast<std::uint64_t>(rows) > size) return false;

  std::uint64_t pos = DataSheetHeader::kSize;
  if (static_cast<std::uint64_t>(n) * kNameSlotSize > size - pos) return false;
  const std::uint64_t names_at = pos;
  pos += static_cast<std::uint64_t>(n) * kNameSlotSize;
  if (static_cast<std::uint64_t>(labels) * ValueLabelRecord::kSize > size - pos) return false;
  const std::uint64_t labels_at = pos;
  pos += static_cast<std::uint64_t>(labels) * ValueLabelRecord::kSize;
  if (kDataSheetMarkerSize > size - pos || std::memcmp(b + pos, kDataSheetMarker, kDataSheetMarkerSize) != 0)
    return false;
  pos += kDataSheetMarkerSize;

  // Variable blocks: check every record and extent first.
  std::vector<DataSheetVariableRecord> records(static_cast<std::size_t>(n));
  std::vector<std::uint64_t> cells_at(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) {
    if (DataSheetVariableRecord::kSize > size - pos) return false;
    DataSheetVariableRecord& rec = records[k];
    rec.decode(b + pos);
    pos += DataSheetVariableRecord::kSize;
    if (rec.type != kVariableNumeric && rec.type != kVariableString && rec.type != kVariableNumericOld)
      return false;
    if (rec.is_numeric() && rec.width != 8) return false;
    // A cell wider than the whole file cannot be one of its cells.
    if (rec.is_string() && (rec.width < 1 || static_cast<std::uint64_t>(rec.width) > size)) return false;
    if (rec.fillerCount < 0 || static_cast<std::uint64_t>(rec.fillerCount) > size - pos) return false;
    // Filler bytes are skipped as zavcalc skips them; the sheet writes 0.
    pos += static_cast<std::uint64_t>(rec.fillerCount);
    const std::uint64_t extent = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(rec.width);
    if (extent > size - pos) return false;
    cells_at[k] = pos;
    pos += extent;
  }
  std::vector<ValueLabelRecord> label_records(static_cast<std::size_t>(labels));
  for (std::int64_t i = 0; i < labels; ++i) {
    label_records[i].decode(b + labels_at + static_cast<std::uint64_t>(i) * ValueLabelRecord::kSize);
    if (label_records[i].entryCount < 0 || label_records[i].entryCount > ValueLabelRecord::kMaxEntries)
      return false;
  }

  // Everything is within the file: take it over.
  m_header = header;
  m_pNames.assign(static_cast<std::size_t>(n), {});
  for (std::int64_t k = 0; k < n; ++k)
    std::memcpy(m_pNames[k].data(), b + names_at + static_cast<std::uint64_t>(k) * kNameSlotSize,
                kNameSlotSize);
  m_pValueLabels = std::move(label_records);
  m_pVarRecords = records;
  for (auto& rec : m_pVarRecords) rec.fillerCount = 0;
  m_columns.clear();
  m_columns.push_back(std::make_unique<ColumnBuffer>(8, static_cast<int>(rows)));
  for (std::int64_t k = 0; k < n; ++k) {
    const int width = static_cast<int>(records[k].width);
    auto buf = std::make_unique<ColumnBuffer>(width, static_cast<int>(rows));
    std::memcpy(buf->cell(1), b + cells_at[k], static_cast<std::size_t>(rows) * width);
    m_columns.push_back(std::move(buf));
  }
  return true;
}

// ---- whole-file writer --------------------------------------------------------

std::vector<std::uint8_t> CZAVGridDoc::WriteDataFile() const {
  const int n = GetVariableCount();
  const int rows = GetRowCount();
  DataSheetHeader header = m_header;
  std::vector<std::string> names;
  for (int k = 0; k < n; ++k) names.push_back(GetVariableName(k));
  if (IsMatrix()) {
    header.valueLabelCount = 0;
  } else {
    header.kind = kSheetKindRaw;
    header.valueLabelCount = CountValueLabels(names);
  }
  std::vector<std::uint8_t> out(DataSheetHeader::kSize);
  header.encode(out.data());
  for (int k = 0; k < n; ++k) out.insert(out.end(), m_pNames[k].begin(), m_pNames[k].end());
  if (!IsMatrix()) WriteValueLabels(names, out);
  out.insert(out.end(), kDataSheetMarker, kDataSheetMarker + kDataSheetMarkerSize);
  for (int k = 0; k < n; ++k) {
    DataSheetVariableRecord rec = m_pVarRecords[k];
    rec.fillerCount = 0;
    const ColumnBuffer* col = GetColumn(k + 1);
    if (!rec.is_string()) rec.width = 8;
    // The record's width is what the file promises for every row.
    if (col && col->width() != rec.width) rec.width = col->width();
    std::uint8_t raw[DataSheetVariableRecord::kSize];
    rec.encode(raw);
    out.insert(out.end(), raw, raw + sizeof raw);
    if (col && col->rows() >= rows) {
      const std::uint8_t* cells = col->cell(1);
      out.insert(out.end(), cells, cells + static_cast<std::size_t>(rows) * col->width());
    } else {
      ColumnBuffer empty(rec.width, rows);
      if (!rec.is_string())
        for (int r = 1; r <= rows; ++r) empty.set_number(r, kMissingCell);
      out.insert(out.end(), empty.cell(1), empty.cell(1) + static_cast<std::size_t>(rows) * rec.width);
    }
  }
  return out;
}

// Writes `bytes` to `path` the way every writer of a stored file must: a
// target held by an open document (a document saving its own file releases
// its hold first) or a read-only target is refused; the bytes go to a
// temporary file that is renamed over the target.
bool CZAVGridDoc::SaveBytesTo(const QString& path, const std::vector<std::uint8_t>& bytes) {
  struct stat st {};
  const QByteArray name = QFile::encodeName(path);
  if (::stat(name.constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  }
  if (is_file_held(path)) return false;
  AtomicFileWriter writer(path);
  if (!writer.open()) return false;
  writer.write(bytes.data(), bytes.size());
  return writer.commit();
}

// ---- save -----------------------------------------------------------------

bool CZAVGridDoc::OnSaveDocument(const QString& path) {
  // A refused edit stays open; the save waits for a valid text.
  if (!StoreAllEdits()) return false;
  const std::vector<std::uint8_t> bytes = WriteDataFile();
  const bool own = same_file(path, m_dataFile.path());
  const bool was_held = m_dataFile.is_open();
  if (own) m_dataFile.close();
  const bool own_read_only = own && m_dataFile.read_only();
  const bool ok = !own_read_only && SaveBytesTo(path, bytes);
  if (!ok) {
    if (own && was_held) m_dataFile.open_again();
    message_box(text_cannot_save_file(path));
    return false;
  }
  // The saved file is the document's file now: hold it again (the old hold
  // named the file that the rename replaced).
  m_dataFile.close();
  m_dataFile.open(path);
  SetModifiedFlag(false);
  return true;
}

bool CZAVGridDoc::DoFileSave() { return OnFileSave(); }

// ---- one column from the held file --------------------------------------------

bool CZAVGridDoc::ReadVariableColumn(double* numbers, char* texts, int k) {
  if (!m_dataFile.is_open() || k < 1 || k > GetVariableCount()) return false;
  std::vector<std::uint8_t> bytes;
  if (!read_all(m_dataFile.descriptor(), &bytes)) return false;
  const std::uint64_t size = bytes.size();
  const std::uint64_t rows = static_cast<std::uint64_t>(GetRowCount());
  std::uint64_t pos =
      DataSheetHeader::kSize + kNameSlotSize * static_cast<std::uint64_t>(GetVariableCount()) +
      ValueLabelRecord::kSize * static_cast<std::uint64_t>(std::max(0, m_header.valueLabelCount)) +
      kDataSheetMarkerSize;
  for (int j = 1; j <= k; ++j) {
    if (pos > size || DataSheetVariableRecord::kSize > size - pos) return false;
    DataSheetVariableRecord rec;
    rec.decode(bytes.data() + pos);
    pos += DataSheetVariableRecord::kSize;
    if (rec.fillerCount < 0 || rec.width < 1 || static_cast<std::uint64_t>(rec.fillerCount) > size - pos)
      return false;
    pos += static_cast<std::uint64_t>(rec.fillerCount);
    const std::uint64_t extent = rows * static_cast<std::uint64_t>(rec.width);
    if (extent > size - pos) return false;
    if (j == k) {
      if (rec.is_numeric()) {
        if (rec.width != 8 || !numbers) return false;
        std::memcpy(numbers, bytes.data() + pos, extent);
      } else if (rec.is_string()) {
        if (!texts) return false;
        std::memcpy(texts, bytes.data() + pos, extent);
      } else {
        return false;
      }
      return true;
    }
    pos += extent;
  }
  return false;
}

// ---- matrix sheets --------------------------------------------------------------

// Turns a covariance matrix into correlations and standard deviations before
// it is saved: with d(i) the diagonal and s(i) the STD_DEV entry of column i,
// a positive variance other than 1 gets s(i) = sqrt(d(i)); every element whose
// two variances are positive and not both 1 is divided by s(i) s(j). A zero
// variance gets the STD_DEV entry 0 and keeps its row and column; a negative
// one keeps everything (no NaN ever reaches the file). A converted diagonal is
// stored as exactly 1, so that a second save finds correlations and changes
// nothing. Nothing happens when no diagonal value exceeds 1.
void CZAVGridDoc::PrepareMatrixForSave() {
  if (!IsMatrix()) return;
  const int n = GetVariableCount();
  if (n < 1 || GetRowCount() != n + 2) return;
  std::vector<double> d(n + 1), s(n + 1);
  bool any_above_one = false;
  for (int i = 1; i <= n; ++i) {
    d[i] = m_columns[i]->number(i);
    s[i] = m_columns[i]->number(n + 1);
    if (d[i] > 1.0 && d[i] != kMissingCell) any_above_one = true;
  }
  if (!any_above_one) return;
  auto convertible = [&](int i) { return d[i] != kMissingCell && d[i] > 0.0; };
  for (int i = 1; i <= n; ++i) {
    if (d[i] == kMissingCell || d[i] == 1.0) continue;
    if (d[i] > 0.0)
      s[i] = std::sqrt(d[i]);
    else if (d[i] == 0.0)
      s[i] = 0.0;
  }
  for (int i = 1; i <= n; ++i) {
    ColumnBuffer& col = *m_columns[i];
    if (d[i] != kMissingCell && d[i] != 1.0 && d[i] >= 0.0) col.set_number(n + 1, s[i]);
    for (int j = 1; j <= n; ++j) {
      if (!convertible(i) || !convertible(j) || (d[i] == 1.0 && d[j] == 1.0)) continue;
      const double scale = s[i] * s[j];
      if (!(scale > 0.0) || !std::isfinite(scale)) continue;
      col.set_number(j, i == j ? 1.0 : col.number(j) / scale);
    }
  }
  emit cellsChanged();
}
