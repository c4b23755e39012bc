// The builders' numbers: the axis scaler, the area plot's label step,
// quantiles, the population deviation, distinct values and the palette.
// Expected values are worked by hand through the scaler's steps (unit
// interval, table step, divisor search, decimals).
#include "plots/plot_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The first four fields go into scale_axis and the other five are compared with its result.
struct ScaleCase {
  double lo, hi;
  int n, k;
  double start, step;
  int intervals, exponent, fault;
};

TEST(PlotScale, ScaleAxisTable) {
  // The end of an axis is start + intervals * step and may lie past the maximum: 12 .. 47 gives 10
  // + 8 * 5 = 50, and -3.2 .. 7.9 gives -3.6 + 10 * 1.2 = 8.4.
  const ScaleCase cases[] = {
      {0, 1, 400, 40, 0, 0.2, 6, 1, 0},
      {12, 47, 400, 40, 10, 5, 8, 0, 0},
      {1, 100, 400, 40, 0, 12, 9, 0, 0},  // 1 < 0.2 * 100: the minimum goes to 0
      {-3.2, 7.9, 400, 40, -3.6, 1.2, 10, 1, 0},
      {5, 5, 400, 40, 0, 1, 6, 0, -1},    // negligible range: the minimum goes to 0
      {0, 0, 400, 40, 0, 0.2, 6, 1, -1},  // the maximum goes to 1
      {0, 2.9, 400, 40, 0, 0.5, 6, 1, 0},
      {1, 4, 400, 40, 1, 0.5, 7, 1, 0},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
    const AxisScale a = scale_axis(c.lo, c.hi, c.n, c.k);
    // Fault -1 still comes with a usable axis: 5 .. 5 gives 0 to 6 in steps of 1.
    EXPECT_EQ(a.fault, c.fault);
    EXPECT_NEAR(a.start, c.start, 1e-12);
    EXPECT_NEAR(a.step, c.step, 1e-12);
    EXPECT_EQ(a.intervals, c.intervals);
    EXPECT_EQ(a.exponent, c.exponent);
  }
  // -1 .. -1 widens to -1 .. 0.
  const AxisScale neg = scale_axis(-1, -1, 400, 40);
  EXPECT_EQ(neg.fault, -1);
  EXPECT_LE(neg.start, -1.0);
  EXPECT_GE(neg.start + neg.intervals * neg.step, 0.0 - 1e-12);
}

TEST(PlotScale, ScaleAxisFaults) {
  EXPECT_EQ(scale_axis(2, 1, 400, 40).fault, 1);
  // The codes add up: 2 for N and 4 for K, as the cases below give them singly, make 6.
  EXPECT_EQ(scale_axis(0, 1, 1, 40).fault, 6);  // N below 2, and K >= N
  EXPECT_EQ(scale_axis(0, 1, 400, 400).fault, 4);
  EXPECT_EQ(scale_axis(0, 1, 10001, 40).fault, 2);
  EXPECT_EQ(scale_axis(0, 1, 400, 0).fault, 4);
  EXPECT_EQ(scale_axis(0, 1, 400, 40).fault, 0);
}

TEST(PlotScale, ApplyValueScaleStoresTheAxis) {
  PlotSeries s;
  // Same range as the table's last case, and the end follows from it: 1 + 7 * 0.5 = 4.5.
  apply_value_scale(s, 1, 4);
  EXPECT_DOUBLE_EQ(s.axisStart, 1.0);
  EXPECT_DOUBLE_EQ(s.axisStep, 0.5);
  EXPECT_EQ(s.axisSteps, 7);
  EXPECT_EQ(s.axisDecimals, 1);
  EXPECT_DOUBLE_EQ(s.axisEnd, 4.5);
  std::vector<PlotSeries> two(2);
  // The common range runs from the smallest minimum to the largest maximum, 1 .. 4, though neither
  // series covers it alone.
  two[0].minimum = 1, two[0].maximum = 3;
  two[1].minimum = 2, two[1].maximum = 4;
  apply_common_scale(two);
  for (const PlotSeries& t : two) {
    EXPECT_DOUBLE_EQ(t.axisStart, 1.0);
    EXPECT_DOUBLE_EQ(t.axisEnd, 4.5);
  }
}

TEST(PlotScale, LabelStep) {
  EXPECT_FLOAT_EQ(label_step(40, 400), 6.0f);
  EXPECT_FLOAT_EQ(label_step(20, 500), 2.5f);
  EXPECT_FLOAT_EQ(label_step(16, 2000), 0.5f);
  // No scale on plot areas up to 50 pixels or over 10000: no labels.
  EXPECT_EQ(label_step(40, 50), 0.0f);
  EXPECT_EQ(label_step(40, 10001), 0.0f);
}

TEST(PlotNumbers, QuantileOfSorted) {
  const double x[] = {1, 2, 3, 4};
  // R: quantile(1:4, c(.25, .75, 1), type = 7) = 1.75 3.25 4.
  EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 4, 0.25), 1.75);
  // The position is 0.75 * (4 - 1) = 2.25, a quarter of the way from 3 to 4.
  EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 4, 0.75), 3.25);
  EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 4, 1.0), 4.0);
  EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 1, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(quantile_of_sorted(x, 0, 0.5), 0.0);
}

TEST(PlotNumbers, PopulationSd) {
  const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
  // Squares about 5: 9 1 1 1 0 0 4 16 = 32; 32 / 8 = 4.
  EXPECT_DOUBLE_EQ(population_sd(v, 8, 5), 2.0);
  // The two huge values count as missing and leave the divisor too: still 32 / 8, not 32 / 10.
  const double with_missing[] = {2, 1.0e35, 4, 4, 4, 5, 5, 7, 2.0e35, 9};
  EXPECT_DOUBLE_EQ(population_sd(with_missing, 10, 5), 2.0);
  // With no valid value the result is 0, not 0 / 0.
  const double none[] = {1.0e35};
  EXPECT_EQ(population_sd(none, 1, 0), 0.0);
  const double huge[] = {1e200, -1e200};
  EXPECT_EQ(population_sd(huge, 2, 0), 0.0);  // a square overflows
}

TEST(PlotNumbers, DistinctValuesAndFrequencies) {
  const double x[] = {1, 1, 2, 5, 5, 5};
  EXPECT_EQ(count_distinct_sorted(x, 6), 3);
  // Empty input still counts as one value, so the count does not reveal an empty list.
  EXPECT_EQ(count_distinct_sorted(x, 0), 1);
  double out[6];
  ASSERT_EQ(list_distinct_sorted(out, x, 6), 3);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 5);
  std::int32_t counts[3];
  // A nonzero flag leaves its case out: one of the two 1s and one of the three 5s.
  const std::int32_t excluded[] = {0, 1, 0, 0, 1, 0};
  count_value_frequencies(counts, out, 3, x, 6, excluded);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 1);
  EXPECT_EQ(counts[2], 2);
  // Counts start afresh at each call: the 5s come to 3, not 2 + 3.
  count_value_frequencies(counts, out, 3, x, 6, nullptr);
  EXPECT_EQ(counts[2], 3);
}

TEST(PlotNumbers, Palette) {
  EXPECT_EQ(palette_colour(0), 0x06FFFF00u);
  EXPECT_EQ(palette_colour(7), 0x0AC0C0C0u);
  EXPECT_EQ(palette_colour(25), 0x00808040u);
  // The index wraps round: 30 gives the first colour again.
  EXPECT_EQ(palette_colour(30), 0x06FFFF00u);
}

}  // namespace
