// Heterogeneous-kurtosis estimation (METHOD=HKGLS, HKRLS; HK=GEOMETRIC,
// AVERAGE) by zavcalc as a user runs it: one factor for the hs9 tests
// V1..V4 (raw data, 301 cases, F1 = 1, free loadings and error variances,
// 2 degrees of freedom), against an independent minimisation.
//
// The reference values were computed offline by a pure-python program
// (no numpy) written for this test, from the raw data of hs9.dat:
//   S the covariance matrix (divisor n - 1); G2_i = m4/m2^2 - 3 from the
//   central moments (divisor n); eta_i = sqrt((G2_i + 3)/3); the factors
//   v_i = sqrt(eta_i) with K_ij = v_i v_j (GEOMETRIC) or v_i = eta_i / 2
//   with K_ij = v_i + v_j (AVERAGE).
//   With V the matrix W is made from and W = (K o V)^-1, e = Sigma - S,
//   h = p/2, C = [[h + 1, tr(WV)/2], [tr(WV)/2, tr(WVWV)/2 - 1]],
//   Chk = C^-1 (C(2,2) in (0, 4h] and |Chk(2,2)| <= 4h, else the fixed
//   [[1 - h, h], [h, -1 - h]]), u = (-tr(eW), -tr(eWVW)),
//     F = 1/2 tr[(eW)^2] - 1/4 u' Chk u.
//   HKGLS: V = S, F minimised over the 8 parameters by Nelder-Mead
//   (restarted until stable, 1E-15 in F).
//   HKRLS: V = Sigma, W = (K o Sigma)^-1 at the estimates: the reweighted
//   fixed point, found by minimising F with W and V held at the previous
//   solution and repeating until the estimates moved less than 1E-9.
// The chi-square is (n - 1) F. The standard errors are
// sqrt(2 [H^-1]_ii / (n - 1)) with H = J' A J the Gauss-Newton Hessian of F
// (J = d vech(Sigma) / d theta by central differences, A the Hessian of F
// in vech(Sigma) with W, V and Chk held, by differences of the quadratic).
// The normal-theory criteria of an HKRLS solution (AIC, BIC based on the
// log likelihood) are -2 ln L = (n - 1)(ln|Sigma| + tr(S Sigma^-1))
// + 2 n p 0.9189385332046728 at the estimates, plus 2 t and t ln n (t = 8
// parameters); HKGLS prints none. The independence model (Sigma diagonal,
// 6 degrees of freedom) is fitted by the same method: its chi-square by
// the same minimisation over the four variances.
// With every factor 1 (a /KURTOSIS section of zeros) K = 1, W V = I, Chk
// is the fixed matrix and u'Chk u = 0: the estimates are those of GLS and
// ML (the same python program minimised the GLS and ML functions).
//
// With means (ANALYSIS=MOMENT, V999 in the equations) the kurtosis factors
// scale the covariance of the sample covariances but not that of the
// sample means (Sigma / n whatever the kurtosis), so the function is the
// one above on the central moments plus the GLS (RLS) part of the means:
//   F = 1/2 tr[(e W)^2] - 1/4 u' Chk u + e_mu' V^-1 e_mu,
// e = Sigma_c - S_c over the four measured variables (Sigma_c = the model
// covariances, S_c = S), V, W, u and Chk as above of that order (h = 2),
// e_mu = mu - xbar, V = S_c (HKGLS) or Sigma_c (HKRLS). The reference was
// computed offline by a second pure-python program from hs9.dat: Gauss-
// Newton on the moments m = (vech Sigma_c, mu), the Jacobian by central
// differences (step 1E-6) and the quadratic of F in m (W, V, Chk held) by
// differences, until the step was below 1E-12 (HKRLS: W, V, Chk refreshed
// from the current Sigma_c at every step, the reweighted fixed point;
// HKGLS: the gradient of F by differences below 1E-9 at the minimum). The
// standard errors are sqrt(2 [H^-1]_ii / (n - 1)), H = J' A J with A that
// quadratic's Hessian; -2 ln L adds (n - 1) d' Sigma_c^-1 d, d = mu - xbar.
// Saturated intercepts leave e_mu = 0 reachable on its own: the covariance
// part is the covariance-only solution above, each intercept the sample
// mean with the standard error sqrt(V_ii / (n - 1)) (the information of
// the means is 2 V^-1), the chi-square and the independence model (free
// means) are those above, and AIC and BIC count 4 parameters more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../model/model_fixture.h"
#include "../reference/report_numbers.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

std::string job(const std::string& methods, const std::string& extra = "", const std::string& sections = "") {
  return "/TITLE\n one factor, four hs9 tests, heterogeneous kurtosis\n/SPECIFICATIONS\n"
         " DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=" +
         methods + "; MATRIX=RAW;" + extra +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
         "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/PRINT\n DIGITS=6;\n/TECHNICAL\n CONVERGENCE=0.000001;\n" +
         sections + "/END\n";
}

// The last function value of the iterative summary.
double final_function(const std::vector<std::string>& lines) {
  const int head = find_prefix(lines, "  ITERATION          ABS CHANGE");
  EXPECT_GE(head, 0);
  double f = NAN;
  for (std::size_t i = static_cast<std::size_t>(head + 1); head >= 0 && i < lines.size(); ++i) {
    const std::vector<double> n = numbers_of(lines[i]);
    if (n.size() != 4) break;
    f = n[3];
  }
  return f;
}

struct Case {
  const char* name;
  const char* method;
  const char* hk;   // the HK= keyword, or empty
  double theta[8];  // loadings V1..V4, error variances E1..E4
  double se[8];
  double F;             // the minimum
  double aic, bic;      // 0: not printed
  double independence;  // chi-square of the independence model
};

// clang-format off
const Case kCases[] = {
    {"HkglsGeometric", "HKGLS", "",
     {.901637, .535441, .674701, .468334, .528879, 1.070111, .802366, 1.075516},
     {.085698, .078920, .071708, .077300, .123707, .108313, .082533, .102131},
     .03840520, 0, 0, 87.08376},
    {"HkglsAverage", "HKGLS", " HK=AVERAGE;",
     {.901713, .535181, .674391, .468632, .528567, 1.069108, .802234, 1.075038},
     {.085662, .078985, .071658, .077376, .123485, .108172, .081899, .102154},
     .03856458, 0, 0, 86.69946},
    {"HkrlsGeometric", "HKRLS", "",
     {.900202, .528873, .651420, .470880, .552939, 1.119117, .853877, 1.123603},
     {.087949, .080750, .072596, .077951, .128112, .110659, .082700, .102876},
     .04294461, 3640.133, 3669.790, 183.20287},
    {"HkrlsAverage", "HKRLS", " HK=AVERAGE;",
     {.900089, .528709, .651472, .471032, .553058, 1.118511, .853601, 1.123651},
     {.087883, .080785, .072538, .078017, .127799, .110552, .082133, .102886},
     .04316895, 3640.131, 3669.788, 183.20287},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HeterogeneousKurtosis : public Zavcalc, public ::testing::WithParamInterface<Case> {
 protected:
  std::vector<std::string> estimate(const std::string& text) {
    write("hs9.dat", slurp("hs9.dat"));
    return run_job(text);
  }
};

void expect_estimates(const std::vector<std::string>& out, const double* theta, const double* se = nullptr) {
  const PrintedMap printed = read_parameters(out);
  for (int i = 0; i < 4; ++i) {
    expect_printed(printed, "path:V" + std::to_string(i + 1) + ",F1", theta[i], se ? se[i] : NAN, 1e-5, 1e-4);
    expect_printed(printed, "variance:E" + std::to_string(i + 1), theta[4 + i], se ? se[4 + i] : NAN, 1e-5,
                   1e-4);
  }
}

TEST_P(HeterogeneousKurtosis, EstimatesAndFunctionAgainstIndependentMinimum) {
  const Case& c = GetParam();
  const auto out = estimate(job(c.method, c.hk));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  const std::string method = c.method;
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method), 0);
  const std::string title = method == "HKGLS" ? "  GENERALIZED LEAST SQUARES SOLUTION"
                                              : "  ITERATIVELY REWEIGHTED LEAST SQUARES SOLUTION";
  EXPECT_GE(find_line(out, title + " (HETEROGENEOUS KURTOSIS DISTRIBUTION THEORY)"), 0);
  expect_estimates(out, c.theta, c.se);
  EXPECT_NEAR(final_function(out), c.F, 1e-5);
  const auto chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 300.0 * c.F, 2e-3);
  EXPECT_EQ(chi[1], 2);
  const auto independence = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
  ASSERT_GE(independence.size(), 2u);
  EXPECT_NEAR(independence[0], c.independence, 2e-3);
  EXPECT_EQ(independence[1], 6);
  const std::string aic = "  AKAIKE INFORMATION CRITERION (AIC) BASED ON LOG LIKELIHOOD";
  const std::string bic = "  BAYESIAN INFORMATION CRITERION (BIC) BASED ON LOG LIKELIHOOD";
  if (c.aic == 0) {
    EXPECT_EQ(find_prefix(out, aic), -1);
  } else {
    const std::optional<double> a = value_after(out, aic), b = value_after(out, bic);
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(*a, c.aic, 2e-3);
    EXPECT_NEAR(*b, c.bic, 2e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, HeterogeneousKurtosis, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Every factor 1 (kurtosis 0 for all variables from a /KURTOSIS section):
// K = 1 and the kurtosis terms vanish, so HKGLS gives the GLS minimum and
// HKRLS the reweighted fixed point with W = Sigma^-1, the ML estimates,
// with the chi-square (n - 1) 1/2 tr[((Sigma - S) Sigma^-1)^2] there
// (pure-python Nelder-Mead on the GLS and ML functions).
TEST_F(HeterogeneousKurtosis, UnitFactorsGiveGlsAndMl) {
  struct Unit {
    const char* method;
    double theta[8];
    double chi;
  };
  const Unit units[] = {
      {"HKGLS", {.912469, .508322, .661296, .493977, .520086, 1.087059, .796232, 1.069225}, 10.70722},
      {"HKRLS", {.913258, .499203, .643186, .493325, .528858, 1.137186, .865426, 1.111798}, 11.98453},
  };
  for (const Unit& u : units)
    for (const char* hk : {"", " HK=AVERAGE;"}) {
      SCOPED_TRACE(std::string(u.method) + hk);
      const auto out = estimate(job(u.method, hk, "/KURTOSIS\n 0 0 0 0 0 0 0 0 0\n"));
      EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + std::string(u.method)), 0);
      expect_estimates(out, u.theta);
      const auto chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
      ASSERT_GE(chi.size(), 2u);
      EXPECT_NEAR(chi[0], u.chi, 2e-3);
    }
}

// SE=OBSERVED: the information is half the derivative of the pass's own
// gradient, its kurtosis terms Chk, u and pairs formed again at every
// stepped point and, for HKRLS, its weight (K o Sigma)^-1 re-formed; the
// estimates are those of kCases. Against observed_kurtosis_reference.py:
// HKGLS (W and Chk fixed) the Hessian of F by second differences of its
// values; HKRLS the symmetrised Jacobian of its estimating equation (W, V
// and Chk re-formed; no function has it as its gradient unless K = 1).
// With every factor 1 that Jacobian is the ML function's Hessian, so
// HKRLS gives the ML observed-information standard errors at the ML
// estimates. Standard errors sqrt(2 [H^-1]_ii / (n - 1)).
TEST_F(HeterogeneousKurtosis, ObservedInformationDifferentiatesTheKurtosisGradient) {
  struct Observed {
    const char* method;
    const char* hk;
    const char* sections;
    const double* theta;
    double se[8];
  };
  const double unit_ml[8] = {.913258, .499203, .643186, .493325, .528858, 1.137186, .865426, 1.111798};
  // clang-format off
  const Observed cases[] = {
      {"HKGLS", "", "", kCases[0].theta,
       {.092751, .084952, .079429, .082991, .128225, .108630, .085607, .101266}},
      {"HKGLS", " HK=AVERAGE;", "", kCases[1].theta,
       {.092701, .085135, .079434, .083060, .128028, .108465, .084943, .101284}},
      {"HKRLS", "", "", kCases[2].theta,
       {.095317, .087170, .078641, .079609, .144531, .116681, .091106, .103616}},
      {"HKRLS", " HK=AVERAGE;", "", kCases[3].theta,
       {.095253, .087288, .078601, .079676, .144294, .116582, .090573, .103658}},
      {"HKRLS", "", "/KURTOSIS\n 0 0 0 0 0 0 0 0 0\n", unit_ml,
       {.095073, .087075, .083085, .076968, .146632, .109483, .102477, .100025}},
  };
  // clang-format on
  for (const Observed& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.hk + c.sections);
    const auto out = estimate(job(c.method, std::string(c.hk) + "\n SE=OBSERVED;", c.sections));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + std::string(c.method)), 0);
    const PrintedMap printed = read_parameters(out);
    for (int i = 0; i < 4; ++i) {
      const std::string v = std::to_string(i + 1);
      expect_printed(printed, "path:V" + v + ",F1", c.theta[i], c.se[i], 1e-5, 2e-5);
      expect_printed(printed, "variance:E" + v, c.theta[4 + i], c.se[4 + i], 1e-5, 2e-5);
    }
  }
}

// METHOD=LS,HKGLS: the LS pass is not weighted for kurtosis (the same
// estimates and chi-square as METHOD=LS, named LS), and the HKGLS pass
// after it restarts from the start values to the HKGLS minimum.
TEST_F(HeterogeneousKurtosis, LeastSquaresPassUnaffected) {
  const auto both = estimate(job("LS,HKGLS"));
  const int hk = find_prefix(both, "  GOODNESS OF FIT SUMMARY FOR METHOD = HKGLS");
  const int ls = find_prefix(both, "  GOODNESS OF FIT SUMMARY FOR METHOD = LS    ");
  ASSERT_GE(ls, 0);
  ASSERT_GT(hk, ls);
  // The LS block ends where the HKGLS block's first heading begins.
  const int hk_start = find_prefix(both, "  GENERALIZED LEAST SQUARES SOLUTION (HETEROGENEOUS KURTOSIS");
  ASSERT_GT(hk_start, ls);
  const std::vector<std::string> ls_part(both.begin(), both.begin() + hk_start);
  const std::vector<std::string> hk_part(both.begin() + hk_start, both.end());
  expect_estimates(hk_part, kCases[0].theta);

  const auto alone = estimate(job("LS"));
  const PrintedMap a = read_parameters(alone), b = read_parameters(ls_part);
  ASSERT_FALSE(a.empty());
  for (const auto& [key, value] : a) {
    SCOPED_TRACE(key);
    const auto it = b.find(key);
    ASSERT_NE(it, b.end());
    EXPECT_DOUBLE_EQ(it->second.estimate, value.estimate);
  }
  EXPECT_EQ(numbers_of(line_with(ls_part, "  CHI-SQUARE =")), numbers_of(line_with(alone, "  CHI-SQUARE =")));
}

// The factors follow the variables into the model's order: with V3 an
// independent V (last in the model's moments) the model V1, V2, V4 on F1,
// F1 = g V3 + D1 (D1 = 1) is a reparametrisation of the one-factor model,
// with the same minimum; its estimates by the pure-python minimisation of
// F with Sigma written in the input order.
TEST_F(HeterogeneousKurtosis, FactorsFollowTheModelOrder) {
  const std::string text =
      "/TITLE\n independent V3\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; METHOD=HKGLS;"
      " MATRIX=RAW;\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V4 = *F1 + E4;\n F1 = *V3 + D1;\n"
      "/VARIANCES\n V3 = *;\n D1 = 1;\n E1 = *; E2 = *; E4 = *;\n/PRINT\n DIGITS=6;\n"
      "/TECHNICAL\n CONVERGENCE=0.000001;\n/END\n";
  const auto out = estimate(text);
  const PrintedMap printed = read_parameters(out);
  expect_printed(printed, "path:V1,F1", .720193, NAN, 1e-5);
  expect_printed(printed, "path:V2,F1", .427689, NAN, 1e-5);
  expect_printed(printed, "path:V4,F1", .374087, NAN, 1e-5);
  expect_printed(printed, "path:F1,V3", .671670, NAN, 1e-5);
  expect_printed(printed, "variance:V3", 1.257587, NAN, 1e-5);
  expect_printed(printed, "variance:E4", 1.075516, NAN, 1e-5);
  const auto chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(chi.size(), 2u);
  EXPECT_NEAR(chi[0], 11.52156, 2e-3);
}

// The heterogeneous-kurtosis methods iterate up to their own limit (HITER
// of /TECHNICAL), not the normal-theory one.
TEST_F(HeterogeneousKurtosis, OwnIterationLimit) {
  std::string text = job("HKGLS");
  text.replace(text.find(" CONVERGENCE=0.000001;"), 22, " CONVERGENCE=0.000001; ITERATIONS=1; HITER=3;");
  const auto out = estimate(text);
  const int head = find_prefix(out, "  ITERATION          ABS CHANGE");
  ASSERT_GE(head, 0);
  int rows = 0;
  while (numbers_of(out[static_cast<std::size_t>(head + 1 + rows)]).size() == 4) ++rows;
  EXPECT_EQ(rows, 3);
  EXPECT_GE(find_prefix(out, " **   3 ITERATIONS HAVE BEEN COMPLETED AND THE PROGRAM STOPPED."), 0);
}

// The sample means and variances of V1..V4 (divisor N - 1).
struct Hs9Moments {
  double mean[4] = {}, var[4] = {};
};

Hs9Moments hs9_moments() {
  std::ifstream in(reference_file("hs9.dat"));
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> x(4);
    if (s >> x[0] >> x[1] >> x[2] >> x[3]) rows.push_back(x);
  }
  Hs9Moments m;
  const double N = static_cast<double>(rows.size());
  for (const auto& x : rows)
    for (int i = 0; i < 4; ++i) m.mean[i] += x[i] / N;
  for (const auto& x : rows)
    for (int i = 0; i < 4; ++i) m.var[i] += (x[i] - m.mean[i]) * (x[i] - m.mean[i]) / (N - 1.0);
  return m;
}

// The job of `job` with means: ANALYSIS=MOMENT and the equations `equations`.
std::string mean_job(const std::string& method, const std::string& hk, const std::string& equations,
                     const std::string& variances) {
  std::string text = job(method, hk + "\n ANALYSIS=MOMENT;");
  const std::size_t from = text.find("/EQUATIONS\n"), to = text.find("/PRINT");
  return text.substr(0, from) + "/EQUATIONS\n" + equations + "/VARIANCES\n" + variances + text.substr(to);
}

void expect_fit(const std::vector<std::string>& out, double chi, int df, double independence, double aic,
                double bic) {
  const auto c = numbers_of(line_with(out, "  CHI-SQUARE ="));
  ASSERT_GE(c.size(), 2u);
  EXPECT_NEAR(c[0], chi, 2e-3);
  EXPECT_EQ(c[1], df);
  const auto i = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
  ASSERT_GE(i.size(), 2u);
  EXPECT_NEAR(i[0], independence, 2e-3);
  EXPECT_EQ(i[1], 6);
  const std::string a = "  AKAIKE INFORMATION CRITERION (AIC) BASED ON LOG LIKELIHOOD";
  const std::string b = "  BAYESIAN INFORMATION CRITERION (BIC) BASED ON LOG LIKELIHOOD";
  if (aic == 0) {
    EXPECT_EQ(find_prefix(out, a), -1);
    return;
  }
  EXPECT_NEAR(value_after(out, a).value_or(NAN), aic, 2e-3);
  EXPECT_NEAR(value_after(out, b).value_or(NAN), bic, 2e-3);
}

// Free intercepts: the covariance-only solution of kCases, the intercepts
// at the sample means (see the header), for both methods and both kinds of
// factor.
TEST_P(HeterogeneousKurtosis, SaturatedInterceptsLeaveTheCovarianceSolution) {
  const Case& c = GetParam();
  const Hs9Moments m = hs9_moments();
  const auto out = estimate(mean_job(c.method, c.hk,
                                     " V1 = *V999 + *F1 + E1;\n V2 = *V999 + *F1 + E2;\n"
                                     " V3 = *V999 + *F1 + E3;\n V4 = *V999 + *F1 + E4;\n",
                                     " F1 = 1;\n E1 TO E4 = *;\n"));
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
  EXPECT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + std::string(c.method)), 0);
  expect_estimates(out, c.theta, c.se);
  const PrintedMap printed = read_parameters(out);
  const bool rls = std::string(c.method) == "HKRLS";
  for (int i = 0; i < 4; ++i) {
    const double v = rls ? c.theta[i] * c.theta[i] + c.theta[4 + i] : m.var[i];
    expect_printed(printed, "path:V" + std::to_string(i + 1) + ",V999", m.mean[i], std::sqrt(v / 300.0), 1e-6,
                   1e-4);
  }
  EXPECT_NEAR(final_function(out), c.F, 1e-5);
  expect_fit(out, 300.0 * c.F, 2, c.independence, c.aic == 0 ? 0 : c.aic + 8.0,
             c.bic == 0 ? 0 : c.bic + 4.0 * std::log(301.0));
  // The fit indices of the covariance part: here the chi-square itself.
  EXPECT_GE(find_line(out, "  FIT INDICES (BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)"), 0);
  EXPECT_NEAR(value_after(out, "  ZAVEZED-BONETT     NORMED FIT INDEX").value_or(NAN),
              1.0 - 300.0 * c.F / c.independence, 6e-4);
}

// A factor mean that ties the means to the loadings: V1 and V4 without an
// intercept (mu_1 = l_1 k, mu_4 = l_4 k), V2 and V3 with one, F1 = k V999
// + D1, D1 = 1; 11 parameters, 14 moments. Against the python minimum of
// the header (GEOMETRIC factors).
TEST_F(HeterogeneousKurtosis, FactorMeanAgainstIndependentMinimum) {
  struct FactorMean {
    const char* method;
    double theta[11];  // loadings V1..V4, error variances, intercepts V2, V3, factor mean
    double se[11];
    double chi, aic, bic;
    double observed[11];  // the standard errors with SE=OBSERVED
  };
  // clang-format off
  const FactorMean cases[] = {
      {"HKGLS",
       {.8693021, .5371049, .6644264, .5375319, .5717819, 1.0678219, .7983463, 1.0426479, 3.0372676, -1.5228539, 5.6806012},
       {.0709097, .0794004, .0704190, .0444684, .1011469, .1086190, .0789097, .0978874, .5093505, .5388002, .4683759},
       12.639197, 0, 0,
       {.0795258, .0836633, .0758735, .0497797, .1077296, .1088028, .0817598, .0978746, .5932703, .6276126, .5242349}},
      {"HKRLS",
       {.8606055, .5373106, .6564671, .5321424, .5967361, 1.1085724, .8463213, 1.1057130, 3.0048948, -1.5164625, 5.7381059},
       {.0717369, .0808507, .0710846, .0449603, .1048502, .1102818, .0805618, .1006302, .5160295, .5437572, .4829246},
       13.841493, 3646.7075, 3687.4857,
       {.0823374, .0847109, .0754810, .0513839, .1226596, .1140776, .0869692, .1026503, .6030518, .6355683, .5530582}},
  };
  // clang-format on
  // SE=OBSERVED (observed_kurtosis_reference.py gls|ml means): the same
  // estimates, the standard errors of the pass's own kurtosis gradient
  // differentiated (HKGLS the Hessian of F, means' part included).
  for (const FactorMean& c : cases)
    for (const bool observed : {false, true}) {
      SCOPED_TRACE(std::string(c.method) + (observed ? " observed" : ""));
      const auto out = estimate(mean_job(c.method, observed ? "\n SE=OBSERVED;" : "",
                                         " V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
                                         " V4 = *F1 + E4;\n F1 = 5*V999 + D1;\n",
                                         " D1 = 1;\n E1 TO E4 = *;\n"));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      const PrintedMap printed = read_parameters(out);
      const double* se = observed ? c.observed : c.se;
      for (int i = 0; i < 4; ++i) {
        expect_printed(printed, "path:V" + std::to_string(i + 1) + ",F1", c.theta[i], se[i], 1e-5, 1e-4);
        expect_printed(printed, "variance:E" + std::to_string(i + 1), c.theta[4 + i], se[4 + i], 1e-5, 1e-4);
      }
      expect_printed(printed, "path:V2,V999", c.theta[8], se[8], 1e-5, 1e-4);
      expect_printed(printed, "path:V3,V999", c.theta[9], se[9], 1e-5, 1e-4);
      expect_printed(printed, "path:F1,V999", c.theta[10], se[10], 1e-5, 1e-4);
      // The independence model frees the means: the covariance-only one.
      const double independence =
          std::string(c.method) == "HKGLS" ? kCases[0].independence : kCases[2].independence;
      expect_fit(out, c.chi, 3, independence, c.aic, c.bic);
    }
}

// Two groups, the odd- and the even-numbered cases of hs9, each weighted by
// its own kurtosis factors (observed_kurtosis_reference.py gls|ml groups
// [means]): the one-factor model with its loadings equal across the
// groups, or the factor-mean model with its loadings and the intercepts
// of V2 and V3 equal across them. The reference fits the joint function
// sum_g (n_g - 1)/(N - G) F_g itself and takes its expected information
// and, with SE=OBSERVED, the observed one (HKGLS second differences of the
// joint function's values, HKRLS the symmetrised Jacobian of the joint
// gradient, every group's W, V and Chk re-formed); standard errors
// sqrt(2 [H^-1]_ii / (N - G)), the chi-square (N - G) F; the independence
// model's chi-square of the covariance model the sum of the groups'
// diagonal fits by the same method. A group fitted by GLS (either one
// first) or ML beside one by HKGLS or HKRLS keeps its own function in the
// joint one.
TEST_F(HeterogeneousKurtosis, TwoGroupsAgainstTheirJointFit) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  struct Parameter {
    const char* key;
    double theta, expected, observed;
  };
  struct Groups {
    const char* method;
    bool means;
    double chi;
    int df;
    double independence;  // on 12 degrees of freedom; 0: not checked
    std::vector<Parameter> shared, first, second;
    int plain_group = 0;  // the group fitted by a normal-theory method beside the kurtosis method, 0 none
    const char* plain_method = "GLS";
  };
  // clang-format off
  const Groups cases[] = {
      {"HKGLS", false, 17.365513, 8, 91.979370,
       {{"path:V1,F1", .9177521, .0878220, .0941070}, {"path:V2,F1", .5029136, .0782435, .0852358},
        {"path:V3,F1", .6494014, .0714608, .0792448}, {"path:V4,F1", .4882966, .0775772, .0813512}},
       {{"variance:E1", .3970546, .1459442, .1494861}, {"variance:E2", 1.1658750, .1556164, .1559429},
        {"variance:E3", .9415057, .1001057, .1022555}, {"variance:E4", 1.1227825, .1335706, .1326415}},
       {{"variance:E1", .5640673, .1637412, .1678365}, {"variance:E2", .9143511, .1413287, .1412945},
        {"variance:E3", .7176773, .0983870, .1005799}, {"variance:E4", .9809896, .1470670, .1465974}}},
      {"HKRLS", false, 18.838434, 8, 185.732789,
       {{"path:V1,F1", .9208659, .0884690, .0959585}, {"path:V2,F1", .5188441, .0803840, .0870456},
        {"path:V3,F1", .6423970, .0719841, .0776495}, {"path:V4,F1", .4812849, .0777507, .0786423}},
       {{"variance:E1", .4260922, .1532559, .1749017}, {"variance:E2", 1.2486190, .1613051, .1660080},
        {"variance:E3", .9931911, .1036649, .1120458}, {"variance:E4", 1.2093819, .1352449, .1358241}},
       {{"variance:E1", .6311091, .1609179, .1665326}, {"variance:E2", 1.0036249, .1468270, .1510372},
        {"variance:E3", .7457242, .0988480, .1035514}, {"variance:E4", 1.0307141, .1504167, .1512745}}},
      {"HKGLS", true, 19.583850, 12, 0,
       {{"path:V1,F1", .8807741, .0709195, .0798787}, {"path:V2,F1", .5111387, .0785747, .0835005},
        {"path:V3,F1", .6469895, .0700424, .0761318}, {"path:V4,F1", .5466237, .0446339, .0501825},
        {"path:V2,V999", 3.2245530, .4903674, .5760915}, {"path:V3,V999", -1.3748814, .5221903, .6133949}},
       {{"variance:E1", .4453806, .1249241, .1299087}, {"variance:E2", 1.1575655, .1557378, .1560417},
        {"variance:E3", .9307246, .0973172, .0998396}, {"variance:E4", 1.0847491, .1274572, .1275948},
        {"path:F1,V999", 5.6259431, .4631109, .5260243}},
       {{"variance:E1", .6164119, .1399684, .1465778}, {"variance:E2", .9164236, .1413331, .1413506},
        {"variance:E3", .7097759, .0960518, .0983556}, {"variance:E4", .9565597, .1451481, .1451359},
        {"path:F1,V999", 5.5715715, .4590409, .5088886}}},
      {"HKRLS", true, 21.399882, 12, 0,
       {{"path:V1,F1", .8750006, .0714527, .0825514}, {"path:V2,F1", .5317464, .0804534, .0845877},
        {"path:V3,F1", .6513274, .0703542, .0746538}, {"path:V4,F1", .5415010, .0448494, .0515513},
        {"path:V2,V999", 3.0845745, .5013597, .5856224}, {"path:V3,V999", -1.4252122, .5235701, .6123948}},
       {{"variance:E1", .4852370, .1302703, .1516692}, {"variance:E2", 1.2351144, .1609009, .1641897},
        {"variance:E3", .9774988, .1016028, .1083825}, {"variance:E4", 1.1930460, .1335118, .1360785},
        {"path:F1,V999", 5.6640385, .4713922, .5482384}},
       {{"variance:E1", .6807930, .1401262, .1481672}, {"variance:E2", .9881931, .1459213, .1483225},
        {"variance:E3", .7365697, .0975768, .1009236}, {"variance:E4", 1.0112940, .1496396, .1508953},
        {"path:F1,V999", 5.6113072, .4692333, .5332424}}},
      // One group by GLS (W = S^-1, no kurtosis terms) beside the other by
      // HKGLS (observed_kurtosis_reference.py gls groups mixed 1|2).
      {"HKGLS", false, 15.939320, 8, 87.707813,
       {{"path:V1,F1", .9249925, .0889864, .0938854}, {"path:V2,F1", .4931206, .0786644, .0865530},
        {"path:V3,F1", .6394887, .0745664, .0817861}, {"path:V4,F1", .5040701, .0797564, .0809833}},
       {{"variance:E1", .4098073, .1467873, .1506931}, {"variance:E2", 1.1792511, .1499660, .1502950},
        {"variance:E3", .9131322, .1328303, .1338403}, {"variance:E4", 1.1022177, .1487199, .1480362}},
       {{"variance:E1", .5558224, .1672386, .1706103}, {"variance:E2", .9177125, .1409867, .1409848},
        {"variance:E3", .7239363, .0982155, .1000338}, {"variance:E4", .9782027, .1477420, .1471799}},
       1},
      {"HKGLS", false, 17.970326, 8, 91.385643,
       {{"path:V1,F1", .9160384, .0870308, .0921551}, {"path:V2,F1", .4924629, .0764053, .0840064},
        {"path:V3,F1", .6479216, .0732606, .0810826}, {"path:V4,F1", .4970471, .0756614, .0783145}},
       {{"variance:E1", .3990339, .1457036, .1489495}, {"variance:E2", 1.1671370, .1554576, .1557360},
        {"variance:E3", .9406670, .1003953, .1025094}, {"variance:E4", 1.1195444, .1340052, .1330783}},
       {{"variance:E1", .5661553, .1600857, .1634466}, {"variance:E2", .9253218, .1245923, .1246426},
        {"variance:E3", .7109689, .1127639, .1139240}, {"variance:E4", .9813663, .1284029, .1278402}},
       2},
      // ML beside HKGLS (observed_kurtosis_reference.py gls groups mixed 2 ml).
      {"HKGLS", false, 17.384721, 8, 122.294179,
       {{"path:V1,F1", .9136133, .0874092, .0917686}, {"path:V2,F1", .5061242, .0794785, .0883379},
        {"path:V3,F1", .6474876, .0744149, .0822141}, {"path:V4,F1", .4902829, .0776190, .0828233}},
       {{"variance:E1", .4009825, .1442597, .1452930}, {"variance:E2", 1.1646844, .1556796, .1559436},
        {"variance:E3", .9418855, .1003072, .1018319}, {"variance:E4", 1.1210065, .1336771, .1326203}},
       {{"variance:E1", .6329483, .1546481, .1575406}, {"variance:E2", 1.0000197, .1286837, .1320948},
        {"variance:E3", .7456577, .1143636, .1186100}, {"variance:E4", 1.0204926, .1300381, .1307060}},
       2, "ML"},
      // GLS or ML beside HKRLS (observed_kurtosis_reference.py ml groups
      // mixed 1|2 [ml]): the kurtosis group's W, V and Chk re-formed at
      // every step, the other's weight its own.
      {"HKRLS", false, 14.861857, 8, 127.174430,
       {{"path:V1,F1", .9230649, .0890726, .0934480}, {"path:V2,F1", .5070382, .0815178, .0906222},
        {"path:V3,F1", .6369373, .0759770, .0835254}, {"path:V4,F1", .5007961, .0818770, .0858631}},
       {{"variance:E1", .4123066, .1447350, .1460865}, {"variance:E2", 1.1760007, .1502961, .1506065},
        {"variance:E3", .9146384, .1324064, .1330303}, {"variance:E4", 1.1021675, .1484497, .1475766}},
       {{"variance:E1", .6248696, .1613853, .1636309}, {"variance:E2", 1.0073302, .1466493, .1506292},
        {"variance:E3", .7513865, .0992455, .1039801}, {"variance:E4", 1.0246170, .1508182, .1515094}},
       1},
      {"HKRLS", false, 20.673668, 8, 145.672445,
       {{"path:V1,F1", .9208600, .0875643, .0967739}, {"path:V2,F1", .4937067, .0755715, .0836402},
        {"path:V3,F1", .6461976, .0724452, .0777499}, {"path:V4,F1", .4926827, .0741206, .0724518}},
       {{"variance:E1", .4213697, .1543789, .1789956}, {"variance:E2", 1.2575025, .1610608, .1663318},
        {"variance:E3", .9928716, .1043368, .1133016}, {"variance:E4", 1.2037764, .1350862, .1347980}},
       {{"variance:E1", .5588818, .1627000, .1703635}, {"variance:E2", .9242562, .1246132, .1246947},
        {"variance:E3", .7134579, .1127491, .1141053}, {"variance:E4", .9836700, .1282450, .1276169}},
       2},
      {"HKRLS", false, 20.055063, 8, 176.580981,
       {{"path:V1,F1", .9173615, .0875142, .0940688}, {"path:V2,F1", .5078857, .0783613, .0854416},
        {"path:V3,F1", .6444873, .0736311, .0784569}, {"path:V4,F1", .4869743, .0759163, .0760723}},
       {{"variance:E1", .4279566, .1525089, .1725776}, {"variance:E2", 1.2515717, .1611154, .1656216},
        {"variance:E3", .9918235, .1040967, .1117452}, {"variance:E4", 1.2068076, .1352586, .1354810}},
       {{"variance:E1", .6289143, .1566917, .1617602}, {"variance:E2", 1.0006352, .1288658, .1327490},
        {"variance:E3", .7477602, .1142659, .1182027}, {"variance:E4", 1.0216057, .1298963, .1300485}},
       2, "ML"},
  };
  // clang-format on
  auto group = [](const Groups& c, int g, bool observed) {
    const std::string head = g == 1 ? std::string(" GROUPS=2;") + (observed ? " SE=OBSERVED;" : "") : "";
    std::string text = "/TITLE\n group " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='hs9_" +
                       (g == 1 ? "odd" : "even") + ".dat'; VARIABLES=9; CASES=" + (g == 1 ? "151" : "150") +
                       "; METHOD=" + (g == c.plain_group ? c.plain_method : c.method) + "; MATRIX=RAW;\n" +
                       head + (c.means ? " ANALYSIS=MOMENT;" : "") + "\n/EQUATIONS\n";
    text += c.means ? " V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n V4 = *F1 + E4;\n"
                      " F1 = 5*V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E4 = *;\n"
                    : " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
                      "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n";
    if (g == 2) {
      text += "/CONSTRAINTS\n";
      for (const Parameter& p : c.shared) {
        const std::string pair = std::string(p.key).substr(5);
        text += " (1," + pair + ") = (2," + pair + ");\n";
      }
    }
    text += "/PRINT\n DIGITS=7;\n";
    if (g == 2) text += "/TECHNICAL\n CONVERGENCE=0.00000001;\n";
    return text + "/END\n";
  };
  for (const Groups& c : cases)
    for (const bool observed : {false, true}) {
      SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : "") + (observed ? " observed" : "") +
                   (c.plain_group > 0
                        ? std::string(" ") + c.plain_method + " in group " + std::to_string(c.plain_group)
                        : ""));
      const auto out = run_job(group(c, 1, observed) + group(c, 2, observed));
      EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
      EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](const std::string& l) {
        return l.find("NOT AVAILABLE") != std::string::npos;
      }));
      const auto chi = numbers_of(line_with(out, "  CHI-SQUARE ="));
      ASSERT_GE(chi.size(), 2u);
      EXPECT_NEAR(chi[0], c.chi, 2e-3);
      EXPECT_EQ(chi[1], c.df);
      if (c.independence > 0) {
        const auto i = numbers_of(line_with(out, "  INDEPENDENCE MODEL CHI-SQUARE"));
        ASSERT_GE(i.size(), 2u);
        EXPECT_NEAR(i[0], c.independence, 2e-3);
        EXPECT_EQ(i[1], 12);
      }
      // Group 2's report begins at its measurement equations.
      const std::string equations = "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS";
      const int first = find_prefix(out, equations);
      ASSERT_GE(first, 0);
      const int second = first + 1 + find_prefix({out.begin() + first + 1, out.end()}, equations);
      ASSERT_GT(second, first);
      const PrintedMap one = read_parameters({out.begin(), out.begin() + second});
      const PrintedMap two = read_parameters({out.begin() + second, out.end()});
      auto expect = [&](const PrintedMap& printed, const std::vector<Parameter>& list) {
        for (const Parameter& p : list)
          expect_printed(printed, p.key, p.theta, observed ? p.observed : p.expected, 1e-6, 2e-6);
      };
      expect(one, c.shared);
      expect(two, c.shared);
      expect(one, c.first);
      expect(two, c.second);
    }
}

// LS keeps its identity weight and forms no kurtosis terms, in the pass
// set-up and in the function mode alike, whatever the factors.
TEST(HeterogeneousKurtosisWeight, LeastSquaresFormsNoTerms) {
  zav::test::ListingRun lr;
  zav::Run& run = lr.run;
  run.BWVARS.NV = 3;
  run.BWVARS.NV2 = 6;
  run.BWVARS.NVOBS = 3;
  run.BWVARS.NFREE = 2;
  run.SPECIFICATIONS.KanoCorrection = 1;
  const std::vector<double> sigma0 = {2.0, 0.5, 1.5, 0.3, 0.2, 1.0}, S = {1.0, 0.4, 1.2, 0.1, 0.3, 0.9};
  std::vector<double> v = {1.3, 0.8, 1.1}, pairs(4, 7.0), work(3 * 9 + 6 + 8), W(6, 5.0), identity(6);
  IDENTY(identity.data(), 3);
  std::vector<int> iw(3);
  CorrectionTerms ct;
  ct.v = v.data();
  ct.pairs = pairs.data();
  ct.Chk[0] = ct.Chk[1] = ct.Chk[2] = 9.0;
  ct.u[0] = ct.u[1] = 9.0;
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    std::vector<double> sigma = sigma0;
    double lnsigma = 0.0;
    int code = -1;
    WSIGMA(run, mode, FitMoments{sigma.data(), W.data(), S.data()}, 1, -1, lnsigma, code,
           KernelWork{iw.data(), work.data()}, &ct);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(W, identity);
    for (int r = 0; r < 6; ++r) EXPECT_DOUBLE_EQ(sigma[r], sigma0[r] - S[r]);
    for (double c : ct.Chk) EXPECT_EQ(c, 9.0);
    EXPECT_EQ(ct.u[0], 9.0);
    EXPECT_EQ(ct.u[1], 9.0);
  }
}

// The values of the ZVI record `name` (its third line).
std::vector<double> zvi_values(const std::vector<std::string>& zvi, const std::string& name) {
  std::vector<double> v;
  const int at = find_line(zvi, name);
  if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return v;
  std::istringstream in(zvi[static_cast<std::size_t>(at) + 2]);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// The robust statistics of the run's ZVI file against the reference (1e-4
// of each): T (slot 2), the scaled statistic (slot `scaled_slot`), the
// adjusted (73) and residual-based (15) ones, and the robust standard
// errors `se` (loadings V1..V4, then E1..E4; the record holds E1..E4
// first). Returns the model statistics.
struct RobustStatistics {
  double T, scaled, adjusted, residual;
};
std::vector<double> expect_robust_record(const std::vector<std::string>& zvi, int scaled_slot,
                                         const RobustStatistics& r, const double* se) {
  const auto s = zvi_values(zvi, ">MODEL STATISTICS");
  EXPECT_GE(s.size(), 73u);
  if (s.size() < 73u) return s;
  EXPECT_NEAR(s[1], r.T, 1e-4 * r.T);
  EXPECT_NEAR(s[static_cast<std::size_t>(scaled_slot) - 1], r.scaled, 1e-4 * r.scaled);
  EXPECT_NEAR(s[72], r.adjusted, 1e-4 * r.adjusted);
  EXPECT_NEAR(s[14], r.residual, 1e-4 * r.residual);
  const auto printed = zvi_values(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  EXPECT_EQ(printed.size(), 8u);
  for (std::size_t k = 0; k < printed.size() && k < 8; ++k) {
    const double want = se[k < 4 ? 4 + k : k - 4];
    EXPECT_NEAR(printed[k], want, 1e-4 * want) << k;
  }
  return s;
}

// Under case-robust weighting (CROBUST=100: every case weight 1, so the
// fits are those above) the HK pass takes the case-robust statistics in
// its function's own weight over the packed moments, 1/2 D'(W x W)D - 1/4
// [w1 w2] Chk [w1 w2]' (w1, w2 the coefficients of tr(eW) and tr(eWVW)),
// with Gamma_w = Gamma_N (N/(N - 1))^2. observed_kurtosis_reference.py
// gls|ml geometric|average crobust (plain python beside this file): the
// scaled and adjusted statistics, the residual-based one and the robust
// standard errors (divisor N; loadings V1..V4, error variances E1..E4).
TEST_F(HeterogeneousKurtosis, CaseRobustWeightingTakesTheFunctionsWeight) {
  const struct {
    const char* method;
    const char* hk;
    double T, scaled, adjusted, residual;
    double se[8];
  } cases[] = {
      {"HKGLS",
       "",
       11.521559,
       10.086966,
       9.970325,
       10.834282,
       {0.1010297, 0.0778972, 0.0722208, 0.0831940, 0.1567467, 0.1061237, 0.0927959, 0.1075289}},
      {"HKRLS",
       "",
       12.883384,
       10.746934,
       9.912508,
       10.824853,
       {0.1031275, 0.0784761, 0.0732789, 0.0845147, 0.1603390, 0.1068255, 0.0924502, 0.1089393}},
      {"HKRLS",
       " HK=AVERAGE;",
       12.950686,
       10.767254,
       9.935057,
       10.825529,
       {0.1031118, 0.0784680, 0.0732867, 0.0845225, 0.1602849, 0.1067978, 0.0924485, 0.1089491}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.hk);
    const auto out =
        estimate(edit(job(c.method, std::string(c.hk) + "\n CROBUST=100;"), " DIGITS=6;", " DIGITS=6; ZVI;"));
    EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
    EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
    expect_robust_record(lines("x.zvi"), 54, {c.T, c.scaled, c.adjusted, c.residual}, c.se);
  }
}

// METHOD=...,ROBUST: the HK fit takes the robust statistics in its
// function's own weight W_F (as above) at the estimates, with Gamma_N of
// the cases (the fourth-order moments about the means less the products
// of the divisor-N covariances); of pairwise-present data (MISSING=PAIR
// on hs9_miss7.dat, which adds ROBUST; each variable's factor from its
// available cases, the fit to the pairwise covariances) with Gamma of the
// pairwise covariances, the fourth-order moments over the cases observing
// all four, scaled by N / (n_ij n_kl). observed_kurtosis_reference.py
// gls|ml geometric|average robust, and gls|ml pair (plain python beside
// this file): T, the scaled, adjusted and residual-based statistics and
// the robust standard errors (divisor N - 1; loadings V1..V4, error
// variances E1..E4). Under MISSING=PAIR METHOD=HKGLS alone would bring the
// default ML (HKRLS) after it: GLS,HKGLS makes HKGLS the run's last
// method. The robust independence model (slot 44) of HKGLS of complete
// data: T0 6 / tr(U0 Gamma_N), U0 of the weight of the kurtosis-scaled
// diagonal model (K o diag(S))^-1 with the variances projected out,
// tr(U0 Gamma_N) = sum over i > j of Gamma_(ij,ij) / (K_ii s_ii K_jj s_jj)
// = 7.02032983 (the script's gls geometric robust), T0 = 87.08376 the
// HKGLS independence chi-square of the table above. By HKRLS the weight
// of its own independence model, (K o D0)^-1 at that model's estimates
// D0 (the script's independence_fit: here the sample variances again),
// the same projection: T0 6 / 7.02032983, T0 = 183.20287 (the HKRLS
// table's), under MISSING=PAIR 188.572222 6 / 7.32569833 of the pairwise
// Gamma (ml pair); HKGLS forms none under MISSING=PAIR (slot 44 marked),
// ROBNUL having no complete cases there (as by GLS).
TEST_F(HeterogeneousKurtosis, RobustStatisticsTakeTheFunctionsWeight) {
  const struct {
    const char* method;
    const char* extra;
    double T, scaled, adjusted, residual;
    double se[8];
    double independence = -9.0;
  } cases[] = {
      {"HKGLS,ROBUST",
       "",
       11.521559,
       10.154325,
       10.036904,
       10.906631,
       {0.1008618, 0.0777677, 0.0721007, 0.0830557, 0.1564861, 0.1059473, 0.0926417, 0.1073501},
       87.08376 * 6 / 7.02032983},
      {"HKRLS,ROBUST",
       "",
       12.883384,
       10.818700,
       9.978702,
       10.897139,
       {0.1029560, 0.0783456, 0.0731571, 0.0843742, 0.1600724, 0.1066479, 0.0922965, 0.1087582},
       183.20287 * 6 / 7.02032983},
      {"HKRLS,ROBUST",
       " HK=AVERAGE;",
       12.950686,
       10.839156,
       10.001401,
       10.897819,
       {0.1029404, 0.0783376, 0.0731649, 0.0843819, 0.1600184, 0.1066203, 0.0922948, 0.1087680},
       183.20287 * 6 / 7.02032983},
      {"GLS,HKGLS",
       " MISSING=PAIR;",
       11.801808,
       9.470184,
       9.450527,
       9.382007,
       {0.1067853, 0.0788023, 0.0726442, 0.0816346, 0.1641539, 0.1083514, 0.0920314, 0.1072039}},
      // SE=OBSERVED (observed_kurtosis_reference.py gls|ml observed
      // robust): the bread the observed information, the middle the
      // derivative of the estimating equation in the sample covariances
      // (HKGLS's weight and Chk moving with S), both by differences of
      // the gradient itself; the residual-based statistic and the robust
      // independence model do not take the information.
      {"HKGLS,ROBUST",
       " SE=OBSERVED;",
       11.521559,
       13.739541,
       4.699061,
       10.906631,
       {0.1176540, 0.0987411, 0.0897380, 0.0926058, 0.1762216, 0.1109246, 0.1074469, 0.1046037},
       87.08376 * 6 / 7.02032983},
      {"HKRLS,ROBUST",
       " SE=OBSERVED;",
       12.883384,
       17.047474,
       3.992662,
       10.897139,
       {0.1309449, 0.1077313, 0.0980085, 0.0954904, 0.2189035, 0.1225753, 0.1244739, 0.1145014},
       183.20287 * 6 / 7.02032983},
      // And under MISSING=PAIR (gls|ml pair observed robust), HKGLS's
      // weight moving with the pairwise S.
      {"GLS,HKGLS",
       " MISSING=PAIR; SE=OBSERVED;",
       11.801808,
       11.892494,
       4.947244,
       9.382007,
       {0.1203963, 0.0997878, 0.0889180, 0.0892856, 0.1799689, 0.1119479, 0.1055935, 0.1032233}},
      {"HKRLS",
       " MISSING=PAIR; SE=OBSERVED;",
       13.061288,
       14.151087,
       4.545991,
       9.389722,
       {0.1326342, 0.1083036, 0.0956982, 0.0911620, 0.2213721, 0.1248012, 0.1203880, 0.1101246},
       188.572222 * 6 / 7.32569833},
      {"HKRLS",
       " MISSING=PAIR;",
       13.061288,
       10.020471,
       9.367263,
       9.389722,
       {0.1091345, 0.0793731, 0.0733933, 0.0830040, 0.1688574, 0.1101855, 0.0912156, 0.1076835},
       188.572222 * 6 / 7.32569833},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.extra);
    std::string text = job(c.method, std::string("\n") + c.extra);
    const bool pairwise = std::string(c.extra).find("PAIR") != std::string::npos;
    if (pairwise) text = edit(text, "hs9.dat", "hs9_miss7.dat");
    const auto out = estimate(edit(text, " DIGITS=6;", " DIGITS=6; ZVI;"));
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_GE(find_prefix(out, pairwise ? "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="
                                        : "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="),
              0);
    const auto s = expect_robust_record(lines("x.zvi"), 45, {c.T, c.scaled, c.adjusted, c.residual}, c.se);
    ASSERT_GE(s.size(), 44u);
    EXPECT_NEAR(s[43], c.independence, 1e-4 * std::fabs(c.independence));
  }
}

// The factor-mean model above by `method`, with a ZVI file.
std::string factor_mean_job(const std::string& method, const std::string& extra) {
  return edit(mean_job(method, extra,
                       " V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n"
                       " V4 = *F1 + E4;\n F1 = 5*V999 + D1;\n",
                       " D1 = 1;\n E1 TO E4 = *;\n"),
              " DIGITS=6;", " DIGITS=6; ZVI;");
}

// The model statistics and the robust standard errors of the factor-mean
// model's ZVI file against the reference (1e-4 of each): T (slot 2), the
// scaled statistic (slot `scaled_slot`), the adjusted (73) and
// residual-based (15) ones, the robust independence model (44) and the
// standard errors `se` (loadings, error variances, intercepts of V2 and
// V3, the factor mean; the record holds the error variances, intercepts
// and factor mean first).
void expect_factor_mean_record(const std::vector<std::string>& zvi, int scaled_slot,
                               const RobustStatistics& r, double independence, const double* se) {
  const auto s = zvi_values(zvi, ">MODEL STATISTICS");
  ASSERT_GE(s.size(), 73u);
  EXPECT_NEAR(s[1], r.T, 1e-4 * r.T);
  EXPECT_NEAR(s[static_cast<std::size_t>(scaled_slot) - 1], r.scaled, 1e-4 * r.scaled);
  EXPECT_NEAR(s[72], r.adjusted, 1e-4 * r.adjusted);
  EXPECT_NEAR(s[14], r.residual, 1e-4 * r.residual);
  EXPECT_NEAR(s[43], independence, 1e-4 * std::fabs(independence));
  const auto printed = zvi_values(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  const int order[] = {4, 5, 6, 7, 8, 9, 10, 0, 1, 2, 3};
  ASSERT_EQ(printed.size(), 11u);
  for (std::size_t k = 0; k < 11; ++k) EXPECT_NEAR(printed[k], se[order[k]], 1e-4 * se[order[k]]) << k;
}

// A mean structure (the factor-mean model above) with ROBUST: the HK fit's
// weight over the central covariances then the means, blockdiag(the
// covariances' W_F, V^-1), the means' part of its function; Gamma with
// Gamma_N, the third central moments beside it and V (S by HKGLS, Sigma
// by HKRLS, the matrix the means' weight is formed from) in its means'
// block, as a GLS or ML fit's; the residual-based statistic's Gamma with S
// there. observed_kurtosis_reference.py gls|ml means robust: T, the
// scaled, adjusted and residual-based statistics, the robust standard
// errors (divisor N - 1; loadings, error variances, intercepts of V2 and
// V3, the factor mean) and, by HKGLS, the robust independence model, whose
// free means leave it the covariance model's: T0 6 / 7.02032983 (by HKRLS
// T0 = 183.20287, under MISSING=PAIR 188.572222 6 / 7.32569833, see the
// test above). With
// SE=OBSERVED (gls|ml means observed robust) the bread the observed
// information, the middle the estimating equation's derivative in the
// central covariances and the means (by HKGLS its weights moving with S).
TEST_F(HeterogeneousKurtosis, RobustStatisticsOfAMeanStructureTakeTheFunctionsWeight) {
  const struct {
    const char* method;
    const char* extra;
    double T, scaled, adjusted, residual;
    double se[11];
    double independence;
  } cases[] = {
      {"HKGLS,ROBUST",
       "",
       12.639197,
       10.534406,
       10.181244,
       12.467210,
       {0.0775676, 0.0769582, 0.0707176, 0.0490029, 0.1226085, 0.1061453, 0.0882795, 0.1007060, 0.5391397,
        0.5583600, 0.5071915},
       87.08376 * 6 / 7.02032983},
      {"HKRLS,ROBUST",
       "",
       13.841493,
       11.246418,
       10.499221,
       12.454291,
       {0.0780786, 0.0785613, 0.0717930, 0.0493653, 0.1227683, 0.1063596, 0.0900577, 0.1036852, 0.5555903,
        0.5640853, 0.5204601},
       183.20287 * 6 / 7.02032983},
      {"HKGLS,ROBUST",
       "\n SE=OBSERVED;",
       12.639197,
       13.152067,
       6.660948,
       12.467210,
       {0.1000399, 0.0919019, 0.0828442, 0.0625010, 0.1499771, 0.1096745, 0.0981985, 0.1031588, 0.7447232,
        0.7664322, 0.6520093},
       87.08376 * 6 / 7.02032983},
      {"HKRLS,ROBUST",
       "\n SE=OBSERVED;",
       13.841493,
       14.706627,
       6.544506,
       12.454291,
       {0.1112612, 0.0991228, 0.0888520, 0.0693419, 0.1788977, 0.1158422, 0.1132409, 0.1121336, 0.8437469,
        0.8617103, 0.7385300},
       183.20287 * 6 / 7.02032983},
      // hs9_miss7.dat under MISSING=PAIR (gls|ml pair means robust): the
      // fit to the pairwise covariances and the available-case means,
      // Gamma theirs (its means' block the means' own, the residual-based
      // statistic's too); HKGLS has no robust independence model there, as
      // of the covariance structure. MISSING=PAIR adds ROBUST.
      {"GLS,HKGLS",
       "\n MISSING=PAIR;",
       13.053830,
       9.772451,
       9.475791,
       11.327279,
       {0.0776148, 0.0776870, 0.0708528, 0.0491662, 0.1262709, 0.1085542, 0.0874295, 0.1002972, 0.5331710,
        0.5539187, 0.5104261},
       -9.0},
      {"HKRLS",
       "\n MISSING=PAIR;",
       14.166109,
       10.351644,
       9.740646,
       11.319656,
       {0.0779383, 0.0794488, 0.0719401, 0.0493778, 0.1265161, 0.1101912, 0.0893739, 0.1025464, 0.5469548,
        0.5539535, 0.5213228},
       188.572222 * 6 / 7.32569833},
      // With SE=OBSERVED there too (gls|ml pair means observed robust).
      {"GLS,HKGLS",
       "\n MISSING=PAIR; SE=OBSERVED;",
       13.053830,
       11.860311,
       6.622193,
       11.327279,
       {0.0988553, 0.0919395, 0.0819043, 0.0619493, 0.1512195, 0.1106933, 0.0958491, 0.1024848, 0.7301413,
        0.7503315, 0.6453394},
       -9.0},
      {"HKRLS",
       "\n MISSING=PAIR; SE=OBSERVED;",
       14.166109,
       12.850831,
       6.768235,
       11.319656,
       {0.1082628, 0.0987243, 0.0863314, 0.0676789, 0.1776006, 0.1180728, 0.1091203, 0.1084388, 0.8144159,
        0.8192528, 0.7173247},
       188.572222 * 6 / 7.32569833},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + c.extra);
    const bool pairwise = std::string(c.extra).find("PAIR") != std::string::npos;
    std::string text = factor_mean_job(c.method, c.extra);
    if (pairwise) text = edit(text, "hs9.dat", "hs9_miss7.dat");
    const auto out = estimate(text);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_GE(find_prefix(out, pairwise ? "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="
                                        : "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="),
              0);
    expect_factor_mean_record(lines("x.zvi"), 45, {c.T, c.scaled, c.adjusted, c.residual}, c.independence,
                              c.se);
  }
}

// The factor-mean model under case-robust weighting (CROBUST=100, every
// case weight 1): the fit's own weight, blockdiag(W_F, V^-1), with Gamma_w
// = [[Gamma_N c^2, m3 c], [., S_N]], c = N/(N - 1), the robust moments'
// estimating equations (observed_kurtosis_reference.py gls|ml means
// crobust: the statistics and the robust standard errors, divisor N as
// the covariance structure's above).
TEST_F(HeterogeneousKurtosis, CaseRobustWeightingOfAMeanStructureTakesTheFunctionsWeight) {
  const struct {
    const char* method;
    double T, scaled, adjusted, residual;
    double se[11];
  } cases[] = {
      {"HKGLS",
       12.639197,
       10.464765,
       10.113900,
       12.384681,
       {0.0776961, 0.0770863, 0.0708353, 0.0490765, 0.1228088, 0.1063220, 0.0884263, 0.1008740, 0.5400472,
        0.5593023, 0.5079987}},
      {"HKRLS",
       13.841493,
       11.174945,
       10.432347,
       12.371835,
       {0.0781956, 0.0786921, 0.0719116, 0.0493986, 0.1229579, 0.1065365, 0.0902064, 0.1038544, 0.5568245,
        0.5654452, 0.5214535}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = estimate(factor_mean_job(c.method, "\n CROBUST=100;"));
    EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
    EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
    expect_factor_mean_record(lines("x.zvi"), 54, {c.T, c.scaled, c.adjusted, c.residual}, -9.0, c.se);
  }
}

// The halves of hs9 as two groups (the test above: the loadings, and with
// means the intercepts of V2 and V3, equal across them), by `method`, the
// first by `first` when it is given.
std::string two_group_job(const std::string& method, bool means, const char* first = nullptr,
                          const std::string& extra = "") {
  std::string text;
  for (int g = 1; g <= 2; ++g) {
    text += "/TITLE\n group " + std::to_string(g) + "\n/SPECIFICATIONS\n DATA='hs9_" +
            (g == 1 ? "odd" : "even") + ".dat'; VARIABLES=9; CASES=" + (g == 1 ? "151" : "150") +
            "; METHOD=" + (g == 1 && first != nullptr ? first : method) + "; MATRIX=RAW;\n" +
            (g == 1 ? " GROUPS=2;" + extra : "") + (means ? " ANALYSIS=MOMENT;" : "") + "\n/EQUATIONS\n";
    text += means ? " V1 = *F1 + E1;\n V2 = *V999 + *F1 + E2;\n V3 = *V999 + *F1 + E3;\n V4 = *F1 + E4;\n"
                    " F1 = 5*V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E4 = *;\n"
                  : " V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
                    "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n";
    if (g == 2) {
      text +=
          "/CONSTRAINTS\n (1,V1,F1) = (2,V1,F1);\n (1,V2,F1) = (2,V2,F1);\n (1,V3,F1) = (2,V3,F1);\n"
          " (1,V4,F1) = (2,V4,F1);\n";
      if (means) text += " (1,V2,V999) = (2,V2,V999);\n (1,V3,V999) = (2,V3,V999);\n";
    }
    text +=
        g == 1 ? "/PRINT\n DIGITS=7; ZVI;\n" : "/PRINT\n DIGITS=7;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n";
    text += "/END\n";
  }
  return text;
}

// Two groups with ROBUST: each group in its own function's weight W_g (the
// one-group forms above), the run's sandwich and traces over the groups'
// moments stacked, W = blockdiag(r_g W_g), Gamma = blockdiag(Gamma_g /
// r_g), r_g = (n_g - 1)/(N - G), M the run's inverse information over the
// joint parameters; the residual-based statistic of the groups tied by the
// constraints. observed_kurtosis_reference.py gls|ml groups [means]
// robust: T, the scaled, adjusted and residual-based statistics, each
// group's robust standard errors (the record's order: error variances,
// with means the intercepts and the factor mean, then the loadings) and,
// by HKGLS of the covariance model, the robust independence model T0 12 /
// (the sum of the groups' traces), T0 = 91.979370 (the test above), by
// HKRLS in the weight of each group's own independence model (the
// one-group form above): T0 = 185.732789, 12 / 13.84934763. The
// intercepts tied across the groups leave the means' independence model
// none (slot 44 marked), as by GLS. A group fitted by GLS beside one by
// HKGLS (gls groups mixed 1 robust) keeps its normal-theory weight, its
// independence trace that of diag(S), T0 = 87.707813. Beside HKRLS (ml
// groups mixed 1 [ml] robust) a group by GLS or ML keeps the same, the
// HKRLS group its own independence model's weight: T0 the sum of the
// groups' independence chi-squares, 127.174430 (GLS) or 171.260713 (ML),
// over the sum of the traces 13.20170338. Under case-robust
// weighting (CROBUST=100: every case weight 1, the fits those above; gls|ml
// groups [means] crobust) each group's Gamma_w of the one-group forms
// above, its standard errors of divisor n_g, U over the run's inverse
// information (the loadings joining the groups). With SE=OBSERVED (gls|ml
// groups [means] observed robust) the run's observed information the
// bread, each group's middle the derivative of its gradient in its
// moments (by HKGLS its weights moving with S).
TEST_F(HeterogeneousKurtosis, RobustStatisticsOfTwoGroupsTakeEachGroupsWeight) {
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  const struct {
    const char* method;
    bool means;
    double T, scaled, adjusted, residual, independence;
    std::vector<double> first, second;
    const char* first_method = nullptr;
    bool crobust = false;
    bool observed = false;
  } cases[] = {
      {"HKGLS,ROBUST",
       false,
       17.365513,
       15.545813,
       14.429772,
       17.120146,
       91.979370 * 0.86646681,
       {0.1590537, 0.1590042, 0.1115831, 0.1416042, 0.1039274, 0.0743592, 0.0719405, 0.0850930},
       {0.2077524, 0.1334811, 0.1121630, 0.1419134, 0.1039274, 0.0743592, 0.0719405, 0.0850930}},
      {"HKRLS,ROBUST",
       false,
       18.838434,
       16.405750,
       14.577396,
       17.094335,
       185.732789 * 12 / 13.84934763,
       {0.1601167, 0.1638002, 0.1135094, 0.1516442, 0.1033709, 0.0764360, 0.0723464, 0.0828830},
       {0.2139019, 0.1386018, 0.1114481, 0.1433545, 0.1033709, 0.0764360, 0.0723464, 0.0828830}},
      {"HKGLS,ROBUST",
       true,
       19.583850,
       17.677540,
       16.061907,
       19.969284,
       -9.0,
       {0.1270527, 0.1587619, 0.1082200, 0.1320861, 0.5151446, 0.5425625, 0.5089571, 0.0780286, 0.0740537,
        0.0701277, 0.0495151},
       {0.1683461, 0.1342679, 0.1090554, 0.1391484, 0.5151446, 0.5425625, 0.4935550, 0.0780286, 0.0740537,
        0.0701277, 0.0495151}},
      {"HKRLS,ROBUST",
       true,
       21.399882,
       18.996057,
       16.706153,
       19.991650,
       -9.0,
       {0.1285469, 0.1633052, 0.1125520, 0.1463528, 0.5294884, 0.5363184, 0.5013179, 0.0758188, 0.0769591,
        0.0710022, 0.0481128},
       {0.1731171, 0.1380526, 0.1098005, 0.1417732, 0.5294884, 0.5363184, 0.4883603, 0.0758188, 0.0769591,
        0.0710022, 0.0481128}},
      {"HKGLS,ROBUST",
       false,
       15.939320,
       15.028202,
       13.802976,
       17.025398,
       87.707813 * 0.90897361,
       {0.1607850, 0.1579470, 0.1124128, 0.1434456, 0.1041299, 0.0731176, 0.0710872, 0.0859129},
       {0.2103493, 0.1333898, 0.1114415, 0.1425435, 0.1041299, 0.0731176, 0.0710872, 0.0859129},
       "GLS,ROBUST"},
      {"HKRLS,ROBUST",
       false,
       14.861857,
       14.108639,
       12.594145,
       17.053791,
       127.174430 * 12 / 13.20170338,
       {0.1593148, 0.1585213, 0.1115451, 0.1433292, 0.1036200, 0.0750439, 0.0704511, 0.0846135},
       {0.2147725, 0.1385129, 0.1110298, 0.1446152, 0.1036200, 0.0750439, 0.0704511, 0.0846135},
       "GLS,ROBUST"},
      {"HKRLS,ROBUST",
       false,
       16.643878,
       15.354929,
       13.589907,
       17.040642,
       171.260713 * 12 / 13.20170338,
       {0.1625718, 0.1638341, 0.1150292, 0.1532230, 0.1038488, 0.0760096, 0.0708939, 0.0834727},
       {0.2171639, 0.1386179, 0.1111299, 0.1440926, 0.1038488, 0.0760096, 0.0708939, 0.0834727},
       "ML,ROBUST"},
      {"HKGLS",
       false,
       17.365513,
       15.339965,
       14.238752,
       16.893343,
       -9.0,
       {0.1595837, 0.1595334, 0.1119548, 0.1420756, 0.1042745, 0.0746074, 0.0721807, 0.0853773},
       {0.2084475, 0.1339282, 0.1125384, 0.1423888, 0.1042745, 0.0746074, 0.0721807, 0.0853773},
       nullptr,
       true},
      {"HKRLS",
       false,
       18.838434,
       16.188518,
       14.384415,
       16.867883,
       -9.0,
       {0.1606506, 0.1643453, 0.1138874, 0.1521489, 0.1037161, 0.0766910, 0.0725878, 0.0831598},
       {0.2146178, 0.1390660, 0.1118212, 0.1438347, 0.1037161, 0.0766910, 0.0725878, 0.0831598},
       nullptr,
       true},
      {"HKGLS",
       true,
       19.583850,
       17.521901,
       15.899880,
       19.736780,
       -9.0,
       {0.1274703, 0.1592899, 0.1085817, 0.1325214, 0.5168504, 0.5443894, 0.5104493, 0.0782886, 0.0742988,
        0.0703603, 0.0496656},
       {0.1689007, 0.1347159, 0.1094178, 0.1396172, 0.5168504, 0.5443894, 0.4950883, 0.0782886, 0.0742988,
        0.0703603, 0.0496656},
       nullptr,
       true},
      {"HKRLS",
       true,
       21.399882,
       18.820264,
       16.458281,
       19.758277,
       -9.0,
       {0.1289522, 0.1638482, 0.1129267, 0.1468347, 0.5315080, 0.5384989, 0.5037097, 0.0760534, 0.0772122,
        0.0712367, 0.0482295},
       {0.1736780, 0.1385129, 0.1101650, 0.1422489, 0.5315080, 0.5384989, 0.4890171, 0.0760534, 0.0772122,
        0.0712367, 0.0482295},
       nullptr,
       true},
      {"HKGLS,ROBUST",
       false,
       17.365513,
       17.129371,
       11.227324,
       17.120146,
       91.979370 * 0.86646681,
       {0.1771134, 0.1703480, 0.1247226, 0.1247804, 0.1173763, 0.0995335, 0.0903704, 0.0962861},
       {0.2060720, 0.1380368, 0.1229637, 0.1467783, 0.1173763, 0.0995335, 0.0903704, 0.0962861},
       nullptr,
       false,
       true},
      {"HKRLS,ROBUST",
       false,
       18.838434,
       17.695431,
       12.268098,
       17.094335,
       185.732789 * 12 / 13.84934763,
       {0.2219976, 0.1750105, 0.1399520, 0.1493745, 0.1249701, 0.1044959, 0.0934630, 0.0906808},
       {0.2382304, 0.1476394, 0.1297342, 0.1493653, 0.1249701, 0.1044959, 0.0934630, 0.0906808},
       nullptr,
       false,
       true},
      {"HKGLS,ROBUST",
       true,
       19.583850,
       19.157701,
       13.839344,
       19.969284,
       -9.0,
       {0.1492544, 0.1682649, 0.1173477, 0.1260412, 0.7438909, 0.7560849, 0.6785263, 0.1030921, 0.0925511,
        0.0837160, 0.0646124},
       {0.1834942, 0.1390801, 0.1183634, 0.1436837, 0.7438909, 0.7560849, 0.6357311, 0.1030921, 0.0925511,
        0.0837160, 0.0646124},
       nullptr,
       false,
       true},
      {"HKRLS,ROBUST",
       true,
       21.399882,
       20.219600,
       15.040131,
       19.991650,
       -9.0,
       {0.1861123, 0.1706726, 0.1317939, 0.1501923, 0.8011558, 0.8043135, 0.7140824, 0.1071989, 0.0976237,
        0.0866520, 0.0671068},
       {0.2042275, 0.1447769, 0.1238588, 0.1481263, 0.8011558, 0.8043135, 0.6699469, 0.1071989, 0.0976237,
        0.0866520, 0.0671068},
       nullptr,
       false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : "") +
                 (c.first_method ? std::string(" beside ") + c.first_method : "") +
                 (c.crobust ? " CROBUST" : "") + (c.observed ? " observed" : ""));
    const auto out = run_job(two_group_job(c.method, c.means, c.first_method,
                                           c.crobust    ? " CROBUST=100;"
                                           : c.observed ? " SE=OBSERVED;"
                                                        : ""));
    EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
    EXPECT_GE(find_prefix(out, c.crobust ? "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="
                                         : "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="),
              0);
    const auto zvi = lines("x.zvi");
    const auto s = zvi_values(zvi, ">MODEL STATISTICS");
    ASSERT_GE(s.size(), 73u);
    EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
    EXPECT_NEAR(s[c.crobust ? 53 : 44], c.scaled, 1e-4 * c.scaled);
    EXPECT_NEAR(s[72], c.adjusted, 1e-4 * c.adjusted);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    EXPECT_NEAR(s[43], c.independence, 1e-4 * std::fabs(c.independence));
    // Each group's record of its robust standard errors, in turn.
    std::vector<std::vector<double>> records;
    for (std::size_t i = 0; i + 2 < zvi.size(); ++i)
      if (zvi[i].rfind(">PARAMETER ROBUST STANDARD ERRORS", 0) == 0) {
        std::istringstream in(zvi[i + 2]);
        records.emplace_back();
        for (double x; in >> x;) records.back().push_back(x);
      }
    ASSERT_EQ(records.size(), 2u);
    for (int g = 0; g < 2; ++g) {
      const std::vector<double>& want = g == 0 ? c.first : c.second;
      ASSERT_EQ(records[g].size(), want.size()) << g;
      for (std::size_t k = 0; k < want.size(); ++k)
        EXPECT_NEAR(records[g][k], want[k], 1e-4 * want[k]) << g << k;
    }
  }
}

}  // namespace
}  // namespace zav::testing
