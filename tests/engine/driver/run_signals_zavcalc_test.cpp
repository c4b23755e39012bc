// Stop signals through zavcalc: a run of an 80-variable model is sent
// SIGTERM, SIGINT or SIGHUP at a point it has shown in its window (never
// after a time, so the test cannot race the run), or SIGKILL. A stopped run
// ends its report with the stop line and leaves the result files of the
// earlier complete run that it had not finished as they were; a killed run
// leaves every earlier result untouched, and the next run removes what it
// left behind. No temporary file, lock file or private folder of a run
// stays. A run busy for minutes in the products of its robust statistics
// stops as soon as a record would. Two runs with one report: the second is
// refused while the first holds the report's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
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
  // Files a run leaves that are not its results or inputs: temporaries
  // and the report's lock file.
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    for (const std::string& f : files())
      if (f.find(".zavtmp") != std::string::npos || f.find(".zavlock") != std::string::npos) out.push_back(f);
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

  // Starts zavcalc with `args` in the test folder, reads its window until
  // the `occurrence`-th line that begins with `wait_for`, calls
  // `at_line(pid)` there, reads on until the window closes and waits for
  // the run. A run that has not ended `limit` seconds after that line is
  // killed (`ended` false): a limit on a hang, not a measure of speed.
  struct Stopped {
    pid_t pid = 0;
    int status = 0;
    bool seen = false;
    bool ended = true;
    std::string window;
  };
  Stopped watch(const std::vector<std::string>& args, const std::string& wait_for, int occurrence,
                const std::function<void(pid_t)>& at_line, int limit = 600) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    Stopped s;
    s.pid = ::fork();
    if (s.pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv = {const_cast<char*>(exe_.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(exe_.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline{};
    std::string pending;
    int count = 0;
    char buf[4096];
    for (;;) {
      int timeout = -1;
      if (s.seen) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
          ::kill(s.pid, SIGKILL);
          s.ended = false;
          break;
        }
        timeout = static_cast<int>(left);
      }
      pollfd p{fds[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, timeout);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) continue;
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      s.window.append(buf, static_cast<std::size_t>(n));
      pending.append(buf, static_cast<std::size_t>(n));
      for (std::size_t nl; !s.seen && (nl = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (line.rfind(wait_for, 0) == 0 && ++count == occurrence) {
          s.seen = true;
          deadline = Clock::now() + std::chrono::seconds(limit);
          at_line(s.pid);
        }
      }
    }
    ::close(fds[0]);
    ::waitpid(s.pid, &s.status, 0);
    return s;
  }
  // big.zav run until its window shows a line that begins with
  // `wait_for`, then sent `sig`.
  Stopped stop_at(const std::string& wait_for, int sig) {
    return watch({"IN=big.zav", "OUT=big.out", kLength}, wait_for, 1, [sig](pid_t pid) { ::kill(pid, sig); });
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

// The robust statistics of 100 variables: ten correlated factors
// (correlation 0.3) of ten measures each, loadings 0.45 to 0.90 and error
// variances 1 - loading^2, N = 2000 cases by ML,ROBUST, from the fixed
// sequence above. Gamma and the products of the robust statistics have
// order p* = 5050; their loops ran for many minutes without a safe point.
constexpr int kRobustFactors = 10;
constexpr int kRobustCases = 2000;

std::string robust_data_text() {
  std::uint64_t state = 20261217;
  auto uniform = [&] {
    state = state * 48271 % 2147483647;
    return (static_cast<double>(state) + 0.5) / 2147483647.0;
  };
  auto normal = [&] {
    return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  };
  // f = L z, L the Cholesky factor of the factors' correlation matrix.
  const int k = kRobustFactors;
  std::vector<double> L(static_cast<std::size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) {
      double sum = i == j ? 1.0 : 0.3;
      for (int m = 0; m < j; ++m) sum -= L[i * k + m] * L[j * k + m];
      L[i * k + j] = i == j ? std::sqrt(sum) : sum / L[j * k + j];
    }
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(4);
  std::vector<double> z(k), f(k);
  for (int c = 0; c < kRobustCases; ++c) {
    for (double& v : z) v = normal();
    for (int i = 0; i < k; ++i) {
      f[i] = 0.0;
      for (int m = 0; m <= i; ++m) f[i] += L[i * k + m] * z[m];
    }
    // A factor's ten measures a record.
    for (int v = 0; v < 10 * k; ++v) {
      const double l = 0.45 + 0.05 * (v % 10);
      out << l * f[v / 10] + std::sqrt(1.0 - l * l) * normal() << (v % 10 == 9 ? "\n" : " ");
    }
  }
  return out.str();
}

std::string robust_command_text() {
  const int p = 10 * kRobustFactors;
  std::string s =
      "/TITLE\n TEN FACTORS, 100 MEASURES, ROBUST\n/SPECIFICATIONS\n DATA='robust.dat'; VARIABLES=" +
      std::to_string(p) + "; CASES=" + std::to_string(kRobustCases) +
      ";\n METHOD=ML,ROBUST; MATRIX=RAW; ANALYSIS=COVARIANCE;\n/EQUATIONS\n";
  for (int v = 1; v <= p; ++v)
    s += " V" + std::to_string(v) + " = *F" + std::to_string((v - 1) / 10 + 1) + " + E" + std::to_string(v) +
         ";\n";
  s += "/VARIANCES\n F1 TO F" + std::to_string(kRobustFactors) + " = 1;\n E1 TO E" + std::to_string(p) +
       " = *;\n/COVARIANCES\n F1 TO F" + std::to_string(kRobustFactors) + " = *;\n/END\n";
  return s;
}

// SIGTERM as the robust statistics begin (the window's third iteration
// line is the model's last: the robust statistics follow it at once, with
// no report or window line for many minutes): the run ends within seconds
// with the stop line, before any robust result, and leaves nothing behind.
TEST_F(RunSignals, ARunInItsRobustStatisticsStopsWithinSeconds) {
#if defined(ZAV_SANITIZED_ZAVCALC)
  // Unoptimised and instrumented, the fourth moments of 2000 cases of 100
  // variables alone take many minutes; the run against the optimised
  // zavcalc takes this case.
  if (exe_ == ZAVCALC_PATH) GTEST_SKIP() << "the 100-variable robust run is for the optimised zavcalc";
#endif
  write("robust.dat", robust_data_text());
  write("robust.zav", robust_command_text());
  // The limit is on a hang; the run stops well within it.
  const Stopped s = watch(
      {"IN=robust.zav", "OUT=robust.out", "LEN=200000000"}, " Iteration :", 3,
      [](pid_t pid) { ::kill(pid, SIGTERM); }, 60);
  ASSERT_TRUE(s.seen) << s.window;
  ASSERT_TRUE(s.ended) << "still running 60 s after SIGTERM";
  ASSERT_TRUE(WIFEXITED(s.status));
  EXPECT_EQ(WEXITSTATUS(s.status), 0);
  EXPECT_NE(s.window.find(" *** RUN STOPPED BY A SIGNAL."), std::string::npos) << s.window;
  const std::vector<std::string> report = lines("robust.out");
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.back(), " *** RUN STOPPED BY A SIGNAL.");
  EXPECT_EQ(testing::find_line(report, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), -1);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_FALSE(private_folder_of(s.pid));
}

// A small job of its own title with the report x.out and its interface
// file kept.
std::string titled_job(const std::string& title) {
  return "/TITLE\n " + title +
         "\n/SPECIFICATIONS\n CASES=50; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;\n/EQUATIONS\n"
         " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n"
         "/PRINT\n ZVI;\n/MATRIX\n 1.0\n 0.5 1.0\n 0.4 0.3 1.0\n/END\n";
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// While a run holds its report's name, a second run with that report is
// refused at once (one line in the window, status 2, nothing written); the
// report and the interface file are then the first run's, and no lock file
// stays after it: ended normally, with an error, by a signal or killed
// (the next run takes the killed run's file and removes it).
TEST_F(RunSignals, ASecondRunWithTheSameReportIsRefused) {
  write("big.dat", data_text());
  write("big.zav", command_text());
  write("b.zav", titled_job("THE SECOND RUN"));
  testing::Result second;
  std::vector<std::string> lock_files;
  const Stopped first = watch({"IN=big.zav", "OUT=big.out", kLength}, " Iteration :", 1, [&](pid_t) {
    second = run({"IN=b.zav", "OUT=big.out"});
    lock_files = leftovers();
  });
  ASSERT_TRUE(first.seen);
  ASSERT_TRUE(WIFEXITED(first.status));
  EXPECT_EQ(WEXITSTATUS(first.status), 0) << first.window;
  EXPECT_EQ(second.status, 2) << second.out;
  EXPECT_TRUE(
      holds(second.out, " Fatal error: the output file big.out is being written by another run (process " +
                            std::to_string(first.pid) + "); this run does not start."))
      << second.out;
  // The first run's lock file (its temporaries too) while it ran; nothing of the second.
  EXPECT_NE(std::find(lock_files.begin(), lock_files.end(), ".big.out.zavlock"), lock_files.end());
  EXPECT_TRUE(holds(read("big.out"), "ONE FACTOR, 80 MEASURES"));
  EXPECT_FALSE(holds(read("big.out"), "THE SECOND RUN"));
  EXPECT_TRUE(holds(read("big.zvi"), "ONE FACTOR, 80 MEASURES"));
  EXPECT_FALSE(holds(read("big.zvi"), "THE SECOND RUN"));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // No lock file after a run that ends with an error, or one refused.
  write("e.zav",
        "/TITLE\n NO DATA\n/SPECIFICATIONS\n DATA='none.dat'; CASES=50; VARIABLES=3; METHOD=ML;\n"
        "/EQUATIONS\n V1 = *F1 + E1;\n/VARIANCES\n F1 = 1;\n E1 = *;\n/END\n");
  run({"IN=e.zav", "OUT=e.out"});
  EXPECT_TRUE(holds(read("e.out"), "ERROR")) << read("e.out");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // A killed run leaves its lock file, unlocked; the next run of that
  // report takes it and removes it.
  const Stopped killed = stop_at(" Iteration :", SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(killed.status));
  const std::vector<std::string> left = leftovers();
  EXPECT_NE(std::find(left.begin(), left.end(), ".big.out.zavlock"), left.end());
  ASSERT_EQ(run({"IN=big.zav", "OUT=big.out", kLength}).status, 0);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Two runs with one report started together, again and again: either one
// runs and the other is refused, or they ran one after the other; the
// report and the interface file are always the same run's.
TEST_F(RunSignals, TwoRunsStartedTogetherLeaveOneRunsFiles) {
  write("a.zav", titled_job("THE FIRST RUN"));
  write("b.zav", titled_job("THE SECOND RUN"));
  int refused = 0;
  for (int pair = 0; pair < 20; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    pid_t pids[2];
    const char* const inputs[2] = {"IN=a.zav", "IN=b.zav"};
    for (int i = 0; i < 2; ++i) {
      pids[i] = ::fork();
      if (pids[i] == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        if (::chdir(dir_.c_str()) != 0) ::_exit(127);
        ::execl(exe_.c_str(), exe_.c_str(), inputs[i], "OUT=x.out", static_cast<char*>(nullptr));
        ::_exit(127);
      }
    }
    int status[2];
    for (int i = 0; i < 2; ++i) {
      ::waitpid(pids[i], &status[i], 0);
      ASSERT_TRUE(WIFEXITED(status[i]));
      status[i] = WEXITSTATUS(status[i]);
    }
    std::sort(status, status + 2);
    EXPECT_TRUE((status[0] == 0 && status[1] == 0) || (status[0] == 0 && status[1] == 2))
        << status[0] << " " << status[1];
    if (status[1] == 2) ++refused;
    const std::string report = read("x.out"), zvi = read("x.zvi");
    const bool first = holds(report, "THE FIRST RUN");
    EXPECT_NE(first, holds(report, "THE SECOND RUN"));
    EXPECT_EQ(holds(zvi, "THE FIRST RUN"), first);
    EXPECT_EQ(holds(zvi, "THE SECOND RUN"), !first);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
  RecordProperty("refused", refused);
}

}  // namespace
}  // namespace zav
