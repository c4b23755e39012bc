// zavcalc's exit status: 1 when a job of the run stopped on an error during
// its estimation passes (the report says why, as before), else 0: after a
// finished run, after warnings and notes (an iteration limit reached, the
// sample-size box of a distribution-free pass), after the refusal of a
// route this version does not hold, and after an error of the input, which
// ends the job before its estimation.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string with(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ExitStatus : public Zavcalc {
 protected:
  void SetUp() override {
    Zavcalc::SetUp();
    write("hs9.dat", read_reference("hs9.dat"));
    const std::string all = read_reference("hs9.dat");
    std::size_t at = 0;
    for (int i = 0; i < 40; ++i) at = all.find('\n', at) + 1;
    write("h40.dat", all.substr(0, at));
  }
  static std::string read_reference(const std::string& name) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The report's lines and the exit status of `text` run as m.zav.
  int status_of(const std::string& text, std::vector<std::string>& out) {
    write("m.zav", text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    out = lines("m.out");
    return r.status;
  }
};

TEST_F(ExitStatus, OnlyAStoppedEstimationEndsTheRunWithStatusOne) {
  const std::string model = folded_reference("hs9_cfa.zav");
  const struct Case {
    const char* name;
    std::string text;
    int status;
    const char* line;  // a line of the report that says why, or ""
  } cases[] = {
      {"finished", model, 0, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"},
      {"iteration limit", with(model, "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; ITERATIONS=3;"), 0,
       " ** NOTE: DO NOT TRUST THIS OUTPUT.  ITERATIVE PROCESS HAS NOT CONVERGED.  MAXIMUM NUMBER OF "
       "ITERATIONS WAS REACHED. **"},
      {"input error", with(model, "METHOD=ML;", "METHOD=ML; BOGUS=3;"), 0,
       " *** ERROR IN SPECIFICATION SECTION"},
      {"route refused",
       with(with(with(model, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT; SE=EXACTOBS;"), "METHOD=ML;",
                 "METHOD=GLS;"),
            " V1 = *F1 + E1;", " V1 = *V999 + *F1 + E1;"),
       0, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE IN THIS VERSION."},
      {"no valid step", with(model, " E1 TO E9 = *;", " E1 TO E9 = -1*;"), 1,
       " *** ERROR *** AT ITERATION   1 NO VALID STEP COULD BE CALCULATED."},
      {"singular AGLS weight",
       with(with(with(model, "'hs9.dat'", "'h40.dat'"), "CASES=301; METHOD=ML;", "CASES=40; METHOD=ML,AGLS;"),
            "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; LI=NO;"),
       1, " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> out;
    EXPECT_EQ(status_of(c.text, out), c.status);
    EXPECT_GE(find_line(out, c.line), 0) << c.line;
  }
}

// Two groups: a singular matrix in group 2 stops GLS (the box names the
// group); LS iterates and finishes.
TEST_F(ExitStatus, SeveralGroupsStopOnASingularMatrix) {
  std::string second =
      "/TITLE\n group 2\n/SPECIFICATIONS\n VARIABLES=3; CASES=50; METHOD=GLS;\n"
      " MATRIX=COVARIANCE;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
      "/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n/MATRIX\n 1\n .5 1\n 1.5 1.5 3\n/END\n";
  std::string first = with(with(second, "group 2", "group 1"), " METHOD=GLS;", " METHOD=GLS; GROUPS=2;");
  first = with(first, " 1\n .5 1\n 1.5 1.5 3\n", " 1\n .5 1\n .4 .3 1\n");
  std::vector<std::string> out;
  EXPECT_EQ(status_of(first + second, out), 1);
  EXPECT_GE(find_line(out, " * THE MATRIX IS FROM GROUP  2." + std::string(47, ' ') + "*"), 0);
  const std::string ls =
      with(with(first, " METHOD=GLS;", " METHOD=LS;") + second, " METHOD=GLS;", " METHOD=LS;");
  EXPECT_EQ(status_of(ls, out), 0);
  EXPECT_GE(find_line(out, "  STATISTICS FOR MULTIPLE POPULATION ANALYSIS"), 0);
}

}  // namespace
}  // namespace zav::testing
