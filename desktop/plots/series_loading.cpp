/*
 * Turns sheet columns, single cases or eigenvalues into the series a chart draws. The builders
 * refill the set's series, give each one its values, derive minimum, maximum and mean from them,
 * and then scale the series alone or together. set.currentVariable carries the column index into
 * load_series_values, so it must be set before that call. Variable indices are 0-based here, while
 * the sheet's reading calls take k + 1. The two missing-case functions at the end write into the
 * caller's arrays and touch no series.
 */
#include "plots/series_loading.h"

#include <algorithm>
#include <cstdio>

#include "common/data_sheet_records.h"
#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"

namespace {

// Minimum, maximum and mean of the values that are not missing.
void valid_range(PlotSeries& s, const double* v, int n) {
  // The first valid value seeds both bounds, so no artificial starting value can leak into them.
  // For 4, missing, 10 the result is minimum 4, maximum 10, mean 14 / 2 = 7.
  bool any = false;
  double sum = 0;
  int m = 0;
  for (int i = 0; i < n; ++i) {
    if (is_plot_missing(v[i])) continue;
    if (!any) s.minimum = s.maximum = v[i];
    any = true;
    s.minimum = std::min(s.minimum, v[i]);
    s.maximum = std::max(s.maximum, v[i]);
    sum += v[i];
    ++m;
  }
  if (!any) s.minimum = s.maximum = 0.0;
  s.mean = m > 0 ? sum / m : 0.0;
}

// The whole column of variable k (0-based) with every cell its variable
// calls missing turned into the marker; false when it cannot be read.
bool whole_column(DataSheetAccess& sheet, int k, std::vector<double>& out) {
  CZAVGridDoc& doc = sheet.sheet_document();
  // The bounds are tested first because GetVariableRecord is called with k in the same condition.
  if (k < 0 || k >= doc.GetVariableCount() || !doc.GetVariableRecord(k).is_numeric()) return false;
  out.assign(static_cast<std::size_t>(std::max(sheet.row_count(), 0)), kPlotMissingMarker);
  if (!sheet.read_column(k + 1, out.data())) return false;
  const DataSheetVariableRecord& record = doc.GetVariableRecord(k);
  for (double& v : out)
    if (is_missing_value(v, record)) v = kPlotMissingMarker;
  return true;
}

// A value the area plot's stacking counts as absent (user codes are
// already markers).
bool absent(double v) { return is_plot_missing(v) || v <= -kPlotMissingMarker; }

}  // namespace

int load_series_values(PlotSeriesSet& set, PlotSeries& s, DataSheetAccess& sheet, int cases,
                       const std::int32_t* exclusion, int kind) {
  // One slot more than the cases is kept, and a buffer that is already large enough is reused with
  // its old contents.
  if (s.values.size() < static_cast<std::size_t>(cases) + 1) s.values.assign(cases + 1, 0.0);
  // The n valid values now stand packed at the front, so a position no longer tells which case it
  // came from. The statistics below read just these n entries.
  const int n = get_valid_values(sheet, s.values.data(), set.currentVariable + 1, exclusion);
  valid_range(s, s.values.data(), n);
  s.deviation = population_sd(s.values.data(), n, s.mean);
  apply_value_scale(s, s.minimum, s.maximum);
  if (kind == kPlotKindLine || kind == kPlotKindArea) {
    std::vector<double> column;
    if (!whole_column(sheet, set.currentVariable, column)) column.clear();
    // The statistics and scale are already taken, so the packed values can give way to the whole
    // column, where position i is case i. With 5 cases and a 3-row column, entries 3 and 4 become
    // markers; an unreadable column gives markers for all cases.
    std::fill(s.values.begin(), s.values.end(), 0.0);
    for (int i = 0; i < cases; ++i)
      s.values[i] = i < static_cast<int>(column.size()) ? column[i] : kPlotMissingMarker;
    s.count = cases;
  } else {
    s.count = n;
  }
  return s.count;
}

bool prepare_variable_series(PlotSeriesSet& set, DataSheetAccess& sheet, const QStringList& names, int cases,
                             int kind) {
  CZAVGridDoc& doc = sheet.sheet_document();
  set.series.clear();
  set.pointCount = 0;
  for (const QString& name : names) {
    const int k = doc.FindVariable(name.toLatin1().toStdString());
    if (k < 0) continue;
    PlotSeries s;
    s.variable = k;
    set.currentVariable = k;
    s.name = name.toLatin1().toStdString().substr(0, 31);
    s.values.assign(static_cast<std::size_t>(cases) + 1, 0.0);
    // pointCount is overwritten by each series and ends as the last one's count; every series
    // keeps its own in count.
    set.pointCount = load_series_values(set, s, sheet, cases, nullptr, kind);
    // Just the loaded values are sorted; the zeros behind them must stay out, or they would mix
    // with the data.
    if (kind == kPlotKindBox) std::sort(s.values.begin(), s.values.begin() + set.pointCount);
    set.series.push_back(std::move(s));
  }
  set.seriesCount = static_cast<std::int32_t>(set.series.size());
  if (set.series.empty()) return false;
  if (kind == kPlotKindArea && set.seriesCount > 1) {
    // Each pass adds a series that is itself already stacked, so the order from first to last
    // matters. At one point, 2, 3, 4 becomes 2, 5, 9, and 2, missing, 4 becomes 2, 2, 6, since a
    // gap takes over the total below it.
    for (int s = 0; s + 1 < set.seriesCount; ++s) {
      const std::vector<double>& below = set.series[s].values;
      std::vector<double>& above = set.series[s + 1].values;
      for (int p = 0; p < cases; ++p) {
        const bool b_present = !absent(below[p]);
        const bool a_present = !absent(above[p]);
        if (b_present && a_present)
          above[p] += below[p];
        else if (b_present)
          above[p] = below[p];
        else if (!a_present)
          above[p] = kPlotMissingMarker;
      }
    }
    // The totals have outgrown the ranges found at loading, so range, mean and scale are taken
    // again before the common scale is applied.
    rescale_series(set, set.seriesCount, cases);
  }
  if (set.seriesCount > 1) apply_common_scale(set.series);
  return true;
}

void rescale_series(PlotSeriesSet& set, int n, int cases) {
  // Reading stops at `cases`, which leaves out the spare zero behind the values; counted in, it
  // would pull an all-positive series' minimum down to 0.
  for (int k = 0; k < n && k < static_cast<int>(set.series.size()); ++k) {
    PlotSeries& s = set.series[k];
    valid_range(s, s.values.data(), std::min<int>(cases, static_cast<int>(s.values.size())));
    apply_value_scale(s, s.minimum, s.maximum);
  }
}

void prepare_case_series(PlotSeriesSet& set, DataSheetAccess& sheet, int cases,
                         const std::vector<std::int32_t>& caseFlags) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int variables = doc.GetVariableCount();
  set.series.clear();
  // Column j's values of the chosen cases (flag 0), in case order.
  std::vector<std::int32_t> exclusion(static_cast<std::size_t>(std::max(cases, 0)), 1);
  // Maps a series position back to its case. Flags 0, 1, 0 give chosen = {0, 2}. Cases beyond the
  // end of caseFlags keep exclusion 1 and get no series.
  std::vector<int> chosen;
  for (int c = 0; c < cases && c < static_cast<int>(caseFlags.size()); ++c)
    if (caseFlags[c] == 0) {
      exclusion[c] = 0;
      chosen.push_back(c);
    }
  std::vector<std::vector<double>> columns(static_cast<std::size_t>(variables));
  for (int j = 0; j < variables; ++j) {
    // Prefilled with markers, so an entry the read leaves unwritten counts as missing and not as a
    // zero.
    columns[j].assign(static_cast<std::size_t>(cases) + 1, kPlotMissingMarker);
    // The case rule of the dialog decides the cases, not the grid's rows.
    DocumentSheetAccess whole(doc);
    get_values_with_missing(whole, columns[j].data(), j + 1, exclusion.data());
  }
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    PlotSeries s;
    s.variable = chosen[k];
    char number[16];
    std::snprintf(number, sizeof number, "%d", chosen[k] + 1);
    s.name = number;
    s.values.assign(static_cast<std::size_t>(variables) + 1, 0.0);
    // Entry k of each column belongs to the k-th chosen case, not to case k. With chosen = {0, 2},
    // series 1 takes entry 1 of every column and is named "3".
    for (int j = 0; j < variables; ++j) s.values[j] = columns[j][k];
    valid_range(s, s.values.data(), variables);
    s.count = variables;
    set.series.push_back(std::move(s));
  }
  set.seriesCount = static_cast<std::int32_t>(set.series.size());
  set.pointCount = variables;
  apply_common_scale(set.series);
}

void prepare_scree_series(PlotSeriesSet& set, int n, const std::vector<double>& eigenvalues) {
  set.series.assign(1, PlotSeries{});
  PlotSeries& s = set.series.front();
  s.variable = 0;
  set.currentVariable = 0;
  s.name = "Size of Eigenvalue";
  // Clamped to what the vector holds and to at least 0: asking for 5 of 3 eigenvalues gives 3
  // points.
  n = std::max(0, std::min<int>(n, static_cast<int>(eigenvalues.size())));
  s.values.assign(eigenvalues.begin(), eigenvalues.begin() + n);
  s.values.push_back(0.0);
  s.count = n;
  scale_eigenvalue_series(s, n);
  set.seriesCount = 1;
  set.pointCount = n;
}

// Takes the first value as the maximum without searching, so the values must come largest first.
// For 4, 1.5, 0.5 the mean is 2 and the scale runs from 0 to 4.
void scale_eigenvalue_series(PlotSeries& s, int n) {
  s.maximum = n > 0 ? s.values[0] : 0.0;
  s.minimum = 0.0;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += s.values[i];
  s.mean = n > 0 ? sum / n : 0.0;
  apply_value_scale(s, 0.0, s.maximum);
}

void find_missing_cells(std::int32_t* flags, DataSheetAccess& sheet, const std::int32_t* variables, int cases,
                        int count_or_variable, bool list_form) {
  CZAVGridDoc& doc = sheet.sheet_document();
  // Sized for the larger of rows and cases, so both the column read and the loop over cases stay
  // inside it.
  std::vector<double> column(static_cast<std::size_t>(std::max(sheet.row_count(), cases)) + 1);
  const int count = list_form ? count_or_variable : 1;
  for (int v = 0; v < count; ++v) {
    const int k = list_form ? variables[v] : count_or_variable;
    // Returning here keeps the flags that earlier variables of the list have already set.
    if (k < 0 || k >= doc.GetVariableCount() || !doc.GetVariableRecord(k).is_numeric() ||
        !sheet.read_column(k + 1, column.data()))
      return;
    const DataSheetVariableRecord& record = doc.GetVariableRecord(k);
    for (int c = 0; c < cases && c < sheet.row_count(); ++c)
      if (is_missing_value(column[c], record)) flags[c] = 1;
  }
}

void exclude_missing_cases(DataSheetAccess& sheet, int variable, int cases, std::int32_t* exclusion,
                           std::int32_t* work) {
  // Needed because find_missing_cells just sets flags; an old one left in `work` would exclude a
  // case wrongly.
  std::fill(work, work + cases, 0);
  find_missing_cells(work, sheet, nullptr, cases, variable, false);
  for (int c = 0; c < cases; ++c)
    if (work[c]) exclusion[c] = 1;
}
