// The compiler of nonlinear constraints and FUNCTION statements: the postfix
// code, the constant table, the filing of equalities and inequalities, and
// each error's report. Expected code words are worked by hand from the
// operator precedences (+ - 5, * / 6, ** MOD 7, functions 8, relations 2;
// equal precedences group from the left).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expression_fixture.h"

namespace zav {
namespace {

using Words = std::vector<std::int32_t>;

// One statement and the code it must give. A negative word -k stands for parameter k, and -(10000
// + j) for entry j of the constant table; positive words are operators, functions and relations,
// and 39 ends the expression.
struct CodeCase {
  const char* statement;
  // 1 compiles constraints, which must have a relation; 2 compiles FUNCTION statements, which go
  // without one.
  int mode;
  // Expected numbers of equalities and inequalities; a FUNCTION statement counts under ng.
  int nh, ng;
  Words code;
};

TEST(Nlpars, PostfixCodeOfOneStatement) {
  // P1*P2-1=0 gives -1 -2 3 for the product, then -10002, because 0.0 holds entry 1 of the
  // constant table and the 1 goes to entry 2, then 2 for the minus, 38 for "= 0" and 39. A unary
  // minus is 33, not 2. The zero after a relation leaves no word of its own, even when written 00
  // or 0.0.
  const CodeCase cases[] = {
      {"P1*P2-1=0;", 1, 1, 0, {-1, -2, 3, -10002, 2, 38, 39}},
      {"(-P1)+P2=0;", 1, 1, 0, {-1, 33, -2, 1, 38, 39}},
      {"P1GE0;", 1, 0, 1, {-1, 34, 39}},
      {"P1>0.0;", 1, 0, 1, {-1, 35, 39}},
      {"P1=00;", 1, 1, 0, {-1, 38, 39}},
      {"P1**P2**P3=0;", 1, 1, 0, {-1, -2, 5, -3, 5, 38, 39}},
      // The unary minus after MOD applies to the right operand.
      {"P1MOD-P2=0;", 1, 1, 0, {-1, -2, 33, 6, 38, 39}},
      {"P1+P2*P3=0;", 1, 1, 0, {-1, -2, -3, 3, 1, 38, 39}},
      {"(P1+P2)*P3=0;", 1, 1, 0, {-1, -2, 1, -3, 3, 38, 39}},
      {"SIN(P1)**P2=0;", 1, 1, 0, {-1, 24, -2, 5, 38, 39}},
      {"SQRT(ABS(P1))-P2GE0;", 1, 0, 1, {-1, 21, 19, -2, 2, 34, 39}},
      // A function applies to a single operand written without parentheses.
      {"EXPP1+P2=0;", 1, 1, 0, {-1, 20, -2, 1, 38, 39}},
      // FUNCTION statements: no relation needed; filed as an inequality.
      {"SIN(P1);", 2, 0, 1, {-1, 24, 39}},
      {"P1**2;", 2, 0, 1, {-1, -10002, 5, 39}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.statement);
    // Each case gets its own run, so the counts belong to this statement alone and it is
    // expression 1 whether it is filed as an equality or an inequality.
    test::ExpressionRun t(c.mode);
    t.compile({c.statement});
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_EQ(t.run.DONLC1.NLNH, c.nh);
    EXPECT_EQ(t.run.DONLC1.NLNG, c.ng);
    EXPECT_EQ(t.code(1), c.code);
  }
}

TEST(Nlpars, ConstantTable) {
  test::ExpressionRun t;
  t.compile({"P1*P2-1=0;"});
  // Entries count from 1 and the first is 0.0, which the statement does not write as an operand;
  // its own 1 therefore lands in entry 2.
  EXPECT_EQ(t.run.DONLC2.NLCON[1], 0.0);
  EXPECT_EQ(t.run.DONLC2.NLCON[2], 1.0);

  // The sign after E or D belongs to the exponent.
  const struct {
    const char* statement;
    double value;
  } numbers[] = {{"P1-1E-3=0;", 0.001},  {"P1-2.5E2=0;", 250.0}, {"P1-2.5E+2=0;", 250.0},
                 {"P1-2.5D2=0;", 250.0}, {"P1-.25=0;", 0.25},    {"P1-12.5E-1=0;", 1.25}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(n.statement);
    test::ExpressionRun u;
    u.compile({n.statement});
    EXPECT_EQ(u.run.NERR, 0);
    const Words code = u.code(1);
    // P1, the constant, the minus, "= 0" and the end make five words. An exponent sign taken for
    // an operator would break this pattern, and the assertion also keeps code[1] within the
    // vector.
    ASSERT_EQ(code.size(), 5u);
    EXPECT_EQ(code[1], -10002);
    EXPECT_DOUBLE_EQ(u.constant_of(code[1]), n.value);
  }

  // Two statements with 0.5 share its entry.
  test::ExpressionRun v;
  // The constant is stored without its sign: both statements refer to entry 2, and only the
  // operator word differs, 2 for the minus and 1 for the plus.
  v.compile({"P1-0.5=0;", "P2+0.5=0;"});
  EXPECT_EQ(v.code(1), (Words{-1, -10002, 2, 38, 39}));
  EXPECT_EQ(v.code(2), (Words{-2, -10002, 1, 38, 39}));
  EXPECT_EQ(v.run.DONLC2.NLCON[2], 0.5);
}

// Equalities take the first expression numbers and the inequalities follow, each group in source
// order: P2 and P4 become 1 and 2, while P1, P3 and P5 become 3, 4 and 5. A statement's position
// in the source is therefore not its expression number.
TEST(Nlpars, EqualitiesThenInequalitiesInSourceOrder) {
  test::ExpressionRun t;
  t.compile({"P1GE0;", "P2=0;", "P3GE0;", "P4=0;", "P5>0;"});
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ(t.run.DONLC1.NLNH, 2);
  EXPECT_EQ(t.run.DONLC1.NLNG, 3);
  EXPECT_EQ(t.code(1), (Words{-2, 38, 39}));
  EXPECT_EQ(t.code(2), (Words{-4, 38, 39}));
  EXPECT_EQ(t.code(3), (Words{-1, 34, 39}));
  EXPECT_EQ(t.code(4), (Words{-3, 34, 39}));
  EXPECT_EQ(t.code(5), (Words{-5, 35, 39}));
}

const std::string kHead = " *** ERROR IN NONLINEAR CONSTRAINTS ---";
// The first line of a message starts after 14 blanks and its further lines after 21; the
// difference of 7 is the width of "ERROR: ", so the text lines up.
const std::string k14(14, ' ');
const std::string k21(21, ' ');

// A faulty statement and the report it must give. The message may hold just the leading lines of
// the text: the first two cases share gate 263, but only the first spells out all three lines.
struct ErrorCase {
  std::vector<std::string> statements;
  int mode;
  int gate;  // 255 + m
  std::vector<std::string> message;
};

TEST(Nlpars, ErrorReports) {
  const std::string form = "ERROR: THE FORM OF A NONLINEAR CONSTRAINT MUST BE";
  const std::string incomplete = "ERROR: THE CONSTRAINT ABOVE IS INCOMPLETE.";
  const std::string missing = "ERROR: AN ARITHMETIC OPERATOR IS MISSING BETWEEN";
  const std::string two_operand = "ERROR: A TWO-OPERAND OPERATOR HAS NO OPERAND BEFORE IT.";
  const ErrorCase cases[] = {
      {{"P1=P2;"},
       1,
       263,
       {form, "EXPRESSION = 0; OR EXPRESSION > 0; BETWEEN = (OR >) AND",
        "SEMICOLON, THERE CAN ONLY BE ZERO."}},
      {{"P1*0-P2=0;"}, 1, 263, {form}},
      {{"P1*(P2=0;"}, 1, 261, {"ERROR: THE PARENTHESES ARE UNBALANCED."}},
      {{"P1)=0;"}, 1, 261, {"ERROR: THE PARENTHESES ARE UNBALANCED."}},
      {{"SIN(P1)COS(P2)=0;"}, 1, 265, {missing, "TWO FUNCTION REFERENCES."}},
      {{"SIN(P1)(P2)=0;"}, 1, 266, {missing, "A FUNCTION REFERENCE AND A LEFT PARENTHESIS."}},
      {{"(P1)(P2)=0;"},
       1,
       268,
       {"ERROR: A RIGHT PARENTHESIS WAS FOLLOWED BY A LEFT", "PARENTHESIS.  AN OPERATOR IS MISSING."}},
      {{"P1P2=0;"},
       1,
       257,
       {"ERROR: AN OPERATOR IS MISSING BETWEEN TWO CONSTANTS", "PARAMETERS, OR A FUNCTION REFERENCE."}},
      {{"P1SIN(P2)=0;"}, 1, 258, {"ERROR: A FUNCTION DIRECTLY FOLLOWS A PARAMETER OR A"}},
      {{"P1+=0;"}, 1, 260, {incomplete}},
      {{"=0;"}, 1, 260, {incomplete}},
      {{"P1+;"}, 2, 260, {incomplete}},
      {{"Q1=0;"}, 1, 259, {"ERROR: AN UNDEFINED PARAMETER WAS FOUND IN AN", "EXPRESSION."}},
      {{"P1-.=0;"}, 1, 259, {"ERROR: AN UNDEFINED PARAMETER WAS FOUND IN AN"}},
      {{"P1+P2;"}, 1, 269, {"ERROR: AN IMPROPER CONSTRAINT WAS FOUND.  THE"}},
      {{"(P1)P2=0;"}, 1, 267, {"ERROR: A PARAMETER OR A CONSTANT WAS FOUND IMMEDI-"}},
      {{"P1(P2)=0;"}, 1, 270, {"ERROR: A LEFT PARENTHESIS WAS FOUND IMMEDIATELY"}},
      {{"P1+SIN*P2=0;"}, 1, 272, {"ERROR: AN OPERATOR IMMEDIATELY FOLLOWS A FUNCTION"}},
      {{"P1+()=0;"}, 1, 273, {"ERROR: A RIGHT PARENTHESIS IMMEDIATELY FOLLOWS AN"}},
      {{"SIN(P1=0;"}, 1, 261, {"ERROR: THE PARENTHESES ARE UNBALANCED."}},
      {{"-P1+P2=0;"}, 1, 271, {two_operand, "A LEADING MINUS MUST BE WRITTEN AS (-...)."}},
      {{"P1*-P2=0;"}, 1, 271, {two_operand, "A LEADING MINUS MUST BE WRITTEN AS (-...)."}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.statements[0]);
    test::ExpressionRun t(c.mode);
    t.compile(c.statements);
    EXPECT_EQ(t.run.NERR, 1);
    // ErrorCount is indexed from 0 while gates count from 1, so gate 263 is element 262.
    EXPECT_EQ(t.run.MESSAGE.ErrorCount[c.gate - 1], 1);
    const std::vector<std::string> lines = t.lines();
    // A blank line, the heading and the echoed statement come before the message. The report may
    // be longer than the lines listed, but a shorter one must end the test here, before the
    // indexing below runs past it.
    ASSERT_GE(lines.size(), 3 + c.message.size());
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.mode == 1 ? kHead : " *** ERROR IN FUNCTION SECTION ---");
    EXPECT_EQ(lines[2], std::string(10, ' ') + c.statements[0]);
    for (std::size_t k = 0; k < c.message.size(); ++k)
      EXPECT_EQ(lines[3 + k], (k == 0 ? k14 : k21) + c.message[k]);
  }
}

TEST(Nlpars, TableLimits) {
  {
    // 2001 statements: nothing is translated; the first statement is shown.
    test::ExpressionRun t;
    t.compile(std::vector<std::string>(2001, "P1=0;"));
    EXPECT_EQ(t.run.NERR, 1);
    const std::vector<std::string> lines = t.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], std::string(10, ' ') + "P1=0;");
    // The limit is printed five characters wide, hence two blanks before 2000 here and one before
    // 10000 below.
    EXPECT_EQ(lines[3], k14 + "ERROR: MORE THAN  2000 CONSTRAINTS WERE FOUND.");
  }
  // Distinct non-zero constants 1 + 2 + ... + last in one statement: 9999
  // fit beside 0.0 (in 19999 code words), the 10000th overflows the table.
  for (const int last : {9999, 10000}) {
    SCOPED_TRACE(last);
    // Builds 1+2+...+last. For 9999 the code is 9999 operands, 9998 plus signs, 38 and 39,
    // together 19999 words.
    std::string s = "1";
    for (int j = 2; j <= last; ++j) s += "+" + std::to_string(j);
    const std::vector<std::string> statements = {s + "=0;"};
    test::ExpressionRun t;
    t.compile(statements);
    const std::vector<std::string> lines = t.lines();
    if (last == 9999) {
      EXPECT_EQ(t.run.NERR, 0);
      EXPECT_EQ(t.run.DONLC1.NLNH, 1);
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_EQ(t.run.NERR, 1);
      ASSERT_GE(lines.size(), 4u);
      // The echo of a long statement is cut after 80 characters.
      EXPECT_EQ(lines[2], std::string(10, ' ') + statements.back().substr(0, 80));
      EXPECT_EQ(lines.back(), k14 + "ERROR: MORE THAN 10000 CONSTANTS WERE FOUND.");
    }
  }
}

// The report stops at P1P2: the undefined Q1 after it adds nothing to NERR or to the listing. The
// five lines are the blank, the heading, the statement and the two lines of the missing-operator
// message.
TEST(Nlpars, OnlyTheFirstErrorIsReported) {
  test::ExpressionRun t;
  t.compile({"P1=0;", "P1P2=0;", "Q1=0;"});
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], std::string(10, ' ') + "P1P2=0;");
}

TEST(Nlgenr, ReliabilityCoefficientCode) {
  test::ExpressionRun t(2);
  // No text is compiled in this test; NLGENR itself writes the code and the constants that the
  // code refers to.
  NLGENR(t.run, 3);
  // x1 (1 + x5 + x6)**2 twice, then the error variances, "/" and ";".
  const Words expected = {-1, -10002, -5,     1, -6, 1,  -10003, 5,  3, -1, -10002, -5, 1,
                          -6, 1,      -10003, 5, 3,  -2, 1,      -3, 1, -4, 1,      4,  39};
  EXPECT_EQ(t.code(1), expected);
  // x = (2, 0.5, 0.6, 0.7, 0.8, 1.2): N = 2 (1 + 0.8 + 1.2)^2 = 18, rho =
  // 18 / (18 + 0.5 + 0.6 + 0.7).
  const double x[] = {2.0, 0.5, 0.6, 0.7, 0.8, 1.2};
  // The words name the constants by entry only, so evaluating them checks the values too: entry 2
  // must hold 1 and entry 3 must hold 2 for the numerator to come to 18. The result is about
  // 0.909.
  EXPECT_NEAR(NLCALC(t.run, x, 1, 0, 20000, 1), 18.0 / 19.8, 1e-15);
}

}  // namespace
}  // namespace zav
