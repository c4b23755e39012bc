// One-pass moments against two-pass sums and closed forms; ZTRAN on small
// case matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/run.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

struct Sums {
  double mean = 0, m2 = 0, m3 = 0, m4 = 0;
};

Sums two_pass(const std::vector<double>& x) {
  Sums s;
  for (double v : x) s.mean += v;
  s.mean /= static_cast<double>(x.size());
  for (double v : x) {
    const double d = v - s.mean;
    s.m2 += d * d;
    s.m3 += d * d * d;
    s.m4 += d * d * d * d;
  }
  return s;
}

Sums one_pass(const std::vector<double>& x, int order = 4) {
  Sums s;
  double n = 0;
  for (double v : x) {
    MOMNTS(v, n, order, s.mean, s.m2, s.m3, s.m4);
    n += 1;
  }
  return s;
}

TEST(Momnts, FirstValueStartsAndSecondGivesHalfSquaredDifference) {
  Sums s{7, 9, 9, 9};  // stale values must not survive the start
  MOMNTS(3.0, 0.0, 4, s.mean, s.m2, s.m3, s.m4);
  EXPECT_EQ(s.mean, 3.0);
  EXPECT_EQ(s.m2, 0.0);
  EXPECT_EQ(s.m3, 0.0);
  EXPECT_EQ(s.m4, 0.0);
  MOMNTS(8.0, 1.0, 4, s.mean, s.m2, s.m3, s.m4);
  EXPECT_DOUBLE_EQ(s.mean, 5.5);
  EXPECT_DOUBLE_EQ(s.m2, 25.0 / 2);
  EXPECT_NEAR(s.m3, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(s.m4, 2 * std::pow(2.5, 4));
}

TEST(Momnts, OnePassEqualsTwoPass) {
  const std::vector<std::vector<double>> samples = {
      {2, 4, 3, 5, 6, 4, 7, 5, 3, 6},  // D10 V1
      {3, 5, 4, 6, 7, 5, 8, 5, 4, 6},  // D10 V2
      {100.25, 96.5, 107, 101, 99.25, 102.5},
      {-1.5, 0.1, 12.0, 0.2, -0.3, 0.4, 3.3},  // skewed
  };
  for (const auto& x : samples) {
    const Sums a = one_pass(x), b = two_pass(x);
    const double scale2 = std::max(1.0, std::fabs(b.m2));
    EXPECT_NEAR(a.mean, b.mean, 1e-13 * std::max(1.0, std::fabs(b.mean)));
    EXPECT_NEAR(a.m2, b.m2, 1e-13 * scale2);
    EXPECT_NEAR(a.m3, b.m3, 1e-13 * std::pow(scale2, 1.5) * 10);
    EXPECT_NEAR(a.m4, b.m4, 1e-13 * scale2 * scale2 * 10);
  }
}

TEST(Momnts, SymmetricTwoPointSampleHasSkewnessZeroKurtosisMinusTwo) {
  const Sums s = one_pass({-1, 1, 1, -1, 1, -1});
  const double n = 6, m2 = s.m2 / n;
  EXPECT_NEAR(s.m3 / n / (m2 * std::sqrt(m2)), 0.0, 1e-14);
  EXPECT_NEAR(s.m4 / n / (m2 * m2) - 3, -2.0, 1e-14);
}

TEST(Momnts, OrderLimitsTheUpdatedSums) {
  const Sums s1 = one_pass({1, 2, 6}, 1);
  EXPECT_DOUBLE_EQ(s1.mean, 3.0);
  EXPECT_EQ(s1.m2, 0.0);
  const Sums s2 = one_pass({1, 2, 6}, 2);
  EXPECT_DOUBLE_EQ(s2.m2, 14.0);
  EXPECT_EQ(s2.m3, 0.0);
  const Sums s3 = one_pass({1, 2, 6}, 3);
  EXPECT_DOUBLE_EQ(s3.m3, -8 - 1 + 27.0);
  EXPECT_EQ(s3.m4, 0.0);
}

TEST(Momwts, UnitWeightsEqualMomnts) {
  const std::vector<double> x = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6};
  Sums w;
  double sw = 0;
  for (double v : x) {
    MOMWTS(v, 1.0, sw, 4, w.mean, w.m2, w.m3, w.m4);
    sw += 1;
  }
  const Sums u = one_pass(x);
  EXPECT_DOUBLE_EQ(w.mean, u.mean);
  EXPECT_DOUBLE_EQ(w.m2, u.m2);
  EXPECT_DOUBLE_EQ(w.m3, u.m3);
  EXPECT_DOUBLE_EQ(w.m4, u.m4);
}

TEST(Momwts, WeightedMeanAndSecondMoment) {
  // 1 and 3 with weights 0.5 and 1.5: mean 2.5, sum w (x - mean)^2 = 1.5.
  Sums s;
  MOMWTS(1.0, 0.5, 0.0, 2, s.mean, s.m2, s.m3, s.m4);
  MOMWTS(3.0, 1.5, 0.5, 2, s.mean, s.m2, s.m3, s.m4);
  EXPECT_DOUBLE_EQ(s.mean, 2.5);
  EXPECT_DOUBLE_EQ(s.m2, 0.5 * 2.25 + 1.5 * 0.25);
}

// Column j of a 1-based case matrix with leading dimension ld.
double at(const std::vector<double>& d, int ld, int r, int j) { return d[(j - 1) * ld + r - 1]; }

TEST(Ztran, StandardisesAndCentresLeavingMissingMarks) {
  zav::Run run;
  run.BWVARS.NCASES = 4;
  const double M = MissingDataMark;
  // leading dimension 5 (one spare row), columns: 1 2 3 M | 5 5 5 5 | 4 M M M
  const std::vector<double> base = {1, 2, 3, M, 0, 5, 5, 5, 5, 0, 4, M, M, M, 0};
  std::vector<double> z = base;
  ZTRAN(run, 5, 3, -1, z.data());
  // column 1: mean 2, SD 1
  EXPECT_DOUBLE_EQ(at(z, 5, 1, 1), -1.0);
  EXPECT_DOUBLE_EQ(at(z, 5, 3, 1), 1.0);
  EXPECT_EQ(at(z, 5, 4, 1), M);
  // no spread and one present value: SD 1, so only centred
  for (int r = 1; r <= 4; ++r) EXPECT_DOUBLE_EQ(at(z, 5, r, 2), 0.0);
  EXPECT_DOUBLE_EQ(at(z, 5, 1, 3), 0.0);
  EXPECT_EQ(at(z, 5, 2, 3), M);
  EXPECT_EQ(at(z, 5, 5, 1), 0.0);  // row outside the cases untouched

  std::vector<double> c = {1, 2, 6, M, 0};
  ZTRAN(run, 5, 1, -2, c.data());
  EXPECT_DOUBLE_EQ(c[0], -2.0);
  EXPECT_DOUBLE_EQ(c[2], 3.0);
  EXPECT_EQ(c[3], M);
}

TEST(Ztran, WeightedUsesPositiveWeightsAndKeepsTheWeightColumn) {
  zav::Run run;
  run.BWVARS.NCASES = 3;
  run.SPECIFICATIONS.CaseWeighting = 2;
  // x = 1, 3, 100 with weights 0.5, 1.5, 0 (the last row does not count)
  std::vector<double> d = {1, 3, 100, 0.5, 1.5, 0};
  ZTRAN(run, 3, 2, -1, d.data());
  // weighted mean 2.5, sum w d^2 = 1.5, T = 2: SD = sqrt(1.5/1)
  const double sd = std::sqrt(1.5);
  EXPECT_DOUBLE_EQ(d[0], -1.5 / sd);
  EXPECT_DOUBLE_EQ(d[1], 0.5 / sd);
  EXPECT_DOUBLE_EQ(d[2], 97.5 / sd);
  EXPECT_EQ(d[3], 0.5);
  EXPECT_EQ(d[4], 1.5);
  EXPECT_EQ(d[5], 0.0);
}

}  // namespace
}  // namespace zav
