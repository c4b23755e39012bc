// Satorra-Zavezed robust statistics of ML and GLS fits of a CV analysis
// (ANALYSIS=CV, METHOD=ML,ROBUST or GLS,ROBUST) of D10's cases, CV1 in the
// fitting order V2, V1, V3, as zavcalc prints and records them.
//
// Expected numbers: cv_robust_reference.py (plain python beside this
// file): its own ML fit of the coefficients of variation (T 5.640456 on 3
// df, as ../estimation/cvrm_estimation_test.cpp's "CV1 ML"), Gamma of
// the coefficients by the delta method from the divisor-N covariance of
// the cases' deviation products and deviations, the Jacobian at the
// sample coefficients (the data pass's) or, under /TECHNICAL CV=M, at the
// model's coefficients at the estimates; W the normal-theory weight of
// the model; U = W - W Delta (Delta'W Delta)^-1 Delta'W; the independence
// model's trace in the weight of diag(c_ii)^-1; the sandwich's standard
// errors with the divisor N - 1. GLS: cv_robust_groups_reference.py's
// group 1 (its own GLS fit, T 2.398602 as "CV1 GLS", W the weight of the
// sample coefficients, the independence model's trace as ML's, in the
// weight of diag(c_ii)^-1 with the coefficients' Gamma: the raw cases'
// Gamma, which ROBNUL's GLS trace would take, printed 0.007 for 3.363).
// LS: cv_robust_reference.py's LS fit; the printed LS chi-square (the ML
// function at the LS estimates less its one-step improvement, which the
// script forms too) with U in that chi-square's normal-theory metric at
// the LS estimates and the independence model's U0 in ML's (diag(C) is
// both fits' solution, its chi-square ML's), the sandwich in the LS
// weight's metric, as the LS routes of covariance and correlation
// structures take them: scaled 39.792 on 3 df. (With U in the LS weight's
// metric the coefficients' small scale made it 9786.080.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct CvCase {
  const char* name;
  const char* method;
  const char* technical;
  double T;
  double trace, trace2;
  int adjusted_df;  // 0: no adjusted statistic
  double residual, independence_trace;
  double a, b, c;  // the robust standard errors of a, b and c
};

class CvRobust : public Zavcalc, public ::testing::WithParamInterface<CvCase> {};

TEST_P(CvRobust, TheCoefficientsTakeTheirGamma) {
  const CvCase& c = GetParam();
  write("d10.dat", kD10Cases);
  write("x.zav", std::string("/TITLE\n d10 CV\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n"
                             " DATA='d10.dat';\n ANALYSIS=CV; METHOD=") +
                     c.method + ",ROBUST;\n/MODEL\n CV1 V1 TO V3;\n/PRINT\n ZVI;\n/TECHNICAL\n " +
                     c.technical + "\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  // The printed chi-square has three decimals: the script's value.
  const double T = c.T;
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * 3.0 / c.trace,
              1e-4 * T / c.trace + 1e-4);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.adjusted_df == 0) {
    // tr((U Gamma)^2) at or below 1E-4 forms no adjusted statistic.
    EXPECT_LT(mv, 0);
  } else {
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], T * c.trace / c.trace2, 2e-3);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  // The robust independence chi-square from the record's T0 ([1], [44]).
  const auto stats = zvi_records(lines("x.zvi"), ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  ASSERT_GE(stats.back().size(), 44u);
  const double T0 = stats.back()[0];
  EXPECT_NEAR(printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE"), T0, 1e-3);
  EXPECT_NEAR(stats.back()[43], T0 * 3.0 / c.independence_trace, 1e-4 * T0 * 3.0 / c.independence_trace);
  // The six free values of Phi in packed order: b, a, a, b, a, c.
  const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 1u);
  const std::vector<double> want = {c.b, c.a, c.a, c.b, c.a, c.c};
  ASSERT_EQ(se[0].size(), want.size());
  for (std::size_t x = 0; x < want.size(); ++x) EXPECT_NEAR(se[0][x], want[x], 1e-4 * want[x]) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Weights, CvRobust,
    ::testing::Values(CvCase{"SampleCoefficients", "ML", "CV=FR;", 5.640456070, 3.0136249632, 6.1185380620, 1,
                             2.711903977, 4.0368043696, 0.027512386, 0.028298210, 0.034682971},
                      CvCase{"ModelCoefficients", "ML", "CV=FR,M;", 5.640456070, 1.9095393781, 1.9538321239,
                             2, 6.382003087, 3.3372620172, 0.027512386, 0.027899768, 0.033481607},
                      CvCase{"GlsSampleCoefficients", "GLS", "CV=FR;", 2.398602130, 2.0888541278,
                             1.9622441098, 2, 2.711903977, 4.0368043696, 0.024659755, 0.023144678,
                             0.025149126},
                      CvCase{"GlsModelCoefficients", "GLS", "CV=FR,M;", 2.398602130, 1.9574224063,
                             2.1441087680, 2, 6.941332798, 2.8724752641, 0.025303277, 0.023729808,
                             0.025155862},
                      CvCase{"LsSampleCoefficients", "LS", "CV=FR;", 9.480072891, 0.7147162432, 0.3572018676,
                             1, 2.711903977, 4.0368043696, 0.035923351, 0.051890227, 0.079423103},
                      CvCase{"LsModelCoefficients", "LS", "CV=FR,M;", 9.480072891, 0.5044546703, 0.1479146550,
                             2, 5.047826732, 3.8896076037, 0.035716021, 0.051752524, 0.079423103}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
