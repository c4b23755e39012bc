// The weights of an ML pair run's groups in the several-group phase and
// the runs whose pairs it estimates. Expected weights are hand
// computations: N counts the within groups' cases, a within group weighs
// 0.5 (n - J) / N and a between group 0.5 J / N, J its clusters.
#include <gtest/gtest.h>

#include "estimation/two_level_pairs.h"
#include "support/listing_run.h"

namespace zav {
namespace {

struct PairRun {
  test::ListingRun lr;
  Run& run = lr.run;
  // Groups of (cases) in order: within, between, within, between ...
  explicit PairRun(std::initializer_list<int> cases) {
    run.SPECIFICATIONS.MultilevelMode = kMultilevelML;
    run.NGRDEF = static_cast<int>(cases.size());
    int g = 1;
    for (int n : cases) run.count(g++, GC_NCASES) = n;
  }
};

TEST(TwoLevelWeights, OnePairIsTheWithinAndClusterShares) {
  // 198 cases in 30 clusters: N = 198, 0.5 * 168 / 198 and 0.5 * 30 / 198.
  PairRun p({198, 30});
  EXPECT_DOUBLE_EQ(two_level_cases(p.run), 198.0);
  EXPECT_NEAR(two_level_group_weight(p.run, 1), 84.0 / 198.0, 1e-15);
  EXPECT_NEAR(two_level_group_weight(p.run, 2), 15.0 / 198.0, 1e-15);
}

TEST(TwoLevelWeights, TwoPairsShareOneDivisor) {
  // N = 100 + 60; pair 1: (100 - 20)/2, 20/2; pair 2: (60 - 12)/2, 12/2.
  PairRun p({100, 20, 60, 12});
  EXPECT_DOUBLE_EQ(two_level_cases(p.run), 160.0);
  const double expected[] = {40.0 / 160.0, 10.0 / 160.0, 24.0 / 160.0, 6.0 / 160.0};
  for (int g = 1; g <= 4; ++g) EXPECT_NEAR(two_level_group_weight(p.run, g), expected[g - 1], 1e-15) << g;
}

TEST(TwoLevelRoute, OnlyCompleteDataByMlWithoutWeights) {
  struct Case {
    const char* what;
    void (*set)(zav::Run&);
    bool built;
  };
  const Case cases[] = {
      {"ML pair", [](zav::Run&) {}, true},
      {"MISSING=ML", [](zav::Run& r) { r.SPECIFICATIONS.MissingMode = kMissingML; }, false},
      {"LS", [](zav::Run& r) { r.SPECIFICATIONS.ITI = r.SPECIFICATIONS.ITF = 1; }, false},
      {"GLS then ML", [](zav::Run& r) { r.SPECIFICATIONS.ITI = 2; }, false},
      {"robust", [](zav::Run& r) { r.SPECIFICATIONS.JROBST = 1; }, true},
      {"other robust word", [](zav::Run& r) { r.SPECIFICATIONS.JROBST = 2; }, false},
      {"case weights", [](zav::Run& r) { r.SPECIFICATIONS.CaseWeighting = 3; }, false},
  };
  for (const Case& c : cases) {
    PairRun p({20, 5});
    c.set(p.run);
    const char* route = two_level_route_not_built(p.run);
    if (c.built)
      EXPECT_EQ(route, nullptr) << c.what;
    else
      EXPECT_STREQ(route, "MULTILEVEL") << c.what;
  }
  // Three groups are no set of pairs; other multilevel modes are not this
  // route's.
  PairRun odd({20, 5, 20});
  EXPECT_STREQ(two_level_route_not_built(odd.run), "MULTILEVEL");
  PairRun hlm({20, 5});
  hlm.run.SPECIFICATIONS.MultilevelMode = kMultilevelHLM;
  EXPECT_EQ(two_level_route_not_built(hlm.run), nullptr);
}

}  // namespace
}  // namespace zav
