// Run arguments, prompts, the default listing name and the small text
// helpers of the engine's start.
#include "driver/run_arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/base.h"
#include "driver/job_driver.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

std::string trim(const std::string& s) { return s.substr(0, LENSTR(s)); }

TEST(Lenstr, TrailingBlanksThenLineEnds) {
  const struct {
    const char* text;
    int length;
  } cases[] = {
      {"", 0}, {"    ", 0}, {"abc  ", 3}, {"abc\r\n", 3}, {"ab \x1a", 3}, {"ab\n  ", 2}, {" a", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(LENSTR(c.text), c.length) << '"' << c.text << '"';
}

TEST(Filext, ReplacesOrAddsTheExtension) {
  const struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"model.out", "model.zvi"},
      {"model", "model.zvi"},
      {"results.final.data", "results.final.data.zvi"},  // its last "." is more than four back
      {"run.lst", "run.zvi"},
      {"a.b", "a.zvi"},
      {"/tmp/a.b/run", "/tmp/a.b/run.zvi"},  // a "." in a folder name is not an extension
      {"/data/proj.v2/m.out", "/data/proj.v2/m.zvi"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(FILEXT(256, c.name, "zvi")), c.result) << c.name;
  // A name that fills the text: the "." goes at N - 3, over the last characters.
  EXPECT_EQ(FILEXT(8, "abcdefgh", "ZVI"), "abcd.ZVI");
}

TEST(DefaultListingName, CutsBeforeTheLastDotOfTheFileName) {
  EXPECT_EQ(default_listing_name("m.zav"), "m.log");
  EXPECT_EQ(default_listing_name("./m.zav"), "./m.log");
  EXPECT_EQ(default_listing_name("/data/proj.v2/m.zav"), "/data/proj.v2/m.log");
  EXPECT_EQ(default_listing_name("a.b.zav"), "a.b.log");
  EXPECT_EQ(default_listing_name("model  "), "model.log");
  EXPECT_EQ(default_listing_name("/data/proj.v2/model"), "/data/proj.v2/model.log");
}

TEST(ElapsedSeconds, DigitByDigitAndOverMidnight) {
  EXPECT_EQ(elapsed_seconds("23:59:50   ", "00:00:10   "), 20.0f);
  EXPECT_EQ(elapsed_seconds("10:00:00   ", "11:02:03   "), 3723.0f);
  EXPECT_EQ(elapsed_seconds("10:00:59   ", "10:01:00   "), 1.0f);
}

struct Window {
  std::ostringstream out;
  std::istringstream in;
  explicit Window(const std::string& replies = "") : in(replies) {}
};

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(run_.units.private_dir()) / "work";
    fs::create_directories(dir_ / "My Dir");
    std::ofstream(dir_ / "m.zav") << "/TITLE\n";
    std::ofstream(dir_ / "My Dir" / "m.zav") << "/TITLE\n";
  }
  std::string p(const std::string& name) { return (dir_ / name).string(); }
  zav::Run run_;
  fs::path dir_;
};

// An argument starting with H or "?", and one without "=" other than NOBEEP
// (a command file named without IN=), show the usage text in place of a run.
TEST_F(StartTest, UsageForHOrQuestionMarkAndForArgumentsWithoutEquals) {
  for (const char* arg : {"H", "?", "hello", "IN=x", "model.zav", "IGNORED"}) {
    zav::Run run;
    Window w;
    run.console = Console(w.out, w.in);
    long long len = 0;
    std::vector<std::string> argv = {"zavcalc", arg, "help"};
    EXPECT_EQ(INNAM(run, argv, len), StartOutcome::Usage) << arg;
    EXPECT_EQ(w.out.str(), "\n The syntax is\n ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]\n");
  }
}

TEST_F(StartTest, ArgumentsByTheirFirstTwoLetters) {
  Window w;
  run_.console = Console(w.out, w.in);
  long long len = 0;
  std::string in = "in=" + p("My#Dir/m.zav");
  std::vector<std::string> argv = {"zavcalc", in, "outfile=" + p("o.out"), "le=1234567", "NOBEEP"};
  ASSERT_EQ(INNAM(run_, argv, len), StartOutcome::Run);
  EXPECT_EQ(len, 1234567);
  EXPECT_EQ(trim(run_.ModelFileName), p("My Dir/m.zav"));
  EXPECT_NE(w.out.str().find(" Length==>1234567\n"), std::string::npos);
  EXPECT_EQ(w.out.str().find("Enter"), std::string::npos);  // no prompt once an argument is given
  run_.units.close_all();
  EXPECT_TRUE(fs::exists(p("o.out")));
}

TEST_F(StartTest, QuotedPathsAndLengthTexts) {
  const struct {
    const char* length;
    long long words;
    const char* shown;
  } cases[] = {
      {"LENGTH=2147483647", 2147483647, " Length==>2147483647\n"},
      {"LEN=*", 2000000, " Length==>2000000\n"},
      {"NOBEEP", 2000000, " Length==>2000000\n"},
  };
  for (const auto& c : cases) {
    zav::Run run;
    Window w;
    run.console = Console(w.out, w.in);
    long long len = -1;
    std::vector<std::string> argv = {"zavcalc", "IN=\"" + p("m.zav") + "\"", "OUT=\"" + p("q.out") + "\"",
                                     c.length};
    ASSERT_EQ(INNAM(run, argv, len), StartOutcome::Run) << c.length;
    EXPECT_EQ(len, c.words) << c.length;
    EXPECT_NE(w.out.str().find(c.shown), std::string::npos) << w.out.str();
  }
}

// A length that is not a positive whole number of words, or that needs
// more than the engine's 32-bit word count, is never guessed at: the usage
// text, and nothing is opened.
TEST_F(StartTest, LengthsThatAreNotPositiveWholeNumbersShowTheUsage) {
  for (const char* length :
       {"LEN=abc", "LEN=-5", "LEN=99999999999", "LEN=2147483648", "LEN=1234567x", "LEN=0", "LEN=12 34"}) {
    zav::Run run;
    Window w;
    run.console = Console(w.out, w.in);
    long long len = -1;
    std::vector<std::string> argv = {"zavcalc", "IN=" + p("m.zav"), "OUT=" + p("u.out"), length};
    EXPECT_EQ(INNAM(run, argv, len), StartOutcome::Usage) << length;
    EXPECT_NE(w.out.str().find(" The syntax is\n ZAV IN=Model [OUT=Output] [LEN=Length] [NOBEEP]\n"),
              std::string::npos)
        << length;
    EXPECT_FALSE(run.units.is_open(run.IOUNIT.command)) << length;
    run.units.close_all();
    EXPECT_FALSE(fs::exists(p("u.out"))) << length;
  }
}

// The report never replaces the command file: OUT= naming it (by any
// name) is refused, and the default name of a command file called *.log
// gains a second ".log".
TEST_F(StartTest, TheReportIsNeverTheCommandFile) {
  std::ofstream(p("model.log")) << "/TITLE\n";
  fs::create_directories(p("sub"));
  for (const std::string& out : {p("m.zav"), p("sub/../m.zav")}) {
    zav::Run run;
    Window w;
    run.console = Console(w.out, w.in);
    long long len = 0;
    EXPECT_EQ(INNAM(run, {"zavcalc", "IN=" + p("m.zav"), "OUT=" + out}, len), StartOutcome::NoListing) << out;
    EXPECT_NE(w.out.str().find(" is the command file; it is not written over."), std::string::npos);
    run.units.close_all();
  }
  std::ifstream in(p("m.zav"));
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "/TITLE\n");

  Window w;
  run_.console = Console(w.out, w.in);
  long long len = 0;
  ASSERT_EQ(INNAM(run_, {"zavcalc", "IN=" + p("model.log")}, len), StartOutcome::Run);
  EXPECT_NE(w.out.str().find(" The default report name " + p("model.log") +
                             " is the command file; the report is " + p("model.log") + ".log."),
            std::string::npos)
      << w.out.str();
  EXPECT_EQ(run_.units.name(run_.IOUNIT.report), p("model.log.log"));
}

// Paths are taken whole: an OUT= path of 300 characters is the report's
// name exactly; an IN= path beyond the 256 characters a command-file name
// holds is refused with the limit named, not cut.
TEST_F(StartTest, LongPathsAreUsedWholeOrRefused) {
  std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
  fs::create_directories(dir_ / folder);
  std::string out = p(folder + "/" + std::string(300 - p(folder).size() - 1 - 4, 'c') + ".out");
  ASSERT_EQ(out.size(), 300u);
  Window w;
  run_.console = Console(w.out, w.in);
  long long len = 0;
  ASSERT_EQ(INNAM(run_, {"zavcalc", "IN=" + p("m.zav"), "OUT=" + out}, len), StartOutcome::Run);
  EXPECT_NE(w.out.str().find(" Output==>" + out + "\n"), std::string::npos);
  run_.units.close_all();
  EXPECT_TRUE(fs::is_regular_file(out));

  std::string in = p(folder + "/" + std::string(300 - p(folder).size() - 1 - 4, 'c') + ".zav");
  std::ofstream(in) << "/TITLE\n";
  zav::Run run;
  Window w2;
  run.console = Console(w2.out, w2.in);
  EXPECT_EQ(INNAM(run, {"zavcalc", "IN=" + in, "OUT=" + p("x.out")}, len), StartOutcome::NoModelFile);
  EXPECT_NE(w2.out.str().find(" Fatal error: the path of IN= is longer than 256 characters"),
            std::string::npos);
  run.units.close_all();
  EXPECT_FALSE(fs::exists(p("x.out")));
}

TEST_F(StartTest, MissingModelFileIsFatalAndCreatesNoListing) {
  Window w;
  run_.console = Console(w.out, w.in);
  long long len = 0;
  std::vector<std::string> argv = {"zavcalc", "IN=" + p("nofile.zav"), "OUT=" + p("x.out")};
  EXPECT_EQ(INNAM(run_, argv, len), StartOutcome::NoModelFile);
  const std::string shown = w.out.str();
  EXPECT_NE(shown.find(" Model ==>" + p("nofile.zav")), std::string::npos);
  EXPECT_NE(shown.find(" Output==>" + p("x.out")), std::string::npos);
  EXPECT_NE(shown.find(" Length==>2000000"), std::string::npos);
  EXPECT_NE(shown.find(" Fatal error: incorrect input model file \n"), std::string::npos);
  EXPECT_FALSE(fs::exists(p("x.out")));
}

TEST_F(StartTest, PromptsWithoutArguments) {
  Window w("\n  \n" + p("m.zav") + "\n\n\n");
  run_.console = Console(w.out, w.in);
  long long len = 0;
  ASSERT_EQ(INNAM(run_, {"zavcalc"}, len), StartOutcome::Run);
  const std::string shown = w.out.str();
  // The model name is asked again while the reply is blank.
  std::size_t first = shown.find(" Enter ZAV model file name  : ");
  std::size_t third = shown.rfind(" Enter ZAV model file name  : ");
  EXPECT_NE(first, third);
  EXPECT_NE(shown.find(" Enter ZAV output file name : "), std::string::npos);
  EXPECT_NE(shown.find(" Enter ZAV memory allocation: "), std::string::npos);
  EXPECT_EQ(len, 2000000);
  run_.units.close_all();
  EXPECT_TRUE(fs::exists(p("m.log")));
}

TEST_F(StartTest, EndOfInputAtThePromptEndsTheRun) {
  Window w("");
  run_.console = Console(w.out, w.in);
  long long len = 0;
  EXPECT_EQ(INNAM(run_, {"zavcalc"}, len), StartOutcome::NoModelFile);
  EXPECT_NE(w.out.str().find("Fatal error: incorrect input model file "), std::string::npos);
}

TEST_F(StartTest, RepliesAreFreeFormValues) {
  // A quoted reply keeps its blanks; an unquoted one ends at a blank or a
  // comma (a slash belongs to the path).
  Window w("'" + p("My Dir/m.zav") + "'\n" + p("r.out") + ", junk\n" + "30000/\n");
  run_.console = Console(w.out, w.in);
  long long len = 0;
  ASSERT_EQ(INNAM(run_, {"zavcalc"}, len), StartOutcome::Run);
  EXPECT_EQ(trim(run_.ModelFileName), p("My Dir/m.zav"));
  EXPECT_EQ(len, 30000);  // a free-form reply ends at its slash
  run_.units.close_all();
  EXPECT_TRUE(fs::exists(p("r.out")));
}

}  // namespace
}  // namespace zav
