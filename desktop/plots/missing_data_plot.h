// The missing-data plot (a dot per present cell, cases as rows, each case
// coloured by exclusion or outlier) and the Z-score map (each variable's
// standardised values over the cases, missing cells left out).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "plots/plot_builders.h"

class DataSheetAccess;

// What both forms draw from: every variable's whole column (zeros for a
// string variable), which cells are missing (the variable's missing codes,
// or 1.0e35 and more; string cells never), the cases excluded for more
// than `excludeShare` of their cells missing, each variable's mean and
// population deviation over the cases not excluded, and the cases with a
// value at or beyond mean +- `outlierDeviations` deviations (a variable
// that does not vary marks none).
struct MissingDataSeries {
  int variables = 0, cases = 0;
  bool zScoreMap = false;  // the form drawn
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  std::vector<std::vector<char>> missing;
  std::vector<bool> numeric;
  std::vector<std::int32_t> caseExcluded;
  std::vector<double> means, deviations;
  std::vector<std::int16_t> caseOutlier;
};
void prepare_missing_data(MissingDataSeries& m, DataSheetAccess& sheet, double exclude_share,
                          double outlier_deviations);
// The Z value the map draws for variable v and case c: 9999 for a string
// or constant variable, 15 for an excluded case, 11 for a missing cell,
// else the standard score (drawn only below 11).
double missing_map_z(const MissingDataSeries& m, int v, int c);
// The missing-data plot's colour of case c (red + 256 green + 65536 blue).
std::uint32_t missing_case_colour(const MissingDataSeries& m, int c, bool exclude, bool outliers);

// The read-out of a click on series s, point p of value y: in the Z-score
// map variable s, case p + 1 and the score; in the missing-data plot
// variable p, case C - s and the cell's value.
QString missing_data_readout(const MissingDataSeries& m, bool z_map, int s, int p, double y);
// The missing-data plot's vertical label `shown` (the row n from the
// bottom) as the case it stands for, C - n + 1; empty when it is no number.
QString missing_data_case_label(int cases, const QString& shown);

bool build_missing_data_plot(PlotChart& chart, const PlotBuildArgs& args);
// The missing-data plots' answer to their chart's notification `code`: a
// click's read-out; in the missing-data plot the vertical labels as cases.
void missing_data_notification(PlotChart& chart, int code);
