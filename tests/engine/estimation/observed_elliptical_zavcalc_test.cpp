// SE=OBSERVED with EGLS, ERLS and ELS as zavcalc runs it, against a plain-python
// computation beside this file (observed_elliptical_reference.py).
//
// hs9_cfa_gls.zav with E1's variance held at 0.5 by EGLS (the Mardia-based
// kappa 0.046373 of hs9.dat; chi-square 73.364518 on 25 df, as
// weighted_fit_zavcalc_test.cpp has it). The elliptical pass's observed
// information is a times the Hessian of its GLS part 1/2 tr[(e W)^2]
// (central differences of that function at the estimates) less 2 c2 t t',
// the trace term's part in its expected form as for the expected
// information; its standard errors differ from the expected ones by up to
// 32 % (V7,F3) and from those of the trace term's full Hessian by 2e-4
// (E2) to 1.4 % (V7,F3), which the tolerance tells apart. Two groups of the same
// cases without constraints reproduce the one group in each. ERLS likewise
// with its ML part, and ELS with its LS part as the bread of its LS
// sandwich and of its robust statistics (see below).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "printed_checks.h"

namespace zav::testing {
namespace {

// The script's order: the loadings of V1 .. V9, E2 .. E9, F1,F2, F1,F3,
// F2,F3.
const double kEstimate[] = {0.79881009, 0.36598666, 0.53759059, 0.96589271, 1.07230115,
                            0.89974888, 0.63956338, 0.70820839, 0.70737547, 1.03642579,
                            0.74733399, 0.33070290, 0.38052265, 0.35159128, 0.58646479,
                            0.47564048, 0.45029225, 0.52150479, 0.58856683, 0.31822488};
const double kSe[] = {0.07463821, 0.09374673, 0.09209714, 0.06137910, 0.06846391, 0.05694908, 0.09188114,
                      0.07034590, 0.07690978, 0.09787726, 0.08130309, 0.04709911, 0.05815821, 0.04362764,
                      0.07895375, 0.06826931, 0.06906185, 0.07790996, 0.09749092, 0.07138387};

// The engine's order of the 20 free values: the factor covariances, the
// E variances, the loadings.
const int kOrder[] = {17, 18, 19, 9, 10, 11, 12, 13, 14, 15, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8};

class ObservedElliptical : public Zavcalc {
 protected:
  std::string group(bool first, int groups, const std::string& method = "EGLS") {
    std::string text = edit(slurp("hs9_cfa_gls.zav"), "METHOD=GLS;", "METHOD=" + method + "; SE=OBSERVED;");
    text = edit(text, " E1 TO E9 = *;", " E1 = 0.5; E2 TO E9 = *;");
    text = edit(text, "CONVERGENCE=0.000001;", "CONVERGENCE=0.00000001;");
    if (!first) return text;
    if (groups > 1) text = edit(text, " ANALYSIS=COVARIANCE;", " ANALYSIS=COVARIANCE; GROUPS=2;");
    return edit(text, "/TECHNICAL", "/PRINT\n ZVI;\n/TECHNICAL");
  }

  // The EGLS pass's records (the last of each group) against the script.
  void expect_groups(std::size_t groups, double chi) {
    const auto out = lines("x.out");
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    // The last chi-square line is the EGLS pass's.
    int at = -1;
    for (int k = find_prefix(out, "  CHI-SQUARE ="); k >= 0; k = find_prefix(out, "  CHI-SQUARE =", k + 1))
      at = k;
    ASSERT_GE(at, 0);
    double value = 0.0;
    ASSERT_EQ(std::sscanf(out[at].c_str(), "  CHI-SQUARE = %lf", &value), 1);
    EXPECT_NEAR(value, chi, 1e-3);
    const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
    const auto se = zvi_record_values("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), 2 * groups);
    ASSERT_EQ(se.size(), 2 * groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const auto& e = estimates[groups + g];
      const auto& s = se[groups + g];
      ASSERT_EQ(e.size(), 20u);
      ASSERT_EQ(s.size(), 20u);
      for (int k = 0; k < 20; ++k) {
        const int i = kOrder[k];
        EXPECT_NEAR(e[k], kEstimate[i], 2e-6) << g << " " << k;
        EXPECT_NEAR(s[k], kSe[i], 2e-5 * kSe[i]) << g << " " << k;
      }
    }
  }

  // hs9_cfa's model with an intercept of each variable (ANALYSIS=MOMENT)
  // and E1's variance held at 0.5, by `method` with SE=OBSERVED.
  static std::string means_model(std::string text, const std::string& method) {
    text = edit(text, " METHOD=ML; MATRIX=RAW;",
                " METHOD=" + method + "; MATRIX=RAW;\n ANALYSIS=MOMENT; SE=OBSERVED;");
    text = edit(text, " E1 TO E9 = *;", " E1 = 0.5; E2 TO E9 = *;");
    for (int i = 1; i <= 9; ++i)
      text = edit(text, " V" + std::to_string(i) + " = *F", " V" + std::to_string(i) + " = *V999 + *F");
    return text;
  }

  // means_model on hs9.dat with V1's intercept held at 5; with `groups`
  // 2 the same cases as a second group, nothing shared.
  static std::string means_job(const std::string& method, int groups) {
    std::string text = edit(slurp("hs9_cfa.zav"), "\n ANALYSIS=COVARIANCE;", "");
    text = edit(text, "CONVERGENCE=0.000001;", "CONVERGENCE=0.00000001;");
    text = edit(means_model(text, method), " V1 = *V999 + *F1", " V1 = 5V999 + *F1");
    std::string all = edit(text, "/TECHNICAL", "/PRINT\n ZVI;\n/TECHNICAL");
    if (groups == 2) all = edit(all, " SE=OBSERVED;", " SE=OBSERVED; GROUPS=2;") + text;
    return all;
  }

  // means_model on the hs9 halves as two groups, the loadings and the
  // intercepts equal, group 2's factor variances free.
  static std::string halves_job(const std::string& method) {
    std::string gvv = edit(slurp("hs9_halves_gvf.zav"), "SET = GVF;", "SET = GVF, GVV;");
    gvv = edit(gvv, "CONVERGENCE=0.000001;", "CONVERGENCE=0.00000001;");
    gvv = edit(gvv, " FIT=ALL;", " FIT=ALL; ZVI;");
    const std::size_t second = gvv.find("/TITLE", 1);
    return means_model(gvv.substr(0, second), method) + means_model(gvv.substr(second), method);
  }

  // means_job with V2's intercept held at 6 as well and F1's mean free.
  static std::string factor_mean_job(const std::string& method) {
    const std::string text = edit(means_job(method, 1), " V2 = *V999 + *F1", " V2 = 6V999 + *F1");
    return edit(text, " F1 TO F3 = *;", " F1 TO F3 = *; F1,V999 = *;");
  }
};

TEST_F(ObservedElliptical, EglsTakesTheObservedInformationOfItsGlsPartWithTheTraceCorrection) {
  write("hs9.dat", slurp("hs9.dat"));
  run_job(group(true, 1));
  expect_groups(1, 73.364518);
  run_job(group(true, 2) + group(false, 2));
  expect_groups(2, 2 * 73.364518);
}

// ERLS (observed_elliptical_reference.py erls): hs9_cfa's model by ERLS,
// which at the ML estimates (the model takes any scale, so z = 0) has its
// minimum; the pass's observed information a times the Hessian of F_ML
// less 2 c2 t t' (V9,F3 0.079674 against the expected 0.066859). The
// record's order: the factor covariances, E1 .. E9, the loadings. Two
// groups of the same cases reproduce the one group in each.
TEST_F(ObservedElliptical, ErlsTakesTheObservedInformationOfItsMlPartWithTheTraceCorrection) {
  write("hs9.dat", slurp("hs9.dat"));
  const std::vector<double> se = {0.06502674, 0.08835429, 0.07323098, 0.12257878, 0.10811499, 0.09830653,
                                  0.04952478, 0.05981764, 0.04487923, 0.09056546, 0.09442545, 0.09338613,
                                  0.08560806, 0.08297256, 0.07972674, 0.05850781, 0.06460123, 0.05546565,
                                  0.07636231, 0.07761600, 0.07967426};
  auto group = [&](bool first, int groups) {
    std::string text = edit(slurp("hs9_cfa.zav"), "METHOD=ML;", "METHOD=ERLS; SE=OBSERVED;");
    text = edit(text, "CONVERGENCE=0.000001;", "CONVERGENCE=0.00000001;");
    if (!first) return text;
    if (groups > 1) text = edit(text, " ANALYSIS=COVARIANCE;", " ANALYSIS=COVARIANCE; GROUPS=2;");
    return edit(text, "/TECHNICAL", "/PRINT\n ZVI;\n/TECHNICAL");
  };
  for (const int groups : {1, 2}) {
    SCOPED_TRACE(groups);
    const auto out = run_job(groups == 1 ? group(true, 1) : group(true, 2) + group(false, 2));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const auto records = zvi_record_values("PARAMETER STANDARD ERRORS");
    // The ML pass's records, then the ERLS pass's.
    ASSERT_EQ(records.size(), 2u * groups);
    for (int g = 0; g < groups; ++g) {
      const auto& s = records[static_cast<std::size_t>(groups + g)];
      ASSERT_EQ(s.size(), se.size());
      for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(s[k], se[k], 2e-5 * se[k]) << g << " " << k;
    }
  }
}

// ELS (observed_elliptical_reference.py els): hs9_cfa_gls's model with
// E1's variance held at 0.5 by ELS; its standard errors are the LS
// sandwich B^-1 M B^-1 / (n - 1) with M = 1/2 tr(Sigma dSigma_a Sigma
// dSigma_b), the bread B with the observed information the pass's a/2
// times the Hessian of its LS part 1/2 tr(e^2) less c2 t t', t_a =
// tr(dSigma_a) (V7,F3 0.090797 against the expected bread's 0.082118).
// The records: the LS pass's, then the ELS pass's, in kOrder's order. Two
// groups of the same cases reproduce the one group in each.
TEST_F(ObservedElliptical, ElsTakesTheObservedInformationOfItsLsPartAsTheBreadOfItsSandwich) {
  write("hs9.dat", slurp("hs9.dat"));
  const double estimate[] = {0.94639345, 0.49396493, 0.62014562, 1.00773195, 1.06267693,
                             0.94266007, 0.48765994, 0.63195702, 0.86908783, 1.14309870,
                             0.89524407, 0.34035328, 0.53674638, 0.31244848, 0.94998129,
                             0.62673000, 0.26378381, 0.43556630, 0.47318421, 0.29152198};
  const double se[] = {0.06639428, 0.08694687, 0.08322039, 0.06152628, 0.07005453, 0.05778084, 0.09079697,
                       0.08380713, 0.08797946, 0.11356217, 0.10301485, 0.06122717, 0.07962393, 0.05354750,
                       0.10273267, 0.09478390, 0.12916740, 0.06813654, 0.07478517, 0.07020932};
  for (const int groups : {1, 2}) {
    SCOPED_TRACE(groups);
    const auto out =
        run_job(groups == 1 ? group(true, 1, "ELS") : group(true, 2, "ELS") + group(false, 2, "ELS"));
    EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY"), -1);
    const auto estimates = zvi_record_values("FREE PARAMETER VALUES");
    const auto records = zvi_record_values("PARAMETER STANDARD ERRORS");
    ASSERT_EQ(estimates.size(), 2u * groups);
    ASSERT_EQ(records.size(), 2u * groups);
    for (int g = 0; g < groups; ++g) {
      const auto& e = estimates[static_cast<std::size_t>(groups + g)];
      const auto& s = records[static_cast<std::size_t>(groups + g)];
      ASSERT_EQ(e.size(), 20u);
      ASSERT_EQ(s.size(), 20u);
      for (int k = 0; k < 20; ++k) {
        const int i = kOrder[k];
        EXPECT_NEAR(e[k], estimate[i], 2e-6) << g << " " << k;
        EXPECT_NEAR(s[k], se[i], 2e-5 * se[i]) << g << " " << k;
      }
    }
  }
}

// ELS,ROBUST (observed_elliptical_reference.py els-robust): the same fit;
// its robust statistics take that observed bread B beside the elliptical
// weight W = a W_I - c2 w w' of the moments (A = I) and Gamma of divisor
// n: the sandwich B^-1 Delta'W Gamma W Delta B^-1 / (n - 1) (V7,F3
// 0.090104 against the expected bread's 0.077987) and
// U = W - W Delta B^-1 Delta'W, tr(U Gamma) 18.56274015 and
// tr((U Gamma)^2) 30.05721582 (the expected bread's 19.56376880 and
// 28.06019093). The printed chi-square is ELS's LS-type statistic, against
// which the scaled and the adjusted ones are checked. Two groups of the
// same cases: each group's robust errors as one group's, the traces and
// the statistic twice. Under (V2,F1) = (V3,F1) (els-robust tied: its own
// fit of the tied model, 26 df) the bread and the columns of the one
// parameter.
TEST_F(ObservedElliptical, ElsRobustTakesTheObservedBreadInItsSandwichAndTraces) {
  write("hs9.dat", slurp("hs9.dat"));
  const struct {
    int groups;
    bool tied;
    double trace, trace2;
    const char* adjusted_df;
    double se[20];  // the record's order: F2,F1, F3,F1, F3,F2, E2..E9, the loadings
  } cases[] = {{1,
                false,
                18.56274015,
                30.05721582,
                " ON    11 D.F.",
                {0.07289100, 0.07009502, 0.07279081, 0.11470678, 0.09175452, 0.06200292, 0.07088739,
                 0.05190117, 0.08706070, 0.09414784, 0.13081307, 0.06689334, 0.07743419, 0.07539845,
                 0.06206975, 0.05836104, 0.06376879, 0.09010400, 0.08318514, 0.08643285}},
               {2,
                false,
                2 * 18.56274015,
                2 * 30.05721582,
                " ON    23 D.F.",
                {0.07289100, 0.07009502, 0.07279081, 0.11470678, 0.09175452, 0.06200292, 0.07088739,
                 0.05190117, 0.08706070, 0.09414784, 0.13081307, 0.06689334, 0.07743419, 0.07539845,
                 0.06206975, 0.05836104, 0.06376879, 0.09010400, 0.08318514, 0.08643285}},
               {1,
                true,
                20.61629491,
                35.97178467,
                " ON    12 D.F.",
                {0.07315920, 0.07038891, 0.07277342, 0.11313887, 0.08454725, 0.06198079, 0.07051267,
                 0.05188204, 0.08708865, 0.09476300, 0.13278979, 0.06719592, 0.06309022, 0.06309022,
                 0.06209563, 0.05821713, 0.06374539, 0.09054371, 0.08370953, 0.08748150}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.groups) + (c.tied ? " tied" : ""));
    auto robust = [&](bool first) {
      std::string text = edit(group(first, c.groups, "ELS"), "METHOD=ELS; SE=OBSERVED;",
                              "METHOD=ELS,ROBUST;\n SE=OBSERVED;");
      return c.tied ? edit(text, "/PRINT", "/CONSTRAINTS\n (V2,F1)=(V3,F1);\n/PRINT") : text;
    };
    const auto all = run_job(c.groups == 1 ? robust(true) : robust(true) + robust(false));
    EXPECT_EQ(find_prefix(all, " *** ESTIMATION BY"), -1);
    const int at = find_prefix(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = ELS");
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const double T = printed_value(out, "  CHI-SQUARE =");
    const double df = (c.tied ? 26.0 : 25.0) * c.groups;
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * df / c.trace,
                1e-3 * c.groups);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                2e-3 * c.groups);
    const std::string& line = out[static_cast<std::size_t>(mv)];
    EXPECT_NE(line.find(c.adjusted_df), std::string::npos) << line;
    // The LS pass's records, then the ELS pass's.
    const auto records = zvi_record_values("PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_EQ(records.size(), 2u * c.groups);
    for (int g = 0; g < c.groups; ++g) {
      const auto& s = records[static_cast<std::size_t>(c.groups + g)];
      ASSERT_EQ(s.size(), 20u);
      for (int k = 0; k < 20; ++k) EXPECT_NEAR(s[k], c.se[k], 2e-5 * c.se[k]) << g << " " << k;
    }
  }
}

// ELS of a mean structure (els_means_reference.py observed [one|gvv]
// [robust]): hs9_cfa's model with an intercept of each variable
// (ANALYSIS=MOMENT), E1's variance held at 0.5 and V1's intercept at 5,
// the function a Q - c2 z^2 of the central moments (Q = 1/2 tr(E^2) +
// sum (nu_i - m_i)^2, z = tr(E), E = Sigma - S; T 70.507495 on 26 df).
// The script's own fit, and its own Hessian H_Q of Q by second central
// differences of Q's values: the bread B = 1/2 (a H_Q - 2 c2 t t'), t_a =
// tr(dSigma_a), of the LS sandwich B^-1 M B^-1 / (n - 1), M = 1/2
// tr(Sigma dSigma_a Sigma dSigma_b) + dnu_a'Sigma dnu_b (V7,F3 0.090797
// against the expected bread's 0.082118; the intercepts enter Q apart
// from the covariances, their bread a I either way). The hs9 halves as
// two groups, the loadings and the intercepts equal (gvv, 65 df): B and M
// summed over the groups at n_g - 1. With ROBUST, one group: the sandwich
// B^-1 Delta'W Gamma W Delta B^-1 / (n - 1) over the central moments, W =
// blockdiag(a W_I - c2 w w', a I), Gamma's means block the sample
// covariances; U = W - W Delta B^-1 Delta'W, tr(U Gamma) 19.86523713 and
// tr((U Gamma)^2) 31.99459812 (the expected bread's 20.86626604,
// 30.00545244). Two groups of the same cases, nothing shared: each
// group's robust errors the one group's, the traces twice. The records'
// order: the factor covariances (group 2 of gvv: F1, F2,F1, F2, F3,F1,
// F3,F2, F3), E2 .. E9, then each equation's intercept and loading.
// With V2's intercept held at 6 as well and F1's mean free (F1,V999, its
// covariance with the constant; factor-mean [robust]: the means no longer
// saturated and moving with the loadings, H_Q's cross terms of the mean
// residuals between them), F1,V999 first: its standard error 0.07631183
// against the expected bread's 0.07542100, robust 0.07220561 against
// 0.07053472, tr(U Gamma) 19.50324253 and tr((U Gamma)^2) 31.59162523
// (20.56935353, 29.53589060).
TEST_F(ObservedElliptical, ElsOfAMeanStructureTakesTheObservedBreadInItsSandwichAndTraces) {
  write("hs9.dat", slurp("hs9.dat"));
  write("hs9_odd.dat", slurp("hs9_odd.dat"));
  write("hs9_even.dat", slurp("hs9_even.dat"));
  auto one = [&](const std::string& method, int groups) { return means_job(method, groups); };
  auto factor_mean = [&](const std::string& method) { return factor_mean_job(method); };
  const std::string gvv = halves_job("ELS");
  // The one group's standard errors and robust ones in the record's order.
  const std::vector<double> se = {0.06813654, 0.07478517, 0.07020932, 0.11356217, 0.10301485, 0.06122717,
                                  0.07962393, 0.05354750, 0.10273267, 0.09478390, 0.12916741, 0.06639428,
                                  0.07115079, 0.08694687, 0.06834411, 0.08322039, 0.07034544, 0.06152629,
                                  0.07797710, 0.07005453, 0.06620755, 0.05778084, 0.06584098, 0.09079697,
                                  0.06119566, 0.08380713, 0.06098650, 0.08797946};
  const std::vector<double> robust_se = {
      0.07289100, 0.07009502, 0.07279081, 0.11470678, 0.09175452, 0.06200293, 0.07088739,
      0.05190117, 0.08706070, 0.09414784, 0.13081307, 0.06689334, 0.06798014, 0.07743419,
      0.06529713, 0.07539845, 0.06721029, 0.06206975, 0.07450544, 0.05836104, 0.06325468,
      0.06376879, 0.06290425, 0.09010400, 0.05846336, 0.08318514, 0.05826340, 0.08643286};
  const std::vector<double> equations = {0.06966823, 0.08386960, 0.06944225, 0.09884967, 0.06675288,
                                         0.09530781, 0.06874801, 0.07835407, 0.07622329, 0.08722722,
                                         0.06467533, 0.07451372, 0.06428486, 0.09545421, 0.05974849,
                                         0.08607005, 0.05946084, 0.09551078};
  auto with_equations = [&](std::vector<double> v) {
    v.insert(v.end(), equations.begin(), equations.end());
    return v;
  };
  const struct {
    const char* name;
    std::string text;
    const char* record;
    std::vector<std::vector<double>> se;
    double trace, trace2;  // 0: no robust statistics
  } cases[] = {
      {"one", one("ELS", 1), "PARAMETER STANDARD ERRORS", {se}, 0.0, 0.0},
      {"gvv",
       gvv,
       "PARAMETER STANDARD ERRORS",
       {with_equations({0.09410094, 0.10533201, 0.09135148, 0.16911143, 0.14874722, 0.08508675, 0.11470650,
                        0.07507483, 0.13706493, 0.10223734, 0.12907330}),
        with_equations({0.19006262, 0.10377183, 0.14975255, 0.13642784, 0.10416499, 0.28680177, 0.14217327,
                        0.12972719, 0.09252548, 0.11471963, 0.08497880, 0.13635033, 0.13139827, 0.16140950})},
       0.0,
       0.0},
      {"robust one",
       one("ELS,ROBUST", 1),
       "PARAMETER ROBUST STANDARD ERRORS",
       {robust_se},
       19.86523713,
       31.99459812},
      {"robust two",
       one("ELS,ROBUST", 2),
       "PARAMETER ROBUST STANDARD ERRORS",
       {robust_se, robust_se},
       2 * 19.86523713,
       2 * 31.99459812},
      {"factor mean",
       factor_mean("ELS"),
       "PARAMETER STANDARD ERRORS",
       {{0.07631183, 0.06812335, 0.07476879, 0.07021021, 0.11376938, 0.10301972, 0.06122701,
         0.07962316, 0.05354832, 0.10273241, 0.09478020, 0.12915387, 0.06650116, 0.08737574,
         0.06393119, 0.08322767, 0.07034581, 0.06152592, 0.07797742, 0.07005439, 0.06620794,
         0.05778123, 0.06584137, 0.09079489, 0.06119607, 0.08380343, 0.06098692, 0.08797436}},
       0.0,
       0.0},
      {"robust factor mean",
       factor_mean("ELS,ROBUST"),
       "PARAMETER ROBUST STANDARD ERRORS",
       {{0.07220561, 0.07288863, 0.07008577, 0.07279079, 0.11448653, 0.09171964, 0.06200130,
         0.07088720, 0.05189560, 0.08706234, 0.09413961, 0.13082686, 0.06720087, 0.07805373,
         0.05851031, 0.07539939, 0.06721028, 0.06206650, 0.07450544, 0.05836151, 0.06325468,
         0.06377339, 0.06290425, 0.09011188, 0.05846336, 0.08318195, 0.05826340, 0.08643210}},
       19.50324253,
       31.59162523},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto all = run_job(c.text);
    EXPECT_EQ(find_prefix(all, " *** ESTIMATION BY"), -1);
    const std::size_t groups = c.se.size();
    const auto records = zvi_record_values(c.record);
    // The LS pass's records, then the ELS pass's.
    ASSERT_EQ(records.size(), 2 * groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const auto& s = records[groups + g];
      ASSERT_EQ(s.size(), c.se[g].size()) << g;
      for (std::size_t k = 0; k < s.size(); ++k)
        EXPECT_NEAR(s[k], c.se[g][k], 2e-5 * c.se[g][k]) << g << " " << k;
    }
    if (c.trace == 0.0) continue;
    const int at = find_prefix(all, "  GOODNESS OF FIT SUMMARY FOR METHOD = ELS");
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const double T = printed_value(out, "  CHI-SQUARE =");
    const double df = 26.0 * static_cast<double>(groups);
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * df / c.trace,
                1e-3 * static_cast<double>(groups));
    EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                2e-3 * static_cast<double>(groups));
  }
}

// EGLS and ERLS of the same mean structure (els_means_reference.py
// elliptical egls|erls [factor-mean]): the script's own fit (Gauss-Newton
// to a zero gradient; T 74.232383 and 78.467416 on 26 df, with F1's mean
// free 76.393742 and 80.953446) and its own Hessian H_Q, by second central
// differences of the values, of the function's normal-theory part Q: by
// EGLS the GLS function of the central moments and the means,
// 1/2 tr[((S - Sigma) S^-1)^2] + d'S^-1 d, by ERLS the ML function of the
// augmented moments, ln|Sigma| + tr(S Sigma^-1) + d'Sigma^-1 d (the function
// its reweighted iteration makes stationary; d the mean residuals). The
// information (n - 1)/2 (a H_Q - 2 c2 t t'), t_a = tr(A dSigma_a) (A = S^-1,
// Sigma^-1), the trace term's part in its expected form as for the
// expected information: EGLS's V2,F1 0.09374673 against the expected
// 0.08160322, ERLS's V9,F3 0.07923619 against 0.06683292; with F1's mean
// free (the means moving with the loadings) F1,V999 0.08606035 against
// 0.08490482 and 0.07284685 against 0.07269777. The hs9 halves with the
// loadings and intercepts equal (elliptical egls|erls gvv, each group of
// its own kappa, T 107.180004 and 112.592737 on 65 df): the information
// summed over the groups at (n_g - 1)/2. With ROBUST the robust
// statistics of that bread: the sandwich B^-1 Delta'W
// Gamma W Delta B^-1 / (n - 1) over the central moments, W =
// blockdiag(a W(A) - c2 w w', a A) the elliptical weight (w the
// coefficients of tr(A e)), Gamma's means block S (EGLS) or Sigma (ERLS)
// as the expected route takes them (whose robust errors the script's
// expected bread reproduces); U = W - W Delta B^-1 Delta'W, tr(U Gamma)
// and tr((U Gamma)^2) EGLS 23.97575807, 33.03048305 (the expected bread's
// 26.20584091, 30.37088078), ERLS 25.30961136, 34.47368733 (26.52202529,
// 32.86810997), with F1's mean free 23.85532400, 33.35410154 and
// 25.29069685, 34.57528395; the scaled and the adjusted statistics
// checked from them (two groups of the same cases, nothing shared: each
// group's robust errors the one group's, the traces twice). The records'
// order: F1,V999, the factor covariances, E2 .. E9, then each equation's
// intercept (if free) and loading.
TEST_F(ObservedElliptical, EglsAndErlsOfAMeanStructureTakeTheObservedInformationOfTheirFunctions) {
  for (const char* data : {"hs9.dat", "hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  const std::vector<double> egls = {0.07790996, 0.09749092, 0.07138387, 0.09787726, 0.08130309, 0.04709911,
                                    0.05815822, 0.04362764, 0.07895375, 0.06826931, 0.06906185, 0.07463821,
                                    0.06639326, 0.09374673, 0.05995896, 0.09209714, 0.06379744, 0.06137910,
                                    0.07285819, 0.06846391, 0.06044663, 0.05694908, 0.06420224, 0.09188114,
                                    0.05828490, 0.07034590, 0.05487106, 0.07690978};
  const std::vector<double> erls = {0.06356997, 0.08559675, 0.07318522, 0.10500884, 0.08891005, 0.04945535,
                                    0.05975602, 0.04483794, 0.09006237, 0.09377549, 0.09257514, 0.06152646,
                                    0.06574470, 0.07812125, 0.05963211, 0.07267473, 0.06541506, 0.05850487,
                                    0.07248396, 0.06459847, 0.06166997, 0.05546451, 0.06295013, 0.07602188,
                                    0.05769531, 0.07723070, 0.05789296, 0.07923619};
  const std::vector<double> egls_robust = {
      0.09636990, 0.12644121, 0.08095570, 0.10003419, 0.07355823, 0.04834921, 0.05286023,
      0.04476554, 0.07645352, 0.06818428, 0.06991193, 0.09321357, 0.06490539, 0.10846509,
      0.05861528, 0.11494355, 0.06236774, 0.06917549, 0.07122544, 0.06331464, 0.05909202,
      0.06114076, 0.06276347, 0.12408061, 0.05697874, 0.08222865, 0.05364140, 0.09427653};
  const std::vector<double> erls_robust = {
      0.07107965, 0.11207049, 0.08515548, 0.10885424, 0.07995245, 0.05015845, 0.05666598,
      0.04652749, 0.09566681, 0.11752645, 0.11655356, 0.06396926, 0.06482071, 0.07625236,
      0.05879497, 0.06476475, 0.06456955, 0.06143014, 0.07106384, 0.05416134, 0.06140177,
      0.05875080, 0.06150848, 0.08457361, 0.05666677, 0.09166736, 0.05673847, 0.09736222};
  const char* robust = "PARAMETER ROBUST STANDARD ERRORS";
  const struct {
    const char* name;
    std::string text;
    const char* method;
    double chi;
    std::vector<std::vector<double>> se;
    const char* record = "PARAMETER STANDARD ERRORS";
    double trace = 0.0, trace2 = 0.0;  // 0: no robust statistics
  } cases[] = {
      {"egls", means_job("EGLS", 1), "EGLS", 74.232383, {egls}},
      {"egls factor mean",
       factor_mean_job("EGLS"),
       "EGLS",
       76.393742,
       {{0.08606035, 0.07790151, 0.09783442, 0.07137775, 0.09766169, 0.08120775, 0.04711247,
         0.05816507, 0.04361701, 0.07913643, 0.06829490, 0.06895617, 0.07432013, 0.09614125,
         0.06003825, 0.09305909, 0.06887421, 0.06134638, 0.07629013, 0.06843067, 0.06475418,
         0.05697131, 0.06397553, 0.09176916, 0.05984235, 0.07013990, 0.05966601, 0.07715095}}},
      {"erls", means_job("ERLS", 1), "ERLS", 78.467416, {erls}},
      {"erls factor mean",
       factor_mean_job("ERLS"),
       "ERLS",
       80.953446,
       {{0.07284685, 0.06352926, 0.08549282, 0.07318081, 0.10616975, 0.08899946, 0.04945930,
         0.05976085, 0.04484163, 0.09006055, 0.09373354, 0.09254058, 0.06153360, 0.07856603,
         0.06155274, 0.07271763, 0.06874260, 0.05848436, 0.07620408, 0.06457939, 0.06469684,
         0.05544582, 0.06433890, 0.07601340, 0.05979649, 0.07720864, 0.05959207, 0.07916931}}},
      {"egls gvv",
       halves_job("EGLS"),
       "EGLS",
       107.180004,
       {{0.12257647, 0.13958621, 0.09242866, 0.14382519, 0.11880844, 0.05974562, 0.07600729, 0.05234065,
         0.10553296, 0.07769226, 0.08795964, 0.06681008, 0.09726910, 0.06771576, 0.11278157, 0.06549936,
         0.10182408, 0.06740312, 0.07766081, 0.07469600, 0.09058039, 0.06326635, 0.07301589, 0.06299015,
         0.09671853, 0.05751174, 0.07473113, 0.05827011, 0.08336862},
        {0.33440464, 0.13695232, 0.15017517, 0.20255602, 0.10542460, 0.25853800, 0.12097804, 0.10203757,
         0.06482358, 0.07622086, 0.06266024, 0.10298793, 0.09401770, 0.08654165, 0.06681008, 0.09726910,
         0.06771576, 0.11278157, 0.06549936, 0.10182408, 0.06740312, 0.07766081, 0.07469600, 0.09058039,
         0.06326635, 0.07301589, 0.06299015, 0.09671853, 0.05751174, 0.07473113, 0.05827011, 0.08336862}}},
      {"erls gvv",
       halves_job("ERLS"),
       "ERLS",
       112.592737,
       {{0.08818008, 0.11750089, 0.09590326, 0.15719103, 0.13117275, 0.06661163, 0.08215898, 0.05771445,
         0.12181191, 0.10404726, 0.11172752, 0.06794657, 0.08125063, 0.06867974, 0.08765412, 0.06589367,
         0.08508835, 0.06778529, 0.07642911, 0.07510076, 0.08542252, 0.06383459, 0.07133085, 0.06356755,
         0.08303543, 0.05864757, 0.08443789, 0.05900076, 0.08313585},
        {0.19433865, 0.10354507, 0.14851966, 0.14228207, 0.10512361, 0.27948771, 0.13134267, 0.10944222,
         0.06691993, 0.07894194, 0.06401464, 0.11233507, 0.11657927, 0.10683056, 0.06794657, 0.08125063,
         0.06867974, 0.08765412, 0.06589367, 0.08508835, 0.06778529, 0.07642911, 0.07510076, 0.08542252,
         0.06383459, 0.07133085, 0.06356755, 0.08303543, 0.05864757, 0.08443789, 0.05900076, 0.08313585}}},
      {"egls robust",
       means_job("EGLS,ROBUST", 1),
       "EGLS",
       74.232383,
       {egls_robust},
       robust,
       23.97575807,
       33.03048305},
      {"egls robust two",
       means_job("EGLS,ROBUST", 2),
       "EGLS",
       2 * 74.232383,
       {egls_robust, egls_robust},
       robust,
       2 * 23.97575807,
       2 * 33.03048305},
      {"egls robust factor mean",
       factor_mean_job("EGLS,ROBUST"),
       "EGLS",
       76.393742,
       {{0.08958296, 0.09635387, 0.12798829, 0.08094398, 0.10005314, 0.07342686, 0.04836344,
         0.05286316, 0.04472354, 0.07671643, 0.06816359, 0.07006650, 0.09309931, 0.11685727,
         0.05930143, 0.11797213, 0.06827987, 0.06903467, 0.07557079, 0.06332592, 0.06448898,
         0.06126432, 0.06244310, 0.12436775, 0.05881907, 0.08166151, 0.05883463, 0.09525242}},
       robust,
       23.85532400,
       33.35410154},
      {"erls robust",
       means_job("ERLS,ROBUST", 1),
       "ERLS",
       78.467416,
       {erls_robust},
       robust,
       25.30961136,
       34.47368733},
      {"erls robust two",
       means_job("ERLS,ROBUST", 2),
       "ERLS",
       2 * 78.467416,
       {erls_robust, erls_robust},
       robust,
       2 * 25.30961136,
       2 * 34.47368733},
      {"erls robust factor mean",
       factor_mean_job("ERLS,ROBUST"),
       "ERLS",
       80.953446,
       {{0.07168431, 0.07053548, 0.11219251, 0.08503383, 0.10965699, 0.08045189, 0.05022225,
         0.05672122, 0.04661123, 0.09575669, 0.11733772, 0.11662449, 0.06460432, 0.07603823,
         0.06097152, 0.06426191, 0.06720114, 0.06123671, 0.07449526, 0.05469707, 0.06324610,
         0.05808949, 0.06289666, 0.08457559, 0.05845582, 0.09134609, 0.05825609, 0.09694188}},
       robust,
       25.29069685,
       34.57528395},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto all = run_job(c.text);
    EXPECT_EQ(find_prefix(all, " *** ESTIMATION BY"), -1);
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.chi, 1e-3);
    const std::size_t groups = c.se.size();
    const auto records = zvi_record_values(c.record);
    // The normal-theory pass's records, then the elliptical pass's.
    ASSERT_EQ(records.size(), 2 * groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const auto& s = records[groups + g];
      ASSERT_EQ(s.size(), c.se[g].size()) << g;
      for (std::size_t k = 0; k < s.size(); ++k)
        EXPECT_NEAR(s[k], c.se[g][k], 2e-5 * c.se[g][k]) << g << " " << k;
    }
    if (c.trace == 0.0) continue;
    const double df = 26.0 * static_cast<double>(groups);
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), c.chi * df / c.trace, 1e-3);
    EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), c.chi * c.trace / c.trace2,
                1e-3);
  }
}

}  // namespace
}  // namespace zav::testing
