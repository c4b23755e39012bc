// The one-group estimation seen from zavcalc, run as a user runs it: the
// progress lines on standard output, the entry's memory and determinant
// lines, the iteration limits, LS with its sandwich standard errors and
// its scale, several methods in one job, a fixed Beta value, a linear
// constraint, a singular input matrix, a refused distribution-free pass
// and start values from which no step can be taken.
//
// Estimates are read from the report printed with /PRINT DIGITS=6 and
// compared with independent fits; the tolerances are those of the in-process
// tests (1e-4 for estimates, 1e-3 for standard errors), widened to half a
// unit of the sixth decimal where the print is the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// The command file with the estimates printed to six decimals.
std::string six_digits(const std::string& text) {
  return edit(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
}

// The same command file with METHOD= `methods` (a record of its own, so that
// no record grows past column 80).
std::string with_methods(const std::string& text, const std::string& methods) {
  return edit(edit(text, " METHOD=ML;", ""), "/SPECIFICATIONS\n",
              "/SPECIFICATIONS\n METHOD=" + methods + ";\n");
}

// The runs of progress lines on standard output, each from its
// " Iteration :    1".
std::vector<std::vector<std::string>> progress_runs(const std::string& out) {
  std::vector<std::vector<std::string>> runs;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" Iteration :", 0) != 0) continue;
    if (line.rfind(" Iteration :    1 ", 0) == 0 || runs.empty()) runs.emplace_back();
    runs.back().push_back(line);
  }
  return runs;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The number of the last line that begins with `prefix` (the report of the
// last method of a job comes last).
double last_value(const std::vector<std::string>& lines, const std::string& prefix) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->rfind(prefix, 0) == 0) {
      std::istringstream in(it->substr(prefix.size()));
      double v = NAN;
      in >> v;
      return v;
    }
  return NAN;
}

class EstimationRun : public Zavcalc {
 protected:
  // Runs `text` as m.zav with the reference data at hand; the report's lines.
  // The exit status is `status`: 1 when the estimation stops on an error.
  std::vector<std::string> job(const std::string& text, Result* result = nullptr, int status = 0) {
    write("hs9.dat", slurp("hs9.dat"));
    write("poldem.dat", slurp("poldem.dat"));
    write("m.zav", text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, status) << r.out;
    if (result != nullptr) *result = r;
    return lines("m.out");
  }
};

// Checks 1 and 3: the progress lines of each run, the first (independence)
// and last (user's model) run's final values, the entry's lines.
struct ProgressCase {
  const char* file;
  const char* first_end;  // last line of the first run ends so
  const char* last_end;   // last line of the last run ends so
  const char* determinant;
};
const ProgressCase kProgress[] = {
    {"hs9_cov.zav", "Function :       3.05266", "Function :        .28341",
     "  DETERMINANT OF INPUT MATRIX IS   0.38334E+00"},
    {"poldem_sem.zav", "Function :       9.74205", "Function :        .50834",
     "  DETERMINANT OF INPUT MATRIX IS   0.16270E+05"},
    {"hs9_cfa_gls.zav", nullptr, "Function :        .25824",
     "  DETERMINANT OF INPUT MATRIX IS   0.38334E+00"},
};

TEST_F(EstimationRun, ProgressMemoryAndDeterminantLines) {
  for (const ProgressCase& c : kProgress) {
    SCOPED_TRACE(c.file);
    Result r;
    const auto out = job(slurp(c.file), &r);
    const auto runs = progress_runs(r.out);
    ASSERT_GE(runs.size(), 2u);
    for (const auto& run : runs)
      for (const auto& line : run) {
        ASSERT_EQ(line.size(), 42u) << line;
        EXPECT_EQ(line.substr(0, 13), " Iteration : ");
        EXPECT_EQ(line.substr(17, 12), " Function : ");
      }
    if (c.first_end != nullptr) {
      EXPECT_TRUE(ends_with(runs.front().back(), c.first_end)) << runs.front().back();
    }
    EXPECT_TRUE(ends_with(runs.back().back(), c.last_end)) << runs.back().back();

    const int det = find_line(out, c.determinant);
    ASSERT_GE(det, 1);
    EXPECT_EQ(out[det - 1], "");
    const int memory = find_prefix(out, "  3RD STAGE OF COMPUTATION REQUIRED ");
    ASSERT_GE(memory, 2);
    EXPECT_TRUE(ends_with(out[memory], " WORDS OF MEMORY.")) << out[memory];
    EXPECT_EQ(out[memory - 1], "");
    EXPECT_EQ(out[memory - 2], "");
    EXPECT_EQ(out[memory + 1], "  PROGRAM ALLOCATED   2000000 WORDS");
  }
}

// Check 2 (the reference values themselves are compared in
// tests/engine/reference): the raw data and their covariance matrix in
// /MATRIX give the same estimates and errors to the printed sixth decimal.
TEST_F(EstimationRun, RawDataAndMatrixAgree) {
  const auto raw = read_parameters(job(six_digits(slurp("hs9_cfa.zav"))));
  const auto matrix = read_parameters(job(six_digits(slurp("hs9_cov.zav"))));
  ASSERT_EQ(raw.size(), matrix.size());
  ASSERT_FALSE(raw.empty());
  for (const auto& [key, value] : raw) {
    SCOPED_TRACE(key);
    ASSERT_EQ(matrix.count(key), 1u);
    EXPECT_NEAR(matrix.at(key).estimate, value.estimate, 1.5e-6);
    if (value.se) {
      EXPECT_NEAR(matrix.at(key).se.value_or(NAN), *value.se, 1.5e-6);
    }
  }
}

// Check 4, ITER=5: the run stops after five iterations (four progress lines
// follow the start) and the report says that the limit was reached.
TEST_F(EstimationRun, IterationLimitOfFive) {
  Result r;
  const auto out =
      job(edit(slurp("hs9_cov.zav"), " CONVERGENCE=0.000001;", " CONVERGENCE=0.000001; ITER=5;"), &r);
  const auto runs = progress_runs(r.out);
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs.back().size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(runs.back()[i].substr(0, 17), " Iteration :    " + std::to_string(i + 1));
  EXPECT_GE(find_prefix(out, " **   5 ITERATIONS HAVE BEEN COMPLETED AND THE PROGRAM STOPPED."), 0);
}

// Check 4, ITER=0: no iteration at all; the estimates are the default start
// values. By the covariance section's rule "F1 TO F3 = *" starts the factor
// covariances at 0 (a start-value marker, and with it 1, only for a list of
// V's), so the defaults are, by hand from /MATRIX: loadings
// sqrt(S_ii / (1 + S_ii)), E variances S_ii times that factor, covariances 0.
// The chi-square is 300 F at those values, F computed in R from the same
// Sigma: ML log(det(Sigma)) + sum(diag(S %*% solve(Sigma))) - log(det(S)) - 9
// = 1.415938863; GLS 0.5 tr[((S - Sigma) S^-1)^2] = 5.27476278.
TEST_F(EstimationRun, NoIterationKeepsTheDefaults) {
  const struct {
    const char* method;
    double chi_square;
  } kMethods[] = {{"ML", 424.781659}, {"GLS", 1582.428834}};
  for (const auto& m : kMethods) {
    SCOPED_TRACE(m.method);
    Result r;
    const auto out = job(six_digits(with_methods(edit(slurp("hs9_cov.zav"), " CONVERGENCE=0.000001;",
                                                      " CONVERGENCE=0.000001; ITER=0;"),
                                                 m.method)),
                         &r);
    EXPECT_EQ(r.out.find("Iteration :"), std::string::npos);
    const auto p = read_parameters(out);
    const double loadings[3] = {0.759467, 0.762205, 0.749155};
    const double evars[3] = {1.035076, 1.056714, 0.958255};
    for (int v = 1; v <= 3; ++v) {
      expect_printed(p, "path:V" + std::to_string(v) + ",F1", loadings[v - 1], NAN, 1e-6);
      expect_printed(p, "variance:E" + std::to_string(v), evars[v - 1], NAN, 1e-6);
    }
    expect_printed(p, "covariance:F1,F2", 0.0);
    EXPECT_NEAR(last_value(out, "  CHI-SQUARE ="), m.chi_square, 0.0006);
  }
}

// Checks 5 and 6: LS against an independent LS fit, with the sandwich
// standard errors B M B (M the ML information at the LS estimates); with
// every input value times 100 the loadings and their errors grow by 10, the
// variances and theirs by 100, the factor covariance stays.
TEST_F(EstimationRun, LeastSquaresAndItsScale) {
  struct Row {
    const char* key;
    double estimate, se;
    int power;  // of 10 under the scale 100
  };
  const Row rows[] = {{"path:V1,F1", 0.977984, 0.087939, 1},
                      {"path:V2,F1", 0.489662, 0.082186, 1},
                      {"path:V3,F1", 0.615295, 0.077787, 1},
                      {"variance:E1", 0.406446, 0.139304, 2},
                      {"covariance:F1,F2", 0.429723, 0.065310, 0}};
  for (double scale : {1.0, 100.0}) {
    SCOPED_TRACE(scale);
    Result r;
    std::string text = six_digits(with_methods(slurp("hs9_cov.zav"), "LS"));
    if (scale != 1.0) text = scaled_matrix(text, scale);
    const auto out = job(text, &r);
    for (const Row& row : rows) {
      const double f = std::pow(std::sqrt(scale), row.power);
      expect_printed(read_parameters(out), row.key, row.estimate * f, row.se * f);
    }
    if (scale == 1.0) {
      // The ML evaluation at the LS estimates draws no progress line.
      const auto runs = progress_runs(r.out);
      ASSERT_EQ(runs.size(), 2u);
      EXPECT_TRUE(ends_with(runs.back().back(), "Function :        .24033")) << runs.back().back();
      EXPECT_NE(r.out.find(runs.back().back() + "\n ... ZAV is done ..."), std::string::npos) << r.out;
    }
  }
}

// Check 7: METHOD=LS,GLS,ML runs the three in order, each from the start
// values, and ends where ML alone ends.
TEST_F(EstimationRun, ThreeMethodsInOrder) {
  Result r;
  const auto three = read_parameters(job(six_digits(with_methods(slurp("hs9_cov.zav"), "LS,GLS,ML")), &r));
  const auto runs = progress_runs(r.out);
  ASSERT_GE(runs.size(), 3u);
  const char* ends[3] = {".24033", ".25824", ".28341"};
  for (int i = 0; i < 3; ++i) {
    const std::string& last = runs[runs.size() - 3 + i].back();
    EXPECT_TRUE(ends_with(last, std::string(" ") + ends[i])) << last;
  }
  // The ML tables come last, so they are the ones kept. Both are printed to
  // six decimals: 1.5e-6 allows a different rounding of the last one.
  const auto ml = read_parameters(job(six_digits(slurp("hs9_cov.zav"))));
  ASSERT_FALSE(ml.empty());
  for (const auto& [key, value] : ml) {
    SCOPED_TRACE(key);
    ASSERT_EQ(three.count(key), 1u);
    EXPECT_NEAR(three.at(key).estimate, value.estimate, 1.5e-6);
  }
}

// Check 8: a fixed Beta value, V5 = 1.2F3, under METHOD=LS,ML and ML alone:
// the reference estimates with the F3 loadings times 1.2 and the paths into
// F3 divided by it, and the reference chi-square.
TEST_F(EstimationRun, FixedBetaValueKeepsItsSign) {
  const std::string base = six_digits(edit(slurp("poldem_sem.zav"), " V5 = F3 + E5;", " V5 = 1.2F3 + E5;"));
  for (const char* methods : {"LS,ML", "ML"}) {
    SCOPED_TRACE(methods);
    const auto out = job(with_methods(base, methods));
    const auto p = read_parameters(out);
    expect_printed(p, "path:V5,F3", 1.2);
    expect_printed(p, "path:V6,F3", 1.422836);
    expect_printed(p, "path:V7,F3", 1.535415);
    expect_printed(p, "path:V8,F3", 1.519137);
    expect_printed(p, "path:F3,F1", 0.476947);
    expect_printed(p, "path:F3,F2", 0.697787);
    EXPECT_NEAR(last_value(out, "  CHI-SQUARE ="), 37.61688, 1e-4 * 37.61688);
  }
}

// Check 9: (V2,F1) - (V3,F1) = 0. An independent constrained fit gives both
// loadings 0.584479 with SE 0.056991 (the parameter block of
// [[H, c], [c', 0]]^-1) and the chi-square 87.6782, one more degree of
// freedom than without the constraint.
TEST_F(EstimationRun, EqualityConstraint) {
  Result r;
  const auto out = job(
      six_digits(edit(slurp("hs9_cov.zav"), "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/TECHNICAL")),
      &r);
  const auto p = read_parameters(out);
  expect_printed(p, "path:V2,F1", 0.584479, 0.056991);
  expect_printed(p, "path:V3,F1", 0.584479, 0.056991);
  EXPECT_NEAR(last_value(out, "  CHI-SQUARE ="), 87.6782, 1e-4 * 87.6782);
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =       87.678 BASED ON      25 DEGREES OF FREEDOM"), 0);
  const auto runs = progress_runs(r.out);
  ASSERT_FALSE(runs.empty());
  EXPECT_TRUE(ends_with(runs.back().back(), "Function :        .29226")) << runs.back().back();
}

// Check 10: a singular S. ML is aborted with the box, before the
// determinant line and any iteration; LS iterates.
TEST_F(EstimationRun, SingularInputMatrix) {
  const std::string text =
      "/TITLE\n Singular input matrix\n/SPECIFICATIONS\n VARIABLES=3; CASES=50; METHOD=ML;\n"
      " MATRIX=COVARIANCE; ANALYSIS=COVARIANCE;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n"
      " V3 = *F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n/MATRIX\n 1\n .5 1\n 1.5 1.5 3\n/END\n";
  const std::string stars = " " + std::string(78, '*'), side = " *" + std::string(76, ' ') + "*";
  const std::string box = " * COVARIANCE MATRIX HAS A NON-POSITIVE DETERMINANT.  ESTIMATION IS ABORTED.  *";
  for (const char* method : {"ML", "LS"}) {
    SCOPED_TRACE(method);
    Result r;
    // The aborted ML estimation ends the run with exit status 1.
    const auto out = job(edit(text, "METHOD=ML", std::string("METHOD=") + method), &r,
                         std::string(method) == "ML" ? 1 : 0);
    const int at = find_line(out, box);
    EXPECT_EQ(find_prefix(out, "  DETERMINANT OF INPUT MATRIX"), -1);
    if (std::string(method) == "ML") {
      ASSERT_GE(at, 4);
      EXPECT_EQ(out[at - 4], "");
      EXPECT_EQ(out[at - 3], "");
      EXPECT_EQ(out[at - 2], stars);
      EXPECT_EQ(out[at - 1], side);
      EXPECT_EQ(out[at + 1], side);
      EXPECT_EQ(out[at + 2], stars);
      EXPECT_EQ(r.out.find("Iteration :"), std::string::npos);
    } else {
      EXPECT_EQ(at, -1);
      EXPECT_EQ(progress_runs(r.out).size(), 2u);
    }
  }
}

// Check 11: METHOD=ML,AGLS on the first 40 cases of hs9.dat (fewer than its
// 45 moments): the AGLS pass is refused with the box; the ML results stand.
TEST_F(EstimationRun, DistributionFreePassRefusedForASmallSample) {
  std::istringstream data(slurp("hs9.dat"));
  std::string first40;
  std::string line;
  for (int i = 0; i < 40 && std::getline(data, line); ++i) first40 += line + "\n";
  write("hs9_40.dat", first40);
  const auto out = job(with_methods(
      edit(edit(slurp("hs9_cfa.zav"), "'hs9.dat'", "'hs9_40.dat'"), "CASES=301", "CASES=40"), "ML,AGLS"));
  const std::string in(15, ' ');
  const std::vector<std::string> box = {in + std::string(61, '*'),
                                        in + "*" + std::string(59, ' ') + "*",
                                        in + "*     ARBITRARY DISTRIBUTION THEORY ESTIMATION ABORTED.     *",
                                        in + "*  SAMPLE SIZE IS TOO SMALL TO YIELD MEANINGFUL ESTIMATES.  *",
                                        in + "*" + std::string(59, ' ') + "*",
                                        in + std::string(61, '*')};
  // The user's pass's box is the last one.
  int at = -1;
  for (int i = find_line(out, box[0]); i >= 0; i = find_line(out, box[0], i + 6)) at = i;
  ASSERT_GE(at, 2);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at - 2], "");
  for (std::size_t k = 0; k < box.size(); ++k) EXPECT_EQ(out[at + k], box[k]) << k;
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML"), 0);
  EXPECT_FALSE(std::isnan(last_value(out, "  CHI-SQUARE =")));
  for (const auto& l : out) EXPECT_EQ(l.find("*** ERROR ***"), std::string::npos) << l;
}

// Check 12: E1 TO E9 = -1*. The step's preparation clamps the variances to
// 0, Sigma is singular and no trial point can be evaluated.
TEST_F(EstimationRun, NoValidStepFromSingularStartValues) {
  Result r;
  const auto out = job(edit(slurp("hs9_cov.zav"), " E1 TO E9 = *;", " E1 TO E9 = -1*;"), &r, 1);
  const std::string in17(17, ' '), in15(15, ' ');
  const int warning = find_line(out, "*** WARNING *** YOU HAVE BAD START VALUES TO BEGIN WITH.");
  ASSERT_GE(warning, 0);
  EXPECT_EQ(out[warning + 1], in17 + "IF ABOVE MESSAGE APPEARS ON EVERY ITERATION,");
  EXPECT_EQ(out[warning + 2], in17 + "PLEASE PROVIDE BETTER START VALUES AND RE-RUN THE JOB.");
  const int error =
      find_line(out, " *** ERROR *** AT ITERATION   1 NO VALID STEP COULD BE CALCULATED.", warning);
  ASSERT_GT(error, warning);
  EXPECT_EQ(out[error + 1], in15 + "ZAV CANNOT PROCEED.  TRY DIFFERENT PARAMETER START VALUES.");
  EXPECT_EQ(out[error + 2], in15 + "BETTER START VALUES MAY BE GENERATED BY USING METHOD=LS");
  EXPECT_EQ(out[error + 3], in15 + "WITH RETEST.  SEE RETEST IN THE PRINT SECTION OF THE MANUAL.");
  // Only the independence pass iterated.
  const auto runs = progress_runs(r.out);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], std::vector<std::string>{" Iteration :    1 Function :       3.05266"});
}

// Check 13: MISSING=PAIR with V9 observed in the first case only: ERROR 18
// before the user's model iterates, and the job still ends normally.
TEST_F(EstimationRun, VariableObservedInOneCaseOnly) {
  std::istringstream data(slurp("hs9.dat"));
  std::string cases, line;
  for (int i = 0; std::getline(data, line); ++i) {
    if (i > 0) line = line.substr(0, line.find_last_of(' ')) + " *";
    cases += line + "\n";
  }
  write("hs9_v9.dat", cases);
  Result r;
  const auto out = job(edit(edit(slurp("hs9_cfa.zav"), "'hs9.dat'", "'hs9_v9.dat'"), " ANALYSIS=COVARIANCE;",
                            " ANALYSIS=COVARIANCE; MISSING=PAIR;"),
                       &r, 1);
  for (const auto& l : out)
    if (l.find("NOT BUILT YET") != std::string::npos ||
        l.find("NOT AVAILABLE IN THIS VERSION") != std::string::npos)
      GTEST_SKIP() << "waits for:" << l;
  const int error = find_line(out, " *** ERROR *** THE SAMPLE SIZE OF ONE OR MORE VARIABLES IS LESS THAN 2.");
  ASSERT_GE(error, 1);
  EXPECT_EQ(out[error - 1], "");
  EXPECT_LE(progress_runs(r.out).size(), 1u);
  EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos);
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[out.size() - 4].rfind("  today is ", 0), 0u);
  EXPECT_EQ(out.back().rfind("  Elapsed time = ", 0), 0u);
}

}  // namespace
}  // namespace zav::testing
