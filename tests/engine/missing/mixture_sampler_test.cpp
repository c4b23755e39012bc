// One sample of an unstructured mixture run (REASINE in memory) and the
// relabelling of its draws (RENUMBR).
//
// Posteriors by the closed form of two normal densities (written here);
// the draws against the same generator stream drawn here after the same
// seed, taken by the cumulative rule (first group whose cumulative
// posterior reaches u); the relabellings by hand from the cross-tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "missing/missing.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// N(0, 1) with fraction 0.25 and N(4, 1) with 0.75, one variable.
std::vector<MixtureComponent> two_normals() { return {{0.25, {0.0}, {1.0}}, {0.75, {4.0}, {1.0}}}; }

double tau1(double x) {
  const double a = 0.25 * std::exp(-0.5 * x * x), b = 0.75 * std::exp(-0.5 * (x - 4) * (x - 4));
  return a / (a + b);
}

TEST(MixtureSampler, PosteriorsDrawsCountsAndSums) {
  ListingRun t;
  const std::vector<double> cases = {0.0, 2.0, 4.0, 1.0};
  const MixtureCases x{cases.data(), 4, 1, {1}};
  MixtureSamplerState st;
  st.assignment = {1, 1, 2, 2};
  double seed = 123456789.0;
  FMRGI(t.run, 0, seed);
  const MixtureSample s1 = mixture_sample(t.run, x, two_normals(), st, 1);
  // The same stream: four draws.
  ListingRun fresh;
  double seed2 = 123456789.0;
  FMRGI(fresh.run, 0, seed2);
  std::vector<int> expected(4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(st.posterior[i], tau1(cases[i]), 1e-14) << i;
    EXPECT_NEAR(st.posterior[4 + i], 1 - tau1(cases[i]), 1e-14) << i;
    double u = 0;
    RANDU(fresh.run, 1, &u);
    expected[i] = tau1(cases[i]) >= u ? 1 : 2;
  }
  EXPECT_NEAR(tau1(2.0), 0.25, 1e-15);  // equal densities at the midpoint
  // Relabelled: with the previous groups 1 1 2 2 the draws keep their
  // labels unless the cross-table's largest cell says otherwise; here the
  // result is compared as a partition with its shares.
  int in1 = 0;
  for (int i = 0; i < 4; ++i) in1 += st.assignment[i] == 1 ? 1 : 0;
  EXPECT_DOUBLE_EQ(s1.fractions[0], in1 / 4.0);
  EXPECT_DOUBLE_EQ(s1.fractions[1], 1 - in1 / 4.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(st.assignment[i] == st.assignment[j], expected[i] == expected[j]) << i << j;
  // A second sample adds to the sums and counts: every case's empirical
  // and average probabilities over the two samples sum to 1.
  mixture_sample(t.run, x, two_normals(), st, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(st.counts[i] + st.counts[4 + i], 2.0) << i;
    EXPECT_NEAR(st.sums[i] + st.sums[4 + i], 2.0, 1e-14) << i;
    EXPECT_NEAR(st.sums[i], 2 * tau1(cases[i]), 1e-14) << i;
  }
  // A first sample again starts the sums anew.
  mixture_sample(t.run, x, two_normals(), st, 1);
  EXPECT_NEAR(st.sums[1], 0.25, 1e-14);
}

// A case at 60 against N(0, 1) and N(10, 1), beside a case at 0: its
// densities underflow against the other case's largest (ln f about -1800
// and -1250 against -0.92), yet its posteriors are exp(-550) and 1, not
// the fractions.
TEST(MixtureSampler, AFarCaseKeepsItsPosteriors) {
  ListingRun t;
  const std::vector<double> cases = {0.0, 60.0};
  const MixtureCases x{cases.data(), 2, 1, {1}};
  MixtureSamplerState st;
  st.assignment = {1, 1};
  mixture_sample(t.run, x, {{0.5, {0.0}, {1.0}}, {0.5, {10.0}, {1.0}}}, st, 1);
  EXPECT_NEAR(std::log(st.posterior[1]), -550.0, 1e-9);
  EXPECT_EQ(st.posterior[3], 1.0);
}

// Known members take their own group, draw no number and are not
// relabelled: the generator then stands where two draws leave it.
TEST(MixtureSampler, KnownMembersStayAndDrawNothing) {
  ListingRun t, fresh;
  const std::vector<double> cases = {0.0, 4.0, 2.0, 2.0};
  const MixtureCases x{cases.data(), 4, 1, {1}};
  MixtureSamplerState st;
  st.assignment = {1, 1, 1, 1};
  st.known = {2, 1, 0, 0};
  st.known_switch = true;
  double s1 = 987.0, s2 = 987.0;
  FMRGI(t.run, 0, s1);
  FMRGI(fresh.run, 0, s2);
  const MixtureSample r = mixture_sample(t.run, x, two_normals(), st, 1);
  EXPECT_EQ(st.assignment[0], 2);
  EXPECT_EQ(st.assignment[1], 1);
  double u[3] = {}, v = 0;
  RANDU(fresh.run, 3, u);
  RANDU(t.run, 1, &v);
  EXPECT_EQ(v, u[2]);
  // Cases 3 and 4 (posterior 0.25 for group 1) by the two draws.
  EXPECT_EQ(st.assignment[2], 0.25 >= u[0] ? 1 : 2);
  EXPECT_EQ(st.assignment[3], 0.25 >= u[1] ? 1 : 2);
  EXPECT_EQ(r.shifts, 1 + (st.assignment[2] == 2 ? 1 : 0) + (st.assignment[3] == 2 ? 1 : 0));
}

struct RenumberCase {
  const char* name;
  int K;
  std::vector<int> previous, drawn, result;
  int shifts;
  bool known;
};

class Renumber : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(Renumber, MatchesTheDrawsToThePreviousGroups) {
  const RenumberCase& c = GetParam();
  std::vector<int> assignment = c.previous;
  EXPECT_EQ(RENUMBR(c.K, assignment, c.drawn, c.known), c.shifts);
  EXPECT_EQ(assignment, c.result);
}

// By hand: (1) the table has (prev 1, drawn 2) = 3, (2, 1) = 1, (2, 2) = 1:
// drawn 2 -> 1 first, then drawn 1 -> 2, so case 5 (drawn 2) moves to 1;
// (2) a pure permutation moves nobody; (3) cells (1, 2) and (2, 2) tie
// at 1: drawn 2 goes to previous 1, the first scanned, and case 2 moves;
// (4) with the known memberships' switch the draws stand as they are.
INSTANTIATE_TEST_SUITE_P(
    Tables, Renumber,
    ::testing::Values(
        RenumberCase{"largest_cells", 2, {1, 1, 1, 2, 2}, {2, 2, 2, 1, 2}, {1, 1, 1, 2, 1}, 1, false},
        RenumberCase{"permutation", 2, {1, 1, 2}, {2, 2, 1}, {1, 1, 2}, 0, false},
        RenumberCase{"ties", 2, {1, 2}, {2, 2}, {1, 1}, 1, false},
        RenumberCase{"known", 2, {1, 1, 2}, {2, 2, 1}, {2, 2, 1}, 3, true}),
    [](const ::testing::TestParamInfo<RenumberCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav
