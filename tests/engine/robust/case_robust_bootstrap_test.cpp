// The case-robust bootstrap's cases (CRBDAT) on five hand-made cases of
// two variables, against closed forms: with mu = sum w x / sum w and k =
// sqrt((N - 1) / (sum w^2 - 1)) the written cases y = mu + k w (x - mu)
// have mean mu and covariance (divisor N - 1) sum w^2 (x - mu)(x - mu)' /
// (sum w^2 - 1), whatever the weights; every weight 1 with k = 1 writes
// the cases unchanged.
#include "robust/case_robust_bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/listing_run.h"

namespace zav {
namespace {

constexpr int kN = 5, kP = 2, kRecord = 3;
// Variable 1 goes to place 3 of the record, variable 2 to place 1.
std::int32_t kPositions[kP] = {3, 1};

struct Fixture {
  test::ListingRun l;
  zav::Run& run = l.run;
  // Two variables, then the weight column, column-major.
  std::vector<double> cases = {1, 2, 4, 3, 5, 2, 1, 5, 4, 3, 0, 0, 0, 0, 0};
  double means[kP] = {0, 0};
  CaseLoopData d;
  explicit Fixture(const std::vector<double>& w, double scale) {
    run.units.open(run.IOUNIT.scratch27, run.units.private_path("copy.bin"), UnitStatus::Scratch,
                   UnitForm::Unformatted);
    run.BWVARS.NVOBS = kP;
    run.BWVARS.NCASEV = kP + 1;
    run.SPECIFICATIONS.IVB = kRecord;
    double sw = 0.0;
    for (int c = 0; c < kN; ++c) {
      cases[2 * kN + c] = w[c];
      sw += w[c];
    }
    for (int j = 0; j < kP; ++j) {
      for (int c = 0; c < kN; ++c) means[j] += w[c] * cases[j * kN + c] / sw;
    }
    d.CaseMatrix = cases.data();
    d.LD = kN;
    d.Used = kN;
    d.SelectionList = kPositions;
    d.Means = means;
    d.WeightScale = scale;
  }
  std::vector<std::vector<double>> records() {
    run.units.rewind(run.IOUNIT.scratch27);
    std::vector<std::vector<double>> out;
    double r[kRecord];
    while (run.units.read_unformatted(run.IOUNIT.scratch27, r, sizeof r) >= 0)
      out.emplace_back(r, r + kRecord);
    return out;
  }
};

TEST(CaseRobustBootstrap, WrittenCasesHaveTheRobustMeansAndCovariances) {
  const std::vector<double> w = {1.0, 0.5, 1.0, 0.25, 0.0};
  double sw2 = 0.0;
  for (double v : w) sw2 += v * v;  // 2.3125
  Fixture f(w, std::sqrt((kN - 1.0) / (sw2 - 1.0)));
  CRBDAT(f.run, f.d);
  EXPECT_EQ(f.run.SPECIFICATIONS.KNNN, kN);
  const auto r = f.records();
  ASSERT_EQ(r.size(), static_cast<std::size_t>(kN));
  const int place[kP] = {2, 0};
  double m[kP] = {0, 0};
  for (int j = 0; j < kP; ++j)
    for (const auto& x : r) m[j] += x[place[j]] / kN;
  for (int j = 0; j < kP; ++j) EXPECT_NEAR(m[j], f.means[j], 1e-12) << j;
  for (int a = 0; a < kP; ++a)
    for (int b = 0; b <= a; ++b) {
      double got = 0.0, want = 0.0;
      for (int c = 0; c < kN; ++c) {
        got += (r[c][place[a]] - m[a]) * (r[c][place[b]] - m[b]) / (kN - 1);
        want += w[c] * w[c] * (f.cases[a * kN + c] - f.means[a]) * (f.cases[b * kN + c] - f.means[b]) /
                (sw2 - 1.0);
      }
      EXPECT_NEAR(got, want, 1e-12) << a << b;
    }
  // A case of weight 0 sits at the means; place 2 of the record stays 0.
  EXPECT_NEAR(r[4][2], f.means[0], 1e-12);
  EXPECT_NEAR(r[4][0], f.means[1], 1e-12);
  for (const auto& x : r) EXPECT_EQ(x[1], 0.0);
}

TEST(CaseRobustBootstrap, EveryWeightOneWritesTheCasesUnchanged) {
  Fixture f(std::vector<double>(kN, 1.0), 1.0);
  CRBDAT(f.run, f.d);
  const auto r = f.records();
  ASSERT_EQ(r.size(), static_cast<std::size_t>(kN));
  for (int c = 0; c < kN; ++c) {
    EXPECT_NEAR(r[c][2], f.cases[c], 1e-12) << c;
    EXPECT_NEAR(r[c][0], f.cases[kN + c], 1e-12) << c;
  }
}

}  // namespace
}  // namespace zav
