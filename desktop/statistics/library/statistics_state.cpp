// The application's statistics state.
#include "statistics/library/statistics_state.h"

namespace {

// Gives every caller one shared state: the installed object if there is one, else a static built
// on first use; an installed object is borrowed and must outlive its use.
StatisticsState* installed_state = nullptr;

StatisticsState& default_state() {
  static StatisticsState state;
  return state;
}

}  // namespace

StatisticsState& statistics_state() { return installed_state ? *installed_state : default_state(); }

void install_statistics_state(StatisticsState* state) { installed_state = state; }

std::time_t statistics_time() {
  const StatisticsState& s = statistics_state();
  return s.clock ? s.clock() : std::time(nullptr);
}
