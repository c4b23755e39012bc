// /DEFINE: held parameter names, parameter names of nonlinear constraints,
// the CV/RM sets, and the CV/RM variable order of /MODEL.
#include <gtest/gtest.h>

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

// The /DEFINE readers and the variable order of /MODEL are tested on statements passed in
// directly, with blanks already removed. DEFSYN matches names against a list of held parameters,
// DEFSYNC looks them up among the free parameters of two groups, DEFSYNR assigns V's to sets, and
// CVORDR collects V's from CV and RM statements. Result arrays start at -1 where the tests must
// show that unused slots are cleared to 0. Messages are searched with the six-blank indent built
// here.
const std::string k6(6, ' ');

// Held names: (V4,E2), (V1,F1), then the name after the parameters.
const std::string kHeld = std::string("  V4E2  ") + "  V1F1  " + "        ";

TEST(Defsyn, HeldPairsInEitherOrder) {
  ReaderRun r("");
  std::vector<std::int32_t> result(3, -1);
  // Each result slot belongs to a held name and receives the V number on the left. (E2,V4) matches
  // the held V4,E2 in reverse order and puts 9 in slot 0, V1,F1 matches without parentheses and
  // puts 7 in slot 1, and S fills the last slot with 6. (V4,E3) is not held.
  Statements s{"V9=(E2,V4);", "V8=(V4,E3);", "V7=V1,F1;", "V6=S;"};
  DEFSYN(r.run(), s.view(), kHeld.data(), 3, result.data(), 0, nullptr);
  EXPECT_EQ(result, (std::vector<std::int32_t>{9, 7, 6}));
  // A well-formed name that is not held costs one error, but reading goes on: V7 and V6 come after
  // it and are still stored.
  EXPECT_EQ(r.run().NERR, 1);
  EXPECT_EQ(r.count_lines(" *** ERROR IN DEFINE SECTION"), 1);
  EXPECT_EQ(r.count_lines("          V8=(V4,E3);"), 1);
  EXPECT_EQ(r.count_lines(k6 + "THE PARAMETER AFTER THE EQUAL-SIGN IN THE ABOVE COMMAND"), 1);
}

TEST(Defsyn, MalformedStatementEndsTheSection) {
  const struct {
    const char* name;
    Statements statements;
    // The slots show where reading stopped. After a factor on the left, the valid V9 statement is
    // not used and all slots are 0. After the five-character name VAR12, the next statement is
    // still read and puts 8 in slot 0.
    std::vector<std::int32_t> result;
    const char* message;
  } cases[] = {
      {"a factor on the left",
       {"F1=(V4,E2);", "V9=(V4,E2);"},
       {0, 0, 0},
       "COMMAND MISSPECIFIED.  ACCEPTED FORM IS (E.G.) V9=(V4,E2);"},
      {"a name longer than four characters",
       {"V9=(VAR12,E2);", "V8=(V4,E2);"},
       {8, 0, 0},
       "THE PARAMETER AFTER THE EQUAL-SIGN IN THE ABOVE COMMAND"},
      {"an empty name",
       {"V9=(,E2);"},
       {0, 0, 0},
       "COMMAND MISSPECIFIED.  ACCEPTED FORM IS (E.G.) V9=(V4,E2);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    std::vector<std::int32_t> result(3, -1);
    DEFSYN(r.run(), c.statements.view(), kHeld.data(), 3, result.data(), 0, nullptr);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(r.count_lines(k6 + c.message), 1) << r.report_text();
  }
}

// Two groups with V1, V2 on F1 and errors E1, E2. Free parameters of each
// group: the loadings (Gamma 2001001, 2002001) and the error variances
// (Phi 1002002, 1003003).
struct TwoGroups {
  std::vector<std::int32_t> lists;
  // Each entry is matrix * 1000000 + row * 1000 + column, with 1 for Phi and 2 for Gamma: 2002001
  // is the loading of V2 on F1, and 1003003 the variance of E2, third after F1 and E1. Group 2's
  // four entries follow group 1's, so its parameters are numbered from 5.
  std::vector<std::int32_t> plist = {2001001, 2002001, 1002002, 1003003, 2001001, 2002001, 1002002, 1003003};
  explicit TwoGroups(zav::Run& run) {
    const GroupLists l{{1, 2}, {}, {}, {1}, {1, 2}, {}};
    set_group(run, 1, l, &lists, 4);
    set_group(run, 2, l, &lists, 4);
    run.NGRDEF = 2;
  }
};

TEST(Defsync, NamesOfFreeParametersAcrossGroups) {
  ReaderRun r("");
  zav::Run& run = r.run();
  TwoGroups groups(run);
  // A leading number in the parentheses selects the group. PARAMETER1 has ten characters, more
  // than the eight of a name field, and (V1,E2) is no free parameter.
  Statements s{"P1=(V2,F1);", "P2=(2,V2,F1);", "PARAMETER1=(V1,F1);", "VAR3=(V1,E2);"};
  std::vector<std::int32_t> result(4, -1);
  std::vector<char> names(32, '?');
  int n = 0;
  DEFSYNC(run, s.view(), result.data(), names.data(), n, groups.plist.data(), groups.lists.data(), 0,
          nullptr);
  // The overlong name takes no slot, whereas VAR3 keeps its slot although its parameter is not
  // free.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(names.data(), 24), std::string("P1      ") + "P2      " + "VAR3    ");
  EXPECT_EQ(result[0], 2);
  // Group 1 has four parameters, and the V2 loading is the second of group 2, so the number is 6.
  EXPECT_EQ(result[1], 4 + 2);
  EXPECT_EQ(run.IGROUP, 2);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines(k6 + "FOR NONLINEAR CONSTRAINTS, EACH PARAMETER NAME MUST"), 1) << r.report_text();
  EXPECT_EQ(r.count_lines(" *** ERROR *** IN THE DEFINE SECTION, THE FOLLOWING PARAMETER IS NOT FREE:"), 1);
  EXPECT_EQ(r.count_lines(" VAR3=(V1,E2);"), 1);
  EXPECT_EQ(r.count_lines("      ^"), 1) << "under the character after \"=\"";
}

TEST(Defsynr, SetsOfTheModelVs) {
  const struct {
    const char* name;
    Statements statements;
    // An entry is 1000 times the set number plus the V number: V3 in T2 gives 2003. V's read
    // before a faulty item keep their entries, and the remaining slots are 0.
    std::vector<std::int32_t> result;
    const char* message;  // empty: no error
  } cases[] = {
      {"two sets", {"T1=V1,V2;", "T2=V3,V4;"}, {1001, 1002, 2003, 2004}, ""},
      {"a range in parentheses", {"T1=(V1TOV4);"}, {1001, 1002, 1003, 1004}, ""},
      {"a V left out",
       {"T1=V1,V2;", "T2=V3;"},
       {1001, 1002, 2003, 0},
       "SOME VARIABLE(S) IN THE MODEL DO NOT APPEAR IN A DEFINE STATEMENT."},
      {"a factor",
       {"T1=V1,F1;"},
       {1001, 0, 0, 0},
       "FOR RM AND CV MODELS, E, F, D CANNOT APPEAR IN A DEFINE STATEMENT."},
      {"a V outside the model",
       {"T1=V1,V9;"},
       {1001, 0, 0, 0},
       "VARIABLE IN DEFINE STATEMENT IS NOT IN THE MODEL."},
      {"no equal sign", {"T1V1;"}, {0, 0, 0, 0}, "EQUAL SIGN IS MISSING FROM DEFINE STATEMENT."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun r("");
    zav::Run& run = r.run();
    // The V's are listed out of order on purpose of the check: the results still begin with V1,
    // not with V2 as the list does.
    set_group(run, 1, GroupLists{{2, 1}, {}, {4, 3}, {1}, {1, 2}, {}});
    std::vector<std::int32_t> result(4, -1);
    DEFSYNR(run, 4, c.statements.view(), 0, nullptr, result.data());
    EXPECT_EQ(result, c.result);
    if (*c.message) {
      EXPECT_EQ(r.count_lines(k6 + c.message), 1) << r.report_text();
    } else {
      EXPECT_EQ(run.NERR, 0) << r.report_text();
    }
  }
}

TEST(Cvordr, OrderOfTheModelStatements) {
  ReaderRun r("");
  zav::Run& run = r.run();
  set_group(run, 1, GroupLists{{1, 2, 3}, {}, {}, {1}, {1, 2, 3}, {}});
  // The factor statement adds nothing to the order, and a V may follow the CV name with or without
  // parentheses. V9 is not among the three model V's and is stored as 4, one past the last.
  Statements model{"CV2(V3,V1);", "F1=V1,V2;", "CV2V2;", "RM1C(V9);"};
  std::vector<std::int32_t> result(8, 0);
  int n = 0;
  CVORDR(run, 3, nullptr, 0, model.view(), result.data(), n);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(result[0], 3);
  EXPECT_EQ(result[1], 1);
  EXPECT_EQ(result[2], 2);
  EXPECT_EQ(result[3], 4) << "a V that is no model V";
}

}  // namespace
}  // namespace zav
