// Normal distribution functions: tail areas, densities and the quantile.
//
// ALNORM: the normal tail by the rational approximation 5666 of J. F. Hart et
// al., Computer Approximations (Wiley, 1968), for |x| < 8, and a continued
// fraction of Laplace (five terms, the last one 0.65) beyond, as paired by
// G. West, "Better approximations to cumulative normal functions", Wilmott
// Magazine (2005), with the switch moved from 7.07 to 8. Absolute accuracy
// about 1e-16; relative accuracy 1e-13 up to |x| = 4, falling to about 1e-8
// near |x| = 8.
//
// GAUINV: algorithm AS 241 (PPND16), M. J. Wichura, "The percentage points of
// the normal distribution", Applied Statistics 37 (1988) 477-484; about 16
// digits over (1e-300, 1 - 1e-16).

#include <cmath>

#include "numerics/distributions.h"

namespace zav {

using distributions::EXPLIM;
using distributions::LNRT2P;
using distributions::RT2PIN;

// ALNORM(X, UPPER): P(Z > X) or P(Z < X).
// Beyond |X| = 38.46 the tail is 0; a complement is 1 from |X| = 8.2 on, so
// far tails are exact 0 or 1 and never negative or above 1.
double ALNORM(double X, bool UPPER) {
  const double z = std::fabs(X);
  const bool complement = (X >= 0.0 && !UPPER) || (X < 0.0 && UPPER);
  double tail;
  if (z > 38.46 || (z > 8.2 && complement)) {
    tail = 0.0;
  } else {
    const double e = std::exp(-z * z / 2.0);
    if (z < 8.0) {
      double num = 0.0352624965998911 * z + 0.700383064443688;
      num = num * z + 6.37396220353165;
      num = num * z + 33.912866078383;
      num = num * z + 112.079291497871;
      num = num * z + 221.213596169931;
      num = num * z + 220.206867912376;
      double den = 0.0883883476483184 * z + 1.75566716318264;
      den = den * z + 16.064177579207;
      den = den * z + 86.7807322029461;
      den = den * z + 296.564248779674;
      den = den * z + 637.333633378831;
      den = den * z + 793.826512519948;
      den = den * z + 440.413735824752;
      tail = e * num / den;
    } else {
      const double cf = z + 1.0 / (z + 2.0 / (z + 3.0 / (z + 4.0 / (z + 0.65))));
      tail = e * RT2PIN / cf;
    }
  }
  return complement ? 1.0 - tail : tail;
}

// PHI(X, Q): exp(-X^2/2 - ln sqrt(2 pi) - Q), the density at X over e^Q.
double PHI(double X, double Q) {
  const double a = -0.5 * X * X - LNRT2P - Q;
  return a > -EXPLIM ? std::exp(a) : 0.0;
}

// SDNOR(X): the standard normal density.
double SDNOR(double X) { return PHI(X, 0.0); }

// Z2(X, Y, R): the standard bivariate normal density with correlation R.
double Z2(double X, double Y, double R) {
  const double d = 1.0 - R * R;
  if (!(d > 0.0)) return 0.0;
  const double a = -0.5 * (X * X + Y * Y - 2.0 * X * Y * R) / d - 2.0 * LNRT2P;
  return a > -EXPLIM ? std::exp(a) / std::sqrt(d) : 0.0;
}

namespace {

// Published coefficients of AS 241 (PPND16), constant term first.
constexpr double A[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3,
                         1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                         3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double B[8] = {1.0,
                         4.2313330701600911252e+1,
                         6.8718700749205790830e+2,
                         5.3941960214247511077e+3,
                         2.1213794301586595867e+4,
                         3.9307895800092710610e+4,
                         2.8729085735721942674e+4,
                         5.2264952788528545610e+3};
constexpr double C[8] = {1.42343711074968357734e0,  4.63033784615654529590e0, 5.76949722146069140550e0,
                         3.64784832476320460504e0,  1.27045825245236838258e0, 2.41780725177450611770e-1,
                         2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double D[8] = {1.0,
                         2.05319162663775882187e0,
                         1.67638483018380384940e0,
                         6.89767334985100004550e-1,
                         1.48103976427480074590e-1,
                         1.51986665636164571966e-2,
                         5.47593808499534494600e-4,
                         1.05075007164441684324e-9};
constexpr double E[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,  1.78482653991729133580e0,
                         2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                         2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double F[8] = {1.0,
                         5.99832206555887937690e-1,
                         1.36929880922735805310e-1,
                         1.48753612908506148525e-2,
                         7.86869131145613259100e-4,
                         1.84631831751005468180e-5,
                         1.42151175831644588870e-7,
                         2.04426310338993978564e-15};

// Polynomial of degree 7 by Horner's rule, c[0] the constant term.
double poly7(const double* c, double r) {
  double v = c[7];
  for (int i = 6; i >= 0; --i) v = v * r + c[i];
  return v;
}

}  // namespace

// GAUINV(P): the lower-tail quantile, AS 241 with its published
// coefficients. Where AS 241 raises its fault flag (P outside (0, 1)) this
// routine goes on with r = 1e-38, which saturates at -+12.962359334796863.
double GAUINV(double P) {
  const double q = P - 0.5;
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    return q * poly7(A, r) / poly7(B, r);
  }
  double r = q < 0.0 ? P : 1.0 - P;
  if (r <= 0.0) r = 1e-38;
  r = std::sqrt(-std::log(r));
  double value;
  if (r <= 5.0) {
    r -= 1.6;
    value = poly7(C, r) / poly7(D, r);
  } else {
    r -= 5.0;
    value = poly7(E, r) / poly7(F, r);
  }
  return q < 0.0 ? -value : value;
}

}  // namespace zav
