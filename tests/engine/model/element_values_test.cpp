// Element values of the code matrices, the error-term lookup, chained start
// values and the fixed-code counts.
#include <cmath>

#include "model/code_matrices.h"
#include "model_fixture.h"

namespace zav {
namespace {

TEST(ElementValues, CodeRuleOfTheThreeMatrices) {
  // Beta of order 2: diagonal -1, (2,1) fixed one, (1,2) free value 1.
  const std::int32_t isb[4] = {-1, -1, 1, -1};
  const double betr[1] = {-0.4}, betr1[1] = {0.0};
  EXPECT_EQ(VALB(1, 1, isb, betr, 2, betr1), 1.0);
  EXPECT_EQ(VALB(2, 2, isb, betr, 2, betr1), 1.0);
  EXPECT_EQ(VALB(2, 1, isb, betr, 2, betr1), -1.0);
  EXPECT_EQ(VALB(1, 2, isb, betr, 2, betr1), -0.4);  // taken as held, no negation

  // Gamma 2 x 2: (1,1) fixed value 2 (code -2), (2,1) 0, (1,2) -1, (2,2) free 2.
  const std::int32_t isg[4] = {-2, 0, -1, 2};
  const double gamr[2] = {0.1, 0.7}, gamr1[1] = {2.5};
  EXPECT_EQ(VALG(1, 1, isg, gamr, 2, gamr1), 2.5);
  EXPECT_EQ(VALG(2, 1, isg, gamr, 2, gamr1), 0.0);
  EXPECT_EQ(VALG(1, 2, isg, gamr, 2, gamr1), 1.0);
  EXPECT_EQ(VALG(2, 2, isg, gamr, 2, gamr1), 0.7);

  // Phi of order 5: (5,2) is free value 3, at packed position 10 + 2.
  std::int32_t isp[15] = {};
  isp[11] = 3;
  isp[0] = -3;
  const double phir[3] = {0, 0, 0.25}, phir1[2] = {9.0, 4.0};
  EXPECT_EQ(VALP(2, 5, isp, phir, 15, phir1), 0.25);
  EXPECT_EQ(VALP(5, 2, isp, phir, 15, phir1), 0.25);
  EXPECT_EQ(VALP(1, 1, isp, phir, 15, phir1), 4.0);
  EXPECT_EQ(VALP(3, 1, isp, phir, 15, phir1), 0.0);
}

TEST(ElementValues, ErrorTermPrefersAFixedCoefficient) {
  test::ListingRun lr;
  // Two dependent V's, one dependent F; independent: one F, three E's, no D.
  test::GroupModel g(2, 1, 0, 1, 3, 0);
  g.gamma(1, 2, 0.5, true).gamma(1, 3, 1.0, false);  // free E1, later fixed E2
  g.gamma(2, 3, 0.3, true).gamma(2, 4, 0.2, true);   // two free: leftmost
  test::CurrentGroup cg(lr.run, g);
  EXPECT_EQ(GETED(lr.run, 1, g.isg.data(), g.M(), g.N()), 3);
  EXPECT_EQ(GETED(lr.run, 2, g.isg.data(), g.M(), g.N()), 3);
  EXPECT_EQ(GETED(lr.run, 3, g.isg.data(), g.M(), g.N()), -1);  // dependent F without a D
}

TEST(ElementValues, ErrorTermOfAFactorIsAmongTheDs) {
  test::ListingRun lr;
  test::GroupModel g(1, 1, 0, 1, 1, 1);
  g.gamma(1, 2, 1.0, false).gamma(2, 1, 0.5).gamma(2, 3, 1.0, false);
  g.gamma(2, 2, 0.7);  // an E column in F's row is not looked at
  test::CurrentGroup cg(lr.run, g);
  EXPECT_EQ(GETED(lr.run, 2, g.isg.data(), g.M(), g.N()), 3);
}

TEST(ElementValues, ChainedStartValues) {
  zav::Run run;
  // Group 1 holds 3 parameters; group 2's block follows.
  std::vector<double> x = {1.5, 2.5, 3.5, -10002.5, -10000.0, -10003.0, -10004.0, -10000.5};
  FILLEQ(run, x.data(), 0, 3);  // group 1: nothing chains
  EXPECT_EQ(x[0], 1.5);
  FILLEQ(run, x.data(), 3, 5);
  EXPECT_EQ(x[3], 2.5);       // -10000 - 2.5: parameter 2 by truncation
  EXPECT_EQ(x[4], -10000.0);  // exactly -10000 is no reference
  EXPECT_EQ(x[5], 3.5);       // parameter 3, the last of the earlier group
  EXPECT_EQ(x[6], -10004.0);  // a parameter of the current group: unchanged
  EXPECT_EQ(x[7], -10000.5);  // names no parameter
}

TEST(ElementValues, FixedCodeCounts) {
  test::ListingRun lr;
  // Dependent: two V's; independent: two V's, two E's.
  test::GroupModel g(2, 0, 2, 0, 2, 0);
  g.phi(1, 1, 1.0, false);  // fixed one: NFIX and NFVAR
  g.phi(2, 2, 0.8, true);
  g.phi(2, 1, 0.3, false);  // fixed value
  g.phi(3, 3, 1.0, true).phi(4, 4, 1.0, true);
  g.gamma(1, 1, 0.5).gamma(1, 3, 1.0, false).gamma(2, 2, 2.0, false).gamma(2, 4, 1.0, false);
  g.beta(2, 1, 1.0, false);  // off-diagonal fixed one
  test::CurrentGroup cg(lr.run, g);
  int nfix = 0, nfvar = 0;
  FIXPAR(lr.run, g.isb.data(), g.isg.data(), g.isp.data(), g.NIV, nfix, nfvar);
  EXPECT_EQ(nfix, 2 + 3 + 1);  // the Beta diagonal is never counted
  EXPECT_EQ(nfvar, 1);
}

TEST(ElementValues, InterceptCountOfAMeanStructure) {
  test::ListingRun lr;
  // Three dependent V's; independent: V999, one F, three E's.
  test::GroupModel g(3, 0, 1, 1, 3, 0);
  g.phi(1, 1, 1.0, false);
  test::CurrentGroup cg(lr.run, g);
  EXPECT_EQ(FIXMDF(lr.run, g.isg.data(), 1, 0), 4 - 1);  // IR - 1 (IR = 4 with V999), no free intercepts
  g.gamma(1, 1, 2.0).gamma(3, 1, 1.5).gamma(2, 1, 4.0, false);
  EXPECT_EQ(FIXMDF(lr.run, g.isg.data(), 1, 2), 4 + 2 - 1 - 2);
}

}  // namespace
}  // namespace zav
