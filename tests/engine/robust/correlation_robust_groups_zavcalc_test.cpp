// Satorra-Zavezed robust statistics of correlation structures
// (ANALYSIS=CORRELATION) of several groups: the hs9 halves as two groups,
// the three-factor model of unit factor variances fitted to each half's
// correlations, as zavcalc prints and records them.
//
// Expected numbers: correlation_robust_groups_reference.py (plain python
// beside this file). It fits the model itself (the joint Gauss-Newton of
// ../estimation/correlation_groups_reference.py) and forms over each
// group's 36 correlations Gamma_g, the divisor-n covariance of the sample
// correlations by the delta method from the covariances' fourth moments,
// and W_g, the inverse of their normal-theory covariance at the model
// correlations (ML) or the sample ones (GLS), by LS (its fit and
// chi-square, the ML function at the LS estimates less its one-step
// improvement, those of ../estimation/ls_correlation_reference.py) that
// chi-square's own metric, W_g at the LS model's correlations, with the
// sandwich in the identity's over the correlations; then the run's residual
// weight U over the stacked groups (each group's derivatives scaled by
// sqrt(n_g - 1)), tr(U Gamma), tr((U Gamma)^2), the sandwich of the
// estimates and the independence model's trace (Sigma = I: the sum of
// Gamma's diagonal over the correlations) and the residual-based
// statistic over the correlations, e'G e - e'G D (D'G D)^-1 D'G e with
// G = Gamma^-1 (under the cross-group constraints over the stacked groups:
// without the basis of the reduced derivatives' span the error variances'
// empty columns left it unformed, with a note).
// With SE=OBSERVED by ML or GLS (its *-observed) M is the inverse of the
// run's observed information, each group's block (n_g - 1)/2 times the
// symmetrised derivative of its gradient, in the sandwich and in U.
// Its `whole` run on hs9.dat
// gives tr(U Gamma) 24.8884432548, hs9_cor_robust.trace.txt's
// 24.8884573557 to 6e-7 (that reference is at the covariance solution's
// standardized estimates).
//
// Ridge smoothing (SM=RI) of one group: hs9's correlations with 0.2 added to
// the diagonal, fitted by ML without the diagonal terms, against
// ridge_correlation_reference.py (see that test).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct CorrelationGroupsCase {
  const char* name;
  const char* method;
  bool equal_loadings;
  int df;
  double chi, trace, trace_squared;
  int adjusted_df;
  double residual;
  // Per group, the script's order: lambda 1..9, phi 21, 31, 32.
  std::vector<double> se1, se2;
  // SE=OBSERVED (the script's ml-observed, gls-observed, ml-gvf-observed,
  // gls-gvf-observed): M the inverse of the run's observed information,
  // each group's block its gradient's derivative, U = W - W D M D'W.
  bool observed = false;
};

class CorrelationRobustGroups : public Zavcalc, public ::testing::WithParamInterface<CorrelationGroupsCase> {
 protected:
  // hs9_halves_gvf.zav as two correlation structures by `method`, the
  // factor variances 1 in both groups, the loadings equal across the
  // groups or free in each.
  std::vector<std::string> run_correlations(const std::string& method, bool equal_loadings,
                                            bool observed = false) {
    write("hs9_odd.dat", slurp("hs9_odd.dat"));
    write("hs9_even.dat", slurp("hs9_even.dat"));
    std::string text = slurp("hs9_halves_gvf.zav");
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=CORRELATION;\n GROUPS=2;");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION;");
    for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=" + method + ";");
    text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
    if (!equal_loadings) text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    if (observed)
      for (int g = 0; g < 2; ++g)
        text = edit(text, " ANALYSIS=CORRELATION;\n", " ANALYSIS=CORRELATION; SE=OBSERVED;\n");
    write("m.zav", text);
    EXPECT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    return lines("m.out");
  }
};

TEST_P(CorrelationRobustGroups, EachGroupTakesTheGammaOfItsCorrelations) {
  const CorrelationGroupsCase& c = GetParam();
  const auto out = run_correlations(std::string(c.method) + ",ROBUST", c.equal_loadings, c.observed);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const auto zvi = lines("m.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 80u);
  EXPECT_NEAR(s[1], c.chi, 1e-4 * c.chi);
  // [80] is d / tr(U Gamma), [45] the scaled statistic, [73] the mean-
  // and variance-adjusted one, T tr(U Gamma) / tr((U Gamma)^2).
  EXPECT_NEAR(s[79], c.df / c.trace, 1e-4);
  EXPECT_NEAR(s[44], c.chi * c.df / c.trace, 1e-4 * c.chi);
  EXPECT_NEAR(s[72], c.chi * c.trace / c.trace_squared, 1e-4 * c.chi);
  const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 2e-3);
  // The independence model Sigma = I of both groups, on 72 df, by either
  // method: tr(U0 Gamma) 62.4861423819.
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 72.0 / 62.4861423819, 2e-3);

  // Each group's record: F2,F1, F3,F1, F3,F2, E1-E9 (determined by the
  // unit diagonal: 0), the loadings of V1-V9.
  const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 2u);
  const std::vector<double>* want[2] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(se[g].size(), 21u);
    ASSERT_EQ(want[g]->size(), 12u);
    for (int x = 0; x < 21; ++x) {
      if (x >= 3 && x < 12) {
        EXPECT_EQ(se[g][x], 0.0) << x;
        continue;
      }
      const double w = (*want[g])[x < 3 ? 9 + x : x - 12];
      EXPECT_NEAR(se[g][x], w, 1e-4 * w) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrelationRobustGroups,
    ::testing::Values(
        CorrelationGroupsCase{"Separate",
                              "ML",
                              false,
                              48,
                              106.403690047,
                              48.2982418257,
                              66.4733894184,
                              35,
                              160.904717807,
                              {0.086609303, 0.086405594, 0.075931533, 0.033359515, 0.026789030, 0.025629499,
                               0.074073591, 0.065230044, 0.070475967, 0.093354550, 0.089909924, 0.095164681},
                              {0.099171283, 0.071964448, 0.070239443, 0.037870913, 0.035109026, 0.039879584,
                               0.071923941, 0.065947928, 0.056838632, 0.109694119, 0.106949484, 0.115900917}},
        CorrelationGroupsCase{"SeparateObserved",
                              "ML",
                              false,
                              48,
                              106.403690047,
                              45.8647501148,
                              69.5216382881,
                              30,
                              160.904717807,
                              {0.116231353, 0.110764673, 0.108026432, 0.034162690, 0.027298363, 0.026309434,
                               0.078273009, 0.081992228, 0.106641449, 0.091470033, 0.145094924, 0.112820411},
                              {0.100906274, 0.081482539, 0.077347061, 0.037867028, 0.035162336, 0.039841655,
                               0.097209739, 0.111101692, 0.105292806, 0.111724242, 0.138310855, 0.125191934},
                              true},
        CorrelationGroupsCase{"SeparateGlsObserved",
                              "GLS",
                              false,
                              48,
                              123.041104240,
                              47.3954891300,
                              64.6446939240,
                              35,
                              155.556358113,
                              {0.076291910, 0.079795084, 0.087172113, 0.027543386, 0.024276759, 0.021325730,
                               0.064945864, 0.048624269, 0.059753400, 0.085736976, 0.097179154, 0.080767898},
                              {0.086829759, 0.085391130, 0.070025581, 0.036309656, 0.031383298, 0.037495077,
                               0.081949796, 0.056396188, 0.049417808, 0.103587068, 0.105465176, 0.102051643},
                              true},
        CorrelationGroupsCase{"EqualLoadingsObserved",
                              "ML",
                              true,
                              57,
                              110.547983380,
                              55.7503590242,
                              85.1373502782,
                              37,
                              177.779891109,
                              {0.073063077, 0.064694535, 0.060738233, 0.025228166, 0.021974340, 0.023810181,
                               0.066953723, 0.075362640, 0.083787756, 0.094910945, 0.137476362, 0.104420931},
                              {0.073063077, 0.064694535, 0.060738233, 0.025228166, 0.021974340, 0.023810181,
                               0.066953723, 0.075362640, 0.083787756, 0.106776544, 0.130093441, 0.122757003},
                              true},
        CorrelationGroupsCase{"EqualLoadingsGlsObserved",
                              "GLS",
                              true,
                              57,
                              130.984078069,
                              56.7884863116,
                              76.1614496153,
                              42,
                              173.020841053,
                              {0.053205471, 0.054622164, 0.050343468, 0.021913785, 0.019280718, 0.019285034,
                               0.050438959, 0.037294361, 0.037093247, 0.084946843, 0.076500501, 0.080815432},
                              {0.053205471, 0.054622164, 0.050343468, 0.021913785, 0.019280718, 0.019285034,
                               0.050438959, 0.037294361, 0.037093247, 0.089007508, 0.098895018, 0.096018947},
                              true},
        CorrelationGroupsCase{"SeparateGls",
                              "GLS",
                              false,
                              48,
                              123.041104240,
                              49.0458199413,
                              63.2620389160,
                              38,
                              155.556358113,
                              {0.073910423, 0.069624361, 0.063669960, 0.026740203, 0.022303327, 0.020876215,
                               0.057305627, 0.048039453, 0.051453826, 0.083563077, 0.072881740, 0.078146303},
                              {0.079511013, 0.063263981, 0.060449635, 0.034994484, 0.029935818, 0.037212945,
                               0.058778842, 0.053022885, 0.044024530, 0.093886594, 0.085293296, 0.098317469}},
        CorrelationGroupsCase{"EqualLoadings",
                              "ML",
                              true,
                              57,
                              110.547983380,
                              57.1617981129,
                              83.5658339146,
                              39,
                              177.779891109,
                              {0.067352550, 0.055392263, 0.051586006, 0.025113389, 0.021953518, 0.023656878,
                               0.051297454, 0.044639119, 0.045417099, 0.096391814, 0.091491537, 0.094849514},
                              {0.067352550, 0.055392263, 0.051586006, 0.025113389, 0.021953518, 0.023656878,
                               0.051297454, 0.044639119, 0.045417099, 0.100913152, 0.105619310, 0.113852437}},
        CorrelationGroupsCase{"EqualLoadingsGls",
                              "GLS",
                              true,
                              57,
                              130.984078069,
                              57.4513328560,
                              75.5673414790,
                              44,
                              173.020841053,
                              {0.052624065, 0.046469731, 0.042914200, 0.021253387, 0.017864016, 0.018884753,
                               0.041257548, 0.035952826, 0.033564383, 0.079815667, 0.071124594, 0.079079136},
                              {0.052624065, 0.046469731, 0.042914200, 0.021253387, 0.017864016, 0.018884753,
                               0.041257548, 0.035952826, 0.033564383, 0.087548610, 0.086556285, 0.094799931}},
        CorrelationGroupsCase{"SeparateLs",
                              "LS",
                              false,
                              48,
                              105.257096926,
                              49.7736952446,
                              72.3502109783,
                              34,
                              144.035094464,
                              {0.111737098, 0.087344955, 0.086651284, 0.037056316, 0.036200941, 0.033203851,
                               0.084741367, 0.067555837, 0.087141481, 0.094886849, 0.092272229, 0.095406808},
                              {0.106228757, 0.075960388, 0.075926175, 0.043792765, 0.038475071, 0.047966266,
                               0.082785224, 0.081724212, 0.078145294, 0.111292086, 0.107990523, 0.114496682}},
        CorrelationGroupsCase{
            "EqualLoadingsLs",
            "LS",
            true,
            57,
            109.975044034,
            58.3515769905,
            87.8771262090,
            39,
            160.033526618,
            {0.074129592, 0.057257129, 0.056758816, 0.028387249, 0.026301991, 0.028833035, 0.059557969,
             0.052111850, 0.059253990, 0.100764663, 0.096802036, 0.097053721},
            {0.074129592, 0.057257129, 0.056758816, 0.028387249, 0.026301991, 0.028833035, 0.059557969,
             0.052111850, 0.059253990, 0.104427937, 0.111184795, 0.117740045}}),
    [](const auto& info) { return std::string(info.param.name); });

// SM=RI: ridge_correlation_reference.py (plain python) fits the model, every
// implied variance 1.2, to S = R + 0.2 I by the ML function of S as it
// stands (Gauss-Newton), the ML standard errors from 2 H^-1 / (n - 1); the
// robust statistics over the 36 correlations with Gamma their
// distribution-free covariance and the function's own weight
// V = A_ik A_jl + A_il A_jk (A = Sigma^-1), not the correlations'
// normal-theory weight of the unsmoothed structures above: with it the
// scaled statistic would be 83.747, not 87.127. The independence model
// Sigma0 = 1.2 I: T0 = (n - 1)(9 log 1.2 - log|S|), tr(U0 Gamma) = tr(Gamma) /
// 1.44.
// The odd half as one group under MISSING=PAIR, correlation_groups_
// reference.py's HOLES missing ('*'): the model fitted to the pairwise-
// present correlations takes Gamma of them by the delta method from the
// pairwise Gamma of the covariances (N / (n_ij n_kl) times the sums over
// the cases observing all four, divisor N's scale), at the correlations
// and each variance taken to divisor N. Expected values:
// correlation_robust_groups_reference.py ml-pairwise-one and
// gls-pairwise-one (the fit, tr(U Gamma), tr((U Gamma)^2), the residual-
// based statistic, the sandwich; tr(U0 Gamma) 29.5891378370) and
// agls-pairwise-one (the AGLS fit in that Gamma's inverse: 74.743466).
class PairwiseCorrelation : public Zavcalc {
 protected:
  // `half` (hs9_odd, hs9_even) with the holes marked '*', as `name`.
  void write_holed(const std::string& half, const std::string& name, std::size_t cases) {
    constexpr int holes[][2] = {{0, 0}, {10, 0}, {20, 0}, {5, 4}, {15, 4}, {7, 8}, {30, 2}, {40, 6}};
    std::istringstream in(slurp(half + ".dat"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::vector<std::string> row;
      for (std::string x; fields >> x;) row.push_back(x);
      if (row.size() == 9) rows.push_back(row);
    }
    EXPECT_EQ(rows.size(), cases);
    for (const auto& h : holes)
      rows.at(static_cast<std::size_t>(h[0])).at(static_cast<std::size_t>(h[1])) = "*";
    std::string data;
    for (const auto& row : rows) {
      for (const auto& x : row) data += " " + x;
      data += "\n";
    }
    write(name, data);
  }

  // With `means` ANALYSIS=CM, every test with a free intercept.
  std::vector<std::string> run_method(const std::string& method, bool means = false) {
    write_holed("hs9_odd", "odd_m.dat", 151);
    std::string text = slurp("hs9_cfa.zav");
    text = edit(text, "'hs9.dat'", "'odd_m.dat'");
    text = edit(text, "CASES=301;", "CASES=151;");
    text = edit(text, "ANALYSIS=COVARIANCE;",
                means ? "ANALYSIS=CM; MISSING=PAIR;" : "ANALYSIS=CORRELATION; MISSING=PAIR;");
    for (int v = 1; means && v <= 9; ++v)
      text = edit(text, " V" + std::to_string(v) + " = *F", " V" + std::to_string(v) + " = *V999 + *F");
    text = edit(text, "METHOD=ML;", "METHOD=" + method + ";");
    text = edit(text, "/END", "/PRINT\n ZVI;\n/END");
    write("m.zav", text);
    EXPECT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    return lines("m.out");
  }
};

TEST_F(PairwiseCorrelation, RobustStatisticsTakeTheGammaOfThePairwiseCorrelations) {
  struct Case {
    const char* method;
    double chi, trace, trace2;
    int adjusted_df;
    double residual;
    std::vector<double> se;  // lambda 1..9, phi 21, 31, 32
  };
  const std::vector<Case> cases{
      {"ML",
       66.490043335,
       24.8857776747,
       34.6016885119,
       18,
       81.666954526,
       {0.090046418, 0.085401812, 0.077450875, 0.033440909, 0.026430701, 0.025668633, 0.074336657,
        0.063951382, 0.070665598, 0.094125421, 0.089732088, 0.094585606}},
      {"GLS",
       65.816583431,
       25.7315187818,
       34.0351632402,
       19,
       75.687453539,
       {0.074504918, 0.070002101, 0.064831536, 0.026700309, 0.022700093, 0.020896580, 0.058110574,
        0.048250099, 0.051641151, 0.084202543, 0.072536107, 0.077692461}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = run_method(std::string(c.method) + ",ROBUST");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const auto zvi = lines("m.zvi");
    const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    const std::vector<double>& s = stats.back();
    ASSERT_GE(s.size(), 80u);
    EXPECT_NEAR(s[1], c.chi, 1e-4 * c.chi);
    EXPECT_NEAR(s[79], 24.0 / c.trace, 1e-4);
    EXPECT_NEAR(s[44], c.chi * 24.0 / c.trace, 1e-4 * c.chi);
    EXPECT_NEAR(s[72], c.chi * c.trace / c.trace2, 1e-4 * c.chi);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), c.adjusted_df);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    // The independence model Sigma = I by either method.
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 29.5891378370,
                2e-3);
    // The record's F2,F1, F3,F1, F3,F2, E1-E9 (0), the loadings.
    const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), 1u);
    ASSERT_EQ(se[0].size(), 21u);
    for (int x = 0; x < 21; ++x) {
      if (x >= 3 && x < 12) {
        EXPECT_EQ(se[0][x], 0.0) << x;
        continue;
      }
      const double w = c.se[static_cast<std::size_t>(x < 3 ? 9 + x : x - 12)];
      EXPECT_NEAR(se[0][x], w, 1e-4 * w) << x;
    }
  }
}

// AGLS of the same correlations weighs them by the inverse of that Gamma.
// With means (ANALYSIS=CM) and every intercept free, the minimum over the
// intercepts of the joint form in the correlations and the means is the
// form of the correlations alone in the inverse of their own block of
// Gamma: the same T, the pairwise Gamma on divisor N's scale in its rows
// against the means too.
TEST_F(PairwiseCorrelation, AglsWeighsByTheGammaOfThePairwiseCorrelations) {
  for (const bool means : {false, true}) {
    SCOPED_TRACE(means ? "CM" : "CORRELATION");
    const auto out = run_method("AGLS", means);
    const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(agls, 0);
    const auto stats = zvi_records(lines("m.zvi"), ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    EXPECT_NEAR(stats.back()[1], 74.743465601, 1e-4 * 74.743465601);
  }
}

// AGLS of the halves as two groups, each with the holes missing, each
// group weighing by its own pairwise correlations' Gamma: the halves share
// no parameter, so T is the sum of each half's AGLS fit
// (correlation_robust_groups_reference.py agls-pairwise: 74.743466 +
// 81.978565 = 156.722031 on 48 df).
TEST_F(PairwiseCorrelation, AglsOfEachGroupWeighsByItsOwnGamma) {
  write_holed("hs9_odd", "hs9_odd.dat", 151);
  write_holed("hs9_even", "hs9_even.dat", 150);
  std::string text = slurp("hs9_halves_gvf.zav");
  text =
      edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=CORRELATION; MISSING=PAIR;\n GROUPS=2;");
  text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
              "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION; MISSING=PAIR;");
  for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=AGLS;");
  text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
  text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
  write("m.zav", text);
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
  const auto out = lines("m.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY CORRELATION STRUCTURES"), 0);
  const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(agls, 0);
  const int chi_line = find_prefix(out, "  CHI-SQUARE =", agls);
  ASSERT_GT(chi_line, agls);
  EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(chi_line)]).at(1)), 48);
  const auto stats = zvi_records(lines("m.zvi"), ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  EXPECT_NEAR(stats.back()[1], 156.722030903, 1e-4 * 156.722030903);
}

// The halves as two groups, each with the holes missing, each on the
// Gamma of its own pairwise correlations: correlation_robust_groups_
// reference.py ml-pairwise and gls-pairwise, and with the loadings equal
// across the halves (SET = GVF) ml-pairwise-gvf (tr(U0 Gamma)
// 63.4216289594 by each).
TEST_F(PairwiseCorrelation, EachGroupTakesTheGammaOfItsPairwiseCorrelations) {
  struct Case {
    const char* method;
    bool equal_loadings;
    int df;
    double chi, trace, trace2, residual;
    std::vector<double> se1, se2;  // lambda 1..9, phi 21, 31, 32
  };
  const std::vector<Case> cases{
      {"ML",
       false,
       48,
       112.018054488,
       49.4512526370,
       70.0404045272,
       162.627221418,
       {0.090046418, 0.085401812, 0.077450875, 0.033440909, 0.026430701, 0.025668633, 0.074336657,
        0.063951382, 0.070665598, 0.094125421, 0.089732088, 0.094585606},
       {0.101617483, 0.071335858, 0.070964752, 0.038134849, 0.035955190, 0.040386584, 0.072645022,
        0.066150422, 0.057893314, 0.109478432, 0.110865097, 0.115954461}},
      {"GLS",
       false,
       48,
       131.208858040,
       50.2127093569,
       66.2217037049,
       157.908597253,
       {0.074504918, 0.070002101, 0.064831536, 0.026700309, 0.022700093, 0.020896580, 0.058110574,
        0.048250099, 0.051641151, 0.084202543, 0.072536107, 0.077692461},
       {0.079642225, 0.061913170, 0.060167560, 0.034765851, 0.030769723, 0.037248216, 0.058793065,
        0.052975727, 0.044240730, 0.092219456, 0.086496773, 0.096867907}},
      {"ML",
       true,
       57,
       116.831102070,
       58.4559007449,
       87.8080420822,
       181.711975734,
       {0.069028079, 0.054734581, 0.052461755, 0.025235426, 0.022151773, 0.023891289, 0.051830567,
        0.044626588, 0.045817467, 0.097568940, 0.092588211, 0.094210474},
       {0.069028079, 0.054734581, 0.052461755, 0.025235426, 0.022151773, 0.023891289, 0.051830567,
        0.044626588, 0.045817467, 0.099954681, 0.108602067, 0.113706779}}};
  write_holed("hs9_odd", "hs9_odd.dat", 151);
  write_holed("hs9_even", "hs9_even.dat", 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.equal_loadings ? " equal loadings" : ""));
    std::string text = slurp("hs9_halves_gvf.zav");
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;",
                "MATRIX=RAW;\n ANALYSIS=CORRELATION; MISSING=PAIR;\n GROUPS=2;");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION; MISSING=PAIR;");
    for (int g = 0; g < 2; ++g)
      text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ",ROBUST;");
    text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
    if (!c.equal_loadings) text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    write("m.zav", text);
    ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    const auto out = lines("m.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const auto zvi = lines("m.zvi");
    const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    const std::vector<double>& s = stats.back();
    ASSERT_GE(s.size(), 80u);
    EXPECT_NEAR(s[1], c.chi, 1e-4 * c.chi);
    EXPECT_NEAR(s[44], c.chi * c.df / c.trace, 1e-4 * c.chi);
    EXPECT_NEAR(s[72], c.chi * c.trace / c.trace2, 1e-4 * c.chi);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 72.0 / 63.4216289594,
                2e-3);
    const auto se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), 2u);
    const std::vector<double>* want[2] = {&c.se1, &c.se2};
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      ASSERT_EQ(se[g].size(), 21u);
      for (int x = 0; x < 21; ++x) {
        if (x >= 3 && x < 12) continue;
        const double w = (*want[g])[static_cast<std::size_t>(x < 3 ? 9 + x : x - 12)];
        EXPECT_NEAR(se[g][x], w, 1e-4 * w) << x;
      }
    }
  }
}

class RidgeCorrelation : public Zavcalc {};

// A group's estimates, ML and robust standard errors in the script's order
// lambda 1..9, phi 21, 31, 32.
struct RidgeGroup {
  std::vector<double> estimates, ml, robust;
};

// Group g's records: F2,F1, F3,F1, F3,F2, E1-E9 (the errors follow from
// the fixed diagonal: no standard error), V1-V9. The run stops at a change
// of 1e-6 in the estimates: 3e-5 on them.
void expect_ridge_records(const std::vector<std::string>& zvi, std::size_t g, const RidgeGroup& want) {
  SCOPED_TRACE(g + 1);
  const auto values = zvi_records(zvi, ">FREE PARAMETER VALUES");
  const auto se = zvi_records(zvi, ">PARAMETER STANDARD ERRORS");
  const auto rse = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_GT(values.size(), g);
  ASSERT_GT(se.size(), g);
  ASSERT_GT(rse.size(), g);
  ASSERT_EQ(values[g].size(), 21u);
  ASSERT_EQ(se[g].size(), 21u);
  ASSERT_EQ(rse[g].size(), 21u);
  for (int x = 0; x < 21; ++x) {
    if (x >= 3 && x < 12) {
      // E_i = 1.2 - lambda_i^2.
      const double l = want.estimates[static_cast<std::size_t>(x - 3)];
      EXPECT_NEAR(values[g][x], 1.2 - l * l, 3e-5) << x;
      EXPECT_EQ(se[g][x], 0.0) << x;
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(x < 3 ? 9 + x : x - 12);
    EXPECT_NEAR(values[g][x], want.estimates[k], 3e-5) << x;
    EXPECT_NEAR(se[g][x], want.ml[k], 1e-4 * want.ml[k]) << x;
    EXPECT_NEAR(rse[g][x], want.robust[k], 1e-4 * want.robust[k]) << x;
  }
}

TEST_F(RidgeCorrelation, FitsTheSmoothedMatrixByMlWithTheCovariancesWeight) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION; SM=RI;");
  text = edit(text, "/TECHNICAL", "/PRINT\n FIT=ALL; ZVI;\n/TECHNICAL");
  write("r.zav", text);
  ASSERT_EQ(run({"IN=r.zav", "OUT=r.out"}).status, 0);
  const auto out = lines("r.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const auto zvi = lines("r.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 80u);
  const double chi = 48.852771176, scaled = 87.126969626;
  EXPECT_NEAR(s[0], 601.626101686, 1e-4 * 601.6);
  EXPECT_NEAR(s[1], chi, 1e-4 * chi);
  EXPECT_NEAR(s[43], 984.046575887, 1e-4 * 984.0);
  EXPECT_NEAR(s[44], scaled, 1e-4 * scaled);
  EXPECT_NEAR(s[72], 70.985824629, 1e-4 * 71.0);
  EXPECT_NEAR(s[14], 87.670122752, 1e-4 * 87.7);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), scaled, 1e-4);
  const std::vector<double> estimates{0.778403144, 0.423125125, 0.579187424, 0.852577408,
                                      0.850895362, 0.840920313, 0.546648448, 0.699727311,
                                      0.697991261, 0.453909678, 0.486508996, 0.291804861},
      ml{0.069156176, 0.069272290, 0.065690480, 0.033933270, 0.033981939, 0.034282573,
         0.064679574, 0.064102952, 0.064081182, 0.071215185, 0.082599592, 0.075096192},
      robust{0.066061955, 0.056655336, 0.053278593, 0.024924258, 0.021628974, 0.022874404,
             0.051437536, 0.044656445, 0.044139652, 0.071728206, 0.070881669, 0.074427576};
  expect_ridge_records(zvi, 0, {estimates, ml, robust});
}

// The hs9 halves as two groups under SM=RI (factor variances 1), each its
// own model or the loadings equal across them (SET = GVF): each group
// smooths its own correlations; sum_g (n_g - 1) F_g is minimised jointly,
// and the robust statistics are those of the stacked groups with the
// function's own weight V_g of each (the covariances', as in one group),
// U's blocks between the groups entering tr((U Gamma)^2) when the
// constraints join them; ridge_correlation_reference.py halves and
// halves-gvf (plain python). Without constraints the run's statistics are
// sums of the halves' own.
TEST_F(RidgeCorrelation, TwoGroupsEachSmoothTheirOwnCorrelations) {
  struct Case {
    const char* name;
    bool equal_loadings;
    double chi, independence, robust_independence, scaled, adjusted, residual;
    int adjusted_df;
    RidgeGroup groups[2];
  };
  const Case cases[] = {
      {"Separate",
       false,
       62.502640837,
       617.353095918,
       1024.341822761,
       115.020354737,
       82.653854514,
       157.171351667,
       34,
       {{{0.845432257, 0.449804412, 0.560657001, 0.861277316, 0.851720604, 0.874008139, 0.586593067,
          0.727048243, 0.619045968, 0.421740915, 0.391602746, 0.391212508},
         {0.104295911, 0.095185312, 0.093192022, 0.045004441, 0.045467744, 0.044430315, 0.091216727,
          0.091950838, 0.090839626, 0.097357828, 0.117014426, 0.100761162},
         {0.087678734, 0.085489950, 0.076559483, 0.032945627, 0.027523435, 0.025250313, 0.073780648,
          0.061700991, 0.069887704, 0.092912128, 0.089931775, 0.095349598}},
        {{0.729342966, 0.395438278, 0.569215223, 0.840094097, 0.844331464, 0.807807934, 0.534363987,
          0.696825974, 0.741335385, 0.513624166, 0.545096722, 0.184024252},
         {0.093963258, 0.099903580, 0.092141488, 0.051503574, 0.051350229, 0.052840429, 0.090250990,
          0.088207321, 0.089007749, 0.103510648, 0.117413243, 0.110000625},
         {0.099537506, 0.072058589, 0.070700207, 0.037844922, 0.034979182, 0.040545733, 0.072390633,
          0.067021150, 0.056713531, 0.109809717, 0.106634002, 0.115859256}}}},
      {"EqualLoadings",
       true,
       65.595199413,
       617.353095918,
       1024.341822761,
       118.637494985,
       79.882935455,
       173.138662225,
       38,
       {{{0.770646692, 0.427066076, 0.580332284, 0.851337742, 0.848388784, 0.841206755, 0.551650067,
          0.707907451, 0.687244481, 0.415147087, 0.446936782, 0.397204485},
         {0.068321211, 0.069245590, 0.065488110, 0.034039485, 0.034127697, 0.034350094, 0.064399008,
          0.063655008, 0.063448541, 0.102415332, 0.118185952, 0.100490941},
         {0.067196260, 0.055098070, 0.051938083, 0.025000316, 0.022115524, 0.023829091, 0.051500191,
          0.044136594, 0.045060538, 0.096499446, 0.092136774, 0.095284364}},
        {{0.770646692, 0.427066076, 0.580332284, 0.851337742, 0.848388784, 0.841206755, 0.551650067,
          0.707907451, 0.687244481, 0.507434930, 0.515583947, 0.177854110},
         {0.068321211, 0.069245590, 0.065488110, 0.034039485, 0.034127697, 0.034350094, 0.064399008,
          0.063655008, 0.063448541, 0.096907977, 0.114670973, 0.110622966},
         {0.067196260, 0.055098070, 0.051938083, 0.025000316, 0.022115524, 0.023829091, 0.051500191,
          0.044136594, 0.045060538, 0.102509268, 0.106595747, 0.116582148}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("hs9_odd.dat", slurp("hs9_odd.dat"));
    write("hs9_even.dat", slurp("hs9_even.dat"));
    std::string text = slurp("hs9_halves_gvf.zav");
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=CORRELATION; SM=RI;\n GROUPS=2;");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION; SM=RI;");
    text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    if (!c.equal_loadings) text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
    write("r.zav", text);
    ASSERT_EQ(run({"IN=r.zav", "OUT=r.out"}).status, 0);
    const auto out = lines("r.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    ASSERT_GE(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const auto zvi = lines("r.zvi");
    const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    const std::vector<double>& s = stats.back();
    ASSERT_GE(s.size(), 80u);
    EXPECT_NEAR(s[0], c.independence, 1e-4 * c.independence);
    EXPECT_NEAR(s[1], c.chi, 1e-4 * c.chi);
    EXPECT_NEAR(s[43], c.robust_independence, 1e-4 * c.robust_independence);
    EXPECT_NEAR(s[44], c.scaled, 1e-4 * c.scaled);
    EXPECT_NEAR(s[72], c.adjusted, 1e-4 * c.adjusted);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(at, 0);
    EXPECT_EQ(static_cast<int>(numbers_of(out[static_cast<std::size_t>(at)]).at(1)), c.adjusted_df);
    for (std::size_t g = 0; g < 2; ++g) expect_ridge_records(zvi, g, c.groups[g]);
  }
}

// A group whose data pass cannot smooth its correlations (V1 an
// independent measured variable, its variance free) would leave a unit
// diagonal against implied variances of 1.2: the estimation is refused,
// as for one group.
TEST_F(RidgeCorrelation, AGroupLeftUnsmoothedIsRefused) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  std::string text;
  for (const char* half : {"odd", "even"})
    text += std::string("/TITLE\n ") + half + "\n/SPECIFICATIONS\n DATA='hs9_" + half +
            ".dat'; VARIABLES=9; CASES=" + (half[0] == 'o' ? "151" : "150") +
            "; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION; SM=RI;\n" +
            (half[0] == 'o' ? " GROUPS=2;\n" : "") +
            "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V1 + E3;\n/VARIANCES\n V1 = *; E2 = *; E3 = *;\n/END\n";
  write("r.zav", text);
  EXPECT_EQ(run({"IN=r.zav", "OUT=r.out"}).status, 1);
  const auto out = lines("r.out");
  EXPECT_GE(find_line(out, " *** ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE IN THIS VERSION."), 0);
  EXPECT_LT(find_prefix(out, "  CHI-SQUARE ="), 0);
}

// The LM test after that fit (/LMTEST SET=GVF): ridge_correlation_reference.py
// lm, the score g = tr(e W D_c W) of each fixed loading (its diagonal held),
// the statistic (n - 1)/2 g^2 over the Schur complement of the information
// tr(D_a W D_b W), the change -g over it. The five largest, in order.
TEST_F(RidgeCorrelation, LagrangeMultiplierTestOfTheSmoothedFit) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION; SM=RI;");
  text = edit(text, "/END", "/LMTEST\n SET=GVF;\n/END");
  write("r.zav", text);
  ASSERT_EQ(run({"IN=r.zav", "OUT=r.out"}).status, 0);
  const auto out = lines("r.out");
  const int at = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
  ASSERT_GE(at, 0);
  const struct {
    const char* name;
    double chi, change;
  } rows[] = {{"V9,F1", 23.246583, 0.562740},
              {"V7,F1", 12.494132, -0.361090},
              {"V3,F2", 5.792586, -0.230372},
              {"V1,F2", 5.489057, 0.287592},
              {"V5,F1", 3.576432, -0.143918}};
  for (std::size_t r = 0; r < 5; ++r) {
    const std::string& line = out[static_cast<std::size_t>(at) + 5 + r];
    const auto label = line.find(rows[r].name);
    ASSERT_NE(label, std::string::npos) << line;
    std::istringstream in(line.substr(label + 5));
    double chi = 0, p = 0, hancock = 0, change = 0;
    in >> chi >> p >> hancock >> change;
    EXPECT_NEAR(chi, rows[r].chi, 2e-3) << line;
    EXPECT_NEAR(change, rows[r].change, 1e-3) << line;
  }
}

}  // namespace
}  // namespace zav::testing
