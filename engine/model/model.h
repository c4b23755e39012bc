// Model structure: the services the job control and the command reader call
// on the model in Zavezed-Zivid form.
//
// Code matrices of the current group: ISP the packed lower triangle of Phi
// by rows (N(N+1)/2 words), ISG Gamma (M x N, column-major), ISB Beta
// (M x M, column-major). Codes: 0 no path, -1 fixed at 1, k > 0 free
// parameter k of its matrix, k < -1 fixed value -k-1 of its matrix. The
// value area of a group holds, in order, the free and fixed Phi values, the
// free and fixed Gamma values and the free and fixed Beta values (8-byte
// reals, signs as written); a free value of magnitude 9999 marks a
// parameter without a start value. Bounds and constraint coefficients are
// 4-byte reals.
//
// The routines the others call are declared here and in the headers
// included below (README.md says which are not built yet).
#pragma once

#include <cstdint>

#include "common/run.h"
#include "model/code_matrices.h"
#include "model/constraints.h"
#include "model/correlation_structure_errors.h"
#include "model/cross_group_constraints.h"
#include "model/implied_moments.h"
#include "model/index_lists.h"
#include "model/lm_code_marking.h"
#include "model/matrix_to_analyse.h"
#include "model/parameter_elimination.h"

namespace zav {

struct DataScratchGroup;

// The kurtosis figures that BENWEE hands unchanged to KAPAPT (the case
// loop's results; see CaseLoopData in datain/sample_moments.h).
struct BenweeKurtosisReport {
  const double* UnivariateTable = nullptr;  // n_m x 5 column-major: mean, SD, G1, G2, cases present
  double Mardia = 0.0;                      // Mardia's g2,p (or its incomplete-data form)
  double NormalizedMardia = 0.0;            // its normalised estimate
  double MardiaKappa = 0.0;                 // Mardia-based kappa
  double MeanScaledKurtosis = 0.0;          // mean scaled univariate kurtosis
  double LsKappa = 0.0;                     // multivariate least-squares kappa
  const std::int32_t* TopCases = nullptr;   // 5 case numbers of the largest contributions
  const double* Top = nullptr;              // 5 largest normalised contributions
  double KappaUsed = 0.0;                   // the kappa elliptical estimation uses
  double MeanKappa = 0.0;                   // multivariate mean kappa
  std::int32_t KappaChoice = -9;            // 1, 2, 3, other (user kappa), -9 nothing to report
  double* Work = nullptr;                   // 2 n_m reals, KAPAPT's work vector
  std::int32_t* IntWork = nullptr;          // 2 n_m words, KAPAPT's integer work
  bool KurtosisSection = false;             // the group has a /KURTOSIS section
};

// BENWEE's arguments: the group's moments and the slices of WORK the driver
// hands it (p = order of S: measured variables, plus V999 when present;
// n_m = measured variables without V999; n = cases; packed = lower triangle
// by rows; matrices column-major; reals 8-byte unless said).
struct BenweeArguments {
  // p(p+1)/2 packed, in/out: the matrix to be analysed (means in the last
  // row with a mean structure).
  double* S = nullptr;
  // 8 characters per variable of S in ascending variable order (the group's
  // label list), the order S and the univariate table are printed in;
  // KAPAPT takes the first n_m.
  const char* Labels = nullptr;
  std::int32_t* IndexVectors = nullptr;      // 2p words: two index vectors (printing, CV/RM order)
  double* Work = nullptr;                    // p(p+1)/2 reals: the printed copy written to the interface file
  double* MeansSD = nullptr;                 // 2 n_v reals: n_v means, then n_v standard deviations
  double* Kurtosis = nullptr;                // p reals: univariate excess kurtosis (G2) of each variable
  double* ModelMeans = nullptr;              // p reals: means of the model's measured variables
  BenweeKurtosisReport KurtosisReport;       // passed through to KAPAPT
  std::int32_t CategoricalDependentV = 0;    // dependent-V count to install for a categorical run
  std::int32_t CategoricalIndependentV = 0;  // independent-V count to install for a categorical run
  double* HKFactors = nullptr;               // n_v reals, out: heterogeneous-kurtosis factors
  const double* KurtosisSection = nullptr;   // p reals: values of the /KURTOSIS section (when present)
  double* Weights = nullptr;                 // packed weight matrix of the group, in/out
  double* WeightCompanion = nullptr;         // companion array of the weight matrix (categorical, CV/RM)
  const std::int32_t* ISP = nullptr;         // Phi codes, N(N+1)/2 packed
  const std::int32_t* ISG = nullptr;         // Gamma codes, M x N column-major
  const std::int32_t* ISB = nullptr;         // Beta codes, M x M column-major
  double* Values = nullptr;                  // the group's free and fixed values (CV generators)
  std::int32_t NV = 0;                       // n_v: variables whose means and SDs are given
  std::int32_t FreeSubtraction = 0;          // subtracted from the printed free-parameter count
  const std::int32_t* ThirdOrderList = nullptr;  // third-order moments of the interactions (list)
  const double* ThirdOrderValues = nullptr;      // their values
  std::int32_t ThirdOrderCount = 0;              // their number
  double* CaseData = nullptr;                    // n x (variables) column-major: the group's cases
  std::int32_t CaseLD = 0;                       // leading dimension of CaseData
  std::int32_t* IntWork = nullptr;               // p + 1 words: variable order of the CV/RM analyses
  std::int32_t* GeneratedCodes = nullptr;        // generated-variable codes g*1000 + v
  double* SCopy = nullptr;                       // p(p+1)/2 reals: second copy of S (smoothing retry)
  double* RegularisedCopy = nullptr;             // p(p+1)/2 reals: the regularised matrix when S is kept
  // Out: RegularisedCopy holds the group's regularised matrix (the RGLS
  // weight), also when S itself was replaced by it.
  bool Regularised = false;
  // 8-byte reals still free in WORK (64-bit count), for the space checks.
  std::int64_t FreeDoubles = 0;
  // FreeDoubles reals of scratch for smoothing and regularisation; when
  // null, BENWEE takes the scratch it has checked for from the heap.
  double* FreeArea = nullptr;
  std::int32_t Pass = 0;  // two-pass marker: 0 one pass, 1 first, 2 second pass of a CV/RM set-up
  // The group's records for the data scratch file of a CV, RA or RM
  // analysis of complete raw data, as the case loop left them (cases,
  // means, weight total, univariate table, case numbers); BENWEE writes
  // them once the fitting order is known. Null: no records to write.
  const DataScratchGroup* DataScratch = nullptr;
};

// BENWEE: turns the current group's moments into the matrix to be analysed
// (conversion, smoothing, regularisation), prints it with the kurtosis
// report, and prints the Zavezed-Zivid representation with the parameter
// counts; updates the run's counts of fixed non-zero parameters and fixed
// error variances. Failure: its messages, NERR raised (1 after a memory
// shortfall or a failed smoothing).
void BENWEE(Run& run, BenweeArguments& a);

// BINCON1: writes the generated CONSTRAINTS statements of a binary or
// trinary model for the current group after the group's text and directory
// entries and raises `textlen` and `entries`. The caller has set NCONST to
// NV - 2 and the CONSTRAINTS slot. `room` goes negative when the text does
// not fit.
void BINCON1(Run& run, int& textlen, int& entries, std::int32_t& count_word, std::int32_t* lengths,
             char* text, int& room);

// BINCON2: completes the generated constraints of the binary and trinary
// regression method for the current group from TRINBIN's weights w
// (work[0 .. NIV-1]) and scale s (work[NIV]): the Gamma start values s w,
// constraint c (row `position` + c - 1 of `constraints`, one float per
// free parameter of the run) gamma_c - gamma_(c+1) = 0, or gamma_c +
// gamma_(c+1) = 0 with its "-" turned "+" where w_c and w_(c+1) differ,
// then " CONSTRAINTS GENERATED" (with the group in several groups) and the
// statements. `position` advances past them; `mode` is 1.
void BINCON2(Run& run, double* work, double* gamma_values, float* constraints, int& position, int mode);

// CONSTR4, RMCON, CVCON, CVCON2: the equality constraints of the CV/RM
// analyses (form 4, RM, CV, CV with product variables) as rows of
// `constraints` (JLPGB coefficients each) and `rhs`, from the group's codes
// and the /CONSTRAINTS text at `text_position`. They do not raise NERR.
// They write the labels into MODCON's templates along the fitting order
// that BENWEE left in CvRmSettings.FittingOrder. CONSTR4 leaves in work[1]
// .. work[NDV - 1] the codes of the covariances of adjacent errors along
// the order, which DEFLCV4 reads.
void CONSTR4(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
             int text_position, double* work);
void RMCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position);
void CVCON(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
           int text_position);
void CVCON2(Run& run, const std::int32_t* isp, const std::int32_t* isg, float* constraints, float* rhs,
            int text_position);

// CVMAT: coefficients of variation and covariation of the current group.
// The first p - d variables are tested (tested_means, tested_sd): a mean
// not above zero gives error 42, a standard deviation above ten times the
// mean error 43 (NERR raised each time). Only when the job has no error
// are the elements (i, j), d < j <= i <= p, of S divided by m_i m_j with
// the means of the full list.
void CVMAT(Run& run, double* S, const double* means, const double* tested_means, const double* tested_sd,
           const char* labels, int p, int d, int unit);
// RMMAT: raw moments s_ij + m_i m_j for elements d < j <= i <= p; for
// `kanal` 11 and 12 a mean not above zero among the first p - d tested
// ones gives error 41 and leaves S as it was.
void RMMAT(Run& run, double* S, const double* means, const double* tested_means, int kanal,
           const char* labels, int p, int d, int unit);
// The matrix of a CV, RA or RM analysis of the current group from a
// mixture component: S holds the component's covariance matrix (above the
// row of its means for RM), mu its means and `labels` the group's label
// table; CVMAT or RMMAT then test the means (and coefficients of
// variation) and form the matrix. False when an error was counted.
bool cvrm_component_matrix(Run& run, double* S, const double* mu, const char* labels);
// The computed fitting order of the current group from its component's
// matrix S (as cvrm_component_matrix left it) and means mu: CVROWS's
// rankings printed, the order kept as the group's (entry `group` - 1 of
// GroupFittingOrders) and made current.
void cvrm_component_order(Run& run, const double* S, const double* mu, const char* labels, int group);
// CVROWS: row means and standard deviations of the first r rows of S, the
// orderings by them and by their rank sums (printed unless this is the
// second pass of a two-pass run), and the fitting order: the computed one
// when the /TECHNICAL CV (RM) value begins with FR, else the user's order
// already in `order`. `permute` is 0 when the fitting order ascends, else
// -1; for `kanal` 12 order[r] = r + 1. ranking and ranks: r words of work.
// `quiet` computes without printing (a group whose report is off).
// The rows CVROWS reads: the first r rows of S, with the means and labels
// of the variables.
struct CvRowInput {
  const double* S = nullptr;
  const double* means = nullptr;
  const char* labels = nullptr;
  int r = 0;
};
// The row means and standard deviations it writes (r each).
struct RowStatistics {
  double* row_mean = nullptr;
  double* row_sd = nullptr;
};
// The orderings: ranking and ranks (work), and the fitting order.
struct RowOrdering {
  std::int32_t* ranking = nullptr;
  std::int32_t* ranks = nullptr;
  std::int32_t* order = nullptr;
};
void CVROWS(Run& run, const CvRowInput& rows, const RowStatistics& stats, const RowOrdering& ordering,
            int kanal, int unit, int& permute, bool quiet = false);
// CVWGT: the weight matrix Gamma of the sample moments (packed, order
// p* + p: covariances, then means) becomes J Gamma J' of order p*, J the
// derivative of the coefficients of variation `cv` (already transformed)
// with respect to the moments. jacobian: p* (p* + p) reals; work: p*
// (p* + 1) / 2 reals.
void CVWGT(const double* cv, const double* means, double* gamma, double* jacobian, double* work, int p);
// CV=M: CVWGT at the model's coefficients `model` (packed, order p, of
// the moments the model fits; overwritten). The fourth form fits the
// simplex-transformed coefficients: its model's matrix is taken back to
// the coefficients for the derivative, and the weight follows the
// transformation.
void model_cv_weight(const Run& run, double* model, const double* means, double* gamma, double* jacobian,
                     double* work, int p);
// RMWGT: the same for the raw moments s_ij + m_i m_j; `rows` is p* (code
// 11) or p* + p (code 12, the means kept). jacobian: rows (p* + p) reals;
// work: rows (rows + 1) / 2 reals.
void RMWGT(const double* means, double* gamma, double* jacobian, double* work, int p, int rows);

// BINPROB: after a CV, RA or RM fit (code IANALY 10, 11, 12), for each of
// the g = NVOBS - ProductTerms variables the value that is the probability
// of 0 for a variable coded 0 and 1, then 1.000001 at prob[g]. With the R
// or C letter from `fitted` as passed (ascending variable order), whose
// first p* elements then become first + second; otherwise from the moments
// of first + second in list order, less the estimated error variances
// with Q (`before` gets those values), along `order` for structure 4.
// list, perm: NDV + NIV words of work.
// The model BINPROB reads: the parameter codes of Phi and Gamma and the
// free parameter values.
struct BinaryModel {
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  const double* free_values = nullptr;
};
// What it writes: the probabilities (g + 1) and the values before them.
struct BinaryResults {
  double* prob = nullptr;
  double* before = nullptr;
};
// Its work words, list and perm.
struct BinaryWork {
  std::int32_t* list = nullptr;
  std::int32_t* perm = nullptr;
};
void BINPROB(Run& run, double* fitted, const std::int32_t* order, const double* first, const double* second,
             const BinaryModel& model, const BinaryResults& results, const BinaryWork& work);

// CVDEFCN: the N letter of a CV or RM model. Fills the variables along the
// fitting order into the group's /DEFINE templates (21 characters each:
// LOAD, COV and VAR names of the loadings, factor covariances and
// variances, written by the /MODEL expansion) and copies the names into
// the matching /CONSTRAINTS templates; lists each definition as filled
// under " DEFINE SECTION GENERATED" (" IN GROUP" and the group number when
// the job has several groups); then squeezes the blanks out of every
// statement of both sections (SQUISH), whose lengths stay as recorded.
// Only the templates that exist are filled. It raises no error.
void CVDEFCN(Run& run, int group, int nconst, const std::int32_t* constraint_lengths, char* constraint_text,
             int ndefine, const std::int32_t* define_lengths, char* define_text);

// SQUISH: moves the non-blank characters of text[0..length-1] to the front
// in their order and fills the rest of the length with blanks.
void SQUISH(char* text, int length);

// DEFLCV4, DEFLRM, DEFLCV: default start values of the CV/RM models, written
// into `values` after the free parameters of the earlier groups, from the
// group's moments and the constraint matrix. `values` is the group's slice;
// `constraints` the group's NCONST rows. A value of magnitude 9999 counts
// as not set; each row in turn sets its last unset parameter.
void DEFLCV4(Run& run, double* values, const double* moments, const float* constraints, double* work);
void DEFLRM(Run& run, double* values, const double* moments, const float* constraints);
void DEFLCV(Run& run, double* values, const double* moments, const float* constraints);
// The start values of the current group's generated constraints again,
// from a mixture component's matrix: DEFLRM (RM) or DEFLCV (the first
// form) in the group's own fitting order. `values` and `constraints` are
// the run's start values and the group's first constraint row.
void cvrm_component_start_values(Run& run, double* values, const double* moments, const float* constraints);

// MODCON: writes the /CONSTRAINTS statements of a CV or RM model into
// `buffer` as the group's generated CONSTRAINTS section, each statement's
// length in `lengths`, and raises the totals; sets `free_space` to -1 and
// writes nothing when the text does not fit.
void MODCON(Run& run, int& text_total, int& statement_total, int& statement_count, std::int32_t* lengths,
            char* buffer, int n, int& free_space);

// PRTCON: lists the constraints generated for `group` under "CONSTRAINTS
// GENERATED" on `unit`.
void PRTCON(Run& run, int group, int nconst, const std::int32_t* lengths, const char* text, int unit);

}  // namespace zav
