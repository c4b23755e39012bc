// The case-robust ordinary bootstrap (/SIMULATION BOOTSTRAP= with
// CROBUST=) of hs9_cfa_robust.zav's data by zavcalc: the replication's
// drawn cases (SIM001.DAT) come from the case copy, which holds every case
// moved toward the robust means. Expected values:
// case_robust_bootstrap_reference.py (plain python, beside this file), which
// iterates Campbell's estimates of hs9.dat's nine variables (b1 2, b2
// 1.25) to their fixed point: robust means mu, the weight scale k =
// sqrt((N - 1) / (sum w^2 - 1)) = 1.0076778797, 288 cases of weight 1 and
// 13 below (listed below), the bootstrap's cases y = mu + k w (x - mu); the
// script checks that those have mean mu and covariance (divisor N - 1) the
// robust covariance matrix. With CROBUST=100 every weight is 1 and k = 1:
// the drawn cases are hs9.dat's own.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

constexpr int kP = 9;

std::vector<std::vector<double>> hs9_rows() {
  std::ifstream in(reference_file("hs9.dat"));
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> r;
    for (double x; s >> x;) r.push_back(x);
    if (r.size() >= kP) rows.emplace_back(r.begin(), r.begin() + kP);
  }
  return rows;
}

// The cases of a saved replication file, kP values each over its lines.
std::vector<std::vector<double>> drawn_cases(const std::vector<std::string>& file) {
  std::vector<double> all;
  for (const std::string& line : file) {
    std::istringstream s(line);
    for (double x; s >> x;) all.push_back(x);
  }
  std::vector<std::vector<double>> out;
  for (std::size_t i = 0; i + kP <= all.size(); i += kP)
    out.emplace_back(all.begin() + i, all.begin() + i + kP);
  return out;
}

struct BootstrapCase {
  const char* name;
  const char* constants;
  double k;
  std::vector<double> mu;              // empty: the weights are all 1 and mu does not enter
  std::map<int, double> downweighted;  // case number (from 1) -> weight below 1
};

class CaseRobustBootstrapRun : public Zavcalc, public ::testing::WithParamInterface<BootstrapCase> {};

TEST_P(CaseRobustBootstrapRun, DrawsComeFromTheCasesMovedTowardTheRobustMeans) {
  const BootstrapCase& c = GetParam();
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;", "METHOD=ML;");
  text = edit(text, "/END",
              std::string("/SIMULATION\n BOOTSTRAP=301; REPLICATIONS=1; CROBUST=") + c.constants +
                  "; SAVE=SEPARATED;\n/END");
  write("x.zav", text);
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
  EXPECT_GE(find_line(out, std::string(20, ' ') + "CASE-ROBUST ORDINARY BOOTSTRAP SIMULATION IS ELECTED"), 0);
  EXPECT_GE(find_line(out, "  ROBUST ESTIMATES OF MEANS AND COVARIANCE MATRIX"), 0);

  const auto rows = hs9_rows();
  ASSERT_EQ(rows.size(), 301u);
  // The case copy as the script forms it.
  std::vector<std::vector<double>> copy;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto at = c.downweighted.find(static_cast<int>(i) + 1);
    const double f = c.k * (at == c.downweighted.end() ? 1.0 : at->second);
    std::vector<double> y(kP);
    for (int j = 0; j < kP; ++j) y[j] = c.mu.empty() ? rows[i][j] : c.mu[j] + f * (rows[i][j] - c.mu[j]);
    copy.push_back(y);
  }
  const auto drawn = drawn_cases(lines("SIM001.DAT"));
  ASSERT_EQ(drawn.size(), 301u);
  int shrunk = 0;
  for (std::size_t r = 0; r < drawn.size(); ++r) {
    int source = -1;
    for (std::size_t i = 0; i < copy.size() && source < 0; ++i) {
      bool same = true;
      for (int j = 0; j < kP && same; ++j) same = std::fabs(drawn[r][j] - copy[i][j]) < 2e-5;
      if (same) source = static_cast<int>(i) + 1;
    }
    EXPECT_GE(source, 1) << "drawn case " << r + 1;
    if (c.downweighted.count(source) > 0) ++shrunk;
  }
  // The draws reach some of the down-weighted cases.
  if (!c.downweighted.empty()) {
    EXPECT_GT(shrunk, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseRobustBootstrapRun,
                         ::testing::Values(BootstrapCase{"Defaults",
                                                         "2,1.25",
                                                         1.0076778797,
                                                         {4.93612103, 6.08374582, 2.24701355, 3.05823721,
                                                          4.33640168, 2.17942722, 4.17912069, 5.51278293,
                                                          5.36487031},
                                                         {{29, 0.97153536},
                                                          {47, 0.97246895},
                                                          {78, 0.66447811},
                                                          {105, 0.88239884},
                                                          {107, 0.87417879},
                                                          {145, 0.98932979},
                                                          {163, 0.52521870},
                                                          {180, 0.44732533},
                                                          {196, 0.79055406},
                                                          {233, 0.77711231},
                                                          {254, 0.89997226},
                                                          {262, 0.51215234},
                                                          {268, 0.90333130}}},
                                           BootstrapCase{"EveryWeightOne", "100,1.25", 1.0, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
