// The case loop of the CV, RA and RM analyses on D10: their moments keep
// the divisor N, CV and RA carry the unit constant only while the moments
// are accumulated, RM keeps it as the last variable. The covariances with
// divisor N are 9/10 of D10's (5/2; 41/18, 67/30; 43/18, 13/6, 5/2), the
// means 4.5, 5.3, 3.5 (hand computation).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

// The second pass of a CV/RM two-pass run reads nothing: the moments come
// from the case matrix as the first pass left it, here with V1 replaced
// by a score column 0, .1, ..., .9 (mean .45, variance .0825 with divisor
// N; covariance with V2 and V3 by hand from D10's columns).
TEST(RawdatCvRm, TheSecondPassTakesTheCasesAsTheyStand) {
  Loop t(kD10, 3, 3, 10);
  t.run.BWVARS.NV = 4;
  t.size(200);
  t.run.BWVARS.NV = 3;
  t.run.BWVARS.IANALY = 11;
  RAWDAT(t.run, t.d);
  ASSERT_EQ(t.run.NERR, 0);
  ASSERT_EQ(t.run.BWVARS.NCASES, 10);
  // Column 2 and 3 of the cases, as read.
  std::vector<double> v2(t.cases.begin() + 200, t.cases.begin() + 210);
  std::vector<double> v3(t.cases.begin() + 400, t.cases.begin() + 410);
  for (int i = 0; i < 10; ++i) t.cases[static_cast<std::size_t>(i)] = 0.1 * i;
  double c12 = 0, c13 = 0;
  for (int i = 0; i < 10; ++i) {
    c12 += (0.1 * i - 0.45) * (v2[i] - 5.3) / 10;
    c13 += (0.1 * i - 0.45) * (v3[i] - 3.5) / 10;
  }
  t.d.ReuseCases = true;
  RAWDAT(t.run, t.d);
  ASSERT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.d.Used, 10);
  EXPECT_NEAR(t.moments[0], 0.0825, 1e-13);
  EXPECT_NEAR(t.moments[1], c12, 1e-13);
  EXPECT_NEAR(t.moments[2], 2.01, 1e-13);
  EXPECT_NEAR(t.moments[3], c13, 1e-13);
  EXPECT_NEAR(t.moments[6], 0.45, 1e-13);
  EXPECT_NEAR(t.moments[7], 5.3, 1e-13);
}

}  // namespace
}  // namespace zav
