// The MCMC steps against hand computations: the Wishart log density of
// n S given Sigma (n = N - 1 degrees of freedom) less ((n - p - 1)/2) p ln n,
// computed offline with the closed form; for p = 1, S = 2, N = 101 it is
// -100 - ln 2 - lnGamma(50) at Sigma = 1 and -50 - 51 ln 2 - lnGamma(50) at
// Sigma = 2. The uniforms are the generator's first deviates of the seed
// 123456789 (0.950611862098152, 0.051893292717586, 0.288897713547991).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/run.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

constexpr double kAtOne = -245.2588911269;  // Sigma = 1
constexpr double kAtTwo = -229.9162501549;  // Sigma = 2
constexpr double kFirstUniform = 0.950611862098152;
constexpr double kSecondUniform = 0.051893292717586;

void seed(Run& run) {
  double s = 123456789.0;
  FMRGI(run, 0, s);
}

void one_group(Run& run) {
  run.LogDetS[0] = std::log(2.0);
  run.SIMINF.BURN = 0;
  run.SIMINF.RATIO = 1.0;
}

double next_uniform(Run& run) {
  double u = 0.0;
  RANDU(run, 1, &u);
  return u;
}

// Sigma = D + S with S = 2: D = -1 gives Sigma = 1, D = 0 Sigma = 2, D = -2
// a singular Sigma.
void step(Run& run, double d, int r) {
  const double S[] = {2.0}, D[] = {d};
  MCCHEK(run, 1, D, S, 1, 1, r, nullptr, 101, 1);
}

TEST(Mcchek, ReferenceAcceptanceAndOneDrawPerUncertainStep) {
  zav::Run run;
  seed(run);
  one_group(run);
  step(run, -1.0, 1);  // first evaluated step: accepted, sets the reference
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_TRUE(run.McmcReferenceSet);
  EXPECT_NEAR(run.McmcReference, kAtOne, 1e-8);
  step(run, 0.0, 2);  // uphill by 50 (1 - ln 2): accepted without a draw
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_NEAR(run.McmcReference, kAtTwo, 1e-8);
  step(run, -1.0, 3);  // downhill: draws u = 0.9506 > exp(-15.34); rejected
  EXPECT_FALSE(run.McmcAccepted);
  EXPECT_NEAR(run.McmcRunning, kAtOne, 1e-8);
  EXPECT_NEAR(run.McmcReference, kAtTwo, 1e-8);
  EXPECT_EQ(run.McmcRejectedInRow, 1);
  step(run, -2.0, 4);  // singular: rejected, nothing drawn
  EXPECT_FALSE(run.McmcAccepted);
  EXPECT_EQ(run.McmcRejectedInRow, 2);
  // Exactly one uniform was used by the four steps.
  EXPECT_NEAR(next_uniform(run), kSecondUniform, 1e-15);
}

TEST(Mcchek, TheRatioRaisesTheBar) {
  // Uphill by 15.34 against ln RATIO = 20: the draw 0.9506 is compared with
  // exp(-4.657) = 0.00949 and the step is rejected.
  zav::Run run;
  seed(run);
  one_group(run);
  run.SIMINF.RATIO = std::exp(20.0);
  step(run, -1.0, 1);
  step(run, 0.0, 2);
  EXPECT_FALSE(run.McmcAccepted);
  EXPECT_NEAR(run.McmcReference, kAtOne, 1e-8);
  EXPECT_NEAR(next_uniform(run), kSecondUniform, 1e-15);
}

TEST(Mcchek, BurnInStepsAreAcceptedWithoutAReference) {
  zav::Run run;
  seed(run);
  one_group(run);
  run.SIMINF.BURN = 2;
  step(run, 0.0, 1);
  EXPECT_TRUE(run.McmcAccepted);
  step(run, -2.0, 2);  // even a singular one
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_FALSE(run.McmcReferenceSet);
  step(run, -1.0, 3);  // the first after the burn-in sets the reference
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_NEAR(run.McmcReference, kAtOne, 1e-8);
  EXPECT_NEAR(next_uniform(run), kFirstUniform, 1e-15);
}

TEST(Mcchek, TermsOfOrderTwoAndOfTheEstimationsInverse) {
  struct Case {
    int method;
    double expected;
  };
  // S = [2 .5; .5 1], Sigma = [1.5 .2; .2 1.2], N = 51; the offline value
  // of the closed form. Method 3 takes Sigma^-1 and ln|Sigma| as given.
  const double S[] = {2.0, 0.5, 1.0}, D[] = {-0.5, -0.3, 0.2};
  const double det = 1.5 * 1.2 - 0.04;
  const double inv[] = {1.2 / det, -0.2 / det, 1.5 / det};
  for (const Case& c : {Case{1, -196.7436402868}, Case{3, -196.7436402868}}) {
    zav::Run run;
    run.LogDetS[0] = std::log(1.75);
    run.LogDetSigma[0] = std::log(det);
    run.SIMINF.BURN = 0;
    MCCHEK(run, 2, D, S, 1, c.method, 1, inv, 51, 1);
    EXPECT_NEAR(run.McmcRunning, c.expected, 1e-8) << c.method;
  }
}

TEST(Mcchek, GroupsAddAndAnUnformedGroupRejects) {
  zav::Run run;
  seed(run);
  run.LogDetS[0] = run.LogDetS[1] = std::log(2.0);
  run.SIMINF.BURN = 0;
  const double S[] = {2.0}, one[] = {-1.0}, singular[] = {-2.0};
  MCCHEK(run, 1, one, S, 1, 1, 1, nullptr, 101, 2);
  MCCHEK(run, 1, one, S, 2, 1, 1, nullptr, 101, 2);
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_NEAR(run.McmcReference, 2.0 * kAtOne, 1e-8);
  MCCHEK(run, 1, one, S, 1, 1, 2, nullptr, 101, 2);
  MCCHEK(run, 1, singular, S, 2, 1, 2, nullptr, 101, 2);
  EXPECT_FALSE(run.McmcAccepted);
  EXPECT_EQ(run.McmcFormed, 1);
  EXPECT_NEAR(run.McmcReference, 2.0 * kAtOne, 1e-8);
}

TEST(Mcchek, AThousandRejectionsInARowStopTheChain) {
  test::ListingRun l;
  zav::Run& run = l.run;
  seed(run);
  one_group(run);
  step(run, -1.0, 1);
  const std::string warning =
      " *** WARNING *** THE MCMC CHAIN WAS STOPPED AFTER 1000 REJECTED STEPS IN A ROW.";
  auto count = [&] {
    int k = 0;
    for (const std::string& s : l.lines()) k += s == warning;
    return k;
  };
  for (int r = 2; r <= 1000; ++r) step(run, -2.0, r);
  EXPECT_FALSE(run.McmcStopped);
  EXPECT_EQ(count(), 0);
  step(run, -2.0, 1001);
  EXPECT_TRUE(run.McmcStopped);
  step(run, -2.0, 1002);
  EXPECT_EQ(count(), 1);
  // An accepted step starts the count again.
  step(run, -1.0, 1003);
  EXPECT_TRUE(run.McmcAccepted);
  EXPECT_EQ(run.McmcRejectedInRow, 0);
}

TEST(Mcstep, ARandomWalkOfHalfWidthTune) {
  zav::Run run;
  seed(run);
  run.SIMINF.TUNE = 0.7;
  const double cur[] = {1.0, -1.0, 0.5};
  double next[3] = {};
  MCSTEP(run, cur, next, 3);
  // cur + (2u - 1) 0.7 with the first three deviates.
  EXPECT_NEAR(next[0], 1.630856606937413, 1e-14);
  EXPECT_NEAR(next[1], -1.627349390195379, 1e-14);
  EXPECT_NEAR(next[2], 0.204456798967187, 1e-14);
}

}  // namespace
}  // namespace zav
