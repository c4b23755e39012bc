// The two-level likelihood of an ML pair: the simultaneous diagonalisation
// of the between and within matrices (TDELTA) and the fit value over the
// raw cases (LEEFIT), the saturated model by EM steps (SWSB, LEESAT) and
// its information and cluster scores (ASCSAT), and the clusters' score
// products in a model's parameters (MMLINF); and the MUML correction of
// a pair's parameter matrix (MUMLINF). The fit value's reference is minus twice the log-likelihood of
// each cluster's stacked vector (its cases' within values, then its
// between-only values) under the covariance I (x) Sigma_W + 11' (x) Sigma_B,
// from a dense Cholesky factor computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "estimation/two_level_pairs.h"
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
  // The data hold Y1 and Y2 in columns 1 and 2 whatever the between
  // group's order.
  ASSERT_EQ(LEEFIT(lr.run, pair, {1, 2}, sigma_w, sigma_b, fit), 0);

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

// One cluster of 40 000 cases of one variable, no mean structure: its
// stacked covariance is sigma_W I + sigma_B 11', so by hand log|V| =
// (n - 1) ln sigma_W + ln(sigma_W + n sigma_B) and r'V^-1 r = SS / sigma_W
// + n ybar^2 / (sigma_W + n sigma_B), SS the cases' squares about ybar;
// LEEFIT is that less ln n. The centring matrix of such a cluster would
// take n(n + 1)/2 = 800 020 000 reals.
TEST(TwoLevelFitOfALargeCluster, NeedsNoRoomOfTheClusterSizeSquared) {
  test::ListingRun lr;
  const int n = 40000;
  TwoLevelPair pair;
  pair.pw = pair.p = 1;
  pair.cases = n;
  pair.sizes = {n};
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) {
    pair.data.push_back(std::sin(0.37 * k) + 0.25);
    pair.case_order.push_back(k);
    sum += pair.data.back();
  }
  const double ybar = sum / n, sw = 1.3, sb = 0.6;
  pair.cluster_means = {ybar};
  double ss = 0.0;
  for (double y : pair.data) ss += (y - ybar) * (y - ybar);
  double fit = 0.0;
  ASSERT_EQ(LEEFIT(lr.run, pair, {1}, {sw}, {sb}, fit), 0);
  const double reference = (n - 1) * std::log(sw) + std::log(sw + n * sb) + ss / sw +
                           n * ybar * ybar / (sw + n * sb) - std::log(static_cast<double>(n));
  EXPECT_NEAR(fit, reference, 1e-10 * std::fabs(reference));
}

// The cases' columns of the pairs that `moments` forms: y1 and y2 (the
// between-only value has no cases).
const std::vector<int> kWithinColumns = {1, 2};

// The moments of a pair as its data preparation forms them: cluster
// means (centred at the grand means without a mean structure), the total
// moments with divisor N (raw, with the means in the last row, with a mean
// structure) and the mean vector. Within values y1, y2 per case; `z` a
// between-only value per cluster, or none.
TwoLevelMoments moments(const std::vector<std::vector<std::vector<double>>>& clusters,
                        const std::vector<double>& z, bool mean_structure) {
  TwoLevelMoments t;
  const int q = z.empty() ? 2 : 3;
  t.pw = 2;
  t.p = mean_structure ? q + 1 : q;
  t.mean_structure = mean_structure;
  double grand[2] = {0, 0}, raw[3] = {0, 0, 0};
  for (const auto& cl : clusters) {
    t.sizes.push_back(static_cast<int>(cl.size()));
    for (const auto& y : cl) {
      ++t.cases;
      t.case_order.push_back(t.cases);
      grand[0] += y[0], grand[1] += y[1];
      raw[0] += y[0] * y[0], raw[1] += y[1] * y[0], raw[2] += y[1] * y[1];
    }
  }
  const double N = t.cases, G = static_cast<double>(clusters.size());
  grand[0] /= N, grand[1] /= N;
  double zbar = 0.0;
  for (double v : z) zbar += v / G;
  t.mean_vector = {grand[0], grand[1]};
  if (!z.empty()) t.mean_vector.push_back(mean_structure ? zbar : 0.0);
  if (mean_structure) t.mean_vector.push_back(1.0);
  for (std::size_t g = 0; g < clusters.size(); ++g) {
    double m[2] = {0, 0};
    for (const auto& y : clusters[g]) m[0] += y[0] / clusters[g].size(), m[1] += y[1] / clusters[g].size();
    const double shift[3] = {mean_structure ? 0.0 : grand[0], mean_structure ? 0.0 : grand[1],
                             mean_structure ? 0.0 : zbar};
    t.cluster_means.insert(t.cluster_means.end(), {m[0] - shift[0], m[1] - shift[1]});
    if (!z.empty()) t.cluster_means.push_back(z[g] - shift[2]);
  }
  // The total moments of the two within variables; the between-only rows
  // are not read by the EM step.
  t.total.assign(static_cast<std::size_t>(t.p) * (t.p + 1) / 2, 0.0);
  for (int k = 0; k < 3; ++k) t.total[k] = raw[k] / N;
  if (!mean_structure) {
    t.total[0] -= grand[0] * grand[0], t.total[1] -= grand[0] * grand[1], t.total[2] -= grand[1] * grand[1];
  } else {
    for (int i = 0; i + 1 < t.p; ++i) t.total[(t.p - 1) * t.p / 2 + i] = t.mean_vector[i];
    t.total.back() = 1.0;
  }
  for (int v = 0; v < 2; ++v)
    for (const auto& cl : clusters)
      for (const auto& y : cl) t.data.push_back(y[v]);
  return t;
}

// Four clusters of three cases whose means spread more than their cases.
const std::vector<std::vector<std::vector<double>>> kBalanced = {{{1.0, 2.0}, {1.5, 1.2}, {0.2, 2.9}},
                                                                 {{4.0, -1.0}, {5.2, -0.4}, {4.4, -2.1}},
                                                                 {{-2.0, 0.5}, {-3.1, 1.7}, {-2.6, 0.1}},
                                                                 {{0.5, -4.0}, {1.9, -3.3}, {1.1, -5.2}}};

// Eight clusters of sizes 1 to 5 with a between-only value each.
const std::vector<std::vector<std::vector<double>>> kUnbalanced = {
    {{-0.8, 0.1}},
    {{-1.5, 1.0}, {-3.2, -1.4}},
    {{2.6, 1.7}, {1.0, 0.4}},
    {{3.1, -1.6}, {4.0, -0.3}, {3.5, -0.5}},
    {{1.5, 1.2}, {-1.4, 1.7}, {-1.0, 0.9}},
    {{-3.0, 0.2}, {1.1, 0.0}, {-1.4, -1.3}, {-2.5, 0.7}},
    {{0.0, -0.5}, {0.4, -0.3}, {1.7, 0.1}, {0.5, 0.6}},
    {{2.4, -1.0}, {2.7, -0.3}, {1.6, -1.7}, {2.2, -0.4}, {3.1, -1.3}}};
const std::vector<double> kUnbalancedZ = {0.8, 0.8, 0.4, 0.3, 0.3, -0.9, -1.5, -0.6};

// A listing run whose EM steps stop at the given mean change or after
// 1000 steps, and the saturated matrices from the identity within matrix
// and the starting between matrix `start_b`.
struct EmRun {
  test::ListingRun lr;
  std::vector<double> sat_w, sat_b;
  int iterations = 0;
  explicit EmRun(float conv) {
    lr.run.TECH.CONVCR = conv;
    lr.run.TECH.ITENOR = 1000;
  }
  int saturated(const TwoLevelMoments& t, const std::vector<double>& start_b) {
    return LEESAT(lr.run, t, {1, 0, 1}, start_b, sat_w, sat_b, iterations);
  }
};

class BalancedSaturated : public ::testing::TestWithParam<bool> {};

// Balanced clusters of n: the within matrix is the pooled within-cluster
// covariance (divisor N - G) and the between matrix (B / G - Sigma_W) / n,
// B the cross-products of the cluster means about the grand means, each
// cluster's weighted by n.
TEST_P(BalancedSaturated, IsTheClosedForm) {
  const bool means = GetParam();
  EmRun em(1e-10f);
  const TwoLevelMoments t = moments(kBalanced, {}, means);
  double pooled[3] = {0, 0, 0}, between[3] = {0, 0, 0}, grand[2] = {0, 0};
  for (const auto& cl : kBalanced)
    for (const auto& y : cl) grand[0] += y[0] / 12, grand[1] += y[1] / 12;
  for (const auto& cl : kBalanced) {
    const double m0 = (cl[0][0] + cl[1][0] + cl[2][0]) / 3, m1 = (cl[0][1] + cl[1][1] + cl[2][1]) / 3;
    for (const auto& y : cl) {
      pooled[0] += (y[0] - m0) * (y[0] - m0) / 8;
      pooled[1] += (y[1] - m1) * (y[0] - m0) / 8;
      pooled[2] += (y[1] - m1) * (y[1] - m1) / 8;
    }
    between[0] += 3 * (m0 - grand[0]) * (m0 - grand[0]);
    between[1] += 3 * (m1 - grand[1]) * (m0 - grand[0]);
    between[2] += 3 * (m1 - grand[1]) * (m1 - grand[1]);
  }
  // Start from the within matrix and the between matrix of the identity.
  ASSERT_EQ(em.saturated(t, {1, 0, 1}), 0);
  const auto &sat_w = em.sat_w, &sat_b = em.sat_b;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(sat_w[k], pooled[k], 1e-6) << k;
    EXPECT_NEAR(sat_b[k], (between[k] / 4 - pooled[k]) / 3, 1e-6) << k;
  }
  if (means) {
    EXPECT_NEAR(sat_b[3], grand[0], 1e-8);
    EXPECT_NEAR(sat_b[4], grand[1], 1e-8);
    EXPECT_EQ(sat_b[5], 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, BalancedSaturated, ::testing::Bool());

// One EM step, when the limit is one, is reported as not converged.
TEST(SaturatedLimit, OneStepIsWarning26) {
  test::ListingRun lr;
  lr.run.TECH.ITENOR = 1;
  std::vector<double> sat_w, sat_b;
  int iterations = 0;
  EXPECT_EQ(LEESAT(lr.run, moments(kBalanced, {}, false), {1, 0, 1}, {1, 0, 1}, sat_w, sat_b, iterations), 1);
  EXPECT_EQ(iterations, 1);
  const auto lines = lr.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "");
  EXPECT_EQ(lines[lines.size() - 3], " *** WARNING *** CALCULATION OF SATURATED MODEL DID NOT CONVERGE.");
  EXPECT_EQ(lines[lines.size() - 2], "                 YOU MAY WANT TO INCREASE THE CONVERGENCE");
  EXPECT_EQ(lines.back(), "                 CRITERION OR THE NUMBER OF ITERATIONS.");
}

// Unbalanced clusters with a mean structure and a between-only variable:
// at the saturated solution every central-difference derivative of the
// fit value is near zero. The clusters' effects are far from collinear,
// so that the EM steps converge fast and a mean change of 1e-8 leaves the
// result near the optimum.
TEST(UnbalancedSaturated, IsAStationaryPointOfTheFit) {
  EmRun em(1e-8f);
  auto& lr = em.lr;
  const TwoLevelMoments t = moments(kUnbalanced, kUnbalancedZ, true);
  ASSERT_EQ(em.saturated(t, {1, 0, 1, 0, 0, 1}), 0);
  const auto &sat_w = em.sat_w, &sat_b = em.sat_b;
  const double N = t.cases;
  auto fit_at = [&](const std::vector<double>& w, const std::vector<double>& b) {
    double f = 0.0;
    EXPECT_EQ(LEEFIT(lr.run, t, kWithinColumns, w, b, f), 0);
    return f;
  };
  const double h = 1e-5;
  for (std::size_t k = 0; k < sat_w.size(); ++k) {
    auto up = sat_w, down = sat_w;
    up[k] += h, down[k] -= h;
    EXPECT_LT(std::fabs(fit_at(up, sat_b) - fit_at(down, sat_b)) / (2 * h), 1e-6 * N) << "within " << k;
  }
  for (std::size_t k = 0; k + 1 < sat_b.size(); ++k) {
    auto up = sat_b, down = sat_b;
    up[k] += h, down[k] -= h;
    EXPECT_LT(std::fabs(fit_at(sat_w, up) - fit_at(sat_w, down)) / (2 * h), 1e-6 * N) << "between " << k;
  }
  // The fit moves away from the solution.
  auto moved = sat_b;
  moved[0] *= 1.1;
  EXPECT_GT(fit_at(sat_w, moved), fit_at(sat_w, sat_b));
}

// A dense inverse by Gauss-Jordan elimination with partial pivoting.
Matrix inverse(Matrix A) {
  const int n = static_cast<int>(A.size());
  Matrix I(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) I[i][i] = 1.0;
  for (int c = 0; c < n; ++c) {
    int r = c;
    for (int k = c + 1; k < n; ++k)
      if (std::fabs(A[k][c]) > std::fabs(A[r][c])) r = k;
    std::swap(A[c], A[r]);
    std::swap(I[c], I[r]);
    const double d = A[c][c];
    for (int k = 0; k < n; ++k) A[c][k] /= d, I[c][k] /= d;
    for (int k = 0; k < n; ++k) {
      if (k == c) continue;
      const double f = A[k][c];
      for (int l = 0; l < n; ++l) A[k][l] -= f * A[c][l], I[k][l] -= f * I[c][l];
    }
  }
  return I;
}

// The expected information of a normal vector whose covariance matrix
// cov(theta) is linear in theta and whose mean at position a moves by
// dmu(i, a) with parameter i: 1/2 tr(V^-1 V_i V^-1 V_j) + m_i' V^-1 m_j.
template <class Cov, class Mean>
Matrix normal_information(const std::vector<double>& theta, Cov cov, Mean dmu) {
  const int d = static_cast<int>(theta.size());
  const Matrix V = cov(theta), Vi = inverse(V);
  const int dim = static_cast<int>(V.size());
  std::vector<Matrix> dV(d);
  for (int i = 0; i < d; ++i) {
    auto moved = theta;
    moved[i] += 1.0;
    dV[i] = cov(moved);
    for (int a = 0; a < dim; ++a)
      for (int c = 0; c < dim; ++c) dV[i][a][c] -= V[a][c];
  }
  Matrix info(d, std::vector<double>(d, 0.0));
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      double tr = 0.0, form = 0.0;
      for (int a = 0; a < dim; ++a)
        for (int b = 0; b < dim; ++b) {
          double x = 0.0, y = 0.0;
          for (int c = 0; c < dim; ++c) x += Vi[a][c] * dV[i][c][b], y += Vi[b][c] * dV[j][c][a];
          tr += x * y;
          form += dmu(i, a) * Vi[a][b] * dmu(j, b);
        }
      info[i][j] = 0.5 * tr + form;
    }
  return info;
}

// The saturated parameters as one vector: the within covariances, the
// between covariances and, with a mean structure, the means (the last row
// of the between matrix but its final 1).
struct Saturated {
  int mw, mb, q;
  bool means;
  std::vector<double> split_w(const std::vector<double>& theta) const {
    return {theta.begin(), theta.begin() + mw};
  }
  std::vector<double> split_b(const std::vector<double>& theta) const {
    std::vector<double> b(theta.begin() + mw, theta.end());
    if (means) b.push_back(1.0);
    return b;
  }
};

// Sixteen clusters of sizes 1 to 6, more than the saturated parameters.
const std::vector<std::vector<std::vector<double>>> kMany = {
    {{-1.1, -4.0}},
    {{0.9, -3.2}},
    {{2.4, -1.0}, {1.3, -0.6}},
    {{-1.2, -0.5}, {-2.3, 1.7}},
    {{0.2, -1.4}, {-0.3, -1.2}},
    {{3.2, 0.7}, {5.1, -0.2}, {2.4, 2.5}},
    {{-1.5, 1.7}, {-3.1, -3.0}, {-1.5, -1.1}},
    {{-0.4, 1.0}, {-1.0, 2.0}, {0.9, 0.7}},
    {{-0.2, 0.1}, {-1.1, 2.1}, {-0.8, 0.8}},
    {{0.3, -2.0}, {2.1, 0.1}, {-0.6, 0.9}, {0.6, 0.0}},
    {{2.1, 5.0}, {3.7, 2.4}, {1.0, 4.2}, {-0.1, 3.1}},
    {{2.5, -0.3}, {4.3, 2.1}, {2.7, 2.1}, {0.2, 0.1}},
    {{-2.7, 2.6}, {-2.1, 3.4}, {-1.3, 3.1}, {-3.1, -0.3}, {-1.7, 3.1}},
    {{1.2, 0.3}, {0.3, -1.2}, {0.8, 0.1}, {3.9, 0.6}, {3.0, 0.1}},
    {{0.1, -3.1}, {-0.8, -2.0}, {1.3, 0.0}, {1.6, 0.9}, {0.1, 0.4}, {2.4, -0.7}},
    {{0.0, -0.1}, {0.8, -0.1}, {1.2, 0.1}, {-0.5, 1.8}, {3.0, -0.6}, {0.7, -0.2}},
};
const std::vector<double> kManyZ = {1.0,  0.6,  0.6,  -3.0, -1.7, 2.0, 0.4, -2.3,
                                    -1.3, -2.2, -1.5, 1.8,  -0.3, 1.7, 0.3, -2.3};

// Cluster g of `t` (its cases first .. first + n - 1, three cluster means)
// as a pair of its own, whose fit value is the cluster's part.
TwoLevelPair cluster_alone(const TwoLevelMoments& t, int g, int first, int n) {
  TwoLevelPair one = t;
  one.sizes = {n};
  one.case_order.clear();
  for (int k = 0; k < n; ++k) one.case_order.push_back(first + k);
  one.cluster_means.assign(t.cluster_means.begin() + 3 * g, t.cluster_means.begin() + 3 * g + 3);
  return one;
}

class SaturatedScores : public ::testing::TestWithParam<bool> {};

// ASCSAT's score matrix is the average over clusters of h_g h_g', h_g the
// central-difference gradient of the cluster's log-likelihood (minus half
// its fit value) at the saturated estimates; its information is the
// average over clusters of the expected information of the cluster's
// stacked normal vector, 1/2 tr(V^-1 V_i V^-1 V_j) + m_i' V^-1 m_j; the
// result is information x scores^-1 x information.
TEST_P(SaturatedScores, AreTheClustersScoreProducts) {
  const bool means = GetParam();
  EmRun em(1e-8f);
  auto& lr = em.lr;
  const TwoLevelMoments t = moments(kMany, kManyZ, means);
  ASSERT_EQ(em.saturated(t, {1, 0, 1, 0, 0, 1}), 0);
  const auto &sat_w = em.sat_w, &sat_b = em.sat_b;
  SaturatedCovariance out;
  ASSERT_EQ(ASCSAT(lr.run, t, kWithinColumns, sat_w, sat_b, out), 0);

  const Saturated layout{3, 6, 3, means};
  std::vector<double> theta = sat_w;
  theta.insert(theta.end(), sat_b.begin(), sat_b.end() - (means ? 1 : 0));
  const int d = static_cast<int>(theta.size());
  const int G = static_cast<int>(kMany.size());
  Matrix gamma(d, std::vector<double>(d, 0.0)), info = gamma;
  int first = 1;
  for (int g = 0; g < G; ++g) {
    const int n = static_cast<int>(kMany[g].size());
    const TwoLevelPair one = cluster_alone(t, static_cast<int>(g), first, n);
    auto loglik = [&](const std::vector<double>& th) {
      double f = 0.0;
      EXPECT_EQ(LEEFIT(lr.run, one, kWithinColumns, layout.split_w(th), layout.split_b(th), f), 0);
      return -0.5 * f;
    };
    std::vector<double> h(d);
    for (int i = 0; i < d; ++i) {
      auto up = theta, down = theta;
      up[i] += 1e-5, down[i] -= 1e-5;
      h[i] = (loglik(up) - loglik(down)) / 2e-5;
    }
    // The cluster's stacked covariance and mean as functions of theta.
    const int dim = 2 * n + 1;
    auto cov = [&](const std::vector<double>& th) {
      const auto w = layout.split_w(th), b = layout.split_b(th);
      Matrix V(dim, std::vector<double>(dim, 0.0));
      for (int a = 0; a < dim; ++a)
        for (int c = 0; c < dim; ++c) {
          const int va = a < 2 * n ? a % 2 : 2, vc = c < 2 * n ? c % 2 : 2;
          V[a][c] = packed(b, va, vc) + (a < 2 * n && c < 2 * n && a / 2 == c / 2 ? packed(w, va, vc) : 0.0);
        }
      return V;
    };
    // The mean of position a moves with mean parameter k of its variable.
    auto dmu = [&](int i, int a) {
      const int va = a < 2 * n ? a % 2 : 2;
      return means && i == 9 + va ? 1.0 : 0.0;
    };
    const Matrix cluster_info = normal_information(theta, cov, dmu);
    for (int i = 0; i < d; ++i)
      for (int j = 0; j < d; ++j) {
        gamma[i][j] += h[i] * h[j] / G;
        info[i][j] += cluster_info[i][j] / G;
      }
    first += n;
  }
  const Matrix gamma_inv = inverse(gamma);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j <= i; ++j) {
      const std::size_t k = static_cast<std::size_t>(i) * (i + 1) / 2 + j;
      EXPECT_NEAR(out.scores[k], gamma[i][j], 1e-6 * (1.0 + std::fabs(gamma[i][j]))) << i << ' ' << j;
      EXPECT_NEAR(out.information[k], info[i][j], 1e-10 * (1.0 + std::fabs(info[i][j]))) << i << ' ' << j;
      double r = 0.0;
      for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) r += info[i][a] * gamma_inv[a][b] * info[b][j];
      EXPECT_NEAR(out.result[k], r, 1e-5 * (1.0 + std::fabs(r))) << i << ' ' << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SaturatedScores, ::testing::Bool());

// A model of a pair with a between-only variable: Sigma_W = [a b; b a],
// Sigma_B = [c 0 e; 0 c e; e e f] and, with a mean structure, the means
// (m1, m1, m2). Its matrices are linear in the parameters, so the
// derivative columns are constant.
struct PairModel {
  bool means;
  std::vector<double> w(const std::vector<double>& th) const { return {th[0], th[1], th[0]}; }
  std::vector<double> b(const std::vector<double>& th) const {
    std::vector<double> m = {th[2], 0.0, th[2], th[3], th[3], th[4]};
    if (means) m.insert(m.end(), {th[5], th[5], th[6], 1.0});
    return m;
  }
  // The parameter values the tests take.
  std::vector<double> theta() const {
    std::vector<double> th = {1.3, 0.2, 2.0, 0.3, 1.5};
    if (means) th.insert(th.end(), {0.4, -0.1});
    return th;
  }
  // The derivative columns: the differences of the matrices at theta and
  // at theta with one parameter moved by 1.
  PairDerivatives derivatives(const std::vector<double>& theta) const {
    PairDerivatives delta;
    const int nT = static_cast<int>(theta.size());
    delta.within_count = 2;
    delta.between_count = nT - 2;
    for (int k = 0; k < nT; ++k) {
      auto moved = theta;
      moved[k] += 1.0;
      const auto w0 = w(theta), w1 = w(moved), b0 = b(theta), b1 = b(moved);
      for (std::size_t r = 0; k < 2 && r < w0.size(); ++r) delta.within.push_back(w1[r] - w0[r]);
      for (std::size_t r = 0; k >= 2 && r < b0.size(); ++r) delta.between.push_back(b1[r] - b0[r]);
    }
    return delta;
  }
};

// The model of a pair on the sixteen clusters, with or without a mean
// structure.
class PairModelTest : public ::testing::TestWithParam<bool> {
 protected:
  const bool means = GetParam();
  test::ListingRun lr;
  const TwoLevelMoments t = moments(kMany, kManyZ, means);
  const PairModel model{means};
  const std::vector<double> theta = model.theta();
  const int nT = static_cast<int>(theta.size());
};

class ClusterScoreProducts : public PairModelTest {};

// MMLINF adds to the pair's rows the sum over clusters of h_g h_g', h_g
// the central-difference gradient in the model parameters of the
// cluster's log-likelihood (minus half its fit value); the rows of an
// earlier parameter are left alone.
TEST_P(ClusterScoreProducts, AreTheCentralDifferenceScores) {
  const PairDerivatives delta = model.derivatives(theta);
  // One earlier parameter: its row holds 7 and stays so.
  std::vector<double> params(static_cast<std::size_t>(nT + 1) * (nT + 2) / 2, 0.0);
  params[0] = 7.0;
  ASSERT_TRUE(MMLINF(lr.run, t, kWithinColumns, model.w(theta), model.b(theta), delta, 1, params));

  Matrix sum(nT, std::vector<double>(nT, 0.0));
  int first = 1;
  for (std::size_t g = 0; g < kMany.size(); ++g) {
    const int n = static_cast<int>(kMany[g].size());
    const TwoLevelPair one = cluster_alone(t, static_cast<int>(g), first, n);
    first += n;
    std::vector<double> h(nT);
    for (int i = 0; i < nT; ++i) {
      auto up = theta, down = theta;
      up[i] += 1e-5, down[i] -= 1e-5;
      double fu = 0.0, fd = 0.0;
      ASSERT_EQ(LEEFIT(lr.run, one, kWithinColumns, model.w(up), model.b(up), fu), 0);
      ASSERT_EQ(LEEFIT(lr.run, one, kWithinColumns, model.w(down), model.b(down), fd), 0);
      h[i] = -0.5 * (fu - fd) / 2e-5;
    }
    for (int i = 0; i < nT; ++i)
      for (int j = 0; j < nT; ++j) sum[i][j] += h[i] * h[j];
  }
  EXPECT_EQ(params[0], 7.0);
  for (int i = 0; i < nT; ++i) {
    EXPECT_EQ(params[static_cast<std::size_t>(i + 1) * (i + 2) / 2], 0.0) << i;  // (i + 2, 1)
    for (int j = 0; j <= i; ++j)
      EXPECT_NEAR(params[static_cast<std::size_t>(i + 1) * (i + 2) / 2 + 1 + j], sum[i][j],
                  1e-6 * (1.0 + std::fabs(sum[i][j])))
          << i << ' ' << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ClusterScoreProducts, ::testing::Bool());

// A singular within matrix: MMLINF's warning 29 (and false), ASCOVP's
// warning 2 (the matrix completed, true).
struct SingularCase {
  const char* name;
  bool ascovp;
  const char* first;
  const char* second;
};

class SingularWithin : public ::testing::TestWithParam<SingularCase> {};

TEST_P(SingularWithin, IsTheRoutinesWarning) {
  const SingularCase c = GetParam();
  test::ListingRun lr;
  const TwoLevelMoments t = moments(kMany, kManyZ, false);
  PairDerivatives delta;
  delta.within_count = 1;
  delta.within = {1.0, 0.0, 1.0};
  std::vector<double> params(1, 0.0);
  const std::vector<double> w = {1.0, 1.0, 1.0}, b = {2.0, 0.0, 2.0, 0.3, 0.3, 1.5};
  if (c.ascovp) {
    EXPECT_TRUE(ASCOVP(lr.run, t, w, b, delta, 0, params));
  } else {
    EXPECT_FALSE(MMLINF(lr.run, t, kWithinColumns, w, b, delta, 0, params));
  }
  const auto lines = lr.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], c.first);
  EXPECT_EQ(lines.back(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, SingularWithin,
    ::testing::Values(SingularCase{"Scores", false, " *** WARNING *** YUAN-ZAVEZED ROBUST STANDARD ERRORS",
                                   "                 ARE NOT ACCURATE BECAUSE OF A SINGULAR MATRIX."},
                      SingularCase{"Information", true,
                                   " *** WARNING *** ASYMPTOTIC STANDARD ERRORS ARE NOT ACCURATE",
                                   "                 BECAUSE OF A SINGULAR MATRIX."}),
    [](const ::testing::TestParamInfo<SingularCase>& i) { return std::string(i.param.name); });

class ExpectedInformation : public PairModelTest {};

// A packed matrix of the joint order (y1, y2, z, and the constant) in a
// between group's order that lists z first: joint places 1, 2, 3, 4 are
// its places 2, 3, 1, 4.
const int kPlace[] = {2, 3, 1, 4};
std::vector<double> between_order(const std::vector<double>& joint, int p) {
  std::vector<double> out(joint.size());
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      const int a = std::max(kPlace[i], kPlace[j]) - 1, b = std::min(kPlace[i], kPlace[j]) - 1;
      out[a * (a + 1) / 2 + b] = packed(joint, i, j);
    }
  return out;
}

// A between group whose order differs from the joint order: its matrix and
// derivative columns in its own order give the same information.
TEST_P(ExpectedInformation, DoesNotDependOnTheBetweenGroupsOrder) {
  const int p = t.p;
  std::vector<double> joint_rows((nT * (nT + 1)) / 2, 0.0), own_rows(joint_rows.size(), 0.0);
  const PairDerivatives delta = model.derivatives(theta);
  ASSERT_TRUE(ASCOVP(lr.run, t, model.w(theta), model.b(theta), delta, 0, joint_rows));
  TwoLevelMoments own = t;
  const int place[] = {kPlace[0], kPlace[1], kPlace[2], kPlace[3]};
  own.perm.assign(static_cast<std::size_t>(p) * (p + 1) / 2, 0);
  PRMCOV(place, p, own.perm.data());
  PairDerivatives own_delta = delta;
  const std::size_t mp = static_cast<std::size_t>(p) * (p + 1) / 2;
  for (int k = 0; k < delta.between_count; ++k) {
    const std::vector<double> column(delta.between.begin() + static_cast<std::ptrdiff_t>(k * mp),
                                     delta.between.begin() + static_cast<std::ptrdiff_t>((k + 1) * mp));
    const std::vector<double> moved = between_order(column, p);
    std::copy(moved.begin(), moved.end(), own_delta.between.begin() + static_cast<std::ptrdiff_t>(k * mp));
  }
  ASSERT_TRUE(ASCOVP(lr.run, own, model.w(theta), between_order(model.b(theta), p), own_delta, 0, own_rows));
  for (std::size_t k = 0; k < joint_rows.size(); ++k)
    EXPECT_NEAR(own_rows[k], joint_rows[k], 1e-12 * (1.0 + std::fabs(joint_rows[k]))) << k;
}

// The saturated EM of a pair whose between group lists z first takes the
// same steps as with the between matrix in the joint order: its start
// (the mean vector, kept in the joint order, in the means row) and every
// step are the same matrices relabelled.
TEST(SaturatedEm, DoesNotDependOnTheBetweenGroupsOrder) {
  const TwoLevelMoments joint = moments(kUnbalanced, kUnbalancedZ, true);
  TwoLevelMoments own = joint;
  own.perm.assign(10, 0);
  PRMCOV(kPlace, 4, own.perm.data());
  const std::vector<double> start = {0.5, 0.1, 0.6, -0.1, 0.05, 0.4, 0.0, 0.0, 0.0, 1.0};
  EmRun a(1e-9f), b(1e-9f);
  ASSERT_EQ(a.saturated(joint, start), 0);
  ASSERT_EQ(b.saturated(own, between_order(start, 4)), 0);
  EXPECT_EQ(b.iterations, a.iterations);
  ASSERT_EQ(a.sat_w.size(), b.sat_w.size());
  for (std::size_t k = 0; k < a.sat_w.size(); ++k) EXPECT_NEAR(b.sat_w[k], a.sat_w[k], 1e-12) << k;
  const std::vector<double> moved = between_order(a.sat_b, 4);
  ASSERT_EQ(b.sat_b.size(), moved.size());
  for (std::size_t k = 0; k < moved.size(); ++k) EXPECT_NEAR(b.sat_b[k], moved[k], 1e-12) << k;
}

// ASCOVP's rows are 2 / N times the expected information of the model's
// parameters, summed over the clusters' stacked normal vectors (each
// case's two within values, then the cluster's between-only value):
// 1/2 tr(V^-1 V_i V^-1 V_j) + m_i' V^-1 m_j, from a dense inverse. The k0
// leading entries of the pair's rows become 0, the earlier row stays.
TEST_P(ExpectedInformation, IsTheStackedClustersInformation) {
  std::vector<double> params(static_cast<std::size_t>(nT + 1) * (nT + 2) / 2, 5.0);
  params[0] = 7.0;
  ASSERT_TRUE(ASCOVP(lr.run, t, model.w(theta), model.b(theta), model.derivatives(theta), 1, params));

  Matrix info(nT, std::vector<double>(nT, 0.0));
  for (const auto& cluster : kMany) {
    const int n = static_cast<int>(cluster.size()), dim = 2 * n + 1;
    auto var = [&](int a) { return a < 2 * n ? a % 2 : 2; };
    auto cov = [&](const std::vector<double>& th) {
      const auto w = model.w(th), b = model.b(th);
      Matrix V(dim, std::vector<double>(dim, 0.0));
      for (int a = 0; a < dim; ++a)
        for (int c = 0; c < dim; ++c)
          V[a][c] = packed(b, var(a), var(c)) +
                    (a < 2 * n && c < 2 * n && a / 2 == c / 2 ? packed(w, var(a), var(c)) : 0.0);
      return V;
    };
    // Parameter 5 is the mean of both within variables, 6 that of z.
    auto dmu = [&](int i, int a) {
      return means && ((i == 5 && var(a) < 2) || (i == 6 && var(a) == 2)) ? 1.0 : 0.0;
    };
    const Matrix cluster_info = normal_information(theta, cov, dmu);
    for (int i = 0; i < nT; ++i)
      for (int j = 0; j < nT; ++j) info[i][j] += cluster_info[i][j];
  }
  EXPECT_EQ(params[0], 7.0);
  for (int i = 0; i < nT; ++i) {
    EXPECT_EQ(params[static_cast<std::size_t>(i + 1) * (i + 2) / 2], 0.0) << i;  // (i + 2, 1)
    for (int j = 0; j <= i; ++j) {
      const double r = 2.0 * info[i][j] / t.cases;
      EXPECT_NEAR(params[static_cast<std::size_t>(i + 1) * (i + 2) / 2 + 1 + j], r,
                  1e-10 * (1.0 + std::fabs(r)))
          << i << ' ' << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExpectedInformation, ::testing::Bool());

// A between matrix (packed p, central covariances and the means in the
// last row) in moment form: x_i x_j added to the covariances.
std::vector<double> moment_form(std::vector<double> b, int p) {
  for (int i = 0; i + 1 < p; ++i)
    for (int j = 0; j <= i; ++j) b[i * (i + 1) / 2 + j] += b[(p - 1) * p / 2 + i] * b[(p - 1) * p / 2 + j];
  return b;
}

class AccumulatedStep : public ::testing::TestWithParam<bool> {};

// SWSB's accumulating form takes the step from Sigma = residual + sample:
// the sample slots receive the plain step's matrices (in moment form with
// a mean structure) and the residual slots Sigma minus them, both in the
// moment form the groups keep. At the saturated solution the step changes
// nothing: the sample stays the saturated matrices and the residual 0.
TEST_P(AccumulatedStep, StepsFromSigmaAndLeavesItsResidual) {
  const bool means = GetParam();
  EmRun em(1e-9f);
  auto& run = em.lr.run;
  const TwoLevelMoments t = moments(kMany, kManyZ, means);
  const int p = t.p;
  const PairModel model{means};
  const std::vector<double> theta = model.theta();
  const std::vector<double> sw = model.w(theta), sb = model.b(theta);
  // An earlier sample: other matrices and means.
  std::vector<double> old_w = {0.9, -0.1, 1.1}, old_b = {1.0, 0.2, 1.4, 0.1, 0.0, 0.7};
  if (means) old_b.insert(old_b.end(), {0.3, 0.6, -0.5, 1.0});
  auto form = [&](const std::vector<double>& b) { return means ? moment_form(b, p) : b; };
  std::vector<double> rw(3), rb(sb.size());
  for (int k = 0; k < 3; ++k) rw[k] = sw[k] - old_w[k];
  const auto sigma_m = form(sb), old_m = form(old_b);
  for (std::size_t k = 0; k < sb.size(); ++k) rb[k] = sigma_m[k] - old_m[k];
  PairSlots slots{rw, rb, old_w, old_m};
  ASSERT_TRUE(SWSB(run, t, slots));

  std::vector<double> new_w, new_b;
  ASSERT_TRUE(SWSB(run, t, sw, sb, new_w, new_b));
  const auto new_m = form(new_b);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(slots.sample_w[k], new_w[k], 1e-12) << k;
    EXPECT_NEAR(slots.residual_w[k], sw[k] - new_w[k], 1e-12) << k;
  }
  for (std::size_t k = 0; k < sb.size(); ++k) {
    EXPECT_NEAR(slots.sample_b[k], new_m[k], 1e-12) << k;
    EXPECT_NEAR(slots.residual_b[k], sigma_m[k] - new_m[k], 1e-12) << k;
  }

  ASSERT_EQ(em.saturated(t, {1, 0, 1, 0, 0, 1}), 0);
  const auto sat_m = form(em.sat_b);
  PairSlots at_saturated{std::vector<double>(3, 0.0), std::vector<double>(sat_m.size(), 0.0), em.sat_w,
                         sat_m};
  ASSERT_TRUE(SWSB(run, t, at_saturated));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(at_saturated.sample_w[k], em.sat_w[k], 1e-6) << k;
    EXPECT_NEAR(at_saturated.residual_w[k], 0.0, 1e-6) << k;
  }
  for (std::size_t k = 0; k < sat_m.size(); ++k) {
    EXPECT_NEAR(at_saturated.sample_b[k], sat_m[k], 1e-6) << k;
    EXPECT_NEAR(at_saturated.residual_b[k], 0.0, 1e-6) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, AccumulatedStep, ::testing::Bool());

// The MUML correction of a pair of two variables: Sigma_W = [a b; b a]
// (parameters a, b), Sigma_B = diag(c, e) (parameters c, e). The reference
// forms F column by column as the distinct elements of
// Sigma_C^-1 dSigma Sigma_C^-1 (halved on the diagonal), and the inverse
// of W(Sigma_B) in closed form, s_ik s_jl + s_il s_jk.
struct MumlCase {
  const char* name;
  std::vector<double> sigma_b;
  double dispersion;
  int clusters;
};

class MumlCorrectionTest : public ::testing::TestWithParam<MumlCase> {};

TEST_P(MumlCorrectionTest, ScalesTheBetweenBlockAndAddsTheMixture) {
  const MumlCase mc = GetParam();
  test::ListingRun lr;
  const std::vector<double> sigma_w = {1.4, 0.3, 1.4};
  PairDerivatives delta;
  delta.within_count = delta.between_count = 2;
  delta.within = {1, 0, 1, 0, 1, 0};
  delta.between = {1, 0, 0, 0, 0, 1};
  const MumlCorrection muml{2.6, mc.dispersion, 120.0, mc.clusters};
  // One earlier parameter; entry k holds k + 1.
  std::vector<double> params(15);
  for (std::size_t k = 0; k < params.size(); ++k) params[k] = k + 1.0;
  const std::vector<double> before = params;
  ASSERT_TRUE(MUMLINF(lr.run, 2, sigma_w, mc.sigma_b, delta, muml, 1, params)) << mc.name;

  const Matrix SCi = inverse({{1.4 + 2.6 * mc.sigma_b[0], 0.3 + 2.6 * mc.sigma_b[1]},
                              {0.3 + 2.6 * mc.sigma_b[1], 1.4 + 2.6 * mc.sigma_b[2]}});
  const int pairs[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  Matrix F(4, std::vector<double>(3));
  for (int k = 0; k < 4; ++k) {
    const double* col = k < 2 ? &delta.within[3 * k] : &delta.between[3 * (k - 2)];
    const double f = k < 2 ? 1.0 : 2.6;
    const Matrix dS = {{f * col[0], f * col[1]}, {f * col[1], f * col[2]}};
    for (int r = 0; r < 3; ++r) {
      const int i = pairs[r][0], j = pairs[r][1];
      double v = 0.0;
      for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y) v += SCi[i][x] * dS[x][y] * SCi[y][j];
      F[k][r] = i == j ? 0.5 * v : v;
    }
  }
  auto sb = [&](int i, int j) { return packed(mc.sigma_b, i, j); };
  const double factor = static_cast<double>(mc.clusters) * mc.clusters * mc.dispersion / 120.0;
  const double g = mc.clusters / (mc.clusters - 1.0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) {
      double m = 0.0;
      for (int r = 0; r < 3; ++r)
        for (int t = 0; t < 3; ++t) {
          const int a = pairs[r][0], b = pairs[r][1], c = pairs[t][0], d = pairs[t][1];
          m += F[i][r] * (sb(a, c) * sb(b, d) + sb(a, d) * sb(b, c)) * F[j][t];
        }
      const std::size_t k = static_cast<std::size_t>(i + 1) * (i + 2) / 2 + 1 + j;
      const double scaled = before[k] * (i >= 2 && j >= 2 ? g : 1.0);
      EXPECT_NEAR(params[k], scaled + factor * m, 1e-12 * (1.0 + std::fabs(scaled + factor * m)))
          << mc.name << ' ' << i << ' ' << j;
    }
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(params[i * (i + 1) / 2], before[i * (i + 1) / 2]) << i;
}

// Equal cluster sizes have D = 0: only the scaling by G / (G - 1).
INSTANTIATE_TEST_SUITE_P(Pairs, MumlCorrectionTest,
                         ::testing::Values(MumlCase{"EqualSizes", {0.5, 0.0, 0.8}, 0.0, 10},
                                           MumlCase{"Unequal", {0.5, 0.0, 0.8}, 0.305, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MumlCorrectionSingular, ASingularBetweenMatrixIsWarning30) {
  test::ListingRun lr;
  PairDerivatives delta;
  delta.between_count = 1;
  delta.between = {1, 0, 0};
  std::vector<double> params = {2.0};
  EXPECT_FALSE(
      MUMLINF(lr.run, 2, {1.4, 0.3, 1.4}, {0.5, 0.0, 0.0}, delta, {2.6, 0.305, 120.0, 12}, 0, params));
  EXPECT_DOUBLE_EQ(params[0], 2.0 * 12.0 / 11.0);
  const auto lines = lr.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], " *** WARNING *** STANDARD ERRORS CANNOT BE CORRECTED");
  EXPECT_EQ(lines.back(), "                 BECAUSE OF A SINGULAR MATRIX.");
}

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

// The two-level fit of muml4.dat (V1-V4, the cluster V5; 198 cases in 30
// clusters of 4 to 10) against the plain-python fit of
// two_level_reference/two_level_reference.py (its output beside it), which
// maximises the clusters' full-information likelihood written from the
// model (the cases' covariance I (x) Sigma_W + 1 1' (x) Sigma_B, split
// along each cluster's mean): the case data become the pair's data
// (LVPREP), the saturated model by EM (LEESAT) is the python saturated
// maximum, minus twice its log-likelihood is LEEFIT plus 4 N ln 2pi +
// 4 sum ln n_g, the python one-factor model's estimates are a stationary
// point of LEEFIT, the chi-square is the difference of the two fit values
// and the standard errors from ASCOVP's matrix are the python ones from
// the expected information.
struct Fixture {
  std::vector<std::vector<double>> cases;  // V1-V5
  int N = 0;
};

Fixture read_fixture(const std::string& path = "/muml_reference/muml4.dat") {
  Fixture f;
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + path);
  std::vector<double> v(5);
  while (in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4]) f.cases.push_back(v);
  f.N = static_cast<int>(f.cases.size());
  return f;
}

// The one-factor model of both levels with free means: l2, l3, l4, phi_w,
// psi1-psi4 (within), b2, b3, b4, phi_b, d1-d4, mu1-mu4 (between).
struct FactorPair {
  static std::vector<double> w(const std::vector<double>& t) {
    const double l[4] = {1.0, t[0], t[1], t[2]};
    std::vector<double> s;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) s.push_back(t[3] * l[i] * l[j] + (i == j ? t[4 + i] : 0.0));
    return s;
  }
  static std::vector<double> b(const std::vector<double>& t) {
    const double l[4] = {1.0, t[8], t[9], t[10]};
    std::vector<double> s;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j <= i; ++j) s.push_back(t[11] * l[i] * l[j] + (i == j ? t[12 + i] : 0.0));
    s.insert(s.end(), {t[16], t[17], t[18], t[19], 1.0});
    return s;
  }
  // The derivative columns, by central differences of the matrices; those
  // of the loadings are exact only to the step's order, so the step is
  // small.
  static PairDerivatives derivatives(const std::vector<double>& theta) {
    PairDerivatives delta;
    delta.within_count = 8;
    delta.between_count = 12;
    for (int k = 0; k < 20; ++k) {
      auto up = theta, down = theta;
      up[k] += 1e-6, down[k] -= 1e-6;
      const auto wu = w(up), wd = w(down), bu = b(up), bd = b(down);
      for (std::size_t r = 0; k < 8 && r < wu.size(); ++r) delta.within.push_back((wu[r] - wd[r]) / 2e-6);
      for (std::size_t r = 0; k >= 8 && r < bu.size(); ++r) delta.between.push_back((bu[r] - bd[r]) / 2e-6);
    }
    return delta;
  }
};

// The python fit's estimates and standard errors.
const std::vector<double> kPythonEstimates = {
    0.7473796207, 1.0725761013, 0.8646980715, 1.2604847741, 0.3513402437, 0.3492623317, 0.3289531622,
    0.2684256312, 0.7545277379, 1.0843871478, 0.4383713907, 0.4759217044, 0.0849023884, 0.2449119924,
    0.1155248647, 0.2313683782, 0.1888777610, 0.2677901203, 0.8179860536, 1.1347944825};
const double kPythonErrors[] = {0.0536054457, 0.0636451803, 0.0537463391, 0.1752323526, 0.0532520447,
                                0.0450223977, 0.0547833279, 0.0403697126, 0.2138909061, 0.2393943222,
                                0.1968488957, 0.2215714750, 0.0763070494, 0.0887722028, 0.0901568175,
                                0.0840560681, 0.1654764417, 0.1513567668, 0.1791939364, 0.1314114625};

// The fixture's pair with a mean structure (LVPREP), and its cluster
// sizes.
TwoLevelMoments fixture_pair(Run& run, const Fixture& f, std::vector<int>& sizes) {
  // The clusters in the pre-pass's order: ascending size, identifiers
  // ascending within a size.
  std::vector<std::pair<int, int>> by_size;  // (size, identifier)
  for (const auto& c : f.cases) {
    const int id = static_cast<int>(c[4]);
    auto at = std::find_if(by_size.begin(), by_size.end(), [&](const auto& s) { return s.second == id; });
    if (at == by_size.end())
      by_size.push_back({1, id});
    else
      at->first += 1;
  }
  std::sort(by_size.begin(), by_size.end());
  const int G = static_cast<int>(by_size.size());
  for (const auto& s : by_size) sizes.push_back(s.first);
  TwoLevelCases in;
  const std::size_t N = static_cast<std::size_t>(f.N);
  std::vector<double> data(4 * N), grand(4, 0.0), total(15, 0.0);
  for (int r = 0; r < f.N; ++r) {
    const int id = static_cast<int>(f.cases[r][4]);
    in.cluster.push_back(static_cast<int>(std::find_if(by_size.begin(), by_size.end(),
                                                       [&](const auto& s) { return s.second == id; }) -
                                          by_size.begin()) +
                         1);
    for (int k = 0; k < 4; ++k) data[k * N + r] = f.cases[r][k], grand[k] += f.cases[r][k] / f.N;
  }
  // The total covariances (divisor N - 1), the means in the last row.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j)
      for (int r = 0; r < f.N; ++r)
        total[i * (i + 1) / 2 + j] += (f.cases[r][i] - grand[i]) * (f.cases[r][j] - grand[j]) / (f.N - 1);
  for (int k = 0; k < 4; ++k) total[10 + k] = grand[k];
  total[14] = 1.0;
  in.data = data.data();
  in.ld = f.N;
  in.cases = f.N;
  in.clusters = G;
  in.grand_means = grand.data();
  in.total = total.data();
  TwoLevelMoments pair;
  EXPECT_TRUE(LVPREP(run, in, {1, 2, 3, 4}, {1, 2, 3, 4, 999}, true, pair));
  return pair;
}

TEST(TwoLevelFixture, MatchesThePythonTwoLevelFit) {
  const Fixture f = read_fixture();
  ASSERT_EQ(f.N, 198);
  EmRun em(1e-11f);
  auto& run = em.lr.run;
  std::vector<int> sizes;
  const TwoLevelMoments pair = fixture_pair(run, f, sizes);
  EXPECT_EQ(pair.sizes.size(), 30u);
  const std::vector<int> map = XTRPRM(run, pair.perm, pair.p, pair.p);

  // The saturated maximum.
  std::vector<double> sat_w, sat_b;
  int iterations = 0;
  ASSERT_EQ(LEESAT(run, pair, {1, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {0.5, 0, 0.5, 0, 0, 0.5, 0, 0, 0, 0.5}, sat_w,
                   sat_b, iterations),
            0);
  const double py_w[] = {1.60828167, 0.91848950, 1.03955789, 1.37228844, 0.98898321,
                         1.78436681, 1.07440314, 0.82981563, 1.16173161, 1.20584526};
  const double py_b[] = {0.56879068, 0.37881075, 0.57641192, 0.51857192, 0.42262926, 0.65830657, 0.22090946,
                         0.29381686, 0.18828236, 0.33698485, 0.19025757, 0.26972463, 0.81731552, 1.13644650};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(sat_w[k], py_w[k], 2e-6) << k;
  for (int k = 0; k < 14; ++k) EXPECT_NEAR(sat_b[k], py_b[k], 2e-6) << k;
  double f_sat = 0.0;
  ASSERT_EQ(LEEFIT(run, pair, map, sat_w, sat_b, f_sat), 0);
  double constant = 4.0 * f.N * std::log(2.0 * std::acos(-1.0));
  for (const int n : sizes) constant += 4.0 * std::log(static_cast<double>(n));
  EXPECT_NEAR(f_sat + constant, 2041.13623287, 1e-6);

  // The model at the python estimates.
  const std::vector<double>& theta = kPythonEstimates;
  const double* se = kPythonErrors;
  auto fit = [&](const std::vector<double>& t) {
    double v = 0.0;
    EXPECT_EQ(LEEFIT(run, pair, map, FactorPair::w(t), FactorPair::b(t), v), 0);
    return v;
  };
  const double f_model = fit(theta);
  EXPECT_NEAR(f_model - f_sat, 8.64265582, 1e-6);
  for (int k = 0; k < 20; ++k) {
    auto up = theta, down = theta;
    up[k] += 1e-5, down[k] -= 1e-5;
    EXPECT_LT(std::fabs(fit(up) - fit(down)) / 2e-5, 1e-4) << k;
  }
  const PairDerivatives delta = FactorPair::derivatives(theta);
  std::vector<double> params(210, 0.0);
  ASSERT_TRUE(ASCOVP(run, pair, FactorPair::w(theta), FactorPair::b(theta), delta, 0, params));
  // The covariance matrix of the estimates: (2 / N) times the inverse.
  Matrix R(20, std::vector<double>(20));
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) R[i][j] = packed(params, i, j);
  const Matrix Ri = inverse(R);
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(std::sqrt(2.0 / f.N * Ri[k][k]), se[k], 1e-7) << k;
}

// The fixture's pair in the slots of the several-group phase: the model
// at the python estimates as Sigma, an earlier S (the identity within, the
// total moments between), the residuals Sigma - S in the groups' moment
// form.
struct FixtureSlots {
  std::vector<double> rw, sw, rb, sb;
  std::vector<TwoLevelPairSlots> pairs;
  FixtureSlots(const TwoLevelMoments& pair, const std::vector<double>& theta) {
    const std::vector<double> w = FactorPair::w(theta), b = moment_form(FactorPair::b(theta), 5);
    sw = {1, 0, 1, 0, 0, 1, 0, 0, 0, 1};
    sb = pair.total;
    for (int k = 0; k < 10; ++k) rw.push_back(w[k] - sw[k]);
    for (int k = 0; k < 15; ++k) rb.push_back(b[k] - sb[k]);
    pairs.push_back({{1, 4, rw.data(), sw.data()}, {2, 5, rb.data(), sb.data()}});
  }
};

// A run whose pair is the fixture's, its EM steps stopping at a mean
// change of 1e-11.
struct TwoLevelRun : ::testing::Test {
  Fixture f = read_fixture();
  EmRun em{1e-11f};
  zav::Run& run = em.lr.run;
  std::vector<int> sizes;
  TwoLevelRun() { run.TwoLevelPairs = {fixture_pair(run, f, sizes)}; }
};

// After convergence the pair's totals are the two-level fit values of the
// saturated model and of the model, whose difference is the python
// chi-square; the slots stay. The outer step puts the EM step of the
// model's matrices into the slots and the log determinants of the new
// sample matrices (Cholesky factors here) into LogDetS.
TEST_F(TwoLevelRun, PairSlotsStepAndTotals) {
  FixtureSlots slots(run.TwoLevelPairs[0], kPythonEstimates);
  const auto kept_rb = slots.rb, kept_sb = slots.sb;
  TwoLevelTotals totals;
  ASSERT_TRUE(two_level_totals(run, slots.pairs, totals));
  EXPECT_NEAR(totals.model - totals.saturated, 8.64265582, 1e-6);
  EXPECT_EQ(slots.rb, kept_rb);
  EXPECT_EQ(slots.sb, kept_sb);
  ASSERT_EQ(totals.saturated_w.size(), 1u);
  EXPECT_NEAR(totals.saturated_w[0][0], 1.60828167, 2e-6);

  ASSERT_TRUE(two_level_outer_step(run, slots.pairs));
  std::vector<double> new_w, new_b;
  ASSERT_TRUE(SWSB(run, run.TwoLevelPairs[0], FactorPair::w(kPythonEstimates),
                   FactorPair::b(kPythonEstimates), new_w, new_b));
  const std::vector<double> new_m = moment_form(new_b, 5),
                            sigma_m = moment_form(FactorPair::b(kPythonEstimates), 5);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(slots.sw[k], new_w[k], 1e-12) << k;
  for (int k = 0; k < 15; ++k) {
    EXPECT_NEAR(slots.sb[k], new_m[k], 1e-12) << k;
    EXPECT_NEAR(slots.rb[k], sigma_m[k] - new_m[k], 1e-12) << k;
  }
  auto full = [](const std::vector<double>& s, int n) {
    Matrix M(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) M[i][j] = packed(s, i, j);
    return M;
  };
  EXPECT_NEAR(run.LogDetS[0], log_det_plus_form(full(new_w, 4), std::vector<double>(4, 0.0)), 1e-10);
  EXPECT_NEAR(run.LogDetS[1], log_det_plus_form(full(new_m, 5), std::vector<double>(5, 0.0)), 1e-10);
}

// The saturated matrices in the report: the python saturated values at
// three decimals, the means row under the "/MEAN" title.
TEST_F(TwoLevelRun, SaturatedMatricesAreReported) {
  FixtureSlots slots(run.TwoLevelPairs[0], kPythonEstimates);
  TwoLevelTotals totals;
  ASSERT_TRUE(two_level_totals(run, slots.pairs, totals));
  const std::string items = "ITEM1   ITEM2   ITEM3   ITEM4   ";
  two_level_saturated_report(run, totals, 0, {{1, 2, 3, 4}, items}, {{1, 2, 3, 4, 999}, items + "V999    "},
                             true);
  const auto lines = em.lr.lines();
  auto at = [&](const std::string& line) {
    return static_cast<int>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  };
  const int w = at("  ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL");
  const int b = at("  ESTIMATED BETWEEN-CLUSTERS COVARIANCE/MEAN MATRIX FOR SATURATED MODEL");
  ASSERT_LT(b, static_cast<int>(lines.size()));
  ASSERT_GE(w, 2);
  ASSERT_LT(w, b);
  EXPECT_EQ(lines[w - 1], "");
  EXPECT_EQ(lines[w - 2], "");
  // PRISYM's rows: the label, then F11.3 fields.
  const int row2 = at("   ITEM2           0.918      1.040");
  const int means_row = at("   V999            0.190      0.270      0.817      1.136      1.000");
  EXPECT_GT(row2, w);
  EXPECT_LT(row2, b);
  EXPECT_GT(means_row, b);
  EXPECT_LT(means_row, static_cast<int>(lines.size()));
}

// A between matrix that is not positive definite stops the pair: TDELTA's
// error 6, then the pair's message, NERR raised.
TEST_F(TwoLevelRun, AFailedStepCannotProceed) {
  auto theta = kPythonEstimates;
  theta[11] = -5.0;  // phi_b
  FixtureSlots slots(run.TwoLevelPairs[0], theta);
  EXPECT_FALSE(two_level_outer_step(run, slots.pairs));
  EXPECT_EQ(run.NERR, 1);
  const auto lines = em.lr.lines();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[lines.size() - 6], "");
  EXPECT_EQ(lines[lines.size() - 5],
            " *** ERROR *** IN ZAVEZED-LIANG ML ANALYSIS, THE MODEL COVARIANCE MATRIX");
  EXPECT_EQ(lines[lines.size() - 4], "               IS NOT POSITIVE DEFINITE.");
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], " *** ZAVEZED-LIANG ML ANALYSIS CANNOT PROCEED.");
  EXPECT_EQ(lines.back(), "  SEE ERROR MESSAGES ABOVE.");
}

// The intraclass correlations of the python saturated matrices, sigma_B /
// (sigma_B + sigma_W) by hand: V1 0.56879068 / 2.17707235, V4 0.33698485 /
// 1.54283011; and of a between group listing z first (places 2, 3, 1 of
// the joint order): diag (9, 3, 2) there against within (1, 2) gives
// 3 / 4 and 2 / 4; MUML reads the between matrix as it stands.
TEST(IntraclassCorrelations, AreTheBetweenSharesOfTheVariances) {
  test::ListingRun lr;
  const double w[] = {1.60828167, 0.91848950, 1.03955789, 1.37228844, 0.98898321,
                      1.78436681, 1.07440314, 0.82981563, 1.16173161, 1.20584526};
  const double b[] = {0.56879068, 0.37881075, 0.57641192, 0.51857192, 0.42262926,
                      0.65830657, 0.22090946, 0.29381686, 0.18828236, 0.33698485};
  const std::vector<double> icc = MBINTR(lr.run, 10, 4, w, b, {}, kMultilevelML);
  ASSERT_EQ(icc.size(), 4u);
  EXPECT_NEAR(icc[0], 0.56879068 / 2.17707235, 1e-12);
  EXPECT_NEAR(icc[3], 0.33698485 / 1.54283011, 1e-12);
  const int place[] = {2, 3, 1};
  std::vector<int> perm(6);
  PRMCOV(place, 3, perm.data());
  const double w2[] = {1.0, 0.0, 2.0}, b2[] = {9.0, 0.0, 3.0, 0.0, 0.0, 2.0};
  EXPECT_EQ(MBINTR(lr.run, 6, 2, w2, b2, perm, kMultilevelML), (std::vector<double>{0.75, 0.5}));
  EXPECT_EQ(MBINTR(lr.run, 6, 2, w2, b2, perm, kMultilevelMUML), (std::vector<double>{0.9, 0.6}));
  // W diag (1, 3) and B diag (1, 0.5): 1 / 2 and 0.5 / 3.5 = 1 / 7; the
  // packed swap (3, 2, 1) exchanges the between variances: 0.5 / 1.5 and
  // 1 / 4.
  const double w3[] = {1.0, 0.0, 3.0}, b3[] = {1.0, 0.0, 0.5};
  const std::vector<double> plain = MBINTR(lr.run, 3, 2, w3, b3, {}, kMultilevelML);
  const std::vector<double> swapped = MBINTR(lr.run, 3, 2, w3, b3, {3, 2, 1}, kMultilevelML);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(swapped.size(), 2u);
  EXPECT_NEAR(plain[0], 0.5, 1e-15);
  EXPECT_NEAR(plain[1], 1.0 / 7.0, 1e-15);
  EXPECT_NEAR(swapped[0], 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(swapped[1], 0.25, 1e-15);
}

// XTRPRM's map: entry i is the variable j whose diagonal position j(j +
// 1)/2 the permutation gives to variable i's. By hand: PERM(1) = 0 (or no
// vector) is none, 1..n; the packed swap (3, 2, 1) puts position 3 at 1
// and 1 at 3, so the two variables trade places, (2, 1); the cycle of
// places (2, 3, 1) of three variables (PRMCOV: positions 3, 5, 6, 2, 4, 1
// on the diagonal 1, 3, 6 give 3, 6, 1) is (2, 3, 1). A diagonal entry
// that is no diagonal position has no variable, m + 1. A mean structure in
// the current group (MO 1, CM 3, AM with V999 9, RM 12) makes the last
// entry 0, the constant having no counterpart; COV (0), CORR (2) and AM
// without V999 (8) leave it.
TEST(VariableMap, IsTheDiagonalOfThePermutation) {
  struct Case {
    const char* what;
    std::vector<int> perm;
    int n, kind;
    std::vector<int> map;
  };
  std::vector<int> cycle(6);
  const int place[] = {2, 3, 1};
  PRMCOV(place, 3, cycle.data());
  const Case cases[] = {
      {"none", {0, 0, 0, 0, 0, 0}, 3, 0, {1, 2, 3}},
      {"empty", {}, 2, 0, {1, 2}},
      {"swap", {3, 2, 1}, 2, 0, {2, 1}},
      {"cycle", cycle, 3, 0, {2, 3, 1}},
      {"no diagonal", {2, 1, 3}, 2, 0, {3, 2}},
      {"moments", {3, 2, 1}, 2, 1, {2, 0}},
      {"covariances and means", {0}, 3, 3, {1, 2, 0}},
      {"AM with V999", cycle, 3, 9, {2, 3, 0}},
      {"RM", {3, 2, 1}, 2, 12, {2, 0}},
      {"correlations", {3, 2, 1}, 2, 2, {2, 1}},
      {"AM", cycle, 3, 8, {2, 3, 1}},
  };
  for (const Case& c : cases) {
    test::ListingRun lr;
    lr.run.BWVARS.IANALY = c.kind;
    EXPECT_EQ(XTRPRM(lr.run, c.perm, c.n, c.n), c.map) << c.what;
  }
}

// twolevel.dat (597 cases in 100 clusters of 2 to 10) against an
// independent SEM program's two-level ML fit of the one-factor model of
// both levels with free means (tests/data/reference/twolevel_ml.v2.csv
// and .fit.csv): at its estimates the log-likelihood, -1/2 (LEEFIT +
// 4 N ln 2pi + 4 sum ln n_g), is its -3276.23849; the chi-square against
// the saturated model by EM is its 8.94866743; the standard errors from
// ASCOVP's matrix are its expected-information ones, and the cluster
// sandwich I^-1 B I^-1 (I = N/2 x ASCOVP's matrix, B = MMLINF's sum of
// the clusters' score products) its robust ones, both to its eight
// digits. Its fits were converged only to its default (4e-5 relative of
// the maximum), hence the chi-square's 1e-4.
TEST(TwoLevelReference, MatchesTheIndependentProgram) {
  const Fixture f = read_fixture("/../../data/reference/twolevel.dat");
  ASSERT_EQ(f.N, 597);
  std::ifstream csv(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/twolevel_ml.v2.csv");
  std::string line;
  std::getline(csv, line);
  // Its rows in our order of the parameters.
  const int place[] = {0, 1, 2, 4, 5, 6, 7, 3, 8, 9, 10, 12, 13, 14, 15, 11, 16, 17, 18, 19};
  std::vector<double> theta(20), se(20), robust(20);
  for (int row = 0; row < 20 && std::getline(csv, line); ++row) {
    std::vector<std::string> field;
    std::string cell;
    for (std::istringstream in(line); std::getline(in, cell, ',');) field.push_back(cell);
    ASSERT_EQ(field.size(), 8u) << line;
    theta[place[row]] = std::stod(field[4]);
    se[place[row]] = std::stod(field[6]);
    robust[place[row]] = std::stod(field[7]);
  }
  EmRun em(1e-10f);
  auto& run = em.lr.run;
  std::vector<int> sizes;
  const TwoLevelMoments pair = fixture_pair(run, f, sizes);
  ASSERT_EQ(pair.sizes.size(), 100u);
  const std::vector<int> map = XTRPRM(run, pair.perm, pair.p, pair.p);
  double f_model = 0.0, f_sat = 0.0;
  ASSERT_EQ(LEEFIT(run, pair, map, FactorPair::w(theta), FactorPair::b(theta), f_model), 0);
  double constant = 4.0 * f.N * std::log(2.0 * std::acos(-1.0));
  for (const int n : sizes) constant += 4.0 * std::log(static_cast<double>(n));
  EXPECT_NEAR(-0.5 * (f_model + constant), -3276.23849, 1e-5);
  std::vector<double> sat_w, sat_b;
  int iterations = 0;
  ASSERT_EQ(LEESAT(run, pair, {1, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {0.5, 0, 0.5, 0, 0, 0.5, 0, 0, 0, 0.5}, sat_w,
                   sat_b, iterations),
            0);
  ASSERT_EQ(LEEFIT(run, pair, map, sat_w, sat_b, f_sat), 0);
  EXPECT_NEAR(f_model - f_sat, 8.94866743, 1e-4 * 8.94866743);

  const PairDerivatives delta = FactorPair::derivatives(theta);
  std::vector<double> info_rows(210, 0.0), score_rows(210, 0.0);
  ASSERT_TRUE(ASCOVP(run, pair, FactorPair::w(theta), FactorPair::b(theta), delta, 0, info_rows));
  ASSERT_TRUE(MMLINF(run, pair, map, FactorPair::w(theta), FactorPair::b(theta), delta, 0, score_rows));
  Matrix I(20, std::vector<double>(20)), B = I;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      I[i][j] = 0.5 * f.N * packed(info_rows, i, j);
      B[i][j] = packed(score_rows, i, j);
    }
  const Matrix Ii = inverse(I);
  for (int k = 0; k < 20; ++k) {
    EXPECT_NEAR(std::sqrt(Ii[k][k]), se[k], 1e-6 * se[k]) << k;
    double v = 0.0;
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 20; ++b) v += Ii[k][a] * B[a][b] * Ii[b][k];
    EXPECT_NEAR(std::sqrt(v), robust[k], 1e-6 * robust[k]) << k;
  }
}

}  // namespace
}  // namespace zav
