// Satorra-Zavezed robust statistics of CV and RA analyses with product
// variables (ANALYSIS=CV,2 and RA,2, CV1 and RM1 V1 TO V3, METHOD=GLS,ROBUST
// or LS,ROBUST) of hs9's first three tests (N = 301), as zavcalc prints
// and records them.
//
// Expected numbers: products_robust_reference.py hs9 (plain python beside
// this file): the cases with V4 = V1 V2, V5 = V1 V3, V6 = V2 V3 appended,
// the coefficients of variation (or raw moments) of the six, the
// generated structure (in the order F1, F4, F5, F2, F6, F3 each position's
// variance equals its covariances with the later ones, each product's
// variance its base variable's: three parameters, 18 df) fitted by GLS or
// LS itself, Gamma by the delta method from the divisor-N covariance of
// the six variables' deviation products and deviations, U and the
// sandwich in the fit's weight (the LS one's identity), the independence
// model's trace in the weight of diag(c_ii)^-1 (by LS too, whose
// independence chi-square is ML's). Each product's mean is its factors'
// raw moment, so Gamma is singular: no residual-based statistic. The model
// matrix at the LS estimates is not positive definite, where the ML
// function that the printed LS chi-square evaluates is not defined, nor
// its normal-theory metric: by LS no traces (the warning of a failed
// corrected chi-square), the LS sandwich alone.
#include <gtest/gtest.h>

#include <algorithm>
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

struct ProductsCase {
  const char* name;
  const char* analysis;  // CV or RA
  const char* method;
  double T;              // 0: the printed LS chi-square (no reference)
  double trace, trace2;  // trace 0: none (no normal-theory metric at the LS estimates)
  int adjusted_df;
  double independence_trace;
  double se[3];  // a, b, c
};

// The 21 free values of Phi in packed order (F1 to F6), each the
// parameter of the earlier of its two positions along F1, F4, F5, F2, F6,
// F3: a, b or c.
void expect_phi_errors(const std::vector<double>& got, const double (&se)[3]) {
  ASSERT_EQ(got.size(), 21u);
  const int position[6] = {0, 3, 5, 1, 2, 4}, parameter[6] = {0, 0, 0, 1, 1, 2};
  int x = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j, ++x) {
      const double want = se[parameter[std::min(position[i], position[j])]];
      EXPECT_NEAR(got[static_cast<std::size_t>(x)], want, 1e-4 * want) << i << "," << j;
    }
}

class ProductsRobust : public Zavcalc, public ::testing::WithParamInterface<ProductsCase> {};

TEST_P(ProductsRobust, TheSixVariablesMomentsTakeTheirGamma) {
  const ProductsCase& c = GetParam();
  write("h3.dat", three_tests(slurp("hs9.dat")));
  write("x.zav", std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
                             " DATA='h3.dat';\n ANALYSIS=") +
                     c.analysis + ",2; METHOD=" + c.method + ",ROBUST;\n/MODEL\n " +
                     (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n/PRINT\n ZVI;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  // The interface file's statistics have five digits: 2e-4 relative.
  const auto records = run_records(lines("x.zvi"));
  ASSERT_GE(records.stats.size(), 80u);
  const double T = c.T > 0.0 ? c.T : printed_value(out, "  CHI-SQUARE =");
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.trace == 0.0) {
    EXPECT_GE(find_prefix(out, " *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE"), 0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 0);
    EXPECT_LT(mv, 0);
    EXPECT_EQ(records.stats[79], -9.0);
  } else {
    const double scaled = T * 18.0 / c.trace;
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), scaled, 1e-4 * scaled);
    EXPECT_NEAR(records.stats[79], 18.0 / c.trace, 2e-4 * 18.0 / c.trace);
    EXPECT_NEAR(records.stats[72], T * c.trace / c.trace2, 2e-4 * T * c.trace / c.trace2);
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  // The robust independence chi-square T0 15 / tr(U0 Gamma) (none without
  // the model's traces).
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  if (c.trace == 0.0)
    EXPECT_EQ(records.stats[43], -9.0);
  else
    EXPECT_NEAR(records.stats[43], T0 * 15.0 / c.independence_trace, 2e-4 * T0 * 15.0 / c.independence_trace);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  ASSERT_EQ(records.se.size(), 1u);
  expect_phi_errors(records.se[0], c.se);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, ProductsRobust,
    ::testing::Values(
        ProductsCase{"CvGls",
                     "CV",
                     "GLS",
                     597.059645507,
                     29.00590114,
                     95.01525849,
                     9,
                     20.55781018,
                     {0.00071147304, 0.00033263938, 0.000569635388}},
        ProductsCase{"CvLs", "CV", "LS", 0.0, 0.0, 0.0, 0, 0.0, {0.00998684498, 0.010383715, 0.0168241377}},
        ProductsCase{"RaGls",
                     "RA",
                     "GLS",
                     741.009149227,
                     27.07379419,
                     95.16468645,
                     8,
                     7.991443481,
                     {0.0228926627, 0.0242251855, 0.0179335645}},
        ProductsCase{"RaLs", "RA", "LS", 0.0, 0.0, 0.0, 0, 0.0, {8.0237964, 4.06496327, 0.329731973}}),
    [](const auto& info) { return std::string(info.param.name); });

// The hs9 halves (hs9_odd.dat, hs9_even.dat: 151 and 150 cases) as two
// groups without cross-group constraints: the script's values of each half
// (products_robust_reference.py hs9_odd, hs9_even), the run's chi-square,
// traces and independence trace the sums of the groups', each group's
// standard errors its own. (The GLS runs' independence pass forms no
// independence chi-square of several CV or RA groups: not checked there.)
struct ProductsGroupsCase {
  const char* name;
  const char* analysis;
  const char* method;
  double T[2];                 // 0: the printed LS chi-square (no reference)
  double trace[2], trace2[2];  // trace 0: none (no normal-theory metric at the LS estimates)
  int adjusted_df;
  double independence_trace[2];  // 0: not checked
  double se[2][3];
};

class ProductsRobustGroups : public Zavcalc, public ::testing::WithParamInterface<ProductsGroupsCase> {};

TEST_P(ProductsRobustGroups, EachGroupTakesItsSixVariablesGamma) {
  const ProductsGroupsCase& c = GetParam();
  write("o3.dat", three_tests(slurp("hs9_odd.dat")));
  write("e3.dat", three_tests(slurp("hs9_even.dat")));
  const auto group = [&](const char* data, int cases, const char* groups) {
    return std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=") +
           std::to_string(cases) + "; MATRIX=RAW;\n DATA='" + data + "';\n ANALYSIS=" + c.analysis +
           ",2; METHOD=" + c.method + ",ROBUST;" + groups + "\n/MODEL\n " +
           (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n/PRINT\n ZVI;\n/END\n";
  };
  write("x.zav", group("o3.dat", 151, " GROUPS=2;") + group("e3.dat", 150, ""));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto records = run_records(lines("x.zvi"));
  ASSERT_GE(records.stats.size(), 80u);
  const double T = c.T[0] > 0.0 ? c.T[0] + c.T[1] : printed_value(out, "  CHI-SQUARE =");
  const double trace = c.trace[0] + c.trace[1], trace2 = c.trace2[0] + c.trace2[1];
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (trace == 0.0) {
    EXPECT_GE(find_prefix(out, " *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE"), 0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 0);
    EXPECT_LT(mv, 0);
  } else {
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * 36.0 / trace,
                std::max(1e-4 * T * 36.0 / trace, 0.5e-4));
    EXPECT_NEAR(records.stats[72], T * trace / trace2, 2e-4 * T * trace / trace2);
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    // The degrees of freedom sum t_g^2 N / n_g over the groups.
    const double r =
        (c.trace[0] * c.trace[0] * 301.0 / 151.0 + c.trace[1] * c.trace[1] * 301.0 / 150.0) / trace2;
    EXPECT_EQ(c.adjusted_df, static_cast<int>(r + 0.5));
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  if (c.independence_trace[0] > 0.0) {
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    const double t0 = c.independence_trace[0] + c.independence_trace[1];
    EXPECT_NEAR(records.stats[43], T0 * 30.0 / t0, 2e-4 * T0 * 30.0 / t0);
  }
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  ASSERT_EQ(records.se.size(), 2u);
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    expect_phi_errors(records.se[g], c.se[g]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Halves, ProductsRobustGroups,
    ::testing::Values(ProductsGroupsCase{"CvGls",
                                         "CV",
                                         "GLS",
                                         {298.308479852, 296.772724117},
                                         {26.31972168, 31.30571632},
                                         {82.76823399, 143.1231209},
                                         15,
                                         {0.0, 0.0},
                                         {{0.0011207628, 0.000576775751, 0.000825149429},
                                          {0.000737797273, 0.000299270548, 0.000757225243}}},
                      ProductsGroupsCase{"CvLs",
                                         "CV",
                                         "LS",
                                         {0.0, 0.0},
                                         {0.0, 0.0},
                                         {0.0, 0.0},
                                         0,
                                         {0.0, 0.0},
                                         {{0.0149208966, 0.0152552663, 0.0235022946},
                                          {0.0129150841, 0.0135911423, 0.0240616906}}},
                      ProductsGroupsCase{"RaGls",
                                         "RA",
                                         "GLS",
                                         {370.349295485, 368.295322450},
                                         {24.09082536, 30.08345368},
                                         {74.47586655, 146.1344964},
                                         13,
                                         {0.0, 0.0},
                                         {{0.0312903853, 0.0353592983, 0.025627069},
                                          {0.0315613226, 0.0298455465, 0.0228250077}}},
                      ProductsGroupsCase{
                          "RaLs",
                          "RA",
                          "LS",
                          {0.0, 0.0},
                          {0.0, 0.0},
                          {0.0, 0.0},
                          0,
                          {0.0, 0.0},
                          {{12.5132383, 6.37656412, 0.503196223}, {10.0202676, 5.0157606, 0.425603473}}}),
    [](const auto& info) { return std::string(info.param.name); });

// RM,2 (the means beside the six variables' raw moments) by ML keeps the
// not-available note: its generated structure has no ML start (the
// products' variances are set by no constraint), so the fit stops at its
// first iteration; by LS and GLS it has its robust statistics
// (rm_products_robust_zavcalc_test.cpp).
using ProductsRefusals = Zavcalc;

TEST_F(ProductsRefusals, RmByMlKeepsTheNote) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  for (const std::string method : {"ML", "LS,ML"}) {
    SCOPED_TRACE(method);
    write("x.zav",
          "/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n DATA='h3.dat';\n"
          " ANALYSIS=RM,2; METHOD=" +
              method + ",ROBUST;\n/MODEL\n RM1 V1 TO V3;\n/END\n");
    run({"IN=x.zav", "OUT=x.out"});
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"),
              0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
  }
}

}  // namespace
}  // namespace zav::testing
