// The one-group phase after convergence: the statistics stage (the
// information matrix saved and swept, the chi-square of the method, the
// fit indices, information criteria, the independence model in closed
// form, the fit block of INFOUT) and the report block (the final model
// moments, the technical data file and the printed report of the pass).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/group_data_reread.h"
#include "datain/sample_moments.h"
#include "estimation/one_group_steps.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/correlation_structure_errors.h"
#include "model/implied_moments.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/codebook.h"
#include "report/data_scratch_layout.h"
#include "report/report_driver.h"
#include "report/symmetric_print.h"
#include "report/technical_data_file.h"
#include "robust/anderson_darling.h"
#include "robust/fit_statistics.h"
#include "robust/gfi.h"
#include "robust/independence_chisquare.h"
#include "robust/satorra_zavezed.h"
#include "tests/tests.h"

namespace zav {

namespace {

// The swept weight of the distribution-free pass: the fourth-order
// moments, or for an interaction model Gamma of its extended moments, whose
// leading block is that of the covariances.
const double* distribution_free_weight(const OneGroupPhase& s) {
  return s.interaction && s.int_distribution_free ? s.int_weight.data() : s.a.FourthMoments;
}

// The distribution-free weight of a group's covariances alone when the
// group has means: the inverse of the covariances' own block of Gamma,
// held swept as the whole weight is (-Gamma^-1, the constant's pairs
// last). It is the Schur complement of the means' block in Gamma^-1, not
// that matrix's leading block. On the thresholds' route of several groups
// the group's thresholds follow its means in the block and join them.
// Empty when the weight is not at hand.
std::vector<double> covariance_weight(Run& run, const OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  const int p = s.NV - 1, m = p * (p + 1) / 2, n = s.NV2 - 1 + s.route_thresholds, k = n - m;
  if (a.FourthMoments == nullptr || a.FourthMomentLength < static_cast<long long>(n) * (n + 1) / 2) return {};
  auto g = [&](int r, int c) {  // Gamma^-1, 1-based
    return -a.FourthMoments[packed_place(r, c)];
  };
  std::vector<double> means_block(static_cast<std::size_t>(k) * (k + 1) / 2);
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= i; ++j) means_block[packed_place(i, j)] = g(m + i, m + j);
  std::vector<int> pivots(static_cast<std::size_t>(k) + 1);
  std::vector<double> w1(static_cast<std::size_t>(k) + 1), w2(static_cast<std::size_t>(k) + 1);
  double logdet = 0.0, determinant = 0.0;
  int code = 0;
  INVSYM(run, k, means_block.data(), {pivots.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "_ADFFIT_",
         logdet, determinant, code);
  if (code != 0) return {};
  // t = (Gamma^-1)_mm^-1 (Gamma^-1)_mc, k x m by columns.
  std::vector<double> t(static_cast<std::size_t>(k) * m, 0.0);
  for (int c = 1; c <= m; ++c)
    for (int i = 1; i <= k; ++i)
      for (int j = 1; j <= k; ++j)
        t[static_cast<std::size_t>(c - 1) * k + i - 1] += means_block[packed_place(i, j)] * g(m + j, c);
  std::vector<double> V(static_cast<std::size_t>(m) * (m + 1) / 2);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= r; ++c) {
      double v = g(r, c);
      for (int i = 1; i <= k; ++i) v -= g(r, m + i) * t[static_cast<std::size_t>(c - 1) * k + i - 1];
      V[packed_place(r, c)] = -v;
    }
  return V;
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
// reader then writes its error). A simulation's generated cases count as
// raw data only where `generated` asks for them (the robust statistics):
// the /SAVE file and the other readers keep to the data the command file
// names.
bool read_saved_cases(Run& run, SavedCases& s, const double* S, bool generated = false) {
  const BWVarsRecord& b = run.BWVARS;
  // A MIXTURE= run keeps its cases on the mixture's case file; only the
  // first group's report of a listed pass saves them, with every case's
  // posteriors in the groups.
  if (run.MixtureState == 1) {
    if (run.SPECIFICATIONS.UnstructuredMixture || run.IGROUP != 1 || run.item(OUT_LISTING) != 1 ||
        !mixture_saved_cases(run, run.IGROUP, b.NVOBS, s.X, s.means, s.sds))
      return false;
    const MixtureHistory& h = run.MixtureRun.history;
    s.in.X = s.X.data();
    s.in.cases = h.cases;
    s.in.columns = b.NCASEV;
    s.in.measured = b.NVOBS;
    s.in.means = s.means.data();
    s.in.sds = s.sds.data();
    s.in.cov = S;
    s.in.sample_size = b.NCASES;
    s.in.posterior = h.posterior.data();
    s.in.posterior_groups = h.K;
    return true;
  }
  const int unit = run.IOUNIT.scratch29;
  const bool generated_cases = generated && run.SPECIFICATIONS.INDATA != 3 && raw_cases_input(run);
  if ((run.SPECIFICATIONS.INDATA != 3 && !generated_cases) || !run.units.is_open(unit)) return false;
  // The data pass files NV means (a CV or RAW analysis adds its constant
  // to the moments only, not to the case records).
  const int nvt = b.NV;
  const int nv = b.NCASEV;
  const DataScratchLayout layout = data_scratch_layout(run, true, nv, nvt, 0);
  // READDA sets the case count of the run; the report keeps the one the
  // data pass settled (the cases of positive weight).
  const std::int32_t kept_cases = run.SPECIFICATIONS.KNNN;
  GroupDataArea area;
  area.nvt = area.nvm = nvt;
  area.nv = nv;
  area.want_categorical = false;
  area.generated_cases = generated_cases;
  // A first reading for the number of cases, then the reading into place.
  rewind_group_file(run, unit, generated_cases);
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
    area.generated_cases = generated_cases;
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
    rewind_group_file(run, unit, generated_cases);
    READDA(run, area, unit);
  }
  run.units.rewind(unit);
  run.SPECIFICATIONS.KNNN = kept_cases;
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
  s.in.pairwise = run.SPECIFICATIONS.MissingMode == kMissingPair;
  // The one-group report runs once per method outside replications: each
  // call writes the whole file.
  s.in.first_call = true;
  s.in.last_call = true;
  return true;
}

// MISSING=ML: the expected means and covariances of the last expectation
// step under the model, and WARNING 41 when a pattern block was singular.
void structured_moments(Run& run, OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  const int P = s.ml.model;
  std::vector<double> means(static_cast<std::size_t>(P) + 1),
      cov(static_cast<std::size_t>(P) * (P + 1) / 2 + 1);
  for (int i = 1; i <= P; ++i) means[i - 1] = s.ml.moment ? a.S[packed_place(P + 1, i)] : s.ml.means[i - 1];
  for (int i = 1; i <= P; ++i)
    for (int j = 1; j <= i; ++j)
      cov[packed_place(i, j)] = a.S[packed_place(i, j)] - (s.ml.moment ? means[i - 1] * means[j - 1] : 0.0);
  std::vector<char> blank(8 * static_cast<std::size_t>(P) + 8, ' ');
  PRMISS(run, a.Labels ? a.Labels : blank.data(), means.data(), cov.data(), P, false, true);
  if (s.ml.singular && SHOWMSG(run, 2, 41)) {
    report_blank(run);
    report(run, " *** WARNING *** LIKELIHOOD RATIO CHI-SQUARE MAY NOT BE");
    report(run, std::string(17, ' ') + "ACCURATE BECAUSE OF A SINGULAR MATRIX.");
  }
}

// The pass counters of the fit routines: the cells of the run's table of
// independence-model chi-squares (pass kind, method index), and whether the
// independence model is taken in closed form, no independence pass having
// stored its value for this pass and method.
struct PassCounters {
  int s1 = 1, s2 = 1;
  bool closed = false;
};

PassCounters pass_counters(const Run& run, const OneGroupPhase& s, const MethodPass& mp) {
  const int kind_index = mp.elliptical ? 2 : 1;
  const int method_index = (mp.m - s.first) / s.stepm + 1;
  auto cell = [](int v) { return v <= 1 ? 1 : (v == 2 ? 2 : 3); };
  PassCounters c;
  c.s1 = cell(kind_index);
  c.s2 = cell(method_index);
  // The independence pass has no thresholds: the thresholds' AGLS pass
  // takes its own independence model in closed form.
  c.closed = !s.independence && (!(run.IndependenceStore.ChiSquare[c.s1 - 1][c.s2 - 1] > 0.0) ||
                                 (mp.method == 4 && s.thresholds > 0));
  return c;
}

// The LS solution's records on unit 1, as the LS pass wrote them before its
// ML evaluation: the swept bordered matrix (its constraint rows the
// multipliers' coefficient rows) and the step vector (its constraint part
// the multipliers). Under ML evaluation the LM test of the constraints is
// that of the LS solution.
bool ls_solution_records(Run& run, const OneGroupPhase& s, std::vector<double>& matrix,
                         std::vector<double>& step) {
  const int unit = s.unit1;
  const std::size_t m = static_cast<std::size_t>(s.NP + s.NCON);
  matrix.assign(static_cast<std::size_t>(s.NBP), 0.0);
  step.assign(std::max<std::size_t>(m, 1), 0.0);
  std::vector<unsigned char> codes;
  run.units.rewind(unit);
  const std::size_t bytes = matrix.size() * sizeof(double);
  if (run.units.read_unformatted(unit, matrix.data(), bytes) < static_cast<long long>(bytes)) return false;
  if (!run.units.read_unformatted(unit, codes)) return false;
  return run.units.read_unformatted(unit, step.data(), m * sizeof(double)) >=
         static_cast<long long>(m * sizeof(double));
}

// The LS sandwich's middle matrix behind the information file's records,
// for the LM test of the constraints of an LS solution without robust
// statistics (whose own middle matrix takes that place).
void ls_middle_records(Run& run, OneGroupPhase& s) {
  if (s.independence) return;
  run.LmLsMiddle = false;
  const std::size_t size = static_cast<std::size_t>(s.NP) * (s.NP + 1) / 2;
  if (s.evaluation_mode != 1 || !run.LMTON || run.LmRobustTest || s.NP < 1 || s.ls_middle.size() != size)
    return;
  LMTLS1(run, s.unit1, s.NP, s.ls_middle.data());
  run.LmLsMiddle = true;
}

// The information matrix and the step saved on unit 1, and the chi-square
// of the method: F of the last counted iteration x (n - 1), or the LS
// chi-square LSCHIS left after it. An ML fit of the user's model whose
// Sigma was singular or not positive definite at the final evaluation has
// no log-determinant and no ML value: its chi-square keeps the
// not-computed mark (complete data; MISSING=ML forms its likelihood ratio
// over the patterns).
double method_chisquare(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  double* second = s.scratch;
  const double* step = a.DELTA;
  std::vector<double> ls_matrix, ls_step;
  if (s.evaluation_mode == 1 && run.LMTON && ls_solution_records(run, s, ls_matrix, ls_step)) {
    second = ls_matrix.data();
    step = ls_step.data();
  }
  // The thresholds follow the model's parameters.
  std::vector<int> model(static_cast<std::size_t>(std::max(s.NP - s.thresholds, 0)));
  for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<int>(i);
  const RouteRows route{s.NP, model.data()};
  HSAVE(run, a.H, step, s.unit1, static_cast<int>(s.NBP), second, s.evaluation_mode,
        s.thresholds > 0 ? &route : nullptr);
  const float* h2 = &s.p.history(2, 1);
  double chi;
  if (s.missing_ml) {
    // The likelihood-ratio statistic against the saturated model.
    ModelStatisticsStore& st = run.ModelStatistics;
    st.LikelihoodRatioChiSquare = s.ml.value - s.ml.saturated;
    st.UnstructuredM2LnL = s.ml.saturated;
    chi = st.LikelihoodRatioChiSquare;
  } else if (s.p.weight_singular && !s.independence && mp.method != 1)
    chi = kStatisticMark;
  else if (mp.method != 1)
    chi = static_cast<double>(h2[run.IterationCount - 1]) * run.GroupDivisor;
  else
    chi = h2[run.IterationCount];
  run.ModelStatistics.S(2) = chi;
  run.ModelStatistics.Iterations = run.IterationCount;
  run.ModelStatistics.Convergence = run.MinvalStatus == 1 ? 1 : 0;
  return chi;
}

// The information matrix read back and swept into the covariance matrix of
// the estimates; the codes of the parameters that are functions of others,
// and the probabilities of binary variables of a CV, RA or RM fit.
void swept_information(Run& run, OneGroupPhase& s) {
  EstimationArrays& a = s.a;
  const int NP = s.NP;
  run.units.rewind(s.unit1);
  run.units.read_unformatted(s.unit1, a.H, static_cast<std::size_t>(NP) * (NP + 1) / 2 * sizeof(double));
  s.evaluation_mode = 0;
  SCHINV(run, a.H, a.INN, a.KD, 0);  // the evaluation's codes, as H was swept
  // The error parameters of a correlation structure are determined by the
  // others: no condition code and no variance of their own.
  if (s.correlation_model) INNFIX(run, a.ISP, a.ISG, a.ISB, a.CE, a.INN + s.NB, a.H, nullptr, a.PMIN, 1);
  // So are the product (co)variances of an interaction model.
  if (s.interaction) INTFIX(run, s.int_flags.data(), a.CE, a.INN + s.NB, nullptr, nullptr, 0);
  const int kind = run.BWVARS.IANALY;
  if (kind >= 10 && kind <= 12) binary_probabilities(run, a);
}

}  // namespace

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
  BINPROB(run, fitted.data(), order.data(), a.Sigma, a.S, BinaryModel{a.ISP, a.ISG, a.CE},
          BinaryResults{prob.data(), before.data()}, BinaryWork{list.data(), perm.data()});
  const int g = std::max(r - cv.ProductTerms, 0);
  cv.BinaryProbabilities.assign(prob.begin(), prob.begin() + g + 1);
  if (cv.QSuffix)
    cv.BinaryUntransformed.assign(before.begin(), before.begin() + g);
  else
    cv.BinaryUntransformed.clear();
}

// GFI-type index and the residual sums (CGFI); returns the chi-square of the
// fit indices for the covariances. A moment-form group gives them for its
// covariance matrix alone: the central moments of the measured variables,
// the leading blocks of the packed matrices (the leading block of the
// inverse of a moment matrix is the inverse of its covariance block, so W
// serves as it is).
double fit_indices(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int NV = s.NV, NV2 = s.NV2;
  ModelStatisticsStore& st = run.ModelStatistics;
  st.SampleSize = run.BWVARS.NCASES;
  st.GroupCount = 1;
  st.FitMultiplier = run.GroupDivisor;
  st.MomentCount = s.constant_variable ? NV2 - 1 : NV2;
  // With the thresholds as parameters the moments are the latent
  // variables' correlations (their means are 0; the thresholds carry the
  // locations) and the sample thresholds; a pass that holds them fits the
  // correlations alone.
  if (s.thresholds > 0 || s.latent_means) st.MomentCount = (NV - 1) * NV / 2 + p.thresholds;
  // An interaction model also fits its third-order moments, and its
  // product (co)variances are functions of other parameters.
  st.DfIncrement = 0;
  if (s.interaction)
    st.DfIncrement =
        run.INTCOM.ThirdOrderCount +
        static_cast<int>(std::count_if(s.int_flags.begin(),
                                       s.int_flags.begin() + std::min<std::size_t>(s.int_flags.size(), s.NP),
                                       [](std::int32_t f) { return f != 0; }));
  if (s.NBP + 2LL * NV2 > s.scratch_room) return 0.0;
  double* r = s.scratch + s.NBP;
  std::copy(a.Sigma, a.Sigma + NV2, r);
  double* s_used = a.S;
  if (s.central_means) {
    s_used = s.central_work.data();
    std::copy(a.S, a.S + NV2, s_used);
    MMANDS(r, s_used, s_used + NV2, NV, 4);
  }
  double lns = run.LogDetS[std::max(run.IGROUP, 1) - 1], f = 0.0;
  bool singular_gfi = false;
  // The distribution-free weight of the covariances alone (a group with
  // means), which the view below reads as its leading block.
  const double* weight = mp.method == 4 ? distribution_free_weight(s) : nullptr;
  std::vector<double> covariances_weight;
  if (mp.method == 4 && s.central_means && !s.interaction) {
    covariances_weight = covariance_weight(run, s);
    if (!covariances_weight.empty()) weight = covariances_weight.data();
  }
  {
    CovarianceOnly view(run, s.central_means);
    CGFI(run, mp.method, {r, s_used, a.W, weight}, run.BWVARS.NV, lns, f, false, singular_gfi,
         [&](int family, const double* R, const double* weight, double ln_sigma, double ln_s) {
           std::vector<double> e(R, R + run.BWVARS.NV2);
           // The kurtosis terms of the last evaluation, at the estimates
           // (central ones for a moment-form group).
           return FUNVL(run, family, e.data(), weight, ln_sigma, ln_s, s_used, mp.elliptical, p.FWORK,
                        s.hk_pass ? &s.kurtosis_ct : nullptr);
         });
  }
  if (singular_gfi) st.S(3) = kStatisticMark;
  return run.GroupDivisor * p.ell_a * f;
}

// The factors of the model and the data kind, which decide the reasons the
// structured means test cannot run.
void structured_means_reasons(const Run& run, InfoutArguments& ia) {
  ia.factors = run.BWVARS.NDF + run.BWVARS.NIF;
  ia.means_available =
      run.SPECIFICATIONS.INDATA == 2 || run.SPECIFICATIONS.INDATA == 3 || run.IMNSD == 1 || run.IMNSD == 3;
}

namespace {

// The information criteria (AICSUM). The criteria of the normal
// likelihood take Sigma^-1 and ln|Sigma|; HKRLS weights by (K o Sigma)^-1
// instead.
void information_criteria(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  if (s.independence) return;
  EstimationArrays& a = s.a;
  const int NV = s.NV, NV2 = s.NV2;
  if (s.hk_pass && mp.method == 3) {
    std::vector<double> inverse(static_cast<std::size_t>(NV2)), sweep(2 * static_cast<std::size_t>(NV));
    std::vector<int> pivots(static_cast<std::size_t>(NV));
    for (int r = 0; r < NV2; ++r) inverse[r] = a.Sigma[r] + a.S[r];
    double lnsigma = 0.0, determinant = 0.0;
    int code = 0;
    INVSYM(run, NV, inverse.data(), {pivots.data(), sweep.data(), sweep.data() + NV}, run.TECH.TOL, -1,
           "W_CFUNCT", lnsigma, determinant, code);
    if (code == 0) AICSUM(run, a.S, inverse.data(), mp.method, 0, lnsigma);
  } else {
    AICSUM(run, a.S, a.W, mp.method, 0, run.LogDetSigma[0]);
  }
}

// The distribution-free independence chi-square of the thresholds' pass
// (see threshold_route.h).
double threshold_independence(Run& run, const OneGroupPhase& s) {
  const EstimationArrays& a = s.a;
  return threshold_independence(run, {a.FourthMoments, a.FourthMomentLength, a.S, s.NV, s.NV2, s.thresholds},
                                run.BWVARS.NCASES - 1.0);
}

// The independence model's chi-square of the normal-theory methods in
// closed form (FITED); the method's chi-square is kept.
void independence_closed_form(Run& run, OneGroupPhase& s, const MethodPass& mp, double chi) {
  if (s.NBP + s.NV2 > s.scratch_room) return;
  EstimationArrays& a = s.a;
  double* r = s.scratch + s.NBP;
  for (int q = 0; q < s.NV2; ++q) r[q] = -a.Sigma[q];
  // The distribution-free independence model: the variances that are best
  // under the swept fourth-order moments.
  double agls_chi = 0.0;
  if (mp.method == 4 && s.thresholds > 0) {
    agls_chi = threshold_independence(run, s);
  } else if (mp.method == 4 && a.FourthMoments && s.central_means && !s.interaction) {
    agls_chi = independence_with_free_means(run, s);
  } else if (mp.method == 4 && a.FourthMoments) {
    double base = 0.0;
    const int p = s.constant_variable ? s.NV - 1 : s.NV;
    // An interaction model's weight is that of the central moments: the
    // independence model takes the covariances, not the raw moments.
    std::vector<double> S(a.S, a.S + s.NV2);
    if (s.interaction && s.central_means) {
      std::vector<double> e(S.size(), 0.0), work(static_cast<std::size_t>(s.NV) + 1);
      MMANDS(e.data(), S.data(), work.data(), s.NV, 4);
    }
    ADFFIT(run, distribution_free_weight(s), S.data(), p, run.BWVARS.NCASES, base, agls_chi);
  }
  FITED(run, r, a.S, a.W, run.LogDetS[0], {s.p.ell_a, s.p.ell_delta, mp.elliptical},
        {&s.p.history(2, 1), run.IterationCount}, mp.method, agls_chi, run.BWVARS.NCASES);
  run.ModelStatistics.S(2) = chi;
}

// The group's estimated model as the reliability block reads it, with the
// model moments Sigma = (Sigma - S) + S of the measured variables, which
// `model_moments` holds.
ReliabilityModel reliability_model(Run& run, const OneGroupPhase& s, std::vector<double>& model_moments) {
  const BWVarsRecord& b = run.BWVARS;
  const EstimationArrays& a = s.a;
  const GroupModel& g = s.p.g;
  const int NV2 = s.NV2;
  model_moments.resize(static_cast<std::size_t>(NV2));
  for (int k = 0; k < NV2; ++k) model_moments[k] = a.Sigma[k] + a.S[k];
  ReliabilityModel rm;
  rm.ISP = g.ISP;
  rm.ISG = g.ISG;
  rm.ISB = g.ISB;
  rm.PHIR = g.PHIR(run);
  rm.PHIR1 = g.PHIR1(run);
  rm.GAMR = g.GAMR(run);
  rm.GAMR1 = g.GAMR1(run);
  rm.BETR = g.BETR(run);
  rm.FIXED = g.FIXED;
  rm.S = a.S;
  rm.sigma = model_moments.data();
  rm.constant = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
  rm.moments = s.central_means;
  rm.integer_words = 2LL * std::max(0LL, s.scratch_room - s.NBP);
  return rm;
}

// The potential structured means test of a covariance model with factors
// and means: the joint model matrix and the means in ascending order, the
// parameter number of each free loading of a V on an F (a Gamma code
// follows the free Phi values, a Beta code the free Phi and Gamma ones),
// and the covariance matrix of the estimates, handed to BENSTT.
void structured_means(Run& run, OneGroupPhase& s, InfoutArguments& ia) {
  const BWVarsRecord& b = run.BWVARS;
  const EstimationArrays& a = s.a;
  s.factor_means.clear();
  const int p = b.NDV + b.NIV, r = b.NDF + b.NIF, pr = p + r;
  if ((run.PRTINF.JFMEAN == 0 && run.item(OUT_FM) == 0) || r < 1 || !ia.means_available || b.IANALY != 0 ||
      a.Means == nullptr || a.H == nullptr || p != s.NV)
    return;
  GroupModel& g = s.p.g;
  std::vector<double> model(static_cast<std::size_t>(pr) * (pr + 1) / 2, 0.0), joint(model.size(), 0.0);
  CSIGMA(run, model.data(), g.implied(run), -1, 1, false);
  std::vector<std::int32_t> codes(pr, 0), perm(pr, 0);
  PRISYM(run, model.data(), nullptr, joint.data(), codes.data(), perm.data(), -2, pr);
  // Each variable's place in the model order: dependent V's, dependent
  // F's, independent V's, independent F's; the means follow the measured
  // variables' model order (dependent V's, then independent V's).
  struct Place {
    int number, dependent, index;
  };
  std::vector<Place> vs, fs;
  for (int i = 1; i <= b.NDV; ++i) vs.push_back({b.DVLIST[i - 1], 1, i});
  for (int i = 1; i <= b.NIV; ++i) vs.push_back({b.IVLIST[i - 1], 0, i});
  for (int i = 1; i <= b.NDF; ++i) fs.push_back({b.DFLIST[i - 1], 1, i});
  for (int i = 1; i <= b.NIF; ++i) fs.push_back({b.IFLIST[i - 1], 0, i});
  auto ascending = [](const Place& x, const Place& y) { return x.number < y.number; };
  std::stable_sort(vs.begin(), vs.end(), ascending);
  std::stable_sort(fs.begin(), fs.end(), ascending);
  std::vector<double> means(p);
  std::vector<std::int32_t> loadings(static_cast<std::size_t>(p) * r, -1);
  for (int i = 0; i < p; ++i) {
    const Place& v = vs[i];
    means[i] = a.Means[v.dependent ? v.index - 1 : b.NDV + v.index - 1];
    if (!v.dependent) continue;
    for (int k = 0; k < r; ++k) {
      const Place& f = fs[k];
      const std::int32_t code = f.dependent ? a.ISB[(b.NDV + f.index - 1) * b.M + (v.index - 1)]
                                            : a.ISG[(b.NIV + f.index - 1) * b.M + (v.index - 1)];
      if (code > 0)
        loadings[static_cast<std::size_t>(i) * r + k] =
            (f.dependent ? b.NFPHI + b.NFGAM : b.NFPHI) + code - 1;
    }
  }
  const double divisor = standard_error_divisor(run);
  const int t = s.NP;
  std::vector<double> cov(static_cast<std::size_t>(t) * (t + 1) / 2, 0.0);
  for (std::size_t j = 0; j < cov.size(); ++j) cov[j] = a.H[j] / divisor;
  StructuredMeansInput in;
  in.joint = joint.data();
  in.means = means.data();
  in.loading_parameters = loadings.data();
  in.parameter_covariance = cov.data();
  in.p = p;
  in.r = r;
  const StructuredMeansResult res = BENSTT(run, in);
  ia.structured_means = res.success && res.computed ? 2 : 1;
  ia.structured_means_q = res.Q;
  if (ia.structured_means == 2) s.factor_means = res.factor_means;
}

// The fit block: the degrees of freedom, probabilities and indices (INFOUT).
void fit_block(Run& run, OneGroupPhase& s, const MethodPass& mp, const PassCounters& c, double chi,
               double q_covariances) {
  const int NV = s.NV, method = mp.method;
  InfoutArguments ia;
  ia.F = s.p.history(2, std::max(run.IterationCount, 1));
  // The LS chi-square has no covariance-only counterpart here: the indices
  // take the method's chi-square, as without means.
  if (s.central_means) ia.q = method == 1 ? chi : q_covariances;
  ia.status = s.a.INN + s.NB;
  // A pass that holds the thresholds counts the model's parameters alone.
  ia.free_parameters = s.NP - s.thresholds + s.p.thresholds;
  ia.constraints = s.NCON;
  ia.gfi_moments = s.NV2;
  // The constant of a group with means is no variable of the independence
  // model: its means are free (with or without interactions).
  const int measured = s.constant_variable ? NV - 1 : NV;
  ia.independence_df = measured * (measured - 1) / 2;
  ia.method = method;
  ia.pass_flag = s.independence ? 1 : 0;
  ia.correction_kind = s.robust_kind;
  ia.closed_form = c.closed;
  ia.selector1 = c.s1;
  ia.selector2 = c.s2;
  // An interaction model's chi-square is the residual-based statistic; its
  // LS statistic, which the scaled statistics scale, is (n - 1) e'e.
  ia.ls_chisquare = method != 1 ? 0.0f : static_cast<float>(s.interaction ? s.int_base : chi);
  ia.measured_variables = NV;
  structured_means_reasons(run, ia);
  std::vector<double> model_moments;
  ReliabilityModel rm;
  if (!s.independence) {
    rm = reliability_model(run, s, model_moments);
    ia.reliability = &rm;
    const EstimationArrays& a = s.a;
    ia.estimates = a.CE;
    ia.covariance = a.H;
    if (!s.robust_cov_stored.empty()) ia.robust_covariance = s.robust_cov_stored.data();
    ia.divisor = standard_error_divisor(run);
    structured_means(run, s, ia);
  }
  INFOUT(run, ia);
  s.independence_df = ia.independence_df;
  // The fit values the LM test's predictions read.
  if (!s.independence) {
    LmFitValues& f = run.LMFIT;
    f.T = run.ModelStatistics.S(2);
    f.d = run.ModelStatistics.DegreesOfFreedom;
    f.T0 = run.ModelStatistics.S(1);
    f.B = f.T0 - ia.independence_df;
    f.G = 1;
  }
}

}  // namespace

// The distribution-free independence chi-square of a group with means.
// Its means are free, as the user's intercepts are, so the variances are
// those best under the covariances' own weight, fitted to the central
// covariances.
double independence_with_free_means(Run& run, const OneGroupPhase& s) {
  const std::vector<double> V = covariance_weight(run, s);
  if (V.empty()) return 0.0;
  std::vector<double> S(s.a.S, s.a.S + s.NV2);
  MMANDS(nullptr, S.data(), nullptr, s.NV, 3);
  double base = 0.0, chi = 0.0;
  ADFFIT(run, V.data(), S.data(), s.NV - 1, run.BWVARS.NCASES, base, chi);
  return chi;
}

void homogeneity_tests(Run& run, OneGroupPhase& s) {
  IncompleteMl& ml = s.ml;
  ModelStatisticsStore& st = run.ModelStatistics;
  // Hawkins' F values of the kept patterns; their tail probabilities
  // should be uniform (Neyman) and their values alike across the patterns
  // (Anderson-Darling).
  HawkinsResult hw;
  const int g = HAWKINS(run, ml.data, ml.ends.data(), ml.model, hw);
  st.PatternCount = g;
  st.PatternCasesUsed = hw.cases;
  st.PatternThreshold = kHawkinsMinimumPattern;
  st.S(75) = st.S(76) = kStatisticMark;
  st.P(16) = st.P(17) = kProbabilityMark;
  if (g > 1) {
    const NeymanResult ny = TESTNEY(run, hw.tail.data(), g, hw.kept_ends.data());
    st.S(76) = ny.statistic;
    st.P(17) = ny.probability;
    std::vector<double> x = hw.F;
    ANDERSN(run, hw.kept_ends.data(), g, x.data(), st.S(75), st.P(16));
  }
  const HomogeneityTests h =
      KIMBENT(run, ml.data, ml.model, ml.model, ml.saturated_means.data(), ml.saturated_cov.data());
  for (int k = 0; k < 3; ++k) {
    st.S(81 + k) = h.chi[k];
    st.P(18 + k) = h.prob[k];
    st.GlsDf[k] = h.df[k];
  }
  st.GlsCasesUsed = h.cases;
}

std::int32_t observed_values(const IncompleteMl& ml) {
  const MissingPatterns& pt = ml.data.patterns;
  std::int64_t count = 0;
  int first = 1;
  for (int k = 1; k <= pt.count; ++k) {
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(k - 1) * pt.words;
    int present = 0;
    for (int v = 1; v <= ml.model; ++v) present += pattern_observed(bits, pt.words, v) ? 1 : 0;
    count += static_cast<std::int64_t>(pt.ends[k - 1] - first + 1) * present;
    first = pt.ends[k - 1] + 1;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

bool group_cases(Run& run, const OneGroupPhase& s, std::vector<double>& X, int& N, std::vector<double>& means,
                 std::vector<double>* weights, int columns) {
  SavedCases c;
  const int k = columns > 0 ? columns : s.NV;
  if (!read_saved_cases(run, c, s.a.S, true) || c.in.measured < k || c.in.patterns > 0) return false;
  N = c.in.cases;
  X.assign(c.X.begin(), c.X.begin() + static_cast<long>(N) * k);
  means.assign(c.means.begin(), c.means.begin() + k);
  if (weights) {
    // The weight column is the last of a case record.
    const long last = static_cast<long>(c.in.columns) - 1;
    if (last < k) return false;
    weights->assign(c.X.begin() + last * N, c.X.begin() + (last + 1) * N);
  }
  return true;
}

bool measured_cases(Run& run, const OneGroupPhase& s, int p, std::vector<double>& X, int& N) {
  SavedCases c;
  if (!read_saved_cases(run, c, s.a.S) || c.in.patterns > 0 || c.in.measured < p || c.in.cases < 2)
    return false;
  N = c.in.cases;
  X.assign(c.X.begin(), c.X.begin() + static_cast<long>(N) * p);
  return true;
}

bool moderation_pass(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  const BWVarsRecord& b = run.BWVARS;
  EstimationArrays& a = s.a;
  SavedCases cases;
  const int n = read_saved_cases(run, cases, a.S) ? cases.in.cases : 0;
  if (n < 1) {
    report_blank(run);
    report(run, " *** ERROR *** THE MODERATION ANALYSIS NEEDS THE RAW DATA OF THE GROUP.");
    return false;
  }
  // The regression reads V v from column v. The case records hold the
  // model's V's in the order of the selection list (V999 is no column).
  const int listed = b.NDV + b.NIV + std::max(b.AuxiliaryList[kMaxListVariables], 0) + 1;
  const int measured = std::min(cases.in.measured, cases.in.columns);
  std::vector<int> selection(static_cast<std::size_t>(std::max(listed, measured)), 0);
  SETDAX(run, selection.data());
  int columns = 1;
  for (int r = 0; r < measured; ++r)
    if (selection[r] != 999) columns = std::max(columns, selection[r]);
  std::vector<double> X(static_cast<std::size_t>(n) * columns, 0.0);
  for (int r = 0; r < measured; ++r) {
    const int v = selection[r];
    if (v == 999 || v < 1) continue;
    std::copy(cases.X.begin() + static_cast<long>(r) * n, cases.X.begin() + static_cast<long>(r + 1) * n,
              X.begin() + static_cast<long>(v - 1) * n);
  }
  s.moderation_se.assign(static_cast<std::size_t>(std::max(s.NP, 1)), 0.0);
  s.moderation_rse = s.moderation_se;
  const bool last_pass = mp.m + s.stepm > s.last;
  s.moderation_rsquared.clear();
  if (last_pass) s.moderation_rsquared.assign(static_cast<std::size_t>(b.NDV + b.NDF), -1.0);
  if (!NMLSUB(run, X.data(), n, n, last_pass, a.ISP, a.ISG,
              ModerationResults{a.CE, s.moderation_se.data(), s.moderation_rse.data()},
              last_pass ? s.moderation_rsquared.data() : nullptr))
    return false;
  if (s.NCON > 0 && a.C != nullptr) MDRCON3(a.C, s.NP, a.CE, s.moderation_se.data(), s.moderation_rse.data());
  run.IterationCount = 0;
  return true;
}

void statistics_stage(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  // The last of the lower-bound stages evaluated the first stage's
  // estimates: its statistics and report are those of the first stage.
  const int stage = run.RELINF.RELSTAGE;
  float* history = s.a.IterationHistory;
  if (stage == 5 && !s.stage_history.empty() && history != nullptr) {
    std::copy(s.stage_history.begin(), s.stage_history.end(), history);
    run.IterationCount = s.stage_count;
    s.stage_history.clear();
  }
  if (s.missing_ml && !s.independence) structured_moments(run, s);
  const double chi = method_chisquare(run, s, mp);
  robust_stage(run, s, mp, chi);
  ls_middle_records(run, s);
  swept_information(run, s);
  const PassCounters c = pass_counters(run, s, mp);
  const double q_covariances = fit_indices(run, s, mp);
  if (s.missing_ml && !s.independence) homogeneity_tests(run, s);
  // MISSING=TS: the same tests at the EM moments the model was fitted to,
  // over the group's cases and patterns as the data pass left them (not
  // with auxiliary variables, whose columns the cases carry beside the
  // model's and whose moments the model's EM matrix no longer holds).
  if (!s.missing_ml && !s.independence && run.SPECIFICATIONS.MissingMode == kMissingTS &&
      run.BWVARS.NAUX == 0 && incomplete_data_load(run, s.ml)) {
    incomplete_moments(s.ml, s.a.S, s.ml.means.data(), s.ml.saturated_means, s.ml.saturated_cov);
    homogeneity_tests(run, s);
  }
  information_criteria(run, s, mp);
  // The normal constant of -2 ln L counts the observed values only.
  if (s.missing_ml) run.ModelStatistics.AicSampleVariables = observed_values(s.ml);
  if (c.closed) independence_closed_form(run, s, mp, chi);
  if (stage == 1 && !s.independence) {
    // The first stage's estimates, to which the odd stages return (kept
    // apart from the start values, from which a later method starts).
    s.stage_estimates.assign(s.a.CE, s.a.CE + run.RunTotals.JLPGB);
    s.stage_count = run.IterationCount;
    if (history != nullptr)
      s.stage_history.assign(history, history + 4 * static_cast<std::size_t>(s.p.history_limit + 1));
  }
  fit_block(run, s, mp, c, chi, q_covariances);
}

bool next_reliability_stage(Run& run, OneGroupPhase& s, MethodPass& mp) {
  int& stage = run.RELINF.RELSTAGE;
  if (s.independence || !s.reliability_stages || stage < 1 || stage > 4) return false;
  stage += 1;
  if (stage % 2 == 1) {
    mp.stop = true;
    MOVECE(run, s.a.CE, s.stage_estimates.data(), 0);
  } else {
    mp.stop = false;
  }
  return true;
}

namespace {

// The report's slices of the work area, past the slices of the LS
// sandwich: the packed model moments of all variables, the reduced form,
// the residual and a blank label table; false when they do not fit.
struct ReportSlices {
  double* model_cov = nullptr;
  double* reduced = nullptr;
  double* residual = nullptr;
  char* blank = nullptr;
};

bool report_slices(Run& run, OneGroupPhase& s, ReportSlices& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV2 = s.NV2, NP = s.NP, pr = s.NV + b.NDF + b.NIF;
  const long long prr = static_cast<long long>(pr) * (pr + 1) / 2;
  const long long base = s.NBP + 2LL * NV2 + gradient_products_size(run) +
                         static_cast<long long>(NP) * (NP + 1) + 2LL * s.NB + s.NBP;
  const long long need = base + prr + static_cast<long long>(b.M) * b.N + NV2 + 8LL * pr;
  if (need > s.scratch_room) {
    // Without room for the report's matrices the results cannot be
    // printed: the job ends with the memory message rather than leave a
    // report without its estimates (8-byte reals take two words each).
    report_blank(run);
    report_blank(run);
    report(run, "  INSUFFICIENT MEMORY TO PRINT THE RESULTS, PROGRAM TERMINATED");
    report(run, "  AT LEAST " + edit_words(2 * (need - s.scratch_room), 9) + " MORE WORDS ARE NEEDED.");
    run.NERR += 1;
    return false;
  }
  out.model_cov = s.scratch + base;
  out.reduced = out.model_cov + prr;
  out.residual = out.reduced + static_cast<long long>(b.M) * b.N;
  out.blank = reinterpret_cast<char*>(out.residual + NV2);
  std::fill(out.blank, out.blank + 8LL * pr, ' ');
  return true;
}

// The final model moments: of all variables (CSIGMA, for the report's
// standardised values) and of the measured ones into Sigma2.
void final_model_moments(Run& run, OneGroupPhase& s, const ReportSlices& r) {
  const BWVarsRecord& b = run.BWVARS;
  GroupModel& g = s.p.g;
  const int pr = s.NV + b.NDF + b.NIF;
  CSIGMA(run, r.model_cov, g.implied(run), -1, 1, false);
  // The report standardises with the covariances: the moments of all
  // variables centred about V999, the last independent V.
  if (s.central_means) MMANDS(nullptr, r.model_cov, nullptr, pr, 1000 + s.NV + b.NDF);
  model_sigma(run, g, s.a.Sigma2, -1, s.correlation_model);
}

// The method's block of the technical data file, when /OUTPUT asks for
// it (for every method, or the last one only), before the report turns
// the Beta values into the printed sign. The estimation on the sample that
// precedes a model-based bootstrap's replications (MBB still -1) writes
// none: the file holds the replications.
void technical_data_block(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  if (run.item(OUT_PRESENT) <= 0 || (run.item(OUT_LAST_METHOD) != 0 && mp.m + s.stepm <= s.last) ||
      run.SIMINF.MBB < 0)
    return;
  const EstimationArrays& a = s.a;
  InforArguments ia;
  ia.method = mp.method;
  ia.distribution = mp.elliptical;
  ia.heterogeneous_kurtosis = s.hk_pass;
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
  // A repeated job names the replication and the data set of each block in
  // its heading.
  ia.replication = run.SimPresent ? std::max(run.SIMINF.CURREP, 1) : 1;
  ia.replications = run.SimPresent ? run.SIMINF.REPLICATION : 1;
  ia.loop = run.LoopFlag ? std::max(run.DataPass, 1) : 1;
  ia.loops = run.LoopFlag ? run.SPECIFICATIONS.LoopCount : 1;
  // The file knows the robust and the corrected kind; the case-robust
  // statistics are of the robust one.
  ia.robust_kind = s.robust_kind == 3 ? 1 : s.robust_kind;
  ia.robust_inverse = s.robust_cov.empty() ? nullptr : s.robust_cov.data();
  technical_standard_errors(run, ia);
  // The description of the file before its first block.
  if (run.item(OUT_CODEBOOK) == 1 || run.SimPresent || run.LoopFlag) {
    CodebookArguments ca;
    ca.robust_kind = ia.robust_kind;
    ca.method = ia.method;
    ca.distribution = ia.distribution;
    ca.several_methods = s.last > s.first;
    ca.trace_u = ia.trace_u != nullptr;
    ca.names = ia.names;
    ca.isp = ia.isp;
    ca.isg = ia.isg;
    ca.isb = ia.isb;
    INFSUM(run, ca);
  }
  INFOR(run, ia);
}

// The residual Sigma - S (also into Sigma2) and the reduced form
// (I - B)^-1 Gamma, M x N column-major.
void residual_and_reduced_form(Run& run, OneGroupPhase& s, const ReportSlices& r) {
  const BWVarsRecord& b = run.BWVARS;
  EstimationArrays& a = s.a;
  for (int k = 0; k < s.NV2; ++k) r.residual[k] = a.Sigma2[k] - a.S[k];
  std::copy(r.residual, r.residual + s.NV2, a.Sigma2);
  for (int i = 1; i <= b.M; ++i)
    for (int k = 1; k <= b.N; ++k) r.reduced[(k - 1) * b.M + (i - 1)] = s.p.g.CNU[(i - 1) * b.N + (k - 1)];
}

// What OUTPUT reads of the pass.
OutputArguments output_arguments(Run& run, OneGroupPhase& s, const MethodPass& mp, const ReportSlices& sl) {
  const BWVarsRecord& b = run.BWVARS;
  EstimationArrays& a = s.a;
  PassContext& p = s.p;
  const int method = mp.method, r = b.NDF + b.NIF;
  OutputArguments oa;
  oa.method = method;
  oa.theory = mp.elliptical;
  oa.isp = a.ISP;
  oa.isg = a.ISG;
  oa.isb = a.ISB;
  oa.phir = p.g.PHIR(run);
  oa.gamr = p.g.GAMR(run);
  oa.betr = p.g.BETR(run);
  oa.phir1 = p.g.PHIR1(run);
  oa.gamr1 = p.g.GAMR1(run);
  oa.betr1 = p.g.BETR1(run);
  oa.reduced_form = b.BOFFD == 1 ? sl.reduced : nullptr;
  oa.cov = a.H;
  if (s.interaction) {
    // The third-order records follow the F and V products; INTSIG3 left
    // their model moments at the final estimates; the product variances
    // are functions of the factors' covariances.
    const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
    const std::int32_t* third = a.InteractionRecords + 4 * first;
    const double* values = a.InteractionValues + 2 * first;
    oa.third_order = [&run, third, values](int kind) { INT3RD(run, kind, third, values); };
    oa.intfix_marks = s.int_flags.data();
    if (double* cov = interaction_report_covariance(run, s, method)) oa.cov = cov;
  }
  // A group without a sandwich has no robust lines.
  oa.robust_kind = s.robust_cov.empty() ? 0 : s.robust_kind;
  if (run.TECH.MODERA != 0) {
    // The moderated regression has its own standard errors; its robust
    // ones are shown when the run asks for robust statistics.
    oa.robust_kind = run.SPECIFICATIONS.JROBST > 0 ? 1 : 0;
    oa.moderation_se = s.moderation_se.empty() ? nullptr : s.moderation_se.data();
    oa.moderation_rse = s.moderation_rse.empty() ? nullptr : s.moderation_rse.data();
    oa.moderation_rsquared = s.moderation_rsquared.empty() ? nullptr : s.moderation_rsquared.data();
    // The moderator equations are printed with their (Vd,Vi) pairs.
    const std::size_t gi = static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1);
    if (gi < run.ModerationPairs.size() &&
        run.ModerationPairs[gi].size() >= 2 * static_cast<std::size_t>(b.NDF))
      oa.moderation_list = run.ModerationPairs[gi].data();
  }
  oa.robust_cov = s.robust_cov.empty() ? nullptr : s.robust_cov.data();
  oa.ls_se = a.LsStandardErrors;
  oa.status = a.INN + s.NB;
  oa.constraint_status = a.INN + s.NB + s.NP;
  oa.names = a.ParameterNames;
  oa.innfix = s.correlation_model;
  oa.reliability_stage_two = run.RELSTG == 2;
  oa.labels = a.Labels ? a.Labels : sl.blank;
  oa.S = a.S;
  oa.residual = sl.residual;
  oa.model_cov = sl.model_cov;
  oa.factors = r;
  oa.ml_function = method == 3 ? p.history(2, std::max(run.IterationCount, 1)) : 0.0;
  oa.statistics.method_code = method;
  oa.statistics.alpha_history = &p.history(1, 1);
  oa.statistics.function_history = &p.history(2, 1);
  oa.statistics.change_history = &p.history(3, 1);
  oa.statistics.lr_history = &p.history(4, 1);
  oa.statistics.likelihood_flag = s.missing_ml ? 1 : 0;
  oa.statistics.elliptical = mp.elliptical;
  oa.statistics.nfactors = r;
  if (!s.factor_means.empty()) oa.statistics.factor_means = s.factor_means.data();
  oa.statistics.labels = oa.labels;
  oa.statistics.measured_variables = s.NV;
  oa.statistics.independence_df = s.independence_df;
  oa.raw_analysis = b.IANALY == 10 || b.IANALY == 11 || b.IANALY == 12;
  if (!s.intraclass.empty()) oa.intraclass = s.intraclass.data();
  return oa;
}

}  // namespace

void report_block(Run& run, OneGroupPhase& s, const MethodPass& mp) {
  ReportSlices slices;
  if (!report_slices(run, s, slices)) return;
  final_model_moments(run, s, slices);
  technical_data_block(run, s, mp);
  residual_and_reduced_form(run, s, slices);
  OutputArguments oa = output_arguments(run, s, mp, slices);
  SavedCases saved;
  const bool saving = save_requested(run);
  // The groups of the mixture start (WT=MIXTURE) are components: no cases
  // of their own show their binary patterns.
  const bool patterns = oa.raw_analysis && run.WTSWM == 0;
  if ((saving || patterns) && read_saved_cases(run, saved, s.a.S)) {
    if (saving) oa.save = &saved.in;
    if (patterns) oa.pattern_cases = &saved.in;
  }
  // Each group of several gets its reliability block from the report.
  std::vector<double> model_moments;
  ReliabilityModel rm;
  if (run.NGRDEF > 1) {
    rm = reliability_model(run, s, model_moments);
    oa.reliability = &rm;
  }
  OutputResults out;
  report_values(run, oa, out);
  OUTPUT(run, oa, out);
}

}  // namespace zav
