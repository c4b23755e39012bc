// The model document's parameter tables and variable counts of the current
// group, as the parameter-pair builders read them. Typed records: each 32-bit
// word of the original record is a member (named by its word position), each
// buffer an owned array.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// One variance/covariance cell of an independent variable: 56 bytes; its
// third 32-bit word is zero when the element is a free parameter.
struct IndependentCovarianceCell {
  std::array<std::int32_t, 14> words{};
  bool is_free() const { return words[2] == 0; }
};

// One 24-byte entry of the name tables; the name text starts at byte 9.
struct ModelNameEntry {
  std::array<char, 24> bytes{};
  std::string name() const {
    std::size_t n = 0;
    while (9 + n < bytes.size() && bytes[9 + n] != '\0') ++n;
    return std::string(bytes.data() + 9, n);
  }
  void set_name(const std::string& text) {
    std::memset(bytes.data() + 9, 0, bytes.size() - 9);
    std::memcpy(bytes.data() + 9, text.data(), std::min<std::size_t>(text.size(), bytes.size() - 10));
  }
};

struct ModelParameterTables {
  // word 1: for one group a flag that the constant V999 is present; for
  // several groups the 1-based column of V999 among the independent
  // variables; 0 when there is none.
  std::int32_t constantMarker = 0;
  std::int32_t word2 = 0;
  std::int32_t word3 = 0;
  std::vector<std::uint8_t> buffer4;                        // word 4
  std::vector<IndependentCovarianceCell> independentCells;  // word 5, lower triangle by rows
  std::int32_t word6 = 0;
  std::int32_t word7 = 0;
  std::vector<ModelNameEntry> independentNames;      // word 8
  std::vector<ModelNameEntry> dependentNames;        // word 9
  std::vector<ModelNameEntry> dependentColumnNames;  // word 10
  std::int32_t independentCount = 0;                 // word 11
  std::int32_t dependentCount = 0;                   // word 12
  std::int32_t dependentTableColumns = 0;            // word 13
  std::int32_t dependentTableRows = 0;               // word 14
  std::vector<std::int32_t> dependentOnIndependent;  // word 15, row-major, positive = free
  std::vector<std::int32_t> dependentOnDependent;    // word 16, row-major, positive = free
  std::vector<std::int32_t> kindCodes;               // word 17, one per listed parameter
  std::vector<std::uint8_t> buffer18;                // word 18
};

// Eight 32-bit counts of the current group (word positions 1 to 8).
struct ModelVariableCounts {
  std::int32_t word1 = 0;
  std::int32_t word2 = 0;
  std::int32_t word3 = 0;
  std::int32_t word4 = 0;
  std::int32_t word5 = 0;
  std::int32_t word6 = 0;
  std::int32_t word7 = 0;
  std::int32_t word8 = 0;

  // Size of the first block of independent variables (word 1 + word 5).
  std::int32_t first_independent_block() const { return word1 + word5; }
  // Size of the second block of independent variables (word 2).
  std::int32_t second_independent_block() const { return word2; }
  // Size of the first block of dependent variables (word 3).
  std::int32_t first_dependent_block() const { return word3; }
};
