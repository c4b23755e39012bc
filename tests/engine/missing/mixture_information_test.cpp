// The mixture information matrix (MIXGAMA).
//
// Two components: A and B against central differences of each case's
// ln(pi_1 f_1 + (1 - pi_1) f_2), the bivariate normal densities written out
// in the test, over the parameters sigma_1 (packed), mu_1, pi_1, sigma_2,
// mu_2. One component at the sample means and covariances (divisor N): the
// sandwich is the distribution-free covariance of the moments, m_abcd -
// s_ab s_cd for the covariances, the third moments m_abc between
// covariances and means, and S for the means.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// Records of three values; the mixture variables are the first and third.
const std::vector<double> kCases = {0.3,  7, -0.4, 1.9, 7, 1.2, -1.1, 7, 0.5, 2.6, 7, 0.7, 0.8, 7, 2.1,
                                    -0.2, 7, -1.3, 3.1, 7, 1.8, 1.4,  7, 0.1, 0.0, 7, 0.9, 2.2, 7, -0.3};
constexpr int kN = 10;

std::size_t packed(int r, int c) { return r >= c ? r * (r + 1) / 2 + c : c * (c + 1) / 2 + r; }

// ln f of the bivariate normal with packed covariance (s11, s21, s22).
double log_density(double x1, double x2, const double* sigma, const double* mu) {
  const double det = sigma[0] * sigma[2] - sigma[1] * sigma[1], d1 = x1 - mu[0], d2 = x2 - mu[1];
  const double q = (sigma[2] * d1 * d1 - 2 * sigma[1] * d1 * d2 + sigma[0] * d2 * d2) / det;
  return -std::log(2 * M_PI) - 0.5 * std::log(det) - 0.5 * q;
}

// theta = (sigma_1[3], mu_1[2], pi_1, sigma_2[3], mu_2[2]).
double case_log_likelihood(const std::vector<double>& t, int i) {
  const double x1 = kCases[3 * i], x2 = kCases[3 * i + 2];
  return std::log(t[5] * std::exp(log_density(x1, x2, &t[0], &t[3])) +
                  (1 - t[5]) * std::exp(log_density(x1, x2, &t[6], &t[9])));
}

struct TwoComponents {
  const char* name;
  double pi1;
};

class MixtureInformationOfTwo : public ::testing::TestWithParam<TwoComponents> {};

TEST_P(MixtureInformationOfTwo, AAndBAreTheCasesAverageHessianAndGradientProducts) {
  const double pi1 = GetParam().pi1;
  const std::vector<double> theta = {1.0, 0.3, 2.0, 0.1, -0.2, pi1, 1.5, -0.2, 0.8, 2.0, 1.0};
  const int q = 11;
  ListingRun t;
  const MixtureCases x{kCases.data(), kN, 3, {1, 3}};
  const std::vector<MixtureComponent> comps = {{pi1, {0.1, -0.2}, {1.0, 0.3, 2.0}},
                                               {1 - pi1, {2.0, 1.0}, {1.5, -0.2, 0.8}}};
  const MixtureInformation m = MIXGAMA(t.run, x, comps);
  ASSERT_EQ(m.q, q);
  ASSERT_EQ(m.A.size(), 66u);
  std::vector<double> A(66, 0.0), B(66, 0.0);
  // ln L bends sharply in pi_1 at the cases where f_1 far exceeds f_2: a
  // smaller step there.
  const double h1 = 1e-5;
  std::vector<double> h2(q, 2e-4);
  h2[5] = 2e-6;
  for (int i = 0; i < kN; ++i) {
    auto f = [&](std::vector<double> v) { return case_log_likelihood(v, i); };
    std::vector<double> g(q);
    for (int a = 0; a < q; ++a) {
      std::vector<double> up(theta), dn(theta);
      up[a] += h1;
      dn[a] -= h1;
      g[a] = (f(up) - f(dn)) / (2 * h1);
    }
    for (int a = 0; a < q; ++a)
      for (int c = 0; c <= a; ++c) {
        std::vector<double> pp(theta), pm(theta), mp(theta), mm(theta);
        pp[a] += h2[a], pp[c] += h2[c];
        pm[a] += h2[a], pm[c] -= h2[c];
        mp[a] -= h2[a], mp[c] += h2[c];
        mm[a] -= h2[a], mm[c] -= h2[c];
        A[packed(a, c)] += (f(pp) - f(pm) - f(mp) + f(mm)) / (4 * h2[a] * h2[c]) / kN;
        B[packed(a, c)] += g[a] * g[c] / kN;
      }
  }
  for (int a = 0; a < q; ++a)
    for (int c = 0; c <= a; ++c) {
      const std::size_t e = packed(a, c);
      EXPECT_NEAR(m.A[e], A[e], 1e-5 * std::fabs(A[e]) + 1e-7) << "A(" << a + 1 << ", " << c + 1 << ")";
      EXPECT_NEAR(m.B[e], B[e], 1e-5 * std::fabs(B[e]) + 1e-9) << "B(" << a + 1 << ", " << c + 1 << ")";
    }
  // The log determinants.
  EXPECT_NEAR(m.log_det[0], std::log(2.0 - 0.09), 1e-12);
  EXPECT_NEAR(m.log_det[1], std::log(1.2 - 0.04), 1e-12);
}

// With pi_1 = 0 the first component's posteriors vanish, but its fraction's
// score r_1 - r_2 still enters B.
INSTANTIATE_TEST_SUITE_P(Fractions, MixtureInformationOfTwo,
                         ::testing::Values(TwoComponents{"inside", 0.35}, TwoComponents{"zero", 0.0}),
                         [](const ::testing::TestParamInfo<TwoComponents>& info) { return info.param.name; });

TEST(MixtureInformation, OneComponentGivesTheDistributionFreeCovarianceOfTheMoments) {
  double mean[2] = {0, 0};
  for (int i = 0; i < kN; ++i) {
    mean[0] += kCases[3 * i] / kN;
    mean[1] += kCases[3 * i + 2] / kN;
  }
  auto dev = [&](int i, int a) { return kCases[3 * i + 2 * a] - mean[a]; };
  auto moment = [&](std::vector<int> idx) {
    double s = 0;
    for (int i = 0; i < kN; ++i) {
      double prod = 1;
      for (int a : idx) prod *= dev(i, a);
      s += prod / kN;
    }
    return s;
  };
  const double s11 = moment({0, 0}), s21 = moment({1, 0}), s22 = moment({1, 1});
  ListingRun t;
  const MixtureCases x{kCases.data(), kN, 3, {1, 3}};
  const MixtureInformation m = MIXGAMA(t.run, x, {{1.0, {mean[0], mean[1]}, {s11, s21, s22}}});
  ASSERT_EQ(m.q, 5);
  // Parameter k: sigma (1,1), (2,1), (2,2), then mu 1, mu 2.
  const std::vector<std::vector<int>> of = {{0, 0}, {1, 0}, {1, 1}, {0}, {1}};
  const double s[3] = {s11, s21, s22};
  for (int a = 0; a < 5; ++a)
    for (int c = 0; c <= a; ++c) {
      double expected = 0;
      if (a < 3 && c < 3) {
        expected = moment({of[a][0], of[a][1], of[c][0], of[c][1]}) - s[a] * s[c];
      } else if (c < 3) {
        expected = moment({of[a][0], of[c][0], of[c][1]});
      } else {
        expected = moment({of[a][0], of[c][0]});
      }
      EXPECT_NEAR(m.covariance[packed(a, c)], expected, 1e-10) << a + 1 << ", " << c + 1;
    }
}

}  // namespace
}  // namespace zav
