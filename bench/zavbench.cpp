// zavbench: times whole zavcalc runs, as a user starts them, and reports
// the median wall-clock time, the user and system CPU time and the peak
// resident memory of the process.
//
//   zavbench ZAVCALC EXAMPLES_DIR [RUNS_SMALL [RUNS_LARGE]]
//
// The runs:
//  - the hs9 example (examples/hs9_cfa.zav with examples/hs9.dat): 9
//    variables, 3 correlated factors, N = 301;
//  - hs9's model as the population of a simulation: 1000 replications of
//    N = 301 cases generated from the model at its ML estimates, which are
//    also the start values;
//  - generated confirmatory factor models of 100 and 160 variables, 10 and
//    16 correlated factors of 10 indicators each, N = 1000 cases simulated
//    by this program from a known population with a fixed seed, so every
//    run of the benchmark analyses the same data; the larger one runs at
//    the least work array (LEN) it needs, found from the program's own
//    room messages.
//
//  - a raw-data read: 100,000 cases of 20 variables (2 correlated factors
//    of 10 indicators, the same generator and seed), one record a case.
//
// With valgrind on PATH each model runs once more under callgrind, and the
// instruction count of the whole process is printed; for the simulation
// the count a replication over 50 replications (a thousand estimations
// under callgrind take minutes), for the raw-data read the count a number
// read, of the whole process and of the free-format reader alone.
//
// Each run is a fresh zavcalc process (fork and exec, no shell) in a
// temporary folder; its time is the wall-clock time from the start to the
// end of the child, its memory the child's maximum resident set size and
// its CPU times the child's user and system times, as wait4 reports them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Sample {
  double seconds = 0.0;
  double user = 0.0, system = 0.0;  // CPU seconds of the process
  long max_rss_kb = 0;
  int status = -1;
};

// Runs `exe` with `args` in `dir`, standard output and error to `log`.
Sample run_once(const std::string& exe, const std::vector<std::string>& args, const fs::path& dir,
                const fs::path& log) {
  Sample s;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return s;
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_in = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || null_in < 0) ::_exit(127);
    ::dup2(null_in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) < 0) return s;
  const auto end = std::chrono::steady_clock::now();
  s.seconds = std::chrono::duration<double>(end - start).count();
  s.user = static_cast<double>(usage.ru_utime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec);
  s.system = static_cast<double>(usage.ru_stime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_stime.tv_usec);
  s.max_rss_kb = usage.ru_maxrss;  // kilobytes on Linux
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Standard normal deviates: Marsaglia's polar method over a 64-bit Mersenne
// twister; written out so that the data do not depend on the library's
// normal distribution.
class Normal {
 public:
  explicit Normal(std::uint64_t seed) : gen_(seed) {}
  double operator()() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double u, v, s;
    do {
      u = 2.0 * uniform() - 1.0;
      v = 2.0 * uniform() - 1.0;
      s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double m = std::sqrt(-2.0 * std::log(s) / s);
    spare_ = v * m;
    has_spare_ = true;
    return u * m;
  }

 private:
  double uniform() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }
  std::mt19937_64 gen_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

constexpr int kPerFactor = 10;
constexpr int kCases = 1000;
constexpr double kFactorCorrelation = 0.3;

// The population loading of indicator i (0-based) of its factor: 0.45 to 0.9.
double loading(int i) { return 0.45 + 0.05 * (i % kPerFactor); }

// Writes a generated model's data (free format) and its command file into
// `dir` as NAME.dat and NAME.zav: `factors` correlated factors of
// kPerFactor indicators each. A case takes one record, or with
// `split_records` one record per factor, so that no record of a large
// model passes the free-format record length.
void write_generated_model(const fs::path& dir, const std::string& name, int factors, bool split_records,
                           int cases = kCases) {
  const int variables = factors * kPerFactor;
  // Factor scores f = L z with L the Cholesky factor of the factor
  // correlation matrix (1 on the diagonal, kFactorCorrelation elsewhere);
  // x = lambda f + e with error variance 1 - lambda^2, so every x has
  // population variance 1.
  std::vector<std::vector<double>> chol(factors, std::vector<double>(factors, 0.0));
  for (int i = 0; i < factors; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = (i == j) ? 1.0 : kFactorCorrelation;
      for (int k = 0; k < j; ++k) sum -= chol[i][k] * chol[j][k];
      chol[i][j] = (i == j) ? std::sqrt(sum) : sum / chol[j][j];
    }
  }
  Normal normal(20261217);
  std::ofstream data(dir / (name + ".dat"));
  char buf[32];
  for (int c = 0; c < cases; ++c) {
    std::vector<double> z(factors), f(factors);
    for (auto& v : z) v = normal();
    for (int i = 0; i < factors; ++i) {
      f[i] = 0.0;
      for (int k = 0; k <= i; ++k) f[i] += chol[i][k] * z[k];
    }
    std::string line;
    for (int v = 0; v < variables; ++v) {
      const double l = loading(v);
      const double x = l * f[v / kPerFactor] + std::sqrt(1.0 - l * l) * normal();
      const bool first = line.empty();
      std::snprintf(buf, sizeof buf, first ? "%.4f" : " %.4f", x);
      line += buf;
      if (split_records && v % kPerFactor == kPerFactor - 1) {
        data << line << '\n';
        line.clear();
      }
    }
    if (!line.empty()) data << line << '\n';
  }

  std::ofstream zav(dir / (name + ".zav"));
  zav << "/TITLE\n Generated model: " << factors << " correlated factors of " << kPerFactor
      << " indicators, N = " << cases << "\n"
      << "/SPECIFICATIONS\n DATA='" << name << ".dat'; VARIABLES=" << variables << "; CASES=" << cases
      << ";\n"
      << " METHOD=ML; MATRIX=RAW; ANALYSIS=COVARIANCE;\n/EQUATIONS\n";
  for (int v = 0; v < variables; ++v)
    zav << " V" << v + 1 << " = *F" << v / kPerFactor + 1 << " + E" << v + 1 << ";\n";
  zav << "/VARIANCES\n F1 TO F" << factors << " = 1;\n E1 TO E" << variables << " = *;\n"
      << "/COVARIANCES\n F1 TO F" << factors << " = *;\n/END\n";
}

// The first line of the report that begins with `key` (the chi-square
// line of a model, the success count of a simulation's summary).
std::string result_line(const fs::path& report, const std::string& key) {
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line;
  return "(no line \"" + key + "\" in the report)";
}

// hs9's three-factor model with its ML estimates (the values of
// tests/data/reference/hs9_cfa_ml.estimates.csv, to 10 digits) as the
// population and the start values: each replication generates 301 cases
// and estimates the model from them, a simulation's work in its most
// common form.
void write_simulation_model(const fs::path& dir, const std::string& name, int replications) {
  std::ofstream zav(dir / (name + ".zav"));
  zav << "/TITLE\n hs9's model as the population, " << replications << " replications\n"
      << "/SPECIFICATIONS\n VARIABLES=9; CASES=301; METHOD=ML; ANALYSIS=COVARIANCE;\n"
      << "/EQUATIONS\n"
      << " V1 = 0.9011184206*F1 + E1;\n V2 = 0.4987686057*F1 + E2;\n V3 = 0.6572487810*F1 + E3;\n"
      << " V4 = 0.9913409014*F2 + E4;\n V5 = 1.1034381680*F2 + E5;\n V6 = 0.9181266179*F2 + E6;\n"
      << " V7 = 0.6205063028*F3 + E7;\n V8 = 0.7321662373*F3 + E8;\n V9 = 0.6710954403*F3 + E9;\n"
      << "/VARIANCES\n F1 TO F3 = 1;\n"
      << " E1 = 0.5508839186*; E2 = 1.1376179670*; E3 = 0.8471385085*;\n"
      << " E4 = 0.3724100883*; E5 = 0.4477429416*; E6 = 0.3573899166*;\n"
      << " E7 = 0.8020554373*; E8 = 0.4893225608*; E9 = 0.5680185519*;\n"
      << "/COVARIANCES\n F2,F1 = 0.4585095993*; F3,F1 = 0.4705344630*; F3,F2 = 0.2829851505*;\n"
      << "/SIMULATION\n POPULATION=MODEL; REPLICATIONS=" << replications << ";\n"
      << "/OUTPUT\n PARAMETERS;\n/END\n";
}

// The line of `path` that holds `key`, or "".
std::string line_with(const fs::path& path, const std::string& key) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.find(key) != std::string::npos) return line;
  return "";
}

// The valgrind program on PATH, or "" without one.
std::string find_valgrind() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    const fs::path exe = fs::path(d) / "valgrind";
    if (!d.empty() && ::access(exe.c_str(), X_OK) == 0) return exe.string();
  }
  return "";
}

// The instructions of one whole zavcalc run under callgrind (its
// "Collected" total), or -1 when it cannot be counted.
long long instruction_count(const std::string& valgrind, const std::string& exe,
                            const std::vector<std::string>& args, const fs::path& dir,
                            const std::string& stem, const std::string& only = "") {
  if (valgrind.empty()) return -1;
  std::vector<std::string> all = {"--tool=callgrind", "--callgrind-out-file=/dev/null"};
  // Only the instructions of `only` and what it calls, when given.
  if (!only.empty()) all.push_back("--toggle-collect=" + only);
  all.push_back(exe);
  all.insert(all.end(), args.begin(), args.end());
  const fs::path log = dir / (stem + ".callgrind");
  if (run_once(valgrind, all, dir, log).status != 0) return -1;
  const std::string line = line_with(log, "Collected :");
  const std::size_t colon = line.rfind(':');
  return colon == std::string::npos ? -1 : std::atoll(line.c_str() + colon + 1);
}

// Runs `command` at `len` words: 1 when it passes every room check (its
// report has the chi-square), 0 when refused for room, with `needed` the
// words it asked for (0 when it named none), -1 on any other end.
int runs_at(const std::string& exe, const fs::path& dir, const std::string& command, long long len,
            long long& needed) {
  const std::string stem = fs::path(command).stem().string();
  const fs::path report = dir / (stem + ".len");
  const std::vector<std::string> args = {"IN=" + command, "OUT=" + stem + ".len", "NOBEEP",
                                         "LEN=" + std::to_string(len)};
  run_once(exe, args, dir, dir / (stem + ".lenwindow"));
  needed = 0;
  const std::string key = "MODEL NEEDS AT LEAST";
  const std::string line = line_with(report, key);
  if (!line.empty()) {
    needed = std::atoll(line.c_str() + line.find(key) + key.size());
    return 0;
  }
  if (!line_with(report, "WORDS OF MEMORY WERE ALLOCATED").empty()) return 0;
  return line_with(report, "  CHI-SQUARE =").empty() ? -1 : 1;
}

// The least work array (LEN) that `command` runs in: up from 10000 words
// (the least any model starts with) by each refusal's own count or, where
// it names none, four times as much, to a LEN that runs; then halving the
// gap to the largest refused one. -1 when no LEN runs.
long long least_len(const std::string& exe, const fs::path& dir, const std::string& command) {
  constexpr long long kMostWords = 0x7fffffff;
  long long lo = 0, hi = -1, len = 10000, needed = 0;
  while (hi < 0) {
    const int r = runs_at(exe, dir, command, len, needed);
    if (r < 0) return -1;
    if (r == 1) {
      hi = len;
      break;
    }
    lo = len;
    if (len == kMostWords) return -1;
    len = std::min(kMostWords, needed > len ? needed : 4 * len);
  }
  while (hi - lo > 1) {
    const long long mid = lo + (hi - lo) / 2;
    const int r = runs_at(exe, dir, command, mid, needed);
    if (r < 0) return -1;
    (r == 1 ? hi : lo) = mid;
  }
  return hi;
}

// Times `runs` runs of one model and prints its result lines (with the
// instruction count of one more run when valgrind is there, and the least
// LEN when asked); false when a run failed or printed no result line.
bool bench(const std::string& label, const std::string& exe, const fs::path& dir, const std::string& command,
           const std::vector<std::string>& extra, int runs, const std::string& valgrind,
           long long len_needed = 0,
           const std::string& result_key = "  CHI-SQUARE =", long long* instructions = nullptr) {
  const std::string stem = fs::path(command).stem().string();
  std::vector<std::string> args = {"IN=" + command, "OUT=" + stem + ".out", "NOBEEP"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<double> times;
  double user = 0.0, system = 0.0;
  long peak = 0;
  for (int r = 0; r < runs; ++r) {
    const Sample s = run_once(exe, args, dir, dir / (stem + ".window"));
    if (s.status != 0) {
      std::cerr << "zavbench: " << label << ": zavcalc ended with status " << s.status << "\n";
      return false;
    }
    times.push_back(s.seconds);
    user += s.user;
    system += s.system;
    peak = std::max(peak, s.max_rss_kb);
  }
  const std::string chi = result_line(dir / (stem + ".out"), result_key);
  std::printf("%-36s runs %4d   median %9.4f s   min %9.4f s   peak memory %8.1f MB\n", label.c_str(), runs,
              median(times), *std::min_element(times.begin(), times.end()), peak / 1024.0);
  // The kernel's share: the CPU times of all runs together (the kernel
  // accounts a short process's time in whole clock ticks, so one run alone
  // says little).
  std::printf("%-36s cpu user %9.4f s   system %9.4f s   a run (mean)   system/user %.2f\n", "", user / runs,
              system / runs, user > 0.0 ? system / user : 0.0);
  if (len_needed != 0) std::printf("%-36s least LEN %lld words\n", "", len_needed);
  const long long count = instruction_count(valgrind, exe, args, dir, stem);
  if (count >= 0) std::printf("%-36s instructions (callgrind, whole process) %lld\n", "", count);
  if (instructions != nullptr) *instructions = count;
  std::printf("%-36s %s\n", "", chi.c_str());
  return chi.rfind(result_key, 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: zavbench ZAVCALC EXAMPLES_DIR [RUNS_SMALL [RUNS_LARGE]]\n";
    return 2;
  }
  const std::string exe = fs::absolute(argv[1]).string();
  const fs::path examples = argv[2];
  const int runs_small = argc > 3 ? std::max(1, std::atoi(argv[3])) : 51;
  const int runs_large = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;

  const fs::path dir = fs::temp_directory_path() / ("zavbench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(examples / "hs9_cfa.zav", dir / "hs9_cfa.zav");
  fs::copy_file(examples / "hs9.dat", dir / "hs9.dat");
  write_simulation_model(dir, "hs9_sim", 1000);
  write_simulation_model(dir, "hs9_sim50", 50);
  write_generated_model(dir, "read20", 2, false, 100000);
  write_generated_model(dir, "gen100", 10, false);
  write_generated_model(dir, "gen160", 16, true);
  const std::string valgrind = find_valgrind();

  std::printf("zavbench: whole zavcalc processes (%s), in %s\n", exe.c_str(), dir.c_str());
  if (valgrind.empty()) std::printf("zavbench: no valgrind on PATH, so no instruction counts\n");
  bool ok = bench("hs9 (9 variables, N = 301)", exe, dir, "hs9_cfa.zav", {}, runs_small, valgrind);
  // The simulation's result is its summary's count of successful
  // replications. It runs without callgrind: a thousand estimations under
  // it take minutes.
  ok = bench("hs9 simulated (1000 x N = 301)", exe, dir, "hs9_sim.zav", {}, runs_large, "", 0,
             "  1000 REPLICATIONS OUT OF 1000") &&
       ok;
  // Its instructions a replication: the same model over 50 replications
  // under callgrind, the whole process divided by 50.
  const long long sim50 =
      instruction_count(valgrind, exe, {"IN=hs9_sim50.zav", "OUT=hs9_sim50.out", "NOBEEP"}, dir, "hs9_sim50");
  if (sim50 >= 0)
    std::printf("%-36s instructions a replication (callgrind, whole process over 50) %.3f M\n", "",
                static_cast<double>(sim50) / 50e6);
  // Reading raw data: 100,000 cases of 20 variables in free format (the
  // case matrix needs 16 MB of the work array), with the instructions a
  // number of the whole process and of the free-format reader alone.
  long long read_count = -1;
  ok = bench("raw data read (100,000 x 20)", exe, dir, "read20.zav", {"LEN=20000000"}, runs_large, valgrind,
             0, "  CHI-SQUARE =", &read_count) &&
       ok;
  constexpr double kNumbers = 100000.0 * 20;
  if (read_count >= 0) {
    const long long reader =
        instruction_count(valgrind, exe, {"IN=read20.zav", "OUT=read20.out", "NOBEEP", "LEN=20000000"}, dir,
                          "read20", "zav::REDFRE*");
    std::printf("%-36s instructions a number: whole process %.1f, free-format reader (REDFRE) %.1f\n", "",
                static_cast<double>(read_count) / kNumbers, static_cast<double>(reader) / kNumbers);
  }
  // The generated model needs more than the default work array (2000000
  // words); 20000000 words (80 MB) hold it.
  ok = bench("generated (100 variables, N = 1000)", exe, dir, "gen100.zav", {"LEN=20000000"}, runs_large,
             valgrind) &&
       ok;
  // The 160-variable model runs at the least LEN it needs.
  const long long len160 = least_len(exe, dir, "gen160.zav");
  if (len160 < 0) {
    std::cerr << "zavbench: generated (160 variables): no LEN found that it runs in\n";
    ok = false;
  } else {
    ok = bench("generated (160 variables, N = 1000)", exe, dir, "gen160.zav",
               {"LEN=" + std::to_string(len160)}, runs_large, valgrind, len160) &&
         ok;
  }
  if (ok && std::getenv("ZAVBENCH_KEEP") == nullptr)
    fs::remove_all(dir);
  else
    std::cerr << "zavbench: the reports are kept in " << dir << "\n";
  return ok ? 0 : 1;
}
