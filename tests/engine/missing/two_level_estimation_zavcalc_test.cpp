// A MULTILEVEL=ML pair estimated by zavcalc: muml4.dat (V1-V4, 198 cases
// in 30 clusters, cluster V5) with one factor within and one factor with
// free intercepts between, the first loading of each fixed at 1. The
// estimates, the likelihood-ratio statistic and the expected-information
// standard errors are those of two_level_reference/two_level_reference.py
// (plain python: the clusters' stacked normal likelihood written from the
// model, maximised by damped Newton steps; its output beside it). The same
// model of the reference case twolevel.dat (597 cases in 100 clusters) is
// held to the independent program's two-level fit (twolevel_ml.v2.csv,
// twolevel_ml.fit.csv in tests/data/reference/): its estimates converged
// to 4e-5 of the maximum, its se_expected from the expected information.
// Further runs: a within model whose variables come in another order than
// the between ones, and two pairs of different data in one run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {
namespace {

class TwoLevelEstimation : public Zavcalc {
 public:
  // The values of every record of this name, the groups' one after another.
  std::vector<double> records(const std::string& name) {
    std::vector<double> out;
    for (const std::vector<double>& r : zvi_record_values(name)) out.insert(out.end(), r.begin(), r.end());
    return out;
  }
};

// The within level's one-factor model.
const char* const kWithinFactor =
    " V1 = F1 + E1;\n V2 = .8*F1 + E2;\n V3 = .8*F1 + E3;\n V4 = .8*F1 + E4;\n"
    "/VARIANCES\n F1 = .9*; E1-E4 = .5*;\n";

// The between level's one-factor model with free intercepts.
const char* const kBetweenFactor =
    "/TITLE\n between\n/EQUATIONS\n V1 = *V999 + F1 + E1;\n V2 = *V999 + .8*F1 + E2;\n"
    " V3 = *V999 + .8*F1 + E3;\n V4 = *V999 + .8*F1 + E4;\n/VARIANCES\n F1 = .3*; E1-E4 = .2*;\n/END\n";

// The pair's job on a data file of five variables, the cluster V5, with
// further specification words and the within level's equations and
// variances.
std::string pair_job(const std::string& data, int cases, const std::string& words = "",
                     const std::string& within = kWithinFactor) {
  return "/TITLE\n within\n/SPECIFICATIONS\n DATA='" + data +
         "'; VARIABLES=5; CASES=" + std::to_string(cases) +
         ";\n"
         " MULTILEVEL=ML; CLUSTER=V5; GROUPS=2;" +
         words +
         "\n"
         "/EQUATIONS\n" +
         within + "/PRINT\n ZVI;\n/TECHNICAL\n CONVERGENCE=0.00000001;\n/END\n" + kBetweenFactor;
}

// two_level_reference.py's fit of muml4.dat: estimate, standard error
// (expected information) and cluster-robust standard error of the groups'
// parameters as the records list them: within phi, psi1-4, l2-l4; between
// phi, d1-d4, then the equations' mu1, mu2, b2, mu3, b3, mu4, b4.
struct Value {
  const char* name;
  double estimate, se, robust;
};
const Value kMuml4Reference[] = {
    {"phi_w", 1.2604847741, 0.1752323526, 0.1563370313}, {"psi1", 0.3513402437, 0.0532520447, 0.0543046654},
    {"psi2", 0.3492623317, 0.0450223977, 0.0624653845},  {"psi3", 0.3289531622, 0.0547833279, 0.0438861468},
    {"psi4", 0.2684256312, 0.0403697126, 0.0319374126},  {"l2", 0.7473796207, 0.0536054457, 0.0511759713},
    {"l3", 1.0725761013, 0.0636451803, 0.0526200697},    {"l4", 0.8646980715, 0.0537463391, 0.0388868050},
    {"phi_b", 0.4759217044, 0.2215714750, 0.2411672570}, {"d1", 0.0849023884, 0.0763070494, 0.0917319922},
    {"d2", 0.2449119924, 0.0887722028, 0.0796287087},    {"d3", 0.1155248647, 0.0901568175, 0.0938556948},
    {"d4", 0.2313683782, 0.0840560681, 0.0790121255},    {"mu1", 0.1888777610, 0.1654764417, 0.1653871754},
    {"mu2", 0.2677901203, 0.1513567668, 0.1563670286},   {"b2", 0.7545277379, 0.2138909061, 0.2492481992},
    {"mu3", 0.8179860536, 0.1791939364, 0.1768821141},   {"b3", 1.0843871478, 0.2393943222, 0.2607577276},
    {"mu4", 1.1347944825, 0.1314114625, 0.1314290977},   {"b4", 0.4383713907, 0.1968488957, 0.1765244445}};

void write_reference_data(TwoLevelEstimation& t) {
  for (const char* name : {"/muml_reference/muml4.dat", "/../../data/reference/twolevel.dat"}) {
    const std::string path = std::string(ZAV_TEST_SOURCE_DIR) + name;
    std::ifstream data(path);
    t.write(path.substr(path.rfind('/') + 1), std::string(std::istreambuf_iterator<char>(data), {}));
  }
}

// The lines of the model-based intraclass correlations after line `from`
// of the report, trailing blanks left out, are `expected`.
void expect_intraclass(const std::vector<std::string>& out, int from,
                       const std::vector<std::string>& expected) {
  const int icc = find_line(out, "  MODEL-BASED INTRACLASS CORRELATIONS", from);
  ASSERT_GE(icc, from);
  ASSERT_GT(out.size(), static_cast<std::size_t>(icc) + 1 + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string line = out[static_cast<std::size_t>(icc) + 2 + i];
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, expected[i]) << i;
  }
}

TEST_F(TwoLevelEstimation, ThePairIsTheTwoLevelMaximumLikelihoodFit) {
  std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/muml_reference/muml4.dat");
  write("muml4.dat", std::string(std::istreambuf_iterator<char>(data), {}));
  const auto out = run_job(pair_job("muml4.dat", 198));
  // The python chi-square 8.64265582 on 20 moments of the within and 14
  // of the between level less 20 parameters.
  EXPECT_GE(find_line(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC =       8.643 BASED ON     4  D.F."),
            0);
  const auto& reference = kMuml4Reference;
  const std::vector<double> estimates = records("FREE PARAMETER VALUES");
  const std::vector<double> se = records("PARAMETER STANDARD ERRORS");
  ASSERT_EQ(estimates.size(), 20u);
  ASSERT_EQ(se.size(), 20u);
  for (std::size_t k = 0; k < 20; ++k) {
    EXPECT_NEAR(estimates[k], reference[k].estimate, 1e-5 * reference[k].estimate) << reference[k].name;
    EXPECT_NEAR(se[k], reference[k].se, 1e-5 * reference[k].se) << reference[k].name;
  }
  EXPECT_EQ(find_prefix(out, " *** WARNING *** RECORD"), -1);
  // The table of the 30 clusters (average 198 / 30) before the iterations,
  // then the saturated two-level matrices: the python saturated fit's
  // within and between matrices and means at three decimals.
  const int table = find_line(out, " FOR ZAVEZED-LIANG MAXIMUM LIKELIHOOD ANALYSIS, THERE ARE  30 CLUSTERS.");
  ASSERT_GE(table, 0);
  EXPECT_GT(find_line(out, " AVERAGE CLUSTER SIZE IS     6.600", table), table);
  const int w = find_line(out, "  ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL", table);
  ASSERT_GT(w, table);
  EXPECT_EQ(out[w + 4], "      V1           1.608");
  EXPECT_EQ(out[w + 5], "      V2           0.918      1.040");
  const int b = find_line(out, "  ESTIMATED BETWEEN-CLUSTERS COVARIANCE/MEAN MATRIX FOR SATURATED MODEL", w);
  ASSERT_GT(b, w);
  EXPECT_EQ(out[b + 4], "      V1           0.569");
  EXPECT_EQ(out[b + 8], "      V999         0.190      0.270      0.817      1.136      1.000");
  // The interface file holds them under the same titles: the first values
  // of the python saturated within matrix (1.60828167, 0.91848950,
  // 1.03955789) and of the between one (0.56879068).
  const std::vector<double> zw = records("ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL");
  const std::vector<double> zb =
      records("ESTIMATED BETWEEN-CLUSTERS COVARIANCE/MEAN MATRIX FOR SATURATED MODEL");
  ASSERT_GE(zw.size(), 3u);
  ASSERT_GE(zb.size(), 1u);
  const double within[3] = {1.60828167, 0.91848950, 1.03955789};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(zw[k], within[k], 1e-6 * within[k]) << k;
  EXPECT_NEAR(zb[0], 0.56879068, 1e-6 * 0.56879068);
  // The model-based intraclass correlations of the within group's report,
  // (b_i^2 phi_b + d_i) / (that + l_i^2 phi_w + psi_i) at the python
  // estimates: 0.25813, 0.32874, 0.27510, 0.21049.
  expect_intraclass(out, b,
                    {"     0.258     V1", "     0.329     V2", "     0.275     V3", "     0.210     V4"});
}

// The Wald test of the a priori constants (2,V2,F1) = (1,F1,F1) =
// (1,V2,F1) = 1 of the muml4.dat pair takes the covariance of the
// estimates whose standard errors the report prints: the expected
// information's inverse, and with ROBUST the cluster sandwich, cross
// blocks between the within and the between group included.
// two_level_reference.py's Wald lines (the a priori process, smallest
// increment first, in I^-1 and in I^-1 B I^-1): each step's cumulative
// statistic and increment. With the test's own divisor, the within cases,
// where the standard errors take half of them, the normal-theory
// statistics came out twice the reference's (2.634 for 1.317).
TEST_F(TwoLevelEstimation, WaldTestTakesTheReportsCovarianceOfTheEstimates) {
  std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/muml_reference/muml4.dat");
  write("muml4.dat", std::string(std::istreambuf_iterator<char>(data), {}));
  struct Step {
    const char* label;
    double chi, increment;
  };
  const struct {
    const char* words;
    std::vector<Step> steps;
  } cases[] = {{"",
                {{"    1   2,  V2,F1", 1.317104, 1.317104},
                 {"    2   1,  F1,F1", 3.677890, 2.360786},
                 {"    3   1,  V2,F1", 24.990008, 21.312117}}},
               {" METHOD=ML,ROBUST;",
                {{"    1   2,  V2,F1", 0.969931, 0.969931},
                 {"    2   1,  F1,F1", 4.116264, 3.146333},
                 {"    3   1,  V2,F1", 29.136431, 25.020167}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::string job = pair_job("muml4.dat", 198, c.words);
    job.insert(job.rfind("/END"), "/WTEST\n APRIORI=(1,V2,F1):1.0,(2,V2,F1):1.0,(1,F1,F1):1.0;\n");
    const auto out = run_job(job);
    const int drop = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
    ASSERT_GE(drop, 0);
    const bool robust = *c.words != 0;
    EXPECT_EQ(
        out[static_cast<std::size_t>(drop) + 1].rfind("  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED", 0) == 0,
        robust);
    const int table = find_prefix(out, "  STEP  PARAMETER", drop);
    ASSERT_GT(table, drop);
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE(c.steps[k].label);
      const std::string& row = out[static_cast<std::size_t>(table) + 3 + k];
      ASSERT_EQ(row.rfind(c.steps[k].label, 0), 0u) << row;
      const std::vector<double> v = numbers_of(row.substr(std::string(c.steps[k].label).size()));
      ASSERT_GE(v.size(), 4u);
      EXPECT_NEAR(v[0], c.steps[k].chi, 6e-4);
      EXPECT_EQ(v[1], static_cast<double>(k + 1));
      EXPECT_NEAR(v[3], c.steps[k].increment, 6e-4);
    }
  }
}

// twolevel_ml.v2.csv's rows by "level lhs op rhs": estimate, se_expected,
// se_robust.
std::map<std::string, std::vector<double>> reference_rows() {
  std::ifstream csv(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/twolevel_ml.v2.csv");
  std::map<std::string, std::vector<double>> row;
  std::string line;
  std::getline(csv, line);
  while (std::getline(csv, line)) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string x; std::getline(in, x, ',');) f.push_back(x);
    if (f.size() == 8u)
      row[f[0] + " " + f[1] + " " + f[2] + " " + f[3]] = {std::stod(f[4]), std::stod(f[6]), std::stod(f[7])};
  }
  return row;
}

// The reference file's rows in the order of the groups' records: within
// fw, y1-y4 variances and the loadings of y2-y4; between fb, y1-y4
// variances, then the equations' intercepts and loadings.
const char* const kReferenceOrder[] = {"1 fw ~~ fw", "1 y1 ~~ y1", "1 y2 ~~ y2", "1 y3 ~~ y3", "1 y4 ~~ y4",
                                       "1 fw =~ y2", "1 fw =~ y3", "1 fw =~ y4", "2 fb ~~ fb", "2 y1 ~~ y1",
                                       "2 y2 ~~ y2", "2 y3 ~~ y3", "2 y4 ~~ y4", "2 y1 ~1 ",   "2 y2 ~1 ",
                                       "2 fb =~ y2", "2 y3 ~1 ",   "2 fb =~ y3", "2 y4 ~1 ",   "2 fb =~ y4"};

// The first 20 of the run's `count` estimates, standard errors and robust
// standard errors are twolevel_ml.v2.csv's estimate, se_expected and
// se_robust.
void expect_robust_fit(TwoLevelEstimation& t, std::size_t count) {
  auto row = reference_rows();
  const std::vector<double> estimates = t.records("FREE PARAMETER VALUES");
  const std::vector<double> se = t.records("PARAMETER STANDARD ERRORS");
  const std::vector<double> robust = t.records("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(estimates.size(), count);
  ASSERT_EQ(se.size(), count);
  ASSERT_EQ(robust.size(), count);
  for (std::size_t k = 0; k < 20; ++k) {
    const std::vector<double>& r = row[kReferenceOrder[k]];
    ASSERT_EQ(r.size(), 3u) << kReferenceOrder[k];
    EXPECT_NEAR(estimates[k], r[0], 1e-4 * std::fabs(r[0])) << kReferenceOrder[k];
    EXPECT_NEAR(se[k], r[1], 1e-3 * r[1]) << kReferenceOrder[k];
    EXPECT_NEAR(robust[k], r[2], 1e-3 * r[2]) << kReferenceOrder[k];
  }
}

std::vector<std::string> twolevel_run(TwoLevelEstimation& t, const std::string& words,
                                      const std::string& within = kWithinFactor) {
  std::ifstream data(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/twolevel.dat");
  t.write("twolevel.dat", std::string(std::istreambuf_iterator<char>(data), {}));
  return t.run_job(pair_job("twolevel.dat", 597, words, within));
}

TEST_F(TwoLevelEstimation, TheReferenceCaseIsTheIndependentProgramsFit) {
  const auto out = twolevel_run(*this, "");
  // twolevel_ml.fit.csv: chisq 8.94866743, df 4.
  EXPECT_GE(find_line(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC =       8.949 BASED ON     4  D.F."),
            0);
  auto row = reference_rows();
  const std::vector<double> estimates = records("FREE PARAMETER VALUES");
  const std::vector<double> se = records("PARAMETER STANDARD ERRORS");
  ASSERT_EQ(estimates.size(), 20u);
  ASSERT_EQ(se.size(), 20u);
  EXPECT_TRUE(records("PARAMETER ROBUST STANDARD ERRORS").empty());
  for (std::size_t k = 0; k < 20; ++k) {
    ASSERT_EQ(row.count(kReferenceOrder[k]), 1u) << kReferenceOrder[k];
    const std::vector<double>& r = row[kReferenceOrder[k]];
    EXPECT_NEAR(estimates[k], r[0], 1e-4 * std::fabs(r[0])) << kReferenceOrder[k];
    EXPECT_NEAR(se[k], r[1], 1e-3 * r[1]) << kReferenceOrder[k];
  }
}

// With ROBUST the report's robust standard errors are the cluster
// sandwich of the reference file's se_robust (expected information as the
// bread, the sum over clusters of the score products as the meat, no
// G/(G - 1) factor); the estimates and the normal-theory errors stay.
// The residual-based statistic is two_level_residual_reference.py's
// (plain python: numerical cluster scores of the saturated two-level
// likelihood, its expected information): 9.65399361, tail 0.04667740 on
// 4 df; corrected T / (1 + T/100) = 8.80406 (tail exp(-T/2)(1 + T/2) =
// 0.06619 by hand), F = T 96 / (99 4) = 2.34036 on 4 and 96 df.
TEST_F(TwoLevelEstimation, RobustErrorsAreTheReferenceClusterSandwich) {
  const auto out = twolevel_run(*this, " METHOD=ML,ROBUST;");
  EXPECT_EQ(find_prefix(out, " *** ESTIMATION BY MULTILEVEL"), -1);
  // The pair takes its own robust statistics, also in the independence
  // model's pass.
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), -1);
  const int summary = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(summary, 0);
  ASSERT_GT(out.size(), static_cast<std::size_t>(summary) + 10);
  EXPECT_EQ(out[summary + 2], "  YUAN-ZAVEZED RESIDUAL-BASED ADF STATISTIC          =     9.654");
  EXPECT_EQ(out[summary + 3], "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.04668");
  EXPECT_EQ(out[summary + 5], "  YUAN-ZAVEZED CORRECTED RESIDUAL-BASED ADF STATISTIC=     8.804");
  EXPECT_EQ(out[summary + 6], "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.06619");
  EXPECT_EQ(out[summary + 8], "  YUAN-ZAVEZED RESIDUAL-BASED ADF F-STATISTIC =      2.340");
  EXPECT_EQ(out[summary + 9], "  DEGREES OF FREEDOM  =                           4,    96");
  expect_robust_fit(*this, 20);
}

// With y1 a measured regressor of the within level the within group lists
// its variables V2, V3, V4, V1 (dependent ones first), so the between
// group's V1-V4 come in another order; the residual-based statistic is
// formed over the pair's moments in the within order.
// two_level_residual_reference.py's second model (y_k = b_k y1 + e_k
// within, the between model unchanged): likelihood-ratio chi-square
// 86.65025246 on 5 df, residual-based statistic 90.04736436, estimates
// as listed; corrected T / (1 + T/100) = 47.38154 and F = 95 T / (99 5) =
// 17.28182 on 5 and 95 df by hand.
TEST_F(TwoLevelEstimation, TheResidualStatisticTakesBetweenVariablesInAnotherOrder) {
  const auto out = twolevel_run(*this, " METHOD=ML,ROBUST;",
                                " V2 = .8*V1 + E2;\n V3 = .8*V1 + E3;\n V4 = .8*V1 + E4;\n"
                                "/VARIANCES\n V1 = 1*; E2-E4 = .5*;\n");
  EXPECT_GE(find_line(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC =      86.650 BASED ON     5  D.F."),
            0);
  const int summary = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(summary, 0);
  ASSERT_GT(out.size(), static_cast<std::size_t>(summary) + 10);
  EXPECT_EQ(out[summary + 2], "  YUAN-ZAVEZED RESIDUAL-BASED ADF STATISTIC          =    90.047");
  EXPECT_EQ(out[summary + 5], "  YUAN-ZAVEZED CORRECTED RESIDUAL-BASED ADF STATISTIC=    47.382");
  EXPECT_EQ(out[summary + 8], "  YUAN-ZAVEZED RESIDUAL-BASED ADF F-STATISTIC =     17.282");
  EXPECT_EQ(out[summary + 9], "  DEGREES OF FREEDOM  =                           5,    95");
  // Within: the variance of y1, e2-e4, b2-b4; between: phi_b, d1-d4, then
  // the equations' mu1, mu2, b2, mu3, b3, mu4, b4.
  const double reference[] = {1.65110484, 0.65628992, 0.68646289,  0.59732253, 0.54295948,
                              0.39195103, 0.37189583, 0.34305126,  0.08402683, 0.06881184,
                              0.07599372, 0.05099335, -0.10693497, 0.48721311, 1.23920329,
                              0.95754042, 1.13996679, 1.48770341,  1.03514468};
  // The within group lists V2, V3, V4, V1; each intraclass correlation
  // stands by its own label: (between variance) / (that + within
  // variance) at the python estimates, 0.20551, 0.34257, 0.35693, 0.33641.
  expect_intraclass(out, 0,
                    {"     0.206     V1", "     0.343     V2", "     0.357     V3", "     0.336     V4"});
  const std::vector<double> estimates = records("FREE PARAMETER VALUES");
  ASSERT_EQ(estimates.size(), 19u);
  for (std::size_t k = 0; k < 19; ++k)
    EXPECT_NEAR(estimates[k], reference[k], 1e-5 * std::fabs(reference[k])) << k;
}

// Two pairs (four groups), twolevel.dat and muml4.dat, with ROBUST: the
// likelihood of the run is the sum of the pairs', so each pair's
// estimates, standard errors and cluster-robust standard errors are those
// of its own data alone (twolevel_ml.v2.csv; two_level_reference.py for
// muml4.dat), and the likelihood-ratio
// statistic is the sum of the pairs' (python 8.94935339 + 8.64265582 =
// 17.59200921 on 4 + 4 df). The residual-based statistic is formed only
// for a run of a single pair.
TEST_F(TwoLevelEstimation, EachOfSeveralPairsHasTheErrorsOfItsOwnData) {
  write_reference_data(*this);
  std::string job = pair_job("twolevel.dat", 597, " METHOD=ML,ROBUST;");
  job.replace(job.find("GROUPS=2;"), 9, "GROUPS=4;");
  job += "/TITLE\n within\n/SPECIFICATIONS\n DATA='muml4.dat'; VARIABLES=5; CASES=198;\n/EQUATIONS\n" +
         std::string(kWithinFactor) + "/END\n" + kBetweenFactor;
  const auto out = run_job(job);
  EXPECT_GE(find_line(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC =      17.592 BASED ON     8  D.F."),
            0);
  const int summary = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ROBUST");
  ASSERT_GE(summary, 0);
  ASSERT_GT(out.size(), static_cast<std::size_t>(summary) + 2);
  EXPECT_EQ(out[summary + 2], "  RESULTS COULD NOT BE CALCULATED.  SEE MESSAGES ABOVE.");
  // Each pair's saturated matrices under its group heading; the second
  // pair's are muml4.dat's (two_level_reference.py's saturated within
  // 1.60828167, 0.91848950, 1.03955789).
  const int w1 = find_line(out, "  ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL");
  ASSERT_GE(w1, 4);
  const int w2 = find_line(out, "  ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL", w1 + 1);
  ASSERT_GT(w2, w1);
  EXPECT_EQ(out[w1 - 4], "  MULTI-LEVEL ANALYSIS:  WITHIN-LEVEL FOR GROUP  1");
  EXPECT_EQ(out[w2 - 4], "  MULTI-LEVEL ANALYSIS:  WITHIN-LEVEL FOR GROUP  2");
  EXPECT_EQ(out[w2 + 4], "      V1           1.608");
  EXPECT_EQ(out[w2 + 5], "      V2           0.918      1.040");
  expect_robust_fit(*this, 40);
  const std::vector<double> estimates = records("FREE PARAMETER VALUES");
  const std::vector<double> se = records("PARAMETER STANDARD ERRORS");
  const std::vector<double> robust = records("PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(estimates.size(), 40u);
  ASSERT_EQ(se.size(), 40u);
  ASSERT_EQ(robust.size(), 40u);
  for (std::size_t k = 0; k < 20; ++k) {
    const Value& m = kMuml4Reference[k];
    EXPECT_NEAR(estimates[20 + k], m.estimate, 1e-5 * m.estimate) << m.name;
    EXPECT_NEAR(se[20 + k], m.se, 1e-5 * m.se) << m.name;
    EXPECT_NEAR(robust[20 + k], m.robust, 1e-5 * m.robust) << m.name;
  }
}

// An ML pair reads complete, unweighted cases by ML: the specification
// reader stops missing data, case weights, nonlinear constraints and other
// methods before any data are read (MISSING=, WT= and NONLINEAR are
// refused wherever they stand in the section, the pre-pass having seen
// MULTILEVEL=), so no estimate is printed.
TEST_F(TwoLevelEstimation, MissingDataCaseWeightsAndOtherMethodsAreRefusedByTheReader) {
  write_reference_data(*this);
  const std::string k15(15, ' ');
  const std::vector<std::string> disallowed = {
      k15 + "ERROR: THIS COMMAND IS DISALLOWED WHEN MULTILEVEL = ML OR MUML."};
  const struct {
    const char *before, *after;
    std::vector<std::string> lines;
  } cases[] = {
      {"MISSING=ML;", "", disallowed},
      {"", " MISSING=ML;", disallowed},
      {"WT=V4;", "", disallowed},
      {"", " WT=V4;", disallowed},
      {"", " NONLINEAR;", disallowed},
      {"",
       " METHOD=GLS;",
       {" *** ERROR *** THE SPECIFIED METHOD IS NOT ALLOWED WHEN MULTILEVEL=ML.",
        k15 + "USE METHOD=ML; OR METHOD=ML,ROBUST."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + c.after);
    std::string job = pair_job("muml4.dat", 198, c.after);
    job.insert(job.find(" MULTILEVEL=ML;"), std::string(" ") + c.before + "\n");
    const auto out = run_job(job, 1);
    const int at = find_line(out, c.lines[0]);
    ASSERT_GE(at, 0);
    for (std::size_t k = 1; k < c.lines.size(); ++k)
      EXPECT_EQ(find_line(out, c.lines[k], at), at + static_cast<int>(k));
    EXPECT_EQ(find_prefix(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC"), -1);
    EXPECT_EQ(find_prefix(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS"), -1);
  }
}

// GROUPS=3 without a /MODEL section: the third group, a within level,
// has no between group to pair with and so no two-level likelihood; the
// run is refused before its first pass.
TEST_F(TwoLevelEstimation, AGroupWithoutItsPairIsRefused) {
  write_reference_data(*this);
  std::string job = pair_job("muml4.dat", 198);
  job.replace(job.find("GROUPS=2;"), 9, "GROUPS=3;");
  job +=
      "/TITLE\n third\n/SPECIFICATIONS\n DATA='muml4.dat'; VARIABLES=5; CASES=198; CLUSTER=V5;\n"
      "/EQUATIONS\n" +
      std::string(kWithinFactor) + "/END\n";
  const auto out = run_job(job, 1);
  EXPECT_GE(find_line(out, " *** ESTIMATION BY MULTILEVEL IS NOT AVAILABLE IN THIS VERSION."), 0);
  EXPECT_EQ(find_prefix(out, "  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC"), -1);
}

}  // namespace
}  // namespace zav::testing
