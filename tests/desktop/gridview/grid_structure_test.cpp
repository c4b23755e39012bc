// Structure edits of the grid: rows and columns inserted and removed (kept
// square on a matrix), Fill, Paste, sort, and the modified flag and close
// question they lead to.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>

#include "../desk_test_support.h"

namespace {

using desk_test::DeskTest;

// Changes the shape of a sheet through commands, the view and the header, then reads names, row
// counts and values back from the document. The cells are filled by formula, so a value tells
// where it came from and a shift by one row or column shows at once. Selections are made first,
// because delete, cut and fill act on them, and the modified flag is cleared before a step whose
// effect on it is to be seen. On a matrix sheet, variables and rows have to come and go together.
class GridStructure : public DeskTest {
 protected:
  // A raw sheet of `columns` variables V1.. and `rows` cases; cell (r, c)
  // holds 100 c + r.
  CZAVGridDoc* open_numbered(int columns, int rows) {
    zav_fixture::Sheet s;
    for (int c = 1; c <= columns; ++c) {
      std::vector<double> cells;
      // The value names the cell's first place: 103 is row 3 of column 1, and 501 is row 1 of
      // column 5, wherever it is found later.
      for (int r = 1; r <= rows; ++r) cells.push_back(100.0 * c + r);
      s.variables.push_back(zav_fixture::Variable::numeric("V" + std::to_string(c), cells));
    }
    return open_sheet(write_sheet("s.zvd", s));
  }
  CZAVGridDoc* open_matrix(int n) {
    std::vector<std::string> names;
    std::vector<std::vector<double>> columns;
    for (int c = 1; c <= n; ++c) {
      names.push_back("V" + std::to_string(c));
      std::vector<double> col;
      // The sum r + c is the same both ways round, so the square is symmetric, as a matrix sheet
      // needs. With n = 5, (3, 1) and (1, 3) both hold 0.4.
      for (int r = 1; r <= n; ++r) col.push_back(r == c ? 1.0 : 0.1 * (r + c));
      // These two values are the standard deviation and the mean below the square, so the sheet
      // has n + 2 rows.
      col.push_back(1.0);
      col.push_back(0.0);
      columns.push_back(col);
    }
    return open_sheet(write_sheet("m.zvd", zav_fixture::matrix_sheet(names, columns, 100)));
  }
  // Takes pairs of first and last column, counted from 1 with both ends included. Select adds to
  // what is there, so several blocks can stand together; that is why the old selection is cleared
  // first.
  static void select_columns(CZAVGridView* v, std::initializer_list<std::pair<int, int>> blocks) {
    v->clearSelection();
    const int R = v->table()->rowCount();
    for (const auto& b : blocks)
      v->selectionModel()->select(
          QItemSelection(v->table()->index(0, b.first - 1), v->table()->index(R - 1, b.second - 1)),
          QItemSelectionModel::Select);
  }
  // Selects across the full width, so that the commands see whole rows and not a block of cells.
  static void select_rows(CZAVGridView* v, int first, int last) {
    v->clearSelection();
    const int C = v->table()->columnCount();
    v->selectionModel()->select(
        QItemSelection(v->table()->index(first - 1, 0), v->table()->index(last - 1, C - 1)),
        QItemSelectionModel::Select);
  }
  static QStringList names(const CZAVGridDoc* doc) {
    QStringList out;
    // Variable names are counted from 0 here, while ReadNumericColumn() counts columns from 1.
    for (int k = 0; k < doc->GetVariableCount(); ++k) out << doc->GetVariableNameText(k);
    return out;
  }
};

TEST_F(GridStructure, InsertedRowsMoveTheRestDown) {
  CZAVGridDoc* doc = open_numbered(2, 10);
  CZAVGridView* v = view_of(doc);
  ASSERT_TRUE(v->InsertRows(3, 2));
  EXPECT_EQ(doc->GetRowCount(), 12);
  EXPECT_EQ(v->table()->rowCount(), 12);
  EXPECT_EQ(doc->ReadNumericColumn(1).at(4), 103.0);  // old row 3 is row 5
  // Index 2 is row 3, the first of the two new rows; inserted numeric cells start out empty.
  EXPECT_EQ(doc->ReadNumericColumn(1).at(2), 1.0e35);
  EXPECT_TRUE(doc->IsModified());

  // Insert a Row from the current cell in row 3.
  doc->SetModifiedFlag(false);
  v->clearSelection();
  // The selection is cleared once more after this move, which leaves a current cell but no
  // selected block, so the command has only the cell to go by.
  v->set_current_cell(3, 1);
  v->clearSelection();
  frame()->route_command(32964);
  EXPECT_EQ(doc->GetRowCount(), 13);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(GridStructure, DeleteRemovesOneBlockOfColumnsOrRefusesSeveral) {
  CZAVGridDoc* doc = open_numbered(5, 4);
  CZAVGridView* v = view_of(doc);
  // Column 3 lies unselected between the two, so these are separate blocks and the command refuses
  // without removing either.
  select_columns(v, {{2, 2}, {4, 4}});
  EXPECT_EQ(messages_of([this] { frame()->route_command(57345); }),
            "MSG 11020: You could only delete one column at a time.\n");
  EXPECT_EQ(doc->GetVariableCount(), 5);

  // Neighbouring columns form one block and go together in a single command, despite the message's
  // words about one column at a time.
  select_columns(v, {{2, 4}});
  EXPECT_TRUE(frame()->update_command(57345).enabled);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57345); }), "");
  EXPECT_EQ(names(doc), (QStringList{"V1", "V5"}));
  // V5 has moved up to column 2 and brought its own values along.
  EXPECT_EQ(doc->ReadNumericColumn(2).at(0), 501.0);
  EXPECT_TRUE(doc->IsModified());

  // Cut of a selected row removes it, nothing goes to the clipboard.
  QApplication::clipboard()->setText(QStringLiteral("keep"));
  select_rows(v, 2, 2);
  frame()->route_command(57635);
  EXPECT_EQ(doc->GetRowCount(), 3);
  // Old row 3 has closed the gap left by the cut row 2.
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 103.0);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep"));
}

TEST_F(GridStructure, MatrixKeepsItsLastTwoRowsAndStaysSquare) {
  CZAVGridDoc* doc = open_matrix(5);
  CZAVGridView* v = view_of(doc);
  ASSERT_EQ(doc->GetRowCount(), 7);
  // With five variables these are the rows of standard deviations and means. They belong to no
  // single variable, so removing them is refused.
  for (int row : {6, 7}) {
    select_rows(v, row, row);
    EXPECT_EQ(messages_of([this] { frame()->route_command(57345); }),
              "MSG 11001: The last two rows of a covariance matrix cannot be removed.\n");
    EXPECT_EQ(doc->GetVariableCount(), 5);
  }
  // Row 2 belongs to V2, so its column goes too: seven rows and five variables become six and
  // four.
  select_rows(v, 2, 2);
  frame()->route_command(57345);
  EXPECT_EQ(doc->GetVariableCount(), 4);
  EXPECT_EQ(doc->GetRowCount(), 6);
  EXPECT_EQ(names(doc), (QStringList{"V1", "V3", "V4", "V5"}));
  EXPECT_EQ(v->table()->headerData(4, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("STD_DEV"));
  EXPECT_EQ(v->table()->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("_MEAN_"));
  EXPECT_EQ(v->table()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("V3"));
  // (V3, V1) kept its value 0.1 * (3 + 1).
  EXPECT_DOUBLE_EQ(doc->ReadNumericColumn(1).at(1), 0.4);
  // Index 4 is now the standard deviation of V1, moved up by one and otherwise unchanged.
  EXPECT_EQ(doc->ReadNumericColumn(1).at(4), 1.0);

  // A new column gets its row ahead of STD_DEV.
  frame()->route_command(32963);
  EXPECT_EQ(doc->GetVariableCount(), 5);
  EXPECT_EQ(doc->GetRowCount(), 7);
  // The new row has the name of the new variable, whatever that name is, and pushes STD_DEV from
  // index 4 to 5.
  EXPECT_EQ(v->table()->headerData(4, Qt::Vertical, Qt::DisplayRole).toString(), names(doc).at(4));
  EXPECT_EQ(v->table()->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("STD_DEV"));
}

TEST_F(GridStructure, InsertAColumnTakesTheNextUnusedName) {
  CZAVGridDoc* doc = open_numbered(5, 3);
  CZAVGridView* v = view_of(doc);
  v->clearSelection();
  v->set_current_cell(1, 2);
  v->clearSelection();
  frame()->route_command(32963);
  // The current cell was in column 2, yet the new variable is added at the end; V1 to V5 are
  // taken, so it is called V6.
  EXPECT_EQ(names(doc), (QStringList{"V1", "V2", "V3", "V4", "V5", "V6"}));
  for (double x : doc->ReadNumericColumn(6)) EXPECT_EQ(x, 1.0e35);
  EXPECT_EQ(doc->ReadNumericColumn(2).at(0), 201.0);
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(GridStructure, FillDownCopiesOnlyIntoSelectedCells) {
  CZAVGridDoc* doc = open_numbered(1, 8);
  CZAVGridView* v = view_of(doc);
  v->clearSelection();
  // Three single cells with gaps between them, so the selection is no closed block.
  for (int r : {2, 5, 7})
    v->selectionModel()->select(v->table()->index(r - 1, 0), QItemSelectionModel::Select);
  doc->SetModifiedFlag(false);
  frame()->route_command(57346);
  const std::vector<double> col = doc->ReadNumericColumn(1);
  // The topmost selected cell, row 2 with 102, is the source for rows 5 and 7. Rows 3, 4 and 6 lie
  // between them but keep their values.
  EXPECT_EQ(col, (std::vector<double>{101, 102, 103, 104, 102, 106, 102, 108}));
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(GridStructure, PasteAndSortMarkModified) {
  CZAVGridDoc* doc = open_numbered(2, 4);
  CZAVGridView* v = view_of(doc);
  QApplication::clipboard()->setText(QStringLiteral("7\tx\n9\t8\n"));
  v->set_current_cell(1, 1);
  doc->SetModifiedFlag(false);
  frame()->route_command(57637);
  EXPECT_TRUE(doc->IsModified());
  // The line break at the end of the text makes no third row, so 103 in row 3 stays.
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{7, 9, 103, 104}));
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{201, 8, 203, 204}));  // "x" refused

  // Sort on a heading double-click: stable, ascending, empty last.
  doc->StoreCellNumber(2, 1, 1.0e35);
  // Rows 1 and 4 now both hold 7 and row 2 is empty, which gives the sort a tie and an empty cell
  // to place.
  doc->StoreCellNumber(4, 1, 7.0);
  doc->SetModifiedFlag(false);
  // Sends the header's signal directly, in place of a mouse double-click; section 0 is column 1.
  emit v->horizontalHeader()->sectionDoubleClicked(0);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{7, 7, 103, 1.0e35}));
  // Whole rows move together. The tied rows keep their order, 201 before 204, and the row with the
  // empty key comes last with its 8.
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{201, 204, 203, 8}));
}

TEST_F(GridStructure, ClosingAModifiedSheetAsks) {
  const QString path = write_sheet("f3.zvd", zav_fixture::f3_sheet());
  const zav_fixture::Bytes original = zav_fixture::read_file(path.toStdString());
  // No closes and leaves the file alone, Cancel keeps the sheet open, and Yes writes the file and
  // then closes.
  struct Case {
    int answer;
    bool closed;
    bool written;
  } cases[] = {{IDNO, true, false}, {IDCANCEL, false, false}, {IDYES, true, true}};
  for (const Case& c : cases) {
    // Puts the original bytes back, so that a file written in one round cannot affect the
    // comparison in the next.
    ASSERT_TRUE(zav_fixture::write_file(path.toStdString(), original));
    CZAVGridDoc* doc = open_sheet(path);
    ASSERT_NE(doc, nullptr);
    doc->StoreCellText(1, 1, QStringLiteral("5"));
    // The answer has to be waiting before the window is closed, because the question comes up
    // during close().
    queue_message_answer(c.answer);
    const std::string out = messages_of([&] {
      frame_of(doc)->close();
      desk_test::process_events();
    });
    EXPECT_EQ(out, "MSG -: Save changes to f3.zvd?\n");
    EXPECT_EQ(CDocManager::instance().all_documents().empty(), c.closed);
    EXPECT_EQ(zav_fixture::read_file(path.toStdString()) != original, c.written);
    // After Cancel the sheet is still open; closing it here lets the next round start with no
    // documents, which its own check relies on.
    CDocManager::instance().CloseAllDocuments();
    desk_test::process_events();
  }
}

}  // namespace
