// The moments of a latent interaction model on a fresh Run, against the
// normal moments worked by hand with Isserlis' theorem: for D7 = F1 F3 -
// phi13, Var(D7) = phi11 phi33 + phi13^2, E(D7 F1 F3) = phi11 phi33 +
// 2 phi13^2 - phi13^2, E(D7 F1 F1) = 3 phi11 phi13 - phi13 phi11 and
// E(D7^3) = 6 phi11 phi33 phi13 + 2 phi13^3.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/run.h"
#include "product_model.h"
#include "tests/interactions.h"

namespace zav {
namespace {

// Independent variables V999, F1, F3, D7 (D7 the product of F1 and F3);
// phi11 = 1.5, phi33 = 2, phi13 = 0.5; D7's variance is free code 4.
TEST(InteractionMoments, MeansVariancesAndThirdMoments) {
  zav::Run run;
  product_group(run.BWVARS, 0, 0, 0, 1);
  //                                     (1,1) (2,1) (2,2) (3,1) (3,2) (3,3) (4,1..4)
  const std::vector<std::int32_t> isp = {-1, 0, 1, 0, 3, 2, 0, 0, 0, 4};
  std::vector<double> phir = {1.5, 2.0, 0.5, -7.0};
  const std::vector<double> phir1 = {0.0};
  const std::vector<std::int32_t> pairs = {0, 0, 2, 0, 3, 0, 2, 3};
  std::vector<double> mu(4), phi3(64, -1.0);
  INTPH2(run, pairs.data(), isp.data(), phir.data(), phir1.data(), mu.data());
  EXPECT_EQ(mu, (std::vector<double>{1.0, 0.0, 0.0, 0.5}));
  EXPECT_DOUBLE_EQ(phir[3], 1.5 * 2.0 + 0.25);
  INTPH3(run, pairs.data(), isp.data(), phir.data(), phir1.data(), mu.data(), phi3.data());
  auto at = [&](int i, int j, int k) { return phi3[(i - 1) + 4 * ((j - 1) + 4 * (k - 1))]; };
  struct Case {
    int i, j, k;
    double value;
  } cases[] = {
      {4, 2, 3, 3.25}, {2, 3, 4, 3.25},
      {3, 4, 2, 3.25},                                              // every ordering
      {4, 2, 2, 1.5},  {4, 4, 4, 6 * 1.5 * 2.0 * 0.5 + 2 * 0.125},  // 9.25
      {2, 2, 3, 0.0},                                               // three normal factors
      {1, 2, 3, 0.0},                                               // V999 with two factors
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.i << c.j << c.k);
    EXPECT_NEAR(at(c.i, c.j, c.k), c.value, 1e-12);
  }
  EXPECT_EQ(VLP(run, 1, 1, isp.data(), phir.data(), phir1.data()), 0.0);  // the constant has no variance
  std::vector<double> dmu(4 * 4, -1.0);
  INTDMU(run, pairs.data(), isp.data(), 4, dmu.data());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dmu[i], i == 3 + 4 * 2 ? 1.0 : 0.0) << i;  // D7 on phi13 (code 3)
}

// The model of int.zav with unit loadings, F8 <- F7 = 0.3 and phi13 =
// 0.3 (phi11 = phi33 = 1): E(V2 V4 V5) = 0.3 E(F1 F3 D7) = 0.3 (1 + 2
// 0.09 - 0.09) = 0.327 and E(V1 V2 V5) = 0.3 E(F1 F1 D7) = 0.3 (3 0.3 -
// 0.3) = 0.18, whatever F8's paths on F1 and F3.
TEST(InteractionMoments, ThirdOrderModelMoments) {
  zav::Run run;
  product_group(run.BWVARS, 5, 2, 5, 2);  // V999, F1, F3, E1-E5, D7, D8
  std::vector<std::int32_t> isp(55, 0);
  auto pk = [](int i, int j) { return i * (i - 1) / 2 + j - 1; };
  isp[pk(1, 1)] = -1;
  isp[pk(2, 2)] = -1;
  isp[pk(3, 3)] = -1;
  isp[pk(3, 2)] = 1;  // phi13, free
  for (int e = 4; e <= 8; ++e) isp[pk(e, e)] = -1;
  isp[pk(9, 9)] = 2;
  isp[pk(10, 10)] = 3;
  std::vector<double> phir = {0.3, 0.0, 0.4};
  const std::vector<double> phir1 = {0.0};
  std::vector<std::int32_t> isg(70, 0);
  auto g = [](int dep, int ind) { return (ind - 1) * 7 + (dep - 1); };
  isg[g(6, 1)] = 1;   // F7 on V999
  isg[g(6, 9)] = -1;  // F7 on D7
  std::vector<double> total(70, 0.0);
  for (int v = 1; v <= 4; ++v) {
    total[g(v, v <= 2 ? 2 : 3)] = 1.0;
    total[g(v, 3 + v)] = 1.0;
  }
  total[g(5, 1)] = 0.9;   // the constant
  total[g(5, 2)] = 0.5;   // F1 through F8
  total[g(5, 3)] = 0.4;   // F3 through F8
  total[g(5, 8)] = 1.0;   // E5
  total[g(5, 9)] = 0.3;   // D7 through F7 and F8
  total[g(5, 10)] = 1.0;  // D8
  // F7 = F1 & F3, then the records (V2,V4,V5) and (V1,V2,V5).
  std::vector<std::int32_t> records = {6, 2, 3, -1, 2, 4, 5, 1, 1, 2, 5, 1};
  std::vector<double> values = {1, 1, 0.5, 0, 0.1, 0};
  int count = 3;
  INTCNT(run, count, records.data());
  std::vector<std::int32_t> pairs(20);
  std::vector<double> mu(10), phi3(1000), residuals(2);
  INTSIG3(run, records.data(), 3, values.data(), {isp.data(), isg.data(), phir.data(), phir1.data()},
          total.data(), residuals.data(), pairs.data(), mu.data(), phi3.data());
  EXPECT_NEAR(values[3], 0.3 * 1.09, 1e-12);
  EXPECT_NEAR(values[5], 0.3 * 0.6, 1e-12);
  EXPECT_NEAR(residuals[0], 0.327 - 0.5, 1e-12);
  EXPECT_NEAR(residuals[1], 0.18 - 0.1, 1e-12);
  EXPECT_NEAR(phir[1], 1.0 + 0.09, 1e-12);  // D7's variance, phi11 phi33 + phi13^2
  // INTSIGM: the constant's row of the moments of V1-V5 and V999 holds the
  // total effects of V999 on V1..V5 (0, 0, 0, 0, 0.9); the corner and the
  // covariances stay.
  std::vector<double> sigma(21, 7.0);
  INTSIGM(run, total.data(), sigma.data(), 6);
  const double row[6] = {0, 0, 0, 0, 0.9, 7.0};
  for (int e = 0; e < 6; ++e) EXPECT_EQ(sigma[15 + e], row[e]) << e;
  EXPECT_EQ(sigma[14], 7.0);
  std::vector<double> out(2);
  INTSIGX(run, values.data(), out.data(), 3);
  EXPECT_EQ(out, residuals);
}

}  // namespace
}  // namespace zav
