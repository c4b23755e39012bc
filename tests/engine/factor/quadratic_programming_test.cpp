// Goldfarb-Idnani quadratic programs solved by hand (KKT conditions):
// minimise -d'b + 1/2 b'Db subject to A'b >= b0.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "factor/reliability.h"

namespace zav {
namespace {

struct Problem {
  std::vector<double> D, d, A, b0;
  int n, q, meq;
  Problem(std::vector<double> D_, std::vector<double> d_, std::vector<double> A_, std::vector<double> b0_,
          int n_, int q_, int meq_)
      : D(std::move(D_)), d(std::move(d_)), A(std::move(A_)), b0(std::move(b0_)), n(n_), q(q_), meq(meq_) {}
  std::vector<double> b, work;
  std::vector<int> iact;
  int nact = -1, ierr = 0;
  int iter[2] = {-1, -1};
  double value = 0.0;

  void solve() {
    b.assign(n, 0.0);
    const int r = std::min(n, q);
    work.assign(2 * n + r * (r + 5) / 2 + 2 * q + 1, 0.0);
    iact.assign(q, -1);
    QPGEN2(QuadraticObjective{D.data(), d.data(), n, n}, b.data(), value,
           LinearConstraints{A.data(), b0.data(), n, q, meq}, iact.data(), nact, iter, work.data(), ierr);
  }
  double multiplier(int j) const { return work[2 * n + std::min(n, q) + j - 1]; }
};

TEST(Qpgen2, UnconstrainedMinimumWhenNothingIsViolated) {
  Problem p{{2, 0, 0, 4}, {2, 4}, {1, 0, 0, 1}, {0, 0}, 2, 2, 0};
  p.solve();
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.b[0], 1.0, 1e-12);
  EXPECT_NEAR(p.b[1], 1.0, 1e-12);
  EXPECT_NEAR(p.value, -3.0, 1e-12);
  EXPECT_EQ(p.nact, 0);
  EXPECT_EQ(p.iter[0], 1);
  // d returns D^-1 d.
  EXPECT_NEAR(p.d[0], 1.0, 1e-12);
  EXPECT_NEAR(p.d[1], 1.0, 1e-12);
}

TEST(Qpgen2, ActiveInequalityWithItsMultiplier) {
  // -b1 - b2 >= -1: b = (0.5, 0.5), D b - d = -0.5 (1, 1) = lambda (-1, -1).
  Problem p{{1, 0, 0, 1}, {1, 1}, {-1, -1}, {-1}, 2, 1, 0};
  p.solve();
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.b[0], 0.5, 1e-12);
  EXPECT_NEAR(p.b[1], 0.5, 1e-12);
  EXPECT_NEAR(p.value, -0.75, 1e-12);
  ASSERT_EQ(p.nact, 1);
  EXPECT_EQ(p.iact[0], 1);
  EXPECT_NEAR(p.multiplier(1), 0.5, 1e-12);
}

TEST(Qpgen2, EqualityWithPositiveResidualTurnsItsColumn) {
  // b1 - b2 = 0 with d = (1, 0): the unconstrained (1, 0) has residual +1.
  Problem p{{1, 0, 0, 1}, {1, 0}, {1, -1}, {0}, 2, 1, 1};
  p.solve();
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.b[0], 0.5, 1e-12);
  EXPECT_NEAR(p.b[1], 0.5, 1e-12);
  EXPECT_NEAR(p.value, -0.25, 1e-12);
  EXPECT_EQ(p.A[0], -1.0);
  EXPECT_EQ(p.A[1], 1.0);
}

TEST(Qpgen2, TwoActiveConstraintsAndOneSatisfied) {
  // min 1/2 |b|^2 - (3, 1)'b subject to b1 <= 1 (-b1 >= -1) and b1 + b2
  // <= 1. Unconstrained (3, 1) violates the second most (by its norm); the
  // solution (1, 0) has both active: KKT (3,1) - b = l1 (1,0) + l2 (1,1)
  // gives l2 = 1, l1 = 1.
  Problem p{{1, 0, 0, 1}, {3, 1}, {-1, 0, -1, -1}, {-1, -1}, 2, 2, 0};
  p.solve();
  EXPECT_EQ(p.ierr, 0);
  EXPECT_NEAR(p.b[0], 1.0, 1e-12);
  EXPECT_NEAR(p.b[1], 0.0, 1e-12);
  EXPECT_NEAR(p.value, 0.5 - 3.0, 1e-12);
  EXPECT_EQ(p.nact, 2);
  // b1 >= 2 violated, b1 + 2 b2 >= 0 satisfied throughout: (2, 1) with
  // only the first active.
  Problem r{{1, 0, 0, 1}, {1, 1}, {1, 0, 1, 2}, {2, 0}, 2, 2, 0};
  r.solve();
  EXPECT_EQ(r.ierr, 0);
  EXPECT_NEAR(r.b[0], 2.0, 1e-12);
  EXPECT_NEAR(r.b[1], 1.0, 1e-12);
  EXPECT_EQ(r.nact, 1);
}

TEST(Qpgen2, Failures) {
  // b >= 1 and -b >= 0 cannot both hold.
  Problem inconsistent{{1}, {0}, {1, -1}, {1, 0}, 1, 2, 0};
  inconsistent.solve();
  EXPECT_EQ(inconsistent.ierr, 1);
  // A D that is not positive definite, before any iteration.
  Problem indefinite{{1, 2, 2, 1}, {1, 1}, {1, 0, 0, 1}, {0, 0}, 2, 2, 0};
  indefinite.solve();
  EXPECT_EQ(indefinite.ierr, 2);
  EXPECT_EQ(indefinite.iter[0], 0);
  EXPECT_EQ(indefinite.iter[1], 0);
}

TEST(Qpgen2, OfTwoEqualNormalisedViolationsTheFirstEnters) {
  // b = 0 unconstrained (d = 0); b1 >= 1 and 2 b2 >= 2 are violated by
  // -1/1 and -2/2. After the first enters (b1 = 1) the second follows.
  Problem p{{1, 0, 0, 1}, {0, 0}, {1, 0, 0, 2}, {1, 2}, 2, 2, 0};
  p.solve();
  EXPECT_EQ(p.ierr, 0);
  ASSERT_EQ(p.nact, 2);
  EXPECT_EQ(p.iact[0], 1);
  EXPECT_EQ(p.iact[1], 2);
  EXPECT_NEAR(p.b[0], 1.0, 1e-12);
  EXPECT_NEAR(p.b[1], 1.0, 1e-12);
}

// The KKT point of one candidate active set (the equalities and the chosen
// inequalities): Gaussian elimination on [D -A_S; A_S' 0] [b; l] = [d; b0_S].
bool kkt_point(const Problem& p, const std::vector<int>& active, std::vector<double>& x) {
  const int n = p.n, a = static_cast<int>(active.size()), k = n + a;
  std::vector<double> M(k * k, 0.0), r(k, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) M[i * k + j] = p.D[j * n + i];
    r[i] = p.d[i];
  }
  for (int c = 0; c < a; ++c) {
    for (int i = 0; i < n; ++i) {
      M[i * k + n + c] = -p.A[active[c] * n + i];
      M[(n + c) * k + i] = p.A[active[c] * n + i];
    }
    r[n + c] = p.b0[active[c]];
  }
  for (int c = 0; c < k; ++c) {
    int piv = c;
    for (int i = c + 1; i < k; ++i)
      if (std::abs(M[i * k + c]) > std::abs(M[piv * k + c])) piv = i;
    if (std::abs(M[piv * k + c]) < 1e-9) return false;
    for (int j = 0; j < k; ++j) std::swap(M[c * k + j], M[piv * k + j]);
    std::swap(r[c], r[piv]);
    for (int i = c + 1; i < k; ++i) {
      const double f = M[i * k + c] / M[c * k + c];
      for (int j = c; j < k; ++j) M[i * k + j] -= f * M[c * k + j];
      r[i] -= f * r[c];
    }
  }
  x.assign(k, 0.0);
  for (int i = k - 1; i >= 0; --i) {
    double s = r[i];
    for (int j = i + 1; j < k; ++j) s -= M[i * k + j] * x[j];
    x[i] = s / M[i * k + i];
  }
  return true;
}

TEST(Qpgen2, AgreesWithTheBestFeasibleKktPointOfRandomProblems) {
  // Every active set is tried: the optimum is the feasible KKT point with
  // non-negative inequality multipliers and the least value. Problems with
  // a nearly singular system are left out.
  std::mt19937 gen(20261217);
  std::normal_distribution<double> z(0.0, 1.0);
  const int n = 3, q = 6, meq = 1;
  int compared = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<double> L(n * n), D(n * n), d(n), A(n * q), b0(q);
    for (double& v : L) v = z(gen);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double s = i == j ? 0.5 : 0.0;
        for (int k = 0; k < n; ++k) s += L[k * n + i] * L[k * n + j];
        D[j * n + i] = s;
      }
    for (double& v : d) v = z(gen);
    for (double& v : A) v = z(gen);
    for (double& v : b0) v = z(gen);
    Problem p{D, d, A, b0, n, q, meq};
    double best = 1e300;
    bool singular = false;
    for (int mask = 0; mask < (1 << (q - meq)); ++mask) {
      std::vector<int> active;
      for (int i = 0; i < meq; ++i) active.push_back(i);
      for (int i = meq; i < q; ++i)
        if ((mask >> (i - meq)) & 1) active.push_back(i);
      if (static_cast<int>(active.size()) > n) continue;
      std::vector<double> x;
      if (!kkt_point(p, active, x)) {
        singular = true;
        continue;
      }
      bool ok = true;
      for (std::size_t c = meq; c < active.size(); ++c) ok = ok && x[n + c] >= -1e-9;
      for (int i = meq; i < q; ++i) {
        double s = -b0[i];
        for (int j = 0; j < n; ++j) s += A[i * n + j] * x[j];
        ok = ok && s >= -1e-9;
      }
      if (!ok) continue;
      double f = 0.0;
      for (int i = 0; i < n; ++i) {
        f -= d[i] * x[i];
        for (int j = 0; j < n; ++j) f += 0.5 * x[i] * D[j * n + i] * x[j];
      }
      best = std::min(best, f);
    }
    if (singular || best > 1e6) continue;
    p.solve();
    SCOPED_TRACE(trial);
    ASSERT_EQ(p.ierr, 0);
    EXPECT_NEAR(p.value, best, 1e-8 * (1.0 + std::abs(best)));
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

}  // namespace
}  // namespace zav
