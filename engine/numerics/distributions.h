// Probability functions of the engine: the normal, gamma, chi-square, beta
// and F distributions and rectangle probabilities of normal vectors. All are
// pure: no state survives a call, nothing is printed, and bad arguments come
// back as the marked values given with each routine.
#pragma once

namespace zav {

// Constants shared by the family.
namespace distributions {
// Tolerance constant of the series and expansions.
inline constexpr double EPS = 2.22e-16;
// The engine's exponent floor, a single-precision value widened to double
// (174.64999389648438).
inline constexpr double EXPLIM = static_cast<double>(174.65f);
inline constexpr double RT2PIN = 0.3989422804014327;  // 1/sqrt(2 pi)
inline constexpr double LNRT2P = 0.9189385332046728;  // ln sqrt(2 pi)
inline constexpr double TWOPI = 6.283185307179586;
inline constexpr double RTPI = 1.772453850905516;    // sqrt(pi)
inline constexpr double RT2 = 1.414213562373095;     // sqrt(2)
inline constexpr double ALOG10 = 2.302585092994046;  // ln 10
}  // namespace distributions

// ---- normal_distribution.cpp ------------------------------------------------

// P(Z > X) when UPPER, P(Z < X) otherwise; far tails are exact 0 or 1.
double ALNORM(double X, bool UPPER);
// Standard normal density at X divided by e^Q; 0 below the exponent floor.
double PHI(double X, double Q);
// Standard normal density at X; 0 below the exponent floor.
double SDNOR(double X);
// Standard bivariate normal density at (X, Y) with correlation R; 0 when
// 1 - R^2 <= 0 or below the exponent floor.
double Z2(double X, double Y, double R);
// Lower-tail normal quantile; -12.962359334796863 for P <= 0 and
// +12.962359334796863 for P >= 1.
double GAUINV(double P);

// ---- gamma_chisquare.cpp ----------------------------------------------------

// ln Gamma(X) for 0 < X <= 4.29e73; 7.23e75 for X <= 0 and beyond.
double DLGAMA(double X);
// X - 1 - ln X.
double RLOG(double X);
// 1/Gamma(A + 1) - 1 for -0.5 <= A <= 1.5.
double GAM1(double A);
// Incomplete gamma ratios ANS = P(A, X), QANS = Q(A, X). IND 0 asks for about
// 14 digits, 1 for 6, anything else for 3. ANS = 2, QANS = -1 mark bad
// arguments (negative, both zero, or not a number).
void GRATIO(double A, double X, double& ANS, double& QANS, int IND);
// P = probability that a chi-square variable with N degrees of freedom
// exceeds X (six digits); 1 for X in (-0.001, 0]; -1 for X <= -0.001, a
// negative N or X not a number; 0 for N = 0 and X > 0.
void SA01AD(double X, int N, double& P);
// X with SA01AD(X, N) = P; -1 when N <= 0 or P is not inside (0, 1).
void CHIINV(int N, double P, double& X);

// ---- beta_f.cpp -------------------------------------------------------------

// Probability that an F(N1, N2) variable exceeds F. 1 for F <= 0; -1 for
// F > 0 with N1 or N2 below 1, and for F not a number. Never below 1.752e-37.
double FTAIL(double F, int N1, int N2);
// I_X(A, B) when LOWER is true, 1 - I_X(A, B) otherwise; -1 when A <= 0,
// B <= 0, X outside [0, 1] or any argument is not a number.
double BETINC(double X, double A, double B, bool LOWER);
// I_x(A, B) for large A and B, LAMBDA = (A + B)(1 - x) - B >= 0, relative
// tolerance TOL.
double BASYM(double A, double B, double LAMBDA, double TOL);
// X - ln(1 + X).
double RLOG1(double X);
// erfc(X) when IND = 0, exp(X^2) erfc(X) otherwise.
double ERFC1(int IND, double X);
// d(A) + d(B) - d(A + B), d(x) = ln Gamma(x) - (x - 0.5) ln x + x - ln sqrt(2 pi),
// for A, B >= 8.
double BCORR(double A, double B);

// ---- multivariate_normal.cpp ------------------------------------------------

// P(X > AH, Y > AK) of a standard bivariate normal pair with correlation R,
// within [0, 1]; 0 when R is outside [-1, 1].
double BIVNOR(double AH, double AK, double R);
// Probability that a standardized normal vector of dimension N (1 to 7) lies
// in the rectangle given by LOWER, UPPER and INF (per variable 0: (LOWER,
// +inf), 1: (-inf, UPPER), 2: (LOWER, UPPER)); SIGMA holds the correlations
// of the strict lower triangle by rows (r21, r31, r32, ...). PROB, BOUND (the
// error bound) and IFAULT as described in multivariate_normal.cpp.
void MULNOR(const double* UPPER, const double* LOWER, const double* SIGMA, double TOL, int N, const int* INF,
            double& PROB, double& BOUND, int& IFAULT);

}  // namespace zav
