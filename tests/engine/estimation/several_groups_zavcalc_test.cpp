// The several-group phase seen from zavcalc: two groups estimated together
// under cross-group constraints, their pooled chi-square and each group's
// estimates and standard errors, against closed forms and an independent
// SEM program's fits; and the failures that end the phase.
//
// Estimates and standard errors are read at full precision from the
// /OUTPUT technical data file (one block per group: the group's free
// parameters, then their standard errors, in the model's parameter order)
// and compared with the reference rows after sorting both, as the reference
// cases do; the halves' against the reference rows parameter by parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// Group 1 of a two-group job: hs9_cov.zav with GROUPS=2 and the technical
// data file requested.
std::string first_group(const std::string& method = "ML") {
  std::string t = edit(slurp("hs9_cov.zav"), " METHOD=ML;", " METHOD=" + method + ";\n GROUPS=2;");
  return edit(t, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
}

// hs9_twin.zav: both groups hs9_cov.zav, group 2 with every parameter set
// equal to group 1's.
std::string twin(const std::string& method = "ML") {
  std::string second = edit(slurp("hs9_cov.zav"), " METHOD=ML;", " METHOD=" + method + ";");
  second = edit(second, "/MATRIX", "/CONSTRAINTS\n SET = GVF, PFF, PEE;\n/MATRIX");
  return first_group(method) + second;
}

// The estimates and standard errors of each group's block of the
// technical data file.
struct GroupValues {
  std::vector<double> est, se;
};

// The D-edited values of each group's block, in file order.
std::vector<std::vector<double>> block_values(const std::vector<std::string>& tec, std::size_t groups) {
  std::vector<std::vector<double>> out;
  int at = -1;
  for (std::size_t g = 0; g < groups; ++g) {
    at = find_prefix(tec, "ANALYSIS USING METHOD", at + 1);
    if (at < 0) break;
    std::vector<double> values;
    for (std::size_t i = static_cast<std::size_t>(at) + 1;
         i < tec.size() && tec[i].rfind("ANALYSIS USING METHOD", 0) != 0; ++i) {
      if (tec[i].find('D') == std::string::npos) continue;
      std::string line = tec[i];
      std::replace(line.begin(), line.end(), 'D', 'E');
      for (double v : numbers_of(line)) values.push_back(v);
    }
    out.push_back(values);
  }
  return out;
}

std::vector<GroupValues> technical_blocks(const std::vector<std::string>& tec,
                                          const std::vector<int>& counts) {
  std::vector<GroupValues> out;
  const auto blocks = block_values(tec, counts.size());
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const int q = counts[b];
    const std::vector<double>& values = blocks[b];
    GroupValues g;
    if (values.size() >= 2 * static_cast<std::size_t>(q)) {
      g.est.assign(values.begin(), values.begin() + q);
      g.se.assign(values.begin() + q, values.begin() + 2 * q);
    }
    out.push_back(g);
  }
  return out;
}

// The model statistics line of a block (the values after the first header
// lines): NULCHI, CHI, GFI, AGFI, IFI, MFI, NFI, NNFI, CFI, RMR, SRMR, RMSEA.
std::vector<double> model_statistics(const std::vector<std::string>& tec) {
  std::vector<double> v;
  const int at = find_prefix(tec, "ANALYSIS USING METHOD");
  for (int i = at + 4; i >= 0 && i < at + 7 && i < static_cast<int>(tec.size()); ++i)
    for (double x : numbers_of(tec[static_cast<std::size_t>(i)])) v.push_back(x);
  return v;
}

// Sorted values against sorted references, value by value.
void expect_same(std::vector<double> got, std::vector<double> want, double rel, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], rel * std::fabs(want[i])) << what << " " << i;
}

// The printed chi-square and its degrees of freedom of the last fit summary.
void expect_chisquare(const std::vector<std::string>& out, double chi, int df) {
  const int at = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], chi, 0.6e-3);
  EXPECT_EQ(static_cast<int>(v[1]), df);
}

// The first NFI, NNFI, CFI and RMSEA printed (those of the covariances).
void expect_indices(const std::vector<std::string>& out, const std::vector<double>& want) {
  const char* heads[] = {"  ZAVEZED-BONETT     NORMED FIT INDEX", "  ZAVEZED-BONETT NON-NORMED FIT INDEX",
                         "  COMPARATIVE FIT INDEX (CFI)",
                         "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION (RMSEA)"};
  for (std::size_t k = 0; k < 4; ++k) {
    const int at = find_prefix(out, heads[k]);
    ASSERT_GE(at, 0) << heads[k];
    const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
    ASSERT_FALSE(v.empty()) << heads[k];
    EXPECT_NEAR(v.back(), want[k], 0.6e-3) << heads[k];
  }
}

// The last line of the last run of progress lines.
std::string last_progress(const std::string& stdout_text) {
  std::istringstream in(stdout_text);
  std::string last;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(" Iteration :", 0) == 0) last = line;
  return last;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class SeveralGroups : public Zavcalc {
 protected:
  // The exit status is `status`: 1 when the estimation stops on an error.
  std::vector<std::string> job(const std::string& text, Result* result = nullptr, int status = 0) {
    write("m.zav", text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    EXPECT_EQ(r.status, status) << r.out;
    if (result != nullptr) *result = r;
    return lines("m.out");
  }
  // The halves without the cross-group constraint, group 2's factor
  // variances fixed at 1 as group 1's: each half's model of its own.
  static std::string separate_halves(std::string text) {
    text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    return edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  }
  // The halves by `method` with means (ANALYSIS=MOMENT) and a free
  // intercept of each variable in both groups.
  static std::string with_free_intercepts(std::string text, const std::string& method) {
    for (int g = 0; g < 2; ++g)
      text = edit(text, " METHOD=ML; MATRIX=RAW;", " METHOD=" + method + "; MATRIX=RAW;\n ANALYSIS=MOMENT;");
    for (int g = 0; g < 2; ++g)
      for (int i = 1; i <= 9; ++i)
        text = edit(text, " V" + std::to_string(i) + " = *F", " V" + std::to_string(i) + " = *V999 + *F");
    return text;
  }
  // hs9_halves_gvf.zav with its two data files beside it and the technical
  // data file requested.
  std::string halves_text() {
    write("hs9_odd.dat", slurp("hs9_odd.dat"));
    write("hs9_even.dat", slurp("hs9_even.dat"));
    return edit(slurp("hs9_halves_gvf.zav"), "/END",
                "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  }
  // halves_text() with a free intercept for every test of both groups.
  static std::string with_free_intercepts(std::string text) {
    for (int g = 0; g < 2; ++g)
      for (int v = 1; v <= 9; ++v) {
        const std::string f = std::to_string((v - 1) / 3 + 1), name = std::to_string(v);
        const std::string from = " V" + name + " = *F" + f + " + E" + name + ";";
        const auto at = text.find(from, g == 0 ? 0 : text.find("even-numbered"));
        EXPECT_NE(at, std::string::npos) << from;
        if (at == std::string::npos) continue;
        text.replace(at, from.size(), " V" + name + " = *V999 + *F" + f + " + E" + name + ";");
      }
    return text;
  }
};

// Two equal groups under full invariance reproduce the one-group solution:
// the same estimates, the standard errors over sqrt(2) (twice the cases),
// the chi-square (N - G) F = 600 x 0.283407049 on 90 - 42 + 21 = 69 df.
TEST_F(SeveralGroups, EqualGroupsUnderInvarianceReproduceOneGroup) {
  Result r;
  const auto out = job(twin(), &r);
  EXPECT_TRUE(ends_with(last_progress(r.out), "Function :        .28341")) << last_progress(r.out);
  EXPECT_GE(find_line(out, "  DETERMINANT OF INPUT MATRIX IN GROUP  1 IS   0.38334E+00"), 0);
  EXPECT_GE(find_line(out, "  DETERMINANT OF INPUT MATRIX IN GROUP  2 IS   0.38334E+00"), 0);
  expect_chisquare(out, 600 * 0.283407049, 69);
  const auto ref = read_estimates(reference_file("hs9_cfa_ml.estimates.csv"));
  std::vector<double> est, se;
  for (const auto& e : ref) {
    est.push_back(e.estimate);
    se.push_back(e.se / std::sqrt(2.0));
  }
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    expect_same(b.est, est, 1e-4, "estimate");
    expect_same(b.se, se, 1e-3, "standard error");
  }
}

// The reduced-gradient elimination of the 21 cross-group constraints gives
// the same solution.
TEST_F(SeveralGroups, ReducedGradientGivesTheSameSolution) {
  job(twin());
  const auto bordered = technical_blocks(lines("case.tec"), {21, 21});
  const auto out = job(edit(twin(), "CONVERGENCE=0.000001;", "CONVERGENCE=0.000001; OP=REDUCED;"));
  expect_chisquare(out, 600 * 0.283407049, 69);
  const auto reduced = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(bordered.size(), 2u);
  ASSERT_EQ(reduced.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_EQ(reduced[g].est.size(), 21u);
    ASSERT_EQ(bordered[g].est.size(), 21u);
    for (std::size_t i = 0; i < 21; ++i) {
      EXPECT_NEAR(reduced[g].est[i], bordered[g].est[i], 1e-6) << g << " " << i;
      EXPECT_NEAR(reduced[g].se[i], bordered[g].se[i], 1e-6) << g << " " << i;
    }
  }
}

// Group weights (n_g - 1)/(N - G) = 300/450 and 150/450: group 2's S is 4 S
// of 151 cases. Its solution is group 1's rescaled (loadings x 2, error
// variances x 4, factor covariances as they are) and its information
// (150/450) / (300/300) times the one group's scaled by the units, so its
// standard errors are se x sqrt(2) x 2, x 4, x 1; the chi-square
// 450 x 0.283407049 on 90 - 42 = 48 df.
TEST_F(SeveralGroups, GroupsOfUnequalSizeAndScale) {
  Result r;
  std::string second = edit(slurp("hs9_cov.zav"), "CASES=301", "CASES=151");
  const auto out = job(first_group() + scaled_matrix(second, 4.0), &r);
  EXPECT_TRUE(ends_with(last_progress(r.out), ".28341")) << last_progress(r.out);
  EXPECT_GE(find_line(out, "  DETERMINANT OF INPUT MATRIX IN GROUP  2 IS   0.10049E+06"), 0);
  expect_chisquare(out, 450 * 0.283407049, 48);
  const auto ref = read_estimates(reference_file("hs9_cfa_ml.estimates.csv"));
  std::vector<double> est1, se1, est2, se2;
  for (const auto& e : ref) {
    const double scale = e.kind == "path" ? 2.0 : (e.first[0] == 'E' ? 4.0 : 1.0);
    est1.push_back(e.estimate);
    se1.push_back(e.se);
    est2.push_back(e.estimate * scale);
    se2.push_back(e.se * scale * std::sqrt(2.0));
  }
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  expect_same(blocks[0].est, est1, 1e-4, "group 1 estimate");
  expect_same(blocks[0].se, se1, 1e-3, "group 1 standard error");
  expect_same(blocks[1].est, est2, 1e-4, "group 2 estimate");
  expect_same(blocks[1].se, se2, 1e-3, "group 2 standard error");
}

// Consistent PLS in two groups of unequal size and scale: each group's
// composite estimates are its own, group 2's (S x 4) the loadings x 2 and
// the factor correlations unchanged. Reference: the one-group PLSc values
// of partial_least_squares_reference.py.
TEST_F(SeveralGroups, CompositeEstimatesOfEachGroup) {
  const double loadings[9] = {1.004069, 0.463767, 0.615619, 1.013628, 0.972719,
                              1.000591, 0.318934, 0.578503, 1.003962};
  const double correlations[3] = {0.434374, 0.479658, 0.275833};
  std::string second = edit(slurp("hs9_cov.zav"), "CASES=301", "CASES=151");
  second = edit(second, " METHOD=ML;", " METHOD=PLSC;");
  const auto out = job(first_group("PLSC") + scaled_matrix(second, 4.0));
  EXPECT_LT(find_prefix(out, " *** ERROR"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_EQ(blocks[g].est.size(), 21u) << g;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(blocks[g].est[k], correlations[k], 1e-5) << g << " " << k;
    for (int k = 0; k < 9; ++k)
      EXPECT_NEAR(blocks[g].est[12 + k], loadings[k] * (g == 0 ? 1.0 : 2.0), 2e-5) << g << " V" << k + 1;
  }
}

// A mean structure in two equal groups under invariance of every parameter
// (intercepts too): the intercepts of a factor model with free intercepts
// are the sample means, their standard errors sqrt(sigma_ii / (N - G)) with
// sigma_ii = lambda_i^2 + theta_i; the other parameters as in the one group
// with se / sqrt(2); the chi-square 600 x 0.283407049 on 108 - 60 + 30 = 78.
TEST_F(SeveralGroups, MeanStructuresOfEqualGroups) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string group = slurp("hs9_cfa.zav");
  group = edit(group, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
  for (std::size_t at = group.find(" = *F"); at != std::string::npos; at = group.find(" = *F", at + 8))
    group.replace(at, 5, " = *V999 + *F");
  std::string first = edit(group, " METHOD=ML;", " METHOD=ML;\n GROUPS=2;");
  first = edit(first, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  const std::string second = edit(group, "/END", "/CONSTRAINTS\n SET = GVF, PFF, PEE, GVV;\n/END");
  const auto out = job(first + second);
  expect_chisquare(out, 600 * 0.283407049, 78);
  // The indices are those of the covariances, whose T and T0 are twice the
  // one group's: NFI is the reference's (hs9_cfa_ml.fit.csv).
  const int nfi = find_prefix(out, "  ZAVEZED-BONETT     NORMED FIT INDEX");
  ASSERT_GE(nfi, 0);
  EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(nfi)]).at(0), 0.907160718, 6e-4);
  // The sample means of hs9.dat.
  std::istringstream data(slurp("hs9.dat"));
  std::vector<double> mean(9, 0.0);
  int n = 0;
  for (std::string line; std::getline(data, line);) {
    std::istringstream fields(line);
    std::vector<double> v;
    for (double x; fields >> x;) v.push_back(x);
    if (v.size() < 9) continue;
    for (int i = 0; i < 9; ++i) mean[static_cast<std::size_t>(i)] += v[static_cast<std::size_t>(i)];
    ++n;
  }
  ASSERT_EQ(n, 301);
  std::vector<double> est, se, loading(9, 0.0), theta(9, 0.0);
  for (const auto& e : read_estimates(reference_file("hs9_cfa_ml.estimates.csv"))) {
    est.push_back(e.estimate);
    se.push_back(e.se / std::sqrt(2.0));
    const int v = std::stoi(e.first.substr(1)) - 1;
    if (e.kind == "path") loading[static_cast<std::size_t>(v)] = e.estimate;
    if (e.kind == "variance" && e.first[0] == 'E') theta[static_cast<std::size_t>(v)] = e.estimate;
  }
  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<std::size_t>(i);
    est.push_back(mean[k] / n);
    se.push_back(std::sqrt((loading[k] * loading[k] + theta[k]) / 600.0));
  }
  const auto blocks = technical_blocks(lines("case.tec"), {30, 30});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    expect_same(b.est, est, 1e-4, "estimate");
    expect_same(b.se, se, 1e-3, "standard error");
  }
}

// The place of a reference row (kind, first, second) in the model's
// parameter order: the variances and covariances of the independent
// variables F1-F3, E1-E9 by the rows of their lower triangle, then the
// loadings in equation order.
int parameter_place(const std::vector<std::string>& row) {
  const auto independent = [](const std::string& name) {
    return (name[0] == 'F' ? 0 : 3) + std::stoi(name.substr(1));
  };
  if (row[1] == "path") return 1000 + std::stoi(row[2].substr(1));
  const int a = independent(row[2]), b = independent(row[3]);
  const int i = std::max(a, b), j = std::min(a, b);
  return i * (i - 1) / 2 + j;
}

// The odd and even halves of hs9.dat with the loadings equal across groups,
// against the independent program (Wishart likelihood, T = sum (n_g - 1)
// F_g, expected information): with the factor variances 1 in both groups,
// and with group 2's free. Each estimate and standard error is checked
// against its own row of the reference file.
struct HalvesCase {
  const char* name;
  bool free_variances;
  std::vector<int> counts;
};

class HalvesCases : public SeveralGroups, public ::testing::WithParamInterface<HalvesCase> {};

TEST_P(HalvesCases, MatchTheIndependentProgram) {
  const HalvesCase& c = GetParam();
  std::string text = halves_text();
  if (!c.free_variances) {
    // Group 2's /VARIANCES (group 1's fixes them at 1).
    const std::string free_variances = "/VARIANCES\n F1 TO F3 = *;";
    const auto variances = text.rfind(free_variances);
    ASSERT_NE(variances, std::string::npos);
    text.replace(variances, free_variances.size(), "/VARIANCES\n F1 TO F3 = 1;");
  }
  const auto out = job(text);
  const auto fit = read_fit(reference_file(std::string(c.name) + ".fit.csv"));
  expect_chisquare(out, fit.at("chisq"), static_cast<int>(fit.at("df")));
  const auto tec = lines("case.tec");
  const auto stats = model_statistics(tec);
  ASSERT_GE(stats.size(), 12u);
  EXPECT_NEAR(stats[8], fit.at("cfi"), 1e-4 * fit.at("cfi"));
  EXPECT_NEAR(stats[11], fit.at("rmsea"), 1e-4 * fit.at("rmsea"));
  const auto rows = read_csv(reference_file(std::string(c.name) + ".estimates.csv"));
  const auto blocks = technical_blocks(tec, c.counts);
  ASSERT_EQ(blocks.size(), 2u);
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    std::vector<std::vector<std::string>> group;
    for (const auto& row : rows)
      if (std::stoi(row[0]) == g) group.push_back(row);
    std::sort(group.begin(), group.end(),
              [](const auto& x, const auto& y) { return parameter_place(x) < parameter_place(y); });
    const GroupValues& b = blocks[static_cast<std::size_t>(g - 1)];
    ASSERT_EQ(b.est.size(), group.size());
    ASSERT_EQ(b.se.size(), group.size());
    for (std::size_t k = 0; k < group.size(); ++k) {
      SCOPED_TRACE(group[k][2] + "," + group[k][3]);
      const double est = std::stod(group[k][4]), se = std::stod(group[k][5]);
      EXPECT_NEAR(b.est[k], est, 1e-4 * std::fabs(est));
      EXPECT_NEAR(b.se[k], se, 1e-3 * se);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HalvesCases,
                         ::testing::Values(HalvesCase{"hs9_halves_gvf_var1", false, {21, 21}},
                                           HalvesCase{"hs9_halves_gvf", true, {21, 24}}),
                         [](const auto& info) {
                           return std::string(info.param.free_variances ? "Free" : "Fixed");
                         });

// METHOD=ML,ROBUST (and GLS,ROBUST) on the hs9 halves as two groups: the
// Satorra-Zavezed scaled chi-square of the run and each group's robust
// standard errors, against robust_groups_reference.py (plain python at the
// independent program's estimates: Cov = I^-1 B I^-1 with I and B summed
// over the groups with n_g - 1, the trace sum_g tr(V_g Gamma_g) -
// tr(I^-1 B); the same script reproduces hs9_cfa_ml's robust_se and
// chisq.scaled 81.141338 for one group). Without a cross-group constraint
// each group's robust errors are those of its half alone, the mean- and
// variance-adjusted statistic is T tr / tr((U Gamma)^2) on
// round(tr^2 / tr((U Gamma)^2)) df and the residual-based statistic the sum
// of the groups' values (the script gives hs9's 82.682847 for one group);
// by GLS (A = S^-1) at the script's GLS fit of each half (chi-square
// 102.891620). With the loadings equal (SET = GVF) the sandwich couples the
// groups and a loading's robust error is the same in both; the adjusted
// statistic takes tr((U Gamma)^2) of the whole run, the script's U_gh =
// delta_gh V_g - sqrt(n'_g n'_h) C_g' I^-1_gh C_h (its block form gives the
// separate halves' value again); the residual-based statistic of the run is
// the script's sum_g n'_g e_g'Gamma_g^-1 e_g - h'J^-1 h over the run's
// parameters: with group 2's factor variances 1 (each group identified on
// its own) by NEVITTG's records and NEVITTR, with them free (group 2
// identified only through the constraints) by RDUCDT on the derivatives
// reduced by the constraints. Under a nonlinear constraint across the
// groups (the script's `nonlinear`, fitted by its own scoring) the
// constraint's gradient at the estimates takes the place of the linear
// rows: in M = I^-1 - I^-1 c (c'I^-1 c)^-1 c'I^-1 and in the
// residual-based statistic's directions. The order is the script's:
// loadings, group 2's factor variances (gvf), error variances, factor
// covariances.
struct RobustHalves {
  const char* name;
  const char* method;
  bool equal_loadings;
  bool unit_variances;  // group 2's factor variances fixed at 1 as group 1's
  double scaled;
  int df;
  double adjusted;  // the mean- and variance-adjusted statistic, 0: not formed
  int adjusted_df;
  double residual;  // the residual-based statistic, 0: not formed
  std::vector<double> se1, se2;
  // Every factor variance 1 and, through the constraint optimizer,
  // group 1's (V2,F1) squared equal to group 2's (V3,F1) squared.
  bool nonlinear = false;
};

class RobustHalvesCases : public SeveralGroups, public ::testing::WithParamInterface<RobustHalves> {};

TEST_P(RobustHalvesCases, ScaledChiSquareAndSandwichOfTheRun) {
  const RobustHalves& c = GetParam();
  std::string text = halves_text();
  for (int g = 0; g < 2; ++g)
    text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ",ROBUST;");
  if (!c.equal_loadings) text = separate_halves(text);
  if (c.nonlinear) {
    text = edit(text, "GROUPS=2;", "GROUPS=2; NONLINEAR;");
    const auto end = text.rfind("/END");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, "/DEFINE\n P2=(1,V2,F1); P3=(2,V3,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n");
  }
  if (c.unit_variances) {
    const std::string free_variances = "/VARIANCES\n F1 TO F3 = *;";
    const auto at = text.rfind(free_variances);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, free_variances.size(), "/VARIANCES\n F1 TO F3 = 1;");
  }
  const auto out = job(text);
  const int at = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE =");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], c.scaled, 1e-4 * c.scaled);
  EXPECT_EQ(static_cast<int>(v[1]), c.df);
  const int adj = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.adjusted > 0.0) {
    ASSERT_GE(adj, 0);
    const auto a = numbers_of(out[static_cast<std::size_t>(adj)]);
    ASSERT_GE(a.size(), 2u);
    EXPECT_NEAR(a[0], c.adjusted, 1e-4 * c.adjusted);
    EXPECT_EQ(static_cast<int>(a[1]), c.adjusted_df);
  } else {
    EXPECT_LT(adj, 0);
  }
  const int res = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC ");
  if (c.residual > 0.0) {
    ASSERT_GE(res, 0);
    const auto r = numbers_of(out[static_cast<std::size_t>(res)]);
    ASSERT_GE(r.size(), 1u);
    EXPECT_NEAR(r[0], c.residual, 1.5e-3);
  } else {
    EXPECT_LT(res, 0);
  }
  // Each block: the estimates, the standard errors, the robust ones.
  const auto blocks = block_values(lines("case.tec"), 2);
  ASSERT_EQ(blocks.size(), 2u);
  const std::vector<double>* want[] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::size_t q = want[g]->size();
    ASSERT_GE(blocks[g].size(), 3 * q);
    expect_same({blocks[g].begin() + 2 * static_cast<long>(q), blocks[g].begin() + 3 * static_cast<long>(q)},
                *want[g], 1e-4, "robust standard error");
  }
  // The constraint holds at the solution: in the file's order (factor
  // covariances, error variances, loadings) group 1's (V2,F1) is its 14th
  // value, group 2's (V3,F1) its 15th.
  if (c.nonlinear && blocks[0].size() > 13 && blocks[1].size() > 14) {
    EXPECT_NEAR(blocks[0][13] * blocks[0][13] - blocks[1][14] * blocks[1][14], 0.0, 1e-6);
    EXPECT_NEAR(blocks[0][13], 0.5922495, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RobustHalvesCases,
    ::testing::Values(RobustHalves{"Separate",
                                   "ML",
                                   false,
                                   false,
                                   110.659465,
                                   48,
                                   80.521354,
                                   35,
                                   145.282927,
                                   {0.130882, 0.120004, 0.102416, 0.079642, 0.075248, 0.071759, 0.093427,
                                    0.081369, 0.093252, 0.199663, 0.169265, 0.121590, 0.074928, 0.080430,
                                    0.056293, 0.132041, 0.084677, 0.102681, 0.093564, 0.092069, 0.095746},
                                   {0.131699, 0.086827, 0.081602, 0.093467, 0.079380, 0.094096, 0.097559,
                                    0.107959, 0.071619, 0.198007, 0.142140, 0.110524, 0.065710, 0.084847,
                                    0.073544, 0.085149, 0.122483, 0.089735, 0.109241, 0.107208, 0.115189}},
                      RobustHalves{"SeparateByGls",
                                   "GLS",
                                   false,
                                   false,
                                   101.682115,
                                   48,
                                   79.665374,
                                   38,
                                   145.669323,
                                   {0.179045, 0.124998, 0.112913, 0.078755, 0.075991, 0.069329, 0.093346,
                                    0.076936, 0.087286, 0.255225, 0.156307, 0.097710, 0.065340, 0.068735,
                                    0.048003, 0.119410, 0.077299, 0.091702, 0.132616, 0.112051, 0.098633},
                                   {0.125262, 0.086987, 0.080843, 0.094159, 0.080153, 0.095521, 0.092699,
                                    0.102589, 0.067908, 0.165471, 0.122818, 0.103937, 0.064385, 0.073986,
                                    0.071526, 0.082610, 0.107641, 0.080393, 0.116730, 0.107292, 0.116553}},
                      RobustHalves{
                          "EqualLoadings",
                          "ML",
                          true,
                          false,
                          112.496473,
                          54,
                          79.273127,
                          38,
                          152.106582,
                          {0.108365, 0.091220, 0.083273, 0.072131, 0.073085, 0.067964, 0.068781,
                           0.066523, 0.071498, 0.158888, 0.163548, 0.112706, 0.072296, 0.077124,
                           0.057895, 0.117382, 0.069801, 0.102702, 0.090985, 0.090261, 0.095596},
                          {0.108365, 0.091220, 0.083273, 0.072131, 0.073085, 0.067964, 0.068781, 0.066523,
                           0.071498, 0.193994, 0.142771, 0.279508, 0.178602, 0.143572, 0.103952, 0.061950,
                           0.077231, 0.072782, 0.087240, 0.122116, 0.086506, 0.114989, 0.148544, 0.120679}},
                      RobustHalves{"EqualLoadingsUnitVariances",
                                   "ML",
                                   true,
                                   true,
                                   115.881792,
                                   57,
                                   79.814904,
                                   39,
                                   154.650408,
                                   {0.092023, 0.072406, 0.063598, 0.060381, 0.054351, 0.057516, 0.066408,
                                    0.065560, 0.059151, 0.149427, 0.162649, 0.109245, 0.071144, 0.076013,
                                    0.058075, 0.118191, 0.072833, 0.102644, 0.102332, 0.093194, 0.096103},
                                   {0.092023, 0.072406, 0.063598, 0.060381, 0.054351, 0.057516, 0.066408,
                                    0.065560, 0.059151, 0.181593, 0.142951, 0.105940, 0.062425, 0.078435,
                                    0.073221, 0.086546, 0.124102, 0.085423, 0.091236, 0.102946, 0.108278}},
                      // robust_groups_reference.py nonlinear: the constraint's
                      // row at the estimates in M and in the residual-based
                      // statistic's directions.
                      RobustHalves{"NonlinearConstraintAcrossTheGroups",
                                   "ML",
                                   false,
                                   false,
                                   111.054102,
                                   49,
                                   79.898498,
                                   35,
                                   150.383949,
                                   {0.127076, 0.069157, 0.097097, 0.079761, 0.075181, 0.071525, 0.093508,
                                    0.081083, 0.093041, 0.184187, 0.166019, 0.119023, 0.074989, 0.080372,
                                    0.056297, 0.131997, 0.084527, 0.102593, 0.092590, 0.091775, 0.095571},
                                   {0.133375, 0.087172, 0.069157, 0.093354, 0.079657, 0.093698, 0.097574,
                                    0.108185, 0.071538, 0.199448, 0.142420, 0.105034, 0.065733, 0.084861,
                                    0.073581, 0.085241, 0.122448, 0.089793, 0.110637, 0.108169, 0.115163},
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// METHOD=AGLS on the hs9 halves as two groups: the distribution-free pass
// that follows the LS pass minimises T = sum_g (n_g - 1) e_g' Gamma_g^-1 e_g
// jointly, with the standard errors from (sum_g (n_g - 1) Delta_g'
// Gamma_g^-1 Delta_g)^-1 and the independence model of each group in closed
// form, summed. The values are agls_groups_reference.py's (plain python
// Gauss-Newton to a step below 1e-12 from the independent program's ML
// estimates; s of divisor n - 1, Gamma of divisor n), the order the
// script's: loadings, group 2's factor variances (gvf), error variances,
// factor covariances; estimates to 1e-4 and standard errors to 1e-4
// relative (the run stops at CONVERGENCE=0.000001). The technical data
// file holds the LS blocks, then the AGLS blocks; each group's report
// prints the corrected AGLS errors in brackets.
// METHOD=RGLS alike: each group weighted by the inverse of the covariance
// matrix regularised from its own cases, T = sum_g (n_g - 1) F_g with
// F_g = 1/2 tr[((S_g - Sigma_g) W_g)^2], the standard errors from
// (sum_g (n_g - 1)/2 tr(W_g dSigma_a W_g dSigma_b))^-1 and the independence
// models' chi-squares summed; the values weighted_fit_reference.py's (gvf: the
// regularisation of each half from its definition, then Gauss-Newton from
// the independent program's ML estimates). RGLS runs alone: the technical
// data file holds its blocks only.
struct JointHalves {
  const char* name;
  const char* method;
  std::size_t passes;  // methods in the technical data file
  bool equal_loadings;
  double chi;
  int df;
  double independence;
  std::vector<double> est1, se1, est2, se2;
};

class JointHalvesCases : public SeveralGroups, public ::testing::WithParamInterface<JointHalves> {};

// The corrected AGLS errors in each group's report (the AGLS pass's two
// reports follow the LS pass's): the group's standard errors times its
// own sqrt(n_g / (n_g - 46)), n_g its cases (151 and 150) and 46 = p* + 1
// for nine variables; both sorted. The run's N would give sqrt(301 / 255)
// in both groups.
void expect_corrected_agls_errors(const std::vector<std::string>& out, const std::vector<double>& se1,
                                  const std::vector<double>& se2) {
  const std::string heading = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS";
  std::vector<std::size_t> at;
  for (int k = find_prefix(out, heading); k >= 0; k = find_prefix(out, heading, k + 1))
    at.push_back(static_cast<std::size_t>(k));
  ASSERT_EQ(at.size(), 4u);
  // The run's fit summary follows the last group's report.
  const int summary =
      find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS", static_cast<int>(at[3]));
  ASSERT_GT(summary, static_cast<int>(at[3]));
  const struct {
    std::size_t from, to;
    double n;
    const std::vector<double>& se;
  } groups[] = {{at[2], at[3], 151, se1}, {at[3], static_cast<std::size_t>(summary), 150, se2}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.n);
    std::vector<double> printed = bracketed_errors(out.begin() + static_cast<long>(g.from),
                                                   out.begin() + static_cast<long>(g.to)),
                        expected;
    for (double e : g.se) expected.push_back(e * std::sqrt(g.n / (g.n - 46)));
    std::sort(printed.begin(), printed.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(printed.size(), expected.size());
    for (std::size_t k = 0; k < printed.size(); ++k) EXPECT_NEAR(printed[k], expected[k], 6e-4) << k;
  }
}

TEST_P(JointHalvesCases, JointFitOfEachMethod) {
  const JointHalves& c = GetParam();
  std::string text = halves_text();
  for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ";");
  if (!c.equal_loadings) text = separate_halves(text);
  const auto out = job(text);
  const int summary = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
  ASSERT_GE(summary, 0);
  const std::vector<std::string> after(out.begin() + summary, out.end());
  expect_chisquare(after, c.chi, c.df);
  const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
  ASSERT_GE(ind, 0);
  EXPECT_NEAR(numbers_of(after[static_cast<std::size_t>(ind)]).at(0), c.independence, 6e-4);
  const auto blocks = block_values(lines("case.tec"), 2 * c.passes);
  ASSERT_EQ(blocks.size(), 2 * c.passes);
  const std::vector<double>* est[] = {&c.est1, &c.est2};
  const std::vector<double>* se[] = {&c.se1, &c.se2};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[2 * (c.passes - 1) + g];
    const long q = static_cast<long>(est[g]->size());
    ASSERT_GE(v.size(), 2 * static_cast<std::size_t>(q));
    expect_same({v.begin(), v.begin() + q}, *est[g], 1e-4, "estimate");
    expect_same({v.begin() + q, v.begin() + 2 * q}, *se[g], 1e-4, "standard error");
  }
  if (std::string(c.method) == "AGLS") expect_corrected_agls_errors(out, c.se1, c.se2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JointHalvesCases,
    ::testing::Values(
        JointHalves{"Separate",
                    "AGLS",
                    2,
                    false,
                    142.896417,
                    48,
                    547.747823,
                    {1.010996, 0.382038, 0.534416, 1.114565, 1.145423, 1.007221, 0.696020,
                     0.635764, 0.803369, 0.050901, 1.096156, 1.002951, 0.230560, 0.393202,
                     0.251302, 0.611825, 0.467788, 0.319210, 0.562052, 0.501230, 0.497327},
                    {0.121882, 0.093274, 0.088350, 0.065528, 0.065096, 0.056671, 0.073344,
                     0.057725, 0.071364, 0.185429, 0.137261, 0.090065, 0.060605, 0.056595,
                     0.042174, 0.091273, 0.055463, 0.083704, 0.074912, 0.074444, 0.069463},
                    {0.916004, 0.369167, 0.665392, 0.849719, 1.064638, 0.822085, 0.628249,
                     0.814189, 0.765950, 0.276205, 0.692149, 0.687896, 0.367204, 0.342153,
                     0.315716, 0.592043, 0.294314, 0.398782, 0.535764, 0.611155, 0.275263},
                    {0.101791, 0.073864, 0.062357, 0.085056, 0.071392, 0.087221, 0.081510,
                     0.084100, 0.055210, 0.149942, 0.101644, 0.093094, 0.057768, 0.078721,
                     0.064167, 0.071381, 0.091854, 0.073297, 0.084168, 0.079954, 0.098602}},
        JointHalves{"EqualLoadings",
                    "AGLS",
                    2,
                    true,
                    149.832027,
                    54,
                    547.747823,
                    {0.859703, 0.374186, 0.628272, 1.031716, 1.166689, 0.975960, 0.659620,
                     0.704971, 0.773316, 0.198532, 1.100582, 0.950574, 0.268371, 0.350704,
                     0.257885, 0.612912, 0.444870, 0.334829, 0.532384, 0.535029, 0.488790},
                    {0.084697, 0.062221, 0.065419, 0.058054, 0.061081, 0.052412, 0.056042,
                     0.050196, 0.055819, 0.102427, 0.135357, 0.088254, 0.055640, 0.056519,
                     0.041142, 0.086750, 0.056256, 0.075795, 0.073474, 0.075334, 0.071707},
                    {0.859703, 0.374186, 0.628272, 1.031716, 1.166689, 0.975960, 0.659620, 0.704971,
                     0.773316, 1.153632, 0.804840, 1.074390, 0.301698, 0.682366, 0.686221, 0.342748,
                     0.394220, 0.321214, 0.565671, 0.335510, 0.357145, 0.585996, 0.644599, 0.324370},
                    {0.084697, 0.062221, 0.065419, 0.058054, 0.061081, 0.052412, 0.056042, 0.050196,
                     0.055819, 0.249763, 0.117449, 0.181076, 0.136498, 0.100811, 0.088837, 0.055567,
                     0.060931, 0.063733, 0.071623, 0.084418, 0.071947, 0.111839, 0.146954, 0.098184}},
        JointHalves{"RglsEqualLoadings",
                    "RGLS",
                    1,
                    true,
                    90.543532,
                    54,
                    305.813501,
                    {0.817760, 0.422454, 0.579070, 1.020659, 1.147161, 0.964193, 0.621070,
                     0.678254, 0.682209, 0.416067, 1.140385, 0.818472, 0.318921, 0.372585,
                     0.284354, 0.662124, 0.369054, 0.468017, 0.495658, 0.503498, 0.427256},
                    {0.106618, 0.089994, 0.089840, 0.075838, 0.085619, 0.071834, 0.079106,
                     0.073289, 0.075505, 0.143669, 0.153759, 0.130831, 0.073749, 0.092440,
                     0.065303, 0.115782, 0.088691, 0.100347, 0.104640, 0.117778, 0.090298},
                    {0.817760, 0.422454, 0.579070, 1.020659, 1.147161, 0.964193, 0.621070, 0.678254,
                     0.682209, 0.894201, 0.785028, 1.139632, 0.506937, 0.874913, 0.686491, 0.368727,
                     0.361500, 0.376150, 0.521728, 0.546140, 0.426308, 0.469994, 0.578982, 0.197826},
                    {0.106618, 0.089994, 0.089840, 0.075838, 0.085619, 0.071834, 0.079106, 0.073289,
                     0.075505, 0.276851, 0.141209, 0.262192, 0.136733, 0.123950, 0.108025, 0.074612,
                     0.086329, 0.071914, 0.107438, 0.101904, 0.094735, 0.116394, 0.156150, 0.095562}}),
    [](const auto& info) { return std::string(info.param.name); });

// METHOD=AGLS on the hs9 halves with a free intercept of each variable
// (ANALYSIS=MOMENT): the moments are the covariances and the means, Gamma
// that of (the deviations' products, the deviations) with the third-order
// moments as its cross block. agls_groups_reference.py means (plain python
// Gauss-Newton on the 54 moments of each group, divisor n for Gamma):
// as the intercepts are free, the chi-square and the covariance part of
// the solution are those of the covariances alone (142.896417 on 48 df;
// the independence model, means free too, 547.747823 on 72), and the
// intercepts and their standard errors are the script's. The script's
// order per group: intercepts, loadings, error variances, factor
// covariances; the technical data file's: factor covariances, error
// variances, then each variable's intercept and loading.
TEST_F(SeveralGroups, DistributionFreeFitOfMeansAndCovariances) {
  const std::string text = with_free_intercepts(separate_halves(halves_text()), "AGLS");
  const auto out = job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(summary, 0);
  const std::vector<std::string> after(out.begin() + summary, out.end());
  expect_chisquare(after, 142.896417, 48);
  const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
  ASSERT_GE(ind, 0);
  EXPECT_NEAR(numbers_of(after[static_cast<std::size_t>(ind)]).at(0), 547.747823, 6e-4);
  // The indices of the covariances take the same T, T0 (closed forms on
  // the script's values, n = 301 - 2): NFI 1 - T/T0, NNFI
  // (T0/d0 - T/d)/(T0/d0 - 1), CFI 1 - (T - d)/(T0 - d0), RMSEA
  // sqrt(2 (T/d - 1)/n).
  expect_indices(after, {0.739120, 0.700798, 0.800532, 0.114996});
  const std::vector<std::vector<double>> est = {
      {4.939447, 5.955025, 2.306219, 3.075798, 4.417447, 2.221244, 4.149632, 5.504192, 5.435019, 1.010996,
       0.382038, 0.534416, 1.114565, 1.145423, 1.007221, 0.696020, 0.635764, 0.803369, 0.050901, 1.096156,
       1.002951, 0.230560, 0.393202, 0.251302, 0.611825, 0.467788, 0.319210, 0.562052, 0.501230, 0.497327},
      {4.957742, 5.909732, 2.212090, 2.970571, 4.330941, 2.107863, 4.049560, 5.365933, 5.256948, 0.916004,
       0.369167, 0.665392, 0.849719, 1.064638, 0.822085, 0.628249, 0.814189, 0.765950, 0.276205, 0.692149,
       0.687896, 0.367204, 0.342153, 0.315716, 0.592043, 0.294314, 0.398782, 0.535764, 0.611155, 0.275263}};
  const std::vector<std::vector<double>> se = {
      {0.080385, 0.087963, 0.086965, 0.086111, 0.099211, 0.077060, 0.082699, 0.069118, 0.074921, 0.121882,
       0.093274, 0.088350, 0.065528, 0.065096, 0.056671, 0.073344, 0.057725, 0.071364, 0.185429, 0.137261,
       0.090065, 0.060605, 0.056595, 0.042174, 0.091273, 0.055463, 0.083704, 0.074912, 0.074444, 0.069463},
      {0.084464, 0.078589, 0.080008, 0.081961, 0.091212, 0.079126, 0.080993, 0.073995, 0.072194, 0.101791,
       0.073864, 0.062357, 0.085056, 0.071392, 0.087221, 0.081510, 0.084100, 0.055210, 0.149942, 0.101644,
       0.093094, 0.057768, 0.078721, 0.064167, 0.071381, 0.091854, 0.073297, 0.084168, 0.079954, 0.098602}};
  // The file's position of each of the script's values.
  std::vector<std::size_t> at(30);
  for (std::size_t i = 0; i < 9; ++i) {
    at[i] = 12 + 2 * i;
    at[9 + i] = 13 + 2 * i;
    at[18 + i] = 3 + i;
  }
  for (std::size_t k = 0; k < 3; ++k) at[27 + k] = k;
  const auto blocks = block_values(lines("case.tec"), 4);
  ASSERT_EQ(blocks.size(), 4u);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[2 + g];
    ASSERT_GE(v.size(), 60u);
    for (std::size_t k = 0; k < 30; ++k) {
      EXPECT_NEAR(v[at[k]], est[g][k], 1e-4 * std::fabs(est[g][k])) << k;
      EXPECT_NEAR(v[30 + at[k]], se[g][k], 1e-4 * se[g][k]) << k;
    }
  }
}

// EGLS on the hs9 halves with a free intercept of each variable
// (ANALYSIS=MOMENT), the loadings equal across the groups: with the
// intercepts free the means' residuals vanish and the function is the
// covariances' own, so the fit is weighted_fit_reference.py egls-gvf's (plain
// python Gauss-Newton on each half's covariances, W = S^-1, Mardia's kappa,
// the elliptical constant over the nine measured variables): chi-square
// 103.459942 on 54 df, the covariance part's estimates and standard errors,
// and each intercept the half's mean (the script's, from the data). The
// script's order: loadings, factor variances (group 2), error variances,
// factor covariances; the technical data file's: the factor (co)variances,
// the error variances, then each variable's intercept and loading.
TEST_F(SeveralGroups, EllipticalGlsOfMeansAndCovariances) {
  const std::string text = with_free_intercepts(halves_text(), "EGLS");
  const auto out = job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = EGLS");
  ASSERT_GE(summary, 0);
  expect_chisquare(std::vector<std::string>(out.begin() + summary, out.end()), 103.459942, 54);
  const std::vector<std::vector<double>> est = {
      {0.770211, 0.389650, 0.536859, 1.014047, 1.148332, 0.959323, 0.655201,
       0.683521, 0.658523, 0.415267, 1.127140, 0.813752, 0.321054, 0.350499,
       0.286514, 0.628153, 0.360175, 0.479296, 0.516839, 0.492706, 0.430025},
      {0.770211, 0.389650, 0.536859, 1.014047, 1.148332, 0.959323, 0.655201, 0.683521,
       0.658523, 0.916004, 0.770397, 1.117548, 0.485726, 0.843730, 0.664151, 0.362934,
       0.345952, 0.372415, 0.465686, 0.531755, 0.435876, 0.483262, 0.573796, 0.197444}};
  const std::vector<std::vector<double>> se = {
      {0.106939, 0.092248, 0.090454, 0.075555, 0.085750, 0.071273, 0.078764,
       0.070174, 0.071696, 0.129881, 0.144160, 0.119543, 0.059750, 0.075922,
       0.052265, 0.104806, 0.076970, 0.087124, 0.109368, 0.120473, 0.088948},
      {0.106939, 0.092248, 0.090454, 0.075555, 0.085750, 0.071273, 0.078764, 0.070174,
       0.071696, 0.315172, 0.149268, 0.260535, 0.129651, 0.121008, 0.102081, 0.064542,
       0.075193, 0.062456, 0.101336, 0.093834, 0.084058, 0.132509, 0.172247, 0.102912}};
  const std::vector<std::vector<double>> means = {
      {4.928256, 6.152318, 2.293046, 3.081678, 4.350993, 2.221381, 4.235243, 5.571192, 5.442973},
      {4.943333, 6.023333, 2.207500, 3.040000, 4.330000, 2.149524, 4.136232, 5.482667, 5.304815}};
  // The file's position of each of the script's values: group 1 holds
  // 3 factor covariances, group 2 the 6 factor (co)variances packed.
  const std::vector<std::vector<std::size_t>> head = {{0, 1, 2}, {0, 2, 5, 1, 3, 4}};
  const auto blocks = block_values(lines("case.tec"), 4);
  ASSERT_EQ(blocks.size(), 4u);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[2 + g];
    const std::size_t phi = head[g].size(), q = phi + 27;
    ASSERT_GE(v.size(), 2 * q);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < 9; ++i) at.push_back(phi + 10 + 2 * i);  // loadings
    for (std::size_t k = 0; k + 3 < phi; ++k) at.push_back(head[g][k]);  // factor variances
    for (std::size_t i = 0; i < 9; ++i) at.push_back(phi + i);           // error variances
    for (std::size_t k = phi - 3; k < phi; ++k) at.push_back(head[g][k]);
    ASSERT_EQ(at.size(), est[g].size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      EXPECT_NEAR(v[at[k]], est[g][k], 1e-4 * std::fabs(est[g][k])) << k;
      EXPECT_NEAR(v[q + at[k]], se[g][k], 1e-4 * se[g][k]) << k;
    }
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(v[phi + 9 + 2 * i], means[g][i], 1e-5) << i;
  }
}

// The AGLS pass when group 2's sample cannot carry it: with fewer cases
// than the 45 moments the pass is not made (the box of a sample too small);
// with 45 cases Gamma, of rank at most 44, cannot be swept and the job ends
// with ERROR 17. Either way the ML pass keeps its report and no AGLS
// summary follows.
TEST_F(SeveralGroups, DistributionFreePassOfTooSmallAGroup) {
  // The box leaves the ML results as the run's (exit status 0); the
  // singular weight stops the AGLS pass (1).
  const struct {
    int cases;
    const char* line;
    int status;
  } cases[] = {
      {44, "               *     ARBITRARY DISTRIBUTION THEORY ESTIMATION ABORTED.     *", 0},
      {45, " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR.", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cases);
    std::string text = separate_halves(halves_text());
    for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=ML,AGLS;");
    text = edit(text, "CASES=150;", "CASES=" + std::to_string(c.cases) + ";");
    const auto out = job(text, nullptr, c.status);
    EXPECT_GE(find_prefix(out, c.line), 0);
    EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML"), 0);
    EXPECT_LT(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS"), 0);
  }
}

// In a simulation a replication whose group cannot carry its AGLS weight
// (group 2 draws 3 cases of 2 variables: Gamma of the 3 moments has rank
// at most 2) is passed over with ERROR 17 and the run goes on: all three
// replications are drawn and estimated by ML, whose summary (from the
// /OUTPUT file) counts the three, and the job ends with status 0 (it
// stopped after the first with status 1).
TEST_F(SeveralGroups, ReplicationsPassOverASingularAglsWeight) {
  auto group = [](const std::string& title, int cases, const std::string& more) {
    return "/TITLE\n " + title + "\n/SPECIFICATIONS\n " + more + "CASES=" + std::to_string(cases) +
           "; VARIABLES=2; METHOD=ML,AGLS; MATRIX=RAW;\n/EQUATIONS\n V1 = E1;\n V2 = E2;\n"
           "/VARIANCES\n E1 = 1*;\n E2 = 1*;\n/SIMULATION\n REPLICATIONS=3;" +
           (more.empty() ? "" : " SEED=123456789;\n/OUTPUT\n PARAMETERS; DATA='sim.ets';") + "\n/END\n";
  };
  const auto out = job(group("group 1", 50, "GROUPS=2; ") + group("group 2", 3, ""));
  int errors = 0;
  for (const std::string& line : out) errors += line == " *** ERROR *** AGLS WEIGHT MATRIX IS SINGULAR.";
  EXPECT_EQ(errors, 3);
  EXPECT_GE(find_prefix(out, "  SIMULATION PROCEED IN REPLICATION     3"), 0);
  const int summary = find_prefix(out, " SUMMARY STATISTICS OF REPLICATIONS FOR METHOD=ML ");
  ASSERT_GE(summary, 0);
  EXPECT_GE(find_line(out, "     3 REPLICATIONS OUT OF    3 (100.00 PERCENT)", summary), 0);
}

// The elliptical passes (and RGLS) of two groups without a cross-group
// constraint is that of each half alone (the model with E1's variance fixed
// at 0.5), each group with the kappa (the regularised covariance matrix) of
// its own data: the chi-square (N - G) sum_g r_g (c1_g F_g - c2_g c3_g^2)
// (ELS: the LS chi-square of its ML evaluation, each group's ML value taken
// times its own a = 1/(kappa + 1)) and the
// independence model's (each group's in closed form) are the sums of the
// halves' values, the estimates and standard errors the halves' (1e-4
// relative, the runs stopping at CONVERGENCE=0.000001). The halves run in
// the same test, from the same command text.
TEST_F(SeveralGroups, EachGroupOfTheEllipticalAndRegularisedMethodsIsItsHalfAlone) {
  for (const std::string method : {"ERLS", "EGLS", "ELS", "RGLS"}) {
    SCOPED_TRACE(method);
    std::string two = separate_halves(halves_text());
    // E1's variance fixed: the model is not invariant under a change of
    // scale, so the trace term c3 does not vanish at the estimates.
    for (int g = 0; g < 2; ++g) {
      two = edit(two, " METHOD=ML;", " METHOD=" + method + ";");
      two = edit(two, " E1 TO E9 = *;", " E1 = 0.5; E2 TO E9 = *;");
    }
    const std::size_t cut = two.find("/END\n") + 5;
    const std::string first = edit(edit(two.substr(0, cut), "\n GROUPS=2;", ""), "'case.tec'", "'one.tec'");
    const std::string second =
        edit(two.substr(cut), "/END",
             "/TECHNICAL\n CONVERGENCE=0.000001;\n/OUTPUT\n PARAMETERS; SE; LISTING; DATA='one.tec';\n/END");
    // The chi-square and the independence model's of the elliptical summary.
    auto summary = [&method](const std::vector<std::string>& out) {
      const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method);
      EXPECT_GE(at, 0);
      const std::vector<std::string> after(out.begin() + std::max(at, 0), out.end());
      const int chi = find_prefix(after, "  CHI-SQUARE ="),
                ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
      EXPECT_GE(chi, 0);
      EXPECT_GE(ind, 0);
      if (chi < 0 || ind < 0) return std::pair<double, double>(0.0, 0.0);
      return std::pair<double, double>(numbers_of(after[static_cast<std::size_t>(chi)]).at(0),
                                       numbers_of(after[static_cast<std::size_t>(ind)]).at(0));
    };
    const auto both = summary(job(two));
    // The elliptical methods follow ML (ELS: LS) in the technical data file; RGLS
    // runs alone.
    const std::size_t passes = method == "RGLS" ? 1 : 2;
    const auto blocks = block_values(lines("case.tec"), 2 * passes);
    ASSERT_EQ(blocks.size(), 2 * passes);
    double chi = 0.0, independence = 0.0;
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const auto half = summary(job(g == 0 ? first : second));
      chi += half.first;
      independence += half.second;
      const auto alone = block_values(lines("one.tec"), passes);
      ASSERT_EQ(alone.size(), passes);
      const auto& own = blocks[2 * (passes - 1) + g];
      ASSERT_GE(alone.back().size(), 42u);
      ASSERT_GE(own.size(), 42u);
      for (std::size_t i = 0; i < 42; ++i)
        EXPECT_NEAR(own[i], alone.back()[i], 1e-4 * std::fabs(alone.back()[i])) << i;
    }
    EXPECT_NEAR(both.first, chi, 1.5e-3);
    EXPECT_NEAR(both.second, independence, 1.5e-3);
  }
}

// METHOD=ELS on the hs9 halves with the loadings equal (SET = GVF): the ELS
// pass minimises T = sum_g (n_g - 1) (a_g/2 tr((S_g - Sigma_g)^2) -
// c2_g tr(S_g - Sigma_g)^2) with each half's Mardia kappa (-0.002415 and
// 0.043361). The estimates are those of a plain-python Gauss-Newton fit of
// that function to a step below 1e-12 (weighted_fit_reference.py els, from
// the independent program's ML estimates), in its order:
// loadings, group 2's factor variances, error variances, factor
// covariances; to 1e-4 relative. The technical data file holds the LS
// blocks, then the ELS blocks.
TEST_F(SeveralGroups, EllipticalLeastSquaresWithEqualLoadings) {
  std::string text = halves_text();
  for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", " METHOD=ELS;");
  const auto out = job(text);
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ELS"), 0);
  const auto blocks = block_values(lines("case.tec"), 4);
  ASSERT_EQ(blocks.size(), 4u);
  const std::vector<double> est[] = {
      {1.067971, 0.535738, 0.663534, 1.066879, 1.120622, 1.002021, 0.479871,
       0.612788, 0.821579, 0.254442, 1.281296, 0.985983, 0.323942, 0.587690,
       0.270154, 1.025610, 0.532739, 0.347074, 0.366122, 0.429873, 0.398647},
      {1.067971, 0.535738, 0.663534, 1.066879, 1.120622, 1.002021, 0.479871, 0.612788,
       0.821579, 0.692187, 0.789117, 1.159831, 0.550127, 1.005481, 0.831116, 0.357462,
       0.505945, 0.339134, 0.853753, 0.710715, 0.229002, 0.381788, 0.453175, 0.173443}};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[2 + g];
    ASSERT_GE(v.size(), est[g].size());
    expect_same({v.begin(), v.begin() + static_cast<long>(est[g].size())}, est[g], 1e-4, "estimate");
  }
}

// ELS with means (ANALYSIS=MOMENT, an intercept of each variable, E1's
// variance held at 0.5 so that the trace term moves the estimates): the
// function a Q - c2 z^2 with z the trace of the central covariances'
// residual, each group's Mardia kappa (hs9 0.046373; the halves -0.002415,
// 0.043361). Over the raw moments' diagonal z would grow with the means
// and the function would have no minimum; with intercepts off the means
// (V1's held at 5 in one group, the intercepts equal across the halves
// under SET = GVF, GVV) the estimates were those of neither form. The
// values are els_means_reference.py's (plain python, Gauss-Newton on T =
// sum_g (n_g - 1) F_g to a gradient below 1e-10, from the independent
// program's ML estimates): one 28 and gvv 29 + 32 estimates, compared
// sorted with the ELS blocks of the technical data file (after the LS
// blocks) to 2e-5 relative; the degrees of freedom 26 and 65. EGLS of the
// one-group case takes tr(S^-1 E) over the central block alike (over the
// moment matrix it adds d'S^-1 d, d the mean residuals): its covariance
// part is that of the covariances alone (weighted_fit_reference.py egls,
// as in weighted_fit_zavcalc_test.cpp) and its intercepts are the closed
// form m_j + (s_j1/s_11)(5 - m_1) from hs9.dat.
TEST_F(SeveralGroups, EllipticalLeastSquaresOfMeans) {
  auto moments = [](std::string text, int groups, const std::string& method = "ELS") {
    for (int g = 0; g < groups; ++g) {
      text = edit(text, " METHOD=ML; MATRIX=RAW;", " METHOD=" + method + "; MATRIX=RAW;\n ANALYSIS=MOMENT;");
      text = edit(text, " E1 TO E9 = *;", " E1 = 0.5; E2 TO E9 = *;");
      for (int i = 1; i <= 9; ++i)
        text = edit(text, " V" + std::to_string(i) + " = *F", " V" + std::to_string(i) + " = *V999 + *F");
    }
    return text;
  };
  write("hs9.dat", slurp("hs9.dat"));
  auto one = [&moments](const std::string& method) {
    std::string text = moments(edit(slurp("hs9_cfa.zav"), "\n ANALYSIS=COVARIANCE;", ""), 1, method);
    text = edit(text, " V1 = *V999 + *F1", " V1 = 5V999 + *F1");
    return edit(text, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  };
  const std::string gvv = edit(moments(halves_text(), 2), "SET = GVF;", "SET = GVF, GVV;");
  const struct {
    const char* method;
    std::string text;
    int df;
    std::vector<std::vector<double>> est;
  } cases[] = {
      {"ELS", one("ELS"), 26, {{6.088040, 2.250415, 3.060908, 4.340532, 2.185572, 4.185902, 5.527076,
                                5.374123, 0.946393, 0.493965, 0.620146, 1.007732, 1.062677, 0.942660,
                                0.487660, 0.631957, 0.869088, 1.143099, 0.895244, 0.340353, 0.536746,
                                0.312448, 0.949981, 0.626730, 0.263784, 0.435566, 0.473184, 0.291522}}},
      {"EGLS", one("EGLS"), 26, {{0.798810, 0.365987, 0.537591, 0.965893, 1.072301, 0.899749, 0.639563,
                                  0.708208, 0.707375, 1.036426, 0.747334, 0.330703, 0.380523, 0.351591,
                                  0.586465, 0.475640, 0.450292, 0.521505, 0.588567, 0.318225, 6.107302,
                                  2.277836, 3.084779, 4.361366, 2.207077, 4.189910, 5.539552, 5.395796}}},
      {"ELS",
       gvv,
       65,
       {{4.935600, 6.089488, 2.251376, 3.061376, 4.340767, 2.186378, 4.187013, 5.528070, 5.375674, 1.004391,
         0.529987, 0.658941, 1.066626, 1.120543, 1.002349, 0.479077, 0.612431, 0.822434, 1.287287, 0.991918,
         0.324344, 0.587728, 0.269360, 1.026233, 0.533038, 0.345530, 0.378621, 0.448384, 0.398585},
        {4.935600, 6.089488, 2.251376, 3.061376, 4.340767, 2.186378, 4.187013, 5.528070,
         5.375674, 1.004391, 0.529987, 0.658941, 1.066626, 1.120543, 1.002349, 0.479077,
         0.612431, 0.822434, 0.774045, 0.789116, 1.159972, 0.985535, 0.798581, 0.356694,
         0.504890, 0.337421, 0.853408, 0.709972, 0.226081, 0.396916, 0.471963, 0.173463}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.est.size()));
    const auto out = job(c.text);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const int summary = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(summary, 0);
    const std::vector<std::string> after(out.begin() + summary, out.end());
    const int chi = find_prefix(after, "  CHI-SQUARE =");
    ASSERT_GE(chi, 0);
    const auto v = numbers_of(after[static_cast<std::size_t>(chi)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(static_cast<int>(v[1]), c.df);
    const std::size_t groups = c.est.size();
    const auto blocks = block_values(lines("case.tec"), 2 * groups);
    ASSERT_EQ(blocks.size(), 2 * groups);
    for (std::size_t g = 0; g < groups; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& b = blocks[groups + g];
      ASSERT_GE(b.size(), c.est[g].size());
      expect_same({b.begin(), b.begin() + static_cast<long>(c.est[g].size())}, c.est[g], 2e-5, "estimate");
    }
  }
}

// PLS and PLSC of the hs9 halves as correlation structures (no
// cross-group constraint, the factor variances 1): each group's composites
// are those of its own correlations, partial_least_squares_reference.py's
// (plain python: Mode A weights under the centroid scheme, Wold's
// loadings and composite correlations for PLS, Dijkstra and Henseler's for
// PLSC, from each half's correlations), the error variances 1 - lambda^2.
// The technical data file's blocks: F2,F1 F3,F1 F3,F2, E1..E9, the loadings.
TEST_F(SeveralGroups, PartialLeastSquaresOfCorrelationStructures) {
  const struct {
    const char* method;
    std::vector<double> values[2];  // the P's, then the loadings
  } cases[] = {
      {"PLS",
       {{0.335573, 0.362654, 0.331560, 0.895775, 0.596756, 0.760755, 0.910930, 0.892766, 0.924297, 0.617750,
         0.765304, 0.875713},
        {0.387658, 0.401037, 0.158790, 0.844127, 0.593655, 0.747327, 0.893509, 0.904502, 0.873290, 0.578085,
         0.778497, 0.912554}}},
      {"PLSC",
       {{0.386852, 0.448529, 0.381838, 0.941564, 0.336153, 0.577720, 0.896907, 0.645982, 1.013902, 0.341146,
         0.547470, 0.946719},
        {0.514846, 0.526135, 0.179412, 0.775940, 0.432131, 0.489985, 0.832382, 0.889432, 0.769380, 0.204742,
         0.595964, 1.015519}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string text = separate_halves(halves_text());
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=CORRELATION;\n GROUPS=2;");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION;");
    for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ";");
    const auto out = job(text);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    EXPECT_LT(find_prefix(out, " *** ERROR"), 0);
    const auto blocks = block_values(lines("case.tec"), 2);
    ASSERT_EQ(blocks.size(), 2u);
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& v = blocks[g];
      const std::vector<double>& want = c.values[g];
      ASSERT_GE(v.size(), 21u);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[k], want[k], 1e-5) << k;
      for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(v[12 + i], want[3 + i], 1e-5) << i;
        EXPECT_NEAR(v[3 + i], 1.0 - want[3 + i] * want[3 + i], 2e-5) << i;
      }
    }
  }
}

// PLSE2 of two exactly fitting correlation matrices (each group's own
// loadings and factor correlations, the error variances 1 - lambda^2)
// ends at the generating values with a chi-square of 0. PLSE1 takes a
// single ML step from Wold's composite estimates, so it stops short of
// them: plse1_reference.py (plain python: the composites of
// partial_least_squares_reference.py, one Gauss-Newton step of the ML
// correlation-structure function of correlation_groups_reference.py)
// gives each group's values after the step and (n_g - 1) F_g, 0.265877
// and 0.305818 (one group alone: the first; the groups share nothing, so
// two groups give each its own).
TEST_F(SeveralGroups, EfficientPlsOfExactCorrelations) {
  const double loadings[2][9] = {{0.9, 0.5, 0.6, 0.8, 0.7, 0.9, 0.6, 0.7, 0.8},
                                 {0.7, 0.6, 0.8, 0.9, 0.5, 0.7, 0.8, 0.6, 0.7}};
  const double phi[2][3] = {{0.45, 0.47, 0.28}, {0.30, 0.50, 0.20}};  // F2,F1 F3,F1 F3,F2
  auto group = [&](int g, const std::string& method, bool alone = false) {
    std::ostringstream t;
    t << "/TITLE\n exact correlations\n/SPECIFICATIONS\n VARIABLES=9; CASES=" << (g == 0 ? 151 : 150)
      << "; METHOD=" << method << "; MATRIX=CORRELATION; ANALYSIS=CORRELATION;"
      << (g == 0 && !alone ? "\n GROUPS=2;" : "") << "\n/EQUATIONS\n";
    for (int i = 0; i < 9; ++i) t << " V" << i + 1 << " = *F" << i / 3 + 1 << " + E" << i + 1 << ";\n";
    t << "/VARIANCES\n F1 TO F3 = 1;\n E1 TO E9 = *;\n/COVARIANCES\n F1 TO F3 = *;\n/MATRIX\n";
    t << std::setprecision(12);
    for (int i = 0; i < 9; ++i) {
      for (int j = 0; j <= i; ++j) {
        const int a = i / 3, b = j / 3;
        t << ' ' << (i == j ? 1.0 : loadings[g][i] * loadings[g][j] * (a == b ? 1.0 : phi[g][a + b - 1]));
      }
      t << "\n";
    }
    if (g == 0) t << "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n";
    t << "/END\n";
    return t.str();
  };
  const auto out = job(group(0, "PLSE2") + group(1, "PLSE2"));
  expect_chisquare(out, 0.0, 48);
  const auto blocks = block_values(lines("case.tec"), 2);
  ASSERT_EQ(blocks.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[g];
    ASSERT_GE(v.size(), 21u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[k], phi[g][k], 1e-5) << k;
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_NEAR(v[12 + i], loadings[g][i], 1e-5) << i;
      EXPECT_NEAR(v[3 + i], 1.0 - loadings[g][i] * loadings[g][i], 1e-5) << i;
    }
  }
  // PLSE1: loadings, then F2,F1, F3,F1, F3,F2 after the step.
  const double step[2][12] = {{0.886290, 0.513095, 0.613059, 0.804646, 0.705105, 0.896641, 0.611053, 0.708934,
                               0.800426, 0.441335, 0.451456, 0.270285},
                              {0.708778, 0.610909, 0.800679, 0.885135, 0.512564, 0.714590, 0.800348, 0.611104,
                               0.708976, 0.288692, 0.472771, 0.192469}};
  const struct {
    std::string text;
    double chi_square;
    int df;
    std::size_t groups;
  } runs[] = {{group(0, "PLSE1", true), 0.265877, 24, 1},
              {group(0, "PLSE1") + group(1, "PLSE1"), 0.265877 + 0.305818, 48, 2}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.groups);
    const auto one_step = job(r.text);
    EXPECT_LT(find_line(one_step, " *** ESTIMATION BY"), 0);
    expect_chisquare(one_step, r.chi_square, r.df);
    const auto values = block_values(lines("case.tec"), r.groups);
    ASSERT_EQ(values.size(), r.groups);
    for (std::size_t g = 0; g < r.groups; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& v = values[g];
      ASSERT_GE(v.size(), 21u);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[k], step[g][9 + k], 2e-6) << k;
      for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(v[12 + i], step[g][i], 2e-6) << i;
        EXPECT_NEAR(v[3 + i], 1.0 - step[g][i] * step[g][i], 5e-6) << i;
      }
    }
  }
}

// LS in both groups: the one-group LS estimates (V1,F1 0.977984) and the LS
// sandwich standard errors of the one group over sqrt(2): with the middle
// matrix sum_g GroupWeight tr(Sigma dS_a Sigma dS_b) and the LS information
// both the one group's, only the divisor N - G = 600 differs from n - 1.
// The ML evaluation at the LS estimates prints no progress line: standard
// output holds two runs, the independence model's and the LS iteration's.
TEST_F(SeveralGroups, LeastSquaresWithItsSandwich) {
  Result r;
  job(twin("LS"), &r);
  int runs = 0, previous = 0;
  std::istringstream progress(r.out);
  for (std::string line; std::getline(progress, line);) {
    if (line.rfind(" Iteration :", 0) != 0) continue;
    const int k = std::stoi(line.substr(12, 5));
    if (runs == 0 || k <= previous) ++runs;
    previous = k;
  }
  EXPECT_EQ(runs, 2) << r.out;
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    ASSERT_EQ(b.est.size(), 21u);
    EXPECT_NE(
        std::find_if(b.est.begin(), b.est.end(), [](double v) { return std::fabs(v - 0.977984) < 1e-6; }),
        b.est.end());
    for (double want : {0.062182, 0.058114, 0.055004, 0.098503, 0.046181})
      EXPECT_NE(std::find_if(b.se.begin(), b.se.end(), [&](double v) { return std::fabs(v - want) < 1e-6; }),
                b.se.end())
          << want;
  }
}

// A variable observed in one case of group 2 under MISSING=PAIR: ERROR 14
// names the group and the job ends normally.
TEST_F(SeveralGroups, VariableObservedOnceInTheSecondGroup) {
  std::istringstream data(slurp("hs9_even.dat"));
  std::string cases, line;
  for (int i = 0; std::getline(data, line); ++i) {
    if (i > 0) line = line.substr(0, line.find_last_of(' ')) + " *";
    cases += line + "\n";
  }
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("even_v9.dat", cases);
  std::string text = edit(slurp("hs9_halves_gvf.zav"), "'hs9_even.dat'", "'even_v9.dat'");
  text = edit(text, "MATRIX=RAW;", "MATRIX=RAW;\n MISSING=PAIR;");
  text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;", "CASES=150; METHOD=ML; MATRIX=RAW;\n MISSING=PAIR;");
  Result r;
  const auto out = job(text, &r, 1);
  const int at = find_line(out, " *** ERROR *** THE SAMPLE SIZE OF ONE OR MORE VARIABLES IN GROUP   2");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[static_cast<std::size_t>(at) - 1], "");
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 1], std::string(15, ' ') + " IS LESS THAN 2.");
  EXPECT_NE(r.out.find(" ... ZAV is done ..."), std::string::npos);
}

// GLS with a singular S in group 2 (V2 a copy of V1): the box names the
// group and nothing is estimated; LS iterates.
TEST_F(SeveralGroups, SingularMatrixOfTheSecondGroup) {
  std::string second = slurp("hs9_cov.zav");
  const auto begin = second.find("/MATRIX\n") + 8, end = second.find("/END");
  std::istringstream values(second.substr(begin, end - begin));
  std::vector<std::vector<double>> rows;
  for (int row = 1; row <= 9; ++row) {
    rows.emplace_back();
    for (int k = 0; k < row; ++k) {
      double v = 0.0;
      values >> v;
      rows.back().push_back(v);
    }
  }
  rows[1] = {rows[0][0], rows[0][0]};
  for (int i = 2; i < 9; ++i) rows[i][1] = rows[i][0];
  std::string matrix;
  for (const auto& row : rows) {
    std::string record;
    for (double v : row) {
      std::ostringstream s;
      s << ' ' << std::setprecision(10) << v;
      if (record.size() + s.str().size() > 72) {
        matrix += record + "\n";
        record.clear();
      }
      record += s.str();
    }
    matrix += record + "\n";
  }
  second = second.substr(0, begin) + matrix + second.substr(end);
  const auto gls = job(first_group("GLS") + edit(second, " METHOD=ML;", " METHOD=GLS;"), nullptr, 1);
  const int at =
      find_line(gls, " * COVARIANCE MATRIX HAS A NON-POSITIVE DETERMINANT.  ESTIMATION IS ABORTED.  *");
  ASSERT_GE(at, 4);
  const std::string stars = " " + std::string(78, '*'), side = " *" + std::string(76, ' ') + "*";
  EXPECT_EQ(gls[static_cast<std::size_t>(at) - 4], "");
  EXPECT_EQ(gls[static_cast<std::size_t>(at) - 3], "");
  EXPECT_EQ(gls[static_cast<std::size_t>(at) - 2], stars);
  EXPECT_EQ(gls[static_cast<std::size_t>(at) - 1], side);
  EXPECT_EQ(gls[static_cast<std::size_t>(at) + 1],
            " * THE MATRIX IS FROM GROUP  2." + std::string(47, ' ') + "*");
  EXPECT_EQ(gls[static_cast<std::size_t>(at) + 2], side);
  EXPECT_EQ(gls[static_cast<std::size_t>(at) + 3], stars);
  EXPECT_LT(find_prefix(gls, "  STATISTICS FOR MULTIPLE POPULATION ANALYSIS"), 0);

  const auto ls = job(first_group("LS") + edit(second, " METHOD=ML;", " METHOD=LS;"));
  EXPECT_LT(find_prefix(ls, " * COVARIANCE MATRIX HAS A NON-POSITIVE"), 0);
  EXPECT_GE(find_prefix(ls, "  STATISTICS FOR MULTIPLE POPULATION ANALYSIS"), 0);
}

// Error variances starting at -1 in both groups: no step can be taken.
TEST_F(SeveralGroups, NoValidStepFromNegativeVariances) {
  std::string text = twin();
  for (std::size_t at = text.find("E1 TO E9 = *;"); at != std::string::npos;
       at = text.find("E1 TO E9 = *;", at))
    text.replace(at, 13, "E1 TO E9 = -1*;");
  const auto out = job(text, nullptr, 1);
  const std::string in15(15, ' ');
  const int at = find_line(out, " *** ERROR *** AT ITERATION   1 NO VALID STEP COULD BE CALCULATED.");
  ASSERT_GE(at, 0);
  ASSERT_LT(static_cast<std::size_t>(at) + 3, out.size());
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 1],
            in15 + "ZAV CANNOT PROCEED.  TRY DIFFERENT PARAMETER START VALUES.");
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 2],
            in15 + "BETTER START VALUES MAY BE GENERATED BY USING METHOD=LS");
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 3],
            in15 + "WITH RETEST.  SEE RETEST IN THE PRINT SECTION OF THE MANUAL.");
}

// MISSING=ML in two equal groups under full invariance: both groups hold
// hs9_miss7.dat. Each group's -2 ln L is the one group's, so the
// likelihood-ratio chi-square is twice the reference's 80.72403223 on
// 2 x 45 - 42 + 21 = 69 df, and the estimates are the reference's. The
// information is each group's expected information over its patterns
// weighted by (n_g - 1)/(2 (N - G)) = 1/4, summed: the one group's; the
// covariance matrix divides it by N - G = 600 where the one group divides
// by N - 1 = 300. The reference's standard errors divide by N = 301, so
// the groups' are se x sqrt(301/300) / sqrt(2).
TEST_F(SeveralGroups, IncompleteDataOfEqualGroupsUnderInvariance) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string first = edit(slurp("hs9_cfa_mlmiss.zav"), " MISSING=ML;", " MISSING=ML;\n GROUPS=2;");
  first = edit(first, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  std::string second =
      edit(slurp("hs9_cfa_mlmiss.zav"), "/TECHNICAL", "/CONSTRAINTS\n SET = GVF, PFF, PEE;\n/TECHNICAL");
  Result r;
  const auto out = job(first + second, &r);
  const int at = find_prefix(out, "  LIKELIHOOD RATIO CHI-SQUARE =");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], 2 * 80.72403223, 2e-3);
  EXPECT_EQ(static_cast<int>(v[1]), 69);
  // Each group's report tests the homogeneity of its own patterns.
  EXPECT_EQ(std::count(out.begin(), out.end(), " GLS TEST OF HOMOGENEITY OF MEANS"), 2);
  EXPECT_LT(find_line(out, " *** WARNING *** GLS TESTS OF HOMOGENEITY CANNOT BE CALCULATED"), 0);
  const auto ref = read_estimates(reference_file("hs9_cfa_mlmiss.estimates.csv"));
  std::vector<double> est, se;
  for (const auto& e : ref) {
    est.push_back(e.estimate);
    se.push_back(e.se * std::sqrt(301.0 / 300.0) / std::sqrt(2.0));
  }
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    expect_same(b.est, est, 1e-4, "estimate");
    expect_same(b.se, se, 1e-3, "standard error");
  }
}

// The same two groups without the invariance, under a nonlinear
// constraint through the constraint optimizer: group 1's (V2,F1) squared
// equal to group 2's. The groups' data are the same, so each group's own
// solution (the reference's) meets the constraint: the chi-square is twice
// the reference's on 90 - 42 + 1 = 49 df. On the branch (V2,F1) equal in
// both groups the information splits into the groups' sum and difference,
// each 2 I_g; the constraint removes the loading's difference, so its
// variance is that of the sum alone, (2 I_g)^-1 as under full invariance:
// the reference's se x sqrt(301/300) / sqrt(2) in both groups.
TEST_F(SeveralGroups, IncompleteDataOfTwoGroupsUnderANonlinearConstraint) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string first =
      edit(slurp("hs9_cfa_mlmiss.zav"), " MISSING=ML;", " MISSING=ML;\n GROUPS=2; NONLINEAR;");
  first = edit(first, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  const std::string second =
      edit(slurp("hs9_cfa_mlmiss.zav"), "/TECHNICAL",
           "/DEFINE\n P2=(1,V2,F1); P3=(2,V2,F1);\n/CONSTRAINTS\n P2*P2-P3*P3=0;\n/TECHNICAL");
  const auto out = job(first + second);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  const int at = find_prefix(out, "  LIKELIHOOD RATIO CHI-SQUARE =");
  ASSERT_GE(at, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], 2 * 80.72403223, 2e-3);
  EXPECT_EQ(static_cast<int>(v[1]), 49);
  EXPECT_GE(find_line(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
  const auto ref = read_estimates(reference_file("hs9_cfa_mlmiss.estimates.csv"));
  std::vector<double> est;
  double loading_se = 0.0;
  for (const auto& e : ref) {
    est.push_back(e.estimate);
    if (e.kind == "path" && e.first == "V2") loading_se = e.se * std::sqrt(301.0 / 300.0) / std::sqrt(2.0);
  }
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    expect_same(b.est, est, 1e-4, "estimate");
    // The file's order: factor covariances, error variances, loadings.
    ASSERT_EQ(b.se.size(), 21u);
    EXPECT_NEAR(b.se[13], loading_se, 1e-3 * loading_se);
  }
  EXPECT_NEAR(blocks[0].est[13] * blocks[0].est[13] - blocks[1].est[13] * blocks[1].est[13], 0.0, 1e-6);
}

// The same two groups with SE=OBSERVED: each group's observed information
// over its means and parameters, the parameters' block of its inverse
// taken, weighted 1/4 and summed, is the one group's; so the standard
// errors are the reference's se_observed (observed information, divisor
// N = 301) x sqrt(301/300) / sqrt(2).
TEST_F(SeveralGroups, ObservedInformationOfIncompleteDataOfEqualGroups) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string first =
      edit(slurp("hs9_cfa_mlmiss.zav"), " MISSING=ML;", " MISSING=ML; SE=OBSERVED;\n GROUPS=2;");
  first = edit(first, "/END", "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
  std::string second =
      edit(slurp("hs9_cfa_mlmiss.zav"), "/TECHNICAL", "/CONSTRAINTS\n SET = GVF, PFF, PEE;\n/TECHNICAL");
  Result r;
  const auto out = job(first + second, &r);
  EXPECT_EQ(find_prefix(out, "*** WARNING *** OBSERVED INFORMATION MATRIX"), -1);
  const auto rows = read_csv(reference_file("hs9_cfa_mlmiss.estimates.csv"));
  std::vector<double> est, se;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 7u);
    est.push_back(std::stod(row[4]));
    se.push_back(std::stod(row[6]) * std::sqrt(301.0 / 300.0) / std::sqrt(2.0));
  }
  const auto blocks = technical_blocks(lines("case.tec"), {21, 21});
  ASSERT_EQ(blocks.size(), 2u);
  for (const auto& b : blocks) {
    expect_same(b.est, est, 1e-4, "estimate");
    expect_same(b.se, se, 1e-4, "standard error");
  }
}

// SE=OBSERVED of the halves' correlation structures with equal loadings
// (correlation_groups_reference.py ml-gvf-observed, gls-gvf-observed):
// each group's block the derivative of its gradient in its own parameters
// at its weight, H = sum_g (n_g - 1) D_g over the 15 joint values,
// standard errors from 2 H^-1 (the expected information's put group 1's
// phi_31 at 0.1057 by ML, not 0.1177). The estimates and chi-square stay
// the joint fit's. As ANALYSIS=CM with free intercepts the same: the
// intercepts saturate the means, the means' residuals are 0, so the
// derivative of their gradient in the model's parameters vanishes and the
// intercepts' standard errors are those of a mean, sqrt(1 / (n_g - 1)).
TEST_F(SeveralGroups, ObservedInformationOfCorrelationHalves) {
  const struct {
    const char* method;
    double chi;
    // lambda 1..9 (shared), then each group's phi 21, 31, 32.
    std::vector<double> lambda_se, phi_se1, phi_se2;
  } cases[] = {
      {"ML",
       110.547983,
       {0.055790159, 0.062737198, 0.057362620, 0.022752488, 0.022463085, 0.023647468, 0.057294904,
        0.061268943, 0.064643171},
       {0.090977790, 0.117749785, 0.093992836},
       {0.086929399, 0.107498993, 0.103730973}},
      {"GLS",
       130.984078,
       {0.044888206, 0.054461075, 0.048481141, 0.020129063, 0.020229513, 0.020522292, 0.047323572,
        0.038931233, 0.040688975},
       {0.083396916, 0.085187711, 0.074908503},
       {0.074427151, 0.086642094, 0.084763367}},
  };
  for (const auto& c : cases)
    for (const bool means : {false, true}) {
      SCOPED_TRACE(std::string(c.method) + (means ? " CM" : ""));
      const std::string analysis = means ? "CM" : "CORRELATION";
      std::string text = halves_text();
      text = edit(text, "MATRIX=RAW;\n GROUPS=2;",
                  "MATRIX=RAW;\n ANALYSIS=" + analysis + "; SE=OBSERVED;\n GROUPS=2;");
      text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                  "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=" + analysis + ";");
      for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ";");
      text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
      if (means) text = with_free_intercepts(text);
      const auto out = job(text);
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      const int summary = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
      ASSERT_GE(summary, 0);
      expect_chisquare(std::vector<std::string>(out.begin() + summary, out.end()), c.chi, 57);
      const auto blocks = block_values(lines("case.tec"), 2);
      ASSERT_EQ(blocks.size(), 2u);
      const std::vector<double>* phi[] = {&c.phi_se1, &c.phi_se2};
      const double n[] = {151, 150};
      // The file's order: phi 21, 31, 32, E1..E9, lambda 1..9 (with means
      // each after its variable's intercept), then the SEs.
      const int q = means ? 30 : 21;
      for (std::size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g + 1);
        ASSERT_GE(blocks[g].size(), 2u * q);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(blocks[g][q + k], (*phi[g])[k], 1e-4 * (*phi[g])[k]) << k;
        for (int k = 0; k < 9; ++k) {
          const int at = means ? 13 + 2 * k : 12 + k;
          EXPECT_NEAR(blocks[g][q + at], c.lambda_se[k], 1e-4 * c.lambda_se[k]) << k;
          if (means) {
            EXPECT_NEAR(blocks[g][q + 12 + 2 * k], std::sqrt(1.0 / (n[g] - 1)), 1e-6) << k;
          }
        }
      }
    }
}

// The hs9 halves as two correlation structures (ANALYSIS=CORRELATION, the
// factor variances 1 in both groups), by ML and GLS, with the loadings free
// in each group or equal across the groups: correlation_groups_reference.py
// (plain python: each group's reweighted quadratic less its rescaling
// term, sum_g (n_g - 1) F_g minimised jointly by Gauss-Newton, standard
// errors from (H / 2)^-1, the independence model Sigma = I in closed form).
// Without the constraint its ML values are each half's ML solution of the
// independent program in correlation form (F1,F2 .432122, se .087626 in
// group 1). The chi-square is on 2 x 36 - 24 = 48 df, with equal loadings
// 57; the technical data file holds per group the factor correlations,
// the error variances (1 - lambda^2, no standard error) and the loadings.
// With equal loadings the LM test of releasing each constraint, and the
// last of its stepwise statistics (all nine released), are the script's
// score statistics 1/2 g'H^-1 g at the joint solution (constraint_tests).
// By LS the values are ls_correlation_reference.py's (plain python:
// sum_g (n_g - 1) sum_{i>j} (r_ij - rho_ij)^2 minimised jointly, the
// standard errors its sandwich with the normal-theory covariance of each
// group's correlations at the model, the chi-square the ML function of the
// correlation structures at the LS estimates less its one-step
// improvement); the independence model has nothing to estimate, so its
// chi-square is the ML one. The Weighted cases weigh case i (from 0) of
// each half 1 + 0.5 (i mod 3) (WT=): each group's correlations are those
// of its weighted moments, on its count of cases (correlation_groups_reference.py
// ml-weighted, gls-weighted; ls_correlation_reference.py halves-weighted).
// The Pairwise cases leave kPairwiseHoles out of each half (MISSING=PAIR):
// each group's correlations are those of its pairwise-present cases, on
// its count of cases (ml-pairwise, gls-pairwise, halves-pairwise). With
// means the intercepts are the weighted means, or each variable's mean
// over its cases present.
struct CorrelationHalves {
  const char* name;
  const char* method;
  bool equal_loadings;
  double chi, independence;
  // Per group: lambda 1..9, then phi 21, 31, 32; the same for the SEs.
  std::vector<double> est1, se1, est2, se2;
  std::vector<double> lm;  // each constraint's LM, then all nine's
  // Case i (from 0) of each half weighing 1 + 0.5 (i mod 3) (WT=V10).
  bool weighted = false;
  // kPairwiseHoles missing in each half (MISSING=PAIR).
  bool pairwise = false;
};

// (case, variable) from 0 of the values missing in each half of the
// Pairwise cases: correlation_groups_reference.py's HOLES.
constexpr int kPairwiseHoles[][2] = {{0, 0}, {10, 0}, {20, 0}, {5, 4}, {15, 4}, {7, 8}, {30, 2}, {40, 6}};

class CorrelationHalvesCases : public SeveralGroups,
                               public ::testing::WithParamInterface<CorrelationHalves> {};

// The halves' means (divisor n), each group's nine; `weighted` case i
// (from 0) weighing 1 + 0.5 (i mod 3); `pairwise` each variable's mean
// over its cases present, kPairwiseHoles missing.
std::vector<std::vector<double>> halves_means(const std::vector<std::string>& files, bool weighted = false,
                                              bool pairwise = false) {
  std::vector<std::vector<double>> out;
  for (const std::string& f : files) {
    std::istringstream in(f);
    std::vector<double> sum(9, 0.0), n(9, 0.0);
    int c = 0;
    for (std::string line; std::getline(in, line);) {
      const auto x = numbers_of(line);
      if (x.size() != 9) continue;
      const double w = weighted ? 1.0 + 0.5 * (c % 3) : 1.0;
      for (int i = 0; i < 9; ++i) {
        bool missing = false;
        for (const auto& h : kPairwiseHoles) missing = missing || (pairwise && h[0] == c && h[1] == i);
        if (missing) continue;
        sum[i] += w * x[i];
        n[i] += w;
      }
      ++c;
    }
    for (int i = 0; i < 9; ++i) sum[i] /= n[i];
    out.push_back(sum);
  }
  return out;
}

TEST_P(CorrelationHalvesCases, JointFitOfTheCorrelations) {
  const CorrelationHalves& c = GetParam();
  // Each case without LM tests runs again as ANALYSIS=CM with free
  // intercepts: the intercepts saturate each group's
  // means, so the correlation structure of each group's central block has
  // the solution, chi-square and independence model of the correlations
  // alone, and the intercepts are the group's sample means, with the
  // variance 1 / (n_g - 1) of a mean weighted by the model's unit-diagonal
  // central block.
  const bool with_means = c.lm.empty();
  for (const bool means : {false, true}) {
    if (means && !with_means) continue;
    SCOPED_TRACE(means ? "ANALYSIS=CM" : "ANALYSIS=CORRELATION");
    const std::string analysis = means ? "CM" : "CORRELATION";
    std::string text = halves_text();
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=" + analysis + ";\n GROUPS=2;");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=" + analysis + ";");
    for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ";");
    text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    if (means) text = with_free_intercepts(text);
    if (!c.equal_loadings) text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    if (!c.lm.empty()) text.insert(text.rfind("/END"), "/LMTEST\n SET=GVV;\n");
    for (const char* half : {"hs9_odd", "hs9_even"}) {
      if (!c.weighted) break;
      std::istringstream in(slurp(std::string(half) + ".dat"));
      std::string line, data;
      for (int i = 0; std::getline(in, line);)
        if (line.find_first_not_of(' ') != std::string::npos)
          data += line + " " + std::to_string(1.0 + 0.5 * (i++ % 3)) + "\n";
      write(std::string(half) + "_w.dat", data);
      text = edit(text, std::string("'") + half + ".dat'; VARIABLES=9;",
                  std::string("'") + half + "_w.dat'; VARIABLES=10; WT=V10;");
    }
    for (const char* half : {"hs9_odd", "hs9_even"}) {
      if (!c.pairwise) break;
      std::istringstream in(slurp(std::string(half) + ".dat"));
      std::vector<std::vector<std::string>> rows;
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (!row.empty()) rows.push_back(row);
      }
      for (const auto& h : kPairwiseHoles) rows[h[0]][h[1]] = "*";
      std::string data;
      for (const auto& row : rows) {
        for (const std::string& w : row) data += " " + w;
        data += "\n";
      }
      write(std::string(half) + "_m.dat", data);
      text = edit(text, std::string("'") + half + ".dat'; VARIABLES=9;",
                  std::string("'") + half + "_m.dat'; VARIABLES=9;");
      text = edit(text, " MATRIX=RAW;\n ANALYSIS=", " MATRIX=RAW;\n MISSING=PAIR;\n ANALYSIS=");
    }
    Result r;
    const auto out = job(text, &r);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    // Pairwise-present data take the robust statistics: a correlation
    // structure of them by GLS or ML on the Gamma of its pairwise
    // correlations (PairwiseCorrelation's tests check them), by LS or
    // with means not (the note, as in one group).
    EXPECT_EQ(find_line(out,
                        " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE IN THIS "
                        "VERSION.") >= 0,
              c.pairwise && (means || std::string(c.method) == "LS"));
    const int summary = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(summary, 0);
    const std::vector<std::string> after(out.begin() + summary, out.end());
    expect_chisquare(after, c.chi, c.equal_loadings ? 57 : 48);
    const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_GE(ind, 0);
    EXPECT_NEAR(numbers_of(after[static_cast<std::size_t>(ind)]).at(0), c.independence, 6e-4);
    const auto blocks = block_values(lines("case.tec"), 2);
    ASSERT_EQ(blocks.size(), 2u);
    const std::vector<double>* est[] = {&c.est1, &c.est2};
    const std::vector<double>* se[] = {&c.se1, &c.se2};
    const auto mean = halves_means({slurp("hs9_odd.dat"), slurp("hs9_even.dat")}, c.weighted, c.pairwise);
    const double n[] = {151, 150};
    // The file's order: phi 21, 31, 32, E1..E9, lambda 1..9 (with means
    // each lambda after its variable's intercept), then the SEs.
    const int q = means ? 30 : 21;
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& v = blocks[g];
      ASSERT_GE(v.size(), 2u * q);
      for (int k = 0; k < 12; ++k) {
        const int at = k < 9 ? (means ? 13 + 2 * k : 12 + k) : k - 9;
        EXPECT_NEAR(v[at], (*est[g])[k], 1e-4 * std::fabs((*est[g])[k])) << k;
        EXPECT_NEAR(v[q + at], (*se[g])[k], 1e-4 * (*se[g])[k]) << k;
      }
      for (int i = 0; i < 9; ++i) {
        const double lambda = (*est[g])[i];
        EXPECT_NEAR(v[3 + i], 1.0 - lambda * lambda, 1e-4) << i;
        EXPECT_EQ(v[q + 3 + i], 0.0) << i;
        if (!means) continue;
        EXPECT_NEAR(v[12 + 2 * i], mean[g][i], 1e-6) << i;
        EXPECT_NEAR(v[q + 12 + 2 * i], std::sqrt(1.0 / (n[g] - 1)), 1e-6) << i;
      }
    }
    if (c.lm.empty()) continue;
    const int table = find_prefix(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(table, 0);
    for (int k = 1; k <= 9; ++k) {
      std::ostringstream row;
      row << std::setw(5) << k << "    CONSTR:" << std::setw(5) << k;
      const int at = find_prefix(out, row.str(), table);
      ASSERT_GE(at, 0) << row.str();
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(at)]).at(2), c.lm[k - 1], 6e-4) << k;
    }
    const int last = find_prefix(out, "    9  CONSTR:", table);
    ASSERT_GE(last, 0);
    EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(last)]).at(2), c.lm[9], 6e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorrelationHalvesCases,
    ::testing::Values(
        CorrelationHalves{"MlSeparate",
                          "ML",
                          false,
                          106.403690,
                          1118.061169,
                          {0.838466550, 0.451872143, 0.559484365, 0.860225863, 0.859634749, 0.867875463,
                           0.609493003, 0.752856991, 0.583325363, 0.432122433, 0.362233117, 0.374907507},
                          {0.081194536, 0.081429539, 0.078323837, 0.029321885, 0.029375018, 0.028645157,
                           0.074555054, 0.072767582, 0.075363611, 0.087626096, 0.103978099, 0.091944862},
                          {0.728175417, 0.389559941, 0.572177304, 0.839603255, 0.845645106, 0.807050926,
                           0.546937400, 0.705460460, 0.723690553, 0.514114308, 0.547435677, 0.183817562},
                          {0.075567566, 0.086885369, 0.077556954, 0.035217845, 0.034758262, 0.037872337,
                           0.075158889, 0.069522260, 0.069221994, 0.091618768, 0.101594948, 0.101131935},
                          {}},
        CorrelationHalves{"GlsSeparate",
                          "GLS",
                          false,
                          123.041104,
                          1932.582124,
                          {0.841404356, 0.433294984, 0.520958194, 0.903371628, 0.905118902, 0.905164921,
                           0.674197025, 0.754325685, 0.758571763, 0.557802820, 0.518810715, 0.485467114},
                          {0.067566050, 0.071444751, 0.065997701, 0.024980284, 0.025486341, 0.024680510,
                           0.060780156, 0.055033667, 0.058301303, 0.081134836, 0.085292941, 0.073820451},
                          {0.764332676, 0.376616417, 0.639443433, 0.851116022, 0.868423870, 0.822330499,
                           0.691018878, 0.756859777, 0.787206391, 0.584591720, 0.616872302, 0.246015989},
                          {0.063957051, 0.075001376, 0.065442732, 0.032961602, 0.032108543, 0.035475164,
                           0.063040676, 0.053823396, 0.053548712, 0.080102557, 0.082677410, 0.086777111},
                          {}},
        CorrelationHalves{"MlEqualLoadings",
                          "ML",
                          true,
                          110.547983,
                          1118.061169,
                          {0.764199000, 0.428924823, 0.583167794, 0.850821599, 0.853572702, 0.837972755,
                           0.572273182, 0.729810448, 0.655711960, 0.406538828, 0.419144857, 0.377603438},
                          {0.054057988, 0.059556075, 0.054807363, 0.022675475, 0.022514069, 0.023451440,
                           0.053096867, 0.050295526, 0.051131658, 0.092730104, 0.105697201, 0.092053076},
                          {0.764199000, 0.428924823, 0.583167794, 0.850821599, 0.853572702, 0.837972755,
                           0.572273182, 0.729810448, 0.655711960, 0.529378772, 0.508461452, 0.178893351},
                          {0.054057988, 0.059556075, 0.054807363, 0.022675475, 0.022514069, 0.023451440,
                           0.053096867, 0.050295526, 0.051131658, 0.084907052, 0.100695090, 0.100841199},
                          {0.979237, 0.553298, 0.017181, 0.165984, 0.055604, 1.510995, 0.077427, 0.115499,
                           1.018980, 4.390716}},
        CorrelationHalves{"GlsEqualLoadings",
                          "GLS",
                          true,
                          130.984078,
                          1932.582124,
                          {0.791478342, 0.420014109, 0.588361646, 0.882816315, 0.891566803, 0.877063977,
                           0.670201297, 0.755501324, 0.779147177, 0.553189885, 0.541861373, 0.472222789},
                          {0.044921612, 0.051211857, 0.045865938, 0.019850909, 0.019814799, 0.020262623,
                           0.043818282, 0.038475267, 0.039413275, 0.081299647, 0.082989369, 0.074416401},
                          {0.791478342, 0.420014109, 0.588361646, 0.882816315, 0.891566803, 0.877063977,
                           0.670201297, 0.755501324, 0.779147177, 0.619222854, 0.610724498, 0.256355805},
                          {0.044921612, 0.051211857, 0.045865938, 0.019850909, 0.019814799, 0.020262623,
                           0.043818282, 0.038475267, 0.039413275, 0.074047056, 0.082213628, 0.084127773},
                          {0.282582, 0.529693, 1.207908, 1.013406, 0.780982, 3.022233, 0.009215, 0.001223,
                           0.112402, 7.715991}},
        CorrelationHalves{"LsSeparate",
                          "LS",
                          false,
                          105.257097,
                          1118.061169,
                          {0.916570925, 0.415302561, 0.549839319, 0.868560661, 0.802999975, 0.913888366,
                           0.482875863, 0.623339965, 0.779075847, 0.383753831, 0.433153618, 0.407369023},
                          {0.093220320, 0.089842882, 0.084029846, 0.035268203, 0.041398816, 0.031906090,
                           0.088608725, 0.082046229, 0.081515164, 0.090247385, 0.101813734, 0.091296505},
                          {0.742400051, 0.419572473, 0.542716793, 0.841757273, 0.843070529, 0.807208519,
                           0.467652311, 0.651189502, 0.851250724, 0.514396832, 0.519095212, 0.179935308},
                          {0.078744394, 0.089104416, 0.082027713, 0.041250722, 0.041156545, 0.043913399,
                           0.085122892, 0.078932889, 0.082051372, 0.092808014, 0.102944455, 0.099149421},
                          {}},
        CorrelationHalves{"LsEqualLoadings",
                          "LS",
                          true,
                          109.975044,
                          1118.061169,
                          {0.820805834, 0.418011713, 0.555409308, 0.856532936, 0.820562485, 0.862715478,
                           0.474839341, 0.638719309, 0.814094984, 0.408608980, 0.456108722, 0.402510949},
                          {0.058854543, 0.063885497, 0.058655249, 0.027166663, 0.029267523, 0.026835381,
                           0.061814960, 0.057064050, 0.057872308, 0.095022749, 0.105467720, 0.092800210},
                          {0.820805834, 0.418011713, 0.555409308, 0.856532936, 0.820562485, 0.862715478,
                           0.474839341, 0.638719309, 0.814094984, 0.474846964, 0.498156304, 0.178790121},
                          {0.058854543, 0.063885497, 0.058655249, 0.027166663, 0.029267523, 0.026835381,
                           0.061814960, 0.057064050, 0.057872308, 0.092227316, 0.103791561, 0.100559025},
                          {}},
        CorrelationHalves{"MlWeighted",
                          "ML",
                          false,
                          105.280137,
                          1111.857360,
                          {0.817815990, 0.479217696, 0.550959021, 0.851961767, 0.876138616, 0.869208749,
                           0.578046458, 0.729323898, 0.601206783, 0.397216433, 0.396322360, 0.385959188},
                          {0.081805820, 0.081418408, 0.079474936, 0.029752765, 0.027587278, 0.028186830,
                           0.077007054, 0.074550851, 0.076291981, 0.090268706, 0.105430898, 0.092591622},
                          {0.747128437, 0.358424547, 0.573796574, 0.839973694, 0.851763813, 0.815195088,
                           0.569063116, 0.677767016, 0.743556635, 0.519808117, 0.548412532, 0.172680548},
                          {0.074524012, 0.087583594, 0.076421942, 0.034511291, 0.033588953, 0.036581784,
                           0.073539172, 0.069244085, 0.067881681, 0.090084242, 0.100243842, 0.100925805},
                          {},
                          true},
        CorrelationHalves{"GlsWeighted",
                          "GLS",
                          false,
                          123.796143,
                          2056.693599,
                          {0.842552800, 0.472230655, 0.516953623, 0.903163905, 0.915597664, 0.906555374,
                           0.665812761, 0.739415346, 0.756649029, 0.534109296, 0.540917856, 0.468315764},
                          {0.066584947, 0.070455404, 0.065918483, 0.025114483, 0.023866002, 0.024237457,
                           0.062658400, 0.056359380, 0.059298402, 0.081343783, 0.085073355, 0.074651196},
                          {0.795512949, 0.338575631, 0.628165050, 0.855404723, 0.870063469, 0.822723846,
                           0.704384186, 0.759619374, 0.791678925, 0.566939333, 0.601678236, 0.215582339},
                          {0.064696778, 0.076301996, 0.065427185, 0.032375096, 0.031294038, 0.034740817,
                           0.061270528, 0.054392710, 0.052896427, 0.079473343, 0.082155429, 0.087254859},
                          {},
                          true},
        CorrelationHalves{"LsWeighted",
                          "LS",
                          false,
                          102.908260,
                          1111.857360,
                          {0.927345628, 0.421367270, 0.529598141, 0.856482225, 0.827318354, 0.911010779,
                           0.485710096, 0.632239407, 0.748089439, 0.353104210, 0.427726146, 0.406300144},
                          {0.099787789, 0.090096116, 0.086258046, 0.036033710, 0.038734097, 0.031799513,
                           0.089276804, 0.082935265, 0.082459298, 0.091733005, 0.103471232, 0.092261038},
                          {0.758245051, 0.394159705, 0.545110224, 0.852744940, 0.837041146, 0.816567786,
                           0.488064444, 0.633233634, 0.869235212, 0.520349453, 0.514661316, 0.164489663},
                          {0.077907661, 0.089782607, 0.080926526, 0.039560250, 0.040727738, 0.042361508,
                           0.083343678, 0.078266877, 0.081407087, 0.091654984, 0.102121715, 0.098703841},
                          {},
                          true},
        CorrelationHalves{"MlPairwise",
                          "ML",
                          false,
                          112.018054,
                          1124.077763,
                          {0.854748878, 0.453038174, 0.541620546, 0.858028348, 0.861156064, 0.870135899,
                           0.605395314, 0.745932137, 0.593151755, 0.441235643, 0.376024238, 0.386120401},
                          {0.081305715, 0.080831560, 0.078211337, 0.029428381, 0.029144661, 0.028348881,
                           0.074477620, 0.072239475, 0.074878403, 0.086568967, 0.102714738, 0.091496087},
                          {0.719279183, 0.376738046, 0.569011476, 0.840524417, 0.843311847, 0.807169388,
                           0.551171942, 0.716546264, 0.714502604, 0.526180244, 0.537881082, 0.172430303},
                          {0.076623171, 0.087939786, 0.078258194, 0.035179089, 0.034966352, 0.037895427,
                           0.074859128, 0.069342184, 0.069374484, 0.091900824, 0.103228675, 0.101370030},
                          {},
                          false,
                          true},
        CorrelationHalves{"GlsPairwise",
                          "GLS",
                          false,
                          131.208858,
                          1969.985182,
                          {0.851029035, 0.443824028, 0.509287854, 0.901057629, 0.904333481, 0.907255466,
                           0.673733648, 0.755740164, 0.760224357, 0.570821222, 0.535490764, 0.486300845},
                          {0.066372422, 0.070640998, 0.065783056, 0.025107311, 0.025356546, 0.024435736,
                           0.060682101, 0.054900752, 0.057829961, 0.080056710, 0.084336934, 0.073608973},
                          {0.767072474, 0.364566361, 0.639246611, 0.856498218, 0.867087231, 0.825898838,
                           0.703261510, 0.771538861, 0.788010220, 0.614210318, 0.605705881, 0.244996127},
                          {0.063397614, 0.074183959, 0.064540496, 0.032439403, 0.031891441, 0.035070922,
                           0.062147245, 0.052791275, 0.052992765, 0.078436459, 0.082009788, 0.085571325},
                          {},
                          false,
                          true},
        CorrelationHalves{"LsPairwise",
                          "LS",
                          false,
                          110.055293,
                          1124.077763,
                          {0.938797379, 0.415984983, 0.533164437, 0.866485921, 0.806189253, 0.914489462,
                           0.491628622, 0.624917070, 0.773145892, 0.386959177, 0.434945291, 0.413639932},
                          {0.095094823, 0.089215597, 0.084163327, 0.035389826, 0.041067869, 0.031773537,
                           0.087996563, 0.081624886, 0.080622008, 0.089669630, 0.101159392, 0.090938963},
                          {0.732506880, 0.409782957, 0.537091399, 0.845749028, 0.836356910, 0.808608387,
                           0.464695415, 0.658413541, 0.849199907, 0.527048113, 0.515686314, 0.172133377},
                          {0.079547002, 0.089753768, 0.082535523, 0.040803931, 0.041485172, 0.043649922,
                           0.085069348, 0.078884119, 0.082154996, 0.093143132, 0.104189256, 0.099310358},
                          {},
                          false,
                          true}),
    [](const auto& info) { return std::string(info.param.name); });

// Case-weighted correlations with ROBUST: the robust statistics of
// case-weighted correlations are not built, so the run keeps the note and
// the ML fit of the weighted halves (correlation_groups_reference.py
// ml-weighted: 105.280137 on 48 df), as one group keeps its own.
TEST_F(SeveralGroups, CaseWeightedCorrelationsWithRobustKeepTheNote) {
  std::string text = separate_halves(halves_text());
  for (const char* half : {"hs9_odd", "hs9_even"}) {
    std::istringstream in(slurp(std::string(half) + ".dat"));
    std::string line, data;
    for (int i = 0; std::getline(in, line);)
      if (line.find_first_not_of(' ') != std::string::npos)
        data += line + " " + std::to_string(1.0 + 0.5 * (i++ % 3)) + "\n";
    write(std::string(half) + "_w.dat", data);
    text = edit(text, std::string("'") + half + ".dat'; VARIABLES=9;",
                std::string("'") + half + "_w.dat'; VARIABLES=10; WT=V10;");
  }
  for (int g = 0; g < 2; ++g)
    text = edit(text, " METHOD=ML; MATRIX=RAW;", " MATRIX=RAW;\n METHOD=ML,ROBUST; ANALYSIS=CORRELATION;");
  const auto out = job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_GE(
      find_line(out,
                " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE IN THIS VERSION."),
      0);
  EXPECT_LT(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
  ASSERT_GE(summary, 0);
  expect_chisquare(std::vector<std::string>(out.begin() + summary, out.end()), 105.280137, 48);
}

// The halves as correlation structures with means (ANALYSIS=CM), the
// intercepts equal across the halves (SET = GVV), against
// correlation_means_groups_reference.py (plain python: each group's
// correlation-structure function plus (m_g - a)' W (m_g - a), W = R_g^-1 by
// GLS or Sigma_g^-1 by ML; the shared intercepts a are the
// (n_g - 1) W_g-weighted mean of the halves' means, their standard errors
// from (sum_g (n_g - 1) W_g)^-1; the independence model Sigma_g = I with
// equal intercepts). The chi-square is on 48 + 9 df, the independence
// model's on 72 + 9.
struct SharedIntercepts {
  const char* method;
  double chi, independence;
  std::vector<double> intercepts, se;
  // SE=EXACTOBS: a correlation structure has no exact form, each group's
  // information stays the structure's own, the same standard errors.
  const char* option = "";
};

class SharedInterceptCases : public SeveralGroups, public ::testing::WithParamInterface<SharedIntercepts> {};

TEST_P(SharedInterceptCases, CorrelationsWithEqualIntercepts) {
  const SharedIntercepts& c = GetParam();
  std::string text = halves_text();
  text = edit(text, "MATRIX=RAW;\n GROUPS=2;",
              std::string("MATRIX=RAW;\n ANALYSIS=CM;") + c.option + "\n GROUPS=2;");
  text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;", "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CM;");
  for (int g = 0; g < 2; ++g) text = edit(text, " METHOD=ML;", std::string(" METHOD=") + c.method + ";");
  text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "/CONSTRAINTS\n SET = GVV;\n");
  for (std::size_t at = text.find(" = *F"); at != std::string::npos; at = text.find(" = *F", at + 10))
    text.replace(at, 5, " = *V999 + *F");
  const auto out = job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** SE="), -1);
  const int summary = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
  ASSERT_GE(summary, 0);
  const std::vector<std::string> after(out.begin() + summary, out.end());
  expect_chisquare(after, c.chi, 57);
  const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
  ASSERT_GE(ind, 0);
  const auto null = numbers_of(after[static_cast<std::size_t>(ind)]);
  ASSERT_GE(null.size(), 2u);
  EXPECT_NEAR(null[0], c.independence, 6e-4);
  EXPECT_EQ(null[1], 81);
  const auto blocks = block_values(lines("case.tec"), 2);
  ASSERT_EQ(blocks.size(), 2u);
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[g];
    ASSERT_GE(v.size(), 60u);
    // phi 21, 31, 32, E1..E9, then each variable's intercept and loading.
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(v[12 + 2 * i], c.intercepts[i], 1e-6) << i;
      EXPECT_NEAR(v[42 + 2 * i], c.se[i], 1e-4 * c.se[i]) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedInterceptCases,
    ::testing::Values(SharedIntercepts{"ML",
                                       110.403504,
                                       1123.162903,
                                       {4.934845398, 6.092533499, 2.255102000, 3.056439268, 4.335673848,
                                        2.183301066, 4.186225998, 5.527444845, 5.374324706},
                                       {0.057624497, 0.057702573, 0.057667253, 0.057570879, 0.057580057,
                                        0.057550848, 0.057555454, 0.057418982, 0.057517840}},
                      SharedIntercepts{"GLS",
                                       126.931780,
                                       1936.472800,
                                       {4.925708041, 6.094458688, 2.249943797, 3.061796986, 4.335740205,
                                        2.185094587, 4.192342716, 5.518618401, 5.370019102},
                                       {0.056717772, 0.057294357, 0.057523956, 0.057277957, 0.057410963,
                                        0.057084444, 0.057239223, 0.056714815, 0.057287751}},
                      SharedIntercepts{"ML",
                                       110.403504,
                                       1123.162903,
                                       {4.934845398, 6.092533499, 2.255102000, 3.056439268, 4.335673848,
                                        2.183301066, 4.186225998, 5.527444845, 5.374324706},
                                       {0.057624497, 0.057702573, 0.057667253, 0.057570879, 0.057580057,
                                        0.057550848, 0.057555454, 0.057418982, 0.057517840},
                                       " SE=EXACTOBS;"}),
    [](const auto& info) { return std::string(info.param.method) + (info.param.option[0] ? "Exact" : ""); });

// The halves as correlation structures (unconstrained) by ML, GLS or LS
// and then AGLS (METHOD=AGLS alone fits LS first): each group's residual
// correlations weighted by the inverse of their own distribution-free
// asymptotic covariance, so the joint AGLS fit, a minimum that does not
// depend on the first method's start, is each half's own,
// agls_correlation_reference.py (plain python, run on
// hs9_odd.dat and hs9_even.dat): T = 76.903246 + 77.278345 on 48 df, the
// independence model 2621.408738 + 1334.904339 on 72, and each half's loadings and
// factor correlations with their standard errors. With free intercepts
// (ANALYSIS=CM) each half weights its correlations and means by their
// joint asymptotic covariance, agls_correlation_means_reference.py on each
// half: the correlations' part, the chi-square and the independence model
// are those of the correlations alone (the means' block drops out with the
// intercepts free), and each half has its own intercepts.
class AglsCorrelationHalves : public SeveralGroups,
                              public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(AglsCorrelationHalves, EachHalfIsItsOwnDistributionFreeFit) {
  const bool means = std::get<1>(GetParam());
  const std::string analysis = means ? "CM" : "CORRELATION";
  std::string text = halves_text();
  text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=" + analysis + ";\n GROUPS=2;");
  text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
              "CASES=150; METHOD=ML; MATRIX=RAW;\n ANALYSIS=" + analysis + ";");
  for (int g = 0; g < 2; ++g)
    text = edit(text, " METHOD=ML;", std::string(" METHOD=") + std::get<0>(GetParam()) + ";");
  for (std::size_t k = text.find(" = *F"); means && k != std::string::npos; k = text.find(" = *F", k + 10))
    text.replace(k, 5, " = *V999 + *F");
  text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
  text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
  const auto out = job(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
  ASSERT_GE(summary, 0);
  const std::vector<std::string> after(out.begin() + summary, out.end());
  expect_chisquare(after, 154.181591, 48);
  const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
  ASSERT_GE(ind, 0);
  EXPECT_NEAR(numbers_of(after[static_cast<std::size_t>(ind)]).at(0), 3956.313077, 2e-2);
  // The AGLS pass's blocks follow the first method's in the file.
  const auto tec = lines("case.tec");
  const int agls = find_prefix(tec, "ANALYSIS USING METHOD = AGLS");
  ASSERT_GE(agls, 0);
  const auto blocks = block_values(std::vector<std::string>(tec.begin() + agls, tec.end()), 2);
  ASSERT_EQ(blocks.size(), 2u);
  // Per half: lambda 1..9, phi 21, 31, 32.
  const std::vector<double> est[] = {
      {0.942147157, 0.389723194, 0.531924062, 0.941676442, 0.872201132, 0.909443514, 0.661311613, 0.712644690,
       0.863724777, 0.574995712, 0.527081079, 0.540287604},
      {0.891647269, 0.397535616, 0.683316780, 0.863717912, 0.881413324, 0.864996003, 0.751337022, 0.851754045,
       0.831818146, 0.678546812, 0.677258012, 0.436053832}};
  const std::vector<double> se[] = {
      {0.067151217, 0.059008042, 0.056918442, 0.023907291, 0.019124997, 0.018913091, 0.048113598, 0.039456784,
       0.045975815, 0.062830334, 0.060630513, 0.062426918},
      {0.058324770, 0.050635740, 0.044097100, 0.029610521, 0.025304549, 0.032233268, 0.047294584, 0.041993092,
       0.033856110, 0.066964016, 0.064217142, 0.075348227}};
  const std::vector<double> intercepts[] = {{4.921655985, 5.946819841, 2.347478870, 3.090369689, 4.410368582,
                                             2.251656551, 4.146825671, 5.501418546, 5.442388295},
                                            {4.968757292, 5.945121066, 2.228881201, 3.024996192, 4.357160603,
                                             2.154965585, 4.088394168, 5.397183291, 5.293288128}};
  const std::vector<double> intercept_se[] = {
      {0.082263534, 0.088433653, 0.087190773, 0.087229816, 0.099415578, 0.078245150, 0.083192572, 0.069073077,
       0.075095772},
      {0.084461919, 0.080601661, 0.080601709, 0.079624359, 0.089948712, 0.077658780, 0.081537311, 0.075710572,
       0.072228118}};
  // The file's order: phi 21, 31, 32, E1..E9, then lambda 1..9 (with
  // means each after its intercept).
  const int count = means ? 30 : 21;
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const std::vector<double>& v = blocks[g];
    ASSERT_GE(v.size(), 2u * count);
    for (int k = 0; k < 12; ++k) {
      const int at = k >= 9 ? k - 9 : (means ? 13 + 2 * k : 12 + k);
      EXPECT_NEAR(v[at], est[g][k], 2e-5) << k;
      EXPECT_NEAR(v[count + at], se[g][k], 2e-4 * se[g][k]) << k;
    }
    for (int k = 0; means && k < 9; ++k) {
      EXPECT_NEAR(v[12 + 2 * k], intercepts[g][k], 2e-6) << k;
      EXPECT_NEAR(v[count + 12 + 2 * k], intercept_se[g][k], 1e-6) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FirstMethods, AglsCorrelationHalves,
                         ::testing::Combine(::testing::Values("ML,AGLS", "GLS,AGLS", "LS,AGLS", "AGLS"),
                                            ::testing::Bool()));

// Raw data analysed as correlations: each group's robust switch is its
// own METHOD's (or, not given, the group's before it), not the default the
// first reading of the input gives such data. ML in both groups is the ML
// fit of correlation_groups_reference.py (106.403690 on 48 df); the run's
// robust statistics follow group 1's METHOD, as for covariance structures.
TEST_F(SeveralGroups, EachCorrelationGroupTakesItsOwnRobustSwitch) {
  const struct Case {
    const char* first;
    const char* second;
    bool robust;
  } cases[] = {{"ML", "ML", false}, {"ML", "ML,ROBUST", false}, {"ML,ROBUST", "ML", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    std::string text = halves_text();
    text = edit(text, "MATRIX=RAW;\n GROUPS=2;", "MATRIX=RAW;\n ANALYSIS=CORRELATION;\n GROUPS=2;");
    text = edit(text, "CASES=151; METHOD=ML;", std::string("CASES=151; METHOD=") + c.first + ";");
    text = edit(text, "CASES=150; METHOD=ML; MATRIX=RAW;",
                std::string("CASES=150; METHOD=") + c.second + "; MATRIX=RAW;\n ANALYSIS=CORRELATION;");
    text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
    text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    const auto out = job(text);
    const int refusal =
        find_line(out, " *** ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE IN THIS VERSION.");
    EXPECT_EQ(refusal, -1);
    EXPECT_EQ(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST") >= 0, c.robust);
    EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
    const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
    ASSERT_GE(summary, 0);
    expect_chisquare(std::vector<std::string>(out.begin() + summary, out.end()), 106.403690, 48);
  }
}

// Groups whose methods would need a pass that does not estimate each group
// by its own function end the job with the refusal line and exit status 1,
// before any estimate is printed: an elliptical follow-up asked for by one
// group alone, the elliptical forms of two methods, LS beside another
// method (no ML evaluation of an all-LS solution gives its chi-square), an
// AGLS group beside one whose statistics the AGLS pass would not form by
// its own method (ROBUST; an AGLS group's LS start beside ML). The hs9
// halves under SET = GVF, group 1's METHOD= and group 2's as listed; the
// line is the text the refusal prints.
TEST_F(SeveralGroups, DifferentMethodsInTheGroupsAreRefused) {
  const struct Case {
    const char* first;
    const char* second;
  } cases[] = {{"ELS", "ML"}, {"ML", "ERLS"}, {"EGLS", "ERLS"},        {"LS", "ML"},
               {"GLS", "LS"}, {"ML", "AGLS"}, {"ML,ROBUST", "ML,AGLS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    std::string text = halves_text();
    text = edit(text, "CASES=151; METHOD=ML;", std::string("CASES=151; METHOD=") + c.first + ";");
    text = edit(text, "CASES=150; METHOD=ML;", std::string("CASES=150; METHOD=") + c.second + ";");
    const auto out = job(text, nullptr, 1);
    EXPECT_GE(
        find_line(out,
                  " *** ESTIMATION BY DIFFERENT METHODS IN THE GROUPS IS NOT AVAILABLE IN THIS VERSION."),
        0);
    EXPECT_EQ(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD"), -1);
    EXPECT_EQ(find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS"), -1);
  }
}

// AGLS groups beside groups by GLS or ML: the hs9 halves, one group by
// METHOD=ML,AGLS and the other by ML or GLS alone. The AGLS pass fits the
// AGLS group by its distribution-free weight and the other by its own
// normal-theory function again, T = sum_g (n_g - 1) F_g, the standard
// errors from the summed information, the independence model each group's
// by its own method in closed form, summed. mixed_methods_reference.py
// halves (group 1 ML, group 2 AGLS, no constraint, group 2's factor
// variances at 1: T the sum of each half fitted alone by its method,
// 67.062144 + 72.956882), gvf (the same methods, loadings equal across the
// halves: a joint scoring minimisation of the summed functions) and gvf-gls
// (group 1 AGLS, group 2 GLS, loadings equal); plain python from the
// formulas, starts the independent program's ML estimates. Estimates and
// standard errors of the AGLS blocks of the technical data file (after the
// first pass's) to 1e-4 relative, sorted, in the script's order: loadings,
// group 2's factor variances (gvf), error variances, factor covariances.
TEST_F(SeveralGroups, AglsGroupsBesideNormalTheoryGroupsAreFittedByEachFunction) {
  const struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool equal_loadings;
    double chi;
    int df;
    double independence;
    std::vector<double> est1, se1, est2, se2;
  } cases[] = {
      {"halves",
       "ML",
       "ML,AGLS",
       false,
       140.019025,
       48,
       749.218815,
       {0.990315, 0.565890, 0.668170, 1.040188, 1.167168, 0.979662, 0.683036,
        0.717488, 0.589726, 0.414280, 1.248080, 0.979808, 0.380182, 0.481201,
        0.314463, 0.789347, 0.393459, 0.674289, 0.432122, 0.362233, 0.374908},
       {0.120031, 0.114741, 0.110826, 0.082093, 0.092208, 0.076313, 0.102424,
        0.089510, 0.092162, 0.187479, 0.160025, 0.142870, 0.067200, 0.084808,
        0.057845, 0.123136, 0.098119, 0.100060, 0.087626, 0.103978, 0.091945},
       {0.916004, 0.369167, 0.665392, 0.849719, 1.064638, 0.822085, 0.628249,
        0.814189, 0.765950, 0.276205, 0.692149, 0.687896, 0.367204, 0.342153,
        0.315716, 0.592043, 0.294314, 0.398782, 0.535764, 0.611155, 0.275263},
       {0.101791, 0.073864, 0.062357, 0.085056, 0.071392, 0.087221, 0.081510,
        0.084100, 0.055210, 0.149942, 0.101644, 0.093094, 0.057768, 0.078721,
        0.064167, 0.071381, 0.091854, 0.073297, 0.084168, 0.079954, 0.098602}},
      {"gvf",
       "ML",
       "ML,AGLS",
       true,
       144.400586,
       54,
       749.218815,
       {0.975591, 0.462884, 0.730766, 1.009800, 1.193944, 0.983381, 0.586211,
        0.694250, 0.660852, 0.442949, 1.277629, 0.949638, 0.395721, 0.467526,
        0.310950, 0.858120, 0.435130, 0.611448, 0.427960, 0.420091, 0.392333},
       {0.096299, 0.073952, 0.080218, 0.073242, 0.087491, 0.071972, 0.066509,
        0.069539, 0.068133, 0.144534, 0.155055, 0.135361, 0.064655, 0.084030,
        0.056535, 0.114305, 0.082969, 0.094098, 0.087314, 0.102587, 0.092153},
       {0.975591, 0.462884, 0.730766, 1.009800, 1.193944, 0.983381, 0.586211, 0.694250,
        0.660852, 0.829827, 0.760325, 1.342195, 0.326331, 0.691441, 0.687001, 0.353697,
        0.380307, 0.307753, 0.568911, 0.306157, 0.391930, 0.473131, 0.622334, 0.312123},
       {0.096299, 0.073952, 0.080218, 0.073242, 0.087491, 0.071972, 0.066509, 0.069539,
        0.068133, 0.185422, 0.136337, 0.290391, 0.132671, 0.100906, 0.088933, 0.055320,
        0.062512, 0.063631, 0.072358, 0.088428, 0.071039, 0.100539, 0.148398, 0.112176}},
      {"gvf-gls",
       "ML,AGLS",
       "GLS",
       true,
       121.214763,
       54,
       460.128702,
       {0.898339, 0.397738, 0.610772, 1.071710, 1.149741, 0.985174, 0.681211,
        0.689124, 0.783592, 0.170617, 1.097631, 0.960121, 0.245420, 0.371733,
        0.257911, 0.608699, 0.457202, 0.333841, 0.554961, 0.526576, 0.495765},
       {0.094898, 0.076446, 0.072810, 0.060862, 0.060720, 0.052466, 0.063181,
        0.052409, 0.060587, 0.116824, 0.135756, 0.090241, 0.057944, 0.055732,
        0.041213, 0.088543, 0.056190, 0.077432, 0.071880, 0.074176, 0.070138},
       {0.898339, 0.397738, 0.610772, 1.071710, 1.149741, 0.985174, 0.681211, 0.689124,
        0.783592, 0.783708, 0.740075, 0.932571, 0.470706, 0.863426, 0.674115, 0.353619,
        0.368429, 0.376142, 0.485864, 0.562101, 0.403377, 0.437639, 0.501366, 0.184550},
       {0.094898, 0.076446, 0.072810, 0.060862, 0.060720, 0.052466, 0.063181, 0.052409,
        0.060587, 0.214889, 0.121346, 0.184892, 0.129996, 0.116218, 0.099006, 0.063040,
        0.071852, 0.060483, 0.094356, 0.087368, 0.085493, 0.103390, 0.127512, 0.088465}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = halves_text();
    text = edit(text, "CASES=151; METHOD=ML;", std::string("CASES=151; METHOD=") + c.first + ";");
    text = edit(text, "CASES=150; METHOD=ML;", std::string("CASES=150; METHOD=") + c.second + ";");
    if (!c.equal_loadings) text = separate_halves(text);
    const auto out = job(text);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY DIFFERENT METHODS"), -1);
    const int summary = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(summary, 0);
    const std::vector<std::string> after(out.begin() + summary, out.end());
    expect_chisquare(after, c.chi, c.df);
    const int ind = find_prefix(after, "  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_GE(ind, 0);
    EXPECT_NEAR(numbers_of(after[static_cast<std::size_t>(ind)]).at(0), c.independence, 6e-4);
    const auto blocks = block_values(lines("case.tec"), 4);
    ASSERT_EQ(blocks.size(), 4u);
    const std::vector<double>* est[] = {&c.est1, &c.est2};
    const std::vector<double>* se[] = {&c.se1, &c.se2};
    for (std::size_t g = 0; g < 2; ++g) {
      SCOPED_TRACE(g + 1);
      const std::vector<double>& v = blocks[2 + g];
      const long q = static_cast<long>(est[g]->size());
      ASSERT_GE(v.size(), 2 * static_cast<std::size_t>(q));
      expect_same({v.begin(), v.begin() + q}, *est[g], 1e-4, "estimate");
      expect_same({v.begin() + q, v.begin() + 2 * q}, *se[g], 1e-4, "standard error");
    }
  }
}

// Groups of different variables: group 1 V1-V3 of hs9_odd.dat, group 2
// V4-V7 of hs9_even.dat, each one factor of variance 1 fitted to its
// correlations. Each group's report names its own variables and error
// terms; group 1's loadings are those of a just-identified factor,
// lambda_1 = sqrt(r12 r13 / r23) and its cyclic forms (plain python from
// the correlations of hs9_odd.dat: .685653, .532349, .668116).
TEST_F(SeveralGroups, GroupsOfDifferentVariablesKeepTheirOwnLists) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  auto group = [](const std::string& data, int cases, int first, int last, bool several) {
    std::string t = "/TITLE\n V" + std::to_string(first) + " to V" + std::to_string(last) +
                    "\n/SPECIFICATIONS\n DATA='" + data + "'; VARIABLES=9; CASES=" + std::to_string(cases) +
                    "; METHOD=ML; MATRIX=RAW;\n ANALYSIS=CORRELATION;\n" + (several ? " GROUPS=2;\n" : "") +
                    "/EQUATIONS\n";
    for (int v = first; v <= last; ++v)
      t += " V" + std::to_string(v) + " = *F1 + E" + std::to_string(v) + ";\n";
    return t + "/VARIANCES\n F1 = 1;\n E" + std::to_string(first) + " TO E" + std::to_string(last) +
           " = *;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/PRINT\n DIGITS=6;\n/END\n";
  };
  const auto out = job(group("hs9_odd.dat", 151, 1, 3, true) + group("hs9_even.dat", 150, 4, 7, false));
  const double lambda[3] = {0.6856532261, 0.5323492547, 0.6681155344};
  std::vector<int> at;
  for (int v = 1; v <= 7; ++v) {
    const std::string name = "V" + std::to_string(v);
    const int k = find_prefix(out, "    " + name + "   =" + name + "  =");
    ASSERT_GE(k, 0) << name;
    at.push_back(k);
    EXPECT_NE(out[static_cast<std::size_t>(k)].find(" E" + std::to_string(v)), std::string::npos) << name;
    if (v > 3) continue;
    // "V1   =V1  =          .685653*F1 ...": the coefficient before "*F1".
    const std::string& line = out[static_cast<std::size_t>(k)];
    const auto star = line.find("*F1");
    ASSERT_NE(star, std::string::npos) << name;
    const auto begin = line.rfind(' ', star) + 1;
    EXPECT_NEAR(std::stod(line.substr(begin, star - begin)), lambda[v - 1], 2e-6) << name;
  }
  EXPECT_LT(at[2], at[3]);
  EXPECT_EQ(find_prefix(out, "    V4   =V1"), -1);
}

}  // namespace
}  // namespace zav::testing
