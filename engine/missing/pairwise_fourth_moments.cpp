// The fourth-order moment matrix of pairwise-present data (FRTHMIS), the
// weight matrix of distribution-free and robust methods under MISSING=PAIR.
//
// For second-moment elements s = (i, j) and t = (k, l), with d the
// deviations from the available-case means and c_st the cases observed on
// all four variables,
//   F(s, t) = (sum over those cases of d_i d_j d_k d_l - c_st s_ij s_kl)
//             N / (n_ij n_kl),
// s_ij the pairwise covariances (divisor n_ij) and N the cases held; with
// complete data this is the usual sum d_i d_j d_k d_l / N - s_ij s_kl.
// Elements through the unit constant take no subtraction.
#include <algorithm>
#include <vector>

#include "datain/numeric_field.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

void FRTHMIS(Run&, const PatternSortedCases& cases, const MissingPatterns& pt, const double* means,
             const double* cov, const std::int32_t* pair_counts, double* F) {
  const double* DATA = cases.DATA;
  const int LD = cases.LD, ncases = cases.ncases, q = cases.q, model = cases.model;
  const bool augmented = cases.augmented, weighted = cases.weighted;
  const int cnst = augmented ? model + 1 : 0;
  const long m = static_cast<long>(q) * (q + 1) / 2;
  const long mm = m * (m + 1) / 2;
  std::fill(F, F + mm, 0.0);
  std::vector<long> counts(static_cast<std::size_t>(mm), 0);
  std::vector<int> column(q + 1, 0);
  for (int v = 1; v <= q; ++v) column[v] = v == cnst ? 0 : (cnst > 0 && v > cnst ? v - 1 : v);
  std::vector<int> flags(static_cast<std::size_t>(std::max(pt.columns, 1)), 0);
  std::vector<char> observed(q + 1, 0), pair_seen(static_cast<std::size_t>(m), 0);
  std::vector<double> dev(q + 1, 0.0), z(static_cast<std::size_t>(m), 0.0);

  int first = 1;
  for (int p = 1; p <= pt.count; ++p) {
    const int last = std::min(pt.ends[p - 1], ncases);
    TENBIN(pt.bits + static_cast<long>(p - 1) * pt.words, flags.data(), pt.columns, pt.words);
    const int lo = first;
    first = last + 1;
    if (weighted && flags[pt.weight_column - 1] == 0) continue;
    for (int v = 1; v <= q; ++v) observed[v] = v == cnst || flags[column[v] - 1] != 0;
    for (int i = 1, s = 0; i <= q; ++i)
      for (int j = 1; j <= i; ++j, ++s) pair_seen[s] = observed[i] && observed[j];
    for (int r = lo; r <= last; ++r) {
      const double w = weighted ? DATA[static_cast<long>(pt.weight_column - 1) * LD + r - 1] : 1.0;
      for (int v = 1; v <= q; ++v)
        dev[v] = v == cnst     ? 1.0
                 : observed[v] ? DATA[static_cast<long>(column[v] - 1) * LD + r - 1] - means[v - 1]
                               : 0.0;
      for (int i = 1, s = 0; i <= q; ++i)
        for (int j = 1; j <= i; ++j, ++s) z[s] = pair_seen[s] ? dev[i] * dev[j] * w : 0.0;
      for (long s = 0, st = 0; s < m; ++s)
        for (long t = 0; t <= s; ++t, ++st)
          if (pair_seen[s] && pair_seen[t]) {
            F[st] += z[s] * z[t];
            ++counts[st];
          }
    }
  }

  const long inside = static_cast<long>(model) * (model + 1) / 2;
  for (long s = 0, st = 0; s < m; ++s)
    for (long t = 0; t <= s; ++t, ++st) {
      if (counts[st] == 0) {
        F[st] = 0;
        continue;
      }
      if (s < inside) F[st] -= static_cast<double>(counts[st]) * cov[s] * cov[t];
      const double ns = pair_counts[s], nt = pair_counts[t];
      F[st] = ns > 0 && nt > 0 ? F[st] * ncases / (ns * nt) : 0.0;
    }
}

}  // namespace zav
