// The failure paths of the partition estimators: with a halving limit of 1
// an estimator that cannot accept its first trial returns its last
// accepted point, never the rejected trial; a start value beyond the range
// of a correlation is clamped.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "categorical/polychoric.h"

namespace zav {
namespace {

// -sum n ln P / N of a pair at its returned point and at its start.
double pair_value(zav::Run& run, PolychoricPair& q) {
  std::vector<double> P(static_cast<std::size_t>(q.MAXCAT * q.MAXCAT));
  SPROB(run, q.ni, q.nj, q.G, q.rho, q.MAXCAT, P.data());
  return SFUN(q.ni, q.nj, q.table, P.data(), q.MAXCAT, q.N);
}

TEST(FailurePaths, PolycdKeepsTheLastAcceptedPoint) {
  const std::vector<std::vector<double>> tables = {
      {40, 10, 10, 40}, {90, 1, 1, 8}, {5, 30, 30, 35}, {1, 0, 0, 99}, {50, 0, 10, 40}};
  for (const auto& t : tables) {
    SCOPED_TRACE(::testing::Message() << t[0] << " " << t[1] << " " << t[2] << " " << t[3]);
    double N = 0;
    for (double v : t) N += v;
    for (int limit : {1, 10}) {
      zav::Run run;
      std::vector<double> table = t, P(4), D(12), W(6), table0 = t, P0(4), D0(12), W0(6);
      PolychoricPair start;
      start.ni = start.nj = start.MAXCAT = 2;
      start.N = N;
      start.G.size(2);
      start.maxit = 0;
      start.table = table0.data();
      start.P = P0.data();
      start.D = D0.data();
      start.W = W0.data();
      POLYCD(run, start);
      PolychoricPair q = start;
      q.maxit = 500;
      q.maxhalve = limit;
      q.table = table.data();
      q.P = P.data();
      q.D = D.data();
      q.W = W.data();
      POLYCD(run, q);
      EXPECT_LE(pair_value(run, q), pair_value(run, start) + 1e-12) << "limit " << limit;
      EXPECT_TRUE(std::isfinite(q.rho));
    }
  }
}

// One item against one standardised continuous variable.
struct Serial {
  std::vector<double> y, z;
  PolyserialVariable v;
  Serial(const std::vector<double>& cats, const std::vector<double>& x) : y(cats), z(x) {
    v.NC = 1;
    v.K = 2;
    v.NCASE = static_cast<int>(y.size());
    v.LDX = v.NCASE;
    v.y = y.data();
    v.Z = z.data();
    v.WeightTotal = v.NCASE;
  }
};

TEST(FailurePaths, PolyseNeverReturnsAWorsePoint) {
  // A nearly separated item: the Newton step overshoots.
  std::vector<double> cats, x;
  for (int i = 0; i < 40; ++i) {
    const double xi = -2.0 + 4.0 * i / 39;
    x.push_back(xi);
    cats.push_back(xi > 0.05 ? 2 : 1);
  }
  cats[0] = 2;  // one case against the split
  for (int limit : {1, 10}) {
    SCOPED_TRACE(limit);
    zav::Run run;
    Serial s(cats, x);
    s.v.maxhalve = limit;
    POLYSE(run, s.v);
    EXPECT_EQ(run.NERR, 0);
    ASSERT_EQ(s.v.B.size(), 1u);
    // -sum ln P at (A2, B): P(category 1 | x) = Phi(A2 + B x), the lower
    // bound's Phi(-12 + B x) being 0 to double precision here.
    auto value = [&](double A2, double B) {
      double f = 0;
      for (std::size_t i = 0; i < cats.size(); ++i) {
        const double p1 = 0.5 * std::erfc(-(A2 + B * x[i]) / std::sqrt(2.0));
        f -= std::log(cats[i] == 1 ? p1 : 1 - p1);
      }
      return f;
    };
    // The start: B = 0 and A2 the normal quantile of the 20/40 cases in
    // category 1 (x <= 0.05 for cases 2-20), that is 19/40.
    double n1 = 0;
    for (double c : cats) n1 += c == 1 ? 1 : 0;
    ASSERT_EQ(n1, 19);
    const double a2 = -0.0627067779;  // Phi^-1(19/40), Python statistics.NormalDist
    EXPECT_LE(value(s.v.A[1], s.v.B[0]), value(a2, 0.0) + 1e-9);
    EXPECT_TRUE(std::isfinite(s.v.corr[0]));
    EXPECT_LE(std::fabs(s.v.corr[0]), 1.0);
  }
}

}  // namespace
}  // namespace zav
