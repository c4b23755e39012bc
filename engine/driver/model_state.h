// The model state kept between the driver's estimation passes.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// Saves (true) or restores (false) the model state on a scratch unit.
void RECMOD(Run& run, bool save, int unit, std::int32_t* work, int nwords);

}  // namespace zav
