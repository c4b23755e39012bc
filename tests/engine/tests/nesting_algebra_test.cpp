// The linear algebra of the nesting test on small matrices worked by hand:
// LINDEP names the first column that depends on the earlier ones, and
// DFCONS asks whether each constraint of model A lies in the span of model
// B's constraints carried over to A's parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/tests.h"

namespace zav {
namespace {

TEST(NestingAlgebra, FirstDependentColumn) {
  struct Case {
    const char* what;
    int rows, columns;
    std::vector<float> m;  // by columns
    int expected;
  } cases[] = {
      {"zero first column", 3, 2, {0, 0, 0, 1, 2, 3}, 1},
      {"independent", 3, 3, {1, 0, 0, 1, 1, 0, 2, 5, 1}, 0},
      {"column 3 = column 1 + column 2", 3, 3, {1, 2, 0, 0, 1, 4, 1, 3, 4}, 3},
      {"equal columns", 2, 2, {1, -1, 1, -1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LINDEP(c.m.data(), c.rows, c.columns, 1.0E-6f), c.expected);
  }
}

// A has three parameters; B has three parameters mapped one to one
// (B's j is A's j) unless a case says otherwise.
TEST(NestingAlgebra, ConstraintsInTheSpanOfTheOtherModel) {
  const std::vector<std::int32_t> identity = {0, 1, 2, 3};
  struct Case {
    const char* what;
    std::vector<float> a;  // A's constraints, three coefficients each
    int cons_a;
    std::vector<float> b;
    int cons_b;
    std::vector<std::int32_t> map;
    int sign;  // of the result
    int value;
  } cases[] = {
      {"A has no constraint", {}, 0, {1, -1, 0}, 1, identity, 1, 1},
      {"B has two equal columns", {1, -1, 0}, 1, {1, -1, 0, 1, -1, 0}, 2, identity, -1, -2},
      {"A's constraint is a multiple of B's", {2, -2, 0}, 1, {0, 1, -1, 1, -1, 0}, 2, identity, 1, 1},
      {"A's constraint lies outside B's span", {1, 0, -1}, 1, {1, -1, 0}, 1, identity, 0, 0},
      // B's parameters 1 and 2 are A's 2 and 3: B's (1, -1, 0) is A's (0, 1, -1).
      {"carried over through the map", {0, 3, -3}, 1, {1, -1, 0}, 1, {0, 2, 3, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int r = DFCONS(c.a.data(), 3, c.cons_a, c.b.data(), 3, c.cons_b, c.map.data());
    if (c.sign > 0)
      EXPECT_GT(r, 0);
    else
      EXPECT_EQ(r, c.value);
  }
}

}  // namespace
}  // namespace zav
