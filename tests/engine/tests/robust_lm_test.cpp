// The robust middle matrix of the LM test against its definition built
// with the duplication matrix and the Kronecker product.
#include <gtest/gtest.h>

#include <vector>

#include "tests/lm_model.h"

namespace zav {
namespace {

// M = 2w Delta' W_m Gamma W_m Delta with W_m = D'(A x A)D / 2, D the 4 x 3
// duplication matrix of 2 x 2 symmetric matrices (vech order 11, 21, 22).
TEST(RobustMiddleMatrix, EqualsItsKroneckerForm) {
  const double A[2][2] = {{2.0, 0.5}, {0.5, 1.0}};
  const double Apacked[3] = {2.0, 0.5, 1.0};
  const double Gamma[3][3] = {{3.0, 1.0, 0.5}, {1.0, 2.0, 0.3}, {0.5, 0.3, 1.0}};
  const double Gpacked[6] = {3.0, 1.0, 2.0, 0.5, 0.3, 1.0};
  // Two columns of packed derivatives.
  const double Delta[2][3] = {{1.0, 0.0, 0.0}, {0.3, 1.0, -0.2}};
  // vec index (i, j) -> vech column: 11 -> 0, 21 and 12 -> 1, 22 -> 2.
  const int D[4] = {0, 1, 1, 2};
  const int I[4] = {0, 1, 0, 1}, J[4] = {0, 0, 1, 1};
  double W[3][3] = {};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) W[D[a]][D[b]] += 0.5 * A[I[a]][I[b]] * A[J[a]][J[b]];
  const float w = 0.25f;
  double expected[2][2] = {};
  for (int k = 0; k < 2; ++k)
    for (int l = 0; l < 2; ++l) {
      double s = 0.0;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          double tk = 0.0, tl = 0.0;
          for (int x = 0; x < 3; ++x) {
            tk += W[r][x] * Delta[k][x];
            tl += W[c][x] * Delta[l][x];
          }
          s += tk * Gamma[r][c] * tl;
        }
      expected[k][l] = 2.0 * 0.25 * s;
    }
  std::vector<double> M(3, 0.0);
  LMROB1(2, 2, &Delta[0][0], Apacked, Gpacked, w, M.data());
  EXPECT_NEAR(M[0], expected[0][0], 1e-12);
  EXPECT_NEAR(M[1], expected[1][0], 1e-12);
  EXPECT_NEAR(M[2], expected[1][1], 1e-12);
  // By hand: A = I and Gamma = I give W_m = diag(1/2, 1, 1/2) and, with
  // 2w = 1, M = T'T.
  const double Ipacked[3] = {1.0, 0.0, 1.0};
  const double G1[6] = {1.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  std::vector<double> M1(3, 0.0);
  LMROB1(2, 2, &Delta[0][0], Ipacked, G1, 0.5f, M1.data());
  // T columns: (0.5, 0, 0) and (0.15, 1, -0.1); M = T'T.
  EXPECT_NEAR(M1[0], 0.25, 1e-12);
  EXPECT_NEAR(M1[1], 0.075, 1e-12);
  EXPECT_NEAR(M1[2], 0.15 * 0.15 + 1.0 + 0.01, 1e-12);
}

}  // namespace
}  // namespace zav
