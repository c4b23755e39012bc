// XPNCON: SET commands and exemptions expanded into cross-group equalities,
// the chained start values and the syntax errors.
#include "model/cross_group_constraints.h"

#include <fstream>
#include <tuple>

#include "constraint_fixture.h"
#include "model/constraints.h"

namespace zav {
namespace {

using test::ConstraintRun;
using test::Statements;

// The groups' codes and decoded values, and XPNCON's outputs.
struct Expansion {
  // Held by reference, so the ConstraintRun must outlive this object.
  ConstraintRun& cr;
  std::vector<std::int32_t> codes, newlengths, exempt;
  std::vector<double> values;
  // XPNCON writes the statements end to end into this buffer. Its size and the starting capacity
  // are both 2000 and have to change together.
  std::string newtext = std::string(2000, ' ');
  int nnew = 0, newlen = 0, nexempt = 0, nkept = 0, capacity = 2000;
  bool generated = false;

  // Takes a snapshot of the models: codes as Phi, Gamma, Beta for one group after another, and
  // values in the same group order. Later edits to cr.models don't reach it, so the models must be
  // final before construction.
  explicit Expansion(ConstraintRun& c) : cr(c) {
    for (auto& m : cr.models) {
      codes.insert(codes.end(), m.isp.begin(), m.isp.end());
      codes.insert(codes.end(), m.isg.begin(), m.isg.end());
      codes.insert(codes.end(), m.isb.begin(), m.isb.end());
      for (auto* v : {&m.phir, &m.phir1, &m.gamr, &m.gamr1, &m.betr, &m.betr1})
        values.insert(values.end(), v->begin(), v->end());
    }
    newlengths.assign(100, 0);
    exempt.assign(100, 0);
  }
  // Runs XPNCON once, copies its counters back into the members for the tests to check, and
  // returns the new statements as separate strings.
  std::vector<std::string> run(Statements& s, bool replicated = false) {
    ConstraintStatements in{s.count(), s.lengths.data(), s.text.data(), nkept};
    GeneratedConstraints made{newlengths.data(), newtext.data(), nnew,    newlen,
                              capacity,          exempt.data(),  nexempt, generated};
    XPNCON(cr.run(), in, made, cr.lists.data(), codes.data(), values.data(), replicated, nullptr, 0);
    nkept = in.NKEPT;
    std::tie(nnew, newlen, capacity, nexempt, generated) =
        std::tie(made.NNEW, made.NEWLEN, made.CAPACITY, made.NEXEMPT, made.GENERATED);
    std::vector<std::string> out;
    int at = 0;
    for (int i = 0; i < nnew; ++i) {
      // The text has no separators, so the lengths alone mark the boundaries. Lengths 18, 22 and
      // 22 give statements starting at 0, 18 and 40.
      out.push_back(newtext.substr(at, newlengths[i]));
      at += newlengths[i];
    }
    return out;
  }
};

// n groups of the D10 model.
void groups(ConstraintRun& cr, int n) {
  for (int g = 1; g <= n; ++g) cr.add(test::d10_model(), test::d10_lists());
}

TEST(CrossGroupConstraints, SetGeneratesEqualitiesBetweenConsecutiveGroups) {
  ConstraintRun cr;
  groups(cr, 2);
  cr.build(0, 2);
  const std::string zvi = cr.run().units.private_path("x.zvi");
  // The interface unit is opened before the run because the generated equalities are written there
  // as well as to the listing.
  cr.run().units.open(cr.run().IOUNIT.interface, zvi, UnitStatus::Unknown);
  Expansion e(cr);
  Statements s{"(E1,E1)-(E2,E2)=0;", "SET=GVF;"};
  const auto out = e.run(s);
  EXPECT_EQ(cr.run().NERR, 0);
  // The user's own statement passes through first. GVF then yields one equality for each free
  // element; (V1,F1) is fixed in this model and gets none.
  EXPECT_EQ(out, (std::vector<std::string>{"(E1,E1)-(E2,E2)=0;", "(1,V2,F1)-(2,V2,F1)=0;",
                                           "(1,V3,F1)-(2,V3,F1)=0;"}));
  EXPECT_TRUE(e.generated);
  // The total length includes the user's statement, not just the generated ones.
  EXPECT_EQ(e.newlen, 18 + 22 + 22);
  EXPECT_EQ(cr.lr.lines(),
            (std::vector<std::string>{"", " ADDITIONAL CONSTRAINTS GENERATED:", "  (1,V2,F1)-(2,V2,F1)=0;",
                                      "  (1,V3,F1)-(2,V3,F1)=0;"}));
  // Closed before the file is read back, so that all output is on disk, and with Keep so that the
  // file survives.
  cr.run().units.close(cr.run().IOUNIT.interface, CloseStatus::Keep);
  std::ifstream in(zvi);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{">ADDITIONAL CONSTRAINTS GENERATED:",
                                             "C75" + std::string(11, ' ') + "-1" + std::string(7, ' ') + "1",
                                             "(1,V2,F1)-(2,V2,F1)=0;", "(1,V3,F1)-(2,V3,F1)=0;"}));
  // The generated rows are ordinary statements for EICON.
  cr.build(3, 2);
  Statements rows{out[0], out[1], out[2]};
  int K = 0;
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{rows.count(), rows.lengths.data(), rows.text.data()}, cr.lists.data(), LabelList{});
  EXPECT_EQ(cr.run().NERR, 0);
  // Rows and parameters count from 1: row 2 is the (V2,F1) equality, with run index 5 in group 1
  // and 6 + 5 = 11 in group 2.
  EXPECT_EQ(cr.at(2, 5), 1.0f);
  EXPECT_EQ(cr.at(2, 11), -1.0f);
}

struct ThreeGroupCase {
  const char* name;
  bool fixed_in_group2;
  // Null when the case has no exemption statement.
  const char* exemption;
};

TEST(CrossGroupConstraints, CopiesSkippedInAGroupChainToTheNext) {
  const ThreeGroupCase cases[] = {
      {"free everywhere", false, nullptr},
      {"fixed in group 2", true, nullptr},
      {"exempt in group 2", false, "(2,V2,F1)=*;"},
  };
  for (const ThreeGroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConstraintRun cr;
    groups(cr, 3);
    if (c.fixed_in_group2) {
      // The same model with (V2,F1) fixed at 0.5.
      test::GroupModel g(3, 0, 0, 1, 3, 0);
      g.phi(1, 1, 1.0).phi(2, 2, 1.0).phi(3, 3, 1.0).phi(4, 4, 1.0);
      g.gamma(1, 1, 1.0, false).gamma(2, 1, 0.5, false).gamma(3, 1, 0.5);
      for (int i = 1; i <= 3; ++i) g.gamma(i, 1 + i, 1.0, false);
      // Replaced before build and before the Expansion is made, since the constructor copies the
      // codes and values.
      cr.models[1] = g;
    }
    // Group 3's (V2,F1) has no start value.
    cr.models[2].gamr[0] = 9999.0;
    cr.build(0, 3);
    Expansion e(cr);
    // The exemption comes after the SET command and must still take effect on it.
    Statements s = c.exemption ? Statements{"SET=GVF;", c.exemption} : Statements{"SET=GVF;"};
    const auto out = e.run(s);
    EXPECT_EQ(cr.run().NERR, 0);
    // A fixed element and an exempt one have the same effect: the chain passes over group 2 and
    // ties group 1 directly to group 3.
    const bool skip2 = c.fixed_in_group2 || c.exemption;
    std::vector<std::string> want;
    if (skip2)
      want = {"(1,V2,F1)-(3,V2,F1)=0;"};
    else
      want = {"(1,V2,F1)-(2,V2,F1)=0;", "(2,V2,F1)-(3,V2,F1)=0;"};
    // (V3,F1) stays free in all three groups, so its chain is complete in each case.
    want.push_back("(1,V3,F1)-(2,V3,F1)=0;");
    want.push_back("(2,V3,F1)-(3,V3,F1)=0;");
    EXPECT_EQ(out, want);
    // Run indices: group 1's (V2,F1) is 5, group 2's 11. Group 3's start
    // value follows the six values of groups 1 and 2 each and its four
    // Phi values.
    const long g3 = 6 + 6 + 4;
    // A missing start value is replaced by a reference to the preceding element of the chain,
    // coded as -(10000 + run index): -10005 points to group 1 when group 2 is skipped, -10011 to
    // group 2 otherwise.
    EXPECT_EQ(e.values[g3], skip2 ? -10005.0 : -10011.0);
    EXPECT_EQ(e.nexempt, c.exemption ? 1 : 0);
    if (c.exemption) {
      // Exemptions are stored as run indices, so group 2's element appears as 11, not as its code
      // within the group.
      EXPECT_EQ(e.exempt[0], 11);
    }
  }
}

TEST(CrossGroupConstraints, SymmetricSubmatricesOnceAndNothingToGenerate) {
  ConstraintRun cr;
  groups(cr, 2);
  cr.build(0, 2);
  Expansion e(cr);
  // One SET command can name several submatrices in parentheses; they are expanded in the order
  // given, PFF before PEE.
  Statements s{"SET=(PFF,PEE);"};
  EXPECT_EQ(e.run(s), (std::vector<std::string>{"(1,F1,F1)-(2,F1,F1)=0;", "(1,E1,E1)-(2,E1,E1)=0;",
                                                "(1,E2,E2)-(2,E2,E2)=0;", "(1,E3,E3)-(2,E3,E3)=0;"}));

  ConstraintRun none;
  groups(none, 2);
  none.build(0, 2);
  Expansion e2(none);
  Statements s2{"SET=BVV;"};
  EXPECT_TRUE(e2.run(s2).empty());
  const auto lines = none.lr.lines();
  EXPECT_EQ(test::count_line(lines, " SET COMMAND(S) GENERATED NO ADDITIONAL CONSTRAINTS."), 1);
  // The flag is set although no equality was made, so it can't be used to tell whether there are
  // new statements.
  EXPECT_TRUE(e2.generated);
}

TEST(CrossGroupConstraints, SyntaxErrorsGoThroughConerr) {
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {"SET=PXX;", " INVALID TAILING SUBMATRIX NAME AFTER \"P\""},
      {"SET=GXX;", " INVALID TAILING SUBMATRIX NAME AFTER \"G\""},
      {"SETGVF;", " \"SET\" MUST BE FOLLOWED BY A \"=\""},
      {"SET=XYZ;", " INVALID NAME AFTER \"SET\" KEYWORD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // A fresh run for each case keeps the error count and the listing lines of one statement apart
    // from the next.
    ConstraintRun cr;
    groups(cr, 2);
    cr.build(0, 2);
    Expansion e(cr);
    Statements s{c.statement};
    e.run(s);
    EXPECT_GT(cr.run().NERR, 0);
    const auto lines = cr.lr.lines();
    EXPECT_EQ(test::count_line(lines, " *** ERROR IN CONSTRAINTS SECTION"), 1);
    // The message is indented by five blanks on top of its own leading blank. A count of exactly 1
    // also rules out a repeated report.
    EXPECT_EQ(test::count_line(lines, std::string(5, ' ') + c.message), 1);
  }
}

TEST(CrossGroupConstraints, ExemptionOfAFixedParameterIsNoted) {
  ConstraintRun cr;
  groups(cr, 2);
  cr.build(0, 2);
  Expansion e(cr);
  // (V1,F1) is fixed in both groups, and the statement names no group. It is echoed and noted
  // once, not once per group, and adds no exemption.
  Statements s{"(V1,F1)=*;"};
  e.run(s);
  EXPECT_EQ(e.nexempt, 0);
  const auto lines = cr.lr.lines();
  EXPECT_EQ(test::count_line(lines, std::string(10, ' ') + "(V1,F1)=*;"), 1);
  EXPECT_EQ(test::count_line(lines, " *** NOTE *** ABOVE PARAMETER IS IGNORED BECAUSE IT IS NOT FREE"), 1);
}

TEST(CrossGroupConstraints, ReplicationKeepsOnlyStatementsOfTheGroup) {
  ConstraintRun cr;
  groups(cr, 2);
  cr.build(0, 2);
  Expansion e(cr);
  // With replication on, the SET command and the statement with group numbers are dropped; only
  // the statement without them remains.
  Statements s{"SET=PFF;", "(1,E1,E1)-(2,E1,E1)=0;", "(E1,E1)-(E2,E2)=0;"};
  e.run(s, true);
  EXPECT_EQ(e.nkept, 1);
  // The kept statement is moved to the front of the caller's own arrays: its text from offset 8 +
  // 22 = 30 to 0, its length into entry 0 in place of 8. Only the first nkept entries count
  // afterwards.
  EXPECT_EQ(s.lengths[0], 18);
  EXPECT_EQ(s.text.substr(0, 18), "(E1,E1)-(E2,E2)=0;");
}

}  // namespace
}  // namespace zav
