// The run-time library's stop with a text: the engine ends at once. Used
// where a routine has no way back to its caller (the constraint
// optimizer's dimension checks).
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/units.h"

namespace zav {

// Writes `text` to the window, closes every open unit with KEEP (so the
// report, the interface file and the data file hold what was written),
// removes the private folder and ends the process with status 1.
[[noreturn]] void rt_stop(Console& console, UnitTable& units, std::string_view text);

}  // namespace zav
