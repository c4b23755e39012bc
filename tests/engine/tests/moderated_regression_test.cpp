// The moderated regression on the 24 cases of mod.dat: y = V1 regressed
// on 1, z, x, xz (x = V2, z = V3) with Var(y) = phi1 x^2 + phi2 2x + phi3.
// The reference values come from an independent computation: the
// least-squares closed form with the HC0-HC4 sandwich estimators, and a
// direct maximisation of the normal likelihood with sigma^2 = H phi
// (-2 ln L - n ln 2 pi = 35.9039485 at phi = (0.516199, -0.572216,
// 0.903397)) with its sandwich errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "mod_cases.h"
#include "tests/moderation.h"

namespace zav {
namespace {

struct Design {
  int n = 24;
  std::vector<double> C, H, y, X;  // X: V1, V2, V3 by columns
};

Design mod_design(bool exact) {
  Design d;
  const auto& v1 = testing::kModV1;
  const auto& x = testing::kModV2;
  const auto& z = testing::kModV3;
  for (int c = 0; c < d.n; ++c) {
    // The exact case: y = 1 + 0.5z + 0.8x + 0.3xz without error.
    d.y.push_back(exact ? 1.0 + 0.5 * z[c] + 0.8 * x[c] + 0.3 * x[c] * z[c] : v1[c]);
  }
  for (int c = 0; c < d.n; ++c) d.C.push_back(1.0);
  for (int c = 0; c < d.n; ++c) d.C.push_back(z[c]);
  for (int c = 0; c < d.n; ++c) d.C.push_back(x[c]);
  for (int c = 0; c < d.n; ++c) d.C.push_back(x[c] * z[c]);
  for (int c = 0; c < d.n; ++c) d.H.push_back(x[c] * x[c]);
  for (int c = 0; c < d.n; ++c) d.H.push_back(2.0 * x[c]);
  for (int c = 0; c < d.n; ++c) d.H.push_back(1.0);
  d.X = d.y;
  d.X.insert(d.X.end(), x.begin(), x.end());
  d.X.insert(d.X.end(), z.begin(), z.end());
  return d;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, double tol,
                 const char* what) {
  SCOPED_TRACE(what);
  ASSERT_GE(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

std::vector<double> column(const std::vector<double>& m, int rows, int c) {
  return std::vector<double>(m.begin() + static_cast<long>(c) * rows,
                             m.begin() + static_cast<long>(c + 1) * rows);
}

TEST(ModeratedRegression, LeastSquaresWithSandwichErrors) {
  const Design d = mod_design(false);
  zav::Run run;
  LeastSquaresFit ls;
  ASSERT_TRUE(LSREG(run, d.C.data(), d.n, 4, d.y.data(), 3, ls));
  expect_near(ls.gamma, {0.9314074, 0.6139552, 0.6876342, 0.3665236}, 1e-6, "gamma");
  EXPECT_NEAR(ls.s2, 3.3466767, 1e-6);
  EXPECT_NEAR(ls.bic, 64.505780, 1e-5);
  const std::vector<double> hc0 = {0.8741820, 0.7235679, 0.4140333, 0.3233914};
  expect_near(column(ls.sandwich, 4, 0), hc0, 1e-6, "HC0");
  std::vector<double> hc1 = hc0;
  for (double& v : hc1) v *= std::sqrt(24.0 / 20.0);
  expect_near(column(ls.sandwich, 4, 1), hc1, 1e-6, "HC1");
  const std::vector<double> hc3 = {1.2747536, 1.0530990, 0.6175395, 0.4852497};
  expect_near(column(ls.sandwich, 4, 3), hc3, 1e-6, "HC3");
  expect_near(column(ls.sandwich, 4, 4), {1.3281696, 1.0669911, 0.6543810, 0.4987678}, 1e-6, "HC4");
  // ISELHC = 3 selects the fourth column.
  expect_near(ls.se_robust, column(ls.sandwich, 4, 3), 0.0, "selected");
  EXPECT_EQ(run.NERR, 0);
}

TEST(ModeratedRegression, MaximumLikelihoodByIrls) {
  const Design d = mod_design(false);
  zav::Run run;
  MaximumLikelihoodFit ml;
  ASSERT_TRUE(NMLREG(run, d.C.data(), d.H.data(), d.y.data(), d.n, 4, 3, -1, ml));
  EXPECT_EQ(run.NERR, 0);
  expect_near(ml.gamma, {0.900774, 0.473980, 0.680025, 0.440713}, 1e-4, "gamma");
  expect_near(ml.phi, {0.516199, -0.572216, 0.903397}, 1e-4, "phi");
  EXPECT_NEAR(ml.bic, 35.9039485 + 7.0 * std::log(24.0), 1e-4);
  EXPECT_NEAR(ml.bic, 58.150324, 1e-4);
  expect_near(ml.se_phi, {0.368955, 0.702837, 1.110547}, 1e-4, "model errors of phi");
  const std::vector<double> sw1 = {0.684058, 0.514311, 0.350707, 0.262460, 0.343578, 0.720367, 1.137466};
  expect_near(column(ml.sandwich, 7, 0), sw1, 1e-4, "sandwich column 1");
  std::vector<double> sw2 = sw1;
  for (double& v : sw2) v *= std::sqrt(24.0 / 17.0);
  expect_near(column(ml.sandwich, 7, 1), sw2, 1.5e-4, "sandwich column 2");
  expect_near(ml.se_robust, column(ml.sandwich, 7, 0), 0.0, "robust errors");
  EXPECT_GT(ml.iterations, 1);
  EXPECT_LE(ml.iterations, kIrlsLimit);
  // The slope's R-square: gamma4^2 var(z) / (gamma4^2 var(z) + phi1), var(z)
  // = 16/23 with divisor n - 1.
  const int z = 3;
  const double g4 = ml.gamma[3];
  const double expected = g4 * g4 * 16.0 / 23.0 / (g4 * g4 * 16.0 / 23.0 + ml.phi[0]);
  EXPECT_NEAR(RSQUARE(d.n, 1, d.X.data(), d.n, &z, &g4, ml.phi[0]), expected, 1e-12);
  EXPECT_NEAR(expected, 0.20745, 5e-5);
}

// Data without error: the variance model collapses and a predicted
// variance stops being positive.
TEST(ModeratedRegression, IrlsFailureIsReported) {
  const Design d = mod_design(true);
  zav::Run run;
  run.units.open(run.IOUNIT.report, run.units.private_path("listing.out"), UnitStatus::Unknown);
  MaximumLikelihoodFit ml;
  EXPECT_FALSE(NMLREG(run, d.C.data(), d.H.data(), d.y.data(), d.n, 4, 3, -1, ml));
  EXPECT_EQ(run.NERR, 1);
  run.units.flush(run.IOUNIT.report);
  std::vector<std::string> lines;
  {
    std::ifstream in(run.units.private_path("listing.out"));
    for (std::string l; std::getline(in, l);) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      lines.push_back(l);
    }
  }
  const auto at = std::find(lines.begin(), lines.end(),
                            " *** ERROR *** THE IRLS ALGORITHM OF THE MODERATION ANALYSIS FAILED");
  ASSERT_NE(at, lines.end());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), std::string(15, ' ') + "BECAUSE A PREDICTED VARIANCE IS NOT POSITIVE.");
}

}  // namespace
}  // namespace zav
