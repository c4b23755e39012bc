// The file an input name of the command file stands for: the name as
// typed, the name upper-cased, or the one file of its folder that matches
// it without regard to case; with two or more such files none, and the
// open error names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"

namespace zav {
namespace {

namespace fs = std::filesystem;

class InputNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zav_input_names_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Makes a folder holding exactly `files`.
  std::string folder(const std::string& name, const std::vector<std::string>& files) {
    const fs::path d = dir_ / name;
    fs::create_directories(d);
    for (const std::string& f : files) std::ofstream(d / f) << "1\n";
    return d.string() + "/";
  }
  fs::path dir_;
};

TEST_F(InputNames, TypedThenUpperCasedThenTheOneMatch) {
  const struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* typed;
    const char* opened;  // "" when the name stays as typed and its open fails
  } cases[] = {
      {"typed", {"hs9.dat", "HS9.DAT"}, "hs9.dat", "hs9.dat"},
      {"upper", {"HS9.DAT", "Hs9.dat"}, "hs9.dat", "HS9.DAT"},
      {"mixed", {"Hs9.Dat"}, "hs9.dat", "Hs9.Dat"},
      {"mixed typed", {"hs9.dat"}, "HS9.Dat", "hs9.dat"},
      {"two matches", {"Hs9.dat", "hS9.dat"}, "hs9.dat", ""},
      {"none", {"other.dat"}, "hs9.dat", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string d = folder(c.name, c.files);
    const std::string opened = *c.opened ? d + c.opened : d + c.typed;
    EXPECT_EQ(input_file_name(d + c.typed), opened);
  }
  EXPECT_EQ(input_file_name(""), "");
}

TEST_F(InputNames, TheOpenErrorNamesEveryMatch) {
  const std::string d = folder("two", {"Hs9.dat", "hS9.dat", "other.dat"});
  EXPECT_EQ(case_insensitive_matches(d + "hs9.dat"),
            (std::vector<std::string>{d + "Hs9.dat", d + "hS9.dat"}));
  zav::Run run;
  const std::string listing = (dir_ / "report.log").string();
  ASSERT_TRUE(run.units.open(run.IOUNIT.report, listing, UnitStatus::Unknown));
  report_name_matches(run, d + "hs9.dat");
  // One match is opened, not reported.
  report_name_matches(run, d + "OTHER.DAT");
  run.units.close_all();
  std::ifstream in(listing);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  " + d + "hs9.dat: 2 FILES MATCH THIS NAME WITHOUT REGARD TO CASE, SO NONE IS READ:",
                       "    " + d + "Hs9.dat", "    " + d + "hS9.dat"}));
}

}  // namespace
}  // namespace zav
