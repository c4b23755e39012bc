// Weighted sums of chi-squares: Liu's approximation and Imhof's
// probability. See weighted_chisquares.h.
//
// LIUCHI matches the first four cumulants of Q = sum lambda_i chi2(1),
// kappa_k = 2^(k-1) (k-1)! c_k with c_k = tr((U Gamma)^k), to those of a
// noncentral chi-square with l degrees of freedom and noncentrality delta:
// s1 = c3 / c2^1.5, s2 = c4 / c2^2; when s1^2 > s2,
// a = 1 / (s1 - sqrt(s1^2 - s2)), delta = (a s1 - 1) a^2, l = a^2 - 2 delta;
// otherwise delta = 0 and l = 1 / s1^2. T is standardised by the mean c1
// and the standard deviation sqrt(2 c2) of Q and put on the scale of that
// chi-square (mean l + delta, standard deviation sqrt(2 (l + 2 delta))).
//
// Imhof (1961): P(Q > x) = 1/2 + (1/pi) int_0^inf sin(theta(u)) /
// (u rho(u)) du with theta(u) = 1/2 sum [m_i atan(lambda_i u) + delta_i
// lambda_i u / (1 + lambda_i^2 u^2)] - x u / 2 and rho(u) = prod (1 +
// lambda_i^2 u^2)^(m_i/4) exp(1/2 sum delta_i lambda_i^2 u^2 / (1 +
// lambda_i^2 u^2)). IMHOFFN takes theta without its factor 1/2 and the
// sine of its half. The integral is truncated at U (Imhof's bound, eq.
// 3.4) and taken by Simpson's rule, halving the step until two
// successive values differ by less than 3 pi eps3 (the probability to
// eps3); when the tail beyond the current step is negligible the limit is
// pulled in to that step and the rule starts again (Koerts and Abrahamse
// 1969, On the theory and application of the general linear model).
#include "robust/weighted_chisquares.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr double kPi = 3.14159265358979323846;

bool finite(double x) { return std::isfinite(x); }

}  // namespace

void LIUINIT(Run& run) {
  run.LiuStatistic = -9.0;
  run.LiuDF = 0.0;
  run.LiuNoncentrality = 0.0;
  run.LiuProbability = -1.0;
  run.LIUCHS = 0;
}

void LIUCHI(Run& run, int n, const double* e, const double* U, const double* Gamma) {
  if (run.NGRDEF > 1 || n < 1) return;
  const double T = (run.BWVARS.NCASES - 1.0) * QFORM(e, U, n);
  const std::size_t nn = static_cast<std::size_t>(n) * n;
  std::vector<double> A(nn), A2(nn);
  MLPSYM(n, U, Gamma, A.data());
  MTXP(ProductShape{n, n, n}, A.data(), A.data(), A2.data(), StorageDimensions{n, n, n, n, n, n});
  const double c1 = TRACE1(A.data(), n, n);
  const double c2 = TRACE1(A2.data(), n, n);
  const double c3 = TRACE3(A2.data(), A.data(), n);
  const double cubed = c2 * c2 * c2, squared = c3 * c3;
  run.Traces.UGamma2TraceCubed = finite(cubed) ? cubed : -9.0;
  run.Traces.UGamma3TraceSq = finite(squared) ? squared : -9.0;
  if (run.LIUCHS == 0) return;
  // With c2 <= 0 or s1 = 0 the approximation has no meaning: the marks.
  run.LiuStatistic = -9.0;
  run.LiuDF = 0.0;
  run.LiuNoncentrality = 0.0;
  if (!(c2 > 0.0)) return;
  const double c4 = TRACE3(A2.data(), A2.data(), n);
  const double s1 = c3 / (c2 * std::sqrt(c2));
  const double s2 = c4 / (c2 * c2);
  if (s1 == 0.0 || !finite(s1) || !finite(s2)) return;
  double delta = 0.0, l = 0.0;
  if (!(s1 * s1 <= s2)) {
    const double a = 1.0 / (s1 - std::sqrt(s1 * s1 - s2));
    delta = (a * s1 - 1.0) * a * a;
    l = a * a - 2.0 * delta;
  } else {
    l = 1.0 / (s1 * s1);
  }
  const double mu = l + delta;
  const double sigma_q = std::sqrt(2.0 * c2);
  const double sigma_chi = std::sqrt(2.0 * (l + 2.0 * delta));
  const double t = (T - c1) / sigma_q;
  const double statistic = t * sigma_chi + mu;
  if (!finite(statistic) || !finite(l) || !finite(delta)) return;
  run.LiuStatistic = statistic;
  run.LiuDF = l;
  run.LiuNoncentrality = delta;
}

double IMHOFFN(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x,
               double u) {
  double theta = -x * u, s1 = 0.0, s2 = 0.0;
  for (int i = 0; i < n; ++i) {
    const double z = u * lambda[i];
    const double w = 1.0 + z * z;
    theta += mult[i] * std::atan(z) + delta[i] * z / w;
    s2 += delta[i] * z * z / w;
    s1 += mult[i] * std::log(w);
  }
  return std::sin(theta / 2.0) / (u * std::exp(s2 / 2.0 + s1 / 4.0));
}

void IMHOFBD(const double* lambda, const std::int32_t* mult, const double* delta, int n, float eps1,
             float eps2, double& U, int& ier) {
  if (n < 1 || !(eps1 > 0.0f) || !(eps2 > 0.0f)) {
    ier = 2;
    U = -2.0;
    return;
  }
  double k = 0.0, L = 0.0, D = 0.0;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(lambda[i]) > eps2) {
      k += mult[i];
      L += mult[i] * std::log(std::fabs(lambda[i]));
    }
    D += delta[i];
  }
  if (k < 0.9f) {
    ier = 4;
    U = -4.0;
    return;
  }
  ier = 0;
  const double E = -std::log(eps1);
  k /= 2.0;
  L = L / 2.0 + std::log(kPi * k);
  U = std::exp(-(L + D / 2.0 - E) / k);
  if (D == 0.0) {
    U += 5.0 / k;
    return;
  }
  for (int counter = 1; counter < 1000; ++counter) {
    double Dp = 0.0;
    for (int i = 0; i < n; ++i) {
      const double z = U * lambda[i];
      Dp += delta[i] * z * z / (z * z + 1.0);
    }
    if (E < L + k * std::log(U) + Dp / 2.0) return;
    U += 5.0 / k;
  }
}

void IMHOFINT(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x, double U,
              float eps3, double& prob, int& ier) {
  if (n <= 0 || !(U > 0.0) || !(eps3 > 0.0f)) {
    ier = 2;
    prob = -2.0;
    return;
  }
  const double tau = static_cast<float>(3.0f * static_cast<float>(kPi) * eps3);
  auto F = [&](double u) { return IMHOFFN(lambda, mult, delta, n, x, u); };
  double f0 = -x;
  for (int i = 0; i < n; ++i) f0 += lambda[i] * (mult[i] + delta[i]);
  f0 /= 2.0;
  // Each restart pulls the limit in at least 16-fold; a run of restarts
  // that never ends the rule is a failure to converge.
  for (int restart = 0; restart < 200; ++restart) {
    int m = 2;
    double h = U / 2.0;
    const double fU = F(U);
    bool tail = std::fabs(fU) <= tau * std::fabs(f0);
    const double S = f0 + fU;
    double Eacc = 0.0;
    double O = F(h);
    if (4.0 * std::fabs(O) > tau * std::fabs(S)) tail = false;
    double J = (S + 4.0 * O) * h;
    bool restarted = false;
    for (int level = 1; level <= 14; ++level) {
      m *= 2;
      h /= 2.0;
      const double Jprev = J;
      Eacc += O;
      O = 0.0;
      for (int j = 1; j <= m - 1; j += 2) O += F(j * h);
      if (4.0 * std::fabs(O) > tau * std::fabs(S + 2.0 * Eacc)) tail = false;
      J = (S + 2.0 * Eacc + 4.0 * O) * h;
      if (level > 3) {
        if (std::fabs(Jprev - J) < tau) {
          if (std::fabs(J) > 1.5 * kPi)
            prob = J > 0.0 ? 1.0 : 0.0;
          else
            prob = J / (3.0 * kPi) + 0.5;
          ier = 0;
          return;
        }
        if (tail) {
          U = h;
          restarted = true;
          break;
        }
      }
    }
    if (!restarted) break;
  }
  ier = 5;
}

void IMHOF(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x, float eps1,
           float eps2, float eps3, double& prob, int& ier) {
  if (n < 1 || !(eps1 > 0.0f) || !(eps2 > 0.0f) || !(eps3 > 0.0f)) {
    ier = 2;
    prob = -2.0;
    return;
  }
  for (int i = 0; i < n; ++i)
    if (mult[i] <= 0 || delta[i] < 0.0) {
      ier = 3;
      prob = -(i + 1.0);
      return;
    }
  double U = 0.0;
  IMHOFBD(lambda, mult, delta, n, eps1, eps2, U, ier);
  if (ier != 0) {
    prob = -ier;
    return;
  }
  IMHOFINT(lambda, mult, delta, n, x, U, eps3, prob, ier);
}

void IMHOFP(Run& run, int n, const double* wr, double* wi, std::int32_t* mult) {
  const double x = run.ImhofStatistic;
  run.ImhofProbability = -1.0;
  double largest = 0.0;
  for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(wr[i]));
  const double tol = 1.0e-6 * largest;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(wi[i]) > tol) {
      run.ImhofStatus = 1;
      return;
    }
    wi[i] = 0.0;
    mult[i] = 1;
  }
  double prob = -1.0;
  int ier = 0;
  IMHOF(wr, mult, wi, n, x, 1.0e-4f, 1.0e-4f, 1.0e-4f, prob, ier);
  if (ier == 0 && std::isfinite(prob)) run.ImhofProbability = prob;
  run.ImhofStatus = ier == 0 && !std::isfinite(prob) ? 5 : ier;
}

}  // namespace zav
