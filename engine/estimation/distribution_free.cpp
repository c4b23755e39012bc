// The distribution-free weights: the asymptotic covariance of correlations
// from that of the covariances (STEIGER).
#include <utility>

#include "estimation/estimation.h"

namespace zav {

void STEIGER(int n, double* gamma, const double* R, const double* R2, const double* sd, double* work, bool add) {
  if (n < 1) return;
  // Packed positions: of the pair (i, j) among the pairs, and of an element
  // of a packed matrix; both symmetric, 1-based.
  auto pair = [](int i, int j) -> long long {
    if (i < j) std::swap(i, j);
    return static_cast<long long>(i) * (i - 1) / 2 + j;
  };
  auto at = [](long long p, long long q) -> long long {
    if (p < q) std::swap(p, q);
    return p * (p - 1) / 2 + q - 1;
  };
  // a(ij, kl) = gamma(ij, kl) / (s_i s_j s_k s_l).
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= k; ++l) {
          const long long p = pair(i, j), q = pair(k, l);
          if (q > p) continue;
          work[at(p, q)] = gamma[at(p, q)] / (sd[i - 1] * sd[j - 1] * sd[k - 1] * sd[l - 1]);
        }
  auto a = [&](int i, int j, int k, int l) { return work[at(pair(i, j), pair(k, l))]; };
  auto rho = [&](int i, int j) {
    const long long q = pair(i, j) - 1;
    return add ? R[q] + R2[q] : R[q];
  };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= k; ++l) {
          const long long p = pair(i, j), q = pair(k, l);
          if (q > p) continue;
          double v;
          if (i == j && k == l && i == k) {
            v = 1.0;
          } else if (i == j || k == l) {
            v = 0.0;
          } else {
            const double rij = rho(i, j), rkl = rho(k, l);
            v = a(i, j, k, l) + 0.5 * (0.5 * rij * rkl * (a(i, i, k, k) + a(j, j, k, k) + a(i, i, l, l) + a(j, j, l, l)) -
                                       rij * (a(i, i, k, l) + a(j, j, k, l)) - rkl * (a(i, j, k, k) + a(i, j, l, l)));
          }
          gamma[at(p, q)] = v;
        }
}

}  // namespace zav
