#include "plots/box_plot.h"

#include <algorithm>
#include <cmath>

#include "plots/plot_series.h"

BoxSummary summarize_box(const double* sorted, int n) {
  BoxSummary b;
  if (n < 1) return b;
  b.q1 = quantile_of_sorted(sorted, n, 0.25);
  b.median = quantile_of_sorted(sorted, n, 0.5);
  b.q3 = quantile_of_sorted(sorted, n, 0.75);
  const double fence = 1.5 * (b.q3 - b.q1);
  b.lower = std::max(b.q1 - fence, sorted[0]);
  b.upper = std::min(b.q3 + fence, sorted[n - 1]);
  return b;
}

std::string degenerate_box_message(const BoxSummary& box, const std::string& name) {
  const double tol = static_cast<double>(0.001f) * std::max(std::fabs(box.lower), std::fabs(box.upper));
  if (box.q3 - box.q1 < tol) return "Inter-quartile range is zero for " + name;
  if (box.upper - box.q3 < tol) return "Upper tail is zero for " + name;
  if (box.q1 - box.lower < tol) return "Lower tail is zero for " + name;
  return {};
}
