/*
 * Prepares a histogram's numbers and the normal curve laid over it. prepare_histogram loads and
 * sorts the values, then calls the helpers in a fixed order: bin count, bin layout, categories,
 * counting. They share HistogramState, where bins are stored group after group, at group *
 * binCount + bin. normal_curve_segments runs on a filled state and also needs longestBar, which is
 * not set here.
 */
#include "plots/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "plots/plot_series.h"
#include "plots/series_loading.h"
#include "statistics/library/statistics_library.h"

int histogram_bin_count(int n, bool user_categories, int categories) {
  if (user_categories) return categories;
  if (n < 1) return 2;
  // 100 values give 8 * 2 + 2 = 18 bins; 50 values give 15.59, cut to 15.
  return static_cast<int>(8.0 * std::log10(static_cast<double>(n)) + 2.0);
}

void lay_out_histogram_bins(HistogramState& h, double minimum, double maximum, int bin_count) {
  h.binCount = std::max(bin_count, 1);
  // k is the pixel spacing asked of the scaler on a 400 pixel axis: 20 bins give 20, while 18 do
  // not divide 400 and give 400 / 17 = 23.
  int k = 400 % h.binCount == 0 ? 400 / h.binCount : 400 / std::max(h.binCount - 1, 1);
  // 1 or over 401 bins would leave the scaler without a scale.
  k = std::clamp(k, 1, 399);
  const AxisScale scale = scale_axis(minimum, maximum, 400, k);
  h.binStart = scale.start;
  h.binWidth = scale.step > 0.0 ? scale.step : 1.0;
  h.binEnd = h.binStart + h.binCount * h.binWidth;
  // A maximum above the last bin would otherwise be in no bin.
  while (maximum > h.binEnd) {
    // The final count can therefore exceed the one asked for, so callers must use h.binCount
    // afterwards. A maximum exactly at binEnd adds no bin.
    ++h.binCount;
    h.binEnd = h.binStart + h.binCount * h.binWidth;
  }
}

// Needs the bins laid out, pairCount set and the values ascending; group_values must be in the
// same order as the values. If either group array is null, all values count in the first group.
void count_histogram_bins(HistogramState& h, const double* sorted, int n, const double* group_values,
                          const double* categories) {
  const int groups = std::max(h.groupCount, 1);
  const bool grouped = groups > 1 && group_values && categories;
  h.bins.assign(static_cast<std::size_t>(groups) * h.binCount, FrequencyBin{});
  for (int g = 0; g < groups; ++g)
    for (int k = 0; k < h.binCount; ++k) {
      FrequencyBin& b = h.bins[static_cast<std::size_t>(g) * h.binCount + k];
      // Each bound is computed from the start, so rounding errors do not add up from bin to bin.
      b.lower = h.binStart + k * h.binWidth;
      b.upper = h.binStart + (k + 1) * h.binWidth;
    }
  // Each value counts once: the bins below the last end at their upper
  // bound, the first takes what lies under it, the last what reaches it.
  int k = 0;
  // Because the values ascend, k only moves forward and one pass is enough. With bins 0-10, 10-20
  // and 20-30, a value of 10 goes to the second bin and 30 to the last.
  for (int i = 0; i < n; ++i) {
    while (k + 1 < h.binCount && sorted[i] >= h.bins[k].upper) ++k;
    int g = 0;
    if (grouped) {
      g = -1;
      for (int c = 0; c < groups; ++c)
        if (group_values[i] == categories[c]) g = c;
      // A value that matches no category is left out of the counts.
      if (g < 0) continue;
    }
    ++h.bins[static_cast<std::size_t>(g) * h.binCount + k].count;
  }
  // Shares are of all values, not of the group's own, so stacked groups add up to the bin's total
  // share.
  for (FrequencyBin& b : h.bins) b.share = h.pairCount > 0 ? static_cast<double>(b.count) / h.pairCount : 0.0;
}

// Keeps the distinct values in ascending order by insertion: 3 arriving at 1, 5 goes between them.
// The array must hold kMaxPlotCategories entries.
int collect_categories(double* categories, const double* values, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const double v = values[i];
    if (is_missing_marker(v)) continue;
    int p = 0;
    while (p < count && categories[p] < v) ++p;
    if (p < count && categories[p] == v) continue;
    // Tested after the duplicate check, so a full list still accepts values it already has.
    if (count == kMaxPlotCategories) return -1;
    std::copy_backward(categories + p, categories + count, categories + count + 1);
    categories[p] = v;
    ++count;
  }
  return count;
}

std::string plot_category_label(DataSheetAccess& sheet, const std::string& variable, double value,
                                bool wide) {
  std::string label;
  const ValueLabelRecord* record = find_category_labels(variable, sheet.sheet_document().GetValueLabels());
  if (find_category_label(record, value, &label)) return label.substr(0, 31);
  // The wide form pads to six characters: 3 becomes "  3.00" instead of "3.00".
  return (wide ? c_format("%6.2lf", value) : c_format("%.2lf", value)).substr(0, 31);
}

HistogramPrepared prepare_histogram(HistogramState& h, DataSheetAccess& sheet, const PlotRequest& request,
                                    int cases) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const std::string name = request.variableName.toLatin1().toStdString();
  h.plotVariable = doc.FindVariable(name);
  h.curveOption = static_cast<std::int16_t>(request.histCurve);
  h.showShares = request.histRelative ? 1 : 0;
  h.frequencyTitle =
      request.histRelative ? QStringLiteral("Relative Frequency") : QStringLiteral("Frequency");
  // Reset before the first return, so a failed call does not leave an earlier plot's bins or
  // labels.
  h.groupCount = 1;
  h.labels.clear();
  h.bins.clear();
  h.pairCount = 0;
  if (h.plotVariable < 0) return HistogramPrepared::NoValues;
  const std::string grouping_name = request.groupingName.toLatin1().toStdString();
  const int group_variable = request.histWithGrouping ? doc.FindVariable(grouping_name) : -1;
  // A grouping name that is not found gives an ungrouped histogram, not an error.
  const bool grouped = group_variable >= 0;

  std::vector<std::int32_t> flags;
  if (grouped) {
    flags.assign(static_cast<std::size_t>(cases) + 1, 0);
    // Cases missing on either variable are marked in the same flags, so values and grouping values
    // stay paired.
    find_missing_cells(flags.data(), sheet, nullptr, cases, h.plotVariable, false);
    find_missing_cells(flags.data(), sheet, nullptr, cases, group_variable, false);
  }
  std::vector<double> values(static_cast<std::size_t>(cases) + 1, 0.0);
  const int n = get_valid_values(sheet, values.data(), h.plotVariable + 1, grouped ? flags.data() : nullptr);
  h.pairCount = n;
  if (n < 1) return HistogramPrepared::NoValues;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += values[i];
  h.dataMean = sum / n;
  h.dataDeviation = population_sd(values.data(), n, h.dataMean);
  // The sort order is kept as an index, because the grouping values must be rearranged in the same
  // way further down.
  std::vector<std::int32_t> index(static_cast<std::size_t>(n));
  index_sort_values(values.data(), n, index.data());
  permute_values(values.data(), n, index.data());
  lay_out_histogram_bins(h, values[0], values[n - 1],
                         histogram_bin_count(n, request.histUserCategories != 0, request.histCategories));

  double categories[kMaxPlotCategories] = {};
  std::vector<double> group_values;
  if (grouped) {
    group_values.assign(static_cast<std::size_t>(cases) + 1, 0.0);
    get_valid_values(sheet, group_values.data(), group_variable + 1, flags.data());
    h.groupCount = collect_categories(categories, group_values.data(), n);
    if (h.groupCount < 0) return HistogramPrepared::TooManyCategories;
    for (int g = 0; g < h.groupCount; ++g)
      h.labels.push_back(plot_category_label(sheet, grouping_name, categories[g]));
    permute_values(group_values.data(), n, index.data());
  }
  // The variable's own name comes after the category labels, and is the only label without
  // grouping.
  h.labels.push_back(name.substr(0, 31));
  count_histogram_bins(h, values.data(), n, grouped ? group_values.data() : nullptr, categories);
  return HistogramPrepared::Ready;
}

std::vector<CurveSegment> normal_curve_segments(const HistogramState& h, std::int32_t left, std::int32_t top,
                                                std::int32_t width, std::int32_t height, std::int32_t gap) {
  (void)top;
  std::vector<CurveSegment> out;
  const double sigma = h.dataDeviation;
  const double range = h.binEnd - h.binStart;
  // Written as negated comparisons so that a NaN is refused as well.
  if (!(sigma > 0.0) || !(range > 0.0) || gap <= 0 || h.binCount < 1) return out;
  double largest = 0.0;  // the tallest stack of shares
  const int groups = std::max(h.groupCount, 1);
  for (int k = 0; k < h.binCount; ++k) {
    double sum = 0.0;
    for (int g = 0; g < groups; ++g) sum += h.bins[static_cast<std::size_t>(g) * h.binCount + k].share;
    largest = std::max(largest, sum);
  }
  const double pixels = width / range;
  const double w = 6.0 * sigma * pixels;
  const double centre = left + (h.dataMean - h.binStart) * pixels;
  const std::int32_t base = top + height;
  // The number of bar spacings within six deviations; fewer than two leave nothing to scale the
  // curve by.
  const auto m = static_cast<std::int32_t>(w / gap);
  if (!(largest > 0.0) || m - 1 <= 0) return out;
  const double root = std::sqrt(2.0 * 3.14159265358979323846) * sigma;
  auto f = [&](double t) { return std::exp(-t * t / (2.0 * sigma * sigma)) / root; };
  const double step = sigma / 10.0;
  const double q = w / 60.0;
  // Turns a slice's area into pixels: slices per bar times pixels per share. With m = 13, a
  // longest bar of 200 and a largest share of 0.25 this is 5 * 800 = 4000, and the slice at the
  // mean, about 0.0398, rises 160 pixels.
  const double scale = (60.0 / (m - 1)) * h.longestBar / largest;
  // Starts on the base line, one slice before the first point at j = 30.
  std::int32_t x = static_cast<std::int32_t>(centre - static_cast<std::int32_t>(31 * q));
  std::int32_t y = base;
  for (int i = 0; i < 60; ++i) {
    const int j = 30 - i;
    const double area = (f((j + 1) * step) + f(j * step)) * step / 2.0;
    // Rounding up gives even a tiny tail area one pixel, so it still lies above the base line.
    const auto rise = static_cast<std::int32_t>(std::ceil(area * scale));
    const auto px = static_cast<std::int32_t>(centre - static_cast<std::int32_t>(j * q));
    const std::int32_t py = base - rise;
    // A point left of the plot is skipped and x and y stay put, so the next segment starts from
    // the last kept point.
    if (px >= left && py < base) {
      out.push_back(CurveSegment{x, y, px, py});
      x = px;
      y = py;
    }
  }
  return out;
}
