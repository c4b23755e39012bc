// The histogram's answers to its chart's notifications: bars kept
// touching (a slot a bin wide), the bars' drawn positions, the normal curve
// over them and the read-out of a clicked bar.
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "plots/histogram.h"
#include "plots/plot_builders.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

namespace {

// The primitives' group of the normal curve.
constexpr std::int32_t kHistogramCurve = 1;

// One slot per bin and one to spare along the bars' axis.
void fit_slot_width(ChartHandle c, const HistogramState& h, bool only_when_changed) {
  const ChartRect area = get_plot_area(c);
  const std::int32_t n = chart_high(chart_send(c, kCounts, 0, 0));
  const std::int32_t span = h.horizontal ? area.height : area.width;
  const auto slot = static_cast<std::int64_t>(std::floor(static_cast<double>(span) / (n + 1)));
  if (only_when_changed && chart_send(c, kSlotWidth, slot, 1) == slot) return;
  chart_send(c, kSlotWidth, slot, 0);
}

// Cuts the line (x0, y0)-(x1, y1) to the part inside the area; false when
// none of it is (Liang and Barsky's clipping).
bool clip_to_area(const ChartRect& area, double* x0, double* y0, double* x1, double* y1) {
  const double dx = *x1 - *x0, dy = *y1 - *y0;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {*x0 - area.left, area.left + area.width - *x0, *y0 - area.top,
                       area.top + area.height - *y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = *x0, ay = *y0;
  *x0 = ax + t0 * dx;
  *y0 = ay + t0 * dy;
  *x1 = ax + t1 * dx;
  *y1 = ay + t1 * dy;
  return true;
}

// The normal curve over the bars as lines in the chart's values, cut to
// the plot area. The
// curve is worked out in the pixels of upright bars; bars across stand on
// the plot area's left edge, the first at the bottom, and their pixels are
// turned so.
void draw_normal_curve(ChartHandle c, const HistogramState& h) {
  std::vector<ChartPrimitive> lines;
  if (h.curveOption == 0 || h.curveOption == 2) {
    const ChartRect area = get_plot_area(c);
    const std::int32_t gap = h.horizontal ? h.firstBarY - h.secondBarY : h.secondBarX - h.firstBarX;
    const std::int32_t base = h.horizontal ? area.left + chart_low(chart_send(c, kLeftGap, 50, 0)) : 0;
    const std::vector<CurveSegment> segments =
        h.horizontal ? normal_curve_segments(h, 0, 0, area.height, area.left + area.width - base, gap)
                     : normal_curve_segments(h, area.left, area.top, area.width, area.height, gap);
    auto to_pixel = [&](std::int32_t x, std::int32_t y) {
      if (!h.horizontal) return std::pair<double, double>(x, y);
      const std::int32_t height = area.left + area.width - base;  // the turned frame's height
      return std::pair<double, double>(base + (height - y), area.top + area.height - x);
    };
    for (const CurveSegment& s : segments) {
      auto [x0, y0] = to_pixel(s.x0, s.y0);
      auto [x1, y1] = to_pixel(s.x1, s.y1);
      if (!clip_to_area(area, &x0, &y0, &x1, &y1)) continue;
      ChartPrimitive line;
      if (!chart_value_of_pixel(c, x0, y0, &line.x0, &line.y0) ||
          !chart_value_of_pixel(c, x1, y1, &line.x1, &line.y1))
        continue;
      lines.push_back(line);
    }
  }
  chart_set_primitives(c, kHistogramCurve, std::move(lines));
}

}  // namespace

void histogram_notification(PlotChart& chart, int code) {
  ChartHandle c = chart.chartHandle;
  HistogramState* h = chart.histogram.get();
  if (!c || !h) return;
  h->horizontal = chart_send(c, kStyleFlags, 0, 0) == 0x200;
  switch (code) {
    case kNotifyBeforePaint:
      fit_slot_width(c, *h, true);
      h->longestBar = 0;
      break;
    case kNotifySlotWidth:
      fit_slot_width(c, *h, false);
      break;
    case kNotifyPointDrawn: {
      const std::int64_t hit = chart_send(c, kHit, 0, 0);
      if (hit < 0) break;
      const std::int32_t p = chart_high(hit);
      const std::int64_t at = chart_send(c, kEventPosition, 0, 0);
      const std::int32_t x = chart_low(at), y = chart_high(at);
      const ChartRect area = get_plot_area(c);
      std::int32_t length = 0;
      if (h->horizontal) {
        const std::int64_t gap = chart_send(c, kLeftGap, 50, 0);
        length = x - area.left - chart_low(chart_send(c, kLeftGap, chart_low(gap), 0));
      } else {
        length = area.top + area.height - y;
      }
      h->longestBar = std::max(h->longestBar, length);
      if (p == 0) {
        h->firstBarX = x;
        h->firstBarY = y;
      } else if (p == 1) {
        h->secondBarX = x;
        h->secondBarY = y;
      }
      break;
    }
    case kNotifyPainted:
      draw_normal_curve(c, *h);
      break;
    case kNotifyClick: {
      const std::int64_t hit = chart_send(c, kHit, 0, 0);
      if (hit < 0) break;
      const std::int32_t s = chart_low(hit), p = chart_high(hit);
      if (p < 0 || p >= h->binCount) break;
      const double value = chart_value_at(c, s, p, kValueY);
      QString label;
      chart_send(c, kPointLabelRead, p, &label);
      const std::string text =
          c_format(" Range: %8s\nPercent:%12.2f%%\nCounts:%12d", label.toLatin1().constData(), value * 100.0,
                   h->bins[static_cast<std::size_t>(p)].count);
      chart_send(c, kReadout, 0, QString::fromLatin1(text.c_str()));
      break;
    }
    default:
      break;
  }
}
