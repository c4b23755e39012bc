// Direct oblimin (Jennrich and Sampson 1966): one factor pair (p, q) at a
// time, column q of the pattern loses delta times column p and column p is
// rescaled so that the reproduced common part A Phi A' stays the same;
// delta is the root of a cubic, found by Newton's method. Gamma 0 is direct
// quartimin. The criterion is the sum over ordered pairs of distinct
// factors of (sum_i a_ij^2 a_il^2 - G c_j c_l), G = gamma/NVAR.
#include <cmath>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "platform/edits.h"

namespace zav {

namespace {

double cubic(double x, double b, double c, double d) { return ((x + b) * x + c) * x + d; }

// The root of x^3 + b x^2 + c x + d that the pair step takes; NaN when the
// guard stops Newton's method (100 steps, or a zero derivative).
double newton_root(double b, double c, double d) {
  const double s = std::fabs(b) + std::fabs(c) + std::fabs(d);
  const double bound = (s + 1.0) * static_cast<double>(1.0e-5f);
  double x = static_cast<double>(0.001f);
  const double disc = b * b - 3.0 * c;
  if (disc > 0.0) {
    const double r1 = -(b + std::copysign(std::sqrt(disc), b)) / 3.0;
    const double r2 = c / (3.0 * r1);
    const double lo = std::min(r1, r2), hi = std::max(r1, r2);
    x = std::fabs(cubic(lo, b, c, d)) <= std::fabs(cubic(hi, b, c, d)) ? hi + 1.0 : lo - 1.0;
  }
  for (int step = 0; step < 100; ++step) {
    const double f = cubic(x, b, c, d);
    const double df = (3.0 * x + 2.0 * b) * x + c;
    if (df == 0.0) return std::nan("");
    x -= f / df;
    if (!(std::fabs(f) > bound)) return x;
  }
  return std::nan("");
}

}  // namespace

void DOBLIM(Run& run, double* A, int nvar, int nf, double gamma, float tolerance, int limit, int kaiser,
            double* phi, bool print) {
  auto at = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(j) * nvar + i]; };
  auto ph = [&](int i, int j) -> double& { return phi[static_cast<std::size_t>(j) * nf + i]; };
  if (print) {
    report_blank(run);
    report(run, std::string(" DIRECT ") + (gamma == 0.0 ? "QUART" : "  OBL") +
                    "IMIN ROTATION, GAMMA = " + edit_F(gamma, 10, 4));
    report_blank(run);
    report(run, " ITERATION   SIMPLICITY");
    report(run, std::string(13, ' ') + "CRITERION");
  }
  const double G = gamma / nvar;
  std::vector<double> h(static_cast<std::size_t>(nvar), 0.0), w(static_cast<std::size_t>(nvar)),
      r(static_cast<std::size_t>(nvar)), c(static_cast<std::size_t>(nf));
  if (kaiser != 0)
    for (int i = 0; i < nvar; ++i) {
      double s = 0.0;
      for (int j = 0; j < nf; ++j) s += at(i, j) * at(i, j);
      h[i] = std::sqrt(s);
      if (h[i] > 0.0)
        for (int j = 0; j < nf; ++j) at(i, j) /= h[i];
    }
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j < nf; ++j) ph(i, j) = i == j ? 1.0 : 0.0;
  double previous = static_cast<double>(1.0e30f);
  for (int k = 0; k <= limit; ++k) {
    double T = 0.0, S4 = 0.0, C2 = 0.0;
    for (int j = 0; j < nf; ++j) c[j] = 0.0;
    for (int i = 0; i < nvar; ++i) {
      w[i] = 0.0;
      for (int j = 0; j < nf; ++j) {
        const double a2 = at(i, j) * at(i, j);
        w[i] += a2;
        c[j] += a2;
        S4 += a2 * a2;
      }
      T += w[i];
    }
    double W2 = 0.0;
    for (int i = 0; i < nvar; ++i) W2 += w[i] * w[i];
    for (int j = 0; j < nf; ++j) C2 += c[j] * c[j];
    const double criterion = (W2 - S4) - G * (T * T - C2);
    if (print) report(run, edit_I(k, 6) + edit_F(criterion, 16, 6));
    if (std::fabs(criterion - previous) <= std::fabs(criterion * static_cast<double>(tolerance)) ||
        k == limit)
      break;
    previous = criterion;
    for (int q = 0; q < nf; ++q)
      for (int p = 0; p < nf; ++p) {
        if (p == q) continue;
        double Sxz = 0, Sxy = 0, Sxx = 0, Sxr = 0, Szr = 0, Sx = 0, Sy = 0, Sz = 0, Sr = 0;
        for (int i = 0; i < nvar; ++i) {
          const double x = at(i, p) * at(i, p), y = at(i, q) * at(i, q), z = at(i, p) * at(i, q);
          r[i] = w[i] - x - y;
          Sxz += x * z;
          Sxy += x * y;
          Sxx += x * x;
          Sxr += x * r[i];
          Szr += z * r[i];
          if (G != 0.0) {
            Sx += x;
            Sy += y;
            Sz += z;
            Sr += r[i];
          }
        }
        Sxz -= G * Sx * Sz;
        Sxy -= G * Sx * Sy;
        Sxx -= G * Sx * Sx;
        Sxr -= G * Sx * Sr;
        Szr -= G * Sz * Sr;
        if (Sxx == 0.0) continue;
        const double f = ph(p, q);
        const double b = 1.5 * (f - Sxz / Sxx);
        const double cc = 0.5 * ((Sxy + 2.0 * Sxr - 4.0 * f * Sxz) / Sxx + 1.0);
        const double d = 0.5 * (f * (Sxy + Sxr) - Sxz - Szr) / Sxx;
        if (std::fabs(b) + std::fabs(cc) + std::fabs(d) == 0.0) continue;
        const double delta = newton_root(b, cc, d);
        if (std::isnan(delta)) continue;
        const double m = std::sqrt((2.0 * f + delta) * delta + 1.0);
        for (int i = 0; i < nvar; ++i) {
          at(i, q) -= delta * at(i, p);
          at(i, p) *= m;
          w[i] = r[i] + at(i, p) * at(i, p) + at(i, q) * at(i, q);
        }
        for (int l = 0; l < nf; ++l) {
          ph(l, p) = (ph(l, p) + delta * ph(l, q)) / m;
          ph(p, l) = ph(l, p);
        }
        ph(p, p) = 1.0;
      }
  }
  if (kaiser != 0)
    for (int i = 0; i < nvar; ++i)
      for (int j = 0; j < nf; ++j) at(i, j) *= h[i];
}

}  // namespace zav
