// The evaluator of compiled expressions: the functions and operators with
// their domain rules, the 1.0E30 failure value with its report lines, the
// sign-reversed Beta parameters and constants beyond the 3000th. Expected
// values are closed forms; message lines are gfortran's G13.5 edits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expression_fixture.h"

namespace zav {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Report lines can end in blanks that the expected texts leave out, so the tests strip them before
// comparing.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One evaluation: x[0] is the value of P1, x[1] that of P2. NLCALC receives only the pointer, so x
// needs a value for each parameter the function names.
struct ValueCase {
  const char* function;  // a FUNCTION statement
  std::vector<double> x;
  double value;
  std::vector<std::string> lines;  // without trailing blanks
};

TEST(Nlcalc, FunctionsOperatorsAndDomainErrors) {
  // With 0 as its fourth argument NLCALC words its reports as EQUALITY, even for these FUNCTION
  // statements; the inequality test below passes 1.
  const std::string eq = "   EQUALITY CONSTRAINT   1";
  const ValueCase cases[] = {
      {"INT(P1);", {2.7}, 2.0, {}},
      {"INT(P1);", {-2.7}, -2.0, {}},
      // 16777217 has no 4-byte form; it rounds to 2^24.
      {"INT(P1);", {16777217.0}, 16777216.0, {}},
      {"INT(P1);", {2.0e9}, 1.0e30, {eq + " HAS ARGUMENT OF INT() TOO BIG:  0.20000E+10"}},
      {"P1MODP2;", {7.0, -2.0}, 1.0, {}},
      {"P1MODP2;", {-7.0, 2.0}, -1.0, {}},
      {"P1MODP2;", {7.0, 0.0}, 1.0e30, {eq + " HAS ATTEMPT TO MOD BY ZERO."}},
      {"P1/P2;", {7.0, 0.0}, 1.0e30, {eq + " HAS ATTEMPT TO DIVIDE BY ZERO."}},
      {"ASIN(P1);", {-1.0}, -kPi / 2, {}},
      {"ASIN(P1);", {0.5}, kPi / 6, {}},
      {"ACOS(P1);", {-1.0}, kPi, {}},
      {"ACOS(P1);", {0.0}, kPi / 2, {}},
      {"ACOS(P1);", {1.5}, 1.0e30, {eq + " HAS BAD ACOS ARGUMENT:   1.5000"}},
      {"SIGN(P1);", {0.0}, 0.0, {}},
      {"SIGN(P1);", {-3.0}, -1.0, {}},
      {"P1**3;", {-2.0}, -8.0, {}},
      {"P1**2;", {0.0}, 0.0, {}},
      {"P1**P2;", {2.0, -1000.0}, 0.0, {}},
      {"P1**P2;",
       {0.0, 0.0},
       1.0e30,
       {eq + " HAS ATTEMPTED TO RAISE   0.0000", " TO THE   0.0000     POWER."}},
      {"P1**(1/3);",
       {-8.0},
       1.0e30,
       {eq + " HAS ATTEMPTED TO RAISE  -8.0000", " TO THE  0.33333     POWER."}},
      {"P1**P2;",
       {2.0, 1000.0},
       1.0e30,
       {eq + " HAS ATTEMPTED TO RAISE   2.0000", " TO THE   1000.0     POWER."}},
      {"P1**0.5;", {4.0}, 2.0, {}},
      {"EXP(P1);", {-200.0}, 0.0, {}},
      {"EXP(P1);", {175.0}, 1.0e30, {eq + " HAS TOO LARGE EXP ARGUMENT:   175.00"}},
      {"LN(P1);", {0.0}, 1.0e30, {eq + " HAS NON-POSITIVE LOG ARGUMENT:   0.0000"}},
      {"LOG(P1);", {-1.0}, 1.0e30, {eq + " HAS NON-POSITIVE LOG ARGUMENT:  -1.0000"}},
      {"LOG(P1);", {1000.0}, 3.0, {}},
      {"TAN(P1);", {0.5}, std::tan(0.5), {}},
      // A failure propagates as 1.0E30 through every later operator.
      {"LN(P1)*P2+1;", {0.0, 0.0}, 1.0e30, {eq + " HAS NON-POSITIVE LOG ARGUMENT:   0.0000"}},
      {"P1*P2;", {1.0e31, 0.0}, 1.0e30, {}},
      {"P1+P2;", {-1.0e31, 0.0}, 1.0e30, {}},
      {"SQRT(P1);", {1.0e31}, 1.0e30, {}},
      {"(-P1)*2;", {1.5}, -3.0, {}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.function);
    test::ExpressionRun t(2);
    t.compile({c.function});
    ASSERT_EQ(t.run.NERR, 0);
    const double v = NLCALC(t.run, c.x.data(), 1, 0, 20000, 1);
    // The tolerance is relative and would shrink to nothing at an expected 0, so zero is compared
    // exactly. At 1.0E30 it allows 1.0E15, a few rounding steps of a double.
    if (c.value == 0.0)
      EXPECT_EQ(v, 0.0);
    else
      EXPECT_NEAR(v, c.value, 1e-15 * std::fabs(c.value));
    std::vector<std::string> lines;
    for (const std::string& l : t.lines()) lines.push_back(rtrim(l));
    // The whole list is compared, so a case without lines also requires silence: 1.0E31 * 0 must
    // give 1.0E30, not 0, and report nothing.
    EXPECT_EQ(lines, c.lines);
  }
}

// The reported number counts within the inequalities: SQRT(P2) is expression 2 of the run but
// inequality 1.
TEST(Nlcalc, InequalityLinesAndItsNumber) {
  test::ExpressionRun t;
  t.compile({"P1=0;", "SQRT(P2)GE0;"});
  ASSERT_EQ(t.run.NERR, 0);
  const double x[] = {0.0, -0.0001};
  // Evaluation starts at a code word, not at an expression number. P1=0 takes the three words -1,
  // 38 and 39, so the second expression begins at word 4.
  const int first = t.run.DONLC2.NLBEG[2];
  EXPECT_EQ(NLCALC(t.run, x, 1, 1, 20000, first), 1.0e30);
  ASSERT_EQ(t.lines().size(), 1u);
  EXPECT_EQ(rtrim(t.lines()[0]), " INEQUALITY CONSTRAINT   1 HAS NEGATIVE SQRT ARGUMENT: -0.10000E-03");
}

TEST(Nlcalc, FlaggedParametersEnterWithTheirSignReversed) {
  test::ExpressionRun t(2);
  t.compile({"P1+10*P2;"});
  // The flag is set after compiling and still counts, so the sign is reversed during evaluation
  // and not in the code. Both parameters are 0.3: flagging P1 alone gives -0.3 + 3 = 2.7, where no
  // flag would give 3.3.
  t.run.BETFLG[1] = -1;
  const double x[] = {0.3, 0.3};
  EXPECT_DOUBLE_EQ(NLCALC(t.run, x, 1, 0, 20000, 1), -0.3 + 3.0);
}

TEST(Nlcalc, EveryConstantOfTheTableResolves) {
  // P1 + 1 + 2 + ... + 3500 at P1 = 0.5: constants 2..3501 hold 1..3500,
  // the closed form is 0.5 + 3500 * 3501 / 2.
  std::string s = "P1";
  // Each k is a new constant, so the code refers to entries up to 3501 through words down to
  // -13501.
  for (int k = 1; k <= 3500; ++k) s += "+" + std::to_string(k);
  test::ExpressionRun t(2);
  t.compile({s + ";"});
  ASSERT_EQ(t.run.NERR, 0);
  const double x[] = {0.5};
  // The partial sums are multiples of 0.5 up to 6126750.5, which a double holds exactly, so one
  // wrongly read constant shows and no tolerance is needed.
  EXPECT_EQ(NLCALC(t.run, x, 1, 0, 20000, 1), 0.5 + 3500.0 * 3501.0 / 2.0);
}

}  // namespace
}  // namespace zav
