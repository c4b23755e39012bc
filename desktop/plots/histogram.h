// The histogram's numbers: its bins, the grouping categories and their
// labels, and the state a histogram chart keeps for its painting and
// read-out. The bin and category routines are functions of value vectors;
// prepare_histogram reads one data sheet.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class DataSheetAccess;
struct PlotRequest;

// One bin of the histogram or one category of the bar chart.
struct FrequencyBin {
  std::int32_t count = 0;
  double share = 0.0;  // count over the plot's valid values (all groups)
  double lower = 0.0;  // the bar chart: the category's value
  double upper = 0.0;  // the bar chart: the category's value again
};

// What a histogram chart keeps after its build.
struct HistogramState {
  std::int16_t curveOption = 3;  // 0 normal curve, 1 cumulative, 2 both, 3 none
  std::int16_t showShares = 0;
  std::int32_t plotVariable = 0;  // 0-based
  std::int32_t groupCount = 1;    // negative: too many categories
  std::int32_t binCount = 0;
  QString frequencyTitle;
  double dataMean = 0.0;
  double dataDeviation = 0.0;
  double binStart = 0.0, binEnd = 0.0, binWidth = 0.0;
  // The variable's name; with grouping one label per category first.
  std::vector<std::string> labels;
  std::vector<FrequencyBin> bins;  // bin k of group g at g * binCount + k
  std::int32_t pairCount = 0;      // valid values
  // Kept between the chart's notifications (the read-out's geometry).
  bool horizontal = false;
  std::int32_t longestBar = 0;                  // pixels
  std::int32_t firstBarX = 0, firstBarY = 0;    // point 0 as drawn
  std::int32_t secondBarX = 0, secondBarY = 0;  // point 1 as drawn
};

// At most this many grouping categories.
inline constexpr int kMaxPlotCategories = 15;

// The number of bins for n valid values: the user's count when given,
// else the integer part of 8 log10(n) + 2 (2 for n = 1).
int histogram_bin_count(int n, bool user_categories, int categories);
// Lays out `bin_count` bins over minimum .. maximum (the axis scaler with
// 400 positions and about 400 / bins per bin, kept within 1 .. 399), and
// appends bins of the same width while the maximum lies above the last.
void lay_out_histogram_bins(HistogramState& h, double minimum, double maximum, int bin_count);
// Counts n ascending values into the bins (groupCount x binCount bins made
// here): a value below the first bin is in the first, one at the last
// bin's upper bound in the last. With several groups a value counts in
// group g when its grouping value equals categories[g]. Shares are counts
// over pairCount.
void count_histogram_bins(HistogramState& h, const double* sorted, int n, const double* group_values,
                          const double* categories);
// The distinct values of n values in ascending order into `categories`
// (room for 15, missing markers skipped): their number, or -1 for more
// than 15.
int collect_categories(double* categories, const double* values, int n);
// A category's label: its value label when the grouping variable's record
// has one for that value, else the value with "%.2lf" ("%6.2lf" when
// `wide`).
std::string plot_category_label(DataSheetAccess& sheet, const std::string& variable, double value,
                                bool wide = false);

// One line of the normal curve over the bars, in the chart's pixels.
struct CurveSegment {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The normal curve of the histogram's mean and deviation over vertical bars
// in the plot area (left, top, width, height): 60 steps across six
// deviations, each step's height the density's area over it scaled so that
// the tallest bar's share stands as high as the longest bar drawn; `gap`
// the pixels between the first two bars. A line is kept when its end lies
// at or right of the area's left edge and above its bottom. None unless
// the deviation, the largest share and the bars per curve width less one
// are positive.
std::vector<CurveSegment> normal_curve_segments(const HistogramState& h, std::int32_t left, std::int32_t top,
                                                std::int32_t width, std::int32_t height, std::int32_t gap);

enum class HistogramPrepared { Ready, NoValues, TooManyCategories };
// Fills the histogram state from the sheet and the request: the valid
// values of the request's variable (cases missing on the grouping variable
// left out when grouped), mean, population deviation, bins, labels, counts.
HistogramPrepared prepare_histogram(HistogramState& h, DataSheetAccess& sheet, const PlotRequest& request,
                                    int cases);
