// Satorra-Zavezed robust statistics of an LS fit (METHOD=LS,ROBUST) of
// one group's covariance structure of complete raw data, as zavcalc
// prints and records them.
//
// Expected numbers: ls_robust_reference.py (plain python beside this
// file) on hs9_cfa_robust.zav's model and hs9.dat: its own LS fit
// (Gauss-Newton on tr((S - Sigma)^2)), Gamma of divisor N, Delta of the
// model. The printed LS chi-square T = 82.83500676 (the normal-theory
// function at the LS estimates less its one-step improvement, which the
// script forms too) is scaled in its own metric: U = V - V Delta
// (Delta'V Delta)^-1 Delta'V, V the normal-theory weight of Sigma^-1 at
// the LS estimates, tr(U Gamma) = 25.74354251 (the scaled chi-square
// T x 24 / 25.74354251 = 77.22480934), tr((U Gamma)^2) = 34.22904780
// (the adjusted chi-square 62.29990768 on 19 df); the independence model
// diag(S) prints ML's chi-square, so its tr(U0 Gamma) = 41.63098249 is
// ML's (36 df); the robust standard errors stay the LS estimator's own
// sandwich (Delta'W Delta)^-1 Delta'W Gamma W Delta (Delta'W Delta)^-1, W
// the LS weight, with the divisor N - 1. The script finds the same T and
// traces with every variable times 10, and so must zavcalc.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class LsRobust : public Zavcalc {};

TEST_F(LsRobust, Hs9GivesTheScriptsStatistics) {
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;", "METHOD=LS,ROBUST;");
  text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav", text);
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(stats.size(), 2u);
  const double T = stats[1];
  EXPECT_NEAR(T, 82.83500676, 1e-4 * T);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), T * 24.0 / 25.74354251, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 41.63098249, 2e-3);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], T * 25.74354251 / 34.22904780, 1e-3);
  EXPECT_EQ(static_cast<int>(v[1]), 19);

  // The engine's order: F2,F1, F3,F1, F3,F2, E1..E9, the loadings of
  // V1..V9.
  const double expected[] = {0.07390221, 0.07280178, 0.07349396, 0.17857944, 0.11518126, 0.08949525,
                             0.06136346, 0.07129052, 0.05193790, 0.08380790, 0.08777701, 0.12018780,
                             0.10577050, 0.07535307, 0.07258691, 0.06177953, 0.05762800, 0.06304381,
                             0.07800949, 0.07118216, 0.07762845};
  // The script's LS estimates, in the same order.
  const double estimates[] = {0.42972347, 0.46508851, 0.29155423, 0.40644573, 1.14662094, 0.90052679,
                              0.33929181, 0.53579026, 0.31227535, 0.94861757, 0.62565313, 0.26439072,
                              0.97798365, 0.48966199, 0.61529475, 1.00790620, 1.06279261, 0.94237513,
                              0.48832950, 0.63224702, 0.86832972};
  // The sandwich's SEs to 1e-4 of each, the estimates to 1e-5.
  const struct {
    const char* record;
    const double* values;
    double tolerance;
    bool relative;
  } checks[] = {{"PARAMETER ROBUST STANDARD ERRORS", expected, 1e-4, true},
                {"FREE PARAMETER VALUES", estimates, 1e-5, false}};
  for (const auto& c : checks) {
    SCOPED_TRACE(c.record);
    const auto got = zvi_record(zvi, c.record);
    ASSERT_EQ(got.size(), 21u);
    for (int k = 0; k < 21; ++k)
      EXPECT_NEAR(got[k], c.values[k], c.tolerance * (c.relative ? c.values[k] : 1.0)) << k;
  }
}

// The scaled chi-square has mean d in any units: with every variable
// times 10 (S by 100, Gamma by 10^4) the LS estimates rescale and T, the
// traces and the scaled statistic stay (in the LS weight's own metric
// tr(U Gamma) would grow by 10^4).
TEST_F(LsRobust, Hs9TimesTenGivesTheSameScaledChiSquare) {
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;", "METHOD=LS,ROBUST;");
  write("x.zav", text);
  std::string times_ten, line;
  std::istringstream file(slurp("hs9.dat"));
  while (std::getline(file, line)) {
    std::istringstream in(line);
    double x = 0.0;
    bool any = false;
    while (in >> x) {
      times_ten += " " + std::to_string(10.0 * x);
      any = true;
    }
    if (any) times_ten += "\n";
  }
  double scaled[2] = {0.0, 0.0}, T[2] = {0.0, 0.0};
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    write("hs9.dat", r == 0 ? slurp("hs9.dat") : times_ten);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    T[r] = printed_value(out, "  CHI-SQUARE =");
    scaled[r] = printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE");
  }
  EXPECT_NEAR(T[0], 82.835, 1e-3);
  EXPECT_NEAR(T[1], T[0], 1e-3);
  EXPECT_NEAR(scaled[0], 77.22480934, 1e-3);
  EXPECT_NEAR(scaled[1], scaled[0], 1e-3);
}

}  // namespace
}  // namespace zav::testing
