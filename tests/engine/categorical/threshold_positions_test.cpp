// INDGCM: the position of a threshold in the categorical parameter vector.
#include <gtest/gtest.h>

#include "categorical/categorical.h"

namespace zav {
namespace {

// Three categorical variables with 3, 2 and 4 categories (2, 1 and 3
// thresholds) after a base of 7 weights and correlations: the thresholds
// take positions 8-9, 10 and 11-13; the open ends t = 0 and t = c are no
// parameters.
TEST(Indgcm, PositionsAndOpenEnds) {
  zav::Run run;
  const std::int32_t categories[3] = {3, 2, 4};
  const struct {
    int x, t, position;
  } cases[] = {
      {1, 1, 8}, {1, 2, 9}, {2, 1, 10}, {3, 1, 11}, {3, 3, 13},
      {1, 0, 0}, {1, 3, 0}, {2, 2, 0},  {3, 4, 0},  {3, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x " << c.x << " t " << c.t);
    EXPECT_EQ(INDGCM(run, 7, categories, c.x, c.t), c.position);
  }
}

}  // namespace
}  // namespace zav
