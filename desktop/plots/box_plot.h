// The box plot's numbers for one variable's ascending values: quartiles,
// whisker ends, median, and which values lie beyond the whiskers.
#pragma once

#include <string>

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
