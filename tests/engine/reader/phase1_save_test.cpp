// /SAVE: the save options, the file name of each group and the end checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;
using testing::Statements;

// Indent of the echoed statement and of the error line below it.
const std::string k10(10, ' ');
// Indent of the second line of messages from the end checks.
const std::string k15(15, ' ');

// Runs SAVSYN once for one group. Options stay in SAVOPT of the same ReaderRun, so a test that
// calls this twice sees the first group's settings carried into the second, while one that needs
// the defaults takes a new ReaderRun.
void parse(ReaderRun& r, const Statements& s, int group = 1) { SAVSYN(r.run(), s.view(), 0, nullptr, group); }

// Two kinds of error meet here. DECIMAL=2 is reported with its echo as the statement is handled,
// and the missing file name follows from the end checks, so NERR is 2.
TEST(Savsyn, DecimalPlacesAndTheMissingFileName) {
  // The whole report of a section with one refused value and no file name.
  ReaderRun r("");
  parse(r, Statements{"DECIMAL=2;"});
  const std::vector<std::string> expected = {
      "",
      " *** ERROR IN SAVE SECTION",
      k10 + "DECIMAL=2;",
      k10 + "ERROR: NUMBER OF DECIMAL PLACES MUST BE AT LEAST 3 AND AT MOST 8.",
      "",
      " *** ERROR *** FOR GROUP  1 NO SAVE FILE NAME WAS GIVEN,",
      k15 + "OR THE NAME BEGINS WITH A BLANK.",
  };
  // Comparing the full list also fixes the order of the messages and the blank line before each
  // one.
  EXPECT_EQ(r.report_lines(), expected);
  // The refused 2 leaves the default of 5 in place.
  EXPECT_EQ(r.run().SAVOPT.SVDECI, 5);
  EXPECT_EQ(r.run().SAVOPT.SVCONT, 0);
  EXPECT_EQ(r.run().NERR, 2);
}

// The decimal cases sit on either side of the upper limit: 8 is taken, 9 falls back to 5. PAIRS
// overrides the TYPE=TEXT given before it. DEXX is refused, yet the DELIMITER after it is still
// read, unlike the statements after an unknown first keyword. FILE is given throughout, so the
// missing-name error stays out of the report.
TEST(Savsyn, Options) {
  const struct {
    const char* name;
    Statements statements;
    // A pointer to member lets one table check different fields; it fits only int members of
    // SaveOptions.
    int SaveOptions::*field;
    int expected;
  } cases[] = {
      {"decimal 9 refused", {"FILE='a.dat';", "DECIMAL=9;"}, &SaveOptions::SVDECI, 5},
      {"decimal 8 taken", {"FILE='a.dat';", "DECIMAL=8;"}, &SaveOptions::SVDECI, 8},
      {"all values on a line", {"FILE='a.dat';", "VARIABLE=ALL;"}, &SaveOptions::SVPERL, 32767},
      {"values per line", {"FILE='a.dat';", "VARIABLE=10;"}, &SaveOptions::SVPERL, 10},
      {"tab delimiter", {"FILE='a.dat';", "DELIMITER=TAB;"}, &SaveOptions::SVDELM, 2},
      {"comma delimiter after an invalid keyword",
       {"FILE='a.dat';", "DEXX=1;", "DELIMITER=COMMA;"},
       &SaveOptions::SVDELM,
       1},
      {"text file", {"FILE='a.dat';", "TYPE=TEXT;"}, &SaveOptions::SVTYPE, 1},
      {"PA contents force a data sheet",
       {"FILE='a.dat';", "TYPE=TEXT;", "CONTENTS=PAIRS;"},
       &SaveOptions::SVTYPE,
       2},
      {"regression scores", {"FILE='a.dat';", "FSCORE=REG;"}, &SaveOptions::SVFSCO, 2},
      {"component scores are GLS scores", {"FILE='a.dat';", "FSCORE=COMPONENT;"}, &SaveOptions::SVFSCO, 1},
      {"no labels", {"FILE='a.dat';", "LABELS=NO;"}, &SaveOptions::SVLABL, 0},
      {"external variable", {"FILE='a.dat';", "EX=V3;"}, &SaveOptions::SVEXTV, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    parse(r, c.statements);
    // The dot binds tighter than the pointer-to-member operator, so c.field is fetched first and
    // then applied to SAVOPT. NERR is not compared, because some rows contain a refused statement
    // on purpose.
    EXPECT_EQ(r.run().SAVOPT.*c.field, c.expected) << r.report_text();
  }
}

// These conflicts depend on several statements together, so they can be judged only once the
// section has been read. A note, as for component scores, leaves NERR at 0. For group 2 the
// missing-name message has a different second line, and giving TYPE there adds the note that its
// options supersede the earlier ones.
TEST(Savsyn, MessagesOfTheEndChecks) {
  const struct {
    const char* name;
    Statements statements;
    int group;
    std::vector<std::string> lines;  // lines that must appear
    int nerr;
  } cases[] = {
      {"component scores",
       {"FILE='a.dat';", "FSCORE=COMPONENT;"},
       1,
       {" *** NOTE *** PRINCIPAL COMPONENT FACTOR SCORES CANNOT BE SAVED.",
        k15 + "GLS SCORES WILL BE SAVED INSTEAD."},
       0},
      {"kurtosis with matrices",
       {"FILE='a.dat';", "CONTENTS=MATRIX;", "KU=YES;"},
       1,
       {" *** ERROR *** KURTOSIS CONTRIBUTIONS CAN BE SAVED", k15 + "ONLY WHEN RAW DATA IS SAVED."},
       1},
      {"kurtosis with an external variable",
       {"FILE='a.dat';", "EX=V2;", "KU=YES;"},
       1,
       {" *** ERROR *** KURTOSIS CONTRIBUTIONS AND"},
       1},
      {"matrices and scores",
       {"FILE='a.dat';", "CONTENTS=MATRIX;", "FSCORE=GLS;"},
       1,
       {" *** ERROR *** MATRICES AND FACTOR SCORES CANNOT BOTH BE SAVED."},
       1},
      {"group 2 without a file",
       {"TYPE=TEXT;"},
       2,
       {" *** ERROR *** FOR GROUP  2 NO SAVE FILE NAME WAS GIVEN,",
        std::string(17, ' ') + "NOTE THAT SEPARATE FILE NAMES MUST BE GIVEN FOR EACH GROUP.",
        " *** NOTE *** SAVE SPECIFICATIONS, OTHER THAN FILE NAME,",
        " WHICH WERE GIVEN FOR GROUP  2 SUPERSEDE THOSE GIVEN FOR PREVIOUS GROUPS."},
       1},
      {"an unknown first keyword skips the end checks",
       {"XX=1;", "TYPE=TEXT;"},
       1,
       {k10 + "ERROR: INVALID KEYWORD FOUND, CHECK THE FIRST THREE CHARACTERS"},
       1},
      {"a missing equal sign",
       {"FILE='a.dat';", "LABELS;"},
       1,
       {k10 + "ERROR: KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""},
       1},
      {"an internal variable for EX",
       {"FILE='a.dat';", "EX=F1;"},
       1,
       {k10 + "ERROR: ONLY INPUT VARIABLES (V) MAY BE USED HERE."},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    parse(r, c.statements, c.group);
    // Each listed line must occur exactly once; other lines are allowed, which lets a case name
    // just the part of a message that matters.
    for (const std::string& line : c.lines)
      EXPECT_EQ(r.count_lines(line), 1) << line << "\n" << r.report_text();
    EXPECT_EQ(r.run().NERR, c.nerr) << r.report_text();
  }
  // The table can only demand lines, so the absence of one is tested separately. No FILE is given
  // here, which would draw the missing-name error if the end checks ran.
  ReaderRun unknown("");
  parse(unknown, Statements{"XX=1;"});
  EXPECT_EQ(unknown.report_text().find("NO SAVE FILE NAME"), std::string::npos);
  EXPECT_EQ(unknown.run().SAVOPT.SVTYPE, 2) << "statements after an unknown keyword are not read";
}

// Both calls use one Run. The name is filed under group - 1, while the other options are held once
// for all groups.
TEST(Savsyn, FileNamesPerGroupAndSharedOptions) {
  ReaderRun r("");
  zav::Run& run = r.run();
  parse(r, Statements{"FILE='First.dat';", "MI='.';", "DECIMAL=3;"}, 1);
  // A name without quotes is accepted as well as a quoted one.
  parse(r, Statements{"FILE=second.dat;"}, 2);
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  EXPECT_EQ(ReaderRun::rstrip(run.SaveFileName[0]), "First.dat");
  EXPECT_EQ(ReaderRun::rstrip(run.SaveFileName[1]), "second.dat");
  EXPECT_EQ(run.SVMISS, '.');
  EXPECT_EQ(run.SAVOPT.SVDECI, 3) << "group 2 keeps group 1's options";
  // The note appears when a later group changes options. Group 2 gives nothing but its file name,
  // so there is nothing to announce.
  EXPECT_EQ(r.count_lines(" *** NOTE *** SAVE SPECIFICATIONS, OTHER THAN FILE NAME,"), 0);
}

}  // namespace
}  // namespace zav
