// Scaling of a packed covariance matrix to a correlation matrix.
#include <cmath>

#include "numerics/numerics.h"

namespace zav {

// STAND: scales packed S (order n) in place by the diagonal of packed D (D
// may be S itself): for i = 1..n with d = D(i,i) not 0, s = sqrt(d) (or
// -sqrt(-d) for d < 0) divides row i (elements (i,1..i)) and then column i
// (elements (i..n,i)), so S(i,i) is divided twice. A zero diagonal leaves
// its row and column as they are. KD (n) is filled as work. Reading D(i,i)
// after rows 1..i-1 are scaled is safe when D is S: no earlier step touches
// element (i,i).
void STAND(double* S, int n, int* KD, const double* D) {
  INITKD(KD, n);
  for (int i = 1; i <= n; ++i) {
    const double d = D[KD[i - 1] + i - 1];
    if (d == 0.0) continue;
    const double s = d > 0.0 ? std::sqrt(d) : -std::sqrt(-d);
    for (int j = 1; j <= i; ++j) S[KD[i - 1] + j - 1] /= s;
    for (int k = i; k <= n; ++k) S[KD[k - 1] + i - 1] /= s;
  }
}

// COVCOR: C (packed) = the correlation matrix of packed covariance S, which
// is unchanged; KD (n) is work.
void COVCOR(double* C, int n, int* KD, const double* S) {
  const int nn = n * (n + 1) / 2;
  for (int k = 0; k < nn; ++k) C[k] = S[k];
  STAND(C, n, KD, S);
}

}  // namespace zav
