// Kronecker products and their contraction with the duplication matrix D
// (Magnus and Neudecker, 1988, "Matrix Differential Calculus", ch. 3): for a
// symmetric n x n matrix, D maps its nn = n(n+1)/2 non-duplicated elements
// (packed order) onto all n^2 elements (column-major). Column k of D, for
// element (i,j), i >= j, has its ones at IDX(1,k) = (i-1)n + j and, when
// i > j, IDX(2,k) = (j-1)n + i; IDX(2,k) = 0 on the diagonal. The
// normal-theory weight matrices are c D'(S1 (x) S2) D.
#include <cstddef>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {
inline std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(i - 1);
}
}  // namespace

// CROSS: C = A (x) B, (m1 m2) x (n1 n2) with leading dimension ldc, for A
// (m1 x n1, lda) and B (m2 x n2, ldb): C((i-1)m2 + k, (j-1)n2 + l) =
// A(i,j) B(k,l). The declared second dimensions in `dims` are not used.
void CROSS(const KroneckerShape& shape, const double* A, const double* B, double* C,
           const StorageDimensions& dims) {
  const int m1 = shape.m1, n1 = shape.n1, m2 = shape.m2, n2 = shape.n2;
  const int lda = dims.lda, ldb = dims.ldb, ldc = dims.ldc;
  for (int i = 1; i <= m1; ++i) {
    stop_point();
    for (int j = 1; j <= n1; ++j)
      for (int k = 1; k <= m2; ++k)
        for (int l = 1; l <= n2; ++l)
          C[at((i - 1) * m2 + k, (j - 1) * n2 + l, ldc)] = A[at(i, j, lda)] * B[at(k, l, ldb)];
  }
}

// GETDUP: the duplication list IDX (2 x nn integers) for order n, k running
// over i = 1..n and j = 1..i.
void GETDUP(int n, int* IDX) {
  int k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      IDX[2 * k] = (i - 1) * n + j;
      IDX[2 * k + 1] = (j == i) ? 0 : (j - 1) * n + i;
      ++k;
    }
}

// KRONSM: packed R (order nn) = D'KD for the full m x m matrix K (leading
// dimension m). R(a,b) = K(a1,b1) + K(a1,b2) + K(a2,b1) + K(a2,b2), the
// terms with a zero second index left out, added in that order.
void KRONSM(int m, int nn, const int* IDX, const double* K, double* R) {
  int q = 0;
  for (int a = 1; a <= nn; ++a) {
    stop_point();
    const int a1 = IDX[2 * (a - 1)];
    const int a2 = IDX[2 * (a - 1) + 1];
    for (int b = 1; b <= a; ++b) {
      const int b1 = IDX[2 * (b - 1)];
      const int b2 = IDX[2 * (b - 1) + 1];
      double v = K[at(a1, b1, m)];
      if (b2 > 0) v += K[at(a1, b2, m)];
      if (a2 > 0) {
        v += K[at(a2, b1, m)];
        if (b2 > 0) v += K[at(a2, b2, m)];
      }
      R[q++] = v;
    }
  }
}

// KRONFL: full R (m x nn, leading dimension m) = K D.
void KRONFL(int m, int nn, const int* IDX, const double* K, double* R) {
  for (int a = 1; a <= nn; ++a) {
    const int a1 = IDX[2 * (a - 1)];
    const int a2 = IDX[2 * (a - 1) + 1];
    for (int g = 1; g <= m; ++g) {
      double v = K[at(g, a1, m)];
      if (a2 > 0) v += K[at(g, a2, m)];
      R[at(g, a, m)] = v;
    }
  }
}

namespace {

// The common tail of CROSYM and CROSYM2: contract K with D and scale.
void contract_and_scale(bool flag, int n, int m, double* W, const double* K, double scale, int* IDX) {
  const int nn = n * (n + 1) / 2;
  GETDUP(n, IDX);
  int count = 0;
  if (flag) {
    KRONSM(m, nn, IDX, K, W);
    count = nn * (nn + 1) / 2;
  } else {
    KRONFL(m, nn, IDX, K, W);
    count = m * nn;
  }
  if (scale != 1.0) blas::dscal(count, scale, W, 1);
}

}  // namespace

// CROSYM: W = scale D'(S (x) S)D, packed of order nn (flag true), or
// scale (S (x) S)D, full m x nn (flag false), for packed S of order n;
// m = n^2. W is also work (it first holds the full S), so it needs
// max(n^2, size of the result) doubles. K (m x m) and IDX (2 x nn) are work
// and keep the Kronecker product and the duplication list.
void CROSYM(bool flag, int n, int m, const double* S, double* W, double* K, double scale, int* IDX) {
  const int nn = n * (n + 1) / 2;
  SYM(S, W, n, nn);
  CROSS(KroneckerShape{n, n, n, n}, W, W, K, StorageDimensions{n, n, n, n, m, m});
  contract_and_scale(flag, n, m, W, K, scale, IDX);
}

// CROSYM2: the same for S1 (x) S2, two packed matrices of order n; W holds
// the full S1 at W(1..) and S2 at W(m+1..) first, so it needs at least
// m + n^2 doubles.
void CROSYM2(bool flag, int n, int m, const double* S1, const double* S2, double* W, double* K, double scale,
             int* IDX) {
  const int nn = n * (n + 1) / 2;
  SYM(S1, W, n, nn);
  SYM(S2, W + m, n, nn);
  CROSS(KroneckerShape{n, n, n, n}, W, W + m, K, StorageDimensions{n, n, n, n, m, m});
  contract_and_scale(flag, n, m, W, K, scale, IDX);
}

}  // namespace zav
