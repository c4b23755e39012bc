// The Yuan-Zavezed corrections from the case scores of the normal-theory
// likelihood (CORREC1, CORECSE), which need no fourth-order moments and
// hold for incomplete data, and the information matrix in the observed
// form (OBXACT, OBXACTM).
//
// Moment vectors: k variables, n = k* = k(k+1)/2 covariances in packed
// order, then, with a mean structure, the k means (n = k* + k). A case's
// score in the saturated moments is, for the pattern's observed set with
// Sinv the inverse of its covariances and d its centred values,
//   covariance (i, j): 0.5 (Sinv r Sinv)_ii or (Sinv r Sinv)_ij, r = d d'
//   - Sigma (SIGDSIG); mean i: (Sinv d)_i.
// A (the information of the saturated moments) is the expected 0.5
// Dsum(Sinv, Sinv) with Sinv in the means block, or its observed form;
// B the mean cross-product of the scores; Gamma = A^-1 B A^-1 (Yuan and
// Bentler 2000, Sociol. Methodol. 30, 165, eq. 11).
#pragma once

#include <vector>

#include "common/run.h"

namespace zav {

// One missing-data pattern: the cases first .. last (from 0, cumulative,
// in the sorted case matrix) and the observed variables (from 0).
struct CasePattern {
  int last = 0;  // one past the pattern's last case
  std::vector<int> observed;
};

struct CorrectedArguments {
  int k = 0, q = 0;
  bool means = false;             // mean structure
  const double* Delta = nullptr;  // n x q, leading dimension ld
  int ld = 0;
  const double* M = nullptr;           // packed q x q, minus the inverse information
  const double* s = nullptr;           // n saturated moments
  const double* e = nullptr;           // n residuals sigma - s
  const double* data_means = nullptr;  // k means to centre on without a mean structure
  // Without a mean structure's rows (a mean structure tested in its
  // covariances alone): the k means the passes at the saturated moments
  // centre on; data_means then holds the model's, the first pass's.
  const double* saturated_means = nullptr;
  const double* X = nullptr;  // N x k cases (column-major, leading dimension ldx), missing >= 1.0E30
  int ldx = 0, N = 0;
  const double* weights = nullptr;         // N case weights, or none
  std::vector<CasePattern> patterns = {};  // empty: complete data, one pattern
  double c = 0.5;                          // WeightScale
  bool independence = false;               // the independence-model pass
};

struct CorrectedResults {
  std::vector<double> U, Gamma;  // packed n x n
  std::vector<double> A;         // packed n x n: the information of the first pass, U's
};

// CORREC1: A and B in a first pass at sigma = s + e (the model moments);
// when run.SPECIFICATIONS.TestStructure (the Gamma form: ST 1, UN 0, MI -1) is not 1 a
// second pass at the saturated moments s recomputes B, and A too for
// form 0. U = A + 2c (A Delta) M (A Delta)' from the first pass. Then,
// with run.SPECIFICATIONS.TestKurtosis outside the independence pass, KurtosisTrace +=
// tr(A_cov^-1 B_cov) (-9.0 when A's covariance block cannot be
// inverted); t = tr(U Gamma): YuanTrace += t, UGammaTraceSq += t^2 /
// (2c), UGamma2Trace += tr((U Gamma)^2), LIUCHI; the residual-based
// statistic += N e'(G - G Delta (Delta' G Delta)^-1 Delta' G)e, G =
// Gamma^-1. In the independence pass only IndependenceTrace = YuanTrace.
// Group 1 clears the sums; a later group does nothing once YuanTrace is
// negative. A singular pattern covariance or A, or t <= 0, gives warning
// 12 and YuanTrace -9.0 (IndependenceTrace -9.0 in the independence
// pass), then, like a singular Gamma or Delta' G Delta, warning 13 and
// `statistic` -9.0.
void CORREC1(Run& run, const CorrectedArguments& a, CorrectedResults& r, double& statistic);

// CORECSE: B = (2c / Sw) sum of score score' over the cases, score_t =
// 0.5 w tr(Sinv Delta_t Sinv r) (+ w Delta_mean,t' Sinv d with means), at
// the moments s (its means with a mean structure, else data_means); a
// case weight <= 0 drops the case from B and Sw. With `sandwich` also M
// B M. B goes to unit `unit` (when positive) as the robust information
// records. A singular pattern covariance gives warning 11 and goes on.
void CORECSE(Run& run, const CorrectedArguments& a, bool sandwich, int unit, std::vector<double>& B,
             std::vector<double>& robust_cov);

// OBXACT: the parameters' information Delta' W Delta, W = CORREC3(s, e,
// A) in the form of SE= (run.SPECIFICATIONS.ISEOPT: 1 expected, else observed), packed
// q x q.
void OBXACT(Run& run, const CorrectedArguments& a, const double* A, std::vector<double>& info);

// OBXACTM: the observed information of incomplete data (mean structure
// included): per pattern, Sinv of the pattern's model covariances, A +=
// sum w Dsum(Sinv, z z') and the mean-by-covariance block sum w (Sinv
// (x) z') D, z = Sinv (x - model mean); A's means block + n_p Sinv,
// covariance block - n_p 0.5 Dsum(Sinv, Sinv); info = Delta' (A / Sw)
// Delta. False, and `info` untouched, when a pattern's covariances
// cannot be inverted.
bool OBXACTM(Run& run, const CorrectedArguments& a, std::vector<double>& info);

}  // namespace zav
