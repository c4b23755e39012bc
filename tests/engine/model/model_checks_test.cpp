// The checks BENWEE makes before estimation and the generated-variable
// lists: messages by their texts, flags and counts by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/matrix_to_analyse.h"
#include "model_fixture.h"

namespace zav {
namespace {

using test::ListingRun;

// Matches whole lines, so an expected text must carry the exact leading and trailing blanks of the
// listing.
bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}
// rfind with start 0 can match only at the beginning of a line; each comparison then adds 0 or 1.
// Use this where a message must appear an exact number of times, since has() stops at the first
// match.
int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int k = 0;
  for (const std::string& l : lines) k += l.rfind(prefix, 0) == 0;
  return k;
}

// Stops just before the number, so that each case can append its own formatted ratio.
const std::string kRatio = " *** WARNING *** THE RATIO OF LARGEST TO SMALLEST VARIANCE IS";

// SRATIO gets standard deviations and squares their ratio: 99.9 against 1 gives 9980.01 and stays
// silent, while 100 gives 10000 and warns. VRATIO gets a packed 2 x 2 matrix, whose diagonal is
// the first and third value; the 7.0 between them is a covariance and must not count as the
// smallest variance. There 4e11/2e9 = 200 warns and 1.5e11/2e9 = 75 does not.
TEST(VarianceRatio, StandardDeviationsAndDiagonal) {
  struct Case {
    std::vector<double> values;
    bool packed;
    std::string expected;  // the ratio line, empty for no warning
  } cases[] = {
      {{1.0, 100.0}, false, kRatio + " 0.10E+05."},  // (100/1)^2, equality warns
      {{1.0, 99.9}, false, ""},
      {{0.0, 2.0}, false, " *** WARNING *** A VARIABLE STANDARD DEVIATION IS NOT POSITIVE."},
      {{2e9, 7.0, 4e11},
       true,
       std::string(17, ' ') + " 0.20E+03.  IF THE MODEL FAILS TO CONVERGE, YOU MAY NEED TO"},
      {{2e9, 7.0, 1.5e11}, true, ""},
      {{-1.0, 0.0, 1.0}, true, " *** WARNING *** A VARIABLE VARIANCE IS NOT POSITIVE."},
  };
  for (const Case& c : cases) {
    ListingRun t;
    if (c.packed)
      VRATIO(t.run, 2, c.values.data());
    else
      SRATIO(t.run, 2, c.values.data());
    const std::vector<std::string> lines = t.lines();
    if (c.expected.empty()) {
      EXPECT_TRUE(lines.empty()) << c.values[1];
    } else {
      EXPECT_TRUE(has(lines, c.expected)) << c.expected;
    }
  }
}

TEST(Chkridg, IndependentVariablesAndMissingErrorTerms) {
  {
    // Two independent V's: one warning, flag 2, equations not looked at.
    ListingRun t;
    std::int32_t isg[2] = {0, 0};
    int flag = 0;
    CHKRIDG(t.run, isg, 2, flag);
    EXPECT_EQ(flag, 2);
    const std::vector<std::string> lines = t.lines();
    // Compares the complete listing, so any further message, such as one about a missing error
    // term, fails the test.
    EXPECT_EQ(lines, (std::vector<std::string>{" *** WARNING *** RIDGE SMOOTHING IS NOT APPROPRIATE WITH",
                                               std::string(17, ' ') + "INDEPENDENT MEASURE VARIABLES."}));
  }
  {
    // V1..V5 = F1 + E_i, but V2 and V4 have no E: two warnings, one
    // "THEREFORE" line, flag 1.
    test::GroupModel g(5, 0, 0, 1, 3, 0);
    for (int i = 1; i <= 5; ++i) g.gamma(i, 1, 1.0, false);
    // Column 1 is F1 and columns 2 to 4 are the three E's, which go to rows 1, 3 and 5; rows 2 and
    // 4 are left with the factor alone.
    g.gamma(1, 2, 1.0, false).gamma(3, 3, 1.0, false).gamma(5, 4, 1.0, false);
    ListingRun t;
    g.store_counts(t.run, 1);
    RECVAR(t.run, 1, nullptr, 0);
    t.run.BWVARS.NE = 3;
    // Row i stands for variable i, so the V numbers in the messages equal the equation numbers.
    for (int i = 0; i < 5; ++i) t.run.BWVARS.DVLIST[i] = i + 1;
    int flag = 0;
    CHKRIDG(t.run, g.isg.data(), 0, flag);
    EXPECT_EQ(flag, 1);
    const std::vector<std::string> lines = t.lines();
    EXPECT_TRUE(has(lines, " *** WARNING *** THERE IS NO ERROR TERM IN THE EQUATION FOR V  2"));
    EXPECT_TRUE(has(lines, " *** WARNING *** THERE IS NO ERROR TERM IN THE EQUATION FOR V  4"));
    EXPECT_EQ(count_prefix(lines, std::string(17, ' ') + "THEREFORE, RIDGE SMOOTHING IS NOT APPROPRIATE."),
              1);
  }
}

TEST(Chkind, UnusedIndependentVariablesAndV999) {
  // One dependent V over the independent (V999, F1): only F1 is used, so
  // V999 (independent position 1) draws the warning, and the error when it
  // is the index checked.
  test::GroupModel g(1, 0, 1, 1, 0, 0);
  // Column 2 is F1, because the independent V comes before the factor; column 1, V999, stays
  // empty.
  g.gamma(1, 2, 1.0, false);
  ListingRun t;
  g.store_counts(t.run, 1);
  RECVAR(t.run, 1, nullptr, 0);
  t.run.BWVARS.IVLIST[0] = 999;
  t.run.BWVARS.IFLIST[0] = 1;
  CHKIND(t.run, g.isg.data(), 0);
  EXPECT_EQ(t.run.NERR, 0);
  // Index 1 points at V999 and adds the error to the warning. The earlier call with index 0 had
  // already printed that warning, hence the two warnings counted below.
  CHKIND(t.run, g.isg.data(), 1);
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.lines();
  EXPECT_EQ(
      count_prefix(lines, " *** WARNING *** INDEPENDENT VARIABLE V999 DOES NOT APPEAR IN ANY EQUATION."), 2);
  EXPECT_TRUE(has(lines, " *** ERROR *** WHEN MISSING=ML, V999 MUST APPEAR IN AT LEAST ONE EQUATION,"));
  EXPECT_TRUE(has(lines, std::string(15, ' ') + "SHOULD HAVE *V999."));
}

// A code is 1000 times the generated variable plus the source variable. Sources are dealt out in
// turn: with three generated variables, source 5 goes to number (5 - 1) mod 3 + 1 = 2, giving
// 2005. The codes come out grouped by generated variable.
TEST(Nspgen, CodesByGeneratedVariable) {
  const std::int32_t vars[7] = {1, 2, 3, 4, 5, 6, 7};
  std::int32_t codes[7] = {};
  ASSERT_EQ(NSPGEN(7, 3, vars, codes), 7);
  EXPECT_EQ(std::vector<std::int32_t>(codes, codes + 7),
            (std::vector<std::int32_t>{1001, 1004, 1007, 2002, 2005, 3003, 3006}));
}

// Labels lie end to end in fields of eight characters with no separator, so label v starts at
// offset 8 (v - 1).
std::string labels_of(int n) {
  std::string s;
  for (int v = 1; v <= n; ++v) {
    std::string l = "X" + std::to_string(v);
    l.resize(8, ' ');
    s += l;
  }
  return s;
}

TEST(Prodv2, ProductsOfPairsOfComponents) {
  ListingRun t;
  const std::string labels = labels_of(3);
  // Numbering continues after 10, and three components make 3 * 2 / 2 = 3 pairs, hence V11 to V13.
  PRODV2(t.run, 10, 3, labels.data());
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(has(lines, " NEW VARIABLES ARE GENERATED AS PRODUCTS OF RAW VARIABLES"));
  EXPECT_TRUE(has(lines, " V11        X1        X2      "));
  EXPECT_TRUE(has(lines, " V12        X1        X3      "));
  EXPECT_TRUE(has(lines, " V13        X2        X3      "));
}

TEST(Latvars, SourcesSixToALine) {
  // Two dependent V's (variables 1, 2 with no independent V's); the first
  // is calculated from 7 variables, the second from one.
  ListingRun t;
  t.run.BWVARS.NDV = 2;
  const std::string labels = labels_of(9);
  // Same coding as NSPGEN's: 1003 means that the first dependent variable draws on variable 3.
  const std::int32_t codes[8] = {1003, 1004, 1005, 1006, 1007, 1008, 1009, 2003};
  LATVARS(t.run, codes, 8, labels.data());
  const std::vector<std::string> lines = t.lines();
  EXPECT_TRUE(has(lines, " EACH DEPENDENT VARIABLE IS CALCULATED FROM SEVERAL INDEPENDENT VARIABLES"));
  const auto cell = [&](int v) { return " " + labels.substr(8 * (v - 1), 8); };
  EXPECT_TRUE(has(lines, cell(1) + "  " + cell(3) + cell(4) + cell(5) + cell(6) + cell(7) + cell(8)));
  // The 11 blanks are the width of the dependent variable's cell, 1 + 8, plus the gap of two, so
  // the seventh source stands under the first.
  EXPECT_TRUE(has(lines, std::string(11, ' ') + cell(9)));
  EXPECT_TRUE(has(lines, cell(2) + "  " + cell(3)));
}

}  // namespace
}  // namespace zav
