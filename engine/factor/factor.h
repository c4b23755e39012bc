// Factor analysis, reliability and regression: the services phases 1 and
// 2 and the pre-pass call for the exploratory factor analysis and its
// confirmatory model, the Guttman sets, the regression analysis and the
// /RELIABILITY expansion.
//
// The routines read FACINF and FactorFileName (FACALC, FACSUB and FACOUT
// write FAMETH, FANFAC, FAROTA and FACRIT back), GUTOPT, IRELPR and JPROUT,
// SVGUTT, SVEXTV, SVSIMS, SVQUAS and TECH (CONVCR, ITENOR, MODERA, TOL);
// RELEQU sets RELSTG and the run's reliability words.
//
// Built so far: FACPCA (principal_components.cpp), FACSUB and FACFINL
// (factor_run.cpp, confirmatory_model.cpp), the reliability services
// (reliability_section.cpp), GUTCOR (guttman_sets.cpp) and ORDBIN and
// CONBIN (guttman_items.cpp), PRPATB, GUTTSCR and XM2COV
// (binary_patterns.cpp); REGSUB is a declaration only.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"
#include "reader/model_sections.h"

namespace zav {

// FACSUB: exploratory factor analysis of the FACTOR section on the current
// group's moments (packed, the NDV dependent V's in model order; `labels`
// 8 characters each): extraction and rotation with their reports, with
// `room` 8-byte reals of `work`; `needed` receives the values it needs
// (more than `room` means it did not run). On return the first NDV x
// NFACTOR reals of `work` hold the final loadings, by columns.
// `means` (NDV, may be null) and `data` (the raw cases by columns with
// leading dimension `ld`, null for matrix input) serve parallel analysis.
void FACSUB(Run& run, const double* moments, const char* labels, const double* means, const double* data,
            int ld, double* work, int room, int& needed);

// FACFINL: builds the confirmatory model implied by the rotated factors
// into the current group's variable lists, code block and values and prints
// it, when `print` is set, as generated /EQUATIONS, /VARIANCES and
// /COVARIANCES; the group's model sizes change (the caller recomputes its
// Gamma and Beta positions).
void FACFINL(Run& run, const double* work, std::int32_t* lists, std::int32_t* codes, double* values,
             bool print);

// GUTCOR: lists the sets of binary variables that are each derived from
// one categorical variable (CV, RA and RM analyses) and adds the m(m-1)/2
// pairs of every set of m items to the job's count (OrderCounter, reset
// in group 1). printed, analysed: the 8-character labels of the nv
// analysed variables in model order; links[i]: the place (1-based) of the
// next item of variable i's set, 0 at the end of a set. Unless bit 1 of
// `flag` is set (the OR keyword gave the links) the links are derived
// from the analysed labels: a stem ending in B and an item number.
// `links` is left with the links that were used, all non-negative.
void GUTCOR(Run& run, const char* printed, const char* analysed, std::int32_t* links, int nv, int group,
            int flag);

// The links of GUTCOR for the nv measured variables of the current group
// (SETDX order) from the chain of the OR keyword, which holds by V number
// (1000 entries) the V number of the next variable, 0 at the end.
void guttman_set_links(Run& run, const std::int32_t* orderchain, std::int32_t* links, int nv);

// ORDBIN: Guttman items of the categorical variables (the CATEGORY list,
// whose values arrive as category numbers 1..C, missing 0) for the save
// step. X holds the n cases column-major (leading dimension ld): the nv
// data columns (SETDX order) and then `reserved` item columns, which are
// cleared and filled: category c gives ones in its variable's items
// 1..c-1. Lists the heading and one line per variable; the item names go
// to `labels` (8 characters each). Returns the number of items made.
int ORDBIN(Run& run, double* X, int ld, int n, int nv, int reserved, char* labels);

// CONBIN: GUITEM Guttman items of each /GUTTMAN variable (GUVARS, data
// columns), item k being 1 when the variable's score is at least the k-th
// of GUITEM equally spaced cut points from GURANG(1) to GURANG(2). The
// score (GUSCAL): 1 and 5 the z-score by `means` and `sds` (indexed by
// data column; the standard deviation taken with divisor n), 4 its normal
// probability, 2 the case's rank p = (i - 0.5)/n_obs among the observed
// cases, 3 the normal quantile of p. A missing value gives zeros only.
// `score` (n reals) and `order` (n entries) are work space; the item
// names go to `labels`. Returns GUITEM x GUNVAR.
int CONBIN(Run& run, double* X, int ld, int n, int nv, const double* means, const double* sds, double* score,
           std::int32_t* order, char* labels);

// The shape of a binary pattern summary: n cases, the first nb analysed
// variables (model order) are the pattern variables, nv data columns (an
// external variable of /SAVE in column nv), vnums the V numbers of the
// analysed variables in model order, quasi the Q letter of CV or RM.
struct BinaryPatternInputs {
  int n = 0;
  int nb = 0;
  int nv = 0;
  const int* vnums = nullptr;
  bool quasi = false;
};

// PRPATB: the binary pattern summary. Q holds nb + 1 cumulative model
// probabilities (the items by ascending V number, then one not below any);
// it returns sorted and differenced: Q(k) the weight of item k, Q(m+1) the
// probability of the Guttman pattern with m ones, whose interval is
// [LO(m+1), HI(m+1)] (nb + 1 values each). `variation` holds the quasi-
// simplex squared variation parameters by item position. Lists the table
// (and writes it as the interface record), the weights and, with
// SVSIMS or SVQUAS, fills the six score columns after the nv data columns
// (GUTTSCR). Returns 1, after its message, when a pattern value is
// neither 0 nor 1, else 0.
int PRPATB(Run& run, int ld, double* X, double* Q, const double* variation, double* LO, double* HI,
           const BinaryPatternInputs& in);

// GUTTSCR: the six score columns (SIMBELOW, SIMCDF, SIMPLEXZ, then
// TOTSCORE, EMPBELOW, EMPCDF, or with SVEXTV the predicted external
// value, EXTBELOW, EXTCDF) of PRPATB's cases: W the item weights, LO and
// HI the Guttman intervals, keys the cases' pattern keys, columns the data
// column of each item in item order. With an external variable r gets the
// correlations of SIMBELOW and EXTBELOW, SIMCDF and EXTCDF, and of the
// external variable with its predicted value.
void GUTTSCR(Run& run, double* X, int ld, const BinaryPatternInputs& in, const double* W, const double* LO,
             const double* HI, const float* keys, const int* columns, double* r);

// XM2COV: means(2) and covariances (c11, c12, c22; divisor n - 1) of x and
// y by the updating method.
void XM2COV(int n, const double* x, const double* y, double* means, double* cov);

// RMREGR1's and RMREGD's inputs: the group's cases (column-major, leading
// dimension ld, n cases; the nvt analysed variables in model order, then
// one score column per block), the r block variables that lead them (the
// L form's first stage, else 0), the analysis code (10 CV, 11 RA, 12 RM),
// the packed moment matrix of the nvt variables followed by their means,
// their V numbers in model order, and the block list (one entry per chain
// variable, 1000 times its block plus its index, in block order).
struct RmScoreInput {
  double* data = nullptr;
  int ld = 0, n = 0, nvt = 0, r = 0, code = 12;
  const double* moments = nullptr;
  const std::int32_t* vnumbers = nullptr;
  const std::int32_t* blocks = nullptr;
  int nblocks = 1;
};

// RMREGR1: every value of the chain variables must be 0 or 1 (ERROR 410
// names the first other one, in the chain's order of its probability of
// 0, and NERR rises by 1: false, no scores); then RMREGD.
bool RMREGR1(Run& run, const RmScoreInput& in);

// RMREGD: each block's score column: the share of the cases with fewer
// ones in the block (the odds s / (1 - s) under CV), in column g when r >
// 0, else in column nvt + g.
void RMREGD(const RmScoreInput& in);

// RMREGR2's inputs: the cases with their block score columns (`score`),
// the 8-character labels of the nvt variables in V-number order, their
// standard deviations in model order and the sweep's tolerance.
// With `out` (packed over the nvt model columns) and structure `type` 1,
// CEREGR stores each variable's model parameter on the diagonal and, after
// the last block, gives every later variable of the caller's `order` (the
// fitting order: model positions, 1-based; null the model order) the
// same value. With `means` (nvt values, model columns) CEREGR also leaves
// each variable's model mean there. `walk` (the fitting order as model
// columns, 1-based; null: the list's own order) is the order the
// increments of one block's running values are taken along, when the
// block list (a /DEFINE section's) need not follow the fitting order.
struct RmRegressionInput {
  RmScoreInput score;
  const char* labels = nullptr;
  const double* sds = nullptr;
  float tol = 1.0e-6f;
  int type = 1;
  double* out = nullptr;
  const std::int32_t* order = nullptr;
  double* means = nullptr;
  const std::int32_t* walk = nullptr;
};

// RMREGR2: for every block the regression of its score column on the
// chain variables (with two blocks on the other block's variables),
// without a constant: the analysis of variance, the fit block (dependent
// ODSRATIO under CV, else EMPBELOW), the coefficients with ordinary and
// HC3 errors, and CEREGR's model means (under CV after the variation
// parameters).
void RMREGR2(Run& run, const RmRegressionInput& in);

// The block list of the RM regressions: NSPGEN's codes 1000 g + rank (the
// variable's rank in V-number order) over the n chain variables taken in
// the fitting order of the group (CvRmSettings.FittingOrder, else in
// V-number order), every `blocks`-th from the g-th on in block g. The
// model means then run along the chain the structure fits.
std::vector<std::int32_t> rm_block_list(Run& run, int n, int blocks);

// The blocks of the current group's regressions: its /DEFINE section's
// sets (DEFSYNR's codes, kept in CvRmSettings.GroupDefinedBlocks) when it
// has one, else rm_block_list's.
std::vector<std::int32_t> rm_group_blocks(Run& run, int n, int blocks);

// The blocks of the regressions the structure's letter asks for: two
// with the C letter (each block's score regressed on the other block's
// items), else the R letter's one.
int regression_blocks(const CvRmSettingsRecord& cv);

// The one-group estimation's arrays the RM regressions use: the model's
// labels in V-number order (null: blank), the estimates, the Phi and Gamma
// codes and the constraint coefficients (JLPGB x JNCON).
struct RmPassArrays {
  const char* labels = nullptr;
  double* ce = nullptr;
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  const float* constraints = nullptr;
};

// The regressions of the current group of a CV, RA or RM analysis whose
// structure carries the R letter, before its estimation (the one-group
// phase, and the several-group phase for each group on its slice of the
// estimates and its constraint columns): the group file's cases,
// their block score and RMREGR2. Under structure 1 the estimates take
// the factors' variances and covariances the regression implies, under
// structures 2 and 3 the variance each variable adds along the chain (its
// own F, or its own E) the increment of its model mean (CV: its
// coefficient), and an RM analysis its means from them (CEMEAN); under
// structure 4 each variable's own F the increment, an RM analysis's
// intercepts the model means; with the N letter under structures 2 and 3
// the same variances and unit loadings; the run's zero iterations keep
// them.
// Nothing in the independence pass.
void rm_pass_regressions(Run& run, const RmPassArrays& a);

// REGSUB's inputs: the group's covariance matrix (packed, divisor N - 1)
// and means of the dependent and the independent V's in model order, the
// 8-character labels in V-number order, and the raw data (column-major,
// leading dimension ld, the dependent first; nullptr without raw data).
struct RegressionInputs {
  const double* moments = nullptr;
  const double* means = nullptr;
  const char* labels = nullptr;
  const double* data = nullptr;
  int ld = 0;
};

// REGSUB: the /REGRESSION section's regression of the one dependent V on
// the independent V's (ERROR 139 otherwise; ERROR 140 without raw data),
// printed as its analysis of variance, fit block and coefficient table
// with ordinary and HC3 standard errors; a refusal sets NERR to 1.
void REGSUB(Run& run, const RegressionInputs& in);

// ATDAREG: the packed X' diag(w) X over the p data columns (column-major,
// leading dimension ld, n cases) and, with `intercept`, the constant as
// regressor p + 1.
void ATDAREG(const double* data, const double* w, double* result, int ld, int n, int p, bool intercept);

// RELEQU: reads the /RELIABILITY keywords SC, CO, SP, RA, PR and TW of the
// current group into RELINF (TW sets TWOSTAGE to 1, back to 0 with NOTE 70
// when no COVARIATES list was read), registers the covariates as the
// group's independent V's and appends the /EQUATIONS text of the one-factor
// model to `out` under the heading "RELIABILITY ANALYSIS GENERATED THESE
// SECTIONS:" (report and interface file). Errors go through RELERR; `out`
// is left with room -1 when the text does not fit.
void RELEQU(Run& run, const char* labels, int nlabels, const SectionStatements& s, GeneratedText& out);

// RELCOV: appends the /COVARIANCES text among the covariates (the group's
// independent V's) to `out`, lists it in the report and, as its own block,
// on the interface file; then clears the group's independent V's.
void RELCOV(Run& run, GeneratedText& out);

// The current group's estimated model as the reliability block reads it:
// code matrices, free and fixed values (Beta in the I - B form of the
// estimation; FIXED holds PHIR1, GAMR1, BETR1), the packed sample matrix S
// and the packed model covariance matrix of the NV measured variables in
// model order (dependent V's, then independent V's), whether the last
// variable is the constant V999 and S holds moments about zero, and the
// integer words of work space the block may use.
struct ReliabilityModel {
  const std::int32_t* ISP = nullptr;
  const std::int32_t* ISG = nullptr;
  const std::int32_t* ISB = nullptr;
  const double* PHIR = nullptr;
  const double* PHIR1 = nullptr;
  const double* GAMR = nullptr;
  const double* GAMR1 = nullptr;
  double* BETR = nullptr;
  const double* FIXED = nullptr;
  const double* S = nullptr;
  const double* sigma = nullptr;
  bool constant = false;
  bool moments = false;
  long long integer_words = 0;
};

// INFOUTG: the reliability block of the current model: statistics 22-43,
// RELVEC and LowerBoundStatus (all six from the request IRELPR, then each
// bound's status). S itself is never changed (a copy is turned into
// covariances). At RELSTAGE 1 and 3 the free Betas become the lower bound's
// loadings of scale variables 2..n.
void INFOUTG(Run& run, const ReliabilityModel& model);

// The integer words the lower bounds of an n-variable scale need: (4n^3 +
// 41n^2 + 103n + 6)/2.
long long lower_bound_words(int n);

// True when the model's free Betas are exactly the loadings of dependent
// V's 2..NDV on RELINF.COVFACTOR with the first loading fixed at 1: the
// only shape whose Betas the lower-bound stages may replace by the bound's
// loadings.
bool reliability_stage_model(Run& run, const std::int32_t* ISB);

// Whether the estimation of the current group's model runs the stages of
// RELSTAGE: the lower bounds requested (IRELPR -1), one group (the block
// of several groups is computed by the report, after the estimation), a
// covariate model by ISCVRS's test (its notes are left to the block) and
// the shape reliability_stage_model accepts. Sets COVBASED and COVFACTOR.
bool reliability_stages_apply(Run& run, const std::int32_t* ISG, const std::int32_t* ISB);

// The first stage of a two-stage reliability model for the current group:
// the loadings of its dependent V's on the model's factor (the first
// independent F) followed by their error variances, 2 NDV values read
// from the estimates, which the second stage fixes.
std::vector<double> reliability_first_stage(Run& run, const ReliabilityModel& model);

// PSTATG: prints the reliability block for the first m variables (labels:
// 8 characters per measured variable, in the order of the variable
// numbers) and writes its interface-file records.
void PSTATG(Run& run, const char* labels, int m);

// GLBVARS, GLBVAR2, GLBWTS: the variables a composite is based on, the two
// halves of a split, and labelled values, in columns by the longest label.
void GLBVARS(Run& run, int m, const std::int32_t* s, const char* labels);
void GLBVAR2(Run& run, int m, const std::int32_t* t, const char* labels);
void GLBWTS(Run& run, int m, const double* x, const char* labels);

// FACPCA: principal components of packed symmetric S (order n, unchanged;
// D, n(n+1)/2, receives a copy that EIGSYM destroys). w (n): eigenvalues,
// descending; Q (n x n): eigenvectors, the columns of the leading positive
// eigenvalues scaled by their square roots; W (n x n) = Q_k Q_k'; c (n):
// its diagonal, the communalities. code: EIGSYM's, or 1 when no eigenvalue
// is positive.
void FACPCA(int n, double* Q, const double* S, double* w, double* W, double* D, double* c, int& code);

}  // namespace zav
