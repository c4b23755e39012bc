// Tetrachoric and biserial correlations against hand computations. For
// (50, 0, 0, 50): pmin = 1/2, e = 0, c = 1/2, w = 50.5^2/0.5^2 = 10201,
// w^c = 101, R = cos(pi/102); G = sin(pi/102) pi (1/2) 101/102^2 and V =
// (2/50.5 + 2/0.5) G^2. bmix (8 cases): V1 = 1,1,1,1,2,2,2,2; V2 =
// 1,2,3,4,3,4,5,6; V3 = 4,1,3,2,2,5,3,6: the biserial of V1 with V2 is
// (4.5 - 2.5)(1/4)/(sqrt(18/7) phi(0)) and with V3 (4 - 2.5)(1/4)/
// (sqrt(19.5/7) phi(0)); r(V3, V2) is the Pearson value 9/sqrt(18 * 19.5)
// from the sums of squares and cross-products about the means 3.5, 3.25.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "categorical/polychoric.h"

namespace zav {
namespace {

const double kPi = 3.14159265358979323846;

TEST(Tetrachoric, ClosedFormTables) {
  const struct {
    double n[4];
    double R, G, V;
  } cases[] = {
      {{50, 0, 0, 50},
       std::cos(kPi / 102),
       std::sin(kPi / 102) * kPi * 0.5 * 101 / (102.0 * 102.0),
       (2 / 50.5 + 2 / 0.5) * std::pow(std::sin(kPi / 102) * kPi * 0.5 * 101 / (102.0 * 102.0), 2)},
  };
  for (const auto& c : cases) {
    double R = 0, V = -1, G = 0;
    TETCOR(c.n, false, true, R, &V, G);
    EXPECT_NEAR(R, 0.9995257, 1e-7);
    EXPECT_NEAR(R, c.R, 1e-15);
    EXPECT_NEAR(G, 4.695934e-4, 1e-10);
    EXPECT_NEAR(G, c.G, 1e-18);
    EXPECT_NEAR(V, 8.908051e-7, 1e-12);
    EXPECT_NEAR(V, c.V, 1e-20);
    // The transposed table (n21 and n12 exchanged) gives the same values.
    const double t[4] = {c.n[0], c.n[2], c.n[1], c.n[3]};
    double R2 = 0, V2 = 0, G2 = 0;
    TETCOR(t, false, true, R2, &V2, G2);
    EXPECT_EQ(R2, R);
    EXPECT_EQ(G2, G);
    EXPECT_EQ(V2, V);
  }
  const double equal[4] = {25, 25, 25, 25};
  double R = 1, G = 0;
  TETCOR(equal, false, false, R, nullptr, G);
  EXPECT_LT(std::fabs(R), 1e-15);
  // An asymmetric table and its transpose.
  const double a[4] = {30, 5, 15, 50}, at[4] = {30, 15, 5, 50};
  double Ra = 0, Va = 0, Ga = 0, Rb = 0, Vb = 0, Gb = 0;
  TETCOR(a, false, true, Ra, &Va, Ga);
  TETCOR(at, false, true, Rb, &Vb, Gb);
  EXPECT_DOUBLE_EQ(Ra, Rb);
  EXPECT_DOUBLE_EQ(Va, Vb);
  EXPECT_DOUBLE_EQ(Ga, Gb);
  // DIAG: R = G = 1 and no variance.
  double Rd = 0, Vd = -7, Gd = 0;
  TETCOR(a, true, true, Rd, &Vd, Gd);
  EXPECT_EQ(Rd, 1.0);
  EXPECT_EQ(Gd, 1.0);
  EXPECT_EQ(Vd, -7.0);
}

struct Bmix {
  std::vector<double> x;
  std::vector<double> cov = std::vector<double>(6, 0.0);
  BinaryArguments a;
  explicit Bmix(int copies) {
    const double v1[8] = {1, 1, 1, 1, 2, 2, 2, 2}, v2[8] = {1, 2, 3, 4, 3, 4, 5, 6},
                 v3[8] = {4, 1, 3, 2, 2, 5, 3, 6};
    const int n = 8 * copies;
    x.assign(static_cast<std::size_t>(4 * n), 1.0);
    for (int c = 0; c < copies; ++c)
      for (int i = 0; i < 8; ++i) {
        const int r = c * 8 + i;
        x[static_cast<std::size_t>(r)] = v1[i];
        x[static_cast<std::size_t>(n + r)] = v2[i];
        x[static_cast<std::size_t>(2 * n + r)] = v3[i];
      }
    a.NCATV = 1;
    a.NCONT = 2;
    a.NCASE = n;
    a.LDX = n;
    a.X = x.data();
    a.WeightTotal = n;
    a.COV = cov.data();
  }
};

TEST(Biserial, BmixContinuousFirst) {
  zav::Run run;
  Bmix b(1);
  POLYBIN(run, b.a);
  // Continuous first: (V2, V2), (V3, V2), (V3, V3), then V1's row.
  // Cross-products about the means 3.5 and 3.25: V2 18, V3 19.5, (V3, V2)
  // 9; r = 9/sqrt(18 * 19.5) = 0.4803845.
  EXPECT_NEAR(b.cov[1], 9 / std::sqrt(18 * 19.5), 1e-12);
  EXPECT_NEAR(b.cov[1], 0.4803845, 1e-7);
  const double h = 1 / std::sqrt(2 * kPi);
  EXPECT_NEAR(b.cov[3], 2.0 * 0.25 / (std::sqrt(18.0 / 7) * h), 1e-12);
  EXPECT_NEAR(b.cov[3], 0.7815787, 1e-7);
  EXPECT_NEAR(b.cov[4], 1.5 * 0.25 / (std::sqrt(19.5 / 7) * h), 1e-12);
  EXPECT_NEAR(b.cov[4], 0.5631874, 1e-7);
  EXPECT_EQ(b.cov[5], 1.0);
}

// Weights of 2 equal every case listed twice.
TEST(Biserial, WeightsOfTwoEqualCasesListedTwice) {
  zav::Run run;
  Bmix twice(2);
  POLYBIN(run, twice.a);
  zav::Run wrun;
  wrun.SPECIFICATIONS.CaseWeighting = 4;
  Bmix weighted(1);
  for (int r = 0; r < 8; ++r) weighted.x[static_cast<std::size_t>(24 + r)] = 2.0;
  weighted.a.weighted = true;
  weighted.a.WeightTotal = 16;
  POLYBIN(wrun, weighted.a);
  for (int e = 0; e < 6; ++e)
    EXPECT_NEAR(weighted.cov[static_cast<std::size_t>(e)], twice.cov[static_cast<std::size_t>(e)], 1e-12)
        << e;
}

// A binary variable with every case in one category has biserial 0.
TEST(Biserial, OneCategoryGivesZero) {
  const double n[2] = {8, 0}, m[2] = {3, 0};
  EXPECT_EQ(BISERL(n, m, 5.0, false), 0.0);
  const double n2[2] = {4, 4}, m2[2] = {3, 3};
  EXPECT_EQ(BISERL(n2, m2, 0.0, false), 0.0);
}

// Three binary items: three tetrachoric correlations, one triple, no
// quadruple; the covariances of BINWT3 by hand for one pair of
// correlations.
TEST(Tetrachoric, ThreeItemsWeightMatrix) {
  // bin3: patterns 111 and 222 25 times, 112 and 221 10, 121 and 212 8,
  // 211 and 122 7.
  const int counts[8] = {25, 7, 8, 10, 10, 8, 7, 25};  // cell a + 2b + 4c (0-based categories)
  std::vector<double> x;
  int n = 0;
  for (int cell = 0; cell < 8; ++cell) n += counts[cell];
  x.assign(static_cast<std::size_t>(3 * n), 0);
  int r = 0;
  for (int cell = 0; cell < 8; ++cell)
    for (int k = 0; k < counts[cell]; ++k, ++r)
      for (int v = 0; v < 3; ++v) x[static_cast<std::size_t>(v * n + r)] = 1 + ((cell >> v) & 1);
  zav::Run run;
  std::vector<double> cov(6), acov(6, 0.0);
  BinaryArguments a;
  a.NCATV = 3;
  a.NCASE = n;
  a.LDX = n;
  a.X = x.data();
  a.WeightTotal = n;
  a.WANT = true;
  a.NTRIP = 1;
  a.COV = cov.data();
  a.ACOV = acov.data();
  POLYBIN(run, a);
  // cos(pi (b + 1/2)/(a + b + 1)) for 0.5 margins and n12 = n21.
  EXPECT_NEAR(cov[1], 0.5777738, 1e-6);
  EXPECT_NEAR(cov[3], 0.4730936, 1e-6);
  EXPECT_NEAR(cov[4], 0.4179603, 1e-6);
  for (double v : acov) EXPECT_TRUE(std::isfinite(v));
  for (int t = 1; t <= 3; ++t) EXPECT_GT(acov[static_cast<std::size_t>(t * (t + 1) / 2 - 1)], 0.0);
  // Covariance of r(1,2) and r(1,3) (packed element (2,1)) by hand:
  // sum over (a,b,c) of (-1)^(b+c) (n_abc + 1/4)/((n_ab + 1/2)(n_ac + 1/2))
  // times the two derivatives.
  double n12[2][2] = {}, n13[2][2] = {};
  for (int cell = 0; cell < 8; ++cell) {
    n12[cell & 1][(cell >> 1) & 1] += counts[cell];
    n13[cell & 1][(cell >> 2) & 1] += counts[cell];
  }
  double sum = 0;
  for (int cell = 0; cell < 8; ++cell) {
    const int ia = cell & 1, ib = (cell >> 1) & 1, icc = (cell >> 2) & 1;
    sum +=
        ((ib + icc) % 2 == 0 ? 1 : -1) * (counts[cell] + 0.25) / ((n12[ia][ib] + 0.5) * (n13[ia][icc] + 0.5));
  }
  double R = 0, V = 0, G12 = 0, G13 = 0;
  const double t12[4] = {n12[0][0], n12[1][0], n12[0][1], n12[1][1]},
               t13[4] = {n13[0][0], n13[1][0], n13[0][1], n13[1][1]};
  TETCOR(t12, false, true, R, &V, G12);
  TETCOR(t13, false, true, R, &V, G13);
  EXPECT_NEAR(acov[1], G12 * G13 * sum, 1e-15);
}

}  // namespace
}  // namespace zav
