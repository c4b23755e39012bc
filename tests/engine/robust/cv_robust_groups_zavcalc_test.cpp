// Satorra-Zavezed robust statistics of ML and GLS fits of several groups'
// CV analyses (ANALYSIS=CV, CV1 or CV3, METHOD=ML,ROBUST or GLS,ROBUST, with and
// without /TECHNICAL CV=M), two groups without cross-group constraints,
// each in its own fitting order, as zavcalc prints and records them.
//
// Expected numbers: cv_robust_groups_reference.py (plain python beside
// this file): group 1 the D10 cases, group 2 D10 with V1 and V3 raised by
// 1 and its columns taken as (V3, V1, V2) (fitting orders V2, V1, V3 and
// V3, V2, V1); each group's own ML or GLS fit, its coefficients' Gamma by
// the delta method at the sample coefficients or (CV=M) at the model's,
// the run's traces, adjusted statistic and residual-based statistic the
// sums of the groups' (no parameter is shared), each group's sandwich
// standard errors with the divisor n_g - 1 (group 1's by ML are
// cv_robust_reference.py's one-group values), the independence model's
// trace the sum of the groups' in the weight of diag(C)^-1. The joint ML
// chi-square 7.470594 is ../estimation/cvrm_estimation_test.cpp's. LS: each group's
// LS fit, the printed chi-square the sum of the groups' ML functions at
// the LS estimates less their one-step improvements, U in that
// chi-square's normal-theory metric at the LS estimates and the
// independence models' traces ML's, the sandwich in the LS weight's
// metric.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"
#include "pairwise_jobs.h"

namespace zav::testing {
namespace {

struct CvGroupsCase {
  const char* name;
  const char* method;
  const char* technical;
  double T, scaled, adjusted;
  int adjusted_df;  // 0: no adjusted statistic (tr((U Gamma)^2) at or below 1E-4)
  double residual;
  double independence_trace;
  double se[2][3];        // each group's a, b, c
  bool pairwise = false;  // kPairwiseCases and kPairwiseCases2 under MISSING=PAIR
  int form = 1;           // CV1 or CV3 (the same model in the variances along each chain)
};

std::string group_job(const CvGroupsCase& c, const char* data, const char* groups, int cases) {
  return std::string("/TITLE\n d10 CV\n/SPECIFICATIONS\n VARIABLES=3; CASES=") + std::to_string(cases) +
         "; MATRIX=RAW;" + (c.pairwise ? " MISSING=PAIR;" : "") + "\n DATA='" + data +
         "';\n ANALYSIS=CV; METHOD=" + c.method + ",ROBUST;" + groups + "\n/MODEL\n CV" +
         std::to_string(c.form) + " V1 TO V3;\n/PRINT\n ZVI;\n/TECHNICAL\n " + c.technical + "\n/END\n";
}

class CvRobustGroups : public Zavcalc, public ::testing::WithParamInterface<CvGroupsCase> {};

TEST_P(CvRobustGroups, EachGroupTakesItsCoefficientsGamma) {
  const CvGroupsCase& c = GetParam();
  write("d10.dat", c.pairwise ? kPairwiseCases : kD10Cases);
  write("g2.dat", c.pairwise ? kPairwiseCases2 : kD10ShiftedCases);
  write("x.zav", group_job(c, "d10.dat", " GROUPS=2;", c.pairwise ? 16 : 10) +
                     group_job(c, "g2.dat", "", c.pairwise ? 14 : 10));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
  // Pairwise-present data name the scaled statistic in their own line.
  EXPECT_NEAR(printed_value(out, c.pairwise ? "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="
                                            : "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="),
              c.scaled, 1e-4 * c.scaled);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.adjusted_df == 0) {
    EXPECT_LT(mv, 0);
  } else {
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], c.adjusted, 1e-3);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  // The robust independence model: T0 on the groups' 6 df over the trace.
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 6 / c.independence_trace,
              2e-3);
  const auto records = run_records(lines("x.zvi"));
  ASSERT_GE(records.stats.size(), 80u);
  EXPECT_NEAR(records.stats[44], c.scaled, 1e-4 * c.scaled);
  EXPECT_NEAR(records.stats[14], c.residual, 1e-4 * c.residual);
  // The run's statistics do not depend on the form's parameters; the
  // script's standard errors are the first form's.
  if (c.form != 1) return;
  // The six free values of each group's Phi in packed order: group 1's
  // chain V2, V1, V3 gives b, a, a, b, a, c; group 2's V3, V2, V1 gives
  // c, b, b, a, a, a.
  ASSERT_EQ(records.se.size(), 2u);
  const int place[2][6] = {{1, 0, 0, 1, 0, 2}, {2, 1, 1, 0, 0, 0}};
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(records.se[g].size(), 6u);
    for (int x = 0; x < 6; ++x) {
      const double want = c.se[g][place[g][x]];
      EXPECT_NEAR(records.se[g][x], want, 1e-4 * want) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fits, CvRobustGroups,
    ::testing::Values(
        CvGroupsCase{"MlSampleCoefficients",
                     "ML",
                     "CV=FR;",
                     7.470593721,
                     8.481781944,
                     4.312332889,
                     3,
                     12.518232310,
                     7.6807720364,
                     {{0.027512386, 0.028298210, 0.034682971}, {0.027512386, 0.026825933, 0.029559361}}},
        CvGroupsCase{"MlModelCoefficients",
                     "ML",
                     "CV=FR,M;",
                     7.470593721,
                     11.081295479,
                     6.495353812,
                     4,
                     18.650297281,
                     6.8299936286,
                     {{0.027512386, 0.027899768, 0.033481607}, {0.027512386, 0.026843719, 0.029290537}}},
        CvGroupsCase{"GlsSampleCoefficients",
                     "GLS",
                     "CV=FR;",
                     4.023453447,
                     5.865815705,
                     3.720333232,
                     4,
                     12.518232310,
                     7.6807720364,
                     {{0.024659755, 0.023144678, 0.025149126}, {0.030059250, 0.029123394, 0.029911443}}},
        CvGroupsCase{"GlsModelCoefficients",
                     "GLS",
                     "CV=FR,M;",
                     4.023453447,
                     6.063022036,
                     3.383092305,
                     3,
                     21.420763701,
                     5.9853847160,
                     {{0.025303277, 0.023729808, 0.025155862}, {0.031554595, 0.030638569, 0.030700210}}},
        // CV3 moves each group's chain head, and its moments, to the
        // independent V: the same statistics.
        CvGroupsCase{"MlModelCoefficientsThirdForm",
                     "ML",
                     "CV=FR,M;",
                     7.470593721,
                     11.081295479,
                     6.495353812,
                     4,
                     18.650297281,
                     6.8299936286,
                     {},
                     false,
                     3},
        CvGroupsCase{"GlsModelCoefficientsThirdForm",
                     "GLS",
                     "CV=FR,M;",
                     4.023453447,
                     6.063022036,
                     3.383092305,
                     3,
                     21.420763701,
                     5.9853847160,
                     {},
                     false,
                     3},
        CvGroupsCase{"LsSampleCoefficients",
                     "LS",
                     "CV=FR;",
                     12.536102892,
                     45.636011546,
                     24.267929796,
                     3,
                     12.518232310,
                     7.6807720364,
                     {{0.035923351, 0.051890227, 0.079423103}, {0.028854136, 0.030921749, 0.043706726}}},
        CvGroupsCase{"LsModelCoefficients",
                     "LS",
                     "CV=FR,M;",
                     12.536102892,
                     53.958545152,
                     30.407299618,
                     3,
                     16.935101934,
                     7.4784705397,
                     {{0.035716021, 0.051752524, 0.079423103}, {0.028807221, 0.030880387, 0.043706726}}},
        // MISSING=PAIR: cv_robust_reference.py pairwise (group 1, the
        // order V2, V1, V3) and pairwise2 (group 2, N = 14, its order V3,
        // V2, V1), the run's T, traces, residual-based statistic and
        // independence trace the sums of the two runs' lines.
        CvGroupsCase{"MlPairwise",
                     "ML",
                     "CV=FR;",
                     7.033909429,
                     4.741838337,
                     3.300812484,
                     4,
                     7.545798868,
                     6.4751014144,
                     {{0.031780240, 0.048620383, 0.063460128}, {0.024265946, 0.036604015, 0.043212219}},
                     true},
        CvGroupsCase{"GlsModelPairwise",
                     "GLS",
                     "CV=FR,M;",
                     5.527722901,
                     3.903080923,
                     2.979620955,
                     5,
                     7.864127219,
                     7.0090834644,
                     {{0.029215616, 0.038958564, 0.050460896}, {0.022185135, 0.026057840, 0.027861698}},
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
