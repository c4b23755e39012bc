// zavcalc on command files with numbers far beyond any model: variable
// numbers and ranges, and an iteration limit. Each job ends with the
// system's own message and the run ends cleanly, without looping over the
// range, mistaking the number for a variable of another kind, or
// overflowing the sizes of the work regions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;
using Zavcalc = zav::testing::Zavcalc;

const std::string k15(15, ' ');
const std::string kNotAVariable = k15 + "ERROR: A VARIABLE MUST BE A USER-SPECIFIED LABEL, OR";

// A one-factor job of three variables with its sections replaced or added.
std::string job(const std::string& equations, const std::string& variances, const std::string& extra = "") {
  return "/TITLE\n bad numbers\n/SPECIFICATIONS\n CASES=50; VARIABLES=3; MATRIX=COVARIANCE;\n/EQUATIONS\n" +
         equations + "/VARIANCES\n" + variances + extra + "/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n";
}
const std::string kEquations = " V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n";
const std::string kVariances = " F1 = *; E1 TO E3 = *;\n";

// The report's lines without their trailing blanks.
std::vector<std::string> report_lines(std::vector<std::string> lines) {
  for (auto& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return lines;
}
// The lines `expected` stand one after the other in `lines`.
bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  for (int at = find_line(lines, expected[0]); at >= 0; at = find_line(lines, expected[0], at + 1)) {
    const auto first = static_cast<std::size_t>(at);
    std::size_t k = 1;
    while (k < expected.size() && first + k < lines.size() && lines[first + k] == expected[k]) ++k;
    if (k == expected.size()) return true;
  }
  return false;
}

std::string model_job(const std::string& model) {
  return "/TITLE\n bad numbers\n/SPECIFICATIONS\n CASES=50; VARIABLES=3; MATRIX=COVARIANCE;\n/MODEL\n" +
         model + "/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n";
}

TEST_F(Zavcalc, HugeVariableNumbersAndRangesEndTheJobWithAMessage) {
  struct Case {
    const char* what;
    std::string job;
    std::vector<std::string> lines;  // consecutive lines of the report
  };
  const Case cases[] = {
      // The number cannot be a variable (the code of a variable holds at
      // most 9999), so it is read as a label, and there is none.
      {"a range to the largest integer in VARIANCES",
       job(kEquations, " F1 TO F2147483647 = *; E1 TO E3 = *;\n"),
       {"          F1TOF2147483647=*;", kNotAVariable}},
      {"a range to the largest integer in COVARIANCES",
       job(kEquations, kVariances, "/COVARIANCES\n E1 TO E2147483647 = *;\n"),
       {"          E1TOE2147483647=*;", kNotAVariable}},
      {"the largest integer in an equation",
       job(" V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F2147483647 + E3;\n", kVariances),
       {"          V3=*F2147483647+E3;", kNotAVariable}},
      // F10001 would be coded as E1.
      {"a factor numbered beyond 9999",
       job(" V1 = F10001 + E1;\n V2 = *F10001 + E2;\n V3 = *F10001 + E3;\n", " F10001 = *; E1 TO E3 = *;\n"),
       {"          V1=F10001+E1;", kNotAVariable}},
      {"a range to the largest integer in MODEL",
       model_job(" (V1 TO V3) ON F1 TO F2147483647;\n"),
       {"          (V1TOV3)ONF1TOF2147483647;", kNotAVariable}},
      {"a range to the largest integer in MODEL VAR",
       model_job(" (V1 TO V3) ON F1;\n VAR F1 TO F2147483647;\n"),
       {"          VARF1TOF2147483647;", kNotAVariable}},
      {"a range to the largest integer in an LMTEST block",
       job(kEquations, kVariances, "/LMTEST\n BLOCK=(F1 TO F2147483647),(V1);\n"),
       {"          BLOCK=(F1TOF2147483647),(V1);", kNotAVariable}},
      // Counts that size the data's arrays are refused above what the
      // largest work array can hold, before anything is computed from them
      // (the label table once overflowed on this VARIABLES=).
      {"the largest integer as VARIABLES= with labels",
       "/TITLE\n bad numbers\n/SPECIFICATIONS\n CASES=50; VARIABLES=2147483647; MATRIX=COVARIANCE;\n"
       "/LABELS\n V1=A; V2=B; F1=FAC; F2147483647=X;\n/EQUATIONS\n" +
           kEquations + "/VARIANCES\n" + kVariances + "/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n",
       {std::string(14, ' ') + " ERROR: THE INTEGER PART OF A NUMBER EXCEEDS",
        std::string(21, ' ') + "499999999, THE LARGEST VALUE THIS COUNT CAN TAKE."}},
      {"CASES= beyond the largest count",
       "/TITLE\n bad numbers\n/SPECIFICATIONS\n CASES=500000000; VARIABLES=3; MATRIX=COVARIANCE;\n"
       "/EQUATIONS\n" +
           kEquations + "/VARIANCES\n" + kVariances + "/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n",
       {std::string(14, ' ') + " ERROR: THE INTEGER PART OF A NUMBER EXCEEDS",
        std::string(21, ' ') + "499999999, THE LARGEST VALUE THIS COUNT CAN TAKE."}},
      // The second data file's variables are added to VARIABLES= for the
      // label table (that sum once overflowed).
      {"the largest integer as XV=",
       "/TITLE\n bad numbers\n/SPECIFICATIONS\n CASES=50; VARIABLES=3; MATRIX=COVARIANCE; XV=2147483647;\n"
       "/EQUATIONS\n" +
           kEquations + "/VARIANCES\n" + kVariances + "/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n",
       {std::string(14, ' ') + " ERROR: THE INTEGER PART OF A NUMBER EXCEEDS",
        std::string(21, ' ') + "499999999, THE LARGEST VALUE THIS COUNT CAN TAKE."}},
      // A long range of numbers that can be variables: the list of
      // independent F's fills at 200 and the rest is not tried.
      {"a long range in VARIANCES",
       job(kEquations, " F1 TO F9999 = *; E1 TO E3 = *;\n"),
       {"", " *** ERROR *** NUMBER OF INDEPENDENT F'S EXCEEDS 200"}},
      // The pairs of a long COVARIANCES range stop at the first variable
      // that is not in the model.
      {"a long range in COVARIANCES",
       job(kEquations, kVariances, "/COVARIANCES\n E1 TO E9999 = *;\n"),
       {" *** ERROR *** E4 APPEARS IN THE COVARIANCE SECTION,",
        k15 + "BUT IT IS NOT AN INDEPENDENT VARIABLE."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("x.zav", c.job);
    const auto r = run({"IN=x.zav", "OUT=x.out"});
    // An error of the job's input: status 1.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos) << r.out;
    const auto out = report_lines(lines("x.out"));
    EXPECT_TRUE(has_block(out, c.lines)) << c.lines[0];
    // Refused: the job ends before any estimation, and the report is whole.
    EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("  Elapsed time = ", 0), 0u);
  }
}

// HITER is not capped, so the largest integer is accepted; the iteration
// history it asks for (three words an iteration) cannot be placed in the
// work array, which is the memory error of the region checks.
TEST_F(Zavcalc, LargestIterationLimitIsAMemoryError) {
  write("x.zav", job(kEquations, kVariances, "/TECHNICAL\n HITER=2147483647;\n"));
  const auto r = run({"IN=x.zav", "OUT=x.out"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos) << r.out;
  const auto out = report_lines(lines("x.out"));
  const int at = find_line(out, " *** ERROR ***  2000000 INTEGER WORDS OF MEMORY WERE ALLOCATED.");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[at + 1], k15 + "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL.");
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE ="), -1);
}

}  // namespace
