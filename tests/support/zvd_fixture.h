// Test fixtures: data-sheet files (.zvd) and preference files laid down byte
// by byte, field by field, from the published layouts -- independently of the
// program's own readers and writers, so that tests of either can trust them.
// Plain C++ (no Qt); used by the desktop's and the engine's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zav_fixture {

using Bytes = std::vector<std::uint8_t>;

inline constexpr double kEmpty = 1.0e35;  // the empty numeric cell

struct Variable {
  std::string name;              // at most 8 bytes are stored
  std::int16_t type = 0;         // 0 numeric, 1 string, 2 numeric (old)
  std::int32_t width = 8;        // 8 for numbers, the string length
  std::int32_t fillerCount = 0;  // filler bytes (written as zeros)
  std::int16_t reserved0 = 4;
  std::int32_t reserved12 = 30;
  double missingCode1 = 1.0e35;
  double missingCode2 = 1.0e35;
  double missingCode3 = -1.0e35;
  double missingKind = 0.0;
  std::vector<double> numbers;     // numeric cells, one per row
  std::vector<std::string> texts;  // string cells, one per row (cut to width)
  // When set, the cells written are this many bytes shorter (a damaged file).
  std::size_t cutCellBytes = 0;

  static Variable numeric(std::string name, std::vector<double> cells);
  static Variable string(std::string name, std::int32_t width, std::vector<std::string> cells);
};

struct LabelEntry {
  std::string label;  // at most 8 bytes
  std::string value;  // decimal text, at most 3 bytes
};

struct LabelRecord {
  std::string variableName;
  std::vector<LabelEntry> entries;
  std::int32_t variableNumber = 0;
  std::optional<std::int32_t> entryCount = std::nullopt;  // default: entries.size()
};

struct Sheet {
  std::int32_t kind = 2;
  std::string fileName;  // header bytes 12..41
  std::string extension = "zvd";
  std::string programId = "ZOZAZUZAR   ";  // 12 bytes at 78
  std::string version = "ZAVW603";         // at 90
  std::string missingMark = "*";           // at 114
  std::int32_t sampleSize = 0;
  double betweenScale = 0.0;                  // the real at 136: a two-level model's between-level scale
  std::optional<std::int32_t> variableCount;  // default: variables.size()
  std::optional<std::int32_t> rowCount;       // default: cells of the first variable
  std::optional<std::int32_t> labelCount;     // default: labels.size()
  std::vector<Variable> variables;
  std::vector<LabelRecord> labels;
  Bytes trailing;  // bytes after the last variable block
};

// The file's bytes.
Bytes build_zvd(const Sheet& sheet);

// "f3.zvd": raw data, V1, V2 numeric, S1 string of width 8, cases
// (1, 0.1, "abc"), (2.5, 1.5e-07, ""), (empty, 3, "ABCDEFGH"), one label
// record for V1; 631 bytes.
Sheet f3_sheet();

// A matrix sheet (kind 10): `columns` are the n matrix columns with their
// STD_DEV and _MEAN_ entries (n + 2 values each).
Sheet matrix_sheet(const std::vector<std::string>& names, const std::vector<std::vector<double>>& columns,
                   std::int32_t sampleSize);

// Reads free-format numeric data (blank-separated, one case per line) into a
// raw-data sheet with variables V1 .. Vn; false when the text is not such data.
bool sheet_from_free_format(const std::string& text, const std::string& fileName, Sheet* sheet);

// The preference file: 3344 bytes, five parts. Named fields are set through
// the setters, laid down at their published offsets.
struct PreferenceFile {
  static constexpr std::size_t kSize = 3344;
  static constexpr std::size_t kGeneral = 0, kAnalysis = 488, kModel = 1120, kDiagrammer = 3032,
                               kBuildModel = 3224;

  Bytes bytes = Bytes(kSize, 0);

  // General preferences.
  void showStartupTips(std::int32_t v) { put_i32(kGeneral + 0, v); }
  void openFileType(std::int32_t v) { put_i32(kGeneral + 4, v); }
  void tempFolder(const std::string& v) { put_text(kGeneral + 136, 128, v); }
  void textFontSize(std::int32_t v) { put_i32(kGeneral + 392, v); }
  void textColor(std::uint32_t v) { put_i32(kGeneral + 396, static_cast<std::int32_t>(v)); }
  void textBackgroundColor(std::uint32_t v) { put_i32(kGeneral + 400, static_cast<std::int32_t>(v)); }
  void workingArrayLength(std::int32_t v) { put_i32(kGeneral + 404, v); }
  // Default model group record: a field at `offset` within its 1912 bytes.
  void model_i16(std::size_t offset, std::int16_t v) { put_i16(kModel + offset, v); }
  void model_i32(std::size_t offset, std::int32_t v) { put_i32(kModel + offset, v); }

  void put_i16(std::size_t at, std::int16_t v);
  void put_i32(std::size_t at, std::int32_t v);
  void put_text(std::size_t at, std::size_t width, const std::string& v);
};

// A data-sheet file of the previous layout: 154-byte header with 16-bit
// counts, 197-byte value-label records chained by their links, 34-byte
// variable records followed by `fillerCount` extra bytes and the cells. A
// matrix (kind 10) holds only its n rows.
struct OldSheet {
  std::int16_t kind = 2;
  std::string fileName;
  std::string extension = "zvd";
  std::string programId = "ZOZAZUZAR   ";  // 12 bytes at 77
  std::string version = "new_zvd";         // 24 bytes at 89
  std::string missingMark = "*";           // at 113
  std::int16_t sampleSize = 0;             // at 120
  std::int16_t field122 = 0;               // at 122
  std::optional<std::int16_t> rowCount;    // default: cells of the first variable
  std::vector<Variable> variables;         // labels' values: at most 2 bytes
  std::vector<LabelRecord> labels;
};
Bytes build_old_zvd(const OldSheet& sheet);

// Writes bytes to a file; false on failure.
bool write_file(const std::string& path, const Bytes& bytes);
// Reads a whole file; empty when it cannot be read.
Bytes read_file(const std::string& path);

}  // namespace zav_fixture
