// The box plot's chart (type 0): a point per variable; series 0-3 the
// lower whisker end, the quartiles and the upper end; series 4 + j a
// variable's j-th smallest value when it lies beyond the whiskers.
#include <QString>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "plots/box_plot.h"
#include "plots/builder_support.h"
#include "plots/histogram.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"

using namespace chart_codes;

namespace {

// The primitives' group of the median lines.
constexpr std::int32_t kBoxMedians = 1;

// Before each paint: each box's median line across it, at the median
// itself; the line's ends where the pixels put them.
void box_plot_notification(PlotChart& chart, int code) {
  ChartHandle c = chart.chartHandle;
  // The lines are worked out anew for each paint, because their pixel width depends on the chart's
  // size at that moment.
  if (!c || code != kNotifyBeforePaint) return;
  std::vector<ChartPrimitive> lines;
  // Segments carry no box number, so this counter finds each one's box by skipping the same boxes
  // that box_median_lines skipped. With medians 5, none and 7 the second segment belongs to the
  // third box.
  std::size_t box = 0;
  for (const CurveSegment& s : box_median_lines(c, chart.boxMedians)) {
    while (box < chart.boxMedians.size() && is_no_point(chart.boxMedians[box])) ++box;
    if (box >= chart.boxMedians.size()) break;
    ChartPrimitive line;
    double unused = 0.0;
    if (!chart_value_of_pixel(c, s.x0, s.y0, &line.x0, &unused) ||
        !chart_value_of_pixel(c, s.x1, s.y1, &line.x1, &unused))
      continue;
    // The height is taken from the stored median, not from the segment's pixel row, which was cut
    // to a whole pixel.
    line.y0 = line.y1 = chart.boxMedians[box++];
    lines.push_back(line);
  }
  chart_set_primitives(c, kBoxMedians, std::move(lines));
}

}  // namespace

bool build_box_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  PlotSeriesSet& d = chart.data;
  const int cases = args.sheet->GetRowCount();
  bool any = false;
  {
    // The sheet access lives only in this block, so it is released before a message box or the
    // chart appears.
    PlotSheetAccess access(*args.sheet);
    any = prepare_variable_series(d, access.access(), args.request->variableNames, cases, kPlotKindBox);
  }
  bool valid = false;
  // One variable with a valid value is enough to draw; the empty ones among the others just get no
  // box.
  for (int i = 0; any && i < d.seriesCount; ++i) valid = valid || d.series[i].count > 0;
  if (!valid) {
    show_no_valid_values();
    return false;
  }
  ChartHandle c = chart_create(args.inFrame ? 0x90000000u : 0x80400C00u, -1, args.parent, args.left, args.top,
                               args.right - args.left, args.bottom - args.top, 0, 0, 57422);
  chart.chartHandle = c;
  chart.handler = box_plot_notification;
  // Four series for the box and one for each possible rank: a variable has at most as many valid
  // values as there are cases, so 4 + j below stays in range.
  chart_open_data(c, kBlockValues, cases + 4, d.seriesCount);
  // Starting from kNoPoint means a variable skipped below keeps no median and therefore gets no
  // median line.
  chart.boxMedians.assign(static_cast<std::size_t>(d.seriesCount), kNoPoint);
  for (int i = 0; i < d.seriesCount; ++i) {
    const PlotSeries& s = d.series[i];
    const int n = s.count;
    if (n < 1) continue;  // no box for a variable without valid values
    // The values must be ascending here, since the whisker ends are limited by the first and last
    // of them.
    const BoxSummary box = summarize_box(s.values.data(), n);
    chart.boxMedians[static_cast<std::size_t>(i)] = box.median;
    chart_set_value(c, 0, i, box.lower);
    chart_set_value(c, 1, i, box.q1);
    chart_set_value(c, 2, i, box.q3);
    chart_set_value(c, 3, i, box.upper);
    for (int j = 0; j < n; ++j) {
      const double x = s.values[j];
      // Values within the whiskers are stored as kNoPoint. With whiskers at 2 and 35, a value of
      // 50 is kept and one of 20 is not.
      chart_set_value(c, 4 + j, i, x > box.upper || x < box.lower ? x : kNoPoint);
    }
    // The warning does not stop the plot; the flat box stays in the chart.
    const std::string warning = degenerate_box_message(box, s.name);
    if (!warning.empty()) message_box(QString::fromLatin1(warning.c_str()));
  }
  for (int w : {2, 3, 0}) chart_send(c, kTitleFont, w, 0x109);
  chart_send(c, kTitle, 2, "Box Plot");
  // All boxes share one y axis, and its scale is read from the first series. There is a first one,
  // because the check above found a series with values.
  const PlotSeries& first = d.series.front();
  chart_set_axis(c, kAxisYMaximum, first.axisEnd);
  chart_set_axis(c, kAxisYMinimum, first.axisStart);
  chart_set_axis(c, kAxisYStep, first.axisStep);
  for (int i = 0; i < d.seriesCount; ++i)
    chart_send(c, kPointLabel, i, QString::fromLatin1(d.series[i].name.c_str()));
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, 0x1f, 1, 0);
  chart_send(c, kMarkerSize, 10, 0);
  for (int s = 4; s < cases + 4; ++s) chart_send(c, 0x55, s, 0x4004);
  for (int s = 0; s < 4; ++s) chart_send(c, 0x55, s, 9);
  chart_send(c, kDecimals, 0, 0);
  if (first.axisDecimals > 0) chart_send(c, kDecimals, first.axisDecimals, 2);
  chart_close_data(c, kBlockValues);
  return true;
}
