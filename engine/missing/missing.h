// Missing data, multilevel and mixture models: the services the job
// control and the command reader call for auxiliary variables, the second
// data file, the two-stage method, the multilevel set-up and the mixture
// runs.
//
// The routines read JPOSTP, JPROUT and JDIGIT (GENMOD and GENEQU also set
// JDIGIT for the generated model file), MINCLS, CONVCR, ITENOR and TOL of
// the technical settings.
//
// Built: AUXDEP, and the incomplete-data moments of the case loop (RAWMIS,
// IMPUTE, FRTHMIS) with the missingness summary PRPATT. The other services
// are declared for their callers and not defined yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// ---- Incomplete raw data of one group ----
//
// The case matrix is column-major (row r, column j at DATA[(j-1)*LD + r-1]),
// a value at or above MissingDataMark (1.0E30) is missing. Its columns are
// the case record: the model variables, the auxiliary variables (TS only),
// the external variable, the kurtosis column and the case weight (last), as
// configured. The pattern-sorted copy holds the cases of one pattern next
// to each other; pattern k has `words` words of bits at bits[(k-1)*words]
// (column v in bit (v-1) mod 30 of word words - (v-1) div 30, set for an
// observed value) and ends at case ends[k-1] (1-based). Moment variables
// are the model variables, then the unit constant when `augmented`, then
// the auxiliary variables; moment variable m other than the constant is
// case column m (m - 1 after the constant). Packed matrices hold (i, j),
// j <= i, at i(i-1)/2 + j.
struct MissingPatterns {
  const std::int32_t* bits = nullptr;
  int words = 0;
  const std::int32_t* ends = nullptr;
  int count = 0;          // patterns
  int columns = 0;        // case-record columns (NV)
  int weight_column = 0;  // the case weight's column, 0 when unweighted
};

// Whether case-record column v is observed in the pattern bit string
// `bits` of `words` words.
inline bool pattern_observed(const std::int32_t* bits, int words, int v) {
  return ((bits[words - 1 - (v - 1) / 30] >> ((v - 1) % 30)) & 1) != 0;
}
// The 0-based place of (i, j) in a packed symmetric matrix (1-based i, j).
inline std::size_t packed_place(int i, int j) {
  return static_cast<std::size_t>(i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i) - 1;
}

// The available-case (pairwise-present) moments of RAWMIS; the caller owns
// every array (q the number of moment variables).
struct AvailableCaseMoments {
  int UsedCases = 0;                   // out: cases that entered the moments
  double WeightTotal = 0;              // out: their weight total (their count when unweighted)
  double* Means = nullptr;             // q: over the cases where the variable is observed; 1 for the constant
  double* Variances = nullptr;         // q: second central moment / count (weight total when weighted)
  double* Third = nullptr;             // q: third central moment sums / the same divisor
  double* Fourth = nullptr;            // q: fourth central moment sums / the same divisor
  double* Skewness = nullptr;          // q: third / variance^1.5, 0 without variance
  double* Kurtosis = nullptr;          // q: fourth / variance^2 - 3, -3 without variance
  std::int32_t* PairCounts = nullptr;  // packed: cases observed on both
  double* PairWeights = nullptr;       // packed: their weight totals (weighted data only)
  double* PairMeans = nullptr;         // q x q column-major: (j, k) the mean of j where j and k are observed
  double* Covariances = nullptr;       // packed: pairwise covariances, divisor the pair count
};

// RAWMIS: the available-case moments of the `ncases` pattern-sorted cases
// DATA over the `q` moment variables (the first `model` of them the model
// variables, then the constant when `augmented`). A case enters when
// unweighted, or when its weight is observed and above 0. Running moments
// (MOMNTS to the fourth order; MOMWTS to the second with weights) give
// means and variances in one pass; a second pass sums each pair's
// cross-products about the pairwise means, divided by the pair count (also
// for weighted data). With the constant: its mean 1, its pair counts those
// of the other variable, its covariances the means and 1 on its diagonal.
// Variables or pairs without an observation keep zeros (kurtosis -3).
void RAWMIS(Run& run, const double* DATA, int LD, int ncases, int q, int model, bool augmented, bool weighted,
            const MissingPatterns& patterns, AvailableCaseMoments& out);

// IMPUTE: every value at or above `mark` in columns 1..nvar of the `ncases`
// rows of DATA becomes that column's value in `values`.
void IMPUTE(double* DATA, int LD, int ncases, int nvar, double mark, const double* values);

// The pattern-sorted cases over the moment variables.
struct PatternSortedCases {
  const double* DATA = nullptr;  // a column per case-record column
  int LD = 0;                    // its leading dimension
  int ncases = 0;                // cases held
  int q = 0;                     // moment variables
  int model = 0;                 // the first `model` of them the model variables
  bool augmented = false;        // then the constant
  bool weighted = false;         // a case weight enters
};

// FRTHMIS: the fourth-order moment matrix of pairwise-present data, packed
// by rows over the m = q(q+1)/2 second-moment elements (F holds
// m(m+1)/2 reals). Element (s, t), s = (i, j), t = (k, l): with c the
// cases observed on i, j, k and l, deviations d from the available-case
// `means` (1 for the constant) and the case weight w when weighted,
// (sum w^2 d_i d_j d_k d_l - c cov_s cov_t) N / (n_s n_t), the subtraction
// only when s lies within the `model` variables, N = `ncases`, n the pair
// counts and cov the pairwise covariances of RAWMIS (divisor n); 0 when c
// is 0. Cases of a pattern whose weight is missing enter nothing.
void FRTHMIS(Run& run, const PatternSortedCases& cases, const MissingPatterns& patterns, const double* means,
             const double* cov, const std::int32_t* pair_counts, double* F);

// The counts that the missingness summary prints.
struct MissingnessCounts {
  int CaseCount = 0;                // cases in the data matrix
  int PositiveWeightCaseCount = 0;  // cases that entered the moments
  int MissingCaseCount = 0;         // cases with a missing value
};

// PRPATT: the missingness summary of the current group in the listing and
// the interface file ("MISSINGNESS SUMMARY", a C132 text record): the four
// counts, the legend and one line per pattern with its number of missing
// variables, cases, percentage of the cases with positive weight and an
// "M" under each variable it misses. The variables are the model V's of
// `selection` (SETDAX order; V999 left out), then the case weight's V when
// weighted, shown in ascending V number. `bootstrap_type` -1 (thin
// patterns under model-based bootstrap transformation 1) becomes 2 with
// note 60.
void PRPATT(Run& run, const MissingPatterns& patterns, const std::int32_t* selection, int nselection,
            const MissingnessCounts& counts, std::int32_t& bootstrap_type);

// The sweep of a packed moment matrix of order n to the variables present
// in a pattern (present[v] != 0), carried over from the pattern before:
// only the variables that changed are swept in or out (PVTSYM), and a
// failed incremental sweep starts afresh from the moments. A fresh start
// takes tolerance 0 (1.0E-15 relative to the current diagonal), later
// sweeps -1.0E-4 (relative to the diagonal of the last fresh start). After
// the sweep A holds -Sigma_OO^-1 in the present block, the regression
// coefficients of the absent on the present variables in the mixed block
// and the conditional covariance in the absent block. `to` returns false
// when a fresh sweep could not pivot every present variable (those are then
// left unswept and A is partly swept).
struct PatternSweep {
  explicit PatternSweep(int order);
  bool to(const double* moments, const int* present);
  double& at(int i, int j) {
    return A[static_cast<std::size_t>(i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i) - 1];
  }
  int n;
  std::vector<double> A;
  std::vector<int> swept, request;
  std::vector<double> reference, work;
  bool fresh = true;
  float tol = 0.0f;
};

// The incomplete data of one group as the estimation and the EM read them:
// the pattern-sorted cases (missing values marked, overwritten by CEXPECT
// with their conditional expectations), their pattern table, the number
// of complete cases (pattern 1 when positive), the weight total and the
// unit of the per-pattern sums that ORDER wrote (PatternMomentFile).
struct IncompleteData {
  double* cases = nullptr;
  int ld = 0;
  MissingPatterns patterns;
  int complete_cases = 0;
  double weight_total = 0;
  int unit = 0;
};

// CEXPECT: one expectation step. `h` moment variables, the first
// `model` of them model variables, the constant next when `augmented`,
// then the auxiliary variables (MISSING=TS); the working variables are
// the others, case-record columns 1..h' in order. `moments` (packed h, not
// changed): with `centred` or without the constant a covariance matrix,
// else raw second moments; with the constant its row holds the means
// (otherwise `means` gives them). Per pattern the missing values get their
// conditional expectations mean_M + B (x_O - mean_O) from the swept
// covariance, written into the cases; the expected cross-products add the
// conditional covariance once per case of the pattern. Out: `means` (sums
// / weight total; 1 for the constant), `cross` (expected raw moments /
// N, the constant's row the means, 1 its diagonal) and `result` (= cross,
// centred over the working block when `centred` or not augmented:
// cross(j, k) - mean_j mean_k W / N). Returns 1 when some pattern's
// observed block could not be swept from a fresh start, else 0; -1 when a
// pattern record could not be read.
int CEXPECT(Run& run, const IncompleteData& d, int h, int model, bool augmented, bool centred,
            const double* moments, double* means, double* cross, double* result);

// MEXPECT: the EM estimates of the saturated means and covariances (packed
// q, the constant's row holding the means when `augmented`), from the
// start in `means` and `cov`, by CEXPECT with centred output until the
// largest change |old - new| / max(1, |old|) over means and covariances is
// at most CONVCR, at most max(ITENOR, 30) + 1 calls; a call of status 1 is
// not tested. Returns true when it converged; `calls` counts the calls.
bool MEXPECT(Run& run, const IncompleteData& d, int q, int model, bool augmented, double* means, double* cov,
             int& calls);

// The GLS tests of homogeneity across the patterns: means, covariances
// and both together (chi-square, degrees of freedom, upper-tail
// probability), and the cases of the patterns in the covariance test.
struct HomogeneityTests {
  double chi[3] = {};
  std::int32_t df[3] = {};
  double prob[3] = {-1.0, -1.0, -1.0};
  std::int32_t cases = 0;
};

// Patterns of fewer cases (their weight total plus 0.0001, rounded down)
// take no part in the covariance test.
inline constexpr int kKimZavezedMinCases = 2;

// KIMBENT: the tests of `d`'s patterns against the reference means and
// covariance matrix `sigma` (packed p) of the saturated model, over the p
// model variables (the first of the h variables of the pattern-moment
// records). Per pattern j with n_j cases and p_j observed model variables:
// the means add n_j (m_j - mu)' Sigma_j^-1 (m_j - mu) on p_j degrees of
// freedom; a pattern of more than one case (and at least the minimum
// count) adds (n_j - 1) tr((Sigma_j^-1 D_j)^2) / 2 on p_j(p_j + 1)/2, D_j
// its covariance matrix (divisor n_j - 1) minus Sigma_j. The saturated
// model's p and p(p + 1)/2 parameters come off. A singular Sigma_j marks
// all three statistics -9.0.
HomogeneityTests KIMBENT(Run& run, const IncompleteData& d, int h, int p, const double* means,
                         const double* sigma);

// Hawkins' test keeps only the patterns of more than this many cases.
inline constexpr int kHawkinsMinimumPattern = 4;

// COUNTG: the patterns of more than kHawkinsMinimumPattern cases, ends[k]
// (1-based case numbers, `patterns` of them) the last case of pattern k:
// their cumulative sizes go to kept_ends[0 .. g-1], `largest` receives the
// largest kept size, and each excluded pattern's end is made negative.
// Returns g.
int COUNTG(std::int32_t* ends, int patterns, std::int32_t* kept_ends, int& largest);

// What HAWKINS leaves: the kept patterns' cumulative sizes, one F value
// and one upper-tail probability per case of those patterns (pattern
// order), and the number of those cases (HawkinsCaseCount).
struct HawkinsResult {
  std::vector<std::int32_t> kept_ends;
  std::vector<double> F, tail;
  int cases = 0;
};

// HAWKINS: Hawkins' test over the first `p` columns of `d`'s pattern-sorted
// cases (the missing values filled in by the last expectation step),
// `ends` its PatternEnds (made negative for the excluded patterns while it
// runs, all positive on return). Per case of a kept pattern j (n_j cases,
// n cases and g patterns kept, S the pooled within-pattern covariance
// matrix of divisor n - g, D the case's squared distance from its
// pattern's mean in S): F = (n - g - p) n_j D / (p ((n_j - 1)(n - g) -
// n_j D)) and its F(p, n - g - p) upper tail. Returns g; -1 when S is
// singular (INVSYM's "HOMOGNTY" warning); 0 or 1 when fewer than two
// patterns are kept, and 0 when n - g - p < 1; nothing is formed then.
int HAWKINS(Run& run, const IncompleteData& d, std::int32_t* ends, int p, HawkinsResult& out);

// PRMISS: the means and covariance matrix of incomplete data in the
// listing and the interface file: the title of the saturated EM
// estimates, or with `structured` that of the imputed estimates under the
// model; blocks of 10 (5 at /PRINT LINESIZE=80) variables in ascending
// V number with the labels (and V codes when /LABELS was given), the MEAN
// row (F11.4), then the covariance matrix by PRISYM. `labels` 8
// characters per variable and `means`, `cov` (packed n) in the model's
// variable order (SETDX). The no-print call does nothing.
void PRMISS(Run& run, const char* labels, const double* means, const double* cov, int n, bool noprint,
            bool structured);

// AUXDEP: when the current group has auxiliary variables and MissingMode
// is not TS, enters each auxiliary V as a dependent V (UPDVAR with kind
// -1). An auxiliary V that is already dependent raises NERR by 1 with
// ERROR 95 (" *** ERROR *** AUXILIARY VARIABLE " and its label, " IS A
// DEPENDENT" and its two continuation lines).
void AUXDEP(Run& run);

// KBUILD: the k-means partition of a mixture run's cases into its NGRDEF
// groups, the first assignment of its iterations (stage 1, group 1).
// `cases`: ncases x nvalues, column after column; the partition is built
// over the mixture variables (MixtureVariableList's positions in the case
// record, all nvalues when it holds none) with at most 100 passes a stage;
// `membership` receives each case's group (1-based). With a cluster
// variable the cases' known groups (MixtureKnown) pin them, also in the
// splits; a run whose known groups were not read (one for each case) gets
// the not-available note (NERR + 1). `work` is not used.
void KBUILD(Run& run, const double* cases, int ncases, int nvalues, std::int32_t* membership, double* work);

// LVINFO: for HLM runs and whenever SecondDataVariables > 0: reads the
// group's KNNN cases (IUNIT, kind IFMT) into `cases` (column-major, LD
// `ncases`), collects the distinct truncated values of the cluster
// variable within 2,000,000,000 into LevelValues (ascending, at most 5000:
// the 5001st is ERROR 49) and LevelCount, joins the second data file
// (XD=, free format, SecondDataVariables values a record) after each
// case's IVB values, in case order or, with the key variable VS=
// (CaseCodeVariable) within the record, in its ascending order; with
// NAMESPOS > 0 value i also goes to the V `heldvars`[i-1] where that is
// positive. IVB grows by the second file's values; a second file that
// cannot be opened is ERROR 48, one whose record count differs ERROR 50
// (" *** ERROR *** DATA-FILE HAS" I5 " CASES, AND XDATA-FILE HAS" I5 ".").
// The joined cases go to a scratch file on IUNIT, one unformatted record a
// case, which becomes the group's data (IFMT 3, KNNN the cases read). Each
// error raises NERR and writes no scratch file. `recbuf`/`reclen`: the
// caller's record buffer (not needed).
void LVINFO(Run& run, double* cases, int ncases, char* recbuf, int reclen, const std::int32_t* heldvars);

// MIXGAMA of the mixture SEM start: the cases read again from the case
// scratch, the fit from the start's tables in `work`, the sandwich
// A^-1 B A^-1 left at the tables' `information` place for the rest of
// the job (nothing reads it).
void MIXGAMA(Run& run, double* work, int room);

// Where the mixture start leaves its fit in the work region the job's
// set-up lays out for it (offsets in 8-byte reals from its start, K the
// cases, Q the variables, G the groups): the fraction of each group, its
// means (Q a group) and its packed covariance matrix (Q(Q+1)/2 a group);
// after the start's integer work (Q and K words, each slice beginning on a
// real), MIXGAMA's sandwich A^-1 B A^-1, packed, q = G (Q(Q+1)/2 + Q + 1) - 1.
struct MixtureStartTables {
  std::size_t fractions = 0, means = 0, moments = 0, information = 0;
};
MixtureStartTables mixture_start_tables(const Run& run);

// MIXRITE: the mixture start's fit as each group's sample statistics in
// the report and the interface file: per group (made current in turn) the
// heading, MIXSTAT with the group's weight total N pi_g, and after three
// blank lines "ESTIMATED SAMPLE COVARIANCE MATRIX FROM MIXTURE SEM" with
// the covariance matrix in ascending variable order (PRISYM), also as a
// record of that name. `labels`: the groups' label tables one after
// another (NV + NDF + NIF entries of 8 characters a group, the V's in
// ascending order first).
// The groups' data records are left as the data pass wrote them.
void MIXRITE(Run& run, const double* work, const char* labels);

// MIXRITE's hand-over: each group's moments (its slice of `moments`, the
// groups' packed matrices one after another), standard deviations and
// means (Q values a group in `sd` and `means`) become its component's
// from the start's tables in `work`, and its case count N pi_g to the
// nearest case, so that the estimation fits each group's model to them.
// `lists`: the groups' variable lists (RECVAR's; null leaves them as they
// are). Built for complete data without case weights or categorical
// variables whose every group has the start's Q variables, the same as
// group 1's in the same order, and group 1's analysis: covariance (the
// moment vector is Sigma_g), correlation (Sigma_g's correlations), MOMENT
// (Sigma_g, then the row of the means mu_g and the constant's 1), CM
// (the correlations above that row) or AM (Sigma_g + mu_g mu_g', the raw
// moments, with the constant V999 above that row), CV or RA (Sigma_g)
// or RM (Sigma_g above the row of mu_g and the 1; the caller transforms
// these three with the component's means), each by a
// normal-theory method
// without ROBUST (the
// robust, elliptical, heterogeneous-kurtosis and distribution-free
// statistics would rest on the data pass's fourth-order moments); any
// other job gets the not-available note (NERR + 1) and false.
bool mixture_hand_over(Run& run, const std::int32_t* lists, const double* work, double* moments, double* sd,
                       double* means);

// MIXSTAT: "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS" with `size` in
// G9.3, then under "UNIVARIATE STATISTICS" (column 29) the variables in
// blocks of 5 (LINESIZE 80) or 10: the labels, with user labels their
// codes, the MEAN and STANDARD DEV. rows in G11.4; `means` and `sd` in
// ascending variable order, also the records "MEAN" and "STANDARD DEV.".
void MIXSTAT(Run& run, const char* labels, const std::vector<double>& means, const std::vector<double>& sd,
             double size);

// MIXSGMA: mixture start (k-means start, component covariances,
// log-likelihood, random starts); stops the job with NERR on a k-means
// cluster that is too small or a singular sample matrix. The fit goes to
// `work` at mixture_start_tables' places.
void MIXSGMA(Run& run, double* work, int room);

// MIXSMU: prints the summary of an unstructured mixture run.
void MIXSMU(Run& run, const double* work);

// MIXSUM: prints the summary of a structured mixture run over its stages.
void MIXSUM(Run& run, const double* work);

// The MUML matrices of one group: the scaling constant c, its square
// root, the dispersion D of the cluster sizes, the grand means, the pooled
// within and the between covariance matrices (packed P) and the cluster
// means (P a column, clusters by ascending size, ties in order of
// appearance).
struct MumlMatrices {
  double scale = 0.0, scale_root = 0.0, dispersion = 0.0;
  std::vector<double> means, within, between, cluster_means;
};

// MUTHEN: the MUML matrices from the cases (P values each, one after
// another, each cluster's cases together) of the clusters of `sizes` (in
// order of appearance): c = (N^2 - S2) / (N (G - 1)), D = [G^2 (m2 - nbar^2)
// + G ((m2/nbar)^2 - 2 m3/nbar + m2) + 2 (m3/nbar - (m2/nbar)^2)] / (G - 1)^3
// (S2, m2, m3 the sums and means of n_j^2 and n_j^3), the within matrix of
// divisor N - G - 1 and the between matrix sum n_j (m_j - xbar)(m_j -
// xbar)' / (G - 1). Fewer than two clusters, or N - G - 1 <= 0: " *** ERROR
// *** MULTILEVEL=MUML NEEDS AT LEAST TWO CLUSTERS AND AT LEAST" and its
// line, NERR + 1, false.
bool MUTHEN(Run& run, const double* cases, int P, const std::vector<int>& sizes, MumlMatrices& out);

// MUCOUNT: in an ML run with clusters of ascending `sizes` (parallel to
// their identifiers `ids`, ascending within a size), the number of the
// smallest clusters below the minimum size (TECH MINCLS) that the data
// phase leaves out, with the note of how many clusters and cases that is
// (NERR + 1 when it is all of them), and ERROR 422 for every identifier
// that two clusters share. `file_cases` is the number of usable cases.
int MUCOUNT(Run& run, const std::vector<int>& sizes, const std::vector<std::int32_t>& ids, int file_cases);

// The usable cases of one group of a MUML or ML run and their clusters.
struct MultilevelClusters {
  std::vector<int> variables;          // the model's measured V's (dependent, then independent; no V999)
  std::vector<double> cluster_values;  // each kept case's cluster value, truncated toward zero
  std::vector<double> cases;           // the kept cases' values of `variables`, one case after another
  std::vector<int> sizes;              // cluster sizes, clusters in order of appearance
  std::vector<int> distinct;           // the different sizes, ascending
  std::vector<std::int32_t> ids;       // ML: each cluster's identifier, its value truncated toward zero
  int kept = 0;                        // usable cases
};

// MUPREP1: reads the current group's data once from its data unit (IUNIT,
// kind IFMT: 1 free format, 2 the compiled FORMAT, 3 unformatted records),
// at most CASES= cases when it is given. A case is usable when it is not
// deleted (DELETE=), reads cleanly (else WARNING 32) and has its cluster
// value and every model value present (else it is listed in WARNING 33).
// A cluster is a run of consecutive equal cluster values: as read under
// ML (the identifier truncated toward zero), truncated under MUML, whose
// cases keep their model values. KNNN becomes the usable cases, except
// under ML with a /MODEL or /FACTOR section (`generated`). Errors (NERR +
// 1, false): 51 no VARIABLES=, 134 a cluster or model variable beyond the
// record, 52 an ML cluster value beyond 2.E9, 54 no usable case, 55 more
// than 5000 clusters; warnings 31 (short data) and 34 (MUML cluster values
// beyond 999999 or -99999). The data unit is closed.
bool MUPREP1(Run& run, bool generated, MultilevelClusters& out);

// MUPREP2: under ML the clusters ordered by ascending size (identifiers
// ascending within a size), MUCOUNT's dropped clusters and shared
// identifiers, and two cluster records (cluster variable, dropped
// clusters, clusters, the identifiers; 4-byte integers) on scratch unit
// 28; under MUML the matrices of user group g's clusters (MUTHEN), c and D
// kept in MumlScaleTable and MumlDispersionTable entry 2g. Then, when the
// job has a /MODEL or /FACTOR section (`generated`), that group's part of
// the generated model file (GENMOD). False when NERR is positive.
bool MUPREP2(Run& run, MultilevelClusters& clusters, int g, bool generated, MumlMatrices& out);

// LVPRINT: the table of cluster sizes of a two-level ML pair, clusters
// in their order (ascending size, identifiers ascending within a size):
// to the listing and, when it is on, the interface file ("TABLE OF CLUSTER
// SIZES", a C132 text record): the heading with the count and the cluster
// variable, one entry a run of equal sizes (the size in 9 columns, ten
// identifiers of 7 columns a line, further lines indented 9) and the
// average cluster size (F10.3).
void LVPRINT(Run& run, const std::vector<int>& sizes, const std::vector<std::int32_t>& ids);

// The joint order of an ML pair: the within variables in their order,
// then the between-only variables in the between group's order; `map`
// gives each joint position's place (from 1) in the between list.
struct JointOrder {
  std::vector<int> order, map;
  bool permuted = false;  // some place differs from its position
};

// LVPREP1: the joint order of the within list and the between list. A
// within variable missing from the between list: ERROR 123 (" *** ERROR ***
// SOME VARIABLES IN THE WITHIN-MODEL ARE NOT IN THE BETWEEN-MODEL."), NERR
// + 1, false.
bool LVPREP1(Run& run, const std::vector<int>& within, const std::vector<int>& between, JointOrder& out);

// TDELTA's simultaneous diagonalisation of a between matrix (packed, its
// first q(q+1)/2 entries the covariances) and a within matrix of the first
// pw variables: T (q x q, column-major) with T Sigma_B T' = I and
// T Sigma_W* T' = diag(lambda), lambda descending and exactly 0 after pw;
// L is the Cholesky factor of Sigma_B (full lower triangle).
struct TwoLevelTransform {
  std::vector<double> T, lambda, L;
};

// TDELTA: `perm` (empty: none) gathers the between matrix's packed
// positions into the joint order first. Status 0; 6 (Sigma_B not positive
// definite), 7 (a singular matrix) or 8 (no eigen-decomposition) after the
// error of that number.
int TDELTA(Run& run, int q, int pw, const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
           const std::vector<int>& perm, TwoLevelTransform& out);

// The cases LVPREP reads of an ML pair's between group: `data` one
// column per measured between variable (the constant left out), `ld`
// values apart, a row per case; each case's cluster number (from 1, in
// the cluster order) of `clusters`; the grand means of those variables;
// the total covariance matrix (packed p in the between group's order,
// divisor N - 1; with a mean structure the means in the last row and 1
// after them); the clusters' identifiers (none, or one a cluster).
struct TwoLevelCases {
  const double* data = nullptr;
  int ld = 0, cases = 0, clusters = 0;
  std::vector<int> cluster;
  std::vector<std::int32_t> ids;
  const double* grand_means = nullptr;
  const double* total = nullptr;
};

// LVPREP: the two-level data of an ML pair from its between group's cases,
// within and between variable lists (a mean structure's constant last in
// the between list): the joint order (LVPREP1; false after its ERROR
// 123), the packed permutation from the between group's order to it, the
// cluster sizes and means (centred at the grand means without a mean
// structure), the mean vector, the total moments in the joint order
// (divisor N; raw moments with a mean structure), the cases cluster by
// cluster and a copy of `data`, and the identifiers of its clusters. A cluster
// without a case here (its cases skipped by this group alone) is left
// out: the clusters are those with cases.
bool LVPREP(Run& run, const TwoLevelCases& in, const std::vector<int>& within,
            const std::vector<int>& between, bool mean_structure, TwoLevelMoments& out);

// SWSB: one EM step from within (packed pw) and between (packed p, the
// between group's order) matrices to the expected complete-data ones,
// new_b in the between group's order. False after TDELTA's error.
bool SWSB(Run& run, const TwoLevelMoments& pair, const std::vector<double>& sigma_w,
          const std::vector<double>& sigma_b, std::vector<double>& new_w, std::vector<double>& new_b);

// A pair's slots as its estimation keeps them: the residuals Sigma - S
// and the sample matrices S of the within (packed pw) and the between
// group (packed p, its own order; with a mean structure in moment form:
// raw second moments, the means in the last row).
struct PairSlots {
  std::vector<double> residual_w, residual_b, sample_w, sample_b;
};

// SWSB's accumulating form, the step of a pair's estimation: the EM step
// is taken from Sigma = residual + sample; the sample slots receive the
// new matrices (moment form with a mean structure) and the residual slots
// Sigma minus them. False after TDELTA's error, the residual slots then
// holding Sigma in central form.
bool SWSB(Run& run, const TwoLevelMoments& pair, PairSlots& slots);

// LEESAT: SWSB repeated from the starting matrices (the covariance part of
// start_b; with a mean structure the mean vector in its last row) to the
// saturated two-level model, until the mean absolute change is at most
// CONVCR or ITENOR steps are made. Status 0; 1 not converged (warning 26);
// 2 a failed step (warning 25).
int LEESAT(Run& run, const TwoLevelMoments& pair, const std::vector<double>& start_w,
           const std::vector<double>& start_b, std::vector<double>& sat_w, std::vector<double>& sat_b,
           int& iterations);

// What ASCSAT forms of the saturated two-level estimates, packed over
// the within covariances, the between covariances and, with a mean
// structure, the means: the average information of a cluster, the average
// product of the clusters' scores, and information x scores^-1 x
// information, the inverse of the estimates' asymptotic covariance.
struct SaturatedCovariance {
  std::vector<double> information, scores, result;
};

// ASCSAT: for the saturated within (packed pw) and between (packed p, the
// between group's order) matrices, the cases read through `map` (LEEFIT's). Status 1 when the within matrix,
// a cluster's mean covariance or the score matrix ("GAMMAHAT") is singular, else 0.
int ASCSAT(Run& run, const TwoLevelMoments& pair, const std::vector<int>& map,
           const std::vector<double>& sat_w, const std::vector<double>& sat_b, SaturatedCovariance& out);

// The derivatives of a pair's model matrices in its free parameters, one
// column a parameter: the within matrix's (packed pw rows), then the
// between matrix's (packed p rows in the between group's order, the means
// row included with a mean structure).
struct PairDerivatives {
  int within_count = 0, between_count = 0;
  std::vector<double> within, between;
  // MUML with a mean structure: the between columns' derivatives of the
  // p model means, p to a column; empty without one.
  std::vector<double> between_means;
};

// MMLINF: adds to the pair's rows of the packed parameter matrix (the
// pair's parameters after k0 earlier ones, within first) the sum over
// clusters of the products of the clusters' scores in the parameters, the
// middle of the robust standard errors of a two-level model, the cases
// read through `map` (LEEFIT's). False, after warning 29, when the within
// matrix or a cluster's mean covariance is singular (the sum is completed
// all the same).
bool MMLINF(Run& run, const TwoLevelMoments& pair, const std::vector<int>& map,
            const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
            const PairDerivatives& delta, int k0, std::vector<double>& params);

// ASCOVP: writes into the pair's rows of the packed parameter matrix (the
// pair's parameters after k0 earlier ones, within first, whose k0 leading
// entries become 0) the expected information of the two-level normal
// likelihood at the model's within (packed pw) and between (packed p, the
// between group's order, the means row with a mean structure) matrices,
// times 2 / N: (N - G) tr(Sigma_W^-1 dW Sigma_W^-1 dW) over the cases
// about their cluster means, plus over the clusters tr(Sigma_J^-1 dSigma_J
// Sigma_J^-1 dSigma_J) and 2 dmu' Sigma_J^-1 dmu, all over N; Sigma_J =
// Sigma_B + Sigma_W* / n. A singular within matrix gives warning 2 (the
// matrix is completed all the same). False after TDELTA's error.
bool ASCOVP(Run& run, const TwoLevelPair& pair, const std::vector<double>& sigma_w,
            const std::vector<double>& sigma_b, const PairDerivatives& delta, int k0,
            std::vector<double>& params);

// What the MUML correction reads of a pair besides its matrices: the
// scale c and size dispersion D of its clusters, the between group's
// cases (its clusters) and the job's total cases.
struct MumlCorrection {
  double scale = 0.0, dispersion = 0.0, total_cases = 0.0;
  int between_cases = 0;
};

// MUMLINF: corrects the pair's rows of the packed parameter matrix (the
// pair's parameters after k0 earlier ones, within first; both groups' p
// variables, derivatives of packed p rows) for the between sample matrix
// being a scaled mixture of the within and between matrices: the between
// block is scaled by G / (G - 1), then G^2 D / N_T x F' W(Sigma_B)^-1 F is
// added, F = W(Sigma_W + c Sigma_B) x the derivatives (the between ones
// times c). With the means' derivatives the means' part of the between
// block becomes the variance of their score: (G - 1)^2 d_i' S^-1 V S^-1
// d_j / (N_T - 2) for G / (G - 1) (G - 1) d_i' S^-1 d_j / (N_T - 2),
// S = Sigma_W + c Sigma_B, V = sum n_g^2 / N_T^2 Sigma_B + Sigma_W / N_T
// the variance of the grand mean of the clusters (sum n_g^2 = N_T^2 -
// c N_T (G - 1)). False, after warning 30, when a matrix is singular (the
// scaling stays, nothing is added).
bool MUMLINF(Run& run, int p, const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
             const PairDerivatives& delta, const MumlCorrection& muml, int k0, std::vector<double>& params);

// LEEFIT: the two-level fit value, minus twice the log-likelihood of the
// cases less (N pw + G (q - pw)) ln 2pi + pw sum ln n_g, for given within
// (packed pw) and between (packed p; with a mean structure the means in
// its last row) matrices. `map` is the variable map of the pair's
// permutation (XTRPRM): for each variable in the joint order its column
// (from 1) in the case data, 0 for the constant; the first pw are read.
// Status 0, TDELTA's, or INVSYM's code for the
// between ("_SIGMAB_") or the within ("_SIGMAW_") matrix.
int LEEFIT(Run& run, const TwoLevelPair& pair, const std::vector<int>& map,
           const std::vector<double>& sigma_w, const std::vector<double>& sigma_b, double& fit);

// GENMOD: user group g's within and between groups in the generated
// model file "TEMP.ZAV" (in the current folder, kept). The first group
// opens it and the holding file of the between sections (SCRATCH.TMP, in
// the private folder) and makes TEMP.ZAV the model file name; the last
// group closes both and opens TEMP.ZAV as the command file, from which the
// job starts again. Error 119 when a file cannot be opened, 120 for a
// section that cannot be used with a generated model.
void GENMOD(Run& run, int g, const MultilevelClusters& clusters, const MumlMatrices& muml);

// GENEQU: the between group's /EQUATIONS of a MUML model: each V
// equation with the fixed term +sqrt(c) on a new factor (numbered after
// the model's largest F, in equation order), then each new factor's
// equation, a copy of the V equation's right side with every independent
// F moved to its between copy (shifted past the new factors) and every E
// to the new factor's D, with a free intercept on V999 unless the analysis
// is MOMENT or CM. Returns the lines (each at most 80 columns) and, in
// `first` and `last`, the range of the between copies written.
std::vector<std::string> GENEQU(Run& run, const std::vector<std::string>& equations, double scale_root,
                                const char* labels, int nlab, int& first, int& last);

// GENCOV: " F<first>- F<last>= *;" freeing the covariances of the between
// copies, or nothing when first >= last.
std::vector<std::string> GENCOV(int first, int last);

// The lines of one stored statement: one blank and at most 75 of its
// characters a line (WRTSEC).
std::vector<std::string> statement_lines(const std::string& statement);

// GOTFIL's new /SAVE file name of the between group: the character before
// the last "." of the file-name part (after the last "/"), or its last
// character without such a ".", steps on (digits and letters wrap: "9" to
// "0", "Z" to "A", "z" to "a"); after any other character "2" is inserted.
std::string between_file_name(const std::string& name);

// A matrix row as the generated file holds it: fields of 10 columns from
// column 2, 8 to a line, each value in 8 characters with 6 significant
// digits; a row with a value those fields would not keep to 6 significant
// digits takes 13-column fields, 6 to a line, in the form 1.23457E-05.
std::vector<std::string> matrix_row_lines(const std::vector<double>& values,
                                          const std::vector<bool>& written);

// The cases of a mixture run: N records of M values (one after another),
// the mixture variables at the 1-based `positions` of a record.
struct MixtureCases {
  const double* values = nullptr;
  int N = 0, M = 0;
  std::vector<int> positions;
};

// What REASIGN returns: the log-likelihood of the mixture, the cases
// moved and the random draws of the classification passes.
struct ReassignmentResult {
  double L = 0.0;
  int shifts = 0, draws = 0;
};

// REASIGN: the posteriors tau_ij of the cases under the K components
// (from log densities less the case's largest, so that a case far from
// every component keeps a finite likelihood), every tau below 1.0E-4
// moved to the case's largest, the log-likelihood L, and the fractions
// as mean posteriors; outside `likelihood_mode` (MixtureMode 1) also classification
// passes: a case goes to the one component whose tau reaches its
// threshold, else to one drawn by RANDU from its posteriors (known
// members stay, neither drawing nor shifting); the ranks of the
// thresholds are kept in 1 .. N. `swap` 1 or 2 (two groups) exchanges
// the groups' cases and returns; `skip` leaves the posteriors as they are.
ReassignmentResult REASIGN(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                           MixtureTables& st, bool likelihood_mode, int swap, bool skip);

// MIXCOV: the mean and packed covariance matrix (divisor the total weight)
// of component j (1-based) over the variables at `positions`: weighted by
// `weights` (the component's posteriors, N values) or, unweighted, over the
// cases whose assignment is exactly j (a negative mark leaves a case out).
// A case of weight 0 is passed over; no weight at all leaves both 0.
void MIXCOV(const MixtureCases& x, int j, const std::vector<int>& assignment, bool weighted,
            const double* weights, std::vector<double>& mean, std::vector<double>& cov);

// SINGLE: one case's value x added to one variable of one k-means
// cluster: count, running mean, standard deviation (divisor the count),
// minimum, maximum and sum of squared deviations, updated in one pass.
void SINGLE(double x, double& count, double& mean, double& sd, double& min, double& max, double& ss);

// The k-means work table A(7, p, K + 1) of KBUILD: for variable v of
// cluster c, entries centre, count, running mean, standard deviation,
// minimum, maximum, sum of squares (`at(entry, v, c)`, all 1-based).
struct ClusterStatistics {
  int p = 0, clusters = 0;
  std::vector<double> A;
  double& at(int entry, int v, int c) {
    return A[static_cast<std::size_t>(entry - 1) +
             7 * (static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(p) * (c - 1))];
  }
};

// KMEANS: chooses the cluster of one case (p values, a value at or above
// `missing` left out of the distance) among its fixed cluster `assigned`
// when positive, else clusters 1 .. KC, the nearest by the root mean
// square distance to the centres, ties to the later; returns the distance
// and adds the case's values to the chosen cluster with SINGLE.
double KMEANS(const double* row, int KC, double missing, ClusterStatistics& stats, int& assigned);

// KBUILD on cases in memory: the k-means partition into K clusters built
// stage by stage, each stage splitting the cluster of the largest standard
// deviation at its centre, at most `pass_limit` passes a stage. With
// `known` (N values, 0 free) a case whose value lies in 1 .. KC stays in
// that cluster, also in a split. Returns the 1-based cluster of each case.
std::vector<int> kmeans_partition(const MixtureCases& x, int K, int pass_limit,
                                  const std::vector<int>* known);

// An unstructured normal mixture of K components over p variables:
// fractions, means (p a column), packed covariance matrices and their
// inverses (K blocks of p(p+1)/2), ln det Sigma_j.
struct MixtureFit {
  std::vector<double> fractions, means, cov, inverse, log_det;
};

// FJRATIO: f_j(x_i) / sum_k pi_k f_k(x_i) for case i (0-based) and
// component j (0-based) from the inverses and log determinants; 0 when a
// term's exponent would pass 174.65.
double FJRATIO(const MixtureCases& x, const MixtureFit& fit, int i, int j);

// MIXLOG: the log-likelihood sum_i ln sum_j pi_j f_j(x_i) of the cases,
// ln 0 taken as -174.65, each case's terms less its largest.
double MIXLOG(const MixtureCases& x, const MixtureFit& fit);

// MIXRAND: a random subsample of every cluster of `assignment` (K
// clusters, p variables): marks made positive, each cluster keeps
// INT(m0 + u (min(10 m0, n_j) - m0)) cases by sequential selection (m0 =
// p + 1) and its others are marked -j. Returns 1 (nothing drawn past it)
// when a cluster has fewer than m0 cases, else 0.
int MIXRAND(Run& run, int p, int K, std::vector<int>& assignment);

// One EM fit of the start: fractions from the positive marks of
// `assignment`, then at most 100 iterations, the first M-step over each
// cluster's marked cases, the later ones weighted by the posteriors; it
// stops when L moves less than 1.0E-8 |Lprev| (`Lprev` carries over from
// one start to the next). False when a component covariance cannot be
// inverted (INVSYM with TOL, "SIGMAJ  ").
bool mixture_em(Run& run, const MixtureCases& x, int K, const std::vector<int>& assignment, MixtureFit& fit,
                double& L, double& Lprev);

// A group's component for REASIGN from its pair of moment vectors of
// order n (packed, the means and the constant in the last row): the
// sample moments S and the residual, whose sum is the model's moment
// matrix (raw second moments). The model means and the central covariance
// matrix over the variables at `positions` (1-based, below n).
MixtureComponent mixture_component(const double* S, const double* residual, int n,
                                   const std::vector<int>& positions, double fraction);

// Lays out the iterations of K groups for at most n passes from the first
// partition (N cases, 1-based groups): iteration 1, the partition as the
// assignment and as 0/1 posteriors, its shares as the fractions of column 1.
// Outside `likelihood_mode` (a run with a /SIMULATION section) the
// passes classify the cases.
void mixture_iterations_start(MixtureIterations& s, int K, int n, const std::vector<int>& partition,
                              bool likelihood_mode = true);

// The weights with which group j (1-based) reads the cases in the current
// pass: the first partition's 0/1 in iteration 1, later the posteriors of
// the pass before.
std::vector<double> mixture_group_weights(const MixtureIterations& s, int j);

// The end of a pass, after every group's model is estimated: REASIGN with
// the groups' model-implied means and covariances (each group's fraction
// its weight total over N), its L, shifts and fractions to the history,
// the free parameters (the largest count) kept; from the second iteration
// on the run has converged when L moved at most CONVCR (single precision).
// True when another iteration follows (then counted), false when the
// iterations end: converged, or the n-th done.
bool mixture_pass_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps, int free,
                      MixtureIterations& s);

// Whether this version estimates a MIXTURE= run: the route's name when it
// does not (the unstructured sampler, simulations, known memberships,
// incomplete data, case weights, multilevel and categorical runs, and
// methods other than normal-theory ML), else nullptr.
const char* mixture_route_not_built(const Run& run);

// The 1-based positions of the mixture variables (MixtureVariableList
// after SAMEVRS) among n measured variables; all n when it names none.
std::vector<int> mixture_positions(const Run& run, int n);

// One group at the end of a mixture pass: its sample moments and
// residual (packed, order n, the means and the constant in the last row).
struct MixtureGroupMoments {
  const double* S = nullptr;
  const double* residual = nullptr;
  int n = 0;
};

// The end of a MIXTURE= pass after every group's model is estimated: the
// cases read again from the data unit (IUNIT, NCASEV values a record),
// each group's component its model's means and covariances over the
// mixture variables with its weight total over N as the fraction, then
// mixture_pass_end with `free` parameters. False when the cases cannot
// be read.
bool mixture_groups_end(Run& run, const std::vector<MixtureGroupMoments>& groups, int free);

// The cases of a MIXTURE= run for the /SAVE file of the report of
// `group`: every case read again from the data unit (IUNIT, NCASEV values
// a record) into X (column-major, leading dimension the N cases), and the
// weighted means and standard deviations of the group's first m record
// values, the cases' final posteriors in the group the weights (divisor
// their total, as the group's moments have). The posteriors themselves
// (N x K, a column a group) are run.MixtureRun.history.posterior. False
// when the run has none or a case cannot be read.
bool mixture_saved_cases(Run& run, int group, int m, std::vector<double>& X, std::vector<double>& means,
                         std::vector<double>& sds);

// N case records of M values from `unit` (rewound before and after);
// false when one cannot be read.
bool read_case_records(Run& run, int unit, int N, int M, std::vector<double>& values);

// The end of the iterations of a likelihood-mode run: the summary
// (MIXSUM) of its history, then the line that announces the one more pass
// of the final report.
void mixture_iterations_summary(Run& run, const MixtureIterations& s);

// MIXSUM on its history: the banner, the table of the iterations with the
// fractions of groups 1 .. min(K, 8), then in classification mode the
// kurtosis table, in likelihood mode the log-odds line "C#" of the last
// iteration's fractions against group 1, AIC, BIC and the Schwarz index
// (G9.2 of their single-precision values) and, when asked, the
// posteriors; the fractions (and kurtosis) to the interface file.
void mixture_summary(Run& run, const MixtureHistory& history);

// MIXSMU on its samples: " RESULTS OF" S " MIXTURE SAMPLES" with the shifts
// and fractions of groups 1 .. min(K, 8) per sample, the kurtosis table,
// then the posteriors of the final sample, the empirical assignment
// probabilities (counts / S) and the average ones (sums / S), each with the
// column means as the CP line; every table also to the interface file.
void mixture_samples_summary(Run& run, const MixtureSamples& samples);

// The mixture SEM start (MIXSGMA) on cases in memory: the EM fit of an
// unstructured K-component normal mixture from the k-means partition and
// 999 random subsamples of it (generator seeded 987654321 and restored
// whole afterwards), the solution of the highest log-likelihood kept.
// `sample_cov` (packed) is checked positive definite first (error 26); a
// k-means cluster of at most p cases is error 27; no start without a
// singular component covariance is an error as well. Each error sets
// NERR = 1 and returns an empty fit. `assignment` receives the marks of
// the last start.
MixtureFit fit_mixture_start(Run& run, const MixtureCases& x, int K, const double* sample_cov,
                             std::vector<int>& assignment);

// What MIXGAMA returns for q = K (p* + p + 1) - 1 parameters, block j
// holding sigma_j (packed), mu_j and, for j < K, pi_j: the average Hessian
// A and the average outer product B of the cases' gradients of
// ln sum_j pi_j f_j, the sandwich A^-1 B A^-1 (all packed lower
// triangles by rows, q(q+1)/2) and ln det Sigma_j of every component.
struct MixtureInformation {
  int q = 0;
  std::vector<double> A, B, covariance, log_det;
};

// MIXGAMA: the asymptotic covariance matrix of an unstructured normal
// mixture's parameters (the components' means and packed covariance
// matrices over the variables at `positions`, and their fractions). The
// Sigma_j and A are inverted by INVSYM with TOL ("SIGMAJ  ", "MIXGAM_A");
// a singular one leaves what INVSYM gives.
MixtureInformation MIXGAMA(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps);

// What one sample gives: the groups' shares of the cases and the cases
// whose group changed.
struct MixtureSample {
  std::vector<double> fractions;
  int shifts = 0;
};

// RENUMBR: the drawn groups relabelled to the previous ones, K times the
// largest cell of the cross-table of previous and drawn groups among those
// not matched yet (the first cell scanned on ties; none with the known
// memberships' switch); the cases whose group changes take it. Returns
// the number of such cases.
int RENUMBR(int K, std::vector<int>& assignment, const std::vector<int>& drawn, bool known_switch);

// REASINE on cases in memory: sample `sample` (1-based; the sums start
// anew at the first) of an unstructured mixture run. Each case's
// posteriors under the components (their fractions, means and packed
// covariance matrices over the mixture variables, inverted by INVSYM with
// tolerance 0, "MODLCOVA"), from log densities less the case's largest;
// a new group drawn from them by RANDU (a known member keeps its own);
// RENUMBR; then the counts and sums.
MixtureSample mixture_sample(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                             MixtureSamplerState& state, int sample);

// Lays out n samples of K groups from the first partition (1-based
// groups): sample 1, the partition as the assignment.
void mixture_sampling_start(MixtureSampling& s, int K, int n, const std::vector<int>& partition);

// The end of a sample's pass, after every group is estimated on the
// current assignment: REASINE on the groups' components (each group's
// fraction its share of the cases), the sample's shifts, fractions and the
// groups' normalised kurtosis (K values, from the pass's data) to the
// tables; after the n-th the final posteriors, the counts and the sums.
// True while samples remain (the next one then counted).
bool mixture_sample_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                        const std::vector<double>& kurtosis, MixtureSampling& s);

// A group of an unstructured mixture run as phase 2 reads it for the
// current sample: its component (its means and packed central covariance
// matrix of divisor `weight`, its cases' count, over the mixture
// variables, and `weight` over N as its fraction) and Mardia's normalised
// kurtosis of its cases (the cases the sample assigns to it, read again
// from the data unit), for REASINE and MIXSMU. False when the cases
// cannot be read.
bool mixture_sample_group(Run& run, int group, const double* means, const double* cov, double weight);

// The mixture's log-likelihood sum_i ln sum_j pi_j f_ij of the cases under
// the components, as REASIGN forms it, the tables left as they are.
double mixture_log_likelihood(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                              const MixtureTables& tables);

// Mardia's normalised kurtosis of the cases (N records of M values, the p
// measured ones first) that `assignment` puts in `group`, about `means`
// under the packed covariance matrix `cov` of order p.
double assigned_kurtosis(Run& run, const double* values, int N, int M, int p,
                         const std::vector<int>& assignment, int group, const double* means,
                         const double* cov);

// A classifying MIXTURE= run: group's normalised kurtosis over the cases
// assigned to it in this pass (read again from the data unit), for the
// summary's kurtosis table. False when the cases cannot be read.
bool mixture_classified_group(Run& run, int group, const double* means, const double* cov);

// The end of a classifying pass (mixture_pass_end outside likelihood
// mode): the pass's criterion (minus the mixture's log-likelihood under
// its components) judged by the stop rules, the swap of two groups' labels
// in the first two iterations, a stall when the criterion is clearly worse
// than the best, then REASIGN's classification. The history keeps L, the
// shifts, the fractions and the kurtosis. True when another iteration
// follows.
bool mixture_classification_end(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                                MixtureIterations& s);

// REASINE: one sample of an unstructured mixture run on the groups'
// components that phase 2 left (mixture_sample_group) and the cases read
// again from the data unit (mixture_sample_end); the arrays are not used.
// A case file that cannot be read is error 5 (NERR = 1).
void REASINE(Run& run, double* arrays[10]);

// SAMEVRS: checks that the groups of a mixture or partition run measure
// the same variables in the same order (errors 141 and 142 name the first
// variable one group lacks; NERR = 1) and turns MixtureVariableList into
// positions within that list: those of the listed variables when the VM=
// list names fewer than all (error 143 when none is found), else 1 .. n,
// the constant of a mean structure left out. `a` and `b` are not used.
void SAMEVRS(Run& run, const std::int32_t* lists, std::int32_t* a, std::int32_t* b);

// The saturated model of the two-stage method: `h` variables (the `p`
// model variables, then the auxiliary ones), their means and packed
// covariance matrix (the EM estimates), and whether the means are
// parameters (ANALYSIS=MOMENT). The parameters stand covariance elements
// (packed h) first, then the h means.
struct TwoStageModel {
  int h = 0, p = 0;
  bool moment = false;
  const double* means = nullptr;
  const double* cov = nullptr;
};

// CORREC2: the information matrix per case of the saturated parameters of
// `m` from `d`'s observed values, packed over the P parameters: per pattern
// with Sigma_j^-1 = S over its observed variables, n_j S in the means and
// n_j f_kl f_mn (S_km S_ln + S_kn S_lm) between covariance elements (f 1/2
// for a variance, else 1) for the expected information; with `observed`
// (SE other than FI) the negative Hessian of the log-likelihood instead,
// per case y = S (x - mu): the covariance block y'E_kl S E_mn y - that
// term, the cross block S E_kl y. With `robust` also the mean of the
// products of the case scores (y for the means, y_k y_l - S_kl, halved
// for a variance) into `B`, and the sandwich A^-1 B A^-1 in place of A.
// Both divided by the weight total. Returns 0, or the code of the failed
// inversion of some pattern's Sigma_j ("COREC_S2") or of A ("COREC_OM").
int CORREC2(Run& run, const IncompleteData& d, const TwoStageModel& m, bool observed, bool robust,
            std::vector<double>& A, std::vector<double>& B);

// AUXCOV: under MISSING=TS with auxiliary variables, the auxiliary rows of
// the packed moment matrix `moments` of order n + a (a = NAUX): n is the
// order without them (the constant included, at row n, when n exceeds
// NVOBS), the auxiliary variable k at row n + k. Each element (n + k, c),
// c up to the diagonal, becomes the auxiliary mean when c is the
// constant, else the sum over the `ncases` cases of `cases` (leading
// dimension `ld`, case columns the model variables, then the auxiliary
// ones, a case weight last when NCASEV exceeds NVOBS + a) of
// w (x_aux - mean) (x_c - mean_c) over the weight total less one, only
// cases of a weight above 0 and below the missing mark entering.
// `means` holds the case columns' means. Other modes and runs without
// auxiliary variables leave the matrix as it is.
void AUXCOV(Run& run, const double* cases, int ld, int ncases, int n, const double* means, double* moments);

// TSINFO: the asymptotic covariance matrix per case of the saturated
// moments of the model variables for MISSING=TS, `result` packed over the
// p(p+1)/2 covariance elements, then (ANALYSIS=MOMENT) the p means: the
// model variables' block of the inverse of CORREC2's information (the
// auxiliary variables integrated out), or of the sandwich with
// RobustMode. `room`: the 8-byte slots free; when the work does not fit,
// ERROR 22 (" *** ERROR *** AT LEAST", the integer words short, " MORE
// INTEGER WORDS OF MEMORY ARE NEEDED.") and `room` -1. A singular matrix
// gives ERROR 23 (" *** ERROR *** TWO-STAGE METHOD CANNOT BE USED,
// BECAUSE" and its line) and raises NERR. Returns true on success.
bool TSINFO(Run& run, const IncompleteData& d, const TwoStageModel& m, std::vector<double>& result,
            long long& room);

}  // namespace zav
