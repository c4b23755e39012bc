// Correlation structures (ANALYSIS=CORRELATION) estimated by zavcalc as a
// user runs it, against independent values:
//   - CFA4, a scale-invariant one-factor model: its correlation-structure
//     estimates are the ML estimates of the covariance structure fitted to
//     the correlation matrix (R's optim on the ML function). At that
//     solution Sigma has a unit diagonal and diag((Sigma - R) Sigma^-1) = 0
//     (the ML gradient along a rescaling of variable i is 2 (W e)_ii, zero
//     for a scale-invariant model), so the diagonal correction vanishes
//     and the minimized function is the reweighted form
//     F = 1/2 tr[((Sigma - R) Sigma^-1)^2], computed below from the
//     reference loadings; the chi-square is (N - 1) F;
//   - the hs9 model from raw data, whose correlation-structure estimates are
//     the reference's standardized ML solution (see the test);
//   - a just-identified one-factor model of three indicators, whose
//     loadings lambda_i = sqrt(r_ij r_ik / r_jk) are exact; their standard
//     errors follow from the normal-theory asymptotic covariance of the
//     correlations and the delta method (below), with the engine's divisor
//     N - 1;
//   - the hs9 model fitted to the correlations by AGLS after ML or GLS,
//     against agls_correlation_reference.py;
//   - its ML and GLS fits with SE=OBSERVED, against
//     observed_correlation_reference.py.
// The matrix-input models are analysed with MATRIX=CORRELATION and unit
// standard deviations; all are estimated with /PRINT DIGITS=6.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

std::string job(const std::string& method, int variables, const std::string& equations,
                const std::string& errors, const std::string& matrix) {
  std::string sds;
  for (int i = 0; i < variables; ++i) sds += " 1";
  return "/TITLE\n correlation structure\n/SPECIFICATIONS\n CASES=200; VARIABLES=" +
         std::to_string(variables) + "; METHOD=" + method +
         ";\n MATRIX=CORRELATION; ANALYSIS=CORRELATION;\n/EQUATIONS\n" + equations +
         "/VARIANCES\n F1 = 1;\n " + errors +
         " = *;\n/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n"
         "/STANDARD DEVIATIONS\n" +
         sds + "\n/MATRIX\n" + matrix + "/END\n";
}

const std::string kCfa4Equations = " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n";
const std::string kCfa4Matrix = " 1\n .60 1\n .35 .32 1\n .30 .28 .55 1\n";

// Inverse of a symmetric positive definite n x n matrix (row-major) by
// Gauss-Jordan elimination.
std::vector<double> inverse(std::vector<double> A, int n) {
  std::vector<double> B(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) B[i * n + i] = 1.0;
  for (int c = 0; c < n; ++c) {
    const double p = A[c * n + c];
    for (int j = 0; j < n; ++j) {
      A[c * n + j] /= p;
      B[c * n + j] /= p;
    }
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = A[r * n + c];
      for (int j = 0; j < n; ++j) {
        A[r * n + j] -= f * A[c * n + j];
        B[r * n + j] -= f * B[c * n + j];
      }
    }
  }
  return B;
}

// The reweighted function 1/2 tr[((Sigma - R) Sigma^-1)^2] of n x n
// row-major matrices.
double reweighted_value(const std::vector<double>& sigma, const std::vector<double>& R, int n) {
  const std::vector<double> W = inverse(sigma, n);
  std::vector<double> P(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l) P[i * n + j] += (sigma[i * n + l] - R[i * n + l]) * W[l * n + j];
  double F = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) F += 0.5 * P[i * n + j] * P[j * n + i];
  return F;
}

// The standard error of lambda_v = sqrt(r_vj r_vk / r_jk) of a
// just-identified one-factor model of three indicators (r a 3 x 3
// correlation matrix) by the delta method (see JustIdentified), `df` the
// divisor N - 1.
double just_identified_se(const double r[3][3], int v, double df) {
  const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  auto acov = [&](int i, int j, int k, int l) {
    return 0.5 * r[i][j] * r[k][l] *
               (r[i][k] * r[i][k] + r[i][l] * r[i][l] + r[j][k] * r[j][k] + r[j][l] * r[j][l]) +
           r[i][k] * r[j][l] + r[i][l] * r[j][k] - r[i][j] * (r[i][k] * r[i][l] + r[j][k] * r[j][l]) -
           r[k][l] * (r[i][k] * r[j][k] + r[i][l] * r[j][l]);
  };
  const int j = (v + 1) % 3, k = (v + 2) % 3;
  const double lambda = std::sqrt(r[v][j] * r[v][k] / r[j][k]);
  double g[3];
  for (int q = 0; q < 3; ++q) {
    const int a = pairs[q][0], b = pairs[q][1];
    const double d = lambda / (2.0 * r[a][b]);
    g[q] = (a == v || b == v) ? d : -d;
  }
  double var = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) var += g[a] * g[b] * acov(pairs[a][0], pairs[a][1], pairs[b][0], pairs[b][1]);
  return std::sqrt(var / df);
}

// A printed estimate and its standard error, by the printed key.
struct Row {
  const char* key;
  double estimate, se;
};

void expect_rows(const PrintedMap& printed, const std::vector<Row>& rows) {
  for (const Row& r : rows) expect_printed(printed, r.key, r.estimate, r.se, 2e-5, 2e-4);
}

class CorrelationStructure : public Zavcalc {
 protected:
  std::vector<std::string> estimate(const std::string& text) {
    write("c.zav", text);
    const Result r = run({"IN=c.zav", "OUT=c.out"});
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("c.out");
  }
  // hs9_cfa.zav fitted to the correlations of hs9.dat by `method`, printed
  // with DIGITS=6; `at` the line of the fit summary of `summary`, and `fit`
  // the numbers of its chi-square line. With `means` as ANALYSIS=CM, every
  // variable with a free intercept.
  std::vector<std::string> hs9_correlations(const std::string& method, const std::string& summary, int& at,
                                            std::vector<double>& fit, bool means = false) {
    std::string text = edit(
        edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", means ? "ANALYSIS=CM;" : "ANALYSIS=CORRELATION;"),
        "METHOD=ML;", "METHOD=" + method + ";");
    for (std::size_t k = text.find(" = *F"); means && k != std::string::npos; k = text.find(" = *F", k + 10))
      text.replace(k, 5, " = *V999 + *F");
    text = edit(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
    write("hs9.dat", slurp("hs9.dat"));
    const auto out = estimate(text);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + summary);
    const int chi = at < 0 ? -1 : find_prefix(out, "  CHI-SQUARE =", at);
    fit = chi < 0 ? std::vector<double>{} : numbers_of(out[static_cast<std::size_t>(chi)]);
    return out;
  }
};

TEST_F(CorrelationStructure, Cfa4LoadingsAndChiSquareByMl) {
  const auto out = estimate(job("ML", 4, kCfa4Equations, "E1 TO E4", kCfa4Matrix));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const auto printed = read_parameters(out);
  const double ml[4] = {.758519, .726205, .526907, .478895};
  const double uniqueness[4] = {.424648, .472626, .722369, .770659};
  for (int i = 0; i < 4; ++i) {
    expect_printed(printed, "path:V" + std::to_string(i + 1) + ",F1", ml[i]);
    // The error variances are solved from the unit diagonal (1 - lambda^2):
    // functions of the loadings, printed without a standard error.
    const auto it = printed.find("variance:E" + std::to_string(i + 1));
    ASSERT_NE(it, printed.end());
    EXPECT_NEAR(it->second.estimate, uniqueness[i], 1e-5);
    EXPECT_FALSE(it->second.se.has_value());
  }
  EXPECT_NE(find_line(out, " ^ STANDARD ERRORS ARE NOT CALCULATED FOR"), -1);
  // The reweighted function at the reference solution.
  const double R[4][4] = {{1, .60, .35, .30}, {.60, 1, .32, .28}, {.35, .32, 1, .55}, {.30, .28, .55, 1}};
  std::vector<double> sigma(16), r(16);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      sigma[i * 4 + j] = i == j ? 1.0 : ml[i] * ml[j];
      r[i * 4 + j] = R[i][j];
    }
  const double F = reweighted_value(sigma, r, 4);
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 199.0 * F, 2e-3);
  EXPECT_EQ(numbers[1], 2);
}

// The independence model of a correlation structure is Sigma = I, with
// nothing left to estimate; its chi-square is (N - 1) F at I, e = I - R:
//   ML (the reweighted form, W = Sigma^-1 = I): g = diag(e) = 0, so
//     F = 1/2 tr(e^2) = sum over i < j of r_ij^2;
//   GLS (W = R^-1): F = 1/2 tr[(e W)^2] - g' Ccor g with g = diag(e W)
//     and Ccor = (W o R + I)^-1.
class Cfa4Independence : public CorrelationStructure, public ::testing::WithParamInterface<const char*> {};

TEST_P(Cfa4Independence, ChiSquareAtTheIdentity) {
  const std::string method = GetParam();
  const auto out = estimate(job(method, 4, kCfa4Equations, "E1 TO E4", kCfa4Matrix));
  const double R[4][4] = {{1, .60, .35, .30}, {.60, 1, .32, .28}, {.35, .32, 1, .55}, {.30, .28, .55, 1}};
  double F = 0.0;
  if (method == "ML") {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < i; ++j) F += R[i][j] * R[i][j];
  } else {
    std::vector<double> r(16);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r[i * 4 + j] = R[i][j];
    const std::vector<double> W = inverse(r, 4);
    double P[4][4] = {};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int l = 0; l < 4; ++l) P[i][j] += ((i == l ? 1.0 : 0.0) - R[i][l]) * W[l * 4 + j];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) F += 0.5 * P[i][j] * P[j][i];
    std::vector<double> c(16);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) c[i * 4 + j] = W[i * 4 + j] * R[i][j] + (i == j ? 1.0 : 0.0);
    const std::vector<double> C = inverse(c, 4);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) F -= P[i][i] * C[i * 4 + j] * P[j][j];
  }
  const auto numbers = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 199.0 * F, 1e-3);
  EXPECT_EQ(numbers[1], 6);
}

INSTANTIATE_TEST_SUITE_P(Methods, Cfa4Independence, ::testing::Values("ML", "GLS"));

// Three indicators, lambda = (.8, .6, .5): r12 = .48, r13 = .40,
// r23 = .30. lambda_1 = sqrt(r12 r13 / r23) and its cyclic forms, so
// d lambda_i / d r_ij = lambda_i / (2 r_ij) for its two own correlations
// and -lambda_i / (2 r_jk) for the third. Under normality (Olkin and
// Siotani; Pearson and Filon) n acov(r_ij, r_kl) =
//   1/2 r_ij r_kl (r_ik^2 + r_il^2 + r_jk^2 + r_jl^2) + r_ik r_jl + r_il r_jk
//   - r_ij (r_ik r_il + r_jk r_jl) - r_kl (r_ik r_jk + r_il r_jl),
// which gives (1 - r^2)^2 for a variance. The standard error of lambda_i
// is sqrt(g' Psi g / (N - 1)).
class JustIdentified : public CorrelationStructure, public ::testing::WithParamInterface<const char*> {};

TEST_P(JustIdentified, StandardErrorsByTheDeltaMethod) {
  const std::string method = GetParam();
  const auto out = estimate(job(method, 3, " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n", "E1 TO E3",
                                " 1\n .48 1\n .40 .30 1\n"));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const double r[3][3] = {{1, .48, .40}, {.48, 1, .30}, {.40, .30, 1}};
  const double lambda[3] = {.8, .6, .5};
  const auto printed = read_parameters(out);
  for (int v = 0; v < 3; ++v)
    expect_printed(printed, "path:V" + std::to_string(v + 1) + ",F1", lambda[v],
                   just_identified_se(r, v, 199.0), 1e-5, 2e-3);
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 0.0, 1e-3);
  EXPECT_EQ(numbers[1], 0);
}

// LS fits the just-identified correlations exactly as well; its sandwich,
// with the normal-theory covariance of the correlations in the middle, is
// then the same delta-method covariance.
INSTANTIATE_TEST_SUITE_P(Methods, JustIdentified, ::testing::Values("ML", "GLS", "LS"));

// The hs9 model fitted to the correlations of hs9.dat by LS, against
// ls_correlation_reference.py (plain python): Gauss-Newton on
// sum_{i>j} (r_ij - rho_ij)^2; the standard errors the sandwich
// (J'J)^-1 J'GJ (J'J)^-1 / (N - 1), G the normal-theory covariance of the
// correlations at the model (Olkin and Siotani's formula); the chi-square
// (N - 1) [F - 1/2 g'H^-1 g] of the ML function of the correlation
// structure at the LS estimates (correlation_groups_reference.py's F, g,
// H). A sandwich with the covariances' middle matrix would give other
// standard errors.
TEST_F(CorrelationStructure, LeastSquaresFitOfTheSampleCorrelations) {
  // With free intercepts (ANALYSIS=CM) the same, the intercepts the sample
  // means.
  for (const bool means : {false, true}) {
    SCOPED_TRACE(means ? "CM" : "CORRELATION");
    int at = -1;
    std::vector<double> fit;
    const auto out = hs9_correlations("LS", "LS", at, fit, means);
    ASSERT_GE(at, 0);
    ASSERT_GE(fit.size(), 2u);
    EXPECT_NEAR(fit[0], 80.079538, 2e-3);
    EXPECT_EQ(fit[1], 24);
    // With the intercepts the equations run over onto a continued page,
    // whose method line stops the parser: that page is read on its own,
    // from after the method line.
    auto printed = read_parameters(out);
    const int more =
        find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS (CONTINUED)");
    if (more >= 0) {
      std::vector<std::string> page{"  MEASUREMENT EQUATIONS WITH STANDARD ERRORS"};
      page.insert(page.end(), out.begin() + more + 3, out.end());
      printed.merge(read_parameters(page));
    }
    expect_rows(printed, {
                             {"path:V1,F1", 0.828254736, 0.059279072},
                             {"path:V2,F1", 0.415643768, 0.063915757},
                             {"path:V3,F1", 0.555653257, 0.058662002},
                             {"path:V4,F2", 0.858229768, 0.027143918},
                             {"path:V5,F2", 0.824916489, 0.029046679},
                             {"path:V6,F2", 0.860414195, 0.027028210},
                             {"path:V7,F3", 0.467283919, 0.062146340},
                             {"path:V8,F3", 0.628218550, 0.057799596},
                             {"path:V9,F3", 0.831135524, 0.059621617},
                             {"covariance:F1,F2", 0.435299328, 0.064848738},
                             {"covariance:F1,F3", 0.477638215, 0.071638154},
                             {"covariance:F2,F3", 0.293472937, 0.067675821},
                         });
    expect_printed(printed, "variance:E1", 1.0 - 0.828254736 * 0.828254736, NAN, 2e-5);
    // V1's mean of hs9.dat (python: 4.935770).
    if (means) expect_printed(printed, "path:V1,V999", 4.935770, NAN, 1e-6);
  }
}

// The LM test after that LS fit (/LMTEST SET = GVF: the 18 fixed
// loadings) is the test of the function it minimises: against
// ls_correlation_reference.py lm (plain python), with e = r - rho and J the
// derivatives of the rho_ij (i > j) at the LS estimates, the statistic
// (N - 1) (J_c'e)^2 / (H_cc - H_cF H_FF^-1 H_Fc), H = J'J, and the
// parameter change J_c'e / (H_cc - ...): the univariate table's first 18
// rows, in order, to the printed digits.
TEST_F(CorrelationStructure, LagrangeMultiplierTestAfterTheLeastSquaresFit) {
  std::string text = edit(edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION;"),
                          "METHOD=ML;", "METHOD=LS;");
  text = edit(text, "/END", "/LMTEST\n SET = GVF;\n/END");
  write("hs9.dat", slurp("hs9.dat"));
  const auto out = estimate(text);
  const int at = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
  ASSERT_GE(at, 0);
  const struct {
    const char* parameter;
    double chi, change;
  } rows[] = {
      {"V9,F1", 23.086799, 0.726270}, {"V7,F1", 12.962379, -0.309730}, {"V3,F2", 7.220185, -0.206609},
      {"V1,F2", 5.742191, 0.265221},  {"V5,F1", 2.270612, -0.130032},  {"V9,F2", 2.127273, 0.118576},
      {"V3,F3", 1.871421, 0.133027},  {"V8,F2", 1.496265, -0.077574},  {"V2,F3", 1.489419, -0.102767},
      {"V8,F1", 1.462182, -0.133821}, {"V6,F1", 1.075327, 0.092529},   {"V4,F1", 0.208906, 0.040699},
      {"V5,F3", 0.159517, -0.028195}, {"V6,F3", 0.125115, 0.025695},   {"V7,F2", 0.101697, -0.017012},
      {"V1,F3", 0.088365, -0.040821}, {"V2,F2", 0.054377, 0.015212},   {"V4,F3", 0.001628, 0.002926},
  };
  // Three heading lines and a rule below the title; a row holds NO, CODE
  // (two numbers), PARAMETER, CHI-SQUARE, PROB., HANCOCK PROB., CHANGE.
  std::size_t line = static_cast<std::size_t>(at) + 5;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.parameter);
    ASSERT_LT(line, out.size());
    std::istringstream words(out[line++]);
    std::string no, c1, c2, parameter;
    double chi = 0.0, p = 0.0, hancock = 0.0, change = 0.0;
    words >> no >> c1 >> c2 >> parameter >> chi >> p >> hancock >> change;
    EXPECT_EQ(parameter, r.parameter);
    EXPECT_NEAR(chi, r.chi, 6e-4);
    EXPECT_NEAR(change, r.change, 6e-4);
  }
}

// Raw data: the hs9 model (three correlated factors of variance 1) with
// ANALYSIS=CORRELATION. The model is scale invariant and, at its ML
// solution, the implied variances equal the sample variances, so the
// correlation-structure estimates are the standardized ML estimates of the
// covariance structure (the reference's standardized column): the
// loadings and the factor correlations. The chi-square is (N - 1) times
// the reweighted function 1/2 tr[((Sigma - R) Sigma^-1)^2] at that
// solution (the diagonal term vanishes there), computed below from hs9.dat
// and the reference's standardized estimates: 81.0974, not the likelihood
// ratio 85.022 of the covariance structure (the two agree only
// asymptotically; the report says which function is minimized).
TEST_F(CorrelationStructure, RawDataGivesTheStandardizedMlSolution) {
  std::string text = slurp("hs9_cfa.zav");
  const std::string from = "ANALYSIS=COVARIANCE;", to = "ANALYSIS=CORRELATION;";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), to);
  ASSERT_NE(text.find("/TECHNICAL"), std::string::npos);
  text.replace(text.find("/TECHNICAL"), 10, "/PRINT\n DIGITS=6;\n/TECHNICAL");
  write("hs9.dat", slurp("hs9.dat"));
  const auto out = estimate(text);
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const auto printed = read_parameters(out);
  int checked = 0;
  for (const auto& r : read_estimates(reference_file("hs9_cfa_ml.estimates.csv"))) {
    if (r.kind == "path") {
      expect_printed(printed, "path:" + r.first + "," + r.second, r.standardized);
      ++checked;
    } else if (r.kind == "covariance") {
      expect_printed(printed, pair_key("covariance", r.first, r.second), r.standardized);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 12);
  EXPECT_NE(find_line(out, "              THE FUNCTION THAT IS MINIMIZED IS THE RLS FUNCTION."), -1);
  // R of hs9.dat (the divisor cancels) and Sigma of the reference solution.
  std::istringstream data(slurp("hs9.dat"));
  std::vector<std::vector<double>> cases;
  for (std::string line; std::getline(data, line);) {
    std::istringstream row(line);
    std::vector<double> x;
    for (double v; row >> v;) x.push_back(v);
    if (x.size() == 9) cases.push_back(x);
  }
  ASSERT_EQ(cases.size(), 301u);
  std::vector<double> mean(9, 0.0), S(81, 0.0), sigma(81, 0.0);
  for (const auto& x : cases)
    for (int i = 0; i < 9; ++i) mean[i] += x[i] / 301.0;
  for (const auto& x : cases)
    for (int i = 0; i < 9; ++i)
      for (int j = 0; j < 9; ++j) S[i * 9 + j] += (x[i] - mean[i]) * (x[j] - mean[j]);
  double lambda[9] = {}, phi[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int factor[9] = {};
  for (const auto& r : read_estimates(reference_file("hs9_cfa_ml.estimates.csv"))) {
    if (r.kind == "path") {
      const int v = std::stoi(r.first.substr(1)) - 1;
      lambda[v] = r.standardized;
      factor[v] = std::stoi(r.second.substr(1)) - 1;
    } else if (r.kind == "covariance") {
      const int a = std::stoi(r.first.substr(1)) - 1, b = std::stoi(r.second.substr(1)) - 1;
      phi[a][b] = phi[b][a] = r.standardized;
    }
  }
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j)
      sigma[i * 9 + j] = i == j ? 1.0 : lambda[i] * lambda[j] * phi[factor[i]][factor[j]];
  std::vector<double> R(81);
  for (int i = 0; i < 9; ++i)
    for (int l = 0; l < 9; ++l) R[i * 9 + l] = S[i * 9 + l] / std::sqrt(S[i * 10] * S[l * 10]);
  const double F = reweighted_value(sigma, R, 9);
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 300.0 * F, 2e-3);
  EXPECT_EQ(numbers[1], 24);
}

// The hs9 model fitted to the correlations of hs9.dat by ML and then
// AGLS: the AGLS estimates, standard errors, chi-square and independence
// chi-square are those of agls_correlation_reference.py (plain python:
// Gauss-Newton on (r - rho)' Gamma^-1 (r - rho) over the 36 correlations,
// Gamma their asymptotic covariance from the fourth moments with divisor
// N, T = (N - 1) F). The weight of the covariances would give other
// loadings, and divisor N - 1 in the fourth moments would move every
// standard error by 0.17 % and the chi-square by 0.33 %.
//
// With free intercepts (ANALYSIS=CM) the 36 correlations and the 9 means
// are weighted by the inverse of their joint asymptotic covariance (the
// correlations' rows against the means by the delta method from the third
// moments, the means' block the covariance matrix, divisor N). Reference:
// agls_correlation_means_reference.py (plain python Gauss-Newton over the
// 45 moments and 21 parameters). With every intercept free the
// correlations' part is the fit of the correlations alone (the same
// loadings, SEs and chi-square), and the intercepts are the means moved by
// Gamma_mr Gamma_rr^-1 (rho - r) (V1 4.901319 against its mean 4.935770);
// the independence model, the correlations 0 with the means free, is the
// correlations' alone, T0 = (N - 1) r' Gamma_rr^-1 r. (With means the
// equations of V7 to V9 sit on a continued page, which the reader here
// does not take.)
class DistributionFreeCorrelations : public CorrelationStructure,
                                     public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(DistributionFreeCorrelations, FitOfTheSampleCorrelations) {
  int at = -1;
  std::vector<double> fit;
  const bool means = std::get<1>(GetParam());
  const auto out = hs9_correlations(std::get<0>(GetParam()), "AGLS", at, fit, means);
  ASSERT_GE(at, 0);
  ASSERT_GE(fit.size(), 2u);
  EXPECT_NEAR(fit[0], 88.555753562, 2e-3);
  EXPECT_EQ(fit[1], 24);
  const int independence = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE", at);
  ASSERT_GE(independence, 0);
  EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(independence)])[0], 2709.108314, 2e-2);
  // The report of the AGLS pass: from the last condition-code heading
  // before its fit summary (the ML pass's report comes first).
  int head = -1;
  for (int k = find_prefix(out, "  PARAMETER ESTIMATES APPEAR IN ORDER,"); k >= 0 && k < at;
       k = find_prefix(out, "  PARAMETER ESTIMATES APPEAR IN ORDER,", k + 1))
    head = k;
  ASSERT_GE(head, 0);
  const auto printed = read_parameters(std::vector<std::string>(out.begin() + head, out.end()));
  std::vector<Row> rows = {
      {"path:V1,F1", 0.749696278, 0.051100122},       {"path:V2,F1", 0.372103687, 0.046121716},
      {"path:V3,F1", 0.610084631, 0.042812577},       {"path:V4,F2", 0.896921383, 0.020994630},
      {"path:V5,F2", 0.869992907, 0.017477230},       {"path:V6,F2", 0.871530152, 0.019861995},
      {"path:V7,F3", 0.655659049, 0.039794335},       {"path:V8,F3", 0.763166272, 0.034925206},
      {"path:V9,F3", 0.787713564, 0.030640500},       {"covariance:F1,F2", 0.519743655, 0.058054704},
      {"covariance:F1,F3", 0.647245857, 0.057270668}, {"covariance:F2,F3", 0.352478591, 0.058558803},
  };
  if (means) rows.resize(6);
  if (means) rows.push_back({"covariance:F1,F3", 0.647245857, 0.057270668});
  expect_rows(printed, rows);
  expect_printed(printed, "variance:E2", 0.861538846, NAN, 2e-5);
  if (!means) expect_printed(printed, "variance:E9", 0.379507341, NAN, 2e-5);
  if (!means) return;
  // The intercepts to the printed digits: their SEs change by 2e-4 when the
  // means' block takes the fourth moments' divisor as well.
  const Row intercepts[] = {
      {"path:V1,V999", 4.901318687, 0.062879315}, {"path:V2,V999", 5.965173685, 0.062959097},
      {"path:V3,V999", 2.258004275, 0.061195820}, {"path:V4,V999", 3.075429155, 0.062455126},
      {"path:V5,V999", 4.387124085, 0.069566631}, {"path:V6,V999", 2.205709877, 0.059493962},
  };
  for (const Row& r : intercepts) expect_printed(printed, r.key, r.estimate, r.se, 2e-6, 5e-6);
}

// The AGLS pass starts from the first method's estimates; its minimum is
// the same from ML, GLS or LS (METHOD=AGLS alone fits LS first).
INSTANTIATE_TEST_SUITE_P(FirstMethods, DistributionFreeCorrelations,
                         ::testing::Combine(::testing::Values("ML,AGLS", "GLS,AGLS", "AGLS"),
                                            ::testing::Bool()));

// A factor with a mean under ANALYSIS=CM: V1-V6 of hs9.dat, F1 (V1-V3) and
// F2 (V4-V6) correlated, V1 without an intercept, so that F1's mean kappa
// is identified (mu1 = lambda1 kappa, mu_i = a_i + lambda_i kappa for V2
// and V3). As F1 = *V999 + D1 the correlations do not move with kappa. As
// a covariance of an independent F1 with the constant (the references'
// raw-factor-mean), F1's variance 1 is its raw moment, its central
// variance 1 - kappa^2, which the correlations of V1-V3 take: DERIV's raw
// columns have no kappa in those rows. The two forms are one model, with
// one chi-square.
struct FactorMeanForm {
  const char* factor_mean;  // the equation of F1, or nothing
  const char* variances;
  const char* covariances;
};

const FactorMeanForm kFactorEquation{" F1 = 6*V999 + D1;\n", " D1 = 1; F2 = 1;", " D1,F2 = *;"};
const FactorMeanForm kConstantCovariance{"", " F1 = 1; F2 = 1;", " F1,F2 = *; F1,V999 = 0.97*;"};

// One group's job of the factor-mean model on `data`; `groups` on the
// first of several.
std::string factor_mean_job(const std::string& method, const FactorMeanForm& f, const std::string& data,
                            int cases, const std::string& groups = "") {
  return "/TITLE\n a factor mean\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=9; CASES=" + std::to_string(cases) + ";\n METHOD=" + method +
         "; MATRIX=RAW; ANALYSIS=CM;" + groups +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
         " V4 = *V999 + *F2 + E4;\n V5 = *V999 + *F2 + E5;\n V6 = *V999 + *F2 + E6;\n" +
         f.factor_mean + "/VARIANCES\n" + f.variances + "\n E1 TO E6 = *;\n/COVARIANCES\n" + f.covariances +
         "\n/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
}

// The numbers of the chi-square line of the fit summary of `method`.
std::vector<double> summary_chisquare(const std::vector<std::string>& out, const std::string& method) {
  const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method);
  if (at < 0) return {};
  const int chi = find_prefix(out, "  CHI-SQUARE =", at);
  if (chi < 0) return {};
  return numbers_of(out[static_cast<std::size_t>(chi)]);
}

// The references: agls_correlation_means_reference.py, plain python
// Gauss-Newton over the 15 correlations and 6 means of its own sample
// moments. AGLS (factor-mean, raw-factor-mean): the joint weight Gamma^-1
// of the correlations and means, T = 22.585094 on 8 df either way (the
// raw columns had stopped it at 51.774 with other loadings). ML, GLS and
// LS (ml|gls|ls factor-mean|raw-factor-mean): the function of the central
// correlations P and the means, 1/2 tr[((P - R) W)^2] + d'W d - c'C c,
// d = mu - m, c = diag((P - R) W), C = (W o V + I)^-1, with W = V^-1 and
// V = P at the estimates (ML, W and C held within a step) or R (GLS), or
// W = I and C = I/2 (LS); ML and GLS standard errors from the Gauss-Newton
// matrix, LS ones from the sandwich whose middle is the normal-theory
// covariance of the correlations and the means (P their covariance), the
// LS chi-square the ML function at the LS estimates less its Gauss-Newton
// decrease. T = 24.406278 (ML), 23.843516 (GLS), 23.022200 (LS) on 8 df in
// both forms; with the raw columns the covariance form had stopped at
// 34.827, 92.334 and 29.424.
struct FactorMeanCase {
  const char* method;   // METHOD=
  const char* summary;  // the method whose fit summary is read
  const FactorMeanForm* form;
  double chi;
  std::vector<Row> rows;
};

TEST_F(CorrelationStructure, FitOfAFactorMean) {
  const FactorMeanCase cases[] = {
      {"ML,AGLS",
       "AGLS",
       &kFactorEquation,
       22.585094479,
       {{"path:V1,F1", 0.753775597, 0.066054480},
        {"path:V2,F1", 0.457129656, 0.052146338},
        {"path:V3,F1", 0.613530503, 0.054517682},
        {"path:V4,F2", 0.858966536, 0.024295409},
        {"covariance:D1,F2", 0.449989023, 0.068442793},
        {"path:F1,V999", 6.544392240, 0.575346699},
        {"path:V2,V999", 3.043167795, 0.455022148},
        {"path:V3,V999", -1.783273834, 0.610560442},
        {"path:V6,V999", 2.215030579, 0.061804223}}},
      {"ML,AGLS",
       "AGLS",
       &kConstantCovariance,
       22.585094479,
       {{"path:V1,F1", 4.990260304, 0.067075248},
        {"path:V2,F1", 3.026359549, 0.462593280},
        {"path:V3,F1", 4.061788316, 0.611678636},
        {"path:V4,F2", 0.858966536, 0.024295409},
        {"covariance:F1,F2", 0.067970551, 0.010949986},
        {"covariance:F1,V999", 0.988526222, 0.001982833},
        {"path:V2,V999", 3.043167795, 0.455022148},
        {"path:V3,V999", -1.783273834, 0.610560442},
        {"path:V6,V999", 2.215030579, 0.061804223}}},
      {"ML",
       "ML",
       &kFactorEquation,
       24.406278475,
       {{"path:V1,F1", 0.777885679, 0.061922383},
        {"path:V2,F1", 0.431102833, 0.060879490},
        {"path:V3,F1", 0.568447129, 0.058931788},
        {"path:V4,F2", 0.852343363, 0.022570186},
        {"covariance:D1,F2", 0.460628692, 0.064130339},
        {"path:F1,V999", 6.345109303, 0.510516596},
        {"path:V2,V999", 3.352645273, 0.481822553},
        {"path:V3,V999", -1.356443882, 0.554102941},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"ML",
       "ML",
       &kConstantCovariance,
       24.406278475,
       {{"path:V1,F1", 4.996691729, 0.057840098},
        {"path:V2,F1", 2.769157496, 0.482276895},
        {"path:V3,F1", 3.651378530, 0.554330945},
        {"path:V4,F2", 0.852343363, 0.022570186},
        {"covariance:F1,F2", 0.071710740, 0.010458828},
        {"covariance:F1,V999", 0.987807518, 0.001926236},
        {"path:V2,V999", 3.352645273, 0.481822553},
        {"path:V3,V999", -1.356443882, 0.554102941},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"GLS",
       "GLS",
       &kFactorEquation,
       23.843516323,
       {{"path:V1,F1", 0.783751977, 0.056597607},
        {"path:V2,F1", 0.454763739, 0.057081428},
        {"path:V3,F1", 0.589312168, 0.054894998},
        {"path:V4,F2", 0.854669248, 0.022004769},
        {"covariance:D1,F2", 0.494850431, 0.061912832},
        {"path:F1,V999", 6.297616849, 0.460701573},
        {"path:V2,V999", 3.224112084, 0.438047332},
        {"path:V3,V999", -1.460846955, 0.508193005},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"GLS",
       "GLS",
       &kConstantCovariance,
       23.843516323,
       {{"path:V1,F1", 4.997608354, 0.057707322},
        {"path:V2,F1", 2.899809029, 0.438042326},
        {"path:V3,F1", 3.757759468, 0.508267999},
        {"path:V4,F2", 0.854669248, 0.022004769},
        {"covariance:F1,F2", 0.077605122, 0.010006238},
        {"covariance:F1,V999", 0.987626342, 0.001776925},
        {"path:V2,V999", 3.224112084, 0.438047332},
        {"path:V3,V999", -1.460846955, 0.508193005},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"LS",
       "LS",
       &kFactorEquation,
       23.022200136,
       {{"path:V1,F1", 0.849149357, 0.071744359},
        {"path:V2,F1", 0.434489136, 0.065139844},
        {"path:V3,F1", 0.517459145, 0.063636175},
        {"path:V4,F2", 0.860491025, 0.024949983},
        {"covariance:D1,F2", 0.436276052, 0.065779007},
        {"path:F1,V999", 5.812604833, 0.495789380},
        {"path:V2,V999", 3.562526212, 0.493413349},
        {"path:V3,V999", -0.757370245, 0.533278738},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"LS",
       "LS",
       &kConstantCovariance,
       23.022200136,
       {{"path:V1,F1", 5.008280816, 0.058184860},
        {"path:V2,F1", 2.562615857, 0.494258209},
        {"path:V3,F1", 3.051972763, 0.533849664},
        {"path:V4,F2", 0.860491025, 0.024949983},
        {"covariance:F1,F2", 0.073970199, 0.010551033},
        {"covariance:F1,V999", 0.985521746, 0.002416481},
        {"path:V2,V999", 3.562526212, 0.493413349},
        {"path:V3,V999", -0.757370245, 0.533278738},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const FactorMeanCase& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.form == &kFactorEquation ? " F1 = *V999 + D1" : " F1,V999 = *"));
    const auto out = estimate(factor_mean_job(c.method, *c.form, "hs9.dat", 301));
    const int at = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.summary);
    ASSERT_GE(at, 0);
    const auto fit = summary_chisquare(out, c.summary);
    ASSERT_GE(fit.size(), 2u);
    EXPECT_NEAR(fit[0], c.chi, 2e-3);
    EXPECT_EQ(fit[1], 8);
    expect_rows(read_parameters(std::vector<std::string>(out.begin() + at, out.end())), c.rows);
  }
}

// SE=OBSERVED of the factor-mean model (its F1 = *V999 + D1 form) by ML,
// GLS and LS: observed_correlation_means_reference.py differentiates the
// gradient of the correlations' and the means' function the estimates
// solve (W and C formed at every point by ML, R^-1 held by GLS) by central
// differences, h and 2h extrapolated, each element the mean of its two
// values; standard errors from 2 H^-1 / (N - 1). The expected
// information's (FitOfAFactorMean) differ: ML's kappa 0.5105 against
// 0.5557, GLS's 0.4607 against 0.4647.
TEST_F(CorrelationStructure, ObservedInformationOfAFactorMean) {
  const FactorMeanCase cases[] = {
      {"ML",
       "ML",
       &kFactorEquation,
       24.406278475,
       {{"path:V1,F1", 0.777885679, 0.067520537},
        {"path:V2,F1", 0.431102833, 0.068100334},
        {"path:V3,F1", 0.568447129, 0.062807032},
        {"path:V4,F2", 0.852343363, 0.022688781},
        {"covariance:D1,F2", 0.460628692, 0.063193258},
        {"path:F1,V999", 6.345109303, 0.555734486},
        {"path:V2,V999", 3.352645273, 0.581801656},
        {"path:V3,V999", -1.356443882, 0.614098305},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      {"GLS",
       "GLS",
       &kFactorEquation,
       23.843516323,
       {{"path:V1,F1", 0.783751977, 0.057101874},
        {"path:V2,F1", 0.454763739, 0.060248968},
        {"path:V3,F1", 0.589312168, 0.057026515},
        {"path:V4,F2", 0.854669248, 0.022184127},
        {"covariance:D1,F2", 0.494850431, 0.061605201},
        {"path:F1,V999", 6.297616849, 0.464701785},
        {"path:V2,V999", 3.224112084, 0.484159122},
        {"path:V3,V999", -1.460846955, 0.525083383},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
      // LS: the sandwich's bread half the derivative of the LS gradient,
      // the chi-square the ML function less its step by the observed ML
      // information (23.022 with the expected one).
      {"LS",
       "LS",
       &kFactorEquation,
       23.769307278,
       {{"path:V1,F1", 0.849149357, 0.073544446},
        {"path:V2,F1", 0.434489136, 0.069973191},
        {"path:V3,F1", 0.517459145, 0.065305093},
        {"path:V4,F2", 0.860491025, 0.025322290},
        {"covariance:D1,F2", 0.436276052, 0.063573910},
        {"path:F1,V999", 5.812604833, 0.507997742},
        {"path:V2,V999", 3.562526212, 0.557196448},
        {"path:V3,V999", -0.757370245, 0.550366796},
        {"path:V6,V999", 2.185571902, 0.057735027}}},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const FactorMeanCase& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = estimate(factor_mean_job(c.method, *c.form, "hs9.dat", 301, " SE=OBSERVED;"));
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    const int at = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.summary);
    ASSERT_GE(at, 0);
    const auto fit = summary_chisquare(out, c.summary);
    ASSERT_GE(fit.size(), 2u);
    EXPECT_NEAR(fit[0], c.chi, 2e-3);
    const auto printed = read_parameters(std::vector<std::string>(out.begin() + at, out.end()));
    // The run stops at a change of 1e-6.
    for (const Row& r : c.rows) expect_printed(printed, r.key, r.estimate, r.se, 1e-5, 1e-5);
  }
}

// SE=EXACTOBS of the same model: a correlation structure has no exact
// form (OBXACT's second derivatives are of the covariances' ML function);
// its information is the structure's own, whatever SE= asks for: the
// standard errors of agls_correlation_means_reference.py's ml, gls and ls
// fits, FitOfAFactorMean's.
TEST_F(CorrelationStructure, ExactInformationOfAFactorMeanIsTheStructuresOwn) {
  const struct {
    const char* method;
    std::vector<Row> rows;
  } cases[] = {
      {"ML",
       {{"path:V1,F1", 0.777885679, 0.061922383},
        {"path:F1,V999", 6.345109303, 0.510516596},
        {"path:V3,V999", -1.356443882, 0.554102941}}},
      {"GLS",
       {{"path:V1,F1", 0.783751977, 0.056597607},
        {"path:F1,V999", 6.297616849, 0.460701573},
        {"path:V3,V999", -1.460846955, 0.508193005}}},
      {"LS",
       {{"path:V1,F1", 0.849149357, 0.071744359},
        {"path:F1,V999", 5.812604833, 0.495789380},
        {"path:V3,V999", -0.757370245, 0.533278738}}},
  };
  write("hs9.dat", slurp("hs9.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = estimate(factor_mean_job(c.method, kFactorEquation, "hs9.dat", 301, " SE=EXACTOBS;"));
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** SE="), 0);
    const int at = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const auto printed = read_parameters(std::vector<std::string>(out.begin() + at, out.end()));
    for (const Row& r : c.rows) expect_printed(printed, r.key, r.estimate, r.se, 1e-5, 1e-5);
  }
}

// The factor mean as a covariance with the constant in two groups
// (hs9_odd.dat, hs9_even.dat), each with its own parameters: the joint fit
// is each half's own, the reference's raw-factor-mean by ML, GLS and LS on
// each half, and the chi-square their sum on 16 df: ML 23.560508 +
// 12.134999, GLS 25.282828 + 13.403048, LS 21.533670 + 11.474367 (with
// the raw columns ML had not come to a solution, its weight singular, GLS
// stopped at 204.777 and LS at 45.540).
struct FactorMeanGroupsCase {
  const char* method;
  double chi;
  std::vector<Row> odd, even;
};

TEST_F(CorrelationStructure, FactorMeanInTwoGroups) {
  const FactorMeanGroupsCase cases[] = {
      {"ML",
       23.560508473 + 12.134998611,
       {{"path:V1,F1", 5.003278212, 0.081868933},
        {"path:V2,F1", 2.564296905, 0.613119925},
        {"covariance:F1,F2", 0.074486486, 0.014790942},
        {"covariance:F1,V999", 0.985005403, 0.003052290}},
       {{"path:V1,F1", 4.993380002, 0.082045952},
        {"path:V2,F1", 2.941665706, 0.762761373},
        {"covariance:F1,F2", 0.072910262, 0.014709910},
        {"covariance:F1,V999", 0.989977397, 0.002481872}}},
      {"GLS",
       25.282827520 + 13.403047746,
       {{"path:V1,F1", 5.005401748, 0.081473411},
        {"path:V2,F1", 2.784269137, 0.539362667},
        {"covariance:F1,F2", 0.087427617, 0.013747536},
        {"covariance:F1,V999", 0.984587515, 0.002650780}},
       {{"path:V1,F1", 5.000065339, 0.081899015},
        {"path:V2,F1", 2.963036755, 0.646252534},
        {"covariance:F1,F2", 0.081547098, 0.014007113},
        {"covariance:F1,V999", 0.988653747, 0.002429481}}},
      {"LS",
       21.533669689 + 11.474367084,
       {{"path:V1,F1", 5.023729737, 0.083235608},
        {"path:V2,F1", 2.161588374, 0.617636115},
        {"covariance:F1,F2", 0.073463071, 0.015192021},
        {"covariance:F1,V999", 0.980995461, 0.004462751}},
       {{"path:V1,F1", 4.996174978, 0.082189132},
        {"path:V2,F1", 3.163180256, 0.825911221},
        {"covariance:F1,F2", 0.075891877, 0.014680089},
        {"covariance:F1,V999", 0.989423580, 0.002714568}}},
  };
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  for (const FactorMeanGroupsCase& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out =
        estimate(factor_mean_job(c.method, kConstantCovariance, "hs9_odd.dat", 151, " GROUPS=2;") +
                 factor_mean_job(c.method, kConstantCovariance, "hs9_even.dat", 150));
    const auto fit = summary_chisquare(out, c.method);
    ASSERT_GE(fit.size(), 2u);
    EXPECT_NEAR(fit[0], c.chi, 2e-3);
    EXPECT_EQ(fit[1], 16);
    // Each group's report starts with its measurement equations.
    const int first = find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS");
    ASSERT_GE(first, 0);
    const int second = find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS", first + 1);
    ASSERT_GT(second, first);
    expect_rows(read_parameters(std::vector<std::string>(out.begin() + first, out.begin() + second)), c.odd);
    expect_rows(read_parameters(std::vector<std::string>(out.begin() + second, out.end())), c.even);
  }
}

// The standardized solution of the factor-mean model, by ML, in a CM and in
// a MOMENT analysis, each form: the coefficients and R-squares, worked out
// here from the run's own unstandardized estimates, are those of the
// central moments. F1's variance about its mean is 1 - kappa^2 when its
// mean is its covariance with the constant (its raw moment fixed at 1), and
// D1's 1 as F1 = *V999 + D1. So the loading of V_i is lambda_i sd(F1) /
// sd(V_i), sd(V_i)^2 = lambda_i^2 sd(F1)^2 + theta_i, and F1's correlation
// with F2 is phi12 / sd(F1) (to 1e-4: kappa is read to six decimals and
// 1 - kappa^2 is small). Read as raw moments (as the report had them)
// the covariance form's V3 loading was 1.776530 and V2's R-square 0.970.
TEST_F(CorrelationStructure, StandardizedSolutionOfAFactorMean) {
  write("hs9.dat", slurp("hs9.dat"));
  for (const char* analysis : {"CM", "MOMENT"}) {
    std::vector<PrintedMap> standardized;
    for (const FactorMeanForm* form : {&kFactorEquation, &kConstantCovariance}) {
      const bool path = form == &kFactorEquation;
      SCOPED_TRACE(std::string(analysis) + (path ? " F1 = *V999 + D1" : " F1,V999 = *"));
      std::string job = factor_mean_job("ML", *form, "hs9.dat", 301);
      job.replace(job.find("ANALYSIS=CM;"), 12, std::string("ANALYSIS=") + analysis + ";");
      const auto out = estimate(job);
      const PrintedMap printed = read_parameters(out);
      auto value = [&](const std::string& key) {
        const auto it = printed.find(key);
        EXPECT_NE(it, printed.end()) << key;
        return it == printed.end() ? NAN : it->second.estimate;
      };
      double var_f1 = 1.0;
      if (!path) {
        const double kappa = value("covariance:F1,V999");
        var_f1 = 1.0 - kappa * kappa;
      }
      for (int i = 1; i <= 3; ++i) {
        const std::string v = "V" + std::to_string(i);
        const double lambda = value("path:" + v + ",F1");
        const double theta = value("variance:E" + std::to_string(i));
        const double expected = lambda * std::sqrt(var_f1 / (lambda * lambda * var_f1 + theta));
        expect_printed(printed, "std.path:" + v + ",F1", expected, NAN, 1e-4);
      }
      const double phi12 = value(path ? "covariance:D1,F2" : "covariance:F1,F2");
      expect_printed(printed, path ? "std.covariance:D1,F2" : "std.covariance:F1,F2",
                     phi12 / std::sqrt(var_f1), NAN, 1e-4);
      const int head = find_prefix(out, "  STANDARDIZED SOLUTION:");
      ASSERT_GE(head, 0);
      const int v2 = find_prefix(out, "    V2   =V2  =", head);
      ASSERT_GE(v2, 0);
      const double std_v2 = value("std.path:V2,F1");
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(v2)]).back(), std_v2 * std_v2, 6e-4);
      standardized.push_back(printed);
    }
    // One model, one standardized solution.
    for (const char* key : {"std.path:V1,F1", "std.path:V2,F1", "std.path:V3,F1", "std.path:V4,F2"}) {
      SCOPED_TRACE(key);
      ASSERT_EQ(standardized[0].count(key), 1u);
      ASSERT_EQ(standardized[1].count(key), 1u);
      EXPECT_NEAR(standardized[0].at(key).estimate, standardized[1].at(key).estimate, 3e-6);
    }
  }
}

// ANALYSIS=CM: the correlation structure of the central block with free
// intercepts. V1-V3 of hs9.dat, one factor of variance 1: the loadings are
// the just-identified lambda_i = sqrt(r_ij r_ik / r_jk) of the sample
// correlations (divisor N - 1), the error variances 1 - lambda_i^2 and the
// intercepts the sample means, all computed here from the cases (a plain
// python computation gives the same: .620931, .478870, .709689 and means
// 4.935770, 6.088040, 2.250415). The intercepts saturate the means, so the
// loadings' standard errors are those of the correlation structure: the
// delta method with the normal-theory covariance of the correlations (see
// JustIdentified), N - 1 = 300. By LS the sandwich gives the same.
class CorrelationsWithMeans : public CorrelationStructure,
                              public ::testing::WithParamInterface<const char*> {};

// A one-factor model of the first `indicators` variables of hs9.dat, with
// free intercepts under ANALYSIS=CM.
std::string hs9_one_factor(const std::string& method, const std::string& analysis, int indicators) {
  std::string equations;
  for (int i = 1; i <= indicators; ++i) {
    const std::string v = std::to_string(i);
    equations += " V" + v + " = " + (analysis == "CM" ? "*V999 + " : "") + "*F1 + E" + v + ";\n";
  }
  return "/TITLE\n correlations and means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301;\n"
         " METHOD=" +
         method + "; MATRIX=RAW; ANALYSIS=" + analysis + ";\n/EQUATIONS\n" + equations +
         "/VARIANCES\n F1 = 1;\n E1 TO E" + std::to_string(indicators) +
         " = *;\n/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
}

TEST_P(CorrelationsWithMeans, InterceptsAreTheSampleMeans) {
  const std::string data = slurp("hs9.dat");
  write("hs9.dat", data);
  const auto out = estimate(hs9_one_factor(GetParam(), "CM", 3));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  std::vector<std::vector<double>> cases;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<double> x(3);
    if (row >> x[0] >> x[1] >> x[2]) cases.push_back(x);
  }
  ASSERT_EQ(cases.size(), 301u);
  const double n = static_cast<double>(cases.size());
  double mean[3] = {}, c[3][3] = {}, r[3][3];
  for (const auto& x : cases)
    for (int i = 0; i < 3; ++i) mean[i] += x[i] / n;
  for (const auto& x : cases)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c[i][j] += (x[i] - mean[i]) * (x[j] - mean[j]) / (n - 1);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = c[i][j] / std::sqrt(c[i][i] * c[j][j]);
  const auto printed = read_parameters(out);
  for (int v = 0; v < 3; ++v) {
    const int j = (v + 1) % 3, k = (v + 2) % 3;
    const double lambda = std::sqrt(r[v][j] * r[v][k] / r[j][k]);
    const std::string name = std::to_string(v + 1);
    expect_printed(printed, "path:V" + name + ",F1", lambda, just_identified_se(r, v, n - 1), 1e-5, 2e-3);
    // The means are weighted by the model's central block, of unit
    // diagonal, so a free intercept's variance is 1 / (N - 1) by every
    // method (LS: its sandwich's means block).
    expect_printed(printed, "path:V" + name + ",V999", mean[v], std::sqrt(1.0 / (n - 1)), 1e-6, 1e-4);
    const auto it = printed.find("variance:E" + name);
    ASSERT_NE(it, printed.end());
    EXPECT_NEAR(it->second.estimate, 1.0 - lambda * lambda, 1e-5);
  }
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 0.0, 1e-3);
  EXPECT_EQ(numbers[1], 0);
}

// Over-identified (V1-V4): the intercepts still saturate the means, so
// the correlation structure with means has the solution, the chi-square
// and the residuals (central, the means' row 0) of ANALYSIS=CORRELATION.
TEST_P(CorrelationsWithMeans, OverIdentifiedAsWithoutMeans) {
  write("hs9.dat", slurp("hs9.dat"));
  const auto with_means = estimate(hs9_one_factor(GetParam(), "CM", 4));
  const auto without = estimate(hs9_one_factor(GetParam(), "CORRELATION", 4));
  const auto a = read_parameters(with_means), b = read_parameters(without);
  for (int v = 1; v <= 4; ++v) {
    const std::string key = "path:V" + std::to_string(v) + ",F1";
    ASSERT_NE(b.find(key), b.end()) << key;
    expect_printed(a, key, b.at(key).estimate, *b.at(key).se, 1e-5, 1e-4);
  }
  const auto chi_a = numbers_of(line_with(with_means, "  CHI-SQUARE ="));
  const auto chi_b = numbers_of(line_with(without, "  CHI-SQUARE ="));
  ASSERT_GE(chi_a.size(), 2u);
  ASSERT_GE(chi_b.size(), 2u);
  EXPECT_GT(chi_b[0], 1.0);
  EXPECT_NEAR(chi_a[0], chi_b[0], 2e-3);
  EXPECT_EQ(chi_a[1], chi_b[1]);
  const int ra = find_line(with_means, "  RESIDUAL COVARIANCE/MEAN MATRIX  (S-SIGMA) :");
  const int rb = find_line(without, "  RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :");
  ASSERT_GE(ra, 0);
  ASSERT_GE(rb, 0);
  const auto row_a = numbers_of(with_means[ra + 7]), row_b = numbers_of(without[rb + 7]);
  ASSERT_EQ(row_a.size(), 4u);
  ASSERT_EQ(row_b.size(), 4u);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(row_a[j], row_b[j], 2e-6) << j;
  EXPECT_EQ(numbers_of(with_means[ra + 8]), (std::vector<double>{0, 0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Methods, CorrelationsWithMeans, ::testing::Values("ML", "GLS", "LS"));

// The correlations of V1-V3 of hs9.dat, one factor of variance 1, by LS: a
// just-identified model, so LS reaches the ML solution, lambda_i =
// sqrt(r_ij r_ik / r_jk) (a plain python computation from the cases:
// .620931, .478870, .709689) with error variances 1 - lambda_i^2
// (.614444, .770683, .496342), and a chi-square of 0. Its sandwich with
// the correlations' middle matrix is the delta-method covariance, so its
// standard errors are the ML run's (1e-4).
TEST_F(CorrelationStructure, JustIdentifiedCorrelationsByLeastSquaresGiveTheMlSolution) {
  write("hs9.dat", slurp("hs9.dat"));
  const auto ls = estimate(hs9_one_factor("LS", "CORRELATION", 3));
  const auto ml = estimate(hs9_one_factor("ML", "CORRELATION", 3));
  EXPECT_EQ(find_prefix(ls, " *** ESTIMATION BY"), -1);
  const auto by_ls = read_parameters(ls), by_ml = read_parameters(ml);
  const double loadings[3] = {0.620931, 0.478870, 0.709689}, errors[3] = {0.614444, 0.770683, 0.496342};
  for (int v = 0; v < 3; ++v) {
    const std::string name = std::to_string(v + 1), key = "path:V" + name + ",F1";
    ASSERT_NE(by_ml.find(key), by_ml.end()) << key;
    ASSERT_TRUE(by_ml.at(key).se.has_value()) << key;
    expect_printed(by_ls, key, loadings[v], *by_ml.at(key).se, 2e-6, 1e-4);
    expect_printed(by_ls, "variance:E" + name, errors[v], NAN, 2e-6);
  }
  const auto chi = numbers_of(line_with(ls, "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 0.0, 1e-3);
  EXPECT_EQ(chi[1], 0);
}

// GLS with V1's intercept fixed at 4: the covariance part does not move
// (its weight is the sample one), and the free intercepts minimise
// e' R^-1 e with e_1 = m_1 - 4, so e_j = r_j1 e_1. The residuals are
// printed in central form: V1's diagonal 0 (the unit diagonal), the means'
// row e. R and m from the cases.
TEST_F(CorrelationStructure, FixedInterceptMovesTheOtherMeansByGls) {
  const std::string data = slurp("hs9.dat");
  write("hs9.dat", data);
  const auto out = estimate(edit(hs9_one_factor("GLS", "CM", 4), "V1 = *V999", "V1 = 4V999"));
  std::vector<std::vector<double>> cases;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<double> x(4);
    if (row >> x[0] >> x[1] >> x[2] >> x[3]) cases.push_back(x);
  }
  ASSERT_EQ(cases.size(), 301u);
  const double n = static_cast<double>(cases.size());
  double mean[4] = {}, c[4] = {}, v[4] = {};
  for (const auto& x : cases)
    for (int i = 0; i < 4; ++i) mean[i] += x[i] / n;
  for (const auto& x : cases)
    for (int i = 0; i < 4; ++i) {
      c[i] += (x[i] - mean[i]) * (x[0] - mean[0]);
      v[i] += (x[i] - mean[i]) * (x[i] - mean[i]);
    }
  const int at = find_line(out, "  RESIDUAL COVARIANCE/MEAN MATRIX  (S-SIGMA) :");
  ASSERT_GE(at, 0);
  EXPECT_EQ(numbers_of(out[at + 4]), (std::vector<double>{0}));
  const auto means = numbers_of(out[at + 8]);
  ASSERT_EQ(means.size(), 4u);
  const double e1 = mean[0] - 4.0;
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(means[j], c[j] / std::sqrt(v[j] * v[0]) * e1, 2e-6) << j;
}

// SE=OBSERVED of the hs9 model fitted to its correlations by ML or GLS:
// observed_correlation_reference.py (plain python) differentiates the
// correlation structure's gradient (correlation_groups_reference.py's, the
// error variances following the unit diagonal, W = Sigma^-1 and C formed at
// every point for ML, R^-1 held for GLS) by central differences; the
// standard errors from 2 H^-1 / (N - 1). The expected information's differ
// by up to 0.014 (ML's phi_31: 0.0729 against 0.0864). With ROBUST the same
// standard errors, and the robust ones and traces with M the inverse of
// that observed information (the script's `robust`).
struct ObservedCorrelationCase {
  const char* method;
  double chi;
  // lambda 1..9, phi 21, 31, 32.
  std::vector<double> estimates, se;
  double scaled, adjusted;
  int adjusted_df;
  std::vector<double> robust_se;
};

class ObservedCorrelations : public CorrelationStructure,
                             public ::testing::WithParamInterface<ObservedCorrelationCase> {};

TEST_P(ObservedCorrelations, StandardErrorsFromTheDerivativeOfTheGradient) {
  const ObservedCorrelationCase& c = GetParam();
  write("hs9.dat", slurp("hs9.dat"));
  for (const bool robust : {false, true}) {
    SCOPED_TRACE(robust ? "ROBUST" : "normal theory");
    std::string text =
        edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION; SE=OBSERVED;");
    text = edit(text, "METHOD=ML;", std::string("METHOD=") + c.method + (robust ? ",ROBUST;" : ";"));
    text = edit(text, "/TECHNICAL", "/PRINT\n FIT=ALL; ZVI;\n/TECHNICAL");
    const auto out = estimate(text);
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.chi, 2e-3);
    const auto zvi = lines("c.zvi");
    const auto values = zvi_record(zvi, "FREE PARAMETER VALUES");
    const auto se = zvi_record(zvi, "PARAMETER STANDARD ERRORS");
    const auto rse = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
    // F2,F1, F3,F1, F3,F2, E1-E9 (no standard error: they follow the unit
    // diagonal), V1-V9; the run stops at a change of 1e-6.
    ASSERT_EQ(values.size(), 21u);
    ASSERT_EQ(se.size(), 21u);
    ASSERT_EQ(rse.size(), robust ? 21u : 0u);
    for (int x = 0; x < 21; ++x) {
      if (x >= 3 && x < 12) {
        EXPECT_EQ(se[x], 0.0) << x;
        continue;
      }
      const std::size_t k = static_cast<std::size_t>(x < 3 ? 9 + x : x - 12);
      EXPECT_NEAR(values[x], c.estimates[k], 3e-5) << x;
      EXPECT_NEAR(se[x], c.se[k], 1e-4 * c.se[k]) << x;
      if (robust) {
        EXPECT_NEAR(rse[x], c.robust_se[k], 1e-4 * c.robust_se[k]) << x;
      }
    }
    if (!robust) continue;
    // With the expected information's M the scaled statistic would be 78.202 (ML).
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), c.scaled, 1e-3);
    const int at = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(at, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], c.adjusted, 2e-3);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
}

// By LS (ls_correlation_reference.py observed): the sandwich's bread the
// derivative of the LS gradient (J'J less the residuals' second
// derivatives of the correlations), its middle the normal-theory
// covariance of the correlations as with the expected information, and
// the chi-square the ML function less its step by the observed ML
// information at the LS estimates (80.080 with the expected one; the
// loadings' standard errors 0.0593, 0.0639, 0.0587 there).
TEST_F(CorrelationStructure, ObservedInformationOfTheLsFit) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=CORRELATION; SE=OBSERVED;");
  text = edit(edit(text, "METHOD=ML;", "METHOD=LS;"), "/TECHNICAL", "/PRINT\n ZVI;\n/TECHNICAL");
  const auto out = estimate(text);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), 73.407182, 2e-3);
  const std::vector<double> estimates = {0.828254736, 0.415643768, 0.555653257, 0.858229768,
                                         0.824916489, 0.860414195, 0.467283919, 0.628218550,
                                         0.831135524, 0.435299328, 0.477638215, 0.293472937};
  const std::vector<double> se = {0.059207271, 0.065399751, 0.061093708, 0.027448373,
                                  0.028860042, 0.027684291, 0.069453044, 0.066677801,
                                  0.068182583, 0.063593889, 0.072855451, 0.067091359};
  const auto zvi = lines("c.zvi");
  const auto values = zvi_record(zvi, "FREE PARAMETER VALUES");
  const auto printed_se = zvi_record(zvi, "PARAMETER STANDARD ERRORS");
  ASSERT_EQ(values.size(), 21u);
  ASSERT_EQ(printed_se.size(), 21u);
  for (int x = 0; x < 21; ++x) {
    if (x >= 3 && x < 12) continue;
    const std::size_t k = static_cast<std::size_t>(x < 3 ? 9 + x : x - 12);
    EXPECT_NEAR(values[x], estimates[k], 3e-5) << x;
    EXPECT_NEAR(printed_se[x], se[k], 1e-4 * se[k]) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Methods, ObservedCorrelations,
    ::testing::Values(
        ObservedCorrelationCase{
            "ML",
            81.097355035,
            {0.771880176, 0.423600648, 0.581132359, 0.851582266, 0.855065440, 0.838010106, 0.569514806,
             0.723044248, 0.665009406, 0.458509338, 0.470534752, 0.282984819},
            {0.057649130, 0.062919162, 0.058644625, 0.022671594, 0.022277911, 0.023550971, 0.058956670,
             0.062792356, 0.066307531, 0.063650118, 0.086450299, 0.071625522},
            83.409585995,
            56.396682014,
            16,
            {0.074384825, 0.067967226, 0.065808615, 0.025191823, 0.021272664, 0.022730362, 0.071029367,
             0.078781950, 0.087976304, 0.073463500, 0.118657254, 0.085580113}},
        ObservedCorrelationCase{
            "GLS",
            90.152063859,
            {0.754020610, 0.381422252, 0.579102817, 0.876758863, 0.874484905, 0.851988584, 0.650296921,
             0.743209389, 0.769323452, 0.549750827, 0.607788430, 0.351410507},
            {0.047895656, 0.057631866, 0.051892829, 0.021121758, 0.021174673, 0.022092927, 0.049730084,
             0.040717003, 0.041986985, 0.061774104, 0.067336450, 0.059730921},
            87.814692206,
            72.638208465,
            20,
            {0.057966170, 0.058734862, 0.056103270, 0.023263878, 0.019741958, 0.021555532, 0.052284513,
             0.037619823, 0.038131185, 0.070015611, 0.071591823, 0.065879231}}),
    [](const auto& info) { return std::string(info.param.method); });

}  // namespace
}  // namespace zav::testing
