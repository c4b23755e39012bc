// INNFIX: which parameters a correlation structure determines, and what
// each mode does with them.
#include "model/correlation_structure_errors.h"

#include "model_fixture.h"

namespace zav {
namespace {

// The D10 model, free: 1 (F1,F1), 2-4 the E variances, 5, 6 the loadings
// of V2 and V3. With `fixed_e3` the variance of E3 is fixed at 0.4, so V3
// has no error parameter.
test::GroupModel d10(bool fixed_e3) {
  test::GroupModel g(3, 0, 0, 1, 3, 0);
  g.phi(1, 1, 1.0).phi(2, 2, 1.0).phi(3, 3, 1.0);
  if (fixed_e3)
    g.phi(4, 4, 0.4, false);
  else
    g.phi(4, 4, 1.0);
  g.gamma(1, 1, 1.0, false).gamma(2, 1, 0.5).gamma(3, 1, 0.5);
  for (int i = 1; i <= 3; ++i) g.gamma(i, 1 + i, 1.0, false);
  return g;
}

struct Slices {
  std::vector<double> x, values, packed;
  std::vector<std::int32_t> status;
  std::vector<float> pmin;
  explicit Slices(int n)
      : x(n, 0.5), values(n, 3.0), packed(n * (n + 1) / 2, 7.0), status(n, 0), pmin(n, 0.0f) {}
};

void innfix(test::ListingRun& lr, test::GroupModel& g, Slices& s, int mode) {
  INNFIX(lr.run, g.isp.data(), g.isg.data(), g.isb.data(), s.x.data(), s.status.data(), s.packed.data(),
         s.values.data(), s.pmin.data(), mode);
}

TEST(CorrelationStructureErrors, EstimationModesMarkTheErrorVariances) {
  test::ListingRun lr;
  test::GroupModel g = d10(false);
  test::CurrentGroup cg(lr.run, g);
  Slices s(6);
  s.x[1] = 0.0;  // E1's variance at its lower bound
  innfix(lr, g, s, 0);
  EXPECT_EQ(s.status, (std::vector<std::int32_t>{0, 21, -20, -20, 0, 0}));
  Slices s1(6);
  innfix(lr, g, s1, 1);
  EXPECT_EQ(s1.status, (std::vector<std::int32_t>{0, -20, -20, -20, 0, 0}));
  // Diagonal positions of parameters 1..6 in the packed matrix: 1, 3, 6,
  // 10, 15, 21; only those of 2, 3, 4 change.
  for (int k = 1; k <= 21; ++k) {
    const bool marked = k == 3 || k == 6 || k == 10;
    EXPECT_EQ(s1.packed[k - 1], marked ? 1.0e-20 : 7.0) << k;
  }
}

TEST(CorrelationStructureErrors, ReportModesAndTheCount) {
  test::ListingRun lr;
  test::GroupModel g = d10(true);
  test::CurrentGroup cg(lr.run, g);
  Slices s(5);
  innfix(lr, g, s, 2);
  EXPECT_EQ(s.values, (std::vector<double>{3.0, -1.0, -1.0, 3.0, 3.0}));
  innfix(lr, g, s, 3);
  EXPECT_EQ(s.values, (std::vector<double>{3.0, 0.0, 0.0, 3.0, 3.0}));
  // V3's error variance and coefficient are fixed: it stays in the count.
  innfix(lr, g, s, 9);
  EXPECT_EQ(s.status[0], 1);
}

TEST(CorrelationStructureErrors, FreeCoefficientAndTheFactorRoute) {
  // V1 = *E1 with E1's variance fixed at 1; V2 = 1 F1 (F1 dependent),
  // F1 = D1 with D1's variance free. Independent: E1 (1), D1 (2).
  test::GroupModel g(2, 1, 0, 0, 1, 1);
  g.phi(1, 1, 1.0, false).phi(2, 2, 0.5);
  g.gamma(1, 1, 0.7).gamma(3, 2, 1.0, false).beta(2, 3, 1.0, false);
  test::ListingRun lr;
  test::CurrentGroup cg(lr.run, g);
  Slices s(2);
  s.x.assign(2, 0.0);  // both at the bound 0: only a variance gets 21
  innfix(lr, g, s, 0);
  EXPECT_EQ(s.status, (std::vector<std::int32_t>{21, -20}));
  innfix(lr, g, s, 9);
  EXPECT_EQ(s.status[0], 0);
}

}  // namespace
}  // namespace zav
