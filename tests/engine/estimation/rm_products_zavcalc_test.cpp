// An RM analysis with product variables (ANALYSIS=RM,2; RM1 V1 TO V3) fitted
// by GLS through zavcalc: D10's cases and hs9's first three tests (N =
// 301), the products V4 = V1 V2, V5 = V1 V3 and V6 = V2 V3 appended.
//
// Expected numbers: rm_products_reference.py (plain python beside this
// file), which fits the generated structure itself: in the fitting order
// V1 V5 V4 V2 V6 V3 (both data sets) each position's factor variance v
// equals its covariances with all later positions, a base variable's
// intercept equals its factor's variance, and a product (Vk=Fk) has no
// intercept, so no intercept constraint either. Six parameters, linear:
// the weighted least-squares solution of the moment form's GLS function,
// T = (N - 1) F on 27 - 6 = 21 degrees of freedom, SEs from (X'W X)^-1.
// An intercept constraint of a product reads "its factor's variance is 0"
// and, through the chain, pulls every variance toward 0 with a dependent
// row (D10: T 29.548 on 23 df, the variances .000).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"
#include "three_tests.h"

namespace zav::testing {
namespace {

struct ProductsCase {
  const char* name;
  bool hs9;
  int cases;
  double v[6], se[6];  // along V1 V5 V4 V2 V6 V3
  double T;
};

const ProductsCase kCases[] = {
    {"D10",
     false,
     10,
     {0.050116, 0.067565, 0.082443, 0.045799, 0.082641, 0.053271},
     {0.072983, 0.069405, 0.088768, 0.075048, 0.069244, 0.064508},
     28.816135},
    {"hs9",
     true,
     301,
     {0.203627, 0.353444, 0.926552, 0.187457, 0.330063, 0.128852},
     {0.029765, 0.043634, 0.123786, 0.029465, 0.046524, 0.014804},
     984.283448},
};

using RmProducts = Zavcalc;

TEST_F(RmProducts, GlsFitsTheProductsWithoutIntercepts) {
  const char* const order[6] = {"1", "5", "4", "2", "6", "3"};
  for (const ProductsCase& c : kCases) {
    SCOPED_TRACE(c.name);
    write("x.dat", c.hs9 ? three_tests(slurp("hs9.dat")) : std::string(kD10Cases));
    const std::vector<std::string> out =
        run_job("/TITLE\n rm products\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + std::to_string(c.cases) +
                "; MATRIX=RAW; DATA='x.dat';\n ANALYSIS=RM,2; METHOD=GLS;\n/MODEL\n RM1 V1 TO V3;\n"
                "/PRINT\n DIGITS=6;\n/END\n");
    EXPECT_EQ(find_prefix(out, "  NOTE:   1 CONSTRAINTS APPEAR TO BE LINEARLY DEPENDENT"), -1);
    EXPECT_EQ(find_prefix(out, " (V4  ,V999)"), -1);
    EXPECT_EQ(find_prefix(out, " (V5  ,V999)"), -1);
    EXPECT_EQ(find_prefix(out, " (V6  ,V999)"), -1);
    EXPECT_GE(find_line(out, " (V1  ,V999)=(F1  ,F1  );"), 0);
    const PrintedMap printed = read_parameters(out);
    for (int k = 0; k < 6; ++k) {
      const std::string f = std::string("F") + order[k];
      expect_printed(printed, "variance:" + f, c.v[k], c.se[k], 2e-5, 2e-4);
      // The chain: the covariance with the next position is the variance.
      if (k < 5) {
        const std::string g = std::string("F") + order[k + 1];
        expect_printed(printed, f < g ? "covariance:" + f + "," + g : "covariance:" + g + "," + f, c.v[k],
                       c.se[k], 2e-5, 2e-4);
      }
      const std::string v = std::string("V") + order[k];
      if (order[k][0] <= '3')
        expect_printed(printed, "path:" + v + ",V999", c.v[k], c.se[k], 2e-5, 2e-4);
      else
        EXPECT_EQ(printed.count("path:" + v + ",V999"), 0u) << v;
    }
    const std::vector<double> chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
    ASSERT_GE(chi.size(), 2u);
    EXPECT_NEAR(chi[0], c.T, 1e-4 * c.T + 0.0006);
    EXPECT_EQ(chi[1], 21);
  }
}

}  // namespace
}  // namespace zav::testing
