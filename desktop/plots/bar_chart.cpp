/*
 * Reduces one sheet variable, optionally split by a second one, to labelled frequency bins.
 * prepare_bar_chart reads the valid values, derives the distinct categories from a sorted copy,
 * then counts the unsorted values against them. Category values and grouping values share one
 * array, the grouping values starting at index k, and count_grouped_categories relies on that
 * layout. The state is filled step by step, so after a result other than Ready only part of it is
 * set.
 */
#include "plots/bar_chart.h"

#include <algorithm>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "plots/plot_series.h"
#include "plots/series_loading.h"

// Compares each case with every group and category. Exact equality works for prepare_bar_chart
// because its categories are taken from the same values. With k = 3, a case in group 1 and
// category 2 raises counts[5]; a case that matches nothing is not counted.
void count_grouped_categories(std::int32_t* counts, const double* categories, int k, const double* values,
                              int g, const double* group_values, int n, const std::int32_t* exclusion) {
  std::fill(counts, counts + static_cast<std::ptrdiff_t>(g) * k, 0);
  for (int c = 0; c < n; ++c) {
    if (exclusion && exclusion[c]) continue;
    for (int t = 0; t < g; ++t) {
      if (group_values[c] != categories[k + t]) continue;
      for (int j = 0; j < k; ++j)
        if (values[c] == categories[j]) ++counts[t * k + j];
    }
  }
}

BarChartPrepared prepare_bar_chart(BarChartState& b, DataSheetAccess& sheet, const PlotRequest& request,
                                   int cases) {
  CZAVGridDoc& doc = sheet.sheet_document();
  // The stored name is cut to 31 characters, while the lookup below uses the full one.
  b.barVariableName = request.variableName.toLatin1().toStdString().substr(0, 31);
  const int variable = doc.FindVariable(request.variableName.toLatin1().toStdString());
  b.barStyle = static_cast<std::int16_t>(request.barDisplayStyle);
  b.barPlain = request.barPlainDisplay;
  b.barShowShares = request.barRealScores ? 0 : 1;
  b.barGroupCount = 1;
  // Cleared before the first early return, so that a reused state carries no old labels or bins.
  b.barLabels.clear();
  b.barBins.clear();
  b.pairCount = 0;
  if (variable < 0) return BarChartPrepared::NoValues;
  const std::string grouping_name = request.groupingName.toLatin1().toStdString();
  const int group_variable = request.barWithGrouping ? doc.FindVariable(grouping_name) : -1;
  const bool grouped = group_variable >= 0;
  // Both variables' missing cells go into one flag array, and both reads below use it. This keeps
  // values[c] and group_values[c] on the same case, which the shared count n depends on.
  std::vector<std::int32_t> flags;
  if (grouped) {
    flags.assign(static_cast<std::size_t>(cases) + 1, 0);
    find_missing_cells(flags.data(), sheet, nullptr, cases, variable, false);
    find_missing_cells(flags.data(), sheet, nullptr, cases, group_variable, false);
  }
  const std::int32_t* exclusion = grouped ? flags.data() : nullptr;
  std::vector<double> values(static_cast<std::size_t>(cases) + 1, 0.0);
  // get_valid_values takes the variable's number counted from 1, whereas find_missing_cells takes
  // the index from 0.
  const int n = get_valid_values(sheet, values.data(), variable + 1, exclusion);
  b.pairCount = n;
  if (n < 1) return BarChartPrepared::NoValues;
  // Only a copy is sorted, since values must stay in case order to pair with group_values.
  std::vector<double> sorted(values.begin(), values.begin() + n);
  std::sort(sorted.begin(), sorted.end());
  const int k = count_distinct_sorted(sorted.data(), n);
  b.barCategoryCount = k;
  if (k > kMaxPlotCategories) return BarChartPrepared::TooManyCategories;
  // Room for the k categories plus the largest permitted number of grouping categories behind
  // them.
  std::vector<double> categories(static_cast<std::size_t>(k) + kMaxPlotCategories, 0.0);
  list_distinct_sorted(categories.data(), sorted.data(), n);
  std::vector<double> group_values;
  if (grouped) {
    group_values.assign(static_cast<std::size_t>(cases) + 1, 0.0);
    get_valid_values(sheet, group_values.data(), group_variable + 1, exclusion);
    b.barGroupCount = collect_categories(categories.data() + k, group_values.data(), n);
    // A negative count signals too many groups; leaving here keeps it out of the size calculations
    // below.
    if (b.barGroupCount < 0) return BarChartPrepared::TooManyCategories;
  }
  for (int j = 0; j < k; ++j)
    b.barLabels.push_back(plot_category_label(sheet, b.barVariableName, categories[j], true));
  if (grouped)
    for (int t = 0; t < b.barGroupCount; ++t)
      b.barLabels.push_back(plot_category_label(sheet, grouping_name, categories[k + t], true));
  std::vector<std::int32_t> counts(static_cast<std::size_t>(b.barGroupCount) * k, 0);
  if (grouped)
    count_grouped_categories(counts.data(), categories.data(), k, values.data(), b.barGroupCount,
                             group_values.data(), n, nullptr);
  else
    count_value_frequencies(counts.data(), categories.data(), k, values.data(), n, nullptr);
  b.barBins.resize(counts.size());
  for (int t = 0; t < b.barGroupCount; ++t)
    for (int j = 0; j < k; ++j) {
      FrequencyBin& bin = b.barBins[static_cast<std::size_t>(t) * k + j];
      bin.count = counts[static_cast<std::size_t>(t) * k + j];
      bin.lower = bin.upper = categories[j];
      // The share refers to all n cases, not to the group: 10 of 40 cases give 0.25 even if the
      // group holds only 20. n is at least 1 here.
      bin.share = static_cast<double>(bin.count) / n;
    }
  return BarChartPrepared::Ready;
}
