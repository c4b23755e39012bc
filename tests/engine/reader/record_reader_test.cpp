// READIN and SKIP: headers, statement text, quotes, comments, the listing
// of the records and their copy in the interface file.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

// STMT is a buffer; only its first LSTMT characters belong to the current statement text.
std::string stmt(zav::Run& run) { return run.LINBUF.STMT.substr(0, static_cast<std::size_t>(run.LSTMT)); }

TEST(Readin, RecognisesHeadersAndMakesStatementText) {
  ReaderRun r(
      " / e q u\n"
      "  V1 = 0.5*F1 + e1;  ! the first equation\n"
      "\n"
      "   ! a comment record\n"
      "v2\t=\tF1+E2;V3=F1+E3;\n"
      "/LABELS\n"
      "V1='my Label'; V2=\"a b\";\n"
      "/EQ\n"
      "V4=F1;\n"
      "/XYZ\n");
  zav::Run& run = r.run();
  struct Step {
    int isec;
    const char* text;
  } steps[] = {
      {4, ""},
      {4, "V1=0.5*F1+E1;"},
      {4, "V2=F1+E2;V3=F1+E3;"},
      {3, ""},
      {3, "V1='my Label';V2='a b';"},
      {3, ""},  // "/EQ": two letters only, the section stays
      {3, "V4=F1;"},
      {33, ""},
      {32, ""},
  };
  // Ten records give nine steps: the blank and the comment record are passed over inside a call,
  // and the last call meets the end of the file, section 32.
  for (const Step& s : steps) {
    READIN(run);
    EXPECT_EQ(run.ISEC, s.isec) << s.text;
    EXPECT_EQ(stmt(run), s.text);
  }
  EXPECT_EQ(run.NREC, 10);
  // The notes are for /EQ and /XYZ; neither counts as an error.
  EXPECT_EQ(r.count_lines(" NOTE: INVALID CONTROL STATEMENT FOUND"), 2);
  EXPECT_EQ(run.NERR, 0);
}

TEST(Readin, ListsEveryRecordInEightyColumns) {
  // The text xyz starts in column 6 + 80 + 1 = 87, past the listed 80.
  const std::string long_record = "/TITLE" + std::string(80, ' ') + "xyz";
  ReaderRun r("/TITLE\n\n! note\n" + long_record + "\n/END\n", true);
  zav::Run& run = r.run();
  READIN(run);
  // This call passes over records 2 and 3 and returns at record 4, so four records are listed and
  // copied while /END is still unread.
  READIN(run);
  auto lines = r.report_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "     1  /TITLE" + std::string(74, ' '));
  EXPECT_EQ(lines[1], "     2  " + std::string(80, ' '));
  EXPECT_EQ(ReaderRun::rstrip(lines[2]), "     3  ! note");
  EXPECT_EQ(ReaderRun::rstrip(lines[3]), "     4  /TITLE");
  // The text after column 80 is not dropped silently.
  EXPECT_EQ(r.count_lines(" *** WARNING *** RECORD     4 OF THE INPUT MODEL FILE IS LONGER THAN 80 COLUMNS."),
            1);
  EXPECT_EQ(r.count_lines("                 THE TEXT AFTER COLUMN 80 WAS IGNORED."), 1);
  auto zvi = r.interface_lines();
  ASSERT_EQ(zvi.size(), 4u);
  EXPECT_EQ(zvi[0], "/TITLE" + std::string(74, ' '));
  EXPECT_EQ(zvi[3].size(), 80u);
}

TEST(Readin, QuotedTextRunsOverRecords) {
  ReaderRun r(
      "/LABELS\n"
      "V1='abc\n"
      "/not a header\n"
      "! nor a comment';  v2 = 'x' ;\n");
  zav::Run& run = r.run();
  READIN(run);
  READIN(run);
  EXPECT_EQ(stmt(run), "V1='abc");
  EXPECT_TRUE(run.INQUOT);
  // With a quote open, a slash or exclamation mark in column 1 is plain text, and case and blanks
  // are kept. After the closing quote both are normalised again.
  READIN(run);
  EXPECT_EQ(run.ISEC, 3);
  EXPECT_EQ(stmt(run), "/not a header");
  READIN(run);
  EXPECT_EQ(stmt(run), "! nor a comment';V2='x';");
  EXPECT_FALSE(run.INQUOT);
}

TEST(Readin, ElevenRecordsInsideQuotesWarnOnce) {
  std::string text = "/LABELS\nV1='a\n";
  for (int i = 0; i < 12; ++i) text += "more\n";
  ReaderRun r(text);
  zav::Run& run = r.run();
  // Fourteen calls read the fourteen records. Thirteen of them lie in the open quote, yet NQLINE
  // ends at 2, so the count starts again after the warning.
  for (int i = 0; i < 14; ++i) READIN(run);
  EXPECT_EQ(r.count_lines(" *** WARNING *** MORE THAN TEN LINES ARE INSIDE QUOTES."), 1);
  EXPECT_EQ(r.count_lines("                 A QUOTE MAY BE MISSING."), 1);
  EXPECT_EQ(run.NQLINE, 2);
}

TEST(Readin, DataSectionRecordsGiveNoText) {
  ReaderRun r("/MATRIX\n1 2 3;\n/MEANS\n4;\n/EQU\n");
  zav::Run& run = r.run();
  READIN(run);
  EXPECT_EQ(run.ISEC, 17);
  READIN(run);
  // Data records are not turned into statement text; their content is found in CARD.
  EXPECT_EQ(run.LSTMT, 0);
  EXPECT_EQ(run.LINBUF.CARD.substr(0, 6), "1 2 3;");
  SKIP(run);  // stops at the next header
  EXPECT_EQ(run.ISEC, 18);
  SKIP(run);
  EXPECT_EQ(run.ISEC, 4);
  // With no header left, SKIP stops at the end of the file, section 32.
  SKIP(run);
  EXPECT_EQ(run.ISEC, 32);
}

}  // namespace
}  // namespace zav
