/*
 * Turns ascending values into a box's quartiles and whisker ends, words a warning for a box too
 * flat to read, and places median lines in chart pixels. The first two work on numbers alone and
 * need no chart. The lines need a chart already holding its points, since their width comes from
 * the point spacing.
 */
#include "plots/box_plot.h"

#include <algorithm>
#include <cmath>

#include "plots/plot_builders.h"
#include "plots/plot_series.h"

BoxSummary summarize_box(const double* sorted, int n) {
  BoxSummary b;
  if (n < 1) return b;
  b.q1 = quantile_of_sorted(sorted, n, 0.25);
  b.median = quantile_of_sorted(sorted, n, 0.5);
  b.q3 = quantile_of_sorted(sorted, n, 0.75);
  // With quartiles 10 and 20 and values from 2 to 50 the fence is 15, so the whiskers end at 2 and
  // 35.
  const double fence = 1.5 * (b.q3 - b.q1);
  b.lower = std::max(b.q1 - fence, sorted[0]);
  b.upper = std::min(b.q3 + fence, sorted[n - 1]);
  return b;
}

std::string degenerate_box_message(const BoxSummary& box, const std::string& name) {
  // The tolerance is relative: whisker ends of -50 and 100 give about 0.1.
  const double tol = static_cast<double>(0.001f) * std::max(std::fabs(box.lower), std::fabs(box.upper));
  if (box.q3 - box.q1 < tol) return "Inter-quartile range is zero for " + name;
  if (box.upper - box.q3 < tol) return "Upper tail is zero for " + name;
  if (box.q1 - box.lower < tol) return "Lower tail is zero for " + name;
  return {};
}

std::vector<CurveSegment> box_median_lines(ChartHandle chart, const std::vector<double>& medians) {
  using namespace chart_codes;
  std::vector<CurveSegment> out;
  const std::int32_t b = std::min<std::int32_t>(chart_high(chart_send(chart, kCounts, 0, 0)),
                                                static_cast<std::int32_t>(medians.size()));
  if (b < 1) return out;
  auto x_of = [&](std::int32_t i) {
    return chart_low(chart_send(chart, kPixel, kPixelPoint, chart_pack(kAnySeries, i)));
  };
  const std::int32_t slot = b > 1 ? x_of(1) - x_of(0) : get_plot_area(chart).width;
  // The slot is halved in integers first: 81 pixels give 40, then 30.
  const auto half = static_cast<std::int32_t>(0.75 * (slot / 2));
  for (std::int32_t i = 0; i < b; ++i) {
    double median = medians[static_cast<std::size_t>(i)];
    // A skipped box leaves no placeholder, so the result can be shorter than medians.
    if (is_no_point(median)) continue;
    const std::int32_t x = x_of(i);
    const auto y = static_cast<std::int32_t>(chart_send(chart, kPixel, kPixelValueY, &median));
    out.push_back(CurveSegment{x - half, y, x + half, y});
  }
  return out;
}
