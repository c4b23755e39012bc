// The corrections of an interaction model on small matrices: the run
// matrix of INTCOR against -2r (P delta)' B (P delta) computed directly,
// the chi-square term of INTCHI from 0 at the first group, and the trace
// accumulators of INTROB with a trace of 0 and the independence model's.
#include <gtest/gtest.h>

#include <vector>

#include "common/run.h"
#include "tests/interactions.h"

namespace zav {
namespace {

// delta: 3 moments x 2 parameters; P = I; B packed [[2, 0, 1], [0, 1, 0],
// [1, 0, 3]].
const std::vector<double> kDelta = {1, 0, 2, 0, 1, 1};
const std::vector<double> kB = {2, 0, 1, 1, 0, 3};

TEST(InteractionCorrections, RunMatrixIsTheScaledGroupBlock) {
  zav::Run run;
  run.INTCOM.NINCON = 0;
  std::vector<double> P = {1, 0, 1, 0, 0, 1};
  std::vector<double> runm(3, -5.0);
  INTCOR(run, kDelta.data(), kB.data(), 0.5f, 3, 2, nullptr, 0, P.data(), runm.data());
  // delta' B delta: column 1 (1, 0, 2): 1*2*1 + 2*1*1*2 + 2*3*2 = 2 + 4 + 12 = 18;
  // (2, 1): (0,1,1) B (1,0,2)' = 0 + 0 + 1*(1*1 + 3*2) = 7; (2, 2): 1 + 3 = 4.
  EXPECT_EQ(runm, (std::vector<double>{-18.0, -7.0, -4.0}));
  // Two groups' worth of rows, the second tied to the first: parameter 2
  // takes parameter 1's row and column.
  run.INTCOM.NINCON = 1;
  const std::vector<std::int32_t> tied = {3, 4};
  std::vector<double> P2 = {1, 0, 1, 0, 0, 1};
  std::vector<double> big(10, -5.0);
  INTCOR(run, kDelta.data(), kB.data(), 0.5f, 3, 2, tied.data(), 2, P2.data(), big.data());
  EXPECT_EQ(std::vector<double>(big.begin() + 6, big.end()), (std::vector<double>{0, 0, -18.0, -18.0}));
  EXPECT_EQ(std::vector<double>(P2.begin(), P2.begin() + 3), (std::vector<double>{18.0, 18.0, 18.0}));
}

TEST(InteractionCorrections, ChiSquareStartsAtTheFirstGroup) {
  zav::Run run;
  run.IGROUP = 1;
  const std::vector<double> V = {1, 0, 1};  // packed I of order 2
  const std::vector<double> A = {1, 0, 1, 0, 0, 1};
  const std::vector<double> e = {1, 0, 1};
  double chi = 99.0;
  INTCHI(run, kDelta.data(), V.data(), A.data(), 0.5f, e.data(), 3, 2, 10.0, chi);
  // X = delta delta' - I; e'Xe = (e'delta)(delta'e) - e'e = (3^2 + 1^2) - 2 = 8.
  EXPECT_DOUBLE_EQ(chi, 80.0);
  run.IGROUP = 2;
  INTCHI(run, kDelta.data(), V.data(), A.data(), 0.5f, e.data(), 3, 2, 10.0, chi);
  EXPECT_DOUBLE_EQ(chi, 160.0);
}

TEST(InteractionCorrections, ATraceOfZeroMarksTheStatistics) {
  zav::Run run;
  const std::vector<double> V = {1, 0, 1};
  const std::vector<double> zero(6, 0.0), identity = {1, 0, 1, 0, 0, 1};
  run.IGROUP = 1;
  INTROB(run, kDelta.data(), V.data(), zero.data(), 0.5f, 3, 2, {false, false, false, 1}, nullptr);
  EXPECT_EQ(run.InteractionTrace.T1, -9.0);
  EXPECT_EQ(run.InteractionTrace.T2, -9.0);
  run.IGROUP = 2;
  INTROB(run, kDelta.data(), V.data(), identity.data(), 0.5f, 3, 2, {false, false, false, 1}, nullptr);
  EXPECT_EQ(run.InteractionTrace.T1, -9.0);
  EXPECT_EQ(run.InteractionTrace.T2, -9.0);
  EXPECT_EQ(run.InteractionTrace.T0, -9.0);
  // A fresh first group: U = I + delta delta', tr(U I) = 3 + 5 + 2 = 10.
  run.IGROUP = 1;
  std::vector<double> R(3);
  INTROB(run, kDelta.data(), V.data(), identity.data(), 0.5f, 3, 2, {false, false, false, 1}, R.data());
  EXPECT_DOUBLE_EQ(run.InteractionTrace.T1, 3.0 + 5.0 + 2.0);
  EXPECT_DOUBLE_EQ(run.InteractionTrace.T2, 100.0);
  // R = 2r delta' delta = (5, 2, 2).
  EXPECT_EQ(R, (std::vector<double>{5.0, 2.0, 2.0}));
}

// The independence model's trace: its diagonal residual weight w0 against
// Gamma's diagonal, from 0 at the first group, summed over the groups; a
// trace of 0 marks it -9 for the later groups.
TEST(InteractionCorrections, IndependenceTraceOfTheDiagonalWeight) {
  zav::Run run;
  const std::vector<double> V = {1, 0, 1};
  // Gamma packed [[2, 1, 0], [1, 3, 0], [0, 0, 5]].
  const std::vector<double> gamma = {2, 1, 3, 0, 0, 5}, w0 = {0.5, 0.0, 2.0}, none(3, 0.0);
  run.IGROUP = 1;
  INTROB(run, kDelta.data(), V.data(), gamma.data(), 0.5f, 3, 2, {false, false, false, 1, w0.data()},
         nullptr);
  EXPECT_DOUBLE_EQ(run.InteractionTrace.T0, 0.5 * 2 + 2.0 * 5);
  run.IGROUP = 2;
  INTROB(run, kDelta.data(), V.data(), gamma.data(), 0.5f, 3, 2, {false, false, false, 1, w0.data()},
         nullptr);
  EXPECT_DOUBLE_EQ(run.InteractionTrace.T0, 2 * (0.5 * 2 + 2.0 * 5));
  run.IGROUP = 1;
  INTROB(run, kDelta.data(), V.data(), gamma.data(), 0.5f, 3, 2, {false, false, false, 1, none.data()},
         nullptr);
  EXPECT_EQ(run.InteractionTrace.T0, -9.0);
  run.IGROUP = 2;
  INTROB(run, kDelta.data(), V.data(), gamma.data(), 0.5f, 3, 2, {false, false, false, 1, w0.data()},
         nullptr);
  EXPECT_EQ(run.InteractionTrace.T0, -9.0);
}

}  // namespace
}  // namespace zav
