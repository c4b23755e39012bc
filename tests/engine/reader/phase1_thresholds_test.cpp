// /THRESHOLDS and /TCONSTRAINTS: the threshold tables and the constraint
// rows over the categorical model's parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phase1_fixture.h"
#include "reader/phase1_sections.h"
#include "reader_fixture.h"

namespace zav {
namespace {

using testing::ReaderRun;
using testing::Statements;

// Categorical V3, V4, V5, V7 with 4 categories each (3 thresholds): K = 4,
// CMAX = 4, no other model V's, so P = 6 correlations + 12 thresholds and
// threshold m of place x is parameter 6 + 3(x - 1) + m.
struct Categorical {
  static constexpr int K = 4, cmax = 4, P = 18;
  std::vector<std::int32_t> categories = {4, 4, 4, 4};
  // Threshold t of each place lies in row t, so thresholds 1 to 3 need rows 1 to 3, and row 0
  // belongs to no threshold number: cmax rows of K elements, 16 in all.
  std::vector<double> values = std::vector<double>(K * cmax);
  std::vector<std::int32_t> codes = std::vector<std::int32_t>(K * cmax);
  std::vector<float> rows = std::vector<float>(P * 10);
  std::vector<float> rhs = std::vector<float>(10);
  int nrows = 0;
  // Counted in floats, not rows: 180 for ten rows of P. It must not exceed what rows really holds.
  int room = P * 10;

  explicit Categorical(zav::Run& run) {
    const int list[K] = {3, 4, 5, 7};
    for (int i = 0; i < K; ++i) run.BWVARS.CategoricalList[i] = list[i];
    // The element at index kMaxListVariables holds the number of entries. A variable's place is
    // its index plus 1, so V7 at index 3 is place 4.
    run.BWVARS.CategoricalList[kMaxListVariables] = K;
  }
  // Code of threshold t of place x.
  int code(int x, int t) const { return codes[static_cast<std::size_t>(t * K + x - 1)]; }
  double value(int x, int t) const { return values[static_cast<std::size_t>(t * K + x - 1)]; }
  // Rows lie one after another, P floats each, and both arguments count from 1: row 4, parameter
  // 10 is element 3 * 18 + 9 = 63.
  float coefficient(int row, int parameter) const {
    return rows[static_cast<std::size_t>((row - 1) * P + parameter - 1)];
  }
};

TEST(Thrsyn, StartValuesFixedAndFree) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Categorical c(run);
  // Order matters: T7=0.5* frees all three thresholds of V7 at 0.5, then T7,3=1 fixes the third at
  // 1. The expected codes are 1 for free (with the asterisk), -1 for fixed and 0 for a threshold
  // that no statement names.
  Statements s{"T7=0.5*;", "T7,3=1;", "T3-T5,1=0*;", "T4,2=-0.25;"};
  THRSYN(run, s.view(), c.values.data(), c.codes.data(), c.cmax, c.categories.data(), true);
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  EXPECT_EQ(c.code(4, 1), 1);
  EXPECT_EQ(c.code(4, 2), 1);
  EXPECT_DOUBLE_EQ(c.value(4, 2), 0.5);
  EXPECT_EQ(c.code(4, 3), -1);
  EXPECT_DOUBLE_EQ(c.value(4, 3), 1.0);
  // The range T3-T5 covers V3, V4 and V5, which are places 1 to 3.
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(c.code(x, 1), 1);
  EXPECT_EQ(c.code(2, 2), -1);
  EXPECT_DOUBLE_EQ(c.value(2, 2), -0.25);
  EXPECT_EQ(c.code(1, 2), 0);
}

TEST(Thrsyn, ErrorsByCode) {
  const struct {
    const char* statement;
    const char* message;
  } cases[] = {
      {"X7=1;", "     ERROR: FIRST CHARACTER MUST BE \"T\"."},
      {"T=1;", "     ERROR: T IS NOT FOLLOWED BY VARIABLE NUMBER."},
      {"T2=1;", "     ERROR: VARIABLE NUMBER IS NOT A CATEGORICAL VARIABLE."},
      {"T7,0=1;", "     ERROR: INVALID THRESHOLD NUMBER FOLLOWS COMMA."},
      {"T7=A;", "     ERROR: EQUAL SIGN IS NOT FOLLOWED BY THRESHOLD VALUE."},
      {"T7,4=1;", "     ERROR: THRESHOLD # MUST BE LESS THAN # OF CATEGORIES FOR THIS VARIABLE"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.statement);
    ReaderRun r("");
    zav::Run& run = r.run();
    Categorical c(run);
    Statements s{k.statement};
    THRSYN(run, s.view(), c.values.data(), c.codes.data(), c.cmax, c.categories.data(), true);
    EXPECT_EQ(run.NERR, 1);
    EXPECT_EQ(r.count_lines(" *** ERROR IN THRESHOLDS SECTION"), 1);
    EXPECT_EQ(r.count_lines(std::string(10, ' ') + k.statement), 1) << r.report_text();
    EXPECT_EQ(r.count_lines(k.message), 1) << r.report_text();
    // A refused statement must leave no threshold marked free or fixed. T7,4 is refused because 4
    // categories have only thresholds 1 to 3.
    for (int i = 0; i < c.K * c.cmax; ++i) EXPECT_EQ(c.codes[static_cast<std::size_t>(i)], 0);
  }
}

TEST(Thrsyn, NoSectionClearsTheTables) {
  ReaderRun r("");
  Categorical c(r.run());
  // Both tables start at 7, so the zeros checked below can only come from the call.
  c.codes.assign(c.codes.size(), 7);
  c.values.assign(c.values.size(), 7.0);
  THRSYN(r.run(), Statements{}.view(), c.values.data(), c.codes.data(), c.cmax, c.categories.data(), false);
  for (int i = 0; i < c.K * c.cmax; ++i) {
    EXPECT_EQ(c.codes[static_cast<std::size_t>(i)], 0);
    EXPECT_EQ(c.values[static_cast<std::size_t>(i)], 0.0);
  }
}

TEST(Teicon, AllThresholdsTermsGiveOneRowPerThreshold) {
  ReaderRun r("");
  zav::Run& run = r.run();
  Categorical c(run);
  Statements s{"(T3)-(T5)=0;", "2(T4,1)+(T7,2)=1;"};
  TEICON(run, c.rows.data(), c.rhs.data(), s.view(), c.codes.data(), c.cmax, c.categories.data(), c.nrows,
         c.P, c.room);
  EXPECT_EQ(run.NERR, 0) << r.report_text();
  ASSERT_EQ(c.nrows, 4);
  for (int m = 1; m <= 3; ++m) {
    SCOPED_TRACE(m);
    for (int j = 1; j <= c.P; ++j) {
      // V3 is place 1, so its threshold m is parameter 6 + m; V5 is place 3, so 6 + 3 * 2 + m = 12
      // + m.
      const float expected = j == 6 + m ? 1.0f : j == 12 + m ? -1.0f : 0.0f;
      EXPECT_EQ(c.coefficient(m, j), expected) << "parameter " << j;
    }
    EXPECT_EQ(c.rhs[static_cast<std::size_t>(m - 1)], 0.0f);
  }
  // T4,1 is at place 2: 6 + 3 + 1 = 10. T7,2 is at place 4: 6 + 9 + 2 = 17.
  EXPECT_EQ(c.coefficient(4, 10), 2.0f);
  EXPECT_EQ(c.coefficient(4, 17), 1.0f);
  EXPECT_EQ(c.rhs[3], 1.0f);
}

TEST(Teicon, ErrorsAndTheCaret) {
  // column: the character of the statement where reading stopped.
  const struct {
    const char* statement;
    const char* message;
    // Counted from 1. For (T2,1) it is 4, the comma after the variable number; for (T3,4) it is 6,
    // the bracket after the threshold number.
    int column;
  } cases[] = {
      {"(T3,2)-(T5)=0;", " *** ERROR *** IN A CONSTRAINT, SINGLE THRESHOLDS (E.G. T5,2) CANNOT BE MIXED", 11},
      {"2(T4,1)+(T4,1)=1;",
       " *** ERROR *** A THRESHOLD APPEARS MORE THAN ONCE IN THE FOLLOWING CONSTRAINT:", 14},
      {"0(T4,1)=0;", " *** ERROR *** COEFFICIENT OF A THRESHOLD IN AN EQUALITY CONSTRAINT IS ZERO.", 2},
      {"(T7,3)=0;", " *** ERROR *** THE FOLLOWING CONSTRAINT CONTAINS A THRESHOLD THAT IS NOT FREE:", 6},
      {"(T2,1)=0;", " *** ERROR *** VARIABLE IS NOT CATEGORICAL.", 4},
      {"(T3,4)=0;", " *** ERROR *** THRESHOLD NUMBER MUST BE SMALLER THAN THE NUMBER OF CATEGORIES.", 6},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.statement);
    ReaderRun r("");
    zav::Run& run = r.run();
    Categorical c(run);
    // The other codes stay 0, which TEICON does not refuse as fixed, so the remaining cases fail
    // for their own reasons.
    c.codes[static_cast<std::size_t>(3 * c.K + 4 - 1)] = -1;  // threshold 3 of V7 fixed
    Statements s{k.statement};
    TEICON(run, c.rows.data(), c.rhs.data(), s.view(), c.codes.data(), c.cmax, c.categories.data(), c.nrows,
           c.P, c.room);
    EXPECT_EQ(run.NERR, 1);
    EXPECT_EQ(c.nrows, 1) << "the row of a failed statement stays counted";
    const std::vector<std::string> lines = r.report_lines();
    ASSERT_GE(lines.size(), 5u) << r.report_text();
    EXPECT_EQ(lines[1], k.message);
    EXPECT_EQ(lines[lines.size() - 3], std::string(15, ' ') + "THE ERROR WAS FOUND AT OR NEAR THE ^-SIGN.");
    EXPECT_EQ(lines[lines.size() - 2], std::string(" ") + k.statement);
    // The listing puts one blank before the statement, so column 11 needs that blank plus 10 more
    // before the sign.
    EXPECT_EQ(lines[lines.size() - 1], " " + std::string(static_cast<std::size_t>(k.column - 1), ' ') + "^");
  }
}

TEST(Teicon, RoomShortage) {
  ReaderRun r("");
  Categorical c(r.run());
  // Two rows of 18 fit, but the statement needs three, 54 floats. TEICON reports the shortage by
  // setting room to -1.
  c.room = c.P * 2;
  Statements s{"(T3)-(T5)=0;"};
  TEICON(r.run(), c.rows.data(), c.rhs.data(), s.view(), c.codes.data(), c.cmax, c.categories.data(), c.nrows,
         c.P, c.room);
  EXPECT_EQ(c.room, -1);
}

}  // namespace
}  // namespace zav
