// SE=OBSERVED on complete data as zavcalc runs it, against a plain-python
// computation (beside this file: observed_information_reference.py) that
// takes the Hessian of F = log|Sigma| + tr(S Sigma^-1) - log|S| - p by
// central differences of F itself at the closed-form estimates.
//
// Eight cases of V1-V3 and V2 = *V1 + E2; V3 = *V1 + E3 (one degree of
// freedom): the ML estimates are the regressions on V1, var V1 = s11 = 6,
// b2 = s21/s11 = 15/14, b3 = s31/s11 = 10/21, var E2 = s22 - b2^2 s11,
// var E3 = s33 - b3^2 s11 (S of divisor N - 1). With the engine's divisor
// N - 1 the script's standard errors, sqrt(diag((H/2)^-1)/(N - 1)), are
//   var V1 3.2071348, b2 0.1574209, b3 0.2506874,
//   var E2 0.5563397, var E3 1.4108484,
// and in this model the expected information's agree with them to 1e-7.
// Differentiating F with S rescaled to divisor N instead (whose gradient
// is not 0 at these estimates) would give 3.70328, 0.1682900, 0.2679961,
// 0.6424058, 1.6291074.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

class ObservedRun : public Zavcalc {
 protected:
  std::vector<double> record(const std::string& name) { return zvi_record(lines("x.zvi"), name); }
};

TEST_F(ObservedRun, ObservedAndExpectedInformationAgreeWhereThePythonHessianSaysSo) {
  write("obs3.dat", "1 2 3\n2 1 5\n3 4 2\n4 3 6\n5 6 4\n6 5 8\n7 8 7\n8 9 5\n");
  const double se_reference[] = {3.2071348, 0.1574209, 0.2506874, 0.5563397, 1.4108484};
  for (const char* option : {"", " SE=OBSERVED;"}) {
    SCOPED_TRACE(option);
    const auto out = run_job(std::string("/TITLE\n obs3\n/SPECIFICATIONS\n DATA='obs3.dat'; VARIABLES=3;"
                                         " CASES=8; METHOD=ML;\n MATRIX=RAW;") +
                             option +
                             "\n/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V1 + E3;\n/VARIANCES\n V1 = *; E2 = *;"
                             " E3 = *;\n/PRINT\n ZVI;\n/TECHNICAL\n CONV=0.00000001;\n/END\n");
    EXPECT_EQ(find_prefix(out, "*** WARNING *** OBSERVED INFORMATION MATRIX"), -1);
    const auto estimates = record("FREE PARAMETER VALUES");
    const auto se = record("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), 5u);
    ASSERT_EQ(se.size(), 5u);
    // The engine's order of the free parameters: the variances of V1, E2
    // and E3, then the two regression weights.
    const double estimate_reference[] = {6.0, 111.0 / 14 - 6.0 * 225 / 196, 4.0 - 6.0 * 100 / 441, 15.0 / 14,
                                         10.0 / 21};
    const int order[] = {0, 3, 4, 1, 2};
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(estimates[k], estimate_reference[k], 1e-6) << k;
      const double expected = se_reference[order[k]];
      EXPECT_NEAR(se[k], expected, 2e-6 * expected) << k;
    }
  }
}

}  // namespace
}  // namespace zav::testing
