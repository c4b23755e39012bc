// The moments of incomplete data: available-case moments and pair counts
// (RAWMIS), the imputation of missing values (IMPUTE) and the fourth-order
// moments of pairwise-present data (FRTHMIS).
//
// Reference values are the moments' defining formulas evaluated offline in exact
// fractions (Python's fractions module) on the data written below; where a
// root enters (weighted skewness) in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datain/numeric_field.h"
#include "missing/missing.h"

namespace zav {
namespace {

constexpr double M = MissingDataMark;

// Column-major cases in pattern order with their pattern table.
struct Sorted {
  int n = 0, columns = 0;
  std::vector<double> data;
  std::vector<std::int32_t> bits, ends;
  Sorted(const std::vector<std::vector<double>>& rows, std::vector<std::int32_t> b,
         std::vector<std::int32_t> e)
      : n(static_cast<int>(rows.size())), columns(static_cast<int>(rows[0].size())), bits(b), ends(e) {
    data.assign(static_cast<std::size_t>(n) * columns, 0.0);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < columns; ++c) data[static_cast<std::size_t>(c) * n + r] = rows[r][c];
  }
  MissingPatterns patterns(int weight_column = 0) const {
    return MissingPatterns{bits.data(),  1, ends.data(), static_cast<int>(ends.size()), columns,
                           weight_column};
  }
};

// D10 with V2 of case 3 and V3 of case 8 missing: the eight complete cases,
// then case 3, then case 8.
Sorted d10_pair() {
  return Sorted({{2, 3, 1},
                 {4, 5, 3},
                 {5, 6, 4},
                 {6, 7, 6},
                 {4, 5, 3},
                 {7, 8, 5},
                 {3, 4, 2},
                 {6, 6, 5},
                 {3, M, 2},
                 {5, 5, M}},
                {7, 5, 3}, {8, 9, 10});
}

struct Moments {
  std::vector<double> means, var, third, fourth, skew, kurt, pw, pm, cov;
  std::vector<std::int32_t> counts;
  AvailableCaseMoments am;
  explicit Moments(int q) {
    const int q2 = q * (q + 1) / 2;
    for (auto* v : {&means, &var, &third, &fourth, &skew, &kurt}) v->assign(q, -7.0);
    pw.assign(q2, -7.0);
    cov.assign(q2, -7.0);
    pm.assign(static_cast<std::size_t>(q) * q, -7.0);
    counts.assign(q2, -7);
    am.Means = means.data();
    am.Variances = var.data();
    am.Third = third.data();
    am.Fourth = fourth.data();
    am.Skewness = skew.data();
    am.Kurtosis = kurt.data();
    am.PairCounts = counts.data();
    am.PairWeights = pw.data();
    am.PairMeans = pm.data();
    am.Covariances = cov.data();
  }
};

TEST(Rawmis, PairwisePresentMomentsOfD10) {
  zav::Run run;
  const Sorted s = d10_pair();
  Moments m(3);
  RAWMIS(run, s.data.data(), s.n, s.n, 3, 3, false, false, s.patterns(), m.am);
  EXPECT_EQ(m.am.UsedCases, 10);
  EXPECT_DOUBLE_EQ(m.am.WeightTotal, 10);
  const double means[] = {9.0 / 2, 49.0 / 9, 31.0 / 9};
  const double var[] = {9.0 / 4, 164.0 / 81, 200.0 / 81};
  const double kurt[] = {-142.0 / 135, -3975.0 / 6724, -11967.0 / 10000};
  const double skew[] = {0.0, 0.11236892623692386, 0.1025304832720494};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(m.means[j], means[j], 1e-13) << j;
    EXPECT_NEAR(m.var[j], var[j], 1e-13) << j;
    EXPECT_NEAR(m.kurt[j], kurt[j], 1e-12) << j;
    EXPECT_NEAR(m.skew[j], skew[j], 1e-12) << j;
  }
  // Packed (1,1), (2,1), (2,2), (3,1), (3,2), (3,3); divisor the pair count.
  const std::int32_t counts[] = {10, 9, 9, 9, 8, 9};
  const double cov[] = {9.0 / 4, 55.0 / 27, 164.0 / 81, 191.0 / 81, 35.0 / 16, 200.0 / 81};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(m.counts[k], counts[k]) << k;
    EXPECT_NEAR(m.cov[k], cov[k], 1e-13) << k;
  }
  // Element (j, k): the mean of j where j and k are both observed.
  auto pair_mean = [&](int j, int k) { return m.pm[static_cast<std::size_t>(k - 1) * 3 + j - 1]; };
  EXPECT_NEAR(pair_mean(1, 2), 42.0 / 9, 1e-13);  // without case 3
  EXPECT_NEAR(pair_mean(2, 1), 49.0 / 9, 1e-13);
  EXPECT_NEAR(pair_mean(3, 2), 29.0 / 8, 1e-13);  // without cases 3 and 8
  EXPECT_NEAR(pair_mean(2, 2), 49.0 / 9, 1e-13);
}

TEST(Rawmis, WeightedCovarianceDividesByThePairCount) {
  // x, y, weight: weights 1 and 3 on the complete cases, 2 on the case
  // without y, and a case of weight 0 that enters nothing.
  zav::Run run;
  const Sorted s({{1, 2, 1}, {5, 6, 3}, {3, M, 2}, {100, 100, 0}}, {7, 5, 3}, {2, 3, 4});
  Moments m(2);
  RAWMIS(run, s.data.data(), s.n, s.n, 2, 2, false, true, s.patterns(3), m.am);
  EXPECT_EQ(m.am.UsedCases, 3);
  EXPECT_DOUBLE_EQ(m.am.WeightTotal, 6);
  EXPECT_NEAR(m.means[0], 11.0 / 3, 1e-14);
  EXPECT_NEAR(m.means[1], 5.0, 1e-14);
  EXPECT_NEAR(m.var[0], 20.0 / 9, 1e-14);
  EXPECT_NEAR(m.var[1], 3.0, 1e-14);
  // Pairwise means 4 and 5 (weighted); (1 (-3)(-3) + 3 (1)(1)) / 2 cases.
  EXPECT_NEAR(m.cov[1], 6.0, 1e-13);
  const std::int32_t counts[] = {3, 2, 2};
  const double weights[] = {6, 4, 4};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m.counts[k], counts[k]) << k;
    EXPECT_DOUBLE_EQ(m.pw[k], weights[k]) << k;
  }
  // Sums of w^2 (x - m)^4 and w^1.5 (x - m)^3 over the weight total.
  EXPECT_NEAR(m.kurt[0], -23.0 / 75, 1e-13);
  EXPECT_NEAR(m.skew[0], -0.37654203714230183, 1e-13);
  EXPECT_NEAR(m.kurt[1], (1 * 81.0 + 9 * 1.0) / 4 / 9 - 3, 1e-13);
}

TEST(Rawmis, ConstantAndThinlyObservedVariables) {
  // V1, V2 and the constant (moment variable 3); V2 is observed once.
  zav::Run run;
  const Sorted s({{1, 4}, {3, M}, {8, M}}, {3, 1}, {1, 3});
  Moments m(3);
  RAWMIS(run, s.data.data(), s.n, s.n, 3, 2, true, false, s.patterns(), m.am);
  EXPECT_NEAR(m.means[0], 4.0, 1e-14);
  EXPECT_EQ(m.means[1], 4.0);
  EXPECT_EQ(m.var[1], 0.0);
  EXPECT_EQ(m.skew[1], 0.0);
  EXPECT_EQ(m.kurt[1], -3.0);
  EXPECT_EQ(m.means[2], 1.0);
  // Row of the constant: counts of the variables, their means, 1.
  EXPECT_EQ(m.counts[3], 3);
  EXPECT_EQ(m.counts[4], 1);
  EXPECT_EQ(m.counts[5], 3);
  EXPECT_NEAR(m.cov[3], 4.0, 1e-14);
  EXPECT_EQ(m.cov[4], 4.0);
  EXPECT_EQ(m.cov[5], 1.0);
  EXPECT_NEAR(m.cov[0], 26.0 / 3, 1e-13);  // (9 + 1 + 16) / 3
  EXPECT_EQ(m.cov[1], 0.0);                // one case: (1 - 1)(4 - 4)
}

TEST(Impute, ReplacesTheMarkAndLargerValuesOnly) {
  const double below = std::nextafter(M, 0.0);
  std::vector<double> data = {below, M, 2 * M, 1.0, /* column 2 */ M, 5.0, M, 6.0};
  const double values[] = {7.0, 9.0};
  IMPUTE(data.data(), 4, 4, 1, M, values);
  EXPECT_EQ(data, (std::vector<double>{below, 7.0, 7.0, 1.0, M, 5.0, M, 6.0}));
}

TEST(Frthmis, CompleteDataGiveTheFourthOrderMomentsOfD10) {
  // Sum d_i d_j d_k d_l / N - s_ij s_kl over the 21 element pairs.
  zav::Run run;
  const Sorted s({{2, 3, 1},
                  {4, 5, 3},
                  {3, 4, 2},
                  {5, 6, 4},
                  {6, 7, 6},
                  {4, 5, 3},
                  {7, 8, 5},
                  {5, 5, 4},
                  {3, 4, 2},
                  {6, 6, 5}},
                 {7}, {10});
  Moments m(3);
  RAWMIS(run, s.data.data(), s.n, s.n, 3, 3, false, false, s.patterns(), m.am);
  std::vector<double> F(21, -1.0);
  FRTHMIS(run, {s.data.data(), s.n, s.n, 3, 3, false, false}, s.patterns(), m.means.data(), m.cov.data(),
          m.counts.data(), F.data());
  const double expected[21] = {4.8,   4.9,   5.2,  4.88, 5.308, 5.5296, 3.8,  3.8, 3.692, 3.64, 3.82,
                               4.016, 4.032, 3.64, 3.84, 3.2,   3.22,   3.12, 3.8, 3.9,   4.8};
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(F[k], expected[k], 1e-12) << k;
}

TEST(Frthmis, PairwisePresentElementsOfD10) {
  zav::Run run;
  const Sorted s = d10_pair();
  Moments m(3);
  RAWMIS(run, s.data.data(), s.n, s.n, 3, 3, false, false, s.patterns(), m.am);
  std::vector<double> F(21, -1.0);
  FRTHMIS(run, {s.data.data(), s.n, s.n, 3, 3, false, false}, s.patterns(), m.means.data(), m.cov.data(),
          m.counts.data(), F.data());
  struct Case {
    int index;
    double value;
  };
  // ((1,1),(1,1)): V1 complete; ((2,2),(2,2)): nine cases; ((3,2),(2,1)):
  // the eight complete cases only; ((3,3),(3,3)): nine cases.
  const Case cases[] = {{0, 24.0 / 5}, {2, 42020.0 / 6561}, {11, 298565.0 / 52488}, {20, 321320.0 / 59049}};
  for (const Case& c : cases) EXPECT_NEAR(F[c.index], c.value, 1e-12) << c.index;
}

}  // namespace
}  // namespace zav
