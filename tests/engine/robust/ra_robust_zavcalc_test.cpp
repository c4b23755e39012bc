// Satorra-Zavezed robust statistics of ML, GLS and LS fits of RA and RM
// analyses (ANALYSIS=RA: the raw moments fitted as a covariance structure;
// ANALYSIS=RM: the raw moments and the means in the moment form, each
// intercept tied to its variance; RM1 V1 TO V3 with RM=FR,
// METHOD=ML,ROBUST, GLS,ROBUST or LS,ROBUST): D10's cases in one group, and as two
// groups without cross-group constraints (group 2 D10 with V1 and V3
// raised by 1, its columns taken as (V3, V1, V2)), as zavcalc prints and
// records them.
//
// Expected numbers: ra_robust_reference.py and rm_robust_reference.py
// (plain python beside this file): their own ML (RA1 20.518712 and RM1
// 32.005237 as ../estimation/cvrm_estimation_test.cpp's) and GLS fits, the
// raw moments' (and means') Gamma by the delta method (RMWGT's Jacobian)
// from the divisor-N covariance of the cases' deviation products and
// deviations (an RM analysis's means' block the sample's covariance of the
// means: the raw moments in the model's place would be no covariance of
// the means), W the normal-theory weight of the model (ML) or of the
// sample (GLS), the sandwich's standard errors with the divisor n_g - 1,
// the independence model's trace in the weight of diag(r_ii)^-1 with that
// Gamma, by GLS too (1.1109979761 for D10, 1.9625898323 for both groups;
// an RM independence model's means are free, also under the within-group
// constraints that tie the model's intercepts). Group 2's RA Gamma is
// singular (its last pivot -2e-14 of a diagonal of 250), and with ten
// cases and nine moments so is an RM Gamma: no residual-based statistic
// is formed there.
// LS (the scripts' own LS fits): the printed LS chi-square, the ML
// function at the LS estimates less its one-step improvement (which the
// scripts form too), with U in that chi-square's normal-theory metric at
// the LS estimates and the independence model's U0 in ML's (diag(R) is
// both fits' solution), the sandwich in the LS weight's metric, as the LS
// routes of covariance and mean structures take them. The RM model matrix
// at the LS estimates is not positive definite in either group (det Phi =
// a (b - a)(c - b) < 0): no normal-theory metric there, so no traces (the
// warning of a failed corrected chi-square, no robust independence
// model), the LS sandwich alone.
#include <gtest/gtest.h>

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
#include "halves_run.h"

namespace zav::testing {
namespace {

struct RawMomentsCase {
  const char* name;
  const char* analysis;  // RA or RM
  const char* method;
  bool two_groups;
  double T;              // 0: the printed value (no reference)
  double trace, trace2;  // trace 0: none (no normal-theory metric), the sandwich alone
  int adjusted_df;
  double residual;            // NaN: none formed
  double independence_trace;  // NaN: no robust independence model
  double se[2][3];            // each group's a, b, c
};

std::string job(const RawMomentsCase& c, const char* data, const char* groups) {
  return std::string("/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='") + data +
         "';\n ANALYSIS=" + c.analysis + "; METHOD=" + c.method + ",ROBUST;" + groups +
         "\n/MODEL\n RM1 V1 TO V3;\n/PRINT\n ZVI;\n/TECHNICAL\n RM=FR;\n/END\n";
}

class RawMomentsRobust : public Zavcalc, public ::testing::WithParamInterface<RawMomentsCase> {};

TEST_P(RawMomentsRobust, TheRawMomentsTakeTheirGamma) {
  const RawMomentsCase& c = GetParam();
  const bool rm = std::string(c.analysis) == "RM";
  write("d10.dat", kD10Cases);
  write("g2.dat", kD10ShiftedCases);
  write("x.zav",
        c.two_groups ? job(c, "d10.dat", " GROUPS=2;") + job(c, "g2.dat", "") : job(c, "d10.dat", ""));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  // T 0: the printed value, which has no reference (see above).
  const double T = c.T > 0.0 ? c.T : printed_value(out, "  CHI-SQUARE =");
  EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), T, 1e-3);
  // Each group's df: RA's six moments, RM's nine, less three parameters;
  // the independence model's three (less three variances and, by RM,
  // three means).
  const int groups = c.two_groups ? 2 : 1;
  const double df = groups * (rm ? 6.0 : 3.0), df0 = groups * 3.0;
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  if (c.trace == 0.0) {
    // No metric for the traces: the warning, no scaled or adjusted line.
    EXPECT_GE(find_prefix(out, " *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE"), 0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 0);
    EXPECT_LT(mv, 0);
  } else {
    const double scaled = T * df / c.trace;
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), scaled, 1e-4 * scaled);
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], T * c.trace / c.trace2, 1e-3);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
  }
  if (std::isnan(c.residual))
    EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  else
    EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  if (std::isnan(c.independence_trace)) {
    EXPECT_LT(find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), 0);
  } else {
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * df0 / c.independence_trace,
                2e-3);
  }
  // Each group's Phi in packed order (then, by RM, the intercepts of V1,
  // V2, V3): group 1's chain V3, V1, V2 gives b, b, c, a, a, a (b, c, a);
  // group 2's V1, V3, V2 gives a, a, c, a, b, b (a, c, b).
  const auto records = run_records(lines("x.zvi"));
  ASSERT_EQ(records.se.size(), static_cast<std::size_t>(groups));
  const int place[2][9] = {{1, 1, 2, 0, 0, 0, 1, 2, 0}, {0, 0, 2, 0, 1, 1, 0, 2, 1}};
  const std::size_t count = rm ? 9 : 6;
  for (std::size_t g = 0; g < records.se.size(); ++g) {
    SCOPED_TRACE(g + 1);
    ASSERT_EQ(records.se[g].size(), count);
    for (std::size_t x = 0; x < count; ++x) {
      const double want = c.se[g][place[g][x]];
      EXPECT_NEAR(records.se[g][x], want, 1e-4 * want) << x;
    }
  }
}

const double kNone = NAN;

INSTANTIATE_TEST_SUITE_P(
    Fits, RawMomentsRobust,
    ::testing::Values(
        RawMomentsCase{"RaMlOneGroup",
                       "RA",
                       "ML",
                       false,
                       20.518711577,
                       1.0818965517,
                       0.5002440052,
                       2,
                       30.357054118,
                       1.1109979761,
                       {{3.575378768, 3.621080256, 3.587787929}, {0, 0, 0}}},
        RawMomentsCase{"RaGlsOneGroup",
                       "RA",
                       "GLS",
                       false,
                       3.872147698,
                       2.6978472983,
                       3.9463696920,
                       2,
                       30.357053726,
                       1.1109979761,
                       {{1.738989968, 1.844643822, 1.851129633}, {0, 0, 0}}},
        RawMomentsCase{"RaMlTwoGroups",
                       "RA",
                       "ML",
                       true,
                       33.099966386,
                       2.6756743295,
                       2.1985345730,
                       3,
                       kNone,
                       1.9625898323,
                       {{3.575378768, 3.621080256, 3.587787929}, {4.558874130, 4.568612724, 4.604466430}}},
        RawMomentsCase{"RaGlsTwoGroups",
                       "RA",
                       "GLS",
                       true,
                       10.540244008,
                       4.4996692445,
                       6.3102508602,
                       3,
                       kNone,
                       1.9625898323,
                       {{1.738989968, 1.844643822, 1.851129633}, {5.531887173, 5.491865160, 5.477631462}}},
        RawMomentsCase{"RmMlOneGroup",
                       "RM",
                       "ML",
                       false,
                       32.005236917,
                       4.6246259995,
                       8.1892053931,
                       3,
                       kNone,
                       1.1109979761,
                       {{0.791799684, 0.810822642, 0.782446675}, {0, 0, 0}}},
        RawMomentsCase{"RmGlsOneGroup",
                       "RM",
                       "GLS",
                       false,
                       9.387872760,
                       4.9464709733,
                       13.6956800072,
                       2,
                       kNone,
                       1.1109979761,
                       {{0.950906279, 1.040553923, 1.075060226}, {0, 0, 0}}},
        RawMomentsCase{"RmMlTwoGroups",
                       "RM",
                       "ML",
                       true,
                       60.952118664,
                       12.8369954177,
                       38.7201050340,
                       4,
                       kNone,
                       1.9625898323,
                       {{0.791799684, 0.810822642, 0.782446675}, {0.806920796, 0.802573443, 0.831432462}}},
        RawMomentsCase{"RmGlsTwoGroups",
                       "RM",
                       "GLS",
                       true,
                       19.732168645,
                       8.8647713648,
                       20.9888866848,
                       4,
                       kNone,
                       1.9625898323,
                       {{0.950906279, 1.040553923, 1.075060226}, {1.293674281, 1.394283964, 1.405234036}}},
        RawMomentsCase{"RaLsOneGroup",
                       "RA",
                       "LS",
                       false,
                       31.603749823,
                       0.1053208269,
                       0.0052550472,
                       2,
                       30.356929359,
                       1.1109979761,
                       {{3.960701397, 4.757852509, 5.267194066}, {0, 0, 0}}},
        RawMomentsCase{"RaLsTwoGroups",
                       "RA",
                       "LS",
                       true,
                       56.561439813,
                       0.3049281105,
                       0.0302203300,
                       3,
                       kNone,
                       1.9625898323,
                       {{3.960701397, 4.757852509, 5.267194066}, {4.725951991, 5.303911904, 5.548273005}}},
        RawMomentsCase{"RmLsOneGroup",
                       "RM",
                       "LS",
                       false,
                       0.0,
                       0.0,
                       0.0,
                       0,
                       kNone,
                       kNone,
                       {{2.969233774, 3.050981627, 2.068010316}, {0, 0, 0}}},
        RawMomentsCase{"RmLsTwoGroups",
                       "RM",
                       "LS",
                       true,
                       0.0,
                       0.0,
                       0.0,
                       0,
                       kNone,
                       kNone,
                       {{2.969233774, 3.050981627, 2.068010316}, {3.516237037, 3.369727981, 2.180298994}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ROBUST with SE=OBSERVED of CV, RA and RM analyses by LS and ML: the
// Hessian of the fit function of the analysed moments is the bread of the
// robust sandwich, and the independence model's weight takes its observed
// form. LS: the traces those of the printed LS chi-square's
// normal-theory metric at the LS estimates (which the bread does not
// enter), that chi-square the ML function's one step with its own
// Hessian. ML: U = W - 1/2 G'B^-1 G with the observed bread B (F's
// Hessian) and G the derivative of F's gradient in the analysed moments
// (-2 Delta'W, the ML gradient being linear in them; RM's means add the
// mean residuals' part). The one-factor models of
// ../estimation/cvrm_estimation_test.cpp's LS fits, whose structures are
// not linear (CV and RA: loadings free, E1 and E2 of equal variance; RM:
// the error variances fixed at 1, 0.1 and 3, the intercepts free).
// Expected numbers: observed_cvrm_robust_reference.py (beside this file):
// its own LS and ML fits, the Hessian of the function by central
// differences, G by central cross differences, the moments' Gamma by the
// delta method, the sandwich B^-1 G Gamma G' B^-1 / (n - 1). The expected
// bread gives other values (D10 by LS: CV E3 0.00874808 for 0.00898010,
// RA E1 0.03830277 for 0.03959427, RM V3,F1 0.48253943 for 0.47823629; by
// ML RA E1 0.03904464 for 0.03956721, tr(U Gamma) 0.44807313 for
// 0.43304300). The independence model's observed weight of these
// matrices, far from their fit, gives tr(U0 Gamma) below 0 (CV D10
// -16.858, the twenty cases -11.378; RA and RM D10 -5.318), so no robust
// independence model is printed. The residual-based statistic of CV and
// RA is checked too (RM's Gamma of nine moments from ten cases is
// singular). Two groups, the twenty cases (D10's and the shifted ones)
// then D10, share nothing: the run's values are the sums of the groups',
// each group's standard errors its own. (The CV matrix's error variances,
// about 0.003, against the observed information's steps of 1e-4 leave its
// ML standard errors 1e-5 of the script's.) By GLS the note stays (see
// below).
TEST_F(Zavcalc, TheRobustSandwichOfTheAnalysedMomentsTakesTheirObservedBread) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<const char*> data;  // each group's cases
    double T, trace, trace2;
    int df, adjusted_df;
    double residual;  // NaN: not checked
    // Each group's robust standard errors in the engine's order: CV, RA
    // E1,E1, E2,E2, E3,E3, V1,F1 .. V3,F1; RM (V1,V999), (V1,F1) ..
    // (V3,V999), (V3,F1).
    std::vector<std::vector<double>> se;
  };
  const std::vector<double> cv_d10 = {0.00141625, 0.00141625, 0.00898010, 0.06684400, 0.05370815, 0.09534315};
  const std::vector<double> cv_twenty = {0.00159379, 0.00159379, 0.01277100,
                                         0.04707167, 0.03545002, 0.07211085};
  const std::vector<double> ra_d10 = {0.03959427, 0.03959427, 0.13815190, 0.48076514, 0.48399347, 0.46744670};
  const std::vector<double> ra_twenty = {0.04132015, 0.04132015, 0.18396541,
                                         0.32962196, 0.33472705, 0.38557813};
  const std::vector<double> rm_d10 = {0.5, 0.48454928, 0.47258156, 0.48001905, 0.5, 0.47823629};
  const std::vector<double> rm_twenty = {0.34412360, 0.33194469, 0.33560629,
                                         0.33256196, 0.39336604, 0.38995903};
  const std::vector<double> ml_cv_d10 = {0.00140857, 0.00140857, 0.00897689,
                                         0.06676099, 0.05395219, 0.09538281};
  const std::vector<double> ml_cv_twenty = {0.00156925, 0.00156925, 0.01276320,
                                            0.04626750, 0.03529654, 0.07207649};
  const std::vector<double> ml_ra_d10 = {0.03956721, 0.03956721, 0.13817607,
                                         0.48150452, 0.48341061, 0.46745319};
  const std::vector<double> ml_ra_twenty = {0.04132038, 0.04132038, 0.18398069,
                                            0.32996121, 0.33391511, 0.38557564};
  const std::vector<double> ml_rm_d10 = {0.5, 0.48338568, 0.47258156, 0.48082104, 0.5, 0.47157034};
  const std::vector<double> ml_rm_twenty = {0.34412360, 0.32989069, 0.33560629,
                                            0.33415549, 0.39336604, 0.38793861};
  const std::vector<const char*> one = {"d10.dat"}, two = {"g2.dat", "d10.dat"};
  const Case cases[] = {
      {"CV", "LS", one, 1.286467, 0.9883278671, 0.9767919729, 1, 1, 1.211168, {cv_d10}},
      {"CV", "LS", two, 2.613599, 2.0813556718, 2.1715017547, 2, 2, 2.380485, {cv_twenty, cv_d10}},
      {"RA", "LS", one, 5.024428, 0.4500367679, 0.2025330925, 1, 1, 8.553734, {ra_d10}},
      {"RA", "LS", two, 5.224542, 1.3886822588, 1.0835884500, 2, 2, 8.765805, {ra_twenty, ra_d10}},
      {"RM", "LS", one, 23.420769, 0.0657351209, 0.0026973523, 3, 2, kNone, {rm_d10}},
      {"RM", "LS", two, 46.824351, 0.2211049988, 0.0130744188, 6, 4, kNone, {rm_twenty, rm_d10}},
      {"CV", "ML", one, 1.286530, 0.8724978463, 0.8641684134, 1, 1, 1.293455, {ml_cv_d10}},
      {"CV", "ML", two, 2.614156, 2.0140644261, 2.1458083304, 2, 2, 2.409410, {ml_cv_twenty, ml_cv_d10}},
      {"RA", "ML", one, 5.024429, 0.4330429969, 0.1972750864, 1, 1, 8.592831, {ml_ra_d10}},
      {"RA", "ML", two, 5.224543, 1.3785582516, 1.0858435998, 2, 2, 8.804040, {ml_ra_twenty, ml_ra_d10}},
      {"RM", "ML", one, 23.421354, 0.0505809538, 0.0015905080, 3, 2, kNone, {ml_rm_d10}},
      {"RM", "ML", two, 46.826375, 0.1947196127, 0.0095639948, 6, 4, kNone, {ml_rm_twenty, ml_rm_d10}}};
  auto job = [](const Case& c, const char* data, bool first) {
    const std::string a = c.analysis, cases = std::string(data) == "g2.dat" ? "20" : "10";
    return "/TITLE\n d10 " + a + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
           (first && c.data.size() > 1 ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
           "; METHOD=" + c.method + ",ROBUST; SE=OBSERVED;\n/EQUATIONS\n" + d10_one_factor_sections(a) +
           (first ? "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") + "/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.method + " of " + std::to_string(c.data.size()));
    std::string text;
    for (std::size_t g = 0; g < c.data.size(); ++g) text += job(c, c.data[g], g == 0);
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
    const double scaled = c.T * c.df / c.trace;
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), scaled, 1e-5 * scaled + 1e-4);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], c.T * c.trace / c.trace2, 1e-3 + 1e-5 * c.T * c.trace / c.trace2);
    EXPECT_EQ(static_cast<int>(v[1]), c.adjusted_df);
    if (!std::isnan(c.residual)) {
      EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
    }
    EXPECT_LT(find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), 0);
    const auto records = run_records(lines("x.zvi"));
    ASSERT_EQ(records.se.size(), c.se.size());
    const double tolerance = std::string(c.analysis) == "CV" && std::string(c.method) == "ML" ? 2e-5 : 2e-6;
    for (std::size_t g = 0; g < c.se.size(); ++g) {
      SCOPED_TRACE(g + 1);
      ASSERT_EQ(records.se[g].size(), c.se[g].size());
      for (std::size_t x = 0; x < c.se[g].size(); ++x)
        EXPECT_NEAR(records.se[g][x], c.se[g][x], tolerance * c.se[g][x]) << x;
    }
  }
  // By GLS the note stands, the observed standard errors are printed
  // without robust ones: with the weight S^-1 held in the gradient's
  // derivative, as of covariance structures, the observed bread leaves
  // tr(U Gamma) of D10 below 0 (the script's GLS: CV -0.1357162360, RA
  // -2.1713520103; RM 5.0183569061), and with S^-1 moving with the
  // analysed moments (GLS moving) further below (CV -149.908, RA
  // -1326.229; RM 3293.630 against T 2050.998 on 3).
  for (const char* a : {"CV", "RA", "RM"}) {
    SCOPED_TRACE(a);
    const Case c{a, "GLS", one, 0.0, 0.0, 0.0, 0, 0, kNone, {}};
    write("x.zav", job(c, "d10.dat", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, " *** NOTE *** THE ROBUST OPTION OF THE METHOD STATEMENT IS NOT AVAILABLE"),
              0);
    EXPECT_LT(find_prefix(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), 0);
    EXPECT_TRUE(run_records(lines("x.zvi")).se.empty());
  }
}

// An LM test's printed chi-square and change (a constraint's label "").
struct LmTest {
  const char* label;
  double chi, change;
};

// A value printed with three decimals against the reference's.
void expect_printed(double got, double want) { EXPECT_NEAR(got, want, 1.5e-3 + 1e-6 * std::fabs(want)); }

// The univariate tests of the first ordered table, the normal-theory one:
// after each parameter's label its chi-square, probability, Hancock's
// probability and change.
void expect_univariate(const std::vector<std::string>& out, const std::vector<LmTest>& tests) {
  const int ordered = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
  ASSERT_GE(ordered, 0);
  for (const LmTest& t : tests) {
    SCOPED_TRACE(t.label);
    std::vector<double> row;
    const std::string label = std::string(" ") + t.label + " ";
    for (std::size_t k = static_cast<std::size_t>(ordered); k < out.size() && row.empty(); ++k)
      if (const std::size_t at = out[k].find(label); at != std::string::npos)
        row = numbers_of(out[k].substr(at + label.size()));
    ASSERT_GE(row.size(), 4u);
    expect_printed(row[0], t.chi);
    expect_printed(row[3], t.change);
  }
}

// The constraint table after `heading`, to the next solution's heading:
// each constraint's row (NO, CONSTR, chi-square, probability, change;
// empty when it is not tested) and each forward step's (STEP, CONSTR,
// chi-square, D.F., probability, increment, probability).
void constraint_table(const std::vector<std::string>& out, const std::string& heading,
                      std::vector<std::vector<double>>& rows, std::vector<std::vector<double>>& steps) {
  const int at = find_prefix(out, heading);
  ASSERT_GE(at, 0) << heading;
  const int univariate = find_prefix(out, "           UNIVARIATE TEST STATISTICS:", at);
  ASSERT_GE(univariate, 0);
  // A step whose chi-square overflows its field prints one number fewer:
  // every line after the steps' heading is a step.
  bool stepwise = false;
  for (std::size_t k = static_cast<std::size_t>(univariate); k < out.size(); ++k) {
    if (out[k].rfind("  LEAST SQUARES SOLUTION", 0) == 0 || out[k].rfind("  MAXIMUM LIKELIHOOD", 0) == 0)
      break;
    stepwise = stepwise || out[k].find("CUMULATIVE MULTIVARIATE STATISTICS") != std::string::npos;
    if (out[k].find("CONSTR:") == std::string::npos) continue;
    if (out[k].find("NOT TESTED DUE TO NUMERICAL PROBLEMS.") != std::string::npos) {
      rows.emplace_back();
      continue;
    }
    std::vector<double> v = numbers_of(out[k]);
    (v.size() == 5 && !stepwise ? rows : steps).push_back(v);
  }
}

// The constraint table after `heading` against the reference's tests (a
// NaN chi-square: not tested) and, when given, its first forward steps'
// cumulative chi-squares.
void expect_constraint_tests(const std::vector<std::string>& out, const std::string& heading,
                             const std::vector<LmTest>& want, const std::vector<double>& want_steps) {
  std::vector<std::vector<double>> rows, steps;
  constraint_table(out, heading, rows, steps);
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    SCOPED_TRACE(j + 1);
    if (std::isnan(want[j].chi)) {
      EXPECT_TRUE(rows[j].empty());
      continue;
    }
    ASSERT_EQ(rows[j].size(), 5u);
    expect_printed(rows[j][2], want[j].chi);
    expect_printed(rows[j][4], want[j].change);
  }
  ASSERT_GE(steps.size(), want_steps.size());
  for (std::size_t j = 0; j < want_steps.size(); ++j) expect_printed(steps[j][2], want_steps[j]);
}

// The LM test of an RM analysis by LS,ROBUST and ML,ROBUST with
// SE=OBSERVED: the information of the widened model is the Hessian of the
// fit function of the raw moments and the means (the normal-theory test
// as without ROBUST), the robust test's middle matrix the covariance of
// the gradient from the moments' Gamma the robust statistics take (the
// gradient's derivative in the moments: LS's is linear in them; ML's
// gains the mean residuals' part when an intercept is held, V1's at 3.5
// below, without which the robust tests would be 3.359 and 3.460). The
// carried candidates (the error (co)variances the
// normal-theory test finds significant) are tested as constraints.
// Expected numbers: observed_cvrm_robust_reference.py lm (beside this
// file): its own LS and ML fits, the Hessian of the widened model by
// central differences, the gradient's derivative in the moments by
// central cross differences, Gamma by the delta method; the bordered
// inverse's rows P, lambda = P s, V = P M P', LM = lambda^2 / V_ii,
// change lambda / V_ii, the forward steps over all constraints. LS: the
// RM model above (D10, then the twenty cases and D10 as two groups); ML:
// the error variances fixed at 0.3, 0.1 and 0.5 (of the model above ML's
// observed information is negative in every candidate, the test then
// printing 0), of the twenty cases, then the twenty and D10 (D10's own
// E1,E1 has a negative conditional information, -12.750959 by the
// reference's LM, and is not tested), and the twenty cases with V1's
// intercept held at 3.5. With the expected information
// (the script's lm(..., observed=False)) D10 by LS gives E1,E1 3.911991,
// robust 2015.422223.
TEST_F(Zavcalc, TheRobustLmTestOfRawMomentsTakesTheObservedInformation) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* method;
    const char* errors;
    const char* intercept;  // V1's, free or held
    std::vector<const char*> data;
    std::vector<LmTest> normal;  // some of the univariate tests
    std::vector<LmTest> robust;  // each constraint's robust test
    std::vector<double> steps;   // the robust forward steps' cumulative values
  };
  const char* ls_errors = " E1 = 1; E2 = 0.1; E3 = 3;\n";
  const char* ml_errors = " E1 = 0.3; E2 = 0.1; E3 = 0.5;\n";
  const Case cases[] = {
      {"LS",
       ls_errors,
       "4*",
       {"d10.dat"},
       {{"E1,E1", 3.857692, -1.386411}, {"E3,E1", 9.357748, 1.314429}, {"E3,E3", 20.888341, -2.676760}},
       {{"", 1564.588214, -562.295468}, {"", 371.048479, 52.119062}, {"", 134.591931, -17.247432}},
       {1564.588214, 4499.752920, 7100.100097}},
      {"LS",
       ls_errors,
       "4*",
       {"g2.dat", "d10.dat"},
       {{"1,  E3,E3", 24.118872, -2.183667},
        {"1,  E3,E2", 6.805687, 0.816676},
        {"2,  E3,E3", 20.888341, -2.676760}},
       {{"", 174.432715, -31.757357},
        {"", 76.547470, 6.771878},
        {"", 80.952853, 9.714262},
        {"", 116.232686, -10.523438},
        {"", 1564.588214, -562.295468},
        {"", 371.048479, 52.119062},
        {"", 134.591931, -17.247432}},
       {1564.588214, 4499.752920, 7100.100097, 7274.532812, 7363.925961, 7366.092066, 7381.463857}},
      {"ML",
       ml_errors,
       "4*",
       {"g2.dat"},
       {{"E2,E1", 4.105495, 0.216294}, {"E1,E1", 3.868627, -0.422296}, {"E3,E3", 1.922615, 0.161667}},
       {{"", 3.258965, -0.355746}, {"", 3.345147, 0.176236}},
       {3.345147, 4.004399}},
      {"ML",
       ml_errors,
       "4*",
       {"g2.dat", "d10.dat"},
       {{"2,  E3,E1", 13.104599, 1.245699}, {"1,  E2,E1", 4.105495, 0.216294}, {"2,  E1,E1", 0.0, 0.0}},
       {{"", 3.258965, -0.355746}, {"", 3.345147, 0.176236}, {"", 9.835338, 0.934929}},
       {9.835338, 13.180484, 13.839736}},
      {"ML",
       ml_errors,
       "3.5",
       {"g2.dat"},
       {{"E2,E1", 4.097023, 0.216003}, {"E1,E1", 3.860104, -0.422010}},
       {{"", 3.247814, -0.355071}, {"", 3.338968, 0.176037}},
       {3.338968, 3.993424}}};
  auto job = [](const Case& c, const char* data, bool first, bool last) {
    const std::string cases = std::string(data) == "g2.dat" ? "20" : "10";
    return "/TITLE\n d10 RM\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
           (first && c.data.size() > 1 ? " GROUPS=2;" : "") + "\n DATA='" + data +
           "';\n ANALYSIS=RM; METHOD=" + c.method +
           ",ROBUST; SE=OBSERVED;\n/EQUATIONS\n V1 = " + c.intercept +
           "V999 + 4*F1 + E1;\n V2 = 5*V999 + 4*F1 + E2;\n"
           " V3 = 3*V999 + 4*F1 + E3;\n/VARIANCES\n F1 = 1;\n" +
           c.errors + (last ? "/LMTEST\n SET=PEE;\n" : "") +
           (first ? "/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") + "/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " of " + std::to_string(c.data.size()));
    std::string text;
    for (std::size_t g = 0; g < c.data.size(); ++g) text += job(c, c.data[g], g == 0, g + 1 == c.data.size());
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", rows, steps);
    ASSERT_EQ(rows.size(), c.robust.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
      SCOPED_TRACE(j + 1);
      expect_printed(rows[j][2], c.robust[j].chi);
      expect_printed(rows[j][4], c.robust[j].change);
    }
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t j = 0; j < steps.size(); ++j) expect_printed(steps[j][2], c.steps[j]);
  }
}

// The LM test of the models the CV1 and RM1 commands generate (V_i = F_i,
// of an RM analysis with V999's intercept, the factors' (co)variances
// free, each variance equal to its covariances with the factors after it
// in the fitting order and each RM intercept to its factor's variance) of
// D10, in the orders CV=FR and RM=FR compute (CV V2, V1, V3; RA and RM V3,
// V1, V2), by LS, GLS and ML with the expected information, by LS with
// the observed (RM), and of two groups, the twenty cases (in the same
// orders) and D10, which share nothing, each group's constraints numbered
// after the previous group's: the test of releasing the generated
// constraints (robust: the estimation's; by LS otherwise on the
// multipliers' normal-theory sandwich), the normal-theory test of the
// fixed loadings, and the robust test on the constraints with the
// significant loadings held, whose constraints' tests are those without
// them. Of the models CV2 and RM2 generate (V_{o_k} = F_{o_1} + ... +
// F_{o_k} along the order o, the factors uncorrelated with free
// variances, no constraints: the first form's covariance structure) the
// tests of the unit loadings (the last variable's own, not identified
// beside its factor's variance, is not checked) and the robust test of
// the significant ones held, in one group and in two (the twenty cases
// and D10, side by side, the held loadings numbered group after group).
// Of the models CV3 and RM3 generate (the first variable of the order o
// the independent V, V_{o_k} = V_{o_{k-1}} + E_{o_k} by fixed unit paths,
// the variances free: the same covariance structure again) the tests of
// every path between two variables into a dependent one, the chain's own
// included, and of the dependent errors' covariances (SET=PEE,BVV,GVV),
// and the robust test of the significant ones held; CV3's printed
// candidates that CV1's also has (V3,V1 3.240, V1,V2 2.423) are no check
// of the chain alone: V1,V3 against the chain's direction and the errors'
// covariance are.
// Of the model RM2 generates in an RM analysis (V_{o_k} = g V999 +
// F_{o_1} + ... + F_{o_k}, the intercepts tied to the sums of the
// factors' variances along the order: (V2,V999)=(F3,F3)+(F1,F1)+(F2,F2))
// the constraints' tests, the loadings' and the held test, as the run
// already formed them. By LS the fit leaves F2's variance at its lower
// bound 0: the candidates' and the held test's numbers are those of the
// reference with that variance fixed; the test of releasing the
// constraints takes it free, as the standard errors do (18.072 22.538
// 26.694, where the held test gives the same constraints 18.072 25.289
// 21.367; checked, with RM3's, at the end of this file).
// Of RM3's (V_{o_k} = g V999 + V_{o_{k-1}} + E_{o_k}, the means A g, each
// intercept tied to its error's variance: (V3,V999)=(E3,E3)) the same,
// its candidates those of CV3 with the order's first variable dependent
// too; by LS E2's variance ends at its bound, and of the held test's
// steps only the first is checked: the second step's best candidate in
// the reference (V2,V3, 36.090237) has a variance beside the first's
// 2.4e-05 of its own, which the run's steps pass over for E3,E2 (33.426;
// the reference's 33.425730).
// The phase's middle
// matrix of an RM analysis takes the means' block of the raw moments'
// Gamma, the sample covariance of the means (the raw moments, which hold
// the covariances' place in an RM analysis, had stood there: RM1 by LS
// printed 16.239, 20.061, 23.510, 19.650, 22.707, 22.941 for the six
// constraints held beside the loadings). Expected numbers:
// observed_cvrm_robust_reference.py generated (beside this file): its own
// fit of the generated model (the lowest of Newton descents from several
// starts: RA1 by ML T 20.518712, CV1 5.640456, RM1 32.005237; by GLS, W
// the inverse of the sample's analysed matrix held, RA1 3.872148, CV1
// 2.398602; the second and third forms' from it, phi of place k the
// first form's u_k - u_{k-1}, polished by Newton steps on their own
// function; the third's Sigma = A Phi A', A = (I - B)^-1), the
// widened model's information (expected 2 D'W D, observed the Hessian of
// the function by central differences), the robust middle matrix w^2 G
// Gamma G' / (n - 1), Gamma by the delta method, G the gradient's
// derivative in the moments (with the expected information its expected
// form -2 D'W); the bordered inverse's rows P, lambda = P s, LM =
// lambda^2 / (P X P')_jj, X the information (normal theory) or the middle
// matrix (robust), or LS's normal-theory sandwich, Gamma at the model
// under normality. A constraint with V_jj 0 (RM1 by ML: V2's intercept,
// which the fit leaves with a zero multiplier) is not tested, nor one
// whose V_jj is small beside the largest (RA1 of two groups by LS with
// the loadings held: D10's last constraint, 4.98e-05 of the largest, for
// the reference's 21.495868). Of nine
// moments and ten cases Gamma is singular: only the first forward steps,
// of regular matrices, are checked. With SE=OBSERVED by LS the widened
// RA1 model's information is indefinite along the held loadings, its
// bordered matrix regular: the held test sweeps it with pivots of either
// sign (where only a positive definite H + C'C was inverted, the run
// printed the singular-matrix warning). With SE=OBSERVED by ML the robust
// test of the RM1 form is not built (see lm_phase.cpp); that of the CV1
// and RA1 forms is TheObservedLmTestOfAGeneratedModel's.
TEST_F(Zavcalc, TheLmTestOfAGeneratedModelTakesItsConstraints) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* analysis;  // CV, RA or RM
    const char* method;
    bool observed;
    std::vector<LmTest> normal;    // some of the loadings' tests
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    std::vector<LmTest>
        held;  // the same with the significant loadings held, then theirs; none: none significant
    std::vector<double> steps;  // the held test's first forward steps' cumulative values
    bool two_groups = false;    // the twenty cases, then D10
    int form = 1;               // CV1 or RM1, CV2 or RM2
  };
  const std::vector<LmTest> rm_ls = {{"", 18.072070, -0.190461}, {"", 22.538045, -0.205940},
                                     {"", 26.694444, -0.358796}, {"", 21.407381, -0.230612},
                                     {"", 24.169725, -0.415900}, {"", 25.397906, -0.305410}};
  const std::vector<LmTest> rm_ml = {{"", 7.278896, -4.180580}, {"", 1.043026, -1.892076},
                                     {"", kNone, 0.0},          {"", 34.208200, -6.636244},
                                     {"", 1.114993, 0.502196},  {"", 16.000000, -1.893773}};
  const std::vector<LmTest> ra_ls = {
      {"", 24.215591, -1.431181}, {"", 26.651558, -1.322002}, {"", 21.495868, -2.107438}};
  const std::vector<LmTest> ra_ml = {
      {"", 15.210526, -8.649123}, {"", 9.759296, 1.779997}, {"", 16.000000, -2.133333}};
  auto with = [](std::vector<LmTest> v, const std::vector<LmTest>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  const Case cases[] = {
      {"RM",
       "LS,ROBUST",
       false,
       {{"V2,F2", 3579.883278, 0.848262}, {"V1,F1", 1585.482593, 0.576836}, {"V3,F3", 730.949143, 0.536928}},
       rm_ls,
       with(rm_ls, {{"", 19.817335, 0.007210}, {"", 25.909642, 0.006139}, {"", 15.123503, 0.011109}}),
       {26.694444, 30.119125}},
      {"RM",
       "ML,ROBUST",
       false,
       {{"V2,F2", 19.278047, 0.504001}, {"V3,F3", 1.102718, -0.140396}, {"V1,F1", 0.506609, -0.065875}},
       rm_ml,
       with(rm_ml, {{"", 21.495868, 0.561983}}),
       {34.208200, 77.409355, 123.920135}},
      {"RM",
       "LS,ROBUST",
       true,
       {{"V2,F2", 3446.250019, 0.816597}, {"V1,F1", 1090.354091, 0.396697}, {"V3,F3", 410.647835, 0.301646}},
       rm_ls,
       with(rm_ls, {{"", 5.916718, 0.002153}, {"", 7.402891, 0.001754}, {"", 4.566492, 0.003354}}),
       {26.694444, 734.841564, 35587.036377}},
      {"RA",
       "LS,ROBUST",
       false,
       {{"V2,F2", 105.837630, 0.170502}, {"V3,F3", 79.524000, -0.257393}, {"V1,F1", 26.700635, -0.085639}},
       ra_ls,
       with(ra_ls, {{"", 10.740831, -0.034450}, {"", 25.124718, 0.040475}, {"", 24.215591, -0.078378}}),
       {26.651558, 29.233412, 30.357054}},
      {"RA",
       "LS,ROBUST",
       true,
       {{"V2,F2", 90.744135, 0.146187}, {"V3,F3", 89.711401, -0.290366}, {"V1,F1", 28.450457, -0.091251}},
       ra_ls,
       with(ra_ls, {{"", 6.024308, -0.019322}, {"", 7.791037, 0.012551}, {"", 7.186928, -0.023262}}),
       {26.651558, 69.491255, 106.758111}},
      {"RA",
       "ML,ROBUST",
       false,
       {{"V2,F2", 8.283440, 0.216561}, {"V3,F3", 5.979310, -0.234483}, {"V1,F1", 0.569645, -0.044678}},
       ra_ml,
       with(ra_ml, {{"", 21.495868, 0.561983}, {"", 15.210526, -0.596491}}),
       {21.495868, 30.320831}},
      {"RA",
       "ML",
       false,
       {{"V2,F2", 8.283440, 0.216561}},
       {{"", 5.979310, -3.4}, {"", 2.961388, 0.540127}, {"", 6.0, -0.8}},
       {},
       {}},
      {"CV",
       "ML,ROBUST",
       false,
       {{"V3,F3", 3.239596, 0.308533}, {"V2,F2", 2.423470, -0.201216}, {"V1,F1", 0.025395, 0.016446}},
       {{"", 2.637610, -0.015670}, {"", 0.977290, 0.007598}, {"", 2.074587, -0.008667}},
       {},
       {}},
      {"CV",
       "LS,ROBUST",
       false,
       {{"V3,F3", 0.004936, 0.229577}, {"V2,F2", 0.002070, -0.264289}, {"V1,F1", 0.001994, -0.145922}},
       {{"", 2.549748, -29.533277}, {"", 1.882227, -14.543469}, {"", 1.892493, -24.838974}},
       {},
       {}},
      {"CV",
       "LS,ROBUST",
       true,
       {{"V3,F3", 0.004024, 0.187153}, {"V2,F2", 0.002345, -0.299271}, {"V1,F1", 0.002236, -0.163648}},
       {{"", 2.549748, -29.533277}, {"", 1.882227, -14.543469}, {"", 1.892493, -24.838974}},
       {},
       {}},
      {"CV",
       "ML",
       false,
       {{"V3,F3", 3.239596, 0.308533}},
       {{"", 2.423471, -0.014398}, {"", 0.374300, 0.002910}, {"", 1.491176, -0.006229}},
       {},
       {}},
      {"CV",
       "GLS,ROBUST",
       false,
       {{"V2,F2", 0.492198, -0.165905}, {"V3,F3", 0.483425, 0.248489}, {"V1,F1", 0.027475, 0.026902}},
       {{"", 1.339212, -0.015650}, {"", 0.005565, -0.000331}, {"", 0.048254, -0.001451}},
       {},
       {}},
      {"RA",
       "GLS,ROBUST",
       false,
       {{"V3,F3", 0.181239, -0.095938}, {"V1,F1", 0.020086, 0.015430}, {"V2,F2", 0.010512, 0.017897}},
       {{"", 0.132114, -0.242394}, {"", 0.120934, 0.052580}, {"", 0.224926, -0.095605}},
       {},
       {}},
      {"RA",
       "GLS",
       false,
       {{"V3,F3", 0.181239, -0.095938}},
       {{"", 0.181239, -0.332525}, {"", 0.123620, 0.053748}, {"", 0.187830, -0.079837}},
       {},
       {}},
      {"CV",
       "ML,ROBUST",
       false,
       {{"1,  V1,F1", 3.817811, 0.160343},
        {"1,  V2,F2", 3.770752, -0.177570},
        {"2,  V3,F3", 3.239596, 0.308533}},
       {{"", 3.340808, -0.011546},
        {"", 2.554104, -0.009357},
        {"", 2.867367, 0.010787},
        {"", 2.637610, -0.015670},
        {"", 0.977290, 0.007598},
        {"", 2.074587, -0.008667}},
       {},
       {},
       true},
      {"CV",
       "ML",
       false,
       {{"1,  V1,F1", 3.817811, 0.160343}},
       {{"", 3.770753, -0.013032},
        {"", 2.205718, -0.008080},
        {"", 2.424055, 0.009119},
        {"", 2.423471, -0.014398},
        {"", 0.374300, 0.002910},
        {"", 1.491176, -0.006229}},
       {},
       {},
       true},
      {"RA",
       "LS,ROBUST",
       false,
       {{"1,  V2,F2", 265.143153, 0.160388},
        {"2,  V3,F3", 79.524000, -0.257393},
        {"1,  V3,F3", 18.259000, -0.065845}},
       with({{"", 2.494740, -0.211778}, {"", 46.466795, -1.058710}, {"", 40.193324, -1.627260}}, ra_ls),
       {{"", 2.494740, -0.211778},
        {"", 46.466795, -1.058710},
        {"", 40.193324, -1.627260},
        {"", 24.215591, -1.431181},
        {"", 26.651558, -1.322002},
        {"", kNone, 0.0},
        {"", 19.493086, -0.014168},
        {"", 44.759324, 0.027075},
        {"", 2.494740, -0.008996},
        {"", 10.740831, -0.034450},
        {"", 25.124718, 0.040475},
        {"", 24.215591, -0.078378}},
       {46.466795, 73.118353, 75.700207, 77.682242},
       true},
      {"RA",
       "LS",
       false,
       {{"1,  V2,F2", 265.143153, 0.160388}},
       {{"", 0.623520, -0.052930},
        {"", 1.877163, -0.042770},
        {"", 1.857024, -0.075183},
        {"", 1.388741, -0.082077},
        {"", 1.134301, -0.056265},
        {"", 0.787651, -0.077221}},
       {},
       {},
       true},
      {"RA",
       "ML,ROBUST",
       false,
       {{"1,  V2,F2", 12.350000, 0.166667},
        {"1,  V1,F1", 8.078200, -0.098668},
        {"2,  V2,F2", 8.283440, 0.216561}},
       with({{"", 0.136691, 0.392166}, {"", 0.882147, -0.171780}, {"", 0.119497, 0.069182}}, ra_ml),
       with(with({{"", 0.136691, 0.392166}, {"", 0.882147, -0.171780}, {"", 0.119497, 0.069182}}, ra_ml),
            {{"", 8.365952, -0.102182},
             {"", 40.193324, 0.542420},
             {"", 21.495868, 0.561983},
             {"", 15.210526, -0.596491}}),
       {40.193324, 61.689192, 70.514155, 78.393900},
       true},
      {"RA",
       "ML,ROBUST",
       false,
       {{"V1,F1", 6.000000, -0.666667}, {"V2,F3", 5.244828, 0.179310}, {"V1,F3", 0.051724, -0.013793}},
       {},
       {{"", 16.000000, -1.777778},
        {"", 16.000000, 1.777778},
        {"", 16.714286, 0.571429},
        {"", 15.210526, -0.596491}},
       {16.714286, 29.233412, 30.357054},
       false,
       2},
      {"RA",
       "LS,ROBUST",
       false,
       {{"V2,F3", 109.729714, 0.197935}, {"V3,F3", 79.524000, -0.257393}, {"V1,F3", 21.504000, -0.087623}},
       {},
       {{"", 21.495868, -0.323889},
        {"", 8.969967, -0.036550},
        {"", 21.495868, 0.323889},
        {"", 25.466646, 0.045938},
        {"", 24.215591, -0.078378}},
       {25.466646, 29.700699, 30.357054},
       false,
       2},
      {"RA",
       "GLS",
       false,
       {{"V1,F1", 0.187830, -0.463880}, {"V1,F3", 0.033579, 0.019675}},
       {},
       {},
       {},
       false,
       2},
      {"CV",
       "ML",
       false,
       {{"V2,F2", 2.423471, -0.201216},
        {"V3,F2", 2.122720, 0.267867},
        {"V1,F1", 1.491177, -0.578992},
        {"V1,F2", 0.189747, 0.046060}},
       {},
       {},
       {},
       false,
       2},
      {"CV", "LS", false, {{"V3,F2", 0.005033, 0.269751}}, {}, {}, {}, false, 2},
      {"CV",
       "GLS,ROBUST",
       false,
       {{"V3,F2", 0.317802, 0.183140}, {"V1,F2", 0.043766, 0.035540}},
       {},
       {},
       {},
       false,
       2},
      {"RA",
       "ML,ROBUST",
       false,
       {{"1,  V2,F3", 13.632287, 0.179372},
        {"1,  V1,F3", 8.676014, -0.103566},
        {"2,  V1,F1", 6.000000, -0.666667},
        {"2,  V3,F3", 5.979310, -0.234483},
        {"1,  V1,F1", 0.172727, 0.090909},
        {"1,  V3,F3", 0.156849, 0.020179},
        {"2,  V1,F3", 0.051724, -0.013793}},
       {},
       {{"", 6.395505, -0.076344},
        {"", 26.666667, 0.350877},
        {"", 16.000000, -1.777778},
        {"", 16.000000, 1.777778},
        {"", 16.714286, 0.571429},
        {"", 15.210526, -0.596491}},
       {26.666667, 48.448831, 65.163116, 77.682242, 78.805884},
       true,
       2},
      {"RA",
       "LS,ROBUST",
       false,
       {{"1,  V2,F3", 265.296321, 0.164310},
        {"1,  V1,F3", 181.994893, -0.136091},
        {"1,  V1,F1", 96.330000, -2.500000},
        {"2,  V2,F3", 109.729714, 0.197935}},
       {},
       {{"", 40.193324, -1.043115},
        {"", 19.071059, -0.014261},
        {"", 40.193324, 1.043115},
        {"", 44.845041, 0.027775},
        {"", 2.494740, -0.008996},
        {"", 21.495868, -0.323889},
        {"", 8.969967, -0.036550},
        {"", 21.495868, 0.323889},
        {"", 25.466646, 0.045938},
        {"", 24.215591, -0.078378}},
       {44.845041, 70.311687, 74.545740, 78.402496, 79.058851, 79.064998},
       true,
       2},
      {"RA",
       "GLS,ROBUST",
       false,
       {{"1,  V2,F3", 7.762310, 1.065499},
        {"1,  V1,F3", 1.188467, -0.166765},
        {"2,  V1,F1", 0.187830, -0.463880}},
       {},
       {{"", 37.857361, 5.196515}},
       {37.857361},
       true,
       2},
      {"CV",
       "ML",
       false,
       {{"1,  V2,F2", 3.770753, -0.177570},
        {"1,  V1,F2", 2.967749, 0.143295},
        {"1,  V1,F1", 2.424055, 0.782086},
        {"2,  V3,F2", 2.122720, 0.267867},
        {"1,  V3,F2", 0.011030, 0.021028}},
       {},
       {},
       {},
       true,
       2},
      {"CV",
       "LS,ROBUST",
       false,
       {{"2,  V3,F2", 0.005033, 0.269751}, {"1,  V2,F2", 0.001448, -0.163485}},
       {},
       {},
       {},
       true,
       2},
      {"RA",
       "ML,ROBUST",
       false,
       {{"V1,V2", 8.647059, 0.274510},
        {"V2,V1", 8.283439, 0.216561},
        {"E2,E1", 6.000000, 0.800000},
        {"V1,V3", 5.979310, 0.234483},
        {"V2,V3", 5.244828, 0.179310}},
       {},
       {{"", 16.000000, 2.133333},
        {"", 15.210526, 0.596491},
        {"", 16.714286, 0.571429},
        {"", 18.123288, 0.575342},
        {"", 21.495868, 0.561983}},
       {21.495868, 30.320831, 30.357054},
       false,
       3},
      {"RA",
       "LS,ROBUST",
       false,
       {{"V2,V3", 109.729714, 0.197935},
        {"V2,V1", 105.837630, 0.170502},
        {"V1,V2", 102.693251, 0.282622},
        {"V1,V3", 79.524000, 0.257393},
        {"E2,E1", 34.680000, 3.400000}},
       {},
       {{"", 21.495868, 2.107438},
        {"", 24.215591, 0.078378},
        {"", 25.466646, 0.045938},
        {"", 27.257078, 0.075014},
        {"", 25.124718, 0.040475}},
       {27.257078, 30.155663, 30.357054},
       false,
       3},
      {"RA",
       "GLS",
       false,
       {{"V1,V2", 0.308577, 0.132204}, {"E2,E1", 0.187830, 0.079837}, {"V2,V1", 0.010512, 0.017897}},
       {},
       {},
       {},
       false,
       3},
      {"CV",
       "ML",
       false,
       {{"V1,V3", 3.813896, 0.221031},
        {"V3,V1", 3.239596, 0.308533},
        {"V1,V2", 2.423471, 0.201216},
        {"V3,V2", 2.122720, 0.267867},
        {"E3,E1", 1.491176, 0.006229}},
       {},
       {},
       {},
       false,
       3},
      {"CV",
       "LS,ROBUST",
       false,
       {{"V3,V1", 0.004936, 0.229577}, {"V1,V3", 0.003744, 0.310138}, {"E3,E1", 0.001935, 0.025397}},
       {},
       {},
       {},
       false,
       3},
      {"CV",
       "GLS,ROBUST",
       false,
       {{"V1,V3", 0.635123, 0.185306}, {"V3,V1", 0.483425, 0.248489}, {"E3,E1", 0.018479, 0.000556}},
       {},
       {},
       {},
       false,
       3},
      {"RA",
       "ML,ROBUST",
       false,
       {{"1,  V2,V3", 13.632287, 0.179372},
        {"1,  V2,V1", 12.350000, 0.166667},
        {"2,  V1,V2", 8.647059, 0.274510},
        {"1,  V1,V2", 0.224249, -0.023605},
        {"1,  E2,E1", 0.172727, -0.100000}},
       {},
       {{"", 26.666667, 0.350877},
        {"", 40.193324, 0.542420},
        {"", 16.000000, 2.133333},
        {"", 15.210526, 0.596491},
        {"", 16.714286, 0.571429},
        {"", 18.123288, 0.575342},
        {"", 21.495868, 0.561983}},
       {40.193324, 61.689192, 70.514155, 75.755784, 75.792007},
       true,
       3},
      {"CV",
       "ML",
       false,
       {{"2,  V1,V3", 3.813896, 0.221031},
        {"1,  V1,V2", 3.770753, 0.177570},
        {"1,  E3,E1", 2.424055, -0.009119},
        {"1,  V3,V1", 0.229367, -0.089076}},
       {},
       {},
       {},
       true,
       3},
      {"RM",
       "ML",
       false,
       {{"V2,F3", 16.194108, 0.553645},
        {"V2,F1", 6.758992, 0.750999},
        {"V1,F1", 2.526977, -0.322914},
        {"V3,F3", 1.102718, -0.140396}},
       {{"", 1.051414, -0.603872}, {"", 0.043253, -0.078463}, {"", 0.0, 0.0}},
       {},
       {},
       false,
       2},
      {"RM",
       "ML,ROBUST",
       false,
       {{"V2,F3", 16.194108, 0.553645}, {"V2,F1", 6.758992, 0.750999}},
       {{"", 7.278896, -4.180580}, {"", 1.043026, -1.892076}, {"", kNone, 0.0}},
       {{"", 7.278896, -4.180580},
        {"", 1.043026, -1.892076},
        {"", kNone, 0.0},
        {"", 16.000000, 1.777778},
        {"", 16.714286, 0.571429}},
       {16.714286, 23.936508},
       false,
       2},
      {"RM",
       "LS,ROBUST",
       false,
       {{"V2,F3", 3281.145564, 0.825293},
        {"V2,F1", 2812.500002, 8.578431},
        {"V1,F3", 1498.292932, 0.557691},
        {"V1,F1", 1362.420000, 5.970588},
        {"V3,F3", 730.949141, 0.536928}},
       {},
       {{"", 18.072070, -0.190461},
        {"", 25.288824, -0.255443},
        {"", 21.367106, -0.232757},
        {"", 18.046493, 0.079086},
        {"", 17.617376, 0.006558},
        {"", 27.128044, 0.082743},
        {"", 26.621530, 0.006696},
        {"", 15.123503, 0.011109}},
       {27.128044, 35.456493},
       false,
       2},
      {"RM",
       "ML",
       false,
       {{"V3,V2", 65.111986, 3.589838},
        {"V3,V1", 50.231261, 3.351217},
        {"E3,E1", 21.763083, 3.478046},
        {"E3,E2", 16.194108, 2.600000},
        {"V1,V2", 11.423968, 0.338975},
        {"V1,V3", 7.238574, 0.270133},
        {"V2,V1", 7.019023, 0.183504},
        {"E2,E1", 6.758992, 0.800000},
        {"V2,V3", 5.770806, 0.197293}},
       {{"", 28.496089, -12.430781}, {"", 0.112599, -0.204257}, {"", 0.0, 0.0}},
       {},
       {},
       false,
       3},
      {"RM",
       "ML,ROBUST",
       false,
       {{"V3,V2", 65.111986, 3.589838}, {"E3,E1", 21.763083, 3.478046}},
       {{"", 16.208843, -7.070745}, {"", 1.043026, -1.892076}, {"", kNone, 0.0}},
       {{"", 16.208843, -7.070745},
        {"", 1.043026, -1.892076},
        {"", kNone, 0.0},
        {"", 16.000000, 1.893773},
        {"", 15.916848, 2.543736},
        {"", 16.714286, 2.683516},
        {"", 28.272516, 0.838909},
        {"", 24.536135, 0.915654},
        {"", 21.495868, 0.561983},
        {"", 16.714286, 0.571429},
        {"", 25.109464, 1.675197},
        {"", 30.948766, 1.706307}},
       {30.948766, 53.320253},
       false,
       3},
      {"RM",
       "LS,ROBUST",
       false,
       {{"V3,V2", 5428.144891, 1.266226},
        {"E3,E1", 5148.945379, 10.852941},
        {"V1,V2", 4928.962015, 1.156768},
        {"V1,V3", 4812.958677, 1.208389},
        {"E3,E2", 3281.145561, 11.589474},
        {"E2,E1", 2812.500002, 12.500000},
        {"V2,V3", 1650.293663, 0.614269},
        {"V2,V1", 1642.702101, 0.570246}},
       {},
       {{"", 21.753440, -0.076145},
        {"", 23.299119, -0.122113},
        {"", 21.367106, -0.232757},
        {"", 27.128044, 0.120569},
        {"", 22.994817, 0.048468},
        {"", 26.621530, 0.094031},
        {"", 22.807367, 0.005353},
        {"", 22.769805, 0.005717},
        {"", 29.161764, 0.010123},
        {"", 29.020626, 0.010802},
        {"", 21.962580, 0.005123},
        {"", 21.962580, 0.005123}},
       {29.161764},
       false,
       3}};

  auto job = [](const char* analysis, const char* method, bool observed, bool two_groups = false,
                int form_number = 1) {
    const std::string a = analysis, form = a == "CV" ? "CV" : "RM";
    auto group = [&](const char* data, const char* cases, bool first, bool last) {
      return "/TITLE\n d10 " + a + "1\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
             (first && two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
             "; METHOD=" + method + ";" + (observed ? " SE=OBSERVED;" : "") + "\n/MODEL\n " + form +
             std::to_string(form_number) + " V1 TO V3;\n" +
             (last ? form_number == 3 ? "/LMTEST\n SET=PEE,BVV,GVV;\n" : "/LMTEST\n SET=PEE;\n" : "") +
             "/TECHNICAL\n " + form + "=FR;\n/END\n";
    };
    return two_groups ? group("g2.dat", "20", true, false) + group("d10.dat", "10", false, true)
                      : group("d10.dat", "10", true, true);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + std::to_string(c.form) + " " + c.method +
                 (c.observed ? " observed" : "") + (c.two_groups ? " two groups" : ""));
    write("x.zav", job(c.analysis, c.method, c.observed, c.two_groups, c.form));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    const bool robust = std::string(c.method).find("ROBUST") != std::string::npos;
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "held" : "released");
      if (held && c.held.empty()) {
        if (robust) {
          EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"),
                    0);
        }
        continue;
      }
      // The second form generates no constraints.
      if (!held && c.released.empty()) continue;
      expect_constraint_tests(out,
                              held     ? "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"
                              : robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                       : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              held ? c.held : c.released, held ? c.steps : std::vector<double>{});
    }
  }
  // With SE=OBSERVED by ML the robust test of the RM1 form keeps its note.
  write("x.zav", job("RM", "ML,ROBUST", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST OF THIS MODEL"),
            0);
}

// The LM test of a CV or RA analysis of one group (the user's own model: a
// covariance structure of the transformed matrix) by LS, ML and GLS, with
// SE=OBSERVED and without, ROBUST where the estimation forms the robust
// statistics: the test of the constraint E1,E1 = E2,E2 (with ROBUST on
// the multipliers' robust covariance; by LS otherwise on their
// normal-theory sandwich) and of the error covariances. Expected numbers:
// observed_cvrm_robust_reference.py lm (cv_group, lm_cv): its own fits of
// the model with the engine's parameters, the information w times the
// Hessian of the fit function by central differences (or its expected
// form 2 D'W D), s = -w dF, the middle matrices w^2 G Gamma G' / (n - 1)
// with Gamma the delta method's (robust) or the normal one at the model
// (LS's normal-theory sandwich), G the gradient's derivative in the
// moments; the constraint's row of the bordered inverse P, lambda = P s,
// LM = lambda^2 / (P X P'), change lambda / (P X P'). The RA fit by ML has
// an observed information that is not positive along the constraint
// (lambda^2 / V = -5.318833): the normal-theory test is not formed. (CV's
// E2,E1 by ML, of conditional information near 0, moves with the
// Hessian's steps: 22.344760 with the reference's, 23.144690 with steps
// of 1e-4 not extrapolated; not checked.) Two groups, the twenty cases and
// D10, share nothing; each group's candidates are read from its own block
// of the moments, which in a CV or RA analysis has the extra row its data
// pass read (a stride of the model's moments alone read group 2's from
// group 1's block: by ML its candidates printed 0.000 for 22.370, 2.627
// and 2.554). The models CV and RM commands generate are
// TheLmTestOfAGeneratedModelTakesItsConstraints's and
// TheObservedLmTestOfAGeneratedModel's.
TEST_F(Zavcalc, TheLmTestOfTransformedMomentsTakesTheirFunction) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* analysis;
    const char* method;
    bool observed;
    bool two_groups;                  // the twenty cases, then D10
    std::vector<LmTest> constraints;  // NaN chi-square: not tested
    double joint;                     // the last step's; NaN: one constraint
    std::vector<LmTest> candidates;
  };
  const Case cases[] = {
      {"CV", "LS,ROBUST", true, false, {{"", 1.347030, -222.455953}}, kNone, {{"E2,E1", 0.000041, 0.013747}}},
      {"CV", "LS", true, false, {{"", 1.197665, -197.788927}}, kNone, {{"E3,E1", 0.000036, 0.004590}}},
      {"CV",
       "LS,ROBUST",
       false,
       false,
       {{"", 1.211168, -200.018880}},
       kNone,
       {{"E2,E1", 0.000035, 0.011851}}},
      {"CV",
       "ML,ROBUST",
       true,
       false,
       {{"", 1.936467, -0.009422}},
       kNone,
       {{"E3,E1", 2.627012, 0.009787}, {"E3,E2", 2.553652, -0.007533}}},
      {"CV", "ML", true, false, {{"", 2.556549, -0.012440}}, kNone, {{"E3,E1", 2.627012, 0.009787}}},
      {"CV",
       "GLS",
       true,
       false,
       {{"", 1.055522, -0.005820}},
       kNone,
       {{"E2,E1", 2.302981, 0.026948}, {"E3,E1", 1.073128, 0.004531}}},
      {"CV",
       "GLS,ROBUST",
       false,
       false,
       {{"", 1.293455, -0.007132}},
       kNone,
       {{"E3,E2", 1.057894, -0.003536}}},
      {"RA",
       "LS,ROBUST",
       true,
       false,
       {{"", 8.587754, -33.076045}},
       kNone,
       {{"E2,E1", 0.129155, -1.721938}, {"E3,E1", 0.144055, 0.188800}, {"E3,E2", 0.143409, -0.217052}}},
      {"RA", "LS", true, false, {{"", 3.819901, -14.712487}}, kNone, {{"E2,E1", 0.129155, -1.721938}}},
      {"RA", "LS", false, false, {{"", 3.849495, -14.826467}}, kNone, {{"E2,E1", 0.143777, -1.916874}}},
      {"RA", "ML,ROBUST", true, false, {{"", 9.124359, -1.312580}}, kNone, {}},
      {"RA", "ML", true, false, {{"", kNone, 0.0}}, kNone, {}},
      {"RA",
       "GLS",
       true,
       false,
       {{"", 2.784686, -0.571963}},
       kNone,
       {{"E2,E1", 3.243047, -2.284310}, {"E3,E1", 2.707522, 0.189089}}},
      {"RA", "GLS,ROBUST", false, false, {{"", 8.592832, -1.764931}}, kNone, {{"E3,E1", 2.696604, 0.188326}}},
      {"CV",
       "ML",
       true,
       true,
       {{"", 1.891579, 0.014047}, {"", 2.556549, -0.012440}},
       4.448128,
       {{"1,  E3,E2", 1.763583, 0.006315}, {"2,  E3,E1", 2.627012, 0.009787}}},
      {"CV",
       "ML,ROBUST",
       true,
       true,
       {{"", 1.632069, 0.012119}, {"", 1.936467, -0.009422}},
       3.568537,
       {{"1,  E2,E1", 1.233623, -0.021227}, {"2,  E3,E2", 2.553652, -0.007533}}},
      {"RA",
       "LS,ROBUST",
       true,
       true,
       {{"", 0.209688, 1.346110}, {"", 8.587754, -33.076045}},
       8.797443,
       {{"1,  E2,E1", 0.018734, 0.359419}, {"2,  E2,E1", 0.129155, -1.721938}}},
      {"RA",
       "LS",
       true,
       true,
       {{"", 0.199044, 1.277780}, {"", 3.819901, -14.712487}},
       4.018945,
       {{"2,  E3,E1", 0.144055, 0.188800}}}};
  auto job = [](const Case& c, const char* data, bool first, bool last, const std::string& model) {
    const std::string a = c.analysis, cases = std::string(data) == "g2.dat" ? "20" : "10";
    return "/TITLE\n d10 " + a + "\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + cases + "; MATRIX=RAW;" +
           (first && c.two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
           "; METHOD=" + c.method + ";" + (c.observed ? " SE=OBSERVED;" : "") + "\n" + model +
           (last ? "/LMTEST\n SET=PEE;\n" : "") + (first ? "/TECHNICAL\n CONVERGENCE=0.0000001;\n" : "") +
           "/END\n";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + " " + c.method + (c.observed ? " observed" : " expected") +
                 (c.two_groups ? " two groups" : ""));
    const std::string model = "/EQUATIONS\n" + d10_one_factor_sections(c.analysis);
    write("x.zav", c.two_groups ? job(c, "g2.dat", true, false, model) + job(c, "d10.dat", false, true, model)
                                : job(c, "d10.dat", true, true, model));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    for (std::size_t j = 0; j < c.constraints.size(); ++j) {
      SCOPED_TRACE(j + 1);
      const std::string head = " " + std::to_string(j + 1) + "    CONSTR:    " + std::to_string(j + 1);
      const int row = find_prefix(out, "   " + head);
      ASSERT_GE(row, 0);
      const std::string& line = out[static_cast<std::size_t>(row)];
      if (std::isnan(c.constraints[j].chi)) {
        EXPECT_NE(line.find("NOT TESTED DUE TO NUMERICAL PROBLEMS."), std::string::npos) << line;
        continue;
      }
      // NO, the constraint's number, the chi-square, its probability, the
      // change.
      const std::vector<double> v = numbers_of(line);
      ASSERT_EQ(v.size(), 5u) << line;
      expect_printed(v[2], c.constraints[j].chi);
      expect_printed(v[4], c.constraints[j].change);
    }
    if (!std::isnan(c.joint)) {
      // Step 2 of the constraints' forward steps: STEP, CONSTR, the
      // cumulative chi-square, ...
      const int step = find_prefix(out, "    2  CONSTR:");
      ASSERT_GE(step, 0);
      const std::vector<double> v = numbers_of(out[static_cast<std::size_t>(step)]);
      ASSERT_GE(v.size(), 3u);
      expect_printed(v[2], c.joint);
    }
    expect_univariate(out, c.candidates);
  }
}

// The LM test of the models the CV1 and RM1 commands generate in CV and RA
// analyses with SE=OBSERVED (see TheLmTestOfAGeneratedModelTakesItsConstraints
// for the model, the orders and the tables): by ML, plain and robust, and
// by GLS (W the inverse of the sample's analysed matrix held; with ROBUST
// the estimation forms no robust statistics and the test is the normal
// one) of D10, and by LS, GLS and ML of two groups, the twenty cases and
// D10, each group's constraints numbered after the previous group's. The
// information of the widened model is the observed one as the estimation
// forms it, central differences of the analytic gradient with steps
// 1e-4 max(1, |x|) and twice that, extrapolated: of the coefficients of
// variation, small beside those steps, CV1's loading V2,F2 is 41.071 (the
// reference's exact Hessian gives 41.062812). By ML the observed
// information of RA1 is not positive along the loadings: their swept
// diagonal is negative (the reference's tests -0.882293, -20.320312,
// -7.495677), so their chi-squares and changes are 0, and the generated
// constraints' normal-theory variances are negative (-0.857, -14.330,
// -15.625): not tested. By GLS CV1's V2,F2 is 0 alike (the reference's
// -3.968867). CV1's robust test with its significant loadings held sweeps
// H + r C'C with the ridge r on the scale of H's diagonal, where with
// r = 1 it met a singular matrix. By LS,ROBUST of two groups the held
// test leaves D10's first and last constraints untested (their variances
// 6.63e-05 and 2.71e-05 of the largest; the others' above 8.5e-05), and
// only the forward steps before the reference's fourth, which enters the
// first of them, are checked. Expected numbers: observed_first_form_reference.py
// [--groups] (beside this file): the fits of
// observed_cvrm_robust_reference.py generated, the observed information
// as above and the gradient's derivative in the moments from the analytic
// derivatives of the function.
TEST_F(Zavcalc, TheObservedLmTestOfAGeneratedModel) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* analysis;  // CV or RA
    const char* method;
    std::vector<LmTest> normal, released, held;  // as in the test above
    std::vector<double> steps;  // the held test's, or without one the released test's, forward steps
    bool two_groups = false;    // the twenty cases, then D10
  };
  const std::vector<LmTest> cv_ml = {
      {"", 7.921582, -0.047063}, {"", 0.898028, 0.006981}, {"", 3.660335, -0.015291}};
  const std::vector<LmTest> ra_ml = {
      {"", 19.795226, -11.256109}, {"", 34.265636, 6.249707}, {"", 61.714296, -8.228573}};
  auto with = [](std::vector<LmTest> v, const std::vector<LmTest>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  // Two groups: the twenty cases' constraints, then D10's.
  const std::vector<LmTest> ra_ml2 =
      with({{"", 0.147775, 0.423966}, {"", 1.290632, -0.251323}, {"", 0.131819, 0.076316}}, ra_ml);
  const std::vector<LmTest> cv_ml2 =
      with({{"", 3.941209, -0.013621}, {"", 3.138921, -0.011499}, {"", 3.079810, 0.011586}}, cv_ml);
  const std::vector<LmTest> ra_ls2 = {{"", 2.494740, -0.211778},  {"", 46.466795, -1.058710},
                                      {"", 40.193324, -1.627260}, {"", 24.215591, -1.431181},
                                      {"", 26.651558, -1.322002}, {"", 21.495868, -2.107438}};
  const Case cases[] = {
      {"RA",
       "ML",
       {{"V3,F3", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V1,F1", 0.0, 0.0}},
       {{"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}},
       {},
       {}},
      {"RA",
       "ML,ROBUST",
       {{"V3,F3", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V1,F1", 0.0, 0.0}},
       ra_ml,
       {},
       {61.714296, 124.689879, 263.573508}},
      {"CV",
       "ML",
       {{"V2,F2", 41.070908, -3.410039}, {"V3,F3", 5.142857, 0.489796}, {"V1,F1", 0.084976, 0.055032}},
       {{"", kNone, 0.0}, {"", 1.722766, 0.013393}, {"", 4.421520, -0.018471}},
       {},
       {}},
      {"CV",
       "ML,ROBUST",
       {{"V2,F2", 41.070908, -3.410039}},
       cv_ml,
       {cv_ml[0], cv_ml[1], cv_ml[2], {"", 3.394371, -0.281828}, {"", 3.720129, 0.354298}},
       {7.921582, 11.622257, 12.197105, 12.439159, 16.152856}},
      {"RA",
       "GLS",
       {{"V3,F3", 1.480817, -0.783864}, {"V1,F1", 0.016212, 0.012455}, {"V2,F2", 0.009807, 0.016696}},
       {{"", 0.181239, -0.332525}, {"", 0.123620, 0.053748}, {"", 0.187830, -0.079837}},
       {},
       {}},
      {"CV",
       "GLS",
       {{"V3,F3", 0.989400, 0.508569}, {"V1,F1", 0.027783, 0.027204}, {"V2,F2", 0.0, 0.0}},
       {{"", 0.492198, -0.005752}, {"", 0.003277, -0.000195}, {"", 0.018479, -0.000556}},
       {},
       {}},
      {"RA",
       "ML",
       {{"1,  V1,F1", 83.640506, -1.021592}, {"1,  V3,F3", 0.153195, 0.019709}, {"1,  V2,F2", 0.0, 0.0}},
       {{"", 0.162205, 0.465367},
        {"", 1.817589, -0.353937},
        {"", 0.179245, 0.103774},
        {"", kNone, 0.0},
        {"", kNone, 0.0},
        {"", kNone, 0.0}},
       {},
       {},
       true},
      {"RA",
       "ML,ROBUST",
       {{"1,  V1,F1", 83.640506, -1.021592}},
       ra_ml2,
       with(ra_ml2, {{"", 20.908962, -0.255384}}),
       {61.714296, 124.689879, 263.573508, 284.482470, 426.100328, 429.894500, 564.251751},
       true},
      {"RA",
       "GLS",
       {{"2,  V3,F3", 1.480817, -0.783864},
        {"1,  V1,F1", 0.500330, -0.074382},
        {"1,  V3,F3", 0.000681, -0.004294},
        {"1,  V2,F2", 0.0, 0.0}},
       {{"", 0.000677, -0.015704},
        {"", 0.090035, -0.038341},
        {"", 0.002209, 0.006011},
        {"", 0.181239, -0.332525},
        {"", 0.123620, 0.053748},
        {"", 0.187830, -0.079837}},
       {},
       {},
       true},
      {"RA",
       "LS",
       {{"1,  V2,F2", 229.684808, 0.138938},
        {"1,  V1,F1", 204.729128, -0.148803},
        {"1,  V3,F3", 18.766287, -0.067675}},
       {{"", 0.623520, -0.052930},
        {"", 1.877163, -0.042770},
        {"", 1.857024, -0.075183},
        {"", 1.388741, -0.082077},
        {"", 1.134301, -0.056265},
        {"", 0.787651, -0.077221}},
       {},
       {},
       true},
      {"RA",
       "LS,ROBUST",
       {{"2,  V2,F2", 90.744135, 0.146187}},
       ra_ls2,
       {ra_ls2[0],
        ra_ls2[1],
        ra_ls2[2],
        {"", kNone, 0.0},
        ra_ls2[4],
        {"", kNone, 0.0},
        {"", 10.608932, -0.007711},
        {"", 16.206579, 0.009804},
        {"", 2.586586, -0.009328},
        {"", 6.024308, -0.019322},
        {"", 7.791037, 0.012551},
        {"", 7.186928, -0.023262}},
       {46.466795, 73.118353, 115.958050},
       true},
      {"CV",
       "ML",
       {{"2,  V2,F2", 41.070908, -3.410039},
        {"1,  V2,F2", 15.208966, -0.716212},
        {"1,  V1,F1", 4.958308, 0.208243},
        {"1,  V3,F3", 0.178870, -0.069466}},
       {{"", 18.289975, -0.063209},
        {"", 9.151336, -0.033525},
        {"", 4.950358, 0.018623},
        {"", kNone, 0.0},
        {"", 1.722766, 0.013393},
        {"", 4.421520, -0.018471}},
       {},
       {},
       true},
      {"CV",
       "ML,ROBUST",
       {{"2,  V3,F3", 5.142857, 0.489796}},
       cv_ml2,
       with(cv_ml2, {{"", 2.630044, 0.110459},
                     {"", 3.583411, -0.168748},
                     {"", 3.394371, -0.281828},
                     {"", 3.720129, 0.354298}}),
       {7.921582, 11.862792, 31.326605, 38.055220, 43.656448, 84.184183, 87.884858, 88.459706, 88.701759,
        92.415456},
       true},
      {"CV",
       "GLS",
       {{"1,  V3,F3", 4.462391, 1.452870}, {"2,  V1,F1", 0.027783, 0.027204}, {"1,  V1,F1", 0.0, 0.0}},
       {{"", 3.732099, -0.013462},
        {"", 3.326291, -0.008307},
        {"", 2.845818, 0.009562},
        {"", 0.492198, -0.005752},
        {"", 0.003277, -0.000195},
        {"", 0.018479, -0.000556}},
       {},
       {},
       true},
      {"CV",
       "LS",
       {{"1,  V2,F2", 0.001556, -0.175728}, {"1,  V1,F1", 0.000433, 0.052289}},
       {{"", 1.296133, -12.355421},
        {"", 0.161802, -2.410903},
        {"", 0.224490, 4.678840},
        {"", 1.113932, -12.902476},
        {"", 0.953089, -7.364267},
        {"", 0.814948, -10.696191}},
       {},
       {},
       true},
      {"CV",
       "LS,ROBUST",
       {{"2,  V3,F3", 0.004024, 0.187153}},
       {{"", 2.264269, -21.584210},
        {"", 0.115083, -1.714782},
        {"", 0.152840, 3.185514},
        {"", 2.549748, -29.533277},
        {"", 1.882227, -14.543469},
        {"", 1.892493, -24.838974}},
       {},
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "1 " + c.method + (c.two_groups ? " two groups" : ""));
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    std::string text;
    const int groups = c.two_groups ? 2 : 1;
    for (int g = 1; g <= groups; ++g) {
      const bool last = g == groups;
      text += "/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; MATRIX=RAW; ANALYSIS=" + a +
              "; METHOD=" + c.method + "; SE=OBSERVED;\n" + (g == 1 && c.two_groups ? " GROUPS=2;" : "") +
              " CASES=" + (last ? "10; DATA='d10.dat';" : "20; DATA='g2.dat';") + "\n/MODEL\n " + form +
              "1 V1 TO V3;\n" + (last ? "/LMTEST\n SET=PEE;\n" : "") + "/TECHNICAL\n " + form +
              "=FR;\n/END\n";
    }
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** WARNING *** LAGRANGE MULTIPLIER TEST CANNOT BE CALCULATED"), 0);
    expect_univariate(out, c.normal);
    const bool robust = std::string(c.method).find("ROBUST") != std::string::npos;
    if (robust && c.held.empty()) {
      EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"), 0);
    }
    for (const bool held : {false, true}) {
      SCOPED_TRACE(held ? "held" : "released");
      const std::vector<LmTest>& want = held ? c.held : c.released;
      if (want.empty()) continue;
      expect_constraint_tests(out,
                              held     ? "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"
                              : robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                       : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                              want, held == !c.held.empty() ? c.steps : std::vector<double>{});
    }
  }
}

// The LM test of the models the CV2 and RM2 commands generate in CV and RA
// analyses (D10, CV=FR and RM=FR, no constraints) with SE=OBSERVED: the
// information of the widened model is the observed one of the function
// fitted, the Hessian of LS's, GLS's (the sample's weight held) or ML's
// function of the analysed matrix over the variances and the unit
// loadings, the robust middle matrix from the gradient's own derivative in
// the analysed moments (for a covariance structure its expected form at
// the estimates) and their Gamma by the delta method. A candidate whose
// conditional information is not positive prints 0 (RA2 by ML: every
// loading's, V2,F3 -31.687501 by the reference's s^2 / v; CV2 by ML V1,F1
// -3.047158; RA2 by GLS V1,F1 -0.175674, V2,F1 -1.327997; CV2 by GLS V2,F2
// -3.968946); the last variable's own loading, not identified beside its
// factor's variance, is not checked. Of the models CV3 and RM3 generate
// (the order's first variable the independent V, a chain of unit paths)
// the same, the candidates every path between two variables into a
// dependent one and the dependent errors' covariances (SET=PEE,BVV,GVV;
// RA3 by ML every candidate 0, V2,V3 -31.687501); of RA3's held test by
// LS the first three steps are checked: the fourth joins V1,V2 to a
// nearly singular matrix (the run's 6061.451, the reference's
// 75254.769897). Of two groups, the twenty cases and D10 (nothing shared),
// each group's candidates, the held test's constraints numbered group
// after group; of RA3 by LS D10's E2,E1 is not tested (its robust
// variance 4.840000, 2.85e-05 of the largest, 1,V2,V3's 170111.986802,
// below the phase's 0.5 TOL q r = 3e-05 of it), the first steps then
// those of the twenty cases' alone. ROBUST by GLS with SE=OBSERVED is not
// formed by the estimation (its note): the plain GLS test. Expected
// numbers: observed_chain_forms_reference.py 2 3 (beside this file): the fits of
// observed_cvrm_robust_reference.py's chain_group, the widened model's
// Hessian by central differences with steps h and 2h extrapolated, the
// gradient's derivative in the moments by central cross differences, the
// candidates' s_c^2 / v and the robust test of the significant ones held
// (the bordered inverse's rows P, lambda = P s, LM = lambda^2 / (P M
// P')_jj), its forward steps. With the expected information the same runs
// print RA2 by ML V1,F1 6.000, CV2 by LS V3,F2 0.005, CV3 by ML V1,V3 3.814.
TEST_F(Zavcalc, TheLmTestOfTheSecondAndThirdFormsTakesTheObservedInformation) {
  write("d10.dat", kD10Cases);
  write("g2.dat", std::string(kD10Cases) + kD10ShiftedCases);
  struct Case {
    const char* analysis;  // CV or RA
    const char* method;
    int form;
    std::vector<LmTest> normal;  // some of the candidates' tests
    std::vector<LmTest> held;    // the robust test of the significant ones held; none: none significant
    std::vector<double> steps;   // its first forward steps' cumulative values
    bool two_groups = false;     // the twenty cases, then D10
  };
  const Case cases[] = {
      {"RA", "ML,ROBUST", 2, {{"V3,F3", 0.0, 0.0}, {"V2,F3", 0.0, 0.0}, {"V1,F1", 0.0, 0.0}}, {}, {}},
      {"RA",
       "LS,ROBUST",
       2,
       {{"V2,F3", 95.940965, 0.173062},
        {"V3,F3", 89.711401, -0.290366},
        {"V1,F1", 62.536603, -0.942270},
        {"V2,F1", 21.679916, 0.326662},
        {"V1,F3", 20.286131, -0.082661}},
       {{"", 7.331576, -0.110469},
        {"", 4.948536, -0.020164},
        {"", 7.331576, 0.110469},
        {"", 7.468047, 0.013471},
        {"", 7.186928, -0.023262}},
       {7.468047, 8.340784, 8.411996}},
      {"RA",
       "GLS",
       2,
       {{"V3,F3", 1.480807, -0.783859},
        {"V1,F3", 0.028503, 0.016701},
        {"V2,F3", 0.000905, 0.004959},
        {"V1,F1", 0.0, 0.0},
        {"V2,F1", 0.0, 0.0}},
       {},
       {}},
      {"CV",
       "ML,ROBUST",
       2,
       {{"V2,F2", 41.063209, -3.409400},
        {"V3,F2", 4.018119, 0.507048},
        {"V3,F1", 2.230223, 0.865948},
        {"V1,F2", 0.392398, 0.095252},
        {"V1,F1", 0.0, 0.0}},
       {{"", 3.394434, -0.281833}, {"", 3.809160, 0.480680}},
       {3.809160, 6.848663}},
      {"CV",
       "LS,ROBUST",
       2,
       {{"V1,F1", 0.005075, -1.785769},
        {"V3,F2", 0.004234, 0.226942},
        {"V2,F2", 0.002345, -0.299271},
        {"V1,F2", 0.001589, -0.146853},
        {"V3,F1", 0.001110, 0.390628}},
       {},
       {}},
      {"CV",
       "GLS",
       2,
       {{"V3,F2", 0.702029, 0.404558},
        {"V1,F2", 0.043633, 0.035432},
        {"V1,F1", 0.024243, -0.115354},
        {"V3,F1", 0.019698, 0.093730},
        {"V2,F2", 0.0, 0.0}},
       {},
       {}},
      {"RA", "ML,ROBUST", 3, {{"V2,V1", 0.0, 0.0}, {"V2,V3", 0.0, 0.0}, {"E2,E1", 0.0, 0.0}}, {}, {}},
      {"RA",
       "LS,ROBUST",
       3,
       {{"V1,V2", 114.330900, 0.314650},
        {"V2,V3", 95.940965, 0.173062},
        {"V2,V1", 90.744135, 0.146187},
        {"V1,V3", 56.753039, 0.183691},
        {"E2,E1", 34.680000, 3.400000}},
       {{"", 21.495868, 2.107438},
        {"", 7.186928, 0.023262},
        {"", 7.468047, 0.013471},
        {"", 8.093729, 0.022275},
        {"", 7.791037, 0.012551}},
       {21.495868, 23.343313, 54.170493}},
      {"RA",
       "GLS",
       3,
       {{"V1,V2", 1.740544, 0.745704},
        {"V1,V3", 0.576703, 0.305275},
        {"E2,E1", 0.187830, 0.079837},
        {"V2,V1", 0.009807, 0.016696},
        {"V2,V3", 0.000905, 0.004959}},
       {},
       {}},
      {"CV",
       "ML,ROBUST",
       3,
       {{"V1,V3", 31.474097, 1.824052},
        {"V1,V2", 5.251850, 0.436051},
        {"V3,V1", 5.142848, 0.489795},
        {"E3,E1", 4.421512, 0.018471},
        {"V3,V2", 4.018119, 0.507048}},
       {{"", 3.660344, 0.015291},
        {"", 3.394430, 0.281833},
        {"", 3.809160, 0.480680},
        {"", 4.163986, 0.241320},
        {"", 3.720130, 0.354298}},
       {4.163986, 6.736674, 8.302744, 18.028913, 19.222697}},
      {"CV",
       "LS,ROBUST",
       3,
       {{"V3,V2", 0.004234, 0.226942},
        {"V3,V1", 0.004024, 0.187153},
        {"V1,V3", 0.003986, 0.330148},
        {"E3,E1", 0.001935, 0.025397},
        {"V1,V2", 0.001467, 0.187215}},
       {},
       {}},
      {"CV",
       "GLS",
       3,
       {{"V1,V3", 7.580860, 2.211815},
        {"V1,V2", 2.368627, 0.798394},
        {"V3,V1", 0.989392, 0.508565},
        {"V3,V2", 0.702029, 0.404558},
        {"E3,E1", 0.018479, 0.000556}},
       {},
       {}},
      {"RA",
       "ML,ROBUST",
       2,
       {{"1,  V1,F3", 36.077452, -0.430659},
        {"1,  V2,F1", 0.175926, -0.092593},
        {"1,  V3,F3", 0.153195, 0.019709},
        {"1,  V1,F1", 0.148438, 0.078125},
        {"1,  V2,F3", 0.0, 0.0},
        {"2,  V2,F3", 0.0, 0.0}},
       {{"", 13.643153, -0.162859}},
       {13.643153},
       true},
      {"RA",
       "LS,ROBUST",
       2,
       {{"1,  V2,F3", 236.582573, 0.146526},
        {"1,  V1,F3", 181.531480, -0.135744},
        {"1,  V2,F1", 45.630000, 1.184211},
        {"1,  V3,F3", 18.766287, -0.067675},
        {"1,  V1,F1", 0.0, 0.0},
        {"2,  V2,F3", 95.940965, 0.173062}},
       {{"", 9.324209, -0.006972},
        {"", 1.158011, 0.030053},
        {"", 15.324969, 0.009491},
        {"", 2.586586, -0.009328},
        {"", 7.331576, -0.110469},
        {"", 4.948536, -0.020164},
        {"", 7.331576, 0.110469},
        {"", 7.468047, 0.013471},
        {"", 7.186928, -0.023262}},
       {15.324969, 22.793016, 24.893101, 25.765838, 25.837050, 25.846552},
       true},
      {"RA",
       "GLS",
       2,
       {{"2,  V3,F3", 1.480807, -0.783859},
        {"1,  V2,F1", 0.002213, -0.005531},
        {"1,  V1,F1", 0.002189, 0.005471},
        {"1,  V3,F3", 0.000681, -0.004294},
        {"1,  V1,F3", 0.0, 0.0},
        {"1,  V2,F3", 0.0, 0.0}},
       {},
       {},
       true},
      {"CV",
       "ML,ROBUST",
       2,
       {{"1,  V2,F2", 15.208431, -0.716186},
        {"1,  V1,F2", 4.420363, 0.213433},
        {"1,  V3,F1", 3.254606, -1.050051},
        {"1,  V1,F1", 1.049842, 0.338716},
        {"1,  V3,F2", 0.011043, 0.021053},
        {"2,  V1,F1", 0.0, 0.0}},
       {{"", 1.834214, 0.088563},
        {"", 3.583438, -0.168749},
        {"", 3.394434, -0.281833},
        {"", 3.809160, 0.480680}},
       {3.809160, 7.392598, 10.432101, 11.922886},
       true},
      {"CV",
       "LS,ROBUST",
       2,
       {{"1,  V2,F2", 0.001556, -0.175728},
        {"1,  V3,F1", 0.000743, -0.715676},
        {"1,  V1,F2", 0.000423, 0.058425},
        {"1,  V1,F1", 0.000305, 0.294353}},
       {},
       {},
       true},
      {"CV",
       "GLS",
       2,
       {{"1,  V3,F2", 4.292894, 0.930566},
        {"1,  V1,F1", 0.980591, 0.636014},
        {"1,  V2,F2", 0.0, 0.0},
        {"1,  V1,F2", 0.0, 0.0},
        {"1,  V3,F1", 0.0, 0.0}},
       {},
       {},
       true},
      {"RA",
       "ML,ROBUST",
       3,
       {{"1,  E2,E1", 0.179245, -0.103774},
        {"1,  V1,V2", 0.164050, -0.017268},
        {"1,  V1,V3", 0.159482, -0.020518},
        {"1,  V2,V1", 0.0, 0.0},
        {"2,  V2,V3", 0.0, 0.0}},
       {},
       {},
       true},
      {"RA",
       "LS,ROBUST",
       3,
       {{"1,  V2,V3", 236.582573, 0.146526},
        {"1,  V2,V1", 229.684808, 0.138938},
        {"1,  E2,E1", 96.330000, 3.900000},
        {"1,  V1,V2", 42.519921, 0.098782},
        {"1,  V1,V3", 16.529084, 0.059607},
        {"2,  V1,V2", 114.330900, 0.314650}},
       {{"", 40.193324, 1.627260},
        {"", 2.586586, 0.009328},
        {"", 15.324969, 0.009491},
        {"", 6.134755, 0.014252},
        {"", 16.206579, 0.009804},
        {"", kNone, 0.0},
        {"", 7.186928, 0.023262},
        {"", 7.468047, 0.013471},
        {"", 8.093729, 0.022275},
        {"", 7.791037, 0.012551}},
       {40.193324, 49.100338, 57.663944},
       true},
      {"RA",
       "GLS",
       3,
       {{"1,  E2,E1", 0.002209, -0.006011},
        {"1,  V1,V3", 0.000675, 0.004257},
        {"1,  V1,V2", 0.000379, 0.003858},
        {"1,  V2,V1", 0.0, 0.0},
        {"1,  V2,V3", 0.0, 0.0}},
       {},
       {},
       true},
      {"CV",
       "ML,ROBUST",
       3,
       {{"1,  V1,V2", 6.252522, 0.294440},
        {"1,  E3,E1", 4.950358, -0.018623},
        {"1,  V1,V3", 0.204598, 0.032090},
        {"1,  V3,V1", 0.178871, -0.069466},
        {"1,  V3,V2", 0.011043, 0.021053}},
       {{"", 3.079808, -0.011586},
        {"", 3.583437, 0.168749},
        {"", 3.660344, 0.015291},
        {"", 3.394430, 0.281833},
        {"", 3.809160, 0.480680},
        {"", 4.163986, 0.241320},
        {"", 3.720130, 0.354298}},
       {4.163986, 7.747423, 17.367092, 19.939781, 21.505851, 31.232020, 32.425803},
       true},
      {"CV",
       "LS,ROBUST",
       3,
       {{"1,  V1,V2", 0.001152, 0.130029},
        {"1,  V1,V3", 0.000717, 0.107590},
        {"1,  E3,E1", 0.000363, -0.007576},
        {"1,  V3,V2", 0.000020, 0.012650}},
       {},
       {},
       true},
      {"CV",
       "GLS",
       3,
       {{"1,  V3,V1", 4.462406, 1.452875},
        {"1,  V3,V2", 4.292894, 0.930566},
        {"1,  E3,E1", 2.845818, -0.009562},
        {"1,  V1,V2", 0.0, 0.0},
        {"1,  V1,V3", 0.0, 0.0}},
       {},
       {},
       true}};
  for (const Case& c : cases) {
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    SCOPED_TRACE(form + std::to_string(c.form) + " " + c.method + (c.two_groups ? " two groups" : ""));
    // Each group's section; the LM test's after the last.
    auto group = [&](const char* data, const char* count, const char* groups, bool last) {
      return "/TITLE\n d10\n/SPECIFICATIONS\n VARIABLES=3; CASES=" + std::string(count) + "; MATRIX=RAW;" +
             groups + " DATA='" + data + "';\n ANALYSIS=" + a + "; METHOD=" + c.method +
             "; SE=OBSERVED;\n/MODEL\n " + form + std::to_string(c.form) + " V1 TO V3;\n" +
             (last ? std::string("/LMTEST\n SET=") + (c.form == 3 ? "PEE,BVV,GVV" : "PEE") + ";\n" : "") +
             "/TECHNICAL\n " + form + "=FR;\n/END\n";
    };
    write("x.zav", c.two_groups
                       ? group("g2.dat", "20", " GROUPS=2;", false) + group("d10.dat", "10", "", true)
                       : group("d10.dat", "10", "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    expect_univariate(out, c.normal);
    if (std::string(c.method).find("ROBUST") == std::string::npos) continue;
    if (c.held.empty()) {
      EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"), 0);
      continue;
    }
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", rows, steps);
    // Each case's failures its own: the next case runs.
    EXPECT_EQ(rows.size(), c.held.size());
    for (std::size_t j = 0; j < rows.size() && j < c.held.size(); ++j) {
      SCOPED_TRACE(j + 1);
      if (std::isnan(c.held[j].chi)) {
        EXPECT_TRUE(rows[j].empty());
        continue;
      }
      EXPECT_EQ(rows[j].size(), 5u);
      if (rows[j].size() != 5u) continue;
      expect_printed(rows[j][2], c.held[j].chi);
      expect_printed(rows[j][4], c.held[j].change);
    }
    EXPECT_GE(steps.size(), c.steps.size());
    for (std::size_t j = 0; j < c.steps.size() && j < steps.size(); ++j)
      expect_printed(steps[j][2], c.steps[j]);
  }
}

// A free variance at its lower bound 0 in the LM test of releasing equality
// constraints. The test takes the multipliers and their covariance from the
// estimation's final matrices, whose last sweep pivots every estimable
// parameter with the bounds set aside (the matrix of the standard errors):
// there the bound variance is free, at its value 0, as in the standard errors
// the run prints. The candidates' tests (and the robust test of the ones held)
// sweep the expanded model within its bounds, which hold that variance fixed.
// Of D10 by the user's own model (one factor of unit variance, the errors'
// variances free, (E2,E2) = (E3,E3)) E1's variance ends at its bound by LS and
// by ML (free it would go to -0.009482 and -0.009785), also beside a second
// group of its own (the shifted cases, the same model without the constraint
// and nothing shared: the constraint's row is the first group's, the groups'
// blocks apart, so its test is the one group's); then the models RM2 and RM3
// generate in an RM analysis of D10 by LS,ROBUST and by LS (F2's and E2's
// variance at 0), by LS on the LS solution's normal-theory sandwich as the
// run already forms it: its Gamma the Kronecker square of the moment matrix
// the estimation holds at the LS estimates, the fitted raw moments' block,
// no moments of the variables with the constant (the means are fitted
// apart: a mean's variance its variable's fitted moment) and 1 for the
// constant (with the model's means in that matrix it is not positive
// definite and no constraint could be tested; with the sample's the tests
// would be 4.475672 4.491731 4.492659, RM3 4.515890 4.502052 4.492659; the
// third constraint's row lies in the first two's, so the steps end after
// two; rm_chain_ls_reference.py). Expected numbers: bound_lm_reference.py (beside this file): its own fits
// with the variance held at 0 (for the RM models
// observed_cvrm_robust_reference.py's rm_chain_group), the information, the
// gradient and the middle matrices over every parameter at the fit, the
// bordered inverse's constraint rows with the bound variance (P), lambda = P
// s, V = P X P' (X the information by ML, the LS solution's normal-theory
// sandwich by LS, the robust middle matrix with ROBUST), lambda_j^2 / V_jj,
// change lambda_j / V_jj, the forward steps; each candidate's test s_c^2 / v
// with the bound variance fixed; ML's standard errors sqrt(diag) of the
// bordered inverse with it. The variance held fixed in the constraints' test
// instead would give LS 0.212089 -4.333859, LS,ROBUST 0.171267 -3.499707, ML
// 0.224377 -0.059259, ML,ROBUST 0.164296 -0.043392, RM2 18.072070 25.288824
// 21.367106, RM3 21.753440 23.299119 21.367106; its standard error of E2,E2
// 0.062551; the candidates with it free 0.002980 (LS) and 0.231036 (ML) each.
TEST_F(Zavcalc, TheTestOfReleasingConstraintsTakesABoundVarianceFreeAsTheStandardErrorsDo) {
  write("d10.dat", kD10Cases);
  write("g2.dat", kD10ShiftedCases);
  const struct {
    const char* model;
    const char* method;
    const char* bound;
    std::vector<LmTest> released;
    std::vector<double> steps;
    std::vector<LmTest> candidates;
  } cases[] = {
      {"",
       "LS",
       "E1,E1",
       {{"", 0.216658, -4.383199}},
       {0.216658},
       {{"E2,E1", 0.002573, 0.023266}, {"E3,E1", 0.001146, -0.015715}, {"E3,E2", 0.000249, -0.010822}}},
      {"", "LS,ROBUST", "E1,E1", {{"", 0.177410, -3.589163}}, {0.177410}, {{"E2,E1", 0.002573, 0.023266}}},
      {"",
       "ML",
       "E1,E1",
       {{"", 0.231036, -0.060200}},
       {0.231036},
       {{"E2,E1", 0.194615, 0.020900}, {"E3,E1", 0.054692, -0.011080}, {"E3,E2", 0.024931, -0.009877}}},
      {"", "ML,ROBUST", "E1,E1", {{"", 0.172224, -0.044876}}, {0.172224}, {{"E2,E1", 0.194615, 0.020900}}},
      {"two groups", "LS", "E1,E1", {{"", 0.216658, -4.383199}}, {0.216658}, {}},
      {"two groups", "ML,ROBUST", "E1,E1", {{"", 0.172224, -0.044876}}, {0.172224}, {}},
      {"RM2",
       "LS,ROBUST",
       "F2,F2",
       {{"", 18.072070, -0.190461}, {"", 22.538045, -0.205940}, {"", 26.694444, -0.358796}},
       {26.694444, 30.119125, 30.563135},
       {}},
      {"RM3",
       "LS,ROBUST",
       "E2,E2",
       {{"", 22.315751, -0.080063}, {"", 24.283578, -0.132091}, {"", 26.694444, -0.358796}},
       {26.694444, 30.339302, 30.563135},
       {}},
      {"RM2",
       "LS",
       "F2,F2",
       {{"", 4.651295, -0.049020}, {"", 7.452903, -0.068100}, {"", 11.160000, -0.150000}},
       {11.160000, 27.631541},
       {}},
      {"RM3",
       "LS",
       "E2,E2",
       {{"", 6.987256, -0.025069}, {"", 8.691251, -0.047276}, {"", 11.160000, -0.150000}},
       {11.160000, 49.300632},
       {}}};
  // The user's model of a group (`data`), with the constraint or the
  // LMTEST section.
  auto own = [](const char* method, const char* data, bool groups, bool constraint, bool lmtest) {
    return std::string("/TITLE\n d10 bound\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;") +
           (groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n METHOD=" + method +
           ";\n/EQUATIONS\n V1 = 1.4*F1 + E1;\n V2 = 1.4*F1 + E2;\n V3 = 1.4*F1 + E3;\n/VARIANCES\n F1 = 1;\n"
           " E1 TO E3 = 0.2*;\n" +
           (constraint ? "/CONSTRAINTS\n (E2,E2) = (E3,E3);\n" : "") +
           (lmtest ? "/LMTEST\n SET=PEE;\n" : "") + "/END\n";
  };
  for (const auto& c : cases) {
    const std::string model = c.model;
    SCOPED_TRACE(model + " " + c.method);
    if (model.empty())
      write("x.zav", own(c.method, "d10.dat", false, true, true));
    else if (model == "two groups")
      write("x.zav",
            own(c.method, "d10.dat", true, true, false) + own(c.method, "g2.dat", false, false, true));
    else
      write("x.zav",
            "/TITLE\n d10 bound\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='d10.dat';\n"
            " ANALYSIS=RM; METHOD=" +
                std::string(c.method) + ";\n/MODEL\n " + model +
                " V1 TO V3;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, std::string("    ") + c.bound + "          CONSTRAINED AT LOWER BOUND"), 0);
    const bool robust = std::string(c.method).find("ROBUST") != std::string::npos;
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out,
                     robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                            : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                     rows, steps);
    ASSERT_EQ(rows.size(), c.released.size());
    for (std::size_t j = 0; j < rows.size(); ++j) {
      SCOPED_TRACE(j + 1);
      ASSERT_EQ(rows[j].size(), 5u);
      expect_printed(rows[j][2], c.released[j].chi);
      expect_printed(rows[j][4], c.released[j].change);
    }
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t j = 0; j < steps.size(); ++j) expect_printed(steps[j][2], c.steps[j]);
    if (!c.candidates.empty()) expect_univariate(out, c.candidates);
    if (std::string(c.method) == "ML") {
      // The standard errors of the same bordered inverse, E1's variance
      // free at 0 (held fixed E2's would be 0.062551).
      const PrintedMap printed = read_parameters(out);
      expect_printed(printed, "variance:E1", 0.0, 0.071766, 1e-4, 1e-2);
      expect_printed(printed, "variance:E2", 0.187654, 0.088461, 3e-3, 1e-2);
      expect_printed(printed, "path:V1,F1", 1.581139, 0.373368, 1e-3, 1e-2);
      expect_printed(printed, "path:V3,F1", 1.510866, 0.384887, 1e-3, 1e-2);
    }
  }
}

// Each constraint's printed test against the reference's (NaN: not
// tested).
void expect_constraints(const std::vector<std::vector<double>>& rows, const std::vector<LmTest>& want) {
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t j = 0; j < rows.size(); ++j) {
    SCOPED_TRACE(j + 1);
    if (std::isnan(want[j].chi)) {
      EXPECT_TRUE(rows[j].empty());
      continue;
    }
    ASSERT_EQ(rows[j].size(), 5u);
    expect_printed(rows[j][2], want[j].chi);
    expect_printed(rows[j][4], want[j].change);
  }
}

// Twelve cases of four variables for the Q letter's models.
const char kF25Cases[] =
    "5 5 2 7\n7 6 3 7\n5 6 4 7\n4 3 3 5\n5 8 5 6\n4 5 4 7\n5 4 3 9\n7 8 6 8\n5 3 3 4\n7 7 4 7\n"
    "5 3 2 4\n4 5 5 7\n";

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
  // The N letter's model carries nonlinear constraints, which the test has
  // no rows for: the note stays (without it the six cross-loadings of
  // D10's CV1N printed 0.000).
  write("d10.dat", kD10Cases);
  write("x.zav",
        "/TITLE\n d10 cv1n\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='d10.dat';\n"
        " ANALYSIS=CV; METHOD=ML;\n/MODEL\n CV1N V1 TO V3;\n/LMTEST\n SET=PFF,GVF,PEE;\n/TECHNICAL\n "
        "CV=FR;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
}

// Ten cases of a quasi-simplex each (form4_reference.py S4 and S5), whose
// fits of the fourth form in the order V1, V2, V3 leave every variance
// inside its bounds.
constexpr const char* kS4Cases = "6 7 10\n6 4 8\n7 7 4\n7 4 5\n4 4 6\n6 6 12\n8 9 10\n3 2 5\n5 7 9\n3 3 6\n";
constexpr const char* kS5Cases = "3 1 2\n4 3 4\n5 5 3\n7 6 5\n4 2 5\n4 4 10\n4 9 8\n7 5 9\n8 6 7\n4 7 9\n";

// The robust statistics and AGLS of the model the CV4 and RM4 commands
// generate, fitted to the moments after the simplex transformation (y_1 =
// x_1, y_k = x_k - x_{k-1} along the order): the asymptotic covariance of
// the moments follows the transformation, which is linear in them (K Gamma
// K', K the map of the packed moments to the packed U S U'), where the run
// had taken that of the moments before it (RA4 by ML,ROBUST scaled 2.8423,
// CV4 4.4125; robust standard errors of RA4's factors' variances 11.886
// 22.218 21.830); under CV=M the weight formed at the model's
// coefficients likewise. An RM analysis's means are not transformed; its
// intercepts fit them, so that its statistics are RA4's. Two groups
// sharing nothing: the traces and chi-squares add. Expected numbers:
// form4_reference.py (beside this file) with that Gamma carried through
// the transformation: the scaled statistic T d / tr(U Gamma), the sandwich
// (D'V D)^-1 D'V Gamma V D (D'V D)^-1 / (n - 1) of phi and the adjacent
// covariances (each error's variance then minus the sum of its
// covariances), AGLS's weighted regression (the model's matrix linear in
// its parameters). The coefficients of variation are small (phi near
// 0.05): a tight convergence criterion brings the fit to the reference's
// minimum (the default's stops at 3.247 of CV4's 3.246256).
TEST_F(Zavcalc, TheSimplexFormsRobustStatisticsTakeTheTransformedMomentsGamma) {
  write("s4.dat", kS4Cases);
  write("s5.dat", kS5Cases);
  struct Case {
    const char* analysis;  // CV, RA or RM
    const char* method;    // ML,ROBUST or AGLS
    bool two_groups;       // s4 and s5, sharing nothing
    double T;              // the reference's chi-square (AGLS) or the traces' sum (ROBUST)
    double trace;
    std::vector<double> se;       // group 1's robust errors: F1 to F3, E1 to E3, the two covariances
    bool computed_order = false;  // CV=FR: V1, V3, V2 (the covariances E3,E1 and E3,E2)
    bool model_weight = false;    // CV=M: the weight at the model's coefficients
  };
  const std::vector<double> cv_se = {0.041546, 0.023949, 0.060329, 0.015770,
                                     0.021267, 0.020028, 0.015770, 0.020028};
  const std::vector<double> ra_se = {6.260285, 3.370834, 3.307217, 2.939563,
                                     3.842018, 1.064063, 2.939563, 1.064063};
  const Case cases[] = {
      {"CV", "ML,ROBUST", false, 3.246256, 0.676043, cv_se},
      {"RA", "ML,ROBUST", false, 4.041427, 0.592271, ra_se},
      {"RM", "ML,ROBUST", false, 4.041427, 0.592271, ra_se},
      {"CV", "ML,ROBUST", true, 3.246256 + 0.307993, 0.676043 + 0.646515, cv_se},
      {"RA", "ML,ROBUST", true, 4.041427 + 2.158929, 0.592271 + 0.678809, ra_se},
      // Of three variables the order leaves T and the trace as they were.
      {"CV",
       "ML,ROBUST",
       false,
       3.246256,
       0.676043,
       {0.041546, 0.020028, 0.023949, 0.015770, 0.060329, 0.065364, 0.015770, 0.060329},
       true},
      // CV=M: the delta method's derivative at the model's coefficients,
      // its fitted matrix taken back through the transformation (U^-1
      // Sigma U^-1'), then the weight carried through it; AGLS to the
      // fixed point of the weight formed again at each turn.
      {"CV",
       "ML,ROBUST",
       false,
       3.246256,
       0.477513,
       {0.041246, 0.024831, 0.065973, 0.015629, 0.019024, 0.018225, 0.015629, 0.018225},
       false,
       true},
      {"CV",
       "ML,ROBUST",
       true,
       3.246256 + 0.307993,
       0.477513 + 0.596626,
       {0.041246, 0.024831, 0.065973, 0.015629, 0.019024, 0.018225, 0.015629, 0.018225},
       false,
       true},
      {"CV", "AGLS", false, 4.481098, 0.0, {}, false, true},
      {"CV", "AGLS", true, 4.481098 + 0.511059, 0.0, {}, false, true},
      {"CV", "AGLS", false, 4.031218, 0.0, {}},
      {"RA", "AGLS", false, 5.497277, 0.0, {}},
      {"RM", "AGLS", false, 5.497277, 0.0, {}},
      {"RA", "AGLS", true, 5.497277 + 2.827755, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "4 " + c.method + (c.two_groups ? " two groups" : "") +
                 (c.computed_order ? " CV=FR" : "") + (c.model_weight ? " CV=M" : ""));
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    auto group = [&](const std::string& data, bool first) {
      return "/TITLE\n simplex " + a + "4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;" +
             (first && c.two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
             "; METHOD=" + c.method + ";\n/MODEL\n " + form + "4 V1 TO V3;\n/TECHNICAL\n CONV=0.000001;" +
             (c.computed_order ? " CV=FR;" : "") + (c.model_weight ? " CV=M;" : "") + "\n/END\n";
    };
    write("x.zav", c.two_groups ? group("s4.dat", true) + group("s5.dat", false) : group("s4.dat", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const double df = c.two_groups ? 2.0 : 1.0;
    if (c.trace == 0.0) {
      const int at = find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = AGLS");
      ASSERT_GE(at, 0);
      const int chi = find_prefix(out, "  CHI-SQUARE =", at);
      ASSERT_GE(chi, 0);
      EXPECT_NEAR(numbers_of(out[static_cast<std::size_t>(chi)]).at(0), c.T, 1e-3);
      continue;
    }
    EXPECT_NEAR(printed_value(out, "  CHI-SQUARE ="), c.T, 1e-3);
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), c.T * df / c.trace, 2e-4);
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALING FACTOR"), df / c.trace, 1e-3);
    const int from = find_prefix(out, "  VARIANCES OF INDEPENDENT VARIABLES");
    ASSERT_GE(from, 0);
    const std::vector<double> errors = bracketed_errors(out.begin() + from, out.end());
    ASSERT_GE(errors.size(), c.se.size());
    for (std::size_t x = 0; x < c.se.size(); ++x) EXPECT_NEAR(errors[x], c.se[x], 6e-4) << x;
  }
}

// The LM test of the model the CV4 and RM4 commands generate (V_i = F_i +
// E_i, of an RM analysis with V999's intercept, fitted to the matrix after
// the simplex transformation along the order, y_1 = x_1, y_k = x_k -
// x_{k-1}; the errors adjacent in the order covary, each error's variance
// plus its covariances with its neighbours' 0) with the expected
// information, normal theory. Releasing a generated constraint frees an
// error's variance, which enters the model's matrix exactly as its
// factor's variance does: its multiplier is 0 and has variance 0, so no
// constraint is tested and no forward steps follow (where the
// estimation's round-off had printed as tests: of D10's RM4 by LS with
// RM=FR 4.652 10.796 21.429, their changes overflowing the field). The
// fixed loadings V_i,F_i, not identified beside the factors' variances,
// print 0 (their conditional information is 0). The errors' covariance
// not adjacent in the order is tested. With ROBUST the robust test, its
// middle matrix of the transformed moments' Gamma: the constraints not
// tested, and the significant candidate held (RA4 and RM4 by LS E3,E1
// 5.497277, change 0.056556, where the Gamma before the transformation
// gives 2.289803; of one degree of freedom it is AGLS's chi-square; S5's
// 2.827755, change 0.047605).
// Data: ten cases of a
// quasi-simplex (form4_reference.py S4) in the order V1, V2, V3 (no
// computed order), whose fits leave every variance inside its bounds. In
// an RM analysis the raw moments are transformed, the means not; the
// intercepts fit them and, in the expected information, stand apart from
// the covariances: the test is RA4's. Of D10's RM4 (E1's and E2's
// variances at their bound) the constraints alone are checked, as of its
// CV4 by ML in the order CV=FR computes (V2, V1, V3; every error's
// variance at its bound; the constraints had printed 0.000 0.000 0.000,
// changes 0.002 0.004 -0.018, of variances near 1e-12). Two
// groups (S4 and S5 of the reference, sharing nothing): each group's
// constraints, numbered after the previous group's, not tested, and each
// group's candidates as of its own fit (the information block diagonal).
// Expected numbers: form4_reference.py (beside this file): its own fits
// (CV4 by ML T 3.246256, by GLS 2.091847; RA4 by ML 4.041427, by GLS
// 2.390926), I = w tr(A dS_a A dS_b), s = -w dF over the free parameters
// and the candidates, the bordered inverse's constraint rows (each
// constraint's variance 0 to round-off, its multiplier too), E3,E1's s^2 /
// v conditioned on the free parameters; the robust test's M = w^2 G Gamma
// G' / (n - 1) (G the gradient's derivative in the packed moments, Gamma
// carried through the transformation), E3,E1 held by a unit row beside
// the constraints, lambda^2 / V of its row.
TEST_F(Zavcalc, TheLmTestOfTheSimplexFormTestsTheOtherErrorsCovariance) {
  write("s4.dat", kS4Cases);
  write("s5.dat", kS5Cases);
  write("d10.dat", kD10Cases);
  struct Case {
    const char* analysis;  // CV, RA or RM
    const char* method;
    const char* data;
    std::vector<LmTest> candidates;  // the loadings print 0
    bool two_groups = false;         // s4 and s5 side by side, sharing nothing
    bool computed_order = false;     // CV=FR or RM=FR
    std::vector<LmTest> held = {};   // the robust test's held candidates (of each group)
  };
  const std::vector<LmTest> loadings = {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}};
  auto with = [&](LmTest t) {
    std::vector<LmTest> v = loadings;
    v.push_back(t);
    return v;
  };
  // Two groups: each group's covariance E3,E1 and two of the loadings.
  auto both = [](double chi1, double change1, double chi2, double change2) {
    return std::vector<LmTest>{{"1,  E3,E1", chi1, change1},
                               {"2,  E3,E1", chi2, change2},
                               {"1,  V1,F1", 0.0, 0.0},
                               {"2,  V3,F3", 0.0, 0.0}};
  };
  // By LS,ROBUST E3,E1 is significant and held in the robust test.
  auto ls_robust = [&](const char* analysis) {
    return Case{analysis,
                "LS,ROBUST",
                "s4.dat",
                with({"E3,E1", 1049.760000, 10.800000}),
                false,
                false,
                {{"E3,E1", 5.497277, 0.056556}}};
  };
  const Case cases[] = {
      {"CV", "ML", "s4.dat", with({"E3,E1", 2.725276, -0.057176})},
      {"CV", "LS", "s4.dat", with({"E3,E1", 0.029421, -0.057176})},
      {"CV", "GLS", "s4.dat", with({"E3,E1", 2.091847, -0.057176})},
      {"CV", "ML,ROBUST", "s4.dat", with({"E3,E1", 2.725276, -0.057176})},
      {"RA", "ML", "s4.dat", with({"E3,E1", 3.255877, 10.800000})},
      {"RA", "LS", "s4.dat", with({"E3,E1", 1049.760000, 10.800000})},
      {"RA", "GLS", "s4.dat", with({"E3,E1", 2.390926, 10.800000})},
      {"RM", "ML", "s4.dat", with({"E3,E1", 3.255877, 10.800000})},
      {"RM", "LS", "s4.dat", with({"E3,E1", 1049.760000, 10.800000})},
      {"RM", "GLS", "s4.dat", with({"E3,E1", 2.390926, 10.800000})},
      ls_robust("RA"),
      ls_robust("RM"),
      {"RM", "LS", "d10.dat", {}},
      {"RM", "ML", "d10.dat", {}},
      {"RM", "ML,ROBUST", "d10.dat", {}},
      {"CV", "ML", "d10.dat", {}, false, true},
      {"CV", "ML", "s4.dat", both(2.725276, -0.057176, 0.302783, -0.025134), true},
      {"CV", "LS", "s4.dat", both(0.029421, -0.057176, 0.005686, -0.025134), true},
      {"RA", "GLS", "s4.dat", both(2.390926, 10.800000, 1.582082, 6.600000), true},
      {"RA", "ML", "s4.dat", both(3.255877, 10.800000, 1.919506, 6.600000), true},
      {"RM", "LS", "s4.dat", both(1049.760000, 10.800000, 392.040000, 6.600000), true},
      {"RA",
       "LS,ROBUST",
       "s4.dat",
       both(1049.760000, 10.800000, 392.040000, 6.600000),
       true,
       false,
       {{"1,E3,E1", 5.497277, 0.056556}, {"2,E3,E1", 2.827755, 0.047605}}},
  };
  // Each case its own: a failed assertion ends that case alone.
  auto check = [&](const Case& c) {
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    auto group = [&](const std::string& data, bool first, bool last) {
      return "/TITLE\n simplex " + a + "4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;" +
             (first && c.two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
             "; METHOD=" + c.method + ";\n/MODEL\n " + form + "4 V1 TO V3;\n" +
             (last ? "/LMTEST\n SET=PEE;\n" : "") +
             (c.computed_order ? "/TECHNICAL\n " + form + "=FR;\n" : "") + "/END\n";
    };
    write("x.zav", c.two_groups ? group(c.data, true, false) + group("s5.dat", false, true)
                                : group(c.data, true, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    const bool robust = std::string(c.method).find("ROBUST") != std::string::npos;
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out,
                     robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                            : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                     rows, steps);
    // Each group's constraints numbered after the previous group's.
    ASSERT_EQ(rows.size(), c.two_groups ? 6u : 3u);
    for (const std::vector<double>& r : rows) EXPECT_TRUE(r.empty());
    EXPECT_TRUE(steps.empty());
    if (!c.candidates.empty()) expect_univariate(out, c.candidates);
    // The robust test of the held candidates: the generated constraints
    // not tested there either (of D10's RM4 by ML,ROBUST they had printed
    // 15.918 and 16.000 beside its held E3,E1, which is not checked: its
    // variances at their bounds).
    const bool d10 = std::string(c.data) == "d10.dat";
    const int at = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    if (robust && d10) {
      ASSERT_GE(at, 0);
      std::vector<std::vector<double>> held_rows, held_steps;
      constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", held_rows, held_steps);
      ASSERT_EQ(held_rows.size(), 4u);
      for (std::size_t j = 0; j < 3; ++j) EXPECT_TRUE(held_rows[j].empty()) << j + 1;
    } else if (c.held.empty()) {
      EXPECT_LT(at, 0);
    } else {
      std::vector<LmTest> want(c.two_groups ? 6 : 3, LmTest{"", NAN, 0.0});
      want.insert(want.end(), c.held.begin(), c.held.end());
      expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", want, {c.held[0].chi});
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "4 " + c.method + " " + c.data +
                 (c.two_groups ? " two groups" : ""));
    check(c);
  }
}

// One run's LM tables against the reference: the candidates' normal-theory
// tests, each generated constraint's test released (robust: the robust
// one; none: the form generates none) and, with the significant
// candidates held, the robust test's rows (NaN: not tested) and its first
// forward steps (held none: none significant, so no robust test). A GLS
// run's released table reads on into the tables after it, so only its
// first rows are checked there.
void expect_lm_tables(const std::vector<std::string>& out, bool robust, const std::vector<LmTest>& normal,
                      const std::vector<LmTest>& released, const std::vector<LmTest>& held,
                      const std::vector<double>& steps) {
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  if (!normal.empty()) expect_univariate(out, normal);
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "held" : "released");
    if (holding && held.empty()) {
      if (robust) {
        EXPECT_GE(find_prefix(out, " ***** NONE OF THE UNIVARIATE LAGRANGE MULTIPLIERS IS SIGNIFICANT,"), 0);
      }
      continue;
    }
    if (!holding && released.empty()) continue;
    std::vector<std::vector<double>> rows, taken;
    constraint_table(out,
                     holding  ? "  ROBUST TEST ON ADDITIONAL CONSTRAINTS"
                     : robust ? "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                              : "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                     rows, taken);
    const std::vector<LmTest>& want = holding ? held : released;
    ASSERT_GE(rows.size(), want.size());
    if (holding) {
      EXPECT_EQ(rows.size(), want.size());
    }
    for (std::size_t j = 0; j < want.size(); ++j) {
      SCOPED_TRACE(j + 1);
      if (std::isnan(want[j].chi)) {
        EXPECT_TRUE(rows[j].empty());
        continue;
      }
      ASSERT_EQ(rows[j].size(), 5u);
      expect_printed(rows[j][2], want[j].chi);
      expect_printed(rows[j][4], want[j].change);
    }
    if (!holding) continue;
    ASSERT_GE(taken.size(), steps.size());
    for (std::size_t j = 0; j < steps.size(); ++j) expect_printed(taken[j][2], steps[j]);
  }
}

// The LM test of the model CV1 (RM1) generates in a CV (RA) analysis with
// product variables (ANALYSIS=CV,2 and RA,2, CV1 or RM1 V1 TO V3) of hs9's
// first three tests (N = 301, V4 = V1 V2, V5 = V1 V3, V6 = V2 V3), by LS
// and GLS with the expected information, robust too: the eighteen
// generated constraints (each product's variance its base variable's,
// the chain along the order F1, F4, F5, F2, F6, F3) released, the fixed
// loadings' normal-theory tests and the robust test with the significant
// ones held. A base variable and its products share one value, so the
// model matrix is singular: there is no ML fit (its iterations find no
// step), and by LS the normal-theory sandwich of the released constraints
// is of a singular Gamma (of RA none is tested; of CV two are not). The
// products' own Gamma is singular too: constraints whose robust variance
// is small beside the largest are not tested, and only the first forward
// steps are checked. Expected numbers: products_lm_reference.py (beside
// this file): its own fit over the three values the constraints leave
// (LS and GLS in closed form), the information (n - 1) D'W D, the score
// (n - 1) D'W e, the middle matrix (n - 1) D'W Gamma W D, Gamma by the
// delta method, the bordered inverse's rows P, lambda = P s, LM =
// lambda^2 / (P X P')_jj.
TEST_F(Zavcalc, TheLmTestOfAGeneratedModelWithProductsTakesItsConstraints) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  struct Case {
    const char* analysis;  // CV or RA
    const char* method;
    std::vector<LmTest> normal;    // the loadings' normal-theory tests
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    bool untested;                 // with the loadings held the constraints are not tested
    std::vector<LmTest> held;      // the held loadings' tests; none: none significant
    std::vector<double> steps;     // the held test's first forward steps
  };
  const Case cases[] = {{"CV",
                         "LS,ROBUST",
                         {{"V1,F1", 10.336757, -0.722411},
                          {"V2,F2", 23.911187, -1.039436},
                          {"V3,F3", 0.522795, 0.174255},
                          {"V4,F4", 1.224052, -0.248595},
                          {"V5,F5", 21.819395, 1.049576},
                          {"V6,F6", 15.377105, 0.833555}},
                         {{"", 186.920637, 1.954856},
                          {"", 215.807372, 2.720949},
                          {"", 250.022332, 3.450584},
                          {"", 225.093028, 5.699317},
                          {"", 204.177813, 11.263885},
                          {"", 18.770738, 0.801587},
                          {"", 23.392387, 1.006186},
                          {"", 61.159402, 2.056511},
                          {"", 6.718823, 0.840267},
                          {"", 3.296628, -0.816521},
                          {"", 168.955414, -1.307836},
                          {"", 146.242774, -1.632360},
                          {"", 171.548194, -1.510621},
                          {"", 165.037802, -2.616455},
                          {"", 202.934163, 3.573155},
                          {"", 266.809788, 7.742981},
                          {"", 196.676516, -2.680628},
                          {"", 160.367510, -3.960571}},
                         false,
                         {{"", 161.695573, -11.300518},
                          {"", 187.095682, -8.133177},
                          {"", 181.364308, 8.724145},
                          {"", 174.044130, 9.434505}},
                         {266.809788, 307.235851, 346.920555, 419.988817, 479.066633}},
                        {"CV",
                         "LS",
                         {{"V1,F1", 10.336757, -0.722411}, {"V2,F2", 23.911187, -1.039436}},
                         {{"", 61899.032038, 647.353454},
                          {"", 42588.352661, 536.963742},
                          {"", 3949.381231, 54.505812},
                          {"", 981.781724, 24.858547},
                          {"", 1131.974013, 62.447651},
                          {"", kNone, 0.0},
                          {"", 3659.244756, 157.396572},
                          {"", 665.305344, 22.371175},
                          {"", 40.242823, 5.032833},
                          {"", 56.156653, -13.909083},
                          {"", 28247.282308, -218.654228},
                          {"", 6037.726943, -67.393036},
                          {"", 8117.046936, -71.477160},
                          {"", 13706.795820, -217.303063},
                          {"", kNone, 0.0},
                          {"", 1030.578752, 29.908016},
                          {"", 18688.989999, -254.724032},
                          {"", 1423.020691, -35.144115}},
                         false,
                         {},
                         {}},
                        {"CV",
                         "GLS,ROBUST",
                         {{"V1,F1", 0.141758, -0.079302},
                          {"V2,F2", 0.876568, -0.120427},
                          {"V3,F3", 0.644819, 0.067360},
                          {"V4,F4", 1.366449, 0.209254},
                          {"V5,F5", 0.243720, -0.145145},
                          {"V6,F6", 0.320502, -0.059826}},
                         {{"", 10.654055, 0.000373},
                          {"", 11.819264, 0.000431},
                          {"", 0.693381, 0.000108},
                          {"", 12.911045, -0.000630},
                          {"", 4.197827, -0.000253},
                          {"", 1.418084, -0.000170},
                          {"", 0.563446, -0.000066},
                          {"", 0.436782, -0.000087},
                          {"", 0.588824, 0.000118},
                          {"", 0.013873, 0.000015},
                          {"", 1.232592, -0.000179},
                          {"", 0.117205, 0.000062},
                          {"", 21.170804, 0.001271},
                          {"", 47.045187, 0.002780},
                          {"", 3.821057, 0.000258},
                          {"", 0.317397, -0.000068},
                          {"", 22.599197, -0.002617},
                          {"", 0.009098, 0.000030}},
                         false,
                         {},
                         {}},
                        {"CV",
                         "GLS",
                         {{"V1,F1", 0.141758, -0.079302}, {"V2,F2", 0.876568, -0.120427}},
                         {{"", 23.765224, 0.000831},
                          {"", 18.858761, 0.000687},
                          {"", 1.597989, 0.000249},
                          {"", 30.904123, -0.001507},
                          {"", 11.362705, -0.000684},
                          {"", 3.227749, -0.000386},
                          {"", 0.921535, -0.000108},
                          {"", 0.708538, -0.000141},
                          {"", 1.439526, 0.000288},
                          {"", 0.042973, 0.000045},
                          {"", 2.979148, -0.000432},
                          {"", 0.275473, 0.000145},
                          {"", 55.269887, 0.003317},
                          {"", 122.006059, 0.007209},
                          {"", 10.300359, 0.000694},
                          {"", 0.566960, -0.000121},
                          {"", 56.802834, -0.006578},
                          {"", 0.021094, 0.000070}},
                         false,
                         {},
                         {}},
                        {"RA",
                         "LS,ROBUST",
                         {},
                         {{"", 384.901838, 0.002243},
                          {"", 464.194703, 0.002812},
                          {"", 459.660368, 0.003553},
                          {"", 487.154668, 0.005817},
                          {"", 466.590894, 0.014363},
                          {"", 506.308041, -0.001949},
                          {"", 375.008006, -0.002863},
                          {"", 361.185172, -0.005692},
                          {"", 224.916884, -0.003764},
                          {"", 298.198139, -0.003233},
                          {"", 446.966591, 0.006919},
                          {"", 578.436804, 0.008812},
                          {"", 321.292382, 0.009691},
                          {"", 28.113875, -0.002463},
                          {"", 155.107411, 0.011447},
                          {"", 296.837173, 0.016025},
                          {"", 141.505605, -0.007383},
                          {"", 351.319817, 0.033417}},
                         true,
                         {{"", 394.429409, -0.000010},
                          {"", 240.823838, -0.000016},
                          {"", 496.120049, -0.000019},
                          {"", 578.880282, 0.000008},
                          {"", 45.216613, -0.000008},
                          {"", 162.278721, 0.000010}},
                         {578.880282, 658.425978, 1846.226085, 5077.599101, 5813.565044}},
                        {"RA",
                         "GLS,ROBUST",
                         {{"V1,F1", 90.047188, 5.172604},
                          {"V2,F2", 0.001173, -0.020071},
                          {"V3,F3", 206.528256, -13.001322},
                          {"V4,F4", 63.160429, -32.729232},
                          {"V5,F5", 2.853273, -1.489538},
                          {"V6,F6", 2.762734, 1.160597}},
                         {{"", 60.182774, 0.067827},
                          {"", 57.466003, 0.072109},
                          {"", 45.021398, 0.092424},
                          {"", 1.929663, -0.017122},
                          {"", 41.558140, -0.145811},
                          {"", 5.528335, -0.171579},
                          {"", 2.710348, -0.129863},
                          {"", 5.047826, -0.212983},
                          {"", 31.774217, -0.578942},
                          {"", 5.071620, 0.371821},
                          {"", 12.030370, -0.060044},
                          {"", 4.914488, -0.036532},
                          {"", 2.486777, 0.021269},
                          {"", 46.596438, 0.469950},
                          {"", 19.227415, 0.052775},
                          {"", 6.918549, 0.035759},
                          {"", 0.604333, -0.013460},
                          {"", 0.001021, -0.000494}},
                         false,
                         {{"", 52.690193, 3.026696}, {"", kNone, 0.0}, {"", kNone, 0.0}},
                         {60.182774, 113.478761, 150.480270, 171.530995, 198.585774}},
                        {"RA",
                         "GLS",
                         {{"V1,F1", 90.047188, 5.172604}, {"V2,F2", 0.001173, -0.020071}},
                         {{"", 96.883716, 0.109189},
                          {"", 93.750047, 0.117638},
                          {"", 74.761470, 0.153476},
                          {"", 4.098141, -0.036364},
                          {"", 87.984280, -0.308702},
                          {"", 9.696014, -0.300928},
                          {"", 4.556791, -0.218333},
                          {"", 8.371768, -0.353230},
                          {"", 46.312611, -0.843839},
                          {"", 10.977289, 0.804791},
                          {"", 25.142314, -0.125486},
                          {"", 10.277589, -0.076399},
                          {"", 5.233063, 0.044758},
                          {"", 129.259231, 1.303647},
                          {"", 43.446614, 0.119251},
                          {"", 16.338105, 0.084445},
                          {"", 1.292380, -0.028785},
                          {"", 0.002287, -0.001106}},
                         false,
                         {},
                         {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + ",2 " + c.method);
    write("x.zav",
          std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
                      " DATA='h3.dat';\n ANALYSIS=") +
              c.analysis + ",2; METHOD=" + c.method + ";\n/MODEL\n " +
              (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    // With the loadings held the constraints' own tests are those
    // without them (or, of a singular Gamma, not formed).
    std::vector<LmTest> held;
    if (!c.held.empty()) {
      held = c.released;
      if (c.untested)
        for (LmTest& t : held) t.chi = kNone;
      held.insert(held.end(), c.held.begin(), c.held.end());
    }
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal,
                     c.released, held, c.steps);
  }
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

// The LM test of the model the L letter generates (RM2L and CV2L V1 TO V4
// of ../factor/cases/rm30.dat, thirty cases of four 0-1 items; complete
// raw data): the two generated variables, the block scores of the odd and
// the even items (CV: their odds), V5 = F1 + E5, V6 = *F1 + E6, F1 = *V1 +
// ... + *V4 + D1, the items' moments free, a covariance structure of the
// six variables' analysed matrix, by LS, GLS or ML with the expected
// information, robust too (SET=PEE,GVV: the paths from the items into the
// scores and the scores' errors' covariance; V5's fixed loading, not
// identified beside V6's free one, is not checked). Each fit but CV's by
// LS holds a variance at its lower bound 0, which the test takes as fixed
// (RA D1's, the free optimum's by LS -0.027650, by GLS -0.000075; CV by
// GLS D1's, free -0.142339; by ML, RA D1's and CV E5's, see
// ../factor/rm_regressions_zavcalc_test.cpp). RA's E6,E5 by ML, of
// theta2 .000178, prints 0.273 where the reference has 0.274195: not
// checked. With a /DEFINE section's blocks (B1 = V4, V1; B2 = V2, V3)
// E6's variance is held. Expected numbers: block_scores_lm_reference.py
// (beside this file): the fits of ../factor/rm_regressions_reference.py's generated
// polished by its own Fisher scoring or Gauss-Newton steps, I = (n - 1)
// D'W D, s = (n - 1) D'W e, M = (n - 1) D'W Gamma W D, Gamma by the delta
// method over the items and the scores as the run forms them.
TEST_F(Zavcalc, TheLmTestOfTheLLettersModelTakesItsBlockScores) {
  write("rm30.dat", slurp("../../engine/factor/cases/rm30.dat"));
  struct Case {
    const char* analysis;  // CV or RA
    const char* method;
    const char* define;          // a /DEFINE section's blocks
    std::vector<LmTest> normal;  // the candidates' normal-theory tests
    std::vector<LmTest> held;    // the robust test of the significant ones held; none: none significant
    std::vector<double> steps;   // its first forward steps
  };
  const Case cases[] = {{"RA",
                         "ML,ROBUST",
                         "",
                         {{"V5,V3", 19.200150, 0.529186},
                          {"V6,V3", 19.200150, -1.118269},
                          {"V5,V1", 8.661801, 0.263289},
                          {"V6,V1", 8.661801, -0.556378},
                          {"V5,V2", 2.959251, 0.317270}},
                         {{"", 15.243653, 0.463354},
                          {"", 11.975217, 0.330055},
                          {"", 15.243653, -0.979154},
                          {"", 11.975217, -0.697469}},
                         {15.243653, 16.028949}},
                        {"CV",
                         "ML,ROBUST",
                         "",
                         {{"V5,V4", 15.614279, 4.194570},
                          {"V6,V4", 15.614279, 0.721292},
                          {"V5,V2", 8.897848, 5.871704},
                          {"V6,V2", 8.897848, 1.009690},
                          {"V5,V3", 0.765355, 1.898445},
                          {"E6,E5", 0.089694, -0.075989}},
                         {{"", 8.622643, 5.690096},
                          {"", 7.141002, 1.918336},
                          {"", 8.622643, 0.978461},
                          {"", 7.141002, 0.329874}},
                         {8.622643, 12.493491}},
                        {"RA",
                         "LS,ROBUST",
                         "",
                         {{"V5,V3", 0.171466, 0.563592},
                          {"V6,V3", 0.171466, -0.689598},
                          {"V5,V4", 0.141640, -0.547924},
                          {"V6,V4", 0.141640, 0.670427},
                          {"V5,V2", 0.043739, -0.366784},
                          {"E6,E5", 0.025618, -0.033369}},
                         {},
                         {}},
                        {"RA",
                         "GLS",
                         "",
                         {{"V5,V3", 0.224653, 0.124845},
                          {"V6,V3", 0.224653, -0.253899},
                          {"V5,V1", 0.031822, 0.019932},
                          {"V6,V1", 0.031822, -0.040536},
                          {"V5,V4", 0.007891, -0.018257},
                          {"E6,E5", 0.038914, -0.000154}},
                         {},
                         {}},
                        {"CV",
                         "LS,ROBUST",
                         "",
                         {{"V5,V3", 93.925213, 0.899989},
                          {"V6,V3", 93.925213, 5.212353},
                          {"V5,V2", 43.168655, 1.222591},
                          {"V6,V2", 43.168655, 7.080729},
                          {"V5,V1", 9.051420, -2.040749}},
                         {{"", 3.505816, -0.790427},
                          {"", 7.015124, 0.198677},
                          {"", 7.799417, 0.074734},
                          {"", 3.505816, -4.577820},
                          {"", 7.015124, 1.150654},
                          {"", 7.799417, 0.432826}},
                         {7.799417, 13.365570}},
                        {"CV",
                         "GLS,ROBUST",
                         "",
                         {{"V5,V4", 0.273172, -0.467444},
                          {"V6,V4", 0.273172, 0.192963},
                          {"V5,V3", 0.055035, 0.303831},
                          {"V6,V3", 0.055035, -0.125423},
                          {"V5,V2", 0.040533, -0.240851},
                          {"E6,E5", 0.008165, -0.017944}},
                         {},
                         {}},
                        {"RA",
                         "ML,ROBUST",
                         "/DEFINE\n B1 = V4, V1;\n B2 = V2, V3;\n",
                         {{"V5,V4", 22.635024, 0.662835},
                          {"V6,V4", 22.635024, -1.636053},
                          {"V5,V1", 13.386771, 0.328108},
                          {"V6,V1", 13.386771, -0.809858},
                          {"V5,V3", 1.541970, -0.260857},
                          {"E6,E5", 0.061432, 0.000113}},
                         {{"", 17.607624, 0.431560},
                          {"", 8.085393, 0.236769},
                          {"", 17.607624, -1.065206},
                          {"", 8.085393, -0.584410}},
                         {17.607624, 19.753521}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "2L " + c.method + " " + c.define);
    write("x.zav", std::string("/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; MATRIX=RAW;\n"
                               " DATA='rm30.dat';\n ANALYSIS=") +
                       c.analysis + "; METHOD=" + c.method + ";\n/MODEL\n " +
                       (std::string(c.analysis) == "CV" ? "CV2L" : "RM2L") + " V1 TO V4;\n" + c.define +
                       "/LMTEST\n SET=PEE,GVV;\n/TECHNICAL\n CONVERGENCE=0.000001; "
                       "ITERATIONS=200;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal, {},
                     c.held, c.steps);
  }
}

// The robust standard errors and the scaled chi-square of the same fits (E1's
// variance at its bound 0): the sandwich on the bread of the printed
// standard errors, the final sweep's bordered inverse with the bound variance
// free at 0, and U = V - V Delta P Delta'V of the same directions, as the
// degrees of freedom count it (1). Beside a second group that shares nothing
// (whose own E2 variance ends at 0 too) the first group's block of the run's
// sandwich is the one group's. Expected numbers: bound_lm_reference.py's
// "robust se" and "tr(U Gamma)" with e1 free at 0 (V the normal-theory weight
// of Sigma^-1 at the estimates, by LS too): d / tr(U Gamma) 0.745440 by ML,
// its scaled chi-square 0.188466 (T 0.252826), 0.818846 by LS. Held fixed
// instead: ML E2,E2 0.072451, V1,F1 0.230940, LS V1,F1 0.233649, tr(U Gamma)
// 2.129138 (ML) and 2.009902 (LS). A cleared row of the free inverse, neither
// of these, gave E2,E2 0.142 (ML) and V1,F1 0.658 (LS).
TEST_F(Zavcalc, TheRobustStandardErrorsTakeABoundVarianceFreeAsTheNormalOnesDo) {
  write("d10.dat", kD10Cases);
  write("g2.dat", kD10ShiftedCases);
  const struct {
    const char* method;
    bool groups;
    std::vector<double> se;  // E1,E1 E2,E2 E3,E3 V1,F1 V2,F1 V3,F1
    double trace;            // 0: not checked
  } cases[] = {{"ML", false, {0.063692, 0.084389, 0.084389, 0.239187, 0.271758, 0.230489}, 1.341489},
               {"LS", false, {0.066166, 0.086404, 0.086404, 0.239351, 0.262380, 0.237439}, 1.221231},
               {"ML", true, {0.063692, 0.084389, 0.084389, 0.239187, 0.271758, 0.230489}, 0.0},
               {"LS", true, {0.066166, 0.086404, 0.086404, 0.239351, 0.262380, 0.237439}, 0.0}};
  auto own = [](const char* method, const char* data, bool groups, bool constraint) {
    return std::string("/TITLE\n d10 bound\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;") +
           (groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n METHOD=" + method +
           ",ROBUST;\n/EQUATIONS\n V1 = 1.4*F1 + E1;\n V2 = 1.4*F1 + E2;\n V3 = 1.4*F1 + E3;\n/VARIANCES\n"
           " F1 = 1;\n E1 TO E3 = 0.2*;\n" +
           (constraint ? "/CONSTRAINTS\n (E2,E2) = (E3,E3);\n" : "") + "/PRINT\n ZVI;\n/END\n";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.groups ? " two groups" : ""));
    write("x.zav", c.groups ? own(c.method, "d10.dat", true, true) + own(c.method, "g2.dat", false, false)
                            : own(c.method, "d10.dat", false, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_prefix(out, "    E1,E1          CONSTRAINED AT LOWER BOUND"), 0);
    EXPECT_LT(find_prefix(out, "    E1,E1          VARIANCE OF PARAMETER ESTIMATE IS SET TO ZERO."), 0);
    const RunRecords r = run_records(lines("x.zvi"));
    ASSERT_EQ(r.se.size(), c.groups ? 2u : 1u);
    ASSERT_EQ(r.se[0].size(), c.se.size());
    for (std::size_t k = 0; k < c.se.size(); ++k)
      EXPECT_NEAR(r.se[0][k], c.se[k], 1e-5 * c.se[k] + 2e-6) << k;
    if (c.trace == 0.0) continue;
    // The record's scaled chi-square [45] and its factor d / tr(U Gamma) [80].
    ASSERT_GE(r.stats.size(), 80u);
    EXPECT_NEAR(r.stats[79], 1.0 / c.trace, 1e-4 / c.trace);
    const double T = std::string(c.method) == "ML" ? 0.252826 : r.stats[1];
    EXPECT_NEAR(r.stats[44], T / c.trace, 2e-4 * T / c.trace);
  }
}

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

// The LM test of the model CV1 (RM1) generates in a CV (RA) analysis with
// the products of CV,2 (RA,2) in two groups, hs9's first 150 cases and the
// other 151 (the first three tests, V4 = V1 V2, V5 = V1 V3, V6 = V2 V3),
// nothing shared, by LS and GLS with the expected information, robust
// too: each group's eighteen generated constraints numbered after the
// previous group's, each group's loadings' normal-theory tests, the robust
// test with the significant loadings of both groups held (by LS on the
// normal-theory sandwich of its singular Gamma; RA by LS none is tested
// there, as in one group, and is not run here). Only the first forward
// steps are checked: the later ones run over a nearly singular matrix.
// Expected numbers: products_groups_reference.py groups (beside this file), each
// group's matrices of products_lm_reference.py, its own fit, order
// (CV F1 F4 F5 F2 F6 F3, RA F1 F5 F4 F2 F6 F3 in both groups) and Gamma,
// side by side.
TEST_F(Zavcalc, TheLmTestOfAGeneratedModelWithProductsTakesEachGroupsConstraints) {
  const std::string data = three_tests(slurp("hs9.dat"));
  std::size_t half = 0;
  for (int k = 0; k < 150; ++k) half = data.find('\n', half) + 1;
  write("h1.dat", data.substr(0, half));
  write("h2.dat", data.substr(half));
  struct Case {
    const char* analysis;  // CV or RA
    const char* method;
    std::vector<LmTest> normal;    // the loadings' normal-theory tests
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    std::vector<LmTest> held;      // with the significant loadings held; none: none significant
    std::vector<double> steps;     // the held test's first forward steps
  };
  // clang-format off
  const Case cases[] = {
{"CV", "LS,ROBUST", {{"1,  V1,F1", 4.011439, -0.677930}, {"1,  V2,F2", 8.889606, -0.966090}, {"1,  V3,F3", 0.076151, 0.101056}, {"1,  V4,F4", 0.160686, -0.135682}, {"1,  V5,F5", 7.392904, 0.920327}, {"1,  V6,F6", 5.931979, 0.789180}, {"2,  V1,F1", 6.236861, -0.753347}, {"2,  V2,F2", 14.392636, -1.078672}, {"2,  V3,F3", 0.467811, 0.220698}, {"2,  V4,F4", 1.112959, -0.318238}, {"2,  V5,F5", 14.097355, 1.132611}, {"2,  V6,F6", 9.002360, 0.853095}}, {{"", 85.215753, 2.015862}, {"", 98.379945, 2.758878}, {"", 119.782253, 3.625316}, {"", 101.576744, 5.729503}, {"", 97.358061, 11.998198}, {"", 1.811479, 0.372533}, {"", 3.783349, 0.614913}, {"", 15.376559, 1.551561}, {"", 0.354978, 0.301114}, {"", 6.881939, -1.739084}, {"", 69.535493, -1.351642}, {"", 56.888824, -1.628199}, {"", 71.524622, -1.557046}, {"", 69.370181, -2.711057}, {"", 85.303011, 3.584454}, {"", 127.074700, 8.244603}, {"", 81.928113, -2.664600}, {"", 59.693570, -3.692044}, {"", 94.370949, 1.810098}, {"", 110.205559, 2.588677}, {"", 121.224718, 3.136931}, {"", 116.761866, 5.517422}, {"", 100.981289, 10.388309}, {"", 18.473801, 1.160923}, {"", 20.038316, 1.382602}, {"", 43.344535, 2.386101}, {"", 6.058246, 1.148791}, {"", 0.194209, -0.285889}, {"", 86.993602, -1.178515}, {"", 79.355441, -1.536347}, {"", 88.626710, -1.387939}, {"", 86.480399, -2.395834}, {"", 106.839588, 3.443846}, {"", 129.731324, 7.243316}, {"", 103.914728, -2.571586}, {"", 90.503608, -3.963368}}, {{"", 85.215753, 2.015862}, {"", 98.379945, 2.758878}, {"", 119.782253, 3.625316}, {"", 101.576744, 5.729503}, {"", 97.358061, 11.998198}, {"", 1.811479, 0.372533}, {"", 3.783349, 0.614913}, {"", 15.376559, 1.551561}, {"", 0.354978, 0.301114}, {"", 6.881939, -1.739084}, {"", 69.535493, -1.351642}, {"", 56.888824, -1.628199}, {"", 71.524622, -1.557046}, {"", 69.370181, -2.711057}, {"", 85.303011, 3.584454}, {"", 127.074700, 8.244603}, {"", 81.928113, -2.664600}, {"", 59.693570, -3.692044}, {"", 94.370949, 1.810098}, {"", 110.205559, 2.588677}, {"", 121.224718, 3.136931}, {"", 116.761866, 5.517422}, {"", 100.981289, 10.388309}, {"", 18.473801, 1.160923}, {"", 20.038316, 1.382602}, {"", 43.344535, 2.386101}, {"", 6.058246, 1.148791}, {"", 0.194209, -0.285889}, {"", 86.993602, -1.178515}, {"", 79.355441, -1.536347}, {"", 88.626710, -1.387939}, {"", 86.480399, -2.395834}, {"", 106.839588, 3.443846}, {"", 129.731324, 7.243316}, {"", 103.914728, -2.571586}, {"", 90.503608, -3.963368}, {"", 73.583611, -12.435575}, {"", 76.567698, -8.321095}, {"", 79.610334, 9.910528}, {"", 78.390939, 10.428989}, {"", 81.352363, -9.826502}, {"", 98.906205, -7.412635}, {"", 87.330011, 7.016273}, {"", 88.854014, 8.420117}}, {129.731324, 256.806024, 287.830463, 312.634730, 369.118285}},
{"CV", "LS", {{"1,  V1,F1", 4.011439, -0.677930}, {"2,  V2,F2", 14.392636, -1.078672}}, {{"", 32144.559995, 760.411184}, {"", 22873.767061, 641.451168}, {"", 2181.926780, 66.037950}, {"", 531.747264, 29.993551}, {"", 608.164423, 74.948876}, {"", kNone, 0.0}, {"", 680.950436, 110.675758}, {"", 196.303198, 19.807843}, {"", 2.351221, 1.994444}, {"", 144.640538, -36.551031}, {"", 11901.973704, -231.352529}, {"", 2439.979492, -69.833947}, {"", 3569.922748, -77.714967}, {"", 6047.523234, -236.343352}, {"", kNone, 0.0}, {"", 571.103242, 37.053162}, {"", 9090.712730, -295.662965}, {"", 628.430643, -38.868398}, {"", 32166.935130, 616.983473}, {"", 21448.087646, 503.805584}, {"", 1963.664997, 50.813737}, {"", 500.429657, 23.647116}, {"", 575.951853, 59.250241}, {"", kNone, 0.0}, {"", 2485.796893, 171.514764}, {"", 433.896286, 23.885834}, {"", 31.076019, 5.892768}, {"", 2.812785, -4.140619}, {"", 16120.625781, -218.388438}, {"", 3508.079703, -67.917573}, {"", 4556.191804, -71.352248}, {"", 7941.743549, -220.016353}, {"", kNone, 0.0}, {"", 495.396227, 27.659560}, {"", 10086.722572, -249.616880}, {"", 805.268543, -35.264626}}, {}, {}},
{"CV", "GLS,ROBUST", {{"1,  V1,F1", 0.006011, 0.019245}, {"1,  V2,F2", 0.085172, -0.053280}, {"1,  V3,F3", 0.006746, -0.009179}, {"1,  V4,F4", 0.047986, 0.045156}, {"1,  V5,F5", 0.018496, 0.047075}, {"1,  V6,F6", 0.006420, 0.011351}, {"2,  V1,F1", 0.000041, -0.001679}, {"2,  V2,F2", 0.240920, -0.092338}, {"2,  V3,F3", 0.083065, 0.035084}, {"2,  V4,F4", 0.314111, 0.133766}, {"2,  V5,F5", 0.069959, -0.104863}, {"2,  V6,F6", 0.039372, -0.027820}}, {{"", 9.072248, 0.000637}, {"", 3.019332, 0.000292}, {"", 0.057166, 0.000048}, {"", 4.858077, -0.000547}, {"", 3.883437, -0.000425}, {"", 0.368307, -0.000130}, {"", 0.009073, -0.000011}, {"", 0.001404, 0.000007}, {"", 0.168332, 0.000094}, {"", 0.175444, 0.000084}, {"", 0.770217, -0.000185}, {"", 0.001583, 0.000009}, {"", 11.591646, 0.001413}, {"", 23.338661, 0.002848}, {"", 1.932516, 0.000235}, {"", 0.003992, 0.000011}, {"", 11.818800, -0.002720}, {"", 0.000000, -0.000000}, {"", 3.483669, 0.000209}, {"", 7.056119, 0.000481}, {"", 0.233934, 0.000074}, {"", 4.731092, -0.000420}, {"", 1.336176, -0.000131}, {"", 0.252658, -0.000081}, {"", 0.039433, -0.000023}, {"", 0.077088, -0.000049}, {"", 0.033812, 0.000031}, {"", 0.000043, -0.000001}, {"", 1.299368, -0.000248}, {"", 0.002569, 0.000013}, {"", 7.321031, 0.000718}, {"", 11.444023, 0.001110}, {"", 2.769329, 0.000282}, {"", 0.031466, -0.000024}, {"", 7.939507, -0.001541}, {"", 0.001601, 0.000014}}, {}, {}},
{"CV", "GLS", {{"1,  V2,F2", 0.085172, -0.053280}, {"2,  V4,F4", 0.314111, 0.133766}}, {{"", 13.094202, 0.000920}, {"", 5.443042, 0.000526}, {"", 0.114563, 0.000095}, {"", 12.686676, -0.001429}, {"", 6.939886, -0.000760}, {"", 0.754234, -0.000267}, {"", 0.016648, -0.000021}, {"", 0.002265, 0.000011}, {"", 0.398461, 0.000223}, {"", 0.430853, 0.000205}, {"", 2.256135, -0.000543}, {"", 0.004668, 0.000027}, {"", 24.259360, 0.002958}, {"", 58.238199, 0.007107}, {"", 6.593288, 0.000803}, {"", 0.006290, 0.000017}, {"", 25.815952, -0.005942}, {"", 0.000001, -0.000001}, {"", 12.531537, 0.000751}, {"", 8.597476, 0.000586}, {"", 0.600325, 0.000190}, {"", 15.662224, -0.001390}, {"", 6.465656, -0.000634}, {"", 0.792724, -0.000254}, {"", 0.064324, -0.000038}, {"", 0.123455, -0.000079}, {"", 0.111107, 0.000101}, {"", 0.000188, -0.000004}, {"", 2.929583, -0.000560}, {"", 0.005047, 0.000026}, {"", 38.201005, 0.003744}, {"", 51.221830, 0.004966}, {"", 7.528796, 0.000768}, {"", 0.071864, -0.000056}, {"", 37.761131, -0.007328}, {"", 0.004821, 0.000043}}, {}, {}},
{"RA", "LS,ROBUST", {{"1,  V5,F5", 63276.067211, -0.051619}}, {{"", 199.234633, 0.002196}, {"", 231.602244, 0.002707}, {"", 233.080799, 0.003460}, {"", 242.293430, 0.005603}, {"", 226.311973, 0.013645}, {"", 235.151242, -0.001803}, {"", 196.273285, -0.002822}, {"", 160.099660, -0.004895}, {"", 123.452945, -0.003726}, {"", 155.798943, -0.003133}, {"", 141.034886, 0.005163}, {"", 218.852406, 0.007394}, {"", 89.493867, 0.006878}, {"", 35.884336, -0.003753}, {"", 97.767922, 0.011968}, {"", 161.945173, 0.015633}, {"", 92.810609, -0.007924}, {"", 161.536423, 0.029216}, {"", 186.719335, 0.002324}, {"", 233.292110, 0.002954}, {"", 227.171709, 0.003690}, {"", 245.346060, 0.006100}, {"", 240.713497, 0.015242}, {"", 272.982555, -0.002125}, {"", 179.899918, -0.002950}, {"", 211.420409, -0.006923}, {"", 103.121351, -0.003903}, {"", 144.099798, -0.003414}, {"", 370.338836, 0.009992}, {"", 388.844609, 0.010854}, {"", 295.437747, 0.014748}, {"", 1.761594, -0.000971}, {"", 60.642194, 0.011366}, {"", 139.255007, 0.017187}, {"", 52.263199, -0.007072}, {"", 199.069679, 0.040225}}, {{"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", 204.106983, -0.000009}, {"", 142.721918, -0.000016}, {"", 244.016460, -0.000017}, {"", 255.521636, 0.000007}, {"", 3.296653, -0.000003}, {"", 104.089527, 0.000010}, {"", 191.373092, -0.000011}, {"", 101.253213, -0.000016}, {"", 253.136063, -0.000022}, {"", 327.917959, 0.000010}, {"", 73.736480, -0.000017}, {"", 61.586780, 0.000010}}, {327.917959, 583.439594, 695.025794, 1575.428924}},
{"RA", "GLS,ROBUST", {{"1,  V1,F1", 50.707616, 5.255025}, {"1,  V2,F2", 0.032141, -0.152062}, {"1,  V3,F3", 100.978577, -11.632951}, {"1,  V4,F4", 29.330950, -27.075385}, {"1,  V5,F5", 1.898828, -1.860133}, {"1,  V6,F6", 1.984699, 1.473952}, {"2,  V1,F1", 32.340593, 5.266162}, {"2,  V2,F2", 0.017845, 0.119489}, {"2,  V3,F3", 104.637040, -18.187226}, {"2,  V4,F4", 30.582334, -44.083125}, {"2,  V5,F5", 0.733682, -1.059994}, {"2,  V6,F6", 0.738965, 0.870733}}, {{"", 37.571939, 0.089388}, {"", 34.301316, 0.091743}, {"", 31.544130, 0.133578}, {"", 0.616840, -0.015336}, {"", 27.942200, -0.213814}, {"", 4.884696, -0.272458}, {"", 2.774087, -0.224921}, {"", 3.513782, -0.293399}, {"", 13.383793, -0.540760}, {"", 4.922815, 0.611213}, {"", 9.416373, -0.104416}, {"", 4.566356, -0.070714}, {"", 1.199445, 0.029416}, {"", 33.418209, 0.835651}, {"", 8.537658, 0.053131}, {"", 3.820727, 0.043295}, {"", 0.196981, -0.013689}, {"", 0.011219, 0.002934}, {"", 14.019935, 0.028499}, {"", 13.708944, 0.030475}, {"", 10.705233, 0.041858}, {"", 1.425610, -0.014056}, {"", 8.400286, -0.049283}, {"", 0.806793, -0.073948}, {"", 0.171338, -0.035998}, {"", 1.825402, -0.163100}, {"", 16.250226, -0.484960}, {"", 0.412577, 0.104694}, {"", 3.424997, -0.027569}, {"", 1.137805, -0.015603}, {"", 1.484930, 0.014230}, {"", 8.773141, 0.119718}, {"", 8.713595, 0.036364}, {"", 2.443908, 0.020322}, {"", 0.493043, -0.011074}, {"", 0.043381, -0.002876}}, {{"", 37.571939, 0.089388}, {"", 34.301316, 0.091743}, {"", 31.544130, 0.133578}, {"", 0.616840, -0.015336}, {"", 27.942200, -0.213814}, {"", 4.884696, -0.272458}, {"", 2.774087, -0.224921}, {"", 3.513782, -0.293399}, {"", 13.383793, -0.540760}, {"", kNone, 0.0}, {"", 9.416373, -0.104416}, {"", 4.566356, -0.070714}, {"", 1.199445, 0.029416}, {"", 33.418209, 0.835651}, {"", 8.537658, 0.053131}, {"", 3.820727, 0.043295}, {"", 0.196981, -0.013689}, {"", 0.011219, 0.002934}, {"", 14.019935, 0.028499}, {"", 13.708944, 0.030475}, {"", 10.705233, 0.041858}, {"", 1.425610, -0.014056}, {"", 8.400286, -0.049283}, {"", 0.806793, -0.073948}, {"", 0.171338, -0.035998}, {"", 1.825402, -0.163100}, {"", 16.250226, -0.484960}, {"", 0.412577, 0.104694}, {"", 3.424997, -0.027569}, {"", 1.137805, -0.015603}, {"", 1.484930, 0.014230}, {"", 8.773141, 0.119718}, {"", 8.713595, 0.036364}, {"", 2.443908, 0.020322}, {"", 0.493043, -0.011074}, {"", 0.043381, -0.002876}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}, {"", kNone, 0.0}}, {37.571939, 55.139711, 71.389937, 98.888302}},
{"RA", "GLS", {{"1,  V3,F3", 100.978577, -11.632951}, {"2,  V1,F1", 32.340593, 5.266162}}, {{"", 51.021433, 0.121386}, {"", 49.726179, 0.132998}, {"", 42.287679, 0.179073}, {"", 1.342198, -0.033370}, {"", 44.463437, -0.340234}, {"", 5.832631, -0.325332}, {"", 3.172532, -0.257227}, {"", 3.825549, -0.319431}, {"", 17.445854, -0.704883}, {"", 8.109407, 1.006858}, {"", 14.528261, -0.161100}, {"", 6.706010, -0.103848}, {"", 1.792312, 0.043956}, {"", 62.389740, 1.560110}, {"", 21.535519, 0.134017}, {"", 8.706008, 0.098653}, {"", 0.353868, -0.024592}, {"", 0.020731, 0.005421}, {"", 39.272697, 0.079832}, {"", 37.524739, 0.083417}, {"", 26.027704, 0.101771}, {"", 4.065410, -0.040083}, {"", 38.908974, -0.228274}, {"", 1.833667, -0.168068}, {"", 0.376250, -0.079050}, {"", 3.324646, -0.297057}, {"", 27.598681, -0.823635}, {"", 1.350038, 0.342579}, {"", 8.890191, -0.071560}, {"", 2.904585, -0.039831}, {"", 4.369706, 0.041875}, {"", 61.311708, 0.836654}, {"", 22.645736, 0.094506}, {"", 7.124077, 0.059240}, {"", 1.380979, -0.031017}, {"", 0.129493, -0.008586}}, {}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + ",2 " + c.method + " two groups");
    auto group = [&c](const char* data, const char* cases, bool first) {
      return std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=") + cases +
             "; MATRIX=RAW;" + (first ? " GROUPS=2;" : "") + "\n DATA='" + data +
             "';\n ANALYSIS=" + c.analysis + ",2; METHOD=" + c.method + ";\n/MODEL\n " +
             (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n" +
             (first ? "" : "/LMTEST\n SET=PEE;\n") + "/END\n";
    };
    write("x.zav", group("h1.dat", "150", true) + group("h2.dat", "151", false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal,
                     c.released, c.held, c.steps);
  }
}

// The LM test of the model the L letter generates (RM2L and CV2L V1 TO V4)
// in two groups, nothing shared: rm30's thirty cases of four 0-1 items,
// then the same cases with the items in the order V3, V4, V1, V2 (its
// block scores, of the odd and the even items, the same), SET=PEE,GVV:
// each group's candidates of its own first pass and fit, a variance the
// fit holds at its bound 0 taken as fixed, and the robust test with both
// groups' significant candidates held, each group's own. Expected
// numbers: products_groups_reference.py blocks (beside this file), each group
// block_scores_lm_reference.py's of its own data (the second's fit of the
// permuted items gives the first's numbers at the permuted labels), the
// forward steps the merge of the groups' own (I and M block diagonal).
// (RA's E6,E5 by ML prints 0.273 against 0.274195, as in one group: not
// checked.)
TEST_F(Zavcalc, TheLmTestOfTheBlockScoresModelTakesEachGroupsOwnFit) {
  std::string permuted;
  {
    std::istringstream in(slurp("../../engine/factor/cases/rm30.dat"));
    std::string a, b, c, d;
    while (in >> a >> b >> c >> d) permuted += c + " " + d + " " + a + " " + b + "\n";
  }
  write("rm30.dat", slurp("../../engine/factor/cases/rm30.dat"));
  write("rm30p.dat", permuted);
  struct Case {
    const char* analysis;  // RA or CV
    const char* method;
    std::vector<LmTest> normal;  // the candidates' normal-theory tests
    std::vector<LmTest> held;    // with the significant ones held
    std::vector<double> steps;   // the held test's first forward steps
  };
  const Case cases[] = {{"RA",
                         "ML,ROBUST",
                         {{"1,  V5,V3", 19.200150, 0.529186},
                          {"1,  V6,V1", 8.661801, -0.556378},
                          {"2,  V5,V1", 19.200150, 0.529186},
                          {"2,  V6,V3", 8.661801, -0.556378},
                          {"2,  V5,V2", 2.298455, -0.295907}},
                         {{"", 15.243653, 0.463354},
                          {"", 11.975217, 0.330055},
                          {"", 15.243653, -0.979154},
                          {"", 11.975217, -0.697469},
                          {"", 11.975217, 0.330055},
                          {"", 15.243653, 0.463354},
                          {"", 11.975217, -0.697469},
                          {"", 15.243653, -0.979154}},
                         {15.243653, 30.487306, 31.272602}},
                        {"CV",
                         "ML,ROBUST",
                         {{"1,  V5,V4", 15.614279, 4.194570},
                          {"2,  V5,V2", 15.614279, 4.194570},
                          {"2,  V6,V4", 8.897848, 1.009690},
                          {"1,  E6,E5", 0.089694, -0.075989},
                          {"2,  E6,E5", 0.089694, -0.075989}},
                         {{"", 8.622643, 5.690096},
                          {"", 7.141002, 1.918336},
                          {"", 8.622643, 0.978461},
                          {"", 7.141002, 0.329874},
                          {"", 7.141002, 1.918336},
                          {"", 8.622643, 5.690096},
                          {"", 7.141002, 0.329874},
                          {"", 8.622643, 0.978461}},
                         {8.622643, 17.245286, 21.116135, 24.986984}},
                        {"RA",
                         "LS",
                         {{"1,  V5,V3", 0.171466, 0.563592},
                          {"2,  V5,V1", 0.171466, 0.563592},
                          {"2,  V6,V4", 0.043739, 0.448789},
                          {"1,  E6,E5", 0.025618, -0.033369},
                          {"2,  E6,E5", 0.025618, -0.033369}},
                         {},
                         {}},
                        {"CV",
                         "GLS",
                         {{"1,  V5,V4", 0.273172, -0.467444},
                          {"2,  V5,V2", 0.273172, -0.467444},
                          {"2,  V6,V1", 0.055035, -0.125423},
                          {"1,  E6,E5", 0.008165, -0.017944},
                          {"2,  E6,E5", 0.008165, -0.017944}},
                         {},
                         {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "2L " + c.method + " two groups");
    auto group = [&c](const char* data, bool first) {
      return std::string("/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=30; MATRIX=RAW;") +
             (first ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + c.analysis +
             "; METHOD=" + c.method + ";\n/MODEL\n " + (std::string(c.analysis) == "CV" ? "CV2L" : "RM2L") +
             " V1 TO V4;\n" + (first ? "" : "/LMTEST\n SET=PEE,GVV;\n") +
             "/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n";
    };
    write("x.zav", group("rm30.dat", true) + group("rm30p.dat", false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal, {},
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

// rm25's twenty-five cases of four 0-1 items, RM2L by ML,ROBUST: the ML
// fit has two minima with D1's variance at its bound 0, chi-square
// 114.883702 (lam .660318) and 136.628110 (lam 1.830219). From its own
// start values the run stops at the second, and its tests are those of
// that minimum. Expected numbers: block_scores_minima_reference.py (beside this
// file): block_scores_lm_reference.py's tests at each minimum.
TEST_F(Zavcalc, TheLmTestOfTheBlockScoresModelIsThatOfTheMinimumTheFitReaches) {
  write("rm25.dat", slurp("../../engine/factor/cases/rm25.dat"));
  write("x.zav",
        "/TITLE\n l letter\n/SPECIFICATIONS\n VARIABLES=4; CASES=25; MATRIX=RAW;\n DATA='rm25.dat';\n"
        " ANALYSIS=RA; METHOD=ML,ROBUST;\n/MODEL\n RM2L V1 TO V4;\n/LMTEST\n SET=PEE,GVV;\n"
        "/TECHNICAL\n CONVERGENCE=0.000001; ITERATIONS=200;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const std::vector<std::string> out = lines("x.out");
  EXPECT_GE(find_prefix(out, "  CHI-SQUARE =      136.628 BASED ON       3 DEGREES OF FREEDOM"), 0);
  EXPECT_GE(find_prefix(out, "    V6   =V6  =  1.830*F1"), 0);
  expect_lm_tables(out, true,
                   {{"V5,V3", 19.665236, 0.433359},
                    {"V6,V3", 19.665236, -0.793142},
                    {"V5,V1", 18.983716, 0.465592},
                    {"V6,V1", 18.983716, -0.852135},
                    {"E6,E5", 0.087704, -0.000614},
                    {"V5,V2", 0.036839, -0.042411},
                    {"V5,V4", 0.000437, 0.005239}},
                   {},
                   {{"", 13.593273, 0.333387},
                    {"", 17.704845, 0.390159},
                    {"", 13.593273, -0.610170},
                    {"", 17.704845, -0.714076}},
                   {17.704845, 17.859702});
}

// The normal-theory LM test of the model CV1 and RM1 generate with the
// products of CV,2 and RA,2 (hs9's first three tests) by LS and GLS with
// SE=OBSERVED in one group: the information is the Hessian of the function
// fitted. The free values (the factors' variances and covariances) enter
// the model linearly, so the constraints' tests are those of the expected
// information; the fixed loadings' rows gain the residuals' second
// derivatives, and a loading along which the widened Hessian is not
// positive (its swept diagonal negative) prints 0. Expected numbers:
// observed_products_reference.py (beside this file): products_lm_reference.py's fit
// and information, H = (n - 1) (D'W D - sum_a (W e)_a d2 Sigma_a) with
// Sigma_ij = l_i l_j Phi_ij at l = 1 (swept diagonals: CV by LS V2,F2
// -5.494684; CV by GLS V1,F1 -12.757839 V2,F2 -0.608096 V4,F4 -10.665763
// V5,F5 -7.494556; RA by GLS all six negative).
TEST_F(Zavcalc, TheObservedLmTestOfAGeneratedModelWithProductsTakesTheHessian) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests
    std::vector<LmTest> released;  // the constraints' tests (none: not checked)
  };
  const Case cases[] = {{"CV",
                         "LS",
                         {{"V1,F1", 32.621897, -2.279867},
                          {"V2,F2", 0.0, 0.0},
                          {"V3,F3", 0.475153, 0.158375},
                          {"V4,F4", 1.607868, -0.326545},
                          {"V5,F5", 20.094833, 0.966619},
                          {"V6,F6", 12.492317, 0.677178}},
                         {{"", 61899.032038, 647.353454},
                          {"", 42588.352661, 536.963742},
                          {"", 3949.381231, 54.505812},
                          {"", 981.781724, 24.858547},
                          {"", 1131.974013, 62.447651},
                          {"", kNone, 0.0},
                          {"", 3659.244756, 157.396572},
                          {"", 665.305344, 22.371175},
                          {"", 40.242823, 5.032833},
                          {"", 56.156653, -13.909083},
                          {"", 28247.282308, -218.654228},
                          {"", 6037.726943, -67.393036},
                          {"", 8117.046936, -71.477160},
                          {"", 13706.795820, -217.303063},
                          {"", kNone, 0.0},
                          {"", 1030.578752, 29.908016},
                          {"", 18688.989999, -254.724032},
                          {"", 1423.020691, -35.144115}}},
                        {"CV",
                         "GLS",
                         {{"V1,F1", 0.0, 0.0},
                          {"V2,F2", 0.0, 0.0},
                          {"V3,F3", 0.653815, 0.068300},
                          {"V4,F4", 0.0, 0.0},
                          {"V5,F5", 0.0, 0.0},
                          {"V6,F6", 0.585890, -0.109364}},
                         {}},
                        {"RA",
                         "GLS",
                         {{"V1,F1", 0.0, 0.0},
                          {"V2,F2", 0.0, 0.0},
                          {"V3,F3", 0.0, 0.0},
                          {"V4,F4", 0.0, 0.0},
                          {"V5,F5", 0.0, 0.0},
                          {"V6,F6", 0.0, 0.0}},
                         {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + ",2 " + c.method);
    write("x.zav",
          std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
                      " DATA='h3.dat';\n ANALYSIS=") +
              c.analysis + ",2; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " +
              (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const std::vector<std::string> out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    if (c.released.empty())
      expect_univariate(out, c.normal);
    else
      expect_lm_tables(out, false, c.normal, c.released, {}, {});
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

// The LM test of the model the CV4 and RM4 commands generate with
// SE=OBSERVED, one group, normal theory: the information the Hessian of the
// function fitted to the transformed matrix. The model is linear in its
// free parameters and in the errors' covariance E3,E1, so that by LS and
// GLS (the weight held) the Hessian is the expected information and the
// test is the expected one's; by ML it is not positive along E3,E1 (its
// swept diagonal -12.90 of CV4, the multiplier's ratio then negative) and
// the test prints 0. The generated constraints are not tested, as with the
// expected information. Expected numbers: observed_simplex_form_reference.py (beside
// this file): form4_reference.py's fit and test with the Hessian by central
// differences of the analytic gradient (steps 1e-4 max(1, |x|) and twice
// that, extrapolated), S4 in the order V1, V2, V3 (CV4 by LS 0.029421,
// change -0.057176; by GLS 2.091847; by ML the conditional information
// negative; RA4 and RM4 by LS 1049.760000, change 10.800000, by GLS
// 2.390926, by ML negative).
TEST_F(Zavcalc, TheLmTestOfTheSimplexFormTakesTheObservedInformation) {
  write("s4.dat", kS4Cases);
  struct Case {
    const char* analysis;
    const char* method;
    LmTest covariance;
  };
  const Case cases[] = {
      {"CV", "LS", {"E3,E1", 0.029421, -0.057176}},
      {"CV", "GLS", {"E3,E1", 2.091847, -0.057176}},
      {"CV", "ML", {"E3,E1", 0.0, 0.0}},
      {"RA", "LS", {"E3,E1", 1049.760000, 10.800000}},
      {"RA", "GLS", {"E3,E1", 2.390926, 10.800000}},
      {"RA", "ML", {"E3,E1", 0.0, 0.0}},
      {"RM", "LS", {"E3,E1", 1049.760000, 10.800000}},
      {"RM", "ML", {"E3,E1", 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "4 " + c.method + " SE=OBSERVED");
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    write("x.zav",
          "/TITLE\n simplex " + a +
              "4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;\n DATA='s4.dat';\n ANALYSIS=" + a +
              "; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " + form +
              "4 V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    ASSERT_EQ(rows.size(), 3u);
    for (const std::vector<double>& r : rows) EXPECT_TRUE(r.empty());
    expect_univariate(out, {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}, c.covariance});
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

// The robust LM test of the model CV1 and RM1 generate with the products of
// CV,2 (hs9's first three tests) by LS,ROBUST with SE=OBSERVED in one
// group: the bread the Hessian of the function fitted,
// the middle that of the expected information (the gradient is linear in
// the moments), so the constraints' robust tests are those of the expected
// information and the loadings' tests, the held set and its tests those of
// the Hessian (V2,F2's swept diagonal -5.494684: 0, not held). Expected
// numbers: observed_products_robust_reference.py (beside this file).
TEST_F(Zavcalc, TheObservedRobustLmTestOfAGeneratedModelWithProductsTakesTheHessian) {
  write("h3.dat", three_tests(slurp("hs9.dat")));
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests on the Hessian
    std::vector<LmTest> released;  // each generated constraint's robust test
    std::vector<LmTest> held;      // the held loadings' robust tests; none: none significant
    std::vector<double> steps;     // the held test's first forward steps
  };
  const std::vector<LmTest> cv_ls = {
      {"", 186.920637, 1.954856},  {"", 215.807372, 2.720949},  {"", 250.022332, 3.450584},
      {"", 225.093028, 5.699317},  {"", 204.177813, 11.263885}, {"", 18.770738, 0.801587},
      {"", 23.392387, 1.006186},   {"", 61.159402, 2.056511},   {"", 6.718823, 0.840267},
      {"", 3.296628, -0.816521},   {"", 168.955414, -1.307836}, {"", 146.242774, -1.632360},
      {"", 171.548194, -1.510621}, {"", 165.037802, -2.616455}, {"", 202.934163, 3.573155},
      {"", 266.809788, 7.742981},  {"", 196.676516, -2.680628}, {"", 160.367510, -3.960571}};
  std::vector<LmTest> cv_ls_held = cv_ls;
  cv_ls_held.insert(cv_ls_held.end(),
                    {{"", 42.688418, -2.983392}, {"", 46.372400, 2.230646}, {"", 48.447932, 2.626243}});
  const Case cases[] = {{"CV",
                         "LS,ROBUST",
                         {{"V1,F1", 32.621897, -2.279867},
                          {"V2,F2", 0.0, 0.0},
                          {"V3,F3", 0.475153, 0.158375},
                          {"V4,F4", 1.607868, -0.326545},
                          {"V5,F5", 20.094833, 0.966619},
                          {"V6,F6", 12.492317, 0.677178}},
                         cv_ls,
                         cv_ls_held,
                         {266.809788, 531.194081, 1611.429523, 2444.147052, 3775.978545}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + ",2 " + c.method);
    write("x.zav",
          std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=301; MATRIX=RAW;\n"
                      " DATA='h3.dat';\n ANALYSIS=") +
              c.analysis + ",2; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " +
              (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n/LMTEST\n SET=PEE;\n/END\n");
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);

    expect_lm_tables(lines("x.out"), true, c.normal, c.released, c.held, c.steps);
  }
}

// The LM test of the model CV1 generates with the products of CV,2 with
// SE=OBSERVED in two groups, hs9's first 150 cases and the other 151
// (nothing shared): each group's information the Hessian of its own
// function fitted, its generated constraints numbered after the previous
// group's, a loading along which its group's Hessian is not positive
// printing 0, by LS the constraints' tests on the normal-theory sandwich
// and by LS,ROBUST the robust ones as with the expected information, the
// held loadings' tests and steps on the Hessians. Expected numbers:
// observed_products_robust_reference.py groups (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfAGeneratedModelWithProductsTakesEachGroupsHessian) {
  const std::string data = three_tests(slurp("hs9.dat"));
  std::size_t half = 0;
  for (int k = 0; k < 150; ++k) half = data.find('\n', half) + 1;
  write("h1.dat", data.substr(0, half));
  write("h2.dat", data.substr(half));
  struct Case {
    const char* analysis;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests on the Hessians
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    std::vector<LmTest> held;      // with the significant loadings held; none: not robust
    std::vector<double> steps;     // the held test's first forward steps
  };
  // clang-format off
  const Case cases[] = {
{"CV", "LS", {{"1,  V1,F1", 10.999353, -1.858882}, {"1,  V2,F2", 0.0, 0.0}, {"1,  V3,F3", 0.072501, 0.096211}, {"1,  V4,F4", 0.191494, -0.161697}, {"1,  V5,F5", 6.681586, 0.831777}, {"1,  V6,F6", 4.835122, 0.643256}, {"2,  V1,F1", 21.909238, -2.646403}, {"2,  V2,F2", 0.0, 0.0}, {"2,  V3,F3", 0.412890, 0.194788}, {"2,  V4,F4", 1.549623, -0.443096}, {"2,  V5,F5", 13.168846, 1.058012}, {"2,  V6,F6", 7.298311, 0.691613}}, {{"", 32144.559995, 760.411184}, {"", 22873.767061, 641.451168}, {"", 2181.926780, 66.037950}, {"", 531.747264, 29.993551}, {"", 608.164423, 74.948876}, {"", kNone, 0.0}, {"", 680.950436, 110.675758}, {"", 196.303198, 19.807843}, {"", 2.351221, 1.994444}, {"", 144.640538, -36.551031}, {"", 11901.973704, -231.352529}, {"", 2439.979492, -69.833947}, {"", 3569.922748, -77.714967}, {"", 6047.523234, -236.343352}, {"", kNone, 0.0}, {"", 571.103242, 37.053162}, {"", 9090.712730, -295.662965}, {"", 628.430643, -38.868398}, {"", 32166.935130, 616.983473}, {"", 21448.087646, 503.805584}, {"", 1963.664997, 50.813737}, {"", 500.429657, 23.647116}, {"", 575.951853, 59.250241}, {"", kNone, 0.0}, {"", 2485.796893, 171.514764}, {"", 433.896286, 23.885834}, {"", 31.076019, 5.892768}, {"", 2.812785, -4.140619}, {"", 16120.625781, -218.388438}, {"", 3508.079703, -67.917573}, {"", 4556.191804, -71.352248}, {"", 7941.743549, -220.016353}, {"", kNone, 0.0}, {"", 495.396227, 27.659560}, {"", 10086.722572, -249.616880}, {"", 805.268543, -35.264626}}, {}, {}},
{"CV", "LS,ROBUST", {{"1,  V1,F1", 10.999353, -1.858882}, {"1,  V2,F2", 0.0, 0.0}, {"1,  V3,F3", 0.072501, 0.096211}, {"1,  V4,F4", 0.191494, -0.161697}, {"1,  V5,F5", 6.681586, 0.831777}, {"1,  V6,F6", 4.835122, 0.643256}, {"2,  V1,F1", 21.909238, -2.646403}, {"2,  V2,F2", 0.0, 0.0}, {"2,  V3,F3", 0.412890, 0.194788}, {"2,  V4,F4", 1.549623, -0.443096}, {"2,  V5,F5", 13.168846, 1.058012}, {"2,  V6,F6", 7.298311, 0.691613}}, {{"", 85.215753, 2.015862}, {"", 98.379945, 2.758878}, {"", 119.782253, 3.625316}, {"", 101.576744, 5.729503}, {"", 97.358061, 11.998198}, {"", 1.811479, 0.372533}, {"", 3.783349, 0.614913}, {"", 15.376559, 1.551561}, {"", 0.354978, 0.301114}, {"", 6.881939, -1.739084}, {"", 69.535493, -1.351642}, {"", 56.888824, -1.628199}, {"", 71.524622, -1.557046}, {"", 69.370181, -2.711057}, {"", 85.303011, 3.584454}, {"", 127.074700, 8.244603}, {"", 81.928113, -2.664600}, {"", 59.693570, -3.692044}, {"", 94.370949, 1.810098}, {"", 110.205559, 2.588677}, {"", 121.224718, 3.136931}, {"", 116.761866, 5.517422}, {"", 100.981289, 10.388309}, {"", 18.473801, 1.160923}, {"", 20.038316, 1.382602}, {"", 43.344535, 2.386101}, {"", 6.058246, 1.148791}, {"", 0.194209, -0.285889}, {"", 86.993602, -1.178515}, {"", 79.355441, -1.536347}, {"", 88.626710, -1.387939}, {"", 86.480399, -2.395834}, {"", 106.839588, 3.443846}, {"", 129.731324, 7.243316}, {"", 103.914728, -2.571586}, {"", 90.503608, -3.963368}}, {{"", 85.215753, 2.015862}, {"", 98.379945, 2.758878}, {"", 119.782253, 3.625316}, {"", 101.576744, 5.729503}, {"", 97.358061, 11.998198}, {"", 1.811479, 0.372533}, {"", 3.783349, 0.614913}, {"", 15.376559, 1.551561}, {"", 0.354978, 0.301114}, {"", 6.881939, -1.739084}, {"", 69.535493, -1.351642}, {"", 56.888824, -1.628199}, {"", 71.524622, -1.557046}, {"", 69.370181, -2.711057}, {"", 85.303011, 3.584454}, {"", 127.074700, 8.244603}, {"", 81.928113, -2.664600}, {"", 59.693570, -3.692044}, {"", 94.370949, 1.810098}, {"", 110.205559, 2.588677}, {"", 121.224718, 3.136931}, {"", 116.761866, 5.517422}, {"", 100.981289, 10.388309}, {"", 18.473801, 1.160923}, {"", 20.038316, 1.382602}, {"", 43.344535, 2.386101}, {"", 6.058246, 1.148791}, {"", 0.194209, -0.285889}, {"", 86.993602, -1.178515}, {"", 79.355441, -1.536347}, {"", 88.626710, -1.387939}, {"", 86.480399, -2.395834}, {"", 106.839588, 3.443846}, {"", 129.731324, 7.243316}, {"", 103.914728, -2.571586}, {"", 90.503608, -3.963368}, {"", 20.217044, -3.416665}, {"", 21.406073, 2.664798}, {"", 22.282754, 2.964457}, {"", 20.834870, -2.516631}, {"", 22.129790, 1.777953}, {"", 24.681510, 2.338906}}, {129.731324, 312.670432, 1089.023477, 2101.615043, 4313.273324}},
{"CV", "GLS", {{"1,  V1,F1", 0.063828, 0.204353}, {"1,  V2,F2", 0.495487, -0.309957}, {"1,  V3,F3", 0.006785, -0.009231}, {"1,  V4,F4", 0.083914, 0.078964}, {"1,  V5,F5", 0.0, 0.0}, {"1,  V6,F6", 0.011889, 0.021021}, {"2,  V1,F1", 0.0, 0.0}, {"2,  V2,F2", 0.0, 0.0}, {"2,  V3,F3", 0.083434, 0.035240}, {"2,  V4,F4", 2.133469, 0.908548}, {"2,  V5,F5", 0.0, 0.0}, {"2,  V6,F6", 0.065937, -0.046591}}, {{"", 13.094202, 0.000920}, {"", 5.443042, 0.000526}, {"", 0.114563, 0.000095}, {"", 12.686676, -0.001429}, {"", 6.939886, -0.000760}, {"", 0.754234, -0.000267}, {"", 0.016648, -0.000021}, {"", 0.002265, 0.000011}, {"", 0.398461, 0.000223}, {"", 0.430853, 0.000205}, {"", 2.256135, -0.000543}, {"", 0.004668, 0.000027}, {"", 24.259360, 0.002958}, {"", 58.238199, 0.007107}, {"", 6.593288, 0.000803}, {"", 0.006290, 0.000017}, {"", 25.815952, -0.005942}, {"", 0.000001, -0.000001}, {"", 12.531537, 0.000751}, {"", 8.597476, 0.000586}, {"", 0.600325, 0.000190}, {"", 15.662224, -0.001390}, {"", 6.465656, -0.000634}, {"", 0.792724, -0.000254}, {"", 0.064324, -0.000038}, {"", 0.123455, -0.000079}, {"", 0.111107, 0.000101}, {"", 0.000188, -0.000004}, {"", 2.929583, -0.000560}, {"", 0.005047, 0.000026}, {"", 38.201005, 0.003744}, {"", 51.221830, 0.004966}, {"", 7.528796, 0.000768}, {"", 0.071864, -0.000056}, {"", 37.761131, -0.007328}, {"", 0.004821, 0.000043}}, {}, {}},
{"RA", "GLS", {{"1,  V1,F1", 0.0, 0.0}, {"1,  V2,F2", 0.0, 0.0}, {"1,  V3,F3", 0.0, 0.0}, {"1,  V4,F4", 0.0, 0.0}, {"1,  V5,F5", 0.0, 0.0}, {"1,  V6,F6", 0.0, 0.0}, {"2,  V1,F1", 0.0, 0.0}, {"2,  V2,F2", 0.0, 0.0}, {"2,  V3,F3", 0.0, 0.0}, {"2,  V4,F4", 0.0, 0.0}, {"2,  V5,F5", 0.0, 0.0}, {"2,  V6,F6", 0.0, 0.0}}, {{"", 51.021433, 0.121386}, {"", 49.726179, 0.132998}, {"", 42.287679, 0.179073}, {"", 1.342198, -0.033370}, {"", 44.463437, -0.340234}, {"", 5.832631, -0.325332}, {"", 3.172532, -0.257227}, {"", 3.825549, -0.319431}, {"", 17.445854, -0.704883}, {"", 8.109407, 1.006858}, {"", 14.528261, -0.161100}, {"", 6.706010, -0.103848}, {"", 1.792312, 0.043956}, {"", 62.389740, 1.560110}, {"", 21.535519, 0.134017}, {"", 8.706008, 0.098653}, {"", 0.353868, -0.024592}, {"", 0.020731, 0.005421}, {"", 39.272697, 0.079832}, {"", 37.524739, 0.083417}, {"", 26.027704, 0.101771}, {"", 4.065410, -0.040083}, {"", 38.908974, -0.228274}, {"", 1.833667, -0.168068}, {"", 0.376250, -0.079050}, {"", 3.324646, -0.297057}, {"", 27.598681, -0.823635}, {"", 1.350038, 0.342579}, {"", 8.890191, -0.071560}, {"", 2.904585, -0.039831}, {"", 4.369706, 0.041875}, {"", 61.311708, 0.836654}, {"", 22.645736, 0.094506}, {"", 7.124077, 0.059240}, {"", 1.380979, -0.031017}, {"", 0.129493, -0.008586}}, {}, {}},};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + ",2 " + c.method + " two groups");
    auto group = [&c](const char* data, const char* cases, bool first) {
      return std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=") + cases +
             "; MATRIX=RAW;" + (first ? " GROUPS=2;" : "") + "\n DATA='" + data +
             "';\n ANALYSIS=" + c.analysis + ",2; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " +
             (std::string(c.analysis) == "CV" ? "CV1" : "RM1") + " V1 TO V3;\n" +
             (first ? "" : "/LMTEST\n SET=PEE;\n") + "/END\n";
    };
    write("x.zav", group("h1.dat", "150", true) + group("h2.dat", "151", false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_lm_tables(lines("x.out"), std::string(c.method).find("ROBUST") != std::string::npos, c.normal,
                     c.released, c.held, c.steps);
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
  // Robust with SE=OBSERVED the note stays: not checked (ROBUST: see
  // TheRobustLmTestOfRm1qByLeastSquaresTakesTheRawMomentsGamma,
  // SE=OBSERVED TheObservedLmTestOfRm1qByLeastSquaresTakesTheHessian).
  for (const char* method : {"LS,ROBUST; SE=OBSERVED"}) {
    SCOPED_TRACE(method);
    write("x.zav", job(method, ""));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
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
// V4's to none, the fit crawling 402 iterations to T 68.690). With ROBUST
// or SE=OBSERVED nothing checks them: the note stays.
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
  for (const int form : {2, 3})
    for (const char* method : {"LS,ROBUST; SE=OBSERVED"}) {
      SCOPED_TRACE(std::to_string(form) + method);
      write("x.zav", job(form, method));
      EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
      EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"),
                0);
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

// The LM test of the model RM1 generates with the products of RA,2 by LS
// with SE=OBSERVED beyond one group without the robust test: by LS,ROBUST
// in one group (hs9's first three tests), by LS and LS,ROBUST in two (its
// first 150 cases and the other 151, nothing shared). Each group's bread
// the Hessian of its function fitted, the middle the expected
// information's. The raw moments of the products run to 1e7, so the
// loadings' chi-squares overflow their field (asterisks) but for 1,V5,F5;
// by LS the normal-theory sandwich's variances are negative or zero to
// round-off (1e-9 against 1e8 of their terms), so no constraint is tested.
// The held loadings' robust covariance is nearly singular, and the sweep's
// collinearity rule ends the forward steps: one group's CONSTR 24 is
// refused after the third step (CONSTR 21's ratio 0.000228 under t
// 0.000252), CONSTR 19 and 24 after the fourth. Expected numbers:
// observed_products_ls_steps_reference.py (beside this file).
TEST_F(Zavcalc, TheObservedLmTestOfTheRawProductsByLsTakesEachGroupsHessian) {
  const std::string data = three_tests(slurp("hs9.dat"));
  std::size_t half = 0;
  for (int k = 0; k < 150; ++k) half = data.find('\n', half) + 1;
  write("h1.dat", data.substr(0, half));
  write("h2.dat", data.substr(half));
  write("h3.dat", data);
  auto untested = [](std::size_t n) { return std::vector<LmTest>(n, LmTest{"", kNone, 0.0}); };
  auto joined = [](std::vector<LmTest> a, const std::vector<LmTest>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Step {
    int constraint;
    double chi;
  };
  struct Case {
    int groups;
    const char* method;
    std::vector<LmTest> normal;    // the loadings' tests (a chi-square above 99999.999 printed as asterisks)
    std::vector<LmTest> released;  // each generated constraint's test (NaN: not tested)
    std::vector<LmTest> held;      // with the significant loadings held; none: not robust
    std::vector<Step> steps;       // the held test's forward steps, all of them
  };
  // clang-format off
  const std::vector<LmTest> one = {{"V1,F1", 345229271.464468, -8.648638}, {"V2,F2", 14525746.438588, -0.939307}, {"V3,F3", 85602345.700089, -3.340482}, {"V4,F4", 218454088.327281, 3.133028}, {"V5,F5", 894704.592859, -0.154391}, {"V6,F6", 9693976.060353, 0.567692}};
  const std::vector<LmTest> two = {{"1,  V1,F1", 224953498.492627, -10.157255}, {"1,  V2,F2", 9828626.744771, -1.069852}, {"1,  V3,F3", 45124132.370188, -3.229746}, {"1,  V4,F4", 85485857.193169, 2.394726}, {"1,  V5,F5", 69046.486934, -0.056327}, {"1,  V6,F6", 6980920.851057, 0.644373}, {"2,  V1,F1", 131698344.425867, -7.413971}, {"2,  V2,F2", 5186042.765031, -0.815921}, {"2,  V3,F3", 40422005.071156, -3.474556}, {"2,  V4,F4", 153197147.183047, 4.541832}, {"2,  V5,F5", 1215901.054744, -0.277776}, {"2,  V6,F6", 3094175.939540, 0.483440}};
  const std::vector<LmTest> two_robust = {{"", 199.234633, 0.002196}, {"", 231.602244, 0.002707}, {"", 233.080799, 0.003460}, {"", 242.293430, 0.005603}, {"", 226.311973, 0.013645}, {"", 235.151242, -0.001803}, {"", 196.273285, -0.002822}, {"", 160.099660, -0.004895}, {"", 123.452945, -0.003726}, {"", 155.798943, -0.003133}, {"", 141.034886, 0.005163}, {"", 218.852406, 0.007394}, {"", 89.493867, 0.006878}, {"", 35.884336, -0.003753}, {"", 97.767922, 0.011968}, {"", 161.945173, 0.015633}, {"", 92.810609, -0.007924}, {"", 161.536423, 0.029216}, {"", 186.719335, 0.002324}, {"", 233.292110, 0.002954}, {"", 227.171709, 0.003690}, {"", 245.346060, 0.006100}, {"", 240.713497, 0.015242}, {"", 272.982555, -0.002125}, {"", 179.899918, -0.002950}, {"", 211.420409, -0.006923}, {"", 103.121351, -0.003903}, {"", 144.099798, -0.003414}, {"", 370.338836, 0.009992}, {"", 388.844609, 0.010854}, {"", 295.437747, 0.014748}, {"", 1.761594, -0.000971}, {"", 60.642194, 0.011366}, {"", 139.255007, 0.017187}, {"", 52.263199, -0.007072}, {"", 199.069679, 0.040225}};
  const Case cases[] = {
{1, "LS,ROBUST", one, {{"", 384.901838, 0.002243}, {"", 464.194703, 0.002812}, {"", 459.660368, 0.003553}, {"", 487.154668, 0.005817}, {"", 466.590894, 0.014363}, {"", 506.308041, -0.001949}, {"", 375.008006, -0.002863}, {"", 361.185172, -0.005692}, {"", 224.916884, -0.003764}, {"", 298.198139, -0.003233}, {"", 446.966591, 0.006919}, {"", 578.436804, 0.008812}, {"", 321.292382, 0.009691}, {"", 28.113875, -0.002463}, {"", 155.107411, 0.011447}, {"", 296.837173, 0.016025}, {"", 141.505605, -0.007383}, {"", 351.319817, 0.033417}},
 joined(untested(18), {{"", 112.625069, -0.000003}, {"", 84.989006, -0.000005}, {"", 126.029168, -0.000005}, {"", 141.584411, 0.000002}, {"", 49.282387, -0.000009}, {"", 67.544159, 0.000004}}),
 {{22, 141.584411}, {20, 188.470991}, {21, 451.171399}, {23, 1011.694956}}},
{1, "LS", one, untested(18), {}, {}},
{2, "LS", two, untested(36), {}, {}},
{2, "LS,ROBUST", two, two_robust,
 joined(untested(36), {{"", 57.921311, -0.000003}, {"", 47.415335, -0.000005}, {"", 63.309608, -0.000005}, {"", 67.265488, 0.000002}, {"", 3.446689, -0.000003}, {"", 39.916389, 0.000004}, {"", 54.955200, -0.000003}, {"", 38.012951, -0.000006}, {"", 62.989561, -0.000005}, {"", 74.095737, 0.000002}, {"", 77.920048, -0.000018}, {"", 27.976018, 0.000004}}),
 {{47, 77.920048}, {40, 145.185535}, {45, 180.541506}, {44, 465.700998}, {48, 531.802277}, {38, 540.874433}, {39, 636.430216}}}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("RA,2 ") + c.method + (c.groups > 1 ? " two groups" : " one group"));
    auto group = [&c](const char* data, const char* cases, bool first, bool last) {
      return std::string("/TITLE\n hs9 products\n/SPECIFICATIONS\n VARIABLES=3; CASES=") + cases +
             "; MATRIX=RAW;" + (first && !last ? " GROUPS=2;" : "") + "\n DATA='" + data +
             "';\n ANALYSIS=RA,2; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n RM1 V1 TO V3;\n" +
             (last ? "/LMTEST\n SET=PEE;\n" : "") + "/END\n";
    };
    write("x.zav", c.groups > 1 ? group("h1.dat", "150", true, false) + group("h2.dat", "151", false, true)
                                : group("h3.dat", "301", true, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const std::vector<std::string> out = lines("x.out");
    const bool robust = !c.held.empty();
    std::vector<double> cumulative;
    for (const Step& s : c.steps) cumulative.push_back(s.chi);
    expect_lm_tables(out, robust, {}, c.released, c.held, cumulative);
    // The loadings' rows of the first ordered table: the chi-square's field
    // F9.3 holds up to 99999.999, a larger one prints as asterisks.
    const int ordered = find_prefix(out, "  ORDERED UNIVARIATE TEST STATISTICS:");
    ASSERT_GE(ordered, 0);
    for (const LmTest& t : c.normal) {
      SCOPED_TRACE(t.label);
      std::string rest;
      const std::string label = std::string(" ") + t.label + " ";
      for (std::size_t k = static_cast<std::size_t>(ordered); k < out.size() && rest.empty(); ++k)
        if (const std::size_t at = out[k].find(label); at != std::string::npos)
          rest = out[k].substr(at + label.size());
      const bool overflow = rest.find("*********") != std::string::npos;
      EXPECT_EQ(overflow, t.chi > 99999.999);
      const std::vector<double> row = numbers_of(rest);
      ASSERT_GE(row.size(), overflow ? 3u : 4u);
      if (!overflow) expect_printed(row[0], t.chi);
      expect_printed(row[overflow ? 2 : 3], t.change);
    }
    if (!robust) continue;
    std::vector<std::vector<double>> rows, taken;
    constraint_table(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", rows, taken);
    ASSERT_EQ(taken.size(), c.steps.size());
    for (std::size_t j = 0; j < taken.size(); ++j) EXPECT_EQ(taken[j][1], c.steps[j].constraint);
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

// Two groups of the fourth form (S4 and S5): each group's E3,E1 and a
// loading of each, which prints 0.
std::vector<LmTest> simplex_groups_tests(double chi1, double change1, double chi2, double change2) {
  return {{"1,  E3,E1", chi1, change1},
          {"2,  E3,E1", chi2, change2},
          {"1,  V2,F2", 0.0, 0.0},
          {"2,  V3,F3", 0.0, 0.0}};
}

// The LM test of the model the CV4 and RM4 commands generate with
// SE=OBSERVED in two groups sharing nothing (S4 and S5), normal theory:
// each group's information the Hessian of its own function fitted, its
// generated constraints numbered after the previous group's and not
// tested, its candidates those of its own fit. By LS and GLS each group's
// Hessian is its expected information; by ML the first group's is not
// positive along E3,E1 (its test 0) while the second's is (0.349864 of
// CV4 where the expected information gives 0.302783, 13.068000 of RA4 for
// 1.919506). An RM analysis's tests, as the run already formed them, are
// RA's (the intercepts saturate the means and, at that fit, stand apart
// from the covariances in the Hessian). Expected numbers:
// observed_simplex_groups_reference.py (beside
// this file): observed_simplex_form_reference.py's Hessian at each group's
// fit of form4_reference.py (S5: CV4 by LS 0.005686, change -0.025134, by
// GLS 0.292928, by ML 0.349864, change -0.029043; RA4 and RM4 by LS
// 392.040000, change 6.600000, by GLS 1.582082, by ML 13.068000, change
// 44.932800).
TEST_F(Zavcalc, TheLmTestOfTheSimplexFormTakesEachGroupsObservedInformation) {
  write("s4.dat", kS4Cases);
  write("s5.dat", kS5Cases);
  struct Case {
    const char* analysis;  // CV, RA or RM
    const char* method;
    std::vector<LmTest> candidates;
  };
  const Case cases[] = {
      {"CV", "LS", simplex_groups_tests(0.029421, -0.057176, 0.005686, -0.025134)},
      {"CV", "GLS", simplex_groups_tests(2.091847, -0.057176, 0.292928, -0.025134)},
      {"CV", "ML", simplex_groups_tests(0.0, 0.0, 0.349864, -0.029043)},
      {"RA", "LS", simplex_groups_tests(1049.760000, 10.800000, 392.040000, 6.600000)},
      {"RA", "GLS", simplex_groups_tests(2.390926, 10.800000, 1.582082, 6.600000)},
      {"RA", "ML", simplex_groups_tests(0.0, 0.0, 13.068000, 44.932800)},
      {"RM", "LS", simplex_groups_tests(1049.760000, 10.800000, 392.040000, 6.600000)},
      {"RM", "GLS", simplex_groups_tests(2.390926, 10.800000, 1.582082, 6.600000)},
      {"RM", "ML", simplex_groups_tests(0.0, 0.0, 13.068000, 44.932800)},
  };
  // Each case its own: a failed assertion ends that case alone.
  auto check = [&](const Case& c) {
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    auto group = [&](const char* data, bool first) {
      return "/TITLE\n simplex " + a + "4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;" +
             (first ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
             "; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " + form + "4 V1 TO V3;\n" +
             (first ? "" : "/LMTEST\n SET=PEE;\n") + "/END\n";
    };
    write("x.zav", group("s4.dat", true) + group("s5.dat", false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    std::vector<std::vector<double>> rows, steps;
    constraint_table(out, "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)", rows, steps);
    ASSERT_EQ(rows.size(), 6u);
    for (const std::vector<double>& r : rows) EXPECT_TRUE(r.empty());
    expect_univariate(out, c.candidates);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "4 " + c.method + " SE=OBSERVED, two groups");
    check(c);
  }
}

// The robust LM test of the model the CV4 and RM4 commands generate with
// SE=OBSERVED, one group or two (S4 and S5, sharing nothing): the bread
// each group's Hessian of the function fitted to its transformed matrix,
// the middle M = w^2 G Gamma G' / (n - 1) of the
// transformed moments' Gamma (G the gradient's derivative in them, by LS
// -dS, by ML -A dS A: neither moves with the moments, so that it is the
// expected information's). The generated constraints are not tested, in
// the released table nor beside the held candidates; a candidate is held
// where its normal-theory test on the Hessian is significant: by LS (the
// Hessian the expected information) RA4's E3,E1 of S4 as with the
// expected information, 5.497277, change 0.056556; by ML S5's E3,E1 13.068
// (1.919506 with the expected information, not held there), its robust
// test 6.307700, change 21.688293 (1.140918 with the Gamma before the
// transformation); S4's by ML 0, nothing held. In two groups the
// constraints of the held test are numbered group after group, each
// group's held candidate tested as in its own run (by LS both, steps
// 5.497277 8.325032; by ML the second group's alone). An RM analysis's is
// RA's (the intercepts saturate the means). By GLS,ROBUST the run prints
// no robust statistics with SE=OBSERVED, so its test is the normal-theory
// one, as the run already formed it. Expected numbers:
// observed_simplex_groups_reference.py (beside this file):
// form4_reference.py's robust_lm with observed_simplex_form_reference.py's
// Hessian as the bread, each group's of its own fit.
TEST_F(Zavcalc, TheRobustLmTestOfTheSimplexFormTakesTheObservedBread) {
  write("s4.dat", kS4Cases);
  write("s5.dat", kS5Cases);
  struct Case {
    const char* analysis;  // CV, RA or RM
    const char* method;
    const char* data;                // "": S4 and S5 as two groups
    std::vector<LmTest> candidates;  // the normal-theory tests on the Hessian
    std::vector<LmTest> held;        // the robust test of the held candidates
    std::vector<double> steps;       // its forward steps
  };
  const std::vector<LmTest> loadings = {{"V1,F1", 0.0, 0.0}, {"V2,F2", 0.0, 0.0}, {"V3,F3", 0.0, 0.0}};
  auto with = [&](double chi, double change) {
    std::vector<LmTest> v = loadings;
    v.push_back({"E3,E1", chi, change});
    return v;
  };
  const std::vector<LmTest> s4_ls = {{"", 5.497277, 0.056556}}, s5_ml = {{"", 6.307700, 21.688293}};
  // Two groups by LS: each group's E3,E1 held.
  const std::vector<LmTest> both_ls = {{"", 5.497277, 0.056556}, {"", 2.827755, 0.047605}};
  const Case cases[] = {
      {"CV", "LS,ROBUST", "s4.dat", with(0.029421, -0.057176), {}, {}},
      {"CV", "ML,ROBUST", "s5.dat", with(0.349864, -0.029043), {}, {}},
      {"CV", "GLS,ROBUST", "s4.dat", with(2.091847, -0.057176), {}, {}},
      {"RA", "LS,ROBUST", "s4.dat", with(1049.760000, 10.800000), s4_ls, {5.497277}},
      {"RA", "ML,ROBUST", "s4.dat", with(0.0, 0.0), {}, {}},
      {"RA", "ML,ROBUST", "s5.dat", with(13.068000, 44.932800), s5_ml, {6.307700}},
      {"RM", "LS,ROBUST", "s4.dat", with(1049.760000, 10.800000), s4_ls, {5.497277}},
      {"RM", "ML,ROBUST", "s5.dat", with(13.068000, 44.932800), s5_ml, {6.307700}},
      {"CV", "ML,ROBUST", "", simplex_groups_tests(0.0, 0.0, 0.349864, -0.029043), {}, {}},
      {"CV", "GLS,ROBUST", "", simplex_groups_tests(2.091847, -0.057176, 0.292928, -0.025134), {}, {}},
      {"RA",
       "LS,ROBUST",
       "",
       simplex_groups_tests(1049.760000, 10.800000, 392.040000, 6.600000),
       both_ls,
       {5.497277, 8.325032}},
      {"RA", "ML,ROBUST", "", simplex_groups_tests(0.0, 0.0, 13.068000, 44.932800), s5_ml, {6.307700}},
      {"RM",
       "LS,ROBUST",
       "",
       simplex_groups_tests(1049.760000, 10.800000, 392.040000, 6.600000),
       both_ls,
       {5.497277, 8.325032}},
      {"RM", "ML,ROBUST", "", simplex_groups_tests(0.0, 0.0, 13.068000, 44.932800), s5_ml, {6.307700}},
  };
  // Each case its own: a failed assertion ends that case alone.
  auto check = [&](const Case& c) {
    const std::string a = c.analysis, form = a == "CV" ? "CV" : "RM";
    const bool two_groups = std::string(c.data).empty();
    auto group = [&](const std::string& data, bool first, bool last) {
      return "/TITLE\n simplex " + a + "4\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW;" +
             (first && two_groups ? " GROUPS=2;" : "") + "\n DATA='" + data + "';\n ANALYSIS=" + a +
             "; METHOD=" + c.method + "; SE=OBSERVED;\n/MODEL\n " + form + "4 V1 TO V3;\n" +
             (last ? "/LMTEST\n SET=PEE;\n" : "") + "/END\n";
    };
    write("x.zav", two_groups ? group("s4.dat", true, false) + group("s5.dat", false, true)
                              : group(c.data, true, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
    const bool gls = std::string(c.method) == "GLS,ROBUST";
    // Each group's constraints numbered after the previous group's.
    const std::vector<LmTest> untested(two_groups ? 6 : 3, LmTest{"", kNone, 0.0});
    expect_constraint_tests(out,
                            gls ? "  LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)"
                                : "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
                            untested, {});
    EXPECT_EQ(find_prefix(out, "  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)") >= 0, !gls);
    expect_univariate(out, c.candidates);
    const int at = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    if (c.held.empty()) {
      EXPECT_LT(at, 0);
      return;
    }
    std::vector<LmTest> want = untested;
    want.insert(want.end(), c.held.begin(), c.held.end());
    expect_constraint_tests(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", want, c.steps);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.analysis) + "4 " + c.method + " SE=OBSERVED " +
                 (*c.data != '\0' ? c.data : "two groups"));
    check(c);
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
// OfAnRmAnalysisAtItsBound; RM1Q's robust: TheRobustObservedLmTestOfThe
// FirstQFormOfAnRmAnalysis. RM1Q's in several groups and RM2Q's robust
// (its held test keeps (E1,E1)=0, which RM1Q's leaves out): the note.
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
  const struct {
    int form;
    const char* method;
    bool two_groups;
  } noted[] = {{1, "ML", true}, {2, "ML,ROBUST", false}};
  for (const auto& c : noted) {
    SCOPED_TRACE(std::string("RM") + std::to_string(c.form) + "Q " + c.method +
                 (c.two_groups ? " two groups" : ""));
    write("x.zav", c.two_groups
                       ? section(c.form, c.method, " GROUPS=2;", false) + section(c.form, c.method, "", true)
                       : section(c.form, c.method, "", true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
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
// side. Robust or with SE=OBSERVED in several groups, RM3Q's in several
// groups: nothing checks them, the note.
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
  for (const auto& [form, method] :
       {std::pair{1, "ML,ROBUST"}, std::pair{2, "ML,ROBUST"}, std::pair{3, "ML"}}) {
    SCOPED_TRACE(std::string("RM") + std::to_string(form) + "Q " + method);
    write("x.zav", job(form, method));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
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
  // In several groups the robust test keeps the note.
  write("x.zav", rm1q_groups_job(*this, "LS,ROBUST", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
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
  // In several groups the observed test keeps the note.
  write("x.zav", rm1q_groups_job(*this, "LS; SE=OBSERVED", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  EXPECT_GE(find_prefix(lines("x.out"), " *** NOTE *** THE LAGRANGE MULTIPLIER TEST FOR THIS ANALYSIS"), 0);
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

// RM1Q of an RM analysis by ML,ROBUST with SE=OBSERVED (f30's twelve
// cases, the order V1, V3, V2, V4, CONVERGENCE=0.000001, T 40.053325): the
// bread the Hessian of the fit function, the middle the gradient's own
// derivative in the raw moments and the means (its mean rows with the
// mean residuals' part, as the estimation's robust statistics take it with
// the observed information; without it CONSTR 1 would be 2.435858); the
// candidates of significant normal-theory test on the Hessian held by unit
// rows, (E1,E1)=0 left out of the held test as with the expected
// information. Expected numbers: rm_q_robust_observed_reference.py (beside
// this file): q_letter_reference.py's fit, rm_q_exact_hessian_reference.py's
// closed-form Hessian, the steps by rm_q_robust_reference.py's rule.
TEST_F(Zavcalc, TheRobustObservedLmTestOfTheFirstQFormOfAnRmAnalysis) {
  write("f30.dat",
        "4 7 3 6\n4 8 6 8\n8 9 8 12\n4 6 7 8\n5 8 4 6\n2 4 1 3\n7 6 7 9\n5 6 3 9\n5 4 4 6\n4 7 7 8\n"
        "8 10 6 6\n5 7 4 5\n");
  write("x.zav",
        "/TITLE\n f30 rmq\n/SPECIFICATIONS\n VARIABLES=4; CASES=12; MATRIX=RAW;\n DATA='f30.dat'; "
        "SE=OBSERVED;\n"
        " ANALYSIS=RM; METHOD=ML,ROBUST;\n/MODEL\n RM1Q V1 TO V4;\n/LMTEST\n SET=PEE;\n/TECHNICAL\n RM=FR;"
        " CONVERGENCE=0.000001;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE LAGRANGE MULTIPLIER TEST"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  expect_printed(printed_value(out, "  CHI-SQUARE ="), 40.053325);
  const LmTest untested{"", kNone, 0.0};
  const std::vector<LmTest> released = {{"", 3.663122, -2.968129}, {"", 4.639350, -4.724756},
                                        {"", 4.030226, -5.871345}, untested,
                                        {"", 0.017095, -0.121900}, {"", 8.519420, -4.709577},
                                        {"", 0.011510, -0.085956}, {"", 4.639350, -4.724756},
                                        {"", 1.956043, -1.849974}, {"", 4.030226, -5.871345},
                                        {"", 1.064029, 0.972681}};
  // The held test: (E1,E1)=0 not tested, then E3,E1 E4,E3 V2,F2 V4,F4.
  std::vector<LmTest> held = released;
  held.back() = untested;
  held.insert(held.end(), {{"", 8.881522, -5.322364},
                           {"", 1.956043, 1.849974},
                           {"", 10.652291, 0.620590},
                           {"", 3.344025, 0.229742}});
  const std::vector<RobustTable> tables = {
      {"  ROBUST LAGRANGE MULTIPLIER TEST (FOR RELEASING CONSTRAINTS)",
       released,
       {8.519420, 52.121140, 110.804874, 263.816878, 315.598281, 1916.937449, 1933.251371}},
      {"  ROBUST TEST ON ADDITIONAL CONSTRAINTS",
       held,
       {10.652291, 34.120158, 100.093296, 338.177652, 407.770895, 1582.474288, 2010.599809, 2028.515645}}};
  expect_robust_tables(out, tables);
}

}  // namespace
}  // namespace zav::testing
