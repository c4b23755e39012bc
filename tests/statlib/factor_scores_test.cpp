// SUBFC and SUBCOM on hand-computed cases and on hs9.dat's correlations with
// the reference case's unrotated loadings (checked by R X = U, which is
// solve(R, U) without solving).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "statlib_fixtures.h"
#include "zavstat.h"

namespace {

// Runs SUBFC on a copy of the n x m loadings A and returns the n x m score coefficients that it
// leaves in A. Flag 0 gives the regression coefficients, the solution X of R X = A; flag 1 gives
// Bartlett's.
std::vector<double> subfc(std::vector<double> A, const std::vector<double>& R, int32_t n, int32_t m,
                          int32_t flag) {
  // X is sized for the largest of the three shapes; for n = 9, m = 3 that is 81.
  const size_t big = std::max(n * n, std::max(n * m, m * m));
  // Makes room for m x m elements when m exceeds n; the loadings stay at the front.
  A.resize(std::max(n * m, m * m));
  std::vector<double> B(n * m), X(big), RP(n * (n + 1) / 2), V(n);
  SUBFC(A.data(), B.data(), X.data(), RP.data(), V.data(), R.data(), &n, &m, &flag);
  // Back to n * m elements, so that the result compares equal in size with the loadings.
  A.resize(n * m);
  return A;
}

TEST(FactorScores, IdentityCorrelations) {
  // A (3 x 2) = [1 0; 1 1; 0 2]: A'A = [2 1; 1 5], its inverse [5 -1; -1 2]/9.
  const std::vector<double> A = {1, 1, 0, 0, 1, 2};
  const std::vector<double> I = {1, 0, 1, 0, 0, 1};
  // With R the identity, solving R X = A gives A back without rounding, hence the exact
  // comparison.
  EXPECT_EQ(subfc(A, I, 3, 2, 0), A);
  // Bartlett's coefficients reduce here to A (A'A)^-1: the first row (1, 0) gives (5, -1)/9, the
  // second (1, 1) gives (4, 1)/9 and the third (0, 2) gives (-2, 4)/9.
  const std::vector<double> bartlett = subfc(A, I, 3, 2, 1);
  const std::vector<double> expected = {5.0 / 9, 4.0 / 9, -2.0 / 9, -1.0 / 9, 1.0 / 9, 4.0 / 9};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(bartlett[k], expected[k], 1e-15) << k;
}

TEST(FactorScores, EqualCorrelationsHalveTheLoadings) {
  // R with correlations 0.5, L = sqrt(2/3) (1, 1, 1): R L = 2 L.
  const std::vector<double> R = {1, 0.5, 1, 0.5, 0.5, 1};
  const std::vector<double> R_before = R;
  const double l = std::sqrt(2.0 / 3.0);
  const std::vector<double> scores = subfc({l, l, l}, R, 3, 1, 0);
  // R L = 2 L means that R^-1 L = L / 2, about 0.408 for each variable.
  for (double s : scores) EXPECT_NEAR(s, l / 2, 1e-15);
  // SUBFC has to work on its own storage: R is the caller's and is used again by later calls.
  EXPECT_EQ(R, R_before);
}

TEST(FactorScores, Hs9RegressionCoefficientsSolveR) {
  const std::vector<double> R = statlib_test::hs9_correlations();
  int columns = 0;
  const std::vector<double> U = statlib_test::reference_columns("hs9.efa3.csv", "unrotated", columns);
  // The loops below index three columns of nine, so a different table must end the test here.
  ASSERT_EQ(columns, 3);
  const std::vector<double> X = subfc(U, R, 9, 3, 0);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 9; ++i) {
      double rx = 0.0;
      for (int k = 0; k < 9; ++k)
        rx += (i >= k ? R[i * (i + 1) / 2 + k] : R[k * (k + 1) / 2 + i]) * X[k + j * 9];
      EXPECT_NEAR(rx, U[i + j * 9], 1e-10) << i << " " << j;
    }
  // Bartlett's coefficients: U' X = I.
  const std::vector<double> Y = subfc(U, R, 9, 3, 1);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0.0;
      for (int i = 0; i < 9; ++i) dot += U[i + a * 9] * Y[i + b * 9];
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-10);
    }
}

TEST(FactorScores, SquaredLoadingTable) {
  // 2 x 2, leading dimension 2: A = [1 2; 3 4] -> C = [1 4; 9 16].
  const std::vector<double> A = {1, 3, 2, 4};
  std::vector<double> C(4), R(2), S(2), P(2), CP(2);
  double T = 0;
  int32_t n = 2, m = 2;
  SUBCOM(A.data(), C.data(), R.data(), S.data(), P.data(), CP.data(), &T, &n, &m);
  EXPECT_EQ(C, (std::vector<double>{1, 9, 4, 16}));
  EXPECT_EQ(S, (std::vector<double>{10, 20}));
  EXPECT_EQ(T, 30);
  // R holds the row sums of the squares, 1 + 4 and 9 + 16, while S holds the column sums.
  EXPECT_EQ(R, (std::vector<double>{5, 25}));
  // P is each row's share of the total, 5/30 and 25/30, and CP its running sum, which ends at 1.
  EXPECT_NEAR(P[0], 1.0 / 6, 1e-15);
  EXPECT_NEAR(P[1], 5.0 / 6, 1e-15);
  EXPECT_NEAR(CP[1], 1.0, 1e-15);
  // One column, three rows: the leading dimension is M = 1.
  const std::vector<double> a = {0.5, -1, 2};
  std::vector<double> c(3), r(3), s(1), p(3), cp(3);
  n = 3;
  m = 1;
  SUBCOM(a.data(), c.data(), r.data(), s.data(), p.data(), cp.data(), &T, &n, &m);
  EXPECT_EQ(s[0], 5.25);
  // T still held 30 from the first call, so this also shows that the total is started afresh.
  EXPECT_EQ(T, 5.25);
  EXPECT_EQ(r, (std::vector<double>{0.25, 1, 4}));
  EXPECT_NEAR(cp[2], 1.0, 1e-15);
}

}  // namespace
