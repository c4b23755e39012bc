// Dense work matrices of the robust statistics that hold general
// (unsymmetric) derivative blocks, and their conversions from and to the
// packed symmetric storage (by rows, element (i, j), j <= i, at
// i(i-1)/2 + j, from 1).
#pragma once

#include <vector>

#include "common/run.h"

namespace zav::dense {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }
// 0-based variables, 0-based packed position.
inline int pa(int i, int j) { return static_cast<int>(pk(i + 1, j + 1)); }

inline std::size_t packed_size(long n) { return static_cast<std::size_t>(n * (n + 1) / 2); }

// A dense n x m matrix, column-major.
struct Dense {
  int n = 0, m = 0;
  std::vector<double> v;
  Dense(int rows, int cols) : n(rows), m(cols), v(static_cast<std::size_t>(rows) * cols, 0.0) {}
  double& operator()(int i, int j) { return v[static_cast<std::size_t>(j) * n + i]; }
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(j) * n + i]; }
};

inline Dense full(const double* packed, int n) {
  Dense F(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) F(i, j) = packed[pk(i + 1, j + 1)];
  return F;
}

inline Dense product(const Dense& A, const Dense& B) {
  Dense C(A.n, B.m);
  for (int j = 0; j < B.m; ++j)
    for (int k = 0; k < A.m; ++k) {
      const double b = B(k, j);
      if (b == 0.0) continue;
      for (int i = 0; i < A.n; ++i) C(i, j) += A(i, k) * b;
    }
  return C;
}

inline Dense transpose(const Dense& A) {
  Dense T(A.m, A.n);
  for (int i = 0; i < A.n; ++i)
    for (int j = 0; j < A.m; ++j) T(j, i) = A(i, j);
  return T;
}

// The packed lower triangle of a symmetric dense matrix (its average with
// the transpose, so rounding leaves no asymmetry).
inline std::vector<double> packed_of(const Dense& A) {
  std::vector<double> p(packed_size(A.n));
  for (int i = 0; i < A.n; ++i)
    for (int j = 0; j <= i; ++j) p[pa(i, j)] = 0.5 * (A(i, j) + A(j, i));
  return p;
}

// The inverse of a packed k x k matrix (INVSYM, tolerance 1.0E-6, tag
// `tag`); the INVSYM code.
int invert_packed(Run& run, const double* X, int k, const char* tag, std::vector<double>& inv);

}  // namespace zav::dense
