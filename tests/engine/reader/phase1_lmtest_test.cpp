// /LMTEST: the stages of the submatrices, the a-priori and NOFREE lists,
// blocks and lags.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::GroupLists;
using testing::ReaderRun;
using testing::set_group;
using testing::Statements;

// V1, V2 on F1 with errors E1, E2; the free parameters are the loadings
// and the error variances.
struct LmRun {
  ReaderRun r{""};
  // Filled by set_group as 1, 2 (dependent V), 1 (F), 1, 2 (E), and passed to LMTSYN for looking
  // up variables.
  std::vector<std::int32_t> lists;
  // A code is 1000 times the row plus the column. Rows from 2001 are dependent variables, rows
  // from 1001 independent ones; the independents here are F1, E1, E2 in places 1 to 3. So 2001001
  // is (V1,F1), and 1002002 is the variance of E1.
  std::vector<std::int32_t> plist = {2001001, 2002001, 1002002, 1003003};
  std::vector<std::int32_t> lmt = std::vector<std::int32_t>(50, 0);
  // The size must agree with the 100 that parse passes as the room in BlockVariables.
  std::vector<std::int32_t> blocks = std::vector<std::int32_t>(100, 0);
  // Count of codes already in lmt; LMTSYN appends behind them and raises it.
  int nlmt = 0;
  // The last argument, 4 free parameters, must match the length of plist.
  LmRun() { set_group(r.run(), 1, GroupLists{{1, 2}, {}, {}, {1}, {1, 2}, {}}, &lists, 4); }
  void parse(const Statements& s) {
    LMTSYN(r.run(), s.view(), plist.data(), lmt.data(), nlmt, BlockVariables{blocks.data(), 100},
           LabelTableView{}, 1, 1, lists.data());
  }
};

// The non-zero LMIDX entries.
std::vector<std::int32_t> tested(const zav::Run& run) {
  // Dropping the zeros keeps the order of the entries but loses their index in LMIDX, so the tests
  // compare which submatrices are tested and in which stage, not where they are filed.
  std::vector<std::int32_t> v;
  for (std::int32_t e : run.LMTINF.LMIDX)
    if (e != 0) v.push_back(e);
  return v;
}

// The entries in force when no SET is given. An entry is 1000 times the stage plus the submatrix
// number, so 2012 is submatrix 12 in stage 2, the first stage.
const std::vector<std::int32_t> kProgramStart = {2001, 2002, 2003, 2010, 2011, 2012, 2015, 2016, 2020, 2022};

// Without PROCESS every submatrix goes into stage 2. With SEQUENTIAL or SEP each item between
// commas opens the next stage, and names in parentheses share one: (PVV,PFV),G puts 1 and 2 in
// stage 2 and the four G matrices in stage 3. NPROC is the last stage used.
TEST(Lmtsyn, StagesOfTheSubmatrices) {
  const struct {
    const char* name;
    Statements statements;
    std::vector<std::int32_t> entries;
    int nproc;
  } cases[] = {
      {"simultaneous", {"SET=PVV,GVF;"}, {2001, 2012}, 2},
      {"sequential", {"PROCESS=SEQUENTIAL;", "SET=PVV,GVF;"}, {2001, 3012}, 3},
      {"a parenthesised group",
       {"PROCESS=SEP;", "SET=(PVV,PFV),G;"},
       {2001, 2002, 3011, 3012, 3015, 3016},
       3},
      {"PHI is P", {"SET=PHI;"}, {2001, 2002, 2003, 2010}, 2},
      {"B alone", {"SET=B;"}, {2020, 2022}, 2},
      {"no SET keeps the entries", {}, kProgramStart, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    std::vector<std::int32_t> lmt(10), blocks(10);
    int n = 0;
    // SET names submatrices, not variables, so the parameter list and the variable lists are
    // passed as null.
    LMTSYN(r.run(), c.statements.view(), nullptr, lmt.data(), n, BlockVariables{blocks.data(), 10},
           LabelTableView{}, 1, 1, nullptr);
    EXPECT_EQ(r.run().NERR, 0) << r.report_text();
    EXPECT_EQ(tested(r.run()), c.entries);
    // An nproc of 0 in the table means that NPROC is not checked for the case.
    if (c.nproc > 0) {
      EXPECT_EQ(r.run().LMTINF.NPROC, c.nproc);
    }
  }
}

// Both jobs share one Run, so the second call starts from what the first left behind. The stages
// must neither advance from job to job nor be spread out by SEQUENTIAL when there is no SET.
TEST(Lmtsyn, SequentialWithoutSetKeepsTheStagesOverJobs) {
  ReaderRun r("");
  zav::Run& run = r.run();
  std::vector<std::int32_t> lmt(10), blocks(10);
  for (int job = 1; job <= 2; ++job) {
    SCOPED_TRACE(job);
    int n = 0;
    LMTSYN(run, Statements{"PROCESS=SEQUENTIAL;"}.view(), nullptr, lmt.data(), n,
           BlockVariables{blocks.data(), 10}, LabelTableView{}, 1, 1, nullptr);
    EXPECT_EQ(tested(run), kProgramStart);
    EXPECT_EQ(run.LMTINF.NPROC, 2);
    EXPECT_EQ(run.LMTINF.IPROC, 2);
  }
}

// SET=NO differs from leaving SET out: it removes the starting entries and records the choice in
// NOSET.
TEST(Lmtsyn, SetNoClearsEverything) {
  ReaderRun r("");
  std::vector<std::int32_t> lmt(10), blocks(10);
  int n = 0;
  LMTSYN(r.run(), Statements{"SET=NO;"}.view(), nullptr, lmt.data(), n, BlockVariables{blocks.data(), 10},
         LabelTableView{}, 1, 1, nullptr);
  EXPECT_TRUE(tested(r.run()).empty());
  EXPECT_EQ(r.run().LMTINF.NOSET, 1);
}

// The echoed statement is the one where the error is noticed, which for a conflicting pair is the
// second. (V1,F1) is refused because its code 2001001 is in plist, and V7 because the group's
// lists do not hold it.
TEST(Lmtsyn, Errors) {
  const struct {
    Statements statements;
    const char* echo;
    const char* message;
  } cases[] = {
      {{"SET=BVE;"}, "SET=BVE;", " INVALID TAILING SUBMATRIX NAME AFTER \"B\""},
      {{"SET=PXX;"}, "SET=PXX;", " INVALID TAILING SUBMATRIX NAME AFTER \"P\""},
      {{"SET=QVV;"}, "SET=QVV;", " INVALID NAME AFTER \"SET\" KEYWORD"},
      {{"XX=1;"}, "XX=1;", " KEYWORD SPECIFIED NOT FOUND, PLEASE CHECK THE FIRST TWO CHARACTERS"},
      {{"PVAL;"}, "PVAL;", " KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""},
      {{"APRIORI=(V1,F1);"}, "APRIORI=(V1,F1);", " FREE PARAMETER SPECIFIED IN APRIORI OR HAPRIORI"},
      {{"APRIORI=(V1,E2);", "HAPRIORI=(V2,E1);"},
       "HAPRIORI=(V2,E1);",
       " APRIORI AND HAPRIORI CANNOT COEXIST"},
      {{"BLOCK=(V1,V2),(F1);", "LAG=0,1,2;"}, "LAG=0,1,2;", " LAG CANNOT EXCEED NUMBER OF BLOCKS"},
      {{"BLOCK=(V1,E1);"}, "BLOCK=(V1,E1);", " ONLY V OR F VARIABLES MAY APPEAR IN BLOCK COMMAND."},
      {{"BLOCK=(V1,V7);"},
       "BLOCK=(V1,V7);",
       " V OR F VARIABLES IN BLOCK COMMAND ARE NOT DEFINED IN EQUATIONS SECTION"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.echo);
    // The APRIORI and BLOCK cases need the group's lists and free parameters, hence LmRun instead
    // of null pointers.
    LmRun lm;
    lm.parse(c.statements);
    EXPECT_EQ(lm.r.run().NERR, 1);
    EXPECT_EQ(lm.r.count_lines(" *** ERROR IN LMTEST SECTION"), 1);
    EXPECT_EQ(lm.r.count_lines(std::string(10, ' ') + c.echo), 1) << lm.r.report_text();
    EXPECT_EQ(lm.r.count_lines(std::string(5, ' ') + c.message), 1) << lm.r.report_text();
  }
}

// The statements give APRIORI before NOFREE, but the codes are filed the other way round, behind
// the two entries already counted.
TEST(Lmtsyn, ParameterListsAndSettings) {
  LmRun lm;
  lm.nlmt = 2;  // entries of earlier sections stay
  lm.parse(Statements{"APRIORI=(V1,E2);", "NOFREE=(V2,E1);", "PVAL=.01;", "PROCESS=SEPARATE;"});
  zav::Run& run = lm.r.run();
  EXPECT_EQ(run.NERR, 0) << lm.r.report_text();
  ASSERT_EQ(lm.nlmt, 4);
  // NOFREE first, then the a-priori parameter: codes of (V2,E1) and (V1,E2).
  EXPECT_EQ(lm.lmt[2], 2002002);
  EXPECT_EQ(lm.lmt[3], 2001003);
  EXPECT_EQ(run.LMTINF.JLMAPR, 1);
  EXPECT_EQ(run.LMTINF.NLMAPR, 1);
  EXPECT_EQ(run.LMTINF.JLMFRE, 1);
  EXPECT_EQ(run.LMTINF.NLMFRE, 1);
  EXPECT_FLOAT_EQ(run.LMTINF.PLMVAL, 0.01f);
  // SEPARATE is stored as 3, where SEQUENTIAL gives 2.
  EXPECT_EQ(run.LMTINF.IPROC, 3);
}

// The blocks lie end to end in one array, and IDXVL holds their lengths: 2 and 1, so F1 is found
// at index 2.
TEST(Lmtsyn, BlocksWithoutLagsGetOneLagPerBlock) {
  LmRun lm;
  lm.parse(Statements{"BLOCK=(V2,V1),(F1);"});
  zav::Run& run = lm.r.run();
  EXPECT_EQ(run.NERR, 0) << lm.r.report_text();
  EXPECT_EQ(run.NOYESV, 1);
  EXPECT_EQ(run.IDXV, 2);
  EXPECT_EQ(run.IDXVL[0], 2);
  EXPECT_EQ(run.IDXVL[1], 1);
  EXPECT_EQ(run.LmBlockVariableTotal, 3);
  // Dependent V's by their place, an independent F negative; sorted per block.
  EXPECT_EQ(lm.blocks[0], 1);
  EXPECT_EQ(lm.blocks[1], 2);
  EXPECT_EQ(lm.blocks[2], -1);
  // LAG is the number of lags and LIST holds their values, here 0 and 1 for two blocks.
  EXPECT_EQ(run.LAG, 2);
  EXPECT_EQ(run.LIST[0], 0);
  EXPECT_EQ(run.LIST[1], 1);
}

// The sixteenth block is refused with a message, and IDXV stays at the limit of 15.
TEST(Lmtsyn, SixteenBlocks) {
  LmRun lm;
  std::string s = "BLOCK=";
  for (int i = 0; i < 16; ++i) s += std::string(i ? "," : "") + "(V1)";
  lm.parse(Statements{s + ";"});
  EXPECT_EQ(lm.r.run().IDXV, 15);
  EXPECT_EQ(lm.r.count_lines(std::string(5, ' ') + " BLOCK CANNOT EXCEED 15 GROUPS"), 1)
      << lm.r.report_text();
}

}  // namespace
}  // namespace zav
