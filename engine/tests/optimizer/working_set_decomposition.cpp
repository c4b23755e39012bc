// O8DEC, O8HT, O8SOL, O8SOLT, O8RGHT, O8LEFT, O8DSQ1: the orthogonal
// decomposition of the working set's transformed gradients and the
// triangular solves of the optimizer.
//
// O8DEC is a Householder QR decomposition with column pivoting (Businger
// and Golub, 1965) of the scaled columns c_k = QRW2(k) P A^-T g_k, where A
// is the upper triangular factor of the quasi-Newton matrix (B = A^T A) and
// P orders the rows by PERM. The pivot is the first column whose remaining
// squared length is at least a third of the largest, which keeps the
// working-set order (equalities first) wherever it costs little; a pivot of
// squared length at most RHO^2 ends the decomposition with the rank found.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/blas.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

double nrm2(int n, const double* x) { return n > 0 ? blas::dnrm2(n, x, 1) : 0.0; }
double dot(int n, const double* x, const double* y) { return n > 0 ? blas::ddot(n, x, 1, y, 1) : 0.0; }

// Exchanges positions i and j of a vector.
template <class V>
void swap_at(V& v, int i, int j) {
  std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]);
}

void swap_columns(O8Matrix& r, int i, int j, int n) {
  for (int k = 1; k <= n; ++k) std::swap(r(k, i), r(k, j));
}

}  // namespace

double O8DSQ1(double a, double b) {
  const double a1 = std::fabs(a), b1 = std::fabs(b);
  if (a1 > b1) return a1 * std::sqrt(1.0 + (b1 / a1) * (b1 / a1));
  if (a1 < b1) return b1 * std::sqrt(1.0 + (a1 / b1) * (a1 / b1));
  return a1 * 1.4142135623730951;
}

void O8RGHT(const O8Matrix& a, const double* b, double* y, double& s, int n) {
  s = 0.0;
  for (int i = n; i >= 1; --i) {
    double h = b[i];
    for (int j = i + 1; j <= n; ++j) h -= a(i, j) * y[j];
    h /= a(i, i);
    y[i] = h;
    s += h * h;
  }
}

void O8LEFT(const O8Matrix& a, const double* b, double* y, double& s, int n) {
  s = 0.0;
  for (int i = 1; i <= n; ++i) {
    double h = b[i];
    for (int j = 1; j < i; ++j) h -= a(j, i) * y[j];
    h /= a(i, i);
    y[i] = h;
    s += h * h;
  }
}

void O8HT(int direction, int offset, int from, int to, int m, const O8Matrix& a, const O8Vector& beta,
          const double* b, double* c) {
  for (int i = 1; i <= m; ++i) c[i] = b[i];
  if (m < from || to < from) return;
  auto reflect = [&](int k) {
    const int p = k + offset;
    if (p > m) return;
    const double sigma = beta[static_cast<std::size_t>(k)] * dot(m - p + 1, a.col(k) + (p - 1), c + p);
    for (int j = p; j <= m; ++j) c[j] -= sigma * a(j, k);
  };
  if (direction > 0) {
    for (int k = from; k <= to; ++k) reflect(k);
  } else {
    for (int k = to; k >= from; --k) reflect(k);
  }
}

void O8SOL(OptimizerState& o, int from, int to, const double* b, double* x) {
  std::vector<double> y(static_cast<std::size_t>(to) + 1, 0.0);
  for (int i = to; i >= from; --i) {
    double h = b[i];
    for (int j = i + 1; j <= to; ++j) h -= o.R(i, j) * y[static_cast<std::size_t>(j)];
    y[static_cast<std::size_t>(i)] = h / o.DIAG[static_cast<std::size_t>(i)];
  }
  for (int i = from; i <= to; ++i)
    x[i] = y[static_cast<std::size_t>(i)] *
           o.QRW2[static_cast<std::size_t>(o.QRW4[static_cast<std::size_t>(i)])];
}

void O8SOLT(OptimizerState& o, int from, int to, const double* b, double* x) {
  for (int i = from; i <= to; ++i)
    x[i] = b[i] * o.QRW2[static_cast<std::size_t>(o.QRW4[static_cast<std::size_t>(i)])];
  for (int i = from; i <= to; ++i) {
    double h = x[i];
    for (int j = from; j < i; ++j) h -= o.R(j, i) * x[j];
    x[i] = h / o.DIAG[static_cast<std::size_t>(i)];
  }
}

void O8DEC(OptimizerState& o, int first, int last) {
  if (last < first) return;
  const int n = o.N;
  if (first == 1) o.RANKR = 0;
  const double dl = 1.0 / static_cast<double>(3 * n);
  std::vector<double> g(static_cast<std::size_t>(n) + 1), y(static_cast<std::size_t>(n) + 1),
      w(static_cast<std::size_t>(n) + 1);
  // 2. The new columns.
  for (int i = first; i <= last; ++i) {
    const std::size_t ui = static_cast<std::size_t>(i);
    o.DIAG[ui] = 0.0;
    o.QRW1[ui] = 0.0;
    o.QRW4[ui] = i;
    const int k = o.ACTLST[ui];
    for (int j = 1; j <= n; ++j) g[static_cast<std::size_t>(j)] = o.GRES(j, k);
    double t = 0.0;
    O8LEFT(o.A, g.data(), y.data(), t, n);
    if (t == 0.0) {
      o.QRW2[ui] = 1.0;
      o.QRW3[ui] = 0.0;
      for (int j = 1; j <= n; ++j) o.R(j, i) = 0.0;
      continue;
    }
    for (int j = 1; j <= n; ++j)
      g[static_cast<std::size_t>(j)] = y[static_cast<std::size_t>(o.PERM[static_cast<std::size_t>(j)])];
    o.QRW2[ui] = 1.0 / std::sqrt(std::max(t, o.RHO * o.RHO));
    if (first > 1) {
      O8HT(1, 0, 1, o.RANKR, n, o.R, o.QRW1, g.data(), w.data());
      std::copy(w.begin() + 1, w.end(), g.begin() + 1);
    }
    for (int j = 1; j <= n; ++j) o.R(j, i) = o.QRW2[ui] * g[static_cast<std::size_t>(j)];
    const double len = nrm2(n - o.RANKR, g.data() + o.RANKR + 1) * o.QRW2[ui];
    o.QRW3[ui] = len * len;
  }
  // 3. New columns in front of the dependent block of the earlier
  // decomposition.
  if (first > 1 && o.RANKR < first - 1) {
    const int z = first - 1 - o.RANKR, wc = last - first + 1;
    for (int k = 1; k <= std::min(z, wc); ++k) {
      const int a = o.RANKR + k, b = last - k + 1;
      swap_at(o.QRW1, a, b);
      swap_at(o.QRW4, a, b);
      swap_at(o.QRW3, a, b);
      swap_columns(o.R, a, b, n);
    }
  }
  // 4.
  int p1 = 1, p2 = last;
  if (first > 1) {
    p1 = o.RANKR + 1;
    p2 = last + o.RANKR - first + 1;
  }
  // 5.
  std::vector<double> v(static_cast<std::size_t>(n) + 1);
  for (int i = p1; i <= p2; ++i) {
    double m = 0.0;
    for (int j = i; j <= p2; ++j) m = std::max(m, o.QRW3[static_cast<std::size_t>(j)]);
    int q = i;
    for (int j = i; j <= p2; ++j) {
      if (o.QRW3[static_cast<std::size_t>(j)] >= m / 3.0) {
        q = j;
        break;
      }
    }
    if (q != i) {
      swap_at(o.QRW4, i, q);
      swap_at(o.QRW3, i, q);
      swap_columns(o.R, i, q, n);
    }
    double s = 0.0;
    for (int k = i; k <= n; ++k) {
      v[static_cast<std::size_t>(k)] = o.R(k, i);
      s += v[static_cast<std::size_t>(k)] * v[static_cast<std::size_t>(k)];
    }
    if (s <= o.RHO * o.RHO) {
      for (int j = i; j <= p2; ++j) {
        o.QRW3[static_cast<std::size_t>(j)] = 0.0;
        for (int k = i; k <= n; ++k) o.R(k, j) = 0.0;
      }
      o.RANKR = i - 1;
      return;
    }
    const double a = v[static_cast<std::size_t>(i)];
    double alpha = -std::sqrt(s);
    if (a < 0.0) alpha = -alpha;
    if (std::fabs(a) <= std::sqrt(s) * dl) {
      int l = i + 1;
      double big = -1.0;
      for (int k = i + 1; k <= n; ++k) {
        if (std::fabs(v[static_cast<std::size_t>(k)]) > big) {
          big = std::fabs(v[static_cast<std::size_t>(k)]);
          l = k;
        }
      }
      if (l <= n) swap_at(o.PERM1, i, l);
    }
    const double beta = 1.0 / (s - a * alpha);
    o.DIAG[static_cast<std::size_t>(i)] = alpha;
    o.QRW1[static_cast<std::size_t>(i)] = beta;
    v[static_cast<std::size_t>(i)] = a - alpha;
    o.R(i, i) = v[static_cast<std::size_t>(i)];
    o.RANKR = i;
    for (int j = i + 1; j <= p2; ++j) {
      const double sigma = beta * dot(n - i + 1, o.R.col(j) + (i - 1), v.data() + i);
      for (int k = i; k <= n; ++k) o.R(k, j) -= sigma * v[static_cast<std::size_t>(k)];
      o.QRW3[static_cast<std::size_t>(j)] -= o.R(i, j) * o.R(i, j);
    }
  }
  o.RANKR = p2;
}

}  // namespace zav
