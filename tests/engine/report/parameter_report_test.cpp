// The parameter tables of one estimation, run in-process through the
// one-group phase on the reference cases: every equation coefficient,
// variance and covariance with its standard error and test statistic as
// the independent program's values (z = estimate / se), rounded to the
// printed decimals; the standardized solution against the reference's
// standardized values; the compact and matrix layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../estimation/estimation_fixture.h"
#include "report_fixture.h"

namespace zav::test {
namespace {

const char kHs9Labels[] =
    "VISPERC CUBES   LOZENGESPARCOMP SENCOMP WORDMEANSPEEDADDSPEEDDOTSPEEDCAPVISUAL  TEXTUAL SPEED   ";
const char kPoldemLabels[] =
    "FREEPR60OPPOS60 ELECT60 LEGIS60 FREEPR65OPPOS65 ELECT65 LEGIS65 GNPPC60 ENERGY60LABOR60 IND60   DEM60   "
    "DEM65   ";

struct Case {
  const char* label;
  bool poldem;
  int method;  // 2 GLS, 3 ML
  const char* estimates;
};

const Case kHs9Ml = {"hs9 ML", false, 3, "hs9_cfa_ml.estimates.csv"};
const Case kHs9Gls = {"hs9 GLS", false, 2, "hs9_cfa_gls.estimates.csv"};
const Case kPoldemMl = {"poldem ML", true, 3, "poldem_sem_ml.estimates.csv"};

// Runs the case's method with the group's labels and its /COVARIANCES
// section; `table` is /PRINT TABLE= (0 EQUATION, 1 MATRIX, 2 COMPACT).
// With `zvi` the interface file goes to x.zvi in the run's private folder.
std::unique_ptr<PhaseFixture> run_case(const Case& c, int table = 0, bool zvi = false, bool effects = false) {
  ModelSpec spec = c.poldem ? poldem_model() : hs9_model();
  auto fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  int n = 0;
  std::vector<double> S = c.poldem ? raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n)
                                   : raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
  // Both cases have a /COVARIANCES section.
  fx->run.CTLNAM.SECSET[0][1] |= 1 << (SEC_COVARIANCES - 1);
  fx->prepare(S, n);
  // The variable lists of the group as the reader leaves them.
  BWVarsRecord& b = fx->run.BWVARS;
  for (int i = 0; i < b.NDV; ++i) b.DVLIST[i] = i + 1;
  for (int i = 0; i < b.NE; ++i) b.ELIST[i] = i + 1;
  for (int i = 0; i < b.NIF; ++i) b.IFLIST[i] = i + 1;
  for (int i = 0; i < b.NDF; ++i) b.DFLIST[i] = b.NIF + i + 1;
  for (int i = 0; i < b.ND; ++i) b.DLIST[i] = b.NIF + i + 1;
  fx->a.Labels = c.poldem ? kPoldemLabels : kHs9Labels;
  if (zvi)
    fx->run.units.open(fx->run.IOUNIT.interface, fx->run.units.private_path("x.zvi"), UnitStatus::Unknown);
  fx->run.PRTINF.JTABLE = table;
  fx->run.PRTINF.JEFFCT = effects ? 1 : 0;
  fx->start_values();
  fx->run_methods(c.method, c.method, 1);
  return fx;
}

using testing::rtrim;
std::string field(const std::string& line, int at, int width) {
  if (at >= static_cast<int>(line.size())) return "";
  return line.substr(at, width);
}
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// A printed value against the reference: equal when rounded to d
// decimals, one unit off only within a relative 1E-4 of a boundary.
::testing::AssertionResult printed_as(const std::string& text, double reference, int d) {
  const std::string t = trim(text);
  if (t.empty()) return ::testing::AssertionFailure() << "no number where " << reference << " is due";
  const double v = std::stod(t);
  if (std::fabs(v - reference) <= 0.5 * std::pow(10.0, -d) + 1e-4 * std::fabs(reference))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "printed [" << t << "], reference " << reference;
}

// The reference's standardized values by "kind first second".
std::map<std::string, double> standardized_values(const std::string& file) {
  std::ifstream in(reference_path(file));
  std::map<std::string, double> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f(1);
    for (char ch : line) {
      if (ch == ',')
        f.emplace_back();
      else
        f.back().push_back(ch);
    }
    if (f.size() >= 7) out[f[1] + " " + f[2] + " " + f[3]] = std::stod(f[6]);
  }
  return out;
}

// 8-character label of the case's variable "V5" or "F2".
std::string label_of(const Case& c, const std::string& var) {
  const char* labels = c.poldem ? kPoldemLabels : kHs9Labels;
  const int nv = c.poldem ? 11 : 9;
  const int k = std::stoi(var.substr(1));
  const int entry = var[0] == 'V' ? k - 1 : nv + k - 1;
  return std::string(labels + 8 * entry, 8);
}
std::string name4(std::string s) {
  s.resize(4, ' ');
  return s;
}

// The first equation line of `var` at or after `from`: label, "=", name, "=".
int equation_line(const std::vector<std::string>& lines, const Case& c, const std::string& var, int from) {
  return testing::find_prefix(lines, " " + label_of(c, var) + "=" + name4(var) + "=", from);
}

// Equation layout of the report: integer width p, d = 3 decimals, term k
// with its field at 17 + k T and its predictor's name after the star.
constexpr int kDecimals = 3;

struct TermAt {
  int c = -1;
  bool free = false;
};
TermAt find_term(const std::string& line, const std::string& predictor, int p) {
  const int T = p + kDecimals + 9;
  for (int c = 17; c + p + kDecimals + 6 <= static_cast<int>(line.size()) + 4; c += T) {
    const int s = c + p + kDecimals + 1;
    if (rtrim(field(line, s + 1, 4)) == predictor) return {c, field(line, s, 1) == "*"};
  }
  return {};
}

// Every path of the reference in the equations' section starting at line
// `from`, with its standard error and statistic below it.
void expect_paths(const std::vector<std::string>& lines, const Case& c, int from, int p) {
  int checked = 0;
  for (const auto& r : reference_estimates(c.estimates)) {
    if (r.kind != "path") continue;
    SCOPED_TRACE(r.first + " on " + r.second);
    const int L = equation_line(lines, c, r.first, from);
    ASSERT_GE(L, 0);
    const TermAt t = find_term(lines[L], r.second, p);
    ASSERT_GE(t.c, 0) << lines[L];
    const int w = p + kDecimals + 1;
    EXPECT_TRUE(printed_as(field(lines[L], t.c, w), r.estimate, kDecimals));
    EXPECT_TRUE(t.free);
    EXPECT_TRUE(printed_as(field(lines[L + 1], t.c, w), r.se, kDecimals));
    const double z = r.estimate / r.se;
    EXPECT_TRUE(printed_as(field(lines[L + 2], t.c, w), z, kDecimals));
    EXPECT_EQ(field(lines[L + 2], t.c + w, 1), std::fabs(z) > 1.96 ? "@" : " ");
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Independent-variable label of a variance/covariance table: name, "-",
// and the variable's label (an E or D carries that of its dependent
// variable).
std::string serlab(const Case& c, const std::string& var) {
  const std::string of = var[0] == 'E' ? "V" + var.substr(1) : var[0] == 'D' ? "F" + var.substr(1) : var;
  return name4(var) + "-" + label_of(c, of);
}

// The entry of (first, second) in the table starting at line `from`: the
// line whose kind column starting at t holds the label of the first
// variable, with the label of the second below it for a covariance.
int table_entry(const std::vector<std::string>& lines, const Case& c, const std::string& first,
                const std::string& second, int from, int& t) {
  for (int k = from; k + 1 < static_cast<int>(lines.size()); ++k)
    for (int col : {1, 34}) {
      if (field(lines[k], col, 13) != serlab(c, first)) continue;
      if (first != second && field(lines[k + 1], col, 13) != serlab(c, second)) continue;
      t = col;
      return k;
    }
  return -1;
}

void expect_table_value(const std::vector<std::string>& lines, int k, int t, int p, double est, double se) {
  const int u = t + 14, w = p + kDecimals + 1, c = u + 15 - kDecimals - p;
  EXPECT_TRUE(printed_as(field(lines[k], c, w), est, kDecimals)) << lines[k];
  EXPECT_EQ(field(lines[k], u + 16, 1), "*");
  EXPECT_TRUE(printed_as(field(lines[k + 1], c, w), se, kDecimals)) << lines[k + 1];
  EXPECT_TRUE(printed_as(field(lines[k + 2], c, w), est / se, kDecimals)) << lines[k + 2];
}

// Every free variance and covariance of the reference in its table. The
// covariance (a, b) stands under the later variable of the list.
void expect_variances(const std::vector<std::string>& lines, const Case& c, int p) {
  const int var = testing::find_line(lines, "  VARIANCES OF INDEPENDENT VARIABLES");
  const int cov = testing::find_line(lines, "  COVARIANCES AMONG INDEPENDENT VARIABLES");
  ASSERT_GE(var, 0);
  ASSERT_GE(cov, var);
  int checked = 0;
  for (const auto& r : reference_estimates(c.estimates)) {
    if (r.kind != "variance" && r.kind != "covariance") continue;
    SCOPED_TRACE(r.kind + " " + r.first + " " + r.second);
    int t = 0;
    const int k = r.kind == "variance" ? table_entry(lines, c, r.first, r.first, var, t)
                                       : table_entry(lines, c, r.second, r.first, cov, t);
    ASSERT_GE(k, 0);
    if (r.kind == "variance") {
      ASSERT_LT(k, cov);
    }
    expect_table_value(lines, k, t, p, r.estimate, r.se);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(ParameterReport, Hs9MeasurementEquationsAsTheReference) {
  auto fx = run_case(kHs9Ml);
  ASSERT_EQ(fx->run.NERR, 0);
  const auto lines = fx->lr.lines();
  const int head =
      testing::find_line(lines, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
  ASSERT_GE(head, 0);
  EXPECT_EQ(lines[head + 1], "  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @.");
  const int v1 = equation_line(lines, kHs9Ml, "V1", head);
  ASSERT_GE(v1, 0);
  EXPECT_EQ(rtrim(lines[v1]), " VISPERC =V1  =    .901*F1    + 1.000 E1");
  EXPECT_EQ(rtrim(lines[v1 + 1]), std::string(19, ' ') + ".081");
  EXPECT_EQ(rtrim(lines[v1 + 2]), std::string(17, ' ') + "11.109@");
  const int v5 = equation_line(lines, kHs9Ml, "V5", head);
  ASSERT_GE(v5, 0);
  EXPECT_NE(lines[v5].find("1.103*F2"), std::string::npos);
  EXPECT_EQ(trim(lines[v5 + 1]), ".063");
  EXPECT_EQ(trim(lines[v5 + 2]), "17.547@");
  expect_paths(lines, kHs9Ml, head, 2);
  // No dependent F's: no construct equations.
  EXPECT_EQ(testing::find_prefix(lines, "  CONSTRUCT EQUATIONS"), -1);
}

TEST(ParameterReport, Hs9VariancesAndCovariancesAsTheReference) {
  auto fx = run_case(kHs9Ml);
  const auto lines = fx->lr.lines();
  expect_variances(lines, kHs9Ml, 2);
  const int var = testing::find_line(lines, "  VARIANCES OF INDEPENDENT VARIABLES");
  const int e1 = testing::find_prefix(lines, " E1  -VISPERC", var);
  ASSERT_GE(e1, 0);
  EXPECT_EQ(lines[e1].substr(0, 33), " E1  -VISPERC" + std::string(14, ' ') + ".551*I");
  EXPECT_EQ(lines[e1 + 1].substr(0, 33), std::string(27, ' ') + ".114 I");
  EXPECT_EQ(lines[e1 + 2].substr(0, 33), std::string(26, ' ') + "4.825@I");
  // The factor variances are fixed at 1: no star.
  const int f1 = testing::find_prefix(lines, std::string(32, ' ') + "I F1  -VISUAL", var);
  ASSERT_GE(f1, 0);
  EXPECT_EQ(lines[f1].substr(58, 7), " 1.000 ");
  const int cov = testing::find_line(lines, "  COVARIANCES AMONG INDEPENDENT VARIABLES");
  const int f2 = testing::find_prefix(lines, std::string(32, ' ') + "I F2  -TEXTUAL", cov);
  ASSERT_GE(f2, 0);
  EXPECT_EQ(rtrim(lines[f2].substr(32)), "I F2  -TEXTUAL" + std::string(14, ' ') + ".459*I");
  EXPECT_EQ(rtrim(lines[f2 + 1].substr(32)), "I F1  -VISUAL" + std::string(15, ' ') + ".064 I");
  EXPECT_EQ(rtrim(lines[f2 + 2].substr(32)), "I" + std::string(26, ' ') + "7.177@I");
}

TEST(ParameterReport, Hs9StandardizedSolution) {
  auto fx = run_case(kHs9Ml);
  const auto lines = fx->lr.lines();
  const int head = testing::find_line(lines, "  STANDARDIZED SOLUTION:" + std::string(46, ' ') + "R-SQUARED");
  ASSERT_GE(head, 0);
  const int v1 = equation_line(lines, kHs9Ml, "V1", head);
  ASSERT_GE(v1, 0);
  EXPECT_EQ(lines[v1].substr(0, 40), " VISPERC =V1  =   .772*F1    + .636 E1  ");
  // Standardized loading, error coefficient sqrt(standardized error
  // variance) and R-squared 1 - that variance, with p = 1.
  auto ref = standardized_values(kHs9Ml.estimates);
  for (int v = 1; v <= 9; ++v) {
    const std::string V = var_name("V", v), F = var_name("F", (v - 1) / 3 + 1), E = var_name("E", v);
    SCOPED_TRACE(V);
    const double loading = ref["path " + V + " " + F], error = ref["variance " + E + " " + E];
    ASSERT_GT(loading, 0.0);
    const int L = equation_line(lines, kHs9Ml, V, head);
    ASSERT_GE(L, 0);
    ASSERT_EQ(lines[L].size(), 80u);
    EXPECT_TRUE(printed_as(lines[L].substr(17, 5), loading, 3));
    EXPECT_EQ(lines[L].substr(22, 3), "*" + name4(F).substr(0, 2));
    EXPECT_TRUE(printed_as(lines[L].substr(30, 5), std::sqrt(error), 3));
    EXPECT_TRUE(printed_as(lines[L].substr(75, 4), 1.0 - error, 3));
  }
  EXPECT_EQ(testing::find_line(lines, " ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS:"), -1);
  EXPECT_TRUE(testing::in_order(lines, {"  CORRELATIONS AMONG INDEPENDENT VARIABLES",
                                        std::string(27, ' ') + "E N D    O F    M E T H O D"}));
}

TEST(ParameterReport, CompactAndMatrixLayouts) {
  {
    auto fx = run_case(kHs9Ml, 2);
    const auto lines = fx->lr.lines();
    const int header =
        testing::find_prefix(lines, " DEP.VAR.      PREDICTOR   B      BETA   S.E.    Z    SQUARED");
    ASSERT_GE(header, 0);
    EXPECT_EQ(rtrim(lines[header]), " DEP.VAR.      PREDICTOR   B      BETA   S.E.    Z    SQUARED");
    const int v1 = testing::find_prefix(lines, " V1  (VISPERC )");
    ASSERT_GE(v1, 0);
    EXPECT_EQ(rtrim(lines[v1]).size(), 61u);
    EXPECT_EQ(lines[v1].substr(57, 4), ".596");
    EXPECT_EQ(rtrim(lines[v1 + 1]), "           F1  (VISUAL  )  .901*   .772  .081  11.109@");
    // No equation-form tables in this layout.
    EXPECT_EQ(testing::find_line(lines, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS"),
              -1);
  }
  {
    auto fx = run_case(kHs9Ml, 1);
    const auto lines = fx->lr.lines();
    EXPECT_TRUE(testing::in_order(
        lines, {"  MEASUREMENT AND CONSTRUCT EQUATIONS IN MATRIX FORM WITH STANDARD ERRORS AND",
                "  TEST STATISTICS.  STATISTICS SIGNIFICANT AT THE 5% LEVEL ARE MARKED WITH @."}));
    const int row = testing::find_prefix(lines, " VISPERC     .901*");
    ASSERT_GE(row, 0);
    const std::size_t at = lines[row].find(".901");
    EXPECT_EQ(field(lines[row + 1], static_cast<int>(at), 4), ".081");
    EXPECT_EQ(field(lines[row + 2], static_cast<int>(at) - 2, 7), "11.109@");
    EXPECT_GE(testing::find_prefix(
                  lines, "  VARIANCE/COVARIANCE MATRIX OF INDEPENDENT VARIABLES WITH STANDARD ERRORS AND"),
              row);
    // The standardized solution follows in equation form.
    EXPECT_GE(testing::find_line(lines, "  STANDARDIZED SOLUTION:" + std::string(46, ' ') + "R-SQUARED"),
              row);
  }
}

TEST(ParameterReport, GlsAndConstructEquationsAsTheReference) {
  {
    auto fx = run_case(kHs9Gls);
    ASSERT_EQ(fx->run.NERR, 0);
    const auto lines = fx->lr.lines();
    EXPECT_GE(testing::find_line(lines, "  GENERALIZED LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)"),
              0);
    const int head =
        testing::find_line(lines, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
    ASSERT_GE(head, 0);
    const int v1 = equation_line(lines, kHs9Gls, "V1", head);
    ASSERT_GE(v1, 0);
    EXPECT_EQ(rtrim(lines[v1]), " VISPERC =V1  =    .782*F1    + 1.000 E1");
    EXPECT_EQ(trim(lines[v1 + 1]), ".082");
    EXPECT_EQ(trim(lines[v1 + 2]), "9.504@");
    expect_paths(lines, kHs9Gls, head, 2);
    expect_variances(lines, kHs9Gls, 2);
  }
  {
    auto fx = run_case(kPoldemMl);
    ASSERT_EQ(fx->run.NERR, 0);
    const auto lines = fx->lr.lines();
    const int head =
        testing::find_line(lines, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS");
    const int construct =
        testing::find_line(lines, "  CONSTRUCT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS ");
    ASSERT_GE(head, 0);
    ASSERT_GT(construct, head);
    const int f2 = equation_line(lines, kPoldemMl, "F2", construct);
    ASSERT_GE(f2, 0);
    EXPECT_EQ(rtrim(lines[f2]), " DEM60   =F2  =   1.483*F1    + 1.000 D2");
    EXPECT_EQ(trim(lines[f2 + 1]), ".402");
    EXPECT_EQ(trim(lines[f2 + 2]), "3.691@");
    const int f3 = equation_line(lines, kPoldemMl, "F3", construct);
    ASSERT_GE(f3, 0);
    EXPECT_EQ(rtrim(lines[f3]), " DEM65   =F3  =    .837*F2    +  .572*F1    + 1.000 D3");
    EXPECT_EQ(rtrim(lines[f3 + 1]), std::string(19, ' ') + ".099" + std::string(10, ' ') + ".223");
    EXPECT_EQ(rtrim(lines[f3 + 2]), std::string(18, ' ') + "8.457@" + std::string(8, ' ') + "2.569@");
    // All 31 parameters: the paths in their sections, the rest in the tables.
    expect_paths(lines, kPoldemMl, head, 2);
    expect_variances(lines, kPoldemMl, 2);
  }
}

// hs9's residuals: S from the raw data, Sigma = L Phi L' + Theta from the
// reference estimates, both computed here.
TEST(ParameterReport, Hs9Residuals) {
  int n = 0;
  const std::vector<double> S = raw_covariance("hs9.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9}, n);
  double L[9] = {}, theta[9] = {}, phi[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const auto& r : reference_estimates(kHs9Ml.estimates)) {
    if (r.kind == "path") L[std::stoi(r.first.substr(1)) - 1] = r.estimate;
    if (r.kind == "variance") theta[std::stoi(r.first.substr(1)) - 1] = r.estimate;
    if (r.kind == "covariance") {
      const int a = std::stoi(r.first.substr(1)) - 1, b = std::stoi(r.second.substr(1)) - 1;
      phi[a][b] = phi[b][a] = r.estimate;
    }
  }
  auto packed = [](int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; };
  struct Residual {
    int i, j;
    double value;
  };
  std::vector<Residual> standardized;
  double cov_all = 0.0, cov_off = 0.0, std_all = 0.0, std_off = 0.0;
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= i; ++j) {
      const double sigma =
          L[i - 1] * L[j - 1] * phi[(i - 1) / 3][(j - 1) / 3] + (i == j ? theta[i - 1] : 0.0);
      const double r = S[packed(i, j)] - sigma;
      const double z = r / std::sqrt(S[packed(i, i)] * S[packed(j, j)]);
      standardized.push_back({i, j, z});
      cov_all += std::fabs(r) / 45.0;
      std_all += std::fabs(z) / 45.0;
      if (i != j) {
        cov_off += std::fabs(r) / 36.0;
        std_off += std::fabs(z) / 36.0;
      }
    }
  std::sort(standardized.begin(), standardized.end(),
            [](const Residual& a, const Residual& b) { return std::fabs(a.value) > std::fabs(b.value); });

  auto fx = run_case(kHs9Ml, 0, true);
  const auto lines = fx->lr.lines();
  auto value_after = [&](const std::string& text, int from) -> std::pair<int, std::string> {
    for (int k = from; k < static_cast<int>(lines.size()); ++k)
      if (lines[k].rfind(std::string(8, ' ') + text, 0) == 0) return {k, lines[k].substr(8 + text.size())};
    return {-1, ""};
  };
  const int cov = testing::find_line(lines, "  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :");
  const int std = testing::find_line(lines, "  STANDARDIZED RESIDUAL MATRIX:");
  ASSERT_GE(cov, 0);
  ASSERT_GT(std, cov);
  struct Average {
    const char* text;
    int from;
    double value;
  };
  const Average averages[] = {
      {"                          AVERAGE ABSOLUTE RESIDUAL =", cov, cov_all},
      {"             AVERAGE OFF-DIAGONAL ABSOLUTE RESIDUAL =", cov, cov_off},
      {"             AVERAGE ABSOLUTE STANDARDIZED RESIDUAL =", std, std_all},
      {"AVERAGE OFF-DIAGONAL ABSOLUTE STANDARDIZED RESIDUAL =", std, std_off},
  };
  for (const Average& a : averages) {
    SCOPED_TRACE(a.text);
    const auto [k, text] = value_after(a.text, a.from);
    ASSERT_GE(k, 0);
    EXPECT_EQ(text.size(), 15u);
    EXPECT_TRUE(printed_as(text, a.value, 4));
  }
  EXPECT_TRUE(printed_as(value_after(averages[2].text, std).second, 0.0448, 4));
  EXPECT_TRUE(printed_as(value_after(averages[3].text, std).second, 0.0560, 4));
  EXPECT_TRUE(printed_as(value_after(averages[0].text, cov).second, 0.0562, 4));
  EXPECT_TRUE(printed_as(value_after(averages[1].text, cov).second, 0.0702, 4));
  // The largest three: printed pairs and values.
  const int large = testing::find_line(lines, "  LARGEST STANDARDIZED RESIDUALS:");
  ASSERT_GE(large, 0);
  EXPECT_TRUE(
      testing::in_order(lines, {"      NO.    PARAMETER   ESTIMATE      NO.    PARAMETER   ESTIMATE"}));
  const char* rows[3] = {"       1     V7,  V2       -0.189", "       2     V5,  V3       -0.151",
                         "       3     V9,  V1        0.149"};
  for (int k = 0; k < 3; ++k) {
    const std::string& l = lines[large + 4 + k];
    EXPECT_EQ(l.substr(0, 33), rows[k]);
    EXPECT_EQ(l.substr(13, 2), var_name("V", standardized[k].i).substr(0, 2));
    EXPECT_TRUE(printed_as(l.substr(22, 11), standardized[k].value, 3));
  }
  fx->run.units.flush(fx->run.IOUNIT.interface);
  const auto zvi = testing::read_lines(fx->run.units.private_path("x.zvi"));
  const int cells = testing::find_line(zvi, ">PARAMETERS FOR LARGEST RESIDUALS");
  ASSERT_GE(cells, 0);
  EXPECT_EQ(zvi[cells + 2].substr(0, 8), "V7, V2  ");
  EXPECT_GE(testing::find_line(lines, "  DISTRIBUTION OF STANDARDIZED RESIDUALS"), large);
}

// poldem with EFFECT=YES: the indirect effect of F1 on F3 (1.241782, SE
// 0.357815) and its total effect (1.814118, SE 0.376104), by the delta
// method on the reference estimates and their information matrix.
TEST(ParameterReport, PoldemEffects) {
  auto fx = run_case(kPoldemMl, 0, false, true);
  ASSERT_EQ(fx->run.NERR, 0);
  const auto lines = fx->lr.lines();
  const int head = testing::find_line(lines, "  DECOMPOSITION OF EFFECTS WITH NONSTANDARDIZED VALUES");
  ASSERT_GE(head, 0);
  const int indirect = testing::find_line(lines, "  PARAMETER INDIRECT EFFECTS", head);
  ASSERT_GT(indirect, head);
  const int total = equation_line(lines, kPoldemMl, "F3", head);
  ASSERT_GE(total, 0);
  ASSERT_LT(total, indirect);
  const TermAt t = find_term(lines[total], "F1", 2);
  ASSERT_GE(t.c, 0) << lines[total];
  EXPECT_EQ(field(lines[total], t.c, 7), " 1.814*");
  EXPECT_EQ(trim(field(lines[total + 1], t.c, 6)), ".376");
  EXPECT_EQ(trim(field(lines[total + 2], t.c, 7)), "4.823@");
  const int f3 = equation_line(lines, kPoldemMl, "F3", indirect);
  ASSERT_GE(f3, 0);
  EXPECT_EQ(rtrim(lines[f3]), " DEM65   =F3  =   1.242*F1    +  .837 D2");
  EXPECT_EQ(trim(lines[f3 + 1].substr(0, 24)), ".358");
  EXPECT_EQ(trim(lines[f3 + 2].substr(0, 24)), "3.470@");
}

// poldem with PARAMETERS=YES: the correlation of the F3,F2 (31) and F2,F1
// (23) estimates is -0.0683 at the reference estimates (delta method on
// the reference information matrix), in the sign of the printed B.
TEST(ParameterReport, CorrelationsOfEstimatesInThePrintedSign) {
  ModelSpec spec = poldem_model();
  auto fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  int n = 0;
  fx->prepare(raw_covariance("poldem.dat", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, n), n);
  fx->run.PRTINF.JPARA = 1;
  fx->run.units.open(fx->run.IOUNIT.interface, fx->run.units.private_path("x.zvi"), UnitStatus::Unknown);
  fx->start_values();
  fx->run_methods(3, 3, 1);
  ASSERT_EQ(fx->run.NERR, 0);
  const auto lines = fx->lr.lines();
  EXPECT_GE(testing::find_line(lines, "  CORRELATIONS OF PARAMETER ESTIMATES"), 0);
  fx->run.units.flush(fx->run.IOUNIT.interface);
  const auto zvi = testing::read_lines(fx->run.units.private_path("x.zvi"));
  const int k = testing::find_line(zvi, ">CORRELATIONS OF PARAMETER ESTIMATES");
  ASSERT_GE(k, 0);
  EXPECT_EQ(zvi[k + 1], "D" + std::string(14, ' ') + "1     496");
  std::vector<double> v;
  for (int line = k + 2; line < static_cast<int>(zvi.size()) && zvi[line][0] != '>'; ++line)
    for (std::size_t at = 0; at + 13 <= zvi[line].size() + 1; at += 14)
      v.push_back(std::stod(zvi[line].substr(at, 13)));
  ASSERT_EQ(v.size(), 496u);
  EXPECT_NEAR(v[487], -0.0683, 0.001);

  EXPECT_NEAR(v[495], 1.0, 1e-12);
}

}  // namespace
}  // namespace zav::test
