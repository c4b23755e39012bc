// The binding between the estimation and the optimizer: the penalty of the
// compiled constraints, the quadratic model of the Newton step, a whole
// mode-1 step under an equality and the mode-2 value and gradient of a
// user function over sign-reversed Beta parameters. Expected values are
// hand computations shown beside each case.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "expression_fixture.h"
#include "tests/optimizer/optimizer.h"

namespace zav {
namespace {

using test::ExpressionRun;

TEST(Dpnlty, IsTheParameterCountTimesTheLargestViolation) {
  ExpressionRun e;
  // P1 - 0.1 = 0 is 0.1 off; P2 + 0.2 >= 0 at P2 = -0.4 is 0.2 short.
  e.compile({"P1-0.1=0;", "P2+0.2GE0;"});
  ASSERT_EQ(e.run.NERR, 0);
  SETUPN(e.run, 12);
  std::vector<double> x(12, 0.0);
  x[1] = -0.4;
  EXPECT_NEAR(DPNLTY(e.run, x.data()), 12 * 0.2, 1e-12);
  // Met constraints (and an inequality with room) add nothing.
  x[0] = 0.1;
  x[1] = 5.0;
  EXPECT_EQ(DPNLTY(e.run, x.data()), 0.0);
}

TEST(NewtonStepModel, HasZeroValueAndGradientMinusGAtTheEstimates) {
  ExpressionRun e;
  SETUPN(e.run, 2);
  OptimizerState& o = optimizer_records(e.run, 2, 1);
  // H = [[4, 1], [1, 3]] packed by rows of the lower triangle, g = (1, 2).
  o.EXX0 = {0.5, -1.0};
  o.EXH = {4.0, 1.0, 3.0};
  o.EXG = {1.0, 2.0};
  double grad[2];
  EXPECT_EQ(EF(e.run, o.EXX0.data()), 0.0);
  EGRADF(e.run, o.EXX0.data(), grad);
  EXPECT_EQ(grad[0], -1.0);
  EXPECT_EQ(grad[1], -2.0);
  // H^-1 g = (1/11)(3 - 2, -1 + 8) = (1, 7)/11 and g'H^-1 g = 15/11.
  const double x[2] = {0.5 + 1.0 / 11.0, -1.0 + 7.0 / 11.0};
  EGRADF(e.run, x, grad);
  EXPECT_NEAR(grad[0], 0.0, 1e-12);
  EXPECT_NEAR(grad[1], 0.0, 1e-12);
  EXPECT_NEAR(EF(e.run, x), -0.5 * 15.0 / 11.0, 1e-12);
}

TEST(Donlp1, ModeOneStepMeetsTheConstraintAtTheModelsMinimum) {
  ExpressionRun e;
  e.compile({"P1-P2=0;"});
  ASSERT_EQ(e.run.NERR, 0);
  SETUPN(e.run, 2);
  // q(d) = 1/2 |d|^2 - d1 under x1 = x2 from x0 = (0.2, 0.2): d1 = d2 and
  // d1 + d2 = 1 give d = (1/2, 1/2).
  double x0[2] = {0.2, 0.2};
  const double H[3] = {1.0, 0.0, 1.0};
  double g[2] = {1.0, 0.0};
  double step[2] = {0.0, 0.0};
  DONLP1(e.run, x0, step, H, g, 1, nullptr);
  EXPECT_NEAR(step[0], 0.5, 1e-8);
  EXPECT_NEAR(step[1], 0.5, 1e-8);
  EXPECT_EQ(x0[0], 0.2);
  EXPECT_EQ(x0[1], 0.2);
  EXPECT_GE(e.run.Optimizer->OPTITE, 0.0f);
  // The call's copies are not kept beyond it.
  EXPECT_TRUE(e.run.Optimizer->EXX0.empty());
}

// A linear row of the estimation beside a compiled equality: x1 = x2
// compiled, x3 - x2 = 0.3 linear. q(d) = 1/2 |d|^2 - d1 from x0 = 0 under
// d1 = d2, d3 = d2 + 0.3: minimising 1/2 (2 t^2 + (t + 0.3)^2) - t gives
// 3t + 0.3 = 1, t = 0.7 / 3. The penalty sees the row's residual, and the
// linearised rows are the compiled gradient and the row itself with its
// right-hand side.
TEST(Donlp1, LinearRowsJoinTheCompiledEqualities) {
  ExpressionRun e;
  e.compile({"P1-P2=0;"});
  ASSERT_EQ(e.run.NERR, 0);
  SETUPN(e.run, 3);
  e.run.LinearRows = {0.0, -1.0, 1.0};
  e.run.LinearValues = {0.3};
  double x0[3] = {0.0, 0.0, 0.0};
  const double H[6] = {1.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  double g[3] = {1.0, 0.0, 0.0};
  double step[3] = {0.0, 0.0, 0.0};
  EXPECT_NEAR(DPNLTY(e.run, x0), 3 * 0.3, 1e-12);
  DONLP1(e.run, x0, step, H, g, 1, nullptr);
  const double t = 0.7 / 3.0;
  EXPECT_NEAR(step[0], t, 1e-8);
  EXPECT_NEAR(step[1], t, 1e-8);
  EXPECT_NEAR(step[2], t + 0.3, 1e-8);
  std::vector<float> C, CC;
  const double x[3] = {0.5, 0.5, 0.8};
  linearised_constraints(e.run, x, 3, 2, C, CC);
  ASSERT_EQ(C.size(), 6u);
  EXPECT_NEAR(C[0], 1.0f, 1e-5);
  EXPECT_NEAR(C[1], -1.0f, 1e-5);
  EXPECT_NEAR(C[2], 0.0f, 1e-5);
  EXPECT_EQ(C[3], 0.0f);
  EXPECT_EQ(C[4], -1.0f);
  EXPECT_EQ(C[5], 1.0f);
  EXPECT_NEAR(CC[0], 0.0f, 1e-5);
  EXPECT_FLOAT_EQ(CC[1], 0.3f);
}

TEST(Donlp1, ModeTwoGivesTheFunctionAndGradientInThePrintedSign) {
  ExpressionRun e(2);
  e.compile({"P3;"});
  ASSERT_EQ(e.run.NERR, 0);
  e.run.BWVARS.NFPHI = 1;
  e.run.BWVARS.NFGAM = 1;
  e.run.BWVARS.NFBET = 1;
  SETUPN(e.run, 3);
  // A Phi, a Gamma and a Beta parameter; the Beta is stored as -0.4 and
  // printed as 0.4, so P3 is 0.4 with gradient (0, 0, 1) in the printed
  // sign, the sign of the covariance matrix the delta method takes.
  double x0[3] = {1.5, 0.7, -0.4};
  const double H[6] = {1.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  double g[3] = {9.0, 9.0, 9.0};
  double value = 0.0;
  DONLP1(e.run, x0, &value, H, g, 1, nullptr);
  EXPECT_NEAR(value, 0.4, 1e-15);
  EXPECT_NEAR(g[0], 0.0, 1e-9);
  EXPECT_NEAR(g[1], 0.0, 1e-9);
  EXPECT_NEAR(g[2], 1.0, 1e-9);
  EXPECT_EQ(x0[0], 1.5);
  EXPECT_EQ(x0[1], 0.7);
  EXPECT_EQ(x0[2], -0.4);
  // Estimates already held in the printed sign: nothing is reversed.
  e.run.BetaPrintedSign = true;
  DONLP1(e.run, x0, &value, H, g, 1, nullptr);
  EXPECT_NEAR(value, -0.4, 1e-15);
  EXPECT_NEAR(g[2], 1.0, 1e-9);
  EXPECT_NEAR(g[0], 0.0, 1e-9);
}

}  // namespace
}  // namespace zav
