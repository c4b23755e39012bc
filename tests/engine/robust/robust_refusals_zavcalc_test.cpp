// Requests for robust statistics that the engine cannot honour, as zavcalc
// reports them: the ROBUST option beside AGLS is dropped with warning 49
// and the run goes on with the statistics of normal and arbitrary
// distribution theory alone; two-level runs refuse case-robust weighting
// (CROBUST=, HU=) before any estimation, and MUML drops ROBUST with
// warning 52. Case-robust weighting beside AGLS (which the rules allow)
// gives the ML pass its case-robust statistics and the AGLS pass a note
// beside Browne's residual-based statistic.
//
// Expected numbers: hs9_cfa_ml.fit.csv (chisq 85.02211472) and
// hs9_cfa_agls.fit.csv (chisq 83.31857974) of the independent program;
// the MUML chi-square 7.423 of muml_reference.py (plain python two-group
// ML fit of muml4.dat, tests/engine/missing/muml_reference/). Under
// CROBUST=100 and HU=0.0001 (every case weight 1; the closed forms of
// case_robust_zavcalc_test.cpp): the scaled chi-square T 24 / (25.147857
// (301/300)^2) and the residual-based statistic 82.682847 (300/301)^2,
// 25.147857 = tr(U Gamma) and 82.682847 computed in R at the reference
// estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

const std::string kArbitrary = " *** WARNING *** ROBUST OPTION CANNOT APPLY TO ARBITRARY DISTRIBUTION.";

int count_lines(const std::vector<std::string>& out, const std::string& text) {
  return static_cast<int>(std::count(out.begin(), out.end(), text));
}

// No line of the report begins with any of the robust block's headings,
// and no note says the option is not served: the warning has settled it.
void expect_no_robust_lines(const std::vector<std::string>& out) {
  for (const char* prefix :
       {" *** NOTE *** THE ROBUST OPTION", "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST",
        "  SATORRA-ZAVEZED SCALED CHI-SQUARE", "  ROBUST INDEPENDENCE MODEL CHI-SQUARE",
        "  (ROBUST STATISTICS IN PARENTHESES)", "  RESIDUAL-BASED TEST STATISTIC",
        "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"})
    EXPECT_LT(find_prefix(out, prefix), 0) << prefix;
}

class RobustBesideAgls : public Zavcalc {
 protected:
  std::vector<std::string> run_methods(const std::string& methods) {
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", edit(slurp("hs9_cfa_agls.zav"), "METHOD=AGLS;", "METHOD=" + methods + ";"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
  // The chi-square printed in the summary of `method`.
  double chi_square(const std::vector<std::string>& out, const std::string& method) {
    const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = " + method);
    EXPECT_GE(at, 0) << method;
    if (at < 0) return -1.0;
    const int chi = find_prefix(out, "  CHI-SQUARE =", at);
    EXPECT_GT(chi, at);
    return chi > at ? numbers_of(out[chi])[0] : -1.0;
  }
};

TEST_F(RobustBesideAgls, TheOptionIsDroppedWithTheWarningAndBothFitsStand) {
  const auto out = run_methods("ML,AGLS,ROBUST");
  // Said once, before the sample statistics.
  EXPECT_EQ(count_lines(out, kArbitrary), 1);
  const int warned = find_line(out, kArbitrary);
  EXPECT_LT(warned, find_prefix(out, "  SAMPLE STATISTICS"));
  expect_no_robust_lines(out);
  EXPECT_NEAR(chi_square(out, "ML"), 85.02211472, 0.5e-3);
  EXPECT_NEAR(chi_square(out, "AGLS"), 83.31857974, 0.5e-3);
  // The AGLS pass keeps its own corrected standard errors.
  EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED CORRECTED AGLS TEST STATISTIC"), 0);
}

TEST_F(RobustBesideAgls, AglsAloneDropsTheOptionToo) {
  const auto out = run_methods("AGLS,ROBUST");
  EXPECT_EQ(count_lines(out, kArbitrary), 1);
  expect_no_robust_lines(out);
  EXPECT_NEAR(chi_square(out, "AGLS"), 83.31857974, 0.5e-3);
}

TEST_F(RobustBesideAgls, WithoutAglsTheOptionStandsAndNoWarningIsGiven) {
  // The control: the same file by ML,ROBUST forms the robust block, whose
  // scaled chi-square is the reference's chisq.scaled 81.14133802.
  const auto out = run_methods("ML,ROBUST");
  EXPECT_EQ(count_lines(out, kArbitrary), 0);
  const int scaled = find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE");
  ASSERT_GE(scaled, 0);
  EXPECT_NEAR(numbers_of(out[scaled])[0], 81.14133802, 1e-4 * 81.14133802);
}

TEST_F(RobustBesideAgls, CaseRobustWeightingServesTheMlAndAglsPasses) {
  const double T = 85.02211472;
  const double scaled = T * 24.0 / (25.147857 * (301.0 / 300.0) * (301.0 / 300.0));
  const double residual = 82.682847 * (300.0 / 301.0) * (300.0 / 301.0);
  const std::string note =
      " *** NOTE *** THE CASE-ROBUST STATISTICS OF THIS ANALYSIS IS NOT AVAILABLE IN THIS VERSION.";
  for (const char* weighting : {"CROBUST=100;", "HU=0.0001;"}) {
    write("hs9.dat", slurp("hs9.dat"));
    std::string job = edit(slurp("hs9_cfa_agls.zav"), "METHOD=AGLS;", "METHOD=ML,AGLS;");
    write("x.zav", edit(job, " ANALYSIS=COVARIANCE;", std::string(" ANALYSIS=COVARIANCE; ") + weighting));
    ASSERT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const int ml = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML");
    const int agls = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
    ASSERT_GE(ml, 0) << weighting;
    ASSERT_GT(agls, ml) << weighting;
    EXPECT_NEAR(chi_square(out, "ML"), T, 0.5e-3) << weighting;
    const int cr = find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)", ml);
    ASSERT_GT(cr, ml) << weighting;
    ASSERT_LT(cr, agls) << weighting;
    EXPECT_NEAR(numbers_of(out[cr])[0], scaled, 1e-4 * scaled) << weighting;
    const int rb = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC", ml);
    ASSERT_GT(rb, ml) << weighting;
    ASSERT_LT(rb, agls) << weighting;
    EXPECT_NEAR(numbers_of(out[rb])[0], residual, 1e-4 * residual) << weighting;
    // The AGLS pass takes the case-robust statistics in its own weight,
    // with no note. Under CROBUST=100 that weight is Gamma_N^-1 and
    // Gamma_w = Gamma_N (301/300)^2, so U Gamma_w is (301/300)^2 times a
    // projection of rank 24 and the scaled statistic is the AGLS
    // chi-square times (300/301)^2; so is the residual-based statistic
    // (N - 1) e'Gamma_w^-1 e (D'W e = 0 at the AGLS estimates).
    EXPECT_EQ(count_lines(out, note), 0) << weighting;
    const double chi = chi_square(out, "AGLS");
    const int agls_cr = find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)", agls);
    ASSERT_GT(agls_cr, agls) << weighting;
    const int browne = find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC", agls);
    ASSERT_GT(browne, agls) << weighting;
    if (std::string(weighting) == "CROBUST=100;") {
      const double k2 = (300.0 / 301.0) * (300.0 / 301.0);
      EXPECT_NEAR(numbers_of(out[agls_cr])[0], chi * k2, 1.5e-3);
      EXPECT_NEAR(numbers_of(out[browne])[0], chi * k2, 1.5e-3);
    }
    // With every weight 1 under CROBUST=100 the AGLS fit is the plain one:
    // hs9_cfa_agls.fit.csv's chisq.
    if (std::string(weighting) == "CROBUST=100;") {
      EXPECT_NEAR(chi, 83.31857974, 0.5e-3);
    }
  }
}

class TwoLevelRobust : public Zavcalc {
 protected:
  // muml4.dat with the one-factor model of the MUML tests; `options` go to
  // the second /SPECIFICATIONS record.
  std::vector<std::string> run_two_level(const std::string& options) {
    std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/../missing/muml_reference/muml4.dat");
    write("muml4.dat", std::string(std::istreambuf_iterator<char>(data), {}));
    write("x.zav", "/TITLE\n two levels\n/SPECIFICATIONS\n DATA='muml4.dat'; VARIABLES=5; CASES=198;\n " +
                       options +
                       "\n/MODEL\n (V1-V4) ON F1 = .8*;\n VAR F1 = .9*;\n VAR E1-E4 = .5*;\n/TECHNICAL\n"
                       " CONVERGENCE=0.00000001;\n/END\n");
    run({"IN=x.zav", "OUT=x.out"});
    return lines("x.out");
  }
};

TEST_F(TwoLevelRobust, CaseRobustWeightingIsRefusedBeforeAnyEstimation) {
  // MUML reads its keywords with the multilevel mode known (in either
  // order): the keyword itself is refused. HLM takes it and the rules
  // after the section refuse the combination.
  struct Case {
    const char* options;
    std::vector<std::string> message;
  };
  const std::string muml = "               ERROR: THIS COMMAND IS DISALLOWED WHEN MULTILEVEL = ML OR MUML.";
  const std::vector<std::string> hlm = {" *** ERROR *** MULTILEVEL RUNS DISALLOW CASE WEIGHTING",
                                        "               AND CASE-ROBUST METHODS."};
  const Case cases[] = {
      {"MULTILEVEL=MUML; CLUSTER=V5; CROBUST=2,1.25;", {"          CROBUST=2,1.25;", muml}},
      {"CROBUST=2,1.25; MULTILEVEL=MUML; CLUSTER=V5;", {"          CROBUST=2,1.25;", muml}},
      {"MULTILEVEL=MUML; CLUSTER=V5; HU=0.1;", {"          HU=0.1;", muml}},
      {"MULTILEVEL=HLM; CLUSTER=V5; CROBUST=2,1.25;", hlm},
      {"HU=0.1; MULTILEVEL=HLM; CLUSTER=V5;", hlm},
  };
  for (const Case& c : cases) {
    const auto out = run_two_level(c.options);
    const int at = find_line(out, c.message[0]);
    ASSERT_GE(at, 0) << c.options;
    for (std::size_t k = 1; k < c.message.size(); ++k)
      EXPECT_EQ(out[static_cast<std::size_t>(at) + k], c.message[k]) << c.options;
    EXPECT_LT(find_prefix(out, "  GOODNESS OF FIT SUMMARY"), 0) << c.options;
    EXPECT_LT(find_prefix(out, "  CHI-SQUARE ="), 0) << c.options;
    EXPECT_LT(find_prefix(out, "  BASED ON CASE ROBUST METHOD"), 0) << c.options;
  }
}

TEST_F(TwoLevelRobust, MumlDropsTheRobustOptionAndFitsAsWithoutIt) {
  const auto out = run_two_level("MULTILEVEL=MUML; CLUSTER=V5; METHOD=ML,ROBUST;");
  EXPECT_GE(find_line(out, " *** WARNING *** ROBUST OPTION IS IGNORED WHEN MULTILEVEL=MUML."), 0);
  expect_no_robust_lines(out);
  EXPECT_GE(find_line(out, "  CHI-SQUARE =        7.423 BASED ON       4 DEGREES OF FREEDOM"), 0);
}

}  // namespace
}  // namespace zav::testing
