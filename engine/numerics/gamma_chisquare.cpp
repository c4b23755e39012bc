// Log-gamma, incomplete gamma ratios and the chi-square tail and quantile.
//
// DLGAMA: W. J. Cody, "Algorithm 715: SPECFUN", ACM TOMS 19 (1993) 22-32
// (rational approximations of W. J. Cody and K. E. Hillstrom, Math. Comp. 21
// (1967) 198-203, on (0, 1.5], (1.5, 4], (4, 12]; Stirling's series beyond),
// with the package's constants for a short exponent range (XBIG 4.29e73,
// XINF 7.23e75, FRTBIG 2.56e18). About 15 digits away from the zeros at 1, 2.
//
// GRATIO, RLOG, GAM1: A. R. DiDonato and A. H. Morris, "Algorithm 654:
// Fortran subroutines for computing the incomplete gamma function ratios and
// their inverse", ACM TOMS 12 (1986) 377-393, in double precision, ported from
// the paper's method description and published coefficients. Differences
// from the paper: erf and erfc come from ALNORM (erfc(x) = 2 Q(x sqrt 2)),
// Gamma(A) from exp(DLGAMA(A)), e^z - 1 from 2 e^(z/2) sinh(z/2); the error
// return also sets QANS = -1; the tests for indeterminate results and for
// underflow of the Temme expansion are replaced by the normal approximation
// of Wilson and Hilferty (1931), which also covers A >= 10000 away from the
// centre; the Taylor and asymptotic series of P/R and Q/R run in one loop of
// at most 9999 terms, the first 20 stored and added last in reverse order.
//
// SA01AD: the chi-square upper tail Q(N/2, X/2) at the six-digit accuracy of
// GRATIO. CHIINV: its inverse by a Wilson-Hilferty start and a safeguarded
// false-position search, to a relative bracket of 1e-6.

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/distributions.h"

namespace zav {

using distributions::ALOG10;
using distributions::EPS;
using distributions::RT2PIN;
using distributions::RTPI;

// DLGAMA(X): ln Gamma(X).
double DLGAMA(double X) {
  static constexpr double D1 = -0.5772156649015329;
  static constexpr double D2 = 0.42278433509846713;
  static constexpr double D4 = 1.791759469228055;
  static constexpr double PNT68 = 0.6796875;
  static constexpr double XBIG = 4.29e73;
  static constexpr double XINF = 7.23e75;
  static constexpr double FRTBIG = 2.56e18;
  static constexpr double SQRTPI = 0.9189385332046727417803297;  // ln sqrt(2 pi)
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
  const double y = X;
  if (!(y > 0.0)) return XINF;
  if (y <= EPS) return -std::log(y);
  if (y <= 1.5) {
    double corr, xm1;
    if (y < PNT68) {
      corr = -std::log(y);
      xm1 = y;
    } else {
      corr = 0.0;
      xm1 = (y - 0.5) - 0.5;
    }
    if (y <= 0.5 || y >= PNT68) {
      double xnum = 0.0, xden = 1.0;
      for (int i = 0; i < 8; ++i) {
        xnum = xnum * xm1 + P1[i];
        xden = xden * xm1 + Q1[i];
      }
      return corr + xm1 * (D1 + xm1 * (xnum / xden));
    }
    const double xm2 = (y - 0.5) - 0.5;
    double xnum = 0.0, xden = 1.0;
    for (int i = 0; i < 8; ++i) {
      xnum = xnum * xm2 + P2[i];
      xden = xden * xm2 + Q2[i];
    }
    return corr + xm2 * (D2 + xm2 * (xnum / xden));
  }
  if (y <= 4.0) {
    const double xm2 = y - 2.0;
    double xnum = 0.0, xden = 1.0;
    for (int i = 0; i < 8; ++i) {
      xnum = xnum * xm2 + P2[i];
      xden = xden * xm2 + Q2[i];
    }
    return xm2 * (D2 + xm2 * (xnum / xden));
  }
  if (y <= 12.0) {
    const double xm4 = y - 4.0;
    double xnum = 0.0, xden = -1.0;
    for (int i = 0; i < 8; ++i) {
      xnum = xnum * xm4 + P4[i];
      xden = xden * xm4 + Q4[i];
    }
    return D4 + xm4 * (xnum / xden);
  }
  if (y > XBIG) return XINF;
  double res = 0.0;
  if (y <= FRTBIG) {
    res = C[6];
    const double ysq = y * y;
    for (int i = 0; i < 6; ++i) res = res / ysq + C[i];
  }
  res /= y;
  const double corr = std::log(y);
  res = res + SQRTPI - 0.5 * corr;
  return res + y * (corr - 1.0);
}

// RLOG(X): X - 1 - ln X, by the reduction of algorithm 654 near 1.
double RLOG(double X) {
  static constexpr double A = 0.566749439387324e-01;
  static constexpr double B = 0.456512608815524e-01;
  static constexpr double P0 = 0.333333333333333e+00;
  static constexpr double P1 = -0.224696413112536e+00;
  static constexpr double P2 = 0.620886815375787e-02;
  static constexpr double Q1 = -0.127408923933623e+01;
  static constexpr double Q2 = 0.354508718369557e+00;
  if (X < 0.61 || X > 1.57) return ((X - 0.5) - 0.5) - std::log(X);
  double u, w1;
  if (X < 0.82) {
    u = (X - 0.7) / 0.7;
    w1 = A - u * 0.3;
  } else if (X > 1.18) {
    u = 0.75 * X - 1.0;
    w1 = B + u / 3.0;
  } else {
    u = (X - 0.5) - 0.5;
    w1 = 0.0;
  }
  const double r = u / (u + 2.0);
  const double t = r * r;
  const double w = ((P2 * t + P1) * t + P0) / ((Q2 * t + Q1) * t + 1.0);
  return 2.0 * t * (1.0 / (1.0 - r) - r * w) + w1;
}

// GAM1(A): 1/Gamma(A + 1) - 1 for -0.5 <= A <= 1.5, rational on t = A or
// t = A - 1.
double GAM1(double A) {
  static constexpr double P[7] = {0.577215664901533e+00, -0.409078193005776e+00, -0.230975380857675e+00,
                                  0.597275330452234e-01, 0.766968181649490e-02,  -0.514889771323592e-02,
                                  0.589597428611429e-03};
  static constexpr double Q[5] = {0.100000000000000e+01, 0.427569613095214e+00, 0.158451672430138e+00,
                                  0.261132021441447e-01, 0.423244297896961e-02};
  static constexpr double R[9] = {-0.422784335098468e+00, -0.771330383816272e+00, -0.244757765222226e+00,
                                  0.118378989872749e+00,  0.930357293360349e-03,  -0.118290993445146e-01,
                                  0.223047661158249e-02,  0.266505979058923e-03,  -0.132674909766242e-03};
  static constexpr double S1 = 0.273076135303957e+00;
  static constexpr double S2 = 0.559398236957378e-01;
  double t = A;
  const double d = A - 0.5;
  if (d > 0.0) t = d - 0.5;
  if (t == 0.0) return 0.0;
  if (t > 0.0) {
    const double top = (((((P[6] * t + P[5]) * t + P[4]) * t + P[3]) * t + P[2]) * t + P[1]) * t + P[0];
    const double bot = (((Q[4] * t + Q[3]) * t + Q[2]) * t + Q[1]) * t + 1.0;
    const double w = top / bot;
    if (d > 0.0) return (t / A) * ((w - 0.5) - 0.5);
    return A * w;
  }
  const double top =
      (((((((R[8] * t + R[7]) * t + R[6]) * t + R[5]) * t + R[4]) * t + R[3]) * t + R[2]) * t + R[1]) * t +
      R[0];
  const double bot = (S2 * t + S1) * t + 1.0;
  const double w = top / bot;
  if (d > 0.0) return t * w / A;
  return A * ((w + 0.5) + 0.5);
}

namespace {

// Published coefficients of Temme's uniform expansion (algorithm 654).
constexpr double D0[13] = {0.833333333333333e-01,  -0.148148148148148e-01, 0.115740740740741e-02,
                           0.352733686067019e-03,  -0.178755144032922e-03, 0.391926317852244e-04,
                           -0.218544851067999e-05, -0.185406221071516e-05, 0.829671134095309e-06,
                           -0.176659527368261e-06, 0.670785354340150e-08,  0.102618097842403e-07,
                           -0.438203601845335e-08};
constexpr double D10 = -0.185185185185185e-02;
constexpr double D1[12] = {-0.347222222222222e-02, 0.264550264550265e-02,  -0.990226337448560e-03,
                           0.205761316872428e-03,  -0.401877572016461e-06, -0.180985503344900e-04,
                           0.764916091608111e-05,  -0.161209008945634e-05, 0.464712780280743e-08,
                           0.137863344691572e-06,  -0.575254560351770e-07, 0.119516285997781e-07};
constexpr double D20 = 0.413359788359788e-02;
constexpr double D2[10] = {-0.268132716049383e-02, 0.771604938271605e-03, 0.200938786008230e-05,
                           -0.107366532263652e-03, 0.529234488291201e-04, -0.127606351886187e-04,
                           0.342357873409614e-07,  0.137219573090629e-05, -0.629899213838006e-06,
                           0.142806142060642e-06};
constexpr double D30 = 0.649434156378601e-03;
constexpr double D3[8] = {0.229472093621399e-03,  -0.469189494395256e-03, 0.267720632062839e-03,
                          -0.756180167188398e-04, -0.239650511386730e-06, 0.110826541153473e-04,
                          -0.567495282699160e-05, 0.142309007324359e-05};
constexpr double D40 = -0.861888290916712e-03;
constexpr double D4[6] = {0.784039221720067e-03, -0.299072480303190e-03, -0.146384525788434e-05,
                          0.664149821546512e-04, -0.396836504717943e-04, 0.113757269706784e-04};
constexpr double D50 = -0.336798553366358e-03;
constexpr double D5[4] = {-0.697281375836586e-04, 0.277275324495939e-03, -0.199325705161888e-03,
                          0.679778047793721e-04};
constexpr double D60 = 0.531307936463992e-03;
constexpr double D6[2] = {-0.592166437353694e-03, 0.270878209671804e-03};
constexpr double D70 = 0.344367606892378e-03;
constexpr double THIRD = 0.333333333333333;

// Horner sum c[n-1] z^n + ... + c[0] z + c0.
double horner(const double* c, int n, double z, double c0) {
  double s = c[n - 1];
  for (int i = n - 2; i >= 0; --i) s = s * z + c[i];
  return s * z + c0;
}

// The series of the Temme expansion for the case L near 1, at accuracy class
// iop (1, 2, 3).
double temme_near_one(int iop, double z, double u) {
  if (iop == 1) {
    const double c0 = horner(D0, 7, z, -THIRD);
    const double c1 = horner(D1, 6, z, D10);
    const double c2 = horner(D2, 5, z, D20);
    const double c3 = horner(D3, 4, z, D30);
    const double c4 = horner(D4, 2, z, D40);
    const double c5 = horner(D5, 2, z, D50);
    const double c6 = D6[0] * z + D60;
    return ((((((D70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
  }
  if (iop == 2) {
    const double c0 = horner(D0, 2, z, -THIRD);
    const double c1 = D1[0] * z + D10;
    return (D20 * u + c1) * u + c0;
  }
  return D0[0] * z - THIRD;
}

// The general series of the Temme expansion.
double temme_general(int iop, double z, double u) {
  if (iop == 1) {
    const double c0 = horner(D0, 13, z, -THIRD);
    const double c1 = horner(D1, 12, z, D10);
    const double c2 = horner(D2, 10, z, D20);
    const double c3 = horner(D3, 8, z, D30);
    const double c4 = horner(D4, 6, z, D40);
    const double c5 = horner(D5, 4, z, D50);
    const double c6 = horner(D6, 2, z, D60);
    return ((((((D70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
  }
  if (iop == 2) {
    const double c0 = horner(D0, 6, z, -THIRD);
    const double c1 = horner(D1, 4, z, D10);
    const double c2 = D2[0] * z + D20;
    return (c2 * u + c1) * u + c0;
  }
  return horner(D0, 3, z, -THIRD);
}

// Stores terms 1..20 of a series and adds them last, in reverse order.
struct SeriesStore {
  double wk[20] = {};
  int stored = 0;
  double sum = 0.0;
  void add(double t) {
    if (stored < 20)
      wk[stored++] = t;
    else
      sum += t;
  }
  double total() {
    for (int m = stored - 1; m >= 0; --m) sum += wk[m];
    return sum;
  }
};

void set_result_p(double p, double& ANS, double& QANS) {
  ANS = p;
  QANS = 0.5 + (0.5 - ANS);
}
void set_result_q(double q, double& ANS, double& QANS) {
  QANS = q;
  ANS = 0.5 + (0.5 - QANS);
}
void decided_by_x(double A, double X, double& ANS, double& QANS) {
  if (X > A)
    set_result_p(1.0, ANS, QANS);
  else
    set_result_p(0.0, ANS, QANS);
}

// Continued fraction for Q(A, X)/R.
double continued_fraction(double A, double X, double acc) {
  const double tol = std::max(5.0 * EPS, acc);
  double a1 = 1.0, a2 = 1.0, b1 = X, b2 = X + (1.0 - A), c = 1.0, r1, r2;
  // The fraction converges for every X the callers pass; the cap only keeps
  // a NaN that slipped through from looping for ever.
  for (int k = 0; k < 100000; ++k) {
    a1 = X * a2 + c * a1;
    b1 = X * b2 + c * b1;
    r1 = a1 / b1;
    c += 1.0;
    const double cma = c - A;
    a2 = a1 + cma * a2;
    b2 = b1 + cma * b2;
    r2 = a2 / b2;
    if (std::fabs(r2 - r1) < tol * r2) break;
  }
  return r2;
}

// Normal approximation of Wilson and Hilferty.
void wilson_hilferty(double A, double X, double& ANS, double& QANS) {
  const double t = 1.0 / (9.0 * A);
  const double w = (std::pow(X / A, THIRD) - (1.0 - t)) / std::sqrt(t);
  if (w >= 0.0)
    set_result_q(ALNORM(w, true), ANS, QANS);
  else
    set_result_p(ALNORM(w, false), ANS, QANS);
}

// The choice among the Taylor series for P/R, the continued fraction and the
// asymptotic expansion for Q/R, once R = x^a e^-x / Gamma(a) is known.
void series_choice(double A, double X, double R, double acc, double x0, double& ANS, double& QANS) {
  if (X <= std::max(A, ALOG10)) {
    SeriesStore store;
    double a = A + 1.0;
    double t = X / a;
    store.add(t);
    for (int n = 2; n <= 9999; ++n) {
      a += 1.0;
      t *= X / a;
      if (!(t >= 0.5 * acc)) break;
      store.add(t);
    }
    set_result_p((R / A) * (1.0 + store.total()), ANS, QANS);
    return;
  }
  if (X < x0) {
    set_result_q(R * continued_fraction(A, X, acc), ANS, QANS);
    return;
  }
  SeriesStore store;
  double a = A - 1.0;
  double t = a / X;
  store.add(t);
  for (int n = 2; n <= 9999; ++n) {
    a -= 1.0;
    t *= a / X;
    if (!(std::fabs(t) >= acc)) break;
    store.add(t);
  }
  set_result_q((R / X) * (1.0 + store.total()), ANS, QANS);
}

}  // namespace

// GRATIO(A, X, ANS, QANS, IND): P(A, X) and Q(A, X), algorithm 654 as
// described in the file's header.
void GRATIO(double A, double X, double& ANS, double& QANS, int IND) {
  static constexpr double ACC0[3] = {5e-15, 5e-7, 5e-4};
  static constexpr double BIG[3] = {20.0, 14.0, 10.0};
  static constexpr double E00[3] = {0.00025, 0.025, static_cast<double>(0.14f)};
  static constexpr double X00[3] = {31.0, 17.0, static_cast<double>(9.7f)};
  static constexpr double X11 = static_cast<double>(1.1f);
  static constexpr double S04 = static_cast<double>(0.4f);
  const double inf = std::numeric_limits<double>::infinity();

  // Error mark: negative, both zero, or not a number (also both infinite).
  if (!(A >= 0.0) || !(X >= 0.0) || (A == 0.0 && X == 0.0) || (A == inf && X == inf)) {
    set_result_p(2.0, ANS, QANS);
    return;
  }
  if (A == 0.0 || X == 0.0 || A == inf || X == inf) {
    decided_by_x(A, X, ANS, QANS);
    return;
  }
  const int iop = (IND == 0 || IND == 1) ? IND + 1 : 3;
  const double acc = std::max(ACC0[iop - 1], EPS);
  const double e0 = E00[iop - 1];
  const double x0 = X00[iop - 1];

  if (A < 1.0) {
    if (A == 0.5) {
      if (X < 0.25)
        set_result_p(2.0 * ALNORM(std::sqrt(2.0 * X), false) - 1.0, ANS, QANS);
      else
        set_result_q(2.0 * ALNORM(std::sqrt(2.0 * X), true), ANS, QANS);
      return;
    }
    if (X < X11) {
      // Taylor series for P(A, X)/X^A.
      double an = 3.0, c = X, sum = X / (A + 3.0);
      const double tol = 3.0 * acc / (A + 1.0);
      double t;
      do {
        an += 1.0;
        c = -c * (X / an);
        t = c / (A + an);
        sum += t;
      } while (std::fabs(t) > tol);
      const double j = A * X * ((sum / 6.0 - 0.5 / (A + 2.0)) * X + 1.0 / (A + 1.0));
      const double z = A * std::log(X);
      const double h = GAM1(A);
      const double g = 1.0 + h;
      if ((X < 0.25 && z > -0.13394) || (X >= 0.25 && A < X / 2.59)) {
        const double l = 2.0 * std::exp(z / 2.0) * std::sinh(z / 2.0);
        const double q = ((1.0 + l) * j - l) * g - h;
        if (q < 0.0)
          set_result_p(1.0, ANS, QANS);
        else
          set_result_q(q, ANS, QANS);
      } else {
        set_result_p(std::exp(z) * g * (0.5 + (0.5 - j)), ANS, QANS);
      }
      return;
    }
    const double u = A * std::exp(A * std::log(X) - X);
    if (u == 0.0) {
      set_result_p(1.0, ANS, QANS);
      return;
    }
    const double r = u * (1.0 + GAM1(A));
    set_result_q(r * continued_fraction(A, X, acc), ANS, QANS);
    return;
  }

  if (A < BIG[iop - 1]) {
    const double twoa = A + A;
    if (A <= X && X < x0 && twoa == std::floor(twoa)) {
      // Finite sums for Q when 2A is an integer.
      const int i = static_cast<int>(A);
      double sum, t, c;
      int n;
      if (A == static_cast<double>(i)) {
        sum = std::exp(-X);
        t = sum;
        n = 1;
        c = 0.0;
      } else {
        const double rtx = std::sqrt(X);
        sum = 2.0 * ALNORM(std::sqrt(2.0 * X), true);
        t = std::exp(-X) / (RTPI * rtx);
        n = 0;
        c = -0.5;
      }
      while (n < i) {
        ++n;
        c += 1.0;
        t = (X * t) / c;
        sum += t;
      }
      set_result_q(sum, ANS, QANS);
      return;
    }
    const double r = std::exp(A * std::log(X) - X - DLGAMA(A));
    if (r == 0.0) {
      decided_by_x(A, X, ANS, QANS);
      return;
    }
    series_choice(A, X, r, acc, x0, ANS, QANS);
    return;
  }

  // A >= BIG.
  const double l = X / A;
  if (l == 0.0) {
    set_result_p(0.0, ANS, QANS);
    return;
  }
  const double s = std::fabs(0.5 + (0.5 - l));
  const double zl = RLOG(l);
  const double y = A * zl;
  const double rta = std::sqrt(A);
  if (s > S04) {
    const double t = (1.0 / A) * (1.0 / A);
    const double t1 = (((0.75 * t - 1.0) * t + 3.5) * t - 105.0) / (A * 1260.0) - y;
    const double r = RT2PIN * rta * std::exp(t1);
    if (r / std::max(A, X) == 0.0) {
      decided_by_x(A, X, ANS, QANS);
      return;
    }
    if (A < 10000.0)
      series_choice(A, X, r, acc, x0, ANS, QANS);
    else
      wilson_hilferty(A, X, ANS, QANS);
    return;
  }

  // Temme's uniform expansion.
  const double u = 1.0 / A;
  double z = std::sqrt(zl + zl);
  if (l < 1.0) z = -z;
  double c, w, t;
  if (s <= e0 / rta) {
    c = 1.0 - y;
    w = (0.5 - std::sqrt(y) * (1.0 - y * THIRD) / RTPI) / c;
    t = temme_near_one(iop, z, u);
  } else {
    c = std::exp(-y);
    w = ALNORM(std::sqrt(2.0 * y), true);
    if (w == 0.0 || c == 0.0) {
      wilson_hilferty(A, X, ANS, QANS);
      return;
    }
    w /= c;
    t = (iop == 1 && s <= 0.001) ? temme_near_one(iop, z, u) : temme_general(iop, z, u);
  }
  if (l >= 1.0)
    set_result_q(c * (w + RT2PIN * t / rta), ANS, QANS);
  else
    set_result_p(c * (w - RT2PIN * t / rta), ANS, QANS);
}

// SA01AD(X, N, P): chi-square upper tail with N degrees of freedom.
void SA01AD(double X, int N, double& P) {
  if (X > static_cast<double>(-0.001f) && X <= 0.0) {
    P = 1.0;
    return;
  }
  double ans, qans;
  GRATIO(N / 2.0, X / 2.0, ans, qans, 1);
  P = qans;
}

// CHIINV(N, P, X): the upper-tail point of chi-square with N degrees of
// freedom. F(x) = SA01AD(x, N) - P; F >= 0 means the root is at or above x.
void CHIINV(int N, double P, double& X) {
  X = -1.0;
  if (N <= 0 || !(P > 0.0 && P < 1.0)) return;
  auto f = [&](double x) {
    double q;
    SA01AD(x, N, q);
    return q - P;
  };
  double xl, fl, xu, fu, x, fx;
  if (P > 0.9) {
    xl = 0.0;
    fl = 1.0 - P;
    xu = N;
    fu = f(xu);
    x = xu;
    fx = fu;
    for (int k = 0; k < 30; ++k) {
      x = xu / 2.0;
      fx = f(x);
      if (fx >= 0.0) {
        xl = x;
        fl = fx;
        break;
      }
      xu = x;
      fu = fx;
    }
  } else {
    const double t = 2.0 / (9.0 * N);
    const double c = 1.0 - t - GAUINV(P) * std::sqrt(t);
    x = N * c * c * c;
    fx = f(x);
    const double d = std::max(1.0, -2.0 * std::log(P));
    if (fx >= 0.0) {
      xl = x;
      fl = fx;
      xu = x + d;
      fu = f(xu);
      x = xu;
      fx = fu;
    } else {
      xu = x;
      fu = fx;
      xl = x - d;
      if (xl <= 0.0) {
        xl = 0.0;
        fl = 1.0 - P;
      } else {
        fl = f(xl);
        x = xl;
        fx = fl;
      }
    }
  }
  for (int k = 0; k < 30; ++k) {
    if (fx == 0.0) {
      X = x;
      return;
    }
    if (xu - xl <= 1e-6 * xu) break;
    const double w = std::clamp(fl / (fl - fu), 0.1, 0.9);
    x = xl + w * (xu - xl);
    fx = f(x);
    if (fx >= 0.0) {
      xl = x;
      fl = fx;
    } else {
      xu = x;
      fu = fx;
    }
  }
  X = (xl + xu) / 2.0;
}

}  // namespace zav
