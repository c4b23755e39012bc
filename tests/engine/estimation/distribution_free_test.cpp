// The asymptotic covariance of correlations (STEIGER) against closed forms:
// the bivariate normal, and the delta method J Gamma J' for fourth-order
// moments of real data, J the Jacobian of r_ij = s_ij / sqrt(s_ii s_jj).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "estimation/estimation.h"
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
      EXPECT_NEAR(gamma[static_cast<std::size_t>(packed(p, q))], v, 1e-12 * std::max(1.0, std::fabs(v))) << p << " " << q;
    }
}

}  // namespace
}  // namespace zav::test
