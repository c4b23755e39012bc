// The case loop under MISSING=PAIR, in process: incomplete cases are kept,
// a case with every value missing is skipped, and the moments are those of
// each variable's (or pair's) own cases. D10 with V2 of case 3 and V3 of
// case 8 missing; the reference fractions are worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "case_loop_fixture.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

using test::Loop;

const char* kPairData = "2 3 1\n4 5 3\n3 * 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 *\n3 4 2\n6 6 5\n* * *\n";

// The case loop of the eleven lines above under MISSING=PAIR.
struct PairLoop : Loop {
  explicit PairLoop(bool fourth) : Loop(kPairData, 3, 3, 11) {
    run.SPECIFICATIONS.MissingMode = kMissingPair;
    d.FourthWanted = fourth;
    RAWDAT(run, d);
  }
};

TEST(PairwiseCaseLoop, KeepsIncompleteCasesAndSkipsEmptyOnes) {
  PairLoop t(false);
  ASSERT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 10);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 10);
  EXPECT_TRUE(t.has("*** WARNING ***     1 CASES ARE SKIPPED BECAUSE ALL VARIABLES ARE MISSING--"));
  EXPECT_TRUE(t.has("     11"));

  // Pairwise covariances with divisor n - 1 and their pair counts.
  const double cov[] = {5.0 / 2, 55.0 / 24, 41.0 / 18, 191.0 / 72, 5.0 / 2, 25.0 / 9};
  const std::int32_t counts[] = {10, 9, 9, 9, 8, 9};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(t.moments[k], cov[k], 1e-13) << k;
    EXPECT_EQ(t.counts[k], counts[k]) << k;
  }
  // Means and SDs of each variable's own cases (divisor n - 1 for the SD).
  const double means[] = {9.0 / 2, 49.0 / 9, 31.0 / 9};
  const double sd[] = {std::sqrt(5.0 / 2), std::sqrt(41.0 / 18), std::sqrt(25.0 / 9)};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(t.means[j], means[j], 1e-13) << j;
    EXPECT_NEAR(t.sd[j], sd[j], 1e-13) << j;
    EXPECT_EQ(t.table[4 * 3 + j], counts[j * (j + 3) / 2]) << j;  // column 5: own count
  }
  // The case matrix in reading order holds the means in place of the
  // missing values.
  EXPECT_NEAR(t.cases[1 * t.d.LD + 2], 49.0 / 9, 1e-13);
  EXPECT_NEAR(t.cases[2 * t.d.LD + 7], 31.0 / 9, 1e-13);
  // The case numbers follow the pattern order: the complete cases, 3, 8.
  EXPECT_EQ(t.caseno[8], 3);
  EXPECT_EQ(t.caseno[9], 8);
}

TEST(PairwiseCaseLoop, FourthOrderMomentsComeFromThePairwisePresentCases) {
  PairLoop t(true);
  ASSERT_EQ(t.run.NERR, 0);
  // ((1,1),(1,1)) over the ten values of V1 and ((2,2),(2,2)) over the
  // nine of V2: sum d^4 N / n^2 - N s^2 / n, s the divisor-n variance.
  EXPECT_NEAR(t.fourth[0], 24.0 / 5, 1e-12);
  EXPECT_NEAR(t.fourth[2], 42020.0 / 6561, 1e-12);
}

TEST(PairwiseCaseLoop, WeightNormalisationTakesOnlyUsableWeights) {
  // WT=V4 with WTN: the weights 2, 2, 4 sum to their count 3 (factor 3/8);
  // the kept cases of weight 0 and of a missing weight enter nothing.
  Loop t("1 2 1 2\n3 4 5 2\n2 * 3 4\n5 5 5 0\n4 4 * *\n", 4, 3, 5, 4);
  t.run.SPECIFICATIONS.MissingMode = kMissingPair;
  t.run.SPECIFICATIONS.CaseWeighting = 4;
  t.run.SPECIFICATIONS.CaseWeightKind = 1;
  RAWDAT(t.run, t.d);
  ASSERT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 5);
  EXPECT_EQ(t.run.SPECIFICATIONS.KNNN, 3);
  EXPECT_NEAR(t.d.WeightTotal, 3.0, 1e-14);
  const double* w = t.cases.data() + 3 * t.d.LD;
  const double expected[] = {0.75, 0.75, 1.5, 0.0, MissingDataMark};
  for (int r = 0; r < 5; ++r) EXPECT_DOUBLE_EQ(w[r], expected[r]) << r;
}

}  // namespace
}  // namespace zav
