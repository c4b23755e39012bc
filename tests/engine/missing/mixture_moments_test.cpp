// The moments of one mixture component (MIXCOV).
//
// Unweighted, component 1 holds cases 1, 4 and 5, (1, 2), (3, 6) and
// (5, 4) (case 3's mark -1 leaves it out): means (3, 4), deviations
// (-2, -2), (0, 2), (2, 0), so the covariances over 3 are 8/3, 4/3, 8/3.
// Weighted, against the weighted sums written out in the test, the first
// two cases at weight 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "missing/missing.h"

namespace zav {
namespace {

// Records of three values; the component's variables are the first and
// third.
const std::vector<double> kCases = {1, 9, 2, 7, 9, 1, 2, 9, 8, 3, 9, 6, 5, 9, 4, -1, 9, 3};
const MixtureCases kX{kCases.data(), 6, 3, {1, 3}};
const std::vector<int> kAssignment = {1, 2, -1, 1, 1, 2};

TEST(MixtureMoments, TheAssignedCasesGiveTheirMeansAndCovariances) {
  std::vector<double> mean, cov;
  MIXCOV(kX, 1, kAssignment, false, nullptr, mean, cov);
  ASSERT_EQ(mean.size(), 2u);
  ASSERT_EQ(cov.size(), 3u);
  EXPECT_NEAR(mean[0], 3.0, 1e-14);
  EXPECT_NEAR(mean[1], 4.0, 1e-14);
  EXPECT_NEAR(cov[0], 8.0 / 3, 1e-14);
  EXPECT_NEAR(cov[1], 4.0 / 3, 1e-14);
  EXPECT_NEAR(cov[2], 8.0 / 3, 1e-14);
}

TEST(MixtureMoments, WeightsOfZeroFirstAreFinite) {
  const std::vector<double> w = {0, 0, 0.5, 1, 0.25, 0.75};
  std::vector<double> mean, cov;
  MIXCOV(kX, 2, kAssignment, true, w.data(), mean, cov);
  double W = 0, m[2] = {0, 0};
  for (int i = 0; i < 6; ++i) {
    W += w[i];
    m[0] += w[i] * kCases[3 * i];
    m[1] += w[i] * kCases[3 * i + 2];
  }
  m[0] /= W;
  m[1] /= W;
  double c[3] = {0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    const double d0 = kCases[3 * i] - m[0], d1 = kCases[3 * i + 2] - m[1];
    c[0] += w[i] * d0 * d0 / W;
    c[1] += w[i] * d1 * d0 / W;
    c[2] += w[i] * d1 * d1 / W;
  }
  for (int a = 0; a < 2; ++a) EXPECT_NEAR(mean[a], m[a], 1e-13);
  for (int e = 0; e < 3; ++e) EXPECT_NEAR(cov[e], c[e], 1e-13);
}

TEST(MixtureMoments, NoWeightLeavesZeros) {
  const std::vector<double> w(6, 0.0);
  std::vector<double> mean, cov;
  MIXCOV(kX, 1, kAssignment, true, w.data(), mean, cov);
  for (double v : mean) EXPECT_EQ(v, 0.0);
  for (double v : cov) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace zav
