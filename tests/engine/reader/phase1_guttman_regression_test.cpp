// /GUTTMAN (items, scale, range and variables) and /REGRESSION (MO=).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;
using testing::Statements;

// Continuation lines of the end-of-section errors start after 15 blanks; the expected text is
// built as k15 plus the message.
const std::string k15(15, ' ');
// Measured variables in input order: V3 is at position 1, V1 at 2, V2 at 3, V4 at 4. V number and
// position differ for the first three, so a test can tell which of the two was stored. V7 is
// absent and serves as the unknown variable.
const std::vector<std::int32_t> kMeasured = {3, 1, 2, 4};

// Hands the statements straight to GUTTSYN, with no READIN call before it. The outcome is read
// back from GUTOPT, NERR and the report of the same ReaderRun.
void parse(ReaderRun& r, const Statements& s) {
  GUTTSYN(r.run(), s.view(), nullptr, 0, kMeasured.data(), static_cast<int>(kMeasured.size()));
}

// A single RANGE number gets its partner from the scale: 0.2 gives 1 - 0.2 = 0.8 on a cumulative
// scale, 1.5 gives -1.5 on z-scores. The latter pair is out of order, so it counts one error, yet
// both numbers stay in GURANG.
TEST(Guttsyn, RangeDefaultsByScale) {
  const struct {
    const char* name;
    Statements statements;
    double low, high;
    int nerr;
  } cases[] = {
      {"z-score scale", {"ITEMS=4;", "VAR=V1,V2;"}, -3.0, 3.0, 0},
      {"cumulative scale", {"ITEMS=4;", "VAR=V1,V2;", "CU=CD;"}, 0.05, 0.95, 0},
      {"one number, cumulative", {"ITEMS=4;", "VAR=V1,V2;", "CU=EC;", "RANGE=0.2;"}, 0.2, 0.8, 0},
      {"one number, z-scores", {"ITEMS=4;", "VAR=V1,V2;", "RANGE=1.5;"}, 1.5, -1.5, 1},
      {"two numbers, later ones ignored", {"ITEMS=1;", "VAR=V1;", "RANGE=-2,2,5;", "RANGE=1;"}, -2.0, 2.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    parse(r, c.statements);
    EXPECT_DOUBLE_EQ(r.run().GUTOPT.GURANG[0], c.low);
    EXPECT_DOUBLE_EQ(r.run().GUTOPT.GURANG[1], c.high);
    EXPECT_EQ(r.run().NERR, c.nerr) << r.report_text();
  }
}

// Each case breaks one rule and keeps the others, so a single message results. For example -25,3
// is in ascending order and fails on size alone, while RANGE=1.5 fails on order because its
// partner becomes -1.5.
TEST(Guttsyn, ErrorsAtTheEnd) {
  const struct {
    const char* name;
    Statements statements;
    const char* second_line;
  } cases[] = {
      {"first not below second",
       {"ITEMS=4;", "VAR=V1;", "RANGE=1.5;"},
       "FIRST RANGE NUMBER IS NOT LESS THAN THE SECOND."},
      {"beyond 20",
       {"ITEMS=4;", "VAR=V1;", "RANGE=-25,3;"},
       "RANGE NUMBERS MUST BE AT MOST 20 IN ABSOLUTE VALUE."},
      {"cumulative not positive",
       {"ITEMS=4;", "VAR=V1;", "CU=EC;", "RANGE=0,0.9;"},
       "FOR Z-SCORES, RANGE NUMBERS MUST BE POSITIVE, AT MOST 1."},
      {"no items", {"VAR=V1;"}, "THE NUMBER OF ITEMS MUST BE GREATER THAN 1."},
      {"no variables", {"ITEMS=5;"}, "YOU MUST SPECIFY A VARIABLE LIST VAR = "},
      {"a V outside the model", {"ITEMS=5;", "VAR=V7;"}, "VARIABLE V  7 IS NOT IN THE MODEL."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    parse(r, c.statements);
    EXPECT_EQ(r.run().NERR, 1);
    const std::vector<std::string> lines = r.report_lines();
    // Exactly three lines means no second check fired. The assertion also stops the test before
    // lines[1] and lines[2] are read from a shorter report.
    ASSERT_EQ(lines.size(), 3u) << r.report_text();
    EXPECT_EQ(lines[1], " *** ERROR *** IN THE GUTTMAN SECTION:");
    EXPECT_EQ(lines[2], k15 + c.second_line);
  }
}

// These errors belong to one statement and have another header and indent than the end checks.
// NERR stays at 1, so a refused statement such as ITEMS=60 does not also draw the error for
// missing items.
TEST(Guttsyn, StatementErrors) {
  const struct {
    Statements statements;
    const char* message;
  } cases[] = {
      {{"ITEMS=60;", "VAR=V1;"}, " ERROR: NUMBER OF ITEMS EXCEEDS 50."},
      {{"ITEMS;", "ITEMS=4;", "VAR=V1;"}, " ERROR: \"=\" NOT FOUND AFTER A KEYWORD"},
      {{"XX=1;", "ITEMS=4;", "VAR=V1;"}, " ERROR: UNDEFINED KEYWORD, CHECK FIRST TWO CHARACTERS."},
      {{"ITEMS=4;", "VAR=V1,F1;"}, " ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ReaderRun r("");
    parse(r, c.statements);
    EXPECT_EQ(r.run().NERR, 1);
    EXPECT_EQ(r.count_lines(" *** ERROR IN GUTTMAN SECTION"), 1);
    EXPECT_EQ(r.count_lines(std::string(14, ' ') + c.message), 1) << r.report_text();
  }
}

// V2, V4, V1 map through kMeasured to positions 3, 4, 2 and are stored in ascending order, so the
// order typed is lost.
TEST(Guttsyn, VariablesBecomeSortedPositions) {
  ReaderRun r("");
  parse(r, Statements{"ITEMS=2;", "VAR=V2,V4,V1;", "CU=ZS;"});
  const GuttmanSettings& g = r.run().GUTOPT;
  EXPECT_EQ(r.run().NERR, 0) << r.report_text();
  ASSERT_EQ(g.GUNVAR, 3);
  EXPECT_EQ(g.GUVARS[0], 2);  // V1 is the second measured variable
  EXPECT_EQ(g.GUVARS[1], 3);  // V2
  EXPECT_EQ(g.GUVARS[2], 4);  // V4
  EXPECT_EQ(g.GUITEM, 2);
  EXPECT_EQ(g.GUSCAL, 5);
}

// MO=YES is stored as -1, not 1. An invalid keyword does not end the section: after XX=1 the
// following MO=YES still takes effect.
TEST(Regsyn, ModelSwitchAndErrors) {
  const struct {
    const char* section;
    int regmod;
    int nerr;
    const char* line;
  } cases[] = {
      {"MO=YES;\n", -1, 0, ""},
      {"MO=NO;\n", 0, 0, ""},
      {"", 0, 0, ""},
      {"MO;\n", 0, 1, "          ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""},
      {"XX=1;\nMO=YES;\n", -1, 1, "          ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    ReaderRun r(std::string("/REGRESSION\n") + c.section + "/END\n");
    zav::Run& run = r.run();
    // 7 is none of the expected results, so a 0 shows that the switch was really reset, even for
    // an empty section.
    run.REGMOD = 7;
    // REGSYN continues from the header that READIN has just read, so this call has to come first.
    READIN(run);
    REGSYN(run, 1);
    EXPECT_EQ(run.REGMOD, c.regmod);
    EXPECT_EQ(run.NERR, c.nerr);
    EXPECT_EQ(run.ISEC, 32) << "returns with the next header read";
    if (*c.line) {
      EXPECT_EQ(r.count_lines(" *** ERROR IN REGRESSION SECTION"), 1);
      EXPECT_EQ(r.count_lines(c.line), 1) << r.report_text();
    }
  }
}

}  // namespace
}  // namespace zav
