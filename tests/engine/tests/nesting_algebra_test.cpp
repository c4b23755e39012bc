// The linear algebra of the nesting test on small matrices worked by hand:
// LINDEP names the first column that depends on the earlier ones, and
// DFCONS asks whether each constraint of model A lies in the span of model
// B's constraints carried over to A's parameters. And the first model's
// records that DFTMDL saves, read back from the scratch file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/run.h"
#include "support/listing_run.h"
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

// The raw bytes of the scratch file's next record as values of type T.
template <class T>
std::vector<T> next_record(zav::Run& run) {
  std::vector<unsigned char> bytes;
  EXPECT_TRUE(run.units.read_unformatted(33, bytes));
  std::vector<T> v(bytes.size() / sizeof(T));
  EXPECT_EQ(v.size() * sizeof(T), bytes.size());
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
  return v;
}

// Two groups of the same variables (dependent V1, V2, F2; independent F1,
// E1, E2, D2: M = 3, N = 4) with codes and moments of their own, and a
// first model of five parameters and two constraints. Pass 1 writes, per
// group, the six lists (a count, then the numbers), N, N(N+1)/2 and ISP,
// M and ISG, M and ISB, the group's three moments, and after the groups
// CT; the file holds nothing else. Pass 2 of the same model in stage 4
// gives back both groups' moments and deletes the file.
TEST(NestingAlgebra, FirstModelRecordsReadBack) {
  test::ListingRun t;
  zav::Run& run = t.run;
  run.NGRDEF = 2;
  run.IGROUP = 1;
  for (int g = 0; g < 2; ++g) {
    std::int32_t* c = run.GroupCounts[g];
    c[GC_NDV - 1] = 2;
    c[GC_NDF - 1] = 1;
    c[GC_NIF - 1] = 1;
    c[GC_NE - 1] = 2;
    c[GC_ND - 1] = 1;
  }
  BWVarsRecord& b = run.BWVARS;
  const std::vector<std::vector<std::int32_t>> lists = {{2, 1, 2}, {1, 2}, {0}, {1, 1}, {2, 1, 2}, {1, 2}};
  std::int32_t* fields[6] = {b.DVLIST, b.DFLIST, b.IVLIST, b.IFLIST, b.ELIST, b.DLIST};
  for (int k = 0; k < 6; ++k) std::copy(lists[k].begin() + 1, lists[k].end(), fields[k]);
  // Each group's ISP (10 words), ISG (12) and ISB (9), group after group.
  std::vector<std::int32_t> codes;
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < 31; ++k) codes.push_back(100 * (g + 1) + k);
  const std::vector<double> moments = {1.5, 0.25, 2.0, 3.5, -0.75, 4.0};
  const std::vector<float> ct = {1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -0.5f};
  const std::vector<std::int32_t> group_lists(16, 0);
  const DifferenceTestArrays a{group_lists.data(), codes.data(), ct.data(), moments.data()};
  const std::string second = t.text_file("second.zav", "/TITLE\n second\n");
  run.DFTINF.DTFILE.replace(0, second.size(), second);
  DFTMDL(run, 1, 5, 2, a);
  ASSERT_EQ(run.NERR, 0);
  EXPECT_EQ(run.ModelFileName.substr(0, second.size()), second);
  ASSERT_TRUE(run.units.is_open(33));
  run.units.rewind(33);
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(next_record<std::int32_t>(run), lists[k]) << k;
    const auto at = codes.begin() + 31 * g;
    std::vector<std::int32_t> isp = {4, 10}, isg = {3}, isb = {3};
    isp.insert(isp.end(), at, at + 10);
    isg.insert(isg.end(), at + 10, at + 22);
    isb.insert(isb.end(), at + 22, at + 31);
    EXPECT_EQ(next_record<std::int32_t>(run), isp);
    EXPECT_EQ(next_record<std::int32_t>(run), isg);
    EXPECT_EQ(next_record<std::int32_t>(run), isb);
    EXPECT_EQ(next_record<double>(run),
              std::vector<double>(moments.begin() + 3 * g, moments.begin() + 3 * g + 3));
  }
  EXPECT_EQ(next_record<float>(run), ct);
  std::vector<unsigned char> beyond;
  EXPECT_FALSE(run.units.read_unformatted(33, beyond));

  run.RunTotals.JLPGB = 5;
  run.RunTotals.JNCON = 2;
  run.DFTINF.DTSTAGE = 4;
  DFTMDL(run, 2, 5, 2, a);
  EXPECT_EQ(run.NERR, 0);
  EXPECT_EQ(run.DifferenceTestMoments, moments);
  EXPECT_FALSE(run.units.is_open(33));
}

}  // namespace
}  // namespace zav
