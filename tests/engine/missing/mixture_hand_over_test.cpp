// MIXRITE's hand-over of the mixture start to the groups: each group's
// moment vector, standard deviations, means and case count from its
// component, for covariance, correlation, MOMENT, CM, AM, CV, RA and RM
// analyses (the last three untransformed, as their caller forms their
// matrix); groups of other sizes or analyses, case weights and
// categorical variables keep the not-available note. The expected vectors
// are the tables' values placed by hand (a correlation structure's the
// components' correlations, 1 / (2 x 3) and -2 / (4 x 5); AM's raw
// moments s_ij + m_i m_j, 4 + 1 x 1, 1 + 1 x 2, 9 + 2 x 2 and 16 + 100,
// -2 + 200, 25 + 400); the case counts
// N pi_g to the nearest case: 7 x 0.3 = 2.1 -> 2, 7 x 0.7 = 4.9 -> 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

struct HandOverCase {
  const char* name;
  int analysis[2];      // IANALY of group 1, 2
  int independents[2];  // NIV of group 1, 2 (one dependent V each)
  bool handed;
  std::vector<double> moments;    // both groups' moment vectors, one after the other
  std::vector<double> sd, means;  // p a group
  bool weighted = false;          // case weights
  int categorical = 0;            // categorical variables of each group
};

class MixtureHandOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(MixtureHandOver, PutsEachComponentInItsGroup) {
  const HandOverCase& c = GetParam();
  ListingRun t;
  auto& run = t.run;
  run.NGRDEF = 2;
  run.SPECIFICATIONS.KNNN = 7;
  for (int g = 1; g <= 2; ++g) {
    run.count(g, GC_NDV) = 1;
    run.count(g, GC_NIV) = c.independents[g - 1];
    run.count(g, GC_IANALY) = c.analysis[g - 1];
    run.GroupOptionWords[g - 1] = 64 * c.categorical;
    run.count(g, GC_NCASES) = 7;
  }
  run.IGROUP = 2;
  run.BWVARS.NVOBS = 2;
  // The start's tables for Q = 2 variables of 7 cases.
  const MixtureStartTables tab = mixture_start_tables(run);
  std::vector<double> work(tab.moments + 6, 0.0);
  work[tab.fractions] = 0.3;
  work[tab.fractions + 1] = 0.7;
  const double mu[4] = {1.0, 2.0, 10.0, 20.0}, sigma[6] = {4.0, 1.0, 9.0, 16.0, -2.0, 25.0};
  std::copy(mu, mu + 4, work.begin() + static_cast<std::ptrdiff_t>(tab.means));
  std::copy(sigma, sigma + 6, work.begin() + static_cast<std::ptrdiff_t>(tab.moments));
  std::vector<double> moments(12, -1.0), sd(6, -1.0), means(6, -1.0);
  run.SPECIFICATIONS.CaseWeighting = c.weighted ? 3 : 0;
  const bool handed = mixture_hand_over(run, nullptr, work.data(), moments.data(), sd.data(), means.data());
  EXPECT_EQ(handed, c.handed);
  const std::vector<std::string> lines = t.lines();
  const bool noted =
      std::find(lines.begin(), lines.end(),
                " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION.") != lines.end();
  EXPECT_EQ(noted, !c.handed);
  EXPECT_EQ(run.NERR, c.handed ? 0 : 1);
  moments.resize(c.moments.size());
  sd.resize(c.sd.size());
  means.resize(c.means.size());
  EXPECT_EQ(moments, c.moments);
  EXPECT_EQ(sd, c.sd);
  EXPECT_EQ(means, c.means);
  EXPECT_EQ(run.count(1, GC_NCASES), c.handed ? 2 : 7);
  EXPECT_EQ(run.count(2, GC_NCASES), c.handed ? 5 : 7);
  EXPECT_EQ(run.BWVARS.NV, 1 + c.independents[1]);  // group 2 current again
}

const std::vector<double> kUntouched6(6, -1.0);

INSTANTIATE_TEST_SUITE_P(
    Analyses, MixtureHandOver,
    ::testing::Values(
        HandOverCase{"covariance", {0, 0}, {1, 1}, true, {4, 1, 9, 16, -2, 25}, {2, 3, 4, 5}, {1, 2, 10, 20}},
        HandOverCase{
            "correlation", {2, 2}, {1, 1}, true, {1, 1.0 / 6, 1, 1, -0.1, 1}, {2, 3, 4, 5}, {1, 2, 10, 20}},
        // The constant V999 is the third variable: its standard deviation
        // and mean stay.
        HandOverCase{"moment",
                     {1, 1},
                     {2, 2},
                     true,
                     {4, 1, 9, 1, 2, 1, 16, -2, 25, 10, 20, 1},
                     {2, 3, -1, 4, 5, -1},
                     {1, 2, -1, 10, 20, -1}},
        HandOverCase{"CM",
                     {3, 3},
                     {2, 2},
                     true,
                     {1, 1.0 / 6, 1, 1, 2, 1, 1, -0.1, 1, 10, 20, 1},
                     {2, 3, -1, 4, 5, -1},
                     {1, 2, -1, 10, 20, -1}},
        HandOverCase{"AM", {8, 8}, {1, 1}, true, {5, 3, 13, 116, 198, 425}, {2, 3, 4, 5}, {1, 2, 10, 20}},
        HandOverCase{"AM with V999",
                     {9, 9},
                     {2, 2},
                     true,
                     {5, 3, 13, 1, 2, 1, 116, 198, 425, 10, 20, 1},
                     {2, 3, -1, 4, 5, -1},
                     {1, 2, -1, 10, 20, -1}},
        // CV and RA get the covariances in a slot one row longer, RM
        // them above the means: the caller transforms them.
        HandOverCase{"CV",
                     {10, 10},
                     {1, 1},
                     true,
                     {4, 1, 9, -1, -1, -1, 16, -2, 25, -1, -1, -1},
                     {2, 3, 4, 5},
                     {1, 2, 10, 20}},
        HandOverCase{"RA",
                     {11, 11},
                     {1, 1},
                     true,
                     {4, 1, 9, -1, -1, -1, 16, -2, 25, -1, -1, -1},
                     {2, 3, 4, 5},
                     {1, 2, 10, 20}},
        HandOverCase{"RM",
                     {12, 12},
                     {2, 2},
                     true,
                     {4, 1, 9, 1, 2, 1, 16, -2, 25, 10, 20, 1},
                     {2, 3, -1, 4, 5, -1},
                     {1, 2, -1, 10, 20, -1}},
        HandOverCase{"covariance and correlation",
                     {0, 2},
                     {1, 1},
                     false,
                     std::vector<double>(12, -1.0),
                     kUntouched6,
                     kUntouched6},
        HandOverCase{"groups of other sizes",
                     {0, 0},
                     {1, 2},
                     false,
                     std::vector<double>(12, -1.0),
                     kUntouched6,
                     kUntouched6},
        HandOverCase{"case weights",
                     {0, 0},
                     {1, 1},
                     false,
                     std::vector<double>(12, -1.0),
                     kUntouched6,
                     kUntouched6,
                     true},
        HandOverCase{"categorical variables",
                     {2, 2},
                     {1, 1},
                     false,
                     std::vector<double>(12, -1.0),
                     kUntouched6,
                     kUntouched6,
                     false,
                     1}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

}  // namespace
}  // namespace zav
