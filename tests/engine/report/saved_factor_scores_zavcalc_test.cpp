// Factor scores of the /SAVE file through zavcalc, for models whose case
// records are not in ascending variable order (an independent V read after
// the dependent ones) and for a mean structure (the constant V999 among
// the measured variables). hs9 (tests/data/reference/hs9.dat, 301 cases).
//
// The model: V1, V2, V5 indicators of F1 (loadings l, error variances t),
// F1 = g V4 + D1 with var(D1) = 1. The regression score is the normal
// posterior mean of F1 given V4 and the indicators: its prior, given V4,
// has mean g (V4 - m4) and variance 1, so
//   score = [g (V4 - m4) + sum l_i / t_i (V_i - m_i)] / (1 + sum l_i^2 / t_i)
// with the sample means m. The estimates come from the report (DIGITS=7);
// the scores are computed here from them and the data file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav {
namespace {

using testing::find_prefix;

const std::string kReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

std::string file_text(const std::string& name) {
  std::ifstream in(kReference + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::vector<double>> cases_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double x; fields >> x;) row.push_back(x);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// The number written just before `tail` on the first report line that
// begins with `head` (as in "    V1   =V1  =    .1678552*F1").
double estimate(const std::vector<std::string>& lines, const std::string& head, const std::string& tail) {
  const int at = find_prefix(lines, head);
  if (at < 0) {
    ADD_FAILURE() << "no line " << head;
    return 0;
  }
  const std::string& line = lines[static_cast<std::size_t>(at)];
  const std::size_t end = line.find(tail);
  if (end == std::string::npos) {
    ADD_FAILURE() << "no " << tail << " in " << line;
    return 0;
  }
  std::size_t begin = line.find_last_of(' ', end - 1);
  return std::stod(line.substr(begin + 1, end - begin - 1));
}

std::string job(bool means) {
  std::string s =
      "/TITLE\n factor scores\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW; "
      "METHOD=ML;\n";
  s += means ? " ANALYSIS=MOMENT;\n" : " ANALYSIS=COVARIANCE;\n";
  s += "/EQUATIONS\n";
  if (means)
    s += " V1 = *V999 + *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V5 = *V999 + *F1 + E5;\n"
         " V4 = *V999 + E4;\n F1 = *V4 + D1;\n/VARIANCES\n D1 = 1;\n E1 = *; E2 = *; E5 = *; E4 = *;\n";
  else
    s += " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V5 = *F1 + E5;\n F1 = *V4 + D1;\n"
         "/VARIANCES\n D1 = 1;\n E1 = *; E2 = *; E5 = *; V4 = *;\n";
  s += "/SAVE\n FILE='fs.txt'; FSCORE=REG; TYPE=TEXT; DECIMAL=8;\n/PRINT\n DIGITS=7;\n"
       "/TECHNICAL\n CONVERGENCE=1E-10;\n/END\n";
  return s;
}

class SavedFactorScores : public testing::Zavcalc, public ::testing::WithParamInterface<bool> {};

TEST_P(SavedFactorScores, AreThePosteriorMeansOfTheFactor) {
  const std::string data = file_text("hs9.dat");
  write("hs9.dat", data);
  const auto report = run_job(job(GetParam()));
  EXPECT_NE(find_prefix(report, " CONTENT = RAW DATA, INCLUDING FACSCORE"), -1);
  const double l1 = estimate(report, "    V1   =V1  =", "*F1"),
               l2 = estimate(report, "    V2   =V2  =", "*F1"),
               l5 = estimate(report, "    V5   =V5  =", "*F1"),
               g = estimate(report, "    F1   =F1  =", "*V4");
  const double t1 = estimate(report, " E1  -   V1", "*I"), t2 = estimate(report, " E2  -   V2", "*I"),
               t5 = estimate(report, " E5  -   V5", "*I");
  ASSERT_GT(t1 * t2 * t5, 0.0);

  const auto x = cases_of(data);
  ASSERT_EQ(x.size(), 301u);
  std::vector<double> m(9, 0.0);
  for (const auto& row : x)
    for (int j = 0; j < 9; ++j) m[j] += row[j] / 301.0;

  const auto saved = lines("fs.txt");
  ASSERT_EQ(saved.size(), 302u);
  EXPECT_EQ(saved[0], "V1 V2 V4 V5 F1");
  const double denominator = 1 + l1 * l1 / t1 + l2 * l2 / t2 + l5 * l5 / t5;
  double worst = 0;
  for (std::size_t c = 0; c < x.size(); ++c) {
    const auto row = cases_of(saved[c + 1]);
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(row[0].size(), 5u) << saved[c + 1];
    const std::vector<double>& v = x[c];
    // The raw columns in ascending variable order.
    EXPECT_NEAR(row[0][0], v[0], 1e-6);
    EXPECT_NEAR(row[0][2], v[3], 1e-6);
    EXPECT_NEAR(row[0][3], v[4], 1e-6);
    const double score =
        (g * (v[3] - m[3]) + l1 / t1 * (v[0] - m[0]) + l2 / t2 * (v[1] - m[1]) + l5 / t5 * (v[4] - m[4])) /
        denominator;
    worst = std::max(worst, std::fabs(row[0][4] - score));
  }
  // The estimates carry 7 decimals.
  EXPECT_LT(worst, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(CovarianceAndMeanStructure, SavedFactorScores, ::testing::Values(false, true));

}  // namespace
}  // namespace zav
