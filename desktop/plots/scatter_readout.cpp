/*
 * Does the arithmetic behind the scatter chart's mouse handling and overlay, without drawing
 * anything itself. One group of functions converts between pixels, matrix cells and variable
 * names, with cells counted from the bottom right. Another moves case flags between drawn (0),
 * marked (above 0) and hidden (below 0), leaving unselected rows as they are, and turns the flags
 * into sheet rows. The last lays out the histogram bars of a diagonal cell.
 */
#include "plots/scatter_readout.h"

#include <algorithm>
#include <cmath>

#include "plots/histogram.h"
#include "statistics/library/data_sheet_access.h"
#include "statistics/library/statistics_library.h"

// A drag may run up or to the left. The containment tests below take the corners as they are and
// match nothing when these are swapped, so such a rectangle has to pass through here first.
PixelCorners PixelCorners::normalized() const {
  return PixelCorners{std::min(left, right), std::min(top, bottom), std::max(left, right),
                      std::max(top, bottom)};
}

bool PixelCorners::strictly_contains(std::int32_t x, std::int32_t y) const {
  return left < x && x < right && top < y && y < bottom;
}

bool PixelCorners::contains(std::int32_t x, std::int32_t y) const {
  return left <= x && x <= right && top <= y && y <= bottom;
}

// Undoes 1 + row * X count + column: with three X series, cell 5 gives 4 / 3 = row 1 here and 4 %
// 3 = column 1 in shown_x. An empty X list is caught before it could divide by zero.
int ScatterState::shown_y() const {
  if (selectedCell <= 0 || series.x.empty()) return 0;
  return (selectedCell - 1) / static_cast<int>(series.x.size());
}

int ScatterState::shown_x() const {
  if (selectedCell <= 0 || series.x.empty()) return 0;
  return (selectedCell - 1) % static_cast<int>(series.x.size());
}

bool scatter_matrix_cell(const ChartRect& area, int x_count, int y_count, std::int32_t x, std::int32_t y,
                         ScatterCell* cell) {
  if (x_count < 1 || y_count < 1) return false;
  const double w = static_cast<double>(area.width) / x_count, h = static_cast<double>(area.height) / y_count;
  // Cells under a pixel cannot be told apart.
  if (w < 1.0 || h < 1.0) return false;
  if (x < area.left || y < area.top || x >= area.left + area.width || y >= area.top + area.height)
    return false;
  // The minimum keeps a pixel at the far edge in the last cell should the division round up.
  const int from_left = std::min(x_count - 1, static_cast<int>((x - area.left) / w));
  const int from_top = std::min(y_count - 1, static_cast<int>((y - area.top) / h));
  // Turns the count round: in an area 300 pixels wide with three columns, a click 50 pixels from
  // the left has from_left 0 and belongs to X series 2.
  cell->column = x_count - 1 - from_left;
  cell->row = y_count - 1 - from_top;
  return true;
}

PixelBox scatter_cell_box(const ChartRect& area, int x_count, int y_count, const ScatterCell& cell) {
  const double w = static_cast<double>(area.width) / std::max(x_count, 1);
  const double h = static_cast<double>(area.height) / std::max(y_count, 1);
  const int from_left = x_count - 1 - cell.column, from_top = y_count - 1 - cell.row;
  PixelBox b;
  b.left = area.left + from_left * w;
  b.right = b.left + w;
  b.top = area.top + from_top * h;
  b.bottom = b.top + h;
  return b;
}

QString scatter_point_readout(const std::string& x_name, double x, const std::string& y_name, double y) {
  return QString::fromLatin1(
      c_format("%8s: %12.2f\n%8s: %12.2f", x_name.c_str(), x, y_name.c_str(), y).c_str());
}

QString scatter_matrix_axis_label(const QString& label, bool vertical, const std::vector<PlotSeries>& y,
                                  const std::vector<PlotSeries>& x) {
  bool ok = false;
  const double v = label.trimmed().toDouble(&ok);
  // Also turns away infinities and not-a-number, and the limit keeps the conversion to long in
  // range.
  if (!ok || v != std::floor(v) || std::fabs(v) > 1.0e6) return QString();
  const long n = static_cast<long>(v);
  if (n % 2 == 0) return QString();
  // With three X series, label 1 names X series 2 and label 5 names X series 0, matching the
  // reversed columns of the matrix.
  const long k = vertical ? n / 2 : static_cast<long>(x.size()) - n / 2 - 1;
  const std::vector<PlotSeries>& names = vertical ? y : x;
  if (k < 0 || k >= static_cast<long>(names.size())) return QString();
  return QString::fromLatin1(names[static_cast<std::size_t>(k)].name.c_str());
}

bool mark_cases_in_rectangle(std::vector<std::int32_t>& flags, int cases, int series_count,
                             const PixelCorners& rect, const ScatterPixelOf& pixel_of) {
  const PixelCorners r = rect.normalized();
  bool marked = false;
  const int n = std::min(cases, static_cast<int>(flags.size()));
  for (int c = 0; c < n; ++c) {
    bool inside = false;
    for (int s = 0; s < series_count && !inside; ++s) {
      std::int32_t x = 0, y = 0;
      inside = pixel_of(s, c, &x, &y) && r.strictly_contains(x, y);
    }
    std::int32_t& f = flags[static_cast<std::size_t>(c)];
    // Hidden and unselected entries are negative and match neither branch. A case that was marked
    // before and is still inside keeps its mark but does not count as newly marked.
    if (inside && f == 0) {
      f = c + 1;
      marked = true;
    } else if (!inside && f > 0) {
      f = 0;
    }
  }
  return marked;
}

bool hide_marked_cases(std::vector<std::int32_t>& flags) {
  bool any = false;
  for (std::int32_t& f : flags)
    if (f > 0) {
      // The number survives the change of sign, and as only positive entries get here, the
      // unselected value is never negated.
      f = -f;
      any = true;
    }
  return any;
}

bool show_hidden_cases(std::vector<std::int32_t>& flags) {
  bool any = false;
  for (std::int32_t& f : flags)
    if (f < 0 && f != kScatterNotSelected) {
      // Cases come back unmarked, not in the marked state they had before being hidden.
      f = 0;
      any = true;
    }
  return any;
}

std::vector<int> shown_case_rows(const std::vector<std::int32_t>& flags, int cases) {
  std::vector<int> rows;
  const int n = std::min(cases, static_cast<int>(flags.size()));
  for (int c = 0; c < n; ++c)
    if (flags[static_cast<std::size_t>(c)] >= 0) rows.push_back(c + 1);
  return rows;
}

void select_case_rows(DataSheetAccess& sheet, const std::vector<std::int32_t>& flags, int cases) {
  sheet.select_rows(shown_case_rows(flags, cases));
}

std::vector<DiagonalBar> diagonal_histogram_bars(const PlotSeries& x, const std::vector<std::int32_t>& flags,
                                                 int cases, const PixelBox& cell) {
  const double range = x.axisEnd - x.axisStart + 0.8;
  std::vector<double> scaled;
  const int n = std::min({cases, static_cast<int>(flags.size()), static_cast<int>(x.values.size())});
  for (int c = 0; c < n; ++c) {
    const double v = x.values[static_cast<std::size_t>(c)];
    if (flags[static_cast<std::size_t>(c)] < 0 || is_plot_missing(v)) continue;
    scaled.push_back(2.0 * (v - x.axisStart + 0.4) / range);
  }
  // Has to come before front() and back(), which need at least one value.
  if (scaled.empty() || !(range > 0.0)) return {};
  std::sort(scaled.begin(), scaled.end());
  HistogramState h;
  h.groupCount = 1;
  h.pairCount = static_cast<std::int32_t>(scaled.size());
  // The extremes are the ends of the sorted values. The bin count follows from all cases, not
  // those left, so hiding some does not change the number of bins.
  lay_out_histogram_bins(h, scaled.front(), scaled.back(), histogram_bin_count(cases, false, 0));
  count_histogram_bins(h, scaled.data(), static_cast<int>(scaled.size()), nullptr, nullptr);
  double largest = 0.0;
  for (const FrequencyBin& b : h.bins) largest = std::max(largest, b.share);
  if (largest < 1e-30) return {};
  const double cell_w = cell.right - cell.left, cell_h = cell.bottom - cell.top;
  // The cell is two value units wide, so a bin width of 0.25 in a cell of 200 pixels makes bars of
  // 25 pixels.
  const double u = h.binWidth * cell_w / 2.0;
  const double x0 = cell.left + (h.binStart + 0.04) * cell_w / 2.0;
  std::vector<DiagonalBar> bars;
  for (int b = 0; b < h.binCount; ++b) {
    const FrequencyBin& bin = h.bins[static_cast<std::size_t>(b)];
    DiagonalBar bar;
    bar.count = bin.count;
    // The left side is limited too, so a bar that would start beyond the cell shrinks to no width
    // instead of turning inside out.
    bar.box.left = std::min(x0 + b * u, cell.right);
    bar.box.right = std::min(bar.box.left + u, cell.right);
    bar.box.bottom = cell.bottom;
    // Pixels count downwards, hence the subtraction. In a cell 100 pixels high the largest bin
    // rises 80 pixels and one with half its share 40.
    bar.box.top = cell.bottom - cell_h * bin.share * 0.8 / largest;
    bars.push_back(bar);
  }
  return bars;
}
