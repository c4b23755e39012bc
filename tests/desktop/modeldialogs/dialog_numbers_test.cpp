// How the model dialogs read and show numbers, and the grids' cell texts:
// cases worked by hand from atoi's and atof's rules and the field widths.
#include "modeldialogs/dialog_numbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Both bounds are inclusive: 32767 passes with a top of 32767, and -32769 is refused rather than
// clamped. Text without leading digits reads as 0, so an empty result means out of range, not
// unreadable. The twenty-digit case exceeds even 64 bits, so the reader must notice overflow
// before it narrows the number.
TEST(DialogNumbers, WholeNumbersAreReadWholeAndRangeChecked) {
  struct Case {
    const char* text;
    std::int32_t lo, hi;
    std::optional<std::int32_t> want;
  } cases[] = {
      {"1000", -32768, 32767, 1000},  // four digits, not three
      {"  42abc", -32768, 32767, 42},
      {"abc", -32768, 32767, 0},
      {"-7", -32768, 32767, -7},
      {"40000", -32768, 32767, std::nullopt},
      {"32767", -32768, 32767, 32767},
      {"-32769", -32768, 32767, std::nullopt},
      {"99999999999999999999", INT32_MIN, INT32_MAX, std::nullopt},
      {"2147483647", INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_whole_number(QString::fromLatin1(c.text), c.lo, c.hi), c.want) << c.text;
}

TEST(DialogNumbers, RealsReadAsAtofAndShownShortest) {
  EXPECT_EQ(read_real_number(QStringLiteral(" 0.5x")), 0.5);
  EXPECT_EQ(read_real_number(QStringLiteral("x")), 0.0);
  EXPECT_EQ(read_real_number(QStringLiteral("-1e-7")), -1e-7);
  EXPECT_EQ(shortest_real_text(0.0001), QStringLiteral("0.0001"));
  EXPECT_EQ(shortest_real_text(1e-7), QStringLiteral("1e-07"));
  EXPECT_EQ(shortest_real_text(0.000001), QStringLiteral("1e-06"));
  // This sum differs from 0.3 in its last bits, so the shortest text that reads back to the same
  // double needs 17 digits.
  EXPECT_EQ(shortest_real_text(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
  for (double v : {0.0001, 1e-7, 0.1 + 0.2, 123.456}) EXPECT_EQ(read_real_number(shortest_real_text(v)), v);
}

// State 0 is a free cell (star), 1 a fixed one and 2 an empty one; -999.0 stands for "no value".
// In the constant column "0" counts as empty, while "0.0" is a fixed zero.
TEST(DialogNumbers, GridCellTexts) {
  struct Case {
    const char* text;
    bool constantColumn;
    int state;
    double value;
    bool reserved;
  } cases[] = {
      {"", false, 2, -999.0, false},     {"1", false, 1, 1.0, false},        {"0", true, 2, 0.0, false},
      {"0", false, 1, 0.0, false},       {"0.0", true, 1, 0.0, false},       {"*", false, 0, -999.0, false},
      {"2.5*", false, 0, 2.5, false},    {"0.8", false, 1, 0.8, false},      {"-999", false, 1, -999.0, true},
      {"-999*", false, 0, -999.0, true}, {"-999.0", false, 1, -999.0, true},
  };
  for (const Case& c : cases) {
    const GridCellReading r = read_grid_cell(QString::fromLatin1(c.text), c.constantColumn);
    EXPECT_EQ(r.state, c.state) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.reserved, c.reserved) << c.text;
  }
  EXPECT_EQ(grid_cell_text(0, -999.0), QStringLiteral("*"));
  // Two decimals in a width of five put a blank before 0.50; a fixed 1 is written bare.
  EXPECT_EQ(grid_cell_text(0, 0.5), QStringLiteral(" 0.50*"));
  EXPECT_EQ(grid_cell_text(1, 1.0), QStringLiteral("1"));
  EXPECT_EQ(grid_cell_text(1, -999.0), QStringLiteral("1"));  // fixed without a value
  EXPECT_EQ(grid_cell_text(1, 2.5), QStringLiteral(" 2.50"));
  EXPECT_EQ(grid_cell_text(2, 0.0), QString());
}

}  // namespace
