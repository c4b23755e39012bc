// Quadratic and bilinear forms and traces of products of packed symmetric
// (or full) matrices. The accumulation orders are fixed; they decide the
// rounding of fit functions and test statistics built from these sums.
#include <cstddef>
#include <cstring>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {
inline double packed(const double* S, int i, int j) { return S[IDSYMM(i, j) - 1]; }
}  // namespace

// QFORM: x'Sx for packed S of order n; the sum over i = 1..n, j = 1..i in
// packed order of x(i)x(j)S(i,j), the weight doubled off the diagonal.
// The weighted terms of a row are formed four at a time (each lane does the
// scalar multiplies and the doubling of its term); they are then added to s
// one by one in packed order, so the sum is the same to the bit as the plain
// loop's.
double QFORM(const double* x, const double* S, int n) {
  typedef double Lanes __attribute__((vector_size(32)));
  double s = 0.0;
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    const double xi = x[i - 1];
    const Lanes xv = {xi, xi, xi, xi};
    const double* row = S + k;
    int j = 0;
    for (; j + 4 <= i - 1; j += 4) {
      Lanes a, b;
      std::memcpy(&a, x + j, sizeof a);
      std::memcpy(&b, row + j, sizeof b);
      a *= xv;
      a = a + a;
      a *= b;
      s += a[0];
      s += a[1];
      s += a[2];
      s += a[3];
    }
    for (; j < i - 1; ++j) {
      double w = xi * x[j];
      w = w + w;
      s += w * row[j];
    }
    k += i - 1;
    s += (xi * xi) * S[k++];
  }
  return s;
}

// QFORM4: the four forms x_l'Sx_l (l = 0..3) of QFORM at once, for packed S
// of order n; X holds the vectors interleaved (X[4(i-1) + l] is x_l(i)) and
// OUT receives the four sums. Each lane does QFORM's operations on its own
// vector in QFORM's order, so each sum is the same to the bit as QFORM's.
void QFORM4(const double* X, const double* S, int n, double* OUT) {
  // Two pairs of lanes, so that the sums stay in registers.
  typedef double Pair __attribute__((vector_size(16)));
  Pair lo = {0.0, 0.0}, hi = {0.0, 0.0};
  int k = 0;
  for (int i = 1; i <= n; ++i) {
    Pair xlo, xhi;
    std::memcpy(&xlo, X + 4 * (i - 1), sizeof xlo);
    std::memcpy(&xhi, X + 4 * (i - 1) + 2, sizeof xhi);
    const double* row = S + k;
    int j = 0;
    // Two terms a step, added in their order.
    for (; j + 2 <= i - 1; j += 2) {
      Pair alo, ahi, blo, bhi;
      std::memcpy(&alo, X + 4 * j, sizeof alo);
      std::memcpy(&ahi, X + 4 * j + 2, sizeof ahi);
      std::memcpy(&blo, X + 4 * j + 4, sizeof blo);
      std::memcpy(&bhi, X + 4 * j + 6, sizeof bhi);
      alo = xlo * alo;
      ahi = xhi * ahi;
      blo = xlo * blo;
      bhi = xhi * bhi;
      alo = alo + alo;
      ahi = ahi + ahi;
      blo = blo + blo;
      bhi = bhi + bhi;
      const Pair ea = {row[j], row[j]}, eb = {row[j + 1], row[j + 1]};
      lo += alo * ea;
      hi += ahi * ea;
      lo += blo * eb;
      hi += bhi * eb;
    }
    for (; j < i - 1; ++j) {
      Pair wlo, whi;
      std::memcpy(&wlo, X + 4 * j, sizeof wlo);
      std::memcpy(&whi, X + 4 * j + 2, sizeof whi);
      wlo = xlo * wlo;
      whi = xhi * whi;
      wlo = wlo + wlo;
      whi = whi + whi;
      const Pair e = {row[j], row[j]};
      lo += wlo * e;
      hi += whi * e;
    }
    k += i;
    const Pair e = {S[k - 1], S[k - 1]};
    lo += (xlo * xlo) * e;
    hi += (xhi * xhi) * e;
  }
  std::memcpy(OUT, &lo, sizeof lo);
  std::memcpy(OUT + 2, &hi, sizeof hi);
}

// QFORM2: x'Sy for packed S; weights x(i)y(i) on the diagonal and
// x(i)y(j) + x(j)y(i) off it, in packed order.
double QFORM2(const double* x, const double* S, const double* y, int n) {
  double s = 0.0;
  int k = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const double w = (j == i) ? x[i - 1] * y[i - 1] : x[i - 1] * y[j - 1] + x[j - 1] * y[i - 1];
      s += w * S[k++];
    }
  return s;
}

// TRACE: tr(AB) for packed symmetric A and B: d = A(1,1)B(1,1), o = 0; for
// i = 2..n, o += DDOT of the i-1 stored off-diagonal elements of row i of A
// and B, d += A(i,i)B(i,i); the result is d + 2o.
double TRACE(const double* A, const double* B, int n) {
  if (n < 1) return 0.0;
  double d = A[0] * B[0];
  double o = 0.0;
  for (int i = 2; i <= n; ++i) {
    const int row = i * (i - 1) / 2;
    o += blas::ddot(i - 1, A + row, 1, B + row, 1);
    d += A[row + i - 1] * B[row + i - 1];
  }
  return d + 2.0 * o;
}

// TRACE1: sum of A(i,i), i = 1..n, of full A with leading dimension lda; 0
// when n < 1.
double TRACE1(const double* A, int n, int lda) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += A[static_cast<std::size_t>(i - 1) * lda + (i - 1)];
  return s;
}

// TRACE3: tr(AB) for full n x n A and B (leading dimension n): the sum over
// i (outer) and j (inner) of A(i,j)B(j,i).
double TRACE3(const double* A, const double* B, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      s +=
          A[static_cast<std::size_t>(j - 1) * n + (i - 1)] * B[static_cast<std::size_t>(i - 1) * n + (j - 1)];
  return s;
}

// TRPROD: F tr(ABAB) for packed symmetric A and B of order n, KD the row
// offsets. tr(ABAB) = sum over i,j of (AB)(i,j)(BA)(i,j); for j <= i,
// s1 = (AB)(i,j) and s2 = (BA)(i,j) are each a DDOT over l = 1..j along the
// stored rows i and j followed by single terms l = j+1..n; on the diagonal
// s2 is replaced by s1/2, and the result is 2F times the sum of s1 s2.
// O(n^3), with stop points along the rows (with p* = 5050 a row took a
// second and the whole many minutes).
double TRPROD(const double* A, const double* B, int n, double F, const int* KD) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i)
    for_with_stop_points(1, i, [&](int j) {
      double s1 = blas::ddot(j, A + KD[i - 1], 1, B + KD[j - 1], 1);
      double s2 = blas::ddot(j, B + KD[i - 1], 1, A + KD[j - 1], 1);
      for (int l = j + 1; l <= n; ++l) {
        s1 += packed(A, i, l) * packed(B, l, j);
        s2 += packed(B, i, l) * packed(A, l, j);
      }
      if (i == j) s2 = s1 / 2.0;
      sum += s1 * s2;
    });
  return sum * 2.0 * F;
}

}  // namespace zav
