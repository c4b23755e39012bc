// CHI2, ZB and CBOUND.
//
// CHI2 follows Ding (1992, Applied Statistics 41, algorithm AS 275): with
// h = theta/2, P(X <= x) = sum_n Poisson(n; h) P(chi2_{f+2n} <= x), written
// as sum_n v_n t_n with v_n the cumulative Poisson weights and t_n the
// central chi-square density terms; after the terms begin to fall (f + 2n
// > x) the remainder is below t x / (f + 2n - x). The series runs until
// that bound is 1E-6 or 1000 terms (216 suffice unless the first weight
// underflows); a 50-term cut, as the algorithm was once published with,
// gives way to the normal approximation too early and is off by about 1E-3
// for ordinary models. Normal approximation: o = f + theta, C = 2(theta/o +
// 1)/(9o), z = ((x/o)^(1/3) - (1 - C))/sqrt(C), P = Phi(z).
#include "robust/rmsea_interval.h"

#include <cmath>

#include "numerics/distributions.h"

namespace zav {

namespace {

constexpr double kErrorBound = 1.0e-6;
constexpr int kMaxTerms = 1000;
constexpr double kLogWeightFloor = -80.0;
constexpr double kSearchLow = 1.0e-12;
constexpr double kSearchHigh = 1.0e12;
constexpr double kSearchTolerance = 1.0e-7;
constexpr double kPrecision = 2.22e-16;
constexpr int kSearchIterations = 1000;

double normal_approximation(double x, double f, double theta) {
  const double o = f + theta;
  const double C = 2.0 * (theta / o + 1.0) / (9.0 * o);
  const double z = (std::cbrt(x / o) - (1.0 - C)) / std::sqrt(C);
  return ALNORM(z, false);
}

}  // namespace

void CHI2(double x, double f, double theta, int& fault, double& result) {
  fault = 0;
  result = 0.0;
  if (f <= 0.0 || theta < 0.0) {
    fault = 2;
    return;
  }
  if (x < 0.0) {
    fault = 3;
    result = x;
    return;
  }
  if (x == 0.0) return;
  const double h = theta / 2.0, x2 = x / 2.0, f2 = f / 2.0;
  const double L = f2 * std::log(x2) - x2 - DLGAMA(f2 + 1.0);
  if (L - h <= kLogWeightFloor) {
    result = normal_approximation(x, f, theta);
    return;
  }
  double u = std::exp(-h), v = u, t = std::exp(L);
  double sum = v * t;
  bool bound_on = false;
  for (int n = 1;; ++n) {
    if (!bound_on && f + 2.0 * n - x > 0.0) bound_on = true;
    if (bound_on) {
      const double bound = t * x / (f + 2.0 * n - x);
      if (bound <= kErrorBound) {
        result = sum;
        return;
      }
      if (n > kMaxTerms) {
        result = normal_approximation(x, f, theta);
        return;
      }
    } else if (n > kMaxTerms) {
      result = normal_approximation(x, f, theta);
      return;
    }
    u = u * h / n;
    v = v + u;
    t = t * x / (f + 2.0 * n);
    sum += v * t;
  }
}

void ZB(double x, double d, double a, double b, double p, double tol, double& root, int& status) {
  auto g = [&](double lambda) {
    int fault = 0;
    double r = 0.0;
    CHI2(x, d, lambda, fault, r);
    return r - p;
  };
  double fa = g(a), fb = g(b);
  if (fa * fb > 0.0) {
    status = -1;
    return;
  }
  status = 0;
  double c = a, fc = fb, step = b - a, previous = step;
  for (int it = 0; it < kSearchIterations; ++it) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      step = previous = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double tol1 = 2.0 * kPrecision * std::fabs(b) + 0.5 * tol;
    const double m = (c - b) / 2.0;
    if (std::fabs(m) <= tol1 || fb == 0.0) break;
    if (std::fabs(previous) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const double s = fb / fa;
      double P, Q;
      if (a == c) {
        P = 2.0 * m * s;
        Q = 1.0 - s;
      } else {
        Q = fa / fc;
        const double R = fb / fc;
        P = s * (2.0 * m * Q * (Q - R) - (b - a) * (R - 1.0));
        Q = (Q - 1.0) * (R - 1.0) * (s - 1.0);
      }
      if (P > 0.0) Q = -Q;
      P = std::fabs(P);
      if (2.0 * P < std::fmin(3.0 * m * Q - std::fabs(tol1 * Q), std::fabs(previous * Q))) {
        previous = step;
        step = P / Q;
      } else {
        step = previous = m;
      }
    } else {
      step = previous = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(step) > tol1 ? step : (m > 0.0 ? tol1 : -tol1);
    fb = g(b);
  }
  root = b;
}

void CBOUND(double& upper, double& lower, double x, int d, double level, int& status) {
  const double P = (level / 100.0 + 1.0) / 2.0;
  const double df = static_cast<double>(d);
  int s = 0;
  lower = 0.0;
  ZB(x, df, kSearchLow, kSearchHigh, P, kSearchTolerance, lower, s);
  if (s != 0) lower = 0.0;
  s = 0;
  ZB(x, df, kSearchLow, kSearchHigh, 1.0 - P, kSearchTolerance, upper, s);
  if (s != 0) status += s;
}

}  // namespace zav
