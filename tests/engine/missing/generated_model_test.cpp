// The pieces of the generated multilevel model file that are plain text
// rules: the between group's /SAVE file name, the matrix rows and the
// statement lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "missing/missing.h"

namespace zav {
namespace {

struct NameCase {
  std::string within, between;
};

class BetweenFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(BetweenFileName, StepsTheCharacterBeforeTheExtension) {
  EXPECT_EQ(between_file_name(GetParam().within), GetParam().between);
}

INSTANTIATE_TEST_SUITE_P(Names, BetweenFileName,
                         ::testing::Values(NameCase{"RES1.DAT", "RES2.DAT"},
                                           // The folder's "." is not the file's.
                                           NameCase{"../sv.1/res1.dat", "../sv.1/res2.dat"},
                                           // No ".": the last character.
                                           NameCase{"RES", "RET"}, NameCase{"out/RES", "out/RET"},
                                           // Digits and letters wrap.
                                           NameCase{"r9.d", "r0.d"}, NameCase{"Z.x", "A.x"},
                                           NameCase{"az.x", "aa.x"},
                                           // After another character "2" goes in.
                                           NameCase{"a_.d", "a_2.d"},
                                           // The last "." counts.
                                           NameCase{"a.b.c", "a.c.c"}));

struct RowCase {
  const char* name;
  std::vector<double> values;
  std::vector<bool> written;
  std::vector<std::string> lines;
};

class MatrixRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(MatrixRow, KeepsSixSignificantDigits) {
  const RowCase& c = GetParam();
  EXPECT_EQ(matrix_row_lines(c.values, c.written), c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MatrixRow,
    ::testing::Values(
        // 8 characters, 6 - d decimals (d counts the sign), 10-column fields
        // from column 2.
        RowCase{"fixed", {3.16228, -12.5, 0.5}, {true, true, true}, {" 3.16228   -12.500    .50000"}},
        // A variable the model does not use: "0." off and "1." on the diagonal.
        RowCase{"unused", {0.0, 1.0}, {false, false}, {"    0.        1."}},
        RowCase{
            "nine fields",
            {1, 2, 3, 4, 5, 6, 7, 8, 9},
            std::vector<bool>(9, true),
            {" 1.00000   2.00000   3.00000   4.00000   5.00000   6.00000   7.00000   8.00000", " 9.00000"}},
        // 1.2345678E-05 keeps no digit in 8 characters: 13-column fields.
        RowCase{"small", {1.2345678e-5, 2.0}, {true, true}, {"   1.23457E-05  2.00000E+00"}},
        // .123456 keeps 5 digits only.
        RowCase{"five digits", {0.123456}, {true}, {"   1.23456E-01"}},
        RowCase{"seven fields",
                {1e-6, 1, 1, 1, 1, 1, 1},
                std::vector<bool>(7, true),
                {"   1.00000E-06  1.00000E+00  1.00000E+00  1.00000E+00  1.00000E+00  1.00000E+00",
                 "   1.00000E+00"}}),
    [](const ::testing::TestParamInfo<RowCase>& i) {
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(StatementLines, ContinueAfterSeventyFiveCharacters) {
  std::string s = "V1=";
  for (int k = 1; k <= 20; ++k) s += "*F" + std::to_string(k) + "+";
  s += "E1;";
  const std::vector<std::string> lines = statement_lines(s);
  std::string joined;
  for (const std::string& l : lines) {
    ASSERT_EQ(l[0], ' ');
    EXPECT_LE(l.size(), 76u);
    joined += l.substr(1);
  }
  EXPECT_EQ(joined, s);
  EXPECT_EQ(lines.size(), (s.size() + 74) / 75);
}

TEST(FactorCovariances, FreeTheBetweenCopiesOnlyWhenThereAreTwo) {
  EXPECT_EQ(GENCOV(5, 8), std::vector<std::string>{" F5- F8= *;"});
  EXPECT_TRUE(GENCOV(4, 4).empty());
}

}  // namespace
}  // namespace zav
