// SAVE2, phase 2 of a job: the run preparation of every group (bounds,
// index lists, population set-up, simulated or re-read data, start values,
// moment conversion), and its small routines FIXGAM, GETSTD and NUFILE2.
//
// SAVE2 walks the groups with one running position per per-group array;
// the slice of group g starts at the array's running position and the
// positions advance by the group's sizes after it, in the same steps as
// phase 1 advanced them when it filled the arrays. Phase 2's own work
// region (`work_word`, `room` words) is carved afresh for each group.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/group_data_reread.h"
#include "driver/passes.h"
#include "driver/services.h"
#include "estimation/estimation_kernel.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

constexpr float kBig = 1.0e30f;
constexpr int kScratchCaseUnit = 9;
constexpr int kSpecificationSection = 2;
constexpr int kSimulationSection = 9;
constexpr int kStandardDeviationsSection = 19;
constexpr int kFactorSection = 28;

// Analyses with the constant V999 among the independent variables.
bool constant_analysis(int ianaly) { return ianaly == 1 || ianaly == 3 || ianaly == 12; }
std::int64_t triangle(std::int64_t k) { return k * (k + 1) / 2; }

// Phase 2's work region, carved from its first word: offsets are word
// counts from the region's start, checked against the room before any
// pointer is taken.
class WorkRegion {
 public:
  WorkRegion(Run& run, std::int64_t first, std::int64_t room) : run_(run), first_(first), room_(room) {}
  // Reserves `n` words (integers) or `n` 8-byte reals and returns the offset.
  std::int64_t words(std::int64_t n) {
    const std::int64_t at = next_;
    next_ += std::max<std::int64_t>(n, 0);
    return at;
  }
  std::int64_t reals(std::int64_t n) {
    next_ = real_start(first_ + next_) - first_;
    return words(2 * std::max<std::int64_t>(n, 0));
  }
  std::int64_t end() const { return next_; }
  void reset(std::int64_t at) { next_ = at; }
  bool fits() const { return next_ <= room_; }
  std::int64_t left() const { return room_ - next_; }
  std::int32_t* word_ptr(std::int64_t at) { return words_at(run_, first_ + at); }
  double* real_ptr(std::int64_t at) { return reals_at(run_, first_ + at); }

 private:
  Run& run_;
  std::int64_t first_;
  std::int64_t room_;
  std::int64_t next_ = 0;
};

// The running positions of the per-group arrays.
struct Positions {
  std::int64_t codes = 0;         // words of `codes`: ISP, ISG, ISB per group
  std::int64_t free = 0;          // free parameters before the group (values, PMIN, PMAX)
  std::int64_t fixed = 0;         // fixed values before the group
  std::int64_t moments = 0;       // reals of `moments`
  std::int64_t weights = 0;       // reals of `weights`
  std::int64_t statistics = 0;    // reals of each statistics vector
  std::int64_t labels = 0;        // names of the label list
  std::int64_t interactions = 0;  // words of the interaction records (count word first)
  std::int64_t intvalues = 0;     // reals of the interaction values
  std::int64_t constraints = 0;   // constraint rows before the group
  std::int64_t n = 0, m = 0;      // LOWER, NPRH, NGC; NGR, NBR
  std::int64_t ipp = 0, lgam = 0, lbet = 0;
  std::int64_t simvar = 0;  // entries of the simulation vectors before the group's part
};

enum class Outcome { NextGroup, Return, SimulationReturn };

void program_terminated(Run& run) {
  report_blank(run);
  report(run, " *** PROGRAM TERMINATED.  SEE ERROR MESSAGE(S) ABOVE.");
}

// The state of one pass over the groups.
struct Pass {
  Run& run;
  Phase2Arguments& a;
  Phase1Arguments& p1;
  ServiceTable& svc;
  bool SIM = false, FIRST = true, RESAMPLED = false, FACT = false;
  std::int32_t kept_unit = 8;
  Positions pos;
  bool last_has_spec = true;
};

// The slices of the current group.
struct GroupSlices {
  std::int32_t* isp = nullptr;
  std::int32_t* isg = nullptr;
  std::int32_t* isb = nullptr;
  double* free = nullptr;   // the group's free values (PHIR, GAMR, BETR)
  double* fixed = nullptr;  // the group's fixed values (PHIR1, GAMR1, BETR1)
  double* moments = nullptr;
  double* weights = nullptr;
  float* pmin = nullptr;
  float* pmax = nullptr;
  std::int32_t* interactions = nullptr;  // the group's records (after its count word)
  std::int32_t intcount = 0;
  double* intvalues = nullptr;
  std::int32_t *LOWER = nullptr, *NPRH = nullptr, *NGC = nullptr, *NGR = nullptr, *NBR = nullptr;
  std::int32_t *IPP = nullptr, *LPGR = nullptr, *LPGC = nullptr, *LPBR = nullptr;
  int p = 0;         // moment variables of the data step
  int moment_p = 0;  // order of the group's moment block
};

void locate_codes(Run& run, Pass& s, GroupSlices& g) {
  const BWVarsRecord& b = run.BWVARS;
  g.isp = s.p1.codes + s.pos.codes;
  g.isg = g.isp + b.N2;
  g.isb = g.isg + static_cast<std::int64_t>(b.M) * b.N;
}

void locate(Run& run, Pass& s, GroupSlices& g) {
  const BWVarsRecord& b = run.BWVARS;
  Phase1Arguments& p1 = s.p1;
  locate_codes(run, s, g);
  g.free = p1.values + s.pos.free;
  g.fixed = p1.values + run.RunTotals.JLPGB + s.pos.fixed;
  g.moments = p1.moments + s.pos.moments;
  g.weights = p1.weights != nullptr ? p1.weights + s.pos.weights : nullptr;
  g.pmin = p1.PMIN + s.pos.free;
  g.pmax = p1.PMAX + s.pos.free;
  g.intcount = 0;
  g.interactions = nullptr;
  g.intvalues = nullptr;
  if (p1.interactions != nullptr) {
    g.intcount = p1.interactions[s.pos.interactions];
    g.interactions = p1.interactions + s.pos.interactions + 1;
    if (p1.intvalues != nullptr) g.intvalues = p1.intvalues + s.pos.intvalues;
  }
  g.LOWER = s.a.LOWER + s.pos.n;
  g.NPRH = s.a.NPRH + s.pos.n;
  g.NGC = s.a.NGC + s.pos.n;
  g.NGR = s.a.NGR + s.pos.m;
  g.NBR = s.a.NBR + s.pos.m;
  g.IPP = s.a.IPP + s.pos.ipp;
  g.LPGR = s.a.LPGR + s.pos.lgam;
  g.LPGC = s.a.LPGC + s.pos.lgam;
  g.LPBR = s.a.LPBR + s.pos.lbet;
  g.p = b.NV + (run.SPECIFICATIONS.MissingMode == kMissingTS ? b.NAUX : 0);
  // Phase 1 sized the moment block with the extra row of CV and RA.
  g.moment_p = g.p + ((b.IANALY == 10 || b.IANALY == 11) ? 1 : 0);
}

void advance(Run& run, Pass& s, const GroupSlices& g, int group) {
  const BWVarsRecord& b = run.BWVARS;
  Positions& q = s.pos;
  q.codes += b.N2 + static_cast<std::int64_t>(b.M) * b.N + static_cast<std::int64_t>(b.M) * b.M;
  q.free += b.NFREE;
  q.fixed += b.NFIXED;
  q.moments += triangle(g.moment_p);
  q.weights += run.GroupWeightSizes[group - 1];
  q.statistics += g.p;
  q.labels += b.NV + b.NDF + b.NIF;
  if (s.p1.interactions != nullptr) {
    q.interactions += 1 + 4 * static_cast<std::int64_t>(g.intcount);
    q.intvalues += 2 * static_cast<std::int64_t>(g.intcount);
  }
  q.constraints += b.NCONST;
  q.n += b.N;
  q.m += b.M;
  q.ipp += b.MPHAI;
  q.lgam += b.LGAM;
  q.lbet += b.LBET;
  q.simvar += std::max(b.N, b.NV);
}

// The group's simulation inputs: its part of phase 1's simulation vectors
// (their layout is SIMSYN's, phase1_sections.cpp), its labels and moments.
SimulationInputs simulation_inputs(Pass& s, const GroupSlices& g) {
  Run& run = s.run;
  const Phase1Arguments& p1 = s.p1;
  SimulationInputs in;
  if (p1.simulation[0] == nullptr) return in;
  const std::int64_t o = s.pos.simvar;
  in.transformation = p1.simulation_area[0] + o;
  in.mar_fraction = p1.simulation_area[1] + 2 * o;
  in.mar_constant = p1.simulation_area[2] + 2 * o;
  in.skewness = p1.simulation[0] + o;
  in.kurtosis = p1.simulation[1] + o;
  in.means_constant = p1.simulation[2] + 2 * o;
  in.distribution = reinterpret_cast<const std::int32_t*>(p1.simulation[3]) + 4 * o;
  in.selection = reinterpret_cast<const std::int32_t*>(p1.simulation[4]) + o;
  in.moments = g.moments;
  in.moment_order = g.moment_p;
  if (GOTSEC(run, SEC_MEANS, run.IGROUP)) in.means = g.moments + triangle(g.moment_p);
  in.isp = g.isp;
  in.phi_free = g.free;
  in.phi_fixed = g.fixed;
  in.labels =
      p1.labellist > 0 ? &run.CMDTXT[static_cast<std::size_t>(p1.labellist - 1 + 8 * s.pos.labels)] : nullptr;
  const std::size_t gi = static_cast<std::size_t>(run.IGROUP - 1);
  if (gi < p1.threshold_codes.size() && p1.threshold_codes[gi] >= 0 && p1.work != nullptr) {
    in.thresholds = reinterpret_cast<const float*>(p1.work + p1.threshold_base[gi]);
    in.categorization = p1.work + p1.threshold_codes[gi];
  }
  return in;
}

// Group steps 7a-7c: the population of a simulation, from the model or
// from the matrix, and the simulation definitions. `population` receives
// the start of what SIMUL draws from.
Outcome population_setup(Pass& s, GroupSlices& g, WorkRegion& w, int declared, double*& population) {
  Run& run = s.run;
  const BWVarsRecord& b = run.BWVARS;
  // Resampling (POPULATION 2 since step 2) draws from the data, whatever
  // population was declared: no model population to check or compute.
  const bool model = declared == kPopulationModel && run.SIMINF.POPULATION == kPopulationModel;
  if (model) {
    // (I - B)^-1, the implied A' = (BINV Gamma)', the Gamma start copy and
    // the inversion's integer work.
    const std::int64_t binv = w.reals(static_cast<std::int64_t>(b.M) * b.M);
    const std::int64_t cnu = w.reals(static_cast<std::int64_t>(b.N) * b.M);
    const std::int64_t copy = w.reals(b.NFGAM);
    const std::int64_t iwork = w.words(b.M);
    if (!w.fits()) {
      s.a.room = -1;
      return Outcome::Return;
    }
    double* gamma_copy = w.real_ptr(copy);
    FIXGAM(run, b.M, g.isg, g.free + b.NFPHI, gamma_copy);
    s.svc.CHKINIT(run, g.free, b.NFPHI, gamma_copy, b.NFGAM, g.free + b.NFPHI + b.NFGAM, b.NFBET,
                  run.IOUNIT.report);
    if (run.NERR > 0) {
      program_terminated(run);
      return Outcome::Return;
    }
    s.svc.NU(run, w.real_ptr(cnu), w.real_ptr(binv),
             GammaValues{g.isg, gamma_copy, g.fixed + b.NXPHI, g.NGC, g.LPGC},
             BetaValues{g.isb, g.free + b.NFPHI + b.NFGAM, g.fixed + b.NXPHI + b.NXGAM}, w.word_ptr(iwork),
             -9);
    population = w.real_ptr(cnu);
  } else {
    w.words(3 * static_cast<std::int64_t>(b.NV) + 1);
    if (!w.fits()) {
      working_array_message(run, w.end(), s.a.room);
      return Outcome::Return;
    }
    population = g.moments;
  }
  w.reals((static_cast<std::int64_t>(b.NV) + 1) / 2);
  if (!w.fits()) {
    s.a.room = -1;
    return Outcome::Return;
  }
  SimulationInputs in = simulation_inputs(s, g);
  if (model) in.reduced_form = population;
  s.svc.SIMDEF(run, in);
  return run.NERR > 0 ? Outcome::Return : Outcome::NextGroup;
}

// Group step 8: the data of this replication.
Outcome simulation_step(Pass& s, GroupSlices& g, WorkRegion& w, double* population, int group) {
  Run& run = s.run;
  const BWVarsRecord& b = run.BWVARS;
  const bool products = g.intcount > 0 && run.SIMINF.POPULATION == kPopulationModel;
  std::int64_t reserved = 0;
  if (products) reserved = w.reals(g.intcount);
  const std::int64_t rest = w.reals(0);
  if (!w.fits()) {
    s.a.room = -1;
    return Outcome::SimulationReturn;
  }
  if (products)
    s.svc.INTSIM1(run, g.interactions, g.intcount, g.isp, g.isg, g.free, g.fixed, w.real_ptr(reserved));
  int room = static_cast<int>(std::clamp<std::int64_t>(w.left(), 0, INT32_MAX));
  SimulationInputs in = simulation_inputs(s, g);
  in.reduced_form = population;
  s.svc.SIMUL(run, in, w.real_ptr(rest), room);
  if (products) s.svc.INTSIM2(run, g.interactions, g.intcount);
  run.GroupOptionWords[group - 1] = run.SPECIFICATIONS.KanoCorrection + 4 * run.SPECIFICATIONS.JROBST +
                                    8 * run.SPECIFICATIONS.INDATA + 64 * b.CategoricalList[kMaxListVariables];
  if (room < 0) {
    s.a.room = -1;
    return Outcome::SimulationReturn;
  }
  return run.NERR > 0 ? Outcome::SimulationReturn : Outcome::NextGroup;
}

// The total number of cases of all groups (the case count of a partition
// or mixture data step).
std::int64_t total_cases(Run& run) {
  std::int64_t n = 0;
  for (int h = 1; h <= run.NGRDEF; ++h) n += std::max(run.count(h, GC_NCASES), 0);
  return n;
}

// The CV/RM constraints of a group whose data phase 1 did not have (a
// simulation's replications, the pooled cases of a partition or a
// mixture): written along the fitting order BENWEE has just set from this
// replication's moments, with the start values that go with them. False
// when a routine set NERR.
bool replication_constraints(Pass& s, GroupSlices& g, const char* labels, int group) {
  Run& run = s.run;
  const SimulationSettings& sim = run.SIMINF;
  const bool case_robust =
      sim.BOOTSTRAP > 0 && sim.CaseRobustPair[static_cast<std::size_t>(group - 1)][0] > 0;
  const bool without_data = run.Phase1.ONEDATA || (s.SIM && sim.MBB == 0 && !case_robust);
  if (!without_data || run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0 || !cvrm_constraints_wanted(run))
    return true;
  if (s.p1.conmat == nullptr || s.p1.conrhs == nullptr) return true;
  const std::size_t gi = static_cast<std::size_t>(group - 1);
  const int text_position =
      gi < run.ConstraintTextStart.size() ? static_cast<int>(run.ConstraintTextStart[gi]) : 0;
  CvRmConstraintArea area{g.isp,
                          g.isg,
                          s.p1.conmat + s.pos.constraints * std::max(run.RunTotals.JLPGB, 0),
                          s.p1.conrhs + s.pos.constraints,
                          text_position,
                          g.free,
                          g.moments,
                          labels};
  return cvrm_constraint_rows_own_work(run, area);
}

// The first partition of a mixture run's N cases (KBUILD over the case
// file, nv values a record) and its iterations laid out from it. False
// when the cases cannot be read or KBUILD stopped the job.
bool mixture_first_partition(Run& run, int N, int nv, std::int32_t* membership, double* work) {
  std::vector<double> records;
  if (!read_case_records(run, run.SPECIFICATIONS.IUNIT, N, nv, records)) {
    scratch_data_unreadable(run);
    return false;
  }
  std::vector<double> columns(records.size());
  for (int i = 0; i < N; ++i)
    for (int v = 0; v < nv; ++v)
      columns[static_cast<std::size_t>(v) * N + i] = records[static_cast<std::size_t>(i) * nv + v];
  std::fill(membership, membership + N, 0);
  services(run).KBUILD(run, columns.data(), N, nv, membership, work);
  if (run.NERR > 0) return false;
  const std::vector<int> partition(membership, membership + N);
  // The known groups of a cluster variable stay with the cases' tables.
  const bool known = run.SPECIFICATIONS.ClusterVariable > 0;
  if (run.SPECIFICATIONS.UnstructuredMixture) {
    mixture_sampling_start(run.MixtureSampler, run.NGRDEF, run.SPECIFICATIONS.MixtureCount, partition);
    run.MixtureSampler.state.known = known ? run.MixtureKnown : std::vector<int>();
    run.MixtureSampler.state.known_switch = known;
  } else {
    // A run with a /SIMULATION section classifies its cases, and a cluster
    // variable pins no case of a replication.
    mixture_iterations_start(run.MixtureRun, run.NGRDEF, run.SPECIFICATIONS.MixtureCount, partition,
                             !run.SimPresent);
    run.MixtureRun.tables.known = known && !run.SimPresent ? run.MixtureKnown : std::vector<int>();
    run.MixtureRun.tables.known_switch = known && !run.SimPresent;
  }
  return true;
}

// Group step 9: the data of the group read (or re-read) and turned into
// the matrix to be analysed. NextGroup also when the group goes on at the
// finishing steps.
enum class DataResult { Finish, SkipGroup, Return };

DataResult data_step(Pass& s, GroupSlices& g, WorkRegion& w, int group) {
  Run& run = s.run;
  const ServiceTable& svc = s.svc;
  const bool weighted_reread = run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage >= 1;
  const int p = g.p;
  const std::int64_t ps = triangle(p);
  const bool pooled = run.SIMINF.PARTITION || run.SPECIFICATIONS.MixtureCount > 0;
  const std::int64_t n = std::max<std::int64_t>(pooled ? total_cases(run) : run.SPECIFICATIONS.KNNN, 1);
  const std::int64_t nv = std::max<std::int32_t>(run.BWVARS.NCASEV, 1);
  const std::int64_t wv = std::max<std::int64_t>(nv, p);
  const bool complete = run.SPECIFICATIONS.MissingMode == kMissingComplete;
  const BWVarsRecord& b = run.BWVARS;

  // The data-step layout, in words from the start of phase 2's work.
  const std::int64_t selection = w.words(wv);
  const std::int64_t intwork = w.words(2 * static_cast<std::int64_t>(p));
  const std::int64_t casenumbers = w.words(std::max(ps, n));
  const std::int64_t skiplist = w.words(n);
  const std::int64_t means = w.reals(p), variances = w.reals(p), sd = w.reals(p), skew = w.reals(p);
  const std::int64_t table = w.reals(5 * static_cast<std::int64_t>(p));
  const std::int64_t kurt = w.reals(p), means2 = w.reals(p), hk = w.reals(p), modelmeans = w.reals(p);
  const std::int64_t input = w.reals(std::max<std::int64_t>(
      {run.SPECIFICATIONS.IVB, ps, static_cast<std::int64_t>(b.M) * b.M, 2 * static_cast<std::int64_t>(p)}));
  const std::int64_t scratch =
      w.reals(3 * static_cast<std::int64_t>(p) + nv + ps + 2 * static_cast<std::int64_t>(p));
  const std::int64_t scopy = w.reals(ps);
  const std::int64_t regularised = w.reals(ps);
  const std::int64_t counts = complete ? -1 : w.words(ps);
  // Weighted cases sum their weights pair by pair, complete ones too.
  const bool pair_weights = !complete || run.SPECIFICATIONS.CaseWeighting > 0;
  const std::int64_t weightsums = w.reals(pair_weights ? ps : 0);
  w.words(40);
  const std::int64_t xv =
      std::max<std::int64_t>(run.SPECIFICATIONS.SecondDataVariables, 0) + run.SPECIFICATIONS.IVB;
  const std::int64_t ld = n;
  const std::int64_t casematrix = w.reals(n * std::max(nv, xv));
  const std::int64_t after_cases = w.end();
  if (!w.fits()) {
    working_array_message(run, w.end(), s.a.room);
    return DataResult::Return;
  }
  if (run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage == 1 && group == 1) {
    // The k-means work of the starting partition, over all the cases of
    // the case file.
    // A replication's cases are those its groups generated, all of them
    // on the case file.
    const std::int64_t N = run.SimPresent               ? run.MixturePooledCases
                           : run.RunTotals.RunCases > 0 ? run.RunTotals.RunCases
                                                        : n;
    const std::int64_t membership = w.words(N);
    const std::int64_t kwork =
        w.reals(N * 2 + static_cast<std::int64_t>(run.SPECIFICATIONS.MixtureCount) * nv * 2);
    if (!w.fits()) {
      working_array_message(run, w.end(), s.a.room);
      return DataResult::Return;
    }
    if (!mixture_first_partition(run, static_cast<int>(N), static_cast<int>(nv), w.word_ptr(membership),
                                 w.real_ptr(kwork)))
      return DataResult::Return;
    w.reset(after_cases);
  }

  // Cases with generated missing values are written in the missing-value
  // layout whatever the FORMAT, and so read in free format; other cases,
  // generated or drawn, by the job's compiled FORMAT when one was given.
  const bool missing_layout = run.SIMINF.BOOTSTRAP == 0 && (run.SIMINF.MissingProportion[group - 1] > 0.0 ||
                                                            run.SIMINF.MissingDataState == 2);
  run.SPECIFICATIONS.IFMT =
      (s.RESAMPLED || run.SIMINF.JACKKNIFE != 0) ? 3 : (run.SIMINF.USERFMT && !missing_layout ? 2 : 1);
  const int ncat = b.CategoricalList[kMaxListVariables];
  if (ncat > 0) RECVAR(run, group, s.p1.lists, -1);

  CaseLoopData data;
  data.CaseMatrix = w.real_ptr(casematrix);
  data.LD = static_cast<int>(ld);
  data.CaseNumbers = w.word_ptr(casenumbers);
  data.SkipList = w.word_ptr(skiplist);
  data.SelectionList = w.word_ptr(selection);
  data.Input = w.real_ptr(input);
  data.Moments = g.moments;
  data.Means = w.real_ptr(means);
  data.Means2 = w.real_ptr(means2);
  data.Variances = w.real_ptr(variances);
  data.SD = w.real_ptr(sd);
  data.Skewness = w.real_ptr(skew);
  data.Kurtosis = w.real_ptr(kurt);
  data.Work = w.real_ptr(scratch);
  data.Counts = counts >= 0 ? w.word_ptr(counts) : nullptr;
  data.WeightSums = pair_weights ? w.real_ptr(weightsums) : nullptr;
  data.IntWork = w.word_ptr(intwork);
  data.Fourth = g.weights;
  data.FourthWanted = g.weights != nullptr && run.GroupWeightSizes[group - 1] > 0;
  data.UnivariateTable = w.real_ptr(table);
  if (run.SPECIFICATIONS.IFMT == 2) data.FMTKOD = run.SimulationFormat.kod.data();

  // BENWEE on the moments just formed; `pass` as in phase 1's two-pass
  // set-up (0 one pass, 1 and 2 the L letter's first and second). The
  // chain follows the user's order of the CV/RM statement that phase 1
  // kept; without one the L letter's passes walk it in the variable order
  // (the case loop's sort order would name the generated variables that
  // lead S).
  std::vector<std::int32_t> chain_order(static_cast<std::size_t>(std::max(b.NVOBS, 1)));
  for (std::size_t k = 0; k < chain_order.size(); ++k) chain_order[k] = static_cast<std::int32_t>(k + 1);
  auto benwee = [&](int pass, const DataScratchGroup* records) {
    BenweeArguments bw;
    bw.Pass = pass;
    bw.S = g.moments;
    bw.Labels = s.p1.labellist > 0
                    ? &run.CMDTXT[static_cast<std::size_t>(s.p1.labellist - 1 + 8 * s.pos.labels)]
                    : nullptr;
    bw.IndexVectors = data.SelectionList;
    bw.Work = w.real_ptr(scopy);
    // BENWEE takes the means and then the standard deviations of the
    // measured variables in one vector; the input record, free once the
    // cases are read, holds them (it has room for 2p reals).
    double* meansd = w.real_ptr(input);
    std::copy(data.Means, data.Means + b.NVOBS, meansd);
    std::copy(data.SD, data.SD + b.NVOBS, meansd + b.NVOBS);
    bw.MeansSD = meansd;
    bw.Kurtosis = data.Kurtosis;
    bw.ModelMeans = w.real_ptr(modelmeans);
    bw.HKFactors = w.real_ptr(hk);
    bw.Weights = g.weights;
    bw.ISP = g.isp;
    bw.ISG = g.isg;
    bw.ISB = g.isb;
    bw.Values = s.p1.values;
    bw.NV = b.NVOBS;
    bw.ThirdOrderList = g.interactions;
    bw.ThirdOrderValues = g.intvalues;
    bw.CaseData = data.CaseMatrix;
    bw.CaseLD = data.LD;
    const std::vector<std::vector<std::int32_t>>& orders = run.CvRmSettings.GroupUserOrders;
    const std::size_t gi = static_cast<std::size_t>(group - 1);
    if (gi < orders.size() && !orders[gi].empty())
      bw.IntWork = const_cast<std::int32_t*>(orders[gi].data());
    else
      bw.IntWork = pass == 0 ? data.IntWork : chain_order.data();
    const std::vector<std::vector<std::int32_t>>& defined = run.CvRmSettings.GroupDefinedBlocks;
    if (pass != 0 && static_cast<std::size_t>(group) <= defined.size() &&
        !defined[static_cast<std::size_t>(group - 1)].empty())
      bw.GeneratedCodes = const_cast<std::int32_t*>(defined[static_cast<std::size_t>(group - 1)].data());
    bw.SCopy = w.real_ptr(scopy);
    bw.RegularisedCopy = w.real_ptr(regularised);
    bw.FreeDoubles = std::max<std::int64_t>(w.left() / 2, 0);
    // As in phase 1, the case loop leaves the data scratch records of a CV,
    // RA or RM analysis of complete raw data to BENWEE, which writes them
    // with the fitting order.
    if (records != nullptr && b.IANALY >= 10 && b.IANALY <= 12 && run.SPECIFICATIONS.INDATA == 3 &&
        complete && data.CaseMatrix != nullptr && run.units.is_open(run.IOUNIT.scratch29))
      bw.DataScratch = records;
    svc.BENWEE(run, bw);
    return bw;
  };

  // The L letter's generated variables hold no values in the cases read:
  // the first pass writes this replication's block scores into their
  // columns, and the case loop forms the moments again from the case
  // matrix as it stands, as phase 1 does for the sample.
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool generated = (cv.CvL || cv.RmL) && b.IANALY >= 10 && b.IANALY <= 12;
  if (!weighted_reread) {
    // MISSING=TS: the case loop, which holds the incomplete data, hands
    // them to TSINFO with half the words left.
    data.TwoStageRoom = std::max<std::int64_t>(w.left() / 2, 0);
    svc.RAWDAT(run, data);
    if (run.SPECIFICATIONS.MissingMode == kMissingTS && data.TwoStageRoom < 0) {
      run.NERR += 1;
      return DataResult::Return;
    }
    if (run.NERR > 0) return DataResult::SkipGroup;
    if (generated) {
      benwee(1, nullptr);
      if (run.NERR > 0) {
        program_terminated(run);
        return DataResult::Return;
      }
      data.ReuseCases = true;
      svc.RAWDAT(run, data);
      data.ReuseCases = false;
      if (run.NERR > 0) return DataResult::SkipGroup;
    }
  } else {
    // A mixture pass: every case of the case file, weighted by its
    // posterior in this group (the first partition's 0 or 1 in the first
    // iteration), or, in an unstructured run, by whether the sample
    // assigns it to the group.
    MixtureIterations& mix = run.MixtureRun;
    const bool unstructured = run.SPECIFICATIONS.UnstructuredMixture;
    std::vector<double> weights;
    if (unstructured)
      for (int a : run.MixtureSampler.state.assignment) weights.push_back(a == group ? 1.0 : 0.0);
    else
      weights = mixture_group_weights(mix, group);
    run.BWVARS.NCASES = static_cast<std::int32_t>(weights.size());
    double weightsum = 0.0;
    svc.WTCOV(run, data.CaseMatrix, weights.data(), data.Means, g.moments, data.IntWork, weightsum);
    if (run.NERR > 0) return DataResult::SkipGroup;
    if (unstructured && !mixture_sample_group(run, group, data.Means, g.moments, weightsum)) {
      scratch_data_unreadable(run);
      return DataResult::Return;
    }
    if (!unstructured && !mix.history.likelihood_mode &&
        !mixture_classified_group(run, group, data.Means, g.moments)) {
      scratch_data_unreadable(run);
      return DataResult::Return;
    }
    mix.weight_totals.resize(static_cast<std::size_t>(run.NGRDEF), 0.0);
    mix.weight_totals[static_cast<std::size_t>(group - 1)] = weightsum;
    // The weighted standard deviations, as the case loop leaves them.
    for (int i = 1; i <= b.NVOBS; ++i) data.SD[i - 1] = std::sqrt(std::max(g.moments[triangle(i) - 1], 0.0));
  }

  // The reader's kappa, unless KAPPA was given in /SPECIFICATIONS.
  if (run.SPECIFICATIONS.DUMKAP == 0.0)
    run.EllipticalKappa[static_cast<std::size_t>(group - 1)] = data.KappaUsed;
  if (run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage == 0) {
    NUFILE2(run, static_cast<int>(nv), kScratchCaseUnit, run.IOUNIT.report, data.CaseMatrix,
            static_cast<int>(ld));
    return run.NERR > 0 ? DataResult::Return : DataResult::Finish;
  }
  // A jackknife replication analyses one case fewer than its copy holds,
  // a bootstrap replication the cases it drew, and their chi-squares and
  // standard errors rest on the cases analysed.
  if (s.RESAMPLED || !s.SIM || run.SIMINF.JACKKNIFE != 0 || run.SIMINF.BOOTSTRAP > 0 ||
      run.SIMINF.CURREP >= run.SIMINF.REPLICATION)
    run.count(group, GC_NCASES) = run.SPECIFICATIONS.KNNN;
  // A replication's cases exist only here: phase 1 read none of them (a
  // bootstrap or jackknife leaves it at the case copy), so the group's
  // standard deviations and means, which the estimation and its reports
  // read, are this replication's, as phase 1 stores an ordinary run's.
  const bool replication_data = (s.SIM && !pooled && !weighted_reread) || weighted_reread;
  if (replication_data && s.p1.statistics[0] != nullptr)
    std::copy(data.SD, data.SD + p, s.p1.statistics[0] + s.pos.statistics);
  if (replication_data && s.p1.statistics[2] != nullptr)
    std::copy(data.Means, data.Means + p, s.p1.statistics[2] + s.pos.statistics);
  // Incomplete data: the cases that observed each variable in this
  // replication, for the estimation's sample-size check.
  if (replication_data && run.SPECIFICATIONS.MissingMode > 1 && s.p1.sample_sizes != nullptr)
    std::copy(data.UnivariateTable + 4 * b.NV, data.UnivariateTable + 5 * b.NV,
              s.p1.sample_sizes + s.pos.statistics);

  if (ncat > 0 && !weighted_reread) {
    // POLY's own work follows the case matrix.
    const std::int64_t polywork = w.reals(0);
    const char* labels = s.p1.labellist > 0
                             ? &run.CMDTXT[static_cast<std::size_t>(s.p1.labellist - 1 + 8 * s.pos.labels)]
                             : nullptr;
    // The arguments of the categorical area, then POLY's own work.
    const std::int64_t C = std::max(run.CMAX, 1), nc = ncat;
    const std::int64_t starts = polywork;
    const std::int64_t table = starts + 2 * (2 * C * nc);
    const std::int64_t blocks = table + C * nc;
    const std::int64_t outlabels = blocks + nc * (nc + 1) / 2 + 2;
    std::int64_t scratch = outlabels + 2 * static_cast<std::int64_t>(run.BWVARS.NV);
    scratch += (scratch - polywork) % 2;  // reals start on an even word
    PolyArguments p;
    p.MAXCAT = run.CMAX;
    p.NCAT = run.Categories.data();
    p.X = data.CaseMatrix;
    p.LDX = data.LD;
    p.NCASE = run.SPECIFICATIONS.KNNN;
    p.StartThresholds = w.real_ptr(starts);
    p.StartTable = w.word_ptr(table);
    p.Blocks = w.word_ptr(blocks);
    p.OutputLabels = reinterpret_cast<char*>(w.word_ptr(outlabels));
    p.COV = g.moments;
    p.Work = w.word_ptr(scratch);
    p.Labels = labels;
    p.W4 = g.weights;
    p.SD = s.p1.statistics[0] != nullptr ? s.p1.statistics[0] + s.pos.statistics : nullptr;
    p.Avail = std::max<std::int64_t>(w.left() - (scratch - polywork), 0);
    p.WeightTotal = data.WeightTotal;
    svc.POLY(run, p);
    if (p.Avail < 0) {
      run.NERR += 1;
      return DataResult::Return;
    }
    if (run.NERR > 0) return DataResult::SkipGroup;
    w.reset(after_cases);
  }

  // The compiled weight-file format takes the start of the case matrix.
  w.reset(casematrix);
  w.words((static_cast<std::int64_t>(run.SPECIFICATIONS.IVB) + 1) * 5);
  if (!w.fits()) {
    working_array_message(run, w.end(), s.a.room);
    return DataResult::Return;
  }
  if (run.SPECIFICATIONS.WeightFileGiven != 0) {
    svc.RDWEIG(run, g.weights, b.IANALY, w.word_ptr(casematrix), data.IntWork, s.p1.recbuf,
               static_cast<int>(s.p1.recbuf.size()));
    if (run.NERR > 0) return DataResult::SkipGroup;
  }
  w.reset(after_cases);

  if (s.FACT) {
    const std::int64_t facwork = w.reals(0);
    const int room = static_cast<int>(std::clamp<std::int64_t>(w.left() / 2, 0, INT32_MAX));
    int needed = 0;
    const char* labels = s.p1.labellist > 0
                             ? &run.CMDTXT[static_cast<std::size_t>(s.p1.labellist - 1 + 8 * s.pos.labels)]
                             : nullptr;
    svc.FACSUB(run, g.moments, labels, data.Means, data.CaseMatrix, data.LD, w.real_ptr(facwork), room,
               needed);
    if (needed > room) {
      working_array_message(run, w.end() + 2 * static_cast<std::int64_t>(needed), s.a.room);
      return DataResult::Return;
    }
    if (run.NERR > 0) return DataResult::Return;
    if (run.FACINF.FACFA == 0) return DataResult::Finish;
    // A simulation shows the model once, in its first replication: every
    // replication builds it again from its own rotated loadings.
    svc.FACFINL(run, w.real_ptr(facwork), s.p1.lists, g.isp, s.p1.values,
                !run.SimPresent || run.SIMINF.CURREP <= 1);
    if (run.NERR > 0) return DataResult::Return;
    locate_codes(run, s, g);
  }

  const DataScratchGroup records = case_loop_records(run, data);
  const std::vector<std::int32_t> lists = measured_lists(b);
  const BenweeArguments bw = benwee(2 * static_cast<int>(generated), &records);
  if (run.NERR > 0) {
    program_terminated(run);
    return DataResult::Return;
  }
  keep_moved_means(run, s.p1, s.pos.statistics, b.NVOBS, bw.MeansSD, lists);
  if (!replication_constraints(s, g, bw.Labels, group)) {
    program_terminated(run);
    return DataResult::Return;
  }
  keep_hk_factors(run, s.p1, s.pos.statistics, g.p, bw.HKFactors, b.NVOBS);
  keep_regularised(run, s.p1, group, bw.RegularisedCopy, bw.Regularised, g.p);
  return DataResult::Finish;
}

// Group step 10: the finishing steps.
Outcome finishing_steps(Pass& s, GroupSlices& g, WorkRegion& w, int group) {
  Run& run = s.run;
  const BWVarsRecord& b = run.BWVARS;
  ServiceTable& svc = s.svc;
  w.reset(0);
  if (run.IBINTR == 2 || run.IBINTR == 3) {
    const std::int64_t work =
        w.reals(4 * static_cast<std::int64_t>(g.p) * g.p + 4 * static_cast<std::int64_t>(b.NFREE));
    if (!w.fits()) {
      working_array_message(run, w.end(), s.a.room);
      return Outcome::Return;
    }
    svc.TRINBIN(run, g.p, g.moments, w.real_ptr(work), g.free);
    if (run.NERR > 0) {
      program_terminated(run);
      return Outcome::Return;
    }
    int row = static_cast<int>(s.pos.constraints) + 1;
    svc.BINCON2(run, w.real_ptr(work), g.free + b.NFPHI, s.p1.conmat, row, 1);
  } else if (run.TECH.MODERA != 0) {
    int row = static_cast<int>(s.pos.constraints) + 1;
    const std::size_t gi = static_cast<std::size_t>(group - 1);
    if (gi < run.ModerationPairs.size())
      svc.MDRCON2(run, g.isp, g.isg, run.ModerationPairs[gi].data(), s.p1.conmat, s.p1.conrhs, row);
  }
  if (run.NERR > 0) return Outcome::Return;
  if (group >= 2) svc.FILLEQ(run, s.p1.values, static_cast<int>(s.pos.free), b.NFREE);

  if (!run.SPECIFICATIONS.UnstructuredMixture) {
    // CSIGMA's products and work for the default start values.
    w.reset(0);
    const std::int64_t cnu = w.reals(static_cast<std::int64_t>(b.N) * b.M);
    const std::int64_t binv = w.reals(static_cast<std::int64_t>(b.M) * b.M);
    const std::int64_t wn = w.reals(b.N);
    const std::int64_t iwork = w.words(b.M);
    if (!w.fits()) {
      working_array_message(run, w.end(), s.a.room);
      return Outcome::Return;
    }
    GroupModel model;
    model.ISP = g.isp;
    model.ISG = g.isg;
    model.ISB = g.isb;
    model.CE = g.free;
    model.FIXED = g.fixed;
    model.NPRH = g.NPRH;
    model.IPP = g.IPP;
    model.NGC = g.NGC;
    model.LPGC = g.LPGC;
    model.CNU = w.real_ptr(cnu);
    model.BINV = w.real_ptr(binv);
    model.WN = w.real_ptr(wn);
    model.IWORK = w.word_ptr(iwork);
    svc.DEFLCE(run, model, g.moments);
    if (run.NERR > 0) return Outcome::Return;
  }

  if (run.TECH.PLSMOD != 0 && run.SPECIFICATIONS.INDATA != 3 &&
      !GOTSEC(run, kStandardDeviationsSection, group) && s.p1.statistics[0] != nullptr)
    GETSTD(g.p, g.moments, s.p1.statistics[0] + s.pos.statistics);

  // Under the grouped continuous model every group analyses the
  // correlations of its latent variables, whose means are 0 (the
  // thresholds carry the locations): the codes' means are no moments of
  // theirs, so no group's matrix takes them.
  const bool latent =
      run.SPECIFICATIONS.GroupedContinuous && (group == 1 || b.CategoricalList[kMaxListVariables] > 0);
  // Under MISSING=TS the auxiliary variables' rows follow the model's
  // moments, the constant last among these (the case loop moved it).
  if (b.IANALY == 1 || b.IANALY == 12 || (b.IANALY == 3 && !latent))
    svc.MMANDS(nullptr, g.moments, nullptr, b.NV, 1);
  return Outcome::NextGroup;
}

Outcome group_steps(Pass& s, int group) {
  Run& run = s.run;
  ServiceTable& svc = s.svc;
  Phase2Arguments& a = s.a;

  // 1. The group made current.
  s.last_has_spec = GOTSEC(run, kSpecificationSection, group);
  run.SPECIFICATIONS.IUNIT = s.kept_unit;
  run.IGROUP = group;
  RECVAR(run, group, s.p1.lists, 1);
  // The passes of a mixture run read the pooled cases of the case file
  // (a replication's generated cases too), whatever unit the group reads.
  if (run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage >= 1)
    run.SPECIFICATIONS.IUNIT = kScratchCaseUnit;
  const BWVarsRecord& b = run.BWVARS;

  // 2. Resampling is a population of its own.
  const int declared = run.SIMINF.POPULATION;
  run.SPECIFICATIONS.IANALY = b.IANALY;
  if (run.SIMINF.BOOTSTRAP > 0 || run.SIMINF.JACKKNIFE != 0) run.SIMINF.POPULATION = kPopulationResampling;

  // 3. The bootstrap draws no more cases than the group has. A jackknife
  // or a bootstrap reads its whole case copy, whose size its stored count
  // no longer is once a replication has analysed its own cases. The
  // model-based and case-robust bootstraps write their copy themselves, of
  // the group's cases, which the first replication still counts.
  std::int32_t& copy = run.JackknifeCopyCases[static_cast<std::size_t>(group - 1)];
  const bool drawn = s.SIM && run.SIMINF.BOOTSTRAP > 0;
  // A model-based bootstrap's copy holds the cases it wrote, which leave
  // out a pattern without its case weight.
  if (drawn && s.FIRST &&
      (run.SIMINF.MBB != 0 || run.SIMINF.CaseRobustPair[static_cast<std::size_t>(group - 1)][0] > 0)) {
    const std::int32_t written = run.ModelBootstrapCopyCases[static_cast<std::size_t>(group - 1)];
    copy = run.SIMINF.MBB != 0 && written > 0 ? written : b.NCASES;
  }
  run.SPECIFICATIONS.KNNN = (run.SIMINF.JACKKNIFE != 0 || drawn) && copy >= 1 ? copy : b.NCASES;
  if (s.SIM && run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage == 0) {
    std::vector<int>& declared_cases = run.MixtureGeneratedCases;
    declared_cases.resize(static_cast<std::size_t>(run.NGRDEF), 0);
    int& cases = declared_cases[static_cast<std::size_t>(group - 1)];
    if (s.FIRST) cases = b.NCASES;
    run.BWVARS.NCASES = run.SPECIFICATIONS.KNNN = cases;
  }
  if (run.SIMINF.BOOTSTRAP > 0 && run.SPECIFICATIONS.KNNN >= 1) {
    run.SIMINF.BOOTSTRAP = std::min(run.SIMINF.BOOTSTRAP, run.SPECIFICATIONS.KNNN);
    if (s.SIM) {
      std::int32_t& word = run.GroupSimulationWords[group - 1][0];
      const std::int64_t packed = word % 128 + 128 * static_cast<std::int64_t>(run.SIMINF.BOOTSTRAP);
      word = static_cast<std::int32_t>(std::min<std::int64_t>(packed, INT32_MAX));
    }
  }

  // 4. The group's slices.
  GroupSlices g;
  locate(run, s, g);
  WorkRegion w(run, a.work_word, a.room);

  // 5. Bounds on the held values.
  if (!run.SPECIFICATIONS.UnstructuredMixture)
    svc.ADJBND(run, g.pmin, g.pmax, g.fixed, g.isp, group, kBig, run.BoundsHeld[group - 1]);
  if (run.NERR > 0) return Outcome::Return;

  // 6. Interaction terms.
  if (g.intcount > 0) {
    svc.INTCNT(run, g.intcount, g.interactions);
    const std::int64_t pairs = w.words(2 * static_cast<std::int64_t>(b.N));
    const std::int64_t flags = w.words(b.NFREE);
    if (!w.fits()) {
      working_array_message(run, w.end(), a.room);
      return Outcome::Return;
    }
    svc.INTPAT(run, g.interactions, g.intcount, g.isg, w.word_ptr(pairs));
    std::fill(w.word_ptr(flags), w.word_ptr(flags) + b.NFREE, 0);
    svc.INTDIR(run, w.word_ptr(pairs), g.isp, w.word_ptr(flags), false);
    if (run.NERR > 0) return Outcome::Return;
  }

  // 7. Index lists; then the way on.
  bool simulate = false, read_data = false;
  double* population = g.moments;
  if (s.FIRST) {
    svc.CINDEX(run, g.isp, g.isg, g.isb,
               IndexLists{g.LOWER, g.NPRH, g.NGC, g.NGR, g.NBR, g.LPGR, g.LPGC, g.LPBR, g.IPP}, group);
    if (run.NERR > 0) return Outcome::Return;
    if (s.RESAMPLED) {
      simulate = s.SIM || run.SIMINF.PARTITION;
      read_data = true;
    } else if (s.SIM && run.SIMINF.MBB != -1 && declared != kPopulationMC) {
      const Outcome o = population_setup(s, g, w, declared, population);
      if (o != Outcome::NextGroup) return o;
      simulate = read_data = true;
    }
  } else {
    simulate = read_data = true;
  }

  // 8. The data of this replication.
  if (simulate && !(run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage >= 1)) {
    const Outcome o = simulation_step(s, g, w, population, group);
    if (o != Outcome::NextGroup) return o;
  }

  // 9. The data step.
  if (read_data) {
    w.reset(0);
    const DataResult r = data_step(s, g, w, group);
    if (r == DataResult::Return) return Outcome::Return;
    if (r == DataResult::SkipGroup) {
      advance(run, s, g, group);
      return Outcome::NextGroup;
    }
    // The structure rewrite of a computed CV/RM order (BENWEE, in the
    // replication's data step, after step 7) moves the model's non-zero
    // elements along the replication's order: the index lists follow them.
    const CvRmSettingsRecord& cv = run.CvRmSettings;
    const bool computed = b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
    if (b.IANALY >= 10 && b.IANALY <= 12 && computed && (b.IANALY == 10 ? cv.CvForm : cv.RmForm) >= 2) {
      svc.CINDEX(run, g.isp, g.isg, g.isb,
                 IndexLists{g.LOWER, g.NPRH, g.NGC, g.NGR, g.NBR, g.LPGR, g.LPGC, g.LPBR, g.IPP}, group);
      if (run.NERR > 0) return Outcome::Return;
    }
  }

  // 10. The finishing steps.
  const Outcome o = finishing_steps(s, g, w, group);
  if (o != Outcome::NextGroup) return o;
  advance(run, s, g, group);
  return Outcome::NextGroup;
}

// One pass over the groups (set-up step 3).
Outcome one_pass(Pass& s) {
  Run& run = s.run;
  s.pos = Positions{};
  s.kept_unit = run.SPECIFICATIONS.IUNIT;
  s.SIM = GOTSEC(run, kSimulationSection, 0);
  s.FIRST = !s.SIM || (run.SIMINF.CURREP < 2 && !run.WaldRound);
  s.RESAMPLED = run.SIMINF.PARTITION || (run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage > 0);
  s.FACT = GOTSEC(run, kFactorSection, 0);
  run.units.rewind(run.IOUNIT.scratch29);
  run.units.rewind(run.IOUNIT.scratch27);
  for (int group = 1; group <= run.NGRDEF; ++group) {
    const Outcome o = group_steps(s, group);
    if (o != Outcome::NextGroup) return o;
  }
  return Outcome::NextGroup;
}

}  // namespace

void working_array_message(Run& run, std::int64_t end, std::int64_t room) {
  const std::int64_t needed = end - room + run.WORK.LEN();
  report_blank(run);
  report_blank(run);
  report(run, " MODEL NEEDS AT LEAST" + edit_words(needed, 9) + " WORDS OF WORKING ARRAY.");
  report(run, " ONLY " + edit_words(run.WORK.LEN(), 9) + " WORDS WERE ALLOCATED.");
  run.NERR += 1;
}

void SAVE2(Run& run, Phase2Arguments& a) {
  Pass s{run,         a,   *a.phase1, services(run), false, true, false, false, run.SPECIFICATIONS.IUNIT,
         Positions{}, true};
  Outcome o = one_pass(s);
  if (o == Outcome::NextGroup && run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage == 0) {
    // The first call of a mixture run: the pooled cases are on the scratch
    // file now, and stage 1 starts from them.
    run.MixtureStage = 1;
    o = one_pass(s);
  }
  if (o == Outcome::NextGroup && s.SIM && run.SIMINF.MBB != -1) {
    // The simulated data file: deleted unless kept; one file per replication
    // is closed; a concatenated file stays open for the next replication.
    if (run.SIMINF.SAVEDATA == 0)
      run.units.close(run.IOUNIT.simulation, CloseStatus::Delete);
    else if (run.SIMINF.SEPARATE != 0)
      run.units.close(run.IOUNIT.simulation, CloseStatus::Keep);
  }
  if (o != Outcome::SimulationReturn && run.NERR > 0 && !s.last_has_spec) {
    if (SHOWMSG(run, 3, 80)) {
      report_blank(run);
      report(run, " *** NOTE *** THE SPECIFICATION SECTION IS EMPTY OR NOT PRESENT.");
    }
  }
}

void FIXGAM(Run& run, int m, const std::int32_t* isg, const double* start, double* copy) {
  const BWVarsRecord& b = run.BWVARS;
  std::copy(start, start + b.NFGAM, copy);
  if (!constant_analysis(run.SPECIFICATIONS.IANALY) || b.NIV < 1) return;
  // V999 is the last independent V: its column holds the intercepts.
  const std::int32_t* column = isg + static_cast<std::int64_t>(b.NIV - 1) * m;
  for (int i = 0; i < m; ++i) {
    const std::int32_t code = column[i];
    if (code < 1 || code > b.NFGAM) continue;
    const double v = start[code - 1];
    if (std::fabs(v) == 9999.0) copy[code - 1] = v / 9999.0;
  }
}

void GETSTD(int p, const double* s, double* sd) {
  int k = 0;
  for (int i = 1; i <= p; ++i) {
    k += i;
    sd[i - 1] = std::sqrt(std::fabs(s[k - 1]));
  }
}

void NUFILE2(Run& run, int w, int unit, int listing, const double* cases, int ld) {
  (void)listing;
  if (run.IGROUP == 1) {
    run.units.close(unit);
    if (!run.units.open(unit, run.units.private_path("JUNK&&&.DAT"), UnitStatus::Unknown,
                        UnitForm::Unformatted)) {
      if (SHOWMSG(run, 1, 25)) {
        report_blank(run);
        report(run, " *** ERROR *** TRYING TO OPEN A SCRATCH FILE.");
      }
      // The next stage would read a case file that does not exist.
      run.NERR += 1;
      return;
    }
    run.units.rewind(unit);
  }
  if (!run.units.is_open(unit)) {
    run.NERR += 1;
    return;
  }
  std::vector<double> row(static_cast<std::size_t>(std::max(w, 0)));
  for (int j = 0; j < run.SPECIFICATIONS.KNNN; ++j) {
    for (int v = 0; v < w; ++v)
      row[static_cast<std::size_t>(v)] = cases[static_cast<std::int64_t>(v) * ld + j];
    run.units.write_unformatted(unit, row.data(), row.size() * sizeof(double));
  }
  run.MixturePooledCases =
      (run.IGROUP == 1 ? 0 : run.MixturePooledCases) + std::max(run.SPECIFICATIONS.KNNN, 0);
  if (run.IGROUP == run.NGRDEF) run.SPECIFICATIONS.IUNIT = unit;
}

}  // namespace zav
