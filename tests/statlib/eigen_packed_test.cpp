// The packed eigen chain (XRSM, XESTM, XESM, XEVTS, XBTS, XEVSM) on closed
// forms and on hs9.dat's correlations against the reference case's
// eigenvalues (R's eigen(cor(X))$values, hs9.efa3.fit.csv).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "statlib_fixtures.h"
#include "zavstat.h"

namespace {

// Result of one XESM and XEVSM pass: W holds the n eigenvalues and Z the n x n vectors,
// column-major, so the vector of W[j] starts at Z[j * n].
struct Decomposition {
  std::vector<double> W, Z;
  // Start at a value the tests never expect, so a status of 0 shows that the routine wrote it.
  int32_t ierr_values = -99, ierr_vectors = -99;
};

// XESM then XEVSM for all N eigenvalues.
Decomposition decompose(const std::vector<double>& packed, int32_t n) {
  // D, E, E2, AW and IND carry the reduced problem from XESM to XEVSM, so both calls must share
  // these buffers and run in this order.
  std::vector<double> D(n), E(n), E2(n), AW(packed.size()), RV1(n), RV2(n), RV3(n), RV4(n), RV6(n);
  std::vector<int32_t> IND(n);
  Decomposition r;
  r.W.resize(n);
  // The 7.0 fill makes an element that XEVSM leaves unwritten fail the unit length and zero
  // checks.
  r.Z.assign(n * n, 7.0);
  XESM(packed.data(), &n, D.data(), E.data(), E2.data(), r.W.data(), AW.data(), IND.data(), &r.ierr_values,
       RV1.data());
  XEVSM(AW.data(), &n, D.data(), E.data(), E2.data(), r.W.data(), IND.data(), &r.ierr_vectors, RV1.data(),
        RV2.data(), RV3.data(), RV4.data(), RV6.data(), r.Z.data(), &n, &n);
  return r;
}

// Element (i, j) of a symmetric matrix whose lower triangle is packed by rows. Row i starts at i(i
// + 1)/2, so (2, 1) is at 3 + 1 = 4; (1, 2) swaps the indices and reads the same place.
double element(const std::vector<double>& packed, int i, int j) {
  return i >= j ? packed[i * (i + 1) / 2 + j] : packed[j * (j + 1) / 2 + i];
}

// Unit, mutually orthogonal vectors with A z = w z.
void expect_eigenpairs(const std::vector<double>& A, const Decomposition& r, int n, double tol) {
  for (int j = 0; j < n; ++j) {
    // k stops at j because the dot product is symmetric; k = j tests the length, smaller k the
    // orthogonality.
    for (int k = 0; k <= j; ++k) {
      double dot = 0.0;
      for (int i = 0; i < n; ++i) dot += r.Z[i + j * n] * r.Z[i + k * n];
      EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, tol) << j << " " << k;
    }
    for (int i = 0; i < n; ++i) {
      double az = 0.0;
      // The product uses the original packed matrix, so an error in the reduction or in the back
      // transformation shows up here as well.
      for (int k = 0; k < n; ++k) az += element(A, i, k) * r.Z[k + j * n];
      EXPECT_NEAR(az, r.W[j] * r.Z[i + j * n], tol) << i << " " << j;
    }
  }
}

TEST(EigenPacked, DiagonalMatrixGivesItsDiagonalDescending) {
  // Packed by rows this is diag(3, 1, 2), deliberately out of order: the 2 belongs to the third
  // variable, so the second vector has its 1 in the third place.
  const std::vector<double> A = {3, 0, 1, 0, 0, 2};
  const Decomposition r = decompose(A, 3);
  EXPECT_EQ(r.ierr_values, 0);
  EXPECT_EQ(r.ierr_vectors, 0);
  EXPECT_EQ(r.W, (std::vector<double>{3, 2, 1}));
  // Unit vectors, the off elements exactly zero.
  const std::vector<double> expected = {1, 0, 0, 0, 0, 1, 0, 1, 0};
  // An eigenvector's sign is arbitrary, hence the absolute value.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(std::fabs(r.Z[k]), expected[k]) << k;
}

TEST(EigenPacked, ReductionOfADiagonalMatrixHasNoSubdiagonal) {
  // The off-diagonal elements 1e-17 and -1e-17 lie below double precision relative to the
  // diagonal, and the reduction has to treat them as exact zeros.
  const std::vector<double> A = {3, 1e-17, 1, 0, -1e-17, 2};
  // nv is the packed length, 3 * 4 / 2 = 6.
  int32_t n = 3, nv = 6;
  std::vector<double> D(3), E(3, 9.0), E2(3, 9.0), AW(6);
  XRSM(&n, &nv, A.data(), D.data(), E.data(), E2.data(), AW.data());
  EXPECT_EQ(E, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(E2, (std::vector<double>{0, 0, 0}));
  // The diagonal keeps the order of the variables; sorting is not part of the reduction.
  EXPECT_EQ(D, (std::vector<double>{3, 1, 2}));
}

TEST(EigenPacked, OrderOne) {
  const Decomposition r = decompose({4.5}, 1);
  EXPECT_EQ(r.W[0], 4.5);
  // Compared without fabs: for order one the vector is expected to be +1 itself.
  EXPECT_EQ(r.Z[0], 1.0);
}

TEST(EigenPacked, EqualEigenvaluesGetOrthogonalVectors) {
  // Correlations 0.5 among three variables: eigenvalues 2, 0.5, 0.5.
  const std::vector<double> A = {1, 0.5, 1, 0.5, 0.5, 1};
  const Decomposition r = decompose(A, 3);
  EXPECT_NEAR(r.W[0], 2.0, 1e-12);
  EXPECT_NEAR(r.W[1], 0.5, 1e-12);
  EXPECT_NEAR(r.W[2], 0.5, 1e-12);
  // Any orthonormal pair in the plane of the double eigenvalue 0.5 is a valid answer, so the
  // vectors are tested by their properties and not against fixed numbers.
  expect_eigenpairs(A, r, 3, 1e-12);
  // Only the vector of the simple eigenvalue 2 is determined up to sign: (1, 1, 1)/sqrt(3).
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(r.Z[i]), 1 / std::sqrt(3.0), 1e-12);
}

TEST(EigenPacked, Hs9Correlations) {
  const std::vector<double> R = statlib_test::hs9_correlations();
  const Decomposition r = decompose(R, 9);
  EXPECT_EQ(r.ierr_values, 0);
  EXPECT_EQ(r.ierr_vectors, 0);
  // In descending order, as W is; they add up to 9, the trace of a 9 x 9 correlation matrix.
  const double eigen[9] = {3.21634418143771,  1.63871322152606,  1.36515934778625,
                           0.698918451883795, 0.584347528428503, 0.499687195225767,
                           0.47310205940543,  0.286002361234472, 0.237725653072024};  // hs9.efa3.fit.csv
  for (int j = 0; j < 9; ++j) EXPECT_NEAR(r.W[j], eigen[j], 1e-10) << j;
  expect_eigenpairs(R, r, 9, 1e-10);
}

TEST(EigenPacked, SomeVectorsOnly) {
  // The two largest of a 4 x 4 matrix through XEVTS and XBTS directly.
  const std::vector<double> A = {4, 1, 3, 0.5, 0.2, 2, 0.1, 0.3, 0.4, 1};
  // nm is the row count of Z and m the number of vectors wanted, so Z needs 4 * 2 = 8 elements.
  int32_t n = 4, m = 2, nm = 4;
  std::vector<double> D(4), E(4), E2(4), AW(10), W(4), RV1(4), RV2(4), RV3(4), RV4(4), RV6(4), Z(8);
  std::vector<int32_t> IND(4);
  int32_t ierr = -1;
  XESM(A.data(), &n, D.data(), E.data(), E2.data(), W.data(), AW.data(), IND.data(), &ierr, RV1.data());
  // XESM has put all four values in W in descending order, so taking the first m = 2 gives the
  // largest ones.
  XEVTS(&nm, &n, D.data(), E.data(), E2.data(), &m, W.data(), IND.data(), Z.data(), &ierr, RV1.data(),
        RV2.data(), RV3.data(), RV4.data(), RV6.data());
  EXPECT_EQ(ierr, 0);
  int32_t nv = 10;
  // XEVTS leaves vectors of the tridiagonal matrix. XBTS turns them into vectors of A with the
  // transformations kept in AW; without it the check against A below would fail.
  XBTS(&nm, &n, &nv, AW.data(), &m, Z.data());
  double trace = 0;
  // W still holds all four eigenvalues, so their sum must be the trace of A although only two
  // vectors were computed.
  for (double w : W) trace += w;
  EXPECT_NEAR(trace, 4 + 3 + 2 + 1, 1e-12);
  EXPECT_GT(W[0], W[1]);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i) {
      double az = 0.0;
      for (int k = 0; k < 4; ++k) az += element(A, i, k) * Z[k + j * 4];
      EXPECT_NEAR(az, W[j] * Z[i + j * 4], 1e-12);
    }
}

TEST(EigenPacked, AValueOfNoEigenvectorIsReportedAndItsVectorZero) {
  // [[0, 1], [1, 0]] has the eigenvalues 1 and -1. For 1 inverse iteration
  // finds (1, 1)/sqrt(2); 100 is no eigenvalue: (T - 100 I)^-1 shrinks every
  // vector by at least 99, so the iteration never grows to unit size and
  // gives up after 5 steps.
  int32_t n = 2, m = 2, nm = 2;
  // E[1] couples the first and second rows and E2 holds the squares. W is set by hand because XESM
  // would never return 100.
  const std::vector<double> D = {0, 0}, E = {0, 1}, E2 = {0, 1}, W = {1, 100};
  const std::vector<int32_t> IND = {1, 1};
  std::vector<double> Z(4, 7.0), RV1(2), RV2(2), RV3(2), RV4(2), RV6(2);
  int32_t ierr = 99;
  XEVTS(&nm, &n, D.data(), E.data(), E2.data(), &m, W.data(), IND.data(), Z.data(), &ierr, RV1.data(),
        RV2.data(), RV3.data(), RV4.data(), RV6.data());
  // The negative status gives the position of the value that failed, here the second.
  EXPECT_EQ(ierr, -2);
  EXPECT_NEAR(std::fabs(Z[0]), std::sqrt(0.5), 1e-12);
  // Compared with Z[0] including its sign: both elements must agree in sign, since (1, -1) belongs
  // to the eigenvalue -1.
  EXPECT_NEAR(Z[1], Z[0], 1e-12);
  // Zeros must replace the 7.0 fill, so a failed vector cannot be taken for a result.
  EXPECT_EQ(Z[2], 0.0);
  EXPECT_EQ(Z[3], 0.0);
}

}  // namespace
