// The job driver after phase 0: the regions of phase 1 (stage 2), the data
// passes with phase 1, the regions of phase 2 and the entry into phase 2
// for every replication and mixture stage. What follows phase 2 (the
// estimation passes, the repetitions, the closing summaries) is in
// estimation_passes.cpp.
#include <algorithm>
#include <cstdint>

#include "base/base.h"
#include "driver/job_driver.h"
#include "driver/job_passes.h"
#include "driver/passes.h"
#include "driver/services.h"
#include "estimation_passes.h"
#include "platform/edits.h"
#include "reader/reader.h"

namespace zav {

namespace {

// Stage 2: the regions of phase 1, from the start of phase 0's values.
// Returns false on a memory error.
bool stage2(Run& run, JobLayout& job) {
  const Stage1Totals& s1 = job.s1;
  const Phase0Totals& t0 = job.t0;
  const std::int64_t jlpgb = run.RunTotals.JLPGB;
  const std::int64_t nf = job.nfixed;
  std::int64_t nc = run.RunTotals.JNCON;
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch > 0) nc = run.count(run.NGRDEF, GC_NCONST);
  // The N letter generates each group's nonlinear constraints, which are
  // all the optimizer's.
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if (run.SPECIFICATIONS.ConstraintOptimizerSwitch > 0 && (cv.CvForm != 0 || cv.RmForm != 0) &&
      run.NGRDEF > 1) {
    nc = 0;
    for (int g = 1; g <= run.NGRDEF; ++g) nc += run.count(g, GC_NCONST);
  }
  job.NC = nc;
  job.B0 = std::max<std::int64_t>(s1.C, jlpgb);
  const std::int64_t b0 = job.B0;
  const std::int64_t f = s1.F;
  Phase1Arguments& p1 = job.p1;
  p1 = Phase1Arguments{};

  std::int64_t w = job.r0.values;
  job.w_values = w;
  w += 2 * (jlpgb + nf);
  w = real_start(w);
  job.w_start = w;
  w += 2 * jlpgb;
  job.w_plist = w;
  w += b0;
  job.w_pmin = w;
  w += b0 + nc;
  job.w_pmax = w;
  w += b0 + nc;
  job.w_conmat = w;
  w += nc * b0;
  job.w_conrhs = w;
  w += nc + 1;
  const std::int64_t moment_words = 2 * static_cast<std::int64_t>(t0.sumcasecov) + 2 * (t0.sumcase + 1);
  const std::int64_t w_moments = real_start(w);
  w = w_moments + moment_words;
  const std::int64_t w_moments2 = real_start(w);
  w = w_moments2 + moment_words;
  // The multilevel ML areas come with the multilevel subsystem.
  std::int64_t w_cluster = 0;
  if (run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MixtureCount > 0 && !run.SimPresent) {
    w_cluster = w;
    w += run.count(1, GC_NCASES);
  }
  std::int64_t w_held = 0;
  if (run.NAMESHELD > 0) {
    w_held = w;
    w += run.NAMESHELD + 1;
  }
  bool cvrm = false;
  for (int g = 1; g <= run.NGRDEF; ++g)
    cvrm = cvrm || (run.count(g, GC_IANALY) >= 10 && run.count(g, GC_IANALY) <= 12);
  if (cvrm) w += s1.A;
  std::int64_t w_simarea[3] = {};
  if (run.SimPresent) {
    const std::int64_t sizes[3] = {f, 2 * f, 2 * f};
    for (int i = 0; i < 3; ++i) {
      w_simarea[i] = w;
      w += sizes[i];
    }
  }
  // The statistics vectors.
  const std::int64_t a2 = 2 * s1.A;
  const bool kurtosis = GOTSEC(run, SEC_KURTOSIS, 0);
  const bool percase = run.SAVOPT.SVLISW != 0 || run.WTSWM != 0 || run.SPECIFICATIONS.MultilevelMode >= 2;
  const std::int64_t stat_words[5] = {a2, kurtosis ? a2 : 0, a2, percase ? a2 : 0,
                                      run.WTSWM != 0 ? static_cast<std::int64_t>(run.NGRDEF) : 0};
  std::int64_t w_stat[5] = {};
  for (int i = 0; i < 5; ++i) {
    w = real_start(w);
    w_stat[i] = w;
    w += stat_words[i];
  }
  w = real_start(w);
  const std::int64_t w_sizes = w;
  w += a2;
  std::int64_t w_sim[5] = {};
  if (run.SimPresent) {
    const std::int64_t sizes[5] = {2 * f, 2 * f, 4 * f, 4 * f, f};
    for (int i = 0; i < 5; ++i) {
      w = real_start(w);
      w_sim[i] = w;
      w += sizes[i];
    }
  }
  std::int64_t weight_words = 2 * static_cast<std::int64_t>(t0.sumweight);
  if (run.SPECIFICATIONS.MissingMode == 4 && t0.sumweight > 0) {
    const std::int64_t q = run.BWVARS.NV2;
    weight_words += (q + 2) * (q + 1) / 2;
  }
  const std::int64_t w_weights = real_start(w);
  w = w_weights + weight_words;
  std::int64_t w_catwork = w_weights;
  if (run.SPECIFICATIONS.SmoothingMode == 2) {
    w_catwork = real_start(w);
    w = w_catwork + 2 * static_cast<std::int64_t>(t0.sumweight);
  }
  job.w_lmwork = w;
  w += s1.E + 2000;
  job.w_work = w;
  if (w > run.DIRPOS) return false;

  p1.lists = run.WORK.IP(1);
  p1.codes = run.WORK.IP(job.r0.codes);
  p1.values = reals_at(run, job.w_values);
  p1.labellist = job.labelpos;
  p1.PLIST = words_at(run, job.w_plist);
  p1.PMIN = floats_at(run, job.w_pmin);
  p1.PMAX = floats_at(run, job.w_pmax);
  p1.conmat = floats_at(run, job.w_conmat);
  p1.conrhs = floats_at(run, job.w_conrhs);
  p1.moments = reals_at(run, w_moments);
  p1.moments2 = reals_at(run, w_moments2);
  p1.moment_reals = moment_words / 2;
  p1.weights = reals_at(run, w_weights);
  p1.catwork = reals_at(run, w_catwork);
  p1.weight_reals = weight_words / 2;
  p1.lmwork = words_at(run, job.w_lmwork);
  p1.interactions = words_at(run, job.r0.interactions);
  p1.intvalues = reals_at(run, real_start(job.r0.intvalues));
  p1.interaction_constraints = run.INTCOM.NINCON;
  for (int i = 0; i < 5; ++i) p1.statistics[i] = reals_at(run, w_stat[i]);
  p1.statistics_reals = s1.A;
  p1.sample_sizes = reals_at(run, w_sizes);
  std::fill(p1.sample_sizes, p1.sample_sizes + s1.A, 0.0);
  if (run.SimPresent) {
    for (int i = 0; i < 3; ++i) p1.simulation_area[i] = words_at(run, w_simarea[i]);
    for (int i = 0; i < 5; ++i) p1.simulation[i] = reals_at(run, w_sim[i]);
  }
  if (w_held > 0) p1.heldvars = words_at(run, w_held);
  if (w_cluster > 0) p1.clustercases = words_at(run, w_cluster);
  p1.work = words_at(run, job.w_work);
  p1.work_word = job.w_work;
  p1.thrflag = job.r0.thrflag;
  return true;
}

}  // namespace

int CONCHK(Run& run, const std::int32_t* isg, const std::int32_t* isb) {
  const BWVarsRecord& b = run.BWVARS;
  const int m = b.M;
  for (int j = 1; j <= b.NDV; ++j) {
    int paths = 0;
    for (int k = b.NIV + 1; k <= b.NIV + b.NIF; ++k)
      if (isg[(k - 1) * m + (j - 1)] != 0 && ++paths == 2) return 0;
    for (int k = b.NDV + 1; k <= m; ++k)
      if (isb[(k - 1) * m + (j - 1)] != 0 && ++paths == 2) return 0;
  }
  return -1;
}

JobNext data_passes(Run& run, JobLayout& job) {
  ServiceTable& svc = services(run);
  PhaseWords& pw = run;
  if (!stage2(run, job)) {
    memory_error(run, false);
    return JobNext::End;
  }
  // The model-state unit lives until the end of the job.
  if (!run.units.is_open(run.IOUNIT.model_state))
    run.units.open(run.IOUNIT.model_state, "", UnitStatus::Scratch, UnitForm::Unformatted);
  double* start = reals_at(run, job.w_start);
  svc.MOVECE(run, start, job.p1.values, 0);
  // From here on the phases may use WORK up to its end (the statement
  // directory with it), unless the job reads the directory again (see
  // below).
  run.WTOP = static_cast<std::int64_t>(run.WORK.LEN()) + 1;
  pw.KeptDataUnit = run.SPECIFICATIONS.IUNIT;
  run.DataPass = 0;
  run.units.rewind(run.IOUNIT.scratch28);

  for (;;) {
    // A data pass.
    run.DataPass += 1;
    run.DataExhausted = false;
    run.SPECIFICATIONS.IUNIT = pw.KeptDataUnit;
    run.units.rewind(run.IOUNIT.scratch27);
    Phase1Arguments& p1 = job.p1;
    p1.room = run.DIRPOS - job.w_work;
    if (p1.room < 1000) {
      memory_error(run, false);
      return JobNext::End;
    }
    p1.nsave = 0;
    p1.used = 0;
    p1.simmissing = 0;
    svc.SAVE1(run, p1);
    run.LoopFlag = run.SPECIFICATIONS.ClusterVariable >= 0 && run.SPECIFICATIONS.MultilevelMode < 2 &&
                   run.SPECIFICATIONS.MixtureCount < 1 && run.WTSWC == 0;
    // A job that repeats itself, the second stage of a reliability model
    // and a difference test read the statement directory again, so their
    // regions stop below it.
    if (run.LoopFlag || run.RELSTG == 1 || run.DFTINF.DTSTAGE > 0) run.WTOP = run.DIRPOS;
    pw.RobustMissingSwitch = run.SPECIFICATIONS.JROBST == 1 || run.SPECIFICATIONS.MissingMode == 6;
    pw.MlRobustSwitch =
        run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.MissingMode == 5 && run.BWVARS.NAUX == 0;
    if (p1.room < 0) {
      memory_error(run, false);
      return JobNext::End;
    }
    bool failed = run.NERR > 0;
    std::int64_t w = job.w_work;
    if (!failed) {
      // Phase 1's integer results move behind the LM parameter lists.
      std::int32_t* lm = p1.lmwork;
      const std::int64_t keep = p1.nsave + p1.used;
      std::int64_t after = job.w_lmwork + p1.nlmpar;
      if (keep > 0 && after != job.w_work) MOVINT(p1.work, lm + p1.nlmpar, static_cast<int>(keep));
      if (keep > 0) {
        p1.work = lm + p1.nlmpar;
        p1.work_word = after;
      }
      w = after + keep;
      if (run.GcWeightMode && run.DataPass == 1) {
        // The weight blocks of the grouped continuous model come with the
        // categorical subsystem; the path test is kept for the estimation.
        const BWVarsRecord& b = run.BWVARS;
        const std::int32_t* isg = group_codes(run, p1.codes, run.IGROUP) + b.N * (b.N + 1) / 2;
        pw.OnePath = CONCHK(run, isg, isg + b.M * b.N);
      }
      // The weight blocks with the thresholds' rows are larger than phase 0
      // could size them before the categories were counted: they move
      // behind phase 1's results, and the phase-2 regions follow them.
      if (run.GcWeightMode && p1.sumthrweight > p1.weight_reals) {
        w = real_start(w);
        double* moved = reals_at(run, w);
        const bool shared = p1.catwork == p1.weights;
        std::copy(p1.weights, p1.weights + p1.weight_reals, moved);
        std::fill(moved + p1.weight_reals, moved + p1.sumthrweight, 0.0);
        w += 2 * p1.sumthrweight;
        if (w > run.WTOP) {
          memory_error(run, false);
          return JobNext::End;
        }
        // The data pass filed each group's block after the earlier groups'
        // blocks as phase 0 sized them (the moments alone); the estimation
        // finds group g's at the start of its slot, the earlier groups'
        // slots with their thresholds' rows before it: UNPKWT re-spaces
        // them.
        if (run.NGRDEF > 1) {
          const BWVarsRecord current = run.BWVARS;
          UNPKWT(run, static_cast<int>(p1.weight_reals), static_cast<int>(p1.sumthrweight), moved);
          if (run.IGROUP >= 1) RECVAR(run, run.IGROUP, nullptr, 0);
          run.BWVARS = current;
        }
        p1.weights = moved;
        if (shared) p1.catwork = moved;
        p1.weight_reals = p1.sumthrweight;
      }
      // Difference test: the comparison of the two models.
      if ((run.DFTINF.DTSTAGE == 2 || run.DFTINF.DTSTAGE == 4) && run.DFTINF.DTSECOND >= 0) {
        svc.DFTMDL(run, 2, pw.FirstModelJLPGB, pw.FirstModelJNCON, difference_test_arrays(job));
        if (run.NERR > 0) return JobNext::End;
        if (run.DFTINF.DTSTAGE == 2) {
          pw.KeptITENOR = run.TECH.ITENOR;
          run.TECH.ITENOR = 0;
          run.item(OUT_LISTING) = -1;
        } else if (run.SPECIFICATIONS.MissingMode == 5) {
          run.SPECIFICATIONS.MissingMode = 1;
        }
      }
      if (run.SimPresent) {
        w = real_start(w);
        w += job.p1.sumsimsq + 2 * job.p1.sumpop + 2 * job.p1.sumsimvar;
        if (run.SIMINF.USERFMT && (run.DataPass == 1 || !run.LoopFlag)) {
          w += 5 * static_cast<std::int64_t>(run.SPECIFICATIONS.IVB) + 5;
          if (w > run.WTOP) {
            memory_error(run, false);
            return JobNext::End;
          }
          // Compiled once for the job; every replication writes and reads
          // its cases with the table.
          if (!compile_simulation_format(run)) {
            run.NERR = 1;
            failed = true;
          }
        }
        if (!failed && p1.crboot) {
          report_blank(run);
          report(run, " *** DATA FOR CASE ROBUST  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE");
          report(run, "     ABOVE MATRIX AND THE MODEL SIGMA GIVEN IN THE /MATRIX SECTION.");
          report(run, "     SIMULATIONS BEGIN HERE.");
        } else if (!failed && p1.popmatrix) {
          if (run.SIMINF.MBB == -9999) return JobNext::End;
          run.SIMINF.MBB = 1;
          report_blank(run);
          report(run, " *** DATA FOR MODEL-BASED  ORDINARY   BOOTSTRAP HAS BEEN GENERATED BY THE");
          report(run, "     ABOVE MATRIX AND THE MODEL SIGMA GIVEN IN THE /MATRIX SECTION.");
          report(run, "     SIMULATIONS BEGIN HERE.");
        }
      }
      pw.MixtureMark = 0;
      pw.MixtureDone = false;
      if (!failed && (run.SPECIFICATIONS.MixtureCount > 0 || run.SIMINF.PARTITION || run.SIMINF.MIXTURE)) {
        svc.SAMEVRS(run, p1.lists, p1.work, p1.work);
        failed = run.NERR > 0;
        if (!failed && run.SIMINF.MIXTURE) svc.SIMMIX(run, 1, run.SPECIFICATIONS.MixtureCount, nullptr);
        if (!failed && run.SPECIFICATIONS.MixtureCount > 0 && !run.SIMINF.MIXTURE) {
          run.item(OUT_LISTING) = -1;
          if (!run.SimPresent) pw.MixtureMark = 1;
          run.item(OUT_PRESENT) = -std::abs(run.item(OUT_PRESENT));
        }
      }
      // The report reads the mark as the run's mixture state.
      run.MixtureState = pw.MixtureMark;
    }
    if (failed) {
      // A failed data set after the first does not end a repeating job,
      // unless the data file has ended: no later pass can find a case.
      if (run.LoopFlag && run.DataPass > 1) {
        run.NERR = 0;
        if (run.DataPass < run.SPECIFICATIONS.LoopCount && !run.DataExhausted) continue;
        closing_summaries(run, job);
        return JobNext::End;
      }
      end_of_phase2_closing(run);
      return JobNext::End;
    }

    // The regions of phase 2.
    Phase2Arguments& p2 = job.p2;
    p2 = Phase2Arguments{};
    p2.phase1 = &p1;
    const std::int64_t a = job.s1.A, ng = run.NGRDEF;
    std::int64_t maxn = 0, maxm = 0;
    for (int g = 1; g <= run.NGRDEF; ++g) {
      RECVAR(run, g, p1.lists, 0);
      maxn = std::max<std::int64_t>(maxn, run.BWVARS.N);
      maxm = std::max<std::int64_t>(maxm, run.BWVARS.M);
    }
    RECVAR(run, 1, p1.lists, 0);
    const std::int64_t s_n = std::max(a, p1.sumn), s_m = std::max(a, p1.summ);
    // CINDEX writes a group's lists at full length before it counts them.
    const std::int64_t s_phi = std::max({a, ng * p1.summphai, maxn * maxn});
    const std::int64_t s_gam = std::max({a, ng * p1.sumlgam, maxm * maxn});
    const std::int64_t s_bet = std::max({p1.sumlbet, maxm * maxm});
    std::int32_t* base = nullptr;
    auto take = [&](std::int64_t n) {
      base = words_at(run, w);
      w += n;
      return base;
    };
    p2.LOWER = take(s_n);
    p2.NPRH = take(s_n);
    p2.NGC = take(s_n);
    p2.NGR = take(s_m);
    p2.NBR = take(s_m);
    p2.IPP = take(s_phi);
    p2.LPGR = take(s_gam);
    p2.LPGC = take(s_gam);
    p2.LPBR = take(s_bet);
    w = real_start(w);
    p2.simulation = reals_at(run, w);
    w += 6 * job.s1.F;
    job.phase2_end = w;
    const std::int64_t R = run.WTOP - w;
    if (R <= 999) {
      memory_error(run, false);
      return JobNext::End;
    }
    p2.work_word = real_start(w);
    run.SIMINF.CURREP = 1;
    pw.KeptListingSwitch = run.item(OUT_LISTING);
    pw.ListingWasOff = run.item(OUT_LISTING) == -1;
    if (run.SIMINF.MBB != 0) {
      run.item(OUT_LISTING) = 1;
      pw.BelowReferenceCount = 0;
      pw.ReferenceChiSquare = -9999.0;
    }

    // Phase 2 and the estimation, per replication and mixture stage.
    const PassOutcome outcome = replications(run, job);
    if (outcome == PassOutcome::NextDataPass) continue;
    if (outcome == PassOutcome::AfterPrepass) return JobNext::AfterPrepass;
    if (outcome == PassOutcome::NextJob) return JobNext::NextJob;
    return JobNext::End;
  }
}

// The phase-2 entry of one replication or mixture stage. False when the
// pass cannot go on (a memory error ends the job; NERR tells a failure).
bool phase2_entry(Run& run, JobLayout& job, bool& memory) {
  ServiceTable& svc = services(run);
  PhaseWords& pw = run;
  memory = false;
  if (pw.ListingWasOff) run.item(OUT_LISTING) = -1;
  if (run.SIMINF.MIXTURE) {
    svc.SIMMIX(run, 2, run.SPECIFICATIONS.MixtureCount, nullptr);
    if (run.NERR > 0) return false;
  }
  run.SPECIFICATIONS.IUNIT = pw.KeptDataUnit;
  Phase2Arguments& p2 = job.p2;
  p2.room = run.WTOP - p2.work_word;
  svc.SAVE2(run, p2);
  if (p2.room < 0) {
    memory = true;
    return false;
  }
  if (run.SimPresent && run.SIMINF.POPULATION == 3)
    svc.MOVECE(run, reals_at(run, job.w_start), job.p1.values, 0);
  // What the estimation needs of the groups.
  std::int64_t cases = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) cases += run.count(g, GC_NCASES);
  pw.EstimationCases = static_cast<std::int32_t>(cases);
  pw.EstimationCasesLess1 = static_cast<std::int32_t>(cases - 1);
  pw.LargestKanoCorrection = std::max(pw.LargestKanoCorrection, run.SPECIFICATIONS.KanoCorrection);
  pw.CaseWeightingCopy = run.SPECIFICATIONS.CaseWeighting;
  pw.KeptWeightSize = run.WeightSize;
  run.WeightSize = 0;
  if (run.CorrelationStructureCount >= 1 && run.SPECIFICATIONS.ITF == 3 &&
      run.SPECIFICATIONS.SmoothingMode != 2 && !run.SPECIFICATIONS.TestEx) {
    if (SHOWMSG(run, 3, 11)) {
      report_blank(run);
      report(run, " *** NOTE *** WITH CORRELATION STRUCTURE AND METHOD=ML,");
      report(run, std::string(14, ' ') + "THE FUNCTION THAT IS MINIMIZED IS THE RLS FUNCTION.");
    }
  }
  return run.NERR == 0;
}

}  // namespace zav
