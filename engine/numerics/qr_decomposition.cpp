// QR decomposition by Householder transformations with optional column
// pivoting, and its application: the LINPACK routines DQRDC and DQRSL
// (G. W. Stewart, in J. J. Dongarra, C. B. Moler, J. R. Bunch and
// G. W. Stewart, 1979, "LINPACK Users' Guide", SIAM, ch. 9; public domain).
// Vector kernels are the reference BLAS level 1.
#include <cmath>
#include <cstddef>

#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "platform/stop_signals.h"

namespace zav {

namespace {
inline double* colp(double* x, int ldx, int i, int j) {
  return x + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ldx) + (i - 1);
}
}  // namespace

// DQRDC: x (n x p, leading dimension ldx) becomes R in its upper triangle
// and, below it together with qraux (p), the Householder vectors.
//   job 0: no pivoting. Otherwise jpvt (p) marks initial (> 0), free (0)
//     and final (< 0) columns; initial columns are moved to the front,
//     final ones to the back, and among the free ones the column of largest
//     remaining norm is brought to each pivot position; on return jpvt(k)
//     is the original index of column k.
//   work (p): work (the norms at the start).
// The remaining column norms are downdated by tt = max(0, 1 -
// (|x(l,j)|/qraux(j))^2) and recomputed when 1 + 0.05 tt (qraux(j)/work(j))^2
// rounds to 1.
void DQRDC(double* x, int ldx, int n, int p, double* qraux, int* jpvt, double* work, int job) {
  auto X = [&](int i, int j) -> double& { return *colp(x, ldx, i, j); };
  int pl = 1;
  int pu = 0;
  if (job != 0) {
    // Rearrange the columns according to jpvt.
    for (int j = 1; j <= p; ++j) {
      const bool swapj = jpvt[j - 1] > 0;
      const bool negj = jpvt[j - 1] < 0;
      jpvt[j - 1] = negj ? -j : j;
      if (swapj) {
        if (j != pl) blas::dswap(n, colp(x, ldx, 1, pl), 1, colp(x, ldx, 1, j), 1);
        jpvt[j - 1] = jpvt[pl - 1];
        jpvt[pl - 1] = j;
        ++pl;
      }
    }
    pu = p;
    for (int j = p; j >= 1; --j) {
      if (jpvt[j - 1] >= 0) continue;
      jpvt[j - 1] = -jpvt[j - 1];
      if (j != pu) {
        blas::dswap(n, colp(x, ldx, 1, pu), 1, colp(x, ldx, 1, j), 1);
        const int jp = jpvt[pu - 1];
        jpvt[pu - 1] = jpvt[j - 1];
        jpvt[j - 1] = jp;
      }
      --pu;
    }
  }
  // Norms of the free columns.
  for (int j = pl; j <= pu; ++j) {
    qraux[j - 1] = blas::dnrm2(n, colp(x, ldx, 1, j), 1);
    work[j - 1] = qraux[j - 1];
  }
  // Householder reduction.
  const int lup = n < p ? n : p;
  for (int l = 1; l <= lup; ++l) {
    stop_point();
    if (!(l < pl || l >= pu)) {
      // Bring the column of largest norm into the pivot position.
      double maxnrm = 0.0;
      int maxj = l;
      for (int j = l; j <= pu; ++j) {
        if (qraux[j - 1] <= maxnrm) continue;
        maxnrm = qraux[j - 1];
        maxj = j;
      }
      if (maxj != l) {
        blas::dswap(n, colp(x, ldx, 1, l), 1, colp(x, ldx, 1, maxj), 1);
        qraux[maxj - 1] = qraux[l - 1];
        work[maxj - 1] = work[l - 1];
        const int jp = jpvt[maxj - 1];
        jpvt[maxj - 1] = jpvt[l - 1];
        jpvt[l - 1] = jp;
      }
    }
    qraux[l - 1] = 0.0;
    if (l == n) continue;
    // The Householder transformation for column l.
    double nrmxl = blas::dnrm2(n - l + 1, colp(x, ldx, l, l), 1);
    if (nrmxl == 0.0) continue;
    if (X(l, l) != 0.0) nrmxl = std::copysign(nrmxl, X(l, l));
    blas::dscal(n - l + 1, 1.0 / nrmxl, colp(x, ldx, l, l), 1);
    X(l, l) = 1.0 + X(l, l);
    // Apply it to the remaining columns, updating the norms.
    for (int j = l + 1; j <= p; ++j) {
      const double t = -blas::ddot(n - l + 1, colp(x, ldx, l, l), 1, colp(x, ldx, l, j), 1) / X(l, l);
      blas::daxpy(n - l + 1, t, colp(x, ldx, l, l), 1, colp(x, ldx, l, j), 1);
      if (j < pl || j > pu) continue;
      if (qraux[j - 1] == 0.0) continue;
      const double ratio = std::fabs(X(l, j)) / qraux[j - 1];
      double tt = 1.0 - ratio * ratio;
      tt = std::fmax(tt, 0.0);
      const double tk = tt;
      const double rq = qraux[j - 1] / work[j - 1];
      tt = 1.0 + 0.05 * tt * (rq * rq);
      if (tt != 1.0) {
        qraux[j - 1] = qraux[j - 1] * std::sqrt(tk);
      } else {
        qraux[j - 1] = blas::dnrm2(n - l, colp(x, ldx, l + 1, j), 1);
        work[j - 1] = qraux[j - 1];
      }
    }
    // Save the transformation.
    qraux[l - 1] = X(l, l);
    X(l, l) = -nrmxl;
  }
}

// DQRSL: applies the output of DQRDC (x, qraux) with k columns of R used.
// job = abcde: a != 0 qy = Q y; b, c, d or e != 0 qty = Q'y; c != 0 the
// least-squares coefficients b (k); d != 0 the residuals rsd; e != 0 the
// fitted values xb = X b. Outputs not asked for are not touched. info: 0, or
// the index of the first zero diagonal element of R when b is asked for.
// The diagonal of x is borrowed during the call and restored.
void DQRSL(double* x, int ldx, int n, int k, const double* qraux, const double* y, double* qy, double* qty,
           double* b, double* rsd, double* xb, int job, int& info) {
  auto X = [&](int i, int j) -> double& { return *colp(x, ldx, i, j); };
  info = 0;
  const bool cqy = job / 10000 != 0;
  const bool cqty = job % 10000 != 0;
  const bool cb = (job % 1000) / 100 != 0;
  const bool cr = (job % 100) / 10 != 0;
  const bool cxb = job % 10 != 0;
  const int ju = k < n - 1 ? k : n - 1;

  // Special action when n = 1.
  if (ju == 0) {
    if (cqy) qy[0] = y[0];
    if (cqty) qty[0] = y[0];
    if (cxb) xb[0] = y[0];
    if (cb) {
      if (X(1, 1) == 0.0)
        info = 1;
      else
        b[0] = y[0] / X(1, 1);
    }
    if (cr) rsd[0] = 0.0;
    return;
  }

  // Apply one stored transformation j to vector v (positions j..n).
  auto apply = [&](int j, double* v) {
    const double temp = X(j, j);
    X(j, j) = qraux[j - 1];
    const double t = -blas::ddot(n - j + 1, colp(x, ldx, j, j), 1, v + (j - 1), 1) / X(j, j);
    blas::daxpy(n - j + 1, t, colp(x, ldx, j, j), 1, v + (j - 1), 1);
    X(j, j) = temp;
  };

  if (cqy) blas::dcopy(n, y, 1, qy, 1);
  if (cqty) blas::dcopy(n, y, 1, qty, 1);
  if (cqy)
    for (int j = ju; j >= 1; --j)
      if (qraux[j - 1] != 0.0) apply(j, qy);
  if (cqty)
    for (int j = 1; j <= ju; ++j)
      if (qraux[j - 1] != 0.0) apply(j, qty);

  // Set up to compute b, rsd or xb.
  if (cb) blas::dcopy(k, qty, 1, b, 1);
  const int kp1 = k + 1;
  if (cxb) blas::dcopy(k, qty, 1, xb, 1);
  if (cr && k < n) blas::dcopy(n - k, qty + k, 1, rsd + k, 1);
  if (cxb)
    for (int i = kp1; i <= n; ++i) xb[i - 1] = 0.0;
  if (cr)
    for (int i = 1; i <= k; ++i) rsd[i - 1] = 0.0;
  if (cb) {
    // Back-substitution for b.
    for (int j = k; j >= 1; --j) {
      if (X(j, j) == 0.0) {
        info = j;
        break;
      }
      b[j - 1] = b[j - 1] / X(j, j);
      if (j != 1) blas::daxpy(j - 1, -b[j - 1], colp(x, ldx, 1, j), 1, b, 1);
    }
  }
  if (cr || cxb) {
    for (int j = ju; j >= 1; --j) {
      if (qraux[j - 1] == 0.0) continue;
      if (cr) apply(j, rsd);
      if (cxb) apply(j, xb);
    }
  }
}

}  // namespace zav
