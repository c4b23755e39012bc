// The regularised GLS method (METHOD=RGLS) seen from zavcalc: the
// covariance matrix regularised from the raw cases weights the GLS fit of
// the model and of its independence model.
//
// The expected numbers come from rgls_reference.py (plain python, this
// folder): the regularised matrix R formed from its definition on hs9.dat's
// 301 cases (eigenvectors of S kept, eigenvalues shrunk, the penalty and the
// mixing weight chosen by 10-fold cross-validation of the held-out cases'
// Gaussian likelihood about the training cases' means: lambda 16.169735,
// alpha 0.112013), then the GLS fit with
// W = R^-1 by Gauss-Newton steps from the reference GLS estimates:
// chi-square (n - 1) F = 70.297302 on 24 df (GLS with W = S^-1 gives
// 77.470723), the independence model's 273.776246, estimates and
// standard errors sqrt(2/(n - 1) diag(I^-1)).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "hs9_run.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

class RglsRun : public Hs9Run {};

// The number after `prefix` on the first line that begins with it.
double value_after(const std::vector<std::string>& out, const std::string& prefix) {
  const int at = find_prefix(out, prefix);
  EXPECT_GE(at, 0) << prefix;
  if (at < 0) return NAN;
  const auto v = numbers_of(out[static_cast<std::size_t>(at)].substr(prefix.size()));
  return v.empty() ? NAN : v.front();
}

struct RglsValue {
  const char* key;
  double estimate, se;
};
// rgls_reference.py's estimates and standard errors.
const RglsValue kRgls[] = {
    {"path:V1,F1", 0.799299, 0.083602},       {"path:V2,F1", 0.390603, 0.080073},
    {"path:V3,F1", 0.564021, 0.075465},       {"path:V4,F2", 0.971822, 0.057740},
    {"path:V5,F2", 1.076008, 0.063918},       {"path:V6,F2", 0.906804, 0.055058},
    {"path:V7,F3", 0.629951, 0.069284},       {"path:V8,F3", 0.708448, 0.063833},
    {"path:V9,F3", 0.721740, 0.063865},       {"variance:E1", 0.545380, 0.107712},
    {"variance:E2", 1.051304, 0.098658},      {"variance:E3", 0.754439, 0.085338},
    {"variance:E4", 0.335404, 0.051318},      {"variance:E5", 0.392814, 0.062820},
    {"variance:E6", 0.353686, 0.047564},      {"variance:E7", 0.612348, 0.080262},
    {"variance:E8", 0.484435, 0.070736},      {"variance:E9", 0.449215, 0.071025},
    {"covariance:F1,F2", 0.520333, 0.073590}, {"covariance:F1,F3", 0.592774, 0.080604},
    {"covariance:F2,F3", 0.315924, 0.067494},
};

TEST_F(RglsRun, RegularisedMatrixWeightsTheFit) {
  std::string text = edit(slurp("hs9_cfa_gls.zav"), "METHOD=GLS;", "METHOD=RGLS;");
  text = edit(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
  const auto out = job(text);
  EXPECT_GE(find_prefix(out, "  REGULARIZED GENERALIZED LEAST SQUARES SOLUTION"), 0);
  EXPECT_LT(find_prefix(out, " COVARIANCE MATRIX COULD NOT BE REGULARIZED"), 0);
  EXPECT_NEAR(value_after(out, "  INDEPENDENCE MODEL CHI-SQUARE"), 273.776246, 1e-3);
  EXPECT_NEAR(value_after(out, "  CHI-SQUARE ="), 70.297302, 1e-3);
  // The estimates move from GLS's by 7e-4 to 4e-2 of their size.
  const auto p = read_parameters(out);
  for (const RglsValue& e : kRgls) expect_printed(p, e.key, e.estimate, e.se);
}

// Covariances read as a matrix leave no cases to regularise from: the fit
// is weighted by S, as by GLS, and gives hs9_cfa_gls.fit.csv's chi-square
// 77.47072339 on 24 df and its estimates (at the reference cases'
// tolerances), instead of a weight of zeros.
TEST_F(RglsRun, MatrixInputIsWeightedByS) {
  std::string text = edit(slurp("hs9_cov.zav"), "METHOD=ML;", "METHOD=RGLS;");
  text = edit(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
  const auto out = job(text);
  EXPECT_NEAR(value_after(out, "  CHI-SQUARE ="), 77.470723, 1e-3);
  const auto p = read_parameters(out);
  int checked = 0;
  for (const auto& r : read_estimates(reference_file("hs9_cfa_gls.estimates.csv"))) {
    const std::string key = r.kind == "path"       ? "path:" + r.first + "," + r.second
                            : r.kind == "variance" ? "variance:" + r.first
                                                   : pair_key(r.kind, r.first, r.second);
    expect_printed(p, key, r.estimate, r.se);
    ++checked;
  }
  EXPECT_EQ(checked, 21);
}

}  // namespace
}  // namespace zav::testing
