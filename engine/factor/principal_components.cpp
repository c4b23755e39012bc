// Principal-components reconstruction of a packed symmetric matrix from its
// leading positive eigenvalues: L = Q_k diag(sqrt(w_1..w_k)), W = L L', and
// the communalities diag(W). The smoothing of a correlation matrix that is
// not positive definite reads the communalities.
#include <cmath>
#include <vector>

#include "factor/factor.h"
#include "numerics/numerics.h"

namespace zav {

void FACPCA(int n, double* Q, const double* S, double* w, double* W, double* D, double* c, int& code) {
  const int packed = n * (n + 1) / 2;
  for (int i = 0; i < packed; ++i) D[i] = S[i];
  std::vector<double> fv1(n), fv2(n);
  EIGSYM(n, n, packed, D, w, 1, Q, fv1.data(), fv2.data(), code);
  if (code != 0) return;
  int k = 0;
  while (k < n && w[k] > 0.0) ++k;
  if (k == 0) {
    code = 1;
    return;
  }
  for (int j = 0; j < k; ++j) {
    const double s = std::sqrt(w[j]);
    for (int i = 0; i < n; ++i) Q[static_cast<long>(j) * n + i] *= s;
  }
  MLFFTR(Q, Q, W, k, n, n);
  for (int i = 0; i < n; ++i) c[i] = W[static_cast<long>(i) * n + i];
}

}  // namespace zav
