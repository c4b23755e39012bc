// Quadratic forms, traces, standardisation and the moment conversion,
// against hand computations and long-double sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "numerics/numerics.h"

namespace zav {
namespace {

using Vec = std::vector<double>;

// One generator with a fixed seed serves the whole file, so the matrices a test sees depend on
// which draws ran before it; filtering or reordering tests changes them.
std::mt19937 rng(7);
double uniform() { return std::uniform_real_distribution<double>(-1.0, 1.0)(rng); }

// Packed storage holds the lower triangle row by row, n(n + 1)/2 elements. Nothing makes the
// matrix positive definite, and its diagonal can be negative.
Vec random_packed(int n) {
  Vec p(std::size_t(n) * (n + 1) / 2);
  for (double& v : p) v = uniform();
  return p;
}

// IDSYMM counts from one, hence the -1. Either order of i and j is allowed: the full products in
// Traces read both triangles through it.
double el(const Vec& s, int i, int j) { return s[IDSYMM(i, j) - 1]; }

TEST(Forms, QuadraticAndBilinear) {
  const double x[2] = {1, 2};
  const double s[3] = {2, 1, 3};
  EXPECT_EQ(QFORM(x, s, 2), 18.0);  // 2 + 2*2*1 + 4*3
  const double y[2] = {3, -1};
  // x'Sy = (1,2) (2 1; 1 3) (3,-1)' = (1,2).(5,0) = 5
  EXPECT_EQ(QFORM2(x, s, y, 2), 5.0);
  // Order 0 is an empty sum.
  EXPECT_EQ(QFORM(x, s, 0), 0.0);
}

// x'Sx summed in packed order, the off-diagonal weight doubled: the order
// whose rounding QFORM and each lane of QFORM4 must keep to the bit.
double packed_order_form(const double* x, const Vec& s, int n) {
  double sum = 0.0;
  std::size_t k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      // The product is rounded once and then doubled, which is exact short of overflow. For x =
      // (1,2) and s = (2,1,3) the sum runs 2, then 2 + 4 = 6, then 6 + 12 = 18.
      double w = x[i] * x[j];
      w = w + w;
      sum += w * s[k++];
    }
    sum += (x[i] * x[i]) * s[k++];
  }
  return sum;
}

TEST(Forms, QuadraticFormsKeepThePackedOrderToTheBit) {
  // Orders around the four-term steps and the two-term steps.
  for (int n : {1, 2, 3, 4, 5, 6, 7, 9, 12, 31}) {
    const Vec s = random_packed(n);
    Vec x(std::size_t(4) * n);
    for (double& v : x) v = uniform() * 1e3;
    Vec lanes(std::size_t(4) * n);
    // x holds the four vectors end to end, while QFORM4 takes them interleaved: element i of
    // vector l sits at 4i + l.
    for (int l = 0; l < 4; ++l)
      for (int i = 0; i < n; ++i) lanes[std::size_t(4) * i + l] = x[std::size_t(l) * n + i];
    double four[4];
    QFORM4(lanes.data(), s.data(), n, four);
    for (int l = 0; l < 4; ++l) {
      const double want = packed_order_form(x.data() + std::size_t(l) * n, s, n);
      EXPECT_EQ(QFORM(x.data() + std::size_t(l) * n, s.data(), n), want) << n << " " << l;
      EXPECT_EQ(four[l], want) << n << " " << l;
    }
  }
  // Hand computation: (1,2) (2 1; 1 3) (1,2)' = 2 + 4 + 12 = 18, and the
  // lanes do not mix: (0,1) gives S(2,2) = 3, (1,0) gives 2, (1,-1) 2 - 2 + 3.
  const double s[3] = {2, 1, 3};
  const double lanes[8] = {1, 0, 1, 1, 2, 1, 0, -1};
  double four[4];
  QFORM4(lanes, s, 2, four);
  EXPECT_EQ(four[0], 18.0);
  EXPECT_EQ(four[1], 3.0);
  EXPECT_EQ(four[2], 2.0);
  EXPECT_EQ(four[3], 3.0);
}

TEST(Forms, Traces) {
  for (int n : {1, 3, 6}) {
    Vec id(std::size_t(n) * (n + 1) / 2);
    IDENTY(id.data(), n);
    std::vector<int> kd(n);
    INITKD(kd.data(), n);
    EXPECT_EQ(TRACE(id.data(), id.data(), n), n);
    EXPECT_EQ(TRPROD(id.data(), id.data(), n, 1.0, kd.data()), n);

    Vec a = random_packed(n), b = random_packed(n);
    // AB is not symmetric even though a and b are, so it is kept as a full n x n array, and
    // tr(ABAB) pairs element (i,j) with (j,i).
    long double tab = 0, tabab = 0;
    std::vector<long double> ab(std::size_t(n) * n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        long double s = 0;
        for (int l = 1; l <= n; ++l) s += (long double)el(a, i, l) * el(b, l, j);
        ab[std::size_t(i - 1) * n + (j - 1)] = s;
      }
    for (int i = 1; i <= n; ++i) tab += ab[std::size_t(i - 1) * n + (i - 1)];
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        tabab += ab[std::size_t(i - 1) * n + (j - 1)] * ab[std::size_t(j - 1) * n + (i - 1)];
    EXPECT_NEAR(TRACE(a.data(), b.data(), n), (double)tab, 1e-14 * n * n);
    EXPECT_NEAR(TRPROD(a.data(), b.data(), n, 0.5, kd.data()), 0.5 * (double)tabab, 1e-13 * n * n * n);

    // TRACE3 of the full forms of a and b, TRACE1 of the full a.
    Vec fa(std::size_t(n) * n), fb(std::size_t(n) * n);
    // SYM expands the packed triangle to a full square; its last argument is the packed length, 6
    // for n = 3.
    SYM(a.data(), fa.data(), n, int(a.size()));
    SYM(b.data(), fb.data(), n, int(b.size()));
    EXPECT_NEAR(TRACE3(fa.data(), fb.data(), n), (double)tab, 1e-14 * n * n);
    long double diag = 0;
    for (int i = 1; i <= n; ++i) diag += el(a, i, i);
    EXPECT_NEAR(TRACE1(fa.data(), n, n), (double)diag, 1e-15 * n);
  }
  // With order 0 the trace must be zero without touching the matrix, so a null pointer is passed.
  EXPECT_EQ(TRACE1(nullptr, 0, 1), 0.0);
}

TEST(Standardise, CorrelationsAndSigns) {
  // Each element is divided by the roots of the absolute diagonals: 2/(2*3) = 1/3. A negative
  // diagonal gives -1 and flips the sign of its row and column; a zero one counts as scale 1, so
  // 2/(1*3) = 2/3.
  struct Case {
    Vec s, expected;
  } cases[] = {
      {{4, 2, 9}, {1, 1.0 / 3, 1}},
      {{-4, 2, 9}, {-1, -1.0 / 3, 1}},
      {{0, 2, 9}, {0, 2.0 / 3, 1}},  // a zero diagonal leaves its row and column
  };
  for (const Case& c : cases) {
    Vec s = c.s;
    int kd[2];
    // Input and output are the same array here, so STAND must work in place; COVCOR below must
    // leave its input alone.
    STAND(s.data(), 2, kd, s.data());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(s[k], c.expected[k], 1e-16) << k;
  }
  const Vec cov = {4, 2, 9, -1, 3, 16};
  Vec cor(6);
  int kd[3];
  COVCOR(cor.data(), 3, kd, cov.data());
  EXPECT_EQ(cov, (Vec{4, 2, 9, -1, 3, 16}));
  const Vec expected = {1, 2.0 / 6, 1, -1.0 / 8, 3.0 / 12, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(cor[k], expected[k], 1e-16) << k;
}

// Gives the round-trip tolerances their scale; an empty vector yields 0.
double largest(const Vec& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(MomentConversion, RoundTripsRestoreTheInput) {
  const int n = 5;
  const Vec s0 = random_packed(n), r0 = random_packed(n);
  // Each second mode must undo the first. The last row of s plays the part of x in these
  // conversions.
  struct Pair {
    int there, back;
  } pairs[] = {{1, 3}, {2, 4}, {0, 5}, {-3, 999}};
  for (const Pair& p : pairs) {
    Vec s = s0, r = r0, v(n - 1, 0.0);
    MMANDS(r.data(), s.data(), v.data(), n, p.there);
    // Mode 1: S(i,j) + x(i)x(j) below the last row; the last row stays.
    EXPECT_NEAR(el(s, 2, 1), el(s0, 2, 1) + el(s0, n, 2) * el(s0, n, 1), 1e-15);
    for (int j = 1; j <= n; ++j) EXPECT_EQ(el(s, n, j), el(s0, n, j));
    if (p.there != 1) {
      // Modes other than 1 also convert r: v(i) is r(n,i) + x(i), and r gives up x(i)x(j) for
      // v(i)v(j). With x(2) = 0.5 and r(n,2) = 0.1, v(2) is 0.6 and r(2,2) grows by 0.36 - 0.25 =
      // 0.11.
      const double v2 = el(r0, n, 2) + el(s0, n, 2);
      EXPECT_NEAR(v[1], v2, 1e-15);
      EXPECT_NEAR(el(r, 2, 2), el(r0, 2, 2) - el(s0, n, 2) * el(s0, n, 2) + v2 * v2, 1e-14);
    }
    // The way back receives the v that the first call left, not a fresh one.
    MMANDS(r.data(), s.data(), v.data(), n, p.back);
    for (std::size_t k = 0; k < s.size(); ++k) {
      EXPECT_NEAR(s[k], s0[k], 1e-13 * largest(s0));
      EXPECT_NEAR(r[k], r0[k], 1e-13 * largest(r0));
    }
  }
}

TEST(MomentConversion, ConstantAtAnyPosition) {
  const int n = 4;
  const Vec s0 = random_packed(n);
  for (int v = 1; v <= n; ++v) {
    Vec s = s0;
    MMANDS(nullptr, s.data(), nullptr, n, 1000 + v);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        // Row and column v must come through bit for bit, since they supply the products taken
        // from every other element.
        if (i == v || j == v)
          EXPECT_EQ(el(s, i, j), el(s0, i, j));
        else
          EXPECT_NEAR(el(s, i, j), el(s0, i, j) - el(s0, v, i) * el(s0, v, j), 1e-15);
      }
  }
  // Mode 1000 + n is mode 3.
  Vec a = s0, b = s0;
  MMANDS(nullptr, a.data(), nullptr, n, 1000 + n);
  MMANDS(nullptr, b.data(), nullptr, n, 3);
  EXPECT_EQ(a, b);
  // Order 1: nothing changes in modes 1 to 4.
  for (int mode = 1; mode <= 4; ++mode) {
    // The only element belongs to the constant's own row, so there is nothing left to convert.
    double s = 2.5, r = 1.5, v = 0;
    MMANDS(&r, &s, &v, 1, mode);
    EXPECT_EQ(s, 2.5);
    EXPECT_EQ(r, 1.5);
  }
}

}  // namespace
}  // namespace zav
