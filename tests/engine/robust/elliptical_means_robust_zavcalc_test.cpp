// Satorra-Zavezed robust statistics of the elliptical methods (ERLS, EGLS,
// ELS with ROBUST) of mean structures (ANALYSIS=MOMENT) of complete raw
// data, one group's and the hs9 halves' as two groups, as zavcalc prints
// and records them after the elliptical pass.
//
// With a free intercept for every test the means are saturated: with the
// means' weight a X (a = 1/(kappa + 1), X the covariances'
// weight-defining matrix: Sigma^-1, S^-1 or I), which the elliptical
// function gives them, the residual weight U vanishes over the means, and
// every trace, the residual-based statistic and the covariances' robust
// standard errors are those of the covariance structure:
// elliptical_robust_reference.py's and
// elliptical_robust_groups_reference.py's (plain python beside this
// file, which fit Browne's elliptical function themselves). A means'
// weight of X alone leaves U a X (1 - a) there (scaled 78.7636 for
// 77.3958). An intercept's robust standard error is then
// sqrt(sigma_ii / (N - 1)), sigma_ii = lambda^2 + theta of the script's
// estimates. With the intercepts of V1, V4 and V7 fixed,
// elliptical_means_robust_reference.py fits each method's own function
// itself: ERLS's of the augmented moments, whose central moments' weight
// J'W J it forms from the raw one, EGLS's and ELS's of the central
// moments, c1 [1/2 tr((E X)^2) + d'X d] - c2 tr(X E)^2, whose weight it
// takes from the function's second differences; neither assumes the
// blocks of the weight.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "halves_run.h"

namespace zav::testing {
namespace {

struct EllipticalMeansCase {
  const char* name;
  const char* method;
  bool halves, equal_loadings;
  int df;
  double T, trace, trace2, residual, independence_trace;
};

// hs9_cfa_robust.zav (or the halves) as ANALYSIS=MOMENT with a free
// intercept for every test.
std::string means_job(const EllipticalMeansCase& c) {
  std::string text;
  if (!c.halves) {
    text = edit(slurp("hs9_cfa_robust.zav"), "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
    text = edit(text, "METHOD=ML,ROBUST;", std::string("METHOD=") + c.method + ",ROBUST;");
    text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  } else {
    text = slurp("hs9_halves_gvf.zav");
    for (int g = 0; g < 2; ++g)
      text = edit(text, " METHOD=ML; MATRIX=RAW;",
                  std::string(" METHOD=") + c.method + ",ROBUST; MATRIX=RAW;\n ANALYSIS=MOMENT;");
    if (!c.equal_loadings) {
      text = edit(text, "/VARIANCES\n F1 TO F3 = *;", "/VARIANCES\n F1 TO F3 = 1;");
      text = edit(text, "/CONSTRAINTS\n SET = GVF;\n", "");
    }
    text = edit(text, " FIT=ALL;", " FIT=ALL; ZVI;");
  }
  for (std::size_t k = text.find(" = *F"); k != std::string::npos; k = text.find(" = *F", k + 10))
    text.replace(k, 5, " = *V999 + *F");
  return text;
}

// The intercepts of V1, V4 and V7 fixed at 5, 3 and 4.
std::string fixed_intercepts(std::string text) {
  text = edit(text, " V1 = *V999", " V1 = 5V999");
  text = edit(text, " V4 = *V999", " V4 = 3V999");
  return edit(text, " V7 = *V999", " V7 = 4V999");
}

class EllipticalMeansRobust : public Zavcalc, public ::testing::WithParamInterface<EllipticalMeansCase> {};

TEST_P(EllipticalMeansRobust, SaturatedMeansLeaveTheCovarianceStructuresStatistics) {
  const EllipticalMeansCase& c = GetParam();
  for (const char* data : {"hs9.dat", "hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  write("x.zav", means_job(c));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto all = lines("x.out");
  EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
  // The elliptical pass's summary and its robust block after it.
  const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
  ASSERT_GE(at, 0);
  const std::vector<std::string> out(all.begin() + at, all.end());
  ASSERT_GE(find_prefix(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST"), 0);
  const double T = printed_value(out, "  CHI-SQUARE =");
  // ELS prints its LS-type statistic (0: not checked; the ratios are).
  if (c.T > 0.0) {
    EXPECT_NEAR(T, c.T, 1e-3);
  }
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * c.df / c.trace, 2e-4 * T);
  const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(mv, 0);
  const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v[0], T * c.trace / c.trace2, 2e-3);
  EXPECT_EQ(static_cast<int>(v[1]), static_cast<int>(c.trace * c.trace / c.trace2 + 0.5));
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
              T0 * (c.halves ? 72.0 : 36.0) / c.independence_trace, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EllipticalMeansRobust,
    ::testing::Values(EllipticalMeansCase{"Erls", "ERLS", false, false, 24, 77.50330644, 24.03335054,
                                          28.95119819, 82.68284447, 39.78599292},
                      EllipticalMeansCase{"ErlsHalves", "ERLS", true, false, 48, 104.84817651, 48.17730662,
                                          66.48607752, 145.28294048, 80.82098050},
                      EllipticalMeansCase{"ErlsHalvesEqualLoadings", "ERLS", true, true, 54, 106.11577614,
                                          54.15233001, 77.08047968, 152.13485337, 80.82098050},
                      EllipticalMeansCase{"Egls", "EGLS", false, false, 24, 73.19967135, 23.85438689,
                                          26.74942608, 83.56242922, 39.78599292},
                      EllipticalMeansCase{"Els", "ELS", false, false, 24, 0.0, 18.25249907, 25.04862620,
                                          80.05178583, 64.58717956},
                      EllipticalMeansCase{"EglsHalvesEqualLoadings", "EGLS", true, true, 54, 103.45994224,
                                          53.66189707, 69.59725578, 150.98433595, 80.82098050},
                      EllipticalMeansCase{"ElsHalvesEqualLoadings", "ELS", true, true, 54, 0.0, 48.56482158,
                                          97.68117470, 144.27699166, 131.89970074}),
    [](const auto& info) { return std::string(info.param.name); });

// One group's robust standard errors: the covariance structure's
// (elliptical_robust_reference.py, F2,F1, F3,F1, F3,F2, E1..E9, the
// loadings of V1..V9), each intercept sqrt((lambda^2 + theta) / 300)
// before its loading.
class EllipticalMeansStandardErrors : public Zavcalc {};

TEST_F(EllipticalMeansStandardErrors, InterceptsTakeTheModelVarianceOverNMinusOne) {
  write("hs9.dat", slurp("hs9.dat"));
  const double se[21] = {0.07191002, 0.07274631, 0.07465183, 0.13858465, 0.10761463, 0.08470184, 0.05008490,
                         0.05814051, 0.04633510, 0.07874899, 0.07439286, 0.06805974, 0.09298805, 0.07509683,
                         0.06752239, 0.06102738, 0.05461580, 0.05814613, 0.06683226, 0.06531539, 0.05903885};
  const double estimates[21] = {0.45850934, 0.47053475, 0.28298482, 0.55088462, 1.13761948, 0.84713852,
                                0.37241018, 0.44774265, 0.35738996, 0.80205623, 0.48932303, 0.56801819,
                                0.90111771, 0.49876882, 0.65724873, 0.99134078, 1.10343814, 0.91812650,
                                0.62050546, 0.73216555, 0.67109539};
  write("x.zav", means_job(EllipticalMeansCase{"", "ERLS", false, false, 24, 0, 0, 0, 0, 0}));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto records = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_FALSE(records.empty());
  const std::vector<double>& got = records.back();
  // F2,F1, F3,F1, F3,F2, E1..E9, then per test its intercept and loading.
  ASSERT_EQ(got.size(), 30u);
  for (int x = 0; x < 12; ++x) EXPECT_NEAR(got[x], se[x], 1e-4 * se[x]) << x;
  for (int i = 0; i < 9; ++i) {
    const double lambda = estimates[12 + i], theta = estimates[3 + i];
    const double want = std::sqrt((lambda * lambda + theta) / 300.0);
    EXPECT_NEAR(got[12 + 2 * i], want, 1e-4 * want) << i;
    EXPECT_NEAR(got[13 + 2 * i], se[12 + i], 1e-4 * se[12 + i]) << i;
  }
}

// The independence model keeps the model's fixed intercepts (39 df): each
// such mean keeps its row of the independence model's residual weight,
// a0_ii beside Gamma's means block, the independence model's covariances
// diag(s_ii), so it adds 1 to tr(U0 Gamma) in ML's, GLS's and LS's metric
// diag(1/s_ii) (LS prints ML's independence chi-square), s_ii in ELS's,
// times a = 1/(kappa + 1) in the elliptical
// metric: 41.630982 + 3 by ML (the covariances' trace of
// satorra_zavezed_zavcalc_test.cpp), 39.78599292 + 3a by ERLS, a =
// 0.9556822958 (elliptical_robust_reference.py);
// elliptical_means_robust_reference.py's independence traces, which form
// U0 of the variances and the free intercepts in each weight, for GLS,
// EGLS, LS and ELS. (The fixed means' rows were left out of GLS's trace,
// 41.631, and LS's counted 1 each, 70.582.)
TEST_F(EllipticalMeansStandardErrors, FixedInterceptsCountInTheRobustIndependenceModel) {
  write("hs9.dat", slurp("hs9.dat"));
  const struct {
    const char* method;
    double trace;
  } runs[] = {{"ML", 41.630982 + 3.0}, {"ERLS", 39.78599292 + 3.0 * 0.9556822958},
              {"GLS", 44.6309824868},  {"EGLS", 42.6530398075},
              {"LS", 44.6309824868},   {"ELS", 68.3192601118}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.method);
    write("x.zav",
          fixed_intercepts(means_job(EllipticalMeansCase{"", r.method, false, false, 24, 0, 0, 0, 0, 0})));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + r.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const int ind = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE");
    ASSERT_GE(ind, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(ind)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(v[1], 39.0);
    EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), v[0] * 39.0 / r.trace, 2e-3);
  }
}

// The intercepts of V1, V4 and V7 fixed at 5, 3 and 4 (27 df):
// elliptical_means_robust_reference.py. The chi-square of ERLS and EGLS
// is the script's (N - 1) F: for ERLS the RLS form of the augmented
// moments' function, whose gradient the iteration follows (the central
// form, 87.937 there, is not stationary at the estimates); ELS prints its
// LS-type statistic, against which the ratios are checked. [80] =
// 27 / tr(U Gamma), the scaled and adjusted statistics, the
// residual-based one and the robust standard errors as the script gives
// them at its own estimates (Gamma's means block the model's Sigma by
// ERLS, S by EGLS and ELS).
struct FixedInterceptsCase {
  const char* method;
  double T;  // 0: the printed LS-type value, not checked
  double trace, trace2, residual;
  int adjusted_df;
  // lambda 1..9, theta 1..9, phi, the intercepts of V2, V3, V5, V6, V8, V9
  double se[27];
};

const FixedInterceptsCase kFixed[] = {
    {"ERLS",
     89.35491130,
     26.7079842291,
     31.8578972606,
     89.93123819,
     22,
     {0.09296670, 0.07532935, 0.06771168, 0.06096252, 0.05454434, 0.05807213, 0.06651006,
      0.06487665, 0.05875478, 0.13771953, 0.10750874, 0.08528733, 0.05013603, 0.05808929,
      0.04633159, 0.07936914, 0.07468571, 0.06808383, 0.07187099, 0.07250732, 0.07396258,
      0.06399464, 0.05790449, 0.05063236, 0.04397377, 0.05203750, 0.05298759}},
    {"EGLS",
     83.56447708,
     26.7214337771,
     30.1410289556,
     90.40944000,
     24,
     {0.09231623, 0.07338801, 0.06921534, 0.06168878, 0.05564481, 0.05889748, 0.06411259,
      0.06285272, 0.05494911, 0.12337233, 0.09975131, 0.07406576, 0.04729872, 0.05183365,
      0.04498852, 0.07143804, 0.06732261, 0.06374162, 0.08284435, 0.07892059, 0.07452158,
      0.06444225, 0.05854316, 0.05060452, 0.04443156, 0.04973263, 0.05038929}},
    {"ELS",
     0.0,
     21.9845796158,
     30.8186473766,
     87.73950015,
     16,
     {0.10577050, 0.07535307, 0.07258691, 0.06177953, 0.05762800, 0.06304381, 0.07800949,
      0.07118216, 0.07762845, 0.17857944, 0.11518126, 0.08949525, 0.06136346, 0.07129052,
      0.05193790, 0.08380790, 0.08777701, 0.12018780, 0.07390221, 0.07280178, 0.07349396,
      0.06798014, 0.06529713, 0.07450544, 0.06325468, 0.05846336, 0.05826340}},
};

TEST_F(EllipticalMeansStandardErrors, FixedInterceptsAgainstEachMethodsFunction) {
  write("hs9.dat", slurp("hs9.dat"));
  // The script's order against the engine's: F2,F1, F3,F1, F3,F2, E1..E9,
  // then by the equations V1's loading, V2's intercept and loading, ...
  const int order[27] = {18, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 21,
                         1,  22, 2,  3, 23, 4,  24, 5,  6,  25, 7,  26, 8};
  for (const FixedInterceptsCase& c : kFixed) {
    SCOPED_TRACE(c.method);
    write("x.zav",
          fixed_intercepts(means_job(EllipticalMeansCase{"", c.method, false, false, 24, 0, 0, 0, 0, 0})));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** NOTE *** THE ROBUST OPTION"), 0);
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const double T = printed_value(out, "  CHI-SQUARE =");
    if (c.T > 0.0) {
      EXPECT_NEAR(T, c.T, 1e-3);
    }
    const auto zvi = lines("x.zvi");
    const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    ASSERT_GE(stats.back().size(), 80u);
    EXPECT_NEAR(stats.back()[79], 27.0 / c.trace, 1e-4);
    if (c.T > 0.0) {
      EXPECT_NEAR(stats.back()[1], c.T, 1e-4 * c.T);
    }
    EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE ="), T * 27.0 / c.trace, 2e-4 * T);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(mv)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], T * c.trace / c.trace2, 2e-3);
    EXPECT_EQ(v[1], c.adjusted_df);
    EXPECT_EQ(c.adjusted_df, static_cast<int>(c.trace * c.trace / c.trace2 + 0.5));
    EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), c.residual, 1e-3);
    const auto records = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().size(), 27u);
    for (int x = 0; x < 27; ++x) EXPECT_NEAR(records.back()[x], c.se[order[x]], 1e-4 * c.se[order[x]]) << x;
  }
}

// The same fits under case-robust weighting, CROBUST=100 (every weight 1,
// so the estimates are those above) without ROBUST: the elliptical pass
// takes the case-robust statistics in its own weight of the central
// moments, the means' block a X. elliptical_means_robust_reference.py
// crobust: Gamma_w of the robust moments' estimating equations
// ([[Gamma_N k^2, m3 k], [., S_N]], k = N/(N - 1)) in the traces, the
// residual-based statistic and the sandwich, whose errors take the
// divisor N.
TEST_F(EllipticalMeansStandardErrors, CaseRobustWeightingTakesTheMeansRowsInTheFitsWeight) {
  write("hs9.dat", slurp("hs9.dat"));
  const int order[27] = {18, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 21,
                         1,  22, 2,  3, 23, 4,  24, 5,  6,  25, 7,  26, 8};
  const FixedInterceptsCase cases[] = {
      {"ERLS",
       89.35491130,
       26.8218128238,
       32.2180794493,
       89.41930468,
       22,
       {0.09312152, 0.07545479, 0.06782444, 0.06106404, 0.05463517, 0.05816884, 0.06662082,
        0.06498468, 0.05885262, 0.13794888, 0.10768777, 0.08542935, 0.05021952, 0.05818603,
        0.04640875, 0.07950131, 0.07481008, 0.06819721, 0.07199068, 0.07262806, 0.07408575,
        0.06503861, 0.05875756, 0.05075441, 0.04435113, 0.05037382, 0.05162925}},
      {"EGLS",
       83.56447708,
       26.8712029990,
       30.4856509399,
       89.89275121,
       24,
       {0.09246996, 0.07351022, 0.06933061, 0.06179151, 0.05573747, 0.05899556, 0.06421936,
        0.06295739, 0.05504062, 0.12357778, 0.09991743, 0.07418910, 0.04737749, 0.05191997,
        0.04506344, 0.07155700, 0.06743472, 0.06384776, 0.08298231, 0.07905202, 0.07464568,
        0.06422816, 0.05834866, 0.05043640, 0.04428395, 0.04956741, 0.05022189}},
      {"ELS",
       0.0,
       22.0940668098,
       31.1231958722,
       87.24499960,
       16,
       {0.10594664, 0.07547856, 0.07270778, 0.06188241, 0.05772397, 0.06314880, 0.07813939,
        0.07130069, 0.07775772, 0.17887682, 0.11537307, 0.08964429, 0.06146565, 0.07140923,
        0.05202439, 0.08394746, 0.08792318, 0.12038795, 0.07402528, 0.07292302, 0.07361635,
        0.06775429, 0.06508019, 0.07425792, 0.06304453, 0.05826913, 0.05806984}},
  };
  for (const FixedInterceptsCase& c : cases) {
    SCOPED_TRACE(c.method);
    std::string job =
        fixed_intercepts(means_job(EllipticalMeansCase{"", c.method, false, false, 24, 0, 0, 0, 0, 0}));
    job = edit(job, std::string(c.method) + ",ROBUST;", std::string(c.method) + ";");
    write("x.zav", edit(job, "ANALYSIS=MOMENT;", "ANALYSIS=MOMENT; CROBUST=100;"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto all = lines("x.out");
    EXPECT_LT(find_prefix(all, " *** NOTE ***"), 0);
    const int at = find_prefix(all, std::string("  GOODNESS OF FIT SUMMARY FOR METHOD = ") + c.method);
    ASSERT_GE(at, 0);
    const std::vector<std::string> out(all.begin() + at, all.end());
    const auto stats = zvi_records(lines("x.zvi"), ">MODEL STATISTICS");
    ASSERT_FALSE(stats.empty());
    const std::vector<double>& s = stats.back();
    ASSERT_GE(s.size(), 73u);
    if (c.T > 0.0) {
      EXPECT_NEAR(s[1], c.T, 1e-4 * c.T);
    }
    EXPECT_NEAR(s[53], s[1] * 27.0 / c.trace, 1e-4 * s[1]);
    EXPECT_NEAR(s[72], s[1] * c.trace / c.trace2, 1e-4 * s[1]);
    EXPECT_NEAR(s[14], c.residual, 1e-4 * c.residual);
    EXPECT_GE(find_prefix(out, "  YUAN-ZAVEZED SCALED CHI-SQUARE (CASE ROBUST WEIGHTING)      ="), 0);
    const int mv = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
    ASSERT_GE(mv, 0);
    EXPECT_EQ(numbers_of(out[static_cast<std::size_t>(mv)]).at(1), c.adjusted_df);
    const auto records = zvi_records(lines("x.zvi"), ">PARAMETER ROBUST STANDARD ERRORS");
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records.back().size(), 27u);
    for (int x = 0; x < 27; ++x) EXPECT_NEAR(records.back()[x], c.se[order[x]], 1e-4 * c.se[order[x]]) << x;
  }
}

// The hs9 halves as two groups by ERLS with a free intercept for every
// test under CROBUST=100: the means are saturated and their weight a X,
// so U vanishes over them and the statistics and the covariance
// parameters' standard errors are the covariance structure's of the
// halves under CROBUST=100 (elliptical_robust_groups_reference.py erls
// halves crobust, as case_robust_groups_zavcalc_test.cpp's elliptical
// case): the residual-based statistic, saturated means profiled out, that
// of Gamma_w's covariance block. Each intercept's error is that of the
// half's sample mean, sqrt(s_N,ii / n_g) (Gamma_w's means block S_N,
// divisor n_g), from the data here.
TEST_F(EllipticalMeansStandardErrors, CaseRobustHalvesWithSaturatedMeansKeepTheCovarianceStructures) {
  for (const char* data : {"hs9_odd.dat", "hs9_even.dat"}) write(data, slurp(data));
  std::string job = means_job(EllipticalMeansCase{"", "ERLS", true, false, 48, 0, 0, 0, 0, 0});
  for (int g = 0; g < 2; ++g)
    job = edit(edit(job, "ERLS,ROBUST;", "ERLS;"), "\n ANALYSIS=MOMENT;\n",
               "\n ANALYSIS=MOMENT; CROBUST=100;\n");
  write("x.zav", job);
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE ***"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_records(zvi, ">MODEL STATISTICS");
  ASSERT_FALSE(stats.empty());
  const std::vector<double>& s = stats.back();
  ASSERT_GE(s.size(), 73u);
  EXPECT_NEAR(s[1], 104.84817651, 1e-4 * 104.84817651);
  EXPECT_NEAR(s[53] / s[1], 0.98312501, 1e-4);
  EXPECT_NEAR(s[72] / s[1], 0.71502738, 1e-4);
  EXPECT_NEAR(s[14], 143.35870659, 1e-4 * 143.35870659);
  const std::vector<std::vector<double>> se = {
      {0.13131770, 0.12040306, 0.10275675, 0.07990748, 0.07549805, 0.07199774, 0.09373786,
       0.08164008, 0.09356285, 0.20032749, 0.16982796, 0.12199464, 0.07517740, 0.08069741,
       0.05648060, 0.13248033, 0.08495832, 0.10302285, 0.09387496, 0.09237518, 0.09606483},
      {0.13214058, 0.08711742, 0.08187505, 0.09377992, 0.07964591, 0.09441137, 0.09788630,
       0.10832094, 0.07185852, 0.19867033, 0.14261634, 0.11089468, 0.06592969, 0.08513120,
       0.07379011, 0.08543426, 0.12289367, 0.09003540, 0.10960639, 0.10756705, 0.11557489}};
  const auto records = zvi_records(zvi, ">PARAMETER ROBUST STANDARD ERRORS");
  // The ML pass's, then the ERLS pass's.
  ASSERT_EQ(records.size(), 4u);
  const char* files[] = {"hs9_odd.dat", "hs9_even.dat"};
  for (std::size_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g + 1);
    // The half's divisor-n variances.
    std::istringstream in(slurp(files[g]));
    std::vector<double> sum(9, 0.0), sq(9, 0.0);
    double n = 0.0;
    for (std::vector<double> row(9); in >> row[0];) {
      for (int i = 1; i < 9; ++i) in >> row[i];
      for (int i = 0; i < 9; ++i) {
        sum[i] += row[i];
        sq[i] += row[i] * row[i];
      }
      n += 1.0;
    }
    const std::vector<double>& got = records[2 + g];
    // F2,F1, F3,F1, F3,F2, E1..E9, then per test its intercept and loading.
    ASSERT_EQ(got.size(), 30u);
    for (int x = 0; x < 3; ++x) EXPECT_NEAR(got[x], se[g][18 + x], 1e-4 * se[g][18 + x]) << x;
    for (int x = 0; x < 9; ++x) EXPECT_NEAR(got[3 + x], se[g][9 + x], 1e-4 * se[g][9 + x]) << x;
    for (int i = 0; i < 9; ++i) {
      const double mean = sum[i] / n, want = std::sqrt((sq[i] / n - mean * mean) / n);
      EXPECT_NEAR(got[12 + 2 * i], want, 1e-4 * want) << i;
      EXPECT_NEAR(got[13 + 2 * i], se[g][i], 1e-4 * se[g][i]) << i;
    }
  }
}

}  // namespace
}  // namespace zav::testing
