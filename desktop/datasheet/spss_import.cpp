// import_spss_file. One pass of ReadStat's parser over the file delivers the
// variables (names, types, user-missing values) and then every value; the
// variable records and columns are built as they arrive and written once the
// parser has finished without error.
//
// User-missing values: SPSS keeps up to three discrete values, or a range
// and at most one value; ReadStat hands both as ranges, a discrete value
// being a range whose ends are equal. They map onto the missing-code kinds
// of the data sheet: 1-3 values kind 1-3 (codes in order), a range kind 4
// (high end at code 2, low end at code 3), a range and a value kind 5 (the
// value at code 1). The open ends LOWEST and HIGHEST become -1.0e35 and
// 1.0e35.
#include "datasheet/spss_import.h"

#include <readstat.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/data_sheet_records.h"
#include "datasheet/sheet_file_writer.h"
#include "datasheet/text_import.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"

namespace {

// UTF-8 text as Latin-1 bytes; characters outside Latin-1 become '?'.
std::string latin1_of(const char* utf8) {
  const QString text = QString::fromUtf8(utf8 ? utf8 : "");
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar ch : text) out.push_back(ch.unicode() < 256 ? static_cast<char>(ch.unicode()) : '?');
  return out;
}

double open_end(double v) {
  if (v >= 1.0e35 || v == HUGE_VAL) return 1.0e35;
  if (v <= -1.0e35 || v == -HUGE_VAL) return -1.0e35;
  return v;
}

struct SpssColumn {
  bool text = false;
  int width = 8;
  std::vector<std::uint8_t> cells;
};

struct SpssImport {
  std::vector<std::string> names;
  std::vector<DataSheetVariableRecord> records;
  std::vector<SpssColumn> columns;
  long cases = 0;
};

double range_value(readstat_value_t v) { return open_end(readstat_double_value(v)); }

// The missing codes and kind of a numeric variable.
void set_missing_codes(const readstat_variable_t* var, DataSheetVariableRecord& rec) {
  const int n = readstat_variable_get_missing_ranges_count(var);
  std::vector<double> values;
  std::vector<std::pair<double, double>> ranges;
  for (int i = 0; i < n; ++i) {
    const double lo = range_value(readstat_variable_get_missing_range_lo(var, i));
    const double hi = range_value(readstat_variable_get_missing_range_hi(var, i));
    if (lo == hi)
      values.push_back(lo);
    else
      ranges.emplace_back(lo, hi);
  }
  rec.missingCode1 = 1.0e35;
  rec.missingCode2 = 1.0e35;
  rec.missingCode3 = -1.0e35;
  rec.missingKind = 0.0;
  if (ranges.empty() && !values.empty() && values.size() <= 3) {
    rec.missingCode1 = values[0];
    if (values.size() > 1) rec.missingCode2 = values[1];
    if (values.size() > 2) rec.missingCode3 = values[2];
    rec.missingKind = static_cast<double>(values.size());
  } else if (ranges.size() == 1 && values.size() <= 1) {
    rec.missingCode2 = ranges[0].second;
    rec.missingCode3 = ranges[0].first;
    rec.missingKind = 4.0;
    if (values.size() == 1) {
      rec.missingCode1 = values[0];
      rec.missingKind = 5.0;
    }
  }
}

int on_variable(int index, readstat_variable_t* var, const char* /*val_labels*/, void* ctx) {
  auto* im = static_cast<SpssImport*>(ctx);
  if (index < 0) return READSTAT_HANDLER_ABORT;
  const auto k = static_cast<std::size_t>(index);
  if (im->names.size() <= k) {
    im->names.resize(k + 1);
    im->records.resize(k + 1);
    im->columns.resize(k + 1);
  }
  std::string name = latin1_of(readstat_variable_get_name(var));
  if (name.size() > 8) name.resize(8);
  im->names[k] = name;
  DataSheetVariableRecord rec = DataSheetVariableRecord::default_record();
  SpssColumn& col = im->columns[k];
  if (readstat_variable_get_type_class(var) == READSTAT_TYPE_CLASS_STRING) {
    const auto L = static_cast<long>(readstat_variable_get_storage_width(var));
    col.text = true;
    col.width = L <= 8 ? 8 : static_cast<int>((L + 7) / 8 * 8);
    rec.type = kVariableString;
    rec.width = col.width;
    rec.reserved12 = static_cast<std::int32_t>((L + 1) * 3);
  } else {
    col.text = false;
    col.width = 8;
    set_missing_codes(var, rec);
  }
  im->records[k] = rec;
  return READSTAT_HANDLER_OK;
}

int on_value(int obs_index, readstat_variable_t* var, readstat_value_t value, void* ctx) {
  auto* im = static_cast<SpssImport*>(ctx);
  const int index = readstat_variable_get_index(var);
  if (obs_index < 0 || index < 0 || static_cast<std::size_t>(index) >= im->columns.size())
    return READSTAT_HANDLER_ABORT;
  im->cases = std::max<long>(im->cases, static_cast<long>(obs_index) + 1);
  SpssColumn& col = im->columns[static_cast<std::size_t>(index)];
  const std::size_t at = static_cast<std::size_t>(obs_index) * static_cast<std::size_t>(col.width);
  if (col.cells.size() < at + static_cast<std::size_t>(col.width)) {
    // Cells not delivered stay empty: missing numbers, empty texts.
    const std::size_t old = col.cells.size();
    col.cells.resize(at + static_cast<std::size_t>(col.width), 0);
    if (!col.text)
      for (std::size_t p = old; p < col.cells.size(); p += 8)
        std::memcpy(col.cells.data() + p, &kMissingCell, 8);
  }
  std::uint8_t* cell = col.cells.data() + at;
  if (col.text) {
    std::string t = latin1_of(readstat_string_value(value));
    // SPSS pads strings with blanks.
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::memset(cell, 0, static_cast<std::size_t>(col.width));
    std::memcpy(cell, t.data(), std::min<std::size_t>(t.size(), static_cast<std::size_t>(col.width)));
  } else {
    double v = readstat_value_is_system_missing(value) ? kMissingCell : readstat_double_value(value);
    if (!std::isfinite(v)) v = kMissingCell;
    std::memcpy(cell, &v, 8);
  }
  return READSTAT_HANDLER_OK;
}

struct ParserDeleter {
  void operator()(readstat_parser_t* p) const { readstat_parser_free(p); }
};

}  // namespace

int import_spss_file(const QString& path) {
  SpssImport im;
  std::unique_ptr<readstat_parser_t, ParserDeleter> parser(readstat_parser_init());
  readstat_error_t err = parser ? READSTAT_OK : READSTAT_ERROR_MALLOC;
  if (err == READSTAT_OK) err = readstat_set_variable_handler(parser.get(), on_variable);
  if (err == READSTAT_OK) err = readstat_set_value_handler(parser.get(), on_value);
  if (err == READSTAT_OK) err = readstat_parse_sav(parser.get(), QFile::encodeName(path).constData(), &im);
  if (err != READSTAT_OK) {
    message_box(str::kSpssOpenError);
    return 0;
  }

  SheetFileContent content;
  content.header = DataSheetHeader::fresh();
  std::memcpy(content.header.programId.data(), "ZOZAZUZAR\0\0\0", 12);
  content.header.kind = kSheetKindRaw;
  content.header.variableCount = static_cast<std::int32_t>(im.names.size());
  content.header.rowCount = static_cast<std::int32_t>(im.cases);
  content.names = im.names;
  content.records = im.records;
  for (SpssColumn& col : im.columns) {
    // Cases beyond the last value delivered for this variable are empty.
    const std::size_t need = static_cast<std::size_t>(im.cases) * static_cast<std::size_t>(col.width);
    const std::size_t old = col.cells.size();
    col.cells.resize(need, 0);
    if (!col.text)
      for (std::size_t p = old; p < need; p += 8) std::memcpy(col.cells.data() + p, &kMissingCell, 8);
    content.cells.push_back(std::move(col.cells));
  }
  return write_sheet_file(imported_sheet_path(path), content) ? 1 : 0;
}
