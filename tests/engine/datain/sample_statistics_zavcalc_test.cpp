// zavcalc on small raw-data and matrix jobs: the univariate and kurtosis
// report, the matrix to be analysed with its interface records, matrix
// input checks and the case loop's messages. The numbers are hand
// computations (exact rationals) of D10 and B4, or the reference case hs9.
//
// D10: V1 = 2 4 3 5 6 4 7 5 3 6, V2 = 3 5 4 6 7 5 8 5 4 6,
//      V3 = 1 3 2 4 6 3 5 4 2 5. Means 9/2, 53/10, 7/2; covariances
//      (divisor N - 1) 5/2; 41/18, 67/30; 43/18, 13/6, 5/2. G2 of V1 and V3
//      -142/135, of V2 -2834/4489; Mardia's b2,p = 8516/507, so
//      G2,P = 8516/507 - 15 and kappa = G2,P / 15.
// B4: (1,1), (2,3), (3,2), (10,10): b2,p = 560/121.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

const char kD10Data[] = "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";
const char kD10Model[] =
    "/EQUATIONS\n V1 = F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
    "/VARIANCES\n F1 = *; E1 TO E3 = *;\n";

// A raw-data job on `data` with the records `spec` added to its
// specifications, the model records `model` and /PRINT ZVI.
std::string raw_job(const std::string& data, const std::string& spec, const std::string& model = kD10Model,
                    int variables = 3, int cases = 10) {
  return "/TITLE\n sample statistics\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=" + std::to_string(variables) + "; CASES=" + std::to_string(cases) +
         ";\n MATRIX=RAW;" + spec + "\n" + model + "/PRINT\n ZVI;\n/END\n";
}

// The numbers of a line after its first `skip` characters.
std::vector<double> numbers(const std::string& line, std::size_t skip) {
  std::istringstream in(line.size() > skip ? line.substr(skip) : "");
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// The values of the interface record named `name` (its header line, the
// type line, then the values, which may take several lines).
std::vector<double> record(const std::vector<std::string>& zvi, const std::string& name) {
  for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
    std::string head = zvi[i];
    while (!head.empty() && head.back() == ' ') head.pop_back();
    if (head != ">" + name) continue;
    const std::vector<double> dims = numbers(zvi[i + 1], 1);
    if (dims.size() != 2) return {};
    const auto n = static_cast<std::size_t>(dims[0] * dims[1]);
    std::vector<double> out;
    for (std::size_t k = i + 2; k < zvi.size() && out.size() < n && zvi[k][0] != '>'; ++k) {
      const std::vector<double> v = numbers(zvi[k], 0);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }
  return {};
}

// Every value within `tol` of its expected value.
void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double tol,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
}
// Every value within a relative `rel` of its expected value.
void expect_relative(const std::vector<double>& got, const std::vector<double>& want, double rel,
                     const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], rel * std::fabs(want[i])) << what << " " << i;
}

// Half a unit of the fourth decimal.
constexpr double kFour = 0.5e-4;

const double kD10Cov[] = {5.0 / 2, 41.0 / 18, 67.0 / 30, 43.0 / 18, 13.0 / 6, 5.0 / 2};

class SampleStatistics : public Zavcalc {
 protected:
  // A reference command file with /PRINT ZVI before its /TECHNICAL.
  std::string reference_with_zvi(const std::string& name) {
    std::ifstream in(kReference + name);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("/TECHNICAL");
    EXPECT_NE(at, std::string::npos) << name;
    if (at != std::string::npos) text.insert(at, "/PRINT\n ZVI;\n");
    return text;
  }
  // Runs x.zav; returns the listing. The exit status is `status`: 1 when
  // the job ends on an error.
  std::vector<std::string> job(const std::string& text, int status = 0) {
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, status);
    return lines("x.out");
  }
  // The line after the line equal to `text`; "" when there is none.
  static std::string after(const std::vector<std::string>& l, const std::string& text, int k = 1) {
    const int at = find_line(l, text);
    return at >= 0 && at + k < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(at + k)] : "";
  }
  static std::vector<double> row(const std::vector<std::string>& l, const std::string& label, int from = 0) {
    const int at = find_prefix(l, " " + label, from);
    return at >= 0 ? numbers(l[static_cast<std::size_t>(at)], 15) : std::vector<double>{};
  }
};

TEST_F(SampleStatistics, D10UnivariateKurtosisMatrixAndRepresentation) {
  write("d10.dat", kD10Data);
  const auto l = job(raw_job("d10.dat", " ANALYSIS=COVARIANCE;"));
  const int head = find_line(l, "  SAMPLE STATISTICS BASED ON COMPLETE CASES");
  ASSERT_GE(head, 0);
  EXPECT_GT(find_line(l, std::string(28, ' ') + "UNIVARIATE STATISTICS", head), head);
  const double g2_13 = -142.0 / 135, g2_2 = -2834.0 / 4489;
  expect_near_all(row(l, "MEAN", head), {4.5, 5.3, 3.5}, kFour, "mean");
  expect_near_all(row(l, "SKEWNESS (G1)", head), {0, 0.3032, 0}, kFour, "skewness");
  expect_near_all(row(l, "KURTOSIS (G2)", head), {g2_13, g2_2, g2_13}, kFour, "kurtosis");
  expect_near_all(row(l, "STANDARD DEV.", head), {std::sqrt(2.5), std::sqrt(67.0 / 30), std::sqrt(2.5)},
                  kFour, "sd");

  const double g2p = 8516.0 / 507 - 15, kappa = g2p / 15;
  const double mean_scaled = (2 * g2_13 + g2_2) / 3 / 3;
  auto value = [&](const std::string& prefix) {
    const int at = find_prefix(l, prefix);
    return at >= 0 ? numbers(l[static_cast<std::size_t>(at)], prefix.size()) : std::vector<double>{};
  };
  expect_near_all(value("   MARDIA'S COEFFICIENT (G2,P) ="), {g2p}, kFour, "g2p");
  expect_near_all(value("   NORMALIZED ESTIMATE ="), {0.5187}, kFour, "normalized");
  const int kap = find_prefix(l, "   MARDIA-BASED KAPPA =");
  ASSERT_GE(kap, 0);
  const std::string& kl = l[static_cast<std::size_t>(kap)];
  const auto ms = kl.find("MEAN SCALED UNIVARIATE KURTOSIS =");
  ASSERT_NE(ms, std::string::npos);
  expect_near_all(numbers(kl.substr(0, ms), 23), {kappa}, kFour, "kappa");
  expect_near_all(numbers(kl, ms + 33), {mean_scaled}, kFour, "mean scaled");
  expect_near_all(value("   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA= "), {kappa}, kFour,
                  "kappa used");
  expect_near_all(value("   CASE NUMBER  "), {1, 5, 7, 8, 10}, 0, "cases");
  expect_near_all(value("   ESTIMATE"), {-1.9917, 13.4413, 13.4413, 0.5895, 0.5895}, kFour, "contributions");
  // b2,p = 16.797 against T(10,3), about 15.2.
  const int bwr = find_line(l, "   BONETT-WOODWARD-RANDALL TEST SHOWS SIGNIFICANT EXCESS KURTOSIS");
  ASSERT_GE(bwr, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(bwr + 1)], "   INDICATIVE OF NON-NORMALITY AT A ONE-TAIL .05 LEVEL.");

  const int mat = find_prefix(l, "  COVARIANCE  MATRIX TO BE ANALYZED:");
  ASSERT_GE(mat, 0);
  EXPECT_NE(l[static_cast<std::size_t>(mat)].find("   3 VARIABLES (SELECTED FROM   3 VARIABLES)"),
            std::string::npos);
  EXPECT_EQ(l[static_cast<std::size_t>(mat + 1)], "  BASED ON    10 CASES.");
  const int v1 = find_prefix(l, "      V1 ", mat);
  ASSERT_GE(v1, 0);
  expect_near_all(numbers(l[static_cast<std::size_t>(v1)], 9), {2.5}, 0.5e-3, "row 1");
  expect_near_all(numbers(l[static_cast<std::size_t>(v1 + 1)], 9), {41.0 / 18, 67.0 / 30}, 0.5e-3, "row 2");
  expect_near_all(numbers(l[static_cast<std::size_t>(v1 + 2)], 9), {43.0 / 18, 13.0 / 6, 2.5}, 0.5e-3,
                  "row 3");

  const int zz = find_line(l, "  ZAVEZED-ZIVID STRUCTURAL REPRESENTATION:");
  ASSERT_GT(zz, mat);
  const std::string eight(8, ' '), twelve(12, ' ');
  const std::vector<std::string> representation = {
      eight + "NUMBER OF DEPENDENT VARIABLES =  3",      twelve + "DEPENDENT V'S :     1    2    3",
      eight + "NUMBER OF INDEPENDENT VARIABLES =  4",    twelve + "INDEPENDENT F'S :     1",
      twelve + "INDEPENDENT E'S :     1    2    3",      eight + "NUMBER OF FREE PARAMETERS =   6",
      eight + "NUMBER OF FIXED NONZERO PARAMETERS =   4"};
  for (std::size_t k = 0; k < representation.size(); ++k)
    EXPECT_EQ(after(l, "  ZAVEZED-ZIVID STRUCTURAL REPRESENTATION:", static_cast<int>(k) + 2),
              representation[k]);

  const auto zvi = lines("x.zvi");
  expect_near_all(record(zvi, "SAMPLE SIZE"), {10}, 0, "zvi sample size");
  EXPECT_EQ(after(zvi, ">SAMPLE SIZE"), "I              1       1");
  for (const char* name : {">MEAN", ">SKEWNESS (G1)", ">KURTOSIS (G2)", ">STANDARD DEV."})
    EXPECT_EQ(after(zvi, name), "D              1       3") << name;
  expect_relative(record(zvi, "MEAN"), {4.5, 5.3, 3.5}, 1e-6, "zvi mean");
  expect_relative(record(zvi, "KURTOSIS (G2)"), {g2_13, g2_2, g2_13}, 1e-6, "zvi kurtosis");
  const std::vector<double> mardia = record(zvi, "(G2,P) AND NORMALIZED ESTIMATE");
  ASSERT_EQ(mardia.size(), 2u);
  EXPECT_NEAR(mardia[0], g2p, 1e-6 * g2p);
  expect_relative(record(zvi, "KAPPA USED IN COMPUTATION"), {kappa}, 1e-6, "zvi kappa");
  EXPECT_EQ(record(zvi, "LARGEST CONTRIBUTIONS TO NORMALIZED MULTIVARIATE KURTOSIS").size(), 5u);
  EXPECT_EQ(after(zvi, ">THEIR CASE NUMBERS"), "I              1       5");
  expect_near_all(record(zvi, "THEIR CASE NUMBERS"), {1, 5, 7, 8, 10}, 0, "zvi cases");
  const std::string heading = ">COVARIANCE MATRIX TO BE ANALYZED:";
  EXPECT_GE(find_line(zvi, heading + std::string(47 - heading.size(), ' ')), 0);
  EXPECT_EQ(after(zvi, heading + std::string(47 - heading.size(), ' ')), "D              1       6");
  expect_relative(record(zvi, "COVARIANCE MATRIX TO BE ANALYZED:"), {std::begin(kD10Cov), std::end(kD10Cov)},
                  1e-6, "zvi matrix");
  EXPECT_GE(find_prefix(zvi, ">DEPENDENT V'S"), 0);
  EXPECT_EQ(find_prefix(zvi, ">INDEPENDENT V'S"), -1);
}

TEST_F(SampleStatistics, D10UnivariateTableIsTheSameUnderTheConstant) {
  // Under ANALYSIS=MOMENT the case loop saves a row for V999 as well; the
  // table still shows the three measured variables' own statistics.
  write("d10.dat", kD10Data);
  const std::string means =
      "/EQUATIONS\n V1 = *V999 + F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
      "/VARIANCES\n F1 = *; E1 TO E3 = *;\n";
  const double g2_13 = -142.0 / 135, g2_2 = -2834.0 / 4489;
  const double sd[] = {std::sqrt(2.5), std::sqrt(67.0 / 30), std::sqrt(2.5)};
  for (const auto& [analysis, model] :
       {std::pair<std::string, std::string>{" ANALYSIS=COVARIANCE;", kD10Model},
        {" ANALYSIS=MOMENT;", means}}) {
    const auto l = job(raw_job("d10.dat", analysis, model));
    const int head = find_line(l, std::string(28, ' ') + "UNIVARIATE STATISTICS");
    ASSERT_GE(head, 0) << analysis;
    EXPECT_GE(find_line(l, " VARIABLE" + std::string(6, ' ') + "         V1         V2         V3", head),
              head)
        << analysis;
    expect_near_all(row(l, "MEAN", head), {4.5, 5.3, 3.5}, kFour, analysis + " mean");
    expect_near_all(row(l, "SKEWNESS (G1)", head), {0, 0.3032, 0}, kFour, analysis + " skewness");
    expect_near_all(row(l, "KURTOSIS (G2)", head), {g2_13, g2_2, g2_13}, kFour, analysis + " kurtosis");
    expect_near_all(row(l, "STANDARD DEV.", head), {sd[0], sd[1], sd[2]}, kFour, analysis + " sd");
    const auto zvi = lines("x.zvi");
    expect_relative(record(zvi, "MEAN"), {4.5, 5.3, 3.5}, 1e-6, analysis + " zvi mean");
    expect_relative(record(zvi, "KURTOSIS (G2)"), {g2_13, g2_2, g2_13}, 1e-6, analysis + " zvi kurtosis");
    expect_relative(record(zvi, "STANDARD DEV."), {sd[0], sd[1], sd[2]}, 1e-6, analysis + " zvi sd");
  }
}

TEST_F(SampleStatistics, Hs9ReferenceCase) {
  // hs9_cfa.zav; the matrix record against hs9.cov (divisor N - 1).
  const std::string text = reference_with_zvi("hs9_cfa.zav");
  {
    std::ifstream data(kReference + "hs9.dat");
    write("hs9.dat", std::string((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>()));
  }
  const auto l = job(text);
  const int head = find_line(l, "  SAMPLE STATISTICS BASED ON COMPLETE CASES");
  ASSERT_GE(head, 0);
  // Two labelled blocks, of five and of four.
  const int second = find_prefix(l, " VARIABLE         WORDMEAN", head);
  ASSERT_GT(second, head);
  auto both = [&](const std::string& label) {
    std::vector<double> v = row(l, label, head), w = row(l, label, second);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  };
  expect_near_all(both("MEAN"), {4.9358, 6.0880, 2.2504, 3.0609, 4.3405, 2.1856, 4.1859, 5.5271, 5.3741},
                  kFour, "mean");
  expect_near_all(both("SKEWNESS (G1)"),
                  {-0.2556, 0.4724, 0.3853, 0.2688, -0.3515, 0.8622, 0.2503, 0.5279, 0.2049}, kFour,
                  "skewness");
  expect_near_all(both("KURTOSIS (G2)"),
                  {0.3296, 0.3546, -0.8936, 0.1007, -0.5362, 0.8420, -0.2894, 1.1994, 0.3119}, kFour,
                  "kurtosis");
  expect_near_all(both("STANDARD DEV."),
                  {1.1674, 1.1775, 1.1310, 1.1641, 1.2905, 1.0956, 1.0895, 1.0126, 1.0092}, kFour, "sd");
  auto value = [&](const std::string& prefix) {
    const int i = find_prefix(l, prefix);
    return i >= 0 ? numbers(l[static_cast<std::size_t>(i)], prefix.size()) : std::vector<double>{};
  };
  expect_near_all(value("   MARDIA'S COEFFICIENT (G2,P) ="), {103.5909 - 99}, kFour, "g2p");
  expect_near_all(value("   NORMALIZED ESTIMATE ="), {2.8302}, kFour, "normalized");
  expect_near_all(value("   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA= "), {0.0464}, kFour, "kappa");
  expect_near_all(value("   CASE NUMBER  "), {78, 163, 180, 233, 262}, 0, "cases");
  expect_near_all(value("   ESTIMATE"), {348.8170, 435.7641, 448.9519, 301.6418, 412.1072}, kFour,
                  "contributions");
  EXPECT_EQ(find_prefix(l, "   BONETT"), -1);  // N > 100
  EXPECT_GE(find_line(l, "  BASED ON   301 CASES."), 0);
  EXPECT_GE(find_line(l, "        NUMBER OF INDEPENDENT VARIABLES = 12"), 0);
  EXPECT_GE(find_line(l, "        NUMBER OF FREE PARAMETERS =  21"), 0);
  EXPECT_GE(find_line(l, "        NUMBER OF FIXED NONZERO PARAMETERS =  12"), 0);

  std::ifstream cov(kReference + "hs9.cov");
  std::vector<double> full;
  for (double v; cov >> v;) full.push_back(v);
  ASSERT_EQ(full.size(), 81u);
  std::vector<double> packed;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j <= i; ++j) packed.push_back(full[static_cast<std::size_t>(9 * i + j)]);
  expect_relative(record(lines("x.zvi"), "COVARIANCE MATRIX TO BE ANALYZED:"), packed, 1e-6, "matrix");
}

TEST_F(SampleStatistics, MatrixInputAndCorrelations) {
  const std::string text = reference_with_zvi("hs9_cov.zav");
  // The /MATRIX's lower triangle, as the command file gives it.
  std::vector<double> given;
  {
    std::istringstream s(text.substr(text.find("/MATRIX") + 8, text.find("/END") - text.find("/MATRIX") - 8));
    for (double v; s >> v;) given.push_back(v);
  }
  ASSERT_EQ(given.size(), 45u);
  auto l = job(text);
  EXPECT_EQ(find_line(l, std::string(28, ' ') + "UNIVARIATE STATISTICS"), -1);
  expect_relative(record(lines("x.zvi"), "COVARIANCE MATRIX TO BE ANALYZED:"), given, 1e-6, "matrix");

  // Correlations of the same matrix: r21 = s21 / sqrt(s11 s22). The
  // default smoothing finds the matrix positive definite.
  std::string corr = text;
  corr.replace(corr.find("ANALYSIS=COVARIANCE"), 19, "ANALYSIS=CORRELATION");
  l = job(corr);
  EXPECT_GE(find_prefix(l, "  CORRELATION MATRIX BEFORE SMOOTHING:"), 0);
  EXPECT_GE(find_line(l, " MATRIX TO BE ANALYZED IS PRINTED ABOVE; NO SMOOTHING WAS NEEDED."), 0);
  const std::vector<double> r = record(lines("x.zvi"), "CORRELATION MATRIX BEFORE SMOOTHING:");
  ASSERT_EQ(r.size(), 45u);
  EXPECT_NEAR(r[1], given[1] / std::sqrt(given[0] * given[2]), 1e-6);
  EXPECT_NEAR(r[1], 0.297346, 1e-6);  // printed 0.2973455
  EXPECT_EQ(r[0], 1.0);

  // D10 standardised: r21 = 41/18 / sqrt(5/2 x 67/30), r31 = 43/45,
  // r32 = 13/6 / sqrt(67/30 x 5/2).
  write("d10.dat", kD10Data);
  l = job(raw_job("d10.dat", " ANALYSIS=ZSCORE;"));
  EXPECT_GE(find_prefix(l, "  CORRELATION MATRIX TO BE ANALYZED:"), 0);
  const double s2 = std::sqrt(2.5 * 67.0 / 30);
  expect_relative(record(lines("x.zvi"), "CORRELATION MATRIX TO BE ANALYZED:"),
                  {1, 41.0 / 18 / s2, 1, 43.0 / 45, 13.0 / 6 / s2, 1}, 1e-6, "zscore");
}

TEST_F(SampleStatistics, RidgeSmoothing) {
  write("d10.dat", kD10Data);
  struct Case {
    const char* model;
    bool refused;  // an independent measured variable
    double diagonal;
  } cases[] = {
      {kD10Model, false, 1.2},
      {"/EQUATIONS\n V1 = *V2 + E1;\n V3 = *V2 + E3;\n/VARIANCES\n V2 = *; E1 = *; E3 = *;\n", true, 1.0},
  };
  for (const Case& c : cases) {
    // The smoothed matrix is printed and its correlation structure
    // estimated (status 0); when the ridge was not applied the estimation
    // is refused (status 1): its implied variances would stay 1.2.
    const auto l = job(raw_job("d10.dat", " ANALYSIS=CORRELATION; SM=RIDGE;", c.model), c.refused ? 1 : 0);
    EXPECT_EQ(
        find_line(l, " *** ESTIMATION BY CORRELATION STRUCTURES IS NOT AVAILABLE IN THIS VERSION.") >= 0,
        c.refused);
    const int sm = find_line(l, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:");
    ASSERT_GE(sm, 0) << c.model;
    const int warn = find_line(l, " *** WARNING *** RIDGE SMOOTHING IS NOT APPROPRIATE WITH");
    EXPECT_EQ(warn >= 0, c.refused);
    if (c.refused) {
      EXPECT_EQ(l[static_cast<std::size_t>(warn + 1)],
                std::string(17, ' ') + "INDEPENDENT MEASURE VARIABLES.");
    }
    // The three diagonal entries of the smoothed print.
    int rows = 0;
    for (int i = sm + 1; i < static_cast<int>(l.size()) && rows < 3; ++i) {
      const std::string& s = l[static_cast<std::size_t>(i)];
      if (s.compare(0, 7, "      V") != 0) continue;
      const std::vector<double> v = numbers(s, 9);
      ASSERT_EQ(v.size(), static_cast<std::size_t>(++rows));
      EXPECT_NEAR(v.back(), c.diagonal, 0.5e-3);
    }
    EXPECT_EQ(rows, 3);
  }
}

TEST_F(SampleStatistics, SelectedVariablesArePrintedUnderTheirOwnLabels) {
  // V3 dependent, V1 independent: every print is in ascending order, V1
  // first (mean 9/2, variance 5/2; V3 mean 7/2; covariance 43/18).
  write("d10.dat", kD10Data);
  const auto l = job(raw_job("d10.dat", " ANALYSIS=COVARIANCE;",
                             "/EQUATIONS\n V3 = *V1 + E3;\n/VARIANCES\n V1 = *; E3 = *;\n"));
  const int var = find_prefix(l, " VARIABLE ");
  ASSERT_GE(var, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(var)], " VARIABLE               V1         V3");
  expect_near_all(row(l, "MEAN", var), {4.5, 3.5}, kFour, "means");
  const int mat = find_prefix(l, "  COVARIANCE  MATRIX TO BE ANALYZED:");
  ASSERT_GE(mat, 0);
  const int v1 = find_prefix(l, "      V1 ", mat);
  ASSERT_GE(v1, 0);
  EXPECT_EQ(find_prefix(l, "      V3 ", mat), v1 + 1);
  expect_near_all(numbers(l[static_cast<std::size_t>(v1 + 1)], 9), {43.0 / 18, 2.5}, 0.5e-3, "row V3");
}

TEST_F(SampleStatistics, MatrixInputChecks) {
  auto matrix_job = [](const std::string& kind, const std::string& sections) {
    return "/TITLE\n matrix input\n/SPECIFICATIONS\n VARIABLES=3; CASES=50; MATRIX=" + kind +
           "; ANALYSIS=COVARIANCE;\n" + kD10Model + "/MATRIX\n" + sections + "/END\n";
  };
  // A diagonal of 1.02 in a correlation matrix: a warning, and the run goes on.
  auto l = job(matrix_job("CORRELATION", " 1.02\n 0.5 1.0\n 0.4 0.3 1.0\n/STANDARD DEVIATIONS\n 1 2 3\n"));
  int w = find_line(l, "*** WARNING *** CORRELATION MATRIX INPUT WAS SPECIFIED, BUT IT IS PROBABLY A");
  ASSERT_GE(w, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(w + 1)], std::string(17, ' ') + "COVARIANCE MATRIX.");
  EXPECT_GE(find_prefix(l, "  CHI-SQUARE ="), 0);
  // Kurtoses of -3 refused, -2.9 accepted.
  const std::string cov = " 1.0\n 0.5 1.0\n 0.4 0.3 1.0\n";
  l = job(matrix_job("COVARIANCE", cov + "/KURTOSIS\n -3 0 0\n"), 1);
  EXPECT_GE(find_line(l, "*** ERROR *** KURTOSIS IS MISSING, OR LESS THAN -3."), 0);
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
  l = job(matrix_job("COVARIANCE", cov + "/KURTOSIS\n -2.9 0 0\n"));
  EXPECT_EQ(find_line(l, "*** ERROR *** KURTOSIS IS MISSING, OR LESS THAN -3."), -1);
  EXPECT_GE(find_prefix(l, "  CHI-SQUARE ="), 0);
  // A moment matrix of a mean structure without its means.
  l =
      job("/TITLE\n moments\n/SPECIFICATIONS\n VARIABLES=3; CASES=50; MATRIX=MOMENT; ANALYSIS=MOMENT;\n"
          "/EQUATIONS\n V1 = *V999 + F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
          "/VARIANCES\n F1 = *; E1 TO E3 = *;\n/MATRIX\n" +
              cov + "/END\n",
          1);
  const int e = find_line(l, "*** ERROR *** /MEAN SECTION IS REQUIRED TO TRANSFORM MOMENT MATRIX BACK TO");
  ASSERT_GE(e, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(e + 1)],
            std::string(15, ' ') + "COVARIANCE MATRIX + MEANSBUT THERE IS NO /MEAN SECTION.");
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
}

TEST_F(SampleStatistics, CaseLoopMessages) {
  write("d10.dat", kD10Data);
  // More cases asked for than the file holds.
  auto l = job(raw_job("d10.dat", " ANALYSIS=COVARIANCE;", kD10Model, 3, 20));
  const int w = find_line(l, "*** WARNING *** USER SPECIFIED     20 INPUT CASES, BUT ONLY    10");
  ASSERT_GE(w, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(w + 1)], std::string(17, ' ') + "CASES WERE FOUND IN DATA FILE.");
  EXPECT_EQ(l[static_cast<std::size_t>(w + 2)],
            std::string(17, ' ') + "THE LATTER NUMBER WILL BE USED TO COMPUTE CHI-SQUARES.");
  EXPECT_GE(find_line(l, "  BASED ON    10 CASES."), 0);
  // One usable case.
  write("one.dat", "2 3 1\n");
  l = job(raw_job("one.dat", " ANALYSIS=COVARIANCE;", kD10Model, 3, 1), 1);
  EXPECT_GE(find_line(l, "*** ERROR *** AT MOST ONE USABLE CASE WAS FOUND IN GROUP  1"), 0);
  EXPECT_EQ(find_prefix(l, "  CHI-SQUARE ="), -1);
  // DELETE=3: nine cases, no list of skipped cases.
  l = job(raw_job("d10.dat", " ANALYSIS=COVARIANCE;\n DELETE=3;"));
  EXPECT_GE(find_line(l, "  BASED ON     9 CASES."), 0);
  EXPECT_EQ(find_prefix(l, "*** WARNING *** "), -1);
}

TEST_F(SampleStatistics, SkippedIncompleteCases) {
  // `incomplete` cases with V2 missing, then two complete ones: at most 100
  // case numbers are listed, 50 of them (ten a line) when there are more.
  for (int incomplete : {101, 100}) {
    std::string data;
    for (int i = 1; i <= incomplete; ++i) data += std::to_string(i) + " * " + std::to_string(i % 5) + "\n";
    data += "1 2 3\n2 4 3\n";
    write("inc.dat", data);
    // Two cases give a singular matrix: its estimation is aborted.
    const auto l =
        job(raw_job("inc.dat", " ANALYSIS=COVARIANCE;\n MISSING=COMPLETE;", kD10Model, 3, incomplete + 2), 1);
    const std::string count = std::to_string(incomplete);
    const int w =
        find_line(l, "*** WARNING ***   " + count + " CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--");
    ASSERT_GE(w, 0) << incomplete;
    const int listed = incomplete > 100 ? 50 : incomplete;
    std::vector<double> cases;
    for (int k = 1; k <= (listed + 9) / 10; ++k) {
      const std::vector<double> v = numbers(l[static_cast<std::size_t>(w + k)], 0);
      cases.insert(cases.end(), v.begin(), v.end());
    }
    ASSERT_EQ(cases.size(), static_cast<std::size_t>(listed)) << incomplete;
    for (int i = 0; i < listed; ++i) EXPECT_EQ(cases[static_cast<std::size_t>(i)], i + 1);
    const std::string note = "TO SEE ALL SKIPPED CASES, USE ZAV FOR WINDOWS.";
    EXPECT_EQ(l[static_cast<std::size_t>(w + 1 + (listed + 9) / 10)] == note, incomplete > 100) << incomplete;
    EXPECT_EQ(find_line(l, note) >= 0, incomplete > 100);
    EXPECT_GE(find_line(l, "  BASED ON     2 CASES."), 0);
  }
}

TEST_F(SampleStatistics, BadFieldsMakeTheirCasesIncomplete) {
  // D10 with a bad field in cases 2 (letters), 5 (two decimal points) and
  // 8 (an exponent without digits, at the end of its record, where the
  // blanks after the letter do not end the field): each field reads as
  // missing, so under COMPLETE the three cases are skipped and listed, in
  // free format and under a data format alike (3F4.1: a tenth of each
  // value), and the other seven cases are used: means 30/7, 36/7, 22/7.
  const std::vector<std::string> records = {"2 3 1", "4 5x 3", "3 4 2",  "5 6 4", "6 7.0. 6",
                                            "4 5 3", "7 8 5",  "5 5 4E", "3 4 2", "6 6 5"};
  std::string free, fixed;
  for (const std::string& r : records) {
    free += r + "\n";
    std::istringstream in(r);
    for (std::string f; in >> f;) fixed += std::string(4 - f.size(), ' ') + f;
    fixed += "\n";
  }
  write("free.dat", free);
  write("fixed.dat", fixed);
  for (const auto& [data, spec] : {std::pair<std::string, std::string>{"free.dat", ""},
                                   std::pair<std::string, std::string>{"fixed.dat", " FORMAT=(3F4.1);"}}) {
    const auto l = job(raw_job(data, " ANALYSIS=COVARIANCE;\n MISSING=COMPLETE;" + spec));
    const double scale = spec.empty() ? 1.0 : 0.1;
    expect_near_all(row(l, "MEAN"), {scale * 30 / 7, scale * 36 / 7, scale * 22 / 7}, kFour, data);
    const int w = find_line(l, "*** WARNING ***     3 CASES ARE SKIPPED BECAUSE A VARIABLE IS MISSING--");
    ASSERT_GE(w, 0) << data;
    EXPECT_EQ(l[static_cast<std::size_t>(w + 1)], "      2     5     8") << data;
    EXPECT_GE(find_line(l, "  BASED ON     7 CASES."), 0) << data;
    EXPECT_EQ(find_prefix(l, "*** WARNING *** INVALID DATA"), -1) << data;
  }
}

TEST_F(SampleStatistics, KurtosisTestOfB4) {
  // b2,p = 560/121 = 4.63 is below T(4,2) = 5.30; the same with the
  // constant V999 in the model, whose test still counts two variables.
  write("b4.dat", "1 1\n2 3\n3 2\n10 10\n");
  const std::string regression = "/EQUATIONS\n V1 = *V2 + E1;\n/VARIANCES\n V2 = *; E1 = *;\n";
  const std::string means =
      "/EQUATIONS\n V1 = *V2 + *V999 + E1;\n V2 = *V999 + D2;\n/VARIANCES\n D2 = *; E1 = *;\n";
  for (const auto& [analysis, model] :
       {std::pair<std::string, std::string>{" ANALYSIS=COVARIANCE;", regression},
        {" ANALYSIS=MOMENT;", means}}) {
    const auto l = job(raw_job("b4.dat", analysis, model, 2, 4));
    expect_near_all(
        numbers(l[static_cast<std::size_t>(std::max(0, find_prefix(l, "   MARDIA'S COEFFICIENT")))], 32),
        {560.0 / 121 - 8}, kFour, analysis);
    const int t = find_line(l, "   BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS");
    ASSERT_GE(t, 0) << analysis;
    EXPECT_EQ(l[static_cast<std::size_t>(t + 1)], "   KURTOSIS INDICATIVE OF NON-NORMALITY.");
    const auto zvi = lines("x.zvi");
    const int z = find_line(
        zvi,
        ">BONETT-WOODWARD-RANDALL TEST SHOWS NO SIGNIFICANT EXCESS KURTOSIS INDICATIVE OF NON-NORMALITY.");
    ASSERT_GE(z, 0) << analysis;
    EXPECT_EQ(zvi[static_cast<std::size_t>(z + 1)],
              "I" + std::string(14, ' ') + "0" + std::string(7, ' ') + "0");
  }
  // 120 cases: beyond the test's range.
  std::string data;
  for (int i = 0; i < 30; ++i) data += "1 1\n2 3\n3 2\n10 10\n";
  write("b120.dat", data);
  const auto l = job(raw_job("b120.dat", " ANALYSIS=COVARIANCE;", regression, 2, 120));
  EXPECT_GE(find_prefix(l, "   MARDIA'S COEFFICIENT"), 0);
  EXPECT_EQ(find_prefix(l, "   BONETT"), -1);
}

}  // namespace
}  // namespace zav::testing
