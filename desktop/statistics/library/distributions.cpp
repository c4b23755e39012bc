// The normal tail and quantile, ln Gamma, and the t, F and chi-square
// probabilities of the analyses' tables. Pure functions; bad arguments give
// the values stated with each, never a message.
//
// normal_tail: J. F. Hart et al., Computer Approximations (Wiley, 1968),
// algorithm 5666, for |z| < 8, Laplace's continued fraction (five terms,
// the last 0.65) beyond; about 1e-15 absolute.
// normal_quantile: M. J. Wichura, algorithm AS 241 (PPND16), Applied
// Statistics 37 (1988) 477-484; about 16 digits. p <= 0 or >= 1 are taken
// as the quantiles of 1.0e-38 (about -+13).
// log_gamma: W. J. Cody and K. E. Hillstrom, Math. Comp. 21 (1967) 198-203,
// as published in Cody's SPECFUN (ACM TOMS 19, 1993); about 15 digits.
// t_probability and f_probability from the incomplete beta ratio,
// chi_square_probability from the incomplete gamma ratio (about 5e-4
// relative). Degrees of freedom are halved as reals: the halves of odd df
// are not truncated.
#include <cfloat>
#include <cmath>

#include "statistics/library/distributions_internal.h"
#include "statistics/library/statistics_library.h"

// Probabilities in two layers: normal_tail and log_gamma do numerical work of their own, and the
// t, F and chi-square functions only turn a statistic into arguments of incomplete_beta or
// incomplete_gamma. Those two routines call back into normal_tail and log_gamma, so a change in
// either moves the derived probabilities as well. Nothing mutable is shared and no call order
// matters. The normal and gamma functions pick a formula by the range of the argument, and the cut
// points belong to the coefficient tables beside them. The t result is a lower tail, while F and
// chi-square give upper tails.
double normal_tail(double z, int upper) {
  static constexpr double P[7] = {220.2068679123761, 221.2135961699311,  112.0792914978709,  33.912866078383,
                                  6.37396220353165,  0.7003830644436881, 0.03526249659989109};
  static constexpr double Q[8] = {440.4137358247522, 793.8265125199484,  637.3336333788311,
                                  296.5642487796737, 86.78073220294608,  16.06417757920695,
                                  1.755667163182642, 0.08838834764831845};
  const double y = std::fabs(z);
  // The value computed below is the area beyond |z| on one side, so the complement is due whenever
  // the requested area contains zero. For z = -2 with upper = 0 the flag is false and about 0.0228
  // is returned directly; with upper nonzero the answer is 1 - 0.0228.
  const bool complement = (z >= 0.0 && upper == 0) || (z < 0.0 && upper != 0);
  double tail = 0.0;
  // Past 8.2 the tail is near 1e-16, so its complement is taken as exactly 1. The small side is
  // still worked out as far as 37, where the exponential is down to about 1e-297.
  if (y > 37.0 || (y > 8.2 && complement)) {
    tail = 0.0;
  } else {
    const double e = std::exp(-y * y / 2.0);
    if (y < 8.0) {
      double num = P[6], den = Q[7];
      // The tables hold the constant term first, hence the descending index. At y = 0 the ratio is
      // P[0]/Q[0] = 0.5, half the area.
      for (int i = 5; i >= 0; --i) num = num * y + P[i];
      for (int i = 6; i >= 0; --i) den = den * y + Q[i];
      tail = e * num / den;
    } else {
      tail = e * kInvSqrt2Pi / (y + 1.0 / (y + 2.0 / (y + 3.0 / (y + 4.0 / (y + 0.65)))));
    }
  }
  return complement ? 1.0 - tail : tail;
}

namespace {

// AS 241's published coefficients, constant term first.
constexpr double kA[8] = {3.3871328727963666080e0,  1.3314166789178437745e+2, 1.9715909503065514427e+3,
                          1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4, 2.5090809287301226727e+3};
constexpr double kB[8] = {1.0,
                          4.2313330701600911252e+1,
                          6.8718700749205790830e+2,
                          5.3941960214247511077e+3,
                          2.1213794301586595867e+4,
                          3.9307895800092710610e+4,
                          2.8729085735721942674e+4,
                          5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,  4.63033784615654529590e0, 5.76949722146069140550e0,
                          3.64784832476320460504e0,  1.27045825245236838258e0, 2.41780725177450611770e-1,
                          2.27238449892691845833e-2, 7.74545014278341407640e-4};
constexpr double kD[8] = {1.0,
                          2.05319162663775882187e0,
                          1.67638483018380384940e0,
                          6.89767334985100004550e-1,
                          1.48103976427480074590e-1,
                          1.51986665636164571966e-2,
                          5.47593808499534494600e-4,
                          1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,  5.46378491116411436990e0,  1.78482653991729133580e0,
                          2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5, 2.01033439929228813265e-7};
constexpr double kF[8] = {1.0,
                          5.99832206555887937690e-1,
                          1.36929880922735805310e-1,
                          1.48753612908506148525e-2,
                          7.86869131145613259100e-4,
                          1.84631831751005468180e-5,
                          1.42151175831644588870e-7,
                          2.04426310338993978564e-15};

// Horner's scheme for degree 7 with the constant term first, the reverse of the order rational8
// expects.
double horner7(const double* c, double r) {
  double v = c[7];
  for (int i = 6; i >= 0; --i) v = v * r + c[i];
  return v;
}

}  // namespace

double normal_quantile(double p) {
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    // 0.180625 is 0.425 squared, so r runs from 0 at p = 0.075 and 0.925 up to 0.180625 at p =
    // 0.5. The factor q outside the ratio makes the result odd about 0.5 and exactly 0 there.
    const double r = 0.180625 - q * q;
    return q * horner7(kA, r) / horner7(kB, r);
  }
  // r is now the smaller tail area, and q only remembers the side. For p = 0.975, r = 0.025 and
  // sqrt(-ln r) is about 1.921; less 1.6 that is 0.321, from which the kC/kD ratio gives about
  // 1.96.
  double r = q < 0.0 ? p : 1.0 - p;
  if (!(r > 0.0)) r = 1.0e-38;
  r = std::sqrt(-std::log(r));
  double value;
  // The limit 5 corresponds to a tail area of exp(-25), about 1.4e-11. The shifts by 1.6 and 5 are
  // part of the fits, so they can change only together with the tables.
  if (r <= 5.0) {
    r -= 1.6;
    value = horner7(kC, r) / horner7(kD, r);
  } else {
    r -= 5.0;
    value = horner7(kE, r) / horner7(kF, r);
  }
  return q < 0.0 ? -value : value;
}

namespace {

// Cody and Hillstrom's rational approximation: xnum/xden over 8 terms.
double rational8(const double* p, const double* q, double x, double den0) {
  // den0 ends up as the coefficient of x^8, while the numerator stops at x^7; both tables are
  // highest power first.
  double num = 0.0, den = den0;
  for (int i = 0; i < 8; ++i) {
    num = num * x + p[i];
    den = den * x + q[i];
  }
  return num / den;
}

}  // namespace

double log_gamma(double x) {
  static constexpr double D1 = -0.5772156649015329, D2 = 0.42278433509846713, D4 = 1.791759469228055;
  static constexpr double P1[8] = {4.945235359296727046734888e0, 2.018112620856775083915565e2,
                                   2.290838373831346393026739e3, 1.131967205903380828685045e4,
                                   2.855724635671635335736389e4, 3.848496228443793359990269e4,
                                   2.637748787624195437963534e4, 7.225813979700288197698961e3};
  static constexpr double Q1[8] = {6.748212550303777196073036e1, 1.113332393857199323513008e3,
                                   7.738757056935398733233834e3, 2.763987074403340708898585e4,
                                   5.499310206226157329794414e4, 6.161122180066002127833352e4,
                                   3.635127591501940507276287e4, 8.785536302431013170870835e3};
  static constexpr double P2[8] = {4.974607845568932035012064e0, 5.424138599891070494101986e2,
                                   1.550693864978364947665077e4, 1.847932904445632425417223e5,
                                   1.088204769468828767498470e6, 3.338152967987029735917223e6,
                                   5.106661678927352456275255e6, 3.074109054850539556250927e6};
  static constexpr double Q2[8] = {1.830328399370592604055942e2, 7.765049321445005871323047e3,
                                   1.331903827966074194402448e5, 1.136705821321969608938755e6,
                                   5.267964117437946917577538e6, 1.346701454311101692290052e7,
                                   1.782736530353274213975932e7, 9.533095591844353613395747e6};
  static constexpr double P4[8] = {1.474502166059939948905062e4,  2.426813369486704502836312e6,
                                   1.214755574045093227939592e8,  2.663432449630976949898078e9,
                                   2.940378956634553899906876e10, 1.702665737765398868392998e11,
                                   4.926125793377430887588120e11, 5.606251856223951465078242e11};
  static constexpr double Q4[8] = {2.690530175870899333379843e3,  6.393885654300092398984238e5,
                                   4.135599930241388052042842e7,  1.120872109616147941376570e9,
                                   1.488613728678813811542398e10, 1.016803586272438228077304e11,
                                   3.417476345507377132798597e11, 4.463158187419713286462081e11};
  static constexpr double C[7] = {
      -1.910444077728e-03,     8.4171387781295e-04,          -5.952379913043012e-04,
      7.93650793500350248e-04, -2.777777777777681622553e-03, 8.333333333333333331554247e-02,
      5.7083835261e-03};
  // Written as a negation so that NaN joins zero and negative x in returning DBL_MAX.
  if (!(x > 0.0) || x > 4.29e73) return DBL_MAX;
  // Near zero Gamma(x) behaves as 1/x.
  if (x <= kMachineEpsilon) return -std::log(x);
  if (x <= 1.5) {
    // Below 0.6796875 the recurrence ln Gamma(x) = ln Gamma(x + 1) - ln x applies: corr carries
    // -ln x, and xm1 = x is the distance of x + 1 from 1.
    const double corr = x < 0.6796875 ? -std::log(x) : 0.0;
    const double xm1 = x < 0.6796875 ? x : (x - 0.5) - 0.5;
    if (x <= 0.5 || x >= 0.6796875) return corr + xm1 * (D1 + xm1 * rational8(P1, Q1, xm1, 1.0));
    // Between 0.5 and 0.6796875, x + 1 is expanded about 2 instead, and (x + 1) - 2 is x - 1.
    // Subtracting 0.5 twice forms that difference.
    const double xm2 = (x - 0.5) - 0.5;
    return corr + xm2 * (D2 + xm2 * rational8(P2, Q2, xm2, 1.0));
  }
  if (x <= 4.0) {
    const double xm2 = x - 2.0;
    // The factor xm2 makes the result exactly 0 at x = 2, where Gamma is 1.
    return xm2 * (D2 + xm2 * rational8(P2, Q2, xm2, 1.0));
  }
  if (x <= 12.0) {
    const double xm4 = x - 4.0;
    // D4 is ln 6 = ln Gamma(4), the value at the expansion point; the table for this range needs
    // the leading coefficient -1.
    return D4 + xm4 * rational8(P4, Q4, xm4, -1.0);
  }
  double res = 0.0;
  if (x <= 2.56e18) {
    res = C[6];
    const double xsq = x * x;
    // Folds the Stirling correction in powers of 1/x^2 from C[6] inward; C[5], about 1/12, is
    // added last and is therefore the leading term. For still larger x the correction stays 0.
    for (int i = 0; i < 6; ++i) res = res / xsq + C[i];
  }
  res /= x;
  const double lx = std::log(x);
  return res + 0.9189385332046728 - 0.5 * lx + x * (lx - 1.0);
}

double t_probability(double t, int df) {
  // x falls from 1 at t = 0 towards 0 as |t| grows, and I_x(df/2, 1/2) is the two-sided tail area.
  const double x = df / (df + t * t);
  const double v = incomplete_beta(x, df / 2.0, 0.5, t < 0.0 ? 1 : 0);
  // For t < 0 half of the two-sided area is the lower tail; otherwise v is its complement and (v +
  // 1)/2 equals 1 - I/2. With df = 1 and t = 1, x = 0.5, v = 0.5 and the result is 0.75.
  return t < 0.0 ? v / 2.0 : (v + 1.0) / 2.0;
}

double f_probability(double F, int df1, int df2) {
  // Tested before the degrees of freedom, so a non-positive F gives 1 whatever df1 and df2 are.
  if (F <= 0.0) return 1.0;
  if (df1 < 1 || df2 < 1) return -1.0;
  const double x = df2 / (F * df1 + df2);
  const double a = df2 / 2.0, b = df1 / 2.0;
  const double p = incomplete_beta(x, a, b, 1);
  if (p >= 8.76e-27) return p;
  // The leading term of the series, so that tiny tails keep falling.
  const double y = F * b / (F * b + a);
  const double L =
      log_gamma(a + b) - log_gamma(a) - log_gamma(b) + a * std::log(x) + b * std::log(y) - std::log(b);
  if (L >= -60.0) return std::exp(L);
  // exp(-60) is about 8.76e-27, so this branch joins the previous one at L = -60, where the
  // divisor is 1. At L = -61 the result is halved, and the cap on the divisor keeps it from
  // falling below about 1.75e-37.
  return 8.76e-27 / std::fmin(5.0e10, -59.0 - L);
}

// With df = 2 and x = 6 this asks for Q(1, 3) = exp(-3), about 0.0498.
double chi_square_probability(double x, int df) { return incomplete_gamma(df / 2.0, x / 2.0); }
