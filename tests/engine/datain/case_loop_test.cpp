// The complete-data case loop on small text data: D10's moments, standard
// deviations and kurtosis estimates (worked out by hand: b2,p = 8516/507),
// the end-of-data, skipped-case and too-few-cases messages, DELETE=, case
// weights with an external variable, WTN, ZSCORE and product variables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "case_loop_fixture.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "datain_fixture.h"
#include "platform/units.h"

namespace zav {
namespace {

using test::kD10;
using test::ListingRun;
using test::Loop;

// The table is stored by columns with three rows, one per variable, so offset 3 starts column 2
// and offset 9 starts column 4. Means, covariances and kurtosis are held to near machine
// precision, while values typed in with few decimals get a tolerance of half their last digit.
TEST(Rawdat, D10MomentsStandardDeviationsAndKurtosis) {
  Loop t(kD10, 3, 3, 10);
  t.d.FourthWanted = true;
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 10);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 10);
  EXPECT_EQ(t.run.BWVARS.NCASES, 10);
  // Lower triangle packed by rows with divisor N - 1: the variance of V1 is 2.25 with divisor N,
  // and 2.25 x 10/9 = 5/2.
  const double cov[] = {5.0 / 2, 41.0 / 18, 67.0 / 30, 43.0 / 18, 13.0 / 6, 5.0 / 2};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.moments[k], cov[k], 1e-13) << k;
  const double sd[] = {1.5811, 1.4944, 1.5811};
  const double mean[] = {4.5, 5.3, 3.5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t.table[i], mean[i], 1e-13);   // column 1: means
    EXPECT_NEAR(t.table[3 + i], sd[i], 5e-5);  // column 2: SDs
    // Row i of the packed triangle ends at i(i + 1)/2 + i, so the diagonal sits at 0, 2 and 5.
    EXPECT_NEAR(t.sd[i] * t.sd[i], cov[i * (i + 1) / 2 + i], 1e-12);
  }
  EXPECT_NEAR(t.table[9], -142.0 / 135, 1e-12);
  EXPECT_NEAR(t.table[10], -2834.0 / 4489, 1e-12);
  // V1 and V3 share the kurtosis -142/135, hence -284/135. The divisor 9 is 3 for the mean over
  // the variables times 3 for the scaling.
  EXPECT_NEAR(t.d.MeanScaledKurtosis, (-284.0 / 135 - 2834.0 / 4489) / 9, 1e-12);
  // 15 is p(p + 2) for p = 3, so the excess is about 16.797 - 15 = 1.797; the next line takes the
  // same two numbers as a ratio less 1.
  EXPECT_NEAR(t.d.Mardia, 8516.0 / 507 - 15, 1e-12);
  EXPECT_NEAR(t.d.MardiaKappa, 8516.0 / 507 / 15 - 1, 1e-12);
  EXPECT_EQ(t.d.KurtosisCode, 2);
  EXPECT_NEAR(t.d.R1, -0.348542, 5e-7);
  EXPECT_NEAR(t.d.R2, -0.343692, 5e-7);
  // With divisor N, V1 has fourth moment 9.8625 and variance 2.25, and 9.8625 - 2.25^2 = 4.8.
  EXPECT_NEAR(t.fourth[0], 4.8, 1e-12);
  const std::int32_t top[] = {1, 5, 7, 8, 10};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(t.d.TopCases[k], top[k]);
  EXPECT_NEAR(t.d.Top[1], 13.4413, 5e-5);
}

TEST(Rawdat, MoreCasesAskedThanFoundWarnsAndUsesTheFoundCount) {
  Loop t(kD10, 3, 3, 20);
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.run.NERR, 0);
  // The count asked for, 20, is overwritten by the 10 cases found, and the shortfall leaves NERR
  // at 0.
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 10);
  EXPECT_TRUE(t.has("*** WARNING *** USER SPECIFIED     20 INPUT CASES, BUT ONLY    10"));
  EXPECT_TRUE(t.has(std::string(17, ' ') + "CASES WERE FOUND IN DATA FILE."));
  EXPECT_TRUE(t.has(std::string(17, ' ') + "THE LATTER NUMBER WILL BE USED TO COMPUTE CHI-SQUARES."));
}

TEST(Rawdat, OneUsableCaseIsAnError) {
  // The second case has a missing value, which leaves one usable case out of two.
  Loop t("1 2\n* 3\n", 2, 2, 2);
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_TRUE(t.has("*** ERROR *** AT MOST ONE USABLE CASE WAS FOUND IN GROUP  1"));
}

TEST(Rawdat, NoVariablesIsAnError) {
  Loop t(kD10, 3, 3, 10);
  // Only the count is cleared; the data and the fixture's arrays stay those of a valid
  // three-variable run.
  t.run.SPECIFICATIONS.IVB = 0;
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_TRUE(t.has("*** ERROR *** NUMBER OF VARIABLES NOT SPECIFIED."));
}

TEST(Rawdat, SkippedCasesListedTenALineUpToAHundred) {
  // The limit is tested from both sides: 100 skipped cases fill ten lines of ten, while the 101st
  // cuts the list to five lines and brings the note. The count in the heading stays exact in both.
  struct Case {
    int incomplete;
    int listed_lines;
    bool note;
  } table[] = {{100, 10, false}, {101, 5, true}};
  for (const Case& c : table) {
    std::string text;
    for (int i = 0; i < c.incomplete; ++i) text += "1 *\n";
    // Two complete cases are the fewest that avoid the error for at most one usable case.
    text += "1 2\n3 5\n";
    Loop t(text, 2, 2, c.incomplete + 2, 0, 200);
    RAWDAT(t.run, t.d);
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_EQ(t.d.Used, 2);
    const std::vector<std::string> lines = t.lines();
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind("*** WARNING ***", 0) != 0) ++at;
    // An assertion that stops the test, because the next lines index the listing at this position.
    ASSERT_LT(at, lines.size());
    EXPECT_EQ(lines[at], "*** WARNING ***" + std::string(c.incomplete > 100 ? "   101" : "   100") +
                             " CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--");
    EXPECT_EQ(lines[at + 1], "      1     2     3     4     5     6     7     8     9    10");
    int numbered = 0;
    // Counts the unbroken run of lines that begin with a blank; an empty line or one with text in
    // its first column ends it.
    for (std::size_t k = at + 1; k < lines.size() && lines[k].rfind(" ", 0) == 0; ++k) ++numbered;
    EXPECT_EQ(numbered, c.listed_lines);
    EXPECT_EQ(t.has("TO SEE ALL SKIPPED CASES, USE ZAV FOR WINDOWS."), c.note);
  }
}

TEST(Rawdat, DeletedCaseIsNeitherStoredNorListed) {
  Loop t(kD10, 3, 3, 10);
  t.run.SPECIFICATIONS.NODEL = 1;
  // Deletion goes by the case's number in the input, so the third stored row then holds case 4,
  // and the deleted case does not count as skipped.
  t.run.SPECIFICATIONS.NDEL[0] = 3;
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.d.Used, 9);
  EXPECT_EQ(t.d.Skipped, 0);
  EXPECT_EQ(t.caseno[2], 4);
}

TEST(Rawdat, ExternalVariableDoesNotChangeWeightedMoments) {
  // Input: x, external, weight. Cases x = 1, 3 with weights 0.5, 1.5 and a
  // case of weight 0 (skipped as incomplete).
  const char* text = "1 77 0.5\n3 -4 1.5\n9 5 0\n";
  // The number of the external input variable, 0 for none, and the number of stored columns: x and
  // weight, or x, external and weight.
  struct Layout {
    int external, width;
  } layouts[] = {{0, 2}, {2, 3}};
  for (const Layout& l : layouts) {
    Loop t(text, 3, 1, 3, l.width);
    t.run.SPECIFICATIONS.CaseWeighting = 3;
    t.run.SAVOPT.SVEXTV = l.external;
    RAWDAT(t.run, t.d);
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_EQ(t.d.Used, 2);
    // (0.5 x 1 + 1.5 x 3)/2 = 2.5, where the divisor is the sum of the weights.
    EXPECT_DOUBLE_EQ(t.means[0], 2.5);
    EXPECT_DOUBLE_EQ(t.moments[0], 0.75 * 2);  // weighted C 0.75, times N/(N-1)
    // The weight moves to the last stored column, whichever layout is used; row 1 is the second
    // case.
    EXPECT_DOUBLE_EQ(t.cases[(l.width - 1) * t.d.LD + 1], 1.5);
    if (l.external > 0) {
      EXPECT_DOUBLE_EQ(t.cases[1 * t.d.LD + 1], -4.0);
    }
  }
}

// The weights 1, 3 and 4 sum to 8, so each is multiplied by 3/8 to make the sum equal the three
// cases.
TEST(Rawdat, WtnNormalisesTheWeightsToTheCaseCount) {
  Loop t("1 1\n2 3\n4 4\n", 2, 1, 3, 2);
  t.run.SPECIFICATIONS.CaseWeighting = 2;
  t.run.SPECIFICATIONS.CaseWeightKind = 1;
  RAWDAT(t.run, t.d);
  double sum = 0;
  for (int r = 0; r < 3; ++r) sum += t.cases[1 * t.d.LD + r];
  EXPECT_NEAR(sum, 3.0, 1e-14);
  EXPECT_NEAR(t.cases[1 * t.d.LD + 0], 3.0 / 8, 1e-15);
}

TEST(Rawdat, ZscoreGivesTheCorrelationMatrix) {
  Loop t(kD10, 3, 3, 10);
  t.run.BWVARS.IANALY = -1;
  RAWDAT(t.run, t.d);
  // Offsets 1, 3 and 4 are the off-diagonal elements: r21 = 2.05/sqrt(2.25 x 2.01) = 0.963972 and
  // r31 = 2.15/2.25 = 0.955556.
  EXPECT_NEAR(t.moments[1], 0.963972, 5e-7);
  EXPECT_NEAR(t.moments[3], 0.955556, 5e-7);
  EXPECT_NEAR(t.moments[4], 0.916949, 5e-7);
  EXPECT_NEAR(t.moments[0], 1.0, 1e-13);
  EXPECT_NEAR(t.means[0], 0.0, 1e-14);
}

TEST(Rawdat, ProductVariablesFollowTheBaseVariables) {
  // Three base variables and their three products; nothing past the row.
  Loop t("1 2 3\n2 1 5\n4 3 2\n", 3, 6, 3);
  t.run.CvRmSettings.ProductTerms = 3;
  RAWDAT(t.run, t.d);
  EXPECT_EQ(t.run.NERR, 0);
  const double first[] = {1, 2, 3, 2, 3, 6};  // x1, x2, x3, x1x2, x1x3, x2x3
  // Stepping by LD walks along the first case, since each variable is a column of the case matrix.
  for (int j = 0; j < 6; ++j) EXPECT_EQ(t.cases[j * t.d.LD], first[j]) << j;
}

TEST(Rawdat, RoutesNotBuiltEndTheGroup) {
  // Case-robust moments are built for the covariance, moment, centred and
  // standardised analyses, the cluster-based fourth moments for complete
  // data only. (MISSING=ML and TS meet no other analysis here: the reader
  // turns it into a covariance structure, reference_cases_test.cpp's NOTE
  // 94 case.)
  const struct {
    int mode, analysis, weighting, cluster;
    const char* line;
  } cases[] = {
      {kMissingComplete, 2, -2, 0, " WT=CROBUST OR HU WITH THIS ANALYSIS IS NOT BUILT YET IN THIS ENGINE."},
      {kMissingPair, 0, 0, 3, " WT=CLUSTER WITH MISSING DATA IS NOT BUILT YET IN THIS ENGINE."},
  };
  // A combination that is refused must raise one error and leave no case counted as used, not fall
  // back on another method.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Loop t(kD10, 3, 3, 10);
    t.run.SPECIFICATIONS.MissingMode = c.mode;
    t.run.BWVARS.IANALY = c.analysis;
    t.run.SPECIFICATIONS.CaseWeighting = c.weighting;
    t.run.SPECIFICATIONS.ClusterVariable = c.cluster;
    t.run.WTSWC = c.cluster != 0 ? -1 : 0;
    RAWDAT(t.run, t.d);
    EXPECT_EQ(t.run.NERR, 1);
    EXPECT_EQ(t.d.Used, 0);
    EXPECT_TRUE(t.has(c.line));
  }
}

}  // namespace
}  // namespace zav
