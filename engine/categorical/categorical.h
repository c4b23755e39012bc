// Categorical variables: the services phases 1 and 2, the data reader and
// the threshold parsers call for the categorical-variable store, the
// thresholds and the polychoric and polyserial correlations, and the binary
// and trinary regression method.
//
// The threshold tables of /THRESHOLDS and the constraint rows of
// /TCONSTRAINTS lie in the categorical regions of the work array; the
// category counts are run.Categories, run.CMAX, run.ThresholdTotal and
// run.CategoricalParameterCount. The routines read IBINTR, TOL and CONVCR
// of the technical settings.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// CLRCAT: marks the categorical variables of group `group` in the
// concatenated variable lists of all groups (`lists`): each variable of the
// categorical list is searched for among the group's dependent V's and
// stored negated. One not found gives " *** PROGRAM ERROR IN STORING
// CATEGORICAL VARIABLES." and raises NERR.
void CLRCAT(Run& run, int group, std::int32_t* lists);

// GETCAT: for each of the NCATV categorical columns of X (column-major,
// leading dimension LDX, NCASE rows) collects its distinct integer codes
// (values below XMISS, truncated toward zero) ascending into column k of
// ICAT (leading dimension NCASE) and their number into NCAT(k), and
// replaces every value by its category number 1..NCAT(k) (CATNUM), a
// value at or above XMISS by 0. A code of magnitude 2^31 or more writes
// " *** ERROR *** CATEGORICAL VARIABLE V.. HAS A CODE OUTSIDE THE INTEGER
// RANGE:" with the value, is treated as missing, and raises NERR.
void GETCAT(Run& run, std::int32_t* ICAT, double* X, int LDX, int NCASE, std::int32_t* NCAT, int NCATV,
            double XMISS);
// CATNUM: the category number of X among the ascending codes CODES(1..N):
// the first j < N with trunc(X) <= CODES(j), else N; 0 for a value at or
// above MissingDataMark.
double CATNUM(double X, const std::int32_t* CODES, int N);
// CATHDR: prints the table of discrete variables (codes ICAT as GETCAT left
// them, frequencies of the category numbers in X), warning 63 for a share
// below 4%, error 45 for a BINARY= variable with more than two categories
// (NERR raised), and writes "DISCRETE VARIABLES" and "NUMBER OF
// CATEGORIES" to the interface file. LABELS are the 8-character labels of
// the measured variables in ascending V order; POS(k) the place of
// categorical variable k among them (1-based).
void CATHDR(Run& run, const std::int32_t* NCAT, int NCONT, int NCASE, const std::int32_t* ICAT, int LDX,
            const double* X, const char* LABELS, const std::int32_t* POS);
// The counts that follow the categories of the current group: run.CMAX (at
// least 1), run.ThresholdTotal and run.CategoricalParameterCount.
void category_totals(Run& run);
// The variables of the group's data matrix that the categorical stage
// sees: its measured variables, less the unit constant V999 of an analysis
// with means (the constant has no data column and no correlation).
int categorical_stage_variables(const BWVarsRecord& b);

// INDGCM: parameter number of threshold k of the categorical variable at
// place x: base + the sum of (categories - 1) over places 1..x-1 + k; 0 when
// k < 1 or k >= the categories of x. `categories` is indexed by place from 1
// (categories[0] is place 1).
int INDGCM(Run& run, int base, const std::int32_t* categories, int x, int k);

// The code matrices and values of the current group's model (as VALP,
// VALG, VALB and GETED read them).
struct GcmModel {
  const std::int32_t* ISP = nullptr;
  const double* PHIR = nullptr;
  const double* PHIR1 = nullptr;
  const std::int32_t* ISG = nullptr;
  const double* GAMR = nullptr;
  const double* GAMR1 = nullptr;
  const std::int32_t* ISB = nullptr;
  const double* BETR = nullptr;
  const double* BETR1 = nullptr;
};
// DRVGCM: the threshold rows and columns of the derivative matrix DELTA
// (NS x (P + ThresholdTotal), column-major; P the group's free model
// parameters, Phi, Gamma, Beta): the identity in the first group; in later
// groups the derivatives of each threshold (tau - lambda kappa)/sqrt(psi +
// phi lambda^2) in tau and in the free ones of kappa (the factor's V999
// path), psi, phi and lambda (lambda the model's loading, minus its stored
// value: Beta is held as I - B, and its column is taken of the stored
// value, as DERIV's Beta columns are). `thresholds` are the group's current
// threshold estimates, counts(k) = NCAT(k) - 1. An item without exactly
// one factor path writes " *** ERROR *** THRESHOLDS OF V.. NEED EXACTLY
// ONE FACTOR PATH IN LATER GROUPS." and sets NERR before any row.
void DRVGCM(Run& run, int NS, const GcmModel& m, const double* thresholds, const std::int32_t* counts,
            double* DELTA);

// model_thresholds: the group's model thresholds, the values whose
// derivatives DRVGCM writes: the threshold parameters themselves in the
// first group; in later groups (tau - lambda kappa)/sqrt(psi + phi
// lambda^2) through each item's one factor path (0 for an item whose
// psi + phi lambda^2 is 0, whose rows DRVGCM leaves zero). `out` takes
// ThresholdTotal values. False, with DRVGCM's error line and NERR set,
// when an item of a later group has not exactly one factor path.
bool model_thresholds(Run& run, const GcmModel& m, const double* thresholds, const std::int32_t* counts,
                      double* out);

// REFVAR: whether V`v` is the reference indicator of its factor: in its
// equation the first non-zero code of the independent factors' columns of
// ISG, else of the dependent factors' columns of ISB, is negative (a fixed
// loading); false when V`v` is no dependent V or has no such code.
bool REFVAR(Run& run, int v, const std::int32_t* ISG, const std::int32_t* ISB);
// The constraint matrices of GCMCON: the user constraints and their right
// sides in, the combined matrix and its right sides out.
struct ThresholdConstraintMatrices {
  const float* user = nullptr;
  const float* user_rhs = nullptr;
  float* combined = nullptr;
  float* combined_rhs = nullptr;
};
// GCMCON: the combined constraint matrix (4-byte, `rows` x columns,
// column-major; a block per group, its free model parameters then its
// ThresholdTotal thresholds) from the user constraints (one row per free
// model parameter of the run, groups in order), then for each item and
// each later group one equation per equated threshold (+1 in group 1, -1
// in that group): two for three or more categories, one for a binary item
// or, with `one_for_others`, for an item that is no reference indicator;
// none for an item of one category (it has no threshold).
// `constraints` is the number of user constraints on entry and of columns
// on return. P_g is the group's count of free parameters.
void GCMCON(Run& run, int rows, int& constraints, int groups, const ThresholdConstraintMatrices& matrices,
            bool one_for_others, const std::int32_t* NCAT, const std::int32_t* ISG, const std::int32_t* ISB);

// The threshold weights of the grouped continuous model's first group, as
// MERGWT takes them: A, packed of order c + T (the c correlations of the
// matrix to be analysed, continuous variables first, in the pairs' order
// (2,1), (3,1), (3,2), ...; then the T thresholds, item after item), is N
// times the covariance V of the pairwise-likelihood estimates (packed, in
// POLYGCM's order, as RITEGCM files it). The continuous variables' own
// correlations get 0: the pairwise likelihood does not estimate them.
void pairwise_threshold_weights(int NCONT, int NCATV, const std::int32_t* NCAT, const double* V, double N,
                                double* A);

// The arguments of POLY, as the phases carve them. X holds the group's
// cases (categorical columns first, recoded; the case weight in column
// NVAR+1 when in use), COV the packed sample covariance matrix in the same
// order on entry and the correlation matrix to be analysed (continuous
// variables first) on return, W4 the packed fourth-order moments on entry
// and the weight matrix on return when one is wanted.
struct PolyArguments {
  int MAXCAT = 1;                      // the largest number of categories
  const std::int32_t* NCAT = nullptr;  // categories per categorical variable
  double* X = nullptr;                 // the case matrix
  int LDX = 0;                         // its leading dimension
  int NCASE = 0;                       // its cases
  double* StartThresholds = nullptr;   // MAXCAT x NCATV user starts (pairwise likelihood)
  std::int32_t* StartTable = nullptr;  // its companion table
  std::int32_t* Blocks = nullptr;      // out: the block sizes (NCATV(NCATV+1)/2 + 2 words)
  char* OutputLabels = nullptr;        // out: NVAR labels of 8 characters, data-column order
  double* COV = nullptr;               // packed NVAR x NVAR
  int ConstraintRows = 0;              // /TCONSTRAINTS rows (pairwise likelihood)
  float* Constraints = nullptr;        // their coefficients
  float* ConstraintValues = nullptr;   // and right-hand sides
  std::int32_t* Work = nullptr;        // the free part of WORK
  const char* Labels = nullptr;        // 8-character labels, ascending V numbers
  double* W4 = nullptr;                // packed m(m+1)/2, m = NVAR(NVAR+1)/2
  const double* SD = nullptr;          // standard deviations of the variables
  std::int64_t Avail = 0;              // words from Work on; -1 on a shortfall
  double WeightTotal = 0;              // the group's weight total (its cases unweighted)
};

// POLY: thresholds and polychoric, polyserial, tetrachoric and biserial
// correlations of the current group's categorical variables, the
// correlation matrix to be analysed and, when an arbitrary-distribution
// method or robust statistics want it, the weight matrix. When a stage's
// work does not fit it writes "  POLY STAGE OF COMPUTATION REQUIRED" with
// the words the job needs and "  PROGRAM ALLOCATED" with LEN, and sets
// Avail to -1; other failures raise NERR.
void POLY(Run& run, PolyArguments& a);

// XMCOV: means XMEAN(1..P) and the packed lower triangle COV(1..P(P+1)/2)
// of the cross-products about the means of columns 1..P of the N rows of X
// (column-major, leading dimension LDX), in one pass. COV is scaled by
// 1/(weight_total - 1) when weight_total > 1 (the group's weight total, its
// number of cases when unweighted) and left as sums otherwise, so a caller
// passing 0 gets the sums of squares and cross-products. When case weights
// are in use (run.SPECIFICATIONS.CaseWeighting > 0) each row is weighted by its value in
// column P+1. No value is tested for being missing.
void XMCOV(Run& run, int LDX, int N, int P, const double* X, double* XMEAN, double* COV, double weight_total);

// TRINBIN: the binary (IBINTR 2) or trinary (3) regression method on the
// group's packed p x p covariance matrix `moments`, variable 1 dependent
// on the k = p - 1 others: the weights w in {-1, +1} or {-1, 0, +1} that
// maximise (w'r)^2 / (w'Rw) (R, r the correlations), into work[0 .. k-1],
// and the scale w'r / w'Rw into work[k]. Up to 10 binary or 6 trinary
// predictors every pattern is tried (the first of equal ones kept);
// beyond, 500 starts (the free regression weights' signs, all +1, r's
// signs, RANDU signs) each improved coordinate-wise, and the trinary
// search drops the predictors left at 0 and searches again. A trinary
// weight of 0 lists its V (" THE TRINARY METHOD SET REGRESSION
// COEFFICIENT(S) ZERO.") and raises NERR. `values` is not used.
void TRINBIN(Run& run, int p, const double* moments, double* work, double* values);

// categorical_ls_middle: the middle matrix of the LS sandwich of a
// correlation structure whose correlations were estimated from categorical
// variables: scale * Delta_r' Gamma_rr Delta_r (packed, np rows), Delta the
// nv(nv + 1)/2 x np derivatives of the model moments (column-major), Gamma
// the group's packed weight matrix of the same moments, and r the
// correlations (the variance moments left out: the error parameters fit
// them exactly).
void categorical_ls_middle(int nv, int np, const double* Delta, const double* Gamma, double scale,
                           double* middle);

}  // namespace zav
