// OP=REDUCED seen from zavcalc: the reduced-gradient elimination gives the
// solution of the bordered information matrix, with the LS chi-square and
// the robust statistics of that solution, in one group and several (also
// under case-robust weighting and, by MISSING=ML, of incomplete data), and
// dependent constraints end the job before any estimation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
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
  // The free parameters and their standard errors (then the further
  // values of the block) of each block of the technical data file, one
  // block per group.
  std::vector<std::vector<double>> technical_blocks() {
    const auto tec = lines("case.tec");
    std::vector<std::vector<double>> blocks;
    for (const std::string& text : tec) {
      if (text.rfind("ANALYSIS USING METHOD", 0) == 0) {
        blocks.emplace_back();
        continue;
      }
      if (blocks.empty() || text.find('D') == std::string::npos) continue;
      std::string line = text;
      std::replace(line.begin(), line.end(), 'D', 'E');
      for (double v : numbers_of(line)) blocks.back().push_back(v);
    }
    return blocks;
  }
  // Those of the last block.
  std::vector<double> technical_values() {
    const auto blocks = technical_blocks();
    return blocks.empty() ? std::vector<double>{} : blocks.back();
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

// hs9_cfa.zav (raw data; or `file`) by `method` with (V2,F1) = (V3,F1)
// under OP=REDUCED and the further `specifications`, its technical data
// file requested.
std::string tied_raw(const std::string& method, const std::string& specifications = "",
                     const char* file = "hs9_cfa.zav") {
  std::string text = edit(slurp(file), " METHOD=ML;", " METHOD=" + method + ";");
  if (!specifications.empty())
    text = edit(text, " ANALYSIS=COVARIANCE;", " ANALYSIS=COVARIANCE; " + specifications);
  text = edit(text, "/TECHNICAL\n CONVERGENCE=0.000001;",
              "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/TECHNICAL\n CONVERGENCE=0.000001; OP=REDUCED;");
  return edit(text, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
}

// hs9_halves_gvf.zav (the loadings equal across the halves) by `method`
// in both groups under OP=REDUCED.
std::string halves_by(const std::string& method) {
  std::string text = slurp("hs9_halves_gvf.zav");
  for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=" + method + ";");
  text = edit(text, "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; OP=REDUCED;");
  return edit(text, "/END\n", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END\n");
}

struct ReducedCase {
  const char* name;
  std::string (*text)();
  double chi;  // the printed CHI-SQUARE (3 decimals)
  int df;
  double scaled;  // the Satorra-Zavezed scaled statistic (4 decimals), or NAN
  // The estimates of each group's block: the factor variances and
  // covariances, E1 .. E9, the loadings of V1 .. V9.
  std::vector<std::vector<double>> estimates;
  // The lines of the chi-square and of the scaled statistic (whose
  // printed decimals set the tolerance; a df on the line is checked).
  const char* chi_line = "  CHI-SQUARE =";
  const char* scaled_line = "  SATORRA-ZAVEZED SCALED CHI-SQUARE =";
  double scaled_tolerance = 0.6e-4;
};

void PrintTo(const ReducedCase& c, std::ostream* os) { *os << c.name; }

class ReducedGradientCases : public ReducedGradientRun, public ::testing::WithParamInterface<ReducedCase> {};

// Every value from reduced_gradient_reference.py (its mode in each row):
// the fit minimised over the parameters that remain when the tied ones
// share one value. LsChiSquare: the LS chi-square (the ML value at the LS
// estimates less its one-step improvement) takes the gradient over all
// the parameters with the swept matrix over all of them (the reduced
// gradient with it gave 82.243). MlRobust, MlRobustHalves: the robust
// statistics of the ML fit (none were printed). LsHalves: the ML evaluation of the LS fit
// held the estimates to bounds still in the pivot order (group 1's E2 at
// 1.000), and its chi-square too took the reduced gradient (76.817).
// CaseRobust: the case-robust statistics under CROBUST= (refused with a
// note). MissingMl: MISSING=ML with its corrected statistics (the whole
// estimation was refused; the reduced step now searches on -2 ln L and
// follows each step with the expectation step).
TEST_P(ReducedGradientCases, AgreeWithTheConstrainedFit) {
  const ReducedCase& c = GetParam();
  for (const char* data : {"hs9.dat", "hs9_odd.dat", "hs9_even.dat", "hs9_miss7.dat"})
    write(data, slurp(data));
  const auto out = job(c.text());
  const int chi = find_prefix(out, c.chi_line);
  ASSERT_GE(chi, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(chi)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], c.chi, 0.6e-3);
  EXPECT_EQ(v[1], c.df);
  const int scaled = find_prefix(out, c.scaled_line);
  if (std::isnan(c.scaled)) {
    EXPECT_LT(scaled, 0);
  } else {
    ASSERT_GE(scaled, 0);
    const auto s = numbers_of(out[static_cast<std::size_t>(scaled)]);
    ASSERT_GE(s.size(), 1u);
    EXPECT_NEAR(s[0], c.scaled, c.scaled_tolerance);
    if (s.size() >= 2) {
      EXPECT_EQ(s[1], c.df);
    }
  }
  const auto blocks = technical_blocks();
  ASSERT_EQ(blocks.size(), c.estimates.size());
  for (std::size_t g = 0; g < blocks.size(); ++g) {
    const std::vector<double>& want = c.estimates[g];
    ASSERT_GE(blocks[g].size(), 2 * want.size()) << g;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(blocks[g][i], want[i], 2e-5) << g << " " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReducedGradientCases,
    ::testing::Values(
        // mode ls
        ReducedCase{"LsChiSquare",
                    [] { return tied_raw("LS"); },
                    85.598392,
                    25,
                    NAN,
                    {{0.434499, 0.461110, 0.291514, 0.412459, 1.082602, 0.975327, 0.340517,
                      0.533718, 0.312900, 0.949431, 0.625250, 0.263856, 0.974905, 0.551169,
                      0.551169, 1.007298, 1.063767, 0.942044, 0.487495, 0.632566, 0.868637}}},
        // mode ml-robust
        ReducedCase{"MlRobust",
                    [] { return tied_raw("ML,ROBUST"); },
                    87.678249,
                    25,
                    84.858353,
                    {{0.464729, 0.464061, 0.282030, 0.550601, 1.117535, 0.880192, 0.372497,
                      0.447582, 0.357425, 0.800445, 0.485403, 0.571822, 0.901275, 0.584479,
                      0.584479, 0.991297, 1.103511, 0.918108, 0.621803, 0.734838, 0.668256}}},
        // mode ls-halves
        ReducedCase{"LsHalves",
                    [] { return halves_by("LS"); },
                    112.934795,
                    54,
                    NAN,
                    {{0.366082, 0.430025, 0.398580, 0.256074, 1.280973, 0.985393, 0.324070,
                      0.586118, 0.271375, 1.026261, 0.531891, 0.347322, 1.067207, 0.536040,
                      0.663978, 1.066819, 1.121323, 1.001412, 0.479192, 0.613479, 0.821428},
                     {0.692194, 0.381837, 0.789114, 0.453372, 0.173453, 1.159871, 0.551248, 1.005256,
                      0.830705, 0.357566, 0.504708, 0.340100, 0.854499, 0.709716, 0.229263, 1.067207,
                      0.536040, 0.663978, 1.066819, 1.121323, 1.001412, 0.479192, 0.613479, 0.821428}}},
        // mode ml-robust-halves
        ReducedCase{"MlRobustHalves",
                    [] { return halves_by("ML,ROBUST"); },
                    115.052856,
                    54,
                    112.496483,
                    {{0.430953, 0.399838, 0.385898, 0.434635, 1.251299, 0.963032, 0.376990,
                      0.480419, 0.317688, 0.843194, 0.415189, 0.632291, 0.979898, 0.540427,
                      0.694842, 1.047514, 1.166008, 0.973972, 0.600921, 0.709772, 0.641980},
                     {0.727986, 0.393468, 0.790849, 0.478401, 0.167561, 1.148789, 0.640847, 1.011846,
                      0.768664, 0.375730, 0.424798, 0.391006, 0.752337, 0.553136, 0.519908, 0.979898,
                      0.540427, 0.694842, 1.047514, 1.166008, 0.973972, 0.600921, 0.709772, 0.641980}}},
        // mode crobust
        ReducedCase{"CaseRobust",
                    [] { return tied_raw("ML", "CROBUST=2.0,1.25;"); },
                    91.855445,
                    25,
                    83.996212,
                    {{0.473750, 0.414262, 0.281399, 0.497614, 1.115775, 0.895305, 0.371778,
                      0.431345, 0.341021, 0.764370, 0.412852, 0.593346, 0.912457, 0.562777,
                      0.562777, 0.969195, 1.100239, 0.898549, 0.643735, 0.728501, 0.625200}},
                    "  CHI-SQUARE =",
                    "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)",
                    0.6e-3},
        // mode missing-ml
        ReducedCase{"MissingMl",
                    [] { return tied_raw("ML,ROBUST", "", "hs9_cfa_mlmiss.zav"); },
                    82.910658,
                    25,
                    81.055208,
                    {{0.489377, 0.444049, 0.275743, 0.468558, 1.118442, 0.894870, 0.385643,
                      0.462082, 0.345787, 0.791734, 0.446205, 0.579113, 0.918996, 0.572840,
                      0.572840, 0.982355, 1.093715, 0.922264, 0.625624, 0.758800, 0.672171}},
                    "  LIKELIHOOD RATIO CHI-SQUARE =",
                    "  SCALED CHI-SQUARE (YUAN-ZAVEZED)",
                    0.6e-3}),
    [](const ::testing::TestParamInfo<ReducedCase>& info) { return std::string(info.param.name); });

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
