/*
 * Turns one variable's column into pie slices, one for each distinct valid value with its share of
 * the valid cases, and formats a slice's label.
 */
#include "plots/pie_chart.h"

#include <algorithm>
#include <cstdint>

#include "datasheet/data_access.h"
#include "plots/histogram.h"
#include "plots/plot_series.h"
#include "statistics/library/statistics_library.h"

int find_pie_categories(PieSlices& pie, DataSheetAccess& sheet, int variable, int cases) {
  pie.values.clear();
  pie.shares.clear();
  std::vector<double> values(static_cast<std::size_t>(cases) + 1, 0.0);
  const int n = get_valid_values(sheet, values.data(), variable + 1, nullptr);
  if (n < 1) return 0;
  std::vector<double> sorted(values.begin(), values.begin() + n);
  std::sort(sorted.begin(), sorted.end());
  const int k = count_distinct_sorted(sorted.data(), n);
  // This test comes before `pie` is filled, so a refused variable leaves both vectors empty.
  if (k > kMaxPlotCategories) return -1;
  pie.values.resize(static_cast<std::size_t>(k));
  list_distinct_sorted(pie.values.data(), sorted.data(), n);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(k), 0);
  count_value_frequencies(counts.data(), pie.values.data(), k, values.data(), n, nullptr);
  // The divisor is the number of valid cases: counts 1 and 3 give shares 0.25 and 0.75.
  for (int j = 0; j < k; ++j)
    pie.shares.push_back(static_cast<double>(counts[static_cast<std::size_t>(j)]) / n);
  return k;
}

// Value 3 with share 0.25 gives "3", padded to six characters, then "25.00%".
QString pie_slice_label(double value, double share) {
  return QString::fromLatin1((c_format("%-6g", value) + c_format("%5.2lf%%", 100.0 * share)).c_str());
}
