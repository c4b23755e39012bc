// Constants and auxiliary functions of the distribution functions, shared
// by distributions.cpp, incomplete_beta.cpp and incomplete_gamma.cpp only.
// The constants marked single are the single-precision values the
// published routines hold, widened to double.
#pragma once

inline constexpr double kInvSqrt2Pi = 0.3989422917366028;  // 1/sqrt(2 pi), single
inline constexpr double kSqrtPi = 1.7724539041519165;      // sqrt(pi), single
inline constexpr double kSqrt2 = 1.4142135381698608;       // sqrt(2), single
inline constexpr double kThird = 0.3333333432674408;       // 1/3, single
inline constexpr double kTenThirds = 3.333333343267441;    // 10/3, single
inline constexpr double kNinth = 0.11111111773384952;      // 1/9, single
inline constexpr double kLn10 = 2.3025851249694824;        // ln 10, single
inline constexpr double kMachineEpsilon = 2.220446049250313e-16;

// Incomplete beta (incomplete_beta.cpp).
double beta_asymptotic_expansion(double a, double b, double lambda, double eps);
double log1p_remainder(double x);  // x - ln(1 + x)
// The rational core both remainders share (DiDonato and Morris): with
// r = h/(h + 2), 2 r^2 (1/(1 - r) - r w(r^2)) + w1.
double remainder_core(double h, double w1);
double scaled_erfc(int scaled, double x);
double beta_stirling_correction(double a, double b);

// Incomplete gamma (incomplete_gamma.cpp).
double gamma_small_series(double a, double x, double acc);
double gamma_continued_fraction(double a, double x, double tol);
double gamma_finite_sum(double x, int n);
double gamma_temme_expansion(double a, double x, double abs_s, double l, double e0);
double gamma_normal_approximation(double a, double x);
double log_remainder(double x);  // x - 1 - ln x
double reciprocal_gamma_minus_one(double a);
