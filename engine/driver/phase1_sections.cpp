// SAVE1, phase 1 of a job: the frame of the phase and the section pass of
// each group. Group by group the sections that phase 0 left (/SAVE,
// /GUTTMAN, /WTEST, /INEQUALITIES, /CONSTRAINTS, /DTEST, /DEFINE,
// /SIMULATION, /LMTEST and the second pass of /SPECIFICATIONS) are parsed,
// the group's free parameters get their descriptors and default bounds,
// and the group's items are saved; then its data pass (phase1_data.cpp)
// and its model tables (phase1_tables.cpp) follow. After the last group
// the job-wide tables are finished and the end checks decide whether the
// job goes on to phase 2.
//
// The services of the other subsystems are called through the run's
// service table; the section parsers of the reader directly.
#include "reader/phase1_sections.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/base.h"
#include "driver/phase1_internal.h"
#include "numerics/numerics.h"
#include "reader/reader.h"

namespace zav {

namespace phase1_detail {

namespace {

constexpr float kBig = 1.0e30f;

// A silent shortage: the driver reports it as its memory error.
Flow shortage(Phase1Context& c) {
  c.a.room = -1;
  return Flow::EndPhase;
}

// Steps 8 and 16 parts: the tests that end the phase with an error.
Flow second_order_factor(Phase1Context& c) {
  Run& run = c.run;
  int flag = 0;
  SECORD(run, c.isg, c.isb, flag);
  if (flag == 0) return Flow::Next;
  if (run.SAVOPT.SVFSCO == 1 && SHOWMSG(run, 1, 73)) {
    report_blank(run);
    report(run, " *** ERROR *** GLS FACTOR SCORES CANNOT BE SAVED WHEN THERE IS A");
    report(run, std::string(15, ' ') + "SECOND-ORDER FACTOR.  TRY FSCORE=REG IN THE /SAVE SECTION.");
  }
  if (run.PRTINF.JFMEAN == 1 && SHOWMSG(run, 1, 74)) {
    report_blank(run);
    report(run, " *** ERROR *** FMEANS=BGLS IS DISALLOWED WHEN THERE IS A SECOND-ORDER FACTOR.");
  }
  run.NERR += 1;
  return Flow::EndPhase;
}

// The simulation vectors of the group, from its position among the
// simulated variables of the earlier groups.
SimulationArrays simulation_arrays(Phase1Context& c, int n) {
  Phase1Arguments& a = c.a;
  const std::int64_t o = c.simvar;
  SimulationArrays s;
  s.n = n;
  s.TRANSFORMATION = a.simulation_area[0] + o;
  s.SKEWNESS = a.simulation[0] + o;
  s.KURTOSIS = a.simulation[1] + o;
  s.MEANS_CONSTANT = a.simulation[2] + 2 * o;
  s.DISTRIBUTION = reinterpret_cast<std::int32_t*>(a.simulation[3]) + 4 * o;
  s.SELECTION = reinterpret_cast<std::int32_t*>(a.simulation[4]) + o;
  // The thresholds stay in the work region after `used`; FIRST, COUNT and
  // the sorted variable list follow at 15, 16 and 17 times n words.
  s.THRESHOLDS = c.work_at(a.used);
  s.threshold_room = 15 * n;
  s.FIRST = c.work_at(a.used + 15 * static_cast<std::int64_t>(n));
  s.COUNT = c.work_at(a.used + 16 * static_cast<std::int64_t>(n));
  return s;
}

Flow simulation_step(Phase1Context& c, int kept_population, int kept_bootstrap, int kept_jackknife) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  BWVarsRecord& b = run.BWVARS;
  SimulationSettings& sim = run.SIMINF;
  if (run.NGRDEF > 1) {
    sim.POPULATION = kept_population;
    if (kept_bootstrap > 0) sim.BOOTSTRAP = 9999999;
    if (kept_jackknife != 0) sim.JACKKNIFE = 1;
  }
  const int n = std::max(b.N, b.NV);
  sim.NSIMVAR = n;
  if (a.room < 18 * static_cast<std::int64_t>(n) + a.used) return shortage(c);
  SimulationArrays arrays = simulation_arrays(c, n);
  // The missing-value proportions and conditions are reals in two integer
  // areas, which need not start at a real boundary: they are written
  // through aligned copies.
  std::vector<double> missing(static_cast<std::size_t>(n)), condition(static_cast<std::size_t>(n));
  arrays.MISSING = missing.data();
  arrays.CONDITION = condition.data();
  std::int32_t* varlist = c.work_at(a.used + 17 * static_cast<std::int64_t>(n));
  bool modified = false;
  const std::int32_t thresholds_before = sim.NTHRESH;
  SIMSYN(run, c.statements(SLOT_SIMULATION), arrays, varlist, c.labels.labels, c.labels.count, c.g, modified);
  // Where the replications find the group's categorisation: the values
  // from the store's start (their packed starts count from there), the
  // packed words after them.
  a.threshold_base.resize(static_cast<std::size_t>(kMaxGroups), -1);
  a.threshold_codes.resize(static_cast<std::size_t>(kMaxGroups), -1);
  const std::size_t gi = static_cast<std::size_t>(c.g - 1);
  const bool categorised = sim.NTHRESH > thresholds_before && arrays.threshold_room >= 0;
  a.threshold_base[gi] = categorised ? a.used : -1;
  // SIMSYN packs one word for each of the NSIMVAR variables it counted.
  a.threshold_codes[gi] = categorised ? a.used + sim.NTHRESH - std::min<std::int64_t>(sim.NSIMVAR, n) : -1;
  // A group without variables (an empty /SIMULATION section, no model)
  // has nothing to copy, and its vectors hold no storage.
  if (n > 0) {
    std::memcpy(a.simulation_area[1] + 2 * c.simvar, missing.data(), sizeof(double) * missing.size());
    std::memcpy(a.simulation_area[2] + 2 * c.simvar, condition.data(), sizeof(double) * condition.size());
  }
  if (arrays.threshold_room < 0) return shortage(c);
  // Parallel analysis would choose another model in every replication.
  if (run.Phase1.FACT && (run.FACINF.FANFAC < 1 || run.FACINF.FACRIT % 10 == 3)) {
    phase_error(run, 76,
                {" *** ERROR *** SIMULATION WITH FACTOR ANALYSIS REQUIRES THAT",
                 std::string(15, ' ') + "THE NUMBER OF FACTORS MUST BE FIXED."});
    return Flow::EndPhase;
  }
  if (sim.BOOTSTRAP > 0 || sim.JACKKNIFE != 0) {
    sim.NSIMVAR = 0;
  } else if (sim.POPULATION == kPopulationModel) {
    sim.NSIMVAR = b.N;
    a.sumpop += static_cast<std::int64_t>(std::max(b.M, b.NV)) * b.N;
  } else {
    sim.NSIMVAR = b.NV;
  }
  a.sumsimvar += sim.NSIMVAR;
  a.sumsimsq += (static_cast<std::int64_t>(sim.NSIMVAR) + 1) * sim.NSIMVAR;
  a.used += sim.NTHRESH;
  store_simulation_words(run, c.g);
  c.simvar += n;
  return Flow::Next;
}

// Step 19: the second pass of /SPECIFICATIONS.
void specifications_again(Phase1Context& c) {
  Run& run = c.run;
  Phase1State& s = run.Phase1;
  const SectionStatements spec = c.statements(SLOT_SPECIFICATION);
  s.SPECEMPTY = spec.count <= 0;
  const std::int32_t kept_unit = run.SPECIFICATIONS.IUNIT;
  double kappa = 0.0;
  SUBSPE(run, spec, kappa, false, s.ML2, c.orderchain.data(), c.labels.labels, c.labels.count,
         c.a.simmissing);
  if (level_passes(run) && run.DataPass > 1) {
    run.SPECIFICATIONS.KNNN = s.DataCases;
    run.SPECIFICATIONS.IVB = s.DataIVB;
  }
  if (c.g == 1) c.kept_ivb = run.SPECIFICATIONS.IVB;
  if (s.ONEDATA && c.g > 1) {
    run.SPECIFICATIONS.IUNIT = kept_unit;
    run.SPECIFICATIONS.IVB = c.kept_ivb;
  }
  // The group's KAPPA (0 when not given: the data's, or none for a
  // matrix).
  c.kappa = kappa;
  run.EllipticalKappa[static_cast<std::size_t>(c.g - 1)] = kappa;
  ERRMOM(run, c.isp, c.isg, run.BWVARS.NCONST, run.SPECIFICATIONS.MissingMode, c.saturation,
         run.BWVARS.CategoricalList[kMaxListVariables]);
  OKAUX(run, run.BWVARS.NDV, run.BWVARS.NIV);
}

}  // namespace

void start_group(Phase1Context& c) {
  c.pos = c.a.used + c.a.nsave;
  for (std::int64_t& w : c.area.region) w = c.pos;
  c.matrix_layout = false;
  c.format = nullptr;
  c.crb = false;
  c.cases = CaseLoopData{};
  std::fill(c.orderchain.begin(), c.orderchain.end(), 0);
}

std::int32_t option_word(const Run& run) {
  return run.SPECIFICATIONS.KanoCorrection + 4 * run.SPECIFICATIONS.JROBST + 8 * run.SPECIFICATIONS.INDATA +
         64 * run.BWVARS.CategoricalList[kMaxListVariables];
}

void store_simulation_words(Run& run, int g) {
  const SimulationSettings& s = run.SIMINF;
  // BOOTSTRAP is at most 9999999 here, so the packed word stays below 2^31.
  const std::int64_t w1 = s.CONTAMINATE + 2 * static_cast<std::int64_t>(s.NORM) + 4 * s.POPULATION +
                          16 * static_cast<std::int64_t>(s.JACKKNIFE) + 32 * s.SIMMODE +
                          128 * static_cast<std::int64_t>(std::min(s.BOOTSTRAP, 9999999));
  run.GroupSimulationWords[g - 1][0] = static_cast<std::int32_t>(w1);
  run.GroupSimulationWords[g - 1][1] = s.NTHRESH + 32768 * s.NSIMVAR;
}

void store_simulation_word3(Run& run, int g) {
  run.GroupSimulationWords[g - 1][2] = run.SPECIFICATIONS.WeightFileGiven + 2 * run.SPECIFICATIONS.IVB;
}

void phase_error(Run& run, int number, std::initializer_list<std::string> lines) {
  run.NERR += 1;
  if (!SHOWMSG(run, 1, number)) return;
  report_blank(run);
  for (const std::string& l : lines) report(run, l);
}

Flow section_pass(Phase1Context& c) {
  Run& run = c.run;
  Phase1Arguments& a = c.a;
  Phase1State& s = run.Phase1;
  BWVarsRecord& b = run.BWVARS;
  SimulationSettings& sim = run.SIMINF;
  const int g = c.g;
  run.IGROUP = g;

  // 1. The group current; a one-group job keeps its resampling words.
  a.clustermix = run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MixtureCount > 0;
  const int kept_bootstrap = sim.BOOTSTRAP, kept_jackknife = sim.JACKKNIFE, kept_population = sim.POPULATION;
  RECVAR(run, g, a.lists, 1);
  if (run.NGRDEF == 1) {
    sim.BOOTSTRAP = kept_bootstrap;
    sim.JACKKNIFE = kept_jackknife;
    sim.POPULATION = kept_population;
  } else if (sim.PARTITION && g > 1) {
    b.NCASES = run.count(1, GC_NCASES);
  }
  // 2, 3.
  run.SPECIFICATIONS.IANALY = b.IANALY;
  run.SPECIFICATIONS.KNNN = b.NCASES;
  a.summ += b.M;
  a.sumn += b.N;
  c.p = b.NV;
  if (run.SPECIFICATIONS.MissingMode == kMissingTS) c.p += b.NAUX;
  if (b.IANALY == 10 || b.IANALY == 11) c.p += 1;
  c.P2 = static_cast<std::int64_t>(c.p) * (c.p + 1) / 2;
  c.isp = a.codes + c.code;
  c.isg = c.isp + b.N2;
  c.isb = c.isg + static_cast<std::int64_t>(b.N) * b.M;
  c.labels = label_table(run, g, c.view());
  c.nrecords = a.interactions != nullptr ? a.interactions[c.interaction] : 0;
  // The counts by kind are the group's own: INTCNT sets them for a group
  // with records.
  if (c.nrecords <= 0)
    run.INTCOM.FProductCount = run.INTCOM.VProductCount = run.INTCOM.ThirdOrderCount =
        run.INTCOM.LargestVProduct = 0;

  // 4. Descriptors and default bounds of the group's free parameters.
  GPLIST(run, c.isp, c.isg, c.isb, a.PLIST + s.SUMNFREE, a.PMIN + s.SUMNFREE, a.PMAX + s.SUMNFREE, g, kBig);
  a.summphai += run.count(g, GC_MPHAI);
  a.sumlgam += run.count(g, GC_LGAM);
  a.sumlbet += run.count(g, GC_LBET);

  // 5, 6.
  if (a.room < static_cast<std::int64_t>(b.NDV) + a.used + b.NDF + b.NIV + b.NIF) return shortage(c);
  CLABEL(run, c.label_list(), c.labels.labels, c.labels.count);

  // 7-9.
  if (GOTSEC(run, SEC_SAVE, g) && (g == 1 || !run.REPGRP))
    SAVSYN(run, c.statements(SLOT_SAVE), c.labels.count, c.labels.labels, g);
  if (run.PRTINF.JFMEAN == 1 || run.SAVOPT.SVFSCO == 1) {
    if (second_order_factor(c) == Flow::EndPhase) return Flow::EndPhase;
  }
  if (GOTSEC(run, SEC_GUTTMAN, g)) {
    std::vector<int> measured(static_cast<std::size_t>(std::max(b.NV, 1) + 1));
    SETDX(run, measured.data());
    std::vector<std::int32_t> list(measured.begin(), measured.end());
    GUTTSYN(run, c.statements(SLOT_GUTTMAN), c.labels.labels, c.labels.count, list.data(), b.NV);
  }

  // 10. /WTEST, in the last group.
  if (g == run.NGRDEF && run.WLDON) {
    if (a.room < a.used + 4000) return shortage(c);
    int count = static_cast<int>(a.nlmpar);
    WALSYN(run, c.statements(SLOT_WTEST), a.lmwork, count, c.labels.labels, c.labels.count, g, a.PLIST,
           a.lists);
    a.nlmpar = count;
    if (run.WLDINF.WCOMPR == 1 &&
        (run.SPECIFICATIONS.MultilevelMode > 0 || run.SPECIFICATIONS.ClusterVariable >= 0)) {
      phase_error(run, 79,
                  {" *** ERROR *** COMPARE=YES IN THE WTEST SECTION IS DISALLOWED",
                   std::string(15, ' ') + "FOR LOOPING OR MULTILEVEL ANALYSES."});
      return Flow::EndPhase;
    }
    if (run.NGRDEF > 1) RECVAR(run, g, a.lists, 1);
  }

  // 11. Inequalities.
  if (b.NINEQ > 0 && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0) {
    const SectionStatements q = c.statements(SLOT_INEQUALITIES);
    c.svc.INEQU(run, a.PMAX, a.PMIN, a.PLIST, StatementTexts{b.NINEQ, q.lengths, q.text},
                ConstraintMatrix{a.conmat, a.conrhs}, c.isp, c.isg, c.isb,
                LabelList{c.labels.labels, c.labels.count});
  }

  // 12. Equality constraints.
  int fixed_met = 0;
  {
    const GroupBlockView v = c.view();
    c.constraint_text = v.has(SLOT_CONSTRAINTS) ? c.text + v.SECPTR(SLOT_CONSTRAINTS) / 1000 + 1 : 0;
    run.ConstraintTextStart.resize(static_cast<std::size_t>(std::max(run.NGRDEF, g)), 0);
    run.ConstraintTextStart[static_cast<std::size_t>(g - 1)] = c.constraint_text;
  }
  if (b.NCONST > 0 && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0 && run.IBINTR == 0 &&
      run.CvRmSettings.CvForm == 0 && run.CvRmSettings.RmForm == 0 && run.SPECIFICATIONS.IANALY != 12 &&
      !run.CvRmSettings.QSuffix && run.TECH.MODERA == 0) {
    const SectionStatements k = c.statements(SLOT_CONSTRAINTS);
    c.svc.EICON(run, ConstraintMatrix{a.conmat, a.conrhs}, c.constraint_rows, fixed_met, a.PLIST,
                StatementTexts{b.NCONST, k.lengths, k.text}, a.lists,
                LabelList{c.labels.labels, c.labels.count});
    if (run.NGRDEF > 1) RECVAR(run, g, a.lists, 1);
  }

  // 13-15.
  if (g == run.NGRDEF && GOTSEC(run, SEC_DTEST, g)) DFTSYN(run, c.statements(SLOT_DTEST));
  if (run.DIAGSW && c.view().has(SLOT_DIAGRAM))
    c.diagram_text = c.text + c.view().SECPTR(SLOT_DIAGRAM) / 1000 + 1;
  if (run.NAMESPOS > 0 && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0)
    DEFSYN(run, c.statements(SLOT_DEFINE), run.CMDTXT.data() + run.NAMESPOS - 1,
           run.SPECIFICATIONS.SecondDataVariables, a.heldvars, c.labels.count, c.labels.labels);

  // 16. /SIMULATION.
  if (s.SIM && simulation_step(c, kept_population, kept_bootstrap, kept_jackknife) == Flow::EndPhase)
    return Flow::EndPhase;

  // 17, 18.
  if (g == 1) s.ONEDATA = sim.PARTITION || run.SPECIFICATIONS.MixtureCount > 0;
  if (g == run.NGRDEF && run.LMTON) {
    if (a.room < a.used + 2000) return shortage(c);
    int count = static_cast<int>(a.nlmpar);
    LMTSYN(run, c.statements(SLOT_LMTEST), a.PLIST, a.lmwork, count, BlockVariables{c.work_at(a.used), 2000},
           c.labels, run.NGRDEF, g, a.lists);
    a.nlmpar = count;
    if (run.NGRDEF > 1) RECVAR(run, g, a.lists, 1);
  }

  // 19, 20. The second pass of /SPECIFICATIONS; the even groups of a
  // multilevel run were generated from the odd ones.
  const bool even_multilevel = (run.SPECIFICATIONS.MultilevelMode == kMultilevelHLM ||
                                run.SPECIFICATIONS.MultilevelMode == kMultilevelML) &&
                               g % 2 == 0;
  if (!even_multilevel) specifications_again(c);
  if (even_multilevel && run.SPECIFICATIONS.MultilevelMode == kMultilevelML) run.SPECIFICATIONS.INDATA = 3;
  if (run.NERR > 0) return Flow::EndPhase;

  // 21, 22.
  a.popmatrix = sim.MBB != 0 && s.SIM && sim.POPULATION == kPopulationMatrix;
  c.crb = sim.MBB == 0 && s.SIM && sim.BOOTSTRAP > 0 &&
          sim.CaseRobustPair[static_cast<std::size_t>(g - 1)][0] > 0;
  a.crboot = a.crboot || c.crb;
  if (constant_in_variables(run.SPECIFICATIONS.IANALY))
    a.sumfix += c.svc.FIXMDF(run, c.isg, b.NIV, fixed_met);

  // 23. The group's items.
  b.IANALY = run.SPECIFICATIONS.IANALY;
  run.count(g, GC_NCASES) = run.SPECIFICATIONS.KNNN;
  run.count(g, GC_IANALY) = run.SPECIFICATIONS.IANALY;
  const std::int32_t methods[5] = {run.SPECIFICATIONS.KKELS, run.SPECIFICATIONS.KKEGL,
                                   run.SPECIFICATIONS.KKEML, run.SPECIFICATIONS.ITF, b.IADF};
  for (int i = 0; i < 5; ++i) run.count(g, GC_KKELS + i) = methods[i];
  run.GroupOptionWords[g - 1] = option_word(run);

  // 24. An even group of a multilevel ML run takes group 1's methods and
  // reads the cases again from the rewound data unit: the case loop forms
  // its pair's clusters from them (the between group's sample).
  if (even_multilevel && run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
    if (!s.ML2) run.SPECIFICATIONS.KNNN = s.KeptKNNN;
    for (int i = 0; i < 5; ++i) run.count(g, GC_KKELS + i) = run.count(1, GC_KKELS + i);
    run.GroupOptionWords[g - 1] = run.GroupOptionWords[0];
    if (!s.ML2 && run.units.is_open(run.SPECIFICATIONS.IUNIT)) run.units.rewind(run.SPECIFICATIONS.IUNIT);
    RECVAR(run, g, a.lists, 0);
    return Flow::Next;
  }
  return Flow::Next;
}

}  // namespace phase1_detail

using namespace phase1_detail;

void SAVE1(Run& run, Phase1Arguments& a) {
  Phase1Context c(run, a, services(run));
  Phase1State& s = run.Phase1;

  // Start of the phase.
  if (run.RunTotals.JNCON > 0) {
    std::fill(a.conrhs, a.conrhs + run.RunTotals.JNCON, 0.0f);
    std::fill(a.conmat,
              a.conmat + static_cast<std::int64_t>(run.RunTotals.JNCON) * std::max(run.RunTotals.JLPGB, 0),
              0.0f);
  }
  a.npolydone = 0;
  const std::int32_t data_ivb = s.DataIVB, data_cases = s.DataCases;
  s = Phase1State{};
  s.DataIVB = data_ivb;
  s.DataCases = data_cases;
  s.KeptKNNN = run.SPECIFICATIONS.KNNN;
  s.ML2 = run.SPECIFICATIONS.MultilevelMode == kMultilevelML && run.SPECIFICATIONS.IFMT == -3;
  a.summphai = a.sumlgam = a.sumlbet = a.summ = a.sumn = 0;
  a.sumfix = a.sumsimvar = a.sumsimsq = a.sumpop = 0;
  a.maxcasev = a.maxmom = a.sumthrweight = 0;
  a.clustermix = a.crboot = a.popmatrix = false;
  run.SIMINF.POPULATION = kPopulationModel;
  run.INTCOM.InteractionProductTotal = 0;
  run.SPECIFICATIONS.OrderCounter = -1;
  s.CvRmTwoPass = 0;
  s.SIM = GOTSEC(run, SEC_SIMULATION, 0);
  s.INTER = GOTSEC(run, SEC_INTERACTION, 0);
  s.FACT = GOTSEC(run, SEC_FACTOR, 0);
  s.REGR = GOTSEC(run, SEC_REGRESSION, 0);

  bool finished = true;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    c.g = g;
    start_group(c);
    Flow f = section_pass(c);
    if (f == Flow::Next) f = data_pass(c);
    if (f == Flow::ItemSave) f = item_save(c);
    if (f == Flow::Next || f == Flow::Tables) f = model_tables(c);
    if (f == Flow::Accounting || f == Flow::NextGroup) accounting(c, f == Flow::Accounting);
    if (f == Flow::EndPhase) {
      finished = false;
      break;
    }
  }
  if (finished) end_of_phase(c);
  end_checks(c);
}

}  // namespace zav
