// The grid's cells: display and edit texts, typing (accepted and refused),
// matrix mirroring, headings, titles and the movement of the current cell.
#include <QTest>
#include <QUndoStack>
#include <cstring>

#include "../datasheet/decimal_comma_locale.h"
#include "../desk_test_support.h"

namespace {

using desk_test::DeskTest;
using zav_fixture::kEmpty;

// Drives a sheet's grid as a user would and checks that view, table model and document agree. A
// test writes a small sheet to a file, opens it, types through the edit box or sends keys, then
// reads the result back from the document or the table. Cell positions given to the view and the
// document count from 1, while the table's index() and the vectors from ReadNumericColumn() count
// from 0, so cell (2, 1) is index(1, 0) and ReadNumericColumn(1).at(1). An empty numeric cell is
// stored as 1.0e35, and typing counts as accepted once the edit box has closed.
class GridCells : public DeskTest {
 protected:
  CZAVGridDoc* open_numbers(const std::vector<double>& cells) {
    zav_fixture::Sheet s;
    // The string column gets as many cells as the numeric one, so both columns have the same
    // number of rows. It is 8 wide, which the truncation check in check_typing() depends on.
    s.variables = {zav_fixture::Variable::numeric("X", cells),
                   zav_fixture::Variable::string("S1", 8, std::vector<std::string>(cells.size(), "s"))};
    return open_sheet(write_sheet("n.zvd", s));
  }
  // Types `text` into (r, c) as a user does: edit box open, text, Enter.
  bool type(CZAVGridView* view, int r, int c, const QString& text) {
    view->set_current_cell(r, c);
    view->edit(view->currentIndex());
    QLineEdit* box = view->edit_box();
    if (!box) return false;
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
    desk_test::process_events();
    // Enter on a refused text leaves the editor open, so a closed editor is the sign of
    // acceptance. False also covers the case where no edit box came up.
    return !view->is_editing();
  }
};

TEST_F(GridCells, DisplayFourDecimalsEditAndReadFullPrecision) {
  CZAVGridDoc* doc = open_numbers({3.14159265, 0.30000000000000004, 1.0e35, -1.0e35, 2.0e40, 1.5e-07});
  CZAVGridView* view = view_of(doc);
  ASSERT_NE(view, nullptr);
  CZAVGridTable* t = view->table();
  // Values of magnitude 1.0e35 and beyond, of either sign, have blank display and edit texts.
  // 1.5e-07 rounds to 0.0000 on display, but its edit text keeps the full value, so opening a cell
  // for editing loses no digits.
  struct Case {
    int row;
    const char* shown;
    const char* edited;
  } cases[] = {
      {0, "3.1416", "3.14159265"},
      {1, "0.3000", "0.30000000000000004"},
      {2, "", ""},
      {3, "", ""},
      {4, "", ""},
      {5, "0.0000", "1.5e-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t->data(t->index(c.row, 0), Qt::DisplayRole).toString(), QString::fromLatin1(c.shown)) << c.row;
    EXPECT_EQ(t->data(t->index(c.row, 0), Qt::EditRole).toString(), QString::fromLatin1(c.edited)) << c.row;
  }
  // Needs one slot for each of the sheet's six rows, since the whole column is copied into it.
  double column[6] = {};
  ASSERT_TRUE(view->GetColumnData(1, column));
  // -1.0e35 and 2.0e40 both come back as 1.0e35, the one form in which an empty cell is handed
  // out.
  const double expected[6] = {3.14159265, 0.30000000000000004, 1.0e35, 1.0e35, 1.0e35, 1.5e-07};
  // Compares bit patterns, so a value that was rounded through text on its way would fail even in
  // its last digit.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::memcmp(&column[i], &expected[i], sizeof(double)), 0) << i;
  // The mask drops the vertical alignment bits, which this check leaves open.
  EXPECT_EQ(t->data(t->index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(t->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("X"));
  EXPECT_EQ(t->headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("3"));
}

// Shared by the plain and the decimal comma test, so both locales must give the same results. The
// sheet needs a numeric column 1 and a string column 2 that is 8 wide.
void check_typing(GridCells& test, CZAVGridDoc* doc, CZAVGridView* view) {
  struct Case {
    const char* text;
    bool accepted;
    // Read for accepted texts only; a refused one must leave the 7.0 that was stored beforehand.
    double stored;
  } cases[] = {
      {"2.5", true, 2.5}, {"", true, 1.0e35}, {" 12 ", true, 12.0}, {"1e-3", true, 0.001},
      {"abc", false, 0},  {"12xy", false, 0}, {"2,5", false, 0},
  };
  for (const Case& c : cases) {
    // Store first, then clear the flag: the flag checked below then tells of the typing alone and
    // not of this preparation.
    doc->StoreCellNumber(1, 1, 7.0);
    doc->SetModifiedFlag(false);
    // Goes through the steps of type() again, because that helper is protected in the fixture and
    // a free function cannot call it.
    const bool closed = [&] {
      view->set_current_cell(1, 1);
      view->edit(view->currentIndex());
      QLineEdit* box = view->edit_box();
      if (!box) return false;
      box->setText(QString::fromLatin1(c.text));
      QTest::keyClick(box, Qt::Key_Return);
      desk_test::process_events();
      return !view->is_editing();
    }();
    EXPECT_EQ(closed, c.accepted) << c.text;
    EXPECT_EQ(doc->IsModified(), c.accepted) << c.text;
    // For example "1e-3" leaves 0.001 and a blank text leaves 1.0e35, while "12xy" is refused as a
    // whole instead of being read as 12.
    EXPECT_EQ(doc->ReadNumericColumn(1).at(0), c.accepted ? c.stored : 7.0) << c.text;
    if (!c.accepted) {
      // The refused edit is still open; closing the window is refused too.
      EXPECT_TRUE(view->is_editing());
      EXPECT_FALSE(doc->CanCloseFrame());
      // A valid number lets the pending edit be stored and closed, so the next case does not start
      // with a refused editor still open.
      view->edit_box()->setText(QStringLiteral("7"));
      EXPECT_TRUE(view->StoreCurrentEdit());
    }
  }
  (void)test;
  // A string cell keeps its width.
  view->set_current_cell(1, 2);
  view->edit(view->currentIndex());
  ASSERT_NE(view->edit_box(), nullptr);
  // Twelve letters go into a cell of width 8: the edit is accepted and the last four are cut off.
  view->edit_box()->setText(QStringLiteral("ABCDEFGHIJKL"));
  ASSERT_TRUE(view->StoreCurrentEdit());
  EXPECT_EQ(doc->CellEditText(1, 2), QStringLiteral("ABCDEFGH"));
}

TEST_F(GridCells, TypedTextIsOneNumberInCFormOrRefused) {
  CZAVGridDoc* doc = open_numbers({1, 2, 3});
  CZAVGridView* view = view_of(doc);
  ASSERT_NE(view, nullptr);
  check_typing(*this, doc, view);
}

TEST_F(GridCells, TypingIgnoresADecimalCommaLocale) {
  DecimalCommaLocale locale;
  // Without the locale the test would only repeat the one before it, so it is skipped and not
  // counted as passed.
  if (!locale.active()) GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
  CZAVGridDoc* doc = open_numbers({1, 2, 3});
  CZAVGridView* view = view_of(doc);
  ASSERT_NE(view, nullptr);
  check_typing(*this, doc, view);
  // Checks the way out as well as the way in: the display text must use a point although the
  // locale writes a comma.
  doc->StoreCellNumber(2, 1, 3.14159265);
  EXPECT_EQ(view->table()->data(view->table()->index(1, 0), Qt::DisplayRole).toString(),
            QStringLiteral("3.1416"));
}

TEST_F(GridCells, TypedCellIsUndoneAndRedone) {
  CZAVGridDoc* doc = open_numbers({1, 2, 3});
  CZAVGridView* view = view_of(doc);
  ASSERT_TRUE(type(view, 2, 1, QStringLiteral("9.25")));
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 9.25);
  frame()->route_command(57643);  // Undo
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 2.0);
  frame()->route_command(57644);  // Redo
  // The redo leaves a step that could be undone, so the empty history found below comes from the
  // row insertion.
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 9.25);
  // A structure edit ends the history.
  frame()->route_command(32964);
  EXPECT_FALSE(view->undo_stack()->canUndo());
}

TEST_F(GridCells, MatrixHeadingsAndMirroredCells) {
  CZAVGridDoc* doc = open_sheet(write_sheet(
      "m3.zvd", zav_fixture::matrix_sheet({"V1", "V2", "V3"},
                                          {{1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}}, 10)));
  CZAVGridView* view = view_of(doc);
  ASSERT_NE(view, nullptr);
  QStringList rows;
  // Three variables make five rows: the square, headed by the variable names, then the standard
  // deviations and the means.
  for (int r = 0; r < 5; ++r) rows << view->table()->headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
  EXPECT_EQ(rows, (QStringList{"V1", "V2", "V3", "STD_DEV", "_MEAN_"}));

  // Typing into row 2 of column 1 must also set row 1 of column 2, because the square is
  // symmetric.
  ASSERT_TRUE(type(view, 2, 1, QStringLiteral("0.5")));
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 0.5);
  EXPECT_EQ(doc->ReadNumericColumn(2).at(0), 0.5);
  EXPECT_EQ(view->table()->data(view->table()->index(0, 1), Qt::DisplayRole).toString(),
            QStringLiteral("0.5000"));

  // The standard-deviation row is no part of the square.
  const std::vector<std::vector<double>> before = {doc->ReadNumericColumn(1), doc->ReadNumericColumn(2),
                                                   doc->ReadNumericColumn(3)};
  // Row 4 is STD_DEV here. The copy to compare with was taken after the 0.5 edit, so it already
  // holds the mirrored pair.
  ASSERT_TRUE(type(view, 4, 1, QStringLiteral("2")));
  EXPECT_EQ(doc->ReadNumericColumn(1).at(3), 2.0);
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 5; ++r) {
      // Leaves out the one cell just typed; the other fourteen, means included, must be unchanged.
      if (!(c == 1 && r == 4)) {
        EXPECT_EQ(doc->ReadNumericColumn(c).at(r - 1), before[c - 1][r - 1]) << r << "," << c;
      }
    }
  }
}

TEST_F(GridCells, TitleKeepsCaseAndGainsZvdOnlyWhenMissing) {
  CZAVGridDoc* doc = open_sheet(write_sheet("Data.ZVD", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  // The file name already ends in the extension, in capitals. It must not gain a second one, and
  // neither text may change its case.
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Data.ZVD"));
  EXPECT_EQ(doc->m_titlePath, QStringLiteral("Data.ZVD"));
}

TEST_F(GridCells, TabAndArrowKeysFollowEnterByRows) {
  zav_fixture::Sheet s;
  s.variables = {zav_fixture::Variable::numeric("A", {1, 2, 3}),
                 zav_fixture::Variable::numeric("B", {1, 2, 3}),
                 zav_fixture::Variable::numeric("C", {1, 2, 3})};
  CZAVGridDoc* doc = open_sheet(write_sheet("k.zvd", s));
  CZAVGridView* view = view_of(doc);
  ASSERT_NE(view, nullptr);
  view->setFocus();
  // With by_rows 0, Tab runs down a column and on to the top of the next; with 1 it runs along a
  // row. Shift+Tab goes the other way and stays put at (1, 1). Down in the last row and Right in
  // the last column do not move, but Left in column 1 wraps to the last column of the same row.
  struct Case {
    int by_rows;
    int r, c;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int to_r, to_c;
  } cases[] = {
      {0, 3, 2, Qt::Key_Tab, Qt::NoModifier, 1, 3},  // last row of column 2 -> row 1 of column 3
      {0, 1, 2, Qt::Key_Tab, Qt::NoModifier, 2, 2},
      {0, 3, 3, Qt::Key_Tab, Qt::NoModifier, 1, 2},
      {0, 1, 2, Qt::Key_Backtab, Qt::ShiftModifier, 3, 1},
      {0, 1, 1, Qt::Key_Backtab, Qt::ShiftModifier, 1, 1},
      {1, 2, 3, Qt::Key_Tab, Qt::NoModifier, 3, 1},  // last column of row 2 -> column 1 of row 3
      {1, 2, 1, Qt::Key_Tab, Qt::NoModifier, 2, 2},
      {1, 2, 1, Qt::Key_Backtab, Qt::ShiftModifier, 1, 3},
      {0, 2, 1, Qt::Key_Left, Qt::NoModifier, 2, 3},  // Left in column 1 -> last column
      {0, 2, 2, Qt::Key_Left, Qt::ControlModifier, 2, 1},
      {0, 3, 2, Qt::Key_Down, Qt::NoModifier, 3, 2},
      {0, 1, 3, Qt::Key_Right, Qt::NoModifier, 1, 3},
  };
  for (const Case& c : cases) {
    // Set again for each case, so that no case depends on the direction left by the one before.
    doc->m_newSheetSpec.enterByRows = c.by_rows;
    view->set_current_cell(c.r, c.c);
    QTest::keyClick(view, c.key, c.mods);
    EXPECT_EQ(view->current_row(), c.to_r) << c.by_rows << " " << c.r << "," << c.c << " key " << c.key;
    EXPECT_EQ(view->current_column(), c.to_c) << c.by_rows << " " << c.r << "," << c.c << " key " << c.key;
  }
}

}  // namespace
