// Mean structures (ANALYSIS=MOMENT, the constant V999 in the equations)
// estimated by zavcalc as a user runs it, against independent values:
//   - the hs9 model with a free intercept in every equation: the means are
//     saturated, so the covariance part of every estimate, the chi-square,
//     its degrees of freedom, the independence model and the fit indices
//     are those of the covariance-only reference case, and each intercept
//     is the sample mean;
//   - restricted means whose estimates have a closed form in the sample
//     moments (derived below), computed here from hs9.dat;
//   - the same for ANALYSIS=AM, the augmented moment matrix, with and
//     without the constant.
// Conventions of the engine: S has divisor N - 1 and the statistics and
// standard errors are scaled with n = N - 1 (the reference README).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"
#include "hs9_run.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// `text` with every `from` replaced by `to`; the test fails when there is
// none, so that an edit of a reference file cannot go unnoticed.
std::string edit_all(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  for (; at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

// The sample moments of hs9.dat: means and covariances (divisor N - 1).
struct Moments {
  int N = 0;
  double mean[9] = {};
  double cov[9][9] = {};
};

const Moments& hs9() {
  static const Moments m = [] {
    Moments r;
    std::ifstream in(reference_file("hs9.dat"));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::vector<double> x(9);
      bool ok = true;
      for (double& v : x) ok = ok && static_cast<bool>(s >> v);
      if (ok) rows.push_back(x);
    }
    r.N = static_cast<int>(rows.size());
    for (const auto& x : rows)
      for (int i = 0; i < 9; ++i) r.mean[i] += x[i] / r.N;
    for (const auto& x : rows)
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) r.cov[i][j] += (x[i] - r.mean[i]) * (x[j] - r.mean[j]) / (r.N - 1);
    return r;
  }();
  return m;
}

// ln |S| of the nine variables by a Cholesky factor.
double log_det_hs9() {
  const Moments& m = hs9();
  double L[9][9] = {};
  double logdet = 0.0;
  for (int j = 0; j < 9; ++j) {
    double d = m.cov[j][j];
    for (int k = 0; k < j; ++k) d -= L[j][k] * L[j][k];
    L[j][j] = std::sqrt(d);
    logdet += 2.0 * std::log(L[j][j]);
    for (int i = j + 1; i < 9; ++i) {
      double s = m.cov[i][j];
      for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
      L[i][j] = s / L[j][j];
    }
  }
  return logdet;
}

std::string var(const char* prefix, int i) { return prefix + std::to_string(i); }

// The chi-square and degrees of freedom of a line "... = value ... df ...".
void expect_chi_square(const std::vector<std::string>& out, const std::string& prefix, double chi, int df) {
  SCOPED_TRACE(prefix);
  const auto numbers = numbers_of(line_with(out, prefix));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], chi, std::max(1e-4 * chi, 0.6e-3));
  EXPECT_EQ(numbers[1], df);
}

class MeanStructure : public Hs9Run {
 protected:
  std::vector<std::string> job(const std::string& text) {
    const auto out = Hs9Run::job(text);
    EXPECT_EQ(find_prefix(out, " *** ERROR"), -1);
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    return out;
  }
};

// The hs9 command file (raw data, or the /MATRIX of hs9_cov.zav with the
// sample means in a /MEANS section) with a free intercept in each equation,
// ANALYSIS=MOMENT, METHOD= `method` and six printed decimals.
std::string saturated_means(bool matrix, const std::string& method, const std::string& analysis = "MOMENT") {
  std::string text = slurp(matrix ? "hs9_cov.zav" : "hs9_cfa.zav");
  text = edit_all(text, "METHOD=ML; ", "");
  text = edit_all(text, "ANALYSIS=COVARIANCE;", "ANALYSIS=" + analysis + ";\n METHOD=" + method + ";");
  text = edit_all(text, " = *F", " = *V999 + *F");
  text = edit_all(text, "/TECHNICAL", "/PRINT\n DIGITS=6;\n/TECHNICAL");
  if (matrix) {
    std::ostringstream means;
    means << std::setprecision(12) << "/MEANS\n";
    for (int i = 0; i < 9; ++i) means << ' ' << hs9().mean[i] << (i == 4 || i == 8 ? "\n" : "");
    text = edit_all(text, "/MATRIX", means.str() + "/MATRIX");
  }
  return text;
}

struct SaturatedCase {
  const char* label;
  bool matrix;
  const char* method;
  const char* estimates;  // reference estimates of the covariance-only model
  const char* fit;        // reference fit measures, or nullptr
  const char* analysis = "MOMENT";
};

// ANALYSIS=AM fits the augmented moment matrix S_a = [[S + m m', m], [m',
// 1]] by Sigma_a = [[Sigma + mu mu', mu], [mu', 1]]. Its ML function is the
// one of the moments: |S_a| = |S| and tr(S_a Sigma_a^-1) = tr(S Sigma^-1)
// + (m - mu)' Sigma^-1 (m - mu) + 1. Its GLS function with W = S_a^-1 is,
// at mu = m, the covariance GLS function, and the GLS weight of the
// non-constant moments is the inverse of their normal-theory covariance
// (S_a^-1 maps the constant's column to the unit vector), so the
// estimates, standard errors and statistics of saturated means are those
// of ANALYSIS=MOMENT again.
const SaturatedCase kSaturated[] = {
    {"ML raw data", false, "ML", "hs9_cfa_ml.estimates.csv", "hs9_cfa_ml.fit.csv"},
    {"ML matrix and means", true, "ML", "hs9_cfa_ml.estimates.csv", "hs9_cfa_ml.fit.csv"},
    {"GLS raw data", false, "GLS", "hs9_cfa_gls.estimates.csv", "hs9_cfa_gls.fit.csv"},
    {"AM ML raw data", false, "ML", "hs9_cfa_ml.estimates.csv", "hs9_cfa_ml.fit.csv", "AM"},
    {"AM ML matrix and means", true, "ML", "hs9_cfa_ml.estimates.csv", "hs9_cfa_ml.fit.csv", "AM"},
    {"AM GLS raw data", false, "GLS", "hs9_cfa_gls.estimates.csv", "hs9_cfa_gls.fit.csv", "AM"},
};

// With saturated means the mean and covariance parameters separate: the
// fit function is F_cov(theta) + (xbar - mu)' W (xbar - mu), W = Sigma^-1
// (ML) or S^-1 (GLS), whose minimum over free intercepts is mu = xbar with
// F_cov at its own minimum. The information is block diagonal, its mean
// block n W, so that Cov(mu_hat) = W^-1 / n and the intercept of
// V_i has the standard error sqrt(Sigma_ii / n) under ML, Sigma_ii =
// lambda_i^2 + theta_i (factor variances 1), and sqrt(s_ii / n) under GLS.
TEST_F(MeanStructure, SaturatedInterceptsLeaveTheCovarianceFitAlone) {
  const Moments& m = hs9();
  const double n = m.N - 1;
  for (const SaturatedCase& c : kSaturated) {
    SCOPED_TRACE(c.label);
    const auto out = job(saturated_means(c.matrix, c.method, c.analysis));
    const bool augmented = std::string(c.analysis) == "AM";
    if (augmented) {
      // The matrix analysed: V1's raw second moment s_11 + m_1^2 and the
      // means in the constant's row.
      const int head = find_line(out, "  AUGMENTED MOMENT/MEAN MATRIX TO BE ANALYZED:  ");
      ASSERT_GE(head, 0);
      EXPECT_EQ(out[head + 1], "     9 VARIABLES (SELECTED FROM   9 VARIABLES), BASED ON   301 CASES.");
      const auto v1 = numbers_of(line_with(out, "   VISPERC  V1 "));
      ASSERT_EQ(v1.size(), 1u);
      EXPECT_NEAR(v1[0], m.cov[0][0] + m.mean[0] * m.mean[0], 1e-6);
      const auto constant = numbers_of(line_with(out, "      V999  V999 "));
      ASSERT_EQ(constant.size(), 4u);
      EXPECT_NEAR(constant[0], m.mean[0], 1e-6);
    }
    const auto printed = read_parameters(out);
    const auto ref = read_estimates(reference_file(c.estimates));
    ASSERT_EQ(ref.size(), 21u);
    double lambda[9] = {}, theta[9] = {};
    for (const auto& r : ref) {
      if (r.kind == "path") {
        expect_printed(printed, "path:" + r.first + "," + r.second, r.estimate, r.se);
        lambda[std::stoi(r.first.substr(1)) - 1] = r.estimate;
      } else if (r.kind == "variance") {
        expect_printed(printed, "variance:" + r.first, r.estimate, r.se);
        theta[std::stoi(r.first.substr(1)) - 1] = r.estimate;
      } else {
        expect_printed(printed, pair_key("covariance", r.first, r.second), r.estimate, r.se);
      }
    }
    const bool ml = std::string(c.method) == "ML";
    for (int i = 0; i < 9; ++i) {
      const double variance = ml ? lambda[i] * lambda[i] + theta[i] : m.cov[i][i];
      expect_printed(printed, "path:" + var("V", i + 1) + ",V999", m.mean[i], std::sqrt(variance / n), 1e-7);
    }
    const auto fit = read_fit(reference_file(c.fit));
    expect_chi_square(out, "  CHI-SQUARE =", fit.at("chisq"), static_cast<int>(fit.at("df")));
    if (fit.count("baseline.chisq") == 0) continue;
    expect_chi_square(out, "  INDEPENDENCE MODEL CHI-SQUARE", fit.at("baseline.chisq"),
                      static_cast<int>(fit.at("baseline.df")));
    // The fit indices of the covariance matrix alone: those of the
    // reference case, printed to three decimals.
    // The fit summary counts MOMENT, CM and RM as mean structures, not AM.
    EXPECT_NE(find_line(out, augmented ? "  FIT INDICES"
                                       : "  FIT INDICES (BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)"),
              -1);
    EXPECT_NEAR(value_after(out, "  ZAVEZED-BONETT     NORMED FIT INDEX").value_or(NAN), fit.at("nfi"), 6e-4);
    EXPECT_NEAR(value_after(out, "  ZAVEZED-BONETT NON-NORMED FIT INDEX").value_or(NAN), fit.at("tli"), 6e-4);
    EXPECT_NEAR(value_after(out, "  COMPARATIVE FIT INDEX (CFI)").value_or(NAN), fit.at("cfi"), 6e-4);
    // -2 ln L = N p ln(2 pi) + n [ln|Sigma| + tr(S Sigma^-1) + d' Sigma^-1 d]
    // with p = 9 measured variables (the constant is none) and, at the
    // minimum, n [...] = T + n (ln|S| + p); AIC adds 2 t and BIC t ln N,
    // t = 21 + 9 intercepts.
    const double minus2lnl = m.N * 9 * std::log(2.0 * M_PI) + n * (log_det_hs9() + 9.0) + fit.at("chisq");
    const int t = 30;
    EXPECT_NEAR(
        value_after(out, "  AKAIKE INFORMATION CRITERION (AIC) BASED ON LOG LIKELIHOOD").value_or(NAN),
        minus2lnl + 2.0 * t, 2e-3);
    EXPECT_NEAR(
        value_after(out, "  BAYESIAN INFORMATION CRITERION (BIC) BASED ON LOG LIKELIHOOD").value_or(NAN),
        minus2lnl + t * std::log(static_cast<double>(m.N)), 2e-3);
  }
}

// LS: the LS function of a mean structure is 1/2 tr[(S - Sigma)^2] +
// sum (xbar - mu)^2, so with free intercepts the covariance part is the
// covariance-only LS solution (the independent LS fit of the covariance
// tests: V1 <- F1 0.977984 (se 0.087939), V2 <- F1 0.489662 (0.082186),
// E1 0.406446 (0.139304)) and mu = xbar. The sandwich covariance of the
// intercepts is Sigma / n (the sample means have covariance Sigma / n and
// the LS weight is the identity): sqrt((0.977984^2 + 0.406446) / 300).
TEST_F(MeanStructure, LeastSquaresWithSaturatedIntercepts) {
  const Moments& m = hs9();
  const auto out = job(saturated_means(false, "LS"));
  const auto printed = read_parameters(out);
  expect_printed(printed, "path:V1,F1", 0.977984, 0.087939);
  expect_printed(printed, "path:V2,F1", 0.489662, 0.082186);
  expect_printed(printed, "variance:E1", 0.406446, 0.139304);
  for (int i = 0; i < 9; ++i)
    expect_printed(printed, "path:" + var("V", i + 1) + ",V999", m.mean[i], NAN, 1e-7);
  expect_printed(printed, "path:V1,V999", m.mean[0], std::sqrt((0.977984 * 0.977984 + 0.406446) / 300.0),
                 1e-7);
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_EQ(numbers[1], 24);
}

// Restricted means with closed forms, from the moments of V1 and V2 (x the
// means, S the covariances, n = N - 1).
//
// (a) V1 = 4 V999 + E1, E1 free. ML: F = ln s2 + (s + d^2)/s2 - ln s - 1
//     with d = x1 - 4 is least at s2 = s + d^2, F = ln(1 + d^2/s); GLS: F =
//     1/2 ((s2 - s)/s)^2 + d^2/s is least at s2 = s, F = d^2/s. The variance
//     has the information n / (2 s2^2), se = s2 sqrt(2/n). One datum more
//     than parameters: 1 df. The independence model keeps the fixed
//     intercept, so it is this model.
// (b) V1 = F1 + E1, V2 = F1 + E2, F1 = *V999 + D1, D1, E1, E2 free: the
//     covariance part is saturated, the means equal (mu = g 1). ML: with
//     Sigma free the concentrated F is ln(1 + d' S^-1 d), d = x - g 1, least
//     at g = 1'S^-1 x / 1'S^-1 1, Sigma = S + d d'; GLS: Sigma = S and F =
//     d' S^-1 d at the same g. Var(g) = 1 / (n 1'W 1); under ML 1'(S +
//     dd')^-1 1 = 1'S^-1 1 since 1'S^-1 d = 0 at g. D1 = Sigma_12, E_i =
//     Sigma_ii - Sigma_12. 1 df. The independence model (diagonal Sigma,
//     free means) has the ML chi-square -n ln(1 - r^2), r the correlation.
TEST_F(MeanStructure, RestrictedMeansInClosedForm) {
  const Moments& m = hs9();
  const double n = m.N - 1;
  const std::string head =
      "/TITLE\n Restricted means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
      " ANALYSIS=MOMENT;\n";
  const std::string tail = "/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
  for (const char* method : {"ML", "GLS"}) {
    SCOPED_TRACE(method);
    const bool ml = std::string(method) == "ML";
    {
      const auto out =
          job(head + " METHOD=" + method + ";\n/EQUATIONS\n V1 = 4V999 + E1;\n/VARIANCES\n E1 = *;\n" + tail);
      const double s = m.cov[0][0], d = m.mean[0] - 4.0;
      const double s2 = ml ? s + d * d : s;
      const double chi = n * (ml ? std::log(1.0 + d * d / s) : d * d / s);
      const auto printed = read_parameters(out);
      expect_printed(printed, "variance:E1", s2, s2 * std::sqrt(2.0 / n));
      expect_printed(printed, "path:V1,V999", 4.0);
      expect_chi_square(out, "  CHI-SQUARE =", chi, 1);
      expect_chi_square(out, "  INDEPENDENCE MODEL CHI-SQUARE", chi, 1);
    }
    {
      const auto out = job(head + " METHOD=" + method +
                           ";\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n F1 = *V999 + D1;\n"
                           "/VARIANCES\n D1 = *; E1 TO E2 = *;\n" +
                           tail);
      const double s11 = m.cov[0][0], s22 = m.cov[1][1], s12 = m.cov[0][1];
      const double det = s11 * s22 - s12 * s12;
      const double i11 = s22 / det, i22 = s11 / det, i12 = -s12 / det;
      const double one = i11 + i22 + 2.0 * i12;
      const double g = ((i11 + i12) * m.mean[0] + (i12 + i22) * m.mean[1]) / one;
      const double d1 = m.mean[0] - g, d2 = m.mean[1] - g;
      const double q = i11 * d1 * d1 + 2.0 * i12 * d1 * d2 + i22 * d2 * d2;
      const double S11 = ml ? s11 + d1 * d1 : s11, S22 = ml ? s22 + d2 * d2 : s22,
                   S12 = ml ? s12 + d1 * d2 : s12;
      const auto printed = read_parameters(out);
      expect_printed(printed, "path:F1,V999", g, std::sqrt(1.0 / (n * one)));
      expect_printed(printed, "variance:D1", S12);
      expect_printed(printed, "variance:E1", S11 - S12);
      expect_printed(printed, "variance:E2", S22 - S12);
      expect_chi_square(out, "  CHI-SQUARE =", n * (ml ? std::log(1.0 + q) : q), 1);
      if (ml)
        expect_chi_square(out, "  INDEPENDENCE MODEL CHI-SQUARE",
                          -n * std::log(1.0 - s12 * s12 / (s11 * s22)), 1);
    }
  }
}

// ANALYSIS=AM in closed form, from V1's moments (m its mean, s its
// variance, n = N - 1):
// (a) V1 = 4 V999 + E1: S_a - Sigma_a = [[u, d], [d, 0]] with u = s + m^2 -
//     sigma - 16 and d = m - 4.
//     ML is the moment function: sigma = s + d^2, se sigma sqrt(2/n), T =
//     n ln(1 + d^2/s).
//     GLS, W = S_a^-1 = [[1, -m], [-m, s + m^2]] / s: F = (u - 2 d m)^2 /
//     (2 s^2) + d^2 / s, least at sigma = s - d^2 with T = n d^2 / s; the
//     information (W_11)^2 / 2 = 1 / (2 s^2) gives se s sqrt(2/n).
//     LS: F = u^2 / 2 + d^2, sigma = s + m^2 - 16. Its sandwich takes the
//     normal-theory covariance of the raw second moment, Var(x^2) = 2
//     sigma^2 + 4 mu^2 sigma at the model (mu = 4): se sqrt((2 sigma^2 +
//     64 sigma) / n). Treating S_a as a Wishart matrix would give
//     sqrt(2/n) (sigma + 16), 2.10 against 1.64.
// (b) V1 = *V999 + E1 is saturated: every method gives sigma = s and the
//     intercept m with the covariance of (s, m), se s sqrt(2/n) and
//     sqrt(s/n); T = 0 on 0 df.
// (c) Without V999, ANALYSIS=AM fits the raw moment matrix A = S + m m' as
//     it stands: V1 to V3 on one factor of variance 1 are just identified,
//     lambda_1 = sqrt(a12 a13 / a23), theta_1 = a11 - lambda_1^2.
TEST_F(MeanStructure, AugmentedMomentMatrixInClosedForm) {
  const Moments& m = hs9();
  const double n = m.N - 1;
  const double s = m.cov[0][0], x = m.mean[0], d = x - 4.0;
  const std::string head =
      "/TITLE\n Augmented moments\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
      " ANALYSIS=AM;\n";
  const std::string tail = "/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
  struct Fixed {
    const char* method;
    double sigma, se, chi;  // chi < 0: not checked (the LS statistic)
  };
  const double ls = s + x * x - 16.0;
  const Fixed fixed[] = {
      {"ML", s + d * d, (s + d * d) * std::sqrt(2.0 / n), n * std::log(1.0 + d * d / s)},
      {"GLS", s - d * d, s * std::sqrt(2.0 / n), n * d * d / s},
      {"LS", ls, std::sqrt((2.0 * ls * ls + 64.0 * ls) / n), -1.0},
  };
  for (const Fixed& c : fixed) {
    SCOPED_TRACE(c.method);
    {
      const auto out = job(head + " METHOD=" + c.method +
                           ";\n/EQUATIONS\n V1 = 4V999 + E1;\n/VARIANCES\n E1 = *;\n" + tail);
      EXPECT_NE(find_line(out, "  AUGMENTED MOMENT/MEAN MATRIX TO BE ANALYZED:  "), -1);
      const auto printed = read_parameters(out);
      expect_printed(printed, "variance:E1", c.sigma, c.se);
      if (c.chi >= 0.0) expect_chi_square(out, "  CHI-SQUARE =", c.chi, 1);
    }
    {
      const auto out = job(head + " METHOD=" + c.method +
                           ";\n/EQUATIONS\n V1 = *V999 + E1;\n/VARIANCES\n E1 = *;\n" + tail);
      const auto printed = read_parameters(out);
      expect_printed(printed, "variance:E1", s, s * std::sqrt(2.0 / n));
      expect_printed(printed, "path:V1,V999", x, std::sqrt(s / n));
    }
  }
  double a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = m.cov[i][j] + m.mean[i] * m.mean[j];
  const auto out = job(head +
                       " METHOD=ML;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
                       "/VARIANCES\n F1 = 1; E1 TO E3 = *;\n" +
                       tail);
  const int matrix = find_line(out, "  AUGMENTED MOMENT MATRIX TO BE ANALYZED:  ");
  ASSERT_GE(matrix, 0);
  EXPECT_EQ(out[matrix + 1], "     3 VARIABLES (SELECTED FROM   9 VARIABLES), BASED ON   301 CASES.");
  const auto printed = read_parameters(out);
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const double lambda = std::sqrt(a[i][j] * a[i][k] / a[j][k]);
    expect_printed(printed, "path:" + var("V", i + 1) + ",F1", lambda);
    expect_printed(printed, "variance:" + var("E", i + 1), a[i][i] - lambda * lambda);
  }
  const auto numbers = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_NEAR(numbers[0], 0.0, 1e-3);
  EXPECT_EQ(numbers[1], 0);
}

}  // namespace
}  // namespace zav::testing
