// The expectation step of maximum likelihood with incomplete data
// (CEXPECT) and the EM algorithm for the saturated means and covariances
// (MEXPECT).
//
// Per pattern with observed set O and missing set M, given the current
// means mu and covariance C, the sweep of C on O gives B = C_MO C_OO^-1
// and C_M.O = C_MM - B C_OM. Each case's missing values are replaced by
// E(x_M | x_O) = mu_M + B (x_O - mu_O), and the expected cross-products
// E(x_j x_k | x_O) = E_j E_k + C_M.O(j, k) for j, k both missing, E_j x_k
// otherwise (Dempster, Laird and Rubin 1977; Little and Rubin 2002,
// section 11.2). The sums of observed values and their cross-products
// come precomputed per pattern from the pattern-moment file, so a call
// touches the data only for the missing cells.
//
// With case weights the expectations and products are weighted, the
// conditional-covariance term is counted once per case (not by weight),
// the means divide by the weight total and the cross-products by the case
// count: the maximiser of the case-weighted likelihood of FUNSUB.
#include <algorithm>
#include <cmath>
#include <vector>

#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

int CEXPECT(Run& run, const IncompleteData& d, int h, int model, bool augmented, bool centred,
            const double* moments, double* means, double* cross, double* result) {
  const int hw = augmented ? h - 1 : h;  // working variables
  const int c = model + 1;               // the constant's place when augmented
  // Matrix position of working variable w (1-based).
  auto at = [&](int w) { return augmented && w > model ? w + 1 : w; };
  const std::size_t nw2 = static_cast<std::size_t>(hw) * (hw + 1) / 2;

  // The conditioning means and the covariance block.
  std::vector<double> mu(static_cast<std::size_t>(hw) + 1), C(nw2 + 1);
  for (int w = 1; w <= hw; ++w) mu[w - 1] = augmented ? moments[packed_place(c, at(w))] : means[at(w) - 1];
  for (int i = 1; i <= hw; ++i)
    for (int j = 1; j <= i; ++j) {
      double v = moments[packed_place(at(i), at(j))];
      if (augmented && !centred) v -= mu[i - 1] * mu[j - 1];
      C[packed_place(i, j)] = v;
    }

  int status = 0;
  std::vector<double> sums(static_cast<std::size_t>(hw) + 1, 0.0), acc(nw2 + 1, 0.0);
  std::vector<double> psums(static_cast<std::size_t>(hw) + 1), pcross(nw2 + 1);
  std::vector<double> record(1 + hw + nw2);
  std::vector<int> present(static_cast<std::size_t>(hw) + 1, 0);
  std::vector<int> missing, observed;
  PatternSweep sweep(hw);
  const MissingPatterns& pt = d.patterns;
  const bool weighted = pt.weight_column > 0;
  run.units.rewind(d.unit);

  int first = 1;
  for (int p = 1; p <= pt.count; ++p) {
    const int last = pt.ends[p - 1];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(p - 1) * pt.words;
    const std::size_t bytes = sizeof(double) * record.size();
    if (run.units.read_unformatted(d.unit, record.data(), bytes) != static_cast<long long>(bytes)) return -1;
    std::copy(record.begin() + 1, record.begin() + 1 + hw, psums.begin());
    std::copy(record.begin() + 1 + hw, record.end(), pcross.begin());
    const bool complete = p == 1 && d.complete_cases > 0;
    if (!complete) {
      if (weighted && !pattern_observed(bits, pt.words, pt.weight_column)) {
        first = last + 1;
        continue;
      }
      missing.clear();
      observed.clear();
      for (int w = 1; w <= hw; ++w) {
        present[w - 1] = pattern_observed(bits, pt.words, w) ? 1 : 0;
        (present[w - 1] ? observed : missing).push_back(w);
      }
      if (!missing.empty()) {
        if (!sweep.to(C.data(), present.data())) status = 1;
        for (int i = first; i <= last; ++i) {
          auto x = [&](int w) -> double& { return d.cases[static_cast<std::size_t>(w - 1) * d.ld + i - 1]; };
          const double wt = weighted ? x(pt.weight_column) : 1.0;
          for (int j : missing) {
            double e = mu[j - 1];
            for (int k : observed) e += sweep.at(j, k) * (x(k) - mu[k - 1]);
            x(j) = e;
          }
          for (int j : missing) {
            const double e = x(j);
            psums[j - 1] += wt * e;
            for (int k : missing) {
              if (k > j) break;
              pcross[packed_place(j, k)] += wt * e * x(k);
            }
            for (int k : observed) pcross[packed_place(j, k)] += wt * e * x(k);
          }
        }
        const double n = last - first + 1;
        for (int j : missing)
          for (int k : missing) {
            if (k > j) break;
            pcross[packed_place(j, k)] += n * sweep.at(j, k);
          }
      }
    }
    for (int w = 0; w < hw; ++w) sums[w] += psums[w];
    for (std::size_t e = 0; e < nw2; ++e) acc[e] += pcross[e];
    first = last + 1;
  }

  const double N = pt.count > 0 ? pt.ends[pt.count - 1] : 0;
  const double W = d.weight_total;
  for (int w = 1; w <= hw; ++w) means[at(w) - 1] = W > 0 ? sums[w - 1] / W : 0.0;
  if (augmented) means[c - 1] = 1.0;
  const bool centre = centred || !augmented;
  for (int i = 1; i <= hw; ++i)
    for (int j = 1; j <= i; ++j) {
      const double v = N > 0 ? acc[packed_place(i, j)] / N : 0.0;
      cross[packed_place(at(i), at(j))] = v;
      result[packed_place(at(i), at(j))] =
          centre ? v - means[at(i) - 1] * means[at(j) - 1] * (N > 0 ? W / N : 0.0) : v;
    }
  if (augmented) {
    for (int w = 1; w <= hw; ++w) {
      cross[packed_place(c, at(w))] = means[at(w) - 1];
      result[packed_place(c, at(w))] = means[at(w) - 1];
    }
    cross[packed_place(c, c)] = 1.0;
    result[packed_place(c, c)] = 1.0;
  }
  return status;
}

bool MEXPECT(Run& run, const IncompleteData& d, int q, int model, bool augmented, double* means, double* cov,
             int& calls) {
  const int limit = run.TECH.ITENOR > 30 ? run.TECH.ITENOR : 30;
  const std::size_t q2 = static_cast<std::size_t>(q) * (q + 1) / 2;
  std::vector<double> old_means(means, means + q), old_cov(cov, cov + q2), cross(q2 + 1);
  calls = 0;
  for (;;) {
    const int status = CEXPECT(run, d, q, model, augmented, true, old_cov.data(), means, cross.data(), cov);
    ++calls;
    if (status < 0) return false;
    double change = 0.0;
    for (int i = 0; i < q; ++i)
      change = std::max(change, std::fabs(old_means[i] - means[i]) / std::max(1.0, std::fabs(old_means[i])));
    for (std::size_t e = 0; e < q2; ++e)
      change = std::max(change, std::fabs(old_cov[e] - cov[e]) / std::max(1.0, std::fabs(old_cov[e])));
    std::copy(means, means + q, old_means.begin());
    std::copy(cov, cov + q2, old_cov.begin());
    if (calls > limit) return false;
    if (status == 1) continue;
    if (change <= static_cast<double>(run.TECH.CONVCR)) return true;
  }
}

}  // namespace zav
