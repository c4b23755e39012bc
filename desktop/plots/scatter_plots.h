// The scatter plot of Y-axis variables against X-axis variables: one pair
// with its least-squares line (and its points split by a grouping
// variable), or a matrix of every pair in cells of one chart.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "plots/plot_builders.h"

class DataSheetAccess;

// A least-squares line of Y on X.
struct RegressionLine {
  double intercept = 0.0, slope = 0.0, rSquared = 0.0;
};
// The line of y on x over the cases c < n whose flag is 0 or more and whose
// two values are not missing; flat at the mean of y (r squared 0) when
// either varies not at all.
RegressionLine fit_regression_line(const double* y, const double* x, const std::int32_t* flags, int n);
// "y=%.2f + %.2fx -- r**2=%.3f" of the line.
QString regression_line_text(const RegressionLine& line);

// What a scatter plot draws: the Y and X series (each the whole column in
// case order, every case missing on a plotted or grouping variable the
// missing marker, scaled over the selected cases), one flag per case (0
// plotted, negative not selected in the grid), the grouping categories in
// ascending order and each case's category (-1 none).
struct ScatterSeries {
  std::vector<PlotSeries> y, x;
  int cases = 0;
  std::vector<std::int32_t> caseFlags;
  std::vector<double> categories;
  std::vector<int> caseGroups;
};
inline constexpr int kScatterMaxCategories = 15;

// Fills `s` from the sheet: names that are no numeric variable are left
// out. 1 when ready; 0 when no Y or no X name is left; -1 (after message
// 11404) when the grouping variable has more than 15 categories.
int prepare_scatter_series(ScatterSeries& s, DataSheetAccess& sheet, const QStringList& y_names,
                           const QStringList& x_names, const QString& grouping, int cases);
// True when case c is drawn: its values on Y series yi and X series xi are
// present and it is neither hidden nor unselected (a marked case is drawn).
bool scatter_case_drawn(const ScatterSeries& s, int yi, int xi, int c);
// The point series of the chart: one per cell while the whole matrix is
// shown; one per grouping category (at least one) of a single pair; one
// for a matrix cell shown alone. The line series follows them.
int scatter_point_series(const ScatterSeries& s, bool whole_matrix);

// Builds the plot from its sheet and request: the pair with its line, or
// the matrix; the chart keeps its state (PlotChart::scatter).
bool build_scatter_plot(PlotChart& chart, const PlotBuildArgs& args);
// The chart of Y series yi on X series xi with its fitted line (into
// `fitted` when given), and the matrix of every pair.
ChartHandle build_scatter_pair(const PlotBuildArgs& args, const ScatterSeries& s, int yi, int xi,
                               RegressionLine* fitted);
ChartHandle build_scatter_matrix(const PlotBuildArgs& args, const ScatterSeries& s);
// Sets the point series' values again from `s` (its case flags as they
// are now): of the pair (yi, xi), or of every matrix cell.
void fill_scatter_pair(ChartHandle c, const ScatterSeries& s, int yi, int xi);
void fill_scatter_matrix(ChartHandle c, const ScatterSeries& s);
// Fits Y series yi on X series xi over the cases neither hidden nor
// unselected and sets the line series and the right title: the line.
RegressionLine draw_regression_line(ChartHandle c, const ScatterSeries& s, int yi, int xi);
