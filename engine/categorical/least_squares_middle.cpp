// The middle matrix of the least-squares sandwich when the correlations
// fitted are those of categorical variables (categorical_ls_middle).
//
// The estimated correlations are not sample moments of normal data, so the
// normal-theory middle matrix, built from the model's covariances, does not
// describe them; their covariance is the one their estimator gave, which
// the data pass left as the group's weight matrix (N times the asymptotic
// covariance of the correlations, unit rows at the variances).
#include <cstddef>
#include <vector>

#include "categorical/categorical.h"

namespace zav {

void categorical_ls_middle(int nv, int np, const double* Delta, const double* Gamma, double scale,
                           double* middle) {
  const long nv2 = static_cast<long>(nv) * (nv + 1) / 2;
  auto packed = [](long i, long j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; };
  // The variances are fitted exactly by the error parameters, so only the
  // correlations (i > j) carry residuals.
  std::vector<char> correlation(static_cast<std::size_t>(nv2), 1);
  for (long i = 0; i < nv; ++i) correlation[static_cast<std::size_t>(i * (i + 1) / 2 + i)] = 0;
  // G Delta over the correlations, one column per parameter.
  std::vector<double> GD(static_cast<std::size_t>(nv2) * static_cast<std::size_t>(np > 0 ? np : 1), 0.0);
  for (long a = 0; a < np; ++a)
    for (long u = 0; u < nv2; ++u) {
      if (!correlation[static_cast<std::size_t>(u)]) continue;
      double sum = 0.0;
      for (long v = 0; v < nv2; ++v)
        if (correlation[static_cast<std::size_t>(v)]) sum += Gamma[packed(u, v)] * Delta[a * nv2 + v];
      GD[static_cast<std::size_t>(a * nv2 + u)] = sum;
    }
  for (long a = 0; a < np; ++a)
    for (long b = 0; b <= a; ++b) {
      double sum = 0.0;
      for (long u = 0; u < nv2; ++u)
        if (correlation[static_cast<std::size_t>(u)])
          sum += Delta[a * nv2 + u] * GD[static_cast<std::size_t>(b * nv2 + u)];
      middle[a * (a + 1) / 2 + b] = scale * sum;
    }
}

}  // namespace zav
