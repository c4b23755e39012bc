// CVMAT and RMMAT on the D10 moments, their refusals, CVROWS's orderings,
// and the delta-method weight matrices of CVWGT and RMWGT against central
// differences of the transformations they linearise.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/model.h"
#include "model_fixture.h"

namespace zav {
namespace {

using test::ListingRun;

// Labels sit in fixed fields of eight characters with no separator, so the name of variable i
// starts at 8 (i - 1). Tests with one or two variables pass the same string and let the count
// argument limit what is read. The padding shows up in the expected messages, as in "V3       IS".
const char kLabels[] = "V1      V2      V3      ";

// D10 (V1 2 4 3 5 6 4 7 5 3 6, V2 3 5 4 6 7 5 8 5 4 6, V3 1 3 2 4 6 3 5
// 4 2 5): means 4.5, 5.3, 3.5 and the covariances with divisor N, 9/10 of
// the n - 1 values 5/2; 41/18, 67/30; 43/18, 13/6, 5/2.
const std::vector<double> kMeans = {4.5, 5.3, 3.5};
// Packed lower triangle by rows: (1,1), (2,1), (2,2), (3,1), (3,2), (3,3). CVMAT and RMMAT
// overwrite their matrix, so tests work on a copy and can compare with this one afterwards.
const std::vector<double> kS = {2.25, 2.05, 2.01, 2.15, 1.95, 2.25};

// Matches whole lines exactly, so leading blanks, column padding and trailing blanks in the
// expected text all count.
bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}

TEST(Cvmat, DividesByTheMeanProducts) {
  ListingRun t;
  std::vector<double> S = kS, sd = {1.5, std::sqrt(2.01), 1.5};
  CVMAT(t.run, S.data(), kMeans.data(), kMeans.data(), sd.data(), kLabels, 3, 0, t.run.IOUNIT.report);
  EXPECT_EQ(t.run.NERR, 0);
  // s_ij / (m_i m_j): 2.25/20.25, 2.05/23.85, 2.01/28.09, 2.15/15.75,
  // 1.95/18.55, 2.25/12.25.
  const double expected[6] = {0.111111, 0.085954, 0.071556, 0.136508, 0.105121, 0.183673};
  // The expected values are rounded to six decimals, so the tolerance is half a unit of the last
  // one.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(S[k], expected[k], 5e-7) << k;
}

// In the first pass of a two-pass run the d leading variables stay as
// they are; only the elements (i, j), d < j <= i, are divided.
TEST(Cvmat, LeavesTheLeadingVariablesOfAFirstPass) {
  ListingRun t;
  std::vector<double> S = kS, sd = {1.5, 1.4};
  // With d = 1 the second mean pointer starts one entry on, at the mean of V2, while the first
  // still starts at V1.
  CVMAT(t.run, S.data(), kMeans.data(), kMeans.data() + 1, sd.data(), kLabels, 3, 1, t.run.IOUNIT.report);
  EXPECT_EQ(t.run.NERR, 0);
  // Column 1 holds packed elements 0, 1 and 3. They involve V1, the leading variable, and are
  // compared exactly because no arithmetic may touch them; the others are quotients and get a
  // tolerance.
  EXPECT_EQ(S[0], 2.25);
  EXPECT_EQ(S[1], 2.05);
  EXPECT_NEAR(S[2], 2.01 / 28.09, 1e-15);
  EXPECT_EQ(S[3], 2.15);
  EXPECT_NEAR(S[4], 1.95 / 18.55, 1e-15);
  EXPECT_NEAR(S[5], 2.25 / 12.25, 1e-15);
}

// One setting of V3's mean and standard deviation. With errors == 0 the input must be accepted and
// first_line is not looked at.
struct Refusal {
  const char* what;
  double mean3, sd3;
  int errors;
  const char* first_line;
};

class CvmatRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CvmatRefusal, TestsMeansAndCoefficients) {
  const Refusal& c = GetParam();
  ListingRun t;
  // V1 and V2 have positive means and ratios of about 0.33 and 0.26, so V3 alone decides the
  // outcome.
  std::vector<double> S = kS, means = {4.5, 5.3, c.mean3}, sd = {1.5, 1.4, c.sd3};
  CVMAT(t.run, S.data(), means.data(), means.data(), sd.data(), kLabels, 3, 0, t.run.IOUNIT.report);
  EXPECT_EQ(t.run.NERR, c.errors);
  const std::vector<std::string> lines = t.lines();
  if (c.errors == 0) {
    EXPECT_NE(S, kS);
    return;
  }
  // The comparison covers the whole matrix, including the elements of V1 and V2, which pass their
  // own tests: one bad variable must stop the division for all of them.
  EXPECT_EQ(S, kS) << "nothing is divided after an error";
  EXPECT_TRUE(has(lines, c.first_line));
  EXPECT_TRUE(has(
      lines, std::string(15, ' ') + "THAT VARIABLE CANNOT BE USED FOR COEFFICIENT OF VARIATION ANALYSIS."));
}

// The limit itself is accepted: 2.5 / 0.25 is exactly 10, and both numbers are exact in binary, so
// rounding cannot tip the case. 2.5000001 / 0.25 = 10.0000004 is refused. A mean of zero is
// refused like a negative one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CvmatRefusal,
    ::testing::Values(Refusal{"zero mean", 0.0, 1.5, 1,
                              " *** ERROR *** THE MEAN OF V3       IS NOT POSITIVE."},
                      Refusal{"V3 - 4", -0.5, 1.5, 1, " *** ERROR *** THE MEAN OF V3       IS NOT POSITIVE."},
                      Refusal{"ten exactly", 0.25, 2.5, 0, ""},
                      Refusal{"above ten", 0.25, 2.5000001, 1,
                              " *** ERROR *** THE COEFFICIENT OF VARIATION OF V3       EXCEEDS TEN."}));

TEST(Rmmat, AddsTheMeanProductsAndTestsRawMoments) {
  // Codes 11 and 12 must give the same moments here and both require positive means; code 8,
  // further down, adds the products without that test.
  for (int kanal : {11, 12}) {
    ListingRun t;
    std::vector<double> S = kS;
    RMMAT(t.run, S.data(), kMeans.data(), kMeans.data(), kanal, kLabels, 3, 0, t.run.IOUNIT.report);
    EXPECT_EQ(t.run.NERR, 0);
    // s_ij + m_i m_j.
    const double expected[6] = {22.5, 25.9, 30.1, 17.9, 20.5, 14.5};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(S[k], expected[k], 1e-12) << k;
  }
  ListingRun t;
  // The negative mean is in the middle, so the message must name V2 and the matrix must stay whole
  // although V1 and V3 are acceptable.
  std::vector<double> S = kS, means = {4.5, -1.0, 3.5};
  RMMAT(t.run, S.data(), means.data(), means.data(), 11, kLabels, 3, 0, t.run.IOUNIT.report);
  EXPECT_EQ(t.run.NERR, 1);
  EXPECT_EQ(S, kS);
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(has(lines, " *** ERROR *** THE MEAN OF V2       IS NOT POSITIVE."));
  EXPECT_TRUE(has(lines, std::string(15, ' ') + "THAT VARIABLE CANNOT BE USED FOR RAW MOMENT ANALYSIS."));
  // The augmented moments are not tested.
  ListingRun am;
  S = kS;
  RMMAT(am.run, S.data(), means.data(), means.data(), 8, kLabels, 3, 0, am.run.IOUNIT.report);
  EXPECT_EQ(am.run.NERR, 0);
  // The product of the negative mean with itself is still added: 2.01 + 1 = 3.01.
  EXPECT_NEAR(S[2], 2.01 + (-1.0) * (-1.0), 1e-12);
}

// Packed (i, j), 1-based.
int at(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// J Gamma J' with J the central-difference derivative of `f` at the
// moments (packed covariances, then means).
std::vector<double> numeric_weights(const std::function<std::vector<double>(const std::vector<double>&)>& f,
                                    const std::vector<double>& x, const std::vector<double>& gamma) {
  const int n = static_cast<int>(x.size());
  // The number of transformed moments is taken from a trial call, so the same routine serves
  // results of 6 and of 9 elements.
  const int m = static_cast<int>(f(x).size());
  std::vector<double> J(static_cast<std::size_t>(m * n));
  // The truncation error of a central difference goes with h squared, about 1e-10 here, and the
  // rounding error with 1/h. Both stay well below the 1e-7 the tests allow. A much smaller step
  // would let rounding dominate.
  const double h = 1e-5;
  for (int c = 0; c < n; ++c) {
    std::vector<double> up = x, down = x;
    up[c] += h;
    down[c] -= h;
    const std::vector<double> fu = f(up), fd = f(down);
    // J is stored by rows, one row per transformed moment and one column per original moment.
    for (int r = 0; r < m; ++r) J[r * n + c] = (fu[r] - fd[r]) / (2 * h);
  }
  std::vector<double> out(static_cast<std::size_t>(m * (m + 1) / 2));
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0;
      // The sum runs over the full square of gamma although one triangle is stored; at() swaps the
      // indices when k < l. Summing the triangle alone would lose half of the cross terms.
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= n; ++l) s += J[(i - 1) * n + k - 1] * gamma[at(k, l)] * J[(j - 1) * n + l - 1];
      out[at(i, j)] = s;
    }
  return out;
}

// A positive definite Gamma of order 9 (six covariances, three means).
std::vector<double> some_gamma() {
  std::vector<double> g(45);
  // The diagonal runs from 2.1 to 2.9. An off-diagonal element is at most 0.15 + 0.08 = 0.23, so
  // the eight in a row sum to at most 1.84, less than the smallest diagonal element. Strict
  // diagonal dominance makes the matrix positive definite.
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= i; ++j) g[at(i, j)] = i == j ? 2.0 + 0.1 * i : 0.3 / (1 + i - j) + 0.01 * j;
  return g;
}

TEST(Cvwgt, MatchesCentralDifferences) {
  std::vector<double> x = kS;
  x.insert(x.end(), kMeans.begin(), kMeans.end());
  // The argument holds the six packed covariances at 0 to 5 and the means at 6 to 8, the same
  // order as the rows of gamma.
  auto cv = [](const std::vector<double>& y) {
    std::vector<double> out(6);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= i; ++j) out[at(i, j)] = y[at(i, j)] / (y[6 + i - 1] * y[6 + j - 1]);
    return out;
  };
  const std::vector<double> gamma = some_gamma();
  const std::vector<double> expected = numeric_weights(cv, x, gamma);
  std::vector<double> g = gamma, J(6 * 9), work(21);
  // CVWGT is given the coefficients after the division, not the covariances. They suffice for the
  // derivatives: for v = s_ij / (m_i m_j), dv/dm_i is -v / m_i, or -2v / m_i on the diagonal, e.g.
  // -2 (0.1111) / 4.5 = -0.0494 for V1.
  const std::vector<double> transformed = cv(x);
  CVWGT(transformed.data(), kMeans.data(), g.data(), J.data(), work.data(), 3);
  // The result has order 6 and takes the first 21 places of g, which came in with the 45 elements
  // of order 9.
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(g[k], expected[k], 1e-7) << k;
}

TEST(Rmwgt, MatchesCentralDifferences) {
  std::vector<double> x = kS;
  x.insert(x.end(), kMeans.begin(), kMeans.end());
  for (bool with_means : {false, true}) {
    auto raw = [with_means](const std::vector<double>& y) {
      std::vector<double> out(6);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j) out[at(i, j)] = y[at(i, j)] + y[6 + i - 1] * y[6 + j - 1];
      // The means pass through unchanged after the six moments, so their rows of the Jacobian are
      // unit rows and the result grows to order 9.
      if (with_means) out.insert(out.end(), y.begin() + 6, y.end());
      return out;
    };
    const int rows = with_means ? 9 : 6;
    const std::vector<double> gamma = some_gamma();
    const std::vector<double> expected = numeric_weights(raw, x, gamma);
    std::vector<double> g = gamma, J(rows * 9), work(rows * (rows + 1) / 2);
    // No moments are passed, since the derivative of s_ij + m_i m_j by m_i is m_j, or 2 m_i on the
    // diagonal, whatever s_ij is.
    RMWGT(kMeans.data(), g.data(), J.data(), work.data(), 3, rows);
    for (int k = 0; k < rows * (rows + 1) / 2; ++k) EXPECT_NEAR(g[k], expected[k], 1e-7) << k;
  }
}

// CVROWS on a 3 x 3 matrix whose rows are V1 (1, 2, 3), V2 (2, 8, 5) and
// V3 (3, 5, 5.5): row means 2, 5, 4.5 and standard deviations 1, 3,
// sqrt(1.75) rank V1, V3, V2 both times; the rank sums are 2, 6, 4.
TEST(Cvrows, RanksAndChoosesTheOrder) {
  const std::vector<double> S = {1, 2, 8, 3, 5, 5.5};
  std::vector<double> mean(3), sd(3);
  std::vector<std::int32_t> ranking(3), ranks(3);
  struct Case {
    bool computed;
    std::vector<std::int32_t> user;
    std::vector<std::int32_t> order;
    int permute;
  };
  // The permute flag is 0 when the order used is the natural 1, 2, 3 and -1 otherwise, whether
  // that order came from the user or was computed.
  for (const Case& c : {Case{false, {1, 2, 3}, {1, 2, 3}, 0}, Case{false, {2, 1, 3}, {2, 1, 3}, -1},
                        Case{true, {1, 2, 3}, {1, 3, 2}, -1}}) {
    ListingRun t;
    t.run.CVSWFR = c.computed ? -1 : 0;
    std::vector<std::int32_t> order = c.user;
    // Starts at a value that is neither 0 nor -1, so the check below proves that CVROWS sets it.
    int permute = 5;
    CVROWS(t.run, CvRowInput{S.data(), kMeans.data(), kLabels, 3}, RowStatistics{mean.data(), sd.data()},
           RowOrdering{ranking.data(), ranks.data(), order.data()}, 10, t.run.IOUNIT.report, permute);
    EXPECT_NEAR(mean[0], 2.0, 1e-15);
    EXPECT_NEAR(mean[1], 5.0, 1e-15);
    EXPECT_NEAR(mean[2], 4.5, 1e-15);
    EXPECT_NEAR(sd[0], 1.0, 1e-15);
    EXPECT_NEAR(sd[1], 3.0, 1e-15);
    // The divisor is n - 1: the deviations of V3 are -1.5, 0.5 and 1, their squares sum to 3.5,
    // and 3.5 / 2 = 1.75.
    EXPECT_NEAR(sd[2], std::sqrt(1.75), 1e-15);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(permute, c.permute);
    // Rank sums are indexed by variable, not by position in the ordering: V2 is third in both
    // rankings and gets 3 + 3 = 6.
    EXPECT_EQ(ranks, (std::vector<std::int32_t>{2, 6, 4}));
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(has(lines, " ROW/COLUMN MEANS OF VARIATION/COVARIATION MATRIX, INCLUDING DIAGONAL ELEMENTS"));
    EXPECT_TRUE(has(lines, " " + std::string(77, '-')));
    EXPECT_TRUE(has(lines, std::string(16, ' ') + "   V1         V2         V3      "));
    EXPECT_TRUE(has(lines, std::string(15, ' ') + "      2.000      5.000      4.500"));
    EXPECT_TRUE(has(lines, " LOW TO HIGH ORDERING BASED ON AVERAGE OF ABOVE TWO RANKINGS:"));
    EXPECT_TRUE(has(lines, std::string(16, ' ') + "   V1         V3         V2      "));
    EXPECT_EQ(has(lines, " THE ORDER ABOVE IS USED IN FITTING THE MODEL."), c.computed);
    EXPECT_EQ(has(lines, " THE USER-SPECIFIED ORDER BELOW IS USED IN FITTING THE MODEL:"), !c.computed);
  }
}

// Equal rank sums are broken by the variable means: the smaller mean
// first, the larger first under a computed order. With Q the diagonal is
// left out of the row statistics, and a near-tie of row means swaps the
// pair when the first has the larger diagonal.
TEST(Cvrows, TiesAndTheQLetter) {
  // Row means (without the diagonal) 1 and 1, SDs 0 and 0; the diagonal
  // 2 > 1 swaps the pair, so the rank sums are 3 and 3.
  const std::vector<double> S = {2, 1, 1};
  // V2 has the smaller mean, so the tie at 3 and 3 gives the ranking 2, 1 under the user's order
  // and 1, 2 under a computed one.
  const std::vector<double> means = {5.0, 3.0};
  for (bool computed : {false, true}) {
    ListingRun t;
    t.run.CVSWFR = computed ? -1 : 0;
    t.run.CvRmSettings.QSuffix = true;
    std::vector<double> mean(2), sd(2);
    std::vector<std::int32_t> ranking(2), ranks(2), order = {1, 2};
    int permute = 0;
    CVROWS(t.run, CvRowInput{S.data(), means.data(), kLabels, 2}, RowStatistics{mean.data(), sd.data()},
           RowOrdering{ranking.data(), ranks.data(), order.data()}, 11, t.run.IOUNIT.report, permute);
    EXPECT_EQ(ranks, (std::vector<std::int32_t>{3, 3}));
    EXPECT_EQ(ranking, computed ? (std::vector<std::int32_t>{1, 2}) : (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(order, computed ? (std::vector<std::int32_t>{1, 2}) : (std::vector<std::int32_t>{1, 2}));
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(has(lines, " ONE OR MORE TIES WERE BROKEN USING VARIABLE MEANS."));
    EXPECT_TRUE(has(lines, " *** ROW MEANS FOR V1       AND V2       DIFFER BY LESS THAN 0.000100"));
    EXPECT_TRUE(has(lines, " ROW/COLUMN MEANS OF RAW MOMENT MATRIX, EXCLUDING DIAGONAL ELEMENTS"));
  }
  {
    ListingRun t;
    t.run.CvRmSettings.QSuffix = true;
    const std::vector<double> S3 = {9, 2, 9, 3, 4, 9};  // off-diagonal row means 2.5, 3, 3.5
    std::vector<double> mean(3), sd(3);
    std::vector<std::int32_t> ranking(3), ranks(3), order = {1, 2, 3};
    int permute = 0;
    CVROWS(t.run, CvRowInput{S3.data(), kMeans.data(), kLabels, 3}, RowStatistics{mean.data(), sd.data()},
           RowOrdering{ranking.data(), ranks.data(), order.data()}, 10, t.run.IOUNIT.report, permute);
    EXPECT_EQ(mean, (std::vector<double>{2.5, 3.0, 3.5}));
    // Without the diagonal, V1 has two elements, 2 and 3, so the divisor is 1: 0.25 + 0.25 = 0.5.
    EXPECT_NEAR(sd[0], std::sqrt(0.5), 1e-15);
    EXPECT_TRUE(
        has(t.lines(), " ROW/COLUMN MEANS OF VARIATION/COVARIATION MATRIX, EXCLUDING DIAGONAL ELEMENTS"));
  }
}

TEST(Cvrows, SingleVariableAndTheConstant) {
  ListingRun t;
  const std::vector<double> S = {4};
  std::vector<double> mean(1), sd(1);
  // One entry more than there are variables: with code 12 CVROWS also writes the position after
  // the last variable, here 2, for the constant.
  std::vector<std::int32_t> ranking(1), ranks(1), order = {1, 0};
  int permute = 7;
  CVROWS(t.run, CvRowInput{S.data(), kMeans.data(), kLabels, 1}, RowStatistics{mean.data(), sd.data()},
         RowOrdering{ranking.data(), ranks.data(), order.data()}, 12, t.run.IOUNIT.report, permute);
  // A single element leaves n - 1 = 0 as divisor; the standard deviation must come out as 0, not
  // as NaN.
  EXPECT_EQ(sd[0], 0.0);
  EXPECT_EQ(permute, 0);
  EXPECT_EQ(order[1], 2) << "the constant stays last";
  // The near-tie message concerns a pair of rows, so with one variable it must not appear.
  for (const std::string& l : t.lines()) EXPECT_EQ(l.find("DIFFER BY LESS THAN"), std::string::npos);
}

}  // namespace
}  // namespace zav
