// The iterations of a MIXTURE= run in likelihood mode: each pass fits
// every group's model to the cases weighted by their posteriors, then
// REASIGN renews the posteriors; the loop ends when L moved at most CONVCR
// or after MixtureCount passes.
//
// Every expected number is printed by mixture_iterations_reference.py
// (plain python EM over the same 40 cases, recorded in
// mixture_iterations_reference.out), for two models of the groups: the
// saturated one and uncorrelated variables (the diagonal of the weighted
// covariance matrix).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "overlapping_clouds.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

const std::vector<double>& kCases = test::overlapping_clouds();

// The first partition: the cases below the median of V1 (the 21st
// smallest) in group 1.
std::vector<int> median_split() {
  std::vector<double> v1;
  for (int i = 0; i < 40; ++i) v1.push_back(kCases[2 * i]);
  std::vector<double> sorted = v1;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> part;
  for (double x : v1) part.push_back(x < sorted[20] ? 1 : 2);
  return part;
}

struct Expected {
  const char* model;
  bool diagonal;
  std::vector<double> L;
  double fractions[2];
  double in_effect[2];  // the fractions in effect in the last iteration
  double group1[5];     // means, then the packed covariance matrix
  int c;                // a case (1-based) and its posteriors
  double tau[2];
};

const Expected kModels[] = {
    {"saturated",
     false,
     {-128.8688006712, -128.3702192108, -127.9359016522, -127.2110335578, -125.9456916176, -124.3471544812,
      -123.7506571436, -123.7264160247, -123.7259748163},
     {0.602616543819, 0.397383456181},
     {0.602513681186, 0.397486318814},
     {-0.347005488824, -0.120764711543, 0.965508270318, 0.522219732134, 0.847026281444},
     25,
     {0.036368669755, 0.963631330245}},
    {"uncorrelated",
     true,
     {-135.7671462096, -131.5633997804, -129.0651091345, -128.4906572328, -128.4716425222, -128.4714870669},
     {0.599675176484, 0.400324823516},
     {0.599652467599, 0.400347532401},
     {-0.359145434154, -0.131114289158, 0.937602798008, 0.0, 0.825443511652},
     13,
     {0.976330723644, 0.023669276356}},
};

// The iterations with every group's model fitted to its weighted cases;
// returns the components of the last pass.
std::vector<MixtureComponent> iterate(ListingRun& t, MixtureIterations& s, bool diagonal, int limit) {
  const MixtureCases x{kCases.data(), 40, 2, {1, 2}};
  mixture_iterations_start(s, 2, limit, median_split());
  std::vector<MixtureComponent> comps(2);
  int passes = 0;
  do {
    ++passes;
    EXPECT_EQ(s.iteration, passes);
    for (int j = 1; j <= 2; ++j) {
      const std::vector<double> w = mixture_group_weights(s, j);
      MixtureComponent& c = comps[j - 1];
      MIXCOV(x, j, s.tables.assignment, true, w.data(), c.means, c.cov);
      if (diagonal) c.cov[1] = 0.0;
      c.fraction = std::accumulate(w.begin(), w.end(), 0.0) / 40;
    }
  } while (mixture_pass_end(t.run, x, comps, diagonal ? 8 : 10, s) && passes < 100);
  return comps;
}

TEST(MixtureIterations, EachGroupsModelFitInTurnWithTheNewPosteriorsIsThePlainEm) {
  for (const Expected& e : kModels) {
    SCOPED_TRACE(e.model);
    ListingRun t;
    MixtureIterations s;
    const std::vector<MixtureComponent> comps = iterate(t, s, e.diagonal, 30);
    const MixtureHistory& h = s.history;
    EXPECT_TRUE(h.converged);
    ASSERT_EQ(h.values.size(), e.L.size());
    for (std::size_t i = 0; i < e.L.size(); ++i)
      EXPECT_NEAR(h.values[i], e.L[i], 1e-8) << "iteration " << i + 1;
    // Column 1 the partition's shares (20 of 40 each), then one a pass.
    ASSERT_EQ(h.fractions.size(), 2 * (e.L.size() + 1));
    EXPECT_DOUBLE_EQ(h.fractions[0], 0.5);
    EXPECT_DOUBLE_EQ(h.fractions[1], 0.5);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(h.fractions[2 * e.L.size() + j], e.fractions[j], 1e-10);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(h.fractions[2 * (e.L.size() - 1) + j], e.in_effect[j], 1e-10);
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(comps[0].means[a], e.group1[a], 1e-10);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(comps[0].cov[a], e.group1[2 + a], 1e-10);
    // The summary's posteriors: a column a group.
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(h.posterior[40 * j + e.c - 1], e.tau[j], 1e-10);
    EXPECT_EQ(h.free, e.diagonal ? 8 : 10);
    // Likelihood mode moves no case.
    EXPECT_EQ(s.tables.assignment, median_split());
    for (int n : h.shifts) EXPECT_EQ(n, 0);
  }
}

TEST(MixtureIterations, TheSummaryOfTheConvergedRunAnnouncesTheAdditionalPass) {
  ListingRun t;
  MixtureIterations s;
  iterate(t, s, false, 30);
  mixture_iterations_summary(t.run, s);
  const std::vector<std::string> lines = t.trimmed_lines();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(" *** MIXTURE MODELING CONVERGED AFTER    9 ITERATIONS."));
  // Written by gfortran from the summary's formats with the python L of
  // iteration 9 and the fractions in effect in it (those iteration 8
  // returned), k = 10, N = 40 (AIC 267.45, BIC 247.45 + 20 ln 40 = 321.23,
  // Schwarz 284.34).
  EXPECT_TRUE(has("    9  -123.7       0.603  0.397"));
  EXPECT_TRUE(has("        C# 1=   -0.4159"));
  EXPECT_TRUE(has("   AIC                               0.27E+03"));
  EXPECT_TRUE(has("   BIC                               0.32E+03"));
  EXPECT_TRUE(has("   SCHWARZ INDEX                     0.28E+03"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines.back(), " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
}

TEST(MixtureIterations, AGroupsComponentIsItsModelsMeansAndCentralCovariances) {
  // Sample means (1, 2), covariances 2, .5, 3; model means (1.5, 1),
  // covariances 2.5, .2, 4; both as raw moments (covariance + product of
  // the means) with the means and the constant in the last row, and the
  // residual the model's less the sample's, all by hand.
  const double S[6] = {2 + 1, 0.5 + 2, 3 + 4, 1, 2, 1};
  const double model[6] = {2.5 + 2.25, 0.2 + 1.5, 4 + 1, 1.5, 1, 1};
  double residual[6];
  for (int e = 0; e < 6; ++e) residual[e] = model[e] - S[e];
  struct Case {
    std::vector<int> positions;
    std::vector<double> means, cov;
  };
  const Case cases[] = {{{1, 2}, {1.5, 1}, {2.5, 0.2, 4}}, {{2}, {1}, {4}}, {{1}, {1.5}, {2.5}}};
  for (const Case& k : cases) {
    const MixtureComponent c = mixture_component(S, residual, 3, k.positions, 0.25);
    EXPECT_EQ(c.fraction, 0.25);
    ASSERT_EQ(c.means.size(), k.means.size());
    ASSERT_EQ(c.cov.size(), k.cov.size());
    for (std::size_t a = 0; a < k.means.size(); ++a) EXPECT_NEAR(c.means[a], k.means[a], 1e-14);
    for (std::size_t a = 0; a < k.cov.size(); ++a) EXPECT_NEAR(c.cov[a], k.cov[a], 1e-14);
  }
}

TEST(MixtureIterations, TheLoopEndsAfterMixtureCountPassesUnconverged) {
  ListingRun t;
  MixtureIterations s;
  iterate(t, s, false, 3);
  const MixtureHistory& h = s.history;
  EXPECT_FALSE(h.converged);
  EXPECT_EQ(s.iteration, 3);
  ASSERT_EQ(h.values.size(), 3u);
  EXPECT_NEAR(h.values[2], kModels[0].L[2], 1e-8);
  mixture_summary(t.run, h);
  const std::vector<std::string> lines = t.trimmed_lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), " *** MIXTURE MODELING FAILED TO CONVERGE IN    3 ITERATIONS."),
      lines.end());
}

TEST(MixtureIterations, AChangeOfLWithinConvcrEndsTheLoop) {
  // The saturated run's ninth change is 4.4e-4: within the default CONVCR
  // 0.001, not within 0.0001, with which the tenth pass ends the loop.
  ListingRun t;
  t.run.TECH.CONVCR = 0.0001f;
  MixtureIterations s;
  iterate(t, s, false, 30);
  EXPECT_TRUE(s.history.converged);
  ASSERT_EQ(s.history.values.size(), 10u);
  EXPECT_NEAR(s.history.values[8], kModels[0].L[8], 1e-8);
  EXPECT_NEAR(s.history.values[9], -123.7259556979, 1e-8);
  EXPECT_NEAR(s.history.fractions[20], 0.602639192393, 1e-10);
}

// A classifying run (MIXTURE= with a /SIMULATION section) judges each
// pass on its own criterion, minus the mixture's log-likelihood under the
// pass's components (here the closed form of bivariate normal densities):
// three groups, so no swap; a pass clearly worse than the first (its
// covariances four times as large) stalls: its criterion is kept, the best
// stays the first's, the posteriors are not renewed and the run goes on;
// a pass back at the best criterion converges.
TEST(MixtureClassification, AWorsePassStallsAndOneBackAtTheBestConverges) {
  ListingRun t;
  double seed = 4711;
  FMRGI(t.run, 0, seed);
  const MixtureCases x{kCases.data(), 40, 2, {1, 2}};
  std::vector<int> part;
  for (int i = 0; i < 40; ++i) part.push_back(i % 3 + 1);
  std::vector<MixtureComponent> good(3);
  for (int j = 1; j <= 3; ++j) {
    MIXCOV(x, j, part, false, nullptr, good[j - 1].means, good[j - 1].cov);
    good[j - 1].fraction = std::count(part.begin(), part.end(), j) / 40.0;
  }
  std::vector<MixtureComponent> worse = good;
  for (MixtureComponent& c : worse)
    for (double& v : c.cov) v *= 4.0;
  auto loglik = [&](const std::vector<MixtureComponent>& comps) {
    double L = 0.0;
    for (int i = 0; i < 40; ++i) {
      double f = 0.0;
      for (const MixtureComponent& c : comps) {
        const double d0 = kCases[2 * i] - c.means[0], d1 = kCases[2 * i + 1] - c.means[1];
        const double det = c.cov[0] * c.cov[2] - c.cov[1] * c.cov[1];
        const double q = (c.cov[2] * d0 * d0 - 2 * c.cov[1] * d0 * d1 + c.cov[0] * d1 * d1) / det;
        f += c.fraction * std::exp(-0.5 * q) / (2 * M_PI * std::sqrt(det));
      }
      L += std::log(f);
    }
    return L;
  };
  const double L_good = loglik(good), L_worse = loglik(worse);
  ASSERT_GT(L_good - L_worse, 0.005 * -L_good);
  MixtureIterations s;
  mixture_iterations_start(s, 3, 10, part, false);
  EXPECT_TRUE(mixture_pass_end(t.run, x, good, 6, s));
  EXPECT_NEAR(s.history.values[0], L_good, 1e-9);
  const std::vector<double> kept = s.tables.posterior;
  EXPECT_TRUE(mixture_pass_end(t.run, x, worse, 6, s));
  EXPECT_NEAR(s.history.values[1], L_worse, 1e-9);
  EXPECT_EQ(s.best_iteration, 1);
  EXPECT_FLOAT_EQ(s.best, static_cast<float>(-L_good));
  EXPECT_EQ(s.tables.posterior, kept);
  EXPECT_FALSE(s.converged);
  EXPECT_FALSE(mixture_pass_end(t.run, x, good, 6, s));
  EXPECT_TRUE(s.history.converged);
  EXPECT_EQ(s.best_iteration, 3);
  ASSERT_EQ(s.history.values.size(), 3u);
  EXPECT_EQ(s.history.fractions.size(), 12u);
  EXPECT_FALSE(s.history.likelihood_mode);
}

// The samples of an unstructured run, each group estimated on its
// current cases (unweighted moments, its share as its fraction), the
// generator seeded.
MixtureSampling sample(ListingRun& t, const std::vector<double>& v, const std::vector<int>& partition,
                       int n) {
  const MixtureCases x{v.data(), 40, 2, {1, 2}};
  double seed = 4711;
  FMRGI(t.run, 0, seed);
  MixtureSampling s;
  mixture_sampling_start(s, 2, n, partition);
  std::vector<MixtureComponent> comps(2);
  int passes = 0;
  do {
    ++passes;
    EXPECT_EQ(s.sample, passes);
    for (int j = 1; j <= 2; ++j) {
      MixtureComponent& c = comps[j - 1];
      MIXCOV(x, j, s.state.assignment, false, nullptr, c.means, c.cov);
      c.fraction = std::count(s.state.assignment.begin(), s.state.assignment.end(), j) / 40.0;
    }
  } while (mixture_sample_end(t.run, x, comps, {0.5 * passes, -0.25 * passes}, s) && passes < 100);
  return s;
}

TEST(MixtureSampling, FarCloudsKeepTheirCasesInEverySample) {
  // 20 cases near (0, 0) and 20 near (100, 100): every posterior is 0 or
  // 1 (the densities 100 apart differ by far more than the floor), so the
  // draws keep the partition: no shifts, fractions .5, every case counted
  // 50 times in its own cloud, its average posterior 1 there.
  std::vector<double> v;
  std::vector<int> part;
  for (int i = 0; i < 40; ++i) {
    const double base = i < 20 ? 0.0 : 100.0;
    const int k = i % 20;
    v.push_back(base + (k % 5) - 2 + 0.1 * (k / 5));
    v.push_back(base + ((3 * k) % 7) - 3);
    part.push_back(i < 20 ? 1 : 2);
  }
  ListingRun t;
  const MixtureSampling s = sample(t, v, part, 50);
  const MixtureSamples& m = s.samples;
  ASSERT_EQ(m.shifts.size(), 50u);
  ASSERT_EQ(m.fractions.size(), 100u);
  ASSERT_EQ(m.kurtosis.size(), 100u);
  for (int k = 0; k < 50; ++k) {
    EXPECT_EQ(m.shifts[k], 0);
    EXPECT_DOUBLE_EQ(m.fractions[2 * k], 0.5);
    // Each sample's kurtosis as its pass gave it.
    EXPECT_DOUBLE_EQ(m.kurtosis[2 * k], 0.5 * (k + 1));
    EXPECT_DOUBLE_EQ(m.kurtosis[2 * k + 1], -0.25 * (k + 1));
  }
  EXPECT_EQ(s.state.assignment, part);
  for (int i = 0; i < 40; ++i) {
    const int own = part[i] - 1;
    EXPECT_DOUBLE_EQ(m.counts[40 * own + i], 50.0);
    EXPECT_DOUBLE_EQ(m.counts[40 * (1 - own) + i], 0.0);
    EXPECT_NEAR(m.sums[40 * own + i], 50.0, 1e-9);
    EXPECT_NEAR(m.posterior[40 * own + i], 1.0, 1e-12);
  }
}

TEST(MixtureSampling, FiftySamplesOfOverlappingCloudsGiveProbabilitiesSummingToOne) {
  ListingRun t;
  const MixtureSampling s = sample(t, kCases, median_split(), 50);
  const MixtureSamples& m = s.samples;
  ASSERT_EQ(m.shifts.size(), 50u);
  for (int k = 0; k < 50; ++k) EXPECT_NEAR(m.fractions[2 * k] + m.fractions[2 * k + 1], 1.0, 1e-12);
  for (int i = 0; i < 40; ++i) {
    EXPECT_DOUBLE_EQ(m.counts[i] + m.counts[40 + i], 50.0);
    EXPECT_NEAR((m.sums[i] + m.sums[40 + i]) / 50, 1.0, 1e-12);
    EXPECT_NEAR(m.posterior[i] + m.posterior[40 + i], 1.0, 1e-12);
  }
  // The last sample's fractions are the shares of the final assignment.
  const double first = std::count(s.state.assignment.begin(), s.state.assignment.end(), 1) / 40.0;
  EXPECT_DOUBLE_EQ(m.fractions[98], first);
  mixture_samples_summary(t.run, m);
  const std::vector<std::string> lines = t.trimmed_lines();
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has(" RESULTS OF   50 MIXTURE SAMPLES"));
  EXPECT_TRUE(has(" EMPIRICAL ASSIGNMENT PROBABILITIES BASED ON    50 IPP SAMPLES"));
}

}  // namespace
}  // namespace zav
