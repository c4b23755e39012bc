// EIGREL against hand-computed cases and LAPACK's dgeev.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

#include "lapack_reference.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

// Runs EIGREL on real matrices that need not be symmetric and checks its values, vectors and error
// codes. Matrices go from rows into column-major storage, then through a wrapper that supplies the
// scratch arrays and returns the outputs together. Real and imaginary parts of the values sit in
// two parallel arrays, and a complex pair shares two neighbouring columns of z, real part first,
// then imaginary part. Small cases compare by position, because the order of the values is part of
// what is checked. Random ones match dgeev without regard to order and test vectors by their
// residual.
struct Eig {
  Vec wr, wi, z;
  int ierr = -1;
};

// a: n x n column-major.
Eig eigrel(Vec a, int n, int matz) {
  Eig r;
  // The -7.0 fill marks entries EIGREL never wrote, so a test can tell an untouched output from a
  // computed zero.
  r.wr.assign(n, -7.0);
  r.wi.assign(n, -7.0);
  r.z.assign(std::size_t(n) * n, -7.0);
  std::vector<int> iv1(n);
  Vec fv1(n);
  EIGREL(n, n, a.data(), r.wr.data(), r.wi.data(), matz, r.z.data(), iv1.data(), fv1.data(), r.ierr);
  return r;
}

// Column-major from rows.
Vec from_rows(std::initializer_list<std::initializer_list<double>> rows) {
  const int n = int(rows.size());
  Vec a(std::size_t(n) * n);
  int i = 0;
  for (auto row : rows) {
    int j = 0;
    // Row i, column j lands at j * n + i, so the rows {1, 2}, {0, 3} are stored as 1, 0, 2, 3.
    for (double v : row) a[std::size_t(j++) * n + i] = v;
    ++i;
  }
  return a;
}

// The expected values add up to the trace, 4 + 3 + 5 = 12, and are neither ascending nor
// descending, so sorting the output would break this test.
TEST(Eigrel, SymmetricMatrixKeepsItsOrder) {
  Eig r = eigrel(from_rows({{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}), 3, 0);
  ASSERT_EQ(r.ierr, 0);
  // Roots of x^3 - 12x^2 + 42x - 43 (hand-expanded characteristic
  // polynomial), in the order the QR iteration leaves them.
  EXPECT_NEAR(r.wr[0], 6.669079088, 1e-9);
  EXPECT_NEAR(r.wr[1], 1.854897309, 1e-9);
  EXPECT_NEAR(r.wr[2], 3.476023603, 1e-9);
  EXPECT_EQ(r.wi, Vec(3, 0.0));
}

TEST(Eigrel, SmallCases) {
  // The characteristic polynomial is x^2 + 1, giving the pair +i, -i with the positive imaginary
  // part first.
  Eig rot = eigrel(from_rows({{0, -1}, {1, 0}}), 2, 0);
  EXPECT_EQ(rot.wr, (Vec{0, 0}));
  EXPECT_EQ(rot.wi, (Vec{1, -1}));

  Eig upper = eigrel(from_rows({{1, 2}, {0, 3}}), 2, 0);
  EXPECT_EQ(upper.wr, (Vec{1, 3}));
  // Both triangular matrices have the diagonal 1, 3, yet this one yields 3 before 1.
  Eig lower = eigrel(from_rows({{1, 0}, {2, 3}}), 2, 0);
  EXPECT_EQ(lower.wr, (Vec{3, 1}));

  Eig one = eigrel({-4.5}, 1, 1);
  EXPECT_EQ(one.ierr, 0);
  EXPECT_EQ(one.wr[0], -4.5);
  EXPECT_EQ(one.wi[0], 0.0);
  EXPECT_EQ(one.z[0], 1.0);

  Eig values = eigrel(from_rows({{2, 1}, {1, 2}}), 2, 0);
  EXPECT_EQ(values.z, Vec(4, -7.0));  // z untouched without vectors
}

TEST(Eigrel, DimensionAndNonFiniteErrors) {
  Vec a = from_rows({{1, 2}, {3, 4}});
  Vec wr(2, -7.0), wi(2, -7.0), z(4, -7.0), fv1(2);
  int iv1[2], ierr = 0;
  // A row dimension of 1 is below the order 2; the code is 10 * n = 20 and wr keeps its fill.
  EIGREL(1, 2, a.data(), wr.data(), wi.data(), 0, z.data(), iv1, fv1.data(), ierr);
  EXPECT_EQ(ierr, 20);
  EXPECT_EQ(wr, Vec(2, -7.0));
  for (double bad : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    for (int matz : {0, 1}) {
      // The bad entry sits at (2,2), and both the values-only and the vector path must turn every
      // value into NaN.
      Eig r = eigrel(from_rows({{1, 2, 0}, {0, bad, 1}, {1, 0, 3}}), 3, matz);
      EXPECT_EQ(r.ierr, 3);
      for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(std::isnan(r.wr[j]));
        EXPECT_TRUE(std::isnan(r.wi[j]));
      }
    }
  }
}

// A z = z Lambda for the real and complex vectors of EIGREL.
void expect_vectors(const Vec& a, const Eig& r, int n, double tol) {
  for (int j = 0; j < n; ++j) {
    if (r.wi[j] == 0.0) {
      for (int i = 0; i < n; ++i) {
        double az = 0;
        for (int k = 0; k < n; ++k) az += a[std::size_t(k) * n + i] * r.z[std::size_t(j) * n + k];
        EXPECT_NEAR(az, r.wr[j] * r.z[std::size_t(j) * n + i], tol);
      }
    } else if (r.wi[j] > 0.0) {
      const std::complex<double> lambda(r.wr[j], r.wi[j]);
      for (int i = 0; i < n; ++i) {
        std::complex<double> az = 0;
        for (int k = 0; k < n; ++k)
          az += a[std::size_t(k) * n + i] *
                std::complex<double>(r.z[std::size_t(j) * n + k], r.z[std::size_t(j + 1) * n + k]);
        const std::complex<double> zl =
            lambda * std::complex<double>(r.z[std::size_t(j) * n + i], r.z[std::size_t(j + 1) * n + i]);
        EXPECT_NEAR(std::abs(az - zl), 0.0, tol);
      }
    }
  }
}

TEST(Eigrel, RandomMatricesMatchDgeev) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 8;
  for (int t = 0; t < 20; ++t) {
    Vec a(n * n);
    for (double& v : a) v = u(rng);
    // For t = 1, 5, 9, 13 and 17, row 2 and column 5 (counted from 0) keep only their diagonal
    // entries, which are then eigenvalues themselves.
    if (t % 4 == 1)  // a few isolated rows and columns for BALANC
      for (int j = 0; j < n; ++j) {
        if (j != 2) a[std::size_t(j) * n + 2] = 0;
        if (j != 5) a[std::size_t(5) * n + j] = 0;
      }
    // dgeev overwrites its matrix, so it works on a copy and a stays intact for the EIGREL calls
    // and the residual check.
    Vec ref = a, wr(n), wi(n), work(8 * n);
    int lwork = 8 * n, info = 0, one = 1;
    double dummy = 0;
    // No vectors are requested, so the one-element dummy with leading dimension 1 can stand for
    // both vector arrays.
    dgeev_("N", "N", &n, ref.data(), &n, wr.data(), wi.data(), &dummy, &one, &dummy, &one, work.data(),
           &lwork, &info);
    ASSERT_EQ(info, 0);
    std::vector<std::complex<double>> expected;
    for (int j = 0; j < n; ++j) expected.emplace_back(wr[j], wi[j]);

    for (int matz : {0, 1}) {
      Eig r = eigrel(a, n, matz);
      ASSERT_EQ(r.ierr, 0);
      // The same multiset: each value matched to a distinct reference value.
      std::vector<bool> used(n, false);
      for (int j = 0; j < n; ++j) {
        const std::complex<double> v(r.wr[j], r.wi[j]);
        // Each computed value takes the nearest reference value still unused. Without the used
        // flags, two computed values could both match one reference value and hide a missing one.
        int best = -1;
        for (int k = 0; k < n; ++k)
          if (!used[k] && (best < 0 || std::abs(expected[k] - v) < std::abs(expected[best] - v))) best = k;
        used[best] = true;
        EXPECT_LT(std::abs(expected[best] - v), 1e-10) << "t=" << t << " j=" << j;
        // A pair comes positive imaginary part first.
        if (r.wi[j] > 0) {
          EXPECT_EQ(r.wr[j + 1], r.wr[j]);
          EXPECT_EQ(r.wi[j + 1], -r.wi[j]);
        }
      }
      // Only the matz = 1 run fills z; after matz = 0 it would still hold the -7.0 fill.
      if (matz) expect_vectors(a, r, n, 1e-10);
    }
  }
}

}  // namespace
}  // namespace zav
