// Correlations of the parameter estimates (block layout, the "#" mark).
#include "report/parameter_correlations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../estimation/estimation_fixture.h"
#include "report_fixture.h"

namespace zav::test {
namespace {

// Index into the lower triangle packed by rows, for 1-based i and j in either order: (3, 1) and
// (1, 3) both give 3, and (7, 7) gives 27.
int pk(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

TEST(ParameterCorrelations, BlocksRowsAndMarks) {
  // Seven parameters with unit variances: the matrix is its own
  // correlation matrix. (2,1) = 1.001 is not marked, (3,1) = 1.0011 is.
  testing::ReportRun r;
  r.open_interface();
  const int q = 7;
  std::vector<double> cov(q * (q + 1) / 2, 0.0);
  for (int i = 1; i <= q; ++i) cov[pk(i, i)] = 1.0;
  cov[pk(2, 1)] = 1.001;
  // Both values print as 1.001, so only the "#" beside the row number shows that this one is over
  // the limit.
  cov[pk(3, 1)] = 1.0011;
  cov[pk(7, 6)] = -0.525;
  std::string names;
  // Eight characters a name, two halves of four; the listing puts a comma between them.
  for (int k = 1; k <= q; ++k) names += "  V" + std::to_string(k) + "F1  ";
  STPARA(r.run, cov.data(), names.data(), 3, 0, q);
  const auto lines = r.listing();
  const std::string numbers1 =
      std::string(10, ' ') + "         1         2         3         4         5         6";
  // A block holds six columns, so the seventh starts a new one, whose only row is row 7.
  const std::string numbers2 = std::string(10, ' ') + "         7";
  EXPECT_TRUE(testing::in_order(
      lines, {"  CORRELATIONS OF PARAMETER ESTIMATES", numbers1,
              std::string(14, ' ') + "   V1,F1     V2,F1     V3,F1     V4,F1     V5,F1     V6,F1  ",
              "   1   V1,F1      1.000 ", "   2   V2,F1      1.001     1.000 ",
              "   3#  V3,F1      1.001     0.000     1.000 ", numbers2, std::string(14, ' ') + "   V7,F1  ",
              "   7   V7,F1      1.000 "}));
  // Row 7 of block 1 holds six values, -0.525 in column 6.
  const int row7 = testing::find_prefix(lines, "   7   V7,F1  ");
  // Row 7 occurs in both blocks; the search returns the first, which has all six columns.
  ASSERT_GE(row7, 0);
  EXPECT_EQ(lines[row7].size(), 14u + 6 * 10);
  // Fourteen characters of row heading and five fields of ten come before column 6.
  EXPECT_EQ(lines[row7].substr(14 + 50, 10), "   -0.525 ");
  const auto zvi = r.interface_lines();
  const int record = testing::find_line(zvi, ">CORRELATIONS OF PARAMETER ESTIMATES");
  ASSERT_GE(record, 0);
  // The packed triangle goes out as a single row of 7 * 8 / 2 = 28 values.
  EXPECT_EQ(zvi[record + 1], "D" + std::string(14, ' ') + "1      28");
}

TEST(ParameterCorrelations, ContinuationAfterFiftyRows) {
  testing::ReportRun r;
  const int q = 51;
  std::vector<double> cov(q * (q + 1) / 2, 0.0);
  // Only the page layout matters here: equal variances and zero covariances, with no names passed.
  for (int i = 1; i <= q; ++i) cov[pk(i, i)] = 4.0;
  STPARA(r.run, cov.data(), nullptr, 3, 0, q);
  const auto lines = r.listing();
  const int row50 = testing::find_prefix(lines, "  50 ");
  const int cont = testing::find_line(lines, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)");
  const int row51 = testing::find_prefix(lines, "  51 ");
  ASSERT_GE(row50, 0);
  // The break falls between rows 50 and 51 of the first block.
  EXPECT_GT(cont, row50);
  EXPECT_GT(row51, cont);
  // Later blocks hold 45 rows or fewer: no further continuation.
  EXPECT_EQ(testing::find_line(lines, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)", cont + 1), -1);
}

}  // namespace
}  // namespace zav::test
