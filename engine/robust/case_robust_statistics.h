// The scaled chi-square and corrected standard errors of a model fitted
// to case-robust moments: Yuan-Zavezed case-weighted statistics (ROBSTW)
// for the moments of RBSTCV, and the Huber-type statistics (HUBRBST) for
// those of HUBRCOV.
//
// Both form Gamma, the asymptotic covariance of the robust means and
// covariances, by the sandwich J^-1 B J^-T of their estimating equations
// (J the mean derivative of the equations, B the mean cross-product of
// the case terms; Yuan and Bentler 1998, Br. J. Math. Stat. Psychol. 51,
// 63), then, over the model's covariances (no mean structure), U = W +
// 2c (W Delta) M (W Delta)' and add t = tr(U Gamma) to CaseRobustTrace,
// t^2 / (2c) to UGammaTraceSq and tr((U Gamma)^2) to UGamma2Trace of
// run.Traces. The three are cleared at group 1; a later group adds
// nothing once CaseRobustTrace is negative. A matrix that cannot be
// inverted prints the routine's warning and sets CaseRobustTrace to -1.
// The robust covariance matrix of the estimates is M (W Delta)' Gamma (W
// Delta) M. After LS (method 1) U is that of the printed normal-theory
// chi-square: W from A = Sigma^-1 with the inverse of its own information
// in place of M, and the estimates' sandwich takes the LS weight (of the
// identity) with the LS fit's M. With a fit weight both take that weight
// and the inverse of its information.
#pragma once

#include <vector>

#include "common/run.h"

namespace zav {

// The inputs for one group: k observed variables, n = k(k+1)/2 moments
// (with `mean_structure` n = k(k+1)/2 + k, the covariances, then the
// means), q free parameters.
struct CaseRobustArguments {
  int k = 0, q = 0;
  const double* Delta = nullptr;  // n x q, leading dimension ld
  int ld = 0;
  const double* M = nullptr;      // packed q x q, minus the inverse information
  const double* A = nullptr;      // packed k x k: inverse model covariance (ML, LS) or S^-1 (GLS)
  const double* means = nullptr;  // k robust means
  const double* s = nullptr;      // n robust covariances (the matrix analysed)
  const double* e = nullptr;      // n residuals sigma - s
  const double* X = nullptr;      // N x k cases, column-major, leading dimension ldx
  int ldx = 0, N = 0;
  const double* distances = nullptr;  // HUBRBST: each case's distance from HUBRCOV
  double c = 0.5;                     // WeightScale
  int method = 3;                     // 1 LS, 2 GLS, 3 ML
  double b1 = 2.0, b2 = 1.25;         // ROBSTW: the CR constants
  double phi = 0.1;                   // HUBRBST: the HU proportion
  bool mean_structure = false;        // the model has means: Gamma, U and Delta take their rows
  // The fit's own weight (packed n x n, the moments' n) when it is neither
  // a normal-theory nor the LS weight: the AGLS weight, the elliptical
  // methods'. U and the estimates' sandwich then take it, with the inverse
  // of its own information.
  const double* fit_weight = nullptr;
  // The inverse information U takes (packed q x q, stored signs), already
  // formed: the group's block of the run's when constraints join several
  // groups (see case_robust_information). Null: formed from this group.
  const double* trace_M = nullptr;
  // Further moments fitted beside the robust ones, not weighted (a latent
  // interaction's third-order moments): each case's centred term of each,
  // N values by moment; case_robust_gamma then gives their covariance with
  // the robust moments too.
  const double* extra = nullptr;
  int extra_count = 0;
};

struct CaseRobustResults {
  std::vector<double> U;           // packed n x n
  std::vector<double> Gamma;       // packed n x n in the model's order (covariances, then means)
  std::vector<double> robust_cov;  // packed q x q; empty after a failure
  // The sandwich's middle matrix (W1 Delta)' Gamma (W1 Delta), packed q x
  // q, which the robust covariance of several groups joins across them.
  std::vector<double> middle;
  // The normal-theory weight W of the moments (packed n x n) that U takes.
  std::vector<double> W;
  // With further moments: their covariance with the robust moments, n
  // rows (the model's order) by moment, J^-1 times the mean of psi t'.
  std::vector<double> extra_cross;
};

// The CR constants (b1, b2) of group g (its own CROBUST= pair, else the
// run's, else 2 and 1.25) and the HU proportion (HU=, else 0.1) into `a`.
void case_robust_constants(const Run& run, int g, CaseRobustArguments& a);

// ROBSTW: the equations of RBSTCV with CMBLWT(b2, sqrt(k) + b1/sqrt(2))
// weights and distances in B0 (A for GLS, else the inverse of s); with
// every weight 1 and the sample means, Gamma = Gamma_N (N / (N - 1))^2
// (its covariances' block; with means the means' block is S_N and the
// third moments between them N / (N - 1) times theirs). W = 1/2 Dsum(A,
// A), with A in the means' block for a mean structure. Then LIUCHI.
// Warning 40 on failure.
void ROBSTW(Run& run, const CaseRobustArguments& a, CaseRobustResults& r);
// ROBSTW's Gamma alone (into r.Gamma, with a.extra also r.extra_cross),
// without the traces and the estimates' covariance: false, after warning
// 40 when a matrix is singular.
bool case_robust_gamma(Run& run, const CaseRobustArguments& a, CaseRobustResults& r);

// HUBRBST: the equations of HUBRCOV at the stored distances, R the
// inverse of s; W from A. With every weight 1 Gamma = Gamma_N /
// kappa_k^2. Warning 22 on failure.
void HUBRBST(Run& run, const CaseRobustArguments& a, CaseRobustResults& r);
// HUBRBST's Gamma alone (into r.Gamma, with a.extra also r.extra_cross):
// false, after warning 22, when a matrix is singular.
bool huber_gamma(Run& run, const CaseRobustArguments& a, CaseRobustResults& r);

// The group's share 2c Delta'W Delta (packed q x q) of the information in
// the weight U takes (the fit's own, or the normal-theory weight of A),
// for the inverse of the run's when constraints join several groups.
std::vector<double> case_robust_information(const CaseRobustArguments& a);

// Whether the case-robust statistics of the run's route are built: one
// group (several: see case_robust_groups_built), a covariance or mean
// structure of complete raw data under CR or HU weighting, LS, GLS or ML
// as the first method (also followed by AGLS or by the elliptical method
// of the same letter, whose passes the one-group phase gives their own
// weight; a covariance structure also by HKGLS or HKRLS, in their
// function's weight), no interaction or two-level method. Constraints
// eliminated by OP=REDUCED count as bordered ones. Several groups take LS, GLS or ML
// (and AGLS and the elliptical methods after them, see
// several_group_case_robust).
bool case_robust_route_built(const Run& run);

// The same for the current group of a run of several groups: the
// conditions of one group but the heterogeneous-kurtosis methods (an
// AGLS pass after the GLS or ML one, too, leaves that pass its
// statistics).
bool case_robust_groups_built(const Run& run);

}  // namespace zav
