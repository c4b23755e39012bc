// Names, records and column buffers kept in step by the row and column
// operations of the data-sheet document.
#include <cstring>

#include "sheet_test_support.h"

using namespace zav_fixture;

namespace {

// A raw sheet of `vars` numeric variables V1.. with `rows` rows; cell (r, c)
// holds 100 c + r.
std::unique_ptr<CZAVGridDoc> numbered_sheet(int vars, int rows) {
  auto doc = std::make_unique<CZAVGridDoc>();
  doc->NewSheet({vars, rows, 0, 0});
  for (int c = 1; c <= vars; ++c)
    for (int r = 1; r <= rows; ++r) doc->StoreCellNumber(r, c, 100.0 * c + r);
  // Filling the cells counts as editing, so the flag is cleared here; a later IsModified check
  // then reports only the operation under test.
  doc->SetModifiedFlag(false);
  return doc;
}

}  // namespace

// The result is an index from 0, with -1 for a name that is not found.
TEST(GridDocVariables, FindVariableComparesCaseSensitively) {
  auto doc = numbered_sheet(3, 2);
  EXPECT_EQ(doc->FindVariable("V1"), 0);
  EXPECT_EQ(doc->FindVariable("v1"), -1);
  EXPECT_EQ(doc->FindVariable("V3"), 2);
}

TEST(GridDocVariables, SetVariableNameKeepsEightCharactersAndMarksModified) {
  auto doc = numbered_sheet(2, 2);
  // The setter takes the grid column, counted from 1, and the getter takes the variable index,
  // counted from 0; column 2 and index 1 are the same variable.
  EXPECT_TRUE(doc->SetVariableName("ABCDEFGHIJKL", 2));
  EXPECT_EQ(doc->GetVariableName(1), "ABCDEFGH");
  EXPECT_TRUE(doc->IsModified());
}

TEST(GridDocVariables, InsertedRowsMoveTheLaterRowsDown) {
  auto doc = numbered_sheet(2, 10);
  // The arguments are the first and last of the new rows, not a position and a count: rows 3 to 4
  // add two rows, so 10 become 12.
  doc->InsertRows(3, 4);
  EXPECT_EQ(doc->GetRowCount(), 12);
  EXPECT_TRUE(doc->IsModified());
  const std::vector<double> v1 = doc->ReadNumericColumn(1);
  EXPECT_EQ(v1[1], 102.0);
  EXPECT_EQ(v1[2], 1.0e35);  // new rows are empty
  EXPECT_EQ(v1[3], 1.0e35);
  EXPECT_EQ(v1[4], 103.0);  // old row 3 is row 5
  // The old last row, 10, ends up as row 12, so nothing is lost at the end of the buffer.
  EXPECT_EQ(v1[11], 110.0);
}

// The destination is the row where the block starts once the move is done, whichever way it goes.
// Rows 2-3 moved to 5 end up as rows 5 and 6, after the old rows 4, 5 and 6 have closed up.
TEST(GridDocVariables, RowMovesPutTheBlockAtTheDestination) {
  struct Case {
    int first, last, destination;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {2, 3, 5, {101, 104, 105, 106, 102, 103, 107}},  // down: block starts at row 5
      {5, 6, 2, {101, 105, 106, 102, 103, 104, 107}},  // up
      {1, 1, 7, {102, 103, 104, 105, 106, 107, 101}},
  };
  for (const Case& c : cases) {
    // A new sheet for each case, because a move reorders the rows in place.
    auto doc = numbered_sheet(1, 7);
    doc->MoveRows(c.first, c.last, c.destination);
    EXPECT_EQ(doc->ReadNumericColumn(1), c.expected) << c.first << "-" << c.last << " to " << c.destination;
  }
}

TEST(GridDocVariables, RemovedRowsAndColumnsTakeTheirCells) {
  auto doc = numbered_sheet(4, 5);
  // Both ends are included, so rows 2 and 3 go and the cells of row 4 become row 2.
  doc->RemoveRows(2, 3);
  EXPECT_EQ(doc->GetRowCount(), 3);
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{201, 204, 205}));
  EXPECT_EQ(doc->RemoveColumn(2), 4);  // row headers + 3 variables
  EXPECT_EQ(doc->GetVariableCount(), 3);
  EXPECT_EQ(doc->GetVariableName(1), "V3");
  // V3 has moved up into grid column 2 with its own cells, and these already lack the two removed
  // rows.
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{301, 304, 305}));
}

TEST(GridDocVariables, RemovingTheOnlyVariableLeavesTheRowHeaders) {
  auto doc = numbered_sheet(1, 3);
  // The return value is the number of grid columns left, which counts the row headers and
  // therefore never falls to 0 here.
  EXPECT_EQ(doc->RemoveColumn(1), 1);
  EXPECT_EQ(doc->GetVariableCount(), 0);
  EXPECT_EQ(doc->GetColumnCount(), 1);
}

TEST(GridDocVariables, MovingTheLastColumnFirstMovesNameRecordAndBuffer) {
  Sheet s = f3_sheet();
  // Declared before the document, so it is destroyed after it: the document lets go of its file
  // before the folder is deleted.
  QTemporaryDir dir;
  const std::string p = dir.path().toStdString() + "/f3.zvd";
  ASSERT_TRUE(write_file(p, build_zvd(s)));
  // These tests do not use the SheetTest fixture, so they switch to headless mode themselves
  // before a document opens a file.
  set_headless(true);
  CZAVGridDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(p)));
  doc.MoveColumn(3, 1);
  EXPECT_EQ(doc.GetVariableName(0), "S1");
  EXPECT_EQ(doc.GetVariableName(1), "V1");
  EXPECT_TRUE(doc.GetVariableRecord(0).is_string());
  EXPECT_EQ(doc.GetColumn(1)->text(1), "abc");
  // The two numeric variables each move one place to the right, and the cells of V1 are now read
  // from column 2.
  EXPECT_EQ(doc.ReadNumericColumn(2), (std::vector<double>{1.0, 2.5, 1.0e35}));
}

TEST(GridDocVariables, InsertedColumnIsAnEmptyNumericVariable) {
  auto doc = numbered_sheet(5, 3);
  // The search starts at the number given and counts up, so it does not go back to look below 2.
  const std::string name = doc->UnusedVariableName(2);
  EXPECT_EQ(name, "V6");  // V2 .. V5 are taken
  // Position 6 is one past the last of five variables, so this insertion appends. The insertion at
  // 1 further down pushes all the existing variables to the right.
  doc->InsertColumn(6, kGridValueNumber, 8, name);
  EXPECT_EQ(doc->GetVariableCount(), 6);
  EXPECT_EQ(doc->GetVariableName(5), "V6");
  EXPECT_EQ(doc->ReadNumericColumn(6), (std::vector<double>{1e35, 1e35, 1e35}));
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{201, 202, 203}));
  EXPECT_TRUE(doc->IsModified());
  doc->InsertColumn(1, kGridValueText, 5, "TXT");
  EXPECT_TRUE(doc->GetVariableRecord(0).is_string());
  EXPECT_EQ(doc->GetColumn(1)->width(), 5);
}

// A case packs the cells of one row one after another: V1 at 0, V2 at 8 and the 8 characters of S1
// at 16, 24 bytes in all. A column read puts the cells of one variable 8 bytes apart, because S1
// is 8 characters wide.
TEST(GridDocVariables, CaseAndColumnReadsPackTheCells) {
  QTemporaryDir dir;
  const std::string p = dir.path().toStdString() + "/f3.zvd";
  ASSERT_TRUE(write_file(p, build_zvd(f3_sheet())));
  set_headless(true);
  CZAVGridDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(p)));
  ASSERT_EQ(doc.CaseDataSize(), 24u);
  unsigned char row[24];
  ASSERT_TRUE(doc.CopyCaseData(2, row));
  double v1 = 0, v2 = 0;
  std::memcpy(&v1, row, 8);
  std::memcpy(&v2, row + 8, 8);
  EXPECT_EQ(v1, 2.5);
  EXPECT_EQ(v2, 1.5e-07);
  // The text cell of row 2 is empty, so its first byte is the terminator.
  EXPECT_EQ(row[16], '\0');
  char texts[24];
  // The filler shows which bytes the copy writes and which it leaves alone.
  std::memset(texts, 'x', sizeof texts);
  ASSERT_TRUE(doc.CopyColumnData(3, texts));
  EXPECT_EQ(std::string(texts, 4), std::string("abc\0", 4));
  EXPECT_EQ(texts[4], 'x');  // behind the terminator: left as it was
  // A text as long as the cell fills all eight bytes and has no terminator, so a reader must go by
  // the width of the column.
  EXPECT_EQ(std::string(texts + 16, 8), "ABCDEFGH");
}

TEST(GridDocVariables, NamingOnePastTheLastAddsAnEmptyVariable) {
  auto doc = numbered_sheet(2, 3);
  // Column 3 does not exist yet in a sheet of two variables. The call creates it with empty cells
  // instead of failing, and the grid has four columns with the row headers.
  EXPECT_TRUE(doc->SetVariableName("NEW", 3));
  EXPECT_EQ(doc->GetVariableCount(), 3);
  EXPECT_EQ(doc->GetColumnCount(), 4);
  EXPECT_EQ(doc->ReadNumericColumn(3), (std::vector<double>{1e35, 1e35, 1e35}));
}

TEST(GridDocVariables, SheetWithoutVariablesIsSavedAndOpensAgain) {
  QTemporaryDir dir;
  const QString p = dir.path() + QStringLiteral("/none.zvd");
  set_headless(true);
  auto doc = numbered_sheet(1, 4);
  doc->RemoveColumn(1);
  ASSERT_TRUE(doc->OnSaveDocument(p));
  // Without variables there are no names and no column blocks, so 184 bytes are the whole file.
  // The four rows read back below must come from these bytes, as no column is left to count them
  // in.
  EXPECT_EQ(read_file(p.toStdString()).size(), 176u + 8u);
  doc.reset();  // releases the file
  CZAVGridDoc again;
  ASSERT_TRUE(again.OnOpenDocument(p));
  EXPECT_EQ(again.GetVariableCount(), 0);
  EXPECT_EQ(again.GetRowCount(), 4);
}
