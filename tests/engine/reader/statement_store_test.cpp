// STOGEN, STOCON and GOTSEC: statements as stored, their count and length
// words, the equality chains of the constraint sections, the room checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

struct Stored {
  std::vector<std::string> statements;
  int nchar = 0, ndir = 0, textroom = 0;
};

// Reads the header that begins `text` and stores that section.
Stored store(ReaderRun& r, bool constraint, int textroom = 1000, int dirroom = 100) {
  zav::Run& run = r.run();
  READIN(run);
  std::vector<std::int32_t> dir(200, -5);
  std::string text(2000, '#');
  Stored s;
  s.textroom = textroom;
  if (constraint)
    STOCON(run, s.nchar, s.ndir, dir.data(), dir.data() + 1, text.data(), dirroom, s.textroom);
  else
    STOGEN(run, s.nchar, s.ndir, dir.data(), dir.data() + 1, text.data(), dirroom, s.textroom);
  int at = 0;
  for (int i = 0; i < dir[0]; ++i) {
    s.statements.push_back(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(dir[1 + i])));
    at += dir[1 + i];
  }
  return s;
}

const char* const k326 = " *** ERROR *** = OR ; IS MISSING IN PREVIOUS SECTION";

TEST(Stogen, StoresStatementsWhole) {
  struct Case {
    const char* file;
    std::vector<std::string> statements;
    int errors326;
  } cases[] = {
      {"/EQU\n/END\n", {}, 0},
      {"/EQU\nV1=\nF1+\nE1;\n/END\n", {"V1=F1+E1;"}, 0},
      {"/EQU\nV1=F1+E1;V\n2=F1+E2;\n/END\n", {"V1=F1+E1;", "V2=F1+E2;"}, 0},
      {"/EQU\nV1 = F1 + E1  V2 = F1 + E2;\n/END\n", {"V1=F1+E1V2=F1+E2;"}, 1},
      {"/EQU\nV1=F1+E1;\nV2=F1+E2\n/END\n", {"V1=F1+E1;"}, 1},
  };
  for (const Case& c : cases) {
    ReaderRun r(c.file);
    Stored s = store(r, false);
    EXPECT_EQ(s.statements, c.statements) << c.file;
    EXPECT_EQ(s.ndir, static_cast<int>(c.statements.size()) + 1) << c.file;
    EXPECT_EQ(r.count_lines(k326), c.errors326) << c.file;
    EXPECT_EQ(r.run().NERR, c.errors326) << c.file;
    EXPECT_EQ(r.run().ISEC, 32) << c.file;
  }
}

TEST(Stogen, ReportsAFullStoreAndAFullDirectory) {
  {
    ReaderRun r("/EQU\nV1=F1+E1;\nV2=F1+E2;\n/END\n");
    Stored s = store(r, false, 12);
    EXPECT_EQ(s.textroom, -1);
  }
  {
    ReaderRun r("/EQU\nV1=F1+E1;\nV2=F1+E2;\nV3=F1+E3;\n/END\n");
    Stored s = store(r, false, 1000, 3);  // a count word and two lengths
    EXPECT_EQ(r.count_lines(" *** ERROR *** NOT ENOUGH MEMORY TO STORE ZAV INSTRUCTIONS."), 1);
    EXPECT_EQ(r.run().NERR, 1);
    EXPECT_EQ(s.ndir, 0);  // the section totals are not raised
    EXPECT_EQ(r.run().ISEC, 4);
  }
}

TEST(Stocon, SplitsEqualityChains) {
  struct Case {
    const char* file;
    std::vector<std::string> statements;
  } cases[] = {
      {"/CON\n(V1,F1)=(V2,F1)=(V3,F1);\n", {"(V1,F1)-(V2,F1)=0;", "(V1,F1)-(V3,F1)=0;"}},
      {"/CON\n(V1,F1)=(V2,F1)\n=(V3,F1);\n", {"(V1,F1)-(V2,F1)=0;", "(V1,F1)-(V3,F1)=0;"}},
      {"/CON\n(V1,F1)=(V2,F1)\n(V3,F1);\n", {"(V1,F1)-(V2,F1)=0;", "(V1,F1)-(V3,F1)=0;"}},
      {"/CON\n(V1,F1)=(V2,F1);(E1,E1)=2*(E2,E2);\n", {"(V1,F1)-(V2,F1)=0;", "(E1,E1)=2*(E2,E2);"}},
      {"/CON\n(V1,F1)=2*(V2,F1);\n", {"(V1,F1)=2*(V2,F1);"}},
      // The right side is subtracted as a whole; an exponent keeps its sign.
      {"/CON\n(V1,F1)=(V2,F1)+(V3,F1);\n", {"(V1,F1)-(V2,F1)-(V3,F1)=0;"}},
      {"/CON\n(V1,F1)=(V2,F1)=1E-1*(V3,F1);\n", {"(V1,F1)-(V2,F1)=0;", "(V1,F1)-1E-1*(V3,F1)=0;"}},
      // A new chain in the next record.
      {"/CON\n(V1,F1)=(V2,F1)\n(E1,E1)=(E2,E2);\n", {"(V1,F1)-(V2,F1)=0;", "(E1,E1)-(E2,E2)=0;"}},
      // An element broken at the end of a record is joined to the next.
      {"/CON\n(V1,F1)=(V2,\nF1)=(V3,F1);\n", {"(V1,F1)-(V2,F1)=0;", "(V1,F1)-(V3,F1)=0;"}},
  };
  for (const Case& c : cases) {
    ReaderRun r(c.file);
    Stored s = store(r, true);
    EXPECT_EQ(s.statements, c.statements) << c.file;
    EXPECT_EQ(r.run().NERR, 0) << c.file;
  }
}

TEST(Gotsec, ReadsThePresencePairs) {
  ReaderRun r("");
  zav::Run& run = r.run();
  bool marks1[32] = {}, marks2[32] = {};
  marks1[0] = marks1[29] = marks1[31] = true;  // TITLE, REGRESSION, END
  marks2[8] = marks2[30] = true;               // SIMULATION, FUNCTION
  set_section_set(run, 1, marks1);
  set_section_set(run, 2, marks2);
  EXPECT_EQ(run.CTLNAM.SECSET[0][1], (1 << 0) | (1 << 29));
  EXPECT_EQ(run.CTLNAM.SECSET[0][0], 1 << 1);
  EXPECT_EQ(run.CTLNAM.SECSET[1][0], 1 << 0);
  EXPECT_TRUE(GOTSEC(run, 32, 1));
  EXPECT_TRUE(GOTSEC(run, 30, 1));
  EXPECT_FALSE(GOTSEC(run, 9, 1));
  EXPECT_TRUE(GOTSEC(run, 31, 2));
  run.NGRDEF = 1;
  EXPECT_FALSE(GOTSEC(run, 9, 0));
  run.NGRDEF = 2;
  EXPECT_TRUE(GOTSEC(run, 9, 0));
  EXPECT_FALSE(GOTSEC(run, 33, 1));
}

}  // namespace
}  // namespace zav

namespace zav {
namespace {

// The typed form kept beside the stored text: a letter is given back in the
// case typed; text written over it since (generated statements) and text
// outside the store are given back as they stand.
TEST(StatementStoreTyped, LettersAsTypedWhereTheTextIsUnchanged) {
  StatementStore store;
  const std::string stored = "DATA=HS9.DAT;";
  store.replace(0, stored.size(), stored);
  store.keep_typed(store.data(), "data=Hs9.dat;", stored.size());
  EXPECT_EQ(store.as_typed(store.data(), stored.size()), "data=Hs9.dat;");
  store.replace(5, 3, "ZZZ");
  EXPECT_EQ(store.as_typed(store.data(), stored.size()), "data=ZZZ.dat;");
  const std::string outside = "FILE=X.DAT;";
  EXPECT_EQ(store.as_typed(outside.data(), outside.size()), outside);
  // A position never given a typed form reads as stored.
  store.replace(100, 4, "ABC;");
  EXPECT_EQ(store.as_typed(store.data() + 100, 4), "ABC;");
}

}  // namespace
}  // namespace zav
