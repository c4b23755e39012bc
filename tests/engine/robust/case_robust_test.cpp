// The case-robust kernels on hs9: the robust moments (HUBRCOV, RBSTCV),
// the list of the smallest weights (SMLWTS) and the case-weighted and
// Huber-type statistics (ROBSTW, HUBRBST).
//
// Independent references:
// - with every weight 1 the estimators reduce to closed forms: RBSTCV
//   gives the sample means and S (divisor sum w^2 - 1 = N - 1), HUBRCOV
//   the sample means and S_N / kappa_9, kappa_9 = 0.99997281 (R: pchisq(
//   qchisq(1e-4, 9, lower = FALSE), 11) + qchisq(...) 1e-4 / 9); Gamma_w
//   is Gamma (N / (N - 1))^2 and Gamma_N / kappa_9^2, and tr(U Gamma_w)
//   is 25.147857 (N / (N - 1))^2 = 25.315789 (R, at the reference
//   estimates);
// - with weights below 1 the estimates are checked against their
//   fixed-point equations, and Gamma against J^-1 B J^-T formed here from
//   central differences of the estimating equations written out in the
//   test (J) and the cross-products of the case terms (B).
#include "robust/case_robust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "dense_test_matrices.h"
#include "hs9_robust_fixture.h"
#include "robust/case_robust_statistics.h"
#include "robust/case_weights.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using testing::full;
using testing::hs9;
using testing::Hs9Robust;
using testing::inverse;
using testing::Matrix;
using testing::multiply;
using testing::transpose;

constexpr int p = Hs9Robust::p, N = Hs9Robust::N, ps = Hs9Robust::n;
constexpr double kKappa9 = 0.99997281;  // R, for phi = 1e-4
const double kN = static_cast<double>(N) / (N - 1);

long P(long i, long j) { return Hs9Robust::P(i, j); }

// Divisor-N covariances of hs9.
std::vector<double> covariances_n() {
  std::vector<double> s(hs9().S);
  for (double& v : s) v /= kN;
  return s;
}

// The hs9 cases with a weight column after the nine variables.
struct Cases {
  std::vector<double> X;
  std::vector<double> means, moments, distances;
  CaseRobustMoments m;
  explicit Cases(const std::vector<double>& start) {
    X = hs9().X;
    X.resize(static_cast<std::size_t>(N) * (p + 1), -5.0);
    means = hs9().means;
    moments = start;
    distances.assign(N, 0.0);
    m.p = p;
    m.N = N;
    m.X = X.data();
    m.ld = N;
    m.weight_column = p;
    m.means = means.data();
    m.moments = moments.data();
    m.distances = distances.data();
  }
  double weight(int c) const { return X[static_cast<std::size_t>(p) * N + c]; }
};

TEST(CaseRobustMoments, HuberWithEveryWeightOneScalesTheDivisorNMatrix) {
  test::ListingRun lr;
  Cases c(covariances_n());
  EXPECT_EQ(HUBRCOV(lr.run, c.m, 1e-4), 0);
  const std::vector<double> sn = covariances_n();
  for (int i = 0; i < p; ++i) EXPECT_NEAR(c.means[i], hs9().means[i], 1e-12);
  for (int k = 0; k < ps; ++k)
    EXPECT_NEAR(c.moments[k], sn[k] / kKappa9, std::fabs(sn[k]) * 1e-8 + 1e-14) << k;
  double r = 0.0;
  HUBRKAP(p, 1e-4, &r);
  EXPECT_NEAR(r * r, 33.7199, 1e-4);
  double largest = 0.0;
  for (int k = 0; k < N; ++k) {
    EXPECT_EQ(c.weight(k), 1.0);
    largest = std::max(largest, c.distances[k] * c.distances[k]);
  }
  EXPECT_NEAR(largest, 28.76, 0.01);
  EXPECT_EQ(lr.run.NERR, 0);
}

TEST(CaseRobustMoments, CrWithEveryWeightOneGivesTheSampleMoments) {
  test::ListingRun lr;
  Cases c(hs9().S);
  double scale = 0.0;
  EXPECT_TRUE(RBSTCV(lr.run, c.m, 100.0, 1.25, scale));
  for (int i = 0; i < p; ++i) EXPECT_NEAR(c.means[i], hs9().means[i], 1e-12);
  for (int k = 0; k < ps; ++k) EXPECT_NEAR(c.moments[k], hs9().S[k], 1e-12) << k;
  EXPECT_NEAR(scale, 1.0, 1e-12);
  for (int k = 0; k < N; ++k) EXPECT_EQ(c.weight(k), 1.0);
}

// Campbell's weight written out: 1 up to d0, then (d0/d) exp(-c^2/2) with
// c = (d - d0)/b2, 0 beyond c = 6.
double campbell(double d, double d0, double b2) {
  if (d <= d0) return 1.0;
  const double c = (d - d0) / b2;
  return c > 6.0 ? 0.0 : d0 / d * std::exp(-c * c / 2.0);
}

// The squared distance of case c from mu under Sigma^-1 (dense inverse).
double distance2(const std::vector<double>& X, int c, const double* mu, const Matrix& inv) {
  double s = 0.0;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j)
      s += (X[static_cast<std::size_t>(i) * N + c] - mu[i]) * inv[static_cast<std::size_t>(j) * p + i] *
           (X[static_cast<std::size_t>(j) * N + c] - mu[j]);
  return s;
}

TEST(CaseRobustMoments, CrDefaultsMeetTheirFixedPointEquations) {
  test::ListingRun lr;
  lr.run.TECH.CONVCR = 1e-12f;
  lr.run.TECH.ITENOR = 1000;
  Cases c(hs9().S);
  double scale = 0.0;
  ASSERT_TRUE(RBSTCV(lr.run, c.m, 2.0, 1.25, scale));
  const double d0 = 3.0 + 2.0 / std::sqrt(2.0);  // 4.4142136
  const Matrix inv = inverse(full(c.moments, p), p);
  std::vector<double> w(N), mean(p, 0.0), cov(ps, 0.0);
  double sw = 0.0, sw2 = 0.0;
  int smallest = 0;
  for (int k = 0; k < N; ++k) {
    w[k] = campbell(std::sqrt(distance2(hs9().X, k, c.means.data(), inv)), d0, 1.25);
    EXPECT_NEAR(c.weight(k), w[k], 1e-9) << k;
    if (w[k] < w[smallest]) smallest = k;
    sw += w[k];
    sw2 += w[k] * w[k];
    for (int i = 0; i < p; ++i) mean[i] += w[k] * hs9().X[static_cast<std::size_t>(i) * N + k];
  }
  for (int i = 0; i < p; ++i) EXPECT_NEAR(c.means[i], mean[i] / sw, 1e-9);
  for (int k = 0; k < N; ++k)
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j)
        cov[P(i, j)] += w[k] * w[k] * (hs9().X[static_cast<std::size_t>(i - 1) * N + k] - c.means[i - 1]) *
                        (hs9().X[static_cast<std::size_t>(j - 1) * N + k] - c.means[j - 1]);
  for (int k = 0; k < ps; ++k) EXPECT_NEAR(c.moments[k], cov[k] / (sw2 - 1.0), 1e-9) << k;
  EXPECT_NEAR(scale, std::sqrt((N - 1.0) / (sw2 - 1.0)), 1e-12);
  // Case 180 lies farthest from the sample centre: distance 5.35 under S,
  // against d0 = 4.414.
  EXPECT_EQ(smallest, 179);
  const Matrix sample = inverse(full(hs9().S, p), p);
  int farthest = 0;
  for (int k = 0; k < N; ++k)
    if (distance2(hs9().X, k, hs9().means.data(), sample) >
        distance2(hs9().X, farthest, hs9().means.data(), sample))
      farthest = k;
  EXPECT_EQ(farthest, 179);
  EXPECT_NEAR(std::sqrt(distance2(hs9().X, 179, hs9().means.data(), sample)), 5.35, 0.005);
}

// Two collinear variables (V3 = V1 + V2): the message, one error, and the
// start moments.
TEST(CaseRobustMoments, ASingularStartKeepsTheStartMoments) {
  for (const bool huber : {false, true}) {
    SCOPED_TRACE(huber ? "HUBRCOV" : "RBSTCV");
    test::ListingRun lr;
    const int n = 6;
    std::vector<double> X = {1, 2, 4, 3, 5, 7, 2, 1, 3, 5, 4, 2, 0, 0, 0, 0, 0, 0, -5, -5, -5, -5, -5, -5};
    for (int c = 0; c < n; ++c) X[2 * n + c] = X[c] + X[n + c];
    std::vector<double> means(3, 0.0), moments(6, 0.0), distances(n);
    for (int i = 0; i < 3; ++i) {
      for (int c = 0; c < n; ++c) means[i] += X[i * n + c] / n;
    }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= i; ++j)
        for (int c = 0; c < n; ++c)
          moments[P(i, j)] +=
              (X[(i - 1) * n + c] - means[i - 1]) * (X[(j - 1) * n + c] - means[j - 1]) / (n - 1);
    const std::vector<double> means0 = means, moments0 = moments;
    CaseRobustMoments m;
    m.p = 3;
    m.N = n;
    m.X = X.data();
    m.ld = n;
    m.weight_column = 3;
    m.means = means.data();
    m.moments = moments.data();
    m.distances = distances.data();
    double scale = 0.0;
    if (huber)
      EXPECT_NE(HUBRCOV(lr.run, m, 0.1), 0);
    else
      EXPECT_FALSE(RBSTCV(lr.run, m, 2.0, 1.25, scale));
    EXPECT_EQ(lr.run.NERR, 1);
    EXPECT_EQ(means, means0);
    EXPECT_EQ(moments, moments0);
    const auto lines = lr.lines();
    const auto at =
        std::find(lines.begin(), lines.end(), "*** CASE ROBUST WEIGHTING FAILED DUE TO A MATRIX WHICH");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "");
    EXPECT_EQ(*(at + 1), "     IS NOT POSITIVE DEFINITE.");
  }
}

TEST(SmallestWeights, ListsAscendingWithTiesInCaseOrder) {
  struct Case {
    std::vector<double> weights;
    std::vector<std::string> expected;  // the lines after the dashes
  };
  const std::vector<Case> cases = {
      // Three cases, all kept; the two equal weights in case order.
      {{0.5, 0.5, 0.25},
       {"", "   CASE NUMBER        13        11        12", "",
        "   WEIGHT" + std::string(8, ' ') + "    0.2500    0.5000    0.5000"}},
      // Seven cases, two below 1.
      {{1, 1, 0.9, 1, 1, 0.75, 1},
       {"", "   CASE NUMBER        16        13", "",
        "   WEIGHT" + std::string(8, ' ') + "    0.7500    0.9000", "",
        "   CASE ROBUST WEIGHTS FOR ALL OTHER CASES ARE 1.0."}},
      {{1, 1, 1, 1, 1, 1}, {"", "   CASE ROBUST WEIGHTS FOR ALL CASES ARE 1.0."}},
  };
  for (const Case& c : cases) {
    test::ListingRun lr;
    std::vector<std::int32_t> numbers;
    for (std::size_t k = 0; k < c.weights.size(); ++k) numbers.push_back(11 + static_cast<int>(k));
    SMLWTS(lr.run, c.weights.data(), static_cast<int>(c.weights.size()), numbers.data());
    const auto lines = lr.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "   CASE NUMBERS WITH SMALLEST CASE ROBUST WEIGHTS");
    EXPECT_EQ(lines[3], "   " + std::string(46, '-'));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.expected);
  }
}

// ---- The statistics ----

// The sandwich M (W Delta)' Gamma (W Delta) M of the fixture, dense q x q.
Matrix reference_sandwich(const std::vector<double>& Gamma) {
  const Hs9Robust& h = hs9();
  const int q = Hs9Robust::q;
  const Matrix WD = multiply(full(h.W, ps), h.Delta, ps, ps, q);
  const Matrix G = multiply(full(h.M, q), transpose(WD, ps, q), q, q, ps);
  return multiply(multiply(G, full(Gamma, ps), q, ps, ps), transpose(G, q, ps), q, ps, q);
}

CaseRobustArguments arguments(const std::vector<double>& means, const std::vector<double>& s,
                              const std::vector<double>& e, const std::vector<double>& distances) {
  const Hs9Robust& h = hs9();
  CaseRobustArguments a;
  a.k = p;
  a.q = Hs9Robust::q;
  a.Delta = h.Delta.data();
  a.ld = ps;
  a.M = h.M.data();
  a.A = h.A.data();
  a.means = means.data();
  a.s = s.data();
  a.e = e.data();
  a.X = h.X.data();
  a.ldx = N;
  a.N = N;
  a.distances = distances.data();
  return a;
}

TEST(CaseWeightedStatistics, EveryWeightOneRescalesGammaAndTheSandwich) {
  test::ListingRun lr;
  lr.run.IGROUP = 1;
  const std::vector<double> e = hs9().residual(), none;
  CaseRobustArguments a = arguments(hs9().means, hs9().S, e, none);
  a.b1 = 100.0;
  CaseRobustResults r;
  ROBSTW(lr.run, a, r);
  const double f = kN * kN;
  ASSERT_EQ(r.Gamma.size(), hs9().Gamma.size());
  for (std::size_t k = 0; k < r.Gamma.size(); ++k)
    ASSERT_NEAR(r.Gamma[k], hs9().Gamma[k] * f, std::fabs(hs9().Gamma[k]) * 1e-10 + 1e-13) << k;
  EXPECT_NEAR(lr.run.Traces.CaseRobustTrace, 25.315789, 1e-6);
  EXPECT_NEAR(lr.run.Traces.UGamma2Trace, 31.698583 * f * f, 31.698583 * f * f * 1e-6);
  EXPECT_NEAR(lr.run.Traces.UGammaTraceSq, 25.315789 * 25.315789, 640.9 * 1e-6);
  const Matrix ref = reference_sandwich(hs9().Gamma);
  ASSERT_EQ(r.robust_cov.size(), 21u * 22u / 2u);
  for (int i = 1; i <= 21; ++i)
    for (int j = 1; j <= i; ++j) {
      const double expected = ref[static_cast<std::size_t>(j - 1) * 21 + i - 1] * f;
      ASSERT_NEAR(r.robust_cov[P(i, j)], expected, std::fabs(expected) * 1e-8 + 1e-12) << i << "," << j;
    }
  // The sandwich of every weight 1 holds the reference's robust SEs.
  for (int i = 1; i <= 21; ++i)
    EXPECT_NEAR(std::sqrt(r.robust_cov[P(i, i)] / f / (N - 1.0)), hs9().robust_se[i - 1],
                hs9().robust_se[i - 1] * 1e-4);
}

TEST(CaseWeightedStatistics, HuberWithEveryWeightOneDividesGammaByKappaSquared) {
  test::ListingRun lr;
  lr.run.IGROUP = 1;
  Cases c(covariances_n());
  ASSERT_EQ(HUBRCOV(lr.run, c.m, 1e-4), 0);
  const std::vector<double> e = hs9().residual();
  CaseRobustArguments a = arguments(c.means, c.moments, e, c.distances);
  a.phi = 1e-4;
  CaseRobustResults r;
  HUBRBST(lr.run, a, r);
  ASSERT_EQ(r.Gamma.size(), hs9().Gamma.size());
  for (std::size_t k = 0; k < r.Gamma.size(); ++k)
    ASSERT_NEAR(r.Gamma[k], hs9().Gamma[k] / (kKappa9 * kKappa9), std::fabs(hs9().Gamma[k]) * 1e-7 + 1e-13)
        << k;
  EXPECT_FALSE(r.robust_cov.empty());
}

// Gamma = J^-1 B J^-T from the estimating equations psi(theta), theta =
// (means, packed covariances), J by central differences of their mean;
// with `extra` (a centred term per case) also the covariances' influence
// -J^-1 psi against it, -J^-1 times the mean of psi t, into `cross`.
std::vector<double> numerical_gamma(
    const std::function<std::vector<double>(int, const std::vector<double>&)>& psi,
    const std::vector<double>& theta, const std::vector<double>* extra = nullptr,
    std::vector<double>* cross = nullptr) {
  const int n = static_cast<int>(theta.size());
  auto mean_psi = [&](const std::vector<double>& t) {
    std::vector<double> m(n, 0.0);
    for (int c = 0; c < N; ++c) {
      const std::vector<double> v = psi(c, t);
      for (int i = 0; i < n; ++i) m[i] += v[i] / N;
    }
    return m;
  };
  Matrix J(static_cast<std::size_t>(n) * n), B(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j) {
    const double h = 1e-5 * std::max(1.0, std::fabs(theta[j]));
    std::vector<double> up = theta, down = theta;
    up[j] += h;
    down[j] -= h;
    const std::vector<double> a = mean_psi(up), b = mean_psi(down);
    for (int i = 0; i < n; ++i) J[static_cast<std::size_t>(j) * n + i] = (a[i] - b[i]) / (2 * h);
  }
  for (int c = 0; c < N; ++c) {
    const std::vector<double> v = psi(c, theta);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) B[static_cast<std::size_t>(j) * n + i] += v[i] * v[j] / N;
  }
  const Matrix Ji = inverse(J, n);
  const Matrix G = multiply(multiply(Ji, B, n, n, n), transpose(Ji, n, n), n, n, n);
  if (extra != nullptr && cross != nullptr) {
    std::vector<double> C(static_cast<std::size_t>(n), 0.0);
    for (int c = 0; c < N; ++c) {
      const std::vector<double> v = psi(c, theta);
      for (int i = 0; i < n; ++i) C[i] += v[i] * (*extra)[static_cast<std::size_t>(c)] / N;
    }
    cross->assign(static_cast<std::size_t>(ps), 0.0);
    for (int x = 0; x < ps; ++x)
      for (int k = 0; k < n; ++k) (*cross)[x] -= Ji[static_cast<std::size_t>(k) * n + p + x] * C[k];
  }
  std::vector<double> cov(static_cast<std::size_t>(ps) * (ps + 1) / 2);
  for (int x = 1; x <= ps; ++x)
    for (int y = 1; y <= x; ++y) cov[P(x, y)] = G[static_cast<std::size_t>(p + y - 1) * n + p + x - 1];
  return cov;
}

// The distance of case c at theta = (means, packed covariances).
double distance_at(int c, const std::vector<double>& theta) {
  std::vector<double> s(theta.begin() + p, theta.end());
  return std::sqrt(std::fabs(distance2(hs9().X, c, theta.data(), inverse(full(s, p), p))));
}

void expect_gamma(const std::vector<double>& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  double largest = 0.0;
  for (double v : expected) largest = std::max(largest, std::fabs(v));
  for (std::size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], expected[k], largest * 2e-6) << k;
}

TEST(CaseWeightedStatistics, CrGammaMatchesTheDifferentiatedEquations) {
  test::ListingRun lr;
  lr.run.TECH.CONVCR = 1e-13f;
  lr.run.TECH.ITENOR = 2000;
  lr.run.IGROUP = 1;
  Cases c(hs9().S);
  double scale = 0.0;
  ASSERT_TRUE(RBSTCV(lr.run, c.m, 2.0, 1.25, scale));
  const double d0 = 3.0 + std::sqrt(2.0);
  // psi_mu = w (x - mu), psi_sigma = w^2 (vech(z z') - sigma) + sigma / N.
  auto psi = [&](int k, const std::vector<double>& t) {
    const double w = campbell(distance_at(k, t), d0, 1.25);
    std::vector<double> v(p + ps);
    std::vector<double> z(p);
    for (int i = 0; i < p; ++i) z[i] = hs9().X[static_cast<std::size_t>(i) * N + k] - t[i];
    for (int i = 0; i < p; ++i) v[i] = w * z[i];
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j) {
        const double sig = t[p + P(i, j)];
        v[p + P(i, j)] = w * w * (z[i - 1] * z[j - 1] - sig) + sig / N;
      }
    return v;
  };
  std::vector<double> theta(c.means);
  theta.insert(theta.end(), c.moments.begin(), c.moments.end());
  const std::vector<double> e = hs9().residual(), none;
  CaseRobustResults r;
  ROBSTW(lr.run, arguments(c.means, c.moments, e, none), r);
  expect_gamma(r.Gamma, numerical_gamma(psi, theta));
  // A further unweighted moment's term, z1 z2 z3 about the sample means,
  // centred: its covariance with the robust covariances.
  std::vector<double> t(static_cast<std::size_t>(N));
  double mean = 0.0;
  for (int k = 0; k < N; ++k) {
    double v = 1.0;
    for (int i = 0; i < 3; ++i) v *= hs9().X[static_cast<std::size_t>(i) * N + k] - hs9().means[i];
    t[static_cast<std::size_t>(k)] = v;
    mean += v / N;
  }
  for (double& v : t) v -= mean;
  CaseRobustArguments a = arguments(c.means, c.moments, e, none);
  a.extra = t.data();
  a.extra_count = 1;
  CaseRobustResults x;
  ASSERT_TRUE(case_robust_gamma(lr.run, a, x));
  expect_gamma(x.Gamma, r.Gamma);
  std::vector<double> cross;
  numerical_gamma(psi, theta, &t, &cross);
  expect_gamma(x.extra_cross, cross);
}

TEST(CaseWeightedStatistics, HuberGammaMatchesTheDifferentiatedEquations) {
  test::ListingRun lr;
  lr.run.TECH.CONVCR = 1e-13f;
  lr.run.TECH.ITENOR = 2000;
  lr.run.IGROUP = 1;
  Cases c(covariances_n());
  ASSERT_EQ(HUBRCOV(lr.run, c.m, 0.1), 0);
  double r9 = 0.0;
  const double kappa = HUBRKAP(p, 0.1, &r9);
  // psi_mu = w (x - mu), psi_sigma = w^2 / kappa vech(z z') - sigma.
  auto psi = [&](int k, const std::vector<double>& t) {
    const double w = HUBRWT(distance_at(k, t), r9);
    std::vector<double> v(p + ps);
    std::vector<double> z(p);
    for (int i = 0; i < p; ++i) z[i] = hs9().X[static_cast<std::size_t>(i) * N + k] - t[i];
    for (int i = 0; i < p; ++i) v[i] = w * z[i];
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j) v[p + P(i, j)] = w * w / kappa * z[i - 1] * z[j - 1] - t[p + P(i, j)];
    return v;
  };
  int down = 0;
  for (int k = 0; k < N; ++k) down += c.weight(k) < 1.0;
  EXPECT_GT(down, 20);  // the bracketed terms are exercised
  std::vector<double> theta(c.means);
  theta.insert(theta.end(), c.moments.begin(), c.moments.end());
  const std::vector<double> e = hs9().residual();
  CaseRobustArguments a = arguments(c.means, c.moments, e, c.distances);
  a.phi = 0.1;
  CaseRobustResults r;
  HUBRBST(lr.run, a, r);
  expect_gamma(r.Gamma, numerical_gamma(psi, theta));
  // A further unweighted moment's term, z1 z2 z3 about the sample means,
  // centred: its covariance with the Huber covariances, from their
  // influence.
  std::vector<double> t(static_cast<std::size_t>(N));
  double mean = 0.0;
  for (int k = 0; k < N; ++k) {
    double v = 1.0;
    for (int i = 0; i < 3; ++i) v *= hs9().X[static_cast<std::size_t>(i) * N + k] - hs9().means[i];
    t[static_cast<std::size_t>(k)] = v;
    mean += v / N;
  }
  for (double& v : t) v -= mean;
  a.extra = t.data();
  a.extra_count = 1;
  CaseRobustResults x;
  ASSERT_TRUE(huber_gamma(lr.run, a, x));
  expect_gamma(x.Gamma, r.Gamma);
  std::vector<double> cross;
  numerical_gamma(psi, theta, &t, &cross);
  expect_gamma(x.extra_cross, cross);
}

TEST(CaseWeightedStatistics, FailuresWarnAndLaterGroupsAddNothing) {
  struct Case {
    bool huber;
    const char* first_line;
  };
  const Case cases[] = {
      {false, " *** WARNING *** YUAN-ZAVEZED SCALED CHI-SQUARE AND CORRECTED STANDARD ERRORS"},
      {true, " *** WARNING *** HUBER CASE-ROBUST CHI-SQUARE AND CORRECTED STANDARD ERRORS"},
  };
  const std::vector<double> e = hs9().residual(), distances(N, 1.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.huber ? "HUBRBST" : "ROBSTW");
    auto call = [&](zav::Run& run, const std::vector<double>& s) {
      CaseRobustResults r;
      CaseRobustArguments a = arguments(hs9().means, s, e, distances);
      if (c.huber)
        HUBRBST(run, a, r);
      else
        ROBSTW(run, a, r);
      return r;
    };
    // A covariance matrix with a variable of no variance.
    std::vector<double> singular = hs9().S;
    for (int j = 1; j <= p; ++j) singular[P(4, j)] = 0.0;
    test::ListingRun lr;
    lr.run.IGROUP = 1;
    EXPECT_TRUE(call(lr.run, singular).robust_cov.empty());
    EXPECT_EQ(lr.run.Traces.CaseRobustTrace, -1.0);
    const auto lines = lr.lines();
    const auto at = std::find(lines.begin(), lines.end(), c.first_line);
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), std::string(17, ' ') + "CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
    // Group 2 after the failure of group 1.
    lr.run.IGROUP = 2;
    lr.run.Traces.UGammaTraceSq = 3.0;
    EXPECT_TRUE(call(lr.run, hs9().S).robust_cov.empty());
    EXPECT_EQ(lr.run.Traces.CaseRobustTrace, -1.0);
    EXPECT_EQ(lr.run.Traces.UGammaTraceSq, 3.0);
  }
}

}  // namespace
}  // namespace zav
