/*
 * Finds the table row for a plot kind or command, and builds the line and area charts. Both
 * builders fill chart.data, create the chart and store its handle, then send values, names and
 * axis settings, and close the data blocks last. The line builder draws from one of three sources:
 * the scree eigenvalues, the flagged cases or the request's variables. For a plot of cases
 * take_line_plot_cases has to run first, since the builder reads the chart's own case mode and
 * flags and not the globals.
 */
#include "plots/plot_builders.h"

#include <cmath>
#include <cstdio>

#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "plots/error_bar_plot.h"
#include "plots/missing_data_plot.h"
#include "plots/plot_doc.h"
#include "plots/quantile_plots.h"
#include "plots/scatter_plots.h"
#include "plots/surface_plot.h"
#include "statistics/statistics.h"

using namespace chart_codes;

namespace {

// Kinds 10 and 15 have no row, so a lookup gives null for them. Kind 13 has a row but a null
// builder, so a caller must test `build` as well as the row.
constexpr PlotKindRow kKinds[] = {
    {1, "Line Plot", 57410, build_line_plot},
    {2, "Area Plot", 57411, build_area_plot},
    {3, "Histogram", 57413, build_histogram},
    {4, "Pie Plot", 57414, build_pie_plot},
    {5, "Bar Plot", 57415, build_bar_chart},
    {6, "Quantile Plot", 57416, build_quantile_plot},
    {7, "Quantile-Quantile Plot", 57417, build_qq_plot},
    {8, "Normal Probability Plot", 57418, build_normal_probability_plot},
    {9, "Scatter Plot", 57419, build_scatter_plot},
    {11, "Box Plot", 57422, build_box_plot},
    {12, "Error-Bar Plot", 57423, build_error_bar_plot},
    {13, "Multiple Frame Plot", 0, nullptr},  // the view lays out its frames
    {14, "", 57396, build_missing_data_plot},
    {16, "", 57420, build_surface_plot},
};

// The value a chart gets for a series value: FLT_MAX for a missing one.
double chart_value(double v) {
  // The absolute value makes a marker of either sign count as missing.
  return is_plot_missing(v) || std::fabs(v) >= kPlotMissingMarker ? kNoPoint : v;
}

ChartHandle create_chart(const PlotBuildArgs& a, std::uint32_t style, int child_id) {
  return chart_create(style, -1, a.parent, a.left, a.top, a.right - a.left, a.bottom - a.top, 0, 0, child_id);
}

// Opens the Y and X blocks and sets every series' values (X not for the
// area plot).
void send_values(ChartHandle c, const PlotSeriesSet& d, bool with_x) {
  // Both blocks are still open on return; the builder closes them once its other settings are
  // sent.
  chart_open_data(c, kBlockValues, d.seriesCount, d.pointCount);
  chart_open_data(c, kBlockXValues, d.seriesCount, d.pointCount);
  for (int p = 0; p < d.pointCount; ++p)
    for (int s = 0; s < d.seriesCount; ++s) chart_set_value(c, s, p, chart_value(d.series[s].values[p]));
  if (with_x)
    for (int p = 0; p < d.pointCount; ++p)
      for (int s = 0; s < d.seriesCount; ++s) chart_set_x_value(c, s, p, p + 1);
}

// The first series' decimals stand for the whole axis, so there must be at least one series.
void send_decimals(ChartHandle c, const PlotSeriesSet& d) {
  chart_send(c, kDecimals, 0, 0);
  if (d.series.front().axisDecimals > 0) chart_send(c, kDecimals, d.series.front().axisDecimals, 2);
}

// One series: its name as the left title; several: legends.
void send_names(ChartHandle c, const PlotSeriesSet& d, int legend_style) {
  if (d.seriesCount == 1) {
    chart_send(c, kTitle, 0, QString::fromLatin1(d.series.front().name.c_str()));
    return;
  }
  chart_send(c, kStyleFlags, 0, 0x40000000);
  for (int s = 0; s < d.seriesCount; ++s)
    chart_send(c, kLegend, s, QString::fromLatin1(d.series[s].name.c_str()));
  chart_send(c, 0x67, 1, legend_style);
}

// The axis limits and step of the first series serve the whole chart; those of the other series
// are not read here.
void send_value_axis(ChartHandle c, const PlotSeries& first) {
  chart_set_axis(c, kAxisYMaximum, first.axisEnd);
  chart_set_axis(c, kAxisYMinimum, first.axisStart);
  chart_set_axis(c, kAxisYStep, first.axisStep);
}

void send_title_fonts(ChartHandle c, std::initializer_list<int> sides) {
  for (int w : sides) chart_send(c, kTitleFont, w, 0x109);
}

}  // namespace

const PlotKindRow* plot_kind_row(int kind) {
  for (const PlotKindRow& row : kKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

// Goes from command id to preset to kind, so an id without a preset gives null and the table's
// childId plays no part in the search.
const PlotKindRow* plot_kind_row_of_command(int id) {
  const PlotCommandPreset* preset = plot_command_preset(id);
  return preset ? plot_kind_row(preset->kind) : nullptr;
}

void take_line_plot_cases(PlotChart& chart) {
  if (ScreePlotMode) {
    LinePlotCaseMode = 0;
    return;
  }
  chart.caseMode = LinePlotCaseMode;
  chart.caseFlags = std::move(LinePlotCaseFlags);
  // A moved-from vector has no promised contents, so it is emptied explicitly. The next line plot
  // then finds neither mode nor flags and plots variables, unless a dialog sets them again.
  LinePlotCaseFlags.clear();
  LinePlotCaseMode = 0;
  if (chart.caseFlags.empty()) chart.caseMode = 0;
}

bool build_line_plot(PlotChart& chart, const PlotBuildArgs& args) {
  PlotSeriesSet& d = chart.data;
  const bool scree = ScreePlotMode != 0;
  // Scree mode wins over a plot of cases, and a case mode without flags falls back to variables.
  const bool cases = !scree && chart.caseMode != 0 && !chart.caseFlags.empty();
  if (scree) {
    prepare_scree_series(d, ScreeEigenvalueCount, ScreeEigenvalues);
  } else {
    // Only this branch needs the sheet and the request; a scree plot is built from the globals and
    // works without either.
    if (!args.sheet || !args.request) return false;
    PlotSheetAccess access(*args.sheet);
    const int rows = args.sheet->GetRowCount();
    if (cases)
      prepare_case_series(d, access.access(), rows, chart.caseFlags);
    else if (!prepare_variable_series(d, access.access(), args.request->variableNames, rows, kPlotKindLine))
      return false;
  }
  // Has to precede the chart's creation: the calls below read the first series, and leaving here
  // means no chart was made.
  if (d.seriesCount < 1) return false;
  // A frame gets the same style whatever the source; only a plot in its own window tells cases
  // from variables.
  const std::uint32_t style = args.inFrame ? 0x11804108u : cases ? 0x01C04C08u : 0x01C04D08u;
  ChartHandle c = create_chart(args, style, 57410);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  send_values(c, d, true);
  send_decimals(c, d);
  send_names(c, d, cases ? 3 : 2);
  send_value_axis(c, d.series.front());
  if (scree) {
    // The scree plot gets a single constant, at eigenvalue 1.0, in a block that is opened and
    // closed while the value blocks are still open.
    chart_open_data(c, kBlockConstants, 1);
    chart_set_constant(c, 0, 1.0);
    chart_close_data(c, kBlockConstants);
    chart_send(c, kTitle, 2, "Factor analysis scree plot");
    chart_send(c, kTitle, 3, "Component Number");
  } else if (cases) {
    // The axis starts at 1 because send_values numbers the points from 1.
    chart_set_axis(c, kAxisXMinimum, 1.0);
    chart_send(c, kTitle, 2, "Line plot of cases");
    chart_send(c, kTitle, 3, "Variables");
  } else {
    chart_send(c, kTitle, 2, "Line plot");
    chart_send(c, kTitle, 3, "Data Points");
  }
  send_title_fonts(c, {2, 3, 0});
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
  return true;
}

bool build_area_plot(PlotChart& chart, const PlotBuildArgs& args) {
  PlotSeriesSet& d = chart.data;
  if (!args.sheet || !args.request) return false;
  {
    PlotSheetAccess access(*args.sheet);
    if (!prepare_variable_series(d, access.access(), args.request->variableNames, args.sheet->GetRowCount(),
                                 kPlotKindArea))
      return false;
  }
  ChartHandle c = create_chart(args, args.inFrame ? 0x12000106u : 0x02400D06u, 57411);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  send_values(c, d, false);
  send_names(c, d, 2);
  send_value_axis(c, d.series.front());
  chart_send(c, kTitle, 3, "Data Points");
  chart_send(c, kTitle, 2, "Area plot");
  send_title_fonts(c, {3, 0, 2});
  // Slots as wide as the plot area allows.
  const std::int64_t left = chart_send(c, kMargin, 0, -1);
  const std::int64_t right = chart_send(c, kMargin, 1, -1);
  // The size comes back packed in one number, of which the low part is the width.
  const std::int64_t width = chart_low(chart_send(c, kPixel, kPixelPlotSize, 0));
  const std::int64_t w = width - left - right;
  // Divides by one more than the number of points: 500 pixels and 9 points give slots of 50. Floor
  // keeps the slots together within the width.
  chart_send(c, kSlotWidth,
             static_cast<std::int64_t>(std::floor(static_cast<double>(w) / (d.pointCount + 1))), 0);
  chart_send(c, 0x47, 1, 0);
  // Point labels at most every 50 pixels.
  if (d.pointCount > 15) {
    const int k = static_cast<int>(label_step(d.pointCount, static_cast<int>(w)));
    // The test also keeps a zero step out of the remainder below. With k = 3 the points 0, 3 and 6
    // are labelled 1, 4 and 7, and those between get empty labels.
    if (k >= 1)
      for (int p = 0; p < d.pointCount; ++p)
        chart_send(c, kXTickLabel, p, p % k == 0 ? QString::number(p + 1) : QString());
  }
  chart_send(c, 0x6a, 0, 4);
  send_decimals(c, d);
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
  return true;
}
