// MISSING=PAIR through zavcalc: D10 with V2 of case 3 and V3 of case 8
// written "*". Reference values are exact fractions worked by hand from
// the ten cases: the pairwise covariances over the cases observed on both
// variables with divisor n - 1 (5/2; 55/24, 41/18; 191/72, 5/2, 25/9), the
// pair counts (10; 9, 9; 9, 8, 9) and the means over each variable's own
// cases (9/2, 49/9, 31/9).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/zavcalc_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::find_prefix;
using testing::Zavcalc;

const char* kData = "2 3 1\n4 5 3\n3 * 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 *\n3 4 2\n6 6 5\n";

std::string command_file(const std::string& extra = "") {
  return "/TITLE\n"
         " D10 WITH TWO VALUES MISSING\n"
         "/SPECIFICATIONS\n"
         " DATA='d10.dat'; VARIABLES=3; CASES=10; MATRIX=RAW;\n"
         " ANALYSIS=COVARIANCE; MISSING=PAIR;" +
         extra +
         "\n"
         "/EQUATIONS\n"
         " V1 = F1 + E1;\n"
         " V2 = *F1 + E2;\n"
         " V3 = *F1 + E3;\n"
         "/VARIANCES\n"
         " F1 = *;\n"
         " E1 TO E3 = *;\n"
         "/PRINT\n"
         " ZVI;\n"
         "/END\n";
}

// The numbers of a line after its first `skip` characters.
std::vector<double> numbers(const std::string& line, std::size_t skip) {
  std::istringstream in(line.substr(std::min(skip, line.size())));
  std::vector<double> out;
  for (double v; in >> v;) out.push_back(v);
  return out;
}

// The first line at or after `from` that holds `text`; -1 if none.
int find_text(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, double half_unit,
                   const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], half_unit) << what << " " << k;
}

class PairwiseRun : public Zavcalc {
 protected:
  void SetUp() override {
    Zavcalc::SetUp();
    write("d10.dat", kData);
    write("x.zav", command_file());
    result_ = run({"IN=x.zav", "OUT=x.out"});
    out_ = lines("x.out");
    zvi_ = lines("x.zvi");
  }
  testing::Result result_;
  std::vector<std::string> out_, zvi_;
};

TEST_F(PairwiseRun, MissingnessSummaryCountsTheCasesAndPatterns) {
  // The pairwise-present matrix is not positive definite: the estimation
  // is aborted with its box, and the run ends with exit status 1.
  EXPECT_EQ(result_.status, 1) << result_.out;
  struct Count {
    const char* label;
    int value;
  };
  const Count counts[] = {{"NUMBER OF CASES USED", 10},
                          {"NUMBER OF CASES WITH MISSING DATA", 2},
                          {"NUMBER OF MISSING PATTERNS IN THE DATA", 3}};
  for (const Count& c : counts) {
    std::string label = c.label;
    label.resize(38, ' ');
    const int at = find_prefix(out_, "  " + label + " = ");
    ASSERT_GE(at, 0) << c.label;
    EXPECT_EQ(numbers(out_[at], 43), std::vector<double>{static_cast<double>(c.value)}) << c.label;
  }
  // Complete cases first, then the patterns missing V2 and V3.
  const int head = find_line(out_, " ----  -------  -----  -----");
  ASSERT_GE(head, 0);
  EXPECT_EQ(out_[head + 1], "    1        0      8  80.00     ");
  EXPECT_EQ(out_[head + 2].substr(0, 33), "    2        1      1  10.00   M ");
  EXPECT_EQ(out_[head + 3], "    3        1      1  10.00    M");
  EXPECT_GE(find_line(zvi_, ">MISSINGNESS SUMMARY"), 0);
}

TEST_F(PairwiseRun, PairwisePresentCovariancesAndSampleSizes) {
  const int cov = find_text(out_, "PAIRWISE-PRESENT COVARIANCE MATRIX");
  ASSERT_GE(cov, 0);
  // Rows V1, V2, V3 of the lower triangle, three decimals.
  const int r1 = find_prefix(out_, "      V1 ", cov);
  ASSERT_GT(r1, cov);
  expect_values(numbers(out_[r1], 10), {2.5}, 5e-4, "V1");
  expect_values(numbers(out_[r1 + 1], 10), {55.0 / 24, 41.0 / 18}, 5e-4, "V2");
  expect_values(numbers(out_[r1 + 2], 10), {191.0 / 72, 2.5, 25.0 / 9}, 5e-4, "V3");

  const int sizes = find_text(out_, "SAMPLE SIZES FOR EACH PAIR OF VARIABLES", cov);
  ASSERT_GT(sizes, cov);
  const int s1 = find_prefix(out_, "      V1 ", sizes);
  ASSERT_GT(s1, sizes);
  expect_values(numbers(out_[s1], 10), {10}, 0, "n V1");
  expect_values(numbers(out_[s1 + 1], 10), {9, 9}, 0, "n V2");
  expect_values(numbers(out_[s1 + 2], 10), {9, 8, 9}, 0, "n V3");

  // Both as interface records of 42-character names, packed by rows.
  struct Record {
    const char* name;
    std::vector<double> values;
    double tolerance;
  };
  const Record records[] = {
      {"PAIRWISE-PRESENT COVARIANCE MATRIX", {2.5, 55.0 / 24, 41.0 / 18, 191.0 / 72, 2.5, 25.0 / 9}, 5e-6},
      {"SAMPLE SIZES FOR EACH PAIR OF VARIABLES", {10, 9, 9, 9, 8, 9}, 0}};
  for (const Record& r : records) {
    std::string name = r.name;
    name.resize(42, ' ');
    const int at = find_line(zvi_, ">" + name);
    ASSERT_GE(at, 0) << r.name;
    EXPECT_EQ(zvi_[at + 1], "D" + std::string(14, ' ') + "1" + std::string(7, ' ') + "6") << r.name;
    expect_values(numbers(zvi_[at + 2], 0), r.values, r.tolerance, r.name);
  }
}

TEST_F(PairwiseRun, UnivariateStatisticsOfEachVariablesOwnCases) {
  const int head = find_text(out_, "UNIVARIATE STATISTICS");
  ASSERT_GE(head, 0);
  struct Row {
    const char* name;
    std::vector<double> values;
    double half_unit;
  };
  const Row rows[] = {{"SAMPLE SIZE", {10, 9, 9}, 0.5},
                      {"% MISSING", {0, 10, 10}, 0.005},
                      {"MEAN", {4.5, 49.0 / 9, 31.0 / 9}, 5e-5}};
  for (const Row& r : rows) {
    const int at = find_prefix(out_, std::string(" ") + r.name, head);
    ASSERT_GT(at, head) << r.name;
    expect_values(numbers(out_[at], 15), r.values, r.half_unit, r.name);
  }
  // No multivariate kurtosis for pairwise-present data.
  EXPECT_EQ(find_text(out_, "MULTIVARIATE KURTOSIS"), -1);
  EXPECT_EQ(find_text(out_, "MARDIA"), -1);
  EXPECT_EQ(find_line(zvi_, ">(G2,P) AND NORMALIZED ESTIMATE"), -1);
}

// With V1 an independent V the model order is V2, V3, V1; the tables come
// in ascending V order with each variable's own label.
TEST_F(Zavcalc, PairwiseTablesCarryTheLabelsInVariableOrder) {
  write("d10.dat", kData);
  write("x.zav",
        "/TITLE\n D10 WITH TWO VALUES MISSING\n/SPECIFICATIONS\n"
        " DATA='d10.dat'; VARIABLES=3; CASES=10; MATRIX=RAW;\n ANALYSIS=COVARIANCE; MISSING=PAIR;\n"
        "/LABELS\n V1=FIRST; V2=SECOND; V3=THIRD;\n"
        "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V1 + E3;\n/VARIANCES\n V1 = *;\n E2 TO E3 = *;\n/END\n");
  // The estimation of this non-positive-definite matrix is aborted.
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 1);
  const std::vector<std::string> out = lines("x.out");
  const int cov = find_text(out, "PAIRWISE-PRESENT COVARIANCE MATRIX");
  ASSERT_GE(cov, 0);
  const int r1 = find_prefix(out, "   FIRST    V1 ", cov);
  ASSERT_GT(r1, cov);
  EXPECT_EQ(out[r1 + 1].substr(0, 15), "   SECOND   V2 ");
  EXPECT_EQ(out[r1 + 2].substr(0, 15), "   THIRD    V3 ");
  expect_values(numbers(out[r1], 15), {2.5}, 5e-4, "FIRST");
  expect_values(numbers(out[r1 + 2], 15), {191.0 / 72, 2.5, 25.0 / 9}, 5e-4, "THIRD");
  const int sizes = find_prefix(out, "   THIRD    V3 ", find_text(out, "SAMPLE SIZES FOR EACH PAIR", cov));
  ASSERT_GT(sizes, cov);
  expect_values(numbers(out[sizes], 15), {9, 8, 9}, 0, "n THIRD");
}

}  // namespace
}  // namespace zav
