// The message gate lets each (kind, number) through five times per run and
// writes its notice just before the fifth printing.
#include "base/base.h"
#include "support/listing_run.h"

namespace zav {
namespace {

TEST(MessageGate, FiveTimesThenSilent) {
  test::ListingRun lr;
  INITMSG(lr.run);
  for (int call = 1; call <= 4; ++call) EXPECT_TRUE(SHOWMSG(lr.run, 1, 7)) << call;
  EXPECT_TRUE(lr.lines().empty());
  EXPECT_TRUE(SHOWMSG(lr.run, 1, 7));
  const std::vector<std::string> notice = {"", " *** THE FOLLOWING  ERROR  HAS BEEN PRINTED  5 TIMES.",
                                           " *** ANY ADDITIONAL ONES WILL BE BE SUPPRESSED."};
  EXPECT_EQ(lr.lines(), notice);
  EXPECT_FALSE(SHOWMSG(lr.run, 1, 7));
  EXPECT_FALSE(SHOWMSG(lr.run, 1, 7));
  EXPECT_EQ(lr.lines().size(), 3u);
  EXPECT_EQ(lr.run.MESSAGE.ErrorCount[6], 7);  // the count keeps growing
}

TEST(MessageGate, KindsAreCountedApartWithTheirWords) {
  test::ListingRun lr;
  INITMSG(lr.run);
  for (int i = 0; i < 4; ++i) SHOWMSG(lr.run, 1, 7);
  EXPECT_TRUE(SHOWMSG(lr.run, 2, 7));  // warning 7 has its own count
  for (int i = 0; i < 5; ++i) SHOWMSG(lr.run, 2, 63);
  for (int i = 0; i < 5; ++i) SHOWMSG(lr.run, 3, 105);
  auto lines = lr.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], " *** THE FOLLOWING WARNING HAS BEEN PRINTED  5 TIMES.");
  EXPECT_EQ(lines[4], " *** THE FOLLOWING   NOTE  HAS BEEN PRINTED  5 TIMES.");
}

TEST(MessageGate, CountsLastForTheRunUntilReset) {
  test::ListingRun lr;
  // Before the first INITMSG the limits already hold, so an early message is
  // gated like any other.
  EXPECT_TRUE(SHOWMSG(lr.run, 1, 110));
  for (int i = 0; i < 4; ++i) SHOWMSG(lr.run, 1, 110);
  EXPECT_FALSE(SHOWMSG(lr.run, 1, 110));
  INITMSG(lr.run);
  EXPECT_TRUE(SHOWMSG(lr.run, 1, 110));
  EXPECT_EQ(lr.run.MESSAGE.ErrorCount[109], 1);
}

}  // namespace
}  // namespace zav
