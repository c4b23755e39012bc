// Differences and moving average of one numeric variable, case by case in
// case order. A value missing for the variable (an empty cell or one of its
// user-missing codes) never takes part: the result is empty (1.0e35) where
// the operation would need it, so no result is below -1.0e30.
#pragma once

#include <vector>

struct DataSheetVariableRecord;

// y[i] = x[i] - x[i + lag]; empty when either is missing and for the last
// `lag` cases. 0 <= lag < x.size().
std::vector<double> lag_differences(const std::vector<double>& x, int lag,
                                    const DataSheetVariableRecord& record);

// y[i] = the mean of the values of x[i] .. x[i + lag] that are not missing;
// empty when none is, and for the last `lag` cases.
std::vector<double> moving_average(const std::vector<double>& x, int lag,
                                   const DataSheetVariableRecord& record);
