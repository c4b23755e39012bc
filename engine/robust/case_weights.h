// The weight functions of the case-robust methods: the Huber-type weight
// with its consistency factor (HUBRWT, HUBRKAP) and the weight of the CR
// method with its derivative (CMBLWT).
#pragma once

namespace zav {

// HUBRKAP(k, phi, r): kappa_k = P(chi2_{k+2} <= r^2) + r^2 phi / k with
// r = sqrt of the chi2_k quantile of upper-tail probability phi, the
// factor that makes the Huber-weighted covariance consistent under
// normality (Yuan and Bentler 1998, Br. J. Math. Stat. Psychol. 51, 63,
// eq. 4). Returns 1 (and r 0) for k <= 0. `r`, when not null, receives r.
double HUBRKAP(int k, double phi, double* r = nullptr);

// HUBRWT(d, r): r / d for a distance d above r, else 1.
double HUBRWT(double d, double r);

// CMBLWT(b2, d0, d, w, wp, mode): w = 1 for d <= d0; otherwise, with
// c = (d - d0) / b2, w = 0 for c > 6 and (d0 / d) exp(-c^2 / 2) else
// (Campbell 1980, Appl. Stat. 29, 231). With mode 1 also the derivative
// wp = -w (1/d + c/b2), 0 where w is 1 or 0; mode 0 leaves wp alone.
void CMBLWT(double b2, double d0, double d, double& w, double& wp, int mode);

}  // namespace zav
