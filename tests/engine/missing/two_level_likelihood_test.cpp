// The two-level likelihood of an ML pair: the simultaneous diagonalisation
// of the between and within matrices (TDELTA) and the fit value over the
// raw cases (LEEFIT). The reference is minus twice the log-likelihood of
// each cluster's stacked vector (its cases' within values, then its
// between-only values) under the covariance I (x) Sigma_W + 11' (x) Sigma_B,
// from a dense Cholesky factor computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "numerics/numerics.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using Matrix = std::vector<std::vector<double>>;

// Element (i, j), from 0, of a packed lower triangle by rows.
double packed(const std::vector<double>& s, int i, int j) {
  if (j > i) std::swap(i, j);
  return s[i * (i + 1) / 2 + j];
}

// ln|V| + r' V^-1 r by a dense Cholesky factor V = C C'.
double log_det_plus_form(Matrix V, std::vector<double> r) {
  const int n = static_cast<int>(V.size());
  double logdet = 0.0;
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < j; ++k) V[j][j] -= V[j][k] * V[j][k];
    V[j][j] = std::sqrt(V[j][j]);
    logdet += 2.0 * std::log(V[j][j]);
    for (int i = j + 1; i < n; ++i) {
      for (int k = 0; k < j; ++k) V[i][j] -= V[i][k] * V[j][k];
      V[i][j] /= V[j][j];
    }
  }
  double form = 0.0;
  for (int i = 0; i < n; ++i) {  // solve C u = r
    for (int k = 0; k < i; ++k) r[i] -= V[i][k] * r[k];
    r[i] /= V[i][i];
    form += r[i] * r[i];
  }
  return logdet + form;
}

// Eight cases in four clusters of sizes 1, 2, 2, 3 (listed by case
// number), two within variables, and with `between_only` a third variable
// constant within a cluster.
const std::vector<std::vector<int>> kClusters = {{5}, {2, 7}, {1, 8}, {3, 4, 6}};
const double kY1[] = {0.3, -1.2, 0.8, 1.9, -0.4, 0.0, 2.2, -0.9};
const double kY2[] = {1.1, 0.5, -0.7, 0.2, 1.6, -1.3, 0.9, 0.4};
const double kZ[] = {0.7, -0.2, 1.4, -1.1};  // a cluster

struct Case {
  const char* name;
  bool mean_structure, between_only, permuted;
};

class TwoLevelFit : public ::testing::TestWithParam<Case> {};

TEST_P(TwoLevelFit, EqualsTheStackedClusterDensities) {
  const Case c = GetParam();
  test::ListingRun lr;
  const int pw = 2, q = c.between_only ? 3 : 2;
  TwoLevelPair pair;
  pair.pw = pw;
  pair.p = c.mean_structure ? q + 1 : q;
  pair.mean_structure = c.mean_structure;
  pair.cases = 8;
  pair.columns = {1, 2};
  pair.data.assign(kY1, kY1 + 8);
  pair.data.insert(pair.data.end(), kY2, kY2 + 8);
  const std::vector<double> sigma_w = {1.3, 0.4, 0.9};
  std::vector<double> sigma_b = {0.6, 0.2, 0.5};
  if (c.between_only) sigma_b.insert(sigma_b.end(), {0.1, -0.15, 0.8});
  const std::vector<double> mu = {0.25, 0.4, -0.3};
  if (c.mean_structure) {
    for (int i = 0; i < q; ++i) sigma_b.push_back(mu[i]);
    sigma_b.push_back(1.0);
  }
  const std::vector<double> joint = sigma_b;
  if (c.permuted) {
    // The between group lists Z first: joint places 1, 2, 3, 4 are its
    // places 2, 3, 1, 4, and its own matrix holds them in that order.
    const int place[] = {2, 3, 1, 4};
    pair.perm.assign(joint.size(), 0);
    PRMCOV(place, 4, pair.perm.data());
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) {
        const int a = std::max(place[i], place[j]) - 1, b = std::min(place[i], place[j]) - 1;
        sigma_b[a * (a + 1) / 2 + b] = packed(joint, i, j);
      }
  }
  for (std::size_t g = 0; g < kClusters.size(); ++g) {
    pair.sizes.push_back(static_cast<int>(kClusters[g].size()));
    double m1 = 0, m2 = 0;
    for (int k : kClusters[g]) {
      pair.case_order.push_back(k);
      m1 += kY1[k - 1] / kClusters[g].size();
      m2 += kY2[k - 1] / kClusters[g].size();
    }
    pair.cluster_means.insert(pair.cluster_means.end(), {m1, m2});
    if (c.between_only) pair.cluster_means.push_back(kZ[g]);
  }
  double fit = 0.0;
  ASSERT_EQ(LEEFIT(lr.run, pair, sigma_w, sigma_b, fit), 0);

  const double two_pi = std::log(2.0 * std::acos(-1.0));
  double reference = 0.0, added = 0.0;
  for (std::size_t g = 0; g < kClusters.size(); ++g) {
    const int n = static_cast<int>(kClusters[g].size());
    const int dim = n * pw + (q - pw);
    Matrix V(dim, std::vector<double>(dim, 0.0));
    std::vector<double> r(dim);
    for (int a = 0; a < dim; ++a) {
      const int ca = a < n * pw ? a / pw : -1, va = a < n * pw ? a % pw : pw;
      const int k = ca >= 0 ? kClusters[g][ca] : 0;
      const double value = ca < 0 ? kZ[g] : va == 0 ? kY1[k - 1] : kY2[k - 1];
      r[a] = value - (c.mean_structure ? mu[va] : 0.0);
      for (int b = 0; b < dim; ++b) {
        const int cb = b < n * pw ? b / pw : -1, vb = b < n * pw ? b % pw : pw;
        V[a][b] = packed(joint, va, vb) + (ca >= 0 && ca == cb ? packed(sigma_w, va, vb) : 0.0);
      }
    }
    reference += dim * two_pi + log_det_plus_form(V, r);
    added += dim * two_pi + pw * std::log(static_cast<double>(n));
  }
  EXPECT_NEAR(fit + added, reference, 1e-10 * std::fabs(reference)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoLevelFit,
                         ::testing::Values(Case{"Plain", false, false, false},
                                           Case{"MeansAndBetweenOnly", true, true, false},
                                           Case{"BetweenOrderDiffers", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwoLevelTransform, DiagonalisesBothMatrices) {
  test::ListingRun lr;
  const std::vector<double> sigma_w = {1.3, 0.4, 0.9};
  const std::vector<double> sigma_b = {0.6, 0.2, 0.5, 0.1, -0.15, 0.8};
  TwoLevelTransform t;
  ASSERT_EQ(TDELTA(lr.run, 3, 2, sigma_w, sigma_b, {}, t), 0);
  const double w_star[] = {1.3, 0.4, 0.9, 0, 0, 0};
  // T S T' element (i, j) for packed S of order 3.
  auto tst = [&](const double* s, int i, int j) {
    double v = 0;
    for (int k = 0; k < 3; ++k)
      for (int l = 0; l < 3; ++l) {
        const int a = k > l ? k : l, b = k > l ? l : k;
        v += t.T[k * 3 + i] * s[a * (a + 1) / 2 + b] * t.T[l * 3 + j];
      }
    return v;
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(tst(sigma_b.data(), i, j), i == j ? 1.0 : 0.0, 1e-12) << i << j;
      EXPECT_NEAR(tst(w_star, i, j), i == j ? t.lambda[i] : 0.0, 1e-12) << i << j;
    }
  EXPECT_GE(t.lambda[0], t.lambda[1]);
  EXPECT_GT(t.lambda[1], 0.0);
  EXPECT_EQ(t.lambda[2], 0.0);
}

TEST(TwoLevelTransform, ABetweenMatrixNotPositiveDefiniteIsError6) {
  test::ListingRun lr;
  TwoLevelTransform t;
  EXPECT_EQ(TDELTA(lr.run, 2, 2, {1.0, 0.2, 1.0}, {1.0, 2.0, 1.0}, {}, t), 6);
  const auto lines = lr.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2],
            " *** ERROR *** IN ZAVEZED-LIANG ML ANALYSIS, THE MODEL COVARIANCE MATRIX");
  EXPECT_EQ(lines.back(), "               IS NOT POSITIVE DEFINITE.");
}

}  // namespace
}  // namespace zav
