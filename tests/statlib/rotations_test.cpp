// The rotations on the hs9.efa3 reference case's unrotated loadings U
// (R's factanal with varimax, GPArotation's quartimin with and without
// Kaiser normalisation), compared after matching columns and signs, and on
// the invariants every rotation keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "statlib_fixtures.h"
#include "zavstat.h"

namespace {

using statlib_test::match_columns;
using statlib_test::match_phi;
using statlib_test::reference_columns;
using statlib_test::reference_matrix;

// The reference case's unrotated loadings, column-major, the common starting point of the rotation
// tests. The column count is dropped; callers take the table as 9 x 3.
std::vector<double> unrotated() {
  int columns = 0;
  return reference_columns("hs9.efa3.csv", "unrotated", columns);
}

// L Phi L' (Phi the identity when empty), n x n.
std::vector<double> common_part(const std::vector<double>& L, const std::vector<double>& phi, int n, int m) {
  // The part of the correlations that the factors explain. A rotation changes L and Phi but not
  // this product, and column order and signs cancel in it, so solutions can be compared without
  // matching columns first.
  std::vector<double> out(n * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
          const double f = phi.empty() ? (a == b ? 1.0 : 0.0) : phi[a + b * m];
          out[i + j * n] += L[i + a * n] * f * L[j + b * n];
        }
  return out;
}

void expect_all_near(const std::vector<double>& x, const std::vector<double>& y, double tol,
                     const char* what) {
  // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from reading
  // past the end of y.
  ASSERT_EQ(x.size(), y.size());
  for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], tol) << what << " " << k;
}

// Rotates a copy of A and returns it, dropping the transformation T and the work arrays. maxit
// goes in as the limit on cycles and comes back as the number used, so a caller must set it again
// before another call.
std::vector<double> varimax(std::vector<double> A, int32_t n, int32_t m, int32_t& maxit) {
  std::vector<double> T(m * m), WA(n * m), WT(m * m), H(n);
  SUBVMAX(A.data(), T.data(), WA.data(), WT.data(), H.data(), &n, &m, &maxit);
  return A;
}

// Kaiser's varimax criterion: sum over columns of the variance of the
// squared normalised loadings.
double varimax_criterion(const std::vector<double>& A, int n, int m) {
  double total = 0.0;
  for (int j = 0; j < m; ++j) {
    double mean2 = 0.0, mean4 = 0.0;
    for (int i = 0; i < n; ++i) {
      // The row's sum of squares, used for Kaiser's normalisation. It must not be zero, or the
      // division below gives NaN.
      double h2 = 0.0;
      for (int k = 0; k < m; ++k) h2 += A[i + k * n] * A[i + k * n];
      // For the row (0.6, 0.5, -0.1), h2 is 0.62 and the first share is 0.36 / 0.62 = 0.581.
      const double q2 = A[i + j * n] * A[i + j * n] / h2;
      mean2 += q2 / n;
      mean4 += q2 * q2 / n;
    }
    // Mean of the squares less the square of the mean. Neither the order nor the signs of the
    // columns affect the total.
    total += mean4 - mean2 * mean2;
  }
  return total;
}

TEST(Varimax, Hs9MatchesTheReference) {
  const std::vector<double> U = unrotated();
  int columns = 0;
  const std::vector<double> ref = reference_columns("hs9.efa3.csv", "varimax", columns);
  int32_t maxit = 50;
  const std::vector<double> A = varimax(U, 9, 3, maxit);
  EXPECT_GE(maxit, 1);
  // A count below the limit means that the rotation stopped by its own convergence test.
  EXPECT_LT(maxit, 50);
  // The loadings depend on where the iteration stops, hence the wide tolerance; that the rotation
  // is orthogonal does not, so the next check can ask for 1e-12.
  expect_all_near(match_columns(A, ref, 9, 3), ref, 1e-3, "varimax");
  expect_all_near(common_part(A, {}, 9, 3), common_part(U, {}, 9, 3), 1e-12, "A A'");
}

TEST(Varimax, SimpleStructureIsLeftAlone) {
  int32_t maxit = 50;
  const std::vector<double> once = varimax(unrotated(), 9, 3, maxit);
  // The first call replaced the limit with its cycle count.
  maxit = 50;
  const std::vector<double> twice = varimax(once, 9, 3, maxit);
  // One cycle is enough to find that no pair of factors needs turning.
  EXPECT_EQ(maxit, 1);
  expect_all_near(twice, once, 1e-14, "again");
}

TEST(Varimax, ReachesTheOptimum) {
  // varimax(A, normalize = TRUE, eps = 1e-12) reaches 0.341610; stopping
  // when the pairs are first all small, without counting again after a
  // rotation, would end at 0.340794.
  const std::vector<double> rows = {0.6,  0.5,  -0.1, 0.6, -0.4, -0.3, -0.2, 0.4,  0.3,  0.7,
                                    0.7,  0.8,  0.4,  0.2, 0.5,  -0.3, 0.9,  -0.9, -0.5, -0.5,
                                    -0.7, -0.1, 0.5,  0.2, 0.2,  -0.3, -0.9, 0.6,  0.9,  0};
  std::vector<double> A(30);
  // The table is written row by row and SUBVMAX takes columns: rows[3], the second row's first
  // loading, goes to A[1].
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 3; ++j) A[i + j * 10] = rows[i * 3 + j];
  int32_t maxit = 50;
  const std::vector<double> R = varimax(A, 10, 3, maxit);
  // The tolerance is far below the gap of 0.0008 between the two end points, so stopping early
  // would fail.
  EXPECT_NEAR(varimax_criterion(R, 10, 3), 0.341610, 1e-5);
}

TEST(Varimax, ZeroRowAndSingleFactor) {
  std::vector<double> U = unrotated();
  // A variable with no loadings has length zero, and normalising its row would divide zero by
  // zero.
  for (int j = 0; j < 3; ++j) U[4 + j * 9] = 0.0;
  int32_t maxit = 50;
  const std::vector<double> A = varimax(U, 9, 3, maxit);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(A[4 + j * 9], 0.0);
  for (double a : A) EXPECT_FALSE(std::isnan(a));
  // One factor: nothing to rotate, the cycles all run.
  const std::vector<double> one = {0.5, -0.25, 0.75};
  maxit = 7;
  const std::vector<double> same = varimax(one, 3, 1, maxit);
  EXPECT_EQ(maxit, 7);
  expect_all_near(same, one, 1e-15, "one factor");
}

// Result of an oblique rotation: the n x m loadings A, the m x m factor correlations PHI and the
// number of iterations used.
struct Oblimin {
  std::vector<double> A, PHI;
  int32_t iter;
};

// Runs QUAROT on a copy of A. knorm = 1 asks for Kaiser's normalisation, iter is the limit on
// iterations and eps the convergence tolerance.
Oblimin quarot(std::vector<double> A, int32_t n, int32_t m, int32_t knorm, int32_t iter, double eps) {
  // The 9.0 fill shows whether PHI is written, and r.iter takes the limit because QUAROT returns
  // its count in the same variable.
  Oblimin r{A, std::vector<double>(m * m, 9.0), iter};
  std::vector<double> W(n), H(n);
  // A gamma of zero makes the oblimin criterion quartimin.
  const double gamma = 0.0;
  QUAROT(r.A.data(), r.PHI.data(), &gamma, &n, &m, &knorm, &r.iter, &eps, W.data(), H.data());
  return r;
}

TEST(Oblimin, Hs9QuartiminMatchesTheReference) {
  const std::vector<double> U = unrotated();
  int columns = 0;
  const std::vector<double> ref = reference_columns("hs9.efa3.quartimin.csv", "quartimin", columns);
  const std::vector<double> ref_phi = reference_matrix("hs9.efa3.quartimin.phi.txt");
  const Oblimin r = quarot(U, 9, 3, 0, 200, 1e-5);
  EXPECT_GT(r.iter, 0);
  EXPECT_LT(r.iter, 200);
  expect_all_near(match_columns(r.A, ref, 9, 3), ref, 1e-4, "quartimin");
  // PHI's rows and columns have to follow the same reordering and sign changes as the loadings, so
  // the match is found from r.A and not from PHI.
  expect_all_near(match_phi(r.A, r.PHI, ref, 9, 3), ref_phi, 1e-4, "phi");
  // With correlated factors A A' alone is not kept; PHI must stand between the loadings.
  expect_all_near(common_part(r.A, r.PHI, 9, 3), common_part(U, {}, 9, 3), 1e-12, "A PHI A'");
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(r.PHI[a + a * 3], 1.0);
    // Exact equality: the two halves must be the same numbers, not merely close.
    for (int b = 0; b < 3; ++b) EXPECT_EQ(r.PHI[a + b * 3], r.PHI[b + a * 3]);
  }
}

TEST(Oblimin, Hs9KaiserNormalisedQuartimin) {
  const std::vector<double> U = unrotated();
  int columns = 0;
  const std::vector<double> ref = reference_columns("hs9.efa3.quartimin.kaiser.csv", "quartimin", columns);
  const std::vector<double> ref_phi = reference_matrix("hs9.efa3.quartimin.kaiser.phi.txt");
  const Oblimin r = quarot(U, 9, 3, 1, 500, 1e-9);
  expect_all_near(match_columns(r.A, ref, 9, 3), ref, 1e-4, "quartimin");
  expect_all_near(match_phi(r.A, r.PHI, ref, 9, 3), ref_phi, 2e-4, "phi");
  // Also shows that the normalisation is undone at the end: rows left at unit length would give
  // this product a diagonal of ones.
  expect_all_near(common_part(r.A, r.PHI, 9, 3), common_part(U, {}, 9, 3), 1e-10, "A PHI A'");
}

TEST(Oblimin, NoIterationsAndZeroRow) {
  const std::vector<double> U = unrotated();
  const Oblimin none = quarot(U, 9, 3, 0, 0, 1e-5);
  EXPECT_EQ(none.iter, 0);
  // With no iterations the loadings must come back bit for bit, and PHI must still be set to the
  // identity.
  EXPECT_EQ(none.A, U);
  EXPECT_EQ(none.PHI, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  std::vector<double> Z = U;
  for (int j = 0; j < 3; ++j) Z[2 + j * 9] = 0.0;
  // knorm = 1 matters here, since normalising is the step that divides by the length of the zero
  // row.
  const Oblimin r = quarot(Z, 9, 3, 1, 200, 1e-5);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(r.A[2 + j * 9], 0.0);
  for (double a : r.A) EXPECT_FALSE(std::isnan(a));
}

// Rotates the p x q loadings A in place with OTH and returns its status, where 0 means converged.
int32_t oth(std::vector<double>& A, int32_t p, int32_t q) {
  // The workspace OTH needs, in floats; for p = 9 and q = 3 it comes to 290.
  const int size =
      p + p * q + q * (q + 1) / 2 + 3 * q + 3 * q * q + 3 * p * q + q + 1 + 100 + p + 2 * q + q * (q + 1);
  std::vector<float> W(size, 0.0f);
  int32_t istat = -1;
  OTH(A.data(), W.data(), &p, &q, &istat);
  return istat;
}

// ln det(B'B), B the squared loadings: the criterion Orthosim raises.
double orthosim_criterion(const std::vector<double>& A, int p, int q) {
  // C is B'B, q x q, but the determinant below is written out for nine elements, so q must be 3. A
  // zero column in A makes the determinant zero and the logarithm minus infinity.
  std::vector<double> C(q * q, 0.0);
  for (int a = 0; a < q; ++a)
    for (int b = 0; b < q; ++b)
      for (int i = 0; i < p; ++i) C[a + b * q] += std::pow(A[i + a * p], 2) * std::pow(A[i + b * p], 2);
  // 3 x 3 determinant.
  return std::log(C[0] * (C[4] * C[8] - C[7] * C[5]) - C[3] * (C[1] * C[8] - C[7] * C[2]) +
                  C[6] * (C[1] * C[5] - C[4] * C[2]));
}

TEST(Orthosim, Hs9KeepsTheCommonPartAndRaisesTheCriterion) {
  const std::vector<double> U = unrotated();
  std::vector<double> A = U;
  const int32_t istat = oth(A, 9, 3);
  EXPECT_EQ(istat, 0);
  expect_all_near(common_part(A, {}, 9, 3), common_part(U, {}, 9, 3), 1e-5, "A A'");
  // A rise of 0.5 in the logarithm means that the determinant has grown by a factor of at least
  // 1.6.
  EXPECT_GT(orthosim_criterion(A, 9, 3), orthosim_criterion(U, 9, 3) + 0.5);
  // Near varimax's simple structure: each variable's largest loading in the
  // factor of its group (V1-V3, V4-V6, V7-V9).
  for (int g = 0; g < 3; ++g) {
    int factor = -1;
    for (int i = 3 * g; i < 3 * g + 3; ++i) {
      int best = 0;
      for (int j = 1; j < 3; ++j)
        if (std::fabs(A[i + j * 9]) > std::fabs(A[i + best * 9])) best = j;
      // The group's first variable sets the factor and the other two must agree with it, so the
      // order in which the factors come out does not matter.
      if (factor < 0) factor = best;
      EXPECT_EQ(best, factor) << i;
    }
  }
}

TEST(Orthosim, EndsAtALocalMaximum) {
  // A small plane rotation of the result, either way in any pair of
  // factors, lowers ln det(B'B).
  std::vector<double> A = unrotated();
  // Only a converged result can be expected to lie at a maximum, so the test ends here otherwise.
  ASSERT_EQ(oth(A, 9, 3), 0);
  const double best = orthosim_criterion(A, 9, 3);
  for (int k = 0; k < 3; ++k)
    for (int l = k + 1; l < 3; ++l)
      for (double angle : {-0.01, 0.01}) {
        std::vector<double> R = A;
        for (int i = 0; i < 9; ++i) {
          // Both new columns are computed from A, not R, because column k of R is already changed
          // when column l is formed.
          R[i + k * 9] = std::cos(angle) * A[i + k * 9] + std::sin(angle) * A[i + l * 9];
          R[i + l * 9] = std::cos(angle) * A[i + l * 9] - std::sin(angle) * A[i + k * 9];
        }
        EXPECT_LT(orthosim_criterion(R, 9, 3), best) << k << " " << l << " " << angle;
      }
}

TEST(Orthosim, ZeroColumnIsSingular) {
  std::vector<double> A = unrotated();
  // A zero column makes det(B'B) zero, so the criterion has no finite starting value.
  for (int i = 0; i < 9; ++i) A[i + 2 * 9] = 0.0;
  const std::vector<double> before = A;
  EXPECT_EQ(oth(A, 9, 3), 3);
  // On this status the loadings must be left exactly as they were passed in.
  EXPECT_EQ(A, before);
}

TEST(Orthosim, ACriterionStillRisingAfter50IterationsGivesIstat50) {
  // Rows (-0.1, 0.8) and (0, -0.1): ln det(B'B) = 2 ln |det B| climbs by
  // steps too large to stop on for all 50 iterations.
  const std::vector<double> U = {-0.1, 0.0, 0.8, -0.1};
  std::vector<double> A = U;
  // Unlike the singular case, running out of iterations still hands back the rotated loadings,
  // which the next checks use.
  EXPECT_EQ(oth(A, 2, 2), 50);
  expect_all_near(common_part(A, {}, 2, 2), common_part(U, {}, 2, 2), 1e-5, "A A'");
  // The two-factor form of the criterion, as orthosim_criterion handles three factors only. B is
  // square, so det(B'B) is det(B) squared. For U, det B = 0.01 * 0.01 - 0.64 * 0 = 0.0001, which
  // gives about -18.4.
  auto criterion = [](const std::vector<double>& L) {
    const double det = L[0] * L[0] * L[3] * L[3] - L[2] * L[2] * L[1] * L[1];
    return 2.0 * std::log(std::fabs(det));
  };
  EXPECT_GT(criterion(A), criterion(U));
}

}  // namespace
