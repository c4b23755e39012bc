// The hs9 halves (hs9_odd.dat, hs9_even.dat) as two groups of
// hs9_halves_gvf.zav, run by zavcalc with each group's own method and
// weighting, and the interface file's records the robust tests read.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"

namespace zav::testing {

// The values of every record named `name` of the interface file, in order.
inline std::vector<std::vector<double>> zvi_records(const std::vector<std::string>& zvi,
                                                    const std::string& name) {
  std::vector<std::vector<double>> out;
  for (int at = find_line(zvi, name); at >= 0 && at + 2 < static_cast<int>(zvi.size());
       at = find_line(zvi, name, at + 1)) {
    std::istringstream in(zvi[static_cast<std::size_t>(at) + 2]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// An interface file's last model statistics and its groups' robust
// standard errors.
struct RunRecords {
  std::vector<double> stats;
  std::vector<std::vector<double>> se;
};

inline RunRecords run_records(const std::vector<std::string>& zvi) {
  RunRecords r;
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  if (!stats.empty()) r.stats = stats.back();
  r.se = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  return r;
}

// The engine's order of a group's parameters as the script's positions:
// the factor covariances (with the variances, packed by rows, when free),
// the error variances, the loadings.
inline std::vector<std::size_t> engine_order(bool free_variances) {
  if (!free_variances) return {18, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  return {9, 21, 10, 22, 23, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 1, 2, 3, 4, 5, 6, 7, 8};
}

// hs9_halves_gvf.zav by `method` with each group's own `weighting` (none
// when empty), on a line of its own after its MATRIX=, and ZVI; without `equal_loadings`
// the halves' models of their own (group 2's factor variances 1 as group
// 1's); `last_sections` go before the last /END. The report's lines.
class HalvesRun : public Zavcalc {
 protected:
  std::vector<std::string> run_halves(const std::string& method, const std::string& weighting,
                                      bool equal_loadings, const std::string& last_sections = "") {
    write("hs9_odd.dat", slurp("hs9_odd.dat"));
    write("hs9_even.dat", slurp("hs9_even.dat"));
    std::string text = slurp("hs9_halves_gvf.zav");
    const std::string matrix = " MATRIX=RAW;\n";
    int groups = 0;
    for (auto at = text.find(matrix); at != std::string::npos; at = text.find(matrix, at + matrix.size())) {
      if (!weighting.empty()) text.insert(at + matrix.size(), " " + weighting + "\n");
      ++groups;
    }
    EXPECT_EQ(groups, 2);
    for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=" + method + ";");
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
    if (!equal_loadings) {
      text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
      text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    }
    if (!last_sections.empty()) {
      const auto end = text.rfind("/END");
      EXPECT_NE(end, std::string::npos);
      if (end != std::string::npos) text.insert(end, last_sections);
    }
    write("m.zav", text);
    EXPECT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
    return lines("m.out");
  }
};

}  // namespace zav::testing
