// The scoring phase with step halving: its fixed constraints and their
// Jacobian, the reduced row form and the dependent parameters, the reduced
// Newton step, the phase's halving limit and its refusal of a model with
// fewer than 14 free parameters, and a run to convergence on hs9.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../model/model_fixture.h"
#include "estimation/scoring_phase.h"
#include "estimation_fixture.h"

namespace zav {
namespace {

using test::PhaseFixture;

// A point on both constraints: 0.8^2 + 0.36 = 1, 0.9^2 + 0.19 = 1.
std::vector<double> on_constraints(int n) {
  std::vector<double> theta(n, 0.5);
  theta[1] = 0.36;
  theta[4] = 0.19;
  theta[9] = 0.8;
  theta[13] = 0.9;
  return theta;
}

double c_at(const std::vector<double>& C, int j, int i) {
  return C[static_cast<std::size_t>(i - 1) * 2 + (j - 1)];
}

std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// h = (0, 0) there; the constraints are quadratic, so the sixth-order
// differences give their derivatives exactly: d(t10^2 + t2)/dt10 = 2(0.8),
// d(t14^2 + t5)/dt14 = 2(0.9), 1 for t2 and t5, 0 elsewhere. The "GH"
// records carry the same rows, eight values a line.
TEST(ScoringPhase, ConstraintsAndTheirJacobian) {
  test::ListingRun lr;
  const int n = 21;
  const std::vector<double> theta = on_constraints(n);
  double h[2] = {1.0, 1.0};
  CONH(h, theta.data());
  EXPECT_NEAR(h[0], 0.0, 1e-15);
  EXPECT_NEAR(h[1], 0.0, 1e-15);
  lr.run.units.open(kScoringJacobianUnit, "", UnitStatus::Scratch, UnitForm::Formatted);
  std::vector<double> C;
  HNGH2(lr.run, C, theta.data(), n, kScoringJacobianUnit);
  for (int i = 1; i <= n; ++i) {
    const double e1 = i == 10 ? 1.6 : (i == 2 ? 1.0 : 0.0);
    const double e2 = i == 14 ? 1.8 : (i == 5 ? 1.0 : 0.0);
    EXPECT_NEAR(c_at(C, 1, i), e1, 1e-12) << i;
    EXPECT_NEAR(c_at(C, 2, i), e2, 1e-12) << i;
  }
  const auto records =
      test::unit_lines(lr.run, kScoringJacobianUnit, lr.run.units.current_path(kScoringJacobianUnit));
  ASSERT_EQ(records.size(), 6u);  // 8 + 8 + 5 values per constraint
  std::vector<double> row1, row2;
  for (std::size_t k = 0; k < 6; ++k) {
    ASSERT_EQ(records[k].substr(0, 3), " GH") << records[k];
    const auto v = numbers(records[k].substr(3));
    EXPECT_EQ(v.size(), k % 3 == 2 ? 5u : 8u);
    (k < 3 ? row1 : row2).insert((k < 3 ? row1 : row2).end(), v.begin(), v.end());
  }
  ASSERT_EQ(row1.size(), 21u);
  EXPECT_EQ(row1[9], 1.6);
  EXPECT_EQ(row1[1], 1.0);
  EXPECT_EQ(row2[13], 1.8);
  EXPECT_EQ(row2[4], 1.0);
}

// The reduced form of that Jacobian pivots rows 1 and 2 in columns 2 and 5
// (coefficient 1): delta2 = -1.6 delta10 - h1, delta5 = -1.8 delta14 - h2.
// Two equal constraints leave a vanishing row: rank 1, code -1, no IN2.
TEST(ScoringPhase, DependentAndIndependentParameters) {
  test::ListingRun lr;
  const int n = 21;
  const std::vector<double> theta = on_constraints(n);
  std::vector<double> C, Y;
  HNGH2(lr.run, C, theta.data(), n, kScoringJacobianUnit);
  const double h[2] = {0.02, -0.03};
  std::vector<int> IN1, IN2;
  EXPECT_EQ(SWPGH(C, h, 2, n, Y, IN1, IN2), 0);
  EXPECT_EQ(IN1, (std::vector<int>{2, 5}));
  std::vector<int> rest;
  for (int j = 1; j <= n; ++j)
    if (j != 2 && j != 5) rest.push_back(j);
  EXPECT_EQ(IN2, rest);
  auto y = [&](int i, int j) { return Y[static_cast<std::size_t>(j - 1) * 2 + (i - 1)]; };
  EXPECT_NEAR(y(1, 2), -1.0, 1e-12);
  EXPECT_NEAR(y(1, 10), -1.6, 1e-12);
  EXPECT_NEAR(y(1, 5), 0.0, 0.0);
  EXPECT_NEAR(y(1, n + 1), -0.02, 1e-12);
  EXPECT_NEAR(y(2, 5), -1.0, 1e-12);
  EXPECT_NEAR(y(2, 14), -1.8, 1e-12);
  EXPECT_NEAR(y(2, n + 1), 0.03, 1e-12);

  std::vector<double> twice(C);
  for (int i = 1; i <= n; ++i) twice[static_cast<std::size_t>(i - 1) * 2 + 1] = c_at(C, 1, i);
  const double same[2] = {0.02, 0.02};
  EXPECT_EQ(SWPGH(twice, same, 2, n, Y, IN1, IN2), -1);
  EXPECT_EQ(IN1, (std::vector<int>{2}));
  EXPECT_TRUE(IN2.empty());
}

// From any previous step J, a regular D gives -D^-1 b (checked as D J = -b);
// a D with two equal rows pivots one index, keeps the other's previous
// value and reports that half the indices stayed unpivoted.
TEST(ScoringPhase, ReducedNewtonStep) {
  const std::vector<double> D = {4.0, 1.0, 0.5, 1.0, 3.0, 0.2, 0.5, 0.2, 2.0};  // symmetric
  const std::vector<double> b = {1.0, -2.0, 0.5};
  std::vector<double> J = {0.3, -0.7, 2.0};
  EXPECT_EQ(STEP1(J, D, b, 3), 0);
  for (int i = 0; i < 3; ++i) {
    double s = 0.0;
    for (int j = 0; j < 3; ++j) s += D[static_cast<std::size_t>(j) * 3 + i] * J[j];
    EXPECT_NEAR(s, -b[i], 1e-12) << i;
  }
  const std::vector<double> singular = {2.0, 2.0, 2.0, 2.0};
  std::vector<double> K = {0.0, 5.0};
  EXPECT_EQ(STEP1(K, singular, {1.0, 1.0}, 2), 1);
  EXPECT_NEAR(K[0], -5.5, 1e-12);  // 2 k + 2 (5) = -1 with the kept 5
  EXPECT_EQ(K[1], 5.0);
  std::vector<double> none;
  EXPECT_EQ(STEP1(none, {}, {}, 0), 1);
}

std::vector<std::string> with_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

std::unique_ptr<PhaseFixture> hs9_at(const std::vector<double>& theta) {
  test::ModelSpec spec = test::hs9_model();
  auto fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  fx->prepare(test::matrix_section("hs9_cov.zav"), 301);
  std::copy(theta.begin(), theta.end(), fx->ce.begin());
  fx->startce = fx->ce;
  fx->a.StartCE = fx->startce.data();
  return fx;
}

void run_scoring(PhaseFixture& fx, int method) {
  fx.run.SPECIFICATIONS.ITI = fx.run.SPECIFICATIONS.ITF = method;
  fx.run.SPECIFICATIONS.ITM = 1;
  // RECVAR takes the group's last method from its counts.
  fx.run.GroupCounts[0][GC_ITF - 1] = method;
  SAVE3HH(fx.run, fx.a);
}

// Under ML the trial's function keeps the iteration's weight matrix, so at
// a start on the constraints every trial has a larger merit: eleven
// rejected trials, then the halving limit ends the phase.
TEST(ScoringPhase, HalvingLimit) {
  std::vector<double> theta = on_constraints(21);
  for (int k = 13; k <= 21; ++k) theta[k - 1] = k == 14 ? 0.9 : 0.7;  // loadings
  auto fx = hs9_at(theta);
  run_scoring(*fx, 3);
  const auto out = fx->lr.lines();
  const auto halvings = with_prefix(out, " IHCNT");
  ASSERT_EQ(halvings.size(), 11u);
  for (int k = 0; k < 11; ++k)
    EXPECT_EQ(halvings[k], " IHCNT" + std::string(k + 1 < 10 ? "    " : "   ") + std::to_string(k + 1));
  EXPECT_EQ(out.back(), " TOO MANY STEP-HALVING");
  EXPECT_EQ(fx->run.NERR, 1);
  EXPECT_FLOAT_EQ(fx->run.TECH.TOL, 1.4899665e-8f);
}

// LS from a start off both constraints (h = (-0.39, -0.56)) converges to a
// point on them, within what the loose convergence bound leaves, and
// prints the estimates and the lower triangle of their covariance matrix.
TEST(ScoringPhase, ConvergesOnTheConstraints) {
  std::vector<double> theta = on_constraints(21);
  for (int k = 13; k <= 21; ++k) theta[k - 1] = 0.7;
  theta[9] = 0.5;
  theta[13] = 0.5;
  auto fx = hs9_at(theta);
  run_scoring(*fx, 1);
  const auto out = fx->lr.lines();
  EXPECT_EQ(fx->run.NERR, 0);
  ASSERT_EQ(with_prefix(out, " TETA").size(), 3u);
  // Row i holds i values, eight a line: rows 1-8 one line, 9-16 two, 17-21
  // three.
  EXPECT_EQ(with_prefix(out, " STD").size(), 8u + 2 * 8 + 3 * 5);
  double h[2];
  CONH(h, fx->ce.data());
  // The step's linearisation satisfies them; the bound VNEC < 0.01 stops
  // the iteration with a remainder well under the start's.
  EXPECT_NEAR(h[0], 0.0, 1e-2);
  EXPECT_NEAR(h[1], 0.0, 1e-2);
  const auto vnec = with_prefix(out, " VNEC=");
  ASSERT_FALSE(vnec.empty());
  EXPECT_LT(numbers(vnec.back().substr(6))[0], 0.01);
}

// The constraints read parameter 14: a model of 6 free parameters is
// refused before anything is computed.
TEST(ScoringPhase, FewerThanFourteenParameters) {
  test::GroupModel m(3, 0, 0, 1, 3, 0);
  m.phi(1, 1, 1.0, false);
  for (int e = 1; e <= 3; ++e) m.phi(1 + e, 1 + e, 0.5);
  for (int v = 1; v <= 3; ++v) {
    m.gamma(v, 1, 0.7);
    m.gamma(v, 1 + v, 1.0, false);
  }
  PhaseFixture fx(m, std::vector<std::string>(6, ""));
  std::vector<double> S = {1.0, 0.5, 1.0, 0.4, 0.3, 1.0};
  fx.prepare(S, 100);
  run_scoring(fx, 1);
  const auto out = fx.lr.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " *** ERROR *** THE SCORING PHASE NEEDS AT LEAST 14 FREE PARAMETERS.");
  EXPECT_EQ(fx.run.NERR, 1);
  EXPECT_TRUE(with_prefix(out, " ITT=").empty());
}

}  // namespace
}  // namespace zav
