/*
 * Draws each variable's mean with a bar of one standard deviation either side, split by grouping
 * category if there is one. prepare_error_bars reduces the sheet to one record per variable and
 * category; build_error_bar_plot puts the means into the chart as points and leaves the records in
 * chart.data. The bars are not chart data: error_bar_notification collects the x of each point
 * while it is drawn and adds the lines after the paint. Records, chart points and drawn positions
 * all share the index variable * groups + category.
 */
#include "plots/error_bar_plot.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "platform/message_box.h"
#include "plots/builder_support.h"
#include "plots/plot_doc.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

namespace {

constexpr int kTooManyCategories = 11404;
constexpr int kMaxCategories = 15;

// A category's legend: its value's label, found by value, else the value.
QString category_legend(CZAVGridDoc& doc, const std::string& name, double value) {
  char number[64];
  std::snprintf(number, sizeof number, "%8g", value);
  // A text equal to the %8g form counts as having no label. The value is then printed left-aligned
  // with two decimals, so 3 becomes "3.00" padded to eight characters.
  const std::string label = category_label_text(find_category_labels(name, doc.GetValueLabels()), value);
  if (label != number) return QString::fromLatin1(label.c_str());
  std::snprintf(number, sizeof number, "%-8.2f", value);
  return QString::fromLatin1(number);
}

}  // namespace

int prepare_error_bars(ErrorBarSeries& bars, DataSheetAccess& sheet, const QStringList& names,
                       const QString& grouping, int cases) {
  // Clears what an earlier call left; groups is back to 1, which is what an ungrouped plot needs.
  bars = ErrorBarSeries{};
  CZAVGridDoc& doc = sheet.sheet_document();
  std::vector<std::int32_t> variables;
  for (const QString& n : names)
    if (const int k = numeric_variable_index(doc, n); k >= 0) variables.push_back(k);
  if (variables.empty()) return 0;
  const int g = grouping.isEmpty() ? -1 : numeric_variable_index(doc, grouping);
  // The grouping variable joins the check for missing cells but not the variables to plot.
  std::vector<std::int32_t> listed = variables;
  if (g >= 0) listed.push_back(g);
  std::vector<std::int32_t> flags(static_cast<std::size_t>(cases) + 1, 0);
  find_missing_cells(flags.data(), sheet, listed.data(), cases, static_cast<int>(listed.size()), true);
  std::vector<double> values(static_cast<std::size_t>(cases) + 1, 0.0);
  // The complete cases' grouping values, in case order (or all in one).
  std::vector<int> category;
  if (g >= 0) {
    // Variable numbers are 1-based in this call, hence the + 1. The same flags are used in each
    // call, so entry i is the same case for the grouping values and for each variable.
    const int n = get_valid_values(sheet, values.data(), g + 1, flags.data());
    std::vector<double> distinct(static_cast<std::size_t>(n) + 1);
    const int k = count_distinct_values(values.data(), n, distinct.data(), nullptr);
    if (k > kMaxCategories) {
      message_box(kTooManyCategories);
      return -1;
    }
    bars.categories.assign(distinct.begin(), distinct.begin() + k);
    const std::string name = doc.GetVariableName(g);
    for (double c : bars.categories) bars.legends.push_back(category_legend(doc, name, c));
    // Turns each case's value into its category's position: with categories 1, 2 and 5 a value of
    // 5 gives 2. The binary search relies on the categories being ascending.
    for (int i = 0; i < n; ++i)
      category.push_back(
          static_cast<int>(std::lower_bound(bars.categories.begin(), bars.categories.end(), values[i]) -
                           bars.categories.begin()));
    // Without a complete case k is 0; one group is kept so that the loops below still run and the
    // empty result is reported as 0.
    bars.groups = std::max(k, 1);
  }
  bars.variables = static_cast<int>(variables.size());
  double lo = 0, hi = 0;
  for (int v = 0; v < bars.variables; ++v) {
    const int n = get_valid_values(sheet, values.data(), variables[v] + 1, flags.data());
    bars.completeCases = n;
    // Variables outside, categories inside: this order puts the records at v * groups + c.
    for (int c = 0; c < bars.groups; ++c) {
      std::vector<double> own;
      for (int i = 0; i < n; ++i)
        if (g < 0 || category[i] == c) own.push_back(values[i]);
      PlotSeries r;
      r.variable = variables[v];
      r.name = doc.GetVariableName(variables[v]).substr(0, 31);
      double sum = 0;
      for (double x : own) sum += x;
      r.mean = own.empty() ? 0.0 : sum / static_cast<double>(own.size());
      r.deviation = population_sd(own.data(), static_cast<int>(own.size()), r.mean);
      r.count = static_cast<std::int32_t>(own.size());
      // The first record sets both ends, so the initial zeros never widen the range. Means of 10
      // and 15 with deviations 2 and 4 give 8 to 19.
      if (bars.records.empty() || r.mean - r.deviation < lo) lo = r.mean - r.deviation;
      if (bars.records.empty() || r.mean + r.deviation > hi) hi = r.mean + r.deviation;
      bars.records.push_back(std::move(r));
    }
  }
  if (bars.completeCases == 0) return 0;
  // A second pass is needed because the common range is known only once all records exist.
  for (PlotSeries& r : bars.records) {
    r.minimum = lo;
    r.maximum = hi;
    apply_value_scale(r, lo, hi);
  }
  return 1;
}

namespace {

// The primitives' group of the bars and caps.
constexpr std::int32_t kErrorBars = 1;

// What a paint works out for the bars: the caps' half width and each
// bar's drawn x (record p * series + s), -1 while not drawn.
struct ErrorBarPaint : PlotChartState {
  std::int32_t capHalfWidth = 0;
  std::vector<std::int32_t> drawnX;
};

// Before each paint the caps' width; as each mean is drawn its bar's x;
// after the paint each bar from mean - deviation to mean + deviation with
// a cap at either end.
void error_bar_notification(PlotChart& chart, int code) {
  ChartHandle c = chart.chartHandle;
  auto* paint = chart.state_as<ErrorBarPaint>();
  if (!c || !paint) return;
  const std::int64_t counts = chart_send(c, kCounts, 0, 0);
  const std::int32_t a = chart_low(counts), b = chart_high(counts);
  const std::size_t bars =
      static_cast<std::size_t>(std::max(0, a)) * static_cast<std::size_t>(std::max(0, b));
  // The stored positions index chart.data.series directly, so a chart with more points than
  // records must not get any further.
  if (bars > chart.data.series.size()) return;
  switch (code) {
    case kNotifyBeforePaint: {
      auto x_of = [&](std::int32_t p) {
        return chart_low(chart_send(c, kPixel, kPixelPoint, chart_pack(kAnySeries, p)));
      };
      // A lone variable has no neighbour to measure against and gets 15 pixels. Otherwise a
      // spacing of 210 gives 105, then 10 after truncation.
      paint->capHalfWidth = b < 2 ? 15 : static_cast<std::int32_t>(0.1 * ((x_of(1) - x_of(0)) / 2));
      // Forgets the last paint's positions, so a point not drawn this time gets no bar.
      paint->drawnX.assign(bars, -1);
      break;
    }
    case kNotifyPointDrawn: {
      const std::int64_t hit = chart_send(c, kHit, 0, 0);
      const std::int32_t s = chart_low(hit), p = chart_high(hit);
      // With three categories, point 1 of series 2 is record 5.
      const std::size_t k =
          static_cast<std::size_t>(p) * static_cast<std::size_t>(a) + static_cast<std::size_t>(s);
      if (hit < 0 || s >= a || p >= b || k >= paint->drawnX.size()) break;
      // The drawn position is used because the categories of one variable stand at slightly
      // different x values.
      paint->drawnX[k] = chart_low(chart_send(c, kEventPosition, 0, 0));
      break;
    }
    case kNotifyPainted: {
      std::vector<ChartPrimitive> lines;
      double unused = 0.0;
      for (std::size_t k = 0; k < paint->drawnX.size(); ++k) {
        const std::int32_t x = paint->drawnX[k];
        if (x < 0) continue;
        const PlotSeries& r = chart.data.series[k];
        ChartPrimitive bar;
        // Only x is converted; the y of 0 is a filler, as the bar's height comes from the record.
        if (!chart_value_of_pixel(c, x, 0, &bar.x0, &unused)) continue;
        bar.x1 = bar.x0;
        bar.y0 = r.mean - r.deviation;
        bar.y1 = r.mean + r.deviation;
        // One cap object serves both ends: it is stored at the upper end, moved to the lower end
        // and stored again.
        ChartPrimitive cap = bar;
        chart_value_of_pixel(c, x - paint->capHalfWidth, 0, &cap.x0, &unused);
        chart_value_of_pixel(c, x + paint->capHalfWidth, 0, &cap.x1, &unused);
        cap.y0 = cap.y1 = bar.y1;
        lines.push_back(cap);
        cap.y0 = cap.y1 = bar.y0;
        lines.push_back(cap);
        lines.push_back(bar);
      }
      chart_set_primitives(c, kErrorBars, std::move(lines));
      break;
    }
    default:
      break;
  }
}

}  // namespace

bool build_error_bar_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  ErrorBarSeries bars;
  int ready = 0;
  {
    PlotSheetAccess access(*args.sheet);
    // An empty name turns grouping off, so a name left in the request has no effect without the
    // switch.
    const QString grouping = args.request->errorWithGrouping ? args.request->groupingName : QString();
    ready = prepare_error_bars(bars, access.access(), args.request->variableNames, grouping,
                               args.sheet->GetRowCount());
  }
  if (ready < 0) return false;
  if (ready == 0) {
    show_no_valid_values();
    return false;
  }
  const int v_count = bars.variables, g_count = bars.groups;
  ChartHandle c = chart_create(args.inFrame ? 0x91804008u : 0x81C04C08u, -1, args.parent, args.left, args.top,
                               args.right - args.left, args.bottom - args.top, 0, 0, 57423);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  // Both blocks are opened at the same size, as each mean has an x value of its own.
  chart_open_data(c, kBlockValues, g_count, v_count);
  chart_open_data(c, kBlockXValues, g_count, v_count);
  for (int g = 0; g < g_count; ++g)
    for (int v = 0; v < v_count; ++v) chart_set_value(c, g, v, bars.records[v * g_count + g].mean);
  // A single category needs no legend, so it is drawn like an ungrouped plot.
  if (bars.categories.size() < 2) {
    chart_send(c, kStyleFlags, 0, 0x1000);
  } else {
    chart_send(c, kStyleFlags, 0, 0x40001000);
    for (int g = 0; g < g_count; ++g) chart_send(c, kLegend, g, bars.legends[g]);
  }
  for (int g = 0; g < g_count; ++g)
    for (int v = 0; v < v_count; ++v) chart_set_x_value(c, g, v, (v + 1) + 0.05 * g);
  chart_send(c, kTitleFont, 2, 0x10E);
  chart_send(c, kTitleFont, 3, 0x109);
  chart_send(c, kTitleFont, 0, 0x109);
  // Leaves room for the largest shift: 15 categories reach 0.70 past the last variable's number.
  chart_set_axis(c, kAxisXMaximum, v_count + 0.99);
  // The scale is the same in all records, so the first one can stand for them.
  const PlotSeries& first = bars.records.front();
  chart_set_axis(c, kAxisYMaximum, first.axisEnd);
  chart_set_axis(c, kAxisYMinimum, first.axisStart);
  chart_set_axis(c, kAxisYStep, first.axisStep);
  chart_send(c, 0x47, 0x81, 0);
  for (int v = 0; v < v_count; ++v)
    chart_send(c, kPointLabel, v, QString::fromLatin1(bars.records[v * g_count].name.c_str()));
  chart_send(c, kTitle, 2, "Error Bar Plot");
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, kDecimals, 0, 0);
  if (first.axisDecimals > 0) chart_send(c, kDecimals, first.axisDecimals, 2);
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
  // The chart keeps its records (means and deviations) for its bars.
  chart.data.series = bars.records;
  // seriesCount is the number of categories here, not the length of data.series, which holds
  // variables times categories.
  chart.data.seriesCount = g_count;
  chart.data.pointCount = v_count;
  chart.state = std::make_unique<ErrorBarPaint>();
  // Set last, when the state and records that the handler reads are in place.
  chart.handler = error_bar_notification;
  return true;
}
