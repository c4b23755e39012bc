// What the LM tests of generated models check in zavcalc's report: an LM
// test's chi-square and change printed with three decimals, the ordered
// univariate tables and the tables of released constraints with their
// forward steps, and the twelve cases of the Q letter's models.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"

namespace zav::testing {

// A number the run does not form (a constraint not tested, no statistic).
const double kNone = NAN;

// An LM test's printed chi-square and change (a constraint's label "").
struct LmTest {
  const char* label;
  double chi, change;
};

// A value printed with three decimals against the reference's.
inline void expect_printed(double got, double want) {
  EXPECT_NEAR(got, want, 1.5e-3 + 1e-6 * std::fabs(want));
}

// The univariate tests of the first ordered table, the normal-theory one:
// after each parameter's label its chi-square, probability, Hancock's
// probability and change.
inline void expect_univariate(const std::vector<std::string>& out, const std::vector<LmTest>& tests) {
  const int ordered = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
  ASSERT_GE(ordered, 0);
  for (const LmTest& t : tests) {
    SCOPED_TRACE(t.label);
    std::vector<double> row;
    const std::string label = std::string(" ") + t.label + " ";
    for (std::size_t k = static_cast<std::size_t>(ordered); k < out.size() && row.empty(); ++k)
      if (const std::size_t at = out[k].find(label); at != std::string::npos)
        row = numbers_of(out[k].substr(at + label.size()));
    ASSERT_GE(row.size(), 4u);
    expect_printed(row[0], t.chi);
    expect_printed(row[3], t.change);
  }
}

// The constraint table after `heading`, to the next solution's heading:
// each constraint's row (NO, CONSTR, chi-square, probability, change;
// empty when it is not tested) and each forward step's (STEP, CONSTR,
// chi-square, D.F., probability, increment, probability).
inline void constraint_table(const std::vector<std::string>& out, const std::string& heading,
                             std::vector<std::vector<double>>& rows,
                             std::vector<std::vector<double>>& steps) {
  const int at = find_prefix(out, heading);
  ASSERT_GE(at, 0) << heading;
  const int univariate = find_prefix(out, "           UNIVARIATE TEST STATISTICS:", at);
  ASSERT_GE(univariate, 0);
  // A step whose chi-square overflows its field prints one number fewer:
  // every line after the steps' heading is a step.
  bool stepwise = false;
  for (std::size_t k = static_cast<std::size_t>(univariate); k < out.size(); ++k) {
    if (out[k].rfind("  LEAST SQUARES SOLUTION", 0) == 0 || out[k].rfind("  MAXIMUM LIKELIHOOD", 0) == 0)
      break;
    stepwise = stepwise || out[k].find("CUMULATIVE MULTIVARIATE STATISTICS") != std::string::npos;
    if (out[k].find("CONSTR:") == std::string::npos) continue;
    if (out[k].find("NOT TESTED DUE TO NUMERICAL PROBLEMS.") != std::string::npos) {
      rows.emplace_back();
      continue;
    }
    std::vector<double> v = numbers_of(out[k]);
    (v.size() == 5 && !stepwise ? rows : steps).push_back(v);
  }
}

// The constraint table after `heading` against the reference's tests (a
// NaN chi-square: not tested) and, when given, its first forward steps'
// cumulative chi-squares.
inline void expect_constraint_tests(const std::vector<std::string>& out, const std::string& heading,
                                    const std::vector<LmTest>& want, const std::vector<double>& want_steps) {
  std::vector<std::vector<double>> rows, steps;
  constraint_table(out, heading, rows, steps);
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    SCOPED_TRACE(j + 1);
    if (std::isnan(want[j].chi)) {
      EXPECT_TRUE(rows[j].empty());
      continue;
    }
    ASSERT_EQ(rows[j].size(), 5u);
    expect_printed(rows[j][2], want[j].chi);
    expect_printed(rows[j][4], want[j].change);
  }
  ASSERT_GE(steps.size(), want_steps.size());
  for (std::size_t j = 0; j < want_steps.size(); ++j) expect_printed(steps[j][2], want_steps[j]);
}

// Each constraint's printed test against the reference's (NaN: not
// tested).
inline void expect_constraints(const std::vector<std::vector<double>>& rows,
                               const std::vector<LmTest>& want) {
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    SCOPED_TRACE(j + 1);
    if (std::isnan(want[j].chi)) {
      EXPECT_TRUE(rows[j].empty());
      continue;
    }
    ASSERT_EQ(rows[j].size(), 5u);
    expect_printed(rows[j][2], want[j].chi);
    expect_printed(rows[j][4], want[j].change);
  }
}

// Twelve cases of four variables for the Q letter's models.
const char kF25Cases[] =
    "5 5 2 7\n7 6 3 7\n5 6 4 7\n4 3 3 5\n5 8 5 6\n4 5 4 7\n5 4 3 9\n7 8 6 8\n5 3 3 4\n7 7 4 7\n"
    "5 3 2 4\n4 5 5 7\n";

// One run's LM tables against the reference: the candidates' normal-theory
// tests, each generated constraint's test released (robust: the robust
// one; none: the form generates none) and, with the significant
// candidates held, the robust test's rows (NaN: not tested) and its first
// forward steps (held none: none significant, so no robust test). A GLS
// run's released table reads on into the tables after it, so only its
// first rows are checked there.
inline void expect_lm_tables(const std::vector<std::string>& out, bool robust,
                             const std::vector<LmTest>& normal, const std::vector<LmTest>& released,
                             const std::vector<LmTest>& held, const std::vector<double>& steps) {
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  if (!normal.empty()) expect_univariate(out, normal);
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "held" : "released");
    if (holding && held.empty()) {
      if (robust) {
        EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"), 0);
      }
      continue;
    }
    if (!holding && released.empty()) continue;
    std::vector<std::vector<double>> rows, taken;
    constraint_table(out,
                     holding  ? "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"
                     : robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                              : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                     rows, taken);
    const std::vector<LmTest>& want = holding ? held : released;
    ASSERT_GE(rows.size(), want.size());
    if (holding) {
      EXPECT_EQ(rows.size(), want.size());
    }
    for (std::size_t j = 0; j < want.size(); ++j) {
      SCOPED_TRACE(j + 1);
      if (std::isnan(want[j].chi)) {
        EXPECT_TRUE(rows[j].empty());
        continue;
      }
      ASSERT_EQ(rows[j].size(), 5u);
      expect_printed(rows[j][2], want[j].chi);
      expect_printed(rows[j][4], want[j].change);
    }
    if (!holding) continue;
    ASSERT_GE(taken.size(), steps.size());
    for (std::size_t j = 0; j < steps.size(); ++j) expect_printed(taken[j][2], steps[j]);
  }
}

}  // namespace zav::testing
