// The rank tests of the nonparametric run (see nonparametric_tests.h).
#include "statistics/nonparametric_tests.h"

#include <algorithm>
#include <cmath>

#include "datasheet/data_access.h"
#include "statistics/library/statistics_library.h"

namespace nonparametric {

namespace {

// The cases of a pair with both values present.
void usable_pairs(const double* x, const double* y, int N, std::vector<double>& a, std::vector<double>& b) {
  // The outputs are refilled from empty and grow together, so a[k] and b[k] belong to the same
  // case. The tests that rank or compare the two columns rely on that.
  a.clear();
  b.clear();
  for (int c = 0; c < N; ++c) {
    if (is_missing_marker(x[c]) || is_missing_marker(y[c])) continue;
    a.push_back(x[c]);
    b.push_back(y[c]);
  }
}

// Ranks in place (mean ranks for ties); the sum of t^3 - t.
double rank_in_place(std::vector<double>& values) {
  // rank_values gets one scratch index per value. The values themselves are overwritten by their
  // ranks, so a caller that still needs signs or group numbers must have stored them beforehand,
  // in the same order.
  std::vector<std::int32_t> index(values.size());
  return rank_values(values.data(), static_cast<int>(values.size()), index.data());
}

// The two-tailed normal probability of z with z^2 = c.
double two_tailed_normal(double c) { return chi_square_probability(c, 1); }

}  // namespace

// Only the signs of the differences count. The smaller of the two sign counts gives an exact
// binomial tail up to 100 nonzero differences and a normal approximation above that.
SignTestResult SignTestPair(const double* x, const double* y, int N) {
  SignTestResult r;
  int negative = 0;
  for (int c = 0; c < N; ++c) {
    if (is_missing_marker(x[c]) || is_missing_marker(y[c])) continue;
    const double d = x[c] - y[c];
    if (d == 0.0) continue;
    ++r.nonzero;
    if (d > 0.0)
      ++r.positive;
    else
      ++negative;
  }
  const int n = r.nonzero;
  const int k = std::min<int>(r.positive, negative);
  // n - 2k is the larger count minus the smaller, and the 1 is the continuity correction. Counts
  // that differ by at most one, or no nonzero difference at all, leave p at 1.
  const int t = n - 2 * k - 1;
  if (t <= 0) return r;
  if (n <= 100) {
    // The binomial tail by the running product, as exact as doubles allow.
    double term = 1.0, sum = 1.0;
    // Before each pass term is C(n, m - 1), and the factor turns it into C(n, m), so no factorial
    // is formed that could overflow.
    for (int m = 1; m <= k; ++m) {
      term = term * (n + 1 - m) / m;
      sum += term;
    }
    // The exponent n - 1 instead of n doubles the single tail. With 8 positive and 1 negative
    // difference, k = 1, sum = 1 + 9 = 10 and p = 10 / 256 = 0.039.
    r.p = std::pow(0.5, n - 1) * sum;
  } else {
    // The difference of the two counts has variance n when both signs are equally likely, so t * t
    // / n is the squared z. Counts of 84 and 60 give t = 23 and 529 / 144 = 3.67.
    r.p = two_tailed_normal(static_cast<double>(t) * t / n);
  }
  return r;
}

WilcoxonResult WilcoxonPair(const double* x, const double* y, int N) {
  WilcoxonResult r;
  std::vector<double> ranks;
  std::vector<bool> positive;
  for (int c = 0; c < N; ++c) {
    if (is_missing_marker(x[c]) || is_missing_marker(y[c])) continue;
    const double d = x[c] - y[c];
    if (d == 0.0) continue;
    // Ranking replaces the absolute differences, so each sign is kept in a parallel vector at the
    // same position.
    ranks.push_back(std::fabs(d));
    positive.push_back(d > 0.0);
  }
  const int n = static_cast<int>(ranks.size());
  r.nonzero = n;
  if (n <= 1) return r;
  rank_in_place(ranks);
  double plus = 0.0, minus = 0.0;
  for (int k = 0; k < n; ++k) (positive[k] ? plus : minus) += ranks[k];
  r.T = plus < minus ? plus : minus;
  // Equal sums are the least extreme outcome possible, so p stays 1. Below this line T is strictly
  // smaller than the other sum.
  if (plus == minus) return r;
  const double T = r.T;
  // Two ranks add up to at least 3, even when tied, so a sum of at most 2.5 comes from no rank or
  // from a single one. Counting those is exact for every n: n = 6 and T = 2 without ties give c =
  // 3 and p = 3 / 32.
  if (T <= 2.5) {
    double c = 1.0;
    if (T != 0.0)
      for (double rank : ranks)
        if (rank <= T) c += 1.0;
    r.p = std::pow(0.5, n - 1) * c;
  } else if (n > 8) {
    // Under the null hypothesis T has mean n(n+1)/4 and variance n(n+1)(2n+1)/24. For n = 10 and T
    // = 8 that is 19.5 squared over 96.25, about 3.95.
    const double mean = n * (n + 1.0) / 4.0;
    r.p = two_tailed_normal((mean - T) * (mean - T) / ((2.0 * n + 1.0) * n * (n + 1.0) / 24.0));
  } else {
    // Half of the sign patterns of all n differences that are as extreme:
    // those patterns are closed under complement, so the subsets of the
    // first n - 1 suffice.
    const double upper = std::max(plus, minus);
    int count = 0;
    // This branch has n of at most 8, so there are no more than 128 patterns. Mean ranks are
    // multiples of one half, which doubles add without error, so the comparisons with T and upper
    // are exact.
    for (unsigned mask = 0; mask < (1u << (n - 1)); ++mask) {
      double s = 0.0;
      for (int k = 0; k < n - 1; ++k)
        if (mask & (1u << k)) s += ranks[k];
      if (s <= T || s >= upper) ++count;
    }
    r.p = count * std::pow(0.5, n - 1);
  }
  return r;
}

// Every pair of cases is compared, so the time grows with the square of n.
CoefficientResult KendallPair(const double* x, const double* y, int N) {
  CoefficientResult r;
  std::vector<double> a, b;
  usable_pairs(x, y, N, a, b);
  const int n = static_cast<int>(a.size());
  if (n <= 1) return r;
  // 64-bit counts: n(n-1)/2 passes 2^31 from n = 65537 on.
  std::int64_t S = 0, not_tied_x = 0, not_tied_y = 0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const bool y_differs = b[i] != b[j];
      // This count must come before the test on x, because a pair tied only in x still belongs to
      // the y factor of the denominator.
      if (y_differs) ++not_tied_y;
      if (a[i] == a[j]) continue;
      ++not_tied_x;
      if (!y_differs) continue;
      S += ((a[i] < a[j]) == (b[i] < b[j])) ? 1 : -1;
    }
  // A constant column adds nothing to S, so this return also keeps a zero denominator out of the
  // division below.
  if (S == 0) return r;
  r.value =
      static_cast<double>(S) / std::sqrt(static_cast<double>(not_tied_x) * static_cast<double>(not_tied_y));
  // Below 11 cases tau is still returned and only p is marked. Otherwise the argument is tau
  // squared over its null variance 2(2n+5) / (9n(n-1)); n = 20 and tau = 0.5 give 42.75 / 4.5 =
  // 9.5.
  if (n < 11)
    r.p = kNotComputed;
  else
    r.p = two_tailed_normal(9.0 * (n - 1) * r.value * r.value / (4.0 + 10.0 / n));
  return r;
}

CoefficientResult SpearmanPair(const double* x, const double* y, int N) {
  CoefficientResult r;
  std::vector<double> a, b;
  usable_pairs(x, y, N, a, b);
  const int n = static_cast<int>(a.size());
  if (n <= 1) return r;
  const double Tx = rank_in_place(a);
  const double Ty = rank_in_place(b);
  double D = 0.0;
  for (int k = 0; k < n; ++k) D += (a[k] - b[k]) * (a[k] - b[k]);
  // The cast comes first so that the whole product is formed in doubles; n cubed passes the int
  // range from n = 1291 on.
  const double M = static_cast<double>(n) * n * n - n;
  if (Tx == 0.0 && Ty == 0.0) {
    r.value = 1.0 - 6.0 * D / M;
  } else {
    // These are the centred sums of squares of the two rank columns, reduced for ties. A column
    // with a single value has a tie sum equal to M and so gets 0 here.
    const double Sx = (M - Tx) / 12.0, Sy = (M - Ty) / 12.0;
    if (Sx <= 0.0 || Sy <= 0.0) return r;  // a constant column
    r.value = (Sx + Sy - D) / (2.0 * std::sqrt(Sx * Sy));
  }
  const double rho = r.value;
  // The order matters: a rho of 0 gives p = 1 even for few cases, and a perfect rho must be caught
  // before 1 - rho * rho becomes a divisor. With n = 12 and rho = 0.6, F is 3.6 / 0.64 = 5.625.
  if (rho == 0.0)
    r.p = 1.0;
  else if (n < 10)
    r.p = kNotComputed;
  else if (rho * rho >= 1.0)
    r.p = 0.0;
  else
    r.p = f_probability((n - 2) * rho * rho / (1.0 - rho * rho), 1, n - 2);
  return r;
}

CoefficientResult KolmogorovSmirnovPair(const double* x, const double* y, int N) {
  CoefficientResult r;
  std::vector<double> A, B;
  // The columns are filtered separately, so the samples may differ in size and a case may enter
  // only one of them.
  for (int c = 0; c < N; ++c) {
    if (!is_missing_marker(x[c])) A.push_back(x[c]);
    if (!is_missing_marker(y[c])) B.push_back(y[c]);
  }
  const std::size_t nA = A.size(), nB = B.size();
  if (nA < 1 || nB < 1) return r;
  std::sort(A.begin(), A.end());
  std::sort(B.begin(), B.end());
  // At each distinct value both samples step past every value equal to it,
  // so that values shared by the samples widen no gap: D is the largest
  // distance of the two empirical distribution functions.
  std::size_t i = 0, j = 0;
  double D = 0.0;
  // Once one sample is used up its distribution function is 1 and the other can only climb towards
  // it, so no later value could widen the gap.
  while (i < nA && j < nB) {
    const double v = std::min(A[i], B[j]);
    while (i < nA && A[i] == v) ++i;
    while (j < nB && B[j] == v) ++j;
    D = std::max(D, std::fabs(static_cast<double>(i) / nA - static_cast<double>(j) / nB));
  }
  if (D == 0.0) return r;
  r.value = D;
  if (std::min(nA, nB) >= 20)
    r.p = KolmogorovSmirnovTail(D * D * static_cast<double>(nA) * nB / static_cast<double>(nA + nB));
  else
    r.p = kNotComputed;
  return r;
}

double KolmogorovSmirnovTail(double L) {
  // The alternating series converges slowly near 0, where its limit is 1 to within about 3e-8 at
  // this bound. The return also keeps L = 0 out of the division below.
  if (L <= 0.0625) return 1.0;
  // K is chosen so that k * k * L exceeds 10 from the last term on, which puts every dropped
  // exponential below exp(-20). L = 1 gives K = 4.
  const int K = static_cast<int>(std::sqrt(10.0 / L)) + 1;
  double sum = 0.0;
  for (int k = 1; k <= K; ++k) sum += (k % 2 ? 1.0 : -1.0) * std::exp(-2.0 * k * k * L);
  return 2.0 * sum;
}

KruskalWallisResult KruskalWallisVariable(const double* values, const std::int32_t* group, int N, int K) {
  KruskalWallisResult r;
  r.frequencies.assign(static_cast<std::size_t>(K), 0);
  r.rank_sums.assign(static_cast<std::size_t>(K), 0.0);
  std::vector<double> ranks;
  std::vector<std::int32_t> groups;
  for (int c = 0; c < N; ++c) {
    // The range test protects the indexing by group below; such cases enter neither the ranking
    // nor n.
    if (group[c] < 0 || group[c] >= K || is_missing_marker(values[c])) continue;
    ranks.push_back(values[c]);
    groups.push_back(group[c]);
    ++r.frequencies[static_cast<std::size_t>(group[c])];
  }
  const int n = static_cast<int>(ranks.size());
  r.n = n;
  if (n <= 1) return r;
  r.ties = rank_in_place(ranks);
  for (int k = 0; k < n; ++k) r.rank_sums[static_cast<std::size_t>(groups[k])] += ranks[k];
  double sum = 0.0;
  for (int g = 0; g < K; ++g) {
    const double f = r.frequencies[static_cast<std::size_t>(g)];
    if (f <= 0) continue;
    // The deviation is the group's mean rank minus (n + 1) / 2, the mean of all ranks. Empty
    // groups are skipped above, as they have no mean rank.
    const double d = r.rank_sums[static_cast<std::size_t>(g)] / f - (n + 1.0) / 2.0;
    sum += f * d * d;
  }
  r.H = 12.0 / (n * (n + 1.0)) * sum;
  const double M = static_cast<double>(n) * n * n - n;
  // When all values are equal the tie sum reaches M and the divisor would be 0; H is left
  // uncorrected then.
  if (r.ties > 0.0 && r.ties < M) r.H *= M / (M - r.ties);
  return r;
}

std::vector<double> FriedmanRankSums(const std::vector<const double*>& columns, int N,
                                     std::int32_t* complete) {
  const std::size_t p = columns.size();
  std::vector<double> sums(p, 0.0), row(p);
  std::int32_t count = 0;
  for (int c = 0; c < N; ++c) {
    bool present = true;
    // The scan stops at the first missing value, leaving row partly filled with older values. That
    // does no harm because the case is skipped before row is ranked.
    for (std::size_t v = 0; v < p && present; ++v) {
      row[v] = columns[v][c];
      present = !is_missing_marker(row[v]);
    }
    if (!present) continue;
    ++count;
    rank_in_place(row);
    for (std::size_t v = 0; v < p; ++v) sums[v] += row[v];
  }
  if (complete) *complete = count;
  return sums;
}

FriedmanResult FriedmanStatistic(const std::vector<double>& rank_sums, int complete) {
  FriedmanResult r;
  const double k = static_cast<double>(rank_sums.size());
  const double n = complete;
  if (complete < 1 || rank_sums.empty()) return r;
  double squares = 0.0;
  for (double s : rank_sums) squares += s * s;
  // Three columns over 4 cases ranked alike have sums 4, 8 and 12: 12 * 224 / 48 - 48 = 8, and W =
  // 8 / (4 * 2) = 1, full agreement.
  r.Fr = 12.0 * squares / (k * n * (k + 1.0)) - 3.0 * n * (k + 1.0);
  r.df = static_cast<std::int32_t>(rank_sums.size()) - 1;
  // A single column has no degrees of freedom, so W and p keep their defaults instead of dividing
  // by 0.
  if (r.df > 0) {
    r.W = r.Fr / (n * r.df);
    r.p = chi_square_probability(r.Fr, r.df);
  }
  return r;
}

}  // namespace nonparametric
