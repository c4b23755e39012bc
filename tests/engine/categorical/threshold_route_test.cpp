// The first group's distribution-free set-up when the grouped continuous
// model's thresholds are parameters: the sample thresholds follow the
// model's parameters, their weights join the moment weight matrix, and the
// means moments of the standardised variables add nothing.
#include "estimation/threshold_route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {
namespace {

// Packed lower triangle by rows, 1-based.
std::size_t at(int i, int j) {
  if (i < j) std::swap(i, j);
  return static_cast<std::size_t>(i) * (i - 1) / 2 + j - 1;
}

// e' G^-1 e for a packed symmetric positive definite G of order n, by a
// Cholesky factor; NaN when G is not positive definite.
double quadratic_form(const std::vector<double>& G, const std::vector<double>& e) {
  const int n = static_cast<int>(e.size());
  std::vector<double> L(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = G[at(i, j)];
      for (int k = 1; k < j; ++k) s -= L[(i - 1) * n + k - 1] * L[(j - 1) * n + k - 1];
      if (i == j) {
        if (!(s > 0.0)) return std::nan("");
        L[(i - 1) * n + i - 1] = std::sqrt(s);
      } else {
        L[(i - 1) * n + j - 1] = s / L[(j - 1) * n + j - 1];
      }
    }
  double q = 0.0;
  std::vector<double> y(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    double s = e[static_cast<std::size_t>(i - 1)];
    for (int k = 1; k < i; ++k) s -= L[(i - 1) * n + k - 1] * y[static_cast<std::size_t>(k - 1)];
    y[static_cast<std::size_t>(i - 1)] = s / L[(i - 1) * n + i - 1];
    q += y[static_cast<std::size_t>(i - 1)] * y[static_cast<std::size_t>(i - 1)];
  }
  return q;
}

// Two binary items and the constant: nobs = 2, nv = 3, so the moments are
// (1,1), (2,1), (2,2), the means (3,1), (3,2) (m0 = 5; the constant's own
// moment is left out) and the thresholds 6 and 7. The pairwise likelihood's
// estimates are the correlation, then the two thresholds; N = 100.
TEST(ThresholdRoute, GroupOneSetupGathersThresholdsAndNeutralisesTheMeans) {
  zav::Run run;
  run.ThresholdTotal = 2;
  run.BWVARS.CategoricalList[kMaxListVariables] = 2;
  const std::int32_t ncat[2] = {2, 2};
  // Column by column, the outer bounds in columns 1 and 3.
  const double table[6] = {-9999, -9999, 0.1, -0.2, 9999, 9999};
  const double cov[6] = {0.0054558, 0.001, 0.0157080, -0.002, 0.004, 0.0157080};
  // The raw category means 1.5 and 1.6 in the constant's row.
  std::vector<double> S = {1.0, 0.809017, 1.0, 1.5, 1.6, 1.0};
  // The moments' weights as the categorical stage leaves them: unit rows
  // at the variances, N Var(r) at the correlation; the mean rows hold what
  // nothing has defined (7 everywhere).
  std::vector<double> W(28, 0.0);
  W[at(1, 1)] = 1.0;
  W[at(2, 2)] = 100.0 * cov[0];
  W[at(3, 3)] = 1.0;
  for (int k = 4; k <= 5; ++k)
    for (int c = 1; c <= k; ++c) W[at(k, c)] = 7.0;
  std::vector<double> thresholds(2, -1.0);

  ThresholdRouteArrays a;
  a.nobs = 2;
  a.nv = 3;
  a.NCAT = ncat;
  a.table = table;
  a.cov = cov;
  a.N = 100.0;
  a.S = S.data();
  a.W = W.data();
  a.thresholds = thresholds.data();
  threshold_route_setup(run, a);

  EXPECT_EQ(S, (std::vector<double>{1.0, 0.809017, 1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(thresholds, (std::vector<double>{0.1, -0.2}));
  // The mean rows are unit rows.
  for (int k = 4; k <= 5; ++k)
    for (int c = 1; c <= k; ++c) EXPECT_DOUBLE_EQ(W[at(k, c)], c == k ? 1.0 : 0.0) << k << "," << c;
  // Residuals at the correlation and the thresholds only (the variances
  // of a correlation matrix and the zeroed means fit exactly): the form
  // over all seven moments is d' (N V)^-1 d over the three estimates,
  // 0.00458767317610139 by exact rational elimination in plain python.
  const std::vector<double> e = {0.0, 0.02, 0.0, 0.0, 0.0, -0.05, 0.03};
  EXPECT_NEAR(quadratic_form(W, e), 0.00458767317610139, 1e-14);
}

// The moments' residuals less the constant's own (the sixth of NV2 = 6),
// then model less sample threshold: 0.3 - 0.1 and -0.1 - (-0.2).
TEST(ThresholdRoute, ResidualsAreTheMomentsThenTheThresholds) {
  const double moments[6] = {0.0, -0.01, 0.0, 0.0, 0.0, 99.0};
  const double model[2] = {0.3, -0.1}, sample[2] = {0.1, -0.2};
  std::vector<double> e(8, 42.0);
  threshold_route_residuals(6, 2, moments, model, sample, e.data());
  const double want[7] = {0.0, -0.01, 0.0, 0.0, 0.0, 0.2, 0.1};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(e[static_cast<std::size_t>(k)], want[k], 1e-15) << k;
  EXPECT_EQ(e[7], 42.0);  // n = 7 values, nothing past them
}

// Three free values 1, 2, 3, two fixed ones 8, 9, one constraint row's
// bounds (7): the pass's copies put the thresholds 0.5, -0.5 after the
// free values, the fixed ones behind them, the thresholds unbounded; the
// way back returns the free and fixed values in the caller's layout and
// the thresholds apart, whatever the steps did to them. The constraint
// (p1 - p3 = c, one column of three rows) gets 0 at the thresholds.
TEST(ThresholdRoute, ThresholdsSitBetweenTheFreeAndTheFixedValues) {
  const double CE[5] = {1.0, 2.0, 3.0, 8.0, 9.0};
  const float lo[4] = {0.0f, -1.0e30f, -4.0f, 7.0f}, hi[4] = {1.0e30f, 5.0f, 6.0f, 7.0f};
  const float C[3] = {1.0f, 0.0f, -1.0f};
  const double start[2] = {0.5, -0.5};
  ThresholdParameters t;
  threshold_parameters_in(3, 2, 2, 1, CE, lo, hi, C, start, t);
  EXPECT_EQ(t.CE, (std::vector<double>{1.0, 2.0, 3.0, 0.5, -0.5, 8.0, 9.0}));
  EXPECT_EQ(t.PMIN, (std::vector<float>{0.0f, -1.0e30f, -4.0f, -1.0e30f, -1.0e30f, 7.0f}));
  EXPECT_EQ(t.PMAX, (std::vector<float>{1.0e30f, 5.0f, 6.0f, 1.0e30f, 1.0e30f, 7.0f}));
  EXPECT_EQ(t.C, (std::vector<float>{1.0f, 0.0f, -1.0f, 0.0f, 0.0f}));
  ThresholdParameters z;
  threshold_parameters_in(3, 2, 2, 1, CE, lo, hi, nullptr, nullptr, z);
  EXPECT_EQ(z.CE, (std::vector<double>{1.0, 2.0, 3.0, 0.0, 0.0, 8.0, 9.0}));
  EXPECT_TRUE(z.C.empty());
  // Two constraints: each column widened on its own.
  const float C2[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  const float lo2[5] = {0.0f, 0.0f, 0.0f, 7.0f, 7.0f}, hi2[5] = {1.0f, 1.0f, 1.0f, 7.0f, 7.0f};
  ThresholdParameters w;
  threshold_parameters_in(3, 2, 2, 2, CE, lo2, hi2, C2, nullptr, w);
  EXPECT_EQ(w.C, (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 4.0f, 5.0f, 6.0f, 0.0f, 0.0f}));

  t.CE = {1.5, 2.5, 3.5, 0.25, -0.75, 8.0, 9.0};
  double back[6] = {0, 0, 0, 0, 0, 42.0}, thresholds[2] = {};
  threshold_parameters_out(3, 2, 2, t, back, thresholds);
  const double want[6] = {1.5, 2.5, 3.5, 8.0, 9.0, 42.0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(back[k], want[k]) << k;
  EXPECT_EQ(thresholds[0], 0.25);
  EXPECT_EQ(thresholds[1], -0.75);
}

// Two free values, three thresholds, one constraint of the model's (p1 =
// p2, constant 0.5). Two /TCONSTRAINTS rows over four categorical
// parameters (one correlation, then the three thresholds): t1 - t3 = 0
// and 2 t2 = 1.5. They follow the model's column, 0 at the free values, with
// their right-hand sides after its constant and a 0 bound each after its
// bound.
TEST(ThresholdRoute, ThresholdConstraintsFollowTheModelsOwn) {
  const double CE[2] = {1.0, 2.0};
  const float lo[3] = {-1.0f, -2.0f, 7.0f}, hi[3] = {1.0f, 2.0f, 7.0f};
  const float C[2] = {1.0f, -1.0f}, CC[1] = {0.5f};
  const float rows[8] = {9.0f, 1.0f, 0.0f, -1.0f, 9.0f, 0.0f, 2.0f, 0.0f}, values[2] = {0.0f, 1.5f};
  ThresholdParameters t;
  threshold_parameters_in(2, 3, 0, 1, CE, lo, hi, C, nullptr, t);
  threshold_constraints_in(2, 3, 1, CC, 2, 4, rows, values, t);
  EXPECT_EQ(t.C, (std::vector<float>{1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f,
                                     0.0f, 2.0f, 0.0f}));
  EXPECT_EQ(t.CC, (std::vector<float>{0.5f, 0.0f, 1.5f}));
  EXPECT_EQ(t.PMIN, (std::vector<float>{-1.0f, -2.0f, -1.0e30f, -1.0e30f, -1.0e30f, 7.0f, 0.0f, 0.0f}));
  EXPECT_EQ(t.PMAX, (std::vector<float>{1.0f, 2.0f, 1.0e30f, 1.0e30f, 1.0e30f, 7.0f, 0.0f, 0.0f}));
  // Without constraints of the model's the rows are the only columns.
  ThresholdParameters u;
  threshold_parameters_in(2, 3, 0, 0, CE, lo, hi, nullptr, nullptr, u);
  threshold_constraints_in(2, 3, 0, nullptr, 1, 4, rows + 4, values + 1, u);
  EXPECT_EQ(u.C, (std::vector<float>{0.0f, 0.0f, 0.0f, 2.0f, 0.0f}));
  EXPECT_EQ(u.CC, (std::vector<float>{1.5f}));
}

// Two groups of 2 and 1 model parameters, items of 3 and 2 categories (T
// = 3), one fixed value, one user constraint (group 1's first parameter
// equal to group 2's, constant 0.25) and in group 2 one /TCONSTRAINTS row
// over its four categorical parameters (one correlation, then the three
// thresholds): t(1,2) - t(2,1) = 0.1. The route's order puts each group's
// thresholds after its model parameters: rows 1-2 group 1's parameters,
// 3-5 its thresholds, 6 group 2's parameter, 7-9 its thresholds. Columns:
// the user's; GCMCON's t(1,1), t(1,2) and t(2,1) of group 1 equal group
// 2's; group 2's own row at rows 8 and 9. All by hand.
TEST(ThresholdRoute, SeveralGroupsThresholdsAfterEachGroupsParameters) {
  zav::Run run;
  BWVarsRecord& b = run.BWVARS;
  b.CategoricalList[0] = 1;
  b.CategoricalList[1] = 2;
  b.CategoricalList[kMaxListVariables] = 2;
  run.ThresholdTotal = 3;
  run.GroupCounts[0][GC_NFREE - 1] = 2;
  run.GroupCounts[1][GC_NFREE - 1] = 1;
  const std::int32_t NCAT[2] = {3, 2};
  const double CE[4] = {1.0, 2.0, 3.0, 9.0};
  const double thresholds[6] = {-0.5, 0.5, 0.1, -0.4, 0.6, 0.2};
  const float lo[4] = {-1.0f, -2.0f, -3.0f, 7.0f}, hi[4] = {1.0f, 2.0f, 3.0f, 7.0f};
  const float C[3] = {1.0f, 0.0f, -1.0f}, CC[1] = {0.25f};
  const float rows[4] = {9.0f, 0.0f, 1.0f, -1.0f}, values[1] = {0.1f};
  const GroupThresholdConstraints tcon[2] = {{}, {1, 4, rows, values}};
  GroupThresholdInput in;
  in.groups = 2;
  in.fixed = 1;
  in.ncon = 1;
  in.CE = CE;
  in.PMIN = lo;
  in.PMAX = hi;
  in.C = C;
  in.CC = CC;
  in.thresholds = thresholds;
  in.tcon = tcon;
  in.NCAT = NCAT;
  ThresholdParameters t;
  ASSERT_EQ(group_threshold_parameters_in(run, in, t), 5);
  EXPECT_EQ(t.CE, (std::vector<double>{1.0, 2.0, -0.5, 0.5, 0.1, 3.0, -0.4, 0.6, 0.2, 9.0}));
  const float U = 1.0e30f;
  EXPECT_EQ(t.PMIN,
            (std::vector<float>{-1.0f, -2.0f, -U, -U, -U, -3.0f, -U, -U, -U, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(t.PMAX, (std::vector<float>{1.0f, 2.0f, U, U, U, 3.0f, U, U, U, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(t.C, (std::vector<float>{
                     1, 0, 0, 0, 0, -1, 0,  0,  0,   // p(1,1) = p(2,1)
                     0, 0, 1, 0, 0, 0,  -1, 0,  0,   // t(1,1) equal
                     0, 0, 0, 1, 0, 0,  0,  -1, 0,   // t(1,2) equal
                     0, 0, 0, 0, 1, 0,  0,  0,  -1,  // t(2,1) equal
                     0, 0, 0, 0, 0, 0,  0,  1,  -1,  // group 2's own row
                 }));
  EXPECT_EQ(t.CC, (std::vector<float>{0.25f, 0.0f, 0.0f, 0.0f, 0.1f}));
  // Back: the model's values and the fixed one in the driver's order, each
  // group's thresholds after the pass.
  t.CE[0] = 1.5;
  t.CE[5] = 3.5;
  t.CE[8] = 0.7;
  double back[4] = {0, 0, 0, 0}, thr[6] = {};
  group_threshold_parameters_out(run, 2, 1, t, back, thr);
  EXPECT_EQ(std::vector<double>(back, back + 4), (std::vector<double>{1.5, 2.0, 3.5, 9.0}));
  EXPECT_EQ(std::vector<double>(thr, thr + 6), (std::vector<double>{-0.5, 0.5, 0.1, -0.4, 0.6, 0.7}));
  // Without user constraints the columns start with GCMCON's.
  in.ncon = 0;
  in.C = nullptr;
  in.CC = nullptr;
  in.tcon = nullptr;
  const float lo0[3] = {-1.0f, -2.0f, -3.0f}, hi0[3] = {1.0f, 2.0f, 3.0f};
  in.PMIN = lo0;
  in.PMAX = hi0;
  ThresholdParameters u;
  ASSERT_EQ(group_threshold_parameters_in(run, in, u), 3);
  EXPECT_EQ(std::vector<float>(u.C.begin(), u.C.begin() + 9),
            (std::vector<float>{0, 0, 1, 0, 0, 0, -1, 0, 0}));
  EXPECT_EQ(u.CC, (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(u.PMIN.size(), 12u);
}

// A later group's one-factor model, three items: sigma_ij = phi l_i l_j +
// delta_ij psi_i. Standardised, its correlations are phi l_i l_j / (s_i
// s_j), s_i = sqrt(psi_i + phi l_i^2) (closed form), and the derivatives
// of the covariances in (l_1..l_3, phi, psi_1..psi_3), written by hand,
// become those of the correlations: central differences of the closed
// form. A non-positive variance leaves both arrays as they were.
TEST(ThresholdRoute, LaterGroupsCorrelationsAreTheStandardisedCovariances) {
  const int nv = 3, np = 7, ld = 8;  // 6 moments and two rows past them
  const double theta[np] = {-0.5, 0.8, 0.6, 1.3, 0.7, 0.4, 0.9};
  auto covariances = [&](const double* t, std::vector<double>& sigma, std::vector<double>* Delta) {
    const double* l = t;
    const double phi = t[3];
    const double* psi = t + 4;
    sigma.assign(6, 0.0);
    if (Delta != nullptr) Delta->assign(static_cast<std::size_t>(np) * ld, 0.0);
    for (int i = 0; i < nv; ++i)
      for (int j = 0; j <= i; ++j) {
        const std::size_t k = static_cast<std::size_t>(i * (i + 1) / 2 + j);
        sigma[k] = phi * l[i] * l[j] + (i == j ? psi[i] : 0.0);
        if (Delta == nullptr) continue;
        auto d = [&](int a) -> double& { return (*Delta)[static_cast<std::size_t>(a) * ld + k]; };
        d(i) += phi * l[j];
        d(j) += phi * l[i];
        d(3) = l[i] * l[j];
        if (i == j) d(4 + i) = 1.0;
      }
  };
  auto correlations = [&](const double* t) {
    const double phi = t[3];
    std::vector<double> r(6, 1.0), s(3);
    for (int i = 0; i < nv; ++i) s[i] = std::sqrt(t[4 + i] + phi * t[i] * t[i]);
    for (int i = 0; i < nv; ++i)
      for (int j = 0; j < i; ++j)
        r[static_cast<std::size_t>(i * (i + 1) / 2 + j)] = phi * t[i] * t[j] / (s[i] * s[j]);
    return r;
  };
  std::vector<double> sigma, Delta;
  covariances(theta, sigma, &Delta);
  Delta[6] = Delta[7] = 5.0;  // rows past the block stay
  ASSERT_TRUE(standardised_correlations(nv, np, ld, sigma.data(), Delta.data()));
  const std::vector<double> rho = correlations(theta);
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(sigma[k], rho[k], 1e-14) << k;
  const double h = 1e-6;
  for (int a = 0; a < np; ++a) {
    double up[np], down[np];
    for (int b = 0; b < np; ++b) up[b] = down[b] = theta[b];
    up[a] += h;
    down[a] -= h;
    const std::vector<double> ru = correlations(up), rd = correlations(down);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(Delta[static_cast<std::size_t>(a) * ld + k], (ru[k] - rd[k]) / (2 * h), 1e-8)
          << a << "," << k;
  }
  EXPECT_EQ(Delta[6], 5.0);
  EXPECT_EQ(Delta[7], 5.0);
  // psi_2 = -phi l_2^2: the second variance is 0.
  double zero[np];
  for (int b = 0; b < np; ++b) zero[b] = theta[b];
  zero[5] = -theta[3] * theta[1] * theta[1];
  covariances(zero, sigma, &Delta);
  const std::vector<double> s0 = sigma, d0 = Delta;
  EXPECT_FALSE(standardised_correlations(nv, np, ld, sigma.data(), Delta.data()));
  EXPECT_EQ(sigma, s0);
  EXPECT_EQ(Delta, d0);
}

}  // namespace
}  // namespace zav
