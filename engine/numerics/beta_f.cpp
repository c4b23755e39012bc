// Incomplete beta function ratio and the F distribution's upper tail.
//
// BETINC: the series of algorithm AS 63, K. L. Majumder and G. P.
// Bhattacharjee, "The incomplete beta integral", Applied Statistics 22 (1973)
// 409-411, with Soper's reduction (H. E. Soper, Tracts for Computers 7,
// 1921). Differences from AS 63: a fourth argument chooses I_x or its
// complement; ln B(a, b) is formed inside from DLGAMA; the side of the
// expansion is chosen by comparing (1 - x)|a - 1| with x (b + 1) (a <= b) or
// x |b - 1| with (1 - x)(a + 1) (a > b), which keeps the series ratio small;
// the stopping test is |term| <= 2.22e-16 x value alone; both parameters of
// 200 or more go to the asymptotic expansion BASYM; a complement of the
// series below 0.001 is summed again on the other side; the value is held
// within [0, 1]; -1 stands for the fault indicator.
//
// BASYM, RLOG1, BCORR, ERFC1: A. R. DiDonato and A. H. Morris, "Algorithm
// 708: Significant digit computation of the incomplete beta function
// ratios", ACM TOMS 18 (1992) 360-373, ported from the paper's method and
// published coefficients. BASYM is the expansion of section 3 of the paper
// (after Temme) carried to order 30 instead of 20; its constants 2/sqrt(pi)
// and 2^(-3/2) are formed from sqrt(pi) and sqrt(2). ERFC1 takes erfc from
// ALNORM (erfc(x) = 2 Q(x sqrt 2)); the scaled form exp(x^2) erfc(x) uses the
// paper's rational approximation in 1/x^2 for x > 26, where exp(x^2) Q is
// near the limits of the double range and the rational form is accurate.
//
// FTAIL: P(F(N1, N2) > F) = I_y(a, b), a = N2/2, b = N1/2,
// y = N2/(N2 + F N1). Below 8.76e-27 (e^-60) the tail is replaced by the
// leading term of its series, y^a (1 - y)^b / (a B(a, b)), which lies below
// the tail and decreases with F; below e^-60 that term itself is mapped to
// min(e^-60, 8.76e-27/min(5e10, -59 - ln term)), which keeps the value
// positive and decreasing in F down to 1.752e-37.

#include <algorithm>
#include <climits>
#include <cmath>

#include "numerics/distributions.h"

namespace zav {

using distributions::EPS;
using distributions::EXPLIM;
using distributions::RT2;
using distributions::RTPI;

// RLOG1(X): X - ln(1 + X).
double RLOG1(double X) {
  static constexpr double A = 0.566749439387324e-01;
  static constexpr double B = 0.456512608815524e-01;
  static constexpr double P0 = 0.333333333333333e+00;
  static constexpr double P1 = -0.224696413112536e+00;
  static constexpr double P2 = 0.620886815375787e-02;
  static constexpr double Q1 = -0.127408923933623e+01;
  static constexpr double Q2 = 0.354508718369557e+00;
  if (X < -0.39 || X > 0.57) return X - std::log((X + 0.5) + 0.5);
  double h, w1;
  if (X < -0.18) {
    h = (X + 0.3) / 0.7;
    w1 = A - h * 0.3;
  } else if (X > 0.18) {
    h = 0.75 * X - 0.25;
    w1 = B + h / 3.0;
  } else {
    h = X;
    w1 = 0.0;
  }
  const double r = h / (h + 2.0);
  const double t = r * r;
  const double w = ((P2 * t + P1) * t + P0) / ((Q2 * t + Q1) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

// ERFC1(IND, X): erfc(X), scaled by exp(X^2) when IND is not 0.
double ERFC1(int IND, double X) {
  static constexpr double C = 0.564189583547756;
  static constexpr double R[5] = {2.10144126479064, 26.2370931339185, 21.3688200555087, 4.6580782871847,
                                  0.282094791773523};
  static constexpr double S[4] = {94.153775055546, 187.11481179959, 99.0191814623914, 18.0124575948747};
  if (X < 0.0) {
    const double v = 2.0 * ALNORM(-X * RT2, false);
    return IND == 0 ? v : v * std::exp(std::min(X * X, EXPLIM - 0.7));
  }
  if (X > 27.0 || (IND != 0 && X > 26.0)) {
    if (IND == 0) return 0.0;
    const double t = (1.0 / X) * (1.0 / X);
    const double top = (((R[0] * t + R[1]) * t + R[2]) * t + R[3]) * t + R[4];
    const double bot = (((S[0] * t + S[1]) * t + S[2]) * t + S[3]) * t + 1.0;
    return (C - t * top / bot) / X;
  }
  const double v = 2.0 * ALNORM(X * RT2, true);
  return IND == 0 ? v : v * std::exp(X * X);
}

// BCORR(A, B): the correction term of ln B(A, B) for A, B >= 8.
double BCORR(double A, double B) {
  static constexpr double C0 = 0.833333333333333e-01;
  static constexpr double C1 = -0.277777777760991e-02;
  static constexpr double C2 = 0.793650666825390e-03;
  static constexpr double C3 = -0.595202931351870e-03;
  static constexpr double C4 = 0.837308034031215e-03;
  static constexpr double C5 = -0.165322962780713e-02;
  const double a0 = std::min(A, B);
  const double b0 = std::max(A, B);
  const double h = a0 / b0;
  const double c = h / (1.0 + h);
  const double x = 1.0 / (1.0 + h);
  const double x2 = x * x;
  const double s3 = 1.0 + (x + x2);
  const double s5 = 1.0 + (x + x2 * s3);
  const double s7 = 1.0 + (x + x2 * s5);
  const double s9 = 1.0 + (x + x2 * s7);
  const double s11 = 1.0 + (x + x2 * s9);
  double t = (1.0 / b0) * (1.0 / b0);
  double w = ((((C5 * s11 * t + C4 * s9) * t + C3 * s7) * t + C2 * s5) * t + C1 * s3) * t + C0;
  w *= c / b0;
  t = (1.0 / a0) * (1.0 / a0);
  return (((((C5 * t + C4) * t + C3) * t + C2) * t + C1) * t + C0) / a0 + w;
}

// BASYM(A, B, LAMBDA, TOL): asymptotic expansion of I_x(A, B) for large A
// and B; 0 when exp(-f) underflows.
double BASYM(double A, double B, double LAMBDA, double TOL) {
  static constexpr int NUM = 30;
  const double e0 = 2.0 / RTPI;
  const double e1 = 0.25 * RT2;
  double a0[NUM + 1], b0[NUM + 1], c[NUM + 1], d[NUM + 1];
  double h, r0, r1, w0;
  if (A < B) {
    h = A / B;
    r0 = 1.0 / (1.0 + h);
    r1 = (B - A) / B;
    w0 = 1.0 / std::sqrt(A * (1.0 + h));
  } else {
    h = B / A;
    r0 = 1.0 / (1.0 + h);
    r1 = (B - A) / A;
    w0 = 1.0 / std::sqrt(B * (1.0 + h));
  }
  const double f = A * RLOG1(-LAMBDA / A) + B * RLOG1(LAMBDA / B);
  const double t = std::exp(-f);
  if (t == 0.0) return 0.0;
  const double z0 = std::sqrt(f);
  const double z = 0.5 * (z0 / e1);
  const double z2 = f + f;

  // Arrays are used from index 1 as in the paper's recurrences.
  a0[1] = (2.0 / 3.0) * r1;
  c[1] = -0.5 * a0[1];
  d[1] = -c[1];
  double j0 = (0.5 / e0) * ERFC1(1, z0);
  double j1 = e1;
  double sum = j0 + d[1] * w0 * j1;

  double s = 1.0, h2 = h * h, hn = 1.0, w = w0, znm1 = z, zn = z2;
  for (int n = 2; n <= NUM; n += 2) {
    hn *= h2;
    a0[n] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
    const int np1 = n + 1;
    s += hn;
    a0[np1] = 2.0 * r1 * s / (n + 3.0);
    for (int i = n; i <= np1; ++i) {
      const double r = -0.5 * (i + 1.0);
      b0[1] = r * a0[1];
      for (int m = 2; m <= i; ++m) {
        double bsum = 0.0;
        for (int j = 1; j <= m - 1; ++j) bsum += (j * r - (m - j)) * a0[j] * b0[m - j];
        b0[m] = r * a0[m] + bsum / m;
      }
      c[i] = b0[i] / (i + 1.0);
      double dsum = 0.0;
      for (int j = 1; j <= i - 1; ++j) dsum += d[i - j] * c[j];
      d[i] = -(dsum + c[i]);
    }
    j0 = e1 * znm1 + (n - 1.0) * j0;
    j1 = e1 * zn + n * j1;
    znm1 *= z2;
    zn *= z2;
    w *= w0;
    const double t0 = d[n] * w * j0;
    w *= w0;
    const double t1 = d[np1] * w * j1;
    sum += t0 + t1;
    if (std::fabs(t0) + std::fabs(t1) <= TOL * sum) break;
  }
  const double u = std::exp(-BCORR(A, B));
  return e0 * t * u * sum;
}

namespace {

// The AS 63 series for I_xx(pp, qq), cx = 1 - xx, psq = A + B, with Soper's
// reduction; lnb = ln B(pp, qq).
double betinc_series(double xx, double cx, double pp, double qq, double psq, double lnb) {
  double term = 1.0, ai = 1.0, value = 1.0;
  int ns = static_cast<int>(std::min(qq + cx * psq, static_cast<double>(INT_MAX)));
  double rx = xx / cx;
  double temp = qq - ai;
  if (ns == 0) rx = xx;
  for (;;) {
    term = term * temp * rx / (pp + ai);
    value += term;
    if (!(std::fabs(term) > EPS * value)) break;
    ai += 1.0;
    --ns;
    if (ns >= 0) {
      temp = qq - ai;
      if (ns == 0) rx = xx;
    } else {
      temp = psq;
      psq += 1.0;
    }
  }
  return value * std::exp(pp * std::log(xx) + (qq - 1.0) * std::log(cx) - lnb) / pp;
}

}  // namespace

// BETINC(X, A, B, LOWER): I_X(A, B) or its complement.
// A complement below 0.001 would lose more than three digits to
// cancellation (for A = 1 the orientation rule always swaps, so the upper
// F tail with two denominator degrees of freedom was 1 - (1 - y)^b, flat and
// not decreasing in F); such a value is computed again on the other side,
// where the series gives it directly.
double BETINC(double X, double A, double B, bool LOWER) {
  if (!(A > 0.0) || !(B > 0.0) || !(X >= 0.0) || !(X <= 1.0)) return -1.0;
  if (!std::isfinite(A) || !std::isfinite(B)) return -1.0;
  if (X == 0.0 || X == 1.0) return LOWER ? X : 1.0 - X;
  const double psq = A + B;
  const double cx0 = 1.0 - X;
  const bool large = std::min(A, B) >= 200.0;
  bool swap;
  double lambda = 0.0;
  if (large) {
    lambda = A <= B ? A - psq * X : psq * cx0 - B;
    swap = lambda < 0.0;
    lambda = std::fabs(lambda);
  } else if (A <= B) {
    swap = cx0 * std::fabs(A - 1.0) < X * (B + 1.0);
  } else {
    swap = X * std::fabs(B - 1.0) > cx0 * (A + 1.0);
  }
  // Without a swap the complement is taken when LOWER is false, with a swap
  // when it is true.
  const bool complement = swap == LOWER;
  double value;
  if (large) {
    value = swap ? BASYM(B, A, lambda, EPS) : BASYM(A, B, lambda, EPS);
    if (complement) value = 1.0 - value;
  } else {
    const double lnb = DLGAMA(A) + DLGAMA(B) - DLGAMA(A + B);
    value = swap ? betinc_series(cx0, X, B, A, psq, lnb) : betinc_series(X, cx0, A, B, psq, lnb);
    if (complement) {
      value = 1.0 - value;
      if (value < 0.001)
        value = swap ? betinc_series(X, cx0, A, B, psq, lnb) : betinc_series(cx0, X, B, A, psq, lnb);
    }
  }
  return std::clamp(value, 0.0, 1.0);
}

// FTAIL(F, N1, N2): upper tail of the F distribution.
double FTAIL(double F, int N1, int N2) {
  static constexpr double FLOOR = 8.76e-27;
  static const double E60 = std::exp(-60.0);
  if (std::isnan(F)) return -1.0;
  if (F <= 0.0) return 1.0;
  if (N1 < 1 || N2 < 1) return -1.0;
  const double a = N2 / 2.0;
  const double b = N1 / 2.0;
  const double y = N2 / (N2 + F * N1);
  double p = BETINC(y, a, b, true);
  if (p < FLOOR) {
    const double yc = F * b / (a + F * b);
    const double w = DLGAMA(a + b) - DLGAMA(a) - DLGAMA(b) + a * std::log(y) + b * std::log(yc) - std::log(a);
    if (w >= -60.0) {
      p = std::exp(w);
    } else {
      // An infinite F makes w not a number; it takes the floor. The cap at
      // e^-60 joins this branch to the one above without a step upwards.
      const double m = -59.0 - w;
      p = std::min(E60, FLOOR / (m < 5e10 ? m : 5e10));
    }
  }
  return p;
}

}  // namespace zav
