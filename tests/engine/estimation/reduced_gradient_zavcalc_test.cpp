// OP=REDUCED seen from zavcalc: the reduced-gradient elimination gives the
// solution of the bordered information matrix, and dependent constraints
// end the job before any estimation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

class ReducedGradientRun : public Zavcalc {
 protected:
  // The exit status is `status`: 1 when the estimation stops on an error.
  std::vector<std::string> job(const std::string& text, Result* result = nullptr, int status = 0) {
    write("m.zav", text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, status) << r.out;
    if (result != nullptr) *result = r;
    return lines("m.out");
  }
  // The free parameters and their standard errors of the technical data
  // file's last block.
  std::vector<double> technical_values() {
    const auto tec = lines("case.tec");
    int block = -1;
    for (int k = find_prefix(tec, "ANALYSIS USING METHOD"); k >= 0;
         k = find_prefix(tec, "ANALYSIS USING METHOD", k + 1))
      block = k;
    std::vector<double> values;
    if (block < 0) return values;
    for (std::size_t i = static_cast<std::size_t>(block) + 1; i < tec.size(); ++i) {
      if (tec[i].find('D') == std::string::npos) continue;
      std::string line = tec[i];
      std::replace(line.begin(), line.end(), 'D', 'E');
      for (double v : numbers_of(line)) values.push_back(v);
    }
    return values;
  }
};

std::string constrained(bool reduced) {
  std::string text =
      edit(slurp("hs9_cov.zav"), "/TECHNICAL\n CONVERGENCE=0.000001;",
           std::string("/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/TECHNICAL\n CONVERGENCE=0.000001;") +
               (reduced ? " OP=REDUCED;" : ""));
  return edit(text, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
}

// The equal loadings of V2 and V3: 0.584479 (SE 0.056991), chi-square
// 87.6782 on 25 df, as the bordered matrix gives them; every estimate and
// standard error of the two runs agree.
TEST_F(ReducedGradientRun, GivesTheBorderedSolution) {
  Result r;
  const auto out = job(constrained(true), &r);
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(chi)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], 87.6782, 0.6e-3);
  EXPECT_EQ(v[1], 25.0);
  // The last progress line: F = 87.6782 / 300.
  std::string last;
  std::istringstream console(r.out);
  for (std::string line; std::getline(console, line);)
    if (line.rfind(" Iteration :", 0) == 0) last = line;
  EXPECT_GE(last.size(), 6u);
  EXPECT_EQ(last.substr(last.size() - 6), ".29226") << last;
  const auto reduced = technical_values();
  ASSERT_EQ(reduced.size(), 2 * 21u + 9 + 12);
  // Parameter order: the three factor covariances and nine E variances, then
  // the nine loadings (V2, V3 the 14th and 15th).
  EXPECT_NEAR(reduced[13], 0.584479, 1e-6);
  EXPECT_NEAR(reduced[14], 0.584479, 1e-6);
  EXPECT_NEAR(reduced[21 + 13], 0.056991, 1e-6);
  EXPECT_NEAR(reduced[21 + 14], 0.056991, 1e-6);
  job(constrained(false));
  const auto bordered = technical_values();
  ASSERT_EQ(bordered.size(), reduced.size());
  for (std::size_t i = 0; i < 42; ++i) EXPECT_NEAR(reduced[i], bordered[i], 1e-6) << i;
}

// The constraint twice: the elimination finds no second pivot.
TEST_F(ReducedGradientRun, DependentConstraintsStopTheJob) {
  const auto out = job(
      edit(constrained(true), "(V2,F1)-(V3,F1)=0;", "(V2,F1)-(V3,F1)=0;\n 2(V2,F1)-2(V3,F1)=0;"), nullptr, 1);
  const int at =
      find_line(out, " *** ERROR *** REDUCED GRADIENT METHOD CANNOT BE USED DUE TO TOLERANCE PROBLEMS.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[static_cast<std::size_t>(at) - 1], "");
  EXPECT_LT(find_prefix(out, "  GOODNESS OF FIT SUMMARY"), 0);
}

}  // namespace
}  // namespace zav::testing
