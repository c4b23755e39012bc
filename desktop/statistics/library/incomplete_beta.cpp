// The regularized incomplete beta ratio I_x(a, b) or its complement.
//
// K. L. Majumder and G. P. Bhattacharjee, algorithm AS 63, Applied
// Statistics 22 (1973) 409-411 (the series with Soper's reduction), for the
// parameters below 200; both 200 or more: the asymptotic expansion BASYM of
// A. R. DiDonato and A. H. Morris, algorithm 708, ACM TOMS 18 (1992)
// 360-373, carried to 30 terms, with its erfc, x - ln(1 + x) and Stirling
// correction helpers. Relative accuracy near 1e-15 away from the
// complement's cancellation.
#include <algorithm>
#include <cmath>

#include "statistics/library/distributions_internal.h"
#include "statistics/library/statistics_library.h"

// Evaluates the beta ratio by a series or, when both parameters are large, by an asymptotic
// expansion in the distance from the mean. incomplete_beta is the entry point: it screens the
// arguments, chooses which tail to compute, swaps the parameters if needed and undoes the swap at
// the end. The helpers return small differences in forms that avoid cancellation, and the
// expansion builds its coefficients as it goes. Nothing persists between calls. This first helper
// is also used for the remainders of the incomplete gamma ratio.
double remainder_core(double h, double w1) {
  const double r = h / (h + 2.0);
  const double t = r * r;
  const double w = ((0.00620886815375787 * t - 0.224696413112536) * t + 0.333333333333333) /
                   ((0.354508718369557 * t - 1.27408923933623) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

double log1p_remainder(double x) {
  // Away from zero the subtraction loses little, so the logarithm is used directly.
  if (x < -0.39 || x > 0.57) return x - std::log(x + 0.5 + 0.5);
  double h, w1;
  if (x < -0.18) {
    // 1 + x = 0.7 (1 + h), and w1 gathers what the change of variable leaves over. At x = -0.3, h
    // is 0 and the result is -0.3 - ln 0.7, about 0.0567.
    h = (x + 0.3) / 0.7;
    w1 = 0.0566749439387324 - 0.3 * h;
  } else if (x > 0.18) {
    // Likewise 1 + h = 0.75 (1 + x), centred on x = 1/3, with the constant 1/3 - ln(4/3).
    h = 0.75 * x - 0.25;
    w1 = 0.0456512608815524 + h / 3.0;
  } else {
    h = x;
    w1 = 0.0;
  }
  return remainder_core(h, w1);
}

// scaled_erfc: erfc(x), times exp(x^2) when `scaled` is nonzero.
double scaled_erfc(int scaled, double x) {
  if (x < 0.0) {
    const double v = 2.0 * normal_tail(-x * kSqrt2, 0);
    // The cap at 708 keeps the exponential finite.
    return scaled ? v * std::exp(std::min(x * x, 708.0)) : v;
  }
  if (x <= 25.0) {
    // erfc(x) is twice the upper normal tail at x sqrt(2). At x = 25 that argument is about 35.4,
    // still below normal_tail's cut-off at 37.
    const double v = 2.0 * normal_tail(x * kSqrt2, 1);
    return scaled ? v * std::exp(x * x) : v;
  }
  if (!scaled) return 0.0;
  const double u = 1.0 / (x * x);
  const double R =
      (((2.10144126479064 * u + 26.2370141675169) * u + 21.3688200555087) * u + 4.6580782871847) * u +
      0.282094791773523;
  const double S =
      (((94.153775055546 * u + 187.11481179959) * u + 99.0191814623914) * u + 18.0124575948747) * u + 1.0;
  // Tends to 1/(x sqrt(pi)) for large x; only the scaled form comes here, as the plain value is
  // already returned as 0.
  return (0.564189583547756 - u * R / S) / x;
}

// beta_stirling_correction: d(a) + d(b) - d(a + b), d(x) = ln Gamma(x) -
// (x - 0.5) ln x + x - ln sqrt(2 pi), for a, b >= 8.
double beta_stirling_correction(double a, double b) {
  static constexpr double C0 = 0.0833333333333333, C1 = -0.00277777777760991, C2 = 0.00079365066682539,
                          C3 = -0.00059520293135187, C4 = 0.000837308034031215, C5 = -0.00165322962780713;
  const double a0 = std::min(a, b), b0 = std::max(a, b);
  const double h = a0 / b0;
  const double c = h / (1.0 + h);
  const double x = 1.0 / (1.0 + h);
  const double x2 = x * x;
  // Each s is the geometric sum 1 + x + ... of that many terms, i.e. (1 - x^n)/(1 - x). With a0 =
  // 10 and b0 = 30, x = 0.75 and s3 = 2.3125.
  const double s3 = 1.0 + (x + x2);
  const double s5 = 1.0 + (x + x2 * s3);
  const double s7 = 1.0 + (x + x2 * s5);
  const double s9 = 1.0 + (x + x2 * s7);
  const double s11 = 1.0 + (x + x2 * s9);
  double t = (1.0 / b0) * (1.0 / b0);
  double w = ((((C5 * s11 * t + C4 * s9) * t + C3 * s7) * t + C2 * s5) * t + C1 * s3) * t + C0;
  // w is now d(b0) - d(a0 + b0), obtained without subtracting two nearly equal values; c is the
  // common factor 1 - x.
  w *= c / b0;
  t = (1.0 / a0) * (1.0 / a0);
  return (((((C5 * t + C4) * t + C3) * t + C2) * t + C1) * t + C0) / a0 + w;
}

double beta_asymptotic_expansion(double a, double b, double lambda, double eps) {
  static constexpr int kTerms = 30;
  static constexpr double e0 = 1.1283791331978021;  // 2/sqrt(pi), single
  static constexpr double e1 = 0.3535533845424652;  // 2^(-3/2), single
  // Indexed from 1; the last pass writes element kTerms + 1, hence the two extra places.
  double a0[kTerms + 2] = {}, b0[kTerms + 2] = {}, c[kTerms + 2] = {}, d[kTerms + 2] = {};
  double h, r0, r1, w0;
  if (a < b) {
    h = a / b;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / b;
    w0 = 1.0 / std::sqrt(a * (1.0 + h));
  } else {
    h = b / a;
    r0 = 1.0 / (1.0 + h);
    r1 = (b - a) / a;
    w0 = 1.0 / std::sqrt(b * (1.0 + h));
  }
  // The exponent is zero at the mean, where lambda is 0, and grows with distance; when exp(-f)
  // underflows the tail is 0.
  const double f = a * log1p_remainder(-lambda / a) + b * log1p_remainder(lambda / b);
  const double t = std::exp(-f);
  if (t == 0.0) return 0.0;
  const double z0 = std::sqrt(f);
  const double z = 0.5 * (z0 / e1);
  const double z2 = f + f;
  a0[1] = (2.0 / 3.0) * r1;
  c[1] = -0.5 * a0[1];
  d[1] = -c[1];
  double j0 = (0.5 / e0) * scaled_erfc(1, z0);
  double j1 = e1;
  double sum = j0 + d[1] * w0 * j1;
  double s = 1.0, hn = 1.0, w = w0, znm1 = z, zn = z2;
  const double h2 = h * h;
  for (int n = 2; n <= kTerms; n += 2) {
    hn *= h2;
    a0[n] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
    const int np1 = n + 1;
    // hn is h^n and s the sum of the even powers of h up to n, both carried from pass to pass.
    s += hn;
    a0[np1] = 2.0 * r1 * s / (n + 3.0);
    for (int i = n; i <= np1; ++i) {
      const double r = -0.5 * (i + 1.0);
      // b0 holds the coefficients of the a0 series raised to the power r. As r depends on i, they
      // are rebuilt for each i.
      b0[1] = r * a0[1];
      for (int m = 2; m <= i; ++m) {
        double bsum = 0.0;
        for (int j = 1; j <= m - 1; ++j) bsum += (j * r - (m - j)) * a0[j] * b0[m - j];
        b0[m] = r * a0[m] + bsum / m;
      }
      c[i] = b0[i] / (i + 1.0);
      double dsum = 0.0;
      for (int j = 1; j <= i - 1; ++j) dsum += d[i - j] * c[j];
      // d is the reciprocal power series of 1 + c, so each entry needs all earlier ones and the
      // order of i matters.
      d[i] = -(dsum + c[i]);
    }
    // j0 serves the even terms and j1 the odd ones, each built from its own previous value; z's
    // powers advance only afterwards.
    j0 = e1 * znm1 + (n - 1.0) * j0;
    j1 = e1 * zn + n * j1;
    znm1 *= z2;
    zn *= z2;
    w *= w0;
    const double t0 = d[n] * w * j0;
    w *= w0;
    const double t1 = d[np1] * w * j1;
    sum += t0 + t1;
    if (std::fabs(t0) + std::fabs(t1) <= eps * sum) break;
  }
  return e0 * t * std::exp(-beta_stirling_correction(a, b)) * sum;
}

namespace {

// The AS 63 series for I_x(p, q), y = 1 - x.
double beta_series(double x, double y, double p, double q) {
  const double B = log_gamma(p) + log_gamma(q) - log_gamma(p + q);
  double term = 1.0, sum = 1.0, i = 1.0;
  const double ns0 = std::floor(q + y * (p + q));
  // Limited before the cast so that a huge count stays within range.
  long long ns = ns0 > 2.0e9 ? 2000000000LL : static_cast<long long>(ns0);
  double ratio = ns == 0 ? x : x / y;
  double t = q - i, s = p + q;
  for (;;) {
    // The first ns terms use the factors q - i with ratio x/y; after that the factors are p + q, p
    // + q + 1 and so on with ratio x. For p = q = 1 the first factor is 0 and the sum stays 1.
    term = term * t * ratio / (p + i);
    sum += term;
    if (!(std::fabs(term) > kMachineEpsilon * sum)) break;
    i += 1.0;
    --ns;
    if (ns >= 0) {
      t = q - i;
      if (ns == 0) ratio = x;
    } else {
      t = s;
      s += 1.0;
    }
  }
  return sum * std::exp(p * std::log(x) + (q - 1.0) * std::log(y) - B) / p;
}

}  // namespace

double incomplete_beta(double x, double a, double b, int lower) {
  // The negated comparisons also turn NaN into -1.
  if (!(a > 0.0) || !(b > 0.0) || !(x >= 0.0) || !(x <= 1.0)) return -1.0;
  // Settled here so that the logarithms of x and y stay finite.
  if (x == 0.0 || x == 1.0) return lower ? x : 1.0 - x;
  double y = 1.0 - x;
  const bool large = a >= 200.0 && b >= 200.0;
  bool reflect;
  double lambda = 0.0;
  if (large) {
    // Both forms equal a - (a + b) x; a negative value means x lies above the mean a/(a + b), and
    // the other tail is taken.
    lambda = a <= b ? a - (a + b) * x : (a + b) * y - b;
    reflect = lambda < 0.0;
    if (reflect) lambda = -lambda;
  } else if (a <= b) {
    reflect = (b + 1.0) * x > std::fabs(a - 1.0) * y;
  } else {
    reflect = (a + 1.0) * y < std::fabs(b - 1.0) * x;
  }
  double p = a, q = b, xx = x;
  if (reflect) {
    std::swap(p, q);
    std::swap(xx, y);
  }
  const double I =
      large ? beta_asymptotic_expansion(p, q, lambda, kMachineEpsilon) : beta_series(xx, y, p, q);
  const bool want_lower = reflect ? lower == 0 : lower != 0;
  return std::clamp(want_lower ? I : 1.0 - I, 0.0, 1.0);
}
