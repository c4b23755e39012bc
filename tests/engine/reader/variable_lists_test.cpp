// GETIND, CLEAR, PRZAVST and OKLABL: the groups' variable lists from their
// stored EQUATIONS and VARIANCES sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

std::vector<int> words(zav::Run& run, int from, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(run.WORK.I(from + i));
  return v;
}

// Reads the job (the pre-pass builds and files the lists) and rebuilds
// its lists as a repeated pass does.
void build(ReaderRun& r) {
  r.allocate();
  zav::Run& run = r.run();
  PRZAV(run, 1);
  ASSERT_EQ(run.NERR, 0) << r.report_text();
  run.LISTPOS = 0;
  PRZAVST(run, run.WORK.IP(1), run.WORK.IP(run.DIRPOS), run.CMDTXT.data());
}

TEST(VariableLists, EquationsAndVariances) {
  ReaderRun r(
      "/EQUATIONS\nV2 = F1 + E2;\nV1 = .8*F1 + E1;\nV3 = F2 + E3;\n"
      "/VARIANCES\nF1 TO F2 = *; E1 TO E3 = *;\n/END\n");
  build(r);
  zav::Run& run = r.run();
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  // Filed in the order DV, DF, IV, IF, E, D, each sorted.
  EXPECT_EQ(run.LISTPOS, 3 + 2 + 3);
  EXPECT_EQ(words(run, 1, 8), (std::vector<int>{1, 2, 3, 1, 2, 1, 2, 3}));
  EXPECT_EQ(run.count(1, GC_NDV), 3);
  EXPECT_EQ(run.count(1, GC_NIF), 2);
  EXPECT_EQ(run.count(1, GC_NE), 3);
  EXPECT_EQ(run.BWVARS.NDV, 0);  // the lists now live in the filing only
}

TEST(VariableLists, Errors) {
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"/EQU\nV1=F1+E1;\n/VAR\nV1=*;\n/END\n",
       " *** ERROR *** DEPENDENT VARIABLE V  1 SPECIFIED IN VARIANCE SECTION"},
      {"/EQU\nV1=F1+E1;\nV1=F2+E2;\n/END\n", "               ERROR: DUPLICATE DEPENDENT VARIABLE"},
      {"/EQU\nE1=F1+E2;\n/END\n", "               ERROR: A DEPENDENT VARIABLE MUST BE A USER-SPECIFIED"},
      {"/EQU\nV1,F1+E1;\n/END\n", "     \"=\" IS NOT FOUND IN EQUATION"},
  };
  // The pre-pass builds the lists and reports their errors.
  for (const Case& c : cases) {
    ReaderRun r(c.file);
    r.allocate();
    PRZAV(r.run(), 1);
    EXPECT_EQ(r.count_lines(c.line), 1) << c.file << "\n" << r.report_text();
  }
}

TEST(VariableLists, ReplicatedGroupsReadGroupOne) {
  ReaderRun r("/SPEC\nGROUPS=3R;\n/EQU\nV1=F1+E1;\nV2=F1+E2;\n/VAR\nF1=1;E1 TO E2=*;\n/END\n");
  build(r);
  zav::Run& run = r.run();
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  EXPECT_EQ(run.LISTPOS, 3 * 5);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(words(run, 1 + 5 * g, 5), (std::vector<int>{1, 2, 1, 1, 2})) << g;
  EXPECT_EQ(run.count(3, GC_NE), 2);
}

TEST(VariableLists, DefaultFormLabels) {
  ReaderRun r("");
  zav::Run& run = r.run();
  run.NVLAB = 5;
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 2;
  b.DVLIST[0] = 3;
  b.DVLIST[1] = 5;
  // Entry 5 labelled V5 (its own name) and entry 2 labelled V3 (another
  // variable of the model); entry 1 labelled V12 (not in the model).
  std::string labels = "V12     V3      FAC     VAR4    V5      ";
  OKLABL(run, labels.data(), 5);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** THESE USER-SPECIFIED LABELS ARE IDENTICAL TO"), 1);
  EXPECT_EQ(r.count_lines(" V3"), 1);
  EXPECT_EQ(r.count_lines(" ALTHOUGH V1=V1, F5=F5, ETC., ARE OK."), 1);

  ReaderRun ok("");
  ok.run().NVLAB = 5;
  ok.run().BWVARS = b;
  std::string fine = "V1      V12     FAC     VAR4    V5      ";
  OKLABL(ok.run(), fine.data(), 5);
  EXPECT_EQ(ok.run().NERR, 0) << ok.report_text();
}

}  // namespace
}  // namespace zav
