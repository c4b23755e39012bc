// The trinary regression method through zavcalc: a predictor whose best
// weight is 0 is named and the job ends after the phase.
//
// R = I among V2-V4 and r = (0.5, 0.3, 0.0): F = (w'r)^2 / w'w is 0.32 for
// (1, 1, 0), 0.25 for (1, 0, 0), 0.64/3 for (1, 1, +-1) and less for the
// others (by hand), so V4's weight is 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

class TrinaryRegression : public Zavcalc {};

TEST_F(TrinaryRegression, ZeroWeightNamesItsVariableAndEndsTheJob) {
  auto out = run_job(
      "/TITLE\n trinary\n/SPECIFICATIONS\n CASES=100; VARIABLES=4; METHOD=ML; MATRIX=CORRELATION;\n"
      "/EQUATIONS\n V1 = *V2 + *V3 + *V4 + E1;\n/VARIANCES\n V2 TO V4 = *; E1 = *;\n/COVARIANCES\n"
      " V2 TO V4 = *;\n/MATRIX\n 1\n 0.5 1\n 0.3 0 1\n 0.0 0 0 1\n/TECHNICAL\n TRINARY=YES;\n/END\n");
  for (auto& l : out) l.erase(l.find_last_not_of(' ') + 1);
  EXPECT_GE(find_line(out, " *** NOTE *** BINARY OR TRINARY REGRESSION FORCES ANALYSIS=CORR."), 0);
  const int at = find_line(out, " THE TRINARY METHOD SET REGRESSION COEFFICIENT(S) ZERO.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at + 1], " THESE VARIABLE(S) SHOULD BE REMOVED FROM THE MODEL:");
  EXPECT_EQ(out[at + 2], " V4");
  EXPECT_EQ(find_prefix(out, "  MEASUREMENT EQUATIONS"), -1);
  EXPECT_EQ(find_prefix(out, " V1  ="), -1);
}

}  // namespace
}  // namespace zav::testing
