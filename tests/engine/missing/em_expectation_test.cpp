// The expectation step (CEXPECT), the EM estimates of the saturated
// moments (MEXPECT) and the GLS homogeneity tests across patterns
// (KIMBENT) on the cases ORDER sorts and sums by pattern.
//
// em2: V1 = 1..10, V2 = 3 2 5 4 6 8 in cases 1-6 and missing in 7-10. The
// pattern is monotone, so the ML estimates have the closed form of the
// factored likelihood (Anderson 1957; Little and Rubin 2002, section
// 7.2): mu1 and s11 from all ten cases (divisor 10), the regression of V2
// on V1 from cases 1-6 (beta = 18/17.5 = 36/35, intercept 14/3 - 3.5 beta,
// residual variance 1/6 sum of squared residuals), then
// mu2 = 14/3 + beta (5.5 - 3.5) = 706/105, s12 = beta s11 = 297/35,
// s22 = residual + beta^2 s11 = 105083/11025 (exact fractions by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../datain/datain_fixture.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "missing/missing.h"
#include "platform/units.h"
#include "saturated_reference.h"

namespace zav {
namespace {

using test::ListingRun;
const double M = MissingDataMark;

struct Em : ListingRun {
  std::vector<double> data, y, cp, sums;
  std::vector<std::int32_t> bits, ends, order;
  std::unique_ptr<bool[]> present;
  IncompleteData d;
  explicit Em(const std::vector<std::vector<double>>& rows) {
    const int n = static_cast<int>(rows.size()), nv = static_cast<int>(rows[0].size());
    // ORDER's work: packed cross products and sums of the variables, one
    // word of pattern bits and one end a pattern (at most one a case).
    cp.assign(static_cast<std::size_t>(nv) * (nv + 1) / 2, 0.0);
    sums.assign(nv, 0.0);
    bits.assign(n, 0);
    ends.assign(n, 0);
    present = std::make_unique<bool[]>(nv);
    run.BWVARS.NCASES = n;
    run.BWVARS.NCASEV = nv;
    run.BWVARS.NVOBS = nv;
    run.BWVARS.NCASEB = 1;
    run.SPECIFICATIONS.MissingMode = kMissingML;
    data.assign(static_cast<std::size_t>(n) * nv, 0.0);
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < nv; ++j) data[j * n + r] = rows[r][j];
    y.assign(data.size(), 0.0);
    order.assign(n, 0);
    EXPECT_TRUE(run.units.open(run.IOUNIT.scratch28, run.units.private_path("patterns.tmp"),
                               UnitStatus::Scratch, UnitForm::Unformatted));
    std::int32_t simflag = 0;
    int ierr = 0;
    long observed = 0;
    PatternOrder po{order.data(), ends.data()};
    ORDER(run, data.data(), n, y.data(), bits.data(), po, simflag, ierr, observed,
          OrderWork{cp.data(), sums.data(), present.get()});
    const int nfull = po.NFULL, npat = po.NPAT;
    EXPECT_EQ(ierr, 0);
    d.cases = y.data();
    d.ld = n;
    d.patterns = MissingPatterns{bits.data(), 1, ends.data(), npat, nv, 0};
    d.complete_cases = nfull;
    d.weight_total = n;
    d.unit = run.IOUNIT.scratch28;
  }
};

std::vector<std::vector<double>> em2() {
  return {{1, 3}, {2, 2}, {3, 5}, {4, 4}, {5, 6}, {6, 8}, {7, M}, {8, M}, {9, M}, {10, M}};
}

const double kMu2 = 706.0 / 105, kS12 = 297.0 / 35, kS22 = 105083.0 / 11025;

TEST(Mexpect, MonotoneDataGiveTheFactoredLikelihoodEstimates) {
  Em t(em2());
  // The EM converges slowly here (most of V2's information on the
  // covariance is missing): a criterion far below the tolerance.
  t.run.TECH.CONVCR = 1.0e-13f;
  // Start: the available-case moments of cases 1-6 for V2.
  std::vector<double> means = {5.5, 14.0 / 3}, cov = {55.0 / 6, 3.6, 3.889};
  int calls = 0;
  EXPECT_TRUE(MEXPECT(t.run, t.d, 2, 2, false, means.data(), cov.data(), calls));
  EXPECT_NEAR(means[0], 5.5, 1e-12);
  EXPECT_NEAR(means[1], kMu2, 1e-7);
  EXPECT_NEAR(cov[0], 8.25, 1e-12);
  EXPECT_NEAR(cov[1], kS12, 1e-7);
  EXPECT_NEAR(cov[2], kS22, 1e-7);
  // The missing values hold their conditional expectations at the
  // estimates: mu2 + beta (x - 5.5) for x = 7..10 (rows 7-10 after the
  // complete ones).
  for (int r = 7; r <= 10; ++r) EXPECT_NEAR(t.y[10 + r - 1], kMu2 + 36.0 / 35 * (r - 5.5), 1e-6);
}

TEST(Mexpect, LimitOfCalls) {
  // ITENOR below 30 still allows 31 calls; a criterion no change meets
  // stops at the limit, reported as not converged.
  Em t(em2());
  t.run.TECH.ITENOR = 10;
  t.run.TECH.CONVCR = -1.0f;
  std::vector<double> means = {5.5, 14.0 / 3}, cov = {55.0 / 6, 3.6, 3.889};
  int calls = 0;
  EXPECT_FALSE(MEXPECT(t.run, t.d, 2, 2, false, means.data(), cov.data(), calls));
  EXPECT_EQ(calls, 31);
  t.run.TECH.ITENOR = 200;
  EXPECT_FALSE(MEXPECT(t.run, t.d, 2, 2, false, means.data(), cov.data(), calls));
  EXPECT_EQ(calls, 201);
}

TEST(Mexpect, CompleteDataStopAfterTwoCalls) {
  Em t({{1, 3}, {2, 2}, {3, 5}, {4, 4}, {5, 6}, {6, 8}});
  std::vector<double> means = {0, 0}, cov = {1, 0, 1};
  int calls = 0;
  EXPECT_TRUE(MEXPECT(t.run, t.d, 2, 2, false, means.data(), cov.data(), calls));
  EXPECT_LE(calls, 2);
  EXPECT_NEAR(means[1], 28.0 / 6, 1e-12);
  EXPECT_NEAR(cov[0], 17.5 / 6, 1e-12);  // divisor N
  EXPECT_NEAR(cov[1], 3.0, 1e-12);
  EXPECT_NEAR(cov[2], 3.888888888888889, 1e-12);
}

// poldem_miss.dat (75 cases, 11 variables, "*" for V1 in every fourth
// case, V6 in every fifth, V10 in every third) against the saturated
// full-information ML estimates of an independent program
// (poldem_sem_miss.saturated.csv: means, variances and covariances with
// divisor N, the covariance's first variable the higher number).
TEST(Mexpect, IncompletePoliticalDemocracyDataGiveTheReferenceEstimates) {
  const std::string folder = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";
  std::ifstream in(folder + "poldem_miss.dat");
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (std::string f; fields >> f;) row.push_back(f == "*" ? M : std::stod(f));
    if (!row.empty()) rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 75u);
  const int q = 11;
  Em t(rows);
  EXPECT_EQ(t.d.complete_cases, 30);  // cases in none of the three sequences
  t.run.TECH.ITENOR = 1000;
  t.run.TECH.CONVCR = 1.0e-12f;
  // Start: the observed means and variances, no covariance.
  std::vector<double> means(q), cov(q * (q + 1) / 2, 0.0);
  for (int j = 0; j < q; ++j) {
    double s = 0, ss = 0;
    int k = 0;
    for (const auto& r : rows)
      if (r[j] != M) s += r[j], ss += r[j] * r[j], ++k;
    means[j] = s / k;
    cov[packed_place(j + 1, j + 1)] = ss / k - means[j] * means[j];
  }
  int calls = 0;
  ASSERT_TRUE(MEXPECT(t.run, t.d, q, q, false, means.data(), cov.data(), calls));
  int compared = 0;
  for (const auto& e : testing::saturated_reference(folder)) {
    SCOPED_TRACE(e.line);
    const int i = e.first, j = e.second;
    const double got = e.kind == "mean" ? means[i - 1] : cov[packed_place(i, e.kind == "variance" ? i : j)];
    EXPECT_NEAR(got, e.estimate, 1e-7 * std::max(1.0, std::fabs(e.estimate)));
    ++compared;
  }
  EXPECT_EQ(compared, q + q * (q + 1) / 2);
}

TEST(Cexpect, AugmentedRawMomentsAndCentredOutput) {
  // The estimates as an augmented raw-moment matrix (V1, V2, constant):
  // one more step returns them, raw with the means in the constant's row.
  Em t(em2());
  const double m1 = 5.5;
  std::vector<double> raw = {8.25 + m1 * m1, kS12 + m1 * kMu2, kS22 + kMu2 * kMu2, m1, kMu2, 1.0};
  std::vector<double> means(3), cross(6), result(6);
  EXPECT_EQ(CEXPECT(t.run, t.d, 3, 2, true, false, raw.data(), means.data(), cross.data(), result.data()), 0);
  for (int e = 0; e < 6; ++e) {
    EXPECT_NEAR(cross[e], raw[e], 1e-9);
    EXPECT_NEAR(result[e], raw[e], 1e-9);
  }
  EXPECT_EQ(means[2], 1.0);
  // Centred: the covariances in the working block.
  std::vector<double> cent = {8.25, kS12, kS22, m1, kMu2, 1.0};
  EXPECT_EQ(CEXPECT(t.run, t.d, 3, 2, true, true, cent.data(), means.data(), cross.data(), result.data()), 0);
  for (int e = 0; e < 6; ++e) EXPECT_NEAR(result[e], cent[e], 1e-9);
}

TEST(Cexpect, WeightedCasesDivideMeansByTheWeightTotal) {
  // V1, weight: one pattern complete. With weights 1 and 3 the mean is
  // (1 + 3*3)/4 = 2.5 and the raw moment (1 + 3*9)/2 cases = 14.
  Em t({{1, 1}, {3, 3}});
  t.d.patterns.weight_column = 2;
  t.d.weight_total = 4;
  std::vector<double> means = {0, 0}, cov = {1, 0, 1}, cross(3), result(3);
  // ORDER counted the weighted sums only when the run is weighted.
  t.run.SPECIFICATIONS.CaseWeighting = 2;
  t.run.BWVARS.NVOBS = 1;
  std::int32_t simflag = 0;
  int ierr = 0;
  long observed = 0;
  PatternOrder po{t.order.data(), t.ends.data()};
  ORDER(t.run, t.data.data(), 2, t.y.data(), t.bits.data(), po, simflag, ierr, observed,
        OrderWork{t.cp.data(), t.sums.data(), t.present.get()});
  t.d.complete_cases = po.NFULL;
  means.resize(1);
  std::vector<double> c1 = {1.0}, x1(1), r1(1);
  EXPECT_EQ(CEXPECT(t.run, t.d, 1, 1, false, false, c1.data(), means.data(), x1.data(), r1.data()), 0);
  EXPECT_NEAR(means[0], 2.5, 1e-12);
  EXPECT_NEAR(x1[0], 14.0, 1e-12);
  EXPECT_NEAR(r1[0], 14.0 - 2.5 * 2.5 * 4 / 2, 1e-12);
}

// em2 against its closed-form estimates (numpy, by the formulas of the
// header): pattern 1 (cases 1-6) has means (3.5, 14/3) and covariances
// (divisor 5) 3.5, 3.6, 4.6667; pattern 2 (cases 7-10, V1 only) mean 8.5
// and variance 5/3. Means: 6 d'S^-1 d + 4 (8.5 - 5.5)^2 / 8.25 =
// 7.272727 on 2 + 1 - 2 = 1 df; covariances: (5 tr((S^-1 D1)^2) +
// 3 (D2 / 8.25)^2) / 2 = 1.883900 on 3 + 1 - 3 = 1 df.
TEST(Kimbent, MonotoneDataAgainstTheirSaturatedEstimates) {
  Em t(em2());
  const std::vector<double> means = {5.5, kMu2}, sigma = {8.25, kS12, kS22};
  const HomogeneityTests h = KIMBENT(t.run, t.d, 2, 2, means.data(), sigma.data());
  EXPECT_NEAR(h.chi[0], 7.2727272727272725, 1e-9);
  EXPECT_NEAR(h.chi[1], 1.8838996020814203, 1e-9);
  EXPECT_NEAR(h.chi[2], 9.156626874808692, 1e-9);
  EXPECT_EQ(h.df[0], 1);
  EXPECT_EQ(h.df[1], 1);
  EXPECT_EQ(h.df[2], 2);
  EXPECT_EQ(h.cases, 10);
  // Upper chi-square tails (scipy.stats.chi2.sf).
  EXPECT_NEAR(h.prob[0], 0.007000941989448643, 1e-6);
  EXPECT_NEAR(h.prob[1], 0.16989159367162077, 1e-6);
  EXPECT_NEAR(h.prob[2], 0.010272206414115167, 1e-6);
}

TEST(Kimbent, SingularReferenceMarksAllThree) {
  Em t(em2());
  const std::vector<double> means = {5.5, kMu2}, sigma = {0.0, 0.0, kS22};
  const HomogeneityTests h = KIMBENT(t.run, t.d, 2, 2, means.data(), sigma.data());
  for (double c : h.chi) EXPECT_EQ(c, -9.0);
}

TEST(Kimbent, OneCasePatternEntersTheMeansOnly) {
  // V2 missing in case 4 alone: that pattern adds a term and one df to the
  // means, nothing to the covariances (pattern 1 of 3 cases: 3 df - 3).
  Em t({{1, 3}, {2, 2}, {3, 5}, {4, M}});
  const std::vector<double> means = {2.5, 10.0 / 3}, sigma = {1.25, 0.5, 1.5};
  const HomogeneityTests h = KIMBENT(t.run, t.d, 2, 2, means.data(), sigma.data());
  EXPECT_EQ(h.df[0], 1);
  EXPECT_EQ(h.df[1], 0);
  EXPECT_EQ(h.cases, 3);
  // Pattern 1: d = (-0.5, 0), S^-1 d = (-0.5 * 1.5, 0.5 * 0.5) / 1.625; plus
  // (4 - 2.5)^2 / 1.25 for the one case.
  EXPECT_NEAR(h.chi[0], 3 * 0.25 * 1.5 / 1.625 + 2.25 / 1.25, 1e-12);
}

}  // namespace
}  // namespace zav
