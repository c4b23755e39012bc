// The builders' data side: the series record, the axis scaler, quantiles,
// distinct values, the population deviation and the plot palette. Numbers
// only: nothing here reads a data sheet (series_loading.h does).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A data-sheet cell that is empty.
inline constexpr double kPlotMissingMarker = 1.0e35;
// True when `v` is the missing marker bit for bit or 1.0e35 or more.
bool is_plot_missing(double v);

// One plotted series: a variable, a case or a derived quantity.
struct PlotSeries {
  std::int32_t variable = 0;                        // 0-based variable (or case) index
  std::vector<double> values;                       // cases + 1 values, zeroed when made
  std::int32_t count = 0;                           // values loaded
  std::string name;                                 // legend / axis title, at most 31 characters
  double minimum = 0.0, maximum = 0.0, mean = 0.0;  // of the valid values
  double axisStart = 0.0, axisEnd = 0.0, axisStep = 0.0;
  std::int32_t axisSteps = 0;
  std::int32_t axisDecimals = 0;  // the scaler's exponent; used when positive
  double deviation = 0.0;         // population_sd of the valid values
};

// The result of scale_axis.
struct AxisScale {
  double start = 0.0;
  double step = 0.0;
  std::int32_t intervals = 0;
  std::int32_t exponent = 0;
  // 0 fine; -1 the range was negligible and has been widened (a scale is
  // still given); above 0 no scale: +1 hi < lo, +2 N outside 2..10000,
  // +4 K <= 0 or K >= N.
  std::int32_t fault = 0;
};

// Scales the range lo..hi to simple steps for an axis of `n` plotting
// positions with about `k` positions per interval: steps of 1.2, 1.5, 2,
// 2.5, 3, 4, 5, 6, 8, 10, 12 or 15 times a power of ten, at most
// (n - 1) / k + 1 intervals, the start a multiple of a fine step.
AxisScale scale_axis(double lo, double hi, int n, int k);
// Scales `s` from lo to hi with the value-axis settings (N 400, K 40) and
// stores the scale (axisEnd = start + intervals * step).
void apply_value_scale(PlotSeries& s, double lo, double hi);
// One scale for all `series` on one axis: from the smallest minimum to the
// largest maximum.
void apply_common_scale(std::vector<PlotSeries>& series);

// Quantile p of n ascending values by linear interpolation between ranks
// (R's type 7): 0 for no value, the value itself for one.
double quantile_of_sorted(const double* x, int n, double p);
// Population standard deviation about `mean` (divisor m, the number of
// values that are neither the missing marker nor 1.0e35 or more); 0 when
// there are none or a square overflows.
double population_sd(const double* values, int n, double mean);
// Colour `index` of the plots' 26-entry palette; other indexes give entry 0.
std::uint32_t palette_colour(int index);

// Distinct values of n ascending values: their number (1 also for none),
// the list written into `out`, and how often each of `k` distinct values
// occurs among n values, excluded cases (flag non-zero) not counted.
int count_distinct_sorted(const double* x, int n);
int list_distinct_sorted(double* out, const double* x, int n);
void count_value_frequencies(std::int32_t* counts, const double* distinct, int k, const double* values, int n,
                             const std::int32_t* exclusion);

// Distance between labelled points of the area plot's horizontal axis:
// the step of scale_axis(0, points, width, 50) in single precision, so at
// most one label per 50 pixels; 0 when the scaler gives no scale.
float label_step(int points, int width);
