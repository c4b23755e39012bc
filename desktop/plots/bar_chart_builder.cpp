// The bar chart's chart (type 2): one series per group, one point per
// distinct value, counts or shares.
#include <QString>
#include <algorithm>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "plots/bar_chart.h"
#include "plots/builder_support.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"

using namespace chart_codes;

// Prepares the numbers first and creates the chart only when they are ready, so a failed
// preparation shows a message and leaves the chart object untouched. Values, labels and axis
// settings are then sent between chart_open_data and chart_close_data.
bool build_bar_chart(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  BarChartState b;
  BarChartPrepared prepared;
  {
    PlotSheetAccess access(*args.sheet);
    prepared = prepare_bar_chart(b, access.access(), *args.request, args.sheet->GetRowCount());
  }
  if (prepared == BarChartPrepared::TooManyCategories) {
    message_box(11404);
    return false;
  }
  if (prepared == BarChartPrepared::NoValues) {
    show_no_valid_values();
    return false;
  }
  const int k = b.barCategoryCount;
  const int groups = b.barGroupCount;
  ChartHandle c = chart_create(args.inFrame ? 0x102u : 0x400D02u, -1, args.parent, args.left, args.top,
                               args.right - args.left, args.bottom - args.top, 0, 0, 57415);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  chart_open_data(c, kBlockValues, groups, k);
  // Finds the height the axis must cover. Styles below 2 use the sum over the groups, style 2 the
  // largest single bar: counts 3 and 5 in one category give 8 or 5.
  double top = 0.0;
  for (int j = 0; j < k; ++j) {
    double stack = 0.0;
    for (int t = 0; t < groups; ++t) {
      const FrequencyBin& bin = b.barBins[static_cast<std::size_t>(t) * k + j];
      const double v = b.barShowShares ? bin.share : bin.count;
      chart_set_value(c, t, j, v);
      stack += v;
      if (b.barStyle == 2) top = std::max(top, v);
    }
    if (b.barStyle < 2) top = std::max(top, stack);
  }
  // The legend appears only with several groups; their labels follow the k category labels, so
  // group t is at k + t.
  if (groups > 1) {
    chart_send(c, kStyleFlags, 0, 0x40000000);
    for (int t = 0; t < groups; ++t)
      chart_send(c, kLegend, t, QString::fromLatin1(b.barLabels[static_cast<std::size_t>(k + t)].c_str()));
  }
  if (b.barStyle < 2) {
    chart_send(c, 7, 1, 0);
  } else {
    chart_send(c, 7, 0, 0);
    chart_send(c, 0x51, 0, 100);
  }
  chart_send(c, kTitle, 0, QString::fromLatin1(b.barVariableName.c_str()));
  // Integer division after the product: k = 4 gives 40 / 3 = 13.
  chart_send(c, 0x52, 0, k * 10 / 3);
  for (int j = 0; j < k; ++j)
    chart_send(c, kPointLabel, j, QString::fromLatin1(b.barLabels[static_cast<std::size_t>(j)].c_str()));
  for (int w : {3, 0}) chart_send(c, kTitleFont, w, 0x109);
  chart_send(c, 0x51, 0, k * 15 / 3);
  // The scale leaves 5 percent above the tallest bar, so a top of 8 asks for about 8.4. The axis
  // maximum is then rebuilt from start, interval count and step, which makes it fall on a whole
  // step.
  const AxisScale axis = scale_axis(0.0, top * static_cast<double>(1.05f), 400, 40);
  chart_set_axis(c, kAxisYMaximum, axis.start + axis.intervals * axis.step);
  chart_set_axis(c, kAxisYMinimum, axis.start);
  chart_set_axis(c, kAxisYStep, axis.step);
  chart_send(c, kDecimals, 0, 0);
  if (axis.exponent > 0) chart_send(c, kDecimals, axis.exponent, 2);
  chart_send(c, 0x6a, 0, 4);
  if (b.barPlain) chart_send(c, kStyleFlags, 2, 0x100);
  // Sent when the request does not ask for vertical bars.
  if (!args.request->barVerticalBars) chart_send(c, kStyleFlags, 0, 0x200);
  chart_close_data(c, kBlockValues);
  return true;
}
