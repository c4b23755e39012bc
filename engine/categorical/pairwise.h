// The pairwise-likelihood method's shared pieces: the view of thresholds,
// correlations and shifts that the cell routines read, the cell
// probability and its derivatives, the likelihood of the pair tables and
// its gradient and information.
#pragma once

#include <cstdint>
#include <vector>

#include "categorical/polychoric.h"
#include "common/run.h"

namespace zav {

// Thresholds TH (NCATV x (M+1), leading dimension NCATV; T(k, c), c =
// 2..NCAT(k), between categories c - 1 and c), packed correlations R
// (NCATV x NCATV) and the shift of each variable (null: none).
struct PairwiseCells {
  int NCATV = 0, M = 0;
  const std::int32_t* NCAT = nullptr;
  const double* TH = nullptr;
  const double* R = nullptr;
  const double* v = nullptr;
  double T(int k, int c) const {
    return TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(c - 1) * NCATV];
  }
  double Q(int i, int j) const {
    const int r = i > j ? i : j, s = i > j ? j : i;
    return R[static_cast<std::size_t>(r * (r - 1) / 2 + s - 1)];
  }
  double shift(int k) const { return v != nullptr ? v[k - 1] : 0.0; }
};

// GCMIR: the probability of category a of i and b of j at correlation rho;
// GCMDR, GCMDS its first and second derivatives in rho; GCMZ2 the
// derivative of the bivariate normal density in rho; GCMF1 the probability
// of category b of j given i's latent response at its threshold t; GCMF2,
// GCMF3 (without shift) with dGCMF1/dtau = -(rho/s) GCMF2 and dGCMF1/drho =
// GCMF3.
double GCMIR(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMDR(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMDS(int i, int j, int a, int b, double rho, const PairwiseCells& c);
double GCMZ2(double x, double y, double rho);
double GCMF1(int i, int j, int t, int b, double rho, const PairwiseCells& c);
double GCMF2(int i, int j, int t, int b, double rho, const PairwiseCells& c);
double GCMF3(int i, int j, int t, int b, double rho, const PairwiseCells& c);

}  // namespace zav

namespace zav {

// The frequency tables n_m(a, b) (M x M x NPAIR, pair m = (j-1)(j-2)/2 + i
// for i < j, a the category of i) of the pairs: the cases present on both.
void pair_tables(int NCATV, int M, const std::int32_t* NCAT, const double* X, int LDX, int NCASE,
                 std::int32_t* n);
// GCMLIKD: minus the pairwise log-likelihood of the tables.
double GCMLIKD(const PairwiseCells& c, const std::int32_t* n);
// GCMGRDD: the gradient g (NPAR) of the pairwise log-likelihood of the
// tables: the correlations in pair order, then the thresholds (positions
// by INDGCM with offset NPAIR).
void GCMGRDD(Run& run, const PairwiseCells& c, const std::int32_t* n, double* g);
// GCMHESD: the information as sum n grad ln P grad ln P' over the cells,
// packed NPAR; GCMHSDO: minus the analytic Hessian.
void GCMHESD(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H);
void GCMHSDO(Run& run, const PairwiseCells& c, const std::int32_t* n, int NPAR, double* H);

}  // namespace zav

namespace zav {

// The group's pairwise-likelihood problem: the categorical columns of X
// (category numbers, 0 missing) and the NCONT standardised continuous ones
// after them, the thresholds TH (NCATV x (MAXCAT+1), updated) and packed
// correlations R (updated; given the continuous variables while
// iterating), COV the group's packed correlation matrix, continuous
// variables first (its polyserial block gives the start weights and takes
// the polyserial correlations), W the NCONT x NCATV weights (column k those
// of variable k), the /THRESHOLDS values and codes (NCATV x MAXCAT, element
// (k, c) at (c-1) NCATV + k - 1; code != 0 replaces the start, < 0 holds
// the threshold; null: none), the NCON threshold constraints A (NPAR x
// NCON) theta = b, and the results: V the packed covariance of the NPAR
// estimates (weights, correlations in pair order, thresholds), ACOV (when
// not null) that of all the group's correlations, continuous first.
struct PairwiseArguments : CategoricalData {
  double* TH = nullptr;
  double* R = nullptr;
  double* COV = nullptr;
  double* W = nullptr;
  const double* StartValues = nullptr;
  const std::int32_t* StartCodes = nullptr;
  int NCON = 0;
  const float* A = nullptr;
  const float* b = nullptr;
  double* V = nullptr;
  double* ACOV = nullptr;
  int limit = 100;
};

// The number of parameters: NCONT NCATV weights, NCATV(NCATV-1)/2
// correlations and the thresholds.
int pairwise_parameters(const PairwiseArguments& a);
// The cells' view of the current estimates, with the case's shifts (null:
// none).
PairwiseCells pairwise_cells(const PairwiseArguments& a, const double* shift);
// MVPOLYS: direction 0 copies COV's polyserial block (rows NCONT+k,
// columns 1..NCONT) into W, direction 1 W back into it.
void MVPOLYS(const PairwiseArguments& a, int direction);
// The case's pairwise score (NPAR, added to s) of pair i < j; false when
// the case lacks the pair or its cell has no probability. `cells` carries
// the case's shifts.
bool GCMSCORE(Run& run, const PairwiseArguments& a, const PairwiseCells& cells, int r, int i, int j,
              double* s);
// The shifts W_k'x of case r.
void GCMSHIFT(const PairwiseArguments& a, int r, double* shift);
// GCMLIKE: minus the pairwise log-likelihood over the cases; GCMGRAD the
// log-likelihood's gradient (NPAR); GCMHESS the sum over cases and pairs of the
// pair scores' outer products (packed NPAR).
double GCMLIKE(const PairwiseArguments& a);
void GCMGRAD(Run& run, const PairwiseArguments& a, double* g);
void GCMHESS(Run& run, const PairwiseArguments& a, double* H);
// GCMCOVW: the Jacobian G (NPAR x NPAR, row-major: rows the converted
// estimates) of GCMTRAN at the current estimates; GCMTRAN: weights,
// residual correlations and thresholds into polyserial correlations,
// polychoric correlations and thresholds of the unconditional model.
void GCMCOVW(const PairwiseArguments& a, double* G);
void GCMTRAN(const PairwiseArguments& a);
// MVTHETA: mode -1 applies the /THRESHOLDS values (alpha returns -1 when
// every code is negative, else +1), modes -1 and 0 copy the estimates into
// theta with the step bounds L, H; mode 1 writes theta + alpha d back (held
// thresholds kept, outer bounds -+9999).
void MVTHETA(const PairwiseArguments& a, double* theta, float* L, float* H, const double* d, float& alpha,
             int mode);
// CHKTHR: true when every constraint holds to 0.001; else error 37 and
// NERR = 1.
bool CHKTHR(Run& run, int NCON, int NPAR, const float* A, const float* b, const double* theta);
// GCMCOV: V := H^-1 J H^-1, J the sum of the cases' score cross-products;
// H (packed NPAR) is inverted in place. A singular H gives error 407,
// raises NERR and returns false.
bool GCMCOV(Run& run, const PairwiseArguments& a, double* H, double* V);
// GCMMOVE: the covariances of V's correlations into C, indexed by the
// group's correlation list (continuous first); the rows of the continuous
// variables' own correlations are left as they are.
void GCMMOVE(int NCONT, int NCATV, const double* V, double* C);
// RITEGCM: the four records (MAXCAT+1; NCAT; TH column by column; V) on
// `unit`; a failed write lists the unit's message and raises NERR.
bool RITEGCM(Run& run, int unit, const PairwiseArguments& a, const double* V);
// POLYGCM: maximises the pairwise likelihood from the thresholds and
// correlations in TH and R, which take the estimates; then V (and ACOV).
// Stopping before convergence writes " *** WARNING *** MAXIMUM PAIRWISE
// LIKELIHOOD ESTIMATION DID NOT CONVERGE.". A violated constraint at the
// start (error 37) or a singular information (error 407) raises NERR.
void POLYGCM(Run& run, PairwiseArguments& a);

}  // namespace zav
