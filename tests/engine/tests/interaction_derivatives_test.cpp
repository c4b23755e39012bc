// The derivatives of the latent interaction moments against central finite
// differences of the moments themselves (SIG246, INTPH2 with VLP, INTPH3),
// and DSIG246 against the pairings worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/run.h"
#include "product_model.h"
#include "tests/interactions.h"

namespace zav {
namespace {

// Independent variables V999, F1, F3, D7 with D7 the product of F1 and F3
// (F7 = *V999 + D7, the only dependent variable); phi11 = 1.5 (code 1),
// phi33 = 2 (code 2), phi13 = 0.5 (code 3), D7's variance code 4 (implied)
// and, when `disturbance_covariance`, Cov(D7, F1) = 0.2 free as code 5.
struct Model {
  zav::Run run;
  std::vector<std::int32_t> isp = {-1, 0, 1, 0, 3, 2, 0, 0, 0, 4};
  std::vector<std::int32_t> isg = {1, 0, 0, -1};
  std::vector<std::int32_t> records = {1, 2, 3, -1};
  std::vector<std::int32_t> pairs = {0, 0, 2, 0, 3, 0, 2, 3};
  std::vector<double> phir = {1.5, 2.0, 0.5, 0.0, 0.2};
  std::vector<double> phir1 = {0.0};
  int nphi = 4;
  explicit Model(bool disturbance_covariance) {
    product_group(run.BWVARS, 0, 1, 0, 1);
    if (disturbance_covariance) {
      isp[7] = 5;  // (4,2)
      nphi = 5;
    }
  }
  // The covariances (by VLP after INTPH2) and PHI3 (INTPH3, INTPH3C) at phir.
  void moments(std::vector<double>& p, std::vector<double>& cov, std::vector<double>& phi3,
               std::vector<double>& mu) {
    mu.assign(4, 0.0);
    phi3.assign(64, 0.0);
    cov.assign(16, 0.0);
    INTPH2(run, pairs.data(), isp.data(), p.data(), phir1.data(), mu.data());
    for (int a = 1; a <= 4; ++a)
      for (int c = 1; c <= 4; ++c)
        cov[(a - 1) + 4 * (c - 1)] = VLP(run, a, c, isp.data(), p.data(), phir1.data());
    INTPH3(run, pairs.data(), isp.data(), p.data(), phir1.data(), mu.data(), phi3.data());
    INTPH3C(run, records.data(), 1, isg.data(), isp.data(), p.data(), phi3.data());
  }
  // DMU, DPHI and DPHI3 at phir, with the moments they start from.
  void derivatives(std::vector<double>& mu, std::vector<double>& phi3, std::vector<double>& dphi,
                   std::vector<double>& dphi3) {
    std::vector<double> cov, dmu(4 * static_cast<std::size_t>(nphi));
    moments(phir, cov, phi3, mu);
    dphi.assign(16 * static_cast<std::size_t>(nphi), 0.0);
    dphi3.assign(64 * static_cast<std::size_t>(nphi), 0.0);
    INTDMU(run, pairs.data(), isp.data(), nphi, dmu.data());
    INTDPH2(run, records.data(), 1, pairs.data(), isp.data(), isg.data(), phir.data(), phir1.data(),
            mu.data(), dmu.data(), nphi, dphi.data());
    INTDPH3(run, records.data(), 1, pairs.data(), isp.data(), isg.data(), phir.data(), phir1.data(),
            mu.data(), dmu.data(), dphi.data(), nphi, dphi3.data());
  }
};

TEST(InteractionDerivatives, NormalMomentDerivatives) {
  Model m(false);
  zav::Run& run = m.run;
  const double* p = m.phir.data();
  // Fourth order (F1, F1, F3, F3): 3 phi11 phi33 ... written out:
  // E = phi11 phi33 + 2 phi13^2; d/dphi13 = 4 phi13 = 2, d/dphi11 = phi33.
  const int l4[4] = {2, 2, 3, 3};
  EXPECT_DOUBLE_EQ(DSIG246(run, 4, l4, 2, 3, m.isp.data(), p, m.phir1.data()), 2.0);
  EXPECT_DOUBLE_EQ(DSIG246(run, 4, l4, 2, 2, m.isp.data(), p, m.phir1.data()), 2.0);
  EXPECT_DOUBLE_EQ(DSIG246(run, 4, l4, 1, 2, m.isp.data(), p, m.phir1.data()), 0.0);
  const int l2[2] = {2, 3};
  EXPECT_EQ(DSIG246(run, 2, l2, 2, 3, m.isp.data(), p, m.phir1.data()), 1.0);
  EXPECT_EQ(DSIG246(run, 2, l2, 2, 2, m.isp.data(), p, m.phir1.data()), 0.0);
  EXPECT_EQ(DSIG246(run, 3, l2, 2, 3, m.isp.data(), p, m.phir1.data()), 0.0);
  // Sixth order: central differences of SIG246 in each of the three codes.
  const int l6[6] = {2, 2, 2, 3, 3, 3};
  const int codes[3][2] = {{2, 2}, {3, 3}, {2, 3}};
  for (int c = 0; c < 3; ++c) {
    std::vector<double> up = m.phir, down = m.phir;
    const double h = 1e-5;
    up[c == 0 ? 0 : (c == 1 ? 1 : 2)] += h;
    down[c == 0 ? 0 : (c == 1 ? 1 : 2)] -= h;
    const double fd = (SIG246(run, 6, l6, m.isp.data(), up.data(), m.phir1.data()) -
                       SIG246(run, 6, l6, m.isp.data(), down.data(), m.phir1.data())) /
                      (2 * h);
    EXPECT_NEAR(DSIG246(run, 6, l6, codes[c][0], codes[c][1], m.isp.data(), p, m.phir1.data()), fd,
                1e-7 * std::max(1.0, std::fabs(fd)))
        << c;
  }
  // PRTITN walks the matching position pairs in order and ends at 0.
  int rest[4], state = 0;
  const int l[4] = {2, 3, 3, 4};
  ASSERT_TRUE(PRTITN(4, l, 3, 3, rest, state));
  EXPECT_EQ(rest[0], 2);
  EXPECT_EQ(rest[1], 4);
  EXPECT_FALSE(PRTITN(4, l, 3, 3, rest, state));
  EXPECT_EQ(state, 0);
  state = 0;
  int found = 0;
  while (PRTITN(4, l, 2, 3, rest, state)) ++found;
  EXPECT_EQ(found, 2);
}

// DPHI and DPHI3 equal central differences of the covariances and third
// moments in every free code, at every entry.
TEST(InteractionDerivatives, CovarianceAndThirdMomentDerivatives) {
  Model m(false);
  std::vector<double> mu, phi3, dphi, dphi3;
  m.derivatives(mu, phi3, dphi, dphi3);
  int nonzero = 0;
  for (int g = 1; g <= 4; ++g) {
    const double h = 1e-5;
    std::vector<double> up = m.phir, down = m.phir, cu, cd, tu, td, mu2;
    up[g - 1] += h;
    down[g - 1] -= h;
    m.moments(up, cu, tu, mu2);
    m.moments(down, cd, td, mu2);
    for (int k = 0; k < 16; ++k) {
      const double fd = (cu[k] - cd[k]) / (2 * h);
      EXPECT_NEAR(dphi[k + 16 * (g - 1)], fd, 1e-7) << "code " << g << " entry " << k;
    }
    for (int k = 0; k < 64; ++k) {
      const double fd = (tu[k] - td[k]) / (2 * h);
      EXPECT_NEAR(dphi3[k + 64 * (g - 1)], fd, 1e-7) << "code " << g << " entry " << k;
      if (dphi3[k + 64 * (g - 1)] != 0.0) ++nonzero;
    }
  }
  EXPECT_GT(nonzero, 0);
  // By hand: d Var(D7) / d phi13 = 2 phi13 = 1, d PHI3(D7,D7,D7) / d phi13 =
  // 6 phi11 phi33 + 6 phi13^2 = 19.5.
  EXPECT_NEAR(dphi[15 + 16 * 2], 1.0, 1e-12);
  EXPECT_NEAR(dphi3[63 + 64 * 2], 19.5, 1e-12);
}

// A free covariance of the product's disturbance D7 with F1 (code 5) is a
// parameter of its own: 1 in DPHI at (D7, F1) and (F1, D7), and 1 in DPHI3
// at the six orderings of (F1, F1, F3).
TEST(InteractionDerivatives, DisturbanceCovariance) {
  Model m(true);
  std::vector<double> mu, phi3, dphi, dphi3;
  m.derivatives(mu, phi3, dphi, dphi3);
  for (int a = 1; a <= 4; ++a)
    for (int c = 1; c <= 4; ++c) {
      const bool pair = (a == 4 && c == 2) || (a == 2 && c == 4);
      EXPECT_EQ(dphi[(a - 1) + 4 * (c - 1) + 16 * 4], pair ? 1.0 : 0.0) << a << c;
    }
  auto at = [&](int a, int c, int e) { return dphi3[(a - 1) + 4 * ((c - 1) + 4 * (e - 1)) + 64 * 4]; };
  for (const auto& t : {std::vector<int>{2, 2, 3}, {2, 3, 2}, {3, 2, 2}})
    EXPECT_EQ(at(t[0], t[1], t[2]), 1.0);
  // The third moment INTPH3C puts there moves one for one with the code.
  std::vector<double> up = m.phir, c2, t2, mu2;
  up[4] += 0.1;
  m.moments(up, c2, t2, mu2);
  EXPECT_NEAR(t2[1 + 4 * (1 + 4 * 2)] - phi3[1 + 4 * (1 + 4 * 2)], 0.1, 1e-12);
}

// The product variance's column (code 4) moves onto phi11, phi33 and phi13
// by d(phi11 phi33 + phi13^2) = (phi33, phi11, 2 phi13) = (2, 1.5, 1).
TEST(InteractionDerivatives, ProductColumnMovesOntoItsBase) {
  Model m(false);
  std::vector<double> mu, phi3, dphi, dphi3;
  m.derivatives(mu, phi3, dphi, dphi3);
  // Three rows, leading dimension 4 (the fourth row is outside and stays).
  std::vector<double> delta = {1, 0, 2, 9, 0, 1, 0, 9, 3, 0, 0, 9, 0.5, 0, -2, 9};
  INTDRV1(m.run, m.pairs.data(), m.isp.data(), dphi.data(), 4, delta.data(), 3, 4);
  const std::vector<double> expected = {1 + 0.5 * 2, 0, 2 - 2 * 2,   9, 0 + 0.5 * 1.5, 1,
                                        0 - 2 * 1.5, 9, 3 + 0.5 * 1, 0, 0 - 2 * 1,     9,
                                        0,           0, 0,           9};
  for (std::size_t k = 0; k < delta.size(); ++k) EXPECT_NEAR(delta[k], expected[k], 1e-12) << k;
}

// The tied pairs of a second group whose parameters follow three of the
// first: (1,2) belongs to the first group, (4,6) and (5,7) are its columns
// (1,3) and (2,4), and (8,9) lies beyond its four parameters, so the walk
// ends there (the later (6,7) would have averaged columns 3 and 4).
TEST(InteractionDerivatives, TiedColumns) {
  const std::vector<std::int32_t> tied = {1, 2, 4, 6, 5, 7, 8, 9, 6, 7};
  const std::vector<double> start = {1, 2, 3, 4, 5, 6, 7, 8};  // two rows, four columns
  struct Case {
    int mode;
    std::vector<double> expected;
  } cases[] = {
      {0, {3, 4, 5, 6, 3, 4, 5, 6}},    // mode 0: the mean in both columns
      {1, {6, 8, 10, 12, 0, 0, 0, 0}},  // mode 1: the second folded into the first
  };
  for (const Case& c : cases) {
    std::vector<double> delta = start;
    if (c.mode == 0)
      INTDRV2(tied.data(), 5, 3, 4, delta.data(), 2, 2);
    else
      INTDRV3(tied.data(), 5, 3, 4, delta.data(), 2, 2);
    EXPECT_EQ(delta, c.expected) << c.mode;
  }
}

}  // namespace
}  // namespace zav
