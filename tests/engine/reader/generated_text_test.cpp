// PUTLAB, PUTNUM, SORTNV, GLBERR and the section error reporters.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

TEST(Putlab, WritesVariableNames) {
  struct Case {
    // A variable's code is its kind times 10000 plus its number, where V, F, E and D are kinds 0
    // to 3. So 30012 is 3 * 10000 + 12, which is D12, and a code below 10000 is a V.
    int code;
    const char* name;
  } cases[] = {{10003, "F3"}, {30012, "D12"}, {999, "V999"}, {20100, "E100"}, {0, "V0"}, {1, "V1"}};
  for (const Case& c : cases) {
    char text[16] = {};
    int pos = 0;
    PUTLAB(c.code, text, pos);
    // The length comes from pos, so PUTLAB has to move pos just past the last character it writes.
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(pos)), c.name) << c.code;
  }
  char text[16] = {};
  // PUTNUM writes from pos onward and must leave the two characters before it alone: 105 goes to
  // text[2] through text[4].
  int pos = 2;
  text[0] = 'X';
  text[1] = '=';
  PUTNUM(105, text, pos);
  EXPECT_EQ(std::string(text, 5), "X=105");
}

TEST(Sortnv, OrdersIndices) {
  // Names are fields of eight characters padded with blanks, with no separator, so the spacing
  // inside this literal matters. The resulting indices count from 1, and ALPHA comes before ALPHA2
  // because a blank sorts before a digit.
  const std::string names = "ZETA    ALPHA   MU      ALPHA2  ";
  std::int32_t index[4];
  SORTNV(names.data(), 4, index);
  EXPECT_EQ((std::vector<int>(index, index + 4)), (std::vector<int>{2, 4, 3, 1}));
}

TEST(Glberr, WritesTextAndMessage) {
  ReaderRun r("");
  GLBERR(r.run(), 4, 0, "V1=2*F1+;;", 10);
  EXPECT_EQ(r.run().NERR, 1);
  auto lines = r.report_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "          V1=2*F1+;;");
  EXPECT_EQ(lines[2], "               ERROR: SYNTAX ERROR IN THE LINE ABOVE.");
}

TEST(SectionReporters, HeadingEchoAndMessage) {
  ReaderRun r("");
  zav::Run& run = r.run();
  int count = 0;
  // Longer than one echo line: the 100 characters are written as a line of 80 and a line of 20,
  // each indented by ten blanks.
  const std::string statement(100, 'X');
  THRERR(run, 2, count, statement.data(), 100);
  THRERR(run, 9, count, "T1;", 3);  // an unknown code is taken as 1
  EXPECT_EQ(count, 2);
  // Two reports leave NERR at 1, while the section's own count reaches 2. That count also keeps
  // the heading from being written a second time.
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines(" *** ERROR IN THRESHOLDS SECTION"), 1);
  EXPECT_EQ(r.count_lines("          " + std::string(80, 'X')), 1);
  EXPECT_EQ(r.count_lines("          " + std::string(20, 'X')), 1);
  EXPECT_EQ(r.count_lines("     ERROR: T IS NOT FOLLOWED BY VARIABLE NUMBER."), 1);
  EXPECT_EQ(r.count_lines("     ERROR: FIRST CHARACTER MUST BE \"T\"."), 1);

  int ccount = 0;
  CONERR(run, 7, ccount, "SET=PEE;", 8);
  EXPECT_EQ(r.count_lines("      WHEN GROUP REPLICATION IS USED, SET COMMANDS AND CONSTRAINTS OF"), 1);
  EXPECT_EQ(r.count_lines("      THE FORM PARAMETER=*; MUST FOLLOW ALL OTHER CONSTRAINTS."), 1);

  // The sixth report of one number writes nothing, but the job still fails.
  ReaderRun g("");
  int icount = 0;
  for (int i = 0; i < 6; ++i) INTERR(g.run(), 3, icount, "F3=F1&F2;", 9);
  EXPECT_EQ(g.count_lines("               ERROR: AN INTERACTION REDEFINES A VARIABLE READ FROM DATA."), 5);
  EXPECT_EQ(g.count_lines(" *** ERROR IN INTERACTION SECTION"), 1);
  EXPECT_EQ(g.run().NERR, 1);

  // MOVREL has to copy the bits of the floats into the integer words. A numeric conversion would
  // store 3 for 3.25, and copying the bytes back would not give 3.25 again.
  float from[3] = {1.5f, -2.0f, 3.25f};
  std::int32_t to[3] = {};
  MOVREL(from, to, 3);
  float back[3];
  std::memcpy(back, to, sizeof back);
  EXPECT_EQ(back[2], 3.25f);
}

}  // namespace
}  // namespace zav
