// The general linear model's first phases: the used cases and the cells of
// the grouping factors, the terms (main effects and interactions up to the
// order where the design passes 1000 columns, then the covariates), their
// effect-coded design columns and names, and the dependent values with
// their observation flags.
#include <QString>
#include <algorithm>
#include <new>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "statistics/glm_model.h"
#include "statistics/statistics.h"

namespace {

// The array also holds the closing null character, so sizeof kLetters - 1 gives the 28 usable
// letters.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
// Tested between interaction orders and not inside one, so a design can end up with more columns
// than this.
constexpr std::int64_t kColumnLimit = 1000;

// Lets the loops here keep signed 64-bit counters, where differences such as j - 1 stay plain
// arithmetic, and converts at the subscript.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

void tell_no_memory() { message_box(QStringLiteral(" Do not have enough memory space")); }

// Every combination of k of g factors in lexicographic order.
template <typename F>
void for_each_combination(int g, int k, F&& f) {
  std::vector<int> c(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) c[at(i)] = i;
  // With k above g or below 1 there is no combination, and f is not called. The scan below relies
  // on this, since its limit g - k + i would be negative for k above g.
  if (k > g || k < 1) return;
  for (;;) {
    f(c);
    // Looks from the right for a position still below its largest value g - k + i. For g = 4, k =
    // 2 the limits are 2 and 3, so {0,3} skips position 1 and stops at position 0.
    int i = k - 1;
    while (i >= 0 && c[at(i)] == g - k + i) --i;
    if (i < 0) return;
    ++c[at(i)];
    // Positions to the right restart at the smallest increasing run: {0,3} becomes {1,2}. This
    // keeps the indexes strictly increasing, so no set of factors comes twice.
    for (int j = i + 1; j < k; ++j) c[at(j)] = c[at(j - 1)] + 1;
  }
}

// Grouping factors come first and covariates after them, so covariate c sits at index G + c;
// build_glm_terms uses the same offset for names and letters. Variable numbers count from 1 and
// the document's indexes from 0.
std::vector<std::string> factor_names(const CZAVGridDoc& doc, const GlmAnalysisRecord& record) {
  std::vector<std::string> names;
  for (std::int32_t v : record.grouping_numbers) names.push_back(doc.GetVariableName(v - 1));
  for (std::int32_t v : record.covariate_numbers) names.push_back(doc.GetVariableName(v - 1));
  return names;
}

// The effect code of a case in category k (0-based) for level j (1-based)
// of a factor with c categories.
double effect_code(int k, int j, int c) {
  if (k == j - 1) return 1.0;
  // The last category has no column of its own and gets -1 in the others. With c = 3 the codes for
  // levels 1 and 2 are (1,0), (0,1) and (-1,-1), so a column sums to zero over the categories.
  if (k == c - 1) return -1.0;
  return 0.0;
}

}  // namespace

// Compares the first characters pairwise, with case significant. Two empty names also clash,
// because their one-character prefixes are both empty.
bool glm_letters_clash(const std::vector<std::string>& names) {
  for (std::size_t a = 0; a < names.size(); ++a)
    for (std::size_t b = a + 1; b < names.size(); ++b)
      if (names[a].substr(0, 1) == names[b].substr(0, 1)) return true;
  return false;
}

// One clash switches the whole list to the fixed letters by position, so "Sex", "Site", "Age"
// become A, B, C rather than a mixture. Without a clash the letters are the names' own first
// characters, with a blank for an empty name.
std::vector<char> glm_factor_letters(const std::vector<std::string>& names) {
  const bool clash = glm_letters_clash(names);
  std::vector<char> letters;
  for (std::size_t f = 0; f < names.size(); ++f) {
    if (!clash)
      letters.push_back(names[f].empty() ? ' ' : names[f][0]);
    else
      letters.push_back(f < sizeof kLetters - 1 ? kLetters[f] : '?');
  }
  return letters;
}

// Must run before the term functions, which read the category counts set here. Returns 0 on
// success and 2 after telling the user why the analysis cannot go on.
int prepare_glm_data(DataSheetAccess& sheet, GlmAnalysisRecord& record) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int rows = sheet.row_count();
  std::vector<double> values;
  try {
    record.exclusion.assign(at(std::max(rows, 0)), 0);
    values.resize(at(std::max(rows, 0)));
  } catch (const std::bad_alloc&) {
    tell_no_memory();
    return 2;
  }
  // Applied to grouping variables and covariates but not to dependents. A case that lacks a
  // dependent value stays in the analysis, and build_glm_design flags that single observation
  // instead.
  const auto exclude_missing = [&](const std::vector<std::int32_t>& variables) {
    if (!variables.empty())
      mark_missing_cases(sheet, record.exclusion.data(), variables.data(), rows,
                         static_cast<int>(variables.size()), 1);
  };
  exclude_missing(record.grouping_numbers);
  exclude_missing(record.covariate_numbers);
  // Reading the first dependent also yields the number of used cases. Without a dependent the
  // count is 0 and the next test ends the run.
  const int n = record.dependent_numbers.empty()
                    ? 0
                    : get_values_with_missing(sheet, values.data(), record.dependent_numbers[0],
                                              record.exclusion.data());
  record.used_cases = n;
  if (n < 2) {
    message_box(QStringLiteral(" Fewer than two used cases were found."));
    return 2;
  }
  const std::size_t G = record.grouping_numbers.size();
  record.grouping_variables = static_cast<std::int64_t>(G);
  record.categories.assign(G, 0);
  record.category_values.assign(G, {});
  std::vector<std::vector<double>> group_values(G);
  for (std::size_t g = 0; g < G; ++g) {
    const int v = record.grouping_numbers[g];
    std::vector<double>& cases = group_values[g];
    // Every factor is read with the same exclusion marks, so index i means the same case in all of
    // group_values.
    cases.resize(at(n));
    get_values_with_missing(sheet, cases.data(), v, record.exclusion.data());
    std::vector<double> distinct(at(n));
    const int k = count_distinct_values(cases.data(), n, distinct.data(), nullptr);
    const std::string name = doc.GetVariableName(v - 1);
    if (k > kGlmMaxCategories) {
      message_box(QString::fromStdString(
          c_format("Grouping variable %-s has more than%3d categories.", name.c_str(), kGlmMaxCategories)));
      return 2;
    }
    // A factor with k categories gets k - 1 effect columns. A constant factor would have none, and
    // the level loop in build_glm_terms, which starts at level 1, relies on at least one.
    if (k < 2) {
      message_box(QString::fromStdString(c_format("Grouping variable %-s is a constant.", name.c_str())));
      return 2;
    }
    // The buffer was sized for the worst case of n different values; cut to k, a position in it is
    // the category index used from here on.
    distinct.resize(at(k));
    record.categories[g] = k;
    record.category_values[g] = std::move(distinct);
  }
  record.cell_codes.assign(at(n), 0);
  for (int i = 0; i < n; ++i) {
    std::int64_t code = 0;
    for (std::size_t g = 0; g < G; ++g) {
      const std::vector<double>& d = record.category_values[g];
      const auto index = std::find(d.begin(), d.end(), group_values[g][at(i)]) - d.begin();
      // Mixed-radix code of the case's cell. With 3 and 4 categories and indexes 1 and 2 the code
      // goes 0, 1, then 1 * 4 + 2 = 6, so different combinations get different codes. Without
      // factors each case has code 0.
      code = code * record.categories[g] + index;
    }
    record.cell_codes[at(i)] = code;
  }
  return 0;
}

// Fixes the sizes that build_glm_terms allocates and fills, so both must walk intercept,
// combinations and covariates alike. Factors with 3 and 4 categories give 2 + 3 main effect
// columns and 2 * 3 interaction columns; with the intercept that is 12 columns in 4 terms.
int count_glm_terms(GlmAnalysisRecord& record) {
  const int G = static_cast<int>(record.grouping_variables);
  std::int64_t columns = 0, terms = 0;
  int order = 0;
  // The limit is tested before an order begins, so an order once started is counted in full and
  // the model never holds just some of the interactions of one order.
  for (int k = 1; k <= G && columns < kColumnLimit; ++k) {
    order = k;
    for_each_combination(G, k, [&](const std::vector<int>& c) {
      std::int64_t count = 1;
      for (int f : c) count *= record.categories[at(f)] - 1;
      columns += count;
      ++terms;
    });
  }
  record.highest_order = order;
  record.fixed_covariates = static_cast<std::int64_t>(record.covariate_numbers.size());
  if (record.intercept == 1) {
    ++terms;
    ++columns;
  }
  // The intercept is included here, while covariates are added to design_columns alone, one column
  // and one term for each.
  record.grouping_columns = columns;
  record.design_columns = columns + record.fixed_covariates;
  record.between_columns = record.design_columns;
  record.terms = terms + record.fixed_covariates;
  return 0;
}

// Needs the counts from count_glm_terms. Returns 2 when memory runs out, without a message of its
// own.
int build_glm_terms(DataSheetAccess& sheet, GlmAnalysisRecord& record) {
  const std::vector<std::string> names = factor_names(sheet.sheet_document(), record);
  const std::vector<char> letters = glm_factor_letters(names);
  const int G = static_cast<int>(record.grouping_variables);
  const std::int64_t p = record.design_columns;
  // The level codes have H slots per column. The minimum of 1 keeps a slot for covariates when
  // there is no factor order.
  const int H = std::max(record.highest_order, 1);
  try {
    record.level_labels.clear();
    std::vector<int> first_label(at(G), 0);
    for (int g = 0; g < G; ++g) {
      // Start of factor g's labels in the common list. Factors A and B with 3 and 4 categories
      // give A1 A2 B1 B2 B3, so the starts are 0 and 2.
      first_label[at(g)] = static_cast<int>(record.level_labels.size());
      for (int j = 1; j < record.categories[at(g)]; ++j)
        record.level_labels.push_back(std::string(1, letters[at(g)]) + std::to_string(j));
    }
    for (std::size_t c = 0; c < record.covariate_numbers.size(); ++c)
      record.level_labels.push_back(std::string(1, letters[at(G) + c]));
    // Order 0 stays in place for the intercept column alone; build_glm_design recognises the
    // constant column by it.
    record.column_orders.assign(at(p), 0);
    record.column_level_codes.assign(at(p * H), 0);
    record.column_names.assign(at(p), {});
    record.term_kinds.clear();
    record.term_last_columns.clear();
    record.term_names.clear();
    std::int64_t column = 0;
    if (record.intercept == 1) {
      record.term_kinds.push_back(kTermIntercept);
      record.term_names.push_back("Constant");
      record.column_names[0] = "Intercept";
      record.term_last_columns.push_back(column++);
    }
    for (int k = 1; k <= record.highest_order; ++k)
      for_each_combination(G, k, [&](const std::vector<int>& c) {
        record.term_kinds.push_back(k == 1 ? kTermMainEffect : kTermInteraction);
        std::string term;
        if (k == 1) {
          term = names[at(c[0])] + " (" + letters[at(c[0])] + ")";
        } else {
          for (int f : c) term += (term.empty() ? "" : ".") + std::string(1, letters[at(f)]);
        }
        record.term_names.push_back(term);
        std::vector<int> level(at(k), 1);
        for (;;) {
          std::string name;
          for (int f = 0; f < k; ++f) {
            // Levels count from 1, hence the - 1. Level 2 of B with start 2 gives index 3, the
            // label B2.
            const int label = first_label[at(c[at(f)])] + level[at(f)] - 1;
            record.column_level_codes[at(column * H + f)] = label;
            name += (f ? "." : "") + record.level_labels[at(label)];
          }
          record.column_orders[at(column)] = k;
          record.column_names[at(column)] = name;
          ++column;
          // Steps the levels like an odometer with the last factor fastest: A1.B1, A1.B2, A1.B3,
          // A2.B1 and so on. A level at its maximum returns to 1 and carries to the left; when the
          // carry runs off the front, the term is complete.
          int f = k - 1;
          while (f >= 0 && level[at(f)] == record.categories[at(c[at(f)])] - 1) level[at(f--)] = 1;
          if (f < 0) break;
          ++level[at(f)];
        }
        // Terms occupy adjoining columns, so the last column is enough to delimit a term;
        // wald_tests takes the first one from the term before.
        record.term_last_columns.push_back(column - 1);
      });
    for (std::size_t c = 0; c < record.covariate_numbers.size(); ++c) {
      record.term_kinds.push_back(kTermCovariate);
      record.term_names.push_back(names[at(G) + c]);
      record.column_orders[at(column)] = 1;
      // Covariate labels close the list. With five factor labels and one covariate the index is 6
      // - 1 + 0 = 5.
      record.column_level_codes[at(column * H)] =
          static_cast<int>(record.level_labels.size() - record.covariate_numbers.size() + c);
      record.column_names[at(column)] = names[at(G) + c];
      record.term_last_columns.push_back(column++);
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

int build_glm_design(DataSheetAccess& sheet, GlmAnalysisRecord& record) {
  const std::int64_t n = record.used_cases, t = record.dependents, p = record.design_columns;
  const int G = static_cast<int>(record.grouping_variables);
  const int H = std::max(record.highest_order, 1);
  std::vector<double> column;
  std::vector<std::vector<double>> covariates;
  std::vector<std::vector<int>> category(at(G));
  try {
    record.dependent_values.assign(at(n * t), 0.0);
    record.observation_flags.assign(at(n * t), 0);
    record.residuals.assign(at(n * t), 0.0);
    record.design_rows.assign(at(n * p), 0.0);
    column.resize(at(std::max(sheet.row_count(), 0)));
    for (std::int32_t v : record.covariate_numbers) {
      get_values_with_missing(sheet, column.data(), v, record.exclusion.data());
      covariates.emplace_back(column.begin(), column.begin() + n);
    }
    for (int g = 0; g < G; ++g) {
      get_values_with_missing(sheet, column.data(), record.grouping_numbers[at(g)], record.exclusion.data());
      const std::vector<double>& d = record.category_values[at(g)];
      for (std::int64_t i = 0; i < n; ++i)
        category[at(g)].push_back(static_cast<int>(std::find(d.begin(), d.end(), column[at(i)]) - d.begin()));
    }
  } catch (const std::bad_alloc&) {
    tell_no_memory();
    return 2;
  }
  for (std::int64_t j = 0; j < t; ++j) {
    get_values_with_missing(sheet, column.data(), record.dependent_numbers[at(j)], record.exclusion.data());
    for (std::int64_t i = 0; i < n; ++i) {
      const double y = column[at(i)];
      const bool missing = is_missing_marker(y);
      // A missing value is stored as 0 so that it can enter sums harmlessly; the flag, not the
      // value, tells it from a real 0.
      record.dependent_values[at(i * t + j)] = missing ? 0.0 : y;
      record.observation_flags[at(i * t + j)] = missing ? 0 : 1;
    }
  }
  // Labels of the grouping factors first; a label index past them is a covariate.
  std::vector<int> label_factor, label_level;
  // Repeats the order in which build_glm_terms made the labels, so a label index leads straight
  // back to its factor and level.
  for (int g = 0; g < G; ++g)
    for (int j = 1; j < record.categories[at(g)]; ++j) {
      label_factor.push_back(g);
      label_level.push_back(j);
    }
  const std::int64_t first_covariate = record.design_columns - record.fixed_covariates;
  double m = 0.0, sum = 0.0, squares = 0.0;
  std::int64_t complete = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    double* row = record.design_rows.data() + i * p;
    bool covariate_missing = false;
    for (std::int64_t c = 0; c < p; ++c) {
      const int order = record.column_orders[at(c)];
      // Tested before the order, because covariate columns carry order 1 just like main effects
      // but have no entry in label_factor.
      if (c >= first_covariate) {
        const double x = covariates[at(c - first_covariate)][at(i)];
        covariate_missing = covariate_missing || is_missing_marker(x);
        row[c] = is_missing_marker(x) ? 0.0 : x;
      } else if (order == 0) {
        row[c] = 1.0;
      } else {
        // An interaction column is the product of its factors' codes. For A1.B2, a case in the
        // last category of A and the second of B gets -1 * 1 = -1.
        double v = 1.0;
        for (int f = 0; f < order; ++f) {
          const int label = record.column_level_codes[at(c * H + f)];
          const int g = label_factor[at(label)];
          v *= effect_code(category[at(g)][at(i)], label_level[at(label)], record.categories[at(g)]);
        }
        row[c] = v;
      }
    }
    bool all_used = true;
    for (std::int64_t j = 0; j < t; ++j) {
      std::int32_t& flag = record.observation_flags[at(i * t + j)];
      // A missing covariate takes out the case's observations for all dependents, overriding flags
      // already set to 1 or 0.
      if (covariate_missing) flag = -1;
      if (flag > 0) {
        const double y = record.dependent_values[at(i * t + j)];
        m += 1.0;
        sum += y;
        squares += y * y;
      } else {
        all_used = false;
      }
    }
    if (all_used) ++complete;
  }
  // Sum of squares about the common mean, pooled over all dependents and used observations.
  const double ss = m > 0.0 ? squares - sum * sum / m : 0.0;
  // Relative to the sum of squares: a dependent near 1000 that moves by 1 is
  // as constant as one that does not move at all.
  if (!(ss > static_cast<double>(0.0001f) * squares) || m < 2.0) {
    // For the values 1000 and 1001, ss is 0.5 while the limit is about 200, so they count as
    // constant. The negated comparison also brings a NaN here.
    message_box(QStringLiteral("Dependent variable is constant!"));
    return 2;
  }
  record.start_variance = ss / (m - 1.0);
  record.complete_cases = complete;
  record.observations = static_cast<std::int64_t>(m);
  return 0;
}

// Replaces the cell codes by ranks 0 to cells - 1 and appends one case index per cell. Codes 6, 2,
// 6 become 1, 0, 1, followed by 1 and 2: case 1 stands for cell 0 and case 2 for cell 1.
void number_occupied_cells(GlmAnalysisRecord& record) {
  const std::int64_t n = record.used_cases;
  // Takes the first n entries alone, so a repeated call does not read the appended case indexes as
  // codes.
  std::vector<std::int64_t> codes(record.cell_codes.begin(), record.cell_codes.begin() + n);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  record.cells = static_cast<std::int64_t>(codes.size());
  record.cell_codes.resize(at(n + record.cells));
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t rank =
        std::lower_bound(codes.begin(), codes.end(), record.cell_codes[at(i)]) - codes.begin();
    record.cell_codes[at(i)] = rank;
    // A later case overwrites an earlier one. Either will do, since cases of one cell share their
    // factor categories.
    record.cell_codes[at(n + rank)] = i;
  }
}
