// The kernel routines called directly: the line search, the bounded and
// constrained step (against LAPACK's Cholesky and symmetric indefinite
// solvers), the start-value projection, the standard errors and the
// bookkeeping of the constraint means.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../model/model_fixture.h"
#include "estimation/estimation_kernel.h"
#include "step_case.h"

extern "C" {
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, int* info);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dsysv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, double* work, const int* lwork, int* info);
}

namespace zav::test {
namespace {

// ---- Line search ----

TEST(StepLength, QuadraticInterpolation) {
  // f1 = 10, f2 = 10.5 at 0.5, f3 = 14 at 1.0: c = 6, t = 1/6.
  float a[3] = {0.0f, 0.5f, 1.0f}, f[3] = {10.0f, 10.5f, 14.0f};
  bool ok[3] = {true, true, true};
  EXPECT_NEAR(QUADFIT(a, f, ok), 1.0 / 6.0, 1e-6);
  // Concave: f3 below the chord gives c <= 0 and a halving.
  float g[3] = {10.0f, 10.5f, 10.6f};
  EXPECT_FLOAT_EQ(QUADFIT(a, g, ok), 0.25f);
  ok[2] = false;
  EXPECT_FLOAT_EQ(QUADFIT(a, f, ok), 0.25f);
}

TEST(StepLength, SearchSequence) {
  float a[3] = {0.0f, 7.0f, 7.0f}, f[3] = {5.0f, 9.0f, 9.0f}, alpha = 0.0f;
  bool ok[3] = {true, true, true};
  int count = 0;
  NEWALF(0.001f, count, a, f, ok, alpha);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_FALSE(ok[1]);
  EXPECT_FALSE(ok[2]);
  // The full step was valid but no decrease: halve, keep it in slot 3.
  f[1] = 6.0f;
  ok[1] = true;
  NEWALF(0.001f, count, a, f, ok, alpha);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  EXPECT_FLOAT_EQ(a[2], 1.0f);
  // No valid point ever: the search ends with -1 at the latest on the 12th
  // call.
  float b[3] = {0.0f, 0.0f, 0.0f}, h[3] = {0.0f, 0.0f, 0.0f};
  bool none[3] = {true, false, false};
  int c = 0, calls = 0;
  do {
    NEWALF(0.001f, c, b, h, none, alpha);
    ++calls;
  } while (c > 0);
  EXPECT_EQ(c, -1);
  EXPECT_LE(calls, 12);
  // Valid but never better: ends on the 8th call with -2 or -3.
  float d[3] = {0.0f, 0.0f, 0.0f}, e[3] = {1.0f, 0.0f, 0.0f};
  bool some[3] = {true, false, false};
  int n = 0;
  calls = 0;
  do {
    NEWALF(1.0e-30f, n, d, e, some, alpha);
    ++calls;
    if (n > 0) {
      e[1] = 2.0f;
      some[1] = true;
    }
  } while (n > 0);
  EXPECT_EQ(calls, 8);
  EXPECT_LT(n, -1);
}

// ---- The step ----

std::vector<double> spd4() {
  // B'B + I for a fixed B: positive definite.
  const double B[16] = {1, 2, 0, 1, 0, 1, 3, 1, 2, 0, 1, 1, 1, 1, 1, 4};
  std::vector<double> H(16, 0.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = i == j ? 1.0 : 0.0;
      for (int k = 0; k < 4; ++k) s += B[k * 4 + i] * B[k * 4 + j];
      H[j * 4 + i] = s;
    }
  return H;
}

TEST(ParameterStep, PositiveDefiniteAgainstCholesky) {
  ListingRun lr;
  StepCase c(4, 0, spd4(), {1.0, -2.0, 0.5, 3.0});
  c.run(lr.run);
  std::vector<double> L = c.H, b = c.g, inv = c.H;
  int n = 4, one = 1, info = 0;
  dposv_("L", &n, &one, L.data(), &n, b.data(), &n, &info);
  ASSERT_EQ(info, 0);
  dpotri_("L", &n, L.data(), &n, &info);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(c.delta[i - 1], b[i - 1], 1e-10);
    EXPECT_EQ(c.status[i - 1], -20);
    for (int j = 1; j <= i; ++j) EXPECT_NEAR(c.a(i, j), -L[(j - 1) * 4 + (i - 1)], 1e-10);
  }
  (void)inv;
}

TEST(ParameterStep, BoundsAndCollinearity) {
  ListingRun lr;
  {
    // Parameter 2 on its upper bound, the step pushing it further out.
    StepCase c(4, 0, spd4(), {1.0, 8.0, 0.5, 0.0});
    c.x[1] = 2.0;
    c.hi[1] = 2.0f;
    StepCase free(4, 0, spd4(), {1.0, 8.0, 0.5, 0.0});
    free.run(lr.run);
    ASSERT_GT(free.delta[1], 0.0);
    c.run(lr.run);
    EXPECT_EQ(c.status[1], 22);
    EXPECT_EQ(c.delta[1], 0.0);
    // Mode -1 ignores the bounds: the whole unconstrained step.
    StepCase f(4, 0, spd4(), {1.0, 8.0, 0.5, 0.0});
    f.x[1] = 2.0;
    f.hi[1] = 2.0f;
    f.run(lr.run, -1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(f.delta[i], free.delta[i], 1e-10);
      EXPECT_EQ(f.status[i], -20);
    }
  }
  {
    // Two identical columns: the second is refused.
    std::vector<double> H = {4, 2, 2, 2, 3, 3, 2, 3, 3};
    StepCase c(3, 0, H, {1.0, 1.0, 1.0});
    c.run(lr.run);
    const int entered = (c.status[1] == -20) + (c.status[2] == -20);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(c.status[0], -20);
    const int refused = c.status[1] == 20 ? 1 : 2;
    EXPECT_EQ(c.status[refused], 20);
    EXPECT_EQ(c.delta[refused], 0.0);
  }
}

TEST(ParameterStep, StepCutAtABound) {
  ListingRun lr;
  // H = I, g = (2, 1): the full step (2, 1) would carry parameter 1 past
  // its upper bound 1; it stops there (fraction 0.5), leaves, and the rest
  // of parameter 2's step is taken without it.
  StepCase c(2, 0, {1, 0, 0, 1}, {2.0, 1.0});
  c.hi[0] = 1.0f;
  c.run(lr.run);
  EXPECT_NEAR(c.delta[0], 1.0, 1e-12);
  EXPECT_NEAR(c.delta[1], 1.0, 1e-12);
  EXPECT_EQ(c.status[0], 22);
  EXPECT_EQ(c.status[1], -20);
}

TEST(ParameterStep, ForwardTestMode) {
  ListingRun lr;
  // Gains 9, 0.01, 4 with one degree of freedom: upper-tail probabilities
  // 0.0027, 0.920, 0.0455 (R: pchisq(q, 1, lower.tail = FALSE)). At 0.05
  // rows 1 and 3 enter and row 2 stops the selection.
  StepCase c(3, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3.0, 0.1, 2.0});
  c.run(lr.run, 1);
  EXPECT_EQ(c.status[0], -20);
  EXPECT_EQ(c.status[2], -20);
  EXPECT_EQ(c.status[1], 20);
  // With a level no row reaches nothing enters and the mode comes back 9.
  StepCase d(3, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {3.0, 0.1, 2.0});
  d.crit = 1.0e-6f;
  d.run(lr.run, 1);
  EXPECT_EQ(d.s.MODE, 9);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.status[i], 20);
}

TEST(ParameterStep, EqualityConstraint) {
  ListingRun lr;
  const std::vector<double> H = spd4();
  const float cvec[4] = {1.0f, -1.0f, 0.5f, 0.0f};
  StepCase c(4, 1, H, {1.0, -2.0, 0.5, 3.0});
  for (int i = 0; i < 4; ++i) c.C[i] = cvec[i];
  c.run(lr.run, -1);
  EXPECT_TRUE(c.s.OK);
  // The parameter block of [[H, c], [c', 0]]^-1 by LAPACK's symmetric
  // indefinite solver on the identity.
  int n = 5, nrhs = 5, info = 0, lwork = 64;
  std::vector<double> K(25, 0.0), I(25, 0.0), work(64);
  std::vector<int> ipiv(5);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) K[j * 5 + i] = H[j * 4 + i];
  for (int i = 0; i < 4; ++i) K[4 * 5 + i] = K[i * 5 + 4] = cvec[i];
  for (int i = 0; i < 5; ++i) I[i * 5 + i] = 1.0;
  dsysv_("L", &n, &nrhs, K.data(), &n, ipiv.data(), I.data(), &n, work.data(), &lwork, &info);
  ASSERT_EQ(info, 0);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_NEAR(c.a(i, j), -I[(j - 1) * 5 + (i - 1)], 1e-10) << i << "," << j;
  EXPECT_EQ(c.status[4], -30);
  // Every constrained parameter excluded: no ridge, the constraint row's
  // diagonal stays 0.
  StepCase x(4, 1, H, {1.0, -2.0, 0.5, 3.0});
  x.C[0] = 1.0f;
  x.C[1] = -1.0f;
  x.status[0] = x.status[1] = 50;
  x.run(lr.run, -1);
  EXPECT_EQ(x.a(5, 5), 0.0);
}

TEST(ParameterStep, ConstraintHoldsAParameterOnItsBound) {
  ListingRun lr;
  // H = I, g = (1, 2), x = 0; parameter 1 on its lower bound 0 with the
  // gradient pulling it inward, and the constraint x1 = 0. The constraint
  // would stop it, so it stays on its bound (code 21, step 0), the
  // constraint holds, and parameter 2 takes its whole step g2 / h22 = 2.
  // (Had the constraint been refused, x1 would step by g1 / (h11 + r) =
  // 1 / 2 with the ridge r = tr(H) / (|C|^2 (q + 1)) = 1, off the
  // constraint.)
  StepCase c(2, 1, {1, 0, 0, 1}, {1.0, 2.0});
  c.lo[0] = 0.0f;
  c.C[0] = 1.0f;
  c.run(lr.run);
  EXPECT_TRUE(c.s.OK);
  EXPECT_EQ(c.status[0], 21);
  EXPECT_EQ(c.delta[0], 0.0);
  EXPECT_EQ(c.status[1], -20);
  EXPECT_NEAR(c.delta[1], 2.0, 1e-12);
}

TEST(ParameterStep, ConstraintsHoldTwoParametersOnTheirBoundsInTurn) {
  ListingRun lr;
  // H = I, g = (1, 0.5, 2), x1 and x2 on their lower bounds 0, both
  // pulled inward, under x1 = 0 and x2 = 0. Both enter, each constraint
  // would stop its parameter: x1 leaves first, held on its bound, with no
  // step taken, so x2 is still on its bound and is held in turn (code 21,
  // step 0). Before, the hold of x1 counted x2 as moved off its bound
  // (code -20), and x2 = 0 entered with x2 pivoted.
  StepCase c(3, 2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.0, 0.5, 2.0});
  c.lo[0] = c.lo[1] = 0.0f;
  c.C[0] = 1.0f;
  c.C[3 + 1] = 1.0f;
  c.run(lr.run);
  EXPECT_TRUE(c.s.OK);
  EXPECT_EQ(c.status[0], 21);
  EXPECT_EQ(c.status[1], 21);
  EXPECT_EQ(c.delta[0], 0.0);
  EXPECT_EQ(c.delta[1], 0.0);
  EXPECT_EQ(c.status[2], -20);
  EXPECT_NEAR(c.delta[2], 2.0, 1e-12);
}

TEST(ParameterStep, ConstraintHoldsAParameterOnItsBoundWhateverTheRounding) {
  ListingRun lr;
  // H = 1, g = 0.7, parameter 1 on its lower bound 0 under 7 x1 = 0. In
  // exact arithmetic the constraint leaves x1's step 0; the sweep leaves
  // 0.7 / 50 - (7 / 50) (0.7 / 7) = +1.1e-16, a rounding unit, which let
  // the constraint in with x1 pivoted (code -20, step 1.1e-16). A rest
  // within rounding of 0 stops x1 as 0 does: it stays on its bound.
  StepCase c(1, 1, {1.0}, {0.7});
  c.lo[0] = 0.0f;
  c.C[0] = 7.0f;
  c.run(lr.run);
  EXPECT_TRUE(c.s.OK);
  EXPECT_EQ(c.status[0], 21);
  EXPECT_EQ(c.delta[0], 0.0);
  // H = diag(h, 1), g = (g1, 2), parameter 1 on its lower bound 0, the
  // constraint c x1 = 0: the constraint brings parameter 1's step back to
  // 0 exactly, which rounding leaves at 1e-17 to 4e-16 for these values;
  // the parameter stays on its bound all the same (code 21, step 0).
  // Before, taken as moving on, it entered (code -20) with the constraint.
  const struct {
    double h, g1;
    float c;
  } cases[] = {{0.3, 0.1, 0.3f}, {0.3, 2.3, 0.3f}, {0.7, 0.3, 3.1f}, {1.3, 0.3, 1.3f}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.h);
    StepCase c(2, 1, {t.h, 0, 0, 1}, {t.g1, 2.0});
    c.lo[0] = 0.0f;
    c.C[0] = t.c;
    c.run(lr.run);
    EXPECT_EQ(c.status[0], 21);
    EXPECT_EQ(c.delta[0], 0.0);
    EXPECT_NEAR(c.delta[1], 2.0, 1e-12);
  }
}

TEST(ParameterStep, StartValuesOntoConstraints) {
  ListingRun lr;
  zav::Run& run = lr.run;
  const int n = 3;
  std::vector<double> A(20, 0.0), delta(5, 0.0), s1(5), s2(5), s3(5);
  std::vector<int> kd = {0, 1, 3, 6, 10, 15};
  std::vector<std::int32_t> status(6, 0);
  std::vector<float> lo(n, -100.0f), hi(n, 100.0f);
  int npc = 0, nstep = 0, ncorner = 0;
  bool ok = true;
  float tol = 1.0e-6f;
  {
    // No constraints: never ERROR 3.
    std::vector<double> x = {1.0, 2.0, 3.0};
    PRESTP(run, StartValues{x.data(), lo.data(), hi.data(), n, nullptr, nullptr, 0},
           StartStepWork{A.data(), kd.data(), delta.data(), status.data(), s1.data(), s2.data(), s3.data()},
           npc, nstep, ncorner, ok, tol);
    EXPECT_EQ(run.NERR, 0);
    EXPECT_EQ(npc, 3);
    EXPECT_EQ(nstep, 4);
    EXPECT_EQ(ncorner, 10);
    EXPECT_EQ(status[3], 30);
  }
  {
    // x1 - x2 = 0 violated by 0.0005 only: left as it is.
    const float C[3] = {1.0f, -1.0f, 0.0f}, CC[1] = {0.0f};
    std::vector<double> x = {1.0005, 1.0, 3.0};
    PRESTP(run, StartValues{x.data(), lo.data(), hi.data(), n, C, CC, 1},
           StartStepWork{A.data(), kd.data(), delta.data(), status.data(), s1.data(), s2.data(), s3.data()},
           npc, nstep, ncorner, ok, tol);
    EXPECT_TRUE(ok);
    EXPECT_EQ(x[0], 1.0005);
    EXPECT_EQ(x[1], 1.0);
    // Violated by 1: moved onto x1 - x2 = 0 by the stepwise least-squares
    // step (of the two equal gains the later row enters: x2 moves).
    x = {2.0, 1.0, 3.0};
    PRESTP(run, StartValues{x.data(), lo.data(), hi.data(), n, C, CC, 1},
           StartStepWork{A.data(), kd.data(), delta.data(), status.data(), s1.data(), s2.data(), s3.data()},
           npc, nstep, ncorner, ok, tol);
    EXPECT_NEAR(x[0] - x[1], 0.0, 1e-12);
    EXPECT_NEAR(x[1], 2.0, 1e-12);
    EXPECT_EQ(x[2], 3.0);
    EXPECT_EQ(run.NERR, 0);
  }
}

// ---- Standard errors ----

TEST(StandardErrors, VariancesAndTheirFailures) {
  ListingRun lr;
  zav::Run& run = lr.run;
  const char names[9] = "  E1E1  ";
  struct Row {
    double v;
    double se;
    bool line;
  };
  const Row rows[] = {{4.0, std::sqrt(4.0 / 99.0), false},
                      {-0.5, 0.0, true},
                      {1.0e-20, 0.0, false},
                      {std::numeric_limits<double>::quiet_NaN(), 0.0, true}};
  EXPECT_NEAR(std::sqrt(4.0 / 99.0), 0.201008, 1e-6);
  const std::string text = "    E1,E1          VARIANCE OF PARAMETER ESTIMATE IS SET TO ZERO.";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.v);
    double cov[1] = {r.v}, se[1] = {-1.0};
    const std::size_t before = lr.lines().size();
    for (int call = 0; call < 2; ++call) {
      // A failed variance is zeroed; a second call on the original value
      // reports it again.
      cov[0] = r.v;
      CSE(run, run.IOUNIT.report, 99.0, se, 1, cov, names, 0);
      EXPECT_NEAR(se[0], r.se, 1e-15);
      if (r.line) {
        EXPECT_EQ(cov[0], 0.0);
      }
    }
    const auto lines = lr.lines();
    EXPECT_EQ(lines.size() - before, r.line ? 2u : 0u);
    if (r.line) {
      EXPECT_EQ(lines.back(), text);
      EXPECT_EQ(lines[lines.size() - 2], text);
    }
  }
  // HLS with B = A = I: sqrt(1/d).
  run.GroupDivisor = 24.0f;
  run.units.open(run.IOUNIT.job_scratch, "", UnitStatus::Scratch, UnitForm::Unformatted);
  const double I3[6] = {1, 0, 1, 0, 0, 1};
  run.units.write_unformatted(run.IOUNIT.job_scratch, I3, sizeof I3);
  double cov[6], hinv[6], work[3], se[3];
  const int kd[4] = {0, 1, 3, 6};
  HLS(run, I3, cov, hinv, work, kd, se, 3, 6, nullptr);
  for (double v : se) EXPECT_NEAR(v, std::sqrt(1.0 / 24.0), 1e-12);
}

// CEMEAN reads only the constraints that exist.
TEST(Bookkeeping, ConstraintMeansStayInsideTheMatrix) {
  ListingRun lr;
  zav::Run& run = lr.run;
  run.BWVARS.NDV = 3;
  run.BWVARS.NFPHI = 2;
  run.BWVARS.NFREE = 4;
  run.RunTotals.JLPGB = 4;
  run.RunTotals.JNCON = 1;
  std::vector<float> C = {2.0f, 1.0f, 0.0f, -1.0f};  // exactly JLPGB x JNCON
  double ce[4] = {1.5, 0.5, 7.0, 9.0};
  CEMEAN(run, ce, C.data());
  EXPECT_EQ(ce[2], 7.0);
  EXPECT_DOUBLE_EQ(ce[3], 3.5);  // coefficient -1: +sum
}

}  // namespace
}  // namespace zav::test
