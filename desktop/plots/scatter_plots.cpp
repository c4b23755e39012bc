/*
 * Turns sheet columns into a scatter chart. prepare_scatter_series reads the named columns, blanks
 * a case in all of them when it is missing in one, and leaves the result in a ScatterSeries that
 * the other steps read. build_scatter_plot then builds either one pair with its fitted line or the
 * matrix, and moves the series into the chart's state. The fill functions and draw_regression_line
 * look at the case flags on each call, so they can run again on the same chart once flags have
 * changed.
 */
#include "plots/scatter_plots.h"

#include <algorithm>
#include <cstdio>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "platform/message_box.h"
#include "plots/builder_support.h"
#include "plots/plot_doc.h"
#include "plots/scatter_readout.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

namespace {

constexpr int kTooManyCategories = 11404;
// The smallest 32-bit value: hiding case c stores -(c + 1), which cannot reach it, so an
// unselected row stays distinct from a hidden case.
constexpr std::int32_t kNotSelected = static_cast<std::int32_t>(0x80000000u);

// The whole column of variable k in case order, cells its variable calls
// missing the marker.
std::vector<double> case_column(DataSheetAccess& sheet, int k, int cases) {
  // Filled with the marker first, so cases beyond the sheet's rows, or a column that cannot be
  // read, come out as missing.
  std::vector<double> out(static_cast<std::size_t>(cases) + 1, kPlotMissingMarker);
  std::vector<double> column(static_cast<std::size_t>(std::max(sheet.row_count(), 0)), kPlotMissingMarker);
  // k counts from 0, as GetVariableRecord expects, while read_column is given the column number
  // from 1.
  if (!column.empty() && sheet.read_column(k + 1, column.data())) {
    const DataSheetVariableRecord& record = sheet.sheet_document().GetVariableRecord(k);
    for (int c = 0; c < cases && c < static_cast<int>(column.size()); ++c)
      out[c] = is_missing_value(column[c], record) ? kPlotMissingMarker : column[c];
  }
  return out;
}

// Missing cases become the marker; the plotted cases give the scale.
void finish_series(PlotSeries& s, const std::vector<std::int32_t>& missing,
                   const std::vector<std::int32_t>& flags) {
  // Unselected cases keep their values but do not stretch the scale: of 3, 900 and 7 with 900
  // unselected, the range is 3 to 7.
  bool any = false;
  for (std::size_t c = 0; c < missing.size(); ++c) {
    if (missing[c]) {
      s.values[c] = kPlotMissingMarker;
      continue;
    }
    if (flags[c] < 0 || is_plot_missing(s.values[c])) continue;
    if (!any) s.minimum = s.maximum = s.values[c];
    any = true;
    s.minimum = std::min(s.minimum, s.values[c]);
    s.maximum = std::max(s.maximum, s.values[c]);
  }
  // Without a plotted case the range is set to 0 to 0, so that the scaling below does not depend
  // on what the series held before.
  if (!any) s.minimum = s.maximum = 0.0;
  s.count = static_cast<std::int32_t>(missing.size());
  apply_value_scale(s, s.minimum, s.maximum);
}

double shown(double v) { return is_plot_missing(v) ? kNoPoint : v; }

}  // namespace

// Works in two passes, the means first and then the sums of products about them. For x 1, 2, 3 and
// y 2, 4, 6 the means are 2 and 4, sxy is 4, sxx 2 and syy 8, giving slope 2, intercept 0 and r
// squared 16 / 16 = 1.
RegressionLine fit_regression_line(const double* y, const double* x, const std::int32_t* flags, int n) {
  const auto used = [&](int c) { return flags[c] >= 0 && !is_plot_missing(x[c]) && !is_plot_missing(y[c]); };
  double sx = 0, sy = 0;
  int m = 0;
  for (int c = 0; c < n; ++c)
    if (used(c)) {
      sx += x[c];
      sy += y[c];
      ++m;
    }
  const double mx = m > 0 ? sx / m : 0.0, my = m > 0 ? sy / m : 0.0;
  double sxy = 0, sxx = 0, syy = 0;
  for (int c = 0; c < n; ++c)
    if (used(c)) {
      sxy += (x[c] - mx) * (y[c] - my);
      sxx += (x[c] - mx) * (x[c] - mx);
      syy += (y[c] - my) * (y[c] - my);
    }
  RegressionLine line;
  // sxx divides the slope and both sums divide r squared, so a constant variable must leave here.
  // With no usable case both sums are 0 as well, and the line is y = 0.
  if (sxx == 0 || syy == 0) {
    line.intercept = my;
    return line;
  }
  line.slope = sxy / sxx;
  line.intercept = my - line.slope * mx;
  line.rSquared = sxy * sxy / (sxx * syy);
  return line;
}

QString regression_line_text(const RegressionLine& line) {
  char text[132];
  // The plus sign is fixed text, so a slope of -0.5 reads "+ -0.50x". Very large numbers are cut
  // at the buffer's size rather than written past it.
  std::snprintf(text, sizeof text, "y=%.2f + %.2fx -- r**2=%.3f", line.intercept, line.slope, line.rSquared);
  return QString::fromLatin1(text);
}

int prepare_scatter_series(ScatterSeries& s, DataSheetAccess& sheet, const QStringList& y_names,
                           const QStringList& x_names, const QString& grouping, int cases) {
  s = ScatterSeries{};
  s.cases = cases;
  CZAVGridDoc& doc = sheet.sheet_document();
  // The grid's row selection: unselected rows are not plotted.
  s.caseFlags.assign(static_cast<std::size_t>(cases) + 1, 0);
  // Rows count from 1 and cases from 0, so row 1 clears the flag of case 0. An empty selection
  // leaves every case plotted, and selected rows beyond the cases are ignored.
  const std::vector<int> rows = sheet.selected_rows();
  if (!rows.empty()) {
    std::fill(s.caseFlags.begin(), s.caseFlags.end(), kNotSelected);
    for (int r : rows)
      if (r >= 1 && r <= cases) s.caseFlags[r - 1] = 0;
  }
  // Shared by all variables: a case missing in one column, the grouping one included, is dropped
  // from every series, so all pairs of a matrix show the same cases.
  std::vector<std::int32_t> missing(static_cast<std::size_t>(cases), 0);
  const auto add = [&](std::vector<PlotSeries>& to, const QString& name) {
    const int k = numeric_variable_index(doc, name);
    if (k < 0) return;
    PlotSeries p;
    p.variable = k;
    p.name = name.toLatin1().toStdString().substr(0, 31);
    p.values = case_column(sheet, k, cases);
    for (int c = 0; c < cases; ++c)
      if (is_plot_missing(p.values[c])) missing[c] = 1;
    to.push_back(std::move(p));
  };
  for (const QString& n : x_names) add(s.x, n);
  for (const QString& n : y_names) add(s.y, n);
  if (s.x.empty() || s.y.empty()) return 0;
  const int g = grouping.isEmpty() ? -1 : numeric_variable_index(doc, grouping);
  std::vector<double> groups;
  if (g >= 0) {
    groups = case_column(sheet, g, cases);
    for (int c = 0; c < cases; ++c)
      if (is_plot_missing(groups[c])) missing[c] = 1;
  }
  // Must wait until the last column has been read, since only then is `missing` complete.
  // Finishing a series earlier would let a case count in its scale that a later variable removes.
  for (PlotSeries& p : s.x) finish_series(p, missing, s.caseFlags);
  for (PlotSeries& p : s.y) finish_series(p, missing, s.caseFlags);
  // Without a grouping variable every case stays at -1 and the categories stay empty, which the
  // pair functions take as one undivided point series.
  s.caseGroups.assign(static_cast<std::size_t>(cases), -1);
  if (g < 0) return 1;
  // Only missing cases are left out here, not unselected ones, so the categories and their numbers
  // do not depend on the row selection.
  std::vector<double> present;
  for (int c = 0; c < cases; ++c)
    if (!missing[c]) present.push_back(groups[c]);
  std::vector<double> distinct(present.size() + 1);
  const int k =
      count_distinct_values(present.data(), static_cast<int>(present.size()), distinct.data(), nullptr);
  // The user has been told at this point, so -1 lets the caller stop without a second message,
  // unlike 0.
  if (k > kScatterMaxCategories) {
    message_box(kTooManyCategories);
    return -1;
  }
  s.categories.assign(distinct.begin(), distinct.begin() + k);
  // Stores the position, not the value: with categories 1, 5 and 9 a case holding 5 gets 1.
  // Missing cases keep -1.
  for (int c = 0; c < cases; ++c)
    for (int t = 0; t < k && !missing[c]; ++t)
      if (groups[c] == s.categories[t]) s.caseGroups[c] = t;
  return 1;
}

bool scatter_case_drawn(const ScatterSeries& s, int yi, int xi, int c) {
  // A marked case (flag c + 1) stays drawn; hidden and unselected ones not.
  return s.caseFlags[c] >= 0 && !is_plot_missing(s.y[yi].values[c]) && !is_plot_missing(s.x[xi].values[c]);
}

int scatter_point_series(const ScatterSeries& s, bool whole_matrix) {
  if (whole_matrix) return static_cast<int>(s.y.size() * s.x.size());
  const bool single = s.y.size() == 1 && s.x.size() == 1;
  return single ? std::max(static_cast<int>(s.categories.size()), 1) : 1;
}

namespace {

ChartHandle create_scatter(const PlotBuildArgs& a, std::uint32_t style) {
  return chart_create(style, -1, a.parent, a.left, a.top, a.right - a.left, a.bottom - a.top, 0, 0, 57419);
}

}  // namespace

RegressionLine draw_regression_line(ChartHandle c, const ScatterSeries& s, int yi, int xi) {
  // Series count from 0, so the number of point series is also the index of the line behind them:
  // 1 without grouping, 4 with four categories.
  const int line_series = scatter_point_series(s, false);
  const PlotSeries& y = s.y[yi];
  const PlotSeries& x = s.x[xi];
  const RegressionLine line =
      fit_regression_line(y.values.data(), x.values.data(), s.caseFlags.data(), s.cases);
  chart_send(c, kTitle, 1, regression_line_text(line));
  chart_send(c, kTitleFont, 1, 9);
  // The line runs from one end of the X axis to the other, not just across the data, and two
  // points are enough. With intercept 1, slope 2 and an axis from 0 to 10 they are (0, 1) and (10,
  // 21).
  const double x0 = x.axisStart, x1 = x.axisEnd;
  chart_set_value(c, line_series, 0, line.intercept + line.slope * x0);
  chart_set_x_value(c, line_series, 0, x0);
  chart_set_value(c, line_series, 1, line.intercept + line.slope * x1);
  chart_set_x_value(c, line_series, 1, x1);
  return line;
}

namespace {

void send_decimals(ChartHandle c, const PlotSeries& y, const PlotSeries& x) {
  chart_send(c, kDecimals, 0, 0);
  if (x.axisDecimals > 0) chart_send(c, kDecimals, x.axisDecimals, 3);
  if (y.axisDecimals > 0) chart_send(c, kDecimals, y.axisDecimals, 2);
}

}  // namespace

// Slot k stands for case k in every point series, so a point's index always leads back to its
// case. Grouping applies to a single pair only; a matrix cell shown alone has one point series.
void fill_scatter_pair(ChartHandle c, const ScatterSeries& s, int yi, int xi) {
  const bool single = s.y.size() == 1 && s.x.size() == 1;
  const int groups = single ? static_cast<int>(s.categories.size()) : 0;
  const int points = std::max(groups, 1);
  const int n = s.cases;
  const PlotSeries& y = s.y[yi];
  const PlotSeries& x = s.x[xi];
  for (int g = 0; g < points; ++g)
    for (int k = 0; k < n; ++k) {
      // A case has its Y value in its own category's series and no point in the others: with two
      // categories, a case of category 1 is blank in series 0.
      const bool in_group = groups == 0 || s.caseGroups[k] == g;
      chart_set_value(c, g, k, in_group && scatter_case_drawn(s, yi, xi, k) ? shown(y.values[k]) : kNoPoint);
    }
  for (int k = 0; k < n; ++k)
    for (int p = 0; p < points; ++p)
      chart_set_x_value(c, p, k, scatter_case_drawn(s, yi, xi, k) ? shown(x.values[k]) : kNoPoint);
}

ChartHandle build_scatter_pair(const PlotBuildArgs& args, const ScatterSeries& s, int yi, int xi,
                               RegressionLine* fitted) {
  const bool single = s.y.size() == 1 && s.x.size() == 1;
  const int groups = single ? static_cast<int>(s.categories.size()) : 0;
  const int points = std::max(groups, 1);
  const int n = s.cases;
  ChartHandle c = create_scatter(args, args.inFrame ? 0x90000008u : 0x90400C08u);
  chart_send(c, 0x69, 0, 0x80);
  // One series more than the points need, for the regression line. Both blocks must be open before
  // values are set.
  chart_open_data(c, kBlockValues, points + 1, n);
  chart_open_data(c, kBlockXValues, points + 1, n);
  for (int p = 0; p < points; ++p) chart_send(c, 0x55, p, 0x4008);
  chart_send(c, 0x55, points, 0x800008);
  const PlotSeries& y = s.y[yi];
  const PlotSeries& x = s.x[xi];
  fill_scatter_pair(c, s, yi, xi);
  // The line uses slots 0 and 1 only, which draw_regression_line sets below; the remaining slots
  // are blanked so that they add no points.
  for (int k = 2; k < n; ++k) chart_set_value(c, points, k, kNoPoint);
  if (groups > 0) {
    chart_send(c, kStyleFlags, 0, 0x40000000);
    for (int g = 0; g < groups; ++g) {
      // The legend gives the category's rank from 1, not its value: groups 10 and 20 appear as 1
      // and 2.
      chart_send(c, kLegend, g, QString::number(g + 1));
      chart_send(c, 0x68, g, g + 1);
    }
  }
  const RegressionLine line = draw_regression_line(c, s, yi, xi);
  if (fitted) *fitted = line;
  chart_send(c, kTitle, 2, "Scatter Plot");
  chart_send(c, kTitleFont, 2, 0x109);
  chart_send(c, kTitle, 0, QString::fromLatin1(y.name.c_str()));
  chart_send(c, kTitle, 3, QString::fromLatin1(x.name.c_str()));
  // The same axis ends that draw_regression_line used for its two X values, so the line reaches
  // both sides of the plot.
  chart_set_axis(c, kAxisYMinimum, y.axisStart);
  chart_set_axis(c, kAxisYMaximum, y.axisEnd);
  chart_set_axis(c, kAxisYStep, y.axisStep);
  chart_set_axis(c, kAxisXMinimum, x.axisStart);
  chart_set_axis(c, kAxisXMaximum, x.axisEnd);
  chart_set_axis(c, kAxisXStep, x.axisStep);
  chart_send(c, kTitleFont, 3, 0x109);
  chart_send(c, kTitleFont, 0, 0x109);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, 0x6a, 0, 4);
  send_decimals(c, y, x);
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
  return c;
}

// Every Y-X pair in a cell: Y series i in the band 2i .. 2i + 2 of the
// value axis, X series j in 2 (m - j - 1) .. 2 (m - j) of the horizontal
// one (m X series), so the first pair is bottom right. A pair of one
// variable gets no points.
void fill_scatter_matrix(ChartHandle c, const ScatterSeries& s) {
  const int m = static_cast<int>(s.x.size());
  for (int i = 0; i < static_cast<int>(s.y.size()); ++i)
    for (int j = 0; j < m; ++j) {
      const PlotSeries& y = s.y[i];
      const PlotSeries& x = s.x[j];
      if (y.name == x.name) continue;
      // Cells are numbered row by row, the same order as ScatterState::selectedCell, which is this
      // number plus 1.
      const int cell = i * m + j;
      // The added 0.4 keeps the divisor above 0 when an axis has no length and lifts the lowest
      // values off the band's edge. On an axis from 0 to 10, value 5 of Y series 1 lands at 2 *
      // 5.4 / 10.4 + 2, about 3.04, within its band 2 to 4.
      const double ry = y.axisEnd - y.axisStart + 0.4, rx = x.axisEnd - x.axisStart + 0.4;
      for (int k = 0; k < s.cases; ++k) {
        const bool drawn = scatter_case_drawn(s, i, j, k);
        chart_set_value(c, cell, k, drawn ? 2 * (y.values[k] - y.axisStart + 0.4) / ry + 2 * i : kNoPoint);
        chart_set_x_value(c, cell, k,
                          drawn ? 2 * (x.values[k] - x.axisStart + 0.4) / rx + 2 * (m - j) - 2 : kNoPoint);
      }
    }
}

ChartHandle build_scatter_matrix(const PlotBuildArgs& args, const ScatterSeries& s) {
  // One point series per cell and no line series, unlike the chart of a pair.
  const int cells = static_cast<int>(s.y.size() * s.x.size());
  ChartHandle c = create_scatter(args, args.inFrame ? 0x90004008u : 0x90404C08u);
  chart_send(c, 0x69, 0, 0x80);
  chart_send(c, 0x47, 0x10, 0);
  chart_open_data(c, kBlockValues, cells, s.cases);
  chart_open_data(c, kBlockXValues, cells, s.cases);
  fill_scatter_matrix(c, s);
  // Both axes run over the bands, one unit a label (odd ones name the
  // variables), so the cells split the inner plot area evenly.
  chart_set_axis(c, kAxisYMinimum, 0.0);
  chart_set_axis(c, kAxisYMaximum, 2.0 * static_cast<double>(s.y.size()));
  chart_set_axis(c, kAxisYStep, 1.0);
  chart_set_axis(c, kAxisXMinimum, 0.0);
  chart_set_axis(c, kAxisXMaximum, 2.0 * static_cast<double>(s.x.size()));
  chart_set_axis(c, kAxisXStep, 1.0);
  chart_send(c, kMargin, 0, 0x50);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, kDecimals, 0, 0);
  chart_close_data(c, kBlockValues);
  chart_close_data(c, kBlockXValues);
  return c;
}

bool build_scatter_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  ScatterSeries s;
  int ready = 0;
  {
    // The sheet access lasts for this block only; afterwards the work goes on with the columns
    // copied into s.
    PlotSheetAccess access(*args.sheet);
    ready =
        prepare_scatter_series(s, access.access(), args.request->variableNames, args.request->xVariableNames,
                               args.request->groupingName, args.sheet->GetRowCount());
  }
  if (ready < 0) return false;
  bool any = false;
  // The first pair can speak for the whole matrix, because a case missing in one variable was made
  // missing in all and the flags are common to every pair.
  for (int k = 0; ready > 0 && k < s.cases && !any; ++k) any = scatter_case_drawn(s, 0, 0, k);
  if (!any) {
    show_no_valid_values();
    return false;
  }
  // Created before the chart, since the pair builder writes its fitted line straight into it.
  auto state = std::make_unique<ScatterState>();
  const bool matrix = s.y.size() > 1 || s.x.size() > 1;
  chart.chartHandle =
      matrix ? build_scatter_matrix(args, s) : build_scatter_pair(args, s, 0, 0, &state->line);
  // The chart keeps its series (Y then X) and its case flags.
  chart.data.series = s.y;
  // seriesCount below counts the Y series alone, so X series j is found at seriesCount + j.
  chart.data.series.insert(chart.data.series.end(), s.x.begin(), s.x.end());
  chart.data.seriesCount = static_cast<std::int32_t>(s.y.size());
  chart.data.pointCount = s.cases;
  chart.caseFlags = s.caseFlags;
  state->inFrame = args.inFrame;
  state->sheet = args.sheet;
  // Moved only after the chart has taken its copies of the series and flags, because s is empty of
  // them afterwards.
  state->series = std::move(s);
  chart.state = std::move(state);
  chart.handler = scatter_notification;
  return true;
}
