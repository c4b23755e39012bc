// GETFMT: compiled entries of accepted formats, and the messages of refused
// ones.
#include "datain/data_format.h"

#include "datain_fixture.h"

namespace zav {
namespace {

using Entry = std::vector<int>;

// Holds what one GETFMT call leaves behind. ierr starts at -1, which no test here expects, so a
// call that doesn't set it can't pass. entries has one row of five integers per field plus a
// closing row, and lines is the listing, empty for an accepted format.
struct Compiled {
  int ierr = -1;
  std::vector<Entry> entries;
  std::vector<std::string> lines;
};

// Gives each format a listing of its own, so messages of different calls don't mix and no message
// count carries over. The -99 fill shows through in entries wherever GETFMT writes nothing. A
// format shorter than 240 characters is padded with blanks to that length; a longer one goes in as
// it is.
Compiled compile(const std::string& format, int nfield, int maxcol = 1024) {
  test::ListingRun t;
  std::vector<std::int32_t> kod(5 * (nfield + 1), -99);
  Compiled c;
  std::string text = format;
  if (text.size() < 240) text.resize(240, ' ');
  GETFMT(t.run, text, nfield, maxcol, kod.data(), c.ierr);
  for (int f = 0; f <= nfield; ++f) c.entries.push_back(Entry(kod.begin() + 5 * f, kod.begin() + 5 * f + 5));
  c.lines = t.lines();
  return c;
}

// An entry holds the records to advance before the field, its start column, scale factor, width
// and decimals. In the first row the fields start at 1, 6 and 11, then 2X moves column 16 to 18. A
// negative column marks a field read under BZ. The closing entry counts the slashes after the last
// field, so "(2F4.1//)" ends with 2.
TEST(DataFormat, CompiledEntries) {
  const struct {
    const char* format;
    int nfield;
    std::vector<Entry> entries;  // the first integer only of the last entry counts
  } rows[] = {
      {"(3F5.2,2X,I3)", 4, {{1, 1, 0, 5, 2}, {0, 6, 0, 5, 2}, {0, 11, 0, 5, 2}, {0, 18, 0, 3, 0}, {0}}},
      {"(F5.0/F5.0)", 2, {{1, 1, 0, 5, 0}, {1, 1, 0, 5, 0}, {0}}},
      {"(F5.0/F5.0)",
       3,
       {{1, 1, 0, 5, 0}, {1, 1, 0, 5, 0}, {1, 1, 0, 5, 0}, {1}}},  // the slash after field 3
      {"(2(F3.0,1X),T20,F4.1)", 3, {{1, 1, 0, 3, 0}, {0, 5, 0, 3, 0}, {0, 20, 0, 4, 1}, {0}}},
      {"(BZ,F5.0,BN,F5.0)", 2, {{1, -1, 0, 5, 0}, {0, 6, 0, 5, 0}, {0}}},
      {"(-1PF6.2)", 1, {{1, 1, -1, 6, 2}, {0}}},
      {"(2F4.1//)", 2, {{1, 1, 0, 4, 1}, {0, 5, 0, 4, 1}, {2}}},
      {"(F2.0,TR3,E4.2,TL6,G3.0)", 3, {{1, 1, 0, 2, 0}, {0, 6, 0, 4, 2}, {0, 4, 0, 3, 0}, {0}}},
      // Reversion to the group of the last inner right parenthesis, with its
      // own repeat count.
      {"(I2,2(F1.0))",
       5,
       {{1, 1, 0, 2, 0}, {0, 3, 0, 1, 0}, {0, 4, 0, 1, 0}, {1, 1, 0, 1, 0}, {0, 2, 0, 1, 0}, {0}}},
      {"(F3.0,:,F2.0)", 1, {{1, 1, 0, 3, 0}, {0}}},
      {" ( f 5 . 2 , 1 x , i2 ) ", 2, {{1, 1, 0, 5, 2}, {0, 7, 0, 2, 0}, {0}}},
  };
  for (const auto& r : rows) {
    const Compiled c = compile(r.format, r.nfield);
    EXPECT_EQ(c.ierr, 0) << r.format;
    EXPECT_TRUE(c.lines.empty()) << r.format;
    // Only the requested fields are compared in full. Of the closing entry just the record count
    // is checked, so its other four integers may hold anything.
    for (int f = 0; f < r.nfield; ++f)
      EXPECT_EQ(c.entries[f], r.entries[f]) << r.format << " field " << f + 1;
    EXPECT_EQ(c.entries[r.nfield][0], r.entries[r.nfield][0]) << r.format;
  }
}

TEST(DataFormat, ScannerErrorsShowWhereTheScanStood) {
  // The format is printed behind one blank, so a caret after k blanks stands under character k.
  // Here k is 7, the period: the scan had already read the whole number 1000 when it refused the
  // width.
  const Compiled c = compile("(F1000.2)", 1);
  EXPECT_EQ(c.ierr, 1);
  EXPECT_EQ(c.lines, (std::vector<std::string>{
                         "", "*** ERROR *** THE WIDTH OF A NUMERIC FIELD EXCEEDS 999.",
                         std::string(15, ' ') + "THE DATA FORMAT ERROR WAS FOUND AT OR NEAR THE ^-SIGN.",
                         " (F1000.2)", std::string(7, ' ') + "^"}));
  const struct {
    const char* format;
    const char* message;
    int caret;  // blanks before the "^"
  } rows[] = {
      {"(F5.6)", "THE WIDTH OF THE FRACTIONAL PART OF A NUMERIC FIELD", 6},
      {"F5.2", "FIRST CHARACTER OF DATA FORMAT MUST BE LEFT PARENTHESIS.", 1},
      {"(F5.2))", "THE CLOSING RIGHT PARENTHESIS WAS FOUND BEFORE THE END OF", 6},
      {"(F5.2,A3)", "UNRECOGNIZED FORMAT FIELD.", 7},
      {"(5H...)", "UNRECOGNIZED FORMAT FIELD.", 3},
      {"(T0,F5.0)", "THE FORMAT PARSER EXPECTED A POSITIVE NUMBER.", 4},
      {"(bz,F5.0)", "UNRECOGNIZED FORMAT FIELD.", 3},
      {"(F5.)", "THE FORMAT PARSER EXPECTED A NONNEGATIVE NUMBER.", 5},
      {"(123456X)", "NUMBER OR REPEAT COUNT EXCEEDS FIVE DIGITS.", 8},
      {"(100P,F5.0)", "THE ABSOLUTE VALUE OF A SCALING FACTOR EXCEEDS 99.", 5},
      {"(F200.100)", "THE WIDTH OF THE FRACTIONAL PART OF A NUMERIC FIELD EXCEEDS 99.", 10},
      {"(-2X)", "THE FORMAT PARSER EXPECTED A POSITIVE NUMBER.", 4},
  };
  for (const auto& r : rows) {
    const Compiled e = compile(r.format, 1);
    EXPECT_EQ(e.ierr, 1) << r.format;
    // Some messages wrap onto a second line, so the format and the caret are found from the end of
    // the listing. The assertion stops the test before those indexes could run outside a short
    // listing.
    ASSERT_GE(e.lines.size(), 4u) << r.format;
    EXPECT_EQ(e.lines[1], std::string("*** ERROR *** ") + r.message) << r.format;
    EXPECT_EQ(e.lines[e.lines.size() - 2], std::string(" ") + r.format) << r.format;
    EXPECT_EQ(e.lines.back(), std::string(r.caret, ' ') + "^") << r.format;
  }
}

// These formats pass the scan and fail when the fields are laid out, so no caret is printed. TL5
// from column 1 gives 1 - 5 = -4, and F6.0 at column 1020 would end in column 1025, past the limit
// of 1024.
TEST(DataFormat, ErrorsOfTheWalk) {
  const struct {
    const char* format;
    int nfield;
    std::vector<std::string> lines;
  } rows[] = {
      {"(TL5,F5.0)", 1, {"", "*** ERROR *** THE DATA FORMAT READS FROM COLUMN    -4."}},
      {"(1X)",
       1,
       {"", "*** ERROR *** THE REVERSION-LOOP OF THE DATA FORMAT HAS NO NUMERIC FIELDS.",
        std::string(15, ' ') + "SEE A FORTRAN MANUAL."}},
      {"((F5.2)",
       1,
       {"", "*** ERROR *** IN THE DATA FORMAT, THERE ARE  1",
        std::string(15, ' ') + "MORE LEFT PARENTHESES THAN RIGHT PARENTHESES."}},
      {"(T1020,F6.0)", 1, {"", "*** ERROR *** THE DATA FORMAT READS MORE THAN 1024 CHARACTERS PER RECORD."}},
  };
  for (const auto& r : rows) {
    const Compiled c = compile(r.format, r.nfield);
    EXPECT_EQ(c.ierr, 1) << r.format;
    EXPECT_EQ(c.lines, r.lines) << r.format;
  }
}

TEST(DataFormat, ElementLimitAndNesting) {
  // "(" + n times "X" + "F1.0)": n + 3 elements.
  auto elements = [](int n) { return "(" + std::string(n - 3, 'X') + "F1.0)"; };
  // With n = 200 there are 197 X elements, so the field starts in column 198. One more element is
  // refused.
  const Compiled limit = compile(elements(200), 1);
  EXPECT_EQ(limit.ierr, 0);
  EXPECT_EQ(limit.entries[0], (Entry{1, 198, 0, 1, 0}));
  const Compiled over = compile(elements(201), 1);
  EXPECT_EQ(over.ierr, 1);
  EXPECT_EQ(over.lines,
            (std::vector<std::string>{
                "", "*** ERROR *** MORE THAN 200 FORMAT ELEMENTS.  PLEASE SIMPLIFY THE FORMAT."}));
  const Compiled deep = compile(std::string(21, '(') + "F1.0" + std::string(21, ')'), 1);
  EXPECT_EQ(deep.ierr, 1);
  EXPECT_EQ(deep.lines[1], "*** ERROR *** PARENTHESES ARE NESTED MORE THAN 20 DEEP.");
  EXPECT_EQ(compile(std::string(20, '(') + "F1.0" + std::string(20, ')'), 1).ierr, 0);
}

TEST(DataFormat, FormatMessagesPassTheGate) {
  // One run serves all six calls because the number of messages shown is kept with the run;
  // compile() would start afresh each time. The sixth message is held back.
  test::ListingRun t;
  std::vector<std::int32_t> kod(10);
  int ierr = 0;
  for (int k = 0; k < 6; ++k) GETFMT(t.run, "(1X)", 1, 1024, kod.data(), ierr);
  int shown = 0;
  for (const std::string& l : t.lines())
    if (l.rfind("*** ERROR *** THE REVERSION", 0) == 0) ++shown;
  EXPECT_EQ(shown, 5);
}

// Positions count from 1. A start that is already nonblank is returned itself, and a start of 7
// behind the last position 6 gives 6.
TEST(DataFormat, NonBlank) {
  EXPECT_EQ(NONBL("(  F5.2)", 2, 8), 4);
  EXPECT_EQ(NONBL("(  F5.2)", 4, 8), 4);
  EXPECT_EQ(NONBL("(F5.2)  ", 7, 6), 6);
}

}  // namespace
}  // namespace zav
