// Kronecker and duplication products against their definitions and the
// closed form of D'(S (x) S)D.
#include <gtest/gtest.h>

#include <vector>

#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

TEST(Kronecker, CrossFollowsTheDefinition) {
  const double a[6] = {1, 2, 3, 4, 5, 6};  // 2 x 3, leading dimension 2
  const double b[4] = {1, -1, 2, 0.5};     // 2 x 2
  Vec c(4 * 6, 0.0);
  CROSS(KroneckerShape{2, 3, 2, 2}, a, b, c.data(), StorageDimensions{2, 3, 2, 2, 4, 6});
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 2; ++k)
        for (int l = 1; l <= 2; ++l)
          EXPECT_EQ(c[((j - 1) * 2 + l - 1) * 4 + (i - 1) * 2 + k - 1],
                    a[(j - 1) * 2 + i - 1] * b[(l - 1) * 2 + k - 1]);
}

TEST(Kronecker, DuplicationList) {
  int idx[6];
  GETDUP(2, idx);
  EXPECT_EQ(std::vector<int>(idx, idx + 6), (std::vector<int>{1, 0, 3, 2, 4, 0}));
}

TEST(Kronecker, IdentityOfOrderTwo) {
  const double s[3] = {1, 0, 1};
  Vec w(6), k(16);
  int idx[6];
  CROSYM(true, 2, 4, s, w.data(), k.data(), 1.0, idx);
  EXPECT_EQ(w, (Vec{1, 0, 2, 0, 0, 1}));
}

TEST(Kronecker, OrderOne) {
  const double s = 3;
  double w = 0, k = 0;
  int idx[2];
  CROSYM(true, 1, 1, &s, &w, &k, 0.5, idx);
  EXPECT_EQ(w, 4.5);
}

// D'(S (x) S)D at ((i,j),(k,l)) is c (s_ik s_jl + s_il s_jk), c = 2, 1 or 1/2
// as both, one or neither pair is off the diagonal.
double closed_form(const double* s, int i, int j, int k, int l) {
  auto S = [&](int a, int b) { return s[IDSYMM(a, b) - 1]; };
  const double c = (i != j && k != l) ? 2.0 : (i != j || k != l) ? 1.0 : 0.5;
  return c * (S(i, k) * S(j, l) + S(i, l) * S(j, k));
}

TEST(Kronecker, SymmetricFormAgainstClosedForm) {
  const int n = 3, m = 9, nn = 6;
  const double s[6] = {2.0, 0.5, 1.5, -0.3, 0.7, 3.0};
  Vec w(nn * (nn + 1) / 2), k(m * m);
  int idx[12];
  CROSYM(true, n, m, s, w.data(), k.data(), 0.5, idx);
  // Pairs (i,j), i >= j, in packed order.
  std::vector<std::pair<int, int>> pairs;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) pairs.push_back({i, j});
  int q = 0;
  for (int a = 0; a < nn; ++a)
    for (int b = 0; b <= a; ++b, ++q)
      EXPECT_NEAR(
          w[q], 0.5 * closed_form(s, pairs[a].first, pairs[a].second, pairs[b].first, pairs[b].second), 1e-15)
          << a << "," << b;

  // Scale 1 returns the unscaled product bit for bit.
  Vec w1(w.size());
  CROSYM(true, n, m, s, w1.data(), k.data(), 1.0, idx);
  for (std::size_t t = 0; t < w.size(); ++t) EXPECT_EQ(w1[t] * 0.5, w[t]);

  // Flag false: the m x nn matrix (S (x) S)D, column a the sum of the one or
  // two Kronecker columns listed for a.
  Vec f(m * nn);
  CROSYM(false, n, m, s, f.data(), k.data(), 1.0, idx);
  for (int a = 0; a < nn; ++a)
    for (int g = 0; g < m; ++g) {
      double expected = k[(idx[2 * a] - 1) * m + g];
      if (idx[2 * a + 1] > 0) expected += k[(idx[2 * a + 1] - 1) * m + g];
      EXPECT_EQ(f[a * m + g], expected);
    }
}

TEST(Kronecker, TwoMatrices) {
  const int n = 2, m = 4;
  const double s1[3] = {2, 1, 3};
  const double s2[3] = {1, -1, 4};
  Vec w(m + n * n), k(m * m);
  int idx[6];
  CROSYM2(true, n, m, s1, s2, w.data(), k.data(), 2.0, idx);
  // D'(S1 (x) S2)D at ((2,1),(2,1)): K(3,3) + K(3,2) + K(2,3) + K(2,2) with
  // K((p-1)2+q, (r-1)2+t) = S1(p,r) S2(q,t): S1(2,2)S2(1,1) + S1(2,1)S2(1,2)
  // + S1(1,2)S2(2,1) + S1(1,1)S2(2,2) = 3 - 1 - 1 + 8 = 9.
  EXPECT_EQ(w[2], 2.0 * 9.0);
  // ((1,1),(1,1)) = S1(1,1) S2(1,1) = 2.
  EXPECT_EQ(w[0], 2.0 * 2.0);
}

}  // namespace
}  // namespace zav
