// The residual-based test statistic of a model with an equality constraint:
// hs9_cfa_robust.zav with the loadings of V1 and V2 on F1 set equal. With
// the constraint eliminated the model's derivatives are Delta_c, the two
// tied columns of Delta added, and the statistic is
//   (N - 1) e'(Gamma^-1 - Gamma^-1 Delta_c (Delta_c'Gamma^-1 Delta_c)^-1
//   Delta_c'Gamma^-1) e,
// e = sigma - s, Gamma of divisor N from hs9.dat. Delta, sigma and the
// inverses are formed here from the model's definition at the estimates
// the run reports (their fit is the program's; the statistic at them is
// computed independently).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "dense_test_matrices.h"
#include "hs9_robust_fixture.h"

namespace zav::testing {
namespace {

std::vector<double> record(const std::vector<std::string>& zvi, const std::string& name) {
  const int at = find_line(zvi, name);
  std::vector<double> v;
  if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return v;
  std::istringstream in(zvi[at + 2]);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

class ConstrainedRun : public Zavcalc {};

TEST_F(ConstrainedRun, TheTiedLoadingsShareOneDerivativeColumn) {
  std::string text = slurp("hs9_cfa_robust.zav");
  text = edit(text, "/TECHNICAL\n", "/CONSTRAINTS\n (V1,F1) = (V2,F1);\n/PRINT\n ZVI;\n/TECHNICAL\n");
  write("hs9.dat", slurp("hs9.dat"));
  write("x.zav", text);
  ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto zvi = lines("x.zvi");
  const auto est = record(zvi, ">FREE PARAMETER VALUES");
  const auto stats = record(zvi, ">MODEL STATISTICS");
  ASSERT_EQ(est.size(), 21u);
  ASSERT_GE(stats.size(), 15u);
  EXPECT_NEAR(est[12], est[13], 1e-7);
  // The engine's order: F2,F1, F3,F1, F3,F2, E1..E9, the loadings V1..V9.
  Hs9Robust h = hs9();
  for (int f = 0; f < 3; ++f) h.phi[f] = est[f];
  for (int i = 0; i < 9; ++i) {
    h.theta[i] = est[3 + i];
    h.lambda[i] = est[12 + i];
  }
  h.build_model();
  const int n = Hs9Robust::n, q = Hs9Robust::q - 1;
  Matrix Dc(h.Delta.begin(), h.Delta.begin() + 13 * n);
  for (int r = 0; r < n; ++r) Dc[12 * n + r] += h.Delta[13 * n + r];
  Dc.insert(Dc.end(), h.Delta.begin() + 14 * n, h.Delta.end());
  const Matrix Gi = inverse(full(h.Gamma, n), n);
  const std::vector<double> e = h.residual();
  const Matrix GD = multiply(Gi, Dc, n, n, q);
  const Matrix I = inverse(multiply(transpose(Dc, n, q), GD, q, n, q), q);
  const Matrix g = multiply(transpose(GD, n, q), e, q, n, 1), Ig = multiply(I, g, q, q, 1);
  const Matrix Ge = multiply(Gi, e, n, n, 1);
  double t = 0.0;
  for (int i = 0; i < n; ++i) t += e[i] * Ge[i];
  for (int j = 0; j < q; ++j) t -= g[j] * Ig[j];
  const double expected = 300.0 * t;
  EXPECT_NEAR(stats[14], expected, expected * 1e-4);
  EXPECT_GE(find_prefix(lines("x.out"), "  RESIDUAL-BASED TEST STATISTIC"), 0);
}

}  // namespace
}  // namespace zav::testing
