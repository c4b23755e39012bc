// Satorra-Zavezed robust statistics of EGLS and ERLS (with ROBUST) of mean
// structures (ANALYSIS=MOMENT) of complete raw data, one group's and the
// hs9 halves' as two groups, as zavcalc prints and records them after the
// elliptical pass.
//
// Every test has a free intercept, so the means are saturated: with the
// means' weight a X (a = 1/(kappa + 1), X the weight-defining matrix of
// the covariances), which the elliptical function of the augmented
// moments gives them to second order, the residual weight U of the
// moments vanishes over the means, and every trace, the residual-based
// statistic and the covariances' robust standard errors are those of the
// covariance structure: elliptical_robust_reference.py's and
// elliptical_robust_groups_reference.py's (plain python beside this
// file, which fit Browne's elliptical function themselves). A means'
// weight of X alone leaves U a X (1 - a) there (scaled 78.7636 for ERLS's
// 77.3958). An intercept's robust standard error is sqrt(x_ii / (N - 1)),
// x_ii the variance of Gamma's means' block: the model's by ERLS (lambda^2
// + theta from the script's estimates), the sample's by EGLS (from the
// cases here).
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
                      EllipticalMeansCase{"Egls", "EGLS", false, false, 24, 73.19967135, 23.85438689,
                                          26.74942608, 83.56242922, 39.78599292},
                      EllipticalMeansCase{"ErlsHalves", "ERLS", true, false, 48, 104.84817651, 48.17730662,
                                          66.48607752, 145.28294048, 80.82098050},
                      EllipticalMeansCase{"ErlsHalvesEqualLoadings", "ERLS", true, true, 54, 106.11577614,
                                          54.15233001, 77.08047968, 152.13485337, 80.82098050},
                      EllipticalMeansCase{"EglsHalves", "EGLS", true, false, 48, 100.47358298, 47.63230757,
                                          60.39141657, 145.66933076, 80.82098050}),
    [](const auto& info) { return std::string(info.param.name); });

// One group's robust standard errors: the covariance structure's
// (elliptical_robust_reference.py, F2,F1, F3,F1, F3,F2, E1..E9, the
// loadings of V1..V9), each intercept sqrt(x_ii / 300) beside its
// loading.
class EllipticalMeansStandardErrors : public Zavcalc {};

TEST_F(EllipticalMeansStandardErrors, InterceptsTakeTheirVarianceOverNMinusOne) {
  const std::string data = slurp("hs9.dat");
  write("hs9.dat", data);
  // The sample variances (divisor N - 1) of the tests.
  std::vector<std::vector<double>> cases;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<double> x(9);
    bool ok = true;
    for (double& e : x) ok = ok && static_cast<bool>(row >> e);
    if (ok) cases.push_back(x);
  }
  ASSERT_EQ(cases.size(), 301u);
  double s2[9];
  for (int i = 0; i < 9; ++i) {
    double m = 0.0, q = 0.0;
    for (const auto& x : cases) m += x[i] / 301.0;
    for (const auto& x : cases) q += (x[i] - m) * (x[i] - m);
    s2[i] = q / 300.0;
  }
  const struct {
    const char* method;
    double se[21];
    double estimates[21];  // ERLS's, for the model variances
  } runs[] = {
      {"ERLS",
       {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463, 0.08470184, 0.05008490,
        0.05814051, 0.04633510, 0.07874899, 0.07439286, 0.06805974, 0.09298805, 0.07509683,
        0.06752239, 0.06102738, 0.05461580, 0.05814613, 0.06683226, 0.06531539, 0.05903885},
       {0.45850934, 0.47053475, 0.28298482, 0.55088462, 1.13761948, 0.84713852, 0.37241018,
        0.44774265, 0.35738996, 0.80205623, 0.48932303, 0.56801819, 0.90111771, 0.49876882,
        0.65724873, 0.99134078, 1.10343814, 0.91812650, 0.62050546, 0.73216555, 0.67109539}},
      {"EGLS",
       {0.08284435, 0.07892059, 0.07452158, 0.12337233, 0.09975131, 0.07406576, 0.04729872,
        0.05183365, 0.04498852, 0.07143804, 0.06732261, 0.06374162, 0.09231623, 0.07338801,
        0.06921534, 0.06168878, 0.05564481, 0.05889748, 0.06411259, 0.06285272, 0.05494911},
       {}},
  };
  for (const auto& r : runs) {
    SCOPED_TRACE(r.method);
    const EllipticalMeansCase c{"", r.method, false, false, 24, 0, 0, 0, 0, 0};
    write("x.zav", means_job(c));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(se.empty());
    const std::vector<double>& got = se.back();
    // F2,F1, F3,F1, F3,F2, E1..E9, then per test its intercept and loading.
    ASSERT_EQ(got.size(), 30u);
    for (int x = 0; x < 12; ++x) EXPECT_NEAR(got[x], r.se[x], 1e-4 * r.se[x]) << x;
    for (int i = 0; i < 9; ++i) {
      const double lambda = r.estimates[12 + i], theta = r.estimates[3 + i];
      const double x_ii = r.method[1] == 'R' ? lambda * lambda + theta : s2[i];
      EXPECT_NEAR(got[12 + 2 * i], std::sqrt(x_ii / 300.0), 1e-4 * std::sqrt(x_ii / 300.0)) << i;
      EXPECT_NEAR(got[13 + 2 * i], r.se[12 + i], 1e-4 * r.se[12 + i]) << i;
    }
  }
}

}  // namespace
}  // namespace zav::testing
