// Fourth-order moments on D10 against values worked out by hand from the
// definition (means 4.5, 5.3, 3.5; covariances with divisor N), the
// completion rule, the cluster form and the V999 block.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/run.h"
#include "datain/sample_moments.h"
#include "platform/units.h"

namespace zav {
namespace {

// D10, one column per variable (leading dimension 10).
const std::vector<double> kD10 = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6,   // V1
                                  3, 5, 4, 6, 7, 5, 8, 5, 4, 6,   // V2
                                  1, 3, 2, 4, 6, 3, 5, 4, 2, 5};  // V3
const double kMeans[] = {4.5, 5.3, 3.5};
const double kCovN[] = {2.25, 2.05, 2.01, 2.15, 1.95, 2.25};  // divisor N

struct D10Run {
  zav::Run run;
  D10Run(int cases = 10) {
    run.BWVARS.NCASES = cases;
    run.BWVARS.NCASEV = 3;
    run.BWVARS.NVOBS = 3;
  }
};

std::vector<double> frthful(Run& run, double& r1, double& r2, bool corrlike = false) {
  std::vector<double> F(21), row(3), dev(3), z(6), work(21);
  int kdiag[] = {1, 3, 6};
  const FourthMomentCases c{21, 3, 10, kD10.data(), kMeans, false, F.data(), dev.data()};
  KurtosisRatios ratios{r1, r2};
  FRTHFUL(run, c, row.data(), z.data(), kdiag, work.data(), false, kCovN, corrlike, ratios);
  r1 = ratios.R1;
  r2 = ratios.R2;
  return F;
}

TEST(Frthful, D10AsymptoticCovarianceOfCovariances) {
  D10Run d;
  double r1 = 9, r2 = 9;
  const std::vector<double> F = frthful(d.run, r1, r2);
  // Pairs (1,1), (2,1), (2,2), (3,1), (3,2), (3,3).
  const double expected[] = {4.8,   4.9,   5.2,  4.88, 5.308, 5.5296, 3.8,  3.8, 3.692, 3.64, 3.82,
                             4.016, 4.032, 3.64, 3.84, 3.2,   3.22,   3.12, 3.8, 3.9,   4.8};
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(F[k], expected[k], 1e-12) << "element " << k + 1;
  EXPECT_NEAR(r1, -0.348542, 5e-7);
  EXPECT_NEAR(r2, -0.343692, 5e-7);
}

TEST(Frthful, CorrelationLikeKeepsPlainMomentsOverNMinusOne) {
  D10Run d;
  double r1 = 0, r2 = 0;
  const std::vector<double> F = frthful(d.run, r1, r2, true);
  // m4 of V1: sum of (x - 4.5)^4 = 98.625, over 9.
  EXPECT_NEAR(F[0], 98.625 / 9, 1e-12);
  // Pairs (3,3),(1,1): sum (x1-4.5)^2 (x3-3.5)^2 = 10 (3.2 + s11 s33),
  // over 9.
  EXPECT_NEAR(F[15], (3.2 + 2.25 * 2.25) * 10 / 9, 1e-12);
}

TEST(Frthful, NotCompleteDataGivesNoRatios) {
  D10Run d;
  d.run.SPECIFICATIONS.MissingMode = 4;
  double r1 = 9, r2 = 9;
  frthful(d.run, r1, r2);
  EXPECT_EQ(r1, 0.0);
  EXPECT_EQ(r2, 0.0);
}

TEST(Redund, TwoVariablesCopyElementFourIntoThree) {
  double F[] = {1, 2, -7, 4, 5, 6};
  REDUND(2, nullptr, nullptr, F, nullptr, false);
  EXPECT_EQ(F[2], 4.0);
  const double untouched[] = {1, 2, 4, 4, 5, 6};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(F[k], untouched[k]);
}

TEST(Redund, ThreeVariablesFollowTheCanonicalRuleAlsoInTheCompanion) {
  // Fill every canonical element with a code of its sorted quadruple, every
  // other with -1, then check all 21 against the rule.
  auto pair = [](int a, int b) { return a >= b ? a * (a - 1) / 2 + b : b * (b - 1) / 2 + a; };
  int quad[7][2] = {};
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= a; ++b) quad[pair(a, b)][0] = a, quad[pair(a, b)][1] = b;
  auto code = [&](int k, int l) {
    int v[4] = {quad[k][0], quad[k][1], quad[l][0], quad[l][1]};
    std::sort(v, v + 4);
    return 1000.0 * v[3] + 100 * v[2] + 10 * v[1] + v[0];
  };
  double F[21], C[21];
  int copies = 0;
  for (int k = 1; k <= 6; ++k)
    for (int l = 1; l <= k; ++l) {
      const bool canon = quad[l][0] <= quad[k][1];
      F[k * (k - 1) / 2 + l - 1] = canon ? code(k, l) : -1;
      C[k * (k - 1) / 2 + l - 1] = canon ? code(k, l) + 0.5 : -1;
      if (!canon) ++copies;
    }
  EXPECT_EQ(copies, 21 - 15);  // 15 = Q(Q+1)(Q+2)(Q+3)/24 canonical elements
  REDUND(3, nullptr, nullptr, F, C, true);
  for (int k = 1; k <= 6; ++k)
    for (int l = 1; l <= k; ++l) {
      EXPECT_EQ(F[k * (k - 1) / 2 + l - 1], code(k, l)) << k << "," << l;
      EXPECT_EQ(C[k * (k - 1) / 2 + l - 1], code(k, l) + 0.5) << k << "," << l;
    }
}

TEST(Frthcls, OneCasePerClusterEqualsFrthful) {
  D10Run d;
  ASSERT_TRUE(d.run.units.open(d.run.IOUNIT.scratch28, d.run.units.private_path("clusters.tmp"),
                               UnitStatus::Scratch, UnitForm::Unformatted));
  double r1 = 0, r2 = 0;
  const std::vector<double> full = frthful(d.run, r1, r2);
  std::vector<double> F(21), dev(3), clusum(6), total(6);
  const double clusval[] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  int order[10], bounds[10];
  const FourthMomentCases c{21, 3, 10, kD10.data(), kMeans, false, F.data(), dev.data()};
  FRTHCLS(d.run, c, clusum.data(), total.data(), clusval, order, bounds);
  for (int k = 0; k < 21; ++k) EXPECT_NEAR(F[k], full[k], 1e-12) << "element " << k + 1;
}

TEST(Frthcls, TwoClustersOfOneVariable) {
  // x = 1, 2 in cluster 5 and 3, 6 in cluster 7, mean 3: cluster sums of
  // squared deviations 4 + 1 = 5 and 0 + 9 = 9, total 7,
  // F = ((5-7)^2 + (9-7)^2) / 4 cases = 2.
  zav::Run run;
  run.BWVARS.NCASES = 4;
  run.BWVARS.NCASEV = 1;
  ASSERT_TRUE(run.units.open(run.IOUNIT.scratch28, run.units.private_path("clusters.tmp"),
                             UnitStatus::Scratch, UnitForm::Unformatted));
  const double data[] = {3, 1, 6, 2};
  const double clusval[] = {7, 5, 7, 5};
  const double mean[] = {3};
  double F[1], dev[1], clusum[1], total[1];
  int order[4], bounds[4];
  const FourthMomentCases c{1, 1, 4, data, mean, false, F, dev};
  FRTHCLS(run, c, clusum, total, clusval, order, bounds);
  EXPECT_DOUBLE_EQ(F[0], 2.0);
}

TEST(Umomnt, ConstantBlockHoldsTheCovariances) {
  // P = 2, Q = 3, NSTAR = 6: pairs (3,1), (3,2), (3,3) are 4, 5, 6.
  const double cov[] = {2, 0.5, 3};
  std::vector<double> F(21, -1.0);
  UMOMNT(cov, F.data(), 2, 6);
  auto f = [&](int k, int l) { return F[k * (k - 1) / 2 + l - 1]; };
  EXPECT_EQ(f(4, 4), 2.0);
  EXPECT_EQ(f(5, 4), 0.5);
  EXPECT_EQ(f(5, 5), 3.0);
  for (int l = 1; l <= 5; ++l) EXPECT_EQ(f(6, l), 0.0);
  EXPECT_EQ(f(6, 6), 1.0);
  EXPECT_EQ(f(1, 1), -1.0);  // the rest untouched
}

TEST(Flint3, ThirdMomentsWithTheConstantAsFourthFactor) {
  // Q = 3: F(k(3,l), k(j,i)); mark each element by its position.
  std::vector<double> F(21);
  for (int k = 0; k < 21; ++k) F[k] = k + 1;
  const std::int32_t triples[] = {1, 1, 1, 0, 2, 1, 2, 0};
  double out[2];
  FLINT3(2, 3, F.data(), triples, out);
  // (1,1,1): row k(3,1) = 4, column k(1,1) = 1: position 7.
  EXPECT_EQ(out[0], 7.0);
  // (2,1,2): row k(3,2) = 5, column k(1,2) = k(2,1) = 2: position 12.
  EXPECT_EQ(out[1], 12.0);
}

}  // namespace
}  // namespace zav
