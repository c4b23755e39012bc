// Case-robust weight functions. Expected values: for k = 2 the chi2
// quantile is -2 ln(phi) and P(chi2_4 <= x) = 1 - e^(-x/2)(1 + x/2), so
// kappa = 1 - phi (1 - ln phi) + (-2 ln phi) phi / 2 = 1 - phi: 0.9 for
// phi = 0.1; for k = 9, R: r = sqrt(qchisq(0.9, 9)) = 3.8319260,
// kappa = pchisq(r^2, 11) + r^2 0.1 / 9 = 0.96570962. CMBLWT by hand:
// (2/5) e^-18 = 6.092E-9; (4.4142136 / 4.9142136) e^(-0.08) = 0.8291932.
#include "robust/case_weights.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zav {
namespace {

TEST(CaseWeights, HuberConsistencyFactor) {
  double r = 0.0;
  EXPECT_NEAR(HUBRKAP(2, 0.1, &r), 0.9, 1e-6);
  EXPECT_NEAR(r, std::sqrt(-2.0 * std::log(0.1)), 1e-6);
  EXPECT_NEAR(HUBRKAP(9, 0.1, &r), 0.96570962, 1e-6);
  EXPECT_NEAR(r, 3.8319260, 1e-6);
  EXPECT_EQ(HUBRKAP(0, 0.1, &r), 1.0);
  EXPECT_EQ(r, 0.0);
}

TEST(CaseWeights, HuberWeightNeverExceedsOne) {
  for (double d : {0.0, 1.0, 2.9999, 3.0, 3.0001, 10.0}) EXPECT_LE(HUBRWT(d, 3.0), 1.0) << d;
  EXPECT_EQ(HUBRWT(2.0, 3.0), 1.0);
  EXPECT_DOUBLE_EQ(HUBRWT(6.0, 3.0), 0.5);
}

TEST(CaseWeights, CampbellWeightAndDerivative) {
  struct Case {
    double b2, d0, d, w;
  };
  const Case cases[] = {
      {0.5, 2.0, 2.0, 1.0},
      {0.5, 2.0, 5.0, 0.4 * std::exp(-18.0)},
      {0.5, 2.0, 5.000001, 0.0},
      {1.25, 4.4142136, 4.9142136, 0.8291932},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    double w = -1.0, wp = -1.0;
    CMBLWT(c.b2, c.d0, c.d, w, wp, 1);
    EXPECT_NEAR(w, c.w, std::max(1e-7, 1e-6 * c.w));
    if (c.w == 1.0 || c.w == 0.0) {
      EXPECT_EQ(wp, 0.0);
    }
  }
  EXPECT_NEAR(0.4 * std::exp(-18.0), 6.092e-9, 0.001e-9);
  // The derivative of (d0/d) exp(-c^2/2) with c = (d - d0)/b2.
  double w = 0, wp = 0, w1 = 0, w2 = 0, unused = 7.0;
  CMBLWT(1.25, 4.4142136, 4.9142136, w, wp, 1);
  CMBLWT(1.25, 4.4142136, 4.9142136 + 1e-6, w1, unused, 0);
  CMBLWT(1.25, 4.4142136, 4.9142136 - 1e-6, w2, unused, 0);
  EXPECT_NEAR(wp, (w1 - w2) / 2e-6, 1e-6);
  EXPECT_EQ(unused, 7.0);  // mode 0 leaves it
}

}  // namespace
}  // namespace zav
