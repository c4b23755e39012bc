// Satorra-Zavezed robust statistics of ERLS (with ROBUST) of mean
// structures (ANALYSIS=MOMENT) of complete raw data, one group's and the
// hs9 halves' as two groups, as zavcalc prints and records them after the
// elliptical pass.
//
// With a free intercept for every test the means are saturated: with the
// means' weight a X (a = 1/(kappa + 1), X = Sigma^-1 the covariances'
// weight-defining matrix), which the elliptical function of the augmented
// moments gives them, the residual weight U vanishes over the means, and
// every trace, the residual-based statistic and the covariances' robust
// standard errors are those of the covariance structure:
// elliptical_robust_reference.py's and
// elliptical_robust_groups_reference.py's (plain python beside this
// file, which fit Browne's elliptical function themselves). A means'
// weight of X alone leaves U a X (1 - a) there (scaled 78.7636 for
// 77.3958). An intercept's robust standard error is then
// sqrt(sigma_ii / (N - 1)), sigma_ii = lambda^2 + theta of the script's
// estimates. With the intercepts of V1, V4 and V7 fixed,
// elliptical_means_robust_reference.py fits the augmented moments' ERLS
// function itself and forms the central moments' weight J'W J from the
// raw one, without assuming its blocks. EGLS of a mean structure keeps the
// not-available note: its trace term runs along the intercepts.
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

struct EllipticalMeansCase {
  const char* name;
  const char* method;
  bool halves, equal_loadings;
  int df;
  double T, trace, trace2, residual, independence_trace;
};

// hs9_cfa_robust.zav (or the halves) as ANALYSIS=MOMENT with a free
// intercept for every test.
std::string means_job(const EllipticalMeansCase& c) {
  std::string text;
  if (!c.halves) {
    text = edit(slurp("hs9_cfa_robust.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
    text = edit(text, "METHOD=ML,ROBUST;", std::string("METHOD=") + c.method + ",ROBUST;");
    text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  } else {
    text = slurp("hs9_halves_gvf.zav");
    for (int g = 0; g < 2; ++g)
      text = edit(text, " METHOD=ML; MATRIX=RAW;",
                  std::string(" METHOD=") + c.method + ",ROBUST; MATRIX=RAW;\n ANALYSIS=MOMENT;");
    if (!c.equal_loadings) {
      text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
      text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    }
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
  }
  for (std::size_t k = text.find(" = *F"); k != std::string::npos; k = text.find(" = *F", k + 10))
    text.replace(k, 5, " = *V999 + *F");
  return text;
}

// The intercepts of V1, V4 and V7 fixed at 5, 3 and 4.
std::string fixed_intercepts(std::string text) {
  text = edit(text, " V1 = *V999", " V1 = 5V999");
  text = edit(text, " V4 = *V999", " V4 = 3V999");
  return edit(text, " V7 = *V999", " V7 = 4V999");
}

class EllipticalMeansRobust : public Zavcalc, public ::testing::WithParamInterface<EllipticalMeansCase> {};

TEST_P(EllipticalMeansRobust, SaturatedMeansLeaveTheCovarianceStructuresStatistics) {
  const EllipticalMeansCase& c = GetParam();
  for (const char* data : {"hs9.dat", "hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  write("x.zav", means_job(c));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto all = lines("x.out");
  EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
  // The elliptical pass's summary and its robust block after it.
  const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
  ASSERT_GE(at, 0);
  const std::vector<std::string> out(all.begin() + at, all.end());
  ASSERT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const double T = printed_value(out, "  CHI-SQUARE =");
  EXPECT_NEAR(T, c.T, 1e-3);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * c.df / c.trace, 2e-4 * T);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], T * c.trace / c.trace2, 2e-3);
  EXPECT_EQ(static_cast<int>(v[1]), static_cast<int>(c.trace * c.trace / c.trace2 + 0.5));
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
              T0 * (c.halves ? 72.0 : 36.0) / c.independence_trace, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipticalMeansRobust,
    ::testing::Values(EllipticalMeansCase{"Erls", "ERLS", false, false, 24, 77.50330644, 24.03335054,
                                          28.95119819, 82.68284447, 39.78599292},
                      EllipticalMeansCase{"ErlsHalves", "ERLS", true, false, 48, 104.84817651, 48.17730662,
                                          66.48607752, 145.28294048, 80.82098050},
                      EllipticalMeansCase{"ErlsHalvesEqualLoadings", "ERLS", true, true, 54, 106.11577614,
                                          54.15233001, 77.08047968, 152.13485337, 80.82098050}),
    [](const auto& info) { return std::string(info.param.name); });

// One group's robust standard errors: the covariance structure's
// (elliptical_robust_reference.py, F2,F1, F3,F1, F3,F2, E1..E9, the
// loadings of V1..V9), each intercept sqrt((lambda^2 + theta) / 300)
// before its loading.
class EllipticalMeansStandardErrors : public Zavcalc {};

TEST_F(EllipticalMeansStandardErrors, InterceptsTakeTheModelVarianceOverNMinusOne) {
  write("hs9.dat", slurp("hs9.dat"));
  const double se[21] = {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463, 0.08470184, 0.05008490,
                         0.05814051, 0.04633510, 0.07874899, 0.07439286, 0.06805974, 0.09298805, 0.07509683,
                         0.06752239, 0.06102738, 0.05461580, 0.05814613, 0.06683226, 0.06531539, 0.05903885};
  const double estimates[21] = {0.45850934, 0.47053475, 0.28298482, 0.55088462, 1.13761948, 0.84713852,
                                0.37241018, 0.44774265, 0.35738996, 0.80205623, 0.48932303, 0.56801819,
                                0.90111771, 0.49876882, 0.65724873, 0.99134078, 1.10343814, 0.91812650,
                                0.62050546, 0.73216555, 0.67109539};
  write("x.zav", means_job(EllipticalMeansCase{"", "ERLS", false, false, 24, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto records = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_FALSE(records.empty());
  const std::vector<double>& got = records.back();
  // F2,F1, F3,F1, F3,F2, E1..E9, then per test its intercept and loading.
  ASSERT_EQ(got.size(), 30u);
  for (int x = 0; x < 12; ++x) EXPECT_NEAR(got[x], se[x], 1e-4 * se[x]) << x;
  for (int i = 0; i < 9; ++i) {
    const double lambda = estimates[12 + i], theta = estimates[3 + i];
    const double want = std::sqrt((lambda * lambda + theta) / 300.0);
    EXPECT_NEAR(got[12 + 2 * i], want, 1e-4 * want) << i;
    EXPECT_NEAR(got[13 + 2 * i], se[12 + i], 1e-4 * se[12 + i]) << i;
  }
}

// The intercepts of V1, V4 and V7 fixed at 5, 3 and 4 (27 df):
// elliptical_means_robust_reference.py. The chi-square is (N - 1) times
// the RLS form of the augmented moments' function, whose gradient the
// iteration follows (the central form, 87.937 here, is not stationary at
// the estimates); [80] = 27 / tr(U Gamma), the scaled statistic, the
// adjusted one on 22 df, the residual-based statistic and the robust
// standard errors as the script gives them.
TEST_F(EllipticalMeansStandardErrors, FixedInterceptsAgainstTheAugmentedFunction) {
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav",
        fixed_intercepts(means_job(EllipticalMeansCase{"", "ERLS", false, false, 24, 0, 0, 0, 0, 0})));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto all = lines("x.out");
  EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
  const int at = find_prefix(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = ERLS");
  ASSERT_GE(at, 0);
  const std::vector<std::string> out(all.begin() + at, all.end());
  const double trace = 26.7079842291, trace2 = 31.8578972606;
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  ASSERT_GE(stats.back().size(), 80u);
  EXPECT_NEAR(stats.back()[79], 27.0 / trace, 1e-4);
  const double T = 89.35491130;
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  EXPECT_NEAR(stats.back()[1], T, 1e-4 * T);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 90.33188669, 1e-4 * 90.33188669);
  EXPECT_NEAR(T * 27.0 / trace, 90.33188669, 1e-8);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], 74.91045445, 1e-3);
  EXPECT_EQ(v[1], 22.0);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), 89.93123819, 1e-3);
  // The script's order: lambda 1..9, theta 1..9, phi, the intercepts of
  // V2, V3, V5, V6, V8, V9; the engine's F2,F1, F3,F1, F3,F2, E1..E9, then
  // by the equations V1's loading, V2's intercept and loading, ...
  const double script[27] = {0.09296670, 0.07532935, 0.06771168, 0.06096252, 0.05454434, 0.05807213,
                             0.06651006, 0.06487665, 0.05875478, 0.13771953, 0.10750874, 0.08528733,
                             0.05013603, 0.05808929, 0.04633159, 0.07936914, 0.07468571, 0.06808383,
                             0.07187099, 0.07250732, 0.07396258, 0.06399464, 0.05790449, 0.05063236,
                             0.04397377, 0.05203750, 0.05298759};
  const int order[27] = {18, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 21,
                         1,  22, 2,  3, 23, 4,  24, 5,  6,  25, 7,  26, 8};
  const auto records = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records.back().size(), 27u);
  for (int x = 0; x < 27; ++x) EXPECT_NEAR(records.back()[x], script[order[x]], 1e-4 * script[order[x]]) << x;
}

// The independence model keeps the model's fixed intercepts (39 df): each
// such mean keeps its row of the independence model's residual weight,
// a0_ii beside Gamma's means block diag(1/a0_ii) (ROBUST1's independence
// form), so it adds 1 to tr(U0 Gamma), a = 1/(kappa + 1) in the
// elliptical metric: 41.630982 + 3 by ML (the covariances' trace of
// satorra_zavezed_zavcalc_test.cpp), 39.78599292 + 3a by ERLS, a =
// 0.9556822958 (elliptical_robust_reference.py).
TEST_F(EllipticalMeansStandardErrors, FixedInterceptsCountInTheRobustIndependenceModel) {
  write("hs9.dat", slurp("hs9.dat"));
  const struct {
    const char* method;
    double trace;
  } runs[] = {{"ML", 41.630982 + 3.0}, {"ERLS", 39.78599292 + 3.0 * 0.9556822958}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.method);
    write("x.zav",
          fixed_intercepts(means_job(EllipticalMeansCase{"", r.method, false, false, 24, 0, 0, 0, 0, 0})));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + r.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const int ind = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_GE(ind, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(ind)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[1], 39.0);
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), v[0] * 39.0 / r.trace, 2e-3);
  }
}

// EGLS of a mean structure keeps the note: its trace term of S_a^-1 runs
// along the intercepts once the means are not saturated.
TEST_F(EllipticalMeansStandardErrors, EglsKeepsTheNote) {
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav", means_job(EllipticalMeansCase{"", "EGLS", false, false, 24, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"), 0);
  EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
}

}  // namespace
}  // namespace zav::testing
