// Satorra-Zavezed robust statistics of ML and GLS fits of an RA analysis
// (ANALYSIS=RA, RM1 V1 TO V3 with RM=FR, METHOD=ML,ROBUST or GLS,ROBUST):
// D10's cases in one group, and as two groups without cross-group
// constraints (group 2 D10 with V1 and V3 raised by 1, its columns taken
// as (V3, V1, V2)), as zavcalc prints and records them.
//
// Expected numbers: ra_robust_reference.py (plain python beside this
// file): its own ML (T 20.518712 as ../estimation/cvrm_estimation_test.cpp's
// "RA1 ML") and GLS fits of the raw moments, their Gamma by the delta
// method (RMWGT's Jacobian) from the divisor-N covariance of the cases'
// deviation products and deviations, W the normal-theory weight of the
// model (ML) or of the raw moments (GLS), the independence model's trace
// in the weight of diag(r_ii)^-1 with that Gamma (by GLS too), the
// sandwich's standard errors with the divisor n_g - 1. Group 2's Gamma is
// singular (its last pivot -2e-14 of a diagonal of 250), so the two-group
// run forms no residual-based statistic.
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

struct RaCase {
  const char* name;
  const char* method;
  bool two_groups;
  double T, trace, trace2;
  int adjusted_df;
  double residual, independence_trace;  // one group only
  double se[2][3];                      // each group's a, b, c
};

std::string ra_job(const RaCase& c, const char* data, const char* groups) {
  return std::string("/TITLE\n d10 RA\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='") +
         data + "';\n ANALYSIS=RA; METHOD=" + c.method + ",ROBUST;" + groups +
         "\n/MODEL\n RM1 V1 TO V3;\n/PRINT\n ZVI;\n/TECHNICAL\n RM=FR;\n/END\n";
}

class RaRobust : public Zavcalc, public ::testing::WithParamInterface<RaCase> {};

TEST_P(RaRobust, TheRawMomentsTakeTheirGamma) {
  const RaCase& c = GetParam();
  write("d10.dat", kD10Cases);
  write("g2.dat", kD10ShiftedCases);
  write("x.zav", c.two_groups ? ra_job(c, "d10.dat", " GROUPS=2;") + ra_job(c, "g2.dat", "")
                              : ra_job(c, "d10.dat", ""));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
  const double df = c.two_groups ? 6.0 : 3.0;
  const double scaled = c.T * df / c.trace;
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), scaled, 1e-4 * scaled);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], c.T * c.trace / c.trace2, 1e-3);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  if (c.two_groups) {
    EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  } else {
    EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 3.0 / c.independence_trace,
                2e-3);
  }
  // Each group's Phi in packed order: group 1's chain V3, V1, V2 gives
  // b, b, c, a, a, a; group 2's V1, V3, V2 gives a, a, c, a, b, b.
  const auto records = run_records(lines("x.zvi"));
  ASSERT_EQ(records.se.size(), c.two_groups ? 2u : 1u);
  const int place[2][6] = {{1, 1, 2, 0, 0, 0}, {0, 0, 2, 0, 1, 1}};
  for (std::size_t g = 0; g < records.se.size(); ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(records.se[g].size(), 6u);
    for (int x = 0; x < 6; ++x) {
      const double want = c.se[g][place[g][x]];
      EXPECT_NEAR(records.se[g][x], want, 1e-4 * want) << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fits, RaRobust,
                         ::testing::Values(RaCase{"MlOneGroup",
                                                  "ML",
                                                  false,
                                                  20.518711577,
                                                  1.0818965517,
                                                  0.5002440052,
                                                  2,
                                                  30.357054118,
                                                  1.1109979761,
                                                  {{3.575378768, 3.621080256, 3.587787929}, {0, 0, 0}}},
                                           RaCase{"GlsOneGroup",
                                                  "GLS",
                                                  false,
                                                  3.872147698,
                                                  2.6978472983,
                                                  3.9463696920,
                                                  2,
                                                  30.357053726,
                                                  1.1109979761,
                                                  {{1.738989968, 1.844643822, 1.851129633}, {0, 0, 0}}},
                                           RaCase{"MlTwoGroups",
                                                  "ML",
                                                  true,
                                                  33.099966386,
                                                  2.6756743295,
                                                  2.1985345730,
                                                  3,
                                                  0,
                                                  0,
                                                  {{3.575378768, 3.621080256, 3.587787929},
                                                   {4.558874130, 4.568612724, 4.604466430}}},
                                           RaCase{"GlsTwoGroups",
                                                  "GLS",
                                                  true,
                                                  10.540244008,
                                                  4.4996692445,
                                                  6.3102508602,
                                                  3,
                                                  0,
                                                  0,
                                                  {{1.738989968, 1.844643822, 1.851129633},
                                                   {5.531887173, 5.491865160, 5.477631462}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
