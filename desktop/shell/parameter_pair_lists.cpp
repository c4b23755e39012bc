/*
 * Turns the free cells of the parameter tables into name pairs, each with a kind code chosen by
 * the variable blocks its row and column fall in. Both public listing functions run one builder,
 * which walks the independent triangle, then the dependent-on-independent table, then the
 * dependent-on-dependent table. Each pair is appended to the caller's list while its code goes
 * into the tables' kind-code array, so the order of the walk fixes the order of both. The tables
 * must be filled before a listing.
 */
#include "shell/parameter_pair_lists.h"

#include <algorithm>
#include <string>

#include "common/model_parameter_tables.h"

namespace {

// Appends one pair and records its kind, one kind-code entry per listed
// parameter (the array grows with the list, so no model overruns it).
void add_pair(NamedEntryList& list, ModelParameterTables& tables, std::size_t& k, const std::string& text,
              std::int32_t kind) {
  // k counts the pairs of this build alone, so codes start at slot 0 whatever the list already
  // holds.
  if (k < tables.kindCodes.size())
    tables.kindCodes[k] = kind;
  else
    tables.kindCodes.push_back(kind);
  ++k;
  append_entry(list, text, kind);
}

// An index without a name gives an empty text, and the pair is still listed.
std::string name_of(const std::vector<ModelNameEntry>& names, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)].name()
                                                              : std::string();
}

std::string pair_text(bool multi, int group, const std::string& a, const std::string& b) {
  if (multi) return "(" + std::to_string(group) + "," + a + "," + b + ")";
  return "(" + a + "," + b + ")";
}

// One builder for both forms.
void build_pairs(NamedEntryList& list, ModelParameterTables& tables, const ModelVariableCounts& counts,
                 bool multi, int group) {
  const int A = counts.first_independent_block();
  const int B = counts.second_independent_block();
  const int C = counts.first_dependent_block();
  // In the group form a constant takes the leading place among the independent variables and moves
  // the block ends by m: with A = 2 and m = 1 the first block ends at 3. The single form leaves
  // them unshifted.
  const int m = multi ? tables.constantMarker : 0;
  // Only an empty array is sized here. Otherwise the old one is overwritten from the front, and
  // slots past the last pair keep their earlier values.
  if (tables.kindCodes.empty())
    tables.kindCodes.assign(static_cast<std::size_t>(std::max(0, counts.word6 + counts.word7 + counts.word8)),
                            0);
  std::size_t k = 0;

  // 1. Variances and covariances of the independent variables.
  const int ni = tables.independentCount;
  for (int i = 1; i <= ni; ++i) {
    for (int j = 1; j <= i; ++j) {
      // The lower triangle is packed row by row, so i = 3, j = 2 is cell 3 + 2 - 1 = 4. A cell
      // past the end counts as not free.
      const std::size_t cell = static_cast<std::size_t>(i * (i - 1) / 2 + j - 1);
      if (cell >= tables.independentCells.size() || !tables.independentCells[cell].is_free()) continue;
      std::int32_t kind;
      // Covariances take 3 in any block; only the diagonal looks at the blocks. With A = 2, B = 1
      // and m = 0, variable 2 gets 6, variable 3 gets 1 and variable 4 gets 2.
      if (i != j)
        kind = 3;
      else if (i <= A + m)
        kind = 6;
      else if (i <= A + B + m)
        kind = 1;
      else
        kind = 2;
      add_pair(list, tables, k,
               pair_text(multi, group, name_of(tables.independentNames, i - 1),
                         name_of(tables.independentNames, j - 1)),
               kind);
    }
  }

  // 2. Dependent-on-independent coefficients.
  const int nd = tables.dependentCount;
  for (int r = 1; r <= nd; ++r) {
    for (int c = 1; c <= ni; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * ni + (c - 1));
      if (at >= tables.dependentOnIndependent.size() || tables.dependentOnIndependent[at] <= 0) continue;
      const bool first_rows = r <= C;
      std::int32_t kind;
      std::string column = name_of(tables.independentNames, c - 1);
      if (!multi) {
        // Only the text changes; the kind still follows from c, so with A = 1 this column gets 7
        // or 11.
        if (tables.constantMarker != 0 && c == 1) column = "V999";
        if (c <= A)
          kind = first_rows ? 7 : 11;
        else if (c <= A + B)
          kind = first_rows ? 4 : 5;
        else
          kind = 10;
      } else {
        // Must come before the c <= A + m test, which would also catch the constant's column. With
        // A = 2 and m = 1, column 1 gets 12 or 13, columns 2 and 3 get 7 or 11.
        if (m != 0 && c == m)
          kind = first_rows ? 12 : 13;
        else if (c <= A + m)
          kind = first_rows ? 7 : 11;
        else if (c <= A + B + m)
          kind = first_rows ? 4 : 5;
        else
          kind = 10;
      }
      add_pair(list, tables, k, pair_text(multi, group, name_of(tables.dependentNames, r - 1), column), kind);
    }
  }

  // 3. Dependent-on-dependent coefficients.
  const int rows = tables.dependentTableRows;
  const int cols = tables.dependentTableColumns;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * cols + (c - 1));
      if (at >= tables.dependentOnDependent.size() || tables.dependentOnDependent[at] <= 0) continue;
      std::int32_t kind;
      // Rows and columns are both split at C. With C = 2, cell (1,2) gets 8, (1,3) gets 4, (3,1)
      // gets 9 and (3,3) gets 5.
      if (r <= C)
        kind = c <= C ? 8 : 4;
      else
        kind = c <= C ? 9 : 5;
      add_pair(list, tables, k,
               pair_text(multi, group, name_of(tables.dependentNames, r - 1),
                         name_of(tables.dependentColumnNames, c - 1)),
               kind);
    }
  }
}

}  // namespace

void list_pair_names(NamedEntryList& list, ModelParameterTables& tables, const ModelVariableCounts& counts) {
  build_pairs(list, tables, counts, false, 0);
}

void list_group_pair_names(NamedEntryList& list, ModelParameterTables& tables,
                           const ModelVariableCounts& counts, int group) {
  build_pairs(list, tables, counts, true, group);
}

// Since the counts stay, a listing after this still walks its loops, but the bounds checks reject
// every cell and no pair is added.
void clear_data_info_record(ModelParameterTables& tables) {
  tables.constantMarker = 0;
  tables.word2 = 0;
  tables.word3 = 0;
  tables.buffer4.clear();
  tables.independentCells.clear();
  tables.independentNames.clear();
  tables.dependentNames.clear();
  tables.dependentColumnNames.clear();
  tables.dependentOnIndependent.clear();
  tables.dependentOnDependent.clear();
  tables.kindCodes.clear();
  tables.buffer18.clear();
}
