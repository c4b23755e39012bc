// MIXGAMA as the mixture SEM start calls it: the cases read again from the
// case scratch, the fit taken from the start's tables, the sandwich left
// after them.
//
// Two clouds 100 apart: every case's posterior is 0 or 1, so the average
// Hessian and score products split by cloud and the sandwich is block
// diagonal (derived by hand from the scores): component j's block is
// 1/pi_j times the one-component covariance of the cloud's moments
// (fourth moments less products of covariances, third moments, the
// covariances; all with divisor 20, computed here from the cases), and
// pi_1's variance is B/A^2 = 4/16 = 0.25 (its score r_1 - r_2 is +-2,
// its Hessian -e^2 = -4).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

std::size_t packed(int a, int c) {  // 0-based, a >= c
  return static_cast<std::size_t>(a) * (a + 1) / 2 + c;
}

TEST(MixtureStartInformation, TwoFarCloudsGiveEachComponentItsOwnMomentsCovariance) {
  // 20 cases near (0, 0), 20 near (100, 100).
  std::vector<double> cases;
  for (int i = 0; i < 40; ++i) {
    const double base = i < 20 ? 0.0 : 100.0;
    const int k = i % 20;
    cases.push_back(base + (k % 5) - 2 + 0.1 * (k / 5));
    cases.push_back(base + ((3 * k) % 7) - 3 + (i < 20 ? 0.0 : 0.05 * k));
  }
  ListingRun t;
  auto& run = t.run;
  run.BWVARS.NVOBS = 2;
  run.BWVARS.NCASEV = 2;
  run.SPECIFICATIONS.KNNN = 40;
  run.NGRDEF = 2;
  ASSERT_TRUE(run.units.open(run.IOUNIT.scratch11, "", UnitStatus::Scratch, UnitForm::Unformatted));
  for (int i = 0; i < 40; ++i)
    run.units.write_unformatted(run.IOUNIT.scratch11, &cases[2 * i], 2 * sizeof(double));

  // Each cloud's means, covariances and moments about its means.
  struct Cloud {
    double mean[2] = {0, 0};
    std::vector<double> dev;  // 20 x 2
    double moment(const std::vector<int>& idx) const {
      double s = 0;
      for (int i = 0; i < 20; ++i) {
        double prod = 1;
        for (int a : idx) prod *= dev[2 * i + a];
        s += prod / 20;
      }
      return s;
    }
  } cloud[2];
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 20; ++i)
      for (int a = 0; a < 2; ++a) cloud[j].mean[a] += cases[2 * (20 * j + i) + a] / 20;
    for (int i = 0; i < 20; ++i)
      for (int a = 0; a < 2; ++a) cloud[j].dev.push_back(cases[2 * (20 * j + i) + a] - cloud[j].mean[a]);
  }
  const MixtureStartTables tab = mixture_start_tables(run);
  std::vector<double> work(tab.information + 13 * 14 / 2 + 10, -7.0);
  for (int j = 0; j < 2; ++j) {
    work[tab.fractions + j] = 0.5;
    for (int a = 0; a < 2; ++a) work[tab.means + 2 * j + a] = cloud[j].mean[a];
    work[tab.moments + 3 * j] = cloud[j].moment({0, 0});
    work[tab.moments + 3 * j + 1] = cloud[j].moment({1, 0});
    work[tab.moments + 3 * j + 2] = cloud[j].moment({1, 1});
  }
  MIXGAMA(run, work.data(), 0);
  EXPECT_EQ(run.NERR, 0);
  // A, negative definite at the maximum, draws no warning of INVSYM.
  for (const std::string& line : t.lines()) EXPECT_EQ(line.find("MIXGAM_A"), std::string::npos) << line;

  // q = 2 (3 + 2 + 1) - 1 = 11: block 1 is sigma_1 (3), mu_1 (2), pi_1;
  // block 2 sigma_2, mu_2.
  const double* cov = work.data() + tab.information;
  const std::vector<std::vector<int>> of = {{0, 0}, {1, 0}, {1, 1}, {0}, {1}};
  auto single = [&](const Cloud& c, int a, int b) {  // a >= b, 0-based in 0 .. 4
    if (a < 3 && b < 3)
      return c.moment({of[a][0], of[a][1], of[b][0], of[b][1]}) - c.moment(of[a]) * c.moment(of[b]);
    if (b < 3) return c.moment({of[a][0], of[b][0], of[b][1]});
    return c.moment({of[a][0], of[b][0]});
  };
  auto parameter = [](int r, int& comp, int& local) {  // -1 local: pi_1
    comp = r < 6 ? 0 : 1;
    local = r < 5 ? r : (r == 5 ? -1 : r - 6);
  };
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c <= r; ++c) {
      int jr = 0, lr = 0, jc = 0, lc = 0;
      parameter(r, jr, lr);
      parameter(c, jc, lc);
      double expected = 0.0;
      if (lr == -1 && lc == -1)
        expected = 0.25;
      else if (lr >= 0 && lc >= 0 && jr == jc)
        expected = single(cloud[jr], lr, lc) / 0.5;
      EXPECT_NEAR(cov[packed(r, c)], expected, 1e-8 * (1 + std::abs(expected))) << r + 1 << ", " << c + 1;
    }
  // Nothing beyond the sandwich is written.
  EXPECT_EQ(work[tab.information + 66], -7.0);
}

}  // namespace
}  // namespace zav
