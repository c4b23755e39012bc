// Liu's approximation and Imhof's probability. Expected values: the
// upper tail of chi2(3) at 7.814728 is 0.05 (R qchisq(0.95, 3)); for
// Q = 2 chi2(2) + chi2(2) the tail at 10 is 2 e^-2.5 - e^-5 = 0.157432
// (the difference of the two exponential tails, a closed form); for
// weights (2, 1, 0.5) at 10 R's integrate() of Imhof's formula gives
// 0.047916.
#include "robust/weighted_chisquares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zav {
namespace {

// One group is needed for LIUCHI to compute anything, and 101 cases make the multiplier of the
// statistic N - 1 = 100.
void liu_run(zav::Run& run, int full) {
  run.NGRDEF = 1;
  run.BWVARS.NCASES = 101;
  run.LIUCHS = full;
}

// U = Gamma = I_3 packed: U Gamma = I_3.
const std::vector<double> kIdentity3 = {1, 0, 1, 0, 0, 1};
const std::vector<double> kE = {0.1, -0.2, 0.05};

// With U Gamma = I_3 the traces of its square and its cube are both 3, hence 3^3 = 27 and 3^2 = 9.
// Liu's degrees of freedom are then 27 / 9 = 3 with no noncentrality, so the statistic stays T =
// 100 x 0.0525 = 5.25.
TEST(Liu, UnitEigenvaluesGiveTheStatisticItself) {
  zav::Run run;
  liu_run(run, 1);
  LIUCHI(run, 3, kE.data(), kIdentity3.data(), kIdentity3.data());
  const double T = 100.0 * (0.01 + 0.04 + 0.0025);
  EXPECT_NEAR(run.LiuDF, 3.0, 1e-12);
  EXPECT_NEAR(run.LiuNoncentrality, 0.0, 1e-12);
  EXPECT_NEAR(run.LiuStatistic, T, 1e-12);
  EXPECT_NEAR(run.Traces.UGamma2TraceCubed, 27.0, 1e-12);
  EXPECT_NEAR(run.Traces.UGamma3TraceSq, 9.0, 1e-12);
}

// The traces are filled whatever LIUCHS holds; the Liu fields keep the values of a fresh run, -9
// and 0.
TEST(Liu, WithoutTheFullSwitchOnlyTheTracesChange) {
  zav::Run run;
  liu_run(run, 0);
  LIUCHI(run, 3, kE.data(), kIdentity3.data(), kIdentity3.data());
  EXPECT_EQ(run.LiuStatistic, -9.0);
  EXPECT_EQ(run.LiuDF, 0.0);
  EXPECT_NEAR(run.Traces.UGamma2TraceCubed, 27.0, 1e-12);
}

TEST(Liu, SeveralGroupsChangeNothing) {
  zav::Run run;
  liu_run(run, 1);
  run.NGRDEF = 2;
  // A preset 5 tells an untouched trace from a recomputed one, which would be 27.
  run.Traces.UGamma2TraceCubed = 5.0;
  LIUCHI(run, 3, kE.data(), kIdentity3.data(), kIdentity3.data());
  EXPECT_EQ(run.LiuStatistic, -9.0);
  EXPECT_EQ(run.Traces.UGamma2TraceCubed, 5.0);
}

// U = 0 makes each trace zero, so Liu's ratios of traces have no value and -9 stays even with the
// switch on.
TEST(Liu, AZeroProductLeavesTheMark) {
  zav::Run run;
  liu_run(run, 1);
  const std::vector<double> zero(6, 0.0);
  LIUCHI(run, 3, kE.data(), zero.data(), kIdentity3.data());
  EXPECT_EQ(run.LiuStatistic, -9.0);
  EXPECT_EQ(run.LiuDF, 0.0);
}

// LIUINIT also clears LIUCHS, so a caller has to set the switch after it, not before.
TEST(Liu, InitResetsTheValuesAndTheSwitch) {
  zav::Run run;
  liu_run(run, 1);
  run.LiuStatistic = 3.0;
  run.LiuProbability = 0.5;
  LIUINIT(run);
  EXPECT_EQ(run.LiuStatistic, -9.0);
  EXPECT_EQ(run.LiuProbability, -1.0);
  EXPECT_EQ(run.LIUCHS, 0);
}

// p is the upper tail, P(Q > x), for Q the sum of lambda[i] times independent chi-squares of 1 df.
struct ImhofCase {
  std::vector<double> lambda;
  double x, p;
};

TEST(Imhof, TailProbabilitiesToTheRequestedAccuracy) {
  const ImhofCase cases[] = {
      {{1, 1, 1}, 7.814728, 0.05},
      {{2, 2, 1, 1}, 10.0, 2.0 * std::exp(-2.5) - std::exp(-5.0)},
      {{2, 1, 0.5}, 10.0, 0.047916},
  };
  for (const ImhofCase& c : cases) {
    SCOPED_TRACE(c.x);
    zav::Run run;
    run.ImhofStatistic = c.x;
    const int n = static_cast<int>(c.lambda.size());
    std::vector<double> wi(n, 0.0);
    // Starting from 0 shows that IMHOFP sets the multiplicities itself: equal eigenvalues are not
    // merged, each keeps a 1.
    std::vector<std::int32_t> mult(n, 0);
    IMHOFP(run, n, c.lambda.data(), wi.data(), mult.data());
    EXPECT_EQ(run.ImhofStatus, 0);
    EXPECT_NEAR(run.ImhofProbability, c.p, 1e-4);
    for (int m : mult) EXPECT_EQ(m, 1);
  }
}

// The pair 0.5 +- 0.2i has no place in a real weighted sum; the status reports it and the
// probability stays outside [0, 1].
TEST(Imhof, AComplexPairGivesStatusOne) {
  zav::Run run;
  run.ImhofStatistic = 5.0;
  const std::vector<double> wr = {1.0, 0.5, 0.5};
  std::vector<double> wi = {0.0, 0.2, -0.2};
  std::vector<std::int32_t> mult(3);
  IMHOFP(run, 3, wr.data(), wi.data(), mult.data());
  EXPECT_EQ(run.ImhofStatus, 1);
  EXPECT_EQ(run.ImhofProbability, -1.0);
}

TEST(Imhof, TinyEigenvaluesGiveStatusFour) {
  zav::Run run;
  run.ImhofStatistic = 5.0;
  const std::vector<double> wr = {5e-5, -2e-5};
  std::vector<double> wi(2, 0.0);
  std::vector<std::int32_t> mult(2);
  IMHOFP(run, 2, wr.data(), wi.data(), mult.data());
  EXPECT_EQ(run.ImhofStatus, 4);
  EXPECT_EQ(run.ImhofProbability, -1.0);
}

TEST(Imhof, FarTailsAreExactlyZeroOrOne) {
  const std::vector<double> lambda = {1, 1, 1};
  const std::vector<std::int32_t> mult = {1, 1, 1};
  const std::vector<double> delta(3, 0.0);
  // Neither start value is a result expected below, so the first checks prove that the call wrote
  // both.
  double prob = -1;
  int ier = -1;
  // Zero delta makes the chi-squares central; 200 lies far beyond the mean of 3.
  IMHOF(lambda.data(), mult.data(), delta.data(), 3, 200.0, 1e-4f, 1e-4f, 1e-4f, prob, ier);
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(prob, 0.0, 1e-4);
  IMHOF(lambda.data(), mult.data(), delta.data(), 0, 1.0, 1e-4f, 1e-4f, 1e-4f, prob, ier);
  EXPECT_EQ(ier, 2);
  // A multiplicity below 1 is refused with prob = -2, distinct from the -1 that IMHOFP leaves.
  const std::vector<std::int32_t> bad = {1, 0, 1};
  IMHOF(lambda.data(), bad.data(), delta.data(), 3, 1.0, 1e-4f, 1e-4f, 1e-4f, prob, ier);
  EXPECT_EQ(ier, 3);
  EXPECT_EQ(prob, -2.0);
}

}  // namespace
}  // namespace zav
