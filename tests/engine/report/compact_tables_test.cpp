// Compact parameter tables: one parameter a line with B, BETA, S.E., Z and
// the equation's R-squared; variances and covariances with correlations.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/parameter_printers.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// The record of positions 1..length holding the given texts (position k is
// column k + 1).
std::string record(int length, const std::vector<std::pair<int, std::string>>& texts) {
  std::string s(static_cast<std::size_t>(length) + 1, ' ');
  for (const auto& [at, text] : texts) s.replace(at, text.size(), text);
  return s;
}

// V1..V3 on F1 with errors E1..E3; independent positions F1, E1, E2, E3.
struct Model {
  std::string labels = "VISPERC CUBES   LOZENGESVISUAL  ";
  std::int32_t vlist[3] = {1, 2, 3};
  std::int32_t flist[1] = {1};
  std::int32_t isg[12] = {1, -1, 2, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  std::int32_t isb[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Packed Phi: F1 free 1, E1 2, E2 3, E3 4; (E2, E1) covariance free 5.
  std::int32_t isp[10] = {1, 0, 2, 0, 5, 3, 0, 0, 0, 4};
  double phir[5] = {1.0, 0.551, 0.75, -0.2, 0.064};
  double gamr[2] = {0.901, 0.5};
  double none[1] = {0.0};
  // Phi 1..5, Gamma 6..7; z = estimate / se.
  std::vector<double> se = {-1.0, 0.114, 0.1, 0.05, 0.032, 0.081, 0.5};
  std::vector<double> z = {0.0, 0.551 / 0.114, 7.5, -4.0, 2.0, 0.901 / 0.081, 1.0};
  double sd_dep[3] = {1.0, 1.0, 1.0};
  double sd_ind[4] = {0.8, 0.6, 0.4, 0.3};
  double rsq[3] = {0.64, 0.0, 0.0};

  ParameterPrintInput input() {
    ParameterPrintInput in;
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
    in.sd_dep = sd_dep;
    in.sd_ind = sd_ind;
    in.rsquared = rsq;
    return in;
  }
};

void group(Run& run) {
  testing::one_factor_group(run, 3);
  run.BWVARS.NFPHI = 5;
  run.BWVARS.NFGAM = 2;
}

TEST(CompactTables, EquationBlocksWithBetaAndRSquared) {
  ReportRun r;
  group(r.run);
  Model m;
  CompactWidths w;
  w.z = 2;
  PRIZAV(r.run, m.input(), w);
  const auto lines = r.listing();
  // w_B = 1, w_S = 1, w_Z = 2, d = 3: BETA at 34, S.E. at 40, Z at 47,
  // R-SQUARED at 56 and the line end at 60.
  EXPECT_TRUE(testing::in_order(
      lines, {"  PARAMETER ESTIMATES (B) WITH STANDARD ERRORS AND TEST STATISTICS (Z)",
              "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", " ", record(132, {{57, "R-"}}),
              record(132, {{1, "DEP.VAR.      PREDICTOR   B      BETA   S.E.    Z    SQUARED"}}),
              " " + std::string(60, '-')}));
  const int k = testing::find_prefix(lines, " V1  (VISPERC )");
  ASSERT_GE(k, 0);
  ASSERT_LT(k + 5, static_cast<int>(lines.size()));
  // R-squared 1 - .6 * .6 = .640, ending at column 61.
  EXPECT_EQ(lines[k], record(60, {{1, "V1  (VISPERC )"}, {57, ".640"}}));
  // BETA .901 * .8 / 1 = .7208; z = .901 / .081 = 11.1235.
  EXPECT_EQ(lines[k + 1], record(53, {{11, "F1  (VISUAL  )  .901*   .721  .081  11.123@"}}));
  EXPECT_EQ(lines[k + 2], record(39, {{11, "E1  (VISPERC ) 1.000    .600"}}));
  // Two predictor lines: no blank line; V2 = 1.0 F1 + E2, BETA .800 and
  // R-squared 1 - .4 * .4 = .840
  // differs from the corrected 0: the corrected table follows.
  EXPECT_EQ(lines[k + 3], record(60, {{1, "V2  (CUBES   )"}, {57, ".840"}}));
  EXPECT_EQ(lines[k + 4], record(39, {{11, "F1  (VISUAL  ) 1.000    .800"}}));
  EXPECT_TRUE(testing::in_order(lines, {" ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS:",
                                        " SQUARED CORRELATIONS BETWEEN DEPENDENT VARIABLES AND PREDICTORS",
                                        "", " VISPERC =V1   0.640", " CUBES   =V2   0.000"}));
}

TEST(CompactTables, SinglePredictorBlockEndsWithABlankLine) {
  // V3 keeps only its error term: R-squared 1 - .3 * .3 = .910.
  ReportRun r;
  group(r.run);
  Model m;
  m.isg[2] = 0;
  CompactWidths w;
  w.z = 2;
  PRIZAV(r.run, m.input(), w);
  const auto lines = r.listing();
  const int k = testing::find_prefix(lines, " V3  (LOZENGES)");
  ASSERT_GE(k, 0);
  ASSERT_LT(k + 2, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[k], record(60, {{1, "V3  (LOZENGES)"}, {57, ".910"}}));
  EXPECT_EQ(lines[k + 1], record(39, {{11, "E3  (LOZENGES) 1.000    .300"}}));
  EXPECT_EQ(lines[k + 2], " ");
  // V2's block has two predictor lines and no blank line after it.
  const int v2 = testing::find_prefix(lines, " V2  (CUBES   )");
  ASSERT_GE(v2, 0);
  EXPECT_EQ(v2 + 3, k);
}

TEST(CompactTables, StatisticWidthsAreCappedAtThree) {
  ReportRun r;
  group(r.run);
  Model m;
  CompactWidths w;
  w.z = 5;
  w.rz = 4;
  PRIZAV(r.run, m.input(), w);
  EXPECT_EQ(w.z, 3);
  EXPECT_EQ(w.rz, 3);
  w.z = 2;
  PRIVRS(r.run, m.input(), w);
  EXPECT_EQ(w.z, 2);
}

TEST(CompactTables, RobustColumnsAndTheirWord) {
  // All widths 1, d = 3: S.E. at 40, Z at 47, robust S.E. at 55, robust Z
  // at 62, R-SQUARED at 70, line end 74; X = 62 - 6 = 56.
  struct Case {
    int method, kind, multilevel;
    std::pair<int, std::string> word;
  };
  const Case cases[] = {{3, 2, kMultilevelNone, {58, "ROBUST"}},
                        {3, 1, kMultilevelML, {56, "Y-B ROBUST"}},
                        {4, 1, kMultilevelNone, {56, "CORRECTED AGLS"}},
                        {3, 3, kMultilevelNone, {1, ""}}};
  for (const Case& k : cases) {
    ReportRun r;
    group(r.run);
    r.run.SPECIFICATIONS.MultilevelMode = k.multilevel;
    Model m;
    std::vector<double> rse(7, 0.5), rz(7, 1.0);
    ParameterPrintInput in = m.input();
    in.robust = true;
    in.rse = rse.data();
    in.rz = rz.data();
    in.method = k.method;
    in.robust_kind = k.kind;
    CompactWidths w;
    PRIZAV(r.run, in, w);
    const auto lines = r.listing();
    EXPECT_TRUE(testing::in_order(
        lines,
        {record(132, {k.word, {71, "R-"}}),
         record(132, {{1, "DEP.VAR.      PREDICTOR   B      BETA   S.E.   Z       S.E.   Z    SQUARED"}}),
         " " + std::string(74, '-')}))
        << k.word.second;
  }
}

TEST(CompactTables, VariancesAndCovariancesWithCorrelations) {
  ReportRun r;
  group(r.run);
  r.run.BWVARS.HASCOV = 1;
  Model m;
  CompactWidths w;
  w.z = 2;
  PRIVRS(r.run, m.input(), w);
  const auto lines = r.listing();
  // Variances: S.E. at 34, Z at 41, end of the header at R = 50.
  EXPECT_TRUE(testing::in_order(
      lines, {"  VARIANCES OF INDEPENDENT VARIABLES",
              "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", " ", record(132, {}),
              record(132, {{24, "VARIANCE   S.E.    Z"}}), " " + std::string(47, '-'), " FACTOR"}));
  const int f = testing::find_prefix(lines, "            F1  (VISUAL  )");
  ASSERT_GE(f, 0);
  EXPECT_EQ(lines[f], record(35, {{12, "F1  (VISUAL  )1.000*"}, {35, "^"}}));
  EXPECT_EQ(lines[f + 1], " ERROR");
  EXPECT_EQ(lines[f + 2], record(47, {{12, "E1  (VISPERC ) .551*"}, {35, ".114"}, {42, "4.833@"}}));
  EXPECT_EQ(lines[f + 4], record(47, {{12, "E3  (LOZENGES)-.200*"}, {35, ".050"}, {41, "-4.000@"}}));
  EXPECT_TRUE(testing::in_order(lines, {"", " ^ STANDARD ERRORS ARE NOT CALCULATED FOR"}));
  // Covariances five positions to the right; CORR. .064 / (.6 * .4) = .2667.
  EXPECT_TRUE(testing::in_order(
      lines, {"  COVARIANCES AMONG INDEPENDENT VARIABLES",
              "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.", " ", record(132, {}),
              record(132, {{33, "COVA.  S.E.    Z      CORR."}}), " " + std::string(60, '-')}));
  const int c = testing::find_prefix(lines, "   E1,E2   (VISPERC ,CUBES   )");
  ASSERT_GE(c, 0);
  EXPECT_EQ(
      lines[c],
      record(
          60,
          {{1, "  E1,E2   (VISPERC ,CUBES   )"}, {32, ".064*"}, {40, ".032"}, {47, "2.000@"}, {57, ".267"}}));
}

}  // namespace
}  // namespace zav
