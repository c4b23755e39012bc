// Satorra-Zavezed robust statistics of the elliptical methods (ELS, EGLS,
// ERLS with ROBUST) of several groups' covariance structures of complete
// raw data: the hs9 halves as two groups, each with its own kappa, as
// zavcalc prints and records them after the elliptical pass.
//
// Expected numbers: elliptical_robust_groups_reference.py (plain python
// beside this file). Each half's Mardia kappa (-0.002415, 0.043361) gives
// its elliptical weight c1 V(A) - c2 w w' (A = I, S^-1 or Sigma^-1); the
// script fits T = sum_g (n_g - 1) e_g'W_g e_g itself (the loadings one
// parameter under SET = GVF) and forms the run's sandwich I^-1 B I^-1,
// tr(U Gamma) = sum_g tr(W_g Gamma_g) - tr(I^-1 B), tr((U Gamma)^2) of the
// whole run's residual weight, the residual-based statistic of the run
// and the independence models' trace in each group's elliptical weight of
// diag(S_g)^-1 (I for ELS). ELS's chi-square is the engine's LS-type
// statistic, against which only the ratios are checked; EGLS's and ERLS's
// are the script's T.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct EllipticalGroupsCase {
  const char* name;
  const char* method;
  bool equal_loadings;
  int df;
  double T;  // 0: not checked
  double trace, trace_squared;
  int adjusted_df;
  double residual, independence_trace;
  // The script's order: loadings, group 2's factor variances (equal
  // loadings), error variances, factor covariances; empty: not checked.
  std::vector<double> se1, se2;
};

class EllipticalRobustGroups : public HalvesRun,
                               public ::testing::WithParamInterface<EllipticalGroupsCase> {};

TEST_P(EllipticalRobustGroups, TheRunsStatisticsInTheEllipticalMetric) {
  const EllipticalGroupsCase& c = GetParam();
  const auto all = run_halves(c.method, "", c.equal_loadings);
  EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
  const std::string method(c.method, std::string(c.method).find(','));
  const int at = find_prefix(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method);
  ASSERT_GE(at, 0);
  const std::vector<std::string> out(all.begin() + at, all.end());
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  const double T = numbers_of(out[static_cast<std::size_t>(chi)]).at(0);
  if (c.T > 0.0) {
    EXPECT_NEAR(T, c.T, 1e-3);
  }
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), T * c.df / c.trace, 2e-3);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], T * c.trace / c.trace_squared, 2e-3);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 72.0 / c.independence_trace,
              2e-3);
  if (c.se1.empty()) return;
  // The elliptical pass's records are the last two groups'.
  const auto se = zvi_records(lines("m.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_GE(se.size(), 2u);
  const std::vector<double>* want[] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const auto order = engine_order(c.equal_loadings && g == 1);
    const std::vector<double>& got = se[se.size() - 2 + g];
    ASSERT_EQ(got.size(), order.size());
    ASSERT_EQ(want[g]->size(), order.size());
    for (std::size_t x = 0; x < order.size(); ++x) {
      const double w = (*want[g])[order[x]];
      EXPECT_NEAR(got[x], w, 1e-4 * w) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipticalRobustGroups,
    ::testing::Values(
        EllipticalGroupsCase{"ErlsSeparate",
                             "ERLS,ROBUST",
                             false,
                             48,
                             104.84817651,
                             48.17730662,
                             66.48607752,
                             35,
                             145.28294048,
                             80.82098050,
                             {},
                             {}},
        EllipticalGroupsCase{
            "ErlsEqualLoadings",
            "ERLS,ROBUST",
            true,
            54,
            106.11577614,
            54.15233001,
            77.08047968,
            38,
            152.13485337,
            80.82098050,
            {0.10848348, 0.09143084, 0.08320882, 0.07217304, 0.07287121, 0.06785368, 0.06887199,
             0.06648542, 0.07158686, 0.15906889, 0.16359456, 0.11273300, 0.07233166, 0.07713126,
             0.05779089, 0.11748596, 0.06979115, 0.10259848, 0.09102210, 0.09029300, 0.09559484},
            {0.10848348, 0.09143084, 0.08320882, 0.07217304, 0.07287121, 0.06785368, 0.06887199, 0.06648542,
             0.07158686, 0.19393997, 0.14274839, 0.27928223, 0.17838973, 0.14363785, 0.10389985, 0.06195006,
             0.07718220, 0.07281740, 0.08736295, 0.12228428, 0.08660534, 0.11499068, 0.14845863, 0.12063841}},
        EllipticalGroupsCase{
            "EglsSeparate",
            "EGLS,ROBUST",
            false,
            48,
            100.47358298,
            47.63230757,
            60.39141657,
            38,
            145.66933076,
            80.82098050,
            {0.17896328, 0.12494573, 0.11286317, 0.07871192, 0.07595962, 0.06929936, 0.09330191,
             0.07690039, 0.08724201, 0.25523033, 0.15630099, 0.09769053, 0.06534842, 0.06873204,
             0.04800955, 0.11941125, 0.07729506, 0.09171105, 0.13249858, 0.11195181, 0.09854590},
            {0.12618263, 0.08758558, 0.08142486, 0.09473313, 0.08076640, 0.09615110, 0.09331050,
             0.10328789, 0.06837926, 0.16533903, 0.12256882, 0.10402150, 0.06437692, 0.07394705,
             0.07148243, 0.08272565, 0.10732904, 0.08040895, 0.11829165, 0.10872739, 0.11811228}},
        EllipticalGroupsCase{
            "EglsEqualLoadings",
            "EGLS,ROBUST",
            true,
            54,
            103.45994224,
            53.66189707,
            69.59725578,
            41,
            150.98433595,
            80.82098050,
            {0.11156945, 0.08640878, 0.08388835, 0.07007962, 0.07260652, 0.06662261, 0.06870819,
             0.06261885, 0.06676157, 0.13202251, 0.14903979, 0.09995140, 0.06301024, 0.06469595,
             0.04891659, 0.10204858, 0.06616200, 0.09438649, 0.10874301, 0.10258017, 0.09507698},
            {0.11156945, 0.08640878, 0.08388835, 0.07007962, 0.07260652, 0.06662261, 0.06870819, 0.06261885,
             0.06676157, 0.31676143, 0.14192761, 0.25367383, 0.15725589, 0.12311624, 0.09648414, 0.06154125,
             0.06803573, 0.07171350, 0.08408014, 0.10702837, 0.07858226, 0.14542441, 0.19187622, 0.12162131}},
        EllipticalGroupsCase{"ElsSeparate",
                             "ELS,ROBUST",
                             false,
                             48,
                             0.0,
                             37.08240486,
                             58.87629616,
                             23,
                             136.52594300,
                             131.89970074,
                             {},
                             {}},
        EllipticalGroupsCase{"ElsEqualLoadings",
                             "ELS,ROBUST",
                             true,
                             54,
                             0.0,
                             48.56482158,
                             97.68117470,
                             24,
                             144.27699166,
                             131.89970074,
                             {},
                             {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
