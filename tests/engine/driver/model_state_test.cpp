// The model state the driver saves before an estimation pass and restores
// after it (RECMOD).
#include "driver/model_state.h"

#include "base/base.h"
#include "support/listing_run.h"

namespace zav {
namespace {

// Group 1's counts of dependent V's and free parameters.
void set_counts(Run& run, int ndv, int nfree) {
  run.GroupCounts[0][GC_NDV - 1] = ndv;
  run.GroupCounts[0][GC_NFREE - 1] = nfree;
}

TEST(Recmod, SaveAndRestoreTheModelState) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  ASSERT_TRUE(run.WORK.allocate(100));
  ASSERT_TRUE(run.units.open(19, "", UnitStatus::Scratch, UnitForm::Unformatted));
  set_counts(run, 2, 7);
  run.BWVARS.DVLIST[0] = 11;
  run.RunTotals.JLPGB = 13;
  for (int k = 1; k <= 10; ++k) run.WORK.I(k) = k * k;
  RECMOD(run, true, 19, run.WORK.data(), 10);
  set_counts(run, 0, 0);
  run.BWVARS.DVLIST[0] = 0;
  run.RunTotals.JLPGB = 0;
  for (int k = 1; k <= 10; ++k) run.WORK.I(k) = 0;
  RECMOD(run, false, 19, run.WORK.data(), 10);
  EXPECT_EQ(run.GroupCounts[0][GC_NFREE - 1], 7);
  EXPECT_EQ(run.BWVARS.NDV, 2);  // group 1 is current again
  EXPECT_EQ(run.BWVARS.DVLIST[0], 11);
  EXPECT_EQ(run.RunTotals.JLPGB, 13);
  EXPECT_EQ(run.WORK.I(10), 100);
}

}  // namespace
}  // namespace zav
