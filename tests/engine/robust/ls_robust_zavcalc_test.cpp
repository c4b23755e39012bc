// Satorra-Zavezed robust statistics of an LS fit (METHOD=LS,ROBUST) of
// one group's covariance structure of complete raw data, as zavcalc
// prints and records them.
//
// Expected numbers: ls_robust_reference.py (plain python beside this
// file) on hs9_cfa_robust.zav's model and hs9.dat: its own LS fit
// (Gauss-Newton on tr((S - Sigma)^2)), Gamma of divisor N, Delta of the
// model, U = W - W Delta (Delta'W Delta)^-1 Delta'W with W the LS weight
// (the normal-theory weight of the identity); the scaling factor
// tr(U Gamma) / 24 = 0.79578831, so the scaled chi-square is the LS
// chi-square times 24 / 19.09891932; the LS independence model's
// tr(U0 Gamma) = 67.58227064 (its 36 df); the robust standard errors of
// the sandwich (Delta'W Delta)^-1 Delta'W Gamma W Delta (Delta'W Delta)^-1
// with the divisor N - 1.
#include <gtest/gtest.h>

#include <cmath>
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
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), T * 24.0 / 19.09891932, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 67.58227064, 2e-3);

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

}  // namespace
}  // namespace zav::testing
