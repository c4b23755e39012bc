// Conversion of a packed moment matrix between covariance form and raw
// moments about zero, in the engine's mean-structure layout: the last
// variable is the unit constant and the last row holds the means.
#include "numerics/numerics.h"

namespace zav {

// MMANDS: with x(i) = S(n,i) and r(i) = R(n,i), i = 1..n-1 (packed S, R of
// order n; the last rows are never changed and S(n,n) is never read):
//   mode 1: S(i,j) += x(i)x(j) for j <= i <= n-1 (covariances to moments);
//   mode 2 (and any mode below 3 but 1): as mode 1, then for i = 1..n-1:
//     V(i) = r(i) + x(i) and R(i,j) += -x(i)x(j) + V(i)V(j), j = 1..i;
//   mode 3: S(i,j) -= x(i)x(j) (moments back to covariances);
//   mode 4 (and 5..999): as mode 3, then V(i) = r(i) + x(i) and
//     R(i,j) += x(i)x(j) - V(i)V(j);
//   mode 1000 + v, 1 <= v <= n: S(i,j) -= S(v,i)S(v,j) for all i, j other
//     than v (mode 3 for a constant at position v); row v unchanged. A v
//     outside 1..n changes nothing.
// V (n-1 doubles) must not share storage with R.
void MMANDS(double* R, double* S, double* V, int n, int mode) {
  auto s = [&](int i, int j) -> double& { return S[IDSYMM(i, j) - 1]; };
  auto rr = [&](int i, int j) -> double& { return R[IDSYMM(i, j) - 1]; };
  if (mode >= 1000) {
    const int v = mode - 1000;
    if (v < 1 || v > n) return;
    for (int i = 1; i <= n; ++i) {
      if (i == v) continue;
      for (int j = 1; j <= i; ++j) {
        if (j == v) continue;
        s(i, j) = s(i, j) - s(v, i) * s(v, j);
      }
    }
    return;
  }
  const bool add = mode < 3;
  for (int i = 1; i <= n - 1; ++i)
    for (int j = 1; j <= i; ++j) {
      const double xx = s(n, i) * s(n, j);
      s(i, j) = add ? s(i, j) + xx : s(i, j) - xx;
    }
  if (mode == 1 || mode == 3) return;
  for (int i = 1; i <= n - 1; ++i) {
    V[i - 1] = rr(n, i) + s(n, i);
    for (int j = 1; j <= i; ++j) {
      const double xx = s(n, i) * s(n, j);
      const double vv = V[i - 1] * V[j - 1];
      rr(i, j) = add ? rr(i, j) - xx + vv : rr(i, j) + xx - vv;
    }
  }
}

}  // namespace zav
