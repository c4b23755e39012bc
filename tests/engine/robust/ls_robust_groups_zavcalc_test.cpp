// Satorra-Zavezed robust statistics of an LS fit (METHOD=LS,ROBUST) of
// several groups' covariance structures of complete raw data: the hs9
// halves as two groups, as zavcalc prints and records them.
//
// Expected numbers: ls_robust_groups_reference.py (plain python beside
// this file). It fits the LS model itself (Gauss-Newton on sum_g (n_g - 1)
// 1/2 tr((S_g - Sigma_g)^2), the loadings one parameter under SET = GVF),
// forms the printed LS chi-square T (the groups' normal-theory function at
// the LS estimates less its one-step improvement) and takes the traces
// that scale it in its own metric: U_g of each group's normal-theory
// weight of Sigma_g^-1 at the LS estimates with the run's (sum_g (n_g - 1)
// Delta_g'V_g Delta_g)^-1, tr(U Gamma) and tr((U Gamma)^2) of the whole
// run; the robust standard errors stay the LS sandwich Cov = I^-1 B I^-1
// (I, B summed over the groups with n_g - 1, the LS weight); the
// residual-based statistic is Browne's; the independence models diag(S_g)
// print ML's chi-square, their trace in the metric of diag(S_g)^-1,
// 82.56982039 on 72 df in both cases. Halves without constraints (group
// 2's factor variances 1): T 110.21094334 on 48 df, tr(U Gamma)
// 50.76462285, tr((U Gamma)^2) 76.33491822 (adjusted df round(33.76) =
// 34), residual-based 136.525943; loadings equal (group 2's factor
// variances free): T 112.93479526 on 54 df, tr(U Gamma) 56.61412615,
// tr((U Gamma)^2) 85.24041587 (df round(37.60) = 38), residual-based
// 144.297440. The script finds the same T and traces with every variable
// times 10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct LsGroupsCase {
  const char* name;
  bool equal_loadings;
  int df;
  double T, trace, trace_squared;
  int adjusted_df;
  double residual;
  // The script's order: loadings, group 2's factor variances (equal
  // loadings), error variances, factor covariances.
  std::vector<double> est1, est2, se1, se2;
};

class LsRobustGroups : public HalvesRun, public ::testing::WithParamInterface<LsGroupsCase> {};

TEST_P(LsRobustGroups, TheRunsStatisticsInTheMetricOfItsChiSquare) {
  const LsGroupsCase& c = GetParam();
  const auto out = run_halves("LS,ROBUST", "", c.equal_loadings);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("m.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 73u);
  // The run's LS chi-square as printed (3 decimals; the record keeps 2),
  // which the corrections rescale.
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  const double T = numbers_of(out[static_cast<std::size_t>(chi)]).at(0);
  EXPECT_NEAR(T, c.T, 1e-3);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), T * c.df / c.trace, 2e-3);
  EXPECT_NEAR(s[72], T * c.trace / c.trace_squared, 2e-3);
  EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
  const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 72.0 / 82.56982039, 2e-3);

  const auto est = zvi_records(zvi, ">FREE PARAMETER VALUES");
  const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(est.size(), 2u);
  ASSERT_EQ(se.size(), 2u);
  const struct {
    const std::vector<std::vector<double>>& got;
    const std::vector<double>* want[2];
    double tolerance;
    bool relative;
  } checks[] = {{est, {&c.est1, &c.est2}, 1e-5, false}, {se, {&c.se1, &c.se2}, 1e-4, true}};
  for (const auto& k : checks) {
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const auto order = engine_order(c.equal_loadings && g == 1);
      ASSERT_EQ(k.got[g].size(), order.size());
      ASSERT_EQ(k.want[g]->size(), order.size());
      for (std::size_t x = 0; x < order.size(); ++x) {
        const double w = (*k.want[g])[order[x]];
        EXPECT_NEAR(k.got[g][x], w, k.tolerance * (k.relative ? w : 1.0)) << x;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LsRobustGroups,
    ::testing::Values(
        LsGroupsCase{"Separate",
                     false,
                     48,
                     110.21094334,
                     50.76462285,
                     76.33491822,
                     34,
                     136.525943,
                     {1.10517408, 0.52194504, 0.64167071, 1.06884198, 1.09563119, 1.02365493, 0.51019424,
                      0.58583084, 0.82293578, 0.17359392, 1.29588464, 1.01451835, 0.31974998, 0.64307464,
                      0.22633161, 0.99558770, 0.56505013, 0.34484242, 0.36681402, 0.42166170, 0.40131404},
                     {0.86311660, 0.45653801, 0.56657390, 0.94350819, 1.03222245, 0.85838529, 0.48511110,
                      0.70104588, 0.86867306, 0.59463824, 0.99572293, 0.81486441, 0.36545225, 0.43142956,
                      0.39461879, 0.88550220, 0.65477584, 0.25728617, 0.51817897, 0.51401334, 0.18150205},
                     {0.16357595, 0.11887376, 0.11436151, 0.07987193, 0.08078695, 0.07960928, 0.11066734,
                      0.08409517, 0.12177393, 0.30935624, 0.17999600, 0.13515747, 0.08631784, 0.10451021,
                      0.06119526, 0.13613821, 0.07913713, 0.16299125, 0.09729296, 0.09544693, 0.09646453},
                     {0.14325516, 0.08983694, 0.08720549, 0.09479725, 0.08077809, 0.09966807, 0.10837247,
                      0.11799978, 0.08620283, 0.22381615, 0.14752634, 0.11470243, 0.08330331, 0.09647097,
                      0.08173628, 0.09391749, 0.15043294, 0.14822877, 0.11080382, 0.10953296, 0.11334763}},
        LsGroupsCase{
            "EqualLoadings",
            true,
            54,
            112.93479526,
            56.61412615,
            85.24041587,
            38,
            144.297440,
            {1.06720671, 0.53603972, 0.66397802, 1.06681915, 1.12132264, 1.00141198, 0.47919219,
             0.61347931, 0.82142793, 0.25607353, 1.28097267, 0.98539284, 0.32407007, 0.58611787,
             0.27137507, 1.02626071, 0.53189104, 0.34732188, 0.36608186, 0.43002533, 0.39858025},
            {1.06720671, 0.53603972, 0.66397802, 1.06681915, 1.12132264, 1.00141198, 0.47919219, 0.61347931,
             0.82142793, 0.69219364, 0.78911436, 1.15987137, 0.55124829, 1.00525595, 0.83070518, 0.35756645,
             0.50470839, 0.34009974, 0.85449933, 0.70971561, 0.22926300, 0.38183715, 0.45337225, 0.17345337},
            {0.12041748, 0.09279117, 0.08834219, 0.07242746, 0.07405478, 0.07319984, 0.07713825,
             0.07009178, 0.09792827, 0.20360709, 0.17435435, 0.12115807, 0.08392264, 0.10789414,
             0.08483021, 0.12367293, 0.07738304, 0.13870299, 0.09431608, 0.09298496, 0.09518796},
            {0.12041748, 0.09279117, 0.08834219, 0.07242746, 0.07405478, 0.07319984,
             0.07713825, 0.07009178, 0.09792827, 0.18137618, 0.14198832, 0.29019160,
             0.21021090, 0.15265399, 0.10919473, 0.08907317, 0.10314577, 0.10257514,
             0.10551830, 0.15077362, 0.15591455, 0.10858037, 0.14069818, 0.11958567}}),
    [](const auto& info) { return std::string(info.param.name); });

// After LS,ROBUST the test of the cross-group constraints is the robust
// one: the multipliers of the LS solution with the sandwich whose middle
// matrix is each group's from its own cases: constraint 1,
// (1,V1,F1)-(2,V1,F1)=0, 0.106870 and 5, 0.529259, as
// ../tests/lm_groups_reference.py gvf-ls-robust gives them.
TEST_F(HalvesRun, TheConstraintsTakeTheRobustLmTest) {
  const auto out = run_halves("LS,ROBUST", "", true, "/LMTEST\n");
  EXPECT_GE(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
  ASSERT_GE(find_prefix(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"), 0);
  const struct {
    const char* row;
    double chi;
  } rows[] = {{"    1    CONSTR:    1 ", 0.106870}, {"    5    CONSTR:    5 ", 0.529259}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const int at = find_prefix(out, r.row);
    ASSERT_GE(at, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
    ASSERT_GE(v.size(), 5u);
    EXPECT_NEAR(v[2], r.chi, 1e-3);  // after the row and constraint numbers
  }
}

// By GLS the robust independence model of the run is the sum of each
// group's trace from its cases, in the metric of diag(S)^-1:
// ls_robust_groups_reference.py halves, tr(U0 Gamma) 82.56982039 on 72 df.
TEST_F(HalvesRun, GlsTakesEachGroupsIndependenceTraceFromItsCases) {
  const auto out = run_halves("GLS,ROBUST", "", false);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 72.0 / 82.56982039, 2e-3);
}

}  // namespace
}  // namespace zav::testing
