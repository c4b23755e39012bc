// Tail probabilities of a weighted sum of chi-squares Q = sum lambda_i
// chi2(1), the lambda_i the eigenvalues of U Gamma: Liu's four-cumulant
// approximation (LIUCHI) and Imhof's numerical inversion in the
// Koerts-Abrahamse form (IMHOFP, IMHOF, IMHOFBD, IMHOFINT, IMHOFFN). The
// values go to the Liu and Imhof fields of the run (run.LiuStatistic ...,
// run.ImhofProbability, run.ImhofStatus) and two fields of run.Traces.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// LIUINIT: the Liu values at their marks (statistic -9, df and
// noncentrality 0, probability -1) and the full computation switched off.
// Once before the first job.
void LIUINIT(Run& run);

// LIUCHI(n, e, U, Gamma): for one group (several groups change nothing)
// with T = (N - 1) e'Ue, A = U Gamma and c_k = tr(A^k):
// UGamma2TraceCubed = c2^3, UGamma3TraceSq = c3^2; with the full switch
// (run.LIUCHS, /TECHNICAL OP=LI...) also the Liu statistic, df l and noncentrality delta
// (Liu, Tang and Zhang 2009, Comput. Stat. Data Anal. 53, 853, eq. 2-6).
// e of length n, U and Gamma packed n x n. A value that is not finite is
// stored as its mark.
void LIUCHI(Run& run, int n, const double* e, const double* U, const double* Gamma);

// IMHOFP(n, wr, wi, mult): P(Q > run.ImhofStatistic) for the n
// eigenvalues wr + i wi of U Gamma into run.ImhofProbability, with the
// status in run.ImhofStatus (0 computed; 1 an imaginary part above 1E-6
// times the largest |wr|; 2 bad arguments; 3 bad multiplicity or
// noncentrality; 4 no eigenvalue above 1E-4 in magnitude; 5 no
// convergence). wi becomes 0, mult 1.
void IMHOFP(Run& run, int n, const double* wr, double* wi, std::int32_t* mult);

// IMHOF(lambda, mult, delta, n, x, eps1, eps2, eps3, prob, ier): P(Q > x)
// for Q = sum lambda_i chi2(mult_i, delta_i) (Imhof 1961, Biometrika 48,
// 419; Koerts and Abrahamse 1969): truncation bound eps1, eigenvalues
// below eps2 ignored in the bound, accuracy eps3 of the integral.
void IMHOF(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x, float eps1,
           float eps2, float eps3, double& prob, int& ier);
// IMHOFBD: the upper integration limit U of Imhof's truncation bound.
void IMHOFBD(const double* lambda, const std::int32_t* mult, const double* delta, int n, float eps1,
             float eps2, double& U, int& ier);
// IMHOFINT: the integral on [0, U] by the composite Simpson rule with
// interval halving, and the probability.
void IMHOFINT(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x, double U,
              float eps3, double& prob, int& ier);
// IMHOFFN: Imhof's integrand at u > 0.
double IMHOFFN(const double* lambda, const std::int32_t* mult, const double* delta, int n, double x,
               double u);

}  // namespace zav
