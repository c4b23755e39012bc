// Sweep inversion (INVSYM, PVTSYM), Gauss-Jordan inversion (INVSQM) and the
// square-root inverse (INVERT): hand-computed cases, the printed warnings,
// and LAPACK's dpotri and dgesv as references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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

double el(const Vec& s, int i, int j) { return s[IDSYMM(i, j) - 1]; }

std::mt19937 rng(11);
double uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng); }

// A random symmetric positive definite matrix of order n, packed: G'G + nI.
Vec random_spd(int n) {
  std::vector<double> g(std::size_t(n) * n);
  for (double& v : g) v = uniform();
  Vec s;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double t = (i == j) ? n : 0.0;
      for (int k = 1; k <= n; ++k) t += g[(i - 1) * n + k - 1] * g[(j - 1) * n + k - 1];
      s.push_back(t);
    }
  return s;
}

struct Sweep {
  int code = -1, nleft = 0;
  double logdet = 0, det = 0;
  bool neg = false, posdef = true;
};

Sweep invsym(Run& run, Vec& a, float tol, int iter, const char* tag, std::vector<int>* ipv_out = nullptr) {
  const int n = int(std::lround((std::sqrt(8.0 * a.size() + 1) - 1) / 2));
  std::vector<int> ipv(n);
  Vec w(n), d(n);
  Sweep r;
  INVSYM(run, n, a.data(), {ipv.data(), w.data(), d.data()}, tol, iter, tag, r.logdet, r.det, r.code);
  if (ipv_out) *ipv_out = ipv;
  return r;
}

TEST(Invsym, SingularOnesMatrixWarnsWithTolerance) {
  ListingRun L;
  Vec a = {1, 1, 1};
  std::vector<int> ipv;
  Sweep r = invsym(L.run, a, 1.0E-6f, -1, "HESSIAN ", &ipv);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(a, (Vec{1, -1, 0}));
  EXPECT_EQ(r.det, 1.0);
  EXPECT_EQ(ipv, (std::vector<int>{0, 1}));
  const std::vector<std::string> expected = {"", " *** WARNING *** MATRIX HESSIAN  MAY BE SINGULAR.",
                                             std::string(17, ' ') + "TOLERANCE =   0.100000D-05"};
  EXPECT_EQ(L.lines(), expected);
}

TEST(Invsym, IndefiniteInsideAnIteration) {
  ListingRun L;
  Vec a = {2, 0, -3};
  Sweep r = invsym(L.run, a, 1.0E-6f, 3, "SAMPLCOV");
  EXPECT_EQ(r.code, 2);
  EXPECT_NEAR(r.det, -6.0, 1e-14);
  EXPECT_NEAR(r.logdet, std::log(6.0), 1e-15);
  EXPECT_EQ(a[0], 0.5);
  EXPECT_EQ(a[1], 0.0);
  EXPECT_NEAR(a[2], -1.0 / 3.0, 1e-16);
  const std::vector<std::string> expected = {
      "", " *** WARNING *** IN ITERATION #  3, MATRIX SAMPLCOV MAY NOT BE POS. DEFINITE."};
  EXPECT_EQ(L.lines(), expected);
}

TEST(Invsym, OtherWarningForms) {
  ListingRun L;
  Vec a = {1, 1, 1};
  invsym(L.run, a, 1.0E-6f, 12, "WEIGHT");
  Vec b = {-1};
  invsym(L.run, b, 1.0E-6f, -1, "SIGMA");
  const std::vector<std::string> expected = {
      "", " *** WARNING *** IN ITERATION # 12, MATRIX WEIGHT   MAY BE SINGULAR.",
      std::string(17, ' ') + "TOLERANCE =   0.100000D-05", "",
      " *** WARNING *** MATRIX SIGMA    MAY NOT BE POSITIVE DEFINITE."};
  EXPECT_EQ(L.lines(), expected);
}

TEST(Invsym, WarningsPassTheGate) {
  ListingRun L;
  for (int k = 0; k < 7; ++k) {
    Vec a = {1, 1, 1};
    invsym(L.run, a, 1.0E-6f, -1, "HESSIAN ");
  }
  int warnings = 0;
  for (const std::string& line : L.lines())
    if (line.find("MAY BE SINGULAR") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 5);
}

TEST(Invsym, IdentityEmptyAndDeterminantCap) {
  zav::Run run;
  Vec id(10);
  IDENTY(id.data(), 4);
  Vec a = id;
  Sweep r = invsym(run, a, 1.0E-6f, -1, "I");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.det, 1.0);
  EXPECT_EQ(r.logdet, 0.0);
  EXPECT_EQ(a, id);

  Vec none;
  Sweep e;
  INVSYM(run, 0, none.data(), {nullptr, nullptr, nullptr}, 1.0E-6f, -1, "EMPTY", e.logdet, e.det, e.code);
  EXPECT_EQ(e.code, 0);
  EXPECT_EQ(e.det, 1.0);
  EXPECT_EQ(e.logdet, 0.0);

  // diag(1e40, 1e40, 1e40): LOGDET keeps its value, DET stops at the
  // engine's exponent limit exp(174.65f).
  Vec big = {1e40, 0, 1e40, 0, 0, 1e40};
  Sweep b = invsym(run, big, 1.0E-6f, -1, "BIG");
  EXPECT_EQ(b.code, 0);
  EXPECT_NEAR(b.logdet, 3 * 40 * std::log(10.0), 1e-12);
  EXPECT_EQ(b.det, std::exp(double(174.65f)));
  Vec tiny = {1e-40, 0, 1e-40, 0, 0, 1e-40};
  EXPECT_EQ(invsym(run, tiny, 0.0f, -1, "TINY").det, 0.0);
}

TEST(Invsym, MatchesDpotri) {
  zav::Run run;
  const int n = 8;
  Vec a = random_spd(n);
  Vec full(n * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) full[(j - 1) * n + i - 1] = el(a, i, j);
  int info = 0;
  dpotrf_("L", &n, full.data(), &n, &info);
  ASSERT_EQ(info, 0);
  double logdet = 0;
  for (int i = 0; i < n; ++i) logdet += 2 * std::log(full[i * n + i]);
  dpotri_("L", &n, full.data(), &n, &info);
  ASSERT_EQ(info, 0);
  Sweep r = invsym(run, a, 1.0E-6f, -1, "SPD");
  EXPECT_EQ(r.code, 0);
  EXPECT_NEAR(r.logdet, logdet, 1e-12);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_NEAR(el(a, i, j), full[(j - 1) * n + i - 1], 1e-12) << i << "," << j;
}

void pvtsym(Vec& a, std::vector<int>& ipv, Vec& d, float tol, Sweep& r) {
  const int n = int(ipv.size());
  Vec w(n);
  PVTSYM(n, a.data(), ipv.data(), w.data(), d.data(), tol, r.nleft, r.logdet, r.neg, r.posdef);
}

TEST(Pvtsym, LowerCodesFirstThenBestRatio) {
  // Codes (2, 1, 2) with A = [[1, s, r], [s, 1, 0], [r, 0, 1]] and tolerance
  // 0.01: variable 2 (code 1) is swept first. Then 1 and 3 (code 2) compete
  // by their ratio A(i,i)/D(i): 1 - s^2 for variable 1, 1 for variable 3.
  // The one chosen leaves the other with ratio 1 - s^2 - r^2 < 0.01, which
  // is rejected and keeps its code.
  struct Case {
    double s, r;
    std::vector<int> after;
  } cases[] = {
      {0.0, 0.9999, {0, 0, 2}},  // equal ratios: the first (variable 1) stays
      {0.5, 0.8655, {2, 0, 0}},  // variable 3 has the better ratio
  };
  for (const Case& c : cases) {
    Vec a = {1, c.s, 1, c.r, 0, 1};
    std::vector<int> ipv = {2, 1, 2};
    Vec d(3);
    Sweep r;
    pvtsym(a, ipv, d, 0.01f, r);
    EXPECT_EQ(r.nleft, 1);
    EXPECT_EQ(ipv, c.after);
    EXPECT_TRUE(r.posdef);
  }
  // With a loose tolerance all three are swept: -A^-1 and ln det A.
  Vec b = {4, 1, 2, 1, 1, 4};
  std::vector<int> ipv = {2, 1, 2};
  Vec d(3);
  Sweep rb;
  pvtsym(b, ipv, d, 1.0E-6f, rb);
  EXPECT_EQ(rb.nleft, 0);
  // det = 4*(2*4 - 1) - 1*(4 - 1) + 1*(1 - 2) = 24; A^-1(1,1) = 7/24.
  EXPECT_NEAR(rb.logdet, std::log(24.0), 1e-14);
  EXPECT_NEAR(b[0], -7.0 / 24.0, 1e-15);
}

TEST(Pvtsym, OrderOfSweepsFollowsCodes) {
  // Which variable is swept first shows in the ratio test: sweeping
  // variable 2 of [[1, 0.999], [0.999, 1]] first and then trying 1 with a
  // tolerance of 0.01 rejects 1 (its residual ratio 1 - 0.998 = 0.002);
  // codes (1, 2) reject 2 instead.
  struct Case {
    std::vector<int> codes, after;
  } cases[] = {{{2, 1}, {2, 0}}, {{1, 2}, {0, 2}}};
  for (const Case& c : cases) {
    Vec a = {1, 0.999, 1};
    std::vector<int> ipv = c.codes;
    Vec d(2);
    Sweep r;
    pvtsym(a, ipv, d, 0.01f, r);
    EXPECT_EQ(r.nleft, 1);
    EXPECT_EQ(ipv, c.after);  // the rejected candidate keeps its code
  }
}

TEST(Pvtsym, DesignatedVariableEndsAsResidualSumOfSquares) {
  // y = 1 + 2 x1 - x2 + e on a small design; the cross-product matrix of
  // (1, x1, x2, y) swept on 1, x1, x2 leaves y's diagonal as the residual
  // sum of squares, computed here by the normal equations in long double.
  const double x1[6] = {1, 2, 3, 4, 5, 6};
  const double x2[6] = {2, 1, 4, 3, 6, 5};
  const double e[6] = {0.1, -0.2, 0.05, 0.1, -0.15, 0.1};
  double cols[4][6];
  for (int k = 0; k < 6; ++k) {
    cols[0][k] = 1;
    cols[1][k] = x1[k];
    cols[2][k] = x2[k];
    cols[3][k] = 1 + 2 * x1[k] - x2[k] + e[k];
  }
  Vec a;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k < 6; ++k) s += cols[i][k] * cols[j][k];
      a.push_back(s);
    }
  // The residual sum of squares: the least-squares fit of e on (1, x1, x2)
  // leaves e minus its projection; solved by Cramer's rule on X'X.
  long double xtx[3][3], xte[3];
  for (int i = 0; i < 3; ++i) {
    xte[i] = 0;
    for (int k = 0; k < 6; ++k) xte[i] += (long double)cols[i][k] * e[k];
    for (int j = 0; j < 3; ++j) {
      xtx[i][j] = 0;
      for (int k = 0; k < 6; ++k) xtx[i][j] += (long double)cols[i][k] * cols[j][k];
    }
  }
  auto det3 = [](long double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const long double D = det3(xtx);
  long double beta[3];
  for (int c = 0; c < 3; ++c) {
    long double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = (j == c) ? xte[i] : xtx[i][j];
    beta[c] = det3(m) / D;
  }
  long double rss = 0;
  for (int k = 0; k < 6; ++k) {
    long double r = e[k] - beta[0] - beta[1] * cols[1][k] - beta[2] * cols[2][k];
    rss += r * r;
  }
  std::vector<int> ipv = {1, 1, 1, 10000};
  Vec d(4);
  Sweep r;
  pvtsym(a, ipv, d, 1.0E-6f, r);
  EXPECT_EQ(r.nleft, 0);
  EXPECT_EQ(d[3], 0.0);
  EXPECT_EQ(ipv, (std::vector<int>{0, 0, 0, 10000}));
  EXPECT_NEAR(el(a, 4, 4), (double)rss, 1e-10);
  // The y row holds the regression coefficients (1, 2, -1) + beta.
  EXPECT_NEAR(el(a, 4, 2), 2 + (double)beta[1], 1e-10);
  EXPECT_NEAR(el(a, 4, 3), -1 + (double)beta[2], 1e-10);
}

TEST(Pvtsym, ReverseSweepRestores) {
  const Vec a0 = random_spd(4);
  Vec a = a0;
  std::vector<int> ipv = {0, 1, 0, 0};
  Vec d(4);
  Sweep r;
  pvtsym(a, ipv, d, 1.0E-6f, r);
  const double logdet = r.logdet;
  EXPECT_NEAR(logdet, std::log(el(a0, 2, 2)), 1e-15);
  ipv = {0, -1, 0, 0};
  Sweep back;
  pvtsym(a, ipv, d, -1.0f, back);
  EXPECT_EQ(back.nleft, 0);
  EXPECT_EQ(back.logdet, 0.0);  // a reverse sweep adds nothing to LOGDET
  EXPECT_TRUE(back.posdef);     // the swept diagonal -1/p is negative
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], a0[k], 1e-13) << k;
  // Nothing requested: NLEFT -1, A untouched.
  std::vector<int> zero = {0, 0, 0, 0};
  Sweep nothing;
  Vec c = a0;
  pvtsym(c, zero, d, 1.0E-6f, nothing);
  EXPECT_EQ(nothing.nleft, -1);
  EXPECT_EQ(c, a0);
}

TEST(Pvtsym, ZeroReferenceDiagonalExcludes) {
  Vec a = {2, 0, 3};
  std::vector<int> ipv = {1, 1};
  Vec d = {0.0, 3.0};  // kept as given (negative tolerance)
  Sweep r;
  pvtsym(a, ipv, d, -1.0E-6f, r);
  EXPECT_EQ(r.nleft, 1);
  EXPECT_EQ(ipv, (std::vector<int>{1, 0}));
  EXPECT_EQ(a[0], 2.0);
}

TEST(Invsqm, SingularMessageAndItsSuppression) {
  for (int iter : {5, -9}) {
    ListingRun L;
    double a[4] = {0, 0, 0, 0};
    int ip[2], ierr = -1;
    INVSQM(L.run, a, 2, 0.0, ierr, ip, iter);
    EXPECT_EQ(ierr, 1);
    if (iter >= 0)
      EXPECT_EQ(L.lines(),
                (std::vector<std::string>{"", "  IN ITERATION #  5 BETA(  2,  2) MAY BE ASINGULAR MATRIX."}));
    else
      EXPECT_TRUE(L.lines().empty());
  }
}

TEST(Invsqm, MatchesDgesv) {
  zav::Run run;
  const int n = 6;
  Vec a(n * n);
  for (double& v : a) v = uniform();
  Vec lu = a, inv(n * n, 0.0);
  for (int i = 0; i < n; ++i) inv[i * n + i] = 1;
  std::vector<int> piv(n);
  int info = 0;
  dgesv_(&n, &n, lu.data(), &n, piv.data(), inv.data(), &n, &info);
  ASSERT_EQ(info, 0);
  std::vector<int> ip(n);
  int ierr = -1;
  INVSQM(run, a.data(), n, 0.0, ierr, ip.data(), -1);
  EXPECT_EQ(ierr, 0);
  for (int k = 0; k < n * n; ++k) EXPECT_NEAR(a[k], inv[k], 1e-12) << k;
}

// The elimination in its textbook form (pivot search down column k, row
// exchange, row k scaled, every other element less akj times column k,
// column k scaled, columns exchanged back; a pivot that is zero or not a
// number stops it), the order whose rounding and signs of zero INVSQM keeps.
Vec textbook_gauss_jordan(Vec a, int n) {
  auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(j) * n + i]; };
  std::vector<int> ip(n);
  for (int k = 0; k < n; ++k) {
    int kp = k;
    double p = at(k, k);
    for (int i = k; i < n; ++i)
      if (std::fabs(at(i, k)) > std::fabs(p)) p = at(kp = i, k);
    if (!(std::fabs(p) > 0.0)) return a;  // singular (or not a number): left as it is
    ip[k] = kp;
    for (int j = 0; j < n; ++j) {
      const double t = at(kp, j) / p;
      at(kp, j) = at(k, j);
      at(k, j) = t;
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        if (j != k && i != k) at(i, j) = at(i, j) - at(k, j) * at(i, k);
    for (int i = 0; i < n; ++i) at(i, k) = -at(i, k) / p;
    at(k, k) = 1.0 / p;
  }
  for (int k = n - 1; k >= 0; --k)
    if (ip[k] != k)
      for (int i = 0; i < n; ++i) std::swap(at(i, k), at(i, ip[k]));
  return a;
}

// Bit for bit, signs of zero included: the inverse of I2 by hand (k = 1
// leaves -0 below the pivot, k = 2 above it), then the textbook elimination
// on a unit lower triangle I - B with a few entries (mostly zeros, so most
// updates are by zero multipliers), on one holding a negative zero and on
// one with an infinite element (its later pivot is not a number, so both
// stop there, part eliminated).
TEST(Invsqm, SameBitsAsTheTextbookElimination) {
  auto bits = [](const Vec& v) {
    std::vector<std::uint64_t> b(v.size());
    std::memcpy(b.data(), v.data(), v.size() * sizeof(double));
    return b;
  };
  zav::Run run;
  {
    Vec a = {1, 0, 0, 1};
    std::vector<int> ip(2);
    int ierr = -1;
    INVSQM(run, a.data(), 2, 0.0, ierr, ip.data(), -1);
    EXPECT_EQ(bits(a), bits(Vec{1, -0.0, -0.0, 1}));
  }
  const int n = 7;
  Vec lower(n * n, 0.0);
  for (int i = 0; i < n; ++i) lower[i * n + i] = 1.0;
  lower[0 * n + 3] = -0.4;
  lower[2 * n + 5] = 0.25;
  lower[4 * n + 6] = -1.5;
  Vec signed_zero = lower;
  signed_zero[1 * n + 4] = -0.0;
  signed_zero[3 * n + 2] = 2.0;
  Vec infinite = lower;
  infinite[1 * n + 2] = HUGE_VAL;
  for (const Vec* mp : {&lower, &signed_zero, &infinite}) {
    const Vec& m = *mp;
    Vec a = m;
    std::vector<int> ip(n);
    int ierr = -1;
    INVSQM(run, a.data(), n, 0.0, ierr, ip.data(), -1);
    EXPECT_EQ(ierr, &m == &infinite ? 1 : 0);
    EXPECT_EQ(bits(a), bits(textbook_gauss_jordan(m, n)));
  }
}

TEST(Invert, SmallCases) {
  double ainv[1], c[75], det = 0;
  int ierr = -1;
  const double four[1] = {4};
  INVERT(four, ainv, c, 1, det, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ainv[0], 0.25);
  EXPECT_EQ(det, 4.0);
  EXPECT_EQ(c[0], 0.25);
  const double tiny[1] = {4.0E-8};
  INVERT(tiny, ainv, c, 1, det, ierr);
  EXPECT_EQ(ierr, 4);
  EXPECT_EQ(det, 1.0);
}

// Inverse of a packed SPD matrix by Gauss-Jordan in long double.
std::vector<long double> inverse_of(const std::vector<long double>& full, int n) {
  std::vector<long double> a = full, inv(std::size_t(n) * n, 0.0L);
  for (int i = 0; i < n; ++i) inv[i * n + i] = 1;
  for (int k = 0; k < n; ++k) {
    const long double p = a[k * n + k];
    for (int j = 0; j < n; ++j) {
      a[k * n + j] /= p;
      inv[k * n + j] /= p;
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const long double f = a[i * n + k];
      for (int j = 0; j < n; ++j) {
        a[i * n + j] -= f * a[k * n + j];
        inv[i * n + j] -= f * inv[k * n + j];
      }
    }
  }
  return inv;
}

TEST(Invert, OrderFiveWithTrailingBlocks) {
  const int n = 5;
  const Vec a = random_spd(n);
  std::vector<long double> full(n * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) full[(i - 1) * n + j - 1] = el(a, i, j);
  const auto inv = inverse_of(full, n);
  // det by elimination.
  long double det_ref = 1;
  {
    auto m = full;
    for (int k = 0; k < n; ++k) {
      det_ref *= m[k * n + k];
      for (int i = k + 1; i < n; ++i) {
        const long double f = m[i * n + k] / m[k * n + k];
        for (int j = k; j < n; ++j) m[i * n + j] -= f * m[k * n + j];
      }
    }
  }
  Vec ainv(15);
  double c[75], det = 0;
  for (double& v : c) v = -99;
  int ierr = -1;
  INVERT(a.data(), ainv.data(), c, n, det, ierr);
  ASSERT_EQ(ierr, 0);
  EXPECT_NEAR(det, (double)det_ref, 1e-12 * (double)det_ref);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_NEAR(el(ainv, i, j), (double)inv[(i - 1) * n + j - 1], 1e-12);
  // Row 1 of C: 1/A(n,n); rows f = 2, 3: the inverse of the trailing f x f block.
  EXPECT_NEAR(c[0], 1.0 / el(a, n, n), 1e-15);
  for (int f = 2; f <= 3; ++f) {
    const int h = n - f + 1;
    std::vector<long double> block(f * f);
    for (int i = 0; i < f; ++i)
      for (int j = 0; j < f; ++j) block[i * f + j] = el(a, h + i, h + j);
    const auto binv = inverse_of(block, f);
    int k = 0;
    for (int i = 1; i <= f; ++i)
      for (int j = 1; j <= i; ++j, ++k)
        EXPECT_NEAR(c[k * 5 + f - 1], (double)binv[(i - 1) * f + j - 1], 1e-12) << f << ":" << k;
  }
  // Rows 4 and 5 of C are not written for n = 5.
  EXPECT_EQ(c[3], -99.0);
  EXPECT_EQ(c[4], -99.0);
}

}  // namespace
}  // namespace zav
