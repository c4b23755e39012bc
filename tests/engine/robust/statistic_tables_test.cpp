// The statistic names as a run prints them: the two names the driver
// completes per run, and the fixed names around them.
#include "robust/statistic_tables.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/run.h"
#include "driver/phase0.h"

namespace zav {
namespace {

std::string padded(const std::string& s) { return s + std::string(60 - s.size(), ' '); }

TEST(StatisticNames, Lambda4CarriesTheSplitHalfProbabilityOnceTheDriverFilledIt) {
  auto run = std::make_unique<zav::Run>();
  // Before the driver fills the heading the table's text stands.
  EXPECT_EQ(statistic_name(*run, 42), padded("SPLIT HALF RELIABILITY LAMBDA4 ("));
  run->Lambda4Heading = STATNM_statistic(42);
  ADDPROB(run->Lambda4Heading, 0.95, 60);
  EXPECT_EQ(statistic_name(*run, 42), padded("SPLIT HALF RELIABILITY LAMBDA4 (0.95)"));
  run->Lambda4Heading = STATNM_statistic(42);
  ADDPROB(run->Lambda4Heading, 0.5, 60);
  // At least three characters are kept.
  EXPECT_EQ(statistic_name(*run, 42), padded("SPLIT HALF RELIABILITY LAMBDA4 (0.5)"));
  // The optimal lambda4 and the table itself are untouched.
  EXPECT_EQ(statistic_name(*run, 43), padded("SPLIT HALF RELIABILITY LAMBDA4 (OPTIMAL)"));
  EXPECT_EQ(STATNM_statistic(42), padded("SPLIT HALF RELIABILITY LAMBDA4 ("));
}

TEST(StatisticNames, ScalingFactorFollowsTheMlRobustSwitch) {
  auto run = std::make_unique<zav::Run>();
  EXPECT_EQ(statistic_name(*run, 80), padded("SATORRA-ZAVEZED SCALING FACTOR"));
  run->MlRobustSwitch = true;
  EXPECT_EQ(statistic_name(*run, 80), padded("   YUAN-ZAVEZED SCALING FACTOR"));
  run->MlRobustSwitch = false;
  EXPECT_EQ(statistic_name(*run, 80), padded("SATORRA-ZAVEZED SCALING FACTOR"));
  // Other names pass through, the last one filling all 60 characters.
  EXPECT_EQ(statistic_name(*run, 1), padded("INDEPENDENCE MODEL CHI-SQUARE"));
  EXPECT_EQ(statistic_name(*run, 83), "CHI-SQUARE FOR GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COV");
}

}  // namespace
}  // namespace zav
