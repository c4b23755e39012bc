// The case-robust moments of one group (HUBRCOV, RBSTCV), their printout
// and interface records (PROBST), and the list of the smallest case
// weights (SMLWTS).
//
// Both estimators iterate weighted means and covariances from the
// ordinary sample values until the largest relative change |new - old| /
// max(1, |old|) over the means and the covariances is at most CONVCR, at
// most max(ITENOR, 30) times; the last iterate stands when they do not
// converge. A covariance matrix that cannot be inverted ends them with
// the lines " " / "*** CASE ROBUST WEIGHTING FAILED DUE TO A MATRIX WHICH"
// / "     IS NOT POSITIVE DEFINITE.", NERR raised (the data input then
// lists nothing and the job does not go on), and the means, covariances
// and moment matrix of the last completed iteration (the start values
// when the first fails).
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// One group's cases and moments. Complete data: every value of the p
// columns is observed.
struct CaseRobustMoments {
  int p = 0;            // variables (V999 not counted)
  int N = 0;            // cases
  double* X = nullptr;  // N x (columns), column-major, leading dimension ld
  int ld = 0;
  int weight_column = -1;       // column (from 0) that receives each case's weight
  double* means = nullptr;      // p: in the sample means, out the robust ones
  double* moments = nullptr;    // packed p x p: in the sample covariances, out the robust ones
  double* distances = nullptr;  // HUBRCOV: the N Mahalanobis distances at the last iterate
};

// HUBRCOV: Huber-type M-estimates with down-weighted proportion phi (Yuan
// and Bentler 1998, Br. J. Math. Stat. Psychol. 51, 63): w = HUBRWT(d,
// r_p), mu = sum w x / sum w, Sigma = sum (w^2 / kappa_p)(x - mu)(x -
// mu)' / N, d the distance at the previous iterate. Returns the inversion
// code (0 success).
int HUBRCOV(Run& run, CaseRobustMoments& m, double phi);

// RBSTCV: case-robust estimates with Campbell's weights CMBLWT(b2, d0, d)
// (Campbell 1980, Appl. Stat. 29, 231), d0 = sqrt(p) + b1 / sqrt(2): mu =
// sum w x / sum w, Sigma = sum w^2 (x - mu)(x - mu)' / max(1, sum w^2 -
// 1). `scale` receives sqrt((N - 1) / max(1, sum w^2 - 1)). False after
// the failure message.
bool RBSTCV(Run& run, CaseRobustMoments& m, double b1, double b2, double& scale);

// PROBST: the heading, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE
// MATRIX" / "  BASED ON CASE ROBUST METHOD", the means in blocks of 5 (10
// at LINESIZE=132) under their labels (with the V names below the labels
// when /LABELS gave any), the covariance matrix (PRISYM), and the
// interface records "CASE ROBUST MEANS" and "CASE ROBUST COVARIANCE
// MATRIX", all in ascending V number. `vnumbers` gives the V number of
// each of the p variables in the order of `means` and `moments`; `labels`
// 8 characters per variable in ascending V number.
void PROBST(Run& run, const double* means, const double* moments, int p, const std::int32_t* vnumbers,
            const char* labels);

// SMLWTS: the five smallest weights in ascending order (a weight equal to
// a kept one goes behind it), the k of them below 1 listed with their
// case numbers and written as the records "CASE NUMBERS WITH SMALLEST
// CASE ROBUST WEIGHTS" and "SMALLEST CASE ROBUST WEIGHTS"; with k = 0 the
// line "CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0." and no records.
void SMLWTS(Run& run, const double* weights, int N, const std::int32_t* case_numbers);

}  // namespace zav
