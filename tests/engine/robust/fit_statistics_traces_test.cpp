// INFOUT fed with the traces of a failed case-robust estimation: the
// trace in use is the failure mark (CaseRobustTrace -1.0) while the
// mean-and-variance traces of the group are kept; neither the adjusted
// nor the skewness-adjusted statistic may be formed from the mark.
#include <gtest/gtest.h>

#include "robust/fit_statistics.h"
#include "robust_fixture.h"

namespace zav {
namespace {

// CFA4's statistics before INFOUT (ML chi-square 42.726768, independence
// 195.544076 on 6 df) and INFOUT's arguments for correction kind `kind`.
InfoutArguments cfa4_statistics(zav::Run& run, std::vector<std::int32_t>& status, int kind) {
  testing::one_factor_group(run, 4);
  run.BWVARS.NCASES = 200;
  ModelStatisticsStore& s = run.ModelStatistics;
  s.SampleSize = 200;
  s.GroupCount = 1;
  s.FitMultiplier = 199.0f;
  s.MomentCount = 10;
  s.S(2) = 42.726768;
  s.S(1) = 195.544076;
  status.assign(8, -20);
  InfoutArguments a;
  a.F = 0.2147074f;
  a.status = status.data();
  a.free_parameters = 8;
  a.gfi_moments = 10;
  a.independence_df = 6;
  a.closed_form = true;
  a.method = 3;
  a.correction_kind = kind;
  return a;
}

TEST(FitStatisticsTraces, FailedCaseRobustTraceFormsNoAdjustedStatistic) {
  zav::Run run;
  std::vector<std::int32_t> status;
  InfoutArguments a = cfa4_statistics(run, status, 3);
  ModelStatisticsStore& s = run.ModelStatistics;
  run.SPECIFICATIONS.CaseWeighting = -1;
  run.Traces.CaseRobustTrace = -1.0;
  run.Traces.UGammaTraceSq = 25.0;
  run.Traces.UGamma2Trace = 31.7;
  run.Traces.UGamma2TraceCubed = 31.7 * 31.7 * 31.7;
  run.Traces.UGamma3TraceSq = 45.7 * 45.7;
  INFOUT(run, a);
  EXPECT_EQ(s.S(73), -9.0);
  EXPECT_EQ(s.S(74), -9.0);
  EXPECT_EQ(s.S(54), -9.0);
  // The same traces with a trace in use form both.
  zav::Run ok;
  testing::one_factor_group(ok, 4);
  ok.ModelStatistics = s;
  ok.ModelStatistics.S(2) = 42.726768;
  ok.ModelStatistics.S(1) = 195.544076;
  ok.SPECIFICATIONS.CaseWeighting = -1;
  ok.Traces = run.Traces;
  ok.Traces.CaseRobustTrace = 5.0;
  INFOUT(ok, a);
  EXPECT_NEAR(ok.ModelStatistics.S(73), 42.726768 * 5.0 / 31.7, 1e-9);
}

// The experimental kurtosis 2K - p(p + 2) of the corrected statistics
// comes from a kurtosis trace K only when one was formed.
TEST(FitStatisticsTraces, KurtosisNeedsAFormedKurtosisTrace) {
  for (const double K : {-9.0, 60.0}) {
    SCOPED_TRACE(K);
    zav::Run run;
    std::vector<std::int32_t> status;
    InfoutArguments a = cfa4_statistics(run, status, 2);
    ModelStatisticsStore& s = run.ModelStatistics;
    a.measured_variables = 4;
    run.SPECIFICATIONS.TestKurtosis = 1;
    run.KurtosisTrace = K;
    INFOUT(run, a);
    EXPECT_EQ(s.S(54), K < 0 ? -9.0 : 2.0 * 60.0 - 4.0 * 6.0);
  }
}

}  // namespace
}  // namespace zav
