// The set-up of the regressions of the CV, RA and RM analyses: the check
// of the chain's 0-1 values and the block score columns, on five cases
// whose counts of ones and scores are worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factor/factor.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Listing = test::ListingRun;

// The cases of `rows` (one value a variable, in model order) column-major
// with `extra` score columns, and their moments: the packed matrix (here
// the mean products, any matrix the code's d needs) and the means.
struct Cases {
  int n = 0, nvt = 0;
  std::vector<double> X, moments;
  Cases(const std::vector<std::vector<double>>& rows, int extra) {
    n = static_cast<int>(rows.size());
    nvt = static_cast<int>(rows[0].size());
    X.assign(static_cast<std::size_t>(n) * (nvt + extra), -7.0);
    std::vector<double> mean(static_cast<std::size_t>(nvt), 0.0);
    for (int c = 0; c < n; ++c)
      for (int j = 0; j < nvt; ++j) {
        X[static_cast<std::size_t>(j) * n + c] = rows[c][j];
        mean[j] += rows[c][j] / n;
      }
    for (int i = 0; i < nvt; ++i)
      for (int j = 0; j <= i; ++j) {
        double s = 0;
        for (int c = 0; c < n; ++c) s += rows[c][i] * rows[c][j] / n;
        moments.push_back(s);
      }
    moments.insert(moments.end(), mean.begin(), mean.end());
  }
  double at(int c, int col) const { return X[static_cast<std::size_t>(col - 1) * n + c]; }
  RmScoreInput input(int code, const std::vector<std::int32_t>& v, const std::vector<std::int32_t>& blocks,
                     int nblocks) {
    RmScoreInput in;
    in.data = X.data();
    in.ld = n;
    in.n = n;
    in.nvt = nvt;
    in.code = code;
    in.moments = moments.data();
    in.vnumbers = v.data();
    in.blocks = blocks.data();
    in.nblocks = nblocks;
    return in;
  }
};

// Model order V3, V1, V2. The cases by V number (V1, V2, V3): 111, 100,
// 000, 110, 100, so one block over all three counts 3, 1, 0, 2, 1. Sorted
// 0, 1, 1, 2, 3: a count's score is the share of cases below it, 0, 1/5,
// 3/5, 4/5, so the cases score .8, .2, 0, .6, .2; under CV the odds
// s/(1 - s): 4, .25, 0, 1.5, .25. Two blocks, list 1001, 2002, 2003:
// block 1 is V1 alone (counts 1, 1, 0, 1, 1: scores .2, .2, 0, .2, .2),
// block 2 V2 and V3 (counts 2, 0, 0, 1, 0: .8, 0, 0, .6, 0).
TEST(RmScores, EachBlockScoresTheShareOfCasesWithFewerOnes) {
  const std::vector<std::vector<double>> rows = {{1, 1, 1}, {0, 1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 1, 0}};
  const std::vector<std::int32_t> v = {3, 1, 2};
  struct Case {
    int code, nblocks;
    std::vector<std::int32_t> blocks;
    std::vector<std::vector<double>> scores;  // per block, case by case
  };
  const Case cases[] = {
      {12, 1, {1001, 1002, 1003}, {{.8, .2, 0, .6, .2}}},
      {11, 1, {1001, 1002, 1003}, {{.8, .2, 0, .6, .2}}},
      {10, 1, {1001, 1002, 1003}, {{4, .25, 0, 1.5, .25}}},
      {12, 2, {1001, 2002, 2003}, {{.2, .2, 0, .2, .2}, {.8, 0, 0, .6, 0}}},
  };
  for (const Case& k : cases) {
    Listing t;
    Cases d(rows, k.nblocks);
    ASSERT_TRUE(RMREGR1(t.run, d.input(k.code, v, k.blocks, k.nblocks))) << k.code;
    EXPECT_EQ(t.run.NERR, 0);
    for (int g = 0; g < k.nblocks; ++g)
      for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(d.at(c, 3 + g + 1), k.scores[g][c], 1e-12)
            << k.code << " block " << g + 1 << " case " << c + 1;
  }
}

// With r = 1 the leading column is the block variable and receives the
// score; the chain is model columns 2 and 3 (counts 2, 1, 0, 1, 0: scores
// .8, .4, 0, .4, 0).
TEST(RmScores, ALeadingBlockVariableTakesTheScore) {
  Listing t;
  Cases d({{9, 1, 1}, {9, 1, 0}, {9, 0, 0}, {9, 0, 1}, {9, 0, 0}}, 0);
  const std::vector<std::int32_t> v = {4, 1, 2}, blocks = {1001, 1002};
  RmScoreInput in = d.input(12, v, blocks, 1);
  in.r = 1;
  ASSERT_TRUE(RMREGR1(t.run, in));
  const double want[5] = {.8, .4, 0, .4, 0};
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(d.at(c, 1), want[c], 1e-12) << c + 1;
}

// A value other than 0 or 1: ERROR 410 names the first such variable in
// the order of the probability of 0 (1 - mean under RM: V3 with mean .8
// comes before V1 with mean .6, although case 1 holds a 2 in both), NERR
// rises and no score is written.
TEST(RmScores, AValueOtherThanZeroOrOneStopsTheSetUp) {
  Listing t;
  // Model order V1, V3 (means .6 and .8 with the 2s counted).
  Cases d({{2, 2}, {1, 1}, {0, 1}, {0, 0}, {0, 0}}, 1);
  const std::vector<std::int32_t> v = {1, 3}, blocks = {1001, 1002};
  EXPECT_FALSE(RMREGR1(t.run, d.input(12, v, blocks, 1)));
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> out = t.lines();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], " *** ERROR *** VARIABLE V  3 HAS VALUES OTHER THAN 0 AND 1.");
  for (int c = 0; c < 5; ++c) EXPECT_EQ(d.at(c, 3), -7.0);
}

}  // namespace
}  // namespace zav
