// Satorra-Zavezed robust statistics of an RM analysis with product
// variables (ANALYSIS=RM,2; RM1 V1 TO V3; METHOD=GLS,ROBUST) of hs9's first
// three tests (N = 301), as zavcalc prints and records them.
//
// Expected numbers: ../estimation/rm_products_reference.py hs9 (plain
// python), which fits the generated structure itself by GLS (six
// parameters v along the order V1 V5 V4 V2 V6 V3, 21 df; T 984.283448),
// forms Gamma of the six variables' raw moments and means by the delta
// method from the divisor-N covariance of the cases' deviation products
// and deviations, and U in the GLS weight: tr(U Gamma) 27.84704934,
// tr((U Gamma)^2) 106.3143235, the independence model's trace over the
// raw moments in the weight of diag(r_ii)^-1 7.991443481, the sandwich's
// SEs of the six v (divisor N - 1). Each product's mean is its factors'
// raw moment, so Gamma is singular: no residual-based statistic.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../estimation/three_tests.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

std::string job(const std::string& groups) {
  return "/TITLE\n hs9 rm products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW; DATA='h3.dat';\n"
         " ANALYSIS=RM,2; METHOD=GLS,ROBUST;" +
         groups + "\n/MODEL\n RM1 V1 TO V3;\n/PRINT\n ZVI;\n/END\n";
}

using RmProductsRobust = Zavcalc;

TEST_F(RmProductsRobust, TheSixVariablesRawMomentsAndMeansTakeTheirGamma) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  const std::vector<std::string> out = run_job(job(""));
  const double T = 984.283448, t1 = 27.84704934, t2 = 106.3143235, t0 = 7.991443481;
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  const std::vector<double> scaled = numbers_of(line_with(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="));
  ASSERT_GE(scaled.size(), 2u);
  EXPECT_NEAR(scaled[0], T * 21 / t1, 1e-4 * T * 21 / t1);  // 742.267238
  EXPECT_EQ(scaled[1], 21);
  const std::vector<double> adjusted = numbers_of(line_with(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
  ASSERT_GE(adjusted.size(), 2u);
  EXPECT_NEAR(adjusted[0], T * t1 / t2, 1e-3);  // 257.814646 on round(7.294014) D.F.
  EXPECT_EQ(adjusted[1], 7);

  const std::vector<std::string> zvi = lines("x.zvi");
  const std::vector<double> s = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(s.size(), 80u);
  EXPECT_NEAR(s[1], T, 1e-4 * T);
  EXPECT_NEAR(s[44], T * 21 / t1, 1e-4 * s[44]);
  EXPECT_NEAR(s[79], 21 / t1, 1e-4);                 // the factor line's 0.754
  EXPECT_NEAR(s[43], s[0] * 15 / t0, 1e-4 * s[43]);  // T0 x 15 / tr(U0 Gamma)
  EXPECT_EQ(s[14], -9.0);

  // The 24 free parameters (21 of Phi, 3 intercepts) each equal one of the
  // six v, whose robust SEs the reference gives.
  const double v[6] = {0.203627, 0.353444, 0.926552, 0.187457, 0.330063, 0.128852};
  const double se[6] = {0.0260133941, 0.0493522478, 0.130941438, 0.0285094198, 0.0532827382, 0.0144566654};
  const std::vector<double> est = zvi_record(zvi, "FREE PARAMETER VALUES");
  const std::vector<double> rse = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(est.size(), 24u);
  ASSERT_EQ(rse.size(), 24u);
  for (std::size_t k = 0; k < 24; ++k) {
    int which = -1;
    for (int u = 0; u < 6; ++u)
      if (std::fabs(est[k] - v[u]) < 2e-6) which = u;
    ASSERT_GE(which, 0) << k;
    EXPECT_NEAR(rse[k], se[which], 1e-4 * se[which]) << k;
  }
}

// Several groups' RM,2 keep the note.
TEST_F(RmProductsRobust, SeveralGroupsKeepTheNote) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  const std::vector<std::string> out = run_job(job(" GROUPS=2;") + job(""));
  EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
}

}  // namespace
}  // namespace zav::testing
