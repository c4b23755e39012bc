// The score-based corrections on complete hs9 at the reference estimates
// (CORREC1, CORECSE) and the information in the observed form (OBXACT,
// OBXACTM). Independent references:
// - the score of a case in the covariances is W (vech(d d') - sigma), W =
//   1/2 D'(A (x) A)D (the fixture's definition), so with the expected
//   information A = W the Gamma of CORREC1 is the mean of u u', u =
//   vech(d d') - sigma: Gamma_N + (s_N - sigma)(s_N - sigma)' with Gamma_N
//   of divisor N; tr(U Gamma) = 25.416388 at the reference estimates (R,
//   base functions only);
// - the robust standard errors are the reference file's robust_se (an
//   independent SEM program), within 1e-3;
// - at the saturated moments with e = 0 the observed information equals
//   the expected one.
#include "robust/corrected_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dense_test_matrices.h"
#include "hs9_robust_fixture.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using testing::full;
using testing::hs9;
using testing::Hs9Robust;
using testing::inverse;
using testing::Matrix;
using testing::multiply;
using testing::transpose;

constexpr int p = Hs9Robust::p, N = Hs9Robust::N, ps = Hs9Robust::n, q = Hs9Robust::q;

long P(long i, long j) { return Hs9Robust::P(i, j); }

// W = 1/2 D'(A (x) A)D of a packed p x p matrix A.
std::vector<double> weight_of(const std::vector<double>& A) {
  std::vector<int> pi, pj;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      pi.push_back(i);
      pj.push_back(j);
    }
  std::vector<double> W(static_cast<std::size_t>(ps) * (ps + 1) / 2);
  for (int x = 0; x < ps; ++x)
    for (int y = 0; y <= x; ++y) {
      const int i = pi[x], j = pj[x], k = pi[y], l = pj[y];
      double w = A[P(i, k)] * A[P(j, l)] + A[P(i, l)] * A[P(j, k)];
      if (i == j) w *= 0.5;
      if (k == l) w *= 0.5;
      W[P(x + 1, y + 1)] = w;
    }
  return W;
}

std::vector<double> inverse_of(const std::vector<double>& S, int n) {
  std::vector<double> A = S;
  Run run;
  testing::invert(run, A, n);
  return A;
}

// Gamma_N + b b', b = s_N - m (packed covariances).
std::vector<double> gamma_about(const std::vector<double>& m) {
  std::vector<double> G = hs9().Gamma;
  std::vector<double> b(ps);
  for (int x = 0; x < ps; ++x) b[x] = hs9().S[x] * (N - 1.0) / N - m[x];
  for (int x = 1; x <= ps; ++x)
    for (int y = 1; y <= x; ++y) G[P(x, y)] += b[x - 1] * b[y - 1];
  return G;
}

struct Call {
  std::vector<double> e;
  CorrectedArguments a;
};

Call hs9_call(const std::vector<double>& s) {
  const Hs9Robust& h = hs9();
  Call c;
  c.e.resize(ps);
  for (int x = 0; x < ps; ++x) c.e[x] = h.Sigma[x] - s[x];
  c.a.k = p;
  c.a.q = q;
  c.a.Delta = h.Delta.data();
  c.a.ld = ps;
  c.a.M = h.M.data();
  c.a.data_means = h.means.data();
  c.a.X = h.X.data();
  c.a.ldx = N;
  c.a.N = N;
  return c;
}

void expect_packed(const std::vector<double>& got, const std::vector<double>& expected, double rel) {
  ASSERT_EQ(got.size(), expected.size());
  double largest = 0.0;
  for (double v : expected) largest = std::max(largest, std::fabs(v));
  for (std::size_t k = 0; k < got.size(); ++k) ASSERT_NEAR(got[k], expected[k], largest * rel) << k;
}

TEST(CorrectedStatistics, ModelFormGammaIsTheSecondMomentAboutSigma) {
  test::ListingRun lr;
  lr.run.IGROUP = 1;
  lr.run.SPECIFICATIONS.TestStructure = 1;
  lr.run.SPECIFICATIONS.TestKurtosis = 1;
  Call c = hs9_call(hs9().S);
  c.a.s = hs9().S.data();
  c.a.e = c.e.data();
  CorrectedResults r;
  double statistic = 5.0;
  CORREC1(lr.run, c.a, r, statistic);
  const std::vector<double> G = gamma_about(hs9().Sigma);
  expect_packed(r.Gamma, G, 1e-10);
  EXPECT_NEAR(lr.run.Traces.YuanTrace, 25.416388, 25.416388 * 1e-6);
  // tr(A_cov^-1 B_cov) with A = W and B = W G W is tr(W G).
  const Matrix WG = multiply(full(hs9().W, ps), full(G, ps), ps, ps, ps);
  double k = 0.0;
  for (int i = 0; i < ps; ++i) k += WG[static_cast<std::size_t>(i) * ps + i];
  EXPECT_NEAR(lr.run.KurtosisTrace, k, std::fabs(k) * 1e-9);
  EXPECT_GT(statistic, 0.0);
  EXPECT_NE(statistic, 5.0);
}

TEST(CorrectedStatistics, SaturatedFormsTakeAAndBFromTheirPasses) {
  const std::vector<double> Ws = weight_of(inverse_of(hs9().S, p));
  const std::vector<double> Gs = gamma_about(hs9().S);
  // Form -1: A from the first pass (W at sigma), B from the second (W_s
  // Gs W_s): Gamma = W^-1 W_s Gs W_s W^-1.
  const Matrix Wi = full(inverse_of(hs9().W, ps), ps), WsF = full(Ws, ps);
  const Matrix L = multiply(Wi, WsF, ps, ps, ps);
  const Matrix mixed = multiply(multiply(L, full(Gs, ps), ps, ps, ps), transpose(L, ps, ps), ps, ps, ps);
  const std::vector<double> mixed_packed = testing::packed_of(mixed, ps);
  // U stays that of the first pass: W + W Delta M Delta' W.
  const Matrix WD = multiply(full(hs9().W, ps), hs9().Delta, ps, ps, q);
  const Matrix UW = multiply(multiply(WD, full(hs9().M, q), ps, q, q), transpose(WD, ps, q), ps, q, ps);
  std::vector<double> U(Gs.size());
  for (int i = 1; i <= ps; ++i)
    for (int j = 1; j <= i; ++j)
      U[P(i, j)] = hs9().W[P(i, j)] + UW[static_cast<std::size_t>(j - 1) * ps + i - 1];
  const struct {
    int form;
    std::vector<double> gamma;
  } cases[] = {{0, Gs}, {-1, mixed_packed}};
  for (const auto& f : cases) {
    SCOPED_TRACE(f.form);
    test::ListingRun lr;
    lr.run.IGROUP = 1;
    lr.run.SPECIFICATIONS.TestStructure = f.form;
    Call c = hs9_call(hs9().S);
    c.a.s = hs9().S.data();
    c.a.e = c.e.data();
    CorrectedResults r;
    double statistic = 0.0;
    CORREC1(lr.run, c.a, r, statistic);
    expect_packed(r.Gamma, f.gamma, 1e-9);
    expect_packed(r.U, U, 1e-9);
  }
}

TEST(CorrectedStatistics, ANegativeTraceGivesNoScaledStatistic) {
  // M three times as large: tr(U Gamma) = -18.895746.
  test::ListingRun lr;
  lr.run.IGROUP = 1;
  lr.run.SPECIFICATIONS.TestStructure = 1;
  std::vector<double> M3 = hs9().M;
  for (double& v : M3) v *= 3.0;
  Call c = hs9_call(hs9().S);
  c.a.s = hs9().S.data();
  c.a.e = c.e.data();
  c.a.M = M3.data();
  CorrectedResults r;
  double statistic = 0.0;
  CORREC1(lr.run, c.a, r, statistic);
  EXPECT_EQ(lr.run.Traces.YuanTrace, -9.0);
  EXPECT_EQ(statistic, -9.0);
  const auto lines = lr.lines();
  const auto at =
      std::find(lines.begin(), lines.end(), " *** WARNING *** SCALED CHI-SQUARE (YUAN) CANNOT BE CALCULATED");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ(*(at + 1), std::string(17, ' ') + "BECAUSE A MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE.");
  EXPECT_NE(std::find(lines.begin(), lines.end(), " *** WARNING *** RESIDUAL-BASED STATISTICS CANNOT"),
            lines.end());
  // A later group adds nothing.
  lr.run.IGROUP = 2;
  c.a.M = hs9().M.data();
  CORREC1(lr.run, c.a, r, statistic);
  EXPECT_EQ(lr.run.Traces.YuanTrace, -9.0);
}

TEST(CorrectedStatistics, ASingularCovarianceBlockFormsNoKurtosisTrace) {
  // One variable with its mean: in the observed form the covariance block
  // of A is (m2 / sigma - 1/2) / sigma^2, m2 the mean square about the
  // model mean, which sigma = 2 m2 makes 0; the mean block keeps A
  // invertible.
  const std::vector<double> x = {1.0, 2.0, 4.0, 7.0};
  const double mu = 2.0;
  double m2 = 0.0;
  for (double v : x) m2 += (v - mu) * (v - mu) / 4.0;
  const std::vector<double> s = {3.0, 3.5}, e = {2.0 * m2 - 3.0, mu - 3.5}, Delta = {1.0, 0.0, 0.0, 1.0},
                            M = {-1.0, 0.0, -1.0};
  test::ListingRun lr;
  lr.run.IGROUP = 1;
  lr.run.SPECIFICATIONS.TestStructure = 1;
  lr.run.SPECIFICATIONS.TestKurtosis = 1;
  lr.run.SPECIFICATIONS.ISEOPT = 2;
  CorrectedArguments a;
  a.k = 1;
  a.q = 2;
  a.means = true;
  a.Delta = Delta.data();
  a.ld = 2;
  a.M = M.data();
  a.s = s.data();
  a.e = e.data();
  a.X = x.data();
  a.ldx = 4;
  a.N = 4;
  CorrectedResults r;
  double statistic = 0.0;
  CORREC1(lr.run, a, r, statistic);
  EXPECT_EQ(lr.run.KurtosisTrace, -9.0);
}

TEST(CorrectedStatistics, ScoreSandwichGivesTheRobustStandardErrors) {
  test::ListingRun lr;
  Call c = hs9_call(hs9().Sigma);
  c.a.s = hs9().Sigma.data();
  std::vector<double> B, cov;
  CORECSE(lr.run, c.a, true, 0, B, cov);
  // B = Delta' W (Gamma_N + b b') W Delta, b = s_N - sigma.
  const Matrix WD = multiply(full(hs9().W, ps), hs9().Delta, ps, ps, q);
  const Matrix expected =
      multiply(multiply(transpose(WD, ps, q), full(gamma_about(hs9().Sigma), ps), q, ps, ps), WD, q, ps, q);
  const std::vector<double> packed = testing::packed_of(expected, q);
  expect_packed(B, packed, 1e-9);
  ASSERT_EQ(cov.size(), B.size());
  for (int i = 1; i <= q; ++i)
    EXPECT_NEAR(std::sqrt(cov[P(i, i)] / (N - 1.0)), hs9().robust_se[i - 1], hs9().robust_se[i - 1] * 1e-3)
        << i;
}

TEST(CorrectedStatistics, CasesOfNoPositiveWeightLeaveTheScores) {
  // Weights 0 and -2 for the first two cases: the same B as the other
  // 299 cases alone.
  std::vector<double> weights(N, 1.0);
  weights[0] = 0.0;
  weights[1] = -2.0;
  std::vector<double> rest;
  for (int i = 0; i < p; ++i)
    rest.insert(rest.end(), hs9().X.begin() + static_cast<long>(i) * N + 2,
                hs9().X.begin() + static_cast<long>(i + 1) * N);
  test::ListingRun lr;
  Call c = hs9_call(hs9().Sigma);
  c.a.s = hs9().Sigma.data();
  c.a.weights = weights.data();
  std::vector<double> B, cov, B2, cov2;
  CORECSE(lr.run, c.a, false, 0, B, cov);
  EXPECT_TRUE(cov.empty());
  c.a.weights = nullptr;
  c.a.X = rest.data();
  c.a.ldx = N - 2;
  c.a.N = N - 2;
  CORECSE(lr.run, c.a, false, 0, B2, cov2);
  expect_packed(B, B2, 1e-12);
}

TEST(CorrectedStatistics, ObservedInformationAtTheSaturatedMomentsIsTheExpectedOne) {
  const std::vector<double> Sinv = inverse_of(hs9().S, p), Ws = weight_of(Sinv);
  const Matrix D = hs9().Delta;
  const Matrix expected = multiply(multiply(transpose(D, ps, q), full(Ws, ps), q, ps, ps), D, q, ps, q);
  const std::vector<double> packed = testing::packed_of(expected, q);
  const std::vector<double> zero(ps, 0.0);
  for (const int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    test::ListingRun lr;
    lr.run.SPECIFICATIONS.ISEOPT = kind;
    Call c = hs9_call(hs9().S);
    c.a.s = hs9().S.data();
    c.a.e = zero.data();
    std::vector<double> info;
    OBXACT(lr.run, c.a, Sinv.data(), info);
    expect_packed(info, packed, 1e-10);
  }
}

TEST(CorrectedStatistics, IncompleteDataInformationOfOnePatternAtTheSampleMoments) {
  // e = 0 at the divisor-N covariances and the sample means: the
  // observed information is blockdiag(W, S_N^-1) between Delta's rows.
  const int n = ps + p, qq = 3;
  std::vector<double> s(n), zero(n, 0.0);
  for (int x = 0; x < ps; ++x) s[x] = hs9().S[x] * (N - 1.0) / N;
  for (int i = 0; i < p; ++i) s[ps + i] = hs9().means[i];
  std::vector<double> SN(s.begin(), s.begin() + ps);
  const std::vector<double> Sinv = inverse_of(SN, p), W = weight_of(Sinv);
  Matrix Delta(static_cast<std::size_t>(n) * qq);
  for (int x = 0; x < n; ++x)
    for (int j = 0; j < qq; ++j) Delta[static_cast<std::size_t>(j) * n + x] = std::cos(0.7 * x + 1.3 * j);
  Matrix A(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= ps; ++i)
    for (int j = 1; j <= ps; ++j) A[static_cast<std::size_t>(j - 1) * n + i - 1] = W[P(i, j)];
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) A[static_cast<std::size_t>(ps + j - 1) * n + ps + i - 1] = Sinv[P(i, j)];
  const Matrix expected = multiply(multiply(transpose(Delta, n, qq), A, qq, n, n), Delta, qq, n, qq);
  const std::vector<double> packed = testing::packed_of(expected, qq);
  test::ListingRun lr;
  CorrectedArguments a;
  a.k = p;
  a.q = qq;
  a.means = true;
  a.Delta = Delta.data();
  a.ld = n;
  a.s = s.data();
  a.e = zero.data();
  a.X = hs9().X.data();
  a.ldx = N;
  a.N = N;
  std::vector<double> info;
  ASSERT_TRUE(OBXACTM(lr.run, a, info));
  expect_packed(info, packed, 1e-9);
}

}  // namespace
}  // namespace zav
