// Dense column-major matrices for the robust kernels' tests, written
// out here so that the expected values do not come from the engine's
// own matrix routines.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace zav::testing {

using Matrix = std::vector<double>;

inline long packed_at(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// The inverse by Gauss-Jordan elimination with partial pivoting.
inline Matrix inverse(Matrix a, int n) {
  Matrix inv(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) inv[static_cast<std::size_t>(i) * n + i] = 1.0;
  auto at = [n](Matrix& m, int i, int j) -> double& { return m[static_cast<std::size_t>(j) * n + i]; };
  for (int k = 0; k < n; ++k) {
    int piv = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(at(a, i, k)) > std::fabs(at(a, piv, k))) piv = i;
    for (int j = 0; j < n; ++j) {
      std::swap(at(a, k, j), at(a, piv, j));
      std::swap(at(inv, k, j), at(inv, piv, j));
    }
    const double d = at(a, k, k);
    for (int j = 0; j < n; ++j) {
      at(a, k, j) /= d;
      at(inv, k, j) /= d;
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const double f = at(a, i, k);
      if (f == 0.0) continue;
      for (int j = 0; j < n; ++j) {
        at(a, i, j) -= f * at(a, k, j);
        at(inv, i, j) -= f * at(inv, k, j);
      }
    }
  }
  return inv;
}

// (n x m)(m x l).
inline Matrix multiply(const Matrix& a, const Matrix& b, int n, int m, int l) {
  Matrix c(static_cast<std::size_t>(n) * l, 0.0);
  for (int j = 0; j < l; ++j)
    for (int k = 0; k < m; ++k)
      for (int i = 0; i < n; ++i)
        c[static_cast<std::size_t>(j) * n + i] +=
            a[static_cast<std::size_t>(k) * n + i] * b[static_cast<std::size_t>(j) * m + k];
  return c;
}

inline Matrix transpose(const Matrix& a, int n, int m) {
  Matrix t(a.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      t[static_cast<std::size_t>(i) * m + j] = a[static_cast<std::size_t>(j) * n + i];
  return t;
}

// The full n x n matrix of a packed symmetric one, and back.
inline Matrix full(const std::vector<double>& packed, int n) {
  Matrix f(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) f[static_cast<std::size_t>(j - 1) * n + i - 1] = packed[packed_at(i, j)];
  return f;
}

inline std::vector<double> packed_of(const Matrix& f, int n) {
  std::vector<double> p(static_cast<std::size_t>(n) * (n + 1) / 2);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) p[packed_at(i, j)] = f[static_cast<std::size_t>(j - 1) * n + i - 1];
  return p;
}

}  // namespace zav::testing
