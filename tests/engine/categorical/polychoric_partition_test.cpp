// The polychoric partition of one pair against closed forms: a 2 x 2 table
// with 0.5 margins and diagonal share p has thresholds 0 and correlation
// sin(pi (p - 1/2)) (the bivariate normal quadrant probability
// 1/4 + asin(rho)/(2 pi)); by the delta method N Var(rho) =
// pi^2 (1 - rho^2) p (1 - p). The start correlation of XMCOV2 and the
// failure paths of empty tables by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "categorical/polychoric.h"
#include "engine/report/report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::ReportRun;
using testing::rtrim;

const double kPi = 3.14159265358979323846;

struct Pair {
  std::vector<double> table, P, D, W;
  PolychoricPair q;
  Pair(int ni, int nj, std::vector<double> cells, double N) {
    const int maxcat = std::max(ni, nj);
    table = std::move(cells);
    P.assign(static_cast<std::size_t>(maxcat * maxcat), 0);
    D.assign(static_cast<std::size_t>(maxcat * maxcat * (2 * maxcat - 1)), 0);
    W.assign(static_cast<std::size_t>(maxcat * (2 * maxcat - 1)), 0);
    q.ni = ni;
    q.nj = nj;
    q.MAXCAT = maxcat;
    q.N = N;
    q.G.size(maxcat);
    q.table = table.data();
    q.P = P.data();
    q.D = D.data();
    q.W = W.data();
  }
};

TEST(PolychoricPartition, TwoByTwoMatchesTheClosedForm) {
  // (n11, n21, n12, n22) with the diagonal share p_c.
  const struct {
    double n11, n21, n12, n22, pc;
  } cases[] = {{40, 10, 10, 40, 0.8}, {30, 20, 20, 30, 0.6}, {15, 35, 35, 15, 0.3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pc);
    zav::Run run;
    run.SPECIFICATIONS.CellAddMode = 1;
    Pair p(2, 2, {c.n11, c.n21, c.n12, c.n22}, 100);
    p.q.criterion = 1e-8;
    POLYCD(run, p.q);
    EXPECT_EQ(p.q.flag, 0);
    const double rho = std::sin(kPi * (c.pc - 0.5));
    // The outer bounds +-5 leave out a mass of 2.9e-7 per margin, which
    // moves the maximum by a few 1e-6.
    EXPECT_NEAR(p.q.rho, rho, 5e-6);
    EXPECT_NEAR(p.q.G.at(1, 2), 0.0, 1e-6);
    EXPECT_NEAR(p.q.G.at(2, 2), 0.0, 1e-6);
    // W = N I; its inverse's correlation entry is Var(rho), and N Var is
    // the closed form. The packed W (a threshold, b threshold, rho) is
    // inverted by hand through the cofactor of a 3 x 3 matrix.
    const double* w = p.W.data();
    const double a11 = w[0], a21 = w[1], a22 = w[2], a31 = w[3], a32 = w[4], a33 = w[5];
    const double det =
        a11 * (a22 * a33 - a32 * a32) - a21 * (a21 * a33 - a32 * a31) + a31 * (a21 * a32 - a22 * a31);
    const double var_rho = (a11 * a22 - a21 * a21) / det;
    const double closed = kPi * kPi * (1 - rho * rho) * c.pc * (1 - c.pc);
    EXPECT_NEAR(100 * var_rho / closed, 1.0, 1e-3);
    // Each margin is 0.5: Var(tau) = p (1 - p)/(N phi(0)^2) = pi/(2N).
    const double var_tau = (a22 * a33 - a32 * a32) / det;
    EXPECT_NEAR(var_tau / (kPi / 200), 1.0, 1e-3);
    // Cell probabilities sum to 1.
    EXPECT_NEAR(p.P[0] + p.P[1] + p.P[2] + p.P[3], 1.0, 1e-12);
  }
}

// The default criterion 0.0005 still reaches the ord2 correlation.
TEST(PolychoricPartition, Ord2AtTheDefaultCriterion) {
  zav::Run run;
  Pair p(2, 2, {40, 10, 10, 40}, 100);
  POLYCD(run, p.q);
  EXPECT_EQ(p.q.flag, 0);
  EXPECT_NEAR(p.q.rho, 0.8090170, 5e-4);
}

// Items A4 (rows) and A1 (columns) of the bfi reference data, 2709 cases.
// The maximum of the pair's likelihood, computed offline (Python with
// SciPy: rectangle probabilities from Phi(h)Phi(k) plus the integral of the
// bivariate density over the correlation by adaptive quadrature to 1e-12,
// BFGS over all 11 parameters): rho = -0.1762487, A4's thresholds
// -1.6702294 ... 0.2367995.
TEST(PolychoricPartition, SixBySixPairReachesItsMaximum) {
  const std::vector<double> table = {27, 46, 34, 117, 216, 453, 33, 58, 66, 138, 215, 293,
                                     20, 37, 35, 79,  86,  133, 27, 37, 26, 62,  72,  104,
                                     16, 31, 14, 38,  43,  74,  6,  5,  5,  11,  7,   45};
  const double a4[5] = {-1.6702294, -1.1438046, -0.8670663, -0.3642222, 0.2367995};
  for (double criterion : {1e-7, 0.0005}) {
    SCOPED_TRACE(criterion);
    zav::Run run;
    Pair p(6, 6, table, 2709);
    p.q.criterion = criterion;
    POLYCD(run, p.q);
    EXPECT_EQ(p.q.flag, 0);
    // The default criterion stops at a root-mean-square gradient per case
    // below 0.0005, within about 1e-3 of the maximum.
    const double tol = criterion < 1e-6 ? 1e-5 : 1e-3;
    EXPECT_NEAR(p.q.rho, -0.1762487, tol);
    for (int c = 0; c < 5; ++c) EXPECT_NEAR(p.q.G.at(1, c + 2), a4[c], tol) << c;
  }
}

TEST(PolychoricPartition, StartCorrelationPassesEmptyCells) {
  // 0/10/10/40 by hand: means 11/6, variances 5/36, covariance -1/36.
  const double table[4] = {0, 10, 10, 40};
  EXPECT_NEAR(XMCOV2(2, 2, table, 2, 60), -0.2, 1e-14);
  const double empty[4] = {0, 0, 0, 0};
  EXPECT_EQ(XMCOV2(2, 2, empty, 2, 0), 0.0);
  zav::Run run;
  run.SPECIFICATIONS.CellAddMode = 0;
  Pair p(2, 2, {0, 10, 10, 40}, 60);
  p.q.maxit = 0;  // the start values only
  POLYCD(run, p.q);
  EXPECT_NEAR(p.q.rho, -0.2, 1e-14);
}

TEST(PolychoricPartition, EmptyTableFails) {
  zav::Run run;
  run.SPECIFICATIONS.CellAddMode = 0;
  Pair p(3, 2, std::vector<double>(9, 0.0), 0);
  POLYCD(run, p.q);
  EXPECT_EQ(p.q.flag, -1);
  EXPECT_TRUE(p.q.empty);
  EXPECT_EQ(p.q.rho, 0.0);
  EXPECT_EQ(run.NERR, 0);
}

// POLYC over two items: the notes of the empty cells.
struct TwoItems : ReportRun {
  std::vector<double> x, TH, R, PP, PD, PI;
  std::int32_t ncat[2] = {2, 2};
  PolychoricArguments a;
  explicit TwoItems(const std::vector<double>& cells) {
    // cells (n11, n21, n12, n22): category of item 2 first, then item 1.
    int total = 0;
    for (double v : cells) total += static_cast<int>(v);
    x.assign(static_cast<std::size_t>(2 * total), 0);
    int r = 0;
    for (int c = 0; c < 4; ++c)
      for (int n = 0; n < static_cast<int>(cells[static_cast<std::size_t>(c)]); ++n, ++r) {
        x[static_cast<std::size_t>(total + r)] = 1 + c % 2;  // item 2, the first of the pair
        x[static_cast<std::size_t>(r)] = 1 + c / 2;
      }
    TH.assign(6, 0);
    R = {1, 0, 1};
    PP.assign(4, 0);
    PD.assign(12, 0);
    PI.assign(6, 0);
    a.NCATV = 2;
    a.MAXCAT = 2;
    a.NCASE = total;
    a.LDX = total;
    a.NCAT = ncat;
    a.X = x.data();
    a.WeightTotal = total;
    a.labels = "ITEM1   ITEM2   ";
    a.TH = TH.data();
    a.R = R.data();
    a.PairP = PP.data();
    a.PairD = PD.data();
    a.PairI = PI.data();
  }
};

TEST(PolychoricPartition, EmptyCellNotes) {
  {
    TwoItems t({50, 0, 10, 40});
    POLYC(t.run, t.a);
    std::vector<std::string> out = t.listing();
    for (std::string& l : out) l = rtrim(l);
    const int at = find_line(out, " IN CALCULATING THE POLYCHORIC CORRELATION FOR ITEM2    ITEM1");
    ASSERT_GE(at, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(at + 1)], "  0.5000 WAS ADDED TO  1 EMPTY CELLS.");
  }
  {
    TwoItems t({50, 5, 10, 40});
    t.run.SPECIFICATIONS.CellAddMode = 2;
    POLYC(t.run, t.a);
    std::vector<std::string> out = t.listing();
    for (std::string& l : out) l = rtrim(l);
    EXPECT_EQ(find_line(out, " IN CALCULATING THE POLYCHORIC CORRELATION FOR ITEM2    ITEM1"), -1);
    const int at = find_line(out, " IN CALCULATING POLYCHORIC CORRELATIONS,");
    ASSERT_GE(at, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(at + 1)], "  0.5000 WAS ADDED TO EACH CELL.");
  }
}

// Three categories against three with three empty cells and AD=0.1.
TEST(PolychoricPartition, CellConstantOfThreeEmptyCells) {
  ReportRun r;
  r.run.SPECIFICATIONS.CellAddValue = 0.1;
  Pair p(3, 3, {20, 5, 0, 5, 20, 5, 0, 0, 20}, 75);
  POLYCD(r.run, p.q);
  EXPECT_EQ(p.q.added, 3);
}

// The ord2 pair through POLYC: averaged thresholds and the correlation.
TEST(PolychoricPartition, Ord2ThroughThePairLoop) {
  TwoItems t({40, 10, 10, 40});
  POLYC(t.run, t.a);
  EXPECT_NEAR(t.R[1], 0.8090170, 5e-4);
  EXPECT_NEAR(t.TH[2], 0.0, 5e-4);  // threshold 2 of item 1 (column 2)
  EXPECT_NEAR(t.TH[3], 0.0, 5e-4);
  EXPECT_EQ(t.TH[0], -5.0);
  EXPECT_EQ(t.TH[4], 5.0);
  // The pair's information W = N I, the correlation entry last.
  EXPECT_GT(t.PI[5], 0.0);
}

}  // namespace
}  // namespace zav
