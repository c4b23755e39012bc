// rt_stop: the stop with a text of the run-time library.
#include "platform/run_time_stop.h"

#include <cstdlib>

namespace zav {

void rt_stop(Console& console, UnitTable& units, std::string_view text) {
  if (!text.empty()) console.write_line(text);
  units.close_all();
  units.remove_private_dir();
  std::exit(1);
}

}  // namespace zav
