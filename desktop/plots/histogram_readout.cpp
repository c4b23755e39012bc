// The histogram's answers to its chart's notifications: bars kept
// touching (a slot a bin wide), the bars' drawn positions and the read-out
// of a clicked bar.
#include <QString>
#include <algorithm>
#include <cmath>

#include "plots/histogram.h"
#include "plots/plot_builders.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

namespace {

// One slot per bin and one to spare along the bars' axis.
void fit_slot_width(ChartHandle c, const HistogramState& h, bool only_when_changed) {
  const ChartRect area = get_plot_area(c);
  const std::int32_t n = chart_high(chart_send(c, kCounts, 0, 0));
  const std::int32_t span = h.horizontal ? area.height : area.width;
  const auto slot = static_cast<std::int64_t>(std::floor(static_cast<double>(span) / (n + 1)));
  if (only_when_changed && chart_send(c, kSlotWidth, slot, 1) == slot) return;
  chart_send(c, kSlotWidth, slot, 0);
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
