/*
 * Both functions start from a result filled with the missing code and overwrite only the cells
 * they can compute, so gaps and the last `lag` cases need no code of their own.
 */
#include "datasheet/series_operations.h"

#include <cstddef>

#include "common/data_sheet_records.h"
#include "datasheet/data_access.h"
#include "datasheet/working_memory.h"

std::vector<double> lag_differences(const std::vector<double>& x, int lag,
                                    const DataSheetVariableRecord& record) {
  std::vector<double> y = working_area<double>(x.size(), kMissingCell);
  const std::size_t step = static_cast<std::size_t>(lag);
  // Adding the step to i avoids an unsigned subtraction that could wrap. With 5 values and lag 2,
  // i runs from 0 to 2.
  for (std::size_t i = 0; i + step < x.size(); ++i)
    if (!is_missing_value(x[i], record) && !is_missing_value(x[i + step], record)) y[i] = x[i] - x[i + step];
  return y;
}

std::vector<double> moving_average(const std::vector<double>& x, int lag,
                                   const DataSheetVariableRecord& record) {
  std::vector<double> y = working_area<double>(x.size(), kMissingCell);
  const std::size_t step = static_cast<std::size_t>(lag);
  for (std::size_t i = 0; i + step < x.size(); ++i) {
    double sum = 0.0;
    int count = 0;
    // The window holds lag + 1 values: 4, missing, 8 gives 12 / 2 = 6.
    for (std::size_t j = i; j <= i + step; ++j)
      if (!is_missing_value(x[j], record)) {
        sum += x[j];
        ++count;
      }
    if (count > 0) y[i] = sum / count;
  }
  return y;
}
