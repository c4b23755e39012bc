// The rank tests against R (calls beside the values) and closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "statistics/library/statistics_library.h"
#include "statistics/nonparametric_tests.h"

namespace {

using namespace nonparametric;

const std::vector<double> kA = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> kB = {2.1, 4.2, 2.7, 7.3, 9.4, 0.5, 7.6, 8.7, 9.8, 10.9};
const double kMissing = 1.0e35;

TEST(NonparametricPairs, SignTest) {
  // 150 non-zero differences, 60 positive: 2*pnorm(-14.5/sqrt(37.5)).
  std::vector<double> x(160, 0.0), y(160, 0.0);
  for (int c = 0; c < 150; ++c) x[c] = c < 60 ? 1.0 : -1.0;
  SignTestResult r = SignTestPair(x.data(), y.data(), 160);
  EXPECT_EQ(r.nonzero, 150);
  EXPECT_EQ(r.positive, 60);
  EXPECT_NEAR(r.p, 0.0178922676130193, 1e-12);
  // A - B: 2 of 10 positive, binom.test(2, 10)$p.value = 0.109375.
  r = SignTestPair(kA.data(), kB.data(), 10);
  EXPECT_EQ(r.nonzero, 10);
  EXPECT_EQ(r.positive, 2);
  EXPECT_NEAR(r.p, 0.109375, 1e-15);
  // Rows 1-8: binom.test(2, 8)$p.value = 37/128.
  EXPECT_NEAR(SignTestPair(kA.data(), kB.data(), 8).p, 37.0 / 128.0, 1e-15);
  // As many positive as negative, and one difference: p = 1.
  const std::vector<double> u = {1, -1, 2, -2}, zero(4, 0.0);
  EXPECT_EQ(SignTestPair(u.data(), zero.data(), 4).p, 1.0);
  EXPECT_EQ(SignTestPair(u.data(), zero.data(), 1).p, 1.0);
  // A missing cell leaves its case out.
  const std::vector<double> m = {1, kMissing, 2};
  EXPECT_EQ(SignTestPair(m.data(), zero.data(), 3).nonzero, 2);
}

TEST(NonparametricPairs, Wilcoxon) {
  const std::vector<double> zero(10, 0.0);
  // Five positive differences: T 0, p 0.5^4 (wilcox.test(1:5)).
  const std::vector<double> five = {1, 2, 3, 4, 5};
  WilcoxonResult r = WilcoxonPair(five.data(), zero.data(), 5);
  EXPECT_EQ(r.nonzero, 5);
  EXPECT_EQ(r.T, 0.0);
  EXPECT_NEAR(r.p, 0.0625, 1e-15);
  // Ranks 1 and 2 of 8 positive: 2*psignrank(3, 8) = 0.0390625.
  const std::vector<double> eight = {1, 2, -3, -4, -5, -6, -7, -8};
  r = WilcoxonPair(eight.data(), zero.data(), 8);
  EXPECT_EQ(r.T, 3.0);
  EXPECT_NEAR(r.p, 0.0390625, 1e-15);
  // A - B, n = 10: T 11, the normal approximation
  // wilcox.test(A, B, paired = TRUE, exact = FALSE, correct = FALSE):
  // 2*pnorm(-16.5/sqrt(96.25)).
  r = WilcoxonPair(kA.data(), kB.data(), 10);
  EXPECT_EQ(r.nonzero, 10);
  EXPECT_EQ(r.T, 11.0);
  EXPECT_NEAR(r.p, 0.09260069782067581, 1e-12);
  // Rows 1-8: T 9, 2*psignrank(9, 8) = 0.25.
  r = WilcoxonPair(kA.data(), kB.data(), 8);
  EXPECT_EQ(r.T, 9.0);
  EXPECT_NEAR(r.p, 0.25, 1e-15);
  // Equal sums: p 1.
  const std::vector<double> even = {1, -1};
  EXPECT_EQ(WilcoxonPair(even.data(), zero.data(), 2).p, 1.0);
}

TEST(NonparametricPairs, RankCorrelations) {
  const std::vector<double> x = {3.1, 1.2, 5.5, 4.4, 2.0, 6.7, 8.1, 7.3, 9.9, 0.4, 10.2, 11.8};
  const std::vector<double> y = {2.2, 1.9, 4.1, 6.0, 3.3, 5.2, 9.0, 6.6, 8.8, 1.1, 12.5, 10.0};
  // cor.test(x, y, method = "kendall", exact = FALSE)
  CoefficientResult k = KendallPair(x.data(), y.data(), 12);
  EXPECT_NEAR(k.value, 0.848484848484849, 1e-12);
  EXPECT_NEAR(k.p, 0.000123002893910286, 1e-12);
  // cor.test(x, y, method = "spearman", exact = FALSE)
  CoefficientResult s = SpearmanPair(x.data(), y.data(), 12);
  EXPECT_NEAR(s.value, 0.958041958041958, 1e-12);
  EXPECT_NEAR(s.p, 9.5435818268383e-07, 1e-12);
  // Ties: cor(a, b, method = "kendall") and "spearman"; too few cases for p.
  const std::vector<double> a = {1, 1, 2, 3, 4, 4, 5}, b = {2, 1, 2, 3, 3, 5, 4};
  k = KendallPair(a.data(), b.data(), 7);
  EXPECT_NEAR(k.value, 0.789473684210526, 1e-12);
  EXPECT_EQ(k.p, kNotComputed);
  s = SpearmanPair(a.data(), b.data(), 7);
  EXPECT_NEAR(s.value, 0.888888888888889, 1e-12);
  EXPECT_EQ(s.p, kNotComputed);
  // A and B: tau 0.6444 (cor), p not computed under 11 cases; Spearman's
  // p from cor.test(A, B, method = "spearman", exact = FALSE) 0.0133.
  k = KendallPair(kA.data(), kB.data(), 10);
  EXPECT_NEAR(k.value, 0.6444, 5e-5);
  EXPECT_EQ(k.p, kNotComputed);
  EXPECT_NEAR(SpearmanPair(kA.data(), kB.data(), 10).p, 0.0133, 5e-5);
  // A constant column: rho 0, p 1; tau 0 (S = 0), p 1.
  const std::vector<double> c(10, 4.0);
  s = SpearmanPair(kA.data(), c.data(), 10);
  EXPECT_EQ(s.value, 0.0);
  EXPECT_EQ(s.p, 1.0);
  k = KendallPair(kA.data(), c.data(), 10);
  EXPECT_EQ(k.value, 0.0);
  EXPECT_EQ(k.p, 1.0);
  // Missing cells leave their cases out: the ties example with two extra
  // cases, each missing on one side, gives the same coefficients.
  std::vector<double> am = a, bm = b;
  am.push_back(kMissing);
  bm.push_back(9.0);
  am.push_back(9.0);
  bm.push_back(kMissing);
  EXPECT_NEAR(KendallPair(am.data(), bm.data(), 9).value, 0.789473684210526, 1e-12);
  EXPECT_NEAR(SpearmanPair(am.data(), bm.data(), 9).value, 0.888888888888889, 1e-12);
}

TEST(NonparametricPairs, KolmogorovSmirnov) {
  struct Case {
    std::vector<double> x, y;
    double D;
  };
  // ks.test(x, y)$statistic
  const Case cases[] = {{{1, 2, 3, 4}, {1, 2, 3, 4}, 0.0},
                        {{1, 1, 2}, {1, 1, 2}, 0.0},
                        {{1, 2, 2, 3}, {2, 3, 3, 4}, 0.5},
                        {kA, kB, 0.3}};
  for (const Case& c : cases) {
    const CoefficientResult r = KolmogorovSmirnovPair(c.x.data(), c.y.data(), static_cast<int>(c.x.size()));
    EXPECT_NEAR(r.value, c.D, 1e-15);
    if (c.D == 0.0)
      EXPECT_EQ(r.p, 1.0);
    else
      EXPECT_EQ(r.p, kNotComputed);  // samples under 20
  }
  // X = 1..20, Y = X + 5.5: D 0.3, lambda^2 0.9: 2 sum (-1)^(k-1) exp(-1.8 k^2)
  // = 0.329105 (ks.test(X, Y, exact = FALSE) 0.329116).
  std::vector<double> X, Y;
  for (int k = 1; k <= 20; ++k) {
    X.push_back(k);
    Y.push_back(k + 5.5);
  }
  const CoefficientResult r = KolmogorovSmirnovPair(X.data(), Y.data(), 20);
  EXPECT_NEAR(r.value, 0.3, 1e-15);
  EXPECT_NEAR(r.p, 0.329104789097815, 1e-12);
  EXPECT_EQ(KolmogorovSmirnovTail(0.0625), 1.0);
  EXPECT_NEAR(KolmogorovSmirnovTail(0.9), 0.329104789097815, 1e-14);
  // Each sample drops its own missing values.
  const std::vector<double> a = {1, 2, kMissing, 3}, b = {kMissing, 1, 2, 3};
  EXPECT_EQ(KolmogorovSmirnovPair(a.data(), b.data(), 4).value, 0.0);
}

TEST(NonparametricGroups, KruskalWallis) {
  const std::vector<double> y = {2.1, 3.4, 1.7, 5.0, 2.8, 4.2,  6.3, 4.9, 7.7,
                                 5.6, 8.1, 3.9, 9.4, 7.2, 10.6, 8.8, 6.9, 11.3};
  std::vector<std::int32_t> g, h;
  for (int c = 0; c < 18; ++c) {
    g.push_back(c / 6);
    h.push_back(c / 9);
  }
  // kruskal.test(y, g): H 12.3626, p 0.0021; group 1's rank sum 24.
  KruskalWallisResult r = KruskalWallisVariable(y.data(), g.data(), 18, 3);
  EXPECT_EQ(r.n, 18);
  EXPECT_EQ(r.frequencies, (std::vector<std::int32_t>{6, 6, 6}));
  EXPECT_EQ(r.rank_sums[0], 24.0);
  EXPECT_EQ(r.rank_sums[0] + r.rank_sums[1] + r.rank_sums[2], 171.0);
  EXPECT_NEAR(r.H, 12.3626, 5e-5);
  EXPECT_NEAR(chi_square_probability(r.H, 2), 0.0021, 5e-5);
  // kruskal.test(y, h): p 0.0054; Mann-Whitney U = R1 - 9*10/2 = 9
  // (wilcox.test(y[1:9], y[10:18])$statistic).
  r = KruskalWallisVariable(y.data(), h.data(), 18, 2);
  EXPECT_EQ(r.rank_sums[0] - 45.0, 9.0);
  EXPECT_NEAR(chi_square_probability(r.H, 1), 0.0054, 5e-5);
  // All values equal: H 0, no tie correction (T = n^3 - n).
  const std::vector<double> same(18, 3.0);
  r = KruskalWallisVariable(same.data(), g.data(), 18, 3);
  EXPECT_EQ(r.H, 0.0);
  EXPECT_EQ(r.ties, 18.0 * 18 * 18 - 18);
  // Missing values and cases without a group are left out.
  std::vector<double> ym = y;
  ym[0] = kMissing;
  std::vector<std::int32_t> gm = g;
  gm[17] = -1;
  r = KruskalWallisVariable(ym.data(), gm.data(), 18, 3);
  EXPECT_EQ(r.n, 16);
  EXPECT_EQ(r.frequencies, (std::vector<std::int32_t>{5, 6, 5}));
}

TEST(NonparametricGroups, Friedman) {
  const std::vector<double> t1 = {1.2, 2.0, 1.1, 3.0, 0.5, 1.6}, t2 = {2.5, 3.3, 1.9, 2.2, 2.7, 3.8},
                            t3 = {3.1, 2.9, 4.0, 4.4, 1.8, 3.5};
  std::int32_t complete = 0;
  const std::vector<double> S = FriedmanRankSums({t1.data(), t2.data(), t3.data()}, 6, &complete);
  EXPECT_EQ(complete, 6);
  EXPECT_EQ(S, (std::vector<double>{7.0, 14.0, 15.0}));
  // friedman.test(cbind(t1, t2, t3)): Fr = 12*470/72 - 72 = 19/3,
  // p = exp(-19/6) (chi-square, 2 df) = 0.0421; W = Fr/(6*2).
  const FriedmanResult f = FriedmanStatistic(S, complete);
  EXPECT_NEAR(f.Fr, 19.0 / 3.0, 1e-12);
  EXPECT_EQ(f.df, 2);
  EXPECT_NEAR(f.p, std::exp(-19.0 / 6.0), 1e-12);
  EXPECT_NEAR(f.W, 19.0 / 36.0, 1e-12);
  // One variable: df 0, W 0, p 1.
  const FriedmanResult one = FriedmanStatistic(FriedmanRankSums({t1.data()}, 6, &complete), complete);
  EXPECT_EQ(one.df, 0);
  EXPECT_EQ(one.W, 0.0);
  EXPECT_EQ(one.p, 1.0);
  // Ties within a case give mean ranks; a missing cell drops its case.
  const std::vector<double> a = {1, 1, 5}, b = {1, 2, kMissing};
  const std::vector<double> T = FriedmanRankSums({a.data(), b.data()}, 3, &complete);
  EXPECT_EQ(complete, 2);
  EXPECT_EQ(T, (std::vector<double>{1.5 + 1.0, 1.5 + 2.0}));
}

}  // namespace
