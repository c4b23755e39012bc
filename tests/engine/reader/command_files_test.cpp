// zavcalc run on small command files: the listing of the records, the
// reader's messages, the option sections and the interface file, as a user
// sees them in the report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CommandFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("ZAVCALC");
    ASSERT_NE(exe, nullptr);
    exe_ = exe;
    dir_ = fs::temp_directory_path() / ("zav_reader_cases_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs zavcalc on the case `name` (copied into the test folder) with the
  // listing `out`; returns the listing's lines without trailing blanks.
  // The cases walk the reader's errors, so their runs end with status 1
  // (an empty command file, with its note alone, with 0).
  std::vector<std::string> run_case(const std::string& name, const std::string& out = "run.out",
                                    int status = 1) {
    fs::copy_file(fs::path(ZAV_TEST_SOURCE_DIR) / "cases" / name, dir_ / name);
    std::string cmd = "cd '" + dir_.string() + "' && '" + exe_ + "' 'IN=" + name + "' 'OUT=" + out +
                      "' </dev/null >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == status) << name << " " << st;
    return lines(out);
  }
  std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(dir_ / file);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
    }
    return out;
  }
  static int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
  // The lines `expected` appear one after the other.
  static bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i + expected.size() <= lines.size(); ++i) {
      bool all = true;
      for (std::size_t k = 0; k < expected.size() && all; ++k) all = lines[i + k] == expected[k];
      if (all) return true;
    }
    return false;
  }

  std::string exe_;
  fs::path dir_;
};

TEST_F(CommandFile, EchoesEveryRecordAndCountsThem) {
  auto report = run_case("section_rules.zav");
  EXPECT_EQ(count(report, "     1  /TITLE"), 1);
  EXPECT_EQ(count(report, "    13  /XYZ"), 1);
  EXPECT_EQ(count(report, "       13 RECORDS OF INPUT MODEL FILE WERE READ"), 1);
  // /END after the header that ends the group is not read in this job.
  EXPECT_EQ(count(report, "    14  /END"), 0);
  EXPECT_TRUE(
      has_block(report, {" *** WARNING *** THE FOLLOWING SECTION APPEARS MORE THAN ONCE IN THIS GROUP",
                         "                 ONLY THE LAST SECTION IS USED: LABELS"}));
  EXPECT_EQ(count(report, " NOTE: INVALID CONTROL STATEMENT FOUND"), 1);
}

TEST_F(CommandFile, ReaderMessages) {
  auto empty = run_case("empty.zav", "run.out", 0);
  EXPECT_EQ(count(empty, " *** NOTE *** NO PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS."), 1);

  auto none = run_case("no_model.zav");
  EXPECT_TRUE(has_block(none, {" *** ERROR *** PLEASE DECLARE YOUR MODEL IN THE",
                               "               /EQUATION, /VARIANCE, AND /COVARIANCE SECTIONS.",
                               "               PROGRAM TERMINATED."}));

  auto two = run_case("wtest_two_groups.zav");
  EXPECT_EQ(count(two, " *** ERROR ***  WTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."), 1);
  auto replicated = run_case("wtest_replicated.zav");
  EXPECT_EQ(count(replicated, " *** ERROR ***  WTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."), 0);
  EXPECT_EQ(count(replicated, "       11 CUMULATED RECORDS OF INPUT MODEL FILE WERE READ (GROUP   1)"), 1);
}

TEST_F(CommandFile, OptionSections) {
  auto print = run_case("print_errors.zav");
  EXPECT_EQ(count(print, " *** ERROR IN PRINT SECTION"), 1);
  EXPECT_EQ(count(print, "          ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"), 5);
  EXPECT_EQ(count(print, " *** THE FOLLOWING  ERROR  HAS BEEN PRINTED  5 TIMES."), 2);
  EXPECT_EQ(count(print, " *** ANY ADDITIONAL ONES WILL BE BE SUPPRESSED."), 2);

  auto tech = run_case("technical_limits.zav");
  EXPECT_TRUE(has_block(tech, {" *** ERROR *** CONFIDENCE INTERVAL MUST BE AN INTEGER IN THE",
                               "               RANGE (81,99) WHILE YOURS IS  80"}));

  auto output = run_case("output_keyword.zav");
  EXPECT_TRUE(has_block(output, {" *** ERROR *** UNDEFINED KEYWORD FOUND.",
                                 "               CONSULT YOUR MANUAL FOR CORRECT KEYWORD."}));
}

TEST_F(CommandFile, ShortMatrixEndsAtTheNextSection) {
  // The /MATRIX of three variables has two rows: its values end at the
  // /STANDARD DEVIATIONS header, which is not read as a third row (its "/"
  // would make that row missing). The matrix has fewer variables than
  // specified, and the job ends there.
  auto report = run_case("short_matrix.zav");
  EXPECT_TRUE(
      has_block(report, {"*** ERROR *** END OF FILE ENCOUNTERED.  INPUT MATRIX HAS FEWER VARIABLES THAN",
                         "               SPECIFIED."}));
  EXPECT_EQ(count(report, "*** ERROR *** INPUT MATRIX HAS MISSING DATA."), 0);
  EXPECT_EQ(count(report, "  INCORRECT INPUT MATRIX, PROGRAM TERMINATED"), 1);
}

TEST_F(CommandFile, InterfaceFileKeptOnlyWhenAsked) {
  run_case("interface_kept.zav", "run.lst");
  ASSERT_TRUE(fs::exists(dir_ / "run.zvi"));
  auto zvi = lines("run.zvi");
  ASSERT_GE(zvi.size(), 6u + 9u);
  EXPECT_EQ(zvi[0], ">ZVI START");
  EXPECT_EQ(zvi[1], "C80            2       1");
  EXPECT_EQ(zvi[4], ">PROGRAM CONTROL INFORMATION");
  EXPECT_EQ(zvi[5], "C80           -1       1");
  EXPECT_EQ(zvi[6], "/TITLE");
  EXPECT_EQ(zvi[13], " ZVI;");
  EXPECT_EQ(zvi[14], "/END");

  run_case("interface_deleted.zav", "run2.lst");
  EXPECT_FALSE(fs::exists(dir_ / "run2.zvi"));
}

}  // namespace
