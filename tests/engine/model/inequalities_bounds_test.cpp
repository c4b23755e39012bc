// INEQU's statement forms, errors and spreading along equality rows;
// ADJBND's held Beta bounds and covariance bounds from fixed variances.
#include <cmath>

#include "constraint_fixture.h"
#include "model/constraints.h"

namespace zav {
namespace {

using test::ConstraintRun;
using test::Statements;

// Stands for "no bound": a parameter without a lower limit holds -kBig and one without an upper
// limit holds kBig. The tests compare against it exactly, so it must equal the default the limits
// start from.
constexpr float kBig = 1.0e30f;

// INEQU takes the upper limits before the lower ones, while ADJBND further down takes them the
// other way round. Both are plain float arrays, so a swap would compile. The group number is
// 1-based and selects whose code matrices are passed.
void run_inequ(ConstraintRun& cr, const Statements& s, int group = 1) {
  test::GroupModel& m = cr.models[group - 1];
  INEQU(cr.run(), cr.pmax.data(), cr.pmin.data(), cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()},
        ConstraintMatrix{cr.ce.data(), cr.csa.data()}, m.isp.data(), m.isg.data(), m.isb.data(), LabelList{});
}
// Passes the equality rows in through the same ce and csa arrays that run_inequ hands to INEQU. It
// therefore has to run first in a test that expects bounds to spread. K starts from 0 on each call
// and its result is dropped.
void run_eicon(ConstraintRun& cr, const Statements& s) {
  int K = 0;
  EICON(cr.run(), ConstraintMatrix{cr.ce.data(), cr.csa.data()}, 0, K, cr.keys.data(),
        StatementTexts{s.count(), s.lengths.data(), s.text.data()}, cr.lists.data(), LabelList{});
}

struct BoundCase {
  const char* statement;
  // Position 5 is index 4 in pmin and pmax.
  float lower, upper;  // of (V2,F1), group position 5
};

TEST(Inequalities, ParameterFormsSetTheSameBounds) {
  const BoundCase cases[] = {
      {"10>(V2,F1)>0;", 0.0f, 10.0f},    {"0<(V2,F1)<10;", 0.0f, 10.0f},  {"(V2,F1)>0,<10;", 0.0f, 10.0f},
      {"0LT(V2,F1)LT1E1;", 0.0f, 10.0f}, {"(V2,F1)GT-1.5;", -1.5f, kBig}, {"3>(V2,F1);", -kBig, 3.0f},
      {"-2<(V2,F1);", -2.0f, kBig},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.statement);
    // A new run for each case, so limits set by one statement cannot satisfy the checks of the
    // next.
    ConstraintRun cr;
    cr.add(test::d10_model(), test::d10_lists());
    cr.build(0, 1);
    run_inequ(cr, Statements{c.statement});
    EXPECT_EQ(cr.run().NERR, 0);
    EXPECT_EQ(cr.pmin[4], c.lower);
    EXPECT_EQ(cr.pmax[4], c.upper);
    // The defaults elsewhere: a variance is bounded below by 0.
    EXPECT_EQ(cr.pmin[0], 0.0f);
    EXPECT_EQ(cr.pmax[0], kBig);
    // Parameter 6 is the loading (V3,F1); unlike a variance it has no lower limit by default.
    EXPECT_EQ(cr.pmin[5], -kBig);
    EXPECT_TRUE(cr.lr.lines().empty());
  }
}

struct ErrorCase {
  const char* statement;
  const char* message;
  // True when the echo also points at the position of the error, which adds two lines to the
  // listing.
  bool caret;
};

// A refused statement must leave no partial effect: in "(E2,E2)>1,;" the part before the comma is
// well formed, yet the lower limit of (E2,E2) stays 0.
TEST(Inequalities, RefusedStatementsAreEchoed) {
  const ErrorCase cases[] = {
      {"0<(E2,E2)>10;", " *** ERROR *** ILLEGAL FORM OF CONSTRAINT.  SEE THE MANUAL:", false},
      {"5<(E2,E2)<1;", " *** ERROR *** LOWER BOUND EXCEEDS UPPER BOUND IN THE CONSTRAINT:", false},
      {"(V1,F1)>0;", " *** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A PARAMETER THAT IS NOT FREE:", true},
      {"(PEE)>0.1X;", " *** ERROR *** ILLEGAL FORM OF CONSTRAINT.  SEE THE MANUAL:", false},
      {"(E2,E2)>1,;", " *** ERROR *** ILLEGAL FORM OF CONSTRAINT.  SEE THE MANUAL:", false},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.statement);
    ConstraintRun cr;
    cr.add(test::d10_model(), test::d10_lists());
    cr.build(0, 1);
    // The valid second statement shows that reading resumes after the refused one.
    run_inequ(cr, Statements{c.statement, "(E3,E3)<7;"});
    EXPECT_GT(cr.run().NERR, 0);
    EXPECT_EQ(cr.pmin[2], 0.0f);  // (E2,E2) keeps its defaults
    EXPECT_EQ(cr.pmax[2], kBig);
    EXPECT_EQ(cr.pmax[3], 7.0f);  // the next statement is still read
    const auto lines = cr.lr.lines();
    ASSERT_EQ(lines.size(), c.caret ? 5u : 3u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.message);
    if (c.caret) {
      EXPECT_EQ(lines[2], std::string(15, ' ') + "THE ERROR WAS FOUND AT OR NEAR THE ^-SIGN.");
      EXPECT_EQ(lines[3], std::string(" ") + c.statement);
      // The echo begins with one blank, so eight blanks put the caret under the eighth character
      // of "(V1,F1)>0;", the ">" just after the parameter.
      EXPECT_EQ(lines[4], std::string(8, ' ') + "^");
    } else {
      EXPECT_EQ(lines[2], std::string(" ") + c.statement);
    }
  }
}

// The free parameters are numbered (F1,F1) = 1, the variances of E1..E3 = 2..4, then (V2,F1) = 5
// and (V3,F1) = 6. PEE thus reaches 2..4, and GVF with PFF reaches 1, 5 and 6. The listing follows
// parameter numbers, so (F1,F1) comes first although GVF is written first.
TEST(Inequalities, SubmatrixStatementsListTheirParameters) {
  ConstraintRun cr;
  cr.add(test::d10_model(), test::d10_lists());
  cr.build(0, 1);
  run_inequ(cr, Statements{"(PEE)>0.1;", "(GVF,PFF)<5;"});
  EXPECT_EQ(cr.run().NERR, 0);
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(cr.pmin[k - 1], 0.1f) << k;
  EXPECT_EQ(cr.pmin[0], 0.0f);
  EXPECT_EQ(cr.pmax[0], 5.0f);
  EXPECT_EQ(cr.pmax[4], 5.0f);
  EXPECT_EQ(cr.pmax[5], 5.0f);
  EXPECT_EQ(cr.pmax[1], kBig);
  const std::vector<std::string> expected = {"",
                                             "",
                                             "",
                                             " THE FOLLOWING PARAMETER LIMITS WERE GENERATED:",
                                             std::string(46, '-'),
                                             "",
                                             "  0.1000     IS THE LOWER LIMIT FOR THESE FREE PARAMETERS-",
                                             " E1  ,E1   E2  ,E2   E3  ,E3",
                                             "",
                                             "   5.000     IS THE UPPER LIMIT FOR THESE FREE PARAMETERS-",
                                             " F1  ,F1   V2  ,F1   V3  ,F1"};
  EXPECT_EQ(cr.lr.lines(), expected);
}

TEST(Inequalities, PairsArePrintedEightToALine) {
  // Ten dependent V's on one F: ten free loadings.
  test::GroupModel g(10, 0, 0, 1, 10, 0);
  test::GroupLists l{{}, {}, {}, {1}, {}, {}};
  for (int i = 1; i <= 10; ++i) {
    g.gamma(i, 1, 0.5).gamma(i, 1 + i, 1.0, false).phi(1 + i, 1 + i, 1.0);
    l.dv.push_back(i);
    l.e.push_back(i);
  }
  ConstraintRun cr;
  cr.add(g, l);
  cr.build(0, 1);
  run_inequ(cr, Statements{"(GVF)>0;"});
  // Seven lines precede the pairs: three blanks, the heading, the dashes, a blank and the limit
  // line. Ten pairs then take two lines, eight and two.
  const auto lines = cr.lr.lines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], " V1  ,F1   V2  ,F1   V3  ,F1   V4  ,F1   V5  ,F1   V6  ,F1   V7  ,F1   V8  ,F1");
  EXPECT_EQ(lines[8], " V9  ,F1   V10 ,F1");
  // The ten error variances are parameters 1..10, so the loadings follow as 11..20. Their default
  // lower limit is -kBig, so a 0 here can only come from the statement.
  for (int k = 11; k <= 20; ++k) EXPECT_EQ(cr.pmin[k - 1], 0.0f);
}

TEST(Inequalities, UnknownSubmatrixNameGoesThroughConerr) {
  ConstraintRun cr;
  cr.add(test::d10_model(), test::d10_lists());
  cr.build(0, 1);
  run_inequ(cr, Statements{"(PEE,PXX)>0.2;"});
  EXPECT_GT(cr.run().NERR, 0);
  // The names read before the unknown one still apply.
  EXPECT_EQ(cr.pmin[1], 0.2f);
  const auto lines = cr.lr.lines();
  EXPECT_EQ(test::count_line(lines, " *** ERROR IN CONSTRAINTS SECTION"), 1);
  EXPECT_EQ(test::count_line(lines, std::string(5, ' ') + " INVALID TAILING SUBMATRIX NAME AFTER \"P\""), 1);
}

struct SpreadCase {
  const char* row;
  const char* bound;
  float lower6, upper6;  // the other parameter, (V3,F1)
};

// The row is solved for the other parameter. With V2 - 2 V3 = 0, V3 = V2 / 2 and 0.1 becomes 0.05.
// With V2 + V3 = 1, V3 = 1 - V2, so the limits 0 and 0.25 change places and become 1 and 0.75. A
// row with three parameters fixes no single partner and spreads nothing.
TEST(Inequalities, BoundsSpreadAlongTwoParameterRows) {
  // (V2,F1) is parameter 5, (V3,F1) parameter 6.
  const SpreadCase cases[] = {
      {"(V2,F1)-(V3,F1)=0;", "(V2,F1)>0.25;", 0.25f, kBig},
      {"(V2,F1)-2(V3,F1)=0;", "(V2,F1)>0.1;", 0.05f, kBig},
      {"(V2,F1)+(V3,F1)=0;", "(V2,F1)>0;", -kBig, 0.0f},
      {"(V2,F1)+(V3,F1)=1;", "0<(V2,F1)<0.25;", 0.75f, 1.0f},
      {"(V2,F1)+(V3,F1)+(F1,F1)=1;", "(V2,F1)>0;", -kBig, kBig},
  };
  for (const SpreadCase& c : cases) {
    SCOPED_TRACE(c.row);
    ConstraintRun cr;
    cr.add(test::d10_model(), test::d10_lists());
    cr.build(1, 1);
    run_eicon(cr, Statements{c.row});
    run_inequ(cr, Statements{c.bound});
    EXPECT_EQ(cr.run().NERR, 0);
    EXPECT_FLOAT_EQ(cr.pmin[5], c.lower6);
    EXPECT_FLOAT_EQ(cr.pmax[5], c.upper6);
  }
}

// V1 = F1 + E1, V2 = F2 + E2, F1 = D1, F2 = *F1 + D2: parameters 1-4 the
// variances of E1, E2, D1, D2; 5 the Beta coefficient (F2,F1).
test::GroupModel beta_model() {
  test::GroupModel g(2, 2, 0, 0, 2, 2);
  // Independent 1..4 are E1, E2, D1, D2 and dependent 1..4 are V1, V2, F1, F2, so equal indices
  // give each dependent variable its own residual.
  for (int i = 1; i <= 4; ++i) g.phi(i, i, 1.0).gamma(i, i, 1.0, false);
  g.beta(1, 3, 1.0, false).beta(2, 4, 1.0, false).beta(4, 3, 0.5);
  return g;
}
// The empty third and fourth lists are the independent V's and F's, which this model lacks.
const test::GroupLists kBetaLists{{1, 2}, {1, 2}, {}, {}, {1, 2}, {1, 2}};

TEST(Inequalities, BetaRowsSpreadWithTheWrittenCoefficients) {
  ConstraintRun cr;
  cr.add(beta_model(), kBetaLists);
  cr.build(1, 1);
  run_eicon(cr, Statements{"(F2,F1)-(D2,D2)=0;"});
  run_inequ(cr, Statements{"(D2,D2)>0.2;"});
  EXPECT_EQ(cr.run().NERR, 0);
  // Beta values are stored negated; applying that sign here would give an upper limit of -0.2
  // instead.
  EXPECT_FLOAT_EQ(cr.pmin[4], 0.2f);  // b = v, as written
  EXPECT_EQ(cr.pmax[4], kBig);
}

TEST(BoundAdjustment, BetaBoundsAreHeldSwappedOnce) {
  ConstraintRun cr;
  cr.add(beta_model(), kBetaLists);
  cr.build(0, 1);
  run_inequ(cr, Statements{"(F2,F1)>0;"});
  // Must survive between calls: ADJBND sets it to 1 after the swap, and the second call then
  // leaves the limits alone.
  std::int32_t held = 0;
  const auto fixed = cr.models[0].fixed();
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ADJBND(cr.run(), cr.pmin.data(), cr.pmax.data(), fixed.data(), cr.models[0].isp.data(), 1, kBig, held);
    // b > 0 means -b < 0, so the limits (0, kBig) turn into (-kBig, 0) for the stored value.
    EXPECT_EQ(cr.pmin[4], -kBig);
    EXPECT_EQ(cr.pmax[4], 0.0f);
    EXPECT_EQ(held, 1);
    EXPECT_EQ(cr.pmin[0], 0.0f);
    EXPECT_EQ(cr.pmax[0], kBig);
  }
}

TEST(BoundAdjustment, CovarianceBoundsFromFixedVariances) {
  // Independent V1 .. V4: variances fixed at 4, 9, 1 and 0 (a fixed zero);
  // every covariance free.
  test::GroupModel g(0, 0, 4, 0, 0, 0);
  g.phi(1, 1, 4.0, false).phi(2, 2, 9.0, false).phi(3, 3, 1.0, false);
  // These four free covariances become parameters 1..4 in this order.
  g.phi(2, 1, 0.1).phi(3, 1, 0.1).phi(3, 2, 0.1).phi(4, 1, 0.1);
  ConstraintRun cr;
  cr.add(g, {{}, {}, {1, 2, 3, 4}, {}, {}, {}});
  cr.build(0, 1);
  // Set after build and before ADJBND, as a user's limit would be. Only the missing lower side of
  // (V3,V2) is then filled in.
  cr.pmax[2] = 0.5f;  // a bound of the user's stays
  std::int32_t held = 0;
  const auto fixed = cr.models[0].fixed();
  ADJBND(cr.run(), cr.pmin.data(), cr.pmax.data(), fixed.data(), cr.models[0].isp.data(), 1, kBig, held);
  // A covariance cannot exceed the root of the product of its variances: sqrt(4 * 9) = 6, sqrt(4 *
  // 1) = 2 and sqrt(9 * 1) = 3.
  EXPECT_FLOAT_EQ(cr.pmin[0], -6.0f);  // (V2,V1)
  EXPECT_FLOAT_EQ(cr.pmax[0], 6.0f);
  EXPECT_FLOAT_EQ(cr.pmin[1], -2.0f);  // (V3,V1)
  EXPECT_FLOAT_EQ(cr.pmax[1], 2.0f);
  EXPECT_FLOAT_EQ(cr.pmin[2], -3.0f);  // (V3,V2)
  EXPECT_FLOAT_EQ(cr.pmax[2], 0.5f);
  // The same formula would give 0 on both sides and pin the covariance, so a zero variance sets no
  // limits.
  EXPECT_EQ(cr.pmin[3], -kBig);  // (V4,V1): V4's variance is a fixed zero
  EXPECT_EQ(cr.pmax[3], kBig);
}

}  // namespace
}  // namespace zav
