// The middle matrix of the LS sandwich of categorical correlations, on a
// case computed by hand: three variables, so the six moments (1,1), (2,1),
// (2,2), (3,1), (3,2), (3,3) hold the correlations at places 2, 4 and 5
// (from 1); Gamma = J + I over all six moments (J all ones), two parameter
// columns. Over the correlations Gamma d = d + sum(d) 1, so with d1 = (2, 4,
// 5) and d2 = (1, -1, 2): d1' G d1 = 45 + 11^2 = 166, d2' G d1 = 8 + 11 x 2
// = 30 and d2' G d2 = 6 + 2^2 = 10, halved by the scale 0.5. The variance rows
// of Delta (1, 3, 6 and 0, 0, 0) and of Gamma do not enter.
#include <gtest/gtest.h>

#include <vector>

#include "categorical/categorical.h"

namespace zav {
namespace {

TEST(CategoricalLsMiddle, CorrelationsOnlyAndScaled) {
  const std::vector<double> Delta = {1, 2, 3, 4, 5, 6, 0, 1, 0, -1, 2, 0};
  std::vector<double> Gamma(21, 1.0);
  for (int i = 0; i < 6; ++i) Gamma[static_cast<std::size_t>(i * (i + 1) / 2 + i)] = 2.0;
  std::vector<double> middle(3, -1.0);
  categorical_ls_middle(3, 2, Delta.data(), Gamma.data(), 0.5, middle.data());
  EXPECT_DOUBLE_EQ(middle[0], 83.0);
  EXPECT_DOUBLE_EQ(middle[1], 15.0);
  EXPECT_DOUBLE_EQ(middle[2], 5.0);
}

}  // namespace
}  // namespace zav
