// Cross-validated regularisation of a covariance matrix: fold bounds by
// hand, the shrinkage root in closed form, the grid update's stopping rule
// for a negative criterion, the space need, and the behaviour on S = I and
// on shifted data (the criterion must not depend on the location).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/run.h"
#include "model/matrix_to_analyse.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

TEST(FoldBounds, HandComputed) {
  struct Case {
    int n;
    std::vector<std::int32_t> bounds;
  } cases[] = {
      {25, {3, 5, 8, 10, 13, 15, 18, 20, 23, 25}},  // s = 2.5, int(2.5 w + 0.5)
      {7, {1, 2, 3, 4, 5, 6, 7}},                   // k = n: one case a fold
      {12, {1, 2, 4, 5, 6, 7, 8, 10, 11, 12}},      // s = 1.2
  };
  for (const Case& c : cases) {
    const int k = c.n < 10 ? c.n : 10;
    std::vector<std::int32_t> b(k);
    fold_bounds(c.n, k, b.data());
    EXPECT_EQ(b, c.bounds) << "n = " << c.n;
  }
}

TEST(FoldCopies, SkipAndCopyPartitionTheCases) {
  // X: 5 cases by 2 columns, leading dimension 6; folds (1..2), (3..5).
  const std::vector<double> X = {1, 2, 3, 4, 5, -1, 10, 20, 30, 40, 50, -1};
  const std::int32_t bounds[2] = {2, 5};
  std::vector<double> out(10, 0.0);
  int rows = 0;
  SKIPIND(1, 2, bounds, X.data(), 6, 2, 5, out.data(), rows);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[5], 30);
  COPYIND(2, 2, bounds, X.data(), 6, 2, 5, out.data(), rows);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(out[7], 50);
  SKIPIND(3, 2, bounds, X.data(), 6, 2, 5, out.data(), rows);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(out[4], 5);
  EXPECT_EQ(out[9], 50);
}

TEST(Shrinke, ClosedFormRoots) {
  // lambda alpha t^2 + n t - (n d + lambda (1 - alpha)) = 0.
  // d = 1, n = 1, lambda = 1, alpha = 0.5: 0.5 t^2 + t - 1.5 = 0, t = 1.
  // d = 2, n = 2, lambda = 4, alpha = 0.5: 2 t^2 + 2 t - 6 = 0,
  //   t = (-1 + sqrt(13))/2. lambda = 0: t = d.
  const double d1[1] = {1.0}, l1[1] = {1.0};
  double t[3] = {};
  int code = -5;
  SHRINKE(d1, 1, l1, 1, 0.5, 1.0, t, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(t[0], 1.0, 1e-14);
  const double d2[1] = {2.0}, l2[3] = {4.0, 0.0, 1.0};
  SHRINKE(d2, 1, l2, 3, 0.5, 2.0, t, code);
  EXPECT_NEAR(t[0], (-1.0 + std::sqrt(13.0)) / 2.0, 1e-14);
  EXPECT_EQ(t[1], 2.0);
  // 0.5 t^2 + 2 t - 4.5 = 0: t = -2 + sqrt(13).
  EXPECT_NEAR(t[2], -2.0 + std::sqrt(13.0), 1e-14);
  const double neg[2] = {1.0, -1e-3};
  t[0] = -7;
  SHRINKE(neg, 2, l1, 1, 0.5, 1.0, t, code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(t[0], -7);
}

TEST(Update3, StopsAndMovesByTheRule) {
  zav::Run run;
  // A flat negative criterion: c(i1) = -10, the spread 0.02 is below
  // 0.005 |c(i1)| = 0.05, so the search finishes at the best point.
  double g[3] = {1.0, 2.0, 3.0};
  const double flat[3] = {-9.99, -10.0, -9.98};
  int counter = 0;
  UPDATE3(run, g, flat, counter, true);
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(g[0], 2.0);
  // Best at g = 1 (criterion 0), others 1 (g = 0) and 2 (g = 2): offsets
  // -1 and 1; the parabola's vertex is at a negative offset, so the rule
  // takes half the first offset, -0.5, and the grid becomes (0, 0.5, 1).
  double h[3] = {0.0, 1.0, 2.0};
  const double c[3] = {1.0, 0.0, 2.0};
  UPDATE3(run, h, c, counter, false);
  EXPECT_EQ(counter, 1);
  EXPECT_DOUBLE_EQ(h[0], 0.0);
  EXPECT_DOUBLE_EQ(h[1], 0.5);
  EXPECT_DOUBLE_EQ(h[2], 1.0);
  // Lambda mode with a steep third point: g(i3) grows by 0.05 g(i2).
  double l[3] = {1.0, 2.0, 4.0};
  const double steep[3] = {0.0, 1.0, 30.0};
  counter = 0;
  UPDATE3(run, l, steep, counter, true);
  EXPECT_EQ(counter, 1);
  EXPECT_DOUBLE_EQ(l[2], 4.1);
}

// The cases of a small data set, column-major with leading dimension n.
struct Data {
  int n, p;
  std::vector<double> X;
  std::vector<double> covariance() const {
    std::vector<double> S(p * (p + 1) / 2, 0.0), m(p, 0.0);
    for (int j = 0; j < p; ++j) {
      for (int i = 0; i < n; ++i) m[j] += X[j * n + i];
      m[j] /= n;
    }
    for (int a = 0; a < p; ++a)
      for (int b = 0; b <= a; ++b) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += (X[a * n + i] - m[a]) * (X[b * n + i] - m[b]);
        S[a * (a + 1) / 2 + b] = s / (n - 1);
      }
    return S;
  }
};

bool positive_definite(std::vector<double> S, int p) {
  int info = 0;
  DPPFA(S.data(), p, info);
  return info == 0;
}

std::vector<double> regularise(Run& run, const Data& d, std::vector<double>& S, int& code) {
  std::vector<double> J(S.size(), -1.0);
  std::int64_t need = 0;
  std::vector<double> work(2 * d.n * d.p + 2 * d.p * d.p + 5 * d.p + 37);
  COVREG(run, S.data(), J.data(), RegularisedCases{d.X.data(), d.n, d.n, d.p},
         RegularisationScratch{work.data(), static_cast<std::int64_t>(work.size())}, need, code);
  EXPECT_EQ(need, static_cast<std::int64_t>(work.size()));
  return J;
}

TEST(Covreg, IdentityCovarianceEndsWithAPositiveDefiniteMatrix) {
  // (1,1), (1,-1), (-1,1), (-1,-1), (0,0): means 0, S = I (divisor n - 1),
  // so the first lambda grid is (0.1, 0.05, 0).
  const Data d{5, 2, {1, 1, -1, -1, 0, 1, -1, 1, -1, 0}};
  std::vector<double> S = d.covariance();
  EXPECT_EQ(S, (std::vector<double>{1, 0, 1}));
  zav::Run run;
  int code = -1;
  const std::vector<double> J = regularise(run, d, S, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(S, (std::vector<double>{1, 0, 1})) << "S kept without the regularised-covariance option";
  for (double v : J) EXPECT_TRUE(std::isfinite(v));
  EXPECT_TRUE(positive_definite(J, 2));
  // The same cases plus 100 give the same matrix.
  Data shifted = d;
  for (double& x : shifted.X) x += 100.0;
  std::vector<double> T = shifted.covariance();
  const std::vector<double> K = regularise(run, shifted, T, code);
  EXPECT_EQ(code, 0);
  for (std::size_t i = 0; i < J.size(); ++i) EXPECT_NEAR(J[i], K[i], 1e-9) << i;
}

TEST(Covreg, ShiftedDataGiveTheSameMatrix) {
  Data d{12, 3, {}};
  // Fixed, irregular values: three correlated columns.
  const double a[12] = {2, 4, 3, 5, 6, 4, 7, 5, 3, 6, 1, 8};
  const double b[12] = {3, 5, 4, 6, 7, 5, 8, 5, 4, 6, 2, 6};
  const double c[12] = {1, 3, 2, 4, 6, 3, 5, 4, 2, 5, 2, 7};
  for (const double* col : {a, b, c}) d.X.insert(d.X.end(), col, col + 12);
  Data shifted = d;
  for (double& x : shifted.X) x += 100.0;
  zav::Run run;
  run.TECH.REGCOV = 1;
  std::vector<double> S = d.covariance(), T = shifted.covariance();
  int code1 = -1, code2 = -1;
  regularise(run, d, S, code1);
  regularise(run, shifted, T, code2);
  EXPECT_EQ(code1, 0);
  EXPECT_EQ(code2, 0);
  EXPECT_TRUE(positive_definite(S, 3));
  for (std::size_t i = 0; i < S.size(); ++i) EXPECT_NEAR(S[i], T[i], 1e-9) << i;
  // The eigenvectors are kept: the result commutes with the sample matrix.
  const std::vector<double> C = d.covariance();
  const auto at = [](const std::vector<double>& P, int i, int j) {
    return i >= j ? P[i * (i + 1) / 2 + j] : P[j * (j + 1) / 2 + i];
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double cs = 0, sc = 0;
      for (int k = 0; k < 3; ++k) cs += at(C, i, k) * at(S, k, j), sc += at(S, i, k) * at(C, k, j);
      EXPECT_NEAR(cs, sc, 1e-10) << i << "," << j;
    }
}

TEST(Covreg, ShortWorkSpaceDoesNothing) {
  const Data d{5, 2, {1, 1, -1, -1, 0, 1, -1, 1, -1, 0}};
  std::vector<double> S = d.covariance(), J(3, -1.0), work(80, 0.0);
  zav::Run run;
  run.TECH.REGCOV = 1;
  std::int64_t need = 0;
  int code = -3;
  // 2np + 2p^2 + 5p + 37 = 20 + 8 + 10 + 37 = 75 reals; one short.
  COVREG(run, S.data(), J.data(), RegularisedCases{d.X.data(), 5, 5, 2},
         RegularisationScratch{work.data(), 74}, need, code);
  EXPECT_EQ(need, 75);
  EXPECT_EQ(S, (std::vector<double>{1, 0, 1}));
  EXPECT_EQ(J, (std::vector<double>(3, -1.0)));
}

TEST(Crossp, ProductsOfDeviationsInPackedOrder) {
  // p = 2, means (1, 2), one case (2, 5): e = (1, 3); with the constant
  // (1, 3, 1): pairs (1,1), (2,1), (2,2), (3,1), (3,2), (3,3).
  const double X[2] = {2, 5}, means[2] = {1, 2};
  double e[3], Z[6];
  CROSSP(2, 2, 1, 1, X, means, e, false, Z);
  EXPECT_EQ((std::vector<double>(Z, Z + 3)), (std::vector<double>{1, 3, 9}));
  CROSSP(2, 3, 1, 1, X, means, e, true, Z);
  EXPECT_EQ((std::vector<double>(Z, Z + 6)), (std::vector<double>{1, 3, 9, 1, 3, 1}));
}

TEST(Weitreg, SpaceNeedAndAPositiveDefiniteResult) {
  // p = 2, no mean structure: c = 3, d = 6; n = 8:
  // n d + d + 2c^2 + 5c + 2nc + 37 = 48 + 6 + 18 + 15 + 48 + 37 = 172.
  const int n = 8;
  const std::vector<double> X = {2, 4, 3, 5, 6, 4, 7, 5, 3, 5, 4, 6, 7, 5, 8, 5};
  const double means[2] = {4.5, 5.375};
  std::vector<double> Z(n * 3), e(2);
  CROSSP(2, 2, n, n, X.data(), means, e.data(), false, Z.data());
  // W: the covariance of the cross-products, with a ridge to make it
  // well conditioned.
  std::vector<double> W(6, 0.0);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b <= a; ++b) {
      double ma = 0, mb = 0, s = 0;
      for (int i = 0; i < n; ++i) ma += Z[a * n + i] / n, mb += Z[b * n + i] / n;
      for (int i = 0; i < n; ++i) s += (Z[a * n + i] - ma) * (Z[b * n + i] - mb);
      W[a * (a + 1) / 2 + b] = s / (n - 1) + (a == b ? 0.1 : 0.0);
    }
  zav::Run run;
  std::vector<double> work(172);
  std::int64_t need = 0;
  int code = -1;
  WEITREG(run, W.data(), means, false, RegularisedCases{X.data(), n, n, 2},
          RegularisationScratch{work.data(), 171}, need, code);
  EXPECT_EQ(need, 172);
  WEITREG(run, W.data(), means, false, RegularisedCases{X.data(), n, n, 2},
          RegularisationScratch{work.data(), 172}, need, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(positive_definite(W, 3));
}

}  // namespace
}  // namespace zav
