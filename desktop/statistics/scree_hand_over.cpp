// The process-wide values through which the factor analysis and the line
// plot's dialog hand their plots to the line plot (statistics.h). Here,
// without windows, so the plots' builders and their tests reach them.
#include <cstdint>
#include <vector>

#include "statistics/statistics.h"

std::int16_t ScreePlotMode = 0;
std::int32_t ScreeEigenvalueCount = 0;
std::vector<double> ScreeEigenvalues;
std::int16_t LinePlotCaseMode = 0;
std::vector<std::int32_t> LinePlotCaseFlags;
