// The mixture SEM start of a two-group WT=MIXTURE job as zavcalc reports
// it: a singular sample covariance matrix, a k-means cluster too small for
// its covariance matrix and a cloud whose every start is singular stop the
// job with their lines; a start that succeeds prints each group's
// component statistics and estimates each group's model from them, also
// with the means (ANALYSIS=MOMENT), and as correlation structures (the
// components' correlations, also above their means: CM) or of raw
// moments (AM, also with V999).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

std::string group(const std::string& extra) {
  return "/TITLE\n mixture start\n/SPECIFICATIONS\n DATA='mix.dat'; VARIABLES=2; CASES=40; METHOD=ML;" +
         extra +
         "\n MATRIX=RAW;\n/LABELS\n V1 = ITEM1; V2 = ITEM2;\n/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = "
         "*; E2 = "
         "*;\n/TECHNICAL\n WT=MIXTURE;\n/END\n";
}

// 20 cases near (0, 0) and 20 near (`far`, `far`); `line` puts the lower
// cloud on the line x2 = x1, `twice` every case on x2 = 2 x1, `cases`
// keeps the first ones.
std::string clouds(bool line, bool twice, int cases, double far = 100.0) {
  std::string text;
  for (int i = 0; i < cases; ++i) {
    const double base = i < 20 ? 0.0 : far;
    const int k = i % 20;
    const double a = base + (k % 5) - 2 + 0.1 * (k / 5);
    double b = base + ((3 * k) % 7) - 3 + (i < 20 ? 0.0 : 0.05 * k);
    if (line && i < 20) b = a;
    if (twice) b = 2 * a;
    text += std::to_string(a) + " " + std::to_string(b) + "\n";
  }
  return text;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from = end + 1))
    out.push_back(text.substr(from, end - from));
  return out;
}

struct StartCase {
  const char* name;
  std::string data;
  int cases;
  std::vector<std::string> expected;  // from its first line on
  std::string method = "ML";
};

class MixtureStartJob : public Zavcalc, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MixtureStartJob, StopsWithItsLines) {
  const StartCase& c = GetParam();
  write("mix.dat", c.data);
  std::string first = group(" GROUPS=2;");
  first.replace(first.find("CASES=40"), 8, "CASES=" + std::to_string(c.cases));
  std::string second = group("");
  second.replace(second.find("CASES=40"), 8, "CASES=" + std::to_string(c.cases));
  for (std::string* g : {&first, &second}) g->replace(g->find("METHOD=ML;"), 10, "METHOD=" + c.method + ";");
  // Each of these jobs stops on an error or a refused route: status 1.
  const auto out = run_job(first + second, 1);
  const int at = find_line(out, c.expected[0]);
  ASSERT_GE(at, 1) << c.name;
  ASSERT_LE(at + c.expected.size(), out.size());
  for (std::size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(out[at + k], c.expected[k]) << c.name;
  EXPECT_EQ(find_prefix(out, " ITEM2   =V2  ="), -1);
}

// The methods whose statistics rest on more than the components' moments
// (robust, distribution-free, elliptical: the fourth-order moments of the
// data pass; RGLS: its weight matrix regularised from the pooled cases,
// which gave b of the lower cloud a standard error of 315.014 for GLS's
// .326) are not estimated from the start.
const std::vector<std::string> kNotAvailable = {
    " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."};

INSTANTIATE_TEST_SUITE_P(
    Starts, MixtureStartJob,
    ::testing::Values(StartCase{"V2 = 2 V1",
                                clouds(false, true, 40),
                                40,
                                {" *** WARNING *** MATRIX SIGMAJ   MAY NOT BE POSITIVE DEFINITE.", "",
                                 " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE SAMPLE",
                                 "               COVARIANCE MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE."}},
                      StartCase{"a k-means cluster of two",
                                clouds(false, false, 22),
                                22,
                                {" *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE THE",
                                 "               K-MEANS CLUSTERING PRODUCED A CLUSTER HAVING AT MOST   2",
                                 "               CASES"}},
                      StartCase{"a cloud on a line",
                                clouds(true, false, 40),
                                40,
                                {" *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE NO START GAVE",
                                 "               NONSINGULAR COMPONENT COVARIANCE MATRICES."}},
                      StartCase{"robust", clouds(false, false, 40), 40, kNotAvailable, "ML,ROBUST"},
                      StartCase{"distribution-free", clouds(false, false, 40), 40, kNotAvailable, "AGLS"},
                      StartCase{"elliptical", clouds(false, false, 40), 40, kNotAvailable, "ERLS"},
                      StartCase{"regularised", clouds(false, false, 40), 40, kNotAvailable, "RGLS"}));

// A start that succeeds gives each group its component's statistics: the
// two clouds are the components (fractions .5, so sample sizes 20), their
// means, standard deviations and covariance matrices (divisor 20) by
// plain python from the fixture's cases: cloud 1 means 0.15, -0.05, SDs
// 1.4186261, 2.0365412, covariances 2.0125, 0.4025, 4.1475; cloud 2 means
// 100.15, 100.425, SDs 1.4186261, 2.0695712, covariances 2.0125, 0.53375,
// 4.283125. The printed lines are gfortran's G9.3 and G11.4 edits of
// those values.
//
// Each group's model is then fitted to its component's moments with its
// share of the cases, 20: V2 = b V1 + E2 is saturated, so (by hand from
// those moments, plain python) b = s21/s11 = 0.2 and 0.2652174, var V1 =
// s11 = 2.0125, var E2 = s22 - s21^2/s11 = 4.067 and 4.1415652; the ML
// standard errors with n - 1 = 19: var V1 and var E2 times sqrt(2/19)
// (0.6529, 1.3195, 1.3437), b's sqrt(var E2 / (19 s11)) (0.3261, 0.3291);
// the independence chi-square 19 sum_g -ln(1 - r_g^2) = 1.0109750 on 2.
// With the raw data instead (all 40 cases in each group, n - 1 = 39)
// every one of these would differ.
class MixtureStatistics : public Zavcalc {};

TEST_F(MixtureStatistics, AStartGivesEachGroupItsComponentsStatistics) {
  write("mix.dat", clouds(false, false, 40));
  std::string first = group(" GROUPS=2;");
  first.replace(first.find("/TECHNICAL"), 10, "/PRINT\n ZVI;\n/TECHNICAL");
  const auto out = run_job(first + group(""));
  const int g1 = find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ");
  ASSERT_GE(g1, 0);
  const std::vector<std::string> block = {"  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ",
                                          "",
                                          "",
                                          "                            UNIVARIATE STATISTICS",
                                          "                            ---------------------",
                                          "",
                                          "",
                                          "   VARIABLE         ITEM1      ITEM2   ",
                                          "                       V1         V2  ",
                                          "",
                                          "   MEAN           0.1500    -0.5000E-01",
                                          "",
                                          "   STANDARD DEV.   1.419      2.037    ",
                                          "",
                                          "",
                                          "",
                                          "  ESTIMATED SAMPLE COVARIANCE MATRIX FROM MIXTURE SEM"};
  ASSERT_LE(g1 + block.size(), out.size());
  for (std::size_t k = 0; k < block.size(); ++k) EXPECT_EQ(out[g1 + k], block[k]) << k;
  const int g2 = find_line(out, block[0], g1 + 1);
  ASSERT_GT(g2, g1);
  ASSERT_GT(out.size(), static_cast<std::size_t>(g2) + 12);
  EXPECT_EQ(out[g2 + 12], "   STANDARD DEV.   1.419      2.070    ");
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
  const int chi = find_prefix(out, "  INDEPENDENCE MODEL CHI-SQUARE");
  ASSERT_GT(chi, g2);
  EXPECT_EQ(out[chi], "  INDEPENDENCE MODEL CHI-SQUARE        =       1.011 ON     2 DEGREES OF FREEDOM");
  // Each group's estimates with their standard errors, group 1 first.
  struct Estimate {
    const char* line;
    const char* se;
  };
  const std::vector<Estimate> estimates = {
      {" ITEM2   =V2  =   .200*V1    +1.000 E2", "                  .326"},
      {" V1  -ITEM1               2.013*I", "                           .653 I"},
      {" E2  -ITEM2               4.067*I", "                          1.320 I"},
      {" ITEM2   =V2  =   .265*V1    +1.000 E2", "                  .329"},
      {" V1  -ITEM1               2.013*I", "                           .653 I"},
      {" E2  -ITEM2               4.142*I", "                          1.344 I"}};
  int at = g2;
  for (const Estimate& e : estimates) {
    at = find_prefix(out, e.line, at + 1);
    ASSERT_GT(at, g2) << e.line;
    EXPECT_EQ(out[at + 1].substr(0, std::string(e.se).size()), e.se) << e.line;
  }
  // The records: the data pass's own MEAN and STANDARD DEV. of all cases
  // come first.
  const auto means = zvi_record_values("MEAN");
  const auto sd = zvi_record_values("STANDARD DEV.");
  const auto cov = zvi_record_values("ESTIMATED SAMPLE COVARIANCE MATRIX FROM MIXTURE SEM");
  ASSERT_EQ(means.size(), 3u);
  ASSERT_EQ(sd.size(), 3u);
  ASSERT_EQ(cov.size(), 2u);
  const std::vector<std::vector<double>> m = {{0.15, -0.05}, {100.15, 100.425}},
                                         d = {{1.4186261, 2.0365412}, {1.4186261, 2.0695712}},
                                         c = {{2.0125, 0.4025, 4.1475}, {2.0125, 0.53375, 4.283125}};
  for (std::size_t g = 0; g < 2; ++g) {
    ASSERT_EQ(means[g + 1].size(), 2u);
    ASSERT_EQ(sd[g + 1].size(), 2u);
    ASSERT_EQ(cov[g].size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_NEAR(means[g + 1][k], m[g][k], 1e-6 * (1 + std::fabs(m[g][k]))) << g << k;
      EXPECT_NEAR(sd[g + 1][k], d[g][k], 1e-6) << g << k;
    }
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(cov[g][k], c[g][k], 1e-6) << g << k;
  }
}

// Two runs of the same job give the same report, the date and times
// masked: the random starts draw from their own seed.
TEST_F(MixtureStatistics, TwoRunsGiveTheSameReport) {
  write("mix.dat", clouds(false, false, 40));
  const std::string job = group(" GROUPS=2;") + group("");
  auto masked = [](std::vector<std::string> lines) {
    for (std::string& l : lines)
      for (const char* stamp : {"  today is", "  Execution ", "  Elapsed time"})
        if (l.rfind(stamp, 0) == 0) l = stamp;
    return lines;
  };
  const auto first = masked(run_job(job));
  const auto second = masked(run_job(job));
  ASSERT_GE(find_prefix(first, " ITEM2   =V2  ="), 0);
  EXPECT_EQ(first, second);
}

// WTEST COMPARE=YES in a WT=MIXTURE job: each group's model, estimated on
// its component (the k-means partition puts the two clouds apart, 20 cases
// each), again without its V2,V1 path. The saturated model fits exactly;
// without the path a group's ML chi-square is -(n - 1) ln(1 - r^2), r the
// correlation of its cloud (V2 tilted to 0.5 V1 + V2 so that r is not
// small), so the comparison is their sum on 2 degrees of freedom, upper
// tail exp(-x / 2) (python: 8.882514, 0.0117811).
TEST_F(MixtureStatistics, WaldComparisonEstimatesEachComponentsModelAgain) {
  std::string data;
  std::vector<std::pair<double, double>> cases;
  for (const std::string& line : lines_of(clouds(false, false, 40))) {
    const double a = std::stod(line), b = 0.5 * a + std::stod(line.substr(line.find(' ')));
    cases.emplace_back(a, b);
    data += std::to_string(a) + " " + std::to_string(b) + "\n";
  }
  write("mix.dat", data);
  double expected = 0.0;
  for (std::size_t from : {0u, 20u}) {
    double ma = 0, mb = 0, saa = 0, sbb = 0, sab = 0;
    for (std::size_t i = from; i < from + 20; ++i) ma += cases[i].first / 20, mb += cases[i].second / 20;
    for (std::size_t i = from; i < from + 20; ++i) {
      saa += (cases[i].first - ma) * (cases[i].first - ma);
      sbb += (cases[i].second - mb) * (cases[i].second - mb);
      sab += (cases[i].first - ma) * (cases[i].second - mb);
    }
    expected -= 19 * std::log(1 - sab * sab / (saa * sbb));
  }
  EXPECT_NEAR(expected, 8.882514, 1e-6);
  std::string second = group("");
  second.insert(second.find("/TECHNICAL"), "/WTEST\n APRIORI=(1,V2,V1),(2,V2,V1); COMPARE=YES;\n");
  const auto out = run_job(group(" GROUPS=2;") + second);
  ASSERT_GE(find_line(out, "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"), 0);
  const int compare = find_prefix(out, "  CHI-SQUARE FOR WALD COMPARISON =");
  ASSERT_GT(compare, 0);
  const std::string& line = out[static_cast<std::size_t>(compare)];
  EXPECT_NEAR(std::stod(line.substr(34, 12)), expected, 1e-3);
  EXPECT_EQ(line.substr(46), " BASED ON     2 DEGREES OF FREEDOM");
  const std::string& probability = out[static_cast<std::size_t>(compare + 1)];
  EXPECT_NEAR(std::stod(probability.substr(probability.rfind(' '))), std::exp(-expected / 2), 1e-5);
}

// Groups that measure other variables (V1, V2 and V1, V3 of one file) are
// not given the start's components.
TEST_F(MixtureStatistics, GroupsOfOtherVariablesKeepTheNote) {
  std::string data;
  for (const std::string& line : lines_of(clouds(false, false, 40))) data += line + " 1.5\n";
  write("mix.dat", data);
  std::string first = group(" GROUPS=2;"), second = group("");
  for (std::string* g : {&first, &second}) g->replace(g->find("VARIABLES=2"), 11, "VARIABLES=3");
  second.replace(second.find("V2 = *V1 + E2;"), 14, "V3 = *V1 + E3;");
  second.replace(second.find("E2 = *;"), 7, "E3 = *;");
  // The refused route ends the job: status 1.
  const auto out = run_job(first + second, 1);
  EXPECT_GE(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), 0);
  EXPECT_EQ(find_prefix(out, " ITEM2   =V2  ="), -1);
}

// The clouds at 12 moved by 10 (the second item by `second`): every mean
// positive.
std::string moved_clouds(double second = 10.0) {
  std::string data;
  for (const std::string& line : lines_of(clouds(false, false, 40, 12.0)))
    data += std::to_string(std::stod(line) + 10.0) + " " +
            std::to_string(std::stod(line.substr(line.find(' '))) + second) + "\n";
  return data;
}

// CV1 V1 TO V2 in the user's order fits each component's coefficients
// of variation (the clouds at 12 moved by 10), RM1 its raw moments
// (ANALYSIS=RA): the reference's CV1 part
// gives var F1 = cov(F1, F2) .0195346 (.0063379) and .0041019 (.0013308),
// var F2 .0729911 (.0184653) and .0145719 (.0036483), and the two
// groups' chi-square 9.5644118 on 2 degrees of freedom; the pooled cases'
// would be .1457409 and .1661532. RM1 starts the first component at a
// matrix that is not positive definite (the reference's start values:
// var F2 103.15 below var F1 = cov 105.035), so it is fitted to the
// clouds with the second item moved by 11: the reference's last part
// gives 105.035 (34.0778539) and 492.635 (159.8318996), 111.03
// (34.1333164) and 499.48875 (159.8473670), chi-square 5.8538314. CV2 and CV3 are the same model
// (var F2 = var E2 = var F2 - var F1 of CV1, .0534566 (.0173436) and
// .0104700 (.0033969)), and RM3 RM1's (5.395 (1.7503691) and 5.30375
// (1.7207637)). CV4 fits each component's simplex transformation
// (successive differences along the user's order), saturated: the
// reference's CV4 part gives var F1 .0039854 (.0066263) and .0010746
// (.0013782), var F2 .0379074 (.0139103) and .0074426 (.0027584), var E1
// .0155491 (.0082271) and .0030274 (.0016561), the pooled cases' would
// be .1449466 and .0196180; RM4 of the raw moments 101.395 (33.3366452),
// 1.755 (5.4269031) and 3.64 (5.5246501) in the first group, while the
// second's error variance stays at its bound 0 (var F1 492.635, var F2
// 5.30375, chi-square .1553432). CV1Q holds the last item's error at 0:
// the reference's Q part gives var F1 .0039854 (.0066263) and .0010746
// (.0013782), var F2 .0418929 (.0135918) and .0085172 (.0027633), var E1
// .0155491 (.0082271) and .0030274 (.0016561); CV2Q and CV3Q var F2 =
// var D2 .0379074 (.0139103) and .0074426 (.0027584), as CV4's. CV1's and RM1's start values come from each
// component's matrix: the data pass leaves the second group none (its
// fit would find no valid step).
std::string cv1_job(const std::string& technical, const std::string& analysis = "CV",
                    const std::string& statement = "CV1") {
  std::string job = group(" GROUPS=2;") + group("");
  for (std::size_t at = job.find(" MATRIX=RAW;"); at != std::string::npos;
       at = job.find(" MATRIX=RAW;", at + 1))
    job.insert(at + 12, " ANALYSIS=" + analysis + ";");
  const std::string plain = "/EQUATIONS\n V2 = *V1 + E2;\n/VARIANCES\n V1 = *; E2 = *;\n";
  for (std::size_t at = job.find(plain); at != std::string::npos; at = job.find(plain, at + 1))
    job.replace(at, plain.size(), "/MODEL\n " + statement + " V1 TO V2;\n");
  for (std::size_t at = job.find(" WT=MIXTURE;"); at != std::string::npos;
       at = job.find(" WT=MIXTURE;", at + 1))
    job.insert(at + 12, technical);
  return job;
}

TEST_F(MixtureStatistics, StructuresInTheUsersOrderFitEachComponent) {
  struct Structure {
    const char *analysis, *statement;
    std::vector<std::pair<std::string, std::string>> variances;  // a line's start and the next one's
    const char* chi;
    double second = 10.0;  // the data's shift of the second item
  };
  const std::string f1 = "                                I F1  -   F1             ",
                    f2 = "                                I F2  -   F2             ",
                    se = "                                I                        ";
  const Structure structures[] = {
      {"CV",
       "CV1",
       {{f1 + "   .020*I", se + "   .006 I"},
        {f2 + "   .073*I", se + "   .018 I"},
        {f1 + "   .004*I", se + "   .001 I"},
        {f2 + "   .015*I", se + "   .004 I"}},
       "  CHI-SQUARE =        9.564 BASED ON       2 DEGREES OF FREEDOM"},
      {"RA",
       "RM1",
       {{f1 + "105.035*I", se + " 34.078 I"},
        {f2 + "111.030*I", se + " 34.133 I"},
        {f1 + "492.635*I", se + "159.832 I"},
        {f2 + "499.489*I", se + "159.847 I"}},
       "  CHI-SQUARE =        5.854 BASED ON       2 DEGREES OF FREEDOM",
       11.0},
      {"CV",
       "CV2",
       {{f1 + "   .020*I", se + "   .006 I"},
        {f2 + "   .053*I", se + "   .017 I"},
        {f1 + "   .004*I", se + "   .001 I"},
        {f2 + "   .010*I", se + "   .003 I"}},
       "  CHI-SQUARE =        9.564 BASED ON       2 DEGREES OF FREEDOM"},
      {"CV",
       "CV3",
       {{" V1  -ITEM1                .020*I", "                           .006 I"},
        {" E2  -ITEM2                .053*I", "                           .017 I"},
        {" V1  -ITEM1                .004*I", "                           .001 I"},
        {" E2  -ITEM2                .010*I", "                           .003 I"}},
       "  CHI-SQUARE =        9.564 BASED ON       2 DEGREES OF FREEDOM"},
      {"RA",
       "RM3",
       {{" V1  -ITEM1             105.035*I", "                         34.078 I"},
        {" E2  -ITEM2               5.395*I", "                          1.750 I"},
        {" V1  -ITEM1             492.635*I", "                        159.832 I"},
        {" E2  -ITEM2               5.304*I", "                          1.721 I"}},
       "  CHI-SQUARE =        0.605 BASED ON       2 DEGREES OF FREEDOM"},
      {"CV",
       "CV1Q",
       {{f1 + "   .004*I", se + "   .007 I"},
        {f2 + "   .042*I", se + "   .014 I"},
        {" E1  -ITEM1                .016*I", "                           .008 I"},
        {f1 + "   .001*I", se + "   .001 I"},
        {f2 + "   .009*I", se + "   .003 I"},
        {" E1  -ITEM1                .003*I", "                           .002 I"}},
       "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"},
      {"CV",
       "CV2Q",
       {{f1 + "   .004*I", se + "   .007 I"},
        {f2 + "   .038*I", se + "   .014 I"},
        {" E1  -ITEM1                .016*I", "                           .008 I"},
        {f1 + "   .001*I", se + "   .001 I"},
        {f2 + "   .007*I", se + "   .003 I"},
        {" E1  -ITEM1                .003*I", "                           .002 I"}},
       "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"},
      {"CV",
       "CV3Q",
       {{f1 + "   .004*I", se + "   .007 I"},
        {" E1  -ITEM1                .016*I D2  -   F2                .038*I",
         "                           .008 I                           .014 I"},
        {f1 + "   .001*I", se + "   .001 I"},
        {" E1  -ITEM1                .003*I D2  -   F2                .007*I",
         "                           .002 I                           .003 I"}},
       "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"},
      {"CV",
       "CV4",
       {{f1 + "   .004*I", se + "   .007 I"},
        {f2 + "   .038*I", se + "   .014 I"},
        {" E1  -ITEM1                .016*I", "                           .008 I"},
        {f1 + "   .001*I", se + "   .001 I"},
        {f2 + "   .007*I", se + "   .003 I"},
        {" E1  -ITEM1                .003*I", "                           .002 I"}},
       "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM"},
      {"RA",
       "RM4",
       {{f1 + "101.395*I", se + " 33.337 I"},
        {f2 + "  1.755*I", se + "  5.427 I"},
        {" E1  -ITEM1               3.640*I", "                          5.525 I"},
        {f1 + "492.635*I", se},
        {f2 + "  5.304*I", se},
        {" E1  -ITEM1                .000*I", "                         "}},
       "  CHI-SQUARE =        0.155 BASED ON       0 DEGREES OF FREEDOM"}};
  for (const Structure& c : structures) {
    write("mix.dat", moved_clouds(c.second));
    const auto out = run_job(cv1_job("", c.analysis, c.statement));
    EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
    int at = find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ");
    ASSERT_GT(at, 0) << c.statement;
    for (const auto& [line, next] : c.variances) {
      at = find_prefix(out, line, at + 1);
      ASSERT_GT(at, 0) << c.statement << ": " << line;
      EXPECT_EQ(out[at + 1].substr(0, next.size()), next) << c.statement << ": " << line;
    }
    EXPECT_GE(find_line(out, c.chi), 0) << c.statement;
  }
}

// With ITR=0 the fit reports its start values, and those of the first
// forms in the user's order are each component's (the start-values part
// of mixture_start_analyses_reference.py, the moved clouds): CV1 starts
// var F1 at its item's coefficient of variation, .0195346 and .0041019,
// var F2 at .0418929 and .0085172; RM1 of ANALYSIS=RA at the raw moments
// 105.035 and 492.635, 103.15 and 507.16375; RM1 of ANALYSIS=RM each
// intercept at its item's mean, 10.15 and 22.15, 9.95 and 22.425. The
// pooled cases' values (.1457409, .1645646; 298.835, 305.156875; 16.15,
// 16.1875) would be the first group's if the start values of every
// component went to the last group's.
TEST_F(MixtureStatistics, StartValuesOfTheFirstFormsAreEachComponents) {
  struct Start {
    const char *analysis, *statement;
    std::vector<std::string> lines;  // in the report's order
  };
  const std::string f1 = "                                I F1  -   F1             ",
                    f2 = "                                I F2  -   F2             ";
  const Start starts[] = {
      {"CV", "CV1", {f1 + "   .020*I", f2 + "   .042*I", f1 + "   .004*I", f2 + "   .009*I"}},
      {"RA", "RM1", {f1 + "105.035*I", f2 + "103.150*I", f1 + "492.635*I", f2 + "507.164*I"}},
      {"RM",
       "RM1",
       {" ITEM1   =V1  =        10.150*V999", " ITEM2   =V2  =         9.950*V999",
        " ITEM1   =V1  =  22.150*V999", " ITEM2   =V2  =  22.425*V999"}}};
  write("mix.dat", moved_clouds());
  for (const Start& c : starts) {
    const auto out = run_job(cv1_job(" ITR=0;", c.analysis, c.statement));
    int at = find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ");
    ASSERT_GT(at, 0) << c.analysis << " " << c.statement;
    for (const std::string& line : c.lines) {
      at = find_prefix(out, line, at + 1);
      ASSERT_GT(at, 0) << c.analysis << " " << c.statement << ": " << line;
    }
  }
}

// The moved clouds with the upper cloud's first item spread twice: its
// coefficient of variation exceeds the second item's, so that component
// ranks ITEM2 first, the lower one (and the pooled cases) ITEM1.
std::string spread_clouds() {
  std::string data;
  for (int i = 0; i < 40; ++i) {
    const double base = i < 20 ? 0.0 : 12.0;
    const int k = i % 20, d = k % 5 - 2;
    const double a = base + (i < 20 ? d : 2 * d) + 0.1 * (k / 5) + 10.0;
    const double b = base + (3 * k) % 7 - 3 + (i < 20 ? 0.0 : 0.05 * k) + 10.0;
    data += std::to_string(a) + " " + std::to_string(b) + "\n";
  }
  return data;
}

// CV1 in a computed order (CV=FR) orders each component's coefficients
// of variation: the reference's computed-order part keeps V1 first in the
// first component (var F1 = cov .0195346 (.0063379), var F2 .0729911
// (.0184653)) and puts V2 first in the second (var F2 = cov .0085172
// (.0027633), var F1 .0292033 (.0072581)), the chi-square of the two
// groups 10.0959765 on 2 degrees of freedom; the pooled cases' order
// (ITEM1 first) is not shown. RM1 of the raw moments (ANALYSIS=RA, RM=FR)
// orders them the other way round: var F2 = cov 103.15 (33.4662792), var
// F1 108.545 (33.5120222), then var F1 = cov 498.635 (161.7785567), var
// F2 508.93875 (161.8130925), chi-square .1083643. CV2 (and RM2 of RA)
// writes its unit loadings along each component's order, the later item
// loading on both factors: the same model, var F of the first item phi,
// of the second tau (the reference's second-form part): .0195346
// (.0063379) and .0534566 (.0173436), then var F2 .0085172 (.0027633) and
// var F1 .0206861 (.0067115); of the raw moments var F2 103.15
// (33.4662792), var F1 5.395 (1.7503691), then var F1 498.635
// (161.7785567), var F2 10.30375 (3.3429779); they generate no
// constraints. CV3 makes each component's first item the independent V
// of its chain, the second V = V_first + E: var V phi, var E tau, so
// var V1 and var E2 as CV2's var F1 and var F2 in the first group, var V2
// and var E1 as its var F2 and var F1 in the second; RM3 of RA likewise
// RM2's. CV4 (RM4 of RA) transforms each component's matrix along its
// order, saturated: the reference's computed-order simplex part gives var
// F1 .0039854 (.0066263), var F2 .0379074 (.0139103), var E .0155491
// (.0082271), then var F2 .0020812 (.0027475), var F1 .0142501
// (.0053356), var E .006436 (.0033842); of the raw moments var F2 101.395
// (33.3366452), var F1 3.64 (5.5246501), var E 1.755 (5.4269031), then
// var F1 497.7475 (162.3255619), var F2 9.41625 (16.7243193), var E
// .8875 (16.445441); its constraints are written along each order. With
// the Q letter the rows' statistics leave out the diagonal and the two
// items tie: the reference's Q part orders the second component's ITEM2
// first (by the items' means) and gives CV2Q var F2 = cov .0020812
// (.0027475), var F1 .0142501 (.0053356), var E2 .006436 (.0033842), E1
// held at 0; the first component's values as in the user's order. CV3Q
// gives the later item's D the variance of CV2Q's second F.
TEST_F(MixtureStatistics, AComputedOrderIsEachComponents) {
  struct Ordered {
    const char *analysis, *statement, *technical;
    std::string first, second;  // each group's ranking, then its constraint
    std::vector<std::pair<std::string, std::string>> variances;
    const char* chi;
    std::vector<std::string> constraints;  // each group's first, none when empty
  };
  const std::string items = "                   ITEM1      ITEM2   ",
                    swapped = "                   ITEM2      ITEM1   ";
  const std::string one = " (F1  ,F1  )=(F1  ,F2  );", two = " (F2  ,F2  )=(F2  ,F1  );";
  const std::string f1 = "                                I F1  -   F1             ",
                    f2 = "                                I F2  -   F2             ",
                    se = "                                I                        ";
  const Ordered cases[] = {{"CV",
                            "CV1",
                            " CV=FR;",
                            items,
                            swapped,
                            {{f1 + "   .020*I", se + "   .006 I"},
                             {f2 + "   .073*I", se + "   .018 I"},
                             {f1 + "   .029*I", se + "   .007 I"},
                             {f2 + "   .009*I", se + "   .003 I"}},
                            "  CHI-SQUARE =       10.096 BASED ON       2 DEGREES OF FREEDOM",
                            {one, two}},
                           {"RA",
                            "RM1",
                            " RM=FR;",
                            swapped,
                            items,
                            {{f1 + "108.545*I", se + " 33.512 I"},
                             {f2 + "103.150*I", se + " 33.466 I"},
                             {f1 + "498.635*I", se + "161.779 I"},
                             {f2 + "508.939*I", se + "161.813 I"}},
                            "  CHI-SQUARE =        0.108 BASED ON       2 DEGREES OF FREEDOM",
                            {two, one}},
                           {"CV",
                            "CV2",
                            " CV=FR;",
                            items,
                            swapped,
                            {{" ITEM2   =V2  =  1.000 F1    +1.000 F2  ", ""},
                             {f1 + "   .020*I", se + "   .006 I"},
                             {f2 + "   .053*I", se + "   .017 I"},
                             {" ITEM1   =V1  =  1.000 F1    +1.000 F2  ", ""},
                             {f1 + "   .021*I", se + "   .007 I"},
                             {f2 + "   .009*I", se + "   .003 I"}},
                            "  CHI-SQUARE =       10.096 BASED ON       2 DEGREES OF FREEDOM",
                            {}},
                           {"RA",
                            "RM2",
                            " RM=FR;",
                            swapped,
                            items,
                            {{" ITEM1   =V1  =    1.000 F1    +  1.000 F2  ", ""},
                             {f1 + "  5.395*I", se + "  1.750 I"},
                             {f2 + "103.150*I", se + " 33.466 I"},
                             {" ITEM2   =V2  =    1.000 F1    +  1.000 F2  ", ""},
                             {f1 + "498.635*I", se + "161.779 I"},
                             {f2 + " 10.304*I", se + "  3.343 I"}},
                            "  CHI-SQUARE =        0.108 BASED ON       2 DEGREES OF FREEDOM",
                            {}},
                           {"CV",
                            "CV3",
                            " CV=FR;",
                            items,
                            swapped,
                            {{" ITEM2   =V2  =  1.000 V1    +1.000 E2  ", ""},
                             {" V1  -ITEM1                .020*I", "                           .006 I"},
                             {" E2  -ITEM2                .053*I", "                           .017 I"},
                             {" ITEM1   =V1  =  1.000 V2    +1.000 E1  ", ""},
                             {" V2  -ITEM2                .009*I", "                           .003 I"},
                             {" E1  -ITEM1                .021*I", "                           .007 I"}},
                            "  CHI-SQUARE =       10.096 BASED ON       2 DEGREES OF FREEDOM",
                            {}},
                           {"RA",
                            "RM3",
                            " RM=FR;",
                            swapped,
                            items,
                            {{" V2  -ITEM2             103.150*I", "                         33.466 I"},
                             {" E1  -ITEM1               5.395*I", "                          1.750 I"},
                             {" V1  -ITEM1             498.635*I", "                        161.779 I"},
                             {" E2  -ITEM2              10.304*I", "                          3.343 I"}},
                            "  CHI-SQUARE =        0.108 BASED ON       2 DEGREES OF FREEDOM",
                            {}},
                           {"CV",
                            "CV4",
                            " CV=FR;",
                            items,
                            swapped,
                            {{f1 + "   .004*I", se + "   .007 I"},
                             {f2 + "   .038*I", se + "   .014 I"},
                             {" E1  -ITEM1                .016*I", "                           .008 I"},
                             {f1 + "   .014*I", se + "   .005 I"},
                             {f2 + "   .002*I", se + "   .003 I"},
                             {" E1  -ITEM1                .006*I", "                           .003 I"}},
                            "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM",
                            {" (E1  ,E1  )+(E1  ,E2  )=0;", " (E2  ,E2  )+(E2  ,E1  )=0;"}},
                           {"RA",
                            "RM4",
                            " RM=FR;",
                            swapped,
                            items,
                            {{f1 + "  3.640*I", se + "  5.525 I"},
                             {f2 + "101.395*I", se + " 33.337 I"},
                             {" E1  -ITEM1               1.755*I", "                          5.427 I"},
                             {f1 + "497.747*I", se + "162.326 I"},
                             {f2 + "  9.416*I", se + " 16.724 I"},
                             {" E1  -ITEM1                .887*I", "                         16.445 I"}},
                            // Saturated: 0 less round-off.
                            "  CHI-SQUARE =       -0.000 BASED ON       0 DEGREES OF FREEDOM",
                            {" (E2  ,E2  )+(E2  ,E1  )=0;", " (E1  ,E1  )+(E1  ,E2  )=0;"}},
                           {"CV",
                            "CV2Q",
                            " CV=FR;",
                            items,
                            swapped,
                            {{f1 + "   .004*I", se + "   .007 I"},
                             {f2 + "   .038*I", se + "   .014 I"},
                             {" E1  -ITEM1                .016*I", "                           .008 I"},
                             {f1 + "   .014*I", se + "   .005 I"},
                             {f2 + "   .002*I", se + "   .003 I"},
                             {" E2  -ITEM2                .006*I", "                           .003 I"}},
                            "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM",
                            {" (E2  ,E2  )=0;", " (E1  ,E1  )=0;"}},
                           {"CV",
                            "CV3Q",
                            " CV=FR;",
                            items,
                            swapped,
                            {{f1 + "   .004*I", se + "   .007 I"},
                             {" E1  -ITEM1                .016*I D2  -   F2                .038*I",
                              "                           .008 I                           .014 I"},
                             {f2 + "   .002*I", se + "   .003 I"},
                             {" E1  -ITEM1                .000*I D1  -   F1                .014*I",
                              "                           .000 I                           .005 I"},
                             {" E2  -ITEM2                .006*I", "                           .003 I"}},
                            "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM",
                            {" (E2  ,E2  )=0;", " (E1  ,E1  )=0;"}}};
  write("mix.dat", spread_clouds());
  const std::string ranking = " LOW TO HIGH ORDERING BASED ON AVERAGE OF ABOVE TWO RANKINGS:";
  for (const Ordered& c : cases) {
    const auto out = run_job(cv1_job(c.technical, c.analysis, c.statement));
    EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1);
    const int start = find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ");
    ASSERT_GT(start, 0) << c.statement;
    EXPECT_EQ(find_line(out, " THE ORDER ABOVE IS USED IN FITTING THE MODEL."),
              find_line(out, " THE ORDER ABOVE IS USED IN FITTING THE MODEL.", start))
        << c.statement;
    int at = start;
    for (std::size_t g = 0; g < 2; ++g) {
      const std::string& order = g == 0 ? c.first : c.second;
      at = find_line(out, ranking, at + 1);
      ASSERT_GT(at, 0) << c.statement;
      if (out[at + 1] == " ONE OR MORE TIES WERE BROKEN USING VARIABLE MEANS.") ++at;
      EXPECT_EQ(out[at + 1], order) << c.statement;
      if (c.constraints.empty()) continue;
      at = find_prefix(out, " CONSTRAINTS GENERATED IN GROUP", at);
      ASSERT_GT(at, 0) << c.statement;
      EXPECT_EQ(out[at + 1], c.constraints[g]) << c.statement;
    }
    if (c.constraints.empty()) {
      EXPECT_EQ(find_prefix(out, " CONSTRAINTS GENERATED IN GROUP"), -1) << c.statement;
    }
    for (const auto& [line, next] : c.variances) {
      at = find_prefix(out, line, at + 1);
      ASSERT_GT(at, 0) << c.statement << ": " << line;
      EXPECT_EQ(out[at + 1].substr(0, next.size()), next) << c.statement << ": " << line;
    }
    EXPECT_GE(find_line(out, c.chi), 0) << c.statement;
  }
}

// The structures the start cannot give each component stop in the first
// group with the note, before the start and before the means' test of the
// second group, which reads no data: a computed order of the fourth
// form (its structure rewritten along the data pass's matrix) and of
// ANALYSIS=RM's second, the R, C and L letters (scores of cases no
// component has), the N letter and the product variables.
TEST_F(MixtureStatistics, StructuresTheStartCannotFormKeepTheNote) {
  struct Kept {
    const char *analysis, *statement, *technical;
  };
  const Kept kept[] = {{"RM", "RM2", " RM=FR;"}, {"RM", "RM3", " RM=FR;"}, {"RM", "RM4", " RM=FR;"},
                       {"CV", "CV1R", ""},       {"CV", "CV1C", ""},       {"CV", "CV3L", ""},
                       {"CV", "CV1N", ""},       {"CV,2", "CV1", ""},      {"RA,2", "RM1", ""}};
  write("mix.dat", moved_clouds());
  for (const Kept& k : kept) {
    const auto out = run_job(cv1_job(k.technical, k.analysis, k.statement), 1);
    EXPECT_GE(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), 0)
        << k.statement;
    EXPECT_EQ(find_prefix(out, " *** ERROR *** THE MEAN OF"), -1) << k.statement;
    EXPECT_EQ(find_prefix(out, "  STATISTICS FROM MIXTURE SEM"), -1) << k.statement;
  }
}

// A component whose mean is not positive fails the means' test of a CV
// analysis: the lower cloud's means are .15 and -.05 (the pooled cases'
// 50.15 and 50.1875 pass it in the first group).
TEST_F(MixtureStatistics, AComponentsMeanNotPositiveStopsTheJob) {
  write("mix.dat", clouds(false, false, 40));
  std::string job = group(" GROUPS=2;") + group("");
  for (std::size_t at = job.find(" MATRIX=RAW;"); at != std::string::npos;
       at = job.find(" MATRIX=RAW;", at + 1))
    job.insert(at + 12, " ANALYSIS=CV;");
  const auto out = run_job(job, 1);
  const int at = find_line(out, " *** ERROR *** THE MEAN OF ITEM2    IS NOT POSITIVE.",
                           find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    "));
  ASSERT_GT(at, 0);
  EXPECT_EQ(out[at + 1],
            "               THAT VARIABLE CANNOT BE USED FOR COEFFICIENT OF VARIATION ANALYSIS.");
  EXPECT_EQ(find_prefix(out, " *** ERROR *** THE MEAN OF ITEM1"), -1);
  EXPECT_EQ(find_prefix(out, " ITEM2   =V2  ="), -1);
}

// Each group's model is fitted to its component's moments in the job's
// analysis. ANALYSIS=MOMENT: each group's moment matrix is its
// component's covariance matrix above the row of its means, so V1 =
// *V999 + E1 and V2 = *V999 + *V1 + E2 (saturated) give each cloud's mean
// of V1 and the intercept of V2 on V1. The upper cloud lies near (12, 12)
// there (the posteriors stay 0 and 1 to about 1e-23). By hand from the
// clouds' moments (divisor 20, plain python): means 0.15 and 12.15
// (standard errors sqrt(s11/19) = 0.3255), intercepts m2 - b m1 = -0.08
// and 9.2026087 (sqrt(var E2 (1 + m1^2/s11) / 19) = 0.4652 and 4.0259),
// slopes and variances as above.
// A correlation structure (ANALYSIS=CORRELATION) is fitted to each
// component's correlations and CM to them above the component's means:
// mixture_start_analyses_reference.py gives r = .1393172 and .1817982 (b,
// with the standard error of a correlation (1 - r^2) / sqrt(19), .2249629
// and .2218334; var E2 = 1 - r^2, .9805907 and .9669494) and for CM the
// means .15 and 12.15 (standard errors sqrt(1/19) = .2294157) and the
// intercepts m2 - r m1, -.0708976 and 10.2161519 (.2296709 and
// 2.7047004). The pooled cases' correlation would be .9989501 (.9359425
// for the clouds at 12).
// ANALYSIS=AM fits each component's raw moments about zero, its
// covariances plus the products of its means: the same reference gives,
// for the clouds at 12, raw moments 2.035, .395, 4.15 and 149.635,
// 151.4975, 158.66375, so V2 = b V1 + E2 has b .1941032 (.3245755) and
// 1.0124470 (.0430970), var V1 2.035 (.6602412) and 149.635 (48.5480048),
// var E2 4.0733292 (1.3215625) and 5.2805675 (1.7132423), its standard
// errors from the information (n - 1)/2 tr(A^-1 dA A^-1 dA) of the
// implied raw moments A; the pooled cases would give b 1.0014670. With
// V999 (the row of the means below them) the model of MOMENT gives, by
// the same information, MOMENT's estimates and standard errors: a1 .15
// and 12.15 (.3254551), a2 -.08 and 9.2026087 (.4652373 and 4.0258176),
// b .2 and .2652174 (.3261312 and .3291073), var E2 4.067 and 4.1415652
// (1.3195090 and 1.3437012); the pooled cases' b would be .9968596.
// ANALYSIS=RA, CV and RM: the clouds at 12 moved by 10, so that every
// mean is positive. The reference's last part gives each component's raw
// moments (RA) or coefficients of variation and covariation (CV), its
// covariances plus the products of its means or divided by them, and the
// saturated V2 = b V1 + E2's closed forms on them: b .9653449 (.0513824)
// and 1.0093629 (.0237070), var V1 105.035 (34.0778539) and 492.635
// (159.8318996), var E2 5.2688554 (1.7094424) and 5.2605636 (1.7067522)
// for RA; b .2040201 (.3326866) and .2619650 (.3250714), var V1 .0195346
// (.0063379) and .0041019 (.0013308), var E2 .0410798 (.0133280) and
// .0082357 (.0026720) for CV. RM (the raw moments above the means) gives
// a1 = m1 10.15 and 22.15, RA's b and a2 = m2 - b m1, .1517494 and
// .0676114 (their standard errors are left to the RM tests of one
// group). The pooled cases would give b 1.0016272 (RA, RM), .9945503
// (CV) and a1 16.15.

struct AnalysisCase {
  const char* name;
  std::string analysis, data;
  std::vector<std::pair<std::string, std::string>> estimates;  // a line's start and the next one's
  bool constant = false;                                       // the model's V999 terms of MOMENT and CM
};

class MixtureAnalyses : public Zavcalc, public ::testing::WithParamInterface<AnalysisCase> {};

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

TEST_P(MixtureAnalyses, EachGroupFitsItsComponent) {
  const AnalysisCase& c = GetParam();
  write("mix.dat", c.data);
  std::string job = group(" GROUPS=2;") + group("");
  replace_all(job, " MATRIX=RAW;", " MATRIX=RAW; ANALYSIS=" + c.analysis + ";");
  if (c.analysis == "MOMENT" || c.analysis == "CM" || c.constant) {
    replace_all(job, " V2 = *V1", " V1 = *V999 + E1; V2 = *V999 + *V1");
    replace_all(job, " V1 = *; E2", " E1 = *; E2");
  }
  const auto out = run_job(job);
  EXPECT_EQ(find_line(out, " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."), -1) << c.name;
  const int g2 = find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ",
                           find_line(out, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS 20.0    ") + 1);
  ASSERT_GT(g2, 0) << c.name;
  int at = g2;
  for (const auto& [line, next] : c.estimates) {
    at = find_prefix(out, line, at + 1);
    ASSERT_GT(at, g2) << c.name << ": " << line;
    EXPECT_EQ(out[at + 1].substr(0, next.size()), next) << c.name << ": " << line;
  }
}

// The clouds at 12 by ANALYSIS=MOMENT, and by AM with V999.
const std::vector<std::pair<std::string, std::string>> kMomentEstimates = {
    {" ITEM1   =V1  =   .150*V999  +1.000 E1", "                  .325"},
    {" ITEM2   =V2  =   .200*V1    - .080*V999  +1.000 E2", "                  .326         .465"},
    {" E2  -ITEM2               4.067*I", "                          1.320 I"},
    {" ITEM1   =V1  =  12.150*V999  + 1.000 E1", "                   .325"},
    {" ITEM2   =V2  =    .265*V1    + 9.203*V999  + 1.000 E2", "                   .329         4.026"},
    {" E2  -ITEM2               4.142*I", "                          1.344 I"}};

INSTANTIATE_TEST_SUITE_P(
    Structures, MixtureAnalyses,
    ::testing::Values(
        AnalysisCase{"MOMENT", "MOMENT", clouds(false, false, 40, 12.0), kMomentEstimates},
        AnalysisCase{
            "correlation",
            "CORRELATION",
            clouds(false, false, 40),
            {{" ITEM2   =V2  =          .139*V1    +       1.000 E2", "                         .225"},
             {" E2  -ITEM2                .981*I", "                           ^"},
             {" ITEM2   =V2  =          .182*V1    +       1.000 E2", "                         .222"},
             {" E2  -ITEM2                .967*I", "                           ^"}}},
        AnalysisCase{
            "CM",
            "CM",
            clouds(false, false, 40, 12.0),
            {{" ITEM1   =V1  =          .150*V999  +       1.000 E1", "                         .229"},
             {" ITEM2   =V2  =          .139*V1    -        .071*V999  +       1.000 E2",
              "                         .225                .230"},
             {" ITEM1   =V1  =        12.150*V999  +       1.000 E1", "                         .229"},
             {" ITEM2   =V2  =          .182*V1    +      10.216*V999  +       1.000 E2",
              "                         .222               2.705"}}},
        AnalysisCase{"AM",
                     "AM",
                     clouds(false, false, 40, 12.0),
                     {{" ITEM2   =V2  =   .194*V1    +1.000 E2", "                  .325"},
                      {" V1  -ITEM1               2.035*I", "                           .660 I"},
                      {" E2  -ITEM2               4.073*I", "                          1.322 I"},
                      {" ITEM2   =V2  =    1.012*V1    +  1.000 E2", "                    .043"},
                      {" V1  -ITEM1             149.635*I", "                         48.548 I"},
                      {" E2  -ITEM2               5.281*I", "                          1.713 I"}}},
        AnalysisCase{"AM_with_V999", "AM", clouds(false, false, 40, 12.0), kMomentEstimates, true},
        AnalysisCase{"RA",
                     "RA",
                     moved_clouds(),
                     {{" ITEM2   =V2  =     .965*V1    +  1.000 E2", "                    .051"},
                      {" V1  -ITEM1             105.035*I", "                         34.078 I"},
                      {" E2  -ITEM2               5.269*I", "                          1.709 I"},
                      {" ITEM2   =V2  =    1.009*V1    +  1.000 E2", "                    .024"},
                      {" V1  -ITEM1             492.635*I", "                        159.832 I"},
                      {" E2  -ITEM2               5.261*I", "                          1.707 I"}}},
        AnalysisCase{"CV",
                     "CV",
                     moved_clouds(),
                     {{" ITEM2   =V2  =   .204*V1    +1.000 E2", "                  .333"},
                      {" V1  -ITEM1                .020*I", "                           .006 I"},
                      {" E2  -ITEM2                .041*I", "                           .013 I"},
                      {" ITEM2   =V2  =   .262*V1    +1.000 E2", "                  .325"},
                      {" V1  -ITEM1                .004*I", "                           .001 I"},
                      {" E2  -ITEM2                .008*I", "                           .003 I"}}},
        AnalysisCase{"RM",
                     "RM",
                     moved_clouds(),
                     {{" ITEM1   =V1  =   10.150*V999", ""},
                      {" ITEM2   =V2  =     .965*V1    +   .152*V999", ""},
                      {" ITEM1   =V1  =   22.150*V999", ""},
                      {" ITEM2   =V2  =    1.009*V1    +   .068*V999", ""}},
                     true}),
    [](const ::testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zav::testing
