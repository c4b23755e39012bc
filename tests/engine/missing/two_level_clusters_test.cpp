// The clusters of a two-level ML pair: their order and records after the
// pre-pass (MUPREP1, MUPREP2), the table of cluster sizes (LVPRINT) and the
// joint order of the within and between variables (LVPREP1), and the
// pair's cluster sizes, means and total moments (LVPREP). The expected
// values of LVPREP are exact fractions computed by hand (and checked with
// plain python's fractions module).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "estimation/two_level_pairs.h"
#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

struct TwoLevel : ::testing::Test {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  std::string zvi;

  // An ML group of V1 with the cluster V2 reading `data` in free format.
  void group(const std::string& data, int cases) {
    run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
    run.SPECIFICATIONS.ClusterVariable = 2;
    run.SPECIFICATIONS.IVB = 2;
    run.SPECIFICATIONS.IFMT = 1;
    run.SPECIFICATIONS.KNNN = cases;
    run.SPECIFICATIONS.IUNIT = 9;
    run.BWVARS.NDV = 1;
    run.BWVARS.DVLIST[0] = 1;
    run.BWVARS.NIV = 0;
    ASSERT_TRUE(run.units.open(run.SPECIFICATIONS.IUNIT, lr.text_file("ml.dat", data), UnitStatus::Old));
    run.units.open(run.IOUNIT.scratch28, "", UnitStatus::Scratch, UnitForm::Unformatted);
    zvi = run.units.private_path("x.zvi");
    run.units.open(run.IOUNIT.interface, zvi, UnitStatus::Unknown);
  }
  std::vector<std::string> interface_lines() { return test::unit_lines(run, run.IOUNIT.interface, zvi); }
};

// Data order: cluster 9 of 5 cases, 7 of 3, 12 of 2, 1 of 5, 11 of 2, 4
// of 5.
std::string six_clusters() {
  std::string d;
  const int id[] = {9, 7, 12, 1, 11, 4}, n[] = {5, 3, 2, 5, 2, 5};
  for (int c = 0; c < 6; ++c)
    for (int i = 0; i < n[c]; ++i) d += std::to_string(i + c) + " " + std::to_string(id[c]) + "\n";
  return d;
}

TEST_F(TwoLevel, ClustersGoBySizeThenIdentifierIntoTheTableAndTheRecords) {
  group(six_clusters(), 22);
  MultilevelClusters clusters;
  ASSERT_TRUE(MUPREP1(run, false, clusters));
  EXPECT_EQ(clusters.ids, (std::vector<std::int32_t>{9, 7, 12, 1, 11, 4}));
  MumlMatrices unused;
  ASSERT_TRUE(MUPREP2(run, clusters, 2, false, unused));
  EXPECT_EQ(clusters.sizes, (std::vector<int>{2, 2, 3, 5, 5, 5}));
  EXPECT_EQ(clusters.ids, (std::vector<std::int32_t>{11, 12, 7, 1, 4, 9}));
  // Two equal records: cluster variable, no cluster dropped, 6 clusters
  // and their identifiers.
  run.units.rewind(run.IOUNIT.scratch28);
  for (int k = 0; k < 2; ++k) {
    std::vector<std::int32_t> record(9, -1);
    EXPECT_EQ(run.units.read_unformatted(run.IOUNIT.scratch28, record.data(), 9 * sizeof(std::int32_t)), 36);
    EXPECT_EQ(record, (std::vector<std::int32_t>{2, 0, 6, 11, 12, 7, 1, 4, 9})) << k;
  }
  const std::size_t before = lr.lines().size();
  LVPRINT(run, clusters.sizes, clusters.ids);
  const std::vector<std::string> all = lr.lines();
  const std::vector<std::string> table(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // Average (2 x 2 + 3 + 3 x 5) / 6 = 22 / 6.
  const std::vector<std::string> expected{
      "",
      "",
      " FOR ZAVEZED-LIANG MAXIMUM LIKELIHOOD ANALYSIS, THERE ARE   6 CLUSTERS.",
      " CLUSTERS ARE DETERMINED BY VARIABLE   2",
      "",
      " SIZE (S)    CLUSTER ID WITH SIZE S",
      "",
      "        2     11     12",
      "        3      7",
      "        5      1      4      9",
      "",
      " AVERAGE CLUSTER SIZE IS     3.667",
      ""};
  EXPECT_EQ(table, expected);
  const std::vector<std::string> z = interface_lines();
  ASSERT_EQ(z.size(), 2 + expected.size());
  EXPECT_EQ(z[0], ">TABLE OF CLUSTER SIZES");
  EXPECT_EQ(z[1], "C132          -1       1");
  EXPECT_EQ(std::vector<std::string>(z.begin() + 2, z.end()), expected);
}

TEST_F(TwoLevel, ALongRunOfOneSizeContinuesTenIdentifiersALine) {
  std::vector<int> sizes(23, 4);
  std::vector<std::int32_t> ids;
  for (int k = 1; k <= 23; ++k) ids.push_back(100 + k);
  run.SPECIFICATIONS.ClusterVariable = 5;
  const std::size_t before = lr.lines().size();
  LVPRINT(run, sizes, ids);
  const std::vector<std::string> all = lr.lines();
  std::string line1 = "        4", line2(9, ' '), line3(9, ' ');
  for (int k = 1; k <= 10; ++k) line1 += "    " + std::to_string(100 + k);
  for (int k = 11; k <= 20; ++k) line2 += "    " + std::to_string(100 + k);
  for (int k = 21; k <= 23; ++k) line3 += "    " + std::to_string(100 + k);
  ASSERT_GE(all.size(), before + 13);
  EXPECT_EQ(all[before + 7], line1);
  EXPECT_EQ(all[before + 8], line2);
  EXPECT_EQ(all[before + 9], line3);
  EXPECT_EQ(all[before + 11], " AVERAGE CLUSTER SIZE IS     4.000");
}

struct JointCase {
  std::vector<int> within, between, order, map;
  bool permuted;
};

class JointOrderOfAPair : public ::testing::TestWithParam<JointCase> {};

TEST_P(JointOrderOfAPair, PutsTheBetweenOnlyVariablesLast) {
  test::ListingRun lr;
  const JointCase& c = GetParam();
  JointOrder j;
  ASSERT_TRUE(LVPREP1(lr.run, c.within, c.between, j));
  EXPECT_EQ(j.order, c.order);
  EXPECT_EQ(j.map, c.map);
  EXPECT_EQ(j.permuted, c.permuted);
  EXPECT_EQ(lr.run.NERR, 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, JointOrderOfAPair,
                         ::testing::Values(JointCase{{1, 2}, {1, 2}, {1, 2}, {1, 2}, false},
                                           // A between-only V3.
                                           JointCase{{1, 2}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, false},
                                           // Between V3 before the within variables.
                                           JointCase{{1, 2}, {3, 1, 2}, {1, 2, 3}, {2, 3, 1}, true},
                                           JointCase{{2, 1}, {1, 2, 5}, {2, 1, 5}, {2, 1, 3}, true}));

TEST(JointOrder, AWithinVariableMissingFromTheBetweenListIsAnError) {
  for (const std::vector<int>& between : {std::vector<int>{1, 3}, std::vector<int>{1, 3, 4}}) {
    test::ListingRun lr;
    JointOrder j;
    EXPECT_FALSE(LVPREP1(lr.run, {1, 2}, between, j));
    EXPECT_EQ(lr.run.NERR, 1);
    const std::vector<std::string> l = lr.lines();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "");
    EXPECT_EQ(l.back(), " *** ERROR *** SOME VARIABLES IN THE WITHIN-MODEL ARE NOT IN THE BETWEEN-MODEL.");
  }
}

// Seven cases in three clusters (numbers in the cluster order, sizes 2, 2,
// 3); the between list V3, V1, V2 (V3 constant within a cluster, between
// only), the within list V1, V2: the joint order is V1, V2, V3. The case
// data hold the between variables in the between list's order.
const double kV1[] = {1.0, 2.0, 4.0, 3.0, 0.5, 1.5, 2.5};
const double kV2[] = {2.0, 1.0, 0.0, 1.0, 3.0, 2.0, 4.0};
const double kV3[] = {-1.0, 0.5, 2.0, -1.0, 2.0, 0.5, 2.0};

struct PrepCase {
  const char* name;
  bool means;
  std::vector<double> cluster_means, mean_vector, total;
};

class TwoLevelData : public ::testing::TestWithParam<PrepCase> {};

TEST_P(TwoLevelData, AreTheClustersSizesMeansAndTotalMoments) {
  const PrepCase c = GetParam();
  test::ListingRun lr;
  std::vector<double> data;
  for (const double* v : {kV3, kV1, kV2}) data.insert(data.end(), v, v + 7);
  data.resize(data.size() + 3, 0.0);  // the leading dimension is 10
  std::vector<double> cases(30, 0.0);
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 7; ++r) cases[k * 10 + r] = data[k * 7 + r];
  // Grand means 5/7, 29/14, 13/7; the covariances with divisor 6.
  const double grand[] = {5.0 / 7, 29.0 / 14, 13.0 / 7};
  std::vector<double> total = {51.0 / 28, 13.0 / 56, 61.0 / 42, 15.0 / 28, -19.0 / 21, 38.0 / 21};
  std::vector<int> between = {3, 1, 2};
  if (c.means) {
    total.insert(total.end(), {grand[0], grand[1], grand[2], 1.0});
    between.push_back(999);
  }
  TwoLevelCases in;
  in.data = cases.data();
  in.ld = 10;
  in.cases = 7;
  in.clusters = 3;
  in.cluster = {2, 1, 3, 2, 3, 1, 3};
  in.grand_means = grand;
  in.total = total.data();
  TwoLevelMoments out;
  ASSERT_TRUE(LVPREP(lr.run, in, {1, 2}, between, c.means, out));
  EXPECT_EQ(out.p, c.means ? 4 : 3);
  EXPECT_EQ(out.pw, 2);
  EXPECT_EQ(out.cases, 7);
  EXPECT_EQ(out.sizes, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(out.case_order, (std::vector<int>{2, 6, 1, 4, 3, 5, 7}));
  // The variable map of its permutation: the joint order's V1, V2, V3 are
  // the between list's 2, 3, 1, and the constant has no column.
  if (c.means) lr.run.BWVARS.IANALY = 1;
  const std::vector<int> map = c.means ? std::vector<int>{2, 3, 1, 0} : std::vector<int>{2, 3, 1};
  EXPECT_EQ(XTRPRM(lr.run, out.perm, out.p, out.p), map);
  EXPECT_FALSE(out.perm.empty());
  auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-13) << k;
  };
  near(out.cluster_means, c.cluster_means);
  near(out.mean_vector, c.mean_vector);
  near(out.total, c.total);
  // The kept case data: V1 in column 2.
  EXPECT_EQ(out.data[7 + 2], 4.0);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoLevelData,
                         ::testing::Values(
                             // Cluster means less the grand means; V3's mean the average of its
                             // centred cluster means, -3/14; the total covariances divisor 7.
                             PrepCase{"Centred",
                                      false,
                                      {-9.0 / 28, -5.0 / 14, -3.0 / 14, -1.0 / 14, -5.0 / 14, -12.0 / 7,
                                       11.0 / 42, 10.0 / 21, 9.0 / 7},
                                      {29.0 / 14, 13.0 / 7, -3.0 / 14},
                                      {61.0 / 49, -38.0 / 49, 76.0 / 49, 39.0 / 196, 45.0 / 98, 153.0 / 98}},
                             // The raw cluster means, V3's average 1/2, and the raw second
                             // moments (divisor 7) with the means in the last row.
                             PrepCase{"Means",
                                      true,
                                      {7.0 / 4, 3.0 / 2, 1.0 / 2, 2.0, 3.0 / 2, -1.0, 7.0 / 3, 7.0 / 3, 2.0},
                                      {29.0 / 14, 13.0 / 7, 1.0 / 2, 1.0},
                                      {155.0 / 28, 43.0 / 14, 5.0, 47.0 / 28, 25.0 / 14, 29.0 / 14, 29.0 / 14,
                                       13.0 / 7, 5.0 / 7, 1.0}}),
                         [](const ::testing::TestParamInfo<PrepCase>& i) {
                           return std::string(i.param.name);
                         });

// A cluster whose cases this group skipped is left out: clusters 1 and 3
// of three keep their identifiers, sizes and means (cases 1, 4 and 2, 3).
TEST(TwoLevelDataLists, AClusterWithoutCasesIsLeftOut) {
  test::ListingRun lr;
  const std::vector<double> cases = {1.0, 5.0, 7.0, 3.0};
  const double grand[] = {4.0}, total[] = {20.0 / 3};
  TwoLevelCases in;
  in.data = cases.data();
  in.ld = 4;
  in.cases = 4;
  in.clusters = 3;
  in.cluster = {1, 3, 3, 1};
  in.ids = {7, 8, 9};
  in.grand_means = grand;
  in.total = total;
  TwoLevelMoments out;
  ASSERT_TRUE(LVPREP(lr.run, in, {1}, {1}, false, out));
  EXPECT_EQ(out.sizes, (std::vector<int>{2, 2}));
  EXPECT_EQ(out.ids, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(out.case_order, (std::vector<int>{1, 4, 2, 3}));
  ASSERT_EQ(out.cluster_means.size(), 2u);
  EXPECT_DOUBLE_EQ(out.cluster_means[0], -2.0);  // (1 + 3) / 2 - 4
  EXPECT_DOUBLE_EQ(out.cluster_means[1], 2.0);   // (5 + 7) / 2 - 4
}

// A within variable missing from a between list without between-only
// variables is the same error: nothing else would place it.
TEST(TwoLevelDataLists, AWithinVariableMissingFromTheBetweenListIsError123) {
  test::ListingRun lr;
  std::vector<double> cases(7, 0.0), total(1, 1.0);
  const double grand[] = {0.0};
  TwoLevelCases in;
  in.data = cases.data();
  in.ld = 7;
  in.cases = 7;
  in.clusters = 1;
  in.cluster.assign(7, 1);
  in.grand_means = grand;
  in.total = total.data();
  TwoLevelMoments out;
  EXPECT_FALSE(LVPREP(lr.run, in, {1, 4}, {1}, false, out));
  EXPECT_EQ(lr.run.NERR, 1);
  const auto lines = lr.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " *** ERROR *** SOME VARIABLES IN THE WITHIN-MODEL ARE NOT IN THE BETWEEN-MODEL.");
}

}  // namespace
}  // namespace zav
