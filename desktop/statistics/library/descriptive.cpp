// Descriptive statistics of one variable: the running mean and central
// moments, the interpolated quantile and the printed block.
//
// update_moments: the one-pass updating of the central moment sums of
// T. F. Chan, G. H. Golub and R. J. LeVeque, "Algorithms for computing the
// sample variance", The American Statistician 37 (1983) 242-247, carried to
// the fourth power (P. Terriberry's form). Skewness and kurtosis are the
// moment estimators m3/m2^1.5 and m4/m2^2 - 3, without small-sample
// correction.
#include <cmath>
#include <new>
#include <vector>

#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/library/statistics_library.h"

void update_moments(double x, int order, int k, double* sums) {
  if (k == 0) {
    sums[0] = x;
    sums[1] = sums[2] = sums[3] = 0.0;
    return;
  }
  const double d = x - sums[0];
  const double delta = -d / (k + 1);
  sums[0] -= delta;
  if (order < 2) return;
  const double d2 = x - sums[0];
  const double S2 = sums[1], S3 = sums[2];
  if (order >= 4)
    sums[3] += 4.0 * delta * S3 + 6.0 * delta * delta * S2 + k * std::pow(delta, 4) + std::pow(d2, 4);
  if (order >= 3) sums[2] += 3.0 * delta * S2 + k * delta * delta * delta + d2 * d2 * d2;
  sums[1] += d * d2;
}

// quantile_value: (1 - f) v[index[j]] + f v[index[j + 1]], h = (n - 1) p;
// the second term is not read when its weight is 0.
double quantile_value(const double* values, int n, const std::int32_t* index, double p) {
  if (n < 1) return 0.0;
  if (n == 1) return values[0];
  const double h = (n - 1) * p;
  const int j = static_cast<int>(std::floor(h));
  const double f = h - j;
  double v = (1.0 - f) * values[index[j]];
  if (f != 0.0) v += f * values[index[j + 1]];
  return v;
}

void get_descriptive(const double* values, const int* count, DescriptiveRecord& record) {
  const int n = *count;
  if (n <= 0) return;
  double minimum = values[0], maximum = values[0];
  double sums[4] = {};
  for (int i = 0; i < n; ++i) {
    if (values[i] < minimum)
      minimum = values[i];
    else if (values[i] > maximum)
      maximum = values[i];
    update_moments(values[i], 4, i, sums);
  }
  std::vector<std::int32_t> index;
  try {
    index.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    message_box(str::kDescriptiveNoMemory);
    return;
  }
  index_sort_values(values, n, index.data());
  const double M2 = sums[1];
  const double v = M2 / n;
  record[1] = n;
  record[2] = sums[0];
  record[3] = n * sums[0];
  record[4] = M2;
  record[5] = n >= 2 ? std::sqrt(M2 / (n - 1)) : 0.0;
  record[6] = quantile_value(values, n, index.data(), 0.5);
  record[7] = quantile_value(values, n, index.data(), 0.25);
  record[8] = quantile_value(values, n, index.data(), 0.75);
  record[9] = minimum;
  record[10] = maximum;
  record[11] = maximum - minimum;
  record[12] = v > 0.0 ? sums[2] / (n * v * std::sqrt(v)) : 0.0;
  record[13] = v > 0.0 ? sums[3] / (n * v * v) - 3.0 : 0.0;
}

std::string print_descriptive(const DescriptiveRecord& r) {
  return "\r\n" + c_format("        CASES:   %12d\r\n", static_cast<int>(r[1])) +
         c_format("         MEAN:   %12.3f         MEDIAN:  %12.3f\r\n", r[2], r[6]) +
         c_format("          SUM:   %12.3f FIRST QUARTILE:  %12.3f\r\n", r[3], r[7]) +
         c_format("   SUM OF SQR:   %12.3f THIRD QUARTILE:  %12.3f\r\n", r[4], r[8]) +
         c_format("   STND. DEV.:   %12.3f       SKEWNESS:  %12.3f\r\n", r[5], r[12]) +
         c_format("      MINIMUM:   %12.3f       KURTOSIS:  %12.3f\r\n", r[9], r[13]) +
         c_format("      MAXIMUM:   %12.3f\r\n", r[10]) + c_format("        RANGE:   %12.3f\r\n", r[11]);
}
