// The /REGRESSION section: the ordinary least squares regression of the
// model's one dependent V on its independent V's from the group's raw data,
// by a sweep of the cross-product matrix with the tolerance of /TECHNICAL
// (Beaton 1964; Goodnight 1979, "A tutorial on the SWEEP operator", Amer.
// Statistician 33, 149-158), with ordinary and heteroscedasticity-
// consistent standard errors, HC3 = A X' diag(e_i^2 / (1 - h_i)^2) X A with
// A = (X'X)^-1 and h_i = x_i' A x_i (MacKinnon and White 1985, J.
// Econometrics 29, 305-325).
//
// The cross products come from the covariance matrix and means:
// C(i,j) = (N - 1) S(i,j) + N m(i) m(j), the constant's row N m(j) and N.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/factor.h"
#include "factor/regression_print.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/labels.h"

namespace zav {

namespace {

// Decides whether REGSUB fits an intercept. A code that passes adds the constant's row to C, one
// coefficient and one lost residual degree of freedom; for other codes C holds just (N - 1) S.
bool with_means(int ianaly) { return ianaly == 1 || ianaly == 3 || ianaly == 9 || ianaly == 12; }

// Row i starts after the i(i - 1)/2 entries of the rows above it, so (3,2) is at 3 + 2 - 1 = 4.
// With i < j the index lands on another element; `at` orders the pair first.
std::size_t packed(int i, int j) {  // 1-based, i >= j
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}
double at(const std::vector<double>& a, int i, int j) { return i >= j ? a[packed(i, j)] : a[packed(j, i)]; }

std::string name(Run& run, int v) { return SNGLAB(run, v, 0, 2); }

}  // namespace

void print_regression_anova(Run& run, const RegressionFit& f) {
  report_blank(run);
  report_blank(run);
  report(run, " REGRESSION ANALYSIS OF VARIANCE");
  report(run, " " + std::string(31, '='));
  report(run, " SOURCE      SUM OF SQUARES    DF   MEAN SQUARE" + std::string(9, ' ') + "F" +
                  std::string(5, ' ') + "P");
  report(run, " " + std::string(64, '-'));
  // The 11-character row label and the widths 16, 6, 14, 12 and 6 add up to 65 columns, the length
  // of the dashed rule with its leading blank. A changed width has to be carried into the rule,
  // the heading and the two rows below.
  report(run, " REGRESSION" + edit_F(f.ssr, 16, 3) + edit_I(f.dfr, 6) + edit_F(f.msr, 14, 3) +
                  edit_F(f.F, 12, 3) + edit_F(f.p, 6, 3));
  report(run, " RESIDUAL  " + edit_F(f.sse, 16, 3) + edit_I(f.dfe, 6) + edit_F(f.mse, 14, 3));
  report(run, " TOTAL     " + edit_F(f.sst, 16, 3) + edit_I(f.dft, 6));
}

void print_regression_fit(Run& run, const RegressionFit& f, const std::string& dependent) {
  report_blank(run);
  report_blank(run);
  report(run, " DEPENDENT VARIABLE =" + dependent);
  report(run, " NUMBER OF OBS.     =" + edit_I(f.cases, 10));
  report(run, " MULTIPLE R         =" + edit_F(std::sqrt(f.r2), 10, 4));
  report(run, " R-SQUARE           =" + edit_F(f.r2, 10, 4));
  report(run, " ADJUSTED R-SQUARE  =" + edit_F(f.adjusted, 10, 4));
  report(run, " STD. ERROR OF EST. =" + edit_F(f.see, 10, 4));
}

void print_coefficient_heading(Run& run) {
  report_blank(run);
  report_blank(run);
  report(run, " *** REGRESSION COEFFICIENTS ***");
  report(run, std::string(43, ' ') + "HETERO-");
  report(run, std::string(30, ' ') + "ORDINARY    SCEDASTIC" + std::string(7, ' ') + "STAND.");
  report(run, std::string(5, ' ') + "VARIABLE        COEFF.  STD. ERROR  STD. ERROR       COEFF." +
                  std::string(7, ' ') + "T     P");
  report(run, " " + std::string(79, '-'));
}

void print_coefficient_row(Run& run, const std::string& head, double b, double se, double hse,
                           bool standardized, double stand, int dfe) {
  // A standard error of 0.0001 or less is not used as a divisor. With b = 0.5, hse = 0.00005 and
  // se = 0.2, t comes from the ordinary error and is 2.5.
  const double t = std::fabs(hse) > 0.0001 ? b / hse : std::fabs(se) > 0.0001 ? b / se : 999.999;
  // The square of a t on dfe is an F on (1, dfe), so this tail is the two-sided p and the sign of
  // t does not matter.
  const double pt = FTAIL(t * t, 1, dfe);
  std::string l = head + edit_F(b, 12, 4) + edit_F(se, 12, 4) + edit_F(hse, 12, 4);
  // The blanks have the width of the missing number, which keeps T and P in their columns.
  l += standardized ? edit_F(stand, 12, 4) : std::string(12, ' ');
  report(run, l + edit_F(t, 11, 3) + edit_F(pt, 6, 3));
}

void print_tolerance_note(Run& run) {
  report_blank(run);
  report(run, " * THESE VARIABLE(S) DID NOT ENTER THE EQUATION BECAUSE OF TOLERANCE PROBLEMS.");
}

// Forms X' diag(w) X as a packed lower triangle, case by case. `data` is stored by columns, ld
// apart, and the constant is appended as the last regressor, the place it also has in REGSUB's C
// and coefficients.
void ATDAREG(const double* data, const double* w, double* result, int ld, int n, int p, bool intercept) {
  const int q = p + (intercept ? 1 : 0);
  std::fill(result, result + static_cast<std::ptrdiff_t>(q) * (q + 1) / 2, 0.0);
  std::vector<double> x(static_cast<std::size_t>(q));
  for (int c = 0; c < n; ++c) {
    for (int j = 0; j < p; ++j) x[j] = data[static_cast<std::ptrdiff_t>(j) * ld + c];
    if (intercept) x[p] = 1.0;
    for (int k = 0; k < q; ++k)
      for (int j = 0; j <= k; ++j) result[packed(k + 1, j + 1)] += w[c] * x[k] * x[j];
  }
}

// Checks the request, builds C with the dependent V as variable 1, sweeps it, then reads the fit,
// the coefficients and the inverse out of the swept matrix. A second pass over the raw data gives
// the HC3 errors before anything is printed.
void REGSUB(Run& run, const RegressionInputs& in) {
  const BWVarsRecord& b = run.BWVARS;
  const bool means = with_means(run.SPECIFICATIONS.IANALY);
  // The independent V's other than the constant.
  std::vector<int> iv;
  // V999 is the constant; `means` brings it in, so it must not be counted as a data column.
  for (int i = 0; i < b.NIV; ++i)
    if (b.IVLIST[i] != 999) iv.push_back(b.IVLIST[i]);
  if (b.NDV != 1 || iv.empty()) {
    if (SHOWMSG(run, 1, 139)) {
      report_blank(run);
      report(run, " *** ERROR *** REGRESSION SECTION REQUIRES EXACTLY ONE DEPENDENT");
      report(run, std::string(15, ' ') + "V, AND AT LEAST ONE INDEPENDENT V.");
    }
    // The error is recorded even when SHOWMSG suppresses its text.
    run.NERR = 1;
    return;
  }
  if (in.data == nullptr) {
    if (SHOWMSG(run, 1, 140)) {
      report_blank(run);
      report(run, " *** ERROR *** REGRESSION SECTION REQUIRES RAW DATA INPUT OR SIMULATION.");
    }
    run.NERR = 1;
    return;
  }
  const int nvt = 1 + static_cast<int>(iv.size());
  // ni counts coefficients, the intercept included. Two regressors with means give nvt = 3, ni = 3
  // and q = 4; without means ni = 2 and q = 3.
  const int ni = means ? nvt : nvt - 1;
  const int q = nvt + (means ? 1 : 0);  // order of C
  const double N = run.SPECIFICATIONS.KNNN > 0 ? run.SPECIFICATIONS.KNNN : b.NCASES;
  const int n = static_cast<int>(N);
  // C over y, the data regressors and the constant.
  std::vector<double> c(static_cast<std::size_t>(q) * (q + 1) / 2);
  for (int i = 1; i <= nvt; ++i)
    for (int j = 1; j <= i; ++j) {
      const double s = in.moments[packed(i, j)];
      // Turns a covariance back into a raw cross product: the values 1, 2, 3 have variance 1 and
      // mean 2, and 2 * 1 + 3 * 4 = 14 = 1 + 4 + 9.
      c[packed(i, j)] = (N - 1) * s + (means ? N * in.means[i - 1] * in.means[j - 1] : 0.0);
    }
  if (means) {
    for (int j = 1; j <= nvt; ++j) c[packed(q, j)] = N * in.means[j - 1];
    c[packed(q, q)] = N;
  }
  // Must be taken before the sweep, which overwrites c[0]. With means c[0] also holds N times the
  // squared mean, so the total about the mean comes from the variance instead.
  const double sst = means ? (N - 1) * in.moments[0] : c[0];
  std::vector<double> sd(static_cast<std::size_t>(nvt));
  for (int i = 1; i <= nvt; ++i) sd[i - 1] = std::sqrt(std::fabs(in.moments[packed(i, i)]));
  // The sweep on the regressors, the constant first.
  std::vector<int> ipv(static_cast<std::size_t>(q), 2);
  // This code keeps the dependent variable out of the pivots, so that C(1,1) ends as the residual
  // sum of squares.
  ipv[0] = 10000;
  if (means) ipv[q - 1] = 1;
  std::vector<double> w(static_cast<std::size_t>(q)), d(static_cast<std::size_t>(q));
  float tol = std::max(run.TECH.TOL, 1.0e-15f);
  int left = 0;
  double logdet = 0;
  bool neg = false, posdef = true;
  // Works in place. Afterwards column 1 of C holds the coefficients, the regressors' block the
  // negated inverse, ipv is 0 for an entered variable, and `left` counts those kept out.
  PVTSYM(q, c.data(), ipv.data(), w.data(), d.data(), tol, left, logdet, neg, posdef);
  left = std::max(left, 0);
  // With 20 cases, an intercept and three regressors of which one is left out, dfr = 2, dfe = 17
  // and dft = 19.
  const int dfr = (nvt - 1) - left;
  const int dfe = n - dfr - (means ? 1 : 0);
  const int dft = dfr + dfe;
  // Rounding in the sweep can leave a tiny negative residual for a near-perfect fit.
  const double sse = std::max(c[0], 0.0);
  const double mse = dfe > 0 ? sse / dfe : 0.0;
  const double ssr = std::max(sst - sse, 0.0);
  const double msr = dfr > 0 ? ssr / dfr : 0.0;
  const double F = mse > 0 ? msr / mse : msr;
  const double p = FTAIL(F, dfr, dfe);
  const double r2 = ssr > 0 && sst > 0 ? ssr / sst : 0.0;
  // Equals 1 - (1 - r2) dft / dfe: r2 = 0.5 with dfr = 2 and dfe = 17 gives 0.441.
  const double adj = dfe > 0 ? r2 - (1 - r2) * dfr / dfe : 0.0;
  const double see = dfe > 0 ? std::sqrt(sse / dfe) : 0.0;
  // Coefficients and the inverse of the entered regressors' cross products
  // (regressor k is variable k + 1 of C).
  std::vector<double> coef(static_cast<std::size_t>(ni), 0.0);
  std::vector<char> entered(static_cast<std::size_t>(ni), 0);
  for (int k = 1; k <= ni; ++k) {
    // ipv[0] belongs to the dependent variable, so regressor k is at ipv[k]. One that did not
    // enter keeps coefficient 0 and drops out of the fitted values.
    entered[k - 1] = ipv[k] == 0;
    if (entered[k - 1]) coef[k - 1] = at(c, k + 1, 1);
  }
  // Rows and columns of variables that did not enter stay zero, so they add nothing to the
  // leverages or to HC3.
  std::vector<double> A(static_cast<std::size_t>(ni) * (ni + 1) / 2, 0.0);
  for (int k = 1; k <= ni; ++k)
    for (int j = 1; j <= k; ++j)
      if (entered[k - 1] && entered[j - 1]) A[packed(k, j)] = -at(c, k + 1, j + 1);
  // HC3: per-case weights, X' diag(w) X, then A M A.
  const int pdata = nvt - 1;
  std::vector<double> weights(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(ni));
  for (int r = 0; r < n; ++r) {
    for (int j = 0; j < pdata; ++j) x[j] = in.data[static_cast<std::ptrdiff_t>(j + 1) * in.ld + r];
    if (means) x[ni - 1] = 1.0;
    double fit = 0;
    for (int k = 0; k < ni; ++k) fit += coef[k] * x[k];
    const double e = in.data[r] - fit;
    const double h = std::fabs(QFORM(x.data(), A.data(), ni));
    // A residual of 2 with leverage 0.5 gives (2 / 0.5)^2 = 16. At leverage 1 the divisor
    // vanishes, so such a case gets weight 0.
    weights[r] = h < 1.0 ? (e / (1 - h)) * (e / (1 - h)) : 0.0;
  }
  std::vector<double> M(A.size()), hc(A.size()), mw(static_cast<std::size_t>(ni) * ni * 2);
  // Column 0 of the data is the dependent variable; adding ld skips it.
  ATDAREG(in.data + in.ld, weights.data(), M.data(), in.ld, n, pdata, means);
  std::vector<int> kd(static_cast<std::size_t>(ni));
  INITKD(kd.data(), ni);
  MLPMTX(M.data(), hc.data(), A.data(), kd.data(), ni, mw.data());

  RegressionFit f;
  f.ssr = ssr, f.sse = sse, f.sst = sst, f.msr = msr, f.mse = mse, f.F = F, f.p = p;
  f.r2 = r2, f.adjusted = adj, f.see = see;
  f.dfr = dfr, f.dfe = dfe, f.dft = dft, f.cases = n;
  print_regression_anova(run, f);
  const int y = b.DVLIST[0];
  print_regression_fit(run, f, std::string(8, ' ') + name(run, y));
  print_coefficient_heading(run);
  auto label_of = [&](int k) {
    // Labels are in V-number order; the dependent's takes one place.
    int pos = k;
    // Relies on iv being ascending. With y = 3 and iv = {2, 5}, regressor 1 takes label 1 and
    // regressor 2 takes label 3, because label 2 is the dependent's.
    for (int j = 0; j < k; ++j)
      if (iv[j] > y) {
        pos = k + 1;
        break;
      }
    return in.labels != nullptr ? std::string(in.labels + 8 * (pos - 1), 8) : name(run, iv[k - 1]) + "    ";
  };
  // `head` ends where the variable's name begins.
  auto row = [&](int k, const std::string& head, int v, bool constant) {
    if (!entered[k - 1]) {
      report(run, head + name(run, v) + " *");
      return;
    }
    // A must be scaled by the error variance, while the diagonal of hc is a variance already.
    const double se = std::sqrt(std::fabs(A[packed(k, k)] * mse));
    const double hse = std::sqrt(std::fabs(hc[packed(k, k)]));
    const double bk = coef[k - 1];
    // The slope times sd(x) / sd(y): b = 2 with deviations 1.5 and 6 gives 0.5. sd[k] is regressor
    // k's, since sd[0] is the dependent's.
    print_coefficient_row(run, head + name(run, v), bk, se, hse, !constant,
                          constant ? 0.0 : bk * sd[k] / sd[0], dfe);
  };
  // The intercept is stored last but printed first.
  if (means) row(ni, " INTERCEPT ", 999, true);
  for (int k = 1; k <= pdata; ++k) row(k, " " + label_of(k) + "  ", iv[k - 1], false);
  // Explains the asterisk that `row` prints in place of the numbers.
  if (left > 0) print_tolerance_note(run);
}

}  // namespace zav
