// Test support: zavcalc run as a user runs it, in a temporary folder of
// the test's own, with its standard input, output and status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/line_search.h"

namespace zav::testing {

namespace fs = std::filesystem;

// The program the whole-engine tests run: $ZAVCALC when it is set (the
// output comparison runs the tests with a recorder there), else the build's.
inline std::string zavcalc_program() {
  const char* exe = std::getenv("ZAVCALC");
  return exe != nullptr ? exe : ZAVCALC_PATH;
}

struct Result {
  int status = -1;
  std::string out;
};

class Zavcalc : public ::testing::Test {
 public:
  void SetUp() override {
    exe_ = zavcalc_program();
    dir_ = fs::temp_directory_path() / ("zavcalc_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Runs zavcalc in the test folder with `args`, standard input from `input`.
  Result run(const std::vector<std::string>& args, const std::string& input = "") {
    write(".stdin", input);
    std::string cmd = "cd '" + dir_.string() + "' && '" + exe_ + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " < .stdin 2>&1";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    fs::remove(dir_ / ".stdin");
    return r;
  }
  // Runs `job` as x.zav with the report x.out (exit status `status`
  // expected: 0, or 1 for a job that ends on an error); the report's
  // lines.
  std::vector<std::string> run_job(const std::string& job, int status = 0) {
    write("x.zav", job);
    const Result r = run({"IN=x.zav", "OUT=x.out"});
    EXPECT_EQ(r.status, status) << r.out;
    return lines("x.out");
  }
  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string exe_;
  fs::path dir_;

  // The lines of a file of the test folder.
  std::vector<std::string> lines(const std::string& name) {
    std::ifstream in(dir_ / name);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The values of every x.zvi record of this name, in the file's order:
  // each the line after its "D" line.
  std::vector<std::vector<double>> zvi_record_values(const std::string& name) {
    const auto zvi = lines("x.zvi");
    std::vector<std::vector<double>> out;
    for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
      std::string z = zvi[i];
      z.erase(z.find_last_not_of(' ') + 1);
      if (z != ">" + name) continue;
      std::istringstream in(zvi[i + 2]);
      out.emplace_back();
      for (double v; in >> v;) out.back().push_back(v);
    }
    return out;
  }
};

// A command file of the reference cases (tests/data/reference/) with its
// records folded at a blank before column 81, as the command reader reads
// 80 columns of a record.
inline std::string folded_reference(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    while (line.size() > 80) {
      const auto cut = line.rfind(' ', 80);
      out += line.substr(0, cut) + "\n";
      line = line.substr(cut);
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace zav::testing
