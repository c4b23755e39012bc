// The estimation phase of a one-group job (SAVE3S): its entry (scratch
// record, memory lines, determinant of S, labels), the method loop with
// the pass set-ups, the iteration loop of each pass with its final
// evaluation turn, the ML evaluation of an LS solution with the LS
// sandwich standard errors, the statistics after convergence, the
// follow-up passes and the exit.
//
// A mean structure (ANALYSIS=MOMENT) is fitted to the moment matrix whose
// last row, the constant's, holds the means: ML to the raw moments, LS
// and GLS to the central moments and the means (see FUNVL), with the
// gradient and information taken in the same form.
//
// A correlation structure (ANALYSIS=CORRELATION) is fitted by GLS or ML
// (the ML estimates through the reweighted form) with the error
// parameters solved from the unit diagonal and the function, gradient and
// information corrected for the diagonal residuals.
//
// HKGLS and HKRLS (heterogeneous kurtosis) weight GLS and ML by the
// variables' kurtosis factors: W = (K o S)^-1 or (K o Sigma)^-1 and the
// function less the kurtosis terms; an LS pass of the same job is not
// weighted. With means the terms are those of the central covariance
// block and the means keep the weight S^-1 or Sigma^-1 (see
// weight_matrices.cpp).
//
// A CV, RA or RM analysis is fitted to its transformed matrix like a
// covariance structure (RM, whose last row holds the means and the
// constant V999, in the moment form); after convergence BINPROB turns the
// fitted moments into the probabilities of binary variables.
//
// An augmented moment matrix (ANALYSIS=AM) is fitted whole, the constant's
// row and corner included; its LS sandwich takes the covariance of raw
// moments and means, not the Wishart form of the matrix.
//
// A route that needs a subsystem this version does not hold (README.md
// lists them) ends the phase before its first pass, with one listing line
// that names the route and NERR raised.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/group_data_reread.h"
#include "estimation/one_group_steps.h"
#include "estimation/partial_least_squares.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/correlation_structure_errors.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/labels.h"
#include "robust/satorra_zavezed.h"
#include "simulation/simulation.h"

namespace zav {

bool latent_correlations_with_means(const Run& run) {
  return run.BWVARS.IANALY == 3 && run.SPECIFICATIONS.GroupedContinuous && !run.GcWeightMode &&
         run.BWVARS.CategoricalList[kMaxListVariables] > 0;
}

namespace {

const char* route_not_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  // Maximum likelihood with incomplete data: normal-theory ML of the
  // covariances or the moments, with the expected information.
  if (run.SPECIFICATIONS.MissingMode == kMissingML && !incomplete_ml_route_built(run, true))
    return "MISSING=ML";
  // Correlation structures are estimated by GLS and ML, also with means
  // (the central block the correlation structure), by AGLS after LS, GLS
  // or ML when the correlations are those of measured variables, also with
  // means, and by LS alone, also with means (the sandwich with the
  // normal-theory covariance of the correlations and means), with the
  // robust statistics; categorical variables' correlations by AGLS after
  // LS, GLS or ML, weighted by the inverse of the covariance of their
  // estimates that the data pass formed; under ridge smoothing (SM=RI,
  // which forces ML,ROBUST) by ML of the smoothed matrix without the
  // diagonal terms. The grouped continuous model with means is fitted by
  // AGLS with its thresholds, or by LS, GLS or ML alone to the latent
  // correlations and their means, 0 (the thresholds carry the location;
  // LS's sandwich normal-theory as without means); its robust statistics
  // would need a covariance of those means, which are no estimates. The
  // elliptical methods and case-robust weighting never reach this phase
  // with a correlation structure: the
  // reader refuses them (ERROR 396, ERROR 383), as it refuses
  // heterogeneous kurtosis of every analysis but covariances and moments
  // (ERROR 395); the tests below stay for a run that reaches the phase
  // some other way.
  if (b.IANALY == 3 && run.SPECIFICATIONS.GroupedContinuous && !run.GcWeightMode &&
      run.SPECIFICATIONS.JROBST > 0)
    return "CORRELATION STRUCTURES";
  if ((b.IANALY == 2 || b.IANALY == 3 || run.CorrelationStructureCount > 0) && !run.GcWeightMode) {
    const bool elliptical =
        run.SPECIFICATIONS.KKELS == 1 || run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
    // Categorical variables' correlations with means (ANALYSIS=CM without
    // the grouped continuous model) have no AGLS weight: the data pass
    // forms the covariance of the estimated correlations alone, none of
    // the categories' means with them (the codes' means are no moments of
    // the latent correlations), so that route stays refused.
    const bool agls_built = ((b.IANALY == 2 || b.IANALY == 3) && b.CategoricalList[kMaxListVariables] == 0 &&
                             !run.SPECIFICATIONS.GroupedContinuous) ||
                            (categorical_ls_route(run) && run.SPECIFICATIONS.JROBST <= 0) || run.GcWeightMode;
    const bool continuous_ls =
        (b.IANALY == 2 || b.IANALY == 3) && run.SPECIFICATIONS.ITI == 1 && (b.IADF <= 1 || agls_built) &&
        (run.SPECIFICATIONS.JROBST <= 0 || b.IANALY == 2 || robust_route_built(run)) &&
        b.CategoricalList[kMaxListVariables] == 0 && !run.SPECIFICATIONS.GroupedContinuous;
    if ((b.IANALY != 2 && b.IANALY != 3) ||
        (run.SPECIFICATIONS.ITI < 2 && !categorical_ls_route(run) && !continuous_ls &&
         !latent_correlations_with_means(run)) ||
        elliptical || (b.IADF > 1 && !agls_built) || run.SPECIFICATIONS.CaseWeighting < 0)
      return "CORRELATION STRUCTURES";
  }
  // Latent interactions are fitted by LS (INTMOD 1) to the moments with
  // their means, with the ROBUST option's statistics from the fit's own
  // traces, and by AGLS after the LS fit (INTMOD 2); ML and GLS, also
  // before AGLS, end with ERROR 424 (interaction_method_check). Under
  // CROBUST= or HU= the LS fit of one group, and the AGLS pass after it,
  // take the robust moments' Gamma (ROBSTW's or HUBRBST's equations),
  // extended by the third-order moments (interaction_case_robust);
  // INTROB's Gamma of the unweighted moments would be no covariance of the
  // robust ones the model is fitted to. The elliptical methods assume
  // a distribution without third central moments, which the product
  // factors have; their pass has no function of its own either: the fit is
  // the quadratic form of the extended moments, which takes no elliptical
  // scaling, and the trace correction is of the second moments'
  // normal-theory function alone. The product moments are those of
  // ANALYSIS=MOMENT: without V999 the reader refuses F products (ERROR
  // 423), with it ANALYSIS=COVARIANCE becomes MOMENT, and an AM analysis
  // has no interaction terms in its model moments.
  if ((run.INTCOM.FProductCount > 0 || run.INTCOM.ThirdOrderCount > 0) &&
      ((run.INTCOM.InteractionProductTotal != 1 &&
        !(run.INTCOM.InteractionProductTotal == 2 && run.SPECIFICATIONS.IADF == 2 &&
          run.SPECIFICATIONS.ITF == 1)) ||
       b.IANALY != 1 || run.NGRDEF > 1 || run.SPECIFICATIONS.MissingMode != kMissingComplete ||
       (run.SPECIFICATIONS.CaseWeighting != 0 && !interaction_case_robust(run)) ||
       run.SPECIFICATIONS.KKELS != 0))
    return "INTERACTION AND MODERATION MODELS";
  // Heterogeneous kurtosis is estimated for covariances and for means
  // (ANALYSIS=MOMENT); the reader refuses it for the other analyses
  // (ERROR 395).
  if (run.SPECIFICATIONS.KanoCorrection > 0 && b.IANALY > 1) return "HETEROGENEOUS KURTOSIS";
  if (run.SPECIFICATIONS.ISEOPT == 3 && !exact_information_built(run)) return "OBSERVED OR EXACT INFORMATION";
  // Under GCM the SE option chooses the pairwise likelihood's information,
  // and an LS fit of its correlations takes no information of the model.
  const bool pairwise_se = run.SPECIFICATIONS.GroupedContinuous && b.CategoricalList[kMaxListVariables] > 0 &&
                           run.SPECIFICATIONS.ITF == 1;
  if (run.SPECIFICATIONS.ISEOPT == 2 && !pairwise_se && !observed_information_built(run) &&
      !correlation_observed_built(run))
    return "OBSERVED OR EXACT INFORMATION";
  return nullptr;
}

bool replication_run(const Run& run) {
  return run.SimPresent ||
         (run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MultilevelMode <= 1 &&
          run.WTSWC == 0) ||
         run.SPECIFICATIONS.LoopCount > 1;
}

}  // namespace

void wald_inputs(Run& run, EstimationArrays& a, int unit1, int np, int nb, WaldInputs& in) {
  in.V.assign(static_cast<std::size_t>(np + 1) * (np + 2) / 2, 0.0);
  run.units.rewind(unit1);
  run.units.read_unformatted(unit1, in.V.data(),
                             static_cast<std::size_t>(np) * (np + 1) / 2 * sizeof(double));
  in.status.assign(a.INN + nb, a.INN + nb + np);
  in.status.push_back(30);
  const WaldTestSettings& w = run.WLDINF;
  in.apriori.assign(a.WaldList + w.NWFIX, a.WaldList + w.NWFIX + w.NWAPR);
  in.constants.assign(static_cast<std::size_t>(w.NWCON), 0.0f);
  if (!in.constants.empty())
    std::memcpy(in.constants.data(), a.WaldList + w.NWFIX + w.NWAPR, in.constants.size() * sizeof(float));
  in.blank.assign(8LL * np, ' ');
  WaldArguments& wa = in.w;
  wa.matrix = in.V.data();
  wa.estimates = a.CE;
  wa.lower = a.PMIN;
  wa.upper = a.PMAX;
  wa.status = in.status.data();
  wa.labels = a.ParameterNames ? a.ParameterNames : in.blank.data();
  wa.KD = a.KD;
  wa.q = np;
  wa.nofix = a.WaldList;
  wa.apriori = in.apriori.data();
  wa.constants = in.constants.data();
}

// Entry 1-2: the sizes and switches of the call, the pass state's view of
// the group and its work slices.
OneGroupPhase::OneGroupPhase(Run& run, EstimationArrays& arrays) : a(arrays) {
  const BWVarsRecord& b = run.BWVARS;
  NV = b.NV;
  NV2 = b.NV2;
  NP = run.RunTotals.JLPGB;
  NCON = run.RunTotals.JNCON;
  if (run.DONLC1.NLMODE == 1 && !run.IndependencePass && run.DONLC1.NLNH + run.DONLC1.NLNG > 0) {
    nonlinear_rows = run.DONLC1.NLNH;
    NCON = nonlinear_rows;
  }
  unit1 = run.IOUNIT.job_scratch;
  independence = run.IndependencePass;
  // The thresholds follow the model's parameters, the fixed values follow
  // them; they are held until the AGLS pass sets them to the sample's.
  if (run.GcWeightMode && !independence && run.ThresholdTotal > 0) {
    thresholds = run.ThresholdTotal;
    caller_CE = a.CE;
    caller_PMIN = a.PMIN;
    caller_PMAX = a.PMAX;
    caller_C = a.C;
    threshold_parameters_in(NP, thresholds, b.NFIXED, NCON, a.CE, a.PMIN, a.PMAX, NCON > 0 ? a.C : nullptr,
                            nullptr, threshold_vectors);
    threshold_constraints = run.ThresholdConstraintCount.empty() ? 0 : run.ThresholdConstraintCount[0];
    if (threshold_constraints > 0) {
      threshold_constraints_in(NP, thresholds, NCON, a.CC, threshold_constraints,
                               run.CategoricalParameterCount, run.ThresholdConstraintRows[0].data(),
                               run.ThresholdConstraintValues[0].data(), threshold_vectors);
      caller_CC = a.CC;
      a.CC = threshold_vectors.CC.data();
    }
    a.CE = threshold_vectors.CE.data();
    a.PMIN = threshold_vectors.PMIN.data();
    a.PMAX = threshold_vectors.PMAX.data();
    if (!threshold_vectors.C.empty()) a.C = threshold_vectors.C.data();
    NP += thresholds;
  }
  latent_means = !independence && latent_correlations_with_means(run);
  model_constraints = NCON;
  NB = NP + NCON + threshold_constraints + 1;
  NBP = static_cast<long long>(NB) * (NB + 1) / 2;
  skip_runs = replication_run(run);
  p_vars = NV;
  first = run.SPECIFICATIONS.ITI;
  last = run.SPECIFICATIONS.ITF;
  stepm = std::max(run.SPECIFICATIONS.ITM, 1);
  central_means = moment_form(run);
  if (central_means) {
    central_r.assign(NV2, 0.0);
    central_w.assign(NV2, 0.0);
    central_work.assign(2LL * NV2 + NV, 0.0);
  }
  constant_variable = constant_in_variables(b.IANALY);
  correlation_model = b.IANALY == 2 || b.IANALY == 3;
  missing_ml = run.SPECIFICATIONS.MissingMode == kMissingML;
  correlation_terms = correlation_model && run.CorrelationStructureCount > 0;
  kano = run.SPECIFICATIONS.KanoCorrection;
  kurtosis_run = kano > 0 && a.HKFactors != nullptr;
}

namespace {

// The pass state's view of the group's model and the work slices carved
// from the work area.
void carve_work_area(Run& run, OneGroupPhase& s) {
  const BWVarsRecord& b = run.BWVARS;
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int NP = s.NP, NB = s.NB, NV = s.NV;
  p.a = &a;
  p.g.ISP = a.ISP;
  p.g.ISG = a.ISG;
  p.g.ISB = a.ISB;
  p.g.CE = a.CE;
  p.g.FIXED = a.CE + NP;
  p.g.NPRH = a.NPRH;
  p.g.IPP = a.IPP;
  p.g.NGC = a.NGC;
  p.g.LPGC = a.LPGC;
  p.g.CNU = a.CNU;
  p.g.BINV = a.BINV;
  p.g.IWORK = a.IntWork;
  p.IWORK = a.IntWork + std::max(b.M, 1);
  p.history_limit = a.HistoryLimit;
  double* w = a.Work;
  auto take = [&](long long n) {
    double* r = w;
    w += n;
    return r;
  };
  p.g.WN = take(b.N + 1);
  p.DIAG = take(NB);
  p.TOLER = take(NP + 1);
  p.ROW = take(NB);
  p.TRACE = take(NP + 1);
  p.FWORK = take(3LL * NV + 3);
  p.PRODUCTS = take(gradient_products_size(run));
  s.scratch = p.PRODUCTS + gradient_products_size(run);
  s.scratch_room = a.WorkLength - (s.scratch - a.Work);
}

}  // namespace

// The correction terms of a correlation structure (the diagonal
// residuals) and of heterogeneous kurtosis (HKGLS, HKRLS): W = (K o S)^-1,
// or (K o Sigma)^-1 rebuilt at every evaluation, with K from the variables'
// kurtosis factors, and the function less the kurtosis terms
// 1/4 u' Chk u. Their gradient and information take the terms' own
// derivatives: with W and Chk held, d(1/4 u' Chk u) = 1/2 u' Chk du and
// du_k = -(t1_k, t2_k), so CGSTAR and CH receive Chk / 2. The LS pass of the
// same job is not weighted (see method_start).
void correction_terms(Run& run, OneGroupPhase& s) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = s.NV, NV2 = s.NV2, NP = s.NP;
  if (s.correlation_terms) {
    s.ct_ccor.assign(NV2, 0.0);
    s.ct_gcor.assign(NV, 0.0);
    s.ct_x.assign(static_cast<std::size_t>(NV) * std::max(NP, 1), 0.0);
    s.ct_delta.assign(static_cast<std::size_t>(NV2) * std::max(NP, 1), 0.0);
    s.ct_d.assign(static_cast<std::size_t>(NV) * std::max(b.N, 1), 0.0);
    s.ct_e.assign(static_cast<std::size_t>(NV) * std::max(b.M, 1), 0.0);
    s.ct_work.assign(static_cast<std::size_t>(NV) * NV * (NP + 1), 0.0);
    s.correlation_ct.Ccor = s.ct_ccor.data();
    s.correlation_ct.gcor = s.ct_gcor.data();
    s.correlation_ct.X = s.ct_x.data();
    s.p.ct = &s.correlation_ct;
  }
  if (s.kurtosis_run) {
    s.hk_pairs.assign(2 * static_cast<std::size_t>(std::max(NP, 1)), 0.0);
    s.hk_delta.assign(static_cast<std::size_t>(NV2) * std::max(NP, 1), 0.0);
    s.hk_d.assign(static_cast<std::size_t>(NV) * std::max(b.N, 1), 0.0);
    s.hk_e.assign(static_cast<std::size_t>(NV) * std::max(b.M, 1), 0.0);
    s.hk_work.assign(3 * static_cast<std::size_t>(NV) * NV + 3 * static_cast<std::size_t>(NV) + 3, 0.0);
    s.kurtosis_ct.v = s.a.HKFactors;
    s.kurtosis_ct.pairs = s.hk_pairs.data();
    s.p.FWORK = s.hk_work.data();
    if (moment_form(run)) {
      s.hk_mean_weight.assign(static_cast<std::size_t>(NV2), 0.0);
      s.kurtosis_ct.mean_weight = s.hk_mean_weight.data();
    }
  }
}

namespace {

void run_prestp(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  PRESTP(run, StartValues{a.CE, a.PMIN, a.PMAX, s.NP, a.C, a.CC, s.NCON - s.nonlinear_rows},
         StartStepWork{a.H, a.KD, a.DELTA, a.INN, p.DIAG, p.TOLER, p.ROW}, s.NPC, s.NSTEP, s.NCORNER, s.ok,
         run.TECH.TOL);
}

bool memory_check(Run& run, const OneGroupPhase& s) {
  return phase_memory(run, s.a, s.independence, s.scratch_room < 0);
}

// A route of the estimation not built: one line and NERR; false then.
bool route_check(Run& run, const OneGroupPhase& s) {
  if (!interaction_method_check(run)) return false;
  const char* route = route_not_built(run);
  if (route == nullptr && s.kano > 0 && !s.kurtosis_run) route = "HETEROGENEOUS KURTOSIS";
  // Ridge smoothing that the data pass did not apply (an independent
  // measured variable, an equation without error term) leaves a unit
  // diagonal in S while the implied variances stay at 1 + the ridge
  // constant: the fit would compare matrices of different diagonals.
  if (route == nullptr && run.SPECIFICATIONS.SmoothingMode == 2 && s.correlation_model && s.NV > 0 &&
      s.a.S[0] != 1.0 + run.SPECIFICATIONS.RidgeConstant)
    route = "CORRELATION STRUCTURES";
  if (route == nullptr) return true;
  report(run, std::string(" *** ESTIMATION BY ") + route + " IS NOT AVAILABLE IN THIS VERSION.");
  run.RouteRefused = true;
  run.NERR += 1;
  return false;
}

// The sample sizes of the variables of incomplete data (ERROR 18); false
// when the phase ends. In a replication run the methods skip to their
// report block instead.
bool sample_size_check(Run& run, OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  if (run.SPECIFICATIONS.MissingMode <= 1 || s.independence || !a.VariableSampleSizes) return true;
  for (int i = 0; i < s.p_vars && !s.skip; ++i) {
    if (a.VariableSampleSizes[i] >= 2.0) continue;
    s.skip = s.skip_runs;
    if (SHOWMSG(run, 1, 18)) {
      report_blank(run);
      report(run, " *** ERROR *** THE SAMPLE SIZE OF ONE OR MORE VARIABLES IS LESS THAN 2.");
    }
    if (!s.skip) {
      run.NERR += 1;
      return false;
    }
  }
  return true;
}

// The data as read kept on the scratch unit: the means (the constant's set
// to 1), S, the weight vector and the fourth-order moments. The chain-head
// exchange of a structure-3 fit in a computed order needs no CVAMU3 here:
// BENWEE writes the group's data records with the means in the order of the
// rewritten lists, and nothing of this phase reads the record's means.
void scratch_record(Run& run, OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  const int p_vars = s.p_vars, NV2 = s.NV2;
  std::vector<double> means(static_cast<std::size_t>(std::max(p_vars, 1)), 0.0);
  if (a.Means) std::copy(a.Means, a.Means + p_vars, means.begin());
  if (s.constant_variable && p_vars > 0) means[static_cast<std::size_t>(p_vars - 1)] = 1.0;
  std::vector<double> rec;
  rec.reserve(p_vars + 2 * NV2 + a.FourthMomentLength);
  rec.insert(rec.end(), means.begin(), means.begin() + p_vars);
  rec.insert(rec.end(), a.S, a.S + NV2);
  rec.insert(rec.end(), a.W, a.W + NV2);
  if (a.FourthMoments) rec.insert(rec.end(), a.FourthMoments, a.FourthMoments + a.FourthMomentLength);
  run.units.write_unformatted(kPhaseScratchUnit, rec.data(), rec.size() * sizeof(double));
  s.record_written = true;
  // The weight vector as it came in (the regularised matrix of RGLS).
  s.entry_w.assign(a.W, a.W + NV2);
}

// MISSING=ML: the group's incomplete data, and -2 ln L of the saturated
// model at the EM moments that the data input left in S and the means.
bool incomplete_data_entry(Run& run, OneGroupPhase& s) {
  if (!incomplete_data_load(run, s.ml)) {
    if (run.NERR == 0) scratch_data_unreadable(run);
    return false;
  }
  incomplete_data_order(run, s.ml, s.a.CaseOrder);
  bool bad = false;
  s.ml.saturated = incomplete_value(run, s.ml, s.a.S, s.ml.means.data(), -1, bad);
  incomplete_moments(s.ml, s.a.S, s.ml.means.data(), s.ml.saturated_means, s.ml.saturated_cov);
  s.p.ml = &s.ml;
  return true;
}

// The determinant of S; the data are singular when it is not positive.
void determinant_of_S(Run& run, OneGroupPhase& s) {
  double det = 0.0, logdet = 0.0;
  int info = 0;
  {
    std::vector<double> dwork(s.NV2 + s.NV + 1);
    DPPDET(run, s.a.S, s.NV, "SMPLCOVA", dwork.data(), det, logdet, info);
  }
  run.LogDetS[0] = logdet;
  s.singular = info != 0 || !(det > 0.0);
  if (listing_switch(run) == 1 && info == 0 && !s.independence) {
    report_blank(run);
    report(run, "  DETERMINANT OF INPUT MATRIX IS " + edit_E(det, 13, 5));
  }
}

// The parameter names of the Phi, Gamma and Beta codes.
void parameter_labels(Run& run, OneGroupPhase& s) {
  const BWVarsRecord& b = run.BWVARS;
  const EstimationArrays& a = s.a;
  if (a.ParameterNames) {
    int count = 0;
    DBLAB(run, 1, a.ISP, a.ParameterNames, count, b.N, b.N, b.N);
    DBLAB(run, 2, a.ISG, a.ParameterNames, count, b.M, b.M, b.N);
    DBLAB(run, 3, a.ISB, a.ParameterNames, count, b.M, b.M, b.M);
  }
  run.ModelStatistics.FitMultiplier = run.GroupDivisor;
}

// The entry of the phase; false when it ends the phase.
bool phase_entry(Run& run, OneGroupPhase& s) {
  if (s.independence) listing_switch(run) = -std::abs(listing_switch(run));
  carve_work_area(run, s);
  correction_terms(run, s);
  interaction_setup(run, s);
  run.IterationCount = 0;
  if (!s.independence) run.ObservedAsymmetry = -9.0f;
  run.units.open(kPhaseScratchUnit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  run_prestp(run, s);  // once on the start values
  if (!memory_check(run, s) || !route_check(run, s) || !sample_size_check(run, s)) return false;
  // The reduced gradient eliminates linear constraints; the rows of
  // nonlinear ones belong to the constraint optimizer.
  if (run.REDGRD != 0 && s.NCON > 0 && s.nonlinear_rows == 0) {
    if (!PVTREC(run, s.a.C, s.a.CC, s.NCON, s.NP, run.TECH.TOL, s.reduced)) {
      run.NERR += 1;
      return false;
    }
    s.p.reduced = &s.reduced;
  }
  if (s.missing_ml && !incomplete_data_entry(run, s)) return false;
  // The thresholds route, and LS, GLS or ML alone of the grouped
  // continuous model with means, analyse the latent correlations: the
  // constant's row, which the data stage left with the raw category means,
  // holds their means, 0, before any pass (the independence model's too)
  // fits S or takes its determinant.
  if (s.constant_variable &&
      ((run.GcWeightMode && run.ThresholdTotal > 0) || latent_correlations_with_means(run)))
    latent_means(s.a.S, s.NV);
  scratch_record(run, s);
  determinant_of_S(run, s);
  parameter_labels(run, s);
  // A model without the lower-bound stages starts from none (a stage left
  // by an earlier model would skip its presets).
  s.reliability_stages = !s.independence && reliability_stages_apply(run, s.a.ISG, s.a.ISB);
  if (!s.independence && !s.reliability_stages) run.RELINF.RELSTAGE = 0;
  return s.independence || run.TECH.PLSMOD <= 0 || composite_estimates(run, s);
}

// The exit: the weight vector back from the scratch record (under
// MISSING=ML also the saturated moments, which the expectation steps
// replaced), the scratch unit deleted, the listing switch and the
// kurtosis mode restored.
void phase_exit(Run& run, OneGroupPhase& s) {
  natural_bounds(s);
  const int NV2 = s.NV2;
  if (s.record_written) {
    run.units.rewind(kPhaseScratchUnit);
    std::vector<unsigned char> rec;
    if (run.units.read_unformatted(kPhaseScratchUnit, rec)) {
      const std::size_t off = static_cast<std::size_t>(s.p_vars + NV2) * sizeof(double);
      if (NV2 > 0 && rec.size() >= off + NV2 * sizeof(double))
        std::memcpy(s.a.W, rec.data() + off, NV2 * sizeof(double));
      // The fourth-order moments as read (the distribution-free pass
      // sweeps them in place).
      const std::size_t fourth = off + NV2 * sizeof(double);
      const std::size_t bytes = static_cast<std::size_t>(s.a.FourthMomentLength) * sizeof(double);
      if (s.a.FourthMoments && bytes > 0 && rec.size() >= fourth + bytes)
        std::memcpy(s.a.FourthMoments, rec.data() + fourth, bytes);
      const std::size_t moments = static_cast<std::size_t>(s.p_vars) * sizeof(double);
      if (s.missing_ml && NV2 > 0 && rec.size() >= off)
        std::memcpy(s.a.S, rec.data() + moments, NV2 * sizeof(double));
    }
  }
  run.units.close(kPhaseScratchUnit, CloseStatus::Delete);
  if (s.missing_ml) incomplete_data_restore(run, s.ml);
  listing_switch(run) = std::abs(listing_switch(run));
  run.SPECIFICATIONS.KanoCorrection = s.kano;
  run.HeterogeneousKurtosisMode = 0;
  if (s.thresholds > 0) {
    // The estimated thresholds and the rows of their constraints (columns
    // of NP rows after the model's constraints) for the LM test.
    const int NPAR = s.NP - s.thresholds;
    std::vector<double> estimates(static_cast<std::size_t>(s.thresholds));
    threshold_parameters_out(NPAR, s.thresholds, run.BWVARS.NFIXED, s.threshold_vectors, s.caller_CE,
                             estimates.data());
    if (run.RouteFit.size() == 1) {
      run.RouteFit.front().estimates = estimates;
      const std::vector<float>& C = s.threshold_vectors.C;
      for (int j = s.model_constraints; j < s.model_constraints + s.threshold_constraints; ++j) {
        const std::size_t at = static_cast<std::size_t>(j) * s.NP + NPAR;
        if (C.size() < at + s.thresholds) break;
        run.RouteThresholdConstraints.emplace_back(
            C.begin() + static_cast<std::ptrdiff_t>(at),
            C.begin() + static_cast<std::ptrdiff_t>(at + s.thresholds));
      }
    }
    s.a.CE = s.caller_CE;
    s.a.PMIN = s.caller_PMIN;
    s.a.PMAX = s.caller_PMAX;
    s.a.C = s.caller_C;
    if (s.threshold_constraints > 0) s.a.CC = s.caller_CC;
  }
}

// How the start of a method goes on.
enum class MethodStart { Run, Skip, EndPhase };

// The start of method m: its code, the kurtosis weighting of the pass, the
// iteration limit, and the test of singular data for GLS and ML.
MethodStart method_start(Run& run, OneGroupPhase& s, MethodPass& mp, int m) {
  mp.m = m;
  mp.method = m;
  mp.elliptical = 0;
  // HK= weights GLS and ML (HKGLS, HKRLS); an LS pass, and the ML
  // evaluation of its solution, run as without it.
  s.hk_pass = s.kurtosis_run && m >= 2;
  run.SPECIFICATIONS.KanoCorrection = s.kurtosis_run && m == 1 ? 0 : s.kano;
  run.HeterogeneousKurtosisMode = s.hk_pass ? s.kano : 0;
  if (s.kurtosis_run) s.p.ct = s.hk_pass ? &s.kurtosis_ct : nullptr;
  mp.limit = run.SPECIFICATIONS.KanoCorrection > 0 ? run.TECH.ITRHET : run.TECH.ITENOR;
  mp.stop = false;
  if (!s.singular || (m != 2 && m != 3)) return MethodStart::Run;
  s.skip = s.skip_runs;
  if (s.skip) {
    if (!s.independence) {
      report(run, " *** BECAUSE OF A SINGULAR COVARIANCE MATRIX, PARAMETERS ARE");
      report(run, "     NOT CALCULATED FOR THIS GROUP OR LOOP.");
    }
    return MethodStart::Skip;
  }
  if (s.independence) return MethodStart::Skip;
  singular_matrix_box(run, 0);
  run.NERR += 1;
  return MethodStart::EndPhase;
}

// The full pass set-up: the model moments from the estimates; under
// MISSING=ML the expected moments of the incomplete data at them.
void full_pass_setup(Run& run, OneGroupPhase& s) {
  model_sigma(run, s.p.g, s.a.Sigma, run.IterationCount, s.correlation_model);
  if (s.missing_ml && expectation_step(run, s.ml, s.a.Sigma, s.ml.means.data(), s.a.S) == 1)
    report(run,
           " *** AT ITERATION NUMBER" + edit_I(run.IterationCount, 4) + ", FULL PIVOTING COULD NOT BE DONE.");
}

// The thresholds as parameters, at the phase's first pass: the group
// file's categorical block gives the sample thresholds (the start values
// and the residuals' origin) and their weights in the moment weight
// matrix, and S's constant row becomes 0 before any pass fits it. False
// when the block cannot be read.
bool threshold_pass_start(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  const int T = s.thresholds, NPAR = s.NP - T;
  if (!group_threshold_start(run, s.NV, a.S, a.FourthMoments, a.CE + NPAR, s.threshold_counts)) return false;
  s.sample_thresholds.assign(a.CE + NPAR, a.CE + NPAR + T);
  // The fit as the LM test reads it: the weight block before the sweep.
  const long long n = s.NV2 - 1 + T;
  run.RouteFit.assign(1, {});
  run.RouteThresholdConstraints.clear();
  Run::RouteGroupFit& fit = run.RouteFit.front();
  fit.sample = s.sample_thresholds;
  fit.counts = s.threshold_counts;
  if (a.FourthMomentLength >= n * (n + 1) / 2)
    fit.weight.assign(a.FourthMoments, a.FourthMoments + n * (n + 1) / 2);
  return true;
}

// The AGLS function of the thresholds' pass: e' Gamma^-1 e over the
// moments less the constant's, then the thresholds.
void threshold_function(OneGroupPhase& s) {
  s.p.evaluate_groups = [&s](Run& r, int k, float& value, float&) {
    EstimationArrays& x = s.a;
    const int NV2 = s.NV2, n = NV2 - 1 + s.thresholds;
    model_sigma(r, s.p.g, x.Sigma, k, s.correlation_model);
    for (int e = 0; e < NV2; ++e) x.Sigma[e] -= x.S[e];
    std::vector<double> e(static_cast<std::size_t>(n));
    threshold_route_residuals(NV2, s.thresholds, x.Sigma, x.CE + (s.NP - s.thresholds),
                              s.sample_thresholds.data(), e.data());
    value = static_cast<float>(-QFORM(e.data(), x.FourthMoments, n));
    r.GroupFunctionValue[0] = value;
    return !std::isnan(value);
  };
}

// The pass set-up: the codes cleared, the weight matrix and the residual
// (WSIGMA), the correlation-structure terms and codes, PRESTP, the stop
// switch, the convergence criterion and the elliptical constants; false
// when PRESTP raised an error.
bool pass_setup(Run& run, OneGroupPhase& s, MethodPass& mp) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int NP = s.NP, method = mp.method;
  // The set-up holds the estimates, in the order of the parameters, to
  // their bounds: a pass that follows another (the ML evaluation of an LS
  // fit) finds them still in the pivot order.
  natural_bounds(s);
  // The thresholds' constraints bind where the thresholds are stepped.
  s.NCON = s.model_constraints + (method == 4 ? s.threshold_constraints : 0);
  for (int i = 0; i < NP; ++i) {
    a.INN[i] = 20;
    if (a.Flags) a.Flags[i] = 0;
  }
  // Only the AGLS function weighs the thresholds; the passes before it
  // hold them.
  if (method != 4)
    for (int i = NP - s.thresholds; i < NP; ++i) a.INN[i] = 50;
  if (s.thresholds > 0 && s.sample_thresholds.empty() && !threshold_pass_start(run, s)) {
    run.NERR += 1;
    return false;
  }
  s.p.thresholds = method == 4 ? s.thresholds : 0;
  // The constraint rows hold all NP parameters, the held thresholds' too.
  s.p.constraint_rows = s.thresholds > 0 ? s.NP : 0;
  if (method == 4 && s.thresholds > 0) threshold_function(s);
  if (s.independence) listing_switch(run) = -std::abs(listing_switch(run));
  if (method == 2 && run.SPECIFICATIONS.RGLSSW != 0) std::copy(s.entry_w.begin(), s.entry_w.end(), a.W);
  if (run.TECH.PLSMOD == 12 && !s.independence) {
    pls_stage_weights(run, s, method);
  } else {
    double lnsigma = 0.0;
    int code = 0;
    WSIGMA(run, 1, FitMoments{a.Sigma, a.W, a.S}, method, run.IterationCount > 0 ? run.IterationCount : -1,
           lnsigma, code, KernelWork{p.IWORK, p.FWORK}, s.hk_pass ? &s.kurtosis_ct : nullptr);
    if (method == 3) run.LogDetSigma[0] = lnsigma;
  }
  if (s.correlation_terms) {
    s.correlation_ct.method = method;
    if (s.central_means) {
      // The terms of the central block (see gradient_and_information).
      central_moment_form(run, method, a.Sigma, a.S, a.W, s.central_r.data(), s.central_w.data(),
                          s.central_work.data());
      ANLCOR(run, 1, s.central_r.data(), s.central_work.data(), s.central_w.data(), nullptr, method,
             s.correlation_ct, p.IWORK, p.FWORK);
    } else {
      ANLCOR(run, 1, a.Sigma, a.S, a.W, nullptr, method, s.correlation_ct, p.IWORK, p.FWORK);
    }
  }
  if (s.correlation_model) {
    int flagged = 0;
    if (a.Flags) DIRFLG(run, a.Flags, a.ISP, a.ISG, flagged, mp.stop);
    INNFIX(run, a.ISP, a.ISG, a.ISB, a.CE, a.INN, nullptr, nullptr, a.PMIN, 0);
  }
  run_prestp(run, s);
  if (run.NERR > 0) return false;
  mp.stop = mp.stop || mp.limit < 1 || NP < 1;
  // PLS: the coefficients among factors are fitted first by LS (with its
  // own identity weight) with the composite estimates held; without such
  // coefficients the composite estimates are final, or the efficient stage
  // starts at once (PLSE2 by GLS).
  s.pls_stage = 2;
  if (run.TECH.PLSMOD > 0 && !s.independence && s.evaluation_mode == 0) {
    s.pls_stage = 3;
    std::vector<std::int32_t> marks(static_cast<std::size_t>(std::max(NP, 1)));
    if (INNPLS(run, a.ISG, a.ISB, marks.data(), NP, true)) {
      mp.method = 1;
      IDENTY(a.W, s.NV);
    } else if (run.TECH.PLSMOD > 9) {
      s.pls_stage = 4;
      if (run.TECH.PLSMOD == 12) mp.method = 2;
    } else {
      mp.stop = true;
    }
  }
  p.ncon = s.p.reduced ? 0 : s.NCON - s.nonlinear_rows;
  if (s.p.reduced && s.evaluation_mode == 0 && !s.bounds_reduced) {
    reduced_bounds(s.reduced, a.PMIN, a.PMAX);
    s.bounds_reduced = true;
  }
  if (s.evaluation_mode == 0) {
    run.IterationCount = 0;
    p.criterion = run.TECH.CONVCR;
  } else {
    p.criterion = 1.0e30f;
  }
  if (mp.elliptical) {
    const double k = run.EllipticalKappa[0];
    p.ell_a = 1.0 / (k + 1.0);
    p.ell_delta = k / ((4.0 * (k + 1.0) + 2.0 * run.BWVARS.NVOBS * k) * (k + 1.0));
  } else {
    p.ell_a = 1.0;
    p.ell_delta = 0.0;
  }
  p.method = mp.method;
  p.limit = std::min(mp.limit, p.history_limit);
  p.elliptical = mp.elliptical;
  return true;
}

// Step J: an LS solution is evaluated once by ML at its estimates (unless
// LSS= says not to); its information, codes and step go to unit 1 first.
bool ls_evaluation_follows(Run& run, OneGroupPhase& s, MethodPass& mp) {
  if (mp.method != 1 || s.evaluation_mode != 0 || run.SPECIFICATIONS.LssSwitch != 0 || s.skip) return false;
  // The moderated regression's LS pass is reported as it is.
  if (run.TECH.MODERA != 0) return false;
  // The LS fit of an interaction model includes third-order moments, which
  // a normal-theory ML evaluation does not see.
  if (s.interaction) {
    interaction_statistics(run, s);
    return false;
  }
  // The lower-bound stages between the first and the last need only the
  // estimates.
  if (run.RELINF.RELSTAGE >= 2 && run.RELINF.RELSTAGE <= 4) return false;
  EstimationArrays& a = s.a;
  const int unit1 = s.unit1, NP = s.NP, NCON = s.NCON;
  run.units.rewind(unit1);
  run.units.write_unformatted(unit1, a.H, static_cast<std::size_t>(s.NBP) * sizeof(double));
  run.units.write_unformatted(unit1, a.INN, static_cast<std::size_t>(NP + NCON) * sizeof(std::int32_t));
  run.units.write_unformatted(unit1, a.DELTA, static_cast<std::size_t>(NP + NCON) * sizeof(double));
  mp.method = 3;
  s.evaluation_mode = 1;
  mp.stop = true;
  return true;
}

// Follow-up decisions: whether the elliptical pass of this method follows
// (PREELP); `full_setup` says whether it restarts from the start values.
bool elliptical_pass_follows(Run& run, OneGroupPhase& s, MethodPass& mp, bool& full_setup) {
  if (mp.elliptical) return false;
  EstimationArrays& a = s.a;
  listing_switch(run) = std::abs(listing_switch(run));
  if (s.independence) listing_switch(run) = -listing_switch(run);
  int pass = 0, restart = 0, new_limit = mp.limit;
  PREELP(run, pass, a.CE, a.StartCE, a.Sigma, a.Sigma2, restart, new_limit, mp.method);
  mp.stop = false;
  if (pass != 1) return false;
  mp.elliptical = 1;
  mp.limit = new_limit;
  full_setup = restart != 0;
  if (!full_setup) model_sigma(run, s.p.g, a.Sigma, run.IterationCount, false);
  return true;
}

// The Wald test of a /WTEST section after the report of a method: the
// covariance matrix of the estimates bordered by the objective row; after
// the Satorra-Zavezed statistics of the pass, the Yuan-Zavezed
// correction of MISSING=ML or the case-robust statistics, the robust
// covariance the report prints, in the scale of the information's
// inverse: the test divides by CHIMUL where the report's standard errors
// divide by their own divisor (N under case-robust weighting). A latent
// interaction model's robust covariance is its LS sandwich, which the
// test takes without ROBUST too. Case weights and two-level runs keep the
// normal-theory matrix.
void wald_test(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  if (!run.WLDON || a.WaldTest == nullptr || a.WaldList == nullptr || s.NP < 1) return;
  WaldInputs in;
  wald_inputs(run, a, s.unit1, s.NP, s.NB, in);
  SCHINV(run, in.V.data(), a.INN, a.KD, 0);
  const std::size_t npack = static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2;
  const bool case_robust = s.robust_kind == 3 && run.SPECIFICATIONS.CaseWeighting < 0;
  if ((s.robust_kind == 1 || s.robust_kind == 2 || case_robust) && run.TECH.MODERA == 0 &&
      s.robust_cov.size() == npack && run.SPECIFICATIONS.CaseWeighting <= 0 &&
      run.SPECIFICATIONS.MultilevelMode != kMultilevelML) {
    const double scale = run.STPTST.CHIMUL / standard_error_divisor(run);
    for (std::size_t k = 0; k < npack; ++k) in.V[k] = scale * s.robust_cov[k];
    in.w.matrix_kind = 2;
  } else {
    interaction_wald_covariance(run, s, mp.method, in.V);
  }
  in.w.method_index = mp.method;
  in.w.heading = mp.elliptical;
  a.WaldTest(run, in.w);
}

// The Metropolis step of an MCMC run, at the user's model: a burn-in step
// is accepted without a look; after the burn-in the final pass of the run
// judges the point on the Wishart log target at its model moments. False
// when the pass reports nothing (burn-in or a rejected step).
bool mcmc_step_reported(Run& run, OneGroupPhase& s, const MethodPass& mp, bool final_pass) {
  if (s.independence || !run.SimPresent || run.SIMINF.POPULATION != kPopulationMC) return true;
  const int R = run.SIMINF.CURREP;
  if (R <= run.SIMINF.BURN) {
    run.McmcAccepted = true;
    return false;
  }
  if (!final_pass) return true;
  const int p = run.BWVARS.NV;
  const std::size_t nn = static_cast<std::size_t>(p) * (p + 1) / 2;
  std::vector<double> D(nn);
  model_sigma(run, s.p.g, D.data(), run.IterationCount, s.correlation_model);
  for (std::size_t k = 0; k < nn; ++k) D[k] -= s.a.S[k];
  MCCHEK(run, p, D.data(), s.a.S, 1, mp.method, R, nullptr, static_cast<int>(run.count(1, GC_NCASES)), 1);
  return run.McmcAccepted;
}

// The end of a MIXTURE= pass of one group (K = 1), before the report: the
// component is the model's moments over the mixture variables, every
// posterior is 1 and the fraction 1, so L is the cases' log-likelihood
// under the model and the second pass, which repeats the first, ends the
// iterations at the convergence test. False when the phase ends without
// its report, as a pass of several groups does.
bool mixture_pass_reported(Run& run, OneGroupPhase& s) {
  if (run.SPECIFICATIONS.MixtureCount <= 0 || s.independence || run.NERR != 0 || run.MixtureDone) return true;
  std::vector<double> residual(static_cast<std::size_t>(s.NV2));
  model_sigma(run, s.p.g, residual.data(), run.IterationCount, s.correlation_model);
  for (int e = 0; e < s.NV2; ++e) residual[static_cast<std::size_t>(e)] -= s.a.S[e];
  if (!mixture_groups_end(run, {{s.a.S, residual.data(), s.NV}}, s.NP)) {
    scratch_data_unreadable(run);
    return false;
  }
  const MixtureIterations& m = run.MixtureRun;
  // A classifying run reports every pass, its last with the /OUTPUT file.
  if (!m.history.likelihood_mode) return true;
  return !(m.converged || (m.ended && listing_switch(run) < 0));
}

// The model-based bootstrap, once the user's model has been estimated on
// the sample: the sample is carried to the model covariance for the
// replications to draw from; a failure marks the bootstrap impossible
// (MBB -9999), which ends the job.
void model_bootstrap(Run& run, OneGroupPhase& s) {
  if (s.independence || !run.SimPresent || run.SIMINF.MBB >= 0 || run.SIMINF.MBB == -9999) return;
  const int p = run.BWVARS.NV;
  std::vector<double> sigma(static_cast<std::size_t>(p) * (p + 1) / 2);
  // The report has turned the Beta values to the printed sign; the model
  // moments are those of the working I - B form, so the values are turned
  // back for them and left as the report needs them (the turn is its own
  // inverse).
  const bool printed = run.BetaPrintedSign && run.BWVARS.BOFFD == 1;
  const GroupModel& g = s.p.g;
  const int M = run.BWVARS.NDV + run.BWVARS.NDF;
  if (printed) turn_beta_sign(g.ISB, g.BETR(run), g.BETR1(run), M);
  model_sigma(run, g, sigma.data(), run.IterationCount, s.correlation_model);
  if (printed) turn_beta_sign(g.ISB, g.BETR(run), g.BETR1(run), M);
  // Under MISSING=ML the expectation steps left the model's completed
  // moments in S; the sample is the saturated EM estimate, in S's layout
  // (raw moments with the constant's row of means under a mean structure).
  const double* S = s.a.S;
  std::vector<double> saturated;
  if (s.missing_ml) {
    const IncompleteMl& ml = s.ml;
    const int P = ml.model;
    const int h = ml.moment ? P + 1 : P;
    saturated.assign(static_cast<std::size_t>(h) * (h + 1) / 2, 0.0);
    if (static_cast<int>(ml.saturated_means.size()) < P || h != p) return;
    auto at = [](int i, int j) { return static_cast<std::size_t>(i) * (i + 1) / 2 + j; };
    for (int i = 0; i < P; ++i)
      for (int j = 0; j <= i; ++j)
        saturated[at(i, j)] =
            ml.saturated_cov[at(i, j)] + (ml.moment ? ml.saturated_means[i] * ml.saturated_means[j] : 0.0);
    if (ml.moment) {
      for (int j = 0; j < P; ++j) saturated[at(P, j)] = ml.saturated_means[j];
      saturated[at(P, P)] = 1.0;
    }
    S = saturated.data();
  }
  if (model_bootstrap_sample(run, p, S, sigma.data()) != 0) run.SIMINF.MBB = -9999;
}

// The passes of method m: the normal-theory pass, the ML evaluation of an
// LS solution, the elliptical pass; false when the phase ends.
bool method_passes(Run& run, OneGroupPhase& s, int m) {
  MethodPass mp;
  const MethodStart start = method_start(run, s, mp, m);
  if (start == MethodStart::EndPhase) return false;
  if (start == MethodStart::Skip) return true;
  bool full_setup = true, next_stage = false;
  for (;;) {
    if (full_setup) full_pass_setup(run, s);
    full_setup = false;
    if (!pass_setup(run, s, mp)) return false;
    // The lower-bound stages start with the estimation of each pass; a
    // later stage goes on from the moments of the estimates it starts
    // from (the Betas of stages 1 and 3 are the bound's loadings).
    if (!next_stage && s.reliability_stages && s.evaluation_mode == 0 && !s.independence)
      run.RELINF.RELSTAGE = 1;
    next_stage = false;
    if (iteration_loop(run, s, mp) == IterationEnd::Failed) {
      run.NERR += 1;
      return false;
    }
    if (ls_evaluation_follows(run, s, mp)) {
      full_setup = true;
      continue;
    }
    natural_bounds(s);
    if (!s.skip) statistics_stage(run, s, mp);
    if (!s.skip && !s.independence) {
      if (next_reliability_stage(run, s, mp)) {
        full_setup = next_stage = true;
        continue;
      }
      if (mixture_pass_reported(run, s) &&
          mcmc_step_reported(run, s, mp, m + s.stepm > s.last && run.BWVARS.IADF <= 1)) {
        // A run that writes the last method's results alone writes nothing
        // of an earlier pass: neither the report's records nor the test's
        // lines go to the file, which a later replication has open. The
        // AGLS pass asked for after the last method is the run's last.
        const int kept = run.item(OUT_PRESENT);
        if (kept > 0 && run.item(OUT_LAST_METHOD) != 0 && (m + s.stepm <= s.last || run.BWVARS.IADF > 1))
          run.item(OUT_PRESENT) = -kept;
        report_block(run, s, mp);
        wald_test(run, s, mp);
        run.item(OUT_PRESENT) = kept;
      }
    }
    if (!elliptical_pass_follows(run, s, mp, full_setup)) break;
  }
  if (m + s.stepm <= s.last) MOVECE(run, s.a.CE, s.a.StartCE, 1);
  return true;
}

// The distribution-free pass follows only where the sample allows it; with
// a sample too small PREADF writes its box and the phase ends.
// Its estimates are those of the quadratic form e' Gamma^-1 e of the
// residual moments (AGLS), from the last method's estimates or, with
// ARBADF, from the start values. The independence pass has no fourth-order
// moments of its own: the model pass takes that model in closed form.
void distribution_free_pass(Run& run, OneGroupPhase& s) {
  if (s.skip || run.BWVARS.IADF <= 1) return;
  listing_switch(run) = std::abs(listing_switch(run));
  if (s.independence) listing_switch(run) = -listing_switch(run);
  int pass = 0, lim = 0, restart = 0;
  PREADF(run, pass, s.a.CE, s.a.StartCE, s.a.Sigma, s.a.Sigma2, lim, restart);
  if (pass != 1 || s.a.FourthMoments == nullptr || s.a.FourthMomentLength <= 0) return;
  MethodPass mp;
  mp.m = s.last + s.stepm;
  mp.method = 4;
  mp.limit = lim;
  mp.stop = false;
  s.adf_sweep = true;
  s.adf_failed = false;
  s.cv_model_weight = run.BWVARS.IANALY == 10 && run.CVSWM != 0;
  s.cv_gamma.clear();
  run.SPECIFICATIONS.KanoCorrection = 0;
  run.HeterogeneousKurtosisMode = 0;
  s.hk_pass = false;
  if (s.kurtosis_run) s.p.ct = nullptr;
  full_pass_setup(run, s);
  if (!pass_setup(run, s, mp)) return;
  if (iteration_loop(run, s, mp) == IterationEnd::Failed) {
    run.NERR += 1;
    return;
  }
  if (s.skip) return;
  natural_bounds(s);
  statistics_stage(run, s, mp);
  if (!s.independence && mcmc_step_reported(run, s, mp, true)) report_block(run, s, mp);
}

}  // namespace

void pls_stage_weights(Run& run, OneGroupPhase& s, int method) {
  EstimationArrays& a = s.a;
  model_sigma(run, s.p.g, a.Sigma, run.IterationCount, s.correlation_model);
  int code = 0;
  double lnsigma = 0.0;
  int type = method;
  if (run.TECH.PLSMOD == 12 && !s.pls_W0.empty()) {
    std::copy(s.pls_W0.begin(), s.pls_W0.end(), a.W);
    std::vector<int> pivots(static_cast<std::size_t>(s.NV) + 1);
    std::vector<double> sweep(2 * static_cast<std::size_t>(s.NV) + 2);
    double det = 0.0;
    INVSYM(run, s.NV, a.W, {pivots.data(), sweep.data(), sweep.data() + s.NV}, run.TECH.TOL,
           run.IterationCount, "W_CFUNCT", lnsigma, det, code);
    if (code != 0) std::fill(a.W, a.W + s.NV2, 0.0);
    type = -1;
  }
  WSIGMA(run, 1, FitMoments{a.Sigma, a.W, a.S}, type, run.IterationCount > 0 ? run.IterationCount : -1,
         lnsigma, code, KernelWork{s.p.IWORK, s.p.FWORK});
  if (type == 3) run.LogDetSigma[0] = lnsigma;
}

bool composite_estimates(Run& run, OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  std::vector<double> sd;
  if (a.StandardDeviations != nullptr) {
    sd.assign(a.StandardDeviations, a.StandardDeviations + s.NV);
  } else {
    for (int i = 1; i <= s.NV; ++i) sd.push_back(std::sqrt(std::fabs(a.S[i * (i + 1) / 2 - 1])));
  }
  if (!CALPLSC(run, s.p.g, a.S, sd.data(), s.pls_P)) return false;
  if (run.TECH.PLSMOD == 12) {
    s.pls_W0.assign(static_cast<std::size_t>(s.NV2), 0.0);
    WGTPLS2(run, a.ISG, a.ISB, a.CE, a.S, s.pls_P, s.pls_W0.data());
  }
  return true;
}

void natural_bounds(OneGroupPhase& s) {
  if (!s.bounds_reduced) return;
  XPNDP(s.reduced, s.a.PMIN, s.a.PMAX);
  s.bounds_reduced = false;
}

bool phase_memory(Run& run, const EstimationArrays& a, bool independence, bool short_of_work) {
  const long long LEN = run.WORK.LEN();
  const long long needed = 1 + a.MemoryReserve + LEN - a.FreeWords;
  // A MIXTURE= run shows its requirement in its first iteration only.
  if (run.SIMINF.CURREP <= 1 && run.MixtureRun.iteration <= 1 && (needed > LEN || !independence)) {
    report_blank(run);
    report_blank(run);
    report(run, "  3RD STAGE OF COMPUTATION REQUIRED " + edit_words(needed, 9) + " WORDS OF MEMORY.");
    report(run, "  PROGRAM ALLOCATED " + edit_words(LEN, 9) + " WORDS");
  }
  if (needed > LEN || short_of_work) {
    report_blank(run);
    report_blank(run);
    report(run, "  INSUFFICIENT MEMORY, PROGRAM TERMINATED");
    run.NERR += 1;
    return false;
  }
  return true;
}

void singular_matrix_box(Run& run, int group) {
  report_blank(run);
  report_blank(run);
  std::string stars(1, ' '), side(" *");
  stars.append(78, '*');
  side.append(76, ' ');
  side += '*';
  report(run, stars);
  report(run, side);
  report(run, " * COVARIANCE MATRIX HAS A NON-POSITIVE DETERMINANT.  ESTIMATION IS ABORTED.  *");
  if (group > 0)
    report(run, " * THE MATRIX IS FROM GROUP" + edit_I(group, 3) + "." + std::string(47, ' ') + "*");
  report(run, side);
  report(run, stars);
}

void SAVE3S(Run& run, EstimationArrays& a) {
  RECVAR(run, 1, nullptr, 0);
  run.IGROUP = 1;
  OneGroupPhase s(run, a);
  if (phase_entry(run, s)) {
    rm_pass_regressions(run, RmPassArrays{a.Labels, a.CE, a.ISP, a.ISG, a.C});
    bool ended = false;
    for (int m = s.first; m <= s.last && !ended; m += s.stepm)
      if (!s.skip) ended = !method_passes(run, s, m);
    if (!ended) distribution_free_pass(run, s);
    if (!ended && run.NERR == 0) model_bootstrap(run, s);
  }
  phase_exit(run, s);
}

}  // namespace zav
