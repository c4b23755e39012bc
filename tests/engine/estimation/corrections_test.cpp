// The weight matrix under heterogeneous kurtosis and the correlation-
// structure terms: their closed-form cases.
#include <gtest/gtest.h>

#include <vector>

#include "../model/model_fixture.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav::test {
namespace {

// A 3 x 3 positive definite matrix, packed.
const std::vector<double> kSigma = {2.0, 0.5, 1.5, 0.3, 0.2, 1.0};

void three_variables(zav::Run& run) {
  run.BWVARS.NV = 3;
  run.BWVARS.NV2 = 6;
  run.BWVARS.NVOBS = 3;
  run.BWVARS.NFREE = 2;
}

TEST(Corrections, KurtosisWeightWithUnitFactors) {
  ListingRun lr;
  zav::Run& run = lr.run;
  three_variables(run);
  std::vector<double> v(3, 1.0), pairs(4), work(3 * 9 + 6 + 8), W0(6), W1(6);
  std::vector<int> iw(3);
  double lnsigma = 0.0;
  int code = 0;
  std::vector<double> sigma = kSigma, S(6, 0.0);
  WSIGMA(run, 1, FitMoments{sigma.data(), W0.data(), S.data()}, 3, -1, lnsigma, code,
         KernelWork{iw.data(), work.data()});
  ASSERT_EQ(code, 0);
  // HKMode 1 with every factor 1: the same inverse; at W V = I the
  // accepted Chk is [1 - h, h, -1 - h] (h = p/2).
  run.SPECIFICATIONS.KanoCorrection = 1;
  CorrectionTerms ct;
  ct.v = v.data();
  ct.pairs = pairs.data();
  sigma = kSigma;
  WSIGMA(run, 2, FitMoments{sigma.data(), W1.data(), S.data()}, 3, -1, lnsigma, code,
         KernelWork{iw.data(), work.data()}, &ct);
  ASSERT_EQ(code, 0);
  for (int r = 0; r < 6; ++r) EXPECT_NEAR(W1[r], W0[r], 1e-14);
  const double h = 1.5;
  EXPECT_NEAR(ct.Chk[0], 1.0 - h, 1e-12);
  EXPECT_NEAR(ct.Chk[1], h, 1e-12);
  EXPECT_NEAR(ct.Chk[2], -1.0 - h, 1e-12);
  // The residual is formed in place; with S = 0 it is Sigma, and
  // u = (-tr(Sigma W), -tr(Sigma W Sigma W)) = (-p, -p).
  EXPECT_NEAR(ct.u[0], -3.0, 1e-12);
  EXPECT_NEAR(ct.u[1], -3.0, 1e-12);
}

TEST(Corrections, LeastSquaresCorrelationStructure) {
  ListingRun lr;
  zav::Run& run = lr.run;
  three_variables(run);
  std::vector<double> W(6, 0.0), e = {0.1, 0.0, -0.2, 0.0, 0.0, 0.3}, S(6, 1.0), C(6), g(3), X(6), work(6);
  std::vector<int> iw(3);
  IDENTY(W.data(), 3);
  // Two derivative columns: a unit variance change of V1, a covariance of
  // V2 and V3.
  std::vector<double> delta = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  CorrectionTerms ct;
  ct.method = 1;
  ct.Ccor = C.data();
  ct.gcor = g.data();
  ct.X = X.data();
  ANLCOR(run, 4, e.data(), S.data(), W.data(), delta.data(), 1, ct, iw.data(), work.data());
  const std::vector<double> half = {0.5, 0, 0.5, 0, 0, 0.5};
  EXPECT_EQ(C, half);
  EXPECT_EQ(g, (std::vector<double>{0.1, -0.2, 0.3}));
  EXPECT_EQ(X, (std::vector<double>{1, 0, 0, 0, 0, 0}));
}

TEST(Corrections, TwoByTwoInverse) {
  double C[3] = {4.0, 1.0, 2.0};
  int status = -1;
  INVSM2(C, 0.01f, status);
  EXPECT_EQ(status, 0);
  // [[4, 1], [1, 2]]^-1 = [[2, -1], [-1, 4]] / 7.
  EXPECT_NEAR(C[0], 2.0 / 7.0, 1e-14);
  EXPECT_NEAR(C[1], -1.0 / 7.0, 1e-14);
  EXPECT_NEAR(C[2], 4.0 / 7.0, 1e-14);
}

}  // namespace
}  // namespace zav::test
