// The LM tests of the models the RM command generates in RM analyses (the
// raw moments and the means, each intercept tied to its variance by the
// generated constraints): the chains RM1 to RM3, the Q letter's forms RM1Q
// to RM3Q and RM1 with the products of RM,2, by ML, GLS and LS: normal
// theory and robust, with SE=OBSERVED, in one group and in two, as zavcalc
// prints them.
//
// Expected numbers: the plain-python references beside this file, each
// fitting the model itself, named at each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../estimation/three_tests.h"
#include "../model/d10_cases.h"
#include "../reference/report_numbers.h"
#include "generated_lm_checks.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

// The LM test of the models the RM2 and RM3 commands generate in an RM
// analysis (D10, RM=FR, the order V3, V1, V2) with SE=OBSERVED: the
// information of the widened model is the observed one, the Hessian of
// LS's, ML's or GLS's function of the raw moments and the means over the
// variances, the intercepts and the candidates (RM2's unit loadings; RM3's
// paths between two variables and the errors' covariances), the robust
// middle matrix from the gradient's own derivative in those moments (ML's
// with the mean residuals' part) and their Gamma, as for the user's own
// model. The test of releasing the generated constraints (robust: the
// estimation's), the candidates' normal-theory tests (a candidate whose
// conditional information is not positive prints 0: RM2 by LS V1,F1 and
// V2,F1, -40.517371 and -37.864891 by the reference's s^2 / v; by ML
// V2,F2's multiplier is 0; RM3 by LS V1,V3 -245830.021493, by ML V1,V2
// -14.286950), and the robust test of the constraints with the significant
// candidates held, its first forward steps (the later ones run over a
// nearly singular matrix). By LS F2's (RM3: E2's) variance ends at its
// lower bound 0: the candidates' and the held test's numbers hold it
// fixed, the test of releasing the constraints takes it free at 0 (the
// estimation's final matrices; the Hessian over the variances and the
// intercepts, in which the function is quadratic, is the expected
// information there). By ML the third constraint's robust variance is
// 1e-14 of the largest (its multiplier 0 to round-off): not tested. By
// GLS (ROBUST: the estimation's note, the plain test) the normal-theory
// tests as the run already formed them. Two groups, the twenty cases (by
// LS F1's and F2's, E1's and E2's variances at their bound) and D10,
// share nothing: each group's constraints and candidates numbered group
// after group. A constraint whose robust variance is not above t times
// the largest, t = min(0.01, 0.5 TOL JLPGB nc) with TOL 1e-6, JLPGB the
// free parameters (12) and nc the constraints, is not tested and stays
// out of the steps: RM2 by LS D10's three constraints held beside the
// loadings (7.12e-05, 5.54e-05, 5.64e-05 of the largest, t 7.2e-05), RM3
// by ML nine of sixteen (t 9.6e-05; D10's E2,E1 1.97e-05). Expected
// numbers: observed_rm_chain_reference.py (beside this file): the fits of
// observed_cvrm_robust_reference.py's rm_chain_group, the widened model's
// Hessian by central differences with steps h and 2h extrapolated, the
// gradient's derivative in the moments by central cross differences, the
// bordered inverse's rows P, lambda = P s, LM = lambda^2 / (P X P')_jj
// with X the information (normal theory) or the middle matrix (robust);
// each candidate's s_c^2 / v. With the expected information the same runs
// print RM2 by ML V2,F3 16.194, RM3 by LS,ROBUST V3,V2 5428.145.
TEST_F(Zavcalc, TheLmTestOfAnRmChainTakesTheObservedInformation) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* method;
    int form;                      // RM2 or RM3
    std::vector<LmTest> released;  // the generated constraints' tests (NaN: not tested)
    std::vector<LmTest> normal;    // some of the candidates' tests
    std::vector<LmTest> held;      // the robust test with the significant candidates held
    std::vector<double> steps;     // its first forward steps' cumulative values
    bool two_groups = false;       // the twenty cases, then D10
  };
  const std::vector<LmTest> rm2_ml = {
      {"", 17.271450, -9.919728}, {"", 1.714562, -3.110261}, {"", kNone, 0.0}};
  const std::vector<LmTest> rm3_ml = {
      {"", 520.843704, -227.206404}, {"", 1.714562, -3.110261}, {"", kNone, 0.0}};
  const std::vector<LmTest> two_rm2_ml = {{"", 2.731471, 0.245142},  {"", 5.638617, -0.365398},
                                          {"", 1.347361, -1.880450}, {"", 17.271450, -9.919728},
                                          {"", 1.714562, -3.110261}, {"", kNone, 0.0}};
  auto with_held = [](std::vector<LmTest> v, const std::vector<LmTest>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const Case cases[] = {
      {"LS,ROBUST",
       2,
       {{"", 18.072070, -0.190461}, {"", 22.538045, -0.205940}, {"", 26.694445, -0.358796}},
       {{"V2,F3", 5855.515056, 1.472814},
        {"V1,F3", 1676.254978, 0.623932},
        {"V3,F3", 410.647835, 0.301646},
        {"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0}},
       {{"", 18.072070, -0.190461},
        {"", 25.288824, -0.255443},
        {"", 21.367106, -0.232757},
        {"", 5.049710, 0.001880},
        {"", 6.285251, 0.001581},
        {"", 4.566492, 0.003354}},
       {25.288824, 227.487971, 1337.194172}},
      {"ML,ROBUST",
       2,
       rm2_ml,
       {{"V1,F1", 11.615364, -1.484288},
        {"V2,F1", 10.801769, 1.200197},
        {"V2,F3", 5.703076, 0.194977},
        {"V3,F3", 0.471159, -0.059987},
        {"V1,F3", 0.000070, 0.000520},
        {"V2,F2", 0.0, 0.0}},
       {rm2_ml[0], rm2_ml[1], rm2_ml[2], {"", 42.061752, -5.374930}, {"", 28.8, 3.2}, {"", 31.2, 1.066667}},
       {42.061752, 200.143344, 739.997898}},
      {"ML",
       2,
       {{"", 0.699142, -0.401547}, {"", 0.039422, -0.071513}, {"", 0.0, 0.0}},
       {{"V1,F1", 11.615364, -1.484288}, {"V2,F3", 5.703076, 0.194977}},
       {},
       {}},
      {"GLS",
       2,
       {{"", 1.593564, -0.362890}, {"", 0.004871, 0.010048}, {"", 0.694828, 0.195021}},
       {{"V2,F2", 7.557852, -4.760268},
        {"V2,F3", 0.191569, -0.084702},
        {"V1,F3", 0.053838, 0.024086},
        {"V3,F3", 0.035157, 0.033343},
        {"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0}},
       {},
       {}},
      {"LS,ROBUST",
       3,
       {{"", 22.315751, -0.080063}, {"", 24.283578, -0.132091}, {"", 26.694445, -0.358796}},
       {{"E3,E1", 5148.945357, 10.852941},
        {"E3,E2", 3281.145567, 11.589474},
        {"E2,E1", 2812.500018, 12.5},
        {"V2,V3", 2487.459344, 0.925877},
        {"V2,V1", 1388.119022, 0.481870},
        {"V1,V3", 0.0, 0.0},
        {"V3,V2", 0.0, 0.0}},
       {{"", 21.753440, -0.076145},
        {"", 23.299119, -0.122113},
        {"", 21.367106, -0.232757},
        {"", 27.128045, 0.120569},
        {"", 22.994817, 0.048468},
        {"", 26.621530, 0.094031},
        {"", 7.590752, 0.002635},
        {"", 6.626189, 0.002466}},
       {27.128045, 767.137489, 19043.432859}},
      {"ML,ROBUST",
       3,
       rm3_ml,
       {{"V3,V2", 434.502172, 23.955536},
        {"V3,V1", 112.381705, 7.497630},
        {"E2,E1", 46.315284, 5.481916},
        {"E3,E1", 8.651462, 1.382625},
        {"E3,E2", 6.495166, 1.042813},
        {"V1,V2", 0.0, 0.0},
        {"V2,V3", 0.0, 0.0}},
       {rm3_ml[0],
        rm3_ml[1],
        rm3_ml[2],
        {"", 604.107441, 71.502666},
        {"", 120.447151, 19.249145},
        {"", 209.441185, 33.626247},
        {"", 77.922762, 5.198676},
        {"", 99.600681, 5.491314}},
       {604.107441, 2496.888283, 10749.734398}},
      {"ML",
       3,
       {{"", 5.506205, -2.401959}, {"", 0.089864, -0.163015}, {"", 0.0, 0.0}},
       {{"V3,V2", 434.502172, 23.955536}, {"E3,E2", 6.495166, 1.042813}},
       {},
       {}},
      {"GLS,ROBUST",
       3,
       {{"", 0.651012, -1.894023}, {"", 1.405849, 0.347329}, {"", 0.694828, 0.195021}},
       {{"E2,E1", 2.500088, 0.192153},
        {"V1,V3", 1.104615, 0.183295},
        {"V2,V1", 0.761742, 0.100246},
        {"E3,E2", 0.317318, -0.209810},
        {"E3,E1", 0.000058, -0.003305},
        {"V1,V2", 0.0, 0.0},
        {"V3,V1", 0.0, 0.0}},
       {},
       {}},
      {"LS,ROBUST",
       2,
       {{"", 41.632389, -0.160274},
        {"", 49.125051, -0.209185},
        {"", 57.988943, -0.353519},
        {"", 18.072070, -0.190461},
        {"", 22.538045, -0.205940},
        {"", 26.694445, -0.358796}},
       {{"1,  V2,F3", 6888.885099, 0.652257},
        {"2,  V2,F3", 5855.515056, 1.472814},
        {"1,  V1,F3", 2391.842316, 0.370182},
        {"1,  V3,F3", 2224.015567, 0.357501},
        {"1,  V1,F1", 0.0, 0.0},
        {"2,  V1,F1", 0.0, 0.0}},
       {{"", 50.807709, -0.214614},
        {"", 48.163195, -0.205089},
        {"", 41.497691, -0.190584},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", 12.243986, 0.001895},
        {"", 15.952169, 0.001510},
        {"", 9.223567, 0.001483},
        {"", 5.049710, 0.001880},
        {"", 6.285251, 0.001581},
        {"", 4.566492, 0.003354}},
       {50.807709, 819.739397, 1541.980641},
       true},
      {"ML,ROBUST",
       2,
       two_rm2_ml,
       {{"1,  V2,F3", 16.877492, 0.204855},
        {"2,  V1,F1", 11.615364, -1.484288},
        {"1,  V1,F1", 4.785100, 0.206780},
        {"1,  V1,F3", 4.748128, -0.068017},
        {"1,  V3,F3", 2.870366, 0.060781},
        {"1,  V2,F1", 0.113811, -0.070002},
        {"1,  V2,F2", 0.062409, 0.046565}},
       with_held(two_rm2_ml, {{"", 2.635712, 0.113898},
                              {"", 5.874319, -0.084149},
                              {"", 90.206390, 1.094903},
                              {"", 42.061752, -5.374930},
                              {"", 28.8, 3.2},
                              {"", 31.2, 1.066667}}),
       {90.206390, 143.589090, 185.650842, 343.732434},
       true},
      {"ML",
       2,
       {{"", 4.174403, 0.374641},
        {"", 6.576363, -0.426166},
        {"", 0.063722, -0.088934},
        {"", 0.699142, -0.401547},
        {"", 0.039422, -0.071513},
        {"", 0.0, 0.0}},
       {{"1,  V2,F3", 16.877492, 0.204855}},
       {},
       {},
       true},
      {"GLS",
       2,
       {{"", 4.905046, 0.939676},
        {"", 12.384204, -0.805951},
        {"", 7.307647, 0.711187},
        {"", 1.593564, -0.362890},
        {"", 0.004871, 0.010048},
        {"", 0.694828, 0.195021}},
       {{"2,  V2,F2", 7.557852, -4.760268},
        {"1,  V1,F3", 5.537284, -0.630377},
        {"1,  V2,F3", 3.958692, 0.425158},
        {"1,  V3,F3", 0.0, 0.0}},
       {},
       {},
       true},
      {"LS,ROBUST",
       3,
       {{"", 50.103868, -0.076073},
        {"", 53.245726, -0.133490},
        {"", 57.988943, -0.353519},
        {"", 22.315751, -0.080063},
        {"", 24.283578, -0.132091},
        {"", 26.694445, -0.358796}},
       {{"1,  V1,V2", 16792.853336, 1.787925},
        {"1,  E3,E1", 10317.948477, 10.219231},
        {"1,  E3,E2", 7376.213193, 11.775},
        {"1,  E2,E1", 4429.365186, 9.721622},
        {"1,  V1,V3", 3669.886790, 0.390731},
        {"1,  V2,V3", 2787.199979, 0.404498},
        {"2,  V2,V3", 2487.459344, 0.925877},
        {"1,  V3,V1", 0.0, 0.0}},
       {{"", 46.903985, -0.068044},
        {"", 44.805630, -0.099000},
        {"", 41.497691, -0.190584},
        {"", 21.753440, -0.076145},
        {"", 23.299119, -0.122113},
        {"", kNone, 0.0},
        {"", 59.020897, 0.129540},
        {"", 51.372575, 0.050881},
        {"", 60.511586, 0.096598},
        {"", 15.058896, 0.001603},
        {"", 15.058896, 0.001603},
        {"", 17.599016, 0.002554},
        {"", 17.599016, 0.002554},
        {"", 27.128045, 0.120569},
        {"", 22.994817, 0.048468},
        {"", 26.621530, 0.094031},
        {"", 7.590752, 0.002635},
        {"", 6.626189, 0.002466}},
       {60.511586, 8022.629920},
       true},
      {"ML,ROBUST",
       3,
       {{"", 1066.002622, -212.964476},
        {"", 5.703555, -0.353206},
        {"", 1.347361, -1.880450},
        {"", 520.843704, -227.206404},
        {"", 1.714562, -3.110261},
        {"", kNone, 0.0}},
       {{"2,  V3,V2", 434.502172, 23.955536},
        {"1,  V3,V2", 147.367921, 4.072342},
        {"1,  V3,V1", 63.596284, 2.273710},
        {"1,  E3,E2", 18.787635, 1.362261},
        {"1,  V1,V3", 5.922398, -0.070601},
        {"1,  V1,V2", 4.819932, -0.053251},
        {"1,  E3,E1", 0.190923, 0.090667},
        {"1,  E2,E1", 0.110180, -0.045147},
        {"1,  V2,V1", 0.0, 0.0}},
       {{"", kNone, 0.0},
        {"", 5.703555, -0.353206},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", 1.365903, -0.015091},
        {"", 1.565922, -0.018667},
        {"", 104.726025, 3.744191},
        {"", 188.868716, 5.219168},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", 77.922762, 5.198676},
        {"", 99.600681, 5.491314}},
       {188.868716, 288.469397, 298.844988, 449.051859},
       true},
      {"ML",
       3,
       {{"", 15.774506, -3.151408},
        {"", 9.262038, -0.573573},
        {"", 0.063722, -0.088934},
        {"", 5.506205, -2.401959},
        {"", 0.089864, -0.163015},
        {"", 0.0, 0.0}},
       {{"1,  V3,V2", 147.367921, 4.072342}},
       {},
       {},
       true},
      {"GLS",
       3,
       {{"", 0.161378, 1.248521},
        {"", 4.726396, -0.928442},
        {"", 7.307647, 0.711187},
        {"", 0.651012, -1.894023},
        {"", 1.405849, 0.347329},
        {"", 0.694828, 0.195021}},
       {{"1,  V1,V3", 31.699388, -3.346056},
        {"1,  E3,E2", 6.299046, 1.329009},
        {"1,  V1,V2", 3.671434, -0.414635},
        {"1,  V2,V1", 0.0, 0.0}},
       {},
       {},
       true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + " " + c.method + (c.two_groups ? " two groups" : ""));
    auto group = [&](const char* data, const char* count, const char* groups, bool last) {
      return "/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + std::string(count) + "; MATRIX=RAW;" +
             groups + " DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + c.method +
             "; SE=OBSERVED;\n/MODEL\n RM" + std::to_string(c.form) + " V1 TO V3;\n" +
             (last ? std::string("/LMTEST\n SET=") + (c.form == 3 ? "PEE,BVV,GVV" : "PEE") + ";\n" : "") +
             "/TECHNICAL\n RM=FR;\n/END\n";
    };
    write("x.zav", c.two_groups
                       ? group("g2.dat", "20", " GROUPS=2;", false) + group("d10.dat", "10", "", true)
                       : group("d10.dat", "10", "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    const bool robust =
        std::string(c.method).find("ROBUST") != std::string::npos && std::string(c.method) != "GLS,ROBUST";
    // Each table's rows against the reference's; each case's failures its
    // own: the next case runs.
    auto expect_rows = [](const std::vector<std::vector<double>>& rows, const std::vector<LmTest>& want) {
      EXPECT_EQ(rows.size(), want.size());
      for (std::size_t j = 0; j < rows.size() && j < want.size(); ++j) {
        SCOPED_TRACE(j + 1);
        if (std::isnan(want[j].chi)) {
          EXPECT_TRUE(rows[j].empty());
          continue;
        }
        EXPECT_EQ(rows[j].size(), 5u);
        if (rows[j].size() != 5u) continue;
        expect_printed(rows[j][2], want[j].chi);
        expect_printed(rows[j][4], want[j].change);
      }
    };
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out,
                     robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                            : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                     rows, steps);
    expect_rows(rows, c.released);
    if (!robust) continue;
    rows.clear();
    steps.clear();
    constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", rows, steps);
    expect_rows(rows, c.held);
    EXPECT_GE(steps.size(), c.steps.size());
    for (std::size_t j = 0; j < c.steps.size() && j < steps.size(); ++j)
      expect_printed(steps[j][2], c.steps[j]);
  }
}

// The LM test of the model RM1 generates in an RM analysis with product
// variables (ANALYSIS=RM,2, hs9's first three tests, V4 = V1 V2, V5 = V1
// V3, V6 = V2 V3) by ML has no fit (by LS see
// TheLmTestOfTheProductsOfAnRmAnalysisByLsTakesTheSandwich, by GLS
// TheLmTestOfTheProductsOfAnRmAnalysisByGlsTakesTheInformation, with
// ROBUST TheRobustLmTestOfTheProductsOfAnRmAnalysisByLs and ...ByGls, with
// SE=OBSERVED TheObservedLmTestOfTheProductsOfAnRmAnalysisTakesTheHessian
// and TheObservedRobustLmTestOfTheProductsOfAnRmAnalysisByLs): no valid
// step at the first iteration. In two groups (each hs9's first three
// tests) by LS or GLS, also with SE=OBSERVED, see
// TheLmTestOfTheProductsOfAnRmAnalysisTakesEachGroupsConstraints, robust
// TheRobustLmTestOfTheProductsOfAnRmAnalysisTakesEachGroupsConstraints.
TEST_F(Zavcalc, TheLmTestOfTheProductsOfAnRmAnalysisIsNotBuilt) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  for (const char* method : {"ML"}) {
    SCOPED_TRACE(method);
    write("x.zav",
          std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
                      " DATA='h3.dat';\n ANALYSIS=RM,2; METHOD=") +
              method + ";\n/MODEL\n RM1 V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
    const bool ml = std::string(method) == "ML";
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, ml ? 1 : 0);
    const auto out = lines("x.out");
    if (ml) {
      EXPECT_GE(find_prefix(out, " *** ERROR *** AT ITERATION   1 NO VALID STEP COULD BE CALCULATED."), 0);
      continue;
    }
    EXPECT_GE(
        find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS IS NOT AVAILABLE"), 0);
    EXPECT_LT(find_prefix(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"), 0);
    EXPECT_LT(find_prefix(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"), 0);
  }
}

// The LM test of releasing the constraints the model RM1 generates in an
// RM analysis with the products of RM,2 by LS (hs9's first three tests,
// V4 = V1 V2, V5 = V1 V3, V6 = V2 V3, the order F1 F5 F4 F2 F6 F3), on the
// LS route's normal-theory sandwich as for RM2 and RM3: the multipliers'
// variances P M P' with the Kronecker square of the moment matrix at the
// LS estimates, which is not the sample's, so ten of the eighteen
// variances are negative and CONSTR 3's is below the threshold (0.000243
// of the largest): not tested. Expected numbers: rm_products_ls_reference.py
// (beside this file; its fit, score and rows products_groups_reference.py's,
// whose information-form tests, the drops of (n - 1) F, are 893514.408195
// and so on); the loadings' tests are the information's.
TEST_F(Zavcalc, TheLmTestOfTheProductsOfAnRmAnalysisByLsTakesTheSandwich) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  write("x.zav",
        "/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
        " DATA='h3.dat';\n ANALYSIS=RM,2; METHOD=LS;\n/MODEL\n RM1 V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  // clang-format off
  const std::vector<LmTest> released = {{"", 85.741397, -0.005693}, {"", 142.034124, -0.014979}, {"", kNone, 0.0},
      {"", 93.030499, -0.004777}, {"", 99.473134, -0.005863}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0},
      {"", 5.021731, 0.006958}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0},
      {"", 1991.017958, 0.039748}, {"", kNone, 0.0}, {"", 122.834299, -0.013109}, {"", kNone, 0.0},
      {"", kNone, 0.0}};
  // clang-format on
  expect_lm_tables(out, false, {{"V5,F5", 13849.249450, 0.051020}}, released, {}, {});
  std::vector<std::vector<double>> rows, steps;
  constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
  ASSERT_EQ(rows.size(), 18u);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0][1], 14.0);
  expect_printed(steps[0][2], 1991.017958);
  EXPECT_EQ(steps[1][1], 5.0);
  expect_printed(steps[1][2], 2571.690073);
}

// The LM test of the model RM1Q generates in an RM analysis by LS and GLS
// (the twelve cases f30 of TheLmTestOfAQLetterModelTakesItsZeroError, the
// order V1, V3, V2, V4, (E1,E1)=0 with E1 on its bound), where the run
// noted the test was not built. The fit holds E1 on its bound under its
// constraint (before the step kept it there, LS drifted for 500
// iterations below the constrained minimum and its candidates were those
// of that point: V1,F1 6399.817 for 3980.031517, E3,E1 4.250 for
// 1.844246). LS weighs the raw moments by I and the mean residuals by 1,
// its constraints tested on the LS route's normal-theory sandwich; GLS by
// the inverse of the analysed raw moments held, on the moments and the
// means alike, its constraints on the information (its forward steps end
// at its T, 10.221097, on the model's 7 degrees of freedom). Expected
// numbers: q_letter_rm_ls_gls_reference.py (beside this file), its own
// fits (LS F 2372.677088, T 26099.447917) with q_letter_reference.py's
// information and score.
TEST_F(Zavcalc, TheLmTestOfRm1qByLeastSquaresIsThatOfItsFit) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  auto job = [](const std::string& method, const std::string& criterion) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
           " ANALYSIS=RM; METHOD=" +
           method + ";\n/MODEL\n RM1Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;" + criterion +
           "\n/END\n";
  };
  struct Case {
    const char* method;
    double chi_square;  // NaN: LS's printed statistic is not (n - 1) F
    std::vector<LmTest> normal;
    std::vector<LmTest> released;
    std::vector<double> steps;
  };
  const LmTest untested = {"", kNone, 0.0};
  const Case cases[] = {{"LS",
                         kNone,
                         {{"V4,F4", 12131.541005, 0.869254},
                          {"E4,E2", 10447.288194, 43.583333},
                          {"V2,F2", 9581.285741, 0.772504},
                          {"V1,F1", 3980.031517, 0.583182},
                          {"V3,F3", 3667.108790, 0.563500},
                          {"E4,E3", 2578.125000, 18.750000},
                          {"E4,E1", 1852.365079, 14.714286},
                          {"E3,E2", 1411.781250, 13.875000},
                          {"E2,E1", 1261.507937, 12.142857},
                          {"E3,E1", 1.844246, 0.464286}},
                         {{"", 5.452066, -0.022472},
                          {"", 6.050506, -0.025289},
                          {"", 5.698086, -0.023771},
                          untested,
                          {"", 5.962317, -0.025507},
                          {"", 6.187249, -0.026927},
                          {"", 2.505825, -0.019905},
                          {"", 6.050506, -0.025289},
                          {"", 2.850868, -0.020734},
                          {"", 5.698086, -0.023771},
                          {"", 0.192900, 0.021769}},
                         {6.187249, 6.616884, 6.684091, 6.718087, 7.439085, 7.444547, 7.538970}},
                        {"GLS",
                         10.221097,
                         {{"E3,E1", 4.668615, -1.427761},
                          {"E4,E3", 2.594918, 1.873926},
                          {"E4,E2", 2.553819, -1.923760},
                          {"V3,F3", 1.603601, -0.687262},
                          {"V4,F4", 0.684599, 0.550783},
                          {"E2,E1", 0.607838, 0.614438},
                          {"E3,E2", 0.601249, 0.635199},
                          {"V2,F2", 0.474702, 0.444273},
                          {"V1,F1", 0.302500, -0.185285},
                          {"E4,E1", 0.175906, 0.323909}},
                         {{"", 1.208386, 1.105513},
                          {"", 4.194101, -1.799038},
                          {"", 2.553819, 1.923760},
                          untested,
                          {"", 0.555612, 0.319767},
                          {"", 0.692885, -0.452177},
                          {"", 0.175906, -0.323909},
                          {"", 4.194101, -1.799038},
                          {"", 2.594918, -1.873926},
                          {"", 2.553819, 1.923760},
                          {"", 0.201570, 0.312752}},
                         {4.194101, 5.368636, 6.096414, 6.214943, 6.712149, 10.019877, 10.221097}}};
  for (const Case& c : cases)
    for (const char* criterion : {"", " CONVERGENCE=0.000001;"}) {
      SCOPED_TRACE(std::string(c.method) + criterion);
      write("x.zav", job(c.method, criterion));
      EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
      const auto out = lines("x.out");
      EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
      EXPECT_GE(find_prefix(out, " (E1  ,E1  )=0;"), 0);
      EXPECT_GE(find_prefix(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
      if (!std::isnan(c.chi_square)) expect_printed(printed_value(out, "  CHI-SQUARE ="), c.chi_square);
      expect_univariate(out, c.normal);
      expect_constraint_tests(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                              c.steps);
    }
}

// The models RM2Q and RM3Q generate in an RM analysis of the twelve cases
// f30 by ML (the order V1, V3, V2, V4, E1's variance held at 0). RM2Q's
// factors are the increments of RM1Q's along the order (each intercept the
// sum of the first b factors' variances), the same model at the same fit:
// q_letter_reference.py's RM2Q T 40.053325, its error covariances' tests
// those of RM1Q; V4,F4 is confounded with E4's variance (swept diagonal 0,
// printed 0). The default criterion stops short of the minimum (V2,F1
// prints 11.579 for 11.576015): the tests are checked at a tight one.
// RM3Q ties each intercept to its own increment, the first variable's
// factor's variance or the D's of the others, whose list leaves the first
// variable out: rm_q_chain_reference.py's bounded fit T 46.173795 with E3's
// and E4's variances on their bound 0, the candidates' tests with those
// variances fixed and the released constraints' with them free, as the run
// forms them (where the D's had been taken at the variable's place in the
// dependent list, one too far: V3's intercept tied to D4's variance and
// V4's to none, the fit crawling 402 iterations to T 68.690). Robust and
// with SE=OBSERVED: the tests that follow.
TEST_F(Zavcalc, TheLmTestOfTheSecondAndThirdQFormsOfAnRmAnalysis) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  auto job = [](int form, const char* method) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
           " ANALYSIS=RM; METHOD=" +
           std::string(method) + ";\n/MODEL\n RM" + std::to_string(form) +
           "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  const struct {
    int form;
    double T;
    const char* constraint;  // the last intercept's generated constraint
    std::vector<LmTest> candidates, released;
  } cases[] = {{2,
                40.053325,
                " (V4  ,V999)=(F1  ,F1  )+(F3  ,F3  )+(F2  ,F2  )+(F4  ,F4  );",
                {{"V2,F1", 11.576015, 0.733300},
                 {"V4,F1", 11.462248, 0.884017},
                 {"V1,F1", 3.908221, 0.243105},
                 {"V4,F3", 3.068091, 9.450952},
                 {"E3,E1", 1.974508, -1.183249},
                 {"E2,E1", 1.640474, 0.979361},
                 {"E4,E3", 1.583008, 1.497168},
                 {"V2,F2", 1.457800, 1.152555},
                 {"V4,F2", 1.457800, 1.152555},
                 {"E4,E2", 1.457800, 2.123765},
                 {"V3,F3", 1.125099, 6.154696},
                 {"V3,F1", 0.852470, -0.179747},
                 {"V2,F3", 0.296559, 2.607084},
                 {"E4,E1", 0.013808, 0.103115},
                 {"E3,E2", 0.005856, -0.077658},
                 {"V4,F4", 0.0, 0.0}},
                {{"", 1.254667, -1.016623},
                 {"", 1.125099, -1.145811},
                 {"", 1.457800, -2.123765},
                 {"", kNone, 0.0},
                 {"", 0.551310, 0.503979}}},
               {3,
                46.173795,
                " (V4  ,V999)=(D4  ,D4  );",
                {{"V1,F1", 61.077348, 1.369558},
                 {"V3,F3", 6.751913, -0.374251},
                 {"E2,E1", 5.622912, 2.597636},
                 {"F2,F3", 5.091440, 0.544505},
                 {"E3,E1", 3.193188, -1.584575},
                 {"E4,E3", 1.383347, 2.112921},
                 {"E3,E2", 1.365993, -1.509681},
                 {"F3,F1", 0.994749, -0.288223},
                 {"V2,F2", 0.808776, 0.139819},
                 {"F4,F2", 0.159451, 0.086211},
                 {"E4,E2", 0.138315, 0.915510},
                 {"V4,F4", 0.110612, -0.049855},
                 {"E4,E1", 0.090015, 0.453328}},
                {{"", 81.692085, -25.830567},
                 {"", 1.728143, 4.261050},
                 {"", 0.669236, 3.640107},
                 {"", kNone, 0.0},
                 {"", 21.950702, 6.671151}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    write("x.zav", job(c.form, "ML"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
    EXPECT_GE(find_prefix(out, c.constraint), 0);
    EXPECT_GE(find_prefix(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), c.T);
    expect_univariate(out, c.candidates);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    expect_constraints(rows, c.released);
  }
}

// The run of RM1 V1 TO V3 of hs9's first three tests in an RM analysis
// with the products of RM,2 by `method`, SET=PEE: its output's lines.
std::vector<std::string> rm_products_run(Zavcalc& z, const std::string& method) {
  z.write("h3.dat", three_tests(slurp("hs9.dat")));
  z.write("x.zav",
          "/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
          " DATA='h3.dat';\n ANALYSIS=RM,2; METHOD=" +
              method + ";\n/MODEL\n RM1 V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
  EXPECT_EQ(z.run({"IN=x.zav", "OUT=x.out"}).status, 0);
  return z.lines("x.out");
}

// The LM test of the model RM1 generates in an RM analysis with the
// products of RM,2 by GLS (hs9's first three tests, V4 = V1 V2, V5 = V1
// V3, V6 = V2 V3, the order F1 F5 F4 F2 F6 F3): the function 1/2 tr(((R -
// Sigma) W)^2) + (m - mu)'W (m - mu) of the raw moments R and the means m,
// W the sample's R^-1, its chi-square 984.283; the constraints' and the
// loadings' tests on its expected information, CONSTR 13's variance
// 0.000148 of the largest (not tested). Expected numbers:
// rm_products_gls_reference.py (beside this file; its own closed-form GLS
// fit over the six values the constraints leave).
TEST_F(Zavcalc, TheLmTestOfTheProductsOfAnRmAnalysisByGlsTakesTheInformation) {
  const auto out = rm_products_run(*this, "GLS");
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =      984.283 BASED ON      21 DEGREES OF FREEDOM"), 0);
  // clang-format off
  const std::vector<LmTest> released = {{"", 13.057422, 0.101534}, {"", 40.317941, 0.257453},
      {"", 100.586662, -0.148876}, {"", 59.678728, 0.137936}, {"", 27.419700, 0.109294}, {"", 26.657809, 0.109933},
      {"", 7.663756, -0.047950}, {"", 0.280455, -0.010104}, {"", 111.437067, 1.935562}, {"", 68.628409, 1.521013},
      {"", 108.441288, 0.434886}, {"", 97.009515, 0.515135}, {"", kNone, 0.0}, {"", 43.379134, -1.166707},
      {"", 46.162172, -1.329677}, {"", 123.184527, 0.287811}, {"", 86.928792, 0.277666},
      {"", 87.659662, 3.239042}};
  // clang-format on
  expect_lm_tables(out, false,
                   {{"V1,F1", 18.648874, 0.521985},
                    {"V2,F2", 33.708407, -1.233489},
                    {"V3,F3", 61.599635, 0.792239},
                    {"V4,F4", 3.451521, -2.382776},
                    {"V5,F5", 27.104199, -1.626355},
                    {"V6,F6", 25.983387, -5.185980}},
                   {}, {}, {});
  expect_constraint_tests(
      out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", released,
      {123.184527, 177.821512, 210.162581, 255.014132, 304.383985, 324.142977, 353.590388, 379.030477,
       399.144152, 407.725234, 432.192667, 461.104613, 491.717648, 505.153457, 528.695659, 557.853487});
  // The loadings' forward steps over the significant ones (V4,F4's p is
  // .063): V3,F3, V1,F1, V5,F5, V6,F6.
  const int simultaneous =
      find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
  ASSERT_GE(simultaneous, 0);
  const std::vector<LmTest> steps = {
      {"V3,F3", 61.599635, 0}, {"V1,F1", 75.810729, 0}, {"V5,F5", 89.923793, 0}, {"V6,F6", 94.043474, 0}};
  int at = simultaneous;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(steps[k].label);
    std::vector<double> row;
    while (row.empty() && ++at < static_cast<int>(out.size())) {
      const std::string& line = out[static_cast<std::size_t>(at)];
      if (const std::size_t label = line.find(std::string(" ") + steps[k].label + " ");
          label != std::string::npos) {
        row = numbers_of(line.substr(0, label));
        row.push_back(numbers_of(line.substr(label + 7))[0]);
      }
    }
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0], static_cast<double>(k + 1));
    expect_printed(row[1], steps[k].chi);
  }
}

// The robust LM test of the model RM1 generates in an RM analysis with
// the products of RM,2 by LS,ROBUST (hs9's first three tests as above):
// the multipliers' variances P M P' with M the covariance of the score
// from the raw moments' and means' Gamma by the delta method (the cases'
// deviation products and deviations), CONSTR 3's 3.86e-05 of the largest
// (not tested); then the six loadings (each significant) held by unit
// rows, where only they are tested. Expected numbers:
// rm_products_gls_reference.py robust ls (beside this file; the run's
// forward steps pass over a candidate nearly dependent on those taken).
TEST_F(Zavcalc, TheRobustLmTestOfTheProductsOfAnRmAnalysisByLs) {
  const auto out = rm_products_run(*this, "LS,ROBUST");
  // clang-format off
  const std::vector<LmTest> released = {{"", 826.562074, -0.054883}, {"", 522.533865, -0.055105}, {"", kNone, 0.0},
      {"", 752.881376, -0.038663}, {"", 1055.934430, -0.062233}};
  std::vector<LmTest> held(19, LmTest{"", kNone, 0.0});
  held.insert(held.end(), {{"", 284.930131, -0.000011}, {"", 490.011555, -0.000011}, {"", 547.718015, 0.000011},
                           {"", 4.820874, 0.000018}, {"", 125.565590, 0.000006}});
  // clang-format on
  expect_lm_tables(out, true, {{"V5,F5", 13849.249450, 0.051020}}, released, held,
                   {547.718015, 602.432962, 1001.312897, 2001.532407});
  std::vector<std::vector<double>> rows, steps, held_rows, held_steps;
  constraint_table(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
  const std::vector<double> want = {1055.934430, 1837.644772, 4008.749646,  4224.949889,  5751.778002,
                                    6942.343226, 7886.757085, 10402.139505, 15524.975892, 15645.745107};
  ASSERT_EQ(steps.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) expect_printed(steps[k][2], want[k]);
  EXPECT_EQ(steps[9][1], 15.0);
  constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", held_rows, held_steps);
  EXPECT_EQ(held_steps.size(), 4u);
}

// The robust LM test of the model RM1 generates in an RM analysis with
// the products of RM,2 by GLS,ROBUST (hs9's first three tests as above):
// the multipliers' variances P M P', M the covariance of the GLS score
// from the raw moments' and means' Gamma, CONSTR 13's 0.000122 of the
// largest (not tested); then the five significant loadings (V4,F4's p
// .063) held by unit rows, V6,F6's row 0.000316 of the largest, above the
// threshold of 23 constraints (0.000276). Expected numbers:
// rm_products_gls_reference.py robust (beside this file).
TEST_F(Zavcalc, TheRobustLmTestOfTheProductsOfAnRmAnalysisByGls) {
  const auto out = rm_products_run(*this, "GLS,ROBUST");
  // clang-format off
  const std::vector<LmTest> released = {{"", 10.347347, 0.080460}, {"", 31.282478, 0.199757},
      {"", 56.458833, -0.083564}, {"", 35.988015, 0.083179}, {"", 19.194942, 0.076511}, {"", 18.297784, 0.075457},
      {"", 3.857603, -0.024136}, {"", 0.163369, -0.005886}, {"", 34.205611, 0.594121}, {"", 20.671414, 0.458141},
      {"", 40.942553, 0.164193}, {"", 40.706772, 0.216159}, {"", kNone, 0.0}, {"", 32.889265, -0.884576},
      {"", 36.856752, -1.061640}, {"", 49.200280, 0.114952}, {"", 43.048289, 0.137504},
      {"", 20.685685, 0.764340}};
  std::vector<LmTest> held = released;
  held.insert(held.end(), {{"", 16.636762, 0.465666}, {"", 27.144889, -0.993311}, {"", 50.826697, 0.653687},
                           {"", 16.461328, -0.987742}, {"", 9.820794, -1.960123}});
  // clang-format on
  expect_lm_tables(out, true, {{"V3,F3", 61.599635, 0.792239}, {"V4,F4", 3.451521, -2.382776}}, released,
                   held,
                   {56.458833, 99.523333, 128.904465, 137.682107, 170.500950, 218.589632, 261.870347,
                    292.295063, 296.735123, 312.233258, 362.600251, 464.684787, 464.688433});
  // The released table's ten steps (the held table's lines follow them:
  // the GLS solution's heading does not end the table; a step has seven
  // numbers).
  std::vector<std::vector<double>> rows, steps;
  constraint_table(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
  const std::vector<double> want = {56.458833,  99.523333,  128.904465, 136.152556, 148.302659,
                                    182.624621, 252.750154, 299.809791, 356.838460, 374.846432};
  ASSERT_GT(steps.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) expect_printed(steps[k][2], want[k]);
  EXPECT_EQ(steps[9][1], 10.0);
  EXPECT_NE(steps[want.size()].size(), 7u);
}

// The models RM2Q and RM3Q generate in an RM analysis of the twelve cases
// f30 by LS and GLS (the order V1, V3, V2, V4, E1's variance held at 0),
// one group, the expected information. By LS and GLS the function is
// quadratic in the factors' and errors' variances, bounded below by 0:
// rm_q_bounded_ls_gls_reference.py solves the normal equations over every
// set of them held at 0 and keeps the lowest whose held gradients point
// inward. RM1Q's LS factor variances do not rise along the order, so
// RM2Q's unbounded LS minimum has negative increments (F3 -0.388889, F4
// -21.458333): its bounded one holds F2, F3 and F4 at 0 (the function
// 2745.006283, printed 2745.00635), a loading on a held increment then not
// identified (printed 0). RM3Q by LS holds E3's variance (782.852555), by
// GLS E4's (T 15.538681); RM2Q by GLS is interior, RM1Q's fit (T
// 10.221097). The candidates are tested with the held variances fixed, the
// released constraints with them free, LS's on its normal-theory sandwich,
// as the run forms them (checked at the criterion 0.000001; the default
// prints the same tests, but by GLS no condition code for RM2Q's E1).
TEST_F(Zavcalc, TheLmTestOfTheSecondAndThirdQFormsByLsAndGlsTakesTheBoundedMinimum) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  const LmTest untested = {"", kNone, 0.0};
  const struct {
    int form;
    const char* method;
    double T;  // NaN: LS's printed statistic is not (n - 1) F
    std::vector<std::string> bound;
    std::vector<LmTest> candidates, released;
    std::vector<double> steps;
  } cases[] = {{2,
                "LS",
                kNone,
                {"F2,F2", "F3,F3", "F4,F4"},
                {{"V4,F1", 13893.247354, 0.955490},
                 {"V2,F1", 11230.651521, 0.859066},
                 {"E4,E2", 7603.509538, 27.640351},
                 {"V3,F1", 3611.364021, 0.487147},
                 {"V1,F1", 2806.657584, 0.337181},
                 {"E4,E3", 2329.218602, 15.298246},
                 {"E4,E1", 2110.247842, 14.561403},
                 {"E2,E1", 1518.177666, 12.350877},
                 {"E3,E2", 1363.811804, 11.706140},
                 {"E3,E1", 53.171453, 2.311404},
                 {"V4,F4", 0.0, 0.0},
                 {"V4,F3", 0.0, 0.0},
                 {"V4,F2", 0.0, 0.0},
                 {"V3,F3", 0.0, 0.0},
                 {"V2,F3", 0.0, 0.0},
                 {"V2,F2", 0.0, 0.0}},
                {{"", 6.147469, -0.025339},
                 {"", 6.439390, -0.026915},
                 {"", 5.981570, -0.024954},
                 untested,
                 {"", 0.205452, 0.023186}},
                {6.439390, 6.917041, 6.951070, 6.953414}},
               {2,
                "GLS",
                10.221097,
                {},
                {{"E3,E1", 4.668615, -1.427761},
                 {"V3,F3", 4.194101, 3.873036},
                 {"V3,F1", 2.743573, -0.803103},
                 {"E4,E3", 2.594918, 1.873926},
                 {"V4,F2", 2.553819, -2.636614},
                 {"E4,E2", 2.553819, -1.923760},
                 {"V2,F2", 2.553819, -2.636614},
                 {"V4,F1", 1.977470, 0.905034},
                 {"V2,F1", 1.663210, 0.751208},
                 {"E2,E1", 0.607838, 0.614438},
                 {"E3,E2", 0.601249, 0.635199},
                 {"V1,F1", 0.302500, -0.185285},
                 {"E4,E1", 0.175906, 0.323909},
                 {"V2,F3", 0.110469, -0.624268},
                 {"V4,F3", 0.002572, 0.096757},
                 {"V4,F4", 0.0, 0.0}},
                {{"", 1.208386, 1.105513},
                 {"", 4.194101, -1.799038},
                 {"", 2.553819, 1.923760},
                 untested,
                 {"", 0.201570, 0.312752}},
                {4.194101, 4.535193, 4.541766, 4.562527}},
               {3,
                "LS",
                kNone,
                {"E3,E3"},
                {{"F2,F3", 3678.640904, 0.363593},
                 {"F3,F1", 3362.929884, 0.428683},
                 {"V1,F1", 2245.616948, 0.366995},
                 {"F4,F2", 1946.994068, 0.302120},
                 {"V4,F4", 1946.994068, 0.302120},
                 {"E4,E1", 1561.607625, 13.242647},
                 {"E2,E1", 1033.284096, 10.772059},
                 {"V2,F2", 966.323433, 0.212843},
                 {"E4,E2", 352.329679, 8.585616},
                 {"E4,E3", 145.816664, 4.237903},
                 {"V3,F3", 103.340340, -0.061492},
                 {"E3,E1", 1.791448, -0.448529},
                 {"E3,E2", 0.221906, -0.165323}},
                {{"", 4.372003, -0.017303},
                 {"", 0.450914, -0.009958},
                 {"", 0.513898, -0.014569},
                 untested,
                 {"", 0.015503, 0.004048}},
                {4.372003, 5.190815, 5.759011, 6.331873}},
               {3,
                "GLS",
                15.538681,
                {"E4,E4"},
                {{"E3,E1", 1.897499, -0.742299},
                 {"V2,F2", 1.732273, -0.945768},
                 {"E4,E2", 1.723807, -1.229220},
                 {"E4,E3", 1.463578, 1.083663},
                 {"E2,E1", 1.352561, 0.975313},
                 {"V3,F3", 1.301067, 1.111623},
                 {"F4,F2", 1.276565, -0.902098},
                 {"F3,F1", 0.669201, 1.885255},
                 {"V4,F4", 0.593015, -0.360605},
                 {"E4,E1", 0.543596, 0.717105},
                 {"V1,F1", 0.365447, -1.003286},
                 {"E3,E2", 0.143136, 0.262244},
                 {"F2,F3", 0.003960, -0.065010}},
                {{"", 0.001301, 0.188348},
                 {"", 0.177300, -0.504403},
                 {"", 5.704057, 3.764375},
                 untested,
                 {"", 0.009518, -0.102951}},
                {5.704057, 9.835510, 9.842082, 9.862843}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.form) + c.method);
    write("x.zav",
          "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
          " ANALYSIS=RM; METHOD=" +
              std::string(c.method) + ";\n/MODEL\n RM" + std::to_string(c.form) +
              "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
    EXPECT_GE(find_prefix(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    // The variances on their bound: the reference's and E1's.
    int bound = 0;
    for (const std::string& line : out) bound += line.find("CONSTRAINED AT LOWER BOUND") != std::string::npos;
    EXPECT_EQ(bound, static_cast<int>(c.bound.size()) + 1);
    for (const std::string& name : c.bound)
      EXPECT_GE(find_prefix(out, "    " + name + "          CONSTRAINED AT LOWER BOUND"), 0) << name;
    if (!std::isnan(c.T)) expect_printed(printed_value(out, "  CHI-SQUARE ="), c.T);
    expect_univariate(out, c.candidates);
    expect_constraint_tests(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                            c.steps);
  }
}

// The LM test of the model RM1 generates in an RM analysis with the
// products of RM,2 with SE=OBSERVED (hs9's first three tests as above):
// the information the Hessian of the function fitted. The free values
// enter the model linearly, so over them the Hessian is the expected
// information and the constraints' tests are the expected case's (by LS
// the LS route's normal-theory sandwich's, CONSTR 3 and nine others not
// tested); the fixed loadings' rows carry the residuals' second
// derivatives. By LS the loadings' chi-squares but V5,F5's overflow their
// field; by GLS the conditional information of five loadings is negative
// (V1,F1 -17.584408, V2,F2 -111.327270, V4,F4 -0.653186, V5,F5 -8.200956,
// V6,F6 -3.089360), so their tests print 0 (the closed-form Hessian's V3,F3
// 73.274157). Expected numbers: rm_products_observed_reference.py [ls] (beside
// this file; central differences of the analytic gradient, steps h and 2h
// extrapolated).
TEST_F(Zavcalc, TheObservedLmTestOfTheProductsOfAnRmAnalysisTakesTheHessian) {
  struct Case {
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests on the Hessian
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
  };
  // clang-format off
  const Case cases[] = {
      {"LS", {{"V5,F5", 13673.147868, 0.050371}},
       {{"", 85.741397, -0.005693}, {"", 142.034124, -0.014979}, {"", kNone, 0.0}, {"", 93.030499, -0.004777},
        {"", 99.473134, -0.005863}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 5.021731, 0.006958},
        {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 1991.017958, 0.039748},
        {"", kNone, 0.0}, {"", 122.834299, -0.013109}, {"", kNone, 0.0}, {"", kNone, 0.0}}},
      {"GLS", {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 73.274164, 0.942386}, {"V4,F4", 0.0, 0.0},
               {"V5,F5", 0.0, 0.0}, {"V6,F6", 0.0, 0.0}},
       {{"", 13.057422, 0.101534}, {"", 40.317941, 0.257453}, {"", 100.586662, -0.148876}, {"", 59.678729, 0.137936},
        {"", 27.419700, 0.109294}, {"", 26.657809, 0.109933}, {"", 7.663756, -0.047950}, {"", 0.280455, -0.010104},
        {"", 111.437068, 1.935562}, {"", 68.628409, 1.521013}, {"", 108.441288, 0.434886},
        {"", 97.009516, 0.515135}, {"", kNone, 0.0}, {"", 43.379135, -1.166707}, {"", 46.162172, -1.329677},
        {"", 123.184527, 0.287811}, {"", 86.928792, 0.277666}, {"", 87.659663, 3.239042}}}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = rm_products_run(*this, std::string(c.method) + "; SE=OBSERVED");
    expect_lm_tables(out, false, c.normal, c.released, {}, {});
  }
  // GLS,ROBUST with SE=OBSERVED forms no robust statistics (the run notes
  // so), so its test is the normal-theory one above.
  const auto out = rm_products_run(*this, "GLS,ROBUST; SE=OBSERVED");
  EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"), 0);
  expect_lm_tables(out, false, cases[1].normal, cases[1].released, {}, {});
}

// The robust LM test of the model RM1 generates in an RM analysis with the
// products of RM,2 by LS,ROBUST with SE=OBSERVED (hs9's first three tests
// as above): the bread the Hessian of the function fitted, the middle the
// expected case's (the raw moments' and means' Gamma; the gradient is
// linear in the moments). Over the free values the Hessian is the
// expected information, so the constraints' robust tests are the expected
// case's; the six loadings, each significant on the Hessian, held by unit
// rows, whose bordered matrix over the Hessian is indefinite (the held
// test had printed the singular matrix's warning). Expected numbers:
// rm_products_observed_reference.py ls robust (beside this file).
TEST_F(Zavcalc, TheObservedRobustLmTestOfTheProductsOfAnRmAnalysisByLs) {
  const auto out = rm_products_run(*this, "LS,ROBUST; SE=OBSERVED");
  // clang-format off
  const std::vector<LmTest> released = {{"", 826.562074, -0.054883}, {"", 522.533865, -0.055105}, {"", kNone, 0.0},
      {"", 752.881376, -0.038663}, {"", 1055.934430, -0.062233}};
  std::vector<LmTest> held(19, LmTest{"", kNone, 0.0});
  held.insert(held.end(), {{"", 93.870579, -0.000004}, {"", 124.998070, -0.000003}, {"", 139.258177, 0.000003},
                           {"", 4.326734, 0.000016}, {"", 58.798513, 0.000003}});
  // clang-format on
  expect_lm_tables(out, true, {{"V5,F5", 13673.147868, 0.050371}}, released, held,
                   {139.258177, 185.452960, 269.999099, 543.472174});
  std::vector<std::vector<double>> rows, steps, released_rows, released_steps;
  constraint_table(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", released_rows,
                   released_steps);
  ASSERT_EQ(released_rows.size(), 18u);
  expect_printed(released_rows[17][2], 212.391970);
  constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", rows, steps);
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0][1], 22.0);
  EXPECT_EQ(steps[3][1], 23.0);
}

// A Q letter model's run of an RM analysis: no note, its chi-square, the
// candidates' tests, the released constraints' tests and their forward
// steps, which end where the rest fail the tolerance test.
void expect_rm_q_run(const std::vector<std::string>& out, double chi, const std::vector<LmTest>& candidates,
                     const std::vector<LmTest>& released, const std::vector<double>& released_steps) {
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  expect_printed(printed_value(out, "  CHI-SQUARE ="), chi);
  expect_univariate(out, candidates);
  std::vector<std::vector<double>> rows, steps;
  constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
  expect_constraints(rows, released);
  ASSERT_EQ(steps.size(), released_steps.size());
  for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], released_steps[k]);
}

// RM1Q and RM2Q of an RM analysis by ML with SE=OBSERVED (f30's twelve
// cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001, T 40.053325): the
// information the Hessian of the fit function at the fit, E1's variance
// on its bound under (E1,E1)=0. RM2Q's factors are RM1Q's increments
// along the order, a linear map, so the Hessians map exactly and the
// error covariances' tests are the same. A candidate whose conditional
// Hessian is negative prints 0 (RM2Q's V3,F3 -0.518535, V4,F3 -0.207177,
// V4,F4 v -9e-9); the forward steps over the candidates take the
// significant ones. Expected numbers: rm_q_exact_hessian_reference.py
// (beside this file), the Hessian in closed form at q_letter_reference.py's
// fit (its observed mode, by second differences of the function, is off
// by its rounding here: E3,E1 4.999845 for RM1Q and 4.994718 for RM2Q,
// V2,F3 0.429309 for 0.432293). RM3Q's: TheObservedLmTestOfTheThirdQForm
// OfAnRmAnalysisAtItsBound; the robust: TheRobustObservedLmTestOfTheQ
// FormsOfAnRmAnalysis; in two groups: TheObservedLmTestOfTheFirstAnd
// SecondQFormsOfAnRmAnalysisOfTwoGroups.
TEST_F(Zavcalc, TheObservedLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysis) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  auto section = [](int form, const char* method, const char* groups, bool last) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
           "\n DATA='f30.dat'; SE=OBSERVED;\n ANALYSIS=RM; METHOD=" + method + ";\n/MODEL\n RM" +
           std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  struct Case {
    int form;
    std::vector<LmTest> candidates;
    std::vector<LmTest> released;  // NaN: not tested
    std::vector<double> released_steps;
    std::vector<LmTest> steps;  // the simultaneous process's cumulative chi-squares
  };
  const LmTest untested{"", kNone, 0.0};
  const Case cases[] = {{1,
                         {{"V4,F4", 6.182295, 0.424737},
                          {"E3,E1", 4.999371, -2.995936},
                          {"V2,F2", 4.762110, 0.277435},
                          {"E4,E3", 3.929727, 3.716634},
                          {"E2,E1", 1.205858, 0.719896},
                          {"E4,E2", 1.089022, 1.586518},
                          {"V1,F1", 0.969260, 0.060291},
                          {"V3,F3", 0.172174, -0.037759},
                          {"E4,E1", 0.012264, 0.091584},
                          {"E3,E2", 0.006358, -0.084308}},
                         {{"", 0.604302, -0.489650},
                          {"", 0.927777, -0.944857},
                          {"", 1.089022, -1.586518},
                          untested,
                          {"", 0.005134, -0.036611},
                          {"", 1.329776, -0.735107},
                          {"", 0.012264, -0.091584},
                          {"", 0.927777, -0.944857},
                          {"", 3.929727, -3.716634},
                          {"", 1.089022, -1.586518},
                          {"", 0.538404, 0.492181}},
                         {3.929727, 8.771480, 112.891464, 187.589887},
                         {{"V4,F4", 6.182295, 0}, {"E3,E1", 21.941986, 0}}},
                        {2,
                         {{"V4,F1", 6.535567, 0.504050},
                          {"V2,F1", 5.153064, 0.326429},
                          {"E3,E1", 4.999371, -2.995936},
                          {"E4,E3", 3.929727, 3.716633},
                          {"V2,F2", 1.041557, 0.823468},
                          {"V4,F2", 1.041557, 0.823468},
                          {"V2,F3", 0.432293, 3.800341},
                          {"V3,F1", 0.194058, -0.040918},
                          {"E4,E2", 1.089022, 1.586518},
                          {"V3,F3", 0.0, 0.0},
                          {"V4,F3", 0.0, 0.0},
                          {"V4,F4", 0.0, 0.0}},
                         {{"", 0.604302, -0.489650},
                          {"", 0.927777, -0.944857},
                          {"", 1.089022, -1.586518},
                          untested,
                          {"", 0.538404, 0.492181}},
                         {1.089022, 3.619928, 12.380732, 12.390692},
                         {{"V4,F1", 6.535567, 0}, {"E3,E1", 37.860859, 0}, {"V2,F1", 43.958091, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q");
    write("x.zav", section(c.form, "ML", "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    expect_rm_q_run(out, 40.053325, c.candidates, c.released, c.released_steps);
    // Each line of the simultaneous process: STEP, the label, its
    // cumulative chi-square.
    int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
    ASSERT_GE(at, 0);
    std::vector<std::pair<std::string, double>> taken;
    for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
      char label[16];
      double step = 0.0, chi = 0.0;
      if (std::sscanf(out[k].c_str(), " %lf %15s %lf", &step, label, &chi) == 3 &&
          step == static_cast<double>(taken.size() + 1))
        taken.emplace_back(label, chi);
    }
    ASSERT_EQ(taken.size(), c.steps.size());
    for (std::size_t k = 0; k < taken.size(); ++k) {
      EXPECT_EQ(taken[k].first, c.steps[k].label);
      expect_printed(taken[k].second, c.steps[k].chi);
    }
  }
}

// RM1Q and RM2Q of an RM analysis by ML,ROBUST with the expected
// information (f30's twelve cases, the order V1, V3, V2, V4,
// CONVERGENCE=0.000001): the middle matrix from the raw moments' and
// means' Gamma, the gradient's derivative in them in its expected form
// (the mean residuals' term, of expectation 0, left out: with it RM1Q's
// CONSTR 1 would be 1.354501); the candidates of significant
// normal-theory test held by unit rows. The held test leaves (E1,E1)=0
// out: its row is over E1's variance alone, on its bound 0 (not tested);
// the others' are those with E1 free under it. RM2Q's constraints are
// RM1Q's intercept ties and (E1,E1)=0, their tests the same. Expected
// numbers: rm_q_robust_reference.py (beside this file):
// q_letter_more_reference.py's robust_q on q_letter_reference.py's RM
// fit, the forward steps by rm_q_exact_hessian_reference.py's rule.
// RM3Q's: TheRobustLmTestOfTheThirdQFormOfAnRmAnalysisAtItsBound.
TEST_F(Zavcalc, TheRobustLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysis) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  auto job = [](int form) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
           " ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM" +
           std::to_string(form) +
           "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  const LmTest untested{"", kNone, 0.0};
  const LmTest c1{"", 0.824970, -0.668451}, c2{"", 1.798993, -1.832111}, c3{"", 2.437025, -3.550326},
      e1{"", 0.782280, 0.715121};
  struct Case {
    int form;
    std::vector<LmTest> released;  // the last (E1,E1)=0
    std::vector<double> released_steps;
    std::vector<LmTest> carried;  // the held candidates' rows
    std::vector<double> held_steps;
  };
  const Case cases[] = {{1,
                         {c1,
                          c2,
                          c3,
                          untested,
                          {"", 0.015622, -0.111395},
                          {"", 2.092402, -1.156690},
                          {"", 0.007442, -0.055575},
                          c2,
                          {"", 1.944695, -1.839242},
                          c3,
                          e1},
                         {2.437025, 21.430411, 50.386240, 61.054392, 64.065960, 64.432215, 68.305785},
                         {{"", 0.986686, 0.061375}, {"", 4.346443, 0.253219}, {"", 2.935355, 0.201665}},
                         {4.346443, 23.814558, 55.584355, 65.860726, 66.117314, 68.265344, 68.305785}},
                        {2,
                         {c1, c2, c3, untested, e1},
                         {2.437025, 21.430411, 50.386240, 50.392073},
                         {{"", 0.986686, 0.061375}, {"", 3.572576, 0.226310}, {"", 2.598871, 0.200436}},
                         {3.572576, 30.716425, 52.316835, 65.153457, 65.176875, 65.247410}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q");
    write("x.zav", job(c.form));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, {{"V1,F1", 3.908221, 0.243105}, {"E3,E1", 1.974508, -1.183249}});
    // The held test: (E1,E1)=0 not tested, the carried rows after it.
    std::vector<LmTest> held = c.released;
    held.back() = untested;
    held.insert(held.end(), c.carried.begin(), c.carried.end());
    const struct {
      const char* heading;
      const std::vector<LmTest>& tests;
      const std::vector<double>& steps;
    } tables[] = {
        {"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, c.released_steps},
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", held, c.held_steps}};
    for (const auto& t : tables) {
      SCOPED_TRACE(t.heading);
      std::vector<std::vector<double>> rows, steps;
      constraint_table(out, t.heading, rows, steps);
      expect_constraints(rows, t.tests);
      // The steps end where the rest fail the tolerance test.
      ASSERT_EQ(steps.size(), t.steps.size());
      for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], t.steps[k]);
    }
  }
}

// RM1Q and RM2Q of an RM analysis of two groups that share nothing, by ML
// with the expected information (f30's twelve cases, the order V1, V3,
// V2, V4, and F25's twelve, the order V3, V2, V1, V4, its E3's variance
// held at 0;
// CONVERGENCE=0.000001, T 40.053325 + 33.468964): each group's tests its
// own (the first group's as the one-group run's), the second group's
// constraints numbered after the first's, the forward steps over both.
// Expected numbers: rm_q_groups_reference.py (beside this file),
// q_letter_reference.py's fit and information of each group side by
// side. Robust: TheRobustLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysis
// OfTwoGroups; with SE=OBSERVED: TheObservedLmTestOfTheFirstAndSecondQ
// FormsOfAnRmAnalysisOfTwoGroups; RM3Q's at each group's bound: its own
// test below.
TEST_F(Zavcalc, TheLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysisOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  auto job = [](int form, const std::string& method) {
    auto section = [&](const char* data, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
             "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method + ";\n/MODEL\n RM" +
             std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
    };
    return section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true);
  };
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    std::vector<LmTest> candidates;
    std::vector<LmTest> released;  // NaN: not tested
    std::vector<double> released_steps;
    std::vector<double> steps;  // the simultaneous process's cumulative chi-squares
  };
  const Case cases[] = {
      {1,
       {{"2,  V4,F4", 20.193831, 1.091171},
        {"1,  V4,F4", 13.235243, 0.909290},
        {"2,  V2,F2", 7.316246, 0.400485},
        {"1,  V1,F1", 3.908221, 0.243105},
        {"2,  E3,E2", 2.603341, 0.884920},
        {"2,  E4,E1", 1.501300, 1.232771},
        {"2,  V3,F3", 0.336124, -0.088814},
        {"2,  E2,E1", 0.187498, -0.363119},
        {"2,  V1,F1", 0.000323, 0.002864}},
       {{"", 1.254667, -1.016623},
        {"", 1.125099, -1.145811},
        {"", 1.457800, -2.123765},
        untested,
        {"", 0.003654, -0.026056},
        {"", 1.327397, -0.733792},
        {"", 0.013808, -0.103115},
        {"", 1.125099, -1.145811},
        {"", 1.583008, -1.497168},
        {"", 1.457800, -2.123765},
        {"", 0.551310, 0.503979},
        {"", 0.736852, -0.859620},
        {"", 0.214572, -0.361464},
        {"", 1.501300, -1.232771},
        untested,
        {"", 1.517735, -0.608036},
        {"", 0.057660, 0.129349},
        {"", 0.181264, -0.337200},
        {"", 0.214572, -0.361464},
        {"", 0.975126, -0.878512},
        {"", 1.501300, -1.232771},
        {"", 1.367297, -0.834256}},
       {1.583008, 4.041936, 12.913849, 81.993901, 119.443948, 120.961683, 122.856717, 163.491583, 196.972351,
        199.459058, 208.968010, 210.504779, 211.280983, 211.598583},
       {20.193831, 35.748077, 48.983320, 73.098932, 104.575413}},
      // RM2Q's factors RM1Q's increments along each group's order: the
      // same model, its constraints the intercepts' ties and the error's.
      {2,
       {{"2,  V4,F3", 14.950549, 1.077781},
        {"1,  V2,F1", 11.576015, 0.733300},
        {"2,  V2,F3", 7.430636, 0.434136},
        {"2,  V4,F2", 5.185203, 1.147308},
        {"2,  V1,F1", 1.501300, 12.996103},
        {"2,  V1,F2", 0.277921, 0.204066},
        {"2,  V2,F2", 0.214572, 0.186176},
        {"2,  V1,F3", 0.057281, -0.041979}},
       {{"", 1.254667, -1.016623},
        {"", 1.125099, -1.145811},
        {"", 1.457800, -2.123765},
        untested,
        {"", 0.551310, 0.503979},
        {"", 0.736852, -0.859620},
        {"", 0.214572, -0.361464},
        {"", 1.501300, -1.232771},
        untested,
        {"", 1.367297, -0.834256}},
       {1.501300, 5.343135, 38.823903, 77.528402, 78.986203, 82.520351, 158.633204, 171.271000},
       {14.950549, 30.228024, 41.804039, 68.454275, 107.911677, 113.096879}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q");
    write("x.zav", job(c.form, "ML"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    expect_rm_q_run(out, 73.522289, c.candidates, c.released, c.released_steps);
    // The simultaneous process over both groups' candidates.
    const int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
    ASSERT_GE(at, 0);
    std::vector<double> got;
    for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
      double step = 0.0, group = 0.0, chi = 0.0;
      char label[16];
      if (std::sscanf(out[k].c_str(), " %lf %lf, %15s %lf", &step, &group, label, &chi) == 4 &&
          step == static_cast<double>(got.size() + 1))
        got.push_back(chi);
    }
    ASSERT_EQ(got.size(), c.steps.size());
    for (std::size_t k = 0; k < got.size(); ++k) expect_printed(got[k], c.steps[k]);
  }
}

// The twelve cases of the second group of the RM1Q tests in several
// groups (rm1q_groups_ls_gls_reference.py's G2): the run's order for them
// V3, V1, V2, V4, so its error held at 0 is E3's.
constexpr const char* kRm1qSecondGroupCases =
    "5 6 3 7\n3 7 5 8\n7 8 6 10\n5 5 6 5\n6 9 5 7\n3 5 2 4\n6 7 8 9\n4 6 4 8\n6 5 3 7\n5 8 6 9\n7 9 7 8\n"
    "4 6 5 6\n";

// An RM analysis of RM1Q by `method`: f30's twelve cases, then with
// `two_groups` the second group's, each with its own order (RM=FR).
std::string rm1q_groups_job(Zavcalc& z, const std::string& method, bool two_groups) {
  z.write("f30.dat",
          "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
          "8 10 6 6\n5 7 4 5\n");
  z.write("g2.dat", kRm1qSecondGroupCases);
  auto group = [&](const char* data, bool last) {
    return "/TITLE\n rm1q\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" +
           std::string(last ? "" : " GROUPS=2;") + "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method +
           ";\n/MODEL\n RM1Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  return two_groups ? group("f30.dat", false) + group("g2.dat", true) : group("f30.dat", true);
}

// The LM test of RM1Q in an RM analysis of two groups by LS and GLS with
// the expected information, normal theory: each group's candidates are
// those of its own fit (the groups share nothing), so the first group's
// tests are those of its run alone (checked against the reference in
// TheLmTestOfRm1qByLeastSquaresIsThatOfItsFit); the constraints numbered
// after the previous group's (group 2's E3 held at 0 is constraint 22; its
// fourth, 15, its last factor's intercept, not tested: the factor's
// variance and its error's are confounded when it is released), LS's on
// each group's normal-theory sandwich, and the forward steps run over both
// groups. Expected numbers: rm1q_groups_ls_gls_reference.py (beside this
// file): q_letter_rm_ls_gls_reference.py's fit and tests of each group,
// the multipliers' variances block diagonal for the steps (GLS T
// 10.221097 + 8.957269, the last step's 19.178366).
TEST_F(Zavcalc, TheLmTestOfRm1qByLeastSquaresInTwoGroupsTakesEachGroupsFit) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    const char* method;
    std::vector<LmTest> normal;    // the second group's
    std::vector<LmTest> released;  // the second group's, 12 to 22
    std::vector<double> steps;
  };
  const Case cases[] = {{"LS",
                         {{"2,  V4,F4", 12496.980980, 0.894344},
                          {"2,  E4,E2", 10769.343750, 44.250000},
                          {"2,  V2,F2", 9504.149655, 0.779935},
                          {"2,  V3,F3", 3729.410019, 0.579753},
                          {"2,  V1,F1", 3451.141966, 0.559149},
                          {"2,  E4,E1", 2431.318287, 18.208333},
                          {"2,  E4,E3", 1977.294863, 15.202381},
                          {"2,  E2,E1", 1353.050926, 13.583333},
                          {"2,  E3,E2", 1080.522046, 11.238095},
                          {"2,  E3,E1", 0.350419, 0.202381}},
                         {{"", 5.401613, -0.022919},
                          {"", 6.061790, -0.026001},
                          {"", 6.033571, -0.024791},
                          untested,
                          {"", 5.912159, -0.025937},
                          {"", 6.212535, -0.027463},
                          {"", 2.752354, -0.021161},
                          {"", 6.061790, -0.026001},
                          {"", 2.872444, -0.021512},
                          {"", 6.033571, -0.024791},
                          {"", 0.151037, 0.019512}},
                         {6.212535, 12.399784, 12.878737, 13.308372, 13.464859, 14.587414, 14.852622,
                          14.919828, 14.953825, 15.674823, 15.680285, 15.774708, 15.775602, 15.808490}},
                        {"GLS",
                         {{"2,  E3,E1", 4.871659, -1.248666},
                          {"2,  V1,F1", 1.584741, -0.541600},
                          {"2,  E4,E2", 1.563876, -1.384592},
                          {"2,  E4,E1", 0.631508, 0.448590},
                          {"2,  E2,E1", 0.485635, 0.366718},
                          {"2,  V4,F4", 0.243195, 0.224518},
                          {"2,  V2,F2", 0.218071, 0.188676},
                          {"2,  V3,F3", 0.053737, -0.078716},
                          {"2,  E3,E2", 0.038712, 0.096777},
                          {"2,  E4,E3", 0.024656, 0.086405}},
                         {{"", 2.993907, 1.760495},
                          {"", 4.314066, -1.579065},
                          {"", 1.563876, 1.384592},
                          untested,
                          {"", 2.107689, 0.655350},
                          {"", 0.148161, -0.216178},
                          {"", 0.024656, -0.086405},
                          {"", 4.314066, -1.579065},
                          {"", 0.631508, -0.448590},
                          {"", 1.563876, 1.384592},
                          {"", 1.271412, 0.838927}},
                         {4.314066, 8.508166, 9.682702, 10.410480, 10.529008, 11.026215, 14.333943, 14.535162,
                          14.597322, 15.103635, 15.418937, 17.594985, 17.628926, 19.178366}}};
  const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm1q_groups_job(*this, c.method, false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto alone = lines("x.out");
    write("x.zav", rm1q_groups_job(*this, c.method, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_prefix(out, " (E3  ,E3  )=0;"), 0);
    expect_univariate(out, c.normal);
    // The first group's candidates (chi-square and change) and constraints
    // as in its run alone.
    auto candidate = [](const std::vector<std::string>& text, const std::string& label) {
      const int ordered = find_prefix(text, "  ORDERED UNIVARIATE TEST STATISTICS:");
      for (std::size_t k = static_cast<std::size_t>(std::max(ordered, 0)); ordered >= 0 && k < text.size();
           ++k)
        if (const std::size_t at = text[k].find(label); at != std::string::npos) {
          const auto row = numbers_of(text[k].substr(at + label.size()));
          return row.size() >= 4 ? std::vector<double>{row[0], row[3]} : std::vector<double>{};
        }
      return std::vector<double>{};
    };
    for (const char* name : {"V1,F1", "V2,F2", "V3,F3", "V4,F4", "E2,E1", "E3,E1", "E4,E2"}) {
      SCOPED_TRACE(name);
      const auto mine = candidate(alone, std::string("   ") + name + " ");
      ASSERT_EQ(mine.size(), 2u);
      EXPECT_EQ(mine, candidate(out, std::string(" 1,  ") + name + " "));
    }
    std::vector<std::vector<double>> first, both, steps;
    constraint_table(alone, heading, first, steps);
    constraint_table(out, heading, both, steps);
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(both.size(), 22u);
    for (std::size_t j = 0; j < first.size(); ++j) EXPECT_EQ(first[j], both[j]) << j + 1;
    std::vector<LmTest> released(first.size(), LmTest{"", 0.0, 0.0});
    for (std::size_t j = 0; j < first.size(); ++j)
      if (first[j].empty())
        released[j] = untested;
      else
        released[j] = {"", first[j][2], first[j][4]};
    released.insert(released.end(), c.released.begin(), c.released.end());
    expect_constraint_tests(out, heading, released, c.steps);
  }
}

// The robust LM test of RM1Q in an RM analysis of f30's twelve cases (the
// order V1, V3, V2, V4) by LS,ROBUST and GLS,ROBUST with the expected
// information: the multipliers' variances P M P' over the covariance of
// the score from the raw moments' and means' Gamma by the delta method
// (M = w^2 G Gamma G' / (n - 1), G the score's derivative in the raw
// moments and the means, the weight I or the sample's raw moments'
// inverse held), as the other RM analyses' robust tests take it; then the
// significant candidates held by unit rows (by LS all but E3,E1, the
// errors' covariances numbered first; by GLS E3,E1). In the held test E1's
// variance, on its bound 0 and held by CONSTR 11, is not among the
// parameters the sweep pivots: it is left out with its constraint (not
// tested). Rows whose variance is not above the run's threshold of the
// largest are not tested (by LS, of the held test, CONSTR 3's 0.000178
// under 0.00018, E4,E3's 0.000184 tested). Expected numbers:
// rm1q_robust_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheRobustLmTestOfRm1qByLeastSquaresTakesTheRawMomentsGamma) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    const char* method;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;
    std::vector<double> held_steps;
  };
  const Case cases[] = {{"LS,ROBUST",
                         {{"", 31.774261, -0.130968},
                          {"", 32.473716, -0.135731},
                          {"", 45.680219, -0.190566},
                          untested,
                          {"", 36.773174, -0.157318},
                          {"", 43.883289, -0.190981},
                          {"", 15.295760, -0.121502},
                          {"", 32.473716, -0.135731},
                          {"", 14.582842, -0.106057},
                          {"", 45.680219, -0.190566},
                          {"", 0.762592, 0.086061}},
                         {45.680219, 50.817422, 51.047553, 51.757251, 57.686310, 75.963741, 76.171165},
                         {{"", 31.774261, -0.130968},
                          {"", 32.473716, -0.135731},
                          untested,
                          untested,
                          {"", 36.773174, -0.157318},
                          untested,
                          untested,
                          {"", 32.473716, -0.135731},
                          {"", 14.582842, -0.106057},
                          untested,
                          untested,
                          untested,
                          untested,
                          untested,
                          untested,
                          {"", 14.582842, 0.106057},
                          {"", 26.077831, 0.003821},
                          {"", 41.715696, 0.003363},
                          {"", 20.252885, 0.003112},
                          {"", 27.629945, 0.001980}},
                         {41.715696, 48.355643, 52.369624, 55.241296, 62.996086, 76.160737}},
                        {"GLS,ROBUST",
                         {{"", 5.129489, 4.692804},
                          {"", 15.977863, -6.853624},
                          {"", 9.681085, 7.292643},
                          untested,
                          {"", 2.606745, 1.500236},
                          {"", 2.260933, -1.475488},
                          {"", 0.331478, -0.610376},
                          {"", 15.977863, -6.853624},
                          {"", 4.437999, -3.204911},
                          {"", 9.681085, 7.292643},
                          {"", 0.781267, 1.212202}},
                         {15.977863, 19.430952, 28.970878, 55.069394, 62.808936, 64.371971, 76.171165},
                         {{"", 5.129489, 4.692804},
                          {"", 15.977863, -6.853624},
                          {"", 9.681085, 7.292643},
                          untested,
                          {"", 2.606745, 1.500236},
                          {"", 2.260933, -1.475488},
                          {"", 0.331478, -0.610376},
                          {"", 15.977863, -6.853624},
                          {"", 4.437999, -3.204911},
                          {"", 9.681085, 7.292643},
                          untested,
                          {"", 17.166428, -5.249855}},
                         {17.166428, 19.025535, 27.515601, 56.689228, 64.471070, 67.639699, 76.171165}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm1q_groups_job(*this, c.method, false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    // The released table ends before the held one (the GLS solution's
    // heading does not end it).
    const int held_at = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GT(held_at, 0);
    expect_constraint_tests(std::vector<std::string>(out.begin(), out.begin() + held_at),
                            "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                            c.released_steps);
    expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps);
  }
  // In several groups: TheRobustLmTestOfTheQFormsByLsAndGlsOfTwoGroups.
}

// The LM test of RM1Q in an RM analysis of f30's twelve cases (the order
// V1, V3, V2, V4) by LS and GLS with SE=OBSERVED, normal theory: the
// information the Hessian of the function fitted (of the raw moments and
// the means) at the fit, over the free parameters and the candidates; by
// LS the constraints on the multipliers' normal-theory sandwich with it as
// the bread. The model is linear in its free parameters, so the Hessian
// over them is the expected information: the constraints' tests and steps
// are those of the run without SE=OBSERVED (checked in
// TheLmTestOfRm1qByLeastSquaresIsThatOfItsFit; the reference's the same),
// while the loadings' tests take the residuals' part. By GLS V3,F3's
// conditional information is negative (r^2 / v -4.548288): printed 0.
// Expected numbers: rm1q_observed_ls_gls_reference.py (beside this file):
// lm_q's tests on the Hessian by central differences of the analytic
// gradient, steps h and 2h extrapolated.
TEST_F(Zavcalc, TheObservedLmTestOfRm1qByLeastSquaresTakesTheHessian) {
  const struct {
    const char* method;
    std::vector<LmTest> normal;
  } cases[] = {{"LS",
                {{"E4,E2", 10447.288216, 43.583333},
                 {"V4,F4", 8329.967374, 0.596862},
                 {"V2,F2", 6734.859594, 0.543007},
                 {"V3,F3", 2302.283603, 0.353776},
                 {"V1,F1", 2109.742408, 0.309134},
                 {"E3,E1", 1.844246, 0.464286}}},
               {"GLS",
                {{"E3,E1", 4.668615, -1.427761},
                 {"V1,F1", 1.378388, -0.844281},
                 {"V4,F4", 1.109266, 0.892442},
                 {"V2,F2", 0.604719, 0.565956},
                 {"V3,F3", 0.0, 0.0}}}};
  const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm1q_groups_job(*this, c.method, false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    std::vector<std::vector<double>> expected_rows, expected_steps, rows, steps;
    constraint_table(lines("x.out"), heading, expected_rows, expected_steps);
    write("x.zav", rm1q_groups_job(*this, std::string(c.method) + "; SE=OBSERVED", false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    constraint_table(out, heading, rows, steps);
    ASSERT_EQ(expected_rows.size(), 11u);
    EXPECT_TRUE(expected_rows[3].empty());
    EXPECT_EQ(rows, expected_rows);
    // The steps' statistics (of tied constraints, the same rows of P, the
    // step may take either).
    ASSERT_EQ(expected_steps.size(), 7u);
    ASSERT_EQ(steps.size(), expected_steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k)
      for (std::size_t v : {2u, 5u}) EXPECT_EQ(steps[k][v], expected_steps[k][v]) << k + 1;
  }
  // In several groups: see
  // TheObservedLmTestOfRm1qByLeastSquaresInTwoGroupsTakesEachGroupsHessian.
}

// RM1 V1 TO V3 in an RM analysis with the products of RM,2 by `method` in
// two groups, hs9's first 150 cases and the other 151 (the first three
// tests), SET=PEE in the last group: its output's lines.
std::vector<std::string> rm_products_groups_run(Zavcalc& z, const std::string& method) {
  const std::string data = three_tests(slurp("hs9.dat"));
  std::size_t half = 0;
  for (int k = 0; k < 150; ++k) half = data.find('\n', half) + 1;
  z.write("h1.dat", data.substr(0, half));
  z.write("h2.dat", data.substr(half));
  auto group = [&method](const char* file, const char* count, bool first) {
    return std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=") + count +
           "; MATRIX=RAW;" + (first ? " GROUPS=2;" : "") + "\n DATA='" + file +
           "';\n ANALYSIS=RM,2; METHOD=" + method + ";\n/MODEL\n RM1 V1 TO V3;\n" +
           (first ? "" : "/LMTEST\n SET=PEE;\n") + "/END\n";
  };
  z.write("x.zav", group("h1.dat", "150", true) + group("h2.dat", "151", false));
  EXPECT_EQ(z.run({"IN=x.zav", "OUT=x.out"}).status, 0);
  return z.lines("x.out");
}

// The LM test of the model RM1 generates in an RM analysis with the
// products of RM,2 in two groups, hs9's first 150 cases and the other 151
// (the first three tests, V4 = V1 V2, V5 = V1 V3, V6 = V2 V3), nothing
// shared, by LS and GLS with the expected information, normal theory, the
// /LMTEST section in the last group alone: each group's fit, information
// and 18 generated constraints its own, the second group's numbered after
// the first's; by LS the constraints on each group's normal-theory
// sandwich (24 of 36 not tested: their variances negative or, CONSTR 3's
// and 21's, 7.4e-05 and 4.1e-05 of the largest), the loadings' chi-squares
// past the field but V5,F5's; by GLS CONSTR 13 and 31 not tested (0.000101
// and 0.000118 of the largest). The constraints' forward steps enter every
// candidate the sweep's tolerance admits, significant or not. Expected
// numbers: rm_products_groups_reference.py (beside this file): each
// group's matrices of rm_products_gls_reference.py (its closed-form fit)
// and rm_products_ls_reference.py (the sandwich), side by side. With
// SE=OBSERVED the information each group's Hessian of the function fitted
// (in closed form: rm_products_observed_reference.py's), the same over the
// free values, so the constraints' tests are the expected case's; the
// loadings' on the Hessian (by GLS all but V3,F3's conditional Hessian
// negative: 0). GLS,ROBUST with SE=OBSERVED forms no robust statistics:
// the normal-theory test. (LS's 2,V1,F1 prints 58443.786, the reference's
// closed form 58443.782955: the run's Hessian by differences, 5e-08 of
// it.)
TEST_F(Zavcalc, TheLmTestOfTheProductsOfAnRmAnalysisTakesEachGroupsConstraints) {
  struct Case {
    const char* method;
    const char* chi_square;        // the fit's line
    std::vector<LmTest> normal;    // the loadings' tests printed in full
    std::vector<LmTest> overflow;  // the loadings' tests past the field: their changes
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    std::vector<double> steps;     // the constraints' forward steps, all of them
    std::vector<LmTest> loadings;  // the loadings' forward steps
  };
  // clang-format off
const std::vector<LmTest> ls_released = {{"", 41.785100, -0.005428}, {"", 69.111537, -0.013669}, {"", kNone, 0.0}, {"", 45.313985, -0.004528}, {"", 48.617526, -0.006032}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 372.489606, 0.018316}, {"", kNone, 0.0}, {"", 62.931777, -0.011997}, {"", kNone, 0.0}, {"", kNone, 0.0},
  {"", 43.758419, -0.005984}, {"", 72.838514, -0.016574}, {"", kNone, 0.0}, {"", 47.534460, -0.005056}, {"", 50.827549, -0.005742}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 2.178695, -0.004333}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 5472.123868, 0.184944}, {"", kNone, 0.0}, {"", 59.423896, -0.014519}, {"", kNone, 0.0}, {"", kNone, 0.0}};
const std::vector<double> ls_steps = {5472.123868, 9773.358233, 16194.055419, 16566.545025, 16575.799900, 16577.742908};
const std::vector<LmTest> gls_released = {{"", 6.492241, 0.103712}, {"", 22.270375, 0.284118}, {"", 49.942686, -0.160530}, {"", 29.110582, 0.138751}, {"", 13.719529, 0.108837}, {"", 13.370278, 0.109803}, {"", 2.902859, -0.042678}, {"", 0.042875, -0.005581}, {"", 53.832540, 2.275594}, {"", 33.432766, 1.733928}, {"", 53.135848, 0.489151}, {"", 47.761856, 0.569005}, {"", kNone, 0.0}, {"", 19.047008, -1.149839}, {"", 20.804605, -1.284765}, {"", 63.305077, 0.306248}, {"", 47.340374, 0.300442}, {"", 41.563205, 3.750734},
  {"", 9.667441, 0.108275}, {"", 14.044861, 0.195261}, {"", 51.192947, -0.123808}, {"", 31.906193, 0.124416}, {"", 16.740779, 0.108365}, {"", 16.439208, 0.109581}, {"", 2.814331, -0.037674}, {"", 0.006814, 0.002081}, {"", 57.101459, 1.423222}, {"", 35.104597, 1.209046}, {"", 54.347422, 0.340215}, {"", 48.570129, 0.416554}, {"", kNone, 0.0}, {"", 23.786787, -1.046497}, {"", 22.586323, -1.199563}, {"", 56.281578, 0.250588}, {"", 32.952622, 0.224900}, {"", 42.927601, 2.318314}};
const std::vector<double> gls_steps = {63.305077, 120.406536, 146.922233, 164.665470, 192.154576, 208.850868, 231.986252, 253.436304, 269.771270, 293.033094, 305.716066, 325.071288, 336.461771, 347.273355, 354.592421, 368.733040, 382.437692, 392.107574, 399.908528, 411.862938, 435.675647, 442.478480, 449.088457, 453.749442, 462.163760, 465.100181};
  const Case cases[] = {
{"LS", nullptr, {{"1,  V5,F5", 40760.288120, 0.112624}, {"2,  V5,F5", 1292.800288, -0.024524}},
 {{"1,  V1,F1", 0, 0.437352}, {"1,  V2,F2", 0, -0.687207}, {"1,  V3,F3", 0, -1.114461}, {"1,  V4,F4", 0, 1.815471}, {"1,  V6,F6", 0, 0.590447}, {"2,  V1,F1", 0, 0.443673}, {"2,  V2,F2", 0, -0.621020}, {"2,  V3,F3", 0, -1.141200}, {"2,  V4,F4", 0, 2.145713}, {"2,  V6,F6", 0, 0.389769}},
 ls_released, ls_steps, {}},
{"GLS", "  CHI-SQUARE =      980.101 BASED ON      42 DEGREES OF FREEDOM",
 {{"1,  V1,F1", 10.016792, 0.565756}, {"1,  V2,F2", 22.514614, -1.458162}, {"1,  V3,F3", 29.247027, 0.815082}, {"1,  V4,F4", 0.628602, -1.413839}, {"1,  V5,F5", 18.339759, -2.025584}, {"1,  V6,F6", 5.614220, -3.744701}, {"2,  V1,F1", 5.907600, 0.429476}, {"2,  V2,F2", 3.696859, -0.603029}, {"2,  V3,F3", 31.252606, 0.771210}, {"2,  V4,F4", 10.223918, -5.918500}, {"2,  V5,F5", 4.810542, -0.952783}, {"2,  V6,F6", 20.098954, -5.200168}}, {},
 gls_released, gls_steps,
 {{"2,  V3,F3", 31.252606, 0}, {"1,  V3,F3", 60.499634, 0}, {"2,  V4,F4", 88.128838, 0}, {"2,  V6,F6", 99.119872, 0}, {"2,  V1,F1", 107.139285, 0}, {"1,  V1,F1", 114.288072, 0}}},
{"LS; SE=OBSERVED", nullptr, {{"1,  V1,F1", 62333.048282, 0.204445}, {"2,  V1,F1", 58443.782955, 0.208331}, {"1,  V5,F5", 39725.577696, 0.109765}, {"2,  V5,F5", 1298.766888, -0.024637}},
 {{"1,  V2,F2", 0, -1.254842}, {"1,  V3,F3", 0, -14.388991}, {"1,  V4,F4", 0, 1.578403}, {"1,  V6,F6", 0, 0.477546}, {"2,  V2,F2", 0, -1.048260}, {"2,  V3,F3", 0, -16.281549}, {"2,  V4,F4", 0, 2.000608}, {"2,  V6,F6", 0, 0.333147}},
 ls_released, ls_steps, {}},
{"GLS; SE=OBSERVED", "  CHI-SQUARE =      980.101 BASED ON      42 DEGREES OF FREEDOM",
 {{"1,  V1,F1", 0, 0}, {"1,  V2,F2", 0, 0}, {"1,  V3,F3", 36.653365, 1.021488}, {"1,  V4,F4", 0, 0}, {"1,  V5,F5", 0, 0}, {"1,  V6,F6", 0, 0}, {"2,  V1,F1", 0, 0}, {"2,  V2,F2", 0, 0}, {"2,  V3,F3", 43.531891, 1.074222}, {"2,  V4,F4", 0, 0}, {"2,  V5,F5", 0, 0}, {"2,  V6,F6", 0, 0}}, {},
 gls_released, gls_steps, {{"2,  V3,F3", 43.531891, 0}, {"1,  V3,F3", 80.185256, 0}}},
{"GLS,ROBUST; SE=OBSERVED", "  CHI-SQUARE =      980.101 BASED ON      42 DEGREES OF FREEDOM",
 {{"1,  V1,F1", 0, 0}, {"1,  V2,F2", 0, 0}, {"1,  V3,F3", 36.653365, 1.021488}, {"1,  V4,F4", 0, 0}, {"1,  V5,F5", 0, 0}, {"1,  V6,F6", 0, 0}, {"2,  V1,F1", 0, 0}, {"2,  V2,F2", 0, 0}, {"2,  V3,F3", 43.531891, 1.074222}, {"2,  V4,F4", 0, 0}, {"2,  V5,F5", 0, 0}, {"2,  V6,F6", 0, 0}}, {},
 gls_released, gls_steps, {{"2,  V3,F3", 43.531891, 0}, {"1,  V3,F3", 80.185256, 0}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = rm_products_groups_run(*this, c.method);
    if (c.chi_square) {
      EXPECT_GE(find_prefix(out, c.chi_square), 0);
    }
    expect_lm_tables(out, false, c.normal, {}, {}, {});
    const int ordered = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
    ASSERT_GE(ordered, 0);
    for (const LmTest& t : c.overflow) {
      SCOPED_TRACE(t.label);
      const std::string label = std::string(" ") + t.label + "  *********";
      std::vector<double> row;
      for (std::size_t k = static_cast<std::size_t>(ordered); k < out.size() && row.empty(); ++k)
        if (const std::size_t at = out[k].find(label); at != std::string::npos)
          row = numbers_of(out[k].substr(at + label.size()));
      ASSERT_GE(row.size(), 3u);
      expect_printed(row[2], t.change);
    }
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    expect_constraint_tests(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                            c.steps);
    EXPECT_EQ(steps.size(), c.steps.size());
    if (c.loadings.empty()) continue;
    // The loadings' forward steps over the significant ones, to the first
    // increment of p above .05.
    const int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
    ASSERT_GE(at, 0);
    std::vector<std::pair<std::string, double>> got;
    for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
      double step = 0.0, chi = 0.0;
      int group_number = 0;
      char name[16];
      if (std::sscanf(out[k].c_str(), " %lf %d, %15s %lf", &step, &group_number, name, &chi) == 4 &&
          step == static_cast<double>(got.size() + 1))
        got.emplace_back(std::to_string(group_number) + ",  " + name, chi);
    }
    ASSERT_EQ(got.size(), c.loadings.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.loadings[k].label);
      expect_printed(got[k].second, c.loadings[k].chi);
    }
  }
}

// The robust LM test of the model RM1 generates in an RM analysis with the
// products of RM,2 in two groups (hs9's halves as above) by LS,ROBUST and
// GLS,ROBUST with the expected information: each group's middle matrix
// from its own raw moments' and means' Gamma, the groups' side by side;
// the constraints' robust tests (by LS CONSTR 3 and 21 4.3e-05 and 2.8e-05
// of the largest, by GLS 13 and 31: not tested), then the significant
// loadings of both groups (by LS all twelve, by GLS ten: 1,V4,F4 and
// 2,V2,F2 are not) held by unit rows, numbered after the constraints. The
// forward steps enter every candidate the sweep's tolerance admits. By
// LS,ROBUST with SE=OBSERVED the bread each group's Hessian of the function
// fitted, the middle the same: the constraints' robust tests are the
// expected case's, the loadings (each significant on the Hessian) held,
// 1,V1,F1, 2,V1,F1 and 2,V5,F5 then not tested. Expected numbers:
// rm_products_groups_reference.py (beside this file), its robust part:
// rm_products_gls_reference.py's Gamma of each group.
TEST_F(Zavcalc, TheRobustLmTestOfTheProductsOfAnRmAnalysisTakesEachGroupsConstraints) {
  struct Case {
    const char* method;
    std::vector<LmTest> released;  // each constraint's robust test (NaN: not tested)
    std::vector<double> steps;     // their forward steps, all of them
    std::vector<LmTest> held;      // with the significant loadings held
    std::vector<double> held_steps;
  };
  // clang-format off
  const std::vector<LmTest> ls_released = {{"", 417.540063, -0.054242}, {"", 263.963548, -0.052208}, {"", kNone, 0.0}, {"", 382.772057, -0.038251}, {"", 435.933980, -0.054089}, {"", 285.123006, 0.041110}, {"", 116.655541, 0.039541}, {"", 436.662975, 0.067084}, {"", 7.070122, 0.005785}, {"", 186.897095, 0.005199}, {"", 206.681564, 0.011985}, {"", 185.810092, 0.007525}, {"", 236.991930, 0.004989}, {"", 150.581729, 0.007405}, {"", 241.475802, 0.005574}, {"", 177.048793, -0.033751}, {"", 269.722020, 0.073867}, {"", 120.506505, 0.009035}, {"", 408.356115, -0.055844}, {"", 264.380062, -0.060157}, {"", kNone, 0.0}, {"", 370.005592, -0.039357}, {"", 647.911485, -0.073199}, {"", 361.002992, 0.046760}, {"", 259.556218, 0.059996}, {"", 468.003250, 0.072198}, {"", 2.717972, -0.005405}, {"", 152.905644, 0.004867}, {"", 209.798071, 0.012274}, {"", 143.285029, 0.007032}, {"", 327.955815, 0.006133}, {"", 293.560663, 0.009922}, {"", 303.010842, 0.006919}, {"", 137.919714, -0.033697}, {"", 331.035249, 0.097698}, {"", 94.919794, 0.009611}};
  const std::vector<double> ls_steps = {647.911485, 1413.975797, 2325.706053, 2762.369027, 3230.700445, 4438.888595, 4568.506716, 9543.266215, 9925.049745, 10011.557352, 10119.513409, 11595.880252, 11812.556954, 11893.017434, 11970.022747, 11990.680376};
  const Case cases[] = {
{"LS,ROBUST",
 ls_released,
 ls_steps,
 {{"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 155.992410, -0.000011}, {"", 231.670099, -0.000010}, {"", 242.205104, 0.000009}, {"", 10.848775, 0.000030}, {"", 87.468434, 0.000007}, {"", kNone, 0.0}, {"", 130.749724, -0.000012}, {"", 262.994270, -0.000013}, {"", 310.897263, 0.000012}, {"", 0.716914, -0.000014}, {"", 42.256221, 0.000006}},
 {310.897263, 553.102366, 619.376089, 946.467592, 1267.985649, 1276.356334, 1403.558881, 2075.415698}},
{"GLS,ROBUST",
 {{"", 5.132832, 0.081996}, {"", 16.056842, 0.204848}, {"", 25.826696, -0.083015}, {"", 16.869827, 0.080408}, {"", 8.774474, 0.069608}, {"", 8.558847, 0.070289}, {"", 1.336219, -0.019645}, {"", 0.021580, -0.002809}, {"", 24.179411, 1.022105}, {"", 17.431645, 0.904060}, {"", 20.678633, 0.190361}, {"", 18.070090, 0.215276}, {"", kNone, 0.0}, {"", 13.236704, -0.799080}, {"", 13.545181, -0.836468}, {"", 19.653870, 0.095079}, {"", 18.962374, 0.120343}, {"", 15.057539, 1.358818}, {"", 7.308315, 0.081853}, {"", 12.687560, 0.176390}, {"", 25.234896, -0.061030}, {"", 20.304118, 0.079175}, {"", 12.945164, 0.083795}, {"", 12.411641, 0.082734}, {"", 1.171064, -0.015676}, {"", 0.004205, 0.001284}, {"", 8.356649, 0.208285}, {"", 4.400859, 0.151571}, {"", 12.596990, 0.078857}, {"", 16.141591, 0.138436}, {"", kNone, 0.0}, {"", 22.206011, -0.976951}, {"", 21.616979, -1.148081}, {"", 28.861042, 0.128501}, {"", 21.962459, 0.149892}, {"", 4.675594, 0.252506}},
 {28.861042, 54.687738, 76.292402, 97.271965, 116.687888, 142.744689, 157.182780, 170.317346, 183.196358, 194.843183, 207.334627, 267.312513, 274.035387, 285.522145, 311.017569, 328.944884, 397.268216, 400.612609, 406.002780},
 {{"", 5.132832, 0.081996}, {"", 16.056842, 0.204848}, {"", 25.826696, -0.083015}, {"", 16.869827, 0.080408}, {"", 8.774474, 0.069608}, {"", 8.558847, 0.070289}, {"", 1.336219, -0.019645}, {"", 0.021580, -0.002809}, {"", 24.179411, 1.022105}, {"", 17.431645, 0.904060}, {"", 20.678633, 0.190361}, {"", 18.070090, 0.215276}, {"", kNone, 0.0}, {"", 13.236704, -0.799080}, {"", 13.545181, -0.836468}, {"", 19.653870, 0.095079}, {"", 18.962374, 0.120343}, {"", 15.057539, 1.358818}, {"", 7.308315, 0.081853}, {"", 12.687560, 0.176390}, {"", 25.234896, -0.061030}, {"", 20.304118, 0.079175}, {"", 12.945164, 0.083795}, {"", 12.411641, 0.082734}, {"", 1.171064, -0.015676}, {"", 0.004205, 0.001284}, {"", 8.356649, 0.208285}, {"", 4.400859, 0.151571}, {"", 12.596990, 0.078857}, {"", 16.141591, 0.138436}, {"", kNone, 0.0}, {"", 22.206011, -0.976951}, {"", 21.616979, -1.148081}, {"", 28.861042, 0.128501}, {"", 21.962459, 0.149892}, {"", 4.675594, 0.252506}, {"", 9.575479, 0.540830}, {"", 15.788167, -1.022522}, {"", 19.703174, 0.549106}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 6.381352, 0.463917}, {"", 23.340848, 0.575974}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}},
 {28.861042, 54.687738, 76.292402, 97.271965, 116.687888, 143.353767, 156.488334, 168.135159, 180.626602, 211.289365, 230.926032, 241.263122, 263.193106, 279.702925, 288.839988, 313.006646, 354.205202, 361.797968, 366.330433, 367.732298, 367.978659}},
{"LS,ROBUST; SE=OBSERVED",
 ls_released,
 ls_steps,
 {{"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 49.116037, -0.000004}, {"", 60.293634, -0.000003}, {"", 64.939747, 0.000003}, {"", 8.579489, 0.000024}, {"", 36.163045, 0.000003}, {"", kNone, 0.0}, {"", 45.090447, -0.000004}, {"", 65.719742, -0.000003}, {"", 74.796563, 0.000003}, {"", kNone, 0.0}, {"", 22.543680, 0.000003}},
 {74.796563, 139.736310, 182.148254, 250.693755, 261.975534, 289.311840, 482.487445}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const auto out = rm_products_groups_run(*this, c.method);
    expect_lm_tables(out, true, {}, c.released, c.held, c.held_steps);
    for (const bool holding : {false, true}) {
      SCOPED_TRACE(holding ? "held" : "released");
      std::vector<std::vector<double>> rows, steps;
      constraint_table(out,
                       holding ? "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"
                               : "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                       rows, steps);
      // The table's own steps: numbered 1, 2, ... (the rows after them
      // belong to the tables that follow).
      std::vector<double> got;
      for (const auto& step : steps)
        if (step.size() == 7 && step[0] == static_cast<double>(got.size() + 1))
          got.push_back(step[2]);
        else if (!got.empty())
          break;
      const std::vector<double>& want = holding ? c.held_steps : c.steps;
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t j = 0; j < want.size(); ++j) expect_printed(got[j], want[j]);
    }
  }
}

// The output from `heading` to the next GLS solution's heading (one the
// constraint table's reader does not stop at), or to the end.
std::vector<std::string> table_alone(const std::vector<std::string>& out, const std::string& heading) {
  const int at = find_prefix(out, heading);
  if (at < 0) return {};
  std::vector<std::string> table(out.begin() + at, out.end());
  const int next = find_prefix(table, "  GENERALIZED LEAST SQUARES SOLUTION");
  if (next > 0) table.resize(static_cast<std::size_t>(next));
  return table;
}

// The robust LM test of RM2Q and RM3Q of an RM analysis by LS,ROBUST and
// GLS,ROBUST in one group (f30's twelve cases, order V1, V3, V2, V4,
// CONVERGENCE=0.000001), at the bounded minimum the normal-theory test
// takes (by LS RM2Q's increments F2, F3 and F4 on their bound, RM3Q's E3;
// by GLS RM3Q's E4): the middle matrix from the raw moments' and means'
// Gamma; the released constraints with the bound variances free, the held
// test (the candidates of significant normal-theory test, tested with the
// bound variances fixed, carried as unit rows) with them fixed, (E1,E1)=0
// and the bound rows left out of it. RM3Q by GLS carries no candidate
// (none significant), so no held test. Expected numbers:
// rm23q_robust_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheRobustLmTestOfTheSecondAndThirdQFormsByLsAndGls) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;  // empty: no held test
    std::vector<double> held_steps;
  };
  const Case cases[] = {
      {2,
       "LS",
       {{"", 31.774261, -0.130968},
        {"", 32.473716, -0.135731},
        {"", 45.680219, -0.190566},
        untested,
        {"", 0.762592, 0.086061}},
       {45.680219, 47.189978, 47.570819, 54.975087},
       {{"", 38.734427, -0.173247},
        {"", 40.942185, -0.182374},
        {"", 30.882628, -0.151141},
        {"", 33.229742, -0.165600},
        untested,
        {"", 10.936032, 0.088968},   // E2,E1
        untested,                    // E3,E1
        {"", 15.721707, 0.134946},   // E3,E2
        {"", 15.006560, 0.103550},   // E4,E1
        {"", 48.054895, 0.174690},   // E4,E2
        {"", 9.969420, 0.065479},    // E4,E3
        {"", 10.595732, 0.001273},   // V1,F1
        {"", 44.474904, 0.003402},   // V2,F1
        {"", 13.670423, 0.001844},   // V3,F1
        {"", 29.589397, 0.002035}},  // V4,F1
       {48.054895, 53.831413, 54.116436, 114.596966, 170.199152, 689.512280, 833.887593}},
      {2,
       "GLS",
       {{"", 5.129489, 4.692804},
        {"", 15.977863, -6.853624},
        {"", 9.681085, 7.292643},
        untested,
        {"", 0.781267, 1.212202}},
       {15.977863, 17.646337, 17.664438, 17.742911},
       {{"", 5.129489, 4.692804},
        {"", 15.977863, -6.853624},
        {"", 9.681085, 7.292643},
        untested,
        untested,
        {"", 17.166428, -5.249855},   // E3,E1
        {"", 15.977863, 14.754735}},  // V3,F3
       {17.166428, 17.625360, 17.829611, 17.908989}},
      {3,
       "LS",
       {{"", 32.925772, -0.130310},
        {"", 4.833490, -0.106745},
        {"", 8.315896, -0.235759},
        untested,
        {"", 0.103997, 0.027154}},
       {32.925772, 37.612907, 38.731640, 67.070147},
       {{"", 32.680963, -0.130423},
        {"", 2.733427, -0.076250},
        untested,
        untested,
        untested,
        {"", 10.522085, 0.109693},   // E2,E1
        {"", 14.576368, 0.123610},   // E4,E1
        untested,                    // E4,E2
        {"", 1.709008, 0.049669},    // E4,E3
        {"", 16.651794, 0.002721},   // V1,F1
        {"", 26.260244, 0.003347},   // F3,F1
        {"", 8.593123, 0.001893},    // V2,F2
        {"", 1.160328, -0.000690},   // V3,F3
        {"", 11.510359, 0.001786},   // V4,F4
        {"", 36.538424, 0.003611},   // F2,F3
        {"", 11.510359, 0.001786}},  // F4,F2
       {36.538424, 40.661718, 42.129372, 49.825115, 67.885756, 126.030290, 142.219335, 154.991097}},
      {3,
       "GLS",
       {{"", 0.001376, 0.199191},
        {"", 0.417271, -1.187104},
        {"", 15.412532, 10.171453},
        untested,
        {"", 0.044669, -0.483161}},
       {15.412532, 43.365282, 110.624728, 111.304778},
       {},
       {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q " + c.method);
    write("x.zav",
          "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
          " ANALYSIS=RM; METHOD=" +
              std::string(c.method) + ",ROBUST;\n/MODEL\n RM" + std::to_string(c.form) +
              "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const struct {
      const char* heading;
      const std::vector<LmTest>& tests;
      const std::vector<double>& steps;
    } tables[] = {
        {"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, c.released_steps},
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps}};
    for (const auto& t : tables) {
      SCOPED_TRACE(t.heading);
      if (t.tests.empty()) {
        EXPECT_LT(find_prefix(out, t.heading), 0);
        continue;
      }
      std::vector<std::vector<double>> rows, steps;
      constraint_table(table_alone(out, t.heading), t.heading, rows, steps);
      expect_constraints(rows, t.tests);
      ASSERT_EQ(steps.size(), t.steps.size());
      for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], t.steps[k]);
    }
  }
}

// RM2Q and RM3Q of an RM analysis of two groups that share nothing, by LS
// and by GLS with the expected information, normal theory (f30's twelve
// cases, the order V1, V3, V2, V4, and F25's twelve, the order V3, V2,
// V1, V4; CONVERGENCE=0.000001): each group's bounded minimum its own (by
// LS RM2Q's second group holds F1 and F4 at 0, RM3Q's E1; by GLS RM3Q's
// E4), its candidates tested with its bound variances fixed, its released
// constraints with them free (LS's on its normal-theory sandwich), the
// second group's numbered after the first's, the forward steps over both.
// Expected numbers: rm23q_groups_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheLmTestOfTheSecondAndThirdQFormsByLsAndGlsOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    int bound;  // the variances on their bound in both groups, the orders' first errors too
    std::vector<LmTest> candidates, released;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {2,
       "LS",
       7,
       {{"1,  V4,F1", 13893.247354, 0.955490},
        {"2,  V4,F2", 8157.212963, 9.721374},
        {"2,  E4,E2", 3438.121296, 19.366667},
        {"2,  E3,E1", 99.179453, 3.404762}},
       {{"", 6.147469, -0.025339},
        {"", 6.439390, -0.026915},
        {"", 5.981570, -0.024954},
        untested,
        {"", 0.205452, 0.023186},
        {"", 4.663192, -0.032152},
        {"", 6.287467, -0.032002},
        {"", 5.650794, -0.035026},
        untested,
        {"", 0.526091, -0.047388}},
       {6.439390, 12.726857, 13.270704, 13.748355, 13.915910, 13.949939, 13.952283, 13.953230}},
      {2,
       "GLS",
       2,
       {{"1,  E3,E1", 4.668615, -1.427761},
        {"2,  V2,F3", 3.284376, 0.592450},
        {"2,  E3,E2", 3.251964, 0.800732},
        {"2,  V3,F3", 2.265615, -0.335374}},
       {{"", 1.208386, 1.105513},
        {"", 4.194101, -1.799038},
        {"", 2.553819, 1.923760},
        untested,
        {"", 0.201570, 0.312752},
        {"", 0.050826, -0.223599},
        {"", 1.805437, 0.940723},
        {"", 1.542545, -1.223398},
        untested,
        {"", 1.941156, -0.684092}},
       {4.194101, 6.135257, 7.651784, 8.322742, 9.078011, 9.419104, 9.425676, 9.446437}},
      {3,
       "LS",
       4,
       {{"1,  F2,F3", 3678.640904, 0.363593},
        {"2,  F2,F3", 2425.532326, 0.565963},
        {"2,  E4,E2", 671.353899, 9.288221},
        {"2,  V1,F1", 46.063434, -0.050589}},
       {{"", 4.372003, -0.017303},
        {"", 0.450914, -0.009958},
        {"", 0.513898, -0.014569},
        untested,
        {"", 0.015503, 0.004048},
        {"", 3.637772, -0.022851},
        {"", 1.100493, -0.017269},
        {"", 0.000652, -0.000787},
        untested,
        {"", 0.563493, -0.030991}},
       {4.372003, 8.009775, 8.828587, 9.428369, 9.996565, 10.569427, 11.055484, 11.106259}},
      {3,
       "GLS",
       4,
       {{"1,  E3,E1", 1.897499, -0.742299},
        {"2,  E4,E3", 1.150980, 0.429786},
        {"2,  V4,F4", 1.096257, -0.271890},
        {"2,  F4,F1", 1.079358, -0.447132}},
       {{"", 0.001301, 0.188348},
        {"", 0.177300, -0.504403},
        {"", 5.704057, 3.764375},
        untested,
        {"", 0.009518, -0.102951},
        {"", 0.051704, 0.500980},
        {"", 0.766197, 1.003365},
        {"", 0.308553, 0.586368},
        untested,
        {"", 1.178964, -0.539830}},
       {5.704057, 9.835509, 11.014473, 15.216333, 17.395141, 17.401713, 17.422474, 17.424332}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q " + c.method);
    auto section = [&](const char* data, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
             "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + c.method + ";\n/MODEL\n RM" +
             std::to_string(c.form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
    };
    write("x.zav", section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
    int bound = 0;
    for (const std::string& line : out) bound += line.find("CONSTRAINED AT LOWER BOUND") != std::string::npos;
    EXPECT_EQ(bound, c.bound);
    expect_univariate(out, c.candidates);
    const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
    std::vector<std::vector<double>> rows, steps;
    constraint_table(table_alone(out, heading), heading, rows, steps);
    expect_constraints(rows, c.released);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], c.steps[k]);
  }
}

// RM2Q and RM3Q of an RM analysis by LS and by GLS with SE=OBSERVED in one
// group, normal theory (f30's twelve cases, order V1, V3, V2, V4,
// CONVERGENCE=0.000001), at the bounded minimum: the function is quadratic
// in the free values, so the constraints' tests are the expected case's;
// the loadings' rows carry the residuals' second derivatives (a candidate
// whose conditional Hessian is negative prints 0: by GLS RM2Q's V3,F3
// -28.260601, V2,F2 and V4,F2 -0.959364, RM3Q's V2,F2 -12.045513, V4,F4
// -6.514389, F4,F2 -1.500878, F3,F1 -0.183035). Expected numbers:
// rm23q_observed_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfTheSecondAndThirdQFormsByLsAndGls) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> candidates, released;
    std::vector<double> steps;
  };
  const Case cases[] = {{2,
                         "LS",
                         {{"V4,F1", 10218.060244, 0.702734},
                          {"V2,F1", 8379.308746, 0.640958},
                          {"V3,F1", 2936.215066, 0.396074},
                          {"V1,F1", 2375.640772, 0.285401},
                          {"E4,E2", 7603.509538, 27.640351}},
                         {{"", 6.147469, -0.025339},
                          {"", 6.439390, -0.026915},
                          {"", 5.981570, -0.024954},
                          untested,
                          {"", 0.205452, 0.023186}},
                         {6.439390, 6.917041, 6.951070, 6.953414}},
                        {2,
                         "GLS",
                         {{"V3,F1", 13.658675, -3.998191},
                          {"V4,F1", 7.946692, 3.636984},
                          {"V2,F1", 5.141930, 2.322412},
                          {"V1,F1", 1.378388, -0.844281},
                          {"V2,F3", 0.153888, -0.869632},
                          {"V4,F3", 0.002593, 0.097549},
                          {"V3,F3", 0.0, 0.0},
                          {"V2,F2", 0.0, 0.0},
                          {"V4,F2", 0.0, 0.0}},
                         {{"", 1.208386, 1.105513},
                          {"", 4.194101, -1.799038},
                          {"", 2.553819, 1.923760},
                          untested,
                          {"", 0.201570, 0.312752}},
                         {4.194101, 4.535193, 4.541766, 4.562527}},
                        {3,
                         "LS",
                         {{"F2,F3", 2734.462206, 0.270271},
                          {"F3,F1", 2168.634503, 0.276443},
                          {"F4,F2", 1562.629872, 0.242478},
                          {"V4,F4", 1562.629872, 0.242478},
                          {"V1,F1", 1504.258770, 0.245837},
                          {"V2,F2", 818.092614, 0.180193},
                          {"V3,F3", 103.143880, -0.061375}},
                         {{"", 4.372003, -0.017303},
                          {"", 0.450914, -0.009958},
                          {"", 0.513898, -0.014569},
                          untested,
                          {"", 0.015503, 0.004048}},
                         {4.372003, 5.190815, 5.759011, 6.331873}},
                        {3,
                         "GLS",
                         {{"V3,F3", 2.257799, 1.929049},
                          {"V1,F1", 1.048849, -2.879474},
                          {"F2,F3", 0.000650, -0.010668},
                          {"V2,F2", 0.0, 0.0},
                          {"V4,F4", 0.0, 0.0},
                          {"F4,F2", 0.0, 0.0},
                          {"F3,F1", 0.0, 0.0}},
                         {{"", 0.001301, 0.188348},
                          {"", 0.177300, -0.504403},
                          {"", 5.704057, 3.764375},
                          untested,
                          {"", 0.009518, -0.102951}},
                         {5.704057, 9.835510, 9.842082, 9.862843}}};
  // GLS,ROBUST with SE=OBSERVED forms no robust statistics: its test is
  // the normal-theory one.
  std::vector<std::pair<const Case*, std::string>> runs;
  for (const Case& c : cases) {
    runs.emplace_back(&c, c.method);
    if (std::string(c.method) == "GLS") runs.emplace_back(&c, "GLS,ROBUST");
  }
  for (const auto& [at, method] : runs) {
    const Case& c = *at;
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q " + method);
    write("x.zav",
          "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
          " ANALYSIS=RM; METHOD=" +
              method + "; SE=OBSERVED;\n/MODEL\n RM" + std::to_string(c.form) +
              "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
    expect_univariate(out, c.candidates);
    const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
    std::vector<std::vector<double>> rows, steps;
    constraint_table(table_alone(out, heading), heading, rows, steps);
    expect_constraints(rows, c.released);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], c.steps[k]);
  }
}

// A robust test's table under `heading`: its univariate tests and the
// cumulative chi-squares of its forward steps.
struct RobustTable {
  const char* heading;
  std::vector<LmTest> tests;
  std::vector<double> steps;
};

void expect_robust_tables(const std::vector<std::string>& out, const std::vector<RobustTable>& tables) {
  for (const RobustTable& t : tables) {
    SCOPED_TRACE(t.heading);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, t.heading, rows, steps);
    expect_constraints(rows, t.tests);
    ASSERT_EQ(steps.size(), t.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], t.steps[k]);
  }
}

// RM3Q of an RM analysis by ML,ROBUST with the expected information
// (f30's twelve cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001) at
// its bounded minimum, T 46.173795, E3's and E4's variances on their bound
// 0: the bound variances as the normal-theory test treats them, the
// released constraints' robust tests with them free, the test with the
// significant candidates held by unit rows with them fixed; (E1,E1)=0 (its
// row over E1's variance alone, on its bound) left out of the held test.
// Expected numbers: rm3q_robust_bounded_reference.py (beside this file):
// rm_q_chain_reference.py's bounded fit, q_letter_more_reference.py's
// robust_q there with rm_q_robust_reference.py's middle matrix.
TEST_F(Zavcalc, TheRobustLmTestOfTheThirdQFormOfAnRmAnalysisAtItsBound) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("x.zav",
        "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
        " ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM3Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;"
        " CONVERGENCE=0.000001;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  expect_printed(printed_value(out, "  CHI-SQUARE ="), 46.173795);
  // The normal-theory candidates with the bound variances fixed.
  expect_univariate(out, {{"V1,F1", 61.077348, 1.369558}, {"E2,E1", 5.622912, 2.597636}});
  const LmTest untested{"", kNone, 0.0};
  const std::vector<RobustTable> tables = {
      {"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
       {{"", 24.738064, -7.822034},
        {"", 11.816805, 29.136472},
        {"", 4.365271, 23.743561},
        untested,
        {"", 10.254735, 3.116569}},
       {24.738064, 27.724945, 31.084779, 31.727316}},
      // The constraints, then the held E2,E1 V1,F1 V3,F3 F2,F3.
      {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
       {{"", 24.736640, -7.780855},
        {"", 8.086866, 18.350731},
        {"", 1.066039, 9.332414},
        untested,
        untested,
        {"", 1.645966, 0.760392},
        {"", 16.525045, 0.370547},
        {"", 5.048139, -0.279813},
        {"", 7.192068, 0.769157}},
       {24.736640, 31.346258, 48.342860, 66.225968, 68.231102, 69.393179}}};
  expect_robust_tables(out, tables);
}

// RM3Q of an RM analysis by ML with SE=OBSERVED, normal theory (f30's
// twelve cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001) at its
// bounded minimum, T 46.173795, E3's and E4's variances on their bound 0:
// the information the Hessian of the fit function over every free
// parameter, the bound variances among them (the numerical Hessian of the
// analytic gradient takes them as any other); the candidates tested with
// them fixed, the released constraints with them free, as with the
// expected information. There the Hessian is not the information's
// positive form: the constraints' variances but the first's are negative
// (CONSTR 2 -0.0926, 3 -0.078, 5 -0.643; not tested). Expected numbers:
// rm3q_observed_bounded_reference.py (beside this file):
// rm_q_chain_reference.py's bounded fit, rm_q_exact_hessian_reference.py's
// closed-form Hessian there.
TEST_F(Zavcalc, TheObservedLmTestOfTheThirdQFormOfAnRmAnalysisAtItsBound) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("x.zav",
        "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat'; "
        "SE=OBSERVED;\n"
        " ANALYSIS=RM; METHOD=ML;\n/MODEL\n RM3Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;"
        " CONVERGENCE=0.000001;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  const LmTest untested{"", kNone, 0.0};
  expect_rm_q_run(out, 46.173795,
                  {{"E4,E3", 27.883335, 42.588924},
                   {"V1,F1", 9.923880, 0.222527},
                   {"V3,F3", 4.692188, -0.260083},
                   {"E3,E2", 4.417502, -4.882175},
                   {"E2,E1", 3.672613, 1.696650},
                   {"F2,F3", 2.247853, 0.240397},
                   {"E3,E1", 1.340075, -0.664994},
                   {"V2,F2", 0.334113, 0.057760},
                   {"E4,E2", 0.323088, 2.138532},
                   {"F3,F1", 0.229025, -0.066359},
                   {"V4,F4", 0.065079, -0.029332},
                   {"F4,F2", 0.063867, 0.034531},
                   {"E4,E1", 0.053486, 0.269366}},
                  {{"", 11.943631, -3.772500}, untested, untested, untested, untested}, {11.943631});
  // The simultaneous process: E4,E3, E3,E2, V1,F1.
  const struct {
    const char* label;
    double chi;
  } steps[] = {{"E4,E3", 27.883335}, {"E3,E2", 174.334864}, {"V1,F1", 261.314487}};
  int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
  ASSERT_GE(at, 0);
  std::size_t taken = 0;
  for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
    char label[16];
    double step = 0.0, chi = 0.0;
    if (std::sscanf(out[k].c_str(), " %lf %15s %lf", &step, label, &chi) == 3 &&
        step == static_cast<double>(taken + 1)) {
      ASSERT_LT(taken, std::size(steps));
      EXPECT_EQ(std::string(label), steps[taken].label);
      expect_printed(chi, steps[taken].chi);
      ++taken;
    }
  }
  EXPECT_EQ(taken, std::size(steps));
}

// RM1Q, RM2Q and RM3Q of an RM analysis by ML,ROBUST with SE=OBSERVED
// (f30's twelve cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001):
// the bread the Hessian of the fit function, the middle the gradient's own
// derivative in the raw moments and the means (its mean rows with the mean
// residuals' part, as the estimation's robust statistics take it with the
// observed information; without it RM1Q's CONSTR 1 would be 2.435858);
// the candidates of significant normal-theory test on the Hessian held by
// unit rows, (E1,E1)=0 left out of the held test as with the expected
// information. RM2Q is the first form's model along the order, its
// factors RM1Q's increments (T 40.053325 both): its constraints' tests
// are RM1Q's intercept ties' and (E1,E1)=0's, its held test holds E3,E1
// E4,E3 V2,F1 V4,F1. There E1's variance stays on its bound in the plain
// sweep as RM1Q's does (the constraint's rest of E1's step, 0 but for
// rounding, +5.6e-17, had let the constraint in with E1 pivoted, and the
// held test kept (E1,E1)=0: 1.064, steps 8.882 30.495 78.582 ...
// 2069.531). RM3Q at its bounded minimum, T 46.173795, E3's and E4's
// variances on their bound 0, the bound variances as its normal-theory
// test takes them (the Hessian over every parameter): the released
// constraints with them free, the held test (E3,E2 E4,E3 V1,F1 V3,F3)
// with them fixed. Expected numbers: rm_q_robust_observed_reference.py
// (beside this file; RM1Q's and RM2Q's): q_letter_reference.py's fit,
// rm_q_exact_hessian_reference.py's closed-form Hessian, the steps by
// rm_q_robust_reference.py's rule; rm3q_robust_observed_bounded_reference.py
// (RM3Q's): rm_q_chain_reference.py's bounded fit, the same Hessian and
// middle there.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheQFormsOfAnRmAnalysis) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  const LmTest untested{"", kNone, 0.0};
  const std::vector<LmTest> rm1q = {{"", 3.663122, -2.968129}, {"", 4.639350, -4.724756},
                                    {"", 4.030226, -5.871345}, untested,
                                    {"", 0.017095, -0.121900}, {"", 8.519420, -4.709577},
                                    {"", 0.011510, -0.085956}, {"", 4.639350, -4.724756},
                                    {"", 1.956043, -1.849974}, {"", 4.030226, -5.871345},
                                    {"", 1.064029, 0.972681}};
  const std::vector<LmTest> rm2q = {{"", 3.663122, -2.968129},
                                    {"", 4.639350, -4.724756},
                                    {"", 4.030226, -5.871345},
                                    untested,
                                    {"", 1.064029, 0.972681}};
  // The held tests: the constraints ((E1,E1)=0, the last, not tested),
  // then the carried candidates.
  auto held = [&](std::vector<LmTest> constraints, std::initializer_list<LmTest> carried) {
    constraints.back() = untested;
    constraints.insert(constraints.end(), carried);
    return constraints;
  };
  const struct {
    int form;
    double T;
    std::vector<LmTest> released, held;
    std::vector<double> released_steps, held_steps;
  } cases[] = {
      {1,
       40.053325,
       rm1q,
       // E3,E1 E4,E3 V2,F2 V4,F4.
       held(rm1q, {{"", 8.881522, -5.322364},
                   {"", 1.956043, 1.849974},
                   {"", 10.652291, 0.620590},
                   {"", 3.344025, 0.229742}}),
       {8.519420, 52.121140, 110.804874, 263.816878, 315.598281, 1916.937449, 1933.251371},
       {10.652291, 34.120158, 100.093296, 338.177652, 407.770895, 1582.474288, 2010.599809, 2028.515645}},
      {2,
       40.053325,
       rm2q,
       // E3,E1 E4,E3 V2,F1 V4,F1.
       held(rm2q, {{"", 8.881522, -5.322364},
                   {"", 1.956043, 1.849974},
                   {"", 8.590441, 0.544175},
                   {"", 3.292078, 0.253899}}),
       {4.639350, 41.632815, 1466.246754, 1468.806878},
       {8.881522, 28.105664, 121.996139, 1553.326453, 1613.818048, 1627.843277, 1639.918105}},
      {3,
       46.173795,
       {{"", 885.643992, -279.738351},
        {"", 3.307875, -2.234015},
        {"", 6.493259, 2.867791},
        untested,
        {"", 9.401545, 0.660335}},
       // The constraints with the bound variances fixed, then E3,E2 E4,E3
       // V1,F1 V3,F3.
       {{"", 652.501454, -205.242873},
        {"", 10.475290, 23.770547},
        {"", 1.118868, 9.794887},
        {"", 6.235301, 23.502034},
        untested,
        {"", 9.811275, -10.843315},
        {"", 4.697651, 7.175179},
        {"", 29.382635, 0.658857},
        {"", 5.843438, -0.323895}},
       {885.643992, 913.733537, 1112.050241, 1115.290363},
       {652.501454, 780.152917, 1205.905972, 1388.830017, 1814.707172, 1982.389960, 2010.266759,
        2010.322636}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q");
    write("x.zav",
          "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat'; "
          "SE=OBSERVED;\n ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM" +
              std::to_string(c.form) +
              "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), c.T);
    expect_robust_tables(
        out, {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, c.released_steps},
              {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps}});
  }
}

// RM1Q, RM2Q and RM3Q of an RM analysis by LS,ROBUST with SE=OBSERVED in one
// group (f30's twelve cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001;
// RM2Q at its bounded minimum, the increments F2, F3 and F4 on their bound
// 0, RM3Q at its own, E3's variance on its bound 0: the released constraints
// tested with it free, the held test with it fixed, its row and (E1,E1)=0's
// left out): the bread the Hessian of the LS function of the raw moments and
// the means, the middle matrix the expected case's (the LS gradient is
// linear in the moments: its derivative in them does not move with the
// residuals). Over the free values the Hessian is the expected information,
// so the released constraints' robust tests and steps are those of LS,ROBUST
// (TheRobustLmTestOfRm1qByLeastSquaresTakesTheRawMomentsGamma,
// TheRobustLmTestOfTheSecondAndThirdQFormsByLsAndGls); the held test carries
// the candidates of significant normal-theory test on the Hessian, whose
// loadings' rows take the residuals' part: of RM1Q's sixteen constraints and
// held errors' covariances none is above the run's threshold of the largest
// variance (the largest 9.4e-05 under 1.8e-04), of RM2Q's only E4,E3
// (1.1e-04 over 9e-05), of RM3Q's CONSTR 1, E2,E1 and E4,E1 (2.1e-04,
// 9.7e-05 and 1.1e-04; CONSTR 2, E4,E2 and E4,E3 5.2e-05, 2.0e-05 and
// 7.7e-05 not). RM3Q's held steps from the fourth on stand on variance
// ratios near 1e-4, which magnify the rounding of the run's Hessian by
// differences: it prints 64011.746 64064.555 96689.097 where the
// complex-step Hessian gives 64011.744143 64064.552942 96689.096265 and the
// closed-form one (the script run with `closed`) 64011.744142 64064.552941
// 96689.096262, 3e-8 of the chi-square and within the printed digits'
// tolerance; its first three held steps, its univariate tests and its
// released constraints agree to the printed digits. GLS,ROBUST with
// SE=OBSERVED forms no robust statistics (the run notes the robust option is
// not available): RM1Q's test is GLS's with SE=OBSERVED, normal theory.
// Expected numbers: rm_q_ls_robust_observed_reference.py (beside this file),
// GLS's rm1q_observed_ls_gls_reference.py.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheQFormsByLeastSquares) {
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;
    std::vector<double> held_steps;
  };
  const std::vector<LmTest> rm1q_released = {{"", 31.774261, -0.130968}, {"", 32.473716, -0.135731},
                                             {"", 45.680219, -0.190566}, untested,
                                             {"", 36.773174, -0.157318}, {"", 43.883289, -0.190981},
                                             {"", 15.295760, -0.121502}, {"", 32.473716, -0.135731},
                                             {"", 14.582842, -0.106057}, {"", 45.680219, -0.190566},
                                             {"", 0.762592, 0.086061}};
  std::vector<LmTest> rm1q_held(16, untested);
  rm1q_held.insert(rm1q_held.end(), {{"", 7.845271, 0.001150},    // V1,F1
                                     {"", 12.956755, 0.001045},   // V2,F2
                                     {"", 6.772939, 0.001041},    // V3,F3
                                     {"", 9.889321, 0.000709}});  // V4,F4
  std::vector<LmTest> rm2q_held(10, untested);
  rm2q_held.insert(rm2q_held.end(), {{"", 9.969420, 0.065479},    // E4,E3
                                     {"", 5.673649, 0.000682},    // V1,F1
                                     {"", 12.679143, 0.000970},   // V2,F1
                                     {"", 6.353645, 0.000857},    // V3,F1
                                     {"", 9.977392, 0.000686}});  // V4,F1
  const std::vector<LmTest> rm3q_held = {{"", 32.680963, -0.130423},
                                         untested,
                                         untested,
                                         untested,
                                         untested,
                                         {"", 10.522085, 0.109693},  // E2,E1
                                         {"", 14.576368, 0.123610},  // E4,E1
                                         untested,                   // E4,E2
                                         untested,                   // E4,E3
                                         {"", 6.648845, 0.001087},   // V1,F1
                                         {"", 8.882107, 0.001132},   // F3,F1
                                         {"", 6.470533, 0.001425},   // V2,F2
                                         {"", 1.269961, -0.000756},  // V3,F3
                                         {"", 6.288955, 0.000976},   // V4,F4
                                         {"", 11.370132, 0.001124},  // F2,F3
                                         {"", 6.288955, 0.000976}};  // F4,F2
  const Case cases[] = {{1,
                         rm1q_released,
                         {45.680219, 50.817422, 51.047553, 51.757251, 57.686310, 75.963741, 76.171165},
                         rm1q_held,
                         {12.956755, 13.370094, 13.714070, 14.802206}},
                        {2,
                         {{"", 31.774261, -0.130968},
                          {"", 32.473716, -0.135731},
                          {"", 45.680219, -0.190566},
                          untested,
                          {"", 0.762592, 0.086061}},
                         {45.680219, 47.189978, 47.570818, 54.975088},
                         rm2q_held,
                         {12.679143, 15.175040, 45.258024, 76.386865, 2506.416092}},
                        {3,
                         {{"", 32.925772, -0.130310},
                          {"", 4.833490, -0.106745},
                          {"", 8.315896, -0.235759},
                          untested,
                          {"", 0.103997, 0.027154}},
                         {32.925772, 37.612907, 38.731641, 67.070149},
                         rm3q_held,
                         {32.680963, 90.560343, 61286.932116, 64011.744143, 64064.552942, 96689.096265}}};
  auto job = [](int form, const char* method) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
           " ANALYSIS=RM; METHOD=" +
           std::string(method) + "; SE=OBSERVED;\n/MODEL\n RM" + std::to_string(form) +
           "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    write("x.zav", job(c.form, "LS,ROBUST"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const int held_at = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GT(held_at, 0);
    expect_robust_tables(
        std::vector<std::string>(out.begin(), out.begin() + held_at),
        {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, c.released_steps}});
    expect_robust_tables(out, {{"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps}});
  }
  // GLS,ROBUST: the normal-theory test with the Hessian, its constraints'
  // tests and steps those of GLS with SE=OBSERVED (checked in
  // TheObservedLmTestOfRm1qByLeastSquaresTakesTheHessian).
  const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  write("x.zav", job(1, "GLS"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  std::vector<std::vector<double>> expected_rows, expected_steps, rows, steps;
  constraint_table(lines("x.out"), heading, expected_rows, expected_steps);
  write("x.zav", job(1, "GLS,ROBUST"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_LT(find_prefix(out, "  ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  expect_univariate(out, {{"E3,E1", 4.668615, -1.427761},
                          {"V1,F1", 1.378388, -0.844281},
                          {"V4,F4", 1.109266, 0.892442},
                          {"V2,F2", 0.604719, 0.565956},
                          {"V3,F3", 0.0, 0.0}});
  constraint_table(out, heading, rows, steps);
  ASSERT_EQ(expected_rows.size(), 11u);
  EXPECT_EQ(rows, expected_rows);
  EXPECT_EQ(steps, expected_steps);
}

// The job of RM3Q in an RM analysis of two groups that share nothing by
// `method` (f30's twelve cases, the order V1, V3, V2, V4, and F25's
// twelve, the order V3, V2, V1, V4, CONVERGENCE=0.000001).
std::string rm3q_groups_job(Zavcalc& z, const std::string& method) {
  z.write("f30.dat",
          "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
          "8 10 6 6\n5 7 4 5\n");
  z.write("f25.dat", kF25Cases);
  auto group = [&](const char* data, bool last) {
    return "/TITLE\n rm3q\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" +
           std::string(last ? "" : " GROUPS=2;") + "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method +
           ";\n/MODEL\n RM3Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  return group("f30.dat", false) + group("f25.dat", true);
}

// The simultaneous process's steps of a run of several groups: each step's
// label (group and parameter) and cumulative chi-square.
void expect_group_steps(const std::vector<std::string>& out,
                        const std::vector<std::pair<std::string, double>>& want) {
  const int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
  ASSERT_GE(at, 0);
  std::vector<std::pair<std::string, double>> got;
  for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
    int step = 0, group = 0;
    char label[16];
    double chi = 0.0;
    if (std::sscanf(out[k].c_str(), " %d %d, %15s %lf", &step, &group, label, &chi) == 4 &&
        step == static_cast<int>(got.size()) + 1)
      got.emplace_back(std::to_string(group) + "," + label, chi);
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].first, want[k].first);
    expect_printed(got[k].second, want[k].second);
  }
}

// RM3Q of an RM analysis of two groups by ML with the expected
// information, normal theory: each group at its own bounded minimum (f30's
// T 46.173795 with E3's and E4's variances on their bound 0, F25's
// 38.048004 with all three free errors' on it, E1, E2 and E4, its E3's
// held by the generated constraint), its candidates tested with its bound
// variances fixed, its released constraints with them free, the second
// group's numbered after the first's, the forward steps over both.
// Expected numbers: rm3q_groups_bounded_reference.py (beside this file):
// rm_q_chain_reference.py's bounded fit of each group, q_letter_reference.py's
// information and score there, the steps over both groups side by side.
TEST_F(Zavcalc, TheLmTestOfTheThirdQFormOfAnRmAnalysisOfTwoGroupsAtEachBound) {
  write("x.zav", rm3q_groups_job(*this, "ML"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_GE(find_prefix(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
  const LmTest untested{"", kNone, 0.0};
  expect_rm_q_run(
      out, 84.221799,
      {{"1,  V1,F1", 61.077348, 1.369558},
       {"2,  F2,F3", 13.639857, 1.233694},
       {"2,  V3,F3", 9.032089, 0.557954},
       {"2,  V1,F1", 6.758600, -0.318716},
       {"1,  V3,F3", 6.751913, -0.374251},
       {"2,  E3,E2", 6.260015, 1.764702},
       {"1,  E2,E1", 5.622912, 2.597636},
       {"2,  F4,F1", 4.180041, 0.394161},
       {"2,  V2,F2", 3.377933, 0.259499},
       {"2,  E4,E3", 2.525576, 1.849475},
       {"2,  E3,E1", 2.389112, -1.208925},
       {"2,  E4,E2", 1.214611, 1.325612},
       {"2,  V4,F4", 1.009358, 0.149934},
       {"2,  F1,F2", 0.887586, -0.202420},
       {"2,  E4,E1", 0.131301, 0.394318},
       {"2,  E2,E1", 0.012913, 0.084535}},
      {{"", 81.692085, -25.830567},
       {"", 1.728143, 4.261050},
       {"", 0.669236, 3.640107},
       untested,
       {"", 21.950702, 6.671151},
       {"", 35.897957, -11.920677},
       {"", 0.119666, 0.962077},
       {"", 2.067790, 4.519872},
       untested,
       {"", 0.190927, 0.482909}},
      {81.692085, 117.590042, 128.347537, 131.411361, 132.905560, 133.684031, 134.678780, 135.562738});
  expect_group_steps(out, {{"1,V1,F1", 61.077348},
                           {"2,F2,F3", 74.717205},
                           {"2,V3,F3", 111.734265},
                           {"2,V1,F1", 117.505544},
                           {"1,E2,E1", 123.128456},
                           {"1,F2,F3", 128.219895}});
}

// RM3Q of an RM analysis of two groups by ML,ROBUST, each group at its own
// bounded minimum (as the normal-theory tests above): the released
// constraints' robust tests with the bound variances free; the held test
// with the significant candidates of both groups held by unit rows over
// the parameters off their bounds. Every error variance at 0 is on its
// bound, the order's first too, whose gradient points inward and whose
// generated (E,E)=0 stops it: so each group's (E,E)=0, a row over a
// variance on its bound alone, is not tested, as in the group's run alone
// (with the expected information the second group's was tested,
// 0.465260, when the step's hold of the first group's E1 counted its E3
// as moved off its bound). V block diagonal, a row tested when V_jj
// passes t d_max over both groups' rows, t = min(0.01, TOL/2 JLPGB nc) (of
// the held test 0.000228: with the expected information the first group's
// CONSTR 2 and 3, of V_jj / d_max 0.0002 and 0.000102, tested in its run
// alone, are not here; with SE=OBSERVED CONSTR 6's 0.000227964, the run's
// within 3e-8 of it, is not, CONSTR 1's 0.000228842 is). With the expected
// information the candidates held are the first group's E2,E1 V1,F1 V3,F3
// F2,F3 and the second's E3,E2 V3,F3 F2,F3 V1,F1 F4,F1; with SE=OBSERVED
// each group's bread its Hessian, the middle the gradient's own derivative
// with the mean residuals' part, the candidates held those of significant
// test on the Hessian, the first group's E3,E2 E4,E3 V1,F1 V3,F3, the
// second's E3,E1 E4,E2 E4,E3 F2,F3 V1,F1. Expected numbers:
// rm3q_groups_robust_reference.py (beside this file; the bound variances
// by its own fit's values, rm3q_groups_bounded_reference.py's fits,
// q_letter_reference.py's information and rm_q_robust_reference.py's
// middle matrix of each group) and rm3q_groups_robust_observed_reference.py
// (its fits, rm3q_groups_observed_reference.py's closed-form Hessian and
// rm_q_robust_observed_reference.py's observed middle of each group).
TEST_F(Zavcalc, TheRobustLmTestOfTheThirdQFormOfAnRmAnalysisOfTwoGroupsAtEachBound) {
  const LmTest untested{"", kNone, 0.0};
  const struct {
    const char* method;
    std::vector<LmTest> univariate;
    std::vector<RobustTable> tables;
  } cases[] = {
      {"ML,ROBUST",
       {{"1,  V1,F1", 61.077348, 1.369558}, {"2,  E3,E2", 6.260015, 1.764702}},
       {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
         {{"", 24.738064, -7.822034},
          {"", 11.816805, 29.136472},
          {"", 4.365271, 23.743561},
          untested,
          {"", 10.254735, 3.116569},
          {"", 22.930395, -7.614523},
          {"", 0.606165, 4.873364},
          {"", 23.941171, 52.331735},
          untested,
          {"", 0.474934, 1.201242}},
         {24.738064, 48.679236, 54.621252, 57.608132, 60.967966, 63.050600, 63.693137, 63.869363}},
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
         {{"", 24.736640, -7.780855},
          untested,
          untested,
          untested,
          untested,
          {"", 23.920599, -7.791957},
          {"", 1.724871, 7.751616},
          untested,
          untested,
          untested,
          {"", 1.645966, 0.760392},
          {"", 16.525045, 0.370547},
          {"", 5.048139, -0.279813},
          {"", 7.192068, 0.769157},
          {"", 10.195276, 2.874054},
          {"", 11.123989, 0.687180},
          {"", 13.058593, 1.181120},
          {"", 8.006268, -0.377552},
          {"", 7.349983, 0.693073}},
         {24.736640, 48.657239, 51.502403, 64.365553, 97.775282, 102.613460, 104.796874, 111.655325,
          114.544643, 117.621745, 119.283442}}}},
      {"ML,ROBUST; SE=OBSERVED",
       {{"1,  E4,E3", 27.883335, 42.588924}, {"1,  V1,F1", 9.923880, 0.222527}},
       {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
         {{"", 885.643992, -279.738351},
          {"", 3.307875, -2.234015},
          {"", 6.493259, 2.867791},
          untested,
          {"", 9.401545, 0.660335},
          {"", 393.557608, -131.355586},
          {"", 1.480339, 3.307624},
          {"", 10.779866, 20.906521},
          untested,
          {"", 0.488401, 0.470980}},
         {885.643992, 1279.201600, 1820.027518, 1848.117063, 2046.433767, 2074.478456, 2100.002259,
          2103.242381}},
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
         {{"", 652.501454, -205.242873},
          {"", 10.475290, 23.770547},
          untested,
          untested,
          untested,
          untested,
          {"", 1.637680, 7.359777},
          {"", 15.585060, 25.167580},
          {"", 2.837528, 8.927958},
          untested,
          {"", 9.811275, -10.843315},
          {"", 4.697651, 7.175179},
          {"", 29.382635, 0.658857},
          {"", 5.843438, -0.323895},
          {"", 6.007212, -3.039735},
          {"", 11.905455, 12.993470},
          {"", 7.165903, 5.247577},
          {"", 33.076197, 2.991667},
          {"", 10.164723, -0.479339}},
         {652.501454, 769.068881, 1155.942606, 1462.235826, 1551.258974, 1584.335171, 1671.724707,
          1768.195284, 1825.040344, 1845.523288, 1956.792249, 2021.148119, 2263.307214, 2267.725969}}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm3q_groups_job(*this, c.method));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), 84.221799);
    // The active set: of the first group E1, E3 and E4 on their bound, of
    // the second all four.
    auto on_bound = [&](const std::string& e) {
      const std::string code = "    " + e + "          CONSTRAINED AT LOWER BOUND";
      return std::count_if(out.begin(), out.end(),
                           [&](const std::string& l) { return l.rfind(code, 0) == 0; });
    };
    EXPECT_EQ(on_bound("E1,E1"), 2);
    EXPECT_EQ(on_bound("E2,E2"), 1);
    EXPECT_EQ(on_bound("E3,E3"), 2);
    EXPECT_EQ(on_bound("E4,E4"), 2);
    expect_univariate(out, c.univariate);
    expect_robust_tables(out, c.tables);
  }
}

// RM3Q of an RM analysis of two groups by ML with SE=OBSERVED, normal
// theory, each group at its own bounded minimum (as the test with the
// expected information above): the information each group's Hessian of
// the fit function over every free parameter, the bound variances among
// them, the candidates tested with them fixed, the released constraints
// with them free. The Hessian at the bound is not the information's
// positive form: of the constraints' variances the first group's second,
// third and fifth are negative (as in its run alone), the second group's
// third (-0.0376; not tested), and the second group's E3,E2 has conditional
// variance -0.105478 (chi-square 0). Expected numbers:
// rm3q_groups_observed_reference.py (beside this file):
// rm3q_groups_bounded_reference.py's fits, rm_q_exact_hessian_reference.py's
// closed-form Hessian of each group.
TEST_F(Zavcalc, TheObservedLmTestOfTheThirdQFormOfAnRmAnalysisOfTwoGroupsAtEachBound) {
  write("x.zav", rm3q_groups_job(*this, "ML; SE=OBSERVED"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  const LmTest untested{"", kNone, 0.0};
  expect_rm_q_run(out, 84.221799,
                  {{"1,  E4,E3", 27.883335, 42.588924},
                   {"1,  V1,F1", 9.923880, 0.222527},
                   {"2,  E4,E2", 6.443513, 7.032373},
                   {"2,  V1,F1", 5.568398, -0.262590},
                   {"1,  V3,F3", 4.692188, -0.260083},
                   {"2,  E3,E1", 4.663108, -2.359599},
                   {"2,  E4,E3", 4.464544, 3.269377},
                   {"1,  E3,E2", 4.417502, -4.882175},
                   {"2,  F2,F3", 4.344627, 0.392962},
                   {"2,  F4,F1", 2.438896, 0.229978},
                   {"2,  V3,F3", 2.342679, 0.144718},
                   {"2,  V2,F2", 1.104631, 0.084860},
                   {"2,  V4,F4", 0.513246, 0.076240},
                   {"2,  E4,E1", 0.297776, 0.894269},
                   {"2,  F1,F2", 0.289402, -0.066000},
                   {"2,  E2,E1", 0.027423, 0.179531},
                   {"2,  E3,E2", 0.0, 0.0}},
                  {{"", 11.943631, -3.772500},
                   untested,
                   untested,
                   untested,
                   untested,
                   {"", 7.461610, -2.490421},
                   {"", 2.491449, 5.566816},
                   untested,
                   untested,
                   {"", 0.749291, 0.722565}},
                  {11.943631, 19.405241, 25.627408});
  expect_group_steps(
      out,
      {{"1,E4,E3", 27.883335}, {"1,E3,E2", 174.334864}, {"1,V1,F1", 261.314487}, {"2,E4,E2", 267.758001}});
}

// RM1Q and RM2Q of an RM analysis of two groups that share nothing, by
// ML,ROBUST with the expected information (f30's twelve cases, the order
// V1, V3, V2, V4, and F25's twelve, the order V3, V2, V1, V4,
// CONVERGENCE=0.000001, T 73.522289): each group's middle matrix from its
// own raw moments' and means' Gamma, its constraints' robust tests and its
// carried candidates its own (the first group's as the one-group run's),
// the second group's constraints numbered after the first's, then the
// first group's carried rows, then the second's; the forward steps over
// both. The (E,E)=0 row of a group whose error's variance the first sweep
// leaves on its bound is not tested in the held test: the first group's
// E1 and the second group's E3, in both forms, as the one-group runs
// leave theirs out. Expected numbers:
// rm_q_robust_groups_reference.py (beside this file): rm_q_robust_
// reference.py's robust test of each group, the groups side by side.
TEST_F(Zavcalc, TheRobustLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysisOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  auto job = [](int form) {
    auto section = [&](const char* data, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
             "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM" + std::to_string(form) +
             "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
    };
    return section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true);
  };
  const LmTest u{"", kNone, 0.0};
  // Each group's intercept ties, then its own constraints, (E,E)=0 last.
  const LmTest c1{"", 0.824970, -0.668451}, c2{"", 1.798993, -1.832111}, c3{"", 2.437025, -3.550326},
      e1{"", 0.782280, 0.715121}, d1{"", 0.562432, -0.656140}, d2{"", 0.644882, -1.086354},
      d3{"", 3.720744, -3.055237}, e3{"", 4.287881, -2.616249};
  const std::vector<LmTest> rm1q_first = {c1,
                                          c2,
                                          c3,
                                          u,
                                          {"", 0.015622, -0.111395},
                                          {"", 2.092402, -1.156690},
                                          {"", 0.007442, -0.055575},
                                          c2,
                                          {"", 1.944695, -1.839242},
                                          c3},
                            rm1q_second = {d1,
                                           d2,
                                           d3,
                                           u,
                                           {"", 2.931600, -1.174460},
                                           {"", 0.077089, 0.172935},
                                           {"", 0.378385, -0.703896},
                                           d2,
                                           {"", 3.865057, -3.482113},
                                           d3};
  auto join = [](std::vector<std::vector<LmTest>> parts) {
    std::vector<LmTest> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    int form;
    std::vector<RobustTable> tables;
  };
  const Case cases[] = {
      {1,
       {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
         join({rm1q_first, {e1}, rm1q_second, {e3}}),
         {4.287881, 9.978602, 17.202436, 36.240824, 49.277596, 85.082444, 110.842668, 113.279693, 132.273079,
          161.228908, 171.897060, 174.908628, 175.274883, 179.148453}},
        // Carried: 1,V1,F1 1,V2,F2 1,V4,F4 2,V2,F2 2,V4,F4.
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
         join({rm1q_first,
               {u},
               rm1q_second,
               {u,
                {"", 0.986686, 0.061375},
                {"", 4.346443, 0.253219},
                {"", 2.935355, 0.201665},
                {"", 2.381315, 0.130351},
                {"", 17.849267, 0.964483}}}),
         {17.849267, 27.884521, 49.480208, 79.901907, 84.248350, 103.716465, 135.486262, 145.762633,
          148.298727, 173.802767, 176.703394, 176.959982, 179.108012, 179.148453}}}},
      {2,
       {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
         {c1, c2, c3, u, e1, d1, d2, d3, u, e3},
         {4.287881, 7.231077, 10.942095, 67.861393, 70.298418, 89.291804, 118.247634, 118.253467}},
        // Carried: 1,V1,F1 1,V2,F1 1,V4,F1 2,V2,F3 2,V4,F2 2,V4,F3.
        {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
         {c1,
          c2,
          c3,
          u,
          u,
          d1,
          d2,
          d3,
          u,
          u,
          {"", 0.986686, 0.061375},
          {"", 3.572576, 0.226310},
          {"", 2.598871, 0.200436},
          {"", 2.125641, 0.124191},
          {"", 10.648587, 2.356167},
          {"", 13.859487, 0.999127}},
         {13.859487, 23.803833, 27.930804, 35.379410, 82.374388, 91.060592, 94.633168, 121.777017, 143.377428,
          156.214050, 156.237468, 156.308002}}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q");
    write("x.zav", job(c.form));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), 73.522289);
    expect_robust_tables(out, c.tables);
  }
}

// RM1Q of an RM analysis of two groups that share nothing, by ML,ROBUST
// with SE=OBSERVED (f30's twelve cases, the order V1, V3, V2, V4, and
// F25's twelve, the order V3, V2, V1, V4, CONVERGENCE=0.000001, T
// 73.522289): each group's bread the Hessian of its fit function, its
// middle the gradient's own derivative in its raw moments and means (the
// mean rows with the mean residuals' part), the first group's tests as the
// one-group run's (TheRobustObservedLmTestOfTheFirstQFormOfAnRmAnalysis);
// the second group's constraints numbered after the first's, then the
// first group's carried rows (E3,E1 E4,E3 V2,F2 V4,F4), then the second's
// (E3,E2 V4,F4), each group's (E,E)=0 not tested in the held test; the
// forward steps over both run far into the ill-conditioned part (the
// smallest tolerance ratio 0.0036, above 1e-4), as the reference's.
// Expected numbers: rm_q_robust_observed_groups_reference.py (beside this
// file): rm_q_robust_observed_reference.py's bread and middle of each
// group, the groups side by side.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheFirstQFormOfAnRmAnalysisOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  auto section = [](const char* data, const char* groups, bool last) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
           "\n DATA='" + data +
           "'; SE=OBSERVED;\n ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM1Q V1 TO V4;\n" +
           (last ? "/LMTEST\n SET=PEE;\n" : "") + "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  write("x.zav", section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  expect_printed(printed_value(out, "  CHI-SQUARE ="), 73.522289);
  // The normal-theory candidates on each group's Hessian.
  expect_univariate(out, {{"2,  V4,F4", 73.635014, 3.978858},
                          {"2,  E3,E2", 9.311387, 3.165098},
                          {"1,  V4,F4", 6.182295, 0.424737}});
  const LmTest u{"", kNone, 0.0};
  const LmTest c2{"", 4.639350, -4.724756}, c3{"", 4.030226, -5.871345}, d2{"", 0.422171, -0.711180},
      d3{"", 4.980271, -4.089480};
  const std::vector<LmTest> first = {{"", 3.663122, -2.968129},
                                     c2,
                                     c3,
                                     u,
                                     {"", 0.017095, -0.121900},
                                     {"", 8.519420, -4.709577},
                                     {"", 0.011510, -0.085956},
                                     c2,
                                     {"", 1.956043, -1.849974},
                                     c3},
                            second = {{"", 2.256089, -2.631979},
                                      d2,
                                      d3,
                                      u,
                                      {"", 9.247221, -3.704629},
                                      {"", 0.213397, 0.478716},
                                      {"", 1.426879, -2.654372},
                                      d2,
                                      {"", 1.816555, -1.636573},
                                      d3};
  std::vector<LmTest> released = first, held = first;
  released.push_back({"", 1.064029, 0.972681});
  released.insert(released.end(), second.begin(), second.end());
  released.push_back({"", 7.585082, -4.628035});
  held.push_back(u);
  held.insert(held.end(), second.begin(), second.end());
  held.insert(held.end(), {u,
                           {"", 8.881522, -5.322364},
                           {"", 1.956043, 1.849974},
                           {"", 10.652291, 0.620590},
                           {"", 3.344025, 0.229742},
                           {"", 11.676501, 3.969041},
                           {"", 17.407340, 0.940603}});
  expect_robust_tables(
      out, {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
             released,
             {9.247221, 17.766640, 61.368360, 120.052095, 273.064099, 324.845501, 1926.184670, 1942.498591,
              1949.591130, 2043.461492, 3280.793877, 3398.563264, 3473.525475, 3558.949998}},
            {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
             held,
             {17.407340, 43.950319, 54.602609, 78.070476, 144.043615, 382.127970, 451.721214, 1626.424606,
              2054.550127, 2072.465964, 2082.528740, 2118.863644, 3238.507660, 3603.132827, 3868.746082,
              4515.783873}}});
}

// The first n cases (lines) of a data file's text.
std::string first_cases(const std::string& cases, int n) {
  std::size_t end = 0;
  for (int k = 0; k < n; ++k) end = cases.find('\n', end) + 1;
  return cases.substr(0, end);
}

// RM1Q and RM2Q of an RM analysis of two groups that share nothing, by ML
// with SE=OBSERVED, normal theory (f30's twelve cases, the order V1, V3,
// V2, V4, and F25's twelve, the order V3, V2, V1, V4, or F25's first ten,
// the order V3, V1, V2, V4; each group's error variance of the order's
// first on its bound 0 under its (E,E)=0; CONVERGENCE=0.00000001, where
// 0.000001 stops short of the minimum: RM2Q's steps 292.556 for 292.554).
// The function of the groups is the sum of theirs weighed by
// (n_g - 1) / (N - G) (T 69.438281 = 40.053325 + 29.384956 with ten cases
// in the second group, where n_g / N would give 69.447), so each group's
// block of the information is (n_g - 1) / 2 times the Hessian of its own
// fit function and its tests are those of its run alone; the second
// group's constraints are numbered after the first's, the forward steps
// run over both. With ten cases the sweep holds each group's variance on
// its bound only if a constraint that brings a step to 0 within rounding
// stops it (taken as moving on, the first group's (E1,E1)=0 entered and
// the second group's E3 stepped off its bound: 2,V4,F4 38.692, 2,E3,E2
// 14.241). Expected numbers: rm_q_groups_observed_reference.py (beside
// this file; its argument short the ten cases), each group's Hessian in
// closed form at q_letter_reference.py's fit
// (rm_q_exact_hessian_reference.py), the groups side by side.
TEST_F(Zavcalc, TheObservedLmTestOfTheFirstAndSecondQFormsOfAnRmAnalysisOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  write("f25s.dat", first_cases(kF25Cases, 10));
  auto job = [](int form, bool short_group) {
    auto section = [&](const char* data, int cases, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=" + std::to_string(cases) +
             "; MATRIX=RAW;" + groups + "\n DATA='" + data +
             "'; SE=OBSERVED;\n ANALYSIS=RM; METHOD=ML;\n/MODEL\n RM" + std::to_string(form) +
             "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.00000001;\n/END\n";
    };
    return section("f30.dat", 12, " GROUPS=2;", false) +
           (short_group ? section("f25s.dat", 10, "", true) : section("f25.dat", 12, "", true));
  };
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    bool short_group;
    double chi;
    std::vector<LmTest> candidates;  // the largest, and one whose conditional Hessian is negative: 0
    std::vector<LmTest> released;    // NaN: not tested (the second group's (E3,E3)=0: V -0.044, -0.244)
    std::vector<double> released_steps;
    std::vector<double> steps;  // the simultaneous process's cumulative chi-squares
  };
  const Case cases[] = {
      {1,
       false,
       73.522289,
       {{"2,  V4,F4", 73.635014, 3.978858},
        {"2,  E3,E2", 9.311387, 3.165098},
        {"1,  V4,F4", 6.182295, 0.424737},
        {"1,  E3,E1", 4.999371, -2.995936},
        {"1,  V2,F2", 4.762110, 0.277435},
        {"1,  E4,E3", 3.929727, 3.716634}},
       {{"", 0.604302, -0.489650},
        {"", 0.927777, -0.944857},
        {"", 1.089022, -1.586518},
        untested,
        {"", 0.005134, -0.036611},
        {"", 1.329776, -0.735107},
        {"", 0.012264, -0.091584},
        {"", 0.927777, -0.944857},
        {"", 3.929727, -3.716634},
        {"", 1.089022, -1.586518},
        {"", 0.538404, 0.492181},
        {"", 0.247941, -0.289251},
        {"", 0.150966, -0.254313},
        {"", 1.304520, -1.071188},
        untested,
        {"", 2.492324, -0.998477},
        {"", 0.068827, 0.154401},
        {"", 0.638583, -1.187932},
        {"", 0.150966, -0.254313},
        {"", 0.864357, -0.778718},
        {"", 1.304520, -1.071188},
        untested},
       {3.929727, 8.771480, 112.891464, 187.589887, 190.082211, 198.009404, 203.755621, 241.739003,
        250.202805},
       {73.635014, 90.656391, 96.838687, 112.598378}},
      {2,
       false,
       73.522289,
       {{"2,  V4,F3", 84.053559, 6.059399},
        {"2,  E3,E2", 9.311387, 3.165098},
        {"2,  V4,F2", 7.546610, 1.669806},
        {"1,  V4,F1", 6.535567, 0.504050},
        {"1,  V2,F1", 5.153064, 0.326429},
        {"1,  E3,E1", 4.999371, -2.995936},
        {"1,  V3,F3", 0.000000, 0.000000}},
       {{"", 0.604302, -0.489650},
        {"", 0.927777, -0.944857},
        {"", 1.089022, -1.586518},
        untested,
        {"", 0.538404, 0.492181},
        {"", 0.247941, -0.289251},
        {"", 0.150966, -0.254313},
        {"", 1.304520, -1.071188},
        untested,
        untested},
       {1.304520, 2.490312, 9.019281, 10.108303, 12.639209, 21.400013, 21.409973},
       {84.053559, 94.356774, 113.969577, 292.554268, 299.089835, 330.415127, 336.512359}},
      {1,
       true,
       69.438281,
       {{"2,  V4,F4", 48.443851, 3.186878},
        {"2,  E3,E2", 18.351268, 7.205581},
        {"1,  V4,F4", 6.182295, 0.424737},
        {"1,  E3,E1", 4.999371, -2.995936},
        {"1,  V2,F2", 4.762110, 0.277435},
        {"1,  E4,E3", 3.929727, 3.716634}},
       {{"", 0.604302, -0.489650},
        {"", 0.927777, -0.944857},
        {"", 1.089022, -1.586518},
        untested,
        {"", 0.005134, -0.036611},
        {"", 1.329776, -0.735107},
        {"", 0.012264, -0.091584},
        {"", 0.927777, -0.944857},
        {"", 3.929727, -3.716634},
        {"", 1.089022, -1.586518},
        {"", 0.538404, 0.492181},
        {"", 0.198808, -0.296819},
        {"", 0.553896, -0.570212},
        {"", 0.259636, -0.497921},
        untested,
        {"", 3.154716, -1.516618},
        {"", 10.423772, -3.959444},
        {"", 0.030035, -0.349969},
        {"", 0.553896, -0.570212},
        {"", 3.222810, -2.035011},
        {"", 0.259636, -0.497921},
        untested},
       {10.423772, 41.221436, 49.759453, 53.689181, 58.530933, 162.650917, 237.349340},
       {48.443851, 208.649459, 214.831754, 230.591445}},
      {2,
       true,
       69.438281,
       {{"2,  V4,F3", 28.285418, 2.650797},
        {"2,  E3,E2", 18.351268, 7.205581},
        {"2,  V4,F1", 16.276801, 3.628408},
        {"1,  V4,F1", 6.535567, 0.504050},
        {"1,  V2,F1", 5.153064, 0.326429},
        {"1,  E3,E1", 4.999371, -2.995936},
        {"1,  V3,F3", 0.000000, 0.000000}},
       {{"", 0.604302, -0.489650},
        {"", 0.927777, -0.944857},
        {"", 1.089022, -1.586518},
        untested,
        {"", 0.538404, 0.492181},
        {"", 0.198808, -0.296819},
        {"", 0.553896, -0.570212},
        {"", 0.259636, -0.497921},
        untested,
        untested},
       {1.089022, 3.619928, 12.380732, 12.934628, 14.018462, 19.329004, 19.338964},
       {28.285418, 69.652543, 527.146326, 533.681893, 565.007185, 571.104417}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q" + (c.short_group ? " ten cases" : ""));
    write("x.zav", job(c.form, c.short_group));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    expect_rm_q_run(out, c.chi, c.candidates, c.released, c.released_steps);
    const int at = find_prefix(out, "  MULTIVARIATE LAGRANGE MULTIPLIER TEST BY SIMULTANEOUS PROCESS");
    ASSERT_GE(at, 0);
    std::vector<double> got;
    for (std::size_t k = static_cast<std::size_t>(at); k < out.size(); ++k) {
      double step = 0.0, group = 0.0, chi = 0.0;
      char label[16];
      if (std::sscanf(out[k].c_str(), " %lf %lf, %15s %lf", &step, &group, label, &chi) == 4 &&
          step == static_cast<double>(got.size() + 1))
        got.push_back(chi);
    }
    ASSERT_EQ(got.size(), c.steps.size());
    for (std::size_t k = 0; k < got.size(); ++k) expect_printed(got[k], c.steps[k]);
  }
}

// RM2Q of an RM analysis by GLS (f30's twelve cases, the order V1, V3, V2,
// V4): at the start values an increment's variance and E1's are on their
// bound 0, each held there by the step under a constraint it would
// otherwise refuse. The step takes each hold in turn (a record whose
// constraint has entered since gives way), so the fit reaches the minimum
// at the first step, 0.92919 = T / 11 with T 10.221097
// (rm_q_bounded_ls_gls_reference.py's interior minimum, RM1Q's fit). With
// the first record kept, E1's variance left its bound under (E1,E1)=0 and
// the fit crawled 307 iterations of step 1/64 from 0.91132, below the
// constrained minimum.
TEST_F(Zavcalc, TheSecondQFormOfAnRmAnalysisByGlsReachesItsMinimumAtOnce) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("x.zav",
        "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
        " ANALYSIS=RM; METHOD=GLS;\n/MODEL\n RM2Q V1 TO V4;\n/TECHNICAL\n RM=FR; "
        "CONVERGENCE=0.000001;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  expect_printed(printed_value(out, "  CHI-SQUARE ="), 10.221097);
  const int at = find_prefix(out, "  ITERATION          ABS CHANGE");
  ASSERT_GE(at, 0);
  std::vector<double> function;
  for (std::size_t k = static_cast<std::size_t>(at) + 1; k < out.size(); ++k) {
    const std::vector<double> v = numbers_of(out[k]);
    if (v.size() != 4) break;
    function.push_back(v[3]);
  }
  ASSERT_EQ(function.size(), 2u);
  for (double f : function) EXPECT_NEAR(f, 10.221097 / 11.0, 6e-6);
}

// RM1Q of an RM analysis of two groups by LS and by GLS with SE=OBSERVED,
// normal theory (f30's twelve cases, the order V1, V3, V2, V4, and the
// second group's, the order V3, V1, V2, V4, E3 held at 0): the function of
// several groups weighs each group's own function, its score and Hessian
// alike, so each group's tests are those of its run alone with the
// observed information (the loadings' rows its own Hessian's; by GLS a
// candidate whose conditional Hessian is negative prints 0: 1,V3,F3
// -4.548288, 2,V1,F1 -6.717060, 2,V3,F3 -0.140082), the constraints
// numbered group after group (LS's on each group's normal-theory sandwich;
// the model linear in its free values, so their tests are the expected
// case's), the forward steps over both groups. Expected numbers:
// rm1q_groups_observed_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfRm1qByLeastSquaresInTwoGroupsTakesEachGroupsHessian) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    const char* method;
    std::vector<LmTest> normal, released;
    std::vector<double> steps;
  };
  const Case cases[] = {{"LS",
                         {{"1,  V1,F1", 2109.742408, 0.309134},
                          {"1,  V2,F2", 6734.859594, 0.543007},
                          {"1,  V3,F3", 2302.283603, 0.353776},
                          {"1,  V4,F4", 8329.967374, 0.596862},
                          {"1,  E3,E1", 1.844246, 0.464286},
                          {"1,  E4,E2", 10447.288216, 43.583333},
                          {"2,  V1,F1", 2166.946702, 0.351086},
                          {"2,  V2,F2", 6645.190691, 0.545322},
                          {"2,  V3,F3", 1977.509528, 0.307413},
                          {"2,  V4,F4", 8510.044501, 0.609020},
                          {"2,  E3,E1", 0.350419, 0.202381},
                          {"2,  E4,E2", 10769.343772, 44.250000}},
                         {{"", 5.452066, -0.022472},
                          {"", 6.050506, -0.025289},
                          {"", 5.698086, -0.023771},
                          untested,
                          {"", 5.962317, -0.025507},
                          {"", 6.187249, -0.026927},
                          {"", 2.505825, -0.019905},
                          {"", 6.050506, -0.025289},
                          {"", 2.850868, -0.020734},
                          {"", 5.698086, -0.023771},
                          {"", 0.192900, 0.021769},
                          {"", 5.401613, -0.022919},
                          {"", 6.061790, -0.026001},
                          {"", 6.033571, -0.024791},
                          untested,
                          {"", 5.912159, -0.025937},
                          {"", 6.212535, -0.027463},
                          {"", 2.752354, -0.021161},
                          {"", 6.061790, -0.026001},
                          {"", 2.872444, -0.021512},
                          {"", 6.033571, -0.024791},
                          {"", 0.151037, 0.019512}},
                         {6.212535, 12.399784, 12.878737, 13.308372, 13.464859, 14.587414, 14.852622,
                          14.919828, 14.953825, 15.674823, 15.680285, 15.774708, 15.775602, 15.808490}},
                        {"GLS",
                         {{"1,  V1,F1", 1.378388, -0.844281},
                          {"1,  V2,F2", 0.604719, 0.565956},
                          {"1,  V3,F3", 0.0, 0.0},
                          {"1,  V4,F4", 1.109266, 0.892442},
                          {"1,  E3,E1", 4.668615, -1.427761},
                          {"1,  E4,E2", 2.553819, -1.923760},
                          {"2,  V1,F1", 0.0, 0.0},
                          {"2,  V2,F2", 0.234666, 0.203035},
                          {"2,  V3,F3", 0.0, 0.0},
                          {"2,  V4,F4", 0.273300, 0.252310},
                          {"2,  E3,E1", 4.871659, -1.248666},
                          {"2,  E4,E2", 1.563876, -1.384592}},
                         {{"", 1.208386, 1.105513},
                          {"", 4.194101, -1.799038},
                          {"", 2.553819, 1.923760},
                          untested,
                          {"", 0.555612, 0.319767},
                          {"", 0.692885, -0.452177},
                          {"", 0.175906, -0.323909},
                          {"", 4.194101, -1.799038},
                          {"", 2.594918, -1.873926},
                          {"", 2.553819, 1.923760},
                          {"", 0.201570, 0.312752},
                          {"", 2.993907, 1.760495},
                          {"", 4.314066, -1.579065},
                          {"", 1.563876, 1.384592},
                          untested,
                          {"", 2.107689, 0.655350},
                          {"", 0.148161, -0.216178},
                          {"", 0.024656, -0.086405},
                          {"", 4.314066, -1.579065},
                          {"", 0.631508, -0.448590},
                          {"", 1.563876, 1.384592},
                          {"", 1.271412, 0.838927}},
                         {4.314066, 8.508166, 9.682702, 10.410480, 10.529008, 11.026215, 14.333943, 14.535162,
                          14.597322, 15.103635, 15.418937, 17.594985, 17.628926, 19.178366}}};
  const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm1q_groups_job(*this, std::string(c.method) + "; SE=OBSERVED", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    expect_constraint_tests(table_alone(out, heading), heading, c.released, c.steps);
  }
}

// The Q forms of an RM analysis of two groups that share nothing, by
// LS,ROBUST with SE=OBSERVED (RM1Q: f30's twelve cases, the order V1, V3,
// V2, V4, and the second group's twelve, the order V3, V1, V2, V4, E3
// held at 0; RM2Q and RM3Q: f30's and F25's twelve, the order V3, V2, V1,
// V4, each group at its own bounded minimum): each group's bread the
// Hessian of its own LS function at its own fit, its middle the expected
// case's from its own raw moments' and means' Gamma (the LS gradient is
// linear in the moments), the first group's tests as its run alone's
// (TheRobustObservedLmTestOfTheQFormsByLeastSquares), the second group's
// constraints numbered after the first's; in the held test both groups'
// constraints (not tested), then the first group's carried rows, then the
// second's, each group's bound variances fixed, a row tested where its
// variance is above the tolerance of the largest over both groups (the
// one-group run's RM2Q E4,E3 and RM3Q CONSTR 1 so not tested), at most
// 20 candidates carried over both (RM3Q: the 20 largest of 23, the
// second group's V1,F1 47.577, E4,E1 36.871 and E3,E1 27.510 left), the
// forward steps over both. Expected numbers:
// rm_q_groups_ls_robust_observed_reference.py (beside this file). By
// GLS,ROBUST the normal-theory test of GLS with SE=OBSERVED.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheQFormsByLeastSquaresInTwoGroups) {
  const LmTest u{"", kNone, 0.0};
  struct Case {
    int form;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;
    std::vector<double> held_steps;
  };
  // The held tests: both groups' constraints and the carried errors'
  // covariances not tested.
  auto held = [&](int untested, const std::vector<LmTest>& first, int between,
                  const std::vector<LmTest>& second) {
    std::vector<LmTest> all(untested, u);
    all.insert(all.end(), first.begin(), first.end());
    all.insert(all.end(), between, u);
    all.insert(all.end(), second.begin(), second.end());
    return all;
  };
  const Case cases[] = {
      {1,
       {{"", 31.774261, -0.130968},
        {"", 32.473716, -0.135731},
        {"", 45.680219, -0.190566},
        u,
        {"", 36.773174, -0.157318},
        {"", 43.883289, -0.190981},
        {"", 15.295760, -0.121502},
        {"", 32.473716, -0.135731},
        {"", 14.582842, -0.106057},
        {"", 45.680219, -0.190566},
        {"", 0.762592, 0.086061},
        {"", 43.686089, -0.185358},
        {"", 60.076542, -0.257686},
        {"", 70.039767, -0.287785},
        u,
        {"", 54.469125, -0.238958},
        {"", 49.948360, -0.220802},
        {"", 33.736661, -0.259383},
        {"", 60.076542, -0.257686},
        {"", 41.512539, -0.310891},
        {"", 70.039767, -0.287785},
        {"", 0.573720, 0.074117}},
       {70.039767, 115.719986, 121.274351, 131.132625, 171.135676, 214.524115, 258.671471, 267.007530,
        272.144733, 272.374863, 273.084561, 279.013621, 297.291052, 297.498476},
       held(27,
            {{"", 7.845271, 0.001150},   // 1,V1,F1
             {"", 12.956755, 0.001045},  // 1,V2,F2
             {"", 6.772939, 0.001041},   // 1,V3,F3
             {"", 9.889321, 0.000709}},  // 1,V4,F4
            5,
            {{"", 13.325402, 0.002159},    // 2,V1,F1
             {"", 18.051297, 0.001481},    // 2,V2,F2
             {"", 10.135407, 0.001576},    // 2,V3,F3
             {"", 18.134701, 0.001298}}),  // 2,V4,F4
       {18.134701, 31.091457, 31.840203, 32.584262, 32.997600, 33.341576, 34.429712, 34.447617}},
      {2,
       {{"", 31.774261, -0.130968},
        {"", 32.473716, -0.135731},
        {"", 45.680219, -0.190566},
        u,
        {"", 0.762592, 0.086061},
        {"", 39.614003, -0.273130},
        {"", 50.112269, -0.255060},
        {"", 76.398206, -0.473543},
        u,
        {"", 6.565078, -0.591350}},
       {76.398206, 122.078426, 124.805094, 129.865262, 134.017222, 135.526981, 135.907821, 143.312091},
       held(16,
            {{"", 5.673649, 0.000682},   // 1,V1,F1
             {"", 12.679143, 0.000970},  // 1,V2,F1
             {"", 6.353645, 0.000857},   // 1,V3,F1
             {"", 9.977392, 0.000686}},  // 1,V4,F1
            6,
            {{"", 15.566026, 0.003071},    // 2,V1,F3
             {"", 9.164802, 0.001680},     // 2,V2,F3
             {"", 9.314454, 0.004127},     // 2,V3,F3
             {"", 16.889760, 0.002331}}),  // 2,V4,F3
       {16.889760, 29.568903, 34.117197, 35.126187, 38.270276, 38.882110, 39.834207, 40.737772}},
      {3,
       {{"", 32.925772, -0.130310},
        {"", 4.833490, -0.106745},
        {"", 8.315896, -0.235759},
        u,
        {"", 0.103997, 0.027154},
        {"", 43.807111, -0.275173},
        {"", 20.044713, -0.314540},
        {"", 0.006749, -0.008143},
        u,
        {"", 10.210220, -0.561536}},
       {43.807111, 76.732883, 97.072094, 101.759229, 102.877963, 131.216471, 131.995840, 161.702667},
       held(14,
            {{"", 6.648845, 0.001087},   // 1,V1,F1
             {"", 8.882107, 0.001132},   // 1,F3,F1
             {"", 6.470533, 0.001425},   // 1,V2,F2
             {"", 1.269961, -0.000756},  // 1,V3,F3
             {"", 6.288955, 0.000976},   // 1,V4,F4
             {"", 11.370132, 0.001124},  // 1,F2,F3
             {"", 6.288955, 0.000976}},  // 1,F4,F2
            3,
            {{"", 4.896916, 0.003387},     // 2,V3,F3
             {"", 13.868455, 0.003236},    // 2,F2,F3
             {"", 6.657243, 0.002601},     // 2,V2,F2
             {"", 13.675029, 0.003543},    // 2,V4,F4
             {"", 15.529863, 0.005120},    // 2,F1,F2
             {"", 13.675029, 0.003543}}),  // 2,F4,F1
       {15.529863, 26.899995, 30.588303, 31.397272, 32.046972, 32.490991, 32.551708, 32.562563}}};
  auto job = [&](int form, const std::string& method) {
    if (form == 1) return rm1q_groups_job(*this, method + "; SE=OBSERVED", true);
    write("f25.dat", kF25Cases);
    auto section = [&](const char* data, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
             "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method + "; SE=OBSERVED;\n/MODEL\n RM" +
             std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
    };
    return section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    write("x.zav", job(c.form, "LS,ROBUST"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_robust_tables(
        out, {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, c.released_steps},
              {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps}});
    // GLS,ROBUST forms no robust statistics: its LM test is GLS's with
    // SE=OBSERVED in two groups, line for line (checked in
    // TheObservedLmTestOfRm1qByLeastSquaresInTwoGroupsTakesEachGroupsHessian
    // and TheObservedLmTestOfTheSecondAndThirdQFormsByLsAndGlsOfTwoGroups).
    const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
    auto lm_part = [&](const std::string& method) {
      write("x.zav", job(c.form, method));
      EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
      auto all = lines("x.out");
      const int at = find_prefix(all, heading);
      EXPECT_GE(at, 0);
      if (method == "GLS,ROBUST") {
        EXPECT_GE(
            find_prefix(all, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"), 0);
      }
      EXPECT_LT(find_prefix(all, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
      // Up to the memory report: the run's clock times follow it.
      const int end = find_prefix(all, "  LAGRANGIAN MULTIPLIER TEST REQUIRED");
      EXPECT_GT(end, at);
      return at < 0 || end <= at ? std::vector<std::string>()
                                 : std::vector<std::string>(all.begin() + at, all.begin() + end);
    };
    const auto gls = lm_part("GLS"), gls_robust = lm_part("GLS,ROBUST");
    std::vector<std::vector<double>> rows, steps;
    constraint_table(gls_robust, heading, rows, steps);
    EXPECT_EQ(rows.size(), c.form == 1 ? 22u : 10u);
    EXPECT_GE(find_prefix(gls_robust, "  ORDERED UNIVARIATE TEST STATISTICS"), 0);
    EXPECT_EQ(gls_robust, gls);
  }
}

// RM2Q and RM3Q of an RM analysis of two groups that share nothing, by LS
// and by GLS with SE=OBSERVED, normal theory (f30's twelve cases, the
// order V1, V3, V2, V4, and F25's twelve, the order V3, V2, V1, V4;
// CONVERGENCE=0.000001): each group's bounded minimum its own, its
// information the Hessian of its own function there, its tests those of
// its run alone: the candidates with its bound variances fixed (the
// loadings' rows its Hessian's; a candidate whose conditional Hessian is
// negative prints 0: by LS RM2Q's 2,V2,F2 -206.499366, 2,V1,F2
// -208.470608, 2,V4,F2 -196.456456; by GLS RM2Q's 2,V2,F3 -457.713975,
// 2,V2,F2 -26.483466, RM3Q's 1,V2,F2 -12.045513, 1,V4,F4 -6.514389), the
// released constraints with them free (LS's on its normal-theory
// sandwich; the function quadratic in the free values, so the expected
// case's), the second group's numbered after the first's, the forward
// steps over both. Expected numbers:
// rm23q_groups_observed_ls_gls_reference.py (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfTheSecondAndThirdQFormsByLsAndGlsOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  const LmTest untested{"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> candidates, released;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {2,
       "LS",
       {{"1,  V4,F1", 10218.060244, 0.702734},
        {"1,  V2,F1", 8379.308746, 0.640958},
        {"1,  V3,F1", 2936.215066, 0.396074},
        {"1,  V1,F1", 2375.640772, 0.285401},
        {"2,  V4,F3", 8637.345076, 1.191916},
        {"2,  V2,F3", 4310.592024, 0.790254},
        {"2,  V1,F3", 3659.550837, 0.722018},
        {"2,  V3,F3", 596.765205, 0.264400},
        {"2,  V2,F2", 0.0, 0.0},
        {"2,  V1,F2", 0.0, 0.0},
        {"2,  V4,F2", 0.0, 0.0},
        {"2,  E4,E2", 3438.121303, 19.366667}},
       {{"", 6.147469, -0.025339},
        {"", 6.439390, -0.026915},
        {"", 5.981570, -0.024954},
        untested,
        {"", 0.205452, 0.023186},
        {"", 4.663192, -0.032152},
        {"", 6.287467, -0.032002},
        {"", 5.650794, -0.035026},
        untested,
        {"", 0.526091, -0.047388}},
       {6.439390, 12.726857, 13.270704, 13.748355, 13.915910, 13.949939, 13.952283, 13.953230}},
      {3,
       "LS",
       {{"1,  F2,F3", 2734.462206, 0.270271},
        {"1,  F3,F1", 2168.634503, 0.276443},
        {"1,  V4,F4", 1562.629872, 0.242478},
        {"1,  V1,F1", 1504.258770, 0.245837},
        {"1,  V2,F2", 818.092614, 0.180193},
        {"1,  V3,F3", 103.143880, -0.061375},
        {"1,  E3,E1", 1.791448, -0.448529},
        {"2,  F2,F3", 1570.595265, 0.366476},
        {"2,  V4,F4", 948.138544, 0.245654},
        {"2,  V2,F2", 545.602048, 0.213168},
        {"2,  F1,F2", 492.171740, 0.162258},
        {"2,  V3,F3", 215.335655, 0.148923},
        {"2,  V1,F1", 47.576599, -0.052251},
        {"2,  E3,E1", 27.510436, 1.758772}},
       {{"", 4.372003, -0.017303},
        {"", 0.450914, -0.009958},
        {"", 0.513898, -0.014569},
        untested,
        {"", 0.015503, 0.004048},
        {"", 3.637772, -0.022851},
        {"", 1.100493, -0.017269},
        {"", 0.000652, -0.000787},
        untested,
        {"", 0.563493, -0.030991}},
       {4.372003, 8.009775, 8.828587, 9.428369, 9.996565, 10.569427, 11.055484, 11.106259}},
      {2,
       "GLS",
       {{"1,  V3,F1", 13.658675, -3.998191},
        {"1,  V4,F1", 7.946692, 3.636984},
        {"1,  V2,F1", 5.141930, 2.322412},
        {"2,  V1,F1", 4.941398, 12.319085},
        {"2,  V4,F3", 4.348531, 1.399969},
        {"2,  V3,F3", 3.414936, -0.505505},
        {"2,  V2,F3", 0.0, 0.0},
        {"2,  V2,F2", 0.0, 0.0},
        {"2,  E4,E2", 2.730523, -0.883318}},
       {{"", 1.208386, 1.105513},
        {"", 4.194101, -1.799038},
        {"", 2.553819, 1.923760},
        untested,
        {"", 0.201570, 0.312752},
        {"", 0.050826, -0.223599},
        {"", 1.805437, 0.940723},
        {"", 1.542545, -1.223398},
        untested,
        {"", 1.941156, -0.684092}},
       {4.194101, 6.135257, 7.651784, 8.322742, 9.078011, 9.419104, 9.425676, 9.446437}},
      {3,
       "GLS",
       {{"1,  V3,F3", 2.257799, 1.929049},
        {"1,  V1,F1", 1.048849, -2.879474},
        {"1,  F2,F3", 0.000650, -0.010668},
        {"1,  V2,F2", 0.0, 0.0},
        {"1,  V4,F4", 0.0, 0.0},
        {"2,  V4,F4", 2.006910, -0.497748},
        {"2,  F4,F1", 1.103673, -0.457204},
        {"2,  F2,F3", 0.869558, 0.759281},
        {"2,  V3,F3", 0.312798, -0.233524},
        {"2,  E4,E3", 1.150980, 0.429786}},
       {{"", 0.001301, 0.188348},
        {"", 0.177300, -0.504403},
        {"", 5.704057, 3.764375},
        untested,
        {"", 0.009518, -0.102951},
        {"", 0.051704, 0.500980},
        {"", 0.766197, 1.003365},
        {"", 0.308553, 0.586368},
        untested,
        {"", 1.178964, -0.539830}},
       {5.704057, 9.835509, 11.014473, 15.216333, 17.395141, 17.401713, 17.422474, 17.424332}}};
  auto job = [](int form, const std::string& method) {
    auto section = [&](const char* data, const char* groups, bool last) {
      return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
             "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method + "; SE=OBSERVED;\n/MODEL\n RM" +
             std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
    };
    return section("f30.dat", " GROUPS=2;", false) + section("f25.dat", "", true);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", job(c.form, c.method));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
    expect_univariate(out, c.candidates);
    const std::string heading = "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)";
    std::vector<std::vector<double>> rows, steps;
    constraint_table(table_alone(out, heading), heading, rows, steps);
    expect_constraints(rows, c.released);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) expect_printed(steps[k][2], c.steps[k]);
  }
}

// RM2Q of an RM analysis of two groups that share nothing, by ML,ROBUST
// with SE=OBSERVED (f30's twelve cases, the order V1, V3, V2, V4, then
// F25's twelve, the order V3, V2, V1, V4, CONVERGENCE=0.000001, T
// 73.522289, or F25's first ten, the order V3, V1, V2, V4,
// CONVERGENCE=0.00000001, T 69.438281): as RM1Q's, each group's bread the
// Hessian of its fit function, its middle the gradient's own derivative in
// its raw moments and means, the first group's tests as the one-group
// run's (TheRobustObservedLmTestOfTheQFormsOfAnRmAnalysis), the second
// group's constraints numbered after the first's, then the first group's
// carried rows (E3,E1 E4,E3 V2,F1 V4,F1), then the second's; each group's
// (E,E)=0 not tested in the held test. With the ten cases at 0.000001 the
// fit stops short and its first sweep takes the second group's E3
// variance in from its bound under (E3,E3)=0, so the held test tests that
// row (9.162, its released test). Expected numbers:
// rm_q_robust_observed_groups_reference.py (beside this file).
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheSecondQFormOfAnRmAnalysisOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("f25.dat", kF25Cases);
  write("f25s.dat", first_cases(kF25Cases, 10));
  auto section = [](const char* data, int cases, const char* groups, bool last, const char* convergence) {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=" + std::to_string(cases) +
           "; MATRIX=RAW;" + groups + "\n DATA='" + data +
           "'; SE=OBSERVED;\n ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM2Q V1 TO V4;\n" +
           (last ? "/LMTEST\n SET=PEE;\n" : "") + "/TECHNICAL\n RM=FR; CONVERGENCE=" + convergence +
           ";\n/END\n";
  };
  const LmTest u{"", kNone, 0.0};
  // The first group's constraints, as its run alone.
  const std::vector<LmTest> first = {
      {"", 3.663122, -2.968129}, {"", 4.639350, -4.724756}, {"", 4.030226, -5.871345}, u};
  const std::vector<LmTest> first_carried = {{"", 8.881522, -5.322364},
                                             {"", 1.956043, 1.849974},
                                             {"", 8.590441, 0.544175},
                                             {"", 3.292078, 0.253899}};
  struct Case {
    bool short_group;
    double chi;
    std::vector<LmTest> candidates;  // the second group's largest normal-theory tests
    std::vector<LmTest> second;      // the second group's first four constraints
    LmTest second_bound;             // its (E3,E3)=0, released
    std::vector<LmTest> carried;     // the second group's carried rows
    std::vector<double> released_steps, held_steps;
  };
  const Case cases[] = {
      {false,
       73.522289,
       {{"2,  V4,F3", 84.053559, 6.059399},
        {"2,  E3,E2", 9.311387, 3.165098},
        {"2,  V4,F2", 7.546610, 1.669806}},
       {{"", 2.256089, -2.631979}, {"", 0.422171, -0.711180}, {"", 4.980271, -4.089480}, u},
       {"", 7.585082, -4.628035},
       {{"", 11.676501, 3.969041},
        {"", 16.537137, 0.966184},
        {"", 6.817790, 1.508543},
        {"", 15.851742, 1.142748}},
       {7.585082, 15.128123, 43.018945, 1347.542487, 1352.181836, 1389.175302, 2813.789241, 2816.349365},
       {16.537137, 31.867439, 63.281625, 1281.837389, 1626.705825, 1772.820687, 2001.016988, 2009.898509,
        2029.122652, 2123.013126, 3554.343441, 3614.835036, 3628.860264, 3640.935092}},
      {true,
       69.438281,
       {{"2,  V4,F3", 28.285418, 2.650797},
        {"2,  E3,E2", 18.351268, 7.205581},
        {"2,  V4,F1", 16.276801, 3.628408}},
       {{"", 5.124296, -7.650533}, {"", 2.373326, -2.443237}, {"", 0.787267, -1.509792}, u},
       {"", 9.162247, -6.496651},
       {{"", 14.761457, 5.796050}, {"", 7.668512, 1.709457}, {"", 15.570324, 1.459189}},
       {9.162247, 25.909274, 112.930558, 1569.189146, 1573.828496, 1610.821962, 3035.435901, 3037.996025},
       {15.570324, 31.873695, 68.080484, 664.697259, 922.931280, 1329.541831, 1338.423352, 1357.647495,
        1451.537969, 2882.868284, 2943.359879, 2957.385107, 2969.459935}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_group ? "F25's first ten" : "F25");
    const char* convergence = c.short_group ? "0.00000001" : "0.000001";
    write("x.zav", section("f30.dat", 12, " GROUPS=2;", false, convergence) +
                       (c.short_group ? section("f25s.dat", 10, "", true, convergence)
                                      : section("f25.dat", 12, "", true, convergence)));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), c.chi);
    expect_univariate(out, c.candidates);
    std::vector<LmTest> released = first, held = first;
    released.push_back({"", 1.064029, 0.972681});
    released.insert(released.end(), c.second.begin(), c.second.end());
    released.push_back(c.second_bound);
    held.push_back(u);
    held.insert(held.end(), c.second.begin(), c.second.end());
    held.push_back(u);
    held.insert(held.end(), first_carried.begin(), first_carried.end());
    held.insert(held.end(), c.carried.begin(), c.carried.end());
    expect_robust_tables(
        out, {{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", released, c.released_steps},
              {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", held, c.held_steps}});
  }
}

// The robust LM test of RM1Q, RM2Q and RM3Q of an RM analysis of two
// groups that share nothing, by LS,ROBUST and GLS,ROBUST with the expected
// information (CONVERGENCE=0.000001; the groups of the normal-theory tests
// of two groups: RM1Q f30's twelve cases, the order V1, V3, V2, V4, and
// the second group's twelve, V3, V1, V2, V4; RM2Q and RM3Q f30's and
// F25's, V3, V2, V1, V4): each group the one-group robust case of its own
// fit (RM2Q's and RM3Q's its bounded minimum: the released constraints
// with the bound variances free, the held test with them fixed, their rows
// not in the table), its middle matrix from its raw moments' and means'
// Gamma, the multipliers' variances block diagonal. The released
// constraints the first group's, then the second's; the held test every
// group's constraints, then the carried candidates, the significant ones
// of both groups in rank order, at most 20 (by LS RM2Q's and RM3Q's first
// 20 of 23, the 20th 827.274691 and 97.134888, the next 214.908620 and
// 46.063434), numbered group after group in each group's order of the
// parameters. By GLS RM2Q's second group carries none, RM3Q's neither:
// no held test. Each group's (E_o1,E_o1)=0 (its row over the error's
// variance alone, on its bound) is left out of the held test: the first
// sweep holds that variance on its bound in every group, as in the group's
// run alone (tested, by GLS RM1Q's first group's would print 0.781267, the
// second's 1.850696).
// A row is not tested where its variance is not above t of the largest, t
// = min(0.01, 0.5 TOL JLPGB nc), JLPGB both groups' 24 free parameters: by
// LS RM1Q's held constraints (0.000263 of the largest at most, t 0.00048).
// Expected numbers: rmq_groups_robust_ls_gls_reference.py (beside this
// file): rm1q_robust_ls_gls_reference.py's and
// rm23q_robust_ls_gls_reference.py's tests of each group side by side.
TEST_F(Zavcalc, TheRobustLmTestOfTheQFormsByLsAndGlsOfTwoGroups) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("g2.dat", kRm1qSecondGroupCases);
  write("f25.dat", kF25Cases);
  const LmTest u{"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;  // empty: no candidate significant, no held test
    std::vector<double> held_steps;
  };
  // One group's section of the run of the Q letter's `form` by `method`,ROBUST.
  auto section_of = [](int form, const char* method, const char* data, const char* groups, bool last) {
    return "/TITLE\n rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" + std::string(groups) +
           "\n DATA='" + data + "';\n ANALYSIS=RM; METHOD=" + method + ",ROBUST;\n/MODEL\n RM" +
           std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           "/TECHNICAL\n RM=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  // clang-format off
  const Case cases[] = {
{1, "LS",
 {{"", 31.774261, -0.130968}, {"", 32.473716, -0.135731}, {"", 45.680219, -0.190566}, u,
  {"", 36.773174, -0.157318}, {"", 43.883289, -0.190981}, {"", 15.295760, -0.121502},
  {"", 32.473716, -0.135731}, {"", 14.582842, -0.106057}, {"", 45.680219, -0.190566},
  {"", 0.762592, 0.086061}, {"", 43.686089, -0.185358}, {"", 60.076542, -0.257686},
  {"", 70.039767, -0.287785}, u, {"", 54.469125, -0.238958}, {"", 49.948360, -0.220802},
  {"", 33.736661, -0.259383}, {"", 60.076542, -0.257686}, {"", 41.512539, -0.310891},
  {"", 70.039767, -0.287785}, {"", 0.573720, 0.074117}},
 {70.039767, 115.719986, 121.274351, 131.132625, 171.135676, 214.524115, 258.671470, 267.007529,
  272.144732, 272.374862, 273.084560, 279.013620, 297.291051, 297.498475},
 {u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, u,
  {"", 26.077831, 0.003821}, {"", 41.715696, 0.003363}, {"", 20.252885, 0.003112},
  {"", 27.629945, 0.001980}, u, u, u, u, u, {"", 39.657015, 0.006425}, {"", 58.164629, 0.004773},
  {"", 32.956751, 0.005123}, {"", 58.930065, 0.004217}},
 {58.930065, 100.645761, 109.370939, 116.010885, 118.541392, 119.862079, 120.586428, 121.122674}},
{1, "GLS",
 {{"", 5.129489, 4.692804}, {"", 15.977863, -6.853624}, {"", 9.681085, 7.292643}, u,
  {"", 2.606745, 1.500236}, {"", 2.260933, -1.475488}, {"", 0.331478, -0.610376},
  {"", 15.977863, -6.853624}, {"", 4.437999, -3.204911}, {"", 9.681085, 7.292643},
  {"", 0.781267, 1.212202}, {"", 14.811497, 8.709547}, {"", 20.559023, -7.525159},
  {"", 4.224239, 3.739969}, u, {"", 4.727023, 1.469788}, {"", 0.212848, -0.310562},
  {"", 0.030620, -0.107306}, {"", 20.559023, -7.525159}, {"", 0.684463, -0.486207},
  {"", 4.224239, 3.739969}, {"", 1.850696, 1.221161}},
 {20.559023, 36.536886, 39.989975, 49.529901, 75.628417, 83.367959, 85.499986, 87.892558, 101.799935,
  162.465219, 166.159943, 167.722979, 179.522172},
 {{"", 5.129489, 4.692804}, {"", 15.977863, -6.853624}, {"", 9.681085, 7.292643}, u,
  {"", 2.606745, 1.500236}, {"", 2.260933, -1.475488}, {"", 0.331478, -0.610376},
  {"", 15.977863, -6.853624}, {"", 4.437999, -3.204911}, {"", 9.681085, 7.292643}, u,
  {"", 14.811497, 8.709547}, {"", 20.559023, -7.525159}, {"", 4.224239, 3.739969}, u,
  {"", 4.727023, 1.469788}, {"", 0.212848, -0.310562}, {"", 0.030620, -0.107306},
  {"", 20.559023, -7.525159}, {"", 0.684463, -0.486207}, {"", 4.224239, 3.739969}, u,
  {"", 17.166428, -5.249855}, {"", 23.092743, -5.918953}},
 {23.092743, 40.259171, 45.248836, 47.463706, 49.322813, 57.812880, 86.986506, 94.768348, 97.936977,
  106.468443, 107.794792, 110.338654, 110.455875}},
{2, "LS",
 {{"", 31.774261, -0.130968}, {"", 32.473716, -0.135731}, {"", 45.680219, -0.190566}, u,
  {"", 0.762592, 0.086061}, {"", 39.614003, -0.273130}, {"", 50.112269, -0.255060},
  {"", 76.398206, -0.473543}, u, {"", 6.565078, -0.591350}},
 {76.398206, 122.078425, 124.805094, 129.865262, 134.017222, 135.526981, 135.907821, 143.312090},
 {u, u, u, u, u, u, u, u, u, u, u, u, u, u, u, {"", 10.595732, 0.001273}, {"", 44.474904, 0.003402},
  {"", 13.670423, 0.001844}, {"", 29.589397, 0.002035}, u, u, u, u, {"", 53.803595, 0.081647},
  {"", 47.784466, 0.009428}, {"", 33.930129, 0.049808}, {"", 26.222172, 0.004807},
  {"", 29.516514, 0.013077}, {"", 73.001243, 0.086999}, {"", 74.567008, 0.010290}},
 {74.567008, 119.041912, 123.936552, 127.693812, 141.443233, 145.059002, 145.468287, 145.818409,
  145.992706, 148.554083, 149.794603}},
{2, "GLS",
 {{"", 5.129489, 4.692804}, {"", 15.977863, -6.853624}, {"", 9.681085, 7.292643}, u,
  {"", 0.781267, 1.212202}, {"", 0.084431, -0.371436}, {"", 2.056497, 1.071538},
  {"", 2.054497, -1.629429}, u, {"", 3.650903, -1.286633}},
 {15.977863, 19.628766, 21.297240, 22.217888, 22.299825, 22.797805, 22.815906, 22.894379},
 {{"", 5.129489, 4.692804}, {"", 15.977863, -6.853624}, {"", 9.681085, 7.292643}, u, u,
  {"", 0.084431, -0.371436}, {"", 2.056497, 1.071538}, {"", 2.054497, -1.629429}, u, u,
  {"", 17.166428, -5.249855}, {"", 15.977863, 14.754735}},
 {17.166428, 19.222925, 19.876488, 20.841112, 21.300044, 21.504295, 21.583673}},
{3, "LS",
 {{"", 32.925772, -0.130310}, {"", 4.833490, -0.106745}, {"", 8.315896, -0.235759}, u,
  {"", 0.103997, 0.027154}, {"", 43.807111, -0.275173}, {"", 20.044713, -0.314540},
  {"", 0.006749, -0.008143}, u, {"", 10.210220, -0.561536}},
 {43.807111, 76.732883, 97.072095, 101.759230, 102.877964, 131.216470, 131.995839, 161.702671},
 {{"", 32.680963, -0.130423}, u, u, u, u, u, u, u, u, u, u, u, u, u, {"", 16.651794, 0.002721},
  {"", 26.260244, 0.003347}, {"", 8.593123, 0.001893}, {"", 1.160328, -0.000690},
  {"", 11.510359, 0.001786}, {"", 36.538424, 0.003611}, {"", 11.510359, 0.001786}, u, u, u,
  {"", 8.710364, 0.006024}, {"", 47.420094, 0.011065}, {"", 13.597306, 0.005312},
  {"", 24.323779, 0.006302}, {"", 24.855205, 0.008194}, {"", 24.323779, 0.006302}},
 {47.420094, 83.958519, 94.338284, 114.092688, 137.374573, 141.497866, 142.685868, 151.735401, 152.156409}},
{3, "GLS",
 {{"", 0.001376, 0.199191}, {"", 0.417271, -1.187104}, {"", 15.412532, 10.171453}, u,
  {"", 0.044669, -0.483161}, {"", 0.071179, 0.689672}, {"", 0.738321, 0.966859}, {"", 0.305749, 0.581040},
  u, {"", 1.093557, -0.500723}},
 {15.412532, 43.365282, 110.624728, 111.718285, 131.042821, 158.498472, 234.679212, 235.359261},
 {},
 {}}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("RM" + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", section_of(c.form, c.method, "f30.dat", " GROUPS=2;", false) +
                       section_of(c.form, c.method, c.form == 1 ? "g2.dat" : "f25.dat", "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    // Each table alone (the GLS solution's heading does not end one).
    for (const RobustTable& t :
         {RobustTable{"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                      c.released_steps},
          RobustTable{"  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps}})
      if (t.tests.empty())
        EXPECT_LT(find_prefix(out, t.heading), 0) << t.heading;
      else
        expect_robust_tables(table_alone(out, t.heading), {t});
  }
  // The second group's run alone: its (E3,E3)=0 left out of the held test
  // too, its E3,E1 that of two groups.
  write("x.zav", section_of(1, "GLS", "g2.dat", "", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const std::string heading = "  ROBUST TEST ON ADDITIONAL CONSTRAINTS";
  std::vector<std::vector<double>> rows, steps;
  constraint_table(table_alone(lines("x.out"), heading), heading, rows, steps);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_TRUE(rows[10].empty());
  ASSERT_EQ(rows[11].size(), 5u);
  expect_printed(rows[11][2], 23.092743);
  expect_printed(rows[11][4], -5.918953);
}

}  // namespace
}  // namespace zav::testing
