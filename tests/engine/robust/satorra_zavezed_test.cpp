// Satorra-Zavezed kernels on hs9 at the reference estimates. Expected
// values computed in R (base functions only) from hs9.dat with U = W -
// W Delta (Delta' W Delta)^-1 Delta' W, Gamma of divisor N:
// tr(U Gamma) = 25.147857, tr((U Gamma)^2) = 31.698583; for the diagonal
// model tr(U0 Gamma) = 41.630982. The robust standard errors are the
// reference file's robust_se (an independent SEM program):
// sqrt(diag(M H M) / (N - 1)).
#include "robust/satorra_zavezed.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hs9_robust_fixture.h"
#include "robust/weight_blocks.h"

namespace zav {
namespace {

using testing::hs9;
using testing::Hs9Robust;

struct Call {
  RobustArguments a;
  std::vector<double> Gamma, d, e;
};

// ROBUST's arguments for ML at the reference estimates; the independence
// diagonal 1/s_ii.
Call ml_call(const Hs9Robust& h) {
  Call c;
  c.Gamma = h.Gamma;
  c.e = h.residual();
  c.d.resize(9);
  for (int i = 1; i <= 9; ++i) c.d[i - 1] = 1.0 / h.S[Hs9Robust::P(i, i)];
  RobustArguments& a = c.a;
  a.n = 45;
  a.k = 9;
  a.q = 21;
  a.Delta = h.Delta.data();
  a.ld = 45;
  a.M = h.M.data();
  a.A = h.A.data();
  a.s = h.S.data();
  a.S = h.S.data();
  a.data = h.X.data();
  a.ldx = Hs9Robust::N;
  a.ncases = Hs9Robust::N;
  a.data_means = h.means.data();
  return c;
}

void point(Call& c) {
  c.a.Gamma = c.Gamma.data();
  c.a.d = c.d.data();
  c.a.e = c.e.data();
}

void one_group(zav::Run& run) {
  run.IGROUP = 1;
  run.NGRDEF = 1;
  run.BWVARS.NCASES = Hs9Robust::N;
}

TEST(SatorraZavezed, TracesAndSandwichAtTheReferenceEstimates) {
  zav::Run run;
  one_group(run);
  Call c = ml_call(hs9());
  point(c);
  RobustResults r;
  ROBUST(run, c.a, r);
  ASSERT_FALSE(r.failed);
  EXPECT_NEAR(run.Traces.UGammaTrace, 25.147857, 25.147857 * 1e-6);
  EXPECT_NEAR(run.Traces.UGamma2Trace, 31.698583, 31.698583 * 1e-6);
  EXPECT_NEAR(run.Traces.UGammaTraceSq, 25.147857 * 25.147857, 632.4 * 1e-6);
  EXPECT_NEAR(run.IndependenceTrace, 41.630982, 41.630982 * 1e-6);
  ASSERT_EQ(r.sandwich.size(), 21u * 22u / 2u);
  for (int i = 1; i <= 21; ++i) {
    SCOPED_TRACE(i);
    const double se = std::sqrt(r.sandwich[Hs9Robust::P(i, i)] / (Hs9Robust::N - 1.0));
    EXPECT_NEAR(se, hs9().robust_se[i - 1], hs9().robust_se[i - 1] * 1e-4);
  }
  // Gamma is handed back as it came.
  EXPECT_EQ(c.Gamma, hs9().Gamma);
}

TEST(SatorraZavezed, CaseByCaseTraceNeedsNoGamma) {
  Call c = ml_call(hs9());
  point(c);
  EXPECT_NEAR(ROBCAS(c.a), 25.147857, 25.147857 * 1e-6);
}

TEST(SatorraZavezed, NoFreeParametersGivesTheTraceOfW) {
  zav::Run run;
  one_group(run);
  Call c = ml_call(hs9());
  point(c);
  c.a.q = 0;
  RobustResults r;
  ROBUST(run, c.a, r);
  ASSERT_EQ(r.U.size(), hs9().W.size());
  for (std::size_t k = 0; k < r.U.size(); ++k) ASSERT_NEAR(r.U[k], hs9().W[k], 1e-12) << k;
  // tr(W Gamma) for W of Sigma^-1: every moment is a degree of freedom.
  EXPECT_NEAR(run.Traces.UGammaTrace, TRACE(hs9().W.data(), hs9().Gamma.data(), 45), 1e-9);
}

TEST(SatorraZavezed, GlsLeavesTheIndependenceTraceAlone) {
  zav::Run run;
  one_group(run);
  run.IndependenceTrace = 7.5;  // the GLS trace of ROBNUL
  Call c = ml_call(hs9());
  point(c);
  c.a.method = 2;
  RobustResults r;
  ROBUST(run, c.a, r);
  EXPECT_EQ(run.IndependenceTrace, 7.5);
  EXPECT_NEAR(run.Traces.UGammaTrace, 25.147857, 25.147857 * 1e-6);
}

TEST(SatorraZavezed, AFailedGroupKeepsItsMark) {
  zav::Run run;
  one_group(run);
  run.IGROUP = 2;
  run.Traces.UGammaTrace = -9.0;
  run.Traces.UGammaTraceSq = -9.0;
  Call c = ml_call(hs9());
  point(c);
  c.a.sandwich = false;
  c.a.c = 0.25;
  RobustResults r;
  ROBUST(run, c.a, r);
  EXPECT_EQ(run.Traces.UGammaTrace, -9.0);
  EXPECT_EQ(run.Traces.UGammaTraceSq, -9.0);
  EXPECT_TRUE(r.sandwich.empty());
}

TEST(SatorraZavezed, ANegativeTraceComesFromTheCases) {
  // M three times as large turns tr(U Gamma) negative: the error flag,
  // and the trace of a plain covariance structure from ROBCAS.
  zav::Run run;
  one_group(run);
  Call c = ml_call(hs9());
  std::vector<double> M3 = hs9().M;
  for (double& v : M3) v *= 3.0;
  c.a.M = M3.data();
  point(c);
  RobustResults r;
  ROBUST(run, c.a, r);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(run.Traces.UGammaTraceSq, -9.0);
  EXPECT_EQ(run.Traces.UGammaTrace, -9.0);  // ROBCAS gives the same negative trace
  // Without the cases the mark stays too.
  zav::Run run2;
  one_group(run2);
  c.a.data = nullptr;
  ROBUST(run2, c.a, r);
  EXPECT_EQ(run2.Traces.UGammaTrace, -9.0);
}

TEST(SatorraZavezed, CorrelationStructureHandsBackUnitVariances) {
  zav::Run run;
  one_group(run);
  Call c = ml_call(hs9());
  point(c);
  c.a.correlation = true;
  std::vector<double> B(45, 0.0);
  c.a.B = B.data();
  RobustResults r;
  ROBUST(run, c.a, r);
  for (int i = 1; i <= 9; ++i) {
    const long v = Hs9Robust::P(i, i) + 1;
    EXPECT_EQ(c.Gamma[Hs9Robust::P(v, v)], 1.0) << i;
  }
}

TEST(SatorraZavezed, RobustInformationRecordsRoundTrip) {
  zav::Run run;
  one_group(run);
  const int unit = 1;
  run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  Call c = ml_call(hs9());
  point(c);
  c.a.unit = unit;
  RobustResults r;
  ROBUST(run, c.a, r);
  run.units.rewind(unit);
  std::vector<double> H(r.H.size(), -1.0);
  ASSERT_TRUE(read_robust_information(run, unit, 21, H.data()));
  EXPECT_EQ(H, r.H);
  // Exactly q records: the next read finds the end.
  std::vector<unsigned char> rec;
  EXPECT_FALSE(run.units.read_unformatted(unit, rec));
}

}  // namespace
}  // namespace zav
