/*
 * Computes the numbers behind the plots: axis scales, quantiles, deviations, value counts and
 * colours. apply_value_scale stores the result of scale_axis in a series, apply_common_scale gives
 * a whole set one range, and label_step keeps only the step. No function keeps state between
 * calls.
 */
#include "plots/plot_series.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

bool is_plot_missing(double v) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, &v, sizeof a);
  std::memcpy(&b, &kPlotMissingMarker, sizeof b);
  return a == b || v >= kPlotMissingMarker;
}

namespace {

// The steps of one interval, times a power of ten.
constexpr std::array<double, 12> kSteps{12, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120, 150};
// Constants the scaler holds in single precision.
const double kLowShare = static_cast<double>(0.2f);
const double kTenth = static_cast<double>(0.1f);
const double kShortShare = static_cast<double>(0.7f);

// Whether d divides step t (within the tenth the steps are given to).
bool divides(double t, int d) { return std::floor((t + kTenth) / d) * d >= t - kTenth; }

}  // namespace

// Steps 1-11 of the scaler: check the arguments, widen a negligible range,
// bring the unit interval into 10..100 times a power of ten, pick the
// smallest step of the table that covers it, then search divisors of that
// step for a start that lets the axis reach hi; exponent = the decimals of
// the step.
AxisScale scale_axis(double lo, double hi, int n, int k) {
  AxisScale out;
  if (hi < lo) out.fault += 1;
  if (n < 2 || n > 10000) out.fault += 2;
  if (k <= 0 || k >= n) out.fault += 4;
  if (out.fault > 0) return out;
  const int max_intervals = (n - 1) / k + 1;
  // A positive lo under a fifth of hi is moved to zero: 10..95 is scaled as 0..95.
  if (lo > 0 && lo < kLowShare * hi) lo = 0;
  const double r = (hi - lo) / 5e-6;
  // Widens 7..7 to 0..7, -3..-3 to -3..0 and 0..0 to 0..1. Without this a zero range would leave s
  // at 0 and the loop multiplying it by 10 would never end.
  if (std::fabs(hi) >= r || std::fabs(lo) >= r) {
    out.fault = -1;
    if (hi < 0)
      hi = 0;
    else if (hi == 0)
      hi = 1;
    else
      lo = 0;
  }
  const double ratio = static_cast<double>(n) / k;
  double s = (hi - lo) * (1 + 2 * 1e-5) / ratio;
  int e = 0;
  while (s <= 10) {
    s *= 10;
    ++e;
  }
  while (s > 100) {
    s /= 10;
    --e;
  }
  int i = 0;
  while (i < 11 && kSteps[i] < s) ++i;
  // Passes over less round steps before the search. For 0..7 with n 400 and k 40, s is about 70
  // and the table gives 80, which becomes 100, a step of 1.
  if (lo == 0 && hi >= 1 && hi <= 10) {
    if (i < 2) i = 2;
    if (i == 4 || i == 5) i = 6;
    if (i == 7 || i == 8) i = 9;
  } else if ((i == 5 || i == 8) && max_intervals % 5 == 0) {
    ++i;
  }
  double unit = 0, start = 0;
  int d = 0;
  // Tries a step, perhaps with finer starts, then the next larger one. With n 400 and k 40,
  // 28..122 first gets step 10 from 20, which reaches only about 119.9; step 12 from 24 reaches
  // far enough and is taken.
  for (;;) {
    unit = kSteps[i] * std::pow(10.0, -e);
    d = 0;
    bool found = false;
    while (!found) {
      ++d;
      while (!divides(kSteps[i], d)) ++d;
      const double fine = unit / d;
      // The added share lets the start lie slightly above lo: with k 40 and step 10, a lo of 29.9
      // starts at 30.
      start = std::floor(lo / fine + (0.5 / k - ratio * 1e-5) * d) * fine;
      const bool is_short = start + ((1 - 1e-5) * ratio - 0.5 / k) * unit < hi;
      if (!is_short) {
        found = true;
      } else if (d < kSteps[i] &&
                 (i == 11 || (kSteps[i] / kSteps[i + 1]) * (1 - 1 / (d * ratio)) < kShortShare)) {
        continue;  // a finer start with the next divisor
      } else if (i < 11) {
        break;  // the next larger step
      } else {
        found = true;  // every divisor of the largest step tried
      }
    }
    if (found) break;
    ++i;
  }
  // Drops a decimal for each trailing zero not needed by the step or its divisor: 50 with e 2 is a
  // step of 0.5 and ends with e 1.
  for (int twice = 0; twice < 2; ++twice) {
    d *= 10;
    if (std::floor((kSteps[i] + kTenth) / d) * d > kSteps[i] - kTenth) --e;
  }
  out.start = start;
  out.step = unit;
  // The small addition gives a hi lying on a step one more interval, if the maximum allows: 0..7
  // by 1 gets 8.
  out.intervals = std::min(max_intervals, static_cast<int>(std::ceil((hi - start) / unit + 1e-5)));
  out.exponent = e;
  return out;
}

void apply_value_scale(PlotSeries& s, double lo, double hi) {
  const AxisScale a = scale_axis(lo, hi, 400, 40);
  // A widened range (-1) is still stored; a real fault leaves the series' axis fields as they
  // were.
  if (a.fault > 0) return;
  s.axisStart = a.start;
  s.axisStep = a.step;
  s.axisSteps = a.intervals;
  s.axisDecimals = a.exponent;
  s.axisEnd = a.start + a.intervals * a.step;
}

void apply_common_scale(std::vector<PlotSeries>& series) {
  if (series.empty()) return;
  double lo = series.front().minimum, hi = series.front().maximum;
  for (const PlotSeries& s : series) {
    lo = std::min(lo, s.minimum);
    hi = std::max(hi, s.maximum);
  }
  for (PlotSeries& s : series) apply_value_scale(s, lo, hi);
}

double quantile_of_sorted(const double* x, int n, double p) {
  if (n < 1) return 0.0;
  if (n == 1) return x[0];
  const double h = (n - 1) * p;
  const int j = static_cast<int>(h);
  // For p 1 there is no next value to blend with. Otherwise 10, 20, 30, 40 at p 0.25 give h 0.75
  // and the result 17.5.
  if (j >= n - 1) return x[n - 1];
  const double f = h - j;
  return (1 - f) * x[j] + f * x[j + 1];
}

double population_sd(const double* values, int n, double mean) {
  double sum = 0;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (is_plot_missing(values[i])) continue;
    const double sq = (values[i] - mean) * (values[i] - mean);
    if (std::isinf(sq)) return 0.0;
    sum += sq;
    ++m;
  }
  return m == 0 ? 0.0 : std::sqrt(sum / m);
}

std::uint32_t palette_colour(int index) {
  static constexpr std::array<std::uint32_t, 26> kPalette{
      0x06FFFF00, 0x01FF0000, 0x0200FF00, 0x030000FF, 0x0400FFFF, 0x05FF00FF, 0x08404040,
      0x0AC0C0C0, 0x0BFFFFFF, 0x09808080, 0x00808000, 0x00804080, 0x00404080, 0x0000FF80,
      0x00800080, 0x008080FF, 0x00FF8000, 0x00808000, 0x00FF00FF, 0x00808000, 0x00000080,
      0x00FF0080, 0x000080FF, 0x00008080, 0x00800080, 0x00808040};
  return index >= 0 && index < static_cast<int>(kPalette.size()) ? kPalette[index] : kPalette[0];
}

int count_distinct_sorted(const double* x, int n) {
  int count = 1;
  for (int i = 1; i < n; ++i)
    if (x[i] != x[i - 1]) ++count;
  return count;
}

// The caller provides room in out for every distinct value; count_distinct_sorted gives that
// number when n is at least 1.
int list_distinct_sorted(double* out, const double* x, int n) {
  if (n < 1) return 0;
  int k = 0;
  out[k++] = x[0];
  for (int i = 1; i < n; ++i)
    if (x[i] != out[k - 1]) out[k++] = x[i];
  return k;
}

void count_value_frequencies(std::int32_t* counts, const double* distinct, int k, const double* values, int n,
                             const std::int32_t* exclusion) {
  // Matches by exact equality, so values may be in any order; a null exclusion counts every case.
  for (int j = 0; j < k; ++j) {
    counts[j] = 0;
    for (int i = 0; i < n; ++i)
      if ((!exclusion || exclusion[i] == 0) && values[i] == distinct[j]) ++counts[j];
  }
}

// 200 points over a width of 600 give a step of 20; a width of 50 or less is a fault and gives 0.
float label_step(int points, int width) {
  const AxisScale a = scale_axis(0, points, width, 50);
  return a.fault > 0 ? 0.0f : static_cast<float>(a.step);
}
