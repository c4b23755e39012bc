// The first group of the grouped continuous model when AGLS estimates its
// thresholds with the model (ANALYSIS=CM, the driver's threshold flag):
// the set-up of the distribution-free pass that puts the sample thresholds
// after the model's parameters and their weights into the moment weight
// matrix.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

struct GroupModel;

// The arrays of the set-up. The analysed matrix S is packed of order nv
// with the unit constant last (nobs = nv - 1 data variables, the NCONT
// continuous ones first); W is the moment weight matrix (the asymptotic
// covariance Gamma, not yet swept), packed of order m0 + T with m0 =
// nv(nv + 1)/2 - 1 and T = the run's threshold count. NCAT, table and cov
// are the group file's categorical block as READDA reads it back (the
// categories per item, the threshold table of CategoricalCount rows with
// its outer bounds, column by column, and the covariance of the pairwise
// likelihood's estimates); N is the weight total that scaled the
// correlations' block of W in the categorical stage (its WeightTotal), so
// that both blocks are N times the same covariance.
struct ThresholdRouteArrays {
  int nobs = 0;
  int nv = 0;
  int NCONT = 0;
  const std::int32_t* NCAT = nullptr;
  const double* table = nullptr;
  const double* cov = nullptr;
  double N = 0.0;
  double* S = nullptr;
  double* W = nullptr;
  double* thresholds = nullptr;  // out: T values, CE after the NPAR model parameters
};

// threshold_route_setup: MOVTHD gathers the sample thresholds into
// `thresholds` (the start values of the threshold parameters; the
// residuals are taken against them), the threshold weights of
// pairwise_threshold_weights are merged by MERGWT, and the means moments
// are made neutral. The analysed matrix of group 1 is the correlation
// matrix of standardised (latent) variables, whose means are 0 and whose
// locations the thresholds carry; the constant's row of S, which still
// holds the raw category means, becomes 0 and each mean moment gets a unit
// row of Gamma with no covariance with the other moments. The means then
// add nothing to the function, its gradient or its information while the
// model's means are 0 (a factor with 0V999), and Gamma stays invertible
// (rows of zeros would make the sweep fail).
void threshold_route_setup(Run& run, const ThresholdRouteArrays& a);

// latent_means: the means of the latent correlations' augmented matrix S
// (packed of order nv, the unit constant last), which are 0: the
// constant's row becomes 0 but for its own unit moment. Every pass of the
// route fits these moments, the independence model's too, and ln|S| is
// that of the correlations alone.
void latent_means(double* S, int nv);

// threshold_route_residuals: the extended residual vector of the AGLS
// function with thresholds, n = NV2 - 1 + T values: the residual moments
// Sigma - S of the augmented matrix without the constant's own moment (the
// last one), then each threshold's residual, the model's threshold (its
// entry in CE after the model parameters) less the sample threshold.
void threshold_route_residuals(int NV2, int T, const double* moments, const double* model_thresholds,
                               const double* sample_thresholds, double* e);

// The categorical block of a group's data file: the categories of each of
// the NCATV categorical variables, the threshold table (NCATV rows, R
// columns with the outer bounds, column by column), the covariance of the
// pairwise likelihood's `estimates` (packed), and the weight total of the
// group's cases.
struct ThresholdBlock {
  std::vector<std::int32_t> NCAT;
  std::vector<double> table, cov;
  int R = 0;
  double weight_total = 0.0;
};

// read_threshold_block: the current group's block read back (READDA) from
// the groups' data file on `unit`, past the records of the groups before
// it; nvt and nv are the group's moment order and case width. False when a
// record is missing or short.
bool read_threshold_block(Run& run, int unit, int nvt, int nv, int estimates, ThresholdBlock& out);

// group_threshold_start: the current group's start on the thresholds route
// (its S packed of order nv with the unit constant last, W its moment
// weight block): its categorical block read back from the group file, its
// sample thresholds gathered into `thresholds` (T values), their weights
// merged into W and its means made latent (threshold_route_setup); counts(k)
// = NCAT(k) - 1. False when the block cannot be read.
bool group_threshold_start(Run& run, int nv, double* S, double* W, double* thresholds,
                           std::vector<std::int32_t>& counts);

// The distribution-free independence chi-square of a group on the
// thresholds route: its latent correlations fixed at 0, its thresholds
// free. `swept` is the group's weight block as the AGLS pass sweeps it (A
// = -swept is Gamma^-1 over the moments less the constant's, then the T
// thresholds; `length` reals); with e the sample correlations of S (0 on
// the diagonal, which is fixed at 1) the best thresholds leave
// multiplier (e' A_rr e - g' A_tt^-1 g), g = A_tr e: with the multiplier
// n_g - 1 one group's share of the several groups' statistic. 0 when the
// block is short or its thresholds' block is singular.
struct ThresholdIndependenceInput {
  const double* swept = nullptr;
  long long length = 0;
  const double* S = nullptr;
  int NV = 0, NV2 = 0, T = 0;
};
double threshold_independence(Run& run, const ThresholdIndependenceInput& in, double multiplier);

// The parameter vectors of a one-group pass that estimates the T
// thresholds with the model. The caller's estimate vector holds the
// `free` model parameters then the `fixed` non-zero values, its bounds
// `free` entries then `ncon` more; the pass works on copies that put the
// thresholds right after the model's parameters, so that the fixed values
// follow all NP = free + T parameters. Bounds of the thresholds: none (the
// run gives none), held as the unbounded +-1.0E30. The equality
// constraints of the model's parameters keep their coefficients, the
// thresholds' are 0: each of the ncon columns of C (free rows) becomes one
// of NP rows.
struct ThresholdParameters {
  std::vector<double> CE;
  std::vector<float> PMIN, PMAX, C, CC;
};

// threshold_parameters_in: the copies of CE, PMIN and PMAX with the T
// values of `thresholds` (or zeros when null) after the free ones, and of
// the constraint matrix C (free x ncon, column by column; none when null).
void threshold_parameters_in(int free, int T, int fixed, int ncon, const double* CE, const float* PMIN,
                             const float* PMAX, const float* C, const double* thresholds,
                             ThresholdParameters& out);

// threshold_constraints_in: the /TCONSTRAINTS rows of the pairwise
// likelihood (`count` rows of `width` coefficients, the thresholds the last
// T of each, in the order of the estimated thresholds) as further columns
// of the copies' C after its ncon (NP rows, 0 at the model's parameters),
// their right-hand sides after the ncon constants of CC (zeros when null)
// in out.CC, and a 0 bound for each after the constraints' in PMIN and
// PMAX. Call after threshold_parameters_in.
void threshold_constraints_in(int free, int T, int ncon, const float* CC, int count, int width,
                              const float* rows, const float* values, ThresholdParameters& out);

// threshold_parameters_out: the model's free and fixed values of the
// copies back into the caller's CE; the thresholds into `thresholds` when
// it is not null.
void threshold_parameters_out(int free, int T, int fixed, const ThresholdParameters& in, double* CE,
                              double* thresholds);

// Several groups on the thresholds route: the run's parameter vectors with
// every group's T thresholds right after its own model parameters
// ([P_1 model, T thresholds, P_2 model, T thresholds, ...], then the fixed
// values of all groups), the order of the several-group phase's slices and
// of GCMCON's combined constraint matrix. Each group's /TCONSTRAINTS rows
// (`count` rows of `width` coefficients, the thresholds the last T of each)
// bind that group's thresholds.
struct GroupThresholdConstraints {
  int count = 0;
  int width = 0;
  const float* rows = nullptr;
  const float* values = nullptr;
};

// The run's vectors as the driver holds them (the model parameters of all
// groups, JLPGB of them, then `fixed` values; the bounds of the free ones
// then `ncon` more for the user constraints, C of JLPGB rows and ncon
// columns, CC their right-hand sides), the sample thresholds of every group
// (groups x T, or null for zeros), each group's /TCONSTRAINTS (one entry per
// group), and GCMCON's inputs: its switch, the categories per item and the
// Gamma and Beta codes of the current group. P_g is read from GroupCounts.
struct GroupThresholdInput {
  int groups = 0;
  int fixed = 0;
  int ncon = 0;
  const double* CE = nullptr;
  const float* PMIN = nullptr;
  const float* PMAX = nullptr;
  const float* C = nullptr;
  const float* CC = nullptr;
  const double* thresholds = nullptr;
  const GroupThresholdConstraints* tcon = nullptr;
  bool one_for_others = false;
  const std::int32_t* NCAT = nullptr;
  const std::int32_t* ISG = nullptr;
  const std::int32_t* ISB = nullptr;
};

// group_threshold_parameters_in: the copies of CE, PMIN, PMAX, C and CC in
// the route's order. The thresholds are unbounded (+-1.0E30). The columns
// of C: the user constraints and the thresholds' equalities across groups
// (GCMCON), then each group's /TCONSTRAINTS rows at that group's
// thresholds, 0 elsewhere; a 0 bound and the right-hand side for each
// column beyond the user's. Returns the number of columns.
int group_threshold_parameters_in(Run& run, const GroupThresholdInput& in, ThresholdParameters& out);

// standardised_correlations: the correlation structure of a later group of
// the grouped continuous model. Its sample correlations are those of
// responses standardised within the group (each group's pairwise
// likelihood takes unit variances), while its model has free error
// variances, a factor variance and means that the thresholds carry, so the
// model moments compared with them are the model's covariances
// standardised, rho_ij = sigma_ij / (s_i s_j) with s_i^2 = sigma_ii, the
// scale DRVGCM divides the thresholds by. Fitting the covariances to the
// correlations instead would not be a fit of this model unless every s_i
// were 1, and its thresholds would be standardised by one scale and its
// correlations by another. `sigma` (packed, order nv) becomes the
// correlations, 1 on the diagonal; each of the np columns of `Delta` (ld
// rows, its leading nv(nv + 1)/2 the derivatives of sigma in packed order)
// becomes theirs, d rho_ij = d sigma_ij / (s_i s_j) - rho_ij (d sigma_ii /
// sigma_ii + d sigma_jj / sigma_jj) / 2, 0 on the diagonal. False, with
// nothing changed, when a variance is not positive.
bool standardised_correlations(int nv, int np, int ld, double* sigma, double* Delta);

// Several groups on the thresholds route: one group's share of the
// distribution-free function F_g = e' Gamma_g^-1 e over its moments less
// the constant's own and its T thresholds, with the gradient and
// information of that share. The first group is the correlation structure
// of one group on the route (its error variances functions of the other
// parameters, marked in `status` while iterating) with its thresholds as
// parameters. A later group's sample correlations and thresholds are those
// of responses standardised within the group, so its model correlations
// are its model covariances standardised (standardised_correlations) and
// its model thresholds (tau - lambda kappa)/sigma (model_thresholds); its
// variances (1 in sample and model) and its means (0 in the sample, whose
// locations the thresholds carry) are left out of its function. `swept` is
// the group's merged weight block as sweep_threshold_block leaves it.
struct GroupThresholdTerms {
  const GroupModel* g = nullptr;
  int* KD = nullptr;
  const double* S = nullptr;       // packed of order NV, the unit constant last
  const double* swept = nullptr;   // order NV2 - 1 + T
  const double* tau = nullptr;     // the group's T threshold parameters
  const double* sample = nullptr;  // its T sample thresholds
  const std::int32_t* counts = nullptr;
  std::int32_t* status = nullptr;  // the group's NFREE + T codes
  int iteration = -1;              // not negative: the first group's error variances are marked held
  float o = 0.5f;                  // the group weight
  double* h = nullptr;             // out: -o dF_g, NFREE + T values
  double* H = nullptr;             // out: 2 o Delta' Gamma_g^-1 Delta, packed, row i shifted by shift i
  int shift = 0;
  double value = 0.0;  // out: F_g
};
// group_threshold_terms: false, with nothing of h and H written, when a
// later group's model variance is not positive or an item has not exactly
// one factor path (DRVGCM's line, NERR set).
bool group_threshold_terms(Run& run, GroupThresholdTerms& x);

// sweep_threshold_block: a group's merged weight block (order n = NV2 - 1
// + T) swept in place for group_threshold_terms, every moment but the
// variances of the NV - 1 latent responses, whose rows become identity
// rows. False when the block is singular or not positive definite.
bool sweep_threshold_block(Run& run, int NV, int n, double* gamma);

// group_threshold_parameters_out: the model's free values of every group and
// the fixed values back into the driver's CE (the layout without
// thresholds); each group's thresholds into `thresholds` (groups x T) when
// it is not null.
void group_threshold_parameters_out(const Run& run, int groups, int fixed, const ThresholdParameters& in,
                                    double* CE, double* thresholds);

}  // namespace zav
