// The binary pattern summary of the CV, RA and RM analyses: every case's
// 0-1 pattern over the pattern variables, compared with the Guttman
// patterns the model implies (ones on the easiest items only), and the
// pattern scores the save step writes.
//
// Items are taken in the order of the model's cumulative probabilities Q
// (ascending), so a Guttman pattern with m ones has the model probability
// Q(m+1) - Q(m). A case's pattern is keyed by its count of ones when it is
// Guttman, else by NB + 1 plus a sum over its ones; the key orders the
// table, but a run of the table is a run of equal patterns, since two
// different non-Guttman patterns can share a key.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "numerics/distributions.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"

namespace zav {

namespace {

constexpr int kShownItems = 100;  // the table shows at most this many items

double& cell(double* X, int ld, int c, int col) { return X[static_cast<std::size_t>(col - 1) * ld + c - 1]; }

// A line to the listing and, when the record is open, to the interface file.
void both(Run& run, bool record, const std::string& text) {
  report(run, text);
  if (record) zvi_line(run, text);
}

// The proportion of cases below (below = true) or at most (false) each
// case's value: value[c] for the n cases, equal values by exact equality.
void empirical(const std::vector<double>& value, bool below, std::vector<double>& out) {
  const std::size_t n = value.size();
  std::vector<double> sorted(value);
  std::sort(sorted.begin(), sorted.end());
  out.resize(n);
  for (std::size_t c = 0; c < n; ++c) {
    const auto at = below ? std::lower_bound(sorted.begin(), sorted.end(), value[c])
                          : std::upper_bound(sorted.begin(), sorted.end(), value[c]);
    out[c] = static_cast<double>(at - sorted.begin()) / static_cast<double>(n);
  }
}

// The correlation c12 / sqrt(c11 c22) of XM2COV's moments.
double correlation(int n, const double* x, const double* y) {
  double means[2], cov[3];
  XM2COV(n, x, y, means, cov);
  return cov[1] / std::sqrt(cov[0] * cov[2]);
}

// Labels and values of one block of items (at most 10 a line).
void item_blocks(Run& run, const std::vector<int>& vnum, const double* values) {
  const int nb = static_cast<int>(vnum.size());
  for (int first = 0; first < nb; first += 10) {
    std::string names, numbers;
    for (int k = first; k < std::min(nb, first + 10); ++k) {
      names += " " + SNGLAB(run, vnum[static_cast<std::size_t>(k)], 0, 1) + "   ";
      numbers += " " + edit_F(values[k], 7, 4);
    }
    report_blank(run);
    report(run, names);
    report(run, numbers);
  }
}

}  // namespace

void XM2COV(int n, const double* x, const double* y, double* means, double* cov) {
  means[0] = means[1] = 0.0;
  cov[0] = cov[1] = cov[2] = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = x[i - 1] - means[0];
    means[0] += d / i;
    cov[0] += d * (x[i - 1] - means[0]);
    const double d2 = y[i - 1] - means[1];
    means[1] += d2 / i;
    cov[1] += d2 * (x[i - 1] - means[0]);
    cov[2] += d2 * (y[i - 1] - means[1]);
  }
  if (n > 1)
    for (int k = 0; k < 3; ++k) cov[k] /= n - 1;
}

int PRPATB(Run& run, int ld, double* X, double* Q, const double* variation, double* LO, double* HI,
           const BinaryPatternInputs& in) {
  const int n = in.n, nb = in.nb, shown = std::min(nb, kShownItems);
  // Item k is the pattern variable at data column column[k]: the model's
  // probabilities come by ascending V number, the items by ascending Q
  // (the last entry, not below any item's, stays last).
  std::vector<int> byv(static_cast<std::size_t>(nb));
  std::iota(byv.begin(), byv.end(), 0);
  std::stable_sort(byv.begin(), byv.end(), [&](int a, int b) { return in.vnums[a] < in.vnums[b]; });
  std::vector<int> vord(static_cast<std::size_t>(nb));
  std::iota(vord.begin(), vord.end(), 0);
  std::stable_sort(vord.begin(), vord.end(), [&](int a, int b) { return Q[a] < Q[b]; });
  std::vector<double> sorted(static_cast<std::size_t>(nb) + 1);
  for (int k = 0; k < nb; ++k) sorted[static_cast<std::size_t>(k)] = Q[vord[static_cast<std::size_t>(k)]];
  sorted[static_cast<std::size_t>(nb)] = Q[nb];
  std::copy(sorted.begin(), sorted.end(), Q);
  std::vector<int> column(static_cast<std::size_t>(nb)), vnum(static_cast<std::size_t>(nb));
  for (int k = 0; k < nb; ++k) {
    column[static_cast<std::size_t>(k)] =
        byv[static_cast<std::size_t>(vord[static_cast<std::size_t>(k)])] + 1;
    vnum[static_cast<std::size_t>(k)] = in.vnums[column[static_cast<std::size_t>(k)] - 1];
  }

  // Intervals of the Guttman patterns and the item weights.
  for (int j = nb; j >= 1; --j) {
    HI[j] = Q[j];
    LO[j] = Q[j - 1];
    Q[j] -= Q[j - 1];
  }
  const double eps = 1.0 / std::max(n, 1000);
  Q[0] = std::max(Q[0], 0.0);
  HI[0] = std::max(Q[0], eps);
  HI[nb] = std::min(HI[nb], 1.0 - eps);
  LO[0] = 0.0;

  // Keys and patterns (in item order) of the cases.
  std::vector<float> key(static_cast<std::size_t>(n));
  std::vector<std::string> pattern(static_cast<std::size_t>(n),
                                   std::string(static_cast<std::size_t>(nb), '0'));
  for (int c = 1; c <= n; ++c) {
    int ones = 0;
    float sum = 0.0F;
    bool guttman = true;
    double previous = 1.0;
    for (int k = 1; k <= nb; ++k) {
      const double x = cell(X, ld, c, column[static_cast<std::size_t>(k - 1)]);
      if (x != 0.0 && x != 1.0) {
        report_blank(run);
        report(run, " PATTERN OF BINARY DATA CANNOT BE PRINTED BECAUSE SOME");
        report(run, " DATA VALUES ARE NEITHER ZERO NOR ONE.");
        return 1;
      }
      if (x == 1.0) {
        ++ones;
        sum += 1.0F + 1.0F / static_cast<float>(k + 1);
        if (previous == 0.0) guttman = false;
        pattern[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(k - 1)] = '1';
      }
      previous = x;
    }
    key[static_cast<std::size_t>(c - 1)] =
        guttman ? static_cast<float>(ones) : static_cast<float>(nb + 1) + sum;
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    return key[ua] != key[ub] ? key[ua] < key[ub] : pattern[ua] < pattern[ub];
  });

  // Heading: the V numbers of the shown items, one digit a row.
  std::string hundreds, tens, units;
  for (int k = 0; k < shown; ++k) {
    const int v = vnum[static_cast<std::size_t>(k)];
    hundreds += v >= 100 ? static_cast<char>('0' + std::min(v / 100, 9)) : ' ';
    tens += v >= 10 ? static_cast<char>('0' + v / 10 % 10) : ' ';
    units += static_cast<char>('0' + v % 10);
  }
  GAJO(run, 0, 0);
  HTMWRI(run, 6);
  report_blank(run);
  const bool record = interface_on(run);
  if (record) zvi_header(run, "BINARY PATTERN SUMMARY", "C132", -1, 1);
  both(run, record, "  SUMMARY OF BINARY PATTERNS FOR" + edit_count(n, 6) + " CASES");
  both(run, record, "");
  both(
      run, record,
      std::string(32, ' ') + "VARIABLES" + (nb > kShownItems ? "   (FIRST 100 OF ORDER PRINTED BELOW)" : ""));
  if (hundreds.find_first_not_of(' ') != std::string::npos)
    both(run, record, std::string(32, ' ') + hundreds);
  both(run, record, " PAT-   #     #   CASE-PERCENT  " + tens);
  both(run, record, " TERN  ONES CASES ACTUAL PRED.  " + units);
  both(run, record, " ----  ---- ----- ------ -----");

  // One row per run of equal patterns.
  int rows = 0, nonguttman = 0;
  for (int i = 0; i < n;) {
    const auto first = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
    int j = i;
    while (j < n && pattern[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])] == pattern[first])
      ++j;
    const int count = j - i;
    const std::string shown_digits = pattern[first].substr(0, static_cast<std::size_t>(shown));
    int ones = 0;
    float predicted = 0.0F;
    if (key[first] <= static_cast<float>(nb)) {
      ones = static_cast<int>(key[first]);
      predicted = static_cast<float>(100.0 * Q[ones]);
    } else {
      ++nonguttman;
      ones = static_cast<int>(std::count(shown_digits.begin(), shown_digits.end(), '1'));
    }
    const float actual = 100.0F * static_cast<float>(count) / static_cast<float>(n);
    both(run, record,
         " " + edit_I(++rows, 4) + edit_I(ones, 6) + edit_I(count, 6) + edit_F(actual, 7, 2) +
             edit_F(predicted, 6, 2) + "  " + shown_digits);
    i = j;
  }
  report_blank(run);
  if (nonguttman > 0) {
    report(run, " THE LAST" + edit_I(nonguttman, 6) + " PATTERN(S) ARE NON-GUTTMAN PATTERNS.");
    report(run, " THEIR PREDICTED PROBABILITIES ARE ZERO.");
  } else {
    report(run, "  ALL PATTERNS ARE GUTTMAN PATTERNS.");
  }
  if (in.quasi) {
    report_blank(run);
    report_blank(run);
    report(run, " QUASI-SIMPLEX SQUARED VARIATION PARAMETERS:");
    item_blocks(run, vnum, variation);
  }
  report_blank(run);
  report_blank(run);
  report(run, " MODEL-BASED WEIGHTS USED TO COMPUTE SCORES FOR EACH PATTERN:");
  item_blocks(run, vnum, Q);

  const int external = run.SAVOPT.SVEXTV;
  if (run.SAVOPT.SVSIMS == 0 && run.SAVOPT.SVQUAS == 0) return 0;
  double r[3] = {0.0, 0.0, 0.0};
  std::vector<int> columns(column);
  GUTTSCR(run, X, ld, in, Q, LO, HI, key.data(), columns.data(), r);
  if (external > 0) {
    std::string name = "V" + std::to_string(external);
    const std::string hat = name;
    name.resize(4, ' ');
    report_blank(run);
    report_blank(run);
    report(run, " FOR EXTERNAL VARIABLE: " + name);
    report(run, " CORRELATIONS OF AST RANK ORDERS AND EXTERNAL VARIABLE RANK ORDERS");
    report(run, " CORRELATION OF SIMBELOW AND EXTBELOW =" + edit_F(r[0], 7, 4));
    report(run, " CORRELATION OF SIMCDF   AND EXTCDF   =" + edit_F(r[1], 7, 4));
    report_blank(run);
    report(run,
           " CORRELATION OF " + name + " AND AST PREDICTED SCORE (" + hat + "HAT) =" + edit_F(r[2], 7, 4));
  }
  return 0;
}

void GUTTSCR(Run& run, double* X, int ld, const BinaryPatternInputs& in, const double* W, const double* LO,
             const double* HI, const float* keys, const int* columns, double* r) {
  const int n = in.n, nb = in.nb, nv = in.nv;
  const double eps = 1.0 / std::max(n, 1000);
  std::vector<double> below(static_cast<std::size_t>(n)), cdf(static_cast<std::size_t>(n)),
      z(static_cast<std::size_t>(n)), total(static_cast<std::size_t>(n), 0.0);
  bool any_nonguttman = false;
  for (int c = 1; c <= n; ++c) {
    const auto i = static_cast<std::size_t>(c - 1);
    for (int k = 0; k < nb; ++k)
      if (cell(X, ld, c, columns[k]) == 1.0) total[i] += 1.0;
    if (keys[i] <= static_cast<float>(nb)) {
      const int m = static_cast<int>(keys[i]);
      below[i] = LO[m];
      cdf[i] = HI[m];
      z[i] = GAUINV(HI[m]);
    } else {
      any_nonguttman = true;
      below[i] = 0.0;
      for (int k = 0; k < nb; ++k)
        if (cell(X, ld, c, columns[k]) == 1.0) below[i] += W[k];
      cdf[i] = -1.0;
      z[i] = 0.0;
    }
  }
  if (any_nonguttman) {
    // A non-Guttman case takes the next larger SIMBELOW of the sample.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return below[static_cast<std::size_t>(a)] < below[static_cast<std::size_t>(b)];
    });
    double bound = 1.0 - eps;
    for (int i = n - 1; i >= 0; --i) {
      const auto c = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
      if (i < n - 1) {
        const double left = below[static_cast<std::size_t>(order[static_cast<std::size_t>(i + 1)])];
        if (below[c] < left) bound = std::max(eps, std::min(bound, left));
      }
      if (cdf[c] == -1.0) {
        cdf[c] = bound;
        z[c] = GAUINV(bound);
      }
    }
  }
  std::vector<double> fourth(static_cast<std::size_t>(n)), fifth, sixth;
  const bool external = run.SAVOPT.SVEXTV > 0;
  if (!external) {
    fourth = total;
    empirical(total, true, fifth);
    empirical(total, false, sixth);
  } else {
    std::vector<double> ext(static_cast<std::size_t>(n));
    for (int c = 1; c <= n; ++c) ext[static_cast<std::size_t>(c - 1)] = cell(X, ld, c, nv);
    empirical(ext, true, fifth);
    empirical(ext, false, sixth);
    r[0] = correlation(n, below.data(), fifth.data());
    double means[2], cov[3];
    XM2COV(n, cdf.data(), sixth.data(), means, cov);
    r[1] = cov[1] / std::sqrt(cov[0] * cov[2]);
    const double slope = r[1] * std::sqrt(cov[2] / cov[0]), intercept = means[1] - slope * means[0];
    std::vector<double> sorted(ext);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c) {
      const double h = std::clamp(intercept + slope * cdf[c], 0.0, 1.0);
      const int rank = std::clamp(static_cast<int>(std::ceil(n * h)), 1, n);
      fourth[c] = sorted[static_cast<std::size_t>(rank - 1)];
    }
    r[2] = correlation(n, ext.data(), fourth.data());
  }
  const std::vector<double>* out[6] = {&below, &cdf, &z, &fourth, &fifth, &sixth};
  for (int j = 0; j < 6; ++j)
    for (int c = 1; c <= n; ++c) cell(X, ld, c, nv + 1 + j) = (*out[j])[static_cast<std::size_t>(c - 1)];
}

}  // namespace zav
