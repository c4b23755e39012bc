// The polychoric estimators' pair record and the routines of one pair,
// shared inside the categorical folder (the driver and the tests).
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// What every estimator reads of the group: NCATV categorical columns of X
// (category numbers 1..NCAT(k), 0 missing; column-major, leading dimension
// LDX, NCASE rows), the NCONT continuous columns after them (the polyserial
// stage standardises them in place), the case weights (null: none) and
// their total (the number of cases when unweighted), MAXCAT, and the
// 8-character labels of the data columns. The driver fills it once; each
// estimator's record extends it.
struct CategoricalData {
  int NCATV = 0, NCONT = 0, MAXCAT = 0, NCASE = 0, LDX = 0;
  const std::int32_t* NCAT = nullptr;
  double* X = nullptr;
  const double* weights = nullptr;
  double WeightTotal = 0;
  const char* labels = nullptr;
};

// The thresholds of a pair: row 1 the first variable, row 2 the second,
// columns 1..MAXCAT+1 (column 1 and column n+1 the outer bounds).
struct PairThresholds {
  std::vector<double> v;
  void size(int maxcat) { v.assign(2 * static_cast<std::size_t>(maxcat + 1), 0.0); }
  double& at(int k, int c) { return v[static_cast<std::size_t>((k - 1) + 2 * (c - 1))]; }
  double at(int k, int c) const { return v[static_cast<std::size_t>((k - 1) + 2 * (c - 1))]; }
};

// One pair of POLYCD: the table n(a, b) at a - 1 + (b - 1) MAXCAT (the
// constants are added in place), its categories ni x nj, the sample total
// N, the limits, and the results: thresholds G, correlation rho, cell
// probabilities P (MAXCAT x MAXCAT), their derivatives D (MAXCAT x MAXCAT
// x NP, parameters: thresholds 2..ni, thresholds 2..nj, rho) and W, N times
// the packed information (NP(NP+1)/2). flag -1 when the pair did not
// converge; `added` the cells that received the constant; `empty` a table
// without cases.
struct PolychoricPair {
  int ni = 0, nj = 0, MAXCAT = 0;
  double N = 0;
  int maxit = 500, maxhalve = 10;
  double criterion = 0.0005;
  double* table = nullptr;
  PairThresholds G;
  double rho = 0;
  double* P = nullptr;
  double* D = nullptr;
  double* W = nullptr;
  int flag = 0, added = 0;
  bool empty = false;
};

// The arguments of POLYC: NCATV categorical columns of X (category numbers,
// leading dimension LDX, NCASE rows), the case weights when in use, their
// categories NCAT, MAXCAT, the sample total N, the limits, the 8-character
// labels of the categorical variables, and the outputs: TH (NCATV x
// (MAXCAT+1), leading dimension NCATV), R (packed NCATV x NCATV, unit
// diagonal set by the caller), PairP (MAXCAT^2 x NPAIR), PairD (MAXCAT^2 x
// (2 MAXCAT - 1) x NPAIR), PairI (NPAIR x MAXCAT(2 MAXCAT - 1)).
struct PolychoricArguments : CategoricalData {
  int maxit = 500, maxhalve = 10;
  double criterion = 0.0005;
  double* TH = nullptr;
  double* R = nullptr;
  double* PairP = nullptr;
  double* PairD = nullptr;
  double* PairI = nullptr;
};

// SPROB: the cell probabilities P(a, b) of the pair at G and rho.
void SPROB(Run& run, int ni, int nj, const PairThresholds& G, double rho, int MAXCAT, double* P);
// SFUN: -sum n ln P / total over the cells with P > 0.
double SFUN(int ni, int nj, const double* table, const double* P, int MAXCAT, double total);
// SGRAD: the gradient of SFUN.
void SGRAD(int ni, int nj, const double* table, int NP, const double* P, const double* D, int MAXCAT,
           double total, double* g);
// INFMX: the information per case, sum D D' / P, packed.
void INFMX(const double* D, const double* P, int ni, int nj, int NP, int MAXCAT, double* I);
// SDPAR: the derivatives of every cell probability.
void SDPAR(Run& run, const PairThresholds& G, double rho, int ni, int nj, int MAXCAT, double* D);
// XMCOV2: the start correlation of the category numbers of the table
// (cells weighted by their counts; empty cells are passed over, a table of
// total 0 gives 0).
double XMCOV2(int ni, int nj, const double* table, int MAXCAT, double N);
// POLYCD: one pair by scoring with step halving.
void POLYCD(Run& run, PolychoricPair& q);
// The table n(a, b) of categorical variables i and j (1-based): the
// weights of the cases with both category numbers in range.
void pair_table(const PolychoricArguments& c, int i, int j, double* table);
// The notes of one pair: warning 60 when it failed, the constant added to
// its empty cells; after the loop: the advice for binary items that failed
// and, when `every_cell`, the constant added to every cell.
void pair_messages(Run& run, const PolychoricArguments& c, int i, int j, bool failed, int added);
void pair_loop_messages(Run& run, bool failed, int MAXCAT, bool every_cell);
// POLYC: the pair loop.
void POLYC(Run& run, PolychoricArguments& c);

}  // namespace zav

namespace zav {

// The arguments of POLYM. Categorical columns of X as for POLYC; Z the
// standardised continuous block (leading dimension LDX, NCONT columns),
// S their packed correlation matrix, A (NCATV x (MAXCAT+1)) and B (NCATV x
// NCONT, leading dimension NCATV) the polyserial threshold parameters and
// slopes, INFO (NCATV x the largest packed NPAR, leading dimension NCATV)
// their information; the pair arrays of POLYC. ACOV receives the packed
// covariance of the NVAR(NVAR-1)/2 correlations, continuous first.
struct JointArguments : CategoricalData {
  const double* Z = nullptr;
  const double* S = nullptr;
  const double* A = nullptr;
  const double* B = nullptr;
  const double* INFO = nullptr;
  const double* PairP = nullptr;
  const double* PairD = nullptr;
  const double* PairI = nullptr;
  double* ACOV = nullptr;
};

// POLYM: the sandwich covariance of all correlations from the case-wise
// scores of the partition likelihoods and their block-diagonal inverse
// information, with the Jacobian from the polyserial slopes to the
// polyserial correlations. A singular block writes " *** ERROR ***
// ANALYSIS STOPS BECAUSE OF A SINGULAR MATRIX." (error 407) and raises NERR.
void POLYM(Run& run, JointArguments& j);

}  // namespace zav

namespace zav {

// The arguments of POLYS. X as for POLYC with the NCONT continuous
// variables in columns NCATV+1..NCATV+NCONT and the case weight after them;
// the continuous columns are standardised in place. NUMBERS are the
// variable numbers of the data columns, labels their 8-character labels.
// Outputs: means and CCOV (packed) of the standardised continuous block,
// COVXY and B (NCATV x NCONT, leading dimension NCATV), R (packed, order
// NCONT + NCATV, continuous first), TH and A (NCATV x (MAXCAT+1)), INFO
// (NCATV x (MAXCAT+NCONT-1)(MAXCAT+NCONT)/2). Under the two-step method the
// thresholds TH are read, not written, and the correlations are those of
// POLYSE1.
struct PolyserialArguments : CategoricalData {
  int maxit = 500, maxhalve = 10;
  double criterion = 0.0005;
  const std::int32_t* numbers = nullptr;
  double* means = nullptr;
  double* CCOV = nullptr;
  double* COVXY = nullptr;
  double* B = nullptr;
  double* R = nullptr;
  double* TH = nullptr;
  double* A = nullptr;
  double* INFO = nullptr;
  double* SD = nullptr;  // out when not null: the standardising deviations
};

// One categorical variable of POLYSE: the category numbers y (NCASE values,
// 1..K; others leave the case out), the standardised continuous block Z
// (leading dimension LDX, NC columns), their means and packed covariance
// (C, from XMCOV), and the results: thresholds T(1..K+1), threshold
// parameters A(1..K+1), slopes B(1..NC), COVXY and correlations (NC), the
// packed information H (NPAR(NPAR+1)/2, NPAR = NC + K - 1), the standard
// errors of the thresholds (K-1) and covariances (NC), and the status (0
// converged, -1 not).
struct PolyserialVariable {
  int NC = 0, K = 0, NCASE = 0, LDX = 0;
  const double* y = nullptr;
  const double* Z = nullptr;
  const double* weights = nullptr;
  double WeightTotal = 0;
  int maxit = 500, maxhalve = 10;
  double criterion = 0.0005;
  std::vector<double> T, A, B, COVXY, corr, H, se_thresholds, se_cov;
  int status = 0;
};

// POLYSE: the conditional maximum likelihood of the categories given the
// continuous values, by Newton-Raphson with step halving.
void POLYSE(Run& run, PolyserialVariable& v);
// POLYS: every categorical variable against the continuous block.
void POLYS(Run& run, PolyserialArguments& a);

}  // namespace zav

namespace zav {

// TETCOR: the tetrachoric correlation R of a 2 x 2 table N = (n11, n21,
// n12, n22) (first index: the lower-numbered variable), its derivative G
// with respect to the log odds ratio and, when WANT, its asymptotic
// variance V (written only for a proper pair). DIAG gives R = G = 1.
void TETCOR(const double* N, bool DIAG, bool WANT, double& R, double* V, double& G);
// BISERL: the biserial correlation from the category counts N(2), the
// means MEAN(2) of the continuous variable in each and the sum of squared
// deviations M2 over both; 0 for an empty category or no spread. `weighted`
// also gives 0 for a weight total of 1 or less.
double BISERL(const double* N, const double* MEAN, double M2, bool weighted);

// The arguments of POLYBIN (POLYBNW with case weights): the NCATV binary
// columns of X (1, 2; 0 missing), the NCONT continuous ones after them and
// the case weight in column NCATV+NCONT+1 when in use; COV (packed, order
// NCONT + NCATV, continuous first) receives every correlation, ACOV (when
// WANT) the packed covariance of the NCATV(NCATV-1)/2 tetrachoric
// correlations.
struct BinaryArguments : CategoricalData {
  bool weighted = false;
  bool WANT = false;
  std::int64_t NTRIP = 0, NQUAD = 0;
  double* COV = nullptr;
  double* ACOV = nullptr;
};
void POLYBIN(Run& run, BinaryArguments& a);

}  // namespace zav
