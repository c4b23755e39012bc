// The MUML matrices (MUTHEN) and the clusters a two-level ML run uses
// (MUCOUNT).
//
// Sizes 2, 3, 5 by hand: N = 10, G = 3, S2 = 38, S3 = 160, so c = (100 -
// 38)/(10 x 2) = 3.1, sqrt(c) = 1.760682, nbar = 10/3, m2 = 38/3, m3 =
// 160/3, m2/nbar = 3.8, m3/nbar = 16 and D = [9 (38/3 - 100/9) + 3 (14.44
// - 32 + 38/3) + 2 (16 - 14.44)] / 8 = 2.44 / 8 = 0.305. The matrices are
// checked against their definitions, the sums of the deviations from the
// cluster means over N - G - 1 and of the size-weighted deviations of the
// cluster means from the grand means over G - 1, formed in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// Cases of two variables, clusters of sizes 5, 2, 3 in that order.
const std::vector<int> kSizes = {5, 2, 3};
const std::vector<double> kCases = {1, 2, 2, 1, 3, 4, 2, 2, 4, 3,  // cluster 1
                                    6, 5, 7, 8,                    // cluster 2
                                    0, 1, 1, 3, 2, 1};             // cluster 3

TEST(Muthen, UnequalClustersGiveTheScaleTheDispersionAndTheMatrices) {
  ListingRun t;
  MumlMatrices m;
  ASSERT_TRUE(MUTHEN(t.run, kCases.data(), 2, kSizes, m));
  EXPECT_NEAR(m.scale, 3.1, 1e-12);
  EXPECT_NEAR(m.scale_root, 1.760682, 5e-7);
  EXPECT_NEAR(m.dispersion, 0.305, 1e-12);
  // The definitions.
  const int N = 10, G = 3;
  std::vector<std::vector<double>> means;
  double grand[2] = {0, 0};
  int row = 0;
  for (int n : kSizes) {
    std::vector<double> mj(2, 0.0);
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < 2; ++a) mj[a] += kCases[2 * (row + i) + a] / n;
    for (int a = 0; a < 2; ++a) grand[a] += mj[a] * n / N;
    means.push_back(mj);
    row += n;
  }
  double W[3] = {0, 0, 0}, B[3] = {0, 0, 0};
  row = 0;
  for (int j = 0; j < G; ++j) {
    const int n = kSizes[j];
    for (int i = 0; i < n; ++i) {
      const double d0 = kCases[2 * (row + i)] - means[j][0], d1 = kCases[2 * (row + i) + 1] - means[j][1];
      W[0] += d0 * d0;
      W[1] += d1 * d0;
      W[2] += d1 * d1;
    }
    const double e0 = means[j][0] - grand[0], e1 = means[j][1] - grand[1];
    B[0] += n * e0 * e0;
    B[1] += n * e1 * e0;
    B[2] += n * e1 * e1;
    row += n;
  }
  for (int e = 0; e < 3; ++e) {
    EXPECT_NEAR(m.within[e], W[e] / (N - G - 1), 1e-12) << e;
    EXPECT_NEAR(m.between[e], B[e] / (G - 1), 1e-12) << e;
  }
  EXPECT_NEAR(m.means[0], grand[0], 1e-12);
  EXPECT_NEAR(m.means[1], grand[1], 1e-12);
  // The cluster means by ascending size: the clusters of 2, 3, then 5.
  const int by_size[3] = {1, 2, 0};
  for (int k = 0; k < 3; ++k)
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(m.cluster_means[2 * k + a], means[by_size[k]][a], 1e-12);
}

TEST(Muthen, EqualClustersGiveTheirSizeAndNoDispersion) {
  ListingRun t;
  std::vector<double> cases;
  for (int i = 0; i < 12; ++i) cases.insert(cases.end(), {i * 0.5, (i % 4) * 1.5 - i * 0.1});
  MumlMatrices m;
  ASSERT_TRUE(MUTHEN(t.run, cases.data(), 2, {4, 4, 4}, m));
  EXPECT_NEAR(m.scale, 4.0, 1e-12);
  EXPECT_NEAR(m.dispersion, 0.0, 1e-12);
}

TEST(Muthen, TooFewClustersOrCasesAreRefused) {
  const std::vector<std::vector<int>> table = {{6}, {1, 1}, {2, 1}};
  for (const auto& sizes : table) {
    SCOPED_TRACE(sizes.size());
    ListingRun t;
    const std::vector<double> cases(12, 1.0);
    MumlMatrices m;
    EXPECT_FALSE(MUTHEN(t.run, cases.data(), 2, sizes, m));
    EXPECT_EQ(t.run.NERR, 1);
    const auto out = t.lines();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[1], " *** ERROR *** MULTILEVEL=MUML NEEDS AT LEAST TWO CLUSTERS AND AT LEAST");
    EXPECT_EQ(out[2], std::string(15, ' ') + "TWO MORE CASES THAN CLUSTERS.");
  }
}

TEST(Mucount, SmallClustersAreLeftOutWithANote) {
  ListingRun t;
  t.run.TECH.MINCLS = 2;
  EXPECT_EQ(MUCOUNT(t.run, {1, 1, 2, 5}, {3, 8, 4, 6}, 9), 2);
  EXPECT_EQ(t.run.NERR, 0);
  const std::string rule = "  " + std::string(77, '-');
  const std::vector<std::string> want = {
      "", rule, "      2 CLUSTERS OUT OF    4 ARE NOT USED BECAUSE THEIR SIZE IS LESS THAN   2.",
      "  THE CASES NOT USED ARE     2 OUT OF     9.", rule};
  EXPECT_EQ(t.lines(), want);
}

TEST(Mucount, MinimumOfOneLeavesEveryClusterAndAllTooSmallIsAnError) {
  {
    ListingRun t;
    t.run.TECH.MINCLS = 1;
    EXPECT_EQ(MUCOUNT(t.run, {1, 1, 2}, {1, 2, 3}, 4), 0);
    EXPECT_TRUE(t.lines().empty());
  }
  ListingRun t;
  t.run.TECH.MINCLS = 3;
  EXPECT_EQ(MUCOUNT(t.run, {1, 2}, {1, 2}, 3), 2);
  EXPECT_EQ(t.run.NERR, 1);
}

TEST(Mucount, SharedIdentifiersAreErrors) {
  const struct {
    std::vector<std::int32_t> ids;
    int errors;
  } table[] = {{{7, 3, 7}, 1}, {{7, 7, 2, 7}, 2}, {{1, 2, 3}, 0}};
  for (const auto& c : table) {
    ListingRun t;
    t.run.TECH.MINCLS = 1;
    MUCOUNT(t.run, std::vector<int>(c.ids.size(), 3), c.ids, 3 * static_cast<int>(c.ids.size()));
    EXPECT_EQ(t.run.NERR, c.errors);
    if (c.errors > 0) {
      const auto out = t.lines();
      ASSERT_GE(out.size(), 3u);
      EXPECT_EQ(out[1], " *** ERROR *** THERE ARE AT LEAST TWO DISTINCT CLUSTERS WITH ID      7.");
      EXPECT_EQ(out[2],
                std::string(15, ' ') + "USE ZAV FOR WINDOWS TO SORT THE DATA ON THE CLUSTER VARIABLE.");
    }
  }
}

}  // namespace
}  // namespace zav
