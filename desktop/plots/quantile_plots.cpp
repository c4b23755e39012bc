/*
 * Turns one or two sheet variables into sorted series and draws each plot with a reference line. A
 * build function opens the sheet in a short block, lets its prepare function fill chart.data, and
 * stops with a message when no value is left. Otherwise it creates the chart, opens the two value
 * blocks, writes the points and the line, sends titles and axis scales, and closes the blocks. The
 * functions for fractions, lines and normal values work on plain arrays and need neither sheet nor
 * chart.
 */
#include "plots/quantile_plots.h"

#include <algorithm>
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

constexpr int kConstantVariable = 11402;

int numeric_variable(DataSheetAccess& sheet, const QString& name) {
  return numeric_variable_index(sheet.sheet_document(), name);
}

// Loads variable k's valid values, cases flagged in `exclusion` left out,
// into a new series of `set`, sorted ascending; returns its count.
int load_sorted(PlotSeriesSet& set, DataSheetAccess& sheet, int k, int cases, const std::int32_t* exclusion) {
  PlotSeries s;
  s.variable = k;
  s.name = sheet.sheet_document().GetVariableName(k).substr(0, 31);
  // The array has one slot more than the sheet has cases, so readers must go by the returned count
  // and not by values.size().
  s.values.assign(static_cast<std::size_t>(cases) + 1, 0.0);
  set.currentVariable = k;
  const int n = load_series_values(set, s, sheet, cases, exclusion, 0);
  // Only the first n slots are sorted; sorting the whole array would mix unused slots in among the
  // data.
  std::sort(s.values.begin(), s.values.begin() + n);
  set.series.push_back(std::move(s));
  return n;
}

double shown(double v) { return is_plot_missing(v) ? kNoPoint : v; }

ChartHandle create(const PlotBuildArgs& a, std::uint32_t style, int child_id) {
  return chart_create(style, -1, a.parent, a.left, a.top, a.right - a.left, a.bottom - a.top, 0, 0, child_id);
}

// The two series' blocks of n points and their line styles.
void open_blocks(ChartHandle c, int n) {
  // The builders write their points between this call and close_blocks(). Both blocks are opened
  // for two series of the same n, so the points and the line must have equal length.
  chart_send(c, 0x69, 0, 0x80);
  chart_open_data(c, kBlockValues, 2, n);
  chart_open_data(c, kBlockXValues, 2, n);
  chart_send(c, 0x55, 0, 0x4008);
  chart_send(c, 0x55, 1, 0x800008);
}

void close_blocks(ChartHandle c) {
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
}

void send_titles(ChartHandle c, const std::string& left, const QString& bottom, const char* top) {
  chart_send(c, kTitle, 2, top);
  chart_send(c, kTitle, 3, bottom);
  chart_send(c, kTitle, 0, QString::fromLatin1(left.c_str()));
  for (int w : {2, 3, 0}) chart_send(c, kTitleFont, w, 0x109);
}

void send_y_axis(ChartHandle c, const PlotSeries& s) {
  chart_set_axis(c, kAxisYMinimum, s.axisStart);
  chart_set_axis(c, kAxisYMaximum, s.axisEnd);
  chart_set_axis(c, kAxisYStep, s.axisStep);
}

// The Q-Q and normal probability plots' shared end: both axes from the
// series' scales, the background and the decimals of each axis.
void send_xy_axes(ChartHandle c, const PlotSeries& x, const PlotSeries& y) {
  send_y_axis(c, y);
  chart_set_axis(c, kAxisXMinimum, x.axisStart);
  chart_set_axis(c, kAxisXMaximum, x.axisEnd);
  chart_set_axis(c, kAxisXStep, x.axisStep);
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, kDecimals, 0, 0);
  // The number of decimals comes first and the axis second: 3 is X, 2 is Y. An axis whose scale
  // has no decimals gets no message of its own.
  if (x.axisDecimals > 0) chart_send(c, kDecimals, x.axisDecimals, 3);
  if (y.axisDecimals > 0) chart_send(c, kDecimals, y.axisDecimals, 2);
}

// True tells the builder to stop. The message has been shown by then, and the series list may be
// empty, so it must not be read.
bool no_values(int n) {
  if (n > 0) return false;
  show_no_valid_values();
  return true;
}

}  // namespace

// The half step keeps the fractions strictly between 0 and 1: for n = 4 they are 0.125, 0.375,
// 0.625 and 0.875.
double plotting_fraction(int i, int n) { return (i + 0.5) * (1.0 / n); }

std::vector<double> quantile_line(const double* sorted, int n, double mean) {
  const double q1 = quantile_of_sorted(sorted, n, 0.25);
  const double q3 = quantile_of_sorted(sorted, n, 0.75);
  // The slope is the rise per whole unit of fraction. With quartiles 10 and 20 it is 20, so the
  // line passes 15 at fraction 0.5.
  const double slope = (q3 - q1) / (0.75 - 0.25);
  // Filled with the mean first, so equal quartiles leave a flat line. A negative n gives an empty
  // result.
  std::vector<double> line(static_cast<std::size_t>(std::max(n, 0)), mean);
  if (slope > 0)
    for (int i = 0; i < n; ++i) line[i] = (plotting_fraction(i, n) - 0.25) * slope + q1;
  return line;
}

std::vector<double> qq_line(const double* x, const double* y, int n, double mean_y) {
  const double q1x = quantile_of_sorted(x, n, 0.25), q3x = quantile_of_sorted(x, n, 0.75);
  const double q1y = quantile_of_sorted(y, n, 0.25), q3y = quantile_of_sorted(y, n, 0.75);
  // Equal x quartiles would divide by zero, so the slope becomes 0 and the line stays at mean_y.
  // With x quartiles 2 and 6 and y quartiles 10 and 18 the slope is 2, and x = 4 gives 14.
  const double slope = q3x > q1x ? (q3y - q1y) / (q3x - q1x) : 0.0;
  std::vector<double> line(static_cast<std::size_t>(std::max(n, 0)), mean_y);
  for (int i = 0; i < n; ++i)
    if (is_plot_missing(x[i]))
      line[i] = kNoPoint;
    else if (slope > 0)
      line[i] = (x[i] - q1x) * slope + q1y;
  return line;
}

std::vector<double> expected_normal_values(const double* values, int n) {
  std::vector<double> v(values, values + std::max(n, 0));
  std::vector<std::int32_t> index(v.size() + 1);
  // From here v holds ranks in place of the values, in the same positions, so the result lines up
  // with the input.
  rank_values(v.data(), n, index.data());
  for (double& r : v) {
    // A single value has rank 1 and p = (2/3) / (4/3) = 0.5, the middle of the distribution. For n
    // = 10 the lowest rank gives about 0.065.
    const double p = (r - 1.0 / 3.0) / (n + 1.0 / 3.0);
    r = p > 0.999999 ? 4.75 : p < 1e-6 ? -4.75 : normal_quantile(p);
  }
  return v;
}

bool prepare_qq_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& x_name,
                       const QString& y_name, int cases) {
  // Cleared before the names are looked up, so a false return leaves no series of an earlier plot
  // behind.
  set = PlotSeriesSet{};
  const int kx = numeric_variable(sheet, x_name), ky = numeric_variable(sheet, y_name);
  if (kx < 0 || ky < 0) return false;
  // One exclusion array goes through both calls below and then into both loads, so the two series
  // leave out the same cases.
  std::vector<std::int32_t> exclusion(static_cast<std::size_t>(cases) + 1, 0), work(exclusion.size(), 0);
  exclude_missing_cases(sheet, kx, cases, exclusion.data(), work.data());
  exclude_missing_cases(sheet, ky, cases, exclusion.data(), work.data());
  // X must be loaded before Y, as the builder reads series 0 as X. Each list is sorted on its own,
  // so point i pairs two values of equal position and not the two values of one case.
  set.pointCount = load_sorted(set, sheet, kx, cases, exclusion.data());
  set.pointCount = std::min(set.pointCount, load_sorted(set, sheet, ky, cases, exclusion.data()));
  set.seriesCount = 2;
  return true;
}

bool prepare_normal_scores(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& name, int cases) {
  set = PlotSeriesSet{};
  const int k = numeric_variable(sheet, name);
  if (k < 0) return false;
  std::vector<std::int32_t> exclusion(static_cast<std::size_t>(cases) + 1, 0), work(exclusion.size(), 0);
  exclude_missing_cases(sheet, k, cases, exclusion.data(), work.data());
  const int n = load_sorted(set, sheet, k, cases, exclusion.data());
  PlotSeries y;
  y.variable = k;
  y.name = "Expected Normal Value";
  // Series 0 is already sorted, so the normal values come out ascending too. Only its first n
  // slots are passed on.
  y.values = expected_normal_values(set.series[0].values.data(), n);
  y.count = n;
  double sum = 0;
  for (double v : y.values) sum += v;
  // These figures are worked out here because this series is computed and does not go through
  // load_series_values(). With no values they are 0, as min_element on an empty range gives
  // nothing to read.
  y.minimum = n > 0 ? *std::min_element(y.values.begin(), y.values.end()) : 0.0;
  y.maximum = n > 0 ? *std::max_element(y.values.begin(), y.values.end()) : 0.0;
  y.mean = n > 0 ? sum / n : 0.0;
  apply_value_scale(y, y.minimum, y.maximum);
  set.series.push_back(std::move(y));
  set.pointCount = n;
  set.seriesCount = 2;
  return true;
}

bool prepare_quantile_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& name, int cases) {
  set = PlotSeriesSet{};
  const int k = numeric_variable(sheet, name);
  if (k < 0) return false;
  set.pointCount = load_sorted(set, sheet, k, cases, nullptr);
  set.seriesCount = 1;
  return true;
}

bool build_quantile_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  PlotSeriesSet& d = chart.data;
  {
    // The access object lives only inside this block, so it is gone before a message appears or
    // the chart is created. A failed lookup sets the count to 0 and so ends in the same message as
    // an empty variable.
    PlotSheetAccess access(*args.sheet);
    if (!prepare_quantile_series(d, access.access(), args.request->variableName, args.sheet->GetRowCount()))
      d.pointCount = 0;
  }
  if (no_values(d.pointCount)) return false;
  const PlotSeries& s = d.series.front();
  const int n = d.pointCount;
  ChartHandle c = create(args, args.inFrame ? 0x92000008u : 0x82400C08u, 57416);
  chart.chartHandle = c;
  open_blocks(c, n);
  const std::vector<double> line = quantile_line(s.values.data(), n, s.mean);
  for (int i = 0; i < n; ++i) {
    // The point and the line share one fraction as their X, and quantile_line() works with the
    // same fractions, so index i means the same place in both series.
    const double f = plotting_fraction(i, n);
    chart_set_x_value(c, 0, i, f);
    chart_set_x_value(c, 1, i, f);
    chart_set_value(c, 0, i, shown(s.values[i]));
    chart_set_value(c, 1, i, line[i]);
  }
  send_titles(c, s.name, QStringLiteral("Fractions of the Data"), "Quantile Plot");
  send_y_axis(c, s);
  chart_set_axis(c, kAxisXMinimum, 0.0);
  chart_set_axis(c, kAxisXMaximum, 1.0);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, kDecimals, 0, 0);
  if (s.axisDecimals > 0) chart_send(c, kDecimals, s.axisDecimals, 2);
  // The X axis runs from 0 to 1 for every variable, so its one decimal is fixed and not taken from
  // a series' scale.
  chart_send(c, kDecimals, 1, 3);
  close_blocks(c);
  return true;
}

bool build_qq_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  PlotSeriesSet& d = chart.data;
  const QStringList& names = args.request->variableNames;
  {
    PlotSheetAccess access(*args.sheet);
    // The size is tested first, as names[0] and names[1] may be read only when two names are
    // there.
    if (names.size() < 2 ||
        !prepare_qq_series(d, access.access(), names[0], names[1], args.sheet->GetRowCount()))
      d.pointCount = 0;
  }
  if (no_values(d.pointCount)) return false;
  const PlotSeries& x = d.series[0];
  const PlotSeries& y = d.series[1];
  const int n = d.pointCount;
  // The line needs both sorted lists in full, and takes the mean of Y as its level when the
  // quartiles give no rising slope.
  const std::vector<double> line = qq_line(x.values.data(), y.values.data(), n, y.mean);
  ChartHandle c = create(args, args.inFrame ? 0x90000008u : 0x80400C08u, 57417);
  chart.chartHandle = c;
  open_blocks(c, n);
  for (int i = 0; i < n; ++i) {
    chart_set_value(c, 0, i, shown(y.values[i]));
    chart_set_value(c, 1, i, line[i]);
  }
  for (int i = 0; i < n; ++i) {
    chart_set_x_value(c, 0, i, x.values[i]);
    chart_set_x_value(c, 1, i, x.values[i]);
  }
  send_titles(c, y.name, QString::fromLatin1(x.name.c_str()), "Quantile-Quantile Plot");
  send_xy_axes(c, x, y);
  close_blocks(c);
  return true;
}

bool build_normal_probability_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  PlotSeriesSet& d = chart.data;
  {
    PlotSheetAccess access(*args.sheet);
    if (!prepare_normal_scores(d, access.access(), args.request->variableName, args.sheet->GetRowCount()))
      d.pointCount = 0;
  }
  if (no_values(d.pointCount)) return false;
  const PlotSeries& x = d.series[0];
  const PlotSeries& y = d.series[1];
  const int n = d.pointCount;
  // A constant variable gets a message but still its plot; the build goes on.
  if (x.deviation <= 0) message_box(kConstantVariable);
  ChartHandle c = create(args, args.inFrame ? 0x90000008u : 0x80400C08u, 57418);
  chart.chartHandle = c;
  open_blocks(c, n);
  for (int i = 0; i < n; ++i) chart_set_value(c, 0, i, shown(y.values[i]));
  // The reference line: the normal distribution of the data's mean and
  // deviation, in standard units.
  for (int i = 0; i < n; ++i) {
    chart_set_x_value(c, 0, i, x.values[i]);
    chart_set_x_value(c, 1, i, x.values[i]);
    // With mean 50 and deviation 10, a value of 65 gives 1.5. A deviation of 0 would divide by
    // zero, so the line then lies at 0.
    chart_set_value(c, 1, i, x.deviation > 0 ? (x.values[i] - x.mean) / x.deviation : 0.0);
  }
  send_titles(c, "Expected Normal Value", QString::fromLatin1(x.name.c_str()), "Normal Probability Plot");
  send_xy_axes(c, x, y);
  close_blocks(c);
  return true;
}
