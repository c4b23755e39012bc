// The quantile, quantile-quantile and normal probability plots: a
// distribution against plotting fractions, against another variable's or
// against the normal one, each with a straight reference line (series 1).
#pragma once

#include <QString>
#include <vector>

#include "plots/plot_builders.h"

class DataSheetAccess;

// Plotting fraction of sorted value i of n: (i + 0.5) / n.
double plotting_fraction(int i, int n);
// The quantile plot's line at the fractions of n ascending values: through
// the quartiles, (f - 0.25) (Q3 - Q1) / 0.5 + Q1; flat at `mean` when the
// quartiles meet.
std::vector<double> quantile_line(const double* sorted, int n, double mean);
// The Q-Q plot's line at each of n ascending x values: through (Q1x, Q1y)
// and (Q3x, Q3y) of both ascending lists; `mean_y` when it would not rise.
std::vector<double> qq_line(const double* x, const double* y, int n, double mean_y);
// Expected normal values of n values, tied values sharing their mean rank
// r: the normal quantile at (r - 1/3) / (n + 1/3), kept within +-4.75.
std::vector<double> expected_normal_values(const double* values, int n);

// The Q-Q series: series 0 the X variable, 1 the Y variable, both over the
// cases (row selection honoured) valid on both, sorted ascending;
// pointCount their count. False when a name is no numeric variable.
bool prepare_qq_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& x_name,
                       const QString& y_name, int cases);
// The normal-score series: series 0 the variable's valid values sorted,
// series 1 "Expected Normal Value" their normal values, scaled over them.
// False when the name is no numeric variable.
bool prepare_normal_scores(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& name, int cases);
// The quantile plot's one series: the valid values sorted. False when the
// name is no numeric variable.
bool prepare_quantile_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QString& name, int cases);

bool build_quantile_plot(PlotChart& chart, const PlotBuildArgs& args);
bool build_qq_plot(PlotChart& chart, const PlotBuildArgs& args);
bool build_normal_probability_plot(PlotChart& chart, const PlotBuildArgs& args);
