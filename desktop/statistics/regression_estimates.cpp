// Results written back into the data sheet: imputed cells of the dependent
// (the regression's prediction plus an averaged random residual), the
// predicted values and residuals of a regression, and factor scores, as
// new variables after the last with generated names.
//
// Saved residuals are observed (or imputed) minus predicted; the printed
// residual of an imputed cell is the drawn one, predicted minus imputed.
// Name suffixes run from 'A' to 'Z' only (names the model language can
// read); a suffix is taken when every name it makes is free.
#include <QString>
#include <functional>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

// Every case with flag 0 takes the next value, the others the marker.
std::vector<double> spread_over_cases(const double* values, const std::int32_t* flags, int case_count) {
  std::vector<double> column(static_cast<std::size_t>(case_count), 1.0e35);
  int next = 0;
  for (int i = 0; i < case_count; ++i)
    if (!flags || flags[i] == 0) column[static_cast<std::size_t>(i)] = values[next++];
  return column;
}

bool all_free(const CZAVGridDoc& doc, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (doc.FindVariable(name) >= 0) return false;
  return true;
}

// The names `make(suffix)` for the first suffix (none, when `plain`, then
// 'A' .. 'Z') whose names are all free; empty when there is none, after the
// message.
std::vector<std::string> free_names(const CZAVGridDoc& doc, bool plain,
                                    const std::function<std::vector<std::string>(char)>& make) {
  if (plain) {
    std::vector<std::string> names = make('\0');
    if (all_free(doc, names)) return names;
  }
  for (char suffix = 'A'; suffix <= 'Z'; ++suffix) {
    std::vector<std::string> names = make(suffix);
    if (all_free(doc, names)) return names;
  }
  message_box(QStringLiteral(" No unused name is left for the new variables."));
  return {};
}

int entered_predictors(const std::int32_t* entered, int n_slots) {
  int k = 0;
  for (int j = 1; j < n_slots - 1; ++j)
    if (entered[j]) ++k;
  return k;
}

}  // namespace

std::string do_regression_impute(DataSheetAccess& sheet, const double* c, const double* means,
                                 const std::int32_t* vars, const std::int32_t* entered,
                                 std::int32_t* exclusion, int n_slots, double* predicted, double* residual,
                                 int case_count, const RegressionOptions& options) {
  const int n_sel = n_slots - 1;
  std::vector<double> all_predicted, observed, column, pool;
  try {
    all_predicted.assign(static_cast<std::size_t>(case_count), c[0]);
    observed.resize(static_cast<std::size_t>(case_count));
    column.resize(static_cast<std::size_t>(case_count));
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionImputeNoMemory);
    return {};
  }
  std::string text =
      "\r\nIMPUTE BY REGRESSION ESTIMATES\r\n\r\nA random residual has been added to each imputed cell.\r\n" +
      c_format("This residual is an average of %d random drawings with %.f as starting seed.", options.draws,
               options.seed) +
      "\r\n\r\n  CASE   IMPUTED VALUE   RESIDUAL\r\n  ----   -------------   --------\r\n";
  // Every case is predicted, a missing predictor taken at its mean.
  for (int j = 1; j < n_sel; ++j) {
    if (!entered[j]) continue;
    get_values_with_missing(sheet, column.data(), vars[j], nullptr);
    for (int i = 0; i < case_count; ++i) {
      const double v = column[static_cast<std::size_t>(i)];
      all_predicted[static_cast<std::size_t>(i)] += c[j] * (is_missing_marker(v) ? means[j] : v);
    }
  }
  get_values_with_missing(sheet, observed.data(), vars[n_sel], nullptr);
  for (int i = 0; i < case_count; ++i)
    if (exclusion[i] == 0)
      pool.push_back(all_predicted[static_cast<std::size_t>(i)] - observed[static_cast<std::size_t>(i)]);
  double seed = options.seed;
  get_case_selection(sheet, exclusion);
  std::vector<std::pair<int, double>> cells;
  const int m = static_cast<int>(pool.size());
  for (int i = 0; i < case_count; ++i) {
    if (exclusion[i] != 0 || !is_missing_marker(observed[static_cast<std::size_t>(i)]) || m == 0) continue;
    const double r = random_residual_average(pool.data(), options.draws, &seed, m);
    const double imputed = all_predicted[static_cast<std::size_t>(i)] - r;
    observed[static_cast<std::size_t>(i)] = imputed;
    cells.emplace_back(i + 1, imputed);
    text += c_format("%6d %15.3lf %10.3lf\r\n", i + 1, imputed, r);
  }
  if (!cells.empty()) sheet.store_cells(vars[n_sel], cells);
  int next = 0;
  for (int i = 0; i < case_count; ++i) {
    if (exclusion[i] != 0) continue;
    predicted[next] = all_predicted[static_cast<std::size_t>(i)];
    const double o = observed[static_cast<std::size_t>(i)];
    residual[next] = is_missing_marker(o) ? 1.0e35 : o - predicted[next];
    ++next;
  }
  sheet.repaint_sheet();
  return text;
}

void add_regression_estimates(DataSheetAccess& sheet, const double* predicted, const double* residual,
                              const std::int32_t* entered, const std::int32_t* exclusion, int n_slots,
                              int case_count) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int k = entered_predictors(entered, n_slots);
  std::vector<double> fitted, residuals;
  try {
    fitted = spread_over_cases(predicted, exclusion, case_count);
    residuals = spread_over_cases(residual, exclusion, case_count);
  } catch (const std::bad_alloc&) {
    message_box(str::kRegressionEstimatesNoMemory);
    return;
  }
  const std::vector<std::string> names = free_names(doc, true, [k](char suffix) {
    if (suffix == '\0') return std::vector<std::string>{c_format("YEST%d", k), c_format("RESID%d", k)};
    return std::vector<std::string>{c_format("YEST%d%c", k, suffix), c_format("RESD%d%c", k, suffix)};
  });
  if (names.empty()) return;
  sheet.append_numeric_column(names[0], fitted);
  sheet.append_numeric_column(names[1], residuals);
  sheet.repaint_sheet();
}

void add_factor_score_variables(DataSheetAccess& sheet, const double* scores, double* work,
                                const std::int32_t* exclusion, int n_factors, int n_used, int case_count) {
  (void)work;
  CZAVGridDoc& doc = sheet.sheet_document();
  const char* prefix = n_factors <= 9     ? "FACTOR"
                       : n_factors <= 99  ? "FACTR"
                       : n_factors <= 999 ? "FCTR"
                                          : "FCT";
  const std::vector<std::string> names = free_names(doc, false, [&](char suffix) {
    std::vector<std::string> all;
    for (int f = 1; f <= n_factors; ++f) all.push_back(c_format("%s%d%c", prefix, f, suffix));
    return all;
  });
  if (names.empty()) return;
  for (int f = 0; f < n_factors; ++f)
    sheet.append_numeric_column(
        names[static_cast<std::size_t>(f)],
        spread_over_cases(scores + static_cast<std::size_t>(f) * n_used, exclusion, case_count));
  sheet.repaint_sheet();
}

void standardize_values(double* values, double mean, double sd, int n) {
  for (int i = 0; i < n; ++i)
    values[i] = sd > 0.0 && !is_missing_marker(values[i]) ? (values[i] - mean) / sd : 0.0;
}
