// Distribution functions: the inverse standard normal GCDFI, the F
// distribution function FCDF, the upper-tail F probability FTAIL, the
// upper-tail chi-square probability SA01AD and the Student t distribution
// function XSTDF, over the incomplete beta ratio BETINC, LOGGAM and ERFCAP.
//
// FTAIL below 8.76e-27 replaces I_x(a, b) by the leading term of its series,
//   I_x(a, b) ~ x^a (1 - x)^b / (a B(a, b)),
// taken in logarithms: ln G(a + b) - ln G(a) - ln G(b) + a ln x + b ln y - ln a
// with y = 1 - x = F b/(a + F b).
#include "distributions.h"

#include <cmath>

namespace zavstat {

// Complementary error function, Abramowitz and Stegun (1964) formula 7.1.26;
// absolute error of erf below 1.5e-7.
double ERFCAP(double X) {
  if (X < 0.0) return 2.0 - ERFCAP(-X);
  const double p = static_cast<double>(0.3275911f);
  const double t = 1.0 / (1.0 + p * X);
  const double poly =
      t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return poly * std::exp(-X * X);
}

// ln Gamma(X) by Stirling's series after shifting X above 18 (absolute
// error below 1e-14); X <= 1e-9 gives -1e38. ln sqrt(2 pi) is taken in full
// double precision: its single-precision value would put an error of 1.6e-8
// into every beta ratio, ten times that into an F tail taken as a complement.
double LOGGAM(double X) {
  if (X <= 1.0e-9) return -1.0e38;
  double F = 1.0;
  double Z = X;
  while (Z <= 18.0) {
    F *= Z;
    Z += 1.0;
  }
  const double R = 1.0 / (Z * Z);
  return (Z - 0.5) * std::log(Z) - Z + 0.9189385332046728 - std::log(F) +
         (1.0 / 12.0 - R * (1.0 / 360.0 - R * (1.0 / 1260.0 - R / 1680.0))) / Z;
}

// Regularized incomplete beta ratio I_X(P, Q) (IFLAG != 0) or its complement
// (IFLAG = 0) by Soper's reduction formula, Majumder and Bhattacharjee (1973),
// Applied Statistics algorithm AS 63; relative accuracy about 1e-12. -1
// outside 0 <= X <= 1, P > 0, Q > 0 (a NaN included).
double BETINC(double X, double P, double Q, int IFLAG) {
  if (!(P > 0.0) || !(Q > 0.0) || !(X >= 0.0) || !(X <= 1.0)) return -1.0;
  bool INDX = IFLAG == 0;
  if (X == 0.0 || X == 1.0) return INDX ? 1.0 - X : X;
  bool swap;
  if (std::fabs(P - Q) > 10.0) {
    if (Q < P)
      swap = (P - 1.0) * (1.0 - X) / ((Q + 1.0) * X) < 4.0;
    else
      swap = (Q - 1.0) * X / ((P + 1.0) * (1.0 - X)) > 4.0;
  } else {
    swap = X > 1.0 - X;
  }
  double XX = X, CX = 1.0 - X, PP = P, QQ = Q;
  if (swap) {
    XX = 1.0 - X;
    CX = X;
    PP = Q;
    QQ = P;
    INDX = !INDX;
  }
  double PSQ = P + Q;
  double TERM = 1.0, AI = 1.0, SUM = 1.0;
  // Huge degrees of freedom must not overflow the reduction count.
  const double reductions = QQ + CX * PSQ;
  int NS = reductions < 2.0e9 ? static_cast<int>(reductions) : 2000000000;
  double RX = XX / CX;
  double TEMP = QQ - AI;
  if (NS == 0) RX = XX;
  for (;;) {
    TERM = TEMP * RX * TERM / (PP + AI);
    SUM += TERM;
    if (std::fabs(TERM) <= 1.0e-12 * SUM) break;
    AI += 1.0;
    NS -= 1;
    if (NS >= 0) {
      TEMP = QQ - AI;
      if (NS == 0) RX = XX;
    } else {
      TEMP = PSQ;
      PSQ += 1.0;
    }
  }
  double result =
      SUM *
      std::exp(PP * std::log(XX) + (QQ - 1.0) * std::log(CX) - (LOGGAM(Q) + LOGGAM(P) - LOGGAM(P + Q))) / PP;
  return INDX ? 1.0 - result : result;
}

}  // namespace zavstat

using namespace zavstat;

// Inverse standard normal, Odeh and Evans (1974), Applied Statistics
// algorithm AS 70; absolute error below 1.5e-8. +-1e20 outside (0, 1).
extern "C" double GCDFI(const double* P) {
  const double p = *P;
  const double PP = p > 0.5 ? 1.0 - p : p;
  double result = 1.0e20;
  if (PP > 0.0) {
    if (PP == 0.5) {
      result = 0.0;
    } else {
      const double Y = std::sqrt(-2.0 * std::log(PP));
      result =
          Y + ((((Y * -0.453642210148e-4 + -0.0204231210245) * Y + -0.342242088547) * Y + -1.0) * Y +
               -0.322232431088) /
                  ((((Y * 0.0038560700634 + 0.10353775285) * Y + 0.531103462366) * Y + 0.588581570495) * Y +
                   0.099348462606);
    }
  }
  return p < 0.5 ? -result : result;
}

// P(F(M, N) <= F) for integer degrees of freedom by the finite series in
// x = M F/(N + M F) and y = 1 - x (Abramowitz and Stegun 26.6.4-26.6.8), with
// a table of quantiles beyond which the result is 1. 0 for F <= 0, -1 when
// min(M, N) <= 0.
extern "C" float FCDF(const float* Fp, const int32_t* Mp, const int32_t* Np) {
  static const float A[14] = {2.0e8f, 56.0f, 6.9f,   3.0f,   1.91f, 1.48f,  1.27f,
                              1.16f,  1.09f, 1.055f, 1.033f, 1.02f, 1.012f, 1.008f};
  static const float B[4] = {19.4f, 11.44f, 9.78f, 9.85f};
  const float F = *Fp;
  const int M = *Mp, N = *Np;
  if (!(F > 0.0f)) return 0.0f;
  const int K = M < N ? M : N;
  if (K <= 0) return -1.0f;
  const float AL = std::log(static_cast<float>(K + 2));
  int IX = static_cast<int>(AL < 14.5f ? AL : 14.5f);
  if (F >= A[IX - 1]) return 1.0f;
  if (IX > 4) IX = 4;
  if (N >= 120 && N >= M && F * AL > B[IX - 1]) return 1.0f;
  const double MF = static_cast<double>(M) * static_cast<double>(F);
  const double X = MF / (N + MF), Y = N / (N + MF);
  const double SX = std::sqrt(X), SY = std::sqrt(Y);
  double S = 0.0;
  if (N >= 2) {
    double T = 1.0, SL = 0.0, D = N % 2 == 1 ? 3.0 : 2.0;
    double C = D - 2.0 + M;
    for (int i = 0; i < N / 2; ++i) {
      S += T;
      if (S * 1.0e-16 > T) break;
      T = C * T / D * Y;
      C += 2.0;
      if (T >= 1.0e16) {
        SL += std::log(S);
        T /= S;
        S = 1.0;
      }
      D += 2.0;
    }
    const double G = (M / 2.0) * std::log(X) + std::log(S) + SL;
    S = G > -40.0 ? std::exp(G) : 0.0;
    if (N % 2 == 0) return static_cast<float>(S);
  }
  double T = 1.0, SL = 0.0, C = M % 2 == 1 ? 2.0 : 1.0;
  double D = 1.0 + C;
  for (int i = 0; i < M / 2; ++i) {
    SL += T;
    if (T < 1.0e-16) T = 0.0;
    T = C * T / D * X;
    S = C * S / D;
    C += 2.0;
    D += 2.0;
  }
  double result;
  if (M % 2 == 1) {
    const double pi = 4.0 * std::atan(1.0);
    result = 2.0 * (std::atan2(SX, SY) + SY * ((D - 2.0) * S - SX * SL)) / pi;
  } else {
    result = 1.0 + SY * ((D - 2.0) * S - SL);
  }
  return static_cast<float>(result);
}

// P(F(M, N) > F): 1 for F <= 0; -1 when min(M, N) <= 0 or F is not a number.
extern "C" double FTAIL(const double* Fp, const int32_t* Mp, const int32_t* Np) {
  const double F = *Fp;
  const int M = *Mp, N = *Np;
  if (F <= 0.0) return 1.0;
  if ((M < N ? M : N) <= 0 || std::isnan(F)) return -1.0;
  const double X = N / (N + F * M), A = N * 0.5, B = M * 0.5;
  const double Q = BETINC(X, A, B, 1);
  static constexpr double FLOOR = 8.76e-27;
  if (Q >= FLOOR || Q < 0.0) return Q;
  const double Y = F * B / (A + F * B);
  const double L = LOGGAM(A + B) - LOGGAM(A) - LOGGAM(B) + A * std::log(X) + B * std::log(Y) - std::log(A);
  if (L >= -60.0) return std::exp(L);
  const double excess = -59.0 - L;
  return FLOOR / (excess < 5.0e10 ? excess : 5.0e10);
}

// P(chi-square(N) > X): Hill and Pike (1967) as revised by Hill (1978), the
// exact finite series for moderate X, the lower-tail series when X is small
// against N, an asymptotic series when X is large, the Wilson-Hilferty
// approximation with corrections for N + X > 400000. Q = 2 when N < 1, X < 0
// or X is not a number.
extern "C" void SA01AD(const double* Xp, const int32_t* Np, double* Qp) {
  const double X = *Xp;
  const int N = *Np;
  if (N < 1 || !(X >= 0.0)) {
    *Qp = 2.0;
    return;
  }
  if (X == 0.0) {
    *Qp = 1.0;
    return;
  }
  if (N + X > 400000.0) {
    const double A = std::cbrt(X / N), B = (2.0 / 9.0) / N;
    const double Z = (A - 1.0 - (10.0 / 3.0 * B * B - 1.0) * B) / std::sqrt(B * (1.0 - 13.0 / 3.0 * B * B));
    const double W = Z - (2.0 * (Z * Z - 1.0) * std::sqrt(B) - 0.25 * Z * (Z * Z - 3.0)) * B / 3.0;
    if (W > 6.70602)
      *Qp = 0.0;
    else if (W < -6.70602)
      *Qp = 1.0;
    else
      *Qp = 0.5 * ERFCAP(W / std::sqrt(2.0));
    return;
  }
  const int IODD = N % 2;
  double H = N / 2.0 - 1.0;
  const double XH = X / 2.0, SXH = std::sqrt(XH);
  double S = 1.0;
  auto full_series = [&] {
    do {
      S = S * XH / H + 1.0;
      H -= 1.0;
    } while (0.5 + IODD / 2.0 < H);
  };
  auto finish = [&] {
    double Q = std::exp(-XH) * S;
    if (IODD == 1) Q = ERFCAP(SXH) + Q * SXH * 1.12837916709551;
    *Qp = Q;
  };
  if (H - IODD / 2.0 > XH) {
    int K = static_cast<int>(-30.5687759 / (X + 7.85269681) + 9.49220736 * std::sqrt(X) + 0.999977591 * X +
                             14.9577506);
    if (N >= K) {
      *Qp = 1.0;
      return;
    }
    if (K % 2 != IODD) K += 1;
    double U = K / 2.0 - 1.0, P = 0.0;
    do {
      P = (1.0 + P) * XH / U;
      U -= 1.0;
    } while (H + 0.5 < U);
    P = std::exp(H * std::log(XH) - XH - LOGGAM(1.0 + H)) * P;
    *Qp = 1.0 - P;
    return;
  }
  if (X <= 57.5) {
    if (N == 1) {
      *Qp = ERFCAP(SXH);
      return;
    }
    if (N >= 4) full_series();
    finish();
    return;
  }
  int K = static_cast<int>(-9.48785918 * std::sqrt(X) + 142.252083 / X + 1.00000967 * X + 16.0937327);
  if (N < K) {
    *Qp = 0.0;
    return;
  }
  if (K % 2 != IODD) K -= 1;
  const double HK = K / 2.0 - 1.0;
  if (HK <= 22.0) {
    if (N >= 4) full_series();
    finish();
    return;
  }
  const double R = 1.0 / XH, L = (H - 0.5) * R;
  double T = HK * R;
  do {
    T += R;
    S = T * S + 1.0;
  } while (T < L);
  *Qp = std::exp(H * std::log(XH) - XH - LOGGAM(1.0 + H)) * S;
}

// P(t(N) <= T) through the incomplete beta ratio of N/(N + T^2); for N <= 0
// 0 (T >= 0 or not a number) or -0.5 (T < 0).
extern "C" float XSTDF(const float* Tp, const int32_t* Np) {
  const double T = *Tp;
  const int N = *Np;
  const int NEG = T < 0.0 ? 1 : 0;
  const double X = N / (T * T + N), P = N / 2.0;
  double B = BETINC(X, P, 0.5, NEG);
  if (NEG == 0) B += 1.0;
  return static_cast<float>(B / 2.0);
}
