// The regressions of a CV, RA or RM analysis whose structure carries the
// R, C or L letter. The set-up checks the chain of 0-1 variables and gives
// every block a score column, the proportion of cases with fewer ones in
// the block (its odds s / (1 - s) for ANALYSIS=CV). After the set-up each
// block's score is regressed, without a constant, on the chain variables
// (with two blocks on the other block's variables), printed as the
// /REGRESSION section prints its regression, followed by the model means
// (and for CV the variation parameters) that the equation implies.
//
// The cross products are those of the cases themselves, X'X and X'y
// without centring: the regression has no constant, and the HC3 errors
// are taken from the same cases, so the analysis of variance and the
// coefficients belong to one least squares fit. (Forming them from the
// analysed moments instead centres the regressors of an RM analysis but
// not the score, which is no least squares fit at all.)
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/group_data_reread.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "factor/factor.h"
#include "factor/regression_print.h"
#include "model/matrix_to_analyse.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/data_scratch_layout.h"
#include "report/labels.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 1-based, i >= j
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}

// The model column (1-based) of chain variable k (1-based): after the r
// leading block variables, or else the variable of V-number rank k.
std::vector<int> chain_columns(const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  std::vector<int> cols(static_cast<std::size_t>(c));
  if (in.r > 0) {
    std::iota(cols.begin(), cols.end(), in.r + 1);
    return cols;
  }
  std::vector<int> order(static_cast<std::size_t>(in.nvt));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return in.vnumbers[a] < in.vnumbers[b]; });
  for (int k = 0; k < c; ++k) cols[k] = order[k] + 1;
  return cols;
}

double& cell(const RmScoreInput& in, int row, int col) {  // row 0-based, col 1-based
  return in.data[static_cast<std::ptrdiff_t>(col - 1) * in.ld + row];
}

double at(const std::vector<double>& a, int i, int j) { return i >= j ? a[packed(i, j)] : a[packed(j, i)]; }

// The model column of each list entry (entry % 1000 is the chain index).
std::vector<int> entry_columns(const RmScoreInput& in) {
  const std::vector<int> cols = chain_columns(in);
  const int c = in.nvt - in.r;
  std::vector<int> out(static_cast<std::size_t>(c));
  for (int e = 0; e < c; ++e) {
    const int m = in.blocks[e] % 1000;
    out[e] = in.r > 0 ? in.r + m : cols[m - 1];
  }
  return out;
}

// The split of two blocks: the last list entry before the first one
// (from entry 2 to entry c - 1) of block 2 or later; c - 1 when none is.
int block_split(const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  for (int e = 2; e <= c - 1; ++e)
    if (in.blocks[e - 1] / 1000 >= 2) return e - 1;
  return c - 1;
}

// One block's least squares fit without a constant: the coefficients of
// the model columns (0 where a variable did not enter or was left out),
// their ordinary and HC3 variances, and the analysis of variance.
struct BlockFit {
  RegressionFit fit;
  std::vector<double> b, se, hse;
  std::vector<char> entered, left_out;
  int not_entered = 0;
  double sd_y = 0;
};

BlockFit fit_block(const RmScoreInput& in, int g, const std::vector<char>& left_out, float tol) {
  const int nvt = in.nvt, q = nvt + 1, n = in.n;
  const double* y = in.data + static_cast<std::ptrdiff_t>(nvt + g - 1) * in.ld;
  BlockFit f;
  f.left_out = left_out;
  // X'X, X'y and y'y of the cases.
  std::vector<double> ones(static_cast<std::size_t>(n), 1.0), c(static_cast<std::size_t>(q) * (q + 1) / 2);
  ATDAREG(in.data, ones.data(), c.data(), in.ld, n, nvt, false);
  double ybar = 0, ssy = 0;
  for (int i = 0; i < n; ++i) {
    const double d = y[i] - ybar;
    ybar += d / (i + 1);
    ssy += d * (y[i] - ybar);
  }
  f.sd_y = std::sqrt(ssy / n);
  std::vector<double> cxy(static_cast<std::size_t>(nvt), 0.0);
  for (int j = 0; j < nvt; ++j) {
    const double* x = in.data + static_cast<std::ptrdiff_t>(j) * in.ld;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += y[i] * x[i];
    c[packed(q, j + 1)] = sum;
  }
  const double sst = ssy + n * ybar * ybar;
  c[packed(q, q)] = sst;
  // The sweep: every variable a candidate but those left out, y designated.
  std::vector<int> ipv(static_cast<std::size_t>(q), 1);
  for (int j = 0; j < nvt; ++j)
    if (left_out[j]) ipv[j] = 0;
  ipv[q - 1] = 10000;
  std::vector<double> w(static_cast<std::size_t>(q)), d(static_cast<std::size_t>(q));
  int left = 0;
  double logdet = 0;
  bool neg = false, posdef = true;
  PVTSYM(q, c.data(), ipv.data(), w.data(), d.data(), std::max(tol, 1.0e-15f), left, logdet, neg, posdef);
  f.not_entered = std::max(left, 0);
  f.entered.assign(static_cast<std::size_t>(nvt), 0);
  f.b.assign(static_cast<std::size_t>(nvt), 0.0);
  int dfr = 0;
  for (int j = 0; j < nvt; ++j) {
    f.entered[j] = !left_out[j] && ipv[j] == 0;
    if (!f.entered[j]) continue;
    f.b[j] = at(c, q, j + 1);
    ++dfr;
  }
  RegressionFit& r = f.fit;
  r.dfr = dfr;
  r.dfe = n - dfr;
  r.dft = n;
  r.cases = n;
  r.sst = sst;
  r.sse = std::max(at(c, q, q), 0.0);
  r.mse = r.dfe > 0 ? r.sse / r.dfe : 0.0;
  r.ssr = std::max(sst - r.sse, 0.0);
  r.msr = dfr > 0 ? r.ssr / dfr : 0.0;
  r.F = r.mse > 0 ? std::min(r.msr / r.mse, 9999999.999) : 9999999.999;
  r.p = FTAIL(r.F, dfr, r.dfe);
  r.r2 = r.ssr > 0 && sst > 0 ? r.ssr / sst : 0.0;
  if (r.dfe > 0) {
    r.adjusted = std::max(r.r2 - (1 - r.r2) * dfr / r.dfe, 0.0);
    r.see = std::sqrt(r.sse / r.dfe);
  }
  // The inverse of the entered variables' cross products, and HC3.
  std::vector<double> A(static_cast<std::size_t>(nvt) * (nvt + 1) / 2, 0.0);
  for (int k = 1; k <= nvt; ++k)
    for (int j = 1; j <= k; ++j)
      if (f.entered[k - 1] && f.entered[j - 1]) A[packed(k, j)] = -at(c, k, j);
  std::vector<double> weights(static_cast<std::size_t>(n)), x(static_cast<std::size_t>(nvt));
  for (int i = 0; i < n; ++i) {
    double fitted = 0;
    for (int j = 0; j < nvt; ++j) {
      x[j] = in.data[static_cast<std::ptrdiff_t>(j) * in.ld + i];
      fitted += f.b[j] * x[j];
    }
    const double e = y[i] - fitted;
    const double h = std::fabs(QFORM(x.data(), A.data(), nvt));
    weights[i] = h < 1.0 ? (e / (1 - h)) * (e / (1 - h)) : 0.0;
  }
  std::vector<double> M(A.size()), hc(A.size()), mw(static_cast<std::size_t>(nvt) * nvt * 2);
  ATDAREG(in.data, weights.data(), M.data(), in.ld, n, nvt, false);
  std::vector<int> kd(static_cast<std::size_t>(nvt));
  INITKD(kd.data(), nvt);
  MLPMTX(M.data(), hc.data(), A.data(), kd.data(), nvt, mw.data());
  f.se.assign(static_cast<std::size_t>(nvt), 0.0);
  f.hse.assign(static_cast<std::size_t>(nvt), 0.0);
  for (int j = 1; j <= nvt; ++j) {
    f.se[j - 1] = std::sqrt(std::fabs(A[packed(j, j)] * r.mse));
    f.hse[j - 1] = std::sqrt(std::fabs(hc[packed(j, j)]));
  }
  return f;
}

// The values of list entries lo..hi under their labels, 5 (10 on a wide
// listing) to a line: a line of labels and one headed `row`.
void entry_table(Run& run, const RmRegressionInput& in, int lo, int hi, const std::string& row,
                 const std::vector<double>& value) {
  const int per = run.PRTINF.JPROUT != 0 ? 5 : 10;
  for (int first = lo; first <= hi; first += per) {
    std::string labels = "     VARIABLE   ", values = "     " + row + "  ";
    for (int e = first; e <= std::min(hi, first + per - 1); ++e) {
      labels += "   " + std::string(in.labels + 8 * (in.score.blocks[e - 1] % 1000 - 1), 8);
      values += edit_F(value[e - 1], 11, 4);
    }
    report_blank(run);
    report(run, labels);
    report(run, values);
  }
}

// CEREGR: the model means that block g's equation implies over list
// entries lo..hi (b by model column): for RA and RM the running value 1
// less the coefficients, from the last entry down; for CV the running sums
// of the coefficients (the variation parameters), printed, and then 1 /
// (sum + 1). Under structure 1 the diagonal of OUT (packed over the model
// columns) takes each entry's running value (CV: its running sum), and
// after the last block every later variable of the caller's order shares
// that value with it. Under the other structures OUT is a vector over the
// model columns: CV's coefficient of each entry (the increment of its
// variation parameter), or for RA and RM the running value, which after
// the last block becomes the increment over the entry before it.
void CEREGR(Run& run, const RmRegressionInput& in, const std::vector<int>& columns, int lo, int hi,
            const std::vector<double>& b, bool last) {
  std::vector<double> P(columns.size(), 0.0);
  const bool type1 = in.out != nullptr && in.type == 1;
  const bool vector = in.out != nullptr && in.type != 1;
  auto diagonal = [&](int e) -> double& { return in.out[packed(columns[e - 1], columns[e - 1])]; };
  auto entry = [&](int e) -> double& { return in.out[columns[e - 1] - 1]; };
  if (in.score.code == 10) {
    double sum = 0;
    for (int e = lo; e <= hi; ++e) {
      P[e - 1] = sum += b[columns[e - 1] - 1];
      if (type1) diagonal(e) = sum;
      if (vector) entry(e) = b[columns[e - 1] - 1];
    }
    report_blank(run);
    report(run, " MODEL VARIATION PARAMETERS FROM REGRESSION EQUATION:");
    entry_table(run, in, lo, hi, "  BETA  ", P);
    for (int e = lo; e <= hi; ++e) P[e - 1] = 1.0 / (P[e - 1] + 1.0);
  } else {
    double value = 1.0;
    for (int e = hi; e >= lo; --e) {
      P[e - 1] = value = std::max(value - b[columns[e - 1] - 1], 0.0);
      if (type1) diagonal(e) = value;
      if (vector) entry(e) = value;
    }
    // The increments run down the chain the structure fits. One block's
    // default list is that chain already; a /DEFINE section's list and the
    // C letter's two blocks (which interleave along it) walk the chain's
    // model columns as the caller gives them.
    if (vector && last) {
      auto column = [&](int i) {
        return in.walk != nullptr ? in.walk[i - 1] : in.score.nblocks == 1 ? columns[i - 1] : i;
      };
      for (int i = static_cast<int>(columns.size()); i >= 2; --i)
        in.out[column(i) - 1] = std::max(in.out[column(i) - 1] - in.out[column(i - 1) - 1], 0.0);
    }
  }
  if (type1 && last) {
    const int nvt = in.score.nvt;
    for (int i = 1; i < nvt; ++i) {
      const int vi = in.order != nullptr ? in.order[i - 1] : i;
      for (int j = i + 1; j <= nvt; ++j) {
        const int vj = in.order != nullptr ? in.order[j - 1] : j;
        in.out[packed(std::max(vi, vj), std::min(vi, vj))] = in.out[packed(vi, vi)];
      }
    }
  }
  if (in.means != nullptr)
    for (int e = lo; e <= hi; ++e) in.means[columns[e - 1] - 1] = P[e - 1];
  report_blank(run);
  report(run, " MODEL MEANS FROM REGRESSION EQUATION:");
  entry_table(run, in, lo, hi, "  MEAN  ", P);
}

}  // namespace

bool RMREGR1(Run& run, const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  const std::vector<int> cols = chain_columns(in);
  const double* means = in.moments + packed(in.nvt, in.nvt) + 1;
  // The chain in ascending order of its probability of 0 (CV: of the
  // coefficient's share d / (d + 1)).
  std::vector<double> d(static_cast<std::size_t>(c));
  for (int k = 0; k < c; ++k) {
    const int v = cols[k];
    const double diag = in.moments[packed(v, v)];
    d[k] = in.code == 12 ? 1.0 - means[v - 1] : in.code == 10 ? diag / (diag + 1.0) : 1.0 - diag;
  }
  std::vector<int> chain(static_cast<std::size_t>(c));
  std::iota(chain.begin(), chain.end(), 0);
  std::stable_sort(chain.begin(), chain.end(), [&](int a, int b) { return d[a] < d[b]; });
  for (int i = 0; i < in.n; ++i)
    for (const int k : chain) {
      const double x = cell(in, i, cols[k]);
      if (x == 0.0 || x == 1.0) continue;
      if (SHOWMSG(run, 1, 410)) {
        report_blank(run);
        report(run, " *** ERROR *** VARIABLE V" + edit_I(in.vnumbers[cols[k] - 1], 3) +
                        " HAS VALUES OTHER THAN 0 AND 1.");
      }
      run.NERR += 1;
      return false;
    }
  RMREGD(in);
  return true;
}

void RMREGD(const RmScoreInput& in) {
  const int c = in.nvt - in.r;
  const std::vector<int> cols = chain_columns(in);
  std::size_t next = 0;
  for (int g = 1; g <= in.nblocks; ++g) {
    // Block g: the next entry, and those after it while their block number
    // is at most g.
    std::vector<int> members;
    while (next < static_cast<std::size_t>(c) && (members.empty() || in.blocks[next] / 1000 <= g))
      members.push_back(in.blocks[next++] % 1000);
    std::vector<int> count(static_cast<std::size_t>(in.n), 0);
    for (int i = 0; i < in.n; ++i)
      for (const int m : members)
        if (cell(in, i, in.r > 0 ? in.r + m : cols[m - 1]) == 1.0) ++count[i];
    // The share of the cases with fewer ones.
    std::vector<int> sorted(count);
    std::sort(sorted.begin(), sorted.end());
    const int column = in.r > 0 ? g : c + g;
    for (int i = 0; i < in.n; ++i) {
      const auto below = std::lower_bound(sorted.begin(), sorted.end(), count[i]) - sorted.begin();
      const double s = static_cast<double>(below) / in.n;
      cell(in, i, column) = in.code == 10 ? s / (1.0 - s) : s;
    }
  }
}

void RMREGR2(Run& run, const RmRegressionInput& in) {
  const RmScoreInput& d = in.score;
  const int nvt = d.nvt, c = nvt - d.r, n = d.nblocks;
  const std::vector<int> columns = entry_columns(d);
  const int split = n == 2 ? block_split(d) : 0;
  if (n == 2) {
    report_blank(run);
    report_blank(run);
    report(run, " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS");
    report(run, "     CALCULATED FROM THE INDEPENDENT VARIABLES IN THE OTHER REGRESSION.");
  }
  for (int g = 1; g <= n; ++g) {
    // With two blocks, regression 1 takes entries split+1..c, regression 2
    // entries 1..split; the others stay out of the equation.
    const int lo = n == 2 && g == 1 ? split + 1 : 1;
    const int hi = n == 2 && g == 2 ? split : c;
    std::vector<char> left_out(static_cast<std::size_t>(nvt), 0);
    if (n == 2)
      for (int e = 1; e <= c; ++e)
        if (e < lo || e > hi) left_out[columns[e - 1] - 1] = 1;
    const BlockFit f = fit_block(d, g, left_out, in.tol);
    print_regression_anova(run, f.fit);
    print_regression_fit(run, f.fit, d.code == 10 ? "  ODSRATIO" : "  EMPBELOW");
    print_coefficient_heading(run);
    for (int e = 1; e <= c; ++e) {
      const int j = columns[e - 1] - 1;
      if (f.left_out[j]) continue;
      const std::string head = " " + std::string(in.labels + 8 * (d.blocks[e - 1] % 1000 - 1), 8) + "  " +
                               SNGLAB(run, d.vnumbers[j], 0, 2);
      if (!f.entered[j]) {
        report(run, head + " *");
        continue;
      }
      const double stand = f.sd_y > 0 ? f.b[j] * in.sds[j] / f.sd_y : 0.0;
      print_coefficient_row(run, head, f.b[j], f.se[j], f.hse[j], true, stand, f.fit.dfe);
    }
    if (f.not_entered > 0) print_tolerance_note(run);
    CEREGR(run, in, columns, lo, hi, f.b, g == n);
  }
}

namespace {

// The fitting order of the current group: the one kept for it, else the
// last one computed.
const std::vector<std::int32_t>& group_fitting_order(const Run& run) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const std::size_t g = static_cast<std::size_t>(std::max(run.IGROUP, 1));
  if (cv.GroupFittingOrders.size() >= g && !cv.GroupFittingOrders[g - 1].empty())
    return cv.GroupFittingOrders[g - 1];
  return cv.FittingOrder;
}

// The Phi code of the variance that each model column's variable adds to
// the chain under structure 2 (the independent F of its own number) or 3
// (its own E; the variable that leads the chain as an independent V, its
// variance), 0 where there is none. Structure 4 fits the successive
// differences along the fitting order, each the variable's own F plus its
// error: of a chain of 0-1 items the differences are disjoint, so that
// the F's variance is the increment, as under structure 2.
std::vector<int> increment_codes(const Run& run, const std::int32_t* isp, const std::int32_t* vnumbers,
                                 int nvt, int type) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> codes(static_cast<std::size_t>(nvt), 0);
  for (int i = 1; i <= nvt; ++i) {
    const int v = vnumbers[i - 1];
    int x = 0;
    if (i > b.NDV) {
      x = i - b.NDV;
    } else if (type == 2 || type == 4) {
      for (int k = 0; k < b.NIF && x == 0; ++k)
        if (b.IFLIST[k] == v) x = b.NIV + k + 1;
    } else {
      for (int k = 0; k < b.NE && x == 0; ++k)
        if (b.ELIST[k] == v) x = b.NIV + b.NIF + k + 1;
    }
    if (x > 0) codes[static_cast<std::size_t>(i - 1)] = isp[packed(x, x)];
  }
  return codes;
}

// The Phi code of the factor of each model column's variable (its
// independent F in the variable's equation), 0 where it has none.
std::vector<int> factor_columns(const Run& run, const std::int32_t* isg, int nvt) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> f(static_cast<std::size_t>(nvt), 0);
  for (int i = 1; i <= nvt && i <= b.NDV; ++i)
    for (int k = b.NIV + 1; k <= b.NIV + b.NIF; ++k)
      if (isg[static_cast<std::ptrdiff_t>(k - 1) * b.M + (i - 1)] != 0) {
        f[i - 1] = k;
        break;
      }
  return f;
}

// The N letter's models of structures 2 and 3 measure each variable by a
// free loading on a factor of its own number (V_v = *F_v), the chain
// running along the factors: under structure 2 each factor the sum of
// the independent F's of its own place and the places before it in the
// order, under structure 3 the chain's first factor independent and each
// later one the one before it plus its own D. The variance each variable
// adds (the independent F of its place, or the first factor's, or its D)
// takes the variable's increment, as without the letter; each loading
// takes 1, the value the structure fixes without the letter, so that the
// fit at these values is the structure's without it. The constraints the
// letter generates on the named quantities are not imposed at these
// values (as under structure 1 with the letter).
void named_quantities(Run& run, const RmPassArrays& a, const std::int32_t* vnumbers, int nvt, int type,
                      const std::vector<double>& out) {
  const BWVarsRecord& b = run.BWVARS;
  const std::int32_t* isb = a.isg + static_cast<std::ptrdiff_t>(b.M) * b.N;
  for (int i = 1; i <= nvt && i <= b.NDV; ++i) {
    const int v = vnumbers[i - 1];
    int x = 0;
    if (type == 2) {
      x = i <= b.NIF ? b.NIV + i : 0;
    } else {
      for (int k = 0; k < b.NIF && x == 0; ++k)
        if (b.IFLIST[k] == v) x = b.NIV + k + 1;
      for (int k = 0; k < b.ND && x == 0; ++k)
        if (b.DLIST[k] == v) x = b.NIV + b.NIF + b.NE + k + 1;
    }
    const int variance = x > 0 ? a.isp[packed(x, x)] : 0;
    if (variance > 0 && variance <= b.NFPHI) a.ce[variance - 1] = out[static_cast<std::size_t>(i - 1)];
    // The loading: on an independent F (Gamma) or a dependent one (Beta,
    // whose values the run holds negated).
    for (int k = b.NIV + 1; k <= b.NIV + b.NIF; ++k) {
      const int code = a.isg[static_cast<std::ptrdiff_t>(k - 1) * b.M + (i - 1)];
      if (code > 0 && code <= b.NFGAM) a.ce[b.NFPHI + code - 1] = 1.0;
    }
    for (int k = b.NDV + 1; k <= b.M; ++k) {
      const int code = isb[static_cast<std::ptrdiff_t>(k - 1) * b.M + (i - 1)];
      if (code > 0 && code <= b.NFBET) a.ce[b.NFPHI + b.NFGAM + code - 1] = -1.0;
    }
  }
}

// The column of V999 among the independent variables, 0 without it.
int constant_column(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  for (int k = 1; k <= b.NIV; ++k)
    if (b.IVLIST[k - 1] == 999) return k;
  return 0;
}

}  // namespace

int regression_blocks(const CvRmSettingsRecord& cv) { return cv.CvC || cv.RmC ? 2 : 1; }

std::vector<std::int32_t> rm_block_list(Run& run, int n, int blocks) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<std::int32_t> vnumbers(static_cast<std::size_t>(b.NDV + b.NIV + 1), 0);
  SETDX(run, vnumbers.data());
  // The V-number rank of each model position, then the ranks in the
  // fitting order (model positions, 1-based), or in V-number order.
  std::vector<int> by_number(static_cast<std::size_t>(n));
  std::iota(by_number.begin(), by_number.end(), 0);
  std::stable_sort(by_number.begin(), by_number.end(),
                   [&](int x, int y) { return vnumbers[x] < vnumbers[y]; });
  std::vector<std::int32_t> rank_of(static_cast<std::size_t>(n)), ranks(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) rank_of[by_number[k]] = k + 1;
  const std::vector<std::int32_t>& order = group_fitting_order(run);
  bool fitting = static_cast<int>(order.size()) >= n;
  for (int k = 0; k < n && fitting; ++k) fitting = order[k] >= 1 && order[k] <= n;
  // The user's order (CVORDR) already holds ranks among the model's V
  // numbers; a computed order holds places in S, the model order, which
  // differ from them when the chain's first variable is an independent V.
  const bool user_order = (b.IANALY == 10 ? run.CVSWFR : run.RMSWFR) == 0;
  for (int k = 0; k < n; ++k) ranks[k] = fitting ? (user_order ? order[k] : rank_of[order[k] - 1]) : k + 1;
  std::vector<std::int32_t> codes(static_cast<std::size_t>(n));
  NSPGEN(n, blocks, ranks.data(), codes.data());
  return codes;
}

std::vector<std::int32_t> rm_group_blocks(Run& run, int n, int blocks) {
  const std::vector<std::vector<std::int32_t>>& defined = run.CvRmSettings.GroupDefinedBlocks;
  const std::size_t g = static_cast<std::size_t>(std::max(run.IGROUP, 1));
  if (defined.size() >= g && static_cast<int>(defined[g - 1].size()) >= n)
    return std::vector<std::int32_t>(defined[g - 1].begin(), defined[g - 1].begin() + n);
  return rm_block_list(run, n, blocks);
}

void rm_pass_regressions(Run& run, const RmPassArrays& a) {
  const BWVarsRecord& b = run.BWVARS;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if (run.IndependencePass || b.IANALY < 10 || b.IANALY > 12 || !(cv.CvR || cv.RmR || cv.CvC || cv.RmC))
    return;
  const int unit = run.IOUNIT.scratch29;
  if (run.SPECIFICATIONS.INDATA != 3 || !run.units.is_open(unit)) return;
  // The group file's cases (the measured variables in model order) and
  // their univariate table, whose second column holds the standard
  // deviations in ascending variable order.
  const int nvt = b.NV, nv = b.NCASEV, nm = b.NVOBS;
  const std::int32_t kept_cases = run.SPECIFICATIONS.KNNN;
  GroupDataArea area;
  area.nvt = area.nvm = nvt;
  area.nv = nv;
  area.want_categorical = false;
  rewind_group_file(run, unit);
  READDA(run, area, unit);
  const int N = area.ncases;
  std::vector<double> X, means(static_cast<std::size_t>(std::max(nvt, 1))), table;
  if (area.ok && N > 0) {
    X.assign(static_cast<std::size_t>(N) * (std::max(nv, nm) + 1), 0.0);
    table.assign(static_cast<std::size_t>(std::max(nvt, 1)) * 5, 0.0);
    area = GroupDataArea{};
    area.nvt = area.nvm = nvt;
    area.nv = nv;
    area.ld = N;
    area.want_categorical = false;
    area.cases = X.data();
    area.means = means.data();
    area.statistics = table.data();
    rewind_group_file(run, unit);
    READDA(run, area, unit);
  }
  run.units.rewind(unit);
  run.SPECIFICATIONS.KNNN = kept_cases;
  if (!area.ok || N <= 0) return;
  std::vector<std::int32_t> vnumbers(static_cast<std::size_t>(b.NDV + b.NIV + 1), 0);
  SETDX(run, vnumbers.data());
  std::vector<int> rank(static_cast<std::size_t>(nm));
  std::iota(rank.begin(), rank.end(), 0);
  std::stable_sort(rank.begin(), rank.end(), [&](int x, int y) { return vnumbers[x] < vnumbers[y]; });
  std::vector<double> sds(static_cast<std::size_t>(nm), 0.0);
  if (data_scratch_layout(run, true, nv, nvt, 0).statistics) {
    for (int k = 0; k < nm; ++k) sds[rank[k]] = table[static_cast<std::size_t>(nvt) + k];
  } else {
    // A generated replication's group file has no univariate table: the
    // same standard deviations (divisor N) from its cases.
    for (int j = 0; j < nm; ++j) {
      const double* x = X.data() + static_cast<std::size_t>(j) * N;
      double mean = 0.0, ss = 0.0;
      for (int i = 0; i < N; ++i) mean += x[i] / N;
      for (int i = 0; i < N; ++i) ss += (x[i] - mean) * (x[i] - mean);
      sds[static_cast<std::size_t>(j)] = std::sqrt(ss / N);
    }
  }
  RmRegressionInput in;
  in.score.data = X.data();
  in.score.ld = N;
  in.score.n = N;
  in.score.nvt = nm;
  in.score.code = b.IANALY;
  in.score.vnumbers = vnumbers.data();
  const int blocks_count = regression_blocks(cv);
  const std::vector<std::int32_t> blocks = rm_group_blocks(run, nm, blocks_count);
  in.score.blocks = blocks.data();
  in.score.nblocks = blocks_count;
  // A /DEFINE section's list walks the chain in its statements' order,
  // and the C letter's two blocks each along its own items: the
  // increments are still taken down the fitting order, which the model's
  // pattern follows (the default list's own order, by model column: the
  // fitting order of a user's order holds V-number ranks, and the
  // chain's first variable, an independent V under structure 3, comes
  // last in the model order).
  const std::vector<std::int32_t> by_default = rm_block_list(run, nm, 1);
  std::vector<std::int32_t> walk;
  if (blocks_count != 1 || blocks != by_default) {
    RmScoreInput chain = in.score;
    chain.blocks = by_default.data();
    for (const int column : entry_columns(chain)) walk.push_back(column);
    in.walk = walk.data();
  }
  const std::string blank(8 * static_cast<std::size_t>(nm), ' ');
  in.labels = a.labels != nullptr ? a.labels : blank.data();
  in.sds = sds.data();
  in.tol = run.TECH.TOL;
  in.type = b.IANALY == 10 ? cv.CvForm : cv.RmForm;
  std::vector<double> out(static_cast<std::size_t>(nm) * (nm + 1) / 2, 0.0);
  std::vector<double> model_means(static_cast<std::size_t>(nm), 0.0);
  in.out = out.data();
  in.means = model_means.data();
  const std::vector<std::int32_t>& fitting = group_fitting_order(run);
  if (static_cast<int>(fitting.size()) >= nm) in.order = fitting.data();
  // The score column is a function of the chain alone: the set-up's
  // check passed on these cases, so RMREGD gives the column it wrote.
  RMREGD(in.score);
  RMREGR2(run, in);
  // Structure 1's parameters are the variances and covariances of the
  // variables' factors: each free one takes its element of OUT; structures
  // 2 and 3 add one variance a variable along the chain, which takes the
  // variable's increment. An RM analysis then takes its means from them
  // through the constraints.
  if (a.ce == nullptr || a.isp == nullptr || a.isg == nullptr) return;
  if ((in.type == 2 || in.type == 3) && run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0) {
    named_quantities(run, a, vnumbers.data(), nm, in.type, out);
    return;
  }
  if (in.type >= 2 && in.type <= 4) {
    const std::vector<int> codes = increment_codes(run, a.isp, vnumbers.data(), nm, in.type);
    for (int i = 0; i < nm; ++i)
      if (codes[i] > 0 && codes[i] <= b.NFPHI) a.ce[codes[i] - 1] = out[i];
    // Structure 4's constraints hold the errors alone, so an RM analysis's
    // intercepts (on V999) are free: each takes its variable's model mean.
    if (in.type == 4 && b.IANALY == 12) {
      const int constant = constant_column(run);
      for (int i = 0; i < nm && i < b.NDV && constant > 0; ++i) {
        const int code = a.isg[static_cast<std::ptrdiff_t>(constant - 1) * b.M + i];
        if (code > 0 && code <= b.NFGAM) a.ce[b.NFPHI + code - 1] = model_means[static_cast<std::size_t>(i)];
      }
    }
    if (in.type != 4 && b.IANALY == 12 && a.constraints != nullptr) CEMEAN(run, a.ce, a.constraints);
    return;
  }
  if (in.type != 1) return;
  const std::vector<int> f = factor_columns(run, a.isg, nm);
  for (int i = 1; i <= nm; ++i)
    for (int j = 1; j <= i; ++j) {
      if (f[i - 1] == 0 || f[j - 1] == 0) continue;
      const int hi = std::max(f[i - 1], f[j - 1]), lo = std::min(f[i - 1], f[j - 1]);
      const int code = a.isp[packed(hi, lo)];
      if (code > 0 && code <= b.NFPHI) a.ce[code - 1] = out[packed(i, j)];
    }
  if (b.IANALY == 12 && a.constraints != nullptr) CEMEAN(run, a.ce, a.constraints);
}

}  // namespace zav
