// Partial least squares: the composite estimates of hs9 by consistent and
// plain PLS, the two-stage least squares of an equation among factors, the
// codes of the first efficient stage and the PLSE2 base matrix in-process;
// zavcalc's estimates, its refusals of models PLS cannot estimate and of
// composites or equations that cannot be formed.
//
// The expected numbers come from partial_least_squares_reference.py beside
// this file (plain python, no engine code): Mode A, centroid scheme,
// Dijkstra and Henseler's c^2 for PLSc, Wold's composite correlations for
// PLS.
#include "estimation/partial_least_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "estimation_fixture.h"
#include "printed_checks.h"

namespace zav {
namespace {

using test::GroupModel;
using test::PhaseFixture;

// The python reference's values for hs9 (loadings V1-V9, then the factor
// correlations F1,F2 F1,F3 F2,F3).
const double kConsistentLoadings[9] = {1.004069, 0.463767, 0.615619, 1.013628, 0.972719,
                                       1.000591, 0.318934, 0.578503, 1.003962};
const double kConsistentCorrelations[3] = {0.434374, 0.479658, 0.275833};
const double kPlainLoadings[9] = {1.017232, 0.703559, 0.856024, 1.051596, 1.156107,
                                  0.990956, 0.657355, 0.779373, 0.904278};
const double kPlainCorrelations[3] = {0.349790, 0.380297, 0.242156};

// hs9's three factors with F3 = *F1 + *F2 + D3. Dependent V1-V9 (1-9), F3
// (10); independent F1 (1), F2 (2), E1-E9 (3-11), D3 (12). Parameters: the
// F1,F2 covariance, E1-E9 and D3 variances (1-11); the loadings of V1-V6
// and F3's coefficients on F1 and F2 (12-19); V7-V9's loadings on F3
// (20-22, held negated).
GroupModel structural_hs9() {
  GroupModel m(9, 1, 0, 2, 9, 1);
  m.phi(1, 1, 1.0, false);
  m.phi(2, 1, 0.3);
  m.phi(2, 2, 1.0, false);
  for (int e = 1; e <= 9; ++e) m.phi(2 + e, 2 + e, 0.5);
  m.phi(12, 12, 0.5);
  for (int v = 1; v <= 9; ++v) {
    if (v <= 6) m.gamma(v, (v - 1) / 3 + 1, 0.7);
    m.gamma(v, 2 + v, 1.0, false);
    if (v > 6) m.beta(v, 10, 0.7);
  }
  m.gamma(10, 1, 0.2);
  m.gamma(10, 2, 0.2);
  m.gamma(10, 12, 1.0, false);
  return m;
}

struct StructuralRun {
  PhaseFixture fx{structural_hs9(), std::vector<std::string>(22, "")};
  std::vector<double> sd, P;
  bool ok = false;
  StructuralRun() {
    fx.prepare(test::matrix_section("hs9_cov.zav"), 301);
    fx.run.TECH.PLSMOD = 2;
    for (int i = 1; i <= 9; ++i) sd.push_back(std::sqrt(fx.S[i * (i + 1) / 2 - 1]));
    ok = CALPLSC(fx.run, fx.view, fx.S.data(), sd.data(), P);
  }
};

// The composites do not depend on the equations among factors: V1-V6 keep
// hs9's PLSc loadings, V7-V9's loadings on the dependent F3 are held in the
// Beta sign, and F3's coefficients are the least-squares solution on the
// factor correlations (no endogenous predictor: two-stage least squares is
// OLS on P). The factor correlations are in block order F3, F1, F2.
TEST(PartialLeastSquares, CompositesAndTheEquationOfADependentFactor) {
  StructuralRun r;
  ASSERT_TRUE(r.ok);
  const std::vector<double>& ce = r.fx.ce;
  for (int v = 0; v < 6; ++v) EXPECT_NEAR(ce[11 + v], kConsistentLoadings[v], 1e-5) << v + 1;
  for (int v = 6; v < 9; ++v) EXPECT_NEAR(ce[19 + v - 6], -kConsistentLoadings[v], 1e-5) << v + 1;
  EXPECT_NEAR(ce[17], 0.443528, 1e-5);
  EXPECT_NEAR(ce[18], 0.083176, 1e-5);
  EXPECT_NEAR(ce[0], kConsistentCorrelations[0], 1e-5);
  ASSERT_EQ(r.P.size(), 6u);
  EXPECT_NEAR(r.P[1], kConsistentCorrelations[1], 1e-5);  // F3,F1
  EXPECT_NEAR(r.P[3], kConsistentCorrelations[2], 1e-5);  // F3,F2
  // Variances keep their values.
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(ce[k], 0.5) << k;
}

// Only the free coefficients among factors move in the first stage; a pure
// measurement model has none, and a later group keeps the first's marks.
TEST(PartialLeastSquares, FirstStageCodes) {
  StructuralRun r;
  std::vector<std::int32_t> status(22, 7);
  EXPECT_TRUE(INNPLS(r.fx.run, r.fx.a.ISG, r.fx.a.ISB, status.data(), 22, true));
  for (int k = 0; k < 22; ++k) EXPECT_EQ(status[k], k == 17 || k == 18 ? 20 : 50) << k + 1;
  std::vector<std::int32_t> later(22, 7);
  EXPECT_TRUE(INNPLS(r.fx.run, r.fx.a.ISG, r.fx.a.ISB, later.data(), 22, false));
  for (int k = 0; k < 22; ++k) EXPECT_EQ(later[k], k == 17 || k == 18 ? 20 : 7) << k + 1;

  test::ModelSpec spec = test::hs9_model();
  PhaseFixture fx(spec.m, spec.names);
  fx.prepare(test::matrix_section("hs9_cov.zav"), 301);
  std::vector<std::int32_t> none(21, 20);
  EXPECT_FALSE(INNPLS(fx.run, fx.a.ISG, fx.a.ISB, none.data(), 21, true));
  EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::int32_t c) { return c == 50; }));
}

// PLSE1 rescales the dependent factor to the variance its equation gives:
// with no dependent predictor v = -g' Phi g, d = 1/sqrt|v| (g = 0.443528,
// 0.083176, Phi's correlation 0.434374, all from the python reference), so
// F3's correlations, its loadings and its re-estimated coefficients are d
// times the first pass's.
TEST(PartialLeastSquares, EfficientFirstStageRescalesDependentFactors) {
  StructuralRun r;
  ASSERT_TRUE(r.ok);
  const double g1 = 0.443528, g2 = 0.083176, phi = kConsistentCorrelations[0];
  const double d = 1.0 / std::sqrt(g1 * g1 + g2 * g2 + 2.0 * g1 * g2 * phi);
  std::vector<double> P = r.P, ce = r.fx.ce;
  r.fx.run.TECH.PLSMOD = 11;
  int bad = 0;
  ASSERT_TRUE(TSLS(r.fx.run, r.fx.view, P, ce.data(), bad));
  EXPECT_NEAR(P[1], d * kConsistentCorrelations[1], 1e-5);  // F3,F1
  EXPECT_NEAR(P[3], d * kConsistentCorrelations[2], 1e-5);  // F3,F2
  EXPECT_NEAR(P[4], phi, 1e-5);                             // F1,F2 unchanged
  EXPECT_NEAR(P[0], d * d, 1e-5);                           // F3,F3
  EXPECT_NEAR(ce[17], d * g1, 1e-5);
  EXPECT_NEAR(ce[18], d * g2, 1e-5);
  for (int v = 6; v < 9; ++v) EXPECT_NEAR(ce[19 + v - 6], -d * kConsistentLoadings[v], 1e-5) << v + 1;
  for (int v = 0; v < 6; ++v) EXPECT_EQ(ce[11 + v], r.fx.ce[11 + v]) << v + 1;

  // A dependent factor without predictors has no variance to scale to.
  GroupModel m(3, 1, 0, 1, 3, 1);
  m.phi(1, 1, 1.0, false);
  for (int e = 1; e <= 4; ++e) m.phi(1 + e, 1 + e, 0.5);
  for (int v = 1; v <= 3; ++v) {
    m.gamma(v, 1 + v, 1.0, false);
    m.beta(v, 4, 0.7);
  }
  m.gamma(4, 5, 1.0, false);
  PhaseFixture fx(m, std::vector<std::string>(7, ""));
  fx.prepare({1.0, 0.5, 1.0, 0.4, 0.3, 1.0}, 100);
  fx.run.TECH.PLSMOD = 11;
  std::vector<double> Q = {1.0, 0.0, 1.0};
  EXPECT_FALSE(TSLS(fx.run, fx.view, Q, fx.ce.data(), bad));
}

// W0 = L P L' off the diagonal (a hand product of the loadings and the
// factor correlation of their blocks), S's variances on it.
TEST(PartialLeastSquares, EfficientWeightBase) {
  StructuralRun r;
  ASSERT_TRUE(r.ok);
  std::vector<double> W0(45, -1.0);
  WGTPLS2(r.fx.run, r.fx.a.ISG, r.fx.a.ISB, r.fx.ce.data(), r.fx.S.data(), r.P, W0.data());
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(W0[i * (i + 1) / 2 - 1], r.fx.S[i * (i + 1) / 2 - 1]) << i;
  const double* l = kConsistentLoadings;
  EXPECT_NEAR(W0[1], l[0] * l[1], 1e-5);                                    // V2,V1: same block
  EXPECT_NEAR(W0[21 + 0], l[6] * l[0] * kConsistentCorrelations[1], 1e-5);  // V7,V1: F3,F1
  EXPECT_NEAR(W0[36 + 4], l[8] * l[4] * kConsistentCorrelations[2], 1e-5);  // V9,V5: F3,F2
  EXPECT_NEAR(W0[10 + 1], l[4] * l[1] * kConsistentCorrelations[0], 1e-5);  // V5,V2: F2,F1
}

}  // namespace

namespace testing {
namespace {

// The free parameters of a job's technical data file (one block: the
// values in D edit form, then their standard errors).
class PlsRun : public Zavcalc {
 protected:
  std::vector<double> technical_values() {
    std::vector<double> values;
    for (std::string row : lines("case.tec")) {
      if (row.find('D') == std::string::npos) continue;
      std::replace(row.begin(), row.end(), 'D', 'E');
      for (double v : numbers_of(row)) values.push_back(v);
    }
    return values;
  }
};

std::string with_method(const std::string& method) {
  return edit(edit(slurp("hs9_cov.zav"), "METHOD=ML;", "METHOD=" + method + ";"), "/END",
              "/OUTPUT\n PARAMETERS; SE; LISTING; DATA='case.tec';\n/END");
}

struct EstimateCase {
  const char* method;
  const double* loadings;
  const double* correlations;
};

// The composite estimates are the pass's estimates: factor covariances
// (parameters 1-3) and loadings (13-21) as the reference gives them.
TEST_F(PlsRun, EstimatesOfTheThreeFactors) {
  const EstimateCase cases[] = {{"PLSC", kConsistentLoadings, kConsistentCorrelations},
                                {"PLS", kPlainLoadings, kPlainCorrelations}};
  for (const EstimateCase& c : cases) {
    const auto out = run_job(with_method(c.method));
    EXPECT_LT(find_prefix(out, " *** ERROR"), 0) << c.method;
    EXPECT_LT(find_prefix(out, " *** WARNING *** PLS WEIGHTS"), 0) << c.method;
    const auto v = technical_values();
    ASSERT_GE(v.size(), 21u) << c.method;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.correlations[k], 1e-5) << c.method << " " << k;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(v[12 + k], c.loadings[k], 1e-5) << c.method << " V" << k + 1;
  }
}

// Six variables in three blocks of two whose Mode A weights under the
// centroid scheme never settle: partial_least_squares_reference.py (plain
// python, the same iteration from all ones) finds them in a cycle, the
// largest change of a weight over each of the last 100 of 500 and of 20000
// cycles at least 0.128, far above the tolerance 1e-4. After 500 cycles
// the warning follows a blank line and the run goes on with the last
// weights (exit status 0, the estimates printed, no NaN).
TEST_F(PlsRun, WeightsThatDoNotConverge) {
  const std::string text =
      "/TITLE\n PLS weights that do not converge\n/SPECIFICATIONS\n VARIABLES=6; CASES=200; METHOD=PLS; "
      "MATRIX=COVARIANCE;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F2 + E3;\n V4 = *F2 + E4;\n"
      " V5 = *F3 + E5;\n V6 = *F3 + E6;\n/VARIANCES\n F1 TO F3 = 1;\n E1 TO E6 = *;\n/COVARIANCES\n"
      " F1 TO F3 = *;\n/MATRIX\n 1.0\n -0.52 1.0\n -0.24 0.12 1.0\n -0.6 0.21 -0.19 1.0\n"
      " -0.23 0.38 -0.02 -0.22 1.0\n -0.02 0.25 -0.53 0.57 -0.57 1.0\n/END\n";
  const auto out = run_job(text);
  const int at = find_line(out, " *** WARNING *** PLS WEIGHTS DID NOT CONVERGE IN 500 CYCLES.");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[static_cast<std::size_t>(at) - 1], "");
  EXPECT_LT(find_prefix(out, " *** ERROR"), 0);
  EXPECT_GT(find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS"), at);
  for (const std::string& line : out) {
    EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
}

// hs9's model on a matrix it fits exactly, S = L Phi L' + Theta from the
// values below: PLSE2's GLS stage, whatever its weight matrix, ends at
// those values with a chi-square of 0.
const double kTrueLoadings[9] = {0.9, 0.5, 0.6, 1.0, 1.1, 0.9, 0.6, 0.7, 0.8};
const double kTrueCorrelations[3] = {0.45, 0.47, 0.28};  // F1,F2 F1,F3 F2,F3
const double kTrueErrors[9] = {0.55, 1.1, 0.85, 0.38, 0.45, 0.36, 0.8, 0.49, 0.57};

std::string exact_matrix_job(const std::string& method) {
  std::string text = with_method(method);
  const auto begin = text.find("/MATRIX\n") + 8, end = text.find("/OUTPUT");
  std::string matrix;
  auto phi = [](int a, int b) {
    if (a == b) return 1.0;
    return kTrueCorrelations[a + b - 1];  // (0,1) 0, (0,2) 1, (1,2) 2
  };
  for (int i = 0; i < 9; ++i) {
    std::ostringstream row;
    row << std::setprecision(12);
    for (int j = 0; j <= i; ++j)
      row << ' ' << kTrueLoadings[i] * kTrueLoadings[j] * phi(i / 3, j / 3) + (i == j ? kTrueErrors[i] : 0.0);
    matrix += row.str() + "\n";
  }
  return text.substr(0, begin) + matrix + text.substr(end);
}

// PLSE2 on the exact matrix recovers the generating values; PLSE1's single
// ML step from the composite estimates of hs9 lands between the ML
// minimum (hs9_cfa_ml.fit.csv, 85.02211472) and the composite estimates'
// own chi-square.
TEST_F(PlsRun, EfficientStages) {
  const auto out = run_job(exact_matrix_job("PLSE2"));
  EXPECT_LT(find_prefix(out, " *** ERROR"), 0);
  const auto v = technical_values();
  ASSERT_GE(v.size(), 21u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], kTrueCorrelations[k], 1e-4) << k;
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(v[3 + k], kTrueErrors[k], 1e-4) << "E" << k + 1;
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(v[12 + k], kTrueLoadings[k], 1e-4) << "V" << k + 1;

  auto chi_square = [](const std::vector<std::string>& lines) {
    const int at = find_prefix(lines, "  CHI-SQUARE =");
    return at < 0 ? -1.0 : numbers_of(lines[static_cast<std::size_t>(at)])[0];
  };
  const double ml = 85.02211472;
  const double one_step = chi_square(run_job(with_method("PLSE1")));
  const double composites = chi_square(run_job(with_method("PLSC")));
  EXPECT_GT(one_step, ml - 1e-3);
  EXPECT_LT(one_step, composites);
}

struct RefusalCase {
  const char* name;
  std::string text;
  const char* reason;  // the line after the ERROR line, past 15 blanks
  bool at_setup;       // the rules end the job before the independence model
};

std::string one_factor() {
  std::string t = with_method("PLS");
  for (const char* f : {"*F2", "*F3"})
    for (auto at = t.find(f); at != std::string::npos; at = t.find(f)) t.replace(at, 3, "*F1");
  t = edit(t, " F1 TO F3 = 1;", " F1 = 1;");
  return edit(t, "/COVARIANCES\n F1 TO F3 = *;\n", "");
}

std::string fixed_loadings() {
  std::string t = with_method("PLS");
  for (auto at = t.find("*F3"); at != std::string::npos; at = t.find("*F3")) t.replace(at, 3, "F3");
  return t;
}

// Each refusal ends the job before any estimate: its two lines, no
// solution, no NaN in the listing; a broken rule ends it after the set-up,
// before the independence model is estimated.
TEST_F(PlsRun, ModelsItCannotEstimate) {
  const RefusalCase cases[] = {
      {"two loadings", edit(with_method("PLS"), "V3 = *F1 + E3;", "V3 = *F1 + *F2 + E3;"),
       "BECAUSE V  3 HAS A LOADING ON MORE THAN ONE F.", true},
      {"independent V",
       edit(edit(with_method("PLS"), " V9 = *F3 + E9;\n", ""), "V8 = *F3 + E8;", "V8 = *F3 + *V9 + E8;"),
       "WHEN THERE ARE INDEPENDENT V'S.", true},
      {"one factor", one_factor(), "BECAUSE THE COMPOSITE OF F  1 CANNOT BE FORMED.", false},
      {"fixed loadings only", fixed_loadings(), "BECAUSE THE COMPOSITE OF F  3 CANNOT BE FORMED.", false},
      // F1 is the only instrument of F3's two predictors F1 and F2.
      {"poldem", edit(slurp("poldem_sem.zav"), "METHOD=ML;", "METHOD=PLS;"),
       "BECAUSE THE EQUATION OF F  3 CANNOT BE SOLVED.", false},
  };
  for (const RefusalCase& c : cases) {
    if (std::string(c.name) == "poldem") write("poldem.dat", slurp("poldem.dat"));
    write("m.zav", c.text);
    const Result r = run({"IN=m.zav", "OUT=m.out"});
    // A refusal ends the job, at its set-up or in its estimation: exit
    // status 1 either way.
    EXPECT_EQ(r.status, 1) << c.name << r.out;
    const auto out = lines("m.out");
    const int at = find_prefix(out, " *** ERROR *** PARTIAL LEAST SQUARES ESTIMATION CANNOT BE USED");
    ASSERT_GE(at, 0) << c.name;
    ASSERT_LT(static_cast<std::size_t>(at + 1), out.size()) << c.name;
    EXPECT_EQ(out[static_cast<std::size_t>(at + 1)], std::string(15, ' ') + c.reason) << c.name;
    if (c.at_setup) {
      EXPECT_EQ(r.out.find(" Iteration :"), std::string::npos) << c.name;
    }
    EXPECT_LT(find_prefix(out, "  MEASUREMENT EQUATIONS"), 0) << c.name;
    EXPECT_NE(r.out.find("... ZAV is done ..."), std::string::npos) << c.name;
    for (const std::string& line : out) {
      EXPECT_EQ(line.find("NaN"), std::string::npos) << c.name << ": " << line;
      EXPECT_EQ(line.find("nan"), std::string::npos) << c.name << ": " << line;
    }
  }
}

}  // namespace
}  // namespace testing
}  // namespace zav
