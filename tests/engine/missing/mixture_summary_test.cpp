// The summary of a mixture run (MIXSUM's lines).
//
// The expected lines were written by gfortran from the same formats
// ((1X,I4,G12.4,1X,8F7.3), (1X,I4,F12.4,...), (/4X,1(4X,'C#',I2,'=',F10.4)),
// a CHARACTER*36 label with G9.2, (1X,I4,G12.4,I9,1X,8F7.3),
// (1X,I4,2X,8G9.3), (I4,8F7.3)); the criteria by hand: L = -10.3, k = 2,
// N = 40 give AIC 24.6, BIC 20.6 + 4 ln 40 = 35.36, Schwarz 20.6 + 2 ln 40
// = 27.98, and the log-odds ln(.7/.3) = 0.8473.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// One history drives two summaries: the first is compared line by line with the whole listing, the
// second reuses the same object with a few fields changed and checks only the lines those changes
// affect.
TEST(MixtureSummary, LikelihoodModeGivesTheHistoryTheLogOddsAndTheCriteria) {
  ListingRun t;
  MixtureHistory h;
  h.K = 2;
  h.cases = 40;
  // This is the k of the criteria: 2 * 10.3 + 2 * 2 = 24.6 for AIC, which two significant digits
  // turn into the expected 25.
  h.free = 2;
  h.converged = true;
  h.values = {-12.5, -10.75, -10.3};
  h.shifts = {0, 0, 0};
  // Pairs run iteration by iteration, with one pair more than there are values. Rows 1 to 3 print
  // the first three pairs; the fourth gets no row and here equals the third, so both give the same
  // log-odds, group 2 over group 1.
  h.fractions = {0.5, 0.5, 0.4, 0.6, 0.3, 0.7, 0.3, 0.7};
  mixture_summary(t.run, h);
  const std::vector<std::string> want = {"",
                                         " *** MIXTURE MODELING CONVERGED AFTER    3 ITERATIONS.",
                                         "",
                                         "                 FRACTIONS IN GROUPS",
                                         " ITER.  LOG LIKE.       1      2",
                                         "    1  -12.50       0.500  0.500",
                                         "    2  -10.75       0.400  0.600",
                                         "    3  -10.30       0.300  0.700",
                                         "",
                                         "        C# 1=    0.8473",
                                         "",
                                         "",
                                         " INFORMATION INDEX VALUES FOR THE CHOSEN NUMBER OF GROUPS",
                                         "",
                                         "   AIC                                25.",
                                         "   BIC                                35.",
                                         "   SCHWARZ INDEX                      28."};
  EXPECT_EQ(t.trimmed_lines(), want);

  // A value below -9999.999 in F12.4; the posteriors when asked; a run
  // that did not converge.
  ListingRun u;
  // Index 2 is iteration 3, which lands in lines[7] after five heading lines and two rows. Four
  // significant digits would force an exponent at this size; the wider fixed form keeps
  // -10000.3000 readable.
  h.values[2] = -10000.3;
  h.converged = false;
  h.print_posteriors = true;
  // The count must match the posteriors below: 2 cases times 2 groups is 4 values.
  h.cases = 2;
  // Values are stored group by group, with the case running fastest: case 1 takes entries 0 and 2
  // (0.250, 0.750), case 2 entries 1 and 3 (1.000, 0.000).
  h.posterior = {0.25, 1.0, 0.75, 0.0};
  mixture_summary(u.run, h);
  const std::vector<std::string> lines = u.trimmed_lines();
  EXPECT_EQ(lines[1], " *** MIXTURE MODELING FAILED TO CONVERGE IN    3 ITERATIONS.");
  EXPECT_EQ(lines[7], "    3 -10000.3000   0.300  0.700");
  // The posterior block closes the listing, so counting back from the end keeps this check
  // independent of the lines before it.
  const std::vector<std::string> tail(lines.end() - 6, lines.end());
  const std::vector<std::string> posteriors = {" POSTERIOR PROBABILITIES BASED ON FINAL ESTIMATOR",
                                               "",
                                               " CASE  GROUP",
                                               "       1      2",
                                               "   1  0.250  0.750",
                                               "   2  1.000  0.000"};
  EXPECT_EQ(tail, posteriors);
}

// Eleven groups: the posterior listing's group numbers go on after 1
// blank ((1X,10I7) taken up again), a case's eleventh value after 4.
TEST(MixtureSummary, ElevenGroupsPosteriorsTakeTwoLines) {
  ListingRun t;
  MixtureHistory h;
  h.K = 11;
  h.cases = 1;
  h.values = {-5.0};
  h.shifts = {0};
  // One iteration still needs two sets of fractions, hence 2 * 11 = 22.
  h.fractions.assign(22, 1.0 / 11);
  h.print_posteriors = true;
  h.posterior.assign(11, 0.0);
  // With a single case the index is simply the group, so the only nonzero value belongs to group
  // 11 and must show up on the continuation line.
  h.posterior[10] = 1.0;
  mixture_summary(t.run, h);
  const std::vector<std::string> lines = t.trimmed_lines();
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  const std::vector<std::string> want = {
      "       1      2      3      4      5      6      7      8      9     10", "      11",
      "   1  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000  0.000", "      1.000"};
  EXPECT_EQ(tail, want);
}

// The whole listing is compared, so log-odds or information criteria appearing in this mode would
// fail the test.
TEST(MixtureSummary, ClassificationModeGivesTheShiftsAndTheKurtosis) {
  ListingRun t;
  MixtureHistory h;
  h.K = 2;
  h.cases = 10;
  h.likelihood_mode = false;
  h.values = {3.25, 123456.5};
  h.shifts = {7, 0};
  h.fractions = {0.5, 0.5, 0.25, 0.75, 0.25, 0.75};
  // Unlike the posteriors, these run group by group within an iteration: 1.5 and -0.25 form row 1.
  // Three significant digits cut 12.3456 to 12.3, and -.250 loses its leading zero because the
  // sign takes that column.
  h.kurtosis = {1.5, -0.25, 12.3456, 0.125};
  mixture_summary(t.run, h);
  const std::vector<std::string> want = {"",
                                         " *** MIXTURE MODELING FAILED TO CONVERGE IN    2 ITERATIONS.",
                                         "",
                                         "                # GROUP   FRACTIONS IN GROUPS",
                                         " ITER.   FUNC.   SHIFTS       1      2",
                                         "    1   3.250            7   0.500  0.500",
                                         "    2 123456.5000        0   0.250  0.750",
                                         "",
                                         "         NORMALIZED KURTOSIS IN GROUP",
                                         " ITER.        1        2",
                                         "    1   1.50    -.250",
                                         "    2   12.3    0.125"};
  EXPECT_EQ(t.trimmed_lines(), want);
}

}  // namespace
}  // namespace zav
