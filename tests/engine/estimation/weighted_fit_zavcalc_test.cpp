// The weighted forms of GLS seen from zavcalc: the regularised method
// (METHOD=RGLS), whose covariance matrix regularised from the raw cases
// weights the GLS fit of the model and of its independence model, and the
// elliptical GLS pass (EGLS) with the kappa of the data.
//
// The RGLS numbers come from weighted_fit_reference.py (plain python, this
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

class WeightedFit : public Hs9Run {};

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
// weighted_fit_reference.py's estimates and standard errors.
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

TEST_F(WeightedFit, RegularisedMatrixWeightsTheFit) {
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
TEST_F(WeightedFit, MatrixInputIsWeightedByS) {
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

// The regularised matrix is of the covariances alone and cannot weight a
// mean structure's moments (the means and the constant's row beside
// them): RGLS of hs9_cfa_gls.zav with an intercept for each V
// (ANALYSIS=MOMENT) stops with the note, before any fit; the covariance
// form above still fits.
TEST_F(WeightedFit, MeanStructureIsRefused) {
  std::string text = edit(slurp("hs9_cfa_gls.zav"), "METHOD=GLS;", "METHOD=RGLS;");
  text = edit(text, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
  for (auto at = text.find("= *F"); at != std::string::npos; at = text.find("= *F", at + 10))
    text.replace(at, 4, "= *V999 + *F");
  write("hs9.dat", slurp("hs9.dat"));
  write("m.zav", text);
  EXPECT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 1);
  const auto out = lines("m.out");
  EXPECT_GE(find_line(out, " *** NOTE *** RGLS OF A MEAN STRUCTURE IS NOT AVAILABLE IN THIS VERSION."), 0);
  EXPECT_LT(find_prefix(out, "  REGULARIZED GENERALIZED LEAST SQUARES SOLUTION"), 0);
  EXPECT_LT(find_prefix(out, "    V1,V999        LINEARLY DEPENDENT"), 0);
}

// EGLS of hs9_cfa_gls.zav with E1's variance held at 0.5 (so that the
// model is not invariant under a change of scale and the trace term moves
// the estimates): the elliptical constants from the Mardia-based kappa of
// hs9.dat's cases, 0.046373, which the report says is used. The values are
// weighted_fit_reference.py egls's: the chi-square (n - 1)(a Q - c2 z^2) =
// 73.364518 on 25 df (kappa 0 would give GLS's 77.695519), estimates and
// standard errors from (n - 1)/2 (a I - 2 c2 t t').
const RglsValue kEgls[] = {
    {"path:V1,F1", 0.798810, 0.066494},       {"path:V2,F1", 0.365987, 0.081603},
    {"path:V3,F1", 0.537591, 0.075567},       {"path:V4,F2", 0.965893, 0.058686},
    {"path:V5,F2", 1.072301, 0.065103},       {"path:V6,F2", 0.899749, 0.055903},
    {"path:V7,F3", 0.639563, 0.069643},       {"path:V8,F3", 0.708208, 0.063652},
    {"path:V9,F3", 0.707375, 0.063559},       {"variance:E2", 1.036426, 0.097807},
    {"variance:E3", 0.747334, 0.080906},      {"variance:E4", 0.330703, 0.046849},
    {"variance:E5", 0.380523, 0.057794},      {"variance:E6", 0.351591, 0.043508},
    {"variance:E7", 0.586465, 0.077823},      {"variance:E8", 0.475640, 0.067453},
    {"variance:E9", 0.450292, 0.066646},      {"covariance:F1,F2", 0.521505, 0.070637},
    {"covariance:F1,F3", 0.588567, 0.078652}, {"covariance:F2,F3", 0.318225, 0.069577},
};

TEST_F(WeightedFit, EllipticalPassTakesTheKappaOfTheData) {
  std::string text = edit(slurp("hs9_cfa_gls.zav"), "METHOD=GLS;", "METHOD=EGLS;");
  text = edit(text, " E1 TO E9 = *;", " E1 = 0.5; E2 TO E9 = *;");
  text = edit(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
  const auto out = job(text);
  EXPECT_GE(find_prefix(out, "   MARDIA-BASED KAPPA IS USED IN COMPUTATION. KAPPA=           0.0464"), 0);
  const int at = find_prefix(out, "  GENERALIZED LEAST SQUARES SOLUTION (ELLIPTICAL DISTRIBUTION THEORY)");
  ASSERT_GE(at, 0);
  const std::vector<std::string> after(out.begin() + at, out.end());
  EXPECT_NEAR(value_after(after, "  CHI-SQUARE ="), 73.364518, 1e-3);
  const auto p = read_parameters(after);
  for (const RglsValue& e : kEgls) expect_printed(p, e.key, e.estimate, e.se);
}

}  // namespace
}  // namespace zav::testing
