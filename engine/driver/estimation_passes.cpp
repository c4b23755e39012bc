// The job driver after phase 2: the estimation regions, the independence
// model before the user's model, the repetitions (replications, mixture
// stages, LOOP data sets, the reliability and difference-test stages), the
// LM phase and the closing summaries of the job.
#include "driver/estimation_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "driver/job_driver.h"
#include "driver/model_state.h"
#include "driver/services.h"
#include "estimation/two_level_pairs.h"
#include "factor/factor.h"
#include "model/parameter_elimination.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "robust/fit_summary.h"
#include "robust/satorra_zavezed.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

// The estimation regions of one pass, after the phase-2 regions. Sizes in
// words; reals start at odd words.
struct EstimationLayout {
  std::int64_t working = 0, gst = 0, sigma2 = 0, delta = 0, x0 = 0, flags = 0, bounds1 = 0, bounds2 = 0;
  std::int64_t kd = 0, h = 0, lsse = 0, fwork = 0, binv = 0, cnu = 0, sigma = 0, w = 0, names = 0;
  std::int64_t result = 0, history = 0, inn = 0, iwork = 0, work = 0, end = 0;
  std::int64_t history_limit = 0;
};

// The rows the thresholds route adds to the bordered information matrix
// (T thresholds a group): every group's thresholds, its /TCONSTRAINTS
// rows and, in each later group, at most one equation per threshold that
// equates it with the first group's (GCMCON).
std::int64_t threshold_route_rows(const Run& run, std::int64_t T) {
  std::int64_t rows =
      static_cast<std::int64_t>(run.NGRDEF) * T + static_cast<std::int64_t>(run.NGRDEF - 1) * T;
  for (const std::int32_t count : run.ThresholdConstraintCount) rows += count;
  return rows;
}

// Lays the regions out from `start`; false when they pass WTOP less the
// margin of 1000 words.
bool lay_out(Run& run, const JobLayout& job, std::int64_t start, EstimationLayout& e) {
  const Phase0Totals& t0 = job.t0;
  std::int64_t summom = t0.summom;
  const std::int64_t jlpgb = run.RunTotals.JLPGB, nc = job.NC, b0 = job.B0;
  // The regions are laid out once for the independence model and the
  // user's model, while the weight-size word is cleared: its kept copy
  // gives the thresholds their room.
  // The thresholds' constraints border the information matrix too.
  const std::int64_t pj = jlpgb + (run.GcWeightMode ? threshold_route_rows(run, run.KeptWeightSize) : 0);
  const std::int64_t q = std::max(b0, nc + pj) + 1;
  bool adf = false;
  std::int64_t p = 0, r = 0, m = 0, n = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, job.p1.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    adf = adf || b.IADF > 1;
    p = std::max<std::int64_t>(p, b.NV);
    // A group's thresholds estimated with its model are parameters too.
    r = std::max<std::int64_t>(r, b.NFREE + (run.GcWeightMode ? run.KeptWeightSize : 0));
    m = std::max<std::int64_t>(m, b.M);
    n = std::max<std::int64_t>(n, b.N);
    // The independence model estimated in these regions has every measured
    // variable dependent (M and N up to NV) and up to NV variances and NV
    // intercepts free.
    if (run.TECH.MODERA == 0 && run.SIMINF.MBB >= 0) {
      r = std::max<std::int64_t>(r, b.NV);
      m = std::max<std::int64_t>(m, b.NV);
      n = std::max<std::int64_t>(n, b.NV);
    }
  }
  RECVAR(run, 1, job.p1.lists, 0);
  const std::int64_t ax = adf ? std::max(summom, jlpgb) - jlpgb : 0;
  const std::int64_t qa = q + ax;
  const std::int64_t ng = run.NGRDEF;
  std::int64_t w = start;
  auto real_region = [&](std::int64_t& at, std::int64_t words) {
    w = real_start(w);
    at = w;
    w += words;
  };
  auto word_region = [&](std::int64_t& at, std::int64_t words) {
    at = w;
    w += words;
  };
  // The working copy holds the fixed values behind the free ones, as the
  // estimate vector does.
  real_region(e.working, 2 * (std::max(summom, jlpgb) + job.nfixed));
  real_region(e.gst, 2 * qa);
  real_region(e.sigma2, 2 * std::max(summom, p * (p + 1) / 2));
  real_region(e.delta, 2 * qa);
  real_region(e.x0, 2 * qa);
  std::int64_t wv = std::max(p, 2 * r);
  if (ng > 1) wv = std::max(wv, (r + 1) * r);
  if (run.SPECIFICATIONS.IANALY >= 10 && run.SPECIFICATIONS.IANALY <= 12) wv = std::max(wv, 2 * p + 2);
  word_region(e.flags, wv);
  word_region(e.bounds1, 2 * std::max(pj, b0));
  word_region(e.bounds2, 2 * std::max(pj, b0));
  std::int64_t k = std::max({qa, p + p * (p + 1) / 2, job.p1.maxcasev});
  if (run.SPECIFICATIONS.MultilevelMode == 2) k = std::max(k, summom);
  word_region(e.kd, k + 1);
  real_region(e.h, (q + 1) * q);
  real_region(e.lsse, 2 * qa);
  real_region(e.fwork, std::max(3 * p, 2 * std::max(n + 1, qa)));
  real_region(e.binv, 2 * m * m * ng);
  real_region(e.cnu, 2 * n * m * ng);
  real_region(e.sigma, 2 * std::max<std::int64_t>(t0.sumcasecov, p * (p + 1) / 2));
  real_region(e.w, p * (p + 1));
  word_region(e.names, 2 * std::max(qa, p * (p + 1) / 2));
  const bool wide = run.WLDON || (run.PRTINF.IRTEST != 0 && run.PRTINF.JWDIFF == 1) ||
                    (run.item(OUT_PRESENT) == 1 && (run.LoopFlag || run.SimPresent));
  real_region(e.result, 2 * (wide ? std::max(pj, b0) : r));
  e.history_limit = run.MaxIter;
  // The history keeps four values an iteration and the start.
  // HITER is not capped, so the sizes are taken in 64 bits.
  const std::int64_t iterations = run.MaxIter;
  word_region(e.history, std::max<std::int64_t>(
                             run.SPECIFICATIONS.MissingMode == 5 ? iterations * 4 + 8 : iterations * 3 + 6,
                             4 * (iterations + 2)));
  word_region(e.inn, 2 * (q + 1));
  word_region(e.iwork, 4 * (m + n + p) + 8);
  // The estimation's own work takes what is left but the margin.
  real_region(e.work, 0);
  e.end = w;
  return run.WTOP - e.end >= 1000;
}

// The matrix RGLS weights group g by: the regularised covariance matrix
// the data step formed, or null when none was formed (covariances read as
// a matrix, or a failed regularisation), and the group is then weighted by
// its S as by GLS.
const double* regularised_weight(const Run& run, const Phase1Arguments& p1, int g) {
  const BWVarsRecord& b = run.BWVARS;
  if (static_cast<std::size_t>(g) > p1.regularised.size()) return nullptr;
  const std::vector<double>& m = p1.regularised[static_cast<std::size_t>(g - 1)];
  return m.size() == static_cast<std::size_t>(b.NV2) ? m.data() : nullptr;
}

// The estimation arrays of a one-group pass on the user's model (or, with
// `ind`, on the independence model INDMDL wrote).
void fill_arrays(Run& run, JobLayout& job, const EstimationLayout& e, EstimationArrays& a,
                 IndependenceModelData* ind) {
  const BWVarsRecord& b = run.BWVARS;
  Phase1Arguments& p1 = job.p1;
  Phase2Arguments& p2 = job.p2;
  a = EstimationArrays{};
  if (ind != nullptr) {
    IndependenceGroup& g = ind->groups[0];
    a.ISP = g.isp.data();
    a.ISG = g.isg.data();
    a.ISB = g.isb.data();
    a.NPRH = g.nprh.data();
    a.IPP = g.ipp.data();
    a.NGC = g.ngc.data();
    a.LPGC = g.lpgc.data();
    a.S = g.moments.data();
    if (!g.order.empty()) a.CaseOrder = g.order.data();
    if (run.SPECIFICATIONS.KanoCorrection > 0 && g.kappa.size() >= static_cast<std::size_t>(b.NV))
      a.HKFactors = g.kappa.data();
    a.PMIN = ind->lower.data();
    a.PMAX = ind->upper.data();
    a.C = ind->constraints.empty() ? floats_at(run, job.w_conmat) : ind->constraints.data();
    a.CC = ind->constants.empty() ? floats_at(run, job.w_conrhs) : ind->constants.data();
  } else {
    const std::int32_t* isp = p1.codes;
    a.ISP = isp;
    a.ISG = isp + b.N * (b.N + 1) / 2;
    a.ISB = a.ISG + b.M * b.N;
    a.NPRH = p2.NPRH;
    a.IPP = p2.IPP;
    a.NGC = p2.NGC;
    a.LPGC = p2.LPGC;
    a.S = p1.moments;
    a.PMIN = p1.PMIN;
    a.PMAX = p1.PMAX;
    a.C = p1.conmat;
    a.CC = p1.conrhs;
    a.Means = p1.statistics[2];
    a.StandardDeviations = p1.statistics[0];
    if (run.SPECIFICATIONS.MissingMode > 1) a.VariableSampleSizes = p1.sample_sizes;
    if (run.SPECIFICATIONS.KanoCorrection > 0 && p1.hk_factors.size() >= static_cast<std::size_t>(b.NV))
      a.HKFactors = p1.hk_factors.data();
    // MISSING=TS hands over the two-stage method's weight matrix.
    if (b.IADF > 1 || run.SPECIFICATIONS.JROBST > 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) {
      a.FourthMoments = p1.weights;
      a.FourthMomentLength = run.GroupWeightSizes[0];
    }
    // Group 1's interaction block: its count word, then the records.
    if (p1.interactions != nullptr && p1.interactions[0] > 0) {
      a.InteractionRecords = p1.interactions + 1;
      a.InteractionCount = p1.interactions[0];
      a.InteractionValues = p1.intvalues;
    }
  }
  a.CE = p1.values;
  a.StartCE = reals_at(run, e.working);
  a.W = reals_at(run, e.w);
  std::fill(a.W, a.W + b.NV2, 0.0);
  if (run.SPECIFICATIONS.RGLSSW != 0) {
    const double* weight = regularised_weight(run, p1, 1);
    if (weight == nullptr) weight = a.S;
    std::copy(weight, weight + b.NV2, a.W);
  }
  a.ParameterNames = reinterpret_cast<char*>(words_at(run, e.names));
  // On the thresholds route each group's names stand after the thresholds
  // of the groups before it, the thresholds' places blank: the region,
  // laid out for the route's rows, holds every group's parameters and
  // thresholds.
  const std::int64_t named =
      run.RunTotals.JLPGB + (run.GcWeightMode ? std::int64_t{run.NGRDEF} * run.KeptWeightSize : 0);
  std::memset(a.ParameterNames, ' ', 8 * static_cast<std::size_t>(named));
  a.Labels = run.CMDTXT.data() + (job.labelpos - 1);
  a.INN = words_at(run, e.inn);
  a.Flags = words_at(run, e.flags);
  a.GST = reals_at(run, e.gst);
  a.DELTA = reals_at(run, e.delta);
  a.X0 = reals_at(run, e.x0);
  a.H = reals_at(run, e.h);
  a.WaldTest = CWALD;
  a.WaldList = p1.lmwork;
  a.Sigma = reals_at(run, e.sigma);
  a.Sigma2 = reals_at(run, e.sigma2);
  a.LsStandardErrors = reals_at(run, e.lsse);
  a.IterationHistory = floats_at(run, e.history);
  a.HistoryLimit = static_cast<int>(e.history_limit);
  a.KD = reinterpret_cast<int*>(words_at(run, e.kd));
  a.Work = reals_at(run, e.work);
  a.WorkLength = (run.WTOP - 1000 - e.work) / 2;
  a.IntWork = words_at(run, e.iwork);
  a.CNU = reals_at(run, e.cnu);
  a.BINV = reals_at(run, e.binv);
  a.FreeWords = run.WTOP - e.end;
  a.MemoryReserve = 0;
}

// The slices of every group for the several-group phase: the model codes,
// index lists, moments, means, weights and labels of group g in groups[g-1]
// (of the independence model INDMDL wrote, with `ind`).
// The first stage of a two-stage reliability model: per group the
// loadings and error variances that the second stage fixes (phase 0 reads
// them). Group g's free values follow those of the groups before it in CE,
// its fixed values those of the groups before it after the JLPGB free ones.
void keep_first_stage(Run& run, JobLayout& job, const double* CE) {
  run.FirstStage.clear();
  std::int64_t free = 0, fixed = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, job.p1.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    ReliabilityModel m;
    m.ISP = group_codes(run, job.p1.codes, g);
    m.ISG = m.ISP + static_cast<std::int64_t>(b.N) * (b.N + 1) / 2;
    m.PHIR = CE + free;
    m.GAMR = m.PHIR + b.NFPHI;
    m.PHIR1 = CE + run.RunTotals.JLPGB + fixed;
    m.GAMR1 = m.PHIR1 + b.NXPHI;
    const std::vector<double> stage = reliability_first_stage(run, m);
    run.FirstStage.insert(run.FirstStage.end(), stage.begin(), stage.end());
    free += b.NFREE;
    fixed += b.NFIXED;
  }
  RECVAR(run, 1, job.p1.lists, 0);
}

std::vector<EstimationArrays> group_arrays(Run& run, JobLayout& job, IndependenceModelData* ind) {
  Phase1Arguments& p1 = job.p1;
  Phase2Arguments& p2 = job.p2;
  std::vector<EstimationArrays> groups(static_cast<std::size_t>(run.NGRDEF));
  std::int64_t n = 0, ipp = 0, lgam = 0, moments = 0, weights = 0, statistics = 0, labels = 0;
  std::int64_t records = 0, values = 0;  // each group's count word and records, its values
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, p1.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    EstimationArrays& a = groups[static_cast<std::size_t>(g - 1)];
    if (ind != nullptr && static_cast<std::size_t>(g) <= ind->groups.size()) {
      IndependenceGroup& ig = ind->groups[static_cast<std::size_t>(g - 1)];
      a.ISP = ig.isp.data();
      a.ISG = ig.isg.data();
      a.ISB = ig.isb.data();
      a.NPRH = ig.nprh.data();
      a.IPP = ig.ipp.data();
      a.NGC = ig.ngc.data();
      a.LPGC = ig.lpgc.data();
      a.S = ig.moments.data();
      if (!ig.order.empty()) a.CaseOrder = ig.order.data();
      if (run.SPECIFICATIONS.KanoCorrection > 0 && ig.kappa.size() >= static_cast<std::size_t>(b.NV))
        a.HKFactors = ig.kappa.data();
    } else {
      a.ISP = group_codes(run, p1.codes, g);
      a.ISG = a.ISP + static_cast<std::int64_t>(b.N) * (b.N + 1) / 2;
      a.ISB = a.ISG + static_cast<std::int64_t>(b.M) * b.N;
      a.NPRH = p2.NPRH + n;
      a.NGC = p2.NGC + n;
      a.IPP = p2.IPP + ipp;
      a.LPGC = p2.LPGC + lgam;
      a.S = p1.moments + moments;
      // MISSING=TS hands over each group's two-stage weight matrix.
      if ((b.IADF > 1 || run.SPECIFICATIONS.JROBST > 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) &&
          p1.weights != nullptr) {
        a.FourthMoments = p1.weights + weights;
        a.FourthMomentLength = run.GroupWeightSizes[static_cast<std::size_t>(g - 1)];
      }
    }
    if (run.SPECIFICATIONS.RGLSSW != 0) {
      a.RegularisedWeight = regularised_weight(run, p1, g);
      if (a.RegularisedWeight == nullptr) a.RegularisedWeight = a.S;
    }
    // Each group's heterogeneous-kurtosis factors, from its own cases.
    if (ind == nullptr && run.SPECIFICATIONS.KanoCorrection > 0 &&
        p1.hk_factors.size() >= static_cast<std::size_t>(statistics + b.NV))
      a.HKFactors = p1.hk_factors.data() + statistics;
    if (p1.statistics[2] != nullptr) a.Means = p1.statistics[2] + statistics;
    if (p1.statistics[0] != nullptr) a.StandardDeviations = p1.statistics[0] + statistics;
    if (run.SPECIFICATIONS.MissingMode > 1 && p1.sample_sizes != nullptr)
      a.VariableSampleSizes = p1.sample_sizes + statistics;
    a.Labels = run.CMDTXT.data() + (job.labelpos - 1) + 8 * labels;
    if (p1.interactions != nullptr && p1.intvalues != nullptr && ind == nullptr) {
      const std::int32_t count = p1.interactions[records];
      if (count > 0) {
        a.InteractionRecords = p1.interactions + records + 1;
        a.InteractionCount = count;
        a.InteractionValues = p1.intvalues + values;
      }
      records += 1 + 4 * static_cast<std::int64_t>(std::max(count, 0));
      values += 2 * static_cast<std::int64_t>(std::max(count, 0));
    }
    const int p = b.NV + (run.SPECIFICATIONS.MissingMode == kMissingTS ? b.NAUX : 0);
    n += b.N;
    ipp += b.MPHAI;
    lgam += b.LGAM;
    moments += group_moment_length(run);
    weights += run.GroupWeightSizes[static_cast<std::size_t>(g - 1)];
    statistics += p;
    labels += b.NV + b.NDF + b.NIF;
  }
  RECVAR(run, 1, p1.lists, 0);
  return groups;
}

// The independence model's data from the user's model in WORK.
IndependenceModelData independence_data(Run& run, JobLayout& job) {
  Phase1Arguments& p1 = job.p1;
  IndependenceModelData d;
  std::int64_t mom = 0, stat = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, p1.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    IndependenceGroup ig;
    const std::int64_t np = b.N * (b.N + 1) / 2, ng = b.M * b.N, nb = b.M * b.M;
    const std::int32_t* c = group_codes(run, p1.codes, g);
    ig.isp.assign(c, c + np);
    ig.isg.assign(c + np, c + np + ng);
    ig.isb.assign(c + np + ng, c + np + ng + nb);
    ig.moments.assign(p1.moments + mom, p1.moments + mom + b.NV2);
    ig.weight = ig.moments;
    ig.kappa.assign(b.NV, 1.0);
    // The heterogeneous-kurtosis factors weight the independence model too.
    if (run.SPECIFICATIONS.KanoCorrection > 0 &&
        p1.hk_factors.size() >= static_cast<std::size_t>(stat + b.NV))
      std::copy(p1.hk_factors.begin() + stat, p1.hk_factors.begin() + stat + b.NV, ig.kappa.begin());
    stat += b.NV + (run.SPECIFICATIONS.MissingMode == kMissingTS ? b.NAUX : 0);
    // Each group's block starts where group_arrays finds it: a CV or RA
    // group's is longer than its variables' triangle, and under MISSING=TS
    // the auxiliary variables' rows follow the model's (with NV2 alone a
    // later group's independence model read the group before it).
    mom += group_moment_length(run);
    d.groups.push_back(std::move(ig));
  }
  RECVAR(run, 1, p1.lists, 0);
  const std::int64_t jlpgb = run.RunTotals.JLPGB, nf = job.nfixed, nc = run.RunTotals.JNCON;
  d.free_values.assign(p1.values, p1.values + jlpgb);
  d.fixed_values.assign(p1.values + jlpgb, p1.values + jlpgb + nf);
  d.lower.assign(p1.PMIN, p1.PMIN + jlpgb);
  d.upper.assign(p1.PMAX, p1.PMAX + jlpgb);
  d.descriptors.assign(p1.PLIST, p1.PLIST + jlpgb);
  d.constraints.assign(p1.conmat, p1.conmat + nc * jlpgb);
  d.constants.assign(p1.conrhs, p1.conrhs + nc);
  if (run.NGRDEF > 1) d.lists.assign(p1.lists, p1.lists + std::max(run.LISTPOS, 1));
  return d;
}

// The values INDMDL wrote become the pass's estimate vector.
void install_independence_values(Run& run, JobLayout& job, IndependenceModelData& d) {
  double* values = job.p1.values;
  std::copy(d.free_values.begin(), d.free_values.end(), values);
  std::copy(d.fixed_values.begin(), d.fixed_values.end(), values + run.RunTotals.JLPGB);
}

// What the Lagrange multiplier test reads of the job, after the last
// method of the estimation.
LmPhaseArguments lm_phase_arguments(Run& run, JobLayout& job) {
  Phase1Arguments& p1 = job.p1;
  LmPhaseArguments lm;
  lm.first = static_cast<int>(job.estimation_end);
  lm.codes = p1.codes;
  lm.values = p1.values;
  lm.PMIN = p1.PMIN;
  lm.PMAX = p1.PMAX;
  lm.C = p1.conmat;
  lm.CC = p1.conrhs;
  const LmTestSettings& t = run.LMTINF;
  lm.LMLIST = p1.lmwork + (p1.nlmpar - t.NLMFRE - t.NLMAPR);
  lm.lists = p1.lists;
  lm.S = p1.moments;
  // The fourth-order moments of the robust test and of AGLS; under
  // MISSING=TS, whose statistics are always robust, the two-stage
  // covariance of the EM moments in their place.
  const bool robust = run.SPECIFICATIONS.JROBST > 0 || run.SPECIFICATIONS.MissingMode == kMissingTS;
  if ((robust || run.BWVARS.IADF > 1) && run.NGRDEF == 1) {
    lm.Gamma = p1.weights;
    lm.GammaLength = run.GroupWeightSizes[0];
    lm.StandardDeviations = p1.statistics[0];
  } else if ((robust || run.BWVARS.IADF > 1) && run.NGRDEF > 1) {
    // Several groups: each group's matrix and standard deviations after
    // those before it.
    lm.Gamma = p1.weights;
    lm.GammaLength = 0;
    for (int g = 1; g <= run.NGRDEF; ++g) lm.GammaLength += run.GroupWeightSizes[g - 1];
    lm.StandardDeviations = p1.statistics[0];
  }
  lm.interactions = p1.interactions;
  lm.intvalues = p1.intvalues;
  if (run.SPECIFICATIONS.KanoCorrection > 0 &&
      p1.hk_factors.size() >= static_cast<std::size_t>(run.BWVARS.NV))
    lm.KurtosisFactors = p1.hk_factors.data();
  lm.method = run.BWVARS.IADF > 1
                  ? 4
                  : run.SPECIFICATIONS.ITI + ((run.SPECIFICATIONS.ITF - run.SPECIFICATIONS.ITI) /
                                              std::max(run.SPECIFICATIONS.ITM, 1)) *
                                                 std::max(run.SPECIFICATIONS.ITM, 1);
  return lm;
}

// The retest command file from the final estimates of every group.
void retest_file(Run& run, JobLayout& job) {
  if (job.names_word == 0) return;
  Phase1Arguments& p1 = job.p1;
  RetestInput in;
  std::vector<std::vector<std::int32_t>> patterns;
  const char* names = reinterpret_cast<const char*>(words_at(run, job.names_word));
  std::int64_t free = 0, fixed = run.RunTotals.JLPGB;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, p1.lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    RetestGroup rg;
    const std::int64_t np = b.N * (b.N + 1) / 2, ng = b.M * b.N, nb = b.M * b.M;
    rg.ISP = group_codes(run, p1.codes, g);
    rg.ISG = rg.ISP + np;
    rg.ISB = rg.ISG + ng;
    patterns.emplace_back(static_cast<std::size_t>(np + ng + nb), 0);
    rg.NEWP = patterns.back().data();
    rg.NEWG = rg.NEWP + np;
    rg.NEWB = rg.NEWG + ng;
    rg.estimates = p1.values + free;
    rg.nfree_phi = b.NFPHI;
    rg.nfree_gam = b.NFGAM;
    rg.nfree_bet = b.NFBET;
    rg.phi_fix = p1.values + fixed;
    rg.gam_fix = rg.phi_fix + b.NXPHI;
    rg.bet_fix = rg.gam_fix + b.NXGAM;
    rg.names = names + 8 * free;
    // The LM test's selection and the last Wald test's drops.
    if (static_cast<std::size_t>(g) <= run.LmRetest.size()) {
      const LmRetestPattern& lp = run.LmRetest[static_cast<std::size_t>(g - 1)];
      if (lp.ISPM.size() == static_cast<std::size_t>(np) && lp.ISGM.size() == static_cast<std::size_t>(ng) &&
          lp.ISBM.size() == static_cast<std::size_t>(nb)) {
        std::copy(lp.ISPM.begin(), lp.ISPM.end(), rg.NEWP);
        std::copy(lp.ISGM.begin(), lp.ISGM.end(), rg.NEWG);
        std::copy(lp.ISBM.begin(), lp.ISBM.end(), rg.NEWB);
        rg.LMSEL = lp.FIXFRM.data();
        rg.nlm = static_cast<int>(lp.FIXFRM.size());
        rg.nphi_candidates = lp.NFRPM;
        rg.ngam_candidates = lp.NFRGM;
      }
    }
    if (run.WaldStatus.size() == static_cast<std::size_t>(run.RunTotals.JLPGB))
      rg.WALD = run.WaldStatus.data() + free;
    in.groups.push_back(rg);
    free += b.NFREE;
    fixed += b.NFIXED;
  }
  RECVAR(run, 1, p1.lists, 0);
  in.make_current = [&run, &p1](int g) { RECVAR(run, g, p1.lists, 0); };
  in.nconstraints = run.RunTotals.JNCON;
  services(run).RETEST(run, in);
}

void banner(Run& run, const char* first, const char* second) {
  report_blank(run);
  report(run, first);
  report(run, std::string(5, ' ') + second);
}

}  // namespace

void end_of_phase2_closing(Run& run) {
  // The second stage of a two-stage reliability model reads the command
  // file's matrix again.
  if (run.SPECIFICATIONS.ClusterVariable < 1 && run.RELSTG != 1)
    run.units.close(run.IOUNIT.command, CloseStatus::Keep);
  if (run.SPECIFICATIONS.ClusterVariable < 0 && run.SPECIFICATIONS.MixtureCount < 1 && !run.SimPresent &&
      run.SPECIFICATIONS.IUNIT != run.IOUNIT.command)
    run.units.close(run.SPECIFICATIONS.IUNIT, CloseStatus::Keep);
}

// A simulation whose replications can be drawn again alike for the Wald
// comparison: from a population matrix, the model's population of the
// first round or by resampling the data, the generator started again from
// the job's seed. An MCMC chain and a model-based bootstrap move with the
// model: the chain's steps are accepted by the model's fit, and the
// bootstrap's cases are the sample carried to the model's covariances,
// so the reduced model would either draw other data (its own chain, the
// sample carried to its own covariances) or be fitted to data made for
// the full one. The comparison estimates the model again on the same
// data and says nothing of which data the reduced model of such a run is
// fitted to, so these stay refused.
bool simulation_comparison(const Run& run) {
  if (!run.SimPresent) return true;
  const SimulationSettings& sim = run.SIMINF;
  const bool resampled = sim.BOOTSTRAP > 0 || sim.JACKKNIFE != 0 || sim.POPULATION == kPopulationResampling;
  return (sim.POPULATION == kPopulationMatrix || sim.POPULATION == kPopulationModel || resampled) &&
         sim.POPULATION != kPopulationMC && sim.MBB == 0;
}

// A MIXTURE= run of models (likelihood mode, not a simulation) compares
// the mixtures: the reduced model is estimated again by the whole mixture
// estimation, from the same first partition and start values, and the
// statistic is the difference of the two runs' -2 log L of the mixture,
// printed after the second run's mixture summary. The groups' own
// chi-squares are those of posterior-weighted moments, which test nothing
// of the mixture (its fit summary is not printed either).
bool mixture_comparison(const Run& run) {
  const PhaseWords& pw = run;
  return run.SPECIFICATIONS.MixtureCount > 0 && !run.SPECIFICATIONS.UnstructuredMixture && !run.SimPresent &&
         pw.MixtureMark == 1;
}

// WTEST COMPARE: the model estimated again without the parameters of the
// Wald test's a priori list, which become fixed zeros (DOELIM renumbers
// the others, compacts the run vectors and the constraint rows, and the
// group's index lists are built again). The Wald and LM tests are off for
// that estimation; the fit summary compares its chi-square with the first
// one on as many degrees of freedom as parameters were removed. Several
// groups drop their parameters of the list alike (the list numbers the
// parameters over the groups). False when there is nothing to compare.
bool wald_comparison_model(Run& run, JobLayout& job) {
  WaldTestSettings& w = run.WLDINF;
  if (!run.WLDON || w.WCOMPR != 1 || w.NWAPR < 1 || run.NERR > 0) return false;
  PhaseWords& pw = run;
  // The samples of an unstructured mixture run have no likelihood of the
  // mixture to compare; in a classifying one (with a /SIMULATION section)
  // the reduced model would classify every replication's cases anew, so
  // the two chi-squares would be of different groups of cases. A repeated
  // job (LOOP= or a cluster variable) does
  // not come here with COMPARE=YES: phase 1 stops it (ERROR 79), its data
  // sets being read forward once each.
  const bool mixture = mixture_comparison(run);
  if (!simulation_comparison(run) || run.LoopFlag || (run.SPECIFICATIONS.MixtureCount > 0 && !mixture)) {
    not_available(run, "THE WALD COMPARISON (COMPARE=YES) OF THIS JOB", Unavailable::Note, false);
    return false;
  }
  ServiceTable& svc = services(run);
  Phase1Arguments& p1 = job.p1;
  Phase2Arguments& p2 = job.p2;
  run.RunTotals.JLPGB = pw.KeptJLPGB;
  run.RunTotals.JNCON = pw.KeptJNCON;
  // The second estimation starts from the first one's estimates, their
  // Beta parts back in the sign the estimation starts from (as for the
  // repeated pass of a difference test).
  RFIB2(run, run.NGRDEF, p1.lists, p1.values, p1.values + run.RunTotals.JLPGB);
  const std::vector<std::int32_t> drop(p1.lmwork + w.NWFIX, p1.lmwork + w.NWFIX + w.NWAPR);
  const std::size_t entries = static_cast<std::size_t>(run.RunTotals.JLPGB + run.RunTotals.JNCON) + 1;
  std::vector<float> v1(entries, 0.0f), v2(entries, 0.0f);
  std::vector<std::int32_t> map(static_cast<std::size_t>(run.RunTotals.JLPGB) + 1, 0);
  // DOELIM lays each group's lists out end to end; the job keeps them in
  // regions of their own, which CINDEX fills again below.
  std::size_t n = 0, m = 0, nn = 0, mn = 0, mm = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, p1.lists, 0);
    const std::size_t gn = static_cast<std::size_t>(run.BWVARS.N),
                      gm = static_cast<std::size_t>(run.BWVARS.M);
    n += gn;
    m += gm;
    nn += gn * gn;
    mn += gm * gn;
    mm += gm * gm;
  }
  std::vector<std::int32_t> a3n(3 * n + 1), a2m(2 * m + 1), aipp(nn + 1), alg(2 * mn + 1), alb(mm + 1);
  std::int32_t dropped = 0;
  svc.DOELIM(run, p1.codes, EliminatedVectors{p1.values, p1.values, v1.data(), v2.data(), p1.PMIN, p1.PMAX},
             ConstraintMatrix{p1.conmat, p1.conrhs},
             RunIndexLists{a3n.data(), a2m.data(), aipp.data(), alg.data(), alb.data()}, map.data(),
             drop.data(), w.NWAPR, p1.lists, dropped);
  if (dropped < 1) return false;
  // A simulation's replications, and a mixture run's iterations, start
  // again from the kept start values, which lose the dropped parameters as
  // the run vector did.
  if (run.SimPresent || mixture) {
    std::vector<std::int32_t> kept(static_cast<std::size_t>(pw.KeptJLPGB) + 1, 0);
    int count = 0;
    INDXIT(w.NWAPR, drop.data(), pw.KeptJLPGB, count, kept.data());
    double* start = reals_at(run, job.w_start);
    for (int i = 1; i <= pw.KeptJLPGB; ++i)
      if (kept[static_cast<std::size_t>(i - 1)] > 0)
        start[kept[static_cast<std::size_t>(i - 1)] - 1] = start[i - 1];
  }
  // Each group's lists after those of the groups before it, as phase 2
  // placed them, with the counts the elimination left.
  std::int64_t codes = 0, at_n = 0, at_m = 0, at_ipp = 0, at_gam = 0, at_bet = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, p1.lists, run.NGRDEF > 1 ? 1 : 0);
    const BWVarsRecord& b = run.BWVARS;
    const std::int32_t* isp = p1.codes + codes;
    const std::int32_t* isg = isp + b.N2;
    const std::int32_t* isb = isg + static_cast<std::int64_t>(b.M) * b.N;
    svc.CINDEX(run, isp, isg, isb,
               IndexLists{p2.LOWER + at_n, p2.NPRH + at_n, p2.NGC + at_n, p2.NGR + at_m, p2.NBR + at_m,
                          p2.LPGR + at_gam, p2.LPGC + at_gam, p2.LPBR + at_bet, p2.IPP + at_ipp},
               g);
    if (run.NERR > 0) return false;
    codes += b.N2 + static_cast<std::int64_t>(b.M) * b.N + static_cast<std::int64_t>(b.M) * b.M;
    at_n += b.N;
    at_m += b.M;
    at_ipp += run.BWVARS.MPHAI;
    at_gam += run.BWVARS.LGAM;
    at_bet += run.BWVARS.LBET;
  }
  RECVAR(run, 1, p1.lists, 0);
  run.WaldCompareDf = dropped;
  run.WaldCount = 0;
  w.WCOMPR = 0;
  run.WLDON = false;
  run.LMTON = false;
  return true;
}

namespace {

// The chain state of an MCMC job, fresh at its first replication: the
// burn-in accepts, no reference yet, and the generator seeded from the
// job's SEED, as the first replication of a simulation is, so that the
// user's seed (or the default one) fixes the chain whatever ran before.
void reset_mcmc_chain(Run& run) {
  FMRGI(run, 0, run.SIMINF.SEED);
  run.McmcAccepted = true;
  run.McmcReferenceSet = false;
  run.McmcReference = 0.0;
  run.McmcRunning = 0.0;
  run.McmcFormed = 0;
  run.McmcRejectedInRow = 0;
  run.McmcStopped = false;
}

// Whether an estimation routine stopped the job (NERR raised); the run
// remembers a stop on an error, not the refusal of a route not built, for
// its exit status.
bool estimation_stopped(Run& run) {
  if (run.NERR <= 0) return false;
  if (!run.RouteRefused) run.EstimationStopped = true;
  return true;
}

}  // namespace

PassOutcome replications(Run& run, JobLayout& job) {
  ServiceTable& svc = services(run);
  PhaseWords& pw = run;
  // The estimation pass again, on the same data, without phase 2 and the
  // independence model (the Wald comparison).
  bool again = false;
  // An MCMC run: every step after the first starts at its independence
  // model on the data of the first pass; `chain` is the current point of
  // the free parameters (the values its accepted pass left), `proposal`
  // the point the next step starts from.
  const bool mcmc = run.SimPresent && run.SIMINF.POPULATION == kPopulationMC;
  bool mcmc_step = false;
  std::vector<double> chain, proposal;
  if (mcmc) reset_mcmc_chain(run);
  // The seed the replications start from, for a Wald comparison's second
  // round of them.
  const double first_seed = run.SIMINF.SEED;
  for (;;) {
    bool memory = false;
    const bool entered = again || mcmc_step || phase2_entry(run, job, memory);
    if (memory) {
      memory_error(run, false);
      return PassOutcome::End;
    }
    if (mcmc && chain.empty()) {
      const double* saved = reals_at(run, job.w_start);
      chain.assign(saved, saved + run.RunTotals.JLPGB);
    }
    if (!again && !mcmc_step) end_of_phase2_closing(run);
    bool skip_estimation = false;
    if (!entered || run.NERR > 0) {
      if ((run.SimPresent || run.LoopFlag) && (run.SIMINF.CURREP > 1 || run.DataPass > 1)) {
        run.NERR = 0;
        skip_estimation = true;
      } else {
        return PassOutcome::End;
      }
    }

    if (!skip_estimation) {
      if (run.SPECIFICATIONS.UnstructuredMixture) {
        double* arrays[10] = {};
        svc.REASINE(run, arrays);
        if (estimation_stopped(run)) return PassOutcome::End;
      } else {
        EstimationLayout e;
        if (!lay_out(run, job, job.phase2_end, e)) {
          memory_error(run, false);
          return PassOutcome::End;
        }
        job.estimation_end = e.end;
        job.names_word = e.names;
        bool independence = !again && run.TECH.MODERA == 0 && run.SIMINF.MBB >= 0;
        IndependenceModelData ind;
        if (independence) {
          if (run.SPECIFICATIONS.MixtureCount <= 0 && run.SIMINF.POPULATION != 3)
            banner(run, " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO THE MODEL PROVIDED.",
                   "CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.");
          const std::int64_t nwords = e.working - 1;
          // A later MCMC step comes back to the model state kept before the
          // first one.
          if (!mcmc_step) RECMOD(run, true, run.IOUNIT.model_state, run.WORK.IP(1), static_cast<int>(nwords));
          pw.IndependencePass = true;
          const std::int64_t p = run.RunTotals.MaxNV > 0 ? run.RunTotals.MaxNV : run.BWVARS.NV;
          if (std::max<std::int64_t>(run.RunTotals.JLPGB, p * p * p * p / 8) + e.sigma2 > run.NUMW) {
            memory_error(run, false);
            return PassOutcome::End;
          }
          ind = independence_data(run, job);
          svc.INDMDL(run, ind);
          if (estimation_stopped(run)) return PassOutcome::End;
          // The groups' lists of the independence model replace the user's,
          // which RECMOD brings back, so that each group is made current from
          // its own.
          if (run.NGRDEF > 1 && !ind.lists.empty() && static_cast<int>(ind.lists.size()) <= run.LISTPOS) {
            std::copy(ind.lists.begin(), ind.lists.end(), job.p1.lists);
            run.LISTPOS = static_cast<int>(ind.lists.size());
          }
          install_independence_values(run, job, ind);
        }
        // The robust statistics of the routes not built yet: the
        // normal-theory results of the pass stand without them.
        // An ML pair run takes its own cluster-robust statistics.
        const bool two_level_robust =
            run.SPECIFICATIONS.MultilevelMode == kMultilevelML && two_level_route_not_built(run) == nullptr;
        if (run.SPECIFICATIONS.JROBST == 1 && !robust_route_built(run) && !interaction_robust_route(run) &&
            !two_level_robust && !job.robust_noted) {
          not_available(run, "THE ROBUST OPTION OF THE METHOD STATEMENT", Unavailable::Note, false);
          job.robust_noted = true;
        }
        // The estimation pass, for the independence model and then the
        // user's model.
        for (;;) {
          EstimationArrays a;
          fill_arrays(run, job, e, a, pw.IndependencePass ? &ind : nullptr);
          svc.MOVECE(run, a.StartCE, a.CE, 0);
          std::copy(a.CE + run.RunTotals.JLPGB, a.CE + run.RunTotals.JLPGB + job.nfixed,
                    a.StartCE + run.RunTotals.JLPGB);
          if (pw.ListingWasOff) run.item(OUT_LISTING) = -1;
          if (run.WTOP - e.end < 1000) {
            memory_error(run, false);
            return PassOutcome::End;
          }
          // The table indexes the bordered information matrix, the
          // thresholds' rows included.
          const std::int64_t parameters =
              run.RunTotals.JLPGB + (run.GcWeightMode ? threshold_route_rows(run, pw.KeptWeightSize) : 0);
          svc.INITKD(
              a.KD, static_cast<int>(std::max<std::int64_t>(
                                         parameters + std::max<std::int64_t>(run.RunTotals.JNCON, job.NC) + 1,
                                         run.BWVARS.NV) +
                                     1));
          run.GroupDivisor = static_cast<float>(pw.EstimationCases - run.NGRDEF);
          run.STPTST.CHIMUL = run.GroupDivisor;
          if (run.NGRDEF == 1) {
            svc.SAVE3S(run, a);
          } else {
            std::vector<EstimationArrays> groups =
                group_arrays(run, job, pw.IndependencePass ? &ind : nullptr);
            svc.SAVE3G(run, a, groups);
          }
          if (estimation_stopped(run)) return PassOutcome::End;
          if (pw.IndependencePass) {
            pw.IndependencePass = false;
            if (run.SPECIFICATIONS.MixtureCount <= 0 && run.SIMINF.POPULATION != 3)
              banner(run, " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO INDEPENDENCE MODEL.",
                     "CALCULATIONS FOR USER'S MODEL NOW BEGIN.");
            RECMOD(run, false, run.IOUNIT.model_state, run.WORK.IP(1), static_cast<int>(e.working - 1));
            RECVAR(run, 1, job.p1.lists, 0);
            if (run.DFTINF.DTSTAGE == 1 && run.DFTINF.DTSECOND < 0) run.DFTINF.DTSTAGE = 4;
            if (run.GcWeightMode) run.WeightSize = pw.KeptWeightSize;
            // The user's model of a later MCMC step starts at the proposal,
            // a random step from the chain's current point.
            if (mcmc && run.SIMINF.CURREP > 1 && run.RunTotals.JLPGB > 0) {
              proposal.assign(chain.size(), 0.0);
              svc.MCSTEP(run, chain.data(), proposal.data(), static_cast<int>(chain.size()));
              std::copy(proposal.begin(), proposal.end(), job.p1.values);
            }
            continue;
          }
          // The second stage of a two-stage reliability model runs phases
          // 0 to 2 again with the first stage's loadings and error
          // variances.
          if (run.RELSTG == 1) {
            report_blank(run);
            report(run, " FIRST STAGE RELIABILITY MODEL HAS FINISHED.  IN THE SECOND");
            report(run, " STAGE, FACTOR LOADINGS AND E-VARIANCES WILL BE FIXED AT THEIR");
            report(run, " FIRST STAGE VALUES.");
            keep_first_stage(run, job, a.CE);
            run.RELSTG = 2;
            return PassOutcome::AfterPrepass;
          }
          pw.LmRoom = static_cast<std::int32_t>(run.WTOP - e.end);
          // The counts a parameter elimination starts from.
          pw.KeptJLPGB = run.RunTotals.JLPGB;
          pw.KeptJNCON = run.RunTotals.JNCON;
          // The stages of a difference test: the second model is the next
          // job; its estimation is repeated with the normal iteration limit;
          // the last stage makes one more data pass for the comparison.
          if (run.DFTINF.DTSECOND >= 0 && run.DFTINF.DTSTAGE > 0 && run.DFTINF.DTSTAGE < 4) {
            run.DFTINF.DTSTAGE += 1;
            RFIB2(run, run.NGRDEF, job.p1.lists, job.p1.values, job.p1.values + run.RunTotals.JLPGB);
            if (run.DFTINF.DTSTAGE == 2) {
              pw.FirstModelJLPGB = run.RunTotals.JLPGB;
              pw.FirstModelJNCON = run.RunTotals.JNCON;
              svc.DFTMDL(run, 1, run.RunTotals.JLPGB, run.RunTotals.JNCON, difference_test_arrays(job));
              if (run.NERR > 0) return PassOutcome::End;
              report_blank(run);
              report(run, " *** THE SECOND MODEL FOR THE DIFFERENCE TEST IS READ FROM FILE");
              report(run, " " + run.ModelFileName.substr(0, 79));
              report_blank(run);
              return PassOutcome::NextJob;
            }
            if (run.DFTINF.DTSTAGE == 3) {
              run.TECH.ITENOR = pw.KeptITENOR;
              pw.ListingWasOff = false;
              run.item(OUT_LISTING) = 1;
              continue;
            }
            report_blank(run);
            report(run, " *** NESTING AND EQUIVALENCE TEST STARTS HERE");
            report_blank(run);
            return PassOutcome::NextDataPass;
          }
          break;
        }
      }
    }

    // After the estimation: an unstructured mixture run's next sample, or
    // its summary once the samples end.
    if (!skip_estimation && run.SPECIFICATIONS.MixtureCount > 0 && run.SPECIFICATIONS.UnstructuredMixture) {
      if (!run.MixtureSampler.ended && run.MixtureStage < run.SPECIFICATIONS.MixtureCount) {
        run.MixtureStage += 1;
        continue;
      }
      svc.MIXSMU(run, nullptr);
    }
    // A MIXTURE= run's next iteration from the start values, or, once its
    // iterations end, its summary and one more pass for the report of the
    // groups under the final posteriors.
    if (!skip_estimation && run.SPECIFICATIONS.MixtureCount > 0 && pw.MixtureMark >= 0 &&
        !run.SPECIFICATIONS.UnstructuredMixture && !pw.MixtureDone) {
      const bool next = !run.MixtureRun.ended && run.MixtureStage < run.SPECIFICATIONS.MixtureCount;
      if (!next && (pw.ListingWasOff || pw.MixtureMark == 0)) {
        run.MixtureRun.history.print_posteriors = run.PRTINF.JPOSTP == 1;
        svc.MIXSUM(run, nullptr);
        const std::vector<double>& L = run.MixtureRun.history.values;
        if ((run.WLDON && run.WLDINF.WCOMPR == 1) || run.WaldCompareDf > 0)
          if (mixture_comparison(run) && !L.empty()) wald_comparison_statistic(run, -2.0 * L.back());
      }
      // A replication's mixture is done: the next one generates its cases
      // and partitions them anew.
      if (!next && run.SimPresent) {
        run.MixtureStage = 0;
        pw.MixtureDone = false;
        if (run.SIMINF.CURREP < run.SIMINF.REPLICATION)
          run.item(OUT_PRESENT) = -std::abs(run.item(OUT_PRESENT));
      }
      if (next || (pw.MixtureMark == 1 && pw.ListingWasOff)) {
        run.MixtureStage += 1;
        svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
        RFIBF(run, run.NGRDEF, job.p1.lists, job.p1.values + run.RunTotals.JLPGB);
        if (!next) {
          pw.MixtureDone = true;
          pw.ListingWasOff = false;
          run.item(OUT_LISTING) = 1;
          report_blank(run);
          report(run, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
        }
        continue;
      }
    }
    // A model-based bootstrap replication whose model chi-square is not
    // above that of the original model counts.
    if (!skip_estimation && run.SIMINF.MBB == 1) {
      const double chi = run.ModelStatistics.S(2);
      if (chi >= 0.0 && chi <= pw.ReferenceChiSquare) pw.BelowReferenceCount += 1;
    }
    if (!skip_estimation && run.LMTON) {
      std::int32_t room = pw.LmRoom;
      const LmPhaseArguments lm = lm_phase_arguments(run, job);
      if (run.NGRDEF > 1)
        svc.SAVE4G(run, lm, room);
      else
        svc.SAVE4(run, lm, room);
      // An error of the LM phase ends the run with status 1 as one of the
      // estimation does; what follows of the job runs as before.
      estimation_stopped(run);
      report_blank(run);
      report_blank(run);
      report(run, "  LAGRANGIAN MULTIPLIER TEST REQUIRED " + edit_words(run.WORK.LEN() - room, 8) +
                      " WORDS OF MEMORY.");
      report(run, "  PROGRAM ALLOCATES " + edit_words(run.WORK.LEN(), 8) + " WORDS.");
    }
    // The next replication or data set. An MCMC run counts a replication
    // only when its step was accepted, whose point becomes the current one;
    // the chain ends once the last replication is accepted or when it was
    // stopped.
    if (mcmc && !skip_estimation) {
      const bool accepted = run.McmcAccepted;
      if (!run.McmcStopped && !(accepted && run.SIMINF.CURREP >= run.SIMINF.REPLICATION)) {
        if (accepted) {
          run.SIMINF.CURREP = std::max(run.SIMINF.CURREP, 0) + 1;
          chain.assign(job.p1.values, job.p1.values + chain.size());
        }
        mcmc_step = true;
        continue;
      }
    } else if (run.SimPresent && run.SIMINF.MBB < 0) {
      // The model has been estimated on the sample, whose transformed cases
      // the replications now draw from; the replication counter stays, so
      // that REPLICATIONS bootstrap samples follow even when it is 1.
      svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
      if (run.SIMINF.MBB == -9999) return PassOutcome::End;
      run.SIMINF.MBB = 1;
      run.item(OUT_LISTING) = pw.KeptListingSwitch;
      if (run.SPECIFICATIONS.LoopCount <= 1) pw.ReferenceChiSquare = run.ModelStatistics.S(2);
      report_blank(run);
      report(run, std::string(" *** DATA FOR ") +
                      (run.SIMINF.CaseRobustPair[0][0] > 0 ? "CASE ROBUST" : " ORDINARY  ") +
                      " MODEL-BASED BOOTSTRAP HAS BEEN GENERATED");
      report(run, "     BY THE ABOVE MODEL WITH OPTIMAL PARAMETER ESTIMATES.");
      report(run, "     SIMULATIONS BEGIN HERE.");
      continue;
    } else if (run.SimPresent && run.SIMINF.CURREP < run.SIMINF.REPLICATION) {
      svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
      run.SIMINF.CURREP = std::max(run.SIMINF.CURREP, 0) + 1;
      run.SPECIFICATIONS.NODEL = 0;
      continue;
    }
    if (run.LoopFlag && run.DataPass < run.SPECIFICATIONS.LoopCount) {
      svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
      RFIBF(run, run.NGRDEF, job.p1.lists, job.p1.values + run.RunTotals.JLPGB);
      return PassOutcome::NextDataPass;
    }
    closing_summaries(run, job);
    const bool compare = !skip_estimation && wald_comparison_model(run, job);
    // An error of the closing steps (the replication summary, the parameter
    // file, the retest file, the comparison model's set-up) counts too.
    estimation_stopped(run);
    if (!compare) return PassOutcome::End;
    if (mixture_comparison(run)) {
      // The iterations again from the first partition (phase 2 forms it
      // anew in its first stage) with the listing off, as in the first run.
      run.MixtureStage = 1;
      pw.MixtureDone = false;
      pw.ListingWasOff = true;
      run.item(OUT_LISTING) = -1;
      svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
      RFIBF(run, run.NGRDEF, job.p1.lists, job.p1.values + run.RunTotals.JLPGB);
      continue;
    }
    if (run.SimPresent) {
      // The reduced model on every replication again, each drawn as in the
      // first round (the generator from the job's seed, the start values
      // the kept ones): its fit summary compares with the chi-square that
      // replication's first summary stored. The technical data file and
      // the replication summary are the first round's.
      run.SIMINF.CURREP = 1;
      run.SIMINF.SEED = first_seed;
      run.SPECIFICATIONS.NODEL = 0;
      run.item(OUT_PRESENT) = 0;
      pw.WaldRound = true;
      svc.MOVECE(run, job.p1.values, reals_at(run, job.w_start), 1);
      continue;
    }
    again = true;
  }
}

void closing_summaries(Run& run, JobLayout& job) {
  ServiceTable& svc = services(run);
  PhaseWords& pw = run;
  if (pw.ReferenceChiSquare >= 0.0) {
    report_blank(run);
    report(run, "  " + std::string(68, '-'));
    report(run, "  IN" + edit_I(pw.BelowReferenceCount, 6) + " MODEL-BASED BOOTSTRAP REPLICATIONS OUT OF" +
                    edit_I(run.SIMINF.REPLICATION, 6));
    report(run,
           "  MODEL CHI-SQUARE WAS LESS THAN THAT OF ORIGINAL MODEL:" + edit_F(pw.ReferenceChiSquare, 13, 3));
  }
  // The parameter file of /SAVE CONTENTS=PARAMETERS: the estimates of
  // every pass, read back from this job's records of the technical data
  // file (an earlier job's blocks may precede them).
  if (run.SAVOPT.SVCONT == 3 && job.names_word > 0) {
    std::int64_t passes = run.SimPresent ? run.SIMINF.REPLICATION : 1;
    if (run.LoopFlag) passes *= run.SPECIFICATIONS.LoopCount;
    const std::int64_t area = real_start(job.estimation_end);
    if (area + 2 * passes * std::max<std::int64_t>(run.RunTotals.JLPGB, 1) + 1000 > run.WTOP) {
      memory_error(run, false);
    } else {
      svc.SAVPAR(run, reinterpret_cast<const char*>(words_at(run, job.names_word)), reals_at(run, area),
                 run.RunTotals.JLPGB, static_cast<int>(passes), run.TechnicalFirstLine);
    }
  }
  if (run.item(OUT_PRESENT) == 1 && (run.LoopFlag || run.SimPresent)) {
    std::int64_t k = run.SimPresent ? run.SIMINF.REPLICATION : 1;
    if (run.SimPresent && run.SIMINF.POPULATION == kPopulationMC) k -= run.SIMINF.BURN;
    if (run.LoopFlag) k *= run.SPECIFICATIONS.LoopCount;
    // REPSUM checks its own need against the room after the estimation
    // regions.
    ReplicationSummaryInputs in;
    in.R = static_cast<int>(std::clamp<std::int64_t>(k, 1, INT32_MAX));
    in.lists = job.p1.lists;
    for (int g = 1; g <= run.NGRDEF; ++g) in.codes.push_back(group_codes(run, job.p1.codes, g));
    if (job.names_word > 0) in.names = reinterpret_cast<const char*>(words_at(run, job.names_word));
    const std::int64_t first = real_start(job.estimation_end);
    in.work = reals_at(run, first);
    in.room = std::max<std::int64_t>(run.WTOP - first, 0);
    svc.REPSUM(run, in);
  }
  if (run.PRTINF.IRTEST != 0) {
    // A retest request for a test the job did not run is dropped.
    auto deactivate = [&run](std::int32_t& request, bool present, int note, const char* section) {
      if (request == 0 || present) return;
      if (SHOWMSG(run, 3, note)) {
        report_blank(run);
        report(run, std::string(" *** NOTE *** THERE IS NO ") + section + " SECTION, SO " + section + "=YES");
        report(run, std::string(14, ' ') + "IN THE PRINT SECTION IS DEACTIVATED.");
      }
      request = 0;
    };
    deactivate(run.PRTINF.IRLM, run.LMTON, 12, "LMTEST");
    deactivate(run.PRTINF.IRWLD, run.WLDON, 13, "WTEST");
    retest_file(run, job);
    run.PRTINF.IRTEST = 0;
  }
}

}  // namespace zav
