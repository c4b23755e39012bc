// SAVE4, SAVE4G: the Lagrange multiplier test phase of a run of one or of
// several groups, and LMNOR, the LM statistics they hand to the report.
// With several groups each group's expanded model follows those of the
// groups before it; the groups' blocks of the information stand side by
// side, with the run's constraints (across the groups too) as the border,
// and w uses each group's own n_g. The phase builds the expanded
// model (the estimated model with every candidate of the LMTEST settings
// added as a parameter at its fixed value), checks the memory the phase
// needs, reads what the estimation left on unit 1 (the multipliers of the
// equality constraints with their covariance matrix, and the model-based
// standard deviations the report appended), tests the constraints (LMCON),
// and forms the gradient and the expected information of the expanded
// model at the estimates:
//     g_k = -w G*_k,  G*_k = tr[W (Sigma - S) W dSigma_k],
//     H_ab = w tr[W dSigma_a W dSigma_b],
// w = (n_g - 1) / 2 / (N - G), W = Sigma^-1 (ML), S^-1 (GLS) or I (LS).
// The gradient of a free parameter is (near) zero; that of a candidate is
// its unscaled multiplier. Under MISSING=ML the gradient is the
// observed-data likelihood's (the ML gradient at the expected moments of
// the E-step) and H the expected information over the missing-data
// patterns; the constraints' multipliers and their covariance come from
// these too. After an elliptical LS, GLS or ML solution (Browne 1984, Brit. J.
// Math. Stat. Psych. 37, 62) g and H are those of the elliptical function
// c1 F - c2 [tr(W (S - Sigma))]^2 of the group's kappa (ELLCOR). LMREAD
// then prints the tests.
//
// With robust statistics the test is repeated with the sandwich covariance
// of the multipliers (Satorra 1989, Psychometrika 54, 131): the middle
// matrix of the expanded model is
//     M = 2w T' Gamma T,  T = W_m Delta,  W_m = D'(A x A)D / 2,
// Gamma the fourth-order moments, A = W; the multipliers of the carried
// candidates are their conditional gradients lambda = L g with
// L = [I_S, -H_SF H_FF^-1] (read from the swept matrix), and V = L M L'
// is their covariance. Under normality (Gamma = W_m^-1) V is the
// conditional information and the robust test is the normal one. A
// correlation structure takes the Gamma of each group's sample
// correlations and the weight W_m of its correction for the diagonal (with
// means the joint Gamma of the correlations and means, W_m with the means'
// block A), categorical variables' correlations by LS the covariance of
// their estimates that the data pass formed (M = 2w Delta' Gamma Delta
// over the correlations); after
// an elliptical pass W_m is the elliptical weight c1 W_m - c2 w w'. Under
// MISSING=ML the middle matrix is the sum of the cases' scores' products
// of the observed-data likelihood over n.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "estimation/one_group_steps.h"
#include "estimation/threshold_route.h"
#include "model/index_lists.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/labels.h"
#include "robust/robust.h"
#include "robust/satorra_zavezed.h"
#include "tests/interactions.h"
#include "tests/lm_model.h"
#include "tests/nonlinear.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {

namespace {

// Packed position of (i, j), 1-based, either order.
inline long ppos(int i, int j) {
  return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : static_cast<long>(j) * (j - 1) / 2 + i - 1;
}

// What the estimation left on unit 1 for the phase.
struct ScratchRecords {
  std::vector<double> V;       // packed JNCON x JNCON multiplier covariance
  std::vector<double> lambda;  // JNCON multipliers
  std::vector<double> rows;    // JNCON x JLPGB coefficient rows of the multipliers
  std::vector<double> H;       // packed JLPGB robust middle matrix (robust runs)
  std::vector<double> sd_dep, sd_ind;
  bool complete = false;
};

// Where one group's parts lie in the run's arrays: its first expanded
// parameter, first free and fixed value, first code word and first moment.
struct GroupPlace {
  int group = 1;
  long long k0 = 0, free = 0, fixed = 0, codes = 0, moments = 0;
  int M = 0, N = 0;
};

// LMHCON: the records of the estimation, then the report's standard
// deviations right behind them, the dependent then the independent
// variables' of each group in turn.
ScratchRecords LMHCON(Run& run, const std::vector<GroupPlace>& places) {
  ScratchRecords r;
  const int unit = run.IOUNIT.job_scratch, q = information_constraint_rows(run);
  if (!run.units.is_open(unit)) return r;
  run.units.rewind(unit);
  std::vector<unsigned char> rec;
  auto reals = [&](std::vector<double>& out, std::size_t n) {
    out.assign(n, 0.0);
    if (!run.units.read_unformatted(unit, rec)) return false;
    const std::size_t bytes = std::min(rec.size(), n * sizeof(double));
    if (bytes > 0) std::memcpy(out.data(), rec.data(), bytes);
    return true;
  };
  bool ok = run.units.read_unformatted(unit, rec) && run.units.read_unformatted(unit, rec);
  if (ok && q > 0) {
    std::vector<double> row;
    r.rows.assign(static_cast<std::size_t>(q) * run.RunTotals.JLPGB, 0.0);
    for (int k = 1; k <= q && ok; ++k) {
      ok = reals(row, static_cast<std::size_t>(run.RunTotals.JLPGB));
      std::copy(row.begin(), row.end(), r.rows.begin() + static_cast<long>(k - 1) * run.RunTotals.JLPGB);
    }
    r.V.assign(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
    for (int k = 1; k <= q && ok; ++k) {
      ok = reals(row, static_cast<std::size_t>(k));
      std::copy(row.begin(), row.begin() + k, r.V.begin() + static_cast<long>(k) * (k - 1) / 2);
    }
    ok = ok && reals(r.lambda, static_cast<std::size_t>(q));
  }
  // The middle matrix of the estimates (the robust statistics', or the LS
  // solution's sandwich): V = C H C' of the multipliers' coefficient rows.
  if (ok && run.LmMiddleMatrices()) {
    const int np = run.RunTotals.JLPGB;
    r.H.assign(static_cast<std::size_t>(np) * (np + 1) / 2, 0.0);
    ok = read_robust_information(run, unit, np, r.H.data());
    if (ok && q > 0) ATBA(r.rows.data(), r.H.data(), r.V.data(), q, np, 0, 0);
  }
  std::vector<double> dep, ind;
  for (const GroupPlace& p : places) {
    ok = ok && reals(dep, static_cast<std::size_t>(p.M)) && reals(ind, static_cast<std::size_t>(p.N));
    r.sd_dep.insert(r.sd_dep.end(), dep.begin(), dep.end());
    r.sd_ind.insert(r.sd_ind.end(), ind.begin(), ind.end());
  }
  r.complete = ok;
  return r;
}

// The sizes the phase's work-array regions follow: with several groups L,
// M, N and the list lengths are sums over the groups, p* and the floating
// scratch F the largest group's, and the case-data block takes the largest
// group's cases, variables, M, N and factors.
struct PhaseSizes {
  long long L = 0, M = 0, N = 0, LGAMM = 0, LBETM = 0, MPHAIM = 0, ps = 0, F = 0;
  long long cases = 0, p = 0, Mmax = 0, Nmax = 0, factors = 0;
};

// The floating scratch F of the current group.
long long group_scratch(const Run& run, int group, const LmGroupModel& m, int method) {
  const BWVarsRecord& b = run.BWVARS;
  const long long M = b.M, N = b.N, p = b.NV, ps = b.NV2, L = m.LPGBM;
  if (method == 4) return 2 * (M * (M + N) + static_cast<long long>(b.NFREE) * ps) + 8 * ps;
  long long F =
      10 * M * N + 4 * M * M + 4 * N * N + 2 * M * (M + 1) + N * (N + 1) + 4 * N * p + 2 * M * p + 2 * L;
  F += (run.GroupOptionWords[group - 1] & 3) == 0 ? 4 * p : 2 * (p * p + (ps + 2) * b.NFREE);
  return F;
}

// The current group's part of the sizes.
void add_group_sizes(const Run& run, int group, const LmGroupModel& m, int method, PhaseSizes& z) {
  const BWVarsRecord& b = run.BWVARS;
  z.L += m.LPGBM;
  z.M += b.M;
  z.N += b.N;
  z.LGAMM += m.LGAMM;
  z.LBETM += m.LBETM;
  z.MPHAIM += m.MPHAIM;
  z.ps = std::max<long long>(z.ps, b.NV2);
  z.F = std::max(z.F, group_scratch(run, group, m, method));
  z.cases = std::max<long long>(z.cases, b.NCASES);
  z.p = std::max<long long>(z.p, b.NV);
  z.Mmax = std::max<long long>(z.Mmax, b.M);
  z.Nmax = std::max<long long>(z.Nmax, b.N);
  z.factors = std::max<long long>(z.factors, b.NDF + b.NIF);
}

// The case-data block of the observed information and of MISSING=ML (n
// cases of p variables; F the factors).
long long case_data_words(const PhaseSizes& z, long long L) {
  const long long n = z.cases, p = z.p, ps = p * (p + 1) / 2, M = z.Mmax, N = z.Nmax, F = z.factors;
  using std::max;
  return 2 * n * p + 3 * p + 2 * ps + max({2 * ps, 8 * M * M, N * (N + 1)}) + max(3 * p, 2 * F) + 2 * p +
         2 * ps + 2 * p + 2 * ps + max({2 * p * p, 8 * (L + p), M * N}) +
         max(2 * p * p, (L + p) * (L + p + 1)) + max(2 * ps, M * M) + n * ((p - 1) / 30 + 1) + max(n, p) +
         max(p + 1, M) + p + p + max(p, n) + 2 * L;
}

// The order of the bordered matrix: AGLS borders the matrix of the
// larger of the parameters and moments.
long long bordered_order(const Run& run, const PhaseSizes& z, int nxlm_capacity, int method) {
  const long long J = information_constraint_rows(run);
  return method == 4 ? J + std::max(z.L, z.ps) + 1 : J + z.L + 1 + nxlm_capacity;
}

// The words of the floating scratch region that LMNOR reuses for every
// group.
long long scratch_region_words(const Run& run, const PhaseSizes& z, int nxlm_capacity, int method) {
  return std::max(z.F, 2 * (z.N + z.M + z.L + 5 * bordered_order(run, z, nxlm_capacity, method)));
}

// The words the phase needs, by its work-array regions.
long long required_words(const Run& run, const PhaseSizes& z, int nxlm_capacity, int method) {
  const long long nxlm = nxlm_capacity;
  const long long L = z.L, J = information_constraint_rows(run), M = z.M, N = z.N, ps = z.ps;
  const long long D = bordered_order(run, z, nxlm_capacity, method);
  const long long hblm = nxlm > 0 ? D * (D + 1) : (J + L + 2) * (J + L + 1);
  long long w = (L + J) + 2 * L + 2 * (M + N) + 2LL * z.LGAMM + z.LBETM + z.MPHAIM + 3 * D + 2 * ps +
                2 * std::max(L, nxlm + J) + hblm + std::max((nxlm + J) * L, 2 * J * run.RunTotals.JLPGB) +
                (J + nxlm) + std::max(L + run.LMTINF.NLMAPR, nxlm) + 2 * ps;
  if (run.SPECIFICATIONS.ISEOPT == 2 || run.SPECIFICATIONS.MissingMode == kMissingML)
    w += case_data_words(z, L);
  w += scratch_region_words(run, z, nxlm_capacity, method);
  // The robust test: the middle matrix and the multipliers' coefficient
  // rows C (Ktot x K reals).
  if (nxlm > 0) w += 2 * (L * (L + 1) / 2 + (nxlm + J) * L);
  return w;
}

// Categorical variables in the current group or in any group of the run
// (each group's count is kept in its option word from the data pass on).
bool categorical_run(const Run& run) {
  if (run.BWVARS.CategoricalList[kMaxListVariables] > 0) return true;
  const int G = std::min(std::max(run.NGRDEF, 1), kMaxGroups);
  for (int g = 0; g < G; ++g)
    if (run.GroupOptionWords[g] / 64 > 0) return true;
  return false;
}

// A correlation structure of continuous variables without means: every
// group analyses correlations, the error variances are functions of the
// other parameters. Estimated correlations of categorical variables are
// not sample correlations, so their normal-theory weight does not apply.
bool correlation_structure(const Run& run) {
  return run.BWVARS.IANALY == 2 && run.CorrelationStructureCount > 0 && !categorical_run(run);
}

// A correlation structure of continuous variables with means
// (ANALYSIS=CM): the central block the correlations. The grouped
// continuous model's by LS, GLS or ML alone is one too: its latent
// correlations with their means 0, fitted by the same functions.
bool correlation_means(const Run& run) {
  return run.BWVARS.IANALY == 3 && run.CorrelationStructureCount > 0 &&
         (!categorical_run(run) || latent_correlations_with_means(run));
}

// A group's correlations of categorical variables alone: the data pass
// formed their covariance (each group's its own), which the AGLS
// estimation took as it is.
bool categorical_correlations(const Run& run) {
  return run.BWVARS.IANALY == 2 && run.CorrelationStructureCount > 0 &&
         run.BWVARS.CategoricalList[kMaxListVariables] > 0;
}

// The form (1 to 4) of the model a CV or RM command generated without
// suffixes or product variables, in each group its own; 0 otherwise. The
// first: the factors' (co)variances under linear equality constraints
// along the fitting order, each loading fixed at 1; the second: each
// variable loading with fixed unit weights on its own factor and those of
// the variables before it in the order, the factors' variances free; the
// third: the first variable of the order the independent V, each later
// one regressed on the one before it with a fixed unit path, the errors'
// variances free.
int generated_form(const Run& run) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  const int form = run.BWVARS.IANALY == 10 ? c.CvForm : c.RmForm;
  const bool plain =
      !c.QSuffix && !c.CvR && !c.RmR && !c.CvC && !c.RmC && !c.CvL && !c.RmL && c.ProductTerms == 0;
  return plain ? form : 0;
}

// The form (1 to 3) of a model a CV command generated with the Q letter
// alone, one group or several, fitted by LS, GLS or ML with the expected
// information, the robust test too, or with the observed (the Hessian of
// each group's function fitted), one group or several, the robust test
// too (the bread the Hessian); 0 otherwise. Each variable gains its own
// error, that of the order's last variable held at zero by a generated
// constraint; under the third form the chain runs along the factors.
// (Under an RA analysis the error held is the first variable's, and the
// last variable's factor variance and error variance are confounded.)
int q_letter_form(const Run& run, int method) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  const bool q_alone = c.QSuffix && !c.CvR && !c.CvC && !c.CvL && c.ProductTerms == 0 &&
                       run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0;
  return run.BWVARS.IANALY == 10 && q_alone && c.CvForm >= 1 && c.CvForm <= 3 && method >= 1 && method <= 3
             ? c.CvForm
             : 0;
}

// The first form with the products of CV,2 or RA,2 (the only form taken
// with them) and no suffix: the products' variances tied to their base
// variables' beside the chain. Its model matrix is singular (a base
// variable and its products share one value), so there is no ML fit to
// test; tested by LS or GLS with the expected information or the observed
// one, one group or several (each group's constraints its own rows),
// robust too (the free values enter the model linearly, so only the fixed
// loadings' rows differ; the gradient is linear in the moments, so the
// robust middle is the expected one's).
bool first_form_products(const Run& run) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  const int form = run.BWVARS.IANALY == 10 ? c.CvForm : c.RmForm;
  return c.ProductTerms > 0 && form == 1 && !c.QSuffix && !c.CvR && !c.RmR && !c.CvC && !c.RmC && !c.CvL &&
         !c.RmL;
}

// The form of a model whose CV or RM command carries the R letter alone,
// in the user's order or a computed one: the model that form generates,
// its estimates those the regression of the block score implies (zero
// iterations, the coefficients walked along the fitting order; with the C
// letter those of the two blocks' regressions, each block's score on the
// other block's items, walked along each block's own items), where the
// test is taken (also with the observed information, the Hessian there,
// in one group, robust too, in several groups too, each group's its own;
// by LS the step from the regression's values can take a variance below
// 0, of an RA or a CV analysis, and the sweep holds it on that bound,
// each group's step its own as the groups share nothing); 0 otherwise.
int regression_form(const Run& run) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  const bool cv = run.BWVARS.IANALY == 10;
  const int form = cv ? c.CvForm : c.RmForm;
  const bool r = cv ? c.CvR : c.RmR, two = cv ? c.CvC : c.RmC;
  // The third form of an RA analysis under the C letter: the chain's
  // first variable leads it as an independent V, its variance the first
  // increment, and no test at these estimates has been checked yet.
  // Nor has one of the C letter under a computed order (CV=FR, RM=FR),
  // whose two blocks follow the fitting order's ranks.
  const bool computed = (cv ? run.CVSWFR : run.RMSWFR) != 0;
  if (two && ((!cv && form == 3) || computed)) return 0;
  return r != two && !c.QSuffix && !c.CvL && !c.RmL && c.ProductTerms == 0 ? form : 0;
}

// The L letter's model alone: the items and the generated variables (the
// block scores of its first pass), each score loading on the one factor
// the items predict, a covariance structure of the analysed matrix of
// them all (its fit needs complete raw data); tested by LS, GLS or ML with
// the expected information or the observed (the Hessian of the function
// fitted; the robust middle matrix as with the expected, the LS and ML
// gradients' derivative in the analysed moments not moving with them), one
// group or several (each group's first pass and fit its own).
bool block_scores_model(const Run& run) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  const bool l = run.BWVARS.IANALY == 10 ? c.CvL : c.RmL;
  return l && !c.QSuffix && !c.CvR && !c.RmR && !c.CvC && !c.RmC && c.ProductTerms == 0;
}

// A CV or RA analysis: a covariance structure of its transformed matrix
// (the coefficients of variation, the raw moments), tested as one, the
// robust middle matrix from that matrix's Gamma by the delta method, which
// its robust statistics take. Of the user's own model (no CV or RM command
// generated it) by LS, GLS or ML; of the first three forms (CV1 to CV3,
// RA1 to RA3; the third a chain of unit paths over the reordered
// variables, its candidates the paths and the errors' covariances) by LS,
// GLS or ML with the expected or the observed information (the Hessian of
// the function fitted), one group or several. Where the observed
// information of the widened model is not positive along a candidate (by
// ML every loading of RA1 to RA3 of D10) its swept diagonal is negative
// and the candidate's test 0. The fourth (the simplex-transformed matrix,
// V_i = F_i + E_i, the errors adjacent in the order covarying) by LS, GLS
// or ML with the expected information, in several groups too, robust too,
// or the observed, in several groups too, robust too (its generated
// constraints not tested: see simplex_constraints).
bool transformed_covariances(const Run& run, int method) {
  if (run.BWVARS.IANALY != 10 && run.BWVARS.IANALY != 11) return false;
  if (run.CvRmSettings.CvForm == 0 && run.CvRmSettings.RmForm == 0) return true;
  if (first_form_products(run)) return method == 1 || method == 2;
  if (const int form = regression_form(run); form > 0) return form <= 3 && method >= 1 && method <= 3;
  if (block_scores_model(run)) return method >= 1 && method <= 3;
  const int form = generated_form(run);
  // The fourth with the observed information, normal theory, one group or
  // several (each group's Hessian of its own function): the model is
  // linear in its free parameters and the errors' covariance, so that by
  // LS and GLS the Hessian is the expected information; by ML it may not be
  // positive along that covariance, whose test is then 0. Robust too, one
  // group or several: the bread that Hessian, the middle matrix of the
  // transformed moments' Gamma, the gradient's derivative in them (LS's
  // -dS, ML's -A dS A) not moving with them; GLS,ROBUST prints no robust
  // statistics there, its test the normal-theory one.
  if (form == 4) return method >= 1 && method <= 3;
  return (form >= 1 && form <= 3 && method >= 1 && method <= 3) || q_letter_form(run, method) > 0;
}

// The fourth form's generated constraints (each error's variance plus its
// covariances with its neighbours' in the order is 0) cannot be released
// one at a time: an error's variance enters the model's matrix exactly as
// its factor's does (a unit at the same diagonal element), so that the
// multiplier of its constraint is 0 and has variance 0. What the
// estimation leaves in them is round-off (of D10's CV4 by ML variances
// near 1e-12 and multipliers near 1e-15, by LS 1e-35 and 1e-18), which the
// threshold relative to the largest variance passes when all are alike:
// they printed as chi-squares (D10's RM4 by LS with RM=FR 4.652 10.796
// 21.429, their changes overflowing the field) and entered the forward
// steps. Held at their exact values, each is not tested.
bool simplex_constraints(const Run& run) { return generated_form(run) == 4; }

// MISSING=ML: covariance or moment structures by ML with the expected
// information over the patterns or the observed (the Hessian of the
// observed-data likelihood, in moment form over the parameters alone).
bool exact_route(const Run& run, int method);

bool incomplete_route(const Run& run, int method) {
  const bool observed = run.SPECIFICATIONS.ISEOPT == 2 && (run.BWVARS.IANALY == 0 || moment_form(run));
  return method == 3 && (run.BWVARS.IANALY == 0 || run.BWVARS.IANALY == 1) &&
         (run.SPECIFICATIONS.ISEOPT == 1 || observed || exact_route(run, method)) &&
         run.CorrelationStructureCount <= 0;
}

// SE=EXACTOBS where the estimation takes it (ML with means of complete
// data or under MISSING=ML, no robust statistics): the exact observed
// information of the expanded model, one group or several. A correlation
// structure with means, whose estimation keeps its own information, has
// no exact form of the expanded model.
bool exact_route(const Run& run, int method) {
  return run.SPECIFICATIONS.ISEOPT == 3 && method == 3 && exact_information_built(run) && !run.LmRobustTest &&
         run.CorrelationStructureCount <= 0;
}

// One group's incomplete data for the phase, with the pattern sums its
// expectation step reads from the pattern unit (put back there before the
// group's steps, the groups' sums taking turns on the one unit).
struct GroupIncomplete {
  IncompleteMl ml;
  std::vector<std::vector<unsigned char>> sums;
};

// Every group's incomplete data from the group file (group g's records
// past those of the groups before it) and the pattern sums their reading
// leaves on the pattern unit; false when a group's cannot be read (its
// error raised). The current group is group 1 on return.
bool incomplete_groups_load(Run& run, const LmPhaseArguments& a, int G, std::vector<GroupIncomplete>& out) {
  out.assign(static_cast<std::size_t>(G), GroupIncomplete{});
  const std::int32_t kept_group = run.IGROUP;
  bool ok = true;
  for (int g = 1; g <= G && ok; ++g) {
    GroupIncomplete& d = out[static_cast<std::size_t>(g - 1)];
    RECVAR(run, g, a.lists, 0);
    std::function<void()> position;
    if (G > 1)
      position = [&run, g] {
        RECVAR(run, g, nullptr, 0);
        run.IGROUP = g;
        rewind_group_file(run, run.IOUNIT.scratch29);
      };
    ok = incomplete_data_load(run, d.ml, position);
    RECVAR(run, g, a.lists, 0);
    const int unit = run.IOUNIT.scratch28;
    run.units.rewind(unit);
    for (int k = 0; ok && k < d.ml.data.patterns.count; ++k) {
      std::vector<unsigned char> r;
      if (!run.units.read_unformatted(unit, r)) break;
      d.sums.push_back(std::move(r));
    }
    run.units.rewind(unit);
  }
  run.IGROUP = kept_group;
  RECVAR(run, 1, a.lists, 0);
  return ok;
}

// The group's pattern sums back on the pattern unit.
void restore_pattern_sums(Run& run, const GroupIncomplete& d) {
  const int unit = run.IOUNIT.scratch28;
  run.units.rewind(unit);
  for (const std::vector<unsigned char>& r : d.sums) run.units.write_unformatted(unit, r.data(), r.size());
  run.units.rewind(unit);
}

// MISSING=ML's robust test takes the cases' scores of its own likelihood
// (the fourth-order moments of incomplete data are not its sandwich's):
// a covariance or moment structure of unweighted cases by ML with the
// expected or the observed information (the scores' covariance is the
// information's kind of either); of several groups each group's scores
// its block of the middle matrix.
bool incomplete_robust_built(const Run& run, int method) {
  const int kind = run.SPECIFICATIONS.ISEOPT;
  return run.LmRobustTest && method == 3 && (kind == 1 || kind == 2) &&
         (run.BWVARS.IANALY == 0 || moment_form(run)) && run.SPECIFICATIONS.CaseWeighting == 0;
}

// LMELL: the test of an elliptical LS, GLS or ML solution takes the
// elliptical gradient and information (after ELS those of W = I: the LS
// function's gradient is not zero at the ELS estimates).
bool elliptical_test(const Run& run, int method) {
  return (method == 1 && run.SPECIFICATIONS.KKELS == 1) || (method == 2 && run.SPECIFICATIONS.KKEGL == 1) ||
         (method == 3 && run.SPECIFICATIONS.KKEML == 1);
}

// The elliptical test of this version: covariance or mean structures of
// complete data with the expected information (after ELS, EGLS or ERLS
// also the observed, corrected by the trace term as the estimation
// corrects it), each group with its own kappa, and equality
// constraints (after EGLS or ERLS their multipliers are the elliptical
// estimation's, on unit 1; after ELS the phase's own, of the ELS
// function). Under MISSING=PAIR a covariance structure, or a mean
// structure after ELS or EGLS, also with the observed information: the
// function the estimation fitted to the pairwise covariances (and the
// available-case means), in the kappa the run gives (such data have no
// Mardia coefficient); ERLS fits a mean structure in the augmented
// moments, their function's gradient and information (expected or
// observed) as of complete data, the robust middle matrix in the central
// elliptical weight as the estimation's robust statistics take it; in
// several groups each group's its own.
bool elliptical_route(const Run& run) {
  const int kind = run.SPECIFICATIONS.ISEOPT;
  return (run.BWVARS.IANALY == 0 || (moment_form(run) && run.BWVARS.IANALY == 1)) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete ||
          run.SPECIFICATIONS.MissingMode == kMissingPair) &&
         (kind == 1 || (kind == 2 && observed_information_built(run))) && run.CorrelationStructureCount == 0;
}

// A robust run after an elliptical pass of a mean structure whose
// estimation left no middle matrix (its robust statistics are not built):
// the robust test is not offered.
bool elliptical_means_robust(const Run& run, int method) {
  return run.SPECIFICATIONS.JROBST == 1 && elliptical_test(run, method) && moment_form(run) &&
         !run.LmRobustTest;
}

// HKGLS and HKRLS: a covariance or mean structure of complete data with
// the group's kurtosis factors (in several groups each group's own), with
// the expected information or the observed one the estimation takes (the
// derivative of the pass's own kurtosis gradient); under MISSING=PAIR one
// group's covariance or mean structure (with either information), the
// function the estimation fitted to the pairwise covariances (and the
// available-case means) with each variable's factor from its available
// cases. (Several groups of pairwise-present data have no kurtosis
// estimation to test.)
bool kurtosis_route(const Run& run, const LmPhaseArguments& a, int method) {
  const int kind = run.SPECIFICATIONS.ISEOPT;
  return run.SPECIFICATIONS.KanoCorrection > 0 && (method == 2 || method == 3) &&
         (run.BWVARS.IANALY == 0 || (moment_form(run) && run.BWVARS.IANALY == 1)) &&
         (run.SPECIFICATIONS.MissingMode == kMissingComplete ||
          (run.SPECIFICATIONS.MissingMode == kMissingPair && run.NGRDEF <= 1)) &&
         (kind == 1 || (kind == 2 && observed_information_built(run))) &&
         run.CorrelationStructureCount == 0 && a.KurtosisFactors != nullptr && !elliptical_test(run, method);
}

// The grouped continuous model by AGLS with its thresholds as parameters,
// one group or several, of which the fit left what the test reads.
bool threshold_route_test(const Run& run, int method) {
  const std::size_t G = static_cast<std::size_t>(std::max(run.NGRDEF, 1));
  const std::size_t T = static_cast<std::size_t>(std::max(run.ThresholdTotal, 0));
  if (method != 4 || !run.GcWeightMode || T == 0 || run.LmRobustTest || run.RouteFit.size() != G)
    return false;
  for (const Run::RouteGroupFit& f : run.RouteFit)
    if (f.estimates.size() != T || f.sample.size() != T || f.weight.empty()) return false;
  return true;
}

const double* group_gamma(const Run& run, const LmPhaseArguments& a, int group);

// Whether the constraint optimizer ran under compiled constraints.
bool optimizer_constraints(const Run& run) {
  return run.DONLC1.NLMODE == 1 && run.DONLC1.NLNH + run.DONLC1.NLNG > 0;
}

// An inequality of the constraint optimizer on its boundary at the
// estimates: the optimizer meets an active one to its own tolerance,
// far below this margin, while an inactive one stands clear of it.
constexpr double kActiveInequality = 1e-4;

// The estimates as the iteration handed them to the compiled constraints:
// its free Beta values with their sign reversed (the evaluator's sign
// table turns them back), where the estimates after the fit hold them as
// printed. The expanded model's Beta values are reversed the same way, so
// the constraints' rows and constants are those of its coordinates.
std::vector<double> iteration_point(const Run& run, const LmPhaseArguments& a) {
  const int np = run.RunTotals.JLPGB;
  std::vector<double> x(a.values, a.values + std::max(np, 0));
  for (int j = 1; j <= np && static_cast<std::size_t>(j) < run.BETFLG.size(); ++j)
    if (run.BETFLG[static_cast<std::size_t>(j)] != 0)
      x[static_cast<std::size_t>(j - 1)] = -x[static_cast<std::size_t>(j - 1)];
  return x;
}

bool active_inequality(Run& run, const LmPhaseArguments& a) {
  if (!optimizer_constraints(run) || run.DONLC1.NLNG < 1) return false;
  SETUPN(run, run.RunTotals.JLPGB);
  const std::vector<double> x = iteration_point(run, a);
  for (int i = 1; i <= run.DONLC1.NLNG; ++i)
    if (EG(run, i, x.data()) <= kActiveInequality) return true;
  return false;
}

// The constraint optimizer's equalities linearised at the estimates, as
// the estimation's final pass bordered the information matrix with them:
// each row the constraint's gradient, its constant the row times the
// estimates, so that the rows hold there as the linear ones hold.
struct LinearisedConstraints {
  std::vector<float> C, CC;
};

LmPhaseArguments with_linearised(Run& run, const LmPhaseArguments& a, LinearisedConstraints& lin) {
  LmPhaseArguments out = a;
  if (!optimizer_constraints(run) || run.DONLC1.NLNH < 1) return out;
  const std::vector<double> x = iteration_point(run, a);
  linearised_constraints(run, x.data(), run.RunTotals.JLPGB, run.DONLC1.NLNH, lin.C, lin.CC);
  out.C = lin.C.data();
  out.CC = lin.CC.data();
  return out;
}

// The route of this version: covariance structures by LS, GLS or ML with
// the expected information. `group` is the current group (AGLS takes its
// own fourth-order moments).
const char* route_not_built(Run& run, const LmPhaseArguments& a, int method, int group = 1) {
  // The constraint optimizer's inequalities: one active at the estimates
  // binds them as an equality would, but the estimation's final pass
  // borders the information with the equalities alone (their count is its
  // constraint count) and leaves no multiplier of the inequality. Beside
  // those rows the gradient of the free parameters is then not zero (it
  // holds the inequality's multiplier), so the sweep would test the
  // candidates of a model off its minimum: the test is refused.
  if (active_inequality(run, a)) return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  // The N letter's /DEFINE quantities are such constraints too, generated
  // with the model: a CV analysis's are tested as any others. Of an RA or
  // RM analysis no test under the constraint optimizer has been checked
  // (their N letter's jobs end at the set-up, its quantities naming
  // parameters that are not free): refused.
  if (optimizer_constraints(run) && (run.BWVARS.IANALY == 11 || run.BWVARS.IANALY == 12))
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  // The fourth form's estimates with the R or C letter come from the
  // regressions (the differences' factors the increments, the errors their
  // start values), not from a minimum of the fit function: the gradient of
  // the free parameters is not zero there (but for an exact fit, where it
  // is zero everywhere), so the multipliers the test reads are no
  // multipliers of the model. Of an RM analysis as of CV and RA ones.
  {
    const CvRmSettingsRecord& c = run.CvRmSettings;
    const int form = run.BWVARS.IANALY == 10 ? c.CvForm : c.RmForm;
    if (form == 4 && (c.CvR || c.RmR || c.CvC || c.RmC))
      return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  }
  // The thresholds' route tests its candidates with the thresholds
  // profiled out under its linear rows; under the constraint optimizer the
  // model's rows are nonlinear ones linearised at the estimates, which
  // that test does not take: not built.
  if (optimizer_constraints(run) && method == 4 && run.GcWeightMode && run.ThresholdTotal > 0)
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  if (interaction_lm_distribution_free(run, method) || threshold_route_test(run, method)) return nullptr;
  const BWVarsRecord& b = run.BWVARS;
  // AGLS of a covariance structure with its fourth-order moments, or of a
  // mean structure with those of the central covariances and the means
  // (the constant's own moment has no row).
  const bool moment_agls = moment_form(run) && b.IANALY == 1;
  // A correlation structure of continuous variables: the covariance of
  // the sample correlations from those moments, the estimation's weight;
  // of categorical variables the covariance of their estimated
  // correlations that the data pass formed.
  const bool correlation_agls =
      ((correlation_structure(run) || correlation_means(run)) && a.StandardDeviations != nullptr) ||
      categorical_correlations(run);
  const bool agls = method == 4 && (b.IANALY == 0 || moment_agls || correlation_agls) &&
                    group_gamma(run, a, group) != nullptr;
  if (method < 1 || (method > 3 && !agls)) return "THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD";
  // Covariances, moments with the constant V999 (its own variance is
  // never tested), or correlations of continuous variables; those of
  // categorical variables by LS, GLS or ML (the function's gradient and
  // information, the robust test's middle matrix from the covariance of
  // their estimates) or AGLS.
  const bool moments = moment_form(run) && b.IANALY != 3;
  // The models RM1Q, RM2Q and RM3Q generate in an RM analysis (RM2Q the
  // first form's model along the order, its factors RM1Q's increments: the
  // map between them is linear, so their Hessians map exactly; RM2Q and
  // RM3Q at their bounded minimum, the candidates tested with the bound
  // variances fixed, the released constraints with them free; by LS the
  // constraints on the normal-theory sandwich, as for the other RM
  // models). Checked by ML, LS or GLS, in one group or several, with the
  // expected or the observed information, normal theory or robust: the
  // robust middle matrix from each group's raw moments' and means' Gamma
  // (with SE=OBSERVED by ML the gradient's own derivative, see
  // rm_q_observed_robust; by LS the expected case's, the LS gradient being
  // linear in the moments), each group's (E,E)=0 left out of the held test,
  // its variance on its bound as in the group's run alone, the carried
  // candidates the significant ones of every group, at most 20; in several
  // groups each group's fit, information (or Hessian) and tests its own,
  // the constraints numbered group after group. By GLS robust with
  // SE=OBSERVED the estimation forms no robust statistics, so the test is
  // the normal-theory one (not robust here).
  const bool robust = run.LmRobustTest, observed = run.SPECIFICATIONS.ISEOPT == 2;
  const bool q_unchecked = method < 1 || method > 3 || (method == 2 && robust && observed);
  if (b.IANALY == 12 && run.CvRmSettings.QSuffix && q_unchecked)
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  // The products of RM,2 in an RM analysis (RM1, the products without
  // intercepts) by LS or GLS. By LS the released constraints' tests are
  // those of the LS route's normal-theory sandwich (the moment matrix at
  // the LS estimates), as for the other RM models; a constraint whose
  // variance there is not positive is not tested. By GLS (the sample's raw
  // moments' inverse the weight of the moments and the means) they are the
  // expected information's. With ROBUST the middle matrix is that of the
  // raw moments' and means' Gamma. With SE=OBSERVED the loadings' rows are
  // the Hessian's (the free values enter linearly, so over them it is the
  // expected information); with ROBUST and SE=OBSERVED the bread the
  // Hessian, the middle the expected case's (the gradient is linear in the
  // moments). In several groups the same, each group's fit, information
  // (or Hessian), middle matrix and constraints its own.
  if (b.IANALY == 12 && run.CvRmSettings.ProductTerms > 0 && !(method == 1 || method == 2))
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  const bool correlations = correlation_structure(run) || (method <= 3 && categorical_correlations(run)) ||
                            (method <= 3 && correlation_means(run)) ||
                            (agls && (categorical_correlations(run) || correlation_means(run)));
  if (!(b.IANALY == 0 || transformed_covariances(run, method) || moments || correlations) ||
      (run.CorrelationStructureCount > 0 && !correlations))
    return "THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS";
  // Under the grouped continuous model the SE option chose the pairwise
  // likelihood's information of the correlations' covariance, the weight
  // the AGLS fit and this test take as it is, and LS's robust middle
  // matrix; the test's information stays the AGLS one, or the LS
  // function's of the correlation structure.
  const bool pairwise_weight =
      (agls || method == 1) && categorical_correlations(run) && run.SPECIFICATIONS.GroupedContinuous;
  if ((run.SPECIFICATIONS.MissingMode == kMissingML && !incomplete_route(run, method)) ||
      (run.SPECIFICATIONS.ISEOPT == 3 && !exact_route(run, method)) ||
      (run.SPECIFICATIONS.ISEOPT == 2 && !observed_information_built(run) && !pairwise_weight))
    return "THE LAGRANGE MULTIPLIER TEST WITH OBSERVED INFORMATION";
  // The test follows the run's last method: an elliptical LS or GLS before
  // ML (METHOD=ML,ELS) leaves it the normal-theory test of ML.
  if ((run.SPECIFICATIONS.KanoCorrection > 0 && !kurtosis_route(run, a, method)) ||
      (elliptical_test(run, method) && !elliptical_route(run)))
    return "THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL OR KURTOSIS THEORY";
  return nullptr;
}

void weighted_derivatives(int NV, int K, const double* Delta, const double* A, double* T);

}  // namespace

// Column k of T = W_m Delta holds (A dSigma_k A)_ij off the diagonal and
// half of it on the diagonal.
void LMROB1(int NV, int K, const double* Delta, const double* A, const double* Gamma, float w, double* M) {
  const int NV2 = NV * (NV + 1) / 2;
  std::vector<double> T(static_cast<std::size_t>(NV2) * std::max(K, 1));
  weighted_derivatives(NV, K, Delta, A, T.data());
  ATBA(T.data(), Gamma, M, K, NV2, 0, 0);
  const long size = static_cast<long>(K) * (K + 1) / 2;
  for (long k = 0; k < size; ++k) M[k] *= 2.0 * static_cast<double>(w);
}

namespace {

// The columns of T = W_m Delta (NV(NV + 1)/2 rows each) as LMROB1 forms
// them.
void weighted_derivatives(int NV, int K, const double* Delta, const double* A, double* T) {
  const int NV2 = NV * (NV + 1) / 2;
  std::vector<double> X(static_cast<std::size_t>(NV) * NV), AX(static_cast<std::size_t>(NV) * NV);
  auto a = [&](int i, int j) { return A[ppos(i, j)]; };
  for (int k = 0; k < K; ++k) {
    const double* d = Delta + static_cast<long>(k) * NV2;
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= NV; ++j) X[(i - 1) * NV + j - 1] = d[ppos(i, j)];
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= NV; ++j) {
        double s = 0.0;
        for (int l = 1; l <= NV; ++l) s += a(i, l) * X[(l - 1) * NV + j - 1];
        AX[(i - 1) * NV + j - 1] = s;
      }
    double* t = T + static_cast<long>(k) * NV2;
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= i; ++j) {
        double s = 0.0;
        for (int l = 1; l <= NV; ++l) s += AX[(i - 1) * NV + l - 1] * a(l, j);
        t[ppos(i, j)] = i == j ? 0.5 * s : s;
      }
  }
}

// The weights of an elliptical group's middle matrix: Browne's c1 and c2
// and the group's w.
struct EllipticalMiddleWeights {
  double c1 = 1.0, c2 = 0.0;
  float w = 0.5f;
};

// Browne's constants of group `group`'s kappa after an elliptical LS, GLS
// or ML solution (c1 = 1, c2 = 0 otherwise), with the group's w.
EllipticalMiddleWeights elliptical_weights(const Run& run, int method, int group, float w) {
  EllipticalMiddleWeights e;
  e.w = w;
  if (!elliptical_test(run, method)) return e;
  const double kappa = run.EllipticalKappa[static_cast<std::size_t>(group - 1)];
  e.c1 = 1.0 / (kappa + 1.0);
  // p counts the observed variables, as in the estimation (a group in
  // moment form has the constant beside them).
  e.c2 = kappa / ((4.0 * (kappa + 1.0) + 2.0 * run.BWVARS.NVOBS * kappa) * (kappa + 1.0));
  return e;
}

// The robust middle matrix after an elliptical pass: M = 2w T' Gamma T
// with T = W_E Delta, W_E = c1 W_m - c2 a a' the elliptical weight of A
// (the one the elliptical function's gradient and information take; a
// the coefficients of tr(A (S - Sigma))). Under elliptical fourth moments
// (Gamma = W_E^-1) M is the elliptical information; LMROB1's W_m beside
// the elliptical gradient would be no sandwich of it.
void elliptical_middle(int NV, int K, const double* Delta, const double* A, const double* Gamma,
                       const EllipticalMiddleWeights& e, double* M) {
  const int NV2 = NV * (NV + 1) / 2;
  std::vector<double> WE(static_cast<std::size_t>(NV2) * (NV2 + 1) / 2),
      T(static_cast<std::size_t>(NV2) * std::max(K, 1));
  dsum(A, A, NV, 0.5, WE.data());
  elliptical_weight(NV, A, e.c1, e.c2, WE.data());
  MLPSFL(NV2, K, WE.data(), Delta, T.data());
  ATBA(T.data(), Gamma, M, K, NV2, 0, 0);
  const long size = static_cast<long>(K) * (K + 1) / 2;
  for (long k = 0; k < size; ++k) M[k] *= 2.0 * static_cast<double>(e.w);
}

// AGLS: the gradient -w dF/dtheta and the information w 2 Delta' Gamma^-1
// Delta of F = e' Gamma^-1 e, e the residual moments, from a swept copy of
// the group's fourth-order moments Gamma; false when Gamma cannot be
// swept.
bool invert_packed(Run& run, int n, double* A, bool definite = true);
std::vector<double> sample_correlations_gamma(const Run& run, int NV, const double* Gamma, const double* S,
                                              const double* deviations);

// The model's central moments of a group in moment form, in central order
// (the k = NV - 1 covariances, then the means).
void model_central_moments(Run& run, const GroupModel& g, std::vector<double>& out) {
  const int NV = run.BWVARS.NV, k = NV - 1, k2 = k * (k + 1) / 2;
  std::vector<double> sigma(static_cast<std::size_t>(run.BWVARS.NV2));
  model_sigma(run, g, sigma.data(), 0, false);
  out.assign(static_cast<std::size_t>(k2 + k), 0.0);
  auto mu = [&](int i) { return sigma[ppos(NV, i)]; };
  for (int i = 1; i <= k; ++i) {
    for (int j = 1; j <= i; ++j) out[ppos(i, j)] = sigma[ppos(i, j)] - mu(i) * mu(j);
    out[k2 + i - 1] = mu(i);
  }
}

// The derivatives of a group's central moments (n = k(k + 1)/2 + k rows
// per parameter of the expanded model), by the estimation's central
// differences: DERIV's columns of a moment matrix leave out the mean
// products of the intercepts but not those of a factor's mean. The
// constant's own variance (V999,V999; swept with the free parameters,
// never tested) has no central moment: its column is 0.
void central_derivatives(Run& run, const GroupModel& g, const LmGroupModel& m, std::vector<double>& T) {
  const BWVarsRecord& b = run.BWVARS;
  const int k = b.NV - 1, n = k * (k + 1) / 2 + k;
  T.assign(static_cast<std::size_t>(n) * std::max(m.LPGBM, 1), 0.0);
  central_columns(run, g, 0, m.LPGBM, n, T.data(), n);
  const std::int32_t constant = m.ISPM[ppos(b.NIV, b.NIV)];
  if (constant >= 1 && constant <= m.LPGBM)
    std::fill_n(T.begin() + static_cast<std::ptrdiff_t>(constant - 1) * n, n, 0.0);
}

// AGLS of a group in moment form: F = e' Gamma^-1 e over the central
// moments (packed NV with the constant last is that order, so Gamma's
// leading n = k(k + 1)/2 + k rows are theirs), e = s - sigma in that
// order; g = 2o Delta'Gamma^-1 e and H = 2o Delta'Gamma^-1 Delta with Delta
// the central moments' derivatives (central_derivatives).
bool central_distribution_free(Run& run, const GroupModel& g, const LmGroupModel& m, const double* S,
                               const double* Gamma, double* HBLM, double* GST) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, k = NV - 1, k2 = k * (k + 1) / 2, n = k2 + k, K = std::max(m.LPGBM, 1);
  std::vector<double> G(Gamma, Gamma + static_cast<std::size_t>(n) * (n + 1) / 2), T, e;
  if (!invert_packed(run, n, G.data())) return false;
  model_central_moments(run, g, e);
  auto xbar = [&](int i) { return S[ppos(NV, i)]; };
  for (int i = 1; i <= k; ++i) {
    for (int j = 1; j <= i; ++j) e[ppos(i, j)] = S[ppos(i, j)] - xbar(i) * xbar(j) - e[ppos(i, j)];
    e[k2 + i - 1] = xbar(i) - e[k2 + i - 1];
  }
  central_derivatives(run, g, m, T);
  const double o2 = (b.NCASES - 1) / static_cast<double>(run.STPTST.CHIMUL);
  std::vector<double> Ge(static_cast<std::size_t>(n), 0.0);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) Ge[r - 1] += G[ppos(r, c)] * e[c - 1];
  for (int c = 0; c < m.LPGBM; ++c) {
    double x = 0.0;
    for (int r = 0; r < n; ++r) x += T[static_cast<std::size_t>(c) * n + r] * Ge[r];
    GST[c] = o2 * x;
  }
  std::vector<double> info(static_cast<std::size_t>(K) * (K + 1) / 2);
  ATBA(T.data(), G.data(), info.data(), m.LPGBM, n, 0, 0);
  for (int i = 1; i <= m.LPGBM; ++i)
    for (int j = 1; j <= i; ++j) HBLM[ppos(i, j)] = o2 * info[ppos(i, j)];
  return true;
}

// A correlation structure (`deviations` the sample's standard deviations)
// weighs its residual correlations by the inverse of the covariance of the
// sample correlations, as its estimation did, categorical variables by
// that of their estimated correlations, already of correlations; the
// variances' moments are not pivoted and their rows of the derivatives
// are zero.
bool distribution_free_gradient_information(Run& run, const GroupModel& g, const LmGroupModel& m,
                                            const double* S, const double* Gamma, const double* deviations,
                                            double* HBLM, double* GST) {
  const bool with_means = correlation_means(run);
  if (moment_form(run) && !with_means) return central_distribution_free(run, g, m, S, Gamma, HBLM, GST);
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, K = std::max(m.LPGBM, 1);
  const bool categorical = categorical_correlations(run),
             correlation = correlation_structure(run) || categorical || with_means;
  if (correlation && !categorical && deviations == nullptr) return false;
  // With means the constant's own moment has no row.
  const std::size_t rows = static_cast<std::size_t>(with_means ? NV2 - 1 : NV2);
  std::vector<double> gamma(Gamma, Gamma + rows * (rows + 1) / 2), moments(S, S + NV2),
      Delta(static_cast<std::size_t>(NV2) * K), e(NV2), D(static_cast<std::size_t>(NV) * std::max(b.N, 1)),
      E(static_cast<std::size_t>(NV) * std::max(b.M, 1));
  if (correlation && !categorical &&
      !sample_correlation_gamma(b.NCASES, NV, with_means, S, deviations, gamma.data(), gamma.size(),
                                run.SPECIFICATIONS.MissingMode == kMissingPair))
    return false;
  std::vector<int> KD(static_cast<std::size_t>(std::max(NV, b.NCONST + m.LPGBM + 1)) + 1);
  std::vector<std::int32_t> status(static_cast<std::size_t>(K) + 1, 0);
  AdfArguments x;
  x.g = &g;
  x.delta = Delta.data();
  x.ld = NV2;
  x.e = e.data();
  x.S = moments.data();
  x.status = status.data();
  x.gamma = gamma.data();
  x.KD = KD.data();
  x.D = D.data();
  x.E = E.data();
  x.sweep = true;
  x.correlation = correlation;
  x.o = static_cast<float>((b.NCASES - 1) * 0.5 / run.STPTST.CHIMUL);
  x.iteration = -1;
  x.h = GST;
  x.H = HBLM;
  if (with_means) {
    // DERIV's columns of the raw moment matrix keep the products of a
    // factor's mean, which the central correlations do not have: the
    // central moments' derivatives, the variances' rows out, and the
    // residual of the raw moments, which ADFSUB takes to central form.
    std::vector<double> sigma(static_cast<std::size_t>(NV2));
    model_sigma(run, g, sigma.data(), -1, false);
    for (int k = 0; k < NV2; ++k) e[k] = sigma[k] - S[k];
    central_columns(run, g, -1, m.LPGBM, NV2 - 1, Delta.data(), NV2);
    for (int c = 0; c < m.LPGBM; ++c)
      for (int i = 1; i < NV; ++i) Delta[static_cast<std::size_t>(c) * NV2 + ppos(i, i)] = 0.0;
    x.function_mode = true;
  }
  ADFSUB(run, x);
  return !x.failed;
}

// The robust test's inputs of a correlation structure: the fourth moments
// Gamma (packed), the sample's standard deviations, and the matrix that
// defined the fit's weight.
struct CorrelationFourthMoments {
  const double* Gamma = nullptr;
  const double* deviations = nullptr;
  const double* weighting = nullptr;
};

// The covariance of the sample correlations S (packed NV, with their
// standard deviations `deviations`) from the fourth moments Gamma, which
// the data pass divides by N - 1: STEIGER's, divisor N throughout, as the
// estimation takes it; its variances' rows are the identity's.
std::vector<double> sample_correlations_gamma(const Run& run, int NV, const double* Gamma, const double* S,
                                              const double* deviations) {
  const std::size_t NV2 = static_cast<std::size_t>(NV) * (NV + 1) / 2;
  std::vector<double> G(Gamma, Gamma + NV2 * (NV2 + 1) / 2);
  sample_correlation_gamma(run.BWVARS.NCASES, NV, false, S, deviations, G.data(), G.size(),
                           run.SPECIFICATIONS.MissingMode == kMissingPair);
  return G;
}

// The weight W_r of the correction for the diagonal of a correlation
// structure of k variables: ANLWGT of A = W and B = (A * X + I)^-1 over
// their leading k rows, X the weight-defining matrix, * the elementwise
// product; false when B cannot be inverted.
bool diagonal_correction_weight(Run& run, int k, const double* A, const double* X, std::vector<double>& Wr) {
  const int q = k * (k + 1) / 2;
  std::vector<double> B(static_cast<std::size_t>(q));
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) B[ppos(i, j)] = A[ppos(i, j)] * X[ppos(i, j)] + (i == j ? 1.0 : 0.0);
  Wr.assign(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
  if (!invert_packed(run, k, B.data())) return false;
  ANLWGT(k, A, B.data(), Wr.data(), false);
  return true;
}

// The robust middle matrix of a correlation structure: M = 2w T' G T with
// T = W_r Delta, G the covariance of the correlations (its variances' rows
// never reached: T's are zero, the unit diagonal fixed) and W_r the
// weight of the correction for the diagonal (ANLWGT of A = W and
// B = (A * X + I)^-1, X the weight-defining matrix, * the elementwise
// product).
void weighted_correlation_middle(Run& run, int NV, int K, const double* Delta, const double* A,
                                 const double* X, const double* G, float w, std::vector<double>& middle) {
  const int NV2 = NV * (NV + 1) / 2;
  std::vector<double> Wr;
  middle.assign(static_cast<std::size_t>(K) * (K + 1) / 2, 0.0);
  if (!diagonal_correction_weight(run, NV, A, X, Wr)) return;
  std::vector<double> T(static_cast<std::size_t>(NV2) * K, 0.0);
  for (int k = 0; k < K; ++k)
    for (int i = 1; i <= NV2; ++i) {
      double t = 0.0;
      for (int l = 1; l <= NV2; ++l) t += Wr[ppos(i, l)] * Delta[static_cast<std::size_t>(k) * NV2 + l - 1];
      T[static_cast<std::size_t>(k) * NV2 + i - 1] = t;
    }
  ATBA(T.data(), G, middle.data(), K, NV2, 0, 0);
  for (double& x : middle) x *= 2.0 * static_cast<double>(w);
}

// The robust middle matrix of a correlation structure of continuous
// variables: G the covariance of the sample correlations (STEIGER from the
// fourth moments, which the data pass divides by N - 1: divisor N
// throughout, as the robust statistics of the estimation take it) with the
// variances' rows cleared.
void correlation_middle(Run& run, int NV, int K, const double* Delta, const double* S, const double* A,
                        const CorrelationFourthMoments& moments, float w, std::vector<double>& middle) {
  std::vector<double> G = sample_correlations_gamma(run, NV, moments.Gamma, S, moments.deviations);
  for (int i = 1; i <= NV; ++i) G[ppos(ppos(i, i) + 1, ppos(i, i) + 1)] = 0.0;
  weighted_correlation_middle(run, NV, K, Delta, A, moments.weighting, G.data(), w, middle);
}

// The derivatives of a correlation structure's moments over the current
// group's expanded model (NV2 rows a column), the error parameters'
// columns zero (the unit diagonal), as in the estimation; with means
// (ANALYSIS=CM) those of the central correlations and the means, also of
// a candidate factor mean at 0.
std::vector<double> correlation_derivatives(Run& run, const GroupModel& g, const LmGroupModel& m) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, K = std::max(m.LPGBM, 1);
  std::vector<double> Delta(static_cast<std::size_t>(NV2) * K),
      D(static_cast<std::size_t>(NV) * std::max(b.N, 1)), E(static_cast<std::size_t>(NV) * std::max(b.M, 1));
  std::vector<int> KD(static_cast<std::size_t>(std::max(NV, b.NCONST + m.LPGBM + 1)) + 1);
  std::vector<std::int32_t> status(static_cast<std::size_t>(K) + 1, 0);
  correlation_columns(run, g, KD.data(), Delta.data(), D.data(), E.data(),
                      CorrelationRule{true, false, status.data()}, correlation_means(run), true);
  return Delta;
}

// The robust middle matrix of a correlation structure with means
// (ANALYSIS=CM), M = 2w T' Gamma_r T over its k central correlations and
// k means (the constant's own moment has no row): Gamma_r their joint
// covariance (sample_correlation_gamma, as the robust statistics of the
// estimation take it) with the variances' rows cleared, T the central
// derivatives weighted by W_r = blockdiag(ANLWGT of the leading block A_c
// of A and of B = (A_c * X_c + I)^-1, A_c), X_c the central block of the
// weight-defining matrix X (raw moments, the constant last).
void correlation_means_middle(Run& run, const GroupModel& g, int NV, int K, const double* S, const double* A,
                              const CorrelationFourthMoments& moments, float w, std::vector<double>& middle) {
  const int NV2 = NV * (NV + 1) / 2, k = NV - 1, q = k * (k + 1) / 2, n = q + k;
  middle.assign(static_cast<std::size_t>(K) * (K + 1) / 2, 0.0);
  std::vector<double> G(moments.Gamma, moments.Gamma + static_cast<std::size_t>(n) * (n + 1) / 2);
  if (!sample_correlation_gamma(run.BWVARS.NCASES, NV, true, S, moments.deviations, G.data(), G.size()))
    return;
  for (int i = 1; i <= k; ++i) G[ppos(ppos(i, i) + 1, ppos(i, i) + 1)] = 0.0;
  std::vector<double> X(moments.weighting, moments.weighting + NV2);
  MMANDS(nullptr, X.data(), nullptr, NV, 3);
  std::vector<double> Wr;
  if (!diagonal_correction_weight(run, k, A, X.data(), Wr)) return;
  std::vector<double> Delta(static_cast<std::size_t>(NV2) * K, 0.0), T(static_cast<std::size_t>(n) * K, 0.0);
  central_columns(run, g, -1, K, NV2 - 1, Delta.data(), NV2);
  for (int c = 0; c < K; ++c) {
    const double* d = Delta.data() + static_cast<std::size_t>(c) * NV2;
    double* t = T.data() + static_cast<std::size_t>(c) * n;
    for (int x = 1; x <= q; ++x)
      for (int l = 1; l <= q; ++l) t[x - 1] += Wr[ppos(x, l)] * d[l - 1];
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j) t[q + i - 1] += A[ppos(i, j)] * d[q + j - 1];
  }
  ATBA(T.data(), G.data(), middle.data(), K, n, 0, 0);
  for (double& x : middle) x *= 2.0 * static_cast<double>(w);
}

// A correlation structure: the gradient and information of the function
// corrected for the diagonal residuals (W and the correction held), the
// error parameters' derivative columns zero, as in the estimation; R the
// residual Sigma - S; with all of `moments` and `out.middle` also the
// robust middle matrix.
void correlation_gradient_information(Run& run, const GroupModel& g, const LmGroupModel& m, const double* R,
                                      const double* S, const double* W, int method, float w,
                                      const LmGradientInformation& out,
                                      const CorrelationFourthMoments& moments = {}) {
  double *HBLM = out.H, *GST = out.h;
  std::vector<double>* middle = out.middle;
  const double *Gamma = moments.Gamma, *deviations = moments.deviations, *weighting = moments.weighting;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, K = std::max(m.LPGBM, 1);
  std::vector<double> ccor(NV2), gcor(NV), X(static_cast<std::size_t>(NV) * K),
      work(3 * static_cast<std::size_t>(NV) + 3), products(static_cast<std::size_t>(NV) * NV * (K + 1));
  std::vector<int> iwork(static_cast<std::size_t>(NV) + 1);
  const std::vector<double> Delta = correlation_derivatives(run, g, m);
  // With means (ANALYSIS=CM) the structure is that of the central block,
  // as in the estimation.
  const bool central = correlation_means(run);
  std::vector<double> Rc, Wc, Sc;
  const double *e = R, *s = S, *v = W;
  if (central) {
    Rc.assign(NV2, 0.0);
    Wc.assign(NV2, 0.0);
    Sc.assign(2 * static_cast<std::size_t>(NV2) + NV, 0.0);
    central_moment_form(run, method, R, S, W, Rc.data(), Wc.data(), Sc.data());
    e = Rc.data();
    s = Sc.data();
    v = Wc.data();
  }
  CorrectionTerms ct;
  ct.method = method;
  ct.Ccor = ccor.data();
  ct.gcor = gcor.data();
  ct.X = X.data();
  ANLCOR(run, 4, e, s, v, Delta.data(), method, ct, iwork.data(), work.data());
  CORGRD(run, e, v, Delta.data(), ct, w, products.data(), GradientInformation{GST, HBLM, 0}, method);
  // Categorical variables' correlations: Gamma the covariance of their
  // estimates (N times it); by LS M = 2w Delta' Gamma Delta over the
  // correlations, as the estimation's LS sandwich takes it, by GLS or ML
  // M = 2w (W_r Delta)' Gamma (W_r Delta), as its ML and GLS sandwiches.
  if (categorical_correlations(run) && Gamma != nullptr && middle != nullptr && method == 1) {
    middle->assign(static_cast<std::size_t>(m.LPGBM) * (m.LPGBM + 1) / 2, 0.0);
    categorical_ls_middle(NV, m.LPGBM, Delta.data(), Gamma, 2.0 * static_cast<double>(w), middle->data());
  } else if (categorical_correlations(run) && Gamma != nullptr && weighting != nullptr && middle != nullptr) {
    weighted_correlation_middle(run, NV, K, Delta.data(), W, weighting, Gamma, w, *middle);
  } else if (Gamma != nullptr && deviations != nullptr && weighting != nullptr && middle != nullptr &&
             central)
    correlation_means_middle(run, g, NV, K, S, W, {Gamma, deviations, weighting}, w, *middle);
  else if (Gamma != nullptr && deviations != nullptr && weighting != nullptr && middle != nullptr)
    correlation_middle(run, NV, K, Delta.data(), S, W, {Gamma, deviations, weighting}, w, *middle);
}

// The current group made the expanded model's for the estimation
// routines (its counts and index lists, the values CEM and its fixed
// values); the group's own records come back when it goes.
class ExpandedGroup {
 public:
  ExpandedGroup(Run& run, const LmGroupModel& m, const double* FIXED) : run_(run), kept_(run.BWVARS) {
    std::copy(run.GroupCounts[0], run.GroupCounts[0] + kGroupCountItems, kept_counts_);
    BWVarsRecord& b = run.BWVARS;
    const int M = b.M, N = b.N;
    b.NFPHI = m.NFRPM;
    b.NFGAM = m.NFRGM;
    b.NFBET = m.NFRBM;
    b.NFREE = m.LPGBM;
    std::vector<std::int32_t> lower(N + 1), ngr(M + 1), nbr(M + 1), lpgr(static_cast<std::size_t>(M) * N + 1),
        lpbr(static_cast<std::size_t>(M) * M + 1);
    nprh_.assign(N + 1, 0);
    ngc_.assign(N + 1, 0);
    lpgc_.assign(static_cast<std::size_t>(M) * N + 1, 0);
    ipp_.assign(static_cast<std::size_t>(N) * N + 1, 0);
    CINDEX(run, m.ISPM.data(), m.ISGM.data(), m.ISBM.data(),
           IndexLists{lower.data(), nprh_.data(), ngc_.data(), ngr.data(), nbr.data(), lpgr.data(),
                      lpgc_.data(), lpbr.data(), ipp_.data()},
           1);
    cem_ = m.CEM;
    fixed_.assign(FIXED, FIXED + b.NXPHI + b.NXGAM + b.NXBET);
    if (run.BetaPrintedSign)
      for (int k = b.NXPHI + b.NXGAM; k < b.NXPHI + b.NXGAM + b.NXBET; ++k) fixed_[k] = -fixed_[k];
    cnu_.assign(static_cast<std::size_t>(N) * M + 1, 0.0);
    binv_.assign(static_cast<std::size_t>(M) * M + 1, 0.0);
    wn_.assign(N + 1, 0.0);
    iwork_.assign(M + 1, 0);
    g.ISP = m.ISPM.data();
    g.ISG = m.ISGM.data();
    g.ISB = m.ISBM.data();
    g.CE = cem_.data();
    g.FIXED = fixed_.data();
    g.NPRH = nprh_.data();
    g.IPP = ipp_.data();
    g.NGC = ngc_.data();
    g.LPGC = lpgc_.data();
    g.CNU = cnu_.data();
    g.BINV = binv_.data();
    g.WN = wn_.data();
    g.IWORK = iwork_.data();
  }
  ~ExpandedGroup() {
    run_.BWVARS = kept_;
    std::copy(kept_counts_, kept_counts_ + kGroupCountItems, run_.GroupCounts[0]);
    run_.RunTotals.MaxM = kept_max_[0];
    run_.RunTotals.MaxN = kept_max_[1];
    run_.RunTotals.MaxNFREE = kept_max_[2];
    run_.RunTotals.MaxNV = kept_max_[3];
    run_.RunTotals.MaxNIFNDF = kept_max_[4];
  }
  ExpandedGroup(const ExpandedGroup&) = delete;
  ExpandedGroup& operator=(const ExpandedGroup&) = delete;
  GroupModel g;

 private:
  Run& run_;
  const BWVarsRecord kept_;
  std::int32_t kept_counts_[kGroupCountItems];
  const std::int32_t kept_max_[5] = {run_.RunTotals.MaxM, run_.RunTotals.MaxN, run_.RunTotals.MaxNFREE,
                                     run_.RunTotals.MaxNV, run_.RunTotals.MaxNIFNDF};
  std::vector<std::int32_t> nprh_, ngc_, lpgc_, ipp_, iwork_;
  std::vector<double> cem_, fixed_, cnu_, binv_, wn_;
};

// MISSING=ML: the gradient of the observed-data likelihood and the
// expected information over the patterns, of the expanded model at the
// estimates (model moments sigma, W = sigma^-1). Without a mean structure
// the means are saturated: their expectation steps at sigma, from the
// group file's means, run until they settle, which is their maximum of the
// likelihood at sigma; the expected moments S of the last step then give
// the gradient of every covariance parameter as the complete-data ML
// gradient at S (the Fisher identity), and the expected information has no
// block between the means and the covariance parameters. In moment form
// the model's means sit in the constant's row of sigma, so one step gives
// the expected raw moments S, and the complete-data ML function of the
// raw moment matrix is the normal one of the means and covariances: its
// gradient at S adds sum_p n_p dmu' W_p (xbar_p - mu_p) in the means, and
// FISHER's information over the patterns the block n_p dmu' W_p dmu.
// With the observed information (covariance structures) OBSRVD takes the
// Hessian of the observed-data -2 ln L / N at the settled means, the means
// profiled out. Both count the likelihood's N cases (w N / 2 with the
// phase's n = CHIMUL), as the fit's -2 ln L does. False when a pattern
// block of FISHER is singular.
// The exact observed information of the expanded model (packed, order
// LPGBM) into H at the group's weight w, the estimation's being at 1/2:
// of complete data Delta' W Delta in the central moments, with `ml` over
// the incomplete cases' patterns; R the residuals Sigma - S, S the
// moments (under MISSING=ML the last expectation step's), W the ML
// weight. False where a pattern's covariances cannot be inverted.
bool exact_information_block(Run& run, const GroupModel& g, const LmGroupModel& m, const double* R,
                             const double* S, const double* W, double* H, float w,
                             const IncompleteMl* ml = nullptr) {
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> KD(static_cast<std::size_t>(std::max(b.NV, b.NCONST + m.LPGBM + 1)) + 1);
  std::vector<std::int32_t> status(static_cast<std::size_t>(m.LPGBM) + 1, 0);
  const ExactGroupMoments in{KD.data(), status.data(), R, S, W, b.NV, m.LPGBM};
  std::vector<double> info;
  if (ml != nullptr) {
    if (!exact_incomplete_information(run, g, in, *ml, info)) return false;
  } else {
    exact_moment_information(run, g, in, info);
  }
  const std::size_t size = static_cast<std::size_t>(m.LPGBM) * (m.LPGBM + 1) / 2;
  if (info.size() < size) return false;
  for (std::size_t k = 0; k < size; ++k) H[k] = info[k] * 2.0 * static_cast<double>(w);
  return true;
}

bool incomplete_gradient_information(Run& run, const GroupModel& g, const LmGroupModel& m, IncompleteMl& ml,
                                     const double* sigma, const double* W, double* HBLM, double* GST) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV2 = b.NV2;
  std::vector<double> S(static_cast<std::size_t>(NV2) + 1), R(NV2), means(ml.means), last;
  for (int step = 0; step < 1000; ++step) {
    last = means;
    expectation_step(run, ml, sigma, means.data(), S.data());
    if (ml.moment) break;
    double change = 0.0;
    for (int i = 0; i < ml.model; ++i)
      change = std::max(change, std::fabs(means[i] - last[i]) / (1.0 + std::fabs(means[i])));
    if (change <= 1e-13) break;
  }
  const double total = ml.data.weight_total > 0.0 ? ml.data.weight_total : static_cast<double>(b.NCASES);
  const float w = static_cast<float>(total * 0.5 / run.STPTST.CHIMUL);
  for (int k = 0; k < NV2; ++k) R[k] = sigma[k] - S[k];
  std::vector<double> gstar(m.LPGBM + 1), trace(m.LPGBM + 1), products(gradient_products_size(run));
  CGSTAR(run, g, R.data(), W, gstar.data(), trace.data(), products.data());
  for (int k = 0; k < m.LPGBM; ++k) GST[k] = -static_cast<double>(w) * gstar[k];
  // The settled means for the observed information and the cases' scores.
  if (!ml.moment) std::copy(means.begin(), means.end(), ml.means.begin());
  if (run.SPECIFICATIONS.ISEOPT == 2) {
    // The observed information at the settled means. The symmetry index
    // the fit summary prints stays the estimation's.
    const float asymmetry = run.ObservedAsymmetry;
    OBSRVD(run, g, ml, HBLM, 0, w);
    run.ObservedAsymmetry = asymmetry;
    return true;
  }
  if (exact_route(run, 3)) {
    // SE=EXACTOBS: the estimation's exact observed information of the
    // cases over their patterns at the model's moments (at the weight 1/2
    // of one group, so scaled to w).
    return exact_information_block(run, g, m, R.data(), S.data(), W, HBLM, w, &ml);
  }
  const IncompleteData& d = ml.data;
  return FISHER(run, g, sigma, W, d, HBLM, 0, w, products.data());
}

// Delta of the current group's expanded model (NV(NV + 1)/2 rows per
// parameter), Beta referred to the stored values as in the gradient.
std::vector<double> expanded_derivatives(Run& run, const GroupModel& g, const LmGroupModel& m) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, K = m.LPGBM;
  std::vector<double> Delta(static_cast<std::size_t>(NV2) * std::max(K, 1)),
      D(static_cast<std::size_t>(NV) * std::max(b.N, 1)), E(static_cast<std::size_t>(NV) * std::max(b.M, 1));
  std::vector<int> KD(static_cast<std::size_t>(std::max(NV, b.NCONST + K + 1)) + 1);
  std::vector<std::int32_t> status(static_cast<std::size_t>(K) + 1, 0);
  DERIV(run, g, true, KD.data(), Delta.data(), D.data(), E.data(),
        CorrelationRule{false, false, status.data()}, NV2);
  return Delta;
}

// The robust middle matrix of incomplete data (unweighted cases): the
// cases' scores of the observed-data log-likelihood
//     s_ik = 1/2 [u' dSigma_k,oo u - tr(W_o dSigma_k,oo)] + dmu_k,o' u,
// u = W_o (x_o - mu_o), W_o the inverse of the case's pattern block of the
// model's covariance matrix, give M = sum_i s_i s_i' / n (packed, order
// K) with the phase's n = CHIMUL. Without a mean structure mu is the
// settled saturated means and dmu = 0; in moment form the model's means
// are the constant's row of sigma, the covariance matrix sigma less
// mu mu', and dSigma and dmu the central moments' derivatives
// (central_derivatives; DERIV's columns of a group in moment form hold
// the central covariances' already, but for the constant's own variance,
// so taking dmu mu' + mu dmu' off them counts the means twice). The
// scores' expectation is the information, so under normality M is the
// information the test uses, as the gradient is the score over n. False
// when a pattern block is singular.
bool incomplete_middle(Run& run, const GroupModel& g, const LmGroupModel& m, const IncompleteMl& ml,
                       const double* sigma, std::vector<double>& middle) {
  const int NV = run.BWVARS.NV, K = m.LPGBM, P = ml.model, P2 = P * (P + 1) / 2;
  // The model's means, covariance matrix and their derivatives (the
  // covariances' P2 rows, then the means' P, per parameter).
  std::vector<double> mu(static_cast<std::size_t>(P)), cov(static_cast<std::size_t>(P2)), Delta;
  for (int i = 1; i <= P; ++i) mu[i - 1] = ml.moment ? sigma[ppos(P + 1, i)] : ml.means[i - 1];
  for (int i = 1; i <= P; ++i)
    for (int j = 1; j <= i; ++j)
      cov[ppos(i, j)] = sigma[ppos(i, j)] - (ml.moment ? mu[i - 1] * mu[j - 1] : 0.0);
  const int rows = ml.moment ? P2 + P : run.BWVARS.NV2;
  if (ml.moment)
    central_derivatives(run, g, m, Delta);
  else
    Delta = expanded_derivatives(run, g, m);
  auto dmu = [&](int c, int i) {
    return ml.moment ? Delta[static_cast<std::size_t>(c) * rows + P2 + i - 1] : 0.0;
  };
  middle.assign(static_cast<std::size_t>(K) * (K + 1) / 2, 0.0);
  const IncompleteData& d = ml.data;
  const MissingPatterns& pt = d.patterns;
  std::vector<int> o, ipv(NV + 1);
  std::vector<double> W, trace(K), u(NV), s(K), w1(NV + 1), w2(NV + 1);
  int first = 1;
  for (int p = 1; p <= pt.count; ++p) {
    const int last = pt.ends[p - 1];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(p - 1) * pt.words;
    o.clear();
    for (int v = 1; v <= P; ++v)
      if (pattern_observed(bits, pt.words, v)) o.push_back(v);
    const int k = static_cast<int>(o.size());
    W.assign(static_cast<std::size_t>(k) * (k + 1) / 2, 0.0);
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) W[ppos(i, j)] = cov[ppos(o[i - 1], o[j - 1])];
    double logdet = 0.0, det = 0.0;
    int code = 0;
    if (k > 0)
      INVSYM(run, k, W.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "LMWEIGHT", logdet, det,
             code);
    if (code != 0) return false;
    auto delta = [&](int c, int i, int j) {
      return Delta[static_cast<std::size_t>(c) * rows + ppos(o[i], o[j])];
    };
    for (int c = 0; c < K; ++c) {
      double t = 0.0;
      for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) t += W[ppos(i + 1, j + 1)] * delta(c, i, j);
      trace[c] = t;
    }
    for (int r = first; r <= last && k > 0; ++r) {
      for (int i = 0; i < k; ++i) {
        double x = 0.0;
        for (int j = 0; j < k; ++j)
          x += W[ppos(i + 1, j + 1)] *
               (d.cases[static_cast<std::size_t>(o[j] - 1) * d.ld + r - 1] - mu[o[j] - 1]);
        u[i] = x;
      }
      for (int c = 0; c < K; ++c) {
        double q = 0.0, l = 0.0;
        for (int i = 0; i < k; ++i) {
          l += dmu(c, o[i]) * u[i];
          for (int j = 0; j < k; ++j) q += u[i] * delta(c, i, j) * u[j];
        }
        s[c] = 0.5 * (q - trace[c]) + l;
      }
      for (int a = 1; a <= K; ++a)
        for (int c = 1; c <= a; ++c) middle[ppos(a, c)] += s[a - 1] * s[c - 1];
    }
    first = last + 1;
  }
  for (double& x : middle) x /= static_cast<double>(run.STPTST.CHIMUL);
  return true;
}

// The robust middle matrix of a group in moment form by GLS or ML, as the
// estimation's robust statistics take it: the moments in central order
// (the k = NV - 1 covariances, then the means; packed NV with the
// constant last is already that order without its own moment), so Gamma
// is the leading n = k(k + 1)/2 + k rows of the raw one; Delta the
// central moments' derivatives (n rows per parameter, central_derivatives).
// T = W_m Delta with W_m = blockdiag(D'(A x A)D / 2, A), A the inverse of
// the central covariances of sigma, the raw moments the weight is formed
// from (the model's by ML, the sample's by GLS), or with `identity` (LS)
// A = I; Gamma's means block is those covariances (the sample's by LS),
// its covariance and third-moment blocks the data's. M = 2w T' Gamma T.
// After an elliptical pass (`extra.elliptical`) W_m is the elliptical
// weight of the augmented moments: c1 W_m - c2 a a' over the covariances (a
// the coefficients of tr(A (S - Sigma)): the trace term has no part along
// the means at the model) and c1 A over the means, as in the estimation's
// robust statistics. With the observed information of an ML fit
// (`extra.sample` the raw sample moments) T is the derivative of the
// gradient in the sample moments, whose mean rows gain
// (A dSigma_c A (m - mu))_i, as the estimation's robust statistics take it.
// Of a GLS fit (`extra.model` the model's raw moments, sigma the sample's)
// the covariance rows gain the part of the weight S^-1 moving with the
// sample covariances, from the residuals of the model (the estimation's
// weight_residual_rows).
struct MomentMiddleExtras {
  const EllipticalMiddleWeights* elliptical = nullptr;
  const double* sample = nullptr;
  const double* model = nullptr;
};

bool moment_middle(Run& run, int NV, int K, const double* Delta, const double* sigma, bool identity,
                   const double* Gamma, float w, double* M, const MomentMiddleExtras& extra) {
  const EllipticalMiddleWeights* e = extra.elliptical;
  const double* sample = extra.sample;
  const int k = NV - 1, k2 = k * (k + 1) / 2, n = k2 + k;
  std::vector<double> C(static_cast<std::size_t>(k2)), A, D(static_cast<std::size_t>(k2) * std::max(K, 1)),
      T(static_cast<std::size_t>(n) * std::max(K, 1)), Tc(static_cast<std::size_t>(k2) * std::max(K, 1)),
      G(Gamma, Gamma + static_cast<std::size_t>(n) * (n + 1) / 2);
  auto mu = [&](int i) { return sigma[ppos(NV, i)]; };
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) C[ppos(i, j)] = sigma[ppos(i, j)] - mu(i) * mu(j);
  A = C;
  if (identity) {
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) A[ppos(i, j)] = i == j ? 1.0 : 0.0;
  } else {
    std::vector<int> ipv(static_cast<std::size_t>(k) + 1);
    std::vector<double> w1(static_cast<std::size_t>(k) + 1), w2(static_cast<std::size_t>(k) + 1);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, k, A.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "LMWEIGHT", logdet, det,
           code);
    if (code != 0) return false;
  }
  // The means' block of complete data's Gamma is the covariance the
  // weight is formed from; a Gamma that holds its own (the EM means', the
  // available-case means', an RM analysis's sample covariance of the
  // means) keeps it, as the robust statistics do.
  if (!gamma_keeps_means_block(run))
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) G[ppos(k2 + i, k2 + j)] = C[ppos(i, j)];
  if (e != nullptr) {
    std::vector<double> WE(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    dsum(A.data(), A.data(), k, 0.5, WE.data());
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= i; ++j) WE[ppos(k2 + i, k2 + j)] = A[ppos(i, j)];
    elliptical_weight(k, A.data(), e->c1, e->c2, WE.data(), true);
    MLPSFL(n, K, WE.data(), Delta, T.data());
  } else {
    for (int c = 0; c < K; ++c)
      std::copy(Delta + static_cast<long>(c) * n, Delta + static_cast<long>(c) * n + k2,
                D.begin() + static_cast<long>(c) * k2);
    weighted_derivatives(k, K, D.data(), A.data(), Tc.data());
    for (int c = 0; c < K; ++c) {
      const double* d = Delta + static_cast<long>(c) * n + k2;
      double* t = T.data() + static_cast<long>(c) * n;
      std::copy(Tc.begin() + static_cast<long>(c) * k2, Tc.begin() + static_cast<long>(c + 1) * k2, t);
      for (int i = 1; i <= k; ++i) {
        double s = 0.0;
        for (int j = 1; j <= k; ++j) s += A[ppos(i, j)] * d[j - 1];
        t[k2 + i - 1] = s;
      }
    }
  }
  if (sample != nullptr) {
    std::vector<double> r(static_cast<std::size_t>(k));
    for (int j = 1; j <= k; ++j) r[j - 1] = sample[ppos(NV, j)] - mu(j);
    mean_residual_rows(k, A.data(), r.data(), {Delta, n, K}, T.data(), n);
  }
  if (const double* model = extra.model; model != nullptr) {
    // e = sigma - s over the central covariances, then the means.
    std::vector<double> e(static_cast<std::size_t>(n));
    for (int i = 1; i <= k; ++i) {
      for (int j = 1; j <= i; ++j)
        e[ppos(i, j)] = model[ppos(i, j)] - model[ppos(NV, i)] * model[ppos(NV, j)] - C[ppos(i, j)];
      e[k2 + i - 1] = model[ppos(NV, i)] - mu(i);
    }
    weight_residual_rows(k, A.data(), e.data(), {Delta, n, K}, T.data(), n);
  }
  ATBA(T.data(), G.data(), M, K, n, 0, 0);
  const long size = static_cast<long>(K) * (K + 1) / 2;
  for (long x = 0; x < size; ++x) M[x] *= 2.0 * static_cast<double>(w);
  return true;
}

// Group `group`'s rows of a per-variable vector of the run (the groups'
// rows one after the other, one per variable), null when the run has none.
const double* group_rows(const Run& run, const double* rows, int group) {
  if (rows == nullptr) return nullptr;
  long long offset = 0;
  for (int g = 1; g < group; ++g) offset += run.count(g, GC_NDV) + run.count(g, GC_NIV);
  return rows + offset;
}

// The sample standard deviations of group `group`.
const double* group_deviations(const Run& run, const LmPhaseArguments& a, int group) {
  return group_rows(run, a.StandardDeviations, group);
}

// The weight and kurtosis terms of a heterogeneous-kurtosis group.
struct KurtosisTerms {
  std::vector<double> W, pairs, mean_weight;
  CorrectionTerms ct;
};

// Heterogeneous kurtosis: the weight W = (K o V)^-1 (V = S by GLS, Sigma
// by ML, K of the group's kurtosis factors) and the kurtosis terms of the
// expanded model at the estimates (Chk, u and each parameter's pair of
// traces), as the estimation's derivative turn forms them for CGSTAR and
// CH (Chk halved; in moment form W the central weight and the means'
// weight V^-1); false when W cannot be inverted.
bool kurtosis_terms(Run& run, const GroupModel& g, const LmGroupModel& m, const double* sigma,
                    const double* S, int method, const double* factors, KurtosisTerms& k) {
  const BWVarsRecord& b = run.BWVARS;
  const std::vector<double> Delta = expanded_derivatives(run, g, m);
  k.pairs.assign(2 * static_cast<std::size_t>(std::max(m.LPGBM, 1)), 0.0);
  k.ct.method = method;
  k.ct.v = factors;
  k.ct.pairs = k.pairs.data();
  // A group in moment form: the terms of the central covariances, the
  // means with their own weight.
  if (moment_form(run)) {
    k.mean_weight.assign(static_cast<std::size_t>(b.NV2), 0.0);
    k.ct.mean_weight = k.mean_weight.data();
  }
  std::vector<double> e(sigma, sigma + b.NV2),
      work(3 * static_cast<std::size_t>(b.NV) * b.NV + 2 * static_cast<std::size_t>(b.NV));
  std::vector<int> iwork(static_cast<std::size_t>(b.NV) + 1);
  k.W.assign(static_cast<std::size_t>(b.NV2), 0.0);
  double lnsigma = 0.0;
  int code = 0;
  const FitMoments moments{e.data(), k.W.data(), S};
  WSIGMA(run, 1, moments, method, -1, lnsigma, code, KernelWork{iwork.data(), work.data()}, &k.ct);
  if (code != 0) return false;
  WSIGMA(run, 3, moments, method, -1, lnsigma, code, KernelWork{iwork.data(), work.data()}, &k.ct,
         Delta.data());
  for (double& c : k.ct.Chk) c *= 0.5;
  return code == 0;
}

// The gradient and information of the expanded model of the current
// group at its start values, into GST(1..K) and the leading block of HBLM;
// with Gamma also the robust middle matrix into M (packed, order K).
bool expanded_gradient_information(Run& run, const LmGroupModel& m, const double* FIXED, const double* S,
                                   int method, const LmGradientInformation& out,
                                   const double* Gamma = nullptr, GroupIncomplete* ml = nullptr,
                                   const LmPhaseArguments* a = nullptr, int group = 1) {
  double *HBLM = out.H, *GST = out.h;
  std::vector<double>* middle = out.middle;
  const double* deviations = a != nullptr ? group_deviations(run, *a, group) : nullptr;
  ExpandedGroup x(run, m, FIXED);
  if (a != nullptr && interaction_lm_extended(run, a->interactions))
    return interaction_lm_gradient_information(
        run, x.g, a->interactions, a->intvalues, S,
        static_cast<float>((run.BWVARS.NCASES - 1) * 0.5 / run.STPTST.CHIMUL), method == 4,
        {HBLM, GST, middle}, group);
  const GroupModel& g = x.g;
  BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2;
  // A correlation structure: the error variances are functions of the
  // other parameters (unit diagonal), as in the estimation.
  const bool correlation =
      correlation_structure(run) || categorical_correlations(run) || correlation_means(run);
  std::vector<double> sigma(NV2), W(NV2), R(NV2);
  model_sigma(run, g, sigma.data(), 0, correlation);
  bool ok = true;
  if (method == 4) {
    ok = distribution_free_gradient_information(run, g, m, S, Gamma, deviations, HBLM, GST);
  } else if (method == 1) {
    std::fill(W.begin(), W.end(), 0.0);
    for (int i = 1; i <= NV; ++i) W[static_cast<std::size_t>(i) * (i + 1) / 2 - 1] = 1.0;
  } else {
    W = method == 3 ? sigma : std::vector<double>(S, S + NV2);
    std::vector<int> ipv(NV + 1);
    std::vector<double> w1(NV + 1), w2(NV + 1);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, NV, W.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "LMWEIGHT", logdet, det,
           code);
    ok = code == 0;
  }
  if (ok && ml != nullptr) {
    restore_pattern_sums(run, *ml);
    ok = incomplete_gradient_information(run, g, m, ml->ml, sigma.data(), W.data(), HBLM, GST);
    if (ok && middle != nullptr) ok = incomplete_middle(run, g, m, ml->ml, sigma.data(), *middle);
  } else if (ok && method != 4) {
    for (int k = 0; k < NV2; ++k) R[k] = sigma[k] - S[k];
    const float w = static_cast<float>((b.NCASES - 1) * 0.5 / run.STPTST.CHIMUL);
    if (correlation) {
      correlation_gradient_information(run, g, m, R.data(), S, W.data(), method, w, {HBLM, GST, middle},
                                       {Gamma, deviations,
                                        method == 3   ? sigma.data()
                                        : method == 1 ? W.data()
                                                      : S});
    } else {
      std::vector<double> gstar(m.LPGBM + 1), trace(m.LPGBM + 1), products(gradient_products_size(run));
      // HKGLS and HKRLS weigh by (K o V)^-1 with the kurtosis terms.
      KurtosisTerms kurtosis;
      const bool hk = a != nullptr && kurtosis_route(run, *a, method);
      if (hk && !kurtosis_terms(run, g, m, sigma.data(), S, method,
                                group_rows(run, a->KurtosisFactors, group), kurtosis))
        return false;
      if (hk) W = kurtosis.W;
      const CorrectionTerms* ct = hk ? &kurtosis.ct : nullptr;
      if (moment_form(run) && (method != 3 || hk)) {
        // The LS and GLS functions of a group in moment form are those of
        // the central moments and the means (as in the estimation); ML works
        // on the raw moment matrix as it is, but for heterogeneous kurtosis
        // (the central form, the constant's corner of W 0, the means
        // weighed by the kurtosis terms' own weight).
        std::vector<double> Rc(NV2), Wc(NV2), work(2 * static_cast<std::size_t>(NV2) + NV);
        central_moment_form(run, method, R.data(), S, W.data(), Rc.data(), Wc.data(), work.data());
        if (hk) Wc[NV2 - 1] = 0.0;
        CGSTAR(run, g, Rc.data(), Wc.data(), gstar.data(), trace.data(), products.data(), ct, true);
      } else {
        CGSTAR(run, g, R.data(), W.data(), gstar.data(), trace.data(), products.data(), ct);
      }
      for (int k = 0; k < m.LPGBM; ++k) GST[k] = -static_cast<double>(w) * gstar[k];
      if (run.SPECIFICATIONS.ISEOPT == 2) {
        // The observed information: the second derivatives of the function
        // at the expanded model's values, with the moments fitted (for
        // HKGLS and HKRLS the derivative of the kurtosis gradient, its terms
        // and HKRLS's weight formed again at every point, as the estimation
        // takes it). The symmetry index the fit summary prints stays the
        // estimation's.
        std::vector<int> KD(static_cast<std::size_t>(std::max(b.NV, b.NCONST + m.LPGBM + 1)) + 1);
        const ObservedArguments x{
            .method = method, .S = S, .W = W.data(), .kurtosis = ct, .KD = hk ? KD.data() : nullptr};
        const float asymmetry = run.ObservedAsymmetry;
        OBSRVD(run, g, x, HBLM, 0, w);
        run.ObservedAsymmetry = asymmetry;
      } else if (exact_route(run, method)) {
        // SE=EXACTOBS: the estimation's exact observed information of the
        // ML function with means, Delta' W Delta in the central moments.
        if (!exact_information_block(run, g, m, R.data(), S, W.data(), HBLM, w)) return false;
      } else {
        CH(run, products.data(), HBLM, 0, w, ct);
      }
      // Browne's elliptical function c1 F - c2 [tr(W (S - Sigma))]^2 of
      // the group's kappa, the one-group correction of the estimation
      // scaled from the weight 1/2 to w.
      const bool elliptical = elliptical_test(run, method);
      const EllipticalMiddleWeights e = elliptical_weights(run, method, group, w);
      if (elliptical)
        ELLCOR(HBLM, GST, m.LPGBM, 2.0 * static_cast<double>(w) * e.c2,
               CTWSS(run, method, W.data(), R.data(), S), trace.data(), e.c1, 0);
      if (Gamma != nullptr && middle != nullptr) {
        const std::vector<double> Delta = expanded_derivatives(run, g, m);
        middle->assign(static_cast<std::size_t>(m.LPGBM) * (m.LPGBM + 1) / 2, 0.0);
        if (moment_form(run)) {
          std::vector<double> central;
          central_derivatives(run, g, m, central);
          const bool observed = !elliptical && run.SPECIFICATIONS.ISEOPT == 2;
          ok = moment_middle(run, NV, m.LPGBM, central.data(), method == 3 ? sigma.data() : S, method == 1,
                             Gamma, w, middle->data(),
                             MomentMiddleExtras{.elliptical = elliptical ? &e : nullptr,
                                                .sample = method == 3 && observed ? S : nullptr,
                                                .model = method == 2 && observed ? sigma.data() : nullptr});
        } else if (elliptical) {
          elliptical_middle(NV, m.LPGBM, Delta.data(), W.data(), Gamma, e, middle->data());
        } else {
          LMROB1(NV, m.LPGBM, Delta.data(), W.data(), Gamma, w, middle->data());
        }
      }
    }
  }
  return ok;
}

// LMTLS1's middle matrix of a group of several by LS, which their
// estimation does not leave: w tr(Sigma dSigma_a Sigma dSigma_b) at the
// LS estimates over the expanded model's parameters (packed, order
// LPGBM), w = (n_g - 1) / 2 / (N - G). Summed over the groups, these are
// the covariance of sqrt(N - G) times the LS gradient under normality.
// After ELS that of the ELS gradient under elliptical theory (of group
// `group`'s kappa): M = 2w T' Gamma_E T with T = W_E Delta (elliptical_middle,
// W = I) and Gamma_E the moments' elliptical covariance at Sigma,
// (kappa + 1)(s_ik s_jl + s_il s_jk) + kappa s_ij s_kl.
void ls_middle_block(Run& run, const LmGroupModel& m, const double* FIXED, int group,
                     std::vector<double>& block) {
  ExpandedGroup x(run, m, FIXED);
  const BWVarsRecord& b = run.BWVARS;
  std::vector<double> sigma(b.NV2), zero(b.NV2, 0.0), gstar(m.LPGBM + 1), trace(m.LPGBM + 1),
      products(gradient_products_size(run));
  model_sigma(run, x.g, sigma.data(), 0, false);
  const float w = static_cast<float>((b.NCASES - 1) * 0.5 / run.STPTST.CHIMUL);
  block.assign(static_cast<std::size_t>(m.LPGBM) * (m.LPGBM + 1) / 2, 0.0);
  if (elliptical_test(run, 1) && !moment_form(run)) {
    const int NV = b.NV, NV2 = b.NV2;
    const EllipticalMiddleWeights e = elliptical_weights(run, 1, group, w);
    const double kappa = run.EllipticalKappa[static_cast<std::size_t>(group - 1)];
    std::vector<double> G(static_cast<std::size_t>(NV2) * (NV2 + 1) / 2),
        I(static_cast<std::size_t>(NV2), 0.0);
    auto at = [&](int i, int j) { return sigma[ppos(i, j)]; };
    for (int i = 1; i <= NV; ++i)
      for (int j = 1; j <= i; ++j)
        for (int k = 1; k <= NV; ++k)
          for (int l = 1; l <= k; ++l) {
            const long r = ppos(i, j) + 1, c = ppos(k, l) + 1;
            if (c <= r)
              G[ppos(static_cast<int>(r), static_cast<int>(c))] =
                  (kappa + 1.0) * (at(i, k) * at(j, l) + at(i, l) * at(j, k)) + kappa * at(i, j) * at(k, l);
          }
    for (int i = 1; i <= NV; ++i) I[ppos(i, i)] = 1.0;
    const std::vector<double> Delta = expanded_derivatives(run, x.g, m);
    elliptical_middle(NV, m.LPGBM, Delta.data(), I.data(), G.data(), e, block.data());
    return;
  }
  // A correlation structure (of categorical variables too): the
  // normal-theory covariance of correlations at the model's, over their
  // derivatives with the unit diagonal kept (as the estimation's LS
  // sandwich of METHOD=LS); with means (ANALYSIS=CM) of the central
  // block's correlations and the means, the model's central moments
  // their covariance.
  const bool with_means = correlation_means(run);
  if (correlation_structure(run) || categorical_correlations(run) || with_means) {
    model_sigma(run, x.g, sigma.data(), 0, true);
    if (with_means) MMANDS(nullptr, sigma.data(), nullptr, b.NV, 3);
    const std::vector<double> Delta = correlation_derivatives(run, x.g, m);
    normal_correlation_middle(b.NV, m.LPGBM, Delta.data(), sigma.data(), with_means,
                              2.0 * static_cast<double>(w), block.data());
    return;
  }
  // A group in moment form: the LS function is that of the central
  // moments and the means, whose covariance is blockdiag(Sigma_c, 1) in
  // the central derivatives (as in the estimation's LS sandwich).
  const bool central = moment_form(run);
  if (central) {
    const int NV = b.NV, NV2 = b.NV2;
    MMANDS(nullptr, sigma.data(), nullptr, NV, 3);
    for (int j = 0; j < NV - 1; ++j) sigma[static_cast<std::size_t>(NV2 - NV + j)] = 0.0;
    sigma[static_cast<std::size_t>(NV2 - 1)] = 1.0;
  }
  CGSTAR(run, x.g, zero.data(), sigma.data(), gstar.data(), trace.data(), products.data(), nullptr, central);
  CH(run, products.data(), block.data(), 0, w);
}

// The second and third forms of an RM analysis (RM2, RM3) by LS or ML
// with the observed information, one group or several: the widened
// model's information the Hessian of the function of the raw moments and
// the means, the middle matrix from the gradient's own derivative in them
// (by ML with the mean residuals' part), as for the user's own model.
bool rm_chain_observed(const Run& run, int method) {
  const int form = generated_form(run);
  return (form == 2 || form == 3) && (method == 1 || method == 3);
}

// The Q forms of an RM analysis by ML with the observed information, in
// one group or several, each group's own (the second the first's model
// along the order, the third at its bounded minimum): the bread the
// Hessian of the function of the raw moments and the means, the middle the
// gradient's own derivative in them with the mean residuals' part, as for
// the user's own model.
bool rm_q_observed_robust(const Run& run, int method) {
  const CvRmSettingsRecord& c = run.CvRmSettings;
  return c.QSuffix && method == 3 && c.RmForm >= 1 && c.RmForm <= 3;
}

// The fourth-order moments of group `group` (the groups' matrices one
// after the other, GroupWeightSizes words each), null when they are not
// there or too short for the current group's moments.
const double* group_gamma(const Run& run, const LmPhaseArguments& a, int group) {
  if (a.Gamma == nullptr) return nullptr;
  long long offset = 0;
  for (int g = 1; g < group; ++g) offset += run.GroupWeightSizes[g - 1];
  // A group in moment form: the constant's own moment has no row.
  const long long n = run.BWVARS.NV2 - (moment_form(run) ? 1 : 0), size = run.GroupWeightSizes[group - 1];
  if (size < n * (n + 1) / 2 || offset + size > a.GammaLength) return nullptr;
  return a.Gamma + offset;
}

// The robust test of this version: covariance structures by LS, GLS or
// ML in every group (LS weighs by A = I, its middle matrix the same
// LMROB1 form; the current group is group 1 on entry and on return);
// under MISSING=ML that of incomplete_robust_built.
bool robust_test_runs(Run& run, const LmPhaseArguments& a, int method) {
  if (method == 1 && run.LmRobustTest && interaction_lm_robust(run)) return true;
  if (!run.LmRobustTest || method < 1 || method > 3) return false;
  if (run.SPECIFICATIONS.MissingMode == kMissingML) return incomplete_robust_built(run, method);
  const int G = run.NGRDEF > 1 ? run.NGRDEF : 1;
  bool runs = true;
  for (int g = 1; g <= G && runs; ++g) {
    if (G > 1) RECVAR(run, g, a.lists, 0);
    // A correlation structure: the Gamma of each group's correlations (with
    // means also of its means) from its fourth moments and standard
    // deviations. Categorical variables' correlations by LS, GLS or ML: the
    // covariance of their estimates that the data pass formed.
    const bool correlation =
        ((correlation_structure(run) || correlation_means(run)) && group_deviations(run, a, g) != nullptr) ||
        categorical_correlations(run);
    // A mean structure by LS, GLS or ML, also after an elliptical pass (in
    // the elliptical weight of the function it fitted): each group's
    // central moments and means; with the observed information by LS, GLS
    // or ML (see moment_middle: LS's gradient is linear in the sample
    // moments, its derivative there the identity's weight; GLS's weight
    // moves with them), and after ELS, EGLS or ERLS, whose middle is the
    // elliptical weight's as with the expected information (the
    // estimation's robust statistics take it with their observed bread).
    // An RM analysis of the user's own model (no RM command generated it),
    // a mean structure of the raw moments and the means, by LS or ML as the
    // estimation's robust statistics take it with the observed information
    // (its GLS keeps their note); of the RM1 form by LS, in one group or
    // several (of two, the twenty cases and D10, the held loadings leave
    // ten of the twelve constraints' robust variances below the phase's
    // threshold beside the largest, so those are not tested, the others
    // are), also with the products of RM,2
    // (these in several groups too: each group's bread its own Hessian);
    // by ML in one group or several, the middle matrix the gradient's own
    // derivative with the mean residuals' part. There the observed
    // information of the widened RM1 model need not be positive definite
    // along the generated constraints (of D10 the multipliers'
    // normal-theory variances -0.067, -2.815 and -8.207, which are not
    // tested), while the robust sandwich of each is (the last 604.108,
    // ill-conditioned, its forward steps beyond the first unchecked); by
    // GLS the estimation forms no robust statistics. The Q forms' by ML: see
    // rm_q_observed_robust. The RM2 and RM3 forms: see rm_chain_observed.
    // The fourth's by LS or ML: see transformed_covariances (the intercepts
    // saturate the means, its test RA4's).
    const bool elliptical = elliptical_test(run, method);
    const bool rm_chain = rm_chain_observed(run, method);
    const bool raw_moments = run.BWVARS.IANALY == 12 && !elliptical &&
                             ((run.CvRmSettings.RmForm == 0 && method != 2) || rm_chain ||
                              (generated_form(run) == 1 && (method == 1 || method == 3)) ||
                              (first_form_products(run) && method == 1) ||
                              (generated_form(run) == 4 && method != 2) || rm_q_observed_robust(run, method));
    // The Q forms' by LS: as RM1's in one group, in several groups too
    // (each group's own).
    const bool q_least_squares =
        run.BWVARS.IANALY == 12 && !elliptical && run.CvRmSettings.QSuffix && method == 1;
    const bool moments =
        moment_form(run) && !correlation_means(run) &&
        (run.SPECIFICATIONS.ISEOPT != 2 || run.BWVARS.IANALY == 1 || raw_moments || q_least_squares);
    runs = (run.BWVARS.IANALY == 0 || transformed_covariances(run, method) || correlation || moments) &&
           group_gamma(run, a, g) != nullptr;
  }
  if (G > 1) RECVAR(run, 1, a.lists, 0);
  return runs;
}

// The capacity NXLM of the robust test: the a priori entries, or at most
// 20 of the candidates of all groups.
int robust_capacity(const Run& run, const std::vector<LmGroupModel>& models) {
  const LmTestSettings& lm = run.LMTINF;
  if (lm.JLMAPR > 0) return lm.NLMAPR;
  int K = 0;
  for (const LmGroupModel& m : models) K += m.LPGBM;
  return std::min(K - run.RunTotals.JLPGB, 20);
}

// Multiplier r (0-based) of n and its row and column of the packed V
// with the other sign.
void negate_multiplier(std::vector<double>& lambda, std::vector<double>& V, int r, int n) {
  lambda[static_cast<std::size_t>(r)] = -lambda[static_cast<std::size_t>(r)];
  for (int t = 1; t <= n; ++t)
    if (t != r + 1) V[ppos(r + 1, t)] = -V[ppos(r + 1, t)];
}

// The constant's own variance is no parameter of the model (the moment
// matrix's corner is 1 by definition), yet the expanded model holds it and
// the sweep would free it. Under normal theory its row is a combination of
// the intercepts' and the covariances' (its pivot vanishes once they are
// swept); the elliptical and kurtosis terms break that and would tie it to
// every candidate. There its gradient and row of the information (order
// K, packed) are cleared, so the sweep passes over it.
void constant_variance_inert(int K, const char* labels, double* H, double* g) {
  for (int k = 1; k <= K; ++k) {
    if (std::memcmp(labels + 8 * static_cast<std::size_t>(k - 1), "V999V999", 8) != 0) continue;
    g[k - 1] = 0.0;
    for (int j = 1; j <= K; ++j) H[ppos(k, j)] = 0.0;
  }
}

// The 8-byte reals the robust middle matrix of the current group needs in
// the scratch region, behind the group's full Gamma and Beta: the
// derivatives, the model matrices' products, the fourth-moment block and
// the middle matrix's work (k the group's expanded parameters).
long long robust_middle_need(const Run& run, long long k) {
  const BWVarsRecord& b = run.BWVARS;
  const long long M = b.M, N = b.N, p = b.NV, ps = b.NV2;
  using std::max;
  return M * N + M * M + ps * k + max(N * p, ps) + max(M * p, ps) + max(k * ps, p * p * p * p) +
         ps * (ps + 1) / 2 + max(ps * (ps + 1), k * (k + 1)) / 2 + max(k, p) * ps + p;
}

// Warning 58: the integer words (two to a real) the robust test lacks.
void robust_memory_warning(Run& run, long long shortfall) {
  if (!SHOWMSG(run, 2, 58)) return;
  report_blank(run);
  report(run, " *** WARNING *** AT LEAST" +
                  edit_I(static_cast<int>(std::min<long long>(2 * shortfall, 99999999)), 8) +
                  " MORE INTEGER WORDS OF MEMORY");
  report(run, std::string(17, ' ') + "ARE NEEDED FOR THE ROBUST LM TEST.");
}

void singular_warning(Run& run) {
  if (!SHOWMSG(run, 2, 59)) return;
  report_blank(run);
  report(run, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED");
  report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX.");
}

// The inverse of a packed symmetric positive definite matrix of order n
// in place (the sweep leaves its negative); false when a pivot fails, or,
// when `definite`, when a pivot is not positive.
bool invert_packed(Run& run, int n, double* A, bool definite) {
  std::vector<int> ipv(static_cast<std::size_t>(n) + 1, 1);
  std::vector<double> w1(static_cast<std::size_t>(n) + 1), w2(static_cast<std::size_t>(n) + 1);
  int nleft = 0;
  double logdet = 0.0;
  bool neg = false, posdef = true;
  PVTSYM(n, A, ipv.data(), w1.data(), w2.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
  for (long k = 0; k < static_cast<long>(n) * (n + 1) / 2; ++k) A[k] = -A[k];
  return nleft == 0 && (posdef || !definite);
}

// The multipliers of J constraints with rows C (J x np, row by row) on np
// parameters of gradient g, information H and middle matrix M (both
// packed): lambda = P g and V = P M P'. P, the constraint rows of the
// inverse of [H C'; C 0], is (C Hc^-1 C')^-1 C Hc^-1 with Hc = H + r C'C
// ([Hc C'; C 0] is that matrix times [I 0; r C I], and the constrained
// model's Newton step, which the bordered inverse's parameter rows give,
// is orthogonal to C: P does not depend on r); Hc is regular when the
// constrained model is identified, though H need not be. The ridge r is
// the one the sweep of the bordered matrix adds, the diagonal sum of H
// over (J + 1) times the sum of C's squared elements, which puts C'C on
// the scale of H: with r = 1 an observed information whose diagonal sums
// to some 18000 (CV1 of D10 by ML with SE=OBSERVED, the held loadings'
// test) left Hc singular to the sweep's tolerance. Hc and C Hc^-1 C' are
// swept with pivots of either sign, as the bordered matrix itself is: an
// observed information need not be positive definite where the
// constraints hold (RA1 of D10 by LS with SE=OBSERVED: Hc is indefinite
// along the held loadings though the bordered matrix is regular). False
// when a matrix is singular.
bool bordered_multipliers(Run& run, int np, int J, std::vector<double> H, const std::vector<double>& C,
                          const std::vector<double>& g, const std::vector<double>& M,
                          std::vector<double>& lambda, std::vector<double>& V) {
  auto c = [&](int j, int l) { return C[static_cast<std::size_t>(j) * np + l]; };
  double diagonal = 0.0, squares = 0.0;
  for (int k = 0; k < np; ++k) diagonal += H[ppos(k + 1, k + 1)];
  for (std::size_t k = 0; k < static_cast<std::size_t>(J) * np; ++k) squares += C[k] * C[k];
  const double ridge = squares > 0.0 ? diagonal / (squares * (J + 1)) : 0.0;
  // The sweep takes a variable whose diagonal has turned negative for one
  // already swept, so it fails an Hc that is indefinite though regular (RM1
  // with the products of RM,2 by LS,ROBUST with SE=OBSERVED, the held
  // loadings: a pivot of -1.05 of its diagonal). P is the same for any
  // positive ridge on each row, Hc = H + C'R C (the Newton step is
  // orthogonal to every row), so then each row's ridge is raised by H's
  // diagonal along it: a held candidate's unit row by its own diagonal,
  // which makes that Hc positive definite (its smallest pivot 0.00126 of
  // its diagonal, as with the expected information).
  std::vector<double> Hc;
  for (const bool own : {false, true}) {
    Hc = H;
    for (int j = 0; j < J; ++j) {
      double along = 0.0, length = 0.0;
      for (int k = 0; k < np; ++k) {
        along += c(j, k) * c(j, k) * H[ppos(k + 1, k + 1)];
        length += c(j, k) * c(j, k);
      }
      const double r = ridge + (own && length > 0.0 ? std::max(along / length, 0.0) : 0.0);
      for (int k = 0; k < np; ++k)
        for (int l = 0; l <= k; ++l) Hc[ppos(k + 1, l + 1)] += r * c(j, k) * c(j, l);
    }
    if (invert_packed(run, np, Hc.data(), false)) break;
    if (own) return false;
  }
  H = std::move(Hc);
  // A = C Hc^-1 (J x np), B = A C' (packed J), P = B^-1 A.
  std::vector<double> A(static_cast<std::size_t>(J) * np, 0.0),
      B(static_cast<std::size_t>(J) * (J + 1) / 2, 0.0), P(static_cast<std::size_t>(J) * np, 0.0);
  for (int j = 0; j < J; ++j)
    for (int k = 0; k < np; ++k) {
      double s = 0.0;
      for (int l = 0; l < np; ++l) s += c(j, l) * H[ppos(l + 1, k + 1)];
      A[static_cast<std::size_t>(j) * np + k] = s;
    }
  for (int i = 0; i < J; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int k = 0; k < np; ++k) s += A[static_cast<std::size_t>(i) * np + k] * c(j, k);
      B[ppos(i + 1, j + 1)] = s;
    }
  if (!invert_packed(run, J, B.data(), false)) return false;
  lambda.assign(static_cast<std::size_t>(J), 0.0);
  for (int i = 0; i < J; ++i)
    for (int k = 0; k < np; ++k) {
      double s = 0.0;
      for (int j = 0; j < J; ++j) s += B[ppos(i + 1, j + 1)] * A[static_cast<std::size_t>(j) * np + k];
      P[static_cast<std::size_t>(i) * np + k] = s;
      lambda[static_cast<std::size_t>(i)] += s * g[static_cast<std::size_t>(k)];
    }
  V.assign(static_cast<std::size_t>(J) * (J + 1) / 2, 0.0);
  ATBA(P.data(), M.data(), V.data(), J, np, 0, 0);
  return true;
}

// The expanded model before the first sweep, kept for the robust test of a
// model with equality constraints: the information and the gradient of the
// K parameters, the constraints' rows (K coefficients each) and constants.
struct HeldConstraints {
  std::vector<double> H, g;
  const float* CTM = nullptr;
  const float* CTCM = nullptr;
};

// The robust test under the run's J equality constraints: the carried
// candidates' unit rows hold them at their values beside the user's rows
// over the parameters the first sweep pivoted and the carried ones; the
// multipliers of all J + nx constraints and their sandwich covariance
// V = P M P' come from the bordered inverse (bordered_multipliers), the
// user's first. The carried block of V is L M L' with
// L = [I, -H_SF Hb_FF], Hb_FF the free block of the bordered inverse of
// the constrained model. A user's row over parameters the first sweep
// left at their bounds alone (an error's variance held at zero by its
// bound and by a generated constraint, as of the Q letter's model)
// constrains nothing the sweep moves: it is left out of the bordered
// matrix, which it would make singular, its multiplier and variance 0
// (not tested). False when a matrix is singular.
bool held_multipliers(Run& run, int K, const HeldConstraints& held, const std::vector<int>& carried,
                      const std::vector<std::int32_t>& swept, const std::vector<double>& middle,
                      std::vector<double>& lambda, std::vector<double>& V) {
  const int J = information_constraint_rows(run), nx = static_cast<int>(carried.size());
  std::vector<int> Q;
  for (int f = 1; f <= K; ++f)
    if (swept[f - 1] < 0 || std::binary_search(carried.begin(), carried.end(), f)) Q.push_back(f);
  const int q = static_cast<int>(Q.size());
  // The rows kept (the user's over Q, then the carried ones' unit rows),
  // each by its number among all J + nx.
  std::vector<int> kept;
  for (int j = 0; j < J; ++j)
    if (std::any_of(Q.begin(), Q.end(),
                    [&](int f) { return held.CTM[static_cast<std::size_t>(j) * K + f - 1] != 0.0F; }))
      kept.push_back(j);
  for (int r = 0; r < nx; ++r) kept.push_back(J + r);
  const int total = static_cast<int>(kept.size());
  std::vector<double> H(static_cast<std::size_t>(q) * (q + 1) / 2), M(H.size()),
      g(static_cast<std::size_t>(q)), C(static_cast<std::size_t>(total) * q, 0.0);
  for (int a = 0; a < q; ++a) {
    g[static_cast<std::size_t>(a)] = held.g[static_cast<std::size_t>(Q[a] - 1)];
    for (int b = 0; b <= a; ++b) {
      H[ppos(a + 1, b + 1)] = held.H[ppos(Q[a], Q[b])];
      M[ppos(a + 1, b + 1)] = middle[ppos(Q[a], Q[b])];
    }
    for (int j = 0; j < total; ++j) {
      const int row = kept[static_cast<std::size_t>(j)];
      C[static_cast<std::size_t>(j) * q + a] = row < J
                                                   ? held.CTM[static_cast<std::size_t>(row) * K + Q[a] - 1]
                                               : Q[a] == carried[row - J] ? 1.0
                                                                          : 0.0;
    }
  }
  std::vector<double> kept_lambda, kept_V;
  if (!bordered_multipliers(run, q, total, std::move(H), C, g, M, kept_lambda, kept_V)) return false;
  lambda.assign(static_cast<std::size_t>(J + nx), 0.0);
  V.assign(static_cast<std::size_t>(J + nx) * (J + nx + 1) / 2, 0.0);
  for (int i = 0; i < total; ++i) {
    lambda[static_cast<std::size_t>(kept[i])] = kept_lambda[static_cast<std::size_t>(i)];
    for (int t = 0; t <= i; ++t) V[ppos(kept[i] + 1, kept[t] + 1)] = kept_V[ppos(i + 1, t + 1)];
  }
  return true;
}

// The robust procedure after the normal-theory report: the carried
// candidates (the a priori entries, or the significant ones in rank
// order), their multipliers and sandwich covariance, the robust test of
// them as added constraints (LMCON, after the user's constraints when the
// model has any, which stay imposed) and the robust LM table (LMREAD).
void robust_procedure(Run& run, std::vector<LmGroupModel>& models, const std::vector<GroupPlace>& places,
                      const LmReportInputs& first, const std::vector<std::int32_t>& codes,
                      const std::vector<double>& middle, const std::string& labels, int method,
                      const HeldConstraints* held) {
  const LmTestSettings& lm = run.LMTINF;
  int K = 0;
  for (const LmGroupModel& m : models) K += m.LPGBM;
  // The carried candidates (LMCVRT for an a priori list: only entries that
  // are parameters of the expanded model; a Beta diagonal is none).
  std::vector<int> carried;
  if (lm.JLMAPR > 0) {
    for (int i = 1; i <= K; ++i) {
      const int c = std::abs(codes[i - 1]);
      if (c > 1000 && c <= 1000 + lm.NLMAPR) carried.push_back(i);
    }
  } else {
    carried = first.robust_selection;
  }
  if (carried.empty()) {
    report_blank(run);
    report_blank(run);
    report(run, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,");
    report(run, " ***** THE ROBUST TEST PROCEDURE WILL NOT BE EXECUTED.");
    return;
  }
  std::sort(carried.begin(), carried.end());
  const int nx = static_cast<int>(carried.size());
  // L = [I_S, -H_SF H_FF^-1]: the swept rows of the candidates over the
  // parameters the first sweep pivoted; lambda their conditional gradients.
  std::vector<double> L(static_cast<std::size_t>(nx) * K, 0.0), lambda(static_cast<std::size_t>(nx));
  for (int r = 0; r < nx; ++r) {
    const int c = carried[r];
    for (int f = 1; f <= K; ++f)
      if (first.swept[f - 1] < 0) L[static_cast<long>(r) * K + f - 1] = -first.HBLM[ppos(c, f)];
    L[static_cast<long>(r) * K + c - 1] = 1.0;
    lambda[r] = first.conditional_gradient[c - 1];
  }
  // V = L M L'.
  std::vector<double> V(static_cast<std::size_t>(nx + 1) * (nx + 2) / 2, 0.0);
  ATBA(L.data(), middle.data(), V.data(), nx, K, 0, 0);
  // Under the user's constraints: the multipliers and V of them all, the
  // carried ones' block for the table.
  const int J = held != nullptr ? information_constraint_rows(run) : 0;
  std::vector<double> all_lambda, all_V;
  if (held != nullptr) {
    if (!held_multipliers(run, K, *held, carried, first.swept, middle, all_lambda, all_V)) {
      singular_warning(run);
      return;
    }
    for (int r = 0; r < nx; ++r) {
      lambda[r] = all_lambda[static_cast<std::size_t>(J + r)];
      for (int t = 0; t <= r; ++t) V[ppos(r + 1, t + 1)] = all_V[ppos(J + r + 1, J + t + 1)];
    }
    // The fourth form's generated constraints: their exact multipliers and
    // variances (and covariances with the held candidates), 0, as in the
    // table that releases them.
    if (simplex_constraints(run))
      for (int j = 1; j <= J; ++j) {
        all_lambda[static_cast<std::size_t>(j - 1)] = 0.0;
        for (int t = 1; t <= J + nx; ++t) all_V[ppos(std::max(j, t), std::min(j, t))] = 0.0;
      }
  }
  // The added constraints hold the candidates at their values; the printed
  // value of a Beta parameter is the negated stored one. Each candidate
  // belongs to the group whose expanded parameters hold its number.
  auto group_of = [&](int c) {
    std::size_t g = 0;
    while (g + 1 < models.size() && c > places[g].k0 + models[g].LPGBM) ++g;
    return g;
  };
  std::vector<float> CTCM(static_cast<std::size_t>(nx));
  std::vector<double> values(static_cast<std::size_t>(nx));
  std::vector<std::int32_t> indicators(static_cast<std::size_t>(nx) + 1, 0);
  std::string carried_labels(8 * static_cast<std::size_t>(nx) + 8, ' ');
  std::vector<int> carried_groups(static_cast<std::size_t>(nx));
  for (int r = 0; r < nx; ++r) {
    const int c = carried[r];
    const std::size_t g = group_of(c);
    carried_groups[r] = places[g].group;
    const LmGroupModel& m = models[g];
    const int local = c - static_cast<int>(places[g].k0);
    CTCM[r] = static_cast<float>(m.CEM[local - 1]);
    values[r] = local >= m.NFRPM + m.NFRGM + 1 ? -static_cast<double>(CTCM[r]) : static_cast<double>(CTCM[r]);
    // A candidate at a non-zero value is conditioned on, not tested. A
    // Beta candidate's multiplier is turned to the printed parameter's
    // below, so the table must not turn its change again.
    indicators[r] = values[r] != 0.0 ? 0 : std::abs(codes[c - 1]);
    carried_labels.replace(8 * static_cast<std::size_t>(r), 8, labels, 8 * static_cast<std::size_t>(c - 1),
                           8);
    // A Beta candidate's multiplier belongs to the stored parameter, the
    // negated printed one: its constraint holds the printed value, so its
    // multiplier (and its row of V) changes sign, as its change in the
    // normal-theory table.
    if (local >= m.NFRPM + m.NFRGM + 1) {
      negate_multiplier(lambda, V, r, nx);
      if (held != nullptr) negate_multiplier(all_lambda, all_V, J + r, J + nx);
    }
  }
  AddedConstraints added;
  added.count = nx;
  added.first = J + 1;
  added.labels = carried_labels.data();
  added.values = values.data();
  if (models.size() > 1) added.groups = carried_groups.data();
  if (held != nullptr) {
    std::vector<float> all_CTCM(held->CTCM, held->CTCM + J);
    all_CTCM.insert(all_CTCM.end(), CTCM.begin(), CTCM.end());
    LMCON(run, true, J + nx, all_V.data(), all_lambda.data(), all_CTCM.data(), &added);
  } else {
    LMCON(run, true, nx, V.data(), lambda.data(), CTCM.data(), &added);
  }
  // The robust LM table of the carried candidates (after an elliptical
  // pass under the elliptical heading).
  const int ellipse = elliptical_test(run, method) ? 1 : 0;
  if (run.item(OUT_LISTING) == 1) GAJO(run, -method, ellipse);
  std::vector<double> GST(lambda);
  GST.push_back(0.0);
  std::vector<double> CEM(static_cast<std::size_t>(nx) + 1, 0.0);
  std::vector<float> lower(static_cast<std::size_t>(nx) + 1, -1.0e30f),
      upper(static_cast<std::size_t>(nx) + 1, 1.0e30f);
  LmReportInputs in;
  in.P = nx;
  in.C = 0;
  in.HBLM = V.data();
  in.GST = GST.data();
  in.CEM = CEM.data();
  in.PMINM = lower.data();
  in.PMAXM = upper.data();
  in.FIXFRM = indicators.data();
  in.labels = carried_labels.data();
  in.model = &models.front();
  if (models.size() > 1) in.groups = &models;
  in.item_param = carried.data();
  in.sd_dep = first.sd_dep;
  in.sd_ind = first.sd_ind;
  in.method = method;
  in.ellipse = ellipse;
  in.robust_label = "ROBUST";
  LMREAD(run, in);
  // The retest file reads the expanded model's layout of each group: each
  // carried candidate takes its robust marker, every other candidate none.
  for (std::size_t g = 0; g < models.size() && g < run.LmRetest.size(); ++g) {
    LmRetestPattern& retest = run.LmRetest[g];
    const long k0 = static_cast<long>(places[g].k0);
    for (int i = 0; i < models[g].LPGBM; ++i)
      if (codes[k0 + i] != 0) retest.FIXFRM[i] = 0;
  }
  for (int r = 0; r < nx; ++r) {
    const std::size_t g = group_of(carried[r]);
    if (g < run.LmRetest.size()) run.LmRetest[g].FIXFRM[carried[r] - places[g].k0 - 1] = indicators[r];
  }
}

// The multipliers of the constraints and their covariance where the
// estimation does not leave them (an LS solution of several groups; the
// ELS function after ELS, the middle matrix its gradient's elliptical
// covariance; the observed-data likelihood of MISSING=ML, whose gradient
// and information are the phase's own): with the gradient g and information H of the
// run's free parameters (the groups' blocks on the diagonal), the
// constraint rows C and the middle matrix M (the groups' LS middle
// matrices, block-diagonal; under ML the information H itself, or with
// the robust test the cases' scores' middle matrix), lambda = P g and
// V = P M P'. P, the constraint rows of the inverse of
// [H C'; C 0], is (C Hc^-1 C')^-1 C Hc^-1 with Hc = H + C'C ([Hc C'; C 0]
// is that matrix times [I C'; 0 I]); Hc is regular when the constrained
// model is identified, though a group need not be identified alone.
// `middle`, when given, is the run's robust middle matrix over the free
// parameters (the robust statistics' records) and takes M's place. False
// when a matrix is singular.
bool phase_multipliers(Run& run, std::vector<LmGroupModel>& models, const std::vector<GroupPlace>& places,
                       const LmPhaseArguments& a, std::vector<GroupIncomplete>* incomplete,
                       std::vector<double>& lambda, std::vector<double>& V,
                       const std::vector<double>* middle = nullptr) {
  const int np = run.RunTotals.JLPGB, J = information_constraint_rows(run);
  const std::size_t packed = static_cast<std::size_t>(np) * (np + 1) / 2;
  std::vector<double> H(packed, 0.0), mid(packed, 0.0), g(static_cast<std::size_t>(np), 0.0), block;
  bool ok = true;
  for (std::size_t k = 0; k < models.size() && ok; ++k) {
    const LmGroupModel& m = models[k];
    const GroupPlace& at = places[k];
    RECVAR(run, at.group, a.lists, 0);
    const double* fixed = a.values + run.RunTotals.JLPGB + at.fixed;
    std::vector<double> info(static_cast<std::size_t>(m.LPGBM + 1) * (m.LPGBM + 2) / 2, 0.0),
        grad(static_cast<std::size_t>(m.LPGBM) + 1, 0.0);
    GroupIncomplete* ml = incomplete != nullptr ? &(*incomplete)[k] : nullptr;
    // The robust test of incomplete data: the cases' scores' middle matrix.
    const bool scores = ml != nullptr && incomplete_robust_built(run, 3);
    ok = expanded_gradient_information(run, m, fixed, a.S + at.moments, ml != nullptr ? 3 : 1,
                                       {info.data(), grad.data(), scores ? &block : nullptr}, nullptr, ml, &a,
                                       at.group);
    // An interaction model's LS test is in the metric of its own fit.
    if ((ml != nullptr && !scores) || interaction_lm_extended(run, a.interactions))
      block = info;
    else if (ml == nullptr)
      ls_middle_block(run, m, fixed, at.group, block);
    const int f0 = static_cast<int>(at.free);
    for (int i = 1; i <= m.LPGBM && ok; ++i) {
      const int pi = m.ModelPlace[i - 1];
      if (pi < 0) continue;
      g[static_cast<std::size_t>(f0 + pi)] = grad[i - 1];
      for (int j = 1; j <= i; ++j) {
        const int pj = m.ModelPlace[j - 1];
        if (pj < 0) continue;
        H[ppos(f0 + pi + 1, f0 + pj + 1)] = info[ppos(i, j)];
        mid[ppos(f0 + pi + 1, f0 + pj + 1)] = block[ppos(i, j)];
      }
    }
  }
  RECVAR(run, 1, a.lists, 0);
  if (!ok) return false;
  if (middle != nullptr && middle->size() == packed) mid = *middle;
  const std::vector<double> C(a.C, a.C + static_cast<std::size_t>(J) * np);
  // The error variances of a correlation structure are functions of the
  // other parameters (the unit diagonal): their rows of H are zero, and
  // with no constraint on them a unit pivot keeps them out of P (its
  // columns of them zero) where they made Hc singular.
  for (int k = 1; k <= np; ++k) {
    bool free_of = H[ppos(k, k)] == 0.0 && g[static_cast<std::size_t>(k - 1)] == 0.0;
    for (int j = 0; j < J && free_of; ++j) free_of = C[static_cast<std::size_t>(j) * np + k - 1] == 0.0;
    for (int l = 1; l <= np && free_of; ++l) free_of = H[ppos(k, l)] == 0.0;
    if (free_of) H[ppos(k, k)] = 1.0;
  }
  return bordered_multipliers(run, np, J, std::move(H), C, g, mid, lambda, V);
}

// A later group's model thresholds follow each item's one factor path;
// an expanded model that gives an item another (a candidate loading) has
// no thresholds of that form.
bool later_groups_paths(Run& run, const std::vector<LmGroupModel>& models,
                        const std::vector<GroupPlace>& places, const LmPhaseArguments& a) {
  bool ok = true;
  for (std::size_t k = 1; k < models.size() && ok; ++k) {
    RECVAR(run, places[k].group, a.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    for (int c = 1; c <= b.CategoricalList[kMaxListVariables] && ok; ++c) {
      int d = 0;
      for (int r = 1; r <= b.NDV; ++r)
        if (std::abs(b.DVLIST[r - 1]) == b.CategoricalList[c - 1]) d = r;
      int paths = 0;
      for (int f = b.NDV + 1; f <= b.M && d > 0; ++f)
        paths += models[k].ISBM[static_cast<std::size_t>(f - 1) * b.M + (d - 1)] != 0 ? 1 : 0;
      ok = paths == 1;
    }
  }
  RECVAR(run, 1, a.lists, 0);
  return ok;
}

// The thresholds route (each group's thresholds estimated with the model
// by AGLS): every group's share of the function, its gradient and
// information over its expanded model's parameters and its thresholds
// (group_threshold_terms at the estimates, the candidates at their fixed
// values, on the merged weight block swept as the fit swept it), the
// thresholds then eliminated under their own constraints A (GCMCON's
// equalities across the groups, /TCONSTRAINTS):
//     H* = H_mm - H_mt P H_tm,  g* = g_m - H_mt P g_t,
//     P = H_tt^-1 - H_tt^-1 A' (A H_tt^-1 A')^-1 A H_tt^-1,
// the information and gradient of the model's parameters with the
// thresholds at their best values under the constraints for each value of
// them, so that the test counts the thresholds' sampling variability. Into
// HBLM (packed, order K) and GST. False when a block is singular.
bool route_gradient_information(Run& run, const std::vector<LmGroupModel>& models,
                                const std::vector<GroupPlace>& places, const LmPhaseArguments& a,
                                double* HBLM, double* GST) {
  const int G = static_cast<int>(models.size()), T = run.ThresholdTotal;
  int K = 0;
  for (const LmGroupModel& m : models) K += m.LPGBM;
  const int n = K + G * T, nt = G * T;
  std::vector<double> H(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0), g(static_cast<std::size_t>(n), 0.0);
  const std::int32_t kept_group = run.IGROUP;
  bool ok = true;
  for (int k = 0; k < G && ok; ++k) {
    const LmGroupModel& m = models[static_cast<std::size_t>(k)];
    const GroupPlace& at = places[static_cast<std::size_t>(k)];
    RECVAR(run, at.group, a.lists, 0);
    run.IGROUP = at.group;
    const Run::RouteGroupFit& fit = run.RouteFit[static_cast<std::size_t>(k)];
    const int NV = run.BWVARS.NV, NV2 = run.BWVARS.NV2, w = NV2 - 1 + T, np = m.LPGBM + T;
    std::vector<double> swept(fit.weight), S(a.S + at.moments, a.S + at.moments + NV2);
    latent_means(S.data(), NV);
    ok = swept.size() >= static_cast<std::size_t>(w) * (w + 1) / 2 &&
         sweep_threshold_block(run, NV, w, swept.data());
    if (!ok) break;
    const float o = static_cast<float>((run.BWVARS.NCASES - 1) * 0.5 / run.STPTST.CHIMUL);
    ExpandedGroup x(run, m, a.values + run.RunTotals.JLPGB + at.fixed);
    std::vector<int> KD(static_cast<std::size_t>(std::max(NV, run.BWVARS.NCONST + np + 1)) + 1);
    std::vector<std::int32_t> status(static_cast<std::size_t>(np) + 1, 0);
    std::vector<double> h(static_cast<std::size_t>(np), 0.0),
        block(static_cast<std::size_t>(np) * (np + 1) / 2);
    GroupThresholdTerms t;
    t.g = &x.g;
    t.KD = KD.data();
    t.S = S.data();
    t.swept = swept.data();
    t.tau = fit.estimates.data();
    t.sample = fit.sample.data();
    t.counts = fit.counts.data();
    t.status = status.data();
    t.o = o;
    t.h = h.data();
    t.H = block.data();
    ok = group_threshold_terms(run, t);
    auto place = [&](int i) { return i < m.LPGBM ? static_cast<int>(at.k0) + i : K + k * T + i - m.LPGBM; };
    for (int i = 0; i < np && ok; ++i) {
      g[static_cast<std::size_t>(place(i))] = h[static_cast<std::size_t>(i)];
      for (int j = 0; j <= i; ++j) H[ppos(place(i) + 1, place(j) + 1)] = block[ppos(i + 1, j + 1)];
    }
  }
  RECVAR(run, 1, a.lists, 0);
  run.IGROUP = kept_group;
  if (!ok) return false;
  auto h = [&](int i, int j) { return H[ppos(i + 1, j + 1)]; };  // 0-based
  std::vector<double> Hi(static_cast<std::size_t>(nt) * (nt + 1) / 2);
  for (int i = 0; i < nt; ++i)
    for (int j = 0; j <= i; ++j) Hi[ppos(i + 1, j + 1)] = h(K + i, K + j);
  if (!invert_packed(run, nt, Hi.data())) return false;
  auto hi = [&](int i, int j) { return Hi[ppos(i + 1, j + 1)]; };
  // B = H_mt H_tt^-1, then H_mm - B H_tm and g_m - B g_t.
  std::vector<double> B(static_cast<std::size_t>(K) * nt, 0.0);
  for (int i = 0; i < K; ++i)
    for (int l = 0; l < nt; ++l) {
      double v = 0.0;
      for (int c = 0; c < nt; ++c) v += h(i, K + c) * hi(c, l);
      B[static_cast<std::size_t>(i) * nt + l] = v;
    }
  std::vector<double> Hs(static_cast<std::size_t>(K) * (K + 1) / 2), gs(static_cast<std::size_t>(K));
  for (int i = 0; i < K; ++i) {
    double v = g[static_cast<std::size_t>(i)];
    for (int l = 0; l < nt; ++l)
      v -= B[static_cast<std::size_t>(i) * nt + l] * g[static_cast<std::size_t>(K + l)];
    gs[static_cast<std::size_t>(i)] = v;
    for (int j = 0; j <= i; ++j) {
      double u = h(i, j);
      for (int l = 0; l < nt; ++l) u -= B[static_cast<std::size_t>(i) * nt + l] * h(K + l, j);
      Hs[ppos(i + 1, j + 1)] = u;
    }
  }
  // The constraints: with E = A H_tt^-1 and R = E A', add P' R^-1 P to H
  // and P' R^-1 E g_t to g, P = E H_tm.
  const std::vector<std::vector<double>>& A = run.RouteThresholdConstraints;
  const int r = static_cast<int>(A.size());

  if (r > 0) {
    std::vector<double> E(static_cast<std::size_t>(r) * nt, 0.0),
        R(static_cast<std::size_t>(r) * (r + 1) / 2), P(static_cast<std::size_t>(r) * K, 0.0),
        u(static_cast<std::size_t>(r), 0.0);
    for (int c = 0; c < r; ++c) {
      if (A[static_cast<std::size_t>(c)].size() != static_cast<std::size_t>(nt)) return false;
      for (int l = 0; l < nt; ++l) {
        double v = 0.0;
        for (int q = 0; q < nt; ++q)
          v += A[static_cast<std::size_t>(c)][static_cast<std::size_t>(q)] * hi(q, l);
        E[static_cast<std::size_t>(c) * nt + l] = v;
      }
    }
    for (int c = 0; c < r; ++c) {
      const double* e = E.data() + static_cast<std::size_t>(c) * nt;
      for (int d = 0; d <= c; ++d) {
        double v = 0.0;
        for (int l = 0; l < nt; ++l) v += e[l] * A[static_cast<std::size_t>(d)][static_cast<std::size_t>(l)];
        R[ppos(c + 1, d + 1)] = v;
      }
      for (int l = 0; l < nt; ++l)
        u[static_cast<std::size_t>(c)] += e[l] * g[static_cast<std::size_t>(K + l)];
      for (int i = 0; i < K; ++i) {
        double v = 0.0;
        for (int l = 0; l < nt; ++l) v += e[l] * h(K + l, i);
        P[static_cast<std::size_t>(c) * K + i] = v;
      }
    }
    if (!invert_packed(run, r, R.data())) return false;
    // Q = R^-1 P and R^-1 u.
    std::vector<double> Q(static_cast<std::size_t>(r) * K, 0.0), v(static_cast<std::size_t>(r), 0.0);
    for (int c = 0; c < r; ++c)
      for (int d = 0; d < r; ++d) {
        const double x = R[ppos(c + 1, d + 1)];
        v[static_cast<std::size_t>(c)] += x * u[static_cast<std::size_t>(d)];
        for (int i = 0; i < K; ++i)
          Q[static_cast<std::size_t>(c) * K + i] += x * P[static_cast<std::size_t>(d) * K + i];
      }
    for (int i = 0; i < K; ++i) {
      for (int c = 0; c < r; ++c)
        gs[static_cast<std::size_t>(i)] +=
            P[static_cast<std::size_t>(c) * K + i] * v[static_cast<std::size_t>(c)];
      for (int j = 0; j <= i; ++j)
        for (int c = 0; c < r; ++c)
          Hs[ppos(i + 1, j + 1)] +=
              P[static_cast<std::size_t>(c) * K + i] * Q[static_cast<std::size_t>(c) * K + j];
    }
  }
  for (int i = 0; i < K; ++i) {
    GST[i] = gs[static_cast<std::size_t>(i)];
    for (int j = 0; j <= i; ++j) HBLM[ppos(i + 1, j + 1)] = Hs[ppos(i + 1, j + 1)];
  }
  return true;
}

// LMNOR: the matrix and the gradient of the expanded model group by group
// (each group's block on the diagonal at its own parameters, the blocks
// between groups zero), the constraint rows, the labels and the report;
// with the robust statistics also the robust procedure.
// `region`: the 8-byte reals of the scratch region, which each group's
// robust middle matrix must fit (a negative value: no check).
void LMNOR(Run& run, std::vector<LmGroupModel>& models, const std::vector<GroupPlace>& places,
           const LmPhaseArguments& a, const ScratchRecords& rec, int method,
           std::vector<GroupIncomplete>* incomplete = nullptr, long long region = -1) {
  const int G = static_cast<int>(models.size()), J = information_constraint_rows(run);
  int K = 0;
  for (const LmGroupModel& m : models) K += m.LPGBM;
  const int order = J + K + 1;
  // 2. The LM test on the equality constraints, those the interactions
  // generated not among them.
  if (J > run.INTCOM.NINCON) {
    if (run.REDGRD != 0) {
      report_blank(run);
      report(run, " *** THE LAGRANGE MULTIPLIER TEST ON EQUALITY CONSTRAINTS CANNOT");
      report(run, " *** BE CALCULATED WHEN THE REDUCED GRADIENT METHOD IS USED.");
    } else if ((rec.V.size() == static_cast<std::size_t>(J) * (J + 1) / 2 &&
                rec.lambda.size() == static_cast<std::size_t>(J)) ||
               incomplete != nullptr) {
      std::vector<double> V = rec.V, lambda = rec.lambda;
      // An LS solution of several groups: the multipliers and their
      // sandwich from each group's LS gradient, information and middle
      // matrix, which the estimation of several groups does not leave
      // (after LS,ROBUST the middle matrix of the robust statistics'
      // records); after ELS those of the ELS function, which the test
      // takes, not the LS solution's. MISSING=ML: those of the
      // observed-data likelihood.
      const bool ls = method == 1 && ((G > 1 && (!run.LmMiddleMatrices() || run.LmRobustTest)) ||
                                      elliptical_test(run, method));
      const bool robust_middle = ls && run.LmRobustTest && incomplete == nullptr;
      if ((ls || incomplete != nullptr) && !phase_multipliers(run, models, places, a, incomplete, lambda, V,
                                                              robust_middle ? &rec.H : nullptr)) {
        singular_warning(run);
        return;
      }
      // A robust run of incomplete data whose robust test is not built
      // tests the constraints by normal theory, and says so in the title.
      const bool kept = run.LmRobustTest;
      if (incomplete != nullptr && !incomplete_robust_built(run, method)) run.LmRobustTest = false;
      // The fourth form's constraints: their exact multipliers and
      // variances, 0.
      if (simplex_constraints(run)) {
        std::fill(V.begin(), V.end(), 0.0);
        std::fill(lambda.begin(), lambda.end(), 0.0);
      }
      // The interactions' own constraints follow the user's and are not
      // released: the leading rows of V and lambda are the user's.
      LMCON(run, false, J - std::max(run.INTCOM.NINCON, 0), V.data(), lambda.data(), a.CC);
      run.LmRobustTest = kept;
      if (run.item(OUT_LISTING) == 1) GAJO(run, -method, elliptical_test(run, method) ? 1 : 0);
    }
  }
  // 3. The matrix and the gradient of the expanded model.
  std::vector<double> HBLM(static_cast<std::size_t>(order) * (order + 1) / 2, 0.0), GST(order, 0.0), middle;
  // The robust test: each group's middle matrix (its own Gamma, weight
  // w_g) on the diagonal of the run's, the groups being independent.
  const bool robust = robust_test_runs(run, a, method);
  if (robust) middle.assign(static_cast<std::size_t>(K) * (K + 1) / 2, 0.0);
  const bool route = threshold_route_test(run, method);
  if (route && !later_groups_paths(run, models, places, a)) {
    not_available(run, "THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD", Unavailable::Note, false);
    return;
  }
  if (route && !route_gradient_information(run, models, places, a, HBLM.data(), GST.data())) {
    singular_warning(run);
    return;
  }
  // A group whose middle matrix does not fit the scratch region: the
  // largest shortfall is kept, no later group's middle matrix is formed,
  // and the warning takes the robust report's place.
  long long shortfall = 0;
  for (int g = 0; g < G && !route; ++g) {
    const LmGroupModel& m = models[g];
    const GroupPlace& at = places[g];
    if (G > 1) RECVAR(run, at.group, a.lists, 0);
    const int k = m.LPGBM;
    if (robust && region >= 0) shortfall = std::max(shortfall, robust_middle_need(run, k) - region);
    std::vector<double> block(static_cast<std::size_t>(k + 1) * (k + 2) / 2, 0.0), grad(k + 1, 0.0),
        group_middle;
    const bool middle_formed = robust && shortfall <= 0;
    const bool ok = expanded_gradient_information(
        run, m, a.values + run.RunTotals.JLPGB + at.fixed, a.S + at.moments, method,
        {block.data(), grad.data(), middle_formed ? &group_middle : nullptr},
        robust || method == 4 ? group_gamma(run, a, at.group) : nullptr,
        incomplete != nullptr ? &(*incomplete)[g] : nullptr, &a, at.group);
    if (!ok) {
      if (G > 1) RECVAR(run, 1, a.lists, 0);
      singular_warning(run);
      return;
    }
    const long k0 = static_cast<long>(at.k0);
    for (int i = 1; i <= k; ++i) {
      GST[k0 + i - 1] = grad[i - 1];
      for (int j = 1; j <= i; ++j) HBLM[ppos(k0 + i, k0 + j)] = block[ppos(i, j)];
    }
    if (robust && !middle.empty() && group_middle.size() == static_cast<std::size_t>(k) * (k + 1) / 2)
      for (int i = 1; i <= k; ++i)
        for (int j = 1; j <= i; ++j) middle[ppos(k0 + i, k0 + j)] = group_middle[ppos(i, j)];
    else if (robust && middle_formed)
      middle.clear();
  }
  if (G > 1) RECVAR(run, 1, a.lists, 0);
  // GETCT: the constraint rows of the expanded model, the model's
  // coefficients at its free parameters.
  std::vector<float> CTM(static_cast<std::size_t>(K) * std::max(J, 1), 0.0f), CTCM(std::max(J, 1), 0.0f);
  for (int j = 0; j < J; ++j) {
    for (int g = 0; g < G; ++g)
      for (int i = 0; i < models[g].LPGBM; ++i)
        if (models[g].ModelPlace[i] >= 0)
          CTM[static_cast<std::size_t>(j) * K + places[g].k0 + i] =
              a.C[static_cast<std::size_t>(j) * run.RunTotals.JLPGB + places[g].free +
                  models[g].ModelPlace[i]];
    CTCM[j] = a.CC[j];
  }
  // Labels, FIXFRM, start values and bounds of every group, one after the
  // other; each group's labels of its own variable lists (its independent
  // factors need not be those of the first group: the Q letter's third
  // form's chain starts at the order's first variable's factor).
  std::string labels(8 * static_cast<std::size_t>(K) + 8, ' ');
  std::vector<std::int32_t> FIXFRM;
  std::vector<double> CEM;
  std::vector<float> PMINM, PMAXM;
  int count = 0;
  bool means = false;
  for (int g = 0; g < G; ++g) {
    LmGroupModel& m = models[g];
    if (G > 1) RECVAR(run, places[g].group, a.lists, 1);
    const BWVarsRecord& b = run.BWVARS;
    means = means || moment_form(run);
    DBLAB(run, 1, m.ISPM.data(), labels.data(), count, b.N, b.N, b.N);
    DBLAB(run, 2, m.ISGM.data(), labels.data(), count, b.M, b.M, b.N);
    DBLAB(run, 3, m.ISBM.data(), labels.data(), count, b.M, b.M, b.M);
    FIXFRM.insert(FIXFRM.end(), m.FIXFRM.begin(), m.FIXFRM.end());
    CEM.insert(CEM.end(), m.CEM.begin(), m.CEM.end());
    PMINM.insert(PMINM.end(), m.PMINM.begin(), m.PMINM.end());
    PMAXM.insert(PMAXM.end(), m.PMAXM.begin(), m.PMAXM.end());
  }
  if (G > 1) RECVAR(run, 1, a.lists, 1);
  if (means) {
    LMV999(K, FIXFRM.data(), labels.data());
    // So does the observed information of LS's and GLS's central
    // functions, whose Hessian steps the constant's variance through the
    // central moments, and that of incomplete data, whose expectation steps
    // hold the constant's corner at 1 while the variance moves the means:
    // its row is then no combination of the others', and the sweep would
    // free it.
    const bool central_observed = run.SPECIFICATIONS.ISEOPT == 2 &&
                                  (method == 1 || method == 2 || incomplete != nullptr) &&
                                  !interaction_lm_extended(run, a.interactions);
    // Nor does it of a correlation structure with means, whose central
    // correlations do not move with it.
    if (elliptical_test(run, method) || kurtosis_route(run, a, method) || central_observed || route ||
        correlation_means(run))
      constant_variance_inert(K, labels.data(), HBLM.data(), GST.data());
  }
  LmReportInputs in;
  in.P = K;
  in.C = J;
  in.HBLM = HBLM.data();
  in.GST = GST.data();
  in.CTM = CTM.data();
  in.CTCM = CTCM.data();
  in.CEM = CEM.data();
  in.PMINM = PMINM.data();
  in.PMAXM = PMAXM.data();
  in.FIXFRM = FIXFRM.data();
  in.labels = labels.data();
  in.model = &models.front();
  if (G > 1) in.groups = &models;
  // Without the standard deviations the standardized changes print 0.
  in.sd_dep = rec.complete ? rec.sd_dep.data() : nullptr;
  in.sd_ind = rec.complete ? rec.sd_ind.data() : nullptr;
  in.method = method;
  in.ellipse = elliptical_test(run, method) ? 1 : 0;
  const bool carried = middle.size() == static_cast<std::size_t>(K) * (K + 1) / 2;
  const std::vector<std::int32_t> codes(FIXFRM);
  in.robust_capacity = carried && run.LMTINF.JLMAPR == 0 ? robust_capacity(run, models) : 0;
  // The run's equality constraints, the user's and those interactions
  // generate, stay imposed in the robust test (it needs the matrix before
  // the sweep); the added constraints are numbered after all of them, also
  // when the interactions' are the only ones.
  HeldConstraints held;
  const bool constrained = carried && J > 0;
  if (constrained) {
    held.H.assign(HBLM.begin(), HBLM.begin() + static_cast<long>(K) * (K + 1) / 2);
    held.g.assign(GST.begin(), GST.begin() + K);
    held.CTM = CTM.data();
    held.CTCM = CTCM.data();
  }
  LMREAD(run, in);
  // Each group's selection for the retest file.
  run.LmRetest.clear();
  for (int g = 0; g < G; ++g) {
    LmGroupModel& m = models[g];
    const auto first = FIXFRM.begin() + places[g].k0;
    std::copy(first, first + m.LPGBM, m.FIXFRM.begin());
    run.LmRetest.push_back(LmRetestPattern{m.ISPM, m.ISGM, m.ISBM, m.FIXFRM, m.NFRPM, m.NFRGM});
  }
  if (carried && shortfall > 0)
    robust_memory_warning(run, shortfall);
  else if (carried)
    robust_procedure(run, models, places, in, codes, middle, labels, method, constrained ? &held : nullptr);
  else if (run.LmRobustTest || elliptical_means_robust(run, method))
    not_available(run, "THE ROBUST LAGRANGE MULTIPLIER TEST OF THIS MODEL", Unavailable::Note, false);
}

// MODPAT, NOFAPR and the numbering for each group in turn (the current
// group's codes, values and bounds at `at`), their counts in LMGRP and in
// the store SMPLNO walks, and the sizes of the work-array regions.
void expanded_models(Run& run, const LmPhaseArguments& a, std::vector<LmGroupModel>& models,
                     std::vector<GroupPlace>& places, PhaseSizes& sizes) {
  const int G = run.NGRDEF > 1 ? run.NGRDEF : 1;
  models.assign(static_cast<std::size_t>(G), LmGroupModel{});
  places.clear();
  run.LMGRP.clear();
  GroupPlace at;
  for (int g = 1; g <= G; ++g) {
    RECVAR(run, g, a.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    at.group = g;
    at.M = b.M;
    at.N = b.N;
    const std::int32_t* ISP = a.codes + at.codes;
    const std::int32_t* ISG = ISP + static_cast<long>(b.N) * (b.N + 1) / 2;
    const std::int32_t* ISB = ISG + static_cast<long>(b.M) * b.N;
    LmGroupModel& m = models[static_cast<std::size_t>(g - 1)];
    MODPAT(run, ISP, ISG, ISB, m, run.NOYESV != 0 ? a.BLKLST : nullptr);
    NOFAPR(run, ISP, ISG, ISB, m, a.LMLIST, G, g);
    number_expanded_model(run, ISP, ISG, ISB, m, a.values + at.free,
                          a.values + run.RunTotals.JLPGB + at.fixed, a.PMIN + at.free, a.PMAX + at.free);
    const LmGroupCounts c{m.NFRPM, m.NFRGM, m.NFRBM, m.LPGBM, m.LBETM, m.MPHAIM, m.LGAMM};
    run.LMGRP.push_back(c);
    add_group_sizes(run, g, m, a.method, sizes);
    places.push_back(at);
    at.k0 += m.LPGBM;
    at.free += b.NFREE;
    at.fixed += b.NFIXED;
    at.codes += static_cast<long long>(b.N) * (b.N + 1) / 2 + static_cast<long long>(b.M) * (b.N + b.M);
    // Each group's block of the moments as phase 1 laid it (with NV2 alone
    // a later group's test read the block before it: MISSING=TS's
    // auxiliary variables' rows, a CV or RA group's extra row).
    at.moments += group_moment_length(run);
  }
  RECVAR(run, 1, a.lists, 0);
}

// The memory check: the counter is lowered by the requirement whatever the
// outcome; short of memory the phase says so and stops.
bool memory_fits(Run& run, long long needed, int& lm_room) {
  lm_room = static_cast<int>(std::max<long long>(static_cast<long long>(lm_room) - needed, -2000000000LL));
  if (lm_room >= 0) return true;
  report_blank(run);
  report(run, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED");
  report(run, std::string(17, ' ') + "BECAUSE OF INSUFFICIENT MEMORY.");
  return false;
}

}  // namespace

void LMV999(int K, std::int32_t* FIXFRM, const char* labels) {
  for (int k = 0; k < K; ++k)
    if (std::memcmp(labels + 8 * static_cast<std::size_t>(k), "V999V999", 8) == 0) FIXFRM[k] = 0;
}

void SAVE4(Run& run, const LmPhaseArguments& given, int& lm_room) {
  LinearisedConstraints lin;
  const LmPhaseArguments a = with_linearised(run, given, lin);
  RECVAR(run, 1, a.lists, 0);
  run.LmRetest.clear();
  const int method = a.method;
  run.STPTST.ModelDf = run.LMFIT.d;
  if (const char* route = route_not_built(run, a, method)) {
    not_available(run, route, Unavailable::Note, false);
    return;
  }
  // 1. The heading.
  if (run.item(OUT_LISTING) == 1) GAJO(run, method, elliptical_test(run, method) ? 1 : 0);
  // 2-7. The expanded model.
  std::vector<LmGroupModel> models;
  std::vector<GroupPlace> places;
  PhaseSizes sizes;
  expanded_models(run, a, models, places, sizes);
  // 8. The memory check.
  const int capacity = robust_test_runs(run, a, method) ? robust_capacity(run, models) : 0;
  if (!memory_fits(run, required_words(run, sizes, capacity, method), lm_room)) return;
  // The scratch region with what the phase leaves of the work array.
  const long long region = (scratch_region_words(run, sizes, capacity, method) + lm_room) / 2;
  // 9. MISSING=ML reads the group's incomplete data back from the group
  // file (its error is raised when they cannot be read).
  std::vector<GroupIncomplete> incomplete;
  const bool ml = run.SPECIFICATIONS.MissingMode == kMissingML;
  if (ml && !incomplete_groups_load(run, a, 1, incomplete)) return;
  const ScratchRecords rec = LMHCON(run, places);
  LMNOR(run, models, places, a, rec, method, ml ? &incomplete : nullptr, region);
}

// Several groups: each group's expanded model after those of the groups
// before it, one bordered matrix over them all with the run's (cross-group)
// constraint rows.
void SAVE4G(Run& run, const LmPhaseArguments& given, int& lm_room) {
  LinearisedConstraints lin;
  const LmPhaseArguments a = with_linearised(run, given, lin);
  run.LmRetest.clear();
  const int method = a.method;
  run.STPTST.ModelDf = run.LMFIT.d;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, a.lists, 0);
    const char* route = route_not_built(run, a, method, g);
    if (route == nullptr) continue;
    RECVAR(run, 1, a.lists, 0);
    not_available(run, route, Unavailable::Note, false);
    return;
  }
  RECVAR(run, 1, a.lists, 0);
  if (run.item(OUT_LISTING) == 1) GAJO(run, -method, elliptical_test(run, method) ? 1 : 0);
  std::vector<LmGroupModel> models;
  std::vector<GroupPlace> places;
  PhaseSizes sizes;
  expanded_models(run, a, models, places, sizes);
  const int capacity = robust_test_runs(run, a, method) ? robust_capacity(run, models) : 0;
  if (!memory_fits(run, required_words(run, sizes, capacity, method), lm_room)) return;
  const long long region = (scratch_region_words(run, sizes, capacity, method) + lm_room) / 2;
  // MISSING=ML: each group's incomplete data, read back past the groups
  // before it.
  std::vector<GroupIncomplete> incomplete;
  const bool ml = run.SPECIFICATIONS.MissingMode == kMissingML;
  if (ml && !incomplete_groups_load(run, a, run.NGRDEF, incomplete)) return;
  const ScratchRecords rec = LMHCON(run, places);
  LMNOR(run, models, places, a, rec, method, ml ? &incomplete : nullptr, region);
}

}  // namespace zav
