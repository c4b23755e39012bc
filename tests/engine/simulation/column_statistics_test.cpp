// The replication column statistics against hand computations: mean, SD
// with divisor m - 1, G1 and G2 with divisor m, and the interpolated
// points (1 - B) x(m - D) + B x(m - D - 1) and (1 - B) x(D + 1) + B x(D + 2)
// with D = floor(alpha m), B = alpha m - D.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/simulation.h"

namespace zav {
namespace {

struct Summary {
  std::vector<double> mean, sd, skew, kurt, lower, upper;
  std::vector<int> present, N, COUNT;
  ColumnStatistics out;
  explicit Summary(int ncol, int S)
      : mean(ncol),
        sd(ncol),
        skew(ncol),
        kurt(ncol),
        lower(ncol),
        upper(ncol),
        present(S + 1),
        N(S + 1),
        COUNT(20) {
    out = {mean.data(),  sd.data(),      skew.data(), kurt.data(), lower.data(),
           upper.data(), present.data(), N.data(),    COUNT.data()};
  }
};

// One column of values as column `column` (1-based) of a matrix of
// `ncol` columns, the others 0.
Summary summarise(const std::vector<double>& x, int column, int ncol, int S, double pct = 5.0,
                  std::vector<ColumnRange> se = {}) {
  const int n = static_cast<int>(x.size());
  std::vector<double> m(static_cast<std::size_t>(n) * ncol, 0.0), work(n);
  for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(column - 1) * n + i] = x[i];
  Summary s(ncol, S);
  SUMSTT({m.data(), n, 0, n, ncol}, work.data(), pct, S, S > 0, se.data(), static_cast<int>(se.size()),
         s.out);
  return s;
}

TEST(Sumstt, MomentsAndPoints) {
  struct Case {
    const char* what;
    std::vector<double> x;
    double pct, mean, sd, skew, kurt, lower, upper;
  } cases[] = {
      {"two values", {1, 3}, 5.0, 2, std::sqrt(2.0), 0, -2, 1.2, 2.8},
      {"constant", {4, 4, 4}, 5.0, 4, 0, 0, -3, 4, 4},
      // 1..100: D = 5, B = 0 -> x(6), x(95); SD sqrt(841.6667); G2 by the
      // uniform-sum formula -1.2 (n^2 + 1)/(n^2 - 1) = -1.20024.
      {"1..100", {}, 5.0, 50.5, std::sqrt(841.6666666666666), 0, -1.2 * 10001.0 / 9999.0, 6, 95},
      // CI 95: pct 2.5, D = 2, B = .5: .5 x(3) + .5 x(4) and .5 x(98) + .5 x(97).
      {"1..100 at 2.5%", {}, 2.5, 50.5, std::sqrt(841.6666666666666), 0, -1.2 * 10001.0 / 9999.0, 3.5, 97.5},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.x.empty())
      for (int i = 1; i <= 100; ++i) c.x.push_back(i);
    const Summary s = summarise(c.x, 1, 1, 0, c.pct);
    EXPECT_NEAR(s.mean[0], c.mean, 1e-12);
    EXPECT_NEAR(s.sd[0], c.sd, 1e-10);
    EXPECT_NEAR(s.skew[0], c.skew, 1e-12);
    EXPECT_NEAR(s.kurt[0], c.kurt, 1e-10);
    EXPECT_NEAR(s.lower[0], c.lower, 1e-12);
    EXPECT_NEAR(s.upper[0], c.upper, 1e-12);
  }
}

TEST(Sumstt, TailProbabilitiesAndMarkers) {
  // Column 1, a tail probability: .01, .2, .5 -> COUNT 2 above .05; a -1
  // is not applicable.
  Summary t = summarise({0.01, 0.2, -1, 0.5}, 1, 21, 21);
  EXPECT_EQ(t.COUNT[0], 2);
  EXPECT_EQ(t.N[0], 3);
  EXPECT_NEAR(t.mean[0], 0.71 / 3, 1e-15);
  // All -1: no value, dropped from the numbered statistics.
  Summary none = summarise({-1, -1, -1}, 2, 21, 21);
  EXPECT_EQ(none.N[1], 0);
  EXPECT_EQ(none.present[1], 0);
  EXPECT_EQ(none.kurt[1], -3.0);
  EXPECT_EQ(none.present[0], 1);
  // Column 21, another statistic: -9 is not applicable, -20 is a value
  // below the marker: points over {-20, 5}: .9(-20) + .1(5), .9(5) + .1(-20).
  Summary aic = summarise({-20, -9, 5}, 21, 21, 21);
  EXPECT_EQ(aic.N[20], 2);
  EXPECT_NEAR(aic.mean[20], -7.5, 1e-15);
  EXPECT_NEAR(aic.lower[20], -17.5, 1e-12);
  EXPECT_NEAR(aic.upper[20], 2.5, 1e-12);
  // A standard-error column drops its -9; an estimate column keeps it.
  Summary se = summarise({-9, 1, 3}, 2, 3, 0, 5.0, {{2, 3}});
  EXPECT_NEAR(se.mean[1], 2.0, 1e-15);
  Summary est = summarise({-9, 1, 3}, 1, 3, 0, 5.0, {{2, 3}});
  EXPECT_NEAR(est.mean[0], -5.0 / 3.0, 1e-15);
}

}  // namespace
}  // namespace zav
