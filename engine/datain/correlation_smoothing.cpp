// Smoothing of a correlation matrix that is not positive definite: cycle
// after cycle, the off-diagonal correlations of every variable whose
// communality reaches 1 are multiplied by 0.98/sqrt(h_i), until the matrix
// is positive definite (with the test flag), no communality reaches 1, or
// ten cycles have changed it. The communalities come from the principal
// components of the positive eigenvalues (FACPCA) or from the first pass of
// minimum trace factor analysis (MTFSUB), h_i = 1 - psi_i.
#include <cmath>
#include <cstdint>
#include <vector>

#include "datain/datain.h"
#include "factor/factor.h"
#include "factor/reliability.h"
#include "numerics/numerics.h"

namespace zav {

std::int64_t smoothing_room(int n, int mode) {
  const std::int64_t m = n;
  if (mode == 3) return (2 * m * m * m + 17 * m * m + 49 * m + 4) / 2;
  return m * m * m + 10 * m * m + 26 * m + 2;
}

void SMUTHR(Run& run, double* R, int n, std::string_view name, double* D, SmoothingResult& result,
            SmoothingArea& area, int& test) {
  double &det = result.det, &logdet = result.logdet;
  int& status = result.status;
  double* T = area.T;
  const std::int64_t available = area.available;
  std::int64_t& needed = area.needed;
  const int mode = run.SPECIFICATIONS.SmoothingMode;
  needed = smoothing_room(n, mode);
  status = 0;
  if (available < needed) return;
  const bool testing = test != 0;
  const long nn = static_cast<long>(n) * n;
  double* h = T;       // n: communalities
  double* w = T + n;   // n: eigenvalues
  double* Q = w + n;   // n x n: loadings
  double* W = Q + nn;  // n x n: the rebuilt matrix
  int k = 1;
  for (;;) {
    if (testing) {
      DPPDET(run, R, n, name, D, det, logdet, status);
      if (status == 0) break;
    }
    if (k > 10) break;
    if (testing && mode == 3) {
      FACPCA(n, Q, R, w, W, D, h, status);
    } else {
      // Minimum trace factor analysis (its first pass) on a copy of R: the
      // communalities are 1 less the unique variances.
      const int packed = n * (n + 1) / 2;
      for (int i = 0; i < packed; ++i) D[i] = R[i];
      std::vector<int> active(static_cast<std::size_t>(packed + n));
      int U[6] = {-2, -2, -2, -2, -2, -2};
      double V[6] = {-9.0, -9.0, -9.0, -9.0, -9.0, -9.0};
      MTFSUB(run, n, D, T + n, active.data(), h, U, V, 1);
      status = U[3];
      if (status == 0)
        for (int i = 0; i < n; ++i) h[i] = 1.0 - h[i];
    }
    if (status != 0) break;
    bool changed = false;
    for (int i = 1; i <= n; ++i) {
      const double hi = h[i - 1];
      if (!(hi >= 1.0) && !std::isnan(hi)) continue;
      const double f = 0.98 / std::sqrt(hi);
      for (int j = 1; j <= n; ++j) {
        if (j == i) continue;
        const int a = i > j ? i : j, b = i > j ? j : i;
        R[a * (a - 1) / 2 + b - 1] *= f;
      }
      changed = true;
    }
    if (!changed) break;
    k = k < 11 ? k + 1 : 11;
  }
  test = k > 1 ? -1 : 0;
}

}  // namespace zav
