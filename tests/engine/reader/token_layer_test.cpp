// The token layer: numbers, keywords, variables, ranges, parameters and the
// variable lists. Expected values are worked out by hand from the rules of
// the command language.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reader/reader.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;

// One call of GETVAL: the text, its three stop characters and the mode go in, and the remaining
// fields are what must come out.
struct NumberCase {
  const char* text;
  char c1, c2, c3;
  // The digits act separately in the rows below. A last digit of 1 asks for a non-negative number,
  // 2 for a positive one, 3 for a fraction between zero and one. The hundreds give the value of an
  // empty field: 900 gives 9999, 100 gives 1. With 1012 the text "3X;" ends quietly at the X,
  // where 12 reports a syntax error.
  int mode;
  // The integer part goes here and the fraction to rval: 15E-1 gives 1 and 0.5. A number with an
  // exponent that is too large for 32 bits goes whole to rval, so 9.8E9 gives 0 and 9.8e9.
  std::int32_t ival;
  double rval;
  // How the number ended: 1 at the semicolon or the end of the text, -1 at a comma with more to
  // come, 0 at a range or repeat sign such as the - of "3-5;" or the R of "2R;", 2 at another
  // character. A comma right before the semicolon counts as the end, so "5,;" gives 1.
  int term;
  int stop;             // position the cursor ends on
  const char* message;  // a line the listing must hold, or nullptr for none
};

// A note and not an error: it is printed but leaves NERR at 0, so rows with it still have their
// values checked.
const char* const kNote23 = " *** NOTE *** THE FRACTIONAL PART OF THIS NUMBER IS IGNORED--";
const char* const kPositive = "               ERROR: A POSITIVE NUMBER WAS EXPECTED BUT NOT FOUND.";
const char* const kFraction = "               ERROR: A FRACTION BETWEEN ZERO AND ONE WAS EXPECTED";
const char* const kNonNegative = "               ERROR: A NON-NEGATIVE NUMBER WAS EXPECTED BUT NOT FOUND.";
const char* const kTooLarge = "               ERROR: THE INTEGER PART OF A NUMBER EXCEEDS";
const char* const kSyntax = "               ERROR: SYNTAX ERROR IN THE LINE ABOVE.";

class GetvalTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(GetvalTest, ReadsNumber) {
  const NumberCase& c = GetParam();
  ReaderRun r("");
  int pos = 1;
  // Positions are one-based, so the length is also the position of the last character.
  const int end = static_cast<int>(std::strlen(c.text));
  // The outputs start at -7, a value that no row expects, so an output left unwritten shows up as
  // a failure.
  std::int32_t ival = -7;
  double rval = -7;
  int term = -7;
  GETVAL(r.run(), pos, end, ival, rval, c.text, term, ValueStops{c.c1, c.c2, c.c3}, c.mode);
  const std::string report = r.report_text();
  // This compares addresses, not text. It works because the row holds the kNote23 pointer itself;
  // a row with the same words typed as a literal would be taken for an error row.
  if (c.message == nullptr || c.message == kNote23) {
    EXPECT_EQ(r.run().NERR, 0) << report;
    EXPECT_EQ(ival, c.ival);
    EXPECT_DOUBLE_EQ(rval, c.rval);
    EXPECT_EQ(term, c.term);
    EXPECT_EQ(pos, c.stop);
  } else {
    // For a row with an error the expected values, term and stop are not compared, so those
    // columns have no effect there.
    EXPECT_EQ(r.run().NERR, 1);
  }
  // A row without a message also demands an empty report, so a stray note fails the test.
  if (c.message != nullptr)
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
  else
    EXPECT_EQ(report, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetvalTest,
    ::testing::Values(NumberCase{"2.5;", ',', ',', ';', 12, 2, 0.0, 1, 4, kNote23},
                      NumberCase{"0;", ',', ',', ';', 12, 0, 0.0, 1, 2, kPositive},
                      NumberCase{".5;", ',', ',', ';', 3, 0, 0.5, 1, 3, nullptr},
                      NumberCase{"1.5;", ',', ',', ';', 3, 0, 0.0, 1, 4, kFraction},
                      NumberCase{"0;", ',', ',', ';', 3, 0, 0.0, 1, 2, kFraction},
                      NumberCase{"-.5;", ',', ',', ';', 3, 0, 0.0, 1, 4, kFraction},
                      NumberCase{";", ',', ',', ';', 900, 9999, 0.0, 1, 1, nullptr},
                      NumberCase{";", ',', ',', ';', 100, 1, 0.0, 1, 1, nullptr},
                      NumberCase{";", ',', ',', ';', 0, 0, 0.0, 1, 1, nullptr},
                      NumberCase{"2147483647;", ',', ',', ';', 12, 2147483647, 0.0, 1, 11, nullptr},
                      NumberCase{"2147483648;", ',', ',', ';', 12, 0, 0.0, 1, 11, kTooLarge},
                      NumberCase{"99999999999999999999999999;", ',', ',', ';', 0, 0, 0.0, 1, 27, kTooLarge},
                      NumberCase{"1.2E3;", ',', ',', ';', 0, 1200, 0.0, 1, 6, nullptr},
                      NumberCase{"15E-1;", ',', ',', ';', 0, 1, 0.5, 1, 6, nullptr},
                      NumberCase{"9.8E9;", ',', ',', ';', 0, 0, 9.8e9, 1, 6, nullptr},
                      // Exponent digits beyond two are held to 99: 10 * min(9, 9) + 9.
                      NumberCase{"1E999;", ',', ',', ';', 0, 0, 1e99, 1, 6, nullptr},
                      NumberCase{"+-3;", ',', ',', ';', 0, -3, 0.0, 1, 4, nullptr},
                      NumberCase{"-3;", ',', ',', ';', 1, 0, 0.0, 1, 3, kNonNegative},
                      NumberCase{"5,;", ',', ',', ';', 12, 5, 0.0, 1, 3, nullptr},
                      NumberCase{"5,6;", ',', ',', ';', 12, 5, 0.0, -1, 2, nullptr},
                      NumberCase{"3-5;", 'T', ',', ';', 1010, 3, 0.0, 0, 2, nullptr},
                      NumberCase{"2R;", 'R', ',', ';', 1000, 2, 0.0, 0, 2, nullptr},
                      NumberCase{"3X;", ',', ',', ';', 12, 0, 0.0, 2, 2, kSyntax},
                      NumberCase{"3X;", ',', ',', ';', 1012, 3, 0.0, 2, 2, nullptr},
                      NumberCase{"7", ',', ',', ';', 12, 7, 0.0, 1, 1, nullptr}));

// A value counts only when reading it raised no new error; an error of
// the job before the value does not refuse it.
TEST(GuardedValue, KeepsAValueOnlyWhenItRaisedNoNewError) {
  struct Case {
    const char* text;
    std::int32_t nerr_before;
    bool kept;
  };
  // The middle row is the telling one: NERR is already 1, yet 12 must be kept, so the decision has
  // to rest on a change in NERR and not on its being zero. "0;" is refused because mode 12 wants a
  // positive number.
  for (const Case& c : {Case{"12;", 0, true}, Case{"12;", 1, true}, Case{"0;", 0, false}}) {
    SCOPED_TRACE(std::string(c.text) + " NERR " + std::to_string(c.nerr_before));
    ReaderRun r("");
    r.run().NERR = c.nerr_before;
    int pos = 1, term = 0;
    std::int32_t ival = 0;
    double rval = 0.0;
    const int end = static_cast<int>(std::strlen(c.text));
    EXPECT_EQ(guarded_value(r.run(), pos, end, ival, rval, c.text, term, ValueStops{',', ',', ';'}, 12),
              c.kept);
    if (c.kept) {
      EXPECT_EQ(ival, 12);
    }
    EXPECT_EQ(r.run().NERR > c.nerr_before, !c.kept);
  }
}

class TokenTest : public ::testing::Test {
 protected:
  ReaderRun r{""};
  // Bound to r, so it has to be declared after it: members are initialised in the order of
  // declaration.
  zav::Run& run = r.run();
  // Fills the statement buffer as a blank-padded line of 80 characters, while LSTMT keeps the
  // unpadded length. The text must not exceed 80 characters, or the buffer would be cut and LSTMT
  // would point past its end.
  void set_stmt(const std::string& s) {
    run.LINBUF.STMT = s;
    run.LINBUF.STMT.resize(80, ' ');
    run.LSTMT = static_cast<int>(s.size());
  }
};

TEST_F(TokenTest, GetkeyReadsTwoLettersOfEachWord) {
  set_stmt("YES,NOPE;");
  // Two characters without a terminating null, so the checks build their strings with an explicit
  // length of 2.
  char key[2];
  int pos = 1, status = -1;
  GETKEY(run, key, pos, 0, status);
  EXPECT_EQ(std::string(key, 2), "YE");
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(status, 0);
  // GETKEY leaves the cursor on the comma, and the caller has to step over it before asking for
  // the next word. Status 0 means that another word follows, 1 that the semicolon was reached.
  pos += 1;
  GETKEY(run, key, pos, 0, status);
  EXPECT_EQ(std::string(key, 2), "NO");
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(status, 1);

  // A one-letter word ends at its comma.
  set_stmt("M,FR;");
  pos = 1;
  GETKEY(run, key, pos, 0, status);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(status, 0);

  set_stmt("Y;");
  pos = 1;
  GETKEY(run, key, pos, 0, status);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(run.NERR, 0);

  // An equal sign inside the word list is an error. NERR was still 0 just before, so the 1 belongs
  // to this call.
  set_stmt("AB=C;");
  pos = 1;
  GETKEY(run, key, pos, 0, status);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines("               ERROR: MORE THAN ONE EQUAL-SIGN WAS FOUND."), 1);
}

TEST_F(TokenTest, GetlabReadsVariablesAndLongestLabel) {
  // Entries: V1 ANX, V2 ANXIETY, entry 3 the constant or V3, entry 4 F1.
  run.NVLAB = 2;
  // Labels lie side by side in fields of eight characters, padded with blanks. With NVLAB = 2 the
  // F labels start at entry 4, after the two V labels and the entry for the constant.
  const std::string labels = "ANX     ANXIETY CONST   FAC     ";
  struct Case {
    const char* text;
    int ianaly;
    // Kind 1 is a V, 2 an F, 3 an E. ANXIETY must give V2 although its first three letters also
    // match the label ANX of V1. CONST is V999 when IANALY is 1 and V3 when it is 0. In E3TOE5 the
    // cursor stays on the T, with term 0, for the range reader to go on from.
    int kind, num, term, pos;
  } cases[] = {
      {"F12;", 0, 2, 12, 1, 4},    {"ANXIETY;", 0, 1, 2, 1, 8}, {"ANX;", 0, 1, 1, 1, 4},
      {"FAC,V1;", 0, 2, 1, -1, 4}, {"CONST;", 1, 1, 999, 1, 6}, {"CONST;", 0, 1, 3, 1, 6},
      {"E3TOE5;", 0, 3, 3, 0, 3},
  };
  for (const Case& c : cases) {
    run.SPECIFICATIONS.IANALY = c.ianaly;
    int pos = 1, kind = -1, num = -1, term = -9;
    GETLAB(run, labels.data(), 4, c.text, static_cast<int>(std::strlen(c.text)), 3, pos, kind, num, term);
    EXPECT_EQ(kind, c.kind) << c.text;
    EXPECT_EQ(num, c.num) << c.text;
    EXPECT_EQ(term, c.term) << c.text;
    EXPECT_EQ(pos, c.pos) << c.text;
  }
  EXPECT_EQ(run.NERR, 0);

  // A name that is neither a label nor a letter with a number gives kind 0 and raises one error.
  int pos = 1, kind = -1, num = 0, term = 0;
  GETLAB(run, labels.data(), 4, "XYZ;", 4, 3, pos, kind, num, term);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines("               ERROR: A VARIABLE MUST BE A USER-SPECIFIED LABEL, OR"), 1);
}

// TO and the minus sign mean the same range, and a single variable comes back as a range of one,
// so F2 gives 2 and 2. A refused range is marked by kind 0.
TEST_F(TokenTest, GettooReadsRangesAndRefusesBadOnes) {
  struct Case {
    const char* text;
    int kind, num1, num2;
    const char* message;
  } cases[] = {
      {"V1TOV5;", 1, 1, 5, nullptr},
      {"V1-V5;", 1, 1, 5, nullptr},
      {"F2;", 2, 2, 2, nullptr},
      {"V5TOV1;", 0, 0, 0, "                      ARE NOT IN ORDER (E.G. V9 TO V5)."},
      {"V1TOF3;", 0, 0, 0, "                      MUST BE OF THE SAME TYPE (VFED)."},
      {"V1-V3-V5;", 0, 0, 0, "               ERROR: X-Y-Z AND X TO Y TO Z ARE DISALLOWED."},
  };
  for (const Case& c : cases) {
    // A new run for each row, since NERR and the report add up and would carry one row's error
    // into the next.
    ReaderRun fresh("");
    zav::Run& rr = fresh.run();
    int pos = 1, kind = -1, n1 = -1, n2 = -1, term = 0;
    GETTOO(rr, LabelTableView{nullptr, 0}, c.text, static_cast<int>(std::strlen(c.text)), 3, pos, kind, n1,
           n2, term);
    EXPECT_EQ(kind, c.kind) << c.text;
    if (c.message == nullptr) {
      EXPECT_EQ(n1, c.num1) << c.text;
      EXPECT_EQ(n2, c.num2) << c.text;
      EXPECT_EQ(term, 1) << c.text;
      EXPECT_EQ(rr.NERR, 0) << c.text;
    } else {
      EXPECT_EQ(rr.NERR, 1) << c.text;
      EXPECT_EQ(fresh.count_lines(c.message), 1) << c.text << fresh.report_text();
    }
  }
}

TEST_F(TokenTest, ChkvarFindsParameterCodes) {
  // V3 dependent; F1 and E1 independent (indices 1 and 2).
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 3;
  b.NIF = 1;
  b.IFLIST[0] = 1;
  b.NE = 1;
  b.ELIST[0] = 1;
  // A code is 1000000 * type + 1000 * row + column, with type 1 for two independent variables and
  // 2 for a dependent and an independent one. (E1,E1) has index 2 twice and gives 1002002; (V3,F1)
  // gives 2001001. For (F1,E1) the larger index is the row, so the code is 1002001.
  const std::int32_t plist[] = {1002002, 2001001};
  struct Case {
    const char* text;
    // Mode 1 returns the code itself, in the list or not. Mode 0 returns its one-based place in
    // plist, or 0 when it is absent, as for (F1,E1).
    int mode, result;
  } cases[] = {
      {"(E1,E1);", 1, 1002002}, {"(E1,E1);", 0, 1},       {"(V3,F1);", 1, 2001001},
      {"(V3,F1);", 0, 2},       {"(F1,E1);", 1, 1002001}, {"(F1,E1);", 0, 0},
  };
  for (const Case& c : cases) {
    int pos = 1, term = 0, flag = 5, result = -1;
    CHKVAR(run, pos, static_cast<int>(std::strlen(c.text)), c.text, ParameterCodes{plist, 2}, term, flag,
           result, c.mode, LabelTableView{nullptr, 0});
    EXPECT_EQ(result, c.result) << c.text << " mode " << c.mode;
    EXPECT_EQ(term, 1) << c.text;
  }
  EXPECT_EQ(run.NERR, 0);

  // E2 is not in ELIST, so no index and no code can be formed, and the pair is an error even in
  // mode 1.
  int pos = 1, term = 0, flag = 0, result = -1;
  CHKVAR(run, pos, 8, "(E2,E1);", ParameterCodes{plist, 2}, term, flag, result, 1,
         LabelTableView{nullptr, 0});
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines("               ERROR: E TYPE OF VARIABLE IS NOT IN EQUATION LIST."), 1);
}

TEST(Insort, InsertsInOrderOnce) {
  // INSORT is given no size, so the caller must leave room; the list grows to six of these eight
  // words.
  std::int32_t list[8] = {1, 3, 7};
  int n = 3;
  INSORT(list, 5, n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ((std::vector<int>(list, list + n)), (std::vector<int>{1, 3, 5, 7}));
  // A value already present leaves both the list and the count as they were.
  INSORT(list, 3, n);
  EXPECT_EQ(n, 4);
  INSORT(list, 9, n);
  INSORT(list, 0, n);
  EXPECT_EQ((std::vector<int>(list, list + n)), (std::vector<int>{0, 1, 3, 5, 7, 9}));
  // The count alone says what is in the list: with m = 0 the old entries are ignored and 4 goes in
  // the first place.
  int m = 0;
  INSORT(list, 4, m);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(list[0], 4);
}

TEST_F(TokenTest, UpdvarKeepsTwoHundredAndEquationListsFollow) {
  int status = 0;
  for (int v = 1; v <= 200; ++v) UPDVAR(run, v, 1, status);
  EXPECT_EQ(run.BWVARS.NIV, 200);
  // The list is full at 200; one more is refused with an error, and the count stays put.
  UPDVAR(run, 201, 1, status);
  EXPECT_EQ(run.BWVARS.NIV, 200);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_EQ(r.count_lines(" *** ERROR *** NUMBER OF INDEPENDENT V'S EXCEEDS 200"), 1);

  // V1=F1+E1; V2=F1+E2; with V1, V2 dependent.
  ReaderRun fresh("");
  // A new run, because the fixture's one now holds 200 independent variables and an error.
  zav::Run& f = fresh.run();
  UPDVAR(f, 1, -1, status);
  UPDVAR(f, 2, -1, status);
  // A repeated dependent variable is signalled by status 1 and not by an error: NDV is still 2 and
  // NERR still 0 in the checks that follow.
  UPDVAR(f, 1, -1, status);
  EXPECT_EQ(status, 1);
  // GETEQU collects the right-hand variables. F1 occurs in both equations but is listed once, E1
  // and E2 both go into ELIST, and the coefficient .5 and the minus sign play no part.
  GETEQU(f, 9, "V1=F1+E1;", nullptr, 0);
  GETEQU(f, 12, "V2=.5*F1-E2;", nullptr, 0);
  EXPECT_EQ(f.BWVARS.NDV, 2);
  EXPECT_EQ(f.BWVARS.NIF, 1);
  EXPECT_EQ(f.BWVARS.IFLIST[0], 1);
  EXPECT_EQ(f.BWVARS.NE, 2);
  EXPECT_EQ(f.BWVARS.ELIST[1], 2);
  EXPECT_EQ(f.NERR, 0);
  GETEQU(f, 6, "V3F1E3", nullptr, 0);
  EXPECT_EQ(f.NERR, 1);
  EXPECT_EQ(fresh.count_lines("     \"=\" IS NOT FOUND IN EQUATION"), 1);
}

}  // namespace
}  // namespace zav
