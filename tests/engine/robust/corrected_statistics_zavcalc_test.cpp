// MISSING=ML with ROBUST as zavcalc runs it: the Yuan-Zavezed correction
// from the case scores over the missing-data patterns. Expected values:
// - the files hs9_cfa_mlmiss_robust.* of an independent SEM program for
//   hs9_cfa_mlmiss.zav with METHOD=ML,ROBUST (chisq 80.72403223 on 24 df,
//   chisq.scaled 76.27052142, scaling.factor 1.058390984 = tr(U Gamma) /
//   24, A and B at the model-implied moments, which TEST=ST asks for;
//   robust_se = sqrt(diag(M Delta'B Delta M) / N));
// - missing_corrected_reference.py beside this file, plain python from the
//   definitions at those reference estimates (its tr(U Gamma) is the
//   reference's 25.40138362): the residual-based statistic N e'(G - G
//   Delta (Delta'G Delta)^-1 Delta'G)e, G = Gamma^-1, e = Sigma - S_EM;
//   the default Gamma (A and B at the saturated EM moments); the
//   independence model's scaled chi-square T0 36 / tr(U0 Gamma0), T0 =
//   874.604625:
//     TEST=ST: residual-based 62.532431, independence 694.461423;
//     default: scaled 77.783397, residual-based 78.388900, independence
//     786.260597;
//   with SE=OBSERVED the observed form of A (the Hessian of -ln L per case
//   over the covariances) and M the parameters' block of the inverse of
//   the observed information over the means and the parameters (central
//   differences of the analytic gradient; its standard errors are the
//   reference's se_observed to 3e-8):
//     TEST=ST: scaled 77.468332, residual-based 36.012010, independence
//     none (A0 is not positive definite: the mark);
//     default: scaled 86.313033, residual-based 77.624643, independence
//     570.405383;
//     robust standard errors sqrt(diag(M Delta'B Delta M) / N) as listed
//     in the table.
// The conversions:
//   [80] "YUAN-ZAVEZED SCALING FACTOR" is 24 / tr(U Gamma) = 1 /
//   scaling.factor;
//   the engine divides the sandwich by N - 1, so its robust standard
//   errors are robust_se sqrt(301 / 300) (0.17 % above: the test tells
//   the two divisors apart);
//   the Yuan-Zavezed forms of the residual-based R (n = N - 1, d = 24):
//   R n^2 / (n^2 + N R) and the F statistic R (N - d) / (n d).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../categorical/lm_tables.h"
#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "pairwise_jobs.h"

namespace zav::testing {
namespace {

// A measure of a reference file of "name,value" lines.
double reference_measure(const std::string& file, const std::string& measure) {
  std::ifstream in(reference_file(file));
  for (std::string line; std::getline(in, line);) {
    const auto c = line.find(',');
    if (line.substr(0, c) == measure) return std::stod(line.substr(c + 1));
  }
  ADD_FAILURE() << measure;
  return NAN;
}

// A column of an estimates file (group, kind, first, second, estimate,
// se, robust_se) in the engine's parameter order: the factor covariances
// F2,F1, F3,F1, F3,F2, the error variances E1..E9, the loadings of
// V1..V9.
std::vector<double> reference_parameters(const std::string& file, int column) {
  std::vector<std::string> keys = {"covariance,F1,F2", "covariance,F1,F3", "covariance,F2,F3"};
  for (int i = 1; i <= 9; ++i) keys.push_back("variance,E" + std::to_string(i) + ",E" + std::to_string(i));
  for (int i = 1; i <= 9; ++i)
    keys.push_back("path,V" + std::to_string(i) + ",F" + std::to_string((i + 2) / 3));
  std::vector<double> out(keys.size(), NAN);
  std::ifstream in(reference_file(file));
  for (std::string line; std::getline(in, line);) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      if (line.rfind("1," + keys[k] + ",", 0) != 0) continue;
      std::size_t at = 0;
      for (int c = 0; c < column; ++c) at = line.find(',', at) + 1;
      out[k] = std::stod(line.substr(at));
    }
  }
  return out;
}

std::vector<double> reference_robust_se() {
  return reference_parameters("hs9_cfa_mlmiss_robust.estimates.csv", 6);
}

class CorrectedRun : public Zavcalc {
 protected:
  // Every group's robust standard errors in x.zvi, one group after the
  // other.
  std::vector<double> robust_se_records() {
    const auto zvi = lines("x.zvi");
    std::vector<double> se;
    for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
      if (zvi[i].rfind(">PARAMETER ROBUST STANDARD ERRORS", 0) != 0) continue;
      std::istringstream in(zvi[i + 2]);
      for (double v; in >> v;) se.push_back(v);
    }
    return se;
  }

  // The job `one` (on hs9_miss7.dat) as two groups, the second on its
  // cases 51 to 301 (later.dat); `analysis` its ANALYSIS= item.
  std::string pairwise_two_groups(const std::string& one, const std::string& analysis) {
    const std::string data = slurp("hs9_miss7.dat");
    write("hs9_miss7.dat", data);
    std::size_t at = 0;
    for (int c = 0; c < 50; ++c) at = data.find('\n', at) + 1;
    write("later.dat", data.substr(at));
    const std::string second = edit(edit(one, "hs9_miss7.dat", "later.dat"), "CASES=301;", "CASES=251;");
    return edit(one, analysis, analysis.substr(0, analysis.size() - 1) + "; GROUPS=2;") + second;
  }

  std::vector<std::string> run_missing(const std::string& specifications) {
    write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
    std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "MISSING=ML;", "MISSING=ML;" + specifications);
    text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    return lines("x.out");
  }
};

struct GammaForm {
  const char* option;
  double scaled, residual, independence;  // independence 0: not computable
  const char *scaled_line, *factor_line;  // as printed
  const char* information;                // the heading's word
  std::vector<double> robust_se;          // divisor N; empty: the reference's
};

// The script's robust standard errors with the observed information, in
// the engine's order.
const std::vector<double> kObservedRobustSe = {
    0.07266125, 0.10393196, 0.08345547, 0.17517710, 0.11563056, 0.09940303, 0.05317526,
    0.06070241, 0.04803892, 0.08681070, 0.10341543, 0.10374250, 0.10797832, 0.09310804,
    0.08313105, 0.06281324, 0.05681928, 0.05830677, 0.07529187, 0.08035824, 0.08802313};

// The missing-data patterns of hs9_miss7.dat ("*" marks a missing value)
// that hold more than 4 cases, and their cases.
struct KeptPatterns {
  int patterns = 0, cases = 0;
};
KeptPatterns patterns_of_more_than_four_cases() {
  std::map<std::string, int> count;
  std::istringstream data(slurp("hs9_miss7.dat"));
  for (std::string line; std::getline(data, line);) {
    std::istringstream fields(line);
    std::string pattern;
    for (std::string v; fields >> v;) pattern += v == "*" ? 'M' : '.';
    if (!pattern.empty()) ++count[pattern];
  }
  KeptPatterns kept;
  for (const auto& [pattern, cases] : count)
    if (cases > 4) ++kept.patterns, kept.cases += cases;
  return kept;
}

TEST_F(CorrectedRun, StatisticsAreTheScriptsAndTheReferencesWithEitherGamma) {
  const double N = 301.0, n = 300.0, d = 24.0;
  const KeptPatterns kept = patterns_of_more_than_four_cases();
  EXPECT_EQ(kept.patterns, 4);
  const double chisq = reference_measure("hs9_cfa_mlmiss_robust.fit.csv", "chisq");
  const double scaling = reference_measure("hs9_cfa_mlmiss_robust.fit.csv", "scaling.factor");
  const GammaForm forms[] = {
      {" TEST=ST;",
       reference_measure("hs9_cfa_mlmiss_robust.fit.csv", "chisq.scaled"),
       62.532431,
       694.461423,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      76.271 ON    24 DEGREES OF FREEDOM",
       "     YUAN-ZAVEZED SCALING FACTOR      =     0.945",
       "EXPECTED",
       {}},
      {"",
       77.783397,
       78.388900,
       786.260597,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      77.783 ON    24 DEGREES OF FREEDOM",
       "     YUAN-ZAVEZED SCALING FACTOR      =     0.964",
       "EXPECTED",
       {}},
      {" TEST=ST; SE=OBSERVED;", 77.468332, 36.012010, 0.0,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      77.468 ON    24 DEGREES OF FREEDOM",
       "     YUAN-ZAVEZED SCALING FACTOR      =     0.960", "OBSERVED", kObservedRobustSe},
      {" SE=OBSERVED;", 86.313033, 77.624643, 570.405383,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      86.313 ON    24 DEGREES OF FREEDOM",
       "     YUAN-ZAVEZED SCALING FACTOR      =     1.069", "OBSERVED", kObservedRobustSe},
  };
  for (const GammaForm& f : forms) {
    SCOPED_TRACE(f.option);
    const auto out = run_missing(std::string(" METHOD=ML,ROBUST;") + f.option);
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    const int heading =
        find_line(out, std::string("  GOODNESS OF FIT SUMMARY FOR YUAN-ZAVEZED CORRECTION BASED ON ") +
                           f.information + " INFO.");
    const int scaled = find_line(out, f.scaled_line);
    const int factor = find_line(out, f.factor_line);
    EXPECT_GE(heading, 0);
    EXPECT_GT(scaled, heading);
    EXPECT_GT(factor, scaled);
    // The homogeneity tests of the patterns come with the ML summary, over
    // the patterns of more than 4 cases; the Neyman test on 2 degrees of
    // freedom for each.
    const int ad = find_prefix(out, "  ANDERSON-DARLING NORMALIZED TEST STATISTIC");
    ASSERT_GE(ad, 0);
    EXPECT_NE(out[ad].find(" BASED ON" + std::string(4 - std::to_string(kept.patterns).size(), ' ') +
                           std::to_string(kept.patterns) + " PATTERNS"),
              std::string::npos)
        << out[ad];
    const int neyman = find_prefix(out, "  COMBINED NEYMAN TEST OF UNIFORMITY", ad);
    ASSERT_GT(neyman, ad);
    EXPECT_EQ(numbers_of(out[neyman].substr(out[neyman].find('=') + 1)).back(), 2.0 * kept.patterns);
    EXPECT_GT(find_prefix(out, "    " + std::to_string(kept.cases) + " CASES OUT OF   301 WERE USED", neyman),
              neyman);
    EXPECT_GE(find_prefix(out, "  (ROBUST STATISTICS IN PARENTHESES)"), 0);

    const auto zvi = lines("x.zvi");
    const auto statistics = zvi_record(zvi, "MODEL STATISTICS");
    ASSERT_GE(statistics.size(), 80u);
    auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
    EXPECT_NEAR(slot(2), chisq, 1e-4 * chisq);
    EXPECT_NEAR(slot(55), f.scaled, 1e-4 * f.scaled);
    EXPECT_NEAR(slot(80), f.scaled / chisq, 1e-4);
    // The reference's own factor: [80] is 1 / scaling.factor.
    if (&f == &forms[0]) {
      EXPECT_NEAR(slot(80) * scaling, 1.0, 1e-4);
    }
    EXPECT_NEAR(slot(15), f.residual, 1e-4 * f.residual);
    const double yuan = f.residual * n * n / (n * n + N * f.residual);
    EXPECT_NEAR(slot(16), yuan, 1e-4 * yuan);
    const double F = f.residual * (N - d) / (n * d);
    EXPECT_NEAR(slot(18), F, 1e-4 * F);
    if (f.independence > 0.0)
      EXPECT_NEAR(slot(56), f.independence, 1e-4 * f.independence);
    else
      EXPECT_EQ(slot(56), -9.0);

    // The estimates are the likelihood's, and with the expected
    // information so are the standard errors (the reference's estimate
    // and se, the engine's divisor N - 1).
    if (std::string(f.information) == "EXPECTED") {
      const auto estimate = zvi_record(zvi, "FREE PARAMETER VALUES");
      const auto normal_se = zvi_record(zvi, "PARAMETER STANDARD ERRORS");
      const auto file_estimate = reference_parameters("hs9_cfa_mlmiss_robust.estimates.csv", 4);
      const auto file_se = reference_parameters("hs9_cfa_mlmiss_robust.estimates.csv", 5);
      ASSERT_EQ(estimate.size(), file_estimate.size());
      ASSERT_EQ(normal_se.size(), file_se.size());
      for (std::size_t k = 0; k < estimate.size(); ++k) {
        EXPECT_NEAR(estimate[k], file_estimate[k], 1e-4 * std::fabs(file_estimate[k])) << k;
        EXPECT_NEAR(normal_se[k], file_se[k] * std::sqrt(N / n), 1e-3 * file_se[k]) << k;
      }
    }

    // Gamma's form leaves the scores of the parameters alone.
    const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
    const auto reference = f.robust_se.empty() ? reference_robust_se() : f.robust_se;
    ASSERT_EQ(se.size(), reference.size());
    for (std::size_t k = 0; k < se.size(); ++k) {
      const double expected = reference[k] * std::sqrt(N / n);
      EXPECT_NEAR(se[k], expected, 1e-4 * expected) << k;
    }
  }
}

// The moment form: free intercepts (V_i = *V999 + *F + E_i) leave the
// likelihood, the estimates and so the scaled statistic, the residual-based
// statistic and the robust standard errors of the 21 covariance-structure
// parameters as they are (the expected information has no block between
// the means and the covariances); the intercepts' robust standard errors
// come from the script's sandwich over the augmented moments: 0.06957553
// 0.06775429 0.06508019 0.06698700 0.07565438 0.06304453 0.06269526
// 0.05826913 0.06021363 (divisor N).
// The intercepts' model's robust standard errors in the engine's order
// (the factor covariances, the error variances, then each V's intercept
// and loading): the reference's and the script's intercepts' (divisor N).
std::vector<double> intercepts_robust_se() {
  const auto reference = reference_robust_se();
  const double intercepts[] = {0.06957553, 0.06775429, 0.06508019, 0.06698700, 0.07565438,
                               0.06304453, 0.06269526, 0.05826913, 0.06021363};
  std::vector<double> expected(reference.begin(), reference.begin() + 12);
  for (int i = 0; i < 9; ++i) {
    expected.push_back(intercepts[i]);
    expected.push_back(reference[12 + i]);
  }
  return expected;
}

TEST_F(CorrectedRun, InterceptsLeaveTheStatisticsAndTakeTheScriptsErrors) {
  const double N = 301.0, n = 300.0;
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;");
  text =
      edit(edit(text, "MISSING=ML;", "MISSING=ML; TEST=ST;"), "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
  write("x.zav", with_intercepts(text));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_GE(
      find_line(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      76.271 ON    24 DEGREES OF FREEDOM"), 0);
  const auto zvi = lines("x.zvi");
  const auto statistics = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(statistics.size(), 80u);
  const double scaled = reference_measure("hs9_cfa_mlmiss_robust.fit.csv", "chisq.scaled");
  EXPECT_NEAR(statistics[54], scaled, 1e-4 * scaled);
  EXPECT_NEAR(statistics[14], 62.532431, 1e-4 * 62.532431);
  // The engine's order: the factor covariances, the error variances, then
  // each V's intercept and loading.
  const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), 30u);
  const std::vector<double> expected = intercepts_robust_se();
  for (std::size_t k = 0; k < se.size(); ++k) {
    const double e = expected[k] * std::sqrt(N / n);
    EXPECT_NEAR(se[k], e, 1e-4 * e) << k;
  }
}

// A mean structure tested in its covariances alone (TEST=CO, the free
// intercepts saturating the means): the statistics of the covariances, the
// intercepts' columns out of Delta and M, the cases centred on the model's
// means at the model and on the saturated EM means at the saturated
// moments (missing_corrected_reference.py, "TEST=COVARIANCE with
// intercepts"). At the model (TEST=ST) they are the covariance
// structure's; at the saturated moments the centre sets them apart from it
// (77.783397, 78.388900, 786.260597 by the expected information; 86.313033,
// 77.624643, 570.405383 by the observed one). The robust standard errors
// stay the intercepts' model's, the independence trace that of its
// covariances. SE=EXACTOBS takes A in the observed form and M from the
// exact information (the script's "exact UN"): Gamma, and with it the
// residual-based statistic, and the independence model's are the
// observed form's.
TEST_F(CorrectedRun, CovarianceTestsOfSaturatedMeansAreTheScripts) {
  const double N = 301.0, n = 300.0;
  const struct {
    const char* option;
    double scaled, residual, independence;  // independence 0: not computable
    const char* scaled_line;
    bool expected_information;
  } cases[] = {
      {" TEST=CO,ST;", 76.270521, 62.532431, 694.461423,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      76.271 ON    24 DEGREES OF FREEDOM", true},
      {" TEST=CO;", 77.787441, 78.416203, 786.242538,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      77.787 ON    24 DEGREES OF FREEDOM", true},
      {" TEST=CO,ST; SE=OBSERVED;", 77.468332, 36.012010, 0.0,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      77.468 ON    24 DEGREES OF FREEDOM", false},
      {" TEST=CO; SE=OBSERVED;", 86.328552, 77.654934, 570.485156,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      86.329 ON    24 DEGREES OF FREEDOM", false},
      {" TEST=CO; SE=EXACTOBS;", 77.425145, 77.654934, 570.485156,
       "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =      77.425 ON    24 DEGREES OF FREEDOM", false},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;");
    text = edit(edit(text, "MISSING=ML;", std::string("MISSING=ML;") + c.option), "/TECHNICAL\n",
                "/PRINT\n ZVI;\n/TECHNICAL\n");
    write("x.zav", with_intercepts(text));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** TEST = MOMENT IS USED"), 0);
    EXPECT_GE(find_line(out, c.scaled_line), 0);
    const auto statistics = zvi_record(lines("x.zvi"), "MODEL STATISTICS");
    ASSERT_GE(statistics.size(), 80u);
    auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
    // The centre of the saturated moments moves the statistics by 5e-5
    // (scaled) and 3.5e-4 (residual-based) of their values.
    EXPECT_NEAR(slot(55), c.scaled, 1e-5 * c.scaled);
    EXPECT_NEAR(slot(15), c.residual, 1e-5 * c.residual);
    if (c.independence > 0.0)
      EXPECT_NEAR(slot(56), c.independence, 1e-5 * c.independence);
    else
      EXPECT_EQ(slot(56), -9.0);
    if (!c.expected_information) continue;
    const auto se = zvi_record(lines("x.zvi"), "PARAMETER ROBUST STANDARD ERRORS");
    const std::vector<double> expected = intercepts_robust_se();
    ASSERT_EQ(se.size(), expected.size());
    for (std::size_t k = 0; k < se.size(); ++k) {
      const double e = expected[k] * std::sqrt(N / n);
      EXPECT_NEAR(se[k], e, 1e-4 * e) << k;
    }
  }
}

// Two groups take each group's own covariance part: twice the one group's
// statistics on 48 degrees of freedom, with the observed information (where
// the augmented moments' test would give 86.337 and 77.450 per group), and
// with the exact one (M from it, the script's "exact UN").
TEST_F(CorrectedRun, TwoGroupsTestTheirSaturatedMeansCovariances) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& [se, scaled_one] :
       {std::pair{"SE=OBSERVED;", 86.328552}, std::pair{"SE=EXACTOBS;", 77.425145}}) {
    SCOPED_TRACE(se);
    const std::string one =
        with_intercepts(edit(edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;"),
                             "MISSING=ML;", std::string("MISSING=ML; TEST=CO; ") + se));
    write("x.zav", edit(one, "ANALYSIS=MOMENT;", "ANALYSIS=MOMENT; GROUPS=2;") + one);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    const auto value = [&](const std::string& prefix) {
      const int at = find_prefix(out, prefix);
      EXPECT_GE(at, 0) << prefix;
      return at < 0 ? NAN : std::stod(out[static_cast<std::size_t>(at)].substr(prefix.size()));
    };
    EXPECT_NEAR(value("  SCALED CHI-SQUARE (YUAN-ZAVEZED)     ="), 2 * scaled_one, 1.5e-3);
    const int scaled = find_prefix(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =");
    ASSERT_GE(scaled, 0);
    EXPECT_NE(out[static_cast<std::size_t>(scaled)].find(" ON    48 DEGREES OF FREEDOM"), std::string::npos);
    EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC                      ="), 2 * 77.654934, 1.5e-3);
  }
}

// F1's mean free (F1 = *V999 + D1, D1 in F1's place) beside the free
// intercepts: the means stay saturated when the constraints take as many
// of the intercepts as the factors' means add, and a mean structure is
// still tested in its covariances alone (TEST=CO).
std::string with_factor_mean(std::string text, const std::string& constraints, const std::string& start) {
  text = edit(text, " V9 = *V999 + *F3 + E9;\n", " V9 = *V999 + *F3 + E9;\n F1 = " + start + "V999 + D1;\n");
  text = edit(text, " F1 TO F3 = 1;", " D1 = 1; F2 TO F3 = 1;");
  text = edit(text, " F1 TO F3 = *;", " D1,F2 = *; D1,F3 = *; F2,F3 = *;");
  return edit(text, "/TECHNICAL\n", "/CONSTRAINTS\n" + constraints + "/PRINT\n ZVI;\n/TECHNICAL\n");
}

std::string covariance_test_job(const std::string& specifications) {
  return with_intercepts(edit(edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;"),
                              "MISSING=ML;", "MISSING=ML; TEST=CO;" + specifications));
}

// Constraints that bind intercepts alone leave with the intercepts'
// columns: the model's statistics are the free intercepts' (M is the
// constrained inverse, whose covariance block is the covariances' with
// the means saturated). The independence model keeps the constraint, so
// its means are not saturated: its test is that of its moments whole
// (missing_corrected_reference.py, "intercepts of V1 and V2 equal" and
// "V1 and V2 of a common mean": T0 999.880377 on 37).
TEST_F(CorrectedRun, CovarianceTestsUnderInterceptConstraintsAreTheScripts) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const struct {
    const char* option;
    double scaled, adjusted, residual, independence;  // independence NAN: not checked
  } cases[] = {
      {"", 77.787441, 64.252216, 78.416203, 995.163467},
      {" TEST=ST;", 76.270521, 62.817196, 62.532431, NAN},
      {" SE=OBSERVED;", 86.328552, 43.094910, 77.654934, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    write("x.zav", with_factor_mean(covariance_test_job(c.option), " (V1,V999) = (V2,V999);\n", "-2.7*"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** TEST = MOMENT IS USED"), 0);
    EXPECT_GE(find_line(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    const auto statistics = zvi_record(lines("x.zvi"), "MODEL STATISTICS");
    ASSERT_GE(statistics.size(), 80u);
    auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
    EXPECT_NEAR(slot(55), c.scaled, 1e-5 * c.scaled);
    EXPECT_NEAR(slot(73), c.adjusted, 1e-5 * c.adjusted);
    EXPECT_NEAR(slot(15), c.residual, 1e-5 * c.residual);
    if (!std::isnan(c.independence)) {
      EXPECT_NEAR(slot(56), c.independence, 1e-5 * c.independence);
    }
  }
}

// Two groups: group 2's V1 intercept equal to group 1's, its F1 mean
// free. Each group's covariance part, the groups' traces and residual-based
// statistics summed (the covariance block of M is block-diagonal over the
// groups); the independence model keeps the constraint and is tested in
// its moments whole (the script's "two groups" lines).
TEST_F(CorrectedRun, TwoGroupsTestTheirCovariancesUnderInterceptConstraints) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const std::string first = edit(covariance_test_job(""), "ANALYSIS=MOMENT;", "ANALYSIS=MOMENT; GROUPS=2;");
  write("x.zav", first + with_factor_mean(covariance_test_job(""), " (1,V1,V999) = (2,V1,V999);\n", "*"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  // The several groups' file rounds its statistics: the printed lines.
  const auto value = [&](const std::string& prefix) { return printed_value(out, prefix); };
  EXPECT_GE(
      find_line(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =     155.575 ON    48 DEGREES OF FREEDOM"), 0);
  EXPECT_GE(
      find_line(out, "  SCALED (YUAN-ZAVEZED) INDEPENDENCE MODEL CHI-SQUARE=    1575.684 ON    73 D.F."), 0);
  EXPECT_NEAR(value("  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             ="), 128.504431, 1.5e-3);
  EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC                      ="), 156.832406, 1.5e-3);
}

// A constraint that ties an intercept to another parameter, F1's mean
// free: (V1,V999) = (V1,F1) leaves the means saturated for every value of
// the covariances' parameters (F1's mean takes V1's, the other intercepts
// theirs), so the model is the free intercepts' reparameterised: its
// likelihood's maximum, covariance estimates and their covariance matrix
// (of either information), and with them the statistics of its
// covariances, are the free intercepts' of the script
// (CovarianceTestsOfSaturatedMeansAreTheScripts). The intercepts' and F1's
// mean's columns leave; M's covariance block is the constrained inverse's.
TEST_F(CorrectedRun, CovarianceTestsUnderMixedConstraintsAreTheFreeInterceptsScripts) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const struct {
    const char* option;
    double scaled, adjusted, residual, independence;  // adjusted NAN: not checked
  } cases[] = {
      {"", 77.787441, 64.252216, 78.416203, 786.242538},
      {" TEST=ST;", 76.270521, 62.817196, 62.532431, 694.461423},
      {" SE=OBSERVED;", 86.328552, 43.094910, 77.654934, 570.485156},
      {" SE=EXACTOBS;", 77.425145, NAN, 77.654934, 570.485156},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    write("x.zav", with_factor_mean(covariance_test_job(c.option), " (V1,V999) = (V1,F1);\n", "*"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** TEST = MOMENT IS USED"), 0);
    EXPECT_GE(find_line(out, "  ALL EQUALITY CONSTRAINTS WERE CORRECTLY IMPOSED"), 0);
    const auto statistics = zvi_record(lines("x.zvi"), "MODEL STATISTICS");
    ASSERT_GE(statistics.size(), 80u);
    auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
    // The observed information's numerical Hessian is of other
    // coordinates than the free intercepts': 2e-5 of the values.
    EXPECT_NEAR(slot(55), c.scaled, 2e-5 * c.scaled);
    if (!std::isnan(c.adjusted)) {
      EXPECT_NEAR(slot(73), c.adjusted, 2e-5 * c.adjusted);
    }
    EXPECT_NEAR(slot(15), c.residual, 2e-5 * c.residual);
    EXPECT_NEAR(slot(56), c.independence, 2e-5 * c.independence);
  }
}

// SE=EXACTOBS with free intercepts: the observed information of the
// augmented moments over the patterns, Delta'A Delta without Sigma's
// second derivatives in the parameters (missing_corrected_reference.py,
// divisor N; the engine's N - 1 puts them sqrt(301/300) above). The
// estimates stay the likelihood's (the reference's, the intercepts its
// means).
TEST_F(CorrectedRun, ExactInformationOfIncompleteDataIsTheScripts) {
  const double N = 301.0, n = 300.0;
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "MISSING=ML;", "MISSING=ML; SE=EXACTOBS;");
  write("x.zav", edit(with_intercepts(text), "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  const auto zvi = lines("x.zvi");
  // The script's order: the 21 parameters of the covariances, then the
  // intercepts of V1..V9.
  const double script[] = {0.06491879, 0.07692954, 0.06933889, 0.11998704, 0.10374327, 0.09253587,
                           0.05042838, 0.06137860, 0.04493403, 0.08032357, 0.07906402, 0.07799482,
                           0.08589105, 0.08002590, 0.07702192, 0.05791453, 0.06592779, 0.05432318,
                           0.07083843, 0.06753201, 0.07040904, 0.06963057, 0.06775426, 0.06508017,
                           0.06698696, 0.07566032, 0.06304450, 0.06269527, 0.05826912, 0.06021903};
  const auto estimates = reference_parameters("hs9_cfa_mlmiss_robust.estimates.csv", 4);
  std::vector<double> expected_se(script, script + 12),
      expected_estimate(estimates.begin(), estimates.begin() + 12);
  // hs9_cfa_mlmiss.means.csv: lhs, est, se.
  std::ifstream means_file(reference_file("hs9_cfa_mlmiss.means.csv"));
  std::vector<double> means;
  std::string line;
  std::getline(means_file, line);
  ASSERT_EQ(line.rfind("lhs,est,", 0), 0u);
  while (std::getline(means_file, line)) means.push_back(std::stod(line.substr(line.find(',') + 1)));
  ASSERT_EQ(means.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    expected_se.push_back(script[21 + i]);
    expected_se.push_back(script[12 + i]);
    expected_estimate.push_back(means[i]);
    expected_estimate.push_back(estimates[12 + i]);
  }
  const auto se = zvi_record(zvi, "PARAMETER STANDARD ERRORS");
  const auto values = zvi_record(zvi, "FREE PARAMETER VALUES");
  ASSERT_EQ(se.size(), 30u);
  ASSERT_EQ(values.size(), 30u);
  for (std::size_t k = 0; k < se.size(); ++k) {
    const double e = expected_se[k] * std::sqrt(N / n);
    EXPECT_NEAR(se[k], e, 1e-4 * e) << k;
    EXPECT_NEAR(values[k], expected_estimate[k], 1e-5 * std::fabs(expected_estimate[k]) + 1e-6) << k;
  }
}

// SE=OBSERVED with free intercepts: the Hessian of the observed-data
// likelihood over the parameters, the means being the model's. The
// parameters' standard errors are the reference's se_observed (divisor N;
// the engine's N - 1 puts them sqrt(301/300) above), the intercepts'
// those of the likelihood's Hessian over the parameters and the means
// (missing_corrected_reference.py, its last line). Two groups of the same
// cases, free apart: each group's are the same (the divisor N - G = 600
// shared as 300 each).
TEST_F(CorrectedRun, ObservedInformationWithInterceptsIsTheLikelihoodsHessian) {
  const double N = 301.0, n = 300.0;
  const auto observed = reference_parameters("hs9_cfa_mlmiss.estimates.csv", 6);
  const double intercepts[] = {0.06963329, 0.06775426, 0.06508017, 0.06698697, 0.07566049,
                               0.06304450, 0.06269527, 0.05826912, 0.06021931};
  std::vector<double> expected_se(observed.begin(), observed.begin() + 12);
  for (int i = 0; i < 9; ++i) {
    expected_se.push_back(intercepts[i]);
    expected_se.push_back(observed[12 + i]);
  }
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const std::string one =
      with_intercepts(edit(slurp("hs9_cfa_mlmiss.zav"), "MISSING=ML;", "MISSING=ML; SE=OBSERVED;"));
  for (int groups = 1; groups <= 2; ++groups) {
    std::string text = edit(one, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
    if (groups == 2) text = edit(text, "METHOD=ML;", "METHOD=ML; GROUPS=2;") + one;
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    EXPECT_LT(find_prefix(lines("x.out"), " *** ESTIMATION BY"), 0) << groups;
    // Each group's record in turn.
    std::vector<double> se;
    const auto zvi = lines("x.zvi");
    for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
      if (zvi[i].rfind(">PARAMETER STANDARD ERRORS", 0) != 0) continue;
      std::istringstream in(zvi[i + 2]);
      for (double v; in >> v;) se.push_back(v);
    }
    ASSERT_EQ(se.size(), 30u * groups);
    for (std::size_t k = 0; k < se.size(); ++k) {
      const double e = expected_se[k % 30] * std::sqrt(N / n);
      EXPECT_NEAR(se[k], e, 1e-4 * e) << groups << " " << k;
    }
  }
}

// Two groups of the same cases, free apart: each group's case scores
// give its block of the run's sandwich, so each group's robust standard
// errors are the one group's (divisor N - G = 600 shared as 300 each: the
// reference's robust_se, or with SE=OBSERVED the script's, times
// sqrt(301/300)), and the traces, the likelihood-ratio and the
// residual-based statistics add up: the scaled statistic is twice the one
// group's on twice the degrees of freedom, the factor the same (the
// script's values with Gamma at the saturated moments).
TEST_F(CorrectedRun, TwoGroupsTakeEachGroupsOwnCorrection) {
  const double N = 301.0, n = 300.0;
  const struct {
    const char* option;
    double scaled, residual;
    const char *factor_line, *information;
    std::vector<double> robust_se;  // empty: the reference's
  } cases[] = {
      {"", 77.783397, 78.388900, "     YUAN-ZAVEZED SCALING FACTOR      =     0.964", "EXPECTED", {}},
      {" SE=OBSERVED;", 86.313033, 77.624643, "     YUAN-ZAVEZED SCALING FACTOR      =     1.069", "OBSERVED",
       kObservedRobustSe},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.information);
    const std::string one = edit(edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;"),
                                 "MISSING=ML;", std::string("MISSING=ML;") + c.option);
    write("x.zav", edit(edit(one, "ANALYSIS=COVARIANCE;", "ANALYSIS=COVARIANCE; GROUPS=2;"), "/TECHNICAL\n",
                        "/PRINT\n ZVI;\n/TECHNICAL\n") +
                       one);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
    EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
    EXPECT_GE(find_line(out, std::string("  GOODNESS OF FIT SUMMARY FOR YUAN-ZAVEZED CORRECTION BASED ON ") +
                                 c.information + " INFO."),
              0);
    const auto value = [&](const std::string& prefix) {
      const int at = find_prefix(out, prefix);
      EXPECT_GE(at, 0) << prefix;
      return at < 0 ? NAN : std::stod(out[static_cast<std::size_t>(at)].substr(prefix.size()));
    };
    EXPECT_NEAR(value("  SCALED CHI-SQUARE (YUAN-ZAVEZED)     ="), 2 * c.scaled, 1.5e-3);
    const int scaled = find_prefix(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =");
    ASSERT_GE(scaled, 0);
    EXPECT_NE(out[static_cast<std::size_t>(scaled)].find(" ON    48 DEGREES OF FREEDOM"), std::string::npos);
    EXPECT_GE(find_line(out, c.factor_line), 0);
    EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC                      ="), 2 * c.residual, 1.5e-3);
    const auto se = robust_se_records();
    const auto reference = c.robust_se.empty() ? reference_robust_se() : c.robust_se;
    ASSERT_EQ(se.size(), 2 * reference.size());
    for (std::size_t k = 0; k < se.size(); ++k) {
      const double expected = reference[k % reference.size()] * std::sqrt(N / n);
      EXPECT_NEAR(se[k], expected, 1e-4 * expected) << k;
    }
  }
}

// The robust Lagrange multiplier test of the two groups: each group's
// carried loadings have their own group's statistics, the one group's of
// lm_mlmiss_reference.py (the cases' scores' middle matrix; see
// lm_wald_zavcalc_test.cpp), the groups' blocks of the run's matrices
// being apart.
TEST_F(CorrectedRun, TwoGroupsTakeEachGroupsRobustLagrangeMultiplierTest) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const std::string one = edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;");
  write("x.zav", edit(one, "ANALYSIS=COVARIANCE;", "ANALYSIS=COVARIANCE; GROUPS=2;") +
                     edit(one, "/TECHNICAL\n", "/LMTEST\n PVAL=0.05;\n/TECHNICAL\n"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST LAGRANGE MULTIPLIER TEST"), 0);
  const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
  ASSERT_GE(robust, 0);
  const char* pairs[] = {"V1,F2", "V3,F2", "V5,F1", "V7,F1", "V8,F2", "V9,F1", "V9,F2"};
  const double chi[] = {8.194983, 11.101231, 5.744269, 13.167152, 4.308447, 20.822193, 4.707212};
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k + 1);
    const std::string number = (k + 1 < 10 ? "    " : "   ") + std::to_string(k + 1);
    EXPECT_GE(find_line(out,
                        std::string(10, ' ') + "CONSTR:" + number + "   (  " + std::to_string(k / 7 + 1) +
                            ",  " + pairs[k % 7] + "  ) =    0.000",
                        robust),
              robust);
    const std::string row = (k + 1 < 10 ? "    " : "   ") + std::to_string(k + 1) + "    CONSTR:" + number;
    const int at = find_prefix(out, row, robust);
    ASSERT_GT(at, robust);
    std::istringstream in(out[static_cast<std::size_t>(at)].substr(row.size()));
    double statistic = 0.0;
    in >> statistic;
    EXPECT_NEAR(statistic, chi[k % 7], 6e-4);
  }
}

// The same with free intercepts (TEST=ST): each group's 30 robust
// standard errors are the one group's (the reference's and the script's
// intercepts'), the scaled statistic twice the reference's 76.271.
TEST_F(CorrectedRun, TwoGroupsWithInterceptsTakeEachGroupsOwnCorrection) {
  const double N = 301.0, n = 300.0;
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  const std::string one =
      with_intercepts(edit(edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;"),
                           "MISSING=ML;", "MISSING=ML; TEST=ST;"));
  write("x.zav", edit(edit(one, "ANALYSIS=MOMENT;", "ANALYSIS=MOMENT; GROUPS=2;"), "/TECHNICAL\n",
                      "/PRINT\n ZVI;\n/TECHNICAL\n") +
                     one);
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY"), 0);
  const double scaled = reference_measure("hs9_cfa_mlmiss_robust.fit.csv", "chisq.scaled");
  const int at = find_prefix(out, "  SCALED CHI-SQUARE (YUAN-ZAVEZED)     =");
  ASSERT_GE(at, 0);
  EXPECT_NEAR(std::stod(out[static_cast<std::size_t>(at)].substr(40)), 2 * scaled, 1.5e-3);
  EXPECT_NE(out[static_cast<std::size_t>(at)].find(" ON    48 DEGREES OF FREEDOM"), std::string::npos);
  const std::vector<double> expected = intercepts_robust_se();
  const auto se = robust_se_records();
  ASSERT_EQ(se.size(), 60u);
  for (std::size_t k = 0; k < se.size(); ++k) {
    const double e = expected[k % 30] * std::sqrt(N / n);
    EXPECT_NEAR(se[k], e, 1e-4 * e) << k;
  }
}

// The Wald test after the correction reads the robust covariance of the
// estimates: dropping var E1 a priori gives (estimate / robust SE)^2 of
// the reference, 0.4676065692^2 / (0.15270241^2 301/300) = 9.34604.
TEST_F(CorrectedRun, TheWaldTestReadsTheCorrectedCovariance) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "METHOD=ML;", "METHOD=ML,ROBUST;");
  write("x.zav", edit(text, "/TECHNICAL\n", "/WTEST\n APRIORI=(E1,E1);\n/TECHNICAL\n"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  const int wald = find_line(out, "  WALD TEST (FOR DROPPING PARAMETERS)");
  ASSERT_GE(wald, 0);
  EXPECT_EQ(find_line(out, "  ROBUST ASYMPTOTIC COVARIANCE MATRIX USED IN THIS WALD TEST", wald), wald + 1);
  const int step = find_prefix(out, "    1     E1,E1", wald);
  ASSERT_GT(step, wald);
  std::istringstream in(out[static_cast<std::size_t>(step)].substr(16));
  double statistic = 0.0;
  in >> statistic;
  const double expected = 0.4676065692 * 0.4676065692 / (0.15270241 * 0.15270241 * 301.0 / 300.0);
  EXPECT_NEAR(statistic, expected, 1.5e-3);
}

// Pairwise-present data (MISSING=PAIR, which adds ROBUST): a covariance
// structure fitted to the pairwise covariances takes the robust
// statistics with Gamma of those covariances, the fourth-order moments
// over the cases observing all four variables less their count times the
// covariances' products, times N / (n_ij n_kl) (pairwise_robust_reference.py:
// its own pairwise moments, Gamma and fit; the traces in the weight of
// the printed statistic; standard errors of divisor N - 1). The
// independence model's robust statistic is 749.798683 (T0 928.506284);
// GLS forms none.
struct PairwiseCase {
  const char* method;
  double T, scaled, adjusted, residual;
  bool independence;
  std::vector<double> robust_se;
};

// The run's record of its statistics and robust standard errors against
// case `c`, `independence` the robust independence model's statistic.
void expect_pairwise_record(const std::vector<std::string>& out, const std::vector<std::string>& zvi,
                            const PairwiseCase& c, double independence) {
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_GE(find_prefix(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), 0);
  const auto statistics = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(statistics.size(), 80u);
  auto slot = [&](int k) { return statistics[static_cast<std::size_t>(k) - 1]; };
  EXPECT_NEAR(slot(2), c.T, 1e-5 * c.T);
  EXPECT_NEAR(slot(45), c.scaled, 1e-5 * c.scaled);
  EXPECT_NEAR(slot(73), c.adjusted, 1e-5 * c.adjusted);
  EXPECT_NEAR(slot(15), c.residual, 1e-5 * c.residual);
  if (c.independence) {
    EXPECT_NEAR(slot(44), independence, 1e-5 * independence);
  }
  const auto se = zvi_record(zvi, "PARAMETER ROBUST STANDARD ERRORS");
  ASSERT_EQ(se.size(), c.robust_se.size());
  // The fit converges to 1e-6 (CONVERGENCE=): 1e-5 of the errors.
  for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], c.robust_se[k], 1e-5 * c.robust_se[k]) << k;
}

TEST_F(CorrectedRun, PairwisePresentDataTakeTheirOwnGamma) {
  const PairwiseCase cases[] = {
      {"ML", 84.341388, 70.344221, 57.537650, 72.939361, true, {0.07429275, 0.07612366, 0.07568284,
                                                                0.15412045, 0.11092096, 0.08443178,
                                                                0.05309121, 0.06640028, 0.05018849,
                                                                0.07995026, 0.07505157, 0.07335281,
                                                                0.10281711, 0.07656849, 0.06928021,
                                                                0.06228192, 0.06101935, 0.05783450,
                                                                0.06789607, 0.06568836, 0.06422850}},
      {"GLS", 77.666831, 65.058662, 56.488056, 73.086297, false, {0.08530271, 0.08434813, 0.07560327,
                                                                  0.13778061, 0.10083819, 0.07384051,
                                                                  0.04991307, 0.06074140, 0.04837417,
                                                                  0.07327042, 0.06691790, 0.06754987,
                                                                  0.10187343, 0.07468681, 0.07159661,
                                                                  0.06274028, 0.06188562, 0.05872062,
                                                                  0.06444482, 0.06301012, 0.06083515}},
      {"LS", 82.644210, 67.539280, 53.554352, 72.127561, true, {0.07627853, 0.07514673, 0.07481607,
                                                                0.19271363, 0.11739495, 0.09001050,
                                                                0.06310510, 0.08119667, 0.05480004,
                                                                0.08460996, 0.08896658, 0.12735467,
                                                                0.11490230, 0.07574497, 0.07396777,
                                                                0.06294380, 0.06444498, 0.06226453,
                                                                0.07949604, 0.07156476, 0.08361684}},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", pairwise_job(c.method, false));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    EXPECT_GE(find_line(out, " *** NOTE *** METHOD=ROBUST IS ADDED WHEN MISSING=PAIR;"), 0);
    expect_pairwise_record(out, lines("x.zvi"), c, 749.798683);
  }
}

// Pairwise-present covariances whose Gamma is not positive definite over
// the complement of the model's derivatives: V_i = E_i of three variables
// of eight cases, each missing once (indefinite_residual_reference.py:
// its block P of the covariances has the pivots 34.8547502, 3.1972980 and
// -3.4824323, so (N - 1) e'P^-1 e = 23.9664423 is no chi-square). The
// inversion's warning stands, the residual-based statistic and the two
// Yuan-Zavezed statistics formed from it are left out (the record's mark
// -9), the scaled statistic stays.
TEST_F(CorrectedRun, PairwisePresentDataWithAnIndefiniteGammaTakeNoResidualStatistic) {
  write("eight.dat", "* 9 5\n4 * 1\n4 8 *\n3 5 5\n8 8 9\n2 1 3\n5 5 9\n6 5 9\n");
  write("x.zav",
        "/TITLE\n three uncorrelated variables, pairwise-present\n/SPECIFICATIONS\n"
        " DATA='eight.dat'; VARIABLES=3; CASES=8; MATRIX=RAW; MISSING=PAIR;\n METHOD=ML,ROBUST;\n"
        "/EQUATIONS\n V1 = E1;\n V2 = E2;\n V3 = E3;\n/VARIANCES\n E1 TO E3 = *;\n/PRINT\n ZVI;\n/END\n");
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_GE(find_line(out, " *** WARNING *** MATRIX RES_TEST MAY NOT BE POSITIVE DEFINITE."), 0);
  EXPECT_GE(find_prefix(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), 0);
  EXPECT_LT(find_prefix(out, "  RESIDUAL-BASED TEST STATISTIC"), 0);
  EXPECT_LT(find_prefix(out, "  YUAN-ZAVEZED RESIDUAL-BASED"), 0);
  const auto statistics = zvi_record(lines("x.zvi"), "MODEL STATISTICS");
  ASSERT_GE(statistics.size(), 18u);
  for (const std::size_t slot : {15u, 16u, 18u}) EXPECT_EQ(statistics[slot - 1], -9.0) << slot;
}

// A mean structure of pairwise-present data: the model with an intercept
// for each V, those of V3 and V6 and of V8 and V9 equal (26 degrees of
// freedom), fitted to the pairwise covariances and the available-case
// means; Gamma's means block the covariance of the available-case means
// (N s_ij / (n_i n_j) over the cases observing both: 1.52871394 for V1,
// N s_11 / n_1, where the pairwise variance 1.31032623 would take no
// account of V1's 43 missing values) and its cross block their third
// moments over the cases observing all three, scaled likewise
// (pairwise_robust_reference.py means: its own moments, Gamma, fits, U,
// traces and sandwich). The robust independence model 794.157726 (T0
// 931.678007 on 38, its equal means fitted, its trace the covariances'
// 44.58026798); GLS forms none.
// The ML case's robust standard errors (engine order).
const std::vector<double> kPairwiseMeansMlSe = {
    0.07426146, 0.07630599, 0.07580217, 0.15444252, 0.11094644, 0.08453509, 0.05308776, 0.06640147,
    0.05019674, 0.08025298, 0.07518512, 0.07319113, 0.07165446, 0.10292816, 0.06755931, 0.07658974,
    0.04982016, 0.06933963, 0.06115846, 0.06227014, 0.06984039, 0.06101082, 0.04982016, 0.05782036,
    0.06251972, 0.06810619, 0.05070248, 0.06583513, 0.05070248, 0.06428791};

TEST_F(CorrectedRun, PairwisePresentMeanStructuresTakeTheAvailableCaseMeansGamma) {
  const PairwiseCase cases[] = {
      {"ML", 90.233617, 76.236550, 62.100608, 76.680460, true, kPairwiseMeansMlSe},
      {"GLS",
       83.624623,
       70.769741,
       60.980659,
       76.536904,
       false,
       {0.08530271, 0.08434813, 0.07560327, 0.13778061, 0.10083819, 0.07384051, 0.04991307, 0.06074140,
        0.04837417, 0.07327042, 0.06691790, 0.06754987, 0.07079805, 0.10187343, 0.06700803, 0.07468681,
        0.04919250, 0.07159661, 0.06026905, 0.06274028, 0.06851903, 0.06188562, 0.04919250, 0.05872062,
        0.06219465, 0.06444482, 0.05062899, 0.06301012, 0.05062899, 0.06083515}},
      {"LS",
       87.994217,
       72.318243,
       57.182868,
       75.354350,
       true,
       {0.07627853, 0.07514673, 0.07481607, 0.19271363, 0.11739495, 0.09001050, 0.06310510, 0.08119667,
        0.05480004, 0.08460996, 0.08896658, 0.12735467, 0.07138426, 0.11490230, 0.06786712, 0.07574497,
        0.04966086, 0.07396777, 0.06709855, 0.06294380, 0.07808910, 0.06444498, 0.04966086, 0.06226453,
        0.06279967, 0.07949604, 0.05079432, 0.07156476, 0.05079432, 0.08361684}},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    write("x.zav", pairwise_job(c.method, true));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_pairwise_record(lines("x.out"), lines("x.zvi"), c, 794.157726);
  }
}

// AGLS of the same mean structure weighs by that Gamma's inverse itself
// (pairwise_robust_reference.py means, "AGLS": its Gauss-Newton fit of
// (N - 1) e'Gamma^-1 e), where the pairwise covariances in the means
// block gave T 76.753.
TEST_F(CorrectedRun, PairwisePresentMeanStructuresByAglsWeighByTheAvailableCaseMeansGamma) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  write("x.zav", pairwise_job("AGLS", true));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  // The AGLS pass's records, after the LS start's.
  const auto all = lines("x.zvi");
  std::size_t last = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind(">MODEL STATISTICS", 0) == 0) last = i;
  ASSERT_GT(last, 0u);
  const std::vector<std::string> zvi(all.begin() + static_cast<long>(last), all.end());
  const auto statistics = zvi_record(zvi, "MODEL STATISTICS");
  ASSERT_GE(statistics.size(), 2u);
  EXPECT_NEAR(statistics[1], 76.476372, 1e-5 * 76.476372);
  const std::vector<double> expected = {
      0.50922285, 0.55590441, 0.34058579, 0.48972655, 1.02271831, 0.77959689, 0.30505920, 0.38695462,
      0.31838608, 0.66552467, 0.39958122, 0.42253300, 4.92061580, 0.84035380, 5.97353845, 0.39284363,
      2.22013876, 0.63265028, 3.09950088, 1.00849000, 4.46007386, 1.04435799, 2.22013876, 0.92929135,
      4.11232482, 0.68643454, 5.40802411, 0.75008416, 5.40802411, 0.75168907};
  const auto values = zvi_record(zvi, "FREE PARAMETER VALUES");
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], expected[k], 1e-5) << k;
}

// The mean structure in two groups, hs9_miss7.dat and its cases 51 to
// 301, each its own Gamma and equal intercepts (pairwise_robust_reference.py
// means, "two groups"): T 175.262243 on 52, the first group's robust
// standard errors the one group's.
TEST_F(CorrectedRun, TwoGroupsOfPairwisePresentMeanStructuresTakeEachGroupsGamma) {
  write("x.zav", pairwise_two_groups(pairwise_job("ML", true), "ANALYSIS=MOMENT;"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_GE(find_line(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =    147.7620 ON    52  D.F."), 0);
  const auto value = [&](const std::string& prefix) { return printed_value(out, prefix); };
  EXPECT_NEAR(value("  CHI-SQUARE ="), 175.262243, 1.5e-3);
  EXPECT_NEAR(value("  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             ="), 118.466094, 1.5e-3);
  EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC                      ="), 150.439795, 1.5e-3);
  EXPECT_NEAR(value("  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), 1472.820056, 1.5e-3);
  std::vector<double> expected = kPairwiseMeansMlSe;
  for (double v :
       {0.07476409, 0.08102215, 0.08014754, 0.16587817, 0.12099371, 0.08876121, 0.05894056, 0.07154419,
        0.05780288, 0.09257634, 0.08175791, 0.07004283, 0.07948669, 0.11155698, 0.07361283, 0.07905583,
        0.05553672, 0.07565247, 0.06753879, 0.06917742, 0.07824642, 0.06910715, 0.05553672, 0.06370274,
        0.06929295, 0.07499916, 0.05544994, 0.07203229, 0.05544994, 0.07021887})
    expected.push_back(v);
  const auto se = robust_se_records();
  ASSERT_EQ(se.size(), expected.size());
  for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], expected[k], 1e-4 * expected[k]) << k;
}

// Two groups of pairwise-present data, each its own Gamma: hs9_miss7.dat
// and its cases 51 to 301 (pairwise_robust_reference.py, "two groups"),
// T 159.147 on 48; each group's robust standard errors its own.
TEST_F(CorrectedRun, TwoGroupsOfPairwisePresentDataTakeEachGroupsGamma) {
  write("x.zav", pairwise_two_groups(pairwise_job("ML", false), "ANALYSIS=COVARIANCE;"));
  EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
  const auto out = lines("x.out");
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  EXPECT_GE(find_line(out, "  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =    132.0220 ON    48  D.F."), 0);
  const auto value = [&](const std::string& prefix) { return printed_value(out, prefix); };
  EXPECT_NEAR(value("  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             ="), 106.427817, 1.5e-3);
  EXPECT_NEAR(value("  RESIDUAL-BASED TEST STATISTIC                      ="), 137.134675, 1.5e-3);
  EXPECT_NEAR(value("  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), 1388.741867, 1.5e-3);
  const std::vector<double> expected = {
      0.07429275, 0.07612366, 0.07568284, 0.15412045, 0.11092096, 0.08443178, 0.05309121,
      0.06640028, 0.05018849, 0.07995026, 0.07505157, 0.07335281, 0.10281711, 0.07656849,
      0.06928021, 0.06228192, 0.06101935, 0.05783450, 0.06789607, 0.06568836, 0.06422850,
      0.07474875, 0.08061945, 0.07980184, 0.16519536, 0.12091975, 0.08862986, 0.05895374,
      0.07153675, 0.05780513, 0.09187510, 0.08116625, 0.07045923, 0.11129696, 0.07902883,
      0.07553704, 0.06918801, 0.06910650, 0.06371386, 0.07453945, 0.07165727, 0.07003360};
  const auto se = robust_se_records();
  ASSERT_EQ(se.size(), expected.size());
  // The fit converges to 1e-6 (CONVERGENCE=): 1e-4 of the errors.
  for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], expected[k], 1e-4 * expected[k]) << k;
}

// SE=OBSERVED of pairwise-present data: the information the Hessian of
// the function fitted to the pairwise covariances and the available-case
// means (a complete-data fit's function of its own moments), with the
// ROBUST that MISSING=PAIR adds the robust sandwich of that bread, its
// middle the gradient's derivative in those moments, and the traces
// (ML's and GLS's U = W - J'H^-1 J; LS's printed statistic the ML
// function less its one step on the ML function's Hessian, its traces in
// the normal-theory metric as with the expected information, its
// standard errors the LS sandwich of the observed bread). The mean
// structure of the intercepts' model above and the covariance structure;
// the independence model's trace in the observed form of its weight,
// 60.87674815 (robust 581.564642 from T0 931.678007 on 38, the
// covariance structure's 549.080351 from 928.506284 on 36).
// pairwise_robust_reference.py observed [covariances]: its own fits, the
// Hessian and the cross derivatives in the moments by central differences
// of the function, Richardson-extrapolated. (GLS of the covariance
// structure holds its weight S^-1 in the sandwich's middle, as of
// complete data, so only its mean structure is checked here.)
struct PairwiseObservedCase {
  const char* method;
  bool means;
  double T, scaled, adjusted, independence;  // independence 0: none formed
  std::vector<double> se, robust_se;
};

const PairwiseObservedCase kPairwiseObserved[] = {
    {"ML",
     true,
     90.233617,
     80.204576,
     55.940237,
     581.564642,
     {0.06175177, 0.08284507, 0.07144395, 0.11783976, 0.10459907, 0.09474204, 0.04759403, 0.05851493,
      0.04432941, 0.08475071, 0.09017330, 0.08806295, 0.06594641, 0.08195824, 0.06791382, 0.08060330,
      0.05054810, 0.07723232, 0.06255486, 0.05663542, 0.06954646, 0.06297273, 0.05054810, 0.05420770,
      0.06356858, 0.07210057, 0.05110571, 0.07394603, 0.05110571, 0.07567183},
     {0.07363763, 0.11614867, 0.08893379, 0.17590106, 0.11552723, 0.10262562, 0.05307673, 0.06513154,
      0.05114530, 0.09125345, 0.11526677, 0.11647019, 0.07308994, 0.11056337, 0.06764646, 0.09137447,
      0.05120159, 0.08437609, 0.06236614, 0.06254260, 0.07028461, 0.06138686, 0.05120159, 0.05782345,
      0.06472456, 0.07980282, 0.05046648, 0.08807473, 0.05046648, 0.09953633}},
    {"GLS",
     true,
     83.624623,
     75.346770,
     53.225295,
     0.0,
     {0.07861205, 0.09798609, 0.06981341, 0.10086443, 0.09476889, 0.07997179, 0.04551755, 0.05695791,
      0.04267545, 0.07622035, 0.06618296, 0.06653913, 0.06553430, 0.08340935, 0.06708975, 0.09136111,
      0.04923576, 0.09330374, 0.06031502, 0.05961227, 0.06446059, 0.06747237, 0.04923576, 0.05610839,
      0.06225079, 0.08479616, 0.05000538, 0.06679247, 0.05000538, 0.07435555},
     {0.08430739, 0.11749280, 0.08166700, 0.13847033, 0.10128900, 0.08335749, 0.05063089, 0.06340361,
      0.04863876, 0.07771396, 0.06711864, 0.07337432, 0.07236995, 0.09895374, 0.06786063, 0.09251761,
      0.05124613, 0.10294234, 0.06175611, 0.06584319, 0.06813625, 0.06486532, 0.05124613, 0.05988171,
      0.06397729, 0.08117501, 0.05053795, 0.07136018, 0.05053795, 0.07954823}},
    {"LS",
     true,
     107.680698,
     88.497621,
     69.976089,
     581.564642,
     {0.06306254, 0.07249141, 0.06659206, 0.13771975, 0.10654724, 0.09699251, 0.05721827, 0.07492690,
      0.05065183, 0.09558132, 0.08818937, 0.12127921, 0.06621744, 0.08610499, 0.06798014, 0.08411664,
      0.04988129, 0.08040782, 0.06721028, 0.05863583, 0.07464082, 0.06706310, 0.04988129, 0.05544914,
      0.06290425, 0.08566707, 0.05151849, 0.07855424, 0.05151849, 0.08298535},
     {0.07414839, 0.07726667, 0.07439252, 0.19326222, 0.11810395, 0.09533057, 0.06298643, 0.07947761,
      0.05424285, 0.08871659, 0.09652495, 0.13993234, 0.07138426, 0.11433681, 0.06786712, 0.08073264,
      0.04966086, 0.08061190, 0.06709855, 0.06292702, 0.07808910, 0.06517313, 0.04966086, 0.06283322,
      0.06279967, 0.09125141, 0.05079432, 0.08302635, 0.05079432, 0.09384927}},
    {"ML",
     false,
     84.341388,
     73.917464,
     51.526744,
     549.080351,
     {0.06171861, 0.08266757, 0.07107933, 0.11747343, 0.10454916, 0.09451424, 0.04759089,
      0.05851208, 0.04429373, 0.08462184, 0.08873690, 0.08695577, 0.08182139, 0.08053468,
      0.07709794, 0.05662117, 0.06295532, 0.05417116, 0.07196545, 0.07308218, 0.07482724},
     {0.07331439, 0.11608605, 0.08796370, 0.17544822, 0.11541800, 0.10195588, 0.05307379,
      0.06510891, 0.05117615, 0.09120252, 0.11317392, 0.11509935, 0.11037826, 0.09119423,
      0.08425565, 0.06256944, 0.06127564, 0.05793666, 0.07989027, 0.08682164, 0.09788882}},
    {"LS",
     false,
     106.961435,
     87.412032,
     69.312180,
     549.080351,
     {0.06306254, 0.07249141, 0.06659206, 0.13771975, 0.10654724, 0.09699251, 0.05721827,
      0.07492690, 0.05065183, 0.09558132, 0.08818937, 0.12127921, 0.08610499, 0.08411664,
      0.08040782, 0.05863583, 0.06706310, 0.05544914, 0.08566707, 0.07855424, 0.08298535},
     {0.07414839, 0.07726667, 0.07439252, 0.19326222, 0.11810395, 0.09533057, 0.06298643,
      0.07947761, 0.05424285, 0.08871659, 0.09652495, 0.13993234, 0.11433681, 0.08073264,
      0.08061190, 0.06292702, 0.06517313, 0.06283322, 0.09125141, 0.08302635, 0.09384927}},
};

// The pairwise job of `method` with SE=OBSERVED, converged to 1e-8 so
// that its standard errors meet the reference's to 1e-5.
std::string pairwise_observed_job(const std::string& method, bool means) {
  return edit(pairwise_job(method, means, " SE=OBSERVED;"), "CONVERGENCE=0.000001;",
              "CONVERGENCE=0.00000001;");
}

// The listing's statistics against T, the scaled and the adjusted
// chi-squares and the robust independence model's (0: none formed), to
// their printed places.
void expect_printed_observed(const std::vector<std::string>& out, double T, double scaled, double adjusted,
                             double independence) {
  EXPECT_LT(find_prefix(out, " *** ESTIMATION BY OBSERVED OR EXACT INFORMATION IS NOT AVAILABLE"), 0);
  EXPECT_LT(find_prefix(out, " *** NOTE *** THE ROBUST OPTION"), 0);
  const auto value = [&](const std::string& prefix) { return printed_value(out, prefix); };
  EXPECT_NEAR(value("  CHI-SQUARE ="), T, 1.5e-3);
  EXPECT_NEAR(value("  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE ="), scaled, 1.5e-4);
  EXPECT_NEAR(value("  MEAN- AND VARIANCE-ADJUSTED CHI-SQUARE             ="), adjusted, 1.5e-3);
  if (independence > 0.0) {
    EXPECT_NEAR(value("  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), independence, 1.5e-3);
  } else {
    EXPECT_LT(find_prefix(out, "  ROBUST INDEPENDENCE MODEL CHI-SQUARE ="), 0);
  }
}

// The run's listing and records against case `c`.
void expect_pairwise_observed(const std::vector<std::string>& out, const std::vector<std::string>& zvi,
                              const PairwiseObservedCase& c) {
  expect_printed_observed(out, c.T, c.scaled, c.adjusted, c.independence);
  for (const auto& [name, expected] : {std::pair{"PARAMETER STANDARD ERRORS", &c.se},
                                       std::pair{"PARAMETER ROBUST STANDARD ERRORS", &c.robust_se}}) {
    SCOPED_TRACE(name);
    const auto se = zvi_record(zvi, name);
    ASSERT_EQ(se.size(), expected->size());
    for (std::size_t k = 0; k < se.size(); ++k)
      EXPECT_NEAR(se[k], (*expected)[k], 1e-5 * (*expected)[k]) << k;
  }
}

TEST_F(CorrectedRun, PairwisePresentDataTakeTheObservedInformation) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : kPairwiseObserved) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : " covariances"));
    write("x.zav", pairwise_observed_job(c.method, c.means));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_pairwise_observed(lines("x.out"), lines("x.zvi"), c);
  }
}

// The LM test by ML with SE=OBSERVED takes the observed information the
// estimation takes, of the model widened by the candidates: E2,E1 4.002055
// of the mean structure, 3.970962 of the covariance structure
// (pairwise_robust_reference.py observed lm: (N - 1) g^2 [H^-1] of E2,E1,
// g and H halves of the widened ML function's derivatives by central
// differences).
TEST_F(CorrectedRun, PairwisePresentDataTakeTheObservedInformationInTheLmTest) {
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& [means, expected] : {std::pair{true, 4.002055}, std::pair{false, 3.970962}}) {
    SCOPED_TRACE(means ? "means" : "covariances");
    write("x.zav",
          edit(pairwise_observed_job("ML", means), "/TECHNICAL\n", "/LMTEST\n SET=PEE;\n/TECHNICAL\n"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const int table = find_line(out, "  LAGRANGE MULTIPLIER TEST (FOR ADDING PARAMETERS)");
    ASSERT_GE(table, 0);
    int at = -1;
    for (std::size_t i = static_cast<std::size_t>(table); i < out.size() && at < 0; ++i)
      if (out[i].find(" E2,E1 ") != std::string::npos) at = static_cast<int>(i);
    ASSERT_GT(at, table);
    const std::string& line = out[static_cast<std::size_t>(at)];
    std::istringstream in(line.substr(line.find("E2,E1") + 5));
    double statistic = 0.0;
    in >> statistic;
    EXPECT_NEAR(statistic, expected, 1.5e-3);
  }
}

// The robust LM test by ML and LS with SE=OBSERVED: the candidates the
// normal-theory table finds significant held by unit rows beside the
// user's constraints (of the mean structure: the equal intercepts, which
// stay imposed), their multipliers from the bordered inverse of the
// widened model's observed information, their covariance P J Gamma J' P'
// from the gradient's derivative in the moments and the pairwise Gamma
// with its available-case means' blocks (pairwise_robust_reference.py
// observed robust-lm ML|LS [covariances]: the widened function's Hessian,
// gradient and cross derivatives in the moments by central differences,
// Richardson-extrapolated); each constraint's robust test, then the
// forward steps over them all (the constraint each adds, the cumulative
// statistic). With the means' block of complete data, the covariances
// the weight is formed from, the equal intercepts' tests of the mean
// structure were ML's 0.660 and 5.424, LS's 0.634 and 5.024. With the
// expected information likewise (pairwise_robust_reference.py expected
// robust-lm ML|LS: H = Delta'X Delta, J = -(X Delta)' of the widened
// model); by ML its first eleven steps, after which the carried error
// covariances of V7, V8 and V9 leave V near singular (the twelfth ties
// E9,E7 and E9,E8 at 62.007, the reference's last increment is 26.87, the
// run's 0.005 before it stops).
TEST_F(CorrectedRun, PairwisePresentDataTakeTheirGammaInTheRobustLmTest) {
  const struct {
    const char* method;
    bool means, observed;
    std::vector<double> univariate;             // each constraint's in turn
    std::vector<std::pair<int, double>> steps;  // the constraint added, the cumulative statistic
  } cases[] = {
      {"ML",
       true,
       true,
       {0.637955, 4.883828, 3.341347, 6.126761, 5.685193, 3.090784, 4.299965, 3.105901, 10.706930, 5.237945,
        3.914457, 6.391284, 3.136603, 6.970723},
       {{9, 10.706930},
        {8, 18.922552},
        {12, 29.911418},
        {10, 37.337911},
        {13, 43.684221},
        {4, 50.556888},
        {7, 55.961708},
        {2, 61.369760},
        {11, 64.445187},
        {14, 67.994748},
        {5, 70.789692},
        {1, 72.721427},
        {3, 73.063592},
        {6, 73.066836}}},
      {"LS",
       true,
       true,
       {0.636105, 4.676064, 5.354381, 11.076127, 6.441692, 12.395895, 12.621174, 8.135596, 9.618742},
       {{7, 12.621174},
        {4, 26.610018},
        {6, 34.061616},
        {8, 39.282501},
        {2, 43.242066},
        {3, 46.881320},
        {9, 48.975393},
        {5, 49.427021},
        {1, 49.517527}}},
      {"ML",
       false,
       true,
       {3.316008, 6.094196, 5.705003, 3.131119, 4.285718, 3.074741, 10.710985, 5.254053, 3.861497, 6.729662,
        3.236337, 6.898419},
       {{7, 10.710985},
        {10, 19.080655},
        {6, 30.152091},
        {8, 37.756130},
        {11, 44.224425},
        {2, 50.964092},
        {5, 56.432957},
        {12, 59.105257},
        {9, 62.673143},
        {3, 64.782994},
        {1, 65.370457},
        {4, 65.374508}}},
      {"LS",
       false,
       true,
       {5.354381, 11.076127, 6.441692, 12.395895, 12.621174, 8.135596, 9.618742},
       {{5, 12.621174},
        {2, 26.610018},
        {4, 34.061616},
        {6, 39.282501},
        {1, 42.821077},
        {7, 44.363542},
        {3, 44.782777}}},
      {"ML",
       true,
       false,
       {0.628336, 4.667624, 3.668597, 6.004100, 5.200595, 3.120477, 4.332865, 3.012919, 9.643033, 4.814039,
        3.610604, 20.104342, 5.548697, 3.953727, 10.864073},
       {{12, 20.104342},
        {9, 28.392736},
        {5, 34.210448},
        {4, 38.847037},
        {10, 42.389341},
        {8, 46.130211},
        {7, 50.000183},
        {2, 53.944021},
        {11, 57.251260},
        {13, 60.528169},
        {3, 61.852490}}},
      {"LS",
       true,
       false,
       {0.636105, 4.676064, 3.000982, 5.769931, 12.107692, 7.047455, 12.856361, 19.699609, 10.264733,
        6.251672},
       {{8, 19.699609},
        {5, 35.379866},
        {7, 41.593003},
        {4, 45.824268},
        {2, 49.043597},
        {6, 52.120447},
        {10, 53.158444},
        {9, 53.471556},
        {3, 53.756353},
        {1, 53.775116}}},
  };
  write("hs9_miss7.dat", slurp("hs9_miss7.dat"));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : " covariances") +
                 (c.observed ? "" : ", expected"));
    const std::string job = pairwise_observed_job(c.method, c.means);
    write("x.zav", edit(c.observed ? job : edit(job, " SE=OBSERVED;", ""), "/TECHNICAL\n",
                        "/LMTEST\n SET=PEE;\n/TECHNICAL\n"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto out = lines("x.out");
    const int robust = find_line(out, "  ROBUST TEST ON ADDITIONAL CONSTRAINTS");
    ASSERT_GE(robust, 0);
    const auto at = static_cast<std::size_t>(robust);
    const auto univariate = lm_table(out, "           UNIVARIATE TEST STATISTICS:", at);
    ASSERT_EQ(univariate.size(), c.univariate.size());
    for (std::size_t j = 0; j < univariate.size(); ++j) {
      EXPECT_EQ(univariate[j].label, "CONSTR: " + std::to_string(j + 1));
      EXPECT_NEAR(univariate[j].chi, c.univariate[j], 1.5e-3) << j + 1;
    }
    const auto steps = lm_table(out, "  STEP  PARAMETER   CHI-SQUARE", at);
    ASSERT_GE(steps.size(), c.steps.size());
    for (std::size_t j = 0; j < c.steps.size(); ++j) {
      EXPECT_EQ(steps[j].label, "CONSTR: " + std::to_string(c.steps[j].first)) << j + 1;
      EXPECT_NEAR(steps[j].chi, c.steps[j].second, 1.5e-3) << j + 1;
    }
  }
}

// Two groups, hs9_miss7.dat and its cases 51 to 301, each its own Gamma
// (and equal intercepts): the sums of the groups' T and traces on 52 (the
// independence model's on 76; the covariance structure's on 48 and 72),
// each group's standard errors its own (pairwise_robust_reference.py
// observed [covariances], "two groups"; by ML the second group's robust
// standard errors after the first's).
TEST_F(CorrectedRun, TwoGroupsOfPairwisePresentDataTakeTheObservedInformation) {
  struct Case {
    const char* method;
    bool means;
    double T, scaled, adjusted, independence;  // independence 0: none formed
    std::vector<double> second_robust_se;      // empty: not checked
  };
  const Case cases[] = {
      {"ML",
       true,
       175.262243,
       157.243810,
       103.655747,
       1104.428479,
       {0.07229094, 0.13844354, 0.10812960, 0.18953236, 0.12784434, 0.11145952, 0.05853534, 0.07081460,
        0.05836262, 0.11542153, 0.16267090, 0.14022067, 0.08334013, 0.11938715, 0.07467273, 0.09819736,
        0.05767404, 0.09763693, 0.07042524, 0.06941351, 0.08090140, 0.06906515, 0.05767404, 0.06374447,
        0.07829688, 0.09681326, 0.05528814, 0.11551325, 0.05528814, 0.12599115}},
      {"GLS", true, 156.063248, 139.283263, 97.717831, 0.0, {}},
      {"LS", true, 199.978467, 162.649574, 125.785716, 1104.428479, {}},
      {"ML", false, 159.147276, 139.935674, 92.864988, 1041.380487, {0.07246422, 0.13586276, 0.10636553,
                                                                     0.18853570, 0.12763698, 0.11148033,
                                                                     0.05855253, 0.07082056, 0.05834121,
                                                                     0.11459965, 0.15339609, 0.13357603,
                                                                     0.11901989, 0.09795465, 0.09738516,
                                                                     0.06939952, 0.06912454, 0.06366908,
                                                                     0.09636314, 0.11008275, 0.11984307}},
      {"LS", false, 190.930838, 154.458865, 120.001970, 1041.380487, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.means ? " means" : " covariances"));
    write("x.zav", pairwise_two_groups(pairwise_observed_job(c.method, c.means),
                                       c.means ? "ANALYSIS=MOMENT;" : "ANALYSIS=COVARIANCE;"));
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    expect_printed_observed(lines("x.out"), c.T, c.scaled, c.adjusted, c.independence);
    if (c.second_robust_se.empty()) continue;
    std::vector<double> expected;
    for (const auto& one : kPairwiseObserved)
      if (one.method == std::string(c.method) && one.means == c.means) expected = one.robust_se;
    expected.insert(expected.end(), c.second_robust_se.begin(), c.second_robust_se.end());
    const auto se = robust_se_records();
    ASSERT_EQ(se.size(), expected.size());
    for (std::size_t k = 0; k < se.size(); ++k) EXPECT_NEAR(se[k], expected[k], 1e-5 * expected[k]) << k;
  }
}

}  // namespace
}  // namespace zav::testing
