// Complete-data moments of small case matrices against hand computations:
// D10 (means 4.5, 5.3, 3.5; kurtosis -142/135, -2834/4489), case weights,
// the constant V999, pairwise counts, the univariate table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/run.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

const std::vector<double> kD10 = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6,   // V1
                                  3, 5, 4, 6, 7, 5, 8, 5, 4, 6,   // V2
                                  1, 3, 2, 4, 6, 3, 5, 4, 2, 5};  // V3

struct Moments {
  std::vector<double> means, var, skew, kurt, m3, m4, cov, wsums;
  std::vector<std::int32_t> counts;
  int used = 0;
  Moments(int nvt)
      : means(nvt),
        var(nvt),
        skew(nvt),
        kurt(nvt),
        m3(nvt),
        m4(nvt),
        cov(nvt * (nvt + 1) / 2),
        wsums(nvt * (nvt + 1) / 2),
        counts(nvt * (nvt + 1) / 2) {}
  UnivariateMoments out() { return {means.data(), var.data(), skew.data(), kurt.data()}; }
};

Moments rawful(zav::Run& run, const std::vector<double>& data, int ld, int rows, int nvt, bool cons,
               bool weighted, bool counting) {
  Moments m(nvt);
  m.used = RAWFUL(run, CaseRows{data.data(), ld, rows}, nvt, cons, weighted,
                  PairMoments{m.cov.data(), counting ? m.counts.data() : nullptr, m.wsums.data()}, m.out(),
                  m.m3.data(), m.m4.data());
  return m;
}

TEST(Rawful, D10MeansCovariancesSkewnessKurtosis) {
  zav::Run run;
  run.BWVARS.NVOBS = 3;
  run.BWVARS.NCASEV = 3;
  const Moments m = rawful(run, kD10, 10, 10, 3, false, false, false);
  EXPECT_EQ(m.used, 10);
  const double means[] = {4.5, 5.3, 3.5};
  const double cov[] = {2.25, 2.05, 2.01, 2.15, 1.95, 2.25};  // divisor N
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.means[i], means[i], 1e-14);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.cov[k], cov[k], 1e-13);
  EXPECT_NEAR(m.var[1], 2.01, 1e-13);
  EXPECT_NEAR(m.kurt[0], -142.0 / 135, 1e-13);
  EXPECT_NEAR(m.kurt[1], -2834.0 / 4489, 1e-13);
  EXPECT_NEAR(m.kurt[2], -142.0 / 135, 1e-13);
  EXPECT_NEAR(m.skew[0], 0.0, 1e-14);
  EXPECT_NEAR(m.skew[1], 0.3032, 5e-5);
  EXPECT_NEAR(m.skew[2], 0.0, 1e-14);
}

TEST(Rawful, CaseWeightsAndAnExternalColumn) {
  // x = 1, 3 weighted 0.5 and 1.5, and a row of weight 0 that is not used.
  // With P = 1 the external variable sits in column 2 and the weight in the
  // last column; the moments must not see the external values.
  struct Layout {
    int width;
    std::vector<double> data;
  } layouts[] = {{2, {1, 3, 50, 0.5, 1.5, 0}}, {3, {1, 3, 50, 77, -4, 9, 0.5, 1.5, 0}}};
  for (const Layout& l : layouts) {
    zav::Run run;
    run.BWVARS.NVOBS = 1;
    run.BWVARS.NCASEV = l.width;
    const Moments m = rawful(run, l.data, 3, 3, 1, false, true, false);
    EXPECT_EQ(m.used, 2);
    EXPECT_DOUBLE_EQ(m.wsums[0], 2.0);
    EXPECT_DOUBLE_EQ(m.means[0], 2.5);
    EXPECT_DOUBLE_EQ(m.cov[0], 0.75);
    EXPECT_DOUBLE_EQ(m.var[0], 0.75);
    // skewness from sum w^1.5 d^3 / sum w, kurtosis from sum w^2 d^4 / sum w
    const double m3 = (std::pow(0.5, 1.5) * -3.375 + std::pow(1.5, 1.5) * 0.125) / 2;
    const double m4 = (0.25 * 5.0625 + 2.25 * 0.0625) / 2;
    EXPECT_NEAR(m.skew[0], m3 / std::pow(0.75, 1.5), 1e-14);
    EXPECT_NEAR(m.kurt[0], m4 / 0.5625 - 3, 1e-14);
  }
}

TEST(Rawful, UnitWeightsGiveDivisorN) {
  zav::Run run;
  run.BWVARS.NVOBS = 1;
  run.BWVARS.NCASEV = 2;
  const std::vector<double> data = {2, 4, 3, 5, 1, 1, 1, 1};
  const Moments m = rawful(run, data, 4, 4, 1, false, true, false);
  EXPECT_DOUBLE_EQ(m.cov[0], 1.25);
}

TEST(Rawful, ConstantRowHoldsTheMeans) {
  zav::Run run;
  run.BWVARS.NVOBS = 2;
  run.BWVARS.NCASEV = 2;
  const std::vector<double> data = {1, 3, 2, 6};  // V1 = 1, 3; V2 = 2, 6
  const Moments m = rawful(run, data, 2, 2, 3, true, false, false);
  // V1, V2, V999: (1; 1, 4; 2, 4, 1)
  const double cov[] = {1, 2, 4, 2, 4, 1};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(m.cov[k], cov[k]) << k;
  EXPECT_EQ(m.means[2], 1.0);
}

TEST(Rawful, PairwiseCountsWithAMissingValue) {
  zav::Run run;
  run.BWVARS.NVOBS = 2;
  run.BWVARS.NCASEV = 2;
  const double M = MissingDataMark;
  const std::vector<double> data = {1, 2, 3, 2, M, 6};
  const Moments m = rawful(run, data, 3, 3, 2, false, false, true);
  EXPECT_EQ(m.counts[0], 3);
  EXPECT_EQ(m.counts[1], 2);
  EXPECT_EQ(m.counts[2], 2);
  EXPECT_DOUBLE_EQ(m.means[1], 4.0);
  EXPECT_DOUBLE_EQ(m.var[1], 4.0);  // (4 + 4) / 2
  EXPECT_DOUBLE_EQ(m.cov[1], 2.0);  // rows 1 and 3 about the means 2 and 4
  EXPECT_DOUBLE_EQ(m.var[0], 2.0 / 3);
}

TEST(Unisav, RowsInInputOrderAndTheConstantRow) {
  // Model order V3, V1, V999: rows V1, V3, V999.
  const int order[] = {2, 1, 3};
  double means[] = {30, 10, 7}, skew[] = {0.3, 0.1, 9}, kurt[] = {-0.3, -0.1, 9};
  const double sd[] = {3, 1, 9};
  const std::int32_t own[] = {8, 9, 0};
  const UnivariateMoments in{means, nullptr, skew, kurt};
  double table[15];
  UNISAV(order, 3, 2, true, true, 10, in, sd, own, table);
  const double expected[15] = {10, 30, 1, 1, 3, 0, 0.1, 0.3, 0, -0.1, -0.3, 0, 9, 8, 10};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(table[k], expected[k]) << k;
}

TEST(Rawmod, RescalesAboutTheMeansOrSetsThem) {
  double c[] = {3, 8};
  const double means[] = {1, 10};
  RAWMOD(2, 2.0, 0.25, c, means);
  EXPECT_DOUBLE_EQ(c[0], 3.0);  // 1 + 2 * 0.5 * 2
  EXPECT_DOUBLE_EQ(c[1], 8.0);  // 10 + 2 * 0.5 * -2
  double d[] = {3, 8};
  RAWMOD(2, 2.0, 1e-7, d, means);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], 10.0);
}

}  // namespace
}  // namespace zav
