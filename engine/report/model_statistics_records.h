// ZVIOUT: the model-statistics records of one method (14 integers, 20 tail
// probabilities, 83 statistics in the slot order of the statistic-name
// tables), to the interface file or to the technical data file.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// The 14 integers of the record; slot 1 is `method`.
void model_statistics_integers(const Run& run, int method, std::int32_t out[kStatisticIntegers]);

// ZVIOUT(unit, method): clears the statistics below 1E-99 in the store
// (all but the seven held outside the block), then writes the three
// records: with section and type lines and 13-character fields of 5
// significant digits when `unit` is the interface unit; otherwise in the
// technical-data form (I8 integers on one line, F12.5 probabilities 10 a
// line, statistics 10 a line as a blank and G11.5).
void ZVIOUT(Run& run, int unit, int method);

}  // namespace zav
