// The model-based bootstrap's cases against closed forms: the written
// cases have the target covariance matrix (with the divisor of S) and the
// sample or the target means; T = R_S^-1 R_Sigma is upper triangular, so
// the first variable is only rescaled, by sqrt(Sigma_11 / S_11), and a
// pattern with one observed variable likewise.
#include <gtest/gtest.h>

#include <array>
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

TEST(ModelBootstrap, APatternWithoutItsCaseWeightWritesNoCase) {
  // Case weights at place 2 of the record: cases 4-5 (the second
  // pattern) lack their weight, so only cases 1-3 are written, each times
  // its weight, with 1 at the weight's place; the count says so.
  Fixture f({2.0, 0.6, 1.5});
  const std::int32_t observed[] = {1, 1, 1, 1}, ends[] = {3, 5};
  const double weights[] = {1.0, 0.5, 2.0, 1.0e30, 1.0e30};
  int written = -1;
  f.in.npatterns = 2;
  f.in.observed = observed;
  f.in.pattern_end = ends;
  f.in.weights = weights;
  f.in.weight_position = 2;
  f.in.written = &written;
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  EXPECT_EQ(written, 3);
  const auto r = f.records();
  ASSERT_EQ(r.size(), 3u);
  const double k1 = std::sqrt(2.0 / f.m.S[0]);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(r[c][2], (kCases[c] - 3.0) * weights[c] * k1 + 3.0, 1e-12) << c;
    EXPECT_EQ(r[c][1], 1.0) << c;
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

// 2 x 2 symmetric matrices {a11, a21, a22} (packed) and their closed forms.
using Sym2 = std::array<double, 3>;

Sym2 mul(const Sym2& x, const Sym2& y, const Sym2& z) {  // x y z, symmetric when x = z
  const double a[2][2] = {{x[0], x[1]}, {x[1], x[2]}}, b[2][2] = {{y[0], y[1]}, {y[1], y[2]}},
               c[2][2] = {{z[0], z[1]}, {z[1], z[2]}};
  double ab[2][2] = {}, abc[2][2] = {};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) ab[i][j] += a[i][k] * b[k][j];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) abc[i][j] += ab[i][k] * c[k][j];
  return {abc[0][0], abc[1][0], abc[1][1]};
}

// The positive definite square root: (M + sqrt(det M) I) / sqrt(tr M + 2 sqrt(det M)).
Sym2 root(const Sym2& m) {
  const double d = std::sqrt(m[0] * m[2] - m[1] * m[1]), t = std::sqrt(m[0] + m[2] + 2 * d);
  return {(m[0] + d) / t, m[1] / t, (m[2] + d) / t};
}

Sym2 inverse(const Sym2& m) {
  const double d = m[0] * m[2] - m[1] * m[1];
  return {m[2] / d, -m[1] / d, m[0] / d};
}

// A pattern's record: count, sums, packed cross-product sums (p = 2).
std::vector<double> pattern_record(double n, double mean1, double mean2, const Sym2& cov) {
  return {n,
          n * mean1,
          n * mean2,
          n * (cov[0] + mean1 * mean1),
          n * (cov[1] + mean1 * mean2),
          n * (cov[2] + mean2 * mean2)};
}

// Variant 1: a pattern's cases are centred on its own means and carried
// from its own covariances (divisor its count) to the target, so that one
// pattern holding all five cases has, with that divisor, the target
// covariance, and goes back on the sample means handed in (here 1 and 2,
// not the cases' 3 and 3).
TEST(ModelBootstrapPatterns, VariantOneCarriesEachPatternFromItsOwnMoments) {
  Fixture f({2.0, 0.6, 1.5});
  const Moments m = sample_moments();
  const double shift = static_cast<double>(kN - 1) / kN;
  const std::vector<double> record =
      pattern_record(kN, m.means[0], m.means[1], {m.S[0] * shift, m.S[1] * shift, m.S[2] * shift});
  const std::int32_t observed[] = {1, 1}, ends[] = {kN};
  const double centres[] = {1.0, 2.0};
  f.in.means = centres;
  f.in.npatterns = 1;
  f.in.observed = observed;
  f.in.pattern_end = ends;
  f.in.pattern_records = record.data();
  f.in.variant = 1;
  ASSERT_EQ(model_bootstrap_cases(f.run, f.in), 0);
  double means[kP], cov[3];
  moments_of(f.records(), means, cov);
  EXPECT_NEAR(means[0], 1.0, 1e-12);
  EXPECT_NEAR(means[1], 2.0, 1e-12);
  EXPECT_NEAR(cov[0] * shift, 2.0, 1e-12);
  EXPECT_NEAR(cov[1] * shift, 0.6, 1e-12);
  EXPECT_NEAR(cov[2] * shift, 1.5, 1e-12);
}

// The reasons of variants 1 and 2: a pattern's singular covariances, a
// singular target (BBSVKH's inverse of its observed block).
TEST(ModelBootstrapPatterns, TheVariantsFailuresNameTheirReasons) {
  struct Case {
    int variant;
    Sym2 pattern, target;
    std::vector<std::string> reasons;
  };
  for (const Case& c :
       {Case{1,
             {1.0, 1.0, 1.0},
             {2.0, 0.6, 1.5},
             {"FOR ONE OR MORE PATTERNS,", "THE SAMPLE COVARIANCE MATRIX IS NOT POSITIVE DEFINITE."}},
        Case{2, {1.0, 0.2, 1.0}, {1.0, 1.0, 1.0}, {"OF A SINGULAR MATRIX."}}}) {
    Fixture f({c.target[0], c.target[1], c.target[2]});
    const std::vector<double> record = pattern_record(kN, 3.0, 3.0, c.pattern);
    const std::int32_t observed[] = {1, 1}, ends[] = {kN};
    f.in.npatterns = 1;
    f.in.observed = observed;
    f.in.pattern_end = ends;
    f.in.pattern_records = record.data();
    f.in.variant = c.variant;
    EXPECT_EQ(model_bootstrap_cases(f.run, f.in), 1) << c.variant;
    const std::vector<std::string> out = f.l.lines();
    int at = -1;
    for (std::size_t i = 0; i < out.size(); ++i)
      if (out[i] == " *** ERROR *** MODEL-BASED BOOTSTRAPPING CANNOT BE DONE BECAUSE")
        at = static_cast<int>(i);
    ASSERT_GE(at, 0) << c.variant;
    for (std::size_t k = 0; k < c.reasons.size(); ++k) {
      ASSERT_LT(at + 1 + k, out.size()) << c.variant;
      EXPECT_EQ(out[at + 1 + k], std::string(15, ' ') + c.reasons[k]) << c.variant;
    }
    EXPECT_TRUE(f.records().empty()) << c.variant;
  }
}

TEST(ModelBootstrapPatterns, GetobsAndGdotadd) {
  // The block of variables 1 and 3 of a packed 3 x 3 matrix.
  const double packed[6] = {1, 2, 3, 4, 5, 6};  // (1,1) (2,1) (2,2) (3,1) (3,2) (3,3)
  const int obs[2] = {0, 2};
  double full[4] = {};
  GETOBS(2, obs, packed, full);
  EXPECT_EQ(full[0], 1);
  EXPECT_EQ(full[1], 4);
  EXPECT_EQ(full[2], 4);
  EXPECT_EQ(full[3], 6);
  // p = 2: elements (1,1), (2,1), (2,2) at vec positions {1}, {3, 2}, {4};
  // K(x, y) = 10 x + y. By hand: H(1,1) = 2 K(1,1) = 22; H(1,2) = 2 (K(1,3)
  // + K(1,2)) = 50; H(2,1) = K(3,1) + K(2,1) = 52; H(2,2) = K(3,3) + K(3,2)
  // + K(2,3) + K(2,2) = 110; H(3,3) = 2 K(4,4) = 88; twice with s = .5 and 1.
  const int pairs[6] = {1, 0, 3, 2, 4, 0};
  double K[16];
  for (int x = 1; x <= 4; ++x)
    for (int y = 1; y <= 4; ++y) K[(y - 1) * 4 + (x - 1)] = 10 * x + y;
  double H[9] = {};
  GDOTADD(3, 4, pairs, 0.5, K, H);
  GDOTADD(3, 4, pairs, 1.0, K, H);
  EXPECT_DOUBLE_EQ(H[0], 1.5 * 22);
  EXPECT_DOUBLE_EQ(H[3], 1.5 * 50);
  EXPECT_DOUBLE_EQ(H[1], 1.5 * 52);
  EXPECT_DOUBLE_EQ(H[4], 1.5 * 110);
  EXPECT_DOUBLE_EQ(H[8], 1.5 * 88);
}

TEST(ModelBootstrapPatterns, SigmaStarCarriesTheSampleToTheTarget) {
  const Sym2 target = {1, 0.3, 2}, b1 = {2, 0.5, 1}, b2 = {1.5, 0, 0};
  struct Case {
    const char* name;
    std::vector<std::vector<double>> records;
    std::vector<std::int32_t> observed;
  } cases[] = {
      {"complete", {pattern_record(5, 1, -1, b1)}, {1, 1}},
      {"two patterns", {pattern_record(6, 1, -1, b1), pattern_record(4, 0.5, 0, b2)}, {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ListingRun l;
    l.run.units.open(28, l.run.units.private_path("patterns.bin"), UnitStatus::Scratch,
                     UnitForm::Unformatted);
    for (const auto& r : c.records) l.run.units.write_unformatted(28, r.data(), sizeof(double) * r.size());
    double star[3] = {};
    ASSERT_EQ(
        BBSVKH(l.run, 2, static_cast<int>(c.records.size()), c.observed.data(), target.data(), 28, star), 0);
    const Sym2 x = {star[0], star[1], star[2]};
    if (c.records.size() == 1) {
      // One complete pattern: Sigma* B Sigma* = Sigma, whose positive
      // definite root is B^-1/2 (B^1/2 Sigma B^1/2)^1/2 B^-1/2.
      const Sym2 h = root(b1), hi = inverse(h), expected = mul(hi, root(mul(h, target, h)), hi);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], expected[k], 1e-4) << k;
      const Sym2 back = mul(x, b1, x);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], target[k], 1e-3) << k;
    } else {
      // The score sum_j n_j (A_j X B_j X A_j - A_j) vanishes at the root:
      // the complete pattern's A = Sigma^-1; the other's only (1,1) entry,
      // 1 / Sigma_11, with its B's (1,1) entry.
      // A X B X A = W' B W with W = X A.
      const Sym2 a1 = inverse(target);
      const double W[2][2] = {{x[0] * a1[0] + x[1] * a1[1], x[0] * a1[1] + x[1] * a1[2]},
                              {x[1] * a1[0] + x[2] * a1[1], x[1] * a1[1] + x[2] * a1[2]}};
      const double B[2][2] = {{b1[0], b1[1]}, {b1[1], b1[2]}};
      double t[2][2] = {};
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          for (int k = 0; k < 2; ++k)
            for (int m = 0; m < 2; ++m) t[i][j] += W[k][i] * B[k][m] * W[m][j];
      const Sym2 t1 = {t[0][0], t[1][0], t[1][1]};
      const double a2 = 1 / target[0];
      const double t2 = a2 * x[0] * b2[0] * x[0] * a2;
      const double g[3] = {6 * (t1[0] - a1[0]) + 4 * (t2 - a2), 6 * (t1[1] - a1[1]), 6 * (t1[2] - a1[2])};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[k], 0.0, 5e-3) << k;
    }
  }
}

TEST(ModelBootstrapPatterns, ASingularTargetBlockStops) {
  test::ListingRun l;
  l.run.units.open(28, l.run.units.private_path("patterns.bin"), UnitStatus::Scratch, UnitForm::Unformatted);
  const auto r = pattern_record(5, 0, 0, Sym2{2, 0.5, 1});
  l.run.units.write_unformatted(28, r.data(), sizeof(double) * r.size());
  const std::int32_t observed[2] = {1, 1};
  const double target[3] = {1, 1, 1};
  double star[3] = {};
  EXPECT_EQ(BBSVKH(l.run, 2, 1, observed, target, 28, star), 1);
}

}  // namespace
}  // namespace zav
