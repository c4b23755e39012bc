// Products of full and packed symmetric matrices. Every routine overwrites
// its result completely and never shares storage between result and
// operand; the order of accumulation of each result element is fixed (it
// decides the rounding) and is stated per routine. Inner products go to
// the reference BLAS DDOT and column updates to DAXPY. The outer loops
// are stop points (platform/stop_signals.h): a product of the robust
// statistics' matrices (order p* = p(p+1)/2) runs for minutes. In the
// O(n^3) products whose rows take a second at that order (MLPMTX, MLPSYM,
// ABAT, ATBA) they stand along the rows too.
//
// The packed-by-full products (MATRPRD, MLPFLS, MLPSFL, MLPSFR) and MLPSVC
// walk the packed matrix S once in storage order: S(1,1) first; then for
// i = 2..n each off-diagonal S(i,j), j < i, is applied to the pair (j,i) and
// then to (i,j); after row i's off-diagonal elements S(i,i) is applied to
// (i,i). Applying S(p,q) to pair (r,s) adds S(p,q) times slice s of the full
// operand to slice r of the result.
#include <cstddef>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {

// Packed element (i,j), 1-based, either triangle.
inline double packed(const double* S, int i, int j) { return S[IDSYMM(i, j) - 1]; }

// Full element (i,j), 1-based, leading dimension ld.
inline std::size_t at(int i, int j, int ld) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) + static_cast<std::size_t>(i - 1);
}

// Clears rows 1..rows of columns 1..cols of a full matrix.
void clear_full(double* C, int rows, int cols, int ld) {
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i) C[at(i, j, ld)] = 0.0;
}

void clear_packed(double* C, int n) {
  const int nn = n * (n + 1) / 2;
  for (int k = 0; k < nn; ++k) C[k] = 0.0;
}

// The walk over packed S described above; apply(value, r, s).
template <class Apply>
void walk_packed(const double* S, int n, Apply apply) {
  if (n < 1) return;
  int k = 0;
  apply(S[k], 1, 1);
  for (int i = 2; i <= n; ++i) {
    stop_point();
    for (int j = 1; j <= i - 1; ++j) {
      ++k;
      apply(S[k], j, i);
      apply(S[k], i, j);
    }
    ++k;
    apply(S[k], i, i);
  }
}

// (X Y)(i,j) for packed X and Y of order n: DDOT over l = 1..min(i,j) along
// the stored rows i of X and j of Y, then single terms for l ascending.
double packed_row_col(const double* X, const double* Y, int i, int j, int n) {
  const int lo = i < j ? i : j;
  double s = blas::ddot(lo, X + i * (i - 1) / 2, 1, Y + j * (j - 1) / 2, 1);
  // The single terms in the same order, with the positions stepped: up to
  // the larger of i and j one operand runs along its stored row, then both
  // run down their columns, row l starting at l(l-1)/2.
  const int hi = i < j ? j : i;
  for (int l = lo + 1; l <= hi; ++l) s += packed(X, i, l) * packed(Y, l, j);
  long start = static_cast<long>(hi) * (hi + 1) / 2;
  for (int l = hi + 1; l <= n; ++l) {
    s += X[start + i - 1] * Y[start + j - 1];
    start += l;
  }
  return s;
}

}  // namespace

// MTXP: C (l x n, leading dimension ldc) = A (l x m, lda) * B (m x n, ldb).
// Per column j of C: clear it, then add B(k,j) * column k of A for k = 1..m.
// The declared second dimensions in `dims` are not used.
void MTXP(const ProductShape& shape, const double* A, const double* B, double* C,
          const StorageDimensions& dims) {
  const int l = shape.l, m = shape.m, n = shape.n;
  const int lda = dims.lda, ldb = dims.ldb, ldc = dims.ldc;
  for (int j = 1; j <= n; ++j) {
    stop_point();
    for (int i = 1; i <= l; ++i) C[at(i, j, ldc)] = 0.0;
    for (int k = 1; k <= m; ++k) blas::daxpy(l, B[at(k, j, ldb)], A + at(1, k, lda), 1, C + at(1, j, ldc), 1);
  }
}

// MLFFTR: C (m x n) = A (m x k) * B' with B (n x k); leading dimensions are
// the row counts. C(i,j) = DDOT of row i of A and row j of B.
void MLFFTR(const double* A, const double* B, double* C, int k, int m, int n) {
  for (int j = 1; j <= n; ++j) {
    stop_point();
    for (int i = 1; i <= m; ++i) C[at(i, j, m)] = blas::ddot(k, A + (i - 1), m, B + (j - 1), n);
  }
}

// MLTRFF: C (m x n) = A' * B, A (k x m), B (k x n). C(i,j) = DDOT of column
// i of A and column j of B.
void MLTRFF(const double* A, const double* B, double* C, int k, int m, int n) {
  for (int j = 1; j <= n; ++j) {
    stop_point();
    for (int i = 1; i <= m; ++i) C[at(i, j, m)] = blas::ddot(k, A + at(1, i, k), 1, B + at(1, j, k), 1);
  }
}

// MLPTRN: packed C (order n) = A'A for A (m x n, leading dimension m);
// C(i,j) = DDOT of columns i and j, rows of C in order.
void MLPTRN(double* C, const double* A, int m, int n) {
  int q = 0;
  for (int i = 1; i <= n; ++i) {
    stop_point();
    for (int j = 1; j <= i; ++j) C[q++] = blas::ddot(m, A + at(1, i, m), 1, A + at(1, j, m), 1);
  }
}

// MLPTRS: packed C (order n), C(i,j) = column i of A . column j of B for
// j <= i; A and B are k x n with leading dimension ld. The caller guarantees
// that A'B is symmetric (only the lower triangle is computed).
void MLPTRS(const double* A, const double* B, double* C, int k, int n, int ld) {
  int q = 0;
  for (int i = 1; i <= n; ++i) {
    stop_point();
    for (int j = 1; j <= i; ++j) C[q++] = blas::ddot(k, A + at(1, i, ld), 1, B + at(1, j, ld), 1);
  }
}

// MATSPRD: packed C (order n) = lower triangle of A (n x m, lda) * B (m x n,
// ldb). Clear C; for each column i, for p = 1..m, for rows j = i..n:
// C(j,i) += A(j,p) B(p,i).
void MATSPRD(const double* A, const double* B, double* C, int n, int m, int lda, int ldb) {
  clear_packed(C, n);
  for (int i = 1; i <= n; ++i) {
    stop_point();
    for (int p = 1; p <= m; ++p) {
      const double b = B[at(p, i, ldb)];
      for (int j = i; j <= n; ++j) C[j * (j - 1) / 2 + i - 1] += A[at(j, p, lda)] * b;
    }
  }
}

// MATRPRD: C (n x m, ldc) = S * B', S packed of order n, B (m x n, ldb).
// S(r,s) adds column s of B (m elements) to row r of C (stride ldc).
void MATRPRD(const double* S, const double* B, double* C, int m, int n, int ldb, int ldc) {
  clear_full(C, n, m, ldc);
  walk_packed(S, n,
              [&](double v, int r, int s) { blas::daxpy(m, v, B + at(1, s, ldb), 1, C + (r - 1), ldc); });
}

// MLPFLS: C (m x n) = A (m x n) * S, S packed of order n. S(r,s) adds
// column s of A to column r of C.
void MLPFLS(int m, int n, const double* A, const double* S, double* C) {
  clear_full(C, m, n, m);
  walk_packed(S, n,
              [&](double v, int r, int s) { blas::daxpy(m, v, A + at(1, s, m), 1, C + at(1, r, m), 1); });
}

// MLPSFL: C (n x m) = S * B (n x m), S packed of order n. S(r,s) adds row s
// of B to row r of C.
void MLPSFL(int n, int m, const double* S, const double* B, double* C) {
  clear_full(C, n, m, n);
  walk_packed(S, n, [&](double v, int r, int s) { blas::daxpy(m, v, B + (s - 1), n, C + (r - 1), n); });
}

// MLPSFR: as MLPSFL with B (n x m, leading dimension ldb) in 4-byte reals,
// widened to double before each multiplication (DRAXPY); C is 8-byte real
// with leading dimension n.
void MLPSFR(int n, int ldb, int m, const double* S, const float* B, double* C) {
  clear_full(C, n, m, n);
  walk_packed(S, n, [&](double v, int r, int s) { DRAXPY(m, v, B + (s - 1), ldb, C + (r - 1), n); });
}

// MLPSVC: y = S x (n elements), the same walk with single elements.
void MLPSVC(int n, const double* S, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] = 0.0;
  walk_packed(S, n, [&](double v, int r, int s) { y[r - 1] += v * x[s - 1]; });
}

// MLPMTX: packed C (order n) = B A B for packed A and B (the third argument
// is B). For each row i: W(j) = (B A)(i,j), j = 1..n, by DDOT over
// l = 1..min(i,j) along the stored rows and single terms for the rest; then
// C(i,j) = DDOT of W(1..j) with row j of B plus W(l) B(l,j), l = j+1..n, for
// j = 1..i. KD is the row-offset table of order n; W is n doubles of work.
void MLPMTX(const double* A, double* C, const double* B, const int* KD, int n, double* W) {
  for (int i = 1; i <= n; ++i) {
    for_with_stop_points(1, n, [&](int j) {
      const int lo = i < j ? i : j;
      double s = blas::ddot(lo, B + KD[i - 1], 1, A + KD[j - 1], 1);
      for (int l = lo + 1; l <= n; ++l) s += packed(B, i, l) * packed(A, l, j);
      W[j - 1] = s;
    });
    for (int j = 1; j <= i; ++j) {
      double s = blas::ddot(j, W, 1, B + KD[j - 1], 1);
      for (int l = j + 1; l <= n; ++l) s += W[l - 1] * packed(B, l, j);
      C[KD[i - 1] + j - 1] = s;
    }
  }
}

// MLPSYM: full C (n x n) = A B for packed A and B (the product is not
// symmetric); each C(i,j) is a DDOT over l = 1..min(i,j) of the stored rows
// followed by single terms for l ascending.
void MLPSYM(int n, const double* A, const double* B, double* C) {
  for (int j = 1; j <= n; ++j)
    for_with_stop_points(1, n, [&](int i) { C[at(i, j, n)] = packed_row_col(A, B, i, j, n); });
}

// ABAT: packed C (order m) = A B A', A (m x n, leading dimension m), B packed
// of order n. For each row i of C and j = 1..n: t = (A B)(i,j) (sum over l
// ascending), then row i of C (elements 1..i) += t * A(1..i, j).
// nb2 and nc2 are packed lengths and are not used.
void ABAT(const double* A, const double* B, double* C, int m, int n, int /*nb2*/, int /*nc2*/) {
  clear_packed(C, m);
  for (int i = 1; i <= m; ++i)
    for_with_stop_points(1, n, [&](int j) {
      double t = 0.0;
      for (int l = 1; l <= n; ++l) t += A[at(i, l, m)] * packed(B, l, j);
      blas::daxpy(i, t, A + at(1, j, m), 1, C + i * (i - 1) / 2, 1);
    });
}

// ATBA: packed C (order m) = A' B A, A (n x m, leading dimension n), B packed
// of order n. t = (A'B)(i,j), and row i of C += t * A(j, 1..i).
void ATBA(const double* A, const double* B, double* C, int m, int n, int /*nb2*/, int /*nc2*/) {
  clear_packed(C, m);
  for (int i = 1; i <= m; ++i)
    for_with_stop_points(1, n, [&](int j) {
      double t = 0.0;
      for (int l = 1; l <= n; ++l) t += A[at(l, i, n)] * packed(B, l, j);
      blas::daxpy(i, t, A + (j - 1), n, C + i * (i - 1) / 2, 1);
    });
}

// ADAT: packed C (order m) = A diag(D) A', A (m x n, leading dimension m).
// For each row i and j = 1..n: row i of C += (A(i,j) D(j)) * A(1..i, j).
void ADAT(const double* A, const double* D, double* C, int m, int n) {
  clear_packed(C, m);
  for (int i = 1; i <= m; ++i) {
    stop_point();
    for (int j = 1; j <= n; ++j)
      blas::daxpy(i, A[at(i, j, m)] * D[j - 1], A + at(1, j, m), 1, C + i * (i - 1) / 2, 1);
  }
}

// ATDA: packed C (order m) = A' diag(D) A, A (n x m, leading dimension n).
// Row i of C += (A(j,i) D(j)) * A(j, 1..i).
void ATDA(const double* A, const double* D, double* C, int m, int n) {
  clear_packed(C, m);
  for (int i = 1; i <= m; ++i) {
    stop_point();
    for (int j = 1; j <= n; ++j)
      blas::daxpy(i, A[at(j, i, n)] * D[j - 1], A + (j - 1), n, C + i * (i - 1) / 2, 1);
  }
}

}  // namespace zav
