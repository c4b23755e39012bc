// The power-method set-up of nonnormal simulated variables: Fleishman's
// cubic Y = a + bZ + cZ^2 + dZ^3 with c = -a (Fleishman 1978,
// Psychometrika 43, 521-532) for a target skewness and kurtosis, the
// intermediate correlations of the underlying normals (Vale and Maurelli
// 1983, Psychometrika 48, 465-471, equation 11:
// r = rho (b1 b2 + 3 b1 d2 + 3 d1 b2 + 9 d1 d2) + rho^2 (2 c1 c2)
//     + rho^3 (6 d1 d2)), solved as a cubic by Cardano's and Viete's
// formulas, and the Cholesky factor of the resulting matrix.
//
// With c^2 taken from the variance equation b^2 + 6bd + 2c^2 + 15d^2 = 1,
// Fleishman's skewness and kurtosis equations become the two residuals of
// FUN12 in b and d alone; they are solved by Newton's method with a
// forward-difference Jacobian.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr double kConverged = 1e-10;
constexpr int kIterations = 200;
constexpr double kThird = 0.3333333333333333;
constexpr double kPi = 3.141592653589793;

void nonnormal_error_head(Run& run) {
  report_blank(run);
  report(run, " *** ERROR *** SIMULATION OF NONNORMAL DATA STOPS BECAUSE");
}

void out_of_range(Run& run, double skewness, double kurtosis) {
  if (SHOWMSG(run, 1, 402)) {
    nonnormal_error_head(run);
    report(run, std::string(15, ' ') + "SKEWNESS AND KURTOSIS ARE OUT OF RANGE:");
    report(run, std::string(15, ' ') + edit_F(skewness, 12, 6) + edit_F(kurtosis, 12, 6));
  }
  run.NERR += 1;
}

// Newton's method on FUN12 from b = 1, d = 0.1; false when it does not
// converge within the iteration limit.
bool solve_fleishman(double skewness, double kurtosis, double& b, double& d) {
  b = 1.0;
  d = 0.1;
  double step_b = 1.0, step_d = 0.1;
  for (int it = 0; it < kIterations; ++it) {
    const double hb = std::max(std::fabs(b) * 1e-10, std::fabs(step_b) * 1e-6);
    const double hd = std::max(std::fabs(d) * 1e-10, std::fabs(step_d) * 1e-6);
    double f1 = 0.0, f2 = 0.0;
    FUN12(b, d, skewness, kurtosis, f1, f2);
    if (std::max(std::fabs(f1), std::fabs(f2)) <= kConverged) return true;
    double g1 = 0.0, g2 = 0.0, e1 = 0.0, e2 = 0.0;
    FUN12(b + hb, d, skewness, kurtosis, g1, g2);
    FUN12(b, d + hd, skewness, kurtosis, e1, e2);
    const double j11 = (g1 - f1) / hb, j12 = (e1 - f1) / hd;
    const double j21 = (g2 - f2) / hb, j22 = (e2 - f2) / hd;
    const double det = j11 * j22 - j12 * j21;
    step_b = (f1 * j22 - j12 * f2) / det;
    step_d = (j11 * f2 - f1 * j21) / det;
    b -= step_b;
    d -= step_d;
    if (!std::isfinite(b) || !std::isfinite(d)) return false;
  }
  return false;
}

// The real root of a3 r^3 + a2 r^2 + a1 r + a0 = 0 that serves as the
// intermediate correlation: the one of smallest magnitude when there are
// three.
double intermediate_root(double a3, double a2, double a1, double a0) {
  if (a3 == 0.0 && a2 == 0.0) return -a0 / a1;
  if (a3 == 0.0) return (-a1 + std::sqrt(a1 * a1 - 4.0 * a2 * a0)) / (2.0 * a2);
  const double p2 = a2 / a3, p1 = a1 / a3, p0 = a0 / a3;
  const double q = (3.0 * p1 - p2 * p2) / 9.0;
  const double r = (9.0 * p2 * p1 - 27.0 * p0 - 2.0 * p2 * p2 * p2) / 54.0;
  const double disc = q * q * q + r * r;
  if (disc < 0.0) {
    const double s = std::sqrt(-q);
    const double theta = std::acos(r / (s * s * s)) * kThird;
    const double turn = 2.0 * kPi * kThird;
    double best = 2.0 * s * std::cos(theta) - p2 / 3.0;
    for (int k = 1; k <= 2; ++k) {
      const double root = 2.0 * s * std::cos(theta + k * turn) - p2 / 3.0;
      if (std::fabs(root) < std::fabs(best)) best = root;
    }
    return best;
  }
  const double sq = std::sqrt(disc);
  return std::cbrt(r + sq) + std::cbrt(r - sq) - p2 / 3.0;
}

}  // namespace

void FUN12(double b, double d, double skewness, double kurtosis, double& F1, double& F2) {
  const double c2 = (1.0 - b * b - 6.0 * b * d - 15.0 * d * d) / 2.0;
  const double g = b * b + 24.0 * b * d + 105.0 * d * d + 2.0;
  F1 = 4.0 * c2 * g * g - skewness * skewness;
  F2 = 24.0 * (b * d + c2 * (1.0 + b * b + 28.0 * b * d) +
               d * d * (12.0 + 48.0 * b * d + 141.0 * c2 + 225.0 * d * d)) -
       kurtosis;
}

void DECMAT(Run& run, int n, double* packed, const double* skewness, const double* kurtosis,
            double* coefficients, bool normal_part) {
  if (run.SIMINF.CURREP >= 2 || n < 1) return;
  if (!normal_part) {
    double* a = coefficients;
    double* b = coefficients + n;
    double* d = coefficients + 2 * n;
    for (int i = 0; i < n; ++i) {
      int same = -1;
      for (int j = 0; j < i && same < 0; ++j)
        if (skewness[j] == skewness[i] && kurtosis[j] == kurtosis[i]) same = j;
      if (same >= 0) {
        a[i] = a[same];
        b[i] = b[same];
        d[i] = d[same];
        continue;
      }
      const double k3 = skewness[i], k4 = kurtosis[i];
      if (k3 * k3 >= 0.629576 * k4 + 0.717247 || !solve_fleishman(k3, k4, b[i], d[i])) {
        out_of_range(run, k3, k4);
        return;
      }
      a[i] = -k3 / (2.0 * (b[i] * b[i] + 24.0 * b[i] * d[i] + 105.0 * d[i] * d[i] + 2.0));
      for (double* x : {&a[i], &b[i], &d[i]})
        if (std::fabs(*x) < 1e-10) *x = 0.0;
    }
    // The intermediate correlations; the diagonal stays 1, the variance of
    // a standard normal.
    int k = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j <= i; ++j, ++k) {
        if (i == j) {
          packed[k] = 1.0;
          continue;
        }
        const double a3 = 6.0 * d[i] * d[j];
        const double a2 = 2.0 * a[i] * a[j];
        const double a1 = b[i] * b[j] + 3.0 * b[i] * d[j] + 3.0 * d[i] * b[j] + 9.0 * d[i] * d[j];
        packed[k] = intermediate_root(a3, a2, a1, -packed[k]);
      }
    }
  }
  for (int i = 1, k = 1; i < n; k += ++i) packed[k] /= packed[0];
  int info = 0;
  DPPFA(packed, n, info);
  if (info != 0) {
    if (SHOWMSG(run, 1, 401)) {
      nonnormal_error_head(run);
      report(run, std::string(15, ' ') + "CORRELATION MATRIX IS NOT POSITIVE DEFINITE.");
    }
    run.NERR += 1;
  }
}

}  // namespace zav
