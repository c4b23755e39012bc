// The missingness summary (PRPATT): counts, legend, column headings and
// pattern lines in the listing and in the interface file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

// The shared listing run with the interface file open as well.
struct SummaryRun : test::ListingRun {
  std::string zvi;
  SummaryRun() {
    zvi = run.units.private_path("x.zvi");
    run.units.open(run.IOUNIT.interface, zvi, UnitStatus::Unknown);
  }
  std::vector<std::string> interface_lines() { return test::unit_lines(run, run.IOUNIT.interface, zvi); }
};

int index_of(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<int>(i);
  return -1;
}

std::string count_line(std::string label, const std::string& value) {
  label.resize(38, ' ');
  return "  " + label + " = " + value;
}

// The listed variables are V2, V1 (case-record positions 1, 2) and the case
// weight V5 (position 3); V999 is never listed. Patterns: complete, V2
// missing, weight missing.
TEST(Prpatt, CountsLegendAndPatternLinesInAscendingVariableOrder) {
  SummaryRun r;
  r.run.SPECIFICATIONS.CaseWeighting = 5;
  const std::int32_t bits[] = {7, 6, 3};
  const std::int32_t ends[] = {8, 9, 10};
  const std::int32_t selection[] = {2, 1, 999};
  const MissingPatterns pt{bits, 1, ends, 3, 3, 3};
  std::int32_t bootstrap = 0;
  PRPATT(r.run, pt, selection, 3, MissingnessCounts{10, 9, 2}, bootstrap);
  const std::vector<std::string> expected = {
      count_line("NUMBER OF CASES USED", "  10"),
      count_line("NUMBER OF CASES WITH POSITIVE WEIGHT", "   9"),
      count_line("NUMBER OF CASES WITH MISSING DATA", "   2"),
      count_line("NUMBER OF MISSING PATTERNS IN THE DATA", "   3"),
      "",
      "  IN THE SUMMARY OF MISSING PATTERNS, M REPRESENTS A MISSING VALUE",
      "",
      std::string(30, ' ') + "VARIABLES",
      " PAT-     #       #      %  ",
      " TERN  MISSING  CASES  CASES  123",
      " ----  -------  -----  -----",
      "    1        0      8  88.89     ",   // 8 of the 9 cases with positive weight
      "    2        1      1  11.11   M ",   // V2 is the second listed
      "    3        1      1  11.11    M"};  // the weight V5 is the last
  const std::vector<std::string> l = r.lines();
  const int at = index_of(l, expected[0]);
  ASSERT_GE(at, 1);
  EXPECT_EQ(l[at - 1], "");
  ASSERT_LE(at + expected.size(), l.size());
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(l[at + k], expected[k]) << k;

  // The interface record: the counts without the blank line between them
  // and the legend, then the same lines as the listing.
  const std::vector<std::string> z = r.interface_lines();
  const int rec = index_of(z, ">MISSINGNESS SUMMARY");
  ASSERT_GE(rec, 0);
  EXPECT_EQ(z[rec + 1], "C132" + std::string(10, ' ') + "-1" + std::string(7, ' ') + "1");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(z[rec + 2 + k], expected[k]) << k;
  for (std::size_t k = 5; k < expected.size(); ++k) EXPECT_EQ(z[rec + 1 + k], expected[k]) << k;
}

TEST(Prpatt, ColumnHeadingsOfManyVariables) {
  struct Case {
    int n;
    std::string tens, units, variables;
  };
  const std::string lead = " PAT-     #       #      %    ";
  std::string units150;
  for (int i = 1; i <= 100; ++i) units150 += std::to_string(i % 10);
  const Case cases[] = {
      {23, lead + "         1         2", " TERN  MISSING  CASES  CASES  12345678901234567890123",
       std::string(30, ' ') + "VARIABLES"},
      {99, "", "", std::string(30, ' ') + "VARIABLES"},
      {100,
       lead + "         1         2         3         4         5         6         7         8         9    "
              "     0",
       " TERN  MISSING  CASES  CASES  " + units150,
       std::string(30, ' ') + "VARIABLES" + std::string(90, ' ') + "1"},
  };
  for (const Case& c : cases) {
    SummaryRun r;
    std::vector<std::int32_t> selection(c.n);
    for (int i = 0; i < c.n; ++i) selection[i] = i + 1;
    const int words = (c.n - 1) / 30 + 1;
    std::vector<std::int32_t> bits(words, (1 << 30) - 1);
    bits[0] = (1 << ((c.n - 1) % 30 + 1)) - 1;
    const std::int32_t ends[] = {4};
    std::int32_t bootstrap = 0;
    PRPATT(r.run, MissingPatterns{bits.data(), words, ends, 1, c.n, 0}, selection.data(), c.n,
           MissingnessCounts{4, 4, 0}, bootstrap);
    const std::vector<std::string> l = r.lines();
    EXPECT_GE(index_of(l, c.variables), 0) << c.n;
    if (!c.tens.empty()) {
      EXPECT_GE(index_of(l, c.tens), 0) << c.n;
    }
    if (!c.units.empty()) {
      EXPECT_GE(index_of(l, c.units), 0) << c.n;
    }
    EXPECT_GE(index_of(l, "    1        0      4 100.00  " + std::string(std::min(c.n, 100), ' ')), 0) << c.n;
  }
}

TEST(Prpatt, PatternsOfMoreThanHundredVariablesTakeTwoLines) {
  // 150 variables; the pattern misses V120, shown from column 31 of the
  // second line. V120 is bit 29 of word 2 (of 5, from the left).
  SummaryRun r;
  std::vector<std::int32_t> selection(150);
  for (int i = 0; i < 150; ++i) selection[i] = i + 1;
  std::vector<std::int32_t> bits(5, (1 << 30) - 1);
  bits[1] -= 1 << 29;
  const std::int32_t ends[] = {2};
  std::int32_t bootstrap = 0;
  PRPATT(r.run, MissingPatterns{bits.data(), 5, ends, 1, 150, 0}, selection.data(), 150,
         MissingnessCounts{2, 2, 2}, bootstrap);
  const std::vector<std::string> l = r.lines();
  const int at = index_of(l, "    1        1      2 100.00  " + std::string(100, ' '));
  ASSERT_GE(at, 0);
  EXPECT_EQ(l[at + 1], std::string(30, ' ') + std::string(19, ' ') + "M" + std::string(30, ' '));
  // The units row continues on a second line with the leading text.
  std::string rest;
  for (int i = 101; i <= 150; ++i) rest += std::to_string(i % 10);
  EXPECT_GE(index_of(l, " TERN  MISSING  CASES  CASES  " + rest), 0);
}

TEST(Prpatt, ThinPatternsUnderTheFirstTransformationTakeTheSecond) {
  SummaryRun r;
  const std::int32_t bits[] = {3}, ends[] = {1}, selection[] = {1, 2};
  std::int32_t bootstrap = -1;
  PRPATT(r.run, MissingPatterns{bits, 1, ends, 1, 2, 0}, selection, 2, MissingnessCounts{1, 1, 0}, bootstrap);
  EXPECT_EQ(bootstrap, 2);
  const std::vector<std::string> l = r.lines();
  const int at = index_of(l, " *** NOTE *** V-KH TRANSFORMATION #2 IS USED, BECAUSE");
  ASSERT_GE(at, 0);
  EXPECT_EQ(l[at + 1], std::string(14, ' ') + "SOME PATTERNS BELOW HAVE TOO FEW CASES.");
}

// Variables the run generates from the case record (the L letter's block
// scores V3, V4 after V1, V2) have no column in the patterns: the lines
// show the record's variables only.
TEST(Prpatt, GeneratedVariablesBeyondTheRecordAreNotShown) {
  SummaryRun r;
  const std::int32_t bits[] = {3, 1};
  const std::int32_t ends[] = {4, 5};
  const std::int32_t selection[] = {1, 2, 3, 4};
  const MissingPatterns pt{bits, 1, ends, 2, 2, 0};
  std::int32_t bootstrap = 0;
  PRPATT(r.run, pt, selection, 4, MissingnessCounts{5, 5, 1}, bootstrap);
  const std::vector<std::string> l = r.lines();
  const int at = index_of(l, " TERN  MISSING  CASES  CASES  12");
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 3, static_cast<int>(l.size()));
  EXPECT_EQ(l[at + 2], "    1        0      4  80.00    ");
  EXPECT_EQ(l[at + 3], "    2        1      1  20.00   M");
}

}  // namespace
}  // namespace zav
