/*
 * Turns a data sheet of the previous layout into the current one and replaces the file on disk.
 * convert_old_layout reads the bytes strictly front to back through a Cursor: header, names, value
 * labels, marker, then each variable's record, extra bytes and cells. The output is produced only
 * after all of these were read, so a file that ends early gives false and no result.
 * ConvertOldDataFile converts in memory first, then writes the backup, and only then replaces the
 * data file.
 */
#include "datasheet/old_layout_conversion.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "common/byte_codec.h"
#include "common/data_sheet_records.h"
#include "datasheet/sheet_file_writer.h"
#include "platform/atomic_write.h"
#include "platform/held_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "services/header_file_name.h"

using namespace zav_bytes;

namespace {

constexpr std::size_t kOldHeaderSize = 154;
constexpr std::size_t kOldLabelSize = 197;
constexpr std::size_t kOldRecordSize = 34;

// A reader that refuses to step past the end of the file.
struct Cursor {
  const std::vector<std::uint8_t>& bytes;
  std::uint64_t pos = 0;
  bool take(std::uint64_t n, const std::uint8_t** at) {
    // Compares with what is left instead of adding n to pos, which could wrap. pos never passes
    // the size, so the subtraction cannot go below zero.
    if (n > bytes.size() - pos) return false;
    *at = bytes.data() + pos;
    pos += n;
    return true;
  }
};

// Header fields copied in the order of the old header's table.
DataSheetHeader convert_header(const std::uint8_t* b) {
  DataSheetHeader h;
  h.reserved4 = get_i16(b, 4);
  h.reserved8 = get_i16(b, 6);
  std::memcpy(h.fileName.data(), b + 8, 30);
  std::memcpy(h.extension.data(), b + 38, 30);
  h.reserved72 = get_i32(b, 68);
  std::memcpy(h.programId.data(), b + 77, 12);
  std::memcpy(h.version.data(), b + 89, 24);
  h.missingMark[0] = static_cast<char>(b[113]);
  h.kind = get_i16(b, 114);
  h.variableCount = get_i16(b, 116);
  h.rowCount = get_i16(b, 118);
  // Only a matrix sheet has a sample size of its own here; for other kinds it is the number of
  // rows.
  h.sampleSize = h.kind == kSheetKindMatrix ? get_i16(b, 120) : h.rowCount;
  h.reserved132 = get_i16(b, 122);
  std::memcpy(h.reserved136.data(), b + 124, 8);
  h.valueLabelCount = get_i16(b, 132);
  for (int i = 0; i < 4; ++i) h.reserved160[i] = get_i16(b, 146 + 2 * i);
  // Must follow the loop, which would otherwise overwrite this element.
  if (h.reserved132 == 9) h.reserved160[1] = 1;
  return h;
}

ValueLabelRecord convert_label(const std::uint8_t* b) {
  ValueLabelRecord r;
  std::memcpy(r.variableName.data(), b, 8);
  for (int i = 0; i < ValueLabelRecord::kMaxEntries; ++i) {
    // Entries are 12 bytes apart from byte 9: entry 2 starts at 33, with its label at 33 to 40 and
    // its value at 42 and 43.
    const std::uint8_t* e = b + 9 + 12 * i;
    std::memcpy(r.entries[i].label.data(), e, 8);
    std::memcpy(r.entries[i].value.data(), e + 9, 2);
  }
  r.variableNumber = get_i16(b, 189);
  r.entryCount = get_i16(b, 191);
  return r;
}

// The missing-code kind the old codes imply: a code is given when its
// magnitude is below 1.0e35.
double missing_kind_of(double c1, double c2, double c3) {
  auto given = [](double c) { return c < 1.0e35 && c > -1.0e35; };
  // Without a first code the others are ignored. The third is tested before the second, so codes 1
  // and 3 without a 2 give kind 3, the position of the last one given.
  if (!given(c1)) return 0.0;
  if (given(c3)) return 3.0;
  if (given(c2)) return 2.0;
  return 1.0;
}

}  // namespace

bool is_old_layout(const std::vector<std::uint8_t>& bytes) {
  // The size test comes first, so the comparison at byte 89 stays inside the buffer.
  return bytes.size() >= kOldHeaderSize && std::memcmp(bytes.data() + 89, "new_zvd", 7) == 0;
}

QString old_layout_backup_path(const QString& path) {
  const QString cut = strip_file_extension(path);
  const QString backup = (cut.isEmpty() ? path : cut) + QStringLiteral(".zv5");
  // A data file already named x.zv5 gets the backup x.zv5.zv5, so the backup never lands on the
  // file being converted.
  return backup == path ? path + QStringLiteral(".zv5") : backup;
}

bool convert_old_layout(const std::vector<std::uint8_t>& bytes, const QString& path,
                        std::vector<std::uint8_t>* converted) {
  if (!is_old_layout(bytes)) return false;
  Cursor in{bytes};
  const std::uint8_t* b = nullptr;
  if (!in.take(kOldHeaderSize, &b)) return false;
  SheetFileContent out;
  out.header = convert_header(b);
  // Read here and not in convert_header because it is not kept: it only tells whether value labels
  // follow the names.
  const std::int32_t presence = get_i32(b, 138);
  DataSheetHeader& h = out.header;
  const std::int64_t n = h.variableCount;
  const std::int64_t rows = h.rowCount;
  // The old counts are signed; a negative one would become a huge size in the unsigned casts
  // below.
  if (n < 0 || rows < 0) return false;
  const bool matrix = h.kind == kSheetKindMatrix;
  // A matrix sheet gains two rows, so 5 stored rows become 7.
  const std::int64_t newRows = matrix ? rows + 2 : rows;

  // Names.
  if (!in.take(static_cast<std::uint64_t>(n) * kNameSlotSize, &b)) return false;
  for (std::int64_t k = 0; k < n; ++k)
    out.names.push_back(name_slot_text(reinterpret_cast<const char*>(b) + k * kNameSlotSize));

  // Value labels: the first after the names, then one more per link.
  if (presence != 0) {
    for (;;) {
      if (!in.take(kOldLabelSize, &b)) return false;
      out.labels.push_back(convert_label(b));
      // A non-zero link means another record follows. Each turn consumes a full record, so the
      // loop ends at the latest when the bytes run out.
      if (get_i32(b, 193) == 0) break;
    }
  }
  // The marker.
  if (!in.take(kDataSheetMarkerSize, &b)) return false;

  for (std::int64_t k = 0; k < n; ++k) {
    if (!in.take(kOldRecordSize, &b)) return false;
    DataSheetVariableRecord rec;
    rec.reserved0 = get_i16(b, 0);
    rec.type = get_i16(b, 2);
    const std::int16_t extra = get_i16(b, 4);
    const std::int16_t width = get_i16(b, 6);
    rec.reserved12 = get_i16(b, 8);
    rec.missingCode1 = get_f64(b, 10);
    rec.missingCode2 = get_f64(b, 18);
    rec.missingCode3 = get_f64(b, 26);
    rec.fillerCount = 0;
    // Skips the extra bytes between the record and its cells. This moves `b`, so every field of
    // the record has to be read before it.
    if (extra < 0 || !in.take(static_cast<std::uint64_t>(extra), &b)) return false;
    std::vector<std::uint8_t> cells;
    if (rec.type == kVariableString) {
      if (width <= 0) return false;
      rec.width = width;
      if (!in.take(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(width), &b)) return false;
      cells.assign(b, b + rows * width);
      // A text column of a matrix sheet gets two zero-filled cells, so that all columns have
      // newRows cells.
      cells.resize(static_cast<std::size_t>(newRows * width), 0);
    } else {
      if (rec.type != kVariableNumeric && rec.type != kVariableNumericOld) {
        rec.type = kVariableNumeric;
        // An unset first code makes missing_kind_of return 0 below, whatever the other two codes
        // hold.
        rec.missingCode1 = 1.0e35;
        rec.missingKind = 0.0;
      }
      rec.width = 8;
      if (!in.take(static_cast<std::uint64_t>(rows) * 8, &b)) return false;
      cells.assign(b, b + rows * 8);
      if (matrix) {
        // The standard-deviation and mean rows the old layout did not keep.
        std::uint8_t sd[8], mean[8];
        put_f64(sd, 0, 1.0);
        put_f64(mean, 0, 0.0);
        // The order matters: the standard deviation row comes directly after the data and the mean
        // row is last.
        cells.insert(cells.end(), sd, sd + 8);
        cells.insert(cells.end(), mean, mean + 8);
      }
    }
    rec.missingKind = missing_kind_of(rec.missingCode1, rec.missingCode2, rec.missingCode3);
    out.records.push_back(rec);
    out.cells.push_back(std::move(cells));
  }

  set_field_text(h.version, "ZAVW603");
  set_header_file_name(h, path);
  // Only the row count takes in the added rows; sampleSize keeps the value from the old header.
  h.rowCount = static_cast<std::int32_t>(newRows);
  if (!matrix) h.kind = kSheetKindRaw;
  // Counts the records actually read, replacing the number the old header gave.
  h.valueLabelCount = static_cast<std::int32_t>(out.labels.size());
  *converted = sheet_file_bytes(out);
  return true;
}

bool ConvertOldDataFile(const QString& path, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> converted;
  if (!convert_old_layout(bytes, path, &converted)) return false;
  const QString backup = old_layout_backup_path(path);
  // The converted file replaces the old one: a file we may not write stays.
  if (is_file_held(backup) || is_file_held(path) || !QFileInfo(path).isWritable()) return false;
  // Noted before the backup is written, since afterwards the file exists either way and the
  // failure branch could not tell whether this call created it.
  const bool backupExisted = QFileInfo::exists(backup);
  if (!write_file_atomically(backup, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size()))))
    return false;
  if (!write_file_atomically(path, QByteArray(reinterpret_cast<const char*>(converted.data()),
                                              static_cast<qsizetype>(converted.size())))) {
    // The data file still has its old bytes here, so a backup created by this call is not needed.
    // One that was there before has been overwritten and stays.
    if (!backupExisted) QFile::remove(backup);
    return false;
  }
  message_box(QStringLiteral("Convert data to ZAV 6 format, Old file is renamed to %1.").arg(backup));
  return true;
}
