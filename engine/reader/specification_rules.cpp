// The ordered rules that SUBSPE applies after the last /SPECIFICATIONS
// statement of a group: context defaults of the method, forced analysis
// kinds, requests that cannot be met, and combinations the engine does not
// run. Later rules see what earlier ones set; R13 and R17 end the pre-pass
// call, R23 and R24 end the list.
#include <string>

#include "base/base.h"
#include "platform/edits.h"
#include "reader/model_sections.h"
#include "reader/phase1_sections.h"
#include "reader/reader.h"

namespace zav {

namespace {

const std::string k14(14, ' ');
const std::string k15(15, ' ');
const std::string k17(17, ' ');

bool slot(const Run& run, int k) {
  return run.SPECIFICATIONS.MethodSlots[static_cast<std::size_t>(k - 1)] != 0;
}
void set_slot(Run& run, int k, int v = 1) {
  run.SPECIFICATIONS.MethodSlots[static_cast<std::size_t>(k - 1)] = v;
}

// A gated message of `kind` and `number`: an empty line and its lines.
void message(Run& run, int kind, int number, std::initializer_list<std::string> lines) {
  if (!SHOWMSG(run, kind, number)) return;
  report_blank(run);
  for (const std::string& l : lines) report(run, l);
}

void error(Run& run, int number, std::initializer_list<std::string> lines) {
  message(run, 1, number, lines);
  run.NERR += 1;
}

}  // namespace

bool patterns_by_variable(const Run& run) {
  const SpecificationWords& s = run.SPECIFICATIONS;
  return s.CaseCodeVariable > 0 && s.MultilevelMode == 0 && s.SecondDataVariables == 0 && run.NGRDEF <= 1 &&
         !run.SimPresent && s.MissingMode != kMissingML && s.MissingMode != kMissingTS;
}

void specification_rules(Run& run, bool prepass, int simmissing) {
  BWVarsRecord& b = run.BWVARS;
  const int ncat = b.CategoricalList[kMaxListVariables];
  // R1.
  const bool ml_or_ts =
      run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
  const bool some_binary = run.SPECIFICATIONS.BinaryList && ncat < b.NDV;
  const int mlmode = run.SPECIFICATIONS.MultilevelMode;

  // R2.
  if (b.NAUX > 0 && !ml_or_ts) {
    message(run, 3, 86,
            {" *** NOTE *** WHEN AUXILIARY VARIABLES ARE SPECIFIED,", k14 + "MISSING = TS; IS THE DEFAULT."});
    run.SPECIFICATIONS.MissingMode = kMissingTS;
  }
  // R3-R12.
  if (run.NGRDEF > 1 && run.SPECIFICATIONS.ClusterVariable >= 0 && mlmode == kMultilevelHLM)
    error(run, 375, {" *** ERROR *** MULTISAMPLE RUNS DISALLOW MULTILEVEL=HLM."});
  if (run.SPECIFICATIONS.JROBST == 1 && mlmode == kMultilevelMUML) {
    message(run, 2, 52, {" *** WARNING *** ROBUST OPTION IS IGNORED WHEN MULTILEVEL=MUML."});
    run.SPECIFICATIONS.JROBST = 0;
  }
  if (GOTSEC(run, SEC_LMTEST, 0) && mlmode == kMultilevelHLM) {
    message(run, 1, 391,
            {std::string(" *** ERROR *** ") + "LMTEST SECTION IS DISALLOWED WHEN MULTILEVEL=HLM."});
    run.NERR = 1;
  }
  if (run.SAVOPT.SVCONT == 3 && mlmode != kMultilevelHLM)
    error(run, 388,
          {" *** ERROR *** SAVE CONTENT = PARAMETERS IS ALLOWED ONLY", k15 + "WHEN MULTILEVEL = HLM."});
  if (mlmode > 0 && run.SPECIFICATIONS.INDATA == 3 && run.SPECIFICATIONS.ClusterVariable < 1)
    error(run, 386,
          {std::string(" *** ERROR *** MULTILEVEL WAS REQUESTED, BUT NO CLUSTER") +
           " VARIABLE WAS SPECIFIED."});
  if (run.SPECIFICATIONS.MissingMode != kMissingComplete && mlmode > 0)
    error(run, 387, {" *** ERROR *** MULTILEVEL RUNS REQUIRE MISSING = COMPLETE."});
  if (run.SPECIFICATIONS.GroupedContinuous && run.SPECIFICATIONS.CaseWeighting != 0)
    error(run, 397, {" *** ERROR *** GROUPED CONTINUOUS MODEL DISALLOWS CASE WEIGHT."});
  if (run.SPECIFICATIONS.GroupedContinuous && run.SPECIFICATIONS.MissingMode != kMissingComplete)
    error(run, 398, {std::string(" *** ERROR ***") + " GROUPED CONTINUOUS MODEL REQUIRES MISSING=COMPLETE."});
  if (run.SPECIFICATIONS.CaseWeighting != 0 && mlmode > 0)
    error(run, 389,
          {" *** ERROR *** MULTILEVEL RUNS DISALLOW CASE WEIGHTING", k15 + "AND CASE-ROBUST METHODS."});
  if (run.SimPresent && mlmode > 0)
    error(run, 380, {" *** ERROR *** SIMULATION IS NOT ALLOWED IN MULTILEVEL RUNS."});

  // R13: methods by context.
  if (run.SPECIFICATIONS.CaseWeighting < 0) {
    if (run.SPECIFICATIONS.JROBST == 1) {
      run.SPECIFICATIONS.JROBST = 0;
      if (prepass) return;
      message(run, 2, 53,
              {std::string(" *** WARNING *** ROBUST OPTION CANNOT APPLY TO CASE ROBUST") + " CORRECTION."});
    }
  } else if (mlmode < 2 && !ml_or_ts && run.SPECIFICATIONS.MissingMode == kMissingPair &&
             !run.SPECIFICATIONS.BinaryList) {
    // The pre-pass ends here, before R17 would make categorical variables'
    // analysis the correlation structure it is in every later phase: that
    // rule is taken here, or the job's correlation-structure count goes
    // with the covariance analysis the pre-pass left, and the polychoric
    // correlations are fitted as covariances, their unit diagonal as data.
    auto prepass_end = [&run] {
      if (run.SPECIFICATIONS.CategoricalPresent && run.SPECIFICATIONS.MixtureCount < 1 &&
          run.SPECIFICATIONS.IANALY < 3)
        run.SPECIFICATIONS.IANALY = 2;
    };
    if (run.SPECIFICATIONS.NoMethodYet) {
      run.SPECIFICATIONS.JROBST = 1;
      if (prepass) return prepass_end();
      set_slot(run, 3);
      report_blank(run);
      report(run, " *** THE DEFAULT METHOD IS ML,ROBUST WHEN MISSING= PAIR.");
    } else if (!slot(run, 7) && run.SPECIFICATIONS.JROBST != 1) {
      run.SPECIFICATIONS.JROBST = 1;
      if (prepass) return prepass_end();
      message(run, 3, 87, {" *** NOTE *** METHOD=ROBUST IS ADDED WHEN MISSING=PAIR;"});
    }
  } else if (mlmode < 2 && ml_or_ts && run.SPECIFICATIONS.NoMethodYet) {
    if (prepass) return;
    set_slot(run, 3);
    report_blank(run);
    report(run, " *** THE DEFAULT METHOD IS ML WHEN MISSING=ML.");
  } else if ((mlmode == 2 || mlmode == 3) && run.SPECIFICATIONS.NoMethodYet) {
    if (prepass) return;
    set_slot(run, 3);
    report_blank(run);
    report(run, mlmode == 2 ? " *** THE DEFAULT METHOD IS ML WHEN MULTILEVEL=ML."
                            : " *** THE DEFAULT METHOD IS ML WHEN MULTILEVEL=MUML.");
  }
  // R14.
  if (run.SPECIFICATIONS.SmoothingMode == 2) {
    for (int k = 1; k <= 8; ++k) set_slot(run, k, k == 3 ? 1 : 0);
    run.SPECIFICATIONS.JROBST = 1;
    run.SPECIFICATIONS.IANALY = 2;
    if (!prepass)
      message(run, 3, 88,
              {" *** NOTE *** RIDGE SMOOTHING FORCES ANALYSIS=CORR AND", k14 + "METHOD=ML,ROBUST."});
  }
  // R15.
  if (run.IBINTR > 0 && run.SPECIFICATIONS.IANALY != 2) {
    if (!prepass) message(run, 3, 89, {" *** NOTE *** BINARY OR TRINARY REGRESSION FORCES ANALYSIS=CORR."});
    run.SPECIFICATIONS.IANALY = 2;
  }
  // R16.
  if (mlmode > 1 && run.SPECIFICATIONS.IANALY != 0 && run.IGROUP % 2 == 1)
    error(run, 379,
          {std::string(" *** ERROR *** ANALYSIS=... IS DISALLOWED WHEN MULTILEVEL=ML OR") + " MUML."});
  // R17: the pre-pass ends here.
  if (prepass) {
    if (run.SPECIFICATIONS.CategoricalPresent && run.SPECIFICATIONS.MixtureCount < 1 &&
        run.SPECIFICATIONS.IANALY < 3)
      run.SPECIFICATIONS.IANALY = 2;
    if ((run.SimPresent || run.SPECIFICATIONS.INDATA == 3) && (ncat > 0 || run.SPECIFICATIONS.IANALY > 1) &&
        run.SPECIFICATIONS.IADF == 1 && !some_binary)
      run.SPECIFICATIONS.JROBST = 1;
    return;
  }
  // R18.
  if (run.SPECIFICATIONS.IANALY == 8 && b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999)
    run.SPECIFICATIONS.IANALY = 9;
  // R19.
  const bool by_patterns = !ml_or_ts && patterns_by_variable(run);
  if (by_patterns) {
    message(run, 3, 90,
            {" *** NOTE *** MISSING DATA ANALYSIS WILL BE APPLIED TO",
             k14 + "COMPLETE DATA, WITH PATTERNS GIVEN BY VARIABLE" +
                 edit_I(run.SPECIFICATIONS.CaseCodeVariable, 5)});
    run.SPECIFICATIONS.MissingMode = kMissingML;
  }
  // R20.
  if (run.SPECIFICATIONS.MissingMode > 1 && !run.SimPresent) {
    if (run.SPECIFICATIONS.MatrixGiven && run.SPECIFICATIONS.INDATA != 3)
      error(run, 365,
            {" *** ERROR *** IF RAW DATA IS NOT READ OR GENERATED, THEN",
             k15 + "MISSING=COMPLETE IS REQUIRED."});
    else
      run.SPECIFICATIONS.INDATA = 3;
  }
  // R21.
  if (mlmode == 1 || mlmode == 2 || (mlmode == 3 && GOTSEC(run, SEC_MODEL, run.IGROUP)))
    run.SPECIFICATIONS.INDATA = 3;
  // R22.
  if (run.SPECIFICATIONS.HkgChosen || run.SPECIFICATIONS.HkrChosen) {
    if (run.SPECIFICATIONS.KanoCorrection <= 1) run.SPECIFICATIONS.KanoCorrection = 1;
  } else {
    run.SPECIFICATIONS.KanoCorrection = 0;
  }
  // R23, R24.
  const bool other_slots = slot(run, 1) || slot(run, 2) || slot(run, 4) || slot(run, 5) || slot(run, 6) ||
                           slot(run, 7) || slot(run, 8);
  if ((mlmode == 2 || mlmode == 3) && (other_slots || run.SPECIFICATIONS.KanoCorrection > 0)) {
    if (mlmode == 2)
      error(run, 377,
            {std::string(" *** ERROR *** ") + "THE SPECIFIED METHOD IS NOT ALLOWED WHEN MULTILEVEL=ML.",
             k15 + "USE METHOD=ML; OR METHOD=ML,ROBUST."});
    else
      error(run, 378,
            {std::string(" *** ERROR *** ") + "THE SPECIFIED METHOD IS NOT ALLOWED WHEN MULTILEVEL=MUML.",
             k15 + "USE METHOD=ML."});
    return;
  }
  const bool special = slot(run, 4) || slot(run, 5) || slot(run, 6) || slot(run, 7) || slot(run, 8);
  if (ml_or_ts && (special || run.SPECIFICATIONS.KanoCorrection > 0)) {
    error(run, 376,
          {std::string(" *** ERROR *** ") + "THE SPECIFIED METHOD IS NOT ALLOWED WHEN MISSING=ML OR TS.",
           k15 + "USE METHOD=ML; OR METHOD=ML,ROBUST."});
    return;
  }
  // R25.
  expand_methods(run);
  // R26.
  if (ncat > 0) {
    if (some_binary) {
      bool any = run.SPECIFICATIONS.JROBST > 0;
      for (int k = 2; k <= 8; ++k) any = any || slot(run, k);
      if (any)
        error(
            run, 370,
            {" *** ERROR *** WHEN SOME VARIABLES, BUT NOT ALL, ARE BINARY,", k15 + "METHOD=LS; IS FORCED."});
    } else if (run.SPECIFICATIONS.NoMethodYet && run.SPECIFICATIONS.BinaryList) {
      set_slot(run, 1);
      message(run, 3, 91,
              {std::string(" *** NOTE *** THE DEFAULT METHOD WHEN ALL VARIABLES ARE BINARY") + " IS LS;"});
    } else if (run.SPECIFICATIONS.NoMethodYet && run.SPECIFICATIONS.IADF == 1) {
      run.SPECIFICATIONS.JROBST = 1;
      // The group's record holds the pre-pass word, which the CATEGORY
      // statement set to the arbitrary-distribution mark for the sizes of
      // the weight matrix; the estimation reads it, and would otherwise
      // take the announced ML,ROBUST for AGLS.
      b.IADF = 1;
      message(
          run, 3, 92,
          {std::string(" *** NOTE *** THE DEFAULT METHOD FOR CATEGORICAL VARIABLES IS") + " ML, ROBUST;"});
    }
    if (run.SPECIFICATIONS.IANALY < 1 && run.SPECIFICATIONS.MixtureCount < 1) {
      run.SPECIFICATIONS.IANALY = 2;
      message(run, 3, 93,
              {std::string(" *** NOTE *** CATEGORICAL VARIABLES REQUIRE CORRELATION ") + "STRUCTURE.",
               k14 + "SPECIFICATION CHANGED TO ANALYSIS=CORRELATION."});
    }
  }
  // R27.
  method_range(run);
  // R28, R29.
  if (run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.IADF > 1) {
    message(run, 2, 49,
            {std::string(" *** WARNING *** ROBUST OPTION CANNOT APPLY TO ARBITRARY") + " DISTRIBUTION."});
    run.SPECIFICATIONS.JROBST = 0;
  }
  if (ml_or_ts && run.SPECIFICATIONS.IADF > 1)
    error(run, 385, {std::string(" *** ERROR *** MISSING=ML OR TS DISALLOWS ARBITRARY") + " DISTRIBUTION."});
  // R30.
  if (run.SPECIFICATIONS.INDATA == 3) {
    if (run.SPECIFICATIONS.KNNN < 1) run.SPECIFICATIONS.KNNN = 0;
  } else {
    // A matrix without CASES is analysed as 100 cases (stored command files
    // rely on it); the assumption is written so that it is not silent.
    if (run.SPECIFICATIONS.KNNN < 0) warn_cases_assumed(run);
    run.SPECIFICATIONS.KNNN =
        run.SPECIFICATIONS.KNNN < 0 ? -run.SPECIFICATIONS.KNNN : run.SPECIFICATIONS.KNNN;
    if (run.SPECIFICATIONS.JROBST == 1 && run.SPECIFICATIONS.WeightFileGiven == 0 && !run.SimPresent) {
      message(run, 2, 46,
              {" *** WARNING *** METHOD = ROBUST IS IGNORED WHEN NEITHER RAW",
               k17 + "DATA NOR SIMULATED DATA NOR A WEIGHT MATRIX IS PRESENT."});
      run.SPECIFICATIONS.JROBST = 0;
    }
    if (run.SPECIFICATIONS.IANALY < 0 && !run.SimPresent) {
      if (run.SPECIFICATIONS.IANALY == -1)
        error(run, 374,
              {std::string(" *** ERROR *** ANALYSIS = ZSCORE SPECIFIED, BUT THERE") +
               " IS NO RAW DATA INPUT."});
      else
        error(run, 374,
              {std::string(" *** ERROR *** ANALYSIS = CENTERED SPECIFIED, BUT THERE") +
               " IS NO RAW DATA INPUT."});
    }
    if (run.SPECIFICATIONS.IADF > 1 && run.SPECIFICATIONS.WeightFileGiven == 0 && !run.SimPresent) {
      message(run, 2, 47,
              {" *** WARNING *** METHOD = AGLS IS IGNORED WHEN NEITHER RAW",
               k17 + "DATA NOR SIMULATED DATA NOR A WEIGHT MATRIX IS PRESENT."});
      // The group's record still holds the pre-pass word, which is what the
      // group filing saves and the estimation reads: it must drop the
      // ignored method as well, or an AGLS pass runs without a weight matrix.
      run.SPECIFICATIONS.IADF = 1;
      b.IADF = 1;
    }
    if (run.SPECIFICATIONS.KanoCorrection > 0 && !run.SimPresent && !GOTSEC(run, SEC_KURTOSIS, run.IGROUP)) {
      message(
          run, 2, 48,
          {std::string(" *** WARNING *** REQUEST FOR KANO CORRECTION BUT NO") + " RAW DATA INPUT OR KURTOSIS",
           k17 + "SECTION PROVIDED.  KANO CORRECTION IGNORED"});
      run.SPECIFICATIONS.KanoCorrection = 0;
    }
  }
  // R31.
  if (run.SPECIFICATIONS.ITF == 0) report_no_method(run);
  // R32.
  // Categorical lists are refused whatever the analysis: EM would impute
  // fractional categories, and the incomplete-data ML iterations would
  // replace the polychoric correlations by the moments of the category
  // codes. That holds as well for the ML that R19 has just set for the
  // patterns of VS= (the mode in force, not the one read).
  const bool ml_or_ts_now =
      run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
  if ((ml_or_ts || ml_or_ts_now) && ncat > 0) {
    run.SPECIFICATIONS.MissingMode = kMissingComplete;
    error(run, 384, {std::string(" *** ERROR *** ") + "CATEGORICAL VARIABLES DISALLOW MISSING=ML OR TS."});
  } else if ((ml_or_ts || (by_patterns && ncat == 0)) && run.SPECIFICATIONS.IANALY > 1) {
    // The group is now a covariance structure, so the job no longer
    // analyses correlation structures throughout: the count the pre-pass
    // left (it stops before this rule) goes with the analysis, or the run
    // would go on to the RLS function and the unit-variance rule of a
    // correlation structure on the EM covariances. The group's saved code
    // follows too, so that R33 announces no smoothing of a correlation
    // matrix that is not analysed (the section pass stores it right after).
    // MISSING=ML by the patterns of a VS= variable is converted alike:
    // the case loop has no correlation analysis of incomplete data by ML
    // (its likelihood of the cases under a unit-diagonal model would fit
    // their variances too), and the covariance structure's fit is the
    // correlation structure's in another scale.
    run.SPECIFICATIONS.IANALY = 0;
    b.IANALY = 0;
    run.CorrelationStructureCount = 0;
    message(
        run, 3, 94,
        {std::string(" *** NOTE: *** ") + "ANALYSIS=CORRELATION IS NOT AVAILABLE WHEN MISSING = ML OR TS."});
  }
  // R33.
  if (run.SPECIFICATIONS.SmoothingMode < 0 && run.SPECIFICATIONS.ITF != 1 &&
      run.SPECIFICATIONS.MixtureCount < 1 && (b.IANALY == 2 || b.IANALY == 3)) {
    run.SPECIFICATIONS.SmoothingMode = 1;
    message(run, 3, 95,
            {" *** NOTE *** IF CORRELATION MATRIX IS NOT POSITIVE DEFINITE,",
             k14 + "MTFA SMOOTHING WILL BE APPLIED."});
  }
  // R34, R35.
  if (run.CorrelationStructureCount > 0 && run.SPECIFICATIONS.ITI != run.SPECIFICATIONS.ITF)
    error(run, 393, {" *** ERROR *** ANALYSIS=CORR; ALLOWS ONLY ONE METHOD = ..."});
  // A moderation analysis runs LS and then ML by itself, whatever the
  // method asked for.
  if (run.NGRDEF > 1 && run.SPECIFICATIONS.ITI != run.SPECIFICATIONS.ITF && run.TECH.MODERA == 0)
    error(
        run, 394,
        {std::string(" *** ERROR *** ") + "MULTISAMPLE RUNS DISALLOW MORE THAN ONE OF METHOD = LS,GLS,ML."});
  // R36.
  if (run.SPECIFICATIONS.CaseWeighting < 0 &&
      (run.SPECIFICATIONS.MissingMode != kMissingComplete || run.SPECIFICATIONS.IANALY > 1))
    error(run, 383,
          {std::string(" *** ERROR *** CASE ROBUST WEIGHTING IS NOT ALLOWED WHEN") + " ANALYSIS=CORR",
           k15 + "OR MISSING=ML OR PAIR OR TS."});
  // R37.
  if (run.SPECIFICATIONS.IANALY > 1) {
    if (run.SPECIFICATIONS.KanoCorrection < 1 &&
        (run.SPECIFICATIONS.KKELS || run.SPECIFICATIONS.KKEGL || run.SPECIFICATIONS.KKEML))
      error(run, 396, {" *** ERROR *** ANALYSIS=CORR; DISALLOWS ELLIPTICAL METHODS."});
    else if (run.SPECIFICATIONS.KanoCorrection >= 1)
      error(run, 395, {" *** ERROR *** ANALYSIS=CORR; DISALLOWS KANO CORRECTION."});
  }
  // R38.
  const int g = run.IGROUP;
  if (g >= 1 && g <= kMaxGroups && run.SIMINF.CaseRobustPair[g - 1][0] > 0) {
    if (run.SPECIFICATIONS.CaseWeighting != 0 || run.SPECIFICATIONS.MissingMode != kMissingComplete)
      error(run, 392,
            {" *** ERROR *** CROBUST= ... IN THE SIMULATION SECTION",
             k15 + "DISALLOWS CROBUST= ... OR A WEIGHT VARIABLE IN THE",
             k15 + "SPECIFICATION SECTION, AND REQUIRES MISSING=COMPLETE."});
  } else if (run.SPECIFICATIONS.FirstGroupNoMissing && simmissing > 0 && run.SPECIFICATIONS.IADF < 2 &&
             mlmode == 0 && run.SPECIFICATIONS.IANALY == 1 && run.SPECIFICATIONS.CaseWeighting >= 0) {
    run.SPECIFICATIONS.MissingMode = kMissingML;
    message(run, 3, 96,
            {" *** NOTE *** WHEN MISSING VALUES ARE GENERATED IN A SIMULATION,",
             k14 + "MISSING = ML; IS THE DEFAULT IN THE SPECIFICATION SECTION."});
  }
  // R39.
  if (run.SPECIFICATIONS.SeGiven) {
    const std::string name = run.SPECIFICATIONS.ISEOPT == 1   ? "FISHER  "
                             : run.SPECIFICATIONS.ISEOPT == 2 ? "OBSERVED"
                                                              : "EXACTOBS";
    if (run.SPECIFICATIONS.IADF < 2 || (run.SPECIFICATIONS.GroupedContinuous && ncat > 0)) {
      if (mlmode == 2) {
        message(run, 3, 98, {" *** NOTE *** SE=" + name + " IS IGNORED WHEN MULTILEVEL=ML."});
        run.SPECIFICATIONS.ISEOPT = 1;
      } else if (run.SPECIFICATIONS.ISEOPT == 3 &&
                 !(run.SPECIFICATIONS.IANALY > 0 && run.SPECIFICATIONS.IANALY % 2 == 1)) {
        message(run, 3, 99, {" *** NOTE *** SE=" + name + " REQUIRES ANALYSIS=MOMENT OR CM."});
        run.SPECIFICATIONS.ISEOPT = 1;
      }
    } else {
      message(run, 3, 97, {" *** NOTE *** SE=" + name + " IS IGNORED WHEN METHOD=AGLS."});
      run.SPECIFICATIONS.ISEOPT = 1;
    }
  }
  // R40-R44.
  if (run.SPECIFICATIONS.UnstructuredMixture && run.SPECIFICATIONS.MixtureCount < 1)
    error(run, 366, {" *** ERROR *** METHOD=UNSTRUCTURED FORCES MIXTURE=..."});
  if (run.SPECIFICATIONS.UnstructuredMixture && run.SPECIFICATIONS.MissingMode != kMissingComplete)
    error(run, 367, {" *** ERROR *** METHOD=UNSTRUCTURED REQUIRES MISSING=COMPLETE."});
  if (run.SPECIFICATIONS.MixtureCount > 0 && run.SPECIFICATIONS.ClusterVariable == 0)
    error(run, 368, {" *** ERROR *** LOOPING DISALLOWS MIXTURE=..."});
  if (run.SPECIFICATIONS.INDATA != 3) {
    if (ncat > 0)
      error(run, 371,
            {std::string(" *** ERROR *** CATEGORICAL OR BINARY VARIABLES REQUIRE") + " MATRIX=RAW;"});
    else if (run.SPECIFICATIONS.MixtureCount > 0 && !run.SimPresent)
      error(run, 369,
            {std::string(" *** ERROR *** MIXTURE=... REQUIRES RAW DATA INPUT, OR") + " SIMULATED DATA."});
  }
  if (run.SPECIFICATIONS.TwoStep) {
    if (ncat < 2)
      error(
          run, 372,
          {std::string(" *** ERROR *** TWO-STEP METHOD REQUIRES AT LEAST TWO") + " CATEGORICAL VARIABLES."});
    if (run.SPECIFICATIONS.GroupedContinuous)
      error(run, 373, {" *** ERROR *** TWO-STEP METHOD CANNOT BE USED WITH GCM."});
  }
  // R45, R46.
  if (run.NGRDEF > 1 || !ml_or_ts || run.SPECIFICATIONS.JROBST == 0) run.SPECIFICATIONS.TestKurtosis = 0;
  if (run.SPECIFICATIONS.MissingMode == kMissingComplete && run.SAVOPT.SVPATT != 0)
    message(run, 3, 100, {" *** NOTE *** PATTERN = YES IS IGNORED WHEN MISSING = COMPLETE."});
}

}  // namespace zav
