// Descriptive statistics: fourteen values per chosen numeric variable, each
// over its own valid values on the used rows (no listwise deletion). The
// run parks them in the scratch file "RADEDIV&.STA", reads them back for the
// optional result sheet "describe.zvd" and for the report, so the scratch
// file's bytes are what every later step sees.
//
// Scratch layout (little-endian): the title NUL-terminated in 128 bytes; the
// variable count V and the case count twice (int32); V 9-byte names; V
// records of fourteen doubles.
#include <QDir>
#include <QFile>
#include <cstring>
#include <new>

#include "common/byte_codec.h"
#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/private_temp_folder.h"
#include "platform/settings.h"
#include "statistics/statistics.h"

namespace {

// Computes a record of statistics for each variable, stores them as bytes, and builds the report
// and result sheet from the bytes read back. DoDescriptiveStatistics sets the order: compute,
// descriptive_scratch_bytes, write, read, parse_descriptive_scratch, then output. The writer and
// the parser share the offsets below and must change together. The position of a statistic within
// a record is a second contract, kept by kStatisticNames and by the fixed r[...] indices of the
// report.
constexpr std::size_t kTitleBytes = 128;
// The 128 title bytes plus three 4-byte integers.
constexpr std::size_t kNamesAt = 140;
constexpr std::size_t kRecordBytes = 8 * std::tuple_size<DescriptiveRecord>::value;
constexpr const char* kScratchName = "RADEDIV&.STA";
// Entry j heads the column made from r[j], so the order must match the record's.
const char* const kStatisticNames[] = {"ID",      "CASES",  "MEAN",     "SUM",     "SUMOFSQR",
                                       "STDEV",   "MEDIAN", "Q1",       "Q3",      "MINIMUM",
                                       "MAXIMUM", "RANGE",  "SKEWNESS", "KURTOSIS"};

QString cant_open(const QString& path) { return QStringLiteral("Can't open \"%1\".").arg(path); }

}  // namespace

// The buffer starts zeroed, which supplies the title's terminator and padding. With three
// variables it holds 140 + 3 * 9 + 3 * 112 = 503 bytes.
std::vector<std::uint8_t> descriptive_scratch_bytes(const DescriptiveScratch& scratch) {
  const std::size_t V = scratch.records.size();
  std::vector<std::uint8_t> bytes(kNamesAt + V * (kNameSlotSize + kRecordBytes), 0);
  // Cut to 127 bytes so that at least one zero byte ends the title.
  const std::string title = scratch.title.substr(0, kTitleBytes - 1);
  std::memcpy(bytes.data(), title.data(), title.size());
  zav_bytes::put_i32(bytes.data(), 128, static_cast<std::int32_t>(V));
  zav_bytes::put_i32(bytes.data(), 132, scratch.cases);
  zav_bytes::put_i32(bytes.data(), 136, scratch.cases);
  for (std::size_t i = 0; i < V; ++i) {
    char slot[kNameSlotSize];
    // A record without a name gets an empty slot, which keeps the later offsets right.
    set_name_slot(slot, i < scratch.names.size() ? scratch.names[i] : std::string());
    std::memcpy(bytes.data() + kNamesAt + i * kNameSlotSize, slot, kNameSlotSize);
    for (std::size_t j = 0; j < scratch.records[i].size(); ++j)
      zav_bytes::put_f64(bytes.data(), kNamesAt + V * kNameSlotSize + i * kRecordBytes + 8 * j,
                         scratch.records[i][j]);
  }
  return bytes;
}

// Checks the sizes before it changes scratch, so a rejected buffer leaves the caller's data as it
// was.
bool parse_descriptive_scratch(const std::vector<std::uint8_t>& bytes, DescriptiveScratch& scratch) {
  if (bytes.size() < kNamesAt) return false;
  const std::int32_t V = zav_bytes::get_i32(bytes.data(), 128);
  // Dividing the space left avoids a product that could overflow for a wild count. For 503 bytes
  // the limit is (503 - 140) / 121 = 3; bytes beyond the records are tolerated.
  if (V < 0 || static_cast<std::size_t>(V) > (bytes.size() - kNamesAt) / (kNameSlotSize + kRecordBytes))
    return false;
  // The search stops at the field's end, so a title without a zero byte is taken as 128 characters
  // and does not run into the counts.
  const auto title_end = std::find(bytes.begin(), bytes.begin() + kTitleBytes, std::uint8_t{0});
  scratch.title.assign(bytes.begin(), title_end);
  scratch.cases = zav_bytes::get_i32(bytes.data(), 132);
  scratch.names.clear();
  scratch.records.assign(static_cast<std::size_t>(V), DescriptiveRecord{});
  const std::size_t records_at = kNamesAt + static_cast<std::size_t>(V) * kNameSlotSize;
  for (std::size_t i = 0; i < static_cast<std::size_t>(V); ++i) {
    const char* slot = reinterpret_cast<const char*>(bytes.data() + kNamesAt + i * kNameSlotSize);
    // A name that fills its slot has no terminator, so the length is bounded by the slot.
    scratch.names.emplace_back(slot, strnlen(slot, kNameSlotSize));
    for (std::size_t j = 0; j < scratch.records[i].size(); ++j)
      scratch.records[i][j] = zav_bytes::get_f64(bytes.data(), records_at + i * kRecordBytes + 8 * j);
  }
  return true;
}

// A configured, non-empty folder wins over the private temporary one. The result can be empty,
// which the caller tests before opening.
QString descriptive_scratch_path() {
  char folder[256] = {};
  if (read_registry_value(kZavdeskRegistryKey, "TempFilePath", folder, sizeof folder) && folder[0] != '\0')
    return QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(kScratchName);
  return private_temp_path(QLatin1String(kScratchName));
}

// The statistics are split over three tables to fit the line width; the ID column, the variable's
// number in the sheet, ties their rows together.
std::string MakeDescriptiveReport(const DescriptiveScratch& scratch, const std::string& product,
                                  const std::string& time_text) {
  std::string text = "\r\n" + product + blank_text(15) + time_text + "\r\n\r\n\r\n";
  text += "DESCRIPTIVE STATISTICS\r\n\r\n";
  text += c_format("%d ", static_cast<int>(scratch.records.size())) + "Variables are selected from file   " +
          scratch.title + "\r\n\r\n";
  text += c_format(" Number of cases in data file are ...........%7d\r\n\r\n\r\n", scratch.cases);
  text +=
      " Variable                                                     SUM of\r\n"
      "    ID      NAME     CASES        MEAN            SUM         SQUARE\r\n" +
      std::string(68, '-') + "\r\n";
  for (std::size_t i = 0; i < scratch.records.size(); ++i) {
    const DescriptiveRecord& r = scratch.records[i];
    // The ID and the case count are stored as doubles, so they are cast to match %d.
    text += c_format(" %5d %9s%10d%12.3lf%15.3lf%15.3lf\r\n", static_cast<int>(r[0]),
                     scratch.names[i].c_str(), static_cast<int>(r[1]), r[2], r[3], r[4]);
  }
  text +=
      "\r\n           Standard                   One        Three\r\n"
      "    ID    Deviation      Median    Quartile    Quartile     Minimum     Maximum\r\n" +
      std::string(79, '-') + "\r\n";
  for (const DescriptiveRecord& r : scratch.records)
    text += c_format(" %5d%13.3lf%12.3lf%12.3lf%12.3lf%12.3lf%12.3lf\r\n", static_cast<int>(r[0]), r[5], r[6],
                     r[7], r[8], r[9], r[10]);
  text += "\r\n    ID       Range    SKEWNESS    KURTOSIS\r\n" + std::string(42, '-') + "\r\n";
  for (const DescriptiveRecord& r : scratch.records)
    text += c_format(" %5d%12.3lf%12.3lf%12.3lf\r\n", static_cast<int>(r[0]), r[11], r[12], r[13]);
  return text;
}

// Turns the records on their side: each statistic becomes a column and each variable a row.
bool WriteDescriptiveDataSheet(const DescriptiveScratch& scratch) {
  ResultSheet sheet;
  sheet.fileName = "describe.zvd";
  sheet.headerName = "Describe.zvd";
  sheet.kind = kSheetKindRaw;
  for (std::size_t j = 0; j < std::size(kStatisticNames); ++j) {
    sheet.names.emplace_back(kStatisticNames[j]);
    std::vector<double> column;
    for (const DescriptiveRecord& r : scratch.records) column.push_back(r[j]);
    sheet.columns.push_back(std::move(column));
  }
  return write_result_sheet(sheet);
}

bool DoDescriptiveStatistics(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables,
                             bool result_sheet) {
  CZAVGridDoc& doc = sheet.sheet_document();
  DescriptiveScratch scratch;
  scratch.title = doc.GetTitle().toLatin1().toStdString();
  scratch.cases = sheet.row_count();
  std::vector<double> values;
  try {
    // A negative row count is raised to 0, since as an unsigned size it would be enormous. The one
    // buffer serves each variable in turn.
    values.resize(static_cast<std::size_t>(std::max(scratch.cases, 0)));
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return false;
  }
  bool unusable = false;
  for (std::int32_t v : variables) {
    DescriptiveRecord record{};
    // No flags are passed, so a missing value in one variable does not remove the case from
    // another.
    const int n = get_valid_values(sheet, values.data(), v, nullptr);
    // A variable without valid values keeps a record of zeros. Dropping it would shift the names
    // and fail the count check after the read; the user is told once, later.
    if (n == 0)
      unusable = true;
    else
      get_descriptive(values.data(), &n, record);
    // Set after get_descriptive, which is handed the whole record, so the variable's number is
    // what remains in slot 0.
    record[0] = v;
    scratch.names.push_back(doc.GetVariableName(v - 1));
    scratch.records.push_back(record);
  }
  // A scratch file that was not written whole is not read back.
  const QString path = descriptive_scratch_path();
  const std::vector<std::uint8_t> bytes = descriptive_scratch_bytes(scratch);
  QFile file(path);
  // The conditions run in order: open, write in full, flush. The flush makes a failure of buffered
  // output show here, before the read.
  if (path.isEmpty() || !file.open(QIODevice::ReadWrite | QIODevice::Truncate) ||
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.flush()) {
    message_box(cant_open(path));
    return false;
  }
  // Writing left the position at the end, where readAll would return nothing.
  file.seek(0);
  const QByteArray back = file.readAll();
  file.close();
  DescriptiveScratch parked;
  // The record count must also equal the number of variables asked for, since a well-formed file
  // could still hold another number.
  if (!parse_descriptive_scratch(std::vector<std::uint8_t>(back.begin(), back.end()), parked) ||
      parked.records.size() != variables.size()) {
    message_box(QStringLiteral("Internal error: scratch file not found."));
    return false;
  }
  if (unusable) message_box(QStringLiteral(" One or more variables have no usable cases."));
  // A held "describe.zvd" has been told; the report still follows.
  if (result_sheet) WriteDescriptiveDataSheet(parked);
  char product[30] = {};
  // Without a product name the report's first line starts with an empty one.
  if (!read_registry_value(kZavdeskRegistryKey, "ProductName", product, sizeof product)) product[0] = '\0';
  if (!write_report(doc, MakeDescriptiveReport(parked, product, current_time_text()))) return false;
  message_box(QStringLiteral("DESCRIPTIVE STATS DONE !"));
  return true;
}
