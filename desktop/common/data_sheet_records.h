// The records of the data-sheet file (.zvd): header, variable record and
// value-label record, shared by the data sheet, the statistics, the plots and
// the engine's data input. In memory they are typed records; encode() and
// decode() lay them down and read them byte for byte in the file's layout
// (little-endian, see doc/formats/zvd.md). Plain C++: no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// An empty (system-missing) numeric cell. The grid shows any value of
// magnitude kMissingCell or more as empty, and every column read gives
// exactly kMissingCell for such a cell.
inline constexpr double kMissingCell = 1.0e35;
inline constexpr std::uint64_t kMissingCellBits = 0x4733426172C74D82ULL;

// Marker between the value-label records and the first variable block.
inline constexpr char kDataSheetMarker[9] = "$$&&$$&&";
inline constexpr std::size_t kDataSheetMarkerSize = 8;

// Bytes of one name slot of the name table (8 characters and a zero).
inline constexpr std::size_t kNameSlotSize = 9;

// Header kinds.
inline constexpr std::int32_t kSheetKindRaw = 2;
inline constexpr std::int32_t kSheetKindMatrix = 10;

// Variable types of DataSheetVariableRecord::type.
inline constexpr std::int16_t kVariableNumeric = 0;
inline constexpr std::int16_t kVariableString = 1;
inline constexpr std::int16_t kVariableNumericOld = 2;  // older writers; read as numeric

// DataSheetHeader: the 176-byte header of a data-sheet file.
struct DataSheetHeader {
  static constexpr std::size_t kSize = 176;

  std::array<char, 4> reserved0{};    // 0
  std::int32_t reserved4 = 0;         // 4
  std::int32_t reserved8 = 0;         // 8
  std::array<char, 30> fileName{};    // 12, informative only
  std::array<char, 30> extension{};   // 42, "zvd"
  std::int32_t reserved72 = 0;        // 72
  std::array<char, 2> reserved76{};   // 76
  std::array<char, 12> programId{};   // 78, "ZOZAZUZAR   "
  std::array<char, 24> version{};     // 90, "ZAVW603" (zavcalc: "ZAVW602")
  std::array<char, 2> missingMark{};  // 114, "*"
  std::int32_t kind = 0;              // 116, 2 raw data, 10 matrix
  std::int32_t variableCount = 0;     // 120
  std::int32_t rowCount = 0;          // 124, raw: cases; matrix: variables + 2
  std::int32_t sampleSize = 0;        // 128, matrix: observations behind it
  std::int32_t reserved132 = 0;       // 132
  std::array<char, 8> reserved136{};  // 136, a real; kept as its bytes
  std::int32_t valueLabelCount = 0;   // 144, raw data only
  // Bytes 148-155 are written as zero; nothing is kept there in memory.
  std::int32_t reserved156 = 0;               // 156
  std::array<std::int32_t, 4> reserved160{};  // 160

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;  // writes all 176 bytes

  // All fields zero, then identifier, version "ZAVW603" and missing mark "*".
  static DataSheetHeader fresh();
  // True when the version begins with the six characters "ZAVW60".
  bool has_current_version() const;
  bool is_matrix() const { return kind == kSheetKindMatrix; }
};

// DataSheetVariableRecord: the 48-byte record that starts each variable block.
struct DataSheetVariableRecord {
  static constexpr std::size_t kSize = 48;

  std::int16_t reserved0 = 4;            // 0
  std::int16_t type = kVariableNumeric;  // 2: 0 numeric, 1 string, 2 numeric
  std::int32_t fillerCount = 0;          // 4: filler bytes before the cells
  std::int32_t width = 8;                // 8: bytes per cell
  std::int32_t reserved12 = 30;          // 12
  double missingCode1 = 1.0e35;          // 16
  double missingCode2 = 1.0e35;          // 24
  double missingCode3 = -1.0e35;         // 32
  double missingKind = 0.0;              // 40: 0 none; 1-3 discrete; 4 range 3..2; 5 range and code 1

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;

  bool is_string() const { return type == kVariableString; }
  bool is_numeric() const { return type == kVariableNumeric || type == kVariableNumericOld; }
  // The default record a new numeric variable gets.
  static DataSheetVariableRecord default_record() { return {}; }
};

// One entry of a value-label record: label (9 bytes) and the category value
// as decimal text (3 bytes).
struct ValueLabelEntry {
  std::array<char, 9> label{};
  std::array<char, 3> value{};
};

// ValueLabelRecord: 204 bytes, one per labelled variable. The file's link
// field (offset 200) is written as zero; in memory the records are kept in a
// list in file order.
struct ValueLabelRecord {
  static constexpr std::size_t kSize = 204;
  static constexpr int kMaxEntries = 15;

  std::array<char, 9> variableName{};                  // 0
  std::array<ValueLabelEntry, kMaxEntries> entries{};  // 9, 12 bytes each
  std::array<char, 3> unused{};                        // 189
  std::int32_t variableNumber = 0;                     // 192, 0-based, informative
  std::int32_t entryCount = 0;                         // 196, 0-15

  void decode(const std::uint8_t* bytes);
  void encode(std::uint8_t* bytes) const;  // link written as zero

  std::string name() const;
};

// The text of a 9-byte name slot (up to its terminator, at most 8 bytes).
std::string name_slot_text(const char* slot);
// Fills a 9-byte name slot with at most 8 bytes of `name` and zeros.
void set_name_slot(char* slot, const std::string& name);
