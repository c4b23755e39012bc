// DONLP2 on published test problems (Hock and Schittkowski, "Test Examples
// for Nonlinear Programming Codes", 1981, problems 6, 7, 35 and 71), with
// the binding's settings but 4000 iterations: analytic objective gradients,
// constraint gradients by sixth-order differences, bounds written as
// general inequalities. The optima are the book's; the multipliers (of
// f - sum u_i c_i, h = 0 and g >= 0, relative to SCF = 1) are each
// problem's own, from its stationarity conditions: HS 6 has grad f(1, 1) =
// 0, so u = 0; HS 7 has grad f = (0, -1) = u (0, 2 sqrt 3) at (0, sqrt 3);
// HS 35 has grad f = (-2/9, -2/9, -4/9) = u (-1, -1, -2), u = 2/9, and its
// bounds inactive; HS 71 solves its KKT system with x1 = 1 on its bound
// (python3 mpmath.findroot at 40 digits): x = (1, 4.742999637264,
// 3.821149984185, 1.379408293173), u = -0.161468566771 for the sphere,
// 0.552293660121 for the product and 1.087871228667 for x1 >= 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

struct Problem {
  const char* name;
  std::vector<double> start;
  int nh;
  std::function<double(const double*)> f;
  std::function<void(const double*, double*)> grad;
  std::function<double(int, const double*)> h;  // i = 1..nh
  std::function<double(int, const double*)> g;  // i = 1..ng
  int ng;
  std::vector<double> solution;
  double value;
  std::vector<double> multipliers;  // constraints 1..nh+ng
};

// Runs one problem; `silent` false writes the protocol and message files.
OptimizerState& solve(Run& run, const Problem& p, bool silent = true) {
  run.DONLC1.NLMODE = 1;
  OptimizerProblem seam;
  const int n = static_cast<int>(p.start.size());
  seam.SETUP0 = [&](OptimizerState& o) {
    o8_zav_settings(o, n, p.nh, p.ng);
    o.SILENT = silent;
    for (int j = 1; j <= n; ++j) o.X[static_cast<std::size_t>(j)] = p.start[static_cast<std::size_t>(j - 1)];
  };
  seam.SETUP = [](OptimizerState& o) {
    o.ITERMA = 4000;
    o.SIGSM = 1e-14;
    o.EPSX = 1e-12;
  };
  seam.EF = p.f;
  seam.EGRADF = p.grad;
  seam.EH = p.h;
  seam.EG = p.g;
  DONLP2(run, seam);
  return *run.Optimizer;
}

std::vector<Problem> problems() {
  std::vector<Problem> out;
  // HS 71: x1 x4 (x1 + x2 + x3) + x3, x1 x2 x3 x4 >= 25, sum x^2 = 40,
  // 1 <= x <= 5.
  out.push_back(
      {"HS71",
       {1, 5, 5, 1},
       1,
       [](const double* x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; },
       [](const double* x, double* g) {
         g[0] = x[3] * (2 * x[0] + x[1] + x[2]);
         g[1] = x[0] * x[3];
         g[2] = x[0] * x[3] + 1;
         g[3] = x[0] * (x[0] + x[1] + x[2]);
       },
       [](int, const double* x) { return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40; },
       [](int i, const double* x) {
         if (i == 1) return x[0] * x[1] * x[2] * x[3] - 25;
         const int j = (i - 2) / 2;
         return (i % 2 == 0) ? x[j] - 1 : 5 - x[j];
       },
       9,
       {1, 4.7429994, 3.8211503, 1.3794082},
       17.0140173,
       {-0.161468566771, 0.552293660121, 1.087871228667, 0, 0, 0, 0, 0, 0, 0}});
  // HS 6: (1 - x1)^2, 10 (x2 - x1^2) = 0.
  out.push_back({"HS6",
                 {-1.2, 1},
                 1,
                 [](const double* x) { return (1 - x[0]) * (1 - x[0]); },
                 [](const double* x, double* g) {
                   g[0] = -2 * (1 - x[0]);
                   g[1] = 0;
                 },
                 [](int, const double* x) { return 10 * (x[1] - x[0] * x[0]); },
                 [](int, const double*) { return 0.0; },
                 0,
                 {1, 1},
                 0.0,
                 {0.0}});
  // HS 7: ln(1 + x1^2) - x2, (1 + x1^2)^2 + x2^2 - 4 = 0.
  out.push_back({"HS7",
                 {2, 2},
                 1,
                 [](const double* x) { return std::log(1 + x[0] * x[0]) - x[1]; },
                 [](const double* x, double* g) {
                   g[0] = 2 * x[0] / (1 + x[0] * x[0]);
                   g[1] = -1;
                 },
                 [](int, const double* x) {
                   const double a = 1 + x[0] * x[0];
                   return a * a + x[1] * x[1] - 4;
                 },
                 [](int, const double*) { return 0.0; },
                 0,
                 {0, std::sqrt(3.0)},
                 -std::sqrt(3.0),
                 {-0.5 / std::sqrt(3.0)}});
  // HS 35: 9 - 8x1 - 6x2 - 4x3 + 2x1^2 + 2x2^2 + x3^2 + 2x1x2 + 2x1x3,
  // 3 - x1 - x2 - 2x3 >= 0, x >= 0.
  out.push_back({"HS35",
                 {0.5, 0.5, 0.5},
                 0,
                 [](const double* x) {
                   return 9 - 8 * x[0] - 6 * x[1] - 4 * x[2] + 2 * x[0] * x[0] + 2 * x[1] * x[1] +
                          x[2] * x[2] + 2 * x[0] * x[1] + 2 * x[0] * x[2];
                 },
                 [](const double* x, double* g) {
                   g[0] = -8 + 4 * x[0] + 2 * x[1] + 2 * x[2];
                   g[1] = -6 + 4 * x[1] + 2 * x[0];
                   g[2] = -4 + 2 * x[2] + 2 * x[0];
                 },
                 [](int, const double*) { return 0.0; },
                 [](int i, const double* x) { return i == 1 ? 3 - x[0] - x[1] - 2 * x[2] : x[i - 2]; },
                 4,
                 {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0},
                 1.0 / 9.0,
                 {2.0 / 9.0, 0, 0, 0}});
  return out;
}

TEST(Donlp2, PublishedOptima) {
  for (const Problem& p : problems()) {
    SCOPED_TRACE(p.name);
    zav::Run run;
    OptimizerState& o = solve(run, p);
    EXPECT_GE(o.OPTITE, 0.0f);
    // HS 71 also at its KKT point to 1E-8. Its last step restores the
    // sphere's residual of -7E-15, which counts as zero, so the penalty's
    // directional derivative is +3.8E-15, within rounding of zero: the run
    // ends there as optimal, not as "no descent".
    if (std::string(p.name) == "HS71") {
      const double kkt[4] = {1.0, 4.742999637264, 3.821149984185, 1.379408293173};
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(o.X[static_cast<std::size_t>(j + 1)], kkt[j], 1e-8) << j;
    }
    if (p.value == 0.0)
      EXPECT_NEAR(o.FX, 0.0, 1e-10);
    else
      EXPECT_NEAR(o.FX, p.value, 1e-6 * std::fabs(p.value));
    for (std::size_t j = 0; j < p.solution.size(); ++j) EXPECT_NEAR(o.X[j + 1], p.solution[j], 1e-5) << j;
    for (std::size_t i = 0; i < p.multipliers.size(); ++i)
      EXPECT_NEAR(o.U[i + 1], p.multipliers[i], 1e-6) << "multiplier " << i + 1;
  }
}

// The protocol file of a run with output, in a folder of its own.
TEST(Donlp2, ProtocolFileOnlyWithoutSilent) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("zav-donlp2-" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::create_directories(dir);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const Problem p = problems()[3];
  {
    zav::Run run;
    solve(run, p, true);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "ZAVPROGX.PRO"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ZAVPROGX.MES"));
  float optite = 0;
  {
    zav::Run run;
    optite = solve(run, p, false).OPTITE;
  }
  std::ifstream in(dir / "ZAVPROGX.PRO");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
  bool found = false;
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k] == " TERMINATION REASON:") {
      found = true;
      EXPECT_EQ(lines[k + 1], " " + o8_termination_text(optite));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(std::filesystem::exists(dir.parent_path()));
}

}  // namespace
}  // namespace zav
