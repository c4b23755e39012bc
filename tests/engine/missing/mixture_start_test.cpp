// The start of a normal mixture: the k-means partition (SINGLE, KMEANS,
// KBUILD's partition), the posterior ratio (FJRATIO), the log-likelihood
// (MIXLOG), the random subsamples (MIXRAND), one start's EM and the best
// of the starts (MIXSGMA's).
//
// Sources of the expected numbers: the k-means cases are worked by hand in
// the comments; FJRATIO and MIXLOG against the normal density written out
// here; the EM fit of two overlapping clouds against
// mixture_start_reference.py (plain-python EM, standard library only, which
// also generated the 40 cases); two clouds 100 apart give each cloud's own
// moments (divisor 20), computed in the test from the cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "overlapping_clouds.h"
#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

constexpr double kMissing = 1.0e30;

bool has_lines(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  for (std::size_t i = 0; i + want.size() <= lines.size(); ++i)
    if (std::equal(want.begin(), want.end(), lines.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

TEST(MixtureStart, SingleKeepsCountMeanDeviationRangeAndSquares) {
  // 2, 4, 9: mean 5, deviations -3, -1, 4, squares 26, sd sqrt(26/3).
  double count = 0, mean = 0, sd = 0, lo = 0, hi = 0, ss = 0;
  for (double x : {4.0, 2.0, 9.0}) SINGLE(x, count, mean, sd, lo, hi, ss);
  EXPECT_EQ(count, 3.0);
  EXPECT_NEAR(mean, 5.0, 1e-14);
  EXPECT_NEAR(ss, 26.0, 1e-13);
  EXPECT_NEAR(sd, std::sqrt(26.0 / 3), 1e-14);
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(hi, 9.0);
}

TEST(MixtureStart, KmeansTakesTheNearestCentreTiesToTheLaterAndSkipsMissingValues) {
  ClusterStatistics st;
  st.p = 2;
  st.clusters = 3;
  st.A.assign(7 * 2 * 3, 0.0);
  st.at(1, 1, 1) = 0;
  st.at(1, 2, 1) = 0;
  st.at(1, 1, 2) = 10;
  st.at(1, 2, 2) = 0;
  struct Case {
    double row[2];
    int fixed, cluster;
    double distance;
  };
  // (5, 0) is 5 from both centres: sqrt(25/2) over its two values, to the
  // later; (2, missing) counts one value: distance 2 from (0, 0); the
  // fixed cluster 1 takes (9, 0) at sqrt(81/2).
  const Case cases[] = {
      {{5, 0}, 0, 2, std::sqrt(12.5)}, {{2, kMissing}, 0, 1, 2.0}, {{9, 0}, 1, 1, std::sqrt(40.5)}};
  for (const Case& c : cases) {
    int assigned = c.fixed;
    const double d = KMEANS(c.row, 2, kMissing, st, assigned);
    EXPECT_EQ(assigned, c.cluster);
    EXPECT_NEAR(d, c.distance, 1e-7);
  }
  // Cluster 1 received 2 and 9 on the first variable, only 9 on the second.
  EXPECT_EQ(st.at(2, 1, 1), 2.0);
  EXPECT_NEAR(st.at(3, 1, 1), 5.5, 1e-14);
  EXPECT_EQ(st.at(2, 2, 1), 1.0);
}

TEST(MixtureStart, KmeansPartitionSplitsAtTheCentre) {
  // One variable: 0 1 2 10 11 12, a missing case and 6. Stage 1: all in
  // cluster 1, mean 42/7 = 6. The split at 6 sends 6, 10, 11, 12 (at or
  // above) to cluster 2 (mean 9.75), 0, 1, 2 stay (mean 1); stage 2 keeps
  // that (6 is 5 from 1 and 3.75 from 9.75). The missing case is 0 from
  // every centre and joins the last candidate.
  const std::vector<double> v = {0, 1, 2, 10, 11, 12, kMissing, 6};
  const MixtureCases x{v.data(), 8, 1, {1}};
  EXPECT_EQ(kmeans_partition(x, 2, 100, nullptr), (std::vector<int>{1, 1, 1, 2, 2, 2, 2, 2}));
  // Three clusters: the split of the larger spread (cluster 2: 6 to 12)
  // at 9.75 sends 10, 11, 12 to cluster 3.
  EXPECT_EQ(kmeans_partition(x, 3, 100, nullptr), (std::vector<int>{1, 1, 1, 3, 3, 3, 3, 2}));
  // 12 pinned to cluster 1 stays there through the split and stage 2.
  const std::vector<int> known = {0, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<int> a = kmeans_partition(x, 2, 100, &known);
  EXPECT_EQ(a[5], 1);
  EXPECT_EQ(a[3], 2);
}

TEST(MixtureStart, RatioAndLikelihoodMatchTheNormalDensities) {
  // One variable; components N(0, 1) and N(3, 4) with fractions .3, .7.
  MixtureFit f;
  f.fractions = {0.3, 0.7};
  f.means = {0, 3};
  f.inverse = {1, 0.25};
  f.log_det = {0, std::log(4.0)};
  const std::vector<double> v = {1.0, -2.0, 5.0};
  const MixtureCases x{v.data(), 3, 1, {1}};
  auto phi = [](double z, double m, double s2) {
    return std::exp(-(z - m) * (z - m) / (2 * s2)) / std::sqrt(2 * M_PI * s2);
  };
  double L = 0;
  for (int i = 0; i < 3; ++i) {
    const double f1 = phi(v[i], 0, 1), f2 = phi(v[i], 3, 4), mix = 0.3 * f1 + 0.7 * f2;
    EXPECT_NEAR(FJRATIO(x, f, i, 0), f1 / mix, 1e-12);
    EXPECT_NEAR(FJRATIO(x, f, i, 1), f2 / mix, 1e-12);
    L += std::log(mix);
  }
  EXPECT_NEAR(MIXLOG(x, f), L, 1e-11);
}

TEST(MixtureStart, AFarCaseHasRatioZeroAndAFiniteLikelihood) {
  // x = 60 against N(0, 1) and N(10, 1): the exponent of the second
  // against the first is (3600 - 2500)/2 = 550, past 174.65: ratio 0.
  // The likelihood is ln(.5 phi(50)) = ln .5 - 1250 - ln(2 pi)/2.
  MixtureFit f;
  f.fractions = {0.5, 0.5};
  f.means = {0, 10};
  f.inverse = {1, 1};
  f.log_det = {0, 0};
  const std::vector<double> v = {60};
  const MixtureCases x{v.data(), 1, 1, {1}};
  EXPECT_EQ(FJRATIO(x, f, 0, 0), 0.0);
  EXPECT_NEAR(FJRATIO(x, f, 0, 1), 2.0, 1e-12);
  EXPECT_NEAR(MIXLOG(x, f), std::log(0.5) - 1250 - 0.5 * std::log(2 * M_PI), 1e-9);
  // A fraction of 0 counts as ln 0 = -174.65 and drops out of the ratio.
  f.fractions = {1.0, 0.0};
  const std::vector<double> w = {0};
  const MixtureCases y{w.data(), 1, 1, {1}};
  EXPECT_NEAR(FJRATIO(y, f, 0, 0), 1.0, 1e-14);
  EXPECT_NEAR(MIXLOG(y, f), -0.5 * std::log(2 * M_PI), 1e-12);
}

TEST(MixtureStart, RandomSubsamplesKeepTheirDrawnSizes) {
  ListingRun t;
  double seed = 12345;
  FMRGI(t.run, 0, seed);
  // Clusters of 10, 40 and 5 cases, one variable (at least 2 kept, at most
  // min(20, n)); a case marked -2 counts again.
  std::vector<int> a;
  for (int i = 0; i < 55; ++i) a.push_back(i < 10 ? 1 : i < 50 ? 2 : 3);
  a[12] = -2;
  for (int draw = 0; draw < 20; ++draw) {
    ASSERT_EQ(MIXRAND(t.run, 1, 3, a), 0);
    int kept[3] = {0, 0, 0}, out[3] = {0, 0, 0};
    for (int m : a) (m > 0 ? kept[m - 1] : out[-m - 1]) += 1;
    const int n[3] = {10, 40, 5};
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(kept[j] + out[j], n[j]);
      EXPECT_GE(kept[j], 2);
      EXPECT_LE(kept[j], std::min(20, n[j]));
    }
  }
  // Two variables need 3 cases a cluster: 2 are too few.
  std::vector<int> b = {1, 1, 1, 2, 2};
  EXPECT_EQ(MIXRAND(t.run, 2, 2, b), 1);
}

// Packed covariance (divisor n) of the cases (two values each) in `rows`.
std::vector<double> moments(const std::vector<double>& v, int first, int n, std::vector<double>& mean) {
  mean = {0, 0};
  for (int i = first; i < first + n; ++i)
    for (int a = 0; a < 2; ++a) mean[a] += v[2 * i + a] / n;
  std::vector<double> c(3, 0.0);
  for (int i = first; i < first + n; ++i) {
    const double d0 = v[2 * i] - mean[0], d1 = v[2 * i + 1] - mean[1];
    c[0] += d0 * d0 / n;
    c[1] += d1 * d0 / n;
    c[2] += d1 * d1 / n;
  }
  return c;
}

// 20 cases near (0, 0) then 20 near (100, 100) (a spread pattern of its own
// for each cloud).
std::vector<double> two_far_clouds() {
  std::vector<double> v;
  for (int i = 0; i < 40; ++i) {
    const double base = i < 20 ? 0.0 : 100.0;
    const int k = i % 20;
    v.push_back(base + (k % 5) - 2 + 0.1 * (k / 5));
    v.push_back(base + ((3 * k) % 7) - 3 + (i < 20 ? 0.0 : 0.05 * k));
  }
  return v;
}

TEST(MixtureStart, TwoFarCloudsGiveEachCloudsMoments) {
  ListingRun t;
  const std::vector<double> v = two_far_clouds();
  const MixtureCases x{v.data(), 40, 2, {1, 2}};
  std::vector<double> all_mean;
  const std::vector<double> all = moments(v, 0, 40, all_mean);
  std::vector<int> assignment;
  // The job's stream: the next deviate after the fit is the one it would
  // have drawn without it.
  double seed = 777;
  FMRGI(t.run, 0, seed);
  double before = 0;
  RANDU(t.run, 1, &before);
  ListingRun u;
  double stream[2];
  FMRGI(u.run, 0, seed = 777);
  RANDU(u.run, 2, stream);
  ASSERT_EQ(before, stream[0]);
  const MixtureFit f = fit_mixture_start(t.run, x, 2, all.data(), assignment);
  double after = 0;
  RANDU(t.run, 1, &after);
  EXPECT_EQ(after, stream[1]);
  ASSERT_EQ(t.run.NERR, 0);
  ASSERT_EQ(f.fractions.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    std::vector<double> m;
    const std::vector<double> c = moments(v, 20 * j, 20, m);
    EXPECT_NEAR(f.fractions[j], 0.5, 1e-10);
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(f.means[2 * j + a], m[a], 1e-10) << "component " << j + 1;
    for (int e = 0; e < 3; ++e) EXPECT_NEAR(f.cov[3 * j + e], c[e], 1e-10) << "component " << j + 1;
  }
}

TEST(MixtureStart, TheEmOfOverlappingCloudsReachesThePlainEmMaximum) {
  // The cases and the estimates printed by mixture_start_reference.py.
  const std::vector<double>& v = test::overlapping_clouds();
  const double fractions[2] = {0.602642691921, 0.397357308079};
  const double means[4] = {-0.346422820461, -0.120287350622, 3.198787728880, 2.750057116263};
  const double cov[6] = {0.966958006799, 0.523376370483,  0.848035523227,
                         0.570230628403, -0.037928449770, 0.582759922150};
  const double L = -123.7259545113;
  ListingRun t;
  const MixtureCases x{v.data(), 40, 2, {1, 2}};
  // The reference's start: the cases below the 21st smallest first value
  // in component 1.
  std::vector<double> first;
  for (int i = 0; i < 40; ++i) first.push_back(v[2 * i]);
  std::sort(first.begin(), first.end());
  std::vector<int> assignment;
  for (int i = 0; i < 40; ++i) assignment.push_back(v[2 * i] < first[20] ? 1 : 2);
  MixtureFit f;
  double fitL = 0, Lprev = -1.0e20;
  ASSERT_TRUE(mixture_em(t.run, x, 2, assignment, f, fitL, Lprev));
  EXPECT_NEAR(fitL, L, 1e-5);
  EXPECT_NEAR(MIXLOG(x, f), L, 1e-5);
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(f.fractions[j], fractions[j], 1e-3);
  for (int e = 0; e < 4; ++e) EXPECT_NEAR(f.means[e], means[e], 1e-3);
  for (int e = 0; e < 6; ++e) EXPECT_NEAR(f.cov[e], cov[e], 1e-3);

  // The random starts draw from their own seed: jobs seeded differently
  // get the same best fit, whose likelihood is at least that maximum's.
  std::vector<MixtureFit> fits;
  for (double seed : {1.0, 424242.0}) {
    ListingRun u;
    FMRGI(u.run, 0, seed);
    std::vector<double> m;
    const std::vector<double> all = moments(v, 0, 40, m);
    std::vector<int> marks;
    fits.push_back(fit_mixture_start(u.run, x, 2, all.data(), marks));
    ASSERT_EQ(u.run.NERR, 0);
  }
  EXPECT_EQ(fits[0].fractions, fits[1].fractions);
  EXPECT_EQ(fits[0].means, fits[1].means);
  EXPECT_EQ(fits[0].cov, fits[1].cov);
  EXPECT_GE(MIXLOG(x, fits[0]), L - 1e-5);
}

// The starts that cannot proceed: the data and the lines they give.
struct Refusal {
  const char* what;
  std::vector<double> (*cases)();
  std::vector<std::string> lines, more;
};

std::vector<double> on_one_line() {
  std::vector<double> v;
  for (int i = 0; i < 10; ++i) v.insert(v.end(), {double(i), 2.0 * i});
  return v;
}
// The lower cloud and two cases of the upper one: k-means gives a cluster
// of 2 cases for 2 variables.
std::vector<double> with_a_pair() {
  std::vector<double> v = two_far_clouds();
  v.resize(2 * 22);
  return v;
}
// The lower cloud on the line x2 = x1: every start's first component is
// singular.
std::vector<double> cloud_on_a_line() {
  std::vector<double> v = two_far_clouds();
  for (int i = 0; i < 20; ++i) v[2 * i + 1] = v[2 * i];
  return v;
}

const Refusal kRefusals[] = {
    {"V2 = 2 V1",
     on_one_line,
     {" *** WARNING *** MATRIX SIGMAJ   MAY NOT BE POSITIVE DEFINITE."},
     {"", " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE SAMPLE",
      "               COVARIANCE MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE."}},
    {"a cluster of two",
     with_a_pair,
     {"", " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE",
      "               K-MEANS CLUSTERING PRODUCED A CLUSTER HAVING AT MOST   2", "               CASES"},
     {}},
    {"a cloud on a line",
     cloud_on_a_line,
     {"", " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE NO START GAVE",
      "               NONSINGULAR COMPONENT COVARIANCE MATRICES."},
     {}},
};

TEST(MixtureStart, StartsThatCannotProceedSayWhyAndSetTheError) {
  for (const Refusal& r : kRefusals) {
    ListingRun t;
    const std::vector<double> v = r.cases();
    const int n = static_cast<int>(v.size() / 2);
    const MixtureCases x{v.data(), n, 2, {1, 2}};
    std::vector<double> m;
    const std::vector<double> all = moments(v, 0, n, m);
    std::vector<int> assignment;
    const MixtureFit f = fit_mixture_start(t.run, x, 2, all.data(), assignment);
    EXPECT_EQ(t.run.NERR, 1) << r.what;
    EXPECT_TRUE(f.fractions.empty()) << r.what;
    EXPECT_TRUE(has_lines(t.lines(), r.lines)) << r.what;
    if (!r.more.empty()) {
      EXPECT_TRUE(has_lines(t.lines(), r.more)) << r.what;
    }
  }
}

}  // namespace
}  // namespace zav
