// Hawkins' test of homogeneity of means and covariances across the
// missing-data patterns (COUNTG, HAWKINS); Hawkins (1981), Technometrics
// 23, 105.
//
// Under homogeneity every pattern j of n_j cases shares one mean and one
// covariance matrix. With S the pooled within-pattern covariance matrix
// (divisor n - g over the g kept patterns of n cases) and D_i the
// squared Mahalanobis distance of case i from its pattern's mean in S,
// w = n_j D_i is, for one variable, n_j e^2 / s^2 and the statistic
//   F_i = (n - g - p) w / (p ((n_j - 1)(n - g) - w))
// is the squared externally studentised residual of the one-way analysis
// by pattern, (n - g - 1) e^2 / ((1 - 1/n_j) SSE - e^2), F(p, n - g - p)
// under normality; so its tail probabilities are uniform and its values
// share one distribution across the patterns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "categorical/categorical.h"
#include "datain/sample_moments.h"
#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"

namespace zav {

int COUNTG(std::int32_t* ends, int patterns, std::int32_t* kept_ends, int& largest) {
  int g = 0, total = 0, previous = 0;
  largest = 0;
  for (int k = 0; k < patterns; ++k) {
    const int size = ends[k] - previous;
    previous = ends[k];
    if (size > kHawkinsMinimumPattern) {
      total += size;
      kept_ends[g++] = total;
      largest = std::max(largest, size);
    } else {
      ends[k] = -ends[k];
    }
  }
  return g;
}

namespace {

// The case at 0-based row r of the pattern-sorted matrix, variable v.
double value_at(const IncompleteData& d, int r, int v) {
  return d.cases[static_cast<std::size_t>(v) * d.ld + static_cast<std::size_t>(r)];
}

}  // namespace

int HAWKINS(Run& run, const IncompleteData& d, std::int32_t* ends, int p, HawkinsResult& out) {
  const int patterns = d.patterns.count;
  out.kept_ends.assign(static_cast<std::size_t>(std::max(patterns, 1)), 0);
  out.F.clear();
  out.tail.clear();
  out.cases = 0;
  int largest = 0;
  int g = COUNTG(ends, patterns, out.kept_ends.data(), largest);
  auto restore = [&]() {
    for (int k = 0; k < patterns; ++k) ends[k] = std::abs(ends[k]);
  };
  if (g <= 1) {
    restore();
    out.kept_ends.resize(static_cast<std::size_t>(std::max(g, 0)));
    return g;
  }
  const int n = out.kept_ends[g - 1];
  out.cases = n;
  out.kept_ends.resize(static_cast<std::size_t>(g));
  // Too few cases for the denominator degrees of freedom: F would be 0/0.
  if (n - g - p < 1) {
    restore();
    out.kept_ends.clear();
    out.cases = 0;
    return 0;
  }
  // 2. The pooled within-pattern sums of squares and cross-products.
  const std::size_t p2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  std::vector<double> S(p2, 0.0), block(p2), mean(p);
  int previous = 0;
  for (int k = 0; k < patterns; ++k) {
    const int last = std::abs(ends[k]);
    if (ends[k] > 0) XMCOV(run, d.ld, last - previous, p, d.cases + previous, mean.data(), block.data(), 0.0);
    if (ends[k] > 0)
      for (std::size_t e = 0; e < p2; ++e) S[e] += block[e];
    previous = last;
  }
  for (double& e : S) e /= n - g;
  // 3. Its inverse.
  const int code = invert_packed(run, p, S.data(), "HOMOGNTY");
  if (code == 1) {
    restore();
    out.kept_ends.clear();
    return -1;
  }
  // 4. Each kept case's F value and its upper tail.
  out.F.reserve(static_cast<std::size_t>(n));
  out.tail.reserve(static_cast<std::size_t>(n));
  std::vector<double> dev(p);
  previous = 0;
  for (int k = 0; k < patterns; ++k) {
    const int last = std::abs(ends[k]);
    if (ends[k] > 0) {
      const int nj = last - previous;
      double unused2 = 0, unused3 = 0, unused4 = 0;
      for (int v = 0; v < p; ++v) {
        double count = 0;
        for (int r = previous; r < last; ++r) {
          MOMNTS(value_at(d, r, v), count, 1, mean[v], unused2, unused3, unused4);
          count += 1;
        }
      }
      for (int r = previous; r < last; ++r) {
        for (int v = 0; v < p; ++v) dev[v] = value_at(d, r, v) - mean[v];
        const double w = nj * QFORM(dev.data(), S.data(), p);
        const double F = (n - g - p) * w / (p * ((nj - 1.0) * (n - g) - w));
        out.F.push_back(F);
        out.tail.push_back(FTAIL(F, p, n - g - p));
      }
    }
    previous = last;
  }
  // 5.
  restore();
  return g;
}

}  // namespace zav
