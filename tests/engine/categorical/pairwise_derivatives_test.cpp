// The pairwise likelihood's cells and derivatives against central
// differences (step 1E-5, error of order h^2 times the third derivative):
// three items of three categories at thresholds and correlations away from
// their optimum, on fixed tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "categorical/pairwise.h"

namespace zav {
namespace {

struct Fixture {
  std::vector<std::int32_t> ncat{3, 3, 3};
  std::vector<double> th, r;
  std::vector<std::int32_t> n;
  PairwiseCells c;
  Fixture() {
    // T(k, 2), T(k, 3) for k = 1..3, leading dimension 3; the bounds are
    // never read as thresholds.
    th = {-9999, -9999, -9999, -0.6, -0.2, -0.9, 0.4, 0.7, 0.3, 9999, 9999, 9999};
    r = {1, 0.35, 1, -0.2, 0.5, 1};
    // Pair tables (a of the lower variable first), counts chosen freely.
    const int counts[3][9] = {
        {12, 5, 3, 7, 15, 6, 2, 8, 14}, {9, 7, 6, 5, 12, 9, 8, 6, 10}, {14, 6, 2, 6, 13, 7, 3, 5, 16}};
    n.assign(27, 0);
    for (int m = 0; m < 3; ++m)
      for (int e = 0; e < 9; ++e) n[static_cast<std::size_t>(9 * m + e)] = counts[m][e];
    c.NCATV = 3;
    c.M = 3;
    c.NCAT = ncat.data();
    c.TH = th.data();
    c.R = r.data();
  }
  // Parameter p (1-based: correlations (1,2), (1,3), (2,3), then the
  // thresholds of variables 1..3) as a reference into the tables.
  double& param(int p) {
    static const int corr[3] = {1, 3, 4};
    if (p <= 3) return r[static_cast<std::size_t>(corr[p - 1])];
    const int k = (p - 4) / 2 + 1, t = (p - 4) % 2 + 1;
    return th[static_cast<std::size_t>((k - 1) + t * 3)];
  }
};

const double h = 1e-5;

// The standard bivariate normal density at (x, y) with correlation rho.
double Z2(double x, double y, double rho) {
  const double q = 1 - rho * rho;
  return std::exp(-(x * x - 2 * rho * x * y + y * y) / (2 * q)) / (2 * M_PI * std::sqrt(q));
}

TEST(PairwiseCells, ProbabilitiesSumToOne) {
  Fixture f;
  for (int j = 2; j <= 3; ++j)
    for (int i = 1; i < j; ++i) {
      double s = 0;
      for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) s += GCMIR(i, j, a, b, f.c.Q(i, j), f.c);
      EXPECT_NEAR(s, 1.0, 1e-12);
    }
}

TEST(PairwiseCells, DerivativesInRhoAndTau) {
  Fixture f;
  const double rho = 0.35;
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      SCOPED_TRACE(::testing::Message() << "cell " << a << "," << b);
      const double dP = (GCMIR(1, 2, a, b, rho + h, f.c) - GCMIR(1, 2, a, b, rho - h, f.c)) / (2 * h);
      EXPECT_NEAR(GCMDR(1, 2, a, b, rho, f.c), dP, 1e-7);
      const double dD = (GCMDR(1, 2, a, b, rho + h, f.c) - GCMDR(1, 2, a, b, rho - h, f.c)) / (2 * h);
      EXPECT_NEAR(GCMDS(1, 2, a, b, rho, f.c), dD, 1e-7);
    }
  for (double x : {-1.2, 0.3}) {
    const double d = (Z2(x, 0.8, rho + h) - Z2(x, 0.8, rho - h)) / (2 * h);
    EXPECT_NEAR(GCMZ2(x, 0.8, rho), d, 1e-8);
  }
  const double s = std::sqrt(1 - rho * rho);
  for (int t = 1; t <= 2; ++t)
    for (int b = 1; b <= 3; ++b) {
      SCOPED_TRACE(::testing::Message() << "t " << t << " b " << b);
      const double dr = (GCMF1(1, 2, t, b, rho + h, f.c) - GCMF1(1, 2, t, b, rho - h, f.c)) / (2 * h);
      EXPECT_NEAR(GCMF3(1, 2, t, b, rho, f.c), dr, 1e-7);
      double& tau = f.th[static_cast<std::size_t>(t * 3)];
      tau += h;
      const double up = GCMF1(1, 2, t, b, rho, f.c);
      tau -= 2 * h;
      const double down = GCMF1(1, 2, t, b, rho, f.c);
      tau += h;
      EXPECT_NEAR(-(rho / s) * GCMF2(1, 2, t, b, rho, f.c), (up - down) / (2 * h), 1e-7);
    }
  // |rho| >= 1: the derivative pieces vanish.
  EXPECT_EQ(GCMDS(1, 2, 2, 2, 1.0, f.c), 0.0);
  EXPECT_EQ(GCMZ2(0.1, 0.2, -1.0), 0.0);
  EXPECT_EQ(GCMF1(1, 2, 1, 2, 1.0, f.c), 0.0);
  EXPECT_EQ(GCMF2(1, 2, 1, 2, 1.0, f.c), 0.0);
  EXPECT_EQ(GCMF3(1, 2, 1, 2, 1.0, f.c), 0.0);
}

TEST(PairwiseDerivatives, GradientAndInformationOfTheTables) {
  Fixture f;
  zav::Run run;
  const int NPAR = 9;
  std::vector<double> g(NPAR), gp(NPAR), gm(NPAR), H(45), Hc(45);
  GCMGRDD(run, f.c, f.n.data(), g.data());
  GCMHSDO(run, f.c, f.n.data(), NPAR, H.data());
  GCMHESD(run, f.c, f.n.data(), NPAR, Hc.data());
  std::vector<std::vector<double>> dlnP;  // per pair and cell: the gradient of ln P by differences
  for (int p = 1; p <= NPAR; ++p) {
    SCOPED_TRACE(p);
    double& x = f.param(p);
    x += h;
    const double Fp = GCMLIKD(f.c, f.n.data());
    GCMGRDD(run, f.c, f.n.data(), gp.data());
    x -= 2 * h;
    const double Fm = GCMLIKD(f.c, f.n.data());
    GCMGRDD(run, f.c, f.n.data(), gm.data());
    x += h;
    const double dF = -(Fp - Fm) / (2 * h);
    EXPECT_NEAR(g[static_cast<std::size_t>(p - 1)], dF, 1e-6 * (1 + std::fabs(dF)));
    for (int q = 1; q <= p; ++q) {
      const double dg =
          -(gp[static_cast<std::size_t>(q - 1)] - gm[static_cast<std::size_t>(q - 1)]) / (2 * h);
      EXPECT_NEAR(H[static_cast<std::size_t>(p * (p - 1) / 2 + q - 1)], dg, 1e-5 * (1 + std::fabs(dg)))
          << "q " << q;
    }
  }
  // GCMHESD = sum over pairs and cells of n (grad ln P)(grad ln P)'.
  std::vector<double> cross(45, 0.0), grad(NPAR);
  const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (int m = 0; m < 3; ++m)
    for (int b = 1; b <= 3; ++b)
      for (int a = 1; a <= 3; ++a) {
        const int i = pairs[m][0], j = pairs[m][1];
        for (int p = 1; p <= NPAR; ++p) {
          double& x = f.param(p);
          x += h;
          const double up = std::log(GCMIR(i, j, a, b, f.c.Q(i, j), f.c));
          x -= 2 * h;
          const double down = std::log(GCMIR(i, j, a, b, f.c.Q(i, j), f.c));
          x += h;
          grad[static_cast<std::size_t>(p - 1)] = (up - down) / (2 * h);
        }
        const double nab = f.n[static_cast<std::size_t>(9 * m + (a - 1) + 3 * (b - 1))];
        for (int p = 1; p <= NPAR; ++p)
          for (int q = 1; q <= p; ++q)
            cross[static_cast<std::size_t>(p * (p - 1) / 2 + q - 1)] +=
                nab * grad[static_cast<std::size_t>(p - 1)] * grad[static_cast<std::size_t>(q - 1)];
      }
  for (int e = 0; e < 45; ++e)
    EXPECT_NEAR(Hc[static_cast<std::size_t>(e)], cross[static_cast<std::size_t>(e)],
                1e-5 * (1 + std::fabs(cross[static_cast<std::size_t>(e)])))
        << e;
}

// Four cases of three items (columns of leading dimension 5); a category
// out of range (0, or 4 above NCAT) leaves out only the pairs it is in.
TEST(PairwiseDerivatives, PairTablesCountTheCasesOfEachPair) {
  const std::vector<std::int32_t> ncat{3, 2, 3};
  const double X[15] = {1, 2, 3, 0, 9, 2, 2, 1, 1, 9, 3, 1, 4, 2, 9};
  std::vector<std::int32_t> n(27, -1);
  pair_tables(3, 3, ncat.data(), X, 5, 4, n.data());
  auto cell = [&](int m, int a, int b) { return n[static_cast<std::size_t>(9 * m + (a - 1) + 3 * (b - 1))]; };
  // Pair (1,2): cases 1 (1,2), 2 (2,2), 3 (3,1); case 4 has item 1 at 0.
  EXPECT_EQ(cell(0, 1, 2), 1);
  EXPECT_EQ(cell(0, 2, 2), 1);
  EXPECT_EQ(cell(0, 3, 1), 1);
  // Pair (1,3): cases 1 (1,3), 2 (2,1); case 3 has item 3 at 4.
  EXPECT_EQ(cell(1, 1, 3), 1);
  EXPECT_EQ(cell(1, 2, 1), 1);
  // Pair (2,3): cases 1 (2,3), 2 (2,1), 4 (1,2).
  EXPECT_EQ(cell(2, 2, 3), 1);
  EXPECT_EQ(cell(2, 2, 1), 1);
  EXPECT_EQ(cell(2, 1, 2), 1);
  int total = 0;
  for (std::int32_t v : n) total += v;
  EXPECT_EQ(total, 8);
}

}  // namespace
}  // namespace zav
