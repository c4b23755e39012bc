// The binary and trinary regression methods through zavcalc.
//
// Binary, R = I among V2-V4 and r = (0.5, 0.3, -0.2): F = (w'r)^2 / w'w is
// largest, 1/3, for w = +-(1, 1, -1); with the last weight +1, w = (-1, -1,
// +1) and the scale w'r / w'w = -1/3 (by hand). The generated constraints
// tie gamma_2 = gamma_3 and gamma_3 = -gamma_4, and the fit of the
// correlations r by g (1, 1, -1) gives g = (0.5 + 0.3 + 0.2)/3 = 1/3.
//
// Trinary, r = (0.5, 0.3, 0.0): F is 0.32 for (1, 1, 0), 0.25 for (1, 0,
// 0), 0.64/3 for (1, 1, +-1) and less for the others (by hand), so V4's
// weight is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class BinaryRegression : public Zavcalc {
 protected:
  // `status` 1 for a job that ends on an error.
  std::vector<std::string> job(const std::string& r4, const std::string& technical, int status = 0) {
    auto out = run_job(
        "/TITLE\n binary\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; METHOD=ML; MATRIX=CORRELATION;\n"
        "/EQUATIONS\n V1 = *V2 + *V3 + *V4 + E1;\n/VARIANCES\n V2 TO V4 = *; E1 = *;\n/COVARIANCES\n"
        " V2 TO V4 = *;\n/MATRIX\n 1\n 0.5 1\n 0.3 0 1\n " +
            r4 + " 0 0 1\n/TECHNICAL\n " + technical + "\n/END\n",
        status);
    for (auto& l : out) l.erase(l.find_last_not_of(' ') + 1);
    return out;
  }
  // The forced-analysis note, then `heading` after an empty line and
  // followed by `next`.
  static void expect_block(const std::vector<std::string>& out, const std::string& heading,
                           const std::vector<std::string>& next) {
    EXPECT_GE(find_line(out, " *** NOTE *** BINARY OR TRINARY REGRESSION FORCES ANALYSIS=CORR."), 0);
    const int at = find_line(out, heading);
    ASSERT_GE(at, 1);
    EXPECT_EQ(out[at - 1], "");
    ASSERT_LT(at + next.size(), out.size());
    for (std::size_t i = 0; i < next.size(); ++i) EXPECT_EQ(out[at + 1 + i], next[i]);
  }
};

TEST_F(BinaryRegression, SignPatternBecomesConstraintsAndTheEstimatesFollow) {
  const auto out = job("-0.2", "BINARY=YES;");
  expect_block(out, " CONSTRAINTS GENERATED", {" (V1  ,V2  )-(V1  ,V3  )=0;", " (V1  ,V3  )+(V1  ,V4  )=0;"});
  const int eq = find_prefix(out, "    V1   =V1  =");
  ASSERT_GE(eq, 0);
  // "    V1   =V1  =          .333*V2    +        .333*V3    -        .333*V4"
  std::string terms = out[eq].substr(16);
  std::replace(terms.begin(), terms.end(), '*', ' ');
  const auto v = numbers_of(terms);
  ASSERT_EQ(v.size(), 3u);
  for (double x : v) EXPECT_NEAR(x, 1.0 / 3, 5e-4);
  EXPECT_NE(terms.find("+"), std::string::npos);
  EXPECT_GT(terms.find("-"), terms.find("+"));
}

TEST_F(BinaryRegression, TrinaryZeroWeightNamesItsVariableAndEndsTheJob) {
  const auto out = job("0.0", "TRINARY=YES;", 1);
  expect_block(out, " THE TRINARY METHOD SET REGRESSION COEFFICIENT(S) ZERO.",
               {" THESE VARIABLE(S) SHOULD BE REMOVED FROM THE MODEL:", " V4"});
  EXPECT_EQ(find_prefix(out, "  MEASUREMENT EQUATIONS"), -1);
  EXPECT_EQ(find_prefix(out, " V1  ="), -1);
}

}  // namespace
}  // namespace zav::testing
