// Estimation: the services the job driver, the set-up phases and the other
// subsystems call to estimate the model.
//
// One estimation pass of a one-group job is one call of SAVE3S on the
// arrays the driver carved from WORK (EstimationArrays); it reads the
// model, the start values, the sample moments and TECH (CONVCR, TOL,
// ITENOR, ITRELP, ITRADF, ITRHET, ARBELP, ARBADF, MODERA, PLSMOD), the
// method words (ITI, ITF, ITM, KKELS, KKEGL, KKEML, RGLSSW, LssSwitch),
// ADFSIZ, GroupDivisor and the listing switch (OUTFLG item 18), and leaves
// the estimates, the status codes, the information file (unit 1), the
// statistics fields and the run words IterationCount and MinvalStatus.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/run.h"
#include "missing/missing.h"
#include "report/report_driver.h"
#include "report/technical_data_file.h"

namespace zav {

struct GroupModel;

// The arguments of the Wald test for dropping parameters (CWALD of the
// model tests), called after each method: the test matrix (packed, order
// q + 1, the covariance matrix of the estimates in rows 1..q, scaled so
// that n V^-1 is the information), the estimates, their bounds, status
// codes and labels, and the /WTEST lists.
struct WaldArguments {
  double* matrix = nullptr;
  const double* estimates = nullptr;
  const float* lower = nullptr;
  const float* upper = nullptr;
  std::int32_t* status = nullptr;  // q + 1
  const char* labels = nullptr;    // 8 characters per parameter
  const int* KD = nullptr;         // order q + 1 at least
  int q = 0;
  int method_index = 1;  // 1 for the first method of the run
  int heading = 0;       // GAJO's second argument
  int matrix_kind = 0;   // 1 robust information, 2 robust covariance
  const std::int32_t* nofix = nullptr;
  std::int32_t* apriori = nullptr;
  float* constants = nullptr;
};
using WaldTestEntry = void (*)(Run& run, WaldArguments& w);

// The slices of one one-group estimation pass (8-byte reals unless said
// otherwise). Sizes: p = NV measured variables, NV2 = p(p+1)/2, np = JLPGB,
// nb = np + JNCON + 1 the order of the bordered information matrix.
struct EstimationArrays {
  // The model of the group: codes, index lists (CINDEX), estimates.
  const std::int32_t* ISP = nullptr;  // packed N x N
  const std::int32_t* ISG = nullptr;  // M x N
  const std::int32_t* ISB = nullptr;  // M x M
  const std::int32_t* NPRH = nullptr;
  const std::int32_t* IPP = nullptr;
  const std::int32_t* NGC = nullptr;
  const std::int32_t* LPGC = nullptr;
  double* CE = nullptr;       // np free values, then the fixed values
  double* StartCE = nullptr;  // the driver's copy of CE
  float* PMIN = nullptr;      // np bounds (4-byte)
  float* PMAX = nullptr;
  const float* C = nullptr;   // np x JNCON constraint coefficients (4-byte)
  const float* CC = nullptr;  // JNCON constants (4-byte)
  double* S = nullptr;        // NV2 sample moments (divisor n - 1)
  double* W = nullptr;        // NV2 weight-matrix vector; restored at the exit
  // RGLS of several groups: the group's NV2 weight before its inversion
  // (the regularised covariance matrix, or S when none was formed).
  const double* RegularisedWeight = nullptr;
  double* Means = nullptr;  // p means
  // The standard deviations of the measured variables (p values; the PLS
  // loadings are scaled by them).
  const double* StandardDeviations = nullptr;
  double* FourthMoments = nullptr;  // fourth-order moment weight matrix
  long long FourthMomentLength = 0;
  // Per-variable sample sizes (p values; null when every variable has the
  // group's sample size).
  const double* VariableSampleSizes = nullptr;
  // The independence pass of incomplete data: the model-order place
  // (1-based) of each of the pass's variables, whose order the group
  // file's cases are brought into (null: the model's own order).
  const std::int32_t* CaseOrder = nullptr;
  // The heterogeneous-kurtosis factors v of the measured variables (NV
  // values, in the order of S; null when HK= is not in force).
  const double* HKFactors = nullptr;
  char* ParameterNames = nullptr;  // 8 characters per parameter
  // Variable labels, 8 characters each: the measured variables, then the
  // factors (null: blank labels).
  const char* Labels = nullptr;
  // Outputs and slices of the iteration.
  std::int32_t* INN = nullptr;         // 2 nb status codes: working, then final
  std::int32_t* Flags = nullptr;       // np per-parameter marks
  double* GST = nullptr;               // nb gradient
  double* DELTA = nullptr;             // nb step
  double* X0 = nullptr;                // np previous estimates
  double* H = nullptr;                 // nb(nb+1)/2 bordered information matrix
  double* Sigma = nullptr;             // NV2 model moments (then the residual)
  double* Sigma2 = nullptr;            // NV2 second copy
  double* LsStandardErrors = nullptr;  // np sandwich standard errors of LS
  // NV2 x np derivatives of Sigma at the final estimates (null: not kept).
  double* DerivativeMatrix = nullptr;
  double* DerivativeD = nullptr;  // NV x N and NV x M products of DERIV
  double* DerivativeE = nullptr;
  float* IterationHistory = nullptr;  // 4 (ITENOR + 1) 4-byte reals
  int HistoryLimit = 0;               // the limit the history was sized for
  int* KD = nullptr;                  // row offsets up to max(nb, NV)
  double* Work = nullptr;             // 8-byte work area
  long long WorkLength = 0;           // reals in Work
  std::int32_t* IntWork = nullptr;    // integer work of max(M, N, NV) + 1 words
  double* CNU = nullptr;              // N x M
  double* BINV = nullptr;             // M x M
  // The group's interaction records (layout in common/interactions.h), their
  // count and their two values each; for a third-order record the sample
  // moment and, written by the estimation, the model moment. Null for the
  // independence model.
  const std::int32_t* InteractionRecords = nullptr;
  int InteractionCount = 0;
  double* InteractionValues = nullptr;
  // The Wald test after each method (a /WTEST section): its entry and the
  // /WTEST lists (NWFIX, then NWAPR parameter numbers, then NWCON 4-byte
  // constants).
  WaldTestEntry WaldTest = nullptr;
  std::int32_t* WaldList = nullptr;
  // Memory words of the driver: needed = 1 + MemoryReserve + LEN - FreeWords.
  long long FreeWords = 0;
  long long MemoryReserve = 0;
};

// SAVE3S: the estimation phase of a one-group job: every method of the
// range ITI..ITF step ITM, the ML evaluation of an LS solution, the
// elliptical follow-up passes, the standard errors. Raises NERR on a
// failure that ends the phase; in the independence pass it writes no
// report.
void SAVE3S(Run& run, EstimationArrays& a);

// A latent interaction model of one group fitted by LS with the ROBUST
// option: its robust statistics come from the interaction route's own
// traces (one_group_interaction.cpp), not from ROBUST.
bool interaction_robust_route(const Run& run);

// The values the report of a pass formats (OUTPUT), worked out after
// convergence into `out`: the standard errors and test statistics, Beta in
// the printed sign (the estimates change), the model-based standard
// deviations, the effects and their standard errors, the corrected
// R-squares. Called with the arguments OUTPUT then receives.
void report_values(Run& run, OutputArguments& args, OutputResults& out);
// FACOEF: the factor score coefficients W (r x p, column by column) from
// the packed joint model matrix of the p measured variables (ascending)
// and the r factors. mode 0: regression or GLS weights as /SAVE FSCORE=
// asks, falling back to the sample matrix S (model order; `perm`, when its
// first entry is positive, gives S's position of each printed variable);
// 1: the same without fallback; negative: GLS weights, no fallback, and
// the outcome Failed rather than a reason when no weights can be computed.
//
// After the sweep on the measured variables the factor rows hold
// Phi L' Sigma^-1, the regression weights themselves. For GLS a second
// sweep on the factors leaves -(Phi L' Sigma^-1 L Phi)^-1 Phi L' Sigma^-1,
// and multiplying by Phi gives (L' Sigma^-1 L)^-1 L' Sigma^-1; only GLS
// takes that product.
FactorScoreOutcome FACOEF(Run& run, const double* joint, int p, int r, int mode, const double* S,
                          const std::int32_t* perm, double* W);
// The potential structured means test of a covariance model. `joint` is
// the packed model matrix of the p measured variables (ascending) and the
// r factors (ascending); `means` the p sample means in the same order;
// `loading_parameters` (p x r, row by row, may be null) the 0-based
// number of the free parameter that is the coefficient of factor k in
// V_i's equation, -1 for a fixed one; `parameter_covariance` the packed
// covariance matrix of the estimates in the same numbering.
struct StructuredMeansInput {
  const double* joint = nullptr;
  const double* means = nullptr;
  const std::int32_t* loading_parameters = nullptr;
  const double* parameter_covariance = nullptr;
  int p = 0, r = 0;
};
// success: the factor score coefficients were formed; computed: Q is
// valid (the inversions of Sigma_FF and Sigma_VV were regular);
// inversion_status: INVSYM's code of the last inversion.
struct StructuredMeansResult {
  bool success = false, computed = false;
  int inversion_status = 0;
  double Q = 0.0;
  std::vector<double> factor_means;
};
// BENSTT: the GLS factor means kappa = B xbar, the covariances of the
// measured variables widened by kappa_D kappa_H cov(a, b) over their free
// loadings, kappa again from the widened matrix, then the residual means
// a = xbar - Lambda kappa with Lambda' = Sigma_FF^-1 Sigma_FV and
// Q = a' Sigma_VV^-1 a.
StructuredMeansResult BENSTT(Run& run, const StructuredMeansInput& in);
// The factor score coefficients /SAVE FSCORE= asks for, into
// out.score_weights (empty when none can be computed) with their outcome:
// the model matrix reordered as the report prints it, the constant's row
// cut loose under a mean structure, the sample matrix in central form as
// the stand-in.
void factor_score_weights(Run& run, const OutputArguments& args, OutputResults& out);
// The divisor of the standard errors: the sample size less the number of
// groups (halved for two-level ML), or the case count under case-robust
// weighting; the estimates' information was scaled by it.
double standard_error_divisor(const Run& run);
// The standard errors of the technical data file's records (INFOR) from
// the inverted information matrices `ia` hands over.
void technical_standard_errors(Run& run, InforArguments& ia);

// SAVE3G: the estimation phase of a job of several groups, all groups
// estimated together under the cross-group constraints. `a` holds the
// arrays of the whole run (CE, StartCE, PMIN, PMAX, C, CC, INN, Flags, GST,
// DELTA, X0, H, LsStandardErrors, IterationHistory, KD, Work, ParameterNames
// of all groups, group after group); `groups[g - 1]` the driver's slices of
// group g (ISP, ISG, ISB, NPRH, IPP, NGC, LPGC, S, Means, FourthMoments,
// VariableSampleSizes, Labels). Raises NERR on a failure that ends the
// phase.
void SAVE3G(Run& run, EstimationArrays& a, std::vector<EstimationArrays>& groups);

// STEIGER: the asymptotic covariance of correlations from that of the
// covariances (Steiger and Hakstian). n variables; gamma packed over the
// n(n+1)/2 pairs (i, j), j <= i, in packed order: in the covariances'
// covariance, out the correlations'; R the correlations (packed order n),
// R2 added to them when `add` (the model correlations R + R2); sd the n
// standard deviations; work n(n+1)/2 (n(n+1)/2 + 1)/2 reals. The rows of
// the variances become identity rows.
void STEIGER(int n, double* gamma, const double* R, const double* R2, const double* sd, double* work,
             bool add);
// N times the asymptotic covariance of the sample correlations (STEIGER)
// from the fourth moments Gamma (packed, as the data pass divides them by
// N - 1) of a group of N cases and NV variables, S its packed sample
// correlations and `deviations` its sample standard deviations; with
// `central_means` (a correlation structure with means, the constant last
// in S) also the correlations' rows against the means and the means' own
// block. `size` the length of Gamma. False without the deviations or
// cases, or when Gamma is too short. With `pairwise` (pairwise-present
// data) Gamma is the data pass's Gamma of the pairwise covariances
// (N / (n_ij n_kl) times the sums over the cases observing all four), and
// with means its rows against the available-case means, already on
// divisor N's scale.
bool sample_correlation_gamma(double N, int NV, bool central_means, const double* S, const double* deviations,
                              double* Gamma, std::size_t size, bool pairwise = false);

// FUNSUB: minus twice the log-likelihood (without the 2 pi term) of the
// pattern-sorted incomplete cases D of `data` (its cases, column-major,
// leading dimension LD = its ld, the case record's `columns` columns, the
// case weight last when patterns.weight_column > 0; its complete-case
// count and weight total are not read) under the model means `mu` (p) and
// covariance matrix `sigma` (packed p), p the model variables (case
// columns 1..p):
//   F = sum over patterns k of [n_k ln|Sigma_k| + sum_i w_i r_i' Sigma_k^-1 r_i],
// Sigma_k the block of the variables observed in pattern k, r_i = x_i - mu
// on them, w_i the case weight (1 unweighted): the determinant counts
// once per case whatever its weight. A pattern whose weight is missing,
// or with no observed model variable, adds nothing. `bad` is set when some
// Sigma_k is singular (INVSYM code 1, tag "SIGOOFUN"; its value still
// counts). With `casewise` each case's own term goes to column columns + 1
// of D (columns + 2 when `iteration` is negative), and F is their sum.
double FUNSUB(Run& run, const IncompleteData& data, int columns, int p, const double* mu, const double* sigma,
              int iteration, bool& bad, bool casewise = false);

// CHKPLS: checks the rules of the PLS methods on the current group's codes
// (each V loads on exactly one F, fixed loadings, free factor covariances);
// violations are reported with its own messages and raise NERR.
void CHKPLS(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb);

// DEFLCE: gives every free parameter of the current group whose start value
// has magnitude 9999 a default start value from the sample moments S
// (packed NV2, model order) and the model structure (see
// start_values.cpp). Not called for an unstructured mixture run.
void DEFLCE(Run& run, const GroupModel& g, const double* S);

// MOVECE: dst(i) = src(i) for the run's JLPGB free parameters; with `mode`
// non-zero, and when the report has left dst's Beta values in the printed
// sign (run.BetaPrintedSign), turns them back (mode 1 the fixed Beta
// values, mode 2 the free ones too) and clears the flag.
void MOVECE(Run& run, double* dst, const double* src, int mode);

// Maximum likelihood with incomplete data (MISSING=ML): the group's
// pattern-sorted cases and pattern table as the case loop wrote them, the
// saturated model's -2 ln L, and the values of the last evaluation. S of
// the pass holds the expected moments of the last expectation step, and
// `means` (without a mean structure) its expected means, starting from the
// saturated EM means of the group file.
struct IncompleteMl {
  std::vector<double> cases;
  std::vector<std::int32_t> bits, ends;
  std::vector<double> means;  // without a mean structure: the expected means
  IncompleteData data;
  int columns = 0;         // case-record columns
  int model = 0;           // model variables (NVOBS)
  bool moment = false;     // moment form: the constant last, the means in its row
  double saturated = 0.0;  // -2 ln L (FUNSUB) at the saturated EM moments
  // The saturated EM means and covariance matrix (packed) of the model
  // variables.
  std::vector<double> saturated_means, saturated_cov;
  double value = 0.0;     // -2 ln L at the last evaluation
  bool bad = false;       // a pattern block of the last evaluation was singular
  bool singular = false;  // ... of some evaluation of the pass
  // The scratch unit's per-pattern sums in the model's order, kept while
  // the pass holds them in its own (incomplete_data_order).
  std::vector<std::vector<unsigned char>> model_order_sums;
};

// The incomplete data of the current group from the group file (READDA);
// false when they cannot be read (its error raised). `position` puts the
// group file at the group's first record (empty: rewound, the one group).
bool incomplete_data_load(Run& run, IncompleteMl& ml, const std::function<void()>& position = {});
// The independence pass takes the measured variables in ascending order,
// the group file holds the cases in the model's: `order` (the model-order
// place of each of the pass's variables, CaseOrder) permutes the loaded
// cases' columns, their pattern bits, the means and the per-pattern sums
// on the scratch unit, which incomplete_data_restore puts back.
void incomplete_data_order(Run& run, IncompleteMl& ml, const std::int32_t* order);
void incomplete_data_restore(Run& run, IncompleteMl& ml);
// Rewinds the group file to the current group's case records (the
// groups' records follow one another); `generated_cases` reads the
// earlier groups' records as the raw cases a simulation generated
// (GroupDataArea).
void rewind_group_file(Run& run, int unit, bool generated_cases = false);
// The expectation step at `sigma`: S receives the expected moments (raw
// moments with the means in the constant's row in moment form, else the
// covariances, divisor N) and, without a mean structure, `means` the
// expected means. Returns CEXPECT's status.
int expectation_step(Run& run, IncompleteMl& ml, const double* sigma, double* means, double* S);
// OBSRVD for incomplete data (covariance structures, the means
// saturated): H(a, b) = D times the parameters' block of the Hessian of
// the observed-data -2 ln L / N over the means and the free parameters,
// less what the means account for (the block of the inverse), at position
// C a + a(a-1)/2 + b; with a mean structure (moment form) the Hessian over
// the free parameters alone. The Hessian is taken by central differences (steps
// h and 2h extrapolated) of the gradient that the expectation step at each
// stepped point gives; its asymmetry raises run.ObservedAsymmetry, and a
// singular matrix at a stepped point gives WARNING 62. The means, the free
// values and the cases' expectations are left as they were at the
// estimates.
void OBSRVD(Run& run, const GroupModel& g, IncompleteMl& ml, double* H, int C, float D);

}  // namespace zav
