// Hawkins' test across the missing-data patterns (COUNTG, HAWKINS) on
// pattern-sorted cases laid down by hand.
//
// Expected F values: each is the leave-one-out Hotelling statistic of the
// case against the other cases of its pattern, with the pooled
// within-pattern covariance matrix of the remaining n - 1 cases, scaled to
// F(p, n - g - p); for one variable that is the squared externally
// studentised residual of the one-way analysis by pattern,
// (n - g - 1) e^2 / ((1 - 1/n_j) SSE - e^2). They were computed offline in
// plain Python from those leave-one-out definitions, not from the formula
// of the routine. The tail probabilities are the F upper tails from the
// regularised incomplete beta function (continued fraction, Python,
// offline); the first one checks by hand: F(1, 8) above 4.8 is
// P(|t_8| > 2.19089) = 0.059838.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

struct Patterns : ListingRun {
  std::vector<double> cases;
  std::vector<std::int32_t> ends;
  IncompleteData d;
  // `groups` holds the patterns in order, each a list of cases of p values.
  Patterns(const std::vector<std::vector<std::vector<double>>>& groups, int p) {
    int n = 0;
    for (const auto& g : groups) n += static_cast<int>(g.size());
    cases.assign(static_cast<std::size_t>(n) * p, 0.0);
    int r = 0;
    for (const auto& g : groups) {
      for (const auto& c : g) {
        for (int v = 0; v < p; ++v) cases[static_cast<std::size_t>(v) * n + r] = c[v];
        ++r;
      }
      ends.push_back(r);
    }
    d.cases = cases.data();
    d.ld = n;
    d.patterns.ends = ends.data();
    d.patterns.count = static_cast<int>(ends.size());
    d.patterns.columns = p;
  }
};

TEST(Hawkins, OneVariableGivesTheStudentisedResidualsOfThePatterns) {
  // Patterns 1 2 3 4 10 / 2 4 6 8 10 12 / 5 5 6: the third has 3 cases
  // and is left out.
  Patterns t({{{1}, {2}, {3}, {4}, {10}}, {{2}, {4}, {6}, {8}, {10}, {12}}, {{5}, {5}, {6}}}, 1);
  HawkinsResult h;
  EXPECT_EQ(HAWKINS(t.run, t.d, t.ends.data(), 1, h), 2);
  EXPECT_EQ(h.cases, 11);
  EXPECT_EQ(h.kept_ends, (std::vector<std::int32_t>{5, 11}));
  EXPECT_EQ(t.ends, (std::vector<std::int32_t>{5, 11, 14}));
  const double F[11] = {0.8275862068965516,
                        0.34782608695652173,
                        0.08421052631578947,
                        0.0,
                        4.8,
                        2.6666666666666665,
                        0.7912087912087912,
                        0.0808080808080808,
                        0.0808080808080808,
                        0.7912087912087912,
                        2.6666666666666665};
  ASSERT_EQ(h.F.size(), 11u);
  ASSERT_EQ(h.tail.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(h.F[i], F[i], 1e-12);
  }
  EXPECT_NEAR(h.tail[4], 0.059837875519286134, 1e-9);
}

TEST(Hawkins, TwoVariablesGiveTheLeaveOneOutHotellingStatistics) {
  Patterns t({{{1, 2}, {2, 1}, {3, 5}, {4, 3}, {5, 6}},
              {{2, 7}, {4, 4}, {6, 9}, {8, 5}, {10, 8}, {12, 13}},
              {{0, 0}, {1, 1}, {2, 5}}},
             2);
  HawkinsResult h;
  EXPECT_EQ(HAWKINS(t.run, t.d, t.ends.data(), 2, h), 2);
  const double F[11] = {0.23835125448028666, 0.4662507427213308, 0.3065693430656933, 0.17293936392648837,
                        0.49616858237547873, 4.099271402550092,  1.1066869837904685, 0.5132363692331371,
                        1.7812800648134086,  0.8748164925967866, 4.099271402550092};
  const double tail[11] = {0.7940681688908002,  0.6455168344171229,  0.7453668017610157,  0.8446756988495855,
                           0.628759922022831,   0.06630347821476873, 0.38227658021194544, 0.61945044268826,
                           0.23694686121931355, 0.4580139574282053,  0.06630347821476859};
  ASSERT_EQ(h.F.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(h.F[i], F[i], 1e-10);
    EXPECT_NEAR(h.tail[i], tail[i], 1e-9);
  }
}

// A table of pattern sizes: which take part, and what is formed.
struct SizeCase {
  const char* name;
  std::vector<int> sizes;
  int p;
  int g;       // HAWKINS' return
  int cases;   // HawkinsCaseCount
  int values;  // F values formed
};

TEST(Hawkins, PatternSizesDecideWhatIsFormed) {
  const SizeCase table[] = {
      {"a pattern of 4 cases is left out, one of 5 kept", {4, 5, 6}, 1, 2, 11, 11},
      {"one kept pattern forms nothing", {5, 3, 2}, 1, 1, 0, 0},
      {"no kept pattern", {1, 4}, 1, 0, 0, 0},
      {"n - g - p below 1 forms nothing", {5, 5}, 8, 0, 0, 0},
      {"n - g - p equal to 1 is formed", {5, 5}, 7, 2, 10, 10},
  };
  for (const SizeCase& c : table) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::vector<double>>> groups;
    int seed = 1;
    for (int s : c.sizes) {
      std::vector<std::vector<double>> g;
      for (int i = 0; i < s; ++i) {
        std::vector<double> x(c.p);
        // Values spread enough for a nonsingular pooled matrix.
        for (int v = 0; v < c.p; ++v) x[v] = (seed = (seed * 37 + 11) % 101) / 10.0;
        g.push_back(x);
      }
      groups.push_back(g);
    }
    Patterns t(groups, c.p);
    const std::vector<std::int32_t> before = t.ends;
    HawkinsResult h;
    EXPECT_EQ(HAWKINS(t.run, t.d, t.ends.data(), c.p, h), c.g);
    EXPECT_EQ(h.cases, c.cases);
    EXPECT_EQ(static_cast<int>(h.F.size()), c.values);
    EXPECT_EQ(t.ends, before);
  }
}

TEST(Hawkins, SingularPooledMatrixReturnsMinusOne) {
  // V2 = 2 V1 in every case.
  Patterns t({{{1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}}, {{2, 4}, {4, 8}, {6, 12}, {8, 16}, {9, 18}}}, 2);
  HawkinsResult h;
  EXPECT_EQ(HAWKINS(t.run, t.d, t.ends.data(), 2, h), -1);
  EXPECT_TRUE(h.F.empty());
  EXPECT_EQ(h.cases, 10);
  EXPECT_EQ(t.ends, (std::vector<std::int32_t>{5, 10}));
  bool warned = false;
  for (const std::string& l : t.lines()) warned = warned || l.find("HOMOGNTY") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(Countg, KeepsTheLargerPatternsAndMarksTheOthers) {
  std::vector<std::int32_t> ends = {3, 10, 14, 20};  // sizes 3, 7, 4, 6
  std::vector<std::int32_t> kept(4, 0);
  int largest = 0;
  EXPECT_EQ(COUNTG(ends.data(), 4, kept.data(), largest), 2);
  EXPECT_EQ(kept[0], 7);
  EXPECT_EQ(kept[1], 13);
  EXPECT_EQ(largest, 7);
  EXPECT_EQ(ends, (std::vector<std::int32_t>{-3, 10, -14, 20}));
}

}  // namespace
}  // namespace zav
