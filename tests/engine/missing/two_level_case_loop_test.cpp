// The case loop of a MULTILEVEL=ML pair: each case's cluster from the
// multilevel pre-pass's record, the cases of clusters left out or unknown
// skipped (listed by the within group only), and the between group's
// cases turned into the pair's data. The expected cluster means, mean
// vector and total moments are exact fractions worked out by hand (and
// checked with plain python's fractions module).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../datain/case_loop_fixture.h"
#include "platform/units.h"

namespace zav {
namespace {

// V1, V2, the cluster identifier V3 and V4, constant within a cluster.
// Cases 1-7 fall in clusters 20, 10, 30, 20, 30, 10, 30; case 8 in cluster
// 40, which the record leaves out; case 9 in cluster 77, which it lacks.
const char* kPairData =
    "1.0 2.0 20 -1.0\n2.0 1.0 10 0.5\n4.0 0.0 30 2.0\n3.0 1.0 20 -1.0\n0.5 3.0 30 2.0\n"
    "1.5 2.0 10 0.5\n2.5 4.0 30 2.0\n9.0 9.0 40 9.0\n8.0 1.0 77 0.0\n";

// The record: V3, one cluster left out, the four in the cluster order (40
// of one case first, then 10, 20, 30).
const std::vector<std::int32_t> kRecord = {3, 1, 4, 40, 10, 20, 30};

struct PairLoop : test::Loop {
  explicit PairLoop(const std::vector<std::int32_t>& record = kRecord) : test::Loop(kPairData, 4, 2, 9) {
    run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
    run.SPECIFICATIONS.ClusterVariable = 3;
    EXPECT_TRUE(run.units.open(run.IOUNIT.scratch28, "", UnitStatus::Scratch, UnitForm::Unformatted));
    for (int k = 0; k < 2; ++k)
      run.units.write_unformatted(run.IOUNIT.scratch28, record.data(), record.size() * sizeof(std::int32_t));
    run.units.rewind(run.IOUNIT.scratch28);
  }
  // Group g reads the file from its start: within V1, V2; between V4, V1,
  // V2, with `means` also V999 in a moment analysis.
  void group(int g, bool means = false) {
    run.IGROUP = g;
    BWVarsRecord& b = run.BWVARS;
    const int nv = g == 1 ? 2 : 3;
    b.NDV = b.NVOBS = b.NCASEV = nv;
    const bool constant = means && g == 2;
    b.NIV = constant ? 1 : 0;
    b.IVLIST[0] = 999;
    b.NV = nv + b.NIV;
    b.IANALY = constant ? 1 : 0;
    const int list[2][3] = {{1, 2, 0}, {4, 1, 2}};
    for (int i = 0; i < nv; ++i) b.DVLIST[i] = list[g - 1][i];
    run.SPECIFICATIONS.KNNN = 9;
    run.units.close(9);
    EXPECT_TRUE(run.units.open(9, text_file("data.dat", kPairData), UnitStatus::Old));
    size(20);
    RAWDAT(run, d);
  }
};

TEST(TwoLevelCaseLoop, TheBetweenGroupsCasesBecomeThePairsData) {
  PairLoop t;
  t.group(1);
  ASSERT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 7);
  EXPECT_TRUE(t.has("*** WARNING ***     2 CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--"));
  EXPECT_TRUE(t.has("      8     9"));
  EXPECT_EQ(t.run.TwoLevelWithinList, (std::vector<std::int32_t>{1, 2}));
  const std::size_t listed = t.lines().size();
  t.group(2);
  ASSERT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 7);
  // The between group lists no skipped cases.
  for (std::size_t k = listed; k < t.lines().size(); ++k)
    EXPECT_EQ(t.lines()[k].find("WARNING"), std::string::npos);
  ASSERT_EQ(t.run.TwoLevelPairs.size(), 1u);
  const TwoLevelMoments& m = t.run.TwoLevelPairs[0];
  EXPECT_EQ(m.p, 3);
  EXPECT_EQ(m.pw, 2);
  EXPECT_EQ(m.cases, 7);
  EXPECT_FALSE(m.mean_structure);
  EXPECT_EQ(m.sizes, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(m.ids, (std::vector<std::int32_t>{10, 20, 30}));
  EXPECT_EQ(m.case_order, (std::vector<int>{2, 6, 1, 4, 3, 5, 7}));
  // Joint order V1, V2, V4: cluster means less the grand means 29/14,
  // 13/7, 5/7; V4's mean the clusters' average of its centred means.
  const double means[] = {-9.0 / 28, -5.0 / 14, -3.0 / 14, -1.0 / 14, -5.0 / 14,
                          -12.0 / 7, 11.0 / 42, 10.0 / 21, 9.0 / 7};
  ASSERT_EQ(m.cluster_means.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m.cluster_means[k], means[k], 1e-13) << k;
  const double mean_vector[] = {29.0 / 14, 13.0 / 7, -3.0 / 14};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.mean_vector[k], mean_vector[k], 1e-13) << k;
  // The total covariances with divisor 7.
  const double total[] = {61.0 / 49, -38.0 / 49, 76.0 / 49, 39.0 / 196, 45.0 / 98, 153.0 / 98};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.total[k], total[k], 1e-13) << k;
}

// A moment analysis of the between group: the pair has a mean structure,
// its cluster means raw, V4's mean the clusters' average 1/2, and the
// total moments raw (divisor 7) with the means 29/14, 13/7, 5/7 last.
TEST(TwoLevelCaseLoop, AMomentAnalysisGivesTheRawMoments) {
  PairLoop t;
  t.group(1);
  t.group(2, true);
  ASSERT_EQ(t.run.NERR, 0);
  ASSERT_EQ(t.run.TwoLevelPairs.size(), 1u);
  const TwoLevelMoments& m = t.run.TwoLevelPairs[0];
  EXPECT_EQ(m.p, 4);
  EXPECT_TRUE(m.mean_structure);
  const double means[] = {7.0 / 4, 3.0 / 2, 1.0 / 2, 2.0, 3.0 / 2, -1.0, 7.0 / 3, 7.0 / 3, 2.0};
  ASSERT_EQ(m.cluster_means.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m.cluster_means[k], means[k], 1e-13) << k;
  const double mean_vector[] = {29.0 / 14, 13.0 / 7, 1.0 / 2, 1.0};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(m.mean_vector[k], mean_vector[k], 1e-13) << k;
  const double total[] = {155.0 / 28, 43.0 / 14, 5.0,      47.0 / 28, 25.0 / 14,
                          29.0 / 14,  29.0 / 14, 13.0 / 7, 5.0 / 7,   1.0};
  ASSERT_EQ(m.total.size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(m.total[k], total[k], 1e-13) << k;
}

// A record that does not describe the clusters of the case (its cluster
// variable beyond the case, or fewer identifiers than it counts) is
// unreadable: the line, NERR raised, no case read.
TEST(TwoLevelCaseLoop, ARecordOutsideTheCaseIsUnreadable) {
  for (const auto& record :
       {std::vector<std::int32_t>{9, 1, 4, 40, 10, 20, 30}, std::vector<std::int32_t>{3, 1, 4, 40}}) {
    PairLoop t(record);
    t.group(1);
    EXPECT_EQ(t.run.NERR, 1);
    EXPECT_TRUE(t.has(" *** ERROR *** CANNOT READ SCRATCH DATA FILE."));
    EXPECT_EQ(t.d.Used, 0);
  }
}

// Weighted cases of a pair are not read: the listing line, NERR raised.
TEST(TwoLevelCaseLoop, CaseWeightsAreNotRead) {
  PairLoop t;
  t.run.SPECIFICATIONS.CaseWeighting = 4;
  t.group(1);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_TRUE(t.has(
      " MULTILEVEL=ML WITH MISSING DATA, CASE WEIGHTS OR THIS ANALYSIS IS NOT BUILT YET IN THIS ENGINE."));
  EXPECT_TRUE(t.run.TwoLevelWithinList.empty());
}

}  // namespace
}  // namespace zav
