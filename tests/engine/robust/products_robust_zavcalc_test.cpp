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
// model's trace in the weight of diag(c_ii)^-1 (of I by LS). Each
// product's mean is its factors' raw moment, so Gamma is singular: no
// residual-based statistic. The model matrix at the LS estimates is not
// positive definite, where the ML function that the printed LS
// chi-square evaluates is not defined: the LS rows check the ratios to
// the printed value.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct ProductsCase {
  const char* name;
  const char* analysis;  // CV or RA
  const char* method;
  double T;  // 0: the printed LS chi-square (no reference)
  double trace, trace2;
  int adjusted_df;
  double independence_trace;
  double se[3];  // a, b, c
};

// hs9.dat's first three columns.
std::string three_tests(const std::string& data) {
  std::istringstream in(data);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string a, b, c;
    if (fields >> a >> b >> c) out += a + " " + b + " " + c + "\n";
  }
  return out;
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
  const double scaled = T * 18.0 / c.trace;
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), scaled, 1e-4 * scaled);
  EXPECT_NEAR(records.stats[79], 18.0 / c.trace, 2e-4 * 18.0 / c.trace);
  EXPECT_NEAR(records.stats[72], T * c.trace / c.trace2, 2e-4 * T * c.trace / c.trace2);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  // The robust independence chi-square T0 15 / tr(U0 Gamma).
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(records.stats[43], T0 * 15.0 / c.independence_trace, 2e-4 * T0 * 15.0 / c.independence_trace);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  // The 21 free values of Phi in packed order (F1 to F6), each the
  // parameter of the earlier of its two positions along F1, F4, F5, F2,
  // F6, F3.
  ASSERT_EQ(records.se.size(), 1u);
  ASSERT_EQ(records.se[0].size(), 21u);
  const int position[6] = {0, 3, 5, 1, 2, 4}, parameter[6] = {0, 0, 0, 1, 1, 2};
  int x = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j, ++x) {
      const double want = c.se[parameter[std::min(position[i], position[j])]];
      EXPECT_NEAR(records.se[0][static_cast<std::size_t>(x)], want, 1e-4 * want) << i << "," << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Fits, ProductsRobust,
                         ::testing::Values(ProductsCase{"CvGls",
                                                        "CV",
                                                        "GLS",
                                                        597.059645507,
                                                        29.00590114,
                                                        95.01525849,
                                                        9,
                                                        20.55781018,
                                                        {0.00071147304, 0.00033263938, 0.000569635388}},
                                           ProductsCase{"CvLs",
                                                        "CV",
                                                        "LS",
                                                        0.0,
                                                        0.4558810201,
                                                        0.1133284107,
                                                        2,
                                                        0.7462998526,
                                                        {0.00998684498, 0.010383715, 0.0168241377}},
                                           ProductsCase{"RaGls",
                                                        "RA",
                                                        "GLS",
                                                        741.009149227,
                                                        27.07379419,
                                                        95.16468645,
                                                        8,
                                                        7.991443481,
                                                        {0.0228926627, 0.0242251855, 0.0179335645}},
                                           ProductsCase{"RaLs",
                                                        "RA",
                                                        "LS",
                                                        0.0,
                                                        499516.4227,
                                                        1.785114965e+11,
                                                        1,
                                                        429001.8322,
                                                        {8.0237964, 4.06496327, 0.329731973}}),
                         [](const auto& info) { return std::string(info.param.name); });

// RM,2 (the means beside the six variables' raw moments) and the products
// of several groups keep the not-available note, with the normal-theory
// results.
using ProductsRefusals = Zavcalc;

TEST_F(ProductsRefusals, RmAndSeveralGroupsKeepTheNote) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  const auto job = [](const std::string& analysis, const std::string& groups) {
    return "/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n DATA='h3.dat';\n"
           " ANALYSIS=" +
           analysis + ",2; METHOD=GLS,ROBUST;" + groups + "\n/MODEL\n " + (analysis == "CV" ? "CV1" : "RM1") +
           " V1 TO V3;\n/END\n";
  };
  for (const std::string& text : {job("RM", ""), job("CV", " GROUPS=2;") + job("CV", "")}) {
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"),
              0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 0);
  }
}

}  // namespace
}  // namespace zav::testing
