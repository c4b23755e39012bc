// Satorra-Zavezed robust statistics of an RM analysis with product
// variables (ANALYSIS=RM,2; RM1 V1 TO V3; METHOD=GLS,ROBUST) of hs9's first
// three tests (N = 301) and of its halves as two groups, as zavcalc prints
// and records them.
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
#include "halves_run.h"

namespace zav::testing {
namespace {

const char* const kJob =
    "/TITLE\n hs9 rm products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW; DATA='h3.dat';\n"
    " ANALYSIS=RM,2; METHOD=GLS,ROBUST;\n/MODEL\n RM1 V1 TO V3;\n/PRINT\n ZVI;\n/END\n";

// Each of the 24 free parameters (21 of Phi, 3 intercepts) equals one of
// the six v, whose robust SE the reference gives.
void expect_errors(const std::vector<double>& est, const std::vector<double>& rse, const double (&v)[6],
                   const double (&se)[6]) {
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

// The robust block's lines: no note, no residual-based statistic (Gamma
// singular), the scaled chi-square T df / tr(U Gamma) and the mean- and
// variance-adjusted T tr(U Gamma) / tr((U Gamma)^2) on `adf` D.F.
void expect_summary(const std::vector<std::string>& out, double T, int df, double t1, double t2, int adf) {
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  const std::vector<double> scaled = numbers_of(line_with(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="));
  ASSERT_GE(scaled.size(), 2u);
  EXPECT_NEAR(scaled[0], T * df / t1, 1e-4 * T * df / t1);
  EXPECT_EQ(scaled[1], df);
  const std::vector<double> adjusted = numbers_of(line_with(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
  ASSERT_GE(adjusted.size(), 2u);
  EXPECT_NEAR(adjusted[0], T * t1 / t2, 1e-3);
  EXPECT_EQ(adjusted[1], adf);
}

using RmProductsRobust = Zavcalc;

TEST_F(RmProductsRobust, TheSixVariablesRawMomentsAndMeansTakeTheirGamma) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  const std::vector<std::string> out = run_job(kJob);
  const double T = 984.283448, t1 = 27.84704934, t2 = 106.3143235, t0 = 7.991443481;
  // scaled 742.267238, adjusted 257.814646 on round(7.294014) D.F.
  expect_summary(out, T, 21, t1, t2, 7);

  const std::vector<std::string> zvi = lines("x.zvi");
  const std::vector<double> s = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(s.size(), 80u);
  EXPECT_NEAR(s[1], T, 1e-4 * T);
  EXPECT_NEAR(s[44], T * 21 / t1, 1e-4 * s[44]);
  EXPECT_NEAR(s[79], 21 / t1, 1e-4);                 // the factor line's 0.754
  EXPECT_NEAR(s[43], s[0] * 15 / t0, 1e-4 * s[43]);  // T0 x 15 / tr(U0 Gamma)
  EXPECT_EQ(s[14], -9.0);

  const double v[6] = {0.203627, 0.353444, 0.926552, 0.187457, 0.330063, 0.128852};
  const double se[6] = {0.0260133941, 0.0493522478, 0.130941438, 0.0285094198, 0.0532827382, 0.0144566654};
  expect_errors(zvi_record(zvi, "FREE PARAMETER VALUES"), zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS"),
                v, se);
}

// Two groups, hs9's halves (rm_products_reference.py hs9_odd gls and
// hs9_even gls; the fitting order of each V1 V5 V4 V2 V6 V3): the run's T,
// tr(U Gamma), tr((U Gamma)^2) and independence trace are the sums of the
// groups' (T 492.407949 + 488.611029, traces 25.77596903 + 29.81207244,
// 89.95986251 + 143.454968, 8.550710917 + 7.17117116), each group's robust
// SEs its own; 42 df.
TEST_F(RmProductsRobust, SeveralGroupsSumTheirGroupsTraces) {
  for (const char* half : {"odd", "even"}) {
    const std::string name = std::string("hs9_") + half + ".dat";
    write(std::string(half) + ".dat", three_tests(slurp(name)));
  }
  auto group = [](const std::string& data, int cases, const std::string& extra) {
    return "/TITLE\n hs9 rm products " + data +
           "\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + std::to_string(cases) + "; MATRIX=RAW; DATA='" + data +
           ".dat';\n ANALYSIS=RM,2; METHOD=GLS,ROBUST;" + extra + "\n/MODEL\n RM1 V1 TO V3;\n" +
           (extra.empty() ? "" : "/PRINT\n ZVI;\n") + "/END\n";
  };
  const std::vector<std::string> out = run_job(group("odd", 151, " GROUPS=2;") + group("even", 150, ""));
  const double T = 492.407949 + 488.611029, t1 = 25.77596903 + 29.81207244, t2 = 89.95986251 + 143.454968,
               t0 = 8.550710917 + 7.17117116;
  // scaled 741.2169, adjusted 233.631 on round(13.24) D.F.
  expect_summary(out, T, 42, t1, t2, 13);
  const std::vector<std::string> zvi = lines("x.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 80u);
  EXPECT_NEAR(s[1], T, 1e-4 * T);
  EXPECT_NEAR(s[43], s[0] * 30 / t0, 1e-4 * s[43]);
  const auto est = zvi_records(zvi, ">FREE PARAMETER VALUES");
  const auto rse = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(est.size(), 2u);
  ASSERT_EQ(rse.size(), 2u);
  const double v1[6] = {0.214610636, 0.358701388, 0.983904337, 0.201668774, 0.352507472, 0.134515885};
  const double se1[6] = {0.0347989851, 0.0648453464, 0.162444343, 0.0366332718, 0.0759481167, 0.0207625693};
  const double v2[6] = {0.187410622, 0.340245296, 0.843225129, 0.167617577, 0.298076043, 0.119775193};
  const double se2[6] = {0.0384806901, 0.0725649973, 0.20467981, 0.043747974, 0.0719596682, 0.0198946069};
  expect_errors(est[0], rse[0], v1, se1);
  expect_errors(est[1], rse[1], v2, se2);
}

}  // namespace
}  // namespace zav::testing
