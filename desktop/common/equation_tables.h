// The structural part of a model, kept beside the group records: one
// GroupEquationTable and one GroupCovarianceTable per group slot (indexed by
// the group number) and one ModelVariableMap for the model. Typed records:
// every 32-bit word of the stored form is a member, every array is owned; the
// stored byte forms are in documents/model_file.cpp.
//
// Sizes: nV = measuredCount, nF = factorCount, c = hasConstant; the term table
// has R = nV + nF + 1 rows and row stride W = R + c, R * (W + 1) cells, cell
// (i, j) at i * W + j (rows 1..R-1, columns 1..W used). The variance triangle
// holds n(n+1)/2 cells with n = gammaColumns + 1, cell (i, j), j <= i, at
// i(i-1)/2 + j - 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Variable kinds.
inline constexpr std::int32_t kKindV = 0, kKindF = 1, kKindE = 2, kKindD = 3, kKindUnset = 4;
// Parameter states of a TermCell.
inline constexpr std::int32_t kStateFree = 0, kStateFixed = 1, kStateNone = 2;
// A start or fixed value of exactly this means "no value" ("*").
inline constexpr double kNoValue = -999.0;
// The number of the constant V999.
inline constexpr std::int32_t kConstantNumber = 999;

// One term, variance or covariance: 56 bytes stored.
struct TermCell {
  std::int32_t predictorKind = kKindUnset;
  std::int32_t dependentKind = kKindUnset;
  std::int32_t state = kStateNone;
  std::int32_t predictorNumber = -1;
  std::int32_t dependentNumber = -1;
  std::int32_t cleared20 = 0;
  std::int32_t marked = 0;
  std::int32_t word28 = 0;
  double cleared32 = kNoValue;
  double value = kNoValue;
  std::unique_ptr<TermCell> next;  // a further term at the same place
  std::int32_t word52 = 0;

  TermCell() = default;
  TermCell(const TermCell& other);
  TermCell& operator=(const TermCell& other);
  TermCell(TermCell&&) = default;
  TermCell& operator=(TermCell&&) = default;

  bool is_parameter() const { return state == kStateFree || state == kStateFixed; }
};

// One 24-byte label entry. primaryText is the label the analyst reads,
// secondaryText the code name ("V3", "F1", "V999") the command text uses.
struct LabelEntry {
  std::array<char, 9> primaryText{};
  std::array<char, 9> secondaryText{};
  std::int16_t number = 0;
  std::int32_t kind = 0;

  std::string label() const;      // primaryText
  std::string code_name() const;  // secondaryText
  void set_label(const std::string& text);
  void set_code_name(const std::string& text);
};

struct GroupEquationTable {
  std::int32_t rebuilt = 0;
  std::int32_t hasConstant = 0;
  std::int32_t measuredCount = 0;
  std::int32_t factorCount = 0;
  std::vector<TermCell> terms;  // empty: the group has no equations
  std::vector<TermCell> varianceCells;
  std::vector<LabelEntry> independentLabels;
  std::vector<LabelEntry> dependentColumnLabels;
  std::vector<LabelEntry> dependentRowLabels;
  std::int32_t gammaColumns = 0;
  std::int32_t gammaRows = 0;
  std::int32_t betaRows = 0;
  std::int32_t betaColumns = 0;
  std::vector<std::int32_t> gammaCodes;  // row-major
  std::vector<std::int32_t> betaCodes;   // row-major
  std::vector<std::int32_t> workBuffer;  // kind codes of the listed parameters; never stored
  std::vector<std::int32_t> variableNumbers;

  bool has_terms() const { return !terms.empty(); }
  int rows() const { return measuredCount + factorCount + 1; }  // R
  int stride() const { return rows() + hasConstant; }           // W
  // Term cell (i, j), or none outside the table.
  const TermCell* term(int i, int j) const;
  TermCell* term(int i, int j);
  // Triangle cell (i, j), j <= i, 1-based; none outside the triangle.
  const TermCell* variance(int i, int j) const;
  TermCell* variance(int i, int j);
  // Fresh, correctly sized term table and triangle for the given counts.
  void make_tables(int measured, int factors, int constant);
};

struct GroupCovarianceTable {
  std::vector<std::int32_t> dependentFlags;
  std::int32_t independentMeasured = 0;
  std::int32_t independentFactors = 0;
  std::int32_t dependentMeasured = 0;
  std::int32_t dependentFactors = 0;
  std::int32_t hasConstant = 0;
  std::int32_t freeGammaCount = 0;
  std::int32_t freeBetaCount = 0;
  std::int32_t freePhiCount = 0;
  std::int32_t variancesWanted = 0;

  // The number of dependentFlags entries the counts announce.
  std::int32_t flag_count() const {
    return independentMeasured + independentFactors + dependentMeasured + dependentFactors + hasConstant;
  }
};

struct ModelVariableMap {
  std::int32_t selectionChanged = 0;
  std::int32_t availableVariables = 0;
  std::vector<std::int32_t> selectedVariables;
  std::vector<std::int32_t> factorNumbers;
};

inline constexpr int kGroupSlots = 100;
