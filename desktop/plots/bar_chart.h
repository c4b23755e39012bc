// The bar chart's numbers: how often each distinct value of one variable
// occurs, overall or per grouping category, with the categories' labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plots/histogram.h"

class DataSheetAccess;
struct PlotRequest;

struct BarChartState {
  std::int16_t barStyle = 0;       // 0 standard, 1 stacked, 2 parallel
  std::int16_t barShowShares = 0;  // 1: shares, 0: counts
  std::int32_t barPlain = 0;
  std::int32_t barCategoryCount = 0;  // k distinct values
  std::int32_t barGroupCount = 1;     // -1: more than 15
  std::string barVariableName;
  // k category labels, then one per grouping category.
  std::vector<std::string> barLabels;
  std::vector<FrequencyBin> barBins;  // group t, category j at t * k + j
  std::int32_t pairCount = 0;
};

// counts[t * k + j]: the cases (of n, excluded ones skipped) whose value is
// categories[j] and whose grouping value is categories[k + t], exactly.
void count_grouped_categories(std::int32_t* counts, const double* categories, int k, const double* values,
                              int g, const double* group_values, int n, const std::int32_t* exclusion);

enum class BarChartPrepared { Ready, NoValues, TooManyCategories };
// Fills the state from the sheet and the request; too many categories when
// the variable has more than 15 distinct values or the grouping more than 15.
BarChartPrepared prepare_bar_chart(BarChartState& b, DataSheetAccess& sheet, const PlotRequest& request,
                                   int cases);
