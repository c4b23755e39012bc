// Satorra-Zavezed robust statistics of the elliptical methods (ELS, EGLS,
// ERLS with ROBUST) of one group's covariance structure of complete raw
// data, as zavcalc prints and records them after the elliptical pass.
//
// Expected numbers: elliptical_robust_reference.py (plain python beside
// this file) on hs9_cfa_robust.zav's model and hs9.dat: Mardia's kappa
// 0.04637284, its own fit of Browne's elliptical function (W = I, S^-1 or
// Sigma^-1 at the estimates), the elliptical weight of the moments
// a W_A - delta w w' (the inverse of their elliptical covariance), Gamma
// of divisor N, U = W - W Delta (Delta'W Delta)^-1 Delta'W; the scaled
// chi-square T df / tr(U Gamma) (24 df; 25 under (V2,F1) = (V3,F1), which
// the script fits with Delta's two columns summed), the adjusted one
// T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U Gamma)^2) df
// (rounded), the residual-based statistic of Gamma^-1, the independence
// model's tr(U0 Gamma) in the elliptical weight of diag(S)^-1 (I for
// ELS), and the sandwich's standard errors with the divisor N - 1. The
// elliptical chi-squares of EGLS and ERLS are the script's (N - 1) F;
// ELS's is the engine's LS-type statistic, against which only the ratios
// are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct EllipticalCase {
  const char* method;
  bool tied;  // (V2,F1) = (V3,F1): 25 df
  double T;   // (N - 1) F at the estimates; 0: not checked
  double trace, trace2, residual, independence_trace;
  double se[21];  // F2,F1, F3,F1, F3,F2, E1..E9, the loadings of V1..V9
};

const EllipticalCase kCases[] = {
    {"ERLS",
     false,
     77.50330644,
     24.03335054,
     28.95119819,
     82.68284447,
     39.78599292,
     {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463, 0.08470184, 0.05008490,
      0.05814051, 0.04633510, 0.07874899, 0.07439286, 0.06805974, 0.09298805, 0.07509683,
      0.06752239, 0.06102738, 0.05461580, 0.05814613, 0.06683226, 0.06531539, 0.05903885}},
    {"EGLS",
     false,
     73.19967135,
     23.85438689,
     26.74942608,
     83.56242922,
     39.78599292,
     {0.08284435, 0.07892059, 0.07452158, 0.12337233, 0.09975131, 0.07406576, 0.04729872,
      0.05183365, 0.04498852, 0.07143804, 0.06732261, 0.06374162, 0.09231623, 0.07338801,
      0.06921534, 0.06168878, 0.05564481, 0.05889748, 0.06411259, 0.06285272, 0.05494911}},
    {"ELS",
     false,
     0.0,
     18.25249907,
     25.04862620,
     80.05178583,
     64.58717956,
     {0.07390221, 0.07280178, 0.07349396, 0.17857944, 0.11518126, 0.08949525, 0.06136346,
      0.07129052, 0.05193790, 0.08380790, 0.08777701, 0.12018780, 0.10577050, 0.07535307,
      0.07258691, 0.06177953, 0.05762800, 0.06304381, 0.07800949, 0.07118216, 0.07762845}},
    {"EGLS",
     true,
     76.24770091,
     24.49591115,
     27.36031203,
     93.76210898,
     39.78599292,
     {0.08840331, 0.08396568, 0.07483296, 0.12487228, 0.09982932, 0.06834934, 0.04737175,
      0.05208595, 0.04497961, 0.07178169, 0.06832574, 0.06395939, 0.09631535, 0.05746656,
      0.05746656, 0.06140331, 0.05491832, 0.05853797, 0.06473761, 0.06298278, 0.05597035}},
    {"ERLS",
     true,
     79.37112239,
     24.68600536,
     29.79061314,
     92.57344454,
     39.78599292,
     {0.07278866, 0.07338457, 0.07465204, 0.13984401, 0.10872662, 0.07508425, 0.05011185,
      0.05806990, 0.04632955, 0.07882019, 0.07465363, 0.06829320, 0.09392512, 0.05637876,
      0.05637876, 0.06103587, 0.05459484, 0.05815906, 0.06691118, 0.06542932, 0.05915946}},
};

// |printed - expected| within 1e-4 relative or half the printed unit.
void expect_printed(double printed, double expected, double half_unit) {
  EXPECT_LE(std::fabs(printed - expected), std::max(1e-4 * std::fabs(expected), half_unit))
      << printed << " against " << expected;
}

class EllipticalRobust : public Zavcalc {};

TEST_F(EllipticalRobust, Hs9GivesTheScriptsStatistics) {
  write("hs9.dat", slurp("hs9.dat"));
  for (const EllipticalCase& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + (c.tied ? " tied" : ""));
    const double df = c.tied ? 25.0 : 24.0;
    std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;",
                            std::string("METHOD=") + c.method + ",ROBUST;");
    text =
        edit(text, "/TECHNICAL\n",
             std::string(c.tied ? "/CONSTRAINTS\n (V2,F1)=(V3,F1);\n" : "") + "/PRINT\n ZVI;\n/TECHNICAL\n");
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
    // The elliptical pass's summary and its robust block after it.
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    ASSERT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const double T = printed_value(out, "  CHI-SQUARE =");
    if (c.T > 0.0) expect_printed(T, c.T, 0.5e-3);
    expect_printed(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * df / c.trace,
                   0.5e-4 + 1e-3);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    expect_printed(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                   2e-3);
    const int adjusted_df = static_cast<int>(c.trace * c.trace / c.trace2 + 0.5);
    char on[32];
    std::snprintf(on, sizeof on, " ON%6d D.F.", adjusted_df);
    EXPECT_NE(out[mv].find(on), std::string::npos) << out[mv];
    expect_printed(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 0.5e-3);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    expect_printed(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
                   T0 * 36.0 / c.independence_trace, 2e-3);

    // The robust SEs of the last pass, the elliptical one.
    const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(se.empty());
    ASSERT_EQ(se.back().size(), 21u);
    for (int k = 0; k < 21; ++k) EXPECT_NEAR(se.back()[k], c.se[k], 1e-4 * c.se[k]) << k;
  }
}

// After ERLS,ROBUST the LM test is the elliptical one, as without ROBUST:
// lm_elliptical_reference.py (../tests, plain python, Browne's function
// fitted to the same cases) has V9,F1 34.681758. The robust LM test in the
// elliptical weight follows it (checked in ../tests).
TEST_F(EllipticalRobust, ReweightedPassKeepsTheEllipticalLmTest) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;", "METHOD=ERLS,ROBUST;");
  write("x.zav", edit(text, "/TECHNICAL\n", "/LMTEST\n SET=GVF;\n/TECHNICAL\n"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  const int at = find_prefix(out, "  LAGRANGE MULTIPLIER TEST (FOR ADDING");
  ASSERT_GE(at, 0);
  const int robust = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", at);
  ASSERT_GT(robust, at);
  const std::vector<std::string> lm(out.begin() + at, out.begin() + robust);
  const int v9 = find_prefix(lm, "    1  2 12       V9,F1");
  ASSERT_GE(v9, 0);
  EXPECT_NEAR(std::stod(lm[v9].substr(25)), 34.681758, 0.5e-3) << lm[v9];
}

}  // namespace
}  // namespace zav::testing
