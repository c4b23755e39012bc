// Satorra-Zavezed robust statistics of a correlation structure with means
// (ANALYSIS=CM) of one group's complete raw data, by ML, GLS and LS, as
// zavcalc prints and records them.
//
// Expected numbers: correlation_means_robust_reference.py (plain python
// beside this file) on hs9_cfa_robust.zav's model with an intercept for
// every test, those of V1, V4 and V7 fixed at 5, 3 and 4: its own fit of
// the correlations (../estimation/correlation_groups_reference.py, LS by
// ../estimation/ls_correlation_reference.py) and of the free intercepts in
// the means' weight (the model's correlations' inverse by ML, the sample
// ones' by GLS, the identity by LS); Gamma of the correlations and the
// means by the delta method from the divisor-N moments of the cases (its
// means' block the raw variables' covariance matrix, its cross block the
// third moments); W the correlations' normal-theory weight beside the
// means' weight; U = W - W Delta (Delta'W Delta)^-1 Delta'W; the
// independence model's trace over the correlations and the three fixed
// means (the free ones are free there too), 35.5860975360 on 39 df.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

struct CorrelationMeansCase {
  const char* name;
  const char* method;
  double chi;  // the script's chi-square (LS: none, the printed one is used)
  double trace, trace_squared;
  int adjusted_df;
  double residual;
  // The script's order: lambda 1..9, phi 21, 31, 32, the intercepts of
  // V2, V3, V5, V6, V8, V9.
  std::vector<double> se;
};

class CorrelationMeansRobust : public Zavcalc, public ::testing::WithParamInterface<CorrelationMeansCase> {};

// hs9_cfa_robust.zav as ANALYSIS=CM by `method`, with the intercepts.
std::string cm_job(const std::string& method) {
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CM;");
  text = edit(text, "METHOD=ML,ROBUST;", "METHOD=" + method + ";");
  const char* intercept[9] = {"5", "*", "*", "3", "*", "*", "4", "*", "*"};
  for (int v = 1; v <= 9; ++v) {
    const std::string name = " V" + std::to_string(v) + " = *F";
    text = edit(text, name, " V" + std::to_string(v) + " = " + intercept[v - 1] + "V999 + *F");
  }
  return edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
}

TEST_P(CorrelationMeansRobust, CorrelationsAndMeansTakeTheirJointGamma) {
  const CorrelationMeansCase& c = GetParam();
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav", cm_job(std::string(c.method) + ",ROBUST"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const auto zvi = lines("x.zvi");
  const auto s = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(s.size(), 80u);
  // 45 moments (36 correlations, 9 means) less 18 free parameters.
  const double df = 27.0;
  const double T = c.chi > 0.0 ? c.chi : printed_value(out, "  CHI-SQUARE =");
  if (c.chi > 0.0) EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.chi, 2e-3);
  EXPECT_NEAR(s[79], df / c.trace, 1e-4);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), T * df / c.trace, 2e-4 * T);
  EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace_squared,
              2e-4 * T);
  const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 2e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 39.0 / 35.5860975360, 2e-3);

  // F2,F1, F3,F1, F3,F2, E1-E9 (the unit diagonal's: 0), then by rows of
  // the equations V1's loading, V2's intercept and loading, ... (V1, V4
  // and V7 without a free intercept).
  const int script[15] = {0, 12, 1, 13, 2, 3, 14, 4, 15, 5, 6, 16, 7, 17, 8};
  const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 27u);
  ASSERT_EQ(c.se.size(), 18u);
  for (int x = 0; x < 27; ++x) {
    if (x >= 3 && x < 12) {
      EXPECT_EQ(se[x], 0.0) << x;
      continue;
    }
    const double w = c.se[x < 3 ? 9 + x : script[x - 12]];
    EXPECT_NEAR(se[x], w, 1e-4 * w) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CorrelationMeansRobust,
    ::testing::Values(
        CorrelationMeansCase{"Ml",
                             "ML",
                             96.159155182,
                             28.7798358530,
                             37.0215028122,
                             22,
                             99.310207012,
                             {0.066051769, 0.057143902, 0.053259403, 0.025022641, 0.021471627, 0.022712264,
                              0.051174702, 0.044831438, 0.044590791, 0.071782995, 0.071576119, 0.074393586,
                              0.065109787, 0.058878971, 0.051045776, 0.044564524, 0.050387563, 0.051402343}},
        CorrelationMeansCase{"Gls",
                             "GLS",
                             103.428484237,
                             29.1475855787,
                             36.0065384065,
                             24,
                             98.722232524,
                             {0.057468350, 0.050414731, 0.047044026, 0.022376772, 0.019119870, 0.021463965,
                              0.042744960, 0.036645751, 0.034619005, 0.066846955, 0.061330554, 0.064235061,
                              0.064337466, 0.058453079, 0.050800677, 0.044447402, 0.049729412, 0.050446477}},
        CorrelationMeansCase{"Ls",
                             "LS",
                             -1.0,
                             15.6866859882,
                             16.0599118663,
                             15,
                             95.102079898,
                             {0.074361659, 0.058803410, 0.057705778, 0.029089225, 0.026438383, 0.028798829,
                              0.059808272, 0.054166175, 0.060887411, 0.072929077, 0.071312938, 0.073834946,
                              0.067867122, 0.065188569, 0.074381578, 0.063149515, 0.058366166, 0.058166539}}),
    [](const ::testing::TestParamInfo<CorrelationMeansCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
