// Available-case (pairwise-present) moments of incomplete data (RAWMIS) and
// the substitution of a value for every missing one (IMPUTE).
//
// Each variable's mean and central moments come from the cases where it is
// observed, through the running updates of MOMNTS/MOMWTS. The covariance of
// a pair (j, k) is taken over the cases observed on both, about the means
// of j and of k over those same cases:
//   cov(j, k) = sum w (x_j - m_j|jk)(x_k - m_k|jk) / n_jk,
// n_jk the number of such cases, also for weighted data.
#include <algorithm>
#include <cmath>
#include <vector>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

long packed(int i, int j) { return static_cast<long>(i) * (i - 1) / 2 + j - 1; }

}  // namespace

void RAWMIS(Run&, const double* DATA, int LD, int ncases, int q, int model, bool augmented, bool weighted,
            const MissingPatterns& pt, AvailableCaseMoments& out) {
  const int cnst = augmented ? model + 1 : 0;
  const long q2 = static_cast<long>(q) * (q + 1) / 2;
  // Case column of moment variable m (0 for the constant).
  std::vector<int> column(q + 1, 0);
  for (int m = 1; m <= q; ++m) column[m] = m == cnst ? 0 : (cnst > 0 && m > cnst ? m - 1 : m);
  auto value = [&](int r, int m) { return DATA[static_cast<long>(column[m] - 1) * LD + r - 1]; };

  std::fill(out.Means, out.Means + q, 0.0);
  std::fill(out.Variances, out.Variances + q, 0.0);
  std::fill(out.Third, out.Third + q, 0.0);
  std::fill(out.Fourth, out.Fourth + q, 0.0);
  std::fill(out.PairCounts, out.PairCounts + q2, 0);
  if (weighted && out.PairWeights) std::fill(out.PairWeights, out.PairWeights + q2, 0.0);
  std::fill(out.PairMeans, out.PairMeans + static_cast<long>(q) * q, 0.0);
  std::fill(out.Covariances, out.Covariances + q2, 0.0);
  out.UsedCases = 0;
  out.WeightTotal = 0;

  std::vector<int> flags(static_cast<std::size_t>(std::max(pt.columns, 1)), 0);
  std::vector<char> observed(q + 1, 0);
  std::vector<double> wsum(q + 1, 0.0);  // each variable's weight total so far
  // Walks the used cases pattern by pattern: f(row, weight) with the
  // observed flags of the row's pattern in `observed`.
  auto each_case = [&](auto&& f) {
    int first = 1;
    for (int p = 1; p <= pt.count; ++p) {
      const int last = std::min(pt.ends[p - 1], ncases);
      TENBIN(pt.bits + static_cast<long>(p - 1) * pt.words, flags.data(), pt.columns, pt.words);
      for (int m = 1; m <= q; ++m) observed[m] = m != cnst && flags[column[m] - 1] != 0;
      const bool weight_seen = !weighted || flags[pt.weight_column - 1] != 0;
      for (int r = first; r <= last && weight_seen; ++r) {
        const double w = weighted ? DATA[static_cast<long>(pt.weight_column - 1) * LD + r - 1] : 1.0;
        if (weighted && !(w > 0 && w < MissingDataMark)) continue;
        f(r, w);
      }
      first = last + 1;
    }
  };

  // First pass: running moments, pair counts and pairwise sums.
  each_case([&](int r, double w) {
    ++out.UsedCases;
    out.WeightTotal += w;
    for (int j = 1; j <= q; ++j) {
      if (!observed[j]) continue;
      const double xj = value(r, j);
      double m3 = out.Third[j - 1], m4 = out.Fourth[j - 1];
      if (weighted) {
        MOMWTS(xj, w, wsum[j], 2, out.Means[j - 1], out.Variances[j - 1], m3, m4);
        wsum[j] += w;
      } else {
        MOMNTS(xj, out.PairCounts[packed(j, j)], 4, out.Means[j - 1], out.Variances[j - 1], m3, m4);
      }
      out.Third[j - 1] = m3;
      out.Fourth[j - 1] = m4;
      for (int k = 1; k <= j; ++k) {
        if (!observed[k]) continue;
        ++out.PairCounts[packed(j, k)];
        if (weighted && out.PairWeights) out.PairWeights[packed(j, k)] += w;
        if (k == j) continue;
        out.PairMeans[static_cast<long>(j - 1) * q + k - 1] += w * value(r, k);
        out.PairMeans[static_cast<long>(k - 1) * q + j - 1] += w * xj;
      }
    }
  });
  for (int j = 1; j <= q; ++j)
    for (int k = 1; k <= q; ++k) {
      double& pm = out.PairMeans[static_cast<long>(k - 1) * q + j - 1];
      if (j == k) {
        pm = out.Means[j - 1];
        continue;
      }
      const long jk = packed(std::max(j, k), std::min(j, k));
      const double div = weighted && out.PairWeights ? out.PairWeights[jk] : out.PairCounts[jk];
      if (div > 0) pm /= div;
    }
  auto pair_mean = [&](int j, int k) { return out.PairMeans[static_cast<long>(k - 1) * q + j - 1]; };

  // Second pass: cross-products about the pairwise means; with weights also
  // the third and fourth moment sums of sqrt(w)(x - mean).
  if (weighted) {
    std::fill(out.Third, out.Third + q, 0.0);
    std::fill(out.Fourth, out.Fourth + q, 0.0);
  }
  each_case([&](int r, double w) {
    const double s = std::sqrt(w);
    for (int j = 1; j <= q; ++j) {
      if (!observed[j]) continue;
      const double xj = value(r, j);
      for (int k = 1; k <= j; ++k) {
        if (!observed[k]) continue;
        out.Covariances[packed(j, k)] += w * (value(r, k) - pair_mean(k, j)) * (xj - pair_mean(j, k));
      }
      if (weighted) {
        const double t = s * (xj - out.Means[j - 1]);
        out.Third[j - 1] += t * t * t;
        out.Fourth[j - 1] += t * t * t * t;
      }
    }
  });
  for (long k = 0; k < q2; ++k)
    if (out.PairCounts[k] > 0) out.Covariances[k] /= out.PairCounts[k];

  if (cnst > 0) {
    out.Means[cnst - 1] = 1;
    out.PairCounts[packed(cnst, cnst)] = out.UsedCases;
    out.Covariances[packed(cnst, cnst)] = 1;
    if (weighted && out.PairWeights) out.PairWeights[packed(cnst, cnst)] = out.WeightTotal;
    for (int k = 1; k <= q; ++k) {
      if (k == cnst) continue;
      const long kc = packed(std::max(k, cnst), std::min(k, cnst));
      out.PairCounts[kc] = out.PairCounts[packed(k, k)];
      if (weighted && out.PairWeights) out.PairWeights[kc] = out.PairWeights[packed(k, k)];
      out.Covariances[kc] = out.Means[k - 1];
    }
  }

  for (int j = 1; j <= q; ++j) {
    out.Skewness[j - 1] = 0;
    out.Kurtosis[j - 1] = -3;
    if (j == cnst) {
      out.Variances[j - 1] = out.Third[j - 1] = out.Fourth[j - 1] = 0;
      continue;
    }
    const double n = weighted ? wsum[j] : out.PairCounts[packed(j, j)];
    if (n > 0) {
      out.Variances[j - 1] /= n;
      out.Third[j - 1] /= n;
      out.Fourth[j - 1] /= n;
    }
    const double v = out.Variances[j - 1];
    if (v > 0) {
      out.Skewness[j - 1] = out.Third[j - 1] / (v * std::sqrt(v));
      out.Kurtosis[j - 1] = out.Fourth[j - 1] / (v * v) - 3;
    }
  }
}

void IMPUTE(double* DATA, int LD, int ncases, int nvar, double mark, const double* values) {
  for (int j = 0; j < nvar; ++j) {
    double* col = DATA + static_cast<long>(j) * LD;
    for (int r = 0; r < ncases; ++r)
      if (!(col[r] < mark)) col[r] = values[j];
  }
}

}  // namespace zav
