// Fit statistics and the goodness-of-fit summary.
//
// CFA4 (4 variables, one factor, N = 200, ML): chi-square 42.726768 on 2
// df and independence 195.544076 on 6 from R (optim on the ML function);
// the rest follows by hand: NFI 1 - 42.726768/195.544076 = 0.78150, NNFI
// (195.544 - 3 x 42.727)/189.544 = 0.35540, CFI 1 - 40.727/189.544 =
// 0.78513, RMSEA sqrt((42.727/2 - 1)/199) = 0.31989, its bounds
// sqrt(lambda/(200 x 2)) with R's uniroot bounds 23.06274 and 65.81548,
// AIC based on the log likelihood 199 (ln|Sigma| + tr(S Sigma^-1)) + 800
// ln(2 pi) + 16 = 2129.484346 (R), BIC that + 8 ln 200 - 16.
// hs9: the reference file's values; its RMSEA bounds divide by N - 1.
#include "robust/fit_statistics.h"

#include <gtest/gtest.h>

#include "cfa4_summary_lines.h"
#include "report/interface_file.h"
#include "robust/fit_summary.h"
#include "robust/gfi.h"
#include "robust/independence_chisquare.h"
#include "robust_fixture.h"

namespace zav {
namespace {

using testing::cfa4_ml_summary_lines;
using testing::in_order;
using testing::ReportRun;

// The estimation phase's part before INFOUT for an ML solution of one
// group with p variables, t free parameters, no constraints.
InfoutArguments ml_pass(Run& run, int p, int t, int N, double T, double T0, float F) {
  // The group is built before the store and the arguments are filled. Callers that skip INFOUT and
  // drop the return value still use this function for what it leaves in run.
  testing::one_factor_group(run, p);
  run.BWVARS.NCASES = N;
  ModelStatisticsStore& s = run.ModelStatistics;
  s.SampleSize = N;
  s.GroupCount = 1;
  // N - 1 ties the minimum to the statistic: 199 x 0.2147074 = 42.7268, the CFA4 chi-square.
  s.FitMultiplier = static_cast<float>(N - 1);
  // Packed lower triangle with its diagonal: 10 moments for p = 4, 45 for p = 9. Taking off t
  // gives the model degrees of freedom, 10 - 8 = 2 and 45 - 21 = 24.
  s.MomentCount = p * (p + 1) / 2;
  s.S(2) = T;
  s.S(1) = T0;
  // Static because the returned arguments carry a bare pointer into it, which a local vector would
  // leave dangling. Every call shares this one buffer, so a later call overwrites the codes and
  // may move the storage; finish with one set of arguments before asking for the next.
  static std::vector<std::int32_t> status;
  status.assign(t, -20);
  InfoutArguments a;
  a.F = F;
  a.status = status.data();
  a.free_parameters = t;
  a.gfi_moments = p * (p + 1) / 2;
  // Off-diagonal moments, which independence fixes at zero: 6 for p = 4, 36 for p = 9.
  a.independence_df = p * (p - 1) / 2;
  a.closed_form = true;
  a.method = 3;
  return a;
}

// Runs the phase in the order ml_pass, CGFI, AICSUM, INFOUT and leaves the results in
// run.ModelStatistics for the caller to inspect or print through PSTAT. The chi-squares and the
// minimum are supplied as constants, while the residual-based indices and the information criteria
// are worked out from the two matrices.
void cfa4_statistics(Run& run) {
  auto S = testing::cfa4_S();
  auto Sigma = testing::cfa4_Sigma();
  InfoutArguments a = ml_pass(run, 4, 8, 200, 42.726768, 195.544076, 0.2147074f);
  std::vector<double> R(10);
  // Residuals are taken as model minus sample, over the 10 packed elements of a 4 x 4 symmetric
  // matrix.
  for (int k = 0; k < 10; ++k) R[k] = Sigma[k] - S[k];
  double lnS = 0, F = 0;
  bool singular = false;
  CGFI(run, 3, {R.data(), S.data(), nullptr, nullptr}, 4, lnS, F, false, singular, {});
  // The inversion works in place, so it gets a copy; its return value is the log determinant that
  // AICSUM takes alongside the inverse.
  auto Sinv = Sigma;
  const double lnSigma = testing::invert(run, Sinv, 4);
  AICSUM(run, S.data(), Sinv.data(), 3, 0, lnSigma);
  INFOUT(run, a);
}

TEST(FitStatistics, Cfa4Indices) {
  zav::Run run;
  cfa4_statistics(run);
  const ModelStatisticsStore& s = run.ModelStatistics;
  struct Slot {
    int k;
    double v, tol;
  };
  // Values the header leaves out: slots 63 and 65 are chi-square less twice its df, 195.544 - 12
  // and 42.727 - 4. Slots 64 and 66 take off df x (ln 200 + 1) instead, 195.544 - 6 x 6.2983 =
  // 157.754 and 42.727 - 2 x 6.2983 = 30.130. Slot 4 follows from slot 3 as 1 - (10/2)(1 - 0.9027)
  // = 0.5135.
  const Slot slots[] = {
      {7, 0.781498, 1e-5},   {8, 0.355404, 1e-5},  {9, 0.785128, 1e-5},     {12, 0.319886, 1e-5},
      {13, 0.240118, 1e-4},  {14, 0.405634, 1e-4}, {63, 183.544076, 1e-5},  {64, 157.754, 1e-3},
      {65, 38.726768, 1e-5}, {66, 30.130, 1e-3},   {71, 2129.484346, 1e-3}, {72, 2155.871, 1e-3},
      {58, 0.2147074, 1e-6}, {3, 0.9026999, 1e-6}, {4, 0.5134994, 1e-5},    {10, 0.1029600, 1e-6},
  };
  for (const Slot& sl : slots) EXPECT_NEAR(s.S(sl.k), sl.v, sl.tol) << sl.k;
  EXPECT_NEAR(s.P(1), 5.272301212e-10, 1e-14);  // pchisq(42.726768, 2, lower.tail = FALSE)
  // -1 marks a probability that was not computed and -9 a statistic that was not; this pass asks
  // for no correction.
  EXPECT_EQ(s.P(2), -1.0);
  EXPECT_EQ(s.S(45), -9.0);
  EXPECT_EQ(s.IndependenceState, 1);
  EXPECT_EQ(s.DegreesOfFreedom, 2);
  EXPECT_EQ(s.DenominatorDf, 198);
}

TEST(FitStatistics, Cfa4SummaryAndRecords) {
  ReportRun r;
  // The interface file is opened and JFIT set before the statistics run, so both are in place when
  // PSTAT writes.
  r.open_interface();
  r.run.PRTINF.JFIT = 1;
  cfa4_statistics(r.run);
  PstatArguments args;
  args.independence_df = 6;
  PSTAT(r.run, args);
  const auto lines = r.listing();
  EXPECT_TRUE(in_order(lines, cfa4_ml_summary_lines()));
  const auto zvi = r.interface_lines();
  // Three blocks of three lines: a title, a format line and the data. The indices below rely on
  // this count, hence the ASSERT.
  ASSERT_EQ(zvi.size(), 9u);
  EXPECT_EQ(zvi[0], ">INTEGERS FOR MODEL STATISTICS");
  // Integers sit in fields of 8 columns, so offset 32 is the fifth field (the model df) and offset
  // 48 the seventh.
  EXPECT_EQ(zvi[2].substr(0, 24), "       3       0       0");
  EXPECT_EQ(zvi[2].substr(32, 8), "       2");
  EXPECT_EQ(zvi[2].substr(48, 8), "     198");
  EXPECT_EQ(zvi[3], ">PROBABILITIES FOR MODEL STATISTICS");
  EXPECT_EQ(zvi[4], "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "20");
  EXPECT_EQ(zvi[5].substr(0, 26), "  0.52723E-09  -1.0000    ");
  EXPECT_EQ(zvi[6], ">MODEL STATISTICS");
  EXPECT_EQ(zvi[8].substr(0, 39), "   195.54       42.727      0.90270    ");
  // Slots 10 and 11 print alike for CFA4, so exchanging them would go unnoticed here; the hs9 test
  // compares each with its own number.
  const char* slots7to14[] = {"  0.78150    ", "  0.35540    ", "  0.78513    ", "  0.10296    ",
                              "  0.10296    ", "  0.31989    ", "  0.24012    ", "  0.40563    "};
  // Reals take 13 columns each, so slot k starts at (k - 1) x 13: slot 7 at 78, slot 58 at 57 x
  // 13.
  for (int k = 7; k <= 14; ++k) EXPECT_EQ(zvi[8].substr((k - 1) * 13, 13), slots7to14[k - 7]) << k;
  EXPECT_EQ(zvi[8].substr(57 * 13, 13), "  0.21471    ");
  EXPECT_EQ(zvi[8].substr(44 * 13, 13), "  -9.0000    ");
}

TEST(FitStatistics, Hs9AgainstTheReference) {
  zav::Run run;
  const std::string f = "hs9_cfa_ml.fit.csv";
  const double T = testing::reference_value(f, "chisq");
  const double T0 = testing::reference_value(f, "baseline.chisq");
  // The reference file's fmin is half the minimum used here, hence the factor 2, which returns in
  // the check of slot 58.
  const float F = static_cast<float>(2.0 * testing::reference_value(f, "fmin"));
  InfoutArguments a = ml_pass(run, 9, 21, 301, T, T0, F);
  auto S = testing::hs9_S();
  auto Sigma = testing::hs9_Sigma();
  std::vector<double> R(45);
  for (int k = 0; k < 45; ++k) R[k] = Sigma[k] - S[k];
  double lnS = 0, Fv = 0;
  bool singular = false;
  CGFI(run, 3, {R.data(), S.data(), nullptr, nullptr}, 9, lnS, Fv, false, singular, {});
  INFOUT(run, a);
  const ModelStatisticsStore& s = run.ModelStatistics;
  // Relative error against the reference y, which must not be zero.
  auto rel = [](double x, double y) { return std::fabs(x - y) / std::fabs(y); };
  EXPECT_LT(rel(s.S(1), T0), 1e-4);
  EXPECT_LT(rel(s.S(2), T), 1e-4);
  EXPECT_LT(rel(s.S(7), testing::reference_value(f, "nfi")), 1e-4);
  EXPECT_LT(rel(s.S(8), testing::reference_value(f, "tli")), 1e-4);
  EXPECT_LT(rel(s.S(9), testing::reference_value(f, "cfi")), 1e-4);
  EXPECT_LT(rel(s.S(11), testing::reference_value(f, "srmr")), 1e-4);
  EXPECT_LT(rel(s.S(12), testing::reference_value(f, "rmsea")), 1e-4);
  EXPECT_LT(rel(s.P(1), testing::reference_value(f, "pvalue")), 1e-4);
  EXPECT_LT(rel(s.S(58), 2.0 * testing::reference_value(f, "fmin")), 1e-4);
  // The engine's bounds divide by N: times sqrt(301/300) they are the file's.
  EXPECT_LT(rel(s.S(13) * std::sqrt(301.0 / 300.0), testing::reference_value(f, "rmsea.ci.lower")), 1e-4);
  EXPECT_LT(rel(s.S(14) * std::sqrt(301.0 / 300.0), testing::reference_value(f, "rmsea.ci.upper")), 1e-4);
  // GFI, AGFI, RMR in closed form from hs9.cov and the estimates (R).
  EXPECT_LT(rel(s.S(3), 0.9433320433), 1e-4);
  EXPECT_LT(rel(s.S(4), 0.8937475812), 1e-4);
  EXPECT_LT(rel(s.S(10), 0.08245831733), 1e-4);
  // With T = 85.022 on 24 df: 85.022 - 48 = 37.022, and for slot 66 85.022 - 24 x (ln 301 + 1) =
  // -75.949.
  EXPECT_NEAR(s.S(65), 37.022, 1e-3);
  EXPECT_NEAR(s.S(66), -75.949, 1e-3);
}

struct EdgeCase {
  const char* name;
  double T, T0;
  int t, d0;
};

TEST(FitStatistics, EdgesOfTheIndices) {
  {
    // q above T0: cut to T0, NFI and IFI 0.
    zav::Run run;
    InfoutArguments a = ml_pass(run, 4, 8, 200, 250.0, 195.544076, 1.0f);
    INFOUT(run, a);
    EXPECT_EQ(run.ModelStatistics.S(7), 0.0);
    EXPECT_EQ(run.ModelStatistics.S(5), 0.0);
  }
  {
    // d = 0: no probability, no RMSEA, state 2.
    zav::Run run;
    InfoutArguments a = ml_pass(run, 4, 10, 200, 1.5, 195.544076, 0.01f);
    INFOUT(run, a);
    EXPECT_EQ(run.ModelStatistics.DegreesOfFreedom, 0);
    EXPECT_EQ(run.ModelStatistics.P(1), -1.0);
    EXPECT_EQ(run.ModelStatistics.S(12), -9.0);
    EXPECT_EQ(run.ModelStatistics.IndependenceState, 2);
  }
  {
    // T0 <= d0: state 3, NNFI and CFI at their marks, NFI, IFI, MFI computed.
    zav::Run run;
    InfoutArguments a = ml_pass(run, 4, 8, 200, 1.0, 5.0, 0.005f);
    INFOUT(run, a);
    const ModelStatisticsStore& s = run.ModelStatistics;
    EXPECT_EQ(s.IndependenceState, 3);
    EXPECT_EQ(s.S(8), -9.0);
    EXPECT_EQ(s.S(9), -9.0);
    // 1 - 1/5 = 0.8: NFI divides by T0 itself, whereas NNFI and CFI need T0 - d0, here 5 - 6 = -1.
    EXPECT_NEAR(s.S(7), 0.8, 1e-12);
    EXPECT_NE(s.S(5), -9.0);
    EXPECT_NE(s.S(6), -9.0);
  }
  {
    // q < de: RMSEA 0, CFI 1.
    zav::Run run;
    InfoutArguments a = ml_pass(run, 4, 8, 200, 1.0, 195.544076, 0.005f);
    INFOUT(run, a);
    EXPECT_EQ(run.ModelStatistics.S(12), 0.0);
    EXPECT_EQ(run.ModelStatistics.S(9), 1.0);
    EXPECT_EQ(run.ModelStatistics.S(13), 0.0);  // no noncentrality reaches the upper quantile
  }
}

TEST(FitStatistics, AdjustedDegreesOfFreedomRoundToNearestAndNotBelowOne) {
  struct Case {
    double ratio;
    int df;
  };
  // 1.5 giving 2 rules out truncation, 1.4 and 2.49 rule out rounding up, and 0.3 would round to 0
  // but is raised to 1.
  for (const Case& c : {Case{1.4, 1}, Case{1.5, 2}, Case{0.3, 1}, Case{2.49, 2}}) {
    zav::Run run;
    InfoutArguments a = ml_pass(run, 4, 8, 200, 42.726768, 195.544076, 0.2147074f);
    a.correction_kind = 1;
    run.Traces.UGammaTrace = 2.0;
    run.Traces.UGamma2Trace = 1.0;
    // The expected df is this value over UGamma2Trace, which is 1. UGammaTrace squared would give
    // 4, which no case expects.
    run.Traces.UGammaTraceSq = c.ratio;
    INFOUT(run, a);
    EXPECT_EQ(run.ModelStatistics.MeanVarianceDf, c.df) << c.ratio;
  }
}

TEST(FitSummary, DifferenceTestOnZeroDegreesOfFreedomHasNoProbability) {
  ReportRun r;
  zav::Run& run = r.run;
  // INFOUT is not run here: ml_pass fills the store and the fields PSTAT needs are set by hand.
  ml_pass(run, 4, 8, 200, 10.0, 195.5, 0.05f);
  run.ModelStatistics.DegreesOfFreedom = 5;
  run.DFTINF.DTSTAGE = 3;
  // Equal df give 5 - 5 = 0 while the chi-squares still differ by 12 - 10 = 2.000, so the
  // statistic is printed without a probability.
  run.DifferenceTest.Df[0] = run.DifferenceTest.Df[1] = 5;
  run.DifferenceTest.ChiSquare[0] = 12.0;
  run.DifferenceTest.ChiSquare[1] = 10.0;
  PstatArguments args;
  PSTAT(run, args);
  const auto lines = r.listing();
  const int k = testing::find_line(
      lines, "  BASIC DIFFERENCE TEST         =        2.000 BASED ON     0 DEGREES OF FREEDOM");
  // Stops the test when the line is absent, since k + 1 and k + 2 are used as indices next.
  ASSERT_GE(k, 0);
  EXPECT_EQ(lines[k + 1], "  NONPOSITIVE DEGREES OF FREEDOM. PROBABILITY COMPUTATIONS ARE UNDEFINED.");
  EXPECT_EQ(lines[k + 2], "  " + std::string(78, '-'));
}

TEST(FitSummary, NegativeScalingCorrectionGivesNoRobustDifferenceTest) {
  // The basic difference is 2 on 7 - 5 = 2 df in both rounds. Dividing by 1.25 gives a usable 1.6,
  // by -0.5 a negative chi-square, so the robust line must appear for the positive value alone.
  for (double cd : {-0.5, 1.25}) {
    ReportRun r;
    zav::Run& run = r.run;
    ml_pass(run, 4, 8, 200, 10.0, 195.5, 0.05f);
    run.ModelStatistics.DegreesOfFreedom = 5;
    run.ModelStatistics.S(45) = 9.0;
    run.DFTINF.DTSTAGE = 3;
    run.DifferenceTest.Df[0] = 7;
    run.DifferenceTest.Df[1] = 5;
    run.DifferenceTest.ChiSquare[0] = 12.0;
    run.DifferenceTest.ChiSquare[1] = 10.0;
    run.DifferenceTest.Cd = cd;
    PstatArguments args;
    args.correction_kind = 1;
    PSTAT(run, args);
    bool found = false;
    // rfind with position 0 matches at the start of the line or not at all, a prefix test.
    for (const auto& l : r.listing()) found |= l.rfind("  ROBUST SCALED DIFFERENCE TEST =", 0) == 0;
    EXPECT_EQ(found, cd > 0) << cd;
  }
}

TEST(FitSummary, NormalizedKurtosisUsesMardiasVariance) {
  ReportRun r;
  zav::Run& run = r.run;
  ml_pass(run, 4, 8, 200, 10.0, 195.5, 0.05f);
  run.ModelStatistics.DegreesOfFreedom = 2;
  run.ModelStatistics.S(55) = 9.0;
  run.ModelStatistics.S(54) = 3.0;
  PstatArguments args;
  args.correction_kind = 2;
  // Together with N = 200 from ml_pass this is the p of the variance 8p(p + 2)/N.
  args.measured_variables = 4;
  PSTAT(run, args);
  // 3 / sqrt(8 x 4 x 6 / 200) = 3.0619
  EXPECT_TRUE(
      in_order(r.listing(), {"  EXPERIMENTAL KURTOSIS =     3.000", "  NORMALIZED VALUE      =     3.062"}));
}

TEST(FitSummary, ZeroDegreesOfFreedomAndConditionCode) {
  ReportRun r;
  zav::Run& run = r.run;
  run.PRTINF.JFIT = 1;
  // Three variables give 6 moments for 6 free parameters, a saturated model with chi-square 0 on 0
  // df.
  InfoutArguments a = ml_pass(run, 3, 6, 100, 0.0, 120.0, 0.0f);
  std::vector<std::int32_t> status(6, -20);
  // One code differs from the -20 that ml_pass assigns, and ConditionCount must come out as 1, so
  // the other five are not counted.
  status[0] = 21;
  // Replaces the shared buffer with this local vector, which has to outlive the INFOUT call.
  a.status = status.data();
  INFOUT(run, a);
  PstatArguments args;
  // PSTAT takes the flag from its own arguments, so it is set here separately from the status
  // codes given to INFOUT.
  args.condition_flag = 1;
  args.independence_df = 3;
  PSTAT(run, args);
  const auto lines = r.listing();
  EXPECT_TRUE(
      in_order(lines, {"  *** WARNING *** TEST RESULTS MAY NOT BE APPROPRIATE DUE TO CONDITION CODE",
                       "  CHI-SQUARE =        0.000 BASED ON       0 DEGREES OF FREEDOM",
                       "  NONPOSITIVE DEGREES OF FREEDOM. PROBABILITY COMPUTATIONS ARE UNDEFINED.",
                       "  NON-NORMED FIT INDEX WILL NOT BE COMPUTED BECAUSE A DEGREES OF FREEDOM IS ZERO.",
                       "  CANNOT COMPUTE BOUNDARY OF CONFIDENCE INTERVAL"}));
  // The probability line must be missing altogether, which in_order cannot show.
  for (const auto& l : lines)
    EXPECT_NE(l.rfind("  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS", 0), 0u);
  EXPECT_EQ(run.ModelStatistics.ConditionCount, 1);
}

}  // namespace
}  // namespace zav
