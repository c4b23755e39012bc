// The LM tests of the models the CV command generates with the R letter
// (each variable regressed on the ones before it in the order, given or
// computed) and with the Q letter (CV1Q to CV3Q, an error held at zero), in
// CV analyses by ML, GLS and LS: normal theory and robust, with
// SE=OBSERVED, in one group and in two, as zavcalc prints them.
//
// Expected numbers: the plain-python references beside this file, each
// fitting the model itself, named at each test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../estimation/three_tests.h"
#include "../reference/report_numbers.h"
#include "generated_lm_checks.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

// A CV analysis of them (f25.dat) by `method` with the model CV<form>Q,
// its candidates SET=PEE, the order the run computes (V4, V1, V2, V3).
std::string f25_q_letter_job(int form, const std::string& method) {
  return "/TITLE\n f25 cvq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f25.dat';\n"
         " ANALYSIS=CV; METHOD=" +
         method + ";\n/MODEL\n CV" + std::to_string(form) +
         "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n CV=FR; CONVERGENCE=0.000001;\n/END\n";
}

// Two groups of the Q letter's models that share nothing: the twelve
// cases f25.dat (the order V4, V1, V2, V3), then f30.dat's twelve as a CV
// analysis (the order V2, V1, V4, V3), by `method` (its options after it);
// writes both files.
std::string q_letter_groups_job(Zavcalc& z, int form, const std::string& method) {
  z.write("f25.dat", kF25Cases);
  z.write("f30.dat",
          "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
          "8 10 6 6\n5 7 4 5\n");
  auto group = [&](const char* data, bool last) {
    return "/TITLE\n cvq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;" +
           std::string(last ? "" : " GROUPS=2;") + "\n DATA='" + data + "';\n ANALYSIS=CV; METHOD=" + method +
           ";\n/MODEL\n CV" + std::to_string(form) + "Q V1 TO V4;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           "/TECHNICAL\n CV=FR; CONVERGENCE=0.000001;\n/END\n";
  };
  return group("f25.dat", false) + group("f30.dat", true);
}

// The first form's fourteen constraints of two groups: each group's 2, 3
// and 5 tested, the others not (a factor's variance and its error's
// confounded when released, or the error held at its bound).
std::vector<LmTest> q_letter_groups_constraints(LmTest a2, LmTest a3, LmTest a5, LmTest b2, LmTest b3,
                                                LmTest b5) {
  const LmTest untested = {"", kNone, 0.0};
  return std::vector<LmTest>{untested, a2, a3, untested, a5, untested, untested,
                             untested, b2, b3, untested, b5, untested, untested};
}

// The LM test of the models CV1Q, CV2Q and CV3Q generate, one group, by ML,
// LS and GLS (the weight the sample matrix's inverse, held) with the
// expected information: each variable has its own error, the order's last
// variable's error variance held at zero by the generated constraint
// (E3,E3)=0 (the order V4, V1, V2, V3); CV3Q's chain runs along the
// factors. Twelve cases of four variables (the twenty cases' models have
// one degree of freedom and D10's errors end at their bounds). The
// candidates (SET=PEE): the unit loadings and paths and the errors'
// covariances. Releasing CV1Q's constraints 1, 4, 6 and 7 leaves a
// factor's variance and its error's confounded: their multipliers'
// variances are 0 and they are not tested (the release of CV2Q's and
// CV3Q's one constraint is likewise of variance 0, printed 0.000 or not
// tested as rounding falls: not checked). By LS the constraints' tests are
// on the multipliers' normal-theory sandwich. Expected numbers:
// q_letter_reference.py (beside this file): its own fits over the
// constraints' null space (ML T 5.553993, the printed 5.554; GLS
// 4.073569), the information (n - 1)/2 tr(W Sigma_a W Sigma_b) (W Sigma^-1,
// I or the sample matrix's inverse), the score, the bordered inverse; LM =
// lambda^2 / (P X P')_jj and r^2 / v. With ROBUST: see
// TheRobustLmTestOfAQLetterModelLeavesItsBoundErrorOut.
TEST_F(Zavcalc, TheLmTestOfAQLetterModelTakesItsZeroError) {
  write("f25.dat", kF25Cases);
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> normal;    // some of the candidates' tests
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested); none: not checked
  };
  const Case cases[] = {
      {1,
       "ML",
       {{"V2,F2", 3.889083, 0.967120},
        {"E2,E1", 2.610982, 0.023286},
        {"V3,F3", 2.117701, -0.759935},
        {"V1,F1", 1.419596, -1.149830},
        {"E4,E2", 0.300557, 0.006956},
        {"E4,E3", 0.100855, 0.004565}},
       {{"", kNone, 0.0},
        {"", 1.419596, -0.021739},
        {"", 0.100855, -0.004565},
        {"", kNone, 0.0},
        {"", 2.610982, 0.023286},
        {"", kNone, 0.0},
        {"", kNone, 0.0}}},
      {1,
       "LS",
       {{"V2,F2", 0.005884, 0.809129}, {"E3,E1", 0.004031, -0.027073}, {"V1,F1", 0.002783, -0.737395}},
       {{"", kNone, 0.0},
        {"", 1.029590, -7.207132},
        {"", 0.024101, -1.409929},
        {"", kNone, 0.0},
        {"", 3.279635, 22.025162},
        {"", kNone, 0.0},
        {"", kNone, 0.0}}},
      {2,
       "ML",
       {{"V2,F4", 3.289761, 1.120141},
        {"V2,F1", 2.610982, 2.407800},
        {"V1,F4", 1.419596, -1.149830},
        {"V3,F4", 1.359905, -0.798861},
        {"E4,E2", 0.300557, 0.006956}},
       {}},
      {2, "LS", {{"V2,F4", 0.005879, 0.810153}, {"V1,F4", 0.002783, -0.737395}}, {}},
      {3,
       "ML",
       {{"V2,F2", 3.889083, 0.967120},
        {"F3,F2", 2.117701, -0.759935},
        {"F2,F1", 1.419596, 1.149830},
        {"E4,E1", 1.419596, -0.021739}},
       {}},
      {3, "LS", {{"F2,F1", 0.002783, 0.737395}, {"F3,F2", 0.001361, -0.389204}}, {}},
      {1,
       "GLS",
       {{"V2,F2", 3.645565, 2.026633},
        {"V3,F3", 2.417481, -1.749192},
        {"E2,E1", 2.305995, 0.024313},
        {"V1,F1", 1.541928, -3.699692},
        {"E4,E2", 0.546350, 0.009474}},
       {{"", kNone, 0.0},
        {"", 1.541928, -0.023952},
        {"", 0.010335, -0.001541},
        {"", kNone, 0.0},
        {"", 2.305995, 0.024313},
        {"", kNone, 0.0},
        {"", kNone, 0.0}}},
      {2, "GLS", {{"V2,F4", 3.129826, 3.169877}, {"V3,F4", 1.426956, -2.500829}}, {}},
      {3, "GLS", {{"F3,F2", 2.417481, -1.749192}, {"F2,F1", 1.541928, 3.699692}}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", f25_q_letter_job(c.form, c.method));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_GE(find_prefix(out, " (E3  ,E3  )=0;"), 0);
    expect_univariate(out, c.normal);
    if (c.released.empty()) continue;
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    expect_constraints(rows, c.released);
  }
  // RM1Q of an RM analysis (twelve cases, the order V1, V3, V2, V4; each
  // intercept tied to its factor's variance, (E1,E1)=0), as the run already
  // forms it: q_letter_reference.py's own fit T 40.053325, the printed
  // 40.053, E1's variance 0, the information with the means' part 2 mu_a'
  // W mu_b. E1 starts on its lower bound 0 with the gradient pulling it
  // inward: the step holds it there under its constraint, by the default
  // criterion and by a tight one (where the step once left the constraint,
  // E1's variance drifting to 0.320 and T to 39.571 below the constrained
  // minimum, the equality constraints still reported imposed). RM2Q and
  // RM3Q: TheLmTestOfTheSecondAndThirdQFormsOfAnRmAnalysis.
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  auto rm_job = [](int form, const std::string& technical = "", const std::string& method = "ML") {
    return "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat';\n"
           " ANALYSIS=RM; METHOD=" +
           method + ";\n/MODEL\n RM" + std::to_string(form) +
           "Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;" + technical + "\n/END\n";
  };
  // The default criterion stops short of the minimum (V1,F1 prints 3.910
  // for 3.908221): the tests are checked at the tight one. (By LS and GLS
  // see TheLmTestOfRm1qByLeastSquaresIsThatOfItsFit.)
  const struct {
    const char* technical;
    bool tests;
  } criteria[] = {{"", false}, {" CONVERGENCE=0.0001;", false}, {" CONVERGENCE=0.000001;", true}};
  for (const auto& criterion : criteria) {
    const std::string technical = criterion.technical;
    SCOPED_TRACE(technical);
    write("x.zav", rm_job(1, technical));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " (E1  ,E1  )=0;"), 0);
    EXPECT_LT(find_prefix(out, " ** NOTE: DO NOT TRUST THIS OUTPUT."), 0);
    EXPECT_GE(find_prefix(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    expect_printed(printed_value(out, "  CHI-SQUARE ="), 40.053325);
    const std::string e1 = line_with(out, " E1  -   V1");
    ASSERT_FALSE(e1.empty());
    EXPECT_EQ(std::strtod(e1.c_str() + 11, nullptr), 0.0) << e1;
    if (!criterion.tests) continue;
    expect_univariate(out, {{"V2,F2", 12.878154, 0.750266},
                            {"V1,F1", 3.908221, 0.243105},
                            {"E3,E1", 1.974508, -1.183249},
                            {"E2,E1", 1.640474, 0.979361},
                            {"E4,E3", 1.583008, 1.497168},
                            {"E4,E2", 1.457800, 2.123765},
                            {"V3,F3", 0.787134, -0.172625}});
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    const std::vector<LmTest> want = {
        {"", 1.254667, -1.016623}, {"", 1.125099, -1.145811}, {"", 1.457800, -2.123765},
        {"", kNone, 0.0},          {"", 0.003654, -0.026056}, {"", 1.327397, -0.733792},
        {"", 0.013808, -0.103115}, {"", 1.125099, -1.145811}, {"", 1.583008, -1.497168},
        {"", 1.457800, -2.123765}, {"", 0.551310, 0.503979}};
    expect_constraints(rows, want);
  }
  // The N letter's model is tested under its generated constraints
  // (../tests/nonlinear_zavcalc_test.cpp).
}

// rm12's twelve 0-1 cases (../factor/cases/rm12.dat) as rm12.dat, and as
// rm12b.dat each case as (V2, V1, V3).
void write_rm12_cases(Zavcalc& z) {
  const std::string rm12 = slurp("../../engine/factor/cases/rm12.dat");
  z.write("rm12.dat", rm12);
  std::string swapped;
  std::istringstream in(rm12);
  std::string a, b, c;
  while (in >> a >> b >> c) swapped += b + " " + a + " " + c + "\n";
  z.write("rm12b.dat", swapped);
}

// A run of `model` V1 TO V3 on rm12.dat (then, in a second group, on
// rm12b.dat) with the LM test of `set` and the /TECHNICAL `technical`
// (none when empty) in the last group.
std::string rm12_input(const std::string& analysis, const std::string& model, const std::string& method,
                       bool two_groups, const std::string& set, const std::string& technical) {
  auto group = [&](const char* data, bool first, bool last) {
    return std::string("/TITLE\n rm12\n/SPECIFICATIONS\n VARIABLES=3; CASES=12; MATRIX=RAW;") +
           (first && two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + analysis +
           "; METHOD=" + method + ";\n/MODEL\n " + model + " V1 TO V3;\n" +
           (last ? "/LMTEST\n SET=" + set + ";\n" : "") +
           (technical.empty() ? "" : "/TECHNICAL\n " + technical + ";\n") + "/END\n";
  };
  return two_groups ? group("rm12.dat", true, false) + group("rm12b.dat", false, true)
                    : group("rm12.dat", true, true);
}

// The LM test of the models CV1 to CV3 and RM1 to RM3 generate in CV and
// RA analyses when the command carries the R letter (CV1R ... RM3R V1 TO
// V3, the user's order): the estimates are those the regression of the
// block score on the chain implies, with zero iterations, and the test is
// taken there, the free parameters' gradient not 0 (a candidate's test
// from s_c - I_cF B s_F, a constraint's multiplier lambda = P s over all
// the free parameters). The twelve 0-1 cases of ../factor/cases/rm12.dat
// (regression coefficients RA .187107 .238994 .243711, model means
// .330189 .517296 .756289; CV .500123 .704729 .950012), one group and
// two (the cases, then each as (V2, V1, V3)). With the third form the
// held candidates come in the phase's order, each group's errors'
// covariance first. RM1R in an RM analysis (the intercepts tied to the
// variances; its third constraint's robust variance 0 by LS), as the run
// already forms it. Expected numbers:
// regression_letter_lm_reference.py (beside this file): those estimates,
// and at them the widened models, information, score and middle matrix
// of observed_cvrm_robust_reference.py's generated forms and their tests
// (lm_generated, lm_chain).
TEST_F(Zavcalc, TheLmTestOfAGeneratedModelWithTheRLetterTakesTheRegressionsEstimates) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;  // CV or RA
    int form;
    const char* method;
    bool two_groups;               // rm12, then its cases as (V2, V1, V3)
    std::vector<LmTest> normal;    // the candidates' normal-theory tests
    std::vector<LmTest> released;  // the generated constraints' tests; none: none generated
    std::vector<LmTest> held;      // the robust test with the significant candidates held
    std::vector<double> steps;     // its first forward steps
  };
  const Case cases[] = {
      {"RA",
       1,
       "ML",
       false,
       {{"V1,F1", 11.128091, 0.757143}, {"V3,F3", 5.560930, -0.483283}, {"V2,F2", 0.235576, -0.073828}},
       {{"", 11.128091, 0.250000}, {"", 2.240122, -0.076241}, {"", 6.833038, 0.166667}},
       {},
       {}},
      {"RA",
       1,
       "ML,ROBUST",
       false,
       {{"V1,F1", 11.128091, 0.757143}, {"V3,F3", 5.560930, -0.483283}, {"V2,F2", 0.235576, -0.073828}},
       {{"", 3.666667, 0.082374}, {"", 0.479750, -0.016328}, {"", 2.200000, 0.053661}},
       {{"", 3.666667, 0.082374},
        {"", 0.479750, -0.016328},
        {"", 2.200000, 0.053661},
        {"", 3.666667, 0.249476},
        {"", 3.666667, -0.318658}},
       {3.666667, 11.000000}},
      {"RA",
       2,
       "ML,ROBUST",
       false,
       {{"V1,F1", 11.128091, 0.757143},
        {"V2,F2", 6.833038, 0.890756},
        {"V3,F2", 6.833038, -0.890756},
        {"V2,F1", 3.408985, -0.313846},
        {"V3,F1", 0.968014, -0.252381}},
       {},
       {{"", 3.666667, 0.249476}, {"", 2.200000, 0.286792}, {"", 2.200000, -0.286792}},
       {3.666667, 4.714286}},
      {"RA",
       3,
       "ML,ROBUST",
       false,
       {{"V2,V3", 17.932007, -0.732044},
        {"V2,V1", 11.128091, -0.757143},
        {"E3,E2", 6.833038, -0.166667},
        {"V3,V2", 5.560930, -0.483283},
        {"V3,V1", 0.968014, -0.252381}},
       {},
       {{"", 2.200000, -0.053661},
        {"", 3.666667, -0.249476},
        {"", 4.661017, -0.190278},
        {"", 3.666667, -0.318658}},
       {4.661017, 9.000000, 11.000000}},
      {"RA",
       1,
       "LS,ROBUST",
       false,
       {{"V3,F3", 0.412308, -0.492370}, {"V1,F1", 0.374306, 0.883333}, {"V2,F2", 0.100608, 0.243219}},
       {{"", 6.493976, 5.060241}, {"", 1.571429, 1.428571}, {"", 3.666667, 4.000000}},
       {},
       {}},
      {"RA",
       1,
       "LS",
       false,
       {{"V3,F3", 0.412308, -0.492370}, {"V1,F1", 0.374306, 0.883333}, {"V2,F2", 0.100608, 0.243219}},
       {{"", 11.480520, 8.945860}, {"", 3.562187, 3.238351}, {"", 5.560930, 6.066469}},
       {},
       {}},
      {"RA",
       3,
       "GLS,ROBUST",
       false,
       {{"V2,V3", 5.590965, -0.822924},
        {"V3,V2", 3.672069, -0.595800},
        {"V2,V1", 3.218562, -0.910551},
        {"E3,E2", 2.895502, -0.212319},
        {"V3,V1", 2.413536, -0.668276}},
       {},
       {{"", 9.446670, -1.390438}},
       {9.446670}},
      {"CV",
       1,
       "ML,ROBUST",
       false,
       {{"V1,F1", 5.732452, 0.856933}, {"V3,F3", 3.138006, -0.474273}, {"V2,F2", 0.000245, -0.003357}},
       {{"", 1.587629, 0.118695}, {"", 0.327485, -0.049911}, {"", 1.140741, 0.138860}},
       {{"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 1.587629, 0.237331}},
       {1.587629, 2.286435, 3.024040}},
      {"CV",
       2,
       "ML,ROBUST",
       false,
       {{"V1,F1", 5.732452, 0.856933},
        {"V2,F2", 4.107534, 0.709492},
        {"V3,F2", 4.107534, -0.709492},
        {"V2,F1", 2.527606, -0.431152},
        {"V3,F1", 0.118122, -0.142822}},
       {},
       {{"", 1.587629, 0.237331}, {"", 1.140741, 0.197040}, {"", 1.140741, -0.197040}},
       {1.587629, 2.286435}},
      {"CV",
       3,
       "ML,ROBUST",
       false,
       {{"V2,V3", 9.280955, -0.640335},
        {"V2,V1", 5.732452, -0.856933},
        {"E3,E2", 4.107534, -0.500000},
        {"V3,V2", 3.138006, -0.474273},
        {"V3,V1", 0.118122, -0.142822}},
       {},
       {{"", 1.140741, -0.138860}, {"", 1.587629, -0.237331}, {"", 2.168291, -0.149600}},
       {2.168291, 2.286435}},
      {"CV",
       1,
       "GLS",
       false,
       {{"V1,F1", 3.674102, 0.932655}, {"V3,F3", 3.491309, -0.489091}, {"V2,F2", 0.651654, 0.203708}},
       {{"", 3.674102, 0.466442}, {"", 0.372461, 0.147448}, {"", 2.845315, 0.583518}},
       {},
       {}},
      {"CV",
       2,
       "LS,ROBUST",
       false,
       {{"V3,F1", 1.199684, -0.683506},
        {"V2,F2", 1.197279, 0.810848},
        {"V3,F2", 1.197279, -0.810848},
        {"V1,F1", 0.948469, 0.928344},
        {"V2,F1", 0.209524, 0.285644}},
       {},
       {},
       {}},
      {"CV",
       1,
       "LS,ROBUST",
       false,
       {{"V3,F3", 1.497696, -0.463429}, {"V1,F1", 0.948469, 0.928344}, {"V2,F2", 0.700427, 0.316923}},
       {{"", 1.904853, 0.932445}, {"", 0.629142, 0.444848}, {"", 1.571429, 0.750000}},
       {},
       {}},
      {"RA",
       1,
       "ML,ROBUST",
       true,
       {{"2,  V3,F3", 11.476485, -0.585635},
        {"1,  V1,F1", 11.128091, 0.757143},
        {"1,  V3,F3", 5.560930, -0.483283},
        {"2,  V1,F1", 3.872055, 0.504762},
        {"2,  V2,F2", 2.922748, 0.245082},
        {"1,  V2,F2", 0.235576, -0.073828}},
       {{"", 3.666667, 0.082374},
        {"", 0.479750, -0.016328},
        {"", 2.200000, 0.053661},
        {"", 2.200000, 0.094696},
        {"", 0.849975, -0.018216},
        {"", 3.666667, 0.059623}},
       {{"", 3.666667, 0.082374},
        {"", 0.479750, -0.016328},
        {"", 2.200000, 0.053661},
        {"", 2.200000, 0.094696},
        {"", 0.849975, -0.018216},
        {"", 3.666667, 0.059623},
        {"", 3.666667, 0.249476},
        {"", 3.666667, -0.318658},
        {"", 2.200000, 0.286792},
        {"", 5.500000, -0.280660}},
       {5.500000, 11.000000, 14.666667, 22.000000}},
      {"CV",
       1,
       "ML,ROBUST",
       true,
       {{"2,  V1,F1", 12.898017, 0.912204},
        {"1,  V1,F1", 5.732452, 0.856933},
        {"1,  V3,F3", 3.138006, -0.474273},
        {"2,  V3,F3", 2.402536, -0.414989},
        {"2,  V2,F2", 2.367405, -0.283522},
        {"1,  V2,F2", 0.000245, -0.003357}},
       {{"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 2.053333, 0.102341},
        {"", 0.995452, -0.069113},
        {"", 1.538077, 0.116260}},
       {{"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 2.053333, 0.102341},
        {"", 0.995452, -0.069113},
        {"", 1.538077, 0.116260},
        {"", 1.587629, 0.237331},
        {"", 2.053333, 0.145221}},
       {2.053333, 3.640962, 4.339769, 5.077373}},
      {"CV",
       2,
       "ML,ROBUST",
       true,
       {{"2,  V1,F1", 12.898017, 0.912204},
        {"2,  V2,F1", 9.467163, -0.632559},
        {"2,  V2,F2", 7.559812, 1.142577},
        {"1,  V1,F1", 5.732452, 0.856933},
        {"1,  V3,F2", 4.107534, -0.709492},
        {"2,  V3,F1", 0.083827, 0.101356}},
       {},
       {{"", 1.587629, 0.237331},
        {"", 1.140741, 0.197040},
        {"", 1.140741, -0.197040},
        {"", 2.053333, 0.145221},
        {"", 1.628196, -0.108790},
        {"", 1.538077, 0.232462},
        {"", 1.538077, -0.232462}},
       {2.053333, 3.640962, 4.339769, 4.976314}},
      {"RA",
       3,
       "ML,ROBUST",
       true,
       {{"1,  V2,V3", 17.932007, -0.732044},
        {"2,  V2,V3", 15.447028, -0.805471},
        {"2,  E3,E2", 15.374337, -0.250000},
        {"2,  V3,V2", 11.476485, -0.585635},
        {"2,  V2,V1", 3.872055, -0.504762},
        {"2,  V3,V1", 1.236455, -0.252381}},
       {},
       {{"", 2.200000, -0.053661},
        {"", 3.666667, -0.249476},
        {"", 4.661017, -0.190278},
        {"", 3.666667, -0.318658},
        {"", 3.666667, -0.059623},
        {"", 2.200000, -0.286792},
        {"", 4.661017, -0.243044},
        {"", 5.500000, -0.280660}},
       {5.500000, 11.000000, 15.661017, 20.000000}},
      {"RM",
       1,
       "ML,ROBUST",
       false,
       {{"V1,F1", 16.486442, 0.765127}, {"V3,F3", 0.395508, -0.113091}, {"V2,F2", 0.052970, 0.032808}},
       {{"", 3.966456, 0.178287},
        {"", 0.129806, -0.022720},
        {"", 5.348770, -0.284418},
        {"", 5.796202, 0.052811},
        {"", 0.028640, 0.003989},
        {"", 2.592409, 0.045348}},
       {{"", 3.966456, 0.178287},
        {"", 0.129806, -0.022720},
        {"", 5.348770, -0.284418},
        {"", 5.796202, 0.052811},
        {"", 0.028640, 0.003989},
        {"", 2.592409, 0.045348},
        {"", 7.880841, 0.365746}},
       {7.880841, 26.697228}},
      {"RM",
       1,
       "ML",
       false,
       {{"V1,F1", 16.486442, 0.765127}},
       {{"", 7.875847, 0.354008},
        {"", 0.441566, -0.077288},
        {"", 11.356851, -0.603895},
        {"", 34.497858, 0.314323},
        {"", 0.133731, 0.018628},
        {"", 8.819495, 0.154275}},
       {},
       {}},
      {"RM",
       1,
       "LS,ROBUST",
       false,
       {{"V3,F3", 0.193280, -0.132485}, {"V2,F2", 0.069268, -0.117966}, {"V1,F1", 0.053472, -0.176667}},
       {{"", 6.493976, 3.542169},
        {"", 3.666667, 3.333333},
        {"", kNone, 0.0},
        {"", 6.493976, 2.361446},
        {"", 3.227545, 1.760479},
        {"", 3.666667, 2.222222}},
       {},
       {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + std::to_string(c.form) + "R " + c.method +
                 (c.two_groups ? " two groups" : ""));
    write("x.zav", rm12_input(c.analysis,
                              std::string(std::string(c.analysis) == "CV" ? "CV" : "RM") +
                                  std::to_string(c.form) + "R",
                              c.method, c.two_groups, c.form == 3 ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " FREE PARAMETERS ARE CALCULATED FROM MODEL MEANS, FORCING ZERO ITERATIONS."),
              0);
    expect_lm_tables(out, std::string(c.method).find("ROBUST") != std::string::npos, c.normal, c.released,
                     c.held, c.steps);
  }
}

// The same test under a computed fitting order (/TECHNICAL RM=FR, CV=FR):
// the regression's coefficients are walked along the fitting order, so
// RA's (and RM's) model means, printed in that order, are V3 .3302, V2
// .5739, V1 .8129 of rm12 (order V3, V2, V1; coefficients .187107 .238994
// .243711), the first form's covariances each the earlier factor's
// variance. One group and two, the second the cases as (V2, V1, V3),
// whose own order (RA V3, V1, V2; CV V2, V1, V3, the first group's V1,
// V2, V3) relabels the first's, so its tests repeat the first group's
// under the new labels. Expected numbers:
// computed_order_regression_reference.py (beside this file): the order
// from the analysed matrix's row statistics, the estimates along it, and
// at them regression_letter_lm_reference.py's tests.
TEST_F(Zavcalc, TheLmTestOfTheRLettersModelUnderAComputedOrderTakesItsEstimatesAlongIt) {
  write_rm12_cases(*this);
  // Per run the analysis, its model command and method, whether a second
  // group of rm12's cases as (V2, V1, V3) follows (its order of its own:
  // RA V3, V1, V2; CV V2, V1, V3), the candidates' normal-theory tests, the generated constraints' (none:
  // none generated), the robust test with the significant candidates held and its first forward steps.
  struct Case {
    const char *analysis, *model, *method;
    bool two_groups;
    std::vector<LmTest> normal, released, held;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {"RA",
       "RM1R",
       "ML",
       false,
       {{"V3,F3", 3.797112, 0.504762}, {"V1,F1", 2.227758, -0.290411}, {"V2,F2", 0.000534, 0.003593}},
       {{"", 3.797112, 0.166667}, {"", 3.018252, -0.095890}, {"", 5.246010, 0.166667}},
       {},
       {}},
      {"RA",
       "RM1R",
       "ML,ROBUST",
       false,
       {{"V3,F3", 3.797112, 0.504762}},
       {{"", 2.200000, 0.096565}, {"", 0.866327, -0.027523}, {"", 2.200000, 0.069894}},
       {},
       {}},
      {"RA",
       "RM1R",
       "LS",
       false,
       {{"V3,F3", 0.122222, 0.504762}, {"V1,F1", 0.115494, -0.244801}, {"V2,F2", 0.027365, 0.119160}},
       {{"", 3.049494, 4.158401}, {"", 0.386443, 1.053935}, {"", 2.227758, 3.645422}},
       {},
       {}},
      {"RA",
       "RM2R",
       "ML,ROBUST",
       false,
       {{"V1,F2", 5.246010, -0.683871},
        {"V2,F2", 5.246010, 0.683871},
        {"V3,F3", 3.797112, 0.504762},
        {"V2,F3", 1.880003, -0.249915}},
       {},
       {{"", 2.200000, -0.286792}, {"", 2.200000, 0.286792}},
       {2.200000}},
      {"RA",
       "RM3R",
       "ML,ROBUST",
       false,
       {{"V2,V1", 8.810978, -0.585635},
        {"E2,E1", 5.246010, -0.166667},
        {"V2,V3", 3.797112, -0.504762},
        {"V1,V2", 2.227758, -0.290411}},
       {},
       {{"", 2.200000, -0.069894}, {"", 3.142857, -0.208895}},
       {3.142857, 3.142857}},
      {"RM",
       "RM1R",
       "ML,ROBUST",
       false,
       {{"V3,F3", 3.527113, 0.386158}, {"V2,F2", 0.380584, 0.088559}, {"V1,F1", 0.174127, -0.072064}},
       {{"", 2.288714, 0.221842},
        {"", 0.000501, 0.002091},
        {"", 2.531463, -0.227344},
        {"", 2.773704, 0.057431},
        {"", 0.465663, -0.020179},
        {"", 2.719914, 0.055473}},
       {},
       {}},
      {"RA",
       "RM1R",
       "ML,ROBUST",
       true,
       {{"1,  V3,F3", 3.797112, 0.504762},
        {"2,  V3,F3", 3.797112, 0.504762},
        {"1,  V1,F1", 2.227758, -0.290411},
        {"2,  V2,F2", 2.227758, -0.290411},
        {"2,  V1,F1", 0.000534, 0.003593}},
       {{"", 2.200000, 0.096565},
        {"", 0.866327, -0.027523},
        {"", 2.200000, 0.069894},
        {"", 2.200000, 0.096565},
        {"", 0.866327, -0.027523},
        {"", 2.200000, 0.069894}},
       {},
       {}},
      {"CV",
       "CV1R",
       "ML,ROBUST",
       true,
       {{"1,  V1,F1", 5.732452, 0.856933},
        {"2,  V2,F2", 5.732452, 0.856933},
        {"2,  V3,F3", 3.138006, -0.474273},
        {"2,  V1,F1", 0.000245, -0.003357}},
       {{"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860}},
       {{"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 1.587629, 0.118695},
        {"", 0.327485, -0.049911},
        {"", 1.140741, 0.138860},
        {"", 1.587629, 0.237331},
        {"", 1.587629, 0.237331}},
       {1.587629, 3.175258, 3.874064, 4.611668}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.model + " " + c.method +
                 (c.two_groups ? " two groups" : ""));
    const std::string model = c.model, keyword = model.substr(0, 2);
    write("x.zav", rm12_input(c.analysis, model, c.method, c.two_groups,
                              model[2] == '3' ? "PEE,BVV,GVV" : "PEE", keyword + "=FR"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const int means = find_prefix(out, " MODEL MEANS FROM REGRESSION EQUATION:");
    ASSERT_GE(means, 0);
    ASSERT_LT(static_cast<std::size_t>(means) + 3, out.size());
    if (keyword == "RM") {  // RA and RM: the order V3, V2, V1
      EXPECT_EQ(out[means + 2], "     VARIABLE         V3         V2         V1   ");
      EXPECT_EQ(out[means + 3], "       MEAN         0.3302     0.5739     0.8129");
    }
    expect_lm_tables(out, std::string(c.method).find("ROBUST") != std::string::npos, c.normal, c.released,
                     c.held, c.steps);
  }
}

// The robust LM test of the models CV1Q, CV2Q and CV3Q generate, one group,
// by ML, LS and GLS with the expected information (the twelve cases and
// the order V4, V1, V2, V3 of TheLmTestOfAQLetterModelTakesItsZeroError).
// The error variance (E3,E3) is held at zero by its bound and by the
// generated constraint alike: the sweep leaves it at its bound, so that the
// constraint's row is empty over the parameters it moves, and the robust
// test with the significant loading V2,F2 held leaves that row out (it had
// made the bordered matrix singular: "CANNOT BE CALCULATED BECAUSE OF A
// SINGULAR MATRIX"), its test not tested, as the reference's whole bordered
// matrix gives it a variance 0. Expected numbers: q_letter_more_reference.py
// (beside this file): q_letter_reference.py's fits, the middle matrix
// w^2 G Gamma G' / (n - 1) of the coefficients of variation's delta-method
// Gamma, the constraints' robust tests lambda^2 / (P M P')_jj and the
// forward steps, then with V2,F2's unit row.
TEST_F(Zavcalc, TheRobustLmTestOfAQLetterModelLeavesItsBoundErrorOut) {
  write("f25.dat", kF25Cases);
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> released;
    std::vector<double> released_steps;
    std::vector<LmTest> held;  // empty: nothing significant to hold
    std::vector<double> held_steps;
  };
  const LmTest untested = {"", kNone, 0.0};
  auto first_form = [&](LmTest c2, LmTest c3, LmTest c5) {
    return std::vector<LmTest>{untested, c2, c3, untested, c5, untested, untested};
  };
  const LmTest ml2 = {"", 1.114363, -0.017065}, ml3 = {"", 0.207276, -0.009383},
               ml5 = {"", 2.634289, 0.023493};
  std::vector<LmTest> held1 = first_form(ml2, ml3, ml5);
  held1.push_back({"", 4.073577, 1.012999});
  const std::vector<Case> cases = {
      {1,
       "ML",
       first_form(ml2, ml3, ml5),
       {2.634289, 4.306685, 4.390004},
       held1,
       {4.073577, 4.385770, 4.390004}},
      {1,
       "LS",
       first_form({"", 1.012526, -7.087679}, {"", 0.051706, -3.024812}, {"", 3.318082, 22.283362}),
       {3.318082, 4.384125, 4.390004},
       {},
       {}},
      {1,
       "GLS",
       first_form({"", 1.274522, -0.019798}, {"", 0.022238, -0.003315}, {"", 2.904593, 0.030625}),
       {2.904593, 4.356489, 4.390004},
       {},
       {}},
      {2, "ML", {untested}, {}, {}, {}},
      {3, "ML", {untested}, {}, {untested, {"", 4.073577, 1.012999}}, {4.073577}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", f25_q_letter_job(c.form, std::string(c.method) + ",ROBUST"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED"), 0);
    expect_constraint_tests(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                            c.released_steps);
    if (c.held.empty()) {
      EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"), 0);
      continue;
    }
    expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps);
  }
}

// The LM test of the models CV1Q, CV2Q and CV3Q generate in two groups that
// share nothing: the twelve cases of TheLmTestOfAQLetterModelTakesItsZeroError
// (the order V4, V1, V2, V3), then twelve others as a CV analysis (the
// order V2, V1, V4, V3: its third form's chain starts at F2, the first
// group's at F4, so each group's candidates take the labels of its own
// variables, where the second group's had taken the first's, V4,F4
// printed V4,F3). Each group's generated constraints are numbered after
// the previous group's, each group's tests are its own fit's (the
// information block diagonal), and the robust test's forward steps run
// over both. Expected numbers: q_letter_reference.py's and
// q_letter_more_reference.py's fits of each group (the second's ML T 2.146026),
// two_groups for the robust steps.
TEST_F(Zavcalc, TheLmTestOfQLetterModelsInTwoGroupsTakesEachGroupsOwn) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> normal;
    std::vector<LmTest> released;  // empty: not checked
    std::vector<double> released_steps;
    std::vector<LmTest> held;
    std::vector<double> held_steps;
  };
  // The first form's constraints: each group's 2, 3 and 5 tested.
  auto first_form = [&](LmTest a2, LmTest a3, LmTest a5, LmTest b2, LmTest b3, LmTest b5) {
    return std::vector<LmTest>{untested, a2, a3, untested, a5, untested, untested,
                               untested, b2, b3, untested, b5, untested, untested};
  };
  std::vector<LmTest> held =
      first_form({"", 1.114363, -0.017065}, {"", 0.207276, -0.009383}, {"", 2.634289, 0.023493},
                 {"", 0.482063, 0.014073}, {"", 1.161804, -0.030001}, {"", 0.128587, -0.011065});
  const std::vector<LmTest> robust_released = held;
  held.push_back({"", 4.073577, 1.012999});
  const std::vector<Case> cases = {
      {1,
       "ML",
       {{"1,  V2,F2", 3.889083, 0.967120},
        {"2,  V4,F4", 1.762999, -0.422997},
        {"2,  E4,E2", 1.168202, -0.016007},
        {"2,  V3,F3", 0.827926, 0.320668},
        {"2,  E3,E2", 0.403260, 0.010413}},
       first_form({"", 1.419596, -0.021739}, {"", 0.100855, -0.004565}, {"", 2.610982, 0.023286},
                  {"", 0.564876, 0.016490}, {"", 0.403260, -0.010413}, {"", 0.061577, -0.005299}),
       {},
       {},
       {}},
      {1,
       "LS",
       {{"2,  V4,F4", 0.006677, -0.396339}, {"1,  V2,F2", 0.005884, 0.809129}},
       first_form({"", 1.029590, -7.207132}, {"", 0.024101, -1.409929}, {"", 3.279635, 22.025162},
                  {"", 0.273380, 3.213192}, {"", 0.296775, -3.284423}, {"", 0.702334, -5.582491}),
       {},
       {},
       {}},
      {2,
       "ML",
       {{"1,  V2,F4", 3.289761, 1.120141},
        {"2,  V4,F2", 2.009346, -0.512982},
        {"2,  V3,F2", 0.931342, 0.399548},
        {"2,  V3,F1", 0.061577, 0.245438}},
       {},
       {},
       {},
       {}},
      {3,
       "ML",
       {{"1,  F3,F2", 2.117701, -0.759935},
        {"2,  V4,F4", 1.762999, -0.422997},
        {"2,  F3,F4", 0.827926, 0.320668},
        {"2,  F4,F1", 0.564876, -0.356164}},
       {},
       {},
       {},
       {}},
      {1,
       "ML,ROBUST",
       {{"2,  V4,F4", 1.762999, -0.422997}},
       robust_released,
       {2.634289, 4.306685, 5.468489, 5.977218, 6.061232, 6.144552},
       held,
       {4.073577, 5.235381, 5.744110, 6.056303, 6.140317, 6.144552}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", q_letter_groups_job(*this, c.form, c.method));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    const bool robust = !c.held.empty();
    if (!c.released.empty())
      expect_constraint_tests(out,
                              robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                     : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              c.released, c.released_steps);
    if (robust) expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps);
  }
}

// The LM test of the models CV1Q, CV2Q and CV3Q generate with SE=OBSERVED,
// one group, normal theory (the cases and the order of
// TheLmTestOfAQLetterModelTakesItsZeroError): the information the Hessian
// of the function fitted. By ML and GLS it is not positive along the unit
// loadings and two errors' covariances: their swept diagonal is negative
// and their tests 0, and the constraint 5 is not tested (its variance
// negative). CV2Q's V3,F4 by ML (a conditional information of 0.166 beside
// entries near 1000) prints 17.407 where the reference's differences give
// 17.409 to 17.414 as their steps fall: not checked. Expected numbers:
// q_letter_more_reference.py observed: q_letter_reference.py's fits, the
// Hessian by central differences (steps 1e-5 and 2e-5 extrapolated; the
// values checked agree to six figures with steps 1e-4), the score as with
// the expected information, by LS the constraints on the multipliers'
// normal-theory sandwich.
TEST_F(Zavcalc, TheObservedLmTestOfAQLetterModelTakesTheHessian) {
  write("f25.dat", kF25Cases);
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> normal;
    std::vector<LmTest> released;  // empty: not checked
  };
  const std::vector<Case> cases = {
      {1,
       "ML",
       {{"E4,E1", 3.791476, -0.058062},
        {"E4,E2", 1.007774, 0.023323},
        {"E4,E3", 0.120681, 0.005463},
        {"V2,F2", 0.0, 0.0},
        {"E2,E1", 0.0, 0.0}},
       {untested,
        {"", 3.791476, -0.058062},
        {"", 0.120681, -0.005463},
        untested,
        untested,
        untested,
        untested}},
      {1,
       "LS",
       {{"V1,F1", 0.007180, -1.902612},
        {"V2,F2", 0.003870, 0.532170},
        {"V3,F3", 0.002831, -0.809287},
        {"E4,E1", 0.002783, -0.019481}},
       {untested,
        {"", 1.029590, -7.207132},
        {"", 0.024101, -1.409929},
        untested,
        {"", 3.279635, 22.025162},
        untested,
        untested}},
      {1,
       "GLS",
       {{"E2,E1", 2.305995, 0.024313},
        {"E4,E1", 1.541928, -0.023952},
        {"E4,E2", 0.546350, 0.009474},
        {"V2,F2", 0.0, 0.0}},
       {untested,
        {"", 1.541928, -0.023952},
        {"", 0.010335, -0.001541},
        untested,
        {"", 2.305995, 0.024313},
        untested,
        untested}},
      {2, "LS", {{"V1,F4", 0.007180, -1.902613}, {"V2,F4", 0.004575, 0.630540}}, {}},
      {3, "ML", {{"E4,E1", 3.791476, -0.058062}, {"F3,F2", 0.0, 0.0}}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", f25_q_letter_job(c.form, std::string(c.method) + "; SE=OBSERVED"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    if (!c.released.empty())
      expect_constraint_tests(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released, {});
  }
}

// The normal-theory LM test of the model RM1R and CV1R generate in RA and
// CV analyses (rm12, the user's order V1, V2, V3) with SE=OBSERVED in one
// group: at the estimates the regression implies, the information the
// Hessian of the function fitted, a loading along which it is not positive
// printing 0; by LS the constraints' tests on the normal-theory sandwich,
// as with the expected information. Expected numbers:
// observed_regression_letter_reference.py (beside this file): first_form's model at
// the regression's values, F'' by central differences of the analytic
// gradient (steps 1e-4 max(1, |x|) and twice that, extrapolated), I =
// (n - 1)/2 F'' (swept diagonals negative: RA by LS V2,F2 V3,F3 (LM
// -1.185416 -0.001096), by GLS V1,F1 V3,F3, CV by LS and GLS all three;
// CV by ML the first constraint's variance -1.04311).
TEST_F(Zavcalc, TheObservedLmTestOfTheRLettersModelTakesTheHessian) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests
    std::vector<LmTest> released;  // the constraints' tests (NaN: not tested)
  };
  const Case cases[] = {
      {"RA",
       "ML",
       {{"V1,F1", 2.102637, 0.158853}, {"V2,F2", 0.146817, 0.043380}, {"V3,F3", 1.371125, -0.243879}},
       {{"", 0.534013, 0.038782}, {"", 0.074235, -0.007475}, {"", 0.387114, 0.027303}}},
      {"RA",
       "LS",
       {{"V1,F1", 0.378732, 0.417477}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}},
       {{"", 11.480520, 8.945860}, {"", 3.562187, 3.238351}, {"", 5.560930, 6.066469}}},
      {"RA",
       "GLS",
       {{"V1,F1", 0.0, 0.0}, {"V2,F2", 1.703885, 0.737434}, {"V3,F3", 0.0, 0.0}},
       {{"", 3.218562, 0.300654}, {"", 0.103761, -0.038436}, {"", 2.895502, 0.212319}}},
      {"CV",
       "ML",
       {{"V1,F1", 1.445060, 0.289952}, {"V2,F2", 0.071224, 0.049742}, {"V3,F3", 1.104927, -0.309874}},
       {{"", kNone, 0.0}, {"", 0.092656, -0.032859}, {"", 0.779672, 0.192088}}},
      {"CV",
       "LS",
       {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}},
       {{"", 5.031864, 2.463150}, {"", 0.982147, 0.694447}, {"", 3.138006, 1.497685}}},
      {"CV",
       "GLS",
       {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}},
       {{"", 3.674102, 0.466442}, {"", 0.372461, 0.147448}, {"", 2.845315, 0.583518}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.method);
    const bool cv = std::string(c.analysis) == "CV";
    write("x.zav", rm12_input(c.analysis, cv ? "CV1R" : "RM1R", std::string(c.method) + "; SE=OBSERVED",
                              false, "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), false, c.normal, c.released, {}, {});
  }
}

// The normal-theory LM test of the models RM2R/CV2R and RM3R/CV3R generate
// in RA and CV analyses (rm12, the user's order V1, V2, V3) with
// SE=OBSERVED in one group: at the estimates the regression implies, the
// information the Hessian of the function fitted over the variances and
// every candidate, a candidate along which it is not positive printing 0.
// Expected numbers: observed_regression_chain_reference.py (beside this file):
// regression_letter_lm_reference.py's chain forms at the regression's
// values, F'' by central differences (steps h and 2h, extrapolated), I =
// (n - 1)/2 F'' (the swept diagonals of the zero rows negative, e.g. RA2
// by GLS V1,F1 -6.109702; the third form's E3,E2 the first form's third
// constraint by ML and GLS).
TEST_F(Zavcalc, TheObservedLmTestOfTheRLettersChainModelsTakesTheHessian) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;
    int form;
    const char* method;
    std::vector<LmTest> normal;  // the candidates' tests
  };
  const Case cases[] = {
      {"RA",
       2,
       "ML",
       {{"V1,F1", 2.102637, 0.158853},
        {"V2,F1", 0.802206, -0.118188},
        {"V2,F2", 1.692981, 0.166436},
        {"V3,F1", 0.244197, -0.090816},
        {"V3,F2", 1.944245, -0.361528},
        {"V3,F3", 0.304233, 0.124449}}},
      {"RA",
       3,
       "ML",
       {{"V2,V1", 3.227849, -0.340617},
        {"V2,V3", 2.995423, -0.272311},
        {"V3,V1", 0.244197, -0.090816},
        {"V3,V2", 3.790243, -0.469858},
        {"E3,E2", 0.387114, -0.027303}}},
      {"RA",
       2,
       "GLS",
       {{"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0},
        {"V2,F2", 5.247962, 2.502042},
        {"V3,F1", 0.0, 0.0},
        {"V3,F2", 0.0, 0.0},
        {"V3,F3", 0.0, 0.0}}},
      {"RA",
       3,
       "GLS",
       {{"V2,V1", 0.0, 0.0},
        {"V2,V3", 0.0, 0.0},
        {"V3,V1", 0.0, 0.0},
        {"V3,V2", 0.0, 0.0},
        {"E3,E2", 2.895502, -0.212319}}},
      {"CV",
       2,
       "ML",
       {{"V1,F1", 1.445060, 0.289952},
        {"V2,F1", 1.995508, -0.457238},
        {"V2,F2", 0.954368, 0.164656},
        {"V3,F1", 0.067012, -0.108167},
        {"V3,F2", 2.007065, -0.462814},
        {"V3,F3", 0.139667, 0.100447}}},
      {"CV",
       3,
       "ML",
       {{"V2,V1", 6.506574, -1.305549},
        {"V2,V3", 3.333051, -0.356906},
        {"V3,V1", 0.067012, -0.108167},
        {"V3,V2", 5.705024, -1.151093},
        {"E3,E2", 0.779672, -0.192088}}},
      {"CV",
       2,
       "LS",
       {{"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0},
        {"V2,F2", 0.0, 0.0},
        {"V3,F1", 0.0, 0.0},
        {"V3,F2", 0.0, 0.0},
        {"V3,F3", 0.0, 0.0}}},
      {"CV",
       3,
       "LS",
       {{"V2,V1", 0.0, 0.0},
        {"V2,V3", 0.0, 0.0},
        {"V3,V1", 0.0, 0.0},
        {"V3,V2", 0.0, 0.0},
        {"E3,E2", 1.197279, -0.571429}}},
      {"CV",
       2,
       "GLS",
       {{"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0},
        {"V2,F2", 0.0, 0.0},
        {"V3,F1", 0.0, 0.0},
        {"V3,F2", 0.0, 0.0},
        {"V3,F3", 0.0, 0.0}}},
      {"CV",
       3,
       "GLS",
       {{"V2,V1", 0.0, 0.0},
        {"V2,V3", 0.0, 0.0},
        {"V3,V1", 0.0, 0.0},
        {"V3,V2", 0.0, 0.0},
        {"E3,E2", 2.845315, -0.583518}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + std::to_string(c.form) + "R " + c.method);
    const bool cv = std::string(c.analysis) == "CV";
    write("x.zav", rm12_input(c.analysis, std::string(cv ? "CV" : "RM") + std::to_string(c.form) + "R",
                              std::string(c.method) + "; SE=OBSERVED", false,
                              c.form == 3 ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), false, c.normal, {}, {}, {});
  }
}

// The robust LM test of the models CV3R and RM3R generate (rm12, the user's
// order) with SE=OBSERVED in one group: the candidates' normal-theory tests
// on the Hessian as above, then the significant ones held, the middle
// matrix from the gradient's own derivative in the analysed moments (an RA
// analysis by ML and a CV analysis by LS hold none). Expected numbers:
// observed_regression_chain_reference.py (beside this file), its robust lines.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheRLettersChainModelsHoldsTheSignificantPaths) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;  // the candidates' tests
    std::vector<LmTest> held;    // the robust test of the significant ones held
    std::vector<double> steps;   // its forward steps
  };
  const Case cases[] = {
      {"CV",
       "ML",
       {{"V2,V1", 6.506574, -1.305549}, {"V3,V2", 5.705024, -1.151093}, {"E3,E2", 0.779672, -0.192088}},
       {{"", 1.620554, -0.325165}, {"", 1.646061, -0.332123}},
       {1.646061, 4.859464}},
      {"RA", "ML", {{"V3,V2", 3.790243, -0.469858}, {"E3,E2", 0.387114, -0.027303}}, {}, {}},
      {"CV", "LS", {{"V2,V1", 0.0, 0.0}, {"E3,E2", 1.197279, -0.571429}}, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.method);
    const bool cv = std::string(c.analysis) == "CV";
    write("x.zav", rm12_input(c.analysis, cv ? "CV3R" : "RM3R",
                              std::string(c.method) + ",ROBUST; SE=OBSERVED", false, "PEE,BVV,GVV", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), true, c.normal, {}, c.held, c.steps);
  }
}

// The same under the computed order (/TECHNICAL RM=FR: rm12's RA order V3,
// V2, V1), the regression's values walked along it. Expected numbers:
// observed_regression_chain_reference.py's observed chain forms at
// computed_order_regression_reference.py's estimates (RA3 by GLS V2,V3's
// swept diagonal negative, LM -11.848665).
TEST_F(Zavcalc, TheObservedLmTestOfTheRLettersChainModelsTakesTheComputedOrder) {
  write_rm12_cases(*this);
  struct Case {
    const char* model;
    const char* method;
    std::vector<LmTest> normal;  // the candidates' tests
  };
  const Case cases[] = {{"RM2R",
                         "ML",
                         {{"V1,F2", 1.944245, -0.361528},
                          {"V2,F2", 1.198490, 0.156303},
                          {"V3,F3", 0.960001, 0.142219},
                          {"V2,F3", 0.683781, -0.128628},
                          {"V1,F1", 0.304233, 0.124449}}},
                        {"RM3R",
                         "GLS",
                         {{"V2,V1", 6.480155, -1.061189},
                          {"V1,V2", 5.874951, -1.249894},
                          {"V1,V3", 1.946579, -0.765955},
                          {"E2,E1", 1.714286, -0.166667},
                          {"V2,V3", 0.0, 0.0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.method);
    write("x.zav", rm12_input("RA", c.model, std::string(c.method) + "; SE=OBSERVED", false,
                              std::string(c.model) == "RM3R" ? "PEE,BVV,GVV" : "PEE", "RM=FR"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), false, c.normal, {}, {}, {});
  }
}

// The LM test of the models RM2R and RM3R generate in an RA analysis by LS
// (rm12, the user's order), with the expected information and with
// SE=OBSERVED, one group, robust too: the sweep of the free variances is
// the bounded step from the regression's values, and by LS that step would
// take F2's variance below 0 (0.187107 - 0.203798), so it is held on its
// bound and each candidate is tested at the end of the step (F1's and F3's
// moved on, F2's at 0), over the swept F1 and F3. With the observed
// information V3,F1's swept diagonal is small (0.017105, its gradient
// there -1.146901: 76.899344), and V3,F3's and V2,V1's are not positive
// (-3.646985, -0.732235): 0. Without the bound the plain tests would be
// V1,F1 0.378732 and E3,E2 0.229167. Expected numbers:
// bounded_step_chain_lm_reference.py (beside this file).
TEST_F(Zavcalc, TheLmTestOfTheRLettersChainModelsByLsHoldsAVarianceOnItsBound) {
  write_rm12_cases(*this);
  struct Case {
    int form;
    const char* se;              // the standard errors' option
    std::vector<LmTest> normal;  // the candidates' tests
  };
  const Case cases[] = {{2,
                         "",
                         {{"V3,F1", 0.386719, -0.567857},
                          {"V3,F2", 0.128906, -0.668067},
                          {"V1,F1", 0.115265, 0.234354},
                          {"V2,F2", 0.021484, 0.167017},
                          {"V2,F1", 0.017051, 0.090136},
                          {"V3,F3", 0.0, 0.0}}},
                        {3,
                         "",
                         {{"V3,V1", 0.386719, -0.567857},
                          {"V3,V2", 0.352368, -0.403181},
                          {"E3,E2", 0.128906, -0.125000},
                          {"V2,V1", 0.115265, -0.234354},
                          {"V2,V3", 0.067077, -0.083572}}},
                        {2,
                         "; SE=OBSERVED",
                         {{"V3,F1", 76.899344, -67.049696},
                          {"V3,F2", 0.623044, 0.873637},
                          {"V1,F1", 0.331602, 0.350531},
                          {"V2,F2", 0.217408, 0.585459},
                          {"V2,F1", 0.014380, 0.092386},
                          {"V3,F3", 0.0, 0.0}}},
                        {3,
                         "; SE=OBSERVED",
                         {{"V3,V1", 76.899344, -67.049696},
                          {"V3,V2", 0.176950, -0.407963},
                          {"V2,V3", 0.142933, 0.219535},
                          {"E3,E2", 0.128906, -0.125000},
                          {"V2,V1", 0.0, 0.0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.form) + c.se);
    write("x.zav", rm12_input("RA", "RM" + std::to_string(c.form) + "R", std::string("LS") + c.se, false,
                              c.form == 3 ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), false, c.normal, {}, {}, {});
  }
  // LS,ROBUST: the same normal-theory tests, then the robust test of the
  // significant candidate (V3,F1, of the third form the path V3,V1) held at
  // its value, at the end of the same bounded step.
  for (const char* model : {"RM2R", "RM3R"}) {
    SCOPED_TRACE(model);
    const bool third = std::string(model) == "RM3R";
    write("x.zav",
          rm12_input("RA", model, "LS,ROBUST; SE=OBSERVED", false, third ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), true,
                     {{third ? "V3,V1" : "V3,F1", 76.899344, -67.049696},
                      {third ? "E3,E2" : "V1,F1", third ? 0.128906 : 0.331602, third ? -0.125000 : 0.350531}},
                     {}, {{"", 2.849680, -2.484679}}, {2.849680});
  }
}

// The observed LM test of the model RM1R generates in an RA analysis under
// the computed order (RM=FR: rm12's order V3, V2, V1), one group, normal
// theory: the regression's values walked along the order, the covariances
// each the earlier factor's variance, the information the Hessian there
// (by LS the constraints on the normal-theory sandwich). Expected numbers:
// observed_regression_groups_reference.py order (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfTheRLettersFirstFormTakesTheComputedOrder) {
  write_rm12_cases(*this);
  struct Case {
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests
    std::vector<LmTest> released;  // the constraints' tests
  };
  const Case cases[] = {
      {"ML",
       {{"V3,F3", 0.960001, 0.142219}, {"V1,F1", 0.260584, -0.088839}, {"V2,F2", 0.083528, 0.035517}},
       {{"", 0.487840, 0.047254}, {"", 0.200425, -0.015617}, {"", 0.520558, 0.040562}}},
      {"LS",
       {{"V3,F3", 0.077558, 0.247948}, {"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}},
       {{"", 3.049494, 4.158401}, {"", 0.386443, 1.053935}, {"", 2.227758, 3.645422}}},
      {"GLS",
       {{"V1,F1", 2.508712, -0.555826}, {"V3,F3", 2.310806, 0.691259}, {"V2,F2", 0.291228, 0.191535}},
       {{"", 1.506849, 0.166667}, {"", 0.118124, -0.036450}, {"", 1.714286, 0.166667}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", rm12_input("RA", "RM1R", std::string(c.method) + "; SE=OBSERVED", false, "PEE", "RM=FR"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), false, c.normal, c.released, {}, {});
  }
}

// The robust LM test of the models RM1R and CV1R generate (rm12, the user's
// order) with SE=OBSERVED in one group: the loadings' normal-theory tests on
// the Hessian at the estimates the regression implies, the constraints'
// robust tests on the middle matrix from the gradient's own derivative in
// the analysed moments with that Hessian's bordered inverse (none of the
// loadings significant, so none held). Expected numbers:
// observed_regression_groups_reference.py robust (beside this file).
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheRLettersFirstFormTakesTheHessian) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests
    std::vector<LmTest> released;  // the constraints' robust tests
  };
  const Case cases[] = {
      {"RA",
       "ML",
       {{"V1,F1", 2.102637, 0.158853}, {"V2,F2", 0.146817, 0.043380}, {"V3,F3", 1.371125, -0.243879}},
       {{"", 0.843991, 0.061293}, {"", 0.075546, -0.007607}, {"", 0.533562, 0.037632}}},
      {"RA",
       "LS",
       {{"V1,F1", 0.378732, 0.417477}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}},
       {{"", 6.493976, 5.060241}, {"", 1.571429, 1.428571}, {"", 3.666667, 4.000000}}},
      {"CV",
       "ML",
       {{"V1,F1", 1.445060, 0.289952}, {"V2,F2", 0.071224, 0.049742}, {"V3,F3", 1.104927, -0.309874}},
       {{"", 3.318654, 0.332917}, {"", 0.087516, -0.031036}, {"", 0.655767, 0.161561}}},
      {"CV",
       "LS",
       {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}},
       {{"", 1.904853, 0.932445}, {"", 0.629142, 0.444848}, {"", 1.571429, 0.750000}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.method);
    const bool cv = std::string(c.analysis) == "CV";
    write("x.zav", rm12_input(c.analysis, cv ? "CV1R" : "RM1R",
                              std::string(c.method) + ",ROBUST; SE=OBSERVED", false, "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), true, c.normal, c.released, {}, {});
  }
}

// The observed LM test of the models the R letter generates in two groups
// (rm12's cases, then each as (V2, V1, V3), the user's order): each group's
// model at the estimates its own regression implies, its information the
// Hessian of its own function fitted, its constraints numbered after the
// first group's, normal theory and robust. Expected numbers:
// observed_regression_groups_reference.py groups (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfTheRLettersModelsTakesEachGroupsHessian) {
  write_rm12_cases(*this);
  struct Case {
    const char *analysis, *model, *method;
    std::vector<LmTest> normal, released, held;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {"RA",
       "RM1R",
       "ML",
       {{"1,  V1,F1", 2.102637, 0.158853},
        {"2,  V1,F1", 1.082665, 0.136527},
        {"2,  V3,F3", 0.727990, -0.146383}},
       {{"", 0.534013, 0.038782},
        {"", 0.074235, -0.007475},
        {"", 0.387114, 0.027303},
        {"", 0.315359, 0.034069},
        {"", 0.166398, -0.011239},
        {"", 0.932294, 0.047952}},
       {},
       {}},
      {"RA",
       "RM1R",
       "LS",
       {{"1,  V1,F1", 0.378732, 0.417477}, {"2,  V1,F1", 0.194616, 0.309536}, {"2,  V2,F2", 0.0, 0.0}},
       {{"", 11.480520, 8.945860},
        {"", 3.562187, 3.238351},
        {"", 5.560930, 6.066469},
        {"", 5.059769, 5.519748},
        {"", 3.007729, 3.281159},
        {"", 11.476485, 9.389851}},
       {},
       {}},
      {"RA",
       "RM2R",
       "GLS",
       {{"2,  V1,F1", 14.615809, 4.140259}, {"1,  V2,F2", 5.247962, 2.502042}, {"2,  V2,F2", 0.0, 0.0}},
       {},
       {},
       {}},
      {"RA",
       "RM3R",
       "GLS",
       {{"2,  E3,E2", 3.548654, -0.287234}, {"1,  E3,E2", 2.895502, -0.212319}},
       {},
       {},
       {}},
      {"CV",
       "CV1R",
       "ML",
       {{"2,  V1,F1", 2.549940, 0.276446},
        {"2,  V3,F3", 0.513592, -0.203189},
        {"2,  V2,F2", 0.013317, -0.021626}},
       {{"", kNone, 0.0},
        {"", 0.092656, -0.032859},
        {"", 0.779672, 0.192088},
        {"", kNone, 0.0},
        {"", 0.337295, -0.056951},
        {"", 0.668956, 0.131702}},
       {},
       {}},
      {"CV",
       "CV3R",
       "ML",
       {{"2,  V2,V1", 18.313059, -1.985795},
        {"2,  V3,V2", 6.051743, -1.428588},
        {"2,  V2,V3", 5.247924, -0.402160},
        {"2,  E3,E2", 0.668956, -0.131702}},
       {},
       {},
       {}},
      {"CV",
       "CV1R",
       "GLS",
       {{"2,  V1,F1", 0.0, 0.0}},
       {{"", 3.674102, 0.466442},
        {"", 0.372461, 0.147448},
        {"", 2.845315, 0.583518},
        {"", 4.048801, 0.602624},
        {"", 0.247702, 0.142125},
        {"", 2.680500, 0.492371}},
       {},
       {}},
      {"RA",
       "RM1R",
       "ML,ROBUST",
       {{"2,  V2,F2", 0.872549, 0.095670}},
       {{"", 0.843991, 0.061293},
        {"", 0.075546, -0.007607},
        {"", 0.533562, 0.037632},
        {"", 0.630632, 0.068129},
        {"", 0.139214, -0.009403},
        {"", 1.051322, 0.054075}},
       {},
       {}},
      {"RA",
       "RM1R",
       "LS,ROBUST",
       {{"2,  V1,F1", 0.194616, 0.309536}},
       {{"", 6.493976, 5.060241},
        {"", 1.571429, 1.428571},
        {"", 3.666667, 4.000000},
        {"", 4.661017, 5.084746},
        {"", 1.095618, 1.195219},
        {"", 5.500000, 4.500000}},
       {},
       {}},
      {"RA",
       "RM2R",
       "ML,ROBUST",
       {{"2,  V3,F2", 5.287785, -0.584917},
        {"2,  V2,F2", 2.045180, 0.178076},
        {"2,  V3,F3", 1.222039, 0.172593}},
       {},
       {{"", 1.937312, -0.214299}},
       {1.937312}},
      {"RA",
       "RM3R",
       "ML,ROBUST",
       {{"2,  V3,V2", 6.283700, -0.521311},
        {"2,  V2,V3", 3.557447, -0.323404},
        {"2,  E3,E2", 0.932294, -0.047952}},
       {},
       {{"", 3.624634, -0.300709}},
       {3.624634}},
      {"CV",
       "CV1R",
       "LS,ROBUST",
       {{"2,  V3,F3", 0.0, 0.0}},
       {{"", 1.904853, 0.932445},
        {"", 0.629142, 0.444848},
        {"", 1.571429, 0.750000},
        {"", 2.075549, 0.776944},
        {"", 0.211829, 0.224668},
        {"", 1.692308, 0.923077}},
       {},
       {}},
      {"CV",
       "CV2R",
       "ML,ROBUST",
       {{"2,  V2,F1", 7.511419, -0.764350},
        {"2,  V3,F2", 2.688766, -0.555377},
        {"2,  V2,F2", 1.666759, 0.180945}},
       {},
       {{"", 1.502863, -0.152929}},
       {1.502863}},
      {"CV",
       "CV3R",
       "ML,ROBUST",
       {{"2,  V2,V1", 18.313059, -1.985795}, {"1,  V2,V1", 6.506574, -1.305549}},
       {},
       {{"", 1.620554, -0.325165},
        {"", 1.646061, -0.332123},
        {"", 2.235379, -0.242396},
        {"", 3.586078, -0.274809},
        {"", 1.454511, -0.343355}},
       {3.586078, 5.232139, 8.445542, 9.847822, 12.390283}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.model + " " + c.method);
    const std::string model = c.model;
    write("x.zav", rm12_input(c.analysis, model, std::string(c.method) + "; SE=OBSERVED", true,
                              model[2] == '3' ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal,
                     c.released, c.held, c.steps);
  }
}

// The LM test of the models CV1Q, CV2Q and CV3Q generate with SE=OBSERVED
// in the two groups of TheLmTestOfQLetterModelsInTwoGroupsTakesEachGroupsOwn,
// normal theory: each group's information the Hessian of its own function
// fitted (block diagonal), its generated constraints numbered after the
// previous group's; the first group's tests those of
// TheObservedLmTestOfAQLetterModelTakesTheHessian. A candidate along which
// its group's Hessian is not positive prints 0 (the second group's V4,F4 of
// CV1Q by GLS, its r^2 / v -1.744234; V4,F2 of CV2Q by GLS -1.245624).
// Each group's constraints 1, 4 and 6 (a factor's variance and its error's
// confounded when released) are not tested: the reference's variances of
// the first group's are 0, its multipliers of the second's 0. Expected numbers:
// q_letter_observed_reference.py groups (beside this file): q_letter_reference.py's fits of each group and
// its observed information, the released constraints' forward steps over both groups.
TEST_F(Zavcalc, TheObservedLmTestOfQLetterModelsInTwoGroupsTakesEachGroupsHessian) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> normal;
    std::vector<LmTest> released;  // empty: not checked
    std::vector<double> steps;
  };
  const std::vector<Case> cases = {
      {1,
       "ML",
       {{"1,  E4,E1", 3.791476, -0.058062},
        {"2,  V4,F4", 3.481213, -0.835248},
        {"2,  E4,E2", 2.914921, -0.039941},
        {"2,  V3,F3", 0.907675, 0.351556},
        {"2,  E2,E1", 0.806891, 0.023555},
        {"2,  V1,F1", 0.486799, 0.306935},
        {"2,  V2,F2", 0.0, 0.0}},
       q_letter_groups_constraints({"", 3.791476, -0.058062}, {"", 0.120681, -0.005463}, untested,
                                   {"", 0.806891, 0.023555}, {"", 0.593201, -0.015318},
                                   {"", 0.070092, -0.006032}),
       {3.791475, 7.229349, 8.036240, 10.412329, 12.962770}},
      {1,
       "LS",
       {{"2,  V4,F4", 0.010643, -0.631801},
        {"2,  E4,E2", 0.004197, -0.023923},
        {"2,  V3,F3", 0.003170, 0.244216}},
       q_letter_groups_constraints({"", 1.029590, -7.207132}, {"", 0.024101, -1.409929},
                                   {"", 3.279635, 22.025162}, {"", 0.273380, 3.213192},
                                   {"", 0.296775, -3.284423}, {"", 0.702334, -5.582491}),
       {}},
      {1,
       "GLS",
       {{"2,  E4,E2", 0.925359, -0.013908},
        {"2,  V3,F3", 0.589604, 0.461129},
        {"2,  E3,E2", 0.394384, 0.010119},
        {"2,  V1,F1", 0.329622, 0.380288},
        {"2,  V4,F4", 0.0, 0.0}},
       q_letter_groups_constraints({"", 1.541928, -0.023952}, {"", 0.010335, -0.001541},
                                   {"", 2.305995, 0.024313}, {"", 0.371453, 0.013479},
                                   {"", 0.394384, -0.010119}, {"", 0.000365, -0.000402}),
       {2.305995, 3.704813, 4.099197, 4.659920, 5.320102, 5.688859}},
      {2,
       "ML",
       {{"2,  V4,F2", 6.101344, -1.557661},
        {"2,  V3,F2", 1.171945, 0.502767},
        {"2,  V4,F1", 0.114157, -0.455011}},
       {},
       {}},
      {2, "GLS", {{"2,  V3,F2", 1.825689, 1.455315}, {"2,  V4,F2", 0.0, 0.0}}, {}, {}},
      {3,
       "GLS",
       {{"2,  F4,F1", 1.376731, -1.588345}, {"2,  F3,F4", 0.589604, 0.461129}, {"2,  V4,F4", 0.0, 0.0}},
       {},
       {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", q_letter_groups_job(*this, c.form, std::string(c.method) + "; SE=OBSERVED"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    if (!c.released.empty())
      expect_constraint_tests(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", c.released,
                              c.steps);
  }
}

// The robust LM test of the models CV1Q, CV2Q and CV3Q generate with
// SE=OBSERVED, one group (the cases and the order of
// TheLmTestOfAQLetterModelTakesItsZeroError), by ML,ROBUST or LS,ROBUST:
// the bread the Hessian of the function fitted, the middle matrix that of
// the expected information's (the gradient is linear in the coefficients
// of variation by ML and LS, so the expected derivative in them is its
// own). CV1Q's constraint 5, not tested on the Hessian alone (its variance
// negative), is tested robust; by LS the Hessian over the free parameters
// is the expected information (the model linear in them), so the tests are
// those of TheRobustLmTestOfAQLetterModelLeavesItsBoundErrorOut. CV2Q's
// V3,F4 (printed 17.407, see TheObservedLmTestOfAQLetterModelTakesTheHessian)
// is held; CV2Q's and CV3Q's released constraint prints 0.000 where the
// reference's variance is 4.4e-13 (not checked). Expected numbers:
// q_letter_observed_reference.py robust (beside this file):
// q_letter_more_reference.py's robust test on q_letter_reference.py's
// observed information.
TEST_F(Zavcalc, TheObservedRobustLmTestOfAQLetterModelTakesTheHessianAsBread) {
  write("f25.dat", kF25Cases);
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> released;  // empty: not checked
    std::vector<double> released_steps;
    std::vector<LmTest> held;  // empty: nothing significant to hold
    std::vector<double> held_steps;
  };
  auto first_form = [&](LmTest c2, LmTest c3, LmTest c5) {
    return std::vector<LmTest>{untested, c2, c3, untested, c5, untested, untested};
  };
  const std::vector<Case> cases = {
      {1,
       "ML",
       first_form({"", 1.570915, -0.024057}, {"", 0.266940, -0.012084}, {"", 5.031454, 0.044872}),
       {5.031454, 13.629778, 30.241257},
       {},
       {}},
      {1,
       "LS",
       first_form({"", 1.012526, -7.087679}, {"", 0.051706, -3.024812}, {"", 3.318082, 22.283362}),
       {3.318082, 4.384125, 4.390004},
       {},
       {}},
      {2, "ML", {}, {}, {untested, {"", 4.074381, -2.393451}}, {4.074381}},
      {3, "ML", {}, {}, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    write("x.zav", f25_q_letter_job(c.form, std::string(c.method) + ",ROBUST; SE=OBSERVED"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    if (!c.released.empty())
      expect_constraint_tests(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              c.released, c.released_steps);
    if (c.held.empty()) {
      EXPECT_GE(find_prefix(out, " ***** THE ROBUST TEST PROCEDURE WILL NOT BE EXECUTED."), 0);
      continue;
    }
    expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps);
  }
  // GLS,ROBUST with SE=OBSERVED forms no robust statistics: its LM test is
  // the normal-theory one (TheObservedLmTestOfAQLetterModelTakesTheHessian).
  write("x.zav", f25_q_letter_job(1, "GLS,ROBUST; SE=OBSERVED"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  expect_constraint_tests(
      out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
      first_form({"", 1.541928, -0.023952}, {"", 0.010335, -0.001541}, {"", 2.305995, 0.024313}), {});
}

// The robust LM test of the models CV1Q, CV2Q and CV3Q generate with
// SE=OBSERVED in the two groups of
// TheLmTestOfQLetterModelsInTwoGroupsTakesEachGroupsOwn, by ML,ROBUST or
// LS,ROBUST: each group's bread the Hessian of its own function fitted,
// its middle matrix its own (the first group's tests those of
// TheObservedRobustLmTestOfAQLetterModelTakesTheHessianAsBread), the
// forward steps over both groups. The first form's constraint 5 of the
// first group is a direction along which the Hessian is nearly singular:
// the fit of both groups stopped by CONVERGENCE=0.000001 prints its test
// 5.032 and the second step's increment 8.599, so the runs converge to
// 0.00000001 (as the reference's Newton steps do), where they print 5.031
// and 8.598. Expected numbers: q_letter_observed_reference.py robust
// groups (beside this file): each group's robust test on its observed
// information, q_letter_more_reference.py's two_groups for the steps.
TEST_F(Zavcalc, TheObservedRobustLmTestOfQLetterModelsInTwoGroupsTakesEachGroupsHessianAsBread) {
  const LmTest untested = {"", kNone, 0.0};
  struct Case {
    int form;
    const char* method;
    std::vector<LmTest> released;  // empty: not checked
    std::vector<double> released_steps;
    std::vector<LmTest> held;  // empty: nothing significant to hold
    std::vector<double> held_steps;
  };
  const std::vector<Case> cases = {
      {1,
       "ML",
       q_letter_groups_constraints({"", 1.570915, -0.024057}, {"", 0.266940, -0.012084},
                                   {"", 5.031454, 0.044872}, {"", 1.027785, 0.030003},
                                   {"", 2.436782, -0.062924}, {"", 0.136122, -0.011714}),
       {5.031454, 13.629778, 30.241257, 32.678039, 36.688518, 41.868500},
       {},
       {}},
      {1,
       "LS",
       q_letter_groups_constraints({"", 1.012526, -7.087679}, {"", 0.051706, -3.024812},
                                   {"", 3.318082, 22.283362}, {"", 0.273085, 3.209731},
                                   {"", 0.680255, -7.528422}, {"", 0.837429, -6.656292}),
       {3.318082, 4.384125, 5.221554, 5.347594, 6.138672, 6.144552},
       {},
       {}},
      {2,
       "ML",
       {},
       {},
       {untested, untested, {"", 4.074381, -2.393451}, {"", 1.900946, -0.485308}},
       {4.074381, 5.975327}},
      {3, "ML", {}, {}, {}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CV") + std::to_string(c.form) + "Q " + c.method);
    std::string job = q_letter_groups_job(*this, c.form, std::string(c.method) + ",ROBUST; SE=OBSERVED");
    for (std::size_t at; (at = job.find("CONVERGENCE=0.000001;")) != std::string::npos;)
      job.replace(at, 21, "CONVERGENCE=0.00000001;");
    write("x.zav", job);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    if (!c.released.empty())
      expect_constraint_tests(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              c.released, c.released_steps);
    if (c.held.empty()) {
      EXPECT_GE(find_prefix(out, " ***** THE ROBUST TEST PROCEDURE WILL NOT BE EXECUTED."), 0);
      continue;
    }
    // CV2Q's held candidates: the first group's V3,F4 and the second's
    // V4,F2 (its normal-theory test on its Hessian).
    expect_univariate(out, {{"2,  V4,F2", 6.101344, -1.557661}});
    expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.held_steps);
  }
}

// The robust LM table, the last of the robust test, of the models the R
// letter generates (rm12, the user's order, one group): its rows are the
// carried candidates held at 0, each with its robust statistic; a Beta
// candidate's change is that of the printed path, of the sign of its
// normal-theory change and of its added constraint's change (RM3R by
// GLS,ROBUST V2,V3: normal -0.822924, robust -1.390438). A candidate held
// at a non-zero value, a unit loading of the second form, is conditioned
// on, not tested: when every carried one is, no candidate is left and the
// table says so (RM2R by LS,ROBUST with SE=OBSERVED V3,F1 = 1, robust
// 2.849680; CV2R by ML,ROBUST V1,F1, V2,F2 and V3,F2 = 1). Expected
// numbers: regression_letter_lm_reference.py (RM3R by GLS,ROBUST) and
// bounded_step_chain_lm_reference.py (RM3R by LS,ROBUST, SE=OBSERVED, the
// path V3,V1 of the chain's independent V, a Gamma element), beside this
// file.
TEST_F(Zavcalc, TheRobustLmTableOfTheRLettersModelsListsTheCandidatesHeldAtZero) {
  write_rm12_cases(*this);
  struct Case {
    const char* analysis;
    const char* model;
    const char* method;
    std::vector<LmTest> rows;  // the table's rows in order; none: no candidate left
  };
  const Case cases[] = {{"RA", "RM3R", "GLS,ROBUST", {{"V2,V3", 9.446670, -1.390438}}},
                        {"RA", "RM3R", "LS,ROBUST; SE=OBSERVED", {{"V3,V1", 2.849680, -2.484679}}},
                        {"RA", "RM2R", "LS,ROBUST; SE=OBSERVED", {}},
                        {"CV", "CV2R", "ML,ROBUST", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.model + " " + c.method);
    const std::string model = c.model;
    write("x.zav",
          rm12_input(c.analysis, model, c.method, false, model[2] == '3' ? "PEE,BVV,GVV" : "PEE", ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const int added = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(added, 0);
    const int table = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:", added);
    ASSERT_GT(table, added);
    const int none = find_prefix(out, "  *** THERE IS NO FIXED PARAMETER IN THIS MODEL", table);
    if (c.rows.empty()) {
      EXPECT_GT(none, table);
      continue;
    }
    EXPECT_LT(none, 0);
    ASSERT_GT(out.size(), static_cast<std::size_t>(table) + 5 + c.rows.size());
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      SCOPED_TRACE(c.rows[k].label);
      const std::string& line = out[static_cast<std::size_t>(table) + 5 + k];
      const std::string label = std::string(" ") + c.rows[k].label + " ";
      const std::size_t at = line.find(label);
      ASSERT_NE(at, std::string::npos) << line;
      const std::vector<double> v = numbers_of(line.substr(at + label.size()));
      ASSERT_GE(v.size(), 4u);
      expect_printed(v[0], c.rows[k].chi);
      expect_printed(v[3], c.rows[k].change);
    }
    EXPECT_TRUE(numbers_of(out[static_cast<std::size_t>(table) + 5 + c.rows.size()]).empty());
  }
}

// The LM test of the models CV2R/RM2R and CV3R/RM3R generate by LS, the
// user's order: rm12's cases as (V2, V1, V3) in one CV group, with the
// expected information and with SE=OBSERVED, and two groups (rm12's cases,
// then each as (V2, V1, V3)) with SE=OBSERVED in CV and RA analyses,
// robust too. Each group's sweep is the bounded step from its regression's
// values: on the swapped cases of a CV analysis the full step takes F2's
// variance (0.500123) below 0, so it is held on its bound 0 and the
// candidates are tested at the step's end over F1's and F3's variances
// (without the bound CV3R's E3,E2 would be 0.916667); the groups share
// nothing, so each group's step is its own (rm12's of a CV analysis
// crosses no bound, of an RA analysis holds F2 as in one group). With the
// observed information most swept diagonals are negative (CV2R's 2,V1,F1
// -8.165719): 0. Expected numbers: bounded_step_groups_reference.py
// (beside this file).
TEST_F(Zavcalc, TheLmTestOfTheRLettersChainModelsByLsHoldsEachGroupsVarianceOnItsBound) {
  write_rm12_cases(*this);
  struct Case {
    const char *analysis, *model, *method;
    bool two_groups;  // else the swapped cases alone
    std::vector<LmTest> normal, held;
    std::vector<double> steps;
  };
  const Case cases[] = {
      {"CV",
       "CV2R",
       "LS",
       false,
       {{"V3,F1", 0.789222, -0.380085},
        {"V3,F2", 0.618516, -0.547485},
        {"V1,F1", 0.613839, 0.253390},
        {"V2,F2", 0.043846, 0.089264},
        {"V2,F1", 0.012527, -0.036199},
        {"V3,F3", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "CV3R",
       "LS",
       false,
       {{"V3,V2", 0.901435, -0.281156},
        {"V3,V1", 0.789222, -0.380085},
        {"E3,E2", 0.618516, -0.273810},
        {"V2,V1", 0.613839, -0.253390},
        {"V2,V3", 0.393619, -0.075593}},
       {},
       {}},
      {"CV",
       "CV2R",
       "LS; SE=OBSERVED",
       false,
       {{"V3,F2", 16.688840, 1.408118}, {"V2,F2", 12.892613, 1.172361}, {"V1,F1", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "CV3R",
       "LS; SE=OBSERVED",
       false,
       {{"E3,E2", 0.618516, -0.273809}, {"V3,V2", 0.0, 0.0}, {"V2,V1", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "CV2R",
       "LS; SE=OBSERVED",
       true,
       {{"2,  V3,F2", 16.688840, 1.408118},
        {"2,  V2,F2", 12.892613, 1.172361},
        {"2,  V1,F1", 0.0, 0.0},
        {"1,  V1,F1", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "CV3R",
       "LS; SE=OBSERVED",
       true,
       {{"1,  E3,E2", 1.197279, -0.571429},
        {"2,  E3,E2", 0.618516, -0.273809},
        {"2,  V3,V2", 0.0, 0.0},
        {"1,  V3,V2", 0.0, 0.0}},
       {},
       {}},
      {"RA",
       "RM2R",
       "LS; SE=OBSERVED",
       true,
       {{"1,  V3,F1", 76.899344, -67.049696},
        {"1,  V3,F2", 0.623044, 0.873637},
        {"1,  V1,F1", 0.331602, 0.350531},
        {"1,  V2,F2", 0.217408, 0.585459},
        {"2,  V2,F1", 0.208188, 0.587760},
        {"2,  V1,F1", 0.194616, 0.309536},
        {"1,  V2,F1", 0.014380, 0.092386},
        {"1,  V3,F3", 0.0, 0.0},
        {"2,  V2,F2", 0.0, 0.0}},
       {},
       {}},
      {"RA",
       "RM3R",
       "LS; SE=OBSERVED",
       true,
       {{"1,  V3,V1", 76.899344, -67.049696},
        {"2,  E3,E2", 0.407407, -0.333333},
        {"1,  V3,V2", 0.176950, -0.407963},
        {"1,  V2,V3", 0.142933, 0.219535},
        {"1,  E3,E2", 0.128906, -0.125000},
        {"2,  V2,V1", 0.0, 0.0},
        {"1,  V2,V1", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "CV2R",
       "LS,ROBUST; SE=OBSERVED",
       true,
       {{"2,  V3,F2", 16.688840, 1.408118}, {"2,  V2,F2", 12.892613, 1.172361}},
       {{"", 38.025336, 3.457749}, {"", 121.728014, 10.270780}},
       {121.728014, 124.070083}},
      {"CV", "CV3R", "LS,ROBUST; SE=OBSERVED", true, {{"1,  E3,E2", 1.197279, -0.571429}}, {}, {}},
      {"RA",
       "RM2R",
       "LS,ROBUST; SE=OBSERVED",
       true,
       {{"1,  V3,F1", 76.899344, -67.049696}},
       {{"", 2.849680, -2.484679}},
       {2.849680}},
      {"RA",
       "RM3R",
       "LS,ROBUST; SE=OBSERVED",
       true,
       {{"1,  V3,V1", 76.899344, -67.049696}, {"2,  E3,E2", 0.407407, -0.333333}},
       {{"", 2.849680, -2.484679}},
       {2.849680}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.model + " " + c.method +
                 (c.two_groups ? " two groups" : ""));
    const std::string model = c.model;
    std::string input =
        rm12_input(c.analysis, model, c.method, c.two_groups, model[2] == '3' ? "PEE,BVV,GVV" : "PEE", "");
    if (!c.two_groups) input.replace(input.find("rm12.dat"), 8, "rm12b.dat");
    write("x.zav", input);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal, {},
                     c.held, c.steps);
  }
}

// The LM test of the models CV1 to CV3 and RM1, RM2 generate in CV and RA
// analyses when the command carries the C letter: two blocks of the items
// (V1 and V3, then V2), each block's score (its odds under ANALYSIS=CV)
// regressed on the other block's items, each regression's values walked
// along its own items (RA's model means from the last down, CV's running
// sums), the estimates those values with zero iterations, as with the R
// letter. The twelve 0-1 cases of cases/c12.dat (RA: b .166667 .154762
// .083333, the model means .75 .845238 .916667; CV: b .285714 .350649
// .142857, the running sums .285714 .350649 .428571), then
// cases/c12b.dat as a second group. By LS the second form's and CV2's
// sweep meets a variance's bound: the tests are taken at the end of the
// bounded step (F2's variance, of CV F1's, held at 0). Of CV1C by LS the
// released constraints' robust tests alone are checked (the candidates'
// step crosses a bound, which the first form's reference does not
// follow). RM3C of an RA analysis keeps the note, as does the C letter
// under a computed order (see lm_phase.cpp).
// Expected numbers: regression_letter_lm_reference.py C cases/c12.dat
// [cases/c12b.dat] (the estimates, then lm_generated and lm_chain of the
// widened models at them), bounded_step_chain_lm_reference.py's
// bounded_chain_test with its letter "C" for the second forms by LS, and
// observed_regression_letter_reference.py's observed_first_form for
// SE=OBSERVED.
TEST_F(Zavcalc, TheLmTestOfTheCLettersModelsTakesTheTwoRegressionsEstimates) {
  auto source = [](const char* name) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  write("c12.dat", source("c12.dat"));
  write("c12b.dat", source("c12b.dat"));
  auto job = [](const std::string& analysis, const std::string& model, const std::string& method,
                bool two_groups, const std::string& set) {
    auto group = [&](const char* data, bool first, bool last) {
      return std::string("/TITLE\n c12\n/SPECIFICATIONS\n VARIABLES=3; CASES=12; MATRIX=RAW;") +
             (first && two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + analysis +
             "; METHOD=" + method + ";\n/MODEL\n " + model + " V1 TO V3;\n" +
             (last ? "/LMTEST\n SET=" + set + ";\n" : "") + "/END\n";
    };
    return two_groups ? group("c12.dat", true, false) + group("c12b.dat", false, true)
                      : group("c12.dat", true, true);
  };
  struct Case {
    const char* analysis;
    const char* model;
    const char* method;
    bool two_groups;
    std::vector<LmTest> normal;    // the candidates' normal-theory tests
    std::vector<LmTest> released;  // the generated constraints' tests (robust with ROBUST); none: not checked
    std::vector<LmTest> held;      // the robust test with the significant candidates held; none: not checked
    std::vector<double> steps;     // its first forward steps
  };
  const std::vector<LmTest> ra_robust = {
      {"", 5.500001, 0.107143}, {"", 4.160377, -0.007719}, {"", 5.500000, 0.010204}};
  const std::vector<LmTest> cv_robust = {
      {"", 2.444445, 0.006413}, {"", 1.792138, -0.000842}, {"", 2.031507, 0.000954}};
  const Case cases[] = {
      {"RA",
       "RM1C",
       "ML,ROBUST",
       false,
       {{"V3,F3", 20.244131, -0.394366}, {"V1,F1", 17.111114, 0.444444}, {"V2,F2", 0.759690, 0.059197}},
       ra_robust,
       {ra_robust[0], ra_robust[1], ra_robust[2], {"", 5.500001, 0.142857}, {"", 5.500000, -0.107143}},
       {5.500001, 22.000002}},
      {"RA",
       "RM1C",
       "LS,ROBUST",
       false,
       {{"V1,F1", 0.488889, 0.444444}, {"V3,F3", 0.395780, -0.250008}, {"V2,F2", 0.036853, 0.076289}},
       {{"", 12.571429, 8.571429}, {"", 0.379310, 0.517241}, {"", 5.500000, 4.500000}},
       {},
       {}},
      {"RA",
       "RM1C",
       "GLS",
       false,
       {{"V1,F1", 3.142857, 0.444444}, {"V3,F3", 2.629404, -0.329938}, {"V2,F2", 0.033383, 0.037176}},
       {{"", 3.142857, 0.333333}, {"", 0.0, 0.0}, {"", 3.142857, 0.333333}},
       {},
       {}},
      {"RA",
       "RM2C",
       "ML",
       false,
       {{"V1,F1", 17.111111, 0.444444}, {"V2,F1", 7.333333, -0.190476}, {"V2,F2", 179.666667, 3.500000}},
       {},
       {},
       {}},
      {"RA",
       "RM2C",
       "LS",
       false,
       {{"V1,F1", 0.197111, 0.134921}, {"V3,F1", 0.386719, -0.250000}, {"V3,F2", 0.268953, -1.895833}},
       {},
       {},
       {}},
      {"CV",
       "CV1C",
       "ML,ROBUST",
       false,
       {{"V3,F3", 386.321995, -2.793651}, {"V1,F1", 245.025026, 2.250000}, {"V2,F2", 8.820431, 0.300161}},
       cv_robust,
       {cv_robust[0],
        cv_robust[1],
        cv_robust[2],
        {"", 2.444445, 0.022447},
        {"", 0.065792, 0.002239},
        {"", 3.170588, -0.022928}},
       {3.170588, 7.072735, 9.228141}},
      {"CV",
       "CV1C",
       "LS,ROBUST",
       false,
       {},
       {{"", 2.809731, 0.993339}, {"", 0.593286, 0.419495}, {"", 3.170588, 0.882721}},
       {},
       {}},
      {"CV",
       "CV1C",
       "GLS,ROBUST",
       false,
       {{"V1,F1", 4.950000, 2.250000}, {"V3,F3", 4.790913, -1.523895}, {"V2,F2", 0.431824, 0.457509}},
       {{"", 2.809731, 0.364900}, {"", 1.767272, 0.339803}, {"", 3.349777, 0.708487}},
       {},
       {}},
      {"CV",
       "CV2C",
       "LS",
       false,
       {{"V2,F2", 3.518534, 2.793651}, {"V3,F1", 1.817680, -1.232143}, {"V2,F1", 0.278322, 0.482143}},
       {},
       {},
       {}},
      {"CV",
       "CV3C",
       "ML",
       false,
       {{"E3,E2", 210.721089, -0.979592}, {"V2,V3", 192.680839, -3.785714}, {"V3,V2", 116.111620, -1.539359}},
       {},
       {},
       {}},
      {"CV",
       "CV3C",
       "GLS",
       false,
       {{"V2,V3", 7.682158, -2.671647}, {"V3,V2", 5.536039, -1.231671}, {"V3,V1", 4.440275, -1.565217}},
       {},
       {},
       {}},
      {"CV",
       "CV1C",
       "ML,ROBUST",
       true,
       {{"2,  V3,F3", 459.147801, -3.520000},
        {"2,  V1,F1", 98.609672, 1.447619},
        {"1,  V2,F2", 8.820431, 0.300161}},
       {cv_robust[0],
        cv_robust[1],
        cv_robust[2],
        {"", 1.987952, 0.010752},
        {"", 2.490849, -0.001539},
        {"", 2.581514, 0.001615}},
       {},
       {}},
      {"RA",
       "RM1C",
       "ML,ROBUST",
       true,
       {{"2,  V1,F1", 58.530960, 0.662791},
        {"2,  V2,F2", 14.601147, -0.251027},
        {"2,  V3,F3", 9.227826, -0.306122}},
       {ra_robust[0],
        ra_robust[1],
        ra_robust[2],
        {"", 11.000001, 0.093967},
        {"", 4.864958, -0.007386},
        {"", 5.500000, 0.008523}},
       {},
       {}},
      {"CV",
       "CV1C",
       "ML,ROBUST; SE=OBSERVED",
       false,
       {{"V2,F2", 28.740508, 0.214879}, {"V1,F1", 12.305556, 0.211692}, {"V3,F3", 11.984415, 0.201264}},
       {{"", 1.475531, 0.018342}, {"", 0.001819, -0.000040}, {"", 0.002228, 0.000049}},
       {},
       {}},
      {"RA",
       "RM1C",
       "ML; SE=OBSERVED",
       false,
       {{"V2,F2", 3.810866, 0.119687}, {"V1,F1", 3.544582, 0.167706}, {"V3,F3", 1.683102, 0.104414}},
       {{"", 4.652513, 0.131868}, {"", 0.080812, -0.002061}, {"", 0.097964, 0.002498}},
       {},
       {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.model + " " + c.method +
                 (c.two_groups ? " two groups" : ""));
    const std::string model = c.model;
    write("x.zav", job(c.analysis, model, c.method, c.two_groups,
                       model.find('3') != std::string::npos ? "PEE,BVV,GVV" : "PEE"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    if (!c.normal.empty()) expect_univariate(out, c.normal);
    const bool robust = std::string(c.method).find("ROBUST") != std::string::npos;
    if (!c.released.empty())
      expect_constraint_tests(out,
                              robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                     : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              c.released, {});
    if (!c.held.empty())
      expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", c.held, c.steps);
  }
  // The third form of an RA analysis keeps the note, as does the C
  // letter under a computed order.
  write("x.zav", job("RA", "RM3C", "ML", false, "PEE"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
  std::string computed = job("CV", "CV1C", "ML", false, "PEE");
  computed.insert(computed.rfind("/END"), "/TECHNICAL\n CV=FR;\n");
  write("x.zav", computed);
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
}

}  // namespace
}  // namespace zav::testing
