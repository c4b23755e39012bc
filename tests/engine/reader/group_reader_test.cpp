// LIST80 through the pre-pass: the per-group section rules and messages,
// the section pointers in the directory, the listing and the interface
// file of a job, the end of the input.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

// The smallest model the tests share: four records whose statements are stored without blanks as 9
// characters (V1=F1+E1;) and 10 characters (F1=1;E1=*;). The section pointers and record counts
// expected below are worked out from these sizes, so a change here alters them too.
const char* const kModel =
    "/EQUATIONS\n"
    "V1 = F1 + E1;\n"
    "/VARIANCES\n"
    "F1 = 1; E1 = *;\n";

// Runs the pre-pass on a command text while being constructed, so a test only has to look at the
// results. The run stays open afterwards: calling PRZAV again on run() reads on from the point
// where the first call stopped.
struct Job {
  explicit Job(const std::string& text, bool zvi = false) : r(text, zvi) {
    r.allocate();
    room = PRZAV(r.run(), 1);
  }
  zav::Run& run() { return r.run(); }
  // Word `k` of group g's directory block (groups laid out one after the
  // other from word 102).
  std::int32_t block_word(int g, int k) {
    // Word numbers in the directory count from 1, hence the - 1 when they are added to DIRPOS. The
    // first word of a block holds the block's length, so adding it for each earlier group leads to
    // the block of group g. With k = 1 the result is that length word itself.
    int block = kFirstBlockWord;
    for (int i = 1; i < g; ++i) block += run().WORK.I(run().DIRPOS + block - 1);
    return run().WORK.I(run().DIRPOS + block + k - 2);
  }
  // Slots follow the length word, hence 1 + slot. A pointer packs two offsets: the characters
  // stored before the section times 1000, plus the entry words before it. An absent section has
  // -1, since 0 is a valid pointer, that of the group's first stored section.
  std::int32_t secptr(int g, int slot) { return block_word(g, 1 + slot); }
  ReaderRun r;
  int room = 0;
};

TEST(List80, EmptyFileAndEndOfInput) {
  Job empty("");
  EXPECT_EQ(empty.r.count_lines(" *** NOTE *** NO PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS."), 1);
  EXPECT_TRUE(empty.run().NoMoreInput);
  // Finding no input at all sets NERR even though the report only calls it a note.
  EXPECT_EQ(empty.run().NERR, 1);

  Job one(std::string("/TITLE\nt\n") + kModel + "/END\n");
  EXPECT_EQ(one.run().NERR, 0) << one.r.report_text();
  EXPECT_FALSE(one.run().NoMoreInput);
  // The first call stops at /END without looking further, so NoMoreInput is still false after it.
  // Only this second call meets the end of the input, and its note says NO MORE because a job was
  // read before.
  PRZAV(one.run(), 1);
  EXPECT_EQ(one.r.count_lines(" *** NOTE *** NO MORE PROGRAM INPUT WAS FOUND, SO THE PROGRAM STOPS."), 1);
  EXPECT_TRUE(one.run().NoMoreInput);
}

TEST(List80, ListsTheJobAndStoresItsSections) {
  Job job(std::string("/TITLE\n Model one\n more title\n") + kModel + "/MATRIX\n1;\n2 3;\n/END\n", true);
  zav::Run& run = job.run();
  ASSERT_EQ(run.NERR, 0) << job.r.report_text();
  // Only the first title record is expected here, padded with blanks to 60 characters; its leading
  // blank is kept.
  EXPECT_EQ(run.CTLNAM.TITLE60[0], " Model one" + std::string(50, ' '));
  EXPECT_EQ(job.r.count_lines("     1  /TITLE"), 1);
  EXPECT_EQ(job.r.count_lines("    11  /END"), 1);
  EXPECT_EQ(job.r.count_lines("       11 RECORDS OF INPUT MODEL FILE WERE READ"), 1);
  EXPECT_EQ(job.r.count_lines("    PROGRAM CONTROL INFORMATION"), 1);
  // The store holds only the two model sections; MATRIX records are data.
  EXPECT_EQ(run.WORK.I(run.DIRPOS), 19);  // GTEXT(1): "V1=F1+E1;F1=1;E1=*;"
  EXPECT_EQ(run.CMDTXT.substr(0, 19), "V1=F1+E1;F1=1;E1=*;");
  EXPECT_EQ(job.secptr(1, SLOT_EQUATIONS), 0);
  // EQUATIONS comes first, so its pointer is 0. It takes 9 characters and 2 entry words, one for
  // the section and one for its single statement, which makes the VARIANCES pointer 9002.
  EXPECT_EQ(job.secptr(1, SLOT_VARIANCES), 9 * 1000 + 2);
  EXPECT_EQ(job.secptr(1, SLOT_COVARIANCES), -1);
  EXPECT_EQ(job.block_word(1, 1), 5 + 23);  // entries: 1+1, 1+2; plus the header words
  EXPECT_TRUE(GOTSEC(run, SEC_MATRIX, 1));
  EXPECT_TRUE(GOTSEC(run, SEC_END, 1));
  EXPECT_FALSE(GOTSEC(run, SEC_COVARIANCES, 1));

  auto zvi = job.r.interface_lines();
  ASSERT_GE(zvi.size(), 7u);
  EXPECT_EQ(zvi[0], ">ZVI START");
  EXPECT_EQ(zvi[1], "C80            2       1");
  EXPECT_EQ(zvi[2], "  ZAV, A STRUCTURAL EQUATION PROGRAM");
  EXPECT_EQ(zvi[4], ">PROGRAM CONTROL INFORMATION");
  EXPECT_EQ(zvi[5], "C80           -1       1");
  // Command records are written to the interface file at their full width of 80, so the six
  // characters of /TITLE are followed by 74 blanks.
  EXPECT_EQ(zvi[6], "/TITLE" + std::string(74, ' '));
  // Six heading lines, then the 11 records of the job, /END and the MATRIX data included.
  EXPECT_EQ(zvi.size(), 6u + 11u);
}

TEST(List80, ReaderMessages) {
  struct Case {
    std::string file;
    // Each line must occur exactly once in the report, but the lines are counted one by one, so
    // their order and adjacency are not checked.
    std::vector<std::string> lines;
    // Separates the messages that fail the job from those that do not: the ERROR cases expect 1,
    // the NOTE and WARNING cases 0.
    int nerr;
  } cases[] = {
      {"/TITLE\nt\n/SPECIFICATIONS\nCASES=10;\n/END\n",
       {" *** ERROR *** PLEASE DECLARE YOUR MODEL IN THE",
        "               /EQUATION, /VARIANCE, AND /COVARIANCE SECTIONS.",
        "               PROGRAM TERMINATED."},
       1},
      {std::string("/LABELS\nV1=A;\n") + kModel + "/LABELS\nV1=B;\n/END\n",
       {" *** WARNING *** THE FOLLOWING SECTION APPEARS MORE THAN ONCE IN THIS GROUP",
        "                 ONLY THE LAST SECTION IS USED: LABELS"},
       0},
      {std::string(kModel) + "/XYZ\n/COVARIANCES\n", {" NOTE: INVALID CONTROL STATEMENT FOUND"}, 0},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/WTEST\nAPRIORI=(E1,E1);\n/PRINT\nEFF=YES;\n/END\n",
       {" *** ERROR ***  WTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."},
       1},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/OUTPUT\nPA;\n/END\n" + kModel + "/OUTPUT\nSE;\n/END\n",
       {" *** NOTE *** OUTPUT SECTION IS IGNORED AFTER THE FIRST SAMPLE."},
       0},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/END\n" + kModel + "/SIMULATION\nREP=5;\n/END\n",
       {" *** ERROR *** THE SIMULATION SECTION MUST BE USED IN",
        "               THE FIRST GROUP OF A MULTISAMPLE MODEL, OR NOT AT ALL."},
       1},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/PRINT\nFIT=ALL;\n/END\n" + kModel +
           "/PRINT\nEFF=YES;\n/END\n",
       {" *** NOTE THAT THE PRINT     SECTION ABOVE WILL OVERRIDE",
        "     THE PRINT     SECTION IN A PREVIOUS GROUP."},
       0},
      {std::string("/MODEL\nV1-V3 ON F1;\n") + kModel + "/END\n",
       {" *** ERROR *** WHEN THE MODEL SECTION IS USED, RELIABILITY,",
        "               EQUATIONS, VARIANCES AND COVARIANCES MUST NOT BE USED."},
       1},
      {std::string("/SPEC\nMULTILEVEL=ML;\n") + kModel + "/END\n/SPEC\nCASES=5;\n" + kModel + "/END\n",
       {" *** NOTE *** WHEN MULTILEVEL = ML AND NO MODEL SECTION IS USED,",
        "              ZAV ASSUMES THAT THERE ARE TWO GROUPS.",
        " *** NOTE *** SPECIFICATION SECTION IS IGNORED IN THE SECOND SAMPLE",
        "              WHEN MULTILEVEL = ML."},
       0},
      {std::string("/RELIABILITY\nFACTOR=V1 TO V3;\n") + kModel + "/END\n",
       {" *** ERROR *** WHEN THE RELIABILITY SECTION IS USED,",
        "               EQUATIONS, VARIANCES AND COVARIANCES MUST NOT BE USED."},
       1},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/DTEST\nPF=(E1,E1);\n/END\n",
       {" *** ERROR ***  DTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."},
       1},
      {std::string("/SPEC\nGROUPS=2;\n") + kModel + "/END\n" + kModel + "/GUTTMAN\nV1 TO V2;\n/END\n",
       {" *** ERROR *** GUTTMAN SECTION MAY BE SPECIFIED IN THE FIRST SAMPLE ONLY."},
       1},
      {std::string("/SPEC\nGROUPS=101;\n") + kModel + "/END\n",
       {" *** ERROR *** GROUPS=101 EXCEEDS THE LIMIT OF 100 GROUPS."},
       1},
  };
  for (const Case& c : cases) {
    Job job(c.file);
    for (const std::string& line : c.lines)
      EXPECT_EQ(job.r.count_lines(line), 1) << c.file << "\n" << line << "\n" << job.r.report_text();
    EXPECT_EQ(job.run().NERR, c.nerr) << c.file << job.r.report_text();
  }
}

TEST(List80, LaterSectionReplacesEarlierAndInvalidHeaderEndsGroup) {
  // Replacing a section moves only its pointer. The text of the first COVARIANCES stays in the
  // store and still counts in the offsets, so the second one is at 27 * 1000 + 7 = 27007.
  Job twice(std::string("/COVARIANCES\nE1,E2=*;\n") + kModel + "/COVARIANCES\nE2,E3=*;\n/END\n");
  // The second COVARIANCES follows the others (8 + 9 + 10 characters,
  // entries 2 + 2 + 3 words before it).
  EXPECT_EQ(twice.secptr(1, SLOT_COVARIANCES), (8 + 9 + 10) * 1000 + 2 + 2 + 3);
  // The LABELS slot points to the group's label table after its text.
  EXPECT_EQ(twice.secptr(1, SLOT_LABELS), (8 + 9 + 10 + 8) * 1000);

  // The unknown header ends the group, so the COVARIANCES after it is never stored: its pointer
  // stays -1 and the section does not count as given.
  Job invalid(std::string(kModel) + "/XYZ\n/COVARIANCES\nE1,E2=*;\n/END\n");
  EXPECT_EQ(invalid.secptr(1, SLOT_COVARIANCES), -1);
  EXPECT_FALSE(GOTSEC(invalid.run(), SEC_COVARIANCES, 1));
}

TEST(List80, GroupsAndReplicatedGroups) {
  // The R in GROUPS=2R asks for the one group given here to be replicated. That group therefore
  // also counts as the last sample, and its WTEST is accepted, whereas a plain GROUPS=2 would make
  // it an error.
  const std::string group1 = std::string("/SPEC\nGROUPS=2R;\n") + kModel + "/WTEST\nAPRIORI=(E1,E1);\n/END\n";
  Job rep(group1);
  zav::Run& run = rep.run();
  EXPECT_EQ(run.NERR, 0) << rep.r.report_text();
  EXPECT_EQ(run.NGRDEF, 2);
  EXPECT_TRUE(run.REPGRP);
  EXPECT_TRUE(run.WLDON);
  EXPECT_TRUE(GOTSEC(run, SEC_WTEST, 2));
  EXPECT_EQ(run.WORK.I(run.DIRPOS + 1), run.WORK.I(run.DIRPOS));  // GTEXT(2) = GTEXT(1)
  // Group 2 has a directory block of its own, reached by stepping over the first, but its WTEST
  // pointer repeats the value of group 1.
  EXPECT_EQ(rep.secptr(2, SLOT_WTEST), rep.secptr(1, SLOT_WTEST));
  EXPECT_EQ(rep.r.count_lines(" *** ERROR ***  WTEST SECTION MAY BE SPECIFIED IN THE LAST SAMPLE ONLY."), 0);

  Job two(std::string("/SPEC\nGROUPS=2;\n") + kModel + "/END\n" + kModel + "/LMTEST\nSET=PEE;\n/END\n");
  EXPECT_EQ(two.run().NERR, 0) << two.r.report_text();
  // Records are counted across groups: seven for the first, with its SPEC section and /END, and
  // seven for the second.
  EXPECT_EQ(two.r.count_lines("       14 CUMULATED RECORDS OF INPUT MODEL FILE WERE READ (GROUP   2)"), 1);
  EXPECT_TRUE(two.run().LMTON);
  // Pointers count from the start of their own group. Before LMTEST, group 2 has 9 + 10 characters
  // and 2 + 3 entry words, giving 19005; the 19 characters of group 1 are not included.
  EXPECT_EQ(two.secptr(2, SLOT_LMTEST), 19 * 1000 + 5);
}

TEST(List80, ConstraintAndInteractionCounts) {
  Job job(std::string(kModel) +
          "/CONSTRAINTS\n(V1,F1)=(V2,F1)=(V3,F1);\n/INEQUALITIES\n(E1,E1)>0;\n/"
          "INTERACTION\nF3=F1&F2;\nF4=F1&F3;\n/END\n");
  // A chain of equalities counts one constraint for each equals sign, so the single statement
  // naming three parameters gives 2.
  EXPECT_EQ(job.run().count(1, GC_NCONST), 2);
  EXPECT_EQ(job.run().count(1, GC_NINEQ), 1);
  EXPECT_EQ(job.run().NRESERVE, 1 + 4 * 2 + 1);
}

}  // namespace
}  // namespace zav
