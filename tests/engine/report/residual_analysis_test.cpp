// The residual section: the histogram classes and scale, the cells of the
// largest residuals, the reversed Singleton sort, the list layouts, and
// CFA4's whole section at R's ML estimates (residuals S - Sigma computed
// here from those estimates).
#include "report/residual_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "../robust/robust_fixture.h"
#include "platform/edits.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::find_prefix;
using testing::in_order;
using testing::pk;
using testing::ReportRun;

using testing::rtrim;

// Measured variables V1..Vp, all dependent.
void measured_group(Run& run, int p) {
  testing::one_factor_group(run, p);
  run.BWVARS.IANALY = 0;
}

TEST(ResidualAnalysis, ClassesAndAverages) {
  // Residuals -0.5, 0.5 (off-diagonal), 0.0: classes 2, 12 and 7; the
  // averages 1/3 over all three and 0.5 over the one off-diagonal element.
  ReportRun r;
  const double R[3] = {-0.5, 0.5, 0.0};
  std::int32_t classes[12];
  DIAGON(r.run, R, 2, 2, classes, 1);
  const std::int32_t expected[12] = {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(classes[c], expected[c]) << "class " << c + 1;
  DIAGON(r.run, R, 2, 2, classes, 0);
  EXPECT_TRUE(in_order(
      r.listing(),
      {std::string(8, ' ') + "             AVERAGE ABSOLUTE STANDARDIZED RESIDUAL =" + "         0.3333",
       std::string(8, ' ') + "AVERAGE OFF-DIAGONAL ABSOLUTE STANDARDIZED RESIDUAL =" + "         0.5000",
       std::string(8, ' ') + "                          AVERAGE ABSOLUTE RESIDUAL =" + "         0.3333"}));
  // One variable: the class only, no averages.
  ReportRun one;
  const double single[1] = {0.05};
  DIAGON(one.run, single, 1, 1, classes, 1);
  EXPECT_EQ(classes[6], 1);
  EXPECT_EQ(find_prefix(one.listing(), "        "), -1);
}

TEST(ResidualAnalysis, HistogramScale) {
  struct Row {
    int largest, unit, tallest;
  };
  // u = largest div 20, plus 1 when twice the remainder reaches it.
  const Row rows[] = {{20, 1, 20}, {21, 2, 11}, {39, 2, 20}, {3, 1, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.largest);
    ReportRun r;
    std::int32_t classes[12] = {};
    classes[6] = row.largest;
    classes[8] = 1;
    PLTRES(r.run, classes);
    const auto lines = r.listing();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(rtrim(lines.back()).substr(45), " EACH \"*\" REPRESENTS" + edit_I(row.unit, 5) + " RESIDUALS");
    // Class 7's bar: "*" at position 25 (record column 27) on its levels.
    int marks = 0;
    for (const auto& l : lines)
      if (l.size() > 26 && l[26] == '*') ++marks;
    EXPECT_EQ(marks, row.tallest);
    EXPECT_EQ(lines[21].substr(47),
              std::string(10, ' ') + "TOTAL  " + edit_I(row.largest + 1, 8) + " 100.00%");
  }
}

TEST(ResidualAnalysis, CellsOfTheLargestResiduals) {
  struct Row {
    int row, column;
    const char* cell;
    char separator;
    const char* printed;
  };
  const Row rows[] = {{2, 1, "V2, V1  ", ' ', "V2,  V1"},
                      {12, 3, "V12,V3  ", ' ', "V12, V3"},
                      {999, 3, "V999V3  ", ',', "V999,V3"},
                      {4, 4, "V4, V4  ", ' ', "V4,  V4"}};
  for (const Row& r : rows) {
    char cell[8];
    char separator = 'x';
    residual_cell(r.row, r.column, cell, separator);
    EXPECT_EQ(std::string(cell, 8), r.cell);
    EXPECT_EQ(separator, r.separator);
    EXPECT_EQ(rtrim(std::string(cell, 4) + separator + std::string(cell + 4, 4)), r.printed);
  }
}

TEST(ResidualAnalysis, SortByDecreasingAbsoluteValue) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 3, 11, 12, 13, 40, 300}) {
    SCOPED_TRACE(n);
    std::vector<double> x(n);
    for (double& v : x) v = u(gen);
    std::vector<std::int32_t> idx(n);
    SRTABS(n, x.data(), idx.data());
    std::vector<int> expected(n);
    for (int k = 0; k < n; ++k) expected[k] = k + 1;
    std::sort(expected.begin(), expected.end(),
              [&](int a, int b) { return std::fabs(x[a - 1]) > std::fabs(x[b - 1]); });
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.end()), expected);
  }
  // Equal absolute values all stay in the list.
  std::vector<double> ties(30, 0.25);
  for (int k = 0; k < 30; k += 3) ties[k] = -0.25;
  std::vector<std::int32_t> idx(30);
  SRTABS(30, ties.data(), idx.data());
  std::vector<std::int32_t> sorted(idx);
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 30; ++k) EXPECT_EQ(sorted[k], k + 1);
}

TEST(ResidualAnalysis, OneAndTwoColumnLists) {
  struct Row {
    int p;
    std::size_t two_entry_rows, rows;
  };
  // e = 3: one column of 3; e = 15: rows 1-5 with entries 11-15, rows
  // 6-10 alone; e = 21: two full columns of 10.
  const Row rows[] = {{2, 0, 3}, {5, 5, 10}, {6, 10, 10}};
  for (const Row& t : rows) {
    SCOPED_TRACE(t.p);
    ReportRun r;
    const int e = t.p * (t.p + 1) / 2;
    std::vector<double> R(e);
    for (int k = 0; k < e; ++k) R[k] = (k % 2 ? -1.0 : 1.0) * (k + 1) / 100.0;
    std::vector<std::int32_t> codes(t.p);
    for (int k = 0; k < t.p; ++k) codes[k] = k + 1;
    LARGE(r.run, R.data(), t.p, codes.data());
    const auto lines = r.listing();
    const int head = find_line(lines, "  LARGEST STANDARDIZED RESIDUALS:");
    ASSERT_GE(head, 0);
    const std::string h = "      NO.    PARAMETER   ESTIMATE";
    EXPECT_EQ(lines[head + 2], t.two_entry_rows > 0 || e > 10 ? h + h : h);
    ASSERT_EQ(lines.size(), head + 4 + t.rows);
    std::size_t two = 0;
    for (std::size_t k = head + 4; k < lines.size(); ++k) two += lines[k].size() == 66u;
    EXPECT_EQ(two, t.two_entry_rows);
    // The largest first: entry e (value e/100), row p, column p.
    const std::string v = "V" + std::to_string(t.p);
    EXPECT_EQ(lines[head + 4].substr(0, 33),
              "       1     " + v + ",  " + v + "  " + edit_F((e % 2 ? 1.0 : -1.0) * e / 100.0, 11, 3));
  }
}

// CFA4 at R's ML estimates: S is a correlation matrix, so the
// standardized residuals are the residuals themselves.
TEST(ResidualAnalysis, Cfa4Section) {
  ReportRun r;
  r.open_interface();
  measured_group(r.run, 4);
  const std::vector<double> S = testing::cfa4_S(), Sigma = testing::cfa4_Sigma();
  std::vector<double> D(10), residual(10);
  for (int k = 0; k < 10; ++k) {
    D[k] = Sigma[k] - S[k];
    residual[k] = S[k] - Sigma[k];
  }
  const std::string labels = "V1      V2      V3      V4      ";
  ResidualInput in;
  in.labels = labels.data();
  in.S = S.data();
  std::vector<double> work(10);
  RESID(r.run, in, D.data(), work.data());
  for (int k = 0; k < 10; ++k) {
    EXPECT_DOUBLE_EQ(D[k], Sigma[k] - S[k]);  // restored
    EXPECT_NEAR(work[k], residual[k], 1e-12);
  }
  // The averages over the ten and over the six off-diagonal residuals.
  double all = 0.0, off = 0.0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= i; ++j) {
      all += std::fabs(residual[pk(i, j)]) / 10.0;
      if (i != j) off += std::fabs(residual[pk(i, j)]) / 6.0;
    }
  const auto lines = r.listing();
  EXPECT_TRUE(in_order(
      lines,
      {"  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :",
       std::string(8, ' ') + "                          AVERAGE ABSOLUTE RESIDUAL =" + edit_F(all, 15, 4),
       std::string(8, ' ') + "             AVERAGE OFF-DIAGONAL ABSOLUTE RESIDUAL =" + edit_F(off, 15, 4),
       "  STANDARDIZED RESIDUAL MATRIX:",
       std::string(8, ' ') + "             AVERAGE ABSOLUTE STANDARDIZED RESIDUAL =" + edit_F(all, 15, 4),
       "  LARGEST STANDARDIZED RESIDUALS:", "      NO.    PARAMETER   ESTIMATE",
       "       1     V4,  V3        0.298", "  DISTRIBUTION OF STANDARDIZED RESIDUALS"}));
  // Classes: nine residuals in [-0.1, 0.1), V4,V3 (0.298) in class 9.
  // A class line: the legend from record column 50, the count in 67-72.
  const int plot = find_line(lines, "  DISTRIBUTION OF STANDARDIZED RESIDUALS");
  int in67 = 0, in9 = 0, total = -1;
  for (int k = plot; k < static_cast<int>(lines.size()); ++k) {
    const std::string& l = lines[k];
    if (l.find("TOTAL") != std::string::npos) total = k;
    if (l.size() != 80 || l.back() != '%' || l.find("TOTAL") != std::string::npos) continue;
    const int count = std::stoi(l.substr(66, 6));
    if (l[49] == '9') in9 += count;
    if (l[49] == '6' || l[49] == '7') in67 += count;
  }
  EXPECT_EQ(in67, 9);
  EXPECT_EQ(in9, 1);
  ASSERT_GE(total, 0);
  EXPECT_EQ(lines[total].substr(47), "          TOTAL        10 100.00%");
  EXPECT_EQ(rtrim(lines.back()).substr(45), " EACH \"*\" REPRESENTS    1 RESIDUALS");
  // Records: the residual matrix, the averages, the largest residuals.
  const auto zvi = r.interface_lines();
  EXPECT_TRUE(
      in_order(zvi, {">" + std::string("RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :") + std::string(7, ' '),
                     ">AVERAGE ABSOLUTE  COVARIANCE  RESIDUALS AND AVERAGE OFF-DIAGONAL",
                     ">STANDARDIZED RESIDUAL MATRIX:" + std::string(17, ' '),
                     ">AVERAGE ABSOLUTE STANDARDIZED RESIDUALS AND AVERAGE OFF-DIAGONAL",
                     ">LARGEST STANDARDIZED RESIDUALS:", ">PARAMETERS FOR LARGEST RESIDUALS"}));
  const int cells = find_line(zvi, ">PARAMETERS FOR LARGEST RESIDUALS");
  EXPECT_EQ(zvi[cells + 2].substr(0, 8), "V4, V3  ");
}

}  // namespace
}  // namespace zav
