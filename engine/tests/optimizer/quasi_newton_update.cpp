// O8BFGS, O8UPD, O8INIM: the quasi-Newton approximation B = R^T R of the
// Hessian of the Lagrangian, held as its upper triangular factor R (the
// upper triangle of A). The update is BFGS with Powell's damping (Powell,
// 1978); with constraints the correction vector may be the modified one of
// Pantoja and Mayne (1991), which adds multiples of the step and of the
// working-set gradients' projections of the step. O8UPD changes the factor
// to that of R^T R + z z^T - y y^T by Givens rotations (Gill, Golub, Murray
// and Saunders, 1974), so B is never formed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// Vectors here are one-based: entry 0 is unused, so v must have at least n + 1 entries. The same
// holds for pointer arguments in this file, which point at the unused entry.
double norm(const std::vector<double>& v, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += v[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
  return std::sqrt(s);
}

double dotv(const std::vector<double>& a, const double* b, int n) {
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += a[static_cast<std::size_t>(i)] * b[i];
  return s;
}

}  // namespace

// Sets the factor to MATSC times the identity, so B becomes MATSC^2 I. Column 27 gets -1 to mark a
// reset, which keeps O8OPTI from counting it as a modified update; column 14 gets 1, the condition
// of a multiple of the identity.
void O8INIM(OptimizerState& o) {
  for (int j = 1; j <= o.N; ++j)
    for (int i = 1; i <= o.N; ++i) o.A(i, j) = 0.0;
  for (int i = 1; i <= o.N; ++i) o.A(i, i) = o.MATSC;
  o.STEPINF(o.NSTEP, 27) = -1.0;
  o.STEPINF(o.NSTEP, 14) = 1.0;
  if (!o.SILENT) O8INFO(o, 20);
}

// Adds z z^T first and subtracts y y^T second. On fail the factor already holds the z part but not
// the y part, so it belongs to neither matrix; O8BFGS then replaces it through O8INIM.
void O8UPD(OptimizerState& o, O8Matrix& r, const double* z, const double* y, int n, bool& fail) {
  if (n > NVMAX) o8_stop(o, "O8UPD WRONG CALL");
  fail = false;
  const std::size_t un = static_cast<std::size_t>(n) + 1;
  std::vector<double> sub(un, 0.0), w(un, 0.0), e(un, 0.0);
  // The z update fills the subdiagonal of r temporarily. Its old contents are kept in sub and put
  // back at the end, on failure too, so the storage below the diagonal survives the call.
  for (int i = 1; i < n; ++i) {
    sub[static_cast<std::size_t>(i)] = r(i + 1, i);
    r(i + 1, i) = 0.0;
  }
  double zz = 0.0, yy = 0.0;
  for (int i = 1; i <= n; ++i) {
    zz += z[i] * z[i];
    yy += y[i] * y[i];
  }
  if (zz != 0.0) {
    double s = 0.0;
    O8LEFT(r, z, w.data(), s, n);
    const double t = std::sqrt(s + 1.0);
    // With R^T w = z, the new matrix is R^T (I + w w^T) R. Rotating from the bottom up gathers w
    // in its first entry, which leaves r upper Hessenberg. For w = (3, 4) the one rotation has h0
    // = 5, a = 0.6, b = -0.8 and gives w = (5, 0).
    for (int i = n; i >= 2; --i) {
      // Besides saving work, skipping a zero entry keeps h0 from being zero in the divisions
      // below.
      if (w[static_cast<std::size_t>(i)] == 0.0) continue;
      double a = w[static_cast<std::size_t>(i - 1)], b = w[static_cast<std::size_t>(i)];
      const double h0 = O8DSQ1(a, b);
      w[static_cast<std::size_t>(i - 1)] = h0;
      a /= h0;
      b = -b / h0;
      r(i, i - 1) = b * r(i - 1, i - 1);
      r(i - 1, i - 1) = a * r(i - 1, i - 1);
      for (int j = i; j <= n; ++j) {
        const double h = a * r(i - 1, j) - b * r(i, j);
        r(i, j) = b * r(i - 1, j) + a * r(i, j);
        r(i - 1, j) = h;
      }
    }
    // Once w is a multiple of the first unit vector, I + w w^T changes just the first row, by
    // sqrt(1 + s). For w = (3, 4), s = 25 and the factor is sqrt(26).
    for (int j = 1; j <= n; ++j) r(1, j) *= t;
    for (int i = 1; i < n; ++i) {
      double a = r(i, i), b = -r(i + 1, i);
      const double h = O8DSQ1(a, b);
      if (h == 0.0) continue;
      a /= h;
      b /= h;
      r(i, i) = h;
      r(i + 1, i) = 0.0;
      for (int j = i + 1; j <= n; ++j) {
        const double h1 = a * r(i, j) - b * r(i + 1, j);
        r(i + 1, j) = b * r(i, j) + a * r(i + 1, j);
        r(i, j) = h1;
      }
    }
  }
  if (yy != 0.0) {
    double s = 0.0;
    O8LEFT(r, y, w.data(), s, n);
    // R^T R - y y^T = R^T (I - w w^T) R is positive definite only for w^T w < 1, so at s >= 1 no
    // real nonsingular factor exists.
    if (s >= 1.0) {
      fail = true;
    } else {
      double t = std::sqrt(std::fabs(1.0 - s));
      // t grows from sqrt(1 - s) to 1 as the entries of w are absorbed, while e collects the row
      // that is taken out. With n = 1 and w = 0.6, t goes from 0.8 to 1 and r(1, 1) is multiplied
      // by 0.8, which removes 0.36 of its square.
      for (int i = n; i >= 1; --i) {
        double a = t, b = w[static_cast<std::size_t>(i)];
        t = O8DSQ1(a, b);
        if (t == 0.0) continue;
        a /= t;
        b /= t;
        e[static_cast<std::size_t>(i)] = b * r(i, i);
        r(i, i) = a * r(i, i);
        for (int j = i + 1; j <= n; ++j) {
          const double h = a * r(i, j) - b * e[static_cast<std::size_t>(j)];
          e[static_cast<std::size_t>(j)] = b * r(i, j) + a * e[static_cast<std::size_t>(j)];
          r(i, j) = h;
        }
      }
    }
  }
  for (int i = 1; i < n; ++i) r(i + 1, i) = sub[static_cast<std::size_t>(i)];
}

// Needs GLAG0 and GLAG1 formed with the same multipliers, DX the step between them, and the
// gradients of the constraints in ACTLST at the new point. With v = R dx, bs = R^T v is B dx and
// den1 = v^T v is dx^T B dx, so B is not needed explicitly.
void O8BFGS(OptimizerState& o) {
  const int n = o.N;
  const std::size_t un = static_cast<std::size_t>(n) + 1;
  std::vector<double> v(un, 0.0), dg(un, 0.0), bs(un, 0.0), y(un, 0.0), z(un, 0.0);
  const double* dx = o.DX.data();
  // 1.
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = i; j <= n; ++j) s += o.A(i, j) * dx[j];
    v[static_cast<std::size_t>(i)] = s;
    dg[static_cast<std::size_t>(i)] =
        o.GLAG1[static_cast<std::size_t>(i)] - o.GLAG0[static_cast<std::size_t>(i)];
  }
  // 2.
  if (norm(dg, n) == 0.0) {
    // An unchanged Lagrangian gradient gives no curvature to learn from, so the factor is left as
    // it is.
    o.STEPINF(o.NSTEP, 27) = o.STEPINF(o.NSTEP, 28) = o.STEPINF(o.NSTEP, 29) = 0.0;
    if (!o.SILENT) O8MSG(o, 21);
    return;
  }
  // 3.
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= i; ++j) s += o.A(j, i) * v[static_cast<std::size_t>(j)];
    bs[static_cast<std::size_t>(i)] = s;
  }
  const int nr = o.ACTLST[0];
  std::vector<double> c(static_cast<std::size_t>(nr) + 1, 0.0);
  for (int p = 1; p <= nr; ++p) {
    const int k = o.ACTLST[static_cast<std::size_t>(p)];
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += o.GRES(j, k) * dx[j];
    c[static_cast<std::size_t>(p)] = s / o.GRESN[static_cast<std::size_t>(k)];
  }
  double ndx = 0.0;
  for (int j = 1; j <= n; ++j) ndx += dx[j] * dx[j];
  ndx = std::sqrt(ndx);
  const double tk = std::min(0.5, o.DNORM * o.DNORM);
  double anorm = 0.0, dmin = 1e300;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= j; ++i) anorm += o.A(i, j) * o.A(i, j);
    dmin = std::min(dmin, std::fabs(o.A(j, j)));
  }
  const double acond = dmin == 0.0 ? 1e292 : anorm / (dmin * dmin);
  const double den1 = norm(v, n) * norm(v, n);
  double den2 = dotv(dg, dx, n);
  // 4.
  if (den1 <= o.RHO1 * anorm * ndx * ndx || acond >= 1.0 / o.RHO1) {
    // A zero step also ends here, since both sides of the first test are then zero. This is what
    // allows the division by sqrt(den1) below.
    O8INIM(o);
    return;
  }
  // 5.
  for (int i = 1; i <= n; ++i)
    y[static_cast<std::size_t>(i)] = bs[static_cast<std::size_t>(i)] / std::sqrt(den1);
  // Powell's damping of DG.
  double thet = 1.0;
  // Mixes dg with B dx so that dg^T dx becomes 0.2 den1 whenever it was smaller. For den1 = 1 and
  // den2 = -1, thet = 0.4 and the new den2 is 0.4 (-1) + 0.6 (1) = 0.2. Both dg and den2 are
  // changed in place.
  auto damp = [&]() {
    thet = 1.0;
    if (den2 < 0.2 * den1) {
      thet = 0.8 * den1 / (den1 - den2);
      for (int i = 1; i <= n; ++i)
        dg[static_cast<std::size_t>(i)] =
            thet * dg[static_cast<std::size_t>(i)] + (1.0 - thet) * bs[static_cast<std::size_t>(i)];
      den2 = dotv(dg, dx, n);
    }
  };
  auto powell = [&]() {
    o.STEPINF(o.NSTEP, 27) = thet != 1.0 ? 3.0 : 2.0;
    o.STEPINF(o.NSTEP, 28) = den2 / den1;
    o.STEPINF(o.NSTEP, 29) = thet;
  };
  if (o.NHNG == 0) {
    // 6.
    damp();
    for (int i = 1; i <= n; ++i)
      z[static_cast<std::size_t>(i)] = dg[static_cast<std::size_t>(i)] / std::sqrt(den2);
    powell();
  } else {
    // 7.
    double ngtdx = 0.0;
    for (int p = 1; p <= nr; ++p) ngtdx += c[static_cast<std::size_t>(p)] * c[static_cast<std::size_t>(p)];
    ngtdx = std::sqrt(ngtdx);
    const double ndg = norm(dg, n);
    double xsik = 0.0, den21 = 0.0;
    if (den2 >= o.RHO1 * ndg * ndg && ndg >= 1.51657508881031e-8 * ndx) {
      xsik = 0.0;
      z = dg;
      den21 = den2;
    } else {
      const double den3 = tk * ndx * ndx + ngtdx * ngtdx;
      // The added vector t satisfies t^T dx = den3, so the second choice makes z^T dx at least
      // den3 + tk |dx|^2. With den2 = -1, tk |dx|^2 = 0.5 and ngtdx^2 = 1.5, den3 = 2, xsik = 1.75
      // and den21 = -1 + 3.5 = 2.5.
      xsik = den2 >= o.RHO1 * ndg * ndg ? 1.0 : 1.0 + (tk * ndx * ndx + std::fabs(den2)) / den3;
      for (int i = 1; i <= n; ++i) {
        double t = tk * dx[i];
        for (int p = 1; p <= nr; ++p) {
          const int k = o.ACTLST[static_cast<std::size_t>(p)];
          t += c[static_cast<std::size_t>(p)] * o.GRES(i, k) / o.GRESN[static_cast<std::size_t>(k)];
        }
        z[static_cast<std::size_t>(i)] = dg[static_cast<std::size_t>(i)] + xsik * t;
      }
      den21 = dotv(z, dx, n);
    }
    if (den21 <= 0.0) return;
    for (int i = 1; i <= n; ++i) z[static_cast<std::size_t>(i)] /= std::sqrt(den21);
    // Damping must wait until z is built, because z starts from the undamped dg.
    damp();
    for (int i = 1; i <= n; ++i) dg[static_cast<std::size_t>(i)] /= std::sqrt(den2);
    if (norm(dg, n) > 0.001 * norm(z, n)) {
      o.STEPINF(o.NSTEP, 27) = 1.0;
      o.STEPINF(o.NSTEP, 28) = tk;
      o.STEPINF(o.NSTEP, 29) = xsik;
    } else {
      z = dg;
      powell();
    }
  }
  // 8.
  bool fail = false;
  O8UPD(o, o.A, z.data(), y.data(), n, fail);
  double cmax = 0.0, cmin = 1e300;
  for (int i = 1; i <= n; ++i) {
    cmax = std::max(cmax, std::fabs(o.A(i, i)));
    cmin = std::min(cmin, std::fabs(o.A(i, i)));
  }
  // A diagonal that has become too uneven is treated like a failed update, so the next direction
  // does not start from a nearly singular factor.
  if (fail || cmin * cmin <= o.RHO1 * cmax * cmax) O8INIM(o);
}

}  // namespace zav
