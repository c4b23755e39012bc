// Eigenvalues and eigenvectors of a real symmetric matrix in packed
// storage: the EISPACK path for a packed symmetric matrix (driver RSP),
// B. T. Smith et al., 1976, "Matrix Eigensystem Routines - EISPACK Guide",
// Lecture Notes in Computer Science 6, in the routines' 1983 revisions:
//   TRED3   Householder reduction to tridiagonal form (Martin, Reinsch and
//           Wilkinson, 1968, Numer. Math. 11, 181-195);
//   TQLRAT  eigenvalues by the rational QL method (Reinsch, 1973, "Algorithm
//           464", Comm. ACM 16, 689);
//   TQL2    eigenvalues and vectors by the implicit QL method (Bowdler,
//           Martin, Reinsch and Wilkinson, 1968, Numer. Math. 11, 293-306),
//           with the tst1/tst2 convergence tests;
//   TRBAK3  back-transformation of the vectors;
//   EPSLON, PYTHAG  the spacing of doubles and a hypotenuse without
//           destructive overflow (Moler and Morrison, 1983, IBM J. Res.
//           Dev. 27, 577-581).
// EISPACK is in the public domain. The driver differs from RSP in one way:
// the QL routines' ascending order is turned into descending order, for the
// vectors as well. Every "magnitude with the sign of p" is std::copysign, so
// a negative zero counts as negative (the signs of the vectors depend on
// it). Non-finite input, on which the QL iterations need not end, is
// refused before any step.
#include <cmath>
#include <cstddef>
#include <limits>

#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {

// z(i,j) with row dimension nm, 1-based.
inline double& zat(double* z, int nm, int i, int j) {
  return z[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nm) + (i - 1)];
}

}  // namespace

// EPSLON: eps * |x|, eps the spacing of doubles next to 1 (2^-52), found as
// |3 * (4/3 - 1) - 1|.
double EPSLON(double x) {
  volatile double a = 4.0 / 3.0;
  double eps = 0.0;
  while (eps == 0.0) {
    volatile double b = a - 1.0;
    volatile double c = b + b + b;
    eps = std::fabs(c - 1.0);
  }
  return eps * std::fabs(x);
}

// PYTHAG: sqrt(p^2 + q^2) by the iteration of Moler and Morrison; NaN for a
// NaN argument (the iteration would not end on it).
double PYTHAG(double p, double q) {
  if (std::isnan(p) || std::isnan(q)) return std::numeric_limits<double>::quiet_NaN();
  double t = std::fmax(std::fabs(p), std::fabs(q));
  if (t == 0.0) return t;
  double r = std::fmin(std::fabs(p), std::fabs(q)) / t;
  r = r * r;
  for (;;) {
    const double u = 4.0 + r;
    if (u == 4.0) break;
    const double s = r / u;
    const double v = 1.0 + 2.0 * s;
    t = v * t;
    const double sv = s / v;
    r = sv * sv * r;
  }
  return t;
}

// TRED3: reduces packed symmetric a (order n, declared length nv) to
// tridiagonal form by orthogonal similarity. d (n): the diagonal; e (n):
// the sub-diagonal in e(2..n), e(1) = 0; e2 (n): squares of e. a receives
// the record of the reflections: row i's Householder vector in elements
// (i,1..i-1) at the row's scale, and scale * sqrt(h) at the diagonal place.
void TRED3(int n, int /*nv*/, double* a, double* d, double* e, double* e2) {
  for (int ii = 1; ii <= n; ++ii) {
    stop_point();
    const int i = n + 1 - ii;
    const int l = i - 1;
    int iz = (i * l) / 2;
    double h = 0.0;
    double scale = 0.0;
    if (l >= 1) {
      for (int k = 1; k <= l; ++k) {
        ++iz;
        d[k - 1] = a[iz - 1];
        scale += std::fabs(d[k - 1]);
      }
    }
    if (l < 1 || scale == 0.0) {
      e[i - 1] = 0.0;
      e2[i - 1] = 0.0;
    } else {
      for (int k = 1; k <= l; ++k) {
        d[k - 1] /= scale;
        h += d[k - 1] * d[k - 1];
      }
      e2[i - 1] = scale * scale * h;
      double f = d[l - 1];
      double g = -std::copysign(std::sqrt(h), f);
      e[i - 1] = scale * g;
      h -= f * g;
      d[l - 1] = f - g;
      a[iz - 1] = scale * d[l - 1];
      if (l != 1) {
        int jk = 1;
        for (int j = 1; j <= l; ++j) {
          f = d[j - 1];
          g = 0.0;
          for (int k = 1; k <= j - 1; ++k) {
            g += a[jk - 1] * d[k - 1];
            e[k - 1] += a[jk - 1] * f;
            ++jk;
          }
          e[j - 1] = g + a[jk - 1] * f;
          ++jk;
        }
        // Form p.
        f = 0.0;
        for (int j = 1; j <= l; ++j) {
          e[j - 1] /= h;
          f += e[j - 1] * d[j - 1];
        }
        const double hh = f / (h + h);
        // Form q.
        for (int j = 1; j <= l; ++j) e[j - 1] -= hh * d[j - 1];
        // Form the reduced a.
        jk = 1;
        for (int j = 1; j <= l; ++j) {
          f = d[j - 1];
          g = e[j - 1];
          for (int k = 1; k <= j; ++k) {
            a[jk - 1] = a[jk - 1] - f * e[k - 1] - g * d[k - 1];
            ++jk;
          }
        }
      }
    }
    d[i - 1] = a[iz];
    a[iz] = scale * std::sqrt(h);
  }
}

// TQLRAT: eigenvalues (ascending, in d) of the symmetric tridiagonal matrix
// with diagonal d and squared sub-diagonal e2(2..n) (destroyed), by the
// rational QL method. ierr = l when the l-th eigenvalue needs more than 30
// iterations (d(1..l-1) then hold the ones found, ascending).
void TQLRAT(int n, double* d, double* e2, int& ierr) {
  ierr = 0;
  if (n <= 1) return;
  for (int i = 2; i <= n; ++i) e2[i - 2] = e2[i - 1];
  double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
  e2[n - 1] = 0.0;
  for (int l = 1; l <= n; ++l) {
    stop_point();
    int j = 0;
    double h = std::fabs(d[l - 1]) + std::sqrt(e2[l - 1]);
    if (!(t > h)) {
      t = h;
      b = EPSLON(t);
      c = b * b;
    }
    // Look for a small squared sub-diagonal element (e2(n) = 0 ends it).
    int m = l;
    while (m < n && !(e2[m - 1] <= c)) ++m;
    if (m != l) {
      for (;;) {
        if (j == 30) {
          ierr = l;
          return;
        }
        ++j;
        // Form the shift.
        const int l1 = l + 1;
        double s = std::sqrt(e2[l - 1]);
        double g = d[l - 1];
        double p = (d[l1 - 1] - g) / (2.0 * s);
        double r = PYTHAG(p, 1.0);
        d[l - 1] = s / (p + std::copysign(r, p));
        h = g - d[l - 1];
        for (int i = l1; i <= n; ++i) d[i - 1] -= h;
        f += h;
        // Rational QL transformation.
        g = d[m - 1];
        if (g == 0.0) g = b;
        h = g;
        s = 0.0;
        for (int i = m - 1; i >= l; --i) {
          p = g * h;
          r = p + e2[i - 1];
          e2[i] = s * r;
          s = e2[i - 1] / r;
          d[i] = h + s * (h + d[i - 1]);
          g = d[i - 1] - e2[i - 1] / g;
          if (g == 0.0) g = b;
          h = g * p / r;
        }
        e2[l - 1] = s * g;
        d[l - 1] = h;
        // Guard against underflow in the convergence test.
        if (h == 0.0) break;
        if (std::fabs(e2[l - 1]) <= std::fabs(c / h)) break;
        e2[l - 1] = h * e2[l - 1];
        if (e2[l - 1] == 0.0) break;
      }
    }
    // Insert p = d(l) + f into the ascending d(1..l).
    const double p = d[l - 1] + f;
    int i = l;
    for (; i >= 2; --i) {
      if (p >= d[i - 2]) break;
      d[i - 1] = d[i - 2];
    }
    d[i - 1] = p;
  }
}

// TQL2: eigenvalues (ascending, in d) and eigenvectors (columns of z, row
// dimension nm; z holds the identity, or the reduction's transformation, on
// entry) of the symmetric tridiagonal matrix with diagonal d and
// sub-diagonal e(2..n) (destroyed), by the implicit QL method. ierr = l when
// the l-th eigenvalue needs more than 30 iterations (then unsorted).
void TQL2(int nm, int n, double* d, double* e, double* z, int& ierr) {
  ierr = 0;
  if (n <= 1) return;
  for (int i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
  double f = 0.0, tst1 = 0.0;
  e[n - 1] = 0.0;
  for (int l = 1; l <= n; ++l) {
    stop_point();
    int j = 0;
    const double h0 = std::fabs(d[l - 1]) + std::fabs(e[l - 1]);
    if (tst1 < h0) tst1 = h0;
    // Look for a small sub-diagonal element (e(n) = 0 ends the search).
    int m = l;
    while (m < n && !(tst1 + std::fabs(e[m - 1]) == tst1)) ++m;
    if (m != l) {
      for (;;) {
        if (j == 30) {
          ierr = l;
          return;
        }
        ++j;
        // Form the shift.
        const int l1 = l + 1;
        const int l2 = l1 + 1;
        double g = d[l - 1];
        double p = (d[l1 - 1] - g) / (2.0 * e[l - 1]);
        double r = PYTHAG(p, 1.0);
        d[l - 1] = e[l - 1] / (p + std::copysign(r, p));
        d[l1 - 1] = e[l - 1] * (p + std::copysign(r, p));
        const double dl1 = d[l1 - 1];
        double h = g - d[l - 1];
        for (int i = l2; i <= n; ++i) d[i - 1] -= h;
        f += h;
        // QL transformation.
        p = d[m - 1];
        double c = 1.0, c2 = c, c3 = c;
        const double el1 = e[l1 - 1];
        double s = 0.0, s2 = 0.0;
        for (int i = m - 1; i >= l; --i) {
          c3 = c2;
          c2 = c;
          s2 = s;
          g = c * e[i - 1];
          h = c * p;
          r = PYTHAG(p, e[i - 1]);
          e[i] = s * r;
          s = e[i - 1] / r;
          c = p / r;
          p = c * d[i - 1] - s * g;
          d[i] = h + s * (c * g + s * d[i - 1]);
          // Form the vector.
          for (int k = 1; k <= n; ++k) {
            h = zat(z, nm, k, i + 1);
            zat(z, nm, k, i + 1) = s * zat(z, nm, k, i) + c * h;
            zat(z, nm, k, i) = c * zat(z, nm, k, i) - s * h;
          }
        }
        p = -s * s2 * c3 * el1 * e[l - 1] / dl1;
        e[l - 1] = s * p;
        d[l - 1] = c * p;
        if (!(tst1 + std::fabs(e[l - 1]) > tst1)) break;
      }
    }
    d[l - 1] += f;
  }
  // Order the eigenvalues and vectors (selection; the first of equals stays).
  for (int ii = 2; ii <= n; ++ii) {
    stop_point();
    const int i = ii - 1;
    int k = i;
    double p = d[i - 1];
    for (int jj = ii; jj <= n; ++jj) {
      if (d[jj - 1] >= p) continue;
      k = jj;
      p = d[jj - 1];
    }
    if (k == i) continue;
    d[k - 1] = d[i - 1];
    d[i - 1] = p;
    for (int jj = 1; jj <= n; ++jj) {
      const double q = zat(z, nm, jj, i);
      zat(z, nm, jj, i) = zat(z, nm, jj, k);
      zat(z, nm, jj, k) = q;
    }
  }
}

// TRBAK3: forms the eigenvectors of the packed matrix from those of the
// tridiagonal one (columns 1..m of z), with the record that TRED3 left in a.
void TRBAK3(int nm, int n, int /*nv*/, const double* a, int m, double* z) {
  if (m == 0 || n == 1) return;
  for (int i = 2; i <= n; ++i) {
    stop_point();
    const int l = i - 1;
    const int iz = (i * l) / 2;
    const double h = a[iz + i - 1];
    if (h == 0.0) continue;
    for (int j = 1; j <= m; ++j) {
      double s = 0.0;
      for (int k = 1; k <= l; ++k) s += a[iz + k - 1] * zat(z, nm, k, j);
      // The double division avoids a possible underflow.
      s = (s / h) / h;
      for (int k = 1; k <= l; ++k) zat(z, nm, k, j) -= s * a[iz + k - 1];
    }
  }
}

// EIGSYM: all eigenvalues, in descending order, and on request (matz not 0)
// all eigenvectors of packed symmetric a (order n, declared length nv;
// destroyed).
//   w (n): the eigenvalues, w(1) >= ... >= w(n).
//   z (nm x n): column j the orthonormal eigenvector of w(j); untouched for
//     matz = 0; rows n+1..nm never written.
//   fv1, fv2 (n each): work.
//   ierr: 0; 10n when n > nm and 20n when nv < n(n+1)/2 (nothing written);
//     l when the l-th eigenvalue (in the QL order) did not converge in 30
//     iterations (w and z are still reversed, the back-transformation is
//     skipped, only w(n-l+2..n) are valid); 1 when an element of a is not
//     finite (w, and z when asked for, are then NaN).
// No sign convention is applied to the vectors.
void EIGSYM(int nm, int n, int nv, double* a, double* w, int matz, double* z, double* fv1, double* fv2,
            int& ierr) {
  if (n > nm) {
    ierr = 10 * n;
    return;
  }
  if (nv < n * (n + 1) / 2) {
    ierr = 20 * n;
    return;
  }
  ierr = 0;
  if (n < 1) return;
  const int nn = n * (n + 1) / 2;
  for (int k = 0; k < nn; ++k) {
    if (!std::isfinite(a[k])) {
      const double nan = std::numeric_limits<double>::quiet_NaN();
      for (int i = 0; i < n; ++i) w[i] = nan;
      if (matz != 0)
        for (int j = 1; j <= n; ++j)
          for (int i = 1; i <= n; ++i) zat(z, nm, i, j) = nan;
      ierr = 1;
      return;
    }
  }
  TRED3(n, nv, a, w, fv1, fv2);
  if (matz == 0) {
    TQLRAT(n, w, fv2, ierr);
  } else {
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) zat(z, nm, i, j) = 0.0;
      zat(z, nm, j, j) = 1.0;
    }
    TQL2(nm, n, w, fv1, z, ierr);
    if (ierr == 0) TRBAK3(nm, n, nv, a, n, z);
    for (int j = 1; j <= n / 2; ++j)
      for (int i = 1; i <= n; ++i) {
        const double q = zat(z, nm, i, j);
        zat(z, nm, i, j) = zat(z, nm, i, n + 1 - j);
        zat(z, nm, i, n + 1 - j) = q;
      }
  }
  for (int j = 1; j <= n / 2; ++j) {
    const double q = w[j - 1];
    w[j - 1] = w[n - j];
    w[n - j] = q;
  }
}

}  // namespace zav
