// Smoothing of a correlation matrix that is not positive definite, by
// principal components. The 2 x 2 matrix with r = 1.2 has eigenvalues 2.2
// and -0.2; the positive component gives both communalities (1 + r)/2 =
// 1.1, so r becomes 1.2 x 0.98^2 / 1.1 = 1.0477091 after the first cycle
// and, with communalities 1.0238545, 1.0477091 x 0.98^2 / 1.0238545 =
// 0.9827761 after the second, which is positive definite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datain/datain.h"
#include "datain_fixture.h"
#include "factor/factor.h"

namespace zav {
namespace {

using test::ListingRun;

const std::string kWarning = " *** WARNING *** MATRIX SAMPLCOR MAY NOT BE POSITIVE DEFINITE.";

int count_lines(const std::vector<std::string>& lines, const std::string& text) {
  int k = 0;
  for (const std::string& l : lines) k += l == text;
  return k;
}

struct Smoothing : ListingRun {
  std::vector<double> D, T;
  double det = 0, logdet = 0;
  int status = -9;
  std::int64_t needed = 0;
  void smooth(std::vector<double>& R, int n, int& test, std::int64_t available = -1) {
    D.assign(R.size(), 0.0);
    const std::int64_t room = smoothing_room(n, run.SPECIFICATIONS.SmoothingMode);
    T.assign(static_cast<std::size_t>(room), 0.0);
    SmoothingResult result{det, logdet, status};
    SmoothingArea area{T.data(), available < 0 ? room : available};
    SMUTHR(run, R.data(), n, "SAMPLCOR", D.data(), result, area, test);
    det = result.det;
    logdet = result.logdet;
    status = result.status;
    needed = area.needed;
  }
};

TEST(Facpca, CommunalitiesOfThePositiveComponents) {
  const double S[3] = {1.0, 1.2, 1.0};
  double Q[4], w[2], W[4], D[3], c[2];
  int code = -1;
  FACPCA(2, Q, S, w, W, D, c, code);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(w[0], 2.2, 1e-14);
  EXPECT_NEAR(w[1], -0.2, 1e-14);
  EXPECT_NEAR(c[0], 1.1, 1e-14);
  EXPECT_NEAR(c[1], 1.1, 1e-14);
  const double negative[3] = {-1.0, 0.0, -2.0};
  FACPCA(2, Q, negative, w, W, D, c, code);
  EXPECT_EQ(code, 1);
}

TEST(Smuthr, OutcomesByMatrixAndMode) {
  struct Case {
    const char* what;
    int mode;
    std::vector<double> R, expected;
    int status, flag, warnings;
    double tolerance;
  } cases[] = {
      // r = 1.2: shrunk in both rows in each of two cycles (header), then
      // positive definite; the warning at the first two tests.
      {"PCA on r = 1.2", 3, {1.0, 1.2, 1.0}, {1.0, 0.9827761, 1.0}, 0, -1, 2, 5e-8},
      // Positive definite: one test, nothing changed.
      {"positive definite", 3, {1.0, 0.5, 1.0, 0.2, 0.3, 1.0}, {1.0, 0.5, 1.0, 0.2, 0.3, 1.0}, 0, 0, 0, 0.0},
      // Minimum trace factor analysis of r = 1.2: the pass's coefficient
      // 1.09 lies outside [-0.01, 1.01], the pass fails and R is unchanged.
      {"MTFA on r = 1.2", 1, {1.0, 1.2, 1.0}, {1.0, 1.2, 1.0}, 3, 0, 1, 0.0},
  };
  for (const Case& c : cases) {
    Smoothing s;
    s.run.SPECIFICATIONS.SmoothingMode = c.mode;
    std::vector<double> R = c.R;
    int test = 1;
    s.smooth(R, R.size() == 6 ? 3 : 2, test);
    EXPECT_EQ(s.status, c.status) << c.what;
    EXPECT_EQ(test, c.flag) << c.what;
    for (std::size_t k = 0; k < R.size(); ++k)
      EXPECT_NEAR(R[k], c.expected[k], c.tolerance) << c.what << " " << k;
    EXPECT_EQ(count_lines(s.lines(), kWarning), c.warnings) << c.what;
  }
}

TEST(Smuthr, MinimumTraceShrinksTheRowsOfNegativeUniqueVariances) {
  // R = [[1, .95, .9], [.95, 1, .7], [.9, .7, 1]] is not positive definite
  // (determinant -0.0055). The largest trace of Psi with R - Psi positive
  // semidefinite (signs free) is reached where R - Psi is of rank 1, the
  // one-factor solution: psi_1 = 1 - r12 r13/r23 = -31/140, psi_2 = 1 - r12
  // r23/r13 = 47/180, psi_3 = 1 - r13 r23/r12 = 32/95. It is the maximum:
  // W with unit diagonal, W_12 = (d3 - d1 - d2)/(2 sqrt(d1 d2)) = -0.682716,
  // W_13 = -0.636499, W_23 = -0.129013 (d = 1 - psi, the sides of a
  // triangle) is positive semidefinite with W (R - Psi) = 0, which
  // certifies the optimum (worked by hand; an SLSQP solution agrees). Only
  // variable 1 reaches a communality 1 - psi_1 above 1, so one cycle scales
  // r12 and r13 by 0.98 / sqrt(171/140): r12 = 0.8423947, r13 = 0.7980582;
  // the result has determinant 0.1046663 and is positive definite.
  Smoothing s;
  s.run.SPECIFICATIONS.SmoothingMode = 1;
  std::vector<double> R = {1.0, 0.95, 1.0, 0.9, 0.7, 1.0};
  int test = 1;
  s.smooth(R, 3, test);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(test, -1);
  const double expected[6] = {1.0, 0.8423947, 1.0, 0.7980582, 0.7, 1.0};
  // The minimum trace passes stop within 1E-3 of the bound; the factor
  // 0.98 / sqrt(1 - psi_1) moves by about 0.4 of the error in psi_1.
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(R[k], expected[k], 2e-3) << k;
  EXPECT_EQ(R[0], 1.0);
  EXPECT_EQ(R[2], 1.0);
  EXPECT_EQ(R[4], 0.7);
  EXPECT_EQ(R[5], 1.0);
  // Both elements of the row are scaled by the same factor.
  EXPECT_NEAR(R[1] / R[3], 0.95 / 0.9, 1e-12);
  // The communalities of the cycle, 1 - psi_i of the solution above, stay
  // at the head of the work area.
  const double psi[3] = {-31.0 / 140.0, 47.0 / 180.0, 32.0 / 95.0};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(s.T[i], 1.0 - psi[i], 2e-3) << i;
}

TEST(Smuthr, RoomNeededAndShortRoom) {
  // PCA: (2n^3 + 17n^2 + 49n + 4)/2 = 93 for n = 2; MTFA: n^3 + 10n^2 +
  // 26n + 2 = 102.
  EXPECT_EQ(smoothing_room(2, 3), 93);
  EXPECT_EQ(smoothing_room(2, 1), 102);
  Smoothing s;
  s.run.SPECIFICATIONS.SmoothingMode = 3;
  std::vector<double> R = {1.0, 1.2, 1.0};
  int test = 1;
  s.smooth(R, 2, test, 92);
  EXPECT_EQ(s.needed, 93);
  EXPECT_EQ(R[1], 1.2);
  EXPECT_EQ(count_lines(s.lines(), kWarning), 0);
}

}  // namespace
}  // namespace zav
