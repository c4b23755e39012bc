// Cells as the grid shows, edits and stores them: 4-decimal display, the
// shortest exact edit text, refused texts, the empty cell, string widths --
// the same under a decimal-comma locale.
#include <cmath>

#include "datasheet/cell_number_text.h"
#include "decimal_comma_locale.h"
#include "sheet_test_support.h"

using namespace zav_fixture;

// Keeps the checks in one method, so that both tests run exactly the same ones and differ only in
// the locale.
class CellsTest : public SheetTest {
 protected:
  // Each call writes a new file with its own number and opens that, so no edit of an earlier sheet
  // can show in it.
  std::unique_ptr<CZAVGridDoc> sheet() {
    Sheet s = f3_sheet();
    s.variables[0].numbers = {3.14159265, 0.30000000000000004, 1.0e35};
    s.variables[1].numbers = {-1.0e35, 2.0e40, 1.5e-07};
    bool ok = false;
    auto doc = open(write_sheet("cells" + std::to_string(++made_) + ".zvd", s), &ok);
    EXPECT_TRUE(ok);
    return doc;
  }

  void check_cells() {
    auto doc = sheet();
    struct Shown {
      int r, c;
      const char* display;
      const char* edit;
    };
    // Rows and columns count from 1. The display rounds, so 1.5e-07 shows as 0.0000, but the edit
    // text keeps the full value; only an empty cell shows no text.
    const Shown shown[] = {
        {1, 1, "3.1416", "3.14159265"},
        {2, 1, "0.3000", "0.30000000000000004"},
        {3, 1, "", ""},
        {1, 2, "", ""},
        {2, 2, "", ""},
        {3, 2, "0.0000", "1.5e-07"},
        {1, 3, "abc", "abc"},
        {3, 3, "ABCDEFGH", "ABCDEFGH"},
    };
    for (const Shown& s : shown) {
      EXPECT_EQ(doc->CellDisplayText(s.r, s.c).toStdString(), s.display) << s.r << "," << s.c;
      EXPECT_EQ(doc->CellEditText(s.r, s.c).toStdString(), s.edit) << s.r << "," << s.c;
    }
    const std::vector<double> v1 = doc->ReadNumericColumn(1);
    EXPECT_EQ(v1[1], 0.30000000000000004);
    const std::vector<double> v2 = doc->ReadNumericColumn(2);
    EXPECT_EQ(v2[0], 1.0e35);
    // 2.0e40 was written, but reading gives 1.0e35, the one value used for an empty cell.
    EXPECT_EQ(v2[1], 1.0e35);

    struct Typed {
      const char* text;
      bool accepted;
      double stored;
    };
    // Blanks around a number are accepted, blanks inside are not, and empty text stores the empty
    // cell. For refused texts the last field is not used.
    const Typed typed[] = {
        {"2.5", true, 2.5},    {"", true, 1.0e35}, {" 12 ", true, 12.0}, {"-0.125", true, -0.125},
        {"1e-3", true, 0.001}, {"+4", true, 4.0},  {"abc", false, 0},    {"12xy", false, 0},
        {"2,5", false, 0},     {"1 2", false, 0},  {".", false, 0},      {"-", false, 0},
        {"inf", false, 0},
    };
    for (const Typed& t : typed) {
      // A fresh sheet for each text, since the modified flag of an accepted one would hide a wrong
      // result for the next.
      auto fresh = sheet();
      const bool ok = fresh->StoreCellText(1, 1, QString::fromLatin1(t.text));
      EXPECT_EQ(ok, t.accepted) << t.text;
      EXPECT_EQ(fresh->IsModified(), t.accepted) << t.text;
      EXPECT_EQ(fresh->ReadNumericColumn(1)[0], t.accepted ? t.stored : 3.14159265) << t.text;
    }
    // Text longer than the column is accepted and cut to its eight characters.
    ASSERT_TRUE(doc->StoreCellText(2, 3, QStringLiteral("ABCDEFGHIJKL")));
    EXPECT_EQ(doc->GetColumn(3)->text(2), "ABCDEFGH");
  }

  int made_ = 0;
};

TEST_F(CellsTest, DisplayEditAndStore) { check_cells(); }

TEST_F(CellsTest, SameUnderADecimalCommaLocale) {
  // Must live until check_cells returns, as its destructor restores the old locale.
  DecimalCommaLocale german;
  ASSERT_TRUE(german.active()) << "localedef could not build de_DE.UTF-8";
  check_cells();
}

TEST(CellNumberText, ShortestTextReadsBackExactly) {
  // Values chosen to need 1, 17 and in-between significant digits and
  // both notations.
  const double values[] = {0.1,
                           2.5,
                           1.0 / 3.0,
                           100000.0,
                           1.5e-07,
                           6.02214076e23,
                           -0.0001,
                           123456789012.5,
                           std::nextafter(1.0, 2.0)};
  for (double v : values) {
    const std::string t = shortest_number_text(v);
    double back = 0.0;
    ASSERT_TRUE(parse_cell_number(t, &back)) << t;
    // Compared without tolerance: the text must give back the very same double, even for the
    // neighbour of 1.0.
    EXPECT_EQ(back, v) << t;
  }
  // Plain notation is expected here although 1e+05 would be one character shorter.
  EXPECT_EQ(shortest_number_text(100000.0), "100000");
  EXPECT_EQ(shortest_number_text(1.5e-07), "1.5e-07");
  EXPECT_EQ(shortest_number_text(0.0001), "0.0001");
  EXPECT_EQ(display_number_text(2.0), "2.0000");
}
