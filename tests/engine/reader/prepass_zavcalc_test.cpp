// zavcalc on whole command files, in the fixture's folder: the banner and
// the start of the interface file, the store limits of the pre-pass and the
// memory check before phase 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace {

namespace fs = std::filesystem;

class PrepassZavcalc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prepass_zavcalc_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs zavcalc IN=t.zav OUT=t.out [LEN=len]; returns its exit status.
  int run(const std::string& command_file, int len = 0) {
    std::ofstream(dir_ / "t.zav") << command_file;
    std::string cmd =
        "cd '" + dir_.string() + "' && '" + zav::testing::zavcalc_program() + "' IN=t.zav OUT=t.out";
    if (len > 0) cmd += " LEN=" + std::to_string(len);
    cmd += " > /dev/null 2>&1 < /dev/null";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  // Runs zavcalc IN=<in> OUT=t.out on a command file written at `in`.
  int run_at(const std::string& in, const std::string& command_file) {
    fs::create_directories((dir_ / in).parent_path());
    std::ofstream(dir_ / in) << command_file;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + zav::testing::zavcalc_program() +
                            "' IN=" + in + " OUT=t.out > /dev/null 2>&1 < /dev/null";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::vector<std::string> lines(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) {
      while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  int count(const std::string& name, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines(name))
      if (l == line) ++n;
    return n;
  }
  bool has_prefix(const std::string& name, const std::string& prefix) {
    for (const std::string& l : lines(name))
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  fs::path dir_;
};

const std::string k15(15, ' ');

std::string group(const std::string& specs, const std::string& sections) {
  return "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=3; MATRIX=COVARIANCE; " + specs +
         "\n/EQUATIONS\n V1=F1+E1;\n V2=*F1+E2;\n V3=*F1+E3;\n" + sections + "/END\n";
}

TEST_F(PrepassZavcalc, BannerAndInterfaceFileStart) {
  // The groups give no data: the jobs end on that error.
  ASSERT_EQ(run(group("GROUPS=2;", "/PRINT\n ZVI;\n") + group("", "")), 1);
  EXPECT_EQ(count("t.out", "  ZAV, A STRUCTURAL EQUATION PROGRAM"), 1);
  EXPECT_TRUE(has_prefix("t.out", "VERSION "));
  EXPECT_EQ(count("t.out", "    PROGRAM CONTROL INFORMATION"), 2);
  const std::vector<std::string> zvi = lines("t.zvi");
  ASSERT_GE(zvi.size(), 7u);
  EXPECT_EQ(zvi[0], ">ZVI START");
  EXPECT_EQ(zvi[1], "C80" + std::string(12, ' ') + "2" + std::string(7, ' ') + "1");
  EXPECT_EQ(zvi[2], "  ZAV, A STRUCTURAL EQUATION PROGRAM");
  EXPECT_EQ(zvi[3].compare(0, 8, "VERSION "), 0);
  EXPECT_EQ(zvi[4], ">PROGRAM CONTROL INFORMATION");
  EXPECT_EQ(zvi[5], "C80" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1");
  int records = 0;
  for (const std::string& l : zvi) records += l == ">PROGRAM CONTROL INFORMATION";
  EXPECT_EQ(records, 2);
}

// `n` records, each one 75-character statement, as the group's last section.
std::string long_section(int n) {
  std::string s = "/LMTEST\n";
  const std::string statement = " SET=" + std::string(69, 'P') + ";\n";
  for (int i = 0; i < n; ++i) s += statement;
  return s;
}

TEST_F(PrepassZavcalc, StoreLimits) {
  const std::string first = " *** ERROR *** YOUR MODEL FILE (PLUS GENERATED COMMANDS)";
  // 7000 x 75 characters do not fit in the 500000 characters of the store.
  ASSERT_EQ(run(group("", long_section(7000))), 1);
  EXPECT_EQ(count("t.out", first), 1);
  EXPECT_EQ(count("t.out", k15 + "HAS MORE THAN 500000 CHARACTERS.  YOU MUST REDUCE ITS SIZE."), 1);
  // 300000 characters fit once, but not with their copy for GROUPS=2R.
  ASSERT_EQ(run(group("GROUPS=2R;", long_section(4000))), 1);
  EXPECT_EQ(count("t.out", first), 1);
}

TEST_F(PrepassZavcalc, EquationFormatFileName) {
  const std::string model =
      "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=3;\n/MODEL\n EQ;\n"
      " (V1,V2,V3) ON F1;\n EQ;\n/END\n";
  // No data are given: the job ends on that error after the note.
  ASSERT_EQ(run_at("proj.v2/m.zav", model), 1);
  EXPECT_EQ(count("t.out", " NOTE.  A MODEL FILE WITH EQUATION FORMAT AND OPTIMAL PARAMETER ESTIMATES"), 1);
  EXPECT_TRUE(has_prefix("t.out", " WILL BE CREATED ON proj.v2/m.zvq"));
}

TEST_F(PrepassZavcalc, StageOneMemory) {
  std::string eq =
      "/TITLE\n T\n/SPECIFICATIONS\n CASES=100; VARIABLES=34; ANALYSIS=CORRELATION;\n/EQUATIONS\n";
  for (int v = 1; v <= 34; ++v)
    eq +=
        " V" + std::to_string(v) + "=*F" + std::to_string((v - 1) % 3 + 1) + "+E" + std::to_string(v) + ";\n";
  eq += "/VARIANCES\n F1 TO F3=1;\n/END\n";
  ASSERT_EQ(run(eq, 10000), 1);
  EXPECT_EQ(count("t.out", " *** ERROR ***    10000 INTEGER WORDS OF MEMORY WERE ALLOCATED."), 1);
  EXPECT_EQ(count("t.out", k15 + "MUCH MORE MEMORY WILL BE NEEDED TO RUN THE MODEL."), 1);
  // Enough for stage 1 and the phases after it: no memory error at all.
  // (No data are given: the job ends on that error.)
  ASSERT_EQ(run(eq, 2000000), 1);
  EXPECT_EQ(count("t.out", " *** ERROR ***  2000000 INTEGER WORDS OF MEMORY WERE ALLOCATED."), 0);
}

}  // namespace
