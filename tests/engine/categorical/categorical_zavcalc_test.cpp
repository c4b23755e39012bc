// Categorical runs through zavcalc on small fixtures whose results are
// known by hand or in closed form:
// - cat01: marginals V1 0 (40), 1 (60); V2 2 (3), 5 (47), 9 (50); V3 1
//   (30), 2 (40), 3 (30);
// - ord2: a 2 x 2 table (1,1) 40, (1,2) 10, (2,1) 10, (2,2) 40 with 0.5
//   margins: thresholds 0 and polychoric rho = sin(pi (0.8 - 1/2)) =
//   0.8090170 (the quadrant probability 1/4 + asin(rho)/(2 pi));
// - pser: V3 = -1, +1 by halves, V1 = 1 in 70% of the first half and 30%
//   of the second, V2 independent: the saturated polyserial covariance
//   qnorm(0.7)/sqrt(199/200 + qnorm(0.7)^2) = 0.4653310 (qnorm(0.7) =
//   0.5244005, Python statistics.NormalDist).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../reference/report_numbers.h"
#include "engine/driver/zavcalc_fixture.h"
#include "lm_tables.h"

namespace zav {
namespace {

using testing::find_line;
using testing::find_prefix;
using testing::Zavcalc;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string job(int nvar, int ncases, const std::string& spec, const std::string& extra = "") {
  std::string labels, equations, errors;
  for (int i = 1; i <= nvar; ++i) {
    labels += " V" + std::to_string(i) + "=ITEM" + std::to_string(i) + ";";
    equations += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
  }
  return "/TITLE\n CATEGORICAL FIXTURE\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=" + std::to_string(nvar) +
         "; CASES=" + std::to_string(ncases) + "; MATRIX=RAW;" +
         (spec.find("METHOD=") == std::string::npos ? " METHOD=LS;" : "") + "\n " + spec + "\n/LABELS\n" +
         labels + "\n/EQUATIONS\n" + equations + "/VARIANCES\n F1 = 1;\n E1 TO E" + std::to_string(nvar) +
         " = *;\n" + extra + "/PRINT\n ZVI;\n/END\n";
}

// Rows of `counts` copies of each pattern.
std::string rows(const std::vector<std::pair<std::string, int>>& patterns) {
  std::string out;
  for (const auto& [row, n] : patterns)
    for (int i = 0; i < n; ++i) out += row + "\n";
  return out;
}

std::string cat01_data() {
  std::string out;
  for (int i = 0; i < 100; ++i) {
    const int v1 = i < 40 ? 0 : 1;
    const int v2 = i < 3 ? 2 : i < 50 ? 5 : 9;
    const int v3 = (i * 7) % 100 < 30 ? 1 : (i * 7) % 100 < 70 ? 2 : 3;
    out += std::to_string(v1) + " " + std::to_string(v2) + " " + std::to_string(v3) + "\n";
  }
  return out;
}

// The numbers of the lines after `name` up to the next record.
std::vector<double> record(const std::vector<std::string>& zvi, const std::string& name,
                           std::string* type = nullptr) {
  const int at = find_line(zvi, ">" + name);
  std::vector<double> out;
  if (at < 0) return out;
  if (type != nullptr) *type = rtrim(zvi[static_cast<std::size_t>(at + 1)]);
  for (std::size_t k = static_cast<std::size_t>(at + 2); k < zvi.size() && zvi[k].rfind(">", 0) != 0; ++k) {
    std::istringstream in(zvi[k]);
    for (double v; in >> v;) out.push_back(v);
  }
  return out;
}

class CategoricalRun : public Zavcalc {
 protected:
  std::vector<std::string> out_, zvi_;
  // Runs `command` on `data`; the exit status is `status` (1 for a job
  // that ends on an error), or, with kStatusOfCaller, left in status_ for
  // the caller to check.
  static constexpr int kStatusOfCaller = -1;
  int status_ = 0;
  void go(const std::string& data, const std::string& command,
          const std::vector<std::string>& extra_args = {}, int status = 0) {
    write("x.dat", data);
    write("x.zav", command);
    std::vector<std::string> args = {"IN=x.zav", "OUT=x.out"};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    const testing::Result r = run(args);
    status_ = r.status;
    if (status != kStatusOfCaller) {
      EXPECT_EQ(r.status, status) << r.out;
    }
    out_ = lines("x.out");
    for (std::string& l : out_) l = rtrim(l);
    zvi_ = lines("x.zvi");
    for (std::string& l : zvi_) l = rtrim(l);
  }
  bool has(const std::string& text) const { return find_line(out_, text) >= 0; }
  // Every record of `name` in the file's order (each group's, pass by pass).
  std::vector<std::vector<double>> records(const std::string& name) const {
    std::vector<std::vector<double>> out;
    for (std::size_t k = 0; k < zvi_.size(); ++k)
      if (zvi_[k] == ">" + name)
        out.push_back(record(
            std::vector<std::string>(zvi_.begin() + static_cast<std::ptrdiff_t>(k), zvi_.end()), name));
    return out;
  }
  // The last fit's chi-square (within 5e-4 of itself) and independence
  // chi-square (2e-4) on the record, and the printed chi-square's degrees
  // of freedom.
  void expect_statistics(double chi, double independence, int df) const {
    const auto st = records("MODEL STATISTICS");
    ASSERT_FALSE(st.empty());
    ASSERT_GE(st.back().size(), 2u);
    EXPECT_NEAR(st.back()[1], chi, 5e-4 * chi);
    EXPECT_NEAR(st.back()[0], independence, 2e-4 * independence);
    std::string line;
    for (const std::string& l : out_)
      if (l.find("  CHI-SQUARE = ") == 0) line = l;
    EXPECT_NE(line.find("BASED ON       " + std::to_string(df) + " DEGREES OF FREEDOM"), std::string::npos)
        << line;
  }
  // bfi_a's halves as g1.dat and g2.dat (the first 1354 respondents, then
  // 1355); false when the data file cannot be read.
  bool write_bfi_halves() {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
    std::string line, half[2];
    for (int k = 0; std::getline(in, line); ++k) half[k < 1354 ? 0 : 1] += line + "\n";
    write("g1.dat", half[0]);
    write("g2.dat", half[1]);
    return !half[1].empty();
  }
  bool holds(const std::string& text) const {
    for (const std::string& l : out_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void expect_tri3_robust_solution();
};

TEST_F(CategoricalRun, Cat01CategoryTable) {
  go(cat01_data(), job(3, 100, "CATEGORY=V1,V2,V3;"));
  EXPECT_TRUE(has("   YOUR MODEL HAS SPECIFIED CATEGORICAL VARIABLES"));
  EXPECT_TRUE(has("        NUMBER OF DISCRETE   VARIABLES ARE    3"));
  EXPECT_TRUE(has("  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT"));
  EXPECT_TRUE(has("    1   ITEM1       2           0          40    40.000"));
  EXPECT_TRUE(has("    2   ITEM2       3           2           3     3.000 *"));
  EXPECT_TRUE(has(std::string(32, ' ') + "9          50    50.000"));
  const int w = find_line(out_, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE");
  EXPECT_GT(w, find_line(out_, "    3   ITEM3       3           1          30    30.000"));
  EXPECT_EQ(find_line(out_, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE", w + 1), -1);
  const int d = find_line(zvi_, ">DISCRETE VARIABLES");
  ASSERT_GE(d, 0);
  EXPECT_EQ(zvi_[static_cast<std::size_t>(d + 1)], "I              1       3");
  EXPECT_EQ(zvi_[static_cast<std::size_t>(d + 2)], "       1       2       3");
  const int n = find_line(zvi_, ">NUMBER OF CATEGORIES");
  ASSERT_GE(n, 0);
  EXPECT_EQ(zvi_[static_cast<std::size_t>(n + 1)], "I              1       3");
  EXPECT_EQ(zvi_[static_cast<std::size_t>(n + 2)], "       2       3       3");
}

TEST_F(CategoricalRun, BinaryListWithThreeCodes) {
  go(cat01_data(), job(3, 100, "BINARY=V1,V2,V3;"), {}, 1);
  const int e = find_line(out_, " *** ERROR *** A BINARY CATEGORICAL VARIABLE (ABOVE)");
  ASSERT_GT(e, find_line(out_, "  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT"));
  EXPECT_EQ(out_[static_cast<std::size_t>(e + 1)], std::string(15, ' ') + "HAS MORE THAN TWO GROUPS.");
  EXPECT_FALSE(has("  RESULTS OF POLYCHORIC PARTITION"));
}

TEST_F(CategoricalRun, CodesOutsideTheIntegerRange) {
  for (const char* code : {"5E9", "9.9E29"}) {
    SCOPED_TRACE(code);
    std::string data = cat01_data();
    data.replace(data.find('\n') - 1, 1, code);  // V3 of case 1
    go(data, job(3, 100, "CATEGORY=V1,V2,V3;"), {}, 1);
    EXPECT_GE(
        find_prefix(out_, " *** ERROR *** CATEGORICAL VARIABLE V  3 HAS A CODE OUTSIDE THE INTEGER RANGE:"),
        0);
  }
}

// Categorical variables under incomplete-data ML or the two-stage method
// are refused, however that mode comes about: asked for, the default of
// auxiliary variables, or the patterns given by a VS= variable (the case
// file cases/vs_patterns.zav, whose complete data are read under ML).
TEST_F(CategoricalRun, MissingMlOrTsRefused) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/vs_patterns.zav");
  const std::string vs_patterns((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(vs_patterns.empty());
  auto with_v4 = [&](const std::string& spec) {
    std::string command = vs_patterns;
    command.replace(command.find("VS=V4;"), 6, spec);
    return command;
  };
  std::string data = cat01_data();
  for (std::size_t at = 0; (at = data.find('\n', at)) != std::string::npos; at += 3) data.insert(at, " 1");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"MISSING=ML; ANALYSIS=MOMENT;", ""},
      {"MISSING=ML;", ""},
      {"MISSING=TS;", ""},
      {"AUX=V4;", "WHEN AUXILIARY VARIABLES ARE SPECIFIED,"},
      {"VS=V4;", "MISSING DATA ANALYSIS WILL BE APPLIED TO"},
  };
  for (const auto& [spec, note] : cases) {
    SCOPED_TRACE(spec);
    std::string command = with_v4(spec);
    command.replace(command.find("vs_patterns.dat"), 15, "x.dat");
    command.replace(command.find("CASES=24"), 8, "CASES=100");
    go(data, command, {}, 1);
    EXPECT_TRUE(has(" *** ERROR *** CATEGORICAL VARIABLES DISALLOW MISSING=ML OR TS."));
    if (!note.empty()) {
      EXPECT_TRUE(has(" *** NOTE *** " + note));
    }
    EXPECT_FALSE(holds("NOT BUILT YET"));
    EXPECT_FALSE(holds("NOT AVAILABLE"));
  }
}

// Pairwise-present data: three items coded 1/2, each block of 100 cases
// lacking one item ("*"), so no case is complete and each pair has its own
// 2 x 2 table (first item's category first):
//   (V1,V2) 40/20/10/30, (V1,V3) 35/25/5/35, (V2,V3) 35/15/5/45.
// Each item has the same margin in both of its blocks (category 1: V1
// 0.6, V2 0.5, V3 0.4), so its thresholds are qnorm of it, 0.2533471, 0
// and -0.2533471, and each pair is saturated: rho solves Phi2(t_a, t_b,
// rho) = n11/100. Computed offline in plain Python (statistics.NormalDist;
// Phi2 by Simpson's rule over Sheppard's integral of the bivariate density
// in rho; bisection): rho 0.6070728 (2,1), 0.6990372 (3,1), 0.8360347
// (3,2). The standard errors of the two-step estimator (thresholds from
// each item's present cases, each rho the ML of its pair's table with them
// held) by the delta method over the three independent multinomial blocks
// (numerical derivatives of that estimator in the cell proportions):
// thresholds 0.0896641, 0.0886227 (= sqrt(pi/400)), 0.0896639; rho
// 0.1151806, 0.1025278, 0.0684572.
std::string pairwise_present_data() {
  return rows({{"1 1 *", 40},
               {"1 2 *", 20},
               {"2 1 *", 10},
               {"2 2 *", 30},
               {"1 * 1", 35},
               {"1 * 2", 25},
               {"2 * 1", 5},
               {"2 * 2", 35},
               {"* 1 1", 35},
               {"* 1 2", 15},
               {"* 2 1", 5},
               {"* 2 2", 45}});
}
const std::vector<double> kPairwiseThresholds = {0.2533471, 0.0, -0.2533471};
const std::vector<double> kPairwiseCorrelations = {1, 0.6070728, 1, 0.6990372, 0.8360347, 1};

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double tolerance,
                     bool relative = false) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], relative ? tolerance * std::fabs(want[k]) : tolerance) << k;
}

TEST_F(CategoricalRun, PairwisePresentPolychoricPartition) {
  go(pairwise_present_data(), job(3, 300, "CATEGORY=V1,V2,V3; MISSING=PAIR;"));
  EXPECT_FALSE(holds("CATEGORY= WITH MISSING DATA"));
  // The shares are of all 300 cases; a missing value is no category.
  EXPECT_TRUE(has("    1   ITEM1       2           1         120    40.000"));
  EXPECT_TRUE(has(std::string(32, ' ') + "2          80    26.667"));
  EXPECT_TRUE(has("    2   ITEM2       2           1         100    33.333"));
  EXPECT_TRUE(has("    3   ITEM3       2           1          80    26.667"));
  EXPECT_TRUE(has(std::string(32, ' ') + "2         120    40.000"));
  // The partition stops when a pair's mean score is below 0.0005, so the
  // estimates are held to that.
  expect_near_all(record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES"), kPairwiseThresholds, 5e-4);
  expect_near_all(record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES"),
                  kPairwiseCorrelations, 5e-4);
}

// Correlation structures of the pairwise-present polychoric correlations,
// fitted as of complete data (the unit diagonal not fitted) with the
// robust statistics of the partition's covariance of them, one group and
// two, and of case-weighted complete data (WT=), one group and two:
// pairwise_present_groups_reference.py beside this test (plain Python:
// each pair's saturated table, of weighted counts with WT=; the variance
// of a pairwise-present rho by the multinomial delta method over its own
// 100 cases, the pairs sharing no case; with weights the pairs' joint
// sandwich, each case's scores weighted; the fits and the robust
// statistics of polychoric_two_group_ml_reference.py). Group 2 of the pairwise-present
// data is those data with the items in the order V2, V3, V1, every case
// twice; of the weighted data every weight w as 3 - w; each loading held
// equal across the groups.
TEST_F(CategoricalRun, PairwisePresentAndWeightedCorrelationStructures) {
  const std::string cross =
      "/CONSTRAINTS\n (1,V1,F1) = (2,V1,F1);\n (1,V2,F1) = (2,V2,F1);\n (1,V3,F1) = (2,V3,F1);\n";
  auto groups = [&](int n1, int n2, const std::string& spec, int nvar) {
    std::string second = job(nvar, n2, spec, cross);
    second.replace(second.find("x.dat"), 5, "p.dat");
    return job(nvar, n1, spec + " GROUPS=2;") + second;
  };
  const std::string spec = "CATEGORY=V1,V2,V3; MISSING=PAIR; METHOD=ML;";
  std::istringstream in(pairwise_present_data());
  std::string permuted;
  for (std::string a, b, c; in >> a >> b >> c;)
    permuted += (b + " " + c + " " + a + "\n") + (b + " " + c + " " + a + "\n");
  // Weighted: the patterns' cases and group 1's weight.
  const struct {
    const char* pattern;
    int cases, weight;
  } weighted[] = {{"1 1 1", 30, 1}, {"1 1 2", 10, 2}, {"1 2 1", 8, 1},  {"1 2 2", 6, 2},
                  {"2 1 1", 7, 2},  {"2 1 2", 9, 1},  {"2 2 1", 10, 2}, {"2 2 2", 40, 1}};
  std::string weighted1, weighted2;
  for (const auto& w : weighted)
    for (int i = 0; i < w.cases; ++i) {
      weighted1 += std::string(w.pattern) + " " + std::to_string(w.weight) + "\n";
      weighted2 += std::string(w.pattern) + " " + std::to_string(3 - w.weight) + "\n";
    }
  // The model: V4 the weight, in no equation.
  auto without_v4 = [](std::string command) {
    for (std::size_t at = 0; (at = command.find(" V4 = *F1 + E4;\n", at)) != std::string::npos;)
      command.erase(at, 16);
    for (std::size_t at = 0; (at = command.find("E1 TO E4", at)) != std::string::npos;)
      command.replace(at, 8, "E1 TO E3");
    return command;
  };
  const std::string weighted_spec = "CATEGORY=V1,V2,V3; WT=V4; METHOD=ML,ROBUST;";
  const struct {
    const char* name;
    std::string data, second_data, command;
    std::size_t groups;
    std::vector<double> loadings, se, robust_se;
    double chi;  // and, with degrees of freedom, the robust statistics
    int df;
    double independence, scaled, robust_independence;
    double tolerance;  // of the estimates, and twice it of their functions
  } cases[] = {
      {"pairwise-present, just identified",
       pairwise_present_data(),
       "",
       job(3, 300, spec),
       1,
       {0.7124565, 0.8520840, 0.9811646},
       {},
       {0.0905131, 0.1082519, 0.1246507},
       0,
       0,
       0,
       0,
       0,
       2e-4},
      {"pairwise-present, LS, loadings equal",
       pairwise_present_data(),
       "",
       job(3, 300, "CATEGORY=V1,V2,V3; MISSING=PAIR; METHOD=LS;",
           "/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n"),
       1,
       {0.8450137},
       {},
       {0.0333685},
       0,
       0,
       0,
       0,
       0,
       2e-4},
      {"pairwise-present, loadings equal",
       pairwise_present_data(),
       "",
       job(3, 300, spec, "/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n"),
       1,
       {0.8450137},
       {0.0137173},
       {0.0333685},
       66.535972,
       2,
       465.287155,
       2.782770,
       163.104705,
       2e-4},
      {"pairwise-present, two groups",
       pairwise_present_data(),
       permuted,
       groups(300, 600, spec, 3),
       2,
       {0.8066379, 0.9419332, 0.7905573},
       {0.0148468, 0.0113765, 0.0154211},
       {0.0566331, 0.0661320, 0.0555041},
       139.014312,
       3,
       1397.417608,
       6.853783,
       489.859617,
       2e-4},
      // The partition stops some 5e-4 from each weighted pair's maximum.
      {"case weights, one group",
       weighted2,
       "",
       without_v4(job(4, 120, weighted_spec)),
       1,
       {0.9855260, 0.7642294, 0.8878917},
       {},
       {0.0576376, 0.0789140, 0.0634957},
       0,
       0,
       0,
       0,
       0,
       1e-3},
      {"case weights, two groups",
       weighted1,
       weighted2,
       without_v4(groups(120, 120, weighted_spec, 4)),
       2,
       {0.8392825, 0.8260545, 0.6451157},
       {0.0378213, 0.0381308, 0.0453914},
       {0.0758690, 0.0774959, 0.0753080},
       55.585072,
       3,
       284.143965,
       15.464455,
       223.878671,
       1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write("p.dat", c.second_data);
    go(c.data, c.command);
    EXPECT_EQ(has(" *** NOTE *** METHOD=ROBUST IS ADDED WHEN MISSING=PAIR;"),
              c.command.find("MISSING=PAIR") != std::string::npos);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    const auto v = records("FREE PARAMETER VALUES");
    const auto se = records("PARAMETER STANDARD ERRORS");
    const auto robust_se = records("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(v.size(), c.groups);
    for (std::size_t g = 0; g < c.groups; ++g) {
      ASSERT_EQ(v[g].size(), 6u);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = std::min(k, c.loadings.size() - 1);
        EXPECT_NEAR(v[g][k + 3], c.loadings[at], c.tolerance) << k;
        if (!c.se.empty()) {
          EXPECT_NEAR(se[g][k + 3], c.se[at], 5 * c.tolerance * c.se[at]) << k;
        }
        if (!c.robust_se.empty()) {
          ASSERT_EQ(robust_se.size(), c.groups);
          EXPECT_NEAR(robust_se[g][k + 3], c.robust_se[at], 5 * c.tolerance * c.robust_se[at]) << k;
        }
      }
    }
    if (c.df == 0) continue;
    const auto st = records("MODEL STATISTICS");
    ASSERT_FALSE(st.empty());
    ASSERT_EQ(st.back().size(), 83u);
    EXPECT_NEAR(st.back()[1], c.chi, 2 * c.tolerance * c.chi);
    if (c.independence > 0) {
      EXPECT_NEAR(st.back()[0], c.independence, 2 * c.tolerance * c.independence);
    }
    if (c.scaled > 0) {
      EXPECT_NEAR(st.back()[44], c.scaled, 5 * c.tolerance * c.scaled);
    }
    if (c.robust_independence > 0) {
      EXPECT_NEAR(st.back()[43], c.robust_independence, 2 * c.tolerance * c.robust_independence);
    }
  }
  // The weighted groups by AGLS (after its LS pass): the minimum of
  // sum_g (n_g - 1) e_g' Gamma_g^-1 e_g on the same Gammas (agls in the
  // reference).
  write("p.dat", weighted2);
  go(weighted1, without_v4(groups(120, 120, "CATEGORY=V1,V2,V3; WT=V4; METHOD=AGLS;", 4)));
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  EXPECT_TRUE(has("  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"));
  const auto v = records("FREE PARAMETER VALUES");
  ASSERT_EQ(v.size(), 4u);  // each group's LS, then AGLS
  const double loadings[3] = {0.9638867, 0.7539635, 0.8248997};
  for (std::size_t g = 2; g < 4; ++g)
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[g][k + 3], loadings[k], 1e-3) << g << " " << k;
  const auto st = records("MODEL STATISTICS");
  ASSERT_FALSE(st.empty());
  EXPECT_NEAR(st.back()[1], 20.029608, 2e-3 * 20.029608);
}

TEST_F(CategoricalRun, PairwisePresentTwoStep) {
  go(pairwise_present_data(), job(3, 300, "CATEGORY=V1,V2,V3; MISSING=PAIR; TWOSTEP;"));
  std::vector<double> r = kPairwiseCorrelations;
  r.pop_back();  // the record leaves out the last diagonal 1
  expect_near_all(record(zvi_, "POLYCHORIC CORRELATIONS"), r, 1e-5);
  expect_near_all(record(zvi_, "THRESHOLDS"), kPairwiseThresholds, 1e-6);
  expect_near_all(record(zvi_, "POLYCHORIC STD. ERRORS"), {0.1151806, 0.1025278, 0.0684572}, 1e-3, true);
  expect_near_all(record(zvi_, "THRESHOLDS STD. ERRORS"), {0.0896641, 0.0886227, 0.0896639}, 1e-3, true);
}

std::string ord2_data() { return rows({{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}}); }

TEST_F(CategoricalRun, Ord2PolychoricPartition) {
  go(ord2_data(), job(2, 100, "CATEGORY=V1,V2;"));
  EXPECT_TRUE(has("  RESULTS OF POLYCHORIC PARTITION"));
  EXPECT_TRUE(has("  NO.    NAME       AVERAGE THRESHOLDS"));
  EXPECT_TRUE(has("  POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES"));
  std::string type;
  const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES", &type);
  EXPECT_EQ(type, "D              2       1");
  ASSERT_EQ(th.size(), 2u);
  for (double t : th) EXPECT_LT(std::fabs(t), 0.0005);
  const std::vector<double> r =
      record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES", &type);
  EXPECT_EQ(type, "D              1       3");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[0], 1.0, 1e-12);
  EXPECT_NEAR(r[1], 0.8090170, 0.0005);
  EXPECT_NEAR(r[2], 1.0, 1e-12);
  // The matrix to be analysed holds the same correlation.
  int at = -1;
  for (std::size_t k = 0; k < zvi_.size(); ++k)
    if (zvi_[k].rfind(">CORRELATION MATRIX TO BE ANALYZED:", 0) == 0) at = static_cast<int>(k);
  ASSERT_GE(at, 0);
  std::istringstream in(zvi_[static_cast<std::size_t>(at + 2)]);
  std::vector<double> s;
  for (double v; in >> v;) s.push_back(v);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[1], 0.8090170, 0.0005);
}

TEST_F(CategoricalRun, EmptyCellNotes) {
  go(rows({{"1 1", 50}, {"1 2", 10}, {"2 2", 40}}), job(2, 100, "CATEGORY=V1,V2;"));
  const int at = find_line(out_, " IN CALCULATING THE POLYCHORIC CORRELATION FOR ITEM2    ITEM1");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out_[static_cast<std::size_t>(at + 1)], "  0.5000 WAS ADDED TO  1 EMPTY CELLS.");

  go(ord2_data(), job(2, 100, "CATEGORY=V1,V2; CE=ALL;"));
  EXPECT_FALSE(holds(" IN CALCULATING THE POLYCHORIC CORRELATION FOR"));
  const int all = find_line(out_, " IN CALCULATING POLYCHORIC CORRELATIONS,");
  ASSERT_GE(all, 0);
  EXPECT_EQ(find_line(out_, " IN CALCULATING POLYCHORIC CORRELATIONS,", all + 1), -1);
  EXPECT_EQ(out_[static_cast<std::size_t>(all + 1)], "  0.5000 WAS ADDED TO EACH CELL.");

  go(rows({{"1 1", 20}, {"1 2", 5}, {"2 1", 5}, {"2 2", 20}, {"2 3", 5}, {"3 3", 20}}),
     job(2, 75, "CATEGORY=V1,V2; AD=0.1;"));
  EXPECT_TRUE(has("  0.1000 WAS ADDED TO  3 EMPTY CELLS."));

  go(rows({{"1 2", 10}, {"2 1", 10}, {"2 2", 40}}), job(2, 60, "CATEGORY=V1,V2; CE=NO;"));
  for (const std::string& l : zvi_) EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
  for (const std::string& l : out_) EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
}

// Six items of ten categories: the pair arrays alone need more than 20000
// words.
TEST_F(CategoricalRun, StorageShortfall) {
  std::string data;
  for (int i = 0; i < 60; ++i) {
    for (int k = 0; k < 6; ++k) data += std::to_string(1 + (i * (k + 3) + k) % 10) + " ";
    data += "\n";
  }
  go(data, job(6, 60, "CATEGORY=V1 TO V6;"), {"LEN=20000"}, 1);
  const int at = find_prefix(out_, "  POLY STAGE OF COMPUTATION REQUIRED ");
  ASSERT_GE(at, 0);
  const std::string& line = out_[static_cast<std::size_t>(at)];
  ASSERT_EQ(line.size(), std::string("  POLY STAGE OF COMPUTATION REQUIRED ").size() + 9 + 17);
  EXPECT_EQ(line.substr(line.size() - 17), " WORDS OF MEMORY.");
  const long needed = std::stol(line.substr(37, 9));
  EXPECT_GT(needed, 20000);
  EXPECT_EQ(out_[static_cast<std::size_t>(at + 1)], "  PROGRAM ALLOCATED     20000 WORDS.");

  go(data, job(6, 60, "CATEGORY=V1 TO V6;"), {"LEN=" + std::to_string(needed)}, kStatusOfCaller);
  const int again = find_prefix(out_, "  POLY STAGE OF COMPUTATION REQUIRED ");
  // A further shortage ends the job on its memory error.
  EXPECT_EQ(status_, again >= 0 ? 1 : 0);
  if (again >= 0) {
    EXPECT_GT(std::stol(out_[static_cast<std::size_t>(again)].substr(37, 9)), needed);
  }
}

std::string pser_data() {
  std::string out;
  for (int c = 1; c <= 200; ++c) {
    const int v3 = c <= 100 ? -1 : 1;
    const int v1 = (c <= 70 || (c >= 101 && c <= 130)) ? 1 : 2;
    const int v2 = c % 2 == 1 ? 1 : 2;
    out += std::to_string(v1) + " " + std::to_string(v2) + " " + std::to_string(v3) + "\n";
  }
  return out;
}

TEST_F(CategoricalRun, PserPolyserialPartition) {
  go(pser_data(), job(3, 200, "CATEGORY=V1,V2;"));
  EXPECT_TRUE(has("  RESULTS OF POLYSERIAL PARTITION USING ITEM1    (V  1) --  2 CATEGORIES"));
  EXPECT_TRUE(has("  NO.    NAME    COVARIANCE   STD. ERROR"));
  const int name = find_line(zvi_, ">RESULTS OF POLYSERIAL PARTITION USING ITEM1    (V  1) --  2 CATEGORIES");
  ASSERT_GE(name, 0);
  EXPECT_EQ(zvi_[static_cast<std::size_t>(name + 1)], "I              0       0");
  // The first COVARIANCES record is ITEM1's, the second ITEM2's.
  const int first = find_line(zvi_, ">COVARIANCES WITH CONTINUOUS VARIABLES");
  ASSERT_GE(first, 0);
  EXPECT_NEAR(std::stod(zvi_[static_cast<std::size_t>(first + 2)]), 0.4653310, 1e-5);
  const int second = find_line(zvi_, ">COVARIANCES WITH CONTINUOUS VARIABLES", first + 1);
  ASSERT_GE(second, 0);
  EXPECT_NEAR(std::stod(zvi_[static_cast<std::size_t>(second + 2)]), 0.0, 1e-5);
  const int th = find_line(zvi_, ">THRESHOLDS");
  ASSERT_GE(th, 0);
  EXPECT_NEAR(std::stod(zvi_[static_cast<std::size_t>(th + 2)]), 0.0, 1e-5);
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[1], 0.0, 5e-4);
}

// The record of the matrix analysed, under whichever heading the run gives
// it ("TO BE ANALYZED:", or "BEFORE SMOOTHING:" when smoothing is on).
std::vector<double> analysed(const std::vector<std::string>& zvi) {
  for (std::size_t k = 0; k + 2 < zvi.size(); ++k)
    if (zvi[k].rfind(">CORRELATION MATRIX TO BE ANALYZED:", 0) == 0 ||
        zvi[k].rfind(">CORRELATION MATRIX BEFORE SMOOTHING:", 0) == 0) {
      std::istringstream in(zvi[k + 2]);
      std::vector<double> out;
      for (double v; in >> v;) out.push_back(v);
      return out;
    }
  return {};
}

TEST_F(CategoricalRun, TetrachoricOfAPerfectTable) {
  go(rows({{"1 1", 50}, {"2 2", 50}}), job(2, 100, "BINARY=V1,V2;"));
  const std::vector<double> r = analysed(zvi_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[1], 0.9995257, 1e-6);  // cos(pi/102)
}

// bin3: three items coded 1/2, patterns 111 and 222 25 times, 112 and 221
// 10, 121 and 212 8, 211 and 122 7. Each pair has 0.5 margins and n12 =
// n21, so the tetrachoric correlation is cos(pi (b + 1/2)/(a + b + 1)), a
// and b the counts of each agreeing and disagreeing cell.
std::string bin3_data() {
  return rows({{"1 1 1", 25},
               {"2 2 2", 25},
               {"1 1 2", 10},
               {"2 2 1", 10},
               {"1 2 1", 8},
               {"2 1 2", 8},
               {"2 1 1", 7},
               {"1 2 2", 7}});
}

TEST_F(CategoricalRun, TetrachoricWeightMatrixRunsClean) {
  for (const char* method : {"LS", "LS,ROBUST"}) {
    SCOPED_TRACE(method);
    go(bin3_data(), job(3, 100, std::string("BINARY=V1,V2,V3; METHOD=") + method + ";"));
    const std::vector<double> r = analysed(zvi_);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_NEAR(r[1], 0.5777738, 1e-6);
    go(rows({{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}}),
       job(2, 100, std::string("BINARY=V1,V2; METHOD=") + method + ";"));
    EXPECT_EQ(analysed(zvi_).size(), 3u);
  }
}

// The one-factor model of bin3 is just identified: the loadings are
// sqrt(r12 r13/r23) = 0.8086953, sqrt(r12 r23/r13) = 0.7144518 and
// sqrt(r13 r23/r12) = 0.5850084, the error variances 1 - loading^2.
TEST_F(CategoricalRun, EstimatedTetrachoricModel) {
  go(bin3_data(), job(3, 100, "BINARY=V1,V2,V3; METHOD=ML;"));
  const std::vector<double> r = analysed(zvi_);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_NEAR(r[1], 0.5777738, 1e-6);
  EXPECT_NEAR(r[3], 0.4730936, 1e-6);
  EXPECT_NEAR(r[4], 0.4179603, 1e-6);
  EXPECT_FALSE(holds("THRESHOLDS OF CATEGORICAL VARIABLES"));
  const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
  ASSERT_EQ(v.size(), 6u);
  const double expected[6] = {0.3460119, 0.4895586, 0.6577651, 0.8086953, 0.7144518, 0.5850084};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], expected[k], 1e-5) << k;
  EXPECT_TRUE(has("  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"));
}

// bin3's estimates (loadings by hand, above) and the robust standard errors
// of its loadings (below), from the record `se_record`.
void expect_bin3_solution(const std::vector<std::string>& zvi, const std::string& se_record) {
  const std::vector<double> v = record(zvi, "FREE PARAMETER VALUES");
  ASSERT_EQ(v.size(), 6u);
  const double expected[6] = {0.3460119, 0.4895586, 0.6577651, 0.8086953, 0.7144518, 0.5850084};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)], expected[k], 1e-5) << k;
  const std::vector<double> se = record(zvi, se_record);
  ASSERT_EQ(se.size(), 6u);
  const double loading_se[3] = {0.1578590, 0.1495711, 0.1416576};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(se[static_cast<std::size_t>(k + 3)], loading_se[k], 1e-6) << k;
}

// With ROBUST the estimates are those of METHOD=ML and Gamma is the
// weight matrix of the tetrachoric correlations. The robust SEs of the
// loadings were computed in plain python from bin3's 2x2x2 table: each
// r = cos(pi/(1 + w^c)) (w the pair's odds ratio with 0.5 added to each
// cell, c = (1 - e)/2, e = |n12 - n21|/(5n) + (0.5 - pmin)^2), G = dr/dlog w;
// Cov(log w_k, log w_l) by the multinomial delta method on the table with
// 0.25 added to each cell; Gamma = N G_k G_l Cov; the loadings'
// derivatives J of sqrt(r12 r13/r23) etc. by central differences; SE =
// sqrt(diag(J Gamma J')/(N - 1)), the divisor of the continuous robust
// SEs. The model is just identified: tr(U Gamma) = 0 gives no scaled
// chi-square.
TEST_F(CategoricalRun, RobustStatisticsOfTetrachoricCorrelations) {
  go(bin3_data(), job(3, 100, "BINARY=V1,V2,V3; METHOD=ML,ROBUST;"));
  EXPECT_FALSE(holds("THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"));
  EXPECT_TRUE(has("  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"));
  EXPECT_TRUE(has("  (CATEGORICAL-VARIABLE ROBUST STATISTICS IN PARENTHESES)"));
  EXPECT_TRUE(has("  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"));
  expect_bin3_solution(zvi_, "PARAMETER ROBUST STANDARD ERRORS");
  const int eq = find_line(out_, " ITEM1   =V1  =          .809*F1    +       1.000 E1");
  ASSERT_GE(eq, 0);
  EXPECT_EQ(out_[static_cast<std::size_t>(eq + 3)], "               (         .158)");
}

// bin4: four binary items, 200 cases, one factor (2 degrees of freedom).
// Expected: tr(U Gamma) = 8.0445397, factor [80] = 2 / trace = 0.2486158,
// computed in plain python at the run's estimates (loadings 0.8731669,
// 0.6125145, 0.6668828, 0.6340567): Gamma of the six Bonett-Price
// tetrachoric correlations by the delta method as in the bin3 test, the
// four-way table with 0.125 added to each cell; U = V - V D (D'V D)^-1 D'V,
// V the inverse of the normal-theory covariance of the correlations at the
// model correlations, D their derivatives by the loadings.
TEST_F(CategoricalRun, RobustScalingOfAnOverIdentifiedTetrachoricModel) {
  go(rows({{"1 1 1 1", 51},
           {"1 1 1 2", 5},
           {"1 1 2 1", 9},
           {"1 1 2 2", 5},
           {"1 2 1 1", 13},
           {"1 2 1 2", 2},
           {"1 2 2 1", 5},
           {"1 2 2 2", 3},
           {"2 1 1 1", 12},
           {"2 1 1 2", 9},
           {"2 1 2 1", 13},
           {"2 1 2 2", 9},
           {"2 2 1 1", 7},
           {"2 2 1 2", 11},
           {"2 2 2 1", 19},
           {"2 2 2 2", 27}}),
     job(4, 200, "BINARY=V1,V2,V3,V4; METHOD=ML,ROBUST;"));
  const std::vector<double> s = record(zvi_, "MODEL STATISTICS");
  ASSERT_EQ(s.size(), 83u);
  EXPECT_NEAR(s[79], 0.2486158, 1e-5);
  // The scaled statistic is T times that factor.
  EXPECT_NEAR(s[44], s[1] * 0.2486158, 1e-4);
  EXPECT_TRUE(holds("  SATORRA-ZAVEZED SCALED CHI-SQUARE =      0.6210 ON       2 DEGREES OF FREEDOM"));
}

// tri3: three items of three categories, 348 cases, every cell of every
// pair's table filled. With ROBUST, Gamma is N times the partition's joint
// covariance of the polychoric correlations. Expected values from
// polychoric_robust_reference.py beside this test (plain Python): each
// pair's exact maximum likelihood (correlations 0.5000866, 0.4816351,
// 0.4378094; the partition stops within 1e-5 of them), the sandwich I_p^-1
// (sum of the cases' pair scores s_p s_q') I_q^-1 with the pairs'
// expected informations I_p, the just-identified loadings sqrt(r12 r13 /
// r23) etc. and their robust SEs sqrt(diag(J Gamma J')/(N - 1)), J = d
// loading / d r. The inverse informations alone would put Gamma's
// diagonal 1.7% higher; N for N - 1 moves the SEs by 1.4e-3.
std::string tri3_data() {
  return rows({{"1 1 1", 36}, {"1 1 2", 18}, {"1 1 3", 6}, {"1 2 1", 18}, {"1 2 2", 9},  {"1 2 3", 5},
               {"1 3 1", 6},  {"1 3 2", 5},  {"1 3 3", 5}, {"2 1 1", 19}, {"2 1 2", 10}, {"2 1 3", 6},
               {"2 2 1", 11}, {"2 2 2", 12}, {"2 2 3", 9}, {"2 3 1", 8},  {"2 3 2", 10}, {"2 3 3", 15},
               {"3 1 1", 7},  {"3 1 2", 7},  {"3 1 3", 8}, {"3 2 1", 8},  {"3 2 2", 12}, {"3 2 3", 20},
               {"3 3 1", 10}, {"3 3 2", 20}, {"3 3 3", 48}});
}

// Without a METHOD statement the run is the same ML,ROBUST (note 92),
// not the distribution-free pass the CATEGORY statement's pre-scan marks
// for the sizes of the weight matrix.
TEST_F(CategoricalRun, RobustStatisticsOfPolychoricCorrelations) {
  for (const bool given : {true, false}) {
    SCOPED_TRACE(given ? "METHOD=ML,ROBUST" : "no METHOD");
    std::string command = job(3, 348, "CATEGORY=V1,V2,V3; METHOD=ML,ROBUST;");
    if (!given) command.replace(command.find(" METHOD=ML,ROBUST;"), 18, "");
    go(tri3_data(), command);
    EXPECT_EQ(has(" *** NOTE *** THE DEFAULT METHOD FOR CATEGORICAL VARIABLES IS ML, ROBUST;"), !given);
    expect_tri3_robust_solution();
  }
}

void CategoricalRun::expect_tri3_robust_solution() {
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  EXPECT_TRUE(has("  (CATEGORICAL-VARIABLE ROBUST STATISTICS IN PARENTHESES)"));
  const std::vector<double> r = analysed(zvi_);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_NEAR(r[1], 0.5000866, 2e-5);
  EXPECT_NEAR(r[3], 0.4816351, 2e-5);
  EXPECT_NEAR(r[4], 0.4378094, 2e-5);
  const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
  ASSERT_EQ(v.size(), 6u);
  const double loadings[3] = {0.7417186, 0.6742269, 0.6493502};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k + 3)], loadings[k], 2e-5) << k;
  const std::vector<double> se = record(zvi_, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 6u);
  const double loading_se[3] = {0.0652170, 0.0633875, 0.0632654};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(se[static_cast<std::size_t>(k + 3)] / loading_se[k], 1.0, 1e-4) << k;
}

// tri3's three loadings held equal and fitted by LS (2 df), with the
// robust statistics of the partition's Gamma: polychoric_robust_reference.py
// (plain python) takes l^2 the mean of the exact pairwise correlations,
// its robust SE sqrt(1'Gamma 1 / (36 l^2 (N - 1))), U = V - V 1 (1'V 1)^-1
// 1'V in the metric of the LS chi-square, V the normal-theory weight of
// the correlations at the model's l^2, so the scaled statistic is
// T 2 / tr(U Gamma) (factor 0.47835028), the adjusted T tr(U Gamma) /
// tr((U Gamma)^2) (0.47807268 T on round(1.9988) = 2 df) and the robust independence
// chi-square T0 3 / tr(Gamma) (0.92808735 T0). Ratios of the interface
// file's statistics ([2] T, [45], [73], [1] T0, [44], [80]; [15]).
TEST_F(CategoricalRun, LeastSquaresRobustStatisticsOfPolychoricCorrelations) {
  go(tri3_data(),
     job(3, 348, "CATEGORY=V1,V2,V3; METHOD=LS,ROBUST;", "/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n"));
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  const std::vector<double> se = record(zvi_, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 6u);
  for (std::size_t k = 3; k < 6; ++k) EXPECT_NEAR(se[k], 0.0289635, 1e-4 * 0.0289635) << k;
  const std::vector<double> st = record(zvi_, "MODEL STATISTICS");
  ASSERT_EQ(st.size(), 83u);
  EXPECT_NEAR(st[44] / st[1], 0.47835028, 1e-4 * 0.47835028);
  EXPECT_NEAR(st[79], 0.47835028, 1e-4 * 0.47835028);
  EXPECT_NEAR(st[72] / st[1], 0.47807268, 1e-4 * 0.47807268);
  EXPECT_NEAR(st[43] / st[0], 0.92808735, 1e-4 * 0.92808735);
  // The residual-based statistic (0.91121112) over the span of Delta K
  // (there was none: K's three columns that mix the error variances into
  // the loadings' direction left no complement of the three correlations).
  // The partition's correlations lie within 1e-5 of the pairs' maxima,
  // which moves the residuals, of 0.01 to 0.03, by up to 1e-3 of
  // themselves.
  EXPECT_NEAR(st[14], 0.91121112, 1e-3 * 0.91121112);
  const std::vector<double> adjusted =
      testing::numbers_of(testing::line_with(out_, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
  ASSERT_EQ(adjusted.size(), 2u);
  EXPECT_EQ(adjusted[1], 2.0);
}

// The same three loadings held equal by AGLS (its LS pass first): the
// residual correlations weighted by the inverse of the partition's Gamma, in
// one group and in two groups of the same cases (group 2's loadings equal to
// group 1's), each also after an ML or a GLS pass, which prints its own fit:
// the same function from their estimates, so the same values.
// polychoric_robust_reference.py: c = l^2 = 1'G^-1 r / 1'G^-1 1 =
// 0.6902225^2, SE sqrt(1 / ((N - 1) 1'G^-1 1)) / (2 l) = 0.0287604, the
// chi-square (N - 1) e'G^-1 e = 0.911211 on 2 df (the residual-based
// statistic of the LS fit above) and the independence model's (N - 1) r'G^-1
// r = 144.899517 on 3; two like groups double both statistics and divide the
// SE by sqrt(2), on 6 - 1 and 6 df. The partition's correlations lie within
// 1e-5 of the pairs' maxima, which moves the statistics by up to 2e-4 of
// themselves. AGLS of categorical correlations was refused ("CORRELATION
// STRUCTURES"), after ML or GLS until later, in several groups later still.
TEST_F(CategoricalRun, AglsOfPolychoricCorrelations) {
  const std::string one =
      job(3, 348, "CATEGORY=V1,V2,V3; METHOD=AGLS;", "/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n");
  std::string first = one, second = one;
  first.replace(first.find("METHOD=AGLS;"), 12, "METHOD=AGLS; GROUPS=2;");
  second.replace(second.find("(V3,F1);\n"), 9, "(V3,F1);\n (1,V1,F1) = (2,V1,F1);\n");
  // The AGLS pass after ML or GLS: the same function from their estimates.
  auto after = [](const std::string& method, std::string text) {
    return text.replace(text.find("METHOD=AGLS;"), 12, "METHOD=" + method + ",AGLS;");
  };
  const struct {
    const char* name;
    std::string command;
    std::size_t groups;
    double se, chi, independence;
    int df;
    std::string pass;  // the first pass's method
  } cases[] = {
      {"one group", one, 1, 0.0287604, 0.911211, 144.899517, 2, "LS"},
      {"after ML", after("ML", one), 1, 0.0287604, 0.911211, 144.899517, 2, "ML"},
      {"after GLS", after("GLS", one), 1, 0.0287604, 0.911211, 144.899517, 2, "GLS"},
      {"two groups", first + second, 2, 0.0287604 / std::sqrt(2.0), 2 * 0.911211, 2 * 144.899517, 5, "LS"},
      {"two groups after ML", after("ML", first) + after("ML", second), 2, 0.0287604 / std::sqrt(2.0),
       2 * 0.911211, 2 * 144.899517, 5, "ML"},
      {"two groups after GLS", after("GLS", first) + after("GLS", second), 2, 0.0287604 / std::sqrt(2.0),
       2 * 0.911211, 2 * 144.899517, 5, "GLS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    go(tri3_data(), c.command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_FALSE(holds("SINGULAR"));
    EXPECT_TRUE(holds("GOODNESS OF FIT SUMMARY FOR METHOD = " + c.pass));
    // The AGLS pass's records follow the first pass's, group by group.
    const auto v = records("FREE PARAMETER VALUES");
    const auto se = records("PARAMETER STANDARD ERRORS");
    const auto st = records("MODEL STATISTICS");
    ASSERT_EQ(v.size(), 2 * c.groups);
    ASSERT_EQ(se.size(), 2 * c.groups);
    ASSERT_GE(st.size(), 2u);
    for (std::size_t g = c.groups; g < 2 * c.groups; ++g) {
      ASSERT_EQ(v[g].size(), 6u);
      ASSERT_EQ(se[g].size(), 6u);
      for (std::size_t k = 3; k < 6; ++k) {
        EXPECT_NEAR(v[g][k], 0.6902225, 2e-5) << k;
        EXPECT_NEAR(se[g][k], c.se, 1e-4 * c.se) << k;
      }
    }
    expect_statistics(c.chi, c.independence, c.df);
  }
}

// tri3's items in the order V2, V3, V1, every pattern twice (696 cases):
// its polychoric correlations are tri3's, r12 = tri3's r23, r13 = r12, r23
// = r13.
std::string tri3p_data() {
  std::istringstream in(tri3_data());
  std::string out;
  for (int a, b, c; in >> a >> b >> c;) {
    const std::string row = std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(a) + "\n";
    out += row + row;
  }
  return out;
}

// ML and GLS of polychoric correlations alone, as a correlation structure
// whose diagonal is not fitted (ML in the reweighted form): tri3 with its
// three loadings equal, and tri3 and tri3p as two groups, each loading
// equal across the groups, each group the correlation structure of its own
// polychoric matrix as one group is. polychoric_two_group_ml_reference.py
// (plain python: each pair's polychoric correlation by exact maximum
// likelihood, the function 1/2 tr((e W)^2) - g'(W o V + I)^-1 g, g =
// diag(e W), summed with n_g - 1, W = Sigma^-1 held at the last estimates
// for ML, R^-1 for GLS; the SEs from 2 (sum_g (n_g - 1) A_g)^-1 with A_g's
// correlation terms; the independence model Sigma = I). The partition's
// correlations lie within 1e-5 of the pairs' maxima, which moves the
// statistics by up to 2e-4 of themselves. Two groups were refused
// ("CORRELATION STRUCTURES"), and under GCM SE=OBSERVED of ML alone is
// refused as in one group (it took the pairwise likelihood's information,
// which an ML fit does not use). ML,ROBUST and GLS,ROBUST: the same
// estimates, the sandwich H^-1 (sum_g (n_g - 1) Delta_g' Wc_g Gamma_g Wc_g
// Delta_g) H^-1, H = sum_g (n_g - 1) Delta_g' Wc_g Delta_g, Wc_g the
// Hessian of the group's function in its correlations and Gamma_g N_g
// times the partition's covariance of its estimated correlations, and
// the traces of U Gamma over the stacked groups in the chi-square's metric
// (the robust statistics' ratios to T and T0 on the interface file, as in
// one group; the residual-based statistic checked to 1e-3 as there).
TEST_F(CategoricalRun, MlAndGlsOfPolychoricCorrelations) {
  auto one = [](const std::string& method) {
    return job(3, 348, "CATEGORY=V1,V2,V3; METHOD=" + method + ";",
               "/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n");
  };
  auto two = [](const std::string& method) {
    std::string first = job(3, 348, "CATEGORY=V1,V2,V3; METHOD=" + method + "; GROUPS=2;");
    std::string second =
        job(3, 696, "CATEGORY=V1,V2,V3; METHOD=" + method + ";",
            "/CONSTRAINTS\n (1,V1,F1) = (2,V1,F1);\n (1,V2,F1) = (2,V2,F1);\n (1,V3,F1) = (2,V3,F1);\n");
    second.replace(second.find("x.dat"), 5, "p.dat");
    return first + second;
  };
  // Refused: the route's note.
  write("p.dat", tri3p_data());
  go(tri3_data(), two("ML; GCM; SE=OBSERVED"), {}, 1);
  EXPECT_TRUE(has(" *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE IN THIS VERSION."));
  // One group on 2 degrees of freedom, two on 3.
  const struct {
    const char* method;
    std::size_t groups;
    std::vector<double> loadings, se;
    double chi, independence;
  } cases[] = {
      {"ML", 1, {0.6878786}, {0.0231004}, 1.879699, 233.786402},
      {"GLS", 1, {0.6912533}, {0.0228600}, 1.922647, 230.514454},
      {"ML", 2, {0.6963913, 0.6584639, 0.7092880}, {0.0262335, 0.0263739, 0.0262069}, 3.838172, 702.032943},
      {"GLS", 2, {0.6985308, 0.6598882, 0.7123926}, {0.0260680, 0.0262263, 0.0260281}, 3.782850, 692.207668},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " in " + std::to_string(c.groups));
    go(tri3_data(), c.groups == 1 ? one(c.method) : two(c.method));
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_TRUE(has(std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method));
    const auto v = records("FREE PARAMETER VALUES");
    const auto se = records("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(v.size(), c.groups);
    ASSERT_EQ(se.size(), c.groups);
    for (std::size_t g = 0; g < c.groups; ++g) {
      ASSERT_EQ(v[g].size(), 6u);
      ASSERT_EQ(se[g].size(), 6u);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = std::min(k, c.loadings.size() - 1);
        EXPECT_NEAR(v[g][k + 3], c.loadings[at], 2e-5) << k;
        EXPECT_NEAR(se[g][k + 3], c.se[at], 1e-4 * c.se[at]) << k;
      }
    }
    expect_statistics(c.chi, c.independence, static_cast<int>(c.groups) + 1);
  }
  // With ROBUST: the robust SEs, the scaled, adjusted (on its df), robust
  // independence and residual-based statistics.
  const struct {
    const char* method;
    std::size_t groups;
    std::vector<double> se;
    double chi, scaled, adjusted, adjusted_df, independence, robust_independence, residual;
  } robust[] = {
      {"ML", 1, {0.0289635}, 1.879699, 0.899155, 0.898633, 2, 233.786402, 216.974204, 0.911211},
      {"GLS", 1, {0.0287382}, 1.922647, 0.917645, 0.917573, 2, 230.514454, 213.937549, 0.911211},
      {"ML",
       2,
       {0.0367850, 0.0364336, 0.0370780},
       3.838172,
       1.997026,
       1.960372,
       3,
       702.032943,
       651.547897,
       1.801837},
      {"GLS",
       2,
       {0.0366213, 0.0362733, 0.0368896},
       3.782850,
       1.968775,
       1.936665,
       3,
       692.207668,
       642.429183,
       1.801837},
  };
  for (const auto& c : robust) {
    SCOPED_TRACE(std::string(c.method) + ",ROBUST in " + std::to_string(c.groups));
    const std::string method = std::string(c.method) + ",ROBUST";
    go(tri3_data(), c.groups == 1 ? one(method) : two(method));
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_TRUE(has("  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"));
    const auto se = records("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(se.size(), c.groups);
    for (std::size_t g = 0; g < c.groups; ++g) {
      ASSERT_EQ(se[g].size(), 6u);
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = std::min(k, c.se.size() - 1);
        EXPECT_NEAR(se[g][k + 3], c.se[at], 1e-4 * c.se[at]) << k;
      }
    }
    const auto st = records("MODEL STATISTICS");
    ASSERT_FALSE(st.empty());
    ASSERT_EQ(st.back().size(), 83u);
    const std::vector<double>& m = st.back();
    EXPECT_NEAR(m[1], c.chi, 5e-4 * c.chi);
    EXPECT_NEAR(m[44] / m[1], c.scaled / c.chi, 1e-4 * c.scaled / c.chi);
    EXPECT_NEAR(m[72] / m[1], c.adjusted / c.chi, 1e-4 * c.adjusted / c.chi);
    EXPECT_NEAR(m[43] / m[0], c.robust_independence / c.independence, 1e-4);
    EXPECT_NEAR(m[14], c.residual, 1e-3 * c.residual);
    const std::vector<double> adjusted =
        testing::numbers_of(testing::line_with(out_, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
    ASSERT_EQ(adjusted.size(), 2u);
    EXPECT_EQ(adjusted[1], c.adjusted_df);
  }
}

// Categorical variables with means outside the grouped continuous model
// (ANALYSIS=CM with CATEGORY=): the data pass forms the moments before the
// codes are numbered 1, 2, ..., so the means beside the polychoric
// correlations are those of the codes as read. cat01's codes by hand: V1
// 40 zeros and 60 ones, 0.6 (its category numbers' 1.6); V2 3 twos, 47
// fives and 50 nines, 6.91 (2.47); V3 30, 40 and 30 of 1, 2, 3, 2.0. Each
// mean free (V = *V999 + E), the fit leaves them as they are, each with
// the SE of a mean of unit variance, 1/sqrt(n - 1), and ML's chi-square
// is the correlations' alone: (n - 1) times the sum of the squared
// polychoric correlations (the reweighted function at Sigma = I), on 3 df.
TEST_F(CategoricalRun, CodesMeansBesideThePolychoricCorrelations) {
  std::string command = job(3, 100, "CATEGORY=V1 TO V3; METHOD=ML; ANALYSIS=CM;");
  for (const char* v : {"V1", "V2", "V3"}) {
    const std::string e = std::string(" ") + v + " = *F1";
    command.replace(command.find(e), e.size(), std::string(" ") + v + " = *V999");
  }
  command.replace(command.find(" F1 = 1;\n"), 9, "");
  go(cat01_data(), command);
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  EXPECT_TRUE(has("  GOODNESS OF FIT SUMMARY FOR METHOD = ML"));
  const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
  const std::vector<double> se = record(zvi_, "PARAMETER STANDARD ERRORS");
  ASSERT_EQ(v.size(), 6u);
  ASSERT_EQ(se.size(), 6u);
  const double means[] = {0.6, 6.91, 2.0};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(v[k + 3], means[k], 1e-6) << k;
    EXPECT_NEAR(se[k + 3], 1.0 / std::sqrt(99.0), 1e-6) << k;
  }
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  ASSERT_EQ(r.size(), 6u);
  const double chi = 99.0 * (r[1] * r[1] + r[3] * r[3] + r[4] * r[4]);
  const auto st = records("MODEL STATISTICS");
  ASSERT_FALSE(st.empty());
  ASSERT_GE(st.back().size(), 2u);
  EXPECT_NEAR(st.back()[1], chi, 1e-4 * chi);
  EXPECT_NE(testing::line_with(out_, "  CHI-SQUARE = ").find("BASED ON       3 DEGREES OF FREEDOM"),
            std::string::npos);
}
// The LM test of the error covariances of tri3's correlation structure
// (loadings equal) by LS, GLS or ML (robust too, one group or several) is
// that of the method's function of the polychoric correlations, the
// robust middle matrix from the covariance of their estimates (its values
// are checked on quad4 below; by GLS and ML the run noted that the test
// was not built); by AGLS it weights them by the partition's Gamma as the
// estimation did (its values are checked on bfi below).
TEST_F(CategoricalRun, LagrangeMultiplierTestOfPolychoricCorrelationsByNormalTheory) {
  // The LMTEST section belongs to the last group.
  auto one = [](const std::string& method, bool tests = true) {
    return job(
        3, 348, "CATEGORY=V1,V2,V3; METHOD=" + method + ";",
        std::string("/CONSTRAINTS\n (V1,F1) = (V2,F1) = (V3,F1);\n") + (tests ? "/LMTEST\n SET=PEE;\n" : ""));
  };
  auto two = [&one](const std::string& method) {
    std::string first = one(method, false), second = one(method);
    first.replace(first.find("METHOD=" + method + ";"), 8 + method.size(),
                  "METHOD=" + method + "; GROUPS=2;");
    second.replace(second.find("(V3,F1);\n"), 9, "(V3,F1);\n (1,V1,F1) = (2,V1,F1);\n");
    return first + second;
  };
  const struct {
    const char* name;
    std::string command;
    bool built;
  } cases[] = {
      {"LS", one("LS"), true},         {"GLS", one("GLS"), true},
      {"ML", one("ML"), true},         {"robust LS", one("LS,ROBUST"), true},
      {"two groups", two("LS"), true}, {"two groups by ML", two("ML"), true},
      {"AGLS", one("AGLS"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    go(tri3_data(), c.command);
    EXPECT_EQ(
        has(" *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS IS NOT AVAILABLE IN THIS VERSION."),
        !c.built);
    EXPECT_EQ(holds("LAGRANGE MULTIPLIER TEST (FOR"), c.built);
    EXPECT_EQ(has("  ORDERED UNIVARIATE TEST STATISTICS:"), c.built);
    EXPECT_FALSE(holds("SINGULAR"));
  }
}

// quad4: four items of three categories, 536 cases; quad4b (group 2 of
// two) 547. The counts of the 81 patterns (1,1,1,1), (1,1,1,2), ...,
// (3,3,3,3) in order, lm_polychoric_ls_reference.py's: a common
// three-class cause with V2 leaning on V1, rounded, each count moved.
std::string quad4_data(bool second) {
  const int counts[2][81] = {
      {28, 18, 10, 17, 19, 5, 8, 4, 6, 8,  2,  3, 1,  5,  1,  1, 5,  1,  4, 1, 2, 1, 2,  4,  1, 3,  1,
       6,  1,  1,  6,  3,  4, 1, 3, 1, 17, 21, 7, 20, 35, 19, 5, 18, 20, 1, 4, 1, 3, 1,  3,  4, 2,  7,
       1,  2,  1,  1,  5,  1, 3, 1, 3, 1,  2,  4, 1,  6,  1,  2, 1,  5,  9, 6, 9, 5, 18, 15, 7, 21, 30},
      {27, 19, 4, 20, 15, 10, 6, 11, 6, 1,  4,  1, 5,  2,  5,  1, 6,  1,  1, 2, 1, 3, 1,  4,  1, 5,  2,
       1,  4,  1, 5,  2,  5,  1, 6,  1, 13, 19, 5, 20, 35, 21, 7, 22, 17, 1, 3, 1, 4, 2,  6,  1, 7,  5,
       1,  2,  1, 3,  1,  4,  1, 5,  2, 1,  3,  1, 4,  2,  6,  1, 7,  5,  2, 8, 4, 9, 15, 21, 6, 22, 31},
  };
  std::string out;
  for (int k = 0; k < 81; ++k) {
    const std::string row = std::to_string(k / 27 + 1) + " " + std::to_string(k / 9 % 3 + 1) + " " +
                            std::to_string(k / 3 % 3 + 1) + " " + std::to_string(k % 3 + 1) + "\n";
    for (int n = 0; n < counts[second ? 1 : 0][k]; ++n) out += row;
  }
  return out;
}

// The LM tests by LS and LS,ROBUST (and by ML, GLS and their ROBUST) of
// quad4's polychoric correlations (one factor, the loadings of V2 and V3
// equal), one group, and of quad4 and quad4b as two groups (group 1's
// loading of V1 also equal to group 2's). lm_polychoric_ls_reference.py (plain python) takes each pair's
// correlation by the partition's own scoring, Gamma the sandwich over the
// pairs, fits the LS model itself and forms at its estimates the LS
// score s = (n_g - 1) Delta'e and information (n_g - 1) Delta'Delta over
// the loadings and the error covariances; the constraints' multipliers
// lambda = P s with V = P M P', M = (n_g - 1) Delta'G Delta, G the
// normal-theory covariance of the correlations at the model's (LS) or
// Gamma (LS,ROBUST); the candidates s_c^2 / v conditional on the loadings
// under the constraints and the forward steps; the robust test: the
// significant candidates carried, held by unit rows beside the
// constraints, lambda and V = P M P' with Gamma. (Near-zero later robust
// increments are left out: their order is a matter of rounding.) The
// normal-theory values are those of METHOD=LS in both runs. The two
// groups' items taken as continuous (ANALYSIS=CORRELATION, the sample
// correlations of the category numbers) by LS: the same tests of the
// reference's `pearson`, the middle matrix of the constraints the normal
// covariance of correlations too (the error variances' zero rows of the
// information made the multipliers' matrix singular, and the middle was
// that of covariances: CONSTR 1 15.090, not 67.091, for the polychoric
// ones). By GLS and ML (`lm_polychoric_ls_reference.py one|two ML|GLS`)
// the reference fits the reweighted ML (GLS) function 1/2 e'Wc e, Wc the
// Hessian of 1/2 tr((E W)^2) - g'(W o V + I)^-1 g, g = diag(E W), in the
// correlations with W = V^-1, V the model's correlations (ML, formed again
// at every step) or the polychoric ones (GLS); then s = (n_g - 1)/2
// Delta'Wc e, information (n_g - 1)/2 Delta'Wc Delta, the constraints'
// normal-theory V = P I P' and the robust middle (n_g - 1)/4 Delta'Wc
// Gamma Wc Delta (the run noted that these tests were not built). One
// group's robust steps past the first are left out: freeing E2,E1 leaves
// E3,E1, E3,E2 and E4,E1 tied (0.643136 each by ML).
TEST_F(CategoricalRun, LeastSquaresLagrangeMultiplierTestOfPolychoricCorrelations) {
  const std::vector<LmEntry> one_univariate = {{"E2,E1", 54.098617}, {"E3,E1", 34.787456},
                                               {"E3,E2", 7.602192},  {"E4,E1", 7.602192},
                                               {"E4,E2", 1.495326},  {"E4,E3", 2.153675}},
                             two_univariate = {{"1,E2,E1", 46.009719}, {"1,E3,E1", 27.569790},
                                               {"1,E3,E2", 6.130232},  {"1,E4,E1", 5.558767},
                                               {"1,E4,E2", 1.267210},  {"1,E4,E3", 1.859906},
                                               {"2,E2,E1", 42.020392}, {"2,E3,E1", 31.695526},
                                               {"2,E3,E2", 2.992557},  {"2,E4,E1", 4.079465},
                                               {"2,E4,E2", 2.003459},  {"2,E4,E3", 0.525791}},
                             ml_univariate = {{"E2,E1", 138.939588}, {"E3,E1", 91.394556},
                                              {"E3,E2", 20.217798},  {"E4,E1", 20.217798},
                                              {"E4,E2", 0.269578},   {"E4,E3", 22.451707}};
  const struct {
    const char* name;
    bool groups, robust, continuous;
    // The constraints' univariate tests and steps (the robust middle
    // matrix's with ROBUST), the candidates' and their steps; with
    // ROBUST the additional constraints' tests and first steps, the robust
    // LM tests and their steps.
    std::vector<LmEntry> constraints, constraint_steps, univariate, steps, added, added_steps, robust_lm,
        robust_steps;
    std::string method = "LS";
  } cases[] = {
      {"one group",
       false,
       false,
       false,
       {{"CONSTR: 1", 67.610995}},
       {{"CONSTR: 1", 67.610995}},
       one_univariate,
       {{"E2,E1", 54.098617}},
       {},
       {},
       {},
       {}},
      {"one group, robust",
       false,
       true,
       false,
       {{"CONSTR: 1", 34.905150}},
       {{"CONSTR: 1", 34.905150}},
       one_univariate,
       {{"E2,E1", 54.098617}},
       {{"CONSTR: 1", 34.905150},
        {"CONSTR: 2", 55.059638},
        {"CONSTR: 3", 40.046161},
        {"CONSTR: 4", 12.018887},
        {"CONSTR: 5", 12.018887}},
       // CONSTR: 3 or 5, E3,E1 or E4,E1: freeing E2,E1 leaves them tied.
       {{"CONSTR: 2", 55.059638}, {"", 55.940614}, {"CONSTR: 1", 55.969740}},
       {{"E2,E1", 55.059638}, {"E3,E1", 40.046161}, {"E3,E2", 12.018887}, {"E4,E1", 12.018887}},
       {{"E2,E1", 55.059638}}},
      {"two groups",
       true,
       false,
       false,
       {{"CONSTR: 1", 67.090990}, {"CONSTR: 2", 70.809107}, {"CONSTR: 3", 0.155418}},
       {{"CONSTR: 2", 70.809107}, {"CONSTR: 1", 137.900097}, {"CONSTR: 3", 138.055515}},
       two_univariate,
       {{"1,E2,E1", 46.009719}, {"2,E2,E1", 106.574544}},
       {},
       {},
       {},
       {}},
      {"two groups, robust",
       true,
       true,
       false,
       {{"CONSTR: 1", 34.604695}, {"CONSTR: 2", 41.416847}, {"CONSTR: 3", 0.083279}},
       {{"CONSTR: 2", 41.416847}, {"CONSTR: 1", 76.021542}, {"CONSTR: 3", 76.156006}},
       two_univariate,
       {{"1,E2,E1", 46.009719}, {"2,E2,E1", 106.574544}},
       {{"CONSTR: 1", 34.604695},
        {"CONSTR: 2", 41.416847},
        {"CONSTR: 3", 0.083279},
        {"CONSTR: 4", 49.980952},
        {"CONSTR: 5", 33.983932},
        {"CONSTR: 6", 10.548795},
        {"CONSTR: 7", 8.075851},
        {"CONSTR: 8", 46.348318},
        {"CONSTR: 9", 41.097098},
        {"CONSTR: 10", 5.881801}},
       {{"CONSTR: 4", 49.980952}, {"CONSTR: 8", 110.280627}, {"CONSTR: 6", 111.435489}},
       {{"1,E2,E1", 49.980952},
        {"1,E3,E1", 33.983932},
        {"1,E3,E2", 10.548795},
        {"1,E4,E1", 8.075851},
        {"2,E2,E1", 46.348318},
        {"2,E3,E1", 41.097098},
        {"2,E4,E1", 5.881801}},
       {{"1,E2,E1", 49.980952}, {"2,E2,E1", 110.280627}}},
      {"two groups, continuous",
       true,
       false,
       true,
       {{"CONSTR: 1", 40.807564}, {"CONSTR: 2", 40.452440}, {"CONSTR: 3", 0.175452}},
       {{"CONSTR: 1", 40.807564}, {"CONSTR: 2", 81.260004}, {"CONSTR: 3", 81.435456}},
       {{"1,E2,E1", 33.391540},
        {"1,E3,E1", 19.864932},
        {"1,E3,E2", 4.278812},
        {"1,E4,E1", 3.567328},
        {"1,E4,E2", 0.851779},
        {"1,E4,E3", 1.172025},
        {"2,E2,E1", 29.015190},
        {"2,E3,E1", 22.365690},
        {"2,E3,E2", 2.091853},
        {"2,E4,E1", 3.182764},
        {"2,E4,E2", 1.258842},
        {"2,E4,E3", 0.600436}},
       {{"1,E2,E1", 33.391540}, {"2,E2,E1", 75.454598}},
       {},
       {},
       {},
       {}},
      {"one group, ML",
       false,
       false,
       false,
       {{"CONSTR: 1", 105.076186}},
       {{"CONSTR: 1", 105.076186}},
       ml_univariate,
       {{"E2,E1", 138.939588}},
       {},
       {},
       {},
       {},
       "ML"},
      {"one group, ML robust",
       false,
       true,
       false,
       {{"CONSTR: 1", 47.526606}},
       {{"CONSTR: 1", 47.526606}},
       ml_univariate,
       {{"E2,E1", 138.939588}},
       {{"CONSTR: 1", 47.526606},
        {"CONSTR: 2", 54.382156},
        {"CONSTR: 3", 41.373456},
        {"CONSTR: 4", 12.033823},
        {"CONSTR: 5", 12.033823},
        {"CONSTR: 6", 9.269431}},
       {{"CONSTR: 2", 54.382156}},
       {{"E2,E1", 54.382156},
        {"E3,E1", 41.373456},
        {"E3,E2", 12.033823},
        {"E4,E1", 12.033823},
        {"E4,E3", 9.269431}},
       {{"E2,E1", 54.382156}},
       "ML"},
      {"one group, GLS robust",
       false,
       true,
       false,
       {{"CONSTR: 1", 40.021415}},
       {{"CONSTR: 1", 40.021415}},
       {{"E2,E1", 113.894851},
        {"E3,E1", 54.784984},
        {"E3,E2", 6.714533},
        {"E4,E1", 6.714533},
        {"E4,E2", 2.335936},
        {"E4,E3", 3.723911}},
       {{"E2,E1", 113.894851}},
       {{"CONSTR: 1", 40.021415},
        {"CONSTR: 2", 53.660589},
        {"CONSTR: 3", 21.642608},
        {"CONSTR: 4", 2.628363},
        {"CONSTR: 5", 2.628363}},
       {{"CONSTR: 2", 53.660589}},
       {{"E2,E1", 53.660589}, {"E3,E1", 21.642608}, {"E3,E2", 2.628363}, {"E4,E1", 2.628363}},
       {{"E2,E1", 53.660589}},
       "GLS"},
      {"two groups, GLS",
       true,
       false,
       false,
       {{"CONSTR: 1", 87.858143}, {"CONSTR: 2", 92.103123}, {"CONSTR: 3", 0.705482}},
       {{"CONSTR: 2", 92.103123}, {"CONSTR: 1", 180.037352}, {"CONSTR: 3", 180.567125}},
       {{"1,E2,E1", 80.714929},
        {"1,E3,E1", 37.946350},
        {"1,E3,E2", 6.459438},
        {"1,E4,E1", 5.429381},
        {"1,E4,E2", 1.808479},
        {"1,E4,E3", 3.310509},
        {"2,E2,E1", 61.032313},
        {"2,E3,E1", 55.511372},
        {"2,E3,E2", 0.660385},
        {"2,E4,E1", 3.786509},
        {"2,E4,E2", 1.297081},
        {"2,E4,E3", 2.012139}},
       {{"1,E2,E1", 80.714929}, {"2,E2,E1", 224.861518}},
       {},
       {},
       {},
       {},
       "GLS"},
      {"two groups, ML robust",
       true,
       true,
       false,
       {{"CONSTR: 1", 47.103852}, {"CONSTR: 2", 51.516078}, {"CONSTR: 3", 0.155985}},
       {{"CONSTR: 2", 51.516078}, {"CONSTR: 1", 98.619930}, {"CONSTR: 3", 98.863421}},
       {{"1,E2,E1", 114.337705},
        {"1,E3,E1", 66.830504},
        {"1,E3,E2", 14.614700},
        {"1,E4,E1", 15.248557},
        {"1,E4,E2", 0.123948},
        {"1,E4,E3", 19.474335},
        {"2,E2,E1", 93.966406},
        {"2,E3,E1", 74.173457},
        {"2,E3,E2", 5.779501},
        {"2,E4,E1", 11.459052},
        {"2,E4,E2", 0.298304},
        {"2,E4,E3", 12.912697}},
       {{"1,E2,E1", 114.337705}, {"2,E2,E1", 264.484565}},
       {{"CONSTR: 1", 47.103852},
        {"CONSTR: 2", 51.516078},
        {"CONSTR: 3", 0.155985},
        {"CONSTR: 4", 46.877423},
        {"CONSTR: 5", 32.010807},
        {"CONSTR: 6", 8.507484},
        {"CONSTR: 7", 8.667000},
        {"CONSTR: 8", 7.885516},
        {"CONSTR: 9", 40.341596},
        {"CONSTR: 10", 38.091390},
        {"CONSTR: 11", 3.192662},
        {"CONSTR: 12", 6.559807},
        {"CONSTR: 13", 6.259404}},
       {{"CONSTR: 2", 51.516078}, {"CONSTR: 4", 100.768994}, {"CONSTR: 9", 109.576258}},
       {{"1,E2,E1", 46.877423},
        {"1,E3,E1", 32.010807},
        {"1,E3,E2", 8.507484},
        {"1,E4,E1", 8.667000},
        {"1,E4,E3", 7.885516},
        {"2,E2,E1", 40.341596},
        {"2,E3,E1", 38.091390},
        {"2,E3,E2", 3.192662},
        {"2,E4,E1", 6.559807},
        {"2,E4,E3", 6.259404}},
       {{"1,E2,E1", 46.877423}, {"2,E2,E1", 107.705453}},
       "ML"},
  };
  const auto same = expect_lm_entries;
  const std::string technical = "/LMTEST\n SET=PEE;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string method = "METHOD=" + c.method + (c.robust ? ",ROBUST;" : ";"),
                      kind = c.continuous ? "ANALYSIS=CORRELATION; " : "CATEGORY=V1,V2,V3,V4; ";
    std::string command =
        job(4, 536, kind + method, "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n" + (c.groups ? "" : technical));
    if (c.groups) {
      write("g1.dat", quad4_data(false));
      write("g2.dat", quad4_data(true));
      std::string second = job(4, 547, kind + method,
                               "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n (1,V1,F1) = (2,V1,F1);\n" + technical);
      command.replace(command.find(method), method.size(), method + " GROUPS=2;");
      command.replace(command.find("x.dat"), 5, "g1.dat");
      second.replace(second.find("x.dat"), 5, "g2.dat");
      command += second;
    }
    go(c.groups ? "" : quad4_data(false), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_FALSE(holds("SINGULAR"));
    same(lm_constraints(out_), c.constraints, false, false);
    same(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE"), c.constraint_steps, true, true);
    same(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3), c.univariate, false, false);
    same(lm_steps(out_), c.steps, true, true);
    const int added = find_line(out_, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_EQ(added >= 0, c.robust);
    if (!c.robust) continue;
    const std::size_t at = static_cast<std::size_t>(added);
    same(lm_table(out_, "           UNIVARIATE TEST STATISTICS:", at), c.added, true, true);
    same(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE", at), c.added_steps, true, false);
    same(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", at, 3), c.robust_lm, false, false);
    same(lm_table(out_, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", at),
         c.robust_steps, true, true);
  }
}

std::string ord2_twostep() { return job(2, 100, "CATEGORY=V1,V2; TWOSTEP;"); }

// ord2 by the two-step method: thresholds 0 with standard error
// sqrt(0.25/(N phi(0)^2)) = sqrt(pi/200) = 0.1253314, and the delta method
// for rho = sin(pi (p - 1/2)), p the diagonal share, N Var = pi^2 (1 -
// rho^2) p (1 - p) = 0.5455783, SE 0.0738633.
TEST_F(CategoricalRun, Ord2TwoStep) {
  go(ord2_data(), ord2_twostep());
  EXPECT_TRUE(has(" POLYCHORIC CORRELATIONS FROM TWO-STEP ESTIMATOR"));
  EXPECT_TRUE(has("   2ITEM2"));
  EXPECT_TRUE(has(std::string(18, ' ') + "1ITEM1       0.8090    0.0739"));
  EXPECT_TRUE(has(" THRESHOLDS FROM TWO-STEP ESTIMATOR"));
  EXPECT_TRUE(has(std::string(16, ' ') + "1    0.0000    0.1253"));
  EXPECT_FALSE(has("  RESULTS OF POLYCHORIC PARTITION"));
  EXPECT_FALSE(holds("POLYSERIAL CORRELATIONS FROM TWO-STEP"));
  std::string type;
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATIONS", &type);
  EXPECT_EQ(type, "D              1       2");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 1.0, 1e-5);
  EXPECT_NEAR(r[1], 0.8090170, 1e-5);
  const std::vector<double> se = record(zvi_, "POLYCHORIC STD. ERRORS");
  ASSERT_EQ(se.size(), 1u);
  EXPECT_NEAR(se[0], 0.0738633, 1e-5);
  const std::vector<double> th = record(zvi_, "THRESHOLDS");
  ASSERT_EQ(th.size(), 2u);
  for (double v : th) EXPECT_NEAR(v, 0.0, 1e-5);
  const std::vector<double> thse = record(zvi_, "THRESHOLDS STD. ERRORS");
  ASSERT_EQ(thse.size(), 2u);
  for (double v : thse) EXPECT_NEAR(v, 0.1253314, 1e-5);
  const std::vector<double> short_rows = record(zvi_, "THRESHOLDS OF DISCRETE VARIABLES", &type);
  EXPECT_EQ(type, "D              2       1");
  EXPECT_EQ(short_rows.size(), 2u);
  // The matrix analysed holds the two-step correlation.
  const std::vector<double> s = analysed(zvi_);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[1], 0.8090170, 1e-5);
}

TEST_F(CategoricalRun, PserTwoStep) {
  go(pser_data(), job(3, 200, "CATEGORY=V1,V2; TWOSTEP;"));
  EXPECT_TRUE(has(" POLYSERIAL CORRELATIONS FROM TWO-STEP ESTIMATOR"));
  EXPECT_FALSE(holds("RESULTS OF POLYSERIAL PARTITION"));
  const std::vector<double> r = record(zvi_, "POLYSERIAL CORRELATIONS");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 0.4653310, 1e-5);
  EXPECT_NEAR(r[1], 0.0, 1e-5);
  EXPECT_EQ(record(zvi_, "POLYSERIAL STD. ERRORS").size(), 2u);
  // Polyserial, then polychoric, then thresholds.
  const int ps = find_line(out_, " POLYSERIAL CORRELATIONS FROM TWO-STEP ESTIMATOR");
  const int pc = find_line(out_, " POLYCHORIC CORRELATIONS FROM TWO-STEP ESTIMATOR");
  const int th = find_line(out_, " THRESHOLDS FROM TWO-STEP ESTIMATOR");
  EXPECT_LT(ps, pc);
  EXPECT_LT(pc, th);
}

// Two groups of categorical data: the independence model's pass makes
// each group current from its own lists, in which the categorical V's keep
// their marks, so every group counts as many as its data did (it stopped
// with " *** PROGRAM ERROR IN COUNTING CATEGORICAL VARIABLES." and status 1:
// the second group's lists were read at the user's model's places with the
// independence model's counts). Several groups' categorical correlations
// are estimated by LS, GLS or ML, with ROBUST too (the run ended with the
// route's note).
TEST_F(CategoricalRun, TwoGroupsKeepTheirCategoricalCounts) {
  for (const char* method : {"LS", "ML", "ML,ROBUST"}) {
    SCOPED_TRACE(method);
    const std::string group = job(3, 100, std::string("METHOD=") + method + "; GROUPS=2; CATEGORY=V1,V2,V3;");
    go(cat01_data(), group + group);
    EXPECT_TRUE(has("     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN."));
    EXPECT_FALSE(holds("PROGRAM ERROR IN COUNTING CATEGORICAL VARIABLES"));
    EXPECT_FALSE(has(" *** ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE IN THIS VERSION."));
    EXPECT_FALSE(holds("THRESHOLDS OF CATEGORICAL VARIABLES IS NOT AVAILABLE"));
  }
}

// The bfi agreeableness items: 2709 complete respondents, V1-V5 the items
// (categories 1-6), V6 age.
std::string bfi_data() {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// bfi_a in halves as two groups (the first 1354 respondents, then 1355),
// group g's job of the one-factor model of its pairwise-likelihood
// correlations by `method`, the loadings free in each group or `equal`
// across them (SET = GVF) with group 2's factor variance free.
std::string bfi_half(int g, bool equal, const std::string& method, const std::string& se) {
  std::string text = "/TITLE\n BFI HALF " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='g" +
                     std::to_string(g) + ".dat'; VARIABLES=6; CASES=" + (g == 1 ? "1354" : "1355") +
                     "; MATRIX=RAW; METHOD=" + method + ";" + (g == 1 ? " GROUPS=2;" : "") +
                     "\n CATEGORY=V1 TO V5; GCM;" + se + "\n/EQUATIONS\n";
  for (int i = 1; i <= 5; ++i) text += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
  text += std::string("/VARIANCES\n F1 = ") + (g == 2 && equal ? "*" : "1") + ";\n E1 TO E5 = *;\n";
  if (g == 2 && equal) text += "/CONSTRAINTS\n SET = GVF;\n";
  return text + "/TECHNICAL\n CONVERGENCE=0.00000001;\n/PRINT\n ZVI;\n/END\n";
}

// bfi_a in halves as two groups (the first 1354 respondents, then 1355):
// GCM's pairwise correlations of each group fitted by LS, with ROBUST so
// that the data pass forms each group's weight matrix, N_g times the
// covariance of its estimated correlations. Each group's block of the LS
// sandwich takes that covariance as its middle matrix, so the standard
// errors, and the robust ones of the same sandwich, are those of
// pairwise_two_group_ls_reference.py (plain python: each half's pairwise
// estimates and H^-1 J H^-1 from pairwise_sandwich_reference.py,
// Gauss-Newton on sum_g w_g sum_{i>j} (r_gij - phi_g l_i l_j)^2 with w_g =
// (n_g - 1)/(N - G), the covariance A^-1 (sum_g w_g D_g' Gamma_g D_g) A^-1
// / (N - G), A = sum_g w_g D_g' D_g). The loadings free in each group give
// each half's own fit; equal across the groups (SET = GVF), with group 2's
// factor variance free, one fit of both; with SE=OBSERVED each group's
// weight matrix, and so the sandwich, takes minus the Hessian of its
// pairwise likelihood for H in H^-1 J H^-1 (the script's V_g so formed;
// the estimates are the same). The error variances are derived,
// 1 - phi_g l_i^2, with no standard error. Two groups of categorical data
// were refused ("THRESHOLDS OF CATEGORICAL VARIABLES"); with the
// normal-theory middle matrix the loadings' standard errors are up to 7 %
// smaller. The robust statistics of the run are the script's as ratios to
// the printed LS chi-square T and independence chi-square T0 (its
// robust_statistics, pairwise_ls_reference.py's: W_g the normal-theory
// weight of each group's correlations at its LS model, the printed LS
// chi-square's metric, Gamma_g the group's weight matrix, I = sum_g
// (n_g - 1) D_g'W_g D_g, B likewise with W_g Gamma_g W_g, tr(U Gamma) =
// sum_g tr(W_g Gamma_g) - tr(I^-1 B), U's blocks between the groups joined
// by I^-1 for tr((U Gamma)^2), the residual-based statistic over the run's
// parameters):
// scaled / T = df / tr(U Gamma), which the factor line prints, adjusted / T
// = tr(U Gamma) / tr((U Gamma)^2) on its rounded df, the residual-based
// statistic itself, robust independence / T0 = 20 / sum_g tr(Gamma_g).
TEST_F(CategoricalRun, BfiHalvesLeastSquaresOfTwoGroupsCorrelations) {
  ASSERT_TRUE(write_bfi_halves());
  auto group = [](int g, bool equal, const std::string& se) { return bfi_half(g, equal, "LS,ROBUST", se); };
  // Group by group: the loadings and their standard errors, then phi_g.
  const struct {
    bool equal;
    const char* se_option;
    double loading[2][5], se[2][5], phi2, phi2_se;
    int df;
    double scaled, adjusted;
    int adjusted_df;
    double residual, independence;
  } cases[] = {
      {false,
       "",
       {{-0.4245792, 0.7254042, 0.7882618, 0.5278549, 0.6424136},
        {-0.4314177, 0.7424969, 0.8186370, 0.5045756, 0.6704306}},
       {{0.0278523, 0.0199804, 0.0184747, 0.0251305, 0.0208852},
        {0.0275645, 0.0179670, 0.0157948, 0.0251252, 0.0193203}},
       1.0,
       0.0,
       10,
       0.92246118,
       0.86162644,
       9,
       149.273039,
       1.25340218},
      {true,
       "",
       {{-0.4234188, 0.7265937, 0.7954894, 0.5102073, 0.6495540},
        {-0.4234188, 0.7265937, 0.7954894, 0.5102073, 0.6495540}},
       {{0.0202537, 0.0160080, 0.0155157, 0.0186962, 0.0163352},
        {0.0202537, 0.0160080, 0.0155157, 0.0186962, 0.0163352}},
       1.0423725,
       0.0483110,
       14,
       0.92443900,
       0.86646179,
       13,
       151.867663,
       1.25340218},
      {true,
       " SE=OBSERVED;",
       {{-0.4234188, 0.7265937, 0.7954894, 0.5102073, 0.6495540},
        {-0.4234188, 0.7265937, 0.7954894, 0.5102073, 0.6495540}},
       {{0.0234683, 0.0191155, 0.0190531, 0.0208782, 0.0201336},
        {0.0234683, 0.0191155, 0.0190531, 0.0208782, 0.0201336}},
       1.0423725,
       0.0547260,
       14,
       0.60185991,
       0.56705193,
       13,
       84.278149,
       0.89424877},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.equal ? "equal loadings" : "free loadings") + c.se_option);
    go("", group(1, c.equal, c.se_option) + group(2, c.equal, c.se_option));
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    const std::vector<double> chi = testing::numbers_of(testing::line_with(out_, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_EQ(chi[1], c.df);
    const double T = chi[0];
    const auto scaled = testing::value_after(out_, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
    const auto factor = testing::value_after(out_, "  SATORRA-ZAVEZED SCALING FACTOR");
    const std::vector<double> adjusted =
        testing::numbers_of(testing::line_with(out_, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
    const auto residual = testing::value_after(out_, "  RESIDUAL-BASED TEST STATISTIC");
    const auto t0 = testing::value_after(out_, "  INDEPENDENCE MODEL CHI-SQUARE");
    const auto robust0 = testing::value_after(out_, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE =");
    ASSERT_TRUE(scaled && factor && residual && t0 && robust0);
    ASSERT_EQ(adjusted.size(), 2u);
    EXPECT_NEAR(*scaled / T, c.scaled, 1e-4 * c.scaled);
    EXPECT_NEAR(*factor, c.scaled, 5e-4 + 1e-9);
    EXPECT_NEAR(adjusted[0] / T, c.adjusted, 1e-4 * c.adjusted);
    EXPECT_EQ(adjusted[1], c.adjusted_df);
    EXPECT_NEAR(*residual, c.residual, 1e-4 * c.residual);
    EXPECT_NEAR(*robust0 / *t0, c.independence, 1e-4 * c.independence);
    const auto v = records("FREE PARAMETER VALUES");
    const auto se = records("PARAMETER STANDARD ERRORS");
    const auto robust = records("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(se.size(), 2u);
    ASSERT_EQ(robust.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      // Group 2 with its factor variance free lists it first.
      const std::size_t f = g == 1 && c.equal ? 1 : 0;
      const double phi = g == 1 ? c.phi2 : 1.0;
      ASSERT_EQ(v[g].size(), 10 + f);
      ASSERT_EQ(se[g].size(), 10 + f);
      ASSERT_EQ(robust[g].size(), 10 + f);
      if (f == 1) {
        EXPECT_NEAR(v[g][0], c.phi2, 2e-6);
        EXPECT_NEAR(se[g][0], c.phi2_se, 2e-5 * c.phi2_se);
        EXPECT_NEAR(robust[g][0], c.phi2_se, 2e-5 * c.phi2_se);
      }
      for (std::size_t k = 0; k < 5; ++k) {
        const double l = c.loading[g][k], s = c.se[g][k];
        EXPECT_NEAR(v[g][f + k], 1.0 - phi * l * l, 2e-6) << k;
        EXPECT_EQ(se[g][f + k], 0.0) << k;
        EXPECT_NEAR(v[g][f + 5 + k], l, 2e-6) << k;
        EXPECT_NEAR(se[g][f + 5 + k], s, 2e-5 * s) << k;
        EXPECT_NEAR(robust[g][f + 5 + k], s, 2e-5 * s) << k;
      }
    }
  }
}

std::string bfi_job(bool with_age, const std::string& spec) {
  const int n = with_age ? 6 : 5;
  std::string equations;
  for (int i = 1; i <= n; ++i)
    equations += " V" + std::to_string(i) + " = *F1 + E" + std::to_string(i) + ";\n";
  return "/TITLE\n BFI AGREEABLENESS\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=6; CASES=2709; MATRIX=RAW;"
         " METHOD=LS;\n CATEGORY=V1 TO V5; " +
         spec + "\n/LABELS\n V1=A1; V2=A2; V3=A3; V4=A4; V5=A5; V6=AGE;\n/EQUATIONS\n" + equations +
         "/VARIANCES\n F1 = 1;\n E1 TO E" + std::to_string(n) + " = *;\n/PRINT\n ZVI;\n/END\n";
}

// The maxima of each pair's full likelihood on its 6 x 6 table, computed
// offline (Python with SciPy: the bivariate normal rectangle probabilities
// from Phi(h)Phi(k) + the integral of the density over the correlation by
// adaptive quadrature to 1e-12, maximised by BFGS over the 11 parameters of
// the pair). Pairs in order (2,1), (3,1), (3,2), (4,1), ..., (5,4); the
// thresholds are the means of each item's four pair values.
//
// The reference file bfi_a.pairml.csv lies below these maxima in every
// pair (by 0.001 to 0.33 in log-likelihood; A1-A2 is -0.4087870 there
// against -0.4119643 here), so its values are not the pair maxima.
const double kBfiPolychoric[10] = {-0.4119643, -0.3277784, 0.5607410, -0.1762487, 0.3899638,
                                   0.4105247,  -0.2297620, 0.4483153, 0.5773737,  0.3545245};
const double kBfiMeanThresholds[5][5] = {
    {-0.4384935, 0.3302406, 0.7457918, 1.2305707, 1.8697988},
    {-2.0959722, -1.5240407, -1.1858951, -0.4772600, 0.4833919},
    {-1.8310880, -1.3068558, -0.9528745, -0.3259146, 0.6075779},
    {-1.6663109, -1.1447851, -0.8688796, -0.3663100, 0.2359671},
    {-1.9996341, -1.3444673, -0.9140129, -0.2489117, 0.6842478},
};

// Each pair stops once the root-mean-square gradient of its likelihood per
// case is below 0.0005, which leaves these estimates up to about 1e-3 from
// the maxima (each pair at a tight criterion is checked in-process).
constexpr double kPartitionTolerance = 1.5e-3;

TEST_F(CategoricalRun, BfiPartition) {
  go(bfi_data(), bfi_job(false, ""));
  // The printed label of a name of up to four characters starts in the
  // third column of its eight ("  A2    "), as in every table of the
  // report.
  EXPECT_TRUE(has("    2     A2        6           1          47     1.735 *"));
  EXPECT_TRUE(has(std::string(32, ' ') + "6          79     2.916 *"));
  const int w = find_line(out_, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE");
  ASSERT_GE(w, 0);
  EXPECT_EQ(find_line(out_, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE", w + 1), -1);
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  ASSERT_EQ(r.size(), 15u);
  int e = 0;
  for (int i = 2; i <= 5; ++i)
    for (int j = 1; j < i; ++j, ++e)
      EXPECT_NEAR(r[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)], kBfiPolychoric[e],
                  kPartitionTolerance)
          << i << "," << j;
  const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
  ASSERT_EQ(th.size(), 25u);
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 5; ++c)
      EXPECT_NEAR(th[static_cast<std::size_t>(5 * k + c)], kBfiMeanThresholds[k][c], kPartitionTolerance)
          << k + 1 << "," << c + 1;
}

// The two-step reference (bfi_a.twostep.csv): thresholds with their
// standard errors, and polychoric correlations. The standard errors of the
// correlations are the sandwich of the pair's estimating equations (the
// margins' indicators and the correlation's score) with the expected
// derivative matrix and the cases' cross-products, computed offline
// (Python with SciPy: exact rectangle probabilities by quadrature, their
// derivatives by central differences); those of the reference file are
// 12% to 30% smaller and also below the full-likelihood bound of each pair,
// so they are not these. The polyserial correlations with age are the
// maximisers of the conditional likelihood of each item given age
// standardised with divisor N - 1, thresholds held (R's optimize).
const double kBfiTwoStepSE[10] = {0.0205944, 0.0210016, 0.0176285, 0.0220161, 0.0205163,
                                  0.0197020, 0.0224375, 0.0199308, 0.0177075, 0.0202180};

TEST_F(CategoricalRun, BfiTwoStep) {
  go(bfi_data(), bfi_job(true, "TWOSTEP;"));
  std::map<std::string, std::pair<double, double>> ref;
  {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.twostep.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::stringstream s(line);
      std::string kind, first, second, estimate, se;
      std::getline(s, kind, ',');
      std::getline(s, first, ',');
      std::getline(s, second, ',');
      std::getline(s, estimate, ',');
      std::getline(s, se, ',');
      ref[kind + " " + first + " " + second] = {std::stod(estimate), std::stod(se)};
    }
  }
  ASSERT_FALSE(ref.empty());
  const std::vector<double> th = record(zvi_, "THRESHOLDS"), thse = record(zvi_, "THRESHOLDS STD. ERRORS");
  ASSERT_EQ(th.size(), 25u);
  ASSERT_EQ(thse.size(), 25u);
  const double a2[5] = {-2.111852, -1.526103, -1.184413, -0.474812, 0.485195};
  for (int c = 0; c < 5; ++c) EXPECT_NEAR(th[static_cast<std::size_t>(5 + c)], a2[c], 1e-6);
  for (int k = 1; k <= 5; ++k)
    for (int c = 1; c <= 5; ++c) {
      const auto& v = ref.at("threshold V" + std::to_string(k) + " t" + std::to_string(c));
      const std::size_t at = static_cast<std::size_t>(5 * (k - 1) + c - 1);
      EXPECT_NEAR(th[at], v.first, 1e-6) << k << "," << c;
      EXPECT_NEAR(thse[at], v.second, 1e-3 * v.second) << k << "," << c;
    }
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATIONS"),
                            rse = record(zvi_, "POLYCHORIC STD. ERRORS");
  ASSERT_EQ(r.size(), 14u);
  ASSERT_EQ(rse.size(), 10u);
  int e = 0;
  for (int i = 2; i <= 5; ++i)
    for (int j = 1; j < i; ++j, ++e) {
      const auto& v = ref.at("correlation V" + std::to_string(i) + " V" + std::to_string(j));
      EXPECT_NEAR(r[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)], v.first, 1e-4) << i << "," << j;
      EXPECT_NEAR(rse[static_cast<std::size_t>(e)], kBfiTwoStepSE[e], 1e-3 * kBfiTwoStepSE[e])
          << i << "," << j;
    }
  const std::vector<double> ps = record(zvi_, "POLYSERIAL CORRELATIONS");
  ASSERT_EQ(ps.size(), 5u);
  const double expected[5] = {-0.1843876, 0.1213367, 0.0770702, 0.1430353, 0.1419725};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(ps[static_cast<std::size_t>(k)], expected[k], 1e-5) << k + 1;
}

// Pairwise likelihood on ord2: one saturated pair, so the estimate is the
// pair's maximum likelihood sin(pi (0.8 - 1/2)) = 0.8090170.
TEST_F(CategoricalRun, Ord2PairwiseLikelihood) {
  go(rows({{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}}),
     job(2, 100, "CATEGORY=V1,V2; GCM;", "/TECHNICAL\n CONVERGENCE=0.000001;\n"));
  EXPECT_TRUE(has("  USING ZOD-ZUVU-ZAVEZED RESULTS (ABOVE) AS INITIAL ESTIMATES,"));
  EXPECT_TRUE(has("  MAXIMUM PAIRWISE LIKELIHOOD RESULTS BELOW"));
  EXPECT_TRUE(has("  NO.    NAME       THRESHOLDS"));
  EXPECT_FALSE(has("  RESULTS OF POLYCHORIC PARTITION"));
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NEAR(r[1], 0.8090170, 1e-5);
  const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
  ASSERT_EQ(th.size(), 2u);
  EXPECT_NEAR(th[0], 0.0, 1e-5);
  EXPECT_NEAR(th[1], 0.0, 1e-5);
}

// Three items whose every pair is ord2's table (40/10/10/40: cells 111 and
// 222 35 times each, the six others 5 times), so every pair is saturated
// by thresholds 0 and rho 0.8090170; then 40 cases lacking V3 that, were
// they counted, would move pair (1,2) and the first two items' margins.
// The pairwise likelihood is of complete cases: by default the incomplete
// ones are left out and the estimates are the closed form; under
// MISSING=PAIR the grouped continuous model is refused and nothing is
// estimated.
std::string ord2_triple_with_incomplete_cases() {
  return rows({{"1 1 1", 35},
               {"2 2 2", 35},
               {"1 1 2", 5},
               {"1 2 1", 5},
               {"2 1 1", 5},
               {"2 2 1", 5},
               {"2 1 2", 5},
               {"1 2 2", 5},
               {"1 2 *", 40}});
}

TEST_F(CategoricalRun, PairwiseLikelihoodOfCompleteCasesOnly) {
  const std::string technical = "/TECHNICAL\n CONVERGENCE=0.000001;\n";
  go(ord2_triple_with_incomplete_cases(), job(3, 140, "CATEGORY=V1,V2,V3; GCM;", technical));
  EXPECT_TRUE(has("  MAXIMUM PAIRWISE LIKELIHOOD RESULTS BELOW"));
  EXPECT_TRUE(has("    1   ITEM1       2           1          50    50.000"));
  expect_near_all(record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES"),
                  {1, 0.8090170, 1, 0.8090170, 0.8090170, 1}, 1e-5);
  expect_near_all(record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES"), {0, 0, 0}, 1e-5);

  go(ord2_triple_with_incomplete_cases(), job(3, 140, "CATEGORY=V1,V2,V3; GCM; MISSING=PAIR;", technical), {},
     1);
  EXPECT_TRUE(has(" *** ERROR *** GROUPED CONTINUOUS MODEL REQUIRES MISSING=COMPLETE."));
  EXPECT_FALSE(has("  MAXIMUM PAIRWISE LIKELIHOOD RESULTS BELOW"));
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
}

// Pairwise likelihood given the continuous V3 on pser: V1's thresholds
// shifted by w V3 fit its two conditional proportions exactly (Phi(tau -+
// w s) = 0.7, 0.3 with s = sqrt(199/200)), so tau = 0, w = -qnorm(0.7)/s,
// and the unconditional polyserial correlation -w/sqrt(1 + w^2) is again
// 0.4653310; V2 is independent of both, so its weight, the residual and
// the polychoric correlation are 0.
TEST_F(CategoricalRun, PserPairwiseLikelihoodGivenTheContinuousVariable) {
  go(pser_data(), job(3, 200, "CATEGORY=V1,V2; GCM;", "/TECHNICAL\n CONVERGENCE=0.000001;\n"));
  EXPECT_FALSE(has(" *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE."));
  const std::vector<double> r = record(zvi_, "CORRELATION MATRIX TO BE ANALYZED:");
  ASSERT_EQ(r.size(), 6u);
  const double expected[6] = {1, 0, 1, 0.4653310, 0, 1};
  for (std::size_t e = 0; e < 6; ++e) EXPECT_NEAR(r[e], expected[e], 1e-5) << e;
  const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
  ASSERT_EQ(th.size(), 2u);
  EXPECT_NEAR(th[0], 0.0, 1e-5);
  EXPECT_NEAR(th[1], 0.0, 1e-5);
}

// The same fits with ANALYSIS=CM: the unit constant V999 enters the model
// (the factor's mean, fixed at 0) but has no data column, so the
// categorical stage sees only the data's variables (the table counts
// neither among the continuous ones). ord2 keeps its
// closed-form pair (rho 0.8090170, thresholds 0); pser keeps V3 as its one
// continuous variable (the polyserial 0.4653310 of the test above).
TEST_F(CategoricalRun, PairwiseLikelihoodWithTheUnitConstantInTheModel) {
  struct Case {
    std::string data;
    int nvar, ncases;
    std::string spec;
    std::size_t polyserial;  // position in the packed correlations, 0 for none
    double rho;
  };
  const Case cases[] = {
      {rows({{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}}), 2, 100, "CATEGORY=V1,V2;", 0, 0.8090170},
      {pser_data(), 3, 200, "CATEGORY=V1,V2;", 3, 0.0},
  };
  for (const Case& c : cases) {
    std::string command =
        job(c.nvar, c.ncases, c.spec + " GCM; ANALYSIS=CM;", "/TECHNICAL\n CONVERGENCE=0.000001;\n");
    command.replace(command.find("/VARIANCES\n F1 = 1;"), 19, " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;");
    // The correlation structure's LS fit with the latent means 0 follows
    // the pairwise results (its numbers are checked on bfi_a in
    // BfiMeansOfTheGroupedContinuousModelByLsMlAndGls).
    go(c.data, command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION")) << c.nvar;
    EXPECT_TRUE(has("  GOODNESS OF FIT SUMMARY FOR METHOD = LS")) << c.nvar;
    EXPECT_FALSE(holds("SINGULAR")) << c.nvar;
    EXPECT_TRUE(has("        TOTAL NUMBER OF VARIABLES ARE         " + std::to_string(c.nvar))) << c.nvar;
    EXPECT_TRUE(has("        NUMBER OF CONTINUOUS VARIABLES ARE    " + std::to_string(c.nvar - 2))) << c.nvar;
    EXPECT_TRUE(has("  MAXIMUM PAIRWISE LIKELIHOOD RESULTS BELOW")) << c.nvar;
    const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
    ASSERT_EQ(r.size(), 3u) << c.nvar;
    EXPECT_NEAR(r[1], c.rho, 1e-5) << c.nvar;
    const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
    ASSERT_EQ(th.size(), 2u) << c.nvar;
    EXPECT_NEAR(th[0], 0.0, 1e-5) << c.nvar;
    EXPECT_NEAR(th[1], 0.0, 1e-5) << c.nvar;
    if (c.polyserial > 0) {
      const std::vector<double> m = record(zvi_, "COVARIANCE/MEAN MATRIX TO BE ANALYZED:");
      // V3, ITEM1, ITEM2 and the constant's row of means.
      ASSERT_EQ(m.size(), 10u);
      EXPECT_NEAR(m[c.polyserial], 0.4653310, 1e-5);
    }
  }
}

// LS, ML and GLS alone of the grouped continuous model with means: the
// factor's mean free (F1 = *V999 + D1) on bfi_a's five items. The latent
// responses' means are 0 (the thresholds carry the locations) and no
// moments of the fit: 10 correlations and 5 diagonal moments less 11
// parameters, 4 df. pairwise_means_ml_reference.py (plain python: the
// pairwise-likelihood correlations, the correlations' function fitted by
// LS, by ML in its reweighted form or by GLS, the means' term at m = 0;
// ML's and GLS's SEs from ((n - 1)/2 Delta'Wc Delta)^-1 and the factor
// mean's 1/sqrt((n - 1) l'A l), LS's the normal-theory sandwich of the
// correlations and means) prints the values below. With ROBUST the run
// stays refused: the means, fixed at 0, have no covariance for the
// robust statistics.
TEST_F(CategoricalRun, BfiMeansOfTheGroupedContinuousModelByLsMlAndGls) {
  struct Case {
    const char* method;
    double loadings[5], se[5], mean_se, chi, independence;
  };
  const Case cases[] = {
      {"LS",
       {-0.4293190, 0.7346858, 0.8035333, 0.5144626, 0.6564049},
       {0.0180954, 0.0125989, 0.0114645, 0.0166903, 0.0140424},
       0.0214869,
       144.734744,
       4475.398474},
      {"ML",
       {-0.4296179, 0.7096453, 0.8090184, 0.5174520, 0.6740008},
       {0.0179526, 0.0128081, 0.0112773, 0.0164819, 0.0134582},
       0.0213188,
       140.351040,
       4475.398474},
      {"GLS",
       {-0.4658797, 0.7466528, 0.8108977, 0.5256388, 0.6855956},
       {0.0171395, 0.0119591, 0.0107930, 0.0160221, 0.0130999},
       0.0208274,
       125.324125,
       3448.066446},
  };
  auto command = [](const std::string& method) {
    return "/TITLE\n BFI AGREEABLENESS WITH MEANS\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=6; CASES=2709;"
           " MATRIX=RAW;\n METHOD=" +
           method +
           "; ANALYSIS=CM; CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n"
           " V3 = *F1 + E3;\n V4 = *F1 + E4;\n V5 = *F1 + E5;\n F1 = *V999 + D1;\n/VARIANCES\n D1 = 1;\n"
           " E1 TO E5 = *;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n/PRINT\n ZVI;\n/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    go(bfi_data(), command(c.method));
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_TRUE(has(std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method));
    // E1..E5, the factor's mean, the five loadings.
    const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
    const std::vector<double> se = record(zvi_, "PARAMETER STANDARD ERRORS");
    ASSERT_EQ(v.size(), 11u);
    ASSERT_EQ(se.size(), 11u);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(v[k + 6], c.loadings[k], 2e-6) << k;
      EXPECT_NEAR(v[k], 1.0 - c.loadings[k] * c.loadings[k], 4e-6) << k;
      EXPECT_NEAR(se[k + 6], c.se[k], 1e-5 * c.se[k]) << k;
    }
    EXPECT_NEAR(v[5], 0.0, 1e-7);
    EXPECT_NEAR(se[5], c.mean_se, 1e-5 * c.mean_se);
    expect_statistics(c.chi, c.independence, 4);
  }
  go(bfi_data(), command("ML,ROBUST"), {}, 1);
  EXPECT_TRUE(has(" *** ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE IN THIS VERSION."));
}

// The LM tests of that model with the loadings of A2 and A3 equal
// (SET=PEE): the latent means, 0, and the free factor mean add nothing to
// them (the means' block of the information does not meet the
// correlations' at kappa = 0), so they are those of the correlations
// alone. lm_polychoric_ls_reference.py (plain python: the pairwise
// likelihood's correlations, the function's score and information by LS,
// GLS or ML, the constraints' test and the candidates', then the forward
// steps) prints the values below; the run noted the test was not built.
TEST_F(CategoricalRun, BfiMeansOfTheGroupedContinuousModelLagrangeMultiplierTests) {
  struct Case {
    const char* method;
    double constraint;
    std::vector<LmEntry> univariate, steps;
  };
  const Case cases[] = {
      {"LS",
       13.655164,
       {{"E2,E1", 25.918640}, {"E5,E3", 23.769880}, {"E5,E2", 13.727926}, {"E4,E2", 0.124431}},
       {{"E2,E1", 25.918640}, {"E5,E3", 47.428609}, {"E4,E1", 52.319498}}},
      {"GLS",
       14.013051,
       {{"E5,E3", 71.642436}, {"E2,E1", 49.206891}, {"E5,E2", 29.364748}, {"E5,E4", 0.000498}},
       {{"E5,E3", 71.642436}, {"E2,E1", 120.887335}, {"E4,E1", 130.082110}, {"E5,E1", 135.050729}}},
      {"ML",
       22.805666,
       {{"E5,E3", 94.246526}, {"E2,E1", 82.800579}, {"E3,E2", 28.681582}, {"E4,E2", 0.031067}},
       {{"E5,E3", 94.246526}, {"E2,E1", 154.255809}, {"E4,E1", 163.904226}, {"E5,E1", 168.988693}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    go(bfi_data(),
       "/TITLE\n BFI AGREEABLENESS WITH MEANS\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=6; CASES=2709;"
       " MATRIX=RAW;\n METHOD=" +
           std::string(c.method) +
           "; ANALYSIS=CM; CATEGORY=V1 TO V5; GCM;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n"
           " V3 = *F1 + E3;\n V4 = *F1 + E4;\n V5 = *F1 + E5;\n F1 = *V999 + D1;\n/VARIANCES\n D1 = 1;\n"
           " E1 TO E5 = *;\n/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/LMTEST\n SET=PEE;\n/TECHNICAL\n"
           " CONVERGENCE=0.00000001;\n/END\n");
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    expect_lm_entries(lm_constraints(out_), {{"CONSTR: 1", c.constraint}}, true, true);
    expect_lm_entries(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3), c.univariate, false,
                      false);
    expect_lm_entries(lm_steps(out_), c.steps, true, true);
  }
}

// The same model on bfi_a's halves as two groups (the first 1354
// respondents, then 1355), the five loadings equal across the groups,
// each group's factor mean free: each group's latent correlations with
// their means 0, so 2 (10 + 5) moments less 17 parameters, 13 df.
// pairwise_means_ml_reference.py halves (plain python: each half's
// pairwise-likelihood correlations, the joint fit of sum_g (n_g - 1) F_g,
// ML's and GLS's covariance (sum_g (n_g - 1)/2 Delta'Wc_g Delta)^-1 and
// each factor mean's 1/sqrt((n_g - 1) l'A_g l), LS's normal-theory
// sandwich over the pooled n_g - 1) prints the values below.
TEST_F(CategoricalRun, BfiHalvesMeansOfTheGroupedContinuousModelByLsMlAndGls) {
  ASSERT_TRUE(write_bfi_halves());
  struct Case {
    const char* method;
    double loadings[5], se[5], mean_se[2], chi, independence;
  };
  const Case cases[] = {
      {"LS",
       {-0.4279032, 0.7342342, 0.8037332, 0.5159376, 0.6562516},
       {0.0181207, 0.0126100, 0.0114647, 0.0166678, 0.0140484},
       {0.0303986, 0.0303873},
       0.0,
       4479.749693},
      {"ML",
       {-0.4282559, 0.7093901, 0.8091447, 0.5187654, 0.6738052},
       {0.0179768, 0.0128157, 0.0112788, 0.0164614, 0.0134650},
       {0.0301604, 0.0301493},
       155.740058,
       4479.749693},
      {"GLS",
       {-0.4669285, 0.7484719, 0.8144394, 0.5312797, 0.6902707},
       {0.0170599, 0.0118647, 0.0106713, 0.0158863, 0.0129739},
       {0.0291184, 0.0295141},
       152.987767,
       3576.236226},
  };
  auto group = [](const std::string& method, int g) {
    const bool first = g == 1;
    return "/TITLE\n BFI HALF " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
           ".dat'; VARIABLES=6; CASES=" + (first ? "1354" : "1355") + "; MATRIX=RAW;\n METHOD=" + method +
           "; ANALYSIS=CM; CATEGORY=V1 TO V5; GCM;" + (first ? " GROUPS=2;" : "") +
           "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
           " V5 = *F1 + E5;\n F1 = *V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E5 = *;\n" +
           (first ? ""
                  : "/CONSTRAINTS\n (1,V1,F1) = (2,V1,F1);\n (1,V2,F1) = (2,V2,F1);\n"
                    " (1,V3,F1) = (2,V3,F1);\n (1,V4,F1) = (2,V4,F1);\n (1,V5,F1) = (2,V5,F1);\n") +
           "/TECHNICAL\n CONVERGENCE=0.00000001;\n/PRINT\n ZVI;\n/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    go("", group(c.method, 1) + group(c.method, 2));
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_TRUE(has("  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"));
    const auto v = records("FREE PARAMETER VALUES");
    const auto se = records("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(se.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      ASSERT_EQ(v[g].size(), 11u);
      ASSERT_EQ(se[g].size(), 11u);
      for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(v[g][k + 6], c.loadings[k], 2e-6) << k;
        EXPECT_NEAR(se[g][k + 6], c.se[k], 1e-5 * c.se[k]) << k;
      }
      EXPECT_NEAR(v[g][5], 0.0, 1e-7);
      EXPECT_NEAR(se[g][5], c.mean_se[g], 1e-5 * c.mean_se[g]);
    }
    // (LS's chi-square, the ML function at the LS estimates less its
    // one-step improvement, is checked in one group above.)
    const auto st = records("MODEL STATISTICS");
    ASSERT_FALSE(st.empty());
    ASSERT_GE(st.back().size(), 2u);
    EXPECT_NEAR(st.back()[0], c.independence, 2e-4 * c.independence);
    if (c.chi > 0.0) {
      EXPECT_NEAR(st.back()[1], c.chi, 5e-4 * c.chi);
    }
    EXPECT_NE(testing::line_with(out_, "  CHI-SQUARE = ").find("BASED ON      13 DEGREES OF FREEDOM"),
              std::string::npos);
  }
}

// A sequence of normal-theory methods (METHOD=LS,ML) of the grouped
// continuous model with means is an error of the reader: a correlation
// structure (CM too) takes one method, and several groups take one as
// well; the job ends before the data pass, nothing estimated.
TEST_F(CategoricalRun, GroupedContinuousMeansTakeOneMethod) {
  const std::string one = " *** ERROR *** ANALYSIS=CORR; ALLOWS ONLY ONE METHOD = ...";
  const std::string several = " *** ERROR *** MULTISAMPLE RUNS DISALLOW MORE THAN ONE OF METHOD = LS,GLS,ML.";
  auto group = [](const std::string& spec) {
    std::string command = job(3, 348, "CATEGORY=V1,V2,V3; GCM; ANALYSIS=CM; METHOD=LS,ML;" + spec);
    command.replace(command.find("/VARIANCES\n F1 = 1;"), 19, " F1 = *V999 + D1;\n/VARIANCES\n D1 = 1;");
    return command;
  };
  const struct {
    int groups;
    bool several_error;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.groups);
    go(tri3_data(), c.groups == 1 ? group("") : group(" GROUPS=2;") + group(""), {}, 1);
    EXPECT_TRUE(has(one));
    EXPECT_EQ(has(several), c.several_error);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_FALSE(holds("GOODNESS OF FIT SUMMARY"));
  }
}

// The LM tests by ML of the halves with each group's loadings of A2 and A3
// equal and A1's equal across the groups (SET=PEE). As in one group the
// means add nothing: lm_polychoric_ls_reference.py's two-group tests of
// the halves' pairwise correlations (run(..., 'ML'), plain python) print
// the values below, each group's candidates its own.
TEST_F(CategoricalRun, BfiHalvesMeansOfTheGroupedContinuousModelLagrangeMultiplierTests) {
  ASSERT_TRUE(write_bfi_halves());
  std::string command;
  for (int g = 1; g <= 2; ++g)
    command += "/TITLE\n BFI HALF\n/SPECIFICATIONS\n DATA='g" + std::to_string(g) +
               ".dat'; VARIABLES=6; CASES=" + (g == 1 ? "1354" : "1355") +
               "; MATRIX=RAW;\n METHOD=ML; ANALYSIS=CM; CATEGORY=V1 TO V5; GCM;" +
               (g == 1 ? " GROUPS=2;" : "") +
               "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
               " V5 = *F1 + E5;\n F1 = *V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E5 = *;\n" +
               (g == 1 ? ""
                       : "/CONSTRAINTS\n (1,V2,F1) = (1,V3,F1);\n (2,V2,F1) = (2,V3,F1);\n"
                         " (1,V1,F1) = (2,V1,F1);\n/LMTEST\n SET=PEE;\n") +
               "/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n";
  go("", command);
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  expect_lm_entries(lm_constraints(out_),
                    {{"CONSTR: 1", 8.384739}, {"CONSTR: 2", 15.721928}, {"CONSTR: 3", 0.163443}}, true, true);
  expect_lm_entries(lm_constraint_steps(out_),
                    {{"CONSTR: 2", 15.721928}, {"CONSTR: 1", 24.106667}, {"CONSTR: 3", 24.270110}}, true,
                    true);
  expect_lm_entries(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3),
                    {{"2,E5,E3", 70.347115},
                     {"2,E2,E1", 63.685042},
                     {"1,E5,E3", 28.623454},
                     {"1,E2,E1", 18.438458},
                     {"2,E4,E2", 0.483896},
                     {"1,E4,E2", 0.104395}},
                    false, false);
  expect_lm_entries(lm_steps(out_),
                    {{"2,E5,E3", 70.347115},
                     {"2,E2,E1", 117.909528},
                     {"1,E5,E3", 145.887999},
                     {"1,E2,E1", 162.091223},
                     {"1,E5,E4", 171.719517},
                     {"2,E4,E1", 181.264448},
                     {"2,E5,E1", 185.214915}},
                    true, true);
}

std::string with_sections(std::string command, const std::string& sections) {
  return command.insert(command.find("/PRINT"), sections);
}

// bfi_a.pml.csv: the pairwise-likelihood estimates of the five items,
// reproduced offline to 2e-6 (plain Python: exact rectangle probabilities,
// scoring to a step below 1e-9 over all 35 parameters). At the default
// criterion the mean change of the first step, 0.00095, already meets
// 0.001, so the estimates are the partition's (computed at 0.005 under
// GCM): correlations within 2.5e-3 of the maxima (0.0022 for (3,2) and
// (5,3)), thresholds (means over four pairs) within 5e-3 (0.0044 for A1's
// fifth).
TEST_F(CategoricalRun, BfiPairwiseLikelihood) {
  std::map<std::string, double> ref;
  {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.pml.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::stringstream s(line);
      std::string kind, first, second, estimate;
      std::getline(s, kind, ',');
      std::getline(s, first, ',');
      std::getline(s, second, ',');
      std::getline(s, estimate, ',');
      ref[kind + " " + first + " " + second] = std::stod(estimate);
    }
  }
  ASSERT_EQ(ref.size(), 35u);
  const struct {
    const char* technical;
    double tolerance, threshold_tolerance;
  } cases[] = {{"/TECHNICAL\n CONVERGENCE=0.000001;\n", 1e-4, 1e-4}, {"", 2.5e-3, 5e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.technical);
    go(bfi_data(), with_sections(bfi_job(false, "GCM;"), c.technical));
    EXPECT_FALSE(has(" *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE."));
    const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
    ASSERT_EQ(r.size(), 15u);
    for (int i = 2; i <= 5; ++i)
      for (int j = 1; j < i; ++j)
        EXPECT_NEAR(r[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)],
                    ref.at("correlation V" + std::to_string(i) + " V" + std::to_string(j)), c.tolerance)
            << i << "," << j;
    const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
    ASSERT_EQ(th.size(), 25u);
    for (int k = 1; k <= 5; ++k)
      for (int t = 1; t <= 5; ++t)
        EXPECT_NEAR(th[static_cast<std::size_t>(5 * (k - 1) + t - 1)],
                    ref.at("threshold V" + std::to_string(k) + " t" + std::to_string(t)),
                    c.threshold_tolerance)
            << k << "," << t;
  }
}

// Every threshold held at the two-step run's values (Phi^-1 of the
// cumulative proportions): the pairwise likelihood then falls apart into
// each pair's likelihood in its correlation alone, whose maximiser is the
// two-step estimator's.
TEST_F(CategoricalRun, BfiHeldThresholdsGiveTheTwoStepCorrelations) {
  go(bfi_data(), bfi_job(false, "TWOSTEP;"));
  const std::vector<double> th = record(zvi_, "THRESHOLDS");
  const std::vector<double> twostep = record(zvi_, "CORRELATION MATRIX TO BE ANALYZED:");
  ASSERT_EQ(th.size(), 25u);
  ASSERT_EQ(twostep.size(), 15u);
  std::ostringstream held;
  held.precision(9);
  held << "/THRESHOLDS\n";
  for (int k = 1; k <= 5; ++k)
    for (int t = 1; t <= 5; ++t)
      held << " T" << k << "," << t << " = " << th[static_cast<std::size_t>(5 * (k - 1) + t - 1)] << ";\n";
  go(bfi_data(), with_sections(bfi_job(false, "GCM;"), held.str() + "/TECHNICAL\n CONVERGENCE=0.000001;\n"));
  EXPECT_FALSE(has(" *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE."));
  const std::vector<double> r = record(zvi_, "CORRELATION MATRIX TO BE ANALYZED:");
  ASSERT_EQ(r.size(), 15u);
  for (std::size_t e = 0; e < 15; ++e) EXPECT_NEAR(r[e], twostep[e], 1e-4) << e;
  const std::vector<double> gcm_th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
  ASSERT_EQ(gcm_th.size(), 25u);
  // Both records hold five significant digits (G13.5).
  for (std::size_t e = 0; e < 25; ++e) EXPECT_NEAR(gcm_th[e], th[e], 1e-4) << e;
}

// A threshold constraint the starts miss by 0.0011 stops the job; one
// they miss by 0.0009 does not.
TEST_F(CategoricalRun, BfiThresholdConstraintStarts) {
  for (const char* start : {"0.3011", "0.3009"}) {
    SCOPED_TRACE(start);
    const bool stopped = std::string(start) == "0.3011";
    go(bfi_data(),
       with_sections(bfi_job(false, "GCM;"), "/TCONSTRAINTS\n (T1,1) - (T2,1) = 0;\n/THRESHOLDS\n T1,1 = " +
                                                 std::string(start) + "*; T2,1 = 0.3*;\n"),
       {}, stopped ? 1 : 0);
    const int e = find_line(out_, " *** ERROR *** THRESHOLD CONSTRAINT(S) ARE VIOLATED.");
    EXPECT_EQ(e >= 0, stopped);
    if (e >= 0) {
      EXPECT_EQ(out_[static_cast<std::size_t>(e + 1)],
                std::string(15, ' ') + "CHECK STARTING VALUES IN THE THRESHOLD SECTION.");
    }
    EXPECT_EQ(has("  NO.    NAME       THRESHOLDS"), !stopped);
  }
}

// The saturated correlation structure of `nvar` variables, V_i = E_i with
// every error covariance free: LS reproduces the analysed correlations and
// their standard errors are those of the correlations themselves.
std::string saturated_job(int nvar, int ncases, const std::string& spec, const std::string& extra) {
  std::string labels, equations, covariances;
  for (int i = 1; i <= nvar; ++i) {
    labels += " V" + std::to_string(i) + "=ITEM" + std::to_string(i) + ";";
    equations += " V" + std::to_string(i) + " = E" + std::to_string(i) + ";\n";
    for (int j = 1; j < i; ++j)
      covariances += " E" + std::to_string(i) + ",E" + std::to_string(j) + " = *;\n";
  }
  return "/TITLE\n SATURATED CORRELATIONS\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=" +
         std::to_string(nvar) + "; CASES=" + std::to_string(ncases) + "; MATRIX=RAW; METHOD=LS,ROBUST;\n " +
         spec + "\n/LABELS\n" + labels + "\n/EQUATIONS\n" + equations + "/VARIANCES\n E1 TO E" +
         std::to_string(nvar) + " = *;\n/COVARIANCES\n" + covariances + extra + "/PRINT\n ZVI;\n/END\n";
}

// LS on the correlations of categorical variables takes its standard
// errors from their own covariance, the weight matrix W = N Cov(r) that the
// data pass formed for ROBUST: H^-1 Delta' W Delta H^-1 / (N - 1), H =
// Delta' Delta, the divisor of the robust standard errors of the same
// correlations. On ord2 the partition's rho is sin(pi (0.8 - 1/2)) =
// 0.8090170 and N Var(rho) = pi^2 (1 - rho^2) p (1 - p) = 0.5455783 (the
// delta method, p = 0.8), so the SE is sqrt(0.5455783 / 99) = 0.0742345.
TEST_F(CategoricalRun, Ord2LeastSquaresStandardErrorFromTheCorrelationsCovariance) {
  go(ord2_data(), saturated_job(2, 100, "CATEGORY=V1,V2;", ""));
  EXPECT_FALSE(holds("ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE"));
  const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
  const std::vector<double> se = record(zvi_, "PARAMETER STANDARD ERRORS");
  ASSERT_EQ(v.size(), 1u);
  ASSERT_EQ(se.size(), 1u);
  EXPECT_NEAR(v[0], 0.8090170, 5e-4);
  EXPECT_NEAR(se[0], 0.0742345, 1e-3 * 0.0742345);
}

// bin3's one-factor model is just identified, so LS gives METHOD=ML's
// estimates, and its standard errors are the robust ones of the same
// tetrachoric correlations (RobustStatisticsOfTetrachoricCorrelations:
// plain python, the delta method on bin3's table).
TEST_F(CategoricalRun, LeastSquaresOfTetrachoricCorrelations) {
  go(bin3_data(), job(3, 100, "BINARY=V1,V2,V3; METHOD=LS,ROBUST;"));
  EXPECT_FALSE(holds("ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE"));
  expect_bin3_solution(zvi_, "PARAMETER STANDARD ERRORS");
}

// The pairwise-likelihood correlations of bfi_a by LS. The saturated
// structure reproduces bfi_a.pml.csv: its estimates, and with SE=OBSERVED
// (the likelihood's Hessian in its sandwich, as the file's) its standard
// errors times sqrt(N / (N - 1)) (the file gives Cov, the run W / (N - 1)).
// The one-factor model's loadings and standard errors come from
// pairwise_ls_reference.py (plain python: Gauss-Newton on sum (r_ij -
// l_i l_j)^2 over the ten correlations of pairwise_sandwich_reference.py,
// SE from (D'D)^-1 D' V D (D'D)^-1 with V the correlations' block of H^-1 J
// H^-1, H the cells' cross-products (SE=FISHER, the default) or minus the
// Hessian (SE=OBSERVED)); the residual variances are 1 - l^2.
TEST_F(CategoricalRun, BfiLeastSquaresOfThePairwiseLikelihoodCorrelations) {
  const double factor = std::sqrt(2709.0 / 2708.0);
  const std::string technical = "/TECHNICAL\n CONVERGENCE=0.000001;\n";
  // The run's estimates and standard errors.
  auto fit = [&](const std::string& command, std::vector<double>& v, std::vector<double>& se) {
    go(bfi_data(), command);
    EXPECT_FALSE(holds("ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE"));
    v = record(zvi_, "FREE PARAMETER VALUES");
    se = record(zvi_, "PARAMETER STANDARD ERRORS");
  };
  {
    std::map<std::string, std::pair<double, double>> ref;
    for (const auto& row :
         testing::read_csv(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.pml.csv"))
      if (row.at(0) == "correlation")
        ref[row.at(1) + row.at(2)] = {std::stod(row.at(3)), std::stod(row.at(4))};
    ASSERT_EQ(ref.size(), 10u);
    std::string command = saturated_job(5, 2709, "CATEGORY=V1 TO V5; GCM; SE=OBSERVED;", technical);
    command.replace(command.find("VARIABLES=5"), 11, "VARIABLES=6");
    std::vector<double> v, se;
    fit(command, v, se);
    ASSERT_EQ(v.size(), 10u);
    ASSERT_EQ(se.size(), 10u);
    std::size_t e = 0;
    for (int i = 2; i <= 5; ++i)
      for (int j = 1; j < i; ++j, ++e) {
        const auto& [estimate, error] = ref.at("V" + std::to_string(i) + "V" + std::to_string(j));
        EXPECT_NEAR(v[e], estimate, 1e-5) << i << "," << j;
        EXPECT_NEAR(se[e], error * factor, 1e-4 * error) << i << "," << j;
      }
  }
  const double loadings[5] = {-0.4293190, 0.7346858, 0.8035333, 0.5144626, 0.6564049};
  const struct {
    const char* se_option;
    double se[5];
  } cases[] = {{"", {0.0196618, 0.0133797, 0.0121941, 0.0178064, 0.0142400}},
               {" SE=OBSERVED;", {0.0225912, 0.0163890, 0.0154856, 0.0199393, 0.0179461}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.se_option);
    std::string command = with_sections(bfi_job(false, std::string("GCM;") + c.se_option), technical);
    command.replace(command.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    std::vector<double> v, se;
    fit(command, v, se);
    ASSERT_EQ(v.size(), 10u);
    ASSERT_EQ(se.size(), 10u);
    for (std::size_t k = 0; k < 5; ++k) {
      EXPECT_NEAR(v[k], 1.0 - loadings[k] * loadings[k], 2e-5) << k;
      EXPECT_NEAR(v[k + 5], loadings[k], 2e-5) << k;
      EXPECT_EQ(se[k], 0.0) << k;
      EXPECT_NEAR(se[k + 5], c.se[k] * factor, 1e-4 * c.se[k]) << k;
    }
  }
}

// The LM tests by LS and LS,ROBUST of bfi_a's pairwise-likelihood
// correlations (one factor, the loadings of A2 and A3 held equal): the LS
// function's score and information over the correlations, the
// constraint's multiplier with the LS sandwich's covariance (the normal
// covariance of correlations at the model's, or with ROBUST the middle
// matrix of their Gamma = N V_rr), the robust test carrying the
// significant error covariances. Expected values: lm_polychoric_ls_reference.py
// pairwise bfi_a.dat (plain python: pairwise_sandwich_reference.py's
// estimates and V = H^-1 J H^-1 with H the cells' cross-products, its own
// LS fit, score, information and middle matrices, the bordered matrix of
// the constraint, the forward steps). The pairwise estimation is run to
// CONVERGENCE=0.000000001: at 0.000001 it stops with r53 1.2e-5 short of
// the maximum, which at N = 2709 moves E5,E3 by 0.004. With SE=OBSERVED:
// pairwise bfi_a.dat --observed.
TEST_F(CategoricalRun, BfiLeastSquaresLagrangeMultiplierTestOfThePairwiseLikelihoodCorrelations) {
  const std::vector<LmEntry> univariate = {{"E2,E1", 25.918640}, {"E3,E1", 0.076937},  {"E3,E2", 10.480018},
                                           {"E4,E1", 7.461596},  {"E4,E2", 0.124431},  {"E4,E3", 1.046856},
                                           {"E5,E1", 11.434611}, {"E5,E2", 13.727926}, {"E5,E3", 23.769880},
                                           {"E5,E4", 1.487024}},
                             steps = {{"E2,E1", 25.918640}, {"E5,E3", 47.428609}, {"E4,E1", 52.319498}};
  const struct {
    const char* method;
    std::vector<LmEntry> constraint, added, added_steps, robust_lm, robust_steps;
  } cases[] = {
      {"LS", {{"CONSTR: 1", 13.655164}}, {}, {}, {}, {}},
      {"LS,ROBUST",
       {{"CONSTR: 1", 12.407216}},
       {{"CONSTR: 1", 12.407216},
        {"CONSTR: 2", 58.788004},
        {"CONSTR: 3", 39.030019},
        {"CONSTR: 4", 11.563187},
        {"CONSTR: 5", 31.862558},
        {"CONSTR: 6", 48.993591},
        {"CONSTR: 7", 83.916770}},
       {{"CONSTR: 7", 83.916770},
        {"CONSTR: 2", 145.858708},
        {"CONSTR: 4", 154.265848},
        {"CONSTR: 5", 157.396275},
        {"CONSTR: 1", 158.756523},
        // CONSTR: 3 or 6, E3,E2 or E5,E2: either completes the same span.
        {"", 159.202447}},
       {{"E2,E1", 58.788004},
        {"E3,E2", 39.030019},
        {"E4,E1", 11.563187},
        {"E5,E1", 31.862558},
        {"E5,E2", 48.993591},
        {"E5,E3", 83.916770}},
       {{"E5,E3", 83.916770}, {"E2,E1", 145.858708}, {"E4,E1", 154.265848}}},
      // SE=OBSERVED: the correlations' Gamma takes minus the pairwise
      // likelihood's Hessian for H (the --observed reference); the LS
      // score and information, so the normal-theory tests, stay as they
      // are, the robust ones move. Refused before ("THE LAGRANGE
      // MULTIPLIER TEST WITH OBSERVED INFORMATION").
      {"LS;\n SE=OBSERVED", {{"CONSTR: 1", 13.655164}}, {}, {}, {}, {}},
      {"LS,ROBUST;\n SE=OBSERVED",
       {{"CONSTR: 1", 7.813390}},
       {{"CONSTR: 1", 7.813390},
        {"CONSTR: 2", 36.212238},
        {"CONSTR: 3", 25.403581},
        {"CONSTR: 4", 9.324996},
        {"CONSTR: 5", 18.850817},
        {"CONSTR: 6", 26.204881},
        {"CONSTR: 7", 42.546358}},
       {{"CONSTR: 7", 42.546358},
        {"CONSTR: 2", 73.356947},
        {"CONSTR: 4", 79.529812},
        {"CONSTR: 5", 81.534910},
        {"CONSTR: 1", 82.375477},
        // CONSTR: 3 or 6, E3,E2 or E5,E2: either completes the same span
        // (the reference's joint is 82.38760126 both ways).
        {"", 82.387601}},
       {{"E2,E1", 36.212238},
        {"E3,E2", 25.403581},
        {"E4,E1", 9.324996},
        {"E5,E1", 18.850817},
        {"E5,E2", 26.204881},
        {"E5,E3", 42.546358}},
       {{"E5,E3", 42.546358}, {"E2,E1", 73.356947}, {"E4,E1", 79.529812}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string command = with_sections(bfi_job(false, "GCM;"),
                                        "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/LMTEST\n SET=PEE;\n"
                                        "/TECHNICAL\n CONVERGENCE=0.000000001;\n");
    command.replace(command.find("METHOD=LS;"), 10, std::string("METHOD=") + c.method + ";");
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_FALSE(holds("SINGULAR"));
    expect_lm_entries(lm_constraints(out_), c.constraint, false, false);
    expect_lm_entries(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE"), c.constraint, true, true);
    expect_lm_entries(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3), univariate, false,
                      false);
    expect_lm_entries(lm_steps(out_), steps, true, true);
    const int added = find_line(out_, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_EQ(added >= 0, !c.added.empty());
    if (added < 0) continue;
    const std::size_t at = static_cast<std::size_t>(added);
    expect_lm_entries(lm_table(out_, "           UNIVARIATE TEST STATISTICS:", at), c.added, true, true);
    expect_lm_entries(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE", at), c.added_steps, true, true);
    expect_lm_entries(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", at, 3), c.robust_lm, false,
                      false);
    expect_lm_entries(
        lm_table(out_, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", at),
        c.robust_steps, true, true);
  }
}

// The same tests with SE=OBSERVED of bfi_a's halves as two groups (the
// loadings of A2 and A3 equal in each, A1's equal across them): each
// group's Gamma from its own pairwise sandwich with minus the Hessian for
// H, the LS score and information of each group's correlations.
// Expected values: lm_polychoric_ls_reference.py halves bfi_a.dat
// --observed.
TEST_F(CategoricalRun, BfiHalvesLeastSquaresLagrangeMultiplierTestWithTheObservedPairwiseWeight) {
  ASSERT_TRUE(write_bfi_halves());
  const std::vector<LmEntry> univariate = {{"1,E2,E1", 4.890203},  {"1,E5,E2", 6.833895},
                                           {"1,E5,E3", 7.684000},  {"2,E2,E1", 17.520913},
                                           {"2,E3,E2", 13.175481}, {"2,E5,E3", 16.600038},
                                           {"2,E5,E4", 0.021107}},
                             steps = {{"2,E2,E1", 17.520913},
                                      {"2,E5,E3", 34.025981},
                                      {"1,E2,E1", 42.078762},
                                      {"1,E5,E2", 49.726367},
                                      {"2,E4,E1", 53.589090}};
  const struct {
    const char* method;
    std::vector<LmEntry> constraint, constraint_steps, added_steps, robust_steps;
  } cases[] = {
      {"LS",
       {{"CONSTR: 1", 5.444814}, {"CONSTR: 2", 8.798254}, {"CONSTR: 3", 0.052299}},
       {{"CONSTR: 2", 8.798254}, {"CONSTR: 1", 14.243068}, {"CONSTR: 3", 14.295367}},
       {},
       {}},
      {"LS,ROBUST",
       {{"CONSTR: 1", 2.805654}, {"CONSTR: 2", 5.728505}, {"CONSTR: 3", 0.033224}},
       {{"CONSTR: 2", 5.728505}, {"CONSTR: 1", 8.534159}, {"CONSTR: 3", 8.569247}},
       // The carried: 1,E2,E1 1,E5,E2 1,E5,E3 2,E2,E1 2,E3,E2 2,E4,E1
       // 2,E5,E1 2,E5,E2 2,E5,E3 as CONSTR: 4 to 12.
       {{"CONSTR: 12", 29.476392},
        {"CONSTR: 7", 48.080645},
        {"CONSTR: 5", 62.386208},
        {"CONSTR: 4", 73.070261},
        {"CONSTR: 8", 82.372925},
        {"CONSTR: 11", 85.823916},
        {"CONSTR: 6", 87.966181},
        {"CONSTR: 10", 88.864361},
        // CONSTR: 3 or 9, A1's tie or 2,E4,E1: either completes the same
        // span (the reference's joint is 89.01494307 both ways).
        {"", 89.014943},
        {"CONSTR: 2", 89.080880},
        {"CONSTR: 1", 89.118918}},
       {{"2,E5,E3", 29.476392},
        {"2,E2,E1", 48.080645},
        {"1,E5,E2", 62.386208},
        {"1,E2,E1", 73.070261},
        {"2,E3,E2", 82.372925}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string second = bfi_half(2, false, c.method, " SE=OBSERVED;");
    second.insert(second.find("/TECHNICAL"),
                  "/CONSTRAINTS\n (2,V2,F1) = (2,V3,F1);\n (1,V1,F1) = (2,V1,F1);\n"
                  "/LMTEST\n SET=PEE;\n");
    std::string first = bfi_half(1, false, c.method, " SE=OBSERVED;");
    first.insert(first.find("/TECHNICAL"), "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n");
    go("", first + second);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    EXPECT_FALSE(holds("SINGULAR"));
    expect_lm_entries(lm_constraints(out_), c.constraint, false, false);
    expect_lm_entries(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE"), c.constraint_steps, true, true);
    expect_lm_entries(lm_table(out_, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3), univariate, false,
                      false);
    expect_lm_entries(lm_steps(out_), steps, true, true);
    const int added = find_line(out_, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_EQ(added >= 0, !c.added_steps.empty());
    if (added < 0) continue;
    const std::size_t at = static_cast<std::size_t>(added);
    expect_lm_entries(lm_table(out_, "  STEP  PARAMETER   CHI-SQUARE", at), c.added_steps, true, true);
    expect_lm_entries(
        lm_table(out_, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", at),
        c.robust_steps, true, true);
  }
}

// The robust statistics of that LS fit (METHOD=LS,ROBUST) against
// pairwise_ls_reference.py's robust_statistics (plain python): Gamma = N
// V_rr, the correlations' weight matrix (H the cells' cross-products, or
// under SE=OBSERVED minus the Hessian), U = W - W D (D'W D)^-1 D'W in the
// metric of the LS chi-square (the ML function at the LS estimates less
// its one-step improvement), W the inverse of the normal-theory covariance
// of the correlations at the LS model's, D the derivatives of
// the ten model correlations at the LS loadings, T the LS chi-square
// 144.734744 on 5 df and T0 = 4475.398474 on 10: the scaled T 5 /
// tr(U Gamma) and its factor 5 / tr(U Gamma), the adjusted T tr(U Gamma) /
// tr((U Gamma)^2) on round(tr(U Gamma)^2 / tr((U Gamma)^2)) df, the
// residual-based (N - 1) e'(G^-1 - G^-1 D (D'G^-1 D)^-1 D'G^-1) e (e = r -
// rho, G = Gamma), its Yuan-Zavezed forms R (N - 1)^2 / ((N - 1)^2 + R N)
// and R (N - 5) / ((N - 1) 5), and the robust independence chi-square T0
// 10 / tr(Gamma) (Sigma = I estimates nothing, U0 the normal-theory
// weight at I, the identity). In the LS weight's own metric (W = I) the
// factor was 2.437 (0.922 here).
TEST_F(CategoricalRun, BfiLeastSquaresRobustStatisticsOfThePairwiseLikelihoodCorrelations) {
  const double N = 2709.0, T = 144.734744;
  const struct {
    const char* se_option;
    double scaled, factor, adjusted;
    int adjusted_df;
    double residual, independence;
  } cases[] = {{"", 133.394655, 0.921649, 125.899141, 5, 136.855896, 5585.528559},
               {" SE=OBSERVED;", 86.609887, 0.598404, 82.220958, 5, 75.797989, 3999.912480}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.se_option);
    std::string command = with_sections(bfi_job(false, std::string("GCM;") + c.se_option),
                                        "/TECHNICAL\n CONVERGENCE=0.00000001;\n");
    command.replace(command.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    auto value = [&](const std::string& prefix) {
      const auto v = testing::value_after(out_, prefix);
      EXPECT_TRUE(v.has_value()) << prefix;
      return v.value_or(-1.0);
    };
    EXPECT_NEAR(value("  CHI-SQUARE ="), T, 5e-4);
    EXPECT_NEAR(value("  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), c.scaled, 1e-4 * c.scaled);
    EXPECT_NEAR(value("  SATORRA-ZAVEZED SCALING FACTOR"), c.factor, 5e-4 + 1e-9);
    const std::vector<double> adjusted =
        testing::numbers_of(testing::line_with(out_, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
    ASSERT_EQ(adjusted.size(), 2u);
    EXPECT_NEAR(adjusted[0], c.adjusted, 1e-4 * c.adjusted);
    EXPECT_EQ(adjusted[1], c.adjusted_df);
    const double R = c.residual;
    EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC"), R, 1e-4 * R);
    const double yuan = R * (N - 1) * (N - 1) / ((N - 1) * (N - 1) + R * N);
    EXPECT_NEAR(value("  YUAN-ZAVEZED RESIDUAL-BASED TEST STATISTIC"), yuan, 1e-4 * yuan);
    const double f = R * (N - 5) / ((N - 1) * 5);
    EXPECT_NEAR(value("  YUAN-ZAVEZED RESIDUAL-BASED F-STATISTIC"), f, 1e-4 * f);
    EXPECT_NEAR(value("  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), c.independence, 1e-4 * c.independence);
  }
  // The loadings of A2 and A3 held equal (6 df): the script's ratios to
  // the printed LS chi-square and its residual-based statistic, which
  // depends on the span of Delta K alone. Each column of Delta K that was
  // non-zero over the correlations counted as one more direction, though
  // K's columns mix the error variances (no derivatives there) with the
  // loadings: the complement lost dimensions (152.403 by default).
  const struct {
    const char* se_option;
    double factor, adjusted;
    int adjusted_df;
    double residual;
  } tied[] = {{"", 0.91992768, 0.85660200, 6, 159.202447},
              {" SE=OBSERVED;", 0.58978860, 0.55073211, 6, 82.387601}};
  for (const auto& c : tied) {
    SCOPED_TRACE(std::string("tied") + c.se_option);
    std::string command =
        with_sections(bfi_job(false, std::string("GCM;") + c.se_option),
                      "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/TECHNICAL\n CONVERGENCE=0.00000001;\n");
    command.replace(command.find("METHOD=LS;"), 10, "METHOD=LS,ROBUST;");
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    const std::vector<double> chi = testing::numbers_of(testing::line_with(out_, "  CHI-SQUARE ="));
    ASSERT_EQ(chi.size(), 2u);
    EXPECT_EQ(chi[1], 6.0);
    const auto scaled = testing::value_after(out_, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
    const auto residual = testing::value_after(out_, "  RESIDUAL-BASED TEST STATISTIC");
    const std::vector<double> adjusted =
        testing::numbers_of(testing::line_with(out_, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"));
    ASSERT_TRUE(scaled && residual);
    ASSERT_EQ(adjusted.size(), 2u);
    EXPECT_NEAR(*scaled / chi[0], c.factor, 1e-4 * c.factor);
    EXPECT_NEAR(adjusted[0] / chi[0], c.adjusted, 1e-4 * c.adjusted);
    EXPECT_EQ(adjusted[1], c.adjusted_df);
    EXPECT_NEAR(*residual, c.residual, 1e-4 * c.residual);
  }
}

// METHOD=LS alone forms no weight matrix (neither AGLS nor ROBUST wants
// one), so the sandwich of the LS fit takes the correlations as those of
// normal variables: pairwise_ls_reference.py's normal-theory SEs, V_rr by
// the delta method from the Wishart covariance at the model's
// correlations, divided by N - 1. The estimates and both statistics are
// the LS fit's of the same correlations (pairwise likelihood to 1e-8, as
// in the thresholds' test below): loadings -0.4293190 ..., chi-square
// (N - 1)(F + q) = 144.734744, independence (N - 1) sum r_ij^2 =
// 4475.398474 (the correlation structure's maximum-likelihood function).
// The route was refused for want of the weight matrix.
TEST_F(CategoricalRun, BfiLeastSquaresWithoutTheWeightMatrix) {
  go(bfi_data(), with_sections(bfi_job(false, "GCM;"), "/TECHNICAL\n CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(holds("ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE"));
  const std::vector<double> v = record(zvi_, "FREE PARAMETER VALUES");
  const std::vector<double> se = record(zvi_, "PARAMETER STANDARD ERRORS");
  ASSERT_EQ(v.size(), 10u);
  ASSERT_EQ(se.size(), 10u);
  const double loadings[5] = {-0.4293190, 0.7346858, 0.8035333, 0.5144626, 0.6564049};
  const double errors[5] = {0.0180954, 0.0125989, 0.0114645, 0.0166903, 0.0140424};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(v[k + 5], loadings[k], 2e-6) << k;
    EXPECT_EQ(se[k], 0.0) << k;  // the error variances: functions of the loadings
    EXPECT_NEAR(se[k + 5], errors[k], 1e-4 * errors[k]) << k;
  }
  auto value = [&](const std::string& start) {
    for (const std::string& l : out_)
      if (l.find(start) != std::string::npos) return std::atof(l.c_str() + l.find('=') + 1);
    return -1.0;
  };
  EXPECT_NEAR(value("  CHI-SQUARE = "), 144.734744, 1e-3);
  EXPECT_NEAR(value("INDEPENDENCE MODEL CHI-SQUARE "), 4475.398474, 2e-3);
  EXPECT_TRUE(has("  CHI-SQUARE =      144.735 BASED ON       5 DEGREES OF FREEDOM"));
}

// AGLS of the one-factor model with bfi_a's 25 thresholds as parameters
// (GCM, ANALYSIS=CM): the 10 pairwise-likelihood correlations and the
// thresholds weighed by the inverse of their covariance. The loadings,
// their standard errors and the statistic come from
// pairwise_agls_reference.py (plain python: Gauss-Newton over the 30
// parameters, SE from (D' V^-1 D)^-1; the run's weight is W / (N - 1), so
// its errors are the file's times sqrt(N / (N - 1)) and its statistic
// (N - 1) F / N = 137.845574 on 10 + 25 - 30 = 5 degrees of freedom).
// The script's estimates are the pairwise likelihood's maxima. The run's
// stop when a scoring step's mean absolute change is at most the
// criterion; the cells' cross-products are only the expected information,
// so a step takes about 0.6 of the way, and at 1e-6 the correlation of A3
// and A5 stops 1.2e-5 short, which moves both statistics by about 8e-5 of
// their values (137.857, 3234.258). At 1e-8 the 35 estimates are within
// 1.3e-7 of the maxima.
// The same job by AGLS with the thresholds as parameters (ANALYSIS=CM, the
// factor's mean 0) and the further `sections`.
std::string bfi_agls_job(const std::string& sections) {
  std::string command = with_sections(bfi_job(false, "GCM; ANALYSIS=CM;"), sections);
  command.replace(command.find("METHOD=LS;"), 10, "METHOD=AGLS;");
  command.replace(command.find("/VARIANCES\n F1 = 1;"), 19, " F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;");
  return command;
}

TEST_F(CategoricalRun, BfiAglsWithTheThresholdsAsParameters) {
  go(bfi_data(), bfi_agls_job("/TECHNICAL\n CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(holds("ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE"));
  EXPECT_FALSE(holds("SINGULAR"));
  // The LS pass before AGLS files its records first; the AGLS pass's are
  // the last of each name.
  auto last = [&](const std::string& name) {
    std::size_t k = zvi_.size();
    while (k > 0 && zvi_[k - 1].rfind(">" + name, 0) != 0) --k;
    return record(
        std::vector<std::string>(zvi_.begin() + static_cast<std::ptrdiff_t>(k > 0 ? k - 1 : 0), zvi_.end()),
        name);
  };
  const std::vector<double> v = last("FREE PARAMETER VALUES");
  const std::vector<double> se = last("PARAMETER STANDARD ERRORS");
  ASSERT_GE(v.size(), 10u);
  ASSERT_GE(se.size(), 10u);
  const double loadings[5] = {-0.4626065, 0.7389006, 0.8207623, 0.5310250, 0.6985319};
  const double errors[5] = {0.0185481, 0.0125402, 0.0112405, 0.0169655, 0.0129716};
  const double factor = std::sqrt(2709.0 / 2708.0);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(v[k + 5], loadings[k], 2e-6) << k;
    EXPECT_NEAR(se[k + 5], errors[k] * factor, 2e-5 * errors[k]) << k;
  }
  // The LS pass before it fits the correlations alone, with S's constant
  // row 0 and the thresholds held: the loadings of the LS test above
  // (pairwise_ls_reference.py). Its steps are the model parameters' own
  // (it ran to the iteration limit about 1e-3 from them when the step's
  // border row lay among the held thresholds).
  EXPECT_FALSE(holds("ITERATIVE PROCESS HAS NOT CONVERGED"));
  // Its standard errors are the model parameters' alone: the zero-variance
  // lines name the error variances, which are functions of the loadings
  // here (the held thresholds, without information or names, added lines
  // of stray bytes).
  for (const std::string& l : out_)
    if (l.find("VARIANCE OF PARAMETER ESTIMATE IS SET TO ZERO.") != std::string::npos) {
      EXPECT_TRUE(l.size() > 9 && l.compare(0, 5, "    E") == 0 && l[6] == ',' && l[7] == 'E') << l;
    }
  // Nor do the held thresholds count as condition codes (the LS pass's
  // count was 25): every parameter of both passes is regular.
  int passes = 0;
  for (std::size_t k = 0; k < zvi_.size(); ++k)
    if (zvi_[k] == ">INTEGERS FOR MODEL STATISTICS") {
      const std::vector<double> n =
          record(std::vector<std::string>(zvi_.begin() + static_cast<std::ptrdiff_t>(k), zvi_.end()),
                 "INTEGERS FOR MODEL STATISTICS");
      ASSERT_GE(n.size(), 2u);
      EXPECT_EQ(n[1], 0.0) << "method " << n[0];
      ++passes;
    }
  EXPECT_EQ(passes, 2);
  const std::vector<double> ls = record(zvi_, "FREE PARAMETER VALUES");
  ASSERT_GE(ls.size(), 10u);
  const double ls_loadings[5] = {-0.4293190, 0.7346858, 0.8035333, 0.5144626, 0.6564049};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(ls[k + 5], ls_loadings[k], 2e-6) << k;
  // The report's lines of this pass (the last of each), to 3 decimals.
  std::string chi, independence;
  for (const std::string& l : out_) {
    if (l.find("  CHI-SQUARE = ") == 0) chi = l;
    if (l.find("INDEPENDENCE MODEL CHI-SQUARE ") != std::string::npos) independence = l;
  }
  auto value = [](const std::string& l) {
    const std::size_t at = l.find('=');
    return at == std::string::npos ? -1.0 : std::atof(l.c_str() + at + 1);
  };
  EXPECT_NE(chi.find("BASED ON       5 DEGREES OF FREEDOM"), std::string::npos) << chi;
  EXPECT_NEAR(value(chi), 137.845574, 1e-3) << chi;
  // The independence model of this pass: the correlations fixed at 0, the
  // thresholds free, on 10 + 25 - 25 = 10 degrees of freedom; the script's
  // (N - 1) F / N = 3234.041883 (its closed form r' V_rr^-1 r agrees).
  EXPECT_NEAR(value(independence), 3234.041883, 3e-3) << independence;
  EXPECT_NE(independence.find("ON    10 DEGREES OF FREEDOM"), std::string::npos) << independence;
  // The LS pass's independence model (its first line): the latent
  // variables uncorrelated, Sigma = I, with nothing to estimate; the
  // correlation structure's maximum-likelihood function (the reweighted
  // form less the scales' correction) there is sum r_ij^2, so (N - 1) F =
  // 4475.398474 (pairwise_ls_reference.py). The constant's row of S held
  // the raw category means (about 4.6), so the independence pass fitted
  // the covariances R - m m', which are not positive definite, and the
  // line read 8768101.000.
  std::string ls_independence, ls_chi;
  for (const std::string& l : out_) {
    if (ls_independence.empty() && l.find("INDEPENDENCE MODEL CHI-SQUARE ") != std::string::npos)
      ls_independence = l;
    if (ls_chi.empty() && l.find("  CHI-SQUARE = ") == 0) ls_chi = l;
  }
  EXPECT_NEAR(value(ls_independence), 4475.398474, 2e-3) << ls_independence;
  EXPECT_NE(ls_independence.find("ON    10 DEGREES OF FREEDOM"), std::string::npos) << ls_independence;
  EXPECT_FALSE(holds("SMPLCOVA MAY NOT BE POSITIVE DEFINITE"));
  // Its model statistic: the same function at the LS estimates less half
  // the Newton decrement of one scoring step, (N - 1)(F + q) = 144.734744
  // (pairwise_ls_reference.py).
  EXPECT_NEAR(value(ls_chi), 144.734744, 1e-3) << ls_chi;
  EXPECT_NE(ls_chi.find("BASED ON       5 DEGREES OF FREEDOM"), std::string::npos) << ls_chi;
}
// The last AGLS pass of a bfi run: its loadings (after the five error
// variances) to 2e-6, their SEs to 2e-5 relative of the reference's x
// sqrt(N/(N - 1)), the chi-square line's value to 1e-3 and degrees of
// freedom.
void expect_agls_fit(const std::vector<std::string>& zvi, const std::vector<std::string>& out,
                     const double loadings[5], const double errors[5], double chi_square, const char* df) {
  std::size_t k = zvi.size();
  while (k > 0 && zvi[k - 1] != ">FREE PARAMETER VALUES") --k;
  ASSERT_GT(k, 0u);
  const std::vector<std::string> tail(zvi.begin() + static_cast<std::ptrdiff_t>(k - 1), zvi.end());
  const std::vector<double> v = record(tail, "FREE PARAMETER VALUES");
  const std::vector<double> se = record(tail, "PARAMETER STANDARD ERRORS");
  ASSERT_GE(v.size(), 10u);
  ASSERT_GE(se.size(), 10u);
  const double factor = std::sqrt(2709.0 / 2708.0);
  for (std::size_t j = 0; j < 5; ++j) {
    EXPECT_NEAR(v[j + 5], loadings[j], 2e-6) << j;
    EXPECT_NEAR(se[j + 5], errors[j] * factor, 2e-5 * errors[j]) << j;
  }
  std::string chi;
  for (const std::string& l : out)
    if (l.find("  CHI-SQUARE = ") == 0) chi = l;
  EXPECT_NEAR(std::atof(chi.c_str() + chi.find('=') + 1), chi_square, 1e-3) << chi;
  EXPECT_NE(chi.find(df), std::string::npos) << chi;
}

// AGLS of the pairwise-likelihood correlations alone (GCM,
// ANALYSIS=CORRELATION): the residual correlations weighted by the inverse
// of their covariance, the weight matrix the data pass formed, after the
// LS pass. pairwise_correlation_agls_reference.py (plain python:
// Gauss-Newton on (N - 1)/N e' V_rr^-1 e, V_rr the correlations' block of
// the pairwise sandwich, SE from the inverse of its information): the
// loadings and their errors below, 137.845574 on 5 degrees of freedom and
// the independence model's 3234.041883 on 10, those of the fit with the
// thresholds as parameters above (their derivatives the identity), as the
// script checks. The AGLS pass after ML or GLS minimises the same function
// from the ML or GLS estimates, so it ends at the same values. It was
// refused ("CORRELATION STRUCTURES"), after ML or GLS until later.
TEST_F(CategoricalRun, BfiAglsOfThePairwiseLikelihoodCorrelations) {
  const double loadings[5] = {-0.4626065, 0.7389006, 0.8207623, 0.5310250, 0.6985319};
  // The script's errors over sqrt(N / (N - 1)), as expect_agls_fit takes them.
  const double factor = std::sqrt(2708.0 / 2709.0);
  const double errors[5] = {0.0185515 * factor, 0.0125426 * factor, 0.0112426 * factor, 0.0169686 * factor,
                            0.0129740 * factor};
  for (const char* method : {"METHOD=AGLS;", "METHOD=ML,AGLS;", "METHOD=GLS,AGLS;"}) {
    SCOPED_TRACE(method);
    std::string command = with_sections(bfi_job(false, "GCM;"), "/TECHNICAL\n CONVERGENCE=0.00000001;\n");
    command.replace(command.find("METHOD=LS;"), 10, method);
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    expect_agls_fit(zvi_, out_, loadings, errors, 137.845574, "BASED ON       5 DEGREES OF FREEDOM");
    std::string independence;
    for (const std::string& l : out_)
      if (l.find("INDEPENDENCE MODEL CHI-SQUARE ") != std::string::npos) independence = l;
    EXPECT_NEAR(std::atof(independence.c_str() + independence.find('=') + 1), 3234.041883, 3e-3)
        << independence;
    EXPECT_NE(independence.find("ON    10 DEGREES OF FREEDOM"), std::string::npos) << independence;
  }
}

// The rows of the ordered univariate LM table at line `table`, keyed by
// pair (with `groups` by group and pair, "2,E2,E1"): each row's number,
// codes, (group,) pair, then its chi-square, two probabilities, change and
// standardized change, the values kept.
std::map<std::string, std::vector<double>> lm_table_rows(const std::vector<std::string>& out, int table,
                                                         bool groups) {
  std::map<std::string, std::vector<double>> rows;
  for (std::size_t k = static_cast<std::size_t>(table) + 5; k < out.size() && !out[k].empty(); ++k) {
    std::istringstream in(out[k]);
    int number, code, kind;
    std::string group, pair;
    std::vector<double> values(5);
    if (!(in >> number >> code >> kind) || (groups && !(in >> group))) continue;
    if (in >> pair >> values[0] >> values[1] >> values[2] >> values[3] >> values[4])
      rows[group + pair] = values;
  }
  return rows;
}

// A candidate's expected row of that table, and a step of the first
// stage's simultaneous process (its label and cumulative chi-square).
struct LmRow {
  const char* pair;
  double chi, change, standardized;
};
struct LmStep {
  const char* pair;
  double chi;
};

// The run's univariate rows against `expected` and its first stage's steps
// against `steps`, the stage ending after them.
void expect_lm_table(const std::vector<std::string>& out, const std::vector<LmRow>& expected,
                     const std::vector<LmStep>& steps, bool groups, std::size_t row_count = 0) {
  const int table = find_line(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
  ASSERT_GE(table, 0);
  auto rows = lm_table_rows(out, table, groups);
  if (row_count > 0) {
    EXPECT_EQ(rows.size(), row_count);
  }
  for (const auto& e : expected) {
    SCOPED_TRACE(e.pair);
    ASSERT_EQ(rows.count(e.pair), 1u);
    EXPECT_NEAR(rows[e.pair][0], e.chi, 6e-4);
    EXPECT_NEAR(rows[e.pair][3], e.change, 6e-4);
    EXPECT_NEAR(rows[e.pair][4], e.standardized, 6e-4);
  }
  int at = find_line(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
  ASSERT_GT(at, table);
  while (at < static_cast<int>(out.size()) && out[static_cast<std::size_t>(at)].find(" ----  ---") != 0) ++at;
  for (const auto& st : steps) {
    SCOPED_TRACE(st.pair);
    ASSERT_LT(++at, static_cast<int>(out.size()));
    std::istringstream in(out[static_cast<std::size_t>(at)]);
    int step;
    std::string group, pair;
    double chi = 0.0;
    in >> step;
    if (groups) in >> group;
    in >> pair >> chi;
    EXPECT_EQ(group + pair, st.pair);
    EXPECT_NEAR(chi, st.chi, 6e-4);
  }
  ASSERT_LT(++at, static_cast<int>(out.size()));
  EXPECT_TRUE(rtrim(out[static_cast<std::size_t>(at)]).empty());
}

// The LM test of the error covariances after that AGLS fit (after LS or
// ML): the gradient and information of the AGLS function, the residual
// correlations weighted by the inverse of the data pass's weight matrix,
// which is already of the correlations (not converted again as a sample
// covariance's fourth moments). lm_pairwise_correlation_agls_reference.py
// (plain python: its own fit as pairwise_correlation_agls_reference.py's,
// g = Delta' Gamma^-1 e and I = Delta' Gamma^-1 Delta over the loadings and
// the ten error covariances, each candidate's n g_c^2 over its information
// conditional on the loadings, n = N - 1, its change g_c over that
// information and the change over sqrt(psi_i psi_j), the stepwise test
// over the significant ones). The weight converted a second time gave E2,E1
// 308.659.
TEST_F(CategoricalRun, BfiAglsLagrangeMultiplierTestOfThePairwiseLikelihoodCorrelations) {
  const struct {
    const char* method;
    std::vector<LmRow> expected;
    std::vector<LmStep> steps;
  } cases[] = {
      {"METHOD=AGLS;",
       {{"E2,E1", 113.281708, -0.171711, -0.287441},
        {"E3,E1", 4.736030, 0.032907, 0.064973},
        {"E3,E2", 29.674090, -0.097321, -0.252829},
        {"E4,E1", 10.777769, 0.057467, 0.076497},
        {"E4,E2", 15.027297, 0.059994, 0.105076},
        {"E4,E3", 1.962582, -0.022419, -0.046313},
        {"E5,E1", 28.393426, 0.073526, 0.115897},
        {"E5,E2", 16.358159, -0.060798, -0.126093},
        {"E5,E3", 85.125304, 0.175736, 0.429895},
        {"E5,E4", 0.384167, -0.010139, -0.016722}},
       {{"E2,E1", 113.281708}, {"E4,E2", 131.584333}, {"E5,E1", 135.516551}}},
      {"METHOD=ML,AGLS;", {}, {}},
      // SE=OBSERVED: the weight of the pairwise likelihood's Hessian (the
      // script's --observed; T 75.933736), the test's form the same. It
      // was refused ("THE LAGRANGE MULTIPLIER TEST WITH OBSERVED
      // INFORMATION").
      {"METHOD=AGLS; SE=OBSERVED;",
       {{"E2,E1", 59.641506, -0.169221, -0.287512},
        {"E3,E1", 1.233614, 0.021368, 0.040898},
        {"E3,E2", 15.741160, -0.091809, -0.237706},
        {"E4,E1", 8.591926, 0.057095, 0.075218},
        {"E4,E2", 8.365276, 0.056194, 0.100141},
        {"E4,E3", 0.614431, -0.015310, -0.030737},
        {"E5,E1", 13.350722, 0.065727, 0.101014},
        {"E5,E2", 8.140751, -0.056622, -0.117714},
        {"E5,E3", 40.840157, 0.158761, 0.371824},
        {"E5,E4", 0.105705, -0.006338, -0.010216}},
       {{"E2,E1", 59.641506}, {"E4,E2", 71.823349}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    // After ML the AGLS pass is the one after LS.
    const auto& expected = c.expected.empty() ? cases[0].expected : c.expected;
    const auto& steps = c.steps.empty() ? cases[0].steps : c.steps;
    std::string command =
        with_sections(bfi_job(false, "GCM;"), "/TECHNICAL\n CONVERGENCE=0.00000001;\n/LMTEST\n SET=PEE;\n");
    command.replace(command.find("METHOD=LS;"), 10, c.method);
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    expect_lm_table(out_, expected, steps, false);
  }
}

// bfi_a in halves as two groups (the first 1354 respondents, then 1355) by
// AGLS of each group's pairwise-likelihood correlations alone, after the
// LS pass (or an ML or a GLS pass, which prints its own fit: the same
// function from their estimates, so the same values): each group's
// residual correlations weighted by the inverse of its own weight matrix.
// pairwise_correlation_agls_reference.py (plain python: Gauss-Newton on sum_g (n_g - 1)/n_g e_g' V_g^-1 e_g,
// V_g each half's pairwise sandwich of its correlations, the covariance of the estimates the inverse of sum_g
// (n_g - 1)/n_g D_g' V_g^-1 D_g): the loadings free in each group, or equal across them with group 2's factor
// variance free (SET = GVF); the independence model sum_g (n_g - 1)/n_g
// r_g' V_g^-1 r_g = 3355.525416 on 20 degrees of freedom.
TEST_F(CategoricalRun, BfiHalvesAglsOfTwoGroupsCorrelations) {
  ASSERT_TRUE(write_bfi_halves());
  const struct {
    bool equal;
    double loading[2][5], se[2][5], phi2, phi2_se, chi;
    int df;
  } cases[] = {
      {false,
       {{-0.4409658, 0.7218609, 0.8092782, 0.5335018, 0.6721953},
        {-0.4868529, 0.7559185, 0.8352946, 0.5320090, 0.7238440}},
       {{0.0266822, 0.0189542, 0.0173013, 0.0242439, 0.0193571},
        {0.0255104, 0.0165904, 0.0143120, 0.0235983, 0.0171637}},
       1.0,
       0.0,
       150.963437,
       10},
      {true,
       {{-0.4540328, 0.7218790, 0.8023564, 0.5215064, 0.6833197},
        {-0.4540328, 0.7218790, 0.8023564, 0.5215064, 0.6833197}},
       {{0.0186821, 0.0141080, 0.0138228, 0.0173250, 0.0144679},
        {0.0186821, 0.0141080, 0.0138228, 0.0173250, 0.0144679}},
       1.0973075,
       0.0395186,
       152.915255,
       14},
  };
  const struct {
    const char *method, *pass;
  } methods[] = {{"AGLS", "LS"}, {"ML,AGLS", "ML"}, {"GLS,AGLS", "GLS"}};
  for (const auto& m : methods)
    for (const auto& c : cases) {
      SCOPED_TRACE(m.method);
      SCOPED_TRACE(c.equal ? "equal loadings" : "free loadings");
      go("", bfi_half(1, c.equal, m.method, "") + bfi_half(2, c.equal, m.method, ""));
      EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
      EXPECT_FALSE(holds("SINGULAR"));
      EXPECT_TRUE(holds(std::string("GOODNESS OF FIT SUMMARY FOR METHOD = ") + m.pass));
      // The last summary is the AGLS pass's.
      std::string chi, independence;
      for (const std::string& l : out_) {
        if (l.find("  CHI-SQUARE = ") == 0) chi = l;
        if (l.find("INDEPENDENCE MODEL CHI-SQUARE ") != std::string::npos) independence = l;
      }
      EXPECT_NEAR(std::atof(chi.c_str() + chi.find('=') + 1), c.chi, 1e-3) << chi;
      EXPECT_NE(chi.find("BASED ON      " + std::to_string(c.df) + " DEGREES OF FREEDOM"), std::string::npos)
          << chi;
      EXPECT_NEAR(std::atof(independence.c_str() + independence.find('=') + 1), 3355.525416, 3e-3)
          << independence;
      EXPECT_NE(independence.find("ON    20 DEGREES OF FREEDOM"), std::string::npos) << independence;
      // Each group's records, the first pass's first.
      const auto v = records("FREE PARAMETER VALUES");
      const auto se = records("PARAMETER STANDARD ERRORS");
      ASSERT_EQ(v.size(), 4u);
      ASSERT_EQ(se.size(), 4u);
      for (std::size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g + 1);
        // Group 2 with its factor variance free lists it first.
        const std::size_t f = g == 1 && c.equal ? 1 : 0;
        const std::vector<double>& vg = v[2 + g];
        const std::vector<double>& sg = se[2 + g];
        ASSERT_EQ(vg.size(), 10 + f);
        ASSERT_EQ(sg.size(), 10 + f);
        if (f == 1) {
          EXPECT_NEAR(vg[0], c.phi2, 2e-6);
          EXPECT_NEAR(sg[0], c.phi2_se, 2e-5 * c.phi2_se);
        }
        const double phi = g == 1 ? c.phi2 : 1.0;
        for (std::size_t k = 0; k < 5; ++k) {
          const double l = c.loading[g][k];
          EXPECT_NEAR(vg[f + k], 1.0 - phi * l * l, 2e-6) << k;
          EXPECT_NEAR(vg[f + 5 + k], l, 2e-6) << k;
          EXPECT_NEAR(sg[f + 5 + k], c.se[g][k], 2e-5 * c.se[g][k]) << k;
        }
      }
    }
}

// The LM test of bfi_a's halves by AGLS of their pairwise-likelihood
// correlations alone, the loadings free in each group: each group's
// residual correlations weighted by the inverse of its own data pass's
// weight matrix. As the groups share no parameter, a candidate's statistic
// is its half's own: lm_pairwise_correlation_agls_reference.py on each
// half (plain python: each half's own AGLS fit, T 47.382733 and
// 103.580704, their sum the run's 150.963437; n_g - 1 = 1353 and 1354);
// the steps add the halves' (1 E2,E1 34.207320 then E4,E3 46.311650; 2
// E2,E1 83.347538, E4,E2 97.523984, E3,E2 102.078735). The test was
// refused ("THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD"). With SE=OBSERVED
// each half's weight of its pairwise likelihood's Hessian (the script's
// --observed on each half: T 26.331664 and 57.303529, the run's 83.635;
// steps 1 E2,E1 18.124009, E5,E2 22.051022; 2 E2,E1 43.238008, E4,E2
// 53.314925), where the test was refused ("THE LAGRANGE MULTIPLIER TEST
// WITH OBSERVED INFORMATION").
TEST_F(CategoricalRun, BfiHalvesAglsLagrangeMultiplierTest) {
  ASSERT_TRUE(write_bfi_halves());
  const struct {
    const char* method;
    const char* se;
    std::vector<LmRow> expected;
    std::vector<LmStep> steps;
  } cases[] = {
      {"AGLS",
       "",
       {{"1,E2,E1", 34.207320, -0.122099, -0.196579},
        {"1,E4,E3", 4.850062, -0.049563, -0.099756},
        {"1,E5,E3", 27.428266, 0.137385, 0.315890},
        {"2,E2,E1", 83.347538, -0.220307, -0.385259},
        {"2,E3,E2", 41.939072, -0.158829, -0.441269},
        {"2,E4,E3", 0.185579, 0.009759, 0.020963},
        {"2,E5,E3", 61.710711, 0.216173, 0.569859}},
       {{"2,E2,E1", 83.347538},
        {"1,E2,E1", 117.554858},
        {"2,E4,E2", 131.731304},
        {"1,E4,E3", 143.835635},
        {"2,E3,E2", 148.390387}}},
      // After ML or GLS the AGLS pass comes to the same estimates with the
      // same weight, so its LM test is the one after LS.
      {"ML,AGLS", "", {}, {}},
      {"GLS,AGLS", "", {}, {}},
      {"AGLS",
       " SE=OBSERVED;",
       {{"1,E2,E1", 18.124009, -0.119194, -0.194103},
        {"1,E5,E2", 8.077628, -0.079434, -0.156944},
        {"1,E5,E3", 12.889771, 0.123508, 0.274934},
        {"2,E2,E1", 43.238008, -0.216796, -0.385232},
        {"2,E3,E1", 0.071659, 0.007384, 0.014921},
        {"2,E3,E2", 22.142401, -0.151768, -0.425324},
        {"2,E5,E3", 29.548907, 0.194723, 0.486055}},
       {{"2,E2,E1", 43.238008}, {"1,E2,E1", 61.362017}, {"2,E4,E2", 71.438934}, {"1,E5,E2", 75.365947}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.se);
    const auto& expected = c.expected.empty() ? cases[0].expected : c.expected;
    const auto& steps = c.steps.empty() ? cases[0].steps : c.steps;
    std::string second = bfi_half(2, false, c.method, c.se);
    second.insert(second.find("/TECHNICAL"), "/LMTEST\n SET=PEE;\n");
    go("", bfi_half(1, false, c.method, c.se) + second);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    // Ten error covariances and the factor's fixed variance in each group.
    expect_lm_table(out_, expected, steps, true, 22);
  }
}

// The first thresholds of A2 and A3 equal in the pairwise likelihood
// (/TCONSTRAINTS): pairwise_agls_reference.py's tied maximum (Newton steps
// in the reduced parameters, the two thresholds one). Values to the
// records' five digits. The start values meet the constraint (the
// partition's do not).
TEST_F(CategoricalRun, BfiTiedThresholdsInThePairwiseLikelihood) {
  go(bfi_data(), with_sections(bfi_job(false, "GCM;"),
                               "/TCONSTRAINTS\n (T2,1) - (T3,1) = 0;\n/THRESHOLDS\n T2,1 = -1.95*; T3,1 = "
                               "-1.95*;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(has(" *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE."));
  EXPECT_FALSE(holds("THRESHOLD CONSTRAINT(S) ARE VIOLATED"));
  // Pairs (2,1), (3,1), (3,2), (4,1), ..., (5,4), then the thresholds item
  // by item.
  const double correlations[10] = {-0.4178433, -0.3219467, 0.5585140, -0.1770219, 0.3970909,
                                   0.4051599,  -0.2302654, 0.4550732, 0.5677570,  0.3546504};
  const double thresholds[25] = {-0.4385696, 0.3299460,  0.7453151,  1.2297556,  1.8684328,
                                 -1.9463227, -1.4724643, -1.1567605, -0.4670003, 0.4863671,
                                 -1.9463227, -1.3453420, -0.9738863, -0.3339385, 0.6061495,
                                 -1.6663344, -1.1449747, -0.8691427, -0.3666867, 0.2355166,
                                 -2.0016331, -1.3460353, -0.9151938, -0.2494360, 0.6844284};
  const std::vector<double> r = record(zvi_, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  ASSERT_EQ(r.size(), 15u);
  int m = 0;
  for (int i = 2; i <= 5; ++i)
    for (int j = 1; j < i; ++j, ++m)
      EXPECT_NEAR(r[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)], correlations[m], 2e-5)
          << i << "," << j;
  const std::vector<double> th = record(zvi_, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES");
  ASSERT_EQ(th.size(), 25u);
  for (std::size_t k = 0; k < 25; ++k) EXPECT_NEAR(th[k], thresholds[k], 1e-4) << k;
  EXPECT_EQ(th[5], th[10]);
}

// The same tie with the thresholds as parameters of the model (AGLS,
// ANALYSIS=CM): the /TCONSTRAINTS rows join the model's constraints in the
// AGLS pass, 0 at the model's parameters (without them the two thresholds
// moved apart and the fit was the untied one, 5 degrees of freedom).
// Against pairwise_agls_reference.py's AGLS of the tied estimates with the
// two thresholds one parameter: loadings -0.4663191, 0.7528001, 0.8079207,
// 0.5310963, 0.6971993, SEs the script's x sqrt(N/(N - 1)), (N - 1) F / N =
// 142.773359 on 6 degrees of freedom.
TEST_F(CategoricalRun, BfiAglsWithTiedThresholds) {
  go(bfi_data(), bfi_agls_job("/TCONSTRAINTS\n (T2,1) - (T3,1) = 0;\n/THRESHOLDS\n T2,1 = -1.95*; "
                              "T3,1 = -1.95*;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(holds("LINEARLY DEPENDENT"));
  EXPECT_FALSE(holds("ITERATIVE PROCESS HAS NOT CONVERGED"));
  const double loadings[5] = {-0.4663191, 0.7528001, 0.8079207, 0.5310963, 0.6971993};
  const double errors[5] = {0.0185204, 0.0124639, 0.0112031, 0.0169877, 0.0130307};
  expect_agls_fit(zvi_, out_, loadings, errors, 142.773359, "BASED ON       6 DEGREES OF FREEDOM");
  // The independence model keeps its thresholds free, as it keeps the
  // model's parameters free of their constraints: the script's 3158.108140
  // on 10 (9e-7 relative: the estimates' stopping rule).
  std::string independence;
  for (const std::string& l : out_)
    if (l.find("INDEPENDENCE MODEL CHI-SQUARE ") != std::string::npos) independence = l;
  EXPECT_NEAR(std::atof(independence.c_str() + independence.find('=') + 1), 3158.108140, 4e-3)
      << independence;
  EXPECT_NE(independence.find("ON    10 DEGREES OF FREEDOM"), std::string::npos) << independence;
}

// The same AGLS fit with the loadings of A2 and A3 equal: the constraint
// rows of the model's parameters carry 0 at the thresholds (read with the
// model's count as the rows' length, the coefficients fell among the
// thresholds and the run stopped with "CANNOT IMPOSE CONSTRAINTS"), and the
// LS pass's constraint codes reach their places after all the parameters
// (the report called the constraint "LINEARLY DEPENDENT"). Against
// pairwise_agls_reference.py's fit with a shared loading: -0.4696581,
// 0.7853619 twice, 0.5336321, 0.7009382, SEs the script's x sqrt(N/(N - 1)),
// (N - 1) F / N = 160.178923 on 6 degrees of freedom.
TEST_F(CategoricalRun, BfiAglsWithTheThresholdsAndEqualLoadings) {
  go(bfi_data(), bfi_agls_job("/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/TECHNICAL\n CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(holds("CANNOT IMPOSE CONSTRAINTS"));
  EXPECT_FALSE(holds("LINEARLY DEPENDENT"));
  EXPECT_FALSE(holds("ITERATIVE PROCESS HAS NOT CONVERGED"));
  int imposed = 0;
  for (const std::string& l : out_) imposed += l == "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED";
  EXPECT_EQ(imposed, 2);  // the LS pass and the AGLS pass
  const double loadings[5] = {-0.4696581, 0.7853619, 0.7853619, 0.5336321, 0.7009382};
  const double errors[5] = {0.0183286, 0.0081659, 0.0081659, 0.0168641, 0.0128672};
  expect_agls_fit(zvi_, out_, loadings, errors, 160.178923, "BASED ON       6 DEGREES OF FREEDOM");
}

// Both kinds of constraint in one run: the loadings of A2 and A3 equal and
// the first thresholds of A2 and A3 apart by a constant (the right-hand
// side of /TCONSTRAINTS joins the model's constants). Against
// pairwise_agls_reference.py's fit of the constrained pairwise estimates
// with a shared loading and T3,1 = T2,1 + 0.2: loadings -0.4698990,
// 0.7852171 twice, 0.5335512, 0.7007286, (N - 1) F / N = 158.032555 on 7.
TEST_F(CategoricalRun, BfiAglsWithEqualLoadingsAndThresholdsApart) {
  go(bfi_data(), bfi_agls_job("/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/TCONSTRAINTS\n (T2,1) - (T3,1) = -0.2;\n"
                              "/THRESHOLDS\n T2,1 = -2.05*; T3,1 = -1.85*;\n/TECHNICAL\n"
                              " CONVERGENCE=0.00000001;\n"));
  EXPECT_FALSE(holds("THRESHOLD CONSTRAINT(S) ARE VIOLATED"));
  EXPECT_FALSE(holds("LINEARLY DEPENDENT"));
  EXPECT_FALSE(holds("ITERATIVE PROCESS HAS NOT CONVERGED"));
  int imposed = 0;
  for (const std::string& l : out_) imposed += l == "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED";
  EXPECT_EQ(imposed, 2);
  const double loadings[5] = {-0.4698990, 0.7852171, 0.7852171, 0.5335512, 0.7007286};
  const double errors[5] = {0.0183211, 0.0081584, 0.0081584, 0.0168797, 0.0128475};
  expect_agls_fit(zvi_, out_, loadings, errors, 158.032555, "BASED ON       7 DEGREES OF FREEDOM");
}

// The same fit under the constraint optimizer: the loadings' equality as a
// nonlinear constraint (P2 squared equal to P3 squared, the same tie at
// these loadings' signs), the thresholds' constraint a linear row of the
// optimizer's set beside it (without it the optimizer's steps let the
// thresholds part and the final pass called that row "LINEARLY
// DEPENDENT", one degree of freedom short). The same reference values.
TEST_F(CategoricalRun, BfiAglsWithANonlinearConstraintKeepsTheThresholdsConstraint) {
  std::string command = bfi_agls_job(
      "/DEFINE\n P2=(V2,F1); P3=(V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n/TCONSTRAINTS\n (T2,1) - (T3,1) = "
      "-0.2;\n"
      "/THRESHOLDS\n T2,1 = -2.05*; T3,1 = -1.85*;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n");
  command.replace(command.find("GCM; ANALYSIS=CM;"), 17, "GCM; ANALYSIS=CM; NONLINEAR;");
  go(bfi_data(), command);
  EXPECT_FALSE(holds("THRESHOLD CONSTRAINT(S) ARE VIOLATED"));
  EXPECT_FALSE(holds("LINEARLY DEPENDENT"));
  EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
  int imposed = 0;
  for (const std::string& l : out_) imposed += l == "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED";
  EXPECT_EQ(imposed, 2);
  const double loadings[5] = {-0.4698990, 0.7852171, 0.7852171, 0.5335512, 0.7007286};
  const double errors[5] = {0.0183211, 0.0081584, 0.0081584, 0.0168797, 0.0128475};
  expect_agls_fit(zvi_, out_, loadings, errors, 158.032555, "BASED ON       7 DEGREES OF FREEDOM");
  // Its LM test is not built (the route's test profiles the thresholds out
  // under linear rows alone); the run notes so and ends well (it read past
  // the estimates when it linearised the constraints over fewer values
  // than the optimizer's last step held).
  command.insert(command.find("/TECHNICAL"), "/LMTEST\n SET=PEE;\n");
  go(bfi_data(), command);
  EXPECT_TRUE(
      has(" *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS IS NOT AVAILABLE IN THIS VERSION."));
}

// The LM tests of that fit: of the equality constraint and of the ten error
// covariances (SET=PEE). lm_pairwise_threshold_reference.py (plain python:
// pairwise_agls_reference.py's fit, the expanded model's D over every
// parameter, the thresholds included, by central differences, g = D' V^-1
// e and I = D' V^-1 D, each statistic (N - 1)/N g' I^-1 g over the free
// parameters with the tested ones added; the release a difference added to
// A3's loading). The run's test takes the information of the model's
// parameters with the thresholds profiled out under their constraint. It
// printed its note, and the constraint's rows on the information file were
// read at the model's parameter count, among the thresholds' rows.
//
// SE=OBSERVED on this route is the pairwise likelihood's own: minus its
// Hessian stands for H in the sandwich V = H^-1 J H^-1 that weights the
// fit (the script's --observed), so the fit (82.825394 against 158.032555)
// and the tests move with the weight; the test keeps the AGLS information
// D' V^-1 D, as the AGLS fit's standard errors do.
TEST_F(CategoricalRun, BfiAglsLagrangeMultiplierTestsWithTheThresholds) {
  const struct {
    const char* se_option;
    double chi, released;
    std::map<std::string, double> univariate;
    std::vector<LmEntry> steps;
  } cases[] = {
      {"",
       158.032555,
       18.029937,
       {{"E2,E1", 61.481526},
        {"E3,E1", 0.435570},
        {"E3,E2", 32.643403},
        {"E4,E1", 10.165114},
        {"E4,E2", 6.617244},
        {"E4,E3", 0.003452},
        {"E5,E1", 29.148053},
        {"E5,E2", 34.541784},
        {"E5,E3", 93.620647},
        {"E5,E4", 0.962121}},
       {{"E5,E3", 93.620647}, {"E2,E1", 143.460518}, {"E4,E1", 149.990559}, {"E5,E1", 154.525891}}},
      {" SE=OBSERVED;",
       82.825394,
       5.364927,
       {{"E2,E1", 32.642653},
        {"E3,E1", 0.035774},
        {"E3,E2", 16.926913},
        {"E4,E1", 8.566173},
        {"E4,E2", 3.382999},
        {"E4,E3", 0.031933},
        {"E5,E1", 13.693342},
        {"E5,E2", 13.832000},
        {"E5,E3", 42.114926},
        {"E5,E4", 0.230043}},
       {{"E5,E3", 42.114926}, {"E2,E1", 72.002847}, {"E4,E1", 77.380589}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.se_option);
    std::string command = bfi_agls_job(
        "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n/TCONSTRAINTS\n (T2,1) - (T3,1) = -0.2;\n"
        "/THRESHOLDS\n T2,1 = -2.05*; T3,1 = -1.85*;\n/TECHNICAL\n"
        " CONVERGENCE=0.00000001;\n/LMTEST\n SET=PEE;\n");
    command.insert(command.find("ANALYSIS=CM;") + 12, c.se_option);
    go(bfi_data(), command);
    EXPECT_FALSE(holds("IS NOT AVAILABLE IN THIS VERSION"));
    std::string chi;  // the AGLS pass's, after the LS pass's
    for (const std::string& l : out_)
      if (l.rfind("  CHI-SQUARE = ", 0) == 0) chi = l;
    EXPECT_NEAR(std::atof(chi.c_str() + chi.find('=') + 1), c.chi, 1e-3) << chi;
    const std::vector<LmEntry> released = lm_constraints(out_), released_steps = lm_constraint_steps(out_);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].label, "CONSTR: 1");
    EXPECT_NEAR(released[0].chi, c.released, 6e-4);
    ASSERT_EQ(released_steps.size(), 1u);
    EXPECT_NEAR(released_steps[0].chi, c.released, 6e-4);
    const std::map<std::string, double> got = lm_univariate(out_);
    for (const auto& [pair, value] : c.univariate) {
      SCOPED_TRACE(pair);
      ASSERT_EQ(got.count(pair), 1u);
      EXPECT_NEAR(got.at(pair), value, 6e-4);
    }
    const std::vector<LmEntry> steps = lm_steps(out_);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
      EXPECT_EQ(steps[k].label, c.steps[k].label) << k;
      EXPECT_NEAR(steps[k].chi, c.steps[k].chi, 6e-4) << k;
    }
  }
}

}  // namespace
}  // namespace zav
