// The weighted or assigned moments of one mixture component (MIXCOV), in
// one pass by West's (1979) weighted updating; the covariance divisor is
// the total weight.
#include <vector>

#include "missing/missing.h"

namespace zav {

void MIXCOV(const MixtureCases& x, int j, const std::vector<int>& assignment, bool weighted,
            const double* weights, std::vector<double>& mean, std::vector<double>& cov) {
  const int p = static_cast<int>(x.positions.size());
  mean.assign(p, 0.0);
  cov.assign(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  std::vector<double> d(p);
  double W = 0.0;
  for (int i = 0; i < x.N; ++i) {
    const double w = weighted ? weights[i] : (assignment[i] == j ? 1.0 : 0.0);
    // A case of weight 0 adds nothing; before any positive weight it would
    // divide by W = 0.
    if (w == 0.0) continue;
    W += w;
    const double* xi = x.values + static_cast<std::size_t>(i) * x.M;
    std::size_t e = 0;
    for (int l = 0; l < p; ++l) {
      const double dl = (xi[x.positions[l] - 1] - mean[l]) * w;
      mean[l] += dl / W;
      for (int m = 0; m <= l; ++m) cov[e++] += dl * (xi[x.positions[m] - 1] - mean[m]);
    }
  }
  if (W > 0.0)
    for (double& c : cov) c /= W;
}

}  // namespace zav
