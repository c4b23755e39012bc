// The asymptotic covariance matrix of the saturated moments for the
// two-stage method (CORREC2, TSINFO), on cases laid down by hand.
//
// References: for complete data, the inverse of the normal-theory
// information of the sample moments is Gamma = s_ik s_jl + s_il s_jk
// between covariances, S between means and 0 between the two (Browne
// 1974); the sandwich of complete data is the distribution-free Gamma,
// m_ijkl - s_ij s_kl, the third central moments m_ijk between a mean and a
// covariance and S between means, all of divisor N (Browne 1984; the
// moments computed in the test from their definitions). For incomplete
// data the observed information is the negative Hessian per case of the
// observed-data log-likelihood, taken here by Richardson-extrapolated
// second differences of that likelihood, written out in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datain/numeric_field.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

// Cases in pattern order: `rows` of h values (NaN for missing), with the
// patterns' bit words and ends given.
struct Cases : ListingRun {
  std::vector<double> data;
  std::vector<std::int32_t> bits, ends;
  IncompleteData d;
  Cases(const std::vector<std::vector<double>>& rows, std::vector<std::int32_t> pattern_bits,
        std::vector<std::int32_t> pattern_ends)
      : bits(std::move(pattern_bits)), ends(std::move(pattern_ends)) {
    const int n = static_cast<int>(rows.size()), h = static_cast<int>(rows[0].size());
    data.assign(static_cast<std::size_t>(n) * h, 0.0);
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < h; ++j) data[static_cast<std::size_t>(j) * n + r] = rows[r][j];
    d.cases = data.data();
    d.ld = n;
    d.patterns = MissingPatterns{bits.data(), 1, ends.data(), static_cast<int>(ends.size()), h, 0};
    d.complete_cases = ends[0];
    d.weight_total = n;
  }
};

const std::vector<std::vector<double>> kComplete = {{1.0, 2.0, 0.5}, {2.0, 1.0, 1.5}, {4.0, 5.0, -1.0},
                                                    {3.0, 3.5, 2.0}, {0.5, 1.0, 0.0}, {5.0, 4.0, 3.0},
                                                    {2.5, 0.5, 1.0}, {6.0, 7.0, -0.5}};

// Means, covariances (packed, divisor N), and the central moments of
// orders 3 and 4 of `rows`.
struct Moments {
  int h, n;
  std::vector<double> mean, cov;
  const std::vector<std::vector<double>>& rows;
  explicit Moments(const std::vector<std::vector<double>>& x)
      : h(static_cast<int>(x[0].size())), n(static_cast<int>(x.size())), rows(x) {
    mean.assign(h, 0.0);
    for (const auto& r : x)
      for (int j = 0; j < h; ++j) mean[j] += r[j] / n;
    cov.assign(static_cast<std::size_t>(h) * (h + 1) / 2, 0.0);
    for (int i = 1; i <= h; ++i)
      for (int j = 1; j <= i; ++j) cov[packed_place(i, j)] = central({i, j});
  }
  double central(const std::vector<int>& v) const {
    double s = 0.0;
    for (const auto& r : rows) {
      double t = 1.0;
      for (int k : v) t *= r[k - 1] - mean[k - 1];
      s += t;
    }
    return s / n;
  }
  double s(int i, int j) const { return cov[packed_place(i, j)]; }
};

// The model variables' parameters in TSINFO's order: (i, j) pairs of
// covariance elements, then means as (i, 0).
std::vector<std::pair<int, int>> parameters(int p, bool moment) {
  std::vector<std::pair<int, int>> out;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) out.push_back({i, j});
  if (moment)
    for (int i = 1; i <= p; ++i) out.push_back({i, 0});
  return out;
}

double result_at(const std::vector<double>& r, int a, int b) { return r[packed_place(a + 1, b + 1)]; }

// A row of the tables of complete-data cases: the model variables of the
// three (the rest auxiliary), the means as parameters, SE=.
struct Case {
  const char* name;
  int p;
  bool moment;
  int iseopt;
};

TEST(Tsinfo, CompleteDataGiveTheNormalTheoryGamma) {
  const Moments mo(kComplete);
  const Case table[] = {
      {"covariances", 3, false, 1},           {"means and covariances", 3, true, 1},
      {"an auxiliary variable", 2, false, 1}, {"an auxiliary variable under MOMENT", 2, true, 1},
      {"observed information", 3, true, 2},   {"observed information with an auxiliary variable", 2, true, 2},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    Cases t(kComplete, {7}, {8});
    t.run.SPECIFICATIONS.ISEOPT = c.iseopt;
    const TwoStageModel m{3, c.p, c.moment, mo.mean.data(), mo.cov.data()};
    std::vector<double> r;
    long long room = 1000000;
    ASSERT_TRUE(TSINFO(t.run, t.d, m, r, room));
    const auto par = parameters(c.p, c.moment);
    ASSERT_EQ(r.size(), par.size() * (par.size() + 1) / 2);
    for (std::size_t a = 0; a < par.size(); ++a)
      for (std::size_t b = 0; b <= a; ++b) {
        const auto [i, j] = par[a];
        const auto [k, l] = par[b];
        double expected = 0.0;
        if (j > 0 && l > 0) expected = mo.s(i, k) * mo.s(j, l) + mo.s(i, l) * mo.s(j, k);
        if (j == 0 && l == 0) expected = mo.s(i, k);
        EXPECT_NEAR(result_at(r, static_cast<int>(a), static_cast<int>(b)), expected, 1e-10) << a << "," << b;
      }
  }
}

TEST(Tsinfo, RobustModeGivesTheDistributionFreeGamma) {
  const Moments mo(kComplete);
  const Case table[] = {{"covariances", 3, false, 1},
                        {"means and covariances", 3, true, 1},
                        {"an auxiliary variable under MOMENT", 2, true, 1}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    Cases t(kComplete, {7}, {8});
    t.run.SPECIFICATIONS.JROBST = 1;
    const TwoStageModel m{3, c.p, c.moment, mo.mean.data(), mo.cov.data()};
    std::vector<double> r;
    long long room = 1000000;
    ASSERT_TRUE(TSINFO(t.run, t.d, m, r, room));
    const auto par = parameters(c.p, c.moment);
    for (std::size_t a = 0; a < par.size(); ++a)
      for (std::size_t b = 0; b <= a; ++b) {
        const auto [i, j] = par[a];
        const auto [k, l] = par[b];
        double expected;
        if (j > 0 && l > 0)
          expected = mo.central({i, j, k, l}) - mo.s(i, j) * mo.s(k, l);
        else if (j == 0 && l == 0)
          expected = mo.s(i, k);
        else
          expected = j == 0 ? mo.central({i, k, l}) : mo.central({k, i, j});
        EXPECT_NEAR(result_at(r, static_cast<int>(a), static_cast<int>(b)), expected, 1e-9) << a << "," << b;
      }
  }
}

// em2: V1 = 1..10, V2 = 3 2 5 4 6 8 in cases 1-6, missing in 7-10; the ML
// estimates of the monotone pattern (see em_expectation_test.cpp).
const double M = MissingDataMark;
const std::vector<std::vector<double>> kEm2 = {{1, 3}, {2, 2}, {3, 5}, {4, 4}, {5, 6},
                                               {6, 8}, {7, M}, {8, M}, {9, M}, {10, M}};
const double kMu[2] = {5.5, 706.0 / 105};
const double kCov[3] = {8.25, 297.0 / 35, 105083.0 / 11025};

// The observed-data log-likelihood of em2 at theta = (s11, s21, s22[, mu1,
// mu2]).
double em2_loglik(const std::vector<double>& th) {
  const double s11 = th[0], s21 = th[1], s22 = th[2];
  const double m1 = th.size() > 3 ? th[3] : kMu[0], m2 = th.size() > 3 ? th[4] : kMu[1];
  const double det = s11 * s22 - s21 * s21;
  double l = 0.0;
  for (const auto& x : kEm2) {
    const double e1 = x[0] - m1;
    if (x[1] >= M) {
      l += -0.5 * std::log(s11) - 0.5 * e1 * e1 / s11;
    } else {
      const double e2 = x[1] - m2;
      l += -0.5 * std::log(det) - 0.5 * (s22 * e1 * e1 - 2 * s21 * e1 * e2 + s11 * e2 * e2) / det;
    }
  }
  return l;
}

TEST(Tsinfo, ObservedInformationOfIncompleteDataIsTheNegativeHessianPerCase) {
  for (const bool moment : {false, true}) {
    SCOPED_TRACE(moment ? "means and covariances" : "covariances");
    Cases t(kEm2, {3, 1}, {6, 10});
    t.run.SPECIFICATIONS.ISEOPT = 2;
    const TwoStageModel m{2, 2, moment, kMu, kCov};
    std::vector<double> r;
    long long room = 1000000;
    ASSERT_TRUE(TSINFO(t.run, t.d, m, r, room));
    std::vector<double> th = {kCov[0], kCov[1], kCov[2]};
    if (moment) th.insert(th.end(), {kMu[0], kMu[1]});
    const int n = static_cast<int>(th.size());
    // -d2 l / N by second differences at h and 2h, extrapolated.
    std::vector<double> H(static_cast<std::size_t>(n) * (n + 1) / 2);
    auto second = [&](int a, int b, double h) {
      auto f = [&](double da, double db) {
        std::vector<double> x = th;
        x[a] += da;
        x[b] += db;
        return em2_loglik(x);
      };
      return (f(h, h) - f(h, -h) - f(-h, h) + f(-h, -h)) / (4 * h * h);
    };
    for (int a = 0; a < n; ++a)
      for (int b = 0; b <= a; ++b)
        H[packed_place(a + 1, b + 1)] = -(4 * second(a, b, 1e-3) - second(a, b, 2e-3)) / 3 / 10.0;
    std::vector<int> ipv(n);
    std::vector<double> w1(n), w2(n);
    double logdet = 0, det = 0;
    int code = 0;
    INVSYM(t.run, n, H.data(), {ipv.data(), w1.data(), w2.data()}, 0.0f, -1, "TEST    ", logdet, det, code);
    ASSERT_EQ(code, 0);
    for (int a = 0; a < n; ++a)
      for (int b = 0; b <= a; ++b) {
        // Relative to the scale of the row and column (an element that
        // vanishes at the estimates is compared with the diagonal's size).
        const double want = H[packed_place(a + 1, b + 1)];
        const double scale = std::sqrt(H[packed_place(a + 1, a + 1)] * H[packed_place(b + 1, b + 1)]);
        EXPECT_NEAR(result_at(r, a, b), want, 1e-6 * scale) << a << "," << b;
      }
  }
}

TEST(Tsinfo, ShortWorkAreaAsksForTheIntegerWords) {
  // h = p = 2 without means: P = 3, u = 6, v = 3, two case-record columns
  // (G = 1): 6 + 9 + 4 + 3 + 16 + 6 + 2 + 1 = 47 slots. With 7 free, 40
  // slots, 80 integer words, are short.
  const Moments mo(kComplete);
  Cases t({{1, 2}, {2, 1}, {4, 5}}, {3}, {3});
  const TwoStageModel m{2, 2, false, mo.mean.data(), mo.cov.data()};
  std::vector<double> r;
  long long room = 7;
  EXPECT_FALSE(TSINFO(t.run, t.d, m, r, room));
  EXPECT_EQ(room, -1);
  const auto out = t.lines();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), " *** ERROR *** AT LEAST     80 MORE INTEGER WORDS OF MEMORY ARE NEEDED.");
  room = 47;
  const double cov[3] = {2.0, 0.5, 1.0}, mean[2] = {0, 0};
  const TwoStageModel ok{2, 2, false, mean, cov};
  EXPECT_TRUE(TSINFO(t.run, t.d, ok, r, room));
}

TEST(Tsinfo, SingularPatternMatrixStopsTheMethod) {
  // V2 = 2 V1: the complete pattern's matrix is singular.
  Cases t({{1, 2}, {2, 4}, {3, 6}, {4, 8}}, {3}, {4});
  const double cov[3] = {1.25, 2.5, 5.0}, mean[2] = {2.5, 5.0};
  const TwoStageModel m{2, 2, false, mean, cov};
  std::vector<double> r;
  long long room = 1000000;
  EXPECT_FALSE(TSINFO(t.run, t.d, m, r, room));
  EXPECT_EQ(t.run.NERR, 1);
  const auto out = t.lines();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[out.size() - 2], " *** ERROR *** TWO-STAGE METHOD CANNOT BE USED, BECAUSE");
  EXPECT_EQ(out.back(), std::string(14, ' ') + "OF A SINGULAR MATRIX.");
}

// AUXCOV on four cases of two model variables and one auxiliary variable
// (columns x1 = 1 2 3 4, x2 = 2 1 4 3, x3 = 1 3 2 6; means 2.5, 2.5, 3). By
// hand, the deviations -1.5 -.5 .5 1.5 / -.5 -1.5 1.5 .5 / -2 0 -1 3 give
// (x3, x1) 7/3, (x3, x2) 1/3, (x3, x3) 14/3 over N - 1 = 3; with the
// weights 1 2 0 1 (case 3 left out, total 4) 7.5/3, 2.5/3 and 13/3. The
// augmented matrix holds the constant at row 3 and the auxiliary row 4,
// whose element (4, 3) is the auxiliary mean.
TEST(Auxcov, AuxiliaryRowsAreTheCovariancesWithTheModelVariables) {
  const struct {
    bool weighted, augmented;
    int mode;
    std::vector<double> row;  // the auxiliary row; empty: nothing changes
  } cases[] = {
      {false, false, kMissingTS, {7.0 / 3, 1.0 / 3, 14.0 / 3}},
      {false, true, kMissingTS, {7.0 / 3, 1.0 / 3, 3.0, 14.0 / 3}},
      {true, false, kMissingTS, {7.5 / 3, 2.5 / 3, 13.0 / 3}},
      {false, false, kMissingML, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.weighted) + std::to_string(c.augmented) + std::to_string(c.mode));
    test::ListingRun t;
    t.run.SPECIFICATIONS.MissingMode = c.mode;
    t.run.BWVARS.NAUX = 1;
    t.run.BWVARS.NVOBS = 2;
    t.run.BWVARS.NCASEV = c.weighted ? 4 : 3;
    const std::vector<double> data = {1, 2, 3, 4, 2, 1, 4, 3, 1, 3, 2, 6, 1, 2, 0, 1};
    const std::vector<double> means = {2.5, 2.5, 3.0};
    const int n = c.augmented ? 3 : 2, order = n + 1;
    std::vector<double> moments(static_cast<std::size_t>(order) * (order + 1) / 2, -7.0);
    AUXCOV(t.run, data.data(), 4, 4, n, means.data(), moments.data());
    for (int i = 1; i <= order; ++i)
      for (int j = 1; j <= i; ++j) {
        const double expected = i == order && !c.row.empty() ? c.row[static_cast<std::size_t>(j - 1)] : -7.0;
        EXPECT_NEAR(moments[packed_place(i, j)], expected, 1e-14) << i << "," << j;
      }
  }
}

}  // namespace
}  // namespace zav
