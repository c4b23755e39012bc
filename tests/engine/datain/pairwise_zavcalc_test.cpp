// MISSING=PAIR through zavcalc: D10 with V2 of case 3 and V3 of case 8
// written "*". Reference values are exact fractions worked by hand from
// the ten cases: the pairwise covariances over the cases observed on both
// variables with divisor n - 1 (5/2; 55/24, 41/18; 191/72, 5/2, 25/9), the
// pair counts (10; 9, 9; 9, 8, 9) and the means over each variable's own
// cases (9/2, 49/9, 31/9).
#include <gtest/gtest.h>

#include <functional>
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

// CV, RA and RM analyses carry the unit constant among the moments (CV
// and RA models have no V999, the constant is appended for the means):
// the tables print it last, as V999, the means in its row. Four cases,
// V2 of case 2 missing:
//   V1: 1 2 3 6, mean 3, squares about it 4 + 1 + 0 + 9 = 14, n 4: 14/3.
//   V2: 2 * 5 5, mean 4, squares 4 + 1 + 1 = 6, n 3: 6/2 = 3.
//   V1 with V2 on cases 1, 3, 4: V1's mean there 10/3, deviations -7/3,
//   -1/3, 8/3; V2's -2, 1, 1; products 14/3 - 1/3 + 8/3 = 7, n 3: 7/2.
// Pair counts 4; 3, 3; and with the constant 4, 3, 4.
const char* kFourCases = "1 2\n2 *\n3 5\n6 5\n";

TEST_F(Zavcalc, PairwiseTablesOfCvRaRmPutTheConstantLast) {
  write("t4.dat", kFourCases);
  struct Analysis {
    const char* keyword;
    const char* model;
  };
  const Analysis analyses[] = {{"CV", " CV1 V1 TO V2;\n/TECHNICAL\n CV=FR;\n"},
                               {"RA", " RM1 V1 TO V2;\n"},
                               {"RM", " RM1 V1 TO V2;\n/TECHNICAL\n RM=FR;\n"}};
  for (const Analysis& a : analyses) {
    const std::string what = a.keyword;
    write("x.zav", std::string("/TITLE\n FOUR CASES ONE MISSING\n/SPECIFICATIONS\n"
                               " VARIABLES=2; CASES=4; MATRIX=RAW; MISSING=PAIR; DATA='t4.dat';\n"
                               " ANALYSIS=") +
                       a.keyword + "; METHOD=ML;\n/LABELS\n V1=FIRST; V2=SECOND;\n/MODEL\n" + a.model +
                       "/PRINT\n ZVI;\n/END\n");
    run({"IN=x.zav", "OUT=x.out"});
    const std::vector<std::string> out = lines("x.out"), zvi = lines("x.zvi");
    const int cov = find_text(out, "PAIRWISE-PRESENT COVARIANCE MATRIX");
    ASSERT_GE(cov, 0) << what;
    // Each row under its own label and name, the constant's last.
    const int r1 = find_prefix(out, "   FIRST    V1 ", cov);
    ASSERT_EQ(r1, cov + 5) << what;
    EXPECT_EQ(out[r1 - 2], std::string(21, ' ') + "FIRST      SECOND        V999 ") << what;
    EXPECT_EQ(out[r1 + 1].substr(0, 15), "   SECOND   V2 ") << what;
    EXPECT_EQ(out[r1 + 2].substr(0, 17), "      V999  V999 ") << what;
    expect_values(numbers(out[r1], 15), {14.0 / 3}, 5e-4, what + " V1");
    expect_values(numbers(out[r1 + 1], 15), {3.5, 3}, 5e-4, what + " V2");
    expect_values(numbers(out[r1 + 2], 17), {3, 4, 1}, 5e-4, what + " V999");
    const int sizes = find_text(out, "SAMPLE SIZES FOR EACH PAIR OF VARIABLES", cov);
    ASSERT_EQ(sizes, cov + 9) << what;
    EXPECT_EQ(out[sizes + 7].substr(0, 17), "      V999  V999 ") << what;
    expect_values(numbers(out[sizes + 5], 15), {4}, 0, what + " n V1");
    expect_values(numbers(out[sizes + 6], 15), {3, 3}, 0, what + " n V2");
    expect_values(numbers(out[sizes + 7], 17), {4, 3, 4}, 0, what + " n V999");
    // The interface records in the same order.
    struct Record {
      const char* name;
      std::vector<double> values;
      double tolerance;
    };
    const Record records[] = {{"PAIRWISE-PRESENT COVARIANCE MATRIX", {14.0 / 3, 3.5, 3, 3, 4, 1}, 5e-6},
                              {"SAMPLE SIZES FOR EACH PAIR OF VARIABLES", {4, 3, 3, 4, 3, 4}, 0}};
    for (const Record& r : records) {
      std::string name = r.name;
      name.resize(42, ' ');
      const int at = find_line(zvi, ">" + name);
      ASSERT_GE(at, 0) << what << " " << r.name;
      EXPECT_EQ(zvi[at + 1], "D" + std::string(14, ' ') + "1" + std::string(7, ' ') + "6") << r.name;
      expect_values(numbers(zvi[at + 2], 0), r.values, r.tolerance, what + " " + r.name);
    }
  }
}

// Case weights 1, 2, 1, 2 on the four cases: the sums of weights of each
// pair, the constant last: V1 all cases 6; V2 cases 1, 3, 4: 4, and 4 with
// V1; the constant 6, 4, 6.
TEST_F(Zavcalc, SumsOfWeightsOfACvAnalysisPutTheConstantLast) {
  write("t4w.dat", "1 2 1\n2 * 2\n3 5 1\n6 5 2\n");
  write(
      "x.zav",
      "/TITLE\n FOUR WEIGHTED CASES ONE MISSING\n/SPECIFICATIONS\n"
      " VARIABLES=3; CASES=4; MATRIX=RAW; MISSING=PAIR; DATA='t4w.dat';\n"
      " ANALYSIS=CV; METHOD=ML; WT=V3;\n/MODEL\n CV1 V1 TO V2;\n/TECHNICAL\n CV=FR;\n/PRINT\n ZVI;\n/END\n");
  run({"IN=x.zav", "OUT=x.out"});
  const std::vector<std::string> out = lines("x.out"), zvi = lines("x.zvi");
  const int sums = find_text(out, "SUMS OF WEIGHTS FOR EACH PAIR OF VARIABLES");
  ASSERT_GE(sums, 0);
  EXPECT_EQ(out[sums + 3], "                    V1         V2         V999 ");
  EXPECT_EQ(out[sums + 6].substr(0, 10), "      V999");
  expect_values(numbers(out[sums + 4], 10), {6}, 5e-4, "V1");
  expect_values(numbers(out[sums + 5], 10), {4, 4}, 5e-4, "V2");
  expect_values(numbers(out[sums + 6], 10), {6, 4, 6}, 5e-4, "V999");
  std::string name = "SUMS OF WEIGHTS FOR EACH PAIR OF VARIABLES";
  name.resize(42, ' ');
  const int at = find_line(zvi, ">" + name);
  ASSERT_GE(at, 0);
  expect_values(numbers(zvi[at + 2], 0), {6, 4, 4, 6, 4, 6}, 5e-6, "record");
}

// Case weights as read (WT=V4) of D10, case c weighing F times 1, 2, 1, 3,
// 1, 2, 1, 1, 2, 1, at F = 1 and F = 2: the weights enter the pairwise
// moments scaled to sum to the ten cases, so the covariances do not move
// with their unit (weighted_pairwise_reference.py F: each pair's weighted
// means, the scaled weights' cross-products over n - 1); the sums of
// weights stay as read (15F less the missing cases' weights: 14F, 14F,
// 14F, 13F, 14F by hand).
TEST_F(Zavcalc, WeightsAsReadOfPairwiseDataDoNotMoveTheMoments) {
  const std::vector<double> covariances = {1.89629630, 1.79166667, 1.76785714,
                                           2.01785714, 1.97069597, 2.10119048};
  const int weights[] = {1, 2, 1, 3, 1, 2, 1, 1, 2, 1};
  for (int F : {1, 2}) {
    SCOPED_TRACE("F = " + std::to_string(F));
    std::istringstream rows(kData);
    std::string data;
    int c = 0;
    for (std::string line; std::getline(rows, line);)
      data += line + " " + std::to_string(F * weights[c++]) + "\n";
    write("d10.dat", data);
    std::string job = command_file(" WT=V4;");
    job.replace(job.find("VARIABLES=3;"), 12, "VARIABLES=4;");
    write("x.zav", job);
    run({"IN=x.zav", "OUT=x.out"});
    const std::vector<std::string> zvi = lines("x.zvi");
    const struct {
      const char* name;
      std::vector<double> values;
      double tolerance;
    } records[] = {
        {"PAIRWISE-PRESENT COVARIANCE MATRIX", covariances, 5e-6},
        {"SUMS OF WEIGHTS FOR EACH PAIR OF VARIABLES",
         {15.0 * F, 14.0 * F, 14.0 * F, 14.0 * F, 13.0 * F, 14.0 * F},
         5e-5},
    };
    for (const auto& r : records) {
      std::string name = r.name;
      name.resize(42, ' ');
      const int at = find_line(zvi, ">" + name);
      ASSERT_GE(at, 0) << r.name;
      expect_values(numbers(zvi[at + 2], 0), r.values, r.tolerance, r.name);
    }
  }
  // MISSING=ML: the EM means and covariances of the weights at F = 1 and
  // F = 2 are those of the same weights scaled by hand to sum to the ten
  // cases (w 10 / 15), which no scaling moves.
  const auto em = [&](const std::function<double(int)>& weight) {
    std::istringstream rows(kData);
    std::string data;
    int c = 0;
    for (std::string line; std::getline(rows, line);) {
      std::ostringstream w;
      w.precision(17);
      w << weight(weights[c++]);
      data += line + " " + w.str() + "\n";
    }
    write("d10.dat", data);
    std::string job = command_file(" WT=V4;");
    job.replace(job.find("VARIABLES=3;"), 12, "VARIABLES=4;");
    job.replace(job.find("MISSING=PAIR;"), 13, "MISSING=ML;");
    write("x.zav", job);
    run({"IN=x.zav", "OUT=x.out"});
    const std::vector<std::string> zvi = lines("x.zvi");
    const int at = find_text(zvi, ">MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S)");
    const int cov = find_line(zvi, ">COVARIANCE MATRIX", at);
    EXPECT_GE(at, 0);
    EXPECT_GT(cov, at);
    if (at < 0 || cov < 0) return std::vector<double>{};
    std::vector<double> v = numbers(zvi[at + 2], 0), s = numbers(zvi[cov + 2], 0);
    v.insert(v.end(), s.begin(), s.end());
    return v;
  };
  const std::vector<double> by_hand = em([](int w) { return w * 10.0 / 15.0; });
  ASSERT_EQ(by_hand.size(), 9u);
  for (int F : {1, 2}) {
    SCOPED_TRACE("MISSING=ML, F = " + std::to_string(F));
    expect_values(em([F](int w) { return static_cast<double>(F * w); }), by_hand, 1e-4, "EM");
  }
}

}  // namespace
}  // namespace zav
