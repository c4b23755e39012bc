// Test support: the LM test's tables of a report read back, for the
// categorical runs' LM tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zav {

// A row of a table: the item's label ("E2,E1", with several groups
// "2,E2,E1"; "CONSTR: 1" for a constraint) and its chi-square (for a
// stepwise row the cumulative one).
struct LmEntry {
  std::string label;
  double chi = 0.0;
};

inline std::vector<std::string> lm_tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  return t;
}

// The rows that follow the first line starting with `heading` after line
// `from`: those whose first token is their running number, read from token
// `first` on, up to the first line that is none after a row. A label token
// that ends in ',' (a group number) or is "CONSTR:" joins the next one.
inline std::vector<LmEntry> lm_table(const std::vector<std::string>& out, const std::string& heading,
                                     std::size_t from = 0, std::size_t first = 1) {
  std::vector<LmEntry> rows;
  std::size_t k = from;
  while (k < out.size() && out[k].rfind(heading, 0) != 0) ++k;
  for (++k; k < out.size(); ++k) {
    const std::vector<std::string> t = lm_tokens(out[k]);
    if (t.size() <= first + 1 || t[0] != std::to_string(rows.size() + 1)) {
      if (!rows.empty()) break;
      continue;
    }
    std::size_t at = first;
    std::string label = t[at++];
    if ((label.back() == ',' || label == "CONSTR:") && at < t.size())
      label += (label == "CONSTR:" ? " " : "") + t[at++];
    if (at >= t.size()) break;
    rows.push_back({label, std::atof(t[at].c_str())});
  }
  return rows;
}

// The ordered univariate LM table: label to chi-square.
inline std::map<std::string, double> lm_univariate(const std::vector<std::string>& out) {
  std::map<std::string, double> m;
  for (const LmEntry& e : lm_table(out, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3)) m[e.label] = e.chi;
  return m;
}

// The first stage of the multivariate LM test by the simultaneous process.
inline std::vector<LmEntry> lm_steps(const std::vector<std::string>& out) {
  return lm_table(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
}

// The LM test of the equality constraints: the univariate rows and the
// stepwise ones.
inline std::vector<LmEntry> lm_constraints(const std::vector<std::string>& out) {
  return lm_table(out, "           UNIVARIATE TEST STATISTICS:");
}
inline std::vector<LmEntry> lm_constraint_steps(const std::vector<std::string>& out) {
  std::size_t k = 0;
  while (k < out.size() && out[k] != "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)") ++k;
  return lm_table(out, "  STEP  PARAMETER   CHI-SQUARE", k);
}

// Every row of `want` in `got` by its label, its chi-square within
// 1.5e-3; with `steps` the rows in their order (a step `want` leaves
// unlabelled is a tie between candidates that complete the same span: its
// chi-square alone), and no more of them when `all`.
inline void expect_lm_entries(const std::vector<LmEntry>& got, const std::vector<LmEntry>& want, bool steps,
                              bool all) {
  if (steps) {
    ASSERT_GE(got.size(), want.size());
    if (all) {
      EXPECT_EQ(got.size(), want.size());
    }
    for (std::size_t k = 0; k < want.size(); ++k) {
      if (!want[k].label.empty()) {
        EXPECT_EQ(got[k].label, want[k].label) << k;
      }
      EXPECT_NEAR(got[k].chi, want[k].chi, 1.5e-3) << want[k].label;
    }
    return;
  }
  std::map<std::string, double> rows;
  for (const LmEntry& e : got) rows[e.label] = e.chi;
  for (const LmEntry& e : want) {
    ASSERT_EQ(rows.count(e.label), 1u) << e.label;
    EXPECT_NEAR(rows[e.label], e.chi, 1.5e-3) << e.label;
  }
}

}  // namespace zav
