// The estimation phase of a job of several groups (SAVE3G): every group
// estimated together, the estimate vector, bounds, status codes, gradient
// and bordered information matrix being single arrays over the groups
// (group 1's entries, then group 2's ...) on which the cross-group
// equality constraints act.
//
// Group g's share of the function is weighted by (n_g - 1) / (N - G), so
// the pooled function F = sum_g (n_g - 1) F_g / (N - G) and the chi-square
// (N - G) F; its gradient and information blocks take the weight
// 0.5 (n_g - 1) / (N - G), the one-group phase's 0.5 for one group. The
// information matrix is block-diagonal over the groups; group g's block
// starts at row k0 + 1, k0 the free parameters of the groups before it.
//
// An LS solution of every group is evaluated once more by ML at its
// estimates; the LS sandwich takes the middle matrix
// sum_g GroupWeight tr(Sigma dSigma_a Sigma dSigma_b), group by group.
//
// The elliptical pass of a method (EGLS, ERLS) pools
// sum_g r_g (c1_g F_g - c2_g c3_g^2), each group with the constants of its
// own kappa; its gradient and information take the one-group correction
// (ELLCOR) with c2 scaled from the weight 1/2 to GroupWeight: -w dF_E =
// c1 (-w dF) + 2 w c2 c3 dc3.
//
// The AGLS pass after the last method's report minimises
// sum_g (n_g - 1) e_g' Gamma_g^-1 e_g / (N - G), each group's fourth-order
// moments swept in place for the pass (ADFSUB with o = GroupWeight) and put
// back at the end of the phase.
//
// After convergence each group gets the one-group report on its own slices
// (its block of the swept information matrix as the covariance matrix of
// its estimates), then the statistics of the multiple-population analysis
// follow (OUTG). The data as read stay in the driver's slices and in the
// phase's own copies; nothing of them is written over.
//
// Routes that need a subsystem this version does not hold for several
// groups (README.md lists them) end the phase before its first pass with
// one listing line and NERR raised.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "datain/group_data_reread.h"
#include "estimation/one_group_steps.h"
#include "estimation/partial_least_squares.h"
#include "estimation/several_group_case_robust.h"
#include "estimation/several_group_robust.h"
#include "estimation/threshold_route.h"
#include "estimation/two_level_pairs.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/correlation_structure_errors.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/condition_codes.h"
#include "report/labels.h"
#include "report/number_fields.h"
#include "report/report_driver.h"
#include "robust/fit_statistics.h"
#include "robust/independence_chisquare.h"
#include "robust/satorra_zavezed.h"
#include "simulation/simulation.h"
#include "tests/tests.h"

namespace zav {

namespace {

// One group of the phase: where its entries lie in the run's arrays, its
// own model moments, weight matrix and products, and the one-group view of
// its slices that the one-group steps after convergence take.
struct GroupPass {
  int g = 0;
  int k0 = 0;      // free entries of the groups before it
  int f0 = 0;      // fixed values of the groups before it
  int c0 = 0;      // constraint rows of the groups before it
  int np = 0;      // NFREE
  int nconst = 0;  // NCONST
  int nv = 0, nv2 = 0, nvobs = 0;
  int method = 3;
  float weight = 0.0f;    // GroupWeight
  double share = 0.0;     // (n_g - 1) / GroupDivisor, the function's weight
  bool moment = false;    // moment form (V999 last)
  bool constant = false;  // the constant among the variables
  EstimationArrays in;    // the driver's slices
  EstimationArrays view;  // the one-group view
  std::unique_ptr<OneGroupPhase> s;
  std::vector<double> sigma, w, sigma2, cnu, binv, wn, fwork, trace, products, work, h, central_r, central_w,
      central_work;
  std::vector<std::int32_t> iwork, inn;
  // MISSING=ML: S as the data input left it (the saturated EM moments,
  // which the expectation steps replace), and the group's pattern sums for
  // the expectation step, which reads them from the one pattern unit.
  std::vector<double> entry_S;
  std::vector<std::vector<unsigned char>> pattern_sums;
  // AGLS: the fourth-order moments as the data pass left them (the pass
  // sweeps them in place) and whether they are still to be swept.
  std::vector<double> gamma_kept;
  bool adf_sweep = false;
  // The elliptical pass: whether this group takes its method's elliptical
  // form, with c1 = 1/(kappa + 1) and c2 = kappa/((4(kappa + 1) +
  // 2 p kappa)(kappa + 1)).
  int elliptical = 0;
  double c1 = 1.0, c2 = 0.0;
  // The thresholds route: the group's thresholds after its model
  // parameters (nt of them), its sample thresholds, the categories less one
  // per item and its weight block as the data pass left it (before the
  // thresholds' merge).
  int nt = 0;
  std::vector<double> sample_thresholds, gamma_entry;
  std::vector<std::int32_t> threshold_counts;
};

struct SeveralGroupPhase {
  Run& run;
  EstimationArrays& a;
  std::vector<GroupPass> groups;
  int NP = 0, NCON = 0, NB = 0;
  // The constraint optimizer's nonlinear equality constraints: the rows
  // that border the final pass (NCON holds them in place of the linear
  // ones, which the optimizer takes among its own).
  int nonlinear_rows = 0;
  long long NBP = 0;
  int unit1 = 0;
  bool independence = false;
  bool skip_runs = false;
  bool skip = false;  // a replication's estimation abandoned: the run goes on to the next
  PassContext p;      // the run's arrays for MINVAL
  std::vector<double> diag, toler, row;
  // An ML pair run with ROBUST: the run's cluster-robust covariance of the
  // estimates for the Wald tests.
  std::vector<double> two_level_covariance;
  // After case-robust weighting: the run's case-robust covariance of the
  // estimates, cross-group blocks included, in the report's scale.
  std::vector<double> case_robust_covariance;
  int evaluation_mode = 0;  // 1 in the ML evaluation of an LS solution
  int saved_mode = 0;       // the evaluation mode of the information HSAVE wrote
  // Whether the pass's robust statistics left the rows of the run's middle
  // matrix on unit 1, from which the Wald tests form the robust covariance.
  bool robust_records = false;
  int interaction_df = 0;  // the degrees of freedom an interaction model's fit adds
  int NPC = 0, NSTEP = 0, NCORNER = 0;
  bool ok = true;
  bool stop = false;
  int pls_stage = 2;      // 3 while only the coefficients among factors move
  int robust_kind = 0;    // RobustKind of the pass: 1 with the robust statistics
  bool adf_pass = false;  // the distribution-free follow-up pass
  bool elliptical_pass = false;
  bool adf_failed = false;  // a group's fourth-order moments could not be swept
  int limit = 0;
  int report_method = 3;
  // OP=REDUCED: the elimination of the constraints, and whether the bounds
  // are held in its reduced order.
  ReducedSpace reduced;
  bool bounds_reduced = false;
  TwoLevelTotals two_level;            // MULTILEVEL=ML: the pairs' fit totals after convergence
  std::vector<double> two_level_meat;  // and with ROBUST the clusters' score products, MUML: corrected
                                       // information (packed NP)
  double two_level_residual = -9.0;    // and of one pair the residual-based statistic
  // Several groups on the thresholds route: each group's thresholds are
  // parameters after its own (route_vectors holds the run's vectors in
  // that order while the phase runs, the caller's are put back at its
  // end); the LS pass that gives the starts holds them and takes the
  // user's constraints alone, the AGLS pass steps them under every
  // constraint column (route_ncon).
  bool route = false;
  int user_ncon = 0, route_ncon = 0, route_fixed = 0;
  // Under the constraint optimizer: the upper bounds of the route's entry.
  std::vector<float> nonlinear_upper;
  ThresholdParameters route_vectors;
  std::vector<double> route_start;
  std::vector<std::vector<double>> entry_gamma;         // each group's weight block before the merge
  std::vector<std::vector<std::int32_t>> entry_counts;  // and its categories less one per item
  EstimationArrays caller;
  SeveralGroupPhase(Run& r, EstimationArrays& arrays) : run(r), a(arrays) {}
};

bool replication_run(const Run& run) {
  return run.SimPresent ||
         (run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MultilevelMode <= 1 &&
          run.WTSWC == 0) ||
         run.SPECIFICATIONS.LoopCount > 1;
}

// A group's categorical correlations alone (ANALYSIS=CORRELATION) of
// complete or pairwise-present data (each pair's correlation from the
// cases present on both, their weight matrix the data pass's): by LS; by
// GLS or ML as one group's correlation
// structure, with ROBUST each group's middle matrix from the covariance of
// its estimated correlations that the data pass formed; or by AGLS after
// an LS, GLS or ML pass (without ROBUST), each group's residual
// correlations weighted by the inverse of that covariance; the AGLS pass
// minimises the same function from any of those starts.
bool categorical_groups_correlations(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  return b.IANALY == 2 && b.CategoricalList[kMaxListVariables] > 0 &&
         run.SPECIFICATIONS.ITF == run.SPECIFICATIONS.ITI && run.SPECIFICATIONS.ITI >= 1 &&
         run.SPECIFICATIONS.ITI <= 3 && (b.IADF <= 1 || run.SPECIFICATIONS.JROBST != 1) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete ||
          run.SPECIFICATIONS.MissingMode == kMissingPair);
}

// Several groups of the grouped continuous model by AGLS on ANALYSIS=CM,
// their thresholds estimated with the model (the driver's threshold flag),
// after an LS, GLS or ML pass that gives the starts, of complete data.
bool threshold_groups_route(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  return run.GcWeightMode && run.SPECIFICATIONS.GroupedContinuous && b.IANALY == 3 && b.IADF > 1 &&
         run.ThresholdTotal > 0 && b.CategoricalList[kMaxListVariables] > 0 && run.SPECIFICATIONS.ITI >= 1 &&
         run.SPECIFICATIONS.ITF == run.SPECIFICATIONS.ITI &&
         run.SPECIFICATIONS.MissingMode == kMissingComplete;
}

// Several groups of the grouped continuous model with means by LS, GLS or
// ML alone, of complete data: each group's latent correlations with their
// means 0 as one group's (the thresholds, which carry the locations, are
// not estimated with the model, so no group's means tell its factor
// means); ROBUST would need a covariance of those means. A sequence of
// methods (METHOD=LS,ML) never reaches this phase: the reader refuses it
// for a correlation structure, CM too, and for several groups (ERRORs 393
// and 394); the one-method test stays for a run that reaches it some
// other way.
bool latent_groups_with_means(const Run& run) {
  return latent_correlations_with_means(run) && run.BWVARS.IADF <= 1 && run.SPECIFICATIONS.JROBST <= 0 &&
         run.SPECIFICATIONS.ITF == run.SPECIFICATIONS.ITI && run.SPECIFICATIONS.ITI >= 1 &&
         run.SPECIFICATIONS.ITI <= 3 && run.SPECIFICATIONS.MissingMode == kMissingComplete;
}

// A group's correlation structure (ANALYSIS=CORRELATION) is estimated by
// LS, GLS and ML from complete data, each group with its own diagonal
// terms; with means (CM) every group is the correlation structure of its
// central block, as one group is (the first group alone would leave the
// others' correlations fitted as covariances, with their standard errors
// and chi-square). Also by AGLS after LS, GLS or ML, each group's residual
// correlations (and means) weighted by their own distribution-free
// covariance; by PLS, PLSC, PLSE1 and PLSE2 each group's composites from
// its own correlations. Under ridge smoothing (SM=RI, which forces
// ML,ROBUST) each group's smoothed matrix by ML without the diagonal
// terms, as one group's (route_check refuses a group whose data pass did
// not smooth it).
// Case weights (WT=) weigh each group's moments before its correlations
// are formed, and under MISSING=PAIR each group's correlations are those
// of its pairwise-present cases, as one group's (also with means, the
// weighted or available-case ones; by LS, GLS or ML; ROBUST takes the
// statistics of the pairwise-present correlations alone by GLS or ML,
// each group on the Gamma of its own; the others that pairwise-present
// data take, and those ROBUST asks of case-weighted ones, keep their
// note).
// Case-robust weighting is the reader's error with a correlation
// structure (ERROR 383), as the elliptical methods are (ERROR 396); their
// tests here stay for a run that reaches the phase some other way.
// Checked for the current group: ROBUST refuses the route but for
// correlations of raw data by LS, GLS or ML (correlation_robust_groups_built).
// The correlations of categorical variables (ANALYSIS=CORRELATION, no
// thresholds among the moments) are fitted by LS, each group's standard
// errors from the covariance of its estimated correlations when the data
// pass formed their weight matrix, by GLS and ML as a correlation
// structure, and by AGLS on that weight (categorical_groups_correlations),
// also with case weights (WT=), which weigh each pair's table.
bool correlation_groups_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const bool elliptical =
      run.SPECIFICATIONS.KKELS == 1 || run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
  const bool agls = b.IADF > 1 && (b.IANALY == 2 || b.IANALY == 3) &&
                    (run.SPECIFICATIONS.ITI >= 1 || categorical_groups_correlations(run));
  if (threshold_groups_route(run)) return !elliptical && run.SPECIFICATIONS.CaseWeighting == 0;
  // Case weights of measured variables' correlations, also with means, by
  // LS, GLS or ML.
  const bool weighted = (b.IANALY == 2 || b.IANALY == 3) && b.IADF <= 1;
  // Pairwise-present correlations of measured variables, also with means,
  // by LS, GLS or ML, as one group's; without means by AGLS too, each
  // group on the Gamma of its own pairwise correlations.
  const bool pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair && (b.IANALY == 2 || b.IANALY == 3) &&
                        (b.IADF <= 1 || (agls && b.IANALY == 2)) && run.SPECIFICATIONS.CaseWeighting == 0 &&
                        run.SPECIFICATIONS.SmoothingMode != 2 && b.CategoricalList[kMaxListVariables] == 0 &&
                        !run.SPECIFICATIONS.GroupedContinuous;
  const bool ridge =
      b.IANALY == 2 && b.IADF <= 1 && run.SPECIFICATIONS.ITF == 3 && run.SPECIFICATIONS.CaseWeighting == 0;
  return (b.IANALY == 2 || b.IANALY == 3) && !elliptical && (b.IADF <= 1 || agls) &&
         (run.SPECIFICATIONS.JROBST != 1 || correlation_robust_groups_built(run) || pairwise ||
          (weighted && run.SPECIFICATIONS.CaseWeighting > 0)) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete || categorical_groups_correlations(run) ||
          pairwise) &&
         (run.SPECIFICATIONS.SmoothingMode != 2 || ridge) &&
         (run.SPECIFICATIONS.CaseWeighting == 0 ||
          (run.SPECIFICATIONS.CaseWeighting > 0 && (categorical_groups_correlations(run) || weighted))) &&
         ((!run.SPECIFICATIONS.GroupedContinuous && b.CategoricalList[kMaxListVariables] == 0) ||
          categorical_groups_correlations(run) || latent_groups_with_means(run));
}

// HKGLS and HKRLS of several groups: each group's covariance or mean
// structure of complete data weighted by its own kurtosis factors, as one
// group's is; not with the elliptical, distribution-free, case-weighted or
// PLS forms. Checked for the current group.
bool kurtosis_groups_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const SpecificationWords& sp = run.SPECIFICATIONS;
  // Under case-robust weighting (CROBUST=, HU=) each group fits its
  // robust moments, as one group does.
  return b.IANALY <= 1 && sp.MissingMode == kMissingComplete && b.IADF <= 1 && sp.KKELS == 0 &&
         sp.KKEGL == 0 && sp.KKEML == 0 && sp.CaseWeighting <= 0 && run.TECH.PLSMOD <= 0 &&
         sp.MultilevelMode == 0 && run.ThresholdTotal == 0 && run.CorrelationStructureCount == 0;
}

// The routes of several groups this version does not estimate: the
// route's name, or nullptr. Checked for the current group.
const char* group_route_not_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  if (run.SPECIFICATIONS.MissingMode == kMissingML && !incomplete_ml_route_built(run, true))
    return "MISSING=ML";
  if (const char* two_level = two_level_route_not_built(run)) return two_level;
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML && !run.GeneratedModelRead) return "MULTILEVEL";
  if (const char* mixture = mixture_route_not_built(run)) return mixture;
  if ((b.IANALY == 2 || b.IANALY == 3 || run.CorrelationStructureCount > 0) && !correlation_groups_built(run))
    return "CORRELATION STRUCTURES";
  if (b.CategoricalList[kMaxListVariables] > 0 && !categorical_groups_correlations(run) &&
      !threshold_groups_route(run) && !latent_groups_with_means(run))
    return "THRESHOLDS OF CATEGORICAL VARIABLES";
  // No "AGLS" line: a group's ITF is the reader's normal-theory method
  // (1 to 3); AGLS is the distribution-free follow-up pass (IADF 2), method
  // 4 only inside it.
  if ((run.INTCOM.FProductCount > 0 || run.INTCOM.VProductCount > 0) && !several_group_interaction_built(run))
    return "INTERACTION AND MODERATION MODELS";
  // The constraint optimizer's nonlinear constraints border the final
  // pass of the pooled fit (of case-weighted data, by ML of incomplete
  // data and of the two-stage or pairwise-present moments too), and the
  // robust statistics (of incomplete data the corrected ones, of
  // case-robust weighting the case-robust ones) take their rows linearised
  // at the estimates. The thresholds' route adds linear rows of its own
  // (the reference variables' and /TCONSTRAINTS), which join the
  // optimizer's equalities. NONLINEAR never reaches a MULTILEVEL=ML or
  // MUML run (the reader refuses the keyword there); an HLM run's clusters
  // are one group's.
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0 && run.SPECIFICATIONS.MultilevelMode != 0)
    return "NONLINEAR CONSTRAINTS";
  if (run.SPECIFICATIONS.KanoCorrection > 0 && !kurtosis_groups_built(run)) return "HETEROGENEOUS KURTOSIS";
  if (run.SPECIFICATIONS.ISEOPT == 3 && !exact_information_built(run)) return "OBSERVED OR EXACT INFORMATION";
  // Under GCM the SE option chooses the pairwise likelihood's information
  // in each group's weight matrix, and an LS fit of the correlations takes
  // no information of the model; GLS or ML alone takes that of its own
  // function, as one group's does.
  const bool pairwise_se =
      run.SPECIFICATIONS.GroupedContinuous &&
      ((categorical_groups_correlations(run) && (run.SPECIFICATIONS.ITF == 1 || b.IADF > 1)) ||
       threshold_groups_route(run));
  if (run.SPECIFICATIONS.ISEOPT == 2 && !pairwise_se && !observed_information_built(run) &&
      !correlation_observed_built(run))
    return "OBSERVED OR EXACT INFORMATION";
  return nullptr;
}

// The group's counts, lists and interaction counts.
void make_current(Run& run, const GroupPass& gp) {
  make_group_current(run, gp.g);
  if (gp.s) several_group_interaction_current(run, *gp.s);
}

// The groups' positions in the run's arrays, their own storage and the
// one-group views of their slices.
void lay_out_groups(SeveralGroupPhase& s, std::vector<EstimationArrays>& driver) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  int k0 = 0, f0 = 0, c0 = 0;
  s.groups.resize(static_cast<std::size_t>(run.NGRDEF));
  for (int g = 1; g <= run.NGRDEF; ++g) {
    GroupPass& gp = s.groups[static_cast<std::size_t>(g - 1)];
    gp.g = g;
    gp.nt = s.route ? run.ThresholdTotal : 0;
    make_current(run, gp);
    const BWVarsRecord& b = run.BWVARS;
    gp.k0 = k0;
    gp.f0 = f0;
    gp.c0 = c0;
    gp.np = b.NFREE;
    gp.nconst = b.NCONST;
    gp.nv = b.NV;
    gp.nv2 = b.NV2;
    gp.nvobs = b.NVOBS;
    gp.method = std::max(1, run.SPECIFICATIONS.ITF);
    gp.moment = moment_form(run);
    gp.constant = constant_in_variables(b.IANALY);
    gp.in = driver[static_cast<std::size_t>(g - 1)];
    const std::size_t nv2 = static_cast<std::size_t>(std::max(b.NV2, 1));
    gp.sigma.assign(nv2, 0.0);
    gp.w.assign(nv2, 0.0);
    gp.sigma2.assign(nv2, 0.0);
    gp.cnu.assign(static_cast<std::size_t>(std::max(b.N * b.M, 1)), 0.0);
    gp.binv.assign(static_cast<std::size_t>(std::max(b.M * b.M, 1)), 0.0);
    gp.wn.assign(static_cast<std::size_t>(b.N + 1), 0.0);
    gp.fwork.assign(3 * static_cast<std::size_t>(b.NV) + 3, 0.0);
    gp.trace.assign(static_cast<std::size_t>(gp.np) + 1, 0.0);
    gp.products.assign(static_cast<std::size_t>(std::max<long long>(gradient_products_size(run), 1)), 0.0);
    gp.iwork.assign(static_cast<std::size_t>(std::max({b.M, b.N, b.NV}) + 1) * 2, 0);
    if (gp.moment) {
      gp.central_r.assign(nv2, 0.0);
      gp.central_w.assign(nv2, 0.0);
      gp.central_work.assign(2 * nv2 + static_cast<std::size_t>(b.NV), 0.0);
    }
    const int nbg = gp.np + gp.nconst + 1;
    gp.h.assign(static_cast<std::size_t>(nbg) * (nbg + 1) / 2, 0.0);
    gp.inn.assign(2 * static_cast<std::size_t>(nbg), 20);
    // The report's work: the slices of the one-group report block.
    const int pr = b.NV + b.NDF + b.NIF;
    const long long nbp = static_cast<long long>(nbg) * (nbg + 1) / 2;
    const long long room = 3 * nbp + 2LL * b.NV2 + gradient_products_size(run) +
                           static_cast<long long>(gp.np) * (gp.np + 1) + 2LL * nbg +
                           static_cast<long long>(pr) * (pr + 1) / 2 + static_cast<long long>(b.M) * b.N +
                           b.NV2 + 8LL * pr + 64;
    gp.work.assign(static_cast<std::size_t>(room), 0.0);

    EstimationArrays& v = gp.view;
    v = gp.in;
    v.CE = a.CE + k0;
    v.StartCE = a.StartCE + k0;
    v.PMIN = a.PMIN + k0;
    v.PMAX = a.PMAX + k0;
    v.C = nullptr;
    v.CC = nullptr;
    v.W = gp.w.data();
    v.ParameterNames = a.ParameterNames ? a.ParameterNames + 8LL * k0 : nullptr;
    v.INN = gp.inn.data();
    v.Flags = a.Flags ? a.Flags + k0 : nullptr;
    v.GST = a.GST + k0;
    v.DELTA = a.DELTA + k0;
    v.X0 = a.X0 + k0;
    v.H = gp.h.data();
    v.Sigma = gp.sigma.data();
    v.Sigma2 = gp.sigma2.data();
    v.LsStandardErrors = a.LsStandardErrors ? a.LsStandardErrors + k0 : nullptr;
    v.DerivativeMatrix = nullptr;
    v.DerivativeD = nullptr;
    v.DerivativeE = nullptr;
    v.IterationHistory = a.IterationHistory;
    v.HistoryLimit = a.HistoryLimit;
    v.KD = a.KD;
    v.Work = gp.work.data();
    v.WorkLength = room;
    v.IntWork = gp.iwork.data();
    v.CNU = gp.cnu.data();
    v.BINV = gp.binv.data();
    v.FreeWords = a.FreeWords;
    v.MemoryReserve = a.MemoryReserve;

    gp.s = std::make_unique<OneGroupPhase>(run, v);
    OneGroupPhase& o = *gp.s;
    // The one-group view lays out no thresholds of its own: the phase's
    // vectors hold every group's (the one group's set-up would point the
    // view at a copy of the run's vectors).
    if (o.thresholds > 0) {
      v.CE = a.CE + k0;
      v.PMIN = a.PMIN + k0;
      v.PMAX = a.PMAX + k0;
      v.C = nullptr;
      v.CC = nullptr;
      o.thresholds = 0;
      o.threshold_constraints = 0;
      o.threshold_vectors = ThresholdParameters{};
    }
    o.route_thresholds = gp.nt;
    o.NP = gp.np;
    o.NCON = gp.nconst;
    o.NB = nbg;
    o.NBP = nbp;
    o.independence = s.independence;
    o.skip_runs = s.skip_runs;
    o.scratch = gp.work.data();
    o.scratch_room = room;
    o.first = o.last = gp.method;
    o.stepm = 1;
    // On the thresholds route a later group's error variances are
    // parameters of its own: its model correlations are its covariances
    // standardised, not a correlation structure's.
    if (s.route && g > 1) o.correlation_model = o.correlation_terms = false;
    correction_terms(run, o);
    PassContext& p = o.p;
    p.a = &v;
    p.g.ISP = v.ISP;
    p.g.ISG = v.ISG;
    p.g.ISB = v.ISB;
    p.g.CE = a.CE + k0;
    p.g.FIXED = a.CE + s.NP + f0;
    p.g.NPRH = v.NPRH;
    p.g.IPP = v.IPP;
    p.g.NGC = v.NGC;
    p.g.LPGC = v.LPGC;
    p.g.CNU = v.CNU;
    p.g.BINV = v.BINV;
    p.g.IWORK = gp.iwork.data();
    p.g.WN = gp.wn.data();
    p.IWORK = gp.iwork.data() + std::max(b.M, 1);
    p.FWORK = gp.fwork.data();
    p.TRACE = gp.trace.data();
    p.PRODUCTS = gp.products.data();
    p.history_limit = a.HistoryLimit;
    p.method = gp.method;
    // HKGLS and HKRLS weight each group by its own kurtosis factors; the
    // kurtosis weight takes the larger work space.
    o.hk_pass = o.kurtosis_run && gp.method >= 2;
    if (o.hk_pass) {
      p.ct = &o.kurtosis_ct;
      p.FWORK = o.hk_work.data();
    }
    several_group_interaction_setup(run, o);

    k0 += gp.np + gp.nt;
    f0 += b.NFIXED;
    c0 += b.NCONST;
  }
  make_current(run, s.groups.front());
}

// The thresholds route's entry: each group's start (its categorical block
// read back, its sample thresholds the start values of its thresholds, its
// weights merged, its means latent), then the run's vectors in the route's
// order with GCMCON's equalities of the thresholds across groups and each
// group's /TCONSTRAINTS rows, which take the caller's places for the
// phase. False, with NERR raised, when a group's block cannot be read.
bool route_entry(SeveralGroupPhase& s, std::vector<EstimationArrays>& driver) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  const int G = run.NGRDEF, T = run.ThresholdTotal;
  std::vector<double> thresholds(static_cast<std::size_t>(G) * T, 0.0);
  std::vector<std::int32_t> counts, ncat;
  std::vector<GroupThresholdConstraints> tcon(static_cast<std::size_t>(G));
  s.route_fixed = 0;
  s.entry_gamma.assign(static_cast<std::size_t>(G), {});
  s.entry_counts.assign(static_cast<std::size_t>(G), {});
  for (int g = 1; g <= G; ++g) {
    make_group_current(run, g);
    EstimationArrays& d = driver[static_cast<std::size_t>(g - 1)];
    s.route_fixed += run.BWVARS.NFIXED;
    if (d.FourthMoments != nullptr)
      s.entry_gamma[static_cast<std::size_t>(g - 1)].assign(d.FourthMoments,
                                                            d.FourthMoments + d.FourthMomentLength);
    if (d.FourthMoments == nullptr ||
        !group_threshold_start(run, run.BWVARS.NV, d.S, d.FourthMoments,
                               thresholds.data() + static_cast<std::ptrdiff_t>(g - 1) * T, counts)) {
      make_group_current(run, 1);
      run.NERR += 1;
      return false;
    }
    if (g == 1)
      for (const std::int32_t c : counts) ncat.push_back(c + 1);
    s.entry_counts[static_cast<std::size_t>(g - 1)] = counts;
    // The fit as the LM test reads it: the weight block before the sweep.
    if (g == 1) {
      run.RouteFit.assign(static_cast<std::size_t>(G), {});
      run.RouteThresholdConstraints.clear();
    }
    Run::RouteGroupFit& fit = run.RouteFit[static_cast<std::size_t>(g - 1)];
    const long long n = run.BWVARS.NV2 - 1 + T;
    fit.sample.assign(thresholds.begin() + static_cast<std::ptrdiff_t>(g - 1) * T,
                      thresholds.begin() + static_cast<std::ptrdiff_t>(g) * T);
    fit.counts = counts;
    if (d.FourthMomentLength >= n * (n + 1) / 2)
      fit.weight.assign(d.FourthMoments, d.FourthMoments + n * (n + 1) / 2);
    const std::size_t gi = static_cast<std::size_t>(g - 1);
    if (gi < run.ThresholdConstraintCount.size() && run.ThresholdConstraintCount[gi] > 0) {
      tcon[gi] = {run.ThresholdConstraintCount[gi], run.CategoricalParameterCount,
                  run.ThresholdConstraintRows[gi].data(), run.ThresholdConstraintValues[gi].data()};
    }
  }
  make_group_current(run, 1);
  GroupThresholdInput in;
  in.groups = G;
  in.fixed = s.route_fixed;
  in.ncon = run.RunTotals.JNCON;
  in.CE = a.CE;
  in.PMIN = a.PMIN;
  in.PMAX = a.PMAX;
  in.C = in.ncon > 0 ? a.C : nullptr;
  in.CC = in.ncon > 0 ? a.CC : nullptr;
  // Under the constraint optimizer the user's rows are its nonlinear ones,
  // linearised in the final pass: empty columns here, the thresholds' rows
  // after them; the compiled constraints find each group's parameters past
  // the thresholds of the groups before it.
  std::vector<float> nonlinear_bounds;
  if (s.nonlinear_rows > 0) {
    in.ncon = s.nonlinear_rows;
    in.C = nullptr;
    in.CC = nullptr;
    int free = 0;
    for (int g = 0; g < G; ++g) free += run.GroupCounts[g][GC_NFREE - 1];
    nonlinear_bounds.assign(static_cast<std::size_t>(free + s.nonlinear_rows), 0.0f);
    std::copy(a.PMIN, a.PMIN + free, nonlinear_bounds.begin());
    in.PMIN = nonlinear_bounds.data();
    std::vector<float> upper(nonlinear_bounds);
    std::copy(a.PMAX, a.PMAX + free, upper.begin());
    s.nonlinear_upper = std::move(upper);
    in.PMAX = s.nonlinear_upper.data();
    run.ParameterPositions.clear();
    for (int g = 0, k = 0; g < G; ++g) {
      const int P = run.GroupCounts[g][GC_NFREE - 1];
      for (int j = 0; j < P; ++j) run.ParameterPositions.push_back(k + j);
      k += P + T;
    }
  }
  in.thresholds = thresholds.data();
  in.tcon = tcon.data();
  in.NCAT = ncat.data();
  in.ISG = driver.front().ISG;
  in.ISB = driver.front().ISB;
  s.user_ncon = std::max(in.ncon, 0);
  s.route_ncon = group_threshold_parameters_in(run, in, s.route_vectors);
  // The starts of the passes, in the route's order.
  GroupThresholdInput from = in;
  from.CE = a.StartCE;
  ThresholdParameters start;
  group_threshold_parameters_in(run, from, start);
  s.route_start = start.CE;
  s.caller = a;
  a.CE = s.route_vectors.CE.data();
  a.StartCE = s.route_start.data();
  a.PMIN = s.route_vectors.PMIN.data();
  a.PMAX = s.route_vectors.PMAX.data();
  a.C = s.route_vectors.C.empty() ? nullptr : s.route_vectors.C.data();
  a.CC = s.route_vectors.CC.empty() ? nullptr : s.route_vectors.CC.data();
  s.NP = run.RunTotals.JLPGB + G * T;
  s.NCON = s.user_ncon;
  s.NB = s.NP + s.route_ncon + 1;
  s.NBP = static_cast<long long>(s.NB) * (s.NB + 1) / 2;
  s.diag.assign(static_cast<std::size_t>(s.NB) + 1, 0.0);
  s.toler.assign(static_cast<std::size_t>(s.NP) + 1, 0.0);
  s.row.assign(static_cast<std::size_t>(s.NB) + 1, 0.0);
  return true;
}

// The route's sample thresholds (the start values of the thresholds),
// categories and entry weights of each group, once the groups are laid
// out.
void route_groups(SeveralGroupPhase& s) {
  for (GroupPass& gp : s.groups) {
    const double* tau = s.a.CE + gp.k0 + gp.np;
    gp.sample_thresholds.assign(tau, tau + gp.nt);
    gp.threshold_counts = s.entry_counts[static_cast<std::size_t>(gp.g - 1)];
    gp.gamma_entry = std::move(s.entry_gamma[static_cast<std::size_t>(gp.g - 1)]);
  }
}

// The route's caller vectors back: the model's values of every group and
// the fixed values in the caller's estimate vector, the caller's arrays.
void route_exit(SeveralGroupPhase& s) {
  if (!s.route) return;
  s.run.ParameterPositions.clear();
  EstimationArrays& a = s.a;
  double* CE = s.caller.CE;
  // The estimated thresholds and the rows of the constraints beyond the
  // user's, at every group's thresholds, for the LM test.
  Run& run = s.run;
  const int G = run.NGRDEF, T = run.ThresholdTotal;
  std::vector<double> estimates(static_cast<std::size_t>(G) * T);
  group_threshold_parameters_out(run, G, s.route_fixed, s.route_vectors, CE, estimates.data());
  if (run.RouteFit.size() == static_cast<std::size_t>(G)) {
    for (int g = 0; g < G; ++g)
      run.RouteFit[static_cast<std::size_t>(g)].estimates.assign(
          estimates.begin() + static_cast<std::ptrdiff_t>(g) * T,
          estimates.begin() + static_cast<std::ptrdiff_t>(g + 1) * T);
    const std::vector<float>& C = s.route_vectors.C;
    for (int j = s.user_ncon; j < s.route_ncon; ++j) {
      if (C.size() < static_cast<std::size_t>(j + 1) * s.NP) break;
      std::vector<double> row;
      for (const GroupPass& gp : s.groups)
        for (int l = 0; l < gp.nt; ++l)
          row.push_back(C[static_cast<std::size_t>(j) * s.NP + gp.k0 + gp.np + l]);
      run.RouteThresholdConstraints.push_back(std::move(row));
    }
  }
  a.CE = s.caller.CE;
  a.StartCE = s.caller.StartCE;
  a.PMIN = s.caller.PMIN;
  a.PMAX = s.caller.PMAX;
  a.C = s.caller.C;
  a.CC = s.caller.CC;
  for (GroupPass& gp : s.groups)
    if (!gp.gamma_entry.empty()) std::copy(gp.gamma_entry.begin(), gp.gamma_entry.end(), gp.in.FourthMoments);
}

// The thresholds held outside the AGLS pass.
void hold_thresholds(SeveralGroupPhase& s) {
  if (!s.route || s.adf_pass) return;
  for (const GroupPass& gp : s.groups)
    for (int l = 0; l < gp.nt; ++l) s.a.INN[gp.k0 + gp.np + l] = 50;
}

void run_prestp(SeveralGroupPhase& s) {
  EstimationArrays& a = s.a;
  PRESTP(s.run, StartValues{a.CE, a.PMIN, a.PMAX, s.NP, a.C, a.CC, s.NCON - s.nonlinear_rows},
         StartStepWork{a.H, a.KD, a.DELTA, a.INN, s.diag.data(), s.toler.data(), s.row.data()}, s.NPC,
         s.NSTEP, s.NCORNER, s.ok, s.run.TECH.TOL);
}

// AGLS groups beside groups by GLS or ML alone: the AGLS pass fits each
// AGLS group by its distribution-free weight and every other group by its
// own normal-theory function again, the pooled function the groups' shares
// of each, as the first pass pools them. Covariance structures of complete
// data only, by plain GLS (not RGLS) or ML, without the robust,
// case-robust, kurtosis, PLS, interaction, two-level or mixture forms and
// without an LM test, whose statistics take one method for the whole run.
// Checked over every group.
bool mixed_distribution_free_built(SeveralGroupPhase& s) {
  Run& run = s.run;
  bool built = run.SPECIFICATIONS.MultilevelMode == 0 && run.SPECIFICATIONS.MixtureCount <= 0 &&
               run.TECH.PLSMOD <= 0 && !run.LMTON && run.ThresholdTotal == 0 &&
               run.CorrelationStructureCount == 0 && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0;
  for (const GroupPass& gp : s.groups) {
    if (!built) break;
    make_current(run, gp);
    const SpecificationWords& sp = run.SPECIFICATIONS;
    built = run.BWVARS.IANALY == 0 && (gp.method == 2 || gp.method == 3) &&
            sp.MissingMode == kMissingComplete && sp.JROBST != 1 && sp.CaseWeighting == 0 &&
            gp.s->kano <= 0 && !gp.s->interaction && run.BWVARS.CategoricalList[kMaxListVariables] == 0 &&
            sp.KKELS == 0 && sp.KKEGL == 0 && sp.KKEML == 0 && sp.RGLSSW == 0 && run.TECH.MODERA == 0 &&
            sp.ISEOPT <= 1;
  }
  make_current(run, s.groups.front());
  return built;
}

// Whether the groups' methods make a pass the pooled fit does not estimate
// each group by its own function in: a distribution-free or elliptical
// follow-up asked for by some groups and not by others (but for AGLS groups
// beside GLS or ML ones, mixed_distribution_free_built), elliptical forms
// of different methods, or LS beside another method (the LS chi-square
// comes from the ML evaluation of an all-LS solution, which such a run has
// not). GLS beside ML, each group by its own normal-theory function, and
// groups weighted by their kurtosis factors beside groups of any
// normal-theory method are estimated.
bool mixed_methods_refused(SeveralGroupPhase& s) {
  Run& run = s.run;
  bool adf_differs = false, elliptical_differs = false, method_differs = false, ls = false,
       elliptical = false, kurtosis = false;
  int first_method = 0;
  bool first_adf = false, first_elliptical = false;
  for (const GroupPass& gp : s.groups) {
    make_current(run, gp);
    const SpecificationWords& sp = run.SPECIFICATIONS;
    const int method = gp.method;
    const bool adf = run.BWVARS.IADF > 1;
    const bool ell =
        (method == 1 && sp.KKELS == 1) || (method == 2 && sp.KKEGL == 1) || (method == 3 && sp.KKEML == 1);
    if (gp.g == s.groups.front().g) {
      first_method = method;
      first_adf = adf;
      first_elliptical = ell;
    }
    adf_differs = adf_differs || adf != first_adf;
    elliptical_differs = elliptical_differs || ell != first_elliptical;
    method_differs = method_differs || method != first_method;
    ls = ls || method == 1;
    elliptical = elliptical || ell;
    kurtosis = kurtosis || gp.s->kano > 0;
  }
  make_current(run, s.groups.front());
  return (adf_differs && !mixed_distribution_free_built(s)) || elliptical_differs ||
         (method_differs && (elliptical || (ls && !kurtosis)));
}

bool route_check(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (mixed_methods_refused(s)) {
    not_available(run, "ESTIMATION BY DIFFERENT METHODS IN THE GROUPS", Unavailable::Plain, true);
    return false;
  }
  // ML and GLS have no fit of the third-order moments in several groups
  // either: ERROR 424, as for one group.
  make_current(run, s.groups.front());
  if (!interaction_method_check(run)) return false;
  // Each group asking for the kurtosis methods is weighted by its own
  // factors, beside groups fitted by their normal-theory weights; a group
  // asking for them without its factors is not estimated by another
  // method in their place.
  for (const GroupPass& gp : s.groups) {
    make_current(run, gp);
    const char* route = group_route_not_built(run);
    if (route == nullptr && gp.s->kano > 0 && !gp.s->hk_pass) route = "HETEROGENEOUS KURTOSIS";
    // Ridge smoothing that the group's data pass did not apply leaves a
    // unit diagonal against implied variances of 1 + the ridge constant,
    // as in one group.
    if (route == nullptr && run.SPECIFICATIONS.SmoothingMode == 2 && gp.s->correlation_model &&
        gp.s->NV > 0 && gp.s->a.S != nullptr && gp.s->a.S[0] != 1.0 + run.SPECIFICATIONS.RidgeConstant)
      route = "CORRELATION STRUCTURES";
    if (route == nullptr) continue;
    report(run, std::string(" *** ESTIMATION BY ") + route + " IS NOT AVAILABLE IN THIS VERSION.");
    run.RouteRefused = true;
    run.NERR += 1;
    return false;
  }
  return true;
}

// Every variable of incomplete data needs two observed cases (ERROR 14).
bool sample_size_check(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (run.SPECIFICATIONS.MissingMode <= 1 || s.independence) return true;
  for (const GroupPass& gp : s.groups) {
    if (!gp.in.VariableSampleSizes) continue;
    for (int i = 0; i < gp.nv; ++i) {
      if (gp.in.VariableSampleSizes[i] >= 2.0) continue;
      if (SHOWMSG(run, 1, 14)) {
        report_blank(run);
        report(run, " *** ERROR *** THE SAMPLE SIZE OF ONE OR MORE VARIABLES IN GROUP" + edit_I(gp.g, 4));
        report(run, std::string(15, ' ') + " IS LESS THAN 2.");
      }
      // A replication of a simulation or a loop is passed over; else the
      // job ends.
      s.skip = s.skip_runs;
      if (!s.skip) run.NERR += 1;
      return false;
    }
  }
  return true;
}

// The determinant of every group's S, its line and, for GLS and ML, the
// box of a singular matrix; false when the phase ends.
bool determinants(SeveralGroupPhase& s) {
  Run& run = s.run;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    double det = 0.0, logdet = 0.0;
    int info = 0;
    std::vector<double> dwork(static_cast<std::size_t>(gp.nv2 + gp.nv + 1));
    DPPDET(run, gp.in.S, gp.nv, "SMPLCOVA", dwork.data(), det, logdet, info);
    run.LogDetS[gp.g - 1] = logdet;
    const bool singular = info != 0 || !(det > 0.0);
    if (listing_switch(run) == 1 && info == 0 && !s.independence) {
      report_blank(run);
      report(run, "  DETERMINANT OF INPUT MATRIX IN GROUP " + edit_I(gp.g, 2) + " IS " + edit_E(det, 13, 5));
    }
    if (singular && (gp.method == 2 || gp.method == 3)) {
      if (!s.independence) {
        singular_matrix_box(run, gp.g);
        run.NERR += 1;
      }
      return false;
    }
  }
  return true;
}

void parameter_labels(SeveralGroupPhase& s) {
  Run& run = s.run;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    const BWVarsRecord& b = run.BWVARS;
    if (!gp.view.ParameterNames) continue;
    int count = 0;
    DBLAB(run, 1, gp.view.ISP, gp.view.ParameterNames, count, b.N, b.N, b.N);
    DBLAB(run, 2, gp.view.ISG, gp.view.ParameterNames, count, b.M, b.M, b.N);
    DBLAB(run, 3, gp.view.ISB, gp.view.ParameterNames, count, b.M, b.M, b.M);
  }
  make_current(run, s.groups.front());
}

bool evaluate_groups(SeveralGroupPhase& s, int k, float& value, float& lr);
bool route_terms(SeveralGroupPhase& s, GroupPass& gp, double* h, double* H, double& value);

// MULTILEVEL=ML: the pairs of groups, within then between, fitted to the
// expected within and between matrices that the outer step rebuilds after
// every iteration (two_level_pairs.h holds the pair routines).
bool two_level_run(const Run& run) { return run.SPECIFICATIONS.MultilevelMode == kMultilevelML; }

std::vector<TwoLevelPairSlots> two_level_slots(SeveralGroupPhase& s) {
  std::vector<TwoLevelPairSlots> pairs;
  for (std::size_t k = 0; k + 1 < s.groups.size(); k += 2) {
    GroupPass& w = s.groups[k];
    GroupPass& b = s.groups[k + 1];
    pairs.push_back({{w.g, w.nv, w.sigma.data(), w.in.S}, {b.g, b.nv, b.sigma.data(), b.in.S}});
  }
  return pairs;
}

// The divisor N (the within groups' cases) and the groups' weights; the
// model's pass lists each pair's table of cluster sizes.
void two_level_weights(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (!s.independence)
    for (const TwoLevelMoments& pair : run.TwoLevelPairs) LVPRINT(run, pair.sizes, pair.ids);
  run.GroupDivisor = static_cast<float>(two_level_cases(run));
  run.STPTST.CHIMUL = run.GroupDivisor;
  for (GroupPass& gp : s.groups) {
    const double w = two_level_group_weight(run, gp.g);
    gp.weight = static_cast<float>(w);
    gp.share = 2.0 * w;
  }
}

// The outer step after an accepted iteration k: the pairs' sample matrices
// at the new estimates, and the function there under them, against which
// the next iteration's line search compares (each iteration then lowers
// the complete-data function of the current expected matrices, so the
// two-level likelihood rises). False when the phase ends.
bool two_level_outer(SeveralGroupPhase& s, int k) {
  if (!two_level_outer_step(s.run, two_level_slots(s))) return false;
  float value = 0.0f, lr = 0.0f;
  evaluate_groups(s, k, value, lr);
  s.p.history(2, k) = value;
  return true;
}

// The derivative columns of the group's moment matrix in its free
// parameters (the stored values, as the gradient takes them), by central
// differences of the model's moments: with the constant among the
// variables they hold the mean products that DERIV's columns, made for
// the central form, leave out. The entries are polynomials of low degree
// in the parameters without coefficients among the dependent variables,
// where a step of 1e-6 leaves an error of about 1e-13.
std::vector<double> two_level_columns(SeveralGroupPhase& s, GroupPass& gp) {
  Run& run = s.run;
  make_current(run, gp);
  const std::size_t m = static_cast<std::size_t>(gp.nv2);
  std::vector<double> der(m * static_cast<std::size_t>(std::max(gp.np, 1)), 0.0), up(m), down(m);
  const double h = 1e-6;
  for (int i = 0; i < gp.np; ++i) {
    double& x = s.a.CE[gp.k0 + i];
    const double x0 = x;
    x = x0 + h;
    model_sigma(run, gp.s->p.g, up.data(), run.IterationCount, false);
    x = x0 - h;
    model_sigma(run, gp.s->p.g, down.data(), run.IterationCount, false);
    x = x0;
    for (std::size_t r = 0; r < m; ++r)
      der[static_cast<std::size_t>(i) * m + r] = (up[r] - down[r]) / (2.0 * h);
  }
  // The group's model tables back at the estimates.
  model_sigma(run, gp.s->p.g, up.data(), run.IterationCount, false);
  return der;
}

// The final pass: each pair's rows of the information matrix become its
// two-level information. False when the phase ends.
bool two_level_final_information(SeveralGroupPhase& s) {
  const std::vector<TwoLevelPairSlots> pairs = two_level_slots(s);
  s.two_level_meat.assign(
      s.run.SPECIFICATIONS.JROBST == 1 ? static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2 : 0, 0.0);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    GroupPass& w = s.groups[2 * k];
    GroupPass& b = s.groups[2 * k + 1];
    const std::vector<double> dw = two_level_columns(s, w), db = two_level_columns(s, b);
    make_current(s.run, w);
    if (!two_level_information(s.run, pairs[k], k, dw.data(), w.np, db.data(), b.np, w.k0, s.a.H,
                               &s.two_level_meat))
      return false;
    s.two_level_residual =
        s.run.SPECIFICATIONS.JROBST == 1 && pairs.size() == 1 && !s.independence
            ? two_level_residual_statistic(s.run, pairs[k], k, dw.data(), w.np, db.data(), b.np)
            : -9.0;
  }
  make_current(s.run, s.groups.front());
  return true;
}

// The final pass of a MUML run: the information rows as formed, each
// pair's corrected by MUMLINF, are kept for the covariance of the
// estimates.
void muml_final_information(SeveralGroupPhase& s) {
  const std::vector<TwoLevelPairSlots> pairs = two_level_slots(s);
  s.two_level_meat.assign(s.a.H, s.a.H + static_cast<std::ptrdiff_t>(s.NP) * (s.NP + 1) / 2);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    GroupPass& w = s.groups[2 * k];
    GroupPass& b = s.groups[2 * k + 1];
    const std::vector<double> db = two_level_columns(s, b);
    make_current(s.run, b);
    if (!muml_correction(s.run, pairs[k], db.data(), w.np, b.np, w.k0, s.two_level_meat)) {
      s.two_level_meat.clear();
      break;
    }
  }
  make_current(s.run, s.groups.front());
}

// After convergence: the saturated two-level model of every pair and the
// fit totals, whose difference is the likelihood-ratio statistic. False
// when the phase ends.
bool two_level_fit(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (!two_level_totals(run, two_level_slots(s), s.two_level)) return false;
  if (s.independence) return true;
  // The saturated matrices of each pair under the groups' variables.
  auto labels = [&](GroupPass& gp) {
    make_current(run, gp);
    std::vector<int> order(static_cast<std::size_t>(gp.nv));
    SETDX(run, order.data());
    TwoLevelLabels l;
    l.codes.assign(order.begin(), order.end());
    l.labels = gp.in.Labels ? std::string(gp.in.Labels, 8 * static_cast<std::size_t>(gp.nv))
                            : std::string(8 * static_cast<std::size_t>(gp.nv), ' ');
    return l;
  };
  for (std::size_t k = 0; 2 * k + 1 < s.groups.size() && k < run.TwoLevelPairs.size(); ++k) {
    const TwoLevelLabels w = labels(s.groups[2 * k]), b = labels(s.groups[2 * k + 1]);
    make_current(run, s.groups[2 * k]);
    two_level_saturated_report(run, s.two_level, k, w, b, run.TwoLevelPairs[k].mean_structure);
    s.groups[2 * k].s->intraclass = two_level_intraclass(run, two_level_slots(s)[k], k);
  }
  make_current(run, s.groups.front());
  return true;
}

// The groups' weights in the function, the gradient and the information.
void group_weights(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (two_level_run(run)) {
    two_level_weights(s);
    return;
  }
  for (GroupPass& gp : s.groups) {
    const double n = run.count(gp.g, GC_NCASES);
    gp.share = (n - 1.0) / static_cast<double>(run.GroupDivisor);
    gp.weight = static_cast<float>(0.5 * (n - 1.0) / static_cast<double>(run.GroupDivisor));
  }
}

// MISSING=ML. The group file holds the groups' records one after another:
// group g's are reached past those of the groups before it.
void position_group_file(Run& run, int g) {
  make_group_current(run, g);
  rewind_group_file(run, run.IOUNIT.scratch29);
}

// The group's pattern sums back on the pattern unit, where the expectation
// step reads them.
void restore_pattern_sums(Run& run, const GroupPass& gp) {
  const int unit = run.IOUNIT.scratch28;
  run.units.rewind(unit);
  for (const std::vector<unsigned char>& r : gp.pattern_sums)
    run.units.write_unformatted(unit, r.data(), r.size());
  run.units.rewind(unit);
}

// The expectation step of the current group at its model moments (`sigma`
// full at the start of a pass, the residual after an iteration): S
// receives the expected moments and the residual follows them.
void group_expectation(Run& run, GroupPass& gp, int k, bool full) {
  restore_pattern_sums(run, gp);
  double* S = gp.in.S;
  std::vector<double> sigma(gp.sigma);
  if (!full)
    for (int e = 0; e < gp.nv2; ++e) sigma[e] += S[e];
  if (expectation_step(run, gp.s->ml, sigma.data(), gp.s->ml.means.data(), S) == 1) {
    if (full)
      report(run, " *** AT ITERATION NUMBER" + edit_I(k, 4) + ", FULL PIVOTING COULD NOT BE DONE.");
    else
      report(run,
             " *** AT ITERATION NUMBER" + edit_I(k, 4) + ", CROSS-PRODUCT MATRIX IS NOT POSITIVE DEFINITE.");
  }
  if (!full)
    for (int e = 0; e < gp.nv2; ++e) gp.sigma[e] = sigma[e] - S[e];
}

void expectation_of_groups(SeveralGroupPhase& s, int k) {
  for (GroupPass& gp : s.groups) {
    make_current(s.run, gp);
    group_expectation(s.run, gp, k, false);
  }
  make_current(s.run, s.groups.front());
}

// Every group's incomplete data, the saturated model's -2 ln L at the EM
// moments that the data input left in S, and the pass's expectation step;
// false when some group's data cannot be read.
bool incomplete_data_entry(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (run.SPECIFICATIONS.MissingMode != kMissingML) return true;
  for (GroupPass& gp : s.groups) {
    OneGroupPhase& o = *gp.s;
    const int g = gp.g;
    const bool loaded = incomplete_data_load(run, o.ml, [&run, g] { position_group_file(run, g); });
    make_current(run, gp);
    if (!loaded) {
      if (run.NERR == 0) scratch_data_unreadable(run);
      make_current(run, s.groups.front());
      return false;
    }
    incomplete_data_order(run, o.ml, gp.in.CaseOrder);
    const int unit = run.IOUNIT.scratch28;
    run.units.rewind(unit);
    gp.pattern_sums.clear();
    for (int k = 0; k < o.ml.data.patterns.count; ++k) {
      std::vector<unsigned char> r;
      if (!run.units.read_unformatted(unit, r)) break;
      gp.pattern_sums.push_back(std::move(r));
    }
    run.units.rewind(unit);
    gp.entry_S.assign(gp.in.S, gp.in.S + gp.nv2);
    bool bad = false;
    o.ml.saturated = incomplete_value(run, o.ml, gp.in.S, o.ml.means.data(), -1, bad);
    incomplete_moments(o.ml, gp.in.S, o.ml.means.data(), o.ml.saturated_means, o.ml.saturated_cov);
    o.missing_ml = true;
    o.p.ml = &o.ml;
  }
  make_current(run, s.groups.front());
  // MINVAL reads the mark; the groups' own data are reached through the
  // phase's evaluation and expectation.
  s.p.ml = &s.groups.front().s->ml;
  s.p.expect_groups = [&s](Run&, int k) { expectation_of_groups(s, k); };
  return true;
}

// The pooled function at the current estimates: each group's model
// moments, weight refresh and value, summed with the groups' shares.
bool evaluate_groups(SeveralGroupPhase& s, int k, float& value, float& lr) {
  Run& run = s.run;
  double total = 0.0, likelihood = 0.0;
  bool valid = true;
  s.p.weight_singular = false;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    PassContext& p = gp.s->p;
    // The distribution-free function weights by the swept fourth-order
    // moments.
    double* weight = p.method == 4 ? gp.in.FourthMoments : gp.w.data();
    if (s.route && p.method == 4) {
      double F = 0.0;
      const bool ok = route_terms(s, gp, nullptr, nullptr, F);
      run.GroupFunctionValue[gp.g - 1] = static_cast<float>(F);
      valid = valid && ok && !std::isnan(F);
      total += gp.share * F;
      continue;
    }
    const FunctionValue f =
        gp.s->interaction
            ? FunctionValue{static_cast<float>(std::min(interaction_group_value(run, *gp.s, k), 1.7e38))}
            : CFUNCT(run, p.g, FitMoments{gp.sigma.data(), weight, gp.in.S, run.LogDetS[gp.g - 1]}, p.method,
                     k, EllipticalScaling{gp.c1, gp.c2, gp.elliptical}, p.IWORK, p.FWORK, p.ct);
    run.GroupFunctionValue[gp.g - 1] = f.value;
    if (!f.valid) s.p.weight_singular = true;
    valid = valid && f.valid && !std::isnan(f.value);
    total += gp.share * static_cast<double>(f.value);
    if (gp.s->missing_ml) {
      IncompleteMl& ml = gp.s->ml;
      std::vector<double> sigma(gp.sigma);
      for (int e = 0; e < gp.nv2; ++e) sigma[e] += gp.in.S[e];
      bool bad = false;
      ml.value = incomplete_value(run, ml, sigma.data(), ml.means.data(), k, bad);
      ml.bad = bad;
      if (bad) ml.singular = true;
      likelihood += ml.value - ml.saturated;
      valid = valid && !bad;
    }
  }
  make_current(run, s.groups.front());
  if (total > 1.7e38) total = 1.7e38;
  value = static_cast<float>(total);
  lr = static_cast<float>(likelihood);
  return valid && !std::isnan(lr);
}

// PLS: the first stage moves only the coefficients among factors of every
// group, by LS with its identity weight; without such coefficients the
// composite estimates are final, or the efficient stage starts at once.
void pls_stages(SeveralGroupPhase& s) {
  Run& run = s.run;
  s.pls_stage = 2;
  if (run.TECH.PLSMOD <= 0 || s.independence || s.evaluation_mode != 0) return;
  s.pls_stage = 3;
  std::vector<std::int32_t> marks(static_cast<std::size_t>(std::max(s.NP, 1)), 50);
  bool coefficients = false;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    coefficients = INNPLS(run, gp.in.ISG, gp.in.ISB, marks.data() + gp.k0, gp.np, false) || coefficients;
  }
  make_current(run, s.groups.front());
  if (coefficients) {
    for (GroupPass& gp : s.groups) {
      gp.s->p.method = 1;
      IDENTY(gp.w.data(), gp.s->NV);
    }
    s.report_method = 1;
  } else if (run.TECH.PLSMOD > 9) {
    s.pls_stage = 4;
    if (run.TECH.PLSMOD == 12) {
      for (GroupPass& gp : s.groups) gp.s->p.method = 2;
      s.report_method = 2;
    }
  } else {
    s.stop = true;
  }
}

// The codes of the first PLS stage: every group's coefficients among
// factors free, the rest held.
void pls_first_stage_codes(SeveralGroupPhase& s) {
  Run& run = s.run;
  std::fill(s.a.INN, s.a.INN + s.NP, 50);
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    INNPLS(run, gp.in.ISG, gp.in.ISB, s.a.INN + gp.k0, gp.np, false);
  }
  make_current(run, s.groups.front());
}

// The efficient PLS stage: every parameter moves, by each group's own
// method (PLSE1) or by GLS (PLSE2), with the weights at the current
// estimates.
void pls_efficient_stage(SeveralGroupPhase& s) {
  Run& run = s.run;
  s.pls_stage = 4;
  run.IterationCount = 0;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    gp.s->p.method = run.TECH.PLSMOD == 12 ? 2 : gp.method;
    pls_stage_weights(run, *gp.s, gp.s->p.method);
  }
  make_current(run, s.groups.front());
  s.report_method = s.groups.front().s->p.method;
  s.p.method = s.report_method;
}

// A correlation structure's pass set-up, as one group's: the diagonal terms
// at the pass's start (ANLCOR), the error parameters marked (DIRFLG) and
// held (INNFIX) in the group's slices of the run's codes.
void correlation_setup(SeveralGroupPhase& s, GroupPass& gp) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  OneGroupPhase& o = *gp.s;
  PassContext& p = o.p;
  if (o.correlation_terms && gp.moment) {
    // With means the terms are those of the central block, as in one group.
    o.correlation_ct.method = p.method;
    central_moment_form(run, p.method, gp.sigma.data(), gp.in.S, gp.w.data(), gp.central_r.data(),
                        gp.central_w.data(), gp.central_work.data());
    ANLCOR(run, 1, gp.central_r.data(), gp.central_work.data(), gp.central_w.data(), nullptr, p.method,
           o.correlation_ct, p.IWORK, p.FWORK);
  } else if (o.correlation_terms) {
    o.correlation_ct.method = p.method;
    ANLCOR(run, 1, gp.sigma.data(), gp.in.S, gp.w.data(), nullptr, p.method, o.correlation_ct, p.IWORK,
           p.FWORK);
  }
  if (!o.correlation_model) return;
  int flagged = 0;
  if (a.Flags) DIRFLG(run, a.Flags + gp.k0, gp.in.ISP, gp.in.ISG, flagged, s.stop);
  INNFIX(run, gp.in.ISP, gp.in.ISG, gp.in.ISB, a.CE + gp.k0, a.INN + gp.k0, nullptr, nullptr, a.PMIN + gp.k0,
         0);
}

// The bounds back in the order of the parameters (from the pivot order of
// the reduced-gradient elimination).
void natural_bounds(SeveralGroupPhase& s) {
  if (!s.bounds_reduced) return;
  XPNDP(s.reduced, s.a.PMIN, s.a.PMAX);
  s.bounds_reduced = false;
}

// The pass set-up: codes cleared, every group's model moments, weight
// matrix and residual at the current estimates, PRESTP, the stop switch
// and the criterion.
bool pass_setup(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  // The set-up holds the estimates, in the order of the parameters, to
  // their bounds: a pass that follows another (the ML evaluation of an LS
  // fit) finds them still in the pivot order.
  natural_bounds(s);
  for (int i = 0; i < s.NP; ++i) {
    a.INN[i] = 20;
    if (a.Flags) a.Flags[i] = 0;
  }
  hold_thresholds(s);
  // The thresholds' equalities and constraints bind where they are
  // stepped.
  if (s.route) s.NCON = s.adf_pass ? s.route_ncon : s.user_ncon;
  if (s.independence) listing_switch(run) = -std::abs(listing_switch(run));
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    PassContext& p = gp.s->p;
    model_sigma(run, p.g, gp.sigma.data(), run.IterationCount, gp.s->correlation_model);
    if (gp.s->missing_ml) group_expectation(run, gp, run.IterationCount, true);
    if (run.TECH.PLSMOD == 12 && !s.independence) {
      pls_stage_weights(run, *gp.s, p.method);
      continue;
    }
    // RGLS inverts the group's regularised matrix afresh at every pass.
    if (p.method == 2 && run.SPECIFICATIONS.RGLSSW != 0 && gp.in.RegularisedWeight != nullptr)
      std::copy(gp.in.RegularisedWeight, gp.in.RegularisedWeight + gp.nv2, gp.w.begin());
    double lnsigma = 0.0;
    int code = 0;
    WSIGMA(run, 1, FitMoments{gp.sigma.data(), gp.w.data(), gp.in.S}, p.method,
           run.IterationCount > 0 ? run.IterationCount : -1, lnsigma, code, KernelWork{p.IWORK, p.FWORK},
           gp.s->hk_pass ? &gp.s->kurtosis_ct : nullptr);
    if (p.method == 3) run.LogDetSigma[gp.g - 1] = lnsigma;
    correlation_setup(s, gp);
  }
  make_current(run, s.groups.front());
  run_prestp(s);
  if (run.NERR > 0) return false;
  s.stop = s.stop || s.limit < 1 || s.NP < 1;
  pls_stages(s);
  PassContext& p = s.p;
  p.ncon = p.reduced ? 0 : s.NCON - s.nonlinear_rows;
  // Every group's thresholds are parameters of the step, held outside the
  // AGLS pass.
  p.thresholds = s.route ? s.NP - run.RunTotals.JLPGB : 0;
  if (p.reduced && s.evaluation_mode == 0 && !s.bounds_reduced) {
    reduced_bounds(s.reduced, a.PMIN, a.PMAX);
    s.bounds_reduced = true;
  }
  if (s.evaluation_mode == 0) {
    run.IterationCount = 0;
    p.criterion = run.TECH.CONVCR;
  } else {
    p.criterion = 1.0e30f;
  }
  p.ell_a = 1.0;
  p.ell_delta = 0.0;
  p.elliptical = 0;
  p.method = s.report_method;
  p.limit = std::min(s.limit, p.history_limit);
  return true;
}

// The distribution-free independence chi-square of a group with means:
// its means are free as the user's intercepts are, so the variances are
// those best under the covariances' own block of Gamma (the leading one,
// the constant's pairs coming last), swept apart from the means' rows and
// fitted to the covariances.
double independence_with_free_means(Run& run, const GroupPass& gp) {
  const int p = gp.nv - 1, m = p * (p + 1) / 2;
  const std::size_t block = static_cast<std::size_t>(m) * (m + 1) / 2;
  if (gp.gamma_kept.size() < block) return 0.0;
  std::vector<double> V(gp.gamma_kept.begin(), gp.gamma_kept.begin() + static_cast<std::ptrdiff_t>(block));
  std::vector<int> ipv(static_cast<std::size_t>(m), 1);
  std::vector<double> w(static_cast<std::size_t>(m) + 1), d(static_cast<std::size_t>(m) + 1);
  int nleft = 0;
  double logdet = 0.0, base = 0.0, chi = 0.0;
  bool neg = false, posdef = true;
  PVTSYM(m, V.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
  std::vector<double> S(gp.in.S, gp.in.S + gp.nv2);
  MMANDS(nullptr, S.data(), nullptr, gp.nv, 3);
  ADFFIT(run, V.data(), S.data(), p, run.BWVARS.NCASES, base, chi);
  return chi;
}

// The normal-theory independence chi-square of a group by GLS or ML in
// closed form, (n - 1) F0 of its own method (FITED: ML sum ln s_ii - ln|S|,
// GLS the best variances under its weight S^-1), for the AGLS pass of AGLS
// groups beside it. The run's statistics FITED writes are kept.
double normal_independence(Run& run, GroupPass& gp) {
  ModelStatisticsStore& st = run.ModelStatistics;
  const double kept1 = st.S(1), kept2 = st.S(2);
  std::vector<double> r(gp.sigma.size());
  for (std::size_t q = 0; q < r.size(); ++q) r[q] = -gp.sigma[q];
  FITED(run, r.data(), gp.in.S, gp.w.data(), run.LogDetS[gp.g - 1], {1.0, 0.0, 0},
        {nullptr, run.IterationCount}, gp.s->p.method, 0.0, run.BWVARS.NCASES);
  const double chi = st.S(1);
  st.S(1) = kept1;
  st.S(2) = kept2;
  return chi;
}

// The gradient and information of the group's distribution-free function
// e' Gamma^-1 e with its GroupWeight (ADFSUB); the fourth-order moments are
// swept at the pass's first turn and kept swept for the pass.
void distribution_free_gradient(SeveralGroupPhase& s, GroupPass& gp) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  PassContext& p = gp.s->p;
  const BWVarsRecord& b = run.BWVARS;
  const std::size_t nv = static_cast<std::size_t>(gp.nv), nv2 = static_cast<std::size_t>(gp.nv2);
  // A correlation structure weights its residual correlations by the
  // inverse of their own asymptotic covariance, formed from the group's
  // fourth moments before the sweep, as in one group.
  // Categorical variables brought theirs from the data pass.
  const std::size_t moments = gp.s->central_means ? nv2 - 1 : nv2;
  if (gp.adf_sweep && gp.s->correlation_model && b.CategoricalList[kMaxListVariables] == 0 &&
      !correlation_gamma(run, *gp.s, gp.in.FourthMoments, moments * (moments + 1) / 2)) {
    s.adf_failed = true;
    return;
  }
  if (b.IANALY == 10 && run.CVSWM != 0 && !gp.gamma_kept.empty()) {
    // CV=M: the group's weight of its coefficients of variation at the
    // model's coefficients, J(Sigma) Gamma J(Sigma)' from its own moments'
    // weight (order p* + p, as the pass found it) and means, formed again
    // and swept at every turn, as in one group. Without that weight or the
    // means there is none to form.
    const std::size_t k = nv2 + nv;
    if (gp.gamma_kept.size() < k * (k + 1) / 2 || gp.in.Means == nullptr) {
      s.adf_failed = true;
      return;
    }
    std::copy(gp.gamma_kept.begin(), gp.gamma_kept.begin() + static_cast<long>(k * (k + 1) / 2),
              gp.in.FourthMoments);
    std::vector<double> model(nv2), jacobian(nv2 * k, 0.0), work(nv2 * (nv2 + 1) / 2 + 1, 0.0);
    for (std::size_t e = 0; e < nv2; ++e) model[e] = gp.sigma[e] + gp.in.S[e];
    model_cv_weight(run, model.data(), gp.in.Means, gp.in.FourthMoments, jacobian.data(), work.data(), gp.nv);
    gp.adf_sweep = true;
  }
  std::vector<double> delta(nv2 * static_cast<std::size_t>(std::max(gp.np, 1)), 0.0),
      d(nv * static_cast<std::size_t>(std::max(b.N, 1)), 0.0),
      e(nv * static_cast<std::size_t>(std::max(b.M, 1)), 0.0), residual(gp.sigma);
  AdfArguments x;
  x.g = &p.g;
  x.delta = delta.data();
  x.ld = gp.nv2;
  x.e = residual.data();
  x.S = gp.in.S;
  x.status = a.INN + gp.k0;
  x.gamma = gp.in.FourthMoments;
  x.KD = a.KD;
  x.D = d.data();
  x.E = e.data();
  x.sweep = gp.adf_sweep;
  x.correlation = gp.s->correlation_model;
  x.o = gp.weight;
  x.iteration = !s.stop && !s.independence ? run.IterationCount : -1;
  x.h = a.GST + gp.k0;
  x.H = a.H + static_cast<long long>(gp.k0) * (gp.k0 + 1) / 2;
  x.shift = gp.k0;
  ADFSUB(run, x);
  gp.adf_sweep = false;
  if (x.failed) s.adf_failed = true;
}

// The thresholds route's AGLS terms of a group (group_threshold_terms):
// its share of the function, its gradient into its slice of GST and its
// information block, weighted by GroupWeight; the merged weight block is
// swept at the pass's first turn and kept swept for the pass. With `h`
// null only the value (for the line search).
bool route_terms(SeveralGroupPhase& s, GroupPass& gp, double* h, double* H, double& value) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  const int n = gp.nv2 - 1 + gp.nt;
  if (gp.adf_sweep) {
    if (gp.in.FourthMomentLength < static_cast<long long>(n) * (n + 1) / 2 ||
        !sweep_threshold_block(run, gp.nv, n, gp.in.FourthMoments))
      return false;
    gp.adf_sweep = false;
  }
  std::vector<double> scratch;
  if (h == nullptr) {
    scratch.assign(static_cast<std::size_t>(gp.np + gp.nt), 0.0);
    h = scratch.data();
  }
  GroupThresholdTerms x;
  x.g = &gp.s->p.g;
  x.KD = a.KD;
  x.S = gp.in.S;
  x.swept = gp.in.FourthMoments;
  x.tau = a.CE + gp.k0 + gp.np;
  x.sample = gp.sample_thresholds.data();
  x.counts = gp.threshold_counts.data();
  x.status = a.INN + gp.k0;
  x.iteration = H != nullptr && !s.stop && !s.independence ? run.IterationCount : -1;
  x.o = gp.weight;
  x.h = h;
  x.H = H;
  x.shift = gp.k0;
  if (!group_threshold_terms(run, x)) return false;
  value = x.value;
  return true;
}

// The thresholds route's AGLS pass fits its own moments (the latent
// correlations and the thresholds) and leaves each group's residual slot
// as the first pass left it; the statistics and the report that read the
// slot take Sigma - S at the AGLS estimates. The fit indices of the
// covariances (`fitted`) take the moments the pass fitted: each group's
// model correlations, its model covariances standardised as a later
// group's are (standardised_correlations), the latent means neutral as
// in the pass; the reliability coefficients of the report the model's
// covariances and means.
void route_residuals(SeveralGroupPhase& s, bool fitted) {
  Run& run = s.run;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    std::vector<double> model(static_cast<std::size_t>(gp.nv2), 0.0);
    model_sigma(run, gp.s->p.g, model.data(), -1, gp.s->correlation_model);
    for (int e = 0; e < gp.nv2; ++e) gp.sigma[e] = model[e] - gp.in.S[e];
    if (!fitted || !gp.constant) continue;
    // The latent responses' model covariances, central, standardised.
    const int k = gp.nv - 1;
    auto at = [](int i, int j) { return static_cast<std::size_t>(i) * (i + 1) / 2 + j; };
    std::vector<double> c(static_cast<std::size_t>(k) * (k + 1) / 2);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j <= i; ++j) c[at(i, j)] = model[at(i, j)] - model[at(k, i)] * model[at(k, j)];
    if (!standardised_correlations(k, 0, 0, c.data(), nullptr)) continue;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j <= i; ++j) gp.sigma[at(i, j)] = c[at(i, j)] - gp.in.S[at(i, j)];
    for (int j = 0; j <= k; ++j) gp.sigma[at(k, j)] = 0.0;
  }
  make_current(run, s.groups.front());
}

void route_gradient(SeveralGroupPhase& s, GroupPass& gp) {
  double value = 0.0;
  if (!route_terms(s, gp, s.a.GST + gp.k0, s.a.H + static_cast<long long>(gp.k0) * (gp.k0 + 1) / 2, value))
    s.adf_failed = true;
}

// A group's exact observed information `info` (packed over its
// parameters, one group's at the weight 1/2) scaled to GroupWeight, in the
// group's block of the run's information matrix.
void weighted_block(const GroupPass& gp, const std::vector<double>& info, double* block) {
  const double scale = 2.0 * static_cast<double>(gp.weight);
  for (long i = 1; i <= gp.np; ++i)
    for (long j = 1; j <= i; ++j)
      block[static_cast<long>(gp.k0) * i + i * (i - 1) / 2 + j - 1] = scale * info[i * (i - 1) / 2 + j - 1];
}

// The group's gradient into its slice of GST and its information block,
// weighted by GroupWeight.
void group_gradient_and_information(SeveralGroupPhase& s, GroupPass& gp) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  PassContext& p = gp.s->p;
  double* gst = a.GST + gp.k0;
  double* block = a.H + static_cast<long long>(gp.k0) * (gp.k0 + 1) / 2;
  if (s.route && p.method == 4) {
    route_gradient(s, gp);
    return;
  }
  // Held thresholds have no gradient.
  for (int l = 0; l < gp.nt; ++l) gst[gp.np + l] = 0.0;
  if (gp.s->interaction) {
    if (!interaction_pass_gradient(run, *gp.s, p.method, s.stop,
                                   {gp.weight, gst, block, gp.k0, a.INN + gp.k0}))
      s.adf_failed = true;
    return;
  }
  if (p.method == 4) {
    distribution_free_gradient(s, gp);
    return;
  }
  OneGroupPhase& o = *gp.s;
  if (o.correlation_terms) {
    // The error parameters are functions of the others: their derivative
    // columns are zero and, while iterating, they are left out of the step.
    correlation_columns(run, p.g, a.KD, o.ct_delta.data(), o.ct_d.data(), o.ct_e.data(),
                        CorrelationRule{true, !s.stop && !s.independence, a.INN + gp.k0}, gp.moment);
    const CorrelationGroup c{gp.in.S,
                             gp.w.data(),
                             a.KD,
                             a.INN + gp.k0,
                             gp.moment,
                             gp.central_r.data(),
                             gp.central_w.data(),
                             gp.central_work.data(),
                             gp.weight};
    correlation_gradient(run, o, p.method, c, gp.sigma.data(), gp.w.data(),
                         GradientInformation{gst, block, gp.k0});
    // The observed information: the derivative of the group's gradient in
    // its own parameters, at its weight.
    if (s.stop && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence && correlation_observed_built(run))
      correlation_observed_information(run, o, p.method, c, block, gp.k0);
    return;
  }
  if (o.hk_pass) {
    // The group's kurtosis gradient, as one group's, at its weight.
    const bool c = o.central_means;
    const KurtosisGradient k{.method = p.method,
                             .S = gp.in.S,
                             .residual = gp.sigma.data(),
                             .W = gp.w.data(),
                             .ct = &o.kurtosis_ct,
                             .halved = &o.kurtosis_derivatives,
                             .KD = a.KD,
                             .delta = o.hk_delta.data(),
                             .d = o.hk_d.data(),
                             .e = o.hk_e.data(),
                             .work = KernelWork{p.IWORK, p.FWORK},
                             .central_r = c ? gp.central_r.data() : nullptr,
                             .central_w = c ? gp.central_w.data() : nullptr,
                             .central_work = c ? gp.central_work.data() : nullptr};
    kurtosis_gradient(run, p.g, k, gst, p.TRACE, p.PRODUCTS);
  } else if (gp.moment && p.method != 3) {
    central_moment_form(run, p.method, gp.sigma.data(), gp.in.S, gp.w.data(), gp.central_r.data(),
                        gp.central_w.data(), gp.central_work.data());
    CGSTAR(run, p.g, gp.central_r.data(), gp.central_w.data(), gst, p.TRACE, p.PRODUCTS, nullptr, true);
  } else {
    CGSTAR(run, p.g, gp.sigma.data(), gp.w.data(), gst, p.TRACE, p.PRODUCTS);
  }
  for (int i = 0; i < gp.np; ++i) gst[i] = -gst[i] * static_cast<double>(gp.weight);
  const ExactGroupMoments exact{a.KD, a.INN + gp.k0, gp.sigma.data(), gp.in.S, gp.w.data(), gp.nv, gp.np};
  std::vector<double> info;
  if (s.stop && gp.s->missing_ml && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence) {
    // Its expectation steps read the group's own pattern sums, not those
    // the last group's step left on the pattern unit.
    restore_pattern_sums(run, gp);
    OBSRVD(run, p.g, gp.s->ml, block, gp.k0, gp.weight);
  } else if (s.stop && gp.s->missing_ml && run.SPECIFICATIONS.ISEOPT == 3 && gp.s->ml.moment &&
             !s.independence && exact_incomplete_information(run, p.g, exact, gp.s->ml, info)) {
    // The exact observed information of the group's incomplete data, per
    // case, at its weight.
    weighted_block(gp, info, block);
  } else if (s.stop && gp.s->missing_ml) {
    // The expected information of the incomplete data.
    std::vector<double> sigma(gp.sigma);
    for (int e = 0; e < gp.nv2; ++e) sigma[e] += gp.in.S[e];
    if (gp.s->ml.moment) sigma[gp.nv2 - 1] = 1.0;
    const IncompleteData& d = gp.s->ml.data;
    FISHER(run, p.g, sigma.data(), gp.w.data(), d, block, gp.k0, gp.weight, p.PRODUCTS);
  } else if (s.stop && run.SPECIFICATIONS.ISEOPT == 2 && !s.independence) {
    const ObservedArguments x{.method = p.method,
                              .S = gp.in.S,
                              .W = gp.w.data(),
                              .kurtosis = o.hk_pass ? &o.kurtosis_ct : nullptr,
                              .KD = a.KD};
    OBSRVD(run, p.g, x, block, gp.k0, gp.weight);
  } else if (s.stop && run.SPECIFICATIONS.ISEOPT == 3 && !s.independence && p.method != 1) {
    exact_moment_information(run, p.g, exact, info);
    weighted_block(gp, info, block);
  } else {
    CH(run, p.PRODUCTS, block, gp.k0, gp.weight, o.hk_pass ? &o.kurtosis_derivatives : nullptr);
  }
  // The elliptical form c1 F - c2 c3^2, c3 = CTWSS: the one-group
  // correction scaled from the weight 1/2 to GroupWeight.
  if (gp.elliptical) {
    const double c3 = CTWSS(run, p.method, gp.w.data(), gp.sigma.data(), gp.in.S);
    ELLCOR(block, gst, gp.np, 2.0 * static_cast<double>(gp.weight) * gp.c2, c3, p.TRACE, gp.c1, gp.k0);
  }
}

// The LS sandwich at the LS estimates: the middle matrix
// sum_g GroupWeight tr(Sigma dSigma_a Sigma dSigma_b) group by group; HLS
// turns it into the LS standard errors. A correlation structure's block is
// 2 GroupWeight Delta' Gamma Delta over its correlations, Gamma their
// normal-theory covariance at the model, as in one group (weight 1/2), or
// for categorical variables their own weight matrix.
// A correlation structure's block of the LS middle matrix at the model
// covariances `sig`, into the run's packed matrix at the group's rows
// (`block` its first row, the group's columns shifted by k0).
void correlation_ls_block(SeveralGroupPhase& s, GroupPass& gp, const double* sig, double* block) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  OneGroupPhase& o = *gp.s;
  const BWVarsRecord& b = run.BWVARS;
  const int np = gp.np;
  std::vector<double> Delta(static_cast<std::size_t>(gp.nv2) * std::max(np, 1), 0.0);
  std::vector<double> D(static_cast<std::size_t>(gp.nv) * std::max<int>(b.N, 1)),
      E(static_cast<std::size_t>(gp.nv) * std::max<int>(b.M, 1));
  correlation_columns(run, o.p.g, a.KD, Delta.data(), D.data(), E.data(),
                      CorrelationRule{true, false, a.INN + gp.k0}, gp.moment);
  std::vector<double> own(static_cast<std::size_t>(np) * (np + 1) / 2 + 1, 0.0);
  // One group's block has the scale 1 against its weight 1/2. The
  // correlations of categorical variables have the covariance their
  // estimator gave, N_g times it the group's weight matrix.
  const double scale = 2.0 * static_cast<double>(gp.weight);
  const long long nv2 = gp.nv2;
  if (b.CategoricalList[kMaxListVariables] > 0 && gp.in.FourthMoments != nullptr &&
      gp.in.FourthMomentLength >= nv2 * (nv2 + 1) / 2)
    categorical_ls_middle(gp.nv, np, Delta.data(), gp.in.FourthMoments, scale, own.data());
  else
    normal_correlation_middle(gp.nv, np, Delta.data(), sig, gp.moment, scale, own.data());
  for (long i = 1; i <= np; ++i)
    for (long j = 1; j <= i; ++j)
      block[i * (i - 1) / 2 + static_cast<long>(gp.k0) * i + j - 1] += own[i * (i - 1) / 2 + j - 1];
}

void ls_sandwich(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  if (!a.LsStandardErrors) return;
  const int NP = s.NP, NB = s.NB;
  const long long NBP = s.NBP;
  std::vector<double> mid(static_cast<std::size_t>(NP) * (NP + 1) / 2 + 1, 0.0);
  std::vector<double> cov(mid.size(), 0.0), hinv(static_cast<std::size_t>(NBP) + 1, 0.0),
      rowv(2 * static_cast<std::size_t>(NB) + 2, 0.0);
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    PassContext& p = gp.s->p;
    const int NV = gp.nv, NV2 = gp.nv2;
    std::vector<double> sig(static_cast<std::size_t>(NV2)), zero(static_cast<std::size_t>(NV2), 0.0);
    for (int r = 0; r < NV2; ++r) sig[r] = gp.sigma[r] + gp.in.S[r];
    if (gp.moment) {
      MMANDS(nullptr, sig.data(), nullptr, NV, 3);
      for (int j = 0; j < NV - 1; ++j) sig[NV2 - NV + j] = 0.0;
      sig[NV2 - 1] = 1.0;
    }
    double* block = mid.data() + static_cast<long long>(gp.k0) * (gp.k0 + 1) / 2;
    if (gp.s->correlation_model) {
      correlation_ls_block(s, gp, sig.data(), block);
      continue;
    }
    std::vector<double> g2(static_cast<std::size_t>(gp.np) + 1), t2(static_cast<std::size_t>(gp.np) + 1);
    std::vector<double> prod(gp.products.size(), 0.0);
    CGSTAR(run, p.g, zero.data(), sig.data(), g2.data(), t2.data(), prod.data(), nullptr, gp.moment);
    CH(run, prod.data(), block, gp.k0, gp.weight);
  }
  make_current(run, s.groups.front());
  HLS(run, mid.data(), cov.data(), hinv.data(), rowv.data(), a.KD, a.LsStandardErrors, NP,
      static_cast<int>(NBP), a.ParameterNames);
}

// The ML value at the LS estimates, the LS chi-square from it; the pass is
// reported as LS again. After an ELS pass each group's ML value takes its
// own elliptical a = c1, as the one-group evaluation does, so that the
// pooled statistic is the sum of the groups' own.
void ml_evaluation_of_ls(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  const int k = run.IterationCount;
  double total = 0.0;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    PassContext& p = gp.s->p;
    // A correlation structure's ML function with its diagonal terms, as
    // its ML pass minimises it.
    const double F =
        gp.s->correlation_terms
            ? CFUNCT(run, p.g, FitMoments{gp.sigma.data(), gp.w.data(), gp.in.S, run.LogDetS[gp.g - 1]}, 3, k,
                     EllipticalScaling{}, p.IWORK, p.FWORK, p.ct)
                  .value
            : FUNVL(run, 3, gp.sigma.data(), gp.w.data(), run.LogDetSigma[gp.g - 1], run.LogDetS[gp.g - 1],
                    gp.in.S, 0, p.FWORK);
    total += gp.share * (gp.elliptical ? gp.c1 : 1.0) * F;
  }
  make_current(run, s.groups.front());
  s.p.history(2, k) = static_cast<float>(total);
  std::vector<double> ml_gradient(a.GST, a.GST + s.NB);
  float chi = s.p.history(2, k);
  LSCHIS(run, a.H, a.GST, ml_gradient.data(), chi, a.INN, s.NP, s.NCON, s.unit1);
  s.p.history(2, k + 1) = chi;
  keep_bound_codes(s.a.INN, s.NB, s.NP);
  for (GroupPass& gp : s.groups) gp.s->p.method = 1;
  s.report_method = 1;
}

bool no_valid_step(SeveralGroupPhase& s) {
  Run& run = s.run;
  no_valid_step_error(run, 16);
  // A replication is passed over; else the job ends with the advice.
  s.skip = s.skip_runs;
  if (s.skip) return false;
  int observed = 0;
  for (const GroupPass& gp : s.groups) observed += gp.nvobs;
  no_valid_step_advice(run, s.NP < observed, s.report_method != 1);
  return false;
}

// The iteration loop over all groups; false when the phase ends.
bool iteration_loop(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  const int NP = s.NP, NB = s.NB;
  bool iterated = false;
  for (;;) {
    progress_line(run, s.p, s.stop, s.skip_runs, s.independence);
    run.IterationCount += 1;
    std::fill(a.H, a.H + s.NBP, 0.0);
    for (int i = 0; i < NP; ++i) a.INN[i] = 20;
    hold_thresholds(s);
    for (GroupPass& gp : s.groups) {
      make_current(run, gp);
      group_gradient_and_information(s, gp);
    }
    make_current(run, s.groups.front());
    if (s.stop && two_level_run(run) && !two_level_final_information(s)) return false;
    if (s.stop && muml_run(run) && !s.independence) muml_final_information(s);
    if (s.adf_failed) {
      // A replication's sample that cannot carry the weight is passed over
      // (the message not in the independence pass); else the job ends.
      s.skip = s.skip_runs;
      if ((!s.skip || !s.independence) && SHOWMSG(run, 1, 17)) {
        report_blank(run);
        report(run, " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR.");
      }
      return false;
    }
    if (s.evaluation_mode == 1) ls_sandwich(s);
    for (int i = NP; i < NB; ++i) a.INN[i] = 30;
    if (s.pls_stage == 3) pls_first_stage_codes(s);
    // The final pass borders with the nonlinear equality constraints.
    const int bordered = s.stop ? s.nonlinear_rows : 0;
    s.p.ncon += bordered;
    MINVAL(run, s.p, run.IterationCount, s.stop);
    s.p.ncon -= bordered;

    // PLSE1 takes one step of its efficient stage.
    if (s.pls_stage == 4 && run.TECH.PLSMOD == 11 && !s.stop) {
      s.stop = true;
      continue;
    }
    if (run.MinvalStatus == 0 && !s.stop && two_level_run(run) && !two_level_outer(s, run.IterationCount))
      return false;
    if (run.MinvalStatus == 0 && !s.stop) continue;
    make_current(run, s.groups.front());
    if (s.evaluation_mode == 1) {
      ml_evaluation_of_ls(s);
      return true;
    }
    if (run.MinvalStatus < 2 || s.limit < 1) {
      if (s.stop && iterated)
        keep_bound_codes(s.a.INN, s.NB, s.NP);
      else
        std::copy(a.INN, a.INN + NB, a.INN + NB);
      iterated = !s.stop;
    }
    if (s.stop) {
      if (run.IterationCount > 1) run.IterationCount -= 1;
      return true;
    }
    if (run.MinvalStatus <= 1 && s.pls_stage == 3 && run.TECH.PLSMOD > 9) {
      pls_efficient_stage(s);
      continue;
    }
    if (run.MinvalStatus <= 1) {
      run.MinvalStatus = std::max(run.MinvalStatus, 0);
      s.stop = true;
      continue;
    }
    if (s.independence) {
      std::copy(a.INN, a.INN + NB, a.INN + NB);
      return true;
    }
    return no_valid_step(s);
  }
}

// An LS solution of every group is evaluated once by ML at its estimates
// (unless LSS= says not to); its information, codes and step go to unit 1
// first.
bool ls_evaluation_follows(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.evaluation_mode != 0) return false;
  // An interaction model's LS fit has its sandwich and residual-based
  // statistic in place of the ML evaluation.
  if (s.groups.front().s->interaction && s.groups.front().s->p.method == 1) {
    std::vector<InteractionGroup> ig;
    for (GroupPass& gp : s.groups) ig.push_back({gp.g, gp.k0, gp.np, gp.weight, gp.s.get()});
    s.p.history(2, run.IterationCount + 1) = static_cast<float>(several_group_interaction_statistics(
        run, ig, s.a.H, s.a.KD, s.a.C, s.NP, s.NCON, s.a.LsStandardErrors, s.a.ParameterNames));
    s.interaction_df = several_group_interaction_df(ig, run);
    return false;
  }
  if (run.SPECIFICATIONS.LssSwitch != 0) return false;
  for (const GroupPass& gp : s.groups)
    if (gp.s->p.method != 1) return false;
  EstimationArrays& a = s.a;
  run.units.rewind(s.unit1);
  run.units.write_unformatted(s.unit1, a.H, static_cast<std::size_t>(s.NBP) * sizeof(double));
  run.units.write_unformatted(s.unit1, a.INN, static_cast<std::size_t>(s.NP + s.NCON) * sizeof(std::int32_t));
  run.units.write_unformatted(s.unit1, a.DELTA, static_cast<std::size_t>(s.NP + s.NCON) * sizeof(double));
  for (GroupPass& gp : s.groups) gp.s->p.method = 3;
  s.evaluation_mode = 1;
  s.stop = true;
  return true;
}

// The group's working and final codes, and its constraint rows, into its
// view.
void group_codes_to_view(SeveralGroupPhase& s, GroupPass& gp) {
  const EstimationArrays& a = s.a;
  const int nbg = gp.np + gp.nconst + 1;
  for (int i = 0; i < gp.np; ++i) {
    gp.inn[i] = a.INN[gp.k0 + i];
    gp.inn[nbg + i] = a.INN[s.NB + gp.k0 + i];
  }
  for (int i = 0; i < gp.nconst; ++i) {
    const int r = s.NP + gp.c0 + i;
    gp.inn[gp.np + i] = r < s.NP + s.NCON ? a.INN[r] : 30;
    gp.inn[nbg + gp.np + i] = r < s.NP + s.NCON ? a.INN[s.NB + r] : 30;
  }
}

// The statistics after convergence: the information matrix saved and
// swept, each group's fit indices and information criteria, the pooled fit
// block (INFOUT).
// The robust statistics of the model's pass (METHOD=...,ROBUST): each
// group's traces and the sandwich of the run from M, the swept parameter
// block as the final sweep left it, with that sweep's working codes (a
// parameter held at its bound free at its value, as in the normal-theory
// standard errors); the robust kind of the pass.
int robust_statistics(SeveralGroupPhase& s) {
  Run& run = s.run;
  // The robust LM test follows only the records this model's pass writes.
  if (!s.independence) run.LmRobustTest = false;
  if (!s.independence) s.robust_records = false;
  if (!s.independence) s.case_robust_covariance.clear();
  // The thresholds route's AGLS pass has no robust statistics.
  if (s.route && s.adf_pass) return 0;
  std::vector<RobustGroup> groups;
  for (GroupPass& gp : s.groups) {
    group_codes_to_view(s, gp);
    gp.s->robust_kind = 0;
    gp.s->robust_cov.clear();
    gp.s->robust_cov_stored.clear();
    RobustGroup rg;
    rg.g = gp.g;
    rg.k0 = gp.k0;
    rg.np = gp.np;
    rg.weight = gp.weight;
    rg.method = gp.s->p.method;
    rg.S = gp.in.S;
    rg.residual = gp.sigma.data();
    rg.Gamma = rg.method == 4 && !gp.gamma_kept.empty() ? gp.gamma_kept.data() : gp.in.FourthMoments;
    rg.gamma_length = gp.in.FourthMomentLength;
    rg.means = gp.in.Means;
    rg.phase = gp.s.get();
    groups.push_back(rg);
  }
  // Under the optimizer's nonlinear constraints the final pass bordered
  // the information with their rows linearised at the estimates: those
  // rows stand where the linear ones do.
  std::vector<float> linearised, constants;
  const float* C = s.a.C;
  if (s.nonlinear_rows > 0 && !s.independence) {
    linearised_constraints(run, s.a.CE, s.NP, s.nonlinear_rows, linearised, constants);
    C = linearised.data();
  }
  if (two_level_run(run))
    return s.independence ? 0
                          : two_level_robust(run, groups, s.a.H, s.a.INN, s.NP, s.two_level_meat,
                                             s.two_level_covariance);
  // An interaction model's groups take their robust moments' extended
  // Gammas in its own statistics (several_group_interaction_statistics).
  if (!s.independence && run.SPECIFICATIONS.CaseWeighting < 0 && !s.groups.front().s->interaction)
    return several_group_case_robust(run, groups, s.a.H, s.a.INN, s.NP, C, s.case_robust_covariance);
  if (!s.independence && s.groups.front().s->interaction)
    return several_group_interaction_robust(run, groups, s.NP, s.p.history(2, run.IterationCount + 1));
  int kind = 0;
  if (s.p.ml != nullptr) {
    // MISSING=ML: the Yuan-Zavezed correction, the independence trace in
    // the independence pass.
    if (run.SPECIFICATIONS.JROBST != 1 || !robust_route_built(run)) return 0;
    kind = several_group_corrected(run, groups, s.a.H, s.a.INN, s.NP, s.independence, C);
    if (s.independence) return kind;
  } else {
    if (s.independence && run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.CaseWeighting == 0)
      keep_kurtosis_independence(run, groups);
    if (s.independence || !several_group_robust_built(run, groups)) return 0;
    kind = several_group_robust(run, groups, s.a.H, s.a.INN, s.NP, C);
  }
  // With an LM test the rows are written only when its robust form reads
  // them (see write_information_records).
  s.robust_records = kind > 0 && (!run.LMTON || run.LmRobustTest);
  return kind;
}

void statistics_stage(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  const int NP = s.NP;
  natural_bounds(s);
  if (muml_run(run) && !s.independence) muml_sandwich(a.H, a.INN, NP, s.two_level_meat);
  make_current(run, s.groups.front());
  std::vector<double> hs(static_cast<std::size_t>(s.NBP) + 1, 0.0);
  s.saved_mode = s.evaluation_mode;
  // On the thresholds route each group's thresholds follow its own
  // parameters.
  std::vector<int> model;
  if (s.route)
    for (const GroupPass& gp : s.groups)
      for (int i = 0; i < gp.np; ++i) model.push_back(gp.k0 + i);
  const RouteRows route{s.NP, model.data()};
  HSAVE(run, a.H, a.DELTA, s.unit1, static_cast<int>(s.NBP), hs.data(), s.evaluation_mode,
        s.route ? &route : nullptr);
  const float* h2 = &s.p.history(2, 1);
  const bool ls_evaluated = s.evaluation_mode == 1;
  double chi;
  ModelStatisticsStore& st = run.ModelStatistics;
  if (s.p.ml != nullptr) {
    // The likelihood-ratio statistic against the saturated model, summed
    // over the groups.
    double lr = 0.0, saturated = 0.0;
    for (const GroupPass& gp : s.groups) {
      lr += gp.s->ml.value - gp.s->ml.saturated;
      saturated += gp.s->ml.saturated;
    }
    st.LikelihoodRatioChiSquare = lr;
    st.UnstructuredM2LnL = saturated;
    chi = lr;
  } else if (two_level_run(run)) {
    chi = s.two_level.model - s.two_level.saturated;
    st.LikelihoodRatioChiSquare = chi;
    st.S(60) = s.two_level_residual;
    run.TwoLevelClusters =
        static_cast<std::int32_t>(run.TwoLevelPairs.empty() ? 0 : run.TwoLevelPairs[0].sizes.size());
  } else if (s.p.weight_singular && !s.independence && s.report_method != 1) {
    // Some group's Sigma was singular or not positive definite at the ML
    // fit's final evaluation: no ML value, no chi-square (its mark
    // stays).
    chi = kStatisticMark;
  } else if (s.report_method != 1) {
    chi = static_cast<double>(h2[run.IterationCount - 1]) * run.GroupDivisor;
  } else {
    chi = h2[run.IterationCount];
  }
  run.units.rewind(s.unit1);
  run.units.read_unformatted(s.unit1, a.H, static_cast<std::size_t>(NP) * (NP + 1) / 2 * sizeof(double));
  s.evaluation_mode = 0;
  s.robust_kind = robust_statistics(s);

  // Per group: the signs of its block, its block as its covariance matrix,
  // the fit indices and the information criteria.
  double gfi = 0.0, rmr = 0.0, srmr = 0.0, q_covariances = 0.0;
  bool gfi_singular = false, any_means = false;
  int moments = 0, cases = 0, variables = 0;
  MethodPass mp;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    SCHINV(run, a.H + static_cast<long long>(gp.k0) * (gp.k0 + 1) / 2, a.INN + gp.k0, a.KD, gp.k0);
    COPYH(a.H, gp.h.data(), gp.np, gp.k0, a.KD);
    // So are the product (co)variances of an interaction model.
    if (gp.s->interaction)
      INTFIX(run, gp.s->int_flags.data(), a.CE + gp.k0, a.INN + s.NB + gp.k0, nullptr, nullptr, 0);
    // The error parameters of a correlation structure are determined by
    // the others: no condition code and no variance of their own.
    if (gp.s->correlation_model)
      INNFIX(run, gp.in.ISP, gp.in.ISG, gp.in.ISB, a.CE + gp.k0, a.INN + s.NB + gp.k0, gp.h.data(), nullptr,
             a.PMIN + gp.k0, 1);
    group_codes_to_view(s, gp);
    mp.m = mp.method = gp.s->p.method;
    mp.elliptical = gp.elliptical;
    // The group's chi-square of its covariances, (n - 1) F of its own.
    const double n = run.BWVARS.NCASES;
    q_covariances += (n - 1.0) * fit_indices(run, *gp.s, mp) / static_cast<double>(run.GroupDivisor);
    any_means = any_means || gp.s->central_means;
    if (st.S(3) == kStatisticMark) gfi_singular = true;
    gfi += (n - 1.0) * st.S(3) / static_cast<double>(run.GroupDivisor);
    rmr += st.S(10);
    srmr += st.S(11);
    if (!s.independence) AICSUM(run, gp.in.S, gp.w.data(), mp.method, 0, run.LogDetSigma[gp.g - 1]);
    // On the thresholds route the AGLS pass fits the latent correlations
    // and the thresholds: group 1's variances too (its error variances are
    // functions of its loadings), a later group's not.
    const int nobs = gp.nv - 1;
    if (s.route && s.adf_pass)
      moments += (gp.g == 1 ? nobs * (nobs + 1) / 2 : nobs * (nobs - 1) / 2) + gp.nt;
    else if (gp.s->latent_means)
      moments += nobs * (nobs + 1) / 2;
    else
      moments += gp.constant ? gp.nv2 - 1 : gp.nv2;
    cases += run.BWVARS.NCASES;
    variables += gp.nv;
  }
  make_current(run, s.groups.front());
  st.DfIncrement = s.interaction_df;
  st.S(3) = gfi_singular ? kStatisticMark : gfi;
  st.S(10) = rmr;
  st.S(11) = srmr;
  st.SampleSize = cases;
  st.GroupCount = run.NGRDEF;
  st.FitMultiplier = run.GroupDivisor;
  st.MomentCount = moments;
  st.S(2) = chi;
  if (s.p.ml != nullptr) {
    // The normal constant of -2 ln L counts the observed values only.
    std::int32_t observed = 0;
    for (const GroupPass& gp : s.groups) observed += observed_values(gp.s->ml);
    st.AicSampleVariables = observed;
  }
  st.Iterations = run.IterationCount;
  st.Convergence = run.MinvalStatus == 1 ? 1 : 0;

  InfoutArguments ia;
  ia.F = s.p.history(2, std::max(run.IterationCount, 1));
  // The independence pass of several groups reports (N - G) F: after the
  // ML evaluation of an LS solution F is the LS chi-square's over N - G,
  // not the ML value, as one group's independence pass reports it. An ELS
  // pass leaves the variances a little off diag(S), where the two differ.
  if (s.independence && ls_evaluated && s.report_method == 1)
    ia.F = static_cast<float>(chi / static_cast<double>(run.GroupDivisor));
  // With means the indices take the covariances' chi-square, as in one
  // group; LS has no covariance-only counterpart and takes its own.
  if (any_means) ia.q = s.report_method == 1 ? chi : q_covariances;
  ia.status = a.INN + s.NB;
  // A pass that holds the thresholds counts the model's parameters alone.
  ia.free_parameters = s.route && !s.adf_pass ? run.RunTotals.JLPGB : NP;
  ia.constraints = s.NCON;
  ia.gfi_moments = moments;
  int d0 = 0;
  for (const GroupPass& gp : s.groups) d0 += gp.nvobs * (gp.nvobs - 1) / 2;
  ia.independence_df = d0;
  ia.method = s.report_method;
  ia.pass_flag = s.independence ? 1 : 0;
  ia.correction_kind = s.robust_kind;
  ia.closed_form = false;
  if (s.report_method == 4 && !s.independence) {
    // The distribution-free independence model of each group in closed
    // form (ADFFIT, the variances best under its swept fourth-order
    // moments), summed over the groups.
    double t0 = 0.0;
    for (GroupPass& gp : s.groups) {
      make_current(run, gp);
      double base = 0.0, chi0 = 0.0;
      if (s.route)
        chi0 = threshold_independence(
            run, {gp.in.FourthMoments, gp.in.FourthMomentLength, gp.in.S, gp.nv, gp.nv2, gp.nt},
            run.BWVARS.NCASES - 1.0);
      else if (gp.s->interaction)
        chi0 = interaction_independence(run, *gp.s);
      else if (gp.constant && gp.s->correlation_model)
        chi0 = independence_with_free_means(run, *gp.s);  // the correlations' weight, swept
      else if (gp.constant)
        chi0 = independence_with_free_means(run, gp);
      else if (gp.s->p.method != 4)
        chi0 = normal_independence(run, gp);  // a group by GLS or ML beside AGLS groups
      else
        ADFFIT(run, gp.in.FourthMoments, gp.in.S, gp.nv, run.BWVARS.NCASES, base, chi0);
      t0 += chi0;
    }
    make_current(run, s.groups.front());
    st.S(1) = t0;
    ia.closed_form = true;
  } else if (s.elliptical_pass && !s.independence && !(run.IndependenceStore.ChiSquare[1][0] > 0.0)) {
    // The elliptical independence model of each group in closed form
    // (FITED with the group's constants), summed over the groups, when the
    // independence pass has left none.
    double t0 = 0.0;
    for (GroupPass& gp : s.groups) {
      make_current(run, gp);
      std::vector<double> r(gp.sigma.size());
      for (std::size_t q = 0; q < r.size(); ++q) r[q] = -gp.sigma[q];
      FITED(run, r.data(), gp.in.S, gp.w.data(), run.LogDetS[gp.g - 1], {gp.c1, gp.c2, gp.elliptical},
            {nullptr, run.IterationCount}, gp.s->p.method, 0.0, run.BWVARS.NCASES);
      t0 += st.S(1);
    }
    make_current(run, s.groups.front());
    st.S(1) = t0;
    ia.closed_form = true;
  }
  ia.selector1 = s.elliptical_pass ? 2 : 1;
  ia.selector2 = 1;
  ia.ls_chisquare = s.report_method == 1
                        ? static_cast<float>(several_group_interaction_base(*s.groups.front().s, chi))
                        : 0.0f;
  ia.multigroup_switch = s.report_method == 1 ? 1 : 0;
  ia.measured_variables = variables;
  structured_means_reasons(run, ia);
  INFOUT(run, ia);
  for (GroupPass& gp : s.groups) gp.s->independence_df = ia.independence_df;
  // The fit values the LM test's predictions read.
  if (!s.independence) {
    LmFitValues& f = run.LMFIT;
    f.T = st.S(2);
    f.d = st.DegreesOfFreedom;
    f.T0 = st.S(1);
    f.B = f.T0 - ia.independence_df;
    f.G = run.NGRDEF;
  }
}

// The Metropolis step of an MCMC run, at the user's model: a burn-in step
// is accepted without a look; after it every group adds its Wishart log
// term at its model moments and the last one decides. False when the pass
// reports nothing (burn-in or a rejected step).
bool mcmc_step_reported(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.independence || !run.SimPresent || run.SIMINF.POPULATION != kPopulationMC) return true;
  const int R = run.SIMINF.CURREP;
  if (R <= run.SIMINF.BURN) {
    run.McmcAccepted = true;
    return false;
  }
  const int ngroups = static_cast<int>(s.groups.size());
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    const std::size_t nn = static_cast<std::size_t>(gp.nv) * (gp.nv + 1) / 2;
    std::vector<double> D(nn);
    model_sigma(run, gp.s->p.g, D.data(), run.IterationCount, gp.s->correlation_model);
    for (std::size_t k = 0; k < nn; ++k) D[k] -= gp.in.S[k];
    MCCHEK(run, gp.nv, D.data(), gp.in.S, gp.g, gp.s->p.method, R, nullptr,
           static_cast<int>(run.count(gp.g, GC_NCASES)), ngroups);
  }
  make_current(run, s.groups.front());
  return run.McmcAccepted;
}

// Each group's report on its own slices, then the statistics of the
// multiple-population analysis.
void report_stage(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.independence) return;
  MethodPass mp;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    mp.m = mp.method = gp.s->p.method;
    mp.elliptical = gp.elliptical;
    if (gp.s->missing_ml) {
      restore_pattern_sums(run, gp);
      homogeneity_tests(run, *gp.s);
    } else if (run.SPECIFICATIONS.MissingMode == kMissingTS && run.BWVARS.NAUX == 0) {
      // MISSING=TS: the tests at the EM moments the group's model was
      // fitted to, from its records (as one group's, not with auxiliary
      // variables).
      OneGroupPhase& o = *gp.s;
      const int g = gp.g;
      if (incomplete_data_load(run, o.ml, [&run, g] { position_group_file(run, g); })) {
        make_current(run, gp);
        incomplete_moments(o.ml, gp.in.S, o.ml.means.data(), o.ml.saturated_means, o.ml.saturated_cov);
        homogeneity_tests(run, o);
      }
      make_current(run, gp);
    }
    // The probabilities of binary variables from the group's own fit, in
    // its own fitting order, for its report.
    if (run.BWVARS.IANALY >= 10 && run.BWVARS.IANALY <= 12) binary_probabilities(run, gp.s->a);
    report_block(run, *gp.s, mp);
  }
  GroupPass& first = s.groups.front();
  make_current(run, first);
  if (listing_switch(run) != 1) return;
  PassContext& p = first.s->p;
  PstatArguments st;
  st.method_code = s.report_method;
  st.alpha_history = &p.history(1, 1);
  st.function_history = &p.history(2, 1);
  st.change_history = &p.history(3, 1);
  st.lr_history = &p.history(4, 1);
  st.elliptical = s.elliptical_pass ? 1 : 0;
  st.nfactors = run.BWVARS.NDF + run.BWVARS.NIF;
  st.labels = first.view.Labels;
  st.measured_variables = first.nv;
  st.independence_df = first.s->independence_df;
  st.likelihood_flag = s.p.ml != nullptr ? 1 : 0;
  st.correction_kind = s.robust_kind;
  int nd = 0, nn = 0;
  for (int i = 0; i < s.NCON; ++i) {
    const std::int32_t c = s.a.INN[s.NB + s.NP + i];
    if (c == -30) continue;
    if (c == 30)
      ++nd;
    else
      ++nn;
  }
  OUTG(run, st, st.elliptical, nd, nn, s.report_method, s.NCON);
}

// The elliptical pass after a method's report (ERLS, EGLS): each group whose
// method has its elliptical form asked for takes it, with its own kappa,
// from that method's estimates or, with ARBELP, from the start values
// (PREELP). False when no group takes it.
bool elliptical_follows(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.elliptical_pass || s.adf_pass || run.NERR > 0) return false;
  int limit = s.limit, any = 0;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    int pass = 0, restart = 0, new_limit = limit;
    PREELP(run, pass, s.a.CE, s.a.StartCE, gp.sigma.data(), gp.sigma2.data(), restart, new_limit,
           gp.s->p.method);
    gp.elliptical = pass == 1 ? 1 : 0;
    if (pass != 1) continue;
    any = 1;
    limit = new_limit;
    const double k = run.EllipticalKappa[static_cast<std::size_t>(gp.g - 1)];
    gp.c1 = 1.0 / (k + 1.0);
    // The elliptical constant counts the measured variables, not the
    // constant of a group with means.
    gp.c2 = k / ((4.0 * (k + 1.0) + 2.0 * gp.nvobs * k) * (k + 1.0));
    PassContext& p = gp.s->p;
    p.ell_a = gp.c1;
    p.ell_delta = gp.c2;
    p.elliptical = 1;
  }
  make_current(run, s.groups.front());
  if (any == 0) return false;
  s.elliptical_pass = true;
  s.limit = limit;
  s.stop = false;
  s.evaluation_mode = 0;
  listing_switch(run) = std::abs(listing_switch(run));
  if (s.independence) listing_switch(run) = -listing_switch(run);
  return true;
}

// Whether a further pass of the run follows this one: the AGLS pass after
// any other, the elliptical pass after a method some group asks the
// elliptical form of. A run that writes the last pass's results alone
// (ME=LAST) writes nothing of an earlier pass to the technical data file,
// even when the further pass then finds a sample too small: the request,
// not the pass, decides, before the further pass is tried.
bool further_pass_follows(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.adf_pass) return false;
  bool follows = false;
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    const int method = gp.s->p.method;
    const SpecificationWords& sp = run.SPECIFICATIONS;
    const bool elliptical =
        (method == 1 && sp.KKELS == 1) || (method == 2 && sp.KKEGL == 1) || (method == 3 && sp.KKEML == 1);
    if (run.BWVARS.IADF > 1 || (elliptical && !s.elliptical_pass)) follows = true;
  }
  make_current(run, s.groups.front());
  return follows;
}

// The distribution-free pass after the last method's report (METHOD=AGLS):
// from that method's estimates or, with ARBADF, from the start values,
// where every AGLS group's sample is large enough (PREADF, which writes the box
// of a sample too small). False when no such pass follows.
bool distribution_free_follows(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (s.adf_pass || s.independence || run.NERR > 0) return false;
  // The groups that ask for it (IADF 2) take the distribution-free
  // function; beside them a group by GLS or ML keeps its own
  // (mixed_distribution_free_built).
  std::vector<char> adf(s.groups.size(), 0);
  for (std::size_t k = 0; k < s.groups.size(); ++k) {
    make_current(run, s.groups[k]);
    adf[k] = run.BWVARS.IADF > 1 ? 1 : 0;
  }
  make_current(run, s.groups.front());
  if (std::find(adf.begin(), adf.end(), 1) == adf.end()) return false;
  int limit = 0;
  for (std::size_t k = 0; k < s.groups.size(); ++k) {
    GroupPass& gp = s.groups[k];
    if (adf[k] == 0) continue;
    make_current(run, gp);
    int pass = 0, restart = 0;
    PREADF(run, pass, s.a.CE, s.a.StartCE, gp.sigma.data(), gp.sigma2.data(), limit, restart);
    if (pass != 1 || gp.in.FourthMoments == nullptr ||
        gp.in.FourthMomentLength < static_cast<long long>(gp.nvobs) * (gp.nvobs + 1) / 2) {
      make_current(run, s.groups.front());
      return false;
    }
  }
  make_current(run, s.groups.front());
  for (std::size_t k = 0; k < s.groups.size(); ++k) {
    GroupPass& gp = s.groups[k];
    if (adf[k] == 0) continue;
    gp.gamma_kept.assign(gp.in.FourthMoments, gp.in.FourthMoments + gp.in.FourthMomentLength);
    gp.adf_sweep = true;
    gp.s->p.method = 4;
    gp.elliptical = 0;
    gp.c1 = 1.0;
    gp.c2 = 0.0;
    gp.s->p.ell_a = 1.0;
    gp.s->p.ell_delta = 0.0;
    gp.s->p.elliptical = 0;
  }
  s.elliptical_pass = false;
  s.adf_pass = true;
  s.adf_failed = false;
  s.report_method = 4;
  s.limit = limit;
  s.stop = false;
  s.evaluation_mode = 0;
  listing_switch(run) = std::abs(listing_switch(run));
  return true;
}

// The robust covariance of the estimates for the Wald tests, when the
// pass's robust statistics left the rows of the run's middle matrix on
// unit 1: HMATRS's H B H, cross-group blocks included, in the printed sign
// of the Beta parameters, into the first rows of V. Returns the matrix
// kind (2, the robust covariance), or 0 when the file ends early (HMATRS
// warns, the robust kind becomes 0 and V keeps the normal-theory matrix).
// 1 for each of the run's free parameters that is a Beta coefficient of
// its group, else 0.
std::vector<char> beta_parameters(SeveralGroupPhase& s) {
  Run& run = s.run;
  std::vector<char> beta(static_cast<std::size_t>(s.NP), 0);
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    for (int i = run.BWVARS.NFPHI + run.BWVARS.NFGAM; i < gp.np; ++i)
      beta[static_cast<std::size_t>(gp.k0 + i)] = 1;
  }
  make_current(run, s.groups.front());
  return beta;
}

// The covariance matrix of the estimates over the whole run from the swept
// information V (the run's first NP rows), with each group's block and the
// blocks between groups in the same signs: the pivoted block negated, a
// Beta row's elements against the other parameters kept (the Beta values
// print with the opposite sign), the row and column of a parameter not
// pivoted negated. One group's SCHINV gives its own block so; applied
// group by group it would also negate a group's Phi and Gamma rows against
// every earlier group's Beta columns and leave its Beta rows against the
// earlier Beta columns, so that under cross-group constraints a Beta
// coefficient's difference between two groups took the wrong covariance.
void run_covariance_signs(SeveralGroupPhase& s, std::vector<double>& V) {
  const std::vector<char> beta = beta_parameters(s);
  const std::int32_t* status = s.a.INN;
  for (int i = 0; i < s.NP; ++i)
    for (int j = 0; j <= i; ++j) {
      double sign = beta[static_cast<std::size_t>(i)] == beta[static_cast<std::size_t>(j)] ? -1.0 : 1.0;
      if (status[i] > 0) sign = -sign;
      if (status[j] > 0 && j != i) sign = -sign;
      V[static_cast<std::size_t>(i) * (i + 1) / 2 + j] *= sign;
    }
}

// A covariance matrix of the run's estimates in the report's scale for the
// Wald tests, which divide by CHIMUL where the report's standard errors
// divide by their own divisor: `cov` so scaled into V, in the printed sign
// of the Beta parameters. Returns the matrix kind 2 (the robust covariance).
int scaled_wald_covariance(SeveralGroupPhase& s, const std::vector<double>& cov, std::vector<double>& V) {
  const double scale = s.run.STPTST.CHIMUL / standard_error_divisor(s.run);
  const std::vector<char> beta = beta_parameters(s);
  for (int i = 0; i < s.NP; ++i)
    for (int j = 0; j <= i; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * (i + 1) / 2 + j;
      const double v = scale * cov[k];
      V[k] = beta[static_cast<std::size_t>(i)] != beta[static_cast<std::size_t>(j)] ? -v : v;
    }
  return 2;
}

// The covariance matrix of an ML pair run's estimates for the Wald tests:
// the normal-theory matrix V scaled to the report's (whose standard errors
// divide by half the within groups' cases), or with ROBUST the run's
// cluster-robust covariance. Returns the matrix kind (2 the robust
// covariance, else 0).
int two_level_wald_covariance(SeveralGroupPhase& s, std::vector<double>& V) {
  Run& run = s.run;
  const double scale = run.STPTST.CHIMUL / standard_error_divisor(run);
  const std::size_t npack = static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2;
  if (s.robust_kind != 1 || s.two_level_covariance.size() != npack) {
    for (std::size_t k = 0; k < npack; ++k) V[k] *= scale;
    return 0;
  }
  return scaled_wald_covariance(s, s.two_level_covariance, V);
}

int robust_wald_covariance(SeveralGroupPhase& s, std::vector<double>& V) {
  Run& run = s.run;
  if (!s.robust_records || (s.robust_kind != 1 && s.robust_kind != 2)) return 0;
  const long long npack = static_cast<long long>(s.NP) * (s.NP + 1) / 2;
  std::vector<double> H(static_cast<std::size_t>(npack)), A(static_cast<std::size_t>(npack));
  std::vector<int> counts;
  for (GroupPass& gp : s.groups) counts.push_back(gp.np);
  const std::vector<char> beta = beta_parameters(s);
  HmatrsArguments x;
  x.H = H.data();
  x.A = A.data();
  x.npack = npack;
  x.n = s.NP;
  x.groups = static_cast<int>(s.groups.size());
  x.group_parameters = counts.data();
  x.previous_mode = s.saved_mode;
  x.copy_back = true;
  x.unit = s.unit1;
  x.status = s.a.INN;
  HMATRS(run, x, s.robust_kind);
  if (s.robust_kind == 0) return 0;
  for (int i = 0; i < s.NP; ++i)
    for (int j = 0; j <= i; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * (i + 1) / 2 + j;
      V[k] = beta[static_cast<std::size_t>(i)] != beta[static_cast<std::size_t>(j)] ? -H[k] : H[k];
    }
  return 2;
}

// The model parameters' part of the Wald tests' inputs on the thresholds
// route, whose estimates hold each group's thresholds after its own
// parameters: the tests number the run's model parameters 1 to JLPGB, group
// after group, and take their block of the covariance of every estimate
// (the thresholds' own rows out), so that they test the model's parameters
// with the thresholds' sampling variability counted in, not a threshold in
// a later group's parameter's place. `model_k0` gets each group's first
// position in that order.
struct RouteWaldBlock {
  std::vector<double> estimates;
  std::vector<float> lower, upper;
  std::string labels;
};

void route_wald_block(SeveralGroupPhase& s, WaldInputs& in, RouteWaldBlock& block,
                      std::vector<int>& model_k0) {
  const int q = s.run.RunTotals.JLPGB;
  std::vector<int> at;  // the route's position of each model parameter
  for (const GroupPass& gp : s.groups) {
    model_k0.push_back(static_cast<int>(at.size()));
    for (int i = 0; i < gp.np; ++i) at.push_back(gp.k0 + i);
  }
  std::vector<double> V(static_cast<std::size_t>(q + 1) * (q + 2) / 2, 0.0);
  std::vector<std::int32_t> status(static_cast<std::size_t>(q) + 1, 30);
  const WaldArguments& w = in.w;
  block.labels.assign(8 * static_cast<std::size_t>(std::max(q, 1)), ' ');
  for (int i = 0; i < q; ++i) {
    const int r = at[static_cast<std::size_t>(i)];
    for (int j = 0; j <= i; ++j) {
      const int c = at[static_cast<std::size_t>(j)];
      V[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = in.V[static_cast<std::size_t>(r) * (r + 1) / 2 + c];
    }
    status[static_cast<std::size_t>(i)] = w.status[r];
    block.estimates.push_back(w.estimates[r]);
    block.lower.push_back(w.lower[r]);
    block.upper.push_back(w.upper[r]);
    block.labels.replace(8 * static_cast<std::size_t>(i), 8, w.labels + 8L * r, 8);
  }
  in.V = std::move(V);
  in.status = std::move(status);
  WaldArguments& wa = in.w;
  wa.matrix = in.V.data();
  wa.status = in.status.data();
  wa.estimates = block.estimates.data();
  wa.lower = block.lower.data();
  wa.upper = block.upper.data();
  wa.labels = block.labels.data();
  wa.q = q;
}

// The Wald tests of a /WTEST section: the information matrix of the run
// read back from unit 1 and given the signs of the covariance matrix of the
// estimates, group by group, or the robust covariance of the estimates;
// with at most 6 groups the test for equality constraints between every
// pair of groups, then the test for dropping parameters over the whole run.
// On the thresholds route, the model parameters' block alone.
void wald_tests(SeveralGroupPhase& s) {
  Run& run = s.run;
  EstimationArrays& a = s.a;
  if (s.independence || !run.WLDON || a.WaldTest == nullptr || a.WaldList == nullptr || s.NP < 1) return;
  WaldInputs in;
  wald_inputs(run, a, s.unit1, s.NP, s.NB, in);
  run_covariance_signs(s, in.V);
  several_group_interaction_wald_covariance(*s.groups.front().s, s.report_method, s.NP, in.V);
  WaldArguments& wa = in.w;
  // After case-robust weighting the run's case-robust covariance, whose
  // groups' blocks the report prints, as one group's Wald test takes its own.
  const bool case_robust = s.robust_kind == 3 && run.SPECIFICATIONS.CaseWeighting < 0 &&
                           s.case_robust_covariance.size() == static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2;
  wa.matrix_kind = two_level_run(run) ? two_level_wald_covariance(s, in.V)
                   : case_robust      ? scaled_wald_covariance(s, s.case_robust_covariance, in.V)
                                      : robust_wald_covariance(s, in.V);
  // A latent interaction model's LS sandwich, which V holds now, is the
  // run's robust covariance of the estimates.
  const OneGroupPhase& first = *s.groups.front().s;
  if (s.robust_kind == 1 && first.interaction && s.report_method == 1 &&
      first.int_run_covariance.size() == static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2)
    wa.matrix_kind = 2;
  RouteWaldBlock route_block;
  std::vector<int> model_k0;
  if (s.route) route_wald_block(s, in, route_block, model_k0);
  wa.method_index = s.report_method;
  if (run.NGRDEF <= 6) {
    auto model_of = [&run, &model_k0](GroupPass& gp) {
      make_current(run, gp);
      WaldGroupModel m;
      m.ISP = gp.view.ISP;
      m.ISG = gp.view.ISG;
      m.ISB = gp.view.ISB;
      m.vars = run.BWVARS;
      m.k0 = model_k0.empty() ? gp.k0 : model_k0[static_cast<std::size_t>(gp.g - 1)];
      return m;
    };
    std::vector<int> classes;
    std::vector<WaldPair> pairs;
    for (int g1 = 1; g1 < run.NGRDEF; ++g1)
      for (int g2 = g1 + 1; g2 <= run.NGRDEF; ++g2) {
        const WaldGroupModel first = model_of(s.groups[g1 - 1]), second = model_of(s.groups[g2 - 1]);
        // The user's constraints, over the model parameters alone.
        CWALD1(run, g1, g2, first, second, s.route ? s.caller.C : a.C, classes, pairs);
        WaldDifferences d;
        CWALD2(run, pairs, in.V.data(), wa, d);
        CWALD3(run, g1, g2, d, wa.method_index, 0, wa.matrix_kind);
      }
  }
  make_current(run, s.groups.front());
  a.WaldTest(run, wa);
  make_current(run, s.groups.front());
}

// The end of a MIXTURE= pass, after the statistics and before the report:
// the cases' posteriors renewed under the groups' model-implied
// distributions (each group's sample moments and residual, which sum to
// its model's moments). False when the phase ends without its report: the
// iterations have converged, or the last one allowed ran with the listing
// off; the summary and the additional pass report the groups.
bool mixture_pass_reported(SeveralGroupPhase& s) {
  Run& run = s.run;
  if (run.SPECIFICATIONS.MixtureCount <= 0 || s.independence || run.NERR != 0 || run.MixtureDone) return true;
  std::vector<MixtureGroupMoments> groups;
  for (GroupPass& gp : s.groups) groups.push_back({gp.in.S, gp.sigma.data(), gp.nv});
  make_current(run, s.groups.front());
  if (!mixture_groups_end(run, groups, s.NP)) {
    scratch_data_unreadable(run);
    return false;
  }
  const MixtureIterations& m = run.MixtureRun;
  // A classifying run reports every pass, its last with the /OUTPUT file.
  if (!m.history.likelihood_mode) return true;
  return !(m.converged || (m.ended && listing_switch(run) < 0));
}

}  // namespace

void SAVE3G(Run& run, EstimationArrays& a, std::vector<EstimationArrays>& driver) {
  if (run.NGRDEF < 2 || driver.size() < static_cast<std::size_t>(run.NGRDEF)) {
    run.NERR += 1;
    return;
  }
  SeveralGroupPhase s(run, a);
  s.NP = run.RunTotals.JLPGB;
  s.NCON = run.RunTotals.JNCON;
  if (run.DONLC1.NLMODE == 1 && !run.IndependencePass && run.DONLC1.NLNH + run.DONLC1.NLNG > 0) {
    s.nonlinear_rows = run.DONLC1.NLNH;
    s.NCON = s.nonlinear_rows;
  }
  s.NB = s.NP + s.NCON + 1;
  s.NBP = static_cast<long long>(s.NB) * (s.NB + 1) / 2;
  s.unit1 = run.IOUNIT.job_scratch;
  s.independence = run.IndependencePass;
  s.skip_runs = replication_run(run);
  s.diag.assign(static_cast<std::size_t>(s.NB) + 1, 0.0);
  s.toler.assign(static_cast<std::size_t>(s.NP) + 1, 0.0);
  s.row.assign(static_cast<std::size_t>(s.NB) + 1, 0.0);
  if (s.independence) listing_switch(run) = -std::abs(listing_switch(run));
  if (!s.independence) run.ObservedAsymmetry = -9.0f;
  run.IterationCount = 0;
  // Several groups on the thresholds route lay their thresholds out after
  // each group's parameters.
  make_group_current(run, 1);
  const int errors = run.NERR;
  s.route = !s.independence && threshold_groups_route(run) && route_entry(s, driver);
  if (run.NERR > errors) {
    listing_switch(run) = std::abs(listing_switch(run));
    return;
  }
  lay_out_groups(s, driver);
  if (s.route) route_groups(s);
  // The route, and LS, GLS or ML alone of the grouped continuous model with
  // means, analyse every group's latent correlations, whose means are 0
  // (the thresholds carry the locations), in every pass, the independence
  // model's too.
  for (GroupPass& gp : s.groups) {
    make_current(run, gp);
    if (gp.constant && (threshold_groups_route(run) || latent_groups_with_means(run)))
      latent_means(gp.in.S, gp.nv);
  }
  make_current(run, s.groups.front());
  s.report_method = s.groups.front().method;
  PassContext& p = s.p;
  p.a = &a;
  p.g = s.groups.front().s->p.g;
  p.DIAG = s.diag.data();
  p.TOLER = s.toler.data();
  p.ROW = s.row.data();
  p.history_limit = a.HistoryLimit;
  p.groups = run.NGRDEF;
  p.evaluate_groups = [&s](Run&, int k, float& value, float& lr) { return evaluate_groups(s, k, value, lr); };
  bool go = phase_memory(run, a, s.independence, false) && route_check(s) && sample_size_check(s) &&
            incomplete_data_entry(s);
  // Each group's regressions of a CV, RA or RM chain with the R letter
  // give its estimates, on its own slice of the estimates and its own
  // constraint columns.
  if (go && !s.independence)
    for (GroupPass& gp : s.groups) {
      make_current(run, gp);
      const float* rows =
          a.C != nullptr ? a.C + static_cast<std::ptrdiff_t>(gp.c0) * run.RunTotals.JLPGB + gp.k0 : nullptr;
      rm_pass_regressions(run, RmPassArrays{gp.view.Labels, gp.view.CE, gp.view.ISP, gp.view.ISG, rows});
    }
  if (go) {
    make_current(run, s.groups.front());
    run_prestp(s);  // once on the start values
    go = run.NERR == 0 && determinants(s);
  }
  // The composite estimates of every group start the PLS passes.
  if (go && run.TECH.PLSMOD > 0 && !s.independence) {
    for (GroupPass& gp : s.groups) {
      make_current(run, gp);
      if (!composite_estimates(run, *gp.s)) {
        go = false;
        break;
      }
    }
    make_current(run, s.groups.front());
  }
  if (go && run.REDGRD != 0 && s.NCON > 0) {
    go = PVTREC(run, a.C, a.CC, s.NCON, s.NP, run.TECH.TOL, s.reduced);
    if (go)
      p.reduced = &s.reduced;
    else
      run.NERR += 1;
  }
  if (go) {
    parameter_labels(s);
    group_weights(s);
    run.ModelStatistics.FitMultiplier = run.GroupDivisor;
    // The kurtosis methods have their own iteration limit.
    const bool kurtosis = s.groups.back().s->hk_pass;
    s.limit = kurtosis ? run.TECH.ITRHET : run.TECH.ITENOR;
    run.HeterogeneousKurtosisMode = kurtosis ? run.SPECIFICATIONS.KanoCorrection : 0;
    s.stop = false;
    // A moderation analysis is not iterated: each group's regressions.
    if (run.TECH.MODERA != 0) {
      std::vector<ModerationGroup> mg;
      for (GroupPass& gp : s.groups) mg.push_back({gp.g, gp.k0, gp.c0, gp.nconst, gp.s.get()});
      if (!several_group_moderation(run, mg, a.C, s.NP)) run.NERR += 1;
    }
    while (run.TECH.MODERA == 0) {
      if (!pass_setup(s)) break;
      if (const int errors = run.NERR; !iteration_loop(s)) {
        // once: the pair's failed steps count their own
        if (run.NERR == errors && !s.skip) run.NERR += 1;
        break;
      }
      // The thresholds route's LS pass only gives the AGLS pass its starts:
      // it holds the thresholds and fits a later group's latent
      // correlations as its moments, a fit of no model of the run, so it
      // has no statistics and no report of its own.
      if (s.route && !s.adf_pass) {
        if (distribution_free_follows(s)) continue;
        break;
      }
      if (ls_evaluation_follows(s)) continue;
      if (two_level_run(run) && !two_level_fit(s)) break;
      if (s.route) route_residuals(s, true);
      statistics_stage(s);
      if (s.route) route_residuals(s, false);
      if (mixture_pass_reported(s) && mcmc_step_reported(s)) {
        const int kept = run.item(OUT_PRESENT);
        if (kept > 0 && run.item(OUT_LAST_METHOD) != 0 && further_pass_follows(s))
          run.item(OUT_PRESENT) = -kept;
        report_stage(s);
        wald_tests(s);
        run.item(OUT_PRESENT) = kept;
      }
      if (elliptical_follows(s)) continue;
      if (distribution_free_follows(s)) continue;
      break;
    }
    for (GroupPass& gp : s.groups) {
      // The group's own variable lists place its kept columns in the
      // order of its moments.
      make_current(run, gp);
      // Under MISSING=ML the expectation steps left the model's completed
      // moments in S: the sample carried is the saturated EM estimate the
      // data input left, as one group's is, and the residual is taken
      // from it.
      if (gp.entry_S.empty()) {
        model_bootstrap_group(run, gp.g, gp.nv, gp.in.S, gp.sigma.data());
        continue;
      }
      std::vector<double> residual(gp.entry_S.size());
      for (std::size_t e = 0; e < residual.size(); ++e)
        residual[e] = gp.in.S[e] + gp.sigma[e] - gp.entry_S[e];
      model_bootstrap_group(run, gp.g, gp.nv, gp.entry_S.data(), residual.data());
    }
    make_current(run, s.groups.front());
  }
  natural_bounds(s);
  // The saturated EM moments back in S, which the expectation steps
  // replaced, and the fourth-order moments as they came.
  for (GroupPass& gp : s.groups) {
    if (!gp.entry_S.empty()) std::copy(gp.entry_S.begin(), gp.entry_S.end(), gp.in.S);
    if (!gp.gamma_kept.empty()) std::copy(gp.gamma_kept.begin(), gp.gamma_kept.end(), gp.in.FourthMoments);
  }
  route_exit(s);
  make_current(run, s.groups.front());
  listing_switch(run) = std::abs(listing_switch(run));
  run.HeterogeneousKurtosisMode = 0;
}

}  // namespace zav
