// One file row of a lower-triangle matrix into the selected variables.
#include <gtest/gtest.h>

#include <vector>

#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

TEST(Puts, SelectedVariablesInModelOrder) {
  // File rows of a 3-variable matrix with cell (i,j) = 10 i + j; V3 is
  // dependent, V1 independent: S = [r33; r13, r11].
  const std::int32_t kd[] = {0, 1, 3};
  const std::int32_t dep[] = {3}, ind[] = {1};
  std::vector<double> S(3, -1.0);
  bool miss = false;
  for (int i = 1; i <= 3; ++i) {
    std::vector<double> row;
    for (int j = 1; j <= i; ++j) row.push_back(10.0 * i + j);
    PUTS(i, row.data(), S.data(), kd, dep, 1, ind, 1, i, 0, miss);
  }
  EXPECT_FALSE(miss);
  EXPECT_EQ(S, (std::vector<double>{33, 31, 11}));
}

TEST(Puts, BlockOffsetAndMissingValues) {
  const std::int32_t kd[] = {0, 1, 3};
  const std::int32_t sel[] = {1, 2, 3};
  std::vector<double> S(6, 0.0);
  bool miss = false;
  // Row 3, second block of FI=2: columns 3 only (offset 2).
  const double block[] = {33};
  PUTS(1, block, S.data(), kd, sel, 3, nullptr, 0, 3, 2, miss);
  EXPECT_EQ(S[5], 33.0);
  // A missing value of an unselected variable does not stop the row.
  const std::int32_t two[] = {1, 3};
  const double row[] = {31, MissingDataMark, 33};
  std::vector<double> T(3, 0.0);
  PUTS(3, row, T.data(), kd, two, 2, nullptr, 0, 3, 0, miss);
  EXPECT_FALSE(miss);
  EXPECT_EQ(T, (std::vector<double>{0, 31, 33}));
  // A missing selected value sets the flag.
  const double bad[] = {MissingDataMark, 22};
  PUTS(2, bad, S.data(), kd, sel, 3, nullptr, 0, 2, 0, miss);
  EXPECT_TRUE(miss);
}

}  // namespace
}  // namespace zav
