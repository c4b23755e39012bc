// EICON: /CONSTRAINTS statements as rows of the constraint system, and the
// four statement errors with their echo.
#include "constraint_fixture.h"
#include "model/constraints.h"

namespace zav {
namespace {

using test::ConstraintRun;
using test::Statements;

struct RowCase {
  const char* statement;
  std::vector<float> row;  // over the six free parameters of the D10 model
  float constant;
};

TEST(EqualityConstraints, StatementsBecomeRows) {
  const RowCase cases[] = {
      {"(V2,F1)-(V3,F1)=0;", {0, 0, 0, 0, 1, -1}, 0.0f},
      {"2(V2,F1)-.5(V3,F1)=1.5;", {0, 0, 0, 0, 2, -0.5f}, 1.5f},
      {"-(E1,E1)+(E3,E3)+3(F1,F1)=-2;", {3, -1, 0, 1, 0, 0}, -2.0f},
      {"(E2,E2)=;", {0, 0, 1, 0, 0, 0}, 0.0f},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.statement);
    ConstraintRun cr;
    cr.add(test::d10_model(), test::d10_lists());
    cr.build(2, 1);
    Statements s{c.statement};
    int K = -1;
    // Row 2: one earlier row is taken by another group's statement.
    EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 1, K, cr.keys.data(),
          StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
    EXPECT_EQ(cr.run().NERR, 0);
    EXPECT_EQ(K, 0);
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(cr.at(1, k), 0.0f);
      EXPECT_EQ(cr.at(2, k), c.row[k - 1]) << k;
    }
    EXPECT_EQ(cr.csa[1], c.constant);
  }
}

TEST(EqualityConstraints, BetaCoefficientIsStoredNegated) {
  // V1 = F1 + E1, V2 = F2 + E2, F1 = D1, F2 = *F1 + D2; free: the four
  // variances, then the Beta coefficient (F2,F1) at group position 5.
  test::GroupModel g(2, 2, 0, 0, 2, 2);
  for (int i = 1; i <= 4; ++i) g.phi(i, i, 1.0).gamma(i, i, 1.0, false);
  g.beta(1, 3, 1.0, false).beta(2, 4, 1.0, false).beta(4, 3, 0.5);
  ConstraintRun cr;
  cr.add(g, {{1, 2}, {1, 2}, {}, {}, {1, 2}, {1, 2}});
  cr.build(1, 1);
  Statements s{"(F2,F1)=.5;"};
  int K = 0;
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
  EXPECT_EQ(cr.run().NERR, 0);
  EXPECT_EQ(cr.at(1, 5), -1.0f);  // met by the held value -0.5
  EXPECT_EQ(cr.csa[0], 0.5f);
}

TEST(EqualityConstraints, GroupNumbersAddressRunOffsets) {
  ConstraintRun cr;
  cr.add(test::d10_model(), test::d10_lists());
  cr.add(test::d10_model(), test::d10_lists());
  cr.build(2, 2);
  Statements s{"(1,V2,F1)-(2,V2,F1)=0;", "(V3,F1)-(1,V3,F1)=0;"};
  int K = 0;
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
  EXPECT_EQ(cr.run().NERR, 0);
  EXPECT_EQ(cr.at(1, 5), 1.0f);
  EXPECT_EQ(cr.at(1, 6 + 5), -1.0f);
  // Without a number a term belongs to the group whose section it is.
  EXPECT_EQ(cr.at(2, 6 + 6), 1.0f);
  EXPECT_EQ(cr.at(2, 6), -1.0f);
  int nonzero = 0;
  for (float v : cr.ce) nonzero += v != 0.0f;
  EXPECT_EQ(nonzero, 4);
}

TEST(EqualityConstraints, MeanStructureStatementsAreCounted) {
  // V1 = *V999 + E1, V2 = *V999 + E2.
  test::GroupModel g(2, 0, 1, 0, 2, 0);
  g.phi(2, 2, 1.0).phi(3, 3, 1.0).gamma(1, 1, 3.0).gamma(2, 1, 3.0);
  g.gamma(1, 2, 1.0, false).gamma(2, 3, 1.0, false);
  ConstraintRun cr;
  cr.add(g, {{1, 2}, {}, {999}, {}, {1, 2}, {}});
  cr.build(2, 1);
  Statements s{"(V1,V999)-(V2,V999)=0;", "(E1,E1)-(E2,E2)=0;"};
  int K = 0;
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
  EXPECT_EQ(cr.run().NERR, 0);
  EXPECT_EQ(K, 1);
  EXPECT_EQ(cr.at(1, 3), 1.0f);
  EXPECT_EQ(cr.at(1, 4), -1.0f);
  EXPECT_EQ(cr.at(2, 1), 1.0f);
  EXPECT_EQ(cr.at(2, 2), -1.0f);
}

struct ErrorCase {
  const char* statement;
  const char* message;
  int caret;  // statement position under which the "^" stands
};

TEST(EqualityConstraints, StatementErrorsAreEchoedAndTheRowLeftEmpty) {
  const ErrorCase cases[] = {
      {"(V2,F1)-(V2,F1)=0;",
       " *** ERROR *** A PARAMETER APPEARS MORE THAN ONCE IN THE FOLLOWING CONSTRAINT:", 16},
      {"(V1,F1)=1;", " *** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A PARAMETER THAT IS NOT FREE:", 8},
      {"0(V2,F1)-(V3,F1)=0;", " *** ERROR *** COEFFICIENT OF A PARAMETER IN AN EQUALITY CONSTRAINT IS ZERO.",
       2},
      {"(V2,F1)-V3,F1)=0;", " *** ERROR *** END OF CONSTRAINT FOUND.  PARENTHESES MAY BE MISSING.", 9},
      {"(V2,F1)-(V3,F1);", " *** ERROR *** END OF CONSTRAINT FOUND.  PARENTHESES MAY BE MISSING.", 16},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.statement);
    ConstraintRun cr;
    cr.add(test::d10_model(), test::d10_lists());
    cr.build(2, 1);
    // The statement after the refused one is still read.
    Statements s{c.statement, "(E1,E1)-(E2,E2)=0;"};
    int K = 0;
    EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
          StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
    EXPECT_GT(cr.run().NERR, 0);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(cr.at(1, k), 0.0f) << k;
    EXPECT_EQ(cr.at(2, 2), 1.0f);
    EXPECT_EQ(cr.at(2, 3), -1.0f);
    const auto lines = cr.lr.lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.message);
    EXPECT_EQ(lines[2], std::string(15, ' ') + "THE ERROR WAS FOUND AT OR NEAR THE ^-SIGN.");
    EXPECT_EQ(lines[3], std::string(" ") + c.statement);
    EXPECT_EQ(lines[4], std::string(c.caret, ' ') + "^");
  }
}

}  // namespace
}  // namespace zav
