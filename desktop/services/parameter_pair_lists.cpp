/*
 * Walks the tables of a model group and appends one text pair with a kind code for each free
 * parameter. Both public list functions run build_pairs, which goes through the variances and
 * covariances, then the dependent-on-independent coefficients, then the dependent-on-dependent
 * ones. The kind follows from the blocks in which the row and column fall. Each pair goes through
 * add_pair, which keeps the work buffer in step with the pairs of the current call.
 */
#include "services/parameter_pair_lists.h"

#include <algorithm>
#include <string>

#include "common/equation_tables.h"

namespace {

// Appends one pair and records its kind, one kind-code entry per listed
// parameter (the array grows with the list, so no model overruns it).
void add_pair(NamedEntryList& list, GroupEquationTable& tables, std::size_t& k, const std::string& text,
              std::int32_t kind) {
  // k counts the pairs of this call, not the list's entries, so slot 0 belongs to the first pair
  // added even when the list already held some.
  if (k < tables.workBuffer.size())
    tables.workBuffer[k] = kind;
  else
    tables.workBuffer.push_back(kind);
  ++k;
  append_entry(list, text, kind);
}

// The code name of entry i ("V3", "F1", "V999").
std::string name_of(const std::vector<LabelEntry>& names, int i) {
  // An index outside the labels gives an empty name, and the pair is still listed.
  return i >= 0 && static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)].code_name()
                                                              : std::string();
}

// True when independent variable c (1-based) is the constant, wherever the
// builder put it.
bool is_constant(const std::vector<LabelEntry>& names, int c) {
  return c >= 1 && static_cast<std::size_t>(c) <= names.size() &&
         names[static_cast<std::size_t>(c - 1)].number == kConstantNumber;
}

std::string pair_text(bool multi, int group, const std::string& a, const std::string& b) {
  if (multi) return "(" + std::to_string(group) + "," + a + "," + b + ")";
  return "(" + a + "," + b + ")";
}

// One builder for both forms.
void build_pairs(NamedEntryList& list, GroupEquationTable& tables, const GroupCovarianceTable& counts,
                 bool multi, int group) {
  // Blocks of the independent variables: measured (and the constant), then
  // factors, then errors and disturbances; of the dependent ones: measured.
  const int A = counts.independentMeasured + counts.hasConstant;
  const int B = counts.independentFactors;
  const int C = counts.dependentMeasured;
  // Moves the block bounds in the group form only. With A = 3, B = 2 and m = 1, positions 1 to 4
  // count as measured, 5 and 6 as factors and the rest as errors; in the single form the bounds
  // are 3 and 5.
  const int m = multi ? tables.hasConstant : 0;
  // A buffer that already has entries is kept and overwritten from the start, so slots past this
  // call's last pair hold their earlier values.
  if (tables.workBuffer.empty())
    tables.workBuffer.assign(static_cast<std::size_t>(std::max(
                                 0, counts.freeGammaCount + counts.freeBetaCount + counts.freePhiCount)),
                             0);
  std::size_t k = 0;

  // 1. Variances and covariances of the independent variables.
  const int ni = tables.gammaColumns;
  for (int i = 1; i <= ni; ++i) {
    // Only the lower triangle with its diagonal is visited, so a covariance is listed once, later
    // variable first: i = 3, j = 1 but not the reverse.
    for (int j = 1; j <= i; ++j) {
      const TermCell* cell = tables.variance(i, j);
      if (!cell || cell->state != kStateFree) continue;
      std::int32_t kind;
      if (i != j)
        kind = 3;
      else if (i <= A + m)
        kind = 6;
      else if (i <= A + B + m)
        kind = 1;
      else
        kind = 2;
      add_pair(list, tables, k,
               pair_text(multi, group, name_of(tables.independentLabels, i - 1),
                         name_of(tables.independentLabels, j - 1)),
               kind);
    }
  }

  // 2. Dependent-on-independent coefficients.
  const int nd = tables.gammaRows;
  for (int r = 1; r <= nd; ++r) {
    for (int c = 1; c <= ni; ++c) {
      // The codes lie row by row: with ni = 4, row 2 and column 3 give 1 * 4 + 2 = 6.
      const std::size_t at = static_cast<std::size_t>((r - 1) * ni + (c - 1));
      // A code of zero or below is not listed, and positions beyond a short array are skipped.
      if (at >= tables.gammaCodes.size() || tables.gammaCodes[at] <= 0) continue;
      const bool first_rows = r <= C;
      const bool constant = is_constant(tables.independentLabels, c);
      std::int32_t kind;
      std::string column = constant ? std::string("V999") : name_of(tables.independentLabels, c - 1);
      // The single form goes by column position alone, so a constant within the first A columns
      // gets 7 or 11. The group form tests for the constant first and gives it 12 or 13 wherever
      // it stands.
      if (!multi) {
        if (c <= A)
          kind = first_rows ? 7 : 11;
        else if (c <= A + B)
          kind = first_rows ? 4 : 5;
        else
          kind = 10;
      } else {
        if (constant)
          kind = first_rows ? 12 : 13;
        else if (c <= A + m)
          kind = first_rows ? 7 : 11;
        else if (c <= A + B + m)
          kind = first_rows ? 4 : 5;
        else
          kind = 10;
      }
      add_pair(list, tables, k, pair_text(multi, group, name_of(tables.dependentRowLabels, r - 1), column),
               kind);
    }
  }

  // 3. Dependent-on-dependent coefficients.
  const int rows = tables.betaRows;
  const int cols = tables.betaColumns;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * cols + (c - 1));
      if (at >= tables.betaCodes.size() || tables.betaCodes[at] <= 0) continue;
      std::int32_t kind;
      // The first C rows and columns are the measured ones. With C = 2, row 1 gives kind 8 in
      // column 2 and 4 in column 3; row 3 gives 9 and 5.
      if (r <= C)
        kind = c <= C ? 8 : 4;
      else
        kind = c <= C ? 9 : 5;
      add_pair(list, tables, k,
               pair_text(multi, group, name_of(tables.dependentRowLabels, r - 1),
                         name_of(tables.dependentColumnLabels, c - 1)),
               kind);
    }
  }
}

}  // namespace

void list_pair_names(NamedEntryList& list, GroupEquationTable& tables, const GroupCovarianceTable& counts) {
  // The group number 0 is a filler: pair_text leaves it out in this form.
  build_pairs(list, tables, counts, false, 0);
}

void list_group_pair_names(NamedEntryList& list, GroupEquationTable& tables,
                           const GroupCovarianceTable& counts, int group) {
  build_pairs(list, tables, counts, true, group);
}

void clear_data_info_record(GroupEquationTable& tables) {
  // The row and column counts stay, so the size tests in build_pairs are what keep its coefficient
  // loops off the emptied code arrays.
  tables.hasConstant = 0;
  tables.measuredCount = 0;
  tables.factorCount = 0;
  tables.terms.clear();
  tables.varianceCells.clear();
  tables.independentLabels.clear();
  tables.dependentColumnLabels.clear();
  tables.dependentRowLabels.clear();
  tables.gammaCodes.clear();
  tables.betaCodes.clear();
  tables.workBuffer.clear();
  tables.variableNumbers.clear();
}
