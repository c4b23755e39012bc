// Block saves, copies, the Beta sign reversal and the weight re-spacing.
#include <gtest/gtest.h>

#include <cmath>

#include "driver/job_driver.h"
#include "support/listing_run.h"

namespace zav {
namespace {

void set_group(Run& run, int g, int nxphi, int nxgam, int nxbet, int nfphi = 0, int nfgam = 0,
               int nfbet = 0) {
  run.GroupCounts[g - 1][GC_NXPHI - 1] = nxphi;
  run.GroupCounts[g - 1][GC_NXGAM - 1] = nxgam;
  run.GroupCounts[g - 1][GC_NXBET - 1] = nxbet;
  run.GroupCounts[g - 1][GC_NFPHI - 1] = nfphi;
  run.GroupCounts[g - 1][GC_NFGAM - 1] = nfgam;
  run.GroupCounts[g - 1][GC_NFBET - 1] = nfbet;
}

TEST(WorkTransfers, RfibKeepsZeroUnsignedAndAOnlyWithMode2) {
  double a[2] = {1.0, -2.0};
  double b[3] = {0.0, 3.0, -4.0};
  RFIB(a, 2, b, 3, 1);
  EXPECT_FALSE(std::signbit(b[0]));
  EXPECT_EQ(b[1], -3.0);
  EXPECT_EQ(b[2], 4.0);
  EXPECT_EQ(a[0], 1.0);
  RFIB(a, 2, b, 3, 2);
  EXPECT_EQ(a[0], -1.0);
  EXPECT_EQ(b[1], 3.0);
  RFIB(a, 2, b, 3, 0);
  EXPECT_EQ(a[0], -1.0);
}

TEST(WorkTransfers, RfibfReversesEachGroupsFixedBeta) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  set_group(run, 1, 2, 1, 2);
  set_group(run, 2, 1, 0, 1);
  double x[7] = {1, 2, 3, 4, 5, 6, 7};
  RFIBF(run, 2, run.WORK.data(), x);
  const double expected[7] = {1, 2, 3, -4, -5, 6, -7};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(x[i], expected[i]) << i;
}

TEST(WorkTransfers, Rfib2ReversesFreeAndFixedBeta) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  set_group(run, 1, 1, 0, 1, 1, 1, 1);
  set_group(run, 2, 0, 1, 1, 0, 0, 2);
  double x[5] = {1, 2, 3, 4, 5};
  double y[4] = {1, 2, 3, 4};
  RFIB2(run, 2, run.WORK.data(), x, y);
  const double ex[5] = {1, 2, -3, -4, -5};
  const double ey[4] = {1, -2, 3, -4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(x[i], ex[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(y[i], ey[i]) << i;
}

TEST(WorkTransfers, UnpkwtOneGroupWithoutWeightsEndsWhereItBegan) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 1;
  run.GroupCounts[0][GC_NDV - 1] = 2;  // NV = 2, q = NV2 = 3: a block of order 4, 10 values
  run.WeightSize = 0;
  double x[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0};
  UNPKWT(run, 10, 14, x);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(x[i], i + 1) << i;
}

TEST(WorkTransfers, UnpkwtSpacesGroupsIntoWeightSlots) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  run.GroupCounts[0][GC_NDV - 1] = 1;  // NV2 = 1: a block of 3 values, slot of order 2 + w
  run.GroupCounts[1][GC_NDV - 1] = 1;
  run.WeightSize = 1;  // slots of (1+1+2)(1+1+1)/2 = 6 values
  double x[12] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0};
  UNPKWT(run, 6, 12, x);
  EXPECT_EQ(x[0], 1);
  EXPECT_EQ(x[2], 3);
  EXPECT_EQ(x[6], 4);
  EXPECT_EQ(x[8], 6);
}

// Groups of unequal size: V1 alone (q = 1, 3 values) and V1, V2 (q = 3, 10
// values) with w = 2 go to slots of (2+1+2)(2+1+1)/2 = 10 and
// (2+3+2)(2+3+1)/2 = 21 values, so the second block starts at X(11); the
// 13 packed values first end at X(31) (worked by hand).
TEST(WorkTransfers, UnpkwtUnequalGroupsStartTheirSlots) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  run.GroupCounts[0][GC_NDV - 1] = 1;
  run.GroupCounts[1][GC_NDV - 1] = 2;
  run.WeightSize = 2;
  double x[31];
  for (int i = 0; i < 31; ++i) x[i] = i < 13 ? i + 1 : -1;
  UNPKWT(run, 13, 31, x);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(x[i], i + 1) << "X(" << i + 1 << ")";
  for (int i = 0; i < 10; ++i) EXPECT_EQ(x[10 + i], i + 4) << "X(" << i + 11 << ")";
}

TEST(WorkTransfers, DftaddAddsPerGroupBlocks) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  run.NGRDEF = 2;
  run.GroupCounts[0][GC_NDV - 1] = 1;  // NV2 = 1
  run.GroupCounts[1][GC_NIV - 1] = 2;  // NV2 = 3
  double x[4] = {1, 1, 1, 1};
  const double y[4] = {1, 2, 3, 4};
  DFTADD(run, x, y);
  EXPECT_EQ(x[0], 2);
  EXPECT_EQ(x[3], 5);
}

TEST(WorkTransfers, ScrtchHoldsOneBlock) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  ASSERT_TRUE(run.units.open(31, "", UnitStatus::Scratch, UnitForm::Unformatted));
  double a[3] = {1.5, 2.5, 3.5};
  SCRTCH(run, 0, 31, 3, a);
  double b[3] = {9, 9, 9};
  SCRTCH(run, 0, 31, 2, b);  // a new save replaces the old one
  double c[3] = {0, 0, 0};
  SCRTCH(run, 1, 31, 3, c);
  EXPECT_EQ(c[0], 9);
  EXPECT_EQ(c[1], 9);
  EXPECT_EQ(c[2], 0);
  SCRTCH(run, 0, 31, -4, a);  // N below 0 counts as 0: an empty record
  SCRTCH(run, 1, 31, 0, c);
  EXPECT_EQ(c[0], 9);
}

TEST(WorkTransfers, InterfaceFileFollowsTheListing) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  ZVIFIL(run, 0);
  ASSERT_GT(run.IOUNIT.interface, 0);
  std::string zvi = run.units.name(run.IOUNIT.interface);
  EXPECT_EQ(std::filesystem::path(zvi).filename(), "listing.zvi");
  EXPECT_TRUE(std::filesystem::exists(zvi));
  ZVIFIL(run, 1);
  EXPECT_EQ(run.IOUNIT.interface, -21);
  EXPECT_FALSE(std::filesystem::exists(zvi));
  ZVIFIL(run, 1);  // a second delete does nothing
  EXPECT_EQ(run.IOUNIT.interface, -21);
}

TEST(WorkTransfers, AnUnopenableInterfaceFileIsLeftAlone) {
  test::ListingRun lr;
  zav::Run& run = lr.run;
  std::filesystem::path zvi = std::filesystem::path(run.units.private_dir()) / "listing.zvi";
  std::filesystem::create_directory(zvi);  // a folder where the file should go
  ZVIFIL(run, 0);
  EXPECT_EQ(run.IOUNIT.interface, -21);
  EXPECT_EQ(lr.lines(), (std::vector<std::string>{" *** ERROR OPENING FILE:", " " + zvi.string()}));
  ZVIFIL(run, 1);
  EXPECT_TRUE(std::filesystem::is_directory(zvi));
}

}  // namespace
}  // namespace zav
