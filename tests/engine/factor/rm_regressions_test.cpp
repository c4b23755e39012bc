// The regressions of two blocks (in-process): each block's score on the
// other block's items, without a constant. Expected values:
// rm_regressions_reference.py --two cases/rm12_two_blocks.dat (plain
// python: no-constant OLS by Gauss-Jordan inversion, HC3, the F tail by
// the incomplete beta function, the model means 1 less the coefficients
// from the last item down).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../common/line_search.h"
#include "factor/factor.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using testing::find_line;

TEST(RmRegressions, TwoBlocksRegressEachScoreOnTheOtherBlock) {
  std::ifstream file(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/rm12_two_blocks.dat");
  std::vector<std::vector<double>> rows;
  for (double a, b, c, d; file >> a >> b >> c >> d;) rows.push_back({a, b, c, d});
  const int n = static_cast<int>(rows.size()), nvt = 4;
  ASSERT_EQ(n, 12);
  std::vector<double> X(static_cast<std::size_t>(n) * (nvt + 2), 0.0), moments, sds(nvt);
  for (int j = 0; j < nvt; ++j) {
    double mean = 0;
    for (int c = 0; c < n; ++c) mean += (X[static_cast<std::size_t>(j) * n + c] = rows[c][j]) / n;
    sds[j] = std::sqrt(mean * (1 - mean));  // a 0-1 item's SD, divisor N
  }
  const std::vector<std::int32_t> v = {1, 2, 3, 4}, blocks = {1001, 1002, 2003, 2004};
  test::ListingRun t;
  RmRegressionInput in;
  in.score.data = X.data();
  in.score.ld = n;
  in.score.n = n;
  in.score.nvt = nvt;
  in.score.code = 12;
  in.score.vnumbers = v.data();
  in.score.blocks = blocks.data();
  in.score.nblocks = 2;
  in.labels = "ITEM1   ITEM2   ITEM3   ITEM4   ";
  in.sds = sds.data();
  RMREGD(in.score);
  RMREGR2(t.run, in);
  const std::vector<std::string> out = t.lines();
  const int note = find_line(out, " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS");
  ASSERT_GE(note, 0);
  EXPECT_EQ(out[note + 1], "     CALCULATED FROM THE INDEPENDENT VARIABLES IN THE OTHER REGRESSION.");
  struct Regression {
    std::vector<std::string> anova, rows;
    std::string labels, means;
  };
  const Regression want[] = {
      // Block 1's score (ITEM1, ITEM2) on ITEM3 and ITEM4: SSR 0.894498,
      // SSE 0.945780, F 4.728890 on 2 and 10 df, p 0.035854.
      {{" REGRESSION           0.894     2         0.447       4.729 0.036",
        " RESIDUAL             0.946    10         0.095", " TOTAL                1.840    12"},
       {" ITEM3     V3        0.1987      0.1477      0.1492      0.4151      1.332 0.212",
        " ITEM4     V4        0.2147      0.1596      0.1751      0.4549      1.226 0.248"},
       "     VARIABLE      ITEM3      ITEM4   ",
       "       MEAN         0.5865     0.7853"},
      // Block 2's score on ITEM1 and ITEM2: SSR 1.042787, SSE 1.047491.
      {{" REGRESSION           1.043     2         0.521       4.978 0.032",
        " RESIDUAL             1.047    10         0.105", " TOTAL                2.090    12"},
       {" ITEM1     V1        0.2446      0.1538      0.1520      0.4433      1.610 0.139",
        " ITEM2     V2        0.1586      0.1644      0.1303      0.3006      1.217 0.252"},
       "     VARIABLE      ITEM1      ITEM2   ",
       "       MEAN         0.5968     0.8414"},
  };
  int at = note;
  for (const Regression& r : want) {
    at = find_line(out, " REGRESSION ANALYSIS OF VARIANCE", at + 1);
    ASSERT_GT(at, note);
    for (std::size_t i = 0; i < r.anova.size(); ++i) EXPECT_EQ(out[at + 4 + i], r.anova[i]);
    EXPECT_EQ(out[at + 9], " DEPENDENT VARIABLE =  EMPBELOW");
    const int table = find_line(out, " *** REGRESSION COEFFICIENTS ***", at);
    ASSERT_GT(table, at);
    // Only the other block's items are listed, the own block's not even
    // starred.
    for (std::size_t i = 0; i < r.rows.size(); ++i) EXPECT_EQ(out[table + 5 + i], r.rows[i]);
    EXPECT_EQ(out[table + 7], "");
    const int means = find_line(out, " MODEL MEANS FROM REGRESSION EQUATION:", table);
    ASSERT_GT(means, table);
    // 5 blanks, VARIABLE, 3 blanks, then 3 blanks and the label each.
    EXPECT_EQ(out[means + 2], r.labels);
    EXPECT_EQ(out[means + 3], r.means);
  }
  EXPECT_EQ(find_line(out, " *** FOR BOTH REGRESSIONS BELOW, THE DEPENDENT VARIABLE IS", note + 1), -1);
}

}  // namespace
}  // namespace zav
