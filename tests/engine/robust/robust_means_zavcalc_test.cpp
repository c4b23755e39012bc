// Satorra-Zavezed robust statistics of mean structures (ANALYSIS=MOMENT,
// METHOD=ML, GLS or LS with ROBUST, complete raw data, one group or
// several) as zavcalc prints and records them.
//
// Expected numbers:
// - hs9_cfa_robust.zav's model with a free intercept for each variable:
//   the intercepts saturate the means, U's means rows vanish, and every
//   covariance statistic is the covariance model's: chisq 85.02211472,
//   chisq.scaled 81.14133802 and the loadings', variances' and factor
//   covariances' robust_se of hs9_cfa_ml.estimates.csv (an independent SEM
//   program); the robust independence chi-square T0 36 / 41.630982 (the
//   independence model's tr(U0 Gamma), computed in R, its means free and
//   not counted in its 36 df); the residual-based statistic 82.682847 (R).
//   The intercepts' sandwich is Sigma_ii / (N - 1), Sigma_ii = lambda_i^2
//   + theta_i from the reference estimates (the robust weight's means
//   block is the model covariances), their normal-theory SEs as well.
// - the equal-means model of V1-V3 (V_i = F1 + E_i, F1 = g V999 + D1):
//   robust_means_reference.py (plain python beside this file, Gamma of
//   the central covariances and the means with the third moments):
//   T 872.615008 on 4 df, scaled 1573.136546, adjusted 952.857717 on
//   2.42 df, residual-based 3076.113733, robust SEs (g, D1, E1, E2, E3)
//   0.05423929 0.07523467 0.10376542 0.11491287 0.08507537; the robust
//   independence chi-square T0 3 / 3.40123658 from the same script's
//   formula for the diagonal model with free means (T0 read from the run).
// - the same model in each of the hs9 halves as two groups, by ML, GLS and
//   LS, each half on its own or with g equal across them (the shared g
//   couples the groups' blocks of M and of U), and by LS in one group:
//   robust_means_reference.py (halves, tied, halves-gls, tied-gls, ls,
//   halves-ls, tied-ls; the script fits each case itself, GLS weighs by
//   S^-1 in both blocks and LS's sandwich by the identity, Gamma's means
//   block the model covariances by ML, S otherwise): the traces
//   tr(U Gamma), tr((U Gamma)^2) (LS's in the normal-theory metric of its
//   printed chi-square, the ML function at the LS estimates less its
//   one-step improvement: W of Sigma^-1 at the LS estimates), the
//   residual-based statistics (the model being linear, the same for every
//   method), the robust independence models' traces (in the metric of
//   diag(S)^-1 by every method, GLS's from the cases; LS's independence
//   chi-square is ML's), the estimates and robust SEs in the table below; by GLS in one group T 2899.573417
//   on 4 df, scaled 2820.011970, adjusted 2626.938433 on 3.73 df (printed 4).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class RobustMeans : public Zavcalc {
 protected:
  std::vector<std::string> run_text(const std::string& text) {
    write("hs9.dat", slurp("hs9.dat"));
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
};

TEST_F(RobustMeans, SaturatedInterceptsGiveTheCovarianceModelsStatistics) {
  std::string text = slurp("hs9_cfa_robust.zav");
  text = edit(text, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
  for (int v = 1; v <= 9; ++v) {
    const std::string f = std::to_string((v - 1) / 3 + 1);
    text = edit(text, " V" + std::to_string(v) + " = *F" + f, " V" + std::to_string(v) + " = *V999 + *F" + f);
  }
  text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  const auto out = run_text(text);
  const auto fit = read_fit(reference_file("hs9_cfa_ml.fit.csv"));
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(stats.size(), 2u);
  EXPECT_NEAR(stats[1], fit.at("chisq"), 1e-4 * fit.at("chisq"));
  const double scaled = printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE");
  EXPECT_NEAR(scaled, fit.at("chisq.scaled"), 1e-4 * fit.at("chisq.scaled"));
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 36.0 / 41.630982, 2e-3);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), 82.682847, 1e-3);

  // The engine's order: F2,F1, F3,F1, F3,F2, E1..E9, then each variable's
  // intercept and loading; the reference's: loadings, error variances,
  // factor covariances.
  const auto ref = read_csv(reference_file("hs9_cfa_ml.estimates.csv"));
  std::vector<double> est, rse;
  for (const auto& r : ref)
    if (r.size() >= 8) {
      est.push_back(std::stod(r[4]));
      rse.push_back(std::stod(r[7]));
    }
  ASSERT_EQ(rse.size(), 21u);
  const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  const auto normal = zvi_record(zvi, "PARAMETER STANDARD ERRORS");
  ASSERT_EQ(se.size(), 30u);
  ASSERT_EQ(normal.size(), 30u);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(se[j], rse[18 + j], 1e-3 * rse[18 + j]) << j;
  for (int j = 0; j < 9; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(se[3 + j], rse[9 + j], 1e-3 * rse[9 + j]);
    EXPECT_NEAR(se[13 + 2 * j], rse[j], 1e-3 * rse[j]);
    const double intercept = std::sqrt((est[j] * est[j] + est[9 + j]) / 300.0);
    EXPECT_NEAR(se[12 + 2 * j], intercept, 1e-3 * intercept);
    EXPECT_NEAR(normal[12 + 2 * j], intercept, 1e-3 * intercept);
  }
}

TEST_F(RobustMeans, EqualMeansModelGivesTheScriptsStatistics) {
  const auto out = run_text(
      "/TITLE\n means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
      " ANALYSIS=MOMENT; METHOD=ML,ROBUST;\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n"
      " F1 = *V999 + D1;\n/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n/PRINT\n ZVI;\n"
      "/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(stats.size(), 15u);
  EXPECT_NEAR(stats[1], 872.615008, 1e-4 * 872.615008);
  EXPECT_NEAR(stats[14], 3076.113733, 1e-4 * 3076.113733);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 1573.136546, 1e-4 * 1573.136546);
  EXPECT_GE(
      find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             =     952.858 ON     2 D.F."),
      0);
  EXPECT_NEAR(printed_value(out, "  RESIDUAL-BASED TEST STATISTIC"), 3076.113733, 1e-3);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"), T0 * 3.0 / 3.40123658, 2e-3);
  // The engine's order: E1, E2, E3, D1, then g.
  const double expected[] = {0.10376542, 0.11491287, 0.08507537, 0.07523467, 0.05423929};
  const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(se[k], expected[k], 1e-4 * expected[k]) << k;
}

// By GLS the means weigh by S^-1 too, Gamma's means block is S.
TEST_F(RobustMeans, EqualMeansModelByGlsGivesTheScriptsStatistics) {
  const auto out = run_text(
      "/TITLE\n means\n/SPECIFICATIONS\n DATA='hs9.dat'; VARIABLES=9; CASES=301; MATRIX=RAW;\n"
      " ANALYSIS=MOMENT; METHOD=GLS,ROBUST;\n/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n"
      " F1 = *V999 + D1;\n/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n/PRINT\n ZVI;\n"
      "/TECHNICAL\n CONVERGENCE=0.0000001;\n/END\n");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("x.zvi");
  const auto stats = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(stats.size(), 73u);
  EXPECT_NEAR(stats[1], 2899.573417, 1e-4 * 2899.573417);
  EXPECT_NEAR(stats[14], 3076.113733, 1e-4 * 3076.113733);
  EXPECT_NEAR(stats[72], 2626.938433, 1e-4 * 2626.938433);
  EXPECT_NEAR(printed_value(out, "  SATORRA-ZAVEZED SCALED CHI-SQUARE"), 2820.011970, 1e-4 * 2820.011970);
  const int adj = find_prefix(out, "  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE");
  ASSERT_GE(adj, 0);
  const auto a = numbers_of(out[static_cast<std::size_t>(adj)]);
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(static_cast<int>(a[1]), 4);
  // The engine's order: E1, E2, E3, D1, then g.
  const struct {
    const char* record;
    double values[5];
    double tolerance;
  } records[] = {
      {"FREE PARAMETER VALUES", {0.83059083, 0.96305461, 0.72956574, 0.48492190, 4.45068161}, 1e-5},
      {"PARAMETER ROBUST STANDARD ERRORS",
       {0.09217205, 0.10390367, 0.07273595, 0.06365151, 0.05058489},
       1e-4}};
  for (const auto& r : records) {
    SCOPED_TRACE(r.record);
    const auto got = zvi_record(zvi, r.record);
    ASSERT_EQ(got.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], r.values[k], r.tolerance * r.values[k]) << k;
  }
}

// The equal-means model in one group or in each of the hs9 halves by ML,
// GLS or LS with ROBUST; numbers of robust_means_reference.py (ls, halves,
// tied, halves-gls, tied-gls, halves-ls, tied-ls). The scaled and
// adjusted statistics are T df / tr(U Gamma) and T tr(U Gamma) /
// tr((U Gamma)^2), T the script's chi-square by ML and GLS (checked
// against the record) and the run's printed LS chi-square by LS (a
// statistic of its own, which the corrections only rescale).
struct MeansCase {
  const char* name;
  const char* method;
  int groups;
  const char* constraints;  // group 2's /CONSTRAINTS section, or ""
  double T;                 // 0: the run's own (LS)
  int df;
  double trace, trace_squared;
  int adjusted_df;
  double residual;
  double independence;  // the robust independence model's tr(U0 Gamma), 3 df per group
  std::vector<std::vector<double>> estimates, se;  // each group's, E1, E2, E3, D1, g
};

class RobustMeansCases : public RobustMeans, public ::testing::WithParamInterface<MeansCase> {};

TEST_P(RobustMeansCases, TheRunsStatisticsOverEachGroupsMeansRows) {
  const MeansCase& c = GetParam();
  const std::string model =
      "/EQUATIONS\n V1 = F1 + E1;\n V2 = F1 + E2;\n V3 = F1 + E3;\n F1 = *V999 + D1;\n"
      "/VARIANCES\n D1 = *; E1 = *; E2 = *; E3 = *;\n";
  const char* data[][2] = {{"hs9.dat", "301"}, {"hs9_odd.dat", "151"}, {"hs9_even.dat", "150"}};
  std::string text;
  for (int g = 0; g < c.groups; ++g) {
    const auto& d = data[c.groups == 1 ? 0 : g + 1];
    write(d[0], slurp(d[0]));
    text += std::string("/TITLE\n group\n/SPECIFICATIONS\n DATA='") + d[0] + "'; VARIABLES=9; CASES=" + d[1] +
            "; MATRIX=RAW;\n ANALYSIS=MOMENT; METHOD=" + c.method + ",ROBUST;" +
            (c.groups > 1 && g == 0 ? " GROUPS=2;" : "") + "\n" + model +
            (g == 0 ? "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.0000001;\n" : c.constraints) + "/END\n";
  }
  write("m.zav", text);
  ASSERT_EQ(run({"IN=m.zav", "OUT=m.out"}).status, 0);
  const auto out = lines("m.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto zvi = lines("m.zvi");
  const auto stats = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(stats.size(), 73u);
  // The printed chi-square has 3 decimals.
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  double T = numbers_of(out[static_cast<std::size_t>(chi)]).at(0), slack = 5e-4;
  if (c.T > 0.0) {
    EXPECT_NEAR(stats[1], c.T, 1e-4 * c.T);
    T = c.T;
    slack = 1e-4 * c.T;
  }
  const struct {
    const char* line;
    double value, tolerance;
    int df;
  } printed[] = {
      {"  SATORRA-ZAVEZED SCALED CHI-SQUARE", T * c.df / c.trace, 2 * slack * c.df / c.trace, c.df},
      {"  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE", T * c.trace / c.trace_squared,
       2 * slack * c.trace / c.trace_squared + 1e-3, c.adjusted_df}};
  for (const auto& p : printed) {
    SCOPED_TRACE(p.line);
    const int at = find_prefix(out, p.line);
    ASSERT_GE(at, 0);
    const auto v = numbers_of(out[static_cast<std::size_t>(at)]);
    ASSERT_GE(v.size(), 2u);
    EXPECT_NEAR(v[0], p.value, p.tolerance);
    EXPECT_EQ(static_cast<int>(v[1]), p.df);
  }
  EXPECT_NEAR(stats[14], c.residual, 1e-4 * c.residual);
  const double T0 = printed_value(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  EXPECT_NEAR(printed_value(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE"),
              T0 * 3 * c.groups / c.independence, 2e-3);
  const struct {
    const char* record;
    const std::vector<std::vector<double>>& want;
    double tolerance;
  } records[] = {{">FREE PARAMETER VALUES", c.estimates, 1e-5},
                 {">PARAMETER ROBUST STANDARD ERRORS", c.se, 1e-4}};
  for (const auto& r : records) {
    int line = -1;
    ASSERT_EQ(r.want.size(), static_cast<std::size_t>(c.groups));
    for (int g = 0; g < c.groups; ++g) {
      SCOPED_TRACE(std::string(r.record) + " " + std::to_string(g + 1));
      line = find_line(zvi, r.record, line + 1);
      ASSERT_GE(line, 0);
      const auto got = numbers_of(zvi.at(static_cast<std::size_t>(line) + 2));
      ASSERT_EQ(got.size(), 5u);
      for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], r.want[g][k], r.tolerance * r.want[g][k]) << k;
    }
  }
}

const char* const kEqualMeans = "/CONSTRAINTS\n (1,F1,V999) = (2,F1,V999);\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RobustMeansCases,
    ::testing::Values(MeansCase{"Halves",
                                "ML",
                                2,
                                "",
                                870.487505,
                                8,
                                4.43998673,
                                4.06823765,
                                5,
                                3101.440856,
                                6.61568437,
                                {{0.97879752, 2.59178647, 8.87269459, 0.34971402, 5.04355842},
                                 {1.35792368, 1.97049603, 9.74021762, 0.01601803, 5.14176702}},
                                {{0.13906530, 0.16681190, 0.11584446, 0.12049515, 0.08195615},
                                 {0.15148481, 0.16266766, 0.12276564, 0.08830079, 0.07135527}}},
                      MeansCase{"HalvesWithEqualMeanOfF1",
                                "ML",
                                2,
                                kEqualMeans,
                                870.976835,
                                9,
                                5.43794110,
                                5.07341462,
                                6,
                                3102.169103,
                                6.61568437,
                                {{1.01111293, 2.50149359, 9.09845839, 0.33405040, 5.09467806},
                                 {1.34014358, 2.05479002, 9.46903164, 0.01695538, 5.09467806}},
                                {{0.13966768, 0.16677768, 0.11684130, 0.12094925, 0.05385301},
                                 {0.15098451, 0.16269781, 0.12222854, 0.08797227, 0.05385301}}},
                      MeansCase{"HalvesByGls",
                                "GLS",
                                2,
                                "",
                                2918.327165,
                                8,
                                8.21654728,
                                9.20186177,
                                7,
                                3101.440856,
                                6.61568437,
                                {{0.77771206, 1.04844022, 0.81239448, 0.57781611, 4.44513029},
                                 {0.87324825, 0.86075684, 0.65348832, 0.39496916, 4.46183870}},
                                {{0.12472667, 0.15811145, 0.10552834, 0.10216235, 0.07612714},
                                 {0.13223110, 0.14039980, 0.09885618, 0.07455126, 0.06679035}}},
                      MeansCase{"HalvesWithEqualMeanOfF1ByGls",
                                "GLS",
                                2,
                                kEqualMeans,
                                2918.354385,
                                9,
                                9.21654728,
                                10.26781441,
                                8,
                                3102.169103,
                                6.61568437,
                                {{0.77771206, 1.04844022, 0.81239448, 0.57781611, 4.45457141},
                                 {0.87324825, 0.86075684, 0.65348833, 0.39496916, 4.45457141}},
                                {{0.12472667, 0.15811145, 0.10552834, 0.10216235, 0.05020628},
                                 {0.13223110, 0.14039980, 0.09885618, 0.07455126, 0.05020628}}},
                      MeansCase{"OneGroupByLs",
                                "LS",
                                1,
                                "",
                                0.0,
                                4,
                                4.10950408,
                                4.57048362,
                                4,
                                3076.113733,
                                3.40123658,
                                {{0.88185473, 0.90534680, 0.79807140, 0.48104301, 4.42474160}},
                                {{0.09984572, 0.11052485, 0.08119494, 0.06406793, 0.05060618}}},
                      MeansCase{"HalvesByLs",
                                "LS",
                                2,
                                "",
                                0.0,
                                8,
                                8.19678769,
                                9.20453488,
                                7,
                                3101.440856,
                                6.61568437,
                                {{0.82233857, 0.99564615, 0.85359455, 0.57266510, 4.45787344},
                                 {0.94888702, 0.81342841, 0.74514891, 0.39072148, 4.39138889}},
                                {{0.14038222, 0.16165846, 0.12271593, 0.10281637, 0.07613616},
                                 {0.14055143, 0.15471117, 0.10588772, 0.07521985, 0.06702342}}},
                      MeansCase{"HalvesWithEqualMeanOfF1ByLs",
                                "LS",
                                2,
                                kEqualMeans,
                                0.0,
                                9,
                                9.19950239,
                                10.27853451,
                                8,
                                3102.169103,
                                6.61568437,
                                {{0.82233857, 0.99564615, 0.85359456, 0.57266510, 4.42474234},
                                 {0.94888702, 0.81342841, 0.74514891, 0.39072148, 4.42474234}},
                                {{0.14038222, 0.16165846, 0.12271593, 0.10281637, 0.05073878},
                                 {0.14055143, 0.15471117, 0.10588772, 0.07521985, 0.05073878}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
