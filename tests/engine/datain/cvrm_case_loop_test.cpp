// The case loop of the CV, RA and RM analyses on D10: their moments keep
// the divisor N, CV and RA carry the unit constant only while the moments
// are accumulated, RM keeps it as the last variable. The covariances with
// divisor N are 9/10 of D10's (5/2; 41/18, 67/30; 43/18, 13/6, 5/2), the
// means 4.5, 5.3, 3.5 (hand computation).
#include <gtest/gtest.h>

#include <cmath>

#include "case_loop_fixture.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

using test::kD10;
using test::Loop;

TEST(RawdatCvRm, MomentsWithDivisorNAndTheMeansInTheConstantRow) {
  struct Case {
    int analysis;
    bool constant_in_model;  // RM: V999 is a variable of the model
  };
  const Case cases[] = {{10, false}, {11, false}, {12, true}};
  const double cov[] = {2.25, 2.05, 2.01, 2.15, 1.95, 2.25};
  const double mean[] = {4.5, 5.3, 3.5};
  for (const Case& c : cases) {
    Loop t(kD10, 3, 3, 10);
    // Room for the moments of order 4, V999 included.
    t.run.BWVARS.NV = 4;
    t.size(200);
    t.run.BWVARS.NV = c.constant_in_model ? 4 : 3;
    if (c.constant_in_model) {
      t.run.BWVARS.NIV = 1;
      t.run.BWVARS.IVLIST[0] = 999;
    }
    t.run.BWVARS.IANALY = c.analysis;
    t.d.FourthWanted = true;
    RAWDAT(t.run, t.d);
    ASSERT_EQ(t.run.NERR, 0) << c.analysis;
    EXPECT_EQ(t.d.Used, 10);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(t.moments[k], cov[k], 1e-13) << c.analysis << " " << k;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.moments[6 + i], mean[i], 1e-13) << c.analysis << " " << i;
    EXPECT_EQ(t.moments[9], 1.0);
    // Standard deviations from the divisor-N variances.
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(t.sd[i], std::sqrt(cov[i * (i + 1) / 2 + i]), 1e-13) << c.analysis;
    // The univariate table: 3 rows for CV and RA, 4 with V999 for RM.
    const int rows = c.constant_in_model ? 4 : 3;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(t.table[i], mean[i], 1e-13) << c.analysis;
      EXPECT_NEAR(t.table[rows + i], std::sqrt(cov[i * (i + 1) / 2 + i]), 1e-13) << c.analysis;
    }
    if (c.constant_in_model) {
      EXPECT_EQ(t.table[3], 1.0);
      EXPECT_EQ(t.table[rows + 3], 0.0);
    }
  }
}

}  // namespace
}  // namespace zav
