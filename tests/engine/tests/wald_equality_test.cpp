// The Wald test for adding equality constraints between two groups: which
// parameters pair up (the same element, not tied by the run's equality
// constraints), the covariance C'VC of their differences and the stepwise
// table over them, with a pair at a bound left out; all worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {
namespace {

using testing::ReportRun;
using testing::rtrim;

// A group with the residuals E1 and E2 as its only independent variables;
// `codes` are its packed Phi codes (E1,E1; E2,E1; E2,E2).
WaldGroupModel residual_group(const std::vector<std::int32_t>& codes, int k0) {
  WaldGroupModel m;
  m.ISP = codes.data();
  m.vars.N = 2;
  m.vars.NE = 2;
  m.vars.ELIST[0] = 1;
  m.vars.ELIST[1] = 2;
  for (std::int32_t c : codes) m.vars.NFPHI += c > 0;
  m.vars.NFREE = m.vars.NFPHI;
  m.k0 = k0;
  return m;
}

struct PairCase {
  const char* name;
  std::vector<std::int32_t> first, second;  // the groups' Phi codes
  std::vector<std::vector<float>> constraints;
  std::vector<WaldPair> pairs;
};

// Group 1's parameters are 1 (E1,E1) and 2 (E2,E2), group 2's 3 and 4 (or
// 3 alone, or 4 to 6 with a covariance). A constraint c a - c b = 0 ties a
// and b, directly or through a chain; any other constraint ties nothing.
TEST(WaldEqualityPairs, TableOfCases) {
  const PairCase cases[] = {
      {"no constraints", {1, 0, 2}, {1, 0, 2}, {}, {{1, 3}, {2, 4}}},
      {"tied directly", {1, 0, 2}, {1, 0, 2}, {{1, 0, -1, 0}}, {{2, 4}}},
      {"tied with another coefficient", {1, 0, 2}, {1, 0, 2}, {{2, 0, -2, 0}}, {{2, 4}}},
      {"not an equality", {1, 0, 2}, {1, 0, 2}, {{2, 0, -1, 0}}, {{1, 3}, {2, 4}}},
      {"three coefficients", {1, 0, 2}, {1, 0, 2}, {{1, 1, -1, 0}}, {{1, 3}, {2, 4}}},
      {"tied through a chain", {1, 0, 2}, {1, 0, 2}, {{1, 0, 0, -1}, {0, 0, 1, -1}}, {{2, 4}}},
      {"fixed in the second group", {1, 0, 2}, {1, 0, 0}, {}, {{1, 3}}},
      {"free only in the second group", {1, 0, 0}, {1, 2, 3}, {}, {{1, 2}}},
      {"with a covariance", {1, 2, 3}, {1, 2, 3}, {{0, 1, 0, 0, -1, 0}}, {{1, 4}, {3, 6}}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    zav::Run run;
    const WaldGroupModel g1 = residual_group(c.first, 0);
    const WaldGroupModel g2 = residual_group(c.second, g1.vars.NFREE);
    run.RunTotals.JLPGB = g1.vars.NFREE + g2.vars.NFREE;
    run.RunTotals.JNCON = static_cast<int>(c.constraints.size());
    std::vector<float> C;
    for (const auto& row : c.constraints) {
      ASSERT_EQ(static_cast<int>(row.size()), run.RunTotals.JLPGB);
      C.insert(C.end(), row.begin(), row.end());
    }
    std::vector<int> classes;
    std::vector<WaldPair> pairs;
    CWALD1(run, 1, 2, g1, g2, C.data(), classes, pairs);
    ASSERT_EQ(pairs.size(), c.pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_EQ(pairs[k].first, c.pairs[k].first) << k;
      EXPECT_EQ(pairs[k].second, c.pairs[k].second) << k;
    }
  }
}

// Four parameters, pairs (1, 3) and (2, 4), V packed by rows:
// W11 = V11 + V33 - 2 V31 = .30 + .24 - .04 = .50,
// W21 = V21 - V32 - V41 + V43 = .05 - .01 - .03 + .04 = .05,
// W22 = V22 + V44 - 2 V42 = .40 + .20 - .12 = .48;
// d = (.80 - .75, .60 - .63) = (.05, -.03).
struct FourParameters {
  std::vector<double> V = {0.30, 0.05, 0.40, 0.02, 0.01, 0.24, 0.03, 0.06, 0.04, 0.20};
  std::vector<double> estimates = {0.80, 0.60, 0.75, 0.63};
  std::vector<float> lower = {0.0f, -1.0f, 0.1f, -2.0f}, upper = {5.0f, 4.0f, 3.0f, 2.5f};
  std::vector<std::int32_t> status = {20, 20, 20, 20, 30};
  std::string labels = "  E1E1    E2E2    E1E1    E2E2  ";
  std::vector<WaldPair> pairs = {{1, 3}, {2, 4}};
  WaldArguments w;
  FourParameters() {
    w.estimates = estimates.data();
    w.lower = lower.data();
    w.upper = upper.data();
    w.status = status.data();
    w.labels = labels.data();
    w.q = 4;
  }
};

TEST(WaldEqualityDifferences, CovarianceOfTheContrasts) {
  zav::Run run;
  FourParameters f;
  f.status[3] = -21;
  WaldDifferences d;
  CWALD2(run, f.pairs, f.V.data(), f.w, d);
  ASSERT_EQ(d.value.size(), 2u);
  EXPECT_NEAR(d.W[0], 0.50, 1e-15);
  EXPECT_NEAR(d.W[1], 0.05, 1e-15);
  EXPECT_NEAR(d.W[2], 0.48, 1e-15);
  EXPECT_NEAR(d.value[0], 0.05, 1e-15);
  EXPECT_NEAR(d.value[1], -0.03, 1e-15);
  // The bounds of a difference: lower_a - upper_b and upper_a - lower_b.
  EXPECT_FLOAT_EQ(d.lower[0], -3.0f);
  EXPECT_FLOAT_EQ(d.upper[0], 4.9f);
  EXPECT_FLOAT_EQ(d.lower[1], -3.5f);
  EXPECT_FLOAT_EQ(d.upper[1], 6.0f);
  // The second parameter of pair 2 is at a bound, so the pair carries it.
  EXPECT_EQ(d.status[0], 20);
  EXPECT_EQ(d.status[1], -21);
  EXPECT_EQ(d.labels, "  E1E1    E2E2  ");
}

std::vector<std::string> table_of(FourParameters& f, std::vector<std::int32_t>* status = nullptr) {
  ReportRun r;
  r.run.STPTST.CHIMUL = 100.0f;
  r.run.WLDINF.WPVAL = 0.05f;
  WaldDifferences d;
  CWALD2(r.run, f.pairs, f.V.data(), f.w, d);
  CWALD3(r.run, 1, 2, d, 1, 0, 0);
  if (status) *status = d.status;
  const auto l = r.listing();
  std::vector<std::string> steps;
  bool in = false;
  for (const std::string& line : l) {
    if (rtrim(line) == "  ---- -----------  ----------  ----  -----------       ----------  -----------") {
      in = true;
      continue;
    }
    if (in && !rtrim(line).empty()) steps.push_back(rtrim(line));
  }
  EXPECT_GE(testing::find_line(l, "  THE CONSTRAINTS COMPRISE EQUALITY OF THESE   2"), 0);
  EXPECT_GE(testing::find_line(l, "  PARAMETERS BETWEEN GROUP  1 AND GROUP  2:"), 0);
  return steps;
}

// Singly, pair 2 gives 100 (.03^2) / .48 = .1875 (p .665) and pair 1
// 100 (.05^2) / .50 = .5 (p .480); jointly 100 d'W^-1 d = 100 (.48 (.05^2)
// + 2 (-.05)(.05)(-.03) + .50 (.03^2)) / .2375 = .757895 on 2 df
// (p exp(-.378947) = .685), the increment .570395 (p .450).
TEST(WaldEqualityTable, StepsOverThePairs) {
  FourParameters f;
  EXPECT_EQ(table_of(f),
            (std::vector<std::string>{
                "    1     E2,E2        0.188      1      0.665             0.188       0.665",
                "    2     E1,E1        0.758      2      0.685             0.570       0.450"}));
}

TEST(WaldEqualityTable, APairAtABoundIsNotTested) {
  for (int at : {1, 3}) {
    SCOPED_TRACE(at);
    FourParameters f;
    f.status[at] = 21;
    std::vector<std::int32_t> status;
    EXPECT_EQ(table_of(f, &status),
              (std::vector<std::string>{
                  "    1     E1,E1        0.500      1      0.480             0.500       0.480"}));
    // The pair at the bound keeps status 50: never a candidate.
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[1], 50);
  }
}

TEST(WaldEqualityTable, NoPairs) {
  ReportRun r;
  r.run.STPTST.CHIMUL = 100.0f;
  WaldDifferences d;
  CWALD2(r.run, {}, nullptr, WaldArguments{}, d);
  CWALD3(r.run, 1, 3, d, 1, 0, 0);
  const auto l = r.listing();
  EXPECT_GE(testing::find_line(l, "  PARAMETERS BETWEEN GROUP  1 AND GROUP  3:"), 0);
  EXPECT_GE(testing::find_line(l, "          THERE ARE NO PAIRS OF PARAMETERS TO TEST."), 0);
}

}  // namespace
}  // namespace zav
