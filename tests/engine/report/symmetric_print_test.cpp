// Printers of packed symmetric matrices.
#include "report/symmetric_print.h"

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace zav {
namespace {

using testing::ReportRun;

// Labels are fixed 8-character fields run together with no separator, so label k (from 1) starts
// at offset (k - 1) * 8. The resize pads a short name with blanks; without it every later label
// would shift.
std::string labels_of(int n, const char* stem = "V") {
  std::string s;
  for (int k = 1; k <= n; ++k) {
    std::string l = stem + std::to_string(k);
    l.resize(8, ' ');
    s += l;
  }
  return s;
}

// Lower triangle stored by rows: element (i, j) with j <= i, both from 1, sits at i * (i - 1) / 2
// + j - 1, so (3, 2) is at index 4. Diagonal and off-diagonal values differ so that a misplaced
// element shows in the output.
std::vector<double> packed_identity_plus(int n) {
  std::vector<double> a(n * (n + 1) / 2);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a[i * (i - 1) / 2 + j - 1] = i == j ? 1.0 : 0.5;
  return a;
}

TEST(SymmetricPrint, EmptyMatrixPrintsNothing) {
  ReportRun r;
  std::int32_t codes[1] = {1}, perm[1] = {1};
  // With order 0 not even the blank lines and heading of a block may appear, and the matrix
  // pointers may be null.
  PRISYM(r.run, nullptr, "", nullptr, codes, perm, 0, 0);
  PNTSYM(r.run, nullptr, 0);
  EXPECT_TRUE(r.listing().empty());
}

TEST(SymmetricPrint, SevenColumnsTakeTwoBlocksAtEightyColumns) {
  ReportRun r;
  const int n = 7;
  auto a = packed_identity_plus(n);
  std::vector<std::int32_t> codes = {1, 2, 3, 4, 5, 6, 7}, perm(7);
  r.run.BWVARS.NDV = 7;
  const std::string labels = labels_of(n);
  // Mode 0 prints the matrix in the order given, so the codes are supplied here and one array
  // serves as source and result.
  PRISYM(r.run, a.data(), labels.data(), a.data(), codes.data(), perm.data(), 0, n);
  const auto lines = r.listing();
  // Block 1: 2 empty lines, the label line, rows 1-7; block 2: 2 empty, labels, row 7.
  ASSERT_EQ(lines.size(), 3u + 7u + 3u + 1u);
  // A row starts with 13 characters (3 blanks, the 8-character label, 2 blanks) but the heading
  // with 14. Each column is 11 wide: 3 decimals plus 8.
  std::string head = std::string(14, ' ');
  for (int j = 1; j <= 6; ++j) head += "   " + labels.substr((j - 1) * 8, 8);
  EXPECT_EQ(lines[2], head);
  EXPECT_EQ(lines[4], "   V2        " + std::string("      0.500      1.000"));
  EXPECT_EQ(lines[9].size(), 13u + 6u * 11u);  // row 7 shows six values
  EXPECT_EQ(lines[12], std::string(14, ' ') + "   V7      ");
  EXPECT_EQ(lines[13], "   V7        " + std::string("      1.000"));
}

TEST(SymmetricPrint, ColumnsPerBlockFollowDigitsLineSizeAndLabels) {
  struct Case {
    int digits, jprout;
    bool user_labels;
    int columns;
  };
  // The first block holds as many columns of digits + 8 as fit after the lead. At JPROUT 1, 14 + 6
  // * 11 = 80 just fits; 7 digits give 14 + 4 * 15 = 74, and a fifth column would need 89. User
  // labels widen the lead to 18, so 18 + 5 * 11 = 73 and a sixth would need 84.
  const Case cases[] = {
      {3, 1, false, 6}, {7, 1, false, 4}, {7, 0, false, 7}, {3, 1, true, 5}, {3, 0, false, 10}};
  for (const Case& c : cases) {
    ReportRun r;
    r.run.PRTINF.JDIGIT = c.digits;
    r.run.PRTINF.JPROUT = c.jprout;
    r.run.LabelsDiffer = c.user_labels;
    // More variables than the largest expected column count, 10, so the first block is full in
    // every case and its heading length measures the capacity.
    const int n = 12;
    auto a = packed_identity_plus(n);
    std::vector<std::int32_t> codes(n), perm(n);
    for (int k = 0; k < n; ++k) codes[k] = k + 1;
    r.run.BWVARS.NDV = n;
    const std::string labels = labels_of(n, "X");
    PRISYM(r.run, a.data(), labels.data(), a.data(), codes.data(), perm.data(), 0, n);
    const auto lines = r.listing();
    const std::string& head = lines[2];
    const int w = c.digits + 8;
    const std::size_t lead = c.user_labels ? 18 : 14;
    EXPECT_EQ(head.size(), lead + static_cast<std::size_t>(c.columns) * (c.digits + 8))
        << c.digits << c.jprout;
    if (c.user_labels) {
      // User labels add a second heading line with the V names, which moves the first matrix row
      // from lines[3] to lines[4]. Each name takes digits + 4 blanks and 4 characters, the same
      // width as a value.
      EXPECT_EQ(lines[3].substr(0, 17 + c.digits + 4 + 4), std::string(17 + c.digits + 4, ' ') + "V1  ");
      EXPECT_EQ(lines[4].substr(0, 17), "   X1       V1   ");
    }
    (void)w;
  }
}

TEST(SymmetricPrint, DigitsSevenPutElevenBlanksBeforeEachName) {
  ReportRun r;
  r.run.PRTINF.JDIGIT = 7;
  r.run.LabelsDiffer = true;
  auto a = packed_identity_plus(2);
  std::vector<std::int32_t> codes = {1, 2}, perm(2);
  r.run.BWVARS.NDV = 2;
  const std::string labels = labels_of(2, "X");
  PRISYM(r.run, a.data(), labels.data(), a.data(), codes.data(), perm.data(), 0, 2);
  EXPECT_EQ(r.listing()[3],
            std::string(17, ' ') + std::string(11, ' ') + "V1  " + std::string(11, ' ') + "V2  ");
}

TEST(SymmetricPrint, ReorderingPutsVariablesInAscendingOrder) {
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 3;
  b.NIV = 1;
  b.IVLIST[0] = 1;
  const double source[3] = {4.0, 2.0, 9.0};  // (V3,V3), (V1,V3), (V1,V1) in model order
  double result[3] = {};
  // Left unset because mode 1 fills both from the variable lists.
  std::int32_t codes[2], perm[2];
  const std::string labels = "V1      V3      ";
  PRISYM(r.run, source, labels.data(), result, codes, perm, 1, 2);
  EXPECT_EQ(result[0], 9.0);
  EXPECT_EQ(result[1], 2.0);  // printed (2, 1) is source (1, 2)
  EXPECT_EQ(result[2], 4.0);
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[1], 3);
  // perm gives, for each printed position, the source position counted from 1: printed (1, 1) is
  // source (2, 2), which is 9.
  EXPECT_EQ(perm[0], 2);
  EXPECT_EQ(perm[1], 1);
  const auto lines = r.listing();
  EXPECT_EQ(lines[3], "   V1        " + std::string("      9.000"));
}

TEST(SymmetricPrint, ModeBelowMinusOneReordersSilentlyAndAddsFactors) {
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 2;
  b.NIV = 1;
  b.IVLIST[0] = 1;
  b.NIF = 1;
  b.IFLIST[0] = 1;
  const double source[6] = {1, 2, 3, 4, 5, 6};  // order V2, V1, F1
  double result[6] = {};
  std::int32_t codes[3], perm[3];
  PRISYM(r.run, source, "", result, codes, perm, -2, 3);
  EXPECT_TRUE(r.listing().empty());
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[1], 2);
  // The factor stays behind both variables although its returned code equals that of V1, so codes
  // alone don't tell the two kinds apart.
  EXPECT_EQ(codes[2], 1);  // F1, offset removed
  EXPECT_EQ(perm[0], 2);
  EXPECT_EQ(perm[1], 1);
  EXPECT_EQ(perm[2], 3);
  EXPECT_EQ(result[0], 3.0);  // (V1, V1)
  EXPECT_EQ(result[1], 2.0);
  EXPECT_EQ(result[2], 1.0);
  EXPECT_EQ(result[3], 5.0);  // (F1, V1)
}

TEST(SymmetricPrint, TooWideValueFillsTheField) {
  ReportRun r;
  const double a[1] = {-1234567.125};  // 12 characters with three decimals
  std::int32_t codes[1] = {1}, perm[1];
  r.run.BWVARS.NDV = 1;
  PRISYM(r.run, a, "V1      ", const_cast<double*>(a), codes, perm, 0, 1);
  EXPECT_EQ(r.listing()[3], "   V1        " + std::string(11, '*'));
  ReportRun r2;
  const double b[1] = {-123456.125};  // 11 characters still print
  r2.run.BWVARS.NDV = 1;
  PRISYM(r2.run, b, "V1      ", const_cast<double*>(b), codes, perm, 0, 1);
  EXPECT_EQ(r2.listing()[3], "   V1        " + std::string("-123456.125"));
}

TEST(SymmetricPrint, WholeNumbersWithoutDecimals) {
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 2;
  b.DVLIST[0] = 1;
  b.DVLIST[1] = 2;
  const std::int32_t source[3] = {300, 290, 301};
  double result[3];
  std::int32_t codes[2], perm[2];
  // The lists are already ascending, so mode 1 keeps the order, while the integers are still
  // converted into the double result.
  PRSYMI(r.run, source, "V1      V2      ", result, codes, perm, 1, 2);
  const auto lines = r.listing();
  EXPECT_EQ(lines[2], std::string(14, ' ') + "   V1      " + "   V2      ");
  EXPECT_EQ(lines[4], "   V2        " + std::string("       290.       301."));
  EXPECT_EQ(result[2], 301.0);
}

TEST(SymmetricPrint, UnlabelledDumpWrapsAfterTenValues) {
  ReportRun r;
  auto a = packed_identity_plus(12);
  PNTSYM(r.run, a.data(), 12);
  const auto lines = r.listing();
  // Rows 1 to 10 take one line each, rows 11 and 12 two each, with no headings or blank lines
  // between.
  ASSERT_EQ(lines.size(), 10u + 2u * 2u);
  EXPECT_EQ(lines[0], "    1.0000");
  EXPECT_EQ(lines[10].size(), 1u + 10u * 9u);
  EXPECT_EQ(lines[11], "    1.0000");
  EXPECT_EQ(lines[13], "    0.5000   1.0000");
}

TEST(SymmetricPrint, PermutedPrintReusesItsOrderForTheSecondMatrix) {
  ReportRun r;
  BWVarsRecord& b = r.run.BWVARS;
  b.NDV = 2;
  const double model[3] = {1.0, 0.2, 2.0};
  std::vector<double> m(model, model + 3);
  std::int32_t order[2] = {2, 1}, codes[2], perm[3];
  PRMUSYM(r.run, "FIRST   SECOND  ", m.data(), order, codes, perm, 2);
  EXPECT_EQ(m[0], 2.0);
  EXPECT_EQ(m[2], 1.0);
  // A negative first entry tells the call that the matrix is already in printed order. The call
  // restores the sign. Swapping two variables twice would undo itself, so a repeated permutation
  // would bring m[0] back to 1.
  order[0] = -order[0];
  PRMUSYM(r.run, "FIRST   SECOND  ", m.data(), order, codes, perm, 2);
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(m[0], 2.0);  // not permuted again
  const auto lines = r.listing();
  EXPECT_EQ(lines[3], "   SECOND    " + std::string("      2.000"));
}

}  // namespace
}  // namespace zav
