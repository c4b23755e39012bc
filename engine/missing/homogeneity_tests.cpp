// The generalised least squares tests of homogeneity of means and
// covariances across missing-data patterns (KIMBENT). Data missing
// completely at random give every pattern the reference means and
// covariances on its observed variables; each pattern's sample means and
// covariances (divisor n_j - 1) are compared with them in the metric of
// the reference covariance matrix, and the sums over the patterns are
// referred to chi-square distributions.
#include <cmath>
#include <vector>

#include "common/model_statistics.h"
#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"

namespace zav {

HomogeneityTests KIMBENT(Run& run, const IncompleteData& d, int h, int p, const double* means,
                         const double* sigma) {
  HomogeneityTests t;
  // The saturated reference: its parameters are taken off the degrees of
  // freedom.
  t.df[0] = -p;
  t.df[1] = -p * (p + 1) / 2;
  const std::size_t h2 = static_cast<std::size_t>(h) * (h + 1) / 2;
  std::vector<double> record(1 + h + h2);
  const MissingPatterns& pt = d.patterns;
  const bool weighted = pt.weight_column > 0;
  std::vector<int> vars;
  std::vector<double> S, D, Sj, M;
  std::vector<double> dm;
  run.units.rewind(d.unit);
  for (int j = 1; j <= pt.count; ++j) {
    const std::size_t bytes = sizeof(double) * record.size();
    if (run.units.read_unformatted(d.unit, record.data(), bytes) != static_cast<long long>(bytes)) break;
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(j - 1) * pt.words;
    if (weighted && !pattern_observed(bits, pt.words, pt.weight_column)) continue;
    vars.clear();
    for (int k = 1; k <= p; ++k)
      if (pattern_observed(bits, pt.words, k)) vars.push_back(k);
    const int q = static_cast<int>(vars.size());
    const double n = record[0];
    if (q == 0 || n <= 0) continue;
    const std::size_t q2 = static_cast<std::size_t>(q) * (q + 1) / 2;
    dm.assign(q, 0.0);
    Sj.assign(q2, 0.0);
    D.assign(q2, 0.0);
    for (int a = 1; a <= q; ++a) {
      const int k = vars[a - 1];
      dm[a - 1] = record[k] / n;
      for (int b = 1; b <= a; ++b) {
        const int l = vars[b - 1];
        Sj[packed_place(a, b)] = sigma[packed_place(k, l)];
        if (n > 1)
          D[packed_place(a, b)] = record[1 + h + packed_place(k, l)] / (n - 1) -
                                  record[k] / n * record[l] / n * n / (n - 1) - sigma[packed_place(k, l)];
      }
    }
    const int code = invert_packed(run, q, Sj.data(), "HOMOGNTY");
    if (code == 1) {
      // Nothing can be formed: the three statistics are marked.
      for (int s = 0; s < 3; ++s) t.chi[s] = kStatisticMark;
      return t;
    }
    for (int a = 0; a < q; ++a) dm[a] -= means[vars[a] - 1];
    t.chi[0] += n * QFORM(dm.data(), Sj.data(), q);
    t.df[0] += q;
    const int whole = static_cast<int>(std::floor(n + 0.0001));
    if (n > 1 && whole >= kKimZavezedMinCases) {
      t.cases += whole;
      M.assign(static_cast<std::size_t>(q) * q, 0.0);
      MLPSYM(q, Sj.data(), D.data(), M.data());
      t.chi[1] += (n - 1) * TRACE3(M.data(), M.data(), q);
      t.df[1] += q * (q + 1) / 2;
    }
  }
  t.chi[1] /= 2;
  t.chi[2] = t.chi[0] + t.chi[1];
  t.df[2] = t.df[0] + t.df[1];
  for (int s = 0; s < 3; ++s) SA01AD(t.chi[s], t.df[s], t.prob[s]);
  return t;
}

}  // namespace zav
