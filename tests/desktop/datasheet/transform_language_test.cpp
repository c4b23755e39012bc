// The transformation language: formulas over a table of columns, each with
// the updates it must leave, computed by hand; and its error messages.
#include "datasheet/transform/transform_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

// Expected results hold this value as an ordinary number. A missing result must therefore be this
// exact double, since expect_updates compares bits.
constexpr double M = 1.0e35;  // a missing cell

// An in-memory column source. Entry k of names and entry k of columns describe the same column, so
// tests must fill both in the same order.
struct Table : ColumnSource {
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  int column_count() const override { return static_cast<int>(names.size()); }
  // Column numbers start at 1 and the vector at 0, hence c - 1. A number outside the table makes
  // at() throw instead of reading stray memory.
  std::string heading(int c) const override { return names.at(static_cast<std::size_t>(c - 1)); }
  bool fetch(int c, double* values, int rows) override {
    const std::vector<double>& col = columns.at(static_cast<std::size_t>(c - 1));
    // A column shorter than the requested rows throws std::out_of_range here, so a badly built
    // test table fails loudly.
    for (int i = 0; i < rows; ++i) values[i] = col.at(static_cast<std::size_t>(i));
    return true;
  }
};

using Updates = std::vector<std::pair<std::string, std::vector<double>>>;

// Keeps the updates in the parser's order, with repeated names as separate entries. If parse()
// throws, the exception passes through and the updates made so far are lost with the local parser.
Updates run(Table& t, const std::string& formula, int rows) {
  DevuriYaccClass parser(formula, rows, t.column_count(), 0, &t);
  parser.parse();
  Updates out;
  for (const CUpdateTab& u : parser.updates()) out.emplace_back(u.name, u.values);
  return out;
}

// Only SSException becomes text; another exception type escapes and fails the test. A formula that
// unexpectedly succeeds yields "no error", which matches none of the expected messages.
std::string error_of(Table& t, const std::string& formula, int rows) {
  try {
    run(t, formula, rows);
  } catch (const SSException& e) {
    return e.message();
  }
  return "no error";
}

// Stricter than ==: 0.0 and -0.0 differ, and results that are off by one last digit fail.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, 8) == 0; }

// Order counts: update k is compared with want[k]. The ASSERT lines guard the indexing below them;
// when one fails it leaves only this function, so the caller goes on to its next formula.
void expect_updates(const Updates& got, const Updates& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].first, want[k].first);
    ASSERT_EQ(got[k].second.size(), want[k].second.size());
    for (std::size_t i = 0; i < want[k].second.size(); ++i)
      EXPECT_TRUE(same_bits(got[k].second[i], want[k].second[i]))
          << got[k].first << "[" << i << "] = " << got[k].second[i] << ", want " << want[k].second[i];
  }
}

// The wanted list has one entry per assignment, not per variable: "x = 1; x = x + 1;" wants x
// twice, first 1 and then 2.
struct Case {
  const char* formula;
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;
  Updates want;
};

TEST(TransformLanguage, FormulasComputeWholeColumns) {
  const std::vector<std::string> v1v2 = {"V1", "V2"};
  // Row 2 has V1 missing and V2 = 0, so V1 > 2 is missing while V2 < 1 is true. The || then gives
  // 1, but the && stays missing. In row 1, true && false gives 0.
  const std::vector<std::vector<double>> a = {{3, M, 1}, {5, 0, 5}};
  const Case cases[] = {
      {"y = rank(V1);", {"V1"}, {{3, 1, 3}}, {{"y", {2.5, 1, 2.5}}}},
      {"y = rank(V1);", {"V1"}, {{3, M, 1}}, {{"y", {2, M, 1}}}},
      {"y = 07 + 0x10 + 9;", {"V1"}, {{0}}, {{"y", {32}}}},
      {"y = V1^2 + 1;", {"V1"}, {{2}}, {{"y", {5}}}},
      {"y = 2^3^2;", {"V1"}, {{2}}, {{"y", {512}}}},
      {"y = -2^2;", {"V1"}, {{2}}, {{"y", {-4}}}},
      {"x = 1; x = x + 1; y = x;", {"V1"}, {{0}}, {{"x", {1}}, {"x", {2}}, {"y", {2}}}},
      {"a = b = 5;", {"V1"}, {{0}}, {{"a", {5}}, {"b", {5}}}},
      {"V1 *= 2;", {"V1"}, {{1, 2, M}}, {{"V1", {2, 4, M}}}},
      {"V1 -= 1; V1 /= 2; V1 += 3; V1 %= 2;",
       {"V1"},
       {{5}},
       {{"V1", {4}}, {"V1", {2}}, {"V1", {5}}, {"V1", {1}}}},
      {"y = sum(V1 + V2, V1 - V2);", v1v2, {{1, 2}, {10, 20}}, {{"y", {2, 4}}}},
      {"y = mean(V1, V2, V3);", {"V1", "V2", "V3"}, {{1, M}, {M, M}, {3, M}}, {{"y", {2, M}}}},
      {"y = min(V1, V2); z1 = max(V1, V2);", v1v2, {{1, M}, {4, 2}}, {{"y", {1, 2}}, {"z1", {4, 2}}}},
      {"y = V1 > 2;", v1v2, a, {{"y", {1, M, 0}}}},
      {"y = V1 > 2 || V2 < 1;", v1v2, a, {{"y", {1, 1, 0}}}},
      {"y = V1 > 2 && V2 < 1;", v1v2, a, {{"y", {0, M, 0}}}},
      {"y = V1 | V2;", v1v2, a, {{"y", {7, M, 5}}}},
      {"if (V1 > 2) y = 1; else y = 0;", v1v2, a, {{"y", {1, M, 0}}}},
      {"if (V1 > 2) y = 1;", v1v2, a, {{"y", {1, M, M}}}},
      {"if (V1 > 2) y = 1;", {"V1", "y"}, {{3, M, 1}, {7, 8, 9}}, {{"y", {1, 8, 9}}}},
      {"if (V1 > 2) p = 1; else q = 2;", {"V1"}, {{3, M, 1}}, {{"p", {1, M, M}}, {"q", {M, M, 2}}}},
      {"if (V1) if (V2) y = 1; else y = 2;", v1v2, {{1, 1, 0}, {1, 0, 1}}, {{"y", {1, 2, M}}}},
      {"y = z(V1);",
       {"V1"},
       {{1, 2, 3, 4}},
       {{"y", {-1.3416407864998738, -0.44721359549995793, 0.44721359549995793, 1.3416407864998738}}}},
      {"y = cent(V1);", {"V1"}, {{1, M, 5}}, {{"y", {-2, M, 2}}}},
      {"NewVar = CtoInt(OldVar);",
       {"V1", "S1"},
       {{1, 2, 3}, {1, 2, M}},
       {{"V1C", {1, 2, 3}}, {"S1C", {1, 2, M}}}},
      {"ZALL();", v1v2, {{1, 3}, {2, 4}}, {{"z_V1", {-1, 1}}, {"z_V2", {-1, 1}}}},
      {"CENTALL();", v1v2, {{1, 3}, {M, 4}}, {{"V1C", {-1, 1}}, {"V2C", {M, 0}}}},
      {"y = seq(); w = abs(-V1); s = sign(V1); i = int(-2.7);",
       {"V1"},
       {{1.5, -2}},
       {{"y", {1, 2}}, {"w", {1.5, 2}}, {"s", {-1.5, 2}}, {"i", {-2, -2}}}},
      {"y = sqrt(V1) + log10(V1) + floor(V1) + ceil(V1);",
       {"V1"},
       {{100, M}},
       {{"y", {10 + 2 + 100 + 100, M}}}},
      {";", {"V1"}, {{1}}, {}},
      {"v1 = V1 + 1;", {"V1"}, {{1}}, {{"v1", {2}}}},
      {"LongVariableName = 1;", {"V1"}, {{1}}, {{"LongVaria", {1}}}},
      {"(V1) = 3;", {"V1"}, {{1}}, {{"V1", {3}}}},
      {"IF (V1 == 1) Y = MEAN(V1, V1); ELSE y = 0;", {"V1"}, {{1, 2}}, {{"Y", {1, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    Table t;
    t.names = c.names;
    t.columns = c.columns;
    // The first column sets the row count, so each case needs at least one column, even when its
    // formula reads none.
    expect_updates(run(t, c.formula, static_cast<int>(c.columns.front().size())), c.want);
  }
}

TEST(TransformLanguage, ZAllUsesPopulationDeviation) {
  // sqrt(1.25) is the population deviation of 1, 2, 3, 4 about 2.5.
  Table t;
  t.names = {"V1"};
  t.columns = {{1, 2, 3, 4}};
  const Updates u = run(t, "ZALL();", 4);
  ASSERT_EQ(u.size(), 1u);
  // Compared exactly, so the expected value is written as a division by the deviation; a
  // differently rounded form could miss by the last digit.
  EXPECT_EQ(u[0].second[0], (1 - 2.5) / std::sqrt(1.25));
}

TEST(TransformLanguage, ErrorsNameTheirPlace) {
  Table t;
  t.names = {"V1", "V2", "C"};
  // Chosen to trigger the errors: the 0 in V2 breaks division, remainder and log, the constant C
  // has zero deviation, and V1 + 1 lies outside the range of acos. With 1e200 * V1 the squared
  // deviations, about 2.5e399, exceed a double.
  t.columns = {{1, 2}, {3, 0}, {4, 4}};
  const std::pair<const char*, const char*> cases[] = {
      {"V1 + 1 = 3;", "Syntax error: '=' at offset 8 on line 1"},
      {"y = 2 ** 3;", "Syntax error: '**' at offset 7 on line 1"},
      {"V1 <<= 2;", "Syntax error: '<<=' at offset 4 on line 1"},
      {"V1 >>= 2;", "Syntax error: '>>=' at offset 4 on line 1"},
      {"", "Syntax error: '' at offset 1 on line 1"},
      {"y = not V1;", "Syntax error: 'not' at offset 5 on line 1"},
      {"y = 2 # 3;", "Syntax error: '#' at offset 7 on line 1"},
      {"y = 100%;", "Syntax error: ';' at offset 9 on line 1"},
      {"a = 1;\nb = V1 / V2;", "Divide by 0 error on line 2"},
      {"a = 1;\r\nb = V1 % V2;", "Divide by 0 error on line 2"},
      {"y = z(C);", "Calculation error: Standard deviation for variable C is zero on line 1"},
      {"y = log(V2);", "Log negtive error on line 1"},
      {"y = sqrt(-V1);", "Square root of negtive error on line 1"},
      {"y = acos(V1 + 1);", "The value of argument of acos() is less than 1 or greater than 1 on line 1"},
      {"y = asin(3);", "The value of argument of asin() is less than 1 or greater than 1 on line 1"},
      {"y = Unknown + 1;", "Data error: There is no variable Unknown on line 1"},
      {"y = z(1e200 * V1);", "Calculation error: Standard deviation for variable  overflows on line 1"},
  };
  for (const auto& [formula, message] : cases) {
    SCOPED_TRACE(formula);
    EXPECT_EQ(error_of(t, formula, 2), message);
  }
  Table empty;
  empty.names = {"E"};
  empty.columns = {{M, M}};
  // With every cell missing there is no mean to take, and this message carries no line number.
  EXPECT_EQ(error_of(empty, "y = z(E);", 2), "Data error: There is no valid sample for variable E");
}

TEST(TransformLanguage, AnErrorLeavesOnlyTheStatementsBeforeIt) {
  Table t;
  t.names = {"V1"};
  t.columns = {{1}};
  // Built directly instead of through run(), because the updates must still be readable after the
  // throw.
  DevuriYaccClass parser("a = 1; b = 2 ** 3;", 1, 1, 0, &t);
  EXPECT_THROW(parser.parse(), SSException);
  ASSERT_EQ(parser.updates().size(), 1u);
  EXPECT_EQ(parser.updates()[0].name, "a");
}

TEST(TransformLanguage, RandomNumbersFollowTheirSeed) {
  Table t;
  t.names = {"V1"};
  t.columns = {std::vector<double>(50, 0.0)};
  const Updates first = run(t, "srand(7); a = rand(); b = rand();", 50);
  const Updates second = run(t, "srand(7); a = rand(); b = rand();", 50);
  ASSERT_EQ(first.size(), 2u);
  // The same seed must reproduce the first draw bit for bit.
  expect_updates({second[0]}, {first[0]});
  // Within one run the second rand() must continue the sequence, not restart it from the seed.
  EXPECT_NE(first[0].second, first[1].second);
  for (const auto& u : first)
    for (double v : u.second) {
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
}

// Here the parser gets two plain arrays instead of a column source. Upper-case X and lower-case y
// both bind: row 2 gives 2 * 10 + 0.5 = 20.5.
TEST(TransformLanguage, FunctionModeBindsXAndY) {
  const double x[3] = {1, 2, 3};
  const double y[3] = {0, 0.5, 1};
  DevuriYaccClass parser("V3 = X * 10 + y; ZALL(); W = Q;", 3, 2, 0, x, y);
  EXPECT_THROW(parser.parse(), SSException);
  // A single update shows that V3 was kept and that neither ZALL() nor W = Q left one.
  ASSERT_EQ(parser.updates().size(), 1u);
  EXPECT_EQ(parser.updates()[0].values, (std::vector<double>{10, 20.5, 31}));
}

}  // namespace
