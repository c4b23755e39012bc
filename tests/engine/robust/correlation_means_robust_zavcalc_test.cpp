// Satorra-Zavezed robust statistics of correlation structures with means
// (ANALYSIS=CM) of complete raw data, one group's and the hs9 halves' as
// two groups with parameters of their own, by ML, GLS and LS, as zavcalc
// prints and records them.
//
// Expected numbers: correlation_means_robust_reference.py (plain python
// beside this file) on hs9_cfa_robust.zav's model with an intercept for
// every test, those of V1, V4 and V7 fixed at 5, 3 and 4: its own fit of
// the correlations (../estimation/correlation_groups_reference.py, LS by
// ../estimation/ls_correlation_reference.py) and of the free intercepts in
// the means' weight (the model's correlations' inverse by ML, the sample
// ones' by GLS, the identity by LS, whose traces take the normal-theory
// weight of its printed chi-square, ML's form at the LS estimates); Gamma
// of the correlations and the
// means by the delta method from the divisor-N moments of the cases (its
// means' block the raw variables' covariance matrix, its cross block the
// third moments); W the correlations' normal-theory weight beside the
// means' weight; U = W - W Delta (Delta'W Delta)^-1 Delta'W; the
// independence model's trace over the correlations and the three fixed
// means (the free ones are free there too), 35.5860975360 on 39 df (the
// halves 70.2632956608 on 78). Two groups add their traces and
// residual-based statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct CorrelationMeansCase {
  const char* name;
  const char* method;
  bool halves;
  double chi;  // the script's chi-square (LS: none, the printed one is used)
  double trace, trace_squared;
  int adjusted_df;
  double residual;
  // Each group's in the script's order: lambda 1..9, phi 21, 31, 32, the
  // intercepts of V2, V3, V5, V6, V8, V9.
  std::vector<std::vector<double>> se;
  bool tied = false;  // (V2,F1) = (V3,F1): one df more
  // SE=OBSERVED: M the inverse of the observed information (the script's
  // `observed`; by LS the derivative of its own gradient), the weight and
  // the middle the expected form's.
  bool observed = false;
};

class CorrelationMeansRobust : public Zavcalc, public ::testing::WithParamInterface<CorrelationMeansCase> {};

// Every group's equations with the intercepts.
std::string with_intercepts(std::string text, int groups) {
  const char* intercept[9] = {"5", "*", "*", "3", "*", "*", "4", "*", "*"};
  for (int g = 0; g < groups; ++g)
    for (int v = 1; v <= 9; ++v) {
      const std::string name = " V" + std::to_string(v) + " = *F";
      text = edit(text, name, " V" + std::to_string(v) + " = " + intercept[v - 1] + "V999 + *F");
    }
  return text;
}

// hs9_cfa_robust.zav as ANALYSIS=CM by `method`, with the intercepts; with
// `halves` hs9_halves_gvf.zav so, its groups' models of their own (group
// 2's factor variances 1 as group 1's).
std::string cm_job(const std::string& method, bool halves) {
  if (!halves) {
    std::string text = edit(slurp("hs9_cfa_robust.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CM;");
    text = edit(text, "METHOD=ML,ROBUST;", "METHOD=" + method + ";");
    return edit(with_intercepts(text, 1), "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  }
  std::string text = slurp("hs9_halves_gvf.zav");
  for (int g = 0; g < 2; ++g)
    text = edit(text, " METHOD=ML; MATRIX=RAW;", " METHOD=" + method + "; MATRIX=RAW;\n ANALYSIS=CM;");
  text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
  return edit(with_intercepts(text, 2), " FIT=ALL;", " FIT=ALL; ZVI;");
}

TEST_P(CorrelationMeansRobust, CorrelationsAndMeansTakeTheirJointGamma) {
  const CorrelationMeansCase& c = GetParam();
  for (const char* data : {"hs9.dat", "hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  std::string text = cm_job(std::string(c.method) + ",ROBUST", c.halves);
  if (c.tied) text = edit(text, "/PRINT\n", "/CONSTRAINTS\n (V2,F1)=(V3,F1);\n/PRINT\n");
  if (c.observed) text = edit(text, "ANALYSIS=CM;", "ANALYSIS=CM; SE=OBSERVED;");
  write("x.zav", text);
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 80u);
  // 45 moments (36 correlations, 9 means) less 18 free parameters a group.
  const double groups = c.halves ? 2.0 : 1.0, df = 27.0 * groups + (c.tied ? 1.0 : 0.0);
  const double T = c.chi > 0.0 ? c.chi : printed_value(out, "  CHI-SQUARE =");
  if (c.chi > 0.0) {
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.chi, 2e-3);
  }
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
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
              T0 * 39.0 * groups / (c.halves ? 70.2632956608 : 35.5860975360), 2e-3);

  // F2,F1, F3,F1, F3,F2, E1-E9 (the unit diagonal's: 0), then by rows of
  // the equations V1's loading, V2's intercept and loading, ... (V1, V4
  // and V7 without a free intercept).
  const int script[15] = {0, 12, 1, 13, 2, 3, 14, 4, 15, 5, 6, 16, 7, 17, 8};
  const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), c.se.size());
  for (std::size_t g = 0; g < se.size(); ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(se[g].size(), 27u);
    ASSERT_EQ(c.se[g].size(), 18u);
    for (int x = 0; x < 27; ++x) {
      if (x >= 3 && x < 12) {
        EXPECT_EQ(se[g][x], 0.0) << x;
        continue;
      }
      const double w = c.se[g][x < 3 ? 9 + x : script[x - 12]];
      EXPECT_NEAR(se[g][x], w, 1e-4 * w) << x;
    }
  }
}

// Under a cross-group constraint of an intercept the independence model
// keeps it (79 df): its means are no longer each group's, and the trace
// formed group by group is not its own, so no robust independence model
// is printed. A constraint of loadings, which that model fixes at 0,
// leaves it the unconstrained run's, T0 78 / 70.2632956608.
class CorrelationMeansConstrained : public Zavcalc {};

TEST_F(CorrelationMeansConstrained, AnInterceptConstraintWithholdsTheRobustIndependenceModel) {
  for (const char* data : {"hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  for (const bool intercept : {true, false}) {
    SCOPED_TRACE(intercept ? "intercept" : "loading");
    std::string text = cm_job("ML,ROBUST", true);
    const auto end = text.rfind("/END");
    text.insert(end, intercept ? "/CONSTRAINTS\n (1,V2,V999) = (2,V2,V999);\n"
                               : "/CONSTRAINTS\n (1,V2,F1) = (2,V2,F1);\n");
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    ASSERT_GE(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
    const int at = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_GE(at, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[1], intercept ? 79.0 : 78.0);
    const int robust = find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE");
    if (intercept) {
      EXPECT_LT(robust, 0);
    } else {
      EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), v[0] * 78.0 / 70.2632956608,
                  2e-3);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, CorrelationMeansRobust,
    ::testing::Values(
        CorrelationMeansCase{"MlObserved",
                             "ML",
                             false,
                             96.159155182,
                             27.1555515953,
                             39.7432902239,
                             19,
                             99.310207012,
                             {{0.074195205, 0.067936029, 0.065675986, 0.025193638, 0.021419496, 0.022695959,
                               0.072691630, 0.080241245, 0.089232191, 0.073742381, 0.120611610, 0.085592042,
                               0.065005327, 0.059023184, 0.051425823, 0.044611073, 0.052463538, 0.051349626}},
                             false,
                             true},
        CorrelationMeansCase{"GlsObserved",
                             "GLS",
                             false,
                             103.428484237,
                             28.5311586244,
                             36.5500537637,
                             22,
                             98.722232524,
                             {{0.057966170, 0.058734862, 0.056103270, 0.023263878, 0.019741958, 0.021555532,
                               0.052284513, 0.037619823, 0.038131185, 0.070015611, 0.071591823, 0.065879231,
                               0.064337466, 0.058453079, 0.050800677, 0.044447402, 0.049729412, 0.050446477}},
                             false,
                             true},
        CorrelationMeansCase{
            "Ml",
            "ML",
            false,
            96.159155182,
            28.7798358530,
            37.0215028122,
            22,
            99.310207012,
            {{0.066051769, 0.057143902, 0.053259403, 0.025022641, 0.021471627, 0.022712264, 0.051174702,
              0.044831438, 0.044590791, 0.071782995, 0.071576119, 0.074393586, 0.065109787, 0.058878971,
              0.051045776, 0.044564524, 0.050387563, 0.051402343}}},
        CorrelationMeansCase{
            "Gls",
            "GLS",
            false,
            103.428484237,
            29.1475855787,
            36.0065384065,
            24,
            98.722232524,
            {{0.057468350, 0.050414731, 0.047044026, 0.022376772, 0.019119870, 0.021463965, 0.042744960,
              0.036645751, 0.034619005, 0.066846955, 0.061330554, 0.064235061, 0.064337466, 0.058453079,
              0.050800677, 0.044447402, 0.049729412, 0.050446477}}},
        CorrelationMeansCase{
            "Ls",
            "LS",
            false,
            -1.0,
            29.2094636383,
            38.7624685322,
            22,
            95.102079898,
            {{0.074361659, 0.058803410, 0.057705778, 0.029089225, 0.026438383, 0.028798829, 0.059808272,
              0.054166175, 0.060887411, 0.072929077, 0.071312938, 0.073834946, 0.067867122, 0.065188569,
              0.074381578, 0.063149515, 0.058366166, 0.058166539}}},
        CorrelationMeansCase{"LsObserved",
                             "LS",
                             false,
                             -1.0,
                             29.2094636383,
                             38.7624685322,
                             22,
                             95.102079898,
                             {{0.073780108, 0.061964822, 0.061896560, 0.029523964, 0.026610378, 0.029376348,
                               0.067447995, 0.062580292, 0.068134048, 0.071072539, 0.070870187, 0.073006766,
                               0.067867122, 0.065188569, 0.074381578, 0.063149515, 0.058366166, 0.058166539}},
                             false,
                             true},
        CorrelationMeansCase{"MlTied",
                             "ML",
                             false,
                             99.813972224,
                             29.4300618198,
                             37.8824817592,
                             23,
                             116.661857720,
                             {{0.068103681, 0.043739466, 0.043739466, 0.025039286, 0.021428820, 0.022722902,
                               0.051287832, 0.045069269, 0.045005511, 0.073504200, 0.072719214, 0.074385403,
                               0.065420837, 0.058844417, 0.051060825, 0.044557803, 0.050350949, 0.051482488}},
                             true},
        CorrelationMeansCase{
            "HalvesMl",
            "ML",
            true,
            122.000376383,
            56.0820781002,
            80.1990305787,
            39,
            165.853287303,
            {{0.086609303, 0.086405594, 0.075931533, 0.033359515, 0.026789030, 0.025629499, 0.074073591,
              0.065230044, 0.070475967, 0.093354550, 0.089909924, 0.095164681, 0.095700084, 0.087130339,
              0.074950495, 0.062397365, 0.067500427, 0.075255135},
             {0.099171283, 0.071964448, 0.070239443, 0.037870913, 0.035109026, 0.039879584, 0.071923941,
              0.065947928, 0.056838632, 0.109694119, 0.106949484, 0.115900917, 0.087056495, 0.078443907,
              0.069462137, 0.063861401, 0.074617182, 0.069934986}}},
        CorrelationMeansCase{
            "HalvesGls",
            "GLS",
            true,
            137.133816754,
            56.8238380294,
            76.8898044666,
            42,
            161.695621867,
            {{0.073910423, 0.069624361, 0.063669960, 0.026740203, 0.022303327, 0.020876215, 0.057305627,
              0.048039453, 0.051453826, 0.083563077, 0.072881740, 0.078146303, 0.093763488, 0.086189714,
              0.072988118, 0.061963544, 0.066691837, 0.072934068},
             {0.079511013, 0.063263981, 0.060449635, 0.034994484, 0.029935818, 0.037212945, 0.058778842,
              0.053022885, 0.044024530, 0.093886594, 0.085293296, 0.098317469, 0.085782176, 0.078027120,
              0.069361239, 0.063812360, 0.073050801, 0.069074062}}},
        CorrelationMeansCase{
            "HalvesLs",
            "LS",
            true,
            -1.0,
            57.5245567825,
            85.9507946406,
            38,
            150.994100593,
            {{0.111737098, 0.087344955, 0.086651284, 0.037056316, 0.036200941, 0.033203851, 0.084741367,
              0.067555837, 0.087141481, 0.094886849, 0.092272229, 0.095406808, 0.101912547, 0.097187593,
              0.110492046, 0.091860859, 0.077555701, 0.082271788},
             {0.106228757, 0.075960388, 0.075926175, 0.043792765, 0.038475071, 0.047966266, 0.082785224,
              0.081724212, 0.078145294, 0.111292086, 0.107990523, 0.114496682, 0.089597243, 0.087019936,
              0.099897039, 0.086850219, 0.087416290, 0.082133187}}}),
    [](const ::testing::TestParamInfo<CorrelationMeansCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
