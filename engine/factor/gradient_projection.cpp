// Gradient projection rotations (Jennrich 2001, 2002; Bernaards and
// Jennrich 2005): the criterion of the rotated loadings is minimised over
// the transformation T by steps along the gradient projected on the
// manifold of T (unit-length columns for the oblique rotation, L = A
// T^-1', Phi = T'T; orthogonal matrices for the orthogonal one, L = A T),
// with step halving, from 100 random orthogonal starts; the start with the
// smallest final criterion wins.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "simulation/simulation.h"

namespace zav {

// Turns pairs of uniform draws into pairs of normal deviates by the Box-Muller formula: U[i] gives
// the radius and U[i + 1] the angle. For an odd n one more uniform is drawn into U[n], so U then
// needs n + 1 places; n = 3 uses U[0..3] and drops the last sine.
void RANDFIL(Run& run, int n, double* X, double* U) {
  RANDU(run, n, U);
  if (n % 2 == 1) RANDU(run, 1, U + n);
  for (int i = 0; i < n; i += 2) {
    const double r = std::sqrt(-2.0 * std::log(U[i]));
    X[i] = r * std::cos(6.283185307179586 * U[i + 1]);
    if (i + 1 < n) X[i + 1] = r * std::sin(6.283185307179586 * U[i + 1]);
  }
}

// Takes the orthogonal factor of the QR decomposition of an n x n matrix of normal deviates. DQRDC
// leaves that factor as packed reflections, so the loop applies them to each unit vector in turn
// and obtains Q column by column.
void QRANDM(Run& run, int n, double* Q) {
  // U is one place longer than X because RANDFIL draws an extra uniform when n * n is odd.
  std::vector<double> X(static_cast<std::size_t>(n) * n), U(static_cast<std::size_t>(n) * n + 1),
      qraux(static_cast<std::size_t>(n)), work(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  std::vector<int> jpvt(static_cast<std::size_t>(n), 0);
  RANDFIL(run, n * n, X.data(), U.data());
  DQRDC(X.data(), n, n, n, qraux.data(), jpvt.data(), work.data(), 0);
  for (int j = 0; j < n; ++j) {
    std::fill(y.begin(), y.end(), 0.0);
    y[j] = 1.0;
    int info = 0;
    // Job 10000 asks for the product Q y alone, written straight into column j of Q; the null
    // arguments are results not requested.
    DQRSL(X.data(), n, n, n, qraux.data(), y.data(), Q + static_cast<std::size_t>(j) * n, nullptr, nullptr,
          nullptr, nullptr, 10000, info);
  }
  if (n == 1) Q[0] = 1.0;
}

double FNORM(int m, int n, const double* A) {
  double s = 0.0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(m) * n; ++k) s += A[k] * A[k];
  return std::sqrt(s);
}

// Multiplies column j of A by d[j]. Each entry depends on its own place alone, so B may be A
// itself.
void MLPDIAG(int m, int n, const double* A, const double* d, double* B) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i)
      B[static_cast<std::size_t>(j) * m + i] = A[static_cast<std::size_t>(j) * m + i] * d[j];
}

// ITENOR can raise the limit but not lower it: 200 gives 500, 2000 gives 2000. A target rotation
// ignores it.
int gradient_projection_limit(const Run& run, bool target) {
  if (target) return 500;
  return std::max(500, static_cast<int>(run.TECH.ITENOR));
}

namespace {

using Criterion = std::function<void(const double* L, double& f, double* Gq)>;

// C = A B (m x k times k x n), all by columns.
void product(const double* A, const double* B, double* C, int m, int k, int n) {
  // C is filled while A and B are still being read, so it must not overlap either of them.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      double s = 0.0;
      for (int r = 0; r < k; ++r)
        s += A[static_cast<std::size_t>(r) * m + i] * B[static_cast<std::size_t>(j) * k + r];
      C[static_cast<std::size_t>(j) * m + i] = s;
    }
}

// C = A' B (A m x k, B m x n).
void cross(const double* A, const double* B, double* C, int m, int k, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < k; ++i) {
      double s = 0.0;
      for (int r = 0; r < m; ++r)
        s += A[static_cast<std::size_t>(i) * m + r] * B[static_cast<std::size_t>(j) * m + r];
      C[static_cast<std::size_t>(j) * k + i] = s;
    }
}

void transpose(const double* A, double* B, int m, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i)
      B[static_cast<std::size_t>(i) * n + j] = A[static_cast<std::size_t>(j) * m + i];
}

// f begins at a ceiling that a start must beat to be recorded. T stays empty until one does, and
// that is how the callers detect that no rotation was found.
struct Best {
  double f = 1.0e10;
  int count = 0;
  std::vector<double> T, L;
};

void report_line(Run& run, const std::string& head, const Best& best) {
  report(run, "");
  report(run, "");
  report(run, head);
  report(run, " " + edit_I(best.count, 4) + " ITERATIONS, MINIMIZED FUNCTION =" + edit_F(best.f, 12, 6));
}

// The oblique iteration of one call: 100 starts, the best in `best`.
Best oblique_starts(Run& run, int nv, int nf, const double* A, const Criterion& criterion, int limit) {
  const std::size_t ff = static_cast<std::size_t>(nf) * nf, vf = static_cast<std::size_t>(nv) * nf;
  std::vector<double> T(ff), Tinv(ff), TinvT(ff), G(ff), Gp(ff), X(ff), Xinv(ff), L(vf), Gq(vf), Lt(vf),
      Gqt(vf), GqL(ff), work(ff);
  std::vector<int> ip(static_cast<std::size_t>(nf));
  Best best;
  auto invert = [&](const double* M, double* Minv) {
    // The inversion overwrites its argument, so it runs on a copy and M survives.
    std::copy(M, M + ff, Minv);
    int ierr = 0;
    INVSQM(run, Minv, nf, 1.0e-15, ierr, ip.data(), 0);
  };
  // L = A Tinv'; G = -Tinv' Gq' L.
  auto loadings = [&](const double* Ti, double* Lout) {
    transpose(Ti, TinvT.data(), nf, nf);
    product(A, TinvT.data(), Lout, nv, nf, nf);
  };
  auto gradient = [&](const double* Ti, const double* Gqv, const double* Lv) {
    cross(Gqv, Lv, GqL.data(), nv, nf, nf);  // Gq' L
    transpose(Ti, TinvT.data(), nf, nf);
    product(TinvT.data(), GqL.data(), G.data(), nf, nf, nf);
    for (double& g : G) g = -g;
  };
  for (int start = 0; start < 100; ++start) {
    // An orthogonal T already has unit-length columns, so each start satisfies the oblique
    // constraint, with uncorrelated factors.
    QRANDM(run, nf, T.data());
    invert(T.data(), Tinv.data());
    loadings(Tinv.data(), L.data());
    double f = 0.0;
    criterion(L.data(), f, Gq.data());
    gradient(Tinv.data(), Gq.data(), L.data());
    // The step length carries over from one iteration to the next, but each start begins afresh.
    double alpha = 1.0;
    int count = limit;
    for (int k = 1; k <= limit; ++k) {
      // Removes from each column of G its component along the same column of T, leaving the
      // direction that keeps the length to first order. With t = (1, 0) and g = (3, 4), c is 3 and
      // the projected column is (0, 4).
      for (int j = 0; j < nf; ++j) {
        double c = 0.0;
        for (int i = 0; i < nf; ++i)
          c += T[static_cast<std::size_t>(j) * nf + i] * G[static_cast<std::size_t>(j) * nf + i];
        for (int i = 0; i < nf; ++i)
          Gp[static_cast<std::size_t>(j) * nf + i] =
              G[static_cast<std::size_t>(j) * nf + i] - T[static_cast<std::size_t>(j) * nf + i] * c;
      }
      const double s = FNORM(nf, nf, Gp.data());
      // A vanishing projected gradient means a stationary point. count is then k although only k -
      // 1 steps were taken; a start that never gets here keeps count at the limit.
      if (s < 1e-5) {
        count = k;
        break;
      }
      // Doubling first lets the step grow again after earlier halvings: a step accepted at 0.5 is
      // followed by a first trial at 1.
      alpha *= 2.0;
      double ft = 0.0;
      for (int trial = 0; trial < 11; ++trial) {
        for (std::size_t e = 0; e < ff; ++e) X[e] = T[e] - alpha * Gp[e];
        // Rescales the columns to unit length, which puts the trial back on the manifold. The step
        // is perpendicular to each column, so r is at least 1 up to rounding.
        for (int j = 0; j < nf; ++j) {
          double* col = X.data() + static_cast<std::size_t>(j) * nf;
          double n2 = 0.0;
          for (int i = 0; i < nf; ++i) n2 += col[i] * col[i];
          const double r = std::sqrt(n2);
          for (int i = 0; i < nf; ++i) col[i] /= r;
        }
        invert(X.data(), Xinv.data());
        loadings(Xinv.data(), Lt.data());
        criterion(Lt.data(), ft, Gqt.data());
        // Accepts a step once the criterion has fallen by at least half of alpha s^2. The eleventh
        // trial is taken whatever its value, so f can rise; leaving before the halving keeps alpha
        // equal to the step used.
        if (ft - f + 0.5 * alpha * s * s <= 0.0 || trial == 10) break;
        alpha /= 2.0;
      }
      // Uses the inverse, loadings and criterion gradient left by the accepted trial, so nothing
      // is evaluated again.
      gradient(Xinv.data(), Gqt.data(), Lt.data());
      T = X;
      Tinv = Xinv;
      L = Lt;
      Gq = Gqt;
      f = ft;
    }
    // The strict comparison keeps the earlier start on a tie and passes over a start whose f is
    // not a number.
    if (f < best.f) {
      best.f = f;
      best.count = count;
      best.T = T;
      best.L = L;
    }
  }
  return best;
}

void oblique_result(int nv, int nf, double* A, double* phi, const Best& best) {
  const std::size_t ff = static_cast<std::size_t>(nf) * nf;
  if (best.T.empty()) {  // no start below 1e10: A stays unrotated
    std::fill(phi, phi + ff, 0.0);
    for (int j = 0; j < nf; ++j) phi[static_cast<std::size_t>(j) * nf + j] = 1.0;
    return;
  }
  std::copy(best.L.begin(), best.L.end(), A);
  // The columns of T have unit length, so the diagonal of phi is 1 up to rounding.
  cross(best.T.data(), best.T.data(), phi, nf, nf, nf);
  (void)nv;
}

}  // namespace

// Code 8 selects BCONCAV, 9 GEOMIN and any other value BIQRTMO. A is only read during the starts;
// the winning loadings replace it at the end, and phi receives the nf x nf factor correlations.
void GPFOBLQ(Run& run, int nv, int nf, double* A, int code, double* phi, bool print) {
  Criterion c;
  std::string name;
  if (code == 8) {
    c = [&](const double* L, double& f, double* Gq) { BCONCAV(nv, nf, L, f, Gq); };
    name = "BCONCAVE ";
  } else if (code == 9) {
    c = [&](const double* L, double& f, double* Gq) { GEOMIN(nv, nf, L, f, Gq); };
    name = " GEOMIN  ";
  } else {
    c = [&](const double* L, double& f, double* Gq) { BIQRTMO(nv, nf, L, f, Gq); };
    name = "QUARTIMIN";
  }
  const Best best = oblique_starts(run, nv, nf, A, c, gradient_projection_limit(run, false));
  if (print) report_line(run, " BEST " + name + " ROTATION OF" + edit_I(100, 4) + " RANDOM STARTS:", best);
  oblique_result(nv, nf, A, phi, best);
}

// Runs the same oblique search with B and W handed through to TARGET, under the fixed limit of 500
// iterations.
void GPFTRGT(Run& run, int nv, int nf, double* A, double* phi, const double* B, const double* W, bool print) {
  Criterion c = [&](const double* L, double& f, double* Gq) { TARGET(nv, nf, L, B, W, f, Gq); };
  const Best best = oblique_starts(run, nv, nf, A, c, gradient_projection_limit(run, true));
  if (print) report_line(run, " BEST TARGET ROTATION OF" + edit_I(100, 4) + " RANDOM STARTS:", best);
  oblique_result(nv, nf, A, phi, best);
}

// Follows the scheme of oblique_starts with T kept orthogonal, so no inverse is needed and no phi
// is returned. The gradient with respect to T is simply A' Gq.
void GPFORTH(Run& run, int nv, int nf, double* A, bool print) {
  const std::size_t ff = static_cast<std::size_t>(nf) * nf, vf = static_cast<std::size_t>(nv) * nf;
  std::vector<double> T(ff), G(ff), M(ff), Gp(ff), X(ff), Tt(ff), L(vf), Gq(vf), Lt(vf), Gqt(vf), s(nf),
      e(nf), U(ff), V(ff), work(nf);
  const int limit = gradient_projection_limit(run, false);
  Best best;
  for (int start = 0; start < 100; ++start) {
    QRANDM(run, nf, T.data());
    product(A, T.data(), L.data(), nv, nf, nf);
    double f = 0.0;
    BIQRTMN(nv, nf, L.data(), f, Gq.data());
    cross(A, Gq.data(), G.data(), nv, nf, nf);
    double alpha = 1.0;
    int count = limit;
    for (int k = 1; k <= limit; ++k) {
      cross(T.data(), G.data(), M.data(), nf, nf, nf);
      for (int j = 0; j < nf; ++j)
        for (int i = 0; i < nf; ++i) {
          double sum = 0.0;
          for (int r = 0; r < nf; ++r)
            sum += T[static_cast<std::size_t>(r) * nf + i] * 0.5 *
                   (M[static_cast<std::size_t>(j) * nf + r] + M[static_cast<std::size_t>(r) * nf + j]);
          Gp[static_cast<std::size_t>(j) * nf + i] = G[static_cast<std::size_t>(j) * nf + i] - sum;
        }
      const double sn = FNORM(nf, nf, Gp.data());
      if (sn < 1e-5) {
        count = k;
        break;
      }
      alpha *= 2.0;
      double ft = 0.0;
      for (int trial = 0; trial < 11; ++trial) {
        for (std::size_t q = 0; q < ff; ++q) X[q] = T[q] - alpha * Gp[q];
        int info = 0;
        // Replaces X by the nearest orthogonal matrix, U V', dropping the singular values: X =
        // diag(2, 0.5) gives the identity. DSVDC destroys X, which is why each trial rebuilds it
        // from T.
        DSVDC(X.data(), nf, nf, nf, s.data(), e.data(), U.data(), nf, V.data(), nf, work.data(), 21, info);
        // Tt = U V'.
        for (int j = 0; j < nf; ++j)
          for (int i = 0; i < nf; ++i) {
            double sum = 0.0;
            for (int r = 0; r < nf; ++r)
              sum += U[static_cast<std::size_t>(r) * nf + i] * V[static_cast<std::size_t>(r) * nf + j];
            Tt[static_cast<std::size_t>(j) * nf + i] = sum;
          }
        product(A, Tt.data(), Lt.data(), nv, nf, nf);
        BIQRTMN(nv, nf, Lt.data(), ft, Gqt.data());
        if (ft - f + 0.5 * alpha * sn * sn <= 0.0 || trial == 10) break;
        alpha /= 2.0;
      }
      cross(A, Gqt.data(), G.data(), nv, nf, nf);
      T = Tt;
      f = ft;
    }
    if (f < best.f) {
      best.f = f;
      best.count = count;
      // Only T is kept here; the loadings are rebuilt from it after the last start.
      best.T = T;
    }
  }
  if (print) report_line(run, " BEST BIFACTOR  ROTATION OF" + edit_I(100, 4) + " RANDOM STARTS:", best);
  if (best.T.empty()) return;
  // product cannot work in place, so the unrotated loadings are copied before A is overwritten.
  std::vector<double> A0(A, A + vf);
  product(A0.data(), best.T.data(), A, nv, nf, nf);
}

}  // namespace zav
