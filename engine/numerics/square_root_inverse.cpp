// Inversion of a small positive definite matrix by the square-root
// (Cholesky) method, factoring from the last row upwards, A = L'L with L
// lower triangular; T = L^-1, and A^-1 = T T'. Because the factor is taken
// from the bottom, the trailing f x f block of A is L_f' L_f with L_f the
// trailing block of L, and its inverse is T_f T_f' with T_f the trailing
// block of T: the multivariate normal integration takes these conditional
// inverses from row f of C.
#include <cmath>

#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxOrder = 7;
constexpr int kPackedMax = kMaxOrder * (kMaxOrder + 1) / 2;
inline int pos(int i, int j) { return i * (i - 1) / 2 + j - 1; }  // j <= i, 0-based

}  // namespace

// INVERT: AINV (packed) = A^-1 for packed positive definite A of order n
// (1 <= n <= 7; A unchanged).
//   C: 8-byte reals with leading dimension 5 (5 rows, 15 columns): C(1,1) =
//     1/A(n,n), and for f = 2..n-2 row f holds the packed inverse of the
//     trailing f x f principal submatrix of A, C(f,k), k = 1..f(f+1)/2.
//   det: det A. ierr: 0, or 4 when a diagonal does not exceed what the rows
//     below explain by more than 5.0E-8 (not positive definite); det then
//     holds the product so far, AINV and C (but C(1,1)) are not filled.
//     An order outside 1..7 also gives 4 (C has no room for it).
void INVERT(const double* A, double* AINV, double* C, int n, double& det, int& ierr) {
  det = 1.0;
  ierr = 4;
  if (n < 1 || n > kMaxOrder) return;
  C[0] = 1.0 / A[pos(n, n)];
  double Q[kPackedMax] = {};
  double L[kPackedMax] = {};
  double T[kPackedMax] = {};
  for (int r = n; r >= 1; --r) {
    const double arr = A[pos(r, r)];
    if (arr <= Q[pos(r, r)] + 5.0E-8) return;
    const double lrr = std::sqrt(arr - Q[pos(r, r)]);
    L[pos(r, r)] = lrr;
    det = det * (lrr * lrr);
    for (int c = r - 1; c >= 1; --c) L[pos(r, c)] = (A[pos(r, c)] - Q[pos(r, c)]) / lrr;
    for (int i = 1; i < r; ++i)
      for (int j = 1; j <= i; ++j) Q[pos(i, j)] += L[pos(r, i)] * L[pos(r, j)];
  }
  T[pos(1, 1)] = 1.0 / L[pos(1, 1)];
  for (int e = 2; e <= n; ++e) {
    T[pos(e, e)] = 1.0 / L[pos(e, e)];
    for (int c = e - 1; c >= 1; --c) {
      double s = 0.0;
      for (int o = c + 1; o <= e; ++o) s += T[pos(e, o)] * L[pos(o, c)];
      T[pos(e, c)] = -s / L[pos(c, c)];
    }
  }
  for (int f = 2; f <= n - 2; ++f) {
    const int h = n - f + 1;
    int k = 0;
    for (int i = 1; i <= f; ++i)
      for (int j = 1; j <= i; ++j) {
        double s = 0.0;
        for (int o = 1; o <= j; ++o) s += T[pos(h - 1 + i, h - 1 + o)] * T[pos(h - 1 + j, h - 1 + o)];
        C[k * 5 + (f - 1)] = s;
        ++k;
      }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0.0;
      for (int o = 1; o <= j; ++o) s += T[pos(i, o)] * T[pos(j, o)];
      AINV[pos(i, j)] = s;
    }
  ierr = 0;
}

}  // namespace zav
