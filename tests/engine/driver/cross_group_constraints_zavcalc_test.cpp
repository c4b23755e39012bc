// zavcalc on two-group jobs whose last group's /CONSTRAINTS holds a SET
// command: the generated equalities in the report and the interface file,
// and the two errors that end the job when the rewritten section cannot be
// stored.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace {

namespace fs = std::filesystem;

// One factor, V1's loading fixed, the other two free; `constraints` are
// the last group's /CONSTRAINTS records, `print` the first group's /PRINT.
std::string two_groups(const std::string& constraints, const std::string& print = "") {
  auto group = [](const std::string& title, const std::string& spec, const std::string& extra,
                  const std::string& matrix) {
    return "/TITLE\n " + title + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=100; MATRIX=COVARIANCE;" + spec +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = *; E1 TO E3 = "
           "*;\n" +
           extra + "/MATRIX\n" + matrix + "/END\n";
  };
  return group("Group 1", " GROUPS=2;", print, " 1.0\n 0.5 1.0\n 0.4 0.3 1.0\n") +
         group("Group 2", "", "/CONSTRAINTS\n" + constraints, " 1.1\n 0.5 1.2\n 0.4 0.3 0.9\n");
}

// `n` copies of an ordinary constraint, four to a record.
std::string many_constraints(int n) {
  std::string s;
  for (int i = 0; i < n / 4; ++i)
    s += " (E1,E1)-(E2,E2)=0; (E1,E1)-(E2,E2)=0; (E1,E1)-(E2,E2)=0; (E1,E1)-(E2,E2)=0;\n";
  return s;
}

class CrossGroupZavcalc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zav_cross_group_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs zavcalc on `model` as x.zav with the listing x.out (exit status
  // `status` expected: 1 for a job that ends on an error); returns the
  // listing's lines without trailing blanks.
  std::vector<std::string> run(const std::string& model, int status = 0) {
    std::ofstream(dir_ / "x.zav") << model;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + zav::testing::zavcalc_program() +
                            "' IN=x.zav OUT=x.out </dev/null >/dev/null 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == status);
    return lines("x.out");
  }
  std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(dir_ / file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      out.push_back(l);
    }
    return out;
  }
  static bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    for (std::size_t i = 0; i + expected.size() <= lines.size(); ++i) {
      bool all = true;
      for (std::size_t k = 0; k < expected.size() && all; ++k) all = lines[i + k] == expected[k];
      if (all) return true;
    }
    return false;
  }
  static int count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }

  fs::path dir_;
};

TEST_F(CrossGroupZavcalc, SetCommandGeneratesTheLoadingEqualities) {
  const auto report = run(two_groups(" SET = GVF;\n", "/PRINT\n ZVI;\n"));
  EXPECT_TRUE(has_block(report, {"", " ADDITIONAL CONSTRAINTS GENERATED:", "  (1,V2,F1)-(2,V2,F1)=0;",
                                 "  (1,V3,F1)-(2,V3,F1)=0;"}));
  EXPECT_EQ(count(report, " ADDITIONAL CONSTRAINTS GENERATED:"), 1);
  for (const auto& l : report) EXPECT_EQ(l.find("*** ERROR"), std::string::npos) << l;
  // The interface file's lines carry no trailing blanks to strip.
  EXPECT_TRUE(has_block(lines("x.zvi"), {">ADDITIONAL CONSTRAINTS GENERATED:",
                                         "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1",
                                         "(1,V2,F1)-(2,V2,F1)=0;", "(1,V3,F1)-(2,V3,F1)=0;"}));
}

TEST_F(CrossGroupZavcalc, SetCommandWithoutFreeParametersSaysSo) {
  // No B submatrix has a free element.
  const auto report = run(two_groups(" SET = BVV;\n"));
  EXPECT_TRUE(has_block(report, {"", " SET COMMAND(S) GENERATED NO ADDITIONAL CONSTRAINTS."}));
  EXPECT_EQ(count(report, " ADDITIONAL CONSTRAINTS GENERATED:"), 1);
}

TEST_F(CrossGroupZavcalc, RewrittenSectionThatCannotBeStoredEndsTheJob) {
  // 1000 statements: the last group's directory passes 999 entry words.
  const auto many = run(two_groups(" SET = GVF;\n" + many_constraints(1000)), 1);
  EXPECT_TRUE(has_block(
      many, {"  (1,V3,F1)-(2,V3,F1)=0;", "", " *** ERROR *** IN GROUP  2 THERE ARE MORE THAN 999 COMMANDS.",
             "               TO RUN THIS MODEL, USE THE GENERATED CONSTRAINTS",
             "               INSTEAD OF HAVING ZAV GENERATE THEM."}));
  // 15000 statements of 18 characters fit in the store once but not twice:
  // the copy of the kept statements runs out of room before any equality
  // is generated, and the shortage is still reported.
  const auto big = run(two_groups(" SET = GVF;\n" + many_constraints(15000)), 1);
  EXPECT_TRUE(has_block(big, {"", " *** ERROR *** YOUR MODEL FILE (PLUS GENERATED COMMANDS)",
                              "               HAS MORE THAN500000 CHARACTERS.  YOU MUST REDUCE ITS SIZE."}));
  EXPECT_EQ(count(big, "  (1,V2,F1)-(2,V2,F1)=0;"), 0);
  EXPECT_EQ(count(big, " *** ERROR *** IN GROUP  2 THERE ARE MORE THAN 999 COMMANDS."), 0);
}

}  // namespace
