// The error parameters of a correlation structure: those the implied-
// moment routine solves for, so that each dependent V's implied variance
// holds its target.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// INNFIX: for each dependent V of the current group, its error parameter is
// a free error path coefficient (through GETED) or else the free variance
// of that E, or, for a V whose only predictor is one dependent F, the free
// variance of that F's D. X, STATUS, VALUES and PMIN are the group's
// slices (group positions from 1) of the estimates, status codes, a
// per-parameter vector and the lower bounds; PACKED a packed symmetric
// matrix over the group's parameters. MODE 0: STATUS -20, or 21 for an
// error variance at or below its lower bound; 1: as 0 and PACKED's
// diagonal element 1.0E-20; 2: VALUES -1.0; 3: VALUES 0.0; 9: STATUS[0]
// receives NDV less the number of V's with an error parameter.
void INNFIX(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            const double* X, std::int32_t* STATUS, double* PACKED, double* VALUES, const float* PMIN,
            int MODE);

}  // namespace zav
