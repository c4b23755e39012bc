// The stepwise kernel of the Wald and LM tables: the predicted RMSEA and
// CFI (closed forms, by hand), the table line CHIVAL in its layouts and
// codes, the correlations of user constants (by hand, mid-ranks) and the
// prioritized order of a priori entries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "estimation/estimation_kernel.h"
#include "numerics/distributions.h"
#include "tests/tests.h"
#include "tests/tests_internal.h"

namespace zav {
namespace {

using testing::ReportRun;
using testing::rtrim;

struct PredCase {
  double chi;
  int k;
  double rmsea, cfi;
};

// T 50, d 10, T0 500, B 485, n 199, G 1: RMSEA = sqrt((T'/d' - 1)/n),
// CFI = 1 - (T' - d')/B held in [0, 1]; worked by hand.
TEST(PredictedFit, TableOfCases) {
  zav::Run run;
  run.LMFIT = {50.0, 10, 500.0, 485.0, 1};
  run.STPTST.CHIMUL = 199.0f;
  const PredCase cases[] = {
      {20, 1, 0.108283, 0.956701}, {41, 1, 0.0, 1.0}, {45, 1, 99.999, 1.0}, {5, 10, 99.999, 0.907216}};
  for (const PredCase& c : cases) {
    SCOPED_TRACE(c.chi);
    double cfi = 0, rmsea = 0;
    LMPRED(run, c.chi, c.k, cfi, rmsea);
    EXPECT_NEAR(rmsea, c.rmsea, 5e-7);
    EXPECT_NEAR(cfi, c.cfi, 5e-7);
  }
  run.LMFIT.B = 0.0;
  double cfi = 0, rmsea = 0;
  LMPRED(run, 20, 1, cfi, rmsea);
  EXPECT_EQ(cfi, 9.999);
  // A model chi-square that was not formed (its mark -9) predicts nothing:
  // both marks, though T' = -9 - chi and B would give numbers.
  run.LMFIT = {-9.0, 10, 500.0, 485.0, 1};
  for (const double chi : {0.0, 20.0}) {
    SCOPED_TRACE(chi);
    LMPRED(run, chi, 1, cfi, rmsea);
    EXPECT_EQ(rmsea, 99.999);
    EXPECT_EQ(cfi, 9.999);
  }
}

// One CHIVAL call on a matrix whose objective cell is -chi/n.
struct LineRun {
  ReportRun r;
  double cell = 0.0;
  int code = 0, process = 1;
  LineRun() {
    r.run.STPTST.CHIMUL = 100.0f;
    r.run.STPTST.IDFBAS = 0;
  }
  void call(double chi, int step, double increment, int mode, int noprob = 0, int group = 0, int item = 1) {
    cell = -chi / 100.0;
    double p = 1.0;
    SA01AD(increment, 1, p);
    CHIVAL(r.run,
           StepLine{.A = &cell,
                    .corner = 1,
                    .step = step,
                    .item = item,
                    .label = "  E8E4  ",
                    .group = group,
                    .increment = increment,
                    .increment_prob = p,
                    .test_mode = mode,
                    .level = 0.05f,
                    .noprob = noprob},
           code, process);
  }
};

TEST(StepwiseLine, ShortLayoutOneGroupAndGroups) {
  LineRun t;
  t.r.run.STPTST.ModelDf = 10;
  t.call(0.6117538536, 1, 0.6117538536, 0);
  t.call(1.150434391, 2, 0.5386805373, 0, 0, 2);
  const auto l = t.r.listing();
  ASSERT_EQ(l.size(), 2u);
  // 1X,I4,3X,A4,",",A4,F11.3,3X,I4,6X,F5.3,7X,F11.3,7X,F5.3 with chi-square
  // probabilities pchisq(0.6118, 1) = 0.434 and pchisq(1.1504, 2) = 0.563.
  EXPECT_EQ(l[0], "    1     E8,E4        0.612      1      0.434             0.612       0.434");
  // With a group: 1X,I4,I4,",",A4,",",A4,F11.3,I6,F11.3,F18.3,F12.3.
  EXPECT_EQ(l[1], "    2   2,  E8,E4        1.150     2      0.563             0.539       0.463");
  EXPECT_EQ(t.code, 0);
}

TEST(StepwiseLine, WaldFirstStepSignificantWritesNothing) {
  LineRun t;
  t.call(5.0, 1, 5.0, -1);
  EXPECT_EQ(t.code, 8);
  EXPECT_EQ(t.process, 9);
  EXPECT_TRUE(t.r.listing().empty());
}

TEST(StepwiseLine, DegreesOfFreedomEndOnlyTheLmTest) {
  LineRun lm;
  lm.r.run.STPTST.ModelDf = 2;
  lm.r.run.STPTST.IDFBAS = 1;
  lm.call(3.0, 1, 1.0, 0);
  EXPECT_EQ(lm.code, 9);
  EXPECT_EQ(lm.r.listing().size(), 1u);
  // A Wald step never ends on the model's degrees of freedom: dropping
  // parameters adds degrees of freedom.
  LineRun wald;
  wald.r.run.STPTST.ModelDf = 2;
  wald.r.run.STPTST.IDFBAS = 1;
  wald.r.run.STPTST.NVOBS = 1;
  wald.r.run.STPTST.NFREE = -1;
  wald.call(0.5, 1, 0.5, -1);
  EXPECT_EQ(wald.code, 0);
}

TEST(StepwiseLine, HancockLayoutThenShort) {
  LineRun t;
  t.r.run.LMFIT = {50.0, 10, 500.0, 485.0, 1};
  t.r.run.STPTST.ModelDf = 10;
  t.r.run.STPTST.IHNCDF = 1;
  t.call(20.0, 1, 20.0, 0);
  t.call(25.0, 2, 5.0, 0);
  const auto l = t.r.listing();
  ASSERT_EQ(l.size(), 2u);
  // 1X,I4,5X,A4,",",A4,F9.3,I6,F6.3,F9.3,F6.3,I6,F6.3,F7.3,F6.3; Hancock's
  // probability at 1 df equals the increment's; RMSEA sqrt((30/9-1)/100),
  // CFI 1 - 21/485 (n = 100 here).
  EXPECT_EQ(l[0], "    1       E8,E4     20.000     1 0.000   20.000 0.000     1 0.000  0.153 0.957");
  EXPECT_EQ(t.r.run.STPTST.IHNCDF, -1);
  EXPECT_EQ(rtrim(l[1]), "    2     E8,E4       25.000      2      0.000             5.000       0.025");
}

TEST(StepwiseLine, ConstraintLayout) {
  LineRun t;
  t.process = 4;
  t.r.run.STPTST.ModelDf = 5;
  t.cell = 0;
  double cell = -4.761905 / 100.0;
  double p = 0;
  SA01AD(4.761905, 1, p);
  CHIVAL(t.r.run,
         StepLine{.A = &cell,
                  .corner = 1,
                  .step = 1,
                  .item = 1,
                  .label = "CONSTR: ",
                  .increment = 4.761905,
                  .increment_prob = p,
                  .test_mode = 0,
                  .level = 0.05f,
                  .noprob = 0},
         t.code, t.process);
  const auto l = t.r.listing();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], "    1  CONSTR:    1     4.762      1      0.029             4.762       0.029");
}

// Mid-ranks by hand: x ranks (4, 2.5, 2.5, 1), y ranks (4, 3, 1.5, 1.5),
// T = (60 - 6)/12 = 4.5 each, d^2 = 1.5, r_s = 7.5/9; the product-moment
// correlation 0.36375 / sqrt(0.253275 x 0.6875).
TEST(WaldConstants, ProductMomentAndRankCorrelation) {
  const std::int32_t list[] = {1, 2, 3, 4};
  const double est[] = {.81, .42, .42, .10};
  const float con[] = {1.0f, 0.5f, 0.0f, 0.0f};
  double X[4], Y[4], r[2] = {};
  CORCO(list, 4, est, con, X, Y, r, 3);
  EXPECT_NEAR(r[0], 0.871707, 5e-6);
  EXPECT_NEAR(r[1], 0.833333, 5e-6);
}

// A constant of 5.0E-7 counts as zero both for the order and for the
// sub-passes, so every entry falls into one of them.
TEST(WaldConstants, PriorityZeroTakesTinyConstantsFirst) {
  std::int32_t list[] = {7, 8, 9};
  float con[] = {0.5f, 5.0e-7f, 0.0f};
  WCSORT(1, 3, list, con);
  EXPECT_EQ(list[0], 8);
  EXPECT_EQ(list[1], 9);
  EXPECT_EQ(list[2], 7);
  EXPECT_TRUE(wald_zero_constant(con[0]));
  EXPECT_TRUE(wald_zero_constant(con[1]));
  EXPECT_FALSE(wald_zero_constant(con[2]));
}

// CWALD starts every table with Hancock's columns off, so a stepwise
// table after an LM table cannot take its layout.
TEST(WaldTest, SetsHancockOff) {
  ReportRun t;
  zav::Run& run = t.run;
  run.STPTST.CHIMUL = 100.0f;
  run.STPTST.IHNCDF = 7;
  run.BWVARS.NV = 2;
  double V[3] = {1.0, 0.0, 0.0};  // one parameter, variance 1 (times n)
  const double est[] = {2.0};
  const float lo[] = {-1e30f}, hi[] = {1e30f};
  std::int32_t status[] = {20, 30};
  int KD[3] = {0, 1, 3};
  WaldArguments w;
  w.matrix = V;
  w.estimates = est;
  w.lower = lo;
  w.upper = hi;
  w.status = status;
  w.labels = "  V2V1  ";
  w.KD = KD;
  w.q = 1;
  w.method_index = 3;
  CWALD(run, w);
  EXPECT_EQ(run.STPTST.IHNCDF, -1);
  // z^2 = 100 x 4 is significant: nothing is dropped.
  const auto l = t.listing();
  EXPECT_GE(testing::find_line(l, "          NONE OF THE FREE PARAMETERS IS DROPPED IN THIS PROCESS."), 0);
}

}  // namespace
}  // namespace zav
