// Cholesky factorizations and the determinant routine DPPDET, against hand
// computations and LAPACK's dpotri.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lapack_reference.h"
#include "numerics/numerics.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Vec = std::vector<double>;
using test::ListingRun;

struct Det {
  double det = -1, logdet = -1;
  int info = -99;
};

Det dppdet(Run& run, const Vec& a, int n, const char* name, Vec* factor = nullptr) {
  Vec work(a.size());
  Det d;
  DPPDET(run, a.data(), n, name, work.data(), d.det, d.logdet, d.info);
  if (factor) *factor = work;
  return d;
}

Vec packed_diag(std::initializer_list<double> v) {
  Vec p;
  int i = 0;
  for (double x : v) {
    for (int j = 0; j < i; ++j) p.push_back(0.0);
    p.push_back(x);
    ++i;
  }
  return p;
}

TEST(Dppdet, IdentityOfOrderFive) {
  zav::Run run;
  Vec id(15);
  IDENTY(id.data(), 5);
  Vec factor;
  Det d = dppdet(run, id, 5, "SMPLCOVA", &factor);
  EXPECT_EQ(d.info, 0);
  EXPECT_EQ(d.logdet, 0.0);
  EXPECT_EQ(d.det, 1.0);
  EXPECT_EQ(factor, id);
}

TEST(Dppdet, NotPositiveDefiniteWarns) {
  ListingRun L;
  const Vec a = packed_diag({1, 0, 1});
  Det d = dppdet(L.run, a, 3, "SAMPLCOR");
  EXPECT_EQ(d.info, 2);
  EXPECT_EQ(d.det, 0.0);
  EXPECT_EQ(d.logdet, 0.0);
  EXPECT_EQ(a, packed_diag({1, 0, 1}));  // the input is unchanged
  EXPECT_EQ(L.lines(),
            (std::vector<std::string>{" *** WARNING *** MATRIX SAMPLCOR MAY NOT BE POSITIVE DEFINITE."}));
}

TEST(Dppdet, ExtremeDeterminants) {
  // ln(1e-300) and ln(1e80) as ln d1 + d2 ln 10 with d1 = 1 (exp of a
  // log-determinant near 184 carries its rounding times 184); the
  // determinant below exp(-174.65f) is floored there; 1e80 is returned as
  // such (the log-determinant holds for any decimal exponent).
  struct Case {
    Vec a;
    int n;
    double logdet, det, det_rel;
  } cases[] = {
      {packed_diag({1e-100, 1e-100, 1e-100}), 3, -690.7755278982138, 1.4140715552849063e-76, 1e-14},
      {packed_diag({1e40, 1e40}), 2, 184.20680743952369, 1e80, 1e-13},
      {packed_diag({1e200, 1e200}), 2, 400 * std::log(10.0), DBL_MAX, 0},
  };
  for (const Case& c : cases) {
    zav::Run run;
    Det d = dppdet(run, c.a, c.n, "SMPLCOVA");
    EXPECT_EQ(d.info, 0);
    EXPECT_NEAR(d.logdet, c.logdet, 1e-12);
    EXPECT_NEAR(d.det, c.det, c.det_rel * c.det);
  }
  zav::Run run;
  Vec none;
  Det e = dppdet(run, none, 0, "EMPTY");
  EXPECT_EQ(e.info, 0);
  EXPECT_EQ(e.det, 1.0);
  EXPECT_EQ(e.logdet, 0.0);
}

TEST(Dppdet, DeterminantPairLimits) {
  zav::Run run;
  // A decimal exponent of 600 still gives its log-determinant.
  Det d = dppdet(run, packed_diag({1e300, 1e300}), 2, "SMPLCOVA");
  EXPECT_EQ(d.info, 0);
  EXPECT_NEAR(d.logdet, 600 * std::log(10.0), 1e-10);
  EXPECT_EQ(d.det, DBL_MAX);
  // The mantissa overflows (2 * 1.7e308) or is not a number: info -1.
  for (const Vec& a : {packed_diag({2, 1.7e308}), packed_diag({NAN, 1})}) {
    Det u = dppdet(run, a, 2, "SMPLCOVA");
    EXPECT_EQ(u.info, -1);
    EXPECT_EQ(u.logdet, double(-174.65f));
    EXPECT_EQ(u.det, 0.0);
  }
}

TEST(Cholesky, FullFactorAndSolve) {
  double a[4] = {4, 2, 2, 3};  // [[4,2],[2,3]] column-major
  int info = -1;
  DPOFA(a, 2, 2, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(a[0], 2.0);
  EXPECT_EQ(a[2], 1.0);
  EXPECT_NEAR(a[3], std::sqrt(2.0), 1e-15);
  EXPECT_EQ(a[1], 2.0);  // the strict lower triangle is not touched
  double b[2] = {2, 1};
  DPOSL(a, 2, 2, b);
  EXPECT_NEAR(b[0], 0.5, 1e-15);
  EXPECT_NEAR(b[1], 0.0, 1e-15);
  // DPORI: R^-1 of R = [[2,1],[0,sqrt 2]] is [[1/2, -1/(2 sqrt 2)], [0, 1/sqrt 2]].
  DPORI(a, 2, 2);
  EXPECT_NEAR(a[0], 0.5, 1e-15);
  EXPECT_NEAR(a[2], -1 / (2 * std::sqrt(2.0)), 1e-15);
  EXPECT_NEAR(a[3], 1 / std::sqrt(2.0), 1e-15);
  double bad[4] = {1, 2, 2, 1};
  DPOFA(bad, 2, 2, info);
  EXPECT_EQ(info, 2);
}

TEST(Cholesky, PackedInverseMatchesDpotri) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = 6, lda = 8;
  std::vector<double> g(n * n);
  for (double& v : g) v = u(rng);
  Vec ap;
  std::vector<double> full(lda * n, 0.0);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) {
      double t = (i == j) ? 1.0 : 0.0;
      for (int k = 0; k < n; ++k) t += g[(i - 1) * n + k] * g[(j - 1) * n + k];
      ap.push_back(t);
      full[(j - 1) * lda + i - 1] = t;
    }
  // The same matrix through DPOFA: its upper triangle equals the packed factor.
  std::vector<double> f = full;
  int info = -1;
  DPOFA(f.data(), lda, n, info);
  ASSERT_EQ(info, 0);
  DPPFA(ap.data(), n, info);
  ASSERT_EQ(info, 0);
  int k = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) EXPECT_EQ(ap[k++], f[(j - 1) * lda + i - 1]);
  double det[2];
  DPPDI(ap.data(), n, det, 11);
  dpotrf_("U", &n, full.data(), &lda, &info);
  ASSERT_EQ(info, 0);
  double logdet = 0;
  for (int i = 0; i < n; ++i) logdet += 2 * std::log(full[i * lda + i]);
  dpotri_("U", &n, full.data(), &lda, &info);
  ASSERT_EQ(info, 0);
  EXPECT_GE(det[0], 1.0);
  EXPECT_LT(det[0], 10.0);
  EXPECT_NEAR(std::log(det[0]) + det[1] * std::log(10.0), logdet, 1e-12);
  k = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) EXPECT_NEAR(ap[k++], full[(j - 1) * lda + i - 1], 1e-12) << i << "," << j;
}

TEST(Cholesky, PackedFailureReportsTheMinor) {
  Vec a = packed_diag({1, 0, 1});
  int info = -1;
  DPPFA(a.data(), 3, info);
  EXPECT_EQ(info, 2);
  Vec none;
  DPPFA(none.data(), 0, info);
  EXPECT_EQ(info, 0);
}

}  // namespace
}  // namespace zav
