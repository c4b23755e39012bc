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
#include "datain/sample_moments.h"
#include "estimation/pass_context.h"
#include "factor/factor.h"
#include "model/correlation_structure_errors.h"
#include "model/implied_moments.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/data_scratch_layout.h"
#include "report/labels.h"
#include "report/number_fields.h"
#include "report/report_driver.h"
#include "report/technical_data_file.h"
#include "robust/fit_statistics.h"
#include "robust/gfi.h"
#include "robust/independence_chisquare.h"

namespace zav {

namespace {

// The phase's own scratch unit (the data as read); unit 19 belongs to the
// driver's model state.
constexpr int kPhaseScratchUnit = 41;

const char* route_not_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  if (run.MissingMode == kMissingML) return "MISSING=ML";
  // Correlation structures are estimated by GLS and ML without means;
  // their LS sandwich, robust, elliptical and distribution-free statistics,
  // and the ridge form, are not.
  if (b.IANALY == 3) return "CORRELATION STRUCTURES";
  if (b.IANALY == 2 || run.CorrelationStructureCount > 0) {
    const bool elliptical = run.KKELS == 1 || run.KKEGL == 1 || run.KKEML == 1;
    if (b.IANALY != 2 || run.ITI < 2 || run.JROBST > 0 || elliptical || b.IADF > 1 ||
        run.SmoothingMode == 2 || run.CaseWeighting < 0)
      return "CORRELATION STRUCTURES";
  }
  // The analyses of means and raw moments (MOMENT, AM, CV, RA, RM) are
  // estimated, but for the CV weight matrix of the estimation.
  if (b.IANALY == 10 && run.CVSWM != 0) return "CV WEIGHT MATRIX";
  // The R, C and L letters of a CV or RM structure take their free
  // parameters from regressions on the data (RMREGR2, CEMEAN) and iterate
  // no further: without those regressions the start values would be
  // reported as estimates.
  {
    const CvRmSettingsRecord& cv = run.CvRmSettings;
    if (b.IANALY >= 10 && b.IANALY <= 12 && (cv.CvR || cv.RmR || cv.CvC || cv.RmC || cv.CvL || cv.RmL))
      return "RM REGRESSIONS";
  }
  if (b.CategoricalList[kMaxListVariables] > 0) return "THRESHOLDS OF CATEGORICAL VARIABLES";
  if (b.IADF > 1 && (b.NCASES >= b.NV2 || run.ADFSIZ == 0)) return "AGLS";
  if (run.FProductCount > 0 || run.VProductCount > 0 || run.TECH.MODERA != 0)
    return "INTERACTION AND MODERATION MODELS";
  if (run.ConstraintOptimizerSwitch != 0) return "NONLINEAR CONSTRAINTS";
  if (run.REDGRD != 0 && run.JNCON > 0) return "OP=REDUCED";
  if (run.TECH.PLSMOD > 0) return "PLS";
  // Heterogeneous kurtosis is estimated for covariances and for means
  // (ANALYSIS=MOMENT), not for the other analyses.
  if (run.KanoCorrection > 0 && b.IANALY > 1) return "HETEROGENEOUS KURTOSIS";
  if (run.ISEOPT != 1 || run.InformationKind != 1) return "OBSERVED OR EXACT INFORMATION";
  return nullptr;
}

// The current group seen as its measured variables alone, the constant
// V999 (the last independent V) left out, for the routines that take
// their order from BWVARS; restored when the view ends.
class CovarianceOnly {
 public:
  CovarianceOnly(Run& run, bool active) : b_(run.BWVARS), active_(active) {
    if (!active_) return;
    nv_ = b_.NV;
    niv_ = b_.NIV;
    nv2_ = b_.NV2;
    kind_ = b_.IANALY;
    b_.NV -= 1;
    b_.NIV -= 1;
    b_.NV2 = b_.NV * (b_.NV + 1) / 2;
    b_.IANALY = 0;
  }
  ~CovarianceOnly() {
    if (!active_) return;
    b_.NV = nv_;
    b_.NIV = niv_;
    b_.NV2 = nv2_;
    b_.IANALY = kind_;
  }
  CovarianceOnly(const CovarianceOnly&) = delete;
  CovarianceOnly& operator=(const CovarianceOnly&) = delete;

 private:
  BWVarsRecord& b_;
  bool active_;
  std::int32_t nv_ = 0, niv_ = 0, nv2_ = 0, kind_ = 0;
};

bool replication_run(const Run& run) {
  return run.SimPresent || (run.ClusterVariable > 0 && run.MultilevelMode <= 1 && run.WTSWC == 0) ||
         run.LoopCount > 1;
}

// The listing switch (OUTFLG item 18), made negative for passes that print
// nothing.
std::int32_t& listing_switch(Run& run) { return run.item(OUT_LISTING); }

// The group's raw cases for the /SAVE file, read back from the data
// scratch file the case loop wrote. The case records stay in their own
// column order (the report maps them to the saved order) and the cases in
// input order.
struct SavedCases {
  std::vector<double> X, means, sds, table;
  std::vector<std::int32_t> numbers, pattern_ends;
  SaveDataInput in;
};

bool save_requested(const Run& run) {
  const SaveOptions& o = run.SAVOPT;
  return o.SVCONT > 0 || o.SVFSCO > 0 || o.SVPOST != 0 || o.SVSIMS != 0 || o.SVQUAS != 0 || o.SVGUTT > 0;
}

// False when the group has no raw data or its records cannot be read (the
// reader then writes its error).
bool read_saved_cases(Run& run, SavedCases& s, const double* S) {
  const BWVarsRecord& b = run.BWVARS;
  const int unit = run.IOUNIT.scratch29;
  if (run.INDATA != 3 || !run.units.is_open(unit)) return false;
  const int ianaly = b.IANALY;
  const int nvt = b.NV + (ianaly == 10 || ianaly == 11 ? 1 : 0);
  const int nv = b.NCASEV;
  const DataScratchLayout layout = data_scratch_layout(run, true, nv, nvt, 0);
  // READDA sets the case count of the run; the report keeps the one the
  // data pass settled (the cases of positive weight).
  const std::int32_t kept_cases = run.KNNN;
  GroupDataArea area;
  area.nvt = area.nvm = nvt;
  area.nv = nv;
  area.want_categorical = false;
  // A first reading for the number of cases, then the reading into place.
  run.units.rewind(unit);
  READDA(run, area, unit);
  const int N = area.ncases, patterns = area.npatterns;
  if (area.ok && N > 0) {
    s.X.assign(static_cast<std::size_t>(N) * std::max(layout.case_columns, 1), 0.0);
    s.means.assign(static_cast<std::size_t>(std::max(nvt, 1)), 0.0);
    s.table.assign(static_cast<std::size_t>(std::max(nvt, 1)) * layout.statistics_columns, 0.0);
    area = GroupDataArea{};
    area.nvt = area.nvm = nvt;
    area.nv = nv;
    area.ld = N;
    area.want_categorical = false;
    area.cases = s.X.data();
    area.means = s.means.data();
    area.statistics = layout.statistics ? s.table.data() : nullptr;
    if (layout.labels) {
      s.numbers.assign(static_cast<std::size_t>(N), 0);
      area.labels = s.numbers.data();
    }
    if (layout.patterns) {
      area.pattern_words = std::max<int>(b.NCASEB, (nv + 29) / 30);
      s.pattern_ends.assign(static_cast<std::size_t>(std::max(patterns, 1)), 0);
      area.pattern_ends = s.pattern_ends.data();
    }
    run.units.rewind(unit);
    READDA(run, area, unit);
  }
  run.units.rewind(unit);
  run.KNNN = kept_cases;
  if (!area.ok || N <= 0) return false;
  // Row r of the univariate table is case-record variable order[r]; its
  // second column holds the standard deviations.
  const int listed = b.NDV + b.NIV + std::max(b.AuxiliaryList[kMaxListVariables], 0) + 1;
  std::vector<int> selection(static_cast<std::size_t>(std::max(nvt, listed)), 0), order(selection.size(), 0);
  SETDAX(run, selection.data());
  SORTIV(selection.data(), nvt, order.data());
  s.sds.assign(static_cast<std::size_t>(std::max(nvt, 1)), 0.0);
  if (layout.statistics)
    for (int r = 0; r < nvt; ++r)
      if (order[r] >= 1 && order[r] <= nvt) s.sds[order[r] - 1] = s.table[static_cast<std::size_t>(nvt) + r];
  s.in.X = s.X.data();
  s.in.cases = N;
  s.in.columns = nv;
  // The constant V999 of a mean structure is a measured variable of the
  // model but no column of the case records.
  s.in.measured = b.NVOBS;
  s.in.means = s.means.data();
  s.in.sds = s.sds.data();
  s.in.cov = S;
  s.in.sample_size = b.NCASES;
  // Incomplete data are held sorted by pattern; the input case numbers
  // put them back into input order (when every held case has one).
  if (layout.patterns && patterns > 0 && area.npatterns == patterns && !s.numbers.empty() &&
      std::all_of(s.numbers.begin(), s.numbers.end(), [](std::int32_t k) { return k > 0; })) {
    s.in.patterns = patterns;
    s.in.pattern_end = s.pattern_ends.data();
    s.in.input_numbers = s.numbers.data();
  }
  s.in.pairwise = run.MissingMode == kMissingPair;
  // The one-group report runs once per method outside replications: each
  // call writes the whole file.
  s.in.first_call = true;
  s.in.last_call = true;
  return true;
}

// BINPROB after a CV, RA or RM fit: the fitted moments are the residual
// Sigma - S (as WSIGMA left it) plus S; the values are kept in the group's
// CV/RM record for the report.
void binary_probabilities(Run& run, const EstimationArrays& a) {
  const BWVarsRecord& b = run.BWVARS;
  CvRmSettingsRecord& cv = run.CvRmSettings;
  const int NV2 = b.NV2, r = std::max(b.NVOBS, 1);
  std::vector<double> fitted(static_cast<std::size_t>(NV2));
  for (int k = 0; k < NV2; ++k) fitted[k] = a.Sigma[k] + a.S[k];
  std::vector<std::int32_t> order(static_cast<std::size_t>(r) + 1);
  for (int i = 0; i <= r; ++i) order[i] = i + 1;
  if (cv.FittingOrder.size() >= static_cast<std::size_t>(r))
    std::copy(cv.FittingOrder.begin(), cv.FittingOrder.begin() + r, order.begin());
  std::vector<double> prob(static_cast<std::size_t>(r) + 1, 0.0), before(static_cast<std::size_t>(r), 0.0);
  std::vector<std::int32_t> list(static_cast<std::size_t>(b.NV) + 1),
      perm(static_cast<std::size_t>(b.NV) + 1);
  BINPROB(run, fitted.data(), order.data(), a.Sigma, a.S, a.ISP, a.ISG, a.CE, prob.data(), before.data(),
          list.data(), perm.data());
  const int g = std::max(r - cv.ProductTerms, 0);
  cv.BinaryProbabilities.assign(prob.begin(), prob.begin() + g + 1);
  if (cv.QSuffix)
    cv.BinaryUntransformed.assign(before.begin(), before.begin() + g);
  else
    cv.BinaryUntransformed.clear();
}

}  // namespace

void SAVE3S(Run& run, EstimationArrays& a) {
  BWVarsRecord& b = run.BWVARS;
  RECVAR(run, 1, nullptr, 0);
  run.IGROUP = 1;
  const int NV = b.NV, NV2 = b.NV2, NP = run.JLPGB, NCON = run.JNCON;
  const int NB = NP + NCON + 1;
  const long long NBP = static_cast<long long>(NB) * (NB + 1) / 2;
  const int unit1 = run.IOUNIT.job_scratch;
  const bool independence = run.IndependencePass;
  const bool skip_runs = replication_run(run);
  if (independence) listing_switch(run) = -std::abs(listing_switch(run));

  // Work area.
  PassContext p;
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
  {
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
  }
  double* scratch = p.PRODUCTS + gradient_products_size(run);
  // A correlation structure (ANALYSIS=CORRELATION): the model moments keep
  // a unit diagonal by solving for the error parameters, and the function,
  // gradient and information carry the correction terms of the diagonal.
  const bool correlation_model = b.IANALY == 2;
  const bool correlation_terms = correlation_model && run.CorrelationStructureCount > 0;
  CorrectionTerms correlation_ct;
  std::vector<double> ct_ccor, ct_gcor, ct_x, ct_delta, ct_d, ct_e, ct_work;
  if (correlation_terms) {
    ct_ccor.assign(NV2, 0.0);
    ct_gcor.assign(NV, 0.0);
    ct_x.assign(static_cast<std::size_t>(NV) * std::max(NP, 1), 0.0);
    ct_delta.assign(static_cast<std::size_t>(NV2) * std::max(NP, 1), 0.0);
    ct_d.assign(static_cast<std::size_t>(NV) * std::max(b.N, 1), 0.0);
    ct_e.assign(static_cast<std::size_t>(NV) * std::max(b.M, 1), 0.0);
    ct_work.assign(static_cast<std::size_t>(NV) * NV * (NP + 1), 0.0);
    correlation_ct.Ccor = ct_ccor.data();
    correlation_ct.gcor = ct_gcor.data();
    correlation_ct.X = ct_x.data();
    p.ct = &correlation_ct;
  }
  // Heterogeneous kurtosis (HKGLS, HKRLS): W = (K o S)^-1, or (K o Sigma)^-1
  // rebuilt at every evaluation, with K from the variables' kurtosis
  // factors, and the function less the kurtosis terms 1/4 u' Chk u. Its
  // gradient and information take the terms' own derivatives: with W and
  // Chk held, d(1/4 u' Chk u) = 1/2 u' Chk du and du_k = -(t1_k, t2_k), so
  // CGSTAR and CH receive Chk / 2. The LS pass of the same job is not
  // weighted (see the method loop).
  const std::int32_t kano = run.KanoCorrection;
  const bool kurtosis_run = kano > 0 && a.HKFactors != nullptr;
  CorrectionTerms kurtosis_ct, kurtosis_derivatives;
  std::vector<double> hk_pairs, hk_delta, hk_d, hk_e, hk_work, hk_mean_weight;
  if (kurtosis_run) {
    hk_pairs.assign(2 * static_cast<std::size_t>(std::max(NP, 1)), 0.0);
    hk_delta.assign(static_cast<std::size_t>(NV2) * std::max(NP, 1), 0.0);
    hk_d.assign(static_cast<std::size_t>(NV) * std::max(b.N, 1), 0.0);
    hk_e.assign(static_cast<std::size_t>(NV) * std::max(b.M, 1), 0.0);
    hk_work.assign(3 * static_cast<std::size_t>(NV) * NV + 3 * static_cast<std::size_t>(NV) + 3, 0.0);
    kurtosis_ct.v = a.HKFactors;
    kurtosis_ct.pairs = hk_pairs.data();
    p.FWORK = hk_work.data();
    if (moment_form(run)) {
      hk_mean_weight.assign(static_cast<std::size_t>(NV2), 0.0);
      kurtosis_ct.mean_weight = hk_mean_weight.data();
    }
  }
  bool hk_pass = false;
  const long long scratch_room = a.WorkLength - (scratch - a.Work);

  run.IterationCount = 0;
  // The independence model's degrees of freedom as the fit statistics
  // settled them, for the fit summary of the report.
  int independence_df = 0;
  bool record_written = false;
  const int p_vars = NV;

  auto exit_phase = [&]() {
    if (record_written) {
      run.units.rewind(kPhaseScratchUnit);
      std::vector<unsigned char> rec;
      if (run.units.read_unformatted(kPhaseScratchUnit, rec)) {
        const std::size_t off = static_cast<std::size_t>(p_vars + NV2) * sizeof(double);
        if (NV2 > 0 && rec.size() >= off + NV2 * sizeof(double))
          std::memcpy(a.W, rec.data() + off, NV2 * sizeof(double));
      }
    }
    run.units.close(kPhaseScratchUnit, CloseStatus::Delete);
    listing_switch(run) = std::abs(listing_switch(run));
    run.KanoCorrection = kano;
    run.HeterogeneousKurtosisMode = 0;
  };

  run.units.open(kPhaseScratchUnit, "", UnitStatus::Scratch, UnitForm::Unformatted);

  // PRESTP once on the start values.
  int NPC = 0, NSTEP = 0, NCORNER = 0;
  bool ok = true;
  PRESTP(run, a.H, a.C, a.CC, a.CE, a.PMIN, a.PMAX, a.DELTA, a.INN, a.KD, p.DIAG, p.TOLER, p.ROW, NP, NCON,
         NPC, NSTEP, NCORNER, ok, run.TECH.TOL);

  // Memory.
  const long long LEN = run.WORK.LEN();
  const long long needed = 1 + a.MemoryReserve + LEN - a.FreeWords;
  if (run.SIMINF.CURREP <= 1 && (needed > LEN || !independence)) {
    report_blank(run);
    report_blank(run);
    report(run, "  3RD STAGE OF COMPUTATION REQUIRED " + edit_words(needed, 9) + " WORDS OF MEMORY.");
    report(run, "  PROGRAM ALLOCATED " + edit_words(LEN, 9) + " WORDS");
  }
  if (needed > LEN || scratch_room < 0) {
    report_blank(run);
    report_blank(run);
    report(run, "  INSUFFICIENT MEMORY, PROGRAM TERMINATED");
    run.NERR += 1;
    exit_phase();
    return;
  }
  const char* route = route_not_built(run);
  if (route == nullptr && kano > 0 && !kurtosis_run) route = "HETEROGENEOUS KURTOSIS";
  if (route != nullptr) {
    report(run, std::string(" *** ESTIMATION BY ") + route + " IS NOT AVAILABLE IN THIS VERSION.");
    run.NERR += 1;
    exit_phase();
    return;
  }

  // Sample sizes of the variables.
  bool skip = false;
  if (run.MissingMode > 1 && !independence && a.VariableSampleSizes) {
    for (int i = 0; i < p_vars && !skip; ++i) {
      if (a.VariableSampleSizes[i] >= 2.0) continue;
      skip = skip_runs;
      if (SHOWMSG(run, 1, 18)) {
        report_blank(run);
        report(run, " *** ERROR *** THE SAMPLE SIZE OF ONE OR MORE VARIABLES IS LESS THAN 2.");
      }
      if (!skip) {
        run.NERR += 1;
        exit_phase();
        return;
      }
    }
  }

  // The means of the scratch record, the constant's set to 1. The
  // chain-head exchange of a structure-3 fit in a computed order needs no
  // CVAMU3 here: BENWEE writes the group's data records with the means in
  // the order of the rewritten lists, and nothing of this phase reads the
  // record's means.
  std::vector<double> means(static_cast<std::size_t>(std::max(p_vars, 1)), 0.0);
  if (a.Means) std::copy(a.Means, a.Means + p_vars, means.begin());
  if (constant_in_variables(b.IANALY) && p_vars > 0) means[static_cast<std::size_t>(p_vars - 1)] = 1.0;

  // The data as read, kept on the scratch unit.
  {
    std::vector<double> rec;
    rec.reserve(p_vars + 2 * NV2 + a.FourthMomentLength);
    rec.insert(rec.end(), means.begin(), means.begin() + p_vars);
    rec.insert(rec.end(), a.S, a.S + NV2);
    rec.insert(rec.end(), a.W, a.W + NV2);
    if (a.FourthMoments) rec.insert(rec.end(), a.FourthMoments, a.FourthMoments + a.FourthMomentLength);
    run.units.write_unformatted(kPhaseScratchUnit, rec.data(), rec.size() * sizeof(double));
    record_written = true;
  }
  // The weight vector as it came in (the regularised matrix of RGLS).
  std::vector<double> entry_w(a.W, a.W + NV2);

  // Determinant of S.
  double det = 0.0, logdet = 0.0;
  int info = 0;
  {
    std::vector<double> dwork(NV2 + NV + 1);
    DPPDET(run, a.S, NV, "SMPLCOVA", dwork.data(), det, logdet, info);
  }
  run.LogDetS[0] = logdet;
  const bool singular = info != 0 || !(det > 0.0);
  if (listing_switch(run) == 1 && info == 0 && !independence) {
    report_blank(run);
    report(run, "  DETERMINANT OF INPUT MATRIX IS " + edit_E(det, 13, 5));
  }

  // Parameter names.
  if (a.ParameterNames) {
    int count = 0;
    DBLAB(run, 1, a.ISP, a.ParameterNames, count, b.N, b.N, b.N);
    DBLAB(run, 2, a.ISG, a.ParameterNames, count, b.M, b.M, b.N);
    DBLAB(run, 3, a.ISB, a.ParameterNames, count, b.M, b.M, b.M);
  }
  run.ModelStatistics.FitMultiplier = run.GroupDivisor;

  const int first = run.ITI, last = run.ITF, stepm = std::max(run.ITM, 1);
  int evaluation_mode = 0;
  // The central residual and weight of a moment-form group (LS, GLS).
  const bool central_means = moment_form(run);
  std::vector<double> central_r, central_w, central_work;
  if (central_means) {
    central_r.assign(NV2, 0.0);
    central_w.assign(NV2, 0.0);
    central_work.assign(2LL * NV2 + NV, 0.0);
  }
  // The constant among the variables: its own moment is no datum.
  const bool constant_variable = constant_in_variables(b.IANALY);

  for (int m = first; m <= last; m += stepm) {
    if (skip) continue;
    int method = m;
    int elliptical = 0;
    // HK= weights GLS and ML (HKGLS, HKRLS); an LS pass, and the ML
    // evaluation of its solution, run as without it.
    hk_pass = kurtosis_run && m >= 2;
    run.KanoCorrection = kurtosis_run && m == 1 ? 0 : kano;
    run.HeterogeneousKurtosisMode = hk_pass ? kano : 0;
    if (kurtosis_run) p.ct = hk_pass ? &kurtosis_ct : nullptr;
    int limit = run.KanoCorrection > 0 ? run.TECH.ITRHET : run.TECH.ITENOR;
    bool stop = false;
    if (singular && (m == 2 || m == 3)) {
      skip = skip_runs;
      if (skip) {
        if (!independence) {
          report(run, " *** BECAUSE OF A SINGULAR COVARIANCE MATRIX, PARAMETERS ARE");
          report(run, "     NOT CALCULATED FOR THIS GROUP OR LOOP.");
        }
        continue;
      }
      if (independence) continue;
      report_blank(run);
      report_blank(run);
      std::string stars(1, ' '), side(" *");
      stars.append(78, '*');
      side.append(76, ' ');
      side += '*';
      report(run, stars);
      report(run, side);
      report(run, " * COVARIANCE MATRIX HAS A NON-POSITIVE DETERMINANT.  ESTIMATION IS ABORTED.  *");
      report(run, side);
      report(run, stars);
      run.NERR += 1;
      exit_phase();
      return;
    }

    bool full_setup = true;
    for (;;) {  // the passes of method m
      if (full_setup) model_sigma(run, p.g, a.Sigma, run.IterationCount, correlation_model);
      full_setup = false;
      // Pass set-up.
      for (int i = 0; i < NP; ++i) {
        a.INN[i] = 20;
        if (a.Flags) a.Flags[i] = 0;
      }
      if (independence) listing_switch(run) = -std::abs(listing_switch(run));
      if (method == 2 && run.RGLSSW != 0) std::copy(entry_w.begin(), entry_w.end(), a.W);
      {
        double lnsigma = 0.0;
        int code = 0;
        WSIGMA(run, 1, a.Sigma, a.S, method, run.IterationCount > 0 ? run.IterationCount : -1, lnsigma, a.W,
               code, p.IWORK, p.FWORK, hk_pass ? &kurtosis_ct : nullptr);
        if (method == 3) run.LogDetSigma[0] = lnsigma;
      }
      if (correlation_terms) {
        correlation_ct.method = method;
        ANLCOR(run, 1, a.Sigma, a.S, a.W, nullptr, method, correlation_ct, p.IWORK, p.FWORK);
      }
      if (correlation_model) {
        int flagged = 0;
        if (a.Flags) DIRFLG(run, a.Flags, a.ISP, a.ISG, flagged, stop);
        INNFIX(run, a.ISP, a.ISG, a.ISB, a.CE, a.INN, nullptr, nullptr, a.PMIN, 0);
      }
      PRESTP(run, a.H, a.C, a.CC, a.CE, a.PMIN, a.PMAX, a.DELTA, a.INN, a.KD, p.DIAG, p.TOLER, p.ROW, NP,
             NCON, NPC, NSTEP, NCORNER, ok, run.TECH.TOL);
      if (run.NERR > 0) {
        exit_phase();
        return;
      }
      stop = stop || limit < 1 || NP < 1;
      p.ncon = NCON;
      if (evaluation_mode == 0) {
        run.IterationCount = 0;
        p.criterion = run.TECH.CONVCR;
      } else {
        p.criterion = 1.0e30f;
      }
      if (elliptical) {
        const double k = run.EllipticalKappa[0];
        p.ell_a = 1.0 / (k + 1.0);
        p.ell_delta = k / ((4.0 * (k + 1.0) + 2.0 * NV * k) * (k + 1.0));
      } else {
        p.ell_a = 1.0;
        p.ell_delta = 0.0;
      }
      p.method = method;
      p.limit = std::min(limit, p.history_limit);
      p.elliptical = elliptical;

      // Iteration loop. The final evaluation turn pivots every estimable
      // parameter with the bounds widened, so its codes no longer say which
      // parameters the iterations held at a bound. The final codes keep the
      // bound codes (the condition codes and the fit counts read them); the
      // working codes stay as the evaluation left them, matching the swept
      // information matrix whose signs SCHINV fixes.
      bool failed = false;
      bool iterated = false;  // a converging turn has filled the final codes
      auto keep_bound_codes = [&] {
        for (int i = 0; i < NB; ++i) {
          const std::int32_t held = a.INN[NB + i];
          const bool bound = i < NP && (std::abs(held) == 21 || std::abs(held) == 22);
          if (!bound) a.INN[NB + i] = a.INN[i];
        }
      };
      for (;;) {
        if (run.IterationCount > 0 && !stop) {
          if (!skip_runs) {
            DRAW(run, 0, 0,
                 "Iteration : " + edit_I(run.IterationCount, 4) +
                     " Function : " + CONV(run, p.history(2, run.IterationCount), 7, 5));
          } else if (run.IterationCount == 1 && independence &&
                     (run.SIMINF.REPLICATION > 1 || run.LoopCount > 1)) {
            // One line per replication instead of the iteration lines.
            DRAW(run, 0, 0, "Simulation proceeding, in replication :" + edit_I(run.SIMINF.CURREP, 7) + "  ");
          }
        }
        run.IterationCount += 1;
        std::fill(a.H, a.H + NBP, 0.0);
        for (int i = 0; i < NP; ++i) a.INN[i] = 20;
        // Gradient and information of the normal-theory function. The LS
        // and GLS functions of a moment-form group are defined on the
        // central moments (see FUNVL), so their derivatives are taken in
        // that form; ML works on the raw moment matrix as it is.
        if (correlation_terms) {
          // The error parameters are functions of the others: their
          // derivative columns are zero and, while iterating, they are
          // left out of the step.
          DERIV(run, p.g, true, a.KD, ct_delta.data(), ct_d.data(), ct_e.data(), true, !stop && !independence,
                a.INN, NV2);
          ANLCOR(run, 4, a.Sigma, a.S, a.W, ct_delta.data(), method, correlation_ct, p.IWORK, p.FWORK);
          CORGRD(run, a.Sigma, a.W, ct_delta.data(), correlation_ct, 0.5f, ct_work.data(), a.GST, a.H, 0,
                 method);
        } else if (hk_pass) {
          // The kurtosis terms at the current estimates (W as the last
          // evaluation left it) and their pairs from the derivatives.
          DERIV(run, p.g, true, a.KD, hk_delta.data(), hk_d.data(), hk_e.data(), false, false, a.INN, NV2);
          double lnsigma = 0.0;
          int code = 0;
          WSIGMA(run, 3, a.Sigma, a.S, method, run.IterationCount, lnsigma, a.W, code, p.IWORK, p.FWORK,
                 &kurtosis_ct, hk_delta.data());
          kurtosis_derivatives = kurtosis_ct;
          for (double& c : kurtosis_derivatives.Chk) c *= 0.5;
          if (central_means) {
            // The central form with the constant's corner 0: W weights the
            // covariance block alone, the means take their own weight.
            central_moment_form(run, method, a.Sigma, a.S, a.W, central_r.data(), central_w.data(),
                                central_work.data());
            central_w[NV2 - 1] = 0.0;
            CGSTAR(run, p.g, central_r.data(), central_w.data(), a.GST, p.TRACE, p.PRODUCTS,
                   &kurtosis_derivatives, true);
          } else {
            CGSTAR(run, p.g, a.Sigma, a.W, a.GST, p.TRACE, p.PRODUCTS, &kurtosis_derivatives);
          }
        } else if (central_means && method != 3) {
          central_moment_form(run, method, a.Sigma, a.S, a.W, central_r.data(), central_w.data(),
                              central_work.data());
          CGSTAR(run, p.g, central_r.data(), central_w.data(), a.GST, p.TRACE, p.PRODUCTS, nullptr, true);
        } else {
          CGSTAR(run, p.g, a.Sigma, a.W, a.GST, p.TRACE, p.PRODUCTS);
        }
        if (!correlation_terms) {
          for (int i = 0; i < NP; ++i) a.GST[i] = -a.GST[i] * 0.5;
          CH(run, p.PRODUCTS, a.H, 0, 0.5f, hk_pass ? &kurtosis_derivatives : nullptr);
        }
        if (elliptical) {
          const double c = CTWSS(run, method, a.W, a.Sigma);
          ELLCOR(a.H, a.GST, NP, p.ell_delta, c, p.TRACE, p.ell_a, 0);
        }
        // The LS sandwich: the middle matrix 1/2 tr(Sigma dS_a Sigma dS_b)
        // at the LS estimates, from scratch copies.
        if (evaluation_mode == 1 && a.LsStandardErrors) {
          const long long need = static_cast<long long>(NV2) * 2 + gradient_products_size(run) +
                                 static_cast<long long>(NP) * (NP + 1) + 2LL * NB + NBP;
          if (need + NBP <= scratch_room) {
            // The ML information at the LS estimates, kept for the
            // information file.
            std::copy(a.H, a.H + NBP, scratch);
            double* sig = scratch + NBP;
            double* zero = sig + NV2;
            double* prod = zero + NV2;
            double* mid = prod + gradient_products_size(run);
            double* cov = mid + static_cast<long long>(NP) * (NP + 1) / 2;
            double* row = cov + static_cast<long long>(NP) * (NP + 1) / 2;
            double* hinv = row + 2 * NB;
            for (int r = 0; r < NV2; ++r) {
              sig[r] = a.Sigma[r] + a.S[r];
              zero[r] = 0.0;
            }
            // A moment-form group: the LS function is that of the central
            // moments and the means, whose covariance is blockdiag(Sigma_c,
            // 1) in the central derivatives (the sample means independent
            // of the sample covariances, with variance Sigma_c / n).
            if (central_means) {
              MMANDS(nullptr, sig, nullptr, NV, 3);
              for (int j = 0; j < NV - 1; ++j) sig[NV2 - NV + j] = 0.0;
              sig[NV2 - 1] = 1.0;
            }
            std::vector<double> g2(NP + 1), t2(NP + 1);
            CGSTAR(run, p.g, zero, sig, g2.data(), t2.data(), prod, nullptr, central_means);
            CH(run, prod, mid, 0, 0.5f);
            // The augmented moment matrix: its moments are not Wishart.
            // With mu_a = (mu, 1), the last column of Sigma_a, the sample
            // raw moments and means have the covariance of the Wishart
            // form less 2 vech(mu_a mu_a') vech(mu_a mu_a')', the part
            // that the fixed constant takes away; in the middle matrix
            // that is 1/2 (mu_a' dS_a mu_a)(mu_a' dS_b mu_a), and
            // mu_a' dS mu_a = tr(Sigma_a e e' Sigma_a dS) with e the
            // constant's unit vector.
            if (b.IANALY == 9) {
              zero[NV2 - 1] = 1.0;
              CGSTAR(run, p.g, zero, sig, g2.data(), t2.data(), prod);
              for (int i = 0; i < NP; ++i)
                for (int j = 0; j <= i; ++j) mid[i * (i + 1) / 2 + j] -= 0.5 * g2[i] * g2[j];
            }
            HLS(run, mid, cov, hinv, row, a.KD, a.LsStandardErrors, NP, static_cast<int>(NBP),
                a.ParameterNames);
          }
        }
        for (int i = NP; i < NB; ++i) a.INN[i] = 30;
        MINVAL(run, p, run.IterationCount, stop);

        if (run.MinvalStatus == 0 && !stop) continue;
        run.IGROUP = 1;
        if (a.DerivativeMatrix && a.DerivativeD && a.DerivativeE)
          DERIV(run, p.g, true, a.KD, a.DerivativeMatrix, a.DerivativeD, a.DerivativeE, correlation_model,
                false, a.INN, NV2);
        if (evaluation_mode == 1) {
          // ML evaluation at the LS estimates: the ML value and the LS
          // chi-square from it.
          const int k = run.IterationCount;
          const double F = FUNVL(run, 3, a.Sigma, a.W, run.LogDetSigma[0], run.LogDetS[0], a.S, 0, p.FWORK);
          p.history(2, k) = static_cast<float>(p.ell_a * F);
          std::vector<double> ml_gradient(a.GST, a.GST + NB);
          float chi = p.history(2, k);
          run.units.rewind(unit1);
          std::vector<unsigned char> first_record;
          run.units.read_unformatted(unit1, first_record);
          LSCHIS(run, a.H, a.GST, ml_gradient.data(), chi, a.INN, NP, NCON, unit1);
          p.history(2, k + 1) = chi;
          keep_bound_codes();  // over the LS pass's final codes
          method = 1;
          break;
        }
        if (run.MinvalStatus < 2 || limit < 1) {
          if (stop && iterated)
            keep_bound_codes();
          else
            std::copy(a.INN, a.INN + NB, a.INN + NB);
          iterated = !stop;
        }
        if (stop) {
          if (run.IterationCount > 1) run.IterationCount -= 1;
          break;
        }
        if (run.MinvalStatus <= 1) {
          run.MinvalStatus = std::max(run.MinvalStatus, 0);
          stop = true;
          continue;
        }
        // No valid step.
        if (independence) {
          std::copy(a.INN, a.INN + NB, a.INN + NB);
          break;
        }
        skip = skip_runs;
        if (SHOWMSG(run, 1, 20)) {
          report_blank(run);
          report(run, " *** ERROR *** AT ITERATION" + edit_I(run.IterationCount, 4) +
                          " NO VALID STEP COULD BE CALCULATED.");
          report(run, std::string(15, ' ') + "ZAV CANNOT PROCEED.  TRY DIFFERENT PARAMETER START VALUES.");
        }
        if (skip) break;
        if (NP < b.NVOBS) {
          if (SHOWMSG(run, 3, 81)) {
            report_blank(run);
            report(run, " *** NOTE  *** MODEL HAS FEWER FREE PARAMETERS THAN MEASURE VARIABLES.");
            report(run, std::string(15, ' ') + "YOU MAY WANT TO FREE SOME FIXED PARAMETERS.");
          }
        } else if (m != 1) {
          report(run, std::string(15, ' ') + "BETTER START VALUES MAY BE GENERATED BY USING METHOD=LS");
          report(run, std::string(15, ' ') + "WITH RETEST.  SEE RETEST IN THE PRINT SECTION OF THE MANUAL.");
        }
        failed = true;
        break;
      }
      if (failed) {
        run.NERR += 1;
        exit_phase();
        return;
      }

      // Step J: the ML evaluation of an LS solution.
      if (method == 1 && evaluation_mode == 0 && run.LssSwitch == 0 && !skip) {
        run.units.rewind(unit1);
        run.units.write_unformatted(unit1, a.H, static_cast<std::size_t>(NBP) * sizeof(double));
        run.units.write_unformatted(unit1, a.INN, static_cast<std::size_t>(NP + NCON) * sizeof(std::int32_t));
        run.units.write_unformatted(unit1, a.DELTA, static_cast<std::size_t>(NP + NCON) * sizeof(double));
        method = 3;
        evaluation_mode = 1;
        stop = true;
        full_setup = true;
        continue;
      }

      // Statistics after convergence.
      if (!skip) {
        HSAVE(run, a.H, a.DELTA, unit1, static_cast<int>(NBP), scratch, evaluation_mode);
        const float* h2 = &p.history(2, 1);
        double chi;
        if (method != 1)
          chi = static_cast<double>(h2[run.IterationCount - 1]) * run.GroupDivisor;
        else
          chi = h2[run.IterationCount];
        run.ModelStatistics.S(2) = chi;
        run.ModelStatistics.Iterations = run.IterationCount;
        run.ModelStatistics.Convergence = run.MinvalStatus == 1 ? 1 : 0;
        run.units.rewind(unit1);
        run.units.read_unformatted(unit1, a.H, static_cast<std::size_t>(NP) * (NP + 1) / 2 * sizeof(double));
        const int previous_mode = evaluation_mode;
        evaluation_mode = 0;
        SCHINV(run, a.H, a.INN, a.KD, 0);  // the evaluation's codes, as H was swept
        // The error parameters of a correlation structure are determined by
        // the others: no condition code and no variance of their own.
        if (correlation_model) INNFIX(run, a.ISP, a.ISG, a.ISB, a.CE, a.INN + NB, a.H, nullptr, a.PMIN, 1);
        if (b.IANALY >= 10 && b.IANALY <= 12) binary_probabilities(run, a);

        // The fit block: the independence model in closed form when no
        // independence pass has stored its value for this pass and method,
        // then the degrees of freedom, probabilities and indices.
        ModelStatisticsStore& st = run.ModelStatistics;
        const int kind_index = elliptical ? 2 : 1;
        const int method_index = (m - first) / stepm + 1;
        auto cell = [](int v) { return v <= 1 ? 1 : (v == 2 ? 2 : 3); };
        const int s1 = cell(kind_index), s2 = cell(method_index);
        const bool closed = !independence && !(run.IndependenceStore.ChiSquare[s1 - 1][s2 - 1] > 0.0);
        st.SampleSize = b.NCASES;
        st.GroupCount = 1;
        st.FitMultiplier = run.GroupDivisor;
        st.MomentCount = constant_variable ? NV2 - 1 : NV2;
        // GFI-type index and the residual sums. A moment-form group gives
        // them, and the chi-square of the fit indices, for its covariance
        // matrix alone: the central moments of the measured variables, the
        // leading blocks of the packed matrices (the leading block of the
        // inverse of a moment matrix is the inverse of its covariance
        // block, so W serves as it is).
        double q_covariances = 0.0;
        if (NBP + 2LL * NV2 <= scratch_room) {
          double* r = scratch + NBP;
          std::copy(a.Sigma, a.Sigma + NV2, r);
          double* s_used = a.S;
          if (central_means) {
            s_used = central_work.data();
            std::copy(a.S, a.S + NV2, s_used);
            MMANDS(r, s_used, s_used + NV2, NV, 4);
          }
          double lns = run.LogDetS[0], f = 0.0;
          bool singular_gfi = false;
          {
            CovarianceOnly view(run, central_means);
            CGFI(run, method, r, s_used, a.W, nullptr, run.BWVARS.NV, lns, f, false, singular_gfi,
                 [&](int family, const double* R, const double* weight, double ln_sigma, double ln_s) {
                   std::vector<double> e(R, R + run.BWVARS.NV2);
                   // The kurtosis terms of the last evaluation, at the
                   // estimates (central ones for a moment-form group).
                   return FUNVL(run, family, e.data(), weight, ln_sigma, ln_s, s_used, elliptical, p.FWORK,
                                hk_pass ? &kurtosis_ct : nullptr);
                 });
          }
          if (singular_gfi) st.S(3) = kStatisticMark;
          q_covariances = run.GroupDivisor * p.ell_a * f;
        }
        // The criteria of the normal likelihood take Sigma^-1 and ln|Sigma|;
        // HKRLS weights by (K o Sigma)^-1 instead.
        if (!independence && hk_pass && method == 3) {
          std::vector<double> inverse(static_cast<std::size_t>(NV2)), sweep(2 * static_cast<std::size_t>(NV));
          std::vector<int> pivots(static_cast<std::size_t>(NV));
          for (int r = 0; r < NV2; ++r) inverse[r] = a.Sigma[r] + a.S[r];
          double lnsigma = 0.0, determinant = 0.0;
          int code = 0;
          INVSYM(run, NV, inverse.data(), pivots.data(), sweep.data(), sweep.data() + NV, run.TECH.TOL, -1,
                 "W_CFUNCT", lnsigma, determinant, code);
          if (code == 0) AICSUM(run, a.S, inverse.data(), method, 0, lnsigma);
        } else if (!independence) {
          AICSUM(run, a.S, a.W, method, 0, run.LogDetSigma[0]);
        }
        if (closed && NBP + NV2 <= scratch_room) {
          double* r = scratch + NBP;
          for (int q = 0; q < NV2; ++q) r[q] = -a.Sigma[q];
          FITED(run, r, a.S, a.W, run.LogDetS[0], p.ell_a, p.ell_delta, elliptical, run.IterationCount, h2,
                method, 0.0, b.NCASES);
          st.S(2) = chi;
        }
        InfoutArguments ia;
        ia.F = h2[std::max(run.IterationCount, 1) - 1];
        // The LS chi-square has no covariance-only counterpart here: the
        // indices take the method's chi-square, as without means.
        if (central_means) ia.q = method == 1 ? chi : q_covariances;
        ia.status = a.INN + NB;
        ia.free_parameters = NP;
        ia.constraints = NCON;
        ia.gfi_moments = NV2;
        ia.independence_df = NV * (NV - 1) / 2;
        ia.method = method;
        ia.pass_flag = independence ? 1 : 0;
        ia.closed_form = closed;
        ia.selector1 = s1;
        ia.selector2 = s2;
        ia.ls_chisquare = method == 1 ? static_cast<float>(chi) : 0.0f;
        ia.measured_variables = NV;
        ia.factors = b.NDF + b.NIF;
        // The reliability block reads the estimated model and the model
        // moments Sigma = (Sigma - S) + S of the measured variables.
        std::vector<double> model_moments;
        ReliabilityModel rm;
        if (!independence) {
          model_moments.resize(static_cast<std::size_t>(NV2));
          for (int k = 0; k < NV2; ++k) model_moments[k] = a.Sigma[k] + a.S[k];
          rm.ISP = p.g.ISP;
          rm.ISG = p.g.ISG;
          rm.ISB = p.g.ISB;
          rm.PHIR = p.g.PHIR(run);
          rm.PHIR1 = p.g.PHIR1(run);
          rm.GAMR = p.g.GAMR(run);
          rm.GAMR1 = p.g.GAMR1(run);
          rm.BETR = p.g.BETR(run);
          rm.FIXED = p.g.FIXED;
          rm.S = a.S;
          rm.sigma = model_moments.data();
          rm.constant = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
          rm.moments = central_means;
          rm.integer_words = 2LL * std::max(0LL, scratch_room - NBP);
          ia.reliability = &rm;
        }
        (void)previous_mode;
        INFOUT(run, ia);
        independence_df = ia.independence_df;
      }

      // Report block: the printed results of the pass. The report turns the
      // Beta values of CE into the printed sign; the flag records it.
      if (!skip && !independence) {
        const int r = b.NDF + b.NIF, pr = NV + r;
        const long long prr = static_cast<long long>(pr) * (pr + 1) / 2;
        const long long base = NBP + 2LL * NV2 + gradient_products_size(run) +
                               static_cast<long long>(NP) * (NP + 1) + 2LL * NB + NBP;
        const long long need = base + prr + static_cast<long long>(b.M) * b.N + NV2 + 8LL * pr;
        if (need <= scratch_room) {
          double* model_cov = scratch + base;
          double* reduced = model_cov + prr;
          double* residual = reduced + static_cast<long long>(b.M) * b.N;
          char* blank = reinterpret_cast<char*>(residual + NV2);
          std::fill(blank, blank + 8LL * pr, ' ');
          CSIGMA(run, model_cov, p.g.NPRH, p.g.WN, p.g.IPP, p.g.ISP, p.g.PHIR(run), p.g.CNU, p.g.ISG,
                 p.g.GAMR(run), p.g.NGC, p.g.LPGC, p.g.BINV, p.g.IWORK, p.g.ISB, p.g.BETR(run), p.g.FIXED, -1,
                 1, false);
          // The report standardises with the covariances: the moments of all
          // variables centred about V999, the last independent V.
          if (central_means) MMANDS(nullptr, model_cov, nullptr, pr, 1000 + NV + b.NDF);
          model_sigma(run, p.g, a.Sigma2, -1, correlation_model);
          // The technical data file takes the method's results before the
          // report turns the Beta values into the printed sign.
          if (run.item(OUT_PRESENT) > 0 && (run.item(OUT_LAST_METHOD) == 0 || m + stepm > last)) {
            InforArguments ia;
            ia.method = method;
            ia.distribution = elliptical;
            ia.heterogeneous_kurtosis = hk_pass;
            ia.estimates = a.CE;
            ia.gradient = a.GST;
            ia.S = a.S;
            ia.Sigma = a.Sigma2;
            ia.inverse = a.H;
            ia.ls_se = a.LsStandardErrors;
            ia.derivatives = a.DerivativeMatrix;
            ia.names = a.ParameterNames;
            ia.isp = a.ISP;
            ia.isg = a.ISG;
            ia.isb = a.ISB;
            ia.determinant = std::exp(run.LogDetS[0]);
            // A repeated job names the replication and the data set of
            // each block in its heading.
            ia.replication = run.SimPresent ? std::max(run.SIMINF.CURREP, 1) : 1;
            ia.replications = run.SimPresent ? run.SIMINF.REPLICATION : 1;
            ia.loop = run.LoopFlag ? std::max(run.DataPass, 1) : 1;
            ia.loops = run.LoopFlag ? run.LoopCount : 1;
            INFOR(run, ia);
          }
          for (int r2 = 0; r2 < NV2; ++r2) residual[r2] = a.Sigma2[r2] - a.S[r2];
          std::copy(residual, residual + NV2, a.Sigma2);
          for (int i = 1; i <= b.M; ++i)
            for (int k = 1; k <= b.N; ++k)
              reduced[(k - 1) * b.M + (i - 1)] = p.g.CNU[(i - 1) * b.N + (k - 1)];
          OutputArguments oa;
          oa.method = method;
          oa.theory = elliptical;
          oa.isp = a.ISP;
          oa.isg = a.ISG;
          oa.isb = a.ISB;
          oa.phir = p.g.PHIR(run);
          oa.gamr = p.g.GAMR(run);
          oa.betr = p.g.BETR(run);
          oa.phir1 = p.g.PHIR1(run);
          oa.gamr1 = p.g.GAMR1(run);
          oa.betr1 = p.g.BETR1(run);
          oa.reduced_form = b.BOFFD == 1 ? reduced : nullptr;
          oa.cov = a.H;
          oa.ls_se = a.LsStandardErrors;
          oa.status = a.INN + NB;
          oa.constraint_status = a.INN + NB + NP;
          oa.names = a.ParameterNames;
          oa.innfix = correlation_model;
          oa.labels = a.Labels ? a.Labels : blank;
          oa.S = a.S;
          oa.residual = residual;
          oa.model_cov = model_cov;
          oa.factors = r;
          oa.ml_function = method == 3 ? p.history(2, std::max(run.IterationCount, 1)) : 0.0;
          oa.statistics.method_code = method;
          oa.statistics.alpha_history = &p.history(1, 1);
          oa.statistics.function_history = &p.history(2, 1);
          oa.statistics.change_history = &p.history(3, 1);
          oa.statistics.lr_history = &p.history(4, 1);
          oa.statistics.elliptical = elliptical;
          oa.statistics.nfactors = r;
          oa.statistics.labels = oa.labels;
          oa.statistics.measured_variables = NV;
          oa.statistics.independence_df = independence_df;
          SavedCases saved;
          if (save_requested(run) && read_saved_cases(run, saved, a.S)) oa.save = &saved.in;
          oa.raw_analysis = b.IANALY == 10 || b.IANALY == 11 || b.IANALY == 12;
          OutputResults out;
          OUTPUT(run, oa, out);
        }
      }

      // Follow-up decisions: the elliptical pass of this method.
      if (!elliptical) {
        listing_switch(run) = std::abs(listing_switch(run));
        if (independence) listing_switch(run) = -listing_switch(run);
        int pass = 0, restart = 0, new_limit = limit;
        PREELP(run, pass, a.CE, a.StartCE, a.Sigma, a.Sigma2, restart, new_limit, method);
        stop = false;
        if (pass == 1) {
          elliptical = 1;
          limit = new_limit;
          full_setup = restart != 0;
          if (!full_setup) model_sigma(run, p.g, a.Sigma, run.IterationCount, false);
          continue;
        }
      }
      break;
    }
    if (m + stepm <= last) MOVECE(run, a.CE, a.StartCE, 1);
  }

  // The distribution-free pass follows only where the sample allows it;
  // with a sample too small PREADF writes its box and the phase ends.
  if (!skip && b.IADF > 1) {
    int pass = 0, lim = 0, restart = 0;
    PREADF(run, pass, a.CE, a.StartCE, a.Sigma, a.Sigma2, lim, restart);
  }
  exit_phase();
}

}  // namespace zav
