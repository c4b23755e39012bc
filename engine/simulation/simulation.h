// Simulation and resampling: the services the job driver and phases 1 and
// 2 call for the random-number generator, the simulated and resampled data,
// the MCMC step, the mixture simulation and the replication summary.
//
// SIMINF (common/simulation_settings.h) holds the settings these routines
// read; the per-variable tables of /SIMULATION lie in the work array. The
// replication summary reads JKOABR, CILEVL and OUTFLG; REPPRT and SIMDEF
// read JPROUT.
//
// Built so far: the uniform generator, the generated missing values, the
// chi and power-method variates, the data generation and its default
// layout, the bootstrap draw and the column statistics of the replication
// summary; the others are declarations only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// FMRGI: `mode` 0 seeds the uniform generator from `seed` (an 8-byte real
// holding an integer, stored unreduced); any other mode returns the first
// state word in `seed` as a checkpoint. Both then refill words 2 ... 102 from
// the first by the Lehmer recurrence and restart the ring, so FMRGI(1, s)
// starts exactly the stream of FMRGI(0, s) (not the continuation of the
// stream before it). The driver seeds once per run with SIMINF.SEED.
void FMRGI(Run& run, int mode, double& seed);

// FMRGK: one uniform deviate in [c, 1 - c'], never 0 or 1.
double FMRGK(Run& run);

// RANDU: u[0 .. n-1] by n successive FMRGK draws; n <= 0 draws nothing.
void RANDU(Run& run, int n, double* u);

// The whole generator state (102 words and the ring position), for callers
// that draw from a seed of their own and must leave the main stream where
// it was: save, reseed with FMRGI(0, own seed), draw, restore.
UniformGeneratorState save_uniform_state(const Run& run);
void restore_uniform_state(Run& run, const UniformGeneratorState& saved);

// SETMIS: makes values of one case missing completely at random and writes
// the case with WRTMIS. Sequential selection over the sample's eligible
// cells (field[j] != 0): p = missing / candidates, one uniform per eligible
// cell while `missing` is positive, u <= p makes the cell MissingDataMark.
// Both counts carry over from case to case, so exactly the starting
// `missing` cells of the sample become missing.
void SETMIS(Run& run, int n, int& missing, int& candidates, int unit, const std::int32_t* field,
            double* values);

// WRTMIS: writes one case of n values in the missing-value layout: records
// of 80 characters, six 13-character slots each (a blank and a 12-character
// field): F12.7 from -999.9999999 to 9999.9999999, E12.5 otherwise, a
// missing value as the missing-value character in the field's fifth place.
void WRTMIS(Run& run, int n, int unit, const double* values);

// KRELAT: 1 when the case meets the condition a R b, a = values[k-1], b =
// the constant when m < 1, else values[m-1]; relation 1 >, 2 <, 3 =, 4 not
// equal; any other relation never holds.
int KRELAT(int relation, int k, int m, double constant, const double* values);

// GENMAR: applies the MAR conditions to the stored sample (n values per
// case, `ncases` cases one after the other) and writes every case with
// WRTMIS. For variable i with fraction[i] > 0, field[i] = relation x
// 1000000 + k x 1000 + m (relation 0: every case is a candidate);
// int(fraction x N + 0.5) of the candidates become missing by selection
// sampling, with WARNING 19 when fewer cases meet the condition. The
// conditions read the values as generated. iwork (the measured-variable
// count) receives the variable numbers for the warning's labels;
// `population` is SIMINF.POPULATION.
void GENMAR(Run& run, const std::int32_t* field, const double* fraction, const double* constant,
            double* sample, int ncases, int n, int unit, int population, int* iwork);

// CHIDIS1: a chi-square variate with df degrees of freedom from uniforms:
// -2 ln u1 for every pair of degrees of freedom, and -2 ln u1 cos^2(2 pi u2)
// for the last of an odd count; two uniforms each term.
double CHIDIS1(Run& run, int df);

// CHIDIS2: the Wilson-Hilferty chi-square df (1 - h + z sqrt(h))^3,
// h = 2 / (9 df), for the standard normal deviate z.
double CHIDIS2(int df, double z);

// GENCHI: the chi and chi-square variates of one case; `codes` holds four
// words a variable (base distribution, modification, modifier
// distribution, modifier transformation). Mode 1: `first` receives the
// standardised values of the variables whose base is chi (code <= 0) or
// chi-square (code >= 3), one after the other; `second` is the deviate
// vector. Mode 2: `first` is the deviate vector; `second` the modifiers,
// one draw (not standardised) shared by the variables of one modifier
// code. Up to 20 degrees of freedom CHIDIS1, above CHIDIS2 with the
// deviate at the variable's position.
void GENCHI(Run& run, const std::int32_t* codes, double* first, double* second, int nv, int mode);

// FUN12: the residuals of Fleishman's skewness (F1) and kurtosis (F2)
// equations at (b, d), c^2 taken from the variance equation.
void FUN12(double b, double d, double skewness, double kurtosis, double& F1, double& F2);

// DECMAT: in the first replication only, the power-method coefficients of
// n variables (coefficients: a(1..n), b(1..n), d(1..n), a = -c) and the
// intermediate correlations replacing the packed target correlations
// (lower triangle by rows), then the Cholesky factor L (A = L L', L lower
// by rows) in place. `normal_part` skips the coefficients: factorisation
// only. Out of range or no convergence is ERROR 402, a factor that cannot
// be made ERROR 401; either raises NERR.
void DECMAT(Run& run, int n, double* packed, const double* skewness, const double* kurtosis,
            double* coefficients, bool normal_part);

// The settings of one group's generation (GENDAT). Arrays are indexed by
// generated variable (NV entries) unless said otherwise; `codes` holds
// four words a variable, `means_divisors` two reals a variable (mean,
// divisor); the missing fields and MAR arrays one entry per written value
// (n). `factors` holds L1 of order u (variables of transformation other
// than 2), then L2 of order v (the power-method variables), packed lower by
// rows; `coefficients` 3v reals (a, b, d). Under POPULATION=MODEL, T holds
// n columns of r coefficients over the generated independent variables,
// `constant_position` is the generated position of V999 (0 none).
struct GenerationSettings {
  int NV = 0;
  int n = 0;
  int ncases = 0;
  int population = kPopulationMatrix;
  const double* skewness = nullptr;
  const double* kurtosis = nullptr;
  const double* factors = nullptr;
  const double* coefficients = nullptr;
  const double* means_divisors = nullptr;
  const double* scale = nullptr;
  const std::int32_t* codes = nullptr;
  const std::int32_t* transformation = nullptr;
  const std::int32_t* missing_field = nullptr;
  const double* mar_fraction = nullptr;
  const double* mar_constant = nullptr;
  double* sample = nullptr;  // n x ncases, with MAR
  const float* thresholds = nullptr;
  const std::int32_t* categorization = nullptr;
  int nthresholds = 0;
  const double* T = nullptr;
  int r = 0;
  int u = 0;
  int v = 0;
  int unit = 0;
  bool mean_structure = false;
  int constant_position = 0;
  double missing_fraction = 0.0;
  bool contaminate = false;  // draw the per-case uniforms F
  double contamination_percentile = 0.0;
  double contamination_factor = 1.0;
  const std::int32_t* interactions = nullptr;  // four words a product term
  const double* interaction_constants = nullptr;
  int interaction_count = 0;
};

// GENDAT's work vectors, slices of WORK: C, D, E, the modifiers, the
// gathered and product vectors of GENCOR (NV reals each), the output vector
// (n reals, also GENMAR's integer work), F (ncases reals).
struct GenerationWork {
  double* C = nullptr;
  double* D = nullptr;
  double* E = nullptr;
  double* modifier = nullptr;
  double* gathered = nullptr;
  double* product = nullptr;
  double* out = nullptr;
  double* F = nullptr;
  int* integers = nullptr;
};

// GENDAT: the ncases cases of one group's replication, written to s.unit
// (default layout, or the missing-value layout under MISSING or MAR).
void GENDAT(Run& run, const GenerationSettings& s, const GenerationWork& w);

// INTSIMT: for each product term (records of four words: the positions of
// the two factors in words 2 and 3, of the product in word 4), the product
// less the term's constant.
void INTSIMT(const std::int32_t* records, const double* constants, int count, double* e);

// The default layout's field for one value: F12.7, else F12.d with the
// largest d < 7 that fits, else E12.5.
std::string default_layout_field(double value);

// The default layout: six values a record, each a blank and its field.
void write_default_records(Run& run, int n, int unit, const double* values);

// compile_simulation_format: compiles the /SIMULATION FORMAT once for the
// job, for the IVB values of a case, into run.SimulationFormat (the
// reader's table and the fields' letters; the job's warning not yet
// given). False after a format error, whose lines GETFMT wrote.
bool compile_simulation_format(Run& run);

// One field of the FORMAT layout: `letter` (D, E, F, G, I) of width w, d
// decimals and scale factor `scale`, as gfortran writes it; a value the
// form cannot hold falls back within the width to F with fewer decimals,
// then to Ew.(w-7); asterisks when nothing fits.
std::string format_layout_field(double value, char letter, int w, int d, int scale);

// The FORMAT layout: the n values of a case placed by the compiled table,
// its records written in turn (records the table skips as empty lines).
// The first case that holds asterisks prints, once a job and ungated, an
// empty line, " *** WARNING *** SOME SIMULATED VALUES DO NOT FIT THE
// SIMULATION FORMAT" and 17 blanks + "AND ARE READ BACK AS MISSING VALUES.".
void write_format_records(Run& run, int n, int unit, const double* values);

// A simulated or drawn case in the job's layout: the FORMAT layout when a
// /SIMULATION FORMAT was compiled, else the default layout, or, while the
// replication's cases are kept in memory for this unit, into the store.
void write_case_records(Run& run, int n, int unit, const double* values);

// The value the free-format data input reads back from a value's default
// layout field, under the missing-value character `missing_char`.
double default_layout_read_back(double value, int missing_char);

// The replication's cases kept in memory (run.ReplicationCases): from
// start_case_store on, the default records of `unit` go to the store;
// end_case_store stops collecting and, when cases were kept, defers the
// unit's records (written from the store should the file be used after
// all, from the unit's position then, which is left at the first case the
// data input has not taken: units.h), or without `defer` writes them at
// once; the data input takes the cases from the store.
void start_case_store(Run& run, int unit);
void end_case_store(Run& run, bool defer);

// TRAP: the bootstrap sample of b cases from the ncases records of v reals
// on the case copy (from the group's first), written to out_unit in the
// job's layout (write_case_records), drawn cases in ascending order. `draws` holds b reals (the
// deviates, then the case numbers in their storage); `buffer` v reals.
void TRAP(Run& run, int ncases, int b, int v, double* draws, double* buffer, int copy_unit, int out_unit);

// A range of columns (1-based, inclusive) of the replication matrix.
struct ColumnRange {
  int first = 0;
  int last = -1;
};

// The rows row0 .. row0 + nrows - 1 of the ncol columns of a replication
// matrix (leading dimension ld) that SUMSTT summarises.
struct ReplicationRows {
  const double* matrix = nullptr;
  int ld = 0;
  int row0 = 0;
  int nrows = 0;
  int ncol = 0;
};

// SUMSTT's results, vectors of NCOL reals; `present`, N (S entries) and
// COUNT (20 entries) over the model statistics.
struct ColumnStatistics {
  double* mean = nullptr;
  double* sd = nullptr;
  double* skew = nullptr;
  double* kurt = nullptr;
  double* lower = nullptr;
  double* upper = nullptr;
  int* present = nullptr;
  int* N = nullptr;
  int* COUNT = nullptr;
};

// SUMSTT: the summary of each column of `rows`: the first 20 of the S model
// statistics are tail probabilities (-1 not applicable, COUNT those above
// alpha = pct / 100), the others and the standard-error columns `se` carry
// -9 when not applicable. `first` marks every statistic present and drops
// those without a value; a later call summarises the present ones only.
// `values` is work of nrows reals.
void SUMSTT(const ReplicationRows& rows, double* values, double pct, int S, bool first, const ColumnRange* se,
            int nse, ColumnStatistics& out);

// The group's inputs of SIMDEF and SIMUL: the per-variable arrays of
// /SIMULATION as SIMSYN left them (NSIMVAR entries; the MAR fractions and
// constants are reals that need not be aligned, read by copies), the
// matrix population's packed moments of order `moment_order` with its
// means (nullptr without a /MEANS section), the model population's reduced
// form (A' = ((I - B)^-1 Gamma)', N x M column-major) and Phi's codes and
// values, and the 8-character names of the measured variables.
struct SimulationInputs {
  const double* skewness = nullptr;
  const double* kurtosis = nullptr;
  const double* means_constant = nullptr;
  const std::int32_t* distribution = nullptr;
  const std::int32_t* transformation = nullptr;
  const std::int32_t* selection = nullptr;
  const void* mar_fraction = nullptr;
  const void* mar_constant = nullptr;
  const double* moments = nullptr;
  int moment_order = 0;
  const double* means = nullptr;
  const double* reduced_form = nullptr;
  const std::int32_t* isp = nullptr;
  const double* phi_free = nullptr;
  const double* phi_fixed = nullptr;
  const char* labels = nullptr;
  // The categorisation: the thresholds, and per generated variable its
  // packed word start x 100 + count (0: not categorised; the start counts
  // from the first threshold); null when the group categorises nothing.
  const float* thresholds = nullptr;
  const std::int32_t* categorization = nullptr;
};

// PNTCAT: the categorisation thresholds of the ng generated variables: two
// empty lines, "  CATEGORIZATION THRESHOLD", an empty line, then for each
// variable whose packed reference (start x 100 + count) is not 0, 5 blanks,
// its label (SNGLAB of labels[i] in `label_kind`), ":" and its thresholds
// from `thresholds` (start counted from 1) in F8.4, 15 a line; to the
// listing and, while it is on, the interface file.
void PNTCAT(Run& run, const float* thresholds, const std::int32_t* references, const int* labels,
            int label_kind, int ng);

// SIMDEF: prints the simulation definitions of the current group (also to
// the interface file as ">SIMULATION DEFINITIONS"), the univariate
// characteristics of the generated variables and, for a matrix population,
// its correlation matrix; keeps the group's settings, means, scales and
// correlation matrix in run.SimulationGroups for the replications. A chi
// base with the power method or a function, or a zero variance of a model
// population, raises NERR.
void SIMDEF(Run& run, const SimulationInputs& in);

// SIMUL: the data of the current group's replication SIMINF.CURREP:
// reseeds the generator from SEED in replication 1 (group 1) and
// checkpoints it into SEED otherwise; for a jackknife leaves out case R of
// the case copy; else opens the data file on the simulation unit
// ("SIMZAV.DAT" in the private folder without SAVE, prefix + ".DAT" or
// "SIMDAT.DAT" concatenated, SIMGEN's name separated), writes the
// bootstrap sample (TRAP, `work` holding the case buffer and the draws) or
// the generated sample (GENDAT, prepared in the first replication), and
// leaves the unit at the group's first record as the group's data unit.
// `room` (words of `work`) becomes -1 on a shortage; failures raise NERR.
void SIMUL(Run& run, const SimulationInputs& in, double* work, int& room);

// SIMGEN: `name` holds the prefix of `length` characters (blank: "SIM");
// appends R in d digits, d >= 3 the smallest with replications < 10^d, and
// ".DAT"; length grows by d.
void SIMGEN(std::string& name, int& length, int replications, int R);

// JACKNI: the case copy becomes the group's data unit and case R the only
// deleted case.
void JACKNI(Run& run, int R);

// PARTIT: groups[i] = int(G u_i) + 1 for the n cases in order, one RANDU
// deviate a case, so every case falls in one of the groups 1..G.
void PARTIT(Run& run, int G, int n, std::int32_t* groups);

// CHKINIT: when any free Phi, Gamma or Beta start value has absolute value
// exactly 9999, error 24 through the gate (" *** ERROR *** POPULATION=MODEL,
// BUT SOME MODEL PARAMETERS HAVE NO" / "INITIAL ESTIMATES.") and NERR set to
// 1. The value blocks hold `nphi`, `ngamma` and `nbeta` free values.
void CHKINIT(Run& run, const double* phi, int nphi, const double* gamma, int ngamma, const double* beta,
             int nbeta, int unit);

// The cases of a model-based bootstrap, handed to `model_bootstrap_cases`.
struct ModelBootstrapInputs {
  int ncases = 0;
  const double* cases = nullptr;  // ncases x p (and more), column-major, leading dimension ld
  int ld = 0;
  int p = 0;                                  // model variables, in model order
  const std::int32_t* positions = nullptr;    // p: each variable's place (from 1) in the output record
  int record_length = 0;                      // the case copy's reals a record
  const double* means = nullptr;              // p sample means
  const double* S = nullptr;                  // packed sample covariances, then (mean flag) p means
  const double* difference = nullptr;         // target less S, same layout
  bool mean_flag = false;                     // centre on the target means
  int variant = 0;                            // MBB variant for incomplete data (0: S's observed block)
  int npatterns = 0;                          // 0: complete data
  const std::int32_t* observed = nullptr;     // npatterns x p flags, pattern by pattern
  const std::int32_t* pattern_end = nullptr;  // npatterns: the pattern's last case (from 1)
  // Variants 1 and 2: a record a pattern, the count, the p sums and the
  // packed cross-product sums of order p (1 + p + p(p+1)/2 reals).
  const double* pattern_records = nullptr;
  const double* weights = nullptr;  // case weights, or none
  bool case_robust = false;         // weights are case-robust: times weight_scale
  double weight_scale = 1.0;
  // Case weights: the weight variable's place (from 1) in the output
  // record, which receives 1 (the written cases carry their weights).
  int weight_position = 0;
  // A correlation structure (S the correlations): p standard deviations
  // that standardise the centred values before T and scale z back.
  const double* scales = nullptr;
  int unit = 0;  // the case copy, written from its current position
  // Out, when given: the cases written (a pattern without its case weight
  // writes none).
  int* written = nullptr;
};

// model_bootstrap_cases: writes every case, transformed pattern by pattern
// by T = R_S^-1 R_Sigma of the observed blocks of S and of the target
// (difference + S), to the case copy: model positions the transformed
// values, missing ones MissingDataMark, others 0. Returns 0, or 1 after
// ERROR 28 (" *** ERROR *** MODEL-BASED BOOTSTRAPPING CANNOT BE DONE
// BECAUSE" and 15 blanks + the sample's or the model's "COVARIANCE MATRIX
// IS NOT POSITIVE DEFINITE."). Incomplete data: variant 0 takes the
// observed blocks of S; variant 1 each pattern's own covariances (divisor
// its count; "FOR ONE OR MORE PATTERNS," before the sample's line) and
// centres its cases on its own means; variant 2 the observed blocks of
// BBSVKH's Sigma* as T, with the pattern means ("OF A SINGULAR MATRIX.",
// or "OF FAILURE TO CONVERGE." with -1). The cases go back on the sample
// means (or the target's under the mean flag).
int model_bootstrap_cases(Run& run, const ModelBootstrapInputs& in);

// model_bootstrap_sample: after the first estimation of a model-based
// bootstrap of one group, the kept sample (run.MbbSamples[0]) transformed to the model
// covariance `sigma` (packed, order p, S's layout) replaces the case copy
// the replications draw from, and KNNN becomes its case count. Under the
// kept sample's mean structure S and `sigma` are raw moments whose last
// row (the constant V999's) holds the means, and the cases are carried to
// the model's covariances and means. Returns
// model_bootstrap_cases' status; 1 also when no sample was kept.
int model_bootstrap_sample(Run& run, int p, const double* S, const double* sigma);

// model_bootstrap_group: after the estimation of a model-based bootstrap
// of several groups on their samples, group g's kept sample carried to its
// model moments S + `residual` (the residual Sigma - S, packed, order p,
// S's layout) onto the case copy after the groups before it (group 1's
// from its start). Nothing outside the user's model's estimation of such
// a run, or after an error; a failure marks the bootstrap impossible (MBB
// -9999).
void model_bootstrap_group(Run& run, int g, int p, const double* S, const double* residual);

// GETOBS: full (m x m, column-major) = the block of the m variables
// `observed` (0-based) of the packed symmetric `packed_matrix`.
void GETOBS(int m, const int* observed, const double* packed_matrix, double* full);

// GDOTADD: for the q = p(p+1)/2 distinct elements of a symmetric p x p
// matrix with their vec positions `pairs` (two a element, from 1, the
// second 0 on the diagonal), H(j, i) += s w_j (sum of K(x, y) over the
// positions x of element j and y of element i), w_j 2 for a diagonal
// element and 1 otherwise. K is p2 x p2 (p2 = p^2) and H q x q, both
// column-major.
void GDOTADD(int q, int p2, const int* pairs, double s, const double* K, double* H);

// BBSVKH: the matrix Sigma* (packed, order p) of the third model-based
// bootstrap variant for incomplete data, whose observed blocks transform
// each pattern's cases: the root of sum_j n_j (A_j Sigma* B_j Sigma* A_j -
// A_j) by Newton steps from the identity, A_j the inverse of the target's
// (packed, order p) observed block and B_j the pattern's covariance from
// its record on `unit` (read from its start: the count, the p sums, the
// packed cross-product sums of order p). `observed` holds p flags a
// pattern. A step whose absolute values sum to s is scaled by 1/max(1, s);
// the root is reached when s <= 0.0001 (Sigma* then the point before the
// step). Returns 0; 1 for a singular target block or Hessian (INVSQM's
// line printed), or a short record; -1 after 100 steps.
int BBSVKH(Run& run, int p, int npatterns, const std::int32_t* observed, const double* target, int unit,
           double* sigma_star);
// The same from the patterns' records in memory, one after the other.
int BBSVKH(Run& run, int p, int npatterns, const std::int32_t* observed, const double* target,
           const double* records, double* sigma_star);

struct CaseLoopData;

// model_bootstrap_refusal: the line naming the route of the model-based
// bootstrap that is not transformed, for the p variables of the selection
// list of the data pass `d` (a moment analysis's V999 left out by the
// caller): CV, RA or RM analyses with generated or product variables, or
// structure 3 in a computed order; incomplete data with case weights, or
// whose pattern-sorted cases were not kept; a mean structure other than
// the moment analysis's. Null for a route that is transformed.
const char* model_bootstrap_refusal(const Run& run, const CaseLoopData& d, int p);

// keep_model_bootstrap_sample: the sample of group g of a model-based
// bootstrap (its data pass `d`), kept for the transformation that follows
// its estimation (the case matrix does not outlive the data pass): the
// p model variables of complete raw data, with a mean structure only that
// of the moment analysis (V999 last), or of incomplete data the
// pattern-sorted cases the case loop kept (d.KeepSorted) with the MBB
// variant; a case-robust group's cases (CROBUST, or the simulation's CR)
// with their weights and the weight scale, or with case weights (WT=)
// their weights and the weight variable's place. Returns 0; 1 after the note naming a route not transformed
// (NERR + 1).
int keep_model_bootstrap_sample(Run& run, const CaseLoopData& d, int g);

// model_bootstrap_population: the model-based bootstrap of a matrix
// population: the complete cases of group g's data pass `d` (their p model
// variables, sample covariances d.Moments) carried to the population's
// packed covariance matrix `target` (order p) on the case copy (after the
// groups before it), which the replications draw from; with one group
// KNNN becomes the case count. Returns model_bootstrap_cases' status.
int model_bootstrap_population(Run& run, const CaseLoopData& d, int g, int p, const double* target);

// JAKBOO: copies the group's KNNN raw cases of IVB values from IUNIT (read
// by IFMT: 1 free format, 2 the compiled `format`, else unformatted) to the
// case copy, one unformatted record each, leaving out the deleted cases;
// KNNN becomes the count copied. A case that cannot be read ends the copy
// with ERROR 47 and NERR + 1. `buffer` holds IVB reals, `record` is the
// readers' record buffer.
void JAKBOO(Run& run, double* buffer, const std::int32_t* format, std::string& record);

// MCSTEP: n uniforms u(i) into `next`, then next(i) = cur(i) + (2u(i) - 1)
// x SIMINF.TUNE.
void MCSTEP(Run& run, const double* cur, double* next, int n);

// MCCHEK: group g's Wishart log term of the proposal (S the sample and
// D + S the model covariance matrix, packed, order p; under ML, method 3,
// with `sigma_inv` given, that inverse and run.LogDetSigma, otherwise
// Sigma inverted here as "MCMC_MAT"), added to the step's running total; at the last of
// `ngroups` groups the Metropolis decision in run.McmcAccepted (run.LogDetS
// holds each group's log|S|). A step some group could not evaluate is
// rejected; the first evaluated one after the burn-in sets the reference;
// 1000 rejections in a row stop the chain with a warning.
void MCCHEK(Run& run, int p, const double* D, const double* S, int g, int method, int R,
            const double* sigma_inv, int ncases, int ngroups);

// SIMMIX: the group sizes of a mixture simulation over the NGRDEF groups.
// `mode` 1 (once a job): each group's proportion n_g / N of the total N
// of the groups' sample sizes (the 16th group count word). `mode` 2 (at
// the start of every pass): N deviates, each case to the first group g <
// G whose cumulative proportion is at least its deviate, else to group G;
// the counts become the groups' sample sizes. A group left with fewer
// than 2 cases fails the pass: ungated, " *** ERROR *** THE MIXTURE DRAW
// LEFT GROUP" + g(I3) + " WITH FEWER THAN 2 CASES." and NERR + 1. `nmix`
// and `work` are not used.
void SIMMIX(Run& run, int mode, int nmix, double* work);

// One block of the replication summary's tables (REPPRT): kind 1 the
// model statistics (`order` the numbered list, `ncol` of them), 0 the
// kurtoses, 2 parameters (`labels` two 4-character cells a column), -2
// effects, 3 R-squares, 4 a covariance matrix of `nvariables` variables
// (`variables` ascending, `order` the written position of each); `first`
// is the block's first column (0-based) in the result vectors.
struct SummaryBlock {
  int kind = 2;
  int first = 0;
  int ncol = 0;
  const char* labels = nullptr;
  const int* variables = nullptr;
  int nvariables = 0;
  const int* order = nullptr;
};

// REPPRT: the block's table in chunks of 5 columns (LINESIZE 80) or 10:
// its header, then N and COUNT > level (model statistics), MEAN, and with
// more than one row STANDARD DEV., with more than two SKEWNESS (G1) and
// KURTOSIS (G2), then the LOWER and UPPER pct% points; to the report and
// the open interface record.
void REPPRT(Run& run, const SummaryBlock& b, const ColumnStatistics& st, double pct, int nrow);

// LABEL4: the 4-character label of measured variable `number`: "V" and at
// most the last three digits ("  V5", " V12", "V123", "V234").
std::string LABEL4(int number);

// REPSUM's inputs: R the replications expected, RECVAR's group records, the
// groups' code blocks (ISP of each group, ISG and ISB after it), the names
// of the free parameters of all groups (8 characters each), and the work
// area of `room` words that holds the replication matrix and its vectors.
struct ReplicationSummaryInputs {
  int R = 0;
  const std::int32_t* lists = nullptr;
  std::vector<const std::int32_t*> codes;
  const char* names = nullptr;
  double* work = nullptr;
  std::int64_t room = 0;
};

// REPSUM: the summary over replications of the /OUTPUT data file: one pass
// per method code with estimates (ascending), the summary over all
// replications and, when both occur, over the successes and the failures;
// each also a text record of the interface file. A work area short of its
// need is ERROR 109 and no summary; it and a file that cannot be read
// raise NERR.
void REPSUM(Run& run, const ReplicationSummaryInputs& in);

}  // namespace zav
