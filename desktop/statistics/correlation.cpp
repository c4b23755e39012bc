// Covariance and correlation matrices of selected variables, with complete
// cases or all available pairs, Cronbach's alpha, the report and
// "Matrix.zvd".
//
// The moments are updated case by case (B. P. Welford, Technometrics 4
// (1962) 419-420, for cross-products). With all pairs each element has its
// own cases; its correlation is the pair's covariance over the standard
// deviations of the same cases (as R's cor(use = "pairwise.complete.obs")),
// so |r| <= 1, while the covariance diagonal, the standard deviations and
// the means are each variable's own. Cronbach's alpha: L. J. Cronbach,
// Psychometrika 16 (1951) 297-334.
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

// Computes covariances, correlations and Cronbach's alpha on symmetric matrices kept as a packed
// lower triangle of k(k+1)/2 elements, addressed with j <= i. run_correlation_analysis owns the
// buffers and calls do_correlation, which selects the cases, loads the values and fills both
// matrices and the means. With complete cases the correlations are a copy of the covariances
// scaled in place; with all pairs each element is worked out on its own. The case counts come back
// through CorrelationOptions, so the report is put together only after do_correlation has returned
// 0.
void covariance_to_correlation(int k, double* matrix, double* sds) {
  // The standard deviations are taken before the matrix changes, because the second loop
  // overwrites the diagonal they come from.
  std::vector<double> sd(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) {
    const double c = matrix[packed_index(i, i)];
    sd[static_cast<std::size_t>(i)] = c == 0.0 ? 0.0 : std::sqrt(std::fabs(c));
    if (sds) sds[i] = sd[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      const double si = sd[static_cast<std::size_t>(i)], sj = sd[static_cast<std::size_t>(j)];
      double& m = matrix[packed_index(i, j)];
      // A variable without spread gets 0, on its diagonal too, instead of a division by zero.
      // Covariances 4, 6, 9 of two variables give deviations 2 and 3 and r = 6 / (2 * 3) = 1.
      m = si > 0.0 && sj > 0.0 ? m / (si * sj) : 0.0;
    }
}

// Each off-diagonal pair is stored once, so S is doubled to stand for both triangles. For k = 2, D
// = 2 and S = 0.5 the result is 2 * 1 / 3 = 0.667. With k <= 1 it returns 0, as k - 1 could not be
// a divisor.
double cronbach_alpha(const double* matrix, int k) {
  if (k <= 1) return 0.0;
  double S = 0.0, D = 0.0;
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) (i == j ? D : S) += matrix[packed_index(i, j)];
  return static_cast<double>(k) / (k - 1) * 2.0 * S / (2.0 * S + D);
}

// Returns 0 on success and 2, after a message, when memory or cases run short.
int do_correlation(DataSheetAccess& sheet, int k, const std::int32_t* variables, CorrelationOptions& options,
                   double* covariances, double* means, double* correlations) {
  const int n = sheet.row_count();
  const int E = k * (k + 1) / 2;
  std::vector<std::int32_t> flags;
  std::vector<double> data;
  try {
    flags.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(str::kCorrelationNoMemoryFlags);
    return 2;
  }
  get_case_selection(sheet, flags.data());
  mark_missing_cases(sheet, flags.data(), variables, n, k, options.complete_cases ? 1 : -1);
  int used = 0;
  for (int f : flags)
    if (f == 0) ++used;
  options.cases_used = options.average_cases = used;
  // Two cases are the least that keep the divisor used - 1 above zero.
  if (used < 2) {
    message_box(str::kCorrelationFewerThanTwoCases);
    return 2;
  }
  try {
    data.resize(static_cast<std::size_t>(used) * static_cast<std::size_t>(k));
  } catch (const std::bad_alloc&) {
    message_box(str::kCorrelationNoMemoryData);
    return 2;
  }
  // Values are stored variable by variable: case c of variable j is at j * used + c, which is how
  // x() reads them.
  for (int j = 0; j < k; ++j)
    get_values_with_missing(sheet, data.data() + static_cast<std::size_t>(j) * used, variables[j],
                            flags.data());
  const auto x = [&](int c, int j) {
    return data[static_cast<std::size_t>(j) * used + static_cast<std::size_t>(c)];
  };
  for (int e = 0; e < E; ++e) covariances[e] = correlations[e] = 0.0;
  for (int j = 0; j < k; ++j) means[j] = 0.0;
  if (options.complete_cases) {
    for (int c = 0; c < used; ++c)
      for (int j = 0; j < k; ++j) {
        // d is the deviation from the mean before this case, while means[l] already includes it,
        // as l <= j; moving the update below the inner loop would spoil the sums. Values 1 and 3
        // add 0 and then (3 - 2) * 2 = 2, the right sum of squares.
        const double d = x(c, j) - means[j];
        means[j] += d / (c + 1);
        for (int l = 0; l <= j; ++l) covariances[packed_index(j, l)] += (x(c, l) - means[l]) * d;
      }
    for (int e = 0; e < E; ++e) {
      covariances[e] /= used - 1;
      correlations[e] = covariances[e];
    }
    covariance_to_correlation(k, correlations, nullptr);
    return 0;
  }
  double count_sum = 0.0;
  for (int j = 0; j < k; ++j)
    for (int l = 0; l <= j; ++l) {
      int count = 0;
      double mj = 0.0, ml = 0.0, cjl = 0.0, sjj = 0.0, sll = 0.0;
      for (int c = 0; c < used; ++c) {
        const double xj = x(c, j), xl = x(c, l);
        if (is_missing_marker(xj) || is_missing_marker(xl)) continue;
        ++count;
        const double d = xj - mj;
        const double dl = xl - ml;
        mj += d / count;
        ml += dl / count;
        cjl += (xl - ml) * d;
        sjj += (xj - mj) * d;
        sll += (xl - ml) * dl;
      }
      count_sum += count;
      const int at = packed_index(j, l);
      // The mean is stored before the count is tested, so a variable with a single value still
      // gets one, while its matrix elements stay at the 0 set above.
      if (j == l) means[j] = mj;
      if (count < 2) continue;
      covariances[at] = cjl / (count - 1);
      // The divisors count - 1 cancel, so the raw sums of the same pair of cases are enough.
      correlations[at] = sjj > 0.0 && sll > 0.0 ? cjl / std::sqrt(sjj * sll) : 0.0;
    }
  // Mean count per element, diagonal included, rounded half up: counts 10, 8 and 8 give floor((3 +
  // 52) / 6) = 9.
  options.average_cases = static_cast<int>(std::floor((E + 2.0 * count_sum) / (2.0 * E)));
  return 0;
}

bool run_correlation_analysis(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables,
                              CorrelationOptions& options, bool matrix_sheet) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int k = static_cast<int>(variables.size());
  const std::size_t E = static_cast<std::size_t>(k) * (k + 1) / 2;
  std::vector<double> covariances, correlations, means, sds;
  try {
    covariances.resize(E);
    correlations.resize(E);
    means.resize(static_cast<std::size_t>(k));
    sds.resize(static_cast<std::size_t>(k));
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Not enough memory space !"));
    return false;
  }
  if (do_correlation(sheet, k, variables.data(), options, covariances.data(), means.data(),
                     correlations.data()) != 0)
    return false;
  for (int i = 0; i < k; ++i) {
    const double c = covariances[static_cast<std::size_t>(packed_index(i, i))];
    sds[static_cast<std::size_t>(i)] = c == 0.0 ? 0.0 : std::sqrt(std::fabs(c));
  }
  const bool covariance = options.covariance_output != 0;
  // Alpha is computed from this matrix too, so the output type chosen changes its value:
  // covariances give the raw alpha, correlations the standardized one.
  const std::vector<double>& printed = covariance ? covariances : correlations;
  std::string text =
      report_page_header() + (covariance ? "COVARIANCE MATRIX\r\n\r\n" : "CORRELATION MATRIX\r\n\r\n");
  text += report_selection_block(doc.GetTitle(), k, sheet.row_count(), options.cases_used, -1);
  if (!options.complete_cases)
    text += c_format(" Number of cases used in this analysis are ..%7d - average\r\n", options.average_cases);
  text += print_correlation_matrix(doc, k, variables.data(), printed.data(), 0, -1);
  if (options.compute_alpha) {
    options.alpha = cronbach_alpha(printed.data(), k);
    text += "\r\n" + c_format(" Cronbach's alpha = %10.3lf\r\n", options.alpha);
  }
  // The matrix sheet gets correlations and standard deviations even when covariances are printed.
  // It is written before the report, so a failed report does not undo it.
  if (matrix_sheet)
    write_matrix_file(doc, k, options.average_cases, variables.data(), correlations.data(), sds.data(),
                      means.data());
  if (!write_report(doc, text)) return false;
  message_box(QString::fromLatin1(covariance ? "COVARIANCES DONE !" : "CORRELATIONS DONE !"));
  return true;
}
