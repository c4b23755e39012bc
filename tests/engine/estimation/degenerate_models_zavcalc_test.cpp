// zavcalc on well-formed command files whose models cannot be estimated as
// written: each job ends with the system's own message, the run ends
// cleanly (" ... ZAV is done ...") and the report is complete.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using Zavcalc = zav::testing::Zavcalc;

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";
const std::string k15(15, ' ');

std::string file_text(const std::string& name) {
  std::ifstream in(kReference + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A job on the nine hs9 variables (raw data, 301 cases) with the given
// model sections.
std::string hs9_job(const std::string& sections) {
  return "/TITLE\n degenerate model\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; "
         "MATRIX=RAW;\n" +
         sections + "/END\n";
}

TEST_F(Zavcalc, ModelsThatCannotBeEstimatedEndTheJobWithAMessage) {
  struct Case {
    const char* what;
    std::string job;
    std::vector<std::string> lines;  // consecutive lines of the report, trailing blanks removed
    bool estimated;                  // a fit summary follows
  };
  const Case cases[] = {
      // The data pass picks the model's variables out of each record before
      // the model's V's are checked against the variables read.
      {"a predictor beyond the variables of the raw data",
       hs9_job("/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + *V13 + E3;\n"
               "/VARIANCES\n F1 = 1; E1 TO E3 = *; V13 = *;\n"),
       {" *** ERROR *** VARIABLE NUMBER  13, AN INDEPENDENT VARIABLE,",
        k15 + "EXCEEDS THE NUMBER OF VARIABLES READ."},
       false},
      {"a dependent variable beyond the variables of the raw data",
       hs9_job("/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V40 = *F1 + E40;\n"
               "/VARIANCES\n F1 = 1; E1 TO E2 = *; E40 = *;\n"),
       {" *** ERROR *** VARIABLE NUMBER  40, A DEPENDENT VARIABLE,",
        k15 + "EXCEEDS THE NUMBER OF VARIABLES READ."},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("hs9.dat", file_text("hs9.dat"));
    write("x.zav", c.job);
    const auto r = run({"IN=x.zav", "OUT=x.out"});
    // A model refused before its estimation is an error of the job.
    EXPECT_EQ(r.status, c.estimated ? 0 : 1) << r.out;
    EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos) << r.out;
    const auto out = lines("x.out");
    std::vector<std::string> trimmed;
    for (std::string l : out) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      trimmed.push_back(l);
    }
    const int at = find_line(trimmed, c.lines[0]);
    ASSERT_GE(at, 0);
    for (std::size_t k = 1; k < c.lines.size(); ++k) EXPECT_EQ(trimmed[at + k], c.lines[k]);
    EXPECT_EQ(find_prefix(out, "  GOODNESS OF FIT SUMMARY") != -1, c.estimated);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("  Elapsed time = ", 0), 0u);
  }
}

// A path model's independence model has every measured variable
// dependent, more than the user's model has: it is estimated in the same
// regions and must start from the sample variances, whose ML function is
// -ln|S| for a correlation matrix S. The four-variable S of the job has
// |S| = 0.374324 (by elimination), so the first iteration
// prints -ln 0.374324 = .98263, and no warning comes from the independence
// model; its chi-square is 199 x .982634 = 195.544.
TEST_F(Zavcalc, IndependenceModelOfAPathModelStartsFromTheVariances) {
  const std::string job =
      "/TITLE\n path model\n/SPECIFICATIONS\n CASES=200; VARIABLES=4; METHOD=ML;\n/EQUATIONS\n"
      " V2 = *V1 + E2;\n V3 = *V2 + *V1 + E3;\n V4 = *V3 + E4;\n/VARIANCES\n V1 = *;\n E2 TO E4 = *;\n"
      "/MATRIX\n 1\n .60 1\n .35 .32 1\n .30 .28 .55 1\n/END\n";
  write("x.zav", job);
  const auto r = run({"IN=x.zav", "OUT=x.out"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" Iteration :    1 Function :        .98263\n Iteration :    1 Function :"),
            std::string::npos)
      << r.out;
  const auto out = lines("x.out");
  const int begin = find_line(out, "     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.");
  const int end = find_prefix(out, " *** WARNING MESSAGES ABOVE, IF ANY, REFER TO INDEPENDENCE MODEL.");
  ASSERT_GE(begin, 0);
  ASSERT_GT(end, begin);
  for (int k = begin + 1; k < end; ++k) EXPECT_EQ(out[k], "") << out[k];
  EXPECT_NE(
      find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE        =     195.544 ON     6 DEGREES OF FREEDOM"),
      -1);
}

// Variances of a factor and errors with no equation: the model has no
// measured variable, so the phase's record holds no moments; the run
// still ends cleanly with a complete report.
TEST_F(Zavcalc, AModelWithoutMeasuredVariablesEndsCleanly) {
  write("x.zav",
        "/TITLE\n no equations\n/SPECIFICATIONS\n CASES=200; VARIABLES=4; METHOD=ML; MATRIX=CORRELATION;\n"
        "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/MATRIX\n 1\n .60 1\n .35 .32 1\n .30 .28 .55 1\n"
        "/STANDARD DEVIATIONS\n 1 1 1 1\n/END\n");
  const auto r = run({"IN=x.zav", "OUT=x.out"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos) << r.out;
  const auto out = lines("x.out");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().rfind("  Elapsed time = ", 0), 0u);
}

}  // namespace
