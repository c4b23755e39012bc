// The error bar plot: per variable (and grouping category) the mean of the
// complete cases with one standard deviation either side.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "plots/plot_builders.h"

class DataSheetAccess;

// What the error bar plot draws: V x G records (variable v, category g at
// v * G + g) with the mean and population deviation of the complete cases
// of the category, all sharing the range lowest mean - deviation .. highest
// mean + deviation and its scale; the categories in ascending order and
// their legends.
struct ErrorBarSeries {
  std::vector<PlotSeries> records;
  int variables = 0;
  int groups = 1;
  std::vector<double> categories;
  std::vector<QString> legends;
  int completeCases = 0;
};

// Fills `bars`: names that are no numeric variable are left out, and a
// grouping name that is none means no grouping. Cases missing on any
// variable (or the grouping variable) are left out of all. 1 when ready;
// 0 when no variable or no complete case is left; -1 (after message
// 11404) for more than 15 categories.
int prepare_error_bars(ErrorBarSeries& bars, DataSheetAccess& sheet, const QStringList& names,
                       const QString& grouping, int cases);

bool build_error_bar_plot(PlotChart& chart, const PlotBuildArgs& args);
