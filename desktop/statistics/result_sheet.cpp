// The result sheets the analyses leave behind ("Matrix.zvd" and the later
// describe, factor and cluster sheets): a data-sheet file written in one
// piece through the atomic writer and opened as a data-sheet document.
//
// Layout (doc/formats/zvd.md): the 176-byte header, zero but for the file
// name at 12, the extension ("zvd") at 42, the program identifier
// ("ZOZAZUZAR" and a zero) at 78, "ZAVW603" at 90, the missing mark (none)
// at 114, the kind at 116, the variable count at 120, the row count at 124,
// the sample size at 128 and the cluster sheets' two fields at 132 and 136;
// the 9-byte names; the marker "$$&&$$&&"; per variable a 48-byte record
// (numeric, width 8, codes 1.0e35, kind 0, field 12 as the sheet says) and
// its column of doubles.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "common/byte_codec.h"
#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/atomic_write.h"
#include "platform/document.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "statistics/statistics.h"

std::vector<std::uint8_t> result_sheet_bytes(const ResultSheet& sheet) {
  const int n = static_cast<int>(sheet.names.size());
  const int rows = sheet.columns.empty() ? 0 : static_cast<int>(sheet.columns.front().size());
  DataSheetHeader header;
  const std::string file_name =
      (sheet.headerName.empty() ? sheet.fileName : sheet.headerName).substr(0, header.fileName.size() - 1);
  std::memcpy(header.fileName.data(), file_name.data(), file_name.size());
  const auto put = [](auto& field, const std::string& text) {
    std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
  };
  put(header.extension, sheet.extension);
  put(header.programId, sheet.programId);
  std::memcpy(header.version.data(), "ZAVW603", 7);
  put(header.missingMark, sheet.missingMark);
  header.kind = sheet.kind;
  header.variableCount = n;
  header.rowCount = rows;
  header.sampleSize = sheet.sampleSize;
  header.reserved132 = sheet.reserved132;
  std::uint8_t real[8];
  zav_bytes::put_f64(real, 0, sheet.real136);
  std::memcpy(header.reserved136.data(), real, 8);
  std::vector<std::uint8_t> bytes(DataSheetHeader::kSize);
  header.encode(bytes.data());
  for (const std::string& name : sheet.names) {
    char slot[kNameSlotSize];
    set_name_slot(slot, name);
    bytes.insert(bytes.end(), slot, slot + kNameSlotSize);
  }
  bytes.insert(bytes.end(), kDataSheetMarker, kDataSheetMarker + kDataSheetMarkerSize);
  DataSheetVariableRecord record;
  record.reserved12 = sheet.recordField12;
  record.missingCode1 = record.missingCode2 = record.missingCode3 = 1.0e35;
  record.missingKind = 0.0;
  for (int j = 0; j < n; ++j) {
    const std::size_t at = bytes.size();
    bytes.resize(at + DataSheetVariableRecord::kSize + static_cast<std::size_t>(rows) * 8);
    record.encode(bytes.data() + at);
    for (int r = 0; r < rows; ++r)
      zav_bytes::put_f64(bytes.data(), at + DataSheetVariableRecord::kSize + static_cast<std::size_t>(r) * 8,
                         sheet.columns[static_cast<std::size_t>(j)][static_cast<std::size_t>(r)]);
  }
  return bytes;
}

bool write_result_sheet(const ResultSheet& sheet) {
  const QString path = QDir::current().absoluteFilePath(QString::fromLatin1(sheet.fileName));
  // The window of an earlier result holds its file: refuse, the file untouched.
  const std::vector<std::uint8_t> bytes = result_sheet_bytes(sheet);
  if (is_file_held(path) ||
      !write_file_atomically(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size())))) {
    message_box(text_cannot_save_file(path));
    return false;
  }
  if (sheet.open) CDocManager::instance().OpenDocumentFile(path);
  return true;
}

// write_matrix_file: "Matrix.zvd" of the correlations (packed), standard
// deviations and means of the given variables, with the sample size.
bool write_matrix_file(const CZAVGridDoc& doc, int n, int sample_size, const std::int32_t* variables,
                       const double* correlations, const double* sds, const double* means) {
  ResultSheet sheet;
  sheet.fileName = "Matrix.zvd";
  sheet.kind = kSheetKindMatrix;
  sheet.sampleSize = sample_size;
  for (int j = 0; j < n; ++j) {
    sheet.names.push_back(doc.GetVariableName(variables[j] - 1));
    std::vector<double> column(static_cast<std::size_t>(n) + 2);
    for (int i = 0; i < n; ++i) column[static_cast<std::size_t>(i)] = correlations[packed_index(i, j)];
    column[static_cast<std::size_t>(n)] = sds[j];
    column[static_cast<std::size_t>(n) + 1] = means[j];
    sheet.columns.push_back(std::move(column));
  }
  return write_result_sheet(sheet);
}
