// The moderated regression of mod.dat written into the model's free
// parameters (NMLSUB with FILLGAM and FILLPHI). The model: V1 = *V999 +
// *V2 + E1, intercept (V1,V999) = *V999 + *V3 + D1 and slope (V1,V2) =
// *V999 + *V3 + D2; free Phi 1-5 (V2, V3, E1, D1, D2), free Gamma 1-6 (V1
// on V999 and V2, F1 on V999 and V3, F2 on V999 and V3).
// References: the LS coefficients and BIC are the closed-form regression
// of y on (1, z, x, xz), solved in plain python (0.9314074, 0.6139552,
// 0.6876342, 0.3665236; BIC 64.505780); the ML values are a direct
// maximisation of the normal likelihood with variance phi1 x^2 + phi2 2x +
// phi3 (gamma 0.900774, 0.473980, 0.680025, 0.440713; phi 0.516199,
// -0.572216, 0.903397; -2 ln L - n ln 2 pi = 35.9039485, which plain python
// reproduces at that point, so BIC = 35.9039485 + 7 ln 24 = 58.150325); the
// standard errors are the information and sandwich matrices at that point.
#include <gtest/gtest.h>

#include <vector>

#include "common/run.h"
#include "mod_cases.h"
#include "mod_model.h"
#include "support/listing_run.h"
#include "tests/moderation.h"
#include "tests/tests.h"

namespace zav {
namespace {

constexpr int kCases = 24;
constexpr double kUnset = -7.0;

struct Fit {
  testing::ModModel m;
  std::vector<double> X, x = std::vector<double>(11, kUnset), se = x, rse = x;
};

Fit mod_fit(zav::Run& run) {
  Fit f;
  f.m = testing::mod_model(run);
  run.MODCNT.ISELHC = -1;
  for (const auto* column : {&testing::kModV1, &testing::kModV2, &testing::kModV3})
    f.X.insert(f.X.end(), column->begin(), column->end());
  return f;
}

TEST(ModerationEstimation, LeastSquaresPassFillsTheModeratorCoefficients) {
  test::ListingRun t;
  Fit f = mod_fit(t.run);
  ASSERT_TRUE(NMLSUB(t.run, f.X.data(), kCases, kCases, false, f.m.isp.data(), f.m.isg.data(),
                     ModerationResults{f.x.data(), f.se.data(), f.rse.data()}));
  const double gamma[] = {0.9314074, 0.6139552, 0.6876342, 0.3665236};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(f.x[7 + static_cast<std::size_t>(k)], gamma[k], 1e-6) << k;
  // The LS pass leaves the variances and V1's own coefficients alone.
  for (int p = 0; p < 7; ++p) EXPECT_EQ(f.x[static_cast<std::size_t>(p)], kUnset) << p;
  EXPECT_NEAR(t.run.ModerationBic, 64.505780, 1e-5);
  EXPECT_EQ(t.run.NERR, 0);
}

TEST(ModerationEstimation, LastPassFillsCoefficientsAndVariances) {
  test::ListingRun t;
  Fit f = mod_fit(t.run);
  std::vector<double> rsquared(3, kUnset);
  ASSERT_TRUE(NMLSUB(t.run, f.X.data(), kCases, kCases, true, f.m.isp.data(), f.m.isg.data(),
                     ModerationResults{f.x.data(), f.se.data(), f.rse.data()}, rsquared.data()));
  // The R-squares of the moderator equations: none for the intercept's;
  // the slope's gamma4^2 var(z) / (gamma4^2 var(z) + phi1) with var(z) =
  // 16/23 from mod.dat's z (by hand) and the ML values above: 0.20745. V1's
  // own entry is the model's, not the regression's.
  const double slope = 0.440713 * 0.440713 * 16.0 / 23.0;
  EXPECT_EQ(rsquared[0], kUnset);
  EXPECT_EQ(rsquared[1], -1.0);
  EXPECT_NEAR(rsquared[2], slope / (slope + 0.516199), 2e-4);
  struct Expected {
    int parameter;
    double estimate, se, rse;
  } expected[] = {
      // F1 on V999 and V3, F2 on V999 and V3.
      {7, 0.900774, 0.571, 0.684058},
      {8, 0.473980, 0.485, 0.514311},
      {9, 0.680025, 0.328, 0.350707},
      {10, 0.440713, 0.257, 0.262460},
      // E1 takes the constant's component, D2 (numbered as the predictor
      // V2) the x^2 component.
      {2, 0.903397, 1.110547, 1.137466},
      {4, 0.516199, 0.368955, 0.343578},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.parameter);
    const std::size_t p = static_cast<std::size_t>(e.parameter);
    // The IRLS stops at a change below 1e-4; the printed model errors of
    // gamma have three decimals.
    EXPECT_NEAR(f.x[p], e.estimate, 2e-4);
    EXPECT_NEAR(f.se[p], e.se, e.parameter >= 7 ? 6e-4 : 2e-4);
    EXPECT_NEAR(f.rse[p], e.rse, 2e-4);
  }
  // D1 is tied to E1 by the generated constraint, not by the fit; V2, V3
  // and V1's own coefficients are not the regression's.
  for (int p : {0, 1, 3, 5, 6}) EXPECT_EQ(f.x[static_cast<std::size_t>(p)], kUnset) << p;
  EXPECT_NEAR(t.run.ModerationBic, 58.150325, 1e-3);
  EXPECT_GT(t.run.ModerationIterations, 0);
}

}  // namespace
}  // namespace zav
