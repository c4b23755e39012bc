// zavbench: times whole zavcalc runs, as a user starts them, and reports
// the median wall-clock time and the peak resident memory of the process.
//
//   zavbench ZAVCALC EXAMPLES_DIR [RUNS_SMALL [RUNS_LARGE]]
//
// Two models:
//  - the hs9 example (examples/hs9_cfa.zav with examples/hs9.dat): 9
//    variables, 3 correlated factors, N = 301;
//  - a generated confirmatory factor model: 100 variables, 10 correlated
//    factors of 10 indicators each, N = 1000 cases simulated by this program
//    from a known population with a fixed seed, so every run of the
//    benchmark analyses the same data.
//
// Each run is a fresh zavcalc process (fork and exec, no shell) in a
// temporary folder; its time is the wall-clock time from the start to the
// end of the child, its memory the child's maximum resident set size as
// getrusage reports it through wait4.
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

constexpr int kFactors = 10;
constexpr int kPerFactor = 10;
constexpr int kVariables = kFactors * kPerFactor;
constexpr int kCases = 1000;
constexpr double kFactorCorrelation = 0.3;

// The population loading of indicator i (0-based) of its factor: 0.45 to 0.9.
double loading(int i) { return 0.45 + 0.05 * (i % kPerFactor); }

// Writes the generated model's data (free format, one case per record) and
// its command file into `dir`.
void write_generated_model(const fs::path& dir) {
  // Factor scores f = L z with L the Cholesky factor of the factor
  // correlation matrix (1 on the diagonal, kFactorCorrelation elsewhere);
  // x = lambda f + e with error variance 1 - lambda^2, so every x has
  // population variance 1.
  std::array<std::array<double, kFactors>, kFactors> chol{};
  for (int i = 0; i < kFactors; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = (i == j) ? 1.0 : kFactorCorrelation;
      for (int k = 0; k < j; ++k) sum -= chol[i][k] * chol[j][k];
      chol[i][j] = (i == j) ? std::sqrt(sum) : sum / chol[j][j];
    }
  }
  Normal normal(20261217);
  std::ofstream data(dir / "gen100.dat");
  char buf[32];
  for (int c = 0; c < kCases; ++c) {
    std::array<double, kFactors> z{}, f{};
    for (auto& v : z) v = normal();
    for (int i = 0; i < kFactors; ++i) {
      f[i] = 0.0;
      for (int k = 0; k <= i; ++k) f[i] += chol[i][k] * z[k];
    }
    std::string line;
    for (int v = 0; v < kVariables; ++v) {
      const double l = loading(v);
      const double x = l * f[v / kPerFactor] + std::sqrt(1.0 - l * l) * normal();
      std::snprintf(buf, sizeof buf, v == 0 ? "%.4f" : " %.4f", x);
      line += buf;
    }
    data << line << '\n';
  }

  std::ofstream zav(dir / "gen100.zav");
  zav << "/TITLE\n Generated model: 10 correlated factors of 10 indicators, N = 1000\n"
      << "/SPECIFICATIONS\n DATA='gen100.dat'; VARIABLES=" << kVariables << "; CASES=" << kCases << ";\n"
      << " METHOD=ML; MATRIX=RAW; ANALYSIS=COVARIANCE;\n/EQUATIONS\n";
  for (int v = 0; v < kVariables; ++v)
    zav << " V" << v + 1 << " = *F" << v / kPerFactor + 1 << " + E" << v + 1 << ";\n";
  zav << "/VARIANCES\n F1 TO F" << kFactors << " = 1;\n E1 TO E" << kVariables << " = *;\n"
      << "/COVARIANCES\n F1 TO F" << kFactors << " = *;\n/END\n";
}

std::string chi_square_line(const fs::path& report) {
  std::ifstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("  CHI-SQUARE =", 0) == 0) return line;
  return "(no chi-square line in the report)";
}

// Times `runs` runs of one model and prints one result line; false when a run
// failed or printed no chi-square.
bool bench(const std::string& label, const std::string& exe, const fs::path& dir, const std::string& command,
           const std::vector<std::string>& extra, int runs) {
  const std::string stem = fs::path(command).stem().string();
  std::vector<std::string> args = {"IN=" + command, "OUT=" + stem + ".out", "NOBEEP"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<double> times;
  long peak = 0;
  for (int r = 0; r < runs; ++r) {
    const Sample s = run_once(exe, args, dir, dir / (stem + ".window"));
    if (s.status != 0) {
      std::cerr << "zavbench: " << label << ": zavcalc ended with status " << s.status << "\n";
      return false;
    }
    times.push_back(s.seconds);
    peak = std::max(peak, s.max_rss_kb);
  }
  const std::string chi = chi_square_line(dir / (stem + ".out"));
  std::printf("%-36s runs %4d   median %9.4f s   min %9.4f s   peak memory %8.1f MB\n", label.c_str(), runs,
              median(times), *std::min_element(times.begin(), times.end()), peak / 1024.0);
  std::printf("%-36s %s\n", "", chi.c_str());
  return chi.rfind("  CHI-SQUARE =", 0) == 0;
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
  write_generated_model(dir);

  std::printf("zavbench: whole zavcalc processes (%s), in %s\n", exe.c_str(), dir.c_str());
  bool ok = bench("hs9 (9 variables, N = 301)", exe, dir, "hs9_cfa.zav", {}, runs_small);
  // The generated model needs more than the default work array (2000000
  // words); 20000000 words (80 MB) hold it.
  ok = bench("generated (100 variables, N = 1000)", exe, dir, "gen100.zav", {"LEN=20000000"}, runs_large) &&
       ok;
  if (ok && std::getenv("ZAVBENCH_KEEP") == nullptr)
    fs::remove_all(dir);
  else
    std::cerr << "zavbench: the reports are kept in " << dir << "\n";
  return ok ? 0 : 1;
}
