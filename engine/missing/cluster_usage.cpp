// The clusters a two-level ML run uses (MUCOUNT): the smallest clusters
// below the minimum size are left out, and two clusters may not share an
// identifier (the data must be sorted on the cluster variable).
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "platform/edits.h"

namespace zav {

int MUCOUNT(Run& run, const std::vector<int>& sizes, const std::vector<std::int32_t>& ids, int file_cases) {
  const int G = static_cast<int>(sizes.size());
  const int minimum = run.TECH.MINCLS;
  int dropped = 0, dropped_cases = 0;
  if (minimum > 1) {
    while (dropped < G && sizes[dropped] < minimum) dropped_cases += sizes[dropped++];
    if (dropped >= 1) {
      const std::string rule = "  " + std::string(77, '-');
      report_blank(run);
      report(run, rule);
      report(run, "  " + edit_I(dropped, 5) + " CLUSTERS OUT OF" + edit_I(G, 5) +
                      " ARE NOT USED BECAUSE THEIR SIZE IS LESS THAN" + edit_I(minimum, 4) + ".");
      report(run, "  THE CASES NOT USED ARE" + edit_count(dropped_cases, 6) + " OUT OF" +
                      edit_count(file_cases, 6) + ".");
      report(run, rule);
      if (dropped == G) run.NERR += 1;
    }
  }
  // Each identifier against the one before it in ascending order.
  std::vector<std::int32_t> sorted(ids);
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t k = 1; k < sorted.size(); ++k) {
    if (sorted[k] != sorted[k - 1]) continue;
    if (SHOWMSG(run, 1, 422)) {
      report_blank(run);
      report(run,
             " *** ERROR *** THERE ARE AT LEAST TWO DISTINCT CLUSTERS WITH ID" + edit_I(sorted[k], 7) + ".");
      report(run, std::string(15, ' ') + "USE ZAV FOR WINDOWS TO SORT THE DATA ON THE CLUSTER VARIABLE.");
    }
    run.NERR += 1;
  }
  return dropped;
}

}  // namespace zav
