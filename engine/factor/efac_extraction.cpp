// EFAC: the factor model as a matrix decomposition (de Leeuw 2004; Unkel
// and Trendafilov 2010): with R = L L' (L the lower Cholesky factor), find
// A = [Lambda | D] (Lambda n x k lower triangular, D diagonal) and P (n x
// (k + n), P P' = I) with L P close to A, minimising F = 1/2 ||A - L P||^2
// by alternating an orthogonal Procrustes step for P (the polar factor of
// P' + alpha (A - L P)' L, halving alpha while F rises) with the direct
// update of A from L P. The unique variances of the first pass of minimum
// trace factor analysis start D.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/datain.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

double TRACE4(const double* X, int rows, int columns) {
  double s = 0.0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(rows) * columns; ++k) s += X[k] * X[k];
  return s;
}

int EFAC(Run& run, const double* R, int n, int k, double* loadings, int& iterations) {
  const int m = k + n;
  iterations = 0;
  const std::size_t nn = static_cast<std::size_t>(n) * (n + 1) / 2;
  // The start: the unique variances of minimum trace factor analysis.
  std::vector<double> copy(R, R + nn), D(nn);
  const std::int64_t room = smoothing_room(n, 1);
  std::vector<double> T(static_cast<std::size_t>(std::max<std::int64_t>(room, n)));
  SmoothingResult result;
  SmoothingArea area{T.data(), room};
  int test = 0;
  SMUTHR(run, copy.data(), n, "CORR_MAT", D.data(), result, area, test);
  std::vector<double> psi(T.begin(), T.begin() + n);

  std::vector<double> chol(R, R + nn);
  int info = 0;
  DPPFA(chol.data(), n, info);
  if (info != 0) {
    if (SHOWMSG(run, 1, 30)) {
      report_blank(run);
      report(run, " *** ERROR IN FACTOR ANALYSIS.  CORRELATION MATRIX IS NOT POSITIVE DEFINITE.");
    }
    run.NERR += 1;
    return info;
  }
  auto idx = [](int i, int j, int rows) { return static_cast<std::size_t>(j) * rows + i; };
  std::vector<double> L(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) L[idx(i, j, n)] = chol[static_cast<std::size_t>(i) * (i + 1) / 2 + j];
  std::vector<double> Pt(static_cast<std::size_t>(m) * n, 0.0);  // P' (m x n)
  for (int i = 0; i < n; ++i) Pt[idx(i, i, m)] = 1.0;
  std::vector<double> A(static_cast<std::size_t>(n) * m, 0.0);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < n; ++i) A[idx(i, j, n)] = L[idx(i, j, n)];
  for (int j = 0; j < k && j < n; ++j) A[idx(j, j, n)] = std::sqrt(1.0 - std::min(0.99, psi[j]));
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < k; ++j) s += A[idx(i, j, n)] * A[idx(i, j, n)];
    A[idx(i, k + i, n)] = std::sqrt(1.0 - std::min(1.0, s));
  }
  double trace = 0.0;
  for (int i = 0; i < n; ++i) trace += R[static_cast<std::size_t>(i) * (i + 1) / 2 + i];

  std::vector<double> LP(static_cast<std::size_t>(n) * m), Res(static_cast<std::size_t>(n) * m),
      B(static_cast<std::size_t>(m) * n), Q(static_cast<std::size_t>(m) * n),
      trial(static_cast<std::size_t>(m) * n), U(static_cast<std::size_t>(m) * n),
      V(static_cast<std::size_t>(n) * n), s(static_cast<std::size_t>(n + 1)),
      e(static_cast<std::size_t>(n + 1)), work(static_cast<std::size_t>(m));
  // LP = L P = L (P')'.
  auto times_p = [&](const std::vector<double>& Ptv) {
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int r = 0; r <= i; ++r) sum += L[idx(i, r, n)] * Ptv[idx(j, r, m)];
        LP[idx(i, j, n)] = sum;
      }
  };
  auto misfit = [&](const std::vector<double>& Ptv) {
    times_p(Ptv);
    for (std::size_t q = 0; q < Res.size(); ++q) Res[q] = A[q] - LP[q];
    return 0.5 * TRACE4(Res.data(), n, m);
  };
  double F = misfit(Pt);
  int code = -1;
  for (int it = 1; it <= 1000; ++it) {
    iterations = it;
    misfit(Pt);  // Res = A - L P
    // B = Res' L (m x n).
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) {
        double sum = 0.0;
        for (int r = j; r < n; ++r) sum += Res[idx(r, i, n)] * L[idx(r, j, n)];
        B[idx(i, j, m)] = sum;
      }
    float alpha = 1.0f;
    bool p_converged = false;
    double Ftrial = 0.0;
    for (;;) {
      for (std::size_t q = 0; q < Q.size(); ++q) Q[q] = Pt[q] + static_cast<double>(alpha) * B[q];
      int svd = 0;
      DSVDC(Q.data(), m, m, n, s.data(), e.data(), U.data(), m, V.data(), n, work.data(), 21, svd);
      if (svd != 0) {
        if (SHOWMSG(run, 1, 31)) {
          report_blank(run);
          report(run, " *** ERROR IN FACTOR ANALYSIS.  FAILURE IN SINGULAR VALUE DECOMPOSITION.");
        }
        run.NERR += 1;
        return svd;
      }
      // The nearest matrix with orthonormal columns: U V'.
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
          double sum = 0.0;
          for (int r = 0; r < n; ++r) sum += U[idx(i, r, m)] * V[idx(j, r, n)];
          trial[idx(i, j, m)] = sum;
        }
      if (alpha == 1.0f) {
        double vdel = 0.0;
        for (std::size_t q = 0; q < trial.size(); ++q) vdel += std::fabs(trial[q] - Pt[q]);
        vdel /= static_cast<double>(m) * n;
        p_converged = vdel <= 0.001;
      }
      Ftrial = misfit(trial);
      if (Ftrial > F && alpha > 0.1f) {
        alpha /= 2.0f;
        continue;
      }
      break;
    }
    Pt = trial;
    times_p(Pt);
    std::fill(A.begin(), A.end(), 0.0);
    for (int j = 0; j < k; ++j)
      for (int i = j; i < n; ++i) A[idx(i, j, n)] = LP[idx(i, j, n)];
    for (int i = 0; i < n; ++i) A[idx(i, k + i, n)] = LP[idx(i, k + i, n)];
    // The sign rule; a reversed column j of A reverses row j of P', which
    // keeps A P' unchanged.
    std::vector<double> before(A);
    FACSIGN(n, m, A.data(), nullptr, nullptr);
    for (int j = 0; j < m; ++j) {
      bool flipped = false;
      for (int i = 0; i < n; ++i)
        if (A[idx(i, j, n)] != before[idx(i, j, n)]) flipped = true;
      if (flipped)
        for (int c = 0; c < n; ++c) Pt[idx(j, c, m)] = -Pt[idx(j, c, m)];
    }
    const double Fnew = misfit(Pt);
    const bool f_converged = std::fabs(Fnew - F) <= 0.0001 * F || Fnew <= 1.0e-12 * trace;
    if (p_converged && f_converged) {
      code = 0;
      break;
    }
    F = Fnew;
  }
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < n; ++i) loadings[idx(i, j, n)] = A[idx(i, j, n)];
  return code;
}

}  // namespace zav
