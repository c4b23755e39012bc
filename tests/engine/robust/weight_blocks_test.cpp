// The weight blocks of the robust statistics against their definitions:
// Dsum(X, Y)((i,j),(k,l)) = X_ik Y_jl + X_jk Y_il + X_il Y_jk + X_jl Y_ik
// with the terms of a repeated index counted once; the normal-theory
// scores of a case, 0.5 (S^-1 R S^-1)_ii for a variance and
// (S^-1 R S^-1)_ij for a covariance, R = dd' - S (the derivative of
// -0.5 ln|S| - 0.5 d'S^-1 d with respect to the distinct elements of S).
#include "robust/weight_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "numerics/numerics.h"
#include "robust_fixture.h"

namespace zav {
namespace {

using testing::pk;

// A positive definite 3 x 3 matrix and its inverse, packed.
const std::vector<double> kS = {2.0, 0.5, 1.5, 0.3, -0.2, 1.0};

std::vector<double> inverse(const std::vector<double>& a, int p) {
  zav::Run run;
  std::vector<double> b = a;
  testing::invert(run, b, p);
  return b;
}

double full(const std::vector<double>& a, int i, int j) { return a[pk(i, j)]; }

double dsum_element(const std::vector<double>& X, const std::vector<double>& Y, int i, int j, int k, int l) {
  double v = full(X, i, k) * full(Y, j, l);
  if (i != j) v += full(X, j, k) * full(Y, i, l);
  if (k != l) v += full(X, i, l) * full(Y, j, k);
  if (i != j && k != l) v += full(X, j, l) * full(Y, i, k);
  return v;
}

TEST(WeightBlocks, DsumMatchesItsDefinition) {
  const auto A = inverse(kS, 3);
  std::vector<double> W(21);
  dsum(A.data(), kS.data(), 3, 1.0, W.data());
  int a = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j, ++a) {
      int b = 0;
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= k; ++l, ++b)
          if (b <= a) {
            EXPECT_NEAR(W[pk(a + 1, b + 1)], dsum_element(A, kS, i, j, k, l), 1e-12);
          }
    }
}

TEST(WeightBlocks, SigdsigGivesTheNormalTheoryScore) {
  const auto Sinv = inverse(kS, 3);
  const double d[3] = {0.7, -1.1, 0.4};
  std::vector<double> R(6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) R[pk(i, j)] = d[i - 1] * d[j - 1] - kS[pk(i, j)];
  // Q = Sinv R Sinv, full.
  double Q[3][3] = {};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      for (int k = 1; k <= 3; ++k)
        for (int l = 1; l <= 3; ++l) Q[i - 1][j - 1] += full(Sinv, i, k) * full(R, k, l) * full(Sinv, l, j);
  std::vector<double> out(6);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= i; ++j) {
      SIGDSIG(Sinv.data(), 3, i, j, out.data());
      const double score = TRACE(out.data(), R.data(), 3);
      EXPECT_NEAR(score, (i == j ? 0.5 : 1.0) * Q[i - 1][j - 1], 1e-12) << i << j;
    }
}

TEST(WeightBlocks, KrtranSumsTheTwoOrderingsOfAPair) {
  const int p = 2;
  // K is p x p^2, K(r, c) = 10 r + c.
  std::vector<double> K(p * p * p), C(p * 3);
  for (int c = 1; c <= p * p; ++c)
    for (int r = 1; r <= p; ++r) K[(c - 1) * p + r - 1] = 10.0 * r + c;
  KRTRAN(p, K.data(), C.data());
  // Pairs (1,1), (2,1), (2,2): column 1; columns 3 and 2; column 4.
  const double expected[3][2] = {{11, 21}, {13 + 12, 23 + 22}, {14, 24}};
  for (int a = 0; a < 3; ++a)
    for (int r = 0; r < p; ++r) EXPECT_EQ(C[a * p + r], expected[a][r]) << a << r;
}

TEST(WeightBlocks, CoraugPlacesAPatternInTheFullMatrix) {
  // A pattern of variables 1 and 3 of 3, with means: n = 6 + 3.
  const std::int32_t map[2] = {1, 3};
  const int n = 9, offset = 6;
  std::vector<double> R(n * (n + 1) / 2, 0.0);
  const std::vector<double> X = {1, 2, 3, 4, 5, 6};  // packed 3 x 3 over (1,1), (3,1), (3,3)
  CORAUG1(map, 2, 2.0, X.data(), R.data());
  // Block pair (2,1) is full pair (3,1) at position 4; (2,2) is (3,3) at 6.
  EXPECT_EQ(R[pk(1, 1)], 2.0);
  EXPECT_EQ(R[pk(4, 1)], 4.0);
  EXPECT_EQ(R[pk(6, 4)], 10.0);
  EXPECT_EQ(R[pk(6, 6)], 12.0);
  EXPECT_EQ(R[pk(2, 2)], 0.0);
  std::fill(R.begin(), R.end(), 0.0);
  const std::vector<double> Y = {7, 8, 9};  // packed 2 x 2
  CORAUG3(map, 2, 1.0, Y.data(), R.data(), offset);
  EXPECT_EQ(R[pk(7, 7)], 7.0);
  EXPECT_EQ(R[pk(9, 7)], 8.0);
  EXPECT_EQ(R[pk(9, 9)], 9.0);
  std::fill(R.begin(), R.end(), 0.0);
  const std::vector<double> Z = {1, 2, 3, 4, 5, 6};  // 2 x 3 column-major: mean row i, pair column
  CORAUG2(map, 2, 1.0, Z.data(), R.data(), offset);
  EXPECT_EQ(R[pk(7, 1)], 1.0);  // mean of 1, pair (1,1)
  EXPECT_EQ(R[pk(9, 4)], 4.0);  // mean of 3, pair (3,1)
  EXPECT_EQ(R[pk(9, 6)], 6.0);  // mean of 3, pair (3,3)
}

TEST(WeightBlocks, ObservedFormEqualsExpectedAtTheSaturatedPoint) {
  // S = A^-1 and no mean residual: both forms of CORREC3 give one W.
  const auto A = inverse(kS, 3);
  std::vector<double> s(9, 0.0), e(9, 0.0);
  std::copy(kS.begin(), kS.end(), s.begin());
  for (int k = 0; k < 6; ++k) e[k] = 0.05 * (k + 1);  // covariance residuals do not enter
  std::vector<double> W1(45), W2(45);
  CORREC3(s.data(), e.data(), A.data(), 3, true, 1, W1.data());
  CORREC3(s.data(), e.data(), A.data(), 3, true, 2, W2.data());
  for (int k = 0; k < 45; ++k) EXPECT_NEAR(W1[k], W2[k], 1e-12) << k;
  // The covariance block of the expected form is 0.5 Dsum(A, A), the
  // means block A.
  EXPECT_NEAR(W1[pk(2, 1)], 0.5 * dsum_element(A, A, 2, 1, 1, 1), 1e-12);
  EXPECT_NEAR(W1[pk(9, 8)], A[pk(3, 2)], 1e-12);
  EXPECT_EQ(W1[pk(8, 2)], 0.0);
}

TEST(WeightBlocks, CorrelationWeightHasUnitVarianceRows) {
  const std::vector<double> R = {1.0, 0.5, 1.0, 0.3, 0.2, 1.0};
  const std::vector<double> B(6, 0.0);
  std::vector<double> W(21);
  ANLWGT(3, R.data(), B.data(), W.data(), false);
  // Pairs in order: (1,1) 1, (2,1) 2, (2,2) 3, (3,1) 4, (3,2) 5, (3,3) 6.
  for (int a : {1, 3, 6}) {
    for (int b = 1; b <= 6; ++b) EXPECT_EQ(W[pk(a, b)], a == b ? 1.0 : 0.0) << a << b;
  }
  // With B = 0 a covariance element keeps 0.5 Dsum(R, R).
  EXPECT_NEAR(W[pk(4, 2)], 0.5 * dsum_element(R, R, 3, 1, 2, 1), 1e-12);
  std::vector<double> N(21);
  ANLWGT(3, R.data(), B.data(), N.data(), true);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(N[k], -W[k]);
}

}  // namespace
}  // namespace zav
