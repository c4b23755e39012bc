// A MIXTURE= run of two groups as zavcalc reports it: the k-means
// partition of the cases starts the iterations, each pass fits every
// group's model to the cases weighted by their posteriors in it, the
// posteriors are renewed under the groups' model-implied distributions,
// and once L moves at most CONVCR the summary is printed and one more
// pass reports each group's estimates under the final posteriors.
//
// Every expected number comes from mixture_iterations_reference.py (plain
// python: its own k-means partition and EM over the same 40 cases,
// recorded in mixture_iterations_reference.out, the lines after
// "k-means partition"); the printed lines are those numbers in the
// summary's formats (G12.4, F7.3, G9.2), worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "overlapping_clouds.h"

namespace zav::testing {
namespace {

std::string cases_file() {
  const std::vector<double>& v = test::overlapping_clouds();
  std::string text;
  char line[64];
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    std::snprintf(line, sizeof line, "%.4f %.4f\n", v[i], v[i + 1]);
    text += line;
  }
  return text;
}

// The cases of the mixture start's fixture: 20 near (0, 0) and 20 near
// (100, 100); with `pin_first` a third value, 2 for case 1 and 0 for the
// others.
std::string far_clouds(bool pin_first) {
  std::string data;
  for (int i = 0; i < 40; ++i) {
    const double base = i < 20 ? 0.0 : 100.0;
    const int k = i % 20;
    data += std::to_string(base + (k % 5) - 2 + 0.1 * (k / 5)) + " " +
            std::to_string(base + ((3 * k) % 7) - 3 + (i < 20 ? 0.0 : 0.05 * k));
    data += pin_first ? (i == 0 ? " 2\n" : " 0\n") : "\n";
  }
  return data;
}

// One group: V1 and V2 with their intercepts, V2 on V1 (`regression`,
// the saturated model) or not (uncorrelated variables).
std::string group(const std::string& extra, bool regression, const std::string& method = "ML",
                  const std::string& print = "") {
  return "/TITLE\n mixture\n/SPECIFICATIONS\n DATA='mix.dat'; VARIABLES=2; CASES=40; METHOD=" + method +
         ";\n" + extra +
         "\n MATRIX=RAW; ANALYSIS=MOMENT;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V1 = *V999 + "
         "E1;\n" +
         (regression ? " V2 = *V999 + *V1 + E2;\n" : " V2 = *V999 + E2;\n") +
         "/VARIANCES\n E1 = *; E2 = *;\n" + print + "/END\n";
}

// The rows of an interface-file record.
std::vector<std::vector<double>> zvi_rows(const std::vector<std::string>& zvi, const std::string& name) {
  std::vector<std::vector<double>> rows;
  for (std::size_t i = 0; i + 1 < zvi.size(); ++i) {
    if (zvi[i] != ">" + name) continue;
    std::istringstream type(zvi[i + 1]);
    std::string d;
    int r = 0, c = 0;
    type >> d >> r >> c;
    for (int k = 0; k < r && i + 2 + k < zvi.size(); ++k) {
      std::istringstream in(zvi[i + 2 + k]);
      rows.emplace_back();
      for (double v; in >> v;) rows.back().push_back(v);
    }
    break;
  }
  return rows;
}

class MixtureRun : public Zavcalc {};

// The saturated model converges in 3 iterations (python: L -123.7358176,
// -123.7263826, -123.7259755; the fractions in effect 24/40 and 16/40,
// then .6020631, .6025147). AIC, BIC and the Schwarz index from the last
// L with k = 10 free parameters and N = 40: 267.45, 247.45 + 20 ln 40 =
// 321.23, 247.45 + 10 ln 40 = 284.34; the log-odds ln(.3974853/.6025147)
// = -0.41598. The posteriors are python's to 3 decimals (cases 4, 13, 25:
// .025632, .994067, .036391 in group 1).
TEST_F(MixtureRun, TheSummaryAndTheAdditionalPassFollowTheEm) {
  write("mix.dat", cases_file());
  const std::string print = "/PRINT\n ZVI; PR=YES;\n";
  const auto out = run_job(group(" GROUPS=2; MIXTURE=30;", true, "ML", print) + group("", true));
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int at = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    3 ITERATIONS.");
  ASSERT_GE(at, 1);
  const std::vector<std::string> summary = {" *** MIXTURE MODELING CONVERGED AFTER    3 ITERATIONS.",
                                            "",
                                            "                 FRACTIONS IN GROUPS",
                                            " ITER.  LOG LIKE.       1      2",
                                            "    1  -123.7       0.600  0.400",
                                            "    2  -123.7       0.602  0.398",
                                            "    3  -123.7       0.603  0.397",
                                            "",
                                            "        C# 1=   -0.4160",
                                            "",
                                            "",
                                            " INFORMATION INDEX VALUES FOR THE CHOSEN NUMBER OF GROUPS",
                                            "",
                                            "   AIC                               0.27E+03",
                                            "   BIC                               0.32E+03",
                                            "   SCHWARZ INDEX                     0.28E+03",
                                            "",
                                            "",
                                            " POSTERIOR PROBABILITIES BASED ON FINAL ESTIMATOR",
                                            "",
                                            " CASE  GROUP",
                                            "       1      2"};
  ASSERT_LE(at + summary.size(), out.size());
  for (std::size_t k = 0; k < summary.size(); ++k) EXPECT_EQ(out[at + k], summary[k]) << k;
  EXPECT_EQ(out[at - 1], "");
  const std::size_t first = at + summary.size();
  ASSERT_LE(first + 40, out.size());
  EXPECT_EQ(out[first + 3], "   4  0.026  0.974");
  EXPECT_EQ(out[first + 12], "  13  0.994  0.006");
  EXPECT_EQ(out[first + 24], "  25  0.036  0.964");
  EXPECT_EQ(out[first + 40], "");
  EXPECT_EQ(out[first + 41], " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");

  // The additional pass: each group's saturated model reproduces its
  // weighted moments (python: group 1 a1 -.3465536, var E1 .9666057,
  // b .5411387, a2 .0671265, var E2 .5647001; group 2 3.1987507, .5702194,
  // -.0665712, 2.9629925, .5801853).
  const std::vector<std::string> estimates = {
      " ITEM1   =V1  =   -.347*V999  + 1.000 E1", " ITEM2   =V2  =    .541*V1    +  .067*V999  + 1.000 E2",
      " E1  -ITEM1                .967*I",        " E2  -ITEM2                .565*I",
      " ITEM1   =V1  =   3.199*V999  + 1.000 E1", " ITEM2   =V2  =   -.067*V1    + 2.963*V999  + 1.000 E2",
      " E1  -ITEM1                .570*I",        " E2  -ITEM2                .580*I"};
  int from = static_cast<int>(first) + 41;
  for (const std::string& e : estimates) {
    from = find_prefix(out, e, from + 1);
    ASSERT_GT(from, 0) << e;
  }
  // The fractions in effect in each iteration, to the interface file's
  // seven digits.
  const auto f = zvi_rows(lines("x.zvi"), "FRACTIONS IN GROUPS");
  const std::vector<std::vector<double>> want = {{0.6, 0.6020631011, 0.6025146668},
                                                 {0.4, 0.3979368989, 0.3974853332}};
  ASSERT_EQ(f.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    ASSERT_EQ(f[j].size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[j][i], want[j][i], 1e-7) << j << i;
  }
}

// Uncorrelated variables: 2 iterations; the additional pass's estimates
// are each group's weighted moments (python: weights 23.9872, 16.0128),
// the intercepts' standard errors sqrt(var/(n_g - 1)) with n_g the
// rounded weight totals 24 and 16 (.2019, .1959). The groups' pooled
// goodness of fit is not printed: the groups are fitted to posterior-
// weighted moments, so their chi-square (8.944 on 2 here) tests nothing
// of the mixture, whose fit the summary's criteria give.
TEST_F(MixtureRun, UncorrelatedVariablesGiveTheirWeightedEstimates) {
  write("mix.dat", cases_file());
  const auto out = run_job(group(" GROUPS=2; MIXTURE=30;", false) + group("", false));
  EXPECT_GE(find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS."), 1);
  EXPECT_GE(find_line(out, "    2  -128.5       0.600  0.400"), 1);
  const int extra = find_line(out, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
  ASSERT_GE(extra, 1);
  const int e1 = find_prefix(out, " ITEM1   =V1  =   -.359*V999  + 1.000 E1", extra);
  ASSERT_GT(e1, extra);
  EXPECT_EQ(out[e1 + 1].substr(0, 23), "                   .202");
  const int e2 = find_prefix(out, " ITEM2   =V2  =   2.745*V999  + 1.000 E2", e1);
  ASSERT_GT(e2, e1);
  EXPECT_GE(find_prefix(out, " E1  -ITEM1                .575*I", e2), e2);
  EXPECT_GE(find_prefix(out, " E2  -ITEM2                .587*I", e2), e2);
  EXPECT_GE(find_prefix(out, "  STATISTICS FOR MULTIPLE POPULATION ANALYSIS", e2), e2);
  EXPECT_EQ(find_prefix(out, "  GOODNESS OF FIT SUMMARY", extra), -1);
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE =", extra), -1);
}

// Fewer iterations than the EM needs: the banner says so, and the
// additional pass follows all the same.
TEST_F(MixtureRun, TheLoopEndsAtMixtureCount) {
  write("mix.dat", cases_file());
  const auto out = run_job(group(" GROUPS=2; MIXTURE=2;", true) + group("", true));
  EXPECT_GE(find_line(out, " *** MIXTURE MODELING FAILED TO CONVERGE IN    2 ITERATIONS."), 1);
  EXPECT_EQ(find_line(out, "    3  -123.7       0.603  0.397"), -1);
  EXPECT_GE(find_line(out, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION"), 1);
}

// WTEST COMPARE=YES in a MIXTURE= run: the model without both groups'
// V2,V1 path is estimated again by the whole mixture estimation from the
// same k-means partition, and the statistic compares the mixtures, the
// difference of the two runs' -2 log L (python: the saturated model ends
// at L = -123.7259755419 after 3 iterations, the model without the path
// at -128.4714881336 after 2, so 9.491025 on 2 degrees of freedom, upper
// tail exp(-x / 2) = .0086906). The second run is the reduced job run on
// its own: the same summary, the same estimates in its additional pass.
TEST_F(MixtureRun, WaldComparisonEstimatesTheMixtureAgain) {
  write("mix.dat", cases_file());
  std::string second = group("", true);
  second.insert(second.find("/END"), "/WTEST\n APRIORI=(1,V2,V1),(2,V2,V1); COMPARE=YES;\n");
  const auto out = run_job(group(" GROUPS=2; MIXTURE=30;", true) + second);
  EXPECT_EQ(find_prefix(out, " *** NOTE *** THE WALD COMPARISON"), -1);
  const int first = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    3 ITERATIONS.");
  ASSERT_GT(first, 0);
  const int again = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS.", first + 1);
  ASSERT_GT(again, first);
  // One comparison, after the second run's summary.
  const int compare = find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =");
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =", compare + 1), -1);
  ASSERT_GT(compare, again);
  const std::string& line = out[static_cast<std::size_t>(compare)];
  EXPECT_NEAR(std::stod(line.substr(34, 12)), 9.491025, 1e-3);
  EXPECT_EQ(line.substr(46), " BASED ON     2 DEGREES OF FREEDOM");
  const std::string& probability = out[static_cast<std::size_t>(compare + 1)];
  EXPECT_NEAR(std::stod(probability.substr(probability.rfind(' '))), 0.0086906, 1e-5);

  const auto alone = run_job(group(" GROUPS=2; MIXTURE=30;", false) + group("", false));
  const int own = find_line(alone, " *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS.");
  ASSERT_GT(own, 0);
  // The summary, to its Schwarz index.
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(out[static_cast<std::size_t>(again + k)], alone[static_cast<std::size_t>(own + k)]) << k;
  const std::string banner = " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION";
  const int extra = find_line(out, banner, compare), extra_alone = find_line(alone, banner);
  ASSERT_GT(extra, compare);
  ASSERT_GT(extra_alone, own);
  for (const char* e : {" ITEM1   =V1  =   -.359*V999  + 1.000 E1", " E1  -ITEM1                .575*I",
                        " E2  -ITEM2                .587*I"}) {
    EXPECT_GT(find_prefix(out, e, extra), extra) << e;
    EXPECT_GT(find_prefix(alone, e, extra_alone), extra_alone) << e;
  }
}

// MIXTURE= of one group (K = 1): every posterior is 1, so each pass fits
// the model to all 40 cases and L is their normal log-likelihood under the
// model's moments; the second pass repeats the first and the iterations
// converge there. Closed forms of the saturated model (S the moments of
// divisor N = 40): L = -N/2 (p ln 2 pi + ln |S| + p) = -134.6633, AIC
// -2L + 2k = 279.33, BIC -2L + 2k ln N = 306.22, Schwarz -2L + k ln N =
// 287.77 (k = 5), the estimates the moments' regression (a1 1.0623, b
// .71671, a2 .25891, var E1 3.8190, var E2 .75383). Without the V2,V1
// path (COMPARE=YES) L is -N/2 (p ln 2 pi + ln s11 s22 + p), so the
// comparison is -N ln(1 - r^2) = 51.263 on 1 degree of freedom
// (mixture_one_group_reference.py).
TEST_F(MixtureRun, OneGroupIsTheNormalModelItself) {
  write("mix.dat", cases_file());
  std::string job = group(" MIXTURE=30;", true);
  job.insert(job.find("/END"), "/WTEST\n APRIORI=(V2,V1); COMPARE=YES;\n");
  const auto out = run_job(job);
  EXPECT_EQ(find_prefix(out, " *** NOTE ***"), -1);
  const int at = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS.");
  ASSERT_GT(at, 0);
  const std::vector<std::string> summary = {" *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS.",
                                            "",
                                            "                 FRACTIONS IN GROUPS",
                                            " ITER.  LOG LIKE.       1",
                                            "    1  -134.7       1.000",
                                            "    2  -134.7       1.000",
                                            "",
                                            "    ",
                                            "",
                                            "",
                                            " INFORMATION INDEX VALUES FOR THE CHOSEN NUMBER OF GROUPS",
                                            "",
                                            "   AIC                               0.28E+03",
                                            "   BIC                               0.31E+03",
                                            "   SCHWARZ INDEX                     0.29E+03"};
  ASSERT_LE(at + summary.size(), out.size());
  for (std::size_t k = 0; k < summary.size(); ++k) EXPECT_EQ(out[at + k], summary[k]) << k;
  const std::string banner = " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION";
  const int extra = find_line(out, banner, at);
  ASSERT_GT(extra, at);
  for (const char* e :
       {" ITEM1   =V1  =   1.062*V999  + 1.000 E1", " ITEM2   =V2  =    .717*V1    +  .259*V999  + 1.000 E2",
        " E1  -ITEM1               3.819*I", " E2  -ITEM2                .754*I"})
    EXPECT_GT(find_prefix(out, e, extra), extra) << e;
  // The reduced model's iterations, then the comparison.
  const int again = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    2 ITERATIONS.", extra);
  ASSERT_GT(again, extra);
  EXPECT_EQ(out[static_cast<std::size_t>(again + 4)], "    1  -160.3       1.000");
  const int compare = find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =", again);
  ASSERT_GT(compare, again);
  const std::string& line = out[static_cast<std::size_t>(compare)];
  EXPECT_NEAR(std::stod(line.substr(34, 12)), 51.26315, 1e-3);
  EXPECT_EQ(line.substr(46), " BASED ON     1 DEGREES OF FREEDOM");
  EXPECT_GT(find_prefix(out, " E1  -ITEM1               3.819*I", compare), compare);
  // Only the mixtures are compared, not the additional pass's chi-squares.
  EXPECT_EQ(find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =", compare + 1), -1);
}

// The lines of `out` from `from` to `to` (exclusive) that begin with
// `prefix`.
int count_prefix(const std::vector<std::string>& out, const std::string& prefix, int from, int to) {
  int n = 0;
  for (int i = std::max(from, 0); i < to && i < static_cast<int>(out.size()); ++i)
    if (out[i].rfind(prefix, 0) == 0) ++n;
  return n;
}

// While the iterations run the listing is off: a pass that goes on to the
// next iteration prints only its groups' condition codes (two groups, two
// blocks), the pass that converges or is the last allowed ends before its
// report, and the memory requirement is shown in the first iteration
// only. The saturated run takes 3 iterations (2 reported), MIXTURE=2 stops
// at its second (1 reported); the additional pass reports both groups.
TEST_F(MixtureRun, TheIterationsPrintOnlyTheirConditionCodes) {
  write("mix.dat", cases_file());
  struct Case {
    int count, reported;
  };
  const std::string stage = "  3RD STAGE OF COMPUTATION REQUIRED",
                    order = "  PARAMETER ESTIMATES APPEAR IN ORDER,";
  for (const Case c : {Case{30, 2}, Case{2, 1}}) {
    const std::string count = std::to_string(c.count);
    const auto out = run_job(group(" GROUPS=2; MIXTURE=" + count + ";", true) + group("", true));
    const int summary = find_prefix(out, " *** MIXTURE MODELING");
    const int extra = find_line(out, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
    ASSERT_GT(summary, 0) << count;
    ASSERT_GT(extra, summary) << count;
    const int size = static_cast<int>(out.size());
    EXPECT_EQ(count_prefix(out, stage, 0, summary), 1) << count;
    EXPECT_EQ(count_prefix(out, order, 0, summary), 2 * c.reported) << count;
    EXPECT_EQ(count_prefix(out, stage, extra, size), 0) << count;
    EXPECT_EQ(count_prefix(out, order, extra, size), 2) << count;
  }
}

// METHOD=UNSTRUCTURED MIXTURE=50: fifty samples, each group's moments
// over the cases the sample assigns to it, a new assignment drawn from the
// posteriors. The first sample's groups are the k-means partition's, whose
// normalised kurtosis python gives (0.1145112581, -0.8330282019); the
// three probability tables are N x 2 with every row summing to 1, the
// empirical one in steps of 1/50.
TEST_F(MixtureRun, TheUnstructuredSamplerReportsItsSamples) {
  write("mix.dat", cases_file());
  const std::string print = "/PRINT\n ZVI;\n";
  const auto out =
      run_job(group(" GROUPS=2; MIXTURE=50;", true, "UNSTRUCTURED", print) + group("", true, "UNSTRUCTURED"));
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int at = find_line(out, " RESULTS OF   50 MIXTURE SAMPLES");
  ASSERT_GE(at, 2);
  EXPECT_EQ(out[at - 1], "");
  EXPECT_EQ(out[at + 3], " SAMPLE  SHIFTS      1      2");
  EXPECT_GE(find_line(out, " EMPIRICAL ASSIGNMENT PROBABILITIES BASED ON    50 IPP SAMPLES", at), at);
  EXPECT_GE(find_line(out, " AVERAGE ASSIGNMENT PROBABILITIES BASED ON    50 IPP SAMPLES", at), at);
  // No model is estimated.
  EXPECT_EQ(find_prefix(out, " ITEM1   =V1  ="), -1);
  const auto zvi = lines("x.zvi");
  const auto k = zvi_rows(zvi, "NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(k.size(), 2u);
  ASSERT_EQ(k[0].size(), 50u);
  EXPECT_NEAR(k[0][0], 0.1145112581, 1e-6);
  EXPECT_NEAR(k[1][0], -0.8330282019, 1e-6);
  for (const char* name : {"POSTERIOR PROBABILITIES", "EMPIRICAL ASSIGNMENT PROBABILITIES",
                           "AVERAGE ASSIGNMENT PROBABILITIES"}) {
    const auto rows = zvi_rows(zvi, name);
    ASSERT_EQ(rows.size(), 40u) << name;
    for (const auto& r : rows) {
      ASSERT_EQ(r.size(), 2u) << name;
      EXPECT_NEAR(r[0] + r[1], 1.0, 1e-6) << name;
      if (std::string(name).rfind("EMPIRICAL", 0) == 0) {
        EXPECT_NEAR(r[0] * 50, std::round(r[0] * 50), 1e-4);
      }
    }
  }
}

// The sampler of one group draws every case into it in every sample: no
// shifts, the fraction 1, every probability of the three tables 1, and the
// group's kurtosis that of all 40 cases in each sample (python,
// mixture_iterations_reference.py: -1.6696470725).
TEST_F(MixtureRun, TheSamplerOfOneGroupDrawsEveryCaseIntoIt) {
  write("mix.dat", cases_file());
  const auto out = run_job(group(" MIXTURE=5;", true, "UNSTRUCTURED", "/PRINT\n ZVI;\n"));
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int at = find_line(out, " RESULTS OF    5 MIXTURE SAMPLES");
  ASSERT_GE(at, 1);
  EXPECT_EQ(out[at + 3], " SAMPLE  SHIFTS      1");
  for (int s = 1; s <= 5; ++s) EXPECT_EQ(out[at + 3 + s], "    " + std::to_string(s) + "        0   1.000");
  const auto zvi = lines("x.zvi");
  const auto k = zvi_rows(zvi, "NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(k.size(), 1u);
  ASSERT_EQ(k[0].size(), 5u);
  for (double v : k[0]) EXPECT_NEAR(v, -1.6696470725, 1e-6);
  for (const char* name : {"POSTERIOR PROBABILITIES", "EMPIRICAL ASSIGNMENT PROBABILITIES",
                           "AVERAGE ASSIGNMENT PROBABILITIES"}) {
    const auto rows = zvi_rows(zvi, name);
    ASSERT_EQ(rows.size(), 40u) << name;
    for (const auto& r : rows) EXPECT_EQ(r, std::vector<double>{1.0}) << name;
  }
}

// Two clouds 100 apart: every sample keeps the k-means partition (no
// shifts, fractions .5), each cloud's kurtosis in every sample (python
// as above on the fixture of the mixture start: -1.340411, -1.339555).
TEST_F(MixtureRun, FarCloudsKeepTheirPartitionInEverySample) {
  write("mix.dat", far_clouds(false));
  const auto out = run_job(group(" GROUPS=2; MIXTURE=5;", true, "UNSTRUCTURED", "/PRINT\n ZVI;\n") +
                           group("", true, "UNSTRUCTURED"));
  const int at = find_line(out, " RESULTS OF    5 MIXTURE SAMPLES");
  ASSERT_GE(at, 1);
  for (int s = 1; s <= 5; ++s)
    EXPECT_EQ(out[at + 3 + s], "    " + std::to_string(s) + "        0   0.500  0.500");
  const auto k = zvi_rows(lines("x.zvi"), "NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(k.size(), 2u);
  ASSERT_EQ(k[0].size(), 5u);
  for (int s = 0; s < 5; ++s) {
    EXPECT_NEAR(k[0][s], -1.340411434, 1e-6);
    EXPECT_NEAR(k[1][s], -1.339555462, 1e-6);
  }
  const auto e = zvi_rows(lines("x.zvi"), "EMPIRICAL ASSIGNMENT PROBABILITIES");
  ASSERT_EQ(e.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(e[i][0], i < 20 ? 1.0 : 0.0) << i;
}

// A cluster variable V3 pins cases 1, 2 and 3 (which the k-means
// partition puts in group 1) to group 2: the partition with the pins
// (python, the same rules: a pinned case is a candidate of its own
// cluster only, and stays in it when its cluster is split) has 20 cases
// in each group, from which the saturated run takes 8 iterations (L
// -129.7796750 ... -123.7259870; the fractions in effect .5, .5206557,
// .5429777, .5654865, .5855558, .5984022, .6018587, .6024789). In a
// likelihood-mode run the known groups pin no posterior. V3 is the data
// file's third value or the one value of a second data file (XD=, XV=1),
// which joins the data record after the file's two; without the pins the
// run takes 3 iterations from fractions .6 and .4 (the reference's
// k-means partition).
TEST_F(MixtureRun, KnownGroupsPinTheirCasesInThePartition) {
  std::string data, pins;
  const std::string plain = cases_file();
  std::size_t from = 0;
  for (int i = 0; i < 40; ++i) {
    const std::size_t end = plain.find('\n', from);
    data += plain.substr(from, end - from) + (i < 3 ? " 2\n" : " 0\n");
    pins += i < 3 ? "2\n" : "0\n";
    from = end + 1;
  }
  for (const bool second_file : {false, true}) {
    write("mix.dat", second_file ? plain : data);
    write("pins.dat", pins);
    std::string first = group(second_file ? " GROUPS=2; MIXTURE=30; CLUSTER=V3; XD='pins.dat'; XV=1;"
                                          : " GROUPS=2; MIXTURE=30; CLUSTER=V3;",
                              true, "ML", "/PRINT\n ZVI;\n"),
                second = group("", true);
    if (!second_file)
      for (std::string* g : {&first, &second}) g->replace(g->find("VARIABLES=2"), 11, "VARIABLES=3");
    const auto out = run_job(first + second);
    EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1)
        << second_file;
    EXPECT_GE(find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    8 ITERATIONS."), 1) << second_file;
    EXPECT_GE(find_line(out, "    1  -129.8       0.500  0.500"), 1) << second_file;
    EXPECT_GE(find_line(out, "    8  -123.7       0.602  0.398"), 1) << second_file;
    const auto f = zvi_rows(lines("x.zvi"), "FRACTIONS IN GROUPS");
    const double want[] = {0.5,          0.5206557412, 0.5429777441, 0.5654864782,
                           0.5855558339, 0.5984022222, 0.6018587,    0.6024789};
    ASSERT_EQ(f.size(), 2u) << second_file;
    ASSERT_EQ(f[0].size(), 8u) << second_file;
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(f[0][i], want[i], 1e-6) << i;
      EXPECT_NEAR(f[1][i], 1 - want[i], 1e-6) << i;
    }
  }
}

// The far clouds with case 1 (of the cloud near 0) pinned to group 2:
// it is in group 2 in every sample (its empirical probabilities 0 and 1)
// and the groups' kurtosis is that of cases 2-20 and of case 1 with the
// upper cloud (python: -1.3474376, 7.7886946).
TEST_F(MixtureRun, APinnedCaseKeepsItsGroupInEverySample) {
  write("mix.dat", far_clouds(true));
  std::string first = group(" GROUPS=2; MIXTURE=5; CLUSTER=V3;", true, "UNSTRUCTURED", "/PRINT\n ZVI;\n"),
              second = group("", true, "UNSTRUCTURED");
  for (std::string* g : {&first, &second}) g->replace(g->find("VARIABLES=2"), 11, "VARIABLES=3");
  const auto out = run_job(first + second);
  const int at = find_line(out, " RESULTS OF    5 MIXTURE SAMPLES");
  ASSERT_GE(at, 1);
  for (int s = 1; s <= 5; ++s)
    EXPECT_EQ(out[at + 3 + s], "    " + std::to_string(s) + "        0   0.475  0.525");
  const auto e = zvi_rows(lines("x.zvi"), "EMPIRICAL ASSIGNMENT PROBABILITIES");
  ASSERT_EQ(e.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(e[i][0], i >= 1 && i < 20 ? 1.0 : 0.0) << i;
  const auto k = zvi_rows(lines("x.zvi"), "NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(k.size(), 2u);
  EXPECT_NEAR(k[0][4], -1.3474376, 1e-6);
  EXPECT_NEAR(k[1][4], 7.7886946, 1e-6);
}

// The /SAVE file of a MIXTURE= run is written by the first group's report
// of the additional pass: every case, as read, with its final posteriors
// in the groups (POST1, POST2). The posteriors are python's of the
// saturated run from the k-means partition ("group 1 final posteriors",
// to 10 decimals; group 2's are their complements, as the floor of 1e-4
// moves mass within a case); DECIMAL=8 keeps 9 digits. Group 2's own
// /SAVE file is not written.
TEST_F(MixtureRun, TheSaveFileHoldsTheCasesAndTheirFinalPosteriors) {
  const double post1[40] = {
      1.0000000000, 1.0000000000, 1.0000000000, 0.0256321611, 0.0004178052, 1.0000000000, 1.0000000000,
      1.0000000000, 0.0004686728, 0.0001303514, 1.0000000000, 1.0000000000, 0.9940670374, 0.0001387532,
      0.0021239243, 1.0000000000, 1.0000000000, 1.0000000000, 0.0006151821, 0.0129497998, 1.0000000000,
      1.0000000000, 1.0000000000, 0.0000000000, 0.0363914946, 1.0000000000, 0.9989231579, 1.0000000000,
      0.0000000000, 0.0001387587, 1.0000000000, 1.0000000000, 1.0000000000, 0.0001323045, 0.0301333171,
      0.9998931476, 1.0000000000, 1.0000000000, 0.0011094385, 0.0013867601};
  const std::vector<double>& v = test::overlapping_clouds();
  struct Route {
    const char* name;
    std::string options, content, labels;
    bool cases, posteriors;
  };
  const Route routes[] = {
      {"cases and posteriors", "PR=YES;", " CONTENT = RAW DATA, INCLUDING POSTPROB",
       "ITEM1 ITEM2 POST1 POST2", true, true},
      {"posteriors alone", "CONTENT=NO; PR=YES;", " CONTENT = POSTPROB", "POST1 POST2", false, true},
      {"cases alone", "CONTENT=RAW;", " CONTENT = RAW DATA", "ITEM1 ITEM2", true, false}};
  write("mix.dat", cases_file());
  for (const Route& r : routes) {
    const std::string save = "/SAVE\n FILE='s.dat'; TYPE=TEXT; DECIMAL=8; " + r.options + "\n";
    const auto out = run_job(group(" GROUPS=2; MIXTURE=30;", true, "ML", save) +
                             group("", true, "ML", "/SAVE\n FILE='t.dat'; TYPE=TEXT; " + r.options + "\n"));
    EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1) << r.name;
    const int extra = find_line(out, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
    const int banner = find_line(out, " A SAVE FILE IS BEING WRITTEN ON FILE ");
    ASSERT_GT(extra, 0) << r.name;
    EXPECT_GT(banner, extra) << r.name;
    EXPECT_EQ(find_line(out, " A SAVE FILE IS BEING WRITTEN ON FILE ", banner + 1), -1) << r.name;
    EXPECT_GE(find_line(out, r.content, banner), banner) << r.name;
    const int columns = (r.cases ? 2 : 0) + (r.posteriors ? 2 : 0);
    EXPECT_GE(find_line(out, " THERE ARE     " + std::to_string(columns) + " VARIABLES ON THE FILE.", banner),
              banner)
        << r.name;
    const auto file = lines("s.dat");
    ASSERT_EQ(file.size(), 41u) << r.name;
    EXPECT_EQ(file[0], r.labels) << r.name;
    for (int i = 0; i < 40; ++i) {
      std::istringstream in(file[static_cast<std::size_t>(i) + 1]);
      std::vector<double> row;
      for (double x; in >> x;) row.push_back(x);
      ASSERT_EQ(row.size(), static_cast<std::size_t>(columns)) << r.name << i;
      int k = 0;
      if (r.cases) {
        EXPECT_NEAR(row[0], v[2 * i], 1e-8) << r.name << i;
        EXPECT_NEAR(row[1], v[2 * i + 1], 1e-8) << r.name << i;
        k = 2;
      }
      if (r.posteriors) {
        EXPECT_NEAR(row[k], post1[i], 1e-8) << r.name << i;
        EXPECT_NEAR(row[k + 1], 1.0 - post1[i], 1e-8) << r.name << i;
      }
    }
    EXPECT_TRUE(read("t.dat").empty()) << r.name;
  }
}

// CONTENT=MATRICES of a MIXTURE= run: group 1's moments under its final
// posteriors (python, the additional pass, divisor the weight total:
// means -.3465536244, -.1204070302; covariances .9666057141, .5230677427,
// .8477522784); as text the covariance rows, as a data sheet (176-byte
// header, two 9-byte names, the 8-byte marker, 48-byte variable records)
// each column the correlations, the standard deviation and the mean.
TEST_F(MixtureRun, TheSavedMatricesAreTheFirstGroupsWeightedMoments) {
  write("mix.dat", cases_file());
  const double s11 = 0.9666057141, s21 = 0.5230677427, s22 = 0.8477522784;
  const double m1 = -0.3465536244, m2 = -0.1204070302;
  auto job = [&](const std::string& options) {
    return run_job(group(" GROUPS=2; MIXTURE=30;", true, "ML", "/SAVE\n FILE='m.dat'; " + options + "\n") +
                   group("", true));
  };
  const auto out = job("TYPE=TEXT; CONTENT=MATRICES; DECIMAL=8;");
  EXPECT_GE(find_line(out, " CONTENT = MATRICES"), 1);
  const auto text = lines("m.dat");
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0], "ITEM1 ITEM2");
  const double want[2][2] = {{s11, s21}, {s21, s22}};
  for (int i = 0; i < 2; ++i) {
    std::istringstream in(text[static_cast<std::size_t>(i) + 1]);
    double a = 0, b = 0;
    in >> a >> b;
    EXPECT_NEAR(a, want[i][0], 1e-8) << i;
    EXPECT_NEAR(b, want[i][1], 1e-8) << i;
  }
  job("CONTENT=MATRICES;");
  const std::string b = read("m.dat");
  ASSERT_EQ(b.size(), 176u + 18 + 8 + 2 * (48 + 32));
  auto f64 = [&b](std::size_t at) {
    double x = 0;
    std::memcpy(&x, b.data() + at, 8);
    return x;
  };
  const double r = s21 / std::sqrt(s11 * s22);
  const double col[2][4] = {{1.0, r, std::sqrt(s11), m1}, {r, 1.0, std::sqrt(s22), m2}};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(f64(202 + 80 * static_cast<std::size_t>(c) + 48 + 8 * static_cast<std::size_t>(k)),
                  col[c][k], 1e-9)
          << c << k;
}

// The number before `tag` on `line`, with the sign written before it
// (" - 1.569*V999" is -1.569).
double number_before(const std::string& line, const std::string& tag) {
  const std::size_t end = line.find(tag);
  if (end == std::string::npos) return std::nan("");
  std::size_t from = line.find_last_of(' ', end);
  const double v = std::stod(line.substr(from + 1, end - from - 1));
  const std::size_t sign = line.find_last_not_of(' ', from);
  return sign != std::string::npos && line[sign] == '-' ? -v : v;
}

// MIXTURE= by each normal-theory method: every pass fits the groups'
// models by the run's method to the posterior-weighted moments, and the
// posteriors are renewed under the fitted moments. The model V2 = a2 +
// 1 V1 + E2 (the loading fixed at 1) is fitted differently by ML, LS and
// GLS; python ("fixed loading by", each fit a closed form of the weighted
// moments) gives the number of iterations, the fractions in effect in
// each (group 1's first three and last, to the interface file's seven
// digits) and the additional pass's estimates (a1, a2, var E1, var E2 of
// each group, to the three decimals printed).
TEST_F(MixtureRun, EveryNormalTheoryMethodFitsThePasses) {
  struct Method {
    const char* name;
    int iterations;
    double first[3], last;
    double estimates[2][4];
  };
  const Method methods[] = {{"ML",
                             26,
                             {0.6, 0.6038873564, 0.6044997145},
                             0.4803785229,
                             {{-0.683, 0.508, 0.600, 0.486}, {2.672, -0.550, 1.386, 1.053}}},
                            {"LS",
                             19,
                             {0.6, 0.6394836710, 0.6728705198},
                             0.8253621897,
                             {{0.486, 0.281, 2.516, 0.336}, {3.786, -1.569, 0.216, 0.117}}},
                            {"GLS",
                             16,
                             {0.6, 0.6364433853, 0.6672174098},
                             0.8215344859,
                             {{0.474, 0.283, 2.497, 0.612}, {3.774, -1.541, 0.206, 0.177}}}};
  write("mix.dat", cases_file());
  for (const Method& m : methods) {
    std::string first = group(" GROUPS=2; MIXTURE=30;", true, m.name, "/PRINT\n ZVI;\n"),
                second = group("", true, m.name);
    for (std::string* g : {&first, &second}) g->replace(g->find("*V1 + E2"), 8, "1V1 + E2");
    const auto out = run_job(first + second);
    EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1) << m.name;
    char banner[80];
    std::snprintf(banner, sizeof banner, " *** MIXTURE MODELING CONVERGED AFTER%5d ITERATIONS.",
                  m.iterations);
    EXPECT_GE(find_line(out, banner), 1) << m.name;
    const auto f = zvi_rows(lines("x.zvi"), "FRACTIONS IN GROUPS");
    ASSERT_EQ(f.size(), 2u) << m.name;
    ASSERT_EQ(f[0].size(), static_cast<std::size_t>(m.iterations)) << m.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[0][i], m.first[i], 1e-6) << m.name << i;
    EXPECT_NEAR(f[0].back(), m.last, 1e-6) << m.name;
    int at = find_line(out, " *** THE FOLLOWING RESULTS ARE BASED ON ONE ADDITIONAL ITERATION");
    ASSERT_GT(at, 0) << m.name;
    for (int g = 0; g < 2; ++g) {
      // Each group's estimates follow its table's heading (its
      // standardized solution comes after them).
      at = find_line(out, "  MEASUREMENT EQUATIONS WITH STANDARD ERRORS AND TEST STATISTICS", at + 1);
      ASSERT_GT(at, 0) << m.name << g;
      at = find_prefix(out, " ITEM1   =V1  =", at);
      ASSERT_GT(at, 0) << m.name << g;
      const int v2 = find_prefix(out, " ITEM2   =V2  =", at), e1 = find_prefix(out, " E1  -ITEM1", at),
                e2 = find_prefix(out, " E2  -ITEM2", at);
      ASSERT_GT(v2, 0);
      ASSERT_GT(e1, 0);
      ASSERT_GT(e2, 0);
      const double got[4] = {number_before(out[at], "*V999"), number_before(out[v2], "*V999"),
                             number_before(out[e1], "*I"), number_before(out[e2], "*I")};
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], m.estimates[g][k], 5.1e-4) << m.name << g << k;
      at = e2;
    }
  }
}

// A MIXTURE= run with a /SIMULATION section classifies every
// replication's cases: group 1 (24 cases, V1 = E1, V2 = .5 V1 + E2) and
// group 2 (16 cases, V1 = 2 + E1 with the mean fixed, V2 = a + b V1 + E2)
// generate them, each pass fits each group to the cases assigned to it,
// and the stop rules judge the pass's own criterion, minus the mixture's
// log-likelihood under its components. Every number is that of
// mixture_classification_reference.py (its own generator, data, k-means
// partition, swap, classification draws and stop rules; recorded in
// mixture_classification_reference.out). Replication 1: L -132.0570731774
// on the partition; the swapped labels fit worse (-145.3910625116), so
// the second swap takes them back (40 shifts each time) and the third
// pass is the first again; then -131.5549183743 and -130.7568935053, with
// no shift. Replication 2 (its first group reseeded from 328651880, the
// generator's word after replication 1's draws) converges at its fifth
// pass, whose criterion is within 0.001 of the fourth's. The fractions in
// effect are the partition's 23/40, then those REASIGN returned; the
// kurtosis is each group's over its cases. The last pass of each
// replication writes its /OUTPUT records, whose replication summary gives
// the means and standard deviations of the groups' ML estimates on their
// final cases (closed forms; the job's tight convergence criterion brings
// the fits to them).
TEST_F(MixtureRun, SimulatedReplicationsClassifyTheirCases) {
  std::string job;
  {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/cases/simulated_mixture.zav");
    std::stringstream text;
    text << in.rdbuf();
    job = text.str();
  }
  ASSERT_FALSE(job.empty());
  const auto out = run_job(job);
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int first = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    5 ITERATIONS.");
  ASSERT_GE(first, 1);
  const char* const lines1[] = {
      " ITER.   FUNC.   SHIFTS       1      2",    "    1  -132.1           40   0.575  0.425",
      "    2  -145.4           40   0.575  0.425", "    3  -132.1            3   0.425  0.575",
      "    4  -131.6            2   0.575  0.425", "    5  -130.8            0   0.550  0.450"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[first + 3 + i], lines1[i]);
  const int reseed =
      find_line(out, "  SIMULATION PROCEED IN REPLICATION     2, SEED IS   328651880.00", first);
  ASSERT_GT(reseed, first);
  const int second = find_line(out, " *** MIXTURE MODELING CONVERGED AFTER    5 ITERATIONS.", reseed);
  ASSERT_GT(second, reseed);
  EXPECT_EQ(out[second + 4], "    1  -128.9           40   0.475  0.525");
  EXPECT_EQ(out[second + 8], "    5  -128.5            1   0.475  0.525");
  const auto zvi = lines("x.zvi");
  const auto f = zvi_rows(zvi, "FRACTIONS IN GROUPS");
  const double shares[5] = {0.575, 0.575, 0.425, 0.575, 0.55};
  const double k1[5] = {-0.7099808217, -0.3422509077, -0.7099808217, -0.7878072220, -0.8855654920};
  const double k2[5] = {-0.3422509077, -0.7099808217, -0.3422509077, -1.0377042851, -0.6249303135};
  const auto k = zvi_rows(zvi, "NORMALIZED KURTOSIS IN GROUPS");
  ASSERT_EQ(f.size(), 2u);
  ASSERT_EQ(k.size(), 2u);
  ASSERT_EQ(f[0].size(), 5u);
  ASSERT_EQ(k[0].size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(f[0][i], shares[i], 1e-6) << i;
    EXPECT_NEAR(f[1][i], 1 - shares[i], 1e-6) << i;
    EXPECT_NEAR(k[0][i], k1[i], 1e-6) << i;
    EXPECT_NEAR(k[1][i], k2[i], 1e-6) << i;
  }
  // Python: group 1 means 1.028201 .937192 .090399 .036585 .112189, sd
  // .258521 .270026 .292391 .280202 .554872; group 2 means .953984 .514346
  // 1.329216 .324634, sd .040917 .244699 .818067 .506022.
  const int g1 = find_line(out, " PARAMETER ESTIMATES FOR GROUP  1", second);
  ASSERT_GT(g1, second);
  EXPECT_EQ(out[g1 + 2], "   PARAMETER         E1,E1      E2,E2      V1,V999    V2,V999    V2,V1  ");
  EXPECT_EQ(out[g1 + 3], "   MEAN               1.0282     0.9372     0.0904     0.0366     0.1122");
  EXPECT_EQ(out[g1 + 4], "   STANDARD DEV.      0.2585     0.2700     0.2924     0.2802     0.5549");
  const int g2 = find_line(out, " PARAMETER ESTIMATES FOR GROUP  2", g1);
  ASSERT_GT(g2, g1);
  EXPECT_EQ(out[g2 + 2], "   PARAMETER         E1,E1      E2,E2      V2,V999    V2,V1  ");
  EXPECT_EQ(out[g2 + 3], "   MEAN               0.9540     0.5143     1.3292     0.3246");
  EXPECT_EQ(out[g2 + 4], "   STANDARD DEV.      0.0409     0.2447     0.8181     0.5060");
}

// The regularised GLS, whose weight matrix is formed from the unweighted
// cases, keeps the note, as do the elliptical and distribution-free
// methods, whose kurtosis and fourth-order moments no pass forms from the
// weighted cases, and ML,ROBUST, whose passes form no robust statistic:
// the ML results alone would stand for what the option asks. HKGLS would
// scale its weights by the pooled cases' kurtosis, its /KURTOSIS section
// read by the data pass alone. So do a /SAVE file
// of an unstructured run, which lists no pass whose report would write
// it, an unstructured run with a /SIMULATION section (no classification
// mode, no summary of its samples over the replications), incomplete or
// weighted cases, which have no density or posterior of their own, and a
// categorical variable, whose model moments are of its latent variable.
// So does a bootstrap (model-based or case-robust too) or a jackknife:
// each resamples a group's own cases, and a mixture's groups are
// components of the pooled cases, which only the first group reads (the
// second group's copy once met the end of the data and called case 1
// non-numeric).
TEST_F(MixtureRun, OtherRoutesKeepTheNote) {
  struct Route {
    const char* name;
    std::string method, section, spec = "";
    bool weighted = false;
    std::string job = "";  // a job of its own, on the weighted cases
  };
  // A categorical third variable (the weights as categories 1 and 2).
  std::string categorical;
  for (const char* extra : {" GROUPS=2; MIXTURE=30;", ""})
    categorical += std::string(
                       "/TITLE\n mixture\n/SPECIFICATIONS\n DATA='mix.dat'; VARIABLES=3; CASES=40; "
                       "METHOD=ML; CATEGORY=V3;\n") +
                   extra +
                   " MATRIX=RAW; ANALYSIS=MOMENT;\n/EQUATIONS\n V1 = *V999 + *F1 + E1;\n V2 = *V999 + *F1 + "
                   "E2;\n V3 = *F1 + E3;\n/VARIANCES\n F1 = 1; E1 TO E3 = *;\n/END\n";
  const Route routes[] = {{"ML,ROBUST", "ML,ROBUST", ""},
                          {"ELS", "ELS", ""},
                          {"RGLS", "RGLS", ""},
                          {"AGLS", "AGLS", ""},
                          {"HKGLS, a /KURTOSIS section", "HKGLS", "/KURTOSIS\n 1.5 0.6\n"},
                          {"unstructured posteriors", "UNSTRUCTURED", "/SAVE\n FILE='s.dat'; PR=YES;\n"},
                          {"unstructured, simulated", "UNSTRUCTURED", "/SIMULATION\n REPLICATIONS=2;\n"},
                          {"bootstrap", "ML", "/SIMULATION\n BOOTSTRAP=40; REPLICATIONS=2; SEED=12345;\n"},
                          {"jackknife", "ML", "/SIMULATION\n JACKKNIFE;\n"},
                          {"model-based bootstrap", "ML", "/SIMULATION\n MBB=40; REPLICATIONS=2;\n"},
                          {"case-robust bootstrap", "ML", "/SIMULATION\n BOOTSTRAP=40; CROBUST=2,1.25;\n"},
                          {"incomplete data", "ML", "", " MISSING=ML;"},
                          {"case weights", "ML", "", " WT=V3;", true},
                          {"categorical variable", "ML", "", "", true, categorical}};
  // The cases with a third value, a positive weight.
  std::string weighted;
  {
    const std::string plain = cases_file();
    std::size_t from = 0;
    for (int i = 0; i < 40; ++i) {
      const std::size_t end = plain.find('\n', from);
      weighted += plain.substr(from, end - from) + (i % 2 == 0 ? " 1\n" : " 2\n");
      from = end + 1;
    }
  }
  for (const Route& r : routes) {
    write("mix.dat", r.weighted ? weighted : cases_file());
    std::string first = group(" GROUPS=2; MIXTURE=30;" + r.spec, true, r.method, r.section),
                second = group("", true, r.method);
    if (r.weighted)
      for (std::string* g : {&first, &second}) g->replace(g->find("VARIABLES=2"), 11, "VARIABLES=3");
    // A route refused: status 1.
    const auto out = run_job(r.job.empty() ? first + second : r.job, 1);
    EXPECT_GE(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), 1) << r.name;
    EXPECT_EQ(find_prefix(out, " *** MIXTURE MODELING"), -1) << r.name;
    EXPECT_EQ(find_prefix(out, " *** ERROR ***"), -1) << r.name;
  }
}

}  // namespace
}  // namespace zav::testing
