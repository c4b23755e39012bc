// The distribution-free weights. ADFSUB's gradient and information against
// central differences of F = e' Gamma^-1 e and of Sigma (Gamma inverted
// here by Cholesky factors), its sweep of a singular Gamma, and its function
// mode; the asymptotic covariance of correlations (STEIGER) against closed
// forms: the bivariate normal, and the delta method J Gamma J' for
// fourth-order moments of real data, J the Jacobian of
// r_ij = s_ij / sqrt(s_ii s_jj).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "estimation_fixture.h"

namespace zav::test {
namespace {

long long pair_index(int i, int j) {  // 0-based position of the pair (i, j) among the pairs
  if (i < j) std::swap(i, j);
  return static_cast<long long>(i) * (i - 1) / 2 + j - 1;
}
long long packed(long long p, long long q) {  // 0-based packed element of 0-based rows p, q
  if (p < q) std::swap(p, q);
  return p * (p + 1) / 2 + q;
}

// Bivariate normal, variances 4 and 1, rho 0.5: gamma(ij, kl) =
// s_ik s_jl + s_il s_jk; the correlation's asymptotic variance is
// (1 - rho^2)^2 = 0.5625 and the variance rows become identity rows.
TEST(Steiger, BivariateNormalCorrelation) {
  const double s[2][2] = {{4.0, 1.0}, {1.0, 1.0}};
  const int pi[3] = {1, 2, 2}, pj[3] = {1, 1, 2};
  std::vector<double> gamma(6), work(6);
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q <= p; ++q) {
      const int i = pi[p] - 1, j = pj[p] - 1, k = pi[q] - 1, l = pj[q] - 1;
      gamma[static_cast<std::size_t>(packed(p, q))] = s[i][k] * s[j][l] + s[i][l] * s[j][k];
    }
  const double R[3] = {1.0, 0.5, 1.0}, zero[3] = {0.0, 0.0, 0.0}, sd[2] = {2.0, 1.0};
  STEIGER(2, gamma.data(), R, zero, sd, work.data(), false);
  EXPECT_NEAR(gamma[static_cast<std::size_t>(packed(1, 1))], 0.5625, 1e-12);
  EXPECT_EQ(gamma[static_cast<std::size_t>(packed(0, 0))], 1.0);
  EXPECT_EQ(gamma[static_cast<std::size_t>(packed(2, 2))], 1.0);
  EXPECT_EQ(gamma[static_cast<std::size_t>(packed(1, 0))], 0.0);
  EXPECT_EQ(gamma[static_cast<std::size_t>(packed(2, 0))], 0.0);
  EXPECT_EQ(gamma[static_cast<std::size_t>(packed(2, 1))], 0.0);
  // The flag adds R2 to R: the same correlation split in two.
  std::vector<double> again(6);
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q <= p; ++q) {
      const int i = pi[p] - 1, j = pj[p] - 1, k = pi[q] - 1, l = pj[q] - 1;
      again[static_cast<std::size_t>(packed(p, q))] = s[i][k] * s[j][l] + s[i][l] * s[j][k];
    }
  const double half[3] = {1.0, 0.2, 1.0}, rest[3] = {0.0, 0.3, 0.0};
  STEIGER(2, again.data(), half, rest, sd, work.data(), true);
  EXPECT_NEAR(again[static_cast<std::size_t>(packed(1, 1))], 0.5625, 1e-12);
}

// Four variables of hs9.dat: Gamma the fourth-order moments about the means
// less the products of the covariances (divisor n); STEIGER's correlation
// block against J Gamma J'.
TEST(Steiger, AgreesWithTheDeltaMethodOnRealData) {
  const int n = 4;
  std::ifstream in(reference_path("hs9.dat"));
  std::vector<std::vector<double>> x;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::vector<double> v;
    for (double d; ls >> d;) v.push_back(d);
    if (v.size() >= 4) x.push_back({v[0], v[1], v[2], v[3]});
  }
  ASSERT_EQ(x.size(), 301u);
  const double N = static_cast<double>(x.size());
  std::vector<double> m(n, 0.0);
  for (const auto& c : x)
    for (int i = 0; i < n; ++i) m[i] += c[i] / N;
  double cov[4][4] = {};
  for (const auto& c : x)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) cov[i][j] += (c[i] - m[i]) * (c[j] - m[j]) / N;
  const int P = n * (n + 1) / 2;
  std::vector<int> pi, pj;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      pi.push_back(i - 1);
      pj.push_back(j - 1);
    }
  std::vector<std::vector<double>> G(P, std::vector<double>(P, 0.0));
  for (int p = 0; p < P; ++p)
    for (int q = 0; q < P; ++q) {
      double s = 0.0;
      for (const auto& c : x)
        s += (c[pi[p]] - m[pi[p]]) * (c[pj[p]] - m[pj[p]]) * (c[pi[q]] - m[pi[q]]) * (c[pj[q]] - m[pj[q]]);
      G[p][q] = s / N - cov[pi[p]][pj[p]] * cov[pi[q]][pj[q]];
    }
  std::vector<double> gamma(static_cast<std::size_t>(P * (P + 1) / 2)), work(gamma.size());
  for (int p = 0; p < P; ++p)
    for (int q = 0; q <= p; ++q) gamma[static_cast<std::size_t>(packed(p, q))] = G[p][q];
  std::vector<double> R(P), zero(P, 0.0), sd(n);
  for (int i = 0; i < n; ++i) sd[i] = std::sqrt(cov[i][i]);
  for (int p = 0; p < P; ++p) R[p] = cov[pi[p]][pj[p]] / (sd[pi[p]] * sd[pj[p]]);
  STEIGER(n, gamma.data(), R.data(), zero.data(), sd.data(), work.data(), false);
  // J: row p (a correlation pair i > j) has 1/(s_i s_j) at (i, j) and
  // -r_ij / (2 s_ii) at (i, i), -r_ij / (2 s_jj) at (j, j).
  std::vector<std::vector<double>> J(P, std::vector<double>(P, 0.0));
  for (int p = 0; p < P; ++p) {
    const int i = pi[p], j = pj[p];
    if (i == j) continue;
    J[p][p] = 1.0 / (sd[i] * sd[j]);
    J[p][pair_index(i + 1, i + 1)] = -R[p] / (2.0 * cov[i][i]);
    J[p][pair_index(j + 1, j + 1)] = -R[p] / (2.0 * cov[j][j]);
  }
  for (int p = 0; p < P; ++p)
    for (int q = 0; q <= p; ++q) {
      if (pi[p] == pj[p] || pi[q] == pj[q]) continue;
      double v = 0.0;
      for (int a = 0; a < P; ++a)
        for (int b = 0; b < P; ++b) v += J[p][a] * G[a][b] * J[q][b];
      EXPECT_NEAR(gamma[static_cast<std::size_t>(packed(p, q))], v, 1e-12 * std::max(1.0, std::fabs(v)))
          << p << " " << q;
    }
}

// Gamma of the first `cases` cases of hs9.dat (all nine variables): the
// fourth-order moments about the means less the products of the
// covariances, divisor n; packed over the 45 pairs.
std::vector<double> hs9_gamma(int cases, std::vector<double>& S) {
  std::ifstream in(reference_path("hs9.dat"));
  std::vector<std::vector<double>> x;
  for (std::string line; std::getline(in, line) && static_cast<int>(x.size()) < cases;) {
    std::istringstream ls(line);
    std::vector<double> v;
    for (double d; ls >> d;) v.push_back(d);
    if (v.size() >= 9) x.push_back(v);
  }
  const double N = static_cast<double>(x.size());
  std::vector<double> m(9, 0.0);
  for (const auto& c : x)
    for (int i = 0; i < 9; ++i) m[i] += c[i] / N;
  std::vector<int> pi, pj;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j <= i; ++j) {
      pi.push_back(i);
      pj.push_back(j);
    }
  const int P = 45;
  std::vector<double> cov(P, 0.0);
  S.assign(P, 0.0);
  for (int p = 0; p < P; ++p)
    for (const auto& c : x) {
      const double d = (c[pi[p]] - m[pi[p]]) * (c[pj[p]] - m[pj[p]]);
      cov[p] += d / N;
      S[p] += d / (N - 1.0);
    }
  std::vector<double> G(static_cast<std::size_t>(P) * (P + 1) / 2, 0.0);
  for (int p = 0; p < P; ++p)
    for (int q = 0; q <= p; ++q) {
      double v = 0.0;
      for (const auto& c : x)
        v += (c[pi[p]] - m[pi[p]]) * (c[pj[p]] - m[pj[p]]) * (c[pi[q]] - m[pi[q]]) * (c[pj[q]] - m[pj[q]]);
      G[static_cast<std::size_t>(packed(p, q))] = v / N - cov[p] * cov[q];
    }
  return G;
}

// x' A^-1 y for packed A of order n, by Cholesky factors.
double inverse_form(const std::vector<double>& A, const std::vector<double>& x, const std::vector<double>& y,
                    int n) {
  std::vector<double> L(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = A[static_cast<std::size_t>(packed(i, j))];
      for (int k = 0; k < j; ++k) v -= L[i * n + k] * L[j * n + k];
      L[i * n + j] = i == j ? std::sqrt(v) : v / L[j * n + j];
    }
  auto solve = [&](const std::vector<double>& b) {
    std::vector<double> z(b);
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < i; ++k) z[i] -= L[i * n + k] * z[k];
      z[i] /= L[i * n + i];
    }
    return z;
  };
  const auto zx = solve(x), zy = solve(y);
  double v = 0.0;
  for (int i = 0; i < n; ++i) v += zx[i] * zy[i];
  return v;
}

struct AdfCase {
  std::unique_ptr<PhaseFixture> fx;
  std::vector<double> gamma, S, e, delta, d, ee, h, H;
  AdfArguments x;
};

// The hs9 model at its default start values with Gamma of `cases` cases.
void adf_case(AdfCase& c, int cases) {
  ModelSpec spec = hs9_model();
  c.fx = std::make_unique<PhaseFixture>(spec.m, spec.names);
  c.gamma = hs9_gamma(cases, c.S);
  c.fx->prepare(c.S, cases);
  c.fx->start_values();
  const int np = c.fx->np();
  const BWVarsRecord& b = c.fx->run.BWVARS;
  c.e.assign(45, 0.0);
  c.delta.assign(45 * static_cast<std::size_t>(np), 0.0);
  c.d.assign(static_cast<std::size_t>(b.NV) * b.N, 0.0);
  c.ee.assign(static_cast<std::size_t>(b.NV) * b.M, 0.0);
  c.h.assign(static_cast<std::size_t>(np), 0.0);
  c.H.assign(static_cast<std::size_t>(np) * (np + 1) / 2, 0.0);
  c.x = AdfArguments{};
  c.x.g = &c.fx->view;
  c.x.delta = c.delta.data();
  c.x.ld = 45;
  c.x.e = c.e.data();
  c.x.S = c.fx->S.data();
  c.x.status = c.fx->inn.data();
  c.x.gamma = c.gamma.data();
  c.x.KD = c.fx->kd.data();
  c.x.D = c.d.data();
  c.x.E = c.ee.data();
  c.x.o = 0.5f;
  c.x.h = c.h.data();
  c.x.H = c.H.data();
}

// h = -o dF/dtheta and H = 2 o Delta' Gamma^-1 Delta (o = 0.5), F and Delta
// by central differences of the model moments.
TEST(Adfsub, GradientAndInformationAgainstCentralDifferences) {
  AdfCase c;
  adf_case(c, 301);
  const std::vector<double> gamma0 = c.gamma;
  c.x.sweep = true;
  ADFSUB(c.fx->run, c.x);
  ASSERT_FALSE(c.x.failed);
  PhaseFixture& fx = *c.fx;
  const int np = fx.np();
  std::vector<double> sigma(45);
  auto residual = [&]() {
    model_sigma(fx.run, fx.view, sigma.data(), -1, false);
    std::vector<double> r(45);
    for (int k = 0; k < 45; ++k) r[k] = sigma[k] - fx.S[k];
    return r;
  };
  std::vector<std::vector<double>> D(static_cast<std::size_t>(np));
  for (int k = 0; k < np; ++k) {
    const double t = fx.ce[k], step = 1e-5 * std::max(1.0, std::fabs(t));
    fx.ce[k] = t + step;
    const auto up = residual();
    const double fu = inverse_form(gamma0, up, up, 45);
    fx.ce[k] = t - step;
    const auto down = residual();
    const double fd = inverse_form(gamma0, down, down, 45);
    fx.ce[k] = t;
    const double dF = (fu - fd) / (2 * step);
    D[k].resize(45);
    for (int r = 0; r < 45; ++r) D[k][r] = (up[r] - down[r]) / (2 * step);
    EXPECT_NEAR(c.h[k], -0.5 * dF, 1e-6 * std::max(1.0, std::fabs(dF))) << k;
  }
  for (int i = 0; i < np; ++i)
    for (int j = 0; j <= i; ++j) {
      const double want = inverse_form(gamma0, D[i], D[j], 45);
      EXPECT_NEAR(c.H[static_cast<std::size_t>(i) * (i + 1) / 2 + j], want,
                  1e-6 * std::max(1.0, std::fabs(want)))
          << i << " " << j;
    }
}

// The pairwise-likelihood route in the first group: two thresholds follow
// the 45 moments and the model's parameters; their rows of Delta are zero
// in the model's columns and their columns unit vectors, so with Gamma
// bordered by the thresholds' covariances h and H are -Delta' Gamma^-1 e
// and Delta' Gamma^-1 Delta over the bordered Delta (model columns by
// central differences of the model moments, as above).
TEST(Adfsub, PairwiseThresholdsAreMomentsAndParameters) {
  AdfCase c;
  adf_case(c, 301);
  PhaseFixture& fx = *c.fx;
  const int np = fx.np(), T = 2, n = 45 + T, all = np + T;
  fx.run.IGROUP = 1;
  fx.run.ThresholdTotal = T;
  const std::int32_t counts[1] = {T};
  // Gamma bordered: small covariances of the thresholds with the moments.
  std::vector<double> gamma(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  for (int p = 0; p < 45; ++p)
    for (int q = 0; q <= p; ++q) gamma[packed(p, q)] = c.gamma[packed(p, q)];
  for (int t = 0; t < T; ++t) {
    for (int q = 0; q < 45; ++q) gamma[packed(45 + t, q)] = 0.002 * std::sin(1.0 + q + 7.0 * t);
    gamma[packed(45 + t, 45 + t)] = 0.05 - 0.01 * t;
  }
  gamma[packed(46, 45)] = 0.01;
  const std::vector<double> gamma0 = gamma;
  // The free values, then the thresholds.
  std::vector<double> values(fx.ce.begin(), fx.ce.begin() + np);
  values.push_back(-0.4);
  values.push_back(0.7);
  fx.view.CE = values.data();
  std::vector<double> e(static_cast<std::size_t>(n), 0.0), delta(static_cast<std::size_t>(n) * all, 9.0);
  e[45] = 0.03;  // the thresholds' residuals, the caller's
  e[46] = -0.02;
  c.h.assign(static_cast<std::size_t>(all), 0.0);
  c.H.assign(static_cast<std::size_t>(all) * (all + 1) / 2, 0.0);
  c.x.gamma = gamma.data();
  c.x.e = e.data();
  c.x.delta = delta.data();
  c.x.ld = n;
  c.x.moments = n;
  c.x.h = c.h.data();
  c.x.H = c.H.data();
  c.x.pairwise = true;
  c.x.threshold_counts = counts;
  c.x.sweep = true;
  ADFSUB(fx.run, c.x);
  ASSERT_FALSE(c.x.failed);
  std::vector<double> sigma(45);
  auto moments = [&]() {
    model_sigma(fx.run, fx.view, sigma.data(), -1, false);
    return sigma;
  };
  std::vector<std::vector<double>> D(static_cast<std::size_t>(all), std::vector<double>(n, 0.0));
  for (int k = 0; k < np; ++k) {
    const double t = values[k], step = 1e-5 * std::max(1.0, std::fabs(t));
    values[k] = t + step;
    const auto up = moments();
    values[k] = t - step;
    const auto down = moments();
    values[k] = t;
    for (int r = 0; r < 45; ++r) D[k][r] = (up[r] - down[r]) / (2 * step);
  }
  for (int t = 0; t < T; ++t) D[np + t][45 + t] = 1.0;
  const auto r = moments();
  for (int k = 0; k < 45; ++k) EXPECT_NEAR(e[k], r[k] - fx.S[k], 1e-12) << k;
  for (int i = 0; i < all; ++i) {
    const double want = -inverse_form(gamma0, D[i], e, n);
    EXPECT_NEAR(c.h[i], want, 1e-6 * std::max(1.0, std::fabs(want))) << i;
    for (int j = 0; j <= i; ++j) {
      const double w = inverse_form(gamma0, D[i], D[j], n);
      EXPECT_NEAR(c.H[static_cast<std::size_t>(i) * (i + 1) / 2 + j], w, 1e-6 * std::max(1.0, std::fabs(w)))
          << i << " " << j;
    }
  }
}

// Forty cases give a Gamma of rank 39 at most over 45 moments: the sweep
// fails. Function mode then still takes the statuses from the caller's
// offset (not from a failure flag) and makes every status but 50 free.
TEST(Adfsub, SingularWeightAndFunctionMode) {
  AdfCase c;
  adf_case(c, 40);
  c.x.sweep = true;
  ADFSUB(c.fx->run, c.x);
  EXPECT_TRUE(c.x.failed);
  const int np = c.fx->np();
  std::vector<std::int32_t>& inn = c.fx->inn;
  const int offset = np + 1;
  for (int i = 0; i < np; ++i) {
    inn[i] = 99;
    inn[offset + i] = i % 3 == 0 ? 50 : -20;
  }
  double accumulator = 7.0;
  c.x.sweep = false;
  c.x.function_mode = true;
  c.x.status_offset = offset;
  c.x.accumulator = &accumulator;
  c.fx->run.IGROUP = 1;
  ADFSUB(c.fx->run, c.x);
  for (int i = 0; i < np; ++i) EXPECT_EQ(inn[i], i % 3 == 0 ? 50 : 20) << i;
  EXPECT_NE(accumulator, 7.0);  // reset at group 1, then the group's term
}

}  // namespace
}  // namespace zav::test
