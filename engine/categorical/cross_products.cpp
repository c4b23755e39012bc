// XMCOV: means and packed covariances of the columns of a case matrix in
// one pass, by the running (updating) form of Welford (1962): for each row
// with weight w the mean moves by w d / W (d the deviation from the old
// mean, W the weight total so far) and each cross-product grows by
// w d_i (x_j - new mean_j). This avoids the cancellation of the
// sum-of-squares form for data far from zero.
#include <algorithm>

#include "categorical/categorical.h"

namespace zav {

void XMCOV(Run& run, int LDX, int N, int P, const double* X, double* XMEAN, double* COV,
           double weight_total) {
  const bool weighted = run.SPECIFICATIONS.CaseWeighting > 0;
  const std::size_t ld = static_cast<std::size_t>(std::max(LDX, 1));
  const std::size_t NS = static_cast<std::size_t>(P) * static_cast<std::size_t>(P + 1) / 2;
  std::fill(XMEAN, XMEAN + P, 0.0);
  std::fill(COV, COV + NS, 0.0);
  auto at = [&](int row, int col) {
    return X[static_cast<std::size_t>(col) * ld + static_cast<std::size_t>(row)];
  };
  double total = 0.0;
  for (int i = 0; i < N; ++i) {
    const double w = weighted ? at(i, P) : 1.0;
    if (w == 0.0) continue;
    total += w;
    const double share = w / total;
    // Deviations from the old means; the means move before the products.
    std::size_t e = 0;
    for (int a = 0; a < P; ++a) {
      const double da = at(i, a) - XMEAN[a];
      XMEAN[a] += share * da;
      const double after = at(i, a) - XMEAN[a];
      // Row a of the packed triangle: columns 0..a, each product the old
      // deviation of a times the new deviation of b.
      for (int b = 0; b < a; ++b) {
        const double db_new = at(i, b) - XMEAN[b];
        COV[e++] += w * db_new * da;
      }
      COV[e++] += w * da * after;
    }
  }
  if (weight_total > 1.0) {
    const double scale = 1.0 / (weight_total - 1.0);
    for (std::size_t e = 0; e < NS; ++e) COV[e] *= scale;
  }
}

}  // namespace zav
