// The residual-based statistic of an AGLS run (Browne's form through the
// step routine) as zavcalc prints and records it: hs9_cfa_agls.zav with
// METHOD=ML,AGLS and the equality constraint (V4,F2) = (V5,F2).
//
// Expected values: agls_residual_reference.py (plain python from hs9.dat,
// Gamma of divisor N, s of divisor N - 1; it reproduces the reference
// AGLS chisq 83.31857974 of hs9_cfa_agls.fit.csv at the reference
// estimates) fits the constrained model by Gauss-Newton on e'Gamma^-1 e:
//   (N - 1) e'(W - W D (D'W D)^-1 D'W) e = 84.52700270, W = Gamma^-1,
// D the derivatives in the 20 free parameters. At the AGLS estimates
// D'W e = 0, so Browne's statistic is the AGLS chi-square (N - 1) F_min,
// the value the summary already prints as CHI-SQUARE: both are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

constexpr double kBrowne = 84.52700270;  // agls_residual_reference.py

std::string agls_job(bool constrained) {
  std::string text = edit(slurp("hs9_cfa_agls.zav"), "METHOD=AGLS;", "METHOD=ML,AGLS;");
  const std::string constraint = constrained ? "/CONSTRAINTS\n (V4,F2) = (V5,F2);\n" : "";
  return edit(text, "/TECHNICAL\n", constraint + "/PRINT\n ZVI;\n/TECHNICAL\n");
}

// Within 1e-4 of `expected`, or within half a unit of the printed figure.
void expect_close(double value, double expected, double half_unit) {
  EXPECT_NEAR(value, expected, std::max(1e-4 * std::fabs(expected), half_unit));
}

class AglsRun : public Zavcalc {
 protected:
  std::vector<std::string> run_agls(bool constrained) {
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", agls_job(constrained));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
};

TEST_F(AglsRun, ConstrainedAglsPrintsBrownesResidualStatistic) {
  const auto out = run_agls(true);
  const int ml = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(ml, 0);
  ASSERT_GT(agls, ml);
  // Only the last method of the range takes the statistic.
  const int rb = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC                      =", ml);
  ASSERT_GT(rb, agls);
  expect_close(numbers_of(out[rb])[0], kBrowne, 0.5e-3);
  EXPECT_EQ(out[rb + 1], "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.00000");
  // The same value as the AGLS chi-square on 25 degrees of freedom.
  const int chi = find_prefix(out, "  CHI-SQUARE =", agls);
  ASSERT_GT(chi, agls);
  ASSERT_LT(chi, rb);
  EXPECT_NE(out[chi].find("BASED ON      25 DEGREES OF FREEDOM"), std::string::npos);
  expect_close(numbers_of(out[chi])[0], kBrowne, 0.5e-3);

  // The interface file: [15] of the AGLS pass's record, [2] beside it; the
  // ML pass's record keeps the mark.
  const auto zvi = lines("x.zvi");
  const int first = find_prefix(zvi, ">MODEL STATISTICS");
  ASSERT_GE(first, 0);
  const auto s_ml = zvi_record(zvi, "MODEL STATISTICS");
  const auto s_agls =
      zvi_record(std::vector<std::string>(zvi.begin() + first + 1, zvi.end()), "MODEL STATISTICS");
  ASSERT_EQ(s_ml.size(), 83u);
  ASSERT_EQ(s_agls.size(), 83u);
  EXPECT_EQ(s_ml[14], -9.0);
  expect_close(s_agls[14], kBrowne, 0.0);
  expect_close(s_agls[1], kBrowne, 0.0);
}

TEST_F(AglsRun, WithoutConstraintsOrRobustStatisticsNoResidualStatisticIsFormed) {
  const auto out = run_agls(false);
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(agls, 0);
  // The AGLS chi-square itself: hs9_cfa_agls.fit.csv, chisq 83.31857974.
  const int chi = find_prefix(out, "  CHI-SQUARE =", agls);
  ASSERT_GT(chi, agls);
  expect_close(numbers_of(out[chi])[0], 83.31857974, 0.5e-3);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
}

}  // namespace
}  // namespace zav::testing
