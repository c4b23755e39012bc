// Series of a data sheet for one chart: a variable's values (with missing
// values, row selection and the line and area plots' whole columns), the
// area plot's stacking, a case across the variables, the scree plot's
// eigenvalues, and per-case missing flags. Each chart owns its own set.
#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

#include "plots/plot_series.h"

class DataSheetAccess;

// Plot kinds the series depend on.
inline constexpr int kPlotKindLine = 1;
inline constexpr int kPlotKindArea = 2;
inline constexpr int kPlotKindBox = 11;

// The series of one chart and what the builders count with them.
struct PlotSeriesSet {
  std::vector<PlotSeries> series;
  std::int32_t seriesCount = 0;
  std::int32_t pointCount = 0;
  std::int32_t currentVariable = 0;  // 0-based variable load_series_values reads
};

// Loads variable `set.currentVariable` into `s` (values allocated): the
// valid values (missing by is_missing_value, excluded (flag non-zero) and
// unselected rows skipped) give minimum, maximum, mean (0 when none),
// deviation and the scale. For the line and area plots (`kind` 1, 2) the
// values are then the whole column in case order, every missing cell the
// missing marker, and count the case count; else count is the number of
// valid values. Returns count.
int load_series_values(PlotSeriesSet& set, PlotSeries& s, DataSheetAccess& sheet, int cases,
                       const std::int32_t* exclusion, int kind);
// One series per name of `names` that is a variable of the sheet (names
// compared whole, case counts; others are left out): line 1, area 2 or box
// 11. The box plot's values are sorted; the area plot's several series are
// stacked, each the running total of itself and those before it (a missing
// value adds nothing; all missing stays missing); several series share
// one scale. False when no name is a variable.
bool prepare_variable_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QStringList& names, int cases,
                             int kind);
// Minimum, maximum and mean of the first `cases` valid values of the
// first n series (0 when none), each series scaled on its own.
void rescale_series(PlotSeriesSet& set, int n, int cases);
// One series per case whose flag is 0, in case order (`variable` the case
// index, `name` its 1-based number): its values across the variables with
// missing cells the marker; all such series share one scale.
void prepare_case_series(PlotSeriesSet& set, DataSheetAccess& sheet, int cases,
                         const std::vector<std::int32_t>& caseFlags);
// The scree plot's one series "Size of Eigenvalue": the n eigenvalues
// (largest first) and a 0, scaled from 0 to the first.
void prepare_scree_series(PlotSeriesSet& set, int n, const std::vector<double>& eigenvalues);
void scale_eigenvalue_series(PlotSeries& s, int n);

// Sets flags[case] (never clears one) for every case missing on variable
// `count_or_variable` (0-based), or, in list form, on any of the first
// `count_or_variable` listed variables (0-based). Stops at a column that
// cannot be read.
void find_missing_cells(std::int32_t* flags, DataSheetAccess& sheet, const std::int32_t* variables, int cases,
                        int count_or_variable, bool list_form);
// Clears `work`, flags into it the cases missing on `variable` (0-based)
// and sets their exclusion flags; exclusion flags already set stay set.
void exclude_missing_cases(DataSheetAccess& sheet, int variable, int cases, std::int32_t* exclusion,
                           std::int32_t* work);
