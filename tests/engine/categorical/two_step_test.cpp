// The two-step estimators on tables and cases whose results are known in
// closed form:
// - a 2 x 2 table with 0.5 margins and diagonal share p has thresholds 0
//   and rho = sin(pi (p - 1/2)) (the quadrant probability 1/4 +
//   asin(rho)/(2 pi));
// - one binary item against a two-valued continuous variable is saturated:
//   with V1 = 1 in 70% of the cases at z = -a and 30% at z = +a, the
//   threshold 0 and the fit exact, Phi(-rho a / sqrt(1 - rho^2)) = 0.7
//   gives rho = qnorm(0.7) / sqrt(a^2 + qnorm(0.7)^2).
#include "categorical/two_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "categorical/pairwise.h"
#include "categorical/polychoric.h"
#include "common/run.h"
#include "datain/numeric_field.h"
#include "engine/report/report_fixture.h"

namespace zav {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kQnorm07 = 0.5244005127080407;  // qnorm(0.7), Python statistics.NormalDist

TEST(TwoStep, XmcovpMomentCorrelation) {
  // X = (-1, 0, 1), Y = (1, 2, 3): Sxy/n = 2/3, Syy/n = 2/3, R = sqrt(2/3).
  const std::vector<double> x = {-1, 0, 1, 5, MissingDataMark}, y = {1, 2, 3, 0, 2};
  EXPECT_NEAR(XMCOVP(5, MissingDataMark, x.data(), y.data()), std::sqrt(2.0 / 3.0), 1e-15);
  // One category only: no spread, start 0.
  const std::vector<double> same = {2, 2, 2};
  EXPECT_EQ(XMCOVP(3, MissingDataMark, x.data(), same.data()), 0.0);
}

// 200 cases: z = -a for the first 100, +a after; category 1 for 70 of the
// first and 30 of the second half.
struct Saturated {
  std::vector<double> y, z;
  explicit Saturated(double a) {
    for (int c = 1; c <= 200; ++c) {
      z.push_back(c <= 100 ? -a : a);
      y.push_back((c <= 70 || (c >= 101 && c <= 130)) ? 1 : 2);
    }
  }
};

TEST(TwoStep, Polyse1SaturatedItem) {
  for (double a : {1.0, std::sqrt(199.0 / 200.0), 0.5}) {
    SCOPED_TRACE(a);
    Saturated s(a);
    const double T[3] = {-12, 0, 12};
    double rho = 0;
    int status = 0;
    POLYSE1(200, 1, 2, 200, s.z.data(), s.y.data(), T, &rho, status);
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(rho, kQnorm07 / std::sqrt(a * a + kQnorm07 * kQnorm07), 1e-7);
  }
}

TEST(TwoStep, Polyse1FailurePaths) {
  const double T[3] = {-12, 0, 12};
  {
    // An unstandardised column makes the moment start exceed 1.
    Saturated s(1.0);
    for (double& v : s.z) v *= 50.0;
    double rho = 7;
    int status = 0;
    POLYSE1(200, 1, 2, 200, s.z.data(), s.y.data(), T, &rho, status);
    EXPECT_TRUE(std::isfinite(rho));
    EXPECT_LE(std::fabs(rho), 0.9999f);
  }
  {
    // No case has a continuous value: no information, rho 0 and status -1.
    Saturated s(1.0);
    for (double& v : s.z) v = MissingDataMark;
    double rho = 7;
    int status = 0;
    POLYSE1(200, 1, 2, 200, s.z.data(), s.y.data(), T, &rho, status);
    EXPECT_EQ(rho, 0.0);
    EXPECT_EQ(status, -1);
  }
}

PairThresholds pair_bounds(int MAXCAT, const std::vector<double>& t1, const std::vector<double>& t2) {
  PairThresholds G;
  G.size(MAXCAT);
  G.at(1, 1) = G.at(2, 1) = -12;
  for (std::size_t c = 0; c < t1.size(); ++c) G.at(1, static_cast<int>(c) + 2) = t1[c];
  for (std::size_t c = 0; c < t2.size(); ++c) G.at(2, static_cast<int>(c) + 2) = t2[c];
  G.at(1, static_cast<int>(t1.size()) + 2) = 12;
  G.at(2, static_cast<int>(t2.size()) + 2) = 12;
  return G;
}

TEST(TwoStep, CellProbabilitiesAndTheirDerivative) {
  // A 3 x 4 pair: the cells sum to 1 and the derivative is the central
  // difference of the probability.
  const PairThresholds G = pair_bounds(4, {-0.4, 0.7}, {-1.1, 0.2, 0.9});
  for (double rho : {-0.6, 0.0, 0.35, 0.9}) {
    SCOPED_TRACE(rho);
    double sum = 0;
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 4; ++b) {
        sum += PIFUNC(a, b, rho, 3, 4, G);
        // BIVNOR's own accuracy (about 1e-9) bounds the step from below.
        const double h = 1e-3;
        const double diff = (PIFUNC(a, b, rho + h, 3, 4, G) - PIFUNC(a, b, rho - h, 3, 4, G)) / (2 * h);
        EXPECT_NEAR(PIDERIV(a, b, rho, G), diff, 5e-6) << a << " " << b;
      }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

TEST(TwoStep, Polycd1ClosedFormsAndAnEmptyTable) {
  struct Case {
    std::vector<double> table;  // n11, n21, n12, n22
    double rho;
  };
  const std::vector<Case> cases = {
      {{40, 10, 10, 40}, std::sin(kPi * 0.3)},
      {{25, 25, 25, 25}, 0.0},
      {{10, 40, 40, 10}, std::sin(-kPi * 0.3)},
      {{45, 5, 5, 45}, std::sin(kPi * 0.4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rho);
    PairThresholds G;
    G.size(2);
    double rho = 0.1;
    int flag = 7;
    POLYCD1(2, 2, 2, G, c.table.data(), rho, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(rho, c.rho, 1e-6);
    EXPECT_NEAR(G.at(1, 2), 0.0, 1e-12);
    EXPECT_NEAR(G.at(2, 2), 0.0, 1e-12);
    EXPECT_EQ(G.at(1, 1), -12.0);
    EXPECT_EQ(G.at(2, 3), 12.0);
  }
  // An all-zero table fails at once with rho 0.
  const std::vector<double> empty = {0, 0, 0, 0};
  PairThresholds G;
  G.size(2);
  double rho = 0.3;
  int flag = 0;
  POLYCD1(2, 2, 2, G, empty.data(), rho, flag);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(rho, 0.0);
}

TEST(TwoStep, SingularSystemWritesItsWarningAndNoTables) {
  // Two binary items; the first one's threshold at 40 has density 0, so
  // its row and column of A vanish.
  std::vector<double> X;
  for (int r = 0; r < 100; ++r) X.push_back(r < 50 ? 1 : 2);
  for (int r = 0; r < 100; ++r) X.push_back(r % 2 == 0 ? 1 : 2);
  const std::int32_t NCAT[2] = {2, 2};
  for (double tau : {0.0, 40.0}) {
    SCOPED_TRACE(tau);
    testing::ReportRun rr;
    const double TH[6] = {-12, -12, tau, 0, 12, 12};
    const double R[3] = {1, 0, 1};
    const std::int32_t numbers[2] = {1, 2};
    TwoStepArguments t;
    t.NCATV = 2;
    t.MAXCAT = 2;
    t.NCASE = 100;
    t.LDX = 100;
    t.NCAT = NCAT;
    t.X = X.data();
    t.TH = TH;
    t.R = R;
    t.labels = "ITEM1   ITEM2   ";
    t.numbers = numbers;
    POLYTWO(rr.run, t);
    bool warned = false, table = false;
    for (std::string l : rr.listing()) {
      l = testing::rtrim(l);
      warned =
          warned || l == " *** WARNING *** TWO-STEP STANDARD ERRORS COULD NOT BE COMPUTED (SINGULAR MATRIX).";
      table = table || l == " POLYCHORIC CORRELATIONS FROM TWO-STEP ESTIMATOR";
    }
    EXPECT_EQ(warned, tau == 40.0);
    EXPECT_EQ(table, tau == 0.0);
  }
}

}  // namespace
}  // namespace zav
