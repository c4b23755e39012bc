// The uniform generator (its recurrence worked by hand in exact integer
// arithmetic) and the sorting family on small hand-checked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"

namespace {

// Checks the random generator and the sorting, ranking and permuting helpers against small cases
// with exact results. The generator keeps its seeds in a StatisticsState that is installed for the
// library instead of being passed to each call. Every test gets a fresh one from its own fixture
// object, so the draws start from the same seeds whatever ran before, and it is uninstalled before
// the object goes away. The sorts either move the data themselves or leave it alone and fill an
// index array.
class RandomSorting : public ::testing::Test {
 protected:
  void SetUp() override { install_statistics_state(&state_); }
  void TearDown() override { install_statistics_state(nullptr); }
  StatisticsState state_;
};

TEST_F(RandomSorting, GeneratorDrawsBitForBit) {
  // s0 = (46339 * 7651111 + 5678901) mod (2^31 - 1) and so on over the four
  // streams, divided by 2^31 - 1.
  const double expected[] = {0.10044769155813739, 0.7402781242226614, 0.9888661960088024, 0.5297729948208542};
  // Each call advances the generator, so the order of the expected values matters. They are
  // compared for exact equality, not within a tolerance.
  for (double e : expected) EXPECT_EQ(uniform_random(0, 0.0), e);
  // The first argument selects the action: 1 stores the second argument as the seed, 0 draws, and
  // -1 hands back the current seed.
  uniform_random(1, 1.0);
  EXPECT_EQ(uniform_random(0, 0.0), 0.0026660226297872246);  // (46339 + 5678901)/M
  uniform_random(1, 12345.0);
  EXPECT_EQ(uniform_random(-1, 0.0), 12345.0);
}

TEST_F(RandomSorting, ResidualAverageRestartsFromItsStoredSeed) {
  const double pool[] = {1.0, 2.0, 3.0, 4.0};
  double seed = 1.0;
  // The draw picks an element of the pool by its index: 0.00266 * 4 is below 1, so it takes
  // element 0.
  const double first = random_residual_average(pool, 1, &seed, 4);
  // One draw after seeding with 1: u = 0.00266..., index 0.
  EXPECT_EQ(first, 1.0);
  // The advanced seed is written back to the caller, so a repeat needs the old seed again, as in
  // the second call.
  EXPECT_EQ(seed, 1.0 * 46339 + 5678901);
  double again = 1.0;
  EXPECT_EQ(random_residual_average(pool, 1, &again, 4), first);
}

// The comparison is a plain function with no room for context, so it records into these globals.
// They have to be cleared before each sort that is checked.
std::vector<const void*> seen;
std::vector<double> seen_values;

int recording_compare(const void* a, const void* b) {
  seen.push_back(a);
  seen.push_back(b);
  seen_values.push_back(*static_cast<const double*>(a));
  seen_values.push_back(*static_cast<const double*>(b));
  return compare_doubles(a, b);
}

TEST_F(RandomSorting, QuicksortSortsAndReadsOnlyItsElements) {
  std::vector<double> v = {5, 3, 8, 1, 9, 2, 7, 4};
  seen.clear();
  seen_values.clear();
  qsort(v.data(), 8, static_cast<int>(sizeof(double)), recording_compare);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 4, 5, 7, 8, 9}));
  // Every argument is one of the eight values (the array or the sort's own
  // copy of one), never the element after the last.
  const std::vector<double> eight = {5, 3, 8, 1, 9, 2, 7, 4};
  for (const void* p : seen) EXPECT_NE(p, static_cast<const void*>(v.data() + 8));
  for (double value : seen_values)
    EXPECT_NE(std::find(eight.begin(), eight.end(), value), eight.end()) << value;
  // With no element or one there is nothing to compare, and the comparison must not be called at
  // all.
  for (int n : {0, 1}) {
    double one[] = {42.0};
    seen.clear();
    qsort(one, n, static_cast<int>(sizeof(double)), recording_compare);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(one[0], 42.0);
  }
  std::vector<double> big(500);
  // 503 is prime and does not divide 7919, so these are 500 different values in scrambled order.
  for (int i = 0; i < 500; ++i) big[static_cast<std::size_t>(i)] = std::fmod(i * 7919.0, 503.0);
  qsort(big.data(), 500, static_cast<int>(sizeof(double)), compare_doubles);
  for (int i = 1; i < 500; ++i)
    EXPECT_LE(big[static_cast<std::size_t>(i - 1)], big[static_cast<std::size_t>(i)]);
}

TEST_F(RandomSorting, RanksDistinctValuesAndPermutation) {
  double v[] = {3, 1, 3, 2};
  std::int32_t index[4];
  // The two 3s share places 3 and 4 and both get 3.5. The return value is the tie term t^3 - t,
  // here 8 - 2 = 6. The ranks overwrite the values.
  EXPECT_EQ(rank_values(v, 4, index), 6.0);
  EXPECT_EQ((std::vector<double>(v, v + 4)), (std::vector<double>{3.5, 1, 3.5, 2}));

  const double w[] = {2, 1, 2, 5};
  double distinct[4];
  std::int32_t freq[4];
  EXPECT_EQ(count_distinct_values(w, 4, distinct, freq), 3);
  EXPECT_EQ((std::vector<double>(distinct, distinct + 3)), (std::vector<double>{1, 2, 5}));
  EXPECT_EQ((std::vector<std::int32_t>(freq, freq + 3)), (std::vector<std::int32_t>{1, 2, 1}));

  double abc[] = {10, 20, 30};
  // Place i receives the old element perm[i], so 30 comes first. The opposite reading would give
  // 20, 30, 10. The permutation must come back unchanged, since callers may apply it to several
  // arrays.
  std::int32_t perm[] = {2, 0, 1};
  permute_values(abc, 3, perm);
  EXPECT_EQ((std::vector<double>(abc, abc + 3)), (std::vector<double>{30, 10, 20}));
  EXPECT_EQ((std::vector<std::int32_t>(perm, perm + 3)), (std::vector<std::int32_t>{2, 0, 1}));

  // The strings lie end to end in fields of 2 characters, with no terminator between them; the
  // last argument is that width.
  char strings[] = "ccaabb";
  std::int32_t sp[] = {2, 0, 1};
  permute_strings(strings, 3, sp, 2);
  EXPECT_STREQ(strings, "bbccaa");

  std::int32_t ints[] = {4, -1, 3, 0};
  sort_integers(ints, 4);
  EXPECT_EQ((std::vector<std::int32_t>(ints, ints + 4)), (std::vector<std::int32_t>{-1, 0, 3, 4}));
}

TEST_F(RandomSorting, IndexSortsOrderTheirKeys) {
  std::vector<double> values;
  // The values repeat after 29 steps, so the last eight are ties.
  for (int i = 0; i < 37; ++i) values.push_back(std::fmod(i * 17.0, 29.0));
  std::vector<std::int32_t> index(values.size());
  index_sort_values(values.data(), 37, index.data());
  for (int i = 1; i < 37; ++i)
    EXPECT_LE(values[static_cast<std::size_t>(index[i - 1])], values[static_cast<std::size_t>(index[i])]);

  // Fields of 5 characters, padded with blanks: apple, fig, kiwi and pear are at 1, 2, 3 and 0.
  const char names[] = "pear applefig  kiwi ";
  std::int32_t si[4];
  index_sort_strings(names, 4, si, 5);
  EXPECT_EQ((std::vector<std::int32_t>(si, si + 4)), (std::vector<std::int32_t>{1, 2, 3, 0}));

  const std::int32_t keys[] = {5, -2, 9, 0};
  std::int32_t ii[4];
  index_sort_integers(keys, 4, ii);
  EXPECT_EQ((std::vector<std::int32_t>(ii, ii + 4)), (std::vector<std::int32_t>{1, 3, 0, 2}));
}

TEST_F(RandomSorting, QuantileAtOneReadsNothingPastTheLargest) {
  // The NaN sits just past the four values in use. Reading it would spoil the result even with
  // weight zero.
  const double values[] = {1, 2, 3, 4, std::numeric_limits<double>::quiet_NaN()};
  const std::int32_t index[] = {0, 1, 2, 3, 4};
  EXPECT_EQ(quantile_value(values, 4, index, 1.0), 4.0);
  // The position is 0.25 * (4 - 1) = 0.75, which lies three quarters of the way from 1 to 2.
  EXPECT_EQ(quantile_value(values, 4, index, 0.25), 1.75);
  EXPECT_EQ(quantile_value(values, 0, index, 0.5), 0.0);
  EXPECT_EQ(quantile_value(values, 1, index, 0.5), 1.0);
}

TEST_F(RandomSorting, RecordNumbersCompareByTheirValueText) {
  char a[12] = {}, b[12] = {};
  // The digits start at byte 9 of the record. As plain text 100 would sort before 12; the expected
  // -1 puts 12 first, by its value.
  std::memcpy(a + 9, "12", 2);
  std::memcpy(b + 9, "100", 3);
  EXPECT_EQ(compare_record_numbers(a, b), -1);
  EXPECT_EQ(compare_record_numbers(b, a), 1);
  EXPECT_EQ(compare_record_numbers(a, a), 0);
}

}  // namespace
