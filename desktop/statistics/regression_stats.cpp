// The statistics and report of one regression step: the analysis-of-
// variance table, the fit summary and the coefficients with ordinary and,
// for raw data, heteroscedasticity-consistent standard errors of the HC3
// form (J. G. MacKinnon and H. White, J. Econometrics 29 (1985) 305-325:
// (X'X)^-1 X' diag(e_i^2/(1 - h_i)^2) X (X'X)^-1), t, p, the Durbin-Watson
// statistic (J. Durbin and G. S. Watson, Biometrika 37 (1950) 409-428) and
// the stepwise F values.
#include <cmath>
#include <new>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

// Turns the coefficients, sums of squares and negated inverse of one regression step into report
// text. do_regression_stats first lists the slots in the model, slot 0 being the intercept. For
// raw data raw_case_statistics then reads the columns again, fills the caller's predicted and
// residual arrays and forms the robust errors, with weighted_cross_products supplying the middle
// matrix. Fit summary, coefficient table and stepwise lines are built from these in turn. Two
// index schemes meet here: c, d, sd, vars, entered and F go by slot, the robust errors by position
// among the slots in the model.
void weighted_cross_products(const double* X, const double* w, double* M, int n, int k) {
  // X stores its columns one after another, n values each, without the column of ones; index -1
  // supplies that column.
  const auto x = [&](int i, int a) { return a < 0 ? 1.0 : X[static_cast<std::size_t>(a) * n + i]; };
  for (int a = -1; a < k; ++a)
    for (int b = -1; b <= a; ++b) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += w[i] * x(i, a) * x(i, b);
      // The shift by one puts the constant in row 0 of the packed lower triangle. One column {3,
      // 4} with weights {1, 2} gives 3, then 1*3 + 2*4 = 11, then 1*9 + 2*16 = 41.
      M[packed_index(a + 1, b + 1)] = s;
    }
}

namespace {

// The heteroscedastic part: predicted values, residuals, HC3 errors and
// the Durbin-Watson statistic; false when its storage cannot be had.
bool raw_case_statistics(DataSheetAccess& sheet, const double* c, const double* S, const std::int32_t* vars,
                         const std::vector<int>& in_model, double* predicted, double* residual, int n_used,
                         const std::int32_t* exclusion, int n_sel, std::vector<double>& hc, double* dw) {
  // q counts the intercept and k does not. The packed matrices hold q(q+1)/2 values, 6 for two
  // predictors.
  const int q = static_cast<int>(in_model.size());
  const int k = q - 1;
  std::vector<double> weight, inverse, middle, block, xc, sandwich, work;
  try {
    weight.resize(static_cast<std::size_t>(n_used));
    inverse.resize(static_cast<std::size_t>(q) * (q + 1) / 2);
    middle.resize(inverse.size());
    block.resize(static_cast<std::size_t>(q) * n_used);
    xc.resize(static_cast<std::size_t>(q));
    sandwich.resize(inverse.size());
    work.resize(static_cast<std::size_t>(q) * q);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // S holds the inverse with its sign reversed and in slot order. This restores the sign and
  // closes the gaps: with in_model {0, 2, 3}, element (2, 1) comes from S at (3, 2).
  for (int a = 0; a < q; ++a)
    for (int b = 0; b <= a; ++b) inverse[packed_index(a, b)] = -S[packed_index(in_model[a], in_model[b])];
  for (int i = 0; i < n_used; ++i) predicted[i] = 0.0;
  for (int a = 1; a < q; ++a) {
    double* column = block.data() + static_cast<std::size_t>(a - 1) * n_used;
    get_values_with_missing(sheet, column, vars[in_model[a]], exclusion);
    // A missing value is skipped because adding the huge marker would swamp the sum.
    for (int i = 0; i < n_used; ++i)
      if (!is_missing_marker(column[i])) predicted[i] += c[in_model[a]] * column[i];
  }
  // The residual array first receives the observed dependent and is overwritten with observed
  // minus predicted below.
  get_values_with_missing(sheet, residual, vars[n_sel], exclusion);
  for (int i = 0; i < n_used; ++i) {
    // A case without a dependent keeps the marker in both arrays. Its zero weight takes it out of
    // the middle matrix, and the Durbin-Watson loop recognises it by the predicted value.
    if (is_missing_marker(residual[i])) {
      predicted[i] = 1.0e35;
      weight[static_cast<std::size_t>(i)] = 0.0;
      continue;
    }
    predicted[i] += c[0];
    const double e = residual[i] - predicted[i];
    residual[i] = e;
    xc[0] = 1.0;
    for (int a = 1; a < q; ++a)
      xc[static_cast<std::size_t>(a)] = block[static_cast<std::size_t>(a - 1) * n_used + i];
    // This is the leverage of the case, x'(X'X)^-1 x, with the leading 1 in xc for the intercept.
    const double h = packed_quadratic_form(xc.data(), inverse.data(), q);
    // A residual of 2 with leverage 0.5 gives (2 / 0.5)^2 = 16. A leverage of 1 or more would
    // divide by zero or lose its meaning, so such a case gets weight 0.
    weight[static_cast<std::size_t>(i)] = h < 1.0 ? (e / (1.0 - h)) * (e / (1.0 - h)) : 0.0;
  }
  weighted_cross_products(block.data(), weight.data(), middle.data(), n_used, k);
  packed_sandwich_product(inverse.data(), middle.data(), q, work.data(), sandwich.data());
  hc.assign(static_cast<std::size_t>(q), 0.0);
  // Only the diagonal is needed; fabs keeps a slightly negative rounding result from turning into
  // NaN under the root.
  for (int a = 0; a < q; ++a)
    hc[static_cast<std::size_t>(a)] = std::sqrt(std::fabs(sandwich[packed_index(a, a)]));
  double num = 0.0, den = 0.0;
  // A difference counts only when both neighbouring cases are present. Residuals 1, -1, 1 give (4
  // + 4) / 3 = 2.667.
  for (int i = 0; i < n_used; ++i) {
    if (is_missing_marker(predicted[i])) continue;
    den += residual[i] * residual[i];
    if (i >= 1 && !is_missing_marker(predicted[i - 1]))
      num += (residual[i] - residual[i - 1]) * (residual[i] - residual[i - 1]);
  }
  *dw = den <= 1.0e-6 ? 0.0 : num / den;
  return true;
}

}  // namespace

// Returns the report text, or an empty string with status 2 when storage runs out. Status is
// otherwise written only for the zero-degrees case at the end, so the caller must set it
// beforehand. With matrix input the predicted and residual arrays are left untouched.
std::string do_regression_stats(DataSheetAccess& sheet, int* status, const double* c, const double* d,
                                const double* mean, const double* sd, const double* S,
                                const std::int32_t* vars, const std::int32_t* entered, double* F,
                                double* predicted, double* residual, int n_slots, int n_used,
                                const std::int32_t* exclusion, int n_failed,
                                const RegressionOptions& options) {
  (void)mean;
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n_sel = n_slots - 1;
  const bool raw = options.matrix_input == 0;
  const bool backward = options.method == 1 && options.forward == 0;
  const bool forward = options.method == 1 && options.forward != 0;
  std::vector<int> in_model = {0};
  for (int j = 1; j < n_sel; ++j)
    if (entered[j]) in_model.push_back(j);
  const int k = static_cast<int>(in_model.size()) - 1;
  const int df_res = n_used - (k + 1);
  std::vector<double> hc;
  double dw = 0.0;
  if (raw && !raw_case_statistics(sheet, c, S, vars, in_model, predicted, residual, n_used, exclusion, n_sel,
                                  hc, &dw)) {
    *status = 2;
    message_box(str::kRegressionStatsNoMemory);
    return {};
  }
  // The dependent's slot of c carries the residual sum of squares, not a coefficient; rounding can
  // push it just below zero, hence the clamp.
  const double rss = std::max(c[n_sel], 0.0);
  const double sst = (n_used - 1) * sd[n_sel] * sd[n_sel];
  const double ssr = std::max(sst - rss, 0.0);
  // A residual sum of at most 1.0e-6 counts as a perfect fit with mean square 0, and F then falls
  // back to the regression mean square instead of dividing by zero.
  const double mse = df_res >= 1 && rss > 1.0e-6 ? rss / df_res : 0.0;
  double msr = 0.0, f = 0.0, p_f = 0.0;
  if (k >= 1) {
    msr = ssr / k;
    f = mse != 0.0 ? msr / mse : msr;
    p_f = f_probability(f, k, df_res);
  }
  const double r2 = ssr > 0.0 && sst > 0.0 ? ssr / sst : 0.0;
  const double see = df_res >= 1 ? std::sqrt(rss / df_res) : 0.0;
  // With R-square 0.8, two predictors and 10 residual degrees of freedom this is 0.8 - 0.2 * 2 /
  // 10 = 0.76.
  const double adjusted = df_res >= 1 ? r2 - (1.0 - r2) * k / df_res : 0.0;

  const std::vector<std::string> sources = {"REGRESSION", "RESIDUAL"};
  const double sums[] = {ssr, rss}, squares[] = {msr, mse}, Fs[] = {f, 0.0};
  const std::int32_t dfs[] = {k, df_res};
  std::string text = print_anova_table(sources, sums, dfs, squares, Fs, 2);
  const std::string dependent = doc.GetVariableName(vars[n_sel] - 1);
  text += "\r\n\r\n" + c_format("Dependent Variable = %9s\r\n", dependent.c_str()) +
          c_format("Number of obs.     =  %8d\r\n", n_used);
  if (k >= 1)
    text += c_format("Multiple R         =%10.4lf\r\n", std::sqrt(r2)) +
            c_format("R-square           =%10.4lf\r\n", r2) +
            c_format("Adjusted R-square  =%10.4lf\r\n", adjusted) +
            c_format("F(%3ld,%6ld)      =%10.4f\r\n", static_cast<long>(k), static_cast<long>(df_res), f) +
            c_format("Prob > F           =%10.4f\r\n", p_f) +
            c_format("Std. Error of Est. =%10.4lf\r\n", see);
  if (raw) text += c_format("Durbin-Watson Stat.=%10.4lf\r\n", dw);
  if (n_failed > 0)
    text += c_format("%4d variables were not entered because they failed the tolerance test\r\n", n_failed);
  text += "\r\n\r\n=======REGRESSION COEFFICIENTS=======\r\n";
  const bool remove_column = backward && k >= 1;
  // The rule matches the printed columns: 9 + 13 + 13 + 8 + 8 + 7 = 58, plus 13 for the robust
  // error and 8 for F to remove. Change it together with the formats below.
  const int W = (raw ? 71 : 58) + (remove_column ? 8 : 0);
  if (raw)
    text +=
        "                                        HETERO- \r\n                          ORDINARY     "
        "SCEDASTIC";
  else
    text += "\r\n                          ORDINARY ";
  if (remove_column) text += "                          F TO";
  text += "\r\nVARIABLE             B   STD. ERROR";
  if (raw) text += "   STD. ERROR";
  text += "   BETA       t      p";
  if (remove_column) text += "   REMOVE";
  text += "\r\n" + underline_text(W);
  const double sd_y = std::sqrt(sst / (n_used - 1));
  if (df_res < 1) {
    text += "*** Zero degrees of freedom ***\r\n";
  } else {
    for (int a = 0; a <= k; ++a) {
      const int j = in_model[static_cast<std::size_t>(a)];
      const double se = std::sqrt(std::fabs(d[j]) * rss / df_res);
      const double beta = c[j] * sd[j] / sd_y;
      // The robust error is preferred for raw data, then the ordinary one; when neither exceeds
      // 1.0e-6, 999.999 stands in for an unbounded t.
      double t;
      if (raw && std::fabs(hc[static_cast<std::size_t>(a)]) > 1.0e-6)
        t = c[j] / hc[static_cast<std::size_t>(a)];
      else if (std::fabs(se) > 1.0e-6)
        t = c[j] / se;
      else
        t = 999.999;
      const double P = t_probability(t, df_res);
      // Two-sided probability from the lower tail: the upper tail is doubled for t of zero or
      // more, the lower tail for negative t.
      const double p = t >= 0.0 ? 2.0 * (1.0 - P) : 2.0 * P;
      // The F to remove is the square of t, so t = -3 gives 9, and for raw data it normally rests
      // on the robust error. The cap keeps it within its printed column.
      if (backward && k >= 1) F[j] = std::min(t * t, 999.999);
      text += j == 0 ? std::string("Intercept") : c_format("%9s", doc.GetVariableName(vars[j] - 1).c_str());
      text += c_format("%13.3lf%13.3lf", c[j], se);
      if (raw) text += c_format("%13.3lf", hc[static_cast<std::size_t>(a)]);
      text += j == 0 ? std::string(8, ' ') : c_format("%8.3lf", beta);
      text += c_format("%8.3f%7.3f", t, p);
      if (remove_column) text += c_format("%8.3f", F[j]);
      text += "\r\n";
    }
  }
  text += underline_text(W);
  if (remove_column) text += "\r\n" + c_format("F-RATIO <%5.2lf will be removed.\r\n", options.f_to_remove);
  // n_slots - 2 is the number of candidate independents, as the intercept and the dependent take a
  // slot each; once all are entered there is no next step to list.
  if (forward && k < n_slots - 2) {
    text += "\r\n\r\n==VARIABLES TO ENTER IN NEXT STEP==\r\n\r\n";
    if (df_res < 1) {
      text += "Zero degrees of freedom\r\n";
    } else {
      text += "VARIABLE   F-TO-ENTER\r\n" + underline_text(21);
      for (int j = 1; j < n_sel; ++j) {
        if (entered[j]) continue;
        const std::string name = doc.GetVariableName(vars[j] - 1);
        // Exactly -1.0 is the mark for a candidate that failed the tolerance test, which a real F
        // cannot equal as it is not negative.
        text += F[j] == -1.0 ? c_format("%9s  FAILS TOLERANCE TEST\r\n", name.c_str())
                             : c_format("%9s%12.3lf\r\n", name.c_str(), F[j]);
      }
      text +=
          underline_text(21) + "\r\n" + c_format("F-RATIO >%5.2lf will be entered.\r\n", options.f_to_enter);
    }
  }
  if (df_res < 1 && (options.method == 2 || forward)) *status = 1;
  return text;
}
