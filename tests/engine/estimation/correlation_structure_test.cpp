// The gradient and information of a correlation structure (CORGRD) from
// the correction terms of ANLCOR, in cases worked by hand.
//
// Two variables, one parameter with derivative dSigma = [[a, b], [b, c]]
// (packed a, b, c), residual e = [[x, y], [y, z]], group weight o, a
// diagonal weight W = diag(w1, w2) and S = diag(s1, s2). Then
//   P = e W = [[x w1, y w2], [y w1, z w2]], Q = dSigma W likewise,
//   tr(P Q) = a x w1^2 + 2 b y w1 w2 + c z w2^2,
//   tr(Q Q) = a^2 w1^2 + 2 b^2 w1 w2 + c^2 w2^2,
//   d = diag(Q) = (a w1, c w2), g = diag(e W) = (x w1, z w2),
//   Ccor = (W o S + I)^-1 = diag(C1, C2), Ci = 1 / (wi si + 1) (GLS),
//   h = o (-tr(P Q) + 2 d' Ccor g),  H = o (tr(Q Q) - 2 d' Ccor d).
// Under LS (W = I, Ccor = I/2) the diagonal terms cancel exactly:
//   h = -2 o b y and H = 2 o b^2, the off-diagonal element alone.
#include <gtest/gtest.h>

#include <vector>

#include "../model/model_fixture.h"
#include "estimation/estimation_kernel.h"

namespace zav::test {
namespace {

// Two variables and `nfree` parameters; the correction terms of ANLCOR
// (mode 4) at residual e, weight W, sample S and derivatives `delta`.
struct TwoVariables {
  ListingRun lr;
  std::vector<double> Ccor = std::vector<double>(3), gcor = std::vector<double>(2), X,
                      work = std::vector<double>(16);
  std::vector<int> iw = std::vector<int>(2);
  CorrectionTerms ct;
  TwoVariables(int nfree, const std::vector<double>& e, const std::vector<double>& W,
               const std::vector<double>& S, const std::vector<double>& delta, int method)
      : X(2 * nfree) {
    lr.run.BWVARS.NV = 2;
    lr.run.BWVARS.NV2 = 3;
    lr.run.BWVARS.NVOBS = 2;
    lr.run.BWVARS.NFREE = nfree;
    ct.Ccor = Ccor.data();
    ct.gcor = gcor.data();
    ct.X = X.data();
    ANLCOR(lr.run, 4, e.data(), S.data(), W.data(), delta.data(), method, ct, iw.data(), work.data());
  }
};

struct HandCase {
  const char* name;
  int method;
  double w1, w2, s1, s2;
};

class CorrelationGradient : public ::testing::TestWithParam<HandCase> {};

TEST_P(CorrelationGradient, MatchesTheHandFormulas) {
  const HandCase& c = GetParam();
  const double a = 0.4, b = 0.7, cc = -0.3, x = 0.05, y = -0.12, z = 0.08;
  const float o = 0.5f;
  const std::vector<double> e = {x, y, z}, delta = {a, b, cc};
  const std::vector<double> W = {c.w1, 0.0, c.w2}, S = {c.s1, 0.0, c.s2};
  TwoVariables t(1, e, W, S, delta, c.method);
  std::vector<double> h(1), H(1), cwork(4 * 2);
  CORGRD(t.lr.run, e.data(), W.data(), delta.data(), t.ct, o, cwork.data(),
         GradientInformation{h.data(), H.data(), 0}, c.method);

  double want_h, want_H;
  if (c.method == 1) {
    want_h = -2.0 * o * b * y;
    want_H = 2.0 * o * b * b;
  } else {
    const double C1 = 1.0 / (c.w1 * c.s1 + 1.0), C2 = 1.0 / (c.w2 * c.s2 + 1.0);
    const double trPQ = a * x * c.w1 * c.w1 + 2.0 * b * y * c.w1 * c.w2 + cc * z * c.w2 * c.w2;
    const double trQQ = a * a * c.w1 * c.w1 + 2.0 * b * b * c.w1 * c.w2 + cc * cc * c.w2 * c.w2;
    const double dCg = a * c.w1 * C1 * x * c.w1 + cc * c.w2 * C2 * z * c.w2;
    const double dCd = a * c.w1 * C1 * a * c.w1 + cc * c.w2 * C2 * cc * c.w2;
    want_h = o * (-trPQ + 2.0 * dCg);
    want_H = o * (trQQ - 2.0 * dCd);
  }
  EXPECT_NEAR(h[0], want_h, 1e-14);
  EXPECT_NEAR(H[0], want_H, 1e-14);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorrelationGradient,
                         ::testing::Values(HandCase{"LS", 1, 1.0, 1.0, 1.0, 1.0},
                                           // W = S^-1: Ci = 1/2, the diagonal terms cancel again.
                                           HandCase{"GLSInverse", 2, 2.0, 0.5, 0.5, 2.0},
                                           // W not the inverse of S: the correction is partial.
                                           HandCase{"GLSOther", 2, 2.0, 1.5, 1.5, 0.4}),
                         [](const ::testing::TestParamInfo<HandCase>& i) {
                           return std::string(i.param.name);
                         });

// With several parameters the information is packed by rows, row a
// shifted by `shift` a places that the routine leaves alone: two
// parameters under LS, dSigma_1 = [[1, 2], [2, 3]] and dSigma_2 =
// [[0, 1], [1, 5]]: H11 = 2 o 2^2, H21 = 2 o 2 1, H22 = 2 o 1^2.
TEST(CorrelationGradientLayout, PackedRowsWithShift) {
  const std::vector<double> e = {0.0, 0.0, 0.0}, delta = {1.0, 2.0, 3.0, 0.0, 1.0, 5.0};
  const std::vector<double> W = {1.0, 0.0, 1.0}, S = {1.0, 0.0, 1.0};
  TwoVariables t(2, e, W, S, delta, 1);
  // Shift 1: row 1 at 1 + 0, row 2 at 2 + 1; places 0 and 2 are the border.
  std::vector<double> h(2), H(6, -7.0), cwork(4 * 3);
  CORGRD(t.lr.run, e.data(), W.data(), delta.data(), t.ct, 0.5f, cwork.data(),
         GradientInformation{h.data(), H.data(), 1}, 1);
  EXPECT_DOUBLE_EQ(H[0], -7.0);
  EXPECT_NEAR(H[1], 4.0, 1e-14);
  EXPECT_DOUBLE_EQ(H[2], -7.0);
  EXPECT_NEAR(H[3], 2.0, 1e-14);
  EXPECT_NEAR(H[4], 1.0, 1e-14);
  EXPECT_NEAR(h[0], 0.0, 1e-15);
  EXPECT_NEAR(h[1], 0.0, 1e-15);
}

}  // namespace
}  // namespace zav::test
