// /WTEST: the Wald settings and the list of NOFIX and a-priori parameters
// with their constants.
#include <gtest/gtest.h>

#include <cstring>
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

// Two groups, V1 and V2 on F1 with errors E1, E2; free in each group the
// loadings (Gamma 2001001, 2002001) and the error variances.
struct WaldRun {
  ReaderRun r{""};
  std::vector<std::int32_t> lists;
  // Four parameters per group. A parameter's number is its position here counted from 1: the
  // loading of V2 is 2, the variance of E1 is 3, and group 2 starts at 5.
  std::vector<std::int32_t> plist = {2001001, 2002001, 1002002, 1003003, 2001001, 2002001, 1002002, 1003003};
  // Parameter numbers come first, then the constants, which are floats stored bit for bit in
  // integer elements.
  std::vector<std::int32_t> list = std::vector<std::int32_t>(20, 0);
  int count = 0;
  explicit WaldRun(int groups = 1) {
    const GroupLists l{{1, 2}, {}, {}, {1}, {1, 2}, {}};
    // Groups are set in rising order, so the last one is left as the current group;
    // ParameterOfALaterGroup relies on this.
    for (int g = 1; g <= groups; ++g) set_group(r.run(), g, l, &lists, 4);
    r.run().NGRDEF = groups;
  }
  void parse(const Statements& s) {
    WALSYN(r.run(), s.view(), list.data(), count, nullptr, 0, r.run().NGRDEF, plist.data(), lists.data());
  }
  float constant(int i) const {
    float f = 0.0f;
    // Copies the bits; a numeric cast would turn the stored pattern into a different value.
    std::memcpy(&f, &list[static_cast<std::size_t>(i)], sizeof f);
    return f;
  }
};

TEST(Walsyn, AprioriWithConstants) {
  WaldRun w;
  w.parse(Statements{"APRIORI=(V1,F1):0.5,(V2,F1);"});
  const WaldTestSettings& s = w.r.run().WLDINF;
  EXPECT_EQ(w.r.run().NERR, 0) << w.r.report_text();
  EXPECT_EQ(s.JWAPR, 1);
  EXPECT_EQ(s.NWAPR, 2);
  EXPECT_EQ(s.NWCON, 2);
  // Two parameter numbers plus two constants. Once one item has a constant, an item without one
  // gets 0, so the two parts match in length.
  ASSERT_EQ(w.count, 4);
  EXPECT_EQ(w.list[0], 1);
  EXPECT_EQ(w.list[1], 2);
  EXPECT_FLOAT_EQ(w.constant(2), 0.5f);
  EXPECT_FLOAT_EQ(w.constant(3), 0.0f);
}

TEST(Walsyn, ConstantsOverTwoStatements) {
  WaldRun w;
  // Both constants must end up behind both parameters, at indexes 2 and 3, although the first
  // statement gives 0.5 when only one parameter is known.
  w.parse(Statements{"APRIORI=(V1,F1):0.5;", "APRIORI=(V2,F1);"});
  EXPECT_EQ(w.r.run().WLDINF.NWAPR, 2);
  EXPECT_EQ(w.r.run().WLDINF.NWCON, 2);
  EXPECT_FLOAT_EQ(w.constant(2), 0.5f);
  EXPECT_FLOAT_EQ(w.constant(3), 0.0f);
}

TEST(Walsyn, FixedItemKeepsItsConstantSlot) {
  WaldRun w;
  // No free parameter joins V1 and E2, so the item is dropped, but its constant is still counted:
  // 1 parameter against 2 constants. Both messages come out under a single error count.
  w.parse(Statements{"APRIORI=(V1,E2):0.3,(V1,F1);"});
  const WaldTestSettings& s = w.r.run().WLDINF;
  EXPECT_EQ(w.r.run().NERR, 1);
  EXPECT_EQ(s.NWAPR, 1);
  EXPECT_EQ(s.NWCON, 2);
  EXPECT_EQ(w.list[0], 1);
  EXPECT_EQ(w.r.count_lines(" *** ERROR IN WALD TEST SECTION"), 1);
  EXPECT_EQ(w.r.count_lines(std::string(5, ' ') + " PARAMETER SPECIFIED IS NOT A FREE PARAMETER"), 1)
      << w.r.report_text();
  EXPECT_EQ(w.r.count_lines(std::string(5, ' ') + " NUMBER OF CONSTANTS DOES NOT MATCH NUMBER OF PARAMETERS"),
            1);
}

TEST(Walsyn, NofixOrderDoesNotMatter) {
  WaldRun a, b;
  a.parse(Statements{"NOFIX=(V2,F1),(E1,E1);", "APRIORI=(V1,F1);"});
  // NOFIX numbers go in front of a-priori numbers whichever statement comes first. With no
  // constants given none are stored, so the list has 2 + 1 = 3 elements.
  b.parse(Statements{"APRIORI=(V1,F1);", "NOFIX=(V2,F1),(E1,E1);"});
  EXPECT_EQ(a.r.run().NERR, 0) << a.r.report_text();
  EXPECT_EQ(a.count, 3);
  EXPECT_EQ(a.list, b.list);
  EXPECT_EQ(a.list[0], 2);
  EXPECT_EQ(a.list[1], 3);
  EXPECT_EQ(a.list[2], 1);
  EXPECT_EQ(b.r.run().WLDINF.NWFIX, 2);
  EXPECT_EQ(b.r.run().WLDINF.JWFIX, 1);
}

TEST(Walsyn, ParameterOfALaterGroup) {
  WaldRun w(2);
  w.parse(Statements{"APRIORI=(2,V1,F1),(V2,F1);"});
  EXPECT_EQ(w.r.run().NERR, 0) << w.r.report_text();
  EXPECT_EQ(w.list[0], 4 + 1);
  EXPECT_EQ(w.list[1], 4 + 2) << "the current group is the last";
  // Looking up a parameter by group number must not leave another group current.
  EXPECT_EQ(w.r.run().IGROUP, 2);
}

TEST(Walsyn, GroupBeyondTheJob) {
  WaldRun w(2);
  w.parse(Statements{"APRIORI=(3,V1,F1);"});
  EXPECT_EQ(w.r.run().NERR, 1);
  EXPECT_EQ(w.count, 0);
}

TEST(Walsyn, SettingsAndErrors) {
  const struct {
    const char* name;
    Statements statements;
    // Without a PVAL statement the value is 0.05, and it also stays so when PVAL=1 is refused.
    float pval;
    int priority, compare, nerr;
    const char* message;
  } cases[] = {
      {"no statements", {}, 0.05f, 0, 0, 0, ""},
      {"pval", {"PVAL=0.01;"}, 0.01f, 0, 0, 0, ""},
      {"pval 1 refused", {"PVAL=1;"}, 0.05f, 0, 0, 1, ""},
      {"priority nonzero", {"PRIORITY=NONZERO;", "COMPARE=YES;"}, 0.05f, 2, 1, 0, ""},
      {"priority zero", {"PRIORITY=ZERO;"}, 0.05f, 1, 0, 0, ""},
      {"apriori then hapriori",
       {"APRIORI=(V1,F1);", "HAPRIORI=(V2,F1);"},
       0.05f,
       0,
       0,
       1,
       " APRIORI AND HAPRIORI CANNOT COEXIST"},
      {"no equal sign", {"COMPARE;"}, 0.05f, 0, 0, 1, " KEYWORD PROBABLY IS NOT FOLLOWED BY A \"=\""},
      {"unknown keyword",
       {"XX=1;"},
       0.05f,
       0,
       0,
       1,
       " KEYWORD SPECIFIED NOT FOUND, PLEASE CHECK THE FIRST TWO CHARACTERS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaldRun w;
    w.parse(c.statements);
    const WaldTestSettings& s = w.r.run().WLDINF;
    EXPECT_FLOAT_EQ(s.WPVAL, c.pval);
    EXPECT_EQ(s.JWPRI, c.priority);
    EXPECT_EQ(s.WCOMPR, c.compare);
    EXPECT_EQ(w.r.run().NERR, c.nerr);
    // An empty message means the text is not checked, even where an error is expected, as for
    // PVAL=1.
    if (*c.message) {
      EXPECT_EQ(w.r.count_lines(std::string(5, ' ') + c.message), 1) << w.r.report_text();
    }
  }
  // The table does not look at the list, so the conflict is run again to show that the refused
  // HAPRIORI adds nothing to it.
  WaldRun w;
  w.parse(Statements{"APRIORI=(V1,F1);", "HAPRIORI=(V2,F1);"});
  EXPECT_EQ(w.count, 1);
  EXPECT_EQ(w.list[0], 1) << "the APRIORI list stays";
  EXPECT_EQ(w.r.count_lines("          HAPRIORI=(V2,F1);"), 1);
}

}  // namespace
}  // namespace zav
