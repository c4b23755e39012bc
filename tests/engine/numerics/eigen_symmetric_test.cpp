// EIGSYM against hand-computed cases and LAPACK's dsyev.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "lapack_reference.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

// Runs EIGSYM on symmetric matrices held as a packed lower triangle, row by row, and checks values
// in descending order with their vectors in the columns of z. A wrapper prefills the outputs and
// supplies the scratch arrays, so most tests just state a matrix and its expected result. Hand
// cases fix signs, the order of ties and error codes. Random cases compare with dsyev and also
// test the residual and the orthonormality of the vectors, with a full copy of each matrix kept
// for the products.
struct Eig {
  Vec w, z;
  int ierr = -1;
};

// nm is the row dimension of z, and 0 stands for nm = n. The packed length passed on is the size
// of a, so a must hold n(n+1)/2 entries for a normal run.
Eig eigsym(Vec a, int n, int matz, int nm = 0) {
  if (nm == 0) nm = n;
  Eig r;
  r.w.assign(n, -7.0);
  r.z.assign(std::size_t(nm) * n, -7.0);
  Vec fv1(n), fv2(n);
  EIGSYM(nm, n, int(a.size()), a.data(), r.w.data(), matz, r.z.data(), fv1.data(), fv2.data(), r.ierr);
  return r;
}

TEST(Eigsym, TwoByTwoSigns) {
  // The packed 2, 1, 2 is [[2,1],[1,2]], with values 3 and 1. An eigenvector is only determined up
  // to sign, so the checks below pin the signs EIGSYM returns as well.
  Eig r = eigsym({2, 1, 2}, 2, 1);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.w[0], 3.0, 1e-15);
  EXPECT_NEAR(r.w[1], 1.0, 1e-15);
  const double h = 0.7071067811865476;
  EXPECT_NEAR(r.z[0], h, 1e-15);
  EXPECT_NEAR(r.z[1], h, 1e-15);
  EXPECT_NEAR(r.z[2], -h, 1e-15);
  EXPECT_NEAR(r.z[3], h, 1e-15);
  EXPECT_GT(r.z[0], 0);
  EXPECT_LT(r.z[2], 0);
}

TEST(Eigsym, DiagonalAndZeroMatrices) {
  // Packed by rows this is diag(1, 3, 2); the vectors must be reordered along with the values.
  Eig r = eigsym({1, 0, 3, 0, 0, 2}, 3, 1);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_EQ(r.w, (Vec{3, 2, 1}));
  // Columns e2, e3, e1.
  EXPECT_EQ(r.z, (Vec{0, 1, 0, 0, 0, 1, 1, 0, 0}));

  // With all values equal any orthonormal basis would be valid; the expected one is e3, e2, e1.
  Eig zero = eigsym(Vec(6, 0.0), 3, 1);
  EXPECT_EQ(zero.w, (Vec{0, 0, 0}));
  EXPECT_EQ(zero.z, (Vec{0, 0, 1, 0, 1, 0, 1, 0, 0}));

  Eig one = eigsym({-2.5}, 1, 1);
  EXPECT_EQ(one.w[0], -2.5);
  EXPECT_EQ(one.z[0], 1.0);
  EXPECT_EQ(one.ierr, 0);
}

TEST(Eigsym, ValuesOnlyLeavesZ) {
  Eig r = eigsym({2, 1, 2}, 2, 0);
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.w[0], 3.0, 1e-15);
  EXPECT_NEAR(r.w[1], 1.0, 1e-15);
  for (double v : r.z) EXPECT_EQ(v, -7.0);
}

TEST(Eigsym, DimensionErrorsWriteNothing) {
  Vec a = {2, 1, 2, 0, 0, 1};
  Vec w(3, -7.0), z(9, -7.0), fv1(3), fv2(3);
  int ierr = 0;
  // Order 3 needs a row dimension of at least 3 and 3 * 4 / 2 = 6 packed entries. Passing 2 rows
  // gives 10 * 3 = 30, and passing 5 entries gives 20 * 3 = 60.
  EIGSYM(2, 3, 6, a.data(), w.data(), 1, z.data(), fv1.data(), fv2.data(), ierr);
  EXPECT_EQ(ierr, 30);
  EIGSYM(3, 3, 5, a.data(), w.data(), 1, z.data(), fv1.data(), fv2.data(), ierr);
  EXPECT_EQ(ierr, 60);
  EXPECT_EQ(a, (Vec{2, 1, 2, 0, 0, 1}));
  EXPECT_EQ(w, Vec(3, -7.0));
  EXPECT_EQ(z, Vec(9, -7.0));
}

TEST(Eigsym, NonFiniteInputReturnsAtOnce) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    for (int matz : {0, 1}) {
      // The bad entry is the off-diagonal (2,1).
      Eig r = eigsym({1, bad, 2, 0, 0, 3}, 3, matz);
      EXPECT_EQ(r.ierr, 1);
      for (double v : r.w) EXPECT_TRUE(std::isnan(v));
    }
  }
}

TEST(Eigsym, RandomMatricesMatchDsyev) {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> order(2, 12);
  for (int t = 0; t < 30; ++t) {
    const int n = order(rng);
    Vec packed, full(n * n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        double v = u(rng);
        if (t % 5 == 0 && i != j && (i + j) % 3 == 0) v = 0;  // some sparsity
        packed.push_back(v);
        // Filling both triangles lets the residual check below read whole rows of the matrix.
        full[(j - 1) * n + i - 1] = full[(i - 1) * n + j - 1] = v;
      }
    Vec ref = full, wref(n);
    int lwork = 3 * n * n, info = 0;
    Vec work(lwork);
    dsyev_("N", "L", &n, ref.data(), &n, wref.data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
    // dsyev returns its values ascending, so they are reversed to line up with EIGSYM's descending
    // order.
    std::reverse(wref.begin(), wref.end());

    Eig r = eigsym(packed, n, 1);
    ASSERT_EQ(r.ierr, 0);
    // The values are sorted, so the largest magnitude is at one of the two ends; tolerances on
    // values and residuals scale with it.
    const double scale = std::max(std::fabs(wref.front()), std::fabs(wref.back()));
    for (int j = 0; j < n; ++j) {
      EXPECT_NEAR(r.w[j], wref[j], 1e-12 * scale) << "t=" << t << " j=" << j;
      if (j > 0) {
        EXPECT_GE(r.w[j - 1], r.w[j]);
      }
    }
    // A z = z diag(w) and z'z = I.
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        double az = 0;
        for (int k = 0; k < n; ++k) az += full[k * n + i] * r.z[j * n + k];
        EXPECT_NEAR(az, r.w[j] * r.z[j * n + i], 1e-12 * scale);
      }
      // Dot products are symmetric, so k <= j covers each pair of columns once, and k = j checks
      // unit length.
      for (int k = 0; k <= j; ++k) {
        double dot = 0;
        for (int i = 0; i < n; ++i) dot += r.z[j * n + i] * r.z[k * n + i];
        EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-13);
      }
    }
    // The values-only path gives the same values.
    Eig v = eigsym(packed, n, 0);
    ASSERT_EQ(v.ierr, 0);
    for (int j = 0; j < n; ++j) EXPECT_NEAR(v.w[j], wref[j], 1e-12 * scale);
  }
}

TEST(Eigsym, RowDimensionAboveOrder) {
  Eig r = eigsym({2, 1, 2}, 2, 1, 4);
  ASSERT_EQ(r.ierr, 0);
  EXPECT_EQ(r.z[2], -7.0);  // rows 3 and 4 of each column are not touched
  EXPECT_EQ(r.z[3], -7.0);
  // With four rows per column, the second vector starts at index 4 rather than 2.
  EXPECT_NEAR(r.z[4], -0.7071067811865476, 1e-15);
}

TEST(Eigsym, HelperFunctions) {
  EXPECT_EQ(EPSLON(1.0), 2.220446049250313e-16);
  // The spacing scales with the magnitude of the argument, so the sign of -4 drops out.
  EXPECT_EQ(EPSLON(-4.0), 4 * 2.220446049250313e-16);
  EXPECT_NEAR(PYTHAG(3, 4), 5.0, 1e-15);
  EXPECT_EQ(PYTHAG(0, 0), 0.0);
  // Squaring 1e300 directly would overflow a double, so this fails for a plain sqrt(a*a + b*b).
  EXPECT_NEAR(PYTHAG(1e300, 1e300), std::sqrt(2.0) * 1e300, 1e285);
  EXPECT_TRUE(std::isnan(PYTHAG(std::numeric_limits<double>::quiet_NaN(), 1)));
}

}  // namespace
}  // namespace zav
