// Orthosim: the orthogonal rotation T of the loadings L towards simplicity
// that raises ln det(M) - sum ln M(j,j), M = Q'Q for the squared rotated
// loadings Q = (L T)^2. Each step takes T from the singular value
// decomposition of L' ((Q M^-1) o L T), Golub and Reinsch's algorithm.
#include <cmath>
#include <vector>

#include "statistics/library/factor_numerics.h"
#include "statistics/library/statistics_library.h"

namespace {

using Matrix = std::vector<std::vector<double>>;

double pythag(double a, double b) {
  const double absa = std::fabs(a), absb = std::fabs(b);
  if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
  return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

// A zero b counts as positive, so the result keeps the full size of a; the reflections and the
// shift below rely on that.
inline double with_sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// The singular value decomposition A = U diag(w) V' of the q x q matrix A
// (rows of vectors): U replaces A. False when a singular value needed more
// than 30 iterations.
bool singular_value_decomposition(Matrix& a, int q, std::vector<double>& w, Matrix& v) {
  const int m = q, n = q;
  // rv1 ends up holding the superdiagonal beside the diagonal w, but rows under reduction also
  // borrow it as scratch space.
  std::vector<double> rv1(static_cast<std::size_t>(n));
  w.assign(static_cast<std::size_t>(n), 0.0);
  v.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  double g = 0.0, scale = 0.0, anorm = 0.0;
  int l = 0;
  // Householder reduction to bidiagonal form.
  for (int i = 0; i < n; ++i) {
    l = i + 1;
    // The superdiagonal entry comes from the row reflection of the previous pass, so it must be
    // stored before g and scale are cleared. For i = 0 both are still zero, which makes rv1[0]
    // zero.
    rv1[i] = scale * g;
    g = scale = 0.0;
    double s = 0.0;
    for (int k = i; k < m; ++k) scale += std::fabs(a[k][i]);
    if (scale != 0.0) {
      for (int k = i; k < m; ++k) {
        a[k][i] /= scale;
        s += a[k][i] * a[k][i];
      }
      const double f = a[i][i];
      // g takes the sign opposite to f, so f - g adds magnitudes and h cannot cancel to zero.
      // Column (3, 4): scale 7, s = 25/49, g = -5/7, h = -40/49, and w becomes 7 * -5/7 = -5.
      g = -with_sign(std::sqrt(s), f);
      const double h = f * g - s;
      a[i][i] = f - g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = i; k < m; ++k) sum += a[k][i] * a[k][j];
        const double factor = sum / h;
        for (int k = i; k < m; ++k) a[k][j] += factor * a[k][i];
      }
      for (int k = i; k < m; ++k) a[k][i] *= scale;
    }
    w[i] = scale * g;
    g = s = scale = 0.0;
    if (i != n - 1) {
      for (int k = l; k < n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0.0) {
        for (int k = l; k < n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -with_sign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k < n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j < m; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += a[j][k] * a[i][k];
          for (int k = l; k < n; ++k) a[j][k] += sum * rv1[k];
        }
        for (int k = l; k < n; ++k) a[i][k] *= scale;
      }
    }
    // The largest row sum of the bidiagonal form is the yardstick for the later tests: an entry is
    // negligible when adding it to anorm leaves anorm unchanged.
    anorm = std::fmax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
  }
  // The right-hand transformations.
  for (int i = n - 1; i >= 0; --i) {
    if (i < n - 1) {
      if (g != 0.0) {
        // Here g and l still belong to the pass for i + 1, so g is the superdiagonal entry made by
        // row i's reflection. Dividing twice avoids a product that might underflow.
        for (int j = l; j < n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j < n; ++j) {
          double sum = 0.0;
          for (int k = l; k < n; ++k) sum += a[i][k] * v[k][j];
          for (int k = l; k < n; ++k) v[k][j] += sum * v[k][i];
        }
      }
      for (int j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }
  // The left-hand transformations.
  for (int i = n - 1; i >= 0; --i) {
    l = i + 1;
    g = w[i];
    // The row part of the reflections is erased here, so V must already have been built from it.
    for (int j = l; j < n; ++j) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j < n; ++j) {
        double sum = 0.0;
        for (int k = l; k < m; ++k) sum += a[k][i] * a[k][j];
        const double f = (sum / a[i][i]) * g;
        for (int k = i; k < m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j < m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j < m; ++j) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }
  // Diagonalisation of the bidiagonal form by implicit shifted QR.
  for (int k = n - 1; k >= 0; --k) {
    for (int its = 1;; ++its) {
      bool cancel = true;
      int nm = 0;
      // The search upwards looks for the start of an independent block. A negligible rv1[l] splits
      // the matrix there; a negligible w[l-1] needs the cancellation below first. Since rv1[0] is
      // zero, the loop stops at l = 0 before nm = -1 is used as an index.
      for (l = k; l >= 0; --l) {
        nm = l - 1;
        if (std::fabs(rv1[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      if (cancel) {
        double c = 0.0, s = 1.0;
        // With w[l-1] negligible, rotations of column l-1 of U against columns l to k push rv1[l]
        // out of the matrix. V is unaffected.
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          double h = pythag(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 0; j < m; ++j) {
            const double y = a[j][nm], z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        // A singular value is made non-negative by flipping its column of V too, which leaves the
        // product U diag(w) V' unchanged.
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      // Convergence is tested first, so a value that has settled by pass 30 is still accepted. On
      // failure a and v are left half transformed.
      if (its == 30) return false;
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = pythag(f, 1.0);
      // The shift comes from the bottom 2 x 2 corner. As g is at least 1 and is given the sign of
      // f, the inner denominator cannot vanish.
      f = ((x - z) * (x + z) + h * ((y / (f + with_sign(g, f))) - h)) / x;
      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = pythag(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 0; jj < n; ++jj) {
          const double vx = v[jj][j], vz = v[jj][i];
          v[jj][j] = vx * c + vz * s;
          v[jj][i] = vz * c - vx * s;
        }
        z = pythag(f, h);
        w[j] = z;
        // When z is zero any rotation will do, so the previous c and s are kept.
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 0; jj < m; ++jj) {
          const double ay = a[jj][j], az = a[jj][i];
          a[jj][j] = ay * c + az * s;
          a[jj][i] = az * c - ay * s;
        }
      }
      // The sweep wrote a rotation length into rv1[l]; clearing it keeps the block detached from
      // what lies above.
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  return true;
}

// B = L T (n x m by m x m, column-major).
std::vector<double> times(const double* L, const std::vector<double>& T, int n, int m) {
  std::vector<double> B(static_cast<std::size_t>(n) * m, 0.0);
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k)
      for (int i = 0; i < n; ++i)
        B[static_cast<std::size_t>(j) * n + i] +=
            L[static_cast<std::size_t>(k) * n + i] * T[static_cast<std::size_t>(j) * m + k];
  return B;
}

}  // namespace

// The value is at most 0 apart from rounding, and 0 when the columns of Q are orthogonal. For M =
// (2, 1; 1, 2) it is ln 3 - 2 ln 2 = -0.288.
double OrthosimCriterion(const double* Q, int n, int m, std::vector<double>& inverse, bool* swept) {
  const std::size_t M = static_cast<std::size_t>(m);
  std::vector<double> P(M * (M + 1) / 2, 0.0);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b <= a; ++b) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i)
        sum += Q[static_cast<std::size_t>(a) * n + i] * Q[static_cast<std::size_t>(b) * n + i];
      P[static_cast<std::size_t>(packed_index(a, b))] = sum;
    }
  double sd = 0.0;
  for (int j = 0; j < m; ++j) {
    const double d = P[static_cast<std::size_t>(packed_index(j, j))];
    if (d > 0.0) sd += std::log(d);
  }
  std::vector<std::int32_t> pivots(M, 1);
  std::vector<double> work(M), saved(M);
  SweepResult result;
  sweep_packed(m, P.data(), pivots.data(), work.data(), saved.data(), 1.0e-16, 1, &result);
  inverse.assign(M * M, 0.0);
  for (int a = 0; a < m; ++a)
    for (int b = 0; b < m; ++b)
      inverse[static_cast<std::size_t>(b) * m + a] = -P[static_cast<std::size_t>(packed_index(a, b))];
  *swept = result.pivots_left <= 0;
  // 1.0 lies outside the range of the criterion and so marks a failed sweep; inverse is filled
  // even then.
  return *swept ? result.log_determinant - sd : 1.0;
}

// Returns the 0-based round that converged, or -1. After a failed decomposition L is untouched,
// but after 50 rounds without convergence it has been rotated by the last T.
int RotateOrthosim(double* L, int n, int m) {
  const std::size_t N = static_cast<std::size_t>(n), M = static_cast<std::size_t>(m);
  std::vector<double> T(M * M, 0.0);
  for (int j = 0; j < m; ++j) T[static_cast<std::size_t>(j) * m + j] = 1.0;
  // These starting values put the first difference near 1 or above, so round 2 is the earliest
  // that can converge.
  double f_old = 1.0, d_old = 1.0;
  auto finish = [&](int result) {
    const std::vector<double> B = times(L, T, n, m);
    std::copy(B.begin(), B.end(), L);
    return result;
  };
  for (int it = 0; it < 50; ++it) {
    const std::vector<double> B = times(L, T, n, m);
    std::vector<double> Q(N * M);
    for (std::size_t k = 0; k < Q.size(); ++k) Q[k] = B[k] * B[k];
    std::vector<double> inverse;
    bool swept = true;
    const double f = OrthosimCriterion(Q.data(), n, m, inverse, &swept);
    // An unswept pivot: this round cannot count towards convergence.
    if (!swept) f_old = 2.0;
    // G = (Q M^-1) o B; C = L' G.
    Matrix C(M, std::vector<double>(M, 0.0));
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < n; ++i) {
        double qm = 0.0;
        for (int k = 0; k < m; ++k)
          qm += Q[static_cast<std::size_t>(k) * n + i] * inverse[static_cast<std::size_t>(j) * m + k];
        const double g = qm * B[static_cast<std::size_t>(j) * n + i];
        // The original L is used, not B, because T is the whole rotation and not an increment; L
        // itself changes only in finish.
        for (int a = 0; a < m; ++a) C[a][j] += L[static_cast<std::size_t>(a) * n + i] * g;
      }
    std::vector<double> w;
    Matrix V;
    if (!singular_value_decomposition(C, m, w, V)) return -1;
    for (int a = 0; a < m; ++a)
      for (int b = 0; b < m; ++b) {
        double sum = 0.0;
        for (int k = 0; k < m; ++k) sum += C[a][k] * V[b][k];
        // T = U V' is the orthogonal matrix closest to C; the singular values w are dropped.
        T[static_cast<std::size_t>(b) * m + a] = sum;
      }
    // A failed sweep gives |1 - 2| = 1, which also blocks the next round through d_old. f measures
    // the T from before this round's step, while finish applies the new one.
    const double d = std::fabs(f - f_old);
    if (d < 1.0e-4 && d_old < 1.0e-4) return finish(it);
    f_old = f;
    d_old = d;
  }
  return finish(-1);
}
