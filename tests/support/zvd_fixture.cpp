/*
 * Builds data-sheet files in memory, in a current and an older layout, and patches fields into a
 * preference image. Integers and doubles are split into bytes, lowest first, so the result does
 * not depend on struct padding or the host's byte order. Both builders only ever append, so the
 * order of their statements is the file layout: header, name table, label records, marker, then
 * one block per variable. Counts come from the vectors, though some can be overridden to disagree
 * with the contents. The sheet makers fill the structs that build_zvd takes, and the file helpers
 * carry bytes to and from disk.
 */
#include "support/zvd_fixture.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zav_fixture {

namespace {

// Going through the unsigned type gives the two's complement pattern for negative values: -2
// becomes 0xFFFE and is stored as FE FF.
void append_i16(Bytes& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void append_i32(Bytes& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

// The bit pattern is copied, not the value converted: 1.0 is 0x3FF0000000000000 and goes out as
// six zero bytes, then F0 3F.
void append_f64(Bytes& out, double v) {
  const auto u = std::bit_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

// `width` bytes: the text's first bytes (at most width), then zeros.
void append_text(Bytes& out, const std::string& text, std::size_t width) {
  // Text that fills the width gets no terminating zero. Callers that need one cut the text shorter
  // than the field first, as with 8 characters in 9 bytes.
  for (std::size_t i = 0; i < width; ++i)
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void append_zeros(Bytes& out, std::size_t n) { out.insert(out.end(), n, 0); }

// An explicit rowCount wins, even if it contradicts the cells. Otherwise only the first variable
// is measured; the other variables are not compared with it.
std::int32_t row_count_of(const Sheet& sheet) {
  if (sheet.rowCount) return *sheet.rowCount;
  if (sheet.variables.empty()) return 0;
  const Variable& v = sheet.variables.front();
  return static_cast<std::int32_t>(v.type == 1 ? v.texts.size() : v.numbers.size());
}

}  // namespace

Variable Variable::numeric(std::string name, std::vector<double> cells) {
  Variable v;
  v.name = std::move(name);
  v.numbers = std::move(cells);
  return v;
}

// Cells are kept whole here; the builders cut or zero-pad each one to width.
Variable Variable::string(std::string name, std::int32_t width, std::vector<std::string> cells) {
  Variable v;
  v.name = std::move(name);
  v.type = 1;
  v.width = width;
  v.texts = std::move(cells);
  return v;
}

// The offsets beside the header fields are running totals of the bytes appended so far, so
// changing one field's width moves everything after it. The name table starts at 176, each label
// record takes 204 bytes, and each variable block has 48 bytes before its filler and cells.
Bytes build_zvd(const Sheet& sheet) {
  Bytes out;
  const std::int32_t rows = row_count_of(sheet);
  // Header, 176 bytes.
  append_zeros(out, 4);                    // 0 reserved
  append_i32(out, 0);                      // 4
  append_i32(out, 0);                      // 8
  append_text(out, sheet.fileName, 30);    // 12 file name
  append_text(out, sheet.extension, 30);   // 42 extension
  append_i32(out, 0);                      // 72
  append_zeros(out, 2);                    // 76
  append_text(out, sheet.programId, 12);   // 78 identifier
  append_text(out, sheet.version, 24);     // 90 version
  append_text(out, sheet.missingMark, 2);  // 114 missing mark
  append_i32(out, sheet.kind);             // 116
  // An override changes only the number in the header; the names and blocks written below still
  // follow the vector.
  append_i32(out, sheet.variableCount.value_or(static_cast<std::int32_t>(sheet.variables.size())));  // 120
  append_i32(out, rows);                                                                             // 124
  append_i32(out, sheet.sampleSize);                                                                 // 128
  append_i32(out, 0);                                                                                // 132
  append_f64(out, sheet.betweenScale);                                                               // 136
  append_i32(out, sheet.labelCount.value_or(static_cast<std::int32_t>(sheet.labels.size())));        // 144
  append_zeros(out, 8);   // 148 reserved, zero
  append_i32(out, 0);     // 156
  append_zeros(out, 16);  // 160
  // Name table.
  for (const Variable& v : sheet.variables) append_text(out, v.name.substr(0, 8), 9);
  // Value-label records, 204 bytes each.
  for (const LabelRecord& rec : sheet.labels) {
    append_text(out, rec.variableName.substr(0, 8), 9);
    // All fifteen slots are written whatever the number of entries, with zeros in the unused ones,
    // which keeps the record at a fixed size: 9 + 15 * 12 = 189 bytes before the numbers.
    for (std::size_t i = 0; i < 15; ++i) {
      const LabelEntry e = i < rec.entries.size() ? rec.entries[i] : LabelEntry{};
      append_text(out, e.label.substr(0, 8), 9);
      // A three-character value fills its field and has no zero after it, unlike the label before
      // it.
      append_text(out, e.value.substr(0, 3), 3);
    }
    append_zeros(out, 3);                                                                     // 189 unused
    append_i32(out, rec.variableNumber);                                                      // 192
    append_i32(out, rec.entryCount.value_or(static_cast<std::int32_t>(rec.entries.size())));  // 196
    append_i32(out, 0);                                                                       // 200 link
  }
  // Marker.
  const char marker[] = "$$&&$$&&";
  // The array holds nine bytes; stopping at 8 leaves out the string's terminating zero.
  out.insert(out.end(), marker, marker + 8);
  // Variable blocks.
  for (const Variable& v : sheet.variables) {
    append_i16(out, v.reserved0);
    append_i16(out, v.type);
    append_i32(out, v.fillerCount);
    append_i32(out, v.width);
    append_i32(out, v.reserved12);
    append_f64(out, v.missingCode1);
    append_f64(out, v.missingCode2);
    append_f64(out, v.missingCode3);
    append_f64(out, v.missingKind);
    // A negative count is still written in the field above but adds no filler; without the clamp
    // it would convert to a huge size.
    append_zeros(out, static_cast<std::size_t>(std::max(0, v.fillerCount)));
    // Cells are collected apart from the output so that cutCellBytes can shorten this variable's
    // data alone.
    Bytes cells;
    if (v.type == 1) {
      for (const std::string& t : v.texts) append_text(cells, t, static_cast<std::size_t>(v.width));
    } else {
      for (double d : v.numbers) append_f64(cells, d);
    }
    // Taking the smaller value keeps the unsigned subtraction from wrapping when the cut exceeds
    // the data. Three numeric cells are 24 bytes; a cut of 5 leaves 19, and the next block follows
    // at once, 5 bytes early.
    cells.resize(cells.size() - std::min(cells.size(), v.cutCellBytes));
    out.insert(out.end(), cells.begin(), cells.end());
  }
  out.insert(out.end(), sheet.trailing.begin(), sheet.trailing.end());
  return out;
}

// Same order of parts as build_zvd but with narrower fields: the header is 154 bytes, a label
// record 197 and a variable record 34. The missingKind and cutCellBytes members of a variable have
// no effect here.
Bytes build_old_zvd(const OldSheet& sheet) {
  Bytes out;
  std::int16_t rows = 0;
  if (sheet.rowCount) {
    rows = *sheet.rowCount;
  } else if (!sheet.variables.empty()) {
    const Variable& v = sheet.variables.front();
    rows = static_cast<std::int16_t>(v.type == 1 ? v.texts.size() : v.numbers.size());
  }
  append_zeros(out, 4);                                                // 0 not used
  append_i16(out, 0);                                                  // 4
  append_i16(out, 0);                                                  // 6
  append_text(out, sheet.fileName, 30);                                // 8 file name
  append_text(out, sheet.extension, 30);                               // 38 extension
  append_i32(out, 0);                                                  // 68
  append_zeros(out, 5);                                                // 72 not used
  append_text(out, sheet.programId, 12);                               // 77 identifier
  append_text(out, sheet.version, 24);                                 // 89 version
  append_text(out, sheet.missingMark, 1);                              // 113 missing mark
  append_i16(out, sheet.kind);                                         // 114
  append_i16(out, static_cast<std::int16_t>(sheet.variables.size()));  // 116
  append_i16(out, rows);                                               // 118
  append_i16(out, sheet.sampleSize);                                   // 120
  append_i16(out, sheet.field122);                                     // 122
  append_f64(out, 0.0);                                                // 124
  append_i16(out, static_cast<std::int16_t>(sheet.labels.size()));     // 132
  append_zeros(out, 4);                                                // 134
  append_i32(out, sheet.labels.empty() ? 0 : 1);                       // 138 value labels follow
  append_zeros(out, 4);                                                // 142 not used
  append_zeros(out, 8);                                                // 146 .. 153
  for (const Variable& v : sheet.variables) append_text(out, v.name.substr(0, 8), 9);
  for (std::size_t r = 0; r < sheet.labels.size(); ++r) {
    const LabelRecord& rec = sheet.labels[r];
    append_text(out, rec.variableName.substr(0, 8), 9);
    for (std::size_t i = 0; i < 15; ++i) {
      const LabelEntry e = i < rec.entries.size() ? rec.entries[i] : LabelEntry{};
      append_text(out, e.label.substr(0, 8), 9);
      // Values are cut to two characters here, not three, so the 3-byte field ends in a zero.
      append_text(out, e.value.substr(0, 2), 3);
    }
    append_i16(out, static_cast<std::int16_t>(rec.variableNumber));  // 189
    append_i16(out, static_cast<std::int16_t>(
                        rec.entryCount.value_or(static_cast<std::int32_t>(rec.entries.size()))));  // 191
    // The link is nonzero while another record follows: three records carry 1, 1, 0. build_zvd
    // writes 0 in each record instead.
    append_i32(out, r + 1 < sheet.labels.size() ? 1 : 0);                                          // 193 link
  }
  const char marker[] = "$$&&$$&&";
  out.insert(out.end(), marker, marker + 8);
  for (const Variable& v : sheet.variables) {
    append_i16(out, v.reserved0);
    append_i16(out, v.type);
    append_i16(out, static_cast<std::int16_t>(v.fillerCount));
    append_i16(out, static_cast<std::int16_t>(v.width));
    append_i16(out, static_cast<std::int16_t>(v.reserved12));
    append_f64(out, v.missingCode1);
    append_f64(out, v.missingCode2);
    append_f64(out, v.missingCode3);
    append_zeros(out, static_cast<std::size_t>(std::max(0, v.fillerCount)));
    if (v.type == 1) {
      for (const std::string& t : v.texts) append_text(out, t, static_cast<std::size_t>(v.width));
    } else {
      for (double d : v.numbers) append_f64(out, d);
    }
  }
  return out;
}

// The cells cover the edge cases: an empty number, a string of no characters stored as eight
// zeros, and one that fills its width with no terminator. The size adds up as 176 header + 27
// names + 204 labels + 8 marker + 3 blocks of 48 + 24 = 631.
Sheet f3_sheet() {
  Sheet s;
  s.fileName = "f3.zvd";
  s.variables.push_back(Variable::numeric("V1", {1.0, 2.5, kEmpty}));
  s.variables.push_back(Variable::numeric("V2", {0.1, 1.5e-07, 3.0}));
  s.variables.push_back(Variable::string("S1", 8, {"abc", "", "ABCDEFGH"}));
  LabelRecord labels;
  labels.variableName = "V1";
  labels.entries = {{"low", "1"}, {"high", "2"}};
  labels.variableNumber = 0;
  s.labels.push_back(labels);
  return s;
}

// columns needs at least as many entries as names, since it is indexed without a test.
Sheet matrix_sheet(const std::vector<std::string>& names, const std::vector<std::vector<double>>& columns,
                   std::int32_t sampleSize) {
  Sheet s;
  s.kind = 10;
  s.fileName = "matrix.zvd";
  s.sampleSize = sampleSize;
  for (std::size_t i = 0; i < names.size(); ++i)
    s.variables.push_back(Variable::numeric(names[i], columns[i]));
  // The two rows beyond the variable count are the STD_DEV and _MEAN_ entries, so three variables
  // give 5 rows. The count is set from names, not measured from the columns.
  s.rowCount = static_cast<std::int32_t>(names.size() + 2);
  return s;
}

// Cases are gathered by line and turned into columns at the end. The result is built in a local
// sheet and moved out last, so the caller's sheet is unchanged whenever this returns false.
bool sheet_from_free_format(const std::string& text, const std::string& fileName, Sheet* sheet) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::vector<double>> cases;
  while (std::getline(lines, line)) {
    std::vector<double> values;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      // Reached when blanks end the line; a carriage return counts as blank, so files with CRLF
      // line ends are read too.
      if (i >= line.size()) break;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      double v = 0.0;
      const auto r = std::from_chars(line.data() + i, line.data() + j, v);
      // The whole token must be consumed: for "1.5x" the conversion succeeds but stops at the x,
      // and the text is refused. from_chars also takes no leading plus sign, so "+3" is refused.
      if (r.ec != std::errc() || r.ptr != line.data() + j) return false;
      values.push_back(v);
      i = j;
    }
    // Blank lines are skipped and do not count as cases.
    if (values.empty()) continue;
    // Each case must match the first in length, which also keeps c[k] below within bounds.
    if (!cases.empty() && values.size() != cases.front().size()) return false;
    cases.push_back(std::move(values));
  }
  if (cases.empty()) return false;
  Sheet s;
  s.fileName = fileName;
  // Lines "1 2" and "3 4" become V1 = {1, 3} and V2 = {2, 4}.
  for (std::size_t k = 0; k < cases.front().size(); ++k) {
    std::vector<double> column;
    for (const auto& c : cases) column.push_back(c[k]);
    s.variables.push_back(Variable::numeric("V" + std::to_string(k + 1), std::move(column)));
  }
  *sheet = std::move(s);
  return true;
}

// Bytes are overwritten in place through at(), so an offset past the end throws instead of growing
// the image.
void PreferenceFile::put_i16(std::size_t at, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  bytes.at(at) = static_cast<std::uint8_t>(u & 0xFF);
  bytes.at(at + 1) = static_cast<std::uint8_t>(u >> 8);
}

void PreferenceFile::put_i32(std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

// Unlike append_text, this keeps the last byte zero, so a width of 128 stores at most 127
// characters. The rest of the field is zeroed too, so a shorter text leaves nothing of a longer
// one set before.
void PreferenceFile::put_text(std::size_t at, std::size_t width, const std::string& v) {
  for (std::size_t i = 0; i < width; ++i)
    bytes.at(at + i) = i < v.size() && i + 1 < width ? static_cast<std::uint8_t>(v[i]) : 0;
}

bool write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

// An unreadable file and a zero-length one give the same empty result, so callers cannot tell them
// apart from the return value.
Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace zav_fixture
