// zavcalc as a user runs it: the command line, the prompts, the memory
// check and the timing lines at the end of the report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "zavcalc_fixture.h"

namespace {

namespace fs = std::filesystem;

using zav::testing::Result;
using Zavcalc = zav::testing::Zavcalc;

const char* kUsage = "\n The syntax is\n ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]\n";

TEST_F(Zavcalc, UsageText) {
  // The usage text stands in place of a run: status 2, nothing created.
  for (const char* arg : {"H", "?", "hello", "m.zav"}) {
    Result r = run({arg});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kUsage) << arg;
    EXPECT_TRUE(files().empty());
  }
}

TEST_F(Zavcalc, MissingCommandFile) {
  Result r = run({"IN=nofile.zav", "OUT=x.out"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Model ==>nofile.zav"), std::string::npos);
  EXPECT_NE(r.out.find("Output==>x.out"), std::string::npos);
  EXPECT_NE(r.out.find("Length==>2000000"), std::string::npos);
  EXPECT_NE(r.out.find("Fatal error: incorrect input model file "), std::string::npos);
  EXPECT_TRUE(files().empty());
  // Any argument suppresses the prompts, so NOBEEP alone leaves the model name blank.
  r = run({"NOBEEP"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find("Enter"), std::string::npos);
  EXPECT_NE(r.out.find("Fatal error: incorrect input model file "), std::string::npos);
}

TEST_F(Zavcalc, PromptsAndTheDefaultListing) {
  write("m.zav", "/TITLE\n a model\n/END\n");
  Result r = run({}, "m.zav\n\n\n");
  // A command file without a model is an error of the job.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" Enter ZAV model file name  : "), std::string::npos);
  EXPECT_NE(r.out.find(" Enter ZAV output file name : "), std::string::npos);
  EXPECT_NE(r.out.find(" Enter ZAV memory allocation: "), std::string::npos);
  EXPECT_NE(r.out.find("Length==>2000000"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "m.log"));
  r = run({}, "");  // no input at all: the run ends instead of asking for ever
  EXPECT_NE(r.out.find("Fatal error: incorrect input model file "), std::string::npos);
}

TEST_F(Zavcalc, BlanksInPathsAndQuotes) {
  write("My Dir/m.zav", "/TITLE\n a model\n/END\n");
  write("m.zav", "/TITLE\n a model\n/END\n");
  Result r = run({"in=My#Dir/m.zav", "out=o.out", "le=1234567"});
  EXPECT_NE(r.out.find("Model ==>My Dir/m.zav"), std::string::npos);
  EXPECT_NE(r.out.find("Length==>1234567"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "o.out"));
  r = run({"IN=\"m.zav\"", "OUT=\"q.out\""});
  EXPECT_EQ(r.out.find("Fatal error"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "q.out"));
}

TEST_F(Zavcalc, TooLittleMemoryAndTheTimingLines) {
  write("t.zav", "/TITLE\n a model\n/END\n");
  Result r = run({"IN=t.zav", "OUT=t.out", "LEN=9999"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("... ZAV is done ..."), std::string::npos);
  std::string out = read("t.out");
  EXPECT_NE(out.find("\n *** ERROR ***     9999 INTEGER WORDS OF MEMORY WERE ALLOCATED.\n"
                     "               AT LEAST 10000 WORDS WILL BE NEEDED TO RUN THE MODEL.\n"),
            std::string::npos)
      << out;
  std::regex timing(
      "  today is \\d{4}/\\d{2}/\\d{2}\n"
      "  Execution begins at \\d{2}:\\d{2}:\\d{2}   \n"
      "  Execution ends   at \\d{2}:\\d{2}:\\d{2}   \n"
      "  Elapsed time = [ 0-9]{7}\\.\\d{2} seconds \n$");
  EXPECT_TRUE(std::regex_search(out, timing)) << out;
  // No scratch or interface file is left behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"t.out", "t.zav"}));
  // A length that is not a number is refused with the syntax, before
  // anything is opened: the last report stays as it was.
  r = run({"IN=t.zav", "OUT=t.out", "LEN=abc"});
  EXPECT_NE(r.out.find(" ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]"), std::string::npos);
  EXPECT_EQ(read("t.out"), out);
}

TEST_F(Zavcalc, TenThousandWordsPassTheFirstCheck) {
  write("t.zav", "/TITLE\n a model\n/END\n");
  run({"IN=t.zav", "OUT=t.out", "LEN=10000"});
  EXPECT_EQ(read("t.out").find("AT LEAST 10000 WORDS"), std::string::npos);
}

// The statements must leave room for the parameter names (8 characters
// each) at the end of the 500000-character store. The store keeps statements
// without their blanks: /SPECIFICATIONS "VARIABLES=3;CASES=50;" (21),
// three equations "V1=*F1+E1;" (30), "F1=1;" and "E1TOE3=*;" (14), and
// 7811 /WTEST records of eight "(V2,F1);" (499904): 499969 characters, so
// the text ends at position 499970. V1-V3 and F1 need 4 names, whose room
// starts at 500001 - 32 = 499969: one character too many. Each further
// 8-character statement adds 8.
TEST_F(Zavcalc, StatementsMustLeaveRoomForTheParameterNames) {
  for (auto [extra, excess] : {std::pair{0, "     1"}, std::pair{3, "    25"}}) {
    std::string text =
        "/TITLE\n big\n/SPECIFICATIONS\n VARIABLES=3; CASES=50;\n/EQUATIONS\n V1 = *F1 + E1;\n"
        " V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n/WTEST\n";
    std::string record;
    for (int i = 0; i < 8; ++i) record += " (V2,F1);";
    for (int i = 0; i < 7811; ++i) text += record + "\n";
    if (extra > 0) {
      for (int i = 0; i < extra; ++i) text += " (V2,F1);";
      text += "\n";
    }
    text += "/MATRIX\n 1\n .5 1\n .4 .3 1\n/END\n";
    write("big.zav", text);
    run({"IN=big.zav", "OUT=big.out", "LEN=4000000"});
    std::string out = read("big.out");
    EXPECT_NE(out.find("\n *** ERROR *** IN ORDER TO RUN THIS MODEL, THE NUMBER OF\n"
                       "               CHARACTERS IN THE MODEL FILE MUST BE REDUCED BY" +
                       std::string(excess) + "\n"),
              std::string::npos)
        << extra;
    EXPECT_NE(out.find("  Execution ends   at "), std::string::npos);
  }
}

}  // namespace
