// The job driver ZAV: set-up of the run, the split of the work array, the job
// loop and the end of a job and of the run.
//
// Phases a job runs, in order (engine/driver/README.md keeps the table):
// the pre-pass of the command reader, then phase 0 (model decoding), the
// data passes with phase 1, phase 2 and the estimation passes. Only what the
// engine has today is called; a job ends after the last phase present.
#include "driver/job_driver.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "base/base.h"
#include "driver/job_passes.h"
#include "driver/phase0.h"
#include "model/model.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "robust/statistic_tables.h"
#include "robust/weighted_chisquares.h"
#include "simulation/simulation.h"

namespace zav {

void finish_listing(Run& run) { run.units.close(run.IOUNIT.report, CloseStatus::Keep); }

void memory_error(Run& run, bool at_least) {
  if (SHOWMSG(run, 1, 110)) {
    report_blank(run);
    report(run,
           " *** ERROR ***" + edit_words(run.WORK.LEN(), 9) + " INTEGER WORDS OF MEMORY WERE ALLOCATED.");
    report(run, std::string(15, ' ') + (at_least ? "AT LEAST 10000 WORDS WILL BE NEEDED TO RUN THE MODEL."
                                                 : "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL."));
  }
  run.NERR = 1;
}

namespace {

std::string run_date() {
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::snprintf(b, sizeof b, "%02d-%s-%02d", tm.tm_mday, months[tm.tm_mon], tm.tm_year % 100);
  return b;
}

}  // namespace

// Job-level settings back to their start values before each job.
void NXTLVL(Run& run) {
  // A later job joins the earlier analysis's estimates as extra data only
  // when it holds their names; XV= may set the count otherwise.
  run.SPECIFICATIONS.SecondDataVariables =
      run.NAMESHELD > 0 && run.PreviousFreeTotal > 0 ? run.PreviousFreeTotal + 1 : 0;
  // Held parameter names: two words (8 characters) per name in WORK at the
  // names region, copied to the end of the statement store.
  if (run.NAMESHELD > 0 && run.NAMESPOS > 0) {
    const char* names = reinterpret_cast<const char*>(run.WORK.IP(run.NAMESREG));
    run.CMDTXT.replace(static_cast<std::size_t>(run.NAMESPOS - 1),
                       static_cast<std::size_t>(8 * run.NAMESHELD), names,
                       static_cast<std::size_t>(8 * run.NAMESHELD));
  }
  run.SPECIFICATIONS.IANALY = 0;
  run.SPECIFICATIONS.ClusterVariable = -1;
  run.SPECIFICATIONS.LoopCount = 1;
  run.DataPass = 0;
  run.SPECIFICATIONS.MultilevelMode = 0;
  run.SPECIFICATIONS.MissingMode = 1;
  run.SPECIFICATIONS.CaseCodeVariable = 0;
  run.CorrelationStructureCount = 0;
  // A weight variable, a case-robust choice and RF=1 belong to the job
  // that names them.
  run.SPECIFICATIONS.CaseWeighting = 0;
  run.SPECIFICATIONS.CaseWeightKind = 0;
  run.SPECIFICATIONS.RmseaScaled = 0;
  run.SAVOPT.SVCONT = 0;
  run.SAVOPT.SVFSCO = 0;
  // The simulation record: one replication of the model population, normal,
  // nothing saved, no contamination, no resampling.
  run.SIMINF.REPLICATION = 1;
  run.SIMINF.CURREP = 0;
  run.WaldRound = false;
  // No case copy of a model-based bootstrap yet.
  run.ModelBootstrapCopyCases.fill(0);
  run.SIMINF.POPULATION = kPopulationModel;
  run.SIMINF.NORM = 1;
  run.SIMINF.SAVEDATA = 0;
  run.SIMINF.CONTAMINATE = 0;
  run.SIMINF.BOOTSTRAP = 0;
  run.SIMINF.JACKKNIFE = 0;
  static_cast<GroupTables&>(run) = GroupTables{};
  run.LISTPOS = 0;
  // The reliability request of /PRINT and the /RELIABILITY settings with the
  // stage of the lower-bound loadings belong to the job that gives them.
  run.PRTINF.IRELPR = -2;
  run.RELINF = ReliabilitySettings{};
  // No job reverses a parameter flagged as Beta by an earlier job.
  std::fill(run.BETFLG.begin(), run.BETFLG.end(), 0);
  run.FirstStage.clear();
  // The /OUTPUT switches: items 1-15 and 17 off, the listing switch on;
  // item 16 is kept.
  for (int item = 1; item <= kOutputItems; ++item) {
    if (item == OUT_EFFECTS || item > OUT_LISTING) continue;
    run.item(item) = item == OUT_LISTING ? 1 : 0;
  }
}

namespace {

int largest_iteration_limit(const Run& run) {
  return std::max({run.TECH.ITENOR, run.TECH.ITRELP, run.TECH.ITRADF, run.TECH.ITRHET});
}

// End of a job. Returns true when the job loop goes on with another job.
bool end_of_job(Run& run) {
  run.PreviousFreeTotal = run.RunTotals.JLPGB;
  if (run.item(OUT_LISTING) == 0 && run.SPECIFICATIONS.MixtureCount == 0 && !run.LoopFlag &&
      !run.SimPresent) {
    if (SHOWMSG(run, 3, 14)) {
      report_blank(run);
      report(run, " *** NOTE *** IF YOU WANT MODEL INFORMATION PRINTED,");
      report(run, std::string(14, ' ') + "YOU SHOULD ADD \"LISTING\" IN THE /OUTPUT SECTION.");
    }
  }
  report(run, "1");
  if (run.NERR > 0 && !run.NoMoreInput && !run.EndedAsAsked) run.FailedJobs += 1;
  run.units.close(run.IOUNIT.job_scratch, CloseStatus::Delete);
  if (run.units.is_open(run.IOUNIT.output_data)) run.units.close(run.IOUNIT.output_data, CloseStatus::Keep);
  if (run.NERR == 0 && run.LoopFlag && run.SPECIFICATIONS.MultilevelMode != 2) return true;
  for (int unit : {run.IOUNIT.scratch11, run.IOUNIT.scratch29, run.IOUNIT.scratch28, run.IOUNIT.scratch27,
                   run.IOUNIT.model_state})
    run.units.close(unit, CloseStatus::Delete);
  return false;
}

// The statistic name that ADDPROB completes.
constexpr const char* kLambda4Name = "SPLIT HALF RELIABILITY LAMBDA4 (";

void fill_lambda4_heading(Run& run) {
  for (int k = 1; k <= 83; ++k) {
    const std::string& name = STATNM_statistic(k);
    if (name.compare(0, std::char_traits<char>::length(kLambda4Name), kLambda4Name) != 0) continue;
    if (name.find("OPTIMAL") != std::string::npos) continue;
    run.Lambda4Heading = name;
    ADDPROB(run.Lambda4Heading, run.RELINF.L4PROB, 60);
    return;
  }
}

}  // namespace

// Stage 1 (the regions of phase 0), phase 0 and the checks after it.
// Returns false when the job ends (NERR set).
bool model_phases(Run& run) {
  JobLayout job;
  return model_phases(run, job);
}

bool model_phases(Run& run, JobLayout& job) {
  BWVarsRecord& b = run.BWVARS;
  // The model tests keep nothing from an earlier job.
  static_cast<ModelTestRecords&>(run) = ModelTestRecords{};
  // The totals of stage 1; those that size the regions of phases 1 and 2
  // are kept for stage 2.
  Stage1Totals& s1 = job.s1;
  s1 = Stage1Totals{};
  std::int64_t nmax = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, run.WORK.IP(1), 0);
    const std::int64_t nv = b.NV, m = b.M, n = b.N;
    s1.A += nv + run.GroupAuxCounts[g - 1];
    s1.B += (nv + 2) * (nv + 1) / 2 + (2 * nv + 1) * nv;
    s1.C += constant_in_variables(b.IANALY) ? 2 * nv : nv;
    s1.D += b.NDF + m;
    s1.E += n * (n + 1) / 2 + m * (n + m);
    if (run.SimPresent) s1.F += std::max(n, nv);
    s1.G = std::max(s1.G, m * (n + m));
    nmax = std::max(nmax, n);
    if (g == 1) run.GcWeightMode = b.IADF > 1 && b.IANALY == 3 && run.SPECIFICATIONS.GroupedContinuous;
  }
  const std::int64_t bb = s1.B, c = s1.C, d = s1.D, e = s1.E;
  run.units.open(run.IOUNIT.job_scratch, "", UnitStatus::Scratch, UnitForm::Unformatted);

  // The regions of stage 1, end to end.
  std::int64_t next = std::max<std::int64_t>(run.LISTPOS, 2 * c) + 1;
  if (run.TECH.MODERA != 0) next += 2 * d;
  Phase0Regions& r = job.r0;
  r = Phase0Regions{};
  // The grouped continuous model estimates group 1's thresholds with the
  // model under AGLS: every group's weight matrix makes room for them.
  r.thrflag = run.GcWeightMode;
  r.interactions = next;
  next += 2 * static_cast<std::int64_t>(run.NRESERVE) + 1;
  r.intvalues = next;
  next += 4 * static_cast<std::int64_t>(run.NRESERVE) + 2;
  r.codes = next;
  r.code_words = std::max(e, bb);
  next += r.code_words;
  r.values = real_start(next);
  next = r.values;
  r.value_count = e;
  next += 2 * e;
  r.marks = next;
  r.marks_words = std::max<std::int64_t>(nmax, 400);
  next += r.marks_words;
  // The last region, with the margin of 1000 words, must end below the
  // statement directory.
  if (next + 1000 > run.DIRPOS) {
    memory_error(run, false);
    return false;
  }

  // Phase 0.
  fill_lambda4_heading(run);
  Phase0Totals& t = job.t0;
  t = Phase0Totals{};
  SAVE0(run, r, t);
  if (run.NERR > 0) return false;
  if (t.overflow) {
    memory_error(run, false);
    return false;
  }
  // Two further blocks of the values' size follow the cut value region.
  if (r.values + 2 * 3 * static_cast<std::int64_t>(t.nvalues) > run.DIRPOS) {
    memory_error(run, false);
    return false;
  }
  // The parameters are numbered and counted; their names take 8 characters
  // each at the end of CMDTXT, which the statements must leave free.
  {
    const std::size_t n = static_cast<std::size_t>(t.nvalues);
    std::vector<double> x(n), free_values(n), fixed_values(n);
    RealPtr values = run.WORK.R(r.values);
    for (std::size_t i = 0; i < n; ++i) x[i] = values.get(static_cast<std::ptrdiff_t>(i));
    int names = 0, flag = 0, nfixed = 0;
    IASAY(run, run.WORK.IP(1), names, x.data(), free_values.data(), fixed_values.data(), flag, nfixed);
    for (std::size_t i = 0; i < n; ++i) values.set(static_cast<std::ptrdiff_t>(i), x[i]);
    const long long first = (run.NAMESPOS > 0 ? run.NAMESPOS : kStatementStoreSize + 1) - 8LL * names;
    job.nfixed = nfixed;
    job.names = names;
    job.labelpos = first;
    const long long excess = t.textused - first;
    if (excess >= 1) {
      if (SHOWMSG(run, 1, 111)) {
        report_blank(run);
        report(run, " *** ERROR *** IN ORDER TO RUN THIS MODEL, THE NUMBER OF");
        report(run,
               std::string(15, ' ') + "CHARACTERS IN THE MODEL FILE MUST BE REDUCED BY" + edit_I(excess, 6));
      }
      run.NERR = 1;
      return false;
    }
  }

  int ncon = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) ncon += run.count(g, GC_NCONST);
  CHKNLC(run, run.SPECIFICATIONS.ConstraintOptimizerSwitch, ncon);
  if (run.NERR > 0) return false;
  const int interaction_constraints = run.INTCOM.NINCON;
  run.RunTotals.JNCON = ncon + interaction_constraints;
  if (run.REDGRD != 0 && run.RunTotals.JNCON < 1) {
    report_blank(run);
    report(run,
           std::string(" *** REDUCED GRADIENT METHOD IS NOT USED, BECAUSE THERE") + " ARE NO CONSTRAINTS.");
    run.REDGRD = 0;
  }
  run.OptimizerMode = optimizer_mode(run);
  run.DONLC1.NLMODE = run.OptimizerMode;
  return run.NERR == 0;
}

void ZAV(Run& run) {
  // Set-up of the run.
  run.SPECIFICATIONS.MissingChar = '*';
  run.DFTINF.DTSTAGE = 0;
  run.TABCHR = 9;
  run.PRTINF.IRELPR = -2;
  // The uniform generator is seeded once per run, before the first job;
  // later jobs continue its stream.
  FMRGI(run, 0, run.SIMINF.SEED);
  run.RunDate = run_date();
  LIUINIT(run);
  if (run.WORK.LEN() <= 9999) {
    memory_error(run, true);
    run.WorkArrayRefused = true;
    end_of_job(run);
    return;
  }
  for (int unit : {run.IOUNIT.scratch11, run.IOUNIT.scratch29, run.IOUNIT.scratch28, run.IOUNIT.scratch27})
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  ZVIFIL(run, 0);
  INITMSG(run);
  const int len = run.WORK.LEN();
  run.NDIRW = len / 10;
  run.NUMW = len - run.NDIRW;
  run.DIRPOS = run.NUMW + 1;
  run.WTOP = run.DIRPOS;
  run.NAMESHELD = 0;
  run.NAMESPOS = 0;

  // The job loop.
  for (;;) {
    run.NAMESPOS = run.NAMESHELD > 0 ? kStatementStoreSize - 8 * run.NAMESHELD + 1 : 0;
    // The command reader starts the job outside quotes, listing records.
    run.INQUOT = false;
    run.NQLINE = 0;
    run.LISTON = true;
    // The difference-test copy starts with this job's records.
    run.DtJobStartRecords = run.RecordsSinceRewind;
    NXTLVL(run);
    // The Liu and Imhof values of an earlier job are not this job's.
    run.ImhofStatistic = -9.0;
    run.ImhofProbability = -1.0;
    run.LiuStatistic = -9.0;
    run.LiuDF = 0.0;
    run.LiuNoncentrality = 0.0;
    run.LiuProbability = -1.0;
    run.NGRDEF = 1;
    run.RouteRefused = false;
    run.EndedAsAsked = false;
    run.REPGRP = false;
    run.LoopFlag = false;
    run.SimPresent = false;

    int room = PRZAV(run, 1);
    run.MaxIter = largest_iteration_limit(run);
    if (run.PRTINF.KeepInterfaceFile == 0) ZVIFIL(run, 1);
    if (run.NERR > 0) {
      run.units.close(run.IOUNIT.command, CloseStatus::Keep);
      if (!end_of_job(run)) return;
      continue;
    }
    if (room < 0) {
      memory_error(run, false);
      if (!end_of_job(run)) return;
      continue;
    }
    // An ML or MUML job reads its clusters in a second pre-pass; with a
    // /MODEL or /FACTOR section that writes the generated two-group model
    // file, from which the job starts again.
    if ((run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
         run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML) &&
        !run.GeneratedModelRead) {
      room = PRZAV(run, 2);
      if (run.NERR == 0 && room < 0) memory_error(run, false);
      if (run.NERR > 0) {
        run.units.close(run.IOUNIT.command, CloseStatus::Keep);
        if (!end_of_job(run)) return;
        continue;
      }
      if (GOTSEC(run, SEC_MODEL, 0) || GOTSEC(run, SEC_FACTOR, 0)) {
        run.SPECIFICATIONS.MultilevelMode = kMultilevelNone;
        run.GeneratedModelRead = true;
        continue;
      }
    }
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML && !run.GeneratedModelRead) {
      if (SHOWMSG(run, 1, 108)) {
        report_blank(run);
        report(run, " *** ERROR *** MULTILEVEL=MUML, BUT THERE IS NO /MODEL SECTION.");
      }
      run.NERR += 1;
      run.units.close(run.IOUNIT.command, CloseStatus::Keep);
      if (!end_of_job(run)) return;
      continue;
    }
    run.SimPresent = GOTSEC(run, 9, 0);
    JobLayout job;
    JobNext next = JobNext::End;
    while (model_phases(run, job)) {
      next = data_passes(run, job);
      if (next != JobNext::AfterPrepass) break;
      // The second stage of a reliability model decodes the stored
      // sections again; its lists are filed from the start, where RECVAR
      // reads them.
      run.LISTPOS = 0;
      PRZAVST(run, run.WORK.IP(1), run.WORK.IP(run.DIRPOS), run.CMDTXT.data());
    }
    if (next == JobNext::NextJob) continue;
    if (!end_of_job(run)) return;
  }
}

}  // namespace zav
