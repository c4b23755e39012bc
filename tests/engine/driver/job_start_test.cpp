// The settings a job starts from: what one job of a command file sets for
// its reliability block does not reach the next job.
#include <gtest/gtest.h>

#include "driver/job_driver.h"

namespace zav {
namespace {

TEST(Nxtlvl, ReliabilityRequestAndSettingsBelongToTheirJob) {
  zav::Run run;
  run.PRTINF.IRELPR = -1;
  run.RELINF.L4PROB = 0.9;
  run.RELINF.L4STARTS = 100;
  run.RELINF.RELSTAGE = 5;
  run.RELINF.COVFACTOR = 4;
  run.RELINF.TWOSTAGE = 2;
  run.RELINF.SPLITHALF = true;
  run.RELINF.COVBASED = true;
  NXTLVL(run);
  EXPECT_EQ(run.PRTINF.IRELPR, -2);
  const ReliabilitySettings initial;
  EXPECT_EQ(run.RELINF.L4PROB, initial.L4PROB);
  EXPECT_EQ(run.RELINF.L4STARTS, initial.L4STARTS);
  EXPECT_EQ(run.RELINF.RELSTAGE, 0);
  EXPECT_EQ(run.RELINF.COVFACTOR, 0);
  EXPECT_EQ(run.RELINF.TWOSTAGE, 0);
  EXPECT_FALSE(run.RELINF.SPLITHALF);
  EXPECT_FALSE(run.RELINF.COVBASED);
  // One word each: the reader's two-stage word and the driver's second
  // stage word are the fields of RELINF.
  run.RELINF.TWOSTAGE = 1;
  run.RELINF.RELSTAGE = 1;
  EXPECT_EQ(run.RELSTG, 1);
  EXPECT_EQ(run.ReliabilitySecondStage, 1);
}

}  // namespace
}  // namespace zav
