// Singular value decomposition X = U S V' by Householder reduction to
// bidiagonal form and the implicit-shift QR iteration on the bidiagonal
// matrix (Golub and Reinsch, 1970, Numer. Math. 14, 403-420): the LINPACK
// routine DSVDC (G. W. Stewart, in J. J. Dongarra, C. B. Moler, J. R. Bunch
// and G. W. Stewart, 1979, "LINPACK Users' Guide", SIAM, ch. 11; public
// domain). Vector kernels are the reference BLAS level 1.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {
inline double* colp(double* x, int ld, int i, int j) {
  return x + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ld) + (i - 1);
}
}  // namespace

// DSVDC: singular values of x (n x p, leading dimension ldx; destroyed).
//   s (min(n+1, p)): the singular values, descending; e (p): zero on normal
//     return (else the super-diagonal of the remaining bidiagonal form).
//   job = 10a + b: a = 0 no left vectors, a = 1 all n left vectors in u
//     (ldu x n), a >= 2 the first min(n,p); b != 0 the right vectors in v
//     (ldv x p). u and v are not touched when not asked for.
//   work (n): work.
//   info: 0, or m when the m-th singular value did not converge in 30
//     iterations (values m+1..min(n,p) and their vectors are correct).
void DSVDC(double* x, int ldx, int n, int p, double* s, double* e, double* u, int ldu, double* v, int ldv,
           double* work, int job, int& info) {
  auto X = [&](int i, int j) -> double& { return *colp(x, ldx, i, j); };
  auto U = [&](int i, int j) -> double& { return *colp(u, ldu, i, j); };
  auto V = [&](int i, int j) -> double& { return *colp(v, ldv, i, j); };
  const int maxit = 30;
  const int jobu = (job % 100) / 10;
  int ncu = n;
  if (jobu > 1) ncu = std::min(n, p);
  const bool wantu = jobu != 0;
  const bool wantv = job % 10 != 0;

  // Reduce x to bidiagonal form: diagonal in s, super-diagonal in e.
  info = 0;
  const int nct = std::min(n - 1, p);
  const int nrt = std::max(0, std::min(p - 2, n));
  const int lu = std::max(nct, nrt);
  for (int l = 1; l <= lu; ++l) {
    stop_point();
    const int lp1 = l + 1;
    if (l <= nct) {
      // The transformation for column l; the l-th diagonal in s(l).
      s[l - 1] = blas::dnrm2(n - l + 1, colp(x, ldx, l, l), 1);
      if (s[l - 1] != 0.0) {
        if (X(l, l) != 0.0) s[l - 1] = std::copysign(s[l - 1], X(l, l));
        blas::dscal(n - l + 1, 1.0 / s[l - 1], colp(x, ldx, l, l), 1);
        X(l, l) = 1.0 + X(l, l);
      }
      s[l - 1] = -s[l - 1];
    }
    for (int j = lp1; j <= p; ++j) {
      if (l <= nct && s[l - 1] != 0.0) {
        const double t = -blas::ddot(n - l + 1, colp(x, ldx, l, l), 1, colp(x, ldx, l, j), 1) / X(l, l);
        blas::daxpy(n - l + 1, t, colp(x, ldx, l, l), 1, colp(x, ldx, l, j), 1);
      }
      // Row l of x into e for the row transformation.
      e[j - 1] = X(l, j);
    }
    if (wantu && l <= nct)
      for (int i = l; i <= n; ++i) U(i, l) = X(i, l);
    if (l <= nrt) {
      // The l-th row transformation; the l-th super-diagonal in e(l).
      e[l - 1] = blas::dnrm2(p - l, e + lp1 - 1, 1);
      if (e[l - 1] != 0.0) {
        if (e[lp1 - 1] != 0.0) e[l - 1] = std::copysign(e[l - 1], e[lp1 - 1]);
        blas::dscal(p - l, 1.0 / e[l - 1], e + lp1 - 1, 1);
        e[lp1 - 1] = 1.0 + e[lp1 - 1];
      }
      e[l - 1] = -e[l - 1];
      if (lp1 <= n && e[l - 1] != 0.0) {
        for (int i = lp1; i <= n; ++i) work[i - 1] = 0.0;
        for (int j = lp1; j <= p; ++j)
          blas::daxpy(n - l, e[j - 1], colp(x, ldx, lp1, j), 1, work + lp1 - 1, 1);
        for (int j = lp1; j <= p; ++j)
          blas::daxpy(n - l, -e[j - 1] / e[lp1 - 1], work + lp1 - 1, 1, colp(x, ldx, lp1, j), 1);
      }
      if (wantv)
        for (int i = lp1; i <= p; ++i) V(i, l) = e[i - 1];
    }
  }

  // The final bidiagonal matrix of order m.
  int m = std::min(p, n + 1);
  const int nctp1 = nct + 1;
  const int nrtp1 = nrt + 1;
  if (nct < p) s[nctp1 - 1] = X(nctp1, nctp1);
  if (n < m) s[m - 1] = 0.0;
  if (nrtp1 < m) e[nrtp1 - 1] = X(nrtp1, m);
  e[m - 1] = 0.0;

  // Generate u.
  if (wantu) {
    for (int j = nctp1; j <= ncu; ++j) {
      for (int i = 1; i <= n; ++i) U(i, j) = 0.0;
      U(j, j) = 1.0;
    }
    for (int l = nct; l >= 1; --l) {
      if (s[l - 1] != 0.0) {
        for (int j = l + 1; j <= ncu; ++j) {
          const double t = -blas::ddot(n - l + 1, colp(u, ldu, l, l), 1, colp(u, ldu, l, j), 1) / U(l, l);
          blas::daxpy(n - l + 1, t, colp(u, ldu, l, l), 1, colp(u, ldu, l, j), 1);
        }
        blas::dscal(n - l + 1, -1.0, colp(u, ldu, l, l), 1);
        U(l, l) = 1.0 + U(l, l);
        for (int i = 1; i <= l - 1; ++i) U(i, l) = 0.0;
      } else {
        for (int i = 1; i <= n; ++i) U(i, l) = 0.0;
        U(l, l) = 1.0;
      }
    }
  }

  // Generate v.
  if (wantv) {
    for (int l = p; l >= 1; --l) {
      const int lp1 = l + 1;
      if (l <= nrt && e[l - 1] != 0.0) {
        for (int j = lp1; j <= p; ++j) {
          const double t = -blas::ddot(p - l, colp(v, ldv, lp1, l), 1, colp(v, ldv, lp1, j), 1) / V(lp1, l);
          blas::daxpy(p - l, t, colp(v, ldv, lp1, l), 1, colp(v, ldv, lp1, j), 1);
        }
      }
      for (int i = 1; i <= p; ++i) V(i, l) = 0.0;
      V(l, l) = 1.0;
    }
  }

  // Main iteration loop for the singular values.
  const int mm = m;
  int iter = 0;
  while (m != 0) {
    stop_point();
    if (iter >= maxit) {
      info = m;
      return;
    }
    // Inspect for negligible elements of s and e. kase 1: s(m) and e(l-1)
    // negligible, l < m; 2: s(l) negligible, l < m; 3: e(l-1) negligible,
    // l < m, s(l..m) not (a QR step); 4: e(m-1) negligible (convergence).
    int l = 0;
    for (int ll = 1; ll <= m; ++ll) {
      l = m - ll;
      if (l == 0) break;
      const double test = std::fabs(s[l - 1]) + std::fabs(s[l]);
      const double ztest = test + std::fabs(e[l - 1]);
      if (ztest == test) {
        e[l - 1] = 0.0;
        break;
      }
    }
    int kase = 0;
    if (l == m - 1) {
      kase = 4;
    } else {
      const int lp1 = l + 1;
      const int mp1 = m + 1;
      int ls = l;
      for (int lls = lp1; lls <= mp1; ++lls) {
        ls = m - lls + lp1;
        if (ls == l) break;
        double test = 0.0;
        if (ls != m) test += std::fabs(e[ls - 1]);
        if (ls != l + 1) test += std::fabs(e[ls - 2]);
        const double ztest = test + std::fabs(s[ls - 1]);
        if (ztest == test) {
          s[ls - 1] = 0.0;
          break;
        }
      }
      if (ls == l) {
        kase = 3;
      } else if (ls == m) {
        kase = 1;
      } else {
        kase = 2;
        l = ls;
      }
    }
    l = l + 1;

    switch (kase) {
      case 1: {
        // Deflate a negligible s(m).
        const int mm1 = m - 1;
        double f = e[m - 2];
        e[m - 2] = 0.0;
        for (int k = mm1; k >= l; --k) {
          double t1 = s[k - 1];
          double cs = 0.0, sn = 0.0;
          blas::drotg(t1, f, cs, sn);
          s[k - 1] = t1;
          if (k != l) {
            f = -sn * e[k - 2];
            e[k - 2] = cs * e[k - 2];
          }
          if (wantv) blas::drot(p, colp(v, ldv, 1, k), 1, colp(v, ldv, 1, m), 1, cs, sn);
        }
        break;
      }
      case 2: {
        // Split at a negligible s(l).
        double f = e[l - 2];
        e[l - 2] = 0.0;
        for (int k = l; k <= m; ++k) {
          double t1 = s[k - 1];
          double cs = 0.0, sn = 0.0;
          blas::drotg(t1, f, cs, sn);
          s[k - 1] = t1;
          f = -sn * e[k - 1];
          e[k - 1] = cs * e[k - 1];
          if (wantu) blas::drot(n, colp(u, ldu, 1, k), 1, colp(u, ldu, 1, l - 1), 1, cs, sn);
        }
        break;
      }
      case 3: {
        // One QR step; first the shift.
        const double scale = std::max({std::fabs(s[m - 1]), std::fabs(s[m - 2]), std::fabs(e[m - 2]),
                                       std::fabs(s[l - 1]), std::fabs(e[l - 1])});
        const double sm = s[m - 1] / scale;
        const double smm1 = s[m - 2] / scale;
        const double emm1 = e[m - 2] / scale;
        const double sl = s[l - 1] / scale;
        const double el = e[l - 1] / scale;
        const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
        const double smemm1 = sm * emm1;
        const double c = smemm1 * smemm1;
        double shift = 0.0;
        if (!(b == 0.0 && c == 0.0)) {
          shift = std::sqrt(b * b + c);
          if (b < 0.0) shift = -shift;
          shift = c / (b + shift);
        }
        double f = (sl + sm) * (sl - sm) + shift;
        double g = sl * el;
        // Chase zeros.
        const int mm1 = m - 1;
        for (int k = l; k <= mm1; ++k) {
          double cs = 0.0, sn = 0.0;
          blas::drotg(f, g, cs, sn);
          if (k != l) e[k - 2] = f;
          f = cs * s[k - 1] + sn * e[k - 1];
          e[k - 1] = cs * e[k - 1] - sn * s[k - 1];
          g = sn * s[k];
          s[k] = cs * s[k];
          if (wantv) blas::drot(p, colp(v, ldv, 1, k), 1, colp(v, ldv, 1, k + 1), 1, cs, sn);
          blas::drotg(f, g, cs, sn);
          s[k - 1] = f;
          f = cs * e[k - 1] + sn * s[k];
          s[k] = -sn * e[k - 1] + cs * s[k];
          g = sn * e[k];
          e[k] = cs * e[k];
          if (wantu && k < n) blas::drot(n, colp(u, ldu, 1, k), 1, colp(u, ldu, 1, k + 1), 1, cs, sn);
        }
        e[m - 2] = f;
        ++iter;
        break;
      }
      default: {
        // Convergence: make the singular value positive, then order it.
        if (s[l - 1] < 0.0) {
          s[l - 1] = -s[l - 1];
          if (wantv) blas::dscal(p, -1.0, colp(v, ldv, 1, l), 1);
        }
        while (l != mm) {
          if (s[l - 1] >= s[l]) break;
          std::swap(s[l - 1], s[l]);
          if (wantv && l < p) blas::dswap(p, colp(v, ldv, 1, l), 1, colp(v, ldv, 1, l + 1), 1);
          if (wantu && l < n) blas::dswap(n, colp(u, ldu, 1, l), 1, colp(u, ldu, 1, l + 1), 1);
          ++l;
        }
        iter = 0;
        --m;
        break;
      }
    }
  }
}

}  // namespace zav
