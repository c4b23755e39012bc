// The pairwise-likelihood estimation in-process.
// - ord2 (a 2 x 2 table 40/10/10/40, 0.5 margins): one saturated pair, so
//   the estimates are the pair's maximum likelihood, rho = sin(pi (0.8 -
//   1/2)) = 0.8090170, thresholds 0, and the sandwich is the inverse
//   information (H = J): N Var(rho) = pi^2 (1 - rho^2) p (1 - p) with p =
//   0.8, so Var = 0.005455783; Var(tau) = pi/200 = 0.01570796 (the delta
//   method on Phi^-1 of a proportion 1/2, 2 pi p (1 - p)/N).
// - bfi_a (2709 cases, five items of six categories): the sandwich
//   H^-1 J H^-1, J the cases' score cross-products, with H either the
//   cells' cross-products sum n grad ln P grad ln P' (SE=FISHER) or minus
//   the Hessian of the pairwise log-likelihood (SE=OBSERVED), computed
//   offline by pairwise_sandwich_reference.py beside this test (plain
//   Python: rectangle probabilities from Phi(h)Phi(k) plus the integral of
//   the density over asin(rho) by 64-point Gauss-Legendre, analytic cell
//   gradients, Newton steps to a gradient of 5e-12). The estimates agree
//   with bfi_a.pml.csv to 2e-6. The file's standard errors are the
//   sandwich with minus the Hessian: the script gives them to 1e-6
//   relative. With the cross-product H the correlations' are 6% to 27%
//   smaller, the thresholds' within 3%: the two H estimate the same matrix
//   only where each pair's bivariate normal model holds, and the
//   polychoric model misfits these 6 x 6 tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../reference/report_numbers.h"
#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "common/run.h"
#include "datain/group_data_reread.h"
#include "engine/report/report_fixture.h"

namespace zav {
namespace {

// The sizes and the case matrix of a problem.
void shape(PairwiseArguments& a, int K, int NCONT, int M, int N, const std::int32_t* ncat, double* X) {
  a.NCATV = K;
  a.NCONT = NCONT;
  a.MAXCAT = M;
  a.NCASE = N;
  a.LDX = N;
  a.NCAT = ncat;
  a.X = X;
}

struct Problem {
  std::vector<double> X, TH, R, V;
  std::vector<std::int32_t> NCAT;
  PairwiseArguments a;
  // Thresholds start evenly spread, correlations at 0.
  void set(int K, int M, int N) {
    NCAT.assign(static_cast<std::size_t>(K), M);
    TH.assign(static_cast<std::size_t>(K) * (M + 1), 0.0);
    for (int k = 0; k < K; ++k)
      for (int c = 2; c <= M; ++c)
        TH[static_cast<std::size_t>(k + (c - 1) * K)] = -1.0 + 2.0 * (c - 2) / std::max(M - 2, 1);
    R.assign(static_cast<std::size_t>(K) * (K + 1) / 2, 0.0);
    for (int k = 1; k <= K; ++k) R[static_cast<std::size_t>(k * (k + 1) / 2 - 1)] = 1.0;
    shape(a, K, 0, M, N, NCAT.data(), X.data());
    a.TH = TH.data();
    a.R = R.data();
    const int npar = pairwise_parameters(a);
    V.assign(static_cast<std::size_t>(npar) * (npar + 1) / 2, 0.0);
    a.V = V.data();
  }
  double var(int p) const { return V[static_cast<std::size_t>(p * (p + 1) / 2 - 1)]; }
};

Problem ord2() {
  Problem p;
  const int cells[4][3] = {{1, 1, 40}, {1, 2, 10}, {2, 1, 10}, {2, 2, 40}};
  std::vector<double> c1, c2;
  for (const auto& c : cells)
    for (int r = 0; r < c[2]; ++r) {
      c1.push_back(c[0]);
      c2.push_back(c[1]);
    }
  p.X = c1;
  p.X.insert(p.X.end(), c2.begin(), c2.end());
  p.set(2, 2, 100);
  return p;
}

Problem bfi() {
  Problem p;
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.dat");
  std::vector<std::vector<double>> cols(5);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    for (int k = 0; k < 5; ++k) {
      double v = 0;
      s >> v;
      cols[static_cast<std::size_t>(k)].push_back(v);  // codes 1..6, all present
    }
  }
  for (const auto& c : cols) p.X.insert(p.X.end(), c.begin(), c.end());
  p.set(5, 6, static_cast<int>(cols[0].size()));
  return p;
}

TEST(PairwiseEstimation, SaturatedPairClosedForms) {
  testing::ReportRun rr;
  rr.run.TECH.CONVCR = 1e-6f;
  Problem p = ord2();
  double acov = 0.0;  // the correlations' block for the weight matrix
  p.a.ACOV = &acov;
  POLYGCM(rr.run, p.a);
  EXPECT_EQ(rr.run.NERR, 0);
  EXPECT_NEAR(p.R[1], 0.8090170, 1e-6);
  EXPECT_NEAR(acov / 0.005455783, 1.0, 1e-3);
  EXPECT_NEAR(p.TH[2], 0.0, 1e-5);
  EXPECT_NEAR(p.TH[3], 0.0, 1e-5);
  EXPECT_DOUBLE_EQ(p.TH[0], -9999.0);
  EXPECT_DOUBLE_EQ(p.TH[5], 9999.0);
  EXPECT_NEAR(p.var(1) / 0.005455783, 1.0, 1e-3);
  EXPECT_NEAR(p.var(2) / 0.01570796, 1.0, 1e-3);
  EXPECT_NEAR(p.var(3) / 0.01570796, 1.0, 1e-3);
}

// Offline sandwich standard errors with the cross-product H: correlations
// (2,1), (3,1), (3,2), (4,1), ..., (5,4), then the thresholds item by item.
const double kBfiSE[35] = {0.016770, 0.018248, 0.013706, 0.021024, 0.017805, 0.017496, 0.018573,
                           0.015697, 0.012569, 0.018472, 0.025064, 0.024537, 0.026565, 0.031937,
                           0.047912, 0.056202, 0.037335, 0.031328, 0.024997, 0.025019, 0.045729,
                           0.033041, 0.028334, 0.024372, 0.025652, 0.040812, 0.030729, 0.027646,
                           0.024655, 0.024230, 0.051978, 0.033643, 0.028057, 0.024193, 0.026143};

// bfi_a.pml.csv's standard errors in parameter order: its correlation rows
// (V2,V1), (V3,V1), (V4,V1), (V5,V1), (V3,V2), ... go to pair (j-1)(j-2)/2
// + i, its threshold rows are already in order.
std::vector<double> pml_file_errors() {
  std::vector<double> se(35, 0.0);
  int t = 10;
  for (const auto& r :
       testing::read_csv(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/bfi_a.pml.csv")) {
    int p = 0;
    if (r.at(0) == "correlation") {
      const int j = std::stoi(r.at(1).substr(1)), i = std::stoi(r.at(2).substr(1));
      p = (j - 1) * (j - 2) / 2 + i;
    } else {
      p = ++t;
    }
    se[static_cast<std::size_t>(p - 1)] = std::stod(r.at(4));
  }
  return se;
}

void records_read_back(testing::ReportRun& rr, Problem& p);

TEST(PairwiseEstimation, BfiSandwichAndRecords) {
  const std::vector<double> file = pml_file_errors();
  ASSERT_EQ(std::count(file.begin(), file.end(), 0.0), 0);
  const struct {
    std::int32_t se_option;
    const double* expected;
  } cases[] = {{1, kBfiSE}, {2, file.data()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.se_option);
    testing::ReportRun rr;
    rr.run.TECH.CONVCR = 1e-6f;
    rr.run.SPECIFICATIONS.ISEOPT = c.se_option;
    Problem p = bfi();
    POLYGCM(rr.run, p.a);
    ASSERT_EQ(rr.run.NERR, 0);
    EXPECT_NEAR(p.R[1], -0.4111047, 1e-5);
    EXPECT_NEAR(p.R[12], 0.5752236, 1e-5);
    EXPECT_NEAR(p.TH[1 + 5 * 1], -2.0961677, 1e-5);  // T(2, 2)
    for (int q = 1; q <= 35; ++q) EXPECT_NEAR(std::sqrt(p.var(q)) / c.expected[q - 1], 1.0, 1e-3) << q;
    if (c.se_option == 1) records_read_back(rr, p);
  }
}

// The records through READDA's categorical block, unchanged.
void records_read_back(testing::ReportRun& rr, Problem& p) {
  const int unit = rr.run.IOUNIT.scratch29;
  rr.run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
  ASSERT_TRUE(RITEGCM(rr.run, unit, p.a, p.V.data()));
  rr.run.units.rewind(unit);
  GroupDataArea g;
  g.ncat = 5;
  g.cat_block = static_cast<int>(p.V.size());
  std::vector<std::int32_t> counts(5);
  std::vector<double> th(p.TH.size()), v(p.V.size());
  g.cat_counts = counts.data();
  g.thresholds = th.data();
  g.cat_moments = v.data();
  READDA(rr.run, g, unit);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.cat_max, 7);
  EXPECT_EQ(counts, p.NCAT);
  EXPECT_EQ(th, p.TH);
  EXPECT_EQ(v, p.V);
}

TEST(PairwiseEstimation, FailurePaths) {
  // An iteration limit of 1 stops before the change criterion is met.
  {
    testing::ReportRun rr;
    Problem p = bfi();
    p.a.limit = 1;
    POLYGCM(rr.run, p.a);
    EXPECT_GE(testing::find_line(rr.listing(),
                                 " *** WARNING *** MAXIMUM PAIRWISE LIKELIHOOD ESTIMATION DID NOT CONVERGE."),
              0);
  }
  // A zero row in H: error 407, NERR raised, no covariance.
  {
    testing::ReportRun rr;
    Problem p = ord2();
    std::vector<double> H = {2.0, 0.0, 0.0, 0.5, 0.0, 1.0};  // parameter 2's row is zero
    EXPECT_FALSE(GCMCOV(rr.run, p.a, H.data(), p.V.data()));
    EXPECT_GT(rr.run.NERR, 0);
    EXPECT_GE(testing::find_line(rr.listing(), " *** ERROR *** ANALYSIS STOPS BECAUSE OF A SINGULAR MATRIX."),
              0);
  }
  // A start off its constraint by 0.001 is refused, by 0.0009 accepted.
  for (const double miss : {0.0009, 0.001}) {
    testing::ReportRun rr;
    Problem p = ord2();
    p.TH[2] = 0.3 + miss;
    p.TH[3] = 0.3;
    const float A[3] = {0.0f, 1.0f, -1.0f};
    const float b[1] = {0.0f};
    p.a.NCON = 1;
    p.a.A = A;
    p.a.b = b;
    POLYGCM(rr.run, p.a);
    const bool refused =
        testing::find_line(rr.listing(), " *** ERROR *** THRESHOLD CONSTRAINT(S) ARE VIOLATED.") >= 0;
    EXPECT_EQ(refused, miss == 0.001) << miss;
    EXPECT_EQ(rr.run.NERR > 0, miss == 0.001);
    if (!refused) {
      EXPECT_NEAR(p.TH[2], p.TH[3], 1e-6);
    }
  }
}

// Every threshold held: the correlations are still estimated.
TEST(PairwiseEstimation, HeldThresholds) {
  testing::ReportRun rr;
  rr.run.TECH.CONVCR = 1e-6f;
  Problem p = ord2();
  const double U[4] = {0, 0, 0.1, -0.1};  // (k, c) at (c-1) K + k - 1
  const std::int32_t C[4] = {0, 0, -1, -1};
  p.a.StartValues = U;
  p.a.StartCodes = C;
  POLYGCM(rr.run, p.a);
  EXPECT_DOUBLE_EQ(p.TH[2], 0.1);
  EXPECT_DOUBLE_EQ(p.TH[3], -0.1);
  EXPECT_GT(p.R[1], 0.7);
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// Three 3-category items and one continuous variable over 60 cases (a
// fixed pseudo-random draw), at weights, correlations and thresholds away
// from their optimum: the analytic derivatives against central differences
// (step 1e-5, error of order h^2).
struct Continuous {
  std::vector<double> X, TH, R, COV, W, V;
  std::vector<std::int32_t> NCAT{3, 3, 3};
  PairwiseArguments a;
  Continuous() {
    const int N = 60;
    X.assign(4 * N, 0.0);
    unsigned state = 12345;
    auto next = [&]() {
      state = state * 1103515245u + 12345u;
      return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
    };
    for (int r = 0; r < N; ++r) {
      const double z = 2.0 * next() - 1.0;
      X[static_cast<std::size_t>(3 * N + r)] = z * 1.7;
      for (int k = 0; k < 3; ++k) {
        const double u = next() + 0.3 * z;
        X[static_cast<std::size_t>(k * N + r)] = u < 0.35 ? 1 : u < 0.75 ? 2 : 3;
      }
    }
    TH = {-9999, -9999, -9999, -0.6, -0.2, -0.9, 0.4, 0.7, 0.3, 9999, 9999, 9999};
    R = {1, 0.35, 1, -0.2, 0.5, 1};
    COV = {1, 0, 1, 0, 0, 1, 0.3, -0.2, 0.1, 1};  // continuous first
    W = {0.4, -0.3, 0.25};
    shape(a, 3, 1, 3, N, NCAT.data(), X.data());
    a.TH = TH.data();
    a.R = R.data();
    a.COV = COV.data();
    a.W = W.data();
  }
  // Parameter p (1-based: weights, correlations (1,2), (1,3), (2,3), the
  // thresholds of items 1..3).
  double& param(int p) {
    static const int corr[3] = {1, 3, 4};
    if (p <= 3) return W[static_cast<std::size_t>(p - 1)];
    if (p <= 6) return R[static_cast<std::size_t>(corr[p - 4])];
    const int k = (p - 7) / 2 + 1, t = (p - 7) % 2 + 1;
    return TH[static_cast<std::size_t>((k - 1) + t * 3)];
  }
};

TEST(PairwiseContinuous, GradientIsTheLikelihoodsDerivative) {
  zav::Run run;
  Continuous f;
  ASSERT_EQ(pairwise_parameters(f.a), 12);
  std::vector<double> g(12);
  GCMGRAD(run, f.a, g.data());
  const double h = 1e-5;
  for (int p = 1; p <= 12; ++p) {
    const double keep = f.param(p);
    f.param(p) = keep + h;
    const double up = -GCMLIKE(f.a);
    f.param(p) = keep - h;
    const double down = -GCMLIKE(f.a);
    f.param(p) = keep;
    const double d = (up - down) / (2 * h);
    EXPECT_NEAR(g[static_cast<std::size_t>(p - 1)], d, 1e-6 * std::max(1.0, std::fabs(d))) << p;
  }
}

TEST(PairwiseContinuous, ConversionJacobianIsTheConversionsDerivative) {
  Continuous f;
  std::vector<double> G(144);
  GCMCOVW(f.a, G.data());
  // The converted estimates in parameter order.
  auto converted = [&]() {
    Continuous c = f;
    c.a.TH = c.TH.data();
    c.a.R = c.R.data();
    c.a.COV = c.COV.data();
    c.a.W = c.W.data();
    c.a.NCAT = c.NCAT.data();
    c.a.X = c.X.data();
    GCMTRAN(c.a);
    std::vector<double> out;
    for (int p = 1; p <= 12; ++p) out.push_back(c.param(p));
    return out;
  };
  const double h = 1e-5;
  for (int q = 1; q <= 12; ++q) {
    const double keep = f.param(q);
    f.param(q) = keep + h;
    const std::vector<double> up = converted();
    f.param(q) = keep - h;
    const std::vector<double> down = converted();
    f.param(q) = keep;
    for (int p = 1; p <= 12; ++p)
      EXPECT_NEAR(G[static_cast<std::size_t>((p - 1) * 12 + q - 1)],
                  (up[static_cast<std::size_t>(p - 1)] - down[static_cast<std::size_t>(p - 1)]) / (2 * h),
                  1e-7)
          << p << "," << q;
  }
  // Weights of zero leave thresholds and correlations alone and give
  // polyserial correlations of zero.
  std::fill(f.W.begin(), f.W.end(), 0.0);
  const std::vector<double> th = f.TH, r = f.R;
  GCMTRAN(f.a);
  EXPECT_EQ(f.TH, th);
  EXPECT_EQ(f.R, r);
  for (double w : f.W) EXPECT_EQ(w, 0.0);
}

// GCMHESS against the outer products of each case's and pair's gradient
// of ln P by central differences.
TEST(PairwiseContinuous, CrossProductsOfTheCasesPairScores) {
  zav::Run run;
  Continuous f;
  std::vector<double> H(78);
  GCMHESS(run, f.a, H.data());
  auto logp = [&](int r, int i, int j) {
    double shift[3];
    GCMSHIFT(f.a, r, shift);
    const PairwiseCells c = pairwise_cells(f.a, shift);
    const int a = static_cast<int>(f.X[static_cast<std::size_t>((i - 1) * 60 + r)]);
    const int b = static_cast<int>(f.X[static_cast<std::size_t>((j - 1) * 60 + r)]);
    return std::log(GCMIR(i, j, a, b, c.Q(i, j), c));
  };
  std::vector<double> want(78, 0.0);
  const double h = 1e-5;
  for (int r = 0; r < 60; ++r)
    for (int j = 2; j <= 3; ++j)
      for (int i = 1; i < j; ++i) {
        double d[12];
        for (int p = 1; p <= 12; ++p) {
          const double keep = f.param(p);
          f.param(p) = keep + h;
          const double up = logp(r, i, j);
          f.param(p) = keep - h;
          const double down = logp(r, i, j);
          f.param(p) = keep;
          d[p - 1] = (up - down) / (2 * h);
        }
        for (int p = 1; p <= 12; ++p)
          for (int q = 1; q <= p; ++q)
            want[static_cast<std::size_t>(p * (p - 1) / 2 + q - 1)] += d[p - 1] * d[q - 1];
      }
  for (std::size_t e = 0; e < 78; ++e)
    EXPECT_NEAR(H[e], want[e], 1e-6 * std::max(1.0, std::fabs(want[e]))) << e;
}

}  // namespace
}  // namespace zav
