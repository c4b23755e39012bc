// Satorra-Zavezed robust statistics of one group (ROBUST), the trace
// tr(U Gamma) case by case (ROBCAS), and the robust information records
// of scratch unit 1 (RobustInformationRecord) that the robust Lagrange
// multiplier test reads.
//
// U = W + 2c (W Delta) M (W Delta)' is the residual weight matrix of the
// model (W the normal-theory weight of the moments, M minus the inverse
// information), Gamma the asymptotic covariance of the sample moments;
// T d / tr(U Gamma) is the scaled chi-square (Satorra and Bentler 1994, in
// Latent variables analysis, 399, eq. 16.14) and M H M, H = 2c Delta' W
// Gamma W Delta, the sandwich covariance of the estimates (Browne 1984,
// Br. J. Math. Stat. Psychol. 37, 62, eq. 2.12).
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// The inputs of ROBUST for the current group. n moments (covariances in
// packed order, then the means with a mean structure), k the variables of
// the weight (the observed ones: with a mean structure the constant is
// not counted), q free parameters.
struct RobustArguments {
  int n = 0, k = 0, q = 0;
  const double* Delta = nullptr;  // n x q derivatives, leading dimension ld
  int ld = 0;
  const double* M = nullptr;  // packed q x q, minus the inverse information
  const double* A = nullptr;  // packed k x k, defines W (the inverse model covariance matrix)
  double* Gamma = nullptr;    // packed n x n; restored on return
  const double* s = nullptr;  // n sample moments
  const double* e = nullptr;  // n residuals sigma - s
  double* d = nullptr;        // k: the independence model's weight diagonal; overwritten
  double c = 0.5;             // WeightScale
  bool sandwich = true;       // the sandwich matrix and the Imhof probability
  bool independence = false;  // the independence-model pass: UGammaTrace alone
  bool means = false;         // ROBUST1 for the weight
  bool correlation = false;   // ANLWGT for the weight
  int method = 3;             // 1 LS, 2 GLS, 3 ML, 4 AGLS
  // LS in its own metric: d is the identity, the LS weight, whose
  // function is quadratic in the moments, so that its observed
  // information is the expected one whatever SE= says.
  bool identity_metric = false;
  const double* Sigma = nullptr;  // model moments for ROBUST1
  const double* B = nullptr;      // ANLWGT's auxiliary matrix
  // The cases for ROBCAS (none: a failed trace is marked).
  const double* data = nullptr;  // ncases x k, leading dimension ldx
  int ldx = 0, ncases = 0;
  const double* data_means = nullptr;
  const double* S = nullptr;  // packed k x k sample covariances, divisor N - 1
  int unit = 0;               // scratch unit 1 (0: no records)
  // An elliptical pass (ELS, EGLS, ERLS): the constants a and delta of
  // Browne's function a F - delta tr(W (S - Sigma))^2; the weight of a
  // covariance structure is then a W - delta w w' (see weight_of).
  double ell_a = 1.0, ell_delta = 0.0;
  // A mean structure: k flags, 1 for a mean the independence model holds
  // fixed (a fixed intercept), whose row stays in its residual weight;
  // nullptr takes every mean as free.
  const int* fixed_means = nullptr;
  // An LS pass: its printed chi-square is the normal-theory function at
  // the LS estimates less its one-step improvement, whose residual weight
  // is the normal-theory weight V of `trace_A` (Sigma^-1, packed k x k)
  // less its projection, V - V Delta (Delta'V Delta)^-1 Delta'V over the
  // directions M spans. U, its traces and the Liu and Imhof values take
  // that metric, so that the scaled statistic has mean d whatever the
  // variables' units; H, the sandwich and the records stay the LS
  // weight's (the LS estimator's own covariance). nullptr: U in W's metric.
  const double* trace_A = nullptr;
  // A correlation structure's ANLWGT matrix B of trace_A (see B).
  const double* trace_B = nullptr;
  // A mean structure: the model moments whose normal-theory weight the
  // means take (Sigma's place for ML).
  const double* trace_Sigma = nullptr;
  // An LS pass whose normal-theory weight cannot be formed (its Sigma not
  // positive definite): no traces (marked), the sandwich and the records
  // alone.
  bool trace_unavailable = false;
  // With several groups the group's block of the run's -(sum_g 2 c_g
  // Delta_g'V_g Delta_g)^-1 over M's span (packed q x q); nullptr forms it
  // from the group alone.
  const double* trace_M = nullptr;
  // A pass whose function is no normal-theory one in A (HKGLS, HKRLS):
  // its own weight over the n moments (packed n x n), whose information
  // M inverts; it takes W's place in U, H and the sandwich.
  const double* fit_weight = nullptr;
  // With fit_weight under the observed information, the derivative of
  // the fit's gradient in the sample moments, -1/2 dg/ds (n x q, leading
  // dimension n), in W Delta's place in U, H and the sandwich (its weight
  // moving with the moments); nullptr takes fit_weight Delta.
  const double* fit_rows = nullptr;
};

struct RobustResults {
  std::vector<double> U;         // packed n x n
  std::vector<double> H;         // packed q x q robust middle matrix
  std::vector<double> sandwich;  // packed q x q M H M (with the sandwich flag)
  bool failed = false;           // the error flag: no meaningful U or trace
  bool weight_failed = false;    // ROBUST1 could not invert: no robust SEs
};

// ROBUST: the traces of run.Traces (UGammaTrace, UGammaTraceSq,
// UGamma2Trace; reset at group 1, a -9 of an earlier group kept),
// run.IndependenceTrace (not for GLS, method 2), the Liu values (LIUCHI)
// and with the sandwich flag and /PRINT KO=YES the Imhof probability; the
// robust information records on `unit`.
void ROBUST(Run& run, const RobustArguments& a, RobustResults& r);

// -Q (Q'H Q)^-1 Q' (packed q x q): the inverse of the information H
// (packed) over the span Q of M's columns (the directions the fit's own
// inverse M runs in, its constraints and bounds kept); an LS pass's
// normal-theory M of RobustArguments::trace_M. False when it fails.
bool inverse_over_span(Run& run, const double* M, const double* H, int q, std::vector<double>& out);

// 2c Delta'V Delta (packed q x q): the information of an LS pass's
// normal-theory weight V (RobustArguments::trace_A), a group's share of
// the run's under several groups. False when V cannot be formed.
bool normal_theory_information(Run& run, const RobustArguments& a, std::vector<double>& H);

// ROBCAS: tr(U Gamma) from the cases without forming Gamma (plain
// covariance structures): sum over cases of 0.5 tr(Z Z) + v'Mv with
// z = (d d' - (N-1)/N S) / sqrt(N), Z = A z, v_k = 0.5 tr(A Delta_k Z).
double ROBCAS(const RobustArguments& a);

// W (packed n x n, n = k(k+1)/2) made the elliptical weight of X:
// a W - delta w w', w_(i,j) = x_ii for a variance and 2 x_ij for a
// covariance (the coefficients of tr(X (S - Sigma))); with W = 1/2
// D'(X x X)D on entry the inverse of the moments' elliptical covariance.
// With `means` (W packed of order k* + k) the means' block becomes a times
// itself.
void elliptical_weight(int k, const double* X, double a, double delta, double* W, bool means = false);

// The mean rows of G (n x q, leading dimension n: the k(k+1)/2 central
// covariances, then the k means) made those of the derivative of the ML
// gradient in the sample moments: row i of the means gains
// (A dSigma_c A r)_i for each column c, A the inverse of the model
// covariances (packed k x k), r = m - mu the mean residuals, dSigma_c
// the leading k(k+1)/2 elements of column c of Delta. The covariance rows
// of W Delta are already that derivative (the ML gradient is linear in
// the sample covariances); with r = 0 nothing changes.
struct ColumnBlock {
  const double* columns = nullptr;
  int ld = 0, q = 0;
};
void mean_residual_rows(int k, const double* A, const double* r, const ColumnBlock& Delta, double* G, int n);

// The covariance rows of G (as above) made those of the derivative of the
// GLS gradient in the sample moments: GLS's weight A = S^-1 moves with
// the sample covariances, and with the residuals e = sigma - s (packed:
// the central covariances R, then the means' r) minus the derivative of
// the gradient of F / 2 in parameter c and covariance (k, l) gains
// tr(U_kl B_c), U_kl the pair's symmetric unit matrix and
// B_c = A dSigma_c A R A + A r dmu_c' A: row (k, l) gains B_kk, or
// B_kl + B_lk off the diagonal. The mean rows keep A dmu_c (the gradient
// is linear in the sample means); with e = 0 nothing changes.
void weight_residual_rows(int k, const double* A, const double* e, const ColumnBlock& Delta, double* G,
                          int n);

// Whether ROBUST's middle rows for `a` are the observed information's:
// SE=OBSERVED or EXACTOBS of a mean structure by ML or GLS (no correlation
// structure, no elliptical weight); then `observed_middle_rows` turns
// G = W Delta (n x q, leading dimension n) into the derivative of the
// fit's gradient in the sample moments (`weight_residual_rows` by GLS,
// `mean_residual_rows` by ML), as ROBUST forms U and the sandwich from.
// Several groups' cross blocks of U take the same rows.
bool observed_middle(const Run& run, const RobustArguments& a);
void observed_middle_rows(const RobustArguments& a, double* G, int n);

// Whether the robust statistics of the run's route are built: one group,
// a covariance or correlation structure of complete raw data without case
// weights (or a mean structure by ML), GLS or ML as the last method, the
// elliptical methods of covariance structures, no distribution-free,
// heterogeneous-kurtosis, interaction or two-level method. Constraints
// eliminated by OP=REDUCED count as bordered ones: the estimation leaves
// the same solution, codes and swept matrix over all the parameters.
bool robust_route_built(const Run& run);

// Whether the group's cases are raw data: read from a raw data file
// (MATRIX=RAW), or generated by a simulation each replication from its
// population matrix or model (the data pass reads them as raw data),
// whatever the section's own input. An MCMC chain has no cases.
bool raw_cases_input(const Run& run);

// RobustInformationRecord: q unformatted records on `unit`, record i the i
// reals of row i of the packed q x q matrix H (zeros when H is null).
void write_robust_information(Run& run, int unit, int q, const double* H);
// Reads the q records written by write_robust_information from where the
// unit stands into packed H; false when a record is missing or short.
bool read_robust_information(Run& run, int unit, int q, double* H);

}  // namespace zav
