// /DTEST: the announcement of the runs and the difference-test model file
// <command file>.dft.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The tests let the reader go through a command file to the end of its job, then have DFTSYN or
// DFTCPY produce the model file for the second run and compare it line by line. DtestRun does the
// reading, which must come first because the copy is made from the command file itself and not
// from the statements passed in. DFTCPY is called alone to test the copying, while DFTSYN also
// sets the run plan in DFTINF and announces it in the report. This helper reads in binary mode, so
// a stray carriage return would show as a difference, and it gives an empty list when the file
// cannot be opened.
std::vector<std::string> file_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A run whose command file has been read through to the end of its job
// (as the pre-pass leaves it), with `groups` groups.
struct DtestRun {
  ReaderRun r;
  std::string command, dft;
  DtestRun(const std::string& text, int groups = 1) : r(text, true) {
    zav::Run& run = r.run();
    command = run.units.name(run.IOUNIT.command);
    // The last four characters of the command name are replaced, so a name such as x.zav gives
    // x.dft. The name must end in a three-letter extension for this to hold.
    dft = command.substr(0, command.size() - 4) + ".dft";
    run.ModelFileName = command;
    // The name is held blank-padded to 256 characters, which is why DTFILE is stripped before it
    // is compared.
    run.ModelFileName.resize(256, ' ');
    run.NGRDEF = groups;
    int ends = 0;
    // Reading stops at the /END of the last group, so a following job in the same text stays
    // unread. The end-of-file test keeps a text with too few /END records from looping for ever.
    while (ends < groups) {
      READIN(run);
      if (run.AtEndOfFile) break;
      if (run.HeaderRead && run.ISEC == 32) ++ends;
    }
  }
};

const char* const kModel =
    "/TITLE\n"
    " m\n"
    "/SPECIFICATIONS\n"
    " CASES=50; VARIABLES=2; DATA=\"m.dat\";   ! trailing comment   \n"
    "! a comment record\n"
    "\n"
    "/EQUATIONS\n"
    " V1 = *F1 + E1;\n"
    " V2 = *F1 + E2;\n"
    "/DTEST\n"
    " (E1,E1)=(E2,E2);\n"
    "/PRINT\n"
    " ZVI;\n"
    "/END\n";

// Covers the whole path of a /DTEST with constraints: the copied file, the run plan, the
// announcement, and that reading the command file a second time leaves no trace in the listing,
// the interface file or the reader's state.
TEST(Dftsyn, ConstraintsMakeTheSecondModelFile) {
  DtestRun d(kModel);
  zav::Run& run = d.r.run();
  // Taken before the call, as are the record count and the number of interface records, so that
  // the second reading can be shown to add nothing.
  const int listed = d.r.count_lines("     1  /TITLE");
  const int nrec = run.NREC;
  const std::size_t interface_records = d.r.interface_lines().size();
  DFTSYN(run, Statements{"(E1,E1)=(E2,E2);"}.view());
  EXPECT_EQ(d.r.interface_lines().size(), interface_records) << "no record goes to the interface file again";
  // All 14 records of kModel were passed on by the first reading, including the comment record and
  // the blank one.
  EXPECT_EQ(interface_records, 14u);
  EXPECT_EQ(run.NERR, 0) << d.r.report_text();
  EXPECT_EQ(run.DFTINF.DTSTAGE, 1);
  EXPECT_EQ(run.DFTINF.DTSECOND, 1);
  // Three runs: the model above, the constrained model and the nesting test, as numbered in the
  // announcement.
  EXPECT_EQ(run.DFTINF.DTRUNS, 3);
  EXPECT_EQ(ReaderRun::rstrip(run.DFTINF.DTFILE), d.dft);
  // Twelve of the 14 records remain, as the comment record and the blank one are dropped. A
  // comment at the end of a record is kept, but trailing blanks go, double quotes become single
  // ones, and the /DTEST header becomes /CONSTRAINT.
  const std::vector<std::string> expected = {
      "/TITLE",
      " m",
      "/SPECIFICATIONS",
      " CASES=50; VARIABLES=2; DATA='m.dat';   ! trailing comment",
      "/EQUATIONS",
      " V1 = *F1 + E1;",
      " V2 = *F1 + E2;",
      "/CONSTRAINT",
      " (E1,E1)=(E2,E2);",
      "/PRINT",
      " ZVI;",
      "/END",
  };
  EXPECT_EQ(file_lines(d.dft), expected);
  // The records are not listed again; the reader's state is as before.
  EXPECT_EQ(d.r.count_lines("     1  /TITLE"), listed);
  // Without this the comparison before it would also pass if the record had never been listed.
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(run.NREC, nrec);
  EXPECT_TRUE(run.LISTON);
  const std::vector<std::string> lines = d.r.report_lines();
  const std::vector<std::string> announcement = {
      "",
      "",
      " A DTEST SECTION WAS ENCOUNTERED.  THESE RUN(S) WILL BE MADE:",
      " 1. THE MODEL ABOVE,",
      " 2. THE MODEL AFTER ADDING CONSTRAINTS FROM THE DTEST SECTION.",
      "    THIS MODEL IS WRITTEN ONTO SCRATCH FILE",
      " " + d.dft,
      " 3. THE NESTING AND EQUIVALENCE TEST.",
  };
  // Must stop the test when the report is too short, since the iterator arithmetic below would
  // otherwise start before the first line.
  ASSERT_GE(lines.size(), announcement.size());
  EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(announcement.size()), lines.end()),
            announcement);
}

TEST(Dftcpy, SectionsAroundTheDtestHeader) {
  const struct {
    const char* name;
    const char* sections;  // the last group's sections after /EQUATIONS
    // The two sections must end up under one header. Whichever of /CONSTRAINTS and /DTEST comes
    // second loses its header, and a /DTEST that comes first is renamed to /CONSTRAINT.
    std::vector<std::string> copied;
  } cases[] = {
      {"constraints then dtest",
       "/CONSTRAINTS\n (E1,E1)=(E2,E2);\n/DTEST\n (V1,F1)=(V2,F1);\n",
       {"/CONSTRAINTS", " (E1,E1)=(E2,E2);", " (V1,F1)=(V2,F1);"}},
      {"dtest then constraints",
       "/DTEST\n (V1,F1)=(V2,F1);\n/CONSTRAINTS\n (E1,E1)=(E2,E2);\n",
       {"/CONSTRAINT", " (V1,F1)=(V2,F1);", " (E1,E1)=(E2,E2);"}},
      {"dtest then print",
       "/DTEST\n (V1,F1)=(V2,F1);\n/PRINT\n ZVI;\n",
       {"/CONSTRAINT", " (V1,F1)=(V2,F1);", "/PRINT", " ZVI;"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Another job follows the /END, and the expected file ends at that /END, so copying must not
    // run on into the next title.
    DtestRun d(std::string("/EQUATIONS\n V1 = *F1 + E1;\n") + c.sections + "/END\n/TITLE\n next job\n/END\n");
    DFTCPY(d.r.run());
    EXPECT_EQ(d.r.run().NERR, 0) << d.r.report_text();
    std::vector<std::string> expected = {"/EQUATIONS", " V1 = *F1 + E1;"};
    expected.insert(expected.end(), c.copied.begin(), c.copied.end());
    expected.push_back("/END");
    EXPECT_EQ(file_lines(d.dft), expected);
  }
}

TEST(Dftcpy, ConstraintsAndDtestApartIsAnError) {
  // The /PRINT section between the two keeps them from being joined under one header.
  DtestRun d(
      "/EQUATIONS\n V1 = *F1 + E1;\n/CONSTRAINTS\n (E1,E1)=(E2,E2);\n/PRINT\n ZVI;\n"
      "/DTEST\n (V1,F1)=(V2,F1);\n/END\n");
  DFTSYN(d.r.run(), Statements{"(V1,F1)=(V2,F1);"}.view());
  EXPECT_EQ(d.r.run().NERR, 1);
  EXPECT_EQ(d.r.count_lines(" *** ERROR *** WHEN THE DTEST AND CONSTRAINTS SECTIONS ARE BOTH USED,"), 1);
  EXPECT_EQ(d.r.count_lines(" THEY MUST BE PLACED ONE AFTER THE OTHER IN THE LAST GROUP."), 1);
  EXPECT_FALSE(std::filesystem::exists(d.dft)) << "no half-written model file is left";
  // The announcement is still written to its end although the copy failed.
  EXPECT_EQ(d.r.count_lines(" 3. THE NESTING AND EQUIVALENCE TEST."), 1);
}

TEST(Dftcpy, OnlyTheLastGroupsDtestBecomesConstraints) {
  // Two groups are requested so that the constructor reads past the first /END. The /CONSTRAINTS
  // of group 1 is copied as it stands: it is neither joined with the /DTEST of group 2 nor treated
  // as being apart from it.
  DtestRun d(
      "/EQUATIONS\n V1 = *F1 + E1;\n/CONSTRAINTS\n (E1,E1)=(E2,E2);\n/END\n"
      "/EQUATIONS\n V1 = *F1 + E1;\n/DTEST\n (V1,F1)=(V2,F1);\n/END\n",
      2);
  DFTCPY(d.r.run());
  const std::vector<std::string> expected = {
      "/EQUATIONS", " V1 = *F1 + E1;", "/CONSTRAINTS", " (E1,E1)=(E2,E2);", "/END",
      "/EQUATIONS", " V1 = *F1 + E1;", "/CONSTRAINT",  " (V1,F1)=(V2,F1);", "/END",
  };
  EXPECT_EQ(file_lines(d.dft), expected);
}

TEST(Dftcpy, CopiesTheCurrentJobOnly) {
  const std::string first_job = "/TITLE\n first\n/EQUATIONS\n V1 = *F1 + E1;\n/END\n";
  DtestRun d(first_job + "/TITLE\n second\n/EQUATIONS\n V2 = *F1 + E2;\n/DTEST\n (E1,E1)=(E2,E2);\n/END\n");
  zav::Run& run = d.r.run();
  // The first job has five records, /TITLE to /END. Copying starts after that many, so the file
  // begins with the second job's /TITLE.
  run.DtJobStartRecords = 5;  // the records of the first job
  DFTCPY(run);
  const std::vector<std::string> expected = {
      "/TITLE", " second", "/EQUATIONS", " V2 = *F1 + E2;", "/CONSTRAINT", " (E1,E1)=(E2,E2);", "/END"};
  EXPECT_EQ(file_lines(d.dft), expected);
}

TEST(Dftsyn, FileNestAndMissingEqualSign) {
  const struct {
    const char* name;
    Statements statements;
    // Expected DTSECOND, DTRUNS and NERR. DTSECOND is 1 once a second model is asked for and -1
    // when only the nesting of the independence model is. A FILE without its equal sign has
    // already set it to 1, but the run count stays 0.
    int second, runs, nerr;
    // For the two FILE statements the later name is the one announced, with its upper and lower
    // case kept.
    std::vector<std::string> tail;  // the last report lines
  } cases[] = {
      {"a second model file",
       {"FILE='first.zav';", "FILE='Second.zav';"},
       1,
       3,
       0,
       {" 1. THE MODEL ABOVE,", " 2. THE MODEL ON: Second.zav", " 3. THE NESTING AND EQUIVALENCE TEST."}},
      {"nesting of the independence model",
       {"NEST=YES;"},
       -1,
       2,
       0,
       {" 1. THE MODEL ABOVE,", " AT THE END, ZAV WILL CHECK THE NESTING OF THE INDEPENDENCE MODEL."}},
      {"FILE without an equal sign",
       {"FILE'x.zav';"},
       1,
       0,
       1,
       {" *** ERROR IN DFTEST SECTION", " FILE'x.zav';", " ERROR: \"=\" NOT FOUND AFTER A KEYWORD"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DtestRun d(kModel);
    zav::Run& run = d.r.run();
    DFTSYN(run, c.statements.view());
    EXPECT_EQ(run.DFTINF.DTSECOND, c.second);
    EXPECT_EQ(run.DFTINF.DTRUNS, c.runs);
    EXPECT_EQ(run.NERR, c.nerr);
    const std::vector<std::string> lines = d.r.report_lines();
    ASSERT_GE(lines.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()), c.tail);
    // The command file does contain a /DTEST constraint, but none is among the statements passed,
    // so no model file is made.
    EXPECT_FALSE(std::filesystem::exists(d.dft));
  }
}

}  // namespace
}  // namespace zav
