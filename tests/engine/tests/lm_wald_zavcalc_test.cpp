// The Lagrange multiplier and Wald tests of whole runs: small cases worked
// by hand (IND2, EQ2) and the hs9 and poldem reference cases, whose
// modification indices, expected changes and stepwise statistics come
// from an independent SEM program (tests/data/reference/, scaled with
// N - 1 as the engine's CHIMUL).
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../categorical/lm_tables.h"
#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

const std::string kCases = std::string(ZAV_TEST_SOURCE_DIR) + "/cases/";
const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// `text` with `insert` put before its line that starts with `before`.
std::string with_section(std::string text, const std::string& before, const std::string& insert) {
  const std::size_t at = text.find("\n" + before);
  return text.insert(at + 1, insert);
}

std::vector<std::vector<std::string>> csv(const std::string& name) {
  std::ifstream in(kReference + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, ',');) cells.push_back(c);
    rows.push_back(cells);
  }
  return rows;
}

int find_trimmed(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int k = std::max(from, 0); k < static_cast<int>(lines.size()); ++k)
    if (rtrim(lines[k]) == rtrim(text)) return k;
  return -1;
}

// The fields of a table line, split at blanks.
std::vector<std::string> fields(const std::string& line) {
  std::stringstream ss(line);
  std::vector<std::string> out;
  for (std::string w; ss >> w;) out.push_back(w);
  return out;
}

// A printed value with 3 decimals against a reference value: one unit of
// the last place is allowed only near a rounding boundary.
::testing::AssertionResult agrees3(double printed, double reference) {
  const double diff = std::fabs(printed - reference);
  if (diff <= 0.0005 + 1e-4 * std::fabs(reference) + 1e-12) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << printed << " vs " << reference;
}

class LmWald : public Zavcalc {
 public:
  std::vector<std::string> run_case(const std::string& job, const std::vector<std::string>& data = {}) {
    for (const std::string& d : data) write(d, slurp(kReference + d));
    return run_job(job);
  }
  // The odd- and even-numbered cases of hs9_miss7.dat as hs9_miss7_odd.dat
  // and hs9_miss7_even.dat.
  void write_miss7_halves() {
    std::stringstream cases(slurp(kReference + "hs9_miss7.dat"));
    std::string odd, even, line;
    for (int k = 0; std::getline(cases, line); ++k) (k % 2 == 0 ? odd : even) += line + "\n";
    write("hs9_miss7_odd.dat", odd);
    write("hs9_miss7_even.dat", even);
  }
};

// IND2: S = [2, .5; .5, 1], n = 100. The score test of the covariance is
// n r^2 = 100 x .125 = 12.5 with change .5 and standardized change
// .5 / sqrt(2); the model's chi-square equals the independence chi-square
// -n ln(1 - r^2) = 13.353139 on 1 df, so the predicted CFI is
// 1 - (13.353139 - 12.5) / 12.353139 and d' = 0 gives RMSEA 99.999.
TEST_F(LmWald, UnivariateAndStepwiseTestOfOneCovariance) {
  const auto l = run_case(slurp(kCases + "ind2.zav"));
  EXPECT_GE(find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"), 0);
  EXPECT_GE(find_trimmed(l, "  ORDERED UNIVARIATE TEST STATISTICS:"), 0);
  EXPECT_GE(
      find_trimmed(l, "   NO  CODE   PARAMETER     SQUARE  PROB.  PROB.   CHANGE   CHANGE  RMSEA   CFI"), 0);
  EXPECT_GE(
      find_trimmed(l, "    1  2  1       V2,V1     12.500  0.000  0.000    0.500    0.354 99.999 0.931"), 0);
  EXPECT_GE(find_trimmed(l, " *** NOTE *** IF PREDICTED RMSEA COULD NOT BE CALCULATED, 99.999 IS PRINTED."),
            0);
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
  ASSERT_GE(stage, 0);
  EXPECT_GE(find_trimmed(l, "      CUMULATIVE MULTIVARIATE STATISTICS      UNIVARIATE INCREMENT", stage), 0);
  // One step; the model's one degree of freedom is used up (code 9).
  const int step =
      find_trimmed(l, "    1       V2,V1     12.500     1 0.000   12.500 0.000     1 0.000 99.999 0.931");
  EXPECT_GT(step, stage);
  EXPECT_LT(find_trimmed(l, "    2", step), 0);
  const int need = find_prefix(l, "  LAGRANGIAN MULTIPLIER TEST REQUIRED ");
  ASSERT_GE(need, 0);
  EXPECT_EQ(rtrim(l[need + 1]), "  PROGRAM ALLOCATES  2000000 WORDS.");
}

TEST_F(LmWald, InterfaceFileTables) {
  std::string job = slurp(kCases + "ind2.zav");
  job = with_section(job, "/LMTEST", "/PRINT\n ZVI;\n");
  const auto l = run_case(job);
  const auto z = lines("x.zvi");
  const int t = find_trimmed(z, ">LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)");
  ASSERT_GE(t, 0) << "files: " << ::testing::PrintToString(files());
  EXPECT_EQ(z[t + 1], "C132          -1       1");
  EXPECT_GT(find_trimmed(z, ">MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1"), t);
}

// EQ2: S = [3, 1; 1, 2] with phi11 = phi22: phi = 2.5, c = 1 and the score
// test n ((s11 - s22)/2)^2 / (phi^2 - c^2) = 100 x .25 / 5.25 = 4.761905,
// pchisq upper 0.029096; the LR statistic is 4.879016. The interface
// file carries the table under its name.
TEST_F(LmWald, TestOfAnEqualityConstraint) {
  const auto l = run_case(with_section(slurp(kCases + "eq2.zav"), "/LMTEST", "/PRINT\n ZVI;\n"));
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =        4.879 BASED ON       1 DEGREES OF FREEDOM"), 0);
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0);
  EXPECT_GE(find_trimmed(l, "  CONSTRAINTS TO BE RELEASED ARE:", t), 0);
  EXPECT_GE(find_trimmed(l, "          CONSTR:    1   (V1,V1)-(V2,V2)=0;", t), 0);
  EXPECT_GE(find_trimmed(l, "   NO    CONSTRAINT    CHI-SQUARE   PROBABILITY   CHANGE", t), 0);
  EXPECT_GE(find_prefix(l, "    1    CONSTR:    1       4.762       0.029", t), 0);
  EXPECT_GE(
      find_trimmed(l, "  STEP  PARAMETER   CHI-SQUARE  D.F.  PROBABILITY       CHI-SQUARE  PROBABILITY", t),
      0);
  EXPECT_GE(
      find_trimmed(l, "    1  CONSTR:    1     4.762      1      0.029             4.762       0.029", t), 0);
  EXPECT_GE(find_trimmed(l, "  *** THERE IS NO FIXED PARAMETER IN THIS MODEL", t), 0);
  const auto z = lines("x.zvi");
  const int zt = find_trimmed(z, ">LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(zt, 0);
  EXPECT_EQ(z[static_cast<std::size_t>(zt + 1)], "C132          -1       1");
}

// EQ2 by LS: the same estimates; the multipliers' covariance is the LS
// sandwich at Sigma-hat. By hand (parameters phi11, phi21, phi22):
// H = 1/2 tr(dS_a dS_b) = diag(.5, 1, .5), C = (1, 0, -1), P =
// (C H^-1 C')^-1 C H^-1 = (.5, 0, -.5), g = 1/2 tr(dS (S - Sigma)) =
// (.25, 0, -.25), lambda = P g = .25; M = 1/2 tr(Sigma dS_a Sigma dS_b)
// has M11 = M33 = 3.125, M13 = .5, so P M P' = 1.3125 and n lambda^2 /
// 1.3125 = 4.761905 (p 0.029096), the score test of the ML run. The
// sandwich at S would give 4.545455. The change is lambda / 1.3125.
TEST_F(LmWald, TestOfAnEqualityConstraintByLeastSquares) {
  std::string job = slurp(kCases + "eq2.zav");
  job.replace(job.find("METHOD=ML"), 9, "METHOD=LS");
  const auto l = run_case(job);
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0);
  EXPECT_GE(find_trimmed(l, "    1    CONSTR:    1       4.762       0.029      0.190", t), 0)
      << ::testing::PrintToString(l);
  EXPECT_GE(
      find_trimmed(l, "    1  CONSTR:    1     4.762      1      0.029             4.762       0.029", t), 0);
  for (const std::string& line : l) EXPECT_EQ(line.find("NOT TESTED"), std::string::npos) << line;
}

// The LM rows of a run: pair "V1,F2" -> the seven numbers of its row and
// its code.
struct LmRow {
  int rank = 0, stage = 0, set = 0;
  double chi = 0, prob = 0, hancock = 0, change = 0, standardized = 0, rmsea = 0, cfi = 0;
};
std::map<std::string, LmRow> lm_rows(const std::vector<std::string>& l, int from = 0) {
  std::map<std::string, LmRow> rows;
  const int head = find_trimmed(
      l, "   --  ----   ---------     ------  -----  -----   ------  -------  -----------", from);
  if (head < 0) return rows;
  for (int k = head + 1; k < static_cast<int>(l.size()); ++k) {
    const auto f = fields(l[k]);
    if (f.size() != 11) break;
    LmRow r;
    r.rank = std::stoi(f[0]);
    r.stage = std::stoi(f[1]);
    r.set = std::stoi(f[2]);
    r.chi = std::stod(f[4]);
    r.prob = std::stod(f[5]);
    r.hancock = std::stod(f[6]);
    r.change = std::stod(f[7]);
    r.standardized = std::stod(f[8]);
    r.rmsea = std::stod(f[9]);
    r.cfi = std::stod(f[10]);
    rows[f[3]] = r;
  }
  return rows;
}

// The rows in the printed order: numbered 1, 2, ..., their chi-squares
// never rising.
void expect_ordered_by_chi_square(const std::map<std::string, LmRow>& rows) {
  std::vector<std::pair<int, double>> order;
  for (const auto& [pair, r] : rows) order.emplace_back(r.rank, r.chi);
  std::sort(order.begin(), order.end());
  for (std::size_t k = 0; k < order.size(); ++k) {
    EXPECT_EQ(order[k].first, static_cast<int>(k) + 1);
    if (k > 0) {
      EXPECT_LE(order[k].second, order[k - 1].second) << "row " << k + 1;
    }
  }
}

// A candidate's predicted RMSEA and CFI by their closed forms from the
// model's chi-square T on d degrees of freedom, the baseline's B = T0 -
// d0 and n: freeing it leaves T' = T - mi on d' = d - 1, RMSEA
// sqrt((T'/d' - 1)/n) (99.999 where T' < d') and CFI 1 - (T' - d')/B
// held in [0, 1].
void expect_predicted_fit(const LmRow& r, double mi, double T, int d, double B, double n) {
  const double Tp = T - mi, dp = d - 1.0;
  const double rmsea2 = (Tp / dp - 1.0) / n;
  EXPECT_TRUE(agrees3(r.rmsea, rmsea2 >= 0 ? std::sqrt(rmsea2) : 99.999));
  EXPECT_TRUE(agrees3(r.cfi, std::min(1.0, std::max(0.0, 1.0 - (Tp - dp) / B))));
}

// The upper tail of chi-square on an odd number k of degrees of freedom,
// in closed form: erfc(sqrt(x/2)) + sqrt(2x/pi) e^(-x/2) times the sum
// over j = 1 .. (k - 1)/2 of x^(j - 1) / (1 3 ... (2j - 1)).
double chi_square_tail_odd_df(double x, int k) {
  double term = std::sqrt(2.0 * x / std::numbers::pi) * std::exp(-x / 2.0), sum = 0.0;
  for (int j = 1; j <= (k - 1) / 2; ++j) {
    sum += term;
    term *= x / (2.0 * j + 1.0);
  }
  return std::erfc(std::sqrt(x / 2.0)) + sum;
}

// hs9: T = 85.02211 on 24 df, B = T0 - d0 = 879.79893, n = 300. The test
// follows the run's last method: after an elliptical LS or GLS pass before
// ML it is the same normal-theory test of ML.
TEST_F(LmWald, Hs9LoadingsAgainstTheReference) {
  for (const std::string method : {"ML", "ML,ELS", "ML,EGLS"}) {
    SCOPED_TRACE(method);
    std::string job = slurp(kReference + "hs9_cfa.zav");
    job.replace(job.find("METHOD=ML;"), 10, "METHOD=" + method + ";");
    job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
    const auto l = run_case(job, {"hs9.dat"});
    const auto rows = lm_rows(l);
    ASSERT_EQ(rows.size(), 21u) << ::testing::PrintToString(l);
    expect_ordered_by_chi_square(rows);
    int zero_variances = 0;
    for (const auto& [pair, r] : rows)
      if (r.stage == 2 && r.set == 0) {
        ++zero_variances;
        EXPECT_EQ(r.chi, 0.0) << pair;
        EXPECT_EQ(r.prob, 1.0) << pair;
      }
    EXPECT_EQ(zero_variances, 3);
    for (const auto& ref : csv("hs9_cfa_ml.lm.csv")) {
      const std::string pair = ref[2] + "," + ref[3];
      SCOPED_TRACE(pair);
      ASSERT_EQ(rows.count(pair), 1u);
      const LmRow& r = rows.at(pair);
      const double mi = std::stod(ref[4]), epc = std::stod(ref[5]), sepc = std::stod(ref[6]);
      EXPECT_EQ(r.stage, 2);
      EXPECT_EQ(r.set, 12);
      EXPECT_TRUE(agrees3(r.chi, mi));
      EXPECT_TRUE(agrees3(r.change, epc));
      EXPECT_TRUE(agrees3(r.standardized, sepc));
      // Hancock's probability pchisq(mi, 24, lower.tail = FALSE) (scipy's
      // chi2.sf) where it is not 1.000.
      const std::map<std::string, double> hancock = {
          {"V9,F1", 0.05143}, {"V7,F1", 0.774576}, {"V3,F2", 0.997327}};
      if (hancock.count(pair)) {
        EXPECT_TRUE(agrees3(r.hancock, hancock.at(pair)));
      }
      expect_predicted_fit(r, mi, 85.02211, 24, 879.79893, 300.0);
    }
    // The stepwise table.
    const int stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
    ASSERT_GE(stage, 0);
    const auto steps = csv("hs9_cfa_ml.lm_steps.csv");
    int at = stage;
    for (const auto& s : steps) {
      SCOPED_TRACE(s[1] + "," + s[2]);
      at = find_prefix(l, std::string(" ") + std::string(4 - s[0].size(), ' ') + s[0] + "     ", at + 1);
      ASSERT_GE(at, 0);
      const auto f = fields(l[at]);
      ASSERT_GE(f.size(), 6u);
      EXPECT_EQ(f[1], s[1] + "," + s[2]);
      EXPECT_TRUE(agrees3(std::stod(f[2]), std::stod(s[3])));
      EXPECT_EQ(f[3], s[4]);
      EXPECT_TRUE(agrees3(std::stod(f[5]), std::stod(s[5])));
    }
    const int next = find_prefix(l, "    " + std::to_string(steps.size() + 1) + "     ", at + 1);
    const int end = find_prefix(l, " *** NOTE ***", at + 1);
    EXPECT_TRUE(next < 0 || (end >= 0 && next > end));
  }
}

// The 18 loadings of an hs9 run against hs9_cfa_ml.lm.csv: chi-square mi,
// change the reference's column `change` (5 epc, 6 sepc_all),
// standardized change sepc_all.
void expect_hs9_loadings(const std::map<std::string, LmRow>& rows, int change) {
  for (const auto& ref : csv("hs9_cfa_ml.lm.csv")) {
    const std::string pair = ref[2] + "," + ref[3];
    SCOPED_TRACE(pair);
    ASSERT_EQ(rows.count(pair), 1u);
    const LmRow& r = rows.at(pair);
    EXPECT_TRUE(agrees3(r.chi, std::stod(ref[4])));
    EXPECT_TRUE(agrees3(r.change, std::stod(ref[change])));
    EXPECT_TRUE(agrees3(r.standardized, std::stod(ref[6])));
  }
}

// Two variables with means (S = [2, .5; .5, 1], means (1, .5), n = 100):
// V1's intercept free, V2's fixed at 0, the errors uncorrelated; the one
// candidate is V2's intercept (the constant's own variance, fixed at 1,
// is never tested). By hand, with d = m - mu at the estimates and
// mu1 free:
// - ML: Sigma = diag(2, 1 + .5^2), mu1 = 1, T = 100 ln(2.5 / 1.75) =
//   35.667494 on 2 df; score 100 m2 / s2, information 100 / s2, so
//   LM = 100 m2^2 / (s22 + m2^2) = 20 with change m2 = .5.
// - GLS (weight S^-1): mu1 = m1 - .25, (S^-1 d)_2 = .5, and V2's intercept
//   given mu1 has information (S^-1)_22 - (S^-1)_12^2 / (S^-1)_11 =
//   1 / s22 = 1: LM = 100 x .5^2 = 25, change .5.
// - LS (identity weight): LM = 100 m2^2 = 25, change .5.
std::string means_job(const std::string& method) {
  return "/TITLE\n Two variables with means\n/SPECIFICATIONS\n CASES=101; VARIABLES=2; METHOD=" + method +
         "; MATRIX=COVARIANCE; ANALYSIS=MOMENT;\n/EQUATIONS\n V1 = *V999 + E1;\n V2 = E2;\n"
         "/VARIANCES\n E1 TO E2 = *;\n/LMTEST\n PVAL=0.05;\n/MATRIX\n 2.0\n .5 1.0\n/MEANS\n 1.0 0.5\n/END\n";
}

TEST_F(LmWald, LmTestOfAnInterceptByEachMethod) {
  const struct {
    const char* method;
    double chi, change;
  } cases[] = {{"ML", 20.0, 0.5}, {"GLS", 25.0, 0.5}, {"LS", 25.0, 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto l = run_case(means_job(c.method));
    const auto rows = lm_rows(l);
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(l);
    ASSERT_EQ(rows.count("V2,V999"), 1u);
    const LmRow& r = rows.at("V2,V999");
    EXPECT_EQ(r.set, 11);
    EXPECT_TRUE(agrees3(r.chi, c.chi));
    EXPECT_TRUE(agrees3(r.change, c.change));
    if (std::string(c.method) == "ML") {
      EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       35.667 BASED ON       2 DEGREES OF FREEDOM"), 0);
      // The standardized change: .5 x s(V999) / s(V2) = .5 / sqrt(1.25).
      EXPECT_TRUE(agrees3(r.standardized, 0.5 / std::sqrt(1.25)));
    }
  }
}

// hs9 with free intercepts: the saturated means leave the loadings'
// scores and information as they are without means (the intercepts'
// cross terms vanish at the sample means), so the loadings agree with the
// reference of the covariance model. The factors' covariances with the
// constant (their means) are not identified beside the free intercepts:
// they print 0.
// An hs9 job with its analysis of moments, every variable's intercept
// free (V999) and the LM test.
std::string with_free_intercepts(std::string job) {
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=MOMENT;");
  for (std::size_t at = job.find("= *F"); at != std::string::npos; at = job.find("= *F", at + 10))
    job.insert(at + 2, "*V999 + ");
  return with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
}

// The equal-means model of V1-V3 of hs9.dat (V_i = F1 + E_i, F1 = g V999
// + D1) by `method`, its LM test of the errors' covariances, the
// intercepts and the loadings.
std::string equal_means_job(const std::string& method) {
  return "/TITLE\n means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
         " ANALYSIS=MOMENT; METHOD=" +
         method +
         ";\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n"
         " F1 = *V999 + D1;\n/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n/LMTEST\n SET=PEE,GVV,BVF; "
         "PVAL=0.05;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
}

// The equal-means model in the hs9 halves as two groups with nothing
// shared, by `method`.
std::string equal_means_halves_job(const std::string& method) {
  auto group = [&](const std::string& data, int cases, const std::string& groups) {
    return "/TITLE\n means\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=9; CASES=" + std::to_string(cases) +
           "; MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=" + method + ";" + groups +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n"
           "/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n";
  };
  return group("hs9_odd.dat", 151, " GROUPS=2;") + "/END\n" + group("hs9_even.dat", 150, "") +
         "/LMTEST\n SET=PEE,GVV,BVF; PVAL=0.05;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
}

// The factors' means beside the free intercepts print 0.
void expect_unidentified_factor_means(const std::map<std::string, LmRow>& rows) {
  EXPECT_EQ(rows.count("V999,V999"), 0u);
  for (const char* pair : {"F1,V999", "F2,V999", "F3,V999"}) {
    ASSERT_EQ(rows.count(pair), 1u) << pair;
    EXPECT_EQ(rows.at(pair).chi, 0.0) << pair;
  }
}

TEST_F(LmWald, Hs9WithMeansTestsTheLoadingsAsWithout) {
  const auto l = run_case(with_free_intercepts(slurp(kReference + "hs9_cfa.zav")), {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"), 0);
  const auto rows = lm_rows(l);
  ASSERT_EQ(rows.size(), 24u) << ::testing::PrintToString(l);
  expect_unidentified_factor_means(rows);
  expect_hs9_loadings(rows, 5);
}

// hs9 as a correlation structure: the model is invariant under a change
// of the variables' scales, so the loadings' score tests are those of the
// covariance model (the reference's mi), and their changes, in the metric
// of standardized variables and unit factor variances, are the fully
// standardized changes (sepc_all).
TEST_F(LmWald, Hs9CorrelationStructureTestsTheLoadingsAsTheCovariances) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=CORRELATION;");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"hs9.dat"});
  const auto rows = lm_rows(l);
  ASSERT_EQ(rows.size(), 21u) << ::testing::PrintToString(l);
  expect_hs9_loadings(rows, 6);
}

// hs9 with SE=OBSERVED: the test takes the observed information, the
// Hessian of (n - 1)/2 F_ML at the estimates. The expected values are
// lm_groups_reference.py hs9-observed (the analytic Hessian at the
// reference estimates). V1,F2 and V9,F1 have a negative conditional
// observed information (-7.06 and -43.0 in the script): not computed, 0.
// One group's univariate rows and the stepwise table of stage 1 against
// the script's values.
struct LmExpectedRow {
  const char* pair;
  double chi, change, standardized;
};
struct LmExpectedStep {
  const char* pair;
  double chi, increment;
};
// The leading steps of the first stepwise table after line `from`; `last`
// the line of the last of them.
void expect_leading_steps(const std::vector<std::string>& l, int from,
                          const std::vector<LmExpectedStep>& steps, int& last) {
  last = -1;
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", from);
  ASSERT_GE(stage, 0);
  int at = find_prefix(l, " ----  ----------", stage);
  ASSERT_GT(at, stage);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.pair);
    const auto f = fields(l[static_cast<std::size_t>(++at)]);
    ASSERT_GE(f.size(), 6u);
    EXPECT_EQ(f[1], s.pair);
    EXPECT_TRUE(agrees3(std::stod(f[2]), s.chi));
    EXPECT_TRUE(agrees3(std::stod(f[5]), s.increment));
  }
  last = at;
}

void expect_one_group(const std::vector<std::string>& l, const std::vector<LmExpectedRow>& expected,
                      const std::vector<LmExpectedStep>& steps, std::size_t count = 21) {
  const auto rows = lm_rows(l);
  ASSERT_EQ(rows.size(), count) << ::testing::PrintToString(l);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.pair);
    ASSERT_EQ(rows.count(e.pair), 1u);
    const LmRow& r = rows.at(e.pair);
    EXPECT_TRUE(agrees3(r.chi, e.chi));
    EXPECT_TRUE(agrees3(r.change, e.change));
    EXPECT_TRUE(agrees3(r.standardized, e.standardized));
  }
  int at = -1;
  expect_leading_steps(l, 0, steps, at);
  ASSERT_GE(at, 0);
  EXPECT_TRUE(rtrim(l[static_cast<std::size_t>(at + 1)]).empty());
}

// hs9 by EGLS with SE=OBSERVED: the test takes the information the
// estimation takes, c1 times the observed information of the GLS function
// less the elliptical correction 2 c2 t t' (lm_elliptical_reference.py
// observed-gls: its own EGLS fit, c1 [tr(W dSigma_a W dSigma_b) -
// tr(W e W d2Sigma_ab)] - 2 c2 t_a t_b with W = S^-1, the elliptical
// gradient). V9,F1 and V1,F2 have a negative conditional information
// (-8.10 and -15.61 as the script's chi-squares): not computed, 0.
// Stiff tolerance on the estimates: V7,F1's conditional information is
// small.
TEST_F(LmWald, Hs9LoadingsByEglsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=EGLS; SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  expect_one_group(run_case(job, {"hs9.dat"}),
                   {{"V4,F1", 5.991192, 0.252850, 0.225386},
                    {"V5,F1", 15.756032, -0.446818, -0.361928},
                    {"V6,F1", 1.979841, 0.119671, 0.111118},
                    {"V7,F1", 177.764753, -5.793036, -5.813134},
                    {"V8,F1", 0.149971, -0.046665, -0.047206},
                    {"V9,F1", 0.0, 0.0, 0.0},
                    {"V1,F2", 0.0, 0.0, 0.0},
                    {"V2,F2", 0.995299, 0.098958, 0.091273},
                    {"V3,F2", 8.993702, -0.293813, -0.288260},
                    {"V7,F2", 0.064541, 0.020361, 0.020432},
                    {"V8,F2", 1.989909, -0.090525, -0.091574},
                    {"V9,F2", 4.561199, 0.239186, 0.244834},
                    {"V1,F3", 0.687709, -0.171772, -0.160274},
                    {"V2,F3", 1.005429, -0.125775, -0.116007},
                    {"V3,F3", 3.459735, 0.309516, 0.303666},
                    {"V4,F3", 0.009994, 0.006381, 0.005688},
                    {"V5,F3", 0.149171, -0.026829, -0.021732},
                    {"V6,F3", 0.082982, 0.016821, 0.015619}},
                   {{"V7,F1", 177.764753, 177.764753},
                    {"V3,F2", 1918.150414, 1740.385661},
                    {"V9,F2", 1937.985885, 19.835471}});
}

TEST_F(LmWald, Hs9LoadingsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML; SE=OBSERVED;");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  expect_one_group(run_case(job, {"hs9.dat"}),
                   {{"V1,F2", 0.0, 0.0, 0.0},
                    {"V1,F3", 0.020537, 0.022523, 0.019293},
                    {"V2,F2", 0.016857, -0.011030, -0.009368},
                    {"V2,F3", 1.710274, -0.133657, -0.113514},
                    {"V3,F2", 9.124955, -0.269417, -0.238216},
                    {"V3,F3", 0.727365, 0.085973, 0.076017},
                    {"V4,F1", 1.298048, 0.074163, 0.063707},
                    {"V4,F3", 0.003340, -0.003231, -0.002775},
                    {"V5,F1", 7.779619, -0.198419, -0.153757},
                    {"V5,F3", 0.200132, -0.027268, -0.021130},
                    {"V6,F1", 3.061601, 0.108478, 0.099012},
                    {"V6,F3", 0.276845, 0.027860, 0.025429},
                    {"V7,F1", 21.270824, -0.435465, -0.399680},
                    {"V7,F2", 0.097805, -0.020846, -0.019133},
                    {"V8,F1", 3.843799, -0.170267, -0.168146},
                    {"V8,F2", 3.288900, -0.117632, -0.116166},
                    {"V9,F1", 0.0, 0.0, 0.0},
                    {"V9,F2", 7.278600, 0.208906, 0.207011}},
                   {{"V7,F1", 21.270824, 21.270824},
                    {"V8,F1", 33.940129, 12.669305},
                    {"V5,F1", 41.655877, 7.715748},
                    {"V3,F2", 48.581893, 6.926016}});
}

// hs9_cfa_mlmiss (MISSING=ML, the means saturated): the loadings' tests
// from the score of the observed-data likelihood and the expected
// information over the missing-data patterns, both counting the N = 301
// cases as the fit's -2 ln L does. The expected values are
// lm_mlmiss_reference.py, at the estimates and means of
// hs9_cfa_mlmiss.estimates.csv and .means.csv.
const std::vector<LmExpectedRow> kIncompleteRows = {
    {"V1,F2", 10.485769, 0.421642, 0.368132},   {"V1,F3", 0.019545, -0.018000, -0.015716},
    {"V2,F2", 0.070999, -0.023841, -0.020282},  {"V2,F3", 1.352496, -0.111082, -0.094498},
    {"V3,F2", 9.950738, -0.297002, -0.263043},  {"V3,F3", 1.121185, 0.101880, 0.090232},
    {"V4,F1", 0.350234, 0.039406, 0.033907},    {"V4,F3", 0.084142, -0.016167, -0.013911},
    {"V5,F1", 6.308240, -0.190212, -0.147715},  {"V5,F3", 0.004851, -0.004424, -0.003436},
    {"V6,F1", 3.507120, 0.117476, 0.107404},    {"V6,F3", 0.129247, 0.018884, 0.017265},
    {"V7,F1", 14.120819, -0.323856, -0.297737}, {"V7,F2", 0.038128, -0.012896, -0.011856},
    {"V8,F1", 3.680832, -0.174348, -0.172462},  {"V8,F2", 3.910063, -0.130698, -0.129285},
    {"V9,F1", 30.023975, 0.468235, 0.461163},   {"V9,F2", 5.386338, 0.148255, 0.146015}};
const std::vector<LmExpectedStep> kIncompleteSteps = {
    {"V9,F1", 30.023975, 30.023975}, {"V1,F2", 40.507361, 10.483386}, {"V5,F1", 46.809546, 6.302184}};

TEST_F(LmWald, Hs9LoadingsWithIncompleteData) {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  expect_one_group(run_case(job, {"hs9_miss7.dat"}), kIncompleteRows, kIncompleteSteps);
}

// hs9_cfa_mlmiss with free intercepts (MISSING=ML of the moment
// structure): the means' score sum_p n_p W_p (xbar_p - mu_p) and
// information block n_p W_p join the covariance parameters'. The expected
// values are lm_mlmiss_reference.py with the argument "moment", whose
// intercepts sit at the EM means of hs9_cfa_mlmiss.means.csv; their cross
// terms with the covariance parameters vanish, so the loadings' tests are
// those of the covariance structure. The factors' means (F,V999) are not
// identified beside the free intercepts: they print 0.
TEST_F(LmWald, Hs9LoadingsWithIncompleteDataAndMeans) {
  const auto l = run_case(with_free_intercepts(slurp(kReference + "hs9_cfa_mlmiss.zav")), {"hs9_miss7.dat"});
  expect_one_group(l, kIncompleteRows, kIncompleteSteps, 24);
  expect_unidentified_factor_means(lm_rows(l));
}

// hs9_cfa by elliptical theory (METHOD=ERLS and EGLS): the LM test takes
// the gradient and expected information of Browne's elliptical function
// with the data's Mardia-based kappa. The expected values are
// lm_elliptical_reference.py ml and gls, plain python from hs9.dat's
// cases: kappa = b2,p / (p(p + 2)) - 1 = 0.046373 (Mardia's coefficient
// 4.590911), F = c1/2 tr[(e W)^2] - c2 [tr(e W)]^2 fitted by the script
// itself (T = 77.503306 by ERLS, 73.199671 by EGLS), LM = n/2 g^2 / v of the
// conditional gradient and information, n = 300. By ELS (ls, W = I) the
// free error variances fit the diagonal exactly, so tr(S - Sigma) = 0 and
// the estimates are the LS ones; the statistics are then c1 times the LS
// test's (1/(1 + kappa)), the changes the LS test's.
const std::vector<LmExpectedRow> kEllipticalMlRows = {
    {"V4,F1", 1.153895, 0.068984, 0.059258},   {"V5,F1", 7.087270, -0.189143, -0.146569},
    {"V6,F1", 2.707907, 0.100395, 0.091635},   {"V7,F1", 17.745854, -0.380148, -0.348909},
    {"V8,F1", 4.090597, -0.189603, -0.187241}, {"V9,F1", 34.681758, 0.519965, 0.515249},
    {"V1,F2", 8.479940, 0.347298, 0.297489},   {"V2,F2", 0.016440, -0.011256, -0.009559},
    {"V3,F2", 8.716311, -0.269286, -0.238100}, {"V7,F2", 0.093299, -0.020808, -0.019098},
    {"V8,F2", 3.199094, -0.119726, -0.118235}, {"V9,F2", 4.568239, 0.137195, 0.135951},
    {"V1,F3", 0.013195, 0.015141, 0.012970},   {"V2,F3", 1.504957, -0.123066, -0.104519},
    {"V3,F3", 0.682312, 0.084388, 0.074615},   {"V4,F3", 0.003104, -0.003142, -0.002699},
    {"V5,F3", 0.191304, -0.027274, -0.021135}, {"V6,F3", 0.259993, 0.027377, 0.024988}};
const std::vector<LmExpectedRow> kEllipticalGlsRows = {
    {"V4,F1", 3.289864, 0.138844, 0.123763},   {"V5,F1", 7.917547, -0.224530, -0.181872},
    {"V6,F1", 1.473044, 0.089038, 0.082674},   {"V7,F1", 11.313695, -0.368693, -0.369972},
    {"V8,F1", 0.133646, -0.041585, -0.042067}, {"V9,F1", 21.933427, 0.714045, 0.730907},
    {"V1,F2", 5.885057, 0.353310, 0.329659},   {"V2,F2", 0.910966, 0.090573, 0.083539},
    {"V3,F2", 8.731658, -0.285253, -0.279862}, {"V7,F2", 0.046012, 0.014515, 0.014566},
    {"V8,F2", 1.924636, -0.087556, -0.088571}, {"V9,F2", 1.944862, 0.101987, 0.104395},
    {"V1,F3", 0.514172, -0.128427, -0.119830}, {"V2,F3", 0.850724, -0.106422, -0.098157},
    {"V3,F3", 1.987720, 0.177826, 0.174465},   {"V4,F3", 0.007866, 0.005022, 0.004477},
    {"V5,F3", 0.115063, -0.020695, -0.016763}, {"V6,F3", 0.071898, 0.014574, 0.013533}};

const std::vector<LmExpectedRow> kEllipticalLsRows = {
    {"V4,F1", 0.539375, 0.057149, 0.049092},    {"V5,F1", 4.320982, -0.168839, -0.130835},
    {"V6,F1", 1.930209, 0.102845, 0.093871},    {"V7,F1", 17.475635, -0.327043, -0.300167},
    {"V8,F1", 1.235720, -0.109025, -0.107667},  {"V9,F1", 29.050381, 0.758425, 0.751547},
    {"V1,F2", 10.072990, 0.324664, 0.278101},   {"V2,F2", 0.094130, 0.017607, 0.014953},
    {"V3,F2", 12.509263, -0.233517, -0.206473}, {"V7,F2", 0.007508, -0.004124, -0.003785},
    {"V8,F2", 1.692634, -0.072218, -0.071318},  {"V9,F2", 1.778131, 0.098296, 0.097405},
    {"V1,F3", 0.073555, -0.035708, -0.030587},  {"V2,F3", 2.010576, -0.113920, -0.096751},
    {"V3,F3", 2.390243, 0.138009, 0.122026},    {"V4,F3", 0.015124, 0.008539, 0.007335},
    {"V5,F3", 0.361842, -0.043357, -0.033598},  {"V6,F3", 0.250315, 0.033296, 0.030391}};

const std::vector<LmExpectedRow> kEllipticalConstrainedRows = {
    {"V4,F1", 1.100722, 0.067967, 0.058385},   {"V5,F1", 6.806215, -0.186976, -0.144889},
    {"V6,F1", 2.612797, 0.099472, 0.090792},   {"V7,F1", 18.007980, -0.380678, -0.349396},
    {"V8,F1", 3.922215, -0.184524, -0.182225}, {"V9,F1", 34.675593, 0.514549, 0.509882},
    {"V1,F2", 7.009621, 0.320397, 0.274446},   {"V2,F2", 0.907938, -0.075624, -0.062605},
    {"V3,F2", 2.647620, -0.121841, -0.110228}, {"V7,F2", 0.094846, -0.020962, -0.019239},
    {"V8,F2", 3.260049, -0.121021, -0.119514}, {"V9,F2", 4.695799, 0.138798, 0.137539},
    {"V1,F3", 0.076324, 0.036089, 0.030913},   {"V2,F3", 3.547624, -0.165225, -0.136781},
    {"V3,F3", 2.254765, 0.123817, 0.112016},   {"V4,F3", 0.004300, -0.003696, -0.003175},
    {"V5,F3", 0.177406, -0.026247, -0.020339}, {"V6,F3", 0.253359, 0.027009, 0.024653}};

// The test of releasing the first constraint: its chi-square and change.
void expect_first_constraint(const std::vector<std::string>& l, double chi, double change) {
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  const int at = find_prefix(l, "    1    CONSTR:    1 ", t);
  ASSERT_GE(at, 0);
  const auto f = fields(l[static_cast<std::size_t>(at)]);
  ASSERT_EQ(f.size(), 6u);
  EXPECT_TRUE(agrees3(std::stod(f[3]), chi));
  EXPECT_TRUE(agrees3(std::stod(f[5]), change));
}

TEST_F(LmWald, Hs9LoadingsByEllipticalTheory) {
  const struct {
    const char* method;
    const char* chi;
    const std::vector<LmExpectedRow>& rows;
    std::vector<LmExpectedStep> steps;
  } cases[] = {
      {"ERLS",
       "  CHI-SQUARE =       77.503 BASED ON      24 DEGREES OF FREEDOM",
       kEllipticalMlRows,
       {{"V9,F1", 34.681758, 34.681758}, {"V3,F2", 43.398069, 8.716311}, {"V5,F1", 50.485339, 7.087270}}},
      {"EGLS",
       "  CHI-SQUARE =       73.200 BASED ON      24 DEGREES OF FREEDOM",
       kEllipticalGlsRows,
       {{"V9,F1", 21.933427, 21.933427}, {"V3,F2", 30.567065, 8.633638}, {"V5,F1", 39.060006, 8.492941}}},
      {"ELS",
       nullptr,
       kEllipticalLsRows,
       {{"V9,F1", 29.050381, 29.050381}, {"V3,F2", 41.559644, 12.509263}, {"V5,F1", 45.880626, 4.320982}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string job = slurp(kReference + "hs9_cfa.zav");
    job.replace(job.find("METHOD=ML;"), 10, std::string("METHOD=") + c.method + ";");
    const auto l = run_case(with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n"), {"hs9.dat"});
    EXPECT_GE(find_trimmed(l, "   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA=           0.0464"), 0);
    if (c.chi != nullptr) {
      EXPECT_GE(find_trimmed(l, c.chi), 0);
    }
    expect_one_group(l, c.rows, c.steps);
  }
  // (V2,F1) = (V3,F1) by ERLS: lm_elliptical_reference.py constrained
  // fits the tied model itself (T = 79.371122 on 25 df), releases the tie
  // (the score test over the members on their own: 2.726242, change of
  // the left side -0.170724) and tests the loadings with it kept. In step
  // 4 V7,F1 ties V8,F1 exactly (with V9,F1 free, either other F3
  // indicator's F1 loading gives the same model); the later one is taken.
  std::string constrained = slurp(kReference + "hs9_cfa.zav");
  constrained.replace(constrained.find("METHOD=ML;"), 10, "METHOD=ERLS;");
  const auto l = run_case(
      with_section(constrained, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n"),
      {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       79.371 BASED ON      25 DEGREES OF FREEDOM"), 0);
  expect_first_constraint(l, 2.726242, -0.170724);
  expect_one_group(l, kEllipticalConstrainedRows,
                   {{"V9,F1", 34.675593, 34.675593},
                    {"V1,F2", 41.685215, 7.009621},
                    {"V5,F1", 48.491429, 6.806215},
                    {"V8,F1", 52.337131, 3.845702}});
  // The same tie by ELS (lm_elliptical_reference.py els-constrained, its
  // own ELS fit of the tied model): the multipliers are the ELS
  // function's, their covariance the ELS gradient's under elliptical
  // theory, P M P' with M = 2w T' Gamma_E T, T = W_E Delta (W = I) and
  // Gamma_E = (kappa + 1)(s_ik s_jl + s_il s_jk) + kappa s_ij s_kl at Sigma
  // (the information alone would give 4.736569); the loadings' table
  // takes the ELS information with the tie kept.
  std::string els = slurp(kReference + "hs9_cfa.zav");
  els.replace(els.find("METHOD=ML;"), 10, "METHOD=ELS;");
  const auto e =
      run_case(with_section(els, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n"),
               {"hs9.dat"});
  expect_first_constraint(e, 1.403894, -0.039945);
  const auto rows = lm_rows(e);
  for (const LmExpectedRow& r : std::vector<LmExpectedRow>{{"V9,F1", 29.474751, 0.758931, 0.752049},
                                                           {"V7,F1", 17.927560, -0.328758, -0.301742},
                                                           {"V1,F2", 8.825065, 0.307653, 0.263529},
                                                           {"V3,F3", 6.709772, 0.146739, 0.129745},
                                                           {"V2,F3", 6.359975, -0.142863, -0.121333},
                                                           {"V5,F1", 4.126971, -0.167201, -0.129566}}) {
    SCOPED_TRACE(r.pair);
    ASSERT_EQ(rows.count(r.pair), 1u);
    EXPECT_TRUE(agrees3(rows.at(r.pair).chi, r.chi));
    EXPECT_TRUE(agrees3(rows.at(r.pair).change, r.change));
    EXPECT_TRUE(agrees3(rows.at(r.pair).standardized, r.standardized));
  }
}

// hs9_halves_gvf on the halves of hs9_miss7.dat under MISSING=ML (with
// `options` after it in each group's specifications) and the LM test.
std::string halves_by_ml(const std::string& options) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  for (const char* half : {"odd", "even"}) {
    const std::string from = std::string("hs9_") + half + ".dat";
    job.replace(job.find(from), from.size(), std::string("hs9_miss7_") + half + ".dat");
  }
  for (std::size_t at = job.find("MATRIX=RAW;"); at != std::string::npos;
       at = job.find("MATRIX=RAW;", at + 1))
    job.insert(at + 11, "\n MISSING=ML;" + options);
  job.insert(job.rfind("/END"), "/LMTEST\n PVAL=0.05;\n");
  return job;
}

// hs9_cfa_mlmiss with SE=OBSERVED: the information is the Hessian of the
// observed-data -ln L with the saturated means profiled out. The expected
// values are lm_mlmiss_reference.py observed: central differences of the
// analytic score at the script's own estimates, whose inverse gives the
// reference's se_observed to 2e-6. V1,F2's conditional observed
// information is negative (-22.9): not computed, 0. V9,F1's is small, so
// its statistic moves with the estimates in their sixth digit: the run
// converges further than the reference's criterion.
const std::vector<LmExpectedRow> kObservedIncompleteRows = {
    {"V4,F1", 0.376773, 0.042392, 0.036476},
    {"V5,F1", 6.381333, -0.192416, -0.149426},
    {"V6,F1", 3.857851, 0.129225, 0.118145},
    {"V7,F1", 15.980593, -0.366509, -0.336951},
    {"V8,F1", 3.453301, -0.163570, -0.161802},
    {"V9,F1", 115.489756, 1.801106, 1.773900},
    {"V1,F2", 0.0, 0.0, 0.0},
    {"V2,F2", 0.069168, -0.023226, -0.019758},
    {"V3,F2", 9.816280, -0.292989, -0.259489},
    {"V7,F2", 0.038741, -0.013104, -0.012047},
    {"V8,F2", 3.776342, -0.126229, -0.124864},
    {"V9,F2", 6.978459, 0.192077, 0.189175},
    {"V1,F3", 0.026781, -0.024665, -0.021535},
    {"V2,F3", 1.478233, -0.121409, -0.103283},
    {"V3,F3", 1.152868, 0.104759, 0.092781},
    {"V4,F3", 0.086602, -0.016640, -0.014318},
    {"V5,F3", 0.004868, -0.004439, -0.003447},
    {"V6,F3", 0.131716, 0.019245, 0.017595},
};
const std::vector<LmExpectedStep> kObservedIncompleteSteps = {{"V9,F1", 115.489756, 115.489756},
                                                              {"V3,F2", 123.357569, 7.867812},
                                                              {"V5,F1", 130.907624, 7.550056},
                                                              {"V7,F1", 136.530369, 5.622745}};

// hs9_cfa_mlmiss with SE=OBSERVED, converged further than the reference.
std::string observed_incomplete_job() {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job.replace(job.find("MISSING=ML;"), 11, "MISSING=ML; SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  return with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
}

TEST_F(LmWald, Hs9IncompleteDataWithTheObservedInformation) {
  expect_one_group(run_case(observed_incomplete_job(), {"hs9_miss7.dat"}), kObservedIncompleteRows,
                   kObservedIncompleteSteps);
}

// The robust LM test of hs9_cfa_mlmiss's seven carried loadings and its
// steps (see Hs9IncompleteDataRobustTest).
void expect_incomplete_robust(const std::vector<std::string>& l) {
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0) << ::testing::PrintToString(l);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GE(added, 0);
  const LmExpectedRow carried[] = {{"V1,F2", 8.194983, 0.329527, 0.0},  {"V3,F2", 11.101231, -0.331341, 0.0},
                                   {"V5,F1", 5.744269, -0.173207, 0.0}, {"V7,F1", 13.167152, -0.301983, 0.0},
                                   {"V8,F2", 4.308447, -0.144015, 0.0}, {"V9,F1", 20.822193, 0.324730, 0.0},
                                   {"V9,F2", 4.707212, 0.129562, 0.0}};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(carried[k].pair);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1 + k)]),
              std::string(10, ' ') + "CONSTR:    " + std::to_string(k + 1) + "   (  " + carried[k].pair +
                  "  ) =    0.000");
    const int at =
        find_prefix(l, "    " + std::to_string(k + 1) + "    CONSTR:    " + std::to_string(k + 1), added);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_TRUE(agrees3(std::stod(f[3]), carried[k].chi));
    EXPECT_TRUE(agrees3(std::stod(f[5]), carried[k].change));
  }
  // The robust steps: the constraint of each carried loading, in
  // parameter order, with the joint statistic and its increment.
  const double steps[7][3] = {{6, 20.822193, 20.822193}, {2, 31.329601, 10.507409}, {3, 37.422236, 6.092634},
                              {4, 40.387816, 2.965581},  {5, 42.242154, 1.854337},  {7, 42.949629, 0.707475},
                              {1, 43.182271, 0.232642}};
  const int first = find_prefix(l, "    1  CONSTR:    6 ", added);
  ASSERT_GT(first, added);
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k + 1);
    const auto f = fields(l[static_cast<std::size_t>(first + k)]);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[2], std::to_string(static_cast<int>(steps[k][0])));
    EXPECT_TRUE(agrees3(std::stod(f[3]), steps[k][1]));
    EXPECT_TRUE(agrees3(std::stod(f[6]), steps[k][2]));
  }
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
}

// hs9_cfa_mlmiss by ML,ROBUST: the normal-theory test as without ROBUST,
// then its seven significant loadings carried into the robust test, whose
// middle matrix is the sum of the cases' scores' products (the
// observed-data likelihood's sandwich). The expected values are
// lm_mlmiss_reference.py robust at the fit's estimates and means: the
// cases' scores s_i = 1/2 [u' dSigma_oo u - tr(W dSigma_oo)], u = W (x_o -
// mu_o), give B = sum s_i s_i', whose sandwich with the expected
// information gives the reference's robust_se to 2e-6; each statistic is
// g_k^2 / (L B L')_kk with g the conditional score, L = [I, -I_kF I_FF^-1],
// the change g_k / (L B L')_kk; the steps maximise the joint statistic.
// With free intercepts (ANALYSIS=MOMENT) the cases' scores of the
// intercepts, u at the observed variables, join B:
// lm_mlmiss_reference.py robust-moment gives the same carried tests and
// steps (the expected information has no block between the means and the
// covariance parameters, so L has zeros at the intercepts), and the
// factors' means beside the intercepts print 0 and are not carried.
TEST_F(LmWald, Hs9IncompleteDataRobustTest) {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
  for (const bool moment : {false, true}) {
    SCOPED_TRACE(moment ? "moment" : "covariance");
    const auto l = run_case(
        moment ? with_free_intercepts(job) : with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n"),
        {"hs9_miss7.dat"});
    expect_one_group(l, kIncompleteRows, kIncompleteSteps, moment ? 24 : 21);
    if (moment) expect_unidentified_factor_means(lm_rows(l));
    expect_incomplete_robust(l);
  }
}

// A number right-aligned in four places, as the constraint tables print it.
std::string width4(int v) {
  const std::string s = std::to_string(v);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
}

// The univariate rows of a robust constraint test after line `from`:
// constraint k + 1 has rows[k]'s chi-square and change (of either sign
// when `signless`: a user constraint's sign follows the way it is written).
struct ConstraintRow {
  double chi, change;
  bool signless = false;
};
void expect_constraint_rows(const std::vector<std::string>& l, int from,
                            const std::vector<ConstraintRow>& rows) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const std::string no = width4(static_cast<int>(k) + 1);
    const int at = find_prefix(l, " " + no + "    CONSTR: " + no, from);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_NEAR(std::stod(f[3]), rows[k].chi, 0.002 + 1e-3 * rows[k].chi);
    const double change = std::stod(f[5]);
    EXPECT_NEAR(rows[k].signless ? std::fabs(change) : change, rows[k].change, 0.002);
  }
}

// The list of the added constraints: one line per carried parameter
// (`pairs`, labels as printed), in parameter order, at its value 0.
void expect_carried_list(const std::vector<std::string>& l, int added,
                         const std::vector<std::string>& pairs) {
  for (std::size_t k = 0; k < pairs.size(); ++k)
    EXPECT_EQ(rtrim(l[added + 1 + k]), std::string(10, ' ') + "CONSTR: " + std::string(3, ' ') +
                                           std::to_string(k + 1) + "   (" + pairs[k] + ") =    0.000");
}

// The stepwise test over constraints after line `from`: step k + 1 enters
// constraint steps[k].first with the cumulative chi-square steps[k].second.
void expect_constraint_steps(const std::vector<std::string>& l, int from,
                             const std::vector<std::pair<int, double>>& steps) {
  int at = from;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k + 1);
    at =
        find_prefix(l, " " + width4(static_cast<int>(k) + 1) + "  CONSTR: " + width4(steps[k].first), at + 1);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_GE(f.size(), 5u);
    EXPECT_NEAR(std::stod(f[3]), steps[k].second, 0.002 + 1e-3 * steps[k].second);
    EXPECT_EQ(f[4], std::to_string(k + 1));
  }
}

// The univariate tests of releasing constraints 1, 2, ... in the table
// after line t: chi-square and change of each.
void expect_released_constraints(const std::vector<std::string>& l, int t,
                                 const std::vector<std::pair<double, double>>& constraints) {
  for (std::size_t k = 1; k <= constraints.size(); ++k) {
    SCOPED_TRACE(k);
    const int at =
        find_prefix(l, "    " + std::to_string(k) + "    CONSTR:    " + std::to_string(k) + " ", t);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_TRUE(agrees3(std::stod(f[3]), constraints[k - 1].first));
    EXPECT_TRUE(agrees3(std::stod(f[5]), constraints[k - 1].second));
  }
}

// The robust tests of hs9_cfa_mlmiss's two constraints (see
// IncompleteDataRobustConstraintTests), then those of the carried loadings
// with the constraints kept.
void expect_incomplete_robust_constraints(const std::vector<std::string>& l) {
  const int t = find_trimmed(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  expect_released_constraints(l, t, {{3.296660, -0.215200}, {5.155195, 0.122125}});
  const int step = find_prefix(l, "    1  CONSTR:    2 ", t);
  ASSERT_GT(step, t);
  const double steps[2][2] = {{5.155195, 5.155195}, {9.020550, 3.865355}};
  for (int k = 0; k < 2; ++k) {
    const auto f = fields(l[static_cast<std::size_t>(step + k)]);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_TRUE(agrees3(std::stod(f[3]), steps[k][0]));
    EXPECT_TRUE(agrees3(std::stod(f[6]), steps[k][1]));
  }
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", t);
  ASSERT_GT(robust, t);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GT(added, robust);
  const char* pairs[] = {"V1,F2", "V7,F1", "V9,F1", "V9,F2"};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1 + k)]), std::string(10, ' ') +
                                                                     "CONSTR:    " + std::to_string(3 + k) +
                                                                     "   (  " + pairs[k] + "  ) =    0.000");
  expect_constraint_rows(l, added,
                         {{3.296660, -0.215200},
                          {5.155195, 0.122125},
                          {6.443295, 0.293400},
                          {13.020342, -0.297505},
                          {20.720302, 0.321466},
                          {4.571678, 0.126942}});
  expect_constraint_steps(l, added, {{5, 20.720302}, {3, 26.216079}, {1, 31.408948}});
}

// The robust test of the constraints of hs9_cfa_mlmiss under (V2,F1) =
// (V3,F1) and (V5,F2) = (V6,F2): lambda and V = P B P' with B the cases'
// scores' products. lm_mlmiss_reference.py constrained-robust releases
// each constraint with the other kept, C the released rows, X = I^-1 C',
// T = (X's)' (X'BX)^-1 (X's), the change (x's)(c'x) / (x'Bx). Adding
// parameters keeps the constraints: lm_mlmiss_reference.py
// constrained-robust-carried borders s, I and B over the free and the four
// carried loadings with the two constraints and a unit row each (the
// constraints' statistics come out as above). With free intercepts the constraints' tests are
// the same (P = (C Hc^-1 C')^-1 C Hc^-1 has zeros at the intercepts, H having no block between them and the
// covariance parameters).
TEST_F(LmWald, IncompleteDataRobustConstraintTests) {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
  for (const bool moment : {false, true}) {
    SCOPED_TRACE(moment ? "moment" : "covariance");
    std::string model = job;
    if (moment) {
      model.replace(model.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=MOMENT;");
      for (std::size_t at = model.find("= *F"); at != std::string::npos; at = model.find("= *F", at + 10))
        model.insert(at + 2, "*V999 + ");
    }
    expect_incomplete_robust_constraints(run_case(
        with_section(model, "/TECHNICAL",
                     "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n (V5,F2)-(V6,F2)=0;\n/LMTEST\n PVAL=0.05;\n"),
        {"hs9_miss7.dat"}));
  }
}

// Under MISSING=ML the phase's memory also holds the case-data block.
// hs9 (n = 301, p = 9, p* = 45, M = 9, N = 12, 3 factors, L = 42: 21
// free parameters and 21 candidates), by hand: 2np 5418 + 3p 27 + 2p* 90
// + max(90, 8M^2, N(N+1)) 648 + max(3p, 6) 27 + 2p 18 + 2p* 90 + 2p 18
// + 2p* 90 + max(2p^2, 8(L+p), MN) 408 + max(2p^2, (L+p)(L+p+1)) 2652
// + max(2p*, M^2) 90 + n((p-1)/30+1) 301 + max(n, p) 301 + max(p+1, M) 10
// + p 9 + p 9 + max(p, n) 301 + 2L 84 = 10591 words more than the same
// model's complete-data run needs.
TEST_F(LmWald, IncompleteDataMemoryHoldsTheCaseData) {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  std::string complete = job;
  complete.replace(complete.find(" MISSING=ML;"), 12, "");
  complete.replace(complete.find("hs9_miss7.dat"), 13, "hs9.dat");
  auto required = [](const std::vector<std::string>& l) {
    const int at = find_prefix(l, "  LAGRANGIAN MULTIPLIER TEST REQUIRED ");
    return at < 0 ? -1L : std::stol(fields(l[static_cast<std::size_t>(at)])[4]);
  };
  const long with_cases = required(run_case(job, {"hs9_miss7.dat"}));
  const long without = required(run_case(complete, {"hs9.dat"}));
  ASSERT_GT(without, 0);
  EXPECT_EQ(with_cases - without, 10591);
}

// hs9_cfa_mlmiss under (V2,F1)-(V3,F1)=0 and (V5,F2)-(V6,F2)=0: the
// constraints' multipliers and their covariance from the observed-data
// score and the expected information over the patterns, bordered by the
// constraint rows. The expected values are lm_mlmiss_reference.py
// constrained, which fits the constrained model itself by Fisher scoring
// on the observed-data likelihood (its unconstrained fit reproduces the
// reference's chisq 80.72403223 and unrestricted logl -3569.251334) and
// tests each constraint as the score test of releasing it with the other
// kept (chi-square, and the change of its left side by one scoring step),
// the forward steps over the constraints, then the loadings with both
// kept. T = -2 ln L less the saturated -2 ln L = 90.283765 on 26 df.
// The checks of hs9_cfa_mlmiss under two constraints (see below); `count`
// rows of the univariate table.
void expect_constrained_incomplete(const std::vector<std::string>& l, std::size_t count) {
  EXPECT_GE(find_trimmed(l, "  LIKELIHOOD RATIO CHI-SQUARE =       90.284 BASED ON    26 DEGREES OF FREEDOM"),
            0);
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  const double constraints[2][3] = {{2.441434, 0.118168, -0.159373}, {7.367557, 0.006641, 0.174535}};
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    const int at =
        find_prefix(l, "    " + std::to_string(k) + "    CONSTR:    " + std::to_string(k) + " ", t);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(agrees3(std::stod(f[3 + c]), constraints[k - 1][c]));
  }
  // The forward steps: constraint 2, then both released (joint 9.808998).
  const int step = find_prefix(l, "    1  CONSTR:    2 ", t);
  ASSERT_GT(step, t);
  const double steps[2][2] = {{7.367557, 7.367557}, {9.808998, 2.441440}};
  for (int k = 0; k < 2; ++k) {
    const auto f = fields(l[static_cast<std::size_t>(step + k)]);
    ASSERT_EQ(f.size(), 8u);
    EXPECT_EQ(f[2], k == 0 ? "2" : "1");
    EXPECT_TRUE(agrees3(std::stod(f[3]), steps[k][0]));
    EXPECT_TRUE(agrees3(std::stod(f[6]), steps[k][1]));
  }
  EXPECT_TRUE(rtrim(l[static_cast<std::size_t>(step + 2)]).empty());
  expect_one_group(l,
                   {{"V1,F2", 8.635466, 0.393222, 0.343141},
                    {"V1,F3", 0.000812, 0.003619, 0.003158},
                    {"V2,F2", 1.175774, -0.085770, -0.071301},
                    {"V2,F3", 3.022515, -0.147001, -0.122204},
                    {"V3,F2", 2.629923, -0.122172, -0.110487},
                    {"V3,F3", 2.581022, 0.127766, 0.115546},
                    {"V4,F1", 0.141336, 0.025795, 0.022196},
                    {"V4,F3", 0.069243, -0.014766, -0.012705},
                    {"V5,F1", 0.132883, -0.022704, -0.018549},
                    {"V5,F3", 0.655141, 0.048481, 0.039608},
                    {"V6,F1", 0.000541, 0.001285, 0.001135},
                    {"V6,F3", 0.208472, -0.023518, -0.020768},
                    {"V7,F1", 14.019250, -0.320329, -0.294495},
                    {"V7,F2", 0.032622, -0.011921, -0.010959},
                    {"V8,F1", 3.534904, -0.169700, -0.167865},
                    {"V8,F2", 3.826297, -0.129590, -0.128189},
                    {"V9,F1", 29.687921, 0.460595, 0.453630},
                    {"V9,F2", 5.276348, 0.146509, 0.144293}},
                   {{"V9,F1", 29.687921, 29.687921}, {"V1,F2", 38.321355, 8.633434}}, count);
}
TEST_F(LmWald, Hs9IncompleteDataUnderEqualityConstraints) {
  std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
  job = with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n (V5,F2)-(V6,F2)=0;\n");
  expect_constrained_incomplete(
      run_case(with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n"), {"hs9_miss7.dat"}), 21);
  // Free intercepts (saturated means) leave the tests as they are; the
  // factors' means print 0.
  const auto m = run_case(with_free_intercepts(job), {"hs9_miss7.dat"});
  expect_constrained_incomplete(m, 24);
  expect_unidentified_factor_means(lm_rows(m));
}

// hs9 by AGLS: the distribution-free test, with the information
// 2 Delta' Gamma^-1 Delta of the fourth-order moments, at the AGLS
// estimates. The expected values are lm_groups_reference.py hs9-agls (at
// the estimates of hs9_cfa_agls.estimates.csv; its T 83.318580 is the
// reference chi-square). With a free intercept for every variable
// (ANALYSIS=MOMENT) the function is e' Gamma^-1 e over the central
// covariances and the means, Gamma with the third moments and the means'
// block; lm_agls_means_reference.py fits it itself (T 83.318580, the
// intercepts off the means, V1's 4.913676 for 4.935770) and tests with the
// central derivatives: the intercepts saturate the means, so the loadings'
// tests are the covariance model's, and the factors' means print 0 (with
// DERIV's raw columns of a factor's mean F2,V999 printed 4.648; with the
// constant's own variance swept as a parameter V9,F1 34.100). `count`
// rows in the table.
void expect_agls_loadings(const std::vector<std::string>& l, std::size_t count) {
  expect_one_group(
      l,
      {{"V1,F2", 9.264703, 0.313895, 0.287827},
       {"V1,F3", 0.348433, -0.084588, -0.077564},
       {"V2,F2", 1.027460, 0.097394, 0.088589},
       {"V2,F3", 0.360600, -0.057234, -0.052059},
       {"V3,F2", 11.715964, -0.275927, -0.251253},
       {"V3,F3", 1.144611, 0.127929, 0.116489},
       {"V4,F1", 2.604993, 0.106619, 0.092990},
       {"V4,F3", 0.123529, -0.016551, -0.014435},
       {"V5,F1", 6.084592, -0.168298, -0.136691},
       {"V5,F3", 0.139955, -0.020675, -0.016792},
       {"V6,F1", 0.870450, 0.056828, 0.053092},
       {"V6,F3", 0.482484, 0.030091, 0.028113},
       {"V7,F1", 16.163543, -0.432468, -0.418326},
       {"V7,F2", 0.000489, -0.001317, -0.001274},
       {"V8,F1", 1.143129, -0.123984, -0.125704},
       {"V8,F2", 4.890060, -0.124201, -0.125924},
       {"V9,F1", 32.857081, 0.781011, 0.792438},
       {"V9,F2", 6.668125, 0.171287, 0.173794}},
      {{"V9,F1", 32.857081, 32.857081}, {"V3,F2", 40.717923, 7.860842}, {"V5,F1", 49.355054, 8.637131}},
      count);
}

TEST_F(LmWald, Hs9LoadingsByAgls) {
  const std::string covariances = slurp(kReference + "hs9_cfa_agls.zav");
  for (const bool means : {false, true}) {
    SCOPED_TRACE(means);
    const auto l = run_case(means ? with_free_intercepts(covariances)
                                  : with_section(covariances, "/END", "/LMTEST\n PVAL=0.05;\n"),
                            {"hs9.dat"});
    if (means) expect_unidentified_factor_means(lm_rows(l));
    expect_agls_loadings(l, means ? 24 : 21);
  }
}

// The equal-means model by elliptical theory (ERLS, EGLS, ELS): the test
// takes the elliptical gradient and information of the mean structure,
// the function's trace term that of the central residual (after EGLS and
// ELS) or of the raw moment matrix (after ERLS) and c2 with p the three
// observed variables. lm_elliptical_reference.py means ml|gls|ls [kappa]
// fits the model itself (kappa 0.016209 from Mardia's coefficient of V1-V3,
// or the one given: Browne's reweighted function over the raw moments, or
// c1 [1/2 tr((e A)^2) + d'A d] - c2 [tr(A e)]^2 with A = S^-1 or I) and
// tests the nine candidates.
TEST_F(LmWald, EqualMeansByEllipticalTheory) {
  const struct {
    const char* method;
    const char* chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } cases[] = {{"ERLS",
                "  CHI-SQUARE =      500.566 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 4.219454, 0.407316},
                 {"E3,E1", 28.978122, 1.205669},
                 {"E3,E2", 97.778040, -2.842876},
                 {"V1,V999", 15.565461, -0.397688},
                 {"V2,V999", 188.058419, 1.453239},
                 {"V3,V999", 277.787507, -3.077414},
                 {"V1,F1", 14.672147, -0.075832},
                 {"V2,F1", 185.710377, 0.283616},
                 {"V3,F1", 279.634520, -0.606170}}},
               {"EGLS",
                "  CHI-SQUARE =     2853.323 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 1.790816, -0.098648},
                 {"E3,E1", 3.496926, 0.151808},
                 {"E3,E2", 0.132606, -0.027164},
                 {"V1,V999", 379.763099, 1.260840},
                 {"V2,V999", 1409.541626, 2.650672},
                 {"V3,V999", 2646.651341, -3.177381},
                 {"V1,F1", 377.733342, 0.281281},
                 {"V2,F1", 1383.850005, 0.587482},
                 {"V3,F1", 2612.339500, -0.706331}}},
               // KAPPA=0.5 given: the trace term's weight c2 (p = 3) and the
               // constant's own variance, which the expanded model holds as a
               // free parameter, kept out of the correction (its trace of 1
               // tied it to every candidate: E2,E1 1.204, V3,F1 1770.015).
               {"EGLS; KAPPA=0.5",
                "  CHI-SQUARE =     1933.038 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 1.205757, -0.098438},
                 {"E3,E1", 2.358798, 0.151762},
                 {"E3,E2", 0.089125, -0.027058},
                 {"V1,V999", 257.279130, 1.260840},
                 {"V2,V999", 954.925964, 2.650672},
                 {"V3,V999", 1793.034017, -3.177381},
                 {"V1,F1", 255.915330, 0.281297},
                 {"V2,F1", 937.690534, 0.587566},
                 {"V3,F1", 1770.002342, -0.706402}}},
               {"ELS",
                nullptr,
                {{"E2,E1", 2.315643, -0.108471},
                 {"E3,E1", 4.498403, 0.151184},
                 {"E3,E2", 0.359065, -0.042713},
                 {"V1,V999", 115.642892, 0.766542},
                 {"V2,V999", 1225.094888, 2.494947},
                 {"V3,V999", 2093.528630, -3.261489},
                 {"V1,F1", 115.680976, 0.172254},
                 {"V2,F1", 1194.883999, 0.553605},
                 {"V3,F1", 2054.138368, -0.725859}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto l = run_case(equal_means_job(c.method), {"hs9.dat"});
    if (std::string(c.method).find("KAPPA") == std::string::npos) {
      EXPECT_GE(find_trimmed(l, "   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA=           0.0162"), 0);
    }
    if (c.chi != nullptr) {
      EXPECT_GE(find_trimmed(l, c.chi), 0);
    }
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    const auto rows = lm_rows(l);
    ASSERT_EQ(rows.size(), 9u) << ::testing::PrintToString(l);
    for (const auto& [pair, chi, change] : c.rows) {
      SCOPED_TRACE(pair);
      ASSERT_EQ(rows.count(pair), 1u);
      EXPECT_NEAR(rows.at(pair).chi, chi, 0.0006 + 2e-7 * chi);
      EXPECT_NEAR(rows.at(pair).change, change, 0.0006);
    }
  }
}

// Rows of the LM table: each pair's chi-square and change.
void expect_chi_change(const std::vector<std::string>& l,
                       const std::vector<std::tuple<const char*, double, double>>& expected) {
  const auto rows = lm_rows(l);
  for (const auto& [pair, chi, change] : expected) {
    SCOPED_TRACE(pair);
    ASSERT_EQ(rows.count(pair), 1u) << ::testing::PrintToString(l);
    EXPECT_TRUE(agrees3(rows.at(pair).chi, chi));
    EXPECT_TRUE(agrees3(rows.at(pair).change, change));
  }
}

// One factor for hs9's V1-V4 (F1 = 1) by heterogeneous kurtosis theory
// (HKGLS, HKRLS; GEOMETRIC and AVERAGE factors): the test takes the
// gradient and information of the estimation's function, W = (K o V)^-1
// with the kurtosis terms u'Chk u. lm_elliptical_reference.py hk gls|ml
// [average] (plain python) fits the model itself (its estimates and
// minima are those of the estimation's independent reference,
// heterogeneous_kurtosis_test.cpp) and tests the six error covariances
// with F = 1/2 tr[(eW)^2] - 1/4 u'Chk u, W, V and Chk held: g_k =
// tr(WeW dSigma_k) + 1/2 u'Chk tau_k, H = tr(W dSigma_a W dSigma_b) -
// 1/2 tau_a'Chk tau_b, LM = n/2 g^2 / v conditional. Pairs of candidates
// give one model (E4,E1 with E3,E2 ...).
TEST_F(LmWald, OneFactorByHeterogeneousKurtosisTheory) {
  auto job = [](const std::string& method, const std::string& extra) {
    return "/TITLE\n one factor, four hs9 tests\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301;\n"
           " METHOD=" +
           method + "; MATRIX=RAW;" + extra +
           "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
           "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/LMTEST\n SET=PEE; PVAL=0.05;\n/TECHNICAL\n"
           " CONVERGENCE=0.000001;\n/END\n";
  };
  const struct {
    const char *method, *hk, *chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } cases[] = {{"HKGLS",
                "",
                "  CHI-SQUARE =       11.522 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 8.100544, -0.318663},
                 {"E3,E1", 0.001032, 0.005810},
                 {"E3,E2", 10.667830, 0.316822},
                 {"E4,E1", 10.667830, 0.370322},
                 {"E4,E2", 0.001032, 0.002395},
                 {"E4,E3", 8.100544, -0.208572}}},
               {"HKGLS",
                " HK=AVERAGE;",
                "  CHI-SQUARE =       11.569 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 8.145405, -0.318564},
                 {"E3,E1", 0.001563, 0.007141},
                 {"E3,E2", 10.712774, 0.316767},
                 {"E4,E1", 10.712774, 0.370876},
                 {"E4,E2", 0.001563, 0.002945},
                 {"E4,E3", 8.145405, -0.208628}}},
               {"HKRLS",
                "",
                "  CHI-SQUARE =       12.883 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 8.854308, -0.358297},
                 {"E3,E1", 0.460677, -0.123045},
                 {"E3,E2", 12.136006, 0.299487},
                 {"E4,E1", 12.136006, 0.368481},
                 {"E4,E2", 0.460677, -0.052255},
                 {"E4,E3", 8.854308, -0.230846}}},
               {"HKRLS",
                " HK=AVERAGE;",
                "  CHI-SQUARE =       12.951 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 8.914374, -0.358368},
                 {"E3,E1", 0.458461, -0.122649},
                 {"E3,E2", 12.201576, 0.299562},
                 {"E4,E1", 12.201576, 0.368731},
                 {"E4,E2", 0.458461, -0.052089},
                 {"E4,E3", 8.914374, -0.231086}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.hk);
    const auto l = run_case(job(c.method, c.hk), {"hs9.dat"});
    EXPECT_GE(find_trimmed(l, c.chi), 0);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, c.rows);
  }
  // Under MISSING=PAIR on hs9_miss7.dat (hk-pairwise gls|ml): the function
  // of the pairwise covariances with each variable's factor from its
  // available cases. The run follows HKGLS (T 11.801808) with the HKRLS
  // pass, whose test it is.
  for (const char* method : {"HKRLS", "HKGLS"}) {
    SCOPED_TRACE(std::string(method) + " pairwise");
    std::string text = job(method, " MISSING=PAIR;");
    text.replace(text.find("hs9.dat"), 7, "hs9_miss7.dat");
    const auto l = run_case(text, {"hs9_miss7.dat"});
    if (std::string(method) == "HKGLS") {
      EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       11.802 BASED ON       2 DEGREES OF FREEDOM"), 0);
    }
    EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       13.061 BASED ON       2 DEGREES OF FREEDOM"), 0);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, {{"E2,E1", 9.266985, -0.359362},
                          {"E3,E1", 0.384767, -0.114453},
                          {"E3,E2", 12.252746, 0.295241},
                          {"E4,E1", 12.252746, 0.368578},
                          {"E4,E2", 0.384767, -0.047453},
                          {"E4,E3", 9.266985, -0.234507}});
  }
  // Under (V1,F1)-(V2,F1)=0 (hk-tied gls|ml: its own fit of the tied
  // model, T 19.013546 and 20.089818 on 3 df): the test of releasing the
  // tie from the multipliers the estimation leaves, then the candidates
  // with the tie kept.
  const struct {
    const char* method;
    double chi, change;
    std::vector<std::tuple<const char*, double, double>> rows;
  } tied[] = {{"HKGLS",
               5.589096,
               0.270420,
               {{"E2,E1", 8.896674, -0.381972},
                {"E3,E1", 4.122171, 0.159507},
                {"E3,E2", 0.057784, -0.019641},
                {"E4,E1", 15.867557, 0.321737},
                {"E4,E2", 0.189483, -0.033707},
                {"E4,E3", 8.896674, -0.207070}}},
              {"HKRLS",
               6.035856,
               0.270325,
               {{"E2,E1", 9.128771, -0.383794},
                {"E3,E1", 3.013711, 0.132420},
                {"E3,E2", 0.002596, 0.003902},
                {"E4,E1", 16.775174, 0.309118},
                {"E4,E2", 1.316920, -0.091529},
                {"E4,E3", 9.128771, -0.232440}}}};
  for (const auto& c : tied) {
    SCOPED_TRACE(std::string(c.method) + " tied");
    const auto l = run_case(with_section(job(c.method, ""), "/LMTEST", "/CONSTRAINTS\n (V1,F1)-(V2,F1)=0;\n"),
                            {"hs9.dat"});
    expect_first_constraint(l, c.chi, c.change);
    expect_chi_change(l, c.rows);
  }
  // The equal-means model of V1-V3 (lm_elliptical_reference.py hk-means
  // gls|ml: F adds e_mu' V^-1 e_mu, the kurtosis factors scaling the
  // covariances' part alone; T 2899.743151 and 2804.403503). The
  // constant's own variance, a parameter of the expanded model but none of
  // the model, stays out of the sweep: beside the kurtosis terms it tied
  // itself to the candidates (HKGLS E3,E1 3.680, V3,F1 2655.528).
  const struct {
    const char *method, *chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } means[] = {{"HKGLS",
                "  CHI-SQUARE =     2899.743 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 1.724442, -0.098308},
                 {"E3,E1", 3.726845, 0.148864},
                 {"E3,E2", 0.286193, -0.038190},
                 {"V1,V999", 385.918695, 1.260840},
                 {"V2,V999", 1432.388946, 2.650672},
                 {"V3,V999", 2689.551025, -3.177381},
                 {"V1,F1", 384.150303, 0.281223},
                 {"V2,F1", 1403.100966, 0.586427},
                 {"V3,F1", 2654.850065, -0.706335}}},
               {"HKRLS",
                "  CHI-SQUARE =     2804.404 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 1.886575, -0.109051},
                 {"E3,E1", 4.119535, 0.147893},
                 {"E3,E2", 0.596011, -0.056468},
                 {"V1,V999", 253.904526, 1.035740},
                 {"V2,V999", 1437.863692, 2.576391},
                 {"V3,V999", 2582.573315, -3.215214},
                 {"V1,F1", 253.675916, 0.242383},
                 {"V2,F1", 1403.550808, 0.595624},
                 {"V3,F1", 2546.450988, -0.748289}}}};
  // Under MISSING=PAIR on hs9_miss7.dat (hk-means-pairwise gls|ml: the
  // pairwise covariances and available-case means, each variable's factor
  // from its available cases; T 2922.008567 and 2820.873048): HKGLS is
  // followed by the HKRLS pass, whose test it is.
  const std::vector<std::tuple<const char*, double, double>> pairwise = {
      {"E2,E1", 2.122251, -0.113758},     {"E3,E1", 4.738409, 0.156430},
      {"E3,E2", 0.704337, -0.060536},     {"V1,V999", 266.125991, 1.036818},
      {"V2,V999", 1413.532928, 2.546337}, {"V3,V999", 2586.817769, -3.186522},
      {"V1,F1", 266.044701, 0.242739},    {"V2,F1", 1377.289128, 0.588073},
      {"V3,F1", 2548.740964, -0.741334}};
  const auto pairwise_job = [](const char* method) {
    std::string text = equal_means_job(method);
    text.replace(text.find("'hs9.dat';"), 10, "'hs9_miss7.dat'; MISSING=PAIR;");
    return text;
  };
  for (const auto& c : means) {
    for (const bool pair : {false, true}) {
      SCOPED_TRACE(std::string(c.method) + " with means" + (pair ? " pairwise" : ""));
      const auto l = pair ? run_case(pairwise_job(c.method), {"hs9_miss7.dat"})
                          : run_case(equal_means_job(c.method), {"hs9.dat"});
      if (pair) {
        EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =     2820.873 BASED ON       4 DEGREES OF FREEDOM"), 0);
      }
      if (pair && std::string(c.method) == "HKGLS") {
        EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =     2922.009 BASED ON       4 DEGREES OF FREEDOM"), 0);
      }
      if (!pair) {
        EXPECT_GE(find_trimmed(l, c.chi), 0);
      }
      const auto rows = lm_rows(l);
      ASSERT_EQ(rows.size(), 9u) << ::testing::PrintToString(l);
      for (const auto& [name, chi, change] : pair ? pairwise : c.rows) {
        SCOPED_TRACE(name);
        ASSERT_EQ(rows.count(name), 1u);
        EXPECT_NEAR(rows.at(name).chi, chi, 0.0006 + 2e-7 * chi);
        EXPECT_NEAR(rows.at(name).change, change, 0.0006);
      }
    }
  }
}

// The same models by HKGLS and HKRLS with SE=OBSERVED: the test takes the
// information the estimation takes, the derivative of the pass's own
// kurtosis gradient over the expanded model. lm_elliptical_reference.py
// hk-observed gls|ml and hk-means-observed gls|ml (plain python) fit the
// models themselves (the same minima, T 11.521559, 12.883384, 2899.743151
// and 2804.403503) and form that information over the parameters and the
// candidates: by HKGLS the Hessian of F by second central differences of
// its values (W = (K o S)^-1 and Chk held), by HKRLS the symmetrised
// Jacobian of the gradient with W = (K o Sigma)^-1, Chk and the means'
// weight formed again at every point. The candidates whose conditional
// information is negative there print 0 (HKRLS E4,E1: -1273.66 as the
// script's chi-square; of the equal-means model all but E3,E2, whose
// model fits badly). The estimation's equivalent models E4,E1 and E3,E2
// no longer give one statistic, the residuals entering the Hessian.
TEST_F(LmWald, HeterogeneousKurtosisWithTheObservedInformation) {
  auto job = [](const std::string& method) {
    return "/TITLE\n one factor, four hs9 tests\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301;\n"
           " METHOD=" +
           method +
           "; MATRIX=RAW; SE=OBSERVED;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
           " V4 = *F1 + E4;\n/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/LMTEST\n SET=PEE; "
           "PVAL=0.05;\n/TECHNICAL\n"
           " CONVERGENCE=0.00000001;\n/END\n";
  };
  auto observed_means = [](const std::string& method) {
    std::string text = equal_means_job(method);
    text.replace(text.find("METHOD=" + method + ";"), method.size() + 8,
                 "METHOD=" + method + "; SE=OBSERVED;");
    return text;
  };
  const struct {
    std::string job, chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } cases[] = {{job("HKGLS"),
                "  CHI-SQUARE =       11.522 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 5.904356, -0.232269},
                 {"E3,E1", 0.001048, 0.005898},
                 {"E3,E2", 37.337942, 1.108892},
                 {"E4,E1", 102.775033, 3.567724},
                 {"E4,E2", 0.001032, 0.002395},
                 {"E4,E3", 7.219781, -0.185895}}},
               {job("HKRLS"),
                "  CHI-SQUARE =       12.883 BASED ON       2 DEGREES OF FREEDOM",
                {{"E2,E1", 7.635798, -0.308989},
                 {"E3,E1", 0.364852, -0.097450},
                 {"E3,E2", 22.985087, 0.567215},
                 {"E4,E1", 0.0, 0.0},
                 {"E4,E2", 0.471590, -0.053493},
                 {"E4,E3", 9.320161, -0.242992}}},
               {observed_means("HKGLS"),
                "  CHI-SQUARE =     2899.743 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 1.724442, -0.098308},
                 {"E3,E1", 3.726845, 0.148864},
                 {"E3,E2", 0.286193, -0.038190},
                 {"V1,V999", 385.918705, 1.260840},
                 {"V2,V999", 1432.388957, 2.650672},
                 {"V3,V999", 2689.550976, -3.177381},
                 {"V1,F1", 340.337706, 0.249149},
                 {"V2,F1", 1142.645735, 0.477569},
                 {"V3,F1", 14111.107457, -3.754326}}},
               {observed_means("HKRLS"),
                "  CHI-SQUARE =     2804.404 BASED ON       4 DEGREES OF FREEDOM",
                {{"E2,E1", 0.0, 0.0},
                 {"E3,E1", 0.0, 0.0},
                 {"E3,E2", 1.152273, -0.109169},
                 {"V1,V999", 0.0, 0.0},
                 {"V3,V999", 0.0, 0.0},
                 {"V3,F1", 0.0, 0.0}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chi);
    const auto l = run_case(c.job, {"hs9.dat"});
    EXPECT_GE(find_trimmed(l, c.chi), 0);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, c.rows);
  }
  // Under MISSING=PAIR on hs9_miss7.dat (hk-observed-pairwise ml: the
  // pairwise covariances, each variable's factor from its available cases;
  // E4,E1's conditional information -185.81 as the script's chi-square).
  {
    std::string text = job("HKRLS");
    text.replace(text.find("'hs9.dat';"), 10, "'hs9_miss7.dat';");
    text.replace(text.find("MATRIX=RAW;"), 11, "MATRIX=RAW; MISSING=PAIR;");
    const auto l = run_case(text, {"hs9_miss7.dat"});
    EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       13.061 BASED ON       2 DEGREES OF FREEDOM"), 0);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, {{"E2,E1", 7.999969, -0.310229},
                          {"E3,E1", 0.308436, -0.091747},
                          {"E3,E2", 21.272411, 0.512578},
                          {"E4,E1", 0.0, 0.0},
                          {"E4,E2", 0.394183, -0.048614},
                          {"E4,E3", 9.906771, -0.250697}});
  }
  // The equal-means model there (hk-means-observed-pairwise gls|ml: the
  // pairwise covariances and the available-case means, T 2922.008567 and
  // 2820.873048); GLS,HKGLS makes HKGLS the run's last method. By HKRLS
  // every candidate but E3,E2 has a negative conditional information: 0.
  const struct {
    const char *method, *chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } pairwise_means[] = {{"GLS,HKGLS",
                         "  CHI-SQUARE =     2922.009 BASED ON       4 DEGREES OF FREEDOM",
                         {{"E2,E1", 1.921148, -0.101542},
                          {"E3,E1", 4.254620, 0.157508},
                          {"E3,E2", 0.322615, -0.039867},
                          {"V1,V999", 407.635839, 1.265393},
                          {"V2,V999", 1404.620322, 2.620406},
                          {"V3,V999", 2700.826116, -3.147181},
                          {"V1,F1", 358.122264, 0.248155},
                          {"V2,F1", 1122.990629, 0.471644},
                          {"V3,F1", 12688.240441, -3.317921}}},
                        {"HKRLS",
                         "  CHI-SQUARE =     2820.873 BASED ON       4 DEGREES OF FREEDOM",
                         {{"E2,E1", 0.0, 0.0},
                          {"E3,E1", 0.0, 0.0},
                          {"E3,E2", 1.118624, -0.096143},
                          {"V1,V999", 0.0, 0.0},
                          {"V3,V999", 0.0, 0.0},
                          {"V3,F1", 0.0, 0.0}}}};
  for (const auto& c : pairwise_means) {
    SCOPED_TRACE(std::string(c.method) + " pairwise means");
    std::string text = observed_means(c.method);
    text.replace(text.find("'hs9.dat';"), 10, "'hs9_miss7.dat'; MISSING=PAIR;");
    const auto l = run_case(text, {"hs9_miss7.dat"});
    EXPECT_GE(find_trimmed(l, c.chi), 0);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, c.rows);
  }
  // Under (V1,F1)-(V2,F1)=0 (hk-observed-tied gls|ml: T 19.013546 and
  // 20.089818 on 3 df): the test of releasing the tie from the multipliers
  // the estimation leaves with that information, the score test over the
  // members on their own, then the candidates with the tie kept.
  const struct {
    const char* method;
    double chi, change;
    std::vector<std::tuple<const char*, double, double>> rows;
  } tied[] = {{"HKGLS",
               7.994918,
               0.386822,
               {{"E2,E1", 6.630080, -0.284657},
                {"E3,E1", 4.754450, 0.183973},
                {"E3,E2", 0.061081, -0.020762},
                {"E4,E1", 17.110014, 0.346930},
                {"E4,E2", 0.196842, -0.035016},
                {"E4,E3", 8.291077, -0.192974}}},
              {"HKRLS",
               7.334654,
               0.328493,
               {{"E2,E1", 9.338216, -0.392599},
                {"E3,E1", 3.205506, 0.140847},
                {"E3,E2", 0.002630, 0.003954},
                {"E4,E1", 20.174477, 0.371757},
                {"E4,E2", 1.497758, -0.104098},
                {"E4,E3", 10.220284, -0.260232}}}};
  for (const auto& c : tied) {
    SCOPED_TRACE(std::string(c.method) + " tied");
    const auto l =
        run_case(with_section(job(c.method), "/LMTEST", "/CONSTRAINTS\n (V1,F1)-(V2,F1)=0;\n"), {"hs9.dat"});
    expect_first_constraint(l, c.chi, c.change);
    expect_chi_change(l, c.rows);
  }
}

// hs9 by ELS with SE=OBSERVED: the test takes the information the
// estimation takes as the bread of its LS sandwich, the observed
// information of the LS part less 2 c2 t t'. lm_elliptical_reference.py
// observed-ls fits hs9_cfa by ELS itself and forms the Hessian of the ELS
// function c1/2 tr[(S - Sigma)^2] - c2 [tr(S - Sigma)]^2 by second central
// differences of its values over the expanded model (at the ELS estimates
// tr(S - Sigma) = 0, so that Hessian is the estimation's form to 4e-9);
// the gradient is the ELS function's. V9,F1's conditional information is
// negative (-14.06 as the script's chi-square): not computed, 0. Under
// (V2,F1)-(V3,F1)=0 (els-observed-constrained, its own ELS fit of the tied
// model) the tie's test is the ELS sandwich P M P' with P from that
// information and M the ELS gradient's elliptical covariance, as with the
// expected information; the loadings' table takes the information with
// the tie kept.
TEST_F(LmWald, Hs9LoadingsByElsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ELS; SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  const auto e =
      run_case(with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n"),
               {"hs9.dat"});
  expect_first_constraint(e, 1.380851, -0.039289);
  expect_chi_change(e, {{"V1,F2", 72.061125, 2.512139},
                        {"V7,F1", 15.336533, -0.281244},
                        {"V3,F3", 6.468001, 0.141452},
                        {"V2,F3", 6.401066, -0.143786},
                        {"V3,F2", 0.642626, -0.033274},
                        {"V9,F1", 0.0, 0.0}});
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
  expect_one_group(l,
                   {{"V4,F1", 0.575804, 0.061009, 0.052408},
                    {"V5,F1", 3.766653, -0.147179, -0.114051},
                    {"V6,F1", 2.155479, 0.114848, 0.104826},
                    {"V7,F1", 14.904534, -0.278926, -0.256005},
                    {"V8,F1", 1.004708, -0.088644, -0.087539},
                    {"V9,F1", 0.0, 0.0, 0.0},
                    {"V1,F2", 156.549003, 5.045748, 4.322091},
                    {"V2,F2", 0.093050, 0.017405, 0.014782},
                    {"V3,F2", 9.956979, -0.185872, -0.164346},
                    {"V7,F2", 0.007311, -0.004016, -0.003686},
                    {"V8,F2", 1.576569, -0.067266, -0.066428},
                    {"V9,F2", 4.898103, 0.270770, 0.268315},
                    {"V1,F3", 0.097914, -0.047534, -0.040716},
                    {"V2,F3", 1.913542, -0.108422, -0.092082},
                    {"V3,F3", 2.564692, 0.148081, 0.130932},
                    {"V4,F3", 0.015498, 0.008751, 0.007517},
                    {"V5,F3", 0.341486, -0.040918, -0.031708},
                    {"V6,F3", 0.263666, 0.035072, 0.032012}},
                   {{"V1,F2", 156.549003, 156.549003},
                    {"V9,F2", 201.890977, 45.341974},
                    {"V7,F1", 226.986724, 25.095747}});
}

// hs9 by EGLS with SE=OBSERVED under (V2,F1)-(V3,F1)=0
// (lm_elliptical_reference.py observed-gls-constrained: its own fit of the
// tied model, T 76.247701 on 25 df): the test of releasing the tie from
// the multipliers the estimation leaves with that information, then the
// loadings with the tie kept (V9,F1 and V1,F2 again not computed).
TEST_F(LmWald, Hs9TiedLoadingsByEglsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=EGLS; SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  job = with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       76.248 BASED ON      25 DEGREES OF FREEDOM"), 0);
  expect_first_constraint(l, 3.366901, -0.195273);
  expect_chi_change(l, {{"V4,F1", 5.473690, 0.261044},
                        {"V5,F1", 12.870014, -0.429617},
                        {"V7,F1", 363.171750, -10.915943},
                        {"V9,F1", 0.0, 0.0},
                        {"V1,F2", 0.0, 0.0},
                        {"V3,F2", 2.137729, -0.120938},
                        {"V9,F2", 6.657003, 0.294875},
                        {"V2,F3", 3.928873, -0.178866},
                        {"V3,F3", 5.368656, 0.204114}});
}

// The equal-means model by AGLS (not saturated: the means' block and the
// third moments of Gamma enter). lm_agls_means_reference.py equal-means
// fits it itself (T 3086.810911; phi .565540, psi .490630, 1.082062,
// 1.531504, g 4.500584) and tests the nine candidates with the central
// derivatives. Steps 2 and 3 are exact ties (V1,V999 with V2,V999 beside
// V3,V999; then V2,F1 with E3,E1: equivalent models), so only their
// statistics and the pair are checked.
TEST_F(LmWald, EqualMeansByAgls) {
  const auto l = run_case(equal_means_job("AGLS"), {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =     3086.811 BASED ON       4 DEGREES OF FREEDOM"), 0);
  const auto rows = lm_rows(l);
  const std::tuple<const char*, double, double> expected[] = {
      {"E2,E1", 131.408930, -0.771424},   {"E3,E1", 158.432084, 0.969454},
      {"E3,E2", 0.309896, 0.044769},      {"V1,V999", 439.528617, 1.294689},
      {"V2,V999", 1474.840563, 2.636700}, {"V3,V999", 2863.583979, -3.185878},
      {"V1,F1", 452.943195, 0.297213},    {"V2,F1", 1395.247524, 0.575364},
      {"V3,F1", 2833.751406, -0.717596}};
  ASSERT_EQ(rows.size(), 9u) << ::testing::PrintToString(l);
  for (const auto& [pair, chi, change] : expected) {
    SCOPED_TRACE(pair);
    ASSERT_EQ(rows.count(pair), 1u);
    EXPECT_NEAR(rows.at(pair).chi, chi, 0.002 + 1e-6 * chi);
    EXPECT_TRUE(agrees3(rows.at(pair).change, change));
  }
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
  ASSERT_GE(stage, 0);
  int at = find_prefix(l, " ----  ----------", stage);
  ASSERT_GT(at, stage);
  const struct {
    const char *pair, *tied;
    double chi, increment;
  } steps[] = {{"V3,V999", "V3,V999", 2863.583979, 2863.583979},
               {"V1,V999", "V2,V999", 3082.439973, 218.855995},
               {"V2,F1", "E3,E1", 3086.561847, 4.121874}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.pair);
    const auto f = fields(l[static_cast<std::size_t>(++at)]);
    ASSERT_GE(f.size(), 6u);
    EXPECT_TRUE(f[1] == s.pair || f[1] == s.tied) << f[1];
    EXPECT_NEAR(std::stod(f[2]), s.chi, 0.002);
    EXPECT_NEAR(std::stod(f[5]), s.increment, 0.002);
  }
  EXPECT_TRUE(rtrim(l[static_cast<std::size_t>(at + 1)]).empty());
}

// Two groups of n = 101 with one variance each, s1 = 3 and s2 = 2, held
// equal: phi = 2.5 by LS and by ML. By hand, with w_g = 100 / 2 / 200:
// - ML: lambda = w (s1 - phi) / phi^2 = .02, Var = I1 I2 / (I1 + I2) = .02
//   (I_g = w / phi^2), LM = 200 lambda^2 / Var = 4, change lambda / Var = 1.
// - LS: g_g = w (s_g - phi) = +-.125, H_g = w, lambda = .125; the sandwich
//   middle w phi^2 = 1.5625 per group and P = (.5, -.5) give
//   Var = .78125, LM = 200 x .125^2 / .78125 = 4, change .16.
// LM = (n - 1)(s1 - s2)^2 / (4 phi^2) = 4 either way, p = .0455.
std::string two_variances_job(const std::string& method) {
  const std::string head =
      "/TITLE\n One variance in each group\n/SPECIFICATIONS\n CASES=101; VARIABLES=1; METHOD=" + method +
      "; MATRIX=COVARIANCE;";
  return head + " GROUPS=2;\n/VARIANCES\n V1 = *;\n/MATRIX\n 3.0\n/END\n" + head +
         "\n/VARIANCES\n V1 = *;\n/CONSTRAINTS\n (1,V1,V1)-(2,V1,V1)=0;\n/LMTEST\n PVAL=0.05;\n/MATRIX\n "
         "2.0\n/END\n";
}

TEST_F(LmWald, TestOfACrossGroupConstraintByLsAndMl) {
  for (const auto& [method, change] : {std::pair{"ML", "1.000"}, std::pair{"LS", "0.160"}}) {
    SCOPED_TRACE(method);
    const auto l = run_case(two_variances_job(method));
    EXPECT_GE(find_trimmed(l, std::string("    1    CONSTR:    1       4.000       0.046      ") + change), 0)
        << ::testing::PrintToString(l);
    EXPECT_GE(
        find_trimmed(l, "    1  CONSTR:    1     4.000      1      0.046             4.000       0.046"), 0);
  }
}

// poldem (T = 37.616882 on 35 df): the Beta changes carry the sign of
// the reference's expected change, and the standardized changes are
// those of the fully standardized solution. Hancock's probability on 35
// df, the predicted RMSEA and CFI (n = 74, the baseline of
// poldem_sem_ml.fit.csv) by their closed forms, as for hs9.
TEST_F(LmWald, PoldemPathsAgainstTheReference) {
  std::string job = slurp(kReference + "poldem_sem.zav");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"poldem.dat"});
  const auto rows = lm_rows(l);
  ASSERT_GE(rows.size(), 24u) << ::testing::PrintToString(l);
  expect_ordered_by_chi_square(rows);
  std::map<std::string, double> fit;
  for (const auto& m : csv("poldem_sem_ml.fit.csv")) fit[m[0]] = std::stod(m[1]);
  ASSERT_EQ(fit.at("df"), 35.0);
  EXPECT_GE(find_trimmed(l, "                             CHI-          35 DF   PARAM.   DIZED    PREDICTED"),
            0);
  for (const auto& ref : csv("poldem_sem_ml.lm.csv")) {
    const std::string pair = ref[2] + "," + ref[3];
    SCOPED_TRACE(pair);
    ASSERT_EQ(rows.count(pair), 1u);
    const LmRow& r = rows.at(pair);
    const double mi = std::stod(ref[4]), epc = std::stod(ref[5]), sepc = std::stod(ref[6]);
    if (mi == 0.0) {
      // Not identified beside the free F3 <- F2 path: only no crash and no
      // number but 0.
      EXPECT_EQ(r.chi, 0.0);
      continue;
    }
    EXPECT_TRUE(agrees3(r.chi, mi));
    EXPECT_TRUE(agrees3(r.change, epc));
    EXPECT_TRUE(agrees3(r.standardized, sepc));
    EXPECT_TRUE(agrees3(r.hancock, chi_square_tail_odd_df(mi, 35)));
    expect_predicted_fit(r, mi, fit.at("chisq"), 35, fit.at("baseline.chisq") - fit.at("baseline.df"), 74.0);
  }
}

// The step lines of stage `stage` (as printed, "IN STAGE" s): the lines
// that begin with a step number, up to the next heading.
std::vector<std::string> stage_steps(const std::vector<std::string>& l, const std::string& process,
                                     int stage) {
  std::vector<std::string> out;
  const std::string head = "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY " + process + " PROCESS IN STAGE" +
                           std::string(stage < 10 ? "  " : " ") + std::to_string(stage);
  int at = find_trimmed(l, head);
  if (at < 0) return out;
  for (int k = at + 1; k < static_cast<int>(l.size()); ++k) {
    if (l[k].rfind("  MULTIVARIATE", 0) == 0 || l[k].rfind(" *** NOTE", 0) == 0) break;
    const auto f = fields(l[k]);
    if (f.size() >= 6 && std::isdigit(static_cast<unsigned char>(f[0][0])) &&
        f[1].find(',') != std::string::npos)
      out.push_back(rtrim(l[k]));
  }
  return out;
}

// SET stages under SEPARATE: each stage lists its sets, and the PEE stage
// equals a run that tests PEE alone.
TEST_F(LmWald, SeparateStagesEqualTheirSetsAlone) {
  const std::string base = slurp(kReference + "hs9_cfa.zav");
  const auto l =
      run_case(with_section(base, "/TECHNICAL", "/LMTEST\n SET=GVF,PEE; PROCESS=SEPARATE;\n"), {"hs9.dat"});
  const int s1 =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY   SEPARATE   PROCESS IN STAGE  1");
  ASSERT_GE(s1, 0);
  const int sets = find_trimmed(l, "  PARAMETER SETS (SUBMATRICES) ACTIVE AT THIS STAGE ARE:", s1);
  ASSERT_GT(sets, s1);
  EXPECT_EQ(rtrim(l[sets + 2]), "     GVF");
  const int s2 =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY   SEPARATE   PROCESS IN STAGE  2");
  ASSERT_GT(s2, s1);
  const int sets2 = find_trimmed(l, "  PARAMETER SETS (SUBMATRICES) ACTIVE AT THIS STAGE ARE:", s2);
  ASSERT_GT(sets2, s2);
  EXPECT_EQ(rtrim(l[sets2 + 2]), "     PEE");
  const auto separate = stage_steps(l, "  SEPARATE  ", 2);
  const auto alone_lines = run_case(with_section(base, "/TECHNICAL", "/LMTEST\n SET=PEE;\n"), {"hs9.dat"});
  const auto alone = stage_steps(alone_lines, "SIMULTANEOUS", 1);
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(separate, alone);
  // GVF's steps equal the simultaneous test of the loadings (the
  // reference steps).
  const auto gvf = stage_steps(l, "  SEPARATE  ", 1);
  ASSERT_EQ(gvf.size(), 3u);
  EXPECT_EQ(fields(gvf[0])[1], "V9,F1");
}

// Under SEQUENTIAL the second stage continues the first's statistic and
// degrees of freedom.
TEST_F(LmWald, SequentialStagesCarryTheStatistic) {
  const std::string base = slurp(kReference + "hs9_cfa.zav");
  const auto l =
      run_case(with_section(base, "/TECHNICAL", "/LMTEST\n SET=GVF,PEE; PROCESS=SEQUENTIAL;\n"), {"hs9.dat"});
  const auto first = stage_steps(l, " SEQUENTIAL ", 1);
  const auto second = stage_steps(l, " SEQUENTIAL ", 2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const auto f1 = fields(first.back()), f2 = fields(second.front());
  EXPECT_EQ(std::stoi(f2[3]), std::stoi(f1[3]) + 1);
  EXPECT_GT(std::stod(f2[2]), std::stod(f1[2]));
}

// A priori list: (F1,F1) is not identified beside the free loadings (chi
// square 0) and is named; (V9,F1) enters with its univariate statistic.
TEST_F(LmWald, AprioriProcess) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job = with_section(job, "/TECHNICAL",
                     "/LMTEST\n APRIORI=(V9,F1),(F1,F1);\n/OUTPUT\n LISTING; LMTEST; DATA='h.dat';\n");
  const auto l = run_case(job, {"hs9.dat"});
  const int z =
      find_trimmed(l, " *****  THE FOLLOWING PARAMETERS WILL NOT BE INCLUDED IN THE APRIORI PROCESS:");
  ASSERT_GE(z, 0);
  EXPECT_EQ(rtrim(l[z + 2]), "                 1   (  F1,F1  )");
  const auto steps = stage_steps(l, "  APRIORI   ", 0);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], "    1     V9,F1       36.290      1      0.000            36.290       0.000");
  EXPECT_LT(find_prefix(l, "  ***** FOLLOWING PARAMETERS WERE NOT INCLUDED"), 0);
  // The data file ends with the step line, behind the method's records.
  const auto h = lines("h.dat");
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(rtrim(h.back()), steps[0]);
  EXPECT_EQ(find_trimmed(h, steps[0]), static_cast<int>(h.size()) - 1);
}

// Wald test by the simultaneous process on poldem: step 1 drops E8,E4
// with z^2 = (0.35293186 / 0.45123472)^2 = 0.611754; the steps follow the
// reference's backward stepwise test.
TEST_F(LmWald, WaldSimultaneousProcess) {
  std::string job = slurp(kReference + "poldem_sem.zav");
  job = with_section(job, "/TECHNICAL", "/WTEST\n PVAL=0.05;\n/PRINT\n ZVI;\n");
  const auto l = run_case(job, {"poldem.dat"});
  const int t = find_trimmed(l, "  WALD TEST (FOR DROPPING PARAMETERS)");
  ASSERT_GE(t, 0);
  const int p = find_trimmed(l, "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS", t);
  ASSERT_GE(p, 0);
  EXPECT_GE(
      find_trimmed(l, "    1     E8,E4        0.612      1      0.434             0.612       0.434", p), 0);
  int at = p;
  const auto steps = csv("poldem_sem_ml.wald_steps.csv");
  for (const auto& s : steps) {
    if (s[0] != "simultaneous") continue;
    SCOPED_TRACE(s[2] + "," + s[3]);
    at = find_prefix(l, std::string(5 - s[1].size(), ' ') + s[1] + "    ", at + 1);
    ASSERT_GE(at, 0);
    const auto f = fields(l[at]);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], s[2] + "," + s[3]);
    EXPECT_TRUE(agrees3(std::stod(f[2]), std::stod(s[4])));
    EXPECT_EQ(f[3], s[5]);
    EXPECT_TRUE(agrees3(std::stod(f[5]), std::stod(s[6])));
  }
  EXPECT_LT(find_prefix(l, "    6    ", at + 1), 0);
  EXPECT_GE(find_trimmed(lines("x.zvi"), ">WALD TEST (FOR DROPPING PARAMETERS)"), 0);
}

// hs9: the smallest z^2 of its free parameters is 16.897, significant at
// once.
TEST_F(LmWald, WaldDropsNothingWhenEveryParameterIsSignificant) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job = with_section(job, "/TECHNICAL", "/WTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"hs9.dat"});
  const int t = find_trimmed(l, "     ************");
  ASSERT_GE(t, 0);
  EXPECT_EQ(rtrim(l[t + 1]), "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS.");
}

// One step of a Wald table: its label (with the group, "2,F3,F2", in the
// test for dropping parameters), cumulative chi-square, df and increment.
struct WaldStep {
  const char* label;
  double chi;
  int df;
  double increment;
};

// The steps of a Wald table from its line `first` on; the table ends at
// its first line that is not a step.
void expect_steps(const std::vector<std::string>& l, int first, const std::vector<WaldStep>& want) {
  int k = first;
  for (const WaldStep& w : want) {
    SCOPED_TRACE(w.label);
    auto f = fields(l[static_cast<std::size_t>(k++)]);
    if (f.size() == 8) f[1] += f[2], f.erase(f.begin() + 2);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], w.label);
    EXPECT_TRUE(agrees3(std::stod(f[2]), w.chi));
    EXPECT_EQ(std::stoi(f[3]), w.df);
    EXPECT_TRUE(agrees3(std::stod(f[5]), w.increment));
  }
  const auto next = fields(l[static_cast<std::size_t>(k)]);
  EXPECT_TRUE(next.empty() || next[0] != std::to_string(want.size() + 1)) << l[static_cast<std::size_t>(k)];
}

// Constants (.5, .5, 1, 0) for E8,E4, E7,E3, E5,E1 and D3: the
// correlations of the reference estimates with them, and the first a
// priori step ((0.35293186 - 0.5) / 0.45123472)^2 = 0.10623. The steps:
// wald_constants_reference.py (plain python at the reference estimates,
// the covariance of the estimates from the expected information; it
// gives the reference file's standard errors and its simultaneous steps
// of poldem_sem_ml.wald_steps.csv), which enters every entry, the
// smallest increment of theta - c first: label, cumulative chi-square,
// df, its probability, the increment and its probability.
struct AprioriStep {
  WaldStep step;
  double probability, increment_probability;
};
const AprioriStep kConstantSteps[] = {{{"E8,E4", 0.106226, 1, 0.106226}, 0.744482, 0.744482},
                                      {{"E7,E3", 0.331591, 2, 0.225364}, 0.847220, 0.634983},
                                      {{"D3,D3", 0.927803, 3, 0.596213}, 0.818714, 0.440027},
                                      {{"E5,E1", 2.296546, 4, 1.368742}, 0.681398, 0.242028}};

TEST_F(LmWald, WaldTestOfUserConstants) {
  std::string job = slurp(kReference + "poldem_sem.zav");
  job = with_section(job, "/TECHNICAL",
                     "/WTEST\n APRIORI=(E8,E4):0.5,(E7,E3):0.5,(E5,E1):1.0,(D3,D3):0;\n"
                     "/OUTPUT\n LISTING; WTEST; DATA='w.dat';\n");
  const auto l = run_case(job, {"poldem.dat"});
  EXPECT_GE(find_trimmed(l, "  WALD TEST ON   4 USER SPECIFIED PARAMETER CONSTANTS"), 0);
  const int c = find_prefix(l, "  CORRELATION BETWEEN APRIORI CONSTANTS AND FINAL ESTIMATES IS");
  ASSERT_GE(c, 0);
  EXPECT_EQ(rtrim(l[c]).substr(rtrim(l[c]).size() - 16), "          0.6628");
  EXPECT_EQ(rtrim(l[c + 1]).substr(rtrim(l[c + 1]).size() - 11), "     0.6325");
  const int p = find_trimmed(l, "  MULTIVARIATE WALD TEST BY   APRIORI    PROCESS");
  ASSERT_GE(p, 0);
  const int first =
      find_trimmed(l, "    1     E8,E4        0.106      1      0.744             0.106       0.744", p);
  ASSERT_GE(first, 0);
  std::vector<WaldStep> steps;
  for (const AprioriStep& s : kConstantSteps) steps.push_back(s.step);
  expect_steps(l, first, steps);
  // The data file ends with the four step lines, behind the method's
  // records: 1X,I4,3X,A4,",",A4,2X,E16.8,I6,3E16.8.
  const auto all = lines("w.dat");
  ASSERT_GE(all.size(), 4u);
  const std::vector<std::string> w(all.end() - 4, all.end());
  EXPECT_EQ(w[0].substr(0, 19), "    1     E8,E4    ");
  EXPECT_EQ(w[0].substr(19, 8), "  0.1062");
  for (std::size_t k = 0; k < 4; ++k) {
    const AprioriStep& s = kConstantSteps[k];
    SCOPED_TRACE(s.step.label);
    const std::string& line = w[k];
    ASSERT_EQ(line.size(), 89u);
    EXPECT_EQ(line.substr(10, 5), std::string(5 - std::strlen(s.step.label), ' ') + s.step.label);
    EXPECT_EQ(std::stoi(line.substr(35, 6)), s.step.df);
    const double expected[] = {s.step.chi, s.probability, s.step.increment, s.increment_probability};
    const std::size_t at[] = {19, 41, 57, 73};
    for (int c = 0; c < 4; ++c) {
      std::string field = line.substr(at[c], 16);
      EXPECT_EQ(field.substr(12, 1), "E") << field;
      EXPECT_NEAR(std::stod(field), expected[c], 1e-4 * expected[c]) << field;
    }
  }
}

// COMPARE=YES: poldem estimated again without the a priori covariance
// E8,E4. An independent SEM program (Wishart likelihood) gives 38.225005 on
// 36 df for that model and 37.616882 on 35 for poldem, so the comparison is
// 0.608123 on 1 df with pchisq upper 0.4354954 (erfc(sqrt(x / 2))).
TEST_F(LmWald, WaldComparisonEstimatesTheModelWithoutTheAprioriParameters) {
  std::string job = slurp(kReference + "poldem_sem.zav");
  job = with_section(job, "/TECHNICAL", "/WTEST\n APRIORI=(E8,E4); COMPARE=YES;\n");
  const auto l = run_case(job, {"poldem.dat"});
  const int first = find_trimmed(l, "  CHI-SQUARE =       37.617 BASED ON      35 DEGREES OF FREEDOM");
  ASSERT_GE(first, 0) << ::testing::PrintToString(l);
  const int second =
      find_trimmed(l, "  CHI-SQUARE =       38.225 BASED ON      36 DEGREES OF FREEDOM", first + 1);
  ASSERT_GT(second, first);
  const int compare = find_trimmed(
      l, "  CHI-SQUARE FOR WALD COMPARISON =       0.608 BASED ON     1 DEGREES OF FREEDOM", second);
  ASSERT_GT(compare, second);
  const std::string probability = rtrim(l[static_cast<std::size_t>(compare + 1)]);
  ASSERT_EQ(probability.rfind("  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS", 0), 0u);
  EXPECT_NEAR(std::stod(probability.substr(probability.rfind(' '))), 0.4354954, 1e-4);
  // The first model has no comparison line; the Wald test runs once, in
  // the first estimation.
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE FOR WALD COMPARISON"), compare);
  int wald = 0;
  for (const std::string& line : l) wald += rtrim(line) == "  WALD TEST (FOR DROPPING PARAMETERS)";
  EXPECT_EQ(wald, 1);
}

// COMPARE=YES in two groups: the hs9 halves, each with the hs9 model
// (factor variances 1, no parameter shared), estimated again without
// group 1's (F3,F1) and group 2's (F3,F2). wald_compare_groups_reference.py
// fits both models by ML in plain python: T 113.249727 on 48 df and
// 125.859511 on 50, so the comparison is 12.609785 on 2 df, upper tail
// exp(-x / 2) = 0.0018273.
TEST_F(LmWald, WaldComparisonOfTwoGroupsDropsEachGroupsAprioriParameters) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  const std::size_t second = job.find("/TITLE", 1);
  std::string group2 = job.substr(second);
  group2.replace(group2.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  group2.replace(group2.find("/CONSTRAINTS\n SET = GVF;\n"), 25,
                 "/WTEST\n APRIORI=(1,F3,F1),(2,F3,F2); COMPARE=YES;\n");
  const auto l = run_case(job.substr(0, second) + group2, {"hs9_odd.dat", "hs9_even.dat"});
  const int first = find_trimmed(l, "  CHI-SQUARE =      113.250 BASED ON      48 DEGREES OF FREEDOM");
  ASSERT_GE(first, 0) << ::testing::PrintToString(l);
  const int again = find_prefix(l, "  CHI-SQUARE =      125.8", first + 1);
  ASSERT_GT(again, first);
  const std::string reduced = rtrim(l[static_cast<std::size_t>(again)]);
  EXPECT_NEAR(std::stod(reduced.substr(14, 13)), 125.859511, 1e-3);
  EXPECT_EQ(reduced.substr(27), " BASED ON      50 DEGREES OF FREEDOM");
  const int compare = find_prefix(l, "  CHI-SQUARE FOR WALD COMPARISON =", again);
  ASSERT_GT(compare, again);
  const std::string line = rtrim(l[static_cast<std::size_t>(compare)]);
  EXPECT_NEAR(std::stod(line.substr(34, 12)), 125.859511 - 113.249727, 1e-3);
  EXPECT_EQ(line.substr(46), " BASED ON     2 DEGREES OF FREEDOM");
  const std::string probability = rtrim(l[static_cast<std::size_t>(compare + 1)]);
  ASSERT_EQ(probability.rfind("  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS", 0), 0u);
  EXPECT_NEAR(std::stod(probability.substr(probability.rfind(' '))), 0.0018273, 1e-5);
  EXPECT_EQ(find_prefix(l, " *** NOTE *** THE WALD COMPARISON"), -1);
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE FOR WALD COMPARISON"), compare);
}

// The hs9 halves, the hs9 model in each half with factor variances 1, so
// the groups share no parameter. Their 21 parameters pair up, each with
// the same element of the other half; with independent halves the single
// statistic of a pair is (theta_1 - theta_2)^2 / (se_1^2 + se_2^2) from
// the halves fitted separately by an independent SEM program
// (hs9_halves.estimates.csv), and the first step takes the smallest.
TEST_F(LmWald, WaldTestOfEqualityBetweenGroups) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  const std::size_t second = job.find("/TITLE", 1);
  std::string group2 = job.substr(second);
  group2.replace(group2.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  const std::string free_run =
      job.substr(0, second) + with_section(group2, "/CONSTRAINTS", "/WTEST\n PVAL=0.05;\n");
  std::map<std::string, std::vector<double>> halves;
  // Keyed as the listing labels a parameter: a covariance by its later
  // variable first.
  for (const auto& row : csv("hs9_halves.estimates.csv")) {
    const std::string label = row[1] == "covariance" ? row[3] + "," + row[2] : row[2] + "," + row[3];
    for (int k : {4, 5}) halves[label].push_back(std::stod(row[static_cast<std::size_t>(k)]));
  }
  double smallest = 1e30;
  std::string smallest_label;
  for (const auto& [label, v] : halves) {
    ASSERT_EQ(v.size(), 4u) << label;
    const double z2 = (v[0] - v[2]) * (v[0] - v[2]) / (v[1] * v[1] + v[3] * v[3]);
    if (z2 < smallest) smallest = z2, smallest_label = label;
  }
  EXPECT_EQ(smallest_label, "E7,E7");
  struct Case {
    const char* constraint;
    int pairs;
  } cases[] = {{"", 21}, {" (1,V1,F1) = (2,V1,F1);\n", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    std::string run = free_run;
    run.replace(run.find(" SET = GVF;\n"), 12, c.constraint);
    if (*c.constraint == 0) run.replace(run.find("/CONSTRAINTS\n"), 13, "");
    const auto l = run_case(run, {"hs9_odd.dat", "hs9_even.dat"});
    const int t = find_trimmed(l, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
    ASSERT_GE(t, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(t + 1)]), "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS");
    char count[64];
    std::snprintf(count, sizeof count, "  THE CONSTRAINTS COMPRISE EQUALITY OF THESE%4d", c.pairs);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(t + 3)]), count);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(t + 4)]), "  PARAMETERS BETWEEN GROUP  1 AND GROUP  2:");
    // The pairs, 8 to a line, each once.
    std::vector<std::string> listed;
    for (int k = t + 6; !rtrim(l[static_cast<std::size_t>(k)]).empty(); ++k)
      for (const std::string& f : fields(l[static_cast<std::size_t>(k)])) listed.push_back(f);
    ASSERT_EQ(static_cast<int>(listed.size()), c.pairs);
    for (const std::string& label : listed) EXPECT_EQ(halves.count(label), 1u) << label;
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "V1,F1"), *c.constraint == 0 ? 1 : 0);
    const int step = find_prefix(l, "    1     ", t);
    ASSERT_GT(step, t);
    const auto f = fields(l[static_cast<std::size_t>(step)]);
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[1], smallest_label);
    // The constraint ties the halves' other parameters a little.
    if (*c.constraint == 0) {
      EXPECT_TRUE(agrees3(std::stod(f[5]), smallest));
    }
    // Then the test for dropping parameters.
    EXPECT_GT(find_trimmed(l, "  WALD TEST (FOR DROPPING PARAMETERS)", step), step);
  }
}

void expect_robust_steps(const std::vector<std::string>& l, int from, const std::vector<WaldStep>& want) {
  const int heading =
      find_trimmed(l, "                      ROBUST                              ROBUST", from);
  ASSERT_GT(heading, from);
  expect_steps(l, heading + 4, want);
}

// The Wald tests of the hs9 halves under ROBUST take the robust covariance
// of the estimates, the sandwich of the whole run with its cross-group
// blocks (the shared loadings of hs9_halves_gvf tie the groups), and say
// so. wald_robust_groups_reference.py fits each case itself and forms the
// sandwich from each group's Gamma and the tests from it (its robust
// standard errors agree with robust_groups_reference.py, which matches
// the engine's); the steps are its output. The normal-theory tests differ
// (the separate halves' second step 0.011 against the robust 0.010). With
// means: the equal-means model of robust_means_zavcalc_test.cpp (V1-V3,
// V_i = F1 + E_i, F1 = g V999 + D1, g equal across the halves), whose
// sandwich robust_means_reference.py's tied case forms. After case-robust
// weighting (CROBUST=2,1.25 in each half: 4 of the odd half's cases and 7
// of the even half's weighted below 1) the tests take the run's
// case-robust covariance, cross-group blocks included:
// wald_robust_groups_reference.py ml separate|gvf crobust 2 1.25 forms
// each half's Campbell moments and Gamma_w, the sandwich of their
// estimating functions, fits the model to those moments itself and forms
// the covariance I^-1 (sum n'_g^2 / n_g c' Gamma_w c) I^-1 (odd half's
// E1,E1 .334279 (.236309) separate, .407750 (.174851) with the loadings
// shared); the normal-theory drop test of the separate halves stops
// after 1,E1,E1 at 2.439, where the robust one takes 2,F3,F2 as well.
// After ERLS, EGLS and ELS of the equal-means model with nothing shared,
// beside the robust LM test, the second pass's tests read the same rows
// of the middle matrix in the elliptical weight:
// wald_robust_groups_reference.py ml|gls|ls means-elliptical takes each
// half's elliptical fit, information and middle matrix from
// lm_elliptical_reference.py (its own kappa; EGLS: 1,F1,V999 4.445130
// (.076127)); EGLS's normal-theory tests differ (E3,E3 third, 2.110 at
// step 4, D1,D1 at step 5).
TEST_F(LmWald, RobustWaldTestsOfSeveralGroups) {
  const std::string gvf = slurp(kReference + "hs9_halves_gvf.zav");
  std::string separate = gvf;
  separate.replace(separate.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  separate.replace(separate.find("/CONSTRAINTS\n SET = GVF;\n"), 25, "");
  std::string means;
  for (const char* half : {"odd.dat'; CASES=151", "even.dat'; CASES=150"})
    means += std::string("/TITLE\n group\n/SPECIFICATIONS\n DATA='hs9_") + half +
             "; VARIABLES=9; MATRIX=RAW; ANALYSIS=MOMENT;\n METHOD=ML;" +
             (means.empty() ? " GROUPS=2;" : "") +
             "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n"
             "/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n" +
             (means.empty() ? "/TECHNICAL\n CONVERGENCE=0.000001;\n"
                            : "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n") +
             "/END\n";
  std::string separate_means = means;
  separate_means.replace(separate_means.find("/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n"), 41, "");
  const struct Case {
    const char* name;
    const std::string* job;
    const char* method;
    std::vector<WaldStep> equality, drop;
    bool lm = false;  // with an LM test, whose robust form reads the same records
    int pass = 1;     // the tests of the run's pass: 2 those of an elliptical method
  } cases[] = {
      {"ml separate",
       &separate,
       "ML",
       {{"E7,E7", 0.000585, 1, 0.000585},   {"E4,E4", 0.009662, 2, 0.009078},
        {"V8,F3", 0.089900, 3, 0.080237},   {"V3,F1", 0.334031, 4, 0.244131},
        {"E5,E5", 0.594821, 5, 0.260790},   {"F2,F1", 0.946252, 6, 0.351431},
        {"V1,F1", 1.512944, 7, 0.566692},   {"E1,E1", 1.739569, 8, 0.226625},
        {"E6,E6", 2.443300, 9, 0.703731},   {"V7,F3", 3.201910, 10, 0.758610},
        {"E2,E2", 4.016118, 11, 0.814208},  {"V6,F2", 4.647615, 12, 0.631497},
        {"V4,F2", 5.133701, 13, 0.486086},  {"F3,F2", 6.500432, 14, 1.366731},
        {"V5,F2", 7.830675, 15, 1.330243},  {"V2,F1", 9.673093, 16, 1.842418},
        {"E3,E3", 11.700194, 17, 2.027101}, {"E8,E8", 14.380769, 18, 2.680575},
        {"E9,E9", 16.487009, 19, 2.106239}, {"V9,F3", 19.050402, 20, 2.563394},
        {"F3,F1", 22.253672, 21, 3.203269}},
       {{"2,F3,F2", 2.546549, 1, 2.546549}}},
      {"ml gvf",
       &gvf,
       "ML",
       {{"E4,E4", 0.000196, 1, 0.000196},
        {"F2,F1", 0.066437, 2, 0.066241},
        {"F3,F1", 0.421560, 3, 0.355123},
        {"E7,E7", 0.734453, 4, 0.312893},
        {"E5,E5", 1.069649, 5, 0.335196},
        {"E6,E6", 1.810517, 6, 0.740869},
        {"E9,E9", 2.709262, 7, 0.898744},
        {"E8,E8", 3.382862, 8, 0.673601},
        {"E1,E1", 4.830356, 9, 1.447494},
        {"E2,E2", 6.547583, 10, 1.717226},
        {"E3,E3", 8.210242, 11, 1.662660},
        {"F3,F2", 10.373398, 12, 2.163156}},
       {{"2,F3,F2", 1.927898, 1, 1.927898}},
       true},
      {"gls gvf",
       &gvf,
       "GLS",
       {{"E5,E5", 0.000035, 1, 0.000035},
        {"F2,F1", 0.024450, 2, 0.024415},
        {"E9,E9", 0.124195, 3, 0.099744},
        {"E1,E1", 0.356303, 4, 0.232108},
        {"E4,E4", 0.695168, 5, 0.338866},
        {"F3,F1", 1.024510, 6, 0.329341},
        {"E3,E3", 2.275054, 7, 1.250545},
        {"E7,E7", 3.543299, 8, 1.268244},
        {"E8,E8", 4.595147, 9, 1.051849},
        {"E6,E6", 5.944573, 10, 1.349426},
        {"E2,E2", 7.946931, 11, 2.002358},
        {"F3,F2", 10.955163, 12, 3.008232}},
       {{"2,F3,F2", 2.704230, 1, 2.704230}}},
      {"ls gvf",
       &gvf,
       "LS",
       {{"F2,F1", 0.012310, 1, 0.012310},
        {"F3,F1", 0.023044, 2, 0.010734},
        {"E4,E4", 0.090927, 3, 0.067883},
        {"E5,E5", 0.308828, 4, 0.217901},
        {"E6,E6", 0.417623, 5, 0.108794},
        {"E9,E9", 1.003187, 6, 0.585565},
        {"E8,E8", 1.752576, 7, 0.749389},
        {"E3,E3", 2.822258, 8, 1.069682},
        {"E7,E7", 4.031488, 9, 1.209230},
        {"E2,E2", 5.748724, 10, 1.717235},
        {"E1,E1", 7.971229, 11, 2.222505},
        {"F3,F2", 11.085317, 12, 3.114088}},
       {{"1,E1,E1", 1.581771, 1, 1.581771},
        {"2,E9,E9", 3.846521, 2, 2.264750},
        {"2,F3,F2", 6.759599, 3, 2.913078}}},
      {"ml means",
       &means,
       "ML",
       {{"E1,E1", 2.559161, 1, 2.559161}, {"E2,E2", 5.951016, 2, 3.391855}},
       {{"2,D1,D1", 0.037147, 1, 0.037147}}},
      {"gls means",
       &means,
       "GLS",
       {{"E1,E1", 0.276231, 1, 0.276231}, {"E2,E2", 1.038666, 2, 0.762435}, {"E3,E3", 1.908111, 3, 0.869445}},
       {}},
      {"ls means",
       &means,
       "LS",
       {{"E1,E1", 0.405822, 1, 0.405822}, {"E3,E3", 0.831396, 2, 0.425574}, {"E2,E2", 1.307091, 3, 0.475694}},
       {}},
      {"ml separate crobust",
       &separate,
       "ML;\n CROBUST=2,1.25",
       {{"V8,F3", 0.000464, 1, 0.000464},   {"E7,E7", 0.007165, 2, 0.006702},
        {"E4,E4", 0.012801, 3, 0.005635},   {"V3,F1", 0.036293, 4, 0.023492},
        {"V2,F1", 0.358076, 5, 0.321783},   {"F2,F1", 0.708212, 6, 0.350136},
        {"E5,E5", 1.140428, 7, 0.432217},   {"V6,F2", 1.738666, 8, 0.598237},
        {"V4,F2", 2.106995, 9, 0.368330},   {"V1,F1", 2.616748, 10, 0.509753},
        {"E1,E1", 2.964765, 11, 0.348017},  {"V7,F3", 3.724698, 12, 0.759932},
        {"E2,E2", 4.533386, 13, 0.808688},  {"E6,E6", 5.457059, 14, 0.923673},
        {"F3,F2", 6.361128, 15, 0.904069},  {"E8,E8", 7.446363, 16, 1.085235},
        {"E9,E9", 8.514196, 17, 1.067833},  {"V5,F2", 10.008772, 18, 1.494576},
        {"E3,E3", 12.005435, 19, 1.996663}, {"V9,F3", 15.495519, 20, 3.490084},
        {"F3,F1", 18.788191, 21, 3.292673}},
       {{"1,E1,E1", 2.001044, 1, 2.001044}, {"2,F3,F2", 4.436740, 2, 2.435697}}},
      {"ml gvf crobust",
       &gvf,
       "ML;\n CROBUST=2,1.25",
       {{"E4,E4", 0.006600, 1, 0.006600},
        {"F2,F1", 0.031530, 2, 0.024930},
        {"E8,E8", 0.146236, 3, 0.114706},
        {"E9,E9", 0.250148, 4, 0.103912},
        {"F3,F1", 0.523050, 5, 0.272902},
        {"E7,E7", 0.884738, 6, 0.361687},
        {"E5,E5", 1.588807, 7, 0.704069},
        {"E1,E1", 2.405601, 8, 0.816794},
        {"E6,E6", 3.283571, 9, 0.877970},
        {"E2,E2", 5.022841, 10, 1.739270},
        {"E3,E3", 6.562132, 11, 1.539292},
        {"F3,F2", 8.434891, 12, 1.872759}},
       {{"2,F3,F2", 1.709424, 1, 1.709424}}},
      {"erls separate means",
       &separate_means,
       "ERLS",
       {{"F1,V999", 0.816793, 1, 0.816793}},
       {{"2,D1,D1", 0.032907, 1, 0.032907}},
       true,
       2},
      {"egls separate means",
       &separate_means,
       "EGLS",
       {{"F1,V999", 0.027221, 1, 0.027221},
        {"E1,E1", 0.313369, 2, 0.286147},
        {"E2,E2", 1.181124, 3, 0.867756},
        {"E3,E3", 2.207783, 4, 1.026658}},
       {},
       true,
       2},
      {"els separate means",
       &separate_means,
       "ELS",
       {{"E1,E1", 0.405819, 1, 0.405819},
        {"F1,V999", 0.731695, 2, 0.325875},
        {"E3,E3", 1.055780, 3, 0.324085},
        {"E2,E2", 1.429324, 4, 0.373544}},
       {},
       true,
       2},
  };
  const std::string note = "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string job = *c.job;
    // The reference's exact minimum: the steps of 21 differences move with
    // the last digits of the estimates.
    job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
    for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos;
         at = job.find("METHOD=ML;", at + 1))
      job.replace(at, 10,
                  std::string("METHOD=") + c.method + (std::strchr(c.method, ';') ? ";" : ",ROBUST;"));
    job.insert(job.rfind("/END"),
               std::string(c.lm ? "/LMTEST\n PVAL=0.05;\n" : "") + "/WTEST\n PVAL=0.05;\n");
    const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
    if (c.lm) {
      EXPECT_GE(find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"), 0);
    }
    int equality = -1;
    for (int k = 0; k < c.pass; ++k)
      equality = find_trimmed(l, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)", equality + 1);
    ASSERT_GE(equality, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(equality + 1)]), note);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(equality + 2)]),
              "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS");
    char count[64];
    std::snprintf(count, sizeof count, "  THE CONSTRAINTS COMPRISE EQUALITY OF THESE%4d",
                  c.job == &gvf              ? 12
                  : c.job == &means          ? 4
                  : c.job == &separate_means ? 5
                                             : 21);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(equality + 4)]), count);
    expect_robust_steps(l, equality, c.equality);
    const int drop = find_trimmed(l, "  WALD TEST (FOR DROPPING PARAMETERS)", equality);
    ASSERT_GT(drop, equality);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(drop + 1)]), note);
    expect_robust_steps(l, drop, c.drop);
    if (c.drop.empty()) {
      EXPECT_GT(find_trimmed(l, "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS.", drop),
                drop);
    }
    EXPECT_LT(find_prefix(l, " *** WARNING *** ROBUST STANDARD ERRORS ARE NOT COMPUTED"), 0);
  }
}

// The normal-theory Wald tests of two groups with Beta coefficients tied
// across the groups: the hs9 halves, V1-V3 on F1, V4-V6 on F2, V7-V9 on
// F3 (the first loading of each 1), F2 = *F1 + D2, F3 = *F2 + D3, the
// loadings equal across the halves (SET = GVF, BVF: those on F2 and F3,
// and F3 on F2, are coefficients among dependent variables). The shared
// loadings tie each half's F3,F2 to the other's, so Var(b_1 - b_2) needs
// the covariance between the groups' Beta rows in the printed sign: with
// each group's signs set on its own rows it took the opposite sign, and
// F3,F2 came in at step 12 (increment 1.768) instead of step 8.
// wald_beta_groups_reference.py gvf (plain python: its own ML fit, T
// 133.900718 on 56 df, the inverse information over the run, the
// simultaneous process) gives the steps.
TEST_F(LmWald, WaldTestsOfSeveralGroupsTakeTheBetaSignsOverTheRun) {
  std::string job;
  for (const char* half : {"odd.dat'; CASES=151", "even.dat'; CASES=150"})
    job += std::string("/TITLE\n beta\n/SPECIFICATIONS\n DATA='hs9_") + half +
           "; VARIABLES=9; MATRIX=RAW; METHOD=ML;" + (job.empty() ? " GROUPS=2;" : "") +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = F2 + E4;\n"
           " V5 = *F2 + E5;\n V6 = *F2 + E6;\n V7 = F3 + E7;\n V8 = *F3 + E8;\n V9 = *F3 + E9;\n"
           " F2 = *F1 + D2;\n F3 = *F2 + D3;\n/VARIANCES\n F1 = *; D2 TO D3 = *; E1 TO E9 = *;\n" +
           (job.empty() ? "/TECHNICAL\n CONVERGENCE=0.000000001;\n"
                        : "/CONSTRAINTS\n SET = GVF, BVF;\n/WTEST\n PVAL=0.05;\n") +
           "/END\n";
  const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
  const std::vector<double> chi = numbers_of(line_with(l, "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_TRUE(agrees3(chi[0], 133.900718));
  EXPECT_EQ(chi[1], 56);
  const int equality = find_trimmed(l, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
  ASSERT_GE(equality, 0) << ::testing::PrintToString(l);
  EXPECT_EQ(rtrim(l[static_cast<std::size_t>(equality + 3)]),
            "  THE CONSTRAINTS COMPRISE EQUALITY OF THESE  14");
  const int table = find_prefix(l, "  STEP  PARAMETER", equality);
  ASSERT_GT(table, equality);
  expect_steps(l, table + 3,
               {{"E4,E4", 0.000135, 1, 0.000135},
                {"E5,E5", 0.389893, 2, 0.389759},
                {"E9,E9", 0.936916, 3, 0.547022},
                {"F2,F1", 1.508356, 4, 0.571440},
                {"E7,E7", 2.158103, 5, 0.649747},
                {"D3,D3", 2.835998, 6, 0.677895},
                {"E6,E6", 3.667190, 7, 0.831192},
                {"F3,F2", 4.556434, 8, 0.889244},
                {"F1,F1", 5.764940, 9, 1.208506},
                {"E1,E1", 6.466006, 10, 0.701066},
                {"E3,E3", 7.742731, 11, 1.276725},
                {"E2,E2", 9.238060, 12, 1.495329},
                {"D2,D2", 11.267140, 13, 2.029080},
                {"E8,E8", 13.336088, 14, 2.068948}});
  const int drop = find_trimmed(l, "  WALD TEST (FOR DROPPING PARAMETERS)", equality);
  ASSERT_GT(drop, equality);
  const int drop_table = find_prefix(l, "  STEP  PARAMETER", drop);
  ASSERT_GT(drop_table, drop);
  expect_steps(l, drop_table + 3, {{"2,F3,F2", 3.103628, 1, 3.103628}});
}

// A correlation structure of the halves by ML,ROBUST: its robust LM test
// reads the same rows of the middle matrix as the Wald tests, so with an
// LM test or without one the Wald tests take the robust covariance, and
// no warning says the rows were lost.
TEST_F(LmWald, CorrelationStructureTakesTheRobustWaldTestsBesideAnLmTest) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  job.replace(job.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  job.replace(job.find("/CONSTRAINTS\n SET = GVF;\n"), 25, "");
  for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos; at = job.find("METHOD=ML;", at + 1))
    job.replace(at, 10, "METHOD=ML,ROBUST;\n ANALYSIS=CORRELATION;");
  for (const bool lm : {false, true}) {
    SCOPED_TRACE(lm);
    std::string run = job;
    run.insert(run.rfind("/END"), std::string(lm ? "/LMTEST\n PVAL=0.05;\n" : "") + "/WTEST\n PVAL=0.05;\n");
    const auto l = run_case(run, {"hs9_odd.dat", "hs9_even.dat"});
    const int equality = find_trimmed(l, "  WALD TEST (FOR ADDING EQUALITY CONSTRAINTS)");
    ASSERT_GE(equality, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(equality + 1)]),
              "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST");
    if (lm) {
      EXPECT_GE(find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"), 0);
    }
    EXPECT_LT(find_prefix(l, " *** WARNING *** ROBUST STANDARD ERRORS ARE NOT COMPUTED"), 0);
  }
}

// One group under ROBUST, by ML, GLS and LS: the Wald test of
// hs9_cfa_robust's a priori constants takes the robust covariance of the
// estimates. wald_robust_groups_reference.py ml|gls|ls hs9 fits hs9
// itself (its ML robust standard errors are hs9_cfa_ml.estimates.csv's
// robust_se, V1,F1 .092988) and gives the a priori steps with their
// probabilities and the correlations of the constants with the estimates
// (product-moment and of the ranks); the simultaneous process after them
// drops nothing. Under normal theory V1,F1 alone gives ((.901118 - 1) /
// .081116)^2 = 1.486 (its robust se .092988 gives 1.131). After
// case-robust weighting the test takes the case-robust covariance the
// report prints. CROBUST=100 gives every case the weight 1
// (case_robust_zavcalc_test.cpp), so the estimates are ML's and that
// covariance is M Delta'W Gamma_w W Delta M / N with Gamma_w = Gamma (N /
// (N - 1))^2, N / (N - 1) times the ML one: each statistic is ML's times
// (N - 1) / N = 300 / 301 (the reference's crobust 100 1.25 gives the
// same, and the probabilities). CROBUST=2,1.25 weights 13 of the 301
// cases below 1: wald_robust_groups_reference.py ml hs9 crobust 2 1.25
// forms Campbell's moments and Gamma_w, the sandwich of their estimating
// functions, fits the model to those moments itself (robust se V1,F1
// .100236, V2,F1 .077411) and gives the steps; the weighting moves
// V2,F1's statistic from .000269 to .092681.
TEST_F(LmWald, RobustWaldTestOfOneGroup) {
  const double k = 300.0 / 301.0;
  const struct {
    const char* method;
    std::vector<WaldStep> apriori;
    // The probabilities of each step's cumulative statistic and increment.
    std::vector<std::array<double, 2>> probabilities;
    double correlation;
    double rank_correlation;
  } cases[] = {
      {"ML;\n CROBUST=100,1.25",
       {{"V2,F1", 0.000269 * k, 1, 0.000269 * k},
        {"V1,F1", 1.134891 * k, 2, 1.134622 * k},
        {"F2,F1", 5.513046 * k, 3, 4.378155 * k}},
       {{0.986941, 0.986941}, {0.568042, 0.287594}, {0.138954, 0.036714}},
       0.9803,
       1.0},
      {"ML;\n CROBUST=2,1.25",
       {{"V2,F1", 0.092681, 1, 0.092681}, {"V1,F1", 0.852051, 2, 0.759370}, {"F2,F1", 5.306598, 3, 4.454547}},
       {{0.760796, 0.760796}, {0.653100, 0.383526}, {0.150675, 0.034808}},
       0.9653,
       1.0},
      {"ML",
       {{"V2,F1", 0.000269, 1, 0.000269}, {"V1,F1", 1.134891, 2, 1.134622}, {"F2,F1", 5.513046, 3, 4.378155}},
       {{0.986920, 0.986920}, {0.566972, 0.286792}, {0.137860, 0.036402}},
       0.9803,
       1.0},
      {"GLS",
       {{"V2,F1", 2.865191, 1, 2.865191},
        {"V1,F1", 8.079050, 2, 5.213859},
        {"F2,F1", 13.794828, 3, 5.715778}},
       {{0.090515, 0.090515}, {0.017606, 0.022408}, {0.003198, 0.016813}},
       0.7870,
       0.5},
      {"LS",
       {{"V2,F1", 0.018822, 1, 0.018822}, {"V1,F1", 0.076999, 2, 0.058177}, {"F2,F1", 3.235281, 3, 3.158282}},
       {{0.890877, 0.890877}, {0.962232, 0.809400}, {0.356752, 0.075543}},
       0.9836,
       1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    std::string job = slurp(kReference + "hs9_cfa_robust.zav");
    job.replace(job.find("METHOD=ML,ROBUST;"), 17,
                std::string("METHOD=") + c.method + (std::strchr(c.method, ';') ? ";" : ",ROBUST;"));
    job.insert(job.rfind("/END"), "/WTEST\n APRIORI=(V1,F1):1.0,(V2,F1):0.5,(F2,F1):0.3;\n");
    const auto l = run_case(job, {"hs9.dat"});
    const int drop = find_trimmed(l, "  WALD TEST (FOR DROPPING PARAMETERS)");
    ASSERT_GE(drop, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(drop + 1)]),
              "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST");
    const int constants = find_trimmed(l, "  WALD TEST ON   3 USER SPECIFIED PARAMETER CONSTANTS", drop);
    ASSERT_GT(constants, drop);
    const std::pair<const char*, double> correlations[] = {
        {"  CORRELATION BETWEEN APRIORI CONSTANTS AND FINAL ESTIMATES IS", c.correlation},
        {"  RANK CORRELATION BETWEEN APRIORI CONSTANTS AND FINAL ESTIMATES IS", c.rank_correlation}};
    for (int r = 0; r < 2; ++r) {
      const std::string& line = l[static_cast<std::size_t>(constants + 1 + r)];
      ASSERT_EQ(line.rfind(correlations[r].first, 0), 0u) << line;
      EXPECT_NEAR(std::stod(line.substr(std::strlen(correlations[r].first))), correlations[r].second, 0.00006)
          << line;
    }
    const int apriori = find_trimmed(l, "  MULTIVARIATE WALD TEST BY   APRIORI    PROCESS", drop);
    ASSERT_GT(apriori, drop);
    expect_robust_steps(l, apriori, c.apriori);
    const int first =
        find_trimmed(l, "                      ROBUST                              ROBUST", apriori) + 4;
    for (std::size_t s = 0; s < c.probabilities.size(); ++s) {
      SCOPED_TRACE(s + 1);
      const auto f = fields(l[static_cast<std::size_t>(first) + s]);
      ASSERT_EQ(f.size(), 7u);
      EXPECT_TRUE(agrees3(std::stod(f[4]), c.probabilities[s][0]));
      EXPECT_TRUE(agrees3(std::stod(f[6]), c.probabilities[s][1]));
    }
    const int simultaneous = find_trimmed(l, "  MULTIVARIATE WALD TEST BY SIMULTANEOUS PROCESS", apriori);
    ASSERT_GT(simultaneous, apriori);
    EXPECT_EQ(
        find_trimmed(l, "                      ROBUST                              ROBUST", simultaneous),
        simultaneous + 6);
    EXPECT_GT(
        find_trimmed(l, "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS.", simultaneous),
        simultaneous);
  }
}

// The hs9 halves as two groups with their factor variances 1, so that the
// groups share no parameter, by `method`, with `sections` (an /LMTEST
// section last) in the second group.
std::string halves_job(const std::string& method, const std::string& sections) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  job.replace(job.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  job.replace(job.find("/CONSTRAINTS\n SET = GVF;\n"), 25, sections);
  for (std::size_t at = job.find("METHOD=ML"); at != std::string::npos; at = job.find("METHOD=ML", at + 7))
    job.replace(at, 9, "METHOD=" + method);
  return job;
}

// Short of memory for the LM test, the run still estimates and reports
// the model (the reference chi-square and V1's first loading: .901 in
// hs9, .990 in the odd half, hs9_halves.estimates.csv) and ends normally; the LM test computes nothing and
// says why, and its requirement, the same as in a run with room for it, exceeds the allocation. The candidate
// sets are widened so that the test needs more than the estimation's report.
TEST_F(LmWald, ShortOfMemoryTheLmTestSaysSo) {
  // One group: hs9 with wide sets; two groups: the hs9 halves with their
  // factor variances 1 (chi-square 113.249727 on 48 df, the sum of the
  // halves' (n_g - 1) F_ML at the reference estimates, lm_groups_reference.py).
  const std::string halves = halves_job("ML", "/LMTEST\n PVAL=0.05;\n");
  const struct Case {
    std::string job;
    std::vector<std::string> data;
    const char* len;
    const char* allocates;
    const char* chisquare;
    const char* loading;
  } cases[] = {
      {with_section(slurp(kReference + "hs9_cfa.zav"), "/TECHNICAL", "/LMTEST\n SET=PEE,GVF,BVV,BFV,BVF;\n"),
       {"hs9.dat"},
       "LEN=20000",
       "  PROGRAM ALLOCATES    20000 WORDS.",
       "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM",
       " VISPERC =V1  =    .901*F1"},
      {halves,
       {"hs9_odd.dat", "hs9_even.dat"},
       "LEN=16000",
       "  PROGRAM ALLOCATES    16000 WORDS.",
       "  CHI-SQUARE =      113.250 BASED ON      48 DEGREES OF FREEDOM",
       "    V1   =V1  =    .990*F1"}};
  auto required = [](const std::vector<std::string>& l, long long& words) {
    const int at = find_prefix(l, "  LAGRANGIAN MULTIPLIER TEST REQUIRED ");
    if (at < 0) return at;
    words = std::stoll(fields(l[static_cast<std::size_t>(at)])[4]);
    return at;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.len);
    for (const std::string& d : c.data) write(d, slurp(kReference + d));
    write("x.zav", c.job);
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out", "LEN=2000000"}).status, 0);
    const auto roomy = lines("x.out");
    long long need = 0;
    ASSERT_GE(required(roomy, need), 0);
    ASSERT_GT(need, 20000);
    EXPECT_GE(find_trimmed(roomy, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"), 0);

    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out", c.len}).status, 0);
    const auto l = lines("x.out");
    EXPECT_GE(find_trimmed(l, c.chisquare), 0);
    EXPECT_GE(find_prefix(l, c.loading), 0);
    EXPECT_LT(find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)"), 0);
    const int warning = find_trimmed(l, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED");
    ASSERT_GE(warning, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(warning + 1)]),
              std::string(17, ' ') + "BECAUSE OF INSUFFICIENT MEMORY.");
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(warning - 1)]), "");
    long long short_need = 0;
    const int at = required(l, short_need);
    ASSERT_GT(at, warning);
    EXPECT_EQ(short_need, need);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(at + 1)]), c.allocates);
    const int begins = find_prefix(l, "  Execution begins at ", at);
    ASSERT_GT(begins, at);
    EXPECT_EQ(find_prefix(l, "  Execution ends   at ", begins), begins + 1);
    EXPECT_EQ(find_prefix(l, "  Elapsed time = ", begins), begins + 2);
  }
}

// With room for the LM test but not for a group's robust middle matrix
// (its derivatives, fourth-moment block and work behind the model
// matrices), the normal-theory report is printed whole and a warning
// takes the robust report's place; the shortfall counts the missing
// words, so 1000 words less memory lack 1000 words more.
TEST_F(LmWald, ShortOfMemoryForTheRobustTestTheWarningReplacesItsReport) {
  write("hs9.dat", slurp(kReference + "hs9.dat"));
  write("x.zav",
        with_section(slurp(kReference + "hs9_cfa_robust.zav"), "/TECHNICAL", "/LMTEST\n SET=GVF;\n"));
  const std::string adding = "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)";
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out", "LEN=2000000"}).status, 0);
  auto l = lines("x.out");
  const int normal = find_trimmed(l, adding);
  ASSERT_GE(normal, 0);
  EXPECT_GT(find_trimmed(l, adding, normal + 1), normal);  // the robust report
  EXPECT_LT(find_prefix(l, " *** WARNING *** AT LEAST"), 0);
  long long lacking[2] = {0, 0};
  const char* lens[2] = {"LEN=40000", "LEN=39000"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(lens[k]);
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out", lens[k]}).status, 0);
    l = lines("x.out");
    const int first = find_trimmed(l, adding);
    ASSERT_GE(first, 0);
    EXPECT_LT(find_trimmed(l, adding, first + 1), 0);
    const int warning = find_prefix(l, " *** WARNING *** AT LEAST", first);
    ASSERT_GT(warning, first);
    const std::string& w = l[static_cast<std::size_t>(warning)];
    EXPECT_EQ(w.substr(33), " MORE INTEGER WORDS OF MEMORY");
    lacking[k] = std::stoll(w.substr(25, 8));
    EXPECT_GT(lacking[k], 0);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(warning + 1)]),
              std::string(17, ' ') + "ARE NEEDED FOR THE ROBUST LM TEST.");
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(warning - 1)]), "");
  }
  EXPECT_EQ(lacking[1] - lacking[0], 1000);
}

// The LM test of the hs9 halves as two groups. The expected values come
// from an offline computation from the data in plain python
// (lm_groups_reference.py beside this test): each half's covariance
// matrix (divisor n_g - 1), the model at the estimates of an independent
// SEM program (hs9_halves.estimates.csv, hs9_halves_gvf.estimates.csv),
// the expected information w_g tr(W dS_a W dS_b) and the score
// w_g tr(W (S - Sigma) W dS_k) of every parameter, w_g = (n_g - 1) / 2,
// the groups' blocks side by side and bordered by the cross-group
// constraints; LM = s^2 / v with v the candidate's information given the
// free parameters and the constraints, change = s / v, standardized with
// the factor's and the variable's model standard deviations; the stepwise
// statistic of a set A is s_A' [(I_F+A)^-1]_AA s_A. The same script on
// hs9.dat reproduces hs9_cfa_ml.lm.csv to 1e-8 (V9,F1 36.290014).
struct LmGroupRow {
  int group;
  const char* pair;
  double chi, change, standardized;
};
struct LmGroupStep {
  const char* item;  // group and pair as the step line prints them
  double chi, increment;
};

// The rows of the first ordered univariate table after `from`, keyed by
// group and pair ("1,V9,F1").
std::map<std::string, std::vector<std::string>> univariate_rows(const std::vector<std::string>& l, int from) {
  std::map<std::string, std::vector<std::string>> rows;
  const int t = find_trimmed(l, "  ORDERED UNIVARIATE TEST STATISTICS:", from);
  if (t < 0) return rows;
  int k = t + 1;
  while (k < static_cast<int>(l.size()) && l[static_cast<std::size_t>(k)].rfind("   --", 0) != 0) ++k;
  for (++k; k < static_cast<int>(l.size()) && !rtrim(l[static_cast<std::size_t>(k)]).empty(); ++k) {
    const auto f = fields(l[static_cast<std::size_t>(k)]);
    if (f.size() == 12) rows[f[3] + f[4]] = f;
  }
  return rows;
}

void expect_group_rows(const std::map<std::string, std::vector<std::string>>& rows,
                       const std::vector<LmGroupRow>& expected) {
  for (const LmGroupRow& e : expected) {
    const std::string key = std::to_string(e.group) + "," + e.pair;
    SCOPED_TRACE(key);
    const auto it = rows.find(key);
    ASSERT_NE(it, rows.end());
    const auto& f = it->second;
    EXPECT_EQ(f[1] + " " + f[2], "2 12");
    EXPECT_TRUE(agrees3(std::stod(f[5]), e.chi));
    EXPECT_TRUE(agrees3(std::stod(f[8]), e.change));
    EXPECT_TRUE(agrees3(std::stod(f[9]), e.standardized));
  }
}

// The steps of the stepwise table after `stage`, and nothing more.
void expect_group_steps(const std::vector<std::string>& l, int stage, const std::vector<LmGroupStep>& steps) {
  int k = find_prefix(l, " ----  ----------", stage);
  ASSERT_GT(k, stage);
  for (std::size_t s = 0; s < steps.size(); ++s) {
    SCOPED_TRACE(steps[s].item);
    const auto f = fields(l[static_cast<std::size_t>(k + 1 + static_cast<int>(s))]);
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[0], std::to_string(s + 1));
    EXPECT_EQ(f[1] + f[2], steps[s].item);
    EXPECT_TRUE(agrees3(std::stod(f[3]), steps[s].chi));
    EXPECT_TRUE(agrees3(std::stod(f[6]), steps[s].increment));
  }
  EXPECT_TRUE(rtrim(l[static_cast<std::size_t>(k + 1 + static_cast<int>(steps.size()))]).empty());
}

// The predicted RMSEA and CFI of a row: sqrt(G (T'/d' - 1) / n) and
// 1 - (T' - d') / (T0 - d0), T' = T - chi, d' = d - 1, n = 301 - 2,
// d0 = 72; by ML T0 = 947.7709199 (hs9_halves_gvf.fit.csv; the
// independence model is the same for every model of the halves).
void expect_predictions(const std::vector<std::string>& f, double T, int d, double chi,
                        double T0 = 947.7709199) {
  const double Tp = T - chi, dp = d - 1;
  EXPECT_TRUE(agrees3(std::stod(f[10]), std::sqrt(2.0 * (Tp / dp - 1.0) / 299.0)));
  EXPECT_TRUE(agrees3(std::stod(f[11]), 1.0 - (Tp - dp) / (T0 - 72.0)));
}

// The intercept test of two variables with means (see means_job) in two
// groups, the second with means (1, -1): there
// Sigma = diag(2, 1 + 1), LM = 100 x 1 / 2 = 50 with change -1, and
// T = 100 ln(2.5 / 1.75) + 100 ln(4 / 1.75) = 118.335 on 4 df (the mean
// part .5 and tr(S Sigma^-1) = 1.5 cancel p = 2).
TEST_F(LmWald, LmTestOfInterceptsInTwoGroups) {
  std::string first = means_job("ML"), second = means_job("ML");
  first.replace(first.find("/LMTEST\n PVAL=0.05;\n"), 20, "");
  first.replace(first.find("ANALYSIS=MOMENT;"), 16, "ANALYSIS=MOMENT;\n GROUPS=2;");
  second.replace(second.find(" 1.0 0.5\n"), 9, " 1.0 -1.0\n");
  const auto l = run_case(first + second);
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =      118.335 BASED ON       4 DEGREES OF FREEDOM"), 0);
  const auto rows = univariate_rows(l, 0);
  ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(l);
  const struct {
    const char* key;
    double chi, change;
  } expected[] = {{"1,V2,V999", 20.0, 0.5}, {"2,V2,V999", 50.0, -1.0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    ASSERT_EQ(rows.count(e.key), 1u);
    const auto& f = rows.at(e.key);
    EXPECT_TRUE(agrees3(std::stod(f[5]), e.chi));
    EXPECT_TRUE(agrees3(std::stod(f[8]), e.change));
  }
}

// Two groups with means (1, .5) and (2, -1), S = [2, .5; .5, 1] in both,
// n = 101, the covariances saturated and V1's intercept equal across the
// groups (d = m1(1) - m1(2) = -1), by hand:
// - LS: the common intercept 1.5, Sigma = S; lambda = w d, Var =
//   w (s11 + s11) / 2 (the sample means' covariance S / n in the central
//   form), w = 100 / 2 / 200: LM = 200 w d^2 / ((s11 + s11) / 2) = 25, the
//   two-sample statistic d^2 / (2 s11 / 100), change 2 d / (2 s11) = -.5.
// - ML: Sigma_g = S + r r' with the mean residuals r = (+-.5, 0), so
//   LM = 100 d^2 / (2 (s11 + .25)) = 22.222.
std::string intercept_groups_job(const std::string& method) {
  std::string job;
  for (const char* means : {"1.0 0.5", "2.0 -1.0"}) {
    const bool first = job.empty();
    job += "/TITLE\n Two variables with means\n/SPECIFICATIONS\n CASES=101; VARIABLES=2; METHOD=" + method +
           "; MATRIX=COVARIANCE; ANALYSIS=MOMENT;\n" + (first ? " GROUPS=2;\n" : "") +
           "/EQUATIONS\n V1 = *V999 + E1;\n V2 = *V999 + E2;\n/VARIANCES\n E1 TO E2 = *;\n/COVARIANCES\n"
           " E2,E1 = *;\n" +
           (first ? "" : "/CONSTRAINTS\n (1,V1,V999)-(2,V1,V999)=0;\n/LMTEST\n PVAL=0.05;\n") +
           "/MATRIX\n 2.0\n .5 1.0\n/MEANS\n " + means + "\n/END\n";
  }
  return job;
}

TEST_F(LmWald, TestOfEqualInterceptsAcrossGroups) {
  // The change is checked where it is worked out above (0: not).
  for (const auto& [method, chi, change] : {std::tuple{"LS", 25.0, 0.5}, std::tuple{"ML", 22.222222, 0.0}}) {
    SCOPED_TRACE(method);
    const auto l = run_case(intercept_groups_job(method));
    const int at = find_prefix(l, "    1    CONSTR:    1 ");
    ASSERT_GE(at, 0) << ::testing::PrintToString(l);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_TRUE(agrees3(std::stod(f[3]), chi));
    if (change > 0.0) {
      EXPECT_TRUE(agrees3(std::fabs(std::stod(f[5])), change));
    }
  }
}

// Two groups of raw data (11 cases each) with one variance each, held
// equal, by ML,ROBUST and GLS,ROBUST. With one parameter per group the
// gradient over the information is phi - s_g under either weight, so the
// statistic is that of s1 - s2 with its robust variance, by hand
// (plain python over the cases below):
//   LM = (s1 - s2)^2 / (Gamma_1 / (n_1 - 1) + Gamma_2 / (n_2 - 1)),
// Gamma_g = m4 - m2^2 (divisor n_g), s_g with divisor n_g - 1:
// s = 62.818182 and 2.490909, Gamma = 19466.019944 and 6.447510, LM =
// 1.868988; the normal-theory value (n - 1)(s1 - s2)^2 / (4 phi^2) with
// phi = (s1 + s2) / 2 is 8.532575.
TEST_F(LmWald, RobustTestOfACrossGroupConstraint) {
  write("g1.dat", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n30\n");
  write("g2.dat", "4\n5\n5\n6\n6\n6\n7\n7\n8\n9\n4\n");
  for (const std::string method : {"ML", "GLS"}) {
    SCOPED_TRACE(method);
    std::string job;
    for (const char* data : {"g1.dat", "g2.dat"}) {
      const bool first = job.empty();
      job +=
          "/TITLE\n One variance in each group\n/SPECIFICATIONS\n CASES=11; VARIABLES=1; METHOD=" + method +
          ",ROBUST; MATRIX=RAW; DATA='" + data + "';" + (first ? " GROUPS=2;" : "") +
          "\n/VARIANCES\n V1 = *;\n" +
          (first ? "" : "/CONSTRAINTS\n (1,V1,V1)-(2,V1,V1)=0;\n/LMTEST\n PVAL=0.05;\n") + "/END\n";
    }
    const auto l = run_case(job);
    EXPECT_GE(find_trimmed(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"), 0)
        << ::testing::PrintToString(l);
    const int at = find_prefix(l, "    1    CONSTR:    1 ");
    ASSERT_GE(at, 0) << ::testing::PrintToString(l);
    EXPECT_TRUE(agrees3(std::stod(fields(l[static_cast<std::size_t>(at)])[3]), 1.868988));
  }
}

// The same two groups with V2's intercept fixed at 0 and the errors
// uncorrelated: 6 parameters, while the independence model (a variance and
// a mean of each variable in each group, V1's means still equal) has 8.
// By hand, with the common intercept 1.5 (equal n and s11):
// - independence: Sigma_g = diag(s11 + .25, s22), V2's means exact, so
//   T0 = 100 ln(2.25 / 1.75) in each group = 200 ln(9 / 7) = 50.263;
// - model: Sigma_1 = diag(2.25, 1 + .25), Sigma_2 = diag(2.25, 1 + 1),
//   T = 100 [ln(2.8125 / 1.75) + ln(4.5 / 1.75)] = 141.892 on 10 - 5 df;
// - the constraint: scores -+100 x .5 / 2.25, information 100 / 2.25 each,
//   LM = 100 d^2 / (2 x 2.25) = 22.222.
TEST_F(LmWald, EqualInterceptsWithMoreIndependenceParameters) {
  std::string job = intercept_groups_job("ML");
  for (std::size_t at; (at = job.find(" V2 = *V999 + E2;")) != std::string::npos;)
    job.replace(at, 17, " V2 = E2;");
  for (std::size_t at; (at = job.find("/COVARIANCES\n E2,E1 = *;\n")) != std::string::npos;)
    job.erase(at, 25);
  const auto l = run_case(job);
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =      141.892 BASED ON       5 DEGREES OF FREEDOM"), 0)
      << ::testing::PrintToString(l);
  const int ind = find_prefix(l, "  INDEPENDENCE MODEL CHI-SQUARE        =");
  ASSERT_GE(ind, 0);
  const auto f = fields(l[static_cast<std::size_t>(ind)]);
  ASSERT_GE(f.size(), 5u);
  EXPECT_NEAR(std::stod(f[4]), 200.0 * std::log(9.0 / 7.0), 5e-4);
  const int at = find_prefix(l, "    1    CONSTR:    1 ");
  ASSERT_GE(at, 0);
  EXPECT_TRUE(agrees3(std::stod(fields(l[static_cast<std::size_t>(at)])[3]), 22.222222));
}

// The two halves of a halves_job(method, sections) run as one-group jobs,
// each with `sections`.
std::array<std::string, 2> halves_alone(const std::string& job, const std::string& sections) {
  const std::size_t cut = job.find("/END\n") + 5;
  std::string odd = job.substr(0, cut), even = job.substr(cut);
  odd.erase(odd.find(" GROUPS=2;\n"), 11);
  odd.replace(odd.find("/PRINT\n FIT=ALL;\n"), 17, sections);
  even = with_section(even, "/END", "/TECHNICAL\n CONVERGENCE=0.000001;\n");
  return {odd, even};
}

// The halves with their factor variances 1 and no constraint between the
// groups: each group's statistics are those of its half alone.
TEST_F(LmWald, LmTestOfTwoGroupsTestsEachHalf) {
  const std::string job = halves_job("ML", "/PRINT\n RETEST='r.zav'; LMTEST=YES;\n/LMTEST\n PVAL=0.05;\n");
  const std::vector<LmGroupRow> expected = {
      {1, "V1,F2", 7.715279, 0.488216, 0.413356},    {1, "V1,F3", 0.002857, 0.008937, 0.007567},
      {1, "V2,F2", 1.454976, -0.149964, -0.119749},  {1, "V2,F3", 1.024239, -0.132498, -0.105802},
      {1, "V3,F2", 3.625407, -0.238433, -0.199649},  {1, "V3,F3", 0.589829, 0.097122, 0.081324},
      {1, "V4,F1", 1.881514, 0.113286, 0.093686},    {1, "V4,F3", 0.006645, 0.006679, 0.005523},
      {1, "V5,F1", 12.348238, -0.326043, -0.240135}, {1, "V5,F3", 3.127926, -0.162796, -0.119902},
      {1, "V6,F1", 4.434358, 0.161324, 0.142916},    {1, "V6,F3", 2.750694, 0.125978, 0.111603},
      {1, "V7,F1", 5.775845, -0.270486, -0.241362},  {1, "V7,F2", 0.031980, -0.018708, -0.016694},
      {1, "V8,F1", 3.320151, -0.194082, -0.203649},  {1, "V8,F2", 2.319902, -0.152074, -0.159571},
      {1, "V9,F1", 21.091676, 0.463092, 0.458066},   {1, "V9,F2", 3.691573, 0.179728, 0.177777},
      {2, "V1,F2", 1.342377, 0.196502, 0.169776},    {2, "V1,F3", 0.034543, 0.035254, 0.030459},
      {2, "V2,F2", 1.490335, 0.149260, 0.136020},    {2, "V2,F3", 0.692898, -0.117002, -0.106624},
      {2, "V3,F2", 4.485317, -0.272816, -0.255980},  {2, "V3,F3", 0.165044, 0.059003, 0.055362},
      {2, "V4,F1", 0.017615, 0.012819, 0.011440},    {2, "V4,F3", 0.080183, -0.021209, -0.018927},
      {2, "V5,F1", 0.018864, -0.014459, -0.011818},  {2, "V5,F3", 1.109416, 0.085869, 0.070184},
      {2, "V6,F1", 0.000038, 0.000578, 0.000544},    {2, "V6,F3", 0.693850, -0.060715, -0.057079},
      {2, "V7,F1", 9.205883, -0.399300, -0.377163},  {2, "V7,F2", 0.380678, -0.054289, -0.051279},
      {2, "V8,F1", 0.808019, -0.131353, -0.122688},  {2, "V8,F2", 1.143484, -0.095708, -0.089394},
      {2, "V9,F1", 11.965542, 0.484033, 0.481184},   {2, "V9,F2", 2.337720, 0.130066, 0.129300}};
  const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
  const auto rows = univariate_rows(l, 0);
  // 36 loadings and the six fixed factor variances, not identified when
  // freed: chi-square 0, probabilities 1.
  ASSERT_EQ(rows.size(), 42u) << ::testing::PrintToString(l);
  expect_group_rows(rows, expected);
  for (const char* key : {"1,F1,F1", "1,F2,F2", "1,F3,F3", "2,F1,F1", "2,F2,F2", "2,F3,F3"}) {
    const auto& f = rows.at(key);
    EXPECT_EQ(f[1] + " " + f[2] + " " + f[5] + " " + f[6] + " " + f[7], "2 0 0.000 1.000 1.000") << key;
  }
  // T = 113.249727 on 48 df: the sum over the halves of (n_g - 1) F_ML at
  // the reference estimates (the same script).
  expect_predictions(rows.at("1,V9,F1"), 113.249727, 48, 21.091676);
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
  ASSERT_GE(stage, 0);
  expect_group_steps(l, stage,
                     {{"1,V9,F1", 21.091676, 21.091676},
                      {"1,V5,F1", 33.439914, 12.348238},
                      {"2,V9,F1", 45.405456, 11.965542},
                      {"1,V1,F2", 53.120735, 7.715279},
                      {"2,V3,F2", 57.606052, 4.485317}});
  // The retest file frees exactly the entered loadings, each in its
  // group's equations.
  std::vector<std::string> freed;
  int retest_group = 0;
  for (const std::string& line : lines("r.zav")) {
    if (line.rfind("/EQUATIONS   ! SECTION FOR GROUP", 0) == 0) retest_group = std::stoi(line.substr(33));
    if (line.rfind("/VARIANCES", 0) == 0) retest_group = 0;
    const std::size_t star = line.find("       *F");
    if (retest_group > 0 && star != std::string::npos)
      freed.push_back(std::to_string(retest_group) + "," + fields(line)[0].substr(0, 2) + "," +
                      line.substr(star + 8, 2));
  }
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, (std::vector<std::string>{"1,V1,F2", "1,V5,F1", "1,V9,F1", "2,V3,F2", "2,V9,F1"}));
  // An a priori entry names its group; its one step is its univariate
  // statistic.
  std::string apriori = job;
  apriori.replace(apriori.find(" PVAL=0.05;\n"), 11, " PVAL=0.05; APRIORI=(2,V9,F1);");
  const auto a = run_case(apriori, {"hs9_odd.dat", "hs9_even.dat"});
  const int process =
      find_trimmed(a, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY   APRIORI    PROCESS IN STAGE  0");
  ASSERT_GE(process, 0);
  const int step = find_prefix(a, "    1   2,", process);
  ASSERT_GT(step, process);
  const auto f = fields(a[static_cast<std::size_t>(step)]);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[2], "V9,F1");
  EXPECT_TRUE(agrees3(std::stod(f[3]), 11.965542));
  // Nothing is shared, so each row is that of its half run alone.
  const auto alone = halves_alone(job, "/LMTEST\n PVAL=0.05;\n");
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    const auto own = lm_rows(run_case(alone[static_cast<std::size_t>(g)], {"hs9_odd.dat", "hs9_even.dat"}));
    ASSERT_EQ(own.size(), 21u);
    for (const auto& [pair, r] : own) {
      SCOPED_TRACE(pair);
      const auto it = rows.find(std::to_string(g + 1) + "," + pair);
      ASSERT_NE(it, rows.end());
      EXPECT_NEAR(std::stod(it->second[5]), r.chi, 0.0011);
      EXPECT_NEAR(std::stod(it->second[8]), r.change, 0.0011);
      EXPECT_NEAR(std::stod(it->second[9]), r.standardized, 0.0011);
    }
  }
}

// The same halves by ML,ROBUST. Nothing is shared, so the run's robust
// middle matrix is block-diagonal (each group's Gamma and weight) and each
// carried loading's robust statistic and change are those of its half
// fitted alone, whose one-group robust test is checked against numpy on
// the whole sample (RobustTestOfTheCarriedLoadings).
// The loadings a retest file frees, "*Fk" standing alone in an equation
// "Vi= ...", in file order (the groups one after the other).
std::vector<std::pair<int, std::string>> freed_loadings(const std::vector<std::string>& r) {
  std::vector<std::pair<int, std::string>> freed;
  for (const std::string& line : r) {
    const auto f = fields(line);
    if (f.empty() || f[0].size() < 3 || f[0][0] != 'V' || f[0].back() != '=') continue;
    for (const std::string& w : f)
      if (w.size() == 3 && w[0] == '*' && w[1] == 'F') freed.emplace_back(std::stoi(f[0].substr(1)), w);
  }
  return freed;
}

// The steps of the robust stepwise table, the first stage table after the
// robust test's heading: the parameter as printed ("1,V9,F1" with groups,
// "V9,F1" with one), the cumulative statistic and the increment.
struct PrintedStep {
  std::string item;
  double chi, increment;
};
std::vector<PrintedStep> robust_stepwise(const std::vector<std::string>& l) {
  std::vector<PrintedStep> steps;
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", robust);
  const int head = robust < 0 || stage < 0 ? -1 : find_prefix(l, " ----  ----------", stage);
  if (head < 0) return steps;
  for (int k = head + 1; k < static_cast<int>(l.size()); ++k) {
    const auto f = fields(l[static_cast<std::size_t>(k)]);
    const std::size_t at = f.size() == 12 ? 2 : 1;
    if (f.size() != 11 && f.size() != 12) break;
    steps.push_back({(at == 2 ? f[1] : "") + f[at], std::stod(f[at + 1]), std::stod(f[at + 4])});
  }
  return steps;
}

TEST_F(LmWald, RobustTestOfTwoGroupsTestsEachHalf) {
  const std::string sections = "/PRINT\n RETEST='r.zav'; LMTEST=YES;\n/LMTEST\n PVAL=0.05;\n";
  const std::string job = halves_job("ML,ROBUST", sections);
  const auto [odd, even] = halves_alone(job, sections);
  const std::vector<std::string> data = {"hs9_odd.dat", "hs9_even.dat"};
  auto l = run_case(job, data);
  const auto both = univariate_rows(l, find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  const auto steps_both = robust_stepwise(l);
  const auto freed_both = freed_loadings(lines("r.zav"));
  std::map<std::string, LmRow> alone[2];
  std::vector<PrintedStep> steps_alone[2];
  std::vector<std::pair<int, std::string>> freed_alone;
  for (int g = 0; g < 2; ++g) {
    l = run_case(g == 0 ? odd : even, data);
    alone[g] = lm_rows(l, find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
    steps_alone[g] = robust_stepwise(l);
    const auto f = freed_loadings(lines("r.zav"));
    freed_alone.insert(freed_alone.end(), f.begin(), f.end());
  }
  // The retest file of the two groups frees in each group the loadings
  // that the robust stepwise test of its half alone enters.
  EXPECT_FALSE(freed_both.empty());
  EXPECT_EQ(freed_both, freed_alone);
  // Five loadings of the odd half and three of the even one are significant.
  ASSERT_EQ(both.size(), 8u);
  ASSERT_EQ(alone[0].size() + alone[1].size(), 8u);
  for (const auto& [key, f] : both) {
    SCOPED_TRACE(key);
    const int g = std::stoi(key.substr(0, key.find(',')));
    ASSERT_TRUE(g == 1 || g == 2);
    const auto it = alone[g - 1].find(key.substr(key.find(',') + 1));
    ASSERT_NE(it, alone[g - 1].end());
    EXPECT_NEAR(std::stod(f[5]), it->second.chi, 0.0011);
    EXPECT_NEAR(std::stod(f[8]), it->second.change, 0.0011);
  }
  // Each step names the group of its loading. The largest robust row
  // (1,V9,F1 17.028) enters first; as the groups share nothing, a step's
  // increment depends only on the steps of its own group, so each group's
  // steps in the table of both, in order, are the table of its half alone.
  std::vector<std::string> items;
  for (const PrintedStep& s : steps_both) items.push_back(s.item);
  EXPECT_EQ(items,
            (std::vector<std::string>{"1,V9,F1", "1,V5,F1", "2,V7,F1", "1,V1,F2", "2,V3,F2", "2,V9,F1"}));
  ASSERT_FALSE(steps_both.empty());
  EXPECT_NEAR(steps_both.front().increment, std::stod(both.at("1,V9,F1")[5]), 0.0011);
  for (int g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    std::vector<PrintedStep> own;
    for (const PrintedStep& s : steps_both)
      if (s.item.rfind(std::to_string(g + 1) + ",", 0) == 0) own.push_back(s);
    ASSERT_EQ(own.size(), steps_alone[g].size());
    for (std::size_t k = 0; k < own.size(); ++k) {
      EXPECT_EQ(own[k].item.substr(2), steps_alone[g][k].item);
      EXPECT_NEAR(own[k].increment, steps_alone[g][k].increment, 0.0011);
    }
  }
}

// The same halves by GLS (W = S^-1): the script fits each half by GLS from
// the data and tests at its estimates (chi-square 102.891620 on 48 df; the
// GLS independence model, psi = (W o W)^-1 diag(W), 303.680030).
TEST_F(LmWald, LmTestOfTwoGroupsByGls) {
  const std::string job = halves_job("GLS", "/LMTEST\n PVAL=0.05;\n");
  const std::vector<LmGroupRow> expected = {
      {1, "V1,F2", 4.224166, 0.792604, 0.802297},    {1, "V1,F3", 0.057243, -0.055762, -0.056444},
      {1, "V2,F2", 0.890218, -0.132137, -0.116628},  {1, "V2,F3", 1.100125, -0.127861, -0.112854},
      {1, "V3,F2", 0.441421, -0.083739, -0.084223},  {1, "V3,F3", 1.868366, 0.156621, 0.157524},
      {1, "V4,F1", 5.483575, 0.236957, 0.202833},    {1, "V4,F3", 0.027750, 0.013680, 0.011710},
      {1, "V5,F1", 14.478906, -0.409769, -0.312905}, {1, "V5,F3", 1.035921, -0.090754, -0.069301},
      {1, "V6,F1", 3.034615, 0.163694, 0.148790},    {1, "V6,F3", 0.848772, 0.072044, 0.065485},
      {1, "V7,F1", 1.609425, -0.144519, -0.135447},  {1, "V7,F2", 0.355621, -0.062418, -0.058500},
      {1, "V8,F1", 1.490739, -0.118066, -0.129469},  {1, "V8,F2", 0.451644, -0.059529, -0.065279},
      {1, "V9,F1", 14.356842, 0.477936, 0.528553},   {1, "V9,F2", 2.791346, 0.166804, 0.184470},
      {2, "V1,F2", 2.884252, 0.302974, 0.289749},    {2, "V1,F3", 0.304841, -0.118653, -0.113474},
      {2, "V2,F2", 4.292909, 0.264101, 0.266654},    {2, "V2,F3", 0.131239, -0.052748, -0.053258},
      {2, "V3,F2", 7.651927, -0.351464, -0.351088},  {2, "V3,F3", 0.578121, 0.120644, 0.120514},
      {2, "V4,F1", 0.458374, 0.067735, 0.062803},    {2, "V4,F3", 0.011236, -0.007840, -0.007269},
      {2, "V5,F1", 0.457642, -0.072245, -0.062424},  {2, "V5,F3", 0.738830, 0.069282, 0.059863},
      {2, "V6,F1", 0.000651, 0.002464, 0.002384},    {2, "V6,F3", 0.645872, -0.057682, -0.055818},
      {2, "V7,F1", 6.936751, -0.370493, -0.384162},  {2, "V7,F2", 0.106964, 0.028585, 0.029639},
      {2, "V8,F1", 0.033414, 0.027934, 0.026801},    {2, "V8,F2", 1.087618, -0.091227, -0.087527},
      {2, "V9,F1", 7.618219, 0.484335, 0.495484},    {2, "V9,F2", 0.682186, 0.075570, 0.077309}};
  const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =      102.892 BASED ON      48 DEGREES OF FREEDOM"), 0);
  const auto rows = univariate_rows(l, 0);
  ASSERT_EQ(rows.size(), 42u) << ::testing::PrintToString(l);
  expect_group_rows(rows, expected);
  expect_predictions(rows.at("1,V5,F1"), 102.891620, 48, 14.478906, 303.680030);
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
  ASSERT_GE(stage, 0);
  expect_group_steps(l, stage,
                     {{"1,V5,F1", 14.478906, 14.478906},
                      {"1,V9,F1", 28.116556, 13.637649},
                      {"2,V3,F2", 35.768482, 7.651927},
                      {"2,V7,F1", 44.263405, 8.494922},
                      {"1,V1,F2", 48.327548, 4.064143}});
}

// The halves with loadings equal across the groups and group 2's factor
// variances free (chi-square 115.0528563 on 54 df by the independent
// program; the script's sum of (n_g - 1) F_ML agrees to 1e-9): the test of
// releasing each of the nine constraints, lambda^2 / Var(lambda) with
// Var(lambda) the constraints' block of the inverted bordered
// information, and the candidates' tests given the constraints.
TEST_F(LmWald, LmTestOfTwoGroupsUnderCrossGroupConstraints) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  // The LMTEST section stands in the last group.
  job.insert(job.rfind("/END"), "/LMTEST\n PVAL=0.05;\n");
  const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  // Constraint j ties loading j of the two groups; chi-square, |change|
  // = |lambda| / Var(lambda).
  const double constraints[9][2] = {{0.000063, 0.002120}, {0.240705, 0.086980}, {0.175885, 0.080157},
                                    {0.062822, 0.027333}, {0.003190, 0.006832}, {0.038610, 0.020184},
                                    {1.275062, 0.166986}, {0.205423, 0.075317}, {0.386409, 0.093518}};
  const int table = find_prefix(l, "   --    -----------", t);
  ASSERT_GT(table, t);
  std::map<int, std::vector<std::string>> released;
  for (int k = table + 2; k < table + 11; ++k) {
    const auto f = fields(l[static_cast<std::size_t>(k)]);
    ASSERT_EQ(f.size(), 6u) << l[static_cast<std::size_t>(k)];
    released[std::stoi(f[2])] = f;
  }
  for (int j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    ASSERT_EQ(released.count(j), 1u);
    const auto& f = released[j];
    EXPECT_TRUE(agrees3(std::stod(f[3]), constraints[j - 1][0]));
    EXPECT_TRUE(agrees3(std::fabs(std::stod(f[5])), constraints[j - 1][1]));
  }
  const std::vector<LmGroupRow> expected = {
      {1, "V1,F2", 4.973250, 0.297257, 0.251692},    {1, "V1,F3", 0.003565, -0.008702, -0.007368},
      {1, "V2,F2", 0.848677, -0.101773, -0.081921},  {1, "V2,F3", 0.530627, -0.089707, -0.072209},
      {1, "V3,F2", 3.290939, -0.192359, -0.159975},  {1, "V3,F3", 0.366394, 0.070754, 0.058843},
      {1, "V4,F1", 1.354635, 0.089640, 0.073827},    {1, "V4,F3", 0.003453, -0.004602, -0.003790},
      {1, "V5,F1", 10.470203, -0.278980, -0.205667}, {1, "V5,F3", 2.772403, -0.146008, -0.107639},
      {1, "V6,F1", 4.186954, 0.146003, 0.129745},    {1, "V6,F3", 2.913702, 0.123783, 0.110000},
      {1, "V7,F1", 3.316243, -0.186670, -0.170101},  {1, "V7,F2", 0.058681, 0.022658, 0.020647},
      {1, "V8,F1", 4.396625, -0.203909, -0.212710},  {1, "V8,F2", 2.141873, -0.129961, -0.135570},
      {1, "V9,F1", 15.117749, 0.373576, 0.365544},   {1, "V9,F2", 1.919294, 0.121497, 0.118885},
      {2, "V1,F2", 0.800227, 0.135640, 0.104209},    {2, "V1,F3", 0.031802, 0.024357, 0.022553},
      {2, "V2,F2", 0.611687, 0.092405, 0.074263},    {2, "V2,F3", 1.018742, -0.108593, -0.105184},
      {2, "V3,F2", 2.453291, -0.182150, -0.153052},  {2, "V3,F3", 0.329141, 0.060336, 0.061102},
      {2, "V4,F1", 0.067447, 0.024904, 0.019055},    {2, "V4,F3", 0.039859, -0.013656, -0.013126},
      {2, "V5,F1", 0.034436, -0.019466, -0.013561},  {2, "V5,F3", 0.964137, 0.073294, 0.064142},
      {2, "V6,F1", 0.005484, -0.006898, -0.005509},  {2, "V6,F3", 0.709985, -0.056309, -0.056495},
      {2, "V7,F1", 9.996741, -0.413374, -0.326466},  {2, "V7,F2", 0.588036, -0.075469, -0.062123},
      {2, "V8,F1", 0.160638, -0.053379, -0.042809},  {2, "V8,F2", 0.922141, -0.094238, -0.078772},
      {2, "V9,F1", 10.186042, 0.392318, 0.335849},   {2, "V9,F2", 2.712543, 0.149765, 0.133630}};
  const auto rows = univariate_rows(l, t);
  // 36 loadings and group 1's fixed factor variances (group 2's are free).
  ASSERT_EQ(rows.size(), 39u);
  expect_group_rows(rows, expected);
  expect_predictions(rows.at("1,V9,F1"), 115.0528563, 54, 15.117749);
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", t);
  ASSERT_GE(stage, 0);
  expect_group_steps(l, stage,
                     {{"1,V9,F1", 15.117749, 15.117749},
                      {"2,V9,F1", 34.545635, 19.427886},
                      {"1,V5,F1", 45.015838, 10.470203},
                      {"1,V1,F2", 49.989088, 4.973250}});
  // By LS: the multipliers of the LS solution with the sandwich of each
  // group's LS estimates, lm_groups_reference.py gvf-ls (which fits the
  // LS solution itself): chi-square and |change| of each constraint. By
  // LS,ROBUST (gvf-ls-robust) the sandwich's middle matrix is each group's
  // from its own cases; the test of releasing the constraints is robust
  // (every constraint was "NOT TESTED DUE TO NUMERICAL PROBLEMS" when it
  // read the estimation's multiplier records, which LS of several groups
  // does not fill), and the robust test of the carried loadings lists the
  // constraints first with the same statistics.
  const struct {
    const char *method, *title;
    int tables;
    double values[9][2];
  } by_ls[] = {{"METHOD=LS",
                "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                1,
                {{0.136347, 0.044420},
                 {0.012980, 0.006513},
                 {0.058529, 0.017604},
                 {0.001478, 0.005289},
                 {0.580344, 0.103323},
                 {0.591345, 0.098695},
                 {0.295592, 0.036348},
                 {0.466119, 0.065364},
                 {0.006064, 0.010422}}},
               {"METHOD=LS,ROBUST",
                "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                2,
                {{0.106870, 0.034817},
                 {0.015812, 0.007934},
                 {0.073376, 0.022070},
                 {0.001473, 0.005270},
                 {0.529259, 0.094228},
                 {0.352698, 0.058865},
                 {0.351100, 0.043174},
                 {0.544455, 0.076349},
                 {0.005182, 0.008906}}}};
  for (const auto& c : by_ls) {
    SCOPED_TRACE(c.method);
    std::string ls = job;
    for (std::size_t at = ls.find("METHOD=ML"); at != std::string::npos; at = ls.find("METHOD=ML", at + 7))
      ls.replace(at, 9, c.method);
    const auto s = run_case(ls, {"hs9_odd.dat", "hs9_even.dat"});
    int from = find_trimmed(s, c.title);
    ASSERT_GE(from, 0) << ::testing::PrintToString(s);
    for (int table = 0; table < c.tables; ++table) {
      for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const int at =
            find_prefix(s, "    " + std::to_string(k) + "    CONSTR:    " + std::to_string(k) + " ", from);
        ASSERT_GE(at, 0) << ::testing::PrintToString(s);
        const auto f = fields(s[static_cast<std::size_t>(at)]);
        ASSERT_EQ(f.size(), 6u) << s[static_cast<std::size_t>(at)];
        EXPECT_TRUE(agrees3(std::stod(f[3]), c.values[k - 1][0]));
        EXPECT_TRUE(agrees3(std::fabs(std::stod(f[5])), c.values[k - 1][1]));
        if (k == 9) from = at + 1;
      }
    }
    EXPECT_GE(find_trimmed(s, "  ORDERED UNIVARIATE TEST STATISTICS:"), 0);
    if (c.tables < 2) continue;
    // The carried loadings (those the LS table finds significant), held by
    // rows 10 to 16, and the first robust steps.
    expect_group_rows(univariate_rows(s, 0), {{1, "V1,F2", 8.038288, 0.244446, 0.206964},
                                              {1, "V3,F2", 3.894615, -0.118033, -0.098833},
                                              {1, "V5,F1", 7.675179, -0.227928, -0.167872},
                                              {1, "V6,F1", 3.976158, 0.152852, 0.135411},
                                              {1, "V7,F1", 4.052391, -0.144677, -0.129100},
                                              {1, "V9,F1", 9.873746, 0.323326, 0.319816},
                                              {2, "V7,F1", 6.161930, -0.217506, -0.170929}});
    // Each added constraint's line names its group, as the rows above.
    const struct {
      int group;
      const char* loading;
      double chi, change;
    } carried[] = {{1, "V1,F2", 2.132911, 0.064862},  {1, "V3,F2", 1.404812, -0.042575},
                   {1, "V5,F1", 6.524810, -0.193766}, {1, "V6,F1", 2.680403, 0.103041},
                   {1, "V7,F1", 1.647513, -0.058819}, {1, "V9,F1", 5.426339, 0.177691},
                   {2, "V7,F1", 2.658091, -0.093826}};
    for (int k = 10; k <= 16; ++k) {
      SCOPED_TRACE(k);
      const auto& e = carried[k - 10];
      const std::string n = std::to_string(k);
      EXPECT_GE(find_prefix(s, "          CONSTR:   " + n + "   (  " + std::to_string(e.group) + ",  " +
                                   e.loading + "  ) ="),
                0);
      const int at = find_prefix(s, "   " + n + "    CONSTR:   " + n + " ");
      ASSERT_GE(at, 0);
      const auto f = fields(s[static_cast<std::size_t>(at)]);
      ASSERT_EQ(f.size(), 6u);
      EXPECT_TRUE(agrees3(std::stod(f[3]), e.chi));
      EXPECT_TRUE(agrees3(std::stod(f[5]), e.change));
    }
    const std::pair<const char*, double> steps[] = {{"    1  CONSTR:   12 ", 6.524810},
                                                    {"    2  CONSTR:   15 ", 12.818917},
                                                    {"    3  CONSTR:    9 ", 22.744871}};
    for (const auto& [row, chi] : steps) {
      SCOPED_TRACE(row);
      const int at = find_prefix(s, row);
      ASSERT_GE(at, 0);
      EXPECT_TRUE(agrees3(std::stod(fields(s[static_cast<std::size_t>(at)])[3]), chi));
    }
  }
}

// A row's group, pair, chi-square and change.
struct LmGroupChange {
  int group;
  const char* pair;
  double chi, change;
};

// The chi-square and change of each expected row.
void expect_group_chi_change(const std::map<std::string, std::vector<std::string>>& rows,
                             const std::vector<LmGroupChange>& expected) {
  for (const LmGroupChange& e : expected) {
    const std::string key = std::to_string(e.group) + "," + e.pair;
    SCOPED_TRACE(key);
    ASSERT_EQ(rows.count(key), 1u);
    EXPECT_TRUE(agrees3(std::stod(rows.at(key)[5]), e.chi));
    EXPECT_TRUE(agrees3(std::stod(rows.at(key)[8]), e.change));
  }
}

// The LM test after AGLS of the hs9 halves as two groups: each group's
// gradient and information of its own distribution-free function
// (e_g' Gamma_g^-1 e_g over its own fourth-order moments) at its group
// weight, side by side, bordered by the cross-group constraints. "gvf":
// the loadings equal across the halves (group 2's factor variances free);
// "means": each variable with a free intercept (ANALYSIS=MOMENT, the
// central moments and the means, the third moments in Gamma), the
// intercepts of V4 to V9 equal across the halves. Expected values:
// lm_agls_groups_reference.py gvf | means-equal (plain python: its own AGLS
// fit of both groups, agls_groups_reference.py's T 149.832027 on 54 df and
// 146.804640 on 54; each candidate's sum_g (n_g - 1) Delta_g' Gamma_g^-1 e_g
// and information, conditional on the run's parameters; releasing a
// constraint frees group 2's parameter; the forward steps). The test was
// refused ("THE LAGRANGE MULTIPLIER TEST FOR THIS METHOD").
TEST_F(LmWald, AglsTestOfTwoGroupsUnderCrossGroupConstraints) {
  const std::string gvf = slurp(kReference + "hs9_halves_gvf.zav");
  std::string means = gvf;
  const std::string shared = "/CONSTRAINTS\n SET = GVF;\n";
  means.replace(means.find(shared), shared.size(), "");
  means.replace(means.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  for (std::size_t at = means.find(" MATRIX=RAW;"); at != std::string::npos;
       at = means.find(" MATRIX=RAW;", at + 1))
    means.insert(at + 12, "\n ANALYSIS=MOMENT;");
  for (std::size_t at = means.find("= *F"); at != std::string::npos; at = means.find("= *F", at + 10))
    means.insert(at + 2, "*V999 + ");
  std::string tied = "/CONSTRAINTS\n";
  for (int v = 4; v <= 9; ++v)
    tied += " (1,V" + std::to_string(v) + ",V999)-(2,V" + std::to_string(v) + ",V999)=0;\n";
  means.insert(means.rfind("/END"), tied);
  const struct {
    const char* name;
    const std::string* job;
    const char* chi;
    std::size_t rows;
    std::vector<LmGroupChange> candidates;
    std::vector<LmGroupStep> steps;
    std::vector<std::pair<double, double>> constraints;
    std::vector<std::pair<int, double>> constraint_steps;
  } cases[] = {{"gvf",
                &gvf,
                "  CHI-SQUARE =      149.832 BASED ON      54 DEGREES OF FREEDOM",
                39,
                {{1, "V1,F2", 6.371852, 0.327484},
                 {1, "V5,F1", 18.025981, -0.396619},
                 {1, "V7,F1", 0.821444, -0.093836},
                 {1, "V9,F1", 11.919281, 0.330628},
                 {2, "V3,F2", 4.129389, -0.204729},
                 {2, "V5,F1", 2.060870, -0.102237},
                 {2, "V7,F1", 22.491520, -0.350444},
                 {2, "V8,F2", 0.922158, -0.075294},
                 {2, "V9,F1", 8.547983, 0.242572}},
                {{"2,V7,F1", 22.491520, 22.491520},
                 {"1,V9,F1", 43.459028, 20.967507},
                 {"2,V9,F1", 60.943258, 17.484230},
                 {"1,V5,F1", 75.724037, 14.780779},
                 {"2,V3,F2", 80.314317, 4.590280},
                 {"1,V1,F2", 89.364348, 9.050032}},
                {{0.143710, 0.078969},
                 {0.930055, 0.102036},
                 {1.126766, -0.142289},
                 {1.277137, 0.091195},
                 {1.518459, -0.140727},
                 {0.033572, -0.017616},
                 {1.024120, 0.102853},
                 {1.722728, -0.139768},
                 {0.099308, 0.036203}},
                // Step 4 frees a second loading of F2 in group 2, whose
                // factor variance is free: constraints 4 and 6 give
                // equivalent models (a tie), so it is not checked.
                {{8, 1.722728}, {5, 3.727303}, {3, 4.801163}}},
               {"means",
                &means,
                "  CHI-SQUARE =      146.805 BASED ON      54 DEGREES OF FREEDOM",
                // The loadings, the factors' fixed variances and their
                // means beside the free intercepts (both 0).
                48,
                {{1, "V1,F2", 10.839825, 1.054446},
                 {1, "V5,F1", 13.504645, -0.348759},
                 {1, "V7,F1", 1.018567, -0.119352},
                 {1, "V9,F1", 25.252104, 0.706882},
                 {2, "V3,F2", 8.825302, -0.297714},
                 {2, "V5,F1", 5.441368, -0.191902},
                 {2, "V7,F1", 27.731594, -0.557999},
                 {2, "V8,F2", 4.406451, -0.164911},
                 {2, "V9,F1", 24.418443, 0.723141}},
                {{"2,V7,F1", 27.731594, 27.731594},
                 {"1,V9,F1", 53.273834, 25.542240},
                 {"1,V5,F1", 64.778351, 11.504517},
                 {"2,V8,F2", 75.994276, 11.215925},
                 {"2,V3,F2", 83.134985, 7.140709},
                 {"1,V1,F2", 90.247196, 7.112211},
                 {"2,V5,F1", 94.912057, 4.664861}},
                {{0.023533, 0.011230},
                 {0.178141, -0.034097},
                 {0.315625, 0.038880},
                 {0.008483, -0.008725},
                 {0.370880, 0.048434},
                 {1.256770, 0.099207}},
                {{6, 1.256770}, {5, 2.260511}, {4, 2.844649}, {3, 3.207018}, {1, 3.543912}, {2, 3.896628}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string job = *c.job;
    for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos; at = job.find("METHOD=ML;", at))
      job.replace(at, 10, "METHOD=AGLS;");
    job.insert(job.rfind("/END"), "/LMTEST\n PVAL=0.05;\n");
    const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_trimmed(l, c.chi), 0);
    const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(t, 0) << ::testing::PrintToString(l);
    expect_released_constraints(l, t, c.constraints);
    const int table = find_prefix(l, "  ---- -----------", t);
    ASSERT_GT(table, t);
    expect_constraint_steps(l, table, c.constraint_steps);
    const auto rows = univariate_rows(l, t);
    ASSERT_EQ(rows.size(), c.rows);
    expect_group_chi_change(rows, c.candidates);
    const int stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", t);
    ASSERT_GE(stage, 0);
    expect_group_steps(l, stage, c.steps);
  }
}

// The hs9 halves as correlation structures by ML,AGLS, nothing shared (the
// factors' variances 1 in both): each group's residual correlations
// weighted by the inverse of the covariance of its own sample
// correlations. As the groups share no parameter, a candidate's statistic
// is that of its half alone (n_g - 1 = 150 and 149) and the steps add the
// halves' own: lm_agls_correlation_reference.py on hs9_odd.dat and on
// hs9_even.dat (plain python: each half's own AGLS fit of its
// correlations, T 76.903246 and 77.278345 on 24 df; their sum the run's
// chi-square). The odd half's steps V9,F1 25.319488, V5,F1 40.805335,
// V1,F2 50.802711 and the even half's V7,F1 27.645571, V3,F2 37.710691
// interleave by their increments. With means (ANALYSIS=CM), every test
// with a free intercept, the means drop out: the same tests.
TEST_F(LmWald, AglsTestOfTwoGroupsCorrelationStructures) {
  for (const bool means : {false, true}) {
    SCOPED_TRACE(means ? "with means" : "correlations");
    std::string job = slurp(kReference + "hs9_halves_gvf.zav");
    const std::string shared = "/CONSTRAINTS\n SET = GVF;\n";
    job.replace(job.find(shared), shared.size(), "");
    job.replace(job.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
    for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos; at = job.find("METHOD=ML;", at))
      job.replace(at, 10,
                  means ? "METHOD=ML,AGLS;\n ANALYSIS=CM;" : "METHOD=ML,AGLS;\n ANALYSIS=CORRELATION;");
    for (std::size_t at = job.find("= *F"); means && at != std::string::npos; at = job.find("= *F", at + 10))
      job.insert(at + 2, "*V999 + ");
    job.insert(job.rfind("/END"), "/LMTEST\n PVAL=0.05;\n");
    const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =      154.182 BASED ON      48 DEGREES OF FREEDOM"), 0);
    const auto rows = univariate_rows(l, 0);
    // 36 loadings and the factors' fixed variances (and their means,
    // not identified beside the intercepts: 0).
    ASSERT_EQ(rows.size(), means ? 48u : 42u) << ::testing::PrintToString(l);
    std::vector<LmGroupChange> expected = {
        {1, "V1,F2", 14.513752, 0.886736},  {1, "V3,F2", 3.692324, -0.207139},
        {1, "V5,F1", 17.550116, -0.278412}, {1, "V7,F1", 4.010762, -0.203369},
        {1, "V8,F2", 0.763778, -0.078749},  {1, "V9,F1", 25.319488, 0.706896},
        {2, "V1,F2", 1.702813, 0.234147},   {2, "V3,F2", 9.605799, -0.371440},
        {2, "V5,F1", 3.753324, -0.151972},  {2, "V7,F1", 27.645571, -0.563960},
        {2, "V8,F2", 2.324367, -0.129436},  {2, "V9,F1", 23.706908, 0.741592}};
    if (means) expected.insert(expected.end(), {{1, "F1,V999", 0.0, 0.0}, {2, "F3,V999", 0.0, 0.0}});
    expect_group_chi_change(rows, expected);
    const int stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
    ASSERT_GE(stage, 0);
    expect_group_steps(l, stage,
                       {{"2,V7,F1", 27.645571, 27.645571},
                        {"1,V9,F1", 52.965059, 25.319488},
                        {"1,V5,F1", 68.450906, 15.485848},
                        {"2,V3,F2", 78.516026, 10.065121},
                        {"1,V1,F2", 88.513402, 9.997376}});
  }
}

// The halves of hs9 as two groups with nothing shared, by ERLS: each
// group's elliptical gradient and information take its own kappa (the
// odd half's Mardia-based kappa is -0.002415, the even half's 0.043361).
// The expected values are lm_elliptical_reference.py ml hs9_odd.dat
// hs9_even.dat: each half fitted alone (T 65.335940 + 39.512237 =
// 104.848177), its tests with its own n_g - 1, the joint statistic of the
// steps the sum of the groups'.
const std::vector<LmGroupRow> kEllipticalHalvesRows = {
    {1, "V4,F1", 1.886070, 0.113286, 0.093687},   {1, "V5,F1", 12.378132, -0.326043, -0.240135},
    {1, "V6,F1", 4.445095, 0.161325, 0.142916},   {1, "V7,F1", 5.789807, -0.270485, -0.241362},
    {1, "V8,F1", 3.328179, -0.194082, -0.203649}, {1, "V9,F1", 21.142740, 0.463092, 0.458066},
    {1, "V1,F2", 7.733967, 0.488216, 0.413356},   {1, "V2,F2", 1.458509, -0.149965, -0.119749},
    {1, "V3,F2", 3.634158, -0.238432, -0.199648}, {1, "V7,F2", 0.032056, -0.018708, -0.016694},
    {1, "V8,F2", 2.325507, -0.152074, -0.159570}, {1, "V9,F2", 3.700513, 0.179728, 0.177777},
    {1, "V1,F3", 0.002864, 0.008938, 0.007568},   {1, "V2,F3", 1.026725, -0.132499, -0.105802},
    {1, "V3,F3", 0.591261, 0.097123, 0.081325},   {1, "V4,F3", 0.006661, 0.006679, 0.005523},
    {1, "V5,F3", 3.135499, -0.162796, -0.119902}, {1, "V6,F3", 2.757356, 0.125978, 0.111603},
    {2, "V4,F1", 0.016883, 0.012819, 0.011440},   {2, "V5,F1", 0.018081, -0.014459, -0.011818},
    {2, "V6,F1", 0.000037, 0.000579, 0.000544},   {2, "V7,F1", 8.823280, -0.399300, -0.377162},
    {2, "V8,F1", 0.774444, -0.131353, -0.122688}, {2, "V9,F1", 11.468280, 0.484033, 0.481184},
    {2, "V1,F2", 1.286591, 0.196502, 0.169776},   {2, "V2,F2", 1.428387, 0.149259, 0.136020},
    {2, "V3,F2", 4.298920, -0.272816, -0.255980}, {2, "V7,F2", 0.364856, -0.054289, -0.051279},
    {2, "V8,F2", 1.095967, -0.095708, -0.089394}, {2, "V9,F2", 2.240568, 0.130066, 0.129300},
    {2, "V1,F3", 0.033108, 0.035254, 0.030460},   {2, "V2,F3", 0.664111, -0.117003, -0.106624},
    {2, "V3,F3", 0.158184, 0.059003, 0.055361},   {2, "V4,F3", 0.076851, -0.021209, -0.018927},
    {2, "V5,F3", 1.063308, 0.085869, 0.070184},   {2, "V6,F3", 0.665015, -0.060715, -0.057079}};

// By ELS (lm_elliptical_reference.py ls hs9_odd.dat hs9_even.dat, W = I,
// the same kappas).
const std::vector<LmGroupRow> kEllipticalLsHalvesRows = {
    {1, "V4,F1", 0.968720, 0.091135, 0.075368},   {1, "V5,F1", 7.811034, -0.263523, -0.194088},
    {1, "V6,F1", 3.435550, 0.166563, 0.147557},   {1, "V7,F1", 12.682210, -0.357950, -0.319409},
    {1, "V8,F1", 1.808593, -0.147534, -0.154807}, {1, "V9,F1", 20.629818, 0.672148, 0.664853},
    {1, "V1,F2", 12.247394, 0.475460, 0.402556},  {1, "V2,F2", 2.123671, -0.099625, -0.079553},
    {1, "V3,F2", 4.508922, -0.166833, -0.139695}, {1, "V7,F2", 0.613173, 0.062803, 0.056041},
    {1, "V8,F2", 0.728366, -0.075591, -0.079317}, {1, "V9,F2", 0.009743, 0.012082, 0.011951},
    {1, "V1,F3", 0.309107, 0.112767, 0.095476},   {1, "V2,F3", 2.537963, -0.167340, -0.133624},
    {1, "V3,F3", 0.829558, 0.108930, 0.091211},   {1, "V4,F3", 0.160435, 0.044902, 0.037134},
    {1, "V5,F3", 2.727776, -0.188562, -0.138878}, {1, "V6,F3", 1.634270, 0.139055, 0.123188},
    {2, "V4,F1", 0.001362, 0.004651, 0.004150},   {2, "V5,F1", 0.011349, 0.014478, 0.011833},
    {2, "V6,F1", 0.022073, -0.017456, -0.016411}, {2, "V7,F1", 6.988726, -0.271866, -0.256794},
    {2, "V8,F1", 0.343370, -0.081438, -0.076066}, {2, "V9,F1", 9.697583, 0.546081, 0.542866},
    {2, "V1,F2", 0.800087, 0.134376, 0.116100},   {2, "V2,F2", 3.287292, 0.172469, 0.157170},
    {2, "V3,F2", 6.662950, -0.272748, -0.255916}, {2, "V7,F2", 1.233522, -0.067008, -0.063293},
    {2, "V8,F2", 0.900637, -0.068746, -0.064211}, {2, "V9,F2", 3.259654, 0.156314, 0.155394},
    {2, "V1,F3", 0.000002, 0.000201, 0.000173},   {2, "V2,F3", 1.988553, -0.153236, -0.139644},
    {2, "V3,F3", 1.478964, 0.141601, 0.132862},   {2, "V4,F3", 0.036432, -0.016625, -0.014836},
    {2, "V5,F3", 0.637798, 0.073897, 0.060399},   {2, "V6,F3", 0.433976, -0.054450, -0.051190}};

TEST_F(LmWald, TwoGroupsByEllipticalTheory) {
  const struct {
    const char* method;
    const char* chi;
    const std::vector<LmGroupRow>& rows;
    std::vector<LmGroupStep> steps;
  } cases[] = {{"ERLS",
                "  CHI-SQUARE =      104.848 BASED ON      48 DEGREES OF FREEDOM",
                kEllipticalHalvesRows,
                {{"1,V9,F1", 21.142740, 21.142740},
                 {"1,V5,F1", 33.520872, 12.378132},
                 {"2,V9,F1", 44.989152, 11.468280},
                 {"1,V1,F2", 52.723119, 7.733967},
                 {"2,V3,F2", 57.022038, 4.298920}}},
               {"ELS",
                nullptr,
                kEllipticalLsHalvesRows,
                {{"1,V9,F1", 20.629818, 20.629818},
                 {"1,V1,F2", 32.877212, 12.247394},
                 {"2,V9,F1", 42.574795, 9.697583},
                 {"1,V5,F1", 50.385829, 7.811034},
                 {"2,V3,F2", 57.048779, 6.662950}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto l = run_case(halves_job(c.method, "/LMTEST\n PVAL=0.05;\n"), {"hs9_odd.dat", "hs9_even.dat"});
    if (c.chi != nullptr) {
      EXPECT_GE(find_trimmed(l, c.chi), 0);
    }
    const auto rows = univariate_rows(l, 0);
    ASSERT_EQ(rows.size(), 42u) << ::testing::PrintToString(l);
    expect_group_rows(rows, c.rows);
    const int stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
    ASSERT_GE(stage, 0);
    expect_group_steps(l, stage, c.steps);
  }
}

// Two groups of the same hs9 cases by ELS with SE=OBSERVED, nothing
// shared: each group's block is the one group's observed information, and
// with w = (n_g - 1)/2/(N - G) each group's rows are the one group's
// (lm_elliptical_reference.py observed-ls, as in
// Hs9LoadingsByElsWithTheObservedInformation). By ELS,ROBUST each group's
// carried candidates' robust tests are the one group's too (observed-ls
// robust, as in RobustTestAfterElsWithTheObservedInformation).
TEST_F(LmWald, TwoGroupsByElsWithTheObservedInformation) {
  for (const std::string method : {"ELS", "ELS,ROBUST"}) {
    SCOPED_TRACE(method);
    std::string job = halves_job(method, "/LMTEST\n PVAL=0.05;\n");
    for (const std::string half : {"hs9_odd.dat", "hs9_even.dat"})
      job.replace(job.find(half), half.size(), "hs9.dat");
    for (const char* cases : {"CASES=151;", "CASES=150;"}) job.replace(job.find(cases), 10, "CASES=301;");
    for (std::size_t at = job.find("MATRIX=RAW;"); at != std::string::npos;
         at = job.find("MATRIX=RAW;", at + 1))
      job.insert(at + 11, "\n SE=OBSERVED;");
    job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
    const auto l = run_case(job, {"hs9.dat"});
    const auto rows = univariate_rows(l, 0);
    ASSERT_EQ(rows.size(), 42u) << ::testing::PrintToString(l);
    for (const int g : {1, 2})
      expect_group_rows(rows, {{g, "V1,F2", 156.549003, 5.045748, 4.322091},
                               {g, "V7,F1", 14.904534, -0.278926, -0.256005},
                               {g, "V3,F2", 9.956979, -0.185872, -0.164346},
                               {g, "V9,F2", 4.898103, 0.270770, 0.268315},
                               {g, "V9,F1", 0.0, 0.0, 0.0}});
    if (method == "ELS") continue;
    // Group 1's V1,F2, V3,F2, V7,F1 and V9,F2, then group 2's.
    const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                                   find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
    ASSERT_GE(added, 0);
    const std::vector<ConstraintRow> one = {
        {3.719121, 0.119871}, {6.942012, -0.129590}, {7.955423, -0.148879}, {0.911897, 0.050410}};
    std::vector<ConstraintRow> both = one;
    both.insert(both.end(), one.begin(), one.end());
    expect_constraint_rows(l, added, both);
  }
}

// The equal-means model in the hs9 halves as two groups with nothing
// shared, by ERLS, EGLS and ELS: each group's elliptical gradient and
// information with its own kappa (0.001306 and 0.033055 from the halves'
// Mardia coefficients). lm_elliptical_reference.py means-groups ml|gls|ls
// fits each half itself (T 258.524962 + 239.259354 = 497.784 by ERLS,
// 1295.927179 + 1568.846318 = 2864.774 by EGLS).
TEST_F(LmWald, EqualMeansInTwoGroupsByEllipticalTheory) {
  const struct {
    const char *method, *chi;
    std::vector<std::tuple<const char*, double, double>> rows;
  } cases[] = {{"ERLS",
                "  CHI-SQUARE =      497.784 BASED ON       8 DEGREES OF FREEDOM",
                {{"1,E2,E1", 2.577775, 0.462618},
                 {"1,E3,E1", 13.330503, 1.121449},
                 {"1,E3,E2", 54.714525, -3.133886},
                 {"1,V1,V999", 6.204537, -0.351593},
                 {"1,V2,V999", 95.224217, 1.485884},
                 {"1,V3,V999", 137.958980, -2.970759},
                 {"1,V1,F1", 5.379599, -0.064894},
                 {"1,V2,F1", 92.681070, 0.290478},
                 {"1,V3,F1", 139.746429, -0.591729},
                 {"2,E2,E1", 1.724574, 0.357298},
                 {"2,E3,E1", 15.420493, 1.296666},
                 {"2,E3,E2", 41.761432, -2.497824},
                 {"2,V1,V999", 9.230151, -0.437931},
                 {"2,V2,V999", 91.289462, 1.414745},
                 {"2,V3,V999", 138.018060, -3.176450},
                 {"2,V1,F1", 9.184576, -0.084961},
                 {"2,V2,F1", 91.184487, 0.274989},
                 {"2,V3,F1", 138.112278, -0.617982}}},
               {"EGLS",
                "  CHI-SQUARE =     2864.774 BASED ON       8 DEGREES OF FREEDOM",
                {{"1,E2,E1", 0.146066, -0.042674},
                 {"1,E3,E1", 0.866145, 0.110258},
                 {"1,E3,E2", 0.244519, -0.055161},
                 {"1,V1,V999", 139.416126, 1.059982},
                 {"1,V2,V999", 614.654481, 2.501031},
                 {"1,V3,V999", 1175.889731, -3.116696},
                 {"1,V1,F1", 139.117983, 0.236911},
                 {"1,V2,F1", 602.179771, 0.553526},
                 {"1,V3,F1", 1160.129653, -0.692568},
                 {"2,E2,E1", 2.354762, -0.149813},
                 {"2,E3,E1", 3.139363, 0.198243},
                 {"2,E3,E2", 0.000137, -0.001162},
                 {"2,V1,V999", 252.279516, 1.484694},
                 {"2,V2,V999", 811.283174, 2.813873},
                 {"2,V3,V999", 1480.196659, -3.230208},
                 {"2,V1,F1", 250.571133, 0.330480},
                 {"2,V2,F1", 798.549632, 0.623785},
                 {"2,V3,F1", 1462.765893, -0.717615}}},
               {"ELS",
                nullptr,
                {{"1,E2,E1", 0.241387, -0.049163},
                 {"1,E3,E1", 1.213900, 0.110249},
                 {"1,E3,E2", 0.372661, -0.061086},
                 {"1,V1,V999", 49.718530, 0.705574},
                 {"1,V2,V999", 645.164388, 2.541667},
                 {"1,V3,V999", 1053.081883, -3.247241},
                 {"1,V1,F1", 50.005381, 0.157438},
                 {"1,V2,F1", 627.636920, 0.557771},
                 {"1,V3,F1", 1031.959805, -0.715209},
                 {"2,E2,E1", 2.632480, -0.165461},
                 {"2,E3,E1", 3.707277, 0.196355},
                 {"2,E3,E2", 0.091771, -0.030893},
                 {"2,V1,V999", 65.909027, 0.827917},
                 {"2,V2,V999", 576.188924, 2.447917},
                 {"2,V3,V999", 1031.846851, -3.275833},
                 {"2,V1,F1", 65.826286, 0.187672},
                 {"2,V2,F1", 563.532671, 0.549110},
                 {"2,V3,F1", 1014.561566, -0.736782}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto l = run_case(equal_means_halves_job(c.method), {"hs9_odd.dat", "hs9_even.dat"});
    if (c.chi != nullptr) {
      EXPECT_GE(find_trimmed(l, c.chi), 0);
    }
    const auto rows = univariate_rows(l, 0);
    ASSERT_EQ(rows.size(), 18u) << ::testing::PrintToString(l);
    for (const auto& [key, chi, change] : c.rows) {
      SCOPED_TRACE(key);
      const auto it = rows.find(key);
      ASSERT_NE(it, rows.end());
      EXPECT_TRUE(agrees3(std::stod(it->second[5]), chi));
      EXPECT_TRUE(agrees3(std::stod(it->second[8]), change));
    }
  }
}

// The robust test of a run: no note that it is not available, its list
// of added constraints (its line into `added`), the univariate rows and
// the steps over the constraints.
void expect_robust_test(const std::vector<std::string>& l, const std::vector<ConstraintRow>& rows,
                        const std::vector<std::pair<int, double>>& steps, int& added) {
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                       find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(added, 0) << ::testing::PrintToString(l);
  expect_constraint_rows(l, added, rows);
  expect_constraint_steps(l, added, steps);
}

// Rows of the run's normal-theory LM table: chi-square, change and, with
// `standardized`, standardized change.
void expect_normal_rows(const std::vector<std::string>& l, const std::vector<LmExpectedRow>& rows,
                        bool standardized = true) {
  const auto normal = lm_rows(l);
  for (const LmExpectedRow& r : rows) {
    SCOPED_TRACE(r.pair);
    ASSERT_EQ(normal.count(r.pair), 1u);
    EXPECT_TRUE(agrees3(normal.at(r.pair).chi, r.chi));
    EXPECT_TRUE(agrees3(normal.at(r.pair).change, r.change));
    if (standardized) {
      EXPECT_TRUE(agrees3(normal.at(r.pair).standardized, r.standardized));
    }
  }
}

// The hs9 halves with the loadings equal across them (factor variances 1
// in both) by elliptical theory, each group its own kappa: the nine
// cross-group constraints' multipliers are the phase's own, of the
// elliptical function, their covariance P M P' with M the information
// after EGLS and ERLS and the elliptical sandwich of the ELS gradient after
// ELS; with ROBUST the estimation's middle matrix of the groups in the
// elliptical weight, then the carried loadings. Expected values:
// lm_elliptical_reference.py shared ml|gls|ls [robust] (plain python, its
// own joint elliptical fit of the two groups).
TEST_F(LmWald, TwoGroupsByEllipticalTheoryUnderCrossGroupConstraints) {
  std::string shared = slurp(kReference + "hs9_halves_gvf.zav");
  shared.replace(shared.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  const std::string set = "/CONSTRAINTS\n SET = GVF;\n";
  shared.replace(shared.find(set), set.size(), set + "/LMTEST\n PVAL=0.05;\n");
  auto method = [&](const std::string& m) {
    std::string job = shared;
    for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos;
         at = job.find("METHOD=ML;", at + 1))
      job.replace(at, 10, "METHOD=" + m + ";");
    return job;
  };
  const struct {
    const char* name;
    std::vector<ConstraintRow> constraints;
    std::vector<LmGroupRow> rows;
  } normal[] = {{"ERLS",
                 {{0.825461, 0.149415},
                  {0.736903, 0.132920},
                  {0.060389, 0.036548},
                  {0.025310, 0.015319},
                  {0.198835, 0.047477},
                  {0.303207, 0.050343},
                  {0.541623, 0.102762},
                  {0.621088, -0.104776},
                  {0.984439, -0.129280}},
                 {{1, "V9,F1", 15.636312, 0.384599, 0.0},
                  {1, "V5,F1", 9.843466, -0.271845, 0.0},
                  {2, "V7,F1", 7.928171, -0.304922, 0.0}}},
                {"EGLS",
                 {{0.079430, 0.046061},
                  {0.692924, 0.133103},
                  {0.388003, -0.092952},
                  {0.003490, 0.005649},
                  {0.504152, 0.075511},
                  {0.357569, 0.054958},
                  {0.173392, 0.057164},
                  {0.411060, -0.080463},
                  {0.379692, -0.075287}},
                 {{1, "V5,F1", 9.840546, -0.316839, 0.0}, {1, "V9,F1", 5.163700, 0.268511, 0.0}}},
                {"ELS",
                 {{2.680245, 0.130575},
                  {0.354356, 0.023553},
                  {0.453802, 0.031327},
                  {1.527069, 0.042647},
                  {0.912171, 0.032016},
                  {2.114130, 0.050423},
                  {0.018377, 0.007227},
                  {0.771070, -0.058880},
                  {0.353176, -0.055411}},
                 {{1, "V1,F2", 10.772175, 0.292307, 0.0}, {1, "V6,F1", 8.912064, 0.229736, 0.0}}}};
  for (const auto& c : normal) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(method(c.name), {"hs9_odd.dat", "hs9_even.dat"});
    const int released = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(released, 0) << ::testing::PrintToString(l);
    expect_constraint_rows(l, released, c.constraints);
    const auto rows = univariate_rows(l, 0);
    for (const LmGroupRow& r : c.rows) {
      const std::string key = std::to_string(r.group) + "," + r.pair;
      SCOPED_TRACE(key);
      ASSERT_EQ(rows.count(key), 1u);
      EXPECT_TRUE(agrees3(std::stod(rows.at(key)[5]), r.chi));
      EXPECT_TRUE(agrees3(std::stod(rows.at(key)[8]), r.change));
    }
  }
  int added = -1;
  expect_robust_test(run_case(method("ERLS,ROBUST"), {"hs9_odd.dat", "hs9_even.dat"}),
                     {{0.669945, 0.121265},
                      {0.815765, 0.147145},
                      {0.081101, 0.049083},
                      {0.023901, 0.014467},
                      {0.199308, 0.047590},
                      {0.227303, 0.037740},
                      {0.627111, 0.118982},
                      {0.625322, -0.105491},
                      {1.258602, -0.165283},
                      {4.666512, 0.234014},
                      {7.871089, -0.217374},
                      {2.899045, 0.093735},
                      {2.972264, -0.153946},
                      {5.422127, -0.232272},
                      {13.234652, 0.325526},
                      {11.107159, -0.427188},
                      {10.500858, 0.343597}},
                     {{15, 13.234652}, {17, 27.583124}, {11, 38.998268}, {16, 46.190687}, {10, 53.114211}},
                     added);
}

// What the halves of hs9_miss7.dat by MISSING=ML print (see below):
// each constraint's chi-square and change, the first forward steps over
// the constraints (constraint, 0 for either of a tie; joint statistic;
// increment), the univariate rows and the stepwise steps (with
// `every_step` all of them, else their first ones).
struct IncompleteHalves {
  double constraints[9][2];
  std::vector<std::array<double, 3>> constraint_steps;
  std::vector<LmGroupRow> rows;
  std::vector<LmGroupStep> steps;
  bool every_step = true;
};

void expect_incomplete_halves(const std::vector<std::string>& l, std::size_t count,
                              const IncompleteHalves& e) {
  EXPECT_GE(find_trimmed(l, "  LIKELIHOOD RATIO CHI-SQUARE =      113.285 BASED ON    54 DEGREES OF FREEDOM"),
            0);
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  const int table = find_prefix(l, "   --    -----------", t);
  ASSERT_GT(table, t);
  for (int j = 1; j <= 9; ++j) {
    SCOPED_TRACE(j);
    const auto f = fields(l[static_cast<std::size_t>(table + 1 + j)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[2], std::to_string(j));
    EXPECT_TRUE(agrees3(std::stod(f[3]), e.constraints[j - 1][0]));
    EXPECT_TRUE(agrees3(std::stod(f[5]), e.constraints[j - 1][1]));
  }
  const int step = find_prefix(l, "    1  CONSTR:    7 ", t);
  ASSERT_GT(step, t);
  for (std::size_t k = 0; k < e.constraint_steps.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const auto& s = e.constraint_steps[k];
    const auto f = fields(l[static_cast<std::size_t>(step) + k]);
    ASSERT_EQ(f.size(), 8u);
    if (s[0] > 0) {
      EXPECT_EQ(f[2], std::to_string(static_cast<int>(s[0])));
    }
    EXPECT_TRUE(agrees3(std::stod(f[3]), s[1]));
    EXPECT_TRUE(agrees3(std::stod(f[6]), s[2]));
  }
  const auto rows = univariate_rows(l, t);
  ASSERT_EQ(rows.size(), count);
  expect_group_rows(rows, e.rows);
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", t);
  ASSERT_GE(stage, 0);
  if (e.every_step) {
    expect_group_steps(l, stage, e.steps);
    return;
  }
  const int first = find_prefix(l, " ----  ----------", stage);
  ASSERT_GT(first, stage);
  for (std::size_t s = 0; s < e.steps.size(); ++s) {
    const auto f = fields(l[static_cast<std::size_t>(first) + 1 + s]);
    ASSERT_EQ(f.size(), 12u);
    EXPECT_EQ(f[1] + f[2], e.steps[s].item);
    EXPECT_TRUE(agrees3(std::stod(f[3]), e.steps[s].chi));
    EXPECT_TRUE(agrees3(std::stod(f[6]), e.steps[s].increment));
  }
}

// The halves by the expected information. Constraint j ties loading j of
// the two groups (change: group 1's loading less group 2's); the fourth
// step over the constraints releases one of two F2 loadings' ties whose
// joint statistics are equal, 1.690519.
const IncompleteHalves kIncompleteHalves = {
    {{0.025649, 0.043871},
     {0.049273, 0.039575},
     {0.123001, -0.067245},
     {0.632006, -0.089627},
     {0.247927, 0.063266},
     {0.090355, 0.032026},
     {0.921203, 0.141303},
     {0.258028, -0.087322},
     {0.173758, -0.063218}},
    {{7, 0.921203, 0.921203}, {4, 1.553209, 0.632006}, {3, 1.676196, 0.122987}, {0, 1.690519, 0.014323}},
    {{1, "V4,F1", 0.376433, 0.049900, 0.040852},   {1, "V5,F1", 8.889374, -0.277934, -0.204407},
     {1, "V6,F1", 4.801570, 0.160840, 0.143556},   {1, "V7,F1", 2.221897, -0.156837, -0.142947},
     {1, "V8,F1", 3.966880, -0.203706, -0.213198}, {1, "V9,F1", 12.917434, 0.365825, 0.356221},
     {1, "V1,F2", 5.347378, 0.328096, 0.278924},   {1, "V2,F2", 0.936489, -0.108768, -0.087454},
     {1, "V3,F2", 3.394344, -0.200356, -0.167383}, {1, "V7,F2", 0.068184, 0.024026, 0.021898},
     {1, "V8,F2", 1.842478, -0.120496, -0.126110}, {1, "V9,F2", 1.695285, 0.115560, 0.112527},
     {1, "V1,F3", 0.052457, 0.035494, 0.030175},   {1, "V2,F3", 0.727669, -0.106275, -0.085449},
     {1, "V3,F3", 0.149224, 0.046170, 0.038572},   {1, "V4,F3", 0.019971, -0.011086, -0.009075},
     {1, "V5,F3", 3.225839, -0.161649, -0.118885}, {1, "V6,F3", 3.243853, 0.127167, 0.113502},
     {2, "V4,F1", 0.022638, 0.014746, 0.011551},   {2, "V5,F1", 0.021844, -0.016316, -0.011615},
     {2, "V6,F1", 0.000015, -0.000364, -0.000294}, {2, "V7,F1", 8.714436, -0.363567, -0.291830},
     {2, "V8,F1", 0.117178, -0.043414, -0.035290}, {2, "V9,F1", 9.135698, 0.358658, 0.308723},
     {2, "V1,F2", 1.199709, 0.179139, 0.140481},   {2, "V2,F2", 0.506433, 0.087306, 0.069503},
     {2, "V3,F2", 3.043552, -0.212810, -0.176073}, {2, "V7,F2", 0.493969, -0.070072, -0.057042},
     {2, "V8,F2", 1.500977, -0.123772, -0.102033}, {2, "V9,F2", 3.743901, 0.184144, 0.160748},
     {2, "V1,F3", 0.122442, -0.047338, -0.045027}, {2, "V2,F3", 0.569317, -0.079162, -0.076438},
     {2, "V3,F3", 0.927510, 0.098508, 0.098857},   {2, "V4,F3", 0.334707, -0.040611, -0.039132},
     {2, "V5,F3", 2.760642, 0.131132, 0.114831},   {2, "V6,F3", 1.245766, -0.076968, -0.076453}},
    {{"1,V9,F1", 12.917434, 12.917434},
     {"2,V9,F1", 29.235368, 16.317933},
     {"1,V5,F1", 38.124756, 8.889388},
     {"1,V1,F2", 43.472301, 5.347545}}};
// The halves of hs9_miss7.dat (odd- and even-numbered cases) as two
// groups under MISSING=ML, the loadings equal across them and group 2's
// factor variances free: each group's incomplete data read back, its
// observed-data score and information over its own patterns, counting its
// own cases. The expected values are lm_mlmiss_reference.py halves, which
// fits the model itself (T = 113.284622 on 54 df, the sum of the groups'
// -2 ln L less their saturated -2 ln L) and tests each constraint as the
// score test of releasing it with the others kept. With free intercepts
// (ANALYSIS=MOMENT, saturated means) the tests are the same, as in one
// group; the factors' means beside them print 0.
TEST_F(LmWald, LmTestOfTwoGroupsWithIncompleteData) {
  std::string job = halves_by_ml("");
  write_miss7_halves();
  // 36 loadings and group 1's fixed factor variances.
  expect_incomplete_halves(run_job(job), 39, kIncompleteHalves);
  for (std::size_t at = job.find("MISSING=ML;"); at != std::string::npos;
       at = job.find("MISSING=ML;", at + 1))
    job.insert(at + 11, " ANALYSIS=MOMENT;");
  for (std::size_t at = job.find("= *F"); at != std::string::npos; at = job.find("= *F", at + 10))
    job.insert(at + 2, "*V999 + ");
  // And the six factor means, at 0.
  const auto m = run_job(job);
  expect_incomplete_halves(m, 45, kIncompleteHalves);
  const auto rows = univariate_rows(m, 0);
  for (const char* key : {"1,F1,V999", "1,F2,V999", "1,F3,V999", "2,F1,V999", "2,F2,V999", "2,F3,V999"}) {
    ASSERT_EQ(rows.count(key), 1u) << key;
    EXPECT_EQ(rows.at(key)[5], "0.000") << key;
  }
}

// The halves with the observed information (each group's Hessian of the
// observed-data -ln L, its saturated means profiled out): the expected
// values are lm_mlmiss_reference.py halves-observed at its own estimates
// (the run converges further, as hs9 with the observed information does).
// Only the first stepwise step is checked: after it the candidates'
// conditional observed information is indefinite, and the statistics climb
// to hundreds.
TEST_F(LmWald, LmTestOfTwoGroupsWithIncompleteDataAndTheObservedInformation) {
  std::string job = halves_by_ml(" SE=OBSERVED;");
  for (std::size_t at = job.find("CONVERGENCE=0.000001;"); at != std::string::npos;
       at = job.find("CONVERGENCE=0.000001;", at + 1))
    job.replace(at, 21, "CONVERGENCE=0.000000001;");
  write_miss7_halves();
  const IncompleteHalves observed = {
      {{0.036156, 0.061841},
       {0.051732, 0.041550},
       {0.119292, -0.065218},
       {0.638368, -0.090529},
       {0.250894, 0.064023},
       {0.093153, 0.033018},
       {0.911351, 0.139792},
       {0.248212, -0.084000},
       {0.276132, -0.100465}},
      {{7, 0.911351, 0.911351}, {4, 1.540831, 0.629480}, {3, 1.670817, 0.129985}},
      {{1, "V4,F1", 0.433948, 0.057524, 0.047093},   {1, "V5,F1", 10.212955, -0.319317, -0.234842},
       {1, "V6,F1", 5.529652, 0.185229, 0.165324},   {1, "V7,F1", 2.513023, -0.177386, -0.161676},
       {1, "V8,F1", 3.922771, -0.201441, -0.210827}, {1, "V9,F1", 22.069666, 0.625018, 0.608609},
       {1, "V1,F2", 12.086478, 0.741582, 0.630441},  {1, "V2,F2", 0.945940, -0.109865, -0.088336},
       {1, "V3,F2", 3.434347, -0.202718, -0.169355}, {1, "V7,F2", 0.069027, 0.024323, 0.022169},
       {1, "V8,F2", 1.806717, -0.118157, -0.123662}, {1, "V9,F2", 1.961389, 0.133700, 0.130189},
       {1, "V1,F3", 0.066559, 0.045037, 0.038287},   {1, "V2,F3", 0.763543, -0.111514, -0.089662},
       {1, "V3,F3", 0.151737, 0.046948, 0.039221},   {1, "V4,F3", 0.021507, -0.011938, -0.009774},
       {1, "V5,F3", 3.501710, -0.175473, -0.129052}, {1, "V6,F3", 3.654502, 0.143266, 0.127871},
       {2, "V4,F1", 0.023585, 0.015363, 0.012034},   {2, "V5,F1", 0.022356, -0.016699, -0.011888},
       {2, "V6,F1", 0.000015, -0.000384, -0.000310}, {2, "V7,F1", 12.813225, -0.534569, -0.429091},
       {2, "V8,F1", 0.126791, -0.046976, -0.038185}, {2, "V9,F1", 18.952981, 0.744074, 0.640478},
       {2, "V1,F2", 1.973256, 0.294644, 0.231059},   {2, "V2,F2", 0.522516, 0.090079, 0.071710},
       {2, "V3,F2", 3.207399, -0.224266, -0.185551}, {2, "V7,F2", 0.508522, -0.072136, -0.058722},
       {2, "V8,F2", 1.535951, -0.126656, -0.104410}, {2, "V9,F2", 4.225907, 0.207851, 0.181444},
       {2, "V1,F3", 0.133711, -0.051695, -0.049171}, {2, "V2,F3", 0.593170, -0.082478, -0.079641},
       {2, "V3,F3", 0.954779, 0.101404, 0.101764},   {2, "V4,F3", 0.340051, -0.041260, -0.039757},
       {2, "V5,F3", 2.973060, 0.141222, 0.123666},   {2, "V6,F3", 1.305607, -0.080665, -0.080125}},
      {{"1,V9,F1", 22.069666, 22.069666}},
      false};
  expect_incomplete_halves(run_job(job), 39, observed);
}

// The retest file carries the tests: the LM test's free covariance V2,V1
// is written free with no value; every parameter the Wald table dropped
// is written fixed at 0.
TEST_F(LmWald, RetestFileCarriesTheTests) {
  std::string job = slurp(kCases + "ind2.zav");
  run_case(with_section(job, "/LMTEST", "/PRINT\n RETEST='r.zav'; LMTEST=YES;\n"));
  EXPECT_GE(find_trimmed(lines("r.zav"), "       V2,V1  =       * ;"), 0);
  std::string pol = slurp(kReference + "poldem_sem.zav");
  pol = with_section(pol, "/TECHNICAL", "/WTEST\n PVAL=0.05;\n/PRINT\n RETEST='p.zav'; WTEST=YES;\n");
  run_case(pol, {"poldem.dat"});
  const auto p = lines("p.zav");
  for (const char* dropped : {"       E8,E4  =   .000  ;", "       E7,E3  =   .000  ;",
                              "       E5,E1  =   .000  ;", "      E10=   .000  ;", "       D3=   .000  ;"})
    EXPECT_GE(find_trimmed(p, dropped), 0) << dropped;
  EXPECT_GE(find_trimmed(p, "       E8,E6  =  1.374* ;"), 0);
}

// The robust stepwise test of hs9's carried loadings (see
// RobustTestOfTheCarriedLoadings).
const std::vector<std::pair<int, double>> kCarriedRobustSteps = {
    {6, 25.976905}, {2, 38.403590}, {3, 45.240549}, {4, 50.678487}};

// hs9 by ML with robust statistics. The normal-theory test carries its
// seven significant loadings (p <= 0.05) into the robust test. Reference
// values by numpy from hs9.dat and the reference ML estimates: Gamma the
// fourth-order moments about the means less the products of the
// covariances (divisor N), M = T' Gamma T with T = W_m Delta, W_m =
// D'(Sigma^-1 x Sigma^-1)D / 2 (these give the reference's robust standard
// errors to 1e-7); each robust statistic is 300 lambda^2 / (L M L')_jj with
// lambda the candidate's conditional gradient and L = [I, -H_cF H_FF^-1];
// the forward steps maximise 300 lambda_A' V_AA^-1 lambda_A.
TEST_F(LmWald, RobustTestOfTheCarriedLoadings) {
  std::string job = slurp(kReference + "hs9_cfa_robust.zav");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n/PRINT\n RETEST='r.zav'; LMTEST=YES;\n");
  const auto l = run_case(job, {"hs9.dat"});
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0) << ::testing::PrintToString(l);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GE(added, 0);
  struct Carried {
    const char* pair;
    double chi, change;
  } carried[] = {{"  V1,F2  ", 6.849618, 0.268096},  {"  V3,F2  ", 10.700533, -0.315936},
                 {"  V5,F1  ", 6.746946, -0.172081}, {"  V7,F1  ", 18.853729, -0.385982},
                 {"  V8,F1  ", 3.669398, -0.162542}, {"  V9,F1  ", 25.976905, 0.372197},
                 {"  V9,F2  ", 4.085781, 0.117267}};
  // One line per carried parameter, in parameter order, at its value 0.
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1 + k)]),
              std::string(10, ' ') + "CONSTR: " + std::string(3, ' ') + std::to_string(k + 1) + "   (" +
                  carried[k].pair + ") =    0.000");
  // The robust univariate statistics and the stepwise test of the added
  // constraints.
  std::vector<ConstraintRow> expected;
  for (const Carried& c : carried) expected.push_back({c.chi, c.change});
  expect_constraint_rows(l, added, expected);
  expect_constraint_steps(l, added, kCarriedRobustSteps);
  // The robust LM table: only its first heading line ends "ROBUST", and
  // its rows are the carried loadings with their robust statistics.
  int labelled = 0, last = -1;
  for (int k = 0; k < static_cast<int>(l.size()); ++k)
    if (rtrim(l[static_cast<std::size_t>(k)]).size() > 40 &&
        rtrim(l[static_cast<std::size_t>(k)]).ends_with("STANDAR-   ROBUST")) {
      ++labelled;
      last = k;
    }
  EXPECT_EQ(labelled, 1);
  EXPECT_GT(last, added);
  const auto rows = lm_rows(l, last);
  ASSERT_EQ(rows.size(), 7u);
  for (const Carried& c : carried) {
    std::string pair = c.pair;
    pair.erase(std::remove(pair.begin(), pair.end(), ' '), pair.end());
    SCOPED_TRACE(pair);
    ASSERT_EQ(rows.count(pair), 1u);
    EXPECT_NEAR(rows.at(pair).chi, c.chi, 0.002 + 1e-3 * c.chi);
  }
  // The normal-theory table's heading ends with six blanks.
  EXPECT_GE(find_trimmed(l, std::string(22, ' ') + "                    HANCOCK          STANDAR-"), 0);
  // The retest file frees the loadings that the robust stepwise test
  // entered (V9,F1, V3,F2, V5,F1, V7,F1), not the other carried ones.
  const auto r = lines("r.zav");
  const std::map<int, std::string> freed = {{3, "*F2"}, {5, "*F1"}, {7, "*F1"}, {9, "*F1"}};
  int equations = 0;
  for (const std::string& line : r) {
    const auto f = fields(line);
    if (f.empty() || f[0].size() < 3 || f[0][0] != 'V' || f[0].back() != '=') continue;
    const int v = std::stoi(f[0].substr(1));
    ++equations;
    SCOPED_TRACE(line);
    // A freed loading stands alone as "*Fk", without a value in front.
    std::vector<std::string> alone;
    for (const std::string& w : f)
      if (w.size() == 3 && w[0] == '*' && w[1] == 'F') alone.push_back(w);
    if (freed.count(v)) {
      ASSERT_EQ(alone.size(), 1u);
      EXPECT_EQ(alone[0], freed.at(v));
    } else {
      EXPECT_TRUE(alone.empty());
    }
  }
  EXPECT_EQ(equations, 9);
}

// A mean structure by ML,ROBUST: the moments are the central covariances
// and the means, Gamma over them the robust statistics' (the means' block
// the model covariances). hs9 with a free intercept for every variable
// saturates the means, so the intercepts' gradients are uncorrelated with
// the loadings' and the carried loadings keep the covariance model's
// robust statistics and steps (RobustTestOfTheCarriedLoadings). The
// equal-means model of V1-V3 (not saturated) against
// lm_means_robust_reference.py (plain python at the script's ML fit; its
// normal-theory statistics are those of the LM table): the nine carried
// candidates' robust chi-squares. Without the mean-structure middle
// matrix the robust test is not offered.
TEST_F(LmWald, RobustTestOfAMeanStructure) {
  std::string job = slurp(kReference + "hs9_cfa_robust.zav");
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=MOMENT;");
  for (int v = 1; v <= 9; ++v) {
    const std::string from = " V" + std::to_string(v) + " = *F";
    job.replace(job.find(from), from.size(), " V" + std::to_string(v) + " = *V999 + *F");
  }
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  auto l = run_case(job, {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                           find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(added, 0) << ::testing::PrintToString(l);
  expect_constraint_rows(l, added,
                         {{6.849618, 0.268096},
                          {10.700533, -0.315936},
                          {6.746946, -0.172081},
                          {18.853729, -0.385982},
                          {3.669398, -0.162542},
                          {25.976905, 0.372197},
                          {4.085781, 0.117267}});
  // Step 4 ties V7,F1 (constraint 4) with V8,F1 (5) exactly: with V9,F1
  // free either gives the same model.
  expect_constraint_steps(l, added, {kCarriedRobustSteps.begin(), kCarriedRobustSteps.end() - 1});
  const int tied = find_prefix(l, "    4  CONSTR:    ", added);
  ASSERT_GE(tied, 0);
  const auto step4 = fields(l[static_cast<std::size_t>(tied)]);
  ASSERT_GE(step4.size(), 4u);
  EXPECT_TRUE(step4[2] == "4" || step4[2] == "5") << step4[2];
  EXPECT_NEAR(std::stod(step4[3]), kCarriedRobustSteps.back().second, 0.002);

  // A factor's mean beside intercepts of all but one indicator is the same
  // candidate as that indicator's intercept (F1,V999 moves the three means
  // alike, the free intercepts take two of them): equal statistics,
  // robust ones too, and no joint increment of the second.
  l = run_case(
      "/TITLE\n factor mean\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
      " ANALYSIS=MOMENT; METHOD=ML,ROBUST;\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *V999 + F1 + E2;\n"
      " V3 = *V999 + F1 + E3;\n/VARIANCES\n F1 = *; E1 = *; E2 = *; E3 = *;\n/LMTEST\n PVAL=0.05;\n"
      "/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n",
      {"hs9.dat"});
  const auto normal = lm_rows(l);
  ASSERT_EQ(normal.count("F1,V999"), 1u) << ::testing::PrintToString(l);
  ASSERT_EQ(normal.count("V1,V999"), 1u);
  EXPECT_NEAR(normal.at("F1,V999").chi, normal.at("V1,V999").chi, 0.0011);
  added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                       find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(added, 0) << ::testing::PrintToString(l);
  EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1)]), "          CONSTR:    1   (  F1,V999) =    0.000");
  EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 2)]), "          CONSTR:    2   (  V1,V999) =    0.000");
  std::array<double, 2> same{};
  for (int k = 0; k < 2; ++k) {
    const int at = find_prefix(l, " " + width4(k + 1) + "    CONSTR: " + width4(k + 1), added);
    ASSERT_GE(at, 0);
    same[static_cast<std::size_t>(k)] = std::stod(fields(l[static_cast<std::size_t>(at)])[3]);
  }
  EXPECT_NEAR(same[0], same[1], 0.0011);
  EXPECT_NEAR(same[0], normal.at("V1,V999").chi, 0.0011);
  for (int step = 1; step <= 3; ++step) {
    const int at = find_prefix(l, " " + width4(step) + "  CONSTR: ", added);
    if (at < 0) break;
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_GE(f.size(), 7u);
    if (f[2] == "1" && step > 1) {
      EXPECT_LT(std::stod(f[6]), 0.002);
    }
  }

  l = run_case(equal_means_job("ML,ROBUST"), {"hs9.dat"});
  added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                       find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(added, 0) << ::testing::PrintToString(l);
  const std::pair<const char*, double> robust[] = {
      {"E2,E1", 33.295949},   {"E3,E1", 229.684536},   {"E3,E2", 1170.165328},
      {"V1,V999", 15.817762}, {"V2,V999", 191.106666}, {"V3,V999", 282.290176},
      {"V1,F1", 14.894353},   {"V2,F1", 188.693418},   {"V3,F1", 283.900318}};
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(robust[k].first);
    const std::string no = width4(k + 1);
    EXPECT_NE(l[static_cast<std::size_t>(added + 1 + k)].find(std::string("(  ") + robust[k].first),
              std::string::npos);
    const int at = find_prefix(l, " " + no + "    CONSTR: " + no, added);
    ASSERT_GE(at, 0);
    EXPECT_NEAR(std::stod(fields(l[static_cast<std::size_t>(at)])[3]), robust[k].second,
                0.002 + 1e-4 * robust[k].second);
  }
}

// hs9_cfa_robust.zav with `from` replaced by `to` and the LM test.
std::string robust_lm_job(const std::string& from, const std::string& to) {
  std::string job = slurp(kReference + "hs9_cfa_robust.zav");
  job.replace(job.find(from), from.size(), to);
  return with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
}

// The equal-means model's robust test by GLS,ROBUST (W and Gamma's means
// block from S, the weight's own matrix) and by LS,ROBUST (W of A = I,
// Gamma's means block S) in one group, and by ML,ROBUST and GLS,ROBUST in
// the hs9 halves as two groups with nothing shared, against
// lm_means_robust_reference.py gls and ls, and ml or gls with the halves'
// files (each half fitted and tested alone: a group's own n_g - 1 and
// Gamma). Each carried candidate's robust chi-square in the order of the
// added constraints; the groups' multipliers being independent, the
// second step adds the other group's largest univariate statistic.
TEST_F(LmWald, RobustTestOfMeanStructuresByLsGlsAndInGroups) {
  const struct {
    std::string job;
    std::vector<double> chi;
    std::vector<std::pair<int, double>> steps;
  } cases[] = {{equal_means_job("GLS,ROBUST"),
                {385.918695, 1432.388946, 2689.551025, 366.307993, 1364.905049, 2562.659628},
                {{3, 2689.551025}}},
               {equal_means_job("LS,ROBUST"),
                {3.558772, 139.349081, 1264.756660, 2808.158184, 130.570551, 1182.889438, 2617.591310},
                {{4, 2808.158184}}},
               {equal_means_halves_job("ML,ROBUST"),
                {82.906275, 678.005493, 6.212640, 95.348576, 138.139148, 5.378641, 92.784534, 139.734764,
                 165.724061, 462.851151, 9.535252, 94.307017, 142.580220, 9.486863, 94.197966, 142.659581},
                {{2, 678.005493}, {10, 678.005493 + 462.851151}}},
               {equal_means_halves_job("GLS,ROBUST"),
                {139.598197, 615.457193, 1177.425393, 134.137593, 576.746385, 1114.908125, 260.618566,
                 838.099981, 1529.124270, 245.023223, 812.997548, 1467.027384},
                {{9, 1529.124270}, {3, 1529.124270 + 1177.425393}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job.substr(0, 120));
    const auto l = run_case(c.job, {"hs9.dat", "hs9_odd.dat", "hs9_even.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                                   find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
    ASSERT_GE(added, 0) << ::testing::PrintToString(l);
    for (std::size_t k = 0; k < c.chi.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const std::string no = width4(static_cast<int>(k) + 1);
      const int at = find_prefix(l, " " + no + "    CONSTR: " + no, added);
      ASSERT_GE(at, 0);
      EXPECT_NEAR(std::stod(fields(l[static_cast<std::size_t>(at)])[3]), c.chi[k], 0.002 + 1e-6 * c.chi[k]);
    }
    expect_constraint_steps(l, added, c.steps);
  }
}

// The equal-means model by ERLS,ROBUST: the robust test of the nine carried
// candidates in the elliptical weight of the augmented moments
// (lm_elliptical_reference.py means-robust: T = W_E Delta, W_E =
// blockdiag(c1 W_m - c2 a a', c1 A), M = n T'Gamma T, Gamma's means block
// the model covariances). The
// elliptical score and information are c1 times ML's here (the ML
// estimates fit the trace term), so the statistics are ML's robust ones
// (lm_means_robust_reference.py); the normal-theory W_m beside the
// elliptical score would give c1^2 times them. The loadings, Beta
// parameters held at 1, change in their printed sign. Several groups'
// mean structures by ERLS,ROBUST: their robust records and each group's
// elliptical middle matrix. Under an equality constraint the carried
// candidates are held with it kept.
TEST_F(LmWald, RobustTestOfAMeanStructureAfterErls) {
  const auto r = run_case(equal_means_job("ERLS,ROBUST"), {"hs9.dat"});
  EXPECT_TRUE(agrees3(lm_rows(r).at("V3,F1").chi, 279.634520));
  int added = -1;
  expect_robust_test(r,
                     {{33.295949, 3.214156},
                      {229.684535, 9.556294},
                      {1170.165328, -34.022314},
                      {15.817762, -0.404134},
                      {191.106666, 1.476794},
                      {282.290177, -3.127296},
                      {14.894353, -0.076981},
                      {188.693417, 0.288172},
                      {283.900318, -0.615417}},
                     {{3, 1170.165328}, {5, 1552.652488}}, added);
  // Steps 3 and 4 are exact ties (E2,E1 or V2,F1, then V1,V999 or V1,F1:
  // equivalent models): their cumulative statistics.
  ASSERT_GE(added, 0);
  const double tied[] = {1703.757062, 1862.925455};
  for (int k = 3; k <= 4; ++k) {
    const int at = find_prefix(r, "    " + std::to_string(k) + "  CONSTR: ", added);
    ASSERT_GE(at, 0);
    const auto f = fields(r[static_cast<std::size_t>(at)]);
    ASSERT_GE(f.size(), 5u);
    EXPECT_NEAR(std::stod(f[3]), tied[k - 3], 0.002);
  }
  // The halves as two groups with nothing shared (lm_elliptical_reference.py
  // means-robust hs9_odd.dat hs9_even.dat: each group's own kappa, fit and
  // middle matrix, the blocks side by side): the 16 carried candidates and
  // the first five steps (step 6 ties 1,V3,V999 with 1,V1,F1, equivalent
  // models).
  const auto h = run_case(equal_means_halves_job("ERLS,ROBUST"), {"hs9_odd.dat", "hs9_even.dat"});
  int from = -1;
  expect_robust_test(
      h,
      {{82.906275, 6.974618},
       {678.005494, -38.834149},
       {6.212640, -0.352052},
       {95.348576, 1.487824},
       {138.139148, -2.974639},
       {5.378641, -0.064883},
       {92.784534, 0.290802},
       {139.734764, -0.591680},
       {165.724061, 13.935275},
       {462.851151, -27.683939},
       {9.535252, -0.452407},
       {94.307017, 1.461510},
       {142.580220, -3.281447},
       {9.486863, -0.087757},
       {94.197966, 0.284077},
       {142.659581, -0.638329}},
      {{2, 678.005494}, {10, 1140.856645}, {4, 1335.874493}, {9, 1523.211990}, {12, 1713.423225}}, from);
  // Under (E1,E1)-(E2,E2)=0 (means-robust-tied: the tied ERLS fit, T
  // 514.691523 on 5 df): the tie's robust test first, then the eight
  // carried candidates with it kept, the first four steps (step 5 ties
  // V1,V999 with V1,F1).
  const auto t =
      run_case(with_section(equal_means_job("ERLS,ROBUST"), "/LMTEST", "/CONSTRAINTS\n (E1,E1)-(E2,E2)=0;\n"),
               {"hs9.dat"});
  EXPECT_GE(find_trimmed(t, "  CHI-SQUARE =      514.692 BASED ON       5 DEGREES OF FREEDOM"), 0);
  int tied_from = -1;
  expect_robust_test(t,
                     {{15.622962, -1.041653},
                      {513.234742, 20.207409},
                      {834.218260, -24.243492},
                      {34.293468, -0.614094},
                      {221.475569, 1.560602},
                      {285.275682, -3.314355},
                      {34.220895, -0.116558},
                      {221.509881, 0.296588},
                      {285.698635, -0.630314}},
                     {{3, 834.218260}, {2, 1399.332210}, {1, 1924.067040}, {5, 2391.612634}}, tied_from);
}

// The equal-means model by EGLS,ROBUST and ELS,ROBUST, one group and the
// hs9 halves as two groups with nothing shared: the central function's
// elliptical weight, blockdiag(c1 W_m(X) - c2 a a', c1 X) with X = S^-1 or
// I, and Gamma's means block the sample covariances, as the estimation's
// robust statistics take them (lm_elliptical_reference.py means-robust
// gls|ls [hs9_odd.dat hs9_even.dat]: its own fit of each method's function
// and group, its own middle matrix of the data's moments). The robust
// statistics equal GLS's and LS's (lm_means_robust_reference.py: the trace
// term vanishes along these candidates at the estimates); the model's
// covariances in Gamma's means block would give V3,V999 2571.894 by EGLS.
// Under (E1,E1)-(E2,E2)=0 (means-robust-tied gls|ls: the tied fit; EGLS
// T 2854.302 on 5 df) the tie's robust test comes first, then the carried
// candidates with it kept. Steps 0 are exact ties between equivalent
// models: only their cumulative statistics.
TEST_F(LmWald, RobustTestOfAMeanStructureAfterEglsAndEls) {
  const struct {
    const char* name;
    bool halves, tied;
    std::vector<ConstraintRow> rows;
    std::vector<std::pair<int, double>> steps;
  } cases[] = {{"EGLS",
                false,
                false,
                {{385.918695, 1.281277},
                 {1432.388946, 2.693637},
                 {2689.551025, -3.228884},
                 {366.312169, 0.272776},
                 {1364.933307, 0.579452},
                 {2562.705317, -0.692910}},
                {{3, 2689.551025}, {0, 2895.737998}}},
               {"ELS",
                false,
                false,
                {{3.558772, 0.119605},
                 {139.349081, 0.923679},
                 {1264.756660, 2.575720},
                 {2808.158184, -4.374804},
                 {130.570551, 0.194425},
                 {1182.889438, 0.548048},
                 {2617.591310, -0.924963}},
                {{4, 2808.158184}, {7, 2965.029079}, {0, 3018.870558}, {0, 3076.113733}}},
               {"EGLS",
                true,
                false,
                {{139.598197, 1.061366},
                 {615.457193, 2.504298},
                 {1177.425393, -3.120766},
                 {134.137640, 0.228430},
                 {576.747058, 0.530148},
                 {1114.908859, -0.665572},
                 {260.618566, 1.533770},
                 {838.099981, 2.906885},
                 {1529.124270, -3.336982},
                 {245.037417, 0.323182},
                 {813.037604, 0.635102},
                 {1467.116101, -0.719749}},
                {{9, 1529.124270}, {3, 2706.549662}, {0, 2825.872646}, {5, 2931.838584}}},
               {"ELS",
                true,
                false,
                {{61.030935, 0.866112},
                 {635.467307, 2.503464},
                 {1256.375545, -3.874109},
                 {57.309948, 0.180436},
                 {578.250585, 0.513882},
                 {1154.358140, -0.800038},
                 {78.103775, 0.981101},
                 {622.937923, 2.646528},
                 {1567.170681, -4.975341},
                 {73.467910, 0.209459},
                 {596.474607, 0.581209},
                 {1483.060639, -1.077010}},
                {{9, 1567.170681}, {3, 2823.546226}, {12, 2913.050185}, {6, 2980.289917}, {7, 3008.745458}}},
               {"EGLS",
                false,
                true,
                {{0.890653, -0.120424},
                 {4.583176, 0.157312},
                 {385.918695, 1.281277},
                 {1432.388946, 2.693637},
                 {2689.551025, -3.228884},
                 {363.933589, 0.271900},
                 {1375.894812, 0.583075},
                 {2560.979749, -0.692493}},
                {{5, 2689.551025}, {6, 2897.561228}, {2, 3047.414365}, {7, 3087.057830}, {3, 3093.944177}}},
               {"ELS",
                false,
                true,
                {{0.021341, -0.012309},
                 {3.558772, 0.119605},
                 {139.349081, 0.923679},
                 {1264.756660, 2.575720},
                 {2808.158184, -4.374804},
                 {121.721476, 0.181699},
                 {1113.547332, 0.515522},
                 {2617.591310, -0.924963}},
                {{5, 2808.158184}, {8, 2965.029079}, {3, 3018.870558}, {2, 3076.113733}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.halves ? " halves" : "") + (c.tied ? " tied" : ""));
    const std::string method = std::string(c.name) + ",ROBUST";
    std::string job = equal_means_job(method);
    if (c.tied) job = with_section(job, "/LMTEST", "/CONSTRAINTS\n (E1,E1)-(E2,E2)=0;\n");
    const auto l = c.halves ? run_case(equal_means_halves_job(method), {"hs9_odd.dat", "hs9_even.dat"})
                            : run_case(job, {"hs9.dat"});
    if (c.tied && c.name == std::string("EGLS")) {
      EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =     2854.302 BASED ON       5 DEGREES OF FREEDOM"), 0);
    }
    int added = -1;
    expect_robust_test(l, c.rows, {}, added);
    ASSERT_GE(added, 0);
    int at = added;
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const std::string step = " " + width4(static_cast<int>(k) + 1) + "  CONSTR: ";
      at = find_prefix(l, c.steps[k].first > 0 ? step + width4(c.steps[k].first) : step, at + 1);
      ASSERT_GE(at, 0);
      const auto f = fields(l[static_cast<std::size_t>(at)]);
      ASSERT_GE(f.size(), 5u);
      EXPECT_NEAR(std::stod(f[3]), c.steps[k].second, 0.002);
      EXPECT_EQ(f[4], std::to_string(k + 1));
    }
  }
}

// hs9 by ML,ROBUST as a correlation structure: the same seven loadings
// are carried (their normal-theory tests are the covariance model's), but
// the middle matrix is the covariance of the sample correlations. Expected
// values: lm_correlation_robust_reference.py (plain python from hs9.dat at
// the reference's standardized solution: Gamma of the correlations from
// the standardised fourth moments of divisor N, W the inverse of their
// normal-theory covariance at the model correlations; its conditional
// gradients reproduce the reference's mi with n = 300 for all 18
// loadings). The covariance structure's robust values (above) differ by up
// to 0.25, so the test fails with the covariances' Gamma.
TEST_F(LmWald, RobustTestOfACorrelationStructure) {
  const auto l = run_case(robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;"), {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0) << ::testing::PrintToString(l);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GE(added, 0);
  const std::vector<std::string> pairs = {"  V1,F2  ", "  V3,F2  ", "  V5,F1  ", "  V7,F1  ",
                                          "  V8,F1  ", "  V9,F1  ", "  V9,F2  "};
  expect_carried_list(l, added, pairs);
  expect_constraint_rows(l, added,
                         {{6.990316, 0.234363},
                          {10.773025, -0.281240},
                          {6.891181, -0.136198},
                          {19.525300, -0.366882},
                          {3.627408, -0.158680},
                          {26.228834, 0.372399},
                          {4.155218, 0.118179}});
  expect_constraint_steps(l, added, {{6, 26.228835}, {2, 38.709527}, {3, 46.636339}, {4, 53.379105}});
}

// hs9_cfa_mlmiss's model on hs9_miss7.dat under MISSING=PAIR (which adds
// ROBUST) by ERLS, EGLS and ELS with KAPPA=0.1, the error covariances
// tested: the elliptical function's gradient and information of the
// pairwise covariances, the robust test's middle matrix from their Gamma
// in the elliptical weight. Expected values:
// lm_elliptical_pairwise_reference.py ERLS|EGLS|ELS (plain python:
// pairwise_robust_reference.py's moments, Gamma and Browne's fit; g =
// Delta'W e and H = Delta'W Delta of the widened model, each candidate's
// n g_c^2 over its information conditional on the model, n = 300; the
// significant ones held by unit rows, V = P (W Delta)' Gamma (W Delta)
// P'). ERLS's steps after the tenth stand on a near-singular V (the
// reference's eleventh adds 33.2; the run stops), as ML's do. With
// "means" the intercepts' model, those of V3 and V6 and
// of V8 and V9 equal: the central weight over the covariances and the
// available-case means (after ERLS g and H of the augmented moments' fit,
// the middle matrix in the central weight of Sigma^-1; its thirteenth
// step stands on a near-singular V, the run stops at twelve),
// the equalities held in the candidates' tests and
// released robustly (CONSTR 1 and 2 of the robust test, as the first
// table's), Gamma with the means' blocks. The test was refused ("THE
// LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL OR KURTOSIS THEORY"). With
// SE=OBSERVED (the script with "observed"): the information c1 times half
// the Hessian of the method's part of the function over the widened model
// less c2 t t', the middle matrix as before; after ERLS and EGLS E8,E7's
// conditional information is not positive (the script's -11.01 and
// -13.63), so its test is 0; of the intercepts' model after EGLS and ELS
// the same with the means' part d'A d in the Hessian, after ERLS the
// Hessian of the ML function of the augmented moments less c2 t t' of
// their trace term (E8,E7's information -10.56 in the script's
// chi-square; all thirteen steps stand). That last test was refused
// ("THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL OR KURTOSIS THEORY").
TEST_F(LmWald, EllipticalTestOfPairwisePresentData) {
  const struct {
    const char* method;
    bool means, observed;
    std::vector<LmExpectedRow> normal;  // chi-square and change; standardized not checked
    std::vector<ConstraintRow> robust;
    std::vector<std::pair<int, double>> steps;
  } cases[] = {
      {"ERLS",
       false,
       false,
       {{"E8,E7", 27.607528, 0.517078, 0},
        {"E9,E8", 11.022538, -0.399656, 0},
        {"E3,E2", 7.978771, 0.218889, 0},
        {"E2,E1", 3.550117, -0.188840, 0}},
       {{5.972478, 0.163849},
        {5.219861, -0.102225},
        {4.335150, -0.179351},
        {2.982639, -0.083599},
        {9.644547, -0.221059},
        {4.823787, 0.090319},
        {3.564217, -0.066108},
        {19.998848, 0.374571},
        {5.785053, 0.121898},
        {4.153552, -0.161947},
        {10.690270, -0.387609}},
       {{8, 19.998848},
        {5, 28.280479},
        {2, 34.107005},
        {1, 38.718316},
        {6, 42.268683},
        {4, 45.961941},
        {3, 49.818810},
        {7, 52.867242},
        {9, 55.849752},
        {11, 55.895784}}},
      {"EGLS",
       false,
       false,
       {{"E8,E7", 19.365677, 0.461788, 0},
        {"E9,E8", 7.929457, -0.273475, 0},
        {"E3,E2", 4.275340, 0.146857, 0}},
       {{4.038377, 0.138717}, {4.811711, -0.091436}, {5.210789, -0.172011}},
       {{9, 20.428082}, {5, 28.698990}, {1, 34.645201}, {2, 41.667777}, {6, 46.443865}, {10, 50.685987}}},
      {"ELS",
       false,
       false,
       {{"E8,E7", 22.253544, 0.373658, 0},
        {"E9,E8", 8.810393, -0.395444, 0},
        {"E3,E2", 9.020771, 0.218787, 0}},
       {{5.769931, 0.139942}, {12.107692, -0.262248}, {7.047455, -0.195726}},
       {{5, 19.699609},
        {2, 35.379866},
        {4, 41.593003},
        {1, 45.824268},
        {3, 48.464141},
        {7, 49.983627},
        {6, 50.184545}}},
      {"ERLS",
       true,
       false,
       {{"E8,E7", 27.358065, 0.522353, 0},
        {"E9,E8", 11.144483, -0.400365, 0},
        {"E7,E2", 7.873566, -0.180526, 0}},
       {{0.628336, 0.068573}, {4.667624, 0.133640}, {6.004100, 0.164538}, {5.200595, -0.102167}},
       {{10, 20.104342},
        {7, 28.392736},
        {4, 34.210448},
        {3, 38.847037},
        {8, 42.389341},
        {6, 46.130211},
        {5, 50.000183},
        {2, 53.944021},
        {9, 57.251260},
        {11, 60.528169},
        {1, 60.725649},
        {13, 60.938853}}},
      {"EGLS",
       true,
       false,
       {{"E8,E7", 19.365677, 0.461788, 0},
        {"E7,E1", 8.169031, -0.152704, 0},
        {"E5,E3", 6.151261, -0.116891, 0}},
       {{0.936087, 0.086555}, {4.952677, 0.142113}, {4.038377, 0.138717}, {4.811711, -0.091436}},
       {{11, 20.428082},
        {7, 28.698990},
        {3, 34.645201},
        {4, 41.667777},
        {8, 46.443865},
        {12, 50.685987},
        {6, 55.340061},
        {5, 59.048554},
        {2, 62.291209},
        {10, 65.019187}}},
      {"ELS",
       true,
       false,
       {{"E8,E7", 22.253544, 0.373658, 0},
        {"E7,E2", 12.628231, -0.224639, 0},
        {"E5,E3", 10.443248, -0.226197, 0}},
       {{0.636105, 0.071939}, {4.676064, 0.253464}, {5.769931, 0.139942}},
       {{7, 19.699609},
        {4, 35.379866},
        {6, 41.593003},
        {3, 45.824268},
        {2, 49.043597},
        {5, 52.120447},
        {9, 53.158444},
        {8, 53.471556},
        {1, 53.501740}}},
      {"ERLS",
       false,
       true,
       {{"E9,E8", 11.251171, -0.407946, 0},
        {"E7,E2", 9.418381, -0.215875, 0},
        {"E3,E2", 8.630700, 0.236774, 0},
        {"E8,E7", 0.0, 0.0, 0}},
       {{6.094196, 0.167188}, {5.705003, -0.111726}, {3.131119, 0.195445}},
       {{6, 10.710985},
        {9, 19.080655},
        {5, 30.152091},
        {7, 37.756131},
        {10, 44.224425},
        {1, 50.964092},
        {4, 56.432957},
        {11, 59.105258},
        {8, 62.673143}}},
      {"EGLS",
       false,
       true,
       {{"E7,E1", 8.030466, -0.150114, 0}, {"E5,E3", 6.151777, -0.116900, 0}, {"E8,E7", 0.0, 0.0, 0}},
       {{3.589602, 0.123302}, {4.848649, -0.092138}, {1.810165, 0.135879}},
       {{7, 7.709882},
        {6, 13.968655},
        {5, 20.904318},
        {10, 28.413088},
        {1, 34.098779},
        {3, 36.577720},
        {2, 39.144912},
        {9, 40.846745},
        {11, 43.055887}}},
      {"ELS",
       false,
       true,
       {{"E8,E7", 29.862453, 0.501419, 0},
        {"E7,E2", 12.473473, -0.221887, 0},
        {"E5,E3", 10.004446, -0.216692, 0}},
       {{5.354381, 0.129864}, {11.076127, -0.239904}, {6.441692, -0.178903}},
       {{5, 12.621174},
        {2, 26.610018},
        {4, 34.061616},
        {6, 39.282501},
        {1, 42.821077},
        {7, 44.363542},
        {3, 44.782777}}},
      {"ERLS",
       true,
       true,
       {{"E9,E8", 11.591335, -0.416418, 0},
        {"E7,E2", 9.417920, -0.215935, 0},
        {"E3,E2", 8.688406, 0.238099, 0},
        {"E8,E7", 0.0, 0.0, 0}},
       {{0.634631, 0.069260}, {4.594945, 0.131559}, {6.178545, 0.169318}, {5.677077, -0.111528}},
       {{8, 10.692517},
        {7, 18.862630},
        {11, 29.537459},
        {9, 37.198386},
        {3, 43.092453},
        {12, 49.715792},
        {6, 55.164670},
        {2, 59.556448},
        {10, 62.976648},
        {13, 66.752756},
        {4, 69.753595},
        {1, 70.815017},
        {5, 70.817755}}},
      {"EGLS",
       true,
       true,
       {{"E7,E1", 8.030466, -0.150114, 0}, {"E6,E4", 7.140052, -0.235697, 0}, {"E8,E7", 0.0, 0.0, 0}},
       {{0.936087, 0.086555}, {4.952677, 0.142113}, {3.589602, 0.123302}},
       {{9, 7.709882},
        {8, 13.968655},
        {7, 20.904318},
        {12, 28.413088},
        {3, 34.098779},
        {2, 39.004872},
        {6, 42.184367},
        {11, 45.364833},
        {4, 47.846743}}},
      {"ELS",
       true,
       true,
       {{"E8,E7", 29.862453, 0.501419, 0},
        {"E7,E2", 12.473473, -0.221887, 0},
        {"E6,E4", 2.430822, -0.184695, 0}},
       {{0.636105, 0.071939}, {4.676064, 0.253464}, {5.354381, 0.129864}},
       {{7, 12.621174},
        {4, 26.610018},
        {6, 34.061616},
        {8, 39.282501},
        {2, 43.242066},
        {3, 46.881320},
        {9, 48.975393},
        {5, 49.427021},
        {1, 49.517527}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : "") + (c.observed ? " observed" : ""));
    std::string job = slurp(kReference + "hs9_cfa_mlmiss.zav");
    job.replace(job.find("MISSING=ML;"), 11,
                c.observed ? "MISSING=PAIR; KAPPA=0.1; SE=OBSERVED;" : "MISSING=PAIR; KAPPA=0.1;");
    job.replace(job.find("METHOD=ML;"), 10, std::string("METHOD=") + c.method + ";");
    if (c.means) {
      job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=MOMENT;");
      for (std::size_t at = job.find(" = *F"); at != std::string::npos; at = job.find(" = *F", at + 10))
        job.replace(at, 5, " = *V999 + *F");
      job =
          with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V3,V999) = (V6,V999);\n (V8,V999) = (V9,V999);\n");
    }
    const auto l = run_case(with_section(job, "/TECHNICAL", "/LMTEST\n SET=PEE;\n"), {"hs9_miss7.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_normal_rows(l, c.normal, false);
    int added = -1;
    expect_robust_test(l, c.robust, c.steps, added);
  }
}

// The intercepts' model of EllipticalTestOfPairwisePresentData by ERLS in
// hs9_miss7.dat's odd- and even-numbered cases as two groups with nothing
// shared, with the expected and the observed information: each group's
// tests its own half's (lm_elliptical_pairwise_reference.py ERLS means
// [observed] halves: the one-group script on each half, n_g = N_g - 1),
// the robust test's constraints numbered as printed (the groups'
// equalities group after group, then their candidates), its steps over
// both groups (V block diagonal, each group's V / n_g). The test was
// refused ("THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL OR KURTOSIS
// THEORY").
TEST_F(LmWald, EllipticalTestOfPairwisePresentMeansInGroups) {
  const struct {
    bool observed;
    std::vector<LmGroupChange> normal;
    std::vector<ConstraintRow> robust;
    std::vector<std::pair<int, double>> steps;
  } cases[] = {
      {false,
       {{1, "E6,E4", 16.953890, -0.548062},
        {1, "E8,E7", 14.424450, 0.573612},
        {2, "E7,E1", 10.872385, -0.252307},
        {2, "E9,E8", 9.261765, -0.620037}},
       {{0.364640, 0.078439},
        {2.013477, 0.126106},
        {0.271241, 0.060212},
        {2.679252, 0.143747},
        {4.327924, 0.224464}},
       {{9, 13.872829},
        {13, 27.750364},
        {19, 39.447404},
        {5, 46.898019},
        {14, 52.900057},
        {7, 57.563670},
        {12, 62.449321},
        {16, 66.381823},
        {18, 70.418768},
        {17, 72.964386},
        {4, 75.173287},
        {10, 76.710755},
        {11, 78.020203},
        {3, 78.991244},
        {2, 79.776489},
        {8, 80.483436},
        {1, 80.546109},
        {15, 80.559621},
        {6, 80.562433}}},
      {true,
       {{1, "E6,E4", 122.481268, -3.959404},
        {1, "E5,E4", 90.304214, 5.371807},
        {2, "E7,E1", 19.158817, -0.444603},
        {2, "E8,E7", 0.0, 0.0}},
       {{0.366990, 0.078945},
        {1.854215, 0.116131},
        {0.272686, 0.060533},
        {2.853207, 0.153080},
        {3.915007, 0.203049}},
       {{19, 13.717246}, {9, 25.477658},  {15, 35.904544}, {17, 43.015742}, {16, 49.528877},
        {14, 55.601995}, {11, 61.739121}, {7, 67.537026},  {18, 73.180359}, {13, 78.787280},
        {4, 82.738354},  {20, 86.621238}, {5, 88.785910},  {10, 90.132330}, {6, 91.759641},
        {3, 92.862489},  {1, 93.435306},  {2, 93.954149},  {8, 94.172381},  {12, 94.181588}}},
  };
  write_miss7_halves();
  const std::string tail = "/LMTEST\n SET=PEE;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.observed ? "observed" : "expected");
    auto half = [&](const std::string& data, int cases, const std::string& groups) {
      std::string job = slurp(kCases + "lm_elliptical_pairwise_means_erls.zav");
      job = job.substr(0, job.find("/LMTEST"));
      job.replace(job.find("'hs9_miss7.dat'; VARIABLES=9; CASES=301;"), 40,
                  "'" + data + "'; VARIABLES=9; CASES=" + std::to_string(cases) + ";");
      job.replace(job.find("KAPPA=0.1;"), 10,
                  std::string("KAPPA=0.1;") + (c.observed ? " SE=OBSERVED;" : "") + groups);
      return job;
    };
    const auto l = run_job(half("hs9_miss7_odd.dat", 151, " GROUPS=2;") + "/END\n" +
                           half("hs9_miss7_even.dat", 150, "") + tail);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_group_chi_change(univariate_rows(l, 0), c.normal);
    int added = -1;
    expect_robust_test(l, c.robust, c.steps, added);
  }
}

// ML with means on V1-V4 of hs9.dat (V1 = F1 + E1, the other loadings
// free, F1 = *V999 + D1; 5 df), the error covariances tested. With
// SE=EXACTOBS the information is the estimation's exact observed one over
// the widened model, Delta' (d2F / dm dm') Delta in the moments m; with
// SE=OBSERVED the Hessian of F, which the loadings' curvature makes
// differ. Expected values: lm_exact_reference.py (plain python: its own
// scoring fit, T 56.613121; F's second derivatives in the four means and
// ten covariances and Delta by central differences, and F's Hessian in
// the parameters; each candidate's n/2 g_c^2 over its information
// conditional on the model, n = 300). The hs9 halves as two groups with
// nothing shared: each group's tests its own file's (the script on
// hs9_odd.dat and hs9_even.dat, n_g - 1 in n's place; T 34.327861 +
// 26.880155). Under MISSING=ML, V1, V5 and V9 of hs9_miss7.dat with the
// loadings fixed at 1 (exact_information_reference.py's model), the
// loadings and error covariances tested: the exact information of the
// observed-data likelihood's moments over the patterns (the script with
// "missing": -2 ln L / N in the moments, its score test n = N); with
// SE=OBSERVED its Hessian, which differs along the loadings alone (the
// covariances enter linearly). Its odd- and even-numbered cases as two
// groups with nothing shared: each group's tests its own half's (the
// script with "missing odd|even"). The test with SE=EXACTOBS was refused
// ("THE LAGRANGE MULTIPLIER TEST WITH OBSERVED INFORMATION").
TEST_F(LmWald, ExactObservedInformationOfAMeanStructure) {
  const struct {
    const char* option;
    std::vector<LmExpectedRow> rows;  // chi-square and change; standardized not checked
  } cases[] = {
      {"SE=EXACTOBS;",
       {{"E2,E1", 38.541319, -0.934990, 0},
        {"E3,E1", 25.543464, 0.353085, 0},
        {"E3,E2", 1.521469, 0.089365, 0},
        {"E4,E1", 16.325225, 0.286207, 0},
        {"E4,E2", 9.179624, -0.265541, 0},
        {"E4,E3", 0.110014, -0.022733, 0}}},
      {"SE=OBSERVED;",
       {{"E2,E1", 38.481543, -0.933540, 0},
        {"E3,E1", 25.575544, 0.353529, 0},
        {"E3,E2", 1.524914, 0.089567, 0},
        {"E4,E1", 16.333185, 0.286347, 0},
        {"E4,E2", 9.171811, -0.265315, 0},
        {"E4,E3", 0.110105, -0.022752, 0}}},
  };
  auto group = [](const std::string& data, int cases, const std::string& options) {
    return "/TITLE\n one factor with means\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=9; CASES=" + std::to_string(cases) + "; MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=ML; " +
           options +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
           " F1 = *V999 + D1;\n/VARIANCES\n D1 = *; E1 TO E4 = *;\n";
  };
  const std::string tail = "/LMTEST\n SET=PEE;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const auto l = run_case(group("hs9.dat", 301, c.option) + tail, {"hs9.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       56.613 BASED ON       5 DEGREES OF FREEDOM"), 0);
    expect_normal_rows(l, c.rows, false);
  }
  const auto l = run_case(group("hs9_odd.dat", 151, "SE=EXACTOBS; GROUPS=2;") + "/END\n" +
                              group("hs9_even.dat", 150, "SE=EXACTOBS;") + tail,
                          {"hs9_odd.dat", "hs9_even.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       61.208 BASED ON      10 DEGREES OF FREEDOM"), 0);
  expect_group_chi_change(univariate_rows(l, 0), {{1, "E2,E1", 12.439693, -0.764471},
                                                  {1, "E4,E2", 16.629394, -0.643090},
                                                  {1, "E4,E3", 0.510933, -0.077063},
                                                  {2, "E2,E1", 34.189647, -1.280490},
                                                  {2, "E4,E1", 4.946673, 0.215505},
                                                  {2, "E4,E3", 0.068938, 0.022943}});
  const decltype(cases) incomplete = {
      {"SE=EXACTOBS;",
       {{"V1,F1", 3.069087, -0.031423, 0},
        {"V5,F1", 150.592829, -0.306302, 0},
        {"V9,F1", 133.959969, 0.227314, 0},
        {"E5,E1", 5.849400, 0.266490, 0},
        {"E9,E1", 1.986958, 0.148246, 0},
        {"E9,E5", 21.553723, -0.609674, 0}}},
      {"SE=OBSERVED;",
       {{"V1,F1", 3.149336, -0.032244, 0},
        {"V5,F1", 167.185981, -0.340053, 0},
        {"V9,F1", 117.317204, 0.199073, 0}}},
  };
  for (const auto& c : incomplete) {
    SCOPED_TRACE(std::string("MISSING=ML ") + c.option);
    const std::string job =
        "/TITLE\n equal means\n/SPECIFICATIONS\n DATA='hs9_miss7.dat'; VARIABLES=9; CASES=301;"
        " MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=ML; MISSING=ML; " +
        std::string(c.option) +
        "\n/EQUATIONS\n V1 = F1 + E1;\n V5 = F1 + E5;\n V9 = F1 + E9;\n F1 = *V999 + D1;\n"
        "/VARIANCES\n D1 = *; E1 = *; E5 = *; E9 = *;\n" +
        tail;
    const auto out = run_case(job, {"hs9_miss7.dat"});
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_normal_rows(out, c.rows, false);
  }
  write_miss7_halves();
  auto half = [&](const std::string& data, int cases, const std::string& groups) {
    return "/TITLE\n equal means\n/SPECIFICATIONS\n DATA='" + data +
           "'; VARIABLES=9; CASES=" + std::to_string(cases) +
           "; MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=ML; MISSING=ML; SE=EXACTOBS;" + groups +
           "\n/EQUATIONS\n V1 = F1 + E1;\n V5 = F1 + E5;\n V9 = F1 + E9;\n F1 = *V999 + D1;\n"
           "/VARIANCES\n D1 = *; E1 = *; E5 = *; E9 = *;\n";
  };
  const auto halves = univariate_rows(run_job(half("hs9_miss7_odd.dat", 151, " GROUPS=2;") + "/END\n" +
                                              half("hs9_miss7_even.dat", 150, "") + tail),
                                      0);
  expect_group_chi_change(halves, {{1, "V5,F1", 74.386129, -0.325661},
                                   {1, "E9,E5", 10.521340, -0.638366},
                                   {1, "E5,E1", 1.601620, 0.224094},
                                   {2, "V5,F1", 78.138220, -0.288036},
                                   {2, "V1,F1", 0.422541, -0.015983},
                                   {2, "E9,E1", 0.271982, 0.074311}});
}

// hs9 by ML and AGLS as a correlation structure: the test after the AGLS
// pass takes the gradient and information of its function, the residual
// correlations weighted by the inverse of the covariance of the sample
// correlations (the estimation's weight), the variances' moments out.
// Expected values: lm_agls_correlation_reference.py (plain python: its own
// AGLS fit of hs9.dat's correlations, agls_correlation_reference.py's T =
// 88.555754 on 24 df; g = Delta' Gamma^-1 e and I = Delta' Gamma^-1 Delta
// over the 36 correlations, each cross loading's n g_c^2 over its
// information conditional on the model's parameters, n = 300, its change
// g_c over that information, the stepwise test over the significant
// ones). Its standardized changes are the changes (unit variances); the
// factors' fixed variances print 0. The test was refused ("THE LAGRANGE
// MULTIPLIER TEST FOR THIS METHOD").
TEST_F(LmWald, AglsTestOfACorrelationStructure) {
  std::string job = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;");
  job.replace(job.find("METHOD=ML,ROBUST;"), 17, "METHOD=ML,AGLS;");
  const auto l = run_case(job, {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  expect_one_group(
      l,
      {{"V1,F2", 9.811867, 0.291525, 0.291525},
       {"V1,F3", 0.279906, -0.070138, -0.070138},
       {"V2,F2", 0.756865, 0.071813, 0.071813},
       {"V2,F3", 0.677114, -0.067951, -0.067951},
       {"V3,F2", 11.734571, -0.245559, -0.245559},
       {"V3,F3", 1.441833, 0.131294, 0.131294},
       {"V4,F1", 2.125753, 0.080566, 0.080566},
       {"V4,F3", 0.236603, -0.019451, -0.019451},
       {"V5,F1", 6.567868, -0.129231, -0.129231},
       {"V5,F3", 0.269232, -0.021858, -0.021858},
       {"V6,F1", 1.522414, 0.064566, 0.064566},
       {"V6,F3", 0.930553, 0.037501, 0.037501},
       {"V7,F1", 20.009426, -0.438263, -0.438263},
       {"V7,F2", 0.000481, -0.001229, -0.001229},
       {"V8,F1", 0.380149, -0.071317, -0.071317},
       {"V8,F2", 5.322748, -0.127832, -0.127832},
       {"V9,F1", 35.676690, 0.826488, 0.826488},
       {"V9,F2", 7.216911, 0.177464, 0.177464}},
      {{"V9,F1", 35.676690, 35.676690}, {"V3,F2", 43.636769, 7.960079}, {"V5,F1", 52.346866, 8.710098}});
}

// hs9 as a correlation structure with means (ANALYSIS=CM), every test with
// a free intercept, by ML,AGLS: the test after the AGLS pass takes its
// function, the residual correlations and means weighted by the inverse
// of their joint covariance (the correlations' rows against the means from
// the third moments), the constant's own variance out (it would move the
// raw moments the correlations are taken from). With the intercepts free
// the means drop out and the test is the correlations' own
// (AglsTestOfACorrelationStructure's values; V9,F1 36.878 with the
// constant's variance swept). With the intercepts of V8 and V9 equal:
// lm_agls_correlation_means_reference.py (plain python: its own AGLS fit of
// the 36 correlations and 9 means, T 91.355765 on 25 df, mu8 = mu9
// 5.408894; each cross loading's n g_c^2 over its information conditional
// on the model's 20 parameters, n = 300; releasing the constraint frees
// mu9). The factors' means beside the free intercepts are not identified
// (0); DERIV's raw columns of them, which keep the means' products, gave
// F1,V999 2.535 there. The test was refused ("THE LAGRANGE MULTIPLIER TEST
// FOR THIS ANALYSIS").
TEST_F(LmWald, AglsTestOfACorrelationStructureWithMeans) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=CM;");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML,AGLS;");
  for (std::size_t at = job.find(" = *F"); at != std::string::npos; at = job.find(" = *F", at + 10))
    job.replace(at, 5, " = *V999 + *F");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  {
    SCOPED_TRACE("free intercepts");
    const auto l = run_case(job, {"hs9.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       88.556 BASED ON      24 DEGREES OF FREEDOM"), 0);
    expect_one_group(
        l,
        {{"V1,F2", 9.811867, 0.291525, 0.291525},
         {"V3,F2", 11.734571, -0.245559, -0.245559},
         {"V5,F1", 6.567868, -0.129231, -0.129231},
         {"V7,F1", 20.009426, -0.438263, -0.438263},
         {"V9,F1", 35.676690, 0.826488, 0.826488},
         {"F1,V999", 0.0, 0.0, 0.0}},
        {{"V9,F1", 35.676690, 35.676690}, {"V3,F2", 43.636769, 7.960079}, {"V5,F1", 52.346866, 8.710098}},
        24);
  }
  SCOPED_TRACE("V8 and V9 with equal intercepts");
  const auto l =
      run_case(with_section(job, "/LMTEST", "/CONSTRAINTS\n (V8,V999)-(V9,V999)=0;\n"), {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       91.356 BASED ON      25 DEGREES OF FREEDOM"), 0);
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  expect_released_constraints(l, t, {{2.755858, 0.094637}});
  expect_one_group(l,
                   {{"V1,F2", 10.468028, 0.313507, 0.313507},
                    {"V2,F3", 0.816171, -0.071591, -0.071591},
                    {"V3,F2", 11.805487, -0.250245, -0.250245},
                    {"V4,F1", 2.746676, 0.094176, 0.094176},
                    {"V5,F1", 7.291035, -0.138979, -0.138979},
                    {"V6,F3", 0.933914, 0.037755, 0.037755},
                    {"V7,F1", 19.421765, -0.418292, -0.418292},
                    {"V8,F2", 3.815534, -0.106723, -0.106723},
                    {"V9,F1", 30.926317, 0.723408, 0.723408},
                    {"V9,F2", 6.170028, 0.163027, 0.163027},
                    {"F1,V999", 0.0, 0.0, 0.0},
                    {"F2,V999", 0.0, 0.0, 0.0}},
                   {{"V9,F1", 30.926317, 30.926317},
                    {"V3,F2", 39.073360, 8.147044},
                    {"V5,F1", 48.625353, 9.551993},
                    {"V7,F1", 52.637469, 4.012116}},
                   24);
  // F3's mean moves V7 to V9 by their loadings: beside their intercepts,
  // mu8 = mu9, it frees the difference of V8's and V9's means, as releasing
  // the constraint does.
  const auto rows = lm_rows(l);
  ASSERT_EQ(rows.count("F3,V999"), 1u);
  EXPECT_TRUE(agrees3(rows.at("F3,V999").chi, 2.755858));
}

// The hs9 job of AglsTestOfACorrelationStructureWithMeans (ANALYSIS=CM,
// every test with a free intercept, those of V8 and V9 equal) by `method`.
std::string correlation_means_job(const std::string& method) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=CM;");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=" + method + ";");
  for (std::size_t at = job.find(" = *F"); at != std::string::npos; at = job.find(" = *F", at + 10))
    job.replace(at, 5, " = *V999 + *F");
  return with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V8,V999)-(V9,V999)=0;\n/LMTEST\n PVAL=0.05;\n");
}

// One group's rows (chi-square and change) of the ordered table after
// line `from`.
void expect_chi_change(const std::vector<std::string>& l, int from, const std::vector<LmGroupChange>& rows) {
  const auto got = lm_rows(l, from);
  for (const LmGroupChange& e : rows) {
    SCOPED_TRACE(e.pair);
    ASSERT_EQ(got.count(e.pair), 1u) << ::testing::PrintToString(l);
    EXPECT_TRUE(agrees3(got.at(e.pair).chi, e.chi));
    EXPECT_TRUE(agrees3(got.at(e.pair).change, e.change));
  }
}

// The same model by ML, GLS and LS, with ROBUST also the robust test: the
// test takes the estimation's function of the central correlations and
// the means (its gradient and information, the correlations' correction
// for the unit diagonal), with the central derivatives of the candidates
// (F3's mean among them at 0: DERIV's raw columns of it keep its products
// with the other means), and the constant's own variance out. Reference:
// lm_agls_correlation_means_reference.py ml|gls|ls (plain python: its own
// Gauss-Newton fit of F = 1/2 tr[((P - R) W)^2] + d'W d - c'C c over the 36
// correlations and 9 means, W = P^-1 (ML), R^-1 (GLS) or I (LS), and the
// gradient and Gauss-Newton matrix over the model's 20 parameters and
// the candidates; each candidate's (N - 1)/2 g_c^2 / H_cc conditional on
// the model, the stepwise test over those significant alone; the LS
// constraint's test takes its multiplier's sandwich covariance with the
// normal-theory middle, 7.343490, where F3's mean alone gives 3.509199).
// A robust run prints the constraints' robust test alone. ROBUST
// (ml-robust ...): the middle J Gamma J' of the gradient's derivatives J
// in the residual correlations and means, Gamma their joint covariance
// (the correlations' Steiger-Hakstian block, their rows against the means
// from the third moments, the means' block), n g_c^2 / (L J Gamma J' L')_cc;
// its robust steps after the fourth stand near a singular set (V7 to V9 on
// F1 beside phi31) and are not compared. F3's mean moves V7 to V9 by
// their loadings: beside their intercepts, mu8 = mu9, its test is that of
// releasing the constraint; F1's and F2's are 0. The test was refused ("THE
// LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS").
TEST_F(LmWald, NormalTheoryTestOfACorrelationStructureWithMeans) {
  struct Case {
    const char* method;
    std::vector<LmGroupChange> rows;
    std::pair<double, double> constraint;
    std::vector<LmExpectedStep> steps;
    std::vector<LmGroupChange> robust_rows;
    std::pair<double, double> robust_constraint;
    std::vector<LmExpectedStep> robust_steps;
  };
  const Case cases[] = {
      {"ML",
       {{1, "V1,F2", 8.873179, 0.297489},
        {1, "V3,F2", 9.120511, -0.238100},
        {1, "V5,F1", 7.415927, -0.146569},
        {1, "V7,F1", 18.568780, -0.348909},
        {1, "V9,F1", 36.290050, 0.515249},
        {1, "V9,F2", 4.780081, 0.135951},
        {1, "F3,V999", 6.759264, 2.635540}},
       {6.759264, 0.152953},
       {{"V9,F1", 36.290050, 36.290050},
        {"V3,F2", 45.410560, 9.120511},
        {"V5,F1", 52.826487, 7.415927},
        {"F3,V999", 59.585751, 6.759264}},
       {{1, "V1,F2", 6.990363, 0.234364},
        {1, "V3,F2", 10.773038, -0.281240},
        {1, "V5,F1", 6.891182, -0.136198},
        {1, "V7,F1", 19.525265, -0.366882},
        {1, "V9,F1", 26.228865, 0.372400},
        {1, "F3,V999", 6.253285, 2.438251}},
       {6.253285, 0.141504},
       {{"V9,F1", 26.228865, 26.228865},
        {"V3,F2", 38.709570, 12.480705},
        {"V5,F1", 46.636377, 7.926807},
        {"V7,F1", 53.379100, 6.742723}}},
      {"GLS",
       {{1, "V1,F2", 9.031793, 0.342567},
        {1, "V3,F2", 12.648050, -0.289870},
        {1, "V4,F1", 5.289355, 0.136380},
        {1, "V5,F1", 12.495996, -0.194090},
        {1, "V7,F1", 18.506156, -0.370842},
        {1, "V9,F1", 32.025751, 0.742788},
        {1, "F3,V999", 6.368960, -5.857117}},
       {6.368960, 0.152953},
       {{"V9,F1", 32.025751, 32.025751},
        {"V3,F2", 43.604243, 11.578492},
        {"V5,F1", 54.656208, 11.051965},
        {"F3,V999", 61.025168, 6.368960},
        {"V7,F1", 65.727547, 4.702379}},
       {{1, "V1,F2", 8.810964, 0.334191},
        {1, "V3,F2", 12.521314, -0.286966},
        {1, "V4,F1", 4.560461, 0.117586},
        {1, "V5,F1", 11.089750, -0.172248},
        {1, "V7,F1", 14.806378, -0.296703},
        {1, "V9,F1", 33.124306, 0.768268},
        {1, "F3,V999", 6.253285, -5.750738}},
       {6.253285, 0.150175},
       {{"V9,F1", 33.124306, 33.124306},
        {"V3,F2", 47.145951, 14.021645},
        {"V5,F1", 55.114843, 7.968892},
        {"V7,F1", 59.889984, 4.775141}}},
      {"LS",
       {{1, "V1,F2", 5.742191, 0.265221},
        {1, "V3,F2", 7.220185, -0.206609},
        {1, "V5,F1", 2.270612, -0.130032},
        {1, "V7,F1", 12.962379, -0.309730},
        {1, "V9,F1", 23.086799, 0.726270},
        {1, "F3,V999", 3.509199, -0.753772}},
       {7.343490, 0.320076},
       {{"V9,F1", 23.086799, 23.086799}, {"V3,F2", 30.306984, 7.220185}},
       {{1, "V1,F2", 4.832170, 0.223189},
        {1, "V3,F2", 8.999350, -0.257521},
        {1, "V7,F1", 15.646602, -0.373868},
        {1, "V9,F1", 28.365873, 0.892340}},
       {6.253285, 0.272558},
       {{"V9,F1", 28.365873, 28.365873}, {"V3,F2", 37.698211, 9.332338}}},
  };
  for (const Case& c : cases)
    for (const bool robust : {false, true}) {
      SCOPED_TRACE(std::string(c.method) + (robust ? ",ROBUST" : ""));
      const auto l =
          run_case(correlation_means_job(std::string(c.method) + (robust ? ",ROBUST" : "")), {"hs9.dat"});
      EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
      const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
      ASSERT_GE(t, 0) << ::testing::PrintToString(l);
      if (!robust) expect_released_constraints(l, t, {c.constraint});
      const auto rows = lm_rows(l);
      ASSERT_EQ(rows.size(), 24u) << ::testing::PrintToString(l);
      EXPECT_EQ(rows.at("F1,V999").chi, 0.0);
      EXPECT_EQ(rows.at("F2,V999").chi, 0.0);
      EXPECT_EQ(rows.count("V999,V999"), 0u);
      expect_chi_change(l, 0, c.rows);
      expect_one_group(l, {}, c.steps, 24);
      if (!robust) continue;
      const int r = find_trimmed(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
      ASSERT_GE(r, 0);
      expect_released_constraints(l, r, {c.robust_constraint});
      const int added = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
      ASSERT_GE(added, 0);
      expect_chi_change(l, added, c.robust_rows);
      int last = -1;
      expect_leading_steps(l, added, c.robust_steps, last);
    }
}

// The halves of hs9 as two groups of that model by ML and LS, each with its
// own parameters and constraint (mu8 = mu9 in each): each group's tests
// are its own, the reference's on its half (lm_agls_correlation_means_reference.py
// ml|ls hs9_odd.dat and hs9_even.dat; with ROBUST ml-robust, each half's
// own Gamma), the stepwise test interleaving the halves' steps by their
// increments (the sums of the halves' own steps: 45.405478 = 33.439917 +
// 11.965561 ...). LS takes the constraints' multipliers from each group's
// LS gradient, information and normal-theory middle of the central
// correlations and the means (the multipliers' sandwich of the reference,
// 2.397130 and 5.287560); the moments' middle of a mean structure had
// given other values. A tight convergence: F3's mean in the even half has
// a small conditional information, its change moves with the estimates.
TEST_F(LmWald, NormalTheoryTestOfTwoGroupsCorrelationStructuresWithMeans) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  job.replace(
      job.find("/CONSTRAINTS\n SET = GVF;\n"), 25,
      "/CONSTRAINTS\n (1,V8,V999)-(1,V9,V999)=0;\n (2,V8,V999)-(2,V9,V999)=0;\n/LMTEST\n PVAL=0.05;\n");
  job.replace(job.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  for (std::size_t at = job.find(" = *F"); at != std::string::npos; at = job.find(" = *F", at + 10))
    job.replace(at, 5, " = *V999 + *F");
  struct Case {
    const char* method;
    std::vector<std::pair<double, double>> constraints;
    std::vector<LmGroupChange> rows;
    std::vector<LmGroupStep> steps;
    std::vector<LmGroupChange> robust_rows;
    std::vector<LmGroupStep> robust_steps;
  };
  const std::vector<LmGroupChange> ml_rows = {{1, "V1,F2", 7.715289, 0.413356},
                                              {1, "V5,F1", 12.348238, -0.240135},
                                              {1, "V7,F1", 5.775824, -0.241362},
                                              {1, "V9,F1", 21.091679, 0.458066},
                                              {1, "F3,V999", 2.198515, 0.756315},
                                              {1, "F1,V999", 0.0, 0.0},
                                              {2, "V3,F2", 4.485327, -0.255980},
                                              {2, "V7,F1", 9.205869, -0.377162},
                                              {2, "V9,F1", 11.965561, 0.481184},
                                              {2, "F3,V999", 4.814503, -9.755949},
                                              {2, "F2,V999", 0.0, 0.0}};
  const std::vector<LmGroupStep> ml_steps = {
      {"1,V9,F1", 21.091679, 21.091679},  {"1,V5,F1", 33.439917, 12.348238},
      {"2,V9,F1", 45.405478, 11.965561},  {"1,V1,F2", 53.120767, 7.715289},
      {"2,F3,V999", 57.935270, 4.814503}, {"2,V3,F2", 62.420595, 4.485327}};
  const Case cases[] = {
      {"ML", {{2.198515, 0.128219}, {4.814503, 0.177852}}, ml_rows, ml_steps, {}, {}},
      {"ML,ROBUST",
       {{2.207890, 0.128766}, {4.183468, 0.154541}},
       ml_rows,
       ml_steps,
       {{1, "V1,F2", 5.818340, 0.311725},
        {1, "V5,F1", 11.934150, -0.232082},
        {1, "V7,F1", 5.002053, -0.209027},
        {1, "V9,F1", 18.359097, 0.398720},
        {2, "V3,F2", 6.412953, -0.365991},
        {2, "V7,F1", 11.692709, -0.479047},
        {2, "V9,F1", 8.676593, 0.348921},
        {2, "F3,V999", 4.183468, -8.477241}},
       {{"1,V9,F1", 18.359097, 18.359097},
        {"1,V5,F1", 37.530970, 19.171873},
        {"1,V1,F2", 52.008937, 14.477967},
        {"2,V7,F1", 63.701646, 11.692709},
        {"2,V3,F2", 68.269907, 4.568261},
        {"2,F3,V999", 73.564636, 5.294729}}},
      {"LS",
       {{2.397130, 0.249274}, {5.287560, 0.399062}},
       {{1, "V1,F2", 5.916744, 0.408971},
        {1, "V5,F1", 3.524112, -0.204379},
        {1, "V7,F1", 7.941041, -0.325691},
        {1, "V9,F1", 15.214524, 0.657063},
        {2, "V3,F2", 4.395861, -0.243753},
        {2, "V7,F1", 5.191506, -0.256553},
        {2, "V9,F1", 7.604517, 0.533377}},
       {{"1,V9,F1", 15.214524, 15.214524},
        {"2,V9,F1", 22.819041, 7.604517},
        {"1,V1,F2", 28.735786, 5.916744},
        {"2,V3,F2", 33.131648, 4.395861}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const bool robust = !c.robust_rows.empty();
    std::string j = job;
    for (std::size_t at = j.find("METHOD=ML;"); at != std::string::npos; at = j.find("METHOD=ML;", at + 10))
      j.replace(at, 10, "METHOD=" + std::string(c.method) + ";\n ANALYSIS=CM;");
    const auto l = run_case(j, {"hs9_odd.dat", "hs9_even.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    // A robust run prints the constraints' robust test alone.
    const int t = find_trimmed(l, robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                         : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(t, 0) << ::testing::PrintToString(l);
    expect_released_constraints(l, t, c.constraints);
    const auto rows = univariate_rows(l, 0);
    ASSERT_EQ(rows.size(), 48u) << ::testing::PrintToString(l);
    expect_group_chi_change(rows, c.rows);
    int stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1");
    ASSERT_GE(stage, 0);
    expect_group_steps(l, stage, c.steps);
    if (!robust) continue;
    const int added = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(added, 0);
    expect_group_chi_change(univariate_rows(l, added), c.robust_rows);
    stage =
        find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", added);
    ASSERT_GE(stage, 0);
    expect_group_steps(l, stage, c.robust_steps);
  }
}

// hs9 by LS,ROBUST: the LS gradient and information of the expanded model
// (W = I) and the middle matrix of the same form as ML's with A = I, the
// data's fourth-order moments. Expected values: lm_ls_robust_reference.py
// (plain python: its own LS fit of hs9.dat, score Delta'W e, information
// Delta'W Delta and middle Delta'W Gamma W Delta over the packed moments,
// W the LS weight, Gamma of divisor N; n = 300). Its statistics of the
// normal table, n lambda^2 over the conditional information, are those the
// engine prints; the five significant loadings are carried.
TEST_F(LmWald, RobustTestAfterLeastSquares) {
  const auto l = run_case(robust_lm_job("METHOD=ML,ROBUST;", "METHOD=LS,ROBUST;"), {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const auto normal = lm_rows(l);
  const std::tuple<const char*, double, double> expected[] = {
      {"V1,F2", 10.540103, 0.324664}, {"V3,F2", 13.089353, -0.233517}, {"V5,F1", 4.521358, -0.168839},
      {"V6,F1", 2.019719, 0.102845},  {"V7,F1", 18.286030, -0.327043}, {"V8,F2", 1.771127, -0.072218},
      {"V9,F1", 30.397530, 0.758425}, {"V9,F2", 1.860588, 0.098296}};
  for (const auto& [pair, chi, change] : expected) {
    SCOPED_TRACE(pair);
    ASSERT_EQ(normal.count(pair), 1u) << ::testing::PrintToString(l);
    EXPECT_TRUE(agrees3(normal.at(pair).chi, chi));
    EXPECT_TRUE(agrees3(normal.at(pair).change, change));
  }
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                                 find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(added, 0) << ::testing::PrintToString(l);
  const std::vector<std::string> pairs = {"  V1,F2  ", "  V3,F2  ", "  V5,F1  ", "  V7,F1  ", "  V9,F1  "};
  expect_carried_list(l, added, pairs);
  expect_constraint_rows(l, added,
                         {{4.888875, 0.150591},
                          {9.214337, -0.164386},
                          {6.326468, -0.236247},
                          {15.284765, -0.273365},
                          {28.329097, 0.706818}});
  expect_constraint_steps(l, added, {{5, 28.329097}, {2, 37.857407}, {3, 43.962006}});

  // With (V2,F1) = (V3,F1) (lm_ls_robust_reference.py tied: its own LS fit
  // of the tied model, the normal table conditional on the tied
  // parameters, the tie held in the robust test): the tie's robust test
  // first, then the six carried loadings.
  std::string job = robust_lm_job("METHOD=ML,ROBUST;", "METHOD=LS,ROBUST;");
  job = with_section(job, "/LMTEST", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n");
  const auto t = run_case(job, {"hs9.dat"});
  const auto tied = lm_rows(t);
  for (const auto& [pair, chi] :
       {std::pair{"V1,F2", 9.234308}, std::pair{"V2,F3", 6.654905}, std::pair{"V3,F3", 7.020923},
        std::pair{"V5,F1", 4.318350}, std::pair{"V7,F1", 18.758911}, std::pair{"V9,F1", 30.841579}}) {
    SCOPED_TRACE(pair);
    ASSERT_EQ(tied.count(pair), 1u) << ::testing::PrintToString(t);
    EXPECT_TRUE(agrees3(tied.at(pair).chi, chi));
  }
  const int held = find_trimmed(t, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:",
                                find_trimmed(t, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"));
  ASSERT_GE(held, 0) << ::testing::PrintToString(t);
  expect_constraint_rows(t, held,
                         {{2.165311, -0.058879},
                          {4.145210, 0.138103},
                          {3.560251, -0.076429},
                          {3.664560, 0.076590},
                          {6.124774, -0.237143},
                          {15.399719, -0.269887},
                          {28.441669, 0.699876}});
  expect_constraint_steps(t, held, {{7, 28.441669}, {5, 35.615040}});
}

// A case of the robust test: the run and its data files, the carried
// parameters' labels as the list of added constraints prints them (none:
// not checked), the constraints' rows and steps, and rows of the
// normal-theory table.
struct RobustCase {
  const char* name;
  std::string job;
  std::vector<std::string> data, pairs;
  std::vector<ConstraintRow> rows;
  std::vector<std::pair<int, double>> steps;
  std::vector<LmExpectedRow> normal = {};
};

// The robust test after an elliptical pass: the gradient and information
// are the elliptical function's (Hs9LoadingsByEllipticalTheory), the middle
// matrix M = 2w T' Gamma T with T = W_E Delta in the elliptical weight
// W_E = c1 W_m - c2 w w' (w the coefficients of tr(W (S - Sigma))).
// Expected values: lm_elliptical_reference.py robust (plain python: its
// own elliptical fit of hs9.dat, kappa from Mardia's coefficient, M from
// the cases' h_k = c1/2 u'W dSigma_k W u - c2 tr(W dSigma_k) u'W u with
// Gamma of divisor N, the carried candidates those significant by the
// elliptical test, the ties and a unit row per carried candidate
// bordering the information). ERLS and ELS give the ML and LS robust
// values (the model's scale direction takes up the rank-one term) but
// other changes; EGLS's differ from both. LMROB1's normal-theory W_m
// beside the elliptical gradient would give ERLS's V9,F1 c1^2 x 25.977 =
// 23.725.
TEST_F(LmWald, RobustTestAfterAnEllipticalPass) {
  const std::string halves = halves_job("ERLS,ROBUST", "/LMTEST\n PVAL=0.05;\n");
  const RobustCase cases[] = {
      {"EGLS",
       robust_lm_job("METHOD=ML,ROBUST;", "METHOD=EGLS,ROBUST;"),
       {"hs9.dat"},
       {"  V1,F2  ", "  V3,F2  ", "  V5,F1  ", "  V7,F1  ", "  V9,F1  "},
       {{6.208623, 0.372735},
        {9.494258, -0.310166},
        {7.363909, -0.208830},
        {9.630373, -0.313837},
        {25.491304, 0.829872}},
       {{5, 25.491304}, {2, 38.401716}, {3, 45.955099}, {4, 50.865291}}},
      {"ERLS",
       robust_lm_job("METHOD=ML,ROBUST;", "METHOD=ERLS,ROBUST;"),
       {"hs9.dat"},
       {"  V1,F2  ", "  V3,F2  ", "  V5,F1  ", "  V7,F1  ", "  V8,F1  ", "  V9,F1  ", "  V9,F2  "},
       {{6.849619, 0.280528},
        {10.700531, -0.330587},
        {6.746946, -0.180060},
        {18.853740, -0.403881},
        {3.669411, -0.170080},
        {25.976904, 0.389458},
        {4.085770, 0.122705}},
       {{6, 25.976904}, {2, 38.403587}, {3, 45.240540}, {4, 50.678475}},
       // The elliptical table before it, its standardized change read
       // behind the robust records.
       {{"V9,F1", 34.681758, 0.519965, 0.515249}}},
      {"ELS",
       robust_lm_job("METHOD=ML,ROBUST;", "METHOD=ELS,ROBUST;"),
       {"hs9.dat"},
       {"  V1,F2  ", "  V3,F2  ", "  V5,F1  ", "  V7,F1  ", "  V9,F1  "},
       {{4.888875, 0.157574},
        {9.214337, -0.172009},
        {6.326468, -0.247202},
        {15.284765, -0.286042},
        {28.329097, 0.739595}},
       {{5, 28.329097}, {2, 37.857407}, {3, 43.962006}}},
      // (V2,F1) = (V3,F1) (robust-constrained): the tie's robust test from
      // the estimation's records in the elliptical metric, then the
      // carried loadings with it kept (step 3 ties V7,F1 with V8,F1).
      {"ERLS tied",
       with_section(robust_lm_job("METHOD=ML,ROBUST;", "METHOD=ERLS,ROBUST;"), "/LMTEST",
                    "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n"),
       {"hs9.dat"},
       {"  V1,F2  ", "  V5,F1  ", "  V7,F1  ", "  V8,F1  ", "  V9,F1  ", "  V9,F2  "},
       {{3.909486, -0.244821},
        {5.331248, 0.243681},
        {6.509780, -0.178832},
        {19.093156, -0.403618},
        {3.512871, -0.165266},
        {26.039770, 0.386402},
        {4.215435, 0.124599}},
       {{6, 26.039770}, {3, 33.888984}}},
      // The same by ELS (els-robust-constrained): the tie's robust test
      // from the phase's ELS multipliers and the ELS pass's middle matrix.
      {"ELS tied",
       with_section(robust_lm_job("METHOD=ML,ROBUST;", "METHOD=ELS,ROBUST;"), "/LMTEST",
                    "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n"),
       {"hs9.dat"},
       {"  V1,F2  ", "  V2,F3  ", "  V3,F3  ", "  V5,F1  ", "  V7,F1  ", "  V9,F1  "},
       {{2.165311, -0.061609},
        {4.145210, 0.144507},
        {3.560251, -0.079973},
        {3.664560, 0.080142},
        {6.124774, -0.248140},
        {15.399719, -0.282402},
        {28.441669, 0.732331}},
       {{7, 28.441669}, {5, 35.615040}}},
      // The hs9 halves, nothing shared, each with its own kappa (robust ml
      // hs9_odd.dat hs9_even.dat).
      {"ERLS halves",
       halves,
       {"hs9_odd.dat", "hs9_even.dat"},
       {"  1,  V1,F2  ", "  1,  V5,F1  ", "  1,  V6,F1  ", "  1,  V7,F1  ", "  1,  V9,F1  ", "  2,  V3,F2  ",
        "  2,  V7,F1  ", "  2,  V9,F1  "},
       {{5.705394, 0.360160},
        {11.272353, -0.296917},
        {2.927601, 0.106251},
        {4.912005, -0.229477},
        {17.027682, 0.372959},
        {6.315645, -0.400801},
        {11.541352, -0.522307},
        {9.042777, 0.381662}},
       {{5, 17.027682}, {2, 31.597761}, {7, 43.139113}, {1, 54.128905}, {6, 58.621341}, {8, 63.811658}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(c.job, c.data);
    int added = -1;
    expect_robust_test(l, c.rows, c.steps, added);
    if (added < 0) continue;
    expect_normal_rows(l, c.normal);
    const std::size_t user = c.rows.size() - c.pairs.size();
    for (std::size_t k = 0; k < c.pairs.size(); ++k)
      EXPECT_EQ(rtrim(l[added + 1 + k]), std::string(10, ' ') +
                                             "CONSTR: " + width4(static_cast<int>(user + k + 1)) + "   (" +
                                             c.pairs[k] + ") =    0.000");
  }
}

// The hs9 halves as two correlation structures by `method` (factor
// variances 1 in both), with the loadings equal across them when
// `equal_loadings`, and /LMTEST.
std::string correlation_halves(const std::string& method, bool equal_loadings) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  job.replace(job.find("/VARIANCES\n F1 TO F3 = *;"), 25, "/VARIANCES\n F1 TO F3 = 1;");
  const std::string set = "/CONSTRAINTS\n SET = GVF;\n";
  job.replace(job.find(set), set.size(), (equal_loadings ? set : "") + "/LMTEST\n PVAL=0.05;\n");
  for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos; at = job.find("METHOD=ML;", at + 1))
    job.replace(at, 10, "METHOD=" + method + ";\n ANALYSIS=CORRELATION;");
  return job;
}

// The robust test of correlation structures of several groups and by LS:
// each group's middle matrix from the Gamma of its own correlations (its
// fourth moments and standard deviations), in the fit's weight of the
// correlations (the identity by LS); the several-group estimation writes
// the run's middle matrix for the constraints' robust test. Expected
// values: lm_correlation_groups_reference.py (plain python: its own fits
// of the correlation structures, score, information and middle matrix over
// each group's 36 correlations with W the inverse normal-theory covariance
// of the correlations, which it checks against the gradient and
// Gauss-Newton matrix of the corrected function, Gamma by the delta method
// from the divisor-n fourth moments). Under the equal loadings the nine
// cross-group constraints' robust tests come first, under a tie in one
// group the tie's.
TEST_F(LmWald, RobustTestOfCorrelationStructuresOfGroupsByEachMethod) {
  const RobustCase cases[] = {
      {"ML halves",
       correlation_halves("ML,ROBUST", false),
       {"hs9_odd.dat", "hs9_even.dat"},
       {},
       {{5.818340, 0.311725},
        {11.934150, -0.232082},
        {3.120711, 0.100578},
        {5.002053, -0.209027},
        {18.359097, 0.398720},
        {6.412953, -0.365991},
        {11.692709, -0.479047},
        {8.676593, 0.348921}},
       {{5, 18.359097}, {2, 37.530970}, {1, 52.008937}, {7, 63.701645}, {6, 68.269906}, {8, 72.686394}},
       {}},
      {"GLS halves",
       correlation_halves("GLS,ROBUST", false),
       {"hs9_odd.dat", "hs9_even.dat"},
       {},
       {{6.846112, 0.531594},
        {6.420860, 0.189088},
        {17.453562, -0.273826},
        {4.864140, 0.162971},
        {3.674797, -0.158223},
        {25.738847, 0.791270},
        {3.820207, 0.293740},
        {5.233234, 0.252066},
        {12.445736, -0.448117},
        {10.791173, -0.367703},
        {12.307544, 0.565426}},
       {{6, 25.738847}, {3, 39.795109}, {1, 52.450300}, {9, 64.896036}, {11, 80.326722}, {10, 86.626710}},
       {}},
      {"LS halves",
       correlation_halves("LS,ROBUST", false),
       {"hs9_odd.dat", "hs9_even.dat"},
       {},
       {{5.494204, 0.379765},
        {9.408491, -0.385877},
        {17.117864, 0.739261},
        {5.800770, -0.321656},
        {4.851771, -0.239764},
        {6.838183, 0.479627}},
       {{3, 17.117864}, {6, 23.956047}, {4, 29.399348}, {1, 34.238623}},
       {}},
      // One group by LS (whole-ls), the normal table's significant rows
      // too.
      {"LS",
       [] {
         std::string job = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;");
         return job.replace(job.find("METHOD=ML,ROBUST;"), 17, "METHOD=LS,ROBUST;");
       }(),
       {"hs9.dat"},
       {},
       {{4.832170, 0.223189}, {8.999350, -0.257521}, {15.646602, -0.373868}, {28.365873, 0.892340}},
       {{4, 28.365873}, {2, 37.698211}},
       {{"V1,F2", 5.742191, 0.265221, 0.265221},
        {"V3,F2", 7.220185, -0.206609, -0.206609},
        {"V7,F1", 12.962379, -0.309730, -0.309730},
        {"V9,F1", 23.086799, 0.726270, 0.726270}}},
      // One group by GLS (whole-gls).
      {"GLS",
       [] {
         std::string job = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;");
         return job.replace(job.find("METHOD=ML,ROBUST;"), 17, "METHOD=GLS,ROBUST;");
       }(),
       {"hs9.dat"},
       {},
       {{8.810964, 0.334191},
        {12.521314, -0.286966},
        {4.560461, 0.117586},
        {11.089750, -0.172248},
        {14.806378, -0.296703},
        {33.124306, 0.768268}},
       {{6, 33.124306}, {2, 47.145951}, {4, 55.114843}, {5, 59.889984}},
       {}},
      // One group under (V2,F1) = (V3,F1) (whole-tied): the tie's robust
      // test from the one-group estimation's middle matrix of the
      // correlations, then the carried loadings with it kept.
      {"ML tied",
       [] {
         std::string job = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;");
         return with_section(job, "/LMTEST", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n");
       }(),
       {"hs9.dat"},
       {},
       {{6.732989, -0.231514},
        {4.833931, 0.196289},
        {6.367614, -0.195060},
        {6.452004, -0.134155},
        {19.821867, -0.366034},
        {3.374412, -0.151508},
        {26.341401, 0.368645},
        {4.382324, 0.121310}},
       {{7, 26.341401}, {1, 36.707716}, {4, 44.467554}, {6, 52.115560}},
       {}},
      {"ML equal loadings",
       correlation_halves("ML,ROBUST", true),
       {"hs9_odd.dat", "hs9_even.dat"},
       {},
       {{0.709029, 0.075440},
        {0.631872, 0.100425},
        {0.020077, 0.016224},
        {0.136088, 0.015118},
        {0.057491, 0.010960},
        {1.484105, 0.056483},
        {0.084513, 0.032082},
        {0.142676, -0.040901},
        {1.270276, -0.125097},
        {5.360758, 0.198307},
        {5.332190, -0.121694},
        {5.561510, 0.137792},
        {4.919272, 0.147806},
        {4.056455, -0.166693},
        {13.374982, 0.350777},
        {7.449569, -0.268872},
        {11.742492, 0.342425}},
       {{15, 13.374982}, {17, 28.018916}, {12, 37.399732}, {10, 43.910114}, {11, 49.739100}},
       {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(c.job, c.data);
    int added = -1;
    expect_robust_test(l, c.rows, c.steps, added);
    if (added < 0) continue;
    expect_normal_rows(l, c.normal);
  }
}

// The LM tests by LS and LS,ROBUST of correlation structures under
// equality constraints: hs9.dat with (V2,F1) = (V3,F1), and the hs9 halves
// with the loadings equal across them and group 1's (V2,F1) = (V3,F1)
// (constraint 1, the nine cross-group ones after it). The constraints'
// multipliers have the LS sandwich's covariance: P M P' with M the
// normal-theory covariance of the correlations at the model's (LS), or the
// robust middle matrix of the sample correlations' Gamma (LS,ROBUST); the
// robust test then carries the normally significant loadings. Expected
// values: lm_correlation_groups_reference.py whole-ls-tied | ls-tied
// (plain python: its own LS fit under the constraints, score and
// information of the LS function over each group's 36 correlations,
// Gamma by the delta method from the divisor-n fourth moments, the
// bordered matrix of the constraints, the forward steps). The printed
// constraints' steps go on past p > .05, the reference's robust steps stop
// there; the robust LM table holds the robustly significant carried
// loadings alone.
TEST_F(LmWald, LeastSquaresTestsOfCorrelationStructuresUnderEqualityConstraints) {
  std::string whole = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;");
  whole = with_section(whole, "/LMTEST", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n");
  std::string halves = correlation_halves("LS", true);
  halves = with_section(halves, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1) = (V3,F1);\n");
  auto method = [](std::string job, const std::string& from, const std::string& to) {
    for (std::size_t at = job.find(from); at != std::string::npos; at = job.find(from, at + to.size()))
      job.replace(at, from.size(), to);
    return job;
  };
  const std::vector<LmEntry> whole_univariate = {{"V9,F1", 23.434013}, {"V7,F1", 13.359548},
                                                 {"V3,F3", 6.098785},  {"V2,F3", 5.658060},
                                                 {"V1,F2", 4.772647},  {"V9,F2", 2.257310},
                                                 {"V4,F3", 0.000895}},
                             whole_steps = {{"V9,F1", 23.434013}, {"V3,F3", 29.532798}},
                             halves_univariate = {{"1,V1,F2", 5.872007}, {"1,V9,F1", 4.232207},
                                                  {"2,V9,F1", 4.163319}, {"2,V7,F1", 3.516055},
                                                  {"1,V7,F1", 3.341991}, {"2,V2,F3", 2.889614},
                                                  {"1,V6,F3", 2.022737}, {"2,V2,F2", 0.008130}},
                             halves_steps = {
                                 {"1,V1,F2", 5.872007}, {"1,V9,F1", 10.104214}, {"2,V9,F1", 29.685411}};
  const struct {
    const char* name;
    std::string job;
    std::vector<std::string> data;
    // The constraints' tests and steps; the candidates' and their steps;
    // with ROBUST the robust test's constraints (the user's, then the
    // carried loadings) and first steps, the robust LM rows and steps.
    std::vector<LmEntry> constraints, constraint_steps, univariate, steps, added, added_steps, robust_lm,
        robust_steps;
  } cases[] = {
      {"one group",
       method(whole, "METHOD=ML,ROBUST;", "METHOD=LS;"),
       {"hs9.dat"},
       {{"CONSTR: 1", 2.920806}},
       {{"CONSTR: 1", 2.920806}},
       whole_univariate,
       whole_steps,
       {},
       {},
       {},
       {}},
      {"one group, robust",
       method(whole, "METHOD=ML,ROBUST;", "METHOD=LS,ROBUST;"),
       {"hs9.dat"},
       {{"CONSTR: 1", 3.966147}},
       {{"CONSTR: 1", 3.966147}},
       whole_univariate,
       whole_steps,
       {{"CONSTR: 1", 3.966147},
        {"CONSTR: 2", 3.845517},
        {"CONSTR: 3", 5.102175},
        {"CONSTR: 4", 5.544919},
        {"CONSTR: 5", 15.846535},
        {"CONSTR: 6", 28.452246}},
       {{"CONSTR: 6", 28.452246}, {"CONSTR: 4", 36.572161}},
       {{"V9,F1", 28.452246},
        {"V7,F1", 15.846535},
        {"V3,F3", 5.544919},
        {"V2,F3", 5.102175},
        {"V1,F2", 3.845517}},
       {{"V9,F1", 28.452246}, {"V3,F3", 36.572161}}},
      {"halves",
       halves,
       {"hs9_odd.dat", "hs9_even.dat"},
       {{"CONSTR: 1", 2.773044},
        {"CONSTR: 2", 3.101985},
        {"CONSTR: 3", 1.174043},
        {"CONSTR: 4", 0.572186},
        {"CONSTR: 5", 0.998683},
        {"CONSTR: 6", 0.009470},
        {"CONSTR: 7", 3.758546},
        {"CONSTR: 8", 0.000150},
        {"CONSTR: 9", 0.262937},
        {"CONSTR: 10", 0.697968}},
       {{"CONSTR: 7", 3.758546},
        {"CONSTR: 2", 6.612967},
        {"CONSTR: 1", 9.386011},
        {"CONSTR: 6", 10.732304},
        {"CONSTR: 10", 11.595958},
        {"CONSTR: 9", 11.703381},
        {"CONSTR: 5", 11.802969},
        {"CONSTR: 8", 11.877035},
        {"CONSTR: 4", 11.909847},
        {"CONSTR: 3", 11.911315}},
       halves_univariate,
       halves_steps,
       {},
       {},
       {},
       {}},
      {"halves, robust",
       method(halves, "METHOD=LS;", "METHOD=LS,ROBUST;"),
       {"hs9_odd.dat", "hs9_even.dat"},
       {{"CONSTR: 1", 3.640357},
        {"CONSTR: 2", 2.002400},
        {"CONSTR: 3", 1.274368},
        {"CONSTR: 4", 0.624539},
        {"CONSTR: 5", 0.943673},
        {"CONSTR: 6", 0.013084},
        {"CONSTR: 7", 3.435665},
        {"CONSTR: 8", 0.000156},
        {"CONSTR: 9", 0.298567},
        {"CONSTR: 10", 0.666177}},
       {{"CONSTR: 1", 3.640357},
        {"CONSTR: 7", 8.931377},
        {"CONSTR: 2", 11.039720},
        {"CONSTR: 10", 11.890556},
        {"CONSTR: 6", 12.495503},
        {"CONSTR: 5", 12.623969},
        {"CONSTR: 9", 12.720693},
        {"CONSTR: 4", 12.840076},
        {"CONSTR: 8", 12.885926},
        {"CONSTR: 3", 12.926370}},
       halves_univariate,
       halves_steps,
       {{"CONSTR: 1", 3.640357},
        {"CONSTR: 7", 3.435665},
        {"CONSTR: 10", 0.666177},
        {"CONSTR: 11", 3.512738},
        {"CONSTR: 12", 4.771624},
        {"CONSTR: 13", 3.504806}},
       {{"CONSTR: 12", 4.771624},
        {"CONSTR: 13", 24.875377},
        {"CONSTR: 1", 32.015177},
        {"CONSTR: 7", 37.058890}},
       {{"1,V9,F1", 4.771624}, {"1,V1,F2", 3.512738}, {"2,V9,F1", 3.504806}},
       {{"1,V9,F1", 4.771624}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(c.job, c.data);
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    for (const std::string& line : l) EXPECT_EQ(line.find("SINGULAR"), std::string::npos) << line;
    expect_lm_entries(lm_constraints(l), c.constraints, false, false);
    expect_lm_entries(lm_table(l, "  STEP  PARAMETER   CHI-SQUARE"), c.constraint_steps, true, true);
    expect_lm_entries(lm_table(l, "  ORDERED UNIVARIATE TEST STATISTICS:", 0, 3), c.univariate, false, false);
    expect_lm_entries(lm_steps(l), c.steps, true, true);
    const int added = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_EQ(added >= 0, !c.added.empty());
    if (added < 0) continue;
    const std::size_t at = static_cast<std::size_t>(added);
    expect_lm_entries(lm_table(l, "           UNIVARIATE TEST STATISTICS:", at), c.added, false, false);
    expect_lm_entries(lm_table(l, "  STEP  PARAMETER   CHI-SQUARE", at), c.added_steps, true, false);
    expect_lm_entries(lm_table(l, "  ORDERED UNIVARIATE TEST STATISTICS:", at, 3), c.robust_lm, false, false);
    expect_lm_entries(
        lm_table(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", at),
        c.robust_steps, true, true);
  }
}

// The robust test with the observed information (SE=OBSERVED): the
// carried candidates' multipliers and V = P M P' from the bordered inverse
// of the observed information, M the robust middle matrix. Expected
// values: lm_observed_robust_reference.py (plain python). complete: its
// own ML fit of hs9_cfa_robust's model to hs9.dat, the analytic Hessian of
// F_ML, M from the cases' 1/2 u'W dSigma_k W u; incomplete: its own fit of
// hs9_cfa_mlmiss by the observed-data likelihood, the Hessian of -ln L
// with the saturated means profiled out, M the sum of the cases' scores'
// products (without the observed information's route the robust test of
// incomplete data printed its not-available note); halves: the hs9 halves
// as two groups, nothing shared; EGLS: after the elliptical pass.
TEST_F(LmWald, RobustTestWithTheObservedInformation) {
  std::string complete = robust_lm_job("ANALYSIS=COVARIANCE;", "ANALYSIS=COVARIANCE;\n SE=OBSERVED;");
  std::string incomplete = observed_incomplete_job();
  incomplete.replace(incomplete.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
  std::string egls = slurp(kReference + "hs9_cfa.zav");
  egls.replace(egls.find("METHOD=ML;"), 10, "METHOD=EGLS,ROBUST;\n SE=OBSERVED;");
  egls.replace(egls.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  egls = with_section(egls, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
  std::string halves = halves_job("ML", "/LMTEST\n PVAL=0.05;\n");
  for (std::size_t at = halves.find("METHOD=ML;"); at != std::string::npos;
       at = halves.find("METHOD=ML;", at + 1))
    halves.replace(at, 10, "METHOD=ML,ROBUST;\n SE=OBSERVED;");
  std::string shared = slurp(kReference + "hs9_halves_gvf.zav");
  const std::string set = "/CONSTRAINTS\n SET = GVF;\n";
  shared.replace(shared.find(set), set.size(), set + "/LMTEST\n PVAL=0.05;\n");
  for (std::size_t at = shared.find("METHOD=ML;"); at != std::string::npos;
       at = shared.find("METHOD=ML;", at + 1))
    shared.replace(at, 10, "METHOD=ML,ROBUST;\n SE=OBSERVED;");
  const RobustCase cases[] = {{"complete",
                               complete,
                               {"hs9.dat"},
                               {},
                               {{11.263530, -0.332559},
                                {6.712266, -0.171196},
                                {16.930422, -0.346607},
                                {3.642140, -0.161335},
                                {2.820937, 0.080965}},
                               {{3, 16.930422}, {4, 27.271431}, {1, 37.853380}, {2, 42.838712}}},
                              // The hs9 halves, nothing shared (halves: each fitted and tested as
                              // complete's, the blocks side by side).
                              {"halves",
                               halves,
                               {"hs9_odd.dat", "hs9_even.dat"},
                               {},
                               {{4.381528, -0.288162},
                                {12.744873, -0.336516},
                                {3.270607, 0.118987},
                                {3.980003, -0.186386},
                                {3.179230, -0.185845},
                                {12.810597, 0.281271},
                                {2.753950, 0.134079},
                                {5.744283, -0.349391},
                                {7.009709, -0.304042}},
                               {{6, 12.810597}, {2, 27.058559}, {9, 34.068268}, {1, 39.200222}}},
                              // hs9_halves_gvf (equal loadings, group 2's factor variances free):
                              // lm_groups_reference.py gvf-robust-observed at the reference
                              // estimates (hs9_halves_gvf.estimates.csv), each group's analytic
                              // Hessian and middle matrix from its own cases, the nine
                              // cross-group constraints' robust tests first.
                              {"halves, equal loadings",
                               shared,
                               {"hs9_odd.dat", "hs9_even.dat"},
                               {},
                               {{0.000050, 0.001695},
                                {0.264543, 0.095594},
                                {0.198330, -0.090386},
                                {0.065289, -0.028406},
                                {0.002375, 0.005086},
                                {0.025578, 0.013371},
                                {1.320896, 0.172989},
                                {0.212291, -0.077835},
                                {0.331815, -0.080306},
                                {3.509496, 0.209766},
                                {10.252216, -0.273172},
                                {3.117094, 0.108696},
                                {4.782301, -0.221796},
                                {10.191045, 0.251832},
                                {7.363187, -0.304474},
                                {4.708463, 0.181348}},
                               {{11, 10.252216}, {14, 22.484780}, {10, 29.068932}, {15, 35.402290}}},
                              {"incomplete",
                               incomplete,
                               {"hs9_miss7.dat"},
                               {},
                               {{11.459786, -0.342043},
                                {5.559853, -0.167646},
                                {2.780942, 0.093152},
                                {12.356549, -0.283393},
                                {13.474440, 0.210139},
                                {4.067706, 0.111960}},
                               {{5, 13.474440}, {1, 25.375801}}},
                              // EGLS,ROBUST (lm_elliptical_reference.py observed-gls robust:
                              // its own EGLS fit, the information the estimation takes, c1
                              // times the GLS function's Hessian less 2 c2 t t', and the cases'
                              // middle matrix of the elliptical score).
                              {"EGLS",
                               egls,
                               {"hs9.dat"},
                               {},
                               {{8.318292, -0.271748},
                                {2.460145, 0.103827},
                                {5.401324, -0.153174},
                                {5.736020, -0.186927},
                                {1.400041, 0.073417}},
                               {{1, 8.318292}, {4, 14.597092}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(c.job, c.data);
    int added = -1;
    expect_robust_test(l, c.rows, c.steps, added);
    // The normal table before it is that of the observed information.
    if (c.data.front() == "hs9_miss7.dat")
      expect_one_group(l, kObservedIncompleteRows, kObservedIncompleteSteps);
  }
}

// hs9 by ELS,ROBUST with SE=OBSERVED (lm_elliptical_reference.py
// observed-ls robust: its own ELS fit, the information the estimation
// takes, c1 times the LS function's Hessian less 2 c2 t t', and the cases'
// middle matrix of the elliptical score of W = I): the normal-theory table
// is that of ELS with SE=OBSERVED (Hs9LoadingsByElsWithTheObservedInformation),
// then the carried candidates' robust test (V1,F2's 156.549 is 3.719).
// Under (V2,F1)-(V3,F1)=0 (els-observed-robust-constrained: its own fit of
// the tied model) the tie's robust test from that information's bordered
// inverse comes first, then the carried loadings with it kept.
TEST_F(LmWald, RobustTestAfterElsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ELS,ROBUST;\n SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  const struct {
    const char* name;
    const char* constraints;
    std::vector<std::tuple<const char*, double, double>> normal;
    std::vector<ConstraintRow> rows;
    std::vector<std::pair<int, double>> steps;
  } cases[] = {{"free",
                "",
                {{"V1,F2", 156.549003, 5.045748},
                 {"V7,F1", 14.904534, -0.278926},
                 {"V3,F2", 9.956979, -0.185872},
                 {"V9,F2", 4.898103, 0.270770},
                 {"V9,F1", 0.0, 0.0}},
                {{3.719121, 0.119871}, {6.942012, -0.129590}, {7.955423, -0.148879}, {0.911897, 0.050410}},
                {{3, 7.955423}, {2, 14.862468}}},
               {"tied",
                "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n",
                {{"V1,F2", 72.061125, 2.512139},
                 {"V7,F1", 15.336533, -0.281244},
                 {"V3,F3", 6.468001, 0.141452},
                 {"V2,F3", 6.401066, -0.143786},
                 {"V9,F1", 0.0, 0.0}},
                {{1.967908, -0.055992},
                 {3.252653, 0.113391},
                 {3.263595, -0.073310},
                 {3.239808, 0.070853},
                 {8.044909, -0.147529},
                 {0.954030, 0.051680}},
                {{5, 8.044909}, {4, 12.212630}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(
        with_section(job, "/TECHNICAL", std::string(c.constraints) + "/LMTEST\n PVAL=0.05;\n"), {"hs9.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    expect_chi_change(l, c.normal);
    int added = -1;
    expect_robust_test(l, c.rows, c.steps, added);
  }
}

// hs9_cfa with an intercept of each variable (ANALYSIS=MOMENT), E1's
// variance held at 0.5 and V1's intercept at 5, by `method` with
// SE=OBSERVED and the LM test.
std::string held_means_lm_job(const std::string& method) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=" + method + ";");
  job.replace(job.find("ANALYSIS=COVARIANCE;"), 20, "ANALYSIS=MOMENT; SE=OBSERVED;");
  job.replace(job.find(" E1 TO E9 = *;"), 14, " E1 = 0.5; E2 TO E9 = *;");
  job.replace(job.find(" V1 = *F1"), 9, " V1 = 5V999 + *F1");
  for (int i = 2; i <= 9; ++i) {
    const std::string v = " V" + std::to_string(i) + " = *F";
    job.replace(job.find(v), v.size(), " V" + std::to_string(i) + " = *V999 + *F");
  }
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  return with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n");
}

// hs9_cfa with an intercept of each variable (ANALYSIS=MOMENT), E1's
// variance held at 0.5 and V1's intercept at 5, by ELS with SE=OBSERVED
// (els_means_reference.py lm [robust]: its own ELS fit of the central
// function a Q - c2 z^2, T 70.507495 on 26 df; over the expanded model the
// information the estimation takes, a times the Hessian of Q by second
// central differences of its values less 2 c2 t t', and the ELS
// gradient): the 26 candidates' tests (V9,F1's conditional information is
// negative, -13.776 as the script's chi-square: not computed, 0; a factor
// mean F1,V999 is F1's covariance with the constant, its central variance
// 1 - kappa^2, which the Hessian holds: 1.186208, the expected
// information's 1.182811) and the forward steps. By ELS,ROBUST the same
// table, then the carried candidates' robust test in the elliptical weight
// of the central moments, blockdiag(a W_I - c2 w w', a I), Gamma's means
// block the sample covariances (V1,F2's 16.253 is 3.183). Two groups of
// the same cases, nothing shared, reproduce the one group in each. Under
// (V2,F1)-(V3,F1)=0 (see below) the tie's tests, normal-theory and robust.
TEST_F(LmWald, MeanStructureByElsWithTheObservedInformation) {
  const std::string job = held_means_lm_job("ELS");
  const std::vector<LmExpectedRow> rows = {{"V1,F2", 16.252914, 0.441782, 0.373954},
                                           {"V7,F1", 14.378883, -0.276557, -0.253755},
                                           {"V3,F2", 10.180489, -0.176532, -0.156045},
                                           {"V9,F2", 4.736757, 0.264778, 0.262285},
                                           {"V5,F1", 3.738100, -0.148798, -0.115281},
                                           {"V2,F3", 2.280196, -0.115720, -0.098255},
                                           {"F1,V999", 1.186208, -0.068063, -0.068063},
                                           {"V1,V999", 1.182811, -0.064230, -0.054369},
                                           {"E1,E1", 0.406519, -0.088474, -0.176947},
                                           {"V9,F1", 0.0, 0.0, 0.0},
                                           {"F2,V999", 0.0, 0.0, 0.0}};
  const std::vector<LmExpectedStep> steps = {{"V1,F2", 16.252914, 16.252914},
                                             {"V7,F1", 38.127979, 21.875065}};
  const auto l = run_case(job, {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  expect_one_group(l, rows, steps, 26);
  std::string robust = job;
  robust.replace(robust.find("METHOD=ELS;"), 11, "METHOD=ELS,ROBUST;");
  const auto r = run_case(robust, {"hs9.dat"});
  expect_one_group(r, rows, steps, 26);
  const std::vector<ConstraintRow> carried = {
      {3.183024, 0.086520}, {6.713906, -0.116421}, {7.896778, -0.151883}, {0.890285, 0.049766}};
  int added = -1;
  expect_robust_test(r, carried, {{3, 7.896778}, {2, 14.581924}}, added);
  // Two groups of the same cases, nothing shared: each group's rows and
  // carried candidates' robust tests are the one group's.
  std::string first = robust;
  first.replace(first.find(" SE=OBSERVED;"), 13, " SE=OBSERVED; GROUPS=2;");
  first.replace(first.find("/LMTEST\n PVAL=0.05;\n"), 20, "");
  const auto two = run_case(first + robust, {"hs9.dat"});
  const auto both_rows = univariate_rows(two, 0);
  ASSERT_EQ(both_rows.size(), 52u) << ::testing::PrintToString(two);
  for (const int g : {1, 2})
    expect_group_rows(both_rows, {{g, "V1,F2", 16.252914, 0.441782, 0.373954},
                                  {g, "V7,F1", 14.378883, -0.276557, -0.253755},
                                  {g, "V3,F2", 10.180489, -0.176532, -0.156045},
                                  {g, "V9,F1", 0.0, 0.0, 0.0}});
  std::vector<ConstraintRow> both = carried;
  both.insert(both.end(), carried.begin(), carried.end());
  expect_robust_test(two, both, {}, added);
  // Under (V2,F1)-(V3,F1)=0 (lm tied, its own fit of the tied model, T
  // 74.871857 on 27 df): the tie's test from that information's bordered
  // inverse and the LS gradient's normal-theory middle matrix, then the
  // candidates with the tie kept; by ELS,ROBUST the tie's robust test, then
  // the carried candidates' with it kept.
  const std::string tie = "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n";
  const auto t = run_case(with_section(job, "/LMTEST", tie), {"hs9.dat"});
  expect_first_constraint(t, 1.290811, -0.037298);
  const std::vector<LmExpectedRow> tied_rows = {
      {"V7,F1", 14.798377, -0.278388, -0.255440},  {"V1,F2", 13.416501, 0.394756, 0.334406},
      {"V2,F3", 6.740211, -0.145160, -0.123253},   {"V3,F3", 5.608172, 0.129004, 0.114034},
      {"V9,F2", 5.332438, 0.291760, 0.289020},     {"V3,F2", 0.857375, -0.037183, -0.032868},
      {"F1,V999", 1.186119, -0.068140, -0.068140}, {"E1,E1", 0.356606, -0.083055, -0.166110}};
  const std::vector<LmExpectedStep> tied_steps = {
      {"V7,F1", 14.798377, 14.798377}, {"V1,F2", 35.504175, 20.705798}, {"V2,F3", 48.500073, 12.995898}};
  expect_one_group(t, tied_rows, tied_steps, 26);
  const auto tr = run_case(with_section(robust, "/LMTEST", tie), {"hs9.dat"});
  expect_first_constraint(tr, 1.920913, -0.055504);
  expect_one_group(tr, tied_rows, tied_steps, 26);
  expect_robust_test(tr,
                     {{1.920913, -0.055504},
                      {2.694806, 0.079290},
                      {3.455671, -0.074423},
                      {2.944410, 0.067730},
                      {8.023897, -0.150946},
                      {0.933822, 0.051093}},
                     {{5, 8.023897}, {4, 12.207975}}, added);
}

// The same model by EGLS and ERLS with SE=OBSERVED (els_means_reference.py
// lm egls|erls [robust] [tied]: its own fit, T 74.232383 and 78.467416 on
// 26 df; over the expanded model the information the estimation takes,
// a times the Hessian of the function's normal-theory part by second
// central differences of its values (EGLS the GLS function of the central
// moments and the means, ERLS the augmented moments' ML function) less
// 2 c2 t t', t_a = tr(A dSigma_a) with A = S^-1 or Sigma^-1, and the
// elliptical gradient a dQ - 2 c2 z t): the candidates' tests (V9,F1's
// conditional information negative, not computed) and the forward steps,
// which by EGLS run far past the univariate statistics (37.254 then
// 167.838: that observed information is indefinite over the expanded
// model). With ROBUST the carried candidates' robust test in the
// elliptical weight of the central moments, blockdiag(a W(A) - c2 w w',
// a A), Gamma's means block S (EGLS) or Sigma (ERLS). Two groups of the
// same cases, nothing shared, reproduce the one group in each. Under
// (V2,F1)-(V3,F1)=0 (the script's fit of the tied model, T 77.342975 and
// 80.296631 on 27 df) the tie's test with the information its own middle
// matrix, the candidates with the tie kept, and the robust tests.
TEST_F(LmWald, MeanStructureByEglsAndErlsWithTheObservedInformation) {
  const struct {
    const char* method;
    std::vector<LmExpectedRow> rows;
    std::vector<LmExpectedStep> steps;
    std::vector<ConstraintRow> carried;
    std::vector<std::pair<int, double>> robust_steps;
    ConstraintRow tie, robust_tie;
    std::vector<LmExpectedRow> tied_rows;
    std::vector<LmExpectedStep> tied_steps;
    std::vector<ConstraintRow> tied_carried;
    std::vector<std::pair<int, double>> tied_robust_steps;
  } cases[] = {
      {"EGLS",
       {{"V7,F1", 37.254497, -1.153065, -1.155665},
        {"V5,F1", 13.470564, -0.367900, -0.297396},
        {"V1,F2", 10.804994, 0.756054, 0.708701},
        {"V3,F2", 6.545317, -0.227670, -0.223643},
        {"F1,V999", 0.858719, -0.079560, -0.079560},
        {"V1,V999", 0.867865, -0.064230, -0.060207},
        {"E1,E1", 0.180349, 0.048719, 0.097438},
        {"V9,F1", 0.0, 0.0, 0.0},
        {"F2,V999", 0.0, 0.0, 0.0}},
       {{"V7,F1", 37.254497, 37.254497},
        {"V1,F2", 167.838019, 130.583522},
        {"V4,F1", 300.226069, 132.388050}},
       {{2.274115, 0.159126},
        {5.851980, -0.203553},
        {2.934558, 0.117496},
        {5.964796, -0.162907},
        {7.066715, -0.218722},
        {1.427359, 0.074217}},
       {{5, 7.066715}, {2, 13.461311}, {4, 17.866719}},
       {3.413560, -0.193255},
       {3.253749, -0.184208},
       {{"V7,F1", 39.927683, -1.129947, -1.134903},
        {"V5,F1", 10.773138, -0.340878, -0.273429},
        {"V1,F2", 8.137905, 0.711515, 0.679394},
        {"V3,F3", 5.516137, 0.197793, 0.200775},
        {"V3,F2", 1.464114, -0.093847, -0.095262},
        {"F1,V999", 0.858572, -0.082253, -0.082253},
        {"E1,E1", 0.252771, 0.057986, 0.115972}},
       {{"V7,F1", 39.927683, 39.927683},
        {"V1,F2", 400.673549, 360.745866},
        {"V4,F1", 2010.049204, 1609.375655}},
       {{3.253749, -0.184208},
        {1.438416, 0.125764},
        {5.222549, 0.187266},
        {2.613197, 0.116060},
        {4.859500, -0.153762},
        {7.749531, -0.219310},
        {1.849920, 0.081115}},
       {{6, 7.749531}, {3, 13.089601}}},
      {"ERLS",
       {{"V7,F1", 19.725433, -0.416408, -0.382212},
        {"V1,F2", 8.011704, 0.380178, 0.325892},
        {"V5,F1", 7.330384, -0.194719, -0.150887},
        {"V3,F2", 5.989611, -0.199297, -0.176184},
        {"F1,V999", 0.869065, -0.069219, -0.069219},
        {"V1,V999", 0.874491, -0.064626, -0.055398},
        {"E1,E1", 0.177711, 0.053632, 0.107265},
        {"V9,F1", 0.0, 0.0, 0.0},
        {"F2,V999", 0.0, 0.0, 0.0}},
       {{"V7,F1", 19.725433, 19.725433},
        {"V1,F2", 35.586597, 15.861164},
        {"V5,F1", 48.255890, 12.669293},
        {"V3,F2", 52.425093, 4.169203}},
       {{3.272047, 0.155268},
        {6.618873, -0.220235},
        {6.671660, -0.177221},
        {17.129848, -0.361614},
        {2.931527, 0.087330}},
       {{4, 17.129848}, {3, 23.588174}, {2, 28.606880}},
       {2.570566, -0.159176},
       {3.889602, -0.240855},
       {{"V7,F1", 20.111304, -0.419408, -0.384967},
        {"V5,F1", 7.030135, -0.191523, -0.148410},
        {"V1,F2", 5.991708, 0.319680, 0.274037},
        {"V3,F3", 2.395171, 0.120703, 0.109201},
        {"V3,F2", 1.961359, -0.099356, -0.089888},
        {"F1,V999", 0.869089, -0.069221, -0.069221},
        {"E1,E1", 0.177670, 0.053290, 0.106580}},
       {{"V7,F1", 20.111304, 20.111304}, {"V1,F2", 33.495568, 13.384264}, {"V5,F1", 44.543893, 11.048325}},
       {{3.889602, -0.240855},
        {2.461418, 0.131326},
        {6.459527, -0.175978},
        {17.514619, -0.365256},
        {3.066566, 0.090092}},
       {{4, 17.514619}, {1, 24.205629}, {3, 29.684863}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const std::string job = held_means_lm_job(c.method);
    const auto l = run_case(job, {"hs9.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_one_group(l, c.rows, c.steps, 26);
    const std::string robust = held_means_lm_job(std::string(c.method) + ",ROBUST");
    const auto r = run_case(robust, {"hs9.dat"});
    expect_one_group(r, c.rows, c.steps, 26);
    int added = -1;
    expect_robust_test(r, c.carried, c.robust_steps, added);
    // Two groups of the same cases, nothing shared.
    std::string first = robust;
    first.replace(first.find(" SE=OBSERVED;"), 13, " SE=OBSERVED; GROUPS=2;");
    first.replace(first.find("/LMTEST\n PVAL=0.05;\n"), 20, "");
    const auto two = run_case(first + robust, {"hs9.dat"});
    const auto both_rows = univariate_rows(two, 0);
    ASSERT_EQ(both_rows.size(), 52u) << ::testing::PrintToString(two);
    for (const int g : {1, 2})
      for (const LmExpectedRow& e : {c.rows[0], c.rows[1], c.rows[7]})
        expect_group_rows(both_rows, {{g, e.pair, e.chi, e.change, e.standardized}});
    std::vector<ConstraintRow> both = c.carried;
    both.insert(both.end(), c.carried.begin(), c.carried.end());
    expect_robust_test(two, both, {}, added);
    // The tie's tests, then the candidates with it kept.
    const std::string tie = "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n";
    const auto t = run_case(with_section(job, "/LMTEST", tie), {"hs9.dat"});
    expect_first_constraint(t, c.tie.chi, c.tie.change);
    expect_one_group(t, c.tied_rows, c.tied_steps, 26);
    const auto tr = run_case(with_section(robust, "/LMTEST", tie), {"hs9.dat"});
    expect_first_constraint(tr, c.robust_tie.chi, c.robust_tie.change);
    expect_one_group(tr, c.tied_rows, c.tied_steps, 26);
    expect_robust_test(tr, c.tied_carried, c.tied_robust_steps, added);
  }
}

// V4-V9 of hs9 with free intercepts, two correlated factors of unit
// variance and the intercepts of V8 and V9 equal (ANALYSIS=MOMENT), by
// `method` with SE=OBSERVED, of the cases of `data` (`head` the group
// count, `tail` the sections after the constraints).
std::string observed_means_group(const std::string& method, const std::string& data, int cases,
                                 const std::string& head, const std::string& tail) {
  return "/TITLE\n observed information with means\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=9; CASES=" + std::to_string(cases) + "; MATRIX=RAW;" + head +
         "\n ANALYSIS=MOMENT; METHOD=" + method +
         "; SE=OBSERVED;\n/EQUATIONS\n V4 = *V999 + *F1 + E4;\n V5 = *V999 + *F1 + E5;\n"
         " V6 = *V999 + *F1 + E6;\n V7 = *V999 + *F2 + E7;\n V8 = *V999 + *F2 + E8;\n"
         " V9 = *V999 + *F2 + E9;\n/VARIANCES\n F1 TO F2 = 1;\n E4 TO E9 = *;\n/COVARIANCES\n F1 TO F2 = *;\n"
         "/CONSTRAINTS\n (V8,V999) = (V9,V999);\n" +
         tail + "/END\n";
}

// One group's job with the LM test of the errors' covariances.
std::string observed_means_job(const std::string& method) {
  return observed_means_group(method, "hs9.dat", 301, "",
                              "/LMTEST\n SET = PEE;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n");
}

// LS and GLS of that mean structure with SE=OBSERVED: the candidates'
// tests take the Hessian of the central function, the constant's own
// variance held out of the sweep (swept with the free parameters it gave
// E8,E7 28.822 by LS and left the robust test singular).
// lm_observed_ls_means_reference.py [gls] fits each function itself and
// takes the Hessian of (N - 1) F by central differences over the expanded
// model's values; by GLS E8,E7's conditional information is negative: 0.
// By LS,ROBUST the robust test of E8,E7 beside the equal intercepts: M =
// (N - 1)/4 X Gamma X', X the second derivatives of F in the values and
// the sample moments (LS's: the identity's weight), Gamma's means block
// the sample covariances; releasing the intercepts 6.232510 (the
// estimation's records give it alone too). The hs9 halves as two groups
// with nothing shared (lm_observed_ls_means_reference.py hs9_odd.dat
// hs9_even.dat: each half fitted and tested alone, the blocks side by
// side): each group's equal intercepts, then group 1's E8,E7 (step 2
// adds it to group 2's constraint, of the other group: 4.155579 +
// 2.590969). With the loadings and F2,F1 equal across the halves
// (lm_observed_ls_means_reference.py shared: the joint LS fit, each
// group's blocks over its own values bordered by the nine constraints).
TEST_F(LmWald, MeanStructureByLsAndGlsWithTheObservedInformation) {
  const auto l = run_case(observed_means_job("LS,ROBUST"), {"hs9.dat"});
  expect_chi_change(l, {{"E8,E7", 29.437227, 1.183782},
                        {"E9,E7", 3.584625, -0.187995},
                        {"E9,E5", 2.780732, 0.116195},
                        {"E8,E4", 2.024106, -0.091558},
                        {"E7,E4", 0.531258, 0.046684},
                        {"E9,E8", 0.519498, -0.084702}});
  int added = -1;
  expect_robust_test(l, {{6.232510, 0.271652}, {3.210797, 0.129118}}, {{1, 6.232510}}, added);
  ASSERT_GE(added, 0);
  EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added) + 1]), "          CONSTR:    2   (  E8,E7  ) =    0.000");
  const auto h =
      run_case(observed_means_group("LS,ROBUST", "hs9_odd.dat", 151, " GROUPS=2;", "") +
                   observed_means_group("LS,ROBUST", "hs9_even.dat", 150, "",
                                        "/LMTEST\n SET = PEE;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n"),
               {"hs9_odd.dat", "hs9_even.dat"});
  const auto halves = univariate_rows(h, 0);
  const struct {
    const char* pair;
    double chi, change;
  } rows[] = {{"1,E8,E7", 8.564789, 0.509607},
              {"2,E9,E5", 2.986969, 0.161853},
              {"1,E9,E7", 2.664306, -0.199491},
              {"2,E8,E7", 0.0, 0.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pair);
    ASSERT_EQ(halves.count(r.pair), 1u);
    EXPECT_TRUE(agrees3(std::stod(halves.at(r.pair)[5]), r.chi));
    EXPECT_TRUE(agrees3(std::stod(halves.at(r.pair)[8]), r.change));
  }
  int from = -1;
  expect_robust_test(h, {{2.193268, 0.228075}, {4.155579, 0.313629}, {2.590969, 0.154163}},
                     {{2, 4.155579}, {3, 6.746548}}, from);
  // Shared loadings (T 50.347435; the groups' factor variances are
  // candidates too): the nine constraints' robust tests, then the eight
  // carried.
  const auto c =
      run_case(observed_means_group("LS,ROBUST", "hs9_odd.dat", 151, " GROUPS=2;", "") +
                   observed_means_group(
                       "LS,ROBUST", "hs9_even.dat", 150, "",
                       " SET = GVF, PFF;\n/LMTEST\n SET = PEE;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n"),
               {"hs9_odd.dat", "hs9_even.dat"});
  const auto shared = univariate_rows(c, 0);
  for (const auto& r : {std::tuple<const char*, double, double>{"2,F1,F1", 17.047793, -0.314333},
                        {"1,F1,F1", 10.467334, 0.193000},
                        {"1,E6,E5", 4.922337, 0.249007},
                        {"2,E8,E4", 3.812945, -0.168361},
                        {"1,F2,F2", 0.831229, -0.143114}}) {
    SCOPED_TRACE(std::get<0>(r));
    ASSERT_EQ(shared.count(std::get<0>(r)), 1u);
    EXPECT_TRUE(agrees3(std::stod(shared.at(std::get<0>(r))[5]), std::get<1>(r)));
    EXPECT_TRUE(agrees3(std::stod(shared.at(std::get<0>(r))[8]), std::get<2>(r)));
  }
  int held = -1;
  expect_robust_test(c,
                     {{2.193268, 0.228075},
                      {4.155579, 0.313629},
                      {1.961951, 0.026530},
                      {1.843271, 0.043445},
                      {2.122236, 0.051415},
                      {2.171189, 0.047731},
                      {0.269147, 0.028244},
                      {0.067673, 0.015563},
                      {0.000634, 0.001397},
                      {1.784036, 0.032895},
                      {1.592864, 0.081199},
                      {2.248013, 0.113721},
                      {2.876453, 0.124510},
                      {3.220252, 0.129137},
                      {1.784036, -0.032895},
                      {1.465672, -0.077419},
                      {2.023802, -0.105783}},
                     {{2, 4.155579}}, held);
  const auto g = run_case(observed_means_job("GLS"), {"hs9.dat"});
  expect_chi_change(g, {{"E7,E4", 5.920701, 0.098612},
                        {"E8,E4", 4.877351, -0.078827},
                        {"E9,E7", 3.093745, -0.191676},
                        {"E7,E5", 2.781682, -0.072127},
                        {"E8,E7", 0.0, 0.0}});
}

// A fixed intercept as the candidate: the six complete cases V1 = 1..6,
// V2 = 3 2 5 4 6 8, V1 = *V999 + E1, V2 = 0V999 + *V1 + E2, by LS and GLS
// with the expected and the observed information.
// lm_observed_intercept_reference.py fits each central function itself
// and forms v = H_cc - H_cF H_FF^-1 H_Fc of the expanded model (H the
// Hessian of (N - 1) F / 2 by central differences, or the expected
// information); LM = s_c^2 / v. By LS with SE=OBSERVED 1.219261 (with the
// constant's own variance swept beside the free parameters, 1.205). By
// GLS with SE=OBSERVED v is -0.229959 (the profile of (N - 1) F / 2 in the
// intercept, the others re-fitted, curves by -0.229952): no test, 0.
TEST_F(LmWald, FixedInterceptWithTheObservedInformation) {
  write("em6.dat", "1 3\n2 2\n3 5\n4 4\n5 6\n6 8\n");
  const struct {
    const char* options;
    double chi, change;
  } cases[] = {{"METHOD=LS; SE=OBSERVED;", 1.219261, 1.674802},
               {"METHOD=LS;", 0.877517, 1.205375},
               {"METHOD=GLS; SE=OBSERVED;", 0.0, 0.0},
               {"METHOD=GLS;", 0.924441, 1.579387}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const auto l =
        run_job(std::string("/TITLE\n a fixed intercept\n/SPECIFICATIONS\n DATA='em6.dat'; VARIABLES=2;"
                            " CASES=6; MATRIX=RAW;\n ANALYSIS=MOMENT; ") +
                c.options +
                "\n/EQUATIONS\n V1 = *V999 + E1;\n V2 = 0V999 + *V1 + E2;\n/VARIANCES\n E1 TO E2 = *;\n"
                "/LMTEST\n/END\n");
    expect_chi_change(l, {{"V2,V999", c.chi, c.change}});
  }
}

// hs9 by ERLS with SE=OBSERVED: c1 times the Hessian of the ML function
// less 2 c2 t t', as the estimation takes it (lm_elliptical_reference.py
// observed-ml: its own ERLS fit, T 77.503306, the analytic Hessian of
// ln|Sigma| + tr(S Sigma^-1) at the estimates, W = Sigma^-1, the
// elliptical gradient). V9,F1 and V1,F2 have a negative conditional
// information (-104.33 and -85.77 as the script's chi-squares): 0. The
// expected information gives V9,F1 34.682 here. Under (V2,F1)-(V3,F1)=0
// (observed-ml-constrained: the tied fit, T 79.371122 on 25 df) the tie's
// test from the multipliers the estimation leaves with that information,
// then the loadings with the tie kept. By ERLS,ROBUST (observed-ml
// robust: the cases' middle matrix of the elliptical score) the robust
// test of the four loadings significant by that information (V8,F1, 3.678
// there, is not carried).
TEST_F(LmWald, Hs9LoadingsByErlsWithTheObservedInformation) {
  std::string job = slurp(kReference + "hs9_cfa.zav");
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ERLS;\n SE=OBSERVED;");
  job.replace(job.find("CONVERGENCE=0.000001;"), 21, "CONVERGENCE=0.000000001;");
  expect_one_group(
      run_case(with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n"), {"hs9.dat"}),
      {{"V4,F1", 1.241060, 0.074195, 0.063735},
       {"V5,F1", 7.454122, -0.198933, -0.154155},
       {"V6,F1", 2.928908, 0.108589, 0.099113},
       {"V7,F1", 20.472828, -0.438565, -0.402526},
       {"V8,F1", 3.678139, -0.170485, -0.168361},
       {"V9,F1", 0.0, 0.0, 0.0},
       {"V1,F2", 0.0, 0.0, 0.0},
       {"V2,F2", 0.016111, -0.011030, -0.009368},
       {"V3,F2", 8.747087, -0.270237, -0.238940},
       {"V7,F2", 0.093472, -0.020846, -0.019133},
       {"V8,F2", 3.146565, -0.117760, -0.116293},
       {"V9,F2", 6.972925, 0.209413, 0.207514},
       {"V1,F3", 0.019629, 0.022524, 0.019294},
       {"V2,F3", 1.635415, -0.133734, -0.113579},
       {"V3,F3", 0.695295, 0.085994, 0.076035},
       {"V4,F3", 0.003192, -0.003230, -0.002775},
       {"V5,F3", 0.191274, -0.027269, -0.021131},
       {"V6,F3", 0.264602, 0.027862, 0.025431}},
      {{"V7,F1", 20.472828, 20.472828}, {"V5,F1", 27.713880, 7.241052}, {"V3,F2", 34.348408, 6.634528}});
  const auto l =
      run_case(with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n"),
               {"hs9.dat"});
  EXPECT_GE(find_trimmed(l, "  CHI-SQUARE =       79.371 BASED ON      25 DEGREES OF FREEDOM"), 0);
  expect_first_constraint(l, 2.576016, -0.161316);
  expect_chi_change(l, {{"V5,F1", 7.125878, -0.195757},
                        {"V7,F1", 20.846995, -0.440693},
                        {"V9,F1", 0.0, 0.0},
                        {"V1,F2", 105.895595, 4.840290},
                        {"V3,F2", 2.651653, -0.122026},
                        {"V9,F2", 7.014596, 0.207337},
                        {"V2,F3", 3.938973, -0.183451},
                        {"V3,F3", 2.213881, 0.121572}});
  job.replace(job.find("METHOD=ERLS;"), 12, "METHOD=ERLS,ROBUST;");
  const auto r = run_case(with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.05;\n"), {"hs9.dat"});
  int added = -1;
  expect_robust_test(
      r, {{11.263530, -0.347981}, {6.712266, -0.179135}, {16.930422, -0.362680}, {2.820937, 0.084719}},
      {{3, 16.930422}, {1, 26.795525}, {2, 31.238442}}, added);
  ASSERT_GE(added, 0);
  expect_carried_list(r, added, {"  V3,F2  ", "  V5,F1  ", "  V7,F1  ", "  V9,F2  "});
}

// hs9_cfa_mlmiss by ML,ROBUST with SE=OBSERVED under (V2,F1)-(V3,F1)=0 and
// (V5,F2)-(V6,F2)=0: the constraints' multipliers and the carried
// loadings' from the bordered inverse of the observed information, V =
// P M P' with M the sum of the cases' scores' products.
// lm_observed_robust_reference.py incomplete-constrained (plain python: its
// own fit of the tied model by the observed-data likelihood, T 90.283765,
// the Hessian of -ln L with the saturated means profiled out). The
// expected information gives 3.297 and 5.155 for the two constraints.
TEST_F(LmWald, IncompleteDataRobustConstraintsWithTheObservedInformation) {
  std::string job = observed_incomplete_job();
  job.replace(job.find("METHOD=ML;"), 10, "METHOD=ML,ROBUST;");
  job = with_section(job, "/LMTEST", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n (V5,F2)-(V6,F2)=0;\n");
  const auto l = run_case(job, {"hs9_miss7.dat"});
  EXPECT_GE(find_trimmed(l, "  LIKELIHOOD RATIO CHI-SQUARE =       90.284 BASED ON    26 DEGREES OF FREEDOM"),
            0);
  const int t = find_trimmed(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(t, 0) << ::testing::PrintToString(l);
  expect_released_constraints(l, t, {{3.292143, -0.214906}, {5.262100, 0.124657}});
  const auto normal = lm_rows(l);
  const std::tuple<const char*, double, double> rows[] = {
      {"V9,F1", 93.500312, 1.450615}, {"V7,F1", 15.987315, -0.365298}, {"V9,F2", 6.703168, 0.186127},
      {"V8,F2", 3.692098, -0.125045}, {"V2,F3", 3.371941, -0.163996},  {"V3,F2", 2.617728, -0.121606},
      {"V5,F1", 0.127269, -0.021745}};
  for (const auto& [pair, chi, change] : rows) {
    SCOPED_TRACE(pair);
    ASSERT_EQ(normal.count(pair), 1u);
    EXPECT_TRUE(agrees3(normal.at(pair).chi, chi));
    EXPECT_TRUE(agrees3(normal.at(pair).change, change));
  }
  int added = -1;
  expect_robust_test(l,
                     {{3.292143, -0.214906},
                      {5.262100, 0.124657},
                      {12.270337, -0.280367},
                      {14.068197, 0.218262},
                      {4.061295, 0.112770}},
                     {{4, 14.068197}, {1, 18.771168}, {3, 24.193496}}, added);
  ASSERT_GE(added, 0);
  const char* carried[] = {"V7,F1", "V9,F1", "V9,F2"};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1 + k)]),
              std::string(10, ' ') + "CONSTR:    " + std::to_string(3 + k) + "   (  " + carried[k] +
                  "  ) =    0.000");
}

// The equal-means model of V1, V5 and V9 (V_i = F1 + E_i, F1 = g V999 +
// D1: three means in g) of `data` under MISSING=ML by ML,ROBUST with
// `options`, `head` after its MATRIX=RAW; and `tail` after its
// variances, then (with `lm`) its LM test of the errors' covariances, the
// intercepts and the loadings (fixed at 1).
std::string incomplete_means_job(const std::string& data, int cases, const std::string& options,
                                 const std::string& head = "", const std::string& tail = "", bool lm = true) {
  return "/TITLE\n incomplete means\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=9; CASES=" + std::to_string(cases) + "; MATRIX=RAW;" + head +
         "\n ANALYSIS=MOMENT; METHOD=ML,ROBUST; MISSING=ML;" + options +
         "\n/EQUATIONS\n V1 = F1 + E1;\n V5 = F1 + E5;\n V9 = F1 + E9;\n F1 = *V999 + D1;\n"
         "/VARIANCES\n D1 = *; E1 = *; E5 = *; E9 = *;\n" +
         tail + (lm ? "/LMTEST\n SET=PEE,GVV,BVF; PVAL=0.05;\n" : "") +
         "/TECHNICAL\n CONVERGENCE=0.000000001;\n/END\n";
}

// The robust LM test of a mean structure of incomplete data: the cases'
// scores s_i = 1/2 [u' dSigma_oo u - tr(W dSigma_oo)] + dmu_o' u of the
// central moments' derivatives give M = sum s_i s_i'; with SE=OBSERVED
// the information is the Hessian of -ln L over the parameters (the means
// the model's; the LM test printed its not-available note for it), the
// constant's own variance out of the sweep. Expected
// values: lm_observed_robust_reference.py incomplete-means and
// incomplete-means-expected (plain python: its own fit of the model to
// hs9_miss7.dat by the observed-data likelihood, T 130.974927, phi .349697,
// psi .878737, 1.792111, .887209, g 4.998312; its Hessian central
// differences of the analytic score; held_tests for the carried candidates,
// whose loadings at 1 the robust table conditions on). The observed
// information's joint statistics grow with the loadings beside the
// intercepts (its conditional block is far from the expected one's).
// DERIV's columns of a group in moment form already hold the central
// covariances' derivatives (but the constant's own variance's): taking
// dmu mu' + mu dmu' off them again gave V5,V999 2.382 for 75.399 (2.485
// for 137.227 observed); the constant's variance left in the observed
// sweep gave V9,V999 131.398 for 131.760.
TEST_F(LmWald, RobustTestOfIncompleteDataWithMeans) {
  const struct {
    const char* name;
    std::string options;
    std::vector<LmExpectedRow> normal;
    std::vector<LmExpectedStep> steps;
    std::vector<std::string> pairs;
    std::vector<ConstraintRow> robust;
    std::vector<std::pair<int, double>> robust_steps;
    std::vector<std::tuple<const char*, double, double>> table;
  } cases[] = {{"observed",
                " SE=OBSERVED;",
                {{"E5,E1", 5.849401, 0.266490, 0.212358},
                 {"E9,E1", 1.986958, 0.148247, 0.167897},
                 {"E9,E5", 21.553727, -0.609674, -0.483506},
                 {"V1,V999", 3.881328, -0.176311, -0.159076},
                 {"V5,V999", 155.886616, -1.600068, -1.093322},
                 {"V9,V999", 131.759603, 1.103153, 0.991899},
                 {"V1,F1", 3.149336, -0.032245, -0.017204},
                 {"V5,F1", 167.186005, -0.340053, -0.137405},
                 {"V9,F1", 117.317201, 0.199073, 0.105850}},
                {{"V5,F1", 167.186005, 167.186005},
                 {"V1,V999", 322.294808, 155.108803},
                 {"V9,F1", 3944.768714, 3622.473906},
                 {"E5,E1", 10355.939948, 6411.171234}},
                {"  E5,E1  ", "  E9,E5  ", "  V1,V999", "  V5,V999", "  V9,V999", "  V5,F1  ", "  V9,F1  "},
                {{6.138285, 0.279651},
                 {19.730865, -0.558112},
                 {5.495675, -0.249644},
                 {137.226793, -1.408538},
                 {110.858444, 0.928159},
                 {129.853735, -0.264120},
                 {111.802123, 0.189714}},
                {{4, 137.226793}, {5, 158.128131}},
                {{"E5,E1", 0.158772, -0.048830},
                 {"E9,E5", 0.009741, 0.013373},
                 {"V1,V999", 0.020353, -0.172679},
                 {"V5,V999", 4.599967, -1.730137},
                 {"V9,V999", 3.163306, 1.139275}}},
               {"expected",
                "",
                {{"E5,E1", 5.533305, 0.252089, 0.200882},
                 {"E9,E1", 1.749595, 0.130537, 0.147840},
                 {"E9,E5", 13.865190, -0.392194, -0.311032},
                 {"V1,V999", 2.769808, -0.125820, -0.113520},
                 {"V5,V999", 78.825202, -0.809086, -0.552846},
                 {"V9,V999", 79.266053, 0.663653, 0.596722},
                 {"V1,F1", 2.176879, -0.022288, -0.011892},
                 {"V5,F1", 80.015925, -0.162751, -0.065763},
                 {"V9,F1", 77.058360, 0.130759, 0.069526}},
                {{"V5,F1", 80.015925, 80.015925},
                 {"V9,V999", 111.769673, 31.753748},
                 {"E9,E5", 124.041443, 12.271770}},
                {"  E5,E1  ", "  E9,E5  ", "  V5,V999", "  V9,V999", "  V5,F1  ", "  V9,F1  "},
                {{4.761719, 0.216937},
                 {16.672404, -0.471600},
                 {75.398893, -0.773917},
                 {71.994362, 0.602771},
                 {73.526619, -0.149551},
                 {73.367379, 0.124495}},
                {{3, 75.398893}, {6, 95.070761}},
                {{"E5,E1", 0.266055, -0.058168},
                 {"E9,E5", 1.238955, 0.151663},
                 {"V5,V999", 0.155445, -0.617982},
                 {"V9,V999", 0.266055, -0.831415}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = run_case(incomplete_means_job("hs9_miss7.dat", 301, c.options), {"hs9_miss7.dat"});
    EXPECT_GE(
        find_trimmed(l, "  LIKELIHOOD RATIO CHI-SQUARE =      130.975 BASED ON     4 DEGREES OF FREEDOM"), 0);
    expect_one_group(l, c.normal, c.steps, 9);
    int added = -1;
    expect_robust_test(l, c.robust, c.robust_steps, added);
    ASSERT_GE(added, 0);
    // The carried loadings are held at their value 1.
    for (std::size_t k = 0; k < c.pairs.size(); ++k)
      EXPECT_EQ(rtrim(l[added + 1 + k]),
                "          CONSTR:    " + std::to_string(k + 1) + "   (" + c.pairs[k] +
                    ") =    " + (c.pairs[k].find(",F1") != std::string::npos ? "1" : "0") + ".000");
    // The robust table tests the carried candidates at 0 given those at 1.
    const auto table = lm_rows(l, added);
    EXPECT_EQ(table.size(), c.table.size());
    for (const auto& [pair, chi, change] : c.table) {
      SCOPED_TRACE(pair);
      ASSERT_EQ(table.count(pair), 1u);
      EXPECT_TRUE(agrees3(table.at(pair).chi, chi));
      EXPECT_TRUE(agrees3(table.at(pair).change, change));
    }
  }
}

// Two groups of the model, hs9_miss7.dat's odd- and even-numbered cases,
// g equal across them, with SE=OBSERVED: each group's observed information
// and cases' scores its block, the constraint's robust test and then the
// carried candidates' with it kept. lm_observed_robust_reference.py
// incomplete-means-groups (its own joint fit, T 133.931642; the normal
// test of the constraint 1.647182).
TEST_F(LmWald, RobustTestOfTwoIncompleteGroupsWithMeans) {
  write_miss7_halves();
  const auto l =
      run_job(incomplete_means_job("hs9_miss7_odd.dat", 151, " SE=OBSERVED;", " GROUPS=2;", "", false) +
              incomplete_means_job("hs9_miss7_even.dat", 150, " SE=OBSERVED;", "",
                                   "/CONSTRAINTS\n (1,F1,V999)-(2,F1,V999)=0;\n"));
  EXPECT_GE(find_trimmed(l, "  LIKELIHOOD RATIO CHI-SQUARE =      133.932 BASED ON     9 DEGREES OF FREEDOM"),
            0);
  const int released = find_trimmed(l, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
  ASSERT_GE(released, 0) << ::testing::PrintToString(l);
  expect_released_constraints(l, released, {{1.583696, 0.138593}});
  const int t = find_trimmed(l, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)", released);
  ASSERT_GT(t, released);
  const std::tuple<int, const char*, double, double, double> normal[] = {
      {1, "E5,E1", 0.777573, 0.149424, 0.103529},      {1, "E9,E1", 2.972136, 0.255491, 0.263275},
      {1, "E9,E5", 11.071080, -0.657552, -0.467139},   {1, "V1,V999", 0.673912, -0.092786, -0.081270},
      {1, "V5,V999", 60.322006, -1.404248, -0.906069}, {1, "V9,V999", 70.840922, 1.149140, 1.025824},
      {1, "V1,F1", 0.489777, -0.015753, -0.007663},    {1, "V5,F1", 63.496242, -0.291013, -0.104283},
      {1, "V9,F1", 66.811416, 0.218075, 0.108116},     {2, "E5,E1", 5.979475, 0.318762, 0.304594},
      {2, "E9,E1", 0.002942, 0.007403, 0.009339},      {2, "E9,E5", 10.872890, -0.567603, -0.512444},
      {2, "V1,V999", 1.906381, -0.141295, -0.131641},  {2, "V5,V999", 94.781818, -1.680735, -1.230636},
      {2, "V9,V999", 48.606542, 0.831474, 0.746055},   {2, "V1,F1", 1.529421, -0.025626, -0.015157},
      {2, "V5,F1", 95.476692, -0.338705, -0.157446},   {2, "V9,F1", 45.096048, 0.158519, 0.090299}};
  const auto rows = univariate_rows(l, t);
  EXPECT_EQ(rows.size(), 18u);
  for (const auto& [group, pair, chi, change, standardized] : normal) {
    const std::string key = std::to_string(group) + "," + pair;
    SCOPED_TRACE(key);
    ASSERT_EQ(rows.count(key), 1u);
    const auto& f = rows.at(key);
    EXPECT_TRUE(agrees3(std::stod(f[5]), chi));
    EXPECT_TRUE(agrees3(std::stod(f[8]), change));
    EXPECT_TRUE(agrees3(std::stod(f[9]), standardized));
  }
  const int stage =
      find_trimmed(l, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS IN STAGE  1", t);
  ASSERT_GT(stage, t);
  expect_group_steps(l, stage,
                     {{"2,V5,F1", 95.476692, 95.476692},
                      {"1,V5,F1", 173.174972, 77.698280},
                      {"1,V9,F1", 211.094277, 37.919305},
                      {"2,V9,V999", 233.450392, 22.356115},
                      {"2,V5,V999", 245.673491, 12.223099}});
  int added = -1;
  expect_robust_test(l,
                     {{1.583696, 0.138593, true},
                      {10.380997, -0.616565},
                      {60.516655, -1.408779},
                      {53.618857, 0.869774},
                      {58.081615, -0.266197},
                      {53.164936, 0.173532},
                      {7.491114, 0.399346},
                      {9.976523, -0.520809},
                      {74.771800, -1.325904},
                      {45.214047, 0.773441},
                      {73.512553, -0.260787},
                      {44.690772, 0.157094}},
                     {{9, 74.771800}, {3, 137.367278}, {4, 147.264761}, {10, 158.500418}}, added);
  ASSERT_GE(added, 0);
  const auto table = univariate_rows(l, added);
  const std::tuple<const char*, double, double> robust[] = {
      {"1,E9,E5", 0.157791, 0.084353},   {"1,V5,V999", 4.394994, -3.336002},
      {"1,V9,V999", 3.365932, 2.231799}, {"2,E5,E1", 0.078770, 0.043068},
      {"2,E9,E5", 0.249444, -0.086647},  {"2,V5,V999", 3.149029, -2.057097},
      {"2,V9,V999", 3.506341, 1.992548}};
  EXPECT_EQ(table.size(), 7u);
  for (const auto& [key, chi, change] : robust) {
    SCOPED_TRACE(key);
    ASSERT_EQ(table.count(key), 1u);
    EXPECT_TRUE(agrees3(std::stod(table.at(key)[5]), chi));
    EXPECT_TRUE(agrees3(std::stod(table.at(key)[8]), change));
  }
}

// With a level below every univariate probability no candidate is carried.
TEST_F(LmWald, RobustTestNeedsASignificantMultiplier) {
  std::string job = slurp(kReference + "hs9_cfa_robust.zav");
  job = with_section(job, "/TECHNICAL", "/LMTEST\n PVAL=0.0000000001;\n");
  const auto l = run_case(job, {"hs9.dat"});
  const int none = find_trimmed(l, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,");
  ASSERT_GE(none, 0);
  EXPECT_GE(find_trimmed(l, " ***** THE ROBUST TEST PROCEDURE WILL NOT BE EXECUTED."), none);
  EXPECT_LT(find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"), 0);
}

// An a priori entry on a Beta diagonal, (V1,V1), is no parameter of the
// expanded model: the robust test carries the other entries only, and
// with none left it says so. V9,F1's robust statistic is the offline one
// of the carried-loadings test above (numpy from hs9.dat).
TEST_F(LmWald, RobustTestLeavesOutABetaDiagonal) {
  const std::string base = slurp(kReference + "hs9_cfa_robust.zav");
  {
    SCOPED_TRACE("with V9,F1");
    const auto l =
        run_case(with_section(base, "/TECHNICAL", "/LMTEST\n APRIORI=(V1,V1),(V9,F1);\n"), {"hs9.dat"});
    const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:");
    ASSERT_GE(added, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1)]),
              std::string(10, ' ') + "CONSTR:    1   (  V9,F1  ) =    0.000");
    EXPECT_EQ(l[static_cast<std::size_t>(added + 2)].find("CONSTR:"), std::string::npos);
    const int at = find_prefix(l, "    1    CONSTR:    1", added);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_NEAR(std::stod(f[3]), 25.976905, 0.002 + 1e-3 * 25.976905);
  }
  {
    SCOPED_TRACE("the diagonal alone");
    const auto l = run_case(with_section(base, "/TECHNICAL", "/LMTEST\n APRIORI=(V1,V1);\n"), {"hs9.dat"});
    const int none = find_trimmed(l, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,");
    ASSERT_GE(none, 0) << ::testing::PrintToString(l);
    EXPECT_EQ(find_trimmed(l, " ***** THE ROBUST TEST PROCEDURE WILL NOT BE EXECUTED."), none + 1);
    EXPECT_LT(find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"), 0);
  }
}

// The robust procedure prepares its added constraints whether or not the
// listing shows them: with the listing switch off (an /OUTPUT section
// without LISTING) the retest file's generated model is the same as with
// it on, and frees the four loadings the robust stepwise test entered.
TEST_F(LmWald, RobustRetestDoesNotDependOnTheListing) {
  const std::string base = slurp(kReference + "hs9_cfa_robust.zav");
  const std::string lm = "/LMTEST\n PVAL=0.05;\n/PRINT\n RETEST='r.zav'; LMTEST=YES;\n";
  auto generated = [&](const std::string& extra) {
    const auto l = run_case(with_section(base, "/TECHNICAL", lm + extra), {"hs9.dat"});
    std::vector<std::string> kept;
    bool in = false;
    for (const std::string& line : lines("r.zav")) {
      if (in) kept.push_back(rtrim(line));
      if (line.rfind("! FOLLOWING LISTS ARE GENERATED FROM RETEST", 0) == 0) in = true;
    }
    return std::make_pair(l, kept);
  };
  const auto [listed, on] = generated("");
  const auto [quiet, off] = generated("/OUTPUT\n DATA='o.dat';\n");
  ASSERT_GE(find_trimmed(listed, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:"), 0);
  EXPECT_LT(find_trimmed(quiet, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:"), 0);
  ASSERT_GT(on.size(), 20u);
  EXPECT_EQ(on, off);
  int freed = 0, equations = 0;
  for (const std::string& line : off) {
    const auto f = fields(line);
    if (f.empty() || f[0].size() < 3 || f[0][0] != 'V' || f[0].back() != '=') continue;
    ++equations;
    for (const std::string& w : f) freed += w.size() == 3 && w[0] == '*' && w[1] == 'F';
  }
  EXPECT_EQ(equations, 9);
  EXPECT_EQ(freed, 4);
}

// hs9 with the loadings of V2 and V3 equal, by ML and by ML with robust
// statistics. numpy, from the constrained ML estimates (scipy BFGS, chi-
// square 87.678249): lambda = (C H^-1 C')^-1 C H^-1 g with g the gradient
// and H the expected information (w = 1/2), V = (C H^-1 C')^-1 = 0.326244
// gives 300 lambda^2 / V = 2.852665 (p 0.091223); the robust V = L M L',
// L = V C H^-1 and M of the robust test above, is 0.238053 and gives
// 3.909485 (p 0.048014).
TEST_F(LmWald, TestOfAConstraintNormalAndRobust) {
  struct Case {
    const char* file;
    const char* title;
    double chi, prob;
  } cases[] = {{"hs9_cfa.zav", "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", 2.852665, 0.091223},
               {"hs9_cfa_robust.zav", "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                3.909485, 0.048014}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string job = slurp(kReference + c.file);
    job = with_section(job, "/TECHNICAL", "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n");
    const auto l = run_case(job, {"hs9.dat"});
    const int t = find_trimmed(l, c.title);
    ASSERT_GE(t, 0) << ::testing::PrintToString(l);
    const int at = find_prefix(l, "    1    CONSTR:    1", t);
    ASSERT_GE(at, 0);
    const auto f = fields(l[static_cast<std::size_t>(at)]);
    ASSERT_EQ(f.size(), 6u);
    EXPECT_NEAR(std::stod(f[3]), c.chi, 0.005);
    EXPECT_NEAR(std::stod(f[4]), c.prob, 0.0015);
  }
}

// hs9 by ML,ROBUST with the loadings of V2 and V3 equal: the robust test of
// adding parameters keeps the constraint imposed. Reference:
// lm_groups_reference.py hs9-robust-tied (plain python; it fits the tied
// model itself, T 87.678249, and forms the bordered inverse of the
// constrained information, the cases' fourth-moment middle matrix M and
// P = the constraint rows of that inverse over the free and the carried
// parameters, V = P M P'). The normal-theory test carries six loadings;
// the robust test lists the tie as constraint 1, the carried ones as 2-7.
TEST_F(LmWald, RobustTestOfLoadingsUnderAConstraint) {
  std::string job = slurp(kReference + "hs9_cfa_robust.zav");
  job = with_section(job, "/TECHNICAL",
                     "/CONSTRAINTS\n (V2,F1)-(V3,F1)=0;\n/LMTEST\n PVAL=0.05;\n/PRINT\n RETEST='r.zav'; "
                     "LMTEST=YES;\n");
  const auto l = run_case(job, {"hs9.dat"});
  EXPECT_LT(find_prefix(l, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0) << ::testing::PrintToString(l);
  EXPECT_GE(find_trimmed(l, "          CONSTR:    1   (V2,F1)-(V3,F1)=0;", robust), 0);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GE(added, 0);
  struct Item {
    const char* pair;
    double chi, change;
  } items[] = {{"", 3.909486, -0.233971},          {"  V1,F2  ", 5.331248, 0.232882},
               {"  V5,F1  ", 6.509780, -0.170907}, {"  V7,F1  ", 19.093156, -0.385731},
               {"  V8,F1  ", 3.512871, -0.157942}, {"  V9,F1  ", 26.039770, 0.369278},
               {"  V9,F2  ", 4.215435, 0.119077}};
  for (int k = 1; k < 7; ++k)
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + k)]),
              std::string(10, ' ') + "CONSTR: " + std::string(3, ' ') + std::to_string(k + 1) + "   (" +
                  items[k].pair + ") =    0.000");
  std::vector<ConstraintRow> expected;
  for (const Item& i : items)
    expected.push_back({i.chi, i.pair[0] != '\0' ? i.change : std::fabs(i.change), !i.pair[0]});
  expect_constraint_rows(l, added, expected);
  // The stepwise test over the tie and the added constraints.
  expect_constraint_steps(l, added,
                          {{6, 26.039770}, {3, 33.888984}, {4, 39.429271}, {1, 45.253886}, {2, 51.179284}});
  // The robust LM table: the carried loadings with the tie kept.
  int last = -1;
  for (int k = 0; k < static_cast<int>(l.size()); ++k)
    if (rtrim(l[static_cast<std::size_t>(k)]).size() > 40 &&
        rtrim(l[static_cast<std::size_t>(k)]).ends_with("STANDAR-   ROBUST"))
      last = k;
  ASSERT_GT(last, added);
  const auto table = lm_rows(l, last);
  ASSERT_EQ(table.size(), 6u);
  for (int k = 1; k < 7; ++k) {
    std::string pair = items[k].pair;
    pair.erase(std::remove(pair.begin(), pair.end(), ' '), pair.end());
    SCOPED_TRACE(pair);
    ASSERT_EQ(table.count(pair), 1u);
    EXPECT_NEAR(table.at(pair).chi, items[k].chi, 0.002 + 1e-3 * items[k].chi);
  }
}

// The hs9 halves with the loadings equal across them (group 2's factor
// variances free) by ML,ROBUST: the nine cross-group constraints stay
// imposed in the robust test of the seven carried loadings. Reference:
// lm_groups_reference.py gvf-robust (plain python at the independent
// program's estimates, hs9_halves_gvf.estimates.csv): each group's middle
// matrix from its own cases, the groups' blocks side by side, P = the
// constraint rows of the bordered inverse over both groups' free and the
// carried parameters, V = P M P'.
TEST_F(LmWald, RobustTestOfLoadingsUnderCrossGroupConstraints) {
  std::string job = slurp(kReference + "hs9_halves_gvf.zav");
  for (std::size_t at = job.find("METHOD=ML;"); at != std::string::npos; at = job.find("METHOD=ML;"))
    job.replace(at, 10, "METHOD=ML,ROBUST;");
  job.replace(job.rfind("/END"), 4, "/LMTEST\n PVAL=0.05;\n/END");
  const auto l = run_case(job, {"hs9_odd.dat", "hs9_even.dat"});
  const int robust = find_trimmed(l, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0) << ::testing::PrintToString(l);
  const int added = find_trimmed(l, "  ADDITIONAL CONSTRAINTS ON INDIVIDUAL PARAMETERS:", robust);
  ASSERT_GE(added, 0);
  // Each added constraint names its group: five of group 1, two of group 2.
  const char* pairs[] = {"1,  V1,F2", "1,  V5,F1", "1,  V6,F1", "1,  V8,F1",
                         "1,  V9,F1", "2,  V7,F1", "2,  V9,F1"};
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(rtrim(l[static_cast<std::size_t>(added + 1 + k)]), std::string(10, ' ') +
                                                                     "CONSTR:   " + std::to_string(10 + k) +
                                                                     "   (  " + pairs[k] + "  ) =    0.000");
  const std::vector<ConstraintRow> expected = {
      {0.000055, 0.001841, true}, {0.273811, 0.098943, true}, {0.207017, 0.094345, true},
      {0.064917, 0.028244, true}, {0.002436, 0.005216, true}, {0.025490, 0.013325, true},
      {1.620625, 0.212243, true}, {0.224678, 0.082376, true}, {0.458224, 0.110899, true},
      {3.825022, 0.228626},       {8.788813, -0.234179},      {2.614447, 0.091168},
      {5.094690, -0.236284},      {13.631143, 0.336840},      {12.768641, -0.527995},
      {9.378096, 0.361199}};
  expect_constraint_rows(l, added, expected);
  expect_constraint_steps(
      l, added, {{14, 13.631143}, {15, 28.657300}, {11, 38.874191}, {16, 47.915061}, {10, 55.143058}});
  // The robust LM table: each carried loading of its group.
  int last = -1;
  for (int k = 0; k < static_cast<int>(l.size()); ++k)
    if (rtrim(l[static_cast<std::size_t>(k)]).ends_with("STANDAR-   ROBUST")) last = k;
  ASSERT_GT(last, added);
  const std::map<std::string, double> table = {
      {"1,V1,F2", 3.825022},  {"1,V5,F1", 8.788813},  {"1,V6,F1", 2.614447}, {"1,V8,F1", 5.094690},
      {"1,V9,F1", 13.631143}, {"2,V7,F1", 12.768641}, {"2,V9,F1", 9.378096}};
  std::size_t seen = 0;
  for (int k = last + 4; k < static_cast<int>(l.size()); ++k) {
    const auto f = fields(l[static_cast<std::size_t>(k)]);
    if (f.size() != 12) break;
    const std::string key = f[3] + f[4];
    SCOPED_TRACE(key);
    ASSERT_EQ(table.count(key), 1u);
    EXPECT_NEAR(std::stod(f[5]), table.at(key), 0.002 + 1e-3 * table.at(key));
    ++seen;
  }
  EXPECT_EQ(seen, table.size());
}

// hs9's odd and even halves by HKGLS and HKRLS, the loadings equal across
// them, each group weighted by its own kurtosis factors, and the
// factor-mean model with the intercepts of V2 and V3 equal too
// (observed_kurtosis_reference.py gls|ml groups lm [means], plain python:
// the joint fit of sum_g (n_g - 1)/(N - G) F_g, T 17.365513, 18.838434,
// 19.583850 and 21.399882): with the
// expected information (Gauss-Newton) and with SE=OBSERVED (HKGLS second
// differences of the joint function's values, HKRLS the symmetrised
// Jacobian of its gradient, every group's W, V and Chk formed again at
// every point), the release of each tie, (N - G)/2 g'H^-1 g over the joint
// parameters with group 2's loading its own and the change of group 1's
// loading less group 2's by one scoring step, and each group's error
// covariances with the ties kept, (N - G)/2 g^2 / v conditional, change
// -g / v.
TEST_F(LmWald, TwoGroupsByHeterogeneousKurtosisTheory) {
  struct Case {
    const char* method;
    bool observed, means;
    std::vector<std::pair<double, double>> ties;  // chi-square, change
    std::vector<std::tuple<const char*, double, double>> rows;
  };
  // clang-format off
  const Case cases[] = {
      {"HKGLS", false, false, {{2.267681, .258395}, {.726691, .133423}, {.001218, -.004811}, {.048654, -.034353}},
       {{"1,E2,E1", .010856, -.012431}, {"1,E3,E1", .000549, .002798}, {"1,E3,E2", 4.061278, .223057},
        {"1,E4,E1", 5.827691, .313127}, {"1,E4,E2", 1.409991, -.123477}, {"1,E4,E3", 3.384947, -.172353},
        {"2,E2,E1", 7.961151, -.316443}, {"2,E3,E1", .000013, .000430}, {"2,E3,E2", 3.115914, .171488},
        {"2,E4,E1", .975215, .123448}, {"2,E4,E2", 1.524837, .127430}, {"2,E4,E3", 2.588994, -.141862}}},
      {"HKGLS", true, false, {{2.472317, .281713}, {.784946, .144118}, {.001224, -.004834}, {.053994, -.038124}},
       {{"1,E2,E1", .010071, -.011533}, {"1,E3,E1", .000550, .002805}, {"1,E3,E2", 4.814232, .264411},
        {"1,E4,E1", 8.149761, .437894}, {"1,E4,E2", 1.424141, -.124716}, {"1,E4,E3", 3.267126, -.166353},
        {"2,E2,E1", 7.086413, -.281673}, {"2,E3,E1", .000013, .000433}, {"2,E3,E2", 3.965304, .218235},
        {"2,E4,E1", 1.395885, .176699}, {"2,E4,E2", 1.523695, .127335}, {"2,E4,E3", 2.462760, -.134945}}},
      {"HKRLS", false, false, {{2.412870, .268417}, {.497198, .112361}, {.000776, .003876}, {.044024, -.032396}},
       {{"1,E2,E1", .181086, -.053594}, {"1,E3,E1", .017580, -.016339}, {"1,E3,E2", 6.027860, .253384},
        {"1,E4,E1", 7.792286, .328009}, {"1,E4,E2", 3.027630, -.188123}, {"1,E4,E3", 4.991417, -.215415},
        {"2,E2,E1", 6.911983, -.325032}, {"2,E3,E1", .068784, -.031943}, {"2,E3,E2", 2.690255, .155781},
        {"2,E4,E1", .719639, .101049}, {"2,E4,E2", .761962, .090240}, {"2,E4,E3", 1.914552, -.128380}}},
      {"HKRLS", true, false, {{2.534790, .281980}, {.532173, .120265}, {.000804, .004015}, {.044617, -.032832}},
       {{"1,E2,E1", .184558, -.054621}, {"1,E3,E1", .018577, -.017266}, {"1,E3,E2", 6.596125, .277271},
        {"1,E4,E1", 11.809134, .497095}, {"1,E4,E2", 3.406101, -.211639}, {"1,E4,E3", 5.322788, -.229716},
        {"2,E2,E1", 9.265722, -.435716}, {"2,E3,E1", .067409, -.031304}, {"2,E3,E2", 3.305311, .191397},
        {"2,E4,E1", .884155, .124150}, {"2,E4,E2", .763593, .090433}, {"2,E4,E3", 2.196406, -.147280}}},
      {"HKGLS", false, true,
       {{.635795, -.018507}, {.773462, .019905}, {.206090, .009483}, {.046433, .004895}, {.645916, .102948},
        {.224434, .056070}},
       {{"1,E3,E2", 2.821945, .176676}, {"1,E4,E1", 5.111856, .293125}, {"1,E4,E3", 4.115648, -.172539},
        {"2,E2,E1", 5.956042, -.253791}, {"2,E3,E2", 2.753797, .158528}, {"2,E4,E3", 3.296247, -.148653}}},
      {"HKGLS", true, true,
       {{.644753, -.018768}, {.775817, .019966}, {.206132, .009485}, {.046569, .004910}, {.647518, .103204},
        {.225340, .056296}},
       {{"1,E3,E2", 3.271852, .204844}, {"1,E4,E1", 6.508349, .373203}, {"1,E4,E3", 4.204975, -.176284},
        {"2,E2,E1", 5.704573, -.243076}, {"2,E3,E2", 3.308678, .190471}, {"2,E4,E3", 3.297107, -.148692}}},
      {"HKRLS", false, true,
       {{.691895, -.019549}, {.922347, .021794}, {.291902, .011436}, {.002457, .001122}, {.770459, .113466},
        {.291014, .065136}},
       {{"1,E3,E2", 5.122509, .228006}, {"1,E4,E1", 6.386927, .295008}, {"1,E4,E3", 5.816715, -.215414},
        {"2,E2,E1", 5.221943, -.259850}, {"2,E3,E2", 1.900172, .127822}, {"2,E4,E3", 2.782075, -.143917}}},
      {"HKRLS", true, true,
       {{.703210, -.019869}, {.929644, .021967}, {.292882, .011474}, {.002458, .001123}, {.773981, .113985},
        {.293111, .065606}},
       {{"1,E3,E2", 5.504443, .245006}, {"1,E4,E1", 7.964726, .367886}, {"1,E4,E3", 6.879976, -.254791},
        {"2,E2,E1", 7.135680, -.355080}, {"2,E3,E2", 2.152115, .144770}, {"2,E4,E3", 3.404433, -.176112}}},
  };
  // clang-format on
  auto group = [](const Case& c, int g) {
    std::string text = "/TITLE\n group " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='hs9_" +
                       (g == 1 ? "odd" : "even") + ".dat'; VARIABLES=9; CASES=" + (g == 1 ? "151" : "150") +
                       "; METHOD=" + c.method + "; MATRIX=RAW;\n" +
                       (g == 1 ? std::string(" GROUPS=2;") + (c.observed ? " SE=OBSERVED;" : "") : "") +
                       (c.means ? " ANALYSIS=MOMENT;" : "") + "\n/EQUATIONS\n";
    text += c.means ? " V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n V4 = *F1 + E4;\n"
                      " F1 = 5*V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E4 = *;\n"
                    : " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
                      "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n";
    if (g == 1) return text + "/END\n";
    text += "/CONSTRAINTS\n";
    for (int i = 1; i <= 4; ++i)
      text += " (1,V" + std::to_string(i) + ",F1) = (2,V" + std::to_string(i) + ",F1);\n";
    if (c.means) text += " (1,V2,V999) = (2,V2,V999);\n (1,V3,V999) = (2,V3,V999);\n";
    return text + "/LMTEST\n SET=PEE;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.observed ? " observed" : "") + (c.means ? " means" : ""));
    const auto l = run_case(group(c, 1) + group(c, 2), {"hs9_odd.dat", "hs9_even.dat"});
    EXPECT_LT(find_prefix(l, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST WITH ELLIPTICAL"), 0);
    const int released = find_prefix(l, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)");
    ASSERT_GE(released, 0);
    for (std::size_t k = 0; k < c.ties.size(); ++k) {
      SCOPED_TRACE(k + 1);
      const std::string no = width4(static_cast<int>(k) + 1);
      const int at = find_prefix(l, " " + no + "    CONSTR: " + no, released);
      ASSERT_GE(at, 0);
      const auto f = fields(l[static_cast<std::size_t>(at)]);
      ASSERT_EQ(f.size(), 6u);
      EXPECT_TRUE(agrees3(std::stod(f[3]), c.ties[k].first));
      EXPECT_TRUE(agrees3(std::stod(f[5]), c.ties[k].second));
    }
    const auto rows = univariate_rows(l, released);
    for (const auto& [pair, chi, change] : c.rows) {
      SCOPED_TRACE(pair);
      ASSERT_EQ(rows.count(pair), 1u) << ::testing::PrintToString(l);
      EXPECT_TRUE(agrees3(std::stod(rows.at(pair)[5]), chi));
      EXPECT_TRUE(agrees3(std::stod(rows.at(pair)[8]), change));
    }
  }
}

}  // namespace
}  // namespace zav::testing
