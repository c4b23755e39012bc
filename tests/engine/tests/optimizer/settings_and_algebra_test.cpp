// The optimizer's settings after the binding's default chain, its numerical
// differentiation, and the decomposition, update and triangular solves,
// checked on fixed-seed random cases against their defining identities
// (reconstruction, orthogonality, R^T R + z z^T - y y^T, residuals).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

// Runs a whole mode-2 DONLP1 call on a one-line program, then reads the settings it left in the
// run's optimizer records. The program is just P1, so the value is x[0] = 1 and the derivative by
// P1 is 1.
TEST(Donlp2Settings, BindingDefaultChainAndFileStem) {
  zav::Run run;
  run.DONLC1.NLMODE = 2;
  run.DONLC1.NLNG = 1;
  run.DONLC2.NLCODE[1] = -1;  // P1;
  run.DONLC2.NLCODE[2] = 39;
  run.DONLC2.NLBEG[1] = 1;
  SETUPN(run, 3);
  // H holds a packed lower triangle, 3 * 4 / 2 = 6 entries for three parameters.
  double x[3] = {1, 2, 3}, out[1] = {0}, g[3] = {0, 0, 0}, H[6] = {};
  DONLP1(run, x, out, H, g, 1, nullptr);
  const OptimizerState& o = *run.Optimizer;
  EXPECT_DOUBLE_EQ(o.DELMIN, 1e-6);
  EXPECT_EQ(o.NRESET, 3);
  EXPECT_EQ(o.ITERMA, 10);
  EXPECT_DOUBLE_EQ(o.EPSX, 1e-12);
  EXPECT_DOUBLE_EQ(o.SIGSM, 1e-14);
  EXPECT_DOUBLE_EQ(o.DEL1, 0.1);
  // The tolerance is only about fifteen units in the last place at this size, so the constant must
  // be reproduced to nearly full double precision.
  EXPECT_NEAR(o.SW, 3.753921822977321e-11, 1e-25);
  // 0.1 * (1.1E-16)^(1/7).
  EXPECT_NEAR(o.DELDIF, 5.2505e-4, 5e-9);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_NEAR(g[0], 1.0, 1e-10);
  // A stem has eight characters: a hyphen becomes X, longer names are cut and shorter ones filled
  // with X. The name ends at its first blank, so "A B" gives A and seven X, not AXB.
  EXPECT_EQ(optimizer_file_stem(o.NAME), "ZAVPROGX");
  EXPECT_EQ(optimizer_file_stem("MY-PROB12"), "MYXPROB1");
  EXPECT_EQ(optimizer_file_stem("A B"), "AXXXXXXX");
  EXPECT_EQ(optimizer_file_stem("   "), "XXXXXXXX");
}

TEST(Donlp2Settings, SixthOrderDifferences) {
  zav::Run run;
  OptimizerState& o = optimizer_records(run, 1, 1);
  std::vector<double> points;
  OptimizerProblem p;
  // Records where the function is evaluated, so the step can be read back from the points. The
  // callback's x counts from 0, while an O8Vector counts from 1 and has an unused slot 0.
  p.EF = [&points](const double* x) {
    points.push_back(x[0]);
    return x[0] * x[0];
  };
  o.problem = &p;
  o.N = 1;
  o.DIFFTYPE = 3;
  o.EPSFCN = 1.1e-16;
  o.TAUBND = 1.0;
  o.XSC[1] = 1.0;
  run.DONLC1.NLMODE = 2;
  double grad = 0;
  O8Vector x = {0, 3.0};
  ESGRADF(o, x, &grad);
  // A sixth-order formula has no truncation error on a quadratic, so only rounding separates the
  // result from 2 * 3 = 6.
  EXPECT_NEAR(grad, 6.0, 1e-10);
  // The step is DELDIF at 0 and 0.01 at -50: the first point is x - h.
  for (const double x0 : {0.0, -50.0}) {
    // Drops the points of the previous call, so that points[0] is the first one of this call.
    points.clear();
    O8Vector at = {0, x0};
    ESGRADF(o, at, &grad);
    ASSERT_EQ(points.size(), 6u);
    EXPECT_NEAR(x0 - points[0], x0 == 0.0 ? o.DELDIF : 0.01, 1e-14);
  }
  // The length sqrt(a^2 + b^2), whatever the signs. The pair (0, 0) must give 0, where scaling by
  // the larger entry would divide zero by zero.
  EXPECT_EQ(O8DSQ1(-3, 4), 5.0);
  EXPECT_DOUBLE_EQ(O8DSQ1(3, 3), 4.242640687119285);
  EXPECT_EQ(O8DSQ1(0, 0), 0.0);
}

// A state with n variables, a random upper triangle A and m constraint
// gradients, the working set 1..m.
struct AlgebraCase {
  zav::Run run;
  OptimizerState* o = nullptr;
  std::mt19937 rng;
  // Tests go on drawing from rng after construction, so adding or reordering draws here changes
  // their vectors too.
  explicit AlgebraCase(int n, int m, unsigned seed) : rng(seed) {
    o = &optimizer_records(run, n, m);
    o->N = n;
    o->NH = m;
    o->NHNG = m;
    o->RHO = 1e-6;
    std::uniform_real_distribution<double> u(-1, 1);
    // The diagonal lies between 1 and 1.5, so A is never singular and the triangular solves have
    // no zero pivot.
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i)
        o->A(i, j) = i < j ? u(rng) : (i == j ? 1.0 + 0.5 * std::fabs(u(rng)) : 0.0);
      // Reversing the order is its own inverse, so PERM and PERM1 can hold the same values; n = 4
      // gives 4, 3, 2, 1.
      o->PERM[static_cast<std::size_t>(j)] = o->PERM1[static_cast<std::size_t>(j)] = n + 1 - j;
    }
    for (int k = 1; k <= m; ++k) {
      o->ACTLST[static_cast<std::size_t>(k)] = k;
      for (int j = 1; j <= n; ++j) o->GRES(j, k) = u(rng);
    }
    // Slot 0 holds the length of the working set; the constraint numbers start at slot 1.
    o->ACTLST[0] = m;
  }
  // The scaled, permuted column of position k: QRW2(k) P A^-T g_k.
  std::vector<double> column(int k) {
    const int n = o->N;
    std::vector<double> g(static_cast<std::size_t>(n) + 1), y(g), c(g);
    for (int j = 1; j <= n; ++j)
      g[static_cast<std::size_t>(j)] = o->GRES(j, o->ACTLST[static_cast<std::size_t>(k)]);
    double s = 0;
    O8LEFT(o->A, g.data(), y.data(), s, n);
    // Uses the scale factors in QRW2, so call it after O8DEC. With n = 3 the reversal gives
    // QRW2(k) * (y3, y2, y1).
    for (int j = 1; j <= n; ++j)
      c[static_cast<std::size_t>(j)] = o->QRW2[static_cast<std::size_t>(k)] *
                                       y[static_cast<std::size_t>(o->PERM[static_cast<std::size_t>(j)])];
    return c;
  }
};

TEST(Donlp2Algebra, DecompositionReconstructsTheColumns) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    // m never exceeds n, so full rank is possible: seed 1 gives n = 3, m = 2, and seed 5 the
    // square case n = m = 2.
    const int n = 2 + static_cast<int>(seed % 5), m = 1 + static_cast<int>(seed % static_cast<unsigned>(n));
    SCOPED_TRACE(seed);
    AlgebraCase t(n, m, seed);
    OptimizerState& o = *t.o;
    O8DEC(o, 1, m);
    ASSERT_EQ(o.RANKR, m);
    for (int p = 1; p <= m; ++p) {
      // QRW4 tells which original column was moved to position p, so column p of R is compared
      // with that one.
      const std::vector<double> c = t.column(o.QRW4[static_cast<std::size_t>(p)]);
      std::vector<double> h(c.size());
      O8HT(1, 0, 1, o.RANKR, n, o.R, o.QRW1, c.data(), h.data());
      for (int i = 1; i <= n; ++i) {
        // The diagonal is kept apart in DIAG. For p = 2 and n = 4 the transformed column must be
        // R(1,2), DIAG(2), 0, 0.
        const double expected = i < p ? o.R(i, p) : (i == p ? o.DIAG[static_cast<std::size_t>(p)] : 0.0);
        EXPECT_NEAR(h[static_cast<std::size_t>(i)], expected, 1e-12) << p << " " << i;
      }
      // The reflections are orthogonal: Q Q^T c = c and lengths are kept.
      std::vector<double> back(c.size());
      O8HT(-1, 0, 1, o.RANKR, n, o.R, o.QRW1, h.data(), back.data());
      double lc = 0, lh = 0;
      for (int i = 1; i <= n; ++i) {
        EXPECT_NEAR(back[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i)], 1e-12);
        lc += c[static_cast<std::size_t>(i)] * c[static_cast<std::size_t>(i)];
        lh += h[static_cast<std::size_t>(i)] * h[static_cast<std::size_t>(i)];
      }
      EXPECT_NEAR(lc, lh, 1e-12);
    }
  }
}

TEST(Donlp2Algebra, ParallelGradientsHaveRankOne) {
  AlgebraCase t(4, 2, 11);
  OptimizerState& o = *t.o;
  // Solving with A^T is linear, so the transformed columns stay parallel and the second adds no
  // rank.
  for (int j = 1; j <= 4; ++j) o.GRES(j, 2) = -2.5 * o.GRES(j, 1);
  O8DEC(o, 1, 2);
  EXPECT_EQ(o.RANKR, 1);
  // Exact zeros are required: the dependent column's remainder must be cleared, not just left
  // small.
  EXPECT_EQ(o.QRW3[2], 0.0);
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(o.R(i, 2), 0.0);
}

TEST(Donlp2Algebra, FactorUpdateAndSolves) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    const int n = 1 + static_cast<int>(seed);
    SCOPED_TRACE(seed);
    AlgebraCase t(n, 1, 100 + seed);
    OptimizerState& o = *t.o;
    std::uniform_real_distribution<double> u(-0.3, 0.3);
    std::vector<double> z(static_cast<std::size_t>(n) + 1), y(z), b(z), x(z);
    for (int i = 1; i <= n; ++i) {
      z[static_cast<std::size_t>(i)] = u(t.rng);
      // Halving y keeps the subtracted part small, as the update below is expected to succeed.
      y[static_cast<std::size_t>(i)] = 0.5 * u(t.rng);
      b[static_cast<std::size_t>(i)] = u(t.rng);
    }
    // Triangular solves: A x = b and A^T x = b.
    double s = 0;
    O8RGHT(o.A, b.data(), x.data(), s, n);
    for (int i = 1; i <= n; ++i) {
      double r = -b[static_cast<std::size_t>(i)];
      for (int j = i; j <= n; ++j) r += o.A(i, j) * x[static_cast<std::size_t>(j)];
      EXPECT_NEAR(r, 0.0, 1e-13);
    }
    O8LEFT(o.A, b.data(), x.data(), s, n);
    for (int i = 1; i <= n; ++i) {
      double r = -b[static_cast<std::size_t>(i)];
      for (int j = 1; j <= i; ++j) r += o.A(j, i) * x[static_cast<std::size_t>(j)];
      EXPECT_NEAR(r, 0.0, 1e-13);
    }
    // R^T R + z z^T - y y^T.
    auto gram = [&](const O8Matrix& r, int i, int j) {
      double v = 0;
      // Rows past min(i, j) are zero in a triangular factor, so entries below the diagonal are
      // never read.
      for (int k = 1; k <= std::min(i, j); ++k) v += r(k, i) * r(k, j);
      return v;
    };
    O8Matrix before = o.A;
    // Starts as true, so the check after the call shows that O8UPD itself clears it.
    bool fail = true;
    O8UPD(o, o.A, z.data(), y.data(), n, fail);
    EXPECT_FALSE(fail);
    // Compares products, not factors, because a factor is fixed only up to the sign of its rows.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        EXPECT_NEAR(gram(o.A, i, j),
                    gram(before, i, j) + z[static_cast<std::size_t>(i)] * z[static_cast<std::size_t>(j)] -
                        y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(j)],
                    1e-12);
    // Zero vectors leave R as it is.
    before = o.A;
    std::vector<double> zero(z.size(), 0.0);
    O8UPD(o, o.A, zero.data(), zero.data(), n, fail);
    EXPECT_FALSE(fail);
    EXPECT_EQ(o.A.v, before.v);
    // A downdate beyond definiteness fails.
    std::vector<double> big(z.size(), 0.0);
    // Makes entry (1,1) of the result negative for whatever A(1,1) is: with A(1,1) = 1, big[1] is
    // 20 and 1 - 400 = -399.
    big[1] = 10.0 * std::fabs(o.A(1, 1)) + 10.0;
    O8UPD(o, o.A, zero.data(), big.data(), n, fail);
    EXPECT_TRUE(fail);
  }
}

}  // namespace
}  // namespace zav
