// Stop signals through zavcalc: a run of an 80-variable model is sent
// SIGTERM, SIGINT or SIGHUP at a point it has shown in its window (never
// after a time, so the test cannot race the run), or SIGKILL. A stopped run
// ends its report with the stop line and leaves the result files of the
// earlier complete run that it had not finished as they were; a killed run
// leaves every earlier result untouched, and the next run removes what it
// left behind. No temporary file or private folder of a run stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "zavcalc_fixture.h"

namespace zav {
namespace {

using testing::Zavcalc;
namespace fs = std::filesystem;

// 80 measures: the run takes a second and shows several iteration lines.
// (The independence model's regions grow with the fourth power of the
// variables: 200 would need more than 60 million words.)
constexpr int kVariables = 80;
constexpr int kCases = 400;
const char* const kLength = "LEN=20000000";

// One factor behind 80 measures, 400 cases from a fixed linear
// congruential sequence (Park and Miller, 1988) through Box and Muller's
// transform: the data are the same on every machine.
std::string data_text() {
  std::uint64_t state = 20261217;
  auto uniform = [&] {
    state = state * 48271 % 2147483647;
    return (static_cast<double>(state) + 0.5) / 2147483647.0;
  };
  auto normal = [&] {
    return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  };
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(3);
  for (int i = 0; i < kCases; ++i) {
    const double f = normal();
    // Ten values a record: a record holds at most 256 columns.
    for (int v = 0; v < kVariables; ++v) out << 0.5 + 0.6 * f + normal() << (v % 10 == 9 ? "\n" : " ");
  }
  return out.str();
}

std::string command_text() {
  std::string s =
      "/TITLE\n ONE FACTOR, 80 MEASURES\n/SPECIFICATIONS\n"
      " DATA='big.dat'; VARIABLES=80; CASES=400; METHOD=ML; MATRIX=RAW;\n/EQUATIONS\n";
  for (int v = 1; v <= kVariables; ++v)
    s += " V" + std::to_string(v) + " = *F1 + E" + std::to_string(v) + ";\n";
  s += "/VARIANCES\n F1 = 1;\n E1 TO E80 = *;\n/PRINT\n ZVI;\n";
  s += "/SAVE\n FILE='s.txt'; FSCORE=REG; TYPE=TEXT;\n";
  s += "/OUTPUT\n PARAMETERS; DATA='r.dat';\n/END\n";
  return s;
}

class RunSignals : public Zavcalc {
 protected:
  // The result files of a run of big.zav, by name.
  const std::vector<std::string> kResults = {"big.out", "big.zvi", "s.txt", "r.dat", "r.zvp"};

  std::vector<std::string> contents() {
    std::vector<std::string> out;
    for (const std::string& f : kResults) out.push_back(read(f));
    return out;
  }
  // Files a run leaves that are not its results or inputs.
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    for (const std::string& f : files())
      if (f.find(".zavtmp") != std::string::npos) out.push_back(f);
    return out;
  }
  // The private folder is in the user's folder of the temporary folder, or
  // in the temporary folder itself when that cannot be used.
  static bool private_folder_of(pid_t pid) {
    const std::string prefix = "zavcalc." + std::to_string(pid) + ".";
    const fs::path base = fs::temp_directory_path();
    for (const fs::path& folder : {base, base / ("zavcalc-" + std::to_string(::getuid()))}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // Starts zavcalc on big.zav, reads its window until a line that begins
  // with `wait_for`, sends `sig`, and waits for it. The window's text and
  // the exit status come back.
  struct Stopped {
    pid_t pid = 0;
    int status = 0;
    bool seen = false;
    std::string window;
  };
  Stopped stop_at(const std::string& wait_for, int sig) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Stopped s;
    s.pid = ::fork();
    if (s.pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      ::execl(exe_.c_str(), exe_.c_str(), "IN=big.zav", "OUT=big.out", kLength, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    FILE* window = ::fdopen(fds[0], "r");
    char buf[4096];
    while (std::fgets(buf, sizeof buf, window) != nullptr) {
      s.window += buf;
      if (!s.seen && std::string(buf).rfind(wait_for, 0) == 0) {
        s.seen = true;
        ::kill(s.pid, sig);
      }
    }
    std::fclose(window);
    ::waitpid(s.pid, &s.status, 0);
    return s;
  }
};

TEST_F(RunSignals, AStoppedOrKilledRunKeepsTheEarlierResults) {
  write("big.dat", data_text());
  write("big.zav", command_text());
  const testing::Result first = run({"IN=big.zav", "OUT=big.out", kLength});
  ASSERT_EQ(first.status, 0);
  ASSERT_NE(first.out.find(" Iteration :"), std::string::npos) << first.out;
  const std::vector<std::string> earlier = contents();
  for (std::size_t i = 0; i < earlier.size(); ++i) ASSERT_FALSE(earlier[i].empty()) << kResults[i];

  const struct {
    int sig;
    const char* wait_for;
  } cases[] = {
      {SIGTERM, " Iteration :"},
      {SIGINT, " Iteration :"},
      {SIGHUP, " Iteration :"},
      {SIGTERM, " Length==>"},  // before the data are read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + " at \"" + c.wait_for + "\"");
    const Stopped s = stop_at(c.wait_for, c.sig);
    ASSERT_TRUE(s.seen) << s.window;
    ASSERT_TRUE(WIFEXITED(s.status));
    EXPECT_EQ(WEXITSTATUS(s.status), 0);
    EXPECT_NE(s.window.find(" *** RUN STOPPED BY A SIGNAL."), std::string::npos) << s.window;
    const std::vector<std::string> report = lines("big.out");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), " *** RUN STOPPED BY A SIGNAL.");
    // The files the run had not finished keep the earlier run's content.
    for (std::size_t i = 2; i < kResults.size(); ++i) EXPECT_EQ(read(kResults[i]), earlier[i]) << kResults[i];
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_FALSE(private_folder_of(s.pid));
  }

  // A complete run again, then one killed: nothing of the complete run
  // changes, and the next run removes what the killed one left.
  ASSERT_EQ(run({"IN=big.zav", "OUT=big.out", kLength}).status, 0);
  const std::vector<std::string> complete = contents();
  const Stopped killed = stop_at(" Iteration :", SIGKILL);
  ASSERT_TRUE(killed.seen);
  ASSERT_TRUE(WIFSIGNALED(killed.status));
  EXPECT_EQ(contents(), complete);
  ASSERT_EQ(run({"IN=big.zav", "OUT=big.out", kLength}).status, 0);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(private_folder_of(killed.pid));
}

}  // namespace
}  // namespace zav
