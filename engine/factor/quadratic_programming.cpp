// Strictly convex quadratic programs with linear constraints,
//   minimise -d'b + 1/2 b'Db  subject to  A'b >= b0 (the first meq as
//   equalities),
// by the dual active-set method of Goldfarb and Idnani (1983, "A
// numerically stable dual method for solving strictly convex quadratic
// programs", Math. Programming 27, 1-33). The method starts from the
// unconstrained minimum b = D^-1 d and adds the most violated constraint
// (by its violation over the column norm) at each step, dropping active
// constraints whose multipliers would turn negative.
//
// The factorisation is held as J = L^-T Q (L L' = D) and the upper
// triangular R with J'N = [R; 0], N the active columns of A. Columns enter
// and leave by symmetric Givens reflections [[c, s], [s, -c]], applied to
// rows of R and columns of J alike: with nu = s/(1 + c) a pair (x, y)
// becomes x' = c x + s y and y' = nu (x + x') - y, which is s x - c y.
#include <cmath>
#include <cstddef>
#include <limits>

#include "factor/reliability.h"
#include "numerics/blas.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxSteps = 100;

struct Reflection {
  double c = 1.0, s = 0.0, h = 0.0;
};

// The reflection that maps (a, b) to (h, 0), h = +-sqrt(a^2 + b^2) with the
// sign of a; b = 0 needs none (c = 1).
Reflection reflection(double a, double b) {
  Reflection g;
  if (b == 0.0) return g;
  const double gc = std::max(std::abs(a), std::abs(b));
  const double gs = std::min(std::abs(a), std::abs(b));
  g.h = std::copysign(gc * std::sqrt(1.0 + (gs / gc) * (gs / gc)), a);
  g.c = a / g.h;
  g.s = b / g.h;
  return g;
}

// Applies g to the pairs (x[i*inc], y[i*inc]), i < count. The first
// element of the pair of g itself is set by the caller.
void reflect(const Reflection& g, double* x, double* y, int count, int inc) {
  if (g.c == 1.0) return;
  if (g.c == 0.0) {
    for (int i = 0; i < count; ++i) std::swap(x[i * inc], y[i * inc]);
    return;
  }
  const double nu = g.s / (1.0 + g.c);
  for (int i = 0; i < count; ++i) {
    const double xi = x[i * inc], yi = y[i * inc];
    const double xn = g.c * xi + g.s * yi;
    y[i * inc] = nu * (xi + xn) - yi;
    x[i * inc] = xn;
  }
}

struct Solver {
  double* D;  // J, n x n by columns, leading dimension ldd
  int ldd, n;
  double* b;
  double& value;
  double* A;  // n x q by columns, leading dimension lda
  double* b0;
  int lda, q, meq;
  int* iact;
  int& nact;
  int* iter;
  // The blocks of the work vector.
  double *dplus, *z, *rv, *u, *R, *s, *norms;

  double* J(int j) { return D + static_cast<std::ptrdiff_t>(j) * ldd; }  // column j (0-based)
  double* Acol(int i) { return A + static_cast<std::ptrdiff_t>(i) * lda; }
  // R(i, j), i <= j, 0-based, packed by columns.
  double& Rel(int i, int j) { return R[j * (j + 1) / 2 + i]; }

  // The value of constraint i at b; an equality is stored as -|s| with
  // its column and right-hand side turned so that A'b - b0 <= 0.
  void constraint_value(int i) {
    double v = blas::ddot(n, Acol(i), 1, b, 1) - b0[i];
    if (i < meq) {
      if (v > 0.0) {
        for (int k = 0; k < n; ++k) Acol(i)[k] = -Acol(i)[k];
        b0[i] = -b0[i];
      }
      v = -std::abs(v);
    }
    s[i] = v;
  }

  // d+ = J' A(:,p), z = J(:, nact..n-1) d+(nact..n-1), r = R^-1 d+(0..nact-1).
  void directions(int p) {
    for (int j = 0; j < n; ++j) dplus[j] = blas::ddot(n, J(j), 1, Acol(p), 1);
    for (int i = 0; i < n; ++i) z[i] = 0.0;
    for (int j = nact; j < n; ++j) blas::daxpy(n, dplus[j], J(j), 1, z, 1);
    for (int i = nact - 1; i >= 0; --i) {
      double t = dplus[i];
      for (int j = i + 1; j < nact; ++j) t -= Rel(i, j) * rv[j];
      rv[i] = t / Rel(i, i);
    }
  }

  // Adds constraint p: reflections zero d+ below position nact (new), the
  // last column of R becomes d+(0..nact-1).
  void add(int p) {
    iact[nact] = p + 1;
    ++nact;
    for (int i = n - 1; i >= nact; --i) {
      const Reflection g = reflection(dplus[i - 1], dplus[i]);
      if (g.c == 1.0) continue;
      dplus[i - 1] = g.c == 0.0 ? dplus[i] : g.h;
      reflect(g, J(i - 1), J(i), n, 1);
    }
    for (int i = 0; i < nact; ++i) Rel(i, nact - 1) = dplus[i];
  }

  // Drops active constraint l (0-based position): the columns of R right
  // of it move left, and reflections on adjacent rows restore the triangle.
  bool drop(int l) {
    if (++iter[1] > kMaxSteps) return false;
    for (int k = l; k + 1 < nact; ++k) {
      // Old column k + 1 becomes column k; zero its element (k+1, k+1).
      const Reflection g = reflection(Rel(k, k + 1), Rel(k + 1, k + 1));
      if (g.c != 1.0) {
        Rel(k, k + 1) = g.c == 0.0 ? Rel(k + 1, k + 1) : g.h;
        Rel(k + 1, k + 1) = 0.0;
        for (int j = k + 2; j < nact; ++j) {
          double x = Rel(k, j), y = Rel(k + 1, j);
          reflect(g, &x, &y, 1, 1);
          Rel(k, j) = x;
          Rel(k + 1, j) = y;
        }
        reflect(g, J(k), J(k + 1), n, 1);
      }
    }
    for (int k = l; k + 1 < nact; ++k) {
      for (int i = 0; i <= k; ++i) R[k * (k + 1) / 2 + i] = R[(k + 1) * (k + 2) / 2 + i];
      iact[k] = iact[k + 1];
      u[k] = u[k + 1];
    }
    u[nact - 1] = u[nact];
    --nact;
    return true;
  }

  // Steps for constraint p until it is active; 0, or the error code.
  int enter(int p) {
    // The multiplier of the entering constraint grows from 0.
    u[nact] = 0.0;
    for (;;) {
      directions(p);
      double t1 = std::numeric_limits<double>::infinity();
      int l = -1;
      for (int j = 0; j < nact; ++j) {
        if (iact[j] <= meq || !(rv[j] > 0.0)) continue;
        const double ratio = u[j] / rv[j];
        if (ratio < t1) {
          t1 = ratio;
          l = j;
        }
      }
      const double zz = blas::ddot(n, z, 1, z, 1);
      if (1000.0 + zz == 1000.0) {
        // No primal step: a step in the dual space only.
        if (l < 0) return 1;
        for (int j = 0; j < nact; ++j) u[j] -= t1 * rv[j];
        u[nact] += t1;
        if (!drop(l)) return 2;
        continue;
      }
      const double zn = blas::ddot(n, z, 1, Acol(p), 1);
      const double t2 = -s[p] / zn;
      const bool full = l < 0 || t2 <= t1;
      const double t = full ? t2 : t1;
      blas::daxpy(n, t, z, 1, b, 1);
      value += t * zn * (t / 2.0 + u[nact]);
      for (int j = 0; j < nact; ++j) u[j] -= t * rv[j];
      u[nact] += t;
      if (full) {
        add(p);
        return 0;
      }
      if (!drop(l)) return 2;
      constraint_value(p);
    }
  }
};

}  // namespace

void QPGEN2(const QuadraticObjective& objective, double* b, double& value,
            const LinearConstraints& constraints, int* iact, int& nact, int* iter, double* work, int& ierr) {
  double *D = objective.D, *d = objective.d;
  const int ldd = objective.ldd, n = objective.n;
  double *A = constraints.A, *b0 = constraints.b0;
  const int lda = constraints.lda, q = constraints.q, meq = constraints.meq;
  const int r = std::min(n, q);
  const int lwork = 2 * n + r * (r + 5) / 2 + 2 * q + 1;
  for (int i = 0; i < n; ++i) work[i] = d[i];
  for (int i = n; i < lwork; ++i) work[i] = 0.0;
  for (int i = 0; i < q; ++i) iact[i] = 0;
  nact = 0;
  iter[0] = iter[1] = 0;

  int info = 0;
  DPOFA(D, ldd, n, info);
  if (info != 0) {
    ierr = 2;
    return;
  }
  DPOSL(D, ldd, n, d);
  DPORI(D, ldd, n);
  for (int j = 0; j < n; ++j)
    for (int i = j + 1; i < n; ++i) D[static_cast<std::ptrdiff_t>(j) * ldd + i] = 0.0;
  for (int i = 0; i < n; ++i) b[i] = d[i];
  value = -0.5 * blas::ddot(n, work, 1, d, 1);

  Solver sv{D,    ldd,  n,    b,       value,   A,       b0,      lda,     q,       meq,
            iact, nact, iter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  sv.dplus = work;
  sv.z = work + n;
  sv.rv = work + 2 * n;
  sv.u = work + 2 * n + r;
  sv.R = work + 2 * n + 2 * r + 1;
  sv.s = work + 2 * n + 2 * r + 1 + r * (r + 1) / 2;
  sv.norms = sv.s + q;
  for (int i = 0; i < q; ++i) sv.norms[i] = std::sqrt(blas::ddot(n, sv.Acol(i), 1, sv.Acol(i), 1));

  for (;;) {
    if (++iter[0] > kMaxSteps) {
      ierr = 2;
      return;
    }
    for (int i = 0; i < q; ++i) sv.constraint_value(i);
    for (int j = 0; j < nact; ++j) sv.s[iact[j] - 1] = 0.0;
    int p = -1;
    double ratio = 0.0;
    for (int i = 0; i < q; ++i) {
      if (sv.s[i] < ratio * sv.norms[i]) {
        p = i;
        ratio = sv.s[i] / sv.norms[i];
      }
    }
    if (p < 0) {
      ierr = 0;
      return;
    }
    const int code = sv.enter(p);
    if (code != 0) {
      ierr = code;
      return;
    }
  }
}

}  // namespace zav
