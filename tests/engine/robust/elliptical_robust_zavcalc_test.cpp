// Satorra-Zavezed robust statistics of the elliptical methods (ELS, EGLS,
// ERLS with ROBUST) of one group's covariance structure of complete raw
// data, as zavcalc prints and records them after the elliptical pass.
//
// Expected numbers: elliptical_robust_reference.py (plain python beside
// this file) on hs9_cfa_robust.zav's model and hs9.dat: Mardia's kappa
// 0.04637284, its own fit of Browne's elliptical function (W = I, S^-1 or
// Sigma^-1 at the estimates), the elliptical weight of the moments
// a W_A - delta w w' (the inverse of their elliptical covariance), Gamma
// of divisor N, U = W - W Delta (Delta'W Delta)^-1 Delta'W; the scaled
// chi-square T df / tr(U Gamma) (24 df; 25 under (V2,F1) = (V3,F1), which
// the script fits with Delta's two columns summed), the adjusted one
// T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U Gamma)^2) df
// (rounded), the residual-based statistic of Gamma^-1, the independence
// model's tr(U0 Gamma) in the elliptical weight of diag(S)^-1 (I for
// ELS), and the sandwich's standard errors with the divisor N - 1. The
// elliptical chi-squares of EGLS and ERLS are the script's (N - 1) F;
// ELS's is the engine's LS-type statistic, against which only the ratios
// are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "halves_run.h"
#include "pairwise_jobs.h"

namespace zav::testing {
namespace {

struct EllipticalCase {
  const char* method;
  bool tied;  // (V2,F1) = (V3,F1): 25 df
  double T;   // (N - 1) F at the estimates; 0: not checked
  double trace, trace2, residual, independence_trace;
  double se[21];  // F2,F1, F3,F1, F3,F2, E1..E9, the loadings of V1..V9
};

const EllipticalCase kCases[] = {
    {"ERLS",
     false,
     77.50330644,
     24.03335054,
     28.95119819,
     82.68284447,
     39.78599292,
     {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463, 0.08470184, 0.05008490,
      0.05814051, 0.04633510, 0.07874899, 0.07439286, 0.06805974, 0.09298805, 0.07509683,
      0.06752239, 0.06102738, 0.05461580, 0.05814613, 0.06683226, 0.06531539, 0.05903885}},
    {"EGLS",
     false,
     73.19967135,
     23.85438689,
     26.74942608,
     83.56242922,
     39.78599292,
     {0.08284435, 0.07892059, 0.07452158, 0.12337233, 0.09975131, 0.07406576, 0.04729872,
      0.05183365, 0.04498852, 0.07143804, 0.06732261, 0.06374162, 0.09231623, 0.07338801,
      0.06921534, 0.06168878, 0.05564481, 0.05889748, 0.06411259, 0.06285272, 0.05494911}},
    {"ELS",
     false,
     0.0,
     18.25249907,
     25.04862620,
     80.05178583,
     64.58717956,
     {0.07390221, 0.07280178, 0.07349396, 0.17857944, 0.11518126, 0.08949525, 0.06136346,
      0.07129052, 0.05193790, 0.08380790, 0.08777701, 0.12018780, 0.10577050, 0.07535307,
      0.07258691, 0.06177953, 0.05762800, 0.06304381, 0.07800949, 0.07118216, 0.07762845}},
    {"EGLS",
     true,
     76.24770091,
     24.49591115,
     27.36031203,
     93.76210898,
     39.78599292,
     {0.08840331, 0.08396568, 0.07483296, 0.12487228, 0.09982932, 0.06834934, 0.04737175,
      0.05208595, 0.04497961, 0.07178169, 0.06832574, 0.06395939, 0.09631535, 0.05746656,
      0.05746656, 0.06140331, 0.05491832, 0.05853797, 0.06473761, 0.06298278, 0.05597035}},
    {"ERLS",
     true,
     79.37112239,
     24.68600536,
     29.79061314,
     92.57344454,
     39.78599292,
     {0.07278866, 0.07338457, 0.07465204, 0.13984401, 0.10872662, 0.07508425, 0.05011185,
      0.05806990, 0.04632955, 0.07882019, 0.07465363, 0.06829320, 0.09392512, 0.05637876,
      0.05637876, 0.06103587, 0.05459484, 0.05815906, 0.06691118, 0.06542932, 0.05915946}},
};

// |printed - expected| within 1e-4 relative or half the printed unit.
void expect_printed(double printed, double expected, double half_unit) {
  EXPECT_LE(std::fabs(printed - expected), std::max(1e-4 * std::fabs(expected), half_unit))
      << printed << " against " << expected;
}

class EllipticalRobust : public Zavcalc {};

TEST_F(EllipticalRobust, Hs9GivesTheScriptsStatistics) {
  write("hs9.dat", slurp("hs9.dat"));
  for (const EllipticalCase& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + (c.tied ? " tied" : ""));
    const double df = c.tied ? 25.0 : 24.0;
    std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;",
                            std::string("METHOD=") + c.method + ",ROBUST;");
    text =
        edit(text, "/TECHNICAL\n",
             std::string(c.tied ? "/CONSTRAINTS\n (V2,F1)=(V3,F1);\n" : "") + "/PRINT\n ZVI;\n/TECHNICAL\n");
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
    // The elliptical pass's summary and its robust block after it.
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    ASSERT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
    const double T = printed_value(out, "  CHI-SQUARE =");
    if (c.T > 0.0) expect_printed(T, c.T, 0.5e-3);
    expect_printed(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * df / c.trace,
                   0.5e-4 + 1e-3);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    expect_printed(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                   2e-3);
    const int adjusted_df = static_cast<int>(c.trace * c.trace / c.trace2 + 0.5);
    char on[32];
    std::snprintf(on, sizeof on, " ON%6d D.F.", adjusted_df);
    EXPECT_NE(out[mv].find(on), std::string::npos) << out[mv];
    expect_printed(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 0.5e-3);
    const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    expect_printed(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
                   T0 * 36.0 / c.independence_trace, 2e-3);

    // The robust SEs of the last pass, the elliptical one.
    const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(se.empty());
    ASSERT_EQ(se.back().size(), 21u);
    for (int k = 0; k < 21; ++k) EXPECT_NEAR(se.back()[k], c.se[k], 1e-4 * c.se[k]) << k;
  }
}

// After ERLS,ROBUST the LM test is the elliptical one, as without ROBUST:
// lm_elliptical_reference.py (../tests, plain python, Browne's function
// fitted to the same cases) has V9,F1 34.681758. The robust LM test in the
// elliptical weight follows it (checked in ../tests).
TEST_F(EllipticalRobust, ReweightedPassKeepsTheEllipticalLmTest) {
  write("hs9.dat", slurp("hs9.dat"));
  std::string text = edit(slurp("hs9_cfa_robust.zav"), "METHOD=ML,ROBUST;", "METHOD=ERLS,ROBUST;");
  write("x.zav", edit(text, "/TECHNICAL\n", "/LMTEST\n SET=GVF;\n/TECHNICAL\n"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  const int at = find_prefix(out, "  LAGRANGE MULTIPLIER TEST (FOR ADDING");
  ASSERT_GE(at, 0);
  const int robust = find_prefix(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS", at);
  ASSERT_GT(robust, at);
  const std::vector<std::string> lm(out.begin() + at, out.begin() + robust);
  const int v9 = find_prefix(lm, "    1  2 12       V9,F1");
  ASSERT_GE(v9, 0);
  EXPECT_NEAR(std::stod(lm[v9].substr(25)), 34.681758, 0.5e-3) << lm[v9];
}

// Pairwise-present data (MISSING=PAIR, which adds ROBUST) with KAPPA=0.1
// given, there being no Mardia coefficient of such data: the elliptical
// pass takes the robust statistics in its own weight with Gamma of the
// pairwise covariances (pairwise_robust_reference.py: its own pairwise
// moments, Gamma and Browne's fit on hs9_miss7.dat: the scaled statistic
// T 24 / tr(U Gamma), the adjusted T tr(U Gamma) / tr((U Gamma)^2); ELS's
// T is the engine's LS-type statistic, so only its ratios count). ERLS's independence
// model, diag(S), has T0 1022.001572 (c1 times the normal-theory form),
// tr(U0 Gamma) 40.52751634 in the elliptical weight of diag(S)^-1 and the
// robust statistic 907.829048; EGLS forms none, as GLS.
struct PairwiseEllipticalCase {
  const char* method;
  double T;                                      // 0: not checked
  double trace, trace2, residual, independence;  // independence 0: none
  double se[21];
};

TEST_F(EllipticalRobust, PairwisePresentDataTakeTheirOwnGamma) {
  const PairwiseEllipticalCase cases[] = {
      {"ELS", 0.0, 18.84304996, 25.44240440, 72.127561, 0.0, {0.07627853, 0.07514673, 0.07481607, 0.19271363,
                                                              0.11739495, 0.09001050, 0.06310510, 0.08119667,
                                                              0.05480004, 0.08460996, 0.08896658, 0.12735467,
                                                              0.11490230, 0.07574497, 0.07396777, 0.06294380,
                                                              0.06444498, 0.06226453, 0.07949604, 0.07156476,
                                                              0.08361684}},
      {"EGLS", 68.982675, 26.02191093, 32.49904542, 73.086297, 0.0, {0.08731035, 0.08633330, 0.07738262,
                                                                     0.13775730, 0.10078230, 0.07410669,
                                                                     0.04987559, 0.06075457, 0.04826226,
                                                                     0.07342700, 0.06678521, 0.06743685,
                                                                     0.10310331, 0.07557909, 0.07251360,
                                                                     0.06359226, 0.06258578, 0.05945248,
                                                                     0.06527270, 0.06380873, 0.06164560}},
      {"ERLS",
       72.917830,
       26.15958657,
       34.85995452,
       72.939361,
       907.829048,
       {0.07429275, 0.07612366, 0.07568284, 0.15412045, 0.11092096, 0.08443178, 0.05309121,
        0.06640028, 0.05018849, 0.07995026, 0.07505157, 0.07335281, 0.10281711, 0.07656849,
        0.06928021, 0.06228192, 0.06101935, 0.05783450, 0.06789607, 0.06568836, 0.06422850}},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", pairwise_job(c.method, false, " KAPPA=0.1;"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const int at = find_prefix(out, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    EXPECT_GE(find_prefix(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =", at), 0);
    // The elliptical pass's record, the last.
    const auto records = zvi_records(lines("x.zvi"), ">MODEL STATISTICS");
    ASSERT_FALSE(records.empty());
    const auto& statistics = records.back();
    ASSERT_GE(statistics.size(), 80u);
    auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
    const double T = slot(2);
    if (c.T > 0.0) {
      EXPECT_NEAR(T, c.T, 1e-5 * c.T);
    }
    EXPECT_NEAR(slot(45), T * 24.0 / c.trace, 1e-5 * slot(45));
    EXPECT_NEAR(slot(73), T * c.trace / c.trace2, 1e-5 * slot(73));
    EXPECT_NEAR(slot(15), c.residual, 1e-5 * c.residual);
    if (c.independence > 0.0) {
      EXPECT_NEAR(slot(44), c.independence, 1e-5 * c.independence);
    }
    const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(se.empty());
    ASSERT_EQ(se.back().size(), 21u);
    for (int k = 0; k < 21; ++k) EXPECT_NEAR(se.back()[k], c.se[k], 1e-5 * c.se[k]) << k;
  }
}

// The same in two groups, hs9_miss7.dat and its cases 51 to 301, each its
// own Gamma and the KAPPA= given (pairwise_robust_reference.py, "elliptical
// two groups"): T, the traces and the residual-based statistics the sums
// of the groups', 48 degrees of freedom, the second group's robust
// standard errors its own; ERLS's robust independence model 1711.418686
// (T0 1927.653287 on 72 over tr(U0 Gamma) 81.09706746). And the mean
// structure (the intercepts of V3 and V6 and of V8 and V9 equal, 26
// degrees of freedom), one group or the two (52): the means weighted by
// a times the covariances' matrix beside their elliptical weight, Gamma
// the pairwise one with the available-case means' blocks
// (pairwise_robust_reference.py elliptical-means: EGLS and ELS fit
// c1 [1/2 tr((E X)^2) + d'X d] - c2 tr(X E)^2, ERLS Browne's function of
// the augmented moments; ELS's printed T is the engine's LS-type
// statistic, against which only the ratios count). The robust
// independence models by ERLS and ELS are the run's T0 (the mean
// structure's with its equal means fitted) over the trace of the
// covariances in the elliptical weight of diag(S)^-1 or of I; EGLS forms
// none.
TEST_F(EllipticalRobust, PairwisePresentGroupsAndMeanStructuresTakeTheirGamma) {
  const struct {
    const char* method;
    bool means;
    int groups;
    double T;                                            // 0: not checked
    double trace, trace2, residual, independence_trace;  // 0: none
    std::vector<double> se;                              // the last group's
  } cases[] = {
      {"ELS",
       true,
       1,
       0.0,
       20.27817905,
       26.83880481,
       75.354350,
       65.72188140,
       {0.07627853, 0.07514673, 0.07481607, 0.19271363, 0.11739495, 0.09001050, 0.06310510, 0.08119667,
        0.05480004, 0.08460996, 0.08896658, 0.12735467, 0.07138426, 0.11490230, 0.06786712, 0.07574497,
        0.04966086, 0.07396777, 0.06709855, 0.06294380, 0.07808910, 0.06444498, 0.04966086, 0.06226453,
        0.06279967, 0.07949604, 0.05079432, 0.07156476, 0.05079432, 0.08361684}},
      {"EGLS",
       true,
       1,
       74.398849,
       27.90519412,
       34.76155564,
       76.536904,
       0.0,
       {0.08731035, 0.08633330, 0.07738262, 0.13775730, 0.10078230, 0.07410669, 0.04987559, 0.06075457,
        0.04826226, 0.07342700, 0.06678521, 0.06743685, 0.07079805, 0.10310331, 0.06700803, 0.07557909,
        0.04919250, 0.07251360, 0.06026905, 0.06359226, 0.06851903, 0.06258578, 0.04919250, 0.05945248,
        0.06219465, 0.06527270, 0.05062899, 0.06380873, 0.05062899, 0.06164560}},
      {"ERLS",
       true,
       1,
       77.790338,
       27.97601115,
       36.95435438,
       76.680460,
       40.52751634,
       {0.07426146, 0.07630599, 0.07580217, 0.15444252, 0.11094644, 0.08453509, 0.05308776, 0.06640147,
        0.05019674, 0.08025298, 0.07518512, 0.07319113, 0.07165446, 0.10292816, 0.06755931, 0.07658974,
        0.04982016, 0.06933963, 0.06115846, 0.06227014, 0.06984039, 0.06101082, 0.04982016, 0.05782036,
        0.06251972, 0.06810619, 0.05070248, 0.06583513, 0.05070248, 0.06428791}},
      {"ELS",
       true,
       2,
       0.0,
       40.40330841,
       53.51364611,
       148.019460,
       132.72158178,
       {0.07665065, 0.08018251, 0.07846423, 0.21255924, 0.12947052, 0.09483249, 0.06928879, 0.08640501,
        0.06127578, 0.09637979, 0.09742198, 0.12901201, 0.07889439, 0.12506322, 0.07375313, 0.07904916,
        0.05517735, 0.08100903, 0.07428776, 0.06983256, 0.08622892, 0.07292827, 0.05517735, 0.06854329,
        0.06994805, 0.08903810, 0.05541858, 0.07737039, 0.05541858, 0.09032848}},
      {"EGLS",
       true,
       2,
       138.983880,
       56.11874605,
       71.40876215,
       150.356809,
       0.0,
       {0.09090122, 0.09234816, 0.08216854, 0.14952670, 0.11052599, 0.07809202, 0.05593379, 0.06758940,
        0.05613481, 0.08310703, 0.07010549, 0.06310059, 0.07851251, 0.11334663, 0.07231366, 0.07876085,
        0.05468306, 0.07847310, 0.06602900, 0.07140121, 0.07677019, 0.07018868, 0.05468306, 0.06516620,
        0.06873318, 0.07227083, 0.05530185, 0.06961131, 0.05530185, 0.06830191}},
      {"ERLS",
       true,
       2,
       153.913068,
       56.07073259,
       75.41154558,
       150.439795,
       81.09706745,
       {0.07476409, 0.08102215, 0.08014754, 0.16587817, 0.12099371, 0.08876121, 0.05894056, 0.07154419,
        0.05780288, 0.09257634, 0.08175791, 0.07004283, 0.07948669, 0.11155698, 0.07361283, 0.07905583,
        0.05553672, 0.07565247, 0.06753879, 0.06917742, 0.07824642, 0.06910715, 0.05553672, 0.06370274,
        0.06929295, 0.07499916, 0.05544994, 0.07203229, 0.05544994, 0.07021887}},
      {"ELS", false, 2, 0.0, 37.54639290, 50.63558464, 136.594574, 0.0, {0.07665065, 0.08018251, 0.07846423,
                                                                         0.21255924, 0.12947052, 0.09483249,
                                                                         0.06928879, 0.08640501, 0.06127578,
                                                                         0.09637979, 0.09742198, 0.12901201,
                                                                         0.12506322, 0.07904916, 0.08100903,
                                                                         0.06983256, 0.07292827, 0.06854329,
                                                                         0.08903810, 0.07737039, 0.09032848}},
      {"EGLS",
       false,
       2,
       124.660745,
       52.34972927,
       66.67931203,
       137.462670,
       0.0,
       {0.09090122, 0.09234816, 0.08216854, 0.14952670, 0.11052599, 0.07809202, 0.05593379,
        0.06758940, 0.05613481, 0.08310703, 0.07010549, 0.06310059, 0.11334663, 0.07876085,
        0.07847310, 0.07140121, 0.07018868, 0.06516620, 0.07227083, 0.06961131, 0.06830191}},
      {"ERLS",
       false,
       2,
       140.358349,
       52.60190434,
       71.50770472,
       137.134675,
       81.09706746,
       {0.07474875, 0.08061945, 0.07980184, 0.16519536, 0.12091975, 0.08862986, 0.05895374,
        0.07153675, 0.05780513, 0.09187510, 0.08116625, 0.07045923, 0.11129696, 0.07902883,
        0.07553704, 0.06918801, 0.06910650, 0.06371386, 0.07453945, 0.07165727, 0.07003360}},
  };
  const std::string data = slurp("hs9_miss7.dat");
  write("hs9_miss7.dat", data);
  std::size_t from = 0;
  for (int c = 0; c < 50; ++c) from = data.find('\n', from) + 1;
  write("later.dat", data.substr(from));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? ", means" : "") + (c.groups == 2 ? ", two groups" : ""));
    const std::string one = pairwise_job(c.method, c.means, " KAPPA=0.1;");
    const std::string second = edit(edit(one, "hs9_miss7.dat", "later.dat"), "CASES=301;", "CASES=251;");
    const std::string analysis = c.means ? "ANALYSIS=MOMENT;" : "ANALYSIS=COVARIANCE;";
    write("x.zav",
          c.groups == 1
              ? one
              : edit(one, analysis, analysis.substr(0, analysis.size() - 1) + "; GROUPS=2;") + second);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
    // The elliptical pass's summary, the last.
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const double df = (c.means ? 26.0 : 24.0) * c.groups, T = printed_value(out, "  CHI-SQUARE =");
    if (c.T > 0.0) {
      EXPECT_NEAR(T, c.T, 1.5e-3);
    }
    EXPECT_NEAR(printed_value(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), T * df / c.trace,
                1.5e-4 * T);
    EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                1.5e-3);
    EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1.5e-3);
    if (c.independence_trace > 0.0) {
      const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
      EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="),
                  T0 * (c.means ? 38.0 : 36.0) * c.groups / c.independence_trace, 2e-3);
    }
    const auto se = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(se.empty());
    ASSERT_EQ(se.back().size(), c.se.size());
    for (std::size_t k = 0; k < c.se.size(); ++k) EXPECT_NEAR(se.back()[k], c.se[k], 1e-4 * c.se[k]) << k;
  }
}
// SE=OBSERVED of the covariance structure under MISSING=PAIR, KAPPA=0.1:
// the elliptical pass's information the complete-data route's, c1 times
// 1/2 the Hessian of its part (ELS's LS function, EGLS's GLS function,
// ERLS's ML function of the pairwise covariances) less c2 t t', t_a =
// tr(A dSigma_a) the trace term's part in its expected form; the standard
// errors of its inverse (ELS's the LS sandwich of that bread), the robust
// sandwich of that bread with the elliptical weight times Delta its
// middle, U = W - W Delta B^-1 Delta'W and its traces with the pairwise
// Gamma (pairwise_robust_reference.py observed elliptical: its own fits,
// the Hessian by central differences, Richardson-extrapolated; ELS's T is
// the engine's LS-type statistic, against which only the ratios count).
// ERLS's robust independence model 664.806572 (T0 1022.001572 on 36 over
// c1 times the trace of the observed form of its weight, 55.34249831).
// Two groups, hs9_miss7.dat and its cases 51 to 301, each its own Gamma:
// T and the traces the sums of the groups' on 48 degrees of freedom, the
// second group's standard errors its own; ERLS's robust independence
// model 1283.347228 on 72. And the mean structure (the intercepts of V3
// and V6 and of V8 and V9 equal; 26 degrees of freedom, 52 in the two
// groups), where the run was refused: c1 times 1/2 the Hessian of ELS's
// 1/2 tr(E^2) + d'd, EGLS's 1/2 tr((E S^-1)^2) + d'S^-1 d or ERLS's ML
// function (of the augmented moments), E = S - Sigma, d = m - mu, less
// c2 t t' over the covariances; the middle the elliptical weight of the
// central moments times Delta, Gamma's means blocks the available-case
// means' (pairwise_robust_reference.py observed elliptical-means); ERLS's
// robust independence model the printed T0 on 38 over c1 times the
// observed form's trace, 55.34249831.
TEST_F(EllipticalRobust, PairwisePresentDataTakeTheObservedInformation) {
  const struct {
    const char* method;
    bool means;
    int groups;
    double T;                                                // 0: not checked
    double trace, trace2, independence, independence_trace;  // 0: not checked
    std::vector<double> se, robust_se;                       // the last group's
  } cases[] = {
      {"ELS",
       false,
       1,
       0.0,
       17.78391186,
       28.09363972,
       0.0,
       0.0,
       {0.06936880, 0.07974055, 0.07325127, 0.15252421, 0.12315468, 0.11185369, 0.06691058,
        0.08687921, 0.05970189, 0.11066608, 0.10116001, 0.13411359, 0.09471549, 0.09252831,
        0.08844861, 0.06449941, 0.07376941, 0.06099406, 0.09423378, 0.08640966, 0.09128388},
       {0.07414839, 0.07726667, 0.07439252, 0.19326222, 0.11810395, 0.09533057, 0.06298643,
        0.07947761, 0.05424285, 0.08871659, 0.09652495, 0.13993234, 0.11433681, 0.08073264,
        0.08061190, 0.06292702, 0.06517313, 0.06283322, 0.09125141, 0.08302635, 0.09384927}},
      {"EGLS",
       false,
       1,
       68.982675,
       23.28646552,
       36.34688349,
       0.0,
       0.0,
       {0.08430528, 0.10582109, 0.07489120, 0.10838616, 0.10124352, 0.08533336, 0.04824422,
        0.06033327, 0.04532251, 0.08106457, 0.07054159, 0.07111121, 0.09150580, 0.09981323,
        0.10227098, 0.06459234, 0.07325327, 0.06065922, 0.09267406, 0.07301261, 0.08132708},
       {0.10251279, 0.15321561, 0.08816784, 0.15289178, 0.10125136, 0.08175423, 0.05090590,
        0.06262406, 0.04812747, 0.07761532, 0.06991419, 0.07609495, 0.11679470, 0.12412619,
        0.14298291, 0.07272271, 0.07489845, 0.06373432, 0.12391993, 0.08555052, 0.11055180}},
      {"ERLS",
       false,
       1,
       72.917830,
       24.89500667,
       37.04483038,
       664.806572,
       0.0,
       {0.06473102, 0.08670248, 0.07454863, 0.12352863, 0.11162818, 0.10032414, 0.05033156,
        0.06192582, 0.04695071, 0.08995958, 0.09344922, 0.09179655, 0.08621590, 0.08458431,
        0.08108376, 0.06008280, 0.06679175, 0.05741914, 0.07568886, 0.07695498, 0.07872309},
       {0.07331439, 0.11608605, 0.08796370, 0.17544822, 0.11541800, 0.10195588, 0.05307379,
        0.06510891, 0.05117615, 0.09120252, 0.11317392, 0.11509935, 0.11037826, 0.09119423,
        0.08425565, 0.06256944, 0.06127564, 0.05793666, 0.07989027, 0.08682164, 0.09788882}},
      {"ELS",
       false,
       2,
       0.0,
       35.39450302,
       56.26694500,
       0.0,
       0.0,
       {0.07367337, 0.08422589, 0.07722279, 0.16159706, 0.13271035, 0.12189140, 0.07452412,
        0.09409707, 0.07054021, 0.12344472, 0.10824767, 0.13022419, 0.10167033, 0.10046396,
        0.09678753, 0.07138508, 0.08048287, 0.06946968, 0.10267961, 0.09187253, 0.08992095},
       {0.07270693, 0.08179928, 0.07759565, 0.21126337, 0.12996944, 0.10120192, 0.06919610,
        0.08635214, 0.06076969, 0.09962621, 0.10529734, 0.13824035, 0.12381238, 0.08569769,
        0.08939141, 0.06990428, 0.07353113, 0.06869679, 0.10081395, 0.09107968, 0.09872241}},
      {"EGLS",
       false,
       2,
       124.660745,
       46.75077018,
       74.72542438,
       0.0,
       0.0,
       {0.08965762, 0.10925133, 0.08381158, 0.11660818, 0.10796624, 0.09241689, 0.05398749,
        0.06747344, 0.05427918, 0.08956262, 0.07441055, 0.06870416, 0.09961275, 0.11142269,
        0.11663662, 0.07247684, 0.08064615, 0.06916581, 0.10469984, 0.08060995, 0.08379369},
       {0.10099467, 0.15494126, 0.10635847, 0.15996243, 0.11075652, 0.08513488, 0.05699971,
        0.06929572, 0.05627919, 0.08571994, 0.07516506, 0.07082456, 0.12578439, 0.14494874,
        0.17215121, 0.08505269, 0.08406478, 0.06994136, 0.14524148, 0.10175533, 0.11864972}},
      {"ERLS",
       false,
       2,
       140.358349,
       49.62714791,
       77.31679315,
       1283.347228,
       0.0,
       {0.06975307, 0.09606471, 0.08303345, 0.13165544, 0.12056452, 0.11090326, 0.05581419,
        0.06864840, 0.05520351, 0.10269107, 0.10977784, 0.09851559, 0.09379517, 0.09281896,
        0.08980328, 0.06636719, 0.07361720, 0.06502020, 0.08487709, 0.08694409, 0.08551663},
       {0.07246422, 0.13586276, 0.10636553, 0.18853570, 0.12763698, 0.11148033, 0.05855253,
        0.07082056, 0.05834121, 0.11459965, 0.15339609, 0.13357603, 0.11901989, 0.09795465,
        0.09738516, 0.06939952, 0.06912454, 0.06366908, 0.09636314, 0.11008275, 0.11984306}},
      {"ELS",
       true,
       1,
       0.0,
       19.21904095,
       29.44240248,
       0.0,
       0.0,
       {0.06936880, 0.07974055, 0.07325127, 0.15252421, 0.12315468, 0.11185369, 0.06691058, 0.08687921,
        0.05970189, 0.11066608, 0.10116001, 0.13411359, 0.07283918, 0.09471549, 0.07477815, 0.09252831,
        0.05486942, 0.08844861, 0.07393131, 0.06449941, 0.08210491, 0.07376941, 0.05486942, 0.06099406,
        0.06919467, 0.09423378, 0.05667034, 0.08640966, 0.05667034, 0.09128388},
       {0.07414839, 0.07726667, 0.07439252, 0.19326222, 0.11810395, 0.09533057, 0.06298643, 0.07947761,
        0.05424285, 0.08871659, 0.09652495, 0.13993234, 0.07138426, 0.11433681, 0.06786712, 0.08073264,
        0.04966086, 0.08061190, 0.06709855, 0.06292702, 0.07808910, 0.06517313, 0.04966086, 0.06283322,
        0.06279967, 0.09125141, 0.05079432, 0.08302635, 0.05079432, 0.09384927}},
      {"EGLS",
       true,
       1,
       74.398849,
       25.16974871,
       38.46991787,
       0.0,
       0.0,
       {0.08430528, 0.10582109, 0.07489120, 0.10838616, 0.10124352, 0.08533336, 0.04824422, 0.06033327,
        0.04532251, 0.08106457, 0.07054159, 0.07111121, 0.06873295, 0.09150580, 0.07036432, 0.09981323,
        0.05163890, 0.10227098, 0.06325893, 0.06459234, 0.06760683, 0.07325327, 0.05163890, 0.06065922,
        0.06528917, 0.09267406, 0.05244609, 0.07301261, 0.05244609, 0.08132708},
       {0.10251279, 0.15321561, 0.08816784, 0.15289178, 0.10125136, 0.08175423, 0.05090590, 0.06262406,
        0.04812747, 0.07761532, 0.06991419, 0.07609495, 0.07079805, 0.11679470, 0.06700803, 0.12412619,
        0.04919250, 0.14298291, 0.06026905, 0.07272271, 0.06851903, 0.07489845, 0.04919250, 0.06373432,
        0.06219465, 0.12391993, 0.05062899, 0.08555052, 0.05062899, 0.11055180}},
      {"ERLS",
       true,
       1,
       77.790338,
       26.60387648,
       39.36078928,
       0.0,
       55.34249831,
       {0.06476580, 0.08688864, 0.07493105, 0.12391062, 0.11168050, 0.10056399, 0.05033464, 0.06192869,
        0.04698841, 0.09008590, 0.09495796, 0.09297209, 0.06916518, 0.08635928, 0.07122862, 0.08465606,
        0.05301529, 0.08122431, 0.06560809, 0.06009785, 0.07294094, 0.06681006, 0.05301529, 0.05745745,
        0.06667129, 0.07583150, 0.05360012, 0.07785721, 0.05360012, 0.07960304},
       {0.07329512, 0.11642493, 0.08901294, 0.17549763, 0.11559831, 0.10210492, 0.05307309, 0.06507645,
        0.05154215, 0.09222801, 0.11592614, 0.11697277, 0.07364442, 0.11050222, 0.06776926, 0.09106941,
        0.05159055, 0.08421710, 0.06275887, 0.06273918, 0.07063972, 0.06092571, 0.05159055, 0.05850915,
        0.06608345, 0.08011427, 0.05142032, 0.08969109, 0.05142032, 0.10017755}},
      {"ELS",
       true,
       2,
       0.0,
       38.25141853,
       59.03216151,
       0.0,
       0.0,
       {0.07367337, 0.08422589, 0.07722279, 0.16159706, 0.13271035, 0.12189140, 0.07452412, 0.09409707,
        0.07054021, 0.12344472, 0.10824767, 0.13022419, 0.08050698, 0.10167033, 0.08129054, 0.10046396,
        0.06101059, 0.09678753, 0.08187980, 0.07138508, 0.09060052, 0.08048287, 0.06101059, 0.06946968,
        0.07709658, 0.10267961, 0.06213133, 0.09187253, 0.06213133, 0.08992095},
       {0.07270693, 0.08179928, 0.07759565, 0.21126337, 0.12996944, 0.10120192, 0.06919610, 0.08635214,
        0.06076969, 0.09962621, 0.10529734, 0.13824035, 0.07889439, 0.12381238, 0.07375313, 0.08569769,
        0.05517735, 0.08939141, 0.07428776, 0.06990428, 0.08622892, 0.07353113, 0.05517735, 0.06869679,
        0.06994805, 0.10081395, 0.05541858, 0.09107968, 0.05541858, 0.09872241}},
      {"EGLS",
       true,
       2,
       138.983880,
       50.51978696,
       79.12917366,
       0.0,
       0.0,
       {0.08965762, 0.10925133, 0.08381158, 0.11660818, 0.10796624, 0.09241689, 0.05398749, 0.06747344,
        0.05427918, 0.08956262, 0.07441055, 0.06870416, 0.07628592, 0.09961275, 0.07594059, 0.11142269,
        0.05741850, 0.11663662, 0.06929863, 0.07247684, 0.07581259, 0.08064615, 0.05741850, 0.06916581,
        0.07213426, 0.10469984, 0.05719854, 0.08060995, 0.05719854, 0.08379369},
       {0.10099467, 0.15494126, 0.10635847, 0.15996243, 0.11075652, 0.08513488, 0.05699971, 0.06929572,
        0.05627919, 0.08571994, 0.07516506, 0.07082456, 0.07851251, 0.12578439, 0.07231366, 0.14494874,
        0.05468306, 0.17215121, 0.06602900, 0.08505269, 0.07677019, 0.08406478, 0.05468306, 0.06994136,
        0.06873318, 0.14524148, 0.05530185, 0.10175533, 0.05530185, 0.11864972}},
      {"ERLS",
       true,
       2,
       153.913068,
       52.76250304,
       82.36720897,
       0.0,
       0.0,
       {0.06966934, 0.09719313, 0.08370780, 0.13237650, 0.12068648, 0.11105532, 0.05581091, 0.06864336,
        0.05520406, 0.10298260, 0.11480209, 0.10197338, 0.07745577, 0.09408023, 0.07772410, 0.09295986,
        0.05929316, 0.08992596, 0.07289385, 0.06637404, 0.08074935, 0.07362547, 0.05929316, 0.06502908,
        0.07575778, 0.08528935, 0.05919045, 0.08982093, 0.05919045, 0.08820227},
       {0.07223777, 0.13964831, 0.10848464, 0.18902690, 0.12813023, 0.11167167, 0.05856433, 0.07083614,
        0.05830690, 0.11810648, 0.16530550, 0.14026635, 0.08486448, 0.11959994, 0.07501980, 0.09806181,
        0.05855506, 0.09735300, 0.07139683, 0.06934092, 0.08179951, 0.06945529, 0.05855506, 0.06330839,
        0.08237575, 0.09804880, 0.05752860, 0.11995573, 0.05752860, 0.12869534}},
  };
  const std::string data = slurp("hs9_miss7.dat");
  write("hs9_miss7.dat", data);
  std::size_t from = 0;
  for (int c = 0; c < 50; ++c) from = data.find('\n', from) + 1;
  write("later.dat", data.substr(from));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? ", means" : "") + (c.groups == 2 ? ", two groups" : ""));
    const std::string one = edit(pairwise_job(c.method, c.means, " KAPPA=0.1; SE=OBSERVED;"),
                                 "CONVERGENCE=0.000001;", "CONVERGENCE=0.00000001;");
    const std::string second = edit(edit(one, "hs9_miss7.dat", "later.dat"), "CASES=301;", "CASES=251;");
    const std::string analysis = c.means ? "ANALYSIS=MOMENT;" : "ANALYSIS=COVARIANCE;";
    write("x.zav",
          c.groups == 1
              ? one
              : edit(one, analysis, analysis.substr(0, analysis.size() - 1) + "; GROUPS=2;") + second);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE"), 0);
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
    // The elliptical pass's summary, the last.
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const double T = printed_value(out, "  CHI-SQUARE =");
    if (c.T > 0.0) {
      EXPECT_NEAR(T, c.T, 1.5e-3);
    }
    const double df = (c.means ? 26.0 : 24.0) * c.groups;
    EXPECT_NEAR(printed_value(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), T * df / c.trace,
                1.5e-4 * T);
    EXPECT_NEAR(printed_value(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE"), T * c.trace / c.trace2,
                1.5e-3);
    if (c.independence > 0.0) {
      EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), c.independence, 1.5e-3);
    }
    if (c.independence_trace > 0.0) {
      const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
      EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="),
                  T0 * (c.means ? 38.0 : 36.0) * c.groups / c.independence_trace, 2e-3);
    }
    const auto zvi = lines("x.zvi");
    // The elliptical pass's records, the last.
    for (const auto& [name, expected] : {std::pair{">PARAMETER STANDARD ERRORS", &c.se},
                                         std::pair{">PARAMETER ROBUST STANDARD ERRORS", &c.robust_se}}) {
      SCOPED_TRACE(name);
      const auto records = zvi_records(zvi, name);
      ASSERT_FALSE(records.empty());
      const auto& se = records.back();
      ASSERT_EQ(se.size(), expected->size());
      for (std::size_t k = 0; k < se.size(); ++k)
        EXPECT_NEAR(se[k], (*expected)[k], 1e-5 * (*expected)[k]) << k;
    }
  }
}
}  // namespace
}  // namespace zav::testing
