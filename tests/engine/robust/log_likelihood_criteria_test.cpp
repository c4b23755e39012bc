// The -2 ln L sum of AICSUM and the information criteria INFOUT forms
// from it, for groups with and without a mean structure.
//
// Two measured variables (V1 dependent, V2 independent), computed by hand:
//   Sigma = [[2, 1], [1, 2]], |Sigma| = 3, Sigma^-1 = [[2, -1], [-1, 2]] / 3;
//   S_c = [[3, 1], [1, 1]]: tr(S_c Sigma^-1) = (6 - 2 + 2) / 3 = 2;
//   xbar = (1, 2).
// The mean structure adds the constant V999 as the third variable:
//   A = [[S_c + xbar xbar', xbar], [xbar', 1]] = [[4, 3, 1], [3, 5, 2], [1, 2, 1]];
//   with mu = (0, 1), d = xbar - mu = (1, 1), d' Sigma^-1 d = 2/3, the model
//   moments M = [[Sigma + mu mu', mu], [mu', 1]] = [[2, 1, 0], [1, 3, 1],
//   [0, 1, 1]], |M| = 3
//   and M^-1 = [[2, -1, 1], [-1, 2, -2], [1, -2, 5]] / 3 (M M^-1 = I checked
//   row by row);
//   with mu = xbar, d = 0, M = [[3, 3, 1], [3, 6, 2], [1, 2, 1]], |M| = 3
//   and M^-1 = [[2/3, -1/3, 0], [-1/3, 2/3, -1], [0, -1, 3]].
// The term of a group is (N - 1)(ln|Sigma| + tr(S_c Sigma^-1) + d' Sigma^-1 d)
// over its two measured variables, the constant being none of them; the
// sample-variable sum is N x 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "robust/fit_statistics.h"

namespace zav {
namespace {

const std::vector<double> kSc = {3, 1, 1};  // packed 2 x 2
const std::vector<double> kSigmaInverse = {2.0 / 3, -1.0 / 3, 2.0 / 3};
const std::vector<double> kRaw = {4, 3, 5, 1, 2, 1};  // packed 3 x 3
const std::vector<double> kMomentsInverse = {2.0 / 3, -1.0 / 3, 2.0 / 3, 1.0 / 3, -2.0 / 3, 5.0 / 3};
const std::vector<double> kMomentsInverseAtMeans = {2.0 / 3, -1.0 / 3, 2.0 / 3, 0.0, -1.0, 3.0};

// The current group: V1 dependent, V2 (and V999 with means) independent.
void group(Run& run, int g, int N, bool means) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.NIV = means ? 2 : 1;
  b.NV = b.NDV + b.NIV;
  b.NV2 = b.NV * (b.NV + 1) / 2;
  b.IANALY = means ? 1 : 0;
  b.NCASES = N;
  run.IGROUP = g;
}

struct GroupCase {
  bool means;
  const std::vector<double>* A;
  const std::vector<double>* B;
  int N;
};

struct Case {
  const char* label;
  std::vector<GroupCase> groups;
  double minus2lnl;  // the sum before INFOUT's constant
  int sample_variables;
};

TEST(LogLikelihoodCriteria, AicsumSumsTheCentralAndMeanTerms) {
  const double ln3 = std::log(3.0);
  const Case cases[] = {
      {"covariances only", {{false, &kSc, &kSigmaInverse, 10}}, 9 * (ln3 + 2), 20},
      {"mean structure", {{true, &kRaw, &kMomentsInverse, 10}}, 9 * (ln3 + 2 + 2.0 / 3), 20},
      {"mean structure fitting the means", {{true, &kRaw, &kMomentsInverseAtMeans, 10}}, 9 * (ln3 + 2), 20},
      {"two groups",
       {{true, &kRaw, &kMomentsInverse, 10}, {true, &kRaw, &kMomentsInverseAtMeans, 5}},
       9 * (ln3 + 2 + 2.0 / 3) + 4 * (ln3 + 2),
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    zav::Run run;
    // A previous solution's sums, which the first group clears.
    run.ModelStatistics.S(71) = 500.0;
    run.ModelStatistics.AicSampleVariables = 77;
    int g = 0;
    for (const GroupCase& gc : c.groups) {
      group(run, ++g, gc.N, gc.means);
      AICSUM(run, gc.A->data(), gc.B->data(), 3, 0, ln3);
    }
    EXPECT_NEAR(run.ModelStatistics.S(71), c.minus2lnl, 1e-12);
    EXPECT_EQ(run.ModelStatistics.AicSampleVariables, c.sample_variables);
  }
}

// Only the model pass of an ML solution adds its terms.
TEST(LogLikelihoodCriteria, AicsumLeavesOtherPassesAlone) {
  struct Call {
    const char* label;
    int method, pass;
  };
  const Call calls[] = {{"GLS", 2, 0}, {"LS", 1, 0}, {"independence pass", 3, 1}};
  for (const Call& c : calls) {
    SCOPED_TRACE(c.label);
    zav::Run run;
    run.ModelStatistics.S(71) = 500.0;
    run.ModelStatistics.AicSampleVariables = 77;
    group(run, 1, 10, true);
    AICSUM(run, kRaw.data(), kMomentsInverse.data(), c.method, c.pass, std::log(3.0));
    EXPECT_EQ(run.ModelStatistics.S(71), 500.0);
    EXPECT_EQ(run.ModelStatistics.AicSampleVariables, 77);
  }
}

// INFOUT completes the sum of the mean-structure group: AIC = -2 ln L + 2t
// and BIC = -2 ln L + t ln N with -2 ln L = the sum + N p ln(2 pi), p = 2;
// t = 5 (the three covariance parameters and two intercepts).
TEST(LogLikelihoodCriteria, MeanStructureCriteria) {
  zav::Run run;
  const int N = 10, t = 5;
  group(run, 1, N, true);
  AICSUM(run, kRaw.data(), kMomentsInverse.data(), 3, 0, std::log(3.0));
  ModelStatisticsStore& s = run.ModelStatistics;
  s.SampleSize = N;
  s.GroupCount = 1;
  s.FitMultiplier = static_cast<float>(N - 1);
  s.MomentCount = 5;
  s.S(1) = 10.0;
  s.S(2) = 0.0;
  std::vector<std::int32_t> status(t, -20);
  InfoutArguments a;
  a.status = status.data();
  a.free_parameters = t;
  a.gfi_moments = 6;
  a.independence_df = 1;
  a.closed_form = true;
  a.method = 3;
  INFOUT(run, a);
  const double minus2lnl = 9 * (std::log(3.0) + 2 + 2.0 / 3) + N * 2 * std::log(2 * M_PI);
  EXPECT_NEAR(s.S(71), minus2lnl + 2 * t, 1e-9);
  EXPECT_NEAR(s.S(72), minus2lnl + t * std::log(static_cast<double>(N)), 1e-9);
}

}  // namespace
}  // namespace zav
