// Equations and the Phi matrix in matrix form: blocks of columns, cells
// with their standard errors, statistics and robust statistics.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/parameter_printers.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// The record of positions 1..length with the given texts (position k is
// column k + 1).
std::string record(int length, const std::vector<std::pair<int, std::string>>& texts) {
  std::string s(static_cast<std::size_t>(length) + 1, ' ');
  for (const auto& [at, text] : texts) s.replace(at, text.size(), text);
  return s;
}

// V1..V3 on F1 with errors E1..E3; independent positions F1, E1, E2, E3.
struct Indicators {
  std::string labels = "VISPERC CUBES   LOZENGESVISUAL  ";
  std::int32_t vlist[3] = {1, 2, 3};
  std::int32_t flist[1] = {1};
  // V1 = .9*F1 + E1, V2 = 1.0 F1 + E2, V3 = -.5*F1 + E3.
  std::int32_t isg[12] = {1, -1, 2, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  std::int32_t isb[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Packed Phi: F1 free 1, E1 2, E2 3, E3 4; (E2, E1) covariance free 5.
  std::int32_t isp[10] = {1, 0, 2, 0, 5, 3, 0, 0, 0, 4};
  double phir[5] = {1.0, 0.551, 0.75, -0.2, 0.064};
  double gamr[2] = {0.9, -0.5};
  double none[1] = {0.0};
  // Phi 1..5, Gamma 6..7; z = estimate / se; F1's variance and the third
  // loading have no standard error.
  std::vector<double> se = {-1.0, 0.114, 0.1, 0.05, 0.032, 0.08, -1.0};
  std::vector<double> z = {0.0, 0.551 / 0.114, 7.5, -4.0, 2.0, 0.9 / 0.08, 0.0};

  ParameterPrintInput input(int p) {
    ParameterPrintInput in;
    in.p = p;
    in.labels = labels.data();
    in.vlist = vlist;
    in.nv = 3;
    in.flist = flist;
    in.nf = 1;
    in.se = se.data();
    in.z = z.data();
    in.isp = isp;
    in.isg = isg;
    in.isb = isb;
    in.phir = phir;
    in.phir1 = none;
    in.gamr = gamr;
    in.gamr1 = none;
    in.betr = none;
    in.betr1 = none;
    return in;
  }
};

void indicator_group(Run& run) {
  testing::one_factor_group(run, 3);
  run.BWVARS.NFPHI = 5;
  run.BWVARS.NFGAM = 2;
}

TEST(MatrixForm, EquationsOfAFactorModel) {
  ReportRun r;
  indicator_group(r.run);
  Indicators m;
  PRIEQM(r.run, m.input(2));
  const auto lines = r.listing();
  EXPECT_TRUE(testing::in_order(
      lines, {"", "", "  MEASUREMENT AND CONSTRUCT EQUATIONS IN MATRIX FORM WITH STANDARD ERRORS AND",
              "  TEST STATISTICS.  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", " "}));
  // p = 2, d = 3: L = 10; F1 is the first column, the E's follow in the
  // same block because it holds only one column when they come.
  const int h = testing::find_line(
      lines, record(44, {{1, "DEP.VAR."}, {11, "VISUAL"}, {21, "  E1"}, {31, "  E2"}, {41, "  E3"}}));
  ASSERT_GE(h, 0);
  ASSERT_LT(h + 12, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[h + 1], record(27, {{1, "VISPERC"}, {13, ".900*"}, {22, "1.000"}}));
  EXPECT_EQ(lines[h + 2], record(27, {{13, ".080"}}));
  EXPECT_EQ(lines[h + 3], record(27, {{11, "11.250@"}}));  // .9 / .08
  EXPECT_EQ(lines[h + 4], " ");
  EXPECT_EQ(lines[h + 5], record(37, {{1, "CUBES"}, {12, "1.000"}, {32, "1.000"}}));
  EXPECT_EQ(lines[h + 9], record(47, {{1, "LOZENGES"}, {12, "-.500*"}, {42, "1.000"}}));
  EXPECT_EQ(lines[h + 10], record(47, {{13, "^"}}));
  EXPECT_TRUE(testing::in_order(lines, {"", " ^ STANDARD ERRORS ARE NOT CALCULATED FOR",
                                        "   PARAMETERS WHICH ARE FUNCTIONS OF OTHER PARAMETERS."}));
}

TEST(MatrixForm, BetaColumnRobustStatisticsAndTheErrorBlock) {
  // V2 = .5*V1 + E2, V3 = .4*V2 + E3: V2 is a Beta column (V3 uses it), V3
  // is none. Two columns before the E's: the E's start a new block.
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NIV = 1;
  b.NDV = 2;
  b.NE = 2;
  b.M = 2;
  b.N = 3;
  b.IVLIST[0] = 1;
  b.DVLIST[0] = 2;
  b.DVLIST[1] = 3;
  b.ELIST[0] = 2;
  b.ELIST[1] = 3;
  b.NFPHI = 3;
  b.NFGAM = 1;
  b.NFBET = 1;
  std::string labels = "X1      Y2      Y3      ";
  std::int32_t vlist[3] = {1, 2, 3};
  std::int32_t isg[6] = {1, 0, -1, 0, 0, -1};  // columns V1, E2, E3
  std::int32_t isb[4] = {0, 1, 0, 0};          // (V3, V2)
  double gamr[1] = {0.5}, betr[1] = {0.4}, none[1] = {0.0};
  std::vector<double> se = {0.1, 0.1, 0.1, 0.25, 0.1}, z = {1.0, 1.0, 1.0, 2.0, 4.0};
  std::vector<double> rse = {0.1, 0.1, 0.1, 0.5, 0.1}, rz = {1.0, 1.0, 1.0, 1.0, 4.0};
  ParameterPrintInput in;
  in.p = 1;
  in.labels = labels.data();
  in.vlist = vlist;
  in.nv = 3;
  in.se = se.data();
  in.z = z.data();
  in.rse = rse.data();
  in.rz = rz.data();
  in.robust = true;
  in.isg = isg;
  in.isb = isb;
  in.gamr = gamr;
  in.gamr1 = none;
  in.betr = betr;
  in.betr1 = none;
  PRIEQM(r.run, in);
  const auto lines = r.listing();
  // p = 1, d = 3: L = 9, fields at 11 and 20, headings at 10 and 19.
  const int h = testing::find_line(lines, record(26, {{1, "DEP.VAR."}, {10, "X1"}, {19, "Y2"}}));
  ASSERT_GE(h, 0);
  ASSERT_LT(h + 14, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[h + 1], record(16, {{1, "Y2"}, {12, ".500*"}}));
  EXPECT_EQ(lines[h + 2], record(16, {{12, ".250"}}));
  EXPECT_EQ(lines[h + 3], record(16, {{11, "2.000@"}}));  // .5 / .25
  EXPECT_EQ(lines[h + 4], record(16, {{9, "(  .500)"}}));
  EXPECT_EQ(lines[h + 5], record(16, {{9, "( 1.000)"}}));  // .5 / .5
  EXPECT_EQ(lines[h + 6], " ");
  EXPECT_EQ(lines[h + 7], record(25, {{1, "Y3"}, {21, ".400*"}}));
  EXPECT_EQ(lines[h + 8], record(25, {{21, ".100"}}));
  EXPECT_EQ(lines[h + 9], record(25, {{20, "4.000@"}}));
  EXPECT_EQ(lines[h + 10], record(25, {{18, "(  .100)"}}));
  // The significant robust statistic: "@" in place of ")".
  EXPECT_EQ(lines[h + 11], record(25, {{18, "( 4.000@"}}));
  const int c = testing::find_line(lines, "  MEASUREMENT AND CONSTRUCT EQUATIONS (CONTINUED)", h);
  ASSERT_GE(c, 0);
  const int h2 = testing::find_line(lines, record(22, {{1, "DEP.VAR."}, {10, "  E2"}, {19, "  E3"}}), c);
  ASSERT_GE(h2, 0);
  EXPECT_EQ(lines[h2 + 1], record(16, {{1, "Y2"}, {11, "1.000"}}));
  EXPECT_EQ(lines[h2 + 7], record(25, {{1, "Y3"}, {20, "1.000"}}));
}

TEST(MatrixForm, LowerTriangleOfPhi) {
  ReportRun r;
  indicator_group(r.run);
  Indicators m;
  PRIVRM(r.run, m.input(1));
  const auto lines = r.listing();
  EXPECT_TRUE(testing::in_order(
      lines, {"  VARIANCE/COVARIANCE MATRIX OF INDEPENDENT VARIABLES WITH STANDARD ERRORS AND",
              "  TEST STATISTICS.  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", " "}));
  // p = 1, d = 3: L = 9, headings at 10, 19, 28, 37, printed to 44.
  const int h =
      testing::find_line(lines, record(44, {{10, "VISUAL"}, {19, "  E1"}, {28, "  E2"}, {37, "  E3"}}));
  ASSERT_GE(h, 0);
  ASSERT_LT(h + 12, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[h + 1], record(16, {{1, "VISUAL"}, {11, "1.000*"}}));
  EXPECT_EQ(lines[h + 2], record(16, {{12, "^"}}));
  EXPECT_EQ(lines[h + 5], record(25, {{3, "E1"}, {21, ".551*"}}));
  EXPECT_EQ(lines[h + 7], record(25, {{20, "4.833@"}}));  // .551 / .114
  // E2's row: the covariance with E1 (.064 / .032 = 2) and its variance.
  EXPECT_EQ(lines[h + 9], record(34, {{3, "E2"}, {21, ".064*"}, {30, ".750*"}}));
  EXPECT_EQ(lines[h + 10], record(34, {{21, ".032"}, {30, ".100"}}));
  EXPECT_EQ(lines[h + 11], record(34, {{20, "2.000@"}, {29, "7.500@"}}));
  EXPECT_TRUE(testing::in_order(lines, {"", " ^ STANDARD ERRORS ARE NOT CALCULATED FOR"}));
}

}  // namespace
}  // namespace zav
