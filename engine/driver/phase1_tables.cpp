// Phase 1: the model tables of a group after its data pass (categorical
// thresholds and correlations, a user weight matrix, the regression and
// exploratory factor analyses, the CV/RM order and constraints, the matrix
// to be analysed with the printed representation of the model), the
// group's accounting, the end of the phase after the last group
// (interaction constraints, constraint checks, nonlinear constraints and
// functions, the mixture start, the closing notes), the end checks on
// every way out, and the memory message.
//
// Work that a step needs beyond the group's data area is taken after the
// area's end, so the group's cases (region 20) stay intact for the matrix
// to be analysed.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/datain.h"
#include "driver/phase1_internal.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/cvrm_common.h"
#include "model/cvrm_structures.h"
#include "platform/edits.h"
#include "reader/phase1_sections.h"
#include "reader/reader.h"
#include "report/headings.h"
#include "tests/nonlinear.h"

namespace zav {

namespace phase1_detail {

namespace {

constexpr float kBig = 1.0e30f;

int ncat(const Run& run) { return run.BWVARS.CategoricalList[kMaxListVariables]; }

std::int64_t real_words(std::int64_t reals) { return 2 * reals; }

// Consecutive slices of `work` from `from`, each at a real boundary.
struct Slices {
  Phase1Context& c;
  std::int64_t end;
  Slices(Phase1Context& ctx, std::int64_t from) : c(ctx), end(from) {}
  std::int64_t take(std::int64_t words) {
    const std::int64_t start = c.real_word(end);
    end = start + words;
    return start;
  }
  bool fits() {
    if (end <= c.a.room) return true;
    memory_message(c, end);
    return false;
  }
  // Reals from the end to the room.
  std::int64_t free_reals() const { return std::max<std::int64_t>((c.a.room - c.real_word(end)) / 2, 0); }
};

int clamp_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -1, 2000000000)); }

// Step 3: thresholds and the correlations of categorical variables.
Flow categorical(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  const BWVarsRecord& b = run.BWVARS;
  const std::int64_t C = std::max(run.CMAX, 1), nc = ncat(run);
  Slices s(c, c.area.start(22));
  const std::int64_t thresholds = s.take(C * nc * 2);
  const std::int64_t counts = s.take(C * nc);
  const std::int64_t blocks = s.take(nc * (nc + 1) / 2 + 2);
  const std::int64_t outlabels = s.take(2 * static_cast<std::int64_t>(b.NV));
  const SectionStatements tcon = c.statements(SLOT_TCONSTRAINTS);
  // The constraint rows run over all the categorical model's parameters
  // (correlations, then thresholds), one 4-byte real each; a statement
  // over all of a variable's thresholds gives up to C - 1 rows.
  const std::int64_t npar = std::max(run.CategoricalParameterCount, 1);
  const std::int64_t nstat = GOTSEC(run, SEC_TCONSTRAINTS, c.g) ? C * std::max(tcon.count, 0) : 0;
  const std::int64_t rows = s.take(npar * nstat);
  const std::int64_t rhs_at = s.take(std::max<std::int64_t>(nstat, 1));
  if (!s.fits()) return Flow::EndPhase;
  float* threshold_rows = reinterpret_cast<float*>(c.work_at(rows));
  float* threshold_rhs = reinterpret_cast<float*>(c.work_at(rhs_at));
  int nrows = 0;
  if (run.SPECIFICATIONS.GroupedContinuous) {
    THRSYN(run, c.statements(SLOT_THRESHOLDS), c.reals_in_work(thresholds), c.work_at(counts), run.CMAX,
           run.Categories.data(), GOTSEC(run, SEC_THRESHOLDS, c.g));
    if (GOTSEC(run, SEC_TCONSTRAINTS, c.g)) {
      int room = clamp_int(npar * nstat);
      TEICON(run, threshold_rows, threshold_rhs, tcon, c.work_at(counts), run.CMAX, run.Categories.data(),
             nrows, run.CategoricalParameterCount, room);
      if (room < 0) {
        run.NERR += 1;
        return Flow::EndPhase;
      }
    }
    // Kept for the estimation, which estimates every group's thresholds
    // under its own rows.
    const std::size_t gi = static_cast<std::size_t>(c.g - 1), groups = static_cast<std::size_t>(run.NGRDEF);
    if (c.g == 1) {
      run.ThresholdConstraintCount.assign(groups, 0);
      run.ThresholdConstraintRows.assign(groups, {});
      run.ThresholdConstraintValues.assign(groups, {});
    }
    if (gi < run.ThresholdConstraintCount.size()) {
      run.ThresholdConstraintCount[gi] = nrows;
      run.ThresholdConstraintRows[gi].assign(threshold_rows, threshold_rows + npar * nrows);
      run.ThresholdConstraintValues[gi].assign(threshold_rhs, threshold_rhs + nrows);
    }
  }
  PolyArguments p;
  p.MAXCAT = run.CMAX;
  p.NCAT = run.Categories.data();
  p.X = c.cases.CaseMatrix;
  p.LDX = c.cases.LD;
  p.NCASE = run.SPECIFICATIONS.KNNN;
  p.StartThresholds = c.reals_in_work(thresholds);
  p.StartTable = c.work_at(counts);
  p.Blocks = c.work_at(blocks);
  p.OutputLabels = reinterpret_cast<char*>(c.work_at(outlabels));
  p.COV = c.group_moments();
  p.ConstraintRows = nrows;
  p.Constraints = threshold_rows;
  p.ConstraintValues = threshold_rhs;
  p.Work = c.work_at(c.real_word(s.end));
  p.Labels = c.label_list();
  p.W4 = c.group_weights();
  p.SD = a.statistics[0] != nullptr ? a.statistics[0] + c.statistic : nullptr;
  p.Avail = a.room - c.real_word(s.end);
  p.WeightTotal = c.cases.WeightTotal;
  c.svc.POLY(run, p);
  a.npolydone = run.CMAX + 1;
  if (p.Avail < 0) {
    run.NERR += 1;
    return Flow::EndPhase;
  }
  return Flow::Next;
}

// Step 9.2: the matrix to be analysed and the printed representation.
Flow representation(Phase1Context& c, const std::int32_t* order, const std::int32_t* sets) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  const BWVarsRecord& b = run.BWVARS;
  const std::int64_t p = c.p, P2 = c.P2, nv = b.NV;
  Slices s(c, c.area.start(21));
  const std::int64_t index = s.take(2 * p);
  const std::int64_t work = s.take(real_words(P2));
  const std::int64_t meansd = s.take(real_words(2 * nv));
  const std::int64_t kurt = s.take(real_words(p));
  const std::int64_t hk = s.take(real_words(nv));
  const std::int64_t kwork = s.take(real_words(2 * p));
  const std::int64_t kint = s.take(2 * p);
  const std::int64_t scopy = s.take(real_words(P2));
  const std::int64_t rcopy = s.take(real_words(P2));
  const std::int64_t intwork = s.take(p + 1);
  if (!s.fits()) return Flow::EndPhase;

  BenweeArguments w;
  w.S = c.group_moments();
  w.Labels = c.label_list();
  w.IndexVectors = c.work_at(index);
  w.Work = c.reals_in_work(work);
  w.MeansSD = c.reals_in_work(meansd);
  w.Kurtosis = c.reals_in_work(kurt);
  std::fill(w.MeansSD, w.MeansSD + 2 * nv, 0.0);
  std::fill(w.Kurtosis, w.Kurtosis + p, 0.0);
  const double* means =
      c.cases.Means != nullptr ? c.cases.Means : (a.statistics[2] ? a.statistics[2] + c.statistic : nullptr);
  const double* sds =
      c.cases.SD != nullptr ? c.cases.SD : (a.statistics[0] ? a.statistics[0] + c.statistic : nullptr);
  if (means != nullptr) std::copy(means, means + nv, w.MeansSD);
  if (sds != nullptr) std::copy(sds, sds + nv, w.MeansSD + nv);
  if (c.cases.Kurtosis != nullptr)
    std::copy(c.cases.Kurtosis, c.cases.Kurtosis + std::min<std::int64_t>(p, nv), w.Kurtosis);
  w.ModelMeans = a.statistics[2] != nullptr ? a.statistics[2] + c.statistic : nullptr;
  BenweeKurtosisReport& k = w.KurtosisReport;
  k.UnivariateTable = c.cases.UnivariateTable;
  k.Mardia = c.cases.Mardia;
  k.NormalizedMardia = c.cases.NormalizedMardia;
  k.MardiaKappa = c.cases.MardiaKappa;
  k.MeanScaledKurtosis = c.cases.MeanScaledKurtosis;
  k.KappaUsed = c.cases.KappaUsed;
  k.TopCases = c.cases.TopCases;
  k.Top = c.cases.Top;
  k.KappaChoice = c.cases.UnivariateTable != nullptr ? c.cases.KurtosisCode : -9;
  k.Work = c.reals_in_work(kwork);
  k.IntWork = c.work_at(kint);
  k.KurtosisSection = c.kurtosis_section;
  w.HKFactors = c.reals_in_work(hk);
  w.KurtosisSection =
      c.kurtosis_section && a.statistics[1] != nullptr ? a.statistics[1] + c.statistic : nullptr;
  w.Weights = c.group_weights();
  w.WeightCompanion = a.catwork;
  w.ISP = c.isp;
  w.ISG = c.isg;
  w.ISB = c.isb;
  w.Values = a.values;
  w.NV = b.NV;
  w.CaseData = c.cases.CaseMatrix;
  w.CaseLD = c.cases.LD;
  if (c.nrecords > 0 && a.interactions != nullptr && a.intvalues != nullptr) {
    w.ThirdOrderList = a.interactions + c.interaction + 1;
    w.ThirdOrderValues = a.intvalues + c.intvalue;
    w.ThirdOrderCount = run.INTCOM.ThirdOrderCount;
  }
  w.IntWork = c.work_at(intwork);
  if (order != nullptr) std::copy(order, order + p + 1, w.IntWork);
  w.GeneratedCodes = const_cast<std::int32_t*>(sets);
  w.SCopy = c.reals_in_work(scopy);
  w.RegularisedCopy = c.reals_in_work(rcopy);
  w.FreeDoubles = s.free_reals();
  w.Pass = run.Phase1.CvRmTwoPass;
  // The case loop leaves the data scratch records of a CV, RA or RM
  // analysis of complete raw data to BENWEE, which writes them with the
  // fitting order.
  const bool cvrm = b.IANALY >= 10 && b.IANALY <= 12;
  const DataScratchGroup records = case_loop_records(run, c.cases);
  if (cvrm && run.SPECIFICATIONS.INDATA == 3 && run.SPECIFICATIONS.MissingMode == kMissingComplete &&
      c.cases.CaseMatrix != nullptr && run.units.is_open(run.IOUNIT.scratch29))
    w.DataScratch = &records;
  const std::vector<std::int32_t> lists = measured_lists(b);
  c.svc.BENWEE(run, w);
  keep_moved_means(run, a, c.statistic, static_cast<int>(nv), w.MeansSD, lists);
  keep_hk_factors(run, a, c.statistic, static_cast<int>(c.p), w.HKFactors, b.NV);
  keep_regularised(run, a, c.g, w.RegularisedCopy, w.Regularised, static_cast<int>(c.p));
  return run.NERR > 0 ? Flow::NextGroup : Flow::Next;
}

// Step 10: the constraints of the CV/RM models.
Flow cvrm_constraints(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  const BWVarsRecord& b = run.BWVARS;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if (!cvrm_constraints_wanted(run)) return Flow::Next;
  const int text_position = static_cast<int>(c.constraint_text);
  const std::int64_t row0 = c.constraint_rows;
  float* rows = a.conmat + row0 * std::max(run.RunTotals.JLPGB, 0);
  float* rhs = a.conrhs + row0;
  double* values = a.values + run.Phase1.SUMNFREE;
  double* moments = c.group_moments();
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0) {
    CvRmConstraintArea area{c.isp, c.isg, rows, rhs, text_position, values, moments, c.label_list()};
    if (cv.CvForm == 4 || cv.RmForm == 4) {
      const std::int64_t ndv = b.NDV;
      Slices s(c, c.area.end());
      const std::int64_t first = s.take((ndv + 1) * ndv);
      const std::int64_t second = s.take(2 * ndv * ndv);
      const std::int64_t t = s.take(real_words(ndv * (ndv + 1) / 2));
      const std::int64_t u = s.take(real_words(ndv * ndv));
      const std::int64_t permlist = s.take(ndv * (ndv + 1) / 2);
      if (!s.fits()) return Flow::EndPhase;
      area.first = c.reals_in_work(first);
      area.perm = c.work_at(second);
      area.t = c.reals_in_work(t);
      area.u = c.reals_in_work(u);
      area.permlist = c.work_at(permlist);
    }
    if (!cvrm_constraint_rows(run, area)) return Flow::NextGroup;
  } else {
    if (run.CVSWFR != 0 || run.RMSWFR != 0)
      GPLIST(run, c.isp, c.isg, c.isb, a.PLIST + run.Phase1.SUMNFREE, a.PMIN + run.Phase1.SUMNFREE,
             a.PMAX + run.Phase1.SUMNFREE, c.g, kBig);
    const GroupBlockView v = c.view();
    if (v.has(SLOT_DEFINE)) {
      const SectionStatements d = c.statements(SLOT_DEFINE);
      const SectionStatements k = c.statements(SLOT_CONSTRAINTS);
      c.svc.CVDEFCN(run, c.g, k.count, k.lengths, run.CMDTXT.data() + text_position - 1, d.count, d.lengths,
                    run.CMDTXT.data() + c.text + v.SECPTR(SLOT_DEFINE) / 1000);
      if (c.generated_define.size() < static_cast<std::size_t>(c.g)) {
        c.generated_define.resize(static_cast<std::size_t>(c.g));
        c.generated_labels.resize(static_cast<std::size_t>(c.g));
      }
      c.generated_define[static_cast<std::size_t>(c.g - 1)] = c.statements(SLOT_DEFINE);
      c.generated_labels[static_cast<std::size_t>(c.g - 1)] = c.labels;
    }
  }
  if (run.NERR > 0) return Flow::NextGroup;
  const SectionStatements k = c.statements(SLOT_CONSTRAINTS);
  if (c.generated.size() < static_cast<std::size_t>(c.g)) c.generated.resize(static_cast<std::size_t>(c.g));
  c.generated[static_cast<std::size_t>(c.g - 1)] = k;
  // Under the mixture start a computed order is each component's: its
  // constraints are listed once the start has formed it.
  const bool computed = b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
  if (run.WTSWM != 0 && computed) return Flow::Next;
  c.svc.PRTCON(run, c.g, b.NCONST, k.lengths, k.text, run.IOUNIT.report);
  return run.NERR > 0 ? Flow::NextGroup : Flow::Next;
}

// The current group g's computed fitting order from its component's
// matrix `moments` and means `mu` (headed and printed), and the second
// form's loadings in the codes `isg` written again along it: the data
// pass rewrote them along the pooled cases' order (a later group's empty
// matrix), which no component fits.
void component_order(Run& run, int g, std::int32_t* isp, double* moments, double* mu, const char* labels) {
  const BWVarsRecord& b = run.BWVARS;
  std::int32_t* isg = isp + b.N2;
  CvRmSettingsRecord& cv = run.CvRmSettings;
  GAJO(run, 0, 0);
  cvrm_component_order(run, moments, mu, labels, g);
  const int form = b.IANALY == 10 ? cv.CvForm : cv.RmForm;
  if (form == 2) CVGEN2(run, constant_in_variables(b.IANALY), false, cv.FittingOrder.data(), isg);
  if (form == 3) {
    Cvgen3Data data;
    data.Means = mu;
    data.S = moments;
    CVGEN3(run, constant_in_variables(b.IANALY), cv.QSuffix, false, cv.FittingOrder.data(), isg,
           isg + static_cast<std::int64_t>(b.N) * b.M, data);
    cv.GroupFittingOrders[static_cast<std::size_t>(g - 1)] = cv.FittingOrder;
  }
  if (form == 4) CVGEN4(run, cv.FittingOrder.data(), isp);
}

// Group g's generated constraints written again along its fitting order
// (a computed one the component's, which `mu` and `labels` order, then
// listed), its component's matrix `moments` simplex-transformed in place
// under the fourth form and printed (headed with the component's share of
// the cases), and its start values from that matrix.
void component_constraints(Phase1Context& c, int g, std::int32_t* isp, float* rows, float* rhs,
                           double* moments, double* mu, const char* labels) {
  Run& run = c.run;
  const BWVarsRecord& b = run.BWVARS;
  CvRmSettingsRecord& cv = run.CvRmSettings;
  const std::vector<std::int32_t> kept = cv.FittingOrder;
  const std::size_t gi = static_cast<std::size_t>(g - 1);
  const bool computed = b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
  // The heading and the generators address the current group.
  const int current = run.IGROUP;
  run.IGROUP = g;
  if (computed) {
    component_order(run, g, isp, moments, mu, labels);
  } else if (cv.GroupFittingOrders.size() > gi) {
    cv.FittingOrder = cv.GroupFittingOrders[gi];
  }
  const int text_position =
      gi < run.ConstraintTextStart.size() ? static_cast<int>(run.ConstraintTextStart[gi]) : 0;
  CvRmConstraintArea area{
      isp, isp + b.N2, rows, rhs, text_position, c.a.values + cvrm::free_offset(run, g), moments, labels};
  area.mixture_component = true;
  const std::int32_t cases = run.SPECIFICATIONS.KNNN;
  run.SPECIFICATIONS.KNNN = run.count(g, GC_NCASES);
  if (cvrm_constraint_rows_own_work(run, area) && computed && c.generated.size() > gi)
    c.svc.PRTCON(run, g, b.NCONST, c.generated[gi].lengths, c.generated[gi].text, run.IOUNIT.report);
  run.SPECIFICATIONS.KNNN = cases;
  run.IGROUP = current;
  cv.FittingOrder = kept;
}

// The mixture start after the last group (WT=M).
Flow mixture_start(Phase1Context& c) {
  Run& run = c.run;
  const BWVarsRecord& b = run.BWVARS;
  const std::int64_t Q = b.NVOBS, Q2 = Q * (Q + 1) / 2, K = run.SPECIFICATIONS.KNNN, G = run.NGRDEF;
  const std::int64_t start = c.a.used + c.a.nsave;
  Slices s(c, start);
  const std::int64_t first = s.take(2 * K * Q);
  s.take(2 * G * std::max(7 * Q, Q2));
  s.take(2 * (std::max(2 * G, Q) + Q));
  s.take(2 * G * K);
  s.take(2 * G);
  s.take(2 * G * Q);
  s.take(2 * G * Q2);
  s.take(Q);
  s.take(K);
  if (!s.fits()) return Flow::EndPhase;
  c.svc.MIXSGMA(run, c.reals_in_work(first), clamp_int(c.a.room - s.end));
  if (run.NERR > 0) return Flow::EndPhase;
  c.svc.MIXRITE(run, c.reals_in_work(first), run.CMDTXT.data() + c.a.labellist - 1);
  if (mixture_hand_over(run, c.a.lists, c.reals_in_work(first), c.a.moments, c.a.statistics[0],
                        c.a.statistics[2]) &&
      b.IANALY >= 10 && b.IANALY <= 12) {
    // The coefficients of variation or raw moments of each component,
    // its means tested as a group's sample means are. A CV or RA group's
    // slot of the moment table holds one row more.
    const std::int64_t p = Q + (b.IANALY == 12 ? 1 : 0), P2 = (Q + 1) * (Q + 2) / 2;
    const int current = run.IGROUP;
    std::size_t label = 0;
    for (int g = 1; g <= G && run.NERR == 0; ++g) {
      RECVAR(run, g, c.a.lists, 1);
      cvrm_component_matrix(run, c.a.moments + (g - 1) * P2, c.a.statistics[2] + (g - 1) * p,
                            run.CMDTXT.data() + c.a.labellist - 1 + 8 * label);
      label += static_cast<std::size_t>(run.BWVARS.NV + run.BWVARS.NDF + run.BWVARS.NIF);
    }
    // The start values of the generated constraints, which the tables
    // formed from the data pass's matrix (a later group's empty one), are
    // each component's; the fourth form's are those of the component's
    // simplex transformation, which it analyses.
    std::int64_t row0 = 0, code = 0;
    label = 0;
    for (int g = 1; g <= G && run.NERR == 0 && cvrm_constraints_wanted(run); ++g) {
      RECVAR(run, g, c.a.lists, 1);
      const BWVarsRecord& own = run.BWVARS;
      float* rows = c.a.conmat + row0 * std::max(run.RunTotals.JLPGB, 0);
      const bool computed = b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
      if (simplex_transformed(run) || computed)
        component_constraints(c, g, c.a.codes + code, rows, c.a.conrhs + row0, c.a.moments + (g - 1) * P2,
                              c.a.statistics[2] + (g - 1) * p,
                              run.CMDTXT.data() + c.a.labellist - 1 + 8 * label);
      else {
        // The start values are addressed by the current group's offset.
        run.IGROUP = g;
        cvrm_component_start_values(run, c.a.values, c.a.moments + (g - 1) * P2, rows);
      }
      row0 += own.NCONST;
      code += static_cast<std::int64_t>(own.N2) + static_cast<std::int64_t>(own.N) * own.M +
              static_cast<std::int64_t>(own.M) * own.M;
      label += static_cast<std::size_t>(own.NV + own.NDF + own.NIF);
    }
    // The second form without generated constraints (CV2, RM2 of RA) in
    // a computed order: each component's order and structure.
    code = 0;
    label = 0;
    for (int g = 1; g <= G && run.NERR == 0 && !cvrm_constraints_wanted(run) &&
                    (b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0);
         ++g) {
      RECVAR(run, g, c.a.lists, 1);
      const BWVarsRecord& own = run.BWVARS;
      run.IGROUP = g;
      component_order(run, g, c.a.codes + code, c.a.moments + (g - 1) * P2, c.a.statistics[2] + (g - 1) * p,
                      run.CMDTXT.data() + c.a.labellist - 1 + 8 * label);
      code += static_cast<std::int64_t>(own.N2) + static_cast<std::int64_t>(own.N) * own.M +
              static_cast<std::int64_t>(own.M) * own.M;
      label += static_cast<std::size_t>(own.NV + own.NDF + own.NIF);
    }
    run.IGROUP = current;
    RECVAR(run, current >= 1 && current <= G ? current : static_cast<int>(G), c.a.lists, 1);
    if (run.NERR > 0) return Flow::Next;
  }
  const std::int64_t L = (Q + Q2 + 1) * G;
  for (int i = 0; i < 3; ++i) s.take(2 * (L * (L - 1) / 2));
  s.take(2 * G * Q2);
  s.take(2 * G);
  s.take(2 * Q);
  s.take(2 * G * Q);
  s.take(2 * G * Q2);
  s.take((Q2 + 1) * Q2);
  s.take(2 * (L - 1));
  s.take(L - 1);
  if (!s.fits()) return Flow::EndPhase;
  c.svc.MIXGAMA(run, c.reals_in_work(first), clamp_int(c.a.room - s.end));
  return Flow::Next;
}

std::string trimmed_name(const std::string& name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return name.substr(0, n);
}

void terminated(Run& run) {
  report_blank(run);
  report(run, " *** PROGRAM TERMINATED.  SEE ERROR MESSAGE(S) ABOVE.");
}

}  // namespace

void memory_message(Phase1Context& c, std::int64_t end) { working_array_message(c.run, end, c.a.room); }

namespace {

// The N letter's constraints of several groups: each group's generated
// statements are read against its own generated /DEFINE names, which
// name the group's parameters (the same names in every group), and the
// groups' statements are compiled together, group after group.
void nletter_group_constraints(Phase1Context& c) {
  Run& run = c.run;
  const auto groups = static_cast<std::size_t>(run.NGRDEF);
  std::size_t room = 0;
  for (std::size_t g = 0; g < groups; ++g)
    room += static_cast<std::size_t>(std::max(c.generated_define[g].count, 0));
  std::vector<std::int32_t> places(std::max<std::size_t>(room, 1));
  std::vector<char> names(8 * std::max<std::size_t>(room, 1), ' ');
  std::vector<std::int32_t> lengths;
  std::string text;
  std::vector<DefinedNames> by_statement;
  std::size_t used = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    int nnames = 0;
    DEFSYNC(run, c.generated_define[g], places.data() + used, names.data() + 8 * used, nnames, c.a.PLIST,
            c.a.lists, c.generated_labels[g].count, c.generated_labels[g].labels, static_cast<int>(g) + 1);
    const DefinedNames own{names.data() + 8 * used, places.data() + used, nnames};
    used += static_cast<std::size_t>(nnames);
    const SectionStatements& k = c.generated[g];
    const char* at = k.text;
    for (int st = 0; st < k.count; at += k.lengths[st], ++st) {
      lengths.push_back(k.lengths[st]);
      text.append(at, static_cast<std::size_t>(k.lengths[st]));
      by_statement.push_back(own);
    }
  }
  run.SPECIFICATIONS.ConstraintOptimizerSwitch = static_cast<std::int32_t>(lengths.size());
  c.svc.NLPARS(run, run.SPECIFICATIONS.ConstraintOptimizerSwitch, lengths.data(), text.data(), names.data(),
               places.data(), static_cast<int>(used), by_statement.data());
}

// The sets of binary variables derived from one categorical variable
// (CV, RA and RM analyses): listed, and their pairs counted over the
// groups so far for the degrees of freedom and note 62 of the fit summary.
void guttman_sets(Phase1Context& c) {
  Run& run = c.run;
  const BWVarsRecord& b = run.BWVARS;
  if (c.g == 1) c.order_given = run.SPECIFICATIONS.OrderCounter == 0;
  if (c.g == 1) run.BinaryDfReduction = 0;
  if (run.SPECIFICATIONS.IANALY >= 10 && run.SPECIFICATIONS.IANALY <= 12) {
    const int nv = b.NDV + b.NIV;
    std::vector<std::int32_t> links(static_cast<std::size_t>(std::max(nv, 1)), 0);
    guttman_set_links(run, c.orderchain.data(), links.data(), nv);
    c.svc.GUTCOR(run, c.label_list(), c.label_list(), links.data(), nv, c.g, c.order_given ? 1 : 0);
    run.BinaryDfReduction = std::max(run.SPECIFICATIONS.OrderCounter, 0);
  }
  run.BinaryDfSets = run.BinaryDfReduction > 0 ? 1 : 0;
}

// The lists of a CV/RM group that step 9 reads from its sections, kept
// for the replications of a simulation, whose data step forms the group's
// matrix without reading them: the user's order of the CV/RM statement
// (unless the order is computed) and the L letter's /DEFINE blocks.
void replication_cvrm_lists(Phase1Context& c) {
  Run& run = c.run;
  const BWVarsRecord& b = run.BWVARS;
  CvRmSettingsRecord& cv = run.CvRmSettings;
  if (cv.CvForm == 0 && cv.RmForm == 0) return;
  const std::size_t g = static_cast<std::size_t>(c.g);
  if (cv.GroupUserOrders.size() < g) cv.GroupUserOrders.resize(g);
  if (cv.GroupDefinedBlocks.size() < g) cv.GroupDefinedBlocks.resize(g);
  cv.GroupUserOrders[g - 1].clear();
  cv.GroupDefinedBlocks[g - 1].clear();
  if (run.CVSWFR == 0 && run.RMSWFR == 0) {
    std::vector<std::int32_t> order(static_cast<std::size_t>(b.NV + 2), 0);
    int nresult = 0;
    CVORDR(run, b.NV, c.labels.labels, c.labels.count, c.statements(SLOT_MODEL), order.data(), nresult);
    cv.GroupUserOrders[g - 1] = order;
  }
  const bool regressions = cv.CvR || cv.RmR || cv.CvC || cv.RmC;
  if ((cv.CvL || cv.RmL || regressions) && GOTSEC(run, SEC_DEFINE, c.g)) {
    const int n = regressions ? b.NVOBS : b.NIV;
    std::vector<std::int32_t> sets(static_cast<std::size_t>(std::max(n, 1)), 0);
    DEFSYNR(run, n, c.statements(SLOT_DEFINE), c.labels.count, c.labels.labels, sets.data());
    cv.GroupDefinedBlocks[g - 1] = sets;
  }
}

}  // namespace

Flow model_tables(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  BWVarsRecord& b = run.BWVARS;
  SimulationSettings& sim = run.SIMINF;

  // 1, 2.
  if (run.IBINTR > 0) {
    OKBNTRN(run, c.isg);
    if (run.NERR > 0) return Flow::NextGroup;
  }
  if (s.ONEDATA) return Flow::Accounting;
  // A resampled or generated replication analyses the same variables
  // under the same labels, so its sets of binary variables are those of
  // the job and lower its degrees of freedom alike.
  if (s.SIM && sim.MBB == 0 && !c.crb) {
    guttman_sets(c);
    replication_cvrm_lists(c);
    return Flow::Accounting;
  }

  // 3-6.
  if (ncat(run) > 0 && categorical(c) == Flow::EndPhase) return Flow::EndPhase;
  {
    Slices room_left(c, c.area.end());
    room_left.take(5 * (static_cast<std::int64_t>(run.SPECIFICATIONS.IVB) + 1));
    if (!room_left.fits()) return Flow::EndPhase;
  }
  if (run.SPECIFICATIONS.WeightFileGiven != 0) {
    Slices w(c, c.area.end());
    const std::int64_t format = w.take(5 * (static_cast<std::int64_t>(run.SPECIFICATIONS.IVB) + 1));
    const std::int64_t perm = w.take(b.NV2);
    if (!w.fits()) return Flow::EndPhase;
    c.svc.RDWEIG(run, c.group_weights(), run.SPECIFICATIONS.IANALY, c.work_at(format), c.work_at(perm),
                 a.recbuf, static_cast<int>(a.recbuf.size()));
    if (run.NERR > 0) return Flow::NextGroup;
  }
  if (a.thrflag && c.g > 1 && a.statistics[0] != nullptr)
    CORCOV(c.group_moments(), a.statistics[0] + c.statistic, c.p);

  // 7, 8. Regression and exploratory factor analysis.
  const std::int64_t after20 = c.real_word(c.area.start(21));
  const std::int64_t half = std::max<std::int64_t>((a.room - after20) / 2, 0);
  if (s.REGR) {
    RegressionInputs in;
    in.moments = c.group_moments();
    in.means = c.cases.Means;
    in.labels = c.label_list();
    in.data = c.matrix_layout ? nullptr : c.cases.CaseMatrix;
    in.ld = c.cases.LD;
    c.svc.REGSUB(run, in);
    if (run.REGMOD == 0) return Flow::Accounting;
  }
  if (s.FACT) {
    int needed = 0;
    const int room = clamp_int(half);
    c.svc.FACSUB(run, c.group_moments(), c.label_list(), c.cases.Means,
                 c.matrix_layout ? nullptr : c.cases.CaseMatrix, c.cases.LD, c.reals_in_work(after20), room,
                 needed);
    if (needed > room) {
      // The room was half the words after region 20: the end it needs.
      memory_message(c, after20 + 2 * static_cast<std::int64_t>(needed));
      return Flow::EndPhase;
    }
    if (run.FACINF.FACFA == 0) return Flow::Accounting;
    c.svc.FACFINL(run, c.reals_in_work(after20), a.lists, a.codes + c.code, a.values, true);
    RECVAR(run, c.g, a.lists, 1);
    c.isp = a.codes + c.code;
    c.isg = c.isp + b.N2;
    c.isb = c.isg + static_cast<std::int64_t>(b.N) * b.M;
  }
  if (run.SPECIFICATIONS.IANALY == 10 || run.SPECIFICATIONS.IANALY == 11) c.p -= 1;

  // 9. The CV/RM order and the representation, on both passes of a
  // two-pass run.
  std::vector<std::int32_t> order, sets;
  for (;;) {
    const CvRmSettingsRecord& cv = run.CvRmSettings;
    if (cv.CvForm != 0 || cv.RmForm != 0) {
      if (run.CVSWFR == 0 && run.RMSWFR == 0) {
        order.assign(static_cast<std::size_t>(c.p + 2), 0);
        int nresult = 0;
        CVORDR(run, b.NV, c.labels.labels, c.labels.count, c.statements(SLOT_MODEL), order.data(), nresult);
      }
      if (GOTSEC(run, SEC_DEFINE, c.g)) {
        const int n = (cv.CvL || cv.RmL) ? b.NIV : b.NVOBS;
        sets.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
        DEFSYNR(run, n, c.statements(SLOT_DEFINE), c.labels.count, c.labels.labels, sets.data());
      }
      // The R and C letters' regressions, before the group's estimation,
      // take their blocks from these sets (none: the default blocks).
      if (cv.CvR || cv.RmR || cv.CvC || cv.RmC) {
        std::vector<std::vector<std::int32_t>>& kept = run.CvRmSettings.GroupDefinedBlocks;
        if (kept.size() < static_cast<std::size_t>(c.g)) kept.resize(static_cast<std::size_t>(c.g));
        kept[static_cast<std::size_t>(c.g - 1)] = sets;
      }
    }
    const Flow f =
        representation(c, order.empty() ? nullptr : order.data(), sets.empty() ? nullptr : sets.data());
    if (f != Flow::Next) return f;
    if (s.CvRmTwoPass != 1) break;
    s.CvRmTwoPass = 2;
    // The second reading counts the variables as the first did.
    const int constant = run.SPECIFICATIONS.IANALY == 10 || run.SPECIFICATIONS.IANALY == 11 ? 1 : 0;
    c.p += constant;
    const Flow again = reading_loop(c);
    c.p -= constant;
    if (again != Flow::Tables && again != Flow::Next) return again;
  }

  // 10, 11.
  const Flow f = cvrm_constraints(c);
  if (f != Flow::Next) return f;
  guttman_sets(c);
  return Flow::Accounting;
}

void accounting(Phase1Context& c, bool full) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  BWVarsRecord& b = run.BWVARS;
  const int g = c.g;

  // 1. The model's V's among those read.
  if (full) {
    int n = run.SPECIFICATIONS.IVB + (c.nrecords > 0 ? run.INTCOM.VProductCount : 0);
    if (run.SPECIFICATIONS.CvRmVariant == 2) n = b.NVOBS;
    if (run.CvRmSettings.CvL || run.CvRmSettings.RmL) n += run.CvRmSettings.IndicatorCount;
    OKVARS(run, n);
  }
  // 2. The positions of the next group.
  c.code += static_cast<std::int64_t>(b.N2) + static_cast<std::int64_t>(b.N) * b.M +
            static_cast<std::int64_t>(b.M) * b.M;
  s.SUMNFREE += b.NFREE;
  c.moment += c.P2;
  c.weight += run.GroupWeightSizes[static_cast<std::size_t>(g - 1)];
  c.statistic += c.p;
  c.label += static_cast<std::int64_t>(b.NV) + b.NDF + b.NIF;
  c.case_total += run.SPECIFICATIONS.KNNN;
  c.constraint_rows += b.NCONST;
  // 3, 4. The sizes of phase 2.
  if (full) {
    if (s.ONEDATA && !s.SIM) s.ML2 = true;
    const std::int64_t mp = std::max<std::int64_t>(b.NCASEV, c.p);
    std::int64_t mp2 = mp * (mp + 1) / 2;
    if (a.thrflag) {
      const std::int64_t t = run.ThresholdTotal;
      mp2 += t;
      const std::int64_t size = (t + b.NV2 + 1) * (t + b.NV2 + 2) / 2;
      run.GroupWeightSizes[static_cast<std::size_t>(g - 1)] =
          static_cast<std::int32_t>(std::min<std::int64_t>(size, 2147483647));
      a.sumthrweight += size;
      // The weight-size word: the thresholds each group's weight block and
      // parameter vector make room for.
      run.WeightSize = static_cast<std::int32_t>(t);
    } else if (run.INTCOM.ThirdOrderCount > 0 && c.nrecords > 0) {
      mp2 += run.INTCOM.ThirdOrderCount;
    }
    a.maxcasev = std::max(a.maxcasev, mp);
    a.maxmom = std::max(a.maxmom, mp2);
  }
  if (g == run.NGRDEF) {
    c.last_block = c.block;
    c.last_text = c.text;
    c.last_labels = c.labels;
  }
  // 5. Interaction, directory and text positions advance as in phase 0.
  c.interaction += 1 + 4 * static_cast<std::int64_t>(std::max(c.nrecords, 0));
  c.intvalue += 2 * static_cast<std::int64_t>(std::max(c.nrecords, 0));
  const std::int64_t ndir = c.dir_word(c.block);
  if (!run.REPGRP || g == run.NGRDEF) {
    c.block += ndir;
    c.text += c.dir_word(g);
  } else if (g == run.NGRDEF - 1) {
    c.block += ndir;
    c.text += c.dir_word(1);
  }
}

void end_of_phase(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  SimulationSettings& sim = run.SIMINF;

  // 1, 2. Interactions.
  if (run.INTCOM.InteractionProductTotal > 0)
    run.INTCOM.InteractionProductTotal =
        run.SPECIFICATIONS.IADF >= 2 ? 2 : (run.SPECIFICATIONS.ITF == 1 ? 1 : 0);
  if (a.interaction_constraints > 0) {
    const int generated = static_cast<int>(a.interaction_constraints);
    if (SHOWMSG(run, 3, 77)) {
      report_blank(run);
      report(run, " *** NOTE *** INTERACTIONS GENERATED THESE" + edit_I(generated, 4) +
                      " ADDITIONAL CONSTRAINT(S):");
    }
    // The generated constraints fill the last columns of the constraints.
    run.INTCOM.NINCON = run.RunTotals.JNCON - generated;
    std::int64_t word = 0, codes = 0, free = 0, fixed = 0;
    const int kept_group = run.IGROUP;
    for (int g = 1; g <= run.NGRDEF; ++g) {
      RECVAR(run, g, a.lists, 1);
      run.IGROUP = g;  // the group the note's lines name
      const BWVarsRecord& b = run.BWVARS;
      const std::int32_t* records = a.interactions + word + 1;
      int count = a.interactions[word];
      if (count > 0) {
        c.svc.INTCNT(run, count, records);
        const std::int32_t* isp = a.codes + codes;
        std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(std::max(b.N, 1)));
        c.svc.INTCON(run, 2, records, count, pairs.data(), isp, isp + b.N2,
                     a.values + run.RunTotals.JLPGB + fixed, {a.conmat, a.conrhs, static_cast<int>(free)});
      }
      word += 1 + 4 * static_cast<std::int64_t>(std::max(count, 0));
      codes += static_cast<std::int64_t>(b.N2) + static_cast<std::int64_t>(b.M) * b.N +
               static_cast<std::int64_t>(b.M) * b.M;
      free += b.NFREE;
      fixed += b.NFIXED;
      if (run.NERR > 0) return;
    }
    run.IGROUP = kept_group;
    run.INTCOM.NINCON = generated;
  }
  // 3.
  run.MixtureStage = 0;
  if (sim.PARTITION || (s.ONEDATA && !s.SIM)) {
    run.RunTotals.RunCases = run.count(1, GC_NCASES);
    run.MixtureStage = 1;
  }
  // 4. The E and D parameters of categorical and correlation structures.
  if (ncat(run) > 0 || run.CorrelationStructureCount > 0) {
    std::int64_t code = 0, free = 0;
    for (int g = 1; g <= run.NGRDEF; ++g) {
      if (run.NGRDEF > 1) RECVAR(run, g, a.lists, 1);
      const BWVarsRecord& b = run.BWVARS;
      const std::int32_t* isp = a.codes + code;
      CHKCON(run, isp, isp + b.N2, a.PMIN + free, a.PMAX + free, a.conmat, run.RunTotals.JNCON,
             run.RunTotals.JLPGB, kBig);
      code += static_cast<std::int64_t>(b.N2) + static_cast<std::int64_t>(b.N) * b.M +
              static_cast<std::int64_t>(b.M) * b.M;
      free += b.NFREE;
    }
  }
  // 5. Nonlinear constraints and functions of the last group.
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch > 0 || GOTSEC(run, SEC_FUNCTION, run.NGRDEF)) {
    const SectionStatements define = c.statements_of_last(SLOT_DEFINE);
    std::vector<std::int32_t> places(static_cast<std::size_t>(std::max(define.count, 1)));
    std::vector<char> names(static_cast<std::size_t>(8 * std::max(define.count, 1)), ' ');
    int nnames = 0;
    DEFSYNC(run, define, places.data(), names.data(), nnames, a.PLIST, a.lists, c.last_labels.count,
            c.last_labels.labels);
    if (run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0) {
      const SectionStatements f = c.statements_of_last(SLOT_FUNCTION);
      c.svc.NLPARS(run, 1, f.lengths, f.text, names.data(), places.data(), nnames, nullptr);
      if (f.count > 1) {
        report_blank(run);
        report(run, " *** WARNING *** ONLY THE FIRST STATEMENT OF THE FUNCTION SECTION IS USED.");
      }
    } else if (run.NGRDEF > 1 && c.generated_define.size() == static_cast<std::size_t>(run.NGRDEF)) {
      nletter_group_constraints(c);
    } else {
      const SectionStatements k = c.statements_of_last(SLOT_CONSTRAINTS);
      run.SPECIFICATIONS.ConstraintOptimizerSwitch = std::max(k.count, 0);
      c.svc.NLPARS(run, run.SPECIFICATIONS.ConstraintOptimizerSwitch, k.lengths, k.text, names.data(),
                   places.data(), nnames, nullptr);
    }
  }
  // 6. A jackknife runs no more replications than there are cases.
  if (s.SIM && s.JACKCAP < sim.REPLICATION) {
    if (SHOWMSG(run, 3, 78)) {
      report_blank(run);
      report(run, " *** NOTE *** NUMBER OF REPLICATIONS EXCEEDS THE NUMBER OF");
      report(run, std::string(14, ' ') + "CASES IN A JACKKNIFE SIMULATION.  IT IS RESET TO" +
                      edit_I(s.JACKCAP, 7) + ".");
    }
    sim.REPLICATION = s.JACKCAP;
  }
  // 7. No codebook beside very long records.
  if (run.item(OUT_CODEBOOK) == 1 && (run.item(OUT_LMTEST) == 1 || run.item(OUT_WTEST) == 1 ||
                                      (run.item(OUT_WEIGHT) == 1 && run.RunTotals.MaxNV > 79))) {
    run.item(OUT_CODEBOOK) = 0;
    if (SHOWMSG(run, 3, 79)) {
      report_blank(run);
      report(run, std::string(" *** NOTE:") + " BECAUSE LMTEST OR WTEST RESULTS, OR A WEIGHT MATRIX OF MORE");
      report(run, std::string(10, ' ') + "THAN 9999999 ELEMENTS IS WRITTEN ON");
      report(run, std::string(10, ' ') + trimmed_name(run.OutputDataFile));
      report(run, std::string(10, ' ') + "CODEBOOK IS NOT PRODUCED.");
    }
  }
  // 8. Guttman variables are saved for one group only.
  if (run.SAVOPT.SVGUTT > 0) {
    run.SAVOPT.SVGUTT = run.GUTOPT.GUNVAR > 0 ? run.GUTOPT.GUNVAR * run.GUTOPT.GUITEM : run.ThresholdTotal;
    if (run.NGRDEF > 1) {
      phase_error(run, 77,
                  {" *** ERROR *** GUTTMAN VARIABLES CANNOT BE SAVED IN A",
                   std::string(15, ' ') + "MULTISAMPLE ANALYSIS."});
    }
  }
  // 9, 10.
  if (run.WTSWM == 0) {
    if (run.NERR > 0) terminated(run);
    return;
  }
  if (mixture_start(c) == Flow::EndPhase) return;
  if (run.NERR > 0) terminated(run);
}

void end_checks(Phase1Context& c) {
  Run& run = c.run;
  Phase1State& s = run.Phase1;
  if (run.NERR > 0 && s.SPECEMPTY && SHOWMSG(run, 3, 80)) {
    report_blank(run);
    report(run, " *** NOTE *** THE SPECIFICATION SECTION IS EMPTY OR NOT PRESENT.");
  }
  if (run.NERR == 0 && s.REGR && run.REGMOD == 0) {
    report_blank(run);
    report(run, " *** PROGRAM TERMINATED BECAUSE REGRESSION MODEL WAS NOT CHOSEN");
    report_blank(run);
    run.NERR = 1;
    run.EndedAsAsked = true;
  }
  if (s.FACT) {
    if (run.FACINF.FACFA == 0) {
      report_blank(run);
      report(run, " *** PROGRAM TERMINATED BECAUSE CFA MODEL WAS NOT CHOSEN");
      report_blank(run);
      run.EndedAsAsked = run.NERR == 0;
      run.NERR = 1;
    } else {
      run.RunTotals.JLPGB = s.SUMNFREE;
    }
  }
}

}  // namespace phase1_detail

// CVCON, CVCON2, RMCON or CONSTR4 (with TRANS4) and the start values
// that go with them, for phase 1 and for phase 2's replications.
bool cvrm_constraint_rows(Run& run, const CvRmConstraintArea& c) {
  ServiceTable& svc = services(run);
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if (cv.CvForm == 4 || cv.RmForm == 4) {
    svc.CONSTR4(run, c.isp, c.isg, c.rows, c.rhs, c.text_position, c.first);
    if (run.NERR > 0) return false;
    // Under the mixture start the data pass's matrix is not the one
    // analysed (a later group has none): each component's is transformed,
    // and its start values formed, once the start has formed it.
    if (run.WTSWM != 0 && !c.mixture_component) return true;
    // The transformation differences neighbours along the fitting order;
    // an empty order (0 first) keeps the variable order.
    const std::int64_t ndv = run.BWVARS.NDV;
    const std::vector<std::int32_t>& fitting = cv.FittingOrder;
    for (std::int64_t i = 0; i < ndv; ++i)
      c.perm[i] = i < static_cast<std::int64_t>(fitting.size()) ? fitting[static_cast<std::size_t>(i)] : 0;
    svc.TRANS4(run, c.labels, c.perm, c.moments, c.t, c.u, c.permlist, run.IOUNIT.report);
    if (run.NERR > 0) return false;
    svc.DEFLCV4(run, c.values, c.moments, c.rows, c.first);
  } else if (run.SPECIFICATIONS.IANALY == 12) {
    svc.RMCON(run, c.isp, c.isg, c.rows, c.rhs, c.text_position);
    if (run.NERR > 0) return false;
    svc.DEFLRM(run, c.values, c.moments, c.rows);
  } else if (run.SPECIFICATIONS.CvRmVariant == 2) {
    svc.CVCON2(run, c.isp, c.isg, c.rows, c.rhs, c.text_position);
    if (run.NERR > 0) return false;
    svc.DEFLCV(run, c.values, c.moments, c.rows);
  } else {
    svc.CVCON(run, c.isp, c.isg, c.rows, c.rhs, c.text_position);
    if (run.NERR > 0) return false;
    svc.DEFLCV(run, c.values, c.moments, c.rows);
  }
  return run.NERR == 0;
}

bool cvrm_constraint_rows_own_work(Run& run, CvRmConstraintArea c) {
  const std::size_t ndv = static_cast<std::size_t>(std::max(run.BWVARS.NDV, 0));
  std::vector<double> first((ndv + 1) * ndv), t(ndv * (ndv + 1) / 2), u(ndv * ndv);
  std::vector<std::int32_t> perm(2 * ndv * ndv), permlist(ndv * (ndv + 1) / 2);
  c.first = first.data();
  c.perm = perm.data();
  c.t = t.data();
  c.u = u.data();
  c.permlist = permlist.data();
  return cvrm_constraint_rows(run, c);
}

// The analyses whose structure adds constraints.
bool cvrm_constraints_wanted(const Run& run) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int ianaly = run.SPECIFICATIONS.IANALY;
  return (ianaly == 10 && run.SPECIFICATIONS.ConstraintOptimizerSwitch > 0) ||
         (ianaly == 10 && cv.CvForm == 1) || (ianaly == 11 && cv.RmForm == 1) || ianaly == 12 ||
         cv.CvForm == 4 || cv.RmForm == 4 || cv.QSuffix;
}

}  // namespace zav
