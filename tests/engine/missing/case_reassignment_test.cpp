// The posteriors of the cases of a normal mixture and their reassignment
// (REASIGN).
//
// Likelihood mode is checked against the bivariate normal density written
// out in the test (closed-form 2 x 2 inverse). The classification passes
// are checked on posterior tables set by hand (the skip switch leaves them
// as they are), with the thresholds worked out in the comments; the random
// draws are compared with the same seed's stream drawn directly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "missing/missing.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// The bivariate normal density with means m and covariance (s11, s21, s22).
double density(double x1, double x2, const MixtureComponent& c) {
  const double s11 = c.cov[0], s21 = c.cov[1], s22 = c.cov[2];
  const double det = s11 * s22 - s21 * s21, d1 = x1 - c.means[0], d2 = x2 - c.means[1];
  const double q = (s22 * d1 * d1 - 2 * s21 * d1 * d2 + s11 * d2 * d2) / det;
  return std::exp(-q / 2) / (2 * M_PI * std::sqrt(det));
}

TEST(Reassign, LikelihoodModeGivesThePosteriorsTheLikelihoodAndTheFractions) {
  ListingRun t;
  // Records of three values; the mixture variables are the first and third.
  const std::vector<double> values = {0.5, 9, -0.2, 2.1, 9, 1.3, -4, 9, -3, 1, 9, 0, 0, 9, 0.8};
  const MixtureCases x{values.data(), 5, 3, {1, 3}};
  const std::vector<MixtureComponent> comps = {{0.4, {0, 0}, {2, 0.5, 1}}, {0.6, {2, 1}, {1, 0, 1}}};
  MixtureTables st;
  st.assignment = {2, 1, 2, 1, 2};
  const ReassignmentResult r = REASIGN(t.run, x, comps, st, true, 0, false);
  double L = 0.0, f[2] = {0, 0};
  for (int i = 0; i < 5; ++i) {
    const double p1 = 0.4 * density(values[3 * i], values[3 * i + 2], comps[0]);
    const double p2 = 0.6 * density(values[3 * i], values[3 * i + 2], comps[1]);
    L += std::log(p1 + p2);
    double tau[2] = {p1 / (p1 + p2), p2 / (p1 + p2)};
    // A posterior below 1.0E-4 goes to the case's other (largest) one.
    for (int j = 0; j < 2; ++j)
      if (tau[j] < 1e-4) {
        tau[1 - j] += tau[j];
        tau[j] = 0;
      }
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(st.posterior[2 * i + j], tau[j], 1e-13) << "case " << i + 1 << " component " << j + 1;
      f[j] += tau[j] / 5;
    }
  }
  // The case (-4, -3) lies 22/1.75 from the first mean and 52 from the
  // second: its second posterior (about 1e-9) is moved to the first.
  EXPECT_EQ(st.posterior[2 * 2 + 1], 0.0);
  EXPECT_EQ(st.posterior[2 * 2], 1.0);
  EXPECT_NEAR(r.L, L, 1e-12);
  EXPECT_NEAR(st.fractions[0], f[0], 1e-14);
  EXPECT_NEAR(st.fractions[1], f[1], 1e-14);
  EXPECT_EQ(st.assignment, (std::vector<int>{2, 1, 2, 1, 2}));
  EXPECT_EQ(r.draws, 0);
}

TEST(Reassign, ACaseFarFromEveryComponentKeepsAFiniteLikelihood) {
  ListingRun t;
  // (60, 60) under N((0,0), I) and N((10,10), I), fractions 1/2: both
  // densities underflow (exp(-3600), exp(-2500)); ln of the second
  // weighted density is ln 0.5 - ln 2 pi - 2500 and the first is smaller
  // by e^-1100.
  const std::vector<double> values = {60, 60};
  const MixtureCases x{values.data(), 1, 2, {1, 2}};
  const std::vector<MixtureComponent> comps = {{0.5, {0, 0}, {1, 0, 1}}, {0.5, {10, 10}, {1, 0, 1}}};
  MixtureTables st;
  st.assignment = {1};
  const ReassignmentResult r = REASIGN(t.run, x, comps, st, true, 0, false);
  ASSERT_TRUE(std::isfinite(r.L));
  EXPECT_NEAR(r.L, std::log(0.5) - std::log(2 * M_PI) - 2500, 1e-9);
  EXPECT_EQ(st.posterior[0], 0.0);
  EXPECT_EQ(st.posterior[1], 1.0);
  EXPECT_EQ(st.fractions[0], 0.0);
  EXPECT_EQ(st.fractions[1], 1.0);
}

TEST(Reassign, AComponentExpectingNoCaseStillGetsAThreshold) {
  ListingRun t;
  // Two cases at the first component and none near the second (40, 40):
  // the second's posteriors are exactly 0, so its expected count rounds to
  // rank 0 and the first rank 3 exceeds N = 2; both ranks are kept in 1 ..
  // N. Every posterior is 0 or 1, so e = 0 and the thresholds are 1 +
  // (0.95 - 1)/2 = 0.975 and 0 + 0.95/2 = 0.475: both cases go to the
  // first component without a draw.
  const std::vector<double> values = {0, 0, 0.1, 0};
  const MixtureCases x{values.data(), 2, 2, {1, 2}};
  const std::vector<MixtureComponent> comps = {{0.5, {0, 0}, {1, 0, 1}}, {0.5, {40, 40}, {1, 0, 1}}};
  MixtureTables st;
  st.assignment = {2, 2};
  const ReassignmentResult r = REASIGN(t.run, x, comps, st, false, 0, false);
  EXPECT_EQ(st.assignment, (std::vector<int>{1, 1}));
  EXPECT_EQ(r.shifts, 2);
  EXPECT_EQ(r.draws, 0);
  // The shares at the start of the last pass.
  EXPECT_EQ(st.fractions[0], 0.0);
  EXPECT_EQ(st.fractions[1], 1.0);
}

// K = 2 components for the tables set by hand (their moments unused).
const std::vector<MixtureComponent> kTwo = {{0.5, {0}, {1}}, {0.5, {0}, {1}}};

TEST(Reassign, APosteriorAtItsThresholdAssignsWithoutADraw) {
  ListingRun t;
  double seed = 4711.0;
  FMRGI(t.run, 0, seed);
  // N = 16, step = 16/2 = 8. Eight cases (1, 0), two (p, 1 - p) with p =
  // 0.5 + (0.95 - 0.5)/2 = 0.725 and six (0.5, 0.5); e = (2 x 0.275 + 6 x
  // 0.5)/16 = 0.221875. Component 1: a = 12.45, rank INT(12.95) = 12 holds
  // 0.5, so t = 0.725; rank max(3, 12 - 8) = 4 holds 1 and 1 - e is not
  // below 0.725, so t stays. Component 2: a = 3.55, rank 4 holds 0.5 (t =
  // 0.725) and rank 3 holds 0.5: 0.5 - e = 0.278125 < 0.725 becomes t.
  // The cases (p, 1 - p) reach the first threshold exactly and miss the
  // second (0.275 < 0.278125): one hit, component 1. The (0.5, 0.5) cases
  // reach only the second. Ten cases move from 2, so one pass ends it.
  const double p = 0.5 + (0.95 - 0.5) / 2;
  MixtureTables st;
  for (int i = 0; i < 8; ++i) st.posterior.insert(st.posterior.end(), {1.0, 0.0});
  for (int i = 0; i < 2; ++i) st.posterior.insert(st.posterior.end(), {p, 1 - p});
  for (int i = 0; i < 6; ++i) st.posterior.insert(st.posterior.end(), {0.5, 0.5});
  st.assignment.assign(16, 2);
  const MixtureCases x{nullptr, 16, 1, {1}};
  const ReassignmentResult r = REASIGN(t.run, x, kTwo, st, false, 0, true);
  std::vector<int> expected(16, 1);
  for (int i = 10; i < 16; ++i) expected[i] = 2;
  EXPECT_EQ(st.assignment, expected);
  EXPECT_EQ(r.shifts, 10);
  EXPECT_EQ(r.draws, 0);
  EXPECT_EQ(st.fractions[0], 0.0);
  EXPECT_EQ(st.fractions[1], 1.0);
  // No number was drawn: the stream is where the seed put it.
  ListingRun fresh;
  double s2 = 4711.0;
  FMRGI(fresh.run, 0, s2);
  EXPECT_EQ(FMRGK(t.run), FMRGK(fresh.run));
}

// Four cases (0.5, 0.5): e = 0.5, a = 2 and rank 3 holds 0.5, so each
// threshold is 0.5 - e; every case reaches both and is drawn. The passes
// halve e (0.25, ..., 0.015625) until 0.0078125 falls below 0.01: the
// seventh pass has e = 0, thresholds 0.5 + 0.45/2 = 0.725 that no case
// reaches, so it draws once more and ends the call. A draw u <= 0.5 takes
// component 1.
struct TiedCase {
  bool known;
  int draws_per_pass;
};

class ReassignTies : public ::testing::TestWithParam<TiedCase> {};

TEST_P(ReassignTies, TiedCasesAreDrawnAndKnownMembersNeverAre) {
  const TiedCase c = GetParam();
  ListingRun t, fresh;
  double s1 = 271828.0, s2 = 271828.0;
  FMRGI(t.run, 0, s1);
  FMRGI(fresh.run, 0, s2);
  MixtureTables st;
  st.posterior.assign(8, 0.5);
  st.assignment = {1, 2, 1, 2};
  if (c.known) {
    // Cases 1 and 3 belong to component 2.
    st.known = {2, 0, 2, 0};
    st.known_switch = true;
  }
  const MixtureCases x{nullptr, 4, 1, {1}};
  const ReassignmentResult r = REASIGN(t.run, x, kTwo, st, false, 0, true);
  EXPECT_EQ(r.draws, 7 * c.draws_per_pass);
  // Replay the stream: the free cases take their draws in case order.
  std::vector<int> a = {1, 2, 1, 2}, before;
  int shifts = 0;
  for (int pass = 0; pass < 7; ++pass) {
    before = a;
    shifts = 0;
    for (int i = 0; i < 4; ++i) {
      if (c.known && i % 2 == 0) {
        a[i] = 2;
        continue;
      }
      double u = 0;
      RANDU(fresh.run, 1, &u);
      a[i] = u <= 0.5 ? 1 : 2;
      shifts += a[i] != before[i] ? 1 : 0;
    }
  }
  EXPECT_EQ(st.assignment, a);
  EXPECT_EQ(r.shifts, shifts);
  // The next number of both streams agrees: nothing else was drawn.
  EXPECT_EQ(FMRGK(t.run), FMRGK(fresh.run));
}

INSTANTIATE_TEST_SUITE_P(FreeOrKnown, ReassignTies, ::testing::Values(TiedCase{false, 4}, TiedCase{true, 2}));

// The swap (1) and the swap back (2) exchange the groups' cases and
// return: no posterior is formed from the pass's components (fitted to
// the labels before the exchange) and no case is classified or drawn.
TEST(Reassign, TheSwapExchangesTwoGroups) {
  for (const int swap : {1, 2}) {
    ListingRun t;
    MixtureTables st;
    st.assignment = {1, 1, 2, 1, 2};
    st.posterior = {0.9, 0.1, 0.8, 0.2, 0.3, 0.7, 0.6, 0.4, 0.1, 0.9};
    const std::vector<double> posterior = st.posterior;
    const MixtureCases x{nullptr, 5, 1, {1}};
    const ReassignmentResult r = REASIGN(t.run, x, kTwo, st, false, swap, false);
    EXPECT_EQ(st.assignment, (std::vector<int>{2, 2, 1, 2, 1})) << swap;
    EXPECT_EQ(r.shifts, 5) << swap;
    EXPECT_DOUBLE_EQ(st.fractions[0], 0.6) << swap;
    EXPECT_DOUBLE_EQ(st.fractions[1], 0.4) << swap;
    EXPECT_EQ(st.posterior, posterior) << swap;
    EXPECT_EQ(r.L, 0.0) << swap;
    EXPECT_EQ(r.draws, 0) << swap;
  }
}

}  // namespace
}  // namespace zav
