// The histogram's chart: one bar series per group (type 2, or 7 when a
// cumulative curve is asked), bins as points, counts or shares as values.
#include <QString>
#include <algorithm>
#include <cmath>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "plots/builder_support.h"
#include "plots/histogram.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

// The results of get_plot_area are in the chart's pixels. Margins 0 and 1 lie along the width and
// margins 2 and 3 along the height. With a corner at (10, 5), a size of 500 by 300 and margins 40,
// 10, 20 and 30, the area starts at (50, 25) and measures 450 by 250.
ChartRect get_plot_area(ChartHandle chart) {
  const std::int64_t corner = chart_send(chart, kPixel, kPixelPlotCorner, 0);
  const std::int64_t size = chart_send(chart, kPixel, kPixelPlotSize, 0);
  std::int32_t m[4];
  for (int i = 0; i < 4; ++i) m[i] = static_cast<std::int32_t>(chart_send(chart, kMargin, i, -1));
  ChartRect r;
  r.left = chart_low(corner) + m[0];
  r.top = chart_high(corner) + m[2];
  r.width = chart_low(size) - m[1] - m[0];
  r.height = chart_high(size) - m[3] - m[2];
  return r;
}

bool build_histogram(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  auto h = std::make_shared<HistogramState>();
  HistogramPrepared prepared;
  {
    // The access object lives only inside this block, so it is gone before a message box or the
    // chart comes up.
    PlotSheetAccess access(*args.sheet);
    prepared = prepare_histogram(*h, access.access(), *args.request, args.sheet->GetRowCount());
  }
  if (prepared == HistogramPrepared::TooManyCategories) {
    message_box(11404);
    return false;
  }
  if (prepared == HistogramPrepared::NoValues) {
    show_no_valid_values();
    return false;
  }
  // State and handler are in place before the chart exists and the handle follows its creation;
  // histogram_notification does nothing while the handle or the state is null.
  chart.histogram = h;
  chart.handler = histogram_notification;
  const bool cumulative = h->curveOption == 1 || h->curveOption == 2;
  const std::uint32_t style =
      args.inFrame ? (cumulative ? 0x90000107u : 0x90000002u) : (cumulative ? 0x80400D07u : 0x80400C02u);
  ChartHandle c = chart_create(style, -1, args.parent, args.left, args.top, args.right - args.left,
                               args.bottom - args.top, 0, 0, 57413);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  const int groups = h->groupCount;
  chart_open_data(c, kBlockValues, groups, h->binCount);
  double top = 0.0;
  for (int k = 0; k < h->binCount; ++k) {
    double stack = 0.0;
    for (int g = 0; g < groups; ++g) {
      const FrequencyBin& b = h->bins[static_cast<std::size_t>(g) * h->binCount + k];
      const double v = h->showShares ? b.share : b.count;
      chart_set_value(c, g, k, v);
      // Groups add up within a bin, so the axis must reach the sum and not the tallest single
      // series: counts 3 and 5 in one bin need a height of 8.
      stack += v;
    }
    top = std::max(top, stack);
  }
  chart_send(c, 7, 1, 0);
  chart_send(c, 0x51, 0, 100);
  chart_send(c, kTitle, 0, h->frequencyTitle);
  chart_send(c, kTitle, 2, "Histogram");
  // The variable's name is the last label, after the category labels if there are some, so back()
  // finds it with or without grouping.
  chart_send(c, kTitle, 3, QString::fromLatin1(h->labels.back().c_str()));
  for (int w : {2, 3, 0}) chart_send(c, kTitleFont, w, 0x109);
  chart_close_data(c, kBlockValues);
  const ChartRect area = get_plot_area(c);
  // One slot more than there are bins is reckoned, as in fit_slot_width: 440 pixels and 10 bins
  // give floor(440 / 11) = 40.
  chart_send(c, kSlotWidth,
             static_cast<std::int64_t>(std::floor(static_cast<double>(area.width) / (h->binCount + 1))), 0);
  if (groups > 1)
    for (int g = 0; g < groups; ++g) chart_send(c, kLegend, g, QString::fromLatin1(h->labels[g].c_str()));
  chart_send(c, kTitleFont, 4, 7);
  for (int k = 0; k < h->binCount; ++k) {
    chart_send(c, kXTickLabel, k, QString::number(k + 1));
    // Index k alone reaches group 0, whose bins come first. The label set here is also the range
    // that a click on the bar reads back.
    const FrequencyBin& b = h->bins[k];
    chart_send(c, kPointLabel, k, QString::fromLatin1(c_format("%4.1lf-%4.1lf", b.lower, b.upper).c_str()));
  }
  if (groups > 1) {
    chart_send(c, kStyleFlags, 0, 0x40001000);
    chart_send(c, 0x67, 1, 0);
    chart_send(c, 0x61, 1, 0x2C00000);
  } else {
    chart_send(c, kStyleFlags, 0, 0x1000);
  }
  chart_send(c, 0x67, 0, 3);
  chart_send(c, 0x61, 0, 0x2C00000);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  // About five percent of room is left above the tallest stack, so 20 asks for an axis to about
  // 21. The maximum is then set from whole steps, which keeps the top of the axis on a tick.
  const AxisScale axis = scale_axis(0.0, top * static_cast<double>(1.05f), 400, 40);
  chart_set_axis(c, kAxisYMaximum, axis.start + axis.intervals * axis.step);
  chart_set_axis(c, kAxisYMinimum, axis.start);
  chart_set_axis(c, kAxisYStep, axis.step);
  chart_send(c, kDecimals, 0, 0);
  if (axis.exponent > 0) chart_send(c, kDecimals, axis.exponent, 2);
  chart_send(c, 0x6a, 0, 4);
  chart_close_data(c, kBlockValues);
  return true;
}
