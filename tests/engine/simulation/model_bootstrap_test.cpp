// The model-based bootstrap's cases against closed forms: the written
// cases have the target covariance matrix (with the divisor of S) and the
// sample or the target means; T = R_S^-1 R_Sigma is upper triangular, so
// the first variable is only rescaled, by sqrt(Sigma_11 / S_11), and a
// pattern with one observed variable likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/simulation.h"
#include "support/listing_run.h"

namespace zav {
namespace {

constexpr int kN = 5, kP = 2, kRecord = 3, kUnit = 27;
// Two variables of five cases, column-major.
const double kCases[kN * kP] = {1, 2, 4, 3, 5, 2, 1, 5, 4, 3};
// Variable 1 goes to place 3 of the record, variable 2 to place 1.
const std::int32_t kPositions[kP] = {3, 1};

struct Moments {
  double means[kP];
  double S[3];  // packed lower
};

Moments sample_moments() {
  Moments m{};
  for (int j = 0; j < kP; ++j) {
    double s = 0.0;
    for (int c = 0; c < kN; ++c) s += kCases[j * kN + c];
    m.means[j] = s / kN;
  }
  auto cov = [&](int a, int b) {
    double s = 0.0;
    for (int c = 0; c < kN; ++c) s += (kCases[a * kN + c] - m.means[a]) * (kCases[b * kN + c] - m.means[b]);
    return s / (kN - 1);
  };
  m.S[0] = cov(0, 0);
  m.S[1] = cov(1, 0);
  m.S[2] = cov(1, 1);
  return m;
}

struct Fixture {
  test::ListingRun l;
  zav::Run& run = l.run;
  Moments m = sample_moments();
  std::vector<double> difference;
  ModelBootstrapInputs in;
  explicit Fixture(const std::vector<double>& target) {  // packed, order 2
    run.units.open(kUnit, run.units.private_path("copy.bin"), UnitStatus::Scratch, UnitForm::Unformatted);
    for (std::size_t k = 0; k < target.size(); ++k) difference.push_back(target[k] - m.S[k]);
    in.ncases = kN;
    in.cases = kCases;
    in.ld = kN;
    in.p = kP;
    in.positions = kPositions;
    in.record_length = kRecord;
    in.means = m.means;
    in.S = m.S;
    in.difference = difference.data();
    in.unit = kUnit;
  }
  // The written records, case by case.
  std::vector<std::vector<double>> records() {
    run.units.rewind(kUnit);
    std::vector<std::vector<double>> out;
    double r[kRecord];
    while (run.units.read_unformatted(kUnit, r, sizeof r) >= 0) out.emplace_back(r, r + kRecord);
    return out;
  }
};

// Means and packed covariance (divisor N - 1) of the record's places 3, 1.
void moments_of(const std::vector<std::vector<double>>& r, double* means, double* cov) {
  const int place[kP] = {2, 0};
  for (int j = 0; j < kP; ++j) {
    means[j] = 0.0;
    for (const auto& x : r) means[j] += x[place[j]] / r.size();
  }
  int k = 0;
  for (int a = 0; a < kP; ++a)
    for (int b = 0; b <= a; ++b, ++k) {
      cov[k] = 0.0;
      for (const auto& x : r) cov[k] += (x[place[a]] - means[a]) * (x[place[b]] - means[b]);
      cov[k] /= static_cast<double>(r.size() - 1);
    }
}

TEST(ModelBootstrap, CasesTakeTheTargetCovarianceAndKeepTheSampleMeans) {
  Fixture f({2.0, 0.6, 1.5});
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  const auto r = f.records();
  ASSERT_EQ(r.size(), static_cast<std::size_t>(kN));
  double means[kP], cov[3];
  moments_of(r, means, cov);
  EXPECT_NEAR(cov[0], 2.0, 1e-12);
  EXPECT_NEAR(cov[1], 0.6, 1e-12);
  EXPECT_NEAR(cov[2], 1.5, 1e-12);
  EXPECT_NEAR(means[0], 3.0, 1e-12);
  EXPECT_NEAR(means[1], 3.0, 1e-12);
  // The first variable is rescaled only; place 2 of the record stays 0.
  const double k = std::sqrt(2.0 / f.m.S[0]);
  for (int c = 0; c < kN; ++c) {
    EXPECT_NEAR(r[c][2], (kCases[c] - 3.0) * k + 3.0, 1e-12) << c;
    EXPECT_EQ(r[c][1], 0.0);
  }
}

TEST(ModelBootstrap, ATargetEqualToTheSampleLeavesTheCases) {
  const Moments m = sample_moments();
  Fixture f({m.S[0], m.S[1], m.S[2]});
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  const auto r = f.records();
  for (int c = 0; c < kN; ++c) {
    EXPECT_NEAR(r[c][2], kCases[c], 1e-12);
    EXPECT_NEAR(r[c][0], kCases[kN + c], 1e-12);
  }
}

TEST(ModelBootstrap, TheMeanFlagCentresOnTheTargetMeans) {
  // S carries the sample means (3, 3) after the covariances, and the
  // difference the target means (3.5, -1) less them.
  Fixture f({2.0, 0.6, 1.5});
  const double S[] = {f.m.S[0], f.m.S[1], f.m.S[2], 3.0, 3.0};
  f.difference.push_back(0.5);
  f.difference.push_back(-4.0);
  f.in.difference = f.difference.data();
  f.in.S = S;
  f.in.mean_flag = true;
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  double means[kP], cov[3];
  moments_of(f.records(), means, cov);
  EXPECT_NEAR(means[0], 3.5, 1e-12);
  EXPECT_NEAR(means[1], -1.0, 1e-12);
  EXPECT_NEAR(cov[1], 0.6, 1e-12);
}

TEST(ModelBootstrap, PatternsAndWeights) {
  // Cases 1-3 observe both variables, cases 4-5 only the second; case
  // weights times the case-robust scale 2 multiply the centred values.
  Fixture f({2.0, 0.6, 1.5});
  const std::int32_t observed[] = {1, 1, 0, 1}, ends[] = {3, 5};
  const double weights[] = {1.0, 0.5, 1.0, 0.25, 1.0};
  f.in.npatterns = 2;
  f.in.observed = observed;
  f.in.pattern_end = ends;
  f.in.weights = weights;
  f.in.case_robust = true;
  f.in.weight_scale = 2.0;
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  const auto r = f.records();
  ASSERT_EQ(r.size(), static_cast<std::size_t>(kN));
  const double k1 = std::sqrt(2.0 / f.m.S[0]), k2 = std::sqrt(1.5 / f.m.S[2]);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c][2], (kCases[c] - 3.0) * weights[c] * 2.0 * k1 + 3.0, 1e-12);
  for (int c = 3; c < kN; ++c) {
    EXPECT_EQ(r[c][2], 1.0e30);
    EXPECT_NEAR(r[c][0], (kCases[kN + c] - 3.0) * weights[c] * 2.0 * k2 + 3.0, 1e-12) << c;
  }
}

TEST(ModelBootstrap, MatricesThatAreNotPositiveDefinite) {
  struct Case {
    std::vector<double> target;
    bool singular_sample;
    const char* reason;
  };
  const double singular[] = {1.0, 1.0, 1.0};
  for (const Case& c :
       {Case{{1.0, 2.0, 1.0}, false, "THE MODEL  COVARIANCE MATRIX IS NOT POSITIVE DEFINITE."},
        Case{{2.0, 0.6, 1.5}, true, "THE SAMPLE COVARIANCE MATRIX IS NOT POSITIVE DEFINITE."}}) {
    Fixture f(c.target);
    if (c.singular_sample) f.in.S = singular;
    EXPECT_EQ(model_bootstrap_cases(f.run, f.in), 1);
    const std::vector<std::string> out = f.l.lines();
    bool found = false;
    for (std::size_t i = 1; i + 1 < out.size(); ++i)
      found = found || (out[i] == " *** ERROR *** MODEL-BASED BOOTSTRAPPING CANNOT BE DONE BECAUSE" &&
                        out[i - 1].empty() && out[i + 1] == std::string(15, ' ') + c.reason);
    EXPECT_TRUE(found) << c.reason;
    EXPECT_TRUE(f.records().empty());
  }
}

}  // namespace
}  // namespace zav
