// The binary and trinary regression method (TRINBIN) against the
// definition of its result: the weight vector with entries -1, +1 (or -1,
// 0, +1) whose composite correlates most with the dependent variable,
// F = (w'r)^2 / (w'Rw), found here by trying every such vector (the zero
// one left out), the first of equal maxima kept in the order of the
// method's enumeration: the digits of 0, 1, 2, ... least significant
// first, 0 -> +1, 1 -> -1, 2 -> 0, the binary vectors with their last
// weight +1 (F(-w) = F(w)).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "categorical/categorical.h"
#include "numerics/numerics.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// A random covariance matrix of p variables (packed): X'X / n of n = 3p
// random cases, positive definite.
std::vector<double> random_covariance(std::mt19937& gen, int p) {
  std::normal_distribution<double> z(0.0, 1.0);
  const int n = 3 * p;
  std::vector<double> x(static_cast<std::size_t>(n) * p);
  for (double& v : x) v = z(gen);
  // Some correlation between the dependent variable and the others.
  for (int r = 0; r < n; ++r)
    for (int j = 1; j < p; ++j)
      x[static_cast<std::size_t>(r) * p] += 0.4 * x[static_cast<std::size_t>(r) * p + j];
  std::vector<double> S(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int r = 0; r < n; ++r)
        s += x[static_cast<std::size_t>(r) * p + i] * x[static_cast<std::size_t>(r) * p + j];
      S[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = s / n;
    }
  return S;
}

struct Search {
  double F = -1.0;
  std::vector<double> w;
};

// F of w from the covariance matrix S (dependent variable first).
double value_of(const std::vector<double>& S, int p, const std::vector<double>& w, double* scale = nullptr) {
  auto s = [&](int i, int j) {
    return S[static_cast<std::size_t>(std::max(i, j)) * (std::max(i, j) + 1) / 2 +
             static_cast<std::size_t>(std::min(i, j))];
  };
  double num = 0.0, den = 0.0;
  for (int i = 1; i < p; ++i) {
    num += w[i - 1] * s(i, 0) / std::sqrt(s(i, i) * s(0, 0));
    for (int j = 1; j < p; ++j) den += w[i - 1] * w[j - 1] * s(i, j) / std::sqrt(s(i, i) * s(j, j));
  }
  if (scale != nullptr) *scale = num / den;
  return num * num / den;
}

// Every vector of the enumeration, the first of the largest F kept.
Search brute_force(const std::vector<double>& S, int p, int base) {
  const int k = p - 1;
  int count = 1;
  for (int i = 0; i < (base == 2 ? k - 1 : k); ++i) count *= base;
  Search best;
  std::vector<double> w(k);
  for (int t = 0; t < count; ++t) {
    int n = t;
    bool nonzero = false;
    for (int i = 0; i < k; ++i) {
      const int d = n % base;
      n /= base;
      w[i] = d == 0 ? 1.0 : d == 1 ? -1.0 : 0.0;
      nonzero = nonzero || w[i] != 0.0;
    }
    if (!nonzero) continue;
    const double F = value_of(S, p, w);
    if (F > best.F) best = {F, w};
  }
  return best;
}

TEST(Trinbin, FindsTheLargestSquaredCorrelationOfRandomProblems) {
  std::mt19937 gen(20261217);
  for (const int mode : {2, 3}) {
    for (int rep = 0; rep < 20; ++rep) {
      const int k = mode == 2 ? 3 + rep % 8 : 2 + rep % 5;
      const int p = k + 1;
      SCOPED_TRACE((mode == 2 ? "binary, k = " : "trinary, k = ") + std::to_string(k));
      const std::vector<double> S = random_covariance(gen, p);
      ListingRun t;
      t.run.IBINTR = mode;
      // No weight is 0 in a trinary result unless it is the best: the
      // listing of zero weights needs the model's V's.
      t.run.BWVARS.NIV = k;
      for (int i = 0; i < k; ++i) t.run.BWVARS.IVLIST[i] = i + 2;
      std::vector<double> work(7 * k + 1 + 4 * p * p, 0.0);
      TRINBIN(t.run, p, S.data(), work.data(), nullptr);
      const Search want = brute_force(S, p, mode);
      const std::vector<double> w(work.begin(), work.begin() + k);
      double scale = 0.0;
      EXPECT_NEAR(value_of(S, p, w, &scale), want.F, 1e-12);
      EXPECT_EQ(w, want.w);
      EXPECT_NEAR(work[k], scale, 1e-12);
    }
  }
}

TEST(Trinbin, ThreeIdentityPredictorsKeepTheLastWeightPositive) {
  // R = I, r = (0.5, 0.3, -0.2): w = +-(1, 1, -1) give F = 1/3, the most;
  // the enumeration holds the last weight at +1, so w = (-1, -1, +1) and
  // the scale w'r / w'w = -1/3.
  const std::vector<double> S = {1, 0.5, 1, 0.3, 0, 1, -0.2, 0, 0, 1};
  ListingRun t;
  t.run.IBINTR = 2;
  std::vector<double> work(7 * 3 + 1, 0.0);
  TRINBIN(t.run, 4, S.data(), work.data(), nullptr);
  EXPECT_EQ(std::vector<double>(work.begin(), work.begin() + 3), (std::vector<double>{-1, -1, 1}));
  EXPECT_NEAR(work[3], -1.0 / 3, 1e-15);
}

TEST(Trinbin, IdentityPredictorsOfTwelveGiveTheSignsOfR) {
  // R = I: F = (w'r)^2 / k is largest for w = sign(r).
  const int k = 12, p = k + 1;
  const double r[k] = {0.3, -0.1, 0.2, 0.05, -0.25, 0.15, -0.02, 0.12, -0.3, 0.07, 0.01, -0.09};
  std::vector<double> S(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  for (int i = 0; i < p; ++i) S[static_cast<std::size_t>(i) * (i + 1) / 2 + i] = 1.0;
  for (int i = 1; i < p; ++i) S[static_cast<std::size_t>(i) * (i + 1) / 2] = r[i - 1];
  ListingRun t;
  double seed = 12345.0;
  FMRGI(t.run, 0, seed);
  t.run.IBINTR = 2;
  std::vector<double> work(7 * k + 1, 0.0);
  TRINBIN(t.run, p, S.data(), work.data(), nullptr);
  double total = 0.0;
  for (int i = 0; i < k; ++i) {
    EXPECT_EQ(work[i], r[i] < 0 ? -1.0 : 1.0) << i;
    total += std::fabs(r[i]);
  }
  EXPECT_NEAR(work[k], total / k, 1e-12);
}

}  // namespace
}  // namespace zav
