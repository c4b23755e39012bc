// The clusters of a two-level ML pair: their order and records after the
// pre-pass (MUPREP1, MUPREP2), the table of cluster sizes (LVPRINT) and the
// joint order of the within and between variables (LVPREP1).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
    run.MultilevelMode = kMultilevelML;
    run.ClusterVariable = 2;
    run.IVB = 2;
    run.IFMT = 1;
    run.KNNN = cases;
    run.IUNIT = 9;
    run.BWVARS.NDV = 1;
    run.BWVARS.DVLIST[0] = 1;
    run.BWVARS.NIV = 0;
    ASSERT_TRUE(run.units.open(run.IUNIT, lr.text_file("ml.dat", data), UnitStatus::Old));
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
  run.ClusterVariable = 5;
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

}  // namespace
}  // namespace zav
