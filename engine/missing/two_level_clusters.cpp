// The clusters of a two-level ML pair as its report and its estimation
// see them: the table of cluster sizes (LVPRINT) and the joint order of
// the within and between variables (LVPREP1).
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "platform/edits.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// A line of the cluster table: to the interface file, then the listing.
void table_line(Run& run, const std::string& line, bool listing_first = false) {
  const bool zvi = interface_on(run);
  if (listing_first) report(run, line);
  if (zvi) zvi_line(run, line);
  if (!listing_first) report(run, line);
}

}  // namespace

void LVPRINT(Run& run, const std::vector<int>& sizes, const std::vector<std::int32_t>& ids) {
  const int G = static_cast<int>(sizes.size());
  if (interface_on(run)) zvi_header(run, "TABLE OF CLUSTER SIZES", "C132", -1, 1);
  table_line(run, "");
  table_line(run, "");
  table_line(run, " FOR ZAVEZED-LIANG MAXIMUM LIKELIHOOD ANALYSIS, THERE ARE" + edit_I(G, 4) + " CLUSTERS.");
  table_line(run, " CLUSTERS ARE DETERMINED BY VARIABLE" + edit_I(run.ClusterVariable, 4));
  table_line(run, "");
  table_line(run, " SIZE (S)    CLUSTER ID WITH SIZE S");
  table_line(run, "");
  // One entry for each run of equal sizes, ten identifiers a line.
  long long total = 0;
  for (int j = 0; j < G;) {
    int k = j;
    while (k + 1 < G && sizes[k + 1] == sizes[j]) ++k;
    total += static_cast<long long>(k - j + 1) * sizes[j];
    for (int first = j; first <= k; first += 10) {
      std::string line = first == j ? edit_I(sizes[j], 9) : std::string(9, ' ');
      for (int c = first; c <= std::min(first + 9, k); ++c) line += edit_I(ids[c], 7);
      table_line(run, line);
    }
    j = k + 1;
  }
  const double average = G > 0 ? static_cast<double>(total) / G : 0.0;
  table_line(run, "", true);
  table_line(run, " AVERAGE CLUSTER SIZE IS" + edit_F(average, 10, 3), true);
  table_line(run, "", true);
}

bool LVPREP1(Run& run, const std::vector<int>& within, const std::vector<int>& between, JointOrder& out) {
  const int pw = static_cast<int>(within.size()), p = static_cast<int>(between.size());
  out.order = within;
  out.map.assign(static_cast<std::size_t>(pw), 0);
  for (int a = 1; a <= p; ++a) {
    const int v = between[static_cast<std::size_t>(a) - 1];
    const auto at = std::find(within.begin(), within.end(), v);
    if (at != within.end()) {
      out.map[static_cast<std::size_t>(at - within.begin())] = a;
    } else if (static_cast<int>(out.order.size()) < p) {
      out.order.push_back(v);
      out.map.push_back(a);
    } else {
      // The appended between-only variables would outgrow the between
      // list: some within variable is not in it.
      if (SHOWMSG(run, 1, 123)) {
        report_blank(run);
        report(run, std::string(" *** ERROR *** SOME VARIABLES IN THE WITHIN-MODEL ARE") +
                        " NOT IN THE BETWEEN-MODEL.");
      }
      run.NERR += 1;
      return false;
    }
  }
  out.permuted = false;
  for (std::size_t k = 0; k < out.map.size(); ++k)
    if (out.map[k] != static_cast<int>(k) + 1) out.permuted = true;
  return true;
}

}  // namespace zav
