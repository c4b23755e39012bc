// The residual-based statistic on hs9 at the reference estimates:
// (N - 1) e'Q (Q' Gamma Q)^-1 Q'e = 82.682847 with Q the orthogonal
// complement of Delta and Gamma of divisor N (R, base functions only).
#include "robust/residual_tests.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hs9_robust_fixture.h"

namespace zav {
namespace {

using testing::hs9;
using testing::Hs9Robust;

// Sets the group number and case count before NEVITT is called; tests of a later group overwrite
// IGROUP afterwards, so this call must come first.
void one_group(zav::Run& run) {
  run.IGROUP = 1;
  run.BWVARS.NCASES = Hs9Robust::N;
}

TEST(ResidualTests, Hs9StatisticWhateverTheColumnOrder) {
  const auto e = hs9().residual();
  std::vector<double> reversed(hs9().Delta.size());
  // Delta is stored by columns of 45 rows, so column 0 lands in column 20 and column 20 in column
  // 0. The column space, and with it the complement Q, stays the same.
  for (int j = 0; j < 21; ++j)
    std::copy(hs9().Delta.begin() + j * 45, hs9().Delta.begin() + (j + 1) * 45,
              reversed.begin() + (20 - j) * 45);
  const std::vector<double>* orders[] = {&hs9().Delta, &reversed};
  for (const std::vector<double>* D : orders) {
    zav::Run run;
    one_group(run);
    // Starting at the failure mark shows that group 1 replaces t, where a later group would keep
    // the mark.
    double t = -9.0;
    NEVITT(run, D->data(), 45, 45, 21, e.data(), hs9().Gamma.data(), t);
    EXPECT_NEAR(t, 82.682847, 82.682847 * 1e-6);
  }
}

TEST(ResidualTests, ASaturatedGroupChangesNothing) {
  zav::Run run;
  one_group(run);
  run.IGROUP = 2;
  const auto e = hs9().residual();
  double t = 12.5;
  // With 21 rows and 21 columns the complement is empty, so t must come back exactly as passed; 45
  // remains the column stride.
  NEVITT(run, hs9().Delta.data(), 45, 21, 21, e.data(), hs9().Gamma.data(), t);
  EXPECT_EQ(t, 12.5);
}

TEST(ResidualTests, AFailedGroupKeepsTheMarkAndGroupsAdd) {
  const auto e = hs9().residual();
  zav::Run run;
  one_group(run);
  run.IGROUP = 2;
  double t = -9.0;
  NEVITT(run, hs9().Delta.data(), 45, 45, 21, e.data(), hs9().Gamma.data(), t);
  EXPECT_EQ(t, -9.0);
  t = 10.0;
  // The second group adds to a valid total: 10 + 82.682847 = 92.682847.
  NEVITT(run, hs9().Delta.data(), 45, 45, 21, e.data(), hs9().Gamma.data(), t);
  EXPECT_NEAR(t, 10.0 + 82.682847, 1e-4);
}

TEST(ResidualTests, SingularComplementMatrixGivesTheMark) {
  zav::Run run;
  one_group(run);
  const auto e = hs9().residual();
  const std::vector<double> zero(hs9().Gamma.size(), 0.0);
  // Starts at 0, so the mark can only come from this call.
  double t = 0.0;
  NEVITT(run, hs9().Delta.data(), 45, 45, 21, e.data(), zero.data(), t);
  EXPECT_EQ(t, -9.0);
}

}  // namespace
}  // namespace zav
