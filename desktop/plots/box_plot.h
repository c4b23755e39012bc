// The box plot's numbers for one variable's ascending values: quartiles,
// whisker ends, median, and which values lie beyond the whiskers.
#pragma once

#include <string>
#include <vector>

#include "platform/chart_binding.h"
#include "plots/histogram.h"

struct BoxSummary {
  double q1 = 0.0, median = 0.0, q3 = 0.0;
  double lower = 0.0, upper = 0.0;  // whisker ends
};

// Quartiles by quantile_of_sorted; each whisker reaches 1.5 interquartile
// ranges beyond its quartile, but no further than the extreme value.
BoxSummary summarize_box(const double* sorted, int n);
// The warning for a box without width: "Inter-quartile range is zero for
// <name>", else "Upper tail is zero for <name>", else "Lower tail is zero
// for <name>", else empty; each within 0.001 of the larger whisker end.
std::string degenerate_box_message(const BoxSummary& box, const std::string& name);

// Each box's median line in the chart's pixels: across the box's centre at
// its median's height, 0.75 of half the distance between two boxes to
// either side (one box: its slot is the whole plot area). A box without a
// median (FLT_MAX) has none.
std::vector<CurveSegment> box_median_lines(ChartHandle chart, const std::vector<double>& medians);
