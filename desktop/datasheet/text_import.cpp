/*
 * Turns a text file into a data sheet in two passes: import_text_data picks one of three readers
 * by input kind, the reader settles the columns in m_columns and appends fixed-length records to a
 * scratch file, and the records are then read back and split by column. Free-format text is
 * scanned once for column kinds and widths before any record is stored, because a record's length
 * depends on them. Column widths carry the type in their sign, and both passes must agree on them.
 * The settings and the line buffer size are references to the caller's objects, so an import
 * changes them even when it fails later. The sheet is written as the last step, after all parsing
 * and conversion.
 */
#include "datasheet/text_import.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/data_sheet_records.h"
#include "datasheet/cell_number_text.h"
#include "datasheet/sheet_file_writer.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/private_temp_folder.h"
#include "platform/resource_ids.h"
#include "services/header_file_name.h"

namespace {

constexpr double kMissing = kMissingCell;

// The input's lines: CR LF is one line end, any other CR or LF one of its
// own; a last line without a line end counts when it holds a character.
std::vector<std::string> split_lines(const QByteArray& bytes) {
  std::vector<std::string> lines;
  std::string line;
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char ch = bytes.at(i);
    if (ch == '\r' || ch == '\n') {
      lines.push_back(line);
      line.clear();
      // The LF of a CR LF pair is skipped here so that it does not add an empty line: "a\r\n\r\nb"
      // gives "a", "" and "b".
      if (ch == '\r' && i + 1 < n && bytes.at(i + 1) == '\n') ++i;
    } else {
      line.push_back(ch);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool read_file_bytes(const QString& path, QByteArray* bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.readAll();
  // readAll has no failure result of its own and may return part of the file, so the error state
  // is checked after it.
  return f.error() == QFileDevice::NoError;
}

// Records of `per` lines each, the inner line ends replaced by `joiner`; a
// last record short of lines is completed with empty lines.
std::vector<std::string> make_records(const std::vector<std::string>& lines, int per, char joiner) {
  std::vector<std::string> records;
  // `per` must be at least 1, or the loop would not advance; import_text_data checks this first.
  // Five lines with `per` 2 give three records, the last being the fifth line plus a joiner.
  for (std::size_t i = 0; i < lines.size(); i += static_cast<std::size_t>(per)) {
    std::string r;
    for (int k = 0; k < per; ++k) {
      if (k > 0) r.push_back(joiner);
      if (i + k < lines.size()) r += lines[i + k];
    }
    records.push_back(std::move(r));
  }
  return records;
}

// A run of delimiters counts as one and no token is empty, so "1,,2" gives two tokens and a
// skipped value shifts the later ones to the left. The views point into `record`, which must
// outlive them.
std::vector<std::string_view> tokens_of(std::string_view record, const std::string& delimiters) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < record.size()) {
    while (i < record.size() && delimiters.find(record[i]) != std::string::npos) ++i;
    const std::size_t start = i;
    while (i < record.size() && delimiters.find(record[i]) == std::string::npos) ++i;
    if (i > start) tokens.push_back(record.substr(start, i - start));
  }
  return tokens;
}

// memcpy is used because a cell can start at any byte offset: in fixed format a string column of 3
// bytes may stand before a number.
void put_number(std::uint8_t* cell, double v) { std::memcpy(cell, &v, 8); }

}  // namespace

// ---- settings ----------------------------------------------------------------

bool RawDataSettings::has_layout() const {
  // A negative count becomes a huge size here, but the test for variableCount > 0 comes first and
  // ends the expression.
  const auto n = static_cast<std::size_t>(variableCount);
  return variableCount > 0 && startColumns.size() >= n && endColumns.size() >= n && decimals.size() >= n &&
         types.size() >= n && recordNumbers.size() >= n;
}

void RawDataSettings::clear_layout() {
  startColumns.clear();
  endColumns.clear();
  decimals.clear();
  types.clear();
  recordNumbers.clear();
  variableCount = 0;
}

// A negative `n` is taken as 0, which leaves empty arrays and a layout that has_layout rejects.
void RawDataSettings::set_layout_size(int n) {
  const auto size = static_cast<std::size_t>(std::max(0, n));
  startColumns.assign(size, 0);
  endColumns.assign(size, 0);
  decimals.assign(size, 0);
  types.assign(size, 0);
  recordNumbers.assign(size, 0);
  variableCount = std::max(0, n);
}

QString imported_sheet_path(const QString& path) {
  const QString cut = strip_file_extension(path);
  return (cut.isEmpty() ? path : cut) + QStringLiteral(".zvd");
}

QString codebook_path(const QString& path) {
  const QString cut = strip_file_extension(path);
  const QString base = cut.isEmpty() ? path : cut;
  const QString lower = base + QStringLiteral(".cbk");
  // zavcalc names the codebook with "CBK"; either spelling is taken.
  if (!QFileInfo::exists(lower) && QFileInfo::exists(base + QStringLiteral(".CBK")))
    return base + QStringLiteral(".CBK");
  // When neither spelling exists the lower-case path is returned, and opening it then fails in the
  // caller.
  return lower;
}

// ---- the importer --------------------------------------------------------------

TextImporter::TextImporter(RawDataSettings& settings, int& lineBufferSize, int maxVariables)
    : m_settings(settings), m_lineBufferSize(lineBufferSize), m_maxVariables(maxVariables) {}

// The exponent letter is changed in a copy, so "1.5D3" is parsed as "1.5E3" and the caller's text
// stays as it was. A token of only blanks and tabs is refused before the parser sees it.
bool TextImporter::read_free_number(std::string_view token, double* value) {
  std::string t(token);
  for (char& ch : t)
    if (ch == 'D' || ch == 'd') ch = 'E';
  if (t.find_first_not_of(" \t") == std::string::npos) return false;
  return parse_cell_number(t, value);
}

// The missing mark inside a token; a mark beginning with '.' only marks
// "." itself, a token ending in " ." or one whose first '.' has a blank on
// both sides, so that "3." and "-.5" stay numbers.
bool TextImporter::is_missing_token(std::string_view token) const {
  const std::string& mark = m_settings.missingMark;
  if (mark.empty()) return false;
  // Only the first character of the mark is looked at in this branch. The cases with blanks arise
  // only when the blank is not a delimiter, as with tab-separated input: "5 . 7" is then one token
  // and is missing.
  if (mark.front() == '.') {
    if (token == ".") return true;
    if (token.size() >= 2 && token.substr(token.size() - 2) == " .") return true;
    const std::size_t dot = token.find('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < token.size() && token[dot - 1] == ' ' &&
           token[dot + 1] == ' ';
  }
  // The mark counts anywhere in the token, so with "*" both "*" and "12*" are missing.
  return token.find(mark) != std::string_view::npos;
}

// A missing mark counts as numeric, so a column of numbers with some marks in it stays a number
// column.
bool TextImporter::is_numeric_token(std::string_view token) const {
  double v = 0.0;
  return is_missing_token(token) || read_free_number(token, &v);
}

// Widths of string columns are negative, so their absolute values are added: widths 8 and -12 make
// a record of 20 bytes.
int TextImporter::record_length() const {
  int length = 0;
  for (const Column& c : m_columns) length += std::abs(c.width);
  return length;
}

bool TextImporter::open_scratch() {
  const QString path = private_temp_path(QStringLiteral("TAVOBODY&&.TMP"));
  if (path.isEmpty()) return false;
  // The mode empties a file left from an earlier import and lets the same handle read the records
  // back later.
  m_scratch = std::fopen(QFile::encodeName(path).constData(), "w+b");
  m_scratchRecords = 0;
  return m_scratch != nullptr;
}

bool TextImporter::append_record(const std::vector<std::uint8_t>& record) {
  if (!record.empty() && std::fwrite(record.data(), 1, record.size(), m_scratch) != record.size())
    return false;
  ++m_scratchRecords;
  return true;
}

// Step 2: the first 21 records must hold one of the first two (or three)
// delimiters; a single delimiter is not checked.
int TextImporter::check_record_delimiters(const Records& records) {
  // The line buffer is sized for the longest of the first records, as the
  // readers here read lines of any length.
  std::size_t longest = 0;
  for (std::size_t i = 0; i < records.size() && i < 2; ++i) longest = std::max(longest, records[i].size());
  // The cap is applied before the conversion to int, so a very long record cannot overflow it.
  m_lineBufferSize = std::max<int>(65535, static_cast<int>(std::min<std::size_t>(longest + 1, 1u << 30)));
  const std::size_t n = m_delimiters.size();
  if (n < 2) return 1;
  // Records joined from several lines pass in any case, as the joiner is the first delimiter. With
  // one line per record, a line holding a single value and no delimiter fails.
  const std::string first = m_delimiters.substr(0, std::min<std::size_t>(n, 3));
  for (std::size_t i = 0; i < records.size() && i < 21; ++i)
    if (records[i].find_first_of(first) == std::string::npos) return 0;
  return 1;
}

// Step 3: column kinds and widths, names found, counts.
int TextImporter::scan_free_format(const Records& records, int* caseCount, int* variableCount,
                                   bool* namesFound) {
  *caseCount = 0;
  *variableCount = 0;
  *namesFound = false;
  // Both vectors grow to the longest record seen. A column that first appears in a later record
  // starts as numeric and stays so until a token in it is not a number.
  std::vector<bool> numeric;
  std::vector<std::size_t> longest;
  std::size_t firstCount = 0;
  int counted = 0;
  for (const std::string& record : records) {
    const std::vector<std::string_view> tokens = tokens_of(record, m_delimiters);
    // read_free_format skips records without tokens in the same way; the two must agree, or the
    // case count would not match the records in the scratch file.
    if (tokens.empty()) continue;
    if (static_cast<long long>(tokens.size()) > m_maxVariables) return 0;
    ++counted;
    if (tokens.size() > numeric.size()) {
      numeric.resize(tokens.size(), true);
      longest.resize(tokens.size(), 0);
    }
    bool names = false;
    if (counted == 1) {
      firstCount = tokens.size();
      // A first record with a word in it may be a heading, so the user is asked. If the answer is
      // no, the record is a case and its words make their columns strings.
      const bool has_string = std::any_of(tokens.begin(), tokens.end(),
                                          [this](std::string_view t) { return !is_numeric_token(t); });
      // A simulation file's heading holds words but is a case.
      if (has_string && m_kind != 7 && message_box(str::kFirstCaseIsNames, MB_YESNO) == IDYES) {
        names = true;
        *namesFound = true;
      }
    } else if (counted == 2 && tokens.size() != firstCount) {
      // Only the second record is held to the count of the first. Later ones may be shorter, and
      // their absent cells become missing or empty, or longer, which adds columns.
      message_box(str::kUnequalVariableCounts);
      return 0;
    }
    // A heading does not affect kinds or widths, or its words would turn number columns into
    // strings, but its token count has already set the least number of columns.
    if (names) continue;
    for (std::size_t c = 0; c < tokens.size(); ++c) {
      if (!is_numeric_token(tokens[c])) numeric[c] = false;
      longest[c] = std::max(longest[c], tokens[c].size());
    }
  }
  m_columns.assign(numeric.size(), Column{});
  for (std::size_t c = 0; c < numeric.size(); ++c) {
    if (numeric[c]) {
      m_columns[c].width = 8;
    } else {
      const auto L = static_cast<long long>(longest[c]);
      // The width is a multiple of 4, at least 8, and leaves two or more zero bytes after the
      // longest token: length 6 gives 4 * (7 / 4) + 4 = 8, and length 7 gives 4 * (8 / 4) + 4 =
      // 12.
      m_columns[c].width = -static_cast<int>(std::max<long long>(8, 4 * ((L + 1) / 4) + 4));
    }
  }
  *variableCount = static_cast<int>(numeric.size());
  *caseCount = counted - (*namesFound ? 1 : 0);
  return 1;
}

// Step 4: names and case records into the scratch file.
int TextImporter::read_free_format(const Records& records, int variableCount, bool namesFound,
                                   std::vector<std::string>* names) {
  if (!open_scratch()) {
    message_box(str::kRawDataTempFileError);
    return 0;
  }
  const int length = record_length();
  bool first = true;
  for (const std::string& record : records) {
    const std::vector<std::string_view> tokens = tokens_of(record, m_delimiters);
    if (tokens.empty()) continue;
    if (first && namesFound) {
      first = false;
      if (static_cast<int>(tokens.size()) > variableCount) return 0;
      // Names are cut to 8 bytes. Columns beyond the heading's last token keep an empty name,
      // which import_text_data replaces.
      for (std::size_t c = 0; c < tokens.size(); ++c) (*names)[c] = std::string(tokens[c].substr(0, 8));
      continue;
    }
    first = false;
    // The buffer starts as zeros, so short strings are padded with zero bytes and a string cell
    // absent from the record stays all zero.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length), 0);
    std::size_t at = 0;
    for (int c = 0; c < variableCount; ++c) {
      const int width = m_columns[c].width;
      std::uint8_t* cell = buffer.data() + at;
      if (width > 0) {
        double v = kMissing;
        if (c < static_cast<int>(tokens.size()) && !is_missing_token(tokens[c])) {
          if (!read_free_number(tokens[c], &v)) return 0;
        }
        put_number(cell, v);
      } else if (c < static_cast<int>(tokens.size())) {
        std::string_view t = tokens[c];
        // One pair of enclosing apostrophes is removed, and the size test keeps a lone apostrophe
        // as text. The record was split first, so with blanks as delimiters 'a b' is already two
        // tokens, each with one apostrophe, and both stay unchanged.
        if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = t.substr(1, t.size() - 2);
        std::memcpy(cell, t.data(), std::min<std::size_t>(t.size(), static_cast<std::size_t>(-width)));
      }
      at += static_cast<std::size_t>(std::abs(width));
    }
    if (!append_record(buffer)) return 0;
  }
  // A full matrix is followed by its standard-deviation and mean rows.
  if (m_kind == 5) {
    // Columns are at least 8 bytes wide here, strings included, so offset 8 * c stays inside the
    // buffer even for a matrix with a string column, which import_text_data rejects only after
    // this method returns.
    std::vector<std::uint8_t> ones(static_cast<std::size_t>(length)), zeros(static_cast<std::size_t>(length));
    for (int c = 0; c < variableCount; ++c) {
      put_number(ones.data() + 8 * c, 1.0);
      put_number(zeros.data() + 8 * c, 0.0);
    }
    if (!append_record(ones) || !append_record(zeros)) return 0;
  }
  return 1;
}

// Step 5: fixed columns, the layout of the settings.
int TextImporter::read_fixed_format(const std::vector<std::string>& lines) {
  const RawDataSettings& s = m_settings;
  const int n = s.variableCount;
  const int per = s.linesPerCase;
  // The division by `per` further down and the indexing of the layout arrays rely on this check.
  if (!s.has_layout() || per < 1) return 0;
  for (int v = 0; v < n; ++v) {
    if (s.recordNumbers[v] < 1 || s.recordNumbers[v] > per || s.startColumns[v] < 1 ||
        s.endColumns[v] < s.startColumns[v])
      return 0;
  }
  m_columns.assign(static_cast<std::size_t>(n), Column{});
  for (int v = 0; v < n; ++v)
    m_columns[v].width = s.types[v] == 0 ? 8 : -(s.endColumns[v] - s.startColumns[v] + 1);
  if (!open_scratch()) return 0;
  const std::string& mark = s.missingMark;
  const std::size_t length = static_cast<std::size_t>(record_length());
  // Offsets are running sums of the widths: columns of 8, -3 and 8 start at 0, 8 and 11.
  std::vector<std::size_t> offset(static_cast<std::size_t>(n), 0);
  for (int v = 1; v < n; ++v)
    offset[v] = offset[v - 1] + static_cast<std::size_t>(std::abs(m_columns[v - 1].width));

  // The division rounds up, so 5 lines with 2 per case give 3 cases. The absent sixth line is read
  // as empty, which makes its numbers missing and its strings zero bytes.
  const std::size_t records =
      (lines.size() + static_cast<std::size_t>(per) - 1) / static_cast<std::size_t>(per);
  for (std::size_t r = 0; r < records; ++r) {
    std::vector<std::uint8_t> buffer(length, 0);
    for (int v = 0; v < n; ++v) {
      const std::size_t li =
          r * static_cast<std::size_t>(per) + static_cast<std::size_t>(s.recordNumbers[v] - 1);
      const std::string empty;
      const std::string& line = li < lines.size() ? lines[li] : empty;
      // Columns are counted from 1 and the end is included: start 3 and end 5 become from 2 and to
      // 5, which takes three characters. A line that stops inside the field gives a shorter field,
      // and one that stops before it an empty field.
      const auto from = static_cast<std::size_t>(s.startColumns[v] - 1);
      const auto to = static_cast<std::size_t>(s.endColumns[v]);
      std::string field =
          from < line.size() ? line.substr(from, std::min(to, line.size()) - from) : std::string();
      std::uint8_t* cell = buffer.data() + offset[v];
      if (m_columns[v].width < 0) {
        std::memcpy(cell, field.data(),
                    std::min<std::size_t>(field.size(), static_cast<std::size_t>(-m_columns[v].width)));
        continue;
      }
      double value = kMissing;
      if (!field.empty()) {
        // Unless the mark begins with a blank, trailing blanks count as zeros: "12  " becomes
        // "1200", which is 12 with two decimals. With a blank mark they must stay, since a field
        // of blanks only is then the missing value. Blanks the line does not hold are not added,
        // so a line ending after "12" gives 0.12.
        const bool blank_mark = !mark.empty() && mark.front() == ' ';
        if (!blank_mark)
          for (std::size_t i = field.size(); i > 0 && field[i - 1] == ' '; --i) field[i - 1] = '0';
        bool missing = false;
        if (blank_mark)
          missing = field.find_first_not_of(' ') == std::string::npos;
        else if (!mark.empty() && mark.front() == '.')
          missing = field.find_first_not_of(". ") == std::string::npos;
        else if (!mark.empty())
          missing = field.find(mark) != std::string::npos;
        if (!missing) {
          value = leading_number_value(field);
          // The decimals of the layout apply only to fields without a point: with two decimals
          // "1250" is 12.5, while "12.50" is taken as written.
          if (field.find('.') == std::string::npos) value /= std::pow(10.0, s.decimals[v]);
        }
      }
      put_number(cell, value);
    }
    if (!append_record(buffer)) return 0;
  }
  // import_text_data takes its number of cases from this setting, so it must be set before
  // returning 1.
  m_settings.caseCount = m_scratchRecords;
  return 1;
}

// Step 6: a lower triangle, rows recognised by counting.
int TextImporter::read_lower_triangle(const std::vector<std::string>& lines, int* variableCount) {
  m_lineBufferSize =
      std::max<int>(65535, static_cast<int>(std::min<std::size_t>((lines.size() + 1) * 128, 1u << 30)));
  std::vector<double> values;
  // Line ends carry no meaning: row i is complete after i values, wherever they stand. Six values
  // make rows of 1, 2 and 3 and so order 3; five leave an unfinished row and are refused.
  int expected = 1, count = 0, rows = 0;
  for (const std::string& line : lines) {
    for (std::string_view t : tokens_of(line, " \t,")) {
      double v = 0.0;
      // The range from '+' to '9' holds the digits, signs, point, comma and slash but no letters,
      // so a value with an exponent such as "1e5" is refused with the message.
      const bool chars_ok = std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '+' && ch <= '9'; });
      if (!chars_ok || !parse_cell_number(t, &v)) {
        message_box(str::kMatrixNotNumeric);
        return 0;
      }
      values.push_back(v);
      if (++count == expected) {
        ++rows;
        count = 0;
        ++expected;
      }
    }
  }
  // Values past the last full row belong to no row.
  if (count != 0 || rows == 0) return 0;
  const int n = rows;
  if (n > m_maxVariables) return 0;
  m_columns.assign(static_cast<std::size_t>(n), Column{8});
  if (!open_scratch()) {
    message_box(str::kMatrixTempFileError);
    return 0;
  }
  auto at = [&](int i, int j) {  // 1-based, i >= j
    // Row i follows i * (i - 1) / 2 earlier values, so element (3, 2) is at index 3 + 2 - 1 = 4,
    // the fifth value.
    return values[static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1];
  };
  std::vector<std::uint8_t> record(static_cast<std::size_t>(8 * n));
  for (int i = 1; i <= n; ++i) {
    // The upper half is filled by swapping the indices, because `at` is valid only for i >= j.
    for (int j = 1; j <= n; ++j) put_number(record.data() + 8 * (j - 1), i >= j ? at(i, j) : at(j, i));
    if (!append_record(record)) return 0;
  }
  // The row of ones must come before the row of zeros: import_text_data reads row n, counted from
  // 0, as the standard deviations.
  for (int j = 0; j < n; ++j) put_number(record.data() + 8 * j, 1.0);
  if (!append_record(record)) return 0;
  for (int j = 0; j < n; ++j) put_number(record.data() + 8 * j, 0.0);
  if (!append_record(record)) return 0;
  *variableCount = n;
  return 1;
}

// Step 7: the columns a simulation file's codebook drops, and the names of
// the columns kept. `codebook` holds its lines; `scanned` is the number of
// columns the scan found.
int TextImporter::read_codebook_names(const std::vector<std::string>& codebook, int scanned, int* dropped,
                                      std::vector<std::string>* names) {
  // Integers after the first line: a, b, c and 46 more; the entries start
  // on the line after the last of them.
  std::vector<long> numbers;
  std::size_t line = 1;
  for (; line < codebook.size() && numbers.size() < 49; ++line) {
    for (std::string_view t : tokens_of(codebook[line], " \t")) {
      // Numbers after the 49th on the same line are ignored; the loop still steps to the next
      // line, where the entries begin.
      if (numbers.size() >= 49) break;
      double v = 0.0;
      if (!parse_cell_number(t, &v)) return 0;
      numbers.push_back(static_cast<long>(v));
    }
  }
  if (numbers.size() < 3) return 0;
  const long a = numbers[0], b = numbers[1];
  // `s` is the number of leading columns to drop and `f` the first name slot filled from the
  // codebook. With a = 1, b = 0 and 15 scanned columns, s is 7 and 8 are kept: slot 0 has the
  // fixed name and slots 1 to 7 take seven codebook lines.
  int s = 0, f = 0;
  if (a == 1)
    s = b > 0 ? 8 : 7, f = 1;
  else if (a == 2)
    s = b > 0 ? 11 : 10, f = 1;
  else
    s = b != 0 ? 6 : 5, f = 0;
  // At least one column must remain; otherwise `kept` would be zero or negative and no valid size
  // for the names.
  if (s >= scanned) return 0;
  const int kept = scanned - s;
  names->assign(static_cast<std::size_t>(kept), std::string());
  // s is above 6 exactly when f is 1, so this fills the one slot the loop below leaves out.
  if (s > 6) (*names)[0] = "REP_NUM";
  for (int slot = f; slot < kept && slot <= kept - f; ++slot, ++line) {
    if (line >= codebook.size()) return 0;
    std::string key = codebook[line].substr(0, 8);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    (*names)[slot] = key;
  }
  *dropped = s;
  return 1;
}

// The driver (step 1): the readers by input kind, then the file.
int TextImporter::import_text_data(const QString& path) {
  RawDataSettings& s = m_settings;
  m_columns.clear();
  // The kind is kept in a local because the setting is reset to 0 below for a simulation file,
  // while later steps still have to tell it apart.
  const int kind = s.inputKind;
  m_kind = kind;
  switch (kind) {
    case 0:
    case 7:
      m_delimiters = " ";
      break;
    case 1:
      m_delimiters = " ,";
      break;
    case 2:
      m_delimiters = "\t";
      break;
    case 3:
      m_delimiters = s.delimiters.substr(0, 11);
      break;
    default:
      m_delimiters = " \t,";
      break;
  }
  // The first delimiter joins the lines of a record later, so the set must not be empty.
  if (kind == 3 && m_delimiters.empty()) return 0;

  std::vector<std::string> codebook;
  if (kind == 7) {
    QByteArray cbk;
    const bool opened = read_file_bytes(codebook_path(path), &cbk);
    // The reset is done before the open result is tested, so the caller's setting is 0 after a
    // failed open as well.
    s.inputKind = 0;
    if (!opened) return 0;
    codebook = split_lines(cbk);
    double first = 0.0;
    const std::vector<std::string_view> head =
        codebook.empty() ? std::vector<std::string_view>{} : tokens_of(codebook[0], " \t");
    if (head.empty() || !parse_cell_number(head[0], &first)) return 0;
    s.linesPerCase = static_cast<std::int32_t>(first);
  }

  QByteArray input;
  if (!read_file_bytes(path, &input)) return 0;
  const std::vector<std::string> lines = split_lines(input);

  // Holds a reference to m_scratch, so it closes a file opened after this point on each return
  // path, and the null it leaves keeps a later import from closing it again.
  struct ScratchCloser {
    std::FILE*& f;
    ~ScratchCloser() {
      if (f) std::fclose(f);
      f = nullptr;
    }
  } closer{m_scratch};

  int variables = 0, cases = 0;
  bool namesFound = false;
  std::vector<std::string> names;
  if (kind == 4) {
    if (!read_fixed_format(lines)) return 0;
    variables = s.variableCount;
    cases = s.caseCount;
  } else if (kind == 6) {
    if (!read_lower_triangle(lines, &variables)) return 0;
    // The order plus the rows of ones and zeros that the reader appended.
    cases = variables + 2;
  } else {
    if (s.linesPerCase < 1) return 0;
    const Records records = make_records(lines, s.linesPerCase, m_delimiters.front());
    if (!check_record_delimiters(records)) return 0;
    if (!scan_free_format(records, &cases, &variables, &namesFound)) return 0;
    if (variables == 0) return 0;
    // read_free_format writes names by index, so the vector must have its full size before the
    // call.
    names.assign(static_cast<std::size_t>(variables), std::string());
    if (!read_free_format(records, variables, namesFound, &names)) return 0;
    if (kind == 5) {
      // A full matrix is square: as many rows as columns, all numbers.
      const bool all_numeric =
          std::all_of(m_columns.begin(), m_columns.end(), [](const Column& c) { return c.width == 8; });
      // `cases` still excludes the two added rows here, so it can be compared with the column
      // count; they are added just after.
      if (!all_numeric || cases != variables) return 0;
      cases = variables + 2;
    }
  }

  // Names: the names record, else the codebook, else V1, V2, ...
  int dropped = 0;
  if (kind == 7) {
    std::vector<std::string> cbkNames;
    if (!read_codebook_names(codebook, variables, &dropped, &cbkNames)) return 0;
    // From here `names` covers only the kept columns, while m_columns and `cells` still include
    // the dropped ones at the front.
    names = cbkNames;
  } else {
    names.resize(static_cast<std::size_t>(variables));
    for (int c = 0; c < variables; ++c)
      if (!namesFound || names[c].empty()) names[c] = "V" + std::to_string(c + 1);
  }

  // Back from the scratch file, column by column.
  const int length = record_length();
  std::vector<std::vector<std::uint8_t>> cells(static_cast<std::size_t>(variables));
  for (int c = 0; c < variables; ++c)
    cells[c].reserve(static_cast<std::size_t>(cases) *
                     static_cast<std::size_t>(std::abs(m_columns[c].width)));
  // A stream opened for update needs a repositioning call between writing and reading; this one
  // also moves back to the first record.
  if (std::fseek(m_scratch, 0, SEEK_SET) != 0) {
    message_box(str::kRawDataTempFileError);
    return 0;
  }
  std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
  for (int r = 0; r < cases; ++r) {
    if (length > 0 && std::fread(record.data(), 1, record.size(), m_scratch) != record.size()) {
      message_box(str::kRawDataTempFileError);
      return 0;
    }
    std::size_t at = 0;
    for (int c = 0; c < variables; ++c) {
      const auto w = static_cast<std::size_t>(std::abs(m_columns[c].width));
      // Appending each record's slice turns rows into columns: cells[c] ends up with the values of
      // column c for the cases in order.
      cells[c].insert(cells[c].end(), record.begin() + static_cast<std::ptrdiff_t>(at),
                      record.begin() + static_cast<std::ptrdiff_t>(at + w));
      at += w;
    }
  }

  const bool matrix = kind == 5 || kind == 6;
  if (matrix) {
    // Covariances become correlations with standard deviations; only
    // positive variances convert (a zero variance gets the deviation 0).
    const int n = variables;
    auto get = [&](int col, int row) {  // 0-based
      double v;
      std::memcpy(&v, cells[col].data() + 8 * row, 8);
      return v;
    };
    auto set = [&](int col, int row, double v) { std::memcpy(cells[col].data() + 8 * row, &v, 8); };
    std::vector<double> var(static_cast<std::size_t>(n)), sd(static_cast<std::size_t>(n));
    // Variances and deviations are collected before any cell changes, because the next loop
    // overwrites the diagonal with 1. A negative variance takes its deviation from row n, which
    // the readers filled with 1.
    for (int i = 0; i < n; ++i) {
      var[i] = get(i, i);
      sd[i] = var[i] > 0.0 ? std::sqrt(var[i]) : get(i, n);
      if (var[i] == 0.0) sd[i] = 0.0;
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // Variances 4 and 9 with covariance 3 give 3 / (2 * 3) = 0.5. A pair with a variance that
        // is not positive keeps its value, and a matrix that already has ones on its diagonal
        // comes out unchanged.
        if (!(var[i] > 0.0) || !(var[j] > 0.0)) continue;
        set(i, j, i == j ? 1.0 : get(i, j) / (sd[i] * sd[j]));
      }
      set(i, n, sd[i]);
    }
    s.variableCount = n;
  }

  SheetFileContent content;
  content.header = DataSheetHeader::fresh();
  // Exactly 12 bytes are copied, the nine letters and three zero bytes; the literal's own
  // terminator is left out.
  std::memcpy(content.header.programId.data(), "ZOZAZUZAR\0\0\0", 12);
  set_header_file_name(content.header, path);
  content.header.kind = matrix ? kSheetKindMatrix : kSheetKindRaw;
  content.header.variableCount = variables - dropped;
  content.header.rowCount = cases;
  // For a matrix caseCount is the sample size set by the caller, not the number of rows, which is
  // `cases`.
  content.header.sampleSize = matrix ? s.caseCount : 0;
  content.header.valueLabelCount = 0;
  // Starting at `dropped` leaves out the leading columns, so records and cells line up with the
  // names, which were already reduced.
  for (int c = dropped; c < variables; ++c) {
    DataSheetVariableRecord rec = DataSheetVariableRecord::default_record();
    rec.type = m_columns[c].width > 0 ? kVariableNumeric : kVariableString;
    rec.width = std::abs(m_columns[c].width);
    content.records.push_back(rec);
    content.cells.push_back(std::move(cells[c]));
  }
  // A simulation file's names run from slot 0 over the kept columns.
  content.names.assign(names.begin(), names.end());
  return write_sheet_file(imported_sheet_path(path), content) ? 1 : 0;
}
