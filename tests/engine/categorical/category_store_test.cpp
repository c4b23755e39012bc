// The category store: GETCAT's codes and recoding, CATNUM, CATHDR's table
// with its marks and messages, the interface records, and CLRCAT's marks.
// Expected values are worked by hand from the small columns below.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "categorical/categorical.h"
#include "engine/report/report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::ReportRun;
using testing::rtrim;

// A case holding this value belongs to no category: GETCAT gets it as its last argument and
// recodes it to 0. CATNUM has no such argument yet must return 0 for it too, so the constant can't
// be changed here alone.
constexpr double kMark = 1.0e30;

// One row of the GETCAT test. The codes are the distinct values cut to integers, in ascending
// order, and each recoded entry is the 1-based place of that case's code among them, or 0 for a
// marked case. Every row needs exactly five values, because the test passes 5 as a literal.
struct Column {
  const char* name;
  std::vector<double> values;
  std::vector<std::int32_t> codes;
  std::vector<double> recoded;
};

// In the fourth row 2.9, -1.5, 2.0, -1.0, 2.1 are cut toward zero to 2, -1, 2, -1, 2. That leaves
// the codes -1 and 2, so the cases become 2, 1, 2, 1, 2.
const Column kColumns[] = {
    {"codes 2, 5, 9 become 1, 2, 3", {9, 2, 5, 9, 5}, {2, 5, 9}, {3, 1, 2, 3, 2}},
    {"codes 1, 2, 3 stay", {3, 1, 2, 2, 1}, {1, 2, 3}, {3, 1, 2, 2, 1}},
    {"codes 0, 1 become 1, 2", {0, 1, 1, 0, 0}, {0, 1}, {1, 2, 2, 1, 1}},
    {"2.9 is code 2 and -1.5 code -1", {2.9, -1.5, 2.0, -1.0, 2.1}, {-1, 2}, {2, 1, 2, 1, 2}},
    {"a marked value becomes 0 under codes 1..c", {1, 2, kMark, 2, 1}, {1, 2}, {1, 2, 0, 2, 1}},
    {"a marked value becomes 0 otherwise", {4, 7, kMark, 7, 4}, {4, 7}, {1, 2, 0, 2, 1}},
    {"an empty column has no category", {kMark, kMark, kMark, kMark, kMark}, {}, {0, 0, 0, 0, 0}},
};

TEST(CategoryStore, GetcatCollectsAndRecodes) {
  for (const Column& c : kColumns) {
    SCOPED_TRACE(c.name);
    zav::Run run;
    run.BWVARS.CategoricalList[0] = 1;
    // The element at kMaxListVariables holds how many variables are listed; the variable numbers
    // themselves, counted from 1, start at element 0.
    run.BWVARS.CategoricalList[kMaxListVariables] = 1;
    std::vector<double> x = c.values;
    // The -99 here and the -1 in ncat can't be right answers, so an output that GETCAT leaves
    // unwritten fails the checks, even for the empty column, where 0 is expected.
    std::vector<std::int32_t> icat(x.size(), -99);
    std::int32_t ncat = -1;
    GETCAT(run, icat.data(), x.data(), 5, 5, &ncat, 1, kMark);
    ASSERT_EQ(ncat, static_cast<std::int32_t>(c.codes.size()));
    for (std::size_t k = 0; k < c.codes.size(); ++k) EXPECT_EQ(icat[k], c.codes[k]);
    // GETCAT recodes x in place, which is why the test works on a copy of the constant row.
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i], c.recoded[i]) << "case " << i + 1;
    EXPECT_EQ(run.NERR, 0);
  }
}

TEST(CategoryStore, CatnumPlacesAValueAmongTheCodes) {
  const std::int32_t codes[3] = {2, 5, 9};
  EXPECT_EQ(CATNUM(2, codes, 3), 1);
  EXPECT_EQ(CATNUM(4, codes, 3), 2);  // between codes: the next one up
  EXPECT_EQ(CATNUM(9, codes, 3), 3);
  // A value above the last code falls into the last category rather than past it.
  EXPECT_EQ(CATNUM(12, codes, 3), 3);
  EXPECT_EQ(CATNUM(kMark, codes, 3), 0);
  // With a count of 1 only the code 2 is looked at, so 7 lies above it and gives 1.
  EXPECT_EQ(CATNUM(7, codes, 1), 1);
}

// Codes beyond a 4-byte integer are reported, not truncated.
TEST(CategoryStore, CodesOutsideTheIntegerRangeAreErrors) {
  // The values lie on both sides of the 4-byte range. 9.9e29 is just under the mark of 1.0e30, so
  // it must be reported as a bad code and not be taken for a marked case.
  for (double code : {5.0e9, 9.9e29, -3.0e9}) {
    SCOPED_TRACE(code);
    ReportRun r;
    // The single column stands for variable 2, so the message must name the listed variable number
    // and not the column's position.
    r.run.BWVARS.CategoricalList[0] = 2;
    r.run.BWVARS.CategoricalList[kMaxListVariables] = 1;
    std::vector<double> x = {1, code, 2};
    std::vector<std::int32_t> icat(3);
    std::int32_t ncat = 0;
    GETCAT(r.run, icat.data(), x.data(), 3, 3, &ncat, 1, kMark);
    EXPECT_EQ(r.run.NERR, 1);
    // The rejected code adds no category: only 1 and 2 are counted, and the case itself becomes 0
    // like a marked one.
    EXPECT_EQ(ncat, 2);
    EXPECT_EQ(x[1], 0.0);
    const std::vector<std::string> out = r.listing();
    bool found = false;
    for (const std::string& l : out)
      found =
          found ||
          l.rfind(" *** ERROR *** CATEGORICAL VARIABLE V  2 HAS A CODE OUTSIDE THE INTEGER RANGE:", 0) == 0;
    EXPECT_TRUE(found);
  }
}

// cat01's marginals (100 cases): V1 0 (40), 1 (60); V2 2 (3), 5 (47),
// 9 (50); V3 1 (30), 2 (40), 3 (30).
struct Cat01 : ReportRun {
  // The columns stand one after another: case i of variable k, both from 0, is at 100 * k + i.
  std::vector<double> x;
  std::vector<std::int32_t> icat, ncat, pos{1, 2, 3};
  // Each name takes eight characters, padded with blanks.
  std::string labels = "ITEM1   ITEM2   ITEM3   ";
  // The counts must add up to 100. A larger sum would write into the third column, which starts at
  // 200, and a smaller one would leave zeros that GETCAT would collect as a further code.
  Cat01(const std::vector<int>& v2_counts = {3, 47, 50}) {
    Run& b = run;
    for (int k = 0; k < 3; ++k) b.BWVARS.CategoricalList[k] = k + 1;
    b.BWVARS.CategoricalList[kMaxListVariables] = 3;
    b.BWVARS.NV = 3;
    x.assign(300, 0);
    for (int i = 0; i < 100; ++i) {
      x[static_cast<std::size_t>(i)] = i < 40 ? 0 : 1;
      x[static_cast<std::size_t>(200 + i)] = i < 30 ? 1 : i < 70 ? 2 : 3;
    }
    const int codes[3] = {2, 5, 9};
    int i = 0;
    for (int c = 0; c < 3; ++c)
      for (int n = 0; n < v2_counts[static_cast<std::size_t>(c)]; ++n)
        x[static_cast<std::size_t>(100 + i++)] = codes[c];
    icat.assign(300, 0);
    ncat.assign(3, 0);
    // GETCAT has to run before CATHDR, which takes the category counts, the codes and the recoded
    // columns that it fills in.
    GETCAT(run, icat.data(), x.data(), 100, 100, ncat.data(), 3, kMark);
    // Opened before CATHDR so that the records it writes can be read back through
    // interface_lines().
    open_interface();
    CATHDR(run, ncat.data(), 0, 100, icat.data(), 100, x.data(), labels.data(), pos.data());
  }
};

TEST(CategoryStore, CathdrPrintsTheTable) {
  Cat01 c;
  std::vector<std::string> out = c.listing();
  for (std::string& l : out) l = rtrim(l);
  const char* expected[] = {
      "   YOUR MODEL HAS SPECIFIED CATEGORICAL VARIABLES",
      "        NUMBER OF DISCRETE   VARIABLES ARE    3",
      "  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT",
      "    1   ITEM1       2           0          40    40.000",
      "    2   ITEM2       3           2           3     3.000 *",
      "                                5          47    47.000",
      "                                9          50    50.000",
      "    3   ITEM3       3           1          30    30.000",
  };
  int at = 0;
  for (const char* e : expected) {
    // Each search starts at the previous hit, so the lines must appear in this order and not
    // merely be present.
    at = find_line(out, e, at);
    EXPECT_GE(at, 0) << e;
    // After a miss the search starts again from the top, so that one missing line doesn't make the
    // later ones fail with it.
    if (at < 0) at = 0;
  }
  const int warning = find_line(out, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE");
  EXPECT_GT(warning, find_line(out, "                                3          30    30.000"));
  // Searching on from the line after the first warning shows that it is printed once.
  EXPECT_EQ(find_line(out, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE", warning + 1), -1);
  EXPECT_EQ(c.run.NERR, 0);

  const std::vector<std::string> zvi = c.interface_lines();
  const int d = find_line(zvi, ">DISCRETE VARIABLES");
  ASSERT_GE(d, 0);
  EXPECT_EQ(rtrim(zvi[static_cast<std::size_t>(d + 1)]), "I              1       3");
  EXPECT_EQ(rtrim(zvi[static_cast<std::size_t>(d + 2)]), "       1       2       3");
  const int n = find_line(zvi, ">NUMBER OF CATEGORIES");
  ASSERT_GE(n, 0);
  EXPECT_EQ(rtrim(zvi[static_cast<std::size_t>(n + 1)]), "I              1       3");
  EXPECT_EQ(rtrim(zvi[static_cast<std::size_t>(n + 2)]), "       2       3       3");
}

// 4% is not marked; 3.99% would be, but 100 cases cannot give it: with
// 4 of 100 no mark and no warning.
TEST(CategoryStore, FourPercentIsNotMarked) {
  Cat01 c({4, 46, 50});
  const std::vector<std::string> out = c.listing();
  // The listing is not trimmed here, because the expected text ends in the two blanks that stand
  // where a marked row has its asterisk.
  EXPECT_GE(find_line(out, "    2   ITEM2       3           2           4     4.000  "), 0);
  EXPECT_EQ(find_line(out, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE"), -1);
}

TEST(CategoryStore, JustBelowFourPercentIsMarked) {
  ReportRun r;
  r.run.BWVARS.CategoricalList[0] = 1;
  r.run.BWVARS.CategoricalList[kMaxListVariables] = 1;
  // 399 of 10000 cases in category 1: 3.990%.
  std::vector<double> x(10000, 2.0);
  // The other 9601 cases keep the value 2, so category 1 has 399 / 10000 = 3.990%, one case short
  // of the limit.
  std::fill(x.begin(), x.begin() + 399, 1.0);
  std::vector<std::int32_t> icat(10000), pos{1};
  std::int32_t ncat = 0;
  GETCAT(r.run, icat.data(), x.data(), 10000, 10000, &ncat, 1, kMark);
  CATHDR(r.run, &ncat, 0, 10000, icat.data(), 10000, x.data(), "ITEM1   ", pos.data());
  const std::vector<std::string> out = r.listing();
  EXPECT_GE(find_line(out, "    1   ITEM1       2           1         399     3.990 *"), 0);
  EXPECT_GE(find_line(out, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE"), 0);
}

TEST(CategoryStore, BinaryListWithThreeCategoriesIsAnError) {
  ReportRun r;
  r.run.SPECIFICATIONS.BinaryList = true;
  r.run.BWVARS.CategoricalList[0] = 1;
  r.run.BWVARS.CategoricalList[kMaxListVariables] = 1;
  std::vector<double> x = {1, 2, 3, 1};
  std::vector<std::int32_t> icat(4), pos{1};
  std::int32_t ncat = 0;
  GETCAT(r.run, icat.data(), x.data(), 4, 4, &ncat, 1, kMark);
  CATHDR(r.run, &ncat, 0, 4, icat.data(), 4, x.data(), "ITEM1   ", pos.data());
  std::vector<std::string> out = r.listing();
  for (std::string& l : out) l = rtrim(l);
  const int e = find_line(out, " *** ERROR *** A BINARY CATEGORICAL VARIABLE (ABOVE)");
  // A line that isn't found gives -1, which can't be greater than the other result, so the index e
  // + 1 below is used only after a real hit.
  ASSERT_GT(e, find_line(out, "  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT"));
  EXPECT_EQ(out[static_cast<std::size_t>(e + 1)], std::string(15, ' ') + "HAS MORE THAN TWO GROUPS.");
  EXPECT_EQ(r.run.NERR, 1);
}

// An empty column prints only its blank line.
TEST(CategoryStore, EmptyColumnHasNoRow) {
  ReportRun r;
  r.run.BWVARS.CategoricalList[0] = 4;
  r.run.BWVARS.CategoricalList[kMaxListVariables] = 1;
  std::vector<double> x(3, kMark);
  std::vector<std::int32_t> icat(3), pos{1};
  // Starts at 7 so that the expected 0 must come from GETCAT.
  std::int32_t ncat = 7;
  GETCAT(r.run, icat.data(), x.data(), 3, 3, &ncat, 1, kMark);
  EXPECT_EQ(ncat, 0);
  CATHDR(r.run, &ncat, 0, 3, icat.data(), 3, x.data(), "ITEM4   ", pos.data());
  std::vector<std::string> out = r.listing();
  const int h = find_line(out, "  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT");
  ASSERT_GE(h, 0);
  // Covers everything after the heading, so a warning or error message would fail here as well as
  // a table row.
  for (std::size_t k = static_cast<std::size_t>(h + 1); k < out.size(); ++k) EXPECT_EQ(rtrim(out[k]), "");
}

// Group 2's dependent V's V5, V3, V4 (equation order) after group 1's six
// variables: the categorical V3 and V5 are marked where they stand.
TEST(CategoryStore, ClrcatMarksTheGroupsListedVariables) {
  ReportRun r;
  zav::Run& run = r.run;
  // Group 1's three counts, 2 + 2 + 2, make up the six entries that come before group 2's part,
  // which therefore starts at index 6.
  run.GroupCounts[0][0] = 2;
  run.GroupCounts[0][4] = 2;
  run.GroupAuxCounts[0] = 2;
  run.GroupCounts[1][0] = 3;
  run.BWVARS.CategoricalList[0] = 3;
  run.BWVARS.CategoricalList[1] = 5;
  run.BWVARS.CategoricalList[kMaxListVariables] = 2;
  std::int32_t lists[] = {1, 2, 1, 2, 7, 8, 5, 3, 4};
  CLRCAT(run, 2, lists);
  // A mark is a changed sign. Entries keep their places, so 5, 3, 4 becomes -5, -3, 4 although the
  // categorical list has 3 before 5.
  const std::int32_t expected[] = {1, 2, 1, 2, 7, 8, -5, -3, 4};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(lists[k], expected[k]) << k;
  EXPECT_EQ(run.NERR, 0);

  // Variable 6 is not among group 2's entries, which must give the program error. This call gets
  // the list as the first one left it, with -5 and -3 already marked.
  run.BWVARS.CategoricalList[1] = 6;
  CLRCAT(run, 2, lists);
  EXPECT_EQ(run.NERR, 1);
  EXPECT_GE(find_line(r.listing(), " *** PROGRAM ERROR IN STORING CATEGORICAL VARIABLES."), 0);
}

TEST(CategoryStore, TotalsFollowTheCategories) {
  zav::Run run;
  run.BWVARS.CategoricalList[kMaxListVariables] = 3;
  run.BWVARS.NV = 5;
  run.Categories[0] = 2;
  // The largest count is in the middle, so taking the first or the last one for CMAX would fail.
  run.Categories[1] = 4;
  run.Categories[2] = 3;
  category_totals(run);
  EXPECT_EQ(run.CMAX, 4);
  // Each variable adds one less than its categories: 1 + 3 + 2 = 6.
  EXPECT_EQ(run.ThresholdTotal, 6);
  // The 6 is the threshold total, and 2 * 3 combines the 5 - 3 = 2 remaining variables with the
  // three categorical ones, for 15 in all.
  EXPECT_EQ(run.CategoricalParameterCount, 3 + 6 + 2 * 3);
}

}  // namespace
}  // namespace zav
