// Satorra-Zavezed robust statistics of an RM analysis with product
// variables (ANALYSIS=RM,2; RM1 V1 TO V3; METHOD=GLS,ROBUST or LS,ROBUST) of hs9's first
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
//
// LS (rm_products_reference.py hs9 ls, hs9 units ls and the halves'): the
// script's own LS fit, the printed LS chi-square (the ML function at the LS
// estimates less its one-step improvement), U in that chi-square's
// normal-theory metric at the LS estimates, the independence trace the
// GLS one's, the sandwich in the LS weight's metric. In hs9's units the LS
// estimates fall along the order (V1 55.1, V5 184.7, V4 365.6, V2 37.7,
// ...), so the model matrix there is no positive definite one: no traces,
// the LS sandwich alone. With V1 x .05, V2 x .1, V3 x .6 (the order V4 V1
// V5 V2 V6 V3) they rise and the traces stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
      if (std::fabs(est[k] - v[u]) < 2e-6 * std::max(1.0, std::fabs(v[u]))) which = u;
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

// hs9's first three tests (or a half's), in the LS runs' units when
// `units`: V1 x .05, V2 x .1, V3 x .6, ten significant digits, as the
// reference reads them.
std::string base_cases(const std::string& data, bool units) {
  if (!units) return three_tests(data);
  std::istringstream in(three_tests(data));
  std::string out;
  const double scale[3] = {0.05, 0.1, 0.6};
  for (double x[3]; in >> x[0] >> x[1] >> x[2];) {
    char line[96];
    std::snprintf(line, sizeof line, "%.10g %.10g %.10g\n", x[0] * scale[0], x[1] * scale[1],
                  x[2] * scale[2]);
    out += line;
  }
  return out;
}

struct LsCase {
  const char* name;
  bool units, two_groups;
  double T, t1, t2, t0;  // t1 0: no traces (the model matrix not positive definite)
  int adjusted_df;
  double v[2][6], se[2][6];  // each group's, along its order
};

class RmProductsLs : public Zavcalc, public ::testing::WithParamInterface<LsCase> {};

TEST_P(RmProductsLs, TracesInTheNormalMetricSandwichInTheLsWeight) {
  const LsCase& c = GetParam();
  const char* const names[2] = {"odd", "even"};
  const int cases[2] = {151, 150};
  std::string job;
  for (int g = 0; g < (c.two_groups ? 2 : 1); ++g) {
    const std::string data = c.two_groups ? names[g] : "h3";
    write(data + ".dat", base_cases(slurp(c.two_groups ? "hs9_" + data + ".dat" : "hs9.dat"), c.units));
    job += "/TITLE\n rm products ls\n/SPECIFICATIONS\n VARIABLES=3; CASES=" +
           std::to_string(c.two_groups ? cases[g] : 301) + "; MATRIX=RAW; DATA='" + data +
           ".dat';\n ANALYSIS=RM,2; METHOD=LS,ROBUST;" + (c.two_groups && g == 0 ? " GROUPS=2;" : "") +
           "\n/MODEL\n RM1 V1 TO V3;\n" + (g == 0 ? "/PRINT\n ZVI;\n" : "") + "/END\n";
  }
  const std::vector<std::string> out = run_job(job);
  const int df = c.two_groups ? 42 : 21;
  if (c.t1 > 0.0) {
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
    expect_summary(out, c.T, df, c.t1, c.t2, c.adjusted_df);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    const double robust0 = T0 * (c.two_groups ? 30 : 15) / c.t0;
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), robust0, 1e-4 * robust0);
  } else {
    // No normal-theory metric: the warning, no scaled, adjusted or robust
    // independence line.
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_GE(find_prefix(out, " *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE"), 0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 0);
    EXPECT_LT(find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), 0);
    EXPECT_LT(find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), 0);
  }
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  const std::vector<std::string> zvi = lines("x.zvi");
  const auto est = zvi_records(zvi, ">FREE PARAMETER VALUES");
  const auto rse = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  const std::size_t groups = c.two_groups ? 2 : 1;
  ASSERT_EQ(est.size(), groups);
  ASSERT_EQ(rse.size(), groups);
  for (std::size_t g = 0; g < groups; ++g) {
    SCOPED_TRACE(g + 1);
    expect_errors(est[g], rse[g], c.v[g], c.se[g]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fits, RmProductsLs,
    ::testing::Values(
        // T 3280.380333 on 21 df: scaled 31233.7434, adjusted 2685.60066
        // on round(1.805663) D.F.
        LsCase{"Units",
               true,
               false,
               3280.380333,
               2.205562942,
               2.69402872,
               7.991443481,
               2,
               {{0.105731191, 0.199969054, 0.376179419, 0.629993845, 1.30896651, 1.66087417}},
               {{0.00437868302, 0.00571646027, 0.0213349499, 0.0178394674, 0.0777323348, 0.065262442}}},
        // T 981.888803 + 1996.317819 on 42 df, the traces the sums of the
        // groups' (2.465293012 + 1.945543141, 3.410147553 + 2.086532801,
        // independence 8.550710917 + 7.17117116): scaled 28358.50,
        // adjusted 2389.876 on round(3.54) D.F.
        LsCase{"UnitsTwoGroups",
               true,
               true,
               981.888802951 + 1996.317818872,
               2.465293012 + 1.945543141,
               3.410147553 + 2.086532801,
               8.550710917 + 7.17117116,
               4,
               {{0.110437256, 0.203719099, 0.400164626, 0.650103329, 1.40888865, 1.71820364},
                {0.100993753, 0.196194009, 0.352034312, 0.609750298, 1.20837822, 1.6031625}},
               {{0.00683019024, 0.00857927114, 0.0330341272, 0.0273578392, 0.121272966, 0.0987860469},
                {0.00546676991, 0.00756604532, 0.0269323057, 0.0228434131, 0.0968125632, 0.0852878983}}},
        LsCase{"NoMetric",
               false,
               false,
               0.0,
               0.0,
               0.0,
               0.0,
               0,
               {{55.1370529, 184.704122, 365.617564, 37.6961839, 118.489396, 3.61335479}},
               {{1.80323772, 10.1881964, 15.371291, 1.43555867, 7.61492958, 0.152615433}}},
        LsCase{"NoMetricTwoGroups",
               false,
               true,
               0.0,
               0.0,
               0.0,
               0.0,
               0,
               {{56.3360432, 195.414406, 383.223848, 39.423028, 128.931375, 3.75365618},
                {53.9300694, 173.922436, 347.893905, 35.9578274, 107.977804, 3.47211806}},
               {{2.70405346, 15.8028545, 24.1527733, 2.21611434, 12.0089564, 0.23159029},
                {2.38915539, 12.8350988, 18.9534052, 1.81900766, 9.30884698, 0.19870315}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
