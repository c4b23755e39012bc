// The regularized upper incomplete gamma ratio Q(a, x) = Gamma(a, x)/Gamma(a).
//
// A. R. DiDonato and A. H. Morris, "Algorithm 654: Fortran subroutines for
// computing the incomplete gamma function ratios and their inverse", ACM
// TOMS 12 (1986) 377-393 (the routine GRATIO), at its lowest accuracy
// setting: accuracy 5e-4, large-a bound 10, special-expansion bound 0.14,
// x0 = 9.7; Temme's expansion near a = x, the normal approximation of
// Wilson and Hilferty for a >= 1000, erfc through normal_tail, e^z - 1 as
// 2 e^(z/2) sinh(z/2). Q is good to about 5e-4 relative.
#include <cmath>
#include <vector>

#include "statistics/library/distributions_internal.h"
#include "statistics/library/statistics_library.h"

namespace {

// Computes the upper gamma ratio by choosing among series, continued fraction, finite sum and
// expansions according to the size of a and the position of x relative to a. incomplete_gamma is
// the dispatcher; it settles special cases first, then either hands over to one complete method or
// forms the prefactor r = x^a e^(-x)/Gamma(a) and multiplies it by a series or fraction. The order
// of its tests matters, since later branches rely on ranges excluded earlier. These constants set
// the boundaries and the stopping tolerance; no state is kept between calls.
constexpr double kAccuracy = 5e-4;
constexpr double kLargeA = 10.0;
constexpr double kSpecial = 0.14;
constexpr double kX0 = 9.7;

// Sums the terms with the first 20 added last, from the twentieth back.
double add_terms(const std::vector<double>& terms) {
  double sum = 0.0;
  for (std::size_t k = 20; k < terms.size(); ++k) sum += terms[k];
  // The decrement inside the test lets an unsigned index reach 0. With 25 terms the order is 20 to
  // 24, then 19 down to 0, so the large leading terms come last and lose less to rounding.
  for (std::size_t k = std::min<std::size_t>(terms.size(), 20); k-- > 0;) sum += terms[k];
  return sum;
}

}  // namespace

double log_remainder(double x) {
  if (x < 0.61 || x > 1.57) return x - 0.5 - 0.5 - std::log(x);
  double h, w1;
  if (x < 0.82) {
    // x = 0.7 (1 + h); at x = 0.7 the result is w1 alone, -0.3 - ln 0.7. The cut points are those
    // of log1p_remainder moved by 1.
    h = (x - 0.7) / 0.7;
    w1 = 0.0566749439387324 - 0.3 * h;
  } else if (x > 1.18) {
    h = 0.75 * x - 1.0;
    w1 = 0.0456512608815524 + h / 3.0;
  } else {
    h = x - 1.0;
    w1 = 0.0;
  }
  return remainder_core(h, w1);
}

// 1/Gamma(a + 1) - 1 for -0.5 <= a <= 1.5 (GAM1's published tables).
double reciprocal_gamma_minus_one(double a) {
  static constexpr double P[7] = {0.577215664901533e+00, -0.409078193005776e+00, -0.230975380857675e+00,
                                  0.597275330452234e-01, 0.766968181649490e-02,  -0.514889771323592e-02,
                                  0.589597428611429e-03};
  static constexpr double Q[5] = {0.100000000000000e+01, 0.427569613095214e+00, 0.158451672430138e+00,
                                  0.261132021441447e-01, 0.423244297896961e-02};
  static constexpr double R[9] = {-0.422784335098468e+00, -0.771330383816272e+00, -0.244757765222226e+00,
                                  0.118378989872749e+00,  0.930357293360349e-03,  -0.118290993445146e-01,
                                  0.223047661158249e-02,  0.266505979058923e-03,  -0.132674909766242e-03};
  static constexpr double S1 = 0.273076135303957e+00, S2 = 0.559398236957378e-01;
  double t = a;
  const double d = a - 0.5;
  // For a above 0.5, t becomes a - 1 and the identity Gamma(a + 1) = a Gamma(a) brings the value
  // back, which is why the results below divide by a.
  if (d > 0.0) t = d - 0.5;
  // a = 0 and a = 1 both give exactly 0, as Gamma(1) = Gamma(2) = 1.
  if (t == 0.0) return 0.0;
  if (t > 0.0) {
    const double top = (((((P[6] * t + P[5]) * t + P[4]) * t + P[3]) * t + P[2]) * t + P[1]) * t + P[0];
    const double bot = (((Q[4] * t + Q[3]) * t + Q[2]) * t + Q[1]) * t + 1.0;
    const double w = top / bot;
    return d > 0.0 ? (t / a) * ((w - 0.5) - 0.5) : a * w;
  }
  const double top =
      (((((((R[8] * t + R[7]) * t + R[6]) * t + R[5]) * t + R[4]) * t + R[3]) * t + R[2]) * t + R[1]) * t +
      R[0];
  const double bot = (S2 * t + S1) * t + 1.0;
  const double w = top / bot;
  return d > 0.0 ? t * w / a : a * ((w + 0.5) + 0.5);
}

double gamma_small_series(double a, double x, double acc) {
  double sum = x / (a + 3.0), c = x, n = 3.0, t;
  do {
    n += 1.0;
    c = -c * x / n;
    t = c / (a + n);
    sum += t;
  } while (std::fabs(t) > 3.0 * acc / (a + 1.0));
  // j is the series part of the lower ratio: P(a, x) = x^a (1 - j)/Gamma(a + 1). Its first two
  // terms are added here, after the smaller ones summed above.
  const double j = a * x * ((sum / 6.0 - 0.5 / (a + 2.0)) * x + 1.0 / (a + 1.0));
  const double z = a * std::log(x);
  const double h = reciprocal_gamma_minus_one(a);
  const double g = 1.0 + h;
  if ((x >= 0.25 && a < x / 2.59) || (x < 0.25 && z > -0.13394)) {
    const double l = 2.0 * std::exp(z / 2.0) * std::sinh(z / 2.0);
    // Algebraically the same as the last return, with l = x^a - 1 and g = 1 + h, but arranged so
    // that a small Q is not lost in a subtraction from 1. Rounding below zero is cut to 0.
    const double q = ((1.0 + l) * j - l) * g - h;
    return q > 0.0 ? q : 0.0;
  }
  return 1.0 - std::exp(z) * g * (1.0 - j);
}

double gamma_continued_fraction(double a, double x, double tol) {
  double A1 = 1.0, B1 = x, A2 = 1.0, B2 = x + 1.0 - a, c = 1.0, f1, f2;
  do {
    // Each pass advances two successive convergents and stops when they agree to tol. The result
    // still needs the factor r. For a = 1 both are 1/x after one pass, and r/x = e^(-x).
    A1 = x * A2 + c * A1;
    B1 = x * B2 + c * B1;
    f1 = A1 / B1;
    c += 1.0;
    A2 = A1 + (c - a) * A2;
    B2 = B1 + (c - a) * B2;
    f2 = A2 / B2;
  } while (!(std::fabs(f2 - f1) < tol * f2));
  return f2;
}

double gamma_finite_sum(double x, int n) {
  double sum, t, m;
  int first, last;
  // n is 2a. An odd n starts from erfc(sqrt(x)) and steps through half-integers, an even n starts
  // from e^(-x). For n = 6 the sum is e^(-x) (1 + x + x^2/2).
  if (n % 2 != 0) {
    sum = 2.0 * normal_tail(std::sqrt(x) * kSqrt2, 1);
    t = std::exp(-x) / (kSqrtPi * std::sqrt(x));
    m = -0.5;
    first = 0;
  } else {
    sum = t = std::exp(-x);
    m = 0.0;
    first = 1;
  }
  last = n / 2 - 1;
  for (int k = first; k <= last; ++k) {
    m += 1.0;
    t = t * x / m;
    sum += t;
  }
  return sum;
}

double gamma_temme_expansion(double a, double /*x*/, double abs_s, double l, double e0) {
  const double y = a * log_remainder(l);
  double z = std::sqrt(2.0 * log_remainder(l));
  // The square root loses the side of the mean, so z takes its sign from l.
  if (l < 1.0) z = -z;
  double f, w, t;
  // Close to the mean, short expansions replace the exponential and the normal tail.
  if (abs_s <= e0 / std::sqrt(a)) {
    f = 1.0 - y;
    w = (0.5 - std::sqrt(y) * (1.0 - y / 3.0) / kSqrtPi) / f;
    t = 0.0833333333333333 * z - kThird;
  } else {
    f = std::exp(-y);
    w = normal_tail(std::sqrt(2.0 * y), 1) / f;
    t = ((0.00115740740740741 * z - 0.0148148148148148) * z + 0.0833333333333333) * z - kThird;
  }
  const double u = kInvSqrt2Pi * t / std::sqrt(a);
  // At l = 1 and a = 100, w = 0.5 and u is about -0.0133, so Q is about 0.487. Below the mean the
  // lower ratio is computed and subtracted from 1.
  return l >= 1.0 ? (u + w) * f : 1.0 - (w - u) * f;
}

double gamma_normal_approximation(double a, double x) {
  const double c = kNinth / a;
  // The cube root of x/a is nearly normal; v supplies its mean shift and, less c^3, its variance,
  // and zp adds a further correction.
  const double u = std::pow(x / a, kThird);
  const double v = (1.0 - kTenThirds * c * c) * c;
  const double z = (u - 1.0 + v) / std::sqrt(v - c * c * c);
  const double w = z * z - 1.0;
  const double zp = z - (2.0 * std::sqrt(c) * w - 0.25 * (w - 2.0) * z) * (kThird * c);
  return zp < 0.0 ? 1.0 - normal_tail(zp, 0) : normal_tail(zp, 1);
}

double incomplete_gamma(double a, double x) {
  if (a < 0.0 || x < 0.0 || (a == 0.0 && x == 0.0) || std::isnan(a) || std::isnan(x)) return -1.0;
  if (a == 0.0) return 0.0;
  if (x == 0.0) return 1.0;
  // Q(1/2, x) is erfc(sqrt(x)), twice the upper normal tail at sqrt(2x).
  if (a == 0.5) {
    const double r = std::sqrt(2.0 * x);
    return 2.0 * (x < 0.25 ? 1.0 - normal_tail(r, 0) : normal_tail(r, 1));
  }
  double r;
  if (a < 1.0) {
    if (x < 1.1) return gamma_small_series(a, x, kAccuracy);
    r = a * std::exp(a * std::log(x) - x);
    if (r == 0.0) return 0.0;
    // a (1 + h) equals a/Gamma(a + 1) = 1/Gamma(a), which completes the prefactor without calling
    // log_gamma.
    return r * (1.0 + reciprocal_gamma_minus_one(a)) * gamma_continued_fraction(a, x, kAccuracy);
  }
  if (a < kLargeA) {
    const double twice = 2.0 * a;
    // Only integer and half-integer a qualify: a = 2.5 passes n = 5.
    if (a <= x && x < kX0 && twice == std::floor(twice)) return gamma_finite_sum(x, static_cast<int>(twice));
    r = std::exp(a * std::log(x) - x - log_gamma(a));
  } else {
    const double l = x / a;
    if (l == 0.0) return 1.0;
    const double s = 1.0 - l;
    if (std::fabs(s) <= 0.4) return gamma_temme_expansion(a, x, std::fabs(s), l, kSpecial);
    if (a >= 1000.0) return gamma_normal_approximation(a, x);
    const double z = log_remainder(l);
    // Here e^(-a z) would be at most e^(-700), so the ratio is taken as 0 or 1 by the side of the
    // mean.
    if (z >= 700.0 / a) return x <= a ? 1.0 : 0.0;
    const double t = 1.0 / (a * a);
    // The same prefactor through Stirling's series, written with a z so that large powers and
    // exponentials never have to cancel.
    r = kInvSqrt2Pi * std::sqrt(a) *
        std::exp((((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (1260.0 * a) - a * z);
  }
  if (r == 0.0) return x <= a ? 1.0 : 0.0;
  std::vector<double> terms;
  if (x > a && x > kLn10) {
    if (x < kX0) return r * gamma_continued_fraction(a, x, kAccuracy);
    // Expansion in falling factors (a - 1)(a - 2)... over powers of x; the count limit bounds the
    // list.
    double t = (a - 1.0) / x;
    terms.push_back(t);
    for (int k = 1; std::fabs(t) > kAccuracy && k < 100000; ++k) {
      t = t * (a - 1.0 - k) / x;
      terms.push_back(t);
    }
    return (r / x) * (1.0 + add_terms(terms));
  }
  // Series for the lower ratio with terms x^k/((a + 1)...(a + k)), all positive; Q is then its
  // complement.
  double t = x / (a + 1.0);
  terms.push_back(t);
  for (int k = 1; t > kAccuracy / 2.0 && k < 100000; ++k) {
    t = t * x / (a + 1.0 + k);
    terms.push_back(t);
  }
  return 1.0 - (r / a) * (1.0 + add_terms(terms));
}
