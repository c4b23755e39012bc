// The lines that say a capability is not in this version.
#include <string>

#include "base/base.h"

namespace zav {

// The form picks only the wording and whether a blank line comes first, while fatal alone decides
// the outcome.
void not_available(Run& run, std::string_view capability, Unavailable form, bool fatal) {
  const std::string what(capability);
  switch (form) {
    case Unavailable::Note:
      report_blank(run);
      report(run, " *** NOTE *** " + what + " IS NOT AVAILABLE IN THIS VERSION.");
      break;
    case Unavailable::Plain:
      report(run, " *** " + what + " IS NOT AVAILABLE IN THIS VERSION.");
      break;
    case Unavailable::NotBuilt:
      report_blank(run);
      report(run, " " + what + " IS NOT BUILT YET IN THIS ENGINE.");
      break;
  }
  // A call that is not fatal just prints, so NERR and RouteRefused keep whatever earlier calls
  // left in them.
  if (fatal) {
    run.NERR += 1;
    run.RouteRefused = true;
  }
}

}  // namespace zav
