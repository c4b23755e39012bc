// The noncentral chi-square distribution and the confidence interval of
// its noncentrality parameter, from which the RMSEA bounds are formed.
#pragma once

namespace zav {

// CHI2(x, f, theta, fault, result): P(X <= x) for the noncentral
// chi-square with f > 0 degrees of freedom and noncentrality theta >= 0.
// Fault 0 computed, 2 f <= 0 or theta < 0, 3 x < 0 (result x); x = 0 gives
// 0. Ding's series (AS 275, 1992) until its error bound is 1E-6 (at most
// 1000 terms); the normal approximation of Pearson's three-moment form
// when the first weight underflows (ln weight <= -80) or the series does
// not settle.
void CHI2(double x, double f, double theta, int& fault, double& result);

// ZB(x, d, a, b, p, tol, root, status): Brent's root search (1973) for the
// lambda in [a, b] with CHI2(x; d, lambda) = p; status -1 (root unchanged)
// when the values at a and b have the same sign.
void ZB(double x, double d, double a, double b, double p, double tol, double& root, int& status);

// CBOUND(upper, lower, x, d, level, status): the bounds of the
// noncentrality at which x is the upper and lower (1 + level/100)/2
// quantile. An unbracketed lower bound is 0; an unbracketed upper bound
// adds the negative search status to `status`.
void CBOUND(double& upper, double& lower, double x, int d, double level, int& status);

}  // namespace zav
