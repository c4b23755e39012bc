// The steps of the one-group estimation phase SAVE3S and the state they
// share (inside the estimation only). The phase's order is in SAVE3S
// (one_group_phase.cpp): its entry, the method loop with the full pass
// set-up and the pass set-up, the iteration loop (one_group_iteration.cpp),
// the ML evaluation of an LS solution, the statistics stage and the report
// block after convergence (one_group_results.cpp), the follow-up decisions
// and the exit. The steps after convergence take the group's state as it
// is for the current group, so the several-group phase can run them per
// group.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"
#include "estimation/estimation.h"
#include "estimation/pass_context.h"
#include "estimation/threshold_route.h"
#include "robust/corrected_statistics.h"

namespace zav {

struct InfoutArguments;

// The phase's own scratch unit (the data as read); unit 19 belongs to the
// driver's model state.
constexpr int kPhaseScratchUnit = 41;

// The listing switch (OUTFLG item 18), made negative for passes that print
// nothing.
inline std::int32_t& listing_switch(Run& run) { return run.item(OUT_LISTING); }

// What the phase's steps share for one call: the sizes, the pass state and
// its work slices, the correction terms of correlation structures and of
// heterogeneous kurtosis, the method range and the switches that the
// steps set for the ones after them. Pointers into the record are handed
// to the kernel (p.ct), so it is neither copied nor moved.
struct OneGroupPhase {
  OneGroupPhase(Run& run, EstimationArrays& arrays);
  OneGroupPhase(const OneGroupPhase&) = delete;
  OneGroupPhase& operator=(const OneGroupPhase&) = delete;

  EstimationArrays& a;
  int NV = 0, NV2 = 0, NP = 0, NCON = 0, NB = 0;
  // The nonlinear equality constraints that border the final pass (the
  // optimizer's mode 1); NCON counts them, the iterations hand 0 rows.
  int nonlinear_rows = 0;
  // The grouped continuous model's thresholds estimated with the user's
  // model (AGLS, ANALYSIS=CM): their count, the pass's parameter vectors
  // with room for them, and the caller's vectors they return to.
  int thresholds = 0;
  // A group of several on their thresholds' route: its thresholds, which
  // follow its moments in its weight block (the phase's vectors hold
  // them; `thresholds` stays 0).
  int route_thresholds = 0;
  // LS, GLS or ML alone of the grouped continuous model with means: the
  // latent responses' means, 0, are no moments of the fit (the thresholds
  // carry the locations), as on the thresholds' route.
  bool latent_means = false;
  ThresholdParameters threshold_vectors;
  double* caller_CE = nullptr;
  float *caller_PMIN = nullptr, *caller_PMAX = nullptr;
  const float* caller_C = nullptr;
  const float* caller_CC = nullptr;
  // The constraints of the model's parameters, and the /TCONSTRAINTS rows
  // that join them in the AGLS pass (NCON is their sum there).
  int model_constraints = 0, threshold_constraints = 0;
  // The AGLS pass's sample thresholds (the residuals are taken against
  // them) and each item's number of thresholds, once its set-up ran.
  std::vector<double> sample_thresholds;
  std::vector<std::int32_t> threshold_counts;
  long long NBP = 0;
  int unit1 = 0;              // the job's scratch unit (information matrix)
  bool independence = false;  // the independence model's pass
  bool skip_runs = false;     // a replication run: failures skip instead of ending the phase
  PassContext p;
  double* scratch = nullptr;  // the work area past the pass slices
  // The within group of an ML pair: its variables' model-based intraclass
  // correlations for the report (empty: none).
  std::vector<double> intraclass;
  long long scratch_room = 0;
  // A correlation structure (ANALYSIS=CORRELATION): the model moments keep
  // a unit diagonal by solving for the error parameters, and the function,
  // gradient and information carry the correction terms of the diagonal.
  bool correlation_model = false, correlation_terms = false;
  CorrectionTerms correlation_ct;
  std::vector<double> ct_ccor, ct_gcor, ct_x, ct_delta, ct_d, ct_e, ct_work;
  // Heterogeneous kurtosis (HKGLS, HKRLS); see kurtosis_terms.
  std::int32_t kano = 0;
  bool kurtosis_run = false;
  CorrectionTerms kurtosis_ct, kurtosis_derivatives;
  std::vector<double> hk_pairs, hk_delta, hk_d, hk_e, hk_work, hk_mean_weight;
  bool hk_pass = false;
  // The independence model's degrees of freedom as the fit statistics
  // settled them, for the fit summary of the report.
  int independence_df = 0;
  bool record_written = false;
  int p_vars = 0;
  int NPC = 0, NSTEP = 0, NCORNER = 0;
  bool ok = true;
  bool skip = false;            // skip every later method to its report block
  std::vector<double> entry_w;  // the weight vector as it came in (RGLS)
  bool singular = false;        // S is singular
  int first = 1, last = 0, stepm = 1;
  int evaluation_mode = 0;  // 1 in the ML evaluation of an LS solution
  // The central residual and weight of a moment-form group (LS, GLS).
  bool central_means = false;
  std::vector<double> central_r, central_w, central_work;
  // The constant among the variables: its own moment is no datum.
  bool constant_variable = false;
  // The distribution-free pass: its derivative and residual slices, the
  // sweep of the fourth-order moments at the pass's first turn, and a
  // weight that could not be swept.
  std::vector<double> adf_delta, adf_d, adf_e, adf_residual;
  bool adf_sweep = false, adf_failed = false;
  // A latent interaction model, fitted by LS to the second- and the
  // third-order moments (one_group_interaction.cpp): the product-pair
  // table, the product means, third central moments and total effects of
  // the current values, the residuals of the third-order moments, which
  // follow the NV2 residuals of the extended vector, and the marks of the
  // product (co)variances, which the step leaves to INTPH2.
  bool interaction = false;
  std::vector<std::int32_t> int_pairs, int_flags;
  std::vector<double> int_ximean, int_phi3, int_total, int_residual, int_weight;
  // The LS fit's robust inputs at the estimates (interaction_statistics):
  // the extended moments' derivative matrix (int_m rows by columns) and
  // Gamma (packed) without the constant's moment, the swept parameter block
  // and the chi-square base (n - 1) e'e that the scaled statistics scale.
  int int_m = 0;
  bool int_distribution_free = false;  // int_weight holds Gamma^-1, not I
  std::vector<double> int_delta, int_gamma, int_swept;
  // The variances of the measured variables (divisor n - 1), whose
  // products weigh the independence model's covariance residuals.
  std::vector<double> int_variances;
  // Of several groups, in the first group's phase: the groups' independence
  // weights stacked as the robust inputs' moments are.
  std::vector<double> int_stacked_independence;
  double int_base = 0.0;
  // The LS sandwich (packed, unscaled: the standard errors are its
  // diagonal over n - 1), the covariance the Wald test reads.
  std::vector<double> int_covariance;
  // The covariance matrix of the estimates the report reads (the final
  // matrix with the sandwich in its parameter block).
  std::vector<double> int_report_covariance;
  // Of several groups, in the first group's phase: the run's LS sandwich
  // over all the groups' parameters (packed, unscaled), in the printed
  // sign of the Beta parameters, which the Wald tests read.
  std::vector<double> int_run_covariance;
  // CV=M: the moments' weight matrix of order p* + p as the case loop gave
  // it, kept to be turned into the weight of the fitted coefficients at
  // each turn, and the delta method's scratch.
  std::vector<double> cv_gamma, cv_jacobian, cv_work;
  bool cv_model_weight = false;
  // OP=REDUCED: the elimination of the constraints, and whether the bounds
  // are held in its reduced order.
  ReducedSpace reduced;
  bool bounds_reduced = false;
  // MISSING=ML: the incomplete data and their likelihood values.
  bool missing_ml = false;
  IncompleteMl ml;
  // The robust statistics of the pass (robust_stage): their kind for the
  // fit statistics and the report (0 none, 1 Satorra-Zavezed) and the
  // sandwich covariance matrix of the estimates in the printed signs
  // (packed; empty when none was formed), and the same matrix in the signs
  // of the stored estimates, for functions of those estimates.
  int robust_kind = 0;
  std::vector<double> robust_cov, robust_cov_stored;
  // The GLS factor means of the potential structured means test (empty
  // when the test did not run).
  std::vector<double> factor_means;
  // The LS sandwich's middle matrix of the ML evaluation at the LS
  // estimates (packed, NP), kept for the LM test of the constraints.
  std::vector<double> ls_middle;
  // The lower-bound stages of a covariate model (RELINF.RELSTAGE 1 to 5):
  // whether the model has them, the first stage's estimates, and its
  // iteration count and history, which the report of the last stage shows
  // (the stages between re-estimate with other loadings).
  bool reliability_stages = false;
  // PLS: 3 while only the coefficients among factors move from the
  // composite estimates, else 2; P the factor correlations CALPLSC left.
  int pls_stage = 2;
  std::vector<double> pls_P;
  // PLSE2: W0 = L P L' with S's diagonal, whose inverse is the weight
  // matrix of its passes.
  std::vector<double> pls_W0;
  std::vector<double> stage_estimates;
  int stage_count = 0;
  std::vector<float> stage_history;
  // A moderation analysis: the model and robust standard errors of the
  // moderated regression of the pass, in parameter order, for the report.
  std::vector<double> moderation_se, moderation_rse;
  // The R-squares of the ML fit's moderator equations (NDV + NDF entries;
  // empty after an LS pass).
  std::vector<double> moderation_rsquared;
};

// The bounds of a reduced-gradient pass back in their natural order.
void natural_bounds(OneGroupPhase& s);

// The work of the correction terms (correlation structure, heterogeneous
// kurtosis) for the group current in BWVARS and s.NP parameters, handed to
// the kernel through s.p.ct.
void correction_terms(Run& run, OneGroupPhase& s);

// The passes of one method m: the method code of the pass running, the
// elliptical pass, the iteration limit and the stop switch.
struct MethodPass {
  int m = 0;
  int method = 0;
  int elliptical = 0;
  int limit = 0;
  bool stop = false;
};

// How the iteration loop of a pass ended.
enum class IterationEnd { Converged, Failed };

// PLS: the composite estimates of the group (and PLSE2's W0), from which
// its passes start; false (with the lines and NERR) when they cannot be
// formed.
bool composite_estimates(Run& run, OneGroupPhase& s);
// PLS: the weight matrix of `method` at the current estimates, Sigma left
// as the residual; under PLSE2 the inverse of W0 whatever the method.
void pls_stage_weights(Run& run, OneGroupPhase& s, int method);

// A latent interaction model of one group (F products with the
// third-order records of INT3FL or of the job): interaction_setup sizes
// its state and makes the function of the pass the extended LS function
// e'e over the central second-order moments, the means and the
// third-order moments; interaction_gradient gives its gradient and
// information through ADFSUB (the third-order rows by INTDRV) and holds
// the product (co)variances out of the step.
void interaction_setup(Run& run, OneGroupPhase& s);
// ML and GLS have no fit of the third-order moments: the job's interaction
// mode stays 0 with them, the products' moments would be left out and the
// product's disturbance variance would be a free, unidentified parameter.
// Such a model is refused with ERROR 424 and NERR; false then.
bool interaction_method_check(Run& run);
// The case-robust statistics of a latent interaction model: each group by
// LS under CROBUST= or HU= (its sandwich and residual-based statistic on the
// robust moments' Gamma, extended by the third-order moments), also
// followed by AGLS in that Gamma's inverse.
bool interaction_case_robust(const Run& run);
void interaction_gradient(Run& run, OneGroupPhase& s, const MethodPass& mp);
// Where a group's interaction gradient and information go: the group
// weight o, the gradient -o dF (h), the information 2 o Delta'Delta (H,
// packed with row i shifted by shift i) and the group's status codes, of
// which the product (co)variances get 50.
struct InteractionTarget {
  float o = 0.5f;
  double* h = nullptr;
  double* H = nullptr;
  int shift = 0;
  std::int32_t* inn = nullptr;
};
void interaction_group_gradient(Run& run, OneGroupPhase& s, bool stop, const InteractionTarget& t);
// The group's gradient and information of the pass's method: LS, or in
// the AGLS pass (method 4) e' Gamma^-1 e with Gamma of the extended
// moments, swept at the pass's first turn; false (adf_failed set) when
// that Gamma is singular or not at hand.
bool interaction_pass_gradient(Run& run, OneGroupPhase& s, int method, bool stop, const InteractionTarget& t);
// The group's extended LS function e'e at the current values (the
// residuals left in a.Sigma and int_residual).
double interaction_group_value(Run& run, OneGroupPhase& s, int k);
// The extended moment vector without the constant's own moment: its
// residual (central form), derivative rows and fourth-order rows and
// columns are left out, so m = NV2 - 1 + N3RD.
struct ExtendedMoments {
  int m = 0;
  std::vector<double> e, delta, gamma;  // m; m x NP by columns; packed m
};
// The group's extended moments at its final turn (its derivatives as the
// last gradient left them) with Gamma of its cases; false without them.
// With `gamma`, Gamma with the constant's row (packed, NV2 + N3RD) is
// appended to it.
bool interaction_group_moments(Run& run, OneGroupPhase& s, ExtendedMoments& x,
                               std::vector<double>* gamma = nullptr);

// A latent interaction model of several groups by LS
// (several_group_interaction.cpp). The route's settings: F products
// without V products, METHOD=LS (with ROBUST) or METHOD=AGLS (LS, then
// AGLS), ANALYSIS=MOMENT, complete data, no elliptical or case-robust
// statistics; V products alone (variables of the data) by any method.
bool several_group_interaction_built(const Run& run);
// The group's interaction state (interaction_setup).
void several_group_interaction_setup(Run& run, OneGroupPhase& s);
// The current group's interaction counts (INTCNT), which the run holds for
// one group at a time.
void several_group_interaction_current(Run& run, const OneGroupPhase& s);
// One group of the run's interaction statistics: its number, its first
// free parameter's place k0, its free count and GroupWeight.
struct InteractionGroup {
  int g = 0, k0 = 0, np = 0;
  float weight = 0.0f;
  OneGroupPhase* s = nullptr;
};
// After the joint LS fit: the sandwich covariance of the estimates from
// the swept H (each group's block into its int_covariance, the standard
// errors into se), and the residual-based chi-square of the stacked groups
// (returned; -9 when it cannot be formed).
double several_group_interaction_statistics(Run& run, std::vector<InteractionGroup>& groups, double* H,
                                            int* KD, const float* C, int NP, int NCON, double* se,
                                            const char* names);
// With ROBUST, after several_group_interaction_statistics: INTROB's traces
// of U Gamma over the stacked groups for the scaled and adjusted
// statistics, the residual-based statistic `chi` (the model's), and each
// group's block of the run's sandwich as its robust covariance; the robust
// kind (1, or 0 without the kept inputs).
struct RobustGroup;
int several_group_interaction_robust(Run& run, std::vector<RobustGroup>& groups, int NP, double chi);
// The Wald tests of the run's LS fit of an interaction model read the
// run's sandwich in V's parameter block (packed over NP + NCON + 1) in
// place of the inverse information; other methods keep it.
void several_group_interaction_wald_covariance(const OneGroupPhase& first, int method, int NP,
                                               std::vector<double>& V);
// The LS chi-square base the scaled statistics scale: for an interaction
// model sum_g (n_g - 1) e_g'e_g, else `chi`.
double several_group_interaction_base(const OneGroupPhase& first, double chi);
// The degrees of freedom the groups' third-order moments and product
// (co)variances add.
int several_group_interaction_df(const std::vector<InteractionGroup>& groups, Run& run);
// After the LS fit of an interaction model, in place of the ML evaluation
// of an LS solution: Gamma, the covariance of the cases' extended moment
// vectors (INTFRTH); the LS sandwich standard errors H^-1 (Delta' Gamma
// Delta) H^-1 / (n - 1) by HLS on the final swept matrix; and the
// residual-based chi-square (n - 1)(e' Gamma^-1 e - b' V b), b = Delta'
// Gamma^-1 e, V the inverse of Delta' Gamma^-1 Delta under the equality
// constraints (Browne, 1984, eq. 2.20), over the parameters that are not
// functions of others. Without the cases the errors stay unformed.
void interaction_statistics(Run& run, OneGroupPhase& s);
// The AGLS independence model of an interaction model's group: the
// measured variables' variances best for their central covariances under
// the leading block of the pass's swept weight (ADFFIT); 0 before the
// AGLS pass.
double interaction_independence(Run& run, const OneGroupPhase& s);
// The independence model's residual weight over a group's m extended
// moments, the variances v of its measured variables (1/(v_i v_j) at the
// covariances, else 0); empty when a variance is not positive.
std::vector<double> interaction_independence_weight(const std::vector<double>& v, int m);
// The robust statistics of an interaction model's LS fit (INTROB on the
// inputs interaction_statistics kept): the traces of U Gamma for the
// scaled and adjusted statistics, that of the independence model and the
// sandwich rows; false without them.
bool interaction_robust(Run& run, OneGroupPhase& s, std::vector<double>& cov);
// V M V of the packed V and middle matrix M, order n. INTROB writes the
// middle rows M = Delta' Gamma Delta to unit 1 (the LM test forms the
// multipliers' sandwich from them) and the covariance of the estimates is
// formed here.
std::vector<double> interaction_sandwich(const std::vector<double>& V, const std::vector<double>& middle,
                                         int n);
// INTROB's traces (run.InteractionTrace) into the run's robust traces in
// place of ROBUST's (the independence model's too), the residual-based
// statistic `chi` (the model's chi-square); no Liu or Imhof statistic.
void interaction_traces_to_run(Run& run, double chi);
// The Wald test of an interaction model's LS fit: the parameter block of
// the inverted information V (packed, bordered) becomes the LS sandwich
// (in the printed sign of the Beta parameters),
// the covariance whose standard errors the report prints (the inverse of
// Delta'Delta is the covariance of no distribution). Other fits: unchanged.
void interaction_wald_covariance(const Run& run, const OneGroupPhase& s, int method, std::vector<double>& V);
// The same for the report (the standard errors of the effects): the final
// matrix a.H with the sandwich block, or null for other fits.
double* interaction_report_covariance(const Run& run, OneGroupPhase& s, int method);
// The packed place (from 0) of (i, j), indices from 0, either order.
inline long packed_at(long i, long j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }
// The moment form's raw moments (packed NV, the constant last) as the
// central covariances of the other NV - 1 variables, then their means
// (the constant's row): m_ij - m_i m_j.
void central_moments(const double* raw, int NV, std::vector<double>& out);
// DERIV's columns (leading dimension NV(NV + 1)/2) of a moment-form group
// in the order of central_moments: DERIV already gives the central
// covariances' derivatives, and the means' in the constant's row.
void central_derivatives(const double* derivatives, int NV, int q, std::vector<double>& out);
// A moment-form group's model moments `sigma`, sample moments `S` (both
// raw, packed NV) and DERIV's `Delta` (NV(NV + 1)/2 x q) turned in place
// into central_moments' order, as the case-robust statistics take them.
void central_robust_moments(int NV, int q, std::vector<double>& sigma, std::vector<double>& S,
                            std::vector<double>& Delta);

// CV=M: the data pass leaves the moments' Gamma `raw` (order p* + p, the
// covariances then the means, `length` reals); the coefficients' Gamma is
// J Gamma J' with the delta method's J at the final coefficients
// (`residual` + `S`, packed p), as the AGLS pass forms its weight at each
// turn (model_cv_weight). False when the moments' Gamma is short.
struct CvMoments {
  const double* raw;
  long long length;
  const double *residual, *S, *means;
  int p;
};
bool cv_final_gamma(const Run& run, const CvMoments& m, std::vector<double>& Gamma);

// SE=EXACTOBS is built for ML with means (ANALYSIS=MOMENT), of complete
// data or under MISSING=ML, in one group or several: the final turn's
// information is then OBXACT's for complete data, OBXACTM's over the
// missing-data patterns under MISSING=ML.
bool exact_information_built(const Run& run);
// SE=OBSERVED of a correlation structure of continuous variables, also
// with means, by LS, GLS or ML alone of complete data, one group's or each
// group's of several, by GLS or ML also with ROBUST (one group's by LS
// too, several groups' without means): the final turn's
// information is the derivative of the iteration's own gradient (CORGRD's,
// the error parameters following the unit diagonal); the robust
// statistics' M its inverse, as of covariance structures.
bool correlation_observed_built(const Run& run);
// A correlation group's data: S and W (raw, packed NV), the row offsets and
// parameter statuses, its central work (with means) and its weight in
// CORGRD (one group 0.5, a group of several its GroupWeight).
struct CorrelationGroup {
  const double* S;
  const double* W;
  int* KD;
  std::int32_t* INN;
  bool central;
  double *central_r, *central_w, *central_work;
  float weight;
};
CorrelationGroup correlation_group(OneGroupPhase& s);
void correlation_gradient(Run& run, OneGroupPhase& s, int method, const CorrelationGroup& c, const double* e,
                          const double* W, const GradientInformation& out);
// The observed information of the group's correlation structure into H
// (rows shifted by `shift`), at the group's weight.
void correlation_observed_information(Run& run, OneGroupPhase& s, int method, const CorrelationGroup& c,
                                      double* H, int shift);
// A moment-form group at its estimates: the row-offset table and the
// parameter statuses DERIV reads, the residuals Sigma - S, S and the ML
// weight (raw, packed NV), NV and the free parameters NP.
struct ExactGroupMoments {
  int* KD;
  std::int32_t* INN;
  const double *residual, *S, *W;
  int NV, NP;
};
// OBXACT's exact observed information (packed NP, Delta' W Delta with W
// CORREC3's observed form) of the group's ML function with means, at
// the weight 1/2 of one group.
void exact_moment_information(Run& run, const GroupModel& g, const ExactGroupMoments& in,
                              std::vector<double>& info);
// OBXACTM's exact observed information (packed NP, per case, at the
// weight 1/2 of one group) of the group's incomplete data `ml` under
// MISSING=ML at the model's moments (`in` as above, S the expected moments
// of the last E-step). False, `info` left, when the cases are not at hand
// or a pattern's model covariances cannot be inverted.
bool exact_incomplete_information(Run& run, const GroupModel& g, const ExactGroupMoments& in,
                                  const IncompleteMl& ml, std::vector<double>& info);
// The cases of MISSING=ML as CORECSE, CORREC1 and OBXACTM read them: the
// records, their weight column and each pattern's observed variables
// among the first k.
void incomplete_cases(const IncompleteMl& ml, int k, CorrectedArguments& ca);
// A group's Yuan-Zavezed correction under MISSING=ML: its derivatives at
// the estimates, M (the group's block of minus the inverse information,
// the one-group phase's own when `M` is null), the saturated (EM) moments
// s, the model's and e = Sigma - s (a mean structure's central
// covariances, then the means), and CORECSE's and CORREC1's arguments
// pointing at them (scale c 1/2). False when the group's incomplete data
// are not at hand.
struct CorrectedGroup {
  std::vector<double> Delta, M, saturated, model, e;
  CorrectedArguments ca;
};
bool corrected_group(Run& run, OneGroupPhase& s, const double* M, CorrectedGroup& g);
// CORREC1's arguments of the group: g.ca, or for a mean structure tested
// in its covariances alone (TEST=COVARIANCE, the mean structure
// saturated) those of the central covariances, the cases centred on the
// model's means at the model and on the saturated ones at the saturated
// moments, and outside the independence pass without the intercepts'
// columns of Delta (the free codes of the constant's column) and their
// rows and columns of M, kept in `Delta` and `M`. The intercepts move
// only the means, which that test leaves out; so do the constraints that
// bind intercepts alone (M is the constrained inverse already, its
// covariance parameters' block that of the covariances when the means
// are saturated). An independence model under constraints, which binds
// its intercepts, keeps its moments whole.
CorrectedArguments covariance_part(const Run& run, const GroupModel& model, CorrectedGroup& g,
                                   std::vector<double>& Delta, std::vector<double>& M);

// LS on the correlations of categorical variables in one group: the data
// pass left their covariance as the weight matrix (an arbitrary-distribution
// method or the robust statistics want it), which the LS sandwich takes as
// its middle matrix (categorical_correlations); with METHOD=LS alone there
// is none, and the sandwich takes the normal-theory covariance of
// correlations at the model's.
bool categorical_ls_route(const Run& run);
// LS, GLS or ML alone of the grouped continuous model with means (the
// current group's): the latent responses' correlations, their means 0,
// which are no moments of the fit (the thresholds carry the locations).
bool latent_correlations_with_means(const Run& run);
bool categorical_correlations(const Run& run, const OneGroupPhase& s);
// LS on the correlations of continuous variables: N times the
// normal-theory asymptotic covariance of the sample correlations of nv
// variables at the model covariances `sigma` (packed), the pairs in packed
// order, identity rows at the variances; the middle matrix of their LS
// sandwich.
void normal_correlation_gamma(int nv, const double* sigma, std::vector<double>& gamma);
// The LS sandwich's middle matrix of a correlation structure of nv
// variables: scale Delta_r' Gamma Delta_r over the correlations, Gamma
// normal_correlation_gamma's at the model covariances `sigma` (packed nv);
// Delta the nv(nv + 1)/2 x np derivatives of the model moments
// (column-major). With `means` the last variable is the constant, `sigma`
// holds the central covariances in its leading block, Delta is taken to
// the central derivatives and the means' block adds
// scale dmu_a' Sigma_c dmu_b (the sample means independent of the sample
// correlations, with the model's central block as their covariance).
// Packed np rows into `middle`.
void normal_correlation_middle(int nv, int np, const double* Delta, const double* sigma, bool means,
                               double scale, double* middle);

// The iteration loop of a pass with its final evaluation turn and, in the
// evaluation mode, the ML evaluation at the LS estimates.
IterationEnd iteration_loop(Run& run, OneGroupPhase& s, MethodPass& mp);
// The statistics stage after convergence: the information matrix saved
// and swept, the chi-square of the method, the fit block (INFOUT).
void statistics_stage(Run& run, OneGroupPhase& s, const MethodPass& mp);

// The structured means test's inputs that decide its reasons: the
// factors, and whether raw data, a moment matrix or means were given (the
// several-group phase sets them too, so that its report names only the
// reason of several groups).
void structured_means_reasons(const Run& run, InfoutArguments& ia);

// A moderation analysis is not iterated: the moderated regression of the
// group's cases gives the estimates of the pass (LS, or ML in the last
// pass) and the identifying constraint's partner takes its results. False
// when the cases cannot be read or the fit fails (its lines written; the
// caller raises NERR).
bool moderation_pass(Run& run, OneGroupPhase& s, const MethodPass& mp);
// A moderation analysis of several groups: each group's regressions on
// its own cases, LS then ML, each group reported on its own; the run's
// constraint rows (nfree wide) give each group's identifying constraint.
// False when a group's fit fails (the caller raises NERR).
struct ModerationGroup {
  int g = 0, k0 = 0, c0 = 0, nconst = 0;
  OneGroupPhase* s = nullptr;
};
bool several_group_moderation(Run& run, std::vector<ModerationGroup>& groups, const float* constraints,
                              int nfree);
// Lines and steps both phases share: the memory lines of the entry (false,
// with NERR raised, when the work array is short); the singular-matrix box
// (with the group's line for a group above 0); the console line of a turn;
// the final codes keeping the bound codes of the iterations (inn of 2 nb
// codes, np parameters); the lines of a failed step (`message` the
// number its gate knows it by) and their advice.
bool phase_memory(Run& run, const EstimationArrays& a, bool independence, bool short_of_work);
void singular_matrix_box(Run& run, int group);
void progress_line(Run& run, const PassContext& p, bool stop, bool replications, bool independence);
void keep_bound_codes(std::int32_t* inn, int nb, int np);
// Stages 2 and 4 of RELSTAGE hold the free Betas at the bound's loadings
// (status 50).
void hold_stage_betas(const Run& run, std::int32_t* inn);
void no_valid_step_error(Run& run, int message);
void no_valid_step_advice(Run& run, bool fewer_parameters, bool hint);

// The observed values of the model variables over the cases.
std::int32_t observed_values(const IncompleteMl& ml);
// The tests of homogeneity across the missing-data patterns of the group
// into the run's statistics: Hawkins' F values of the patterns of more
// than four cases, the Neyman test of their tail probabilities and the
// Anderson-Darling test of their values (when two or more patterns are
// kept), and the GLS tests of means and covariances against the group's
// saturated EM moments.
void homogeneity_tests(Run& run, OneGroupPhase& s);
// The GFI-type index and the residual sums of the group (CGFI) into the
// statistics record; returns the chi-square of the covariances of a
// moment-form group.
double fit_indices(Run& run, OneGroupPhase& s, const MethodPass& mp);
// The robust statistics after the chi-square of the last method: ROBNUL,
// ROBUST (one_group_robust.cpp); `chi` the method's chi-square.
void robust_stage(Run& run, OneGroupPhase& s, const MethodPass& mp, double chi);
// Inverse of the packed matrix X (k x k) into Y (INVSYM); false when
// singular.
bool packed_inverse(Run& run, const double* X, int k, std::vector<double>& Y);
// An LS pass whose printed chi-square is the normal-theory one at its
// estimates (the ML function there less its one-step improvement): a
// covariance, mean or correlation structure (also with means; also of
// categorical variables' correlations), not an elliptical pass. Its robust traces take
// that metric (RobustArguments::trace_A), one group's or several groups'.
bool normal_metric_route(const Run& run, const OneGroupPhase& s);
// Turns Gamma (`size` packed values), the fourth-order moments of the data
// pass, into N times the asymptotic covariance of the sample correlations
// (STEIGER), every standardised moment taken with divisor N; false
// without the standard deviations.
bool correlation_gamma(const Run& run, const OneGroupPhase& s, double* Gamma, std::size_t size);
// A correlation structure's residual-based statistic runs over its
// correlations alone: the variances are fixed at 1 (e = 0 there, Gamma's
// unit rows) and the error variances the unit diagonal determines have
// zero derivative columns. Left in, they give Delta (ld x q) a rank below
// q, and the complement NEVITT takes, the last n - q singular vectors,
// would miss part of the correlations' residual space. The rows of the
// k(k - 1)/2 correlations and the non-zero columns of Delta, e and Gamma
// (packed ld) over those rows; with `means` (CM) the k means' rows too.
// The means a mean structure's independence model holds fixed: per
// measured variable of the moment matrix (V999 left out) 1 for a dependent
// V whose intercept the model fixes and for an independent V (fixed there
// at its sample mean), else 0.
std::vector<int> fixed_means(const Run& run, const GroupModel& g);
struct CorrelationResiduals {
  std::vector<double> Delta, e, Gamma;
  int m = 0;  // rows
  int r = 0;  // columns
};
CorrelationResiduals correlation_residuals(int k, const double* Delta, int ld, int q, const double* e,
                                           const double* Gamma, bool means = false);
// The orthonormal basis of the column space of X (m x r, leading
// dimension m, its rank counted by the singular values above `tol` times
// the first) in place of X; r its rank. False when the decomposition fails.
bool column_basis(std::vector<double>& X, int m, int& r, double tol);
// ANLWGT's B for a correlation structure (packed k x k): the inverse of
// the scales' information I + A o X, A = X^-1 the weight-defining matrix's
// inverse; false when singular.
bool scale_information_inverse(Run& run, const std::vector<double>& A, const double* X, int k,
                               std::vector<double>& B);
// Keeps the robust covariance matrix of the group's estimates (packed,
// stored signs) and its copy in the printed signs, the Beta rows and
// columns changing sign against the Phi and Gamma ones.
void keep_robust_covariance(const Run& run, OneGroupPhase& s, const std::vector<double>& cov);
// The elliptical pass's weight of its moments (packed n x n; a mean
// structure's in central order, n = k* + k): a 1/2 Dsum(X, X) - delta w
// w' with a X in the means' block, X = A (packed k x k: Sigma^-1 by ERLS,
// S^-1 by EGLS) or the identity by ELS (method 1), for the case-robust
// statistics of the pass.
std::vector<double> elliptical_fit_weight(const PassContext& p, int method, int k,
                                          const std::vector<double>& A, bool means);
// The weight of a heterogeneous-kurtosis pass's function over the packed
// moments at V (the central S by HKGLS, Sigma by HKRLS; packed k x k),
// with the pass's own Chk (s.kurtosis_ct); a mean structure's (`means`)
// with V^-1 in the means' block. False when K o V or V is singular.
bool kurtosis_fit_weight(Run& run, const OneGroupPhase& s, const std::vector<double>& V, int k,
                         std::vector<double>& out, bool means = false);
// An HKGLS pass's derivative of its gradient g (2 Delta'W_F e) in the
// sample moments, whose weight (K o S)^-1 and Chk move with S (the
// kurtosis factors held), as G = -1/2 dg/ds (n x q, leading dimension n;
// W_F Delta when the moments fit): the observed information's sandwich.
// S, e and Delta over the n moments (a mean structure's central
// covariances then the means, `means`). False when K o S or S is
// singular.
bool kurtosis_gradient_rows(Run& run, const OneGroupPhase& s, const std::vector<double>& S,
                            const std::vector<double>& e, const std::vector<double>& Delta, int k, int q,
                            bool means, std::vector<double>& G);
// The group's complete cases for the robust statistics: `columns` (NV
// when 0; the measured variables without the constant of a mean
// structure) columns of N cases (column-major, leading dimension N) and
// their means, and with `weights` the last column of the case records (the
// case-robust weight or distance); false without raw data, for incomplete
// data, or when they cannot be read.
bool group_cases(Run& run, const OneGroupPhase& s, std::vector<double>& X, int& N, std::vector<double>& means,
                 std::vector<double>* weights = nullptr, int columns = 0);
// The group's cases of its first p measured variables (the moment
// matrix's order; V999 is no column): p columns of N cases, column-major;
// false without complete raw data.
bool measured_cases(Run& run, const OneGroupPhase& s, int p, std::vector<double>& X, int& N);
// The report block: the final model moments, the technical data file and
// the printed report of the pass (OUTPUT).
void report_block(Run& run, OneGroupPhase& s, const MethodPass& mp);
// The distribution-free independence chi-square of a group with means,
// its means free: the variances best under the covariances' (or, of a
// correlation structure, the correlations') own weight, the Schur
// complement of the means' block in the swept weight.
double independence_with_free_means(Run& run, const OneGroupPhase& s);
// BINPROB after a CV, RA or RM fit of the current group, from its residual
// a.Sigma and S; the values go to the run's CV/RM record for the report.
void binary_probabilities(Run& run, const EstimationArrays& a);
// The stage after the statistics of a pass, while RELSTAGE lies between 1
// and 4: RELSTAGE + 1; at 2 and 4 the model is iterated again with the
// free Betas held, at 3 and 5 evaluated once at the first stage's
// estimates. False when no stage follows (the report block runs).
bool next_reliability_stage(Run& run, OneGroupPhase& s, MethodPass& mp);

// The arguments of a Wald test after a method and the copies they point
// into: the matrix of the run read back from unit 1 (order np, room for
// the objective row), the final codes, the labels (blank without any)
// and copies of the a priori list and the user constants. The matrix is
// left as read: the caller gives it the signs of the covariance matrix.
struct WaldInputs {
  std::vector<double> V;
  std::vector<std::int32_t> status, apriori;
  std::vector<float> constants;
  std::vector<char> blank;
  WaldArguments w;
};
void wald_inputs(Run& run, EstimationArrays& a, int unit1, int np, int nb, WaldInputs& in);

}  // namespace zav
