// DQRDC, DQRSL and DSVDC against closed forms, a hand-solved regression and
// LAPACK's dgesvd.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "lapack_reference.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

// Orthogonal columns make the answer exact by hand: the singular values are the column norms,
// already in descending order, and V is the identity up to sign.
TEST(Dsvdc, OrthogonalColumns) {
  // Columns (1,2,2), norm 3, and (2,-2,1)*(2/3), orthogonal to it, norm 2.
  const double c2[3] = {2 * 2.0 / 3, -2 * 2.0 / 3, 1 * 2.0 / 3};
  Vec x = {1, 2, 2, c2[0], c2[1], c2[2]};
  // The -7.0 fill marks each output, so an array the routine should not write can be told from one
  // it set to zero.
  Vec s(3, -7.0), e(2, -7.0), u(9, -7.0), v(4, -7.0), work(3);
  int info = -1;
  // The tens digit of job selects the left vectors and the units digit the right ones, so 1 asks
  // for V alone.
  DSVDC(x.data(), 3, 3, 2, s.data(), e.data(), u.data(), 3, v.data(), 2, work.data(), 1, info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(s[0], 3.0, 1e-15);
  EXPECT_NEAR(s[1], 2.0, 1e-15);
  EXPECT_EQ(e[0], 0.0);
  EXPECT_EQ(e[1], 0.0);
  // Right vectors: the unit vectors up to sign.
  EXPECT_NEAR(std::fabs(v[0]), 1.0, 1e-15);
  EXPECT_NEAR(v[1], 0.0, 1e-15);
  EXPECT_NEAR(v[2], 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(v[3]), 1.0, 1e-15);
  EXPECT_EQ(u, Vec(9, -7.0));  // job 1 leaves u untouched
}

struct Svd {
  Vec s, e, u, v;
  int info = -1;
};

// Takes x by value because DSVDC destroys its input, while the caller reuses the same matrix for
// every job and for the reconstruction.
Svd dsvdc(Vec x, int n, int p, int job) {
  Svd r;
  // DSVDC can use min(n + 1, p) entries of s, one more than the number of singular values when n <
  // p.
  r.s.assign(std::min(n + 1, p), 0.0);
  r.e.assign(p, 0.0);
  r.u.assign(std::size_t(n) * n, 0.0);
  r.v.assign(std::size_t(p) * p, 0.0);
  Vec work(n);
  DSVDC(x.data(), n, n, p, r.s.data(), r.e.data(), r.u.data(), n, r.v.data(), p, work.data(), job, r.info);
  return r;
}

TEST(Dsvdc, RandomMatricesMatchDgesvd) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uni(-1, 1);
  const int n = 6, p = 4;
  for (int t = 0; t < 10; ++t) {
    Vec x(n * p);
    for (double& v : x) v = uni(rng);
    // dgesvd overwrites its matrix too, so it gets the copy a and x stays intact.
    Vec a = x, sref(p), uref(n * n), vtref(p * p), work(200);
    int lwork = 200, info = 0;
    dgesvd_("A", "A", &n, &p, a.data(), &n, sref.data(), uref.data(), &n, vtref.data(), &p, work.data(),
            &lwork, &info);
    ASSERT_EQ(info, 0);
    // Job 11 asks for all n left vectors and V, 21 for only the first min(n, p) left vectors and
    // V, 10 for all left vectors without V.
    for (int job : {11, 21, 10}) {
      Svd r = dsvdc(x, n, p, job);
      ASSERT_EQ(r.info, 0);
      for (int k = 0; k < p; ++k) EXPECT_NEAR(r.s[k], sref[k], 1e-12) << job;
      if (job != 10) {
        // X = U S V' from the first p columns of U.
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < p; ++j) {
            double sum = 0;
            // Storage is by columns: r.u[k * n + i] is U(i,k) and r.v[k * p + j] is V(j,k), V
            // itself and not the transpose that dgesvd returns.
            for (int k = 0; k < p; ++k) sum += r.u[k * n + i] * r.s[k] * r.v[k * p + j];
            EXPECT_NEAR(sum, x[j * n + i], 1e-12);
          }
      } else {
        // The first p left vectors equal dgesvd's up to sign (distinct values).
        for (int k = 0; k < p; ++k) {
          // Without V there is no product to rebuild, so the vectors are compared directly; unit
          // vectors equal up to sign have a dot product of 1 or -1.
          double dot = 0;
          for (int i = 0; i < n; ++i) dot += r.u[k * n + i] * uref[k * n + i];
          EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12);
        }
        // All n left vectors are orthonormal.
        for (int a1 = 0; a1 < n; ++a1)
          for (int b1 = 0; b1 <= a1; ++b1) {
            // The last n - p = 2 vectors may be any orthonormal basis of the remaining space, so
            // they are tested for orthonormality and not against dgesvd.
            double dot = 0;
            for (int i = 0; i < n; ++i) dot += r.u[a1 * n + i] * r.u[b1 * n + i];
            EXPECT_NEAR(dot, a1 == b1 ? 1.0 : 0.0, 1e-13);
          }
      }
    }
  }
}

TEST(Dqrdc, UpperTriangularInputUpToRowSigns) {
  const int n = 3, p = 3;
  Vec x = {2, 0, 0, 1, -3, 0, 4, 5, 6};  // columns of an upper triangle
  const Vec r0 = x;
  Vec qraux(p), work(p);
  std::vector<int> jpvt(p, 0);
  DQRDC(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 0);
  for (int i = 1; i <= n; ++i) {
    // R is unique only up to the sign of each row; the nonzero diagonal 2, -3, 6 makes this
    // division valid and fixes the sign for the rest of the row.
    const double sign = x[(i - 1) * n + i - 1] / r0[(i - 1) * n + i - 1];
    EXPECT_NEAR(std::fabs(sign), 1.0, 1e-15);
    // Starts at the diagonal because the entries below it hold the Householder vectors, not zeros
    // of R.
    for (int j = i; j <= p; ++j) EXPECT_NEAR(x[(j - 1) * n + i - 1], sign * r0[(j - 1) * n + i - 1], 1e-14);
  }
}

TEST(Dqrsl, RegressionAndQy) {
  // y = 1 + 2t at t = 0..4 plus residuals (0.1, -0.2, 0, 0.2, -0.1), which
  // are orthogonal to (1, t): the least-squares coefficients are (1, 2).
  const int n = 5, p = 2;
  Vec x(n * p), y(n);
  const double e[5] = {0.1, -0.2, 0.0, 0.2, -0.1};
  for (int i = 0; i < n; ++i) {
    x[i] = 1;
    x[n + i] = i;
    y[i] = 1 + 2 * i + e[i];
  }
  const Vec x0 = x;
  Vec qraux(p), work(p);
  std::vector<int> jpvt(p, 0);
  DQRDC(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 0);
  Vec qy(n, -7), qty(n, -7), b(p, -7), rsd(n, -7), xb(n, -7);
  int info = -1;
  // Job 111 requests b, rsd and xb; each needs Q'y, so qty is filled as well, while qy must keep
  // its -7 fill.
  DQRSL(x.data(), n, n, p, qraux.data(), y.data(), qy.data(), qty.data(), b.data(), rsd.data(), xb.data(),
        111, info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(b[0], 1.0, 1e-14);
  EXPECT_NEAR(b[1], 2.0, 1e-14);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(rsd[i], e[i], 1e-14);
    EXPECT_NEAR(xb[i], 1 + 2 * i, 1e-13);
  }
  EXPECT_EQ(qy, Vec(n, -7));

  // Job 10000: Q y alone; Q'(Q y) gives y back.
  Vec q2(n, -7), t2(n, -7), b2(p, -7), r2(n, -7), x2(n, -7);
  DQRSL(x.data(), n, n, p, qraux.data(), y.data(), q2.data(), t2.data(), b2.data(), r2.data(), x2.data(),
        10000, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(t2, Vec(n, -7));
  EXPECT_EQ(b2, Vec(p, -7));
  EXPECT_EQ(r2, Vec(n, -7));
  EXPECT_EQ(x2, Vec(n, -7));
  Vec back(n);
  // Job 1000 computes Q'y alone, written to back; the outputs it does not request are passed as
  // null.
  DQRSL(x.data(), n, n, p, qraux.data(), q2.data(), nullptr, back.data(), nullptr, nullptr, nullptr, 1000,
        info);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], y[i], 1e-13);
  // Q y is the product with the orthogonal factor: its length is y's.
  double ly = 0, lq = 0;
  for (int i = 0; i < n; ++i) {
    ly += y[i] * y[i];
    lq += q2[i] * q2[i];
  }
  EXPECT_NEAR(lq, ly, 1e-12);
}

TEST(Dqrsl, ZeroDiagonalOfRStopsTheCoefficients) {
  const int n = 3, p = 2;
  Vec x = {1, 1, 1, 0, 0, 0};  // second column zero: R(2,2) = 0
  Vec qraux(p), work(p);
  std::vector<int> jpvt(p, 0);
  DQRDC(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 0);
  const Vec y = {1, 2, 3};
  Vec qty(n), b(p, -7);
  int info = -1;
  // Solving for b divides by the diagonal of R, so info reports the 1-based index of the zero
  // entry, here 2.
  DQRSL(x.data(), n, n, p, qraux.data(), y.data(), nullptr, qty.data(), b.data(), nullptr, nullptr, 100,
        info);
  EXPECT_EQ(info, 2);
}

TEST(Dqrdc, PivotingOrdersByNorm) {
  const int n = 4, p = 3;
  Vec x = {1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 2, 0};
  Vec qraux(p), work(p);
  // Zero entries leave every column free to move; on return jpvt[k] is the 1-based original index
  // of the column now in place k.
  std::vector<int> jpvt = {0, 0, 0};
  DQRDC(x.data(), n, n, p, qraux.data(), jpvt.data(), work.data(), 1);
  // The column norms are 1, 3 and 2, so the order is 2, 3, 1, and since the columns are
  // orthogonal, the diagonal of R keeps the sizes 3, 2, 1.
  EXPECT_EQ(jpvt, (std::vector<int>{2, 3, 1}));
  EXPECT_NEAR(std::fabs(x[0]), 3.0, 1e-15);
  EXPECT_NEAR(std::fabs(x[n + 1]), 2.0, 1e-15);
  EXPECT_NEAR(std::fabs(x[2 * n + 2]), 1.0, 1e-15);
}

}  // namespace
}  // namespace zav
