// The routes an earlier version refused with " ... IS NOT AVAILABLE IN THIS
// VERSION." or " ... IS NOT BUILT YET IN THIS ENGINE.": one small command
// file each (lifted_routes/ and the case folders of the tests that check
// the route's numbers), run as a user runs it. Each must print no such
// line, end with status 1 on its own error where the system refuses the
// combination by design (categorical variables under MISSING=ML, COMPARE=YES
// in a loop, latent interactions by ML), else end with status 0 and print
// the line that shows its route ran. The numbers themselves are checked by each
// route's own test.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace zav::testing {
namespace {

// Two levels above the test source directory, which is the tests/ folder that the job and data
// paths of the table are relative to.
const std::string kTests = std::string(ZAV_TEST_SOURCE_DIR) + "/../..";

// Reads a whole file as it stands. A file that does not open is reported with its path, but the
// function still returns, with an empty string, so the loop over the cases goes on and the other
// jobs are still run.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  // istreambuf_iterator skips nothing, so the blanks and line ends of a command or data file are
  // kept. Formatted reading with >> would drop them and run the records together.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The part after the last slash: "data/reference/hs9_odd.dat" gives "hs9_odd.dat". Without a slash
// rfind returns npos, and npos + 1 wraps to 0, so the whole name is returned. Data files are
// written under this short name, so two files of one case must not share it.
std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// True for a report line with either of the two refusal texts. Both are searched as parts of a
// line, so the words before them, which name the option concerned, do not matter. A new wording of
// such a message has to be added here, or the test would no longer notice it.
bool refused(const std::string& line) {
  return line.find("IS NOT AVAILABLE IN THIS VERSION") != std::string::npos ||
         line.find("NOT BUILT YET") != std::string::npos;
}

// A class of its own gives these jobs their own suite name, as googletest requires all tests of a
// suite to use the same fixture class. It adds nothing to Zavcalc and inherits the helpers that
// write files and run jobs.
class LiftedRoutes : public Zavcalc {};

// The table and the loop form a single test, so all cases share one fixture object, and files
// written for one case can still be there when a later one runs. Each case therefore writes every
// data file it lists again. To cover another route, add an entry with its command file, its data
// files and a text that only this route prints.
TEST_F(LiftedRoutes, EachRunsThroughAndPrintsWhatItsRouteComputes) {
  // Short names for data files that many entries share. They are paths relative to tests/, like
  // those written out in the table, and they are copied into each entry's list.
  const std::string hs9 = "data/reference/hs9.dat", odd = "data/reference/hs9_odd.dat",
                    even = "data/reference/hs9_even.dat", miss7 = "data/reference/hs9_miss7.dat";
  // The entries are filled by position: job, data, line and, if given, status. A field put in
  // between would shift the values of every entry, so new fields belong at the end, with a
  // default.
  const struct Case {
    const char* job;  // relative to tests/
    // The files the job reads, also relative to tests/. The list is empty for jobs that need none,
    // such as simulated_mixture.zav. For several groups it holds one file for each group that has
    // its own; nonlinear_missing_groups.zav lists a single file.
    std::vector<std::string> data;
    // Searched as part of a line, with its leading blanks. They matter: "  CHI-SQUARE =" is not
    // found in "  SATORRA-ZAVEZED SCALED CHI-SQUARE =", where only one blank stands before
    // CHI-SQUARE. Some entries include the printed number, such as "=    92.573", and so fail when
    // that digit string changes. For a job that must be refused, this is the error message itself.
    const char* line;  // a text of a line of the route's statistics
    // Entries that leave this out expect 0. The value 1 is given where the job must end on its own
    // error, as with COMPARE=YES in a loop; there a status of 0 would be the failure.
    int status = 0;
  } cases[] = {
      {"engine/driver/lifted_routes/robust_simulation.zav",
       {},
       "               SATORRA-ZAVEZED SCALED CHI-SQUARE"},
      {"engine/simulation/cases/mbb6_weighted.zav",
       {"engine/simulation/cases/mbb6_weighted.dat"},
       "                   MODEL-BASED ORDINARY BOOTSTRAP SIMULATION IS ELECTED"},
      {"engine/simulation/cases/rm12_boot.zav",
       {"engine/simulation/cases/rm12.dat"},
       "                   ORDINARY BOOTSTRAP SIMULATION IS ELECTED"},
      {"engine/driver/lifted_routes/nonlinear_groups.zav",
       {odd, even},
       "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"},
      {"engine/driver/lifted_routes/lm_nonlinear.zav",
       {hs9},
       "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"},
      {"engine/driver/lifted_routes/crobust_ls.zav",
       {hs9},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/driver/lifted_routes/crobust_agls.zav", {hs9}, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"},
      {"engine/driver/lifted_routes/crobust_els.zav", {hs9}, "  GOODNESS OF FIT SUMMARY FOR METHOD = ELS"},
      {"engine/driver/lifted_routes/compare_groups.zav", {odd, even}, "  CHI-SQUARE FOR WALD COMPARISON ="},
      {"engine/driver/lifted_routes/compare_simulation.zav", {hs9}, "  CHI-SQUARE FOR WALD COMPARISON ="},
      {"engine/driver/lifted_routes/missing_zscore.zav",
       {"data/reference/hs9_miss7.dat"},
       "  LIKELIHOOD RATIO CHI-SQUARE ="},
      {"engine/factor/cases/rm_c_letter.zav",
       {"engine/factor/cases/rm12_two_blocks.dat"},
       " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS"},
      {"engine/estimation/cases/hk_some_groups.zav", {odd, even}, "  CHI-SQUARE ="},
      {"engine/factor/cases/rm_r_letter_structure4.zav",
       {"engine/factor/cases/rm12.dat"},
       "REGRESSION ANALYSIS OF VARIANCE"},
      {"engine/factor/cases/rm_c_letter_structure4.zav",
       {"engine/factor/cases/rm12_two_blocks.dat"},
       "REGRESSION ANALYSIS OF VARIANCE"},
      {"engine/factor/cases/rm_define_blocks.zav",
       {"engine/factor/cases/rm25.dat"},
       "REGRESSION ANALYSIS OF VARIANCE"},
      {"engine/factor/cases/rm_n_letter_structure3.zav",
       {"engine/factor/cases/rm12.dat"},
       "REGRESSION ANALYSIS OF VARIANCE"},
      {"engine/categorical/cases/default_method.zav",
       {"engine/categorical/cases/weighted_g1.dat"},
       "  (CATEGORICAL-VARIABLE ROBUST STATISTICS IN PARENTHESES)"},
      {"engine/categorical/cases/pairwise_present_groups.zav",
       {"engine/categorical/cases/pairwise_present.dat", "engine/categorical/cases/pairwise_permuted.dat"},
       "  CHI-SQUARE ="},
      {"engine/categorical/cases/pairwise_present_robust.zav",
       {"engine/categorical/cases/pairwise_present.dat"},
       "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="},
      {"engine/categorical/cases/weighted_groups.zav",
       {"engine/categorical/cases/weighted_g1.dat", "engine/categorical/cases/weighted_g2.dat"},
       "  CHI-SQUARE ="},
      {"engine/categorical/cases/weighted_robust.zav",
       {"engine/categorical/cases/weighted_g2.dat"},
       "  (CATEGORICAL-VARIABLE ROBUST STATISTICS IN PARENTHESES)"},
      {"engine/missing/cases/vs_correlation.zav",
       {"engine/missing/cases/vs_patterns.dat"},
       "  LIKELIHOOD RATIO CHI-SQUARE ="},
      {"engine/missing/cases/ts_zscore.zav",
       {"engine/missing/cases/em2.dat"},
       "  (ROBUST STATISTICS IN PARENTHESES)"},
      {"engine/missing/cases/ml_aux_robust.zav",
       {"engine/missing/cases/em2.dat"},
       "  SCALED (YUAN-ZAVEZED) INDEPENDENCE MODEL CHI-SQUARE="},
      {"engine/missing/cases/ml_exact_robust.zav",
       {"engine/missing/cases/em2.dat"},
       "  (ROBUST STATISTICS IN PARENTHESES)"},
      {"engine/tests/cases/lm_elliptical_pairwise.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_elliptical_pairwise_observed.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_elliptical_pairwise_means.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_elliptical_pairwise_means_observed.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_exact_information.zav",
       {hs9},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_exact_incomplete.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/robust/cases/gls_means_crobust.zav",
       {odd},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/gls_means_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/ls_means_hu.zav",
       {odd},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/ls_means_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/agls_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/elliptical_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/estimation/cases/hkrls_some_groups.zav", {odd, even}, "  CHI-SQUARE ="},
      {"engine/simulation/cases/cluster_groups_summary.zav",
       {"engine/simulation/cases/cluster_groups_g1.dat", "engine/simulation/cases/cluster_groups_g2.dat"},
       " SUMMARY STATISTICS FOR ALL REPLICATIONS"},
      {"engine/tests/cases/interaction_groups_vproduct.zav",
       {"engine/tests/cases/interaction_groups_g1.dat", "engine/tests/cases/interaction_groups_g2.dat"},
       "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS"},
      {"engine/tests/cases/interaction_groups_ml.zav",
       {"engine/tests/cases/interaction_groups_g1.dat", "engine/tests/cases/interaction_groups_g2.dat"},
       " *** ERROR *** ML AND GLS CANNOT FIT F INTERACTIONS OR 3RD-ORDER MOMENTS.",
       1},
      {"engine/missing/cases/compare_mixture.zav",
       {"engine/missing/cases/mix40.dat"},
       "  CHI-SQUARE FOR WALD COMPARISON ="},
      {"engine/missing/cases/one_group_mixture.zav",
       {"engine/missing/cases/mix40.dat"},
       " *** MIXTURE MODELING CONVERGED AFTER"},
      {"engine/missing/cases/compare_loop.zav",
       {"engine/missing/cases/mix40.dat"},
       " *** ERROR *** COMPARE=YES IN THE WTEST SECTION IS DISALLOWED",
       1},
      {"engine/categorical/cases/vs_patterns.zav",
       {"engine/categorical/cases/vs_patterns.dat"},
       " *** ERROR *** CATEGORICAL VARIABLES DISALLOW MISSING=ML OR TS.",
       1},
      {"engine/tests/cases/lm_cv_define.zav", {}, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"},
      {"engine/tests/cases/lm_ml_after_els.zav", {hs9}, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/tests/cases/lm_elliptical_pairwise_means_erls.zav",
       {miss7},
       "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"},
      {"engine/simulation/cases/mbb7_missing_weighted.zav",
       {"engine/simulation/cases/mbb7_missing_weighted.dat"},
       " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"},
      {"engine/simulation/cases/cv3_computed.zav",
       {"engine/simulation/cases/cv3_computed.dat"},
       " *** DATA FOR  ORDINARY   MODEL-BASED BOOTSTRAP HAS BEEN GENERATED"},
      {"engine/missing/cases/simulated_mixture.zav", {}, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML"},
      {"engine/missing/cases/one_group_sampler.zav",
       {"engine/missing/cases/mix40.dat"},
       " RESULTS OF    5 MIXTURE SAMPLES"},
      {"engine/robust/cases/cv_pairwise_robust.zav",
       {"engine/robust/cases/pairwise16.dat"},
       "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =      2.5247"},
      {"engine/robust/cases/rm_pairwise_robust.zav",
       {"engine/robust/cases/pairwise16.dat"},
       "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =     13.6506"},
      {"engine/estimation/cases/nonlinear_robust_one_group.zav",
       {hs9},
       "  RESIDUAL-BASED TEST STATISTIC                      =    92.573"},
      {"engine/estimation/cases/nonlinear_agls_one_group.zav",
       {hs9},
       "  RESIDUAL-BASED TEST STATISTIC                      =    92.940"},
      {"engine/simulation/cases/cv3_computed_groups.zav",
       {"engine/simulation/cases/cv3_computed.dat"},
       "  IN     1 MODEL-BASED BOOTSTRAP REPLICATIONS OUT OF     1"},
      {"engine/tests/cases/lm_elliptical_pairwise_means_erls_observed.zav",
       {miss7},
       "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"},
      {"engine/tests/cases/lm_elliptical_pairwise_means_erls_groups.zav",
       {miss7},
       "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"},
      {"engine/estimation/cases/nonlinear_case_robust_groups.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      =   109.583"},
      {"engine/robust/cases/hkrls_pairwise_robust.zav",
       {miss7},
       "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =     10.0224 ON     2  D.F."},
      {"engine/robust/cases/hkgls_robust.zav",
       {hs9},
       "  SATORRA-ZAVEZED SCALED CHI-SQUARE =     10.1556 ON       2 DEGREES OF FREEDOM"},
      {"engine/tests/cases/lm_kurtosis_pairwise.zav",
       {miss7},
       "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"},
      {"engine/missing/cases/mixture_start_cv4.zav",
       {"engine/missing/cases/mixcv.dat"},
       "  COEFFICIENTS OF COVARIATION AFTER SIMPLEX TRANSFORMATION"},
      {"engine/missing/cases/mixture_start_cv1fr.zav",
       {"engine/missing/cases/mixcv.dat"},
       " THE ORDER ABOVE IS USED IN FITTING THE MODEL."},
      {"engine/missing/cases/mixture_start_cv1q.zav",
       {"engine/missing/cases/mixcv.dat"},
       " E1  -ITEM1                .016*I"},
      {"engine/estimation/cases/agls_after_ls_correlation_groups.zav",
       {odd, even},
       "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"},
      {"engine/estimation/cases/nonlinear_ls_case_robust_groups.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="},
      {"engine/estimation/cases/weighted_correlation_groups.zav",
       {"engine/estimation/cases/hs9_odd_w.dat", "engine/estimation/cases/hs9_even_w.dat"},
       "  CHI-SQUARE ="},
      {"engine/robust/cases/ridge_correlation_groups.zav",
       {"engine/estimation/cases/hs9_odd.dat", "engine/estimation/cases/hs9_even.dat"},
       "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="},
      {"engine/simulation/cases/sim4_missing_ml.zav", {}, "  LIKELIHOOD RATIO CHI-SQUARE ="},
      {"engine/robust/cases/agls_groups_joined_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/elliptical_groups_joined_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/erls_means_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/egls_means_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/agls_means_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/agls_means_groups_crobust.zav",
       {odd, even},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/zscore_crobust.zav",
       {hs9},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/robust/cases/hkgls_crobust.zav",
       {hs9},
       "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)"},
      {"engine/missing/cases/mixture_start_cv.zav",
       {"engine/missing/cases/mixcv.dat"},
       "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0"},
      {"engine/missing/cases/mixture_start_cv1.zav",
       {"engine/missing/cases/mixcv.dat"},
       "  CHI-SQUARE =        9.564 BASED ON       2 DEGREES OF FREEDOM"},
      {"engine/robust/cases/ridge_correlation.zav",
       {hs9},
       "  SATORRA-ZAVEZED SCALED CHI-SQUARE =     87.1270"},
      {"engine/estimation/cases/observed_correlation.zav", {hs9}, "F1  -VISUAL               .086 I"},
      {"engine/estimation/cases/nonlinear_robust_groups.zav",
       {odd, even},
       "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="},
      {"engine/estimation/cases/nonlinear_missing_groups.zav", {miss7}, "  LIKELIHOOD RATIO CHI-SQUARE ="},
      {"engine/estimation/cases/nonlinear_weighted_groups.zav",
       {"engine/estimation/cases/hs9_odd_w.dat", "engine/estimation/cases/hs9_even_w.dat"},
       "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"},
      {"engine/missing/cases/nonlinear_corrected_groups.zav",
       {"engine/missing/cases/em2.dat", "engine/missing/cases/em2b.dat"},
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     ="},
      {"engine/categorical/cases/thresholds_after_ml.zav",
       {"data/reference/bfi_a.dat"},
       "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"},
      {"engine/tests/cases/moderation_factor_products.zav",
       {"engine/tests/cases/interaction_groups_g1.dat", "engine/tests/cases/interaction_groups_g2.dat"},
       " *** ERROR *** FACTORS ARE DISALLOWED IN MODERATION ANALYSIS.",
       1},
  };
  // A failed check does not end the loop, since only EXPECT is used here, so one run of the test
  // shows every route that is broken and not just the first.
  for (const Case& c : cases) {
    // Adds the path of the command file to each failure reported until the end of this pass,
    // including those from the helpers called below. Without it a failure would not tell which of
    // the many entries it belongs to.
    SCOPED_TRACE(c.job);
    // The data must be in place before the job starts, under the bare names. Different folders
    // hold files of the same name: hs9_odd.dat comes from data/reference for most entries and from
    // engine/estimation/cases for ridge_correlation_groups.zav. Writing them anew on each pass
    // gives every job its own version, whatever ran before it.
    for (const std::string& d : c.data) write(base_name(d), slurp(kTests + "/" + d));
    // The command file is handed over as text and not by its path, together with the status the
    // job is expected to end with. What comes back are the lines of the report.
    const std::vector<std::string> out = run_job(slurp(kTests + "/" + c.job), c.status);
    // Declared inside the loop, so that a text found for one job cannot count for the next.
    bool shown = false;
    // The loop has no early exit once the text is found, because a refusal may stand further down
    // and every line has to be checked for it.
    for (const std::string& line : out) {
      EXPECT_FALSE(refused(line)) << line;
      // Once true it stays true; the search is then skipped for the remaining lines, while the
      // check for refusals above still runs on them.
      shown = shown || line.find(c.line) != std::string::npos;
    }
    // This check also catches an empty report: with no lines the loop body never runs, no refusal
    // is found, and only the missing text makes the case fail. It stands after the loop because
    // the text may be on any line.
    EXPECT_TRUE(shown) << c.line;
  }
}

}  // namespace
}  // namespace zav::testing
