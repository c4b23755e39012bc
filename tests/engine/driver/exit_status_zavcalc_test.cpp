// zavcalc's exit status: 0 when every job of the run ended without an
// error (also after warnings and notes: an iteration limit reached); 1
// when a job counted an error (of its input, its data or its estimation)
// or a route this version refuses stopped it; 2 when the run could not
// start (the syntax shown, the command file or the report not opened, the
// work array not had or below the minimum), with no file created.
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

TEST_F(ExitStatus, AJobThatCountedAnErrorEndsTheRunWithStatusOne) {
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
      {"input error", with(model, "METHOD=ML;", "METHOD=ML; BOGUS=3;"), 1,
       " *** ERROR IN SPECIFICATION SECTION"},
      {"syntax error in /EQUATIONS", with(model, " V2 = *F1 + E2;", " V2 = *F1 + Q2;"), 1,
       "               ERROR: A VARIABLE MUST BE A USER-SPECIFIED LABEL, OR"},
      {"data file missing", with(model, "'hs9.dat'", "'gone.dat'"), 1,
       "  INPUT FILE OPEN ERROR, PLEASE CHECK YOUR INPUT FILE NAME"},
      {"route refused",
       with(with(with(model, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT; SE=EXACTOBS;"), "METHOD=ML;",
                 "METHOD=GLS,ROBUST;"),
            " V1 = *F1 + E1;", " V1 = *V999 + *F1 + E1;"),
       1, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE IN THIS VERSION."},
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

// Runs that cannot start end with status 2 and create no file: a command
// file named without IN= (the usage text), a command file that does not
// exist, a work array below the minimum (the report says so, as before).
TEST_F(ExitStatus, ARunThatCannotStartEndsWithStatusTwo) {
  write("hs9_cfa.zav", folded_reference("hs9_cfa.zav"));
  const std::vector<std::string> before = files();
  const struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* window;
  } cases[] = {
      {"no keyword", {"hs9_cfa.zav"}, "\n The syntax is\n ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]\n"},
      {"no keyword, not H",
       {"model.zav"},
       "\n The syntax is\n ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]\n"},
      {"IN= missing", {"IN=gone.zav", "OUT=gone.out"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2);
    if (*c.window) {
      EXPECT_EQ(r.out, c.window);
    }
    EXPECT_EQ(files(), before);
  }
  const Result r = run({"IN=hs9_cfa.zav", "OUT=m.out", "LEN=5000"});
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> out = lines("m.out");
  const int at = find_line(out, " *** ERROR ***     5000 INTEGER WORDS OF MEMORY WERE ALLOCATED.");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 1],
            std::string(15, ' ') + "AT LEAST 10000 WORDS WILL BE NEEDED TO RUN THE MODEL.");
}

// The bytes the system says it can still give (MemAvailable), or -1.
long long available_bytes() {
  std::ifstream in("/proc/meminfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("MemAvailable:", 0) == 0) return std::stoll(line.substr(13)) * 1024;
  return -1;
}

// The largest LEN: its offsets (the upper bound of the regions is LEN + 1)
// are held in 64 bits; the pages the run does not touch cost nothing.
TEST_F(ExitStatus, TheLargestLengthRuns) {
  const long long need = 2147483647LL * 4;
  if (available_bytes() < need + (1LL << 30))
    GTEST_SKIP() << "this machine has less than 9 GB available for an 8 GB work array";
  std::vector<std::string> out;
  write("m.zav", folded_reference("hs9_cfa.zav"));
  const Result r = run({"IN=m.zav", "OUT=m.out", "LEN=2147483647"});
  EXPECT_EQ(r.status, 0) << r.out;
  out = lines("m.out");
  EXPECT_GE(find_line(out, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"), 0);
}

}  // namespace
}  // namespace zav::testing
