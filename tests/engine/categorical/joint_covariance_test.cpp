// The weight matrix of a categorical group. ord2 (a 2 x 2 table 40, 10,
// 10, 40 with 0.5 margins): the delta method gives N Var(rho) =
// pi^2 (1 - rho^2) p (1 - p) = 0.5455783 at p = 0.8, rho = sin(0.3 pi); the
// variance rows are unit rows. With continuous variables, the sandwich of
// the continuous correlations is the empirical variance of their influence
// function, which is the distribution-free covariance of Steiger and
// Hakstian from the fourth-order moments.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "categorical/categorical.h"
#include "categorical/polychoric.h"
#include "estimation/estimation.h"

namespace zav {
namespace {

struct PolyRun {
  zav::Run run;
  std::vector<double> x, cov, w4, work;
  std::vector<std::int32_t> ncat, blocks;
  std::vector<char> outlab;
  std::string labels;
  PolyArguments a;
  PolyRun(int ncatv, int ncont, int ncase) {
    BWVarsRecord& b = run.BWVARS;
    const int nv = ncatv + ncont;
    b.NV = nv;
    b.NDV = nv;
    for (int i = 0; i < nv; ++i) b.DVLIST[i] = i + 1;
    for (int i = 0; i < ncatv; ++i) b.CategoricalList[i] = i + 1;
    b.CategoricalList[kMaxListVariables] = ncatv;
    run.SPECIFICATIONS.JROBST = 1;
    x.assign(static_cast<std::size_t>(ncase) * (nv + 1), 0.0);
    cov.assign(static_cast<std::size_t>(nv * (nv + 1) / 2), 0.0);
    for (int i = 1; i <= nv; ++i) cov[static_cast<std::size_t>(i * (i + 1) / 2 - 1)] = 1.0;
    const std::size_t m = static_cast<std::size_t>(nv * (nv + 1) / 2);
    w4.assign(m * (m + 1) / 2, 0.0);
    work.assign(4000000, 0.0);
    ncat.assign(static_cast<std::size_t>(ncatv), 2);
    blocks.assign(static_cast<std::size_t>(ncatv * (ncatv + 1) / 2 + 2), 0);
    outlab.assign(static_cast<std::size_t>(8 * nv), ' ');
    for (int i = 1; i <= nv; ++i) {
      std::string l = "ITEM" + std::to_string(i);
      l.resize(8, ' ');
      labels += l;
    }
    a.MAXCAT = 2;
    a.NCAT = ncat.data();
    a.X = x.data();
    a.LDX = ncase;
    a.NCASE = ncase;
    a.Blocks = blocks.data();
    a.OutputLabels = outlab.data();
    a.COV = cov.data();
    a.Work = reinterpret_cast<std::int32_t*>(work.data());
    a.Labels = labels.data();
    a.W4 = w4.data();
    a.Avail = static_cast<std::int64_t>(2 * work.size());
    a.WeightTotal = ncase;
  }
  // Two items' categories (0 missing) as {first, second, count} rows.
  void cells(const std::vector<std::array<int, 3>>& table) {
    int r = 0;
    for (const auto& c : table)
      for (int k = 0; k < c[2]; ++k, ++r) {
        x[static_cast<std::size_t>(r)] = c[0];
        x[static_cast<std::size_t>(a.LDX + r)] = c[1];
      }
  }
};

TEST(JointCovariance, Ord2WeightMatrix) {
  PolyRun p(2, 0, 100);
  p.cells({{1, 1, 40}, {1, 2, 10}, {2, 1, 10}, {2, 2, 40}});
  POLY(p.run, p.a);
  ASSERT_EQ(p.run.NERR, 0);
  // Elements of W over the covariance elements (1,1), (2,1), (2,2).
  EXPECT_NEAR(p.w4[2] / 0.5455783, 1.0, 1e-3);
  EXPECT_EQ(p.w4[0], 1.0);
  EXPECT_EQ(p.w4[1], 0.0);
  EXPECT_EQ(p.w4[3], 0.0);
  EXPECT_EQ(p.w4[4], 0.0);
  EXPECT_EQ(p.w4[5], 1.0);
  EXPECT_NEAR(p.cov[1], 0.8090170, 5e-4);
}

// Pairwise-present data: ord2's 100 cases and 50 more whose ITEM2 is
// missing (category 0). The pair's sample is its 100 cases, so Var(rho) =
// 0.5455783 / 100 whatever the 50 others, and W, which is the group's
// weight total (150) times the covariance of the estimates, holds
// 150 * 0.005455783 = 0.8183675 for rho.
TEST(JointCovariance, PairwisePresentPairTakesItsOwnCases) {
  PolyRun p(2, 0, 150);
  p.run.SPECIFICATIONS.MissingMode = kMissingPair;
  p.cells({{1, 1, 40}, {1, 2, 10}, {2, 1, 10}, {2, 2, 40}, {1, 0, 20}, {2, 0, 30}});
  POLY(p.run, p.a);
  ASSERT_EQ(p.run.NERR, 0);
  EXPECT_NEAR(p.w4[2] / 0.8183675, 1.0, 1e-3);
  EXPECT_NEAR(p.cov[1], 0.8090170, 5e-4);
}

// 500 cases of two correlated normal variables (Box-Muller on a fixed
// congruential sequence) and one item cut from the first.
TEST(JointCovariance, ContinuousCorrelationsMatchTheFourthMoments) {
  const int n = 500;
  PolyRun p(1, 2, n);
  unsigned long long state = 12345;
  auto uniform = [&]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  const double kPi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    const double u1 = uniform(), u2 = uniform(), u3 = uniform(), u4 = uniform();
    const double z1 = std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
    const double z2 = std::sqrt(-2 * std::log(u3)) * std::cos(2 * kPi * u4);
    const double x1 = z1, x2 = 0.6 * z1 + 0.8 * z2;
    p.x[static_cast<std::size_t>(i)] = x1 + 0.5 * z2 > 0.2 ? 2 : 1;
    p.x[static_cast<std::size_t>(n + i)] = 10 + 2 * x1;
    p.x[static_cast<std::size_t>(2 * n + i)] = -3 + x2;
  }
  // STEIGER's value for the continuous pair: fourth-order moments about
  // the means (divisor N) less the products of the covariances.
  const double* c1 = p.x.data() + n;
  const double* c2 = p.x.data() + 2 * n;
  double m1 = 0, m2 = 0;
  for (int i = 0; i < n; ++i) {
    m1 += c1[i] / n;
    m2 += c2[i] / n;
  }
  std::vector<double> d[2] = {std::vector<double>(n), std::vector<double>(n)};
  for (int i = 0; i < n; ++i) {
    d[0][static_cast<std::size_t>(i)] = c1[i] - m1;
    d[1][static_cast<std::size_t>(i)] = c2[i] - m2;
  }
  const int pairs[3][2] = {{0, 0}, {1, 0}, {1, 1}};
  auto moment = [&](int a, int b) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += d[a][static_cast<std::size_t>(i)] * d[b][static_cast<std::size_t>(i)];
    return s / n;
  };
  std::vector<double> gamma(6), scratch(6);
  int e = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k)
        s += d[pairs[i][0]][static_cast<std::size_t>(k)] * d[pairs[i][1]][static_cast<std::size_t>(k)] *
             d[pairs[j][0]][static_cast<std::size_t>(k)] * d[pairs[j][1]][static_cast<std::size_t>(k)];
      gamma[static_cast<std::size_t>(e++)] =
          s / n - moment(pairs[i][0], pairs[i][1]) * moment(pairs[j][0], pairs[j][1]);
    }
  const double sd[2] = {std::sqrt(moment(0, 0)), std::sqrt(moment(1, 1))};
  const double r = moment(1, 0) / (sd[0] * sd[1]);
  const double R[3] = {1, r, 1};
  STEIGER(2, gamma.data(), R, R, sd, scratch.data(), false);

  // The polyserial stage and the joint covariance on the same cases.
  zav::Run& run = p.run;
  std::vector<double> means(2), ccov(3), covxy(2), slopes(2), R3(6), th(3), A(3), info(6), acov(6);
  PolyserialArguments ps;
  ps.NCATV = 1;
  ps.NCONT = 2;
  ps.MAXCAT = 2;
  ps.NCASE = n;
  ps.LDX = n;
  ps.NCAT = p.ncat.data();
  ps.X = p.x.data();
  ps.WeightTotal = n;
  ps.labels = "ITEM1   ITEM2   ITEM3   ";
  const std::int32_t numbers[3] = {1, 2, 3};
  ps.numbers = numbers;
  ps.means = means.data();
  ps.CCOV = ccov.data();
  ps.COVXY = covxy.data();
  ps.B = slopes.data();
  ps.R = R3.data();
  ps.TH = th.data();
  ps.A = A.data();
  ps.INFO = info.data();
  POLYS(run, ps);
  ASSERT_EQ(run.NERR, 0);
  JointArguments j;
  j.NCATV = 1;
  j.NCONT = 2;
  j.MAXCAT = 2;
  j.NCASE = n;
  j.LDX = n;
  j.NCAT = p.ncat.data();
  j.X = p.x.data();
  j.WeightTotal = n;
  j.Z = p.x.data() + n;
  j.S = ccov.data();
  j.A = A.data();
  j.B = slopes.data();
  j.INFO = info.data();
  j.ACOV = acov.data();
  POLYM(run, j);
  ASSERT_EQ(run.NERR, 0);
  EXPECT_NEAR(acov[0] * n / gamma[2], 1.0, 0.01);
  // And near the normal-theory (1 - r^2)^2 for these normal data.
  EXPECT_NEAR(acov[0] * n / ((1 - r * r) * (1 - r * r)), 1.0, 0.2);
}

}  // namespace
}  // namespace zav
