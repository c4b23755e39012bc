// The reduced-gradient elimination of linear equality constraints: PVTREC's
// pivoting on small cases worked by hand, and XPNDH's expansion against the
// product T P T' written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "estimation_fixture.h"

namespace zav::test {
namespace {

// x1 - x2 = 0 with n = 3: the first largest coefficient in column order is
// x1's, so x1 is dependent: PERM (2, 3, 1), K = (1, 0, 0), x1 = x2.
TEST(ReducedGradient, OneConstraintOnThreeParameters) {
  ListingRun lr;
  const float C[3] = {1.0f, -1.0f, 0.0f}, CC[1] = {0.0f};
  ReducedSpace x;
  ASSERT_TRUE(PVTREC(lr.run, C, CC, 1, 3, 1.0e-6f, x));
  EXPECT_EQ(x.perm, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(x.K, (std::vector<double>{1.0, 0.0, 0.0}));
  const double reduced[2] = {0.7, -2.0};
  double natural[3] = {0, 0, 0};
  XPNDCE(x, reduced, natural);
  EXPECT_EQ(natural[0], 0.7);
  EXPECT_EQ(natural[1], 0.7);
  EXPECT_EQ(natural[2], -2.0);
}

// Two identical constraints leave no second pivot: ERROR 4.
TEST(ReducedGradient, DependentConstraintsFail) {
  ListingRun lr;
  const float C[6] = {1.0f, -1.0f, 0.0f, 2.0f, -2.0f, 0.0f}, CC[2] = {0.0f, 0.0f};
  ReducedSpace x;
  EXPECT_FALSE(PVTREC(lr.run, C, CC, 2, 3, 1.0e-6f, x));
  const auto lines = lr.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      " *** ERROR *** REDUCED GRADIENT METHOD CANNOT BE USED DUE TO TOLERANCE PROBLEMS."),
            lines.end());
}

// x1 + 2 x3 = 4 and x2 - x3 = 1 over four parameters: the dependent values
// satisfy both constraints; XPNDH's matrix is T P T' in the natural order,
// the variance of a dependent parameter k' P k for its row k of K.
TEST(ReducedGradient, ExpansionOfEstimatesAndCovariance) {
  ListingRun lr;
  const float C[8] = {1.0f, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f}, CC[2] = {4.0f, 1.0f};
  ReducedSpace x;
  ASSERT_TRUE(PVTREC(lr.run, C, CC, 2, 4, 1.0e-6f, x));
  ASSERT_EQ(x.r, 2);
  const double reduced[2] = {0.3, 1.7};
  double v[4] = {0, 0, 0, 0};
  XPNDCE(x, reduced, v);
  EXPECT_NEAR(v[0] + 2.0 * v[2], 4.0, 1e-12);
  EXPECT_NEAR(v[1] - v[2], 1.0, 1e-12);
  // P (packed order 2) and its expansion.
  std::vector<double> M = {2.0, 0.5, 1.5, 0, 0, 0, 0, 0, 0, 0};
  const double P[2][2] = {{2.0, 0.5}, {0.5, 1.5}};
  XPNDH(x, M.data());
  // T rows in the reduced order: I for the independent, K for the dependent.
  auto Trow = [&](int a, double t[2]) {
    if (a < 2) {
      t[0] = a == 0 ? 1.0 : 0.0;
      t[1] = a == 1 ? 1.0 : 0.0;
    } else {
      t[0] = x.K[static_cast<std::size_t>(a - 2)];
      t[1] = x.K[static_cast<std::size_t>(2 + a - 2)];
    }
  };
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b <= a; ++b) {
      double ta[2], tb[2];
      Trow(a, ta);
      Trow(b, tb);
      double want = 0.0;
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) want += ta[i] * P[i][j] * tb[j];
      int na = x.perm[static_cast<std::size_t>(a)], nb = x.perm[static_cast<std::size_t>(b)];
      if (na < nb) std::swap(na, nb);
      EXPECT_NEAR(M[static_cast<std::size_t>(na * (na - 1) / 2 + nb - 1)], want, 1e-12) << a << " " << b;
    }
}

// REDUCEM: the reduced information and gradient of F(x_i, K x_i - c) are
// H_ii + H_id K + K' H_di + K' H_dd K and g_i + K' g_d.
TEST(ReducedGradient, ReducedInformationAndGradient) {
  ListingRun lr;
  const float C[3] = {1.0f, -1.0f, 0.0f}, CC[1] = {0.0f};
  ReducedSpace x;
  ASSERT_TRUE(PVTREC(lr.run, C, CC, 1, 3, 1.0e-6f, x));
  // Natural H (packed order 3) and g; x1 = x2, so the reduced parameters
  // are (x2, x3) with d x1 / d x2 = 1.
  std::vector<double> H = {4.0, 1.0, 3.0, 0.5, 0.25, 2.0}, g = {1.0, 2.0, 3.0};
  REDUCEM(x, H.data(), g.data());
  // (x2, x2): h11 + 2 h12 + h22 = 4 + 2 + 3; (x3, x2): h31 + h32; (x3, x3).
  EXPECT_DOUBLE_EQ(H[0], 9.0);
  EXPECT_DOUBLE_EQ(H[1], 0.75);
  EXPECT_DOUBLE_EQ(H[2], 2.0);
  EXPECT_DOUBLE_EQ(g[0], 3.0);
  EXPECT_DOUBLE_EQ(g[1], 3.0);
}

// ORTHCN on constraints of full rank: the basis is orthonormal (U'U = I)
// and keeps every constraint (C'U = 0); both identities are exact up to
// rounding whatever the basis chosen.
TEST(ReducedGradient, ComplementOfTheConstraints) {
  struct Case {
    int n, q;
    std::vector<float> C;  // n x q, column-major
  };
  const Case cases[] = {
      {3, 1, {1.0f, -1.0f, 0.0f}},
      {5, 2, {1.0f, 0.0f, 2.0f, 0.0f, -1.0f, 0.0f, 1.0f, -1.0f, 3.0f, 0.0f}},
      {4, 3, {1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 0.0f, 0.5f, 0.0f, 0.0f, -0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n * 10 + c.q);
    ListingRun lr;
    std::vector<double> U(static_cast<std::size_t>(c.n) * c.n, -7.0);
    ASSERT_EQ(ORTHCN(lr.run, c.n, c.q, c.C.data(), U.data(), 1.0e-6f), 0);
    const int r = c.n - c.q;
    auto u = [&](int i, int j) { return U[static_cast<std::size_t>(j) * c.n + i]; };
    for (int a = 0; a < r; ++a) {
      for (int b = 0; b < r; ++b) {
        double dot = 0.0;
        for (int i = 0; i < c.n; ++i) dot += u(i, a) * u(i, b);
        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-12);
      }
      for (int k = 0; k < c.q; ++k) {
        double dot = 0.0;
        for (int i = 0; i < c.n; ++i)
          dot += static_cast<double>(c.C[static_cast<std::size_t>(k) * c.n + i]) * u(i, a);
        EXPECT_NEAR(dot, 0.0, 1e-12);
      }
    }
    EXPECT_TRUE(lr.lines().empty());
  }
}

// Two equal constraints have rank 1: the last n - q vectors would not span
// the directions that keep them, so ORTHCN fails with NOTE 53; so does a
// second constraint far below the tolerance against the first.
TEST(ReducedGradient, ComplementOfDependentConstraintsFails) {
  const std::vector<float> equal = {1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
  const std::vector<float> tiny = {1.0f, -1.0f, 0.0f, 0.0f, 1.0e-8f, -1.0e-8f};
  for (const std::vector<float>* C : {&equal, &tiny}) {
    ListingRun lr;
    std::vector<double> U(9, 0.0);
    EXPECT_EQ(ORTHCN(lr.run, 3, 2, C->data(), U.data(), 1.0e-6f), 1);
    EXPECT_EQ(lr.lines(),
              (std::vector<std::string>{"", " *** NOTE *** REDUCED-DERIVATIVE STATISTICS CANNOT BE",
                                        "              CALCULATED BECAUSE OF NUMERICAL PROBLEMS."}));
  }
}

// IN2CON reads the last m constraints: first and last parameter with a
// non-zero coefficient (NaN counts), (0, 0) for one coefficient or none,
// and everywhere in the independence pass.
TEST(ReducedGradient, PairsOfTheGeneratedConstraints) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Five parameters, four constraints; the last three are generated.
  const float C[20] = {1, 0, 0, 0,  -1,  // not generated: left alone
                       0, 1, 0, -1, 0,  0, 0, 3, 0, 0, nan, 0, 0, 2, 0};
  std::int32_t pairs[6] = {9, 9, 9, 9, 9, 9};
  IN2CON(5, 4, 3, C, pairs, false);
  EXPECT_EQ(std::vector<std::int32_t>(pairs, pairs + 6), (std::vector<std::int32_t>{2, 4, 0, 0, 1, 4}));
  IN2CON(5, 4, 3, C, pairs, true);
  EXPECT_EQ(std::vector<std::int32_t>(pairs, pairs + 6), (std::vector<std::int32_t>(6, 0)));
  std::int32_t untouched[2] = {5, 5};
  IN2CON(5, 4, 0, C, untouched, false);
  EXPECT_EQ(untouched[0], 5);
}

}  // namespace
}  // namespace zav::test
