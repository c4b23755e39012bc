// The derivatives of the latent interaction moments against central finite
// differences of the moments themselves (SIG246, INTPH2 with VLP, INTPH3),
// and DSIG246 against the pairings worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/run.h"
#include "model/code_matrices.h"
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
    INTDPH2(run, records.data(), 1, pairs.data(), {isp.data(), isg.data(), phir.data(), phir1.data()},
            mu.data(), dmu.data(), nphi, dphi.data());
    INTDPH3(run, records.data(), 1, pairs.data(), {isp.data(), isg.data(), phir.data(), phir1.data()},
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

// int.zav's model: V1 = .8 F1 + E1, V2 = F1 + E2, V3 = .9 F3 + E3, V4 = F3
// + E4, V5 = F8 + E5, F7 = D7 (F1 F3), F8 = .5 F1 + .4 F3 + .3 F7 + D8,
// with phi11 = 1.2, phi33 = 1, phi13 = .3 and Var(D8) = .4. Free: Phi
// phi13, Var(D7) (implied), Var(D8); Gamma .8, .9, .5, .4; Beta .3, held
// as -.3 in (I - B). The third-order rows of (V2,V4,V5) and (V1,V2,V5)
// equal central differences of INTSIG3's model moments in every free
// value as held, the total effects (I - B)^-1 Gamma formed again at each.
struct Structural {
  static constexpr int M = 7, N = 10;
  std::vector<std::int32_t> isp = std::vector<std::int32_t>(55, 0), isg = std::vector<std::int32_t>(70, 0),
                            isb = std::vector<std::int32_t>(49, 0);
  std::vector<double> phir = {0.3, 0.0, 0.4}, phir1 = {1.2}, gamr = {0.8, 0.9, 0.5, 0.4}, betr = {-0.3};
  std::vector<std::int32_t> records = {6, 2, 3, -1, 2, 4, 5, 1, 1, 2, 5, 1};
  // Without Beta paths: V5 = .3 D7 + E5 directly (Gamma code 5).
  explicit Structural(bool beta) {
    auto pk = [](int i, int j) { return i * (i - 1) / 2 + j - 1; };
    isp[pk(1, 1)] = -1;
    isp[pk(2, 2)] = -2;
    isp[pk(3, 3)] = -1;
    isp[pk(3, 2)] = 1;
    for (int e = 4; e <= 8; ++e) isp[pk(e, e)] = -1;
    isp[pk(9, 9)] = 2;
    isp[pk(10, 10)] = 3;
    auto g = [](int dep, int ind) { return (ind - 1) * M + (dep - 1); };
    isg[g(1, 2)] = 1;
    isg[g(2, 2)] = -1;
    isg[g(3, 3)] = 2;
    isg[g(4, 3)] = -1;
    for (int v = 1; v <= 5; ++v) isg[g(v, 3 + v)] = -1;
    isg[g(6, 9)] = -1;
    isg[g(7, 2)] = 3;
    isg[g(7, 3)] = 4;
    isg[g(7, 10)] = -1;
    for (int d = 1; d <= M; ++d) isb[(d - 1) * M + (d - 1)] = -1;
    if (!beta) {
      isg[g(5, 9)] = 5;
      gamr.push_back(0.3);
      return;
    }
    isb[(7 - 1) * M + (5 - 1)] = -1;  // V5 on F8, 1
    isb[(6 - 1) * M + (7 - 1)] = 1;   // F8 on F7
  }
  // (I - B) inverse and the total effects at the current values.
  void effects(std::vector<double>& inverse, std::vector<double>& total) const {
    std::vector<double> a(M * M);
    for (int j = 1; j <= M; ++j)
      for (int i = 1; i <= M; ++i) a[(j - 1) * M + (i - 1)] = VALB(i, j, isb.data(), betr.data(), M, nullptr);
    // (I - B) = I - L with L nilpotent here, so its inverse is I + L + L^2 + ...
    std::vector<double> l(M * M), power(M * M, 0.0);
    for (int k = 0; k < M * M; ++k) l[k] = (k % (M + 1) == 0 ? 1.0 : 0.0) - a[k];
    for (int i = 0; i < M; ++i) power[i * M + i] = 1.0;
    inverse = power;
    for (int step = 1; step < M; ++step) {
      std::vector<double> next(M * M, 0.0);
      for (int j = 0; j < M; ++j)
        for (int k = 0; k < M; ++k)
          for (int i = 0; i < M; ++i) next[j * M + i] += power[k * M + i] * l[j * M + k];
      power = next;
      for (int k = 0; k < M * M; ++k) inverse[k] += power[k];
    }
    total.assign(M * N, 0.0);
    for (int i = 1; i <= M; ++i)
      for (int k = 1; k <= N; ++k) {
        double s = 0.0;
        for (int w = 1; w <= M; ++w)
          s += inverse[(w - 1) * M + (i - 1)] * VALG(w, k, isg.data(), gamr.data(), M, nullptr);
        total[(k - 1) * M + (i - 1)] = s;
      }
  }
  std::vector<double> third_moments(zav::Run& run) {
    std::vector<double> inverse, total, values(6, 0.0), residuals(2), mu(N), phi3(N * N * N);
    std::vector<std::int32_t> pairs(2 * N);
    effects(inverse, total);
    std::vector<double> p = phir;
    INTSIG3(run, records.data(), 3, values.data(), {isp.data(), isg.data(), p.data(), phir1.data()},
            total.data(), residuals.data(), pairs.data(), mu.data(), phi3.data());
    return {values[3], values[5]};
  }
};

TEST(InteractionDerivatives, ThirdOrderRowsEqualFiniteDifferences) {
  for (const bool beta : {true, false}) {
    SCOPED_TRACE(beta ? "with Beta" : "without Beta");
    zav::Run run;
    product_group(run.BWVARS, 5, 2, 5, 2);
    run.BWVARS.NFPHI = 3;
    run.BWVARS.NFGAM = beta ? 4 : 5;
    run.BWVARS.NFREE = 8;
    Structural s(beta);
    int count = 3;
    INTCNT(run, count, s.records.data());
    std::vector<double> inverse, total;
    s.effects(inverse, total);
    std::vector<double> delta(2 * 8, -5.0);
    InteractionDerivativeInputs in;
    in.records = s.records.data();
    in.count = 3;
    in.isp = s.isp.data();
    std::vector<double> phir = s.phir;
    in.phir = phir.data();
    in.phir1 = s.phir1.data();
    in.isg = s.isg.data();
    in.isb = s.isb.data();
    in.total = total.data();
    in.inverse = beta ? inverse.data() : nullptr;
    INTDRV(run, in, delta.data(), 2, 0);
    // Every free value as held: Phi 1-3, Gamma 1-4, then Beta 1 or Gamma 5.
    std::vector<double>* held[8] = {&s.phir, &s.phir, &s.phir, &s.gamr,
                                    &s.gamr, &s.gamr, &s.gamr, beta ? &s.betr : &s.gamr};
    const int place[8] = {0, 1, 2, 0, 1, 2, 3, beta ? 0 : 4};
    for (int c = 0; c < 8; ++c) {
      const double h = 1e-5, keep = (*held[c])[place[c]];
      (*held[c])[place[c]] = keep + h;
      const std::vector<double> up = s.third_moments(run);
      (*held[c])[place[c]] = keep - h;
      const std::vector<double> down = s.third_moments(run);
      (*held[c])[place[c]] = keep;
      for (int r = 0; r < 2; ++r) {
        const double fd = (up[r] - down[r]) / (2 * h);
        EXPECT_NEAR(delta[r + 2 * c], fd, 1e-6 * std::max(1.0, std::fabs(fd)))
            << "row " << r << " column " << c + 1;
      }
    }
    EXPECT_NE(delta[0 + 2 * 0], 0.0);  // phi13 moves E(V2 V4 V5)
    EXPECT_NE(delta[0 + 2 * 7], 0.0);  // and so does the path to D7
  }
}

}  // namespace
}  // namespace zav
