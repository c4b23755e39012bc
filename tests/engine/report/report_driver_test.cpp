// The report of one method for one group: condition codes, the model
// covariance matrix, the fit summary, the parameter and standard-deviation
// records, the corrected R-squares and the end banner. CFA4 and PATH3 at
// their estimates (CFA4 from R's optim; PATH3 in closed form: a = .5,
// b = .4, error variances .75 and .84).
#include "report/report_driver.h"

#include <gtest/gtest.h>

#include "../robust/robust_fixture.h"
#include "estimation/estimation.h"
#include "path3_fixture.h"
#include "report/labels.h"
#include "robust/fit_statistics.h"

namespace zav {
namespace {

using testing::in_order;
using testing::pk;
using testing::ReportRun;

// Reads one record of the interface file. The record is a line of ">" and the name, then a type
// line, then a line of numbers, and numbers that run on to further lines are not read. A missing
// or cut-off record gives an empty vector and leaves *type as it was, so callers check the size
// before they index the result.
std::vector<double> record_values(const std::vector<std::string>& zvi, const std::string& name,
                                  std::string* type) {
  const int k = testing::find_line(zvi, ">" + name);
  // Both the type line and the number line must exist, because they are indexed without another
  // check below.
  if (k < 0 || k + 2 >= static_cast<int>(zvi.size())) return {};
  if (type) *type = zvi[k + 1];
  std::vector<double> v;
  const std::string& body = zvi[k + 2];
  // Fields start 14 columns apart and are 13 wide. The "+ 1" lets the last field be one character
  // short: eight values need at least 110 characters, since at = 98 gives 98 + 13 <= 110 + 1. A
  // blank field would make std::stod throw.
  for (std::size_t at = 0; at + 13 <= body.size() + 1; at += 14) v.push_back(std::stod(body.substr(at, 13)));
  return v;
}

// Owns the arrays that the OutputArguments from set_up point into. It must outlive that structure,
// and its vectors must not be resized in between.
struct Cfa4 {
  std::vector<std::int32_t> isp, isg, isb, status;
  // The four error variances and the four loadings. Each loading squared plus its error variance
  // is 1 up to rounding, for example .758519^2 + .424648 = .999999, so the model variances of
  // V1-V4 are 1.
  std::vector<double> phir{.424648, .472626, .722369, .770659}, gamr{.758519, .726205, .526907, .478895};
  std::vector<double> cov, model_cov, S, R;
  // A one-element array for the arguments this model has no values for: there are no Beta paths
  // and no fixed values to look up.
  double none[1] = {0.0};
  // Eight characters for each of the eight free parameters, written in place by the two DBLAB
  // calls.
  std::string names = std::string(64, ' ');
  // Eight characters a label, in the order of the rows of model_cov: V1-V4, then F1.
  std::string labels = "V1      V2      V3      V4      F1      ";

  // Fills the run's structure and the arrays, then returns the arguments that point at them. The
  // report calls come after it.
  OutputArguments set_up(Run& run) {
    testing::cfa4_structure(run, isp, isg, isb);
    run.BWVARS.NCASES = 200;
    status.assign(8, -20);
    int count = 0;
    DBLAB(run, 1, isp.data(), names.data(), count, 0, 5, 5);
    DBLAB(run, 2, isg.data(), names.data(), count, 4, 4, 5);
    // Standard errors of R's solution: variances se^2 x (N - 1) for CSE,
    // which divides by the estimation's divisor N - 1.
    run.GroupDivisor = 199.0f;
    // In estimate order, the error variances first and the loadings after them, the same order as
    // phir followed by gamr.
    const double se[8] = {.082384, .080604, .082983, .085610, .075770, .075603, .076197, .077016};
    cov.assign(36, 0.0);
    // For the first parameter .082384^2 x 199 = 1.35064. Dividing by 199 and taking the root gives
    // .082384 back, which the standard-error record is checked against. The covariances between
    // estimates stay zero.
    for (int j = 1; j <= 8; ++j) cov[pk(j, j)] = se[j - 1] * se[j - 1] * 199.0;
    // Model covariances of V1-V4 and F1.
    model_cov.assign(15, 0.0);
    // Lower triangle, packed by pk. V2,V1 is .726205 x .758519 = .5508, printed as 0.551 in the
    // report; the diagonal adds the error variance.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= i; ++j)
        model_cov[pk(i, j)] = gamr[i - 1] * gamr[j - 1] + (i == j ? phir[i - 1] : 0.0);
    // With the factor variance fixed at 1, the covariance of a variable with F1 is its loading.
    for (int j = 1; j <= 4; ++j) model_cov[pk(5, j)] = gamr[j - 1];
    model_cov[pk(5, 5)] = 1.0;
    S = testing::cfa4_S();
    // Zero residuals: the ten elements are the lower triangle of the four measured variables.
    R.assign(10, 0.0);
    OutputArguments a;
    a.isp = isp.data();
    a.isg = isg.data();
    a.isb = isb.data();
    a.phir = phir.data();
    a.gamr = gamr.data();
    a.betr = none;
    a.phir1 = a.gamr1 = a.betr1 = none;
    a.cov = cov.data();
    a.status = status.data();
    a.names = names.data();
    a.labels = labels.data();
    a.S = S.data();
    a.residual = R.data();
    a.model_cov = model_cov.data();
    a.factors = 1;
    // Independence leaves the 4 x 3 / 2 = 6 covariances as degrees of freedom.
    a.statistics.independence_df = 6;
    return a;
  }
};

TEST(ReportDriver, Cfa4ReportAndRecords) {
  ReportRun r;
  r.open_interface();
  zav::Run& run = r.run;
  run.PRTINF.JPRCOV = 1;
  Cfa4 m;
  OutputArguments a = m.set_up(run);
  run.ModelStatistics.SampleSize = 200;
  // The multiplier N - 1 ties the numbers together: 199 x 0.2147074 (the F given to INFOUT) =
  // 42.7268, the chi-square in S(2). The 10 moments less 8 free parameters give its 2 degrees of
  // freedom.
  run.ModelStatistics.FitMultiplier = 199.0f;
  run.ModelStatistics.MomentCount = 10;
  run.ModelStatistics.S(2) = 42.726768;
  run.ModelStatistics.S(1) = 195.544076;
  InfoutArguments ia;
  ia.F = 0.2147074f;
  ia.status = m.status.data();
  ia.free_parameters = 8;
  ia.gfi_moments = 10;
  ia.independence_df = 6;
  ia.closed_form = true;
  INFOUT(run, ia);
  OutputResults out;
  // The same results object goes through both calls, report_values first and OUTPUT second.
  report_values(run, a, out);
  OUTPUT(run, a, out);
  EXPECT_FALSE(run.BetaPrintedSign);  // no Beta paths: nothing was turned
  const auto lines = r.listing();
  // Column heading: 14 blanks, then 11 columns for each label, the width of the numbers printed
  // below it.
  std::string head = std::string(14, ' ');
  for (const char* l : {"V1      ", "V2      ", "V3      ", "V4      ", "F1      "})
    head += std::string("   ") + l;
  // Other lines may stand between the expected ones, but the order is fixed. The 79 dashes and the
  // two-line condition text are the narrow layout.
  EXPECT_TRUE(in_order(
      lines,
      {"  PARAMETER ESTIMATES APPEAR IN ORDER,",
       "  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.",
       "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", head,
       "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)",
       "  GOODNESS OF FIT SUMMARY FOR METHOD = ML    ",
       "  CHI-SQUARE =       42.727 BASED ON       2 DEGREES OF FREEDOM", "", " " + std::string(79, '-'),
       std::string(27, ' ') + "E N D    O F    M E T H O D", " " + std::string(79, '-')}));
  int v2 = -1, f1 = -1;
  const int model_cov =
      testing::find_line(lines, "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES");
  ASSERT_GE(model_cov, 0);
  // The search starts at the matrix heading so that an earlier line beginning with V2 or F1 cannot
  // be taken for a matrix row. The first match of each label is kept.
  for (int k = model_cov; k < static_cast<int>(lines.size()); ++k) {
    if (lines[k].rfind("   V2      ", 0) == 0 && v2 < 0) v2 = k;
    if (lines[k].rfind("   F1      ", 0) == 0 && f1 < 0) f1 = k;
  }
  ASSERT_GE(v2, 0);
  ASSERT_GE(f1, 0);
  // The last two 11-column entries of the row: V2 with V1, and the variance of V2.
  EXPECT_EQ(lines[v2].substr(lines[v2].size() - 22), "      0.551      1.000");
  EXPECT_EQ(lines[f1].substr(lines[f1].size() - 55),
            "      0.759      0.726      0.527      0.479      1.000");

  const auto zvi = r.interface_lines();
  std::string type;
  const auto free = record_values(zvi, "FREE PARAMETER VALUES", &type);
  // A D record of 1 row and 8 columns, one for each free parameter.
  EXPECT_EQ(type, "D" + std::string(14, ' ') + "1" + std::string(7, ' ') + "8");
  const double expected[8] = {.424648, .472626, .722369, .770659, .758519, .726205, .526907, .478895};
  ASSERT_EQ(free.size(), 8u);
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(free[j], expected[j], 1e-5);
  const auto se = record_values(zvi, "PARAMETER STANDARD ERRORS", nullptr);
  ASSERT_EQ(se.size(), 8u);
  EXPECT_NEAR(se[0], .082384, 1e-4);
  EXPECT_NEAR(se[4], .075770, 1e-4);
  const auto dep = record_values(zvi, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.", nullptr);
  ASSERT_EQ(dep.size(), 4u);
  for (double v : dep) EXPECT_NEAR(v, 1.0, 1e-5);
  const auto ind = record_values(zvi, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS.", nullptr);
  // F1 with variance 1, then the roots of the error variances: sqrt(.424648) = .65165.
  const double ind_expected[5] = {1.0, 0.6516504, 0.6874779, 0.8499230, 0.8778719};
  ASSERT_EQ(ind.size(), 5u);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(ind[j], ind_expected[j], 1e-5);
  const auto r2 = record_values(zvi, "ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS", nullptr);
  // With variances of 1 these are the squared loadings, for example .758519^2 = .575351, which
  // equals 1 - .424648 up to rounding.
  const double r2_expected[4] = {0.575351, 0.527374, 0.277631, 0.229340};
  ASSERT_EQ(r2.size(), 4u);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(r2[j], r2_expected[j], 1e-5);
  const int g = testing::find_line(zvi, ">GAMMA MATRIX");
  ASSERT_GE(g, 0);
  EXPECT_EQ(zvi[g + 1], "I" + std::string(14, ' ') + "4" + std::string(7, ' ') + "5");
  // The row of V1: its loading is free Gamma number 1, and the -1 marks the path from its error,
  // fixed at 1.
  EXPECT_EQ(zvi[g + 2], "       1      -1       0       0       0");
  EXPECT_TRUE(in_order(
      zvi,
      {">CONDITION CODE INFORMATION", "C132" + std::string(10, ' ') + "-1" + std::string(7, ' ') + "1", "",
       "  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.",
       ">MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", ">INTEGERS FOR MODEL STATISTICS",
       ">FREE PARAMETER VALUES"}));
  const auto mc = record_values(zvi, "MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", &type);
  // The lower triangle of five variables has 5 x 6 / 2 = 15 elements.
  EXPECT_EQ(type, "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "15");
}

TEST(ReportDriver, OneLineConditionTextAt132Columns) {
  ReportRun r;
  zav::Run& run = r.run;
  // JPROUT = 0 gives the wide layout: the condition text on one line, 130 dashes instead of 79 and
  // the banner further to the right.
  run.PRTINF.JPROUT = 0;
  Cfa4 m;
  OutputArguments a = m.set_up(run);
  OutputResults out;
  report_values(run, a, out);
  OUTPUT(run, a, out);
  EXPECT_TRUE(in_order(
      r.listing(),
      {"  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.",
       " " + std::string(130, '-'), std::string(54, ' ') + "E N D    O F    M E T H O D"}));
}

TEST(ReportDriver, Path3RecordsCarryThePrintedBetaSign) {
  ReportRun r;
  r.open_interface();
  zav::Run& run = r.run;
  testing::Path3 m;
  OutputArguments a = m.set_up(run);
  OutputResults out;
  report_values(run, a, out);
  OUTPUT(run, a, out);
  const auto zvi = r.interface_lines();
  const auto free = record_values(zvi, "FREE PARAMETER VALUES", nullptr);
  // Phi first (V1, E2, E3), then Gamma V2,V1, then Beta V3,V2 with the sign of the equation V3 =
  // .4 V2 + E3.
  const double expected[5] = {1.0, 0.75, 0.84, 0.5, 0.4};
  ASSERT_EQ(free.size(), 5u);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(free[j], expected[j], 1e-6);
  const auto dep = record_values(zvi, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.", nullptr);
  ASSERT_EQ(dep.size(), 2u);
  // The model variances are .5^2 + .75 = 1 for V2 and .4^2 + .84 = 1 for V3.
  EXPECT_NEAR(dep[0], 1.0, 1e-6);
  EXPECT_NEAR(dep[1], 1.0, 1e-6);
  const auto ind = record_values(zvi, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS.", nullptr);
  ASSERT_EQ(ind.size(), 3u);
  EXPECT_NEAR(ind[1], 0.8660254, 1e-6);
  EXPECT_NEAR(ind[2], 0.9165151, 1e-6);
  const auto r2 = record_values(zvi, "ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS", nullptr);
  ASSERT_EQ(r2.size(), 2u);
  // One minus error variance over model variance: 1 - .75 = .25 and 1 - .84 = .16.
  EXPECT_NEAR(r2[0], 0.25, 1e-6);
  EXPECT_NEAR(r2[1], 0.16, 1e-6);
  EXPECT_EQ(m.betr[0], 0.4);  // B form in place, for the next pass to negate back
  // The flag records that the Beta values were turned in place. Code that uses betr after the
  // report has to look at it to know which sign the array holds.
  EXPECT_TRUE(r.run.BetaPrintedSign);
}

// Runs the report twice, with and without the singular-matrix mark, each time with a fresh run so
// that the listings do not mix.
TEST(ReportDriver, SeveralGroupsPrintTheirPatternAndHomogeneityTests) {
  for (bool singular : {false, true}) {
    ReportRun r;
    r.open_interface();
    zav::Run& run = r.run;
    run.NGRDEF = 2;
    run.IGROUP = 1;
    run.SPECIFICATIONS.MissingMode = kMissingML;
    Cfa4 m;
    OutputArguments a = m.set_up(run);
    ModelStatisticsStore& s = run.ModelStatistics;
    // These two numbers come back in the message "ONLY 1 PATTERN HAS MORE THAN 5 CASES".
    s.PatternCount = 1;
    s.PatternThreshold = 5;
    // The value -9 in S(81) stands for a singular matrix: the warning takes the place of the
    // tests, and their interface records are left out.
    s.S(81) = singular ? -9.0 : 12.5;
    s.S(82) = 20.0;
    // The third test is the sum of the first two: 12.5 + 20 = 32.5 on 4 + 10 = 14 degrees of
    // freedom.
    s.S(83) = 32.5;
    s.GlsDf[0] = 4;
    s.GlsDf[1] = 10;
    s.GlsDf[2] = 14;
    s.P(18) = 0.014;
    s.P(19) = 0.029;
    s.P(20) = 0.003;
    s.GlsCasesUsed = 190;
    OutputResults out;
    report_values(run, a, out);
    OUTPUT(run, a, out);
    const auto lines = r.listing();
    EXPECT_TRUE(in_order(lines, {"  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED",
                                 "  BECAUSE ONLY 1 PATTERN HAS MORE THAN 5 CASES."}));
    const auto zvi = r.interface_lines();
    if (singular) {
      EXPECT_TRUE(in_order(lines, {" *** WARNING *** GLS TESTS OF HOMOGENEITY CANNOT BE CALCULATED",
                                   std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX"}));
      EXPECT_EQ(testing::find_line(zvi, ">GLS TESTS OF HOMOGENEITY"), -1);
    } else {
      EXPECT_TRUE(in_order(lines, {" GLS TEST OF HOMOGENEITY OF MEANS", "",
                                   "  CHI-SQUARE =       12.500 BASED ON       4 DEGREES OF FREEDOM",
                                   "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS     0.01400",
                                   "    NUMBER OF CASES USED FOR THE ABOVE STATISTIC IS          190"}));
      EXPECT_TRUE(in_order(zvi, {">GLS TESTS OF HOMOGENEITY", ">DEGREES OF FREEDOM FOR GLS TESTS",
                                 "       4      10      14", ">PROBABILITY VALUES FOR GLS TESTS"}));
    }
  }
}

}  // namespace
}  // namespace zav
