// Equations in equation form: measurement equations with their standard
// errors and statistics, continuation lines, the "^" note and the
// standardized solution with its R-squared.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/parameter_printers.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// Three dependent V's on F1 with errors E1..E3:
//   V1 = 0.9*F1 + E1 (free Gamma 1, se 0.08)
//   V2 = 1.0 F1 + E2 (fixed)
//   V3 = -0.5*F1 + E3 (free Gamma 2, se -1: a function of others)
// Four free Phi parameters come first in the parameter vector.
struct ThreeIndicators {
  std::string labels = "VISPERC CUBES   LOZENGESVISUAL  ";
  std::int32_t vlist[3] = {1, 2, 3};
  std::int32_t flist[1] = {1};
  // ISG, 3 x 4 column-major: F1, E1, E2, E3.
  std::int32_t isg[12] = {1, -1, 2, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  std::int32_t isb[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  double gamr[2] = {0.9, -0.5};
  double gamr1[1] = {0.0};
  double betr[1] = {0.0};
  double betr1[1] = {0.0};
  std::vector<double> se = {0.1, 0.1, 0.1, 0.1, 0.08, -1.0};
  std::vector<double> z = {1.0, 1.0, 1.0, 1.0, 0.9 / 0.08, 0.0};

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
    in.isg = isg;
    in.isb = isb;
    in.gamr = gamr;
    in.gamr1 = gamr1;
    in.betr = betr;
    in.betr1 = betr1;
    return in;
  }
};

void three_indicator_group(Run& run) {
  testing::one_factor_group(run, 3);
  run.BWVARS.NFPHI = 4;
  run.BWVARS.NFGAM = 2;
}

TEST(EquationPrinting, ErrorTermOrFeedbackLoop) {
  // V1, V2 with errors E1, E2 (independent positions 1 and 2).
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 2;
  b.NE = 2;
  b.M = 2;
  b.N = 2;
  b.DVLIST[0] = 1;
  b.DVLIST[1] = 2;
  b.ELIST[0] = 1;
  b.ELIST[1] = 2;
  const std::int32_t isg[4] = {-1, 0, 0, -1};
  const std::int32_t one_way[4] = {0, 1, 0, 0};  // V2 on V1
  const std::int32_t loop[4] = {0, 1, 2, 0};     // V2 on V1 and V1 on V2
  EXPECT_EQ(GTIRSQ(r.run, 1, isg, one_way), 1);
  EXPECT_EQ(GTIRSQ(r.run, 2, isg, one_way), 2);
  EXPECT_EQ(GTIRSQ(r.run, 1, isg, loop), -1);
  EXPECT_EQ(GTIRSQ(r.run, 2, isg, loop), -1);
}

TEST(EquationPrinting, MeasurementEquationsWithStatistics) {
  ReportRun r;
  three_indicator_group(r.run);
  ThreeIndicators m;
  PRIEQU(r.run, m.input(2), 0);
  const auto lines = r.listing();
  EXPECT_TRUE(testing::in_order(lines, {"  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS",
                                        "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @."}));
  // p = 2, d = 3: fields at 17 and 31 (T = 14), decimal points at 19, 33.
  const int k = testing::find_prefix(lines, " VISPERC =V1");
  ASSERT_GE(k, 0);
  ASSERT_LT(k + 8, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[k], " VISPERC =V1  =    .900*F1    + 1.000 E1  ");
  EXPECT_EQ(lines[k + 1], std::string(19, ' ') + ".080" + std::string(15, ' '));
  // 0.9 / 0.08 = 11.25.
  EXPECT_EQ(lines[k + 2], std::string(17, ' ') + "11.250@" + std::string(14, ' '));
  EXPECT_EQ(lines[k + 3], " ");
  EXPECT_EQ(lines[k + 4], " CUBES   =V2  =   1.000 F1    + 1.000 E2  ");
  EXPECT_EQ(lines[k + 5], std::string(38, ' '));
  EXPECT_EQ(lines[k + 8], " LOZENGES=V3  =   -.500*F1    + 1.000 E3  ");
  // The free Gamma without a standard error: "^" at the decimal point.
  EXPECT_EQ(lines[k + 9], std::string(19, ' ') + "^" + std::string(18, ' '));
  EXPECT_EQ(lines[k + 10], std::string(38, ' '));
  EXPECT_TRUE(testing::in_order(lines, {"", " ^ STANDARD ERRORS ARE NOT CALCULATED FOR",
                                        "   PARAMETERS WHICH ARE FUNCTIONS OF OTHER PARAMETERS."}));
}

TEST(EquationPrinting, ThresholdAndNoConstructEquations) {
  // A statistic of exactly 1.96 is not marked; mode 1 of a model without
  // dependent F's prints only its heading.
  ReportRun r;
  three_indicator_group(r.run);
  ThreeIndicators m;
  m.z[4] = 1.96;
  m.se[5] = 1.0;
  m.z[5] = -0.5;
  PRIEQU(r.run, m.input(1), 0);
  PRIEQU(r.run, m.input(1), 1);
  const auto lines = r.listing();
  const int k = testing::find_prefix(lines, " VISPERC =V1");
  ASSERT_GE(k, 0);
  // p = 1: fields at 17 and 30 (T = 13), points at 18 and 31.
  EXPECT_EQ(lines[k], " VISPERC =V1  =   .900*F1    +1.000 E1  ");
  EXPECT_EQ(lines[k + 2], std::string(17, ' ') + "1.960" + std::string(14, ' '));
  const int v3 = testing::find_prefix(lines, " LOZENGES=V3");
  ASSERT_GE(v3, 0);
  EXPECT_EQ(lines[v3 + 1], std::string(17, ' ') + "1.000" + std::string(14, ' '));
  EXPECT_EQ(lines[v3 + 2], std::string(17, ' ') + "-.500" + std::string(14, ' '));
  EXPECT_EQ(testing::find_prefix(lines, " ^ STANDARD"), -1);
  EXPECT_GE(testing::find_line(lines, "  CONSTRUCT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS "), 0);
}

TEST(EquationPrinting, RobustStatisticsInParentheses) {
  // Robust se .3, robust z .9 / .3 = 3.0: printed with d - 1 = 2 decimals
  // and "@" just inside the closing parenthesis; both lines to column 80.
  ReportRun r;
  three_indicator_group(r.run);
  ThreeIndicators m;
  std::vector<double> rse = {0.1, 0.1, 0.1, 0.1, 0.3, 0.5}, rz = {1.0, 1.0, 1.0, 1.0, 3.0, -1.0};
  ParameterPrintInput in = m.input(2);
  in.rse = rse.data();
  in.rz = rz.data();
  in.robust = true;
  PRIEQU(r.run, in, 0);
  const auto lines = r.listing();
  const int k = testing::find_prefix(lines, " VISPERC =V1");
  ASSERT_GE(k, 0);
  ASSERT_LT(k + 5, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[k + 3], std::string(15, ' ') + "(   .300)" + std::string(56, ' '));
  EXPECT_EQ(lines[k + 4], std::string(15, ' ') + "(  3.00@)" + std::string(56, ' '));
  EXPECT_EQ(lines[k + 5], " ");

  // With no decimals the "@" takes the place of the decimal point.
  ReportRun r0;
  three_indicator_group(r0.run);
  r0.run.PRTINF.JDIGIT = 0;
  PRIEQU(r0.run, in, 0);
  const auto lines0 = r0.listing();
  const int k0 = testing::find_prefix(lines0, " VISPERC =V1");
  ASSERT_GE(k0, 0);
  ASSERT_LT(k0 + 4, static_cast<int>(lines0.size()));
  EXPECT_EQ(lines0[k0 + 4], std::string(15, ' ') + "(  3@)" + std::string(59, ' '));
}

TEST(EquationPrinting, SixthTermWrapsWithItsSignAtSixteen) {
  // V1 = 0.1*V2 + 0.2*V3 + 0.3*V4 + 0.4*V5 - 0.5*V6 + E1: at 80 columns with
  // p = 1 and d = 3 a line holds (79 - 14) div 13 = 5 terms.
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 1;
  b.NIV = 5;
  b.NE = 1;
  b.M = 1;
  b.N = 6;
  b.DVLIST[0] = 1;
  for (int k = 0; k < 5; ++k) b.IVLIST[k] = k + 2;
  b.ELIST[0] = 1;
  b.NFGAM = 5;
  std::string labels = "Y       X2      X3      X4      X5      X6      ";
  std::int32_t vlist[6] = {1, 2, 3, 4, 5, 6};
  std::int32_t isg[6] = {1, 2, 3, 4, 5, -1};
  std::int32_t isb[1] = {0};
  double gamr[5] = {0.1, 0.2, 0.3, 0.4, -0.5};
  double none[1] = {0.0};
  std::vector<double> se(5, 0.1), z = {1.0, 2.0, 3.0, 4.0, 5.0};
  ParameterPrintInput in;
  in.p = 1;
  in.labels = labels.data();
  in.vlist = vlist;
  in.nv = 6;
  in.se = se.data();
  in.z = z.data();
  in.isg = isg;
  in.isb = isb;
  in.gamr = gamr;
  in.gamr1 = none;
  in.betr = none;
  in.betr1 = none;
  PRIEQU(r.run, in, 0);
  const auto lines = r.listing();
  const int k = testing::find_prefix(lines, " Y       =V1");
  ASSERT_GE(k, 0);
  EXPECT_EQ(lines[k], " Y       =V1  =   .100*V2    + .200*V3    + .300*V4    + .400*V5    - .500*V6  ");
  EXPECT_EQ(lines[k + 1], std::string(18, ' ') + ".100" + std::string(9, ' ') + ".100" + std::string(9, ' ') +
                              ".100" + std::string(9, ' ') + ".100" + std::string(9, ' ') + ".100" + " ");
  EXPECT_EQ(lines[k + 2], std::string(17, ' ') + "1.000" + std::string(8, ' ') + "2.000@" +
                              std::string(7, ' ') + "3.000@" + std::string(7, ' ') + "4.000@" +
                              std::string(7, ' ') + "5.000@");
  EXPECT_EQ(lines[k + 3], " ");
  // The continuation line: the sixth term, the fixed 1.0 of E1, signed at 16.
  EXPECT_EQ(lines[k + 4], std::string(16, ' ') + "+1.000 E1  ");
}

TEST(EquationPrinting, StandardizedSolutionWithRSquared) {
  // V1 = 0.9*F1 + E1 with Var(F1) = 1, Var(E1) = 0.19, so sd(V1) = 1:
  // standardized .900 and sqrt(.19) = .43589, R-squared 1 - .19 = .810.
  // V2 = 1.0 F1 + E2 with Var(E2) = 3, sd(V2) = 2: .500 and sqrt(3)/2 =
  // .86603, R-squared .250. V3's error variance is negative: "&" and 1.000.
  ReportRun r;
  three_indicator_group(r.run);
  ThreeIndicators m;
  const double sd_dep[3] = {1.0, 2.0, 1.0};
  const double sd_ind[4] = {1.0, std::sqrt(0.19), std::sqrt(3.0), -0.1};
  const double rsq[3] = {0.81, 0.25, 0.0};
  ParameterPrintInput in = m.input(1);
  in.sd_dep = sd_dep;
  in.sd_ind = sd_ind;
  in.rsquared = rsq;
  PRIEQU(r.run, in, 2);
  const auto lines = r.listing();
  EXPECT_GE(testing::find_line(lines, "  STANDARDIZED SOLUTION:" + std::string(46, ' ') + "R-SQUARED"), 0);
  const int k = testing::find_prefix(lines, " VISPERC =V1");
  ASSERT_GE(k, 0);
  // R-squared at positions 74..79 (columns 75..80): ".810" in columns 76..79.
  const std::string v1 = " VISPERC =V1  =   .900*F1    + .436 E1";
  EXPECT_EQ(lines[k], v1 + std::string(75 - v1.size(), ' ') + ".810 ");
  const std::string v2 = " CUBES   =V2  =   .500 F1    + .866 E2";
  EXPECT_EQ(lines[k + 1], v2 + std::string(75 - v2.size(), ' ') + ".250 ");
  // V3: -0.5 * 1 / 1 = -.500; the error term 0.1 / 1 = .100 marked "&".
  const std::string v3 = " LOZENGES=V3  =  -.500*F1    + .100&E3";
  EXPECT_EQ(lines[k + 2], v3 + std::string(74 - v3.size(), ' ') + "1.000 ");
  EXPECT_EQ(lines[k + 2].size(), 80u);
  // R-squared 1.0 differs from the corrected 0.0: the corrected table.
  EXPECT_TRUE(
      testing::in_order(lines, {" ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS:",
                                " SQUARED CORRELATIONS BETWEEN DEPENDENT VARIABLES AND PREDICTORS", "",
                                " VISPERC =V1   0.810", " CUBES   =V2   0.250", " LOZENGES=V3   0.000"}));
}

}  // namespace
}  // namespace zav
