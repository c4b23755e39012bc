// The data sheet's dialogs, offscreen: each is built, its widgets set, OK
// pressed, and the record it fills (or the sheet it changes) compared.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <cstring>

#include "../desk_test_support.h"
#include "datasheet/default_files.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/import_dialogs.h"
#include "datasheet/missing_value_dialogs.h"
#include "datasheet/select_by_number_dialog.h"
#include "datasheet/transform_dialog.h"
#include "datasheet/variable_dialogs.h"
#include "platform/choosers.h"
#include "platform/modal_dialog.h"
#include "services/small_dialogs.h"
#include "services/try_grid_wnd.h"

namespace {

using desk_test::DeskTest;
using desk_test::process_events;

// Fixture that starts with empty queues of dialog drivers and chooser answers and without the two
// files the dialogs keep between uses. Tests queue a driver or an answer before the call that
// opens the modal window, because that call returns after the window has closed.
class DataDialogs : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // A driver or answer left over from another test would be given to the wrong dialog.
    clear_dialog_drivers();
    clear_chooser_answers();
    // The layout and formula files lie at fixed paths and are offered again by later dialogs, so a
    // leftover would change what a fresh dialog shows.
    QFile::remove(layout_file_path());
    QFile::remove(CdlgGridDataTransform::default_formula_path());
  }
  void TearDown() override {
    clear_dialog_drivers();
    clear_chooser_answers();
    DeskTest::TearDown();
  }
  static QByteArray file_bytes(const QString& path) {
    QByteArray b;
    read_text_file(path, &b);
    return b;
  }
};

// The record is filled with other values first, to show that the dialog opens at its own defaults
// and writes to the record on OK without reading it at the start.
TEST_F(DataDialogs, RawDataSpecificationStartsAtItsDefaultsEveryTime) {
  RawDataSettings s;
  s.inputKind = 2;
  s.linesPerCase = 4;
  s.missingMark = ".";
  s.delimiters = ";";
  dlgGridRawdataSpec d(&s, QStringLiteral("/data/a.dat"));
  EXPECT_TRUE(d.m_kind[0]->isChecked());
  EXPECT_EQ(d.m_missingMark->text(), QStringLiteral("*"));
  EXPECT_EQ(d.m_linesPerCase->text(), QStringLiteral("1"));
  EXPECT_EQ(d.m_delimiters->text(), QString());
  // The format builder goes with the fixed format, kind 4, and is enabled by choosing it.
  EXPECT_FALSE(d.m_formatBuilder->isEnabled());
  // Fixed format without a layout is refused and the dialog stays open.
  d.show();
  d.m_kind[4]->click();
  EXPECT_TRUE(d.m_formatBuilder->isEnabled());
  EXPECT_EQ(messages_of([&] { d.accept(); }),
            "MSG 11055: Fixed format is checked, but there is no format provided.\n");
  EXPECT_TRUE(d.isVisible());
  // The index of the checked button is what goes into inputKind, here 3.
  d.m_kind[3]->click();
  d.m_delimiters->setText(QStringLiteral(";:"));
  d.m_missingMark->setText(QStringLiteral("-9"));
  // Leading digits count and the rest is dropped, so "2x" gives 2 lines per case.
  d.m_linesPerCase->setText(QStringLiteral("2x"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(s.inputKind, 3);
  EXPECT_EQ(s.delimiters, ";:");
  EXPECT_EQ(s.missingMark, "-9");
  EXPECT_EQ(s.linesPerCase, 2);

  // The matrix dialog shares the record, which now holds 2 lines per case, and still opens with 1.
  dlgGridMatrixSpec m(&s);
  EXPECT_TRUE(m.m_full->isChecked());
  EXPECT_EQ(m.m_linesPerCase->text(), QStringLiteral("1"));
  EXPECT_EQ(m.m_cases->text(), QStringLiteral("100"));
  m.m_lower->click();
  // Text without a number is accepted here and stored as 0 cases; there is no message.
  m.m_cases->setText(QStringLiteral("abc"));
  m.accept();
  EXPECT_EQ(s.inputKind, 6);
  EXPECT_EQ(s.caseCount, 0);
}

// Follows the layout through its file: the first dialog saves it on OK, a second for the same data
// file offers it, and dialogs for other data files start without it.
TEST_F(DataDialogs, FormatGeneratorFillsTheLayoutAndItsFile) {
  RawDataSettings s;
  const QString data = dir_.path() + QStringLiteral("/Fixed Data.dat");
  FormatEntry entry;
  {
    dlgGridRawdataFormat f(&entry, &s, data);
    f.add_layout_variable();  // edits 1, 1, 3, 0, numeric
    EXPECT_EQ(f.m_table->GetRowCount(), 1);
    const QStringList row1 = {f.m_table->GetValueRowCol(1, 1), f.m_table->GetValueRowCol(1, 2),
                              f.m_table->GetValueRowCol(1, 3), f.m_table->GetValueRowCol(1, 4),
                              f.m_table->GetValueRowCol(1, 5)};
    // The columns are record, first column, last column, type and format. Columns 1 to 3 are 3
    // wide with 0 decimals, hence F3.0.
    EXPECT_EQ(row1, (QStringList{"1", "1", "3", "N", "F3.0"}));
    EXPECT_EQ(f.m_variableNumber->text(), QStringLiteral("2"));
    // The next field is proposed right behind the last with the same width: 3 + 1 = 4 up to 4 + 2
    // = 6.
    EXPECT_EQ(f.m_fromColumn->text(), QStringLiteral("4"));
    EXPECT_EQ(f.m_toColumn->text(), QStringLiteral("6"));
    f.accept();
  }
  EXPECT_EQ(s.variableCount, 1);
  // The path stands unquoted although it holds a space, and is compared in the local 8-bit
  // encoding.
  EXPECT_EQ(file_bytes(layout_file_path()), ("4 1 " + data + "\n1 1 3 0 0\n").toLocal8Bit());

  // The same file again: the saved layout is offered.
  std::string out;
  {
    // The question comes up while the dialog is being constructed, so the answer must be queued
    // before that; the row count right after construction shows the layout already loaded.
    queue_message_answer(IDYES);
    out = messages_of([&] {
      dlgGridRawdataFormat again(&entry, &s, data);
      EXPECT_EQ(again.m_table->GetRowCount(), 1);
      // "Add var." on an existing row rewrites it.
      again.m_variableNumber->setText(QStringLiteral("1"));
      // Character type turns the format letter to A, and columns 10 to 17 are 17 - 10 + 1 = 8
      // wide, hence S and A8.
      again.m_character->click();
      again.m_fromColumn->setText(QStringLiteral("10"));
      again.m_toColumn->setText(QStringLiteral("17"));
      again.add_layout_variable();
      EXPECT_EQ(again.m_table->GetRowCount(), 1);
      EXPECT_EQ(again.m_table->GetValueRowCol(1, 4), QStringLiteral("S"));
      EXPECT_EQ(again.m_table->GetValueRowCol(1, 5), QStringLiteral("A8"));
    });
  }
  EXPECT_EQ(out, "MSG 11054: Do you want to reload file format specifications?\n");
  // A variable number past the next free row fills that row, one at a time.
  {
    // The saved layout belongs to another data file, so this dialog starts empty and asks nothing.
    dlgGridRawdataFormat f(&entry, &s, QStringLiteral("/elsewhere.dat"));
    f.add_layout_variable();
    f.m_variableNumber->setText(QStringLiteral("1000000000"));
    f.add_layout_variable();
    EXPECT_EQ(f.m_table->GetRowCount(), 2);
    // Row 2 starts at column 4, right behind row 1's columns 1 to 3: the huge number typed has no
    // effect on the proposed columns.
    EXPECT_EQ(f.m_table->GetValueRowCol(2, 2), QStringLiteral("4"));
    EXPECT_EQ(f.m_variableNumber->text(), QStringLiteral("3"));
    f.reject();
  }
  // Another file is not offered it.
  EXPECT_EQ(messages_of([&] { dlgGridRawdataFormat other(&entry, &s, data + QStringLiteral("x")); }), "");
}

// "Repeat" of the current variable adds the next fields of the same width:
// after columns 1-3, three times gives 4-6, 7-9 and 10-12.
TEST_F(DataDialogs, RepeatingTheCurrentVariableAddsTheFieldsThatFollow) {
  RawDataSettings s;
  FormatEntry entry;
  dlgGridRawdataFormat f(&entry, &s, QStringLiteral("/x.dat"));
  f.add_layout_variable();  // edits 1, 1, 3, 0, numeric
  // Queued before OnRepeat, which opens the repeat dialog and carries on when the driver has
  // closed it. Repeating the variable, once, is what the dialog proposes.
  queue_dialog_driver([](QDialog& w) {
    auto& r = dynamic_cast<dlgGridRawdataRepeat&>(w);
    EXPECT_TRUE(r.m_variable->isChecked());
    EXPECT_EQ(r.m_count->text(), QStringLiteral("1"));
    r.m_count->setText(QStringLiteral("3"));
    r.accept();
  });
  f.OnRepeat();
  // The original row and three repeats; an assertion, since the loop below reads rows 1 to 4.
  ASSERT_EQ(f.m_table->GetRowCount(), 4);
  // Row r covers columns 3r - 2 to 3r, so row 4 ends at column 12, all on record 1.
  const int fields[4][2] = {{1, 3}, {4, 6}, {7, 9}, {10, 12}};
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(f.m_table->GetValueRowCol(row, 1), QStringLiteral("1")) << row;
    EXPECT_EQ(f.m_table->GetValueRowCol(row, 2), QString::number(fields[row - 1][0])) << row;
    EXPECT_EQ(f.m_table->GetValueRowCol(row, 3), QString::number(fields[row - 1][1])) << row;
    EXPECT_EQ(f.m_table->GetValueRowCol(row, 5), QStringLiteral("F3.0")) << row;
  }
  // Cancel repeats nothing.
  queue_dialog_driver([](QDialog& w) { w.reject(); });
  f.OnRepeat();
  EXPECT_EQ(f.m_table->GetRowCount(), 4);
}

// Unlike a repeated variable, a repeated record keeps its columns and raises the record number.
// Two copies of three variables give 3 + 2 x 3 = 9 rows.
TEST_F(DataDialogs, RepeatingTheCurrentRecordCopiesItsVariables) {
  RawDataSettings s;
  FormatEntry entry;
  dlgGridRawdataFormat f(&entry, &s, QStringLiteral("/x.dat"));
  for (int i = 0; i < 3; ++i) f.add_layout_variable();
  f.repeat_layout_record(2);
  ASSERT_EQ(f.m_table->GetRowCount(), 9);
  QStringList records;
  for (int r = 1; r <= 9; ++r) records << f.m_table->GetValueRowCol(r, 1);
  EXPECT_EQ(records, (QStringList{"1", "1", "1", "2", "2", "2", "3", "3", "3"}));
  // Row 7 is the first variable of record 3 and starts at column 1 again.
  EXPECT_EQ(f.m_table->GetValueRowCol(7, 2), QStringLiteral("1"));
  EXPECT_EQ(f.m_record->text(), QStringLiteral("2"));
  // Two removals starting from 2 end at 1 rather than 0, so the record number does not go below 1.
  f.OnRemoveRecord();
  f.OnRemoveRecord();
  EXPECT_EQ(f.m_record->text(), QStringLiteral("1"));
  // Cancel leaves the settings without a layout, although the table held nine rows.
  f.reject();
  EXPECT_FALSE(s.has_layout());
}

// Covers the dialog twice: through the template that makes a new sheet, and then alone, for its
// refusals and the record it fills.
TEST_F(DataDialogs, NewDataSheetsAreSizedByTheirDialog) {
  queue_dialog_driver([](QDialog& d) {
    auto& n = dynamic_cast<dlgGridNewDataSheet&>(d);
    EXPECT_EQ(n.m_variables->text(), QStringLiteral("5"));
    EXPECT_EQ(n.m_cases->text(), QStringLiteral("100"));
    n.m_matrix->click();
    n.m_variables->setText(QStringLiteral("4"));
    n.m_cases->setText(QStringLiteral("50"));
    n.accept();
  });
  // An empty path makes the template create a new sheet, which brings up the dialog that the
  // driver queued above fills in.
  CDocTemplate* sheets = CDocManager::instance().find_template(133);
  ASSERT_NE(sheets, nullptr);
  auto* doc = dynamic_cast<CZAVGridDoc*>(sheets->OpenDocumentFile(QString()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetVariableCount(), 4);
  // A matrix sheet takes its rows from the number of variables, here 4 + 2 = 6. The 50 typed as
  // cases becomes the sample size and adds no rows.
  EXPECT_EQ(doc->GetRowCount(), 6);
  EXPECT_EQ(doc->header().sampleSize, 50);
  EXPECT_EQ(doc->header().kind, 10);
  EXPECT_EQ(std::string(doc->header().fileName.data()), "untitled.zvd");

  NewSheetSpec spec;
  dlgGridNewDataSheet d(&spec);
  d.show();
  d.m_variables->setText(QStringLiteral("-3"));
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11804: Number is less than zero.\n");
  d.m_variables->setText(QStringLiteral("abc"));
  // The message text itself ends in a backslash and an n; the real line break after them ends the
  // recorded line, as with the other messages.
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11803: Number is not decimal number.\\n\n");
  EXPECT_TRUE(d.isVisible());
  // Two clicks bring the box back to where it was, so enterByRows comes out as 0.
  d.m_byRows->click();
  d.m_byRows->click();
  d.m_variables->setText(QStringLiteral("2"));
  d.accept();
  EXPECT_EQ(spec.variables, 2);
  EXPECT_EQ(spec.enterByRows, 0);
}

// Runs three formulas on one sheet, each in a fresh dialog: one adds a variable, one rewrites a
// column and adds another, one fails and must change nothing in the sheet. The steps build on each
// other's columns.
TEST_F(DataDialogs, TransformWritesTheVariablesAFormulaAssigns) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  CZAVGridView* view = view_of(doc);
  {
    CdlgGridDataTransform t(view);
    EXPECT_EQ(t.m_functions->count(), 27);
    EXPECT_EQ(t.m_functions->item(0)->text(), QStringLiteral("ABS"));
    EXPECT_EQ(t.m_syntax->text(), QStringLiteral("NewVar = ABS(X);"));
    EXPECT_EQ(t.m_description->text(), QStringLiteral("The absolute value of X."));
    // Index 26 is the last of the 27 functions; choosing a row updates the syntax line.
    t.m_functions->setCurrentRow(26);
    EXPECT_EQ(t.m_syntax->text(), QStringLiteral("NewVar = CtoInt(OldVar);"));
    // Typed without a closing semicolon; the saved formula checked below has one added.
    t.m_formula->setPlainText(QStringLiteral("NewVar = ABS(V1)"));
    EXPECT_TRUE(t.OnTransform());
    EXPECT_EQ(t.result(), QDialog::Accepted);
  }
  ASSERT_EQ(doc->GetVariableCount(), 4);
  EXPECT_EQ(doc->GetVariableName(3), "NewVar");
  // ReadNumericColumn counts from 1 and GetVariableName from 0, so both lines mean the fourth
  // variable. 1.0e35 stands for an empty cell and passes through ABS unchanged.
  EXPECT_EQ(doc->ReadNumericColumn(4), (std::vector<double>{1, 2.5, 1.0e35}));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(file_bytes(CdlgGridDataTransform::default_formula_path()), QByteArray("NewVar = ABS(V1);"));

  // The last formula comes back; a column is rewritten in place.
  {
    CdlgGridDataTransform t(view);
    EXPECT_EQ(t.m_formula->toPlainText(), QStringLiteral("NewVar = ABS(V1);"));
    // x is assigned twice and gives a single new column with the last value, 2, even in case 3
    // where V1 is empty.
    t.m_formula->setPlainText(QStringLiteral("V1 = V1 / 3;\nx = 1; x = 2;"));
    EXPECT_TRUE(t.OnTransform());
  }
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1.0 / 3, 2.5 / 3, 1.0e35}));
  ASSERT_EQ(doc->GetVariableCount(), 5);
  EXPECT_EQ(doc->ReadNumericColumn(5), (std::vector<double>{2, 2, 2}));
  // Neither transformation went onto the undo stack, though both changed the sheet.
  EXPECT_EQ(view->undo_stack()->count(), 0);

  // An error applies nothing; the default file holds the formula anyway.
  const std::vector<double> before = doc->ReadNumericColumn(1);
  {
    CdlgGridDataTransform t(view);
    t.m_formula->setPlainText(QStringLiteral("a = 1;\nb = V1 / V2;"));
    // Puts a zero into V2 so that the second formula line divides by it. V1 was copied before
    // this, and the store does not touch it.
    doc->StoreCellNumber(2, 2, 0.0);
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(t.OnTransform()); }), "MSG -: Divide by 0 error on line 2\n");
  }
  // `a = 1;` worked on its own but no column was added: results reach the sheet when the whole
  // formula has run without an error.
  EXPECT_EQ(doc->GetVariableCount(), 5);
  EXPECT_EQ(doc->ReadNumericColumn(1), before);
  // The formula is saved before it is evaluated, so one that fails can be called up again and
  // corrected.
  EXPECT_EQ(file_bytes(CdlgGridDataTransform::default_formula_path()), QByteArray("a = 1;\nb = V1 / V2;"));
}

TEST_F(DataDialogs, FormulaFilesAreSavedWithCarriageReturnsAndRetrieved) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CdlgGridDataTransform t(view_of(doc));
  t.m_formula->setPlainText(QStringLiteral("a = 1;\nb = 2;"));
  // One name without an extension and one with it: the first gets .zvu added, the second is used
  // as it is.
  const QString f = dir_.path() + QStringLiteral("/f");
  const QString g = dir_.path() + QStringLiteral("/g.zvu");
  queue_chooser_answer(f);
  t.OnSave();
  queue_chooser_answer(g);
  t.OnSave();
  EXPECT_EQ(file_bytes(f + QStringLiteral(".zvu")), QByteArray("a = 1;\r\nb = 2;"));
  EXPECT_EQ(file_bytes(g), QByteArray("a = 1;\r\nb = 2;"));
  EXPECT_FALSE(QFile::exists(g + QStringLiteral(".zvu")));
  t.m_formula->clear();
  queue_chooser_answer(g);
  // Reading turns the carriage return and line feed pairs back into plain line feeds, so the text
  // equals what was typed.
  t.OnRetrieve();
  EXPECT_EQ(t.m_formula->toPlainText(), QStringLiteral("a = 1;\nb = 2;"));
  // Cancelled choosers change nothing.
  t.OnRetrieve();
  // No chooser answer was queued for this last call, which counts as Cancel, so the formula stays.
  EXPECT_EQ(t.m_formula->toPlainText(), QStringLiteral("a = 1;\nb = 2;"));
}

TEST_F(DataDialogs, TransformIsRefusedOnAMatrixSheet) {
  CZAVGridDoc* m = open_sheet(
      write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1", "V2"}, {{1, .5, 1, 0}, {.5, 1, 1, 0}}, 50)));
  ASSERT_NE(m, nullptr);
  // The refusal is expected before any dialog opens, so no driver is queued for the command.
  activate(m);
  EXPECT_EQ(messages_of([&] { view_of(m)->OnCmdMsg(57367, nullptr); }),
            "MSG 11038: Variable Transformation can only apply to a raw data file.\n");
}

TEST_F(DataDialogs, ZoomAndGoTo) {
  {
    CZoomDlg z;
    EXPECT_EQ(z.m_edit->text(), QStringLiteral("100"));
    z.show();
    // 24 and 201 lie just outside the permitted range; 25 and 200 further down are its two ends
    // and must be accepted.
    for (const char* bad : {"24", "201", "abc"}) {
      z.m_edit->setText(QString::fromLatin1(bad));
      EXPECT_EQ(messages_of([&] { z.accept(); }), "MSG -: Please enter an integer between 25 and 200.\n")
          << bad;
    }
    for (int good : {25, 200}) {
      z.m_edit->setText(QString::number(good));
      z.accept();
      EXPECT_EQ(z.m_nZoomPercent, good);
    }
  }
  // The current cell moves; the case selection stays (a fresh sheet's
  // current cell selects nothing).
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  activate(doc);
  EXPECT_EQ(selected_grid_rows(view_of(doc)), (std::vector<int>{}));
  select_grid_rows(view_of(doc), 1, 2);
  // The bad row number is refused with a message and the dialog stays usable, so the same driver
  // can go on to type a valid cell and press OK.
  queue_dialog_driver([](QDialog& d) {
    auto& g = dynamic_cast<CdlgGridEditGoto&>(d);
    g.m_row->setText(QStringLiteral("x"));
    EXPECT_EQ(messages_of([&] { g.accept(); }), "MSG -: Please enter an integer.\n");
    g.m_row->setText(QStringLiteral("3"));
    g.m_column->setText(QStringLiteral("2"));
    g.accept();
  });
  view_of(doc)->OnCmdMsg(32784, nullptr);
  EXPECT_EQ(view_of(doc)->current_row(), 3);
  EXPECT_EQ(view_of(doc)->current_column(), 2);
  // Rows 1 and 2 are still selected although the current cell is now in row 3.
  EXPECT_EQ(selected_grid_rows(view_of(doc)), (std::vector<int>{1, 2}));
}

// Checks both modes on eight cases and then the limit of 200. List items count from 0 and sheet
// rows from 1, so item 0 is row 1.
TEST_F(DataDialogs, SelectByNumberReplacesOrAppends) {
  zav_fixture::Sheet s;
  s.variables = {zav_fixture::Variable::numeric("V1", {1, 2, 3, 4, 5, 6, 7, 8}),
                 zav_fixture::Variable::numeric("V2", {1, 2, 3, 4, 5, 6, 7, 8})};
  CZAVGridDoc* doc = open_sheet(write_sheet("eight.zvd", s));
  CZAVGridView* view = view_of(doc);
  select_grid_rows(view, 3, 7);
  {
    CSelectByNumber d(view);
    EXPECT_EQ(d.m_listCases->count(), 8);
    EXPECT_EQ(d.m_listCases->item(0)->text(), QStringLiteral("Case 1"));
    EXPECT_TRUE(d.m_append->isChecked());
    // Append is the proposed mode, so Replace has to be chosen; rows 3 to 7 are then given up for
    // row 1.
    d.m_replace->click();
    d.m_listCases->item(0)->setSelected(true);
    d.accept();
  }
  EXPECT_EQ(selected_grid_rows(view), (std::vector<int>{1}));
  {
    CSelectByNumber d(view);
    d.m_listCases->item(1)->setSelected(true);
    d.m_listCases->item(3)->setSelected(true);
    d.accept();
  }
  // Append was left on, so items 1 and 3 add rows 2 and 4 to the row 1 kept from before.
  EXPECT_EQ(selected_grid_rows(view), (std::vector<int>{1, 2, 4}));

  // Of 250 chosen cases the first 200 are taken.
  zav_fixture::Sheet many;
  std::vector<double> cells(250);
  for (int i = 0; i < 250; ++i) cells[static_cast<std::size_t>(i)] = i + 1;
  many.variables = {zav_fixture::Variable::numeric("V1", cells), zav_fixture::Variable::numeric("V2", cells)};
  CZAVGridView* manyView = view_of(open_sheet(write_sheet("many.zvd", many)));
  CSelectByNumber d(manyView);
  ASSERT_EQ(d.m_listCases->count(), 250);
  d.m_listCases->selectAll();
  d.accept();
  // Cases 201 to 250 are dropped without a message.
  std::vector<int> first200(200);
  for (int i = 0; i < 200; ++i) first200[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(selected_grid_rows(manyView), first200);
}

// Apply writes to the dialog's own records, OK copies them to the document and Cancel drops them.
// The kinds met here are 1 to 3 for discrete codes, 4 for a range and 5 for a range with one
// value.
TEST_F(DataDialogs, MissingValueCodesAreEditedInAWorkingCopy) {
  zav_fixture::Sheet s;
  zav_fixture::Variable a = zav_fixture::Variable::numeric("A", {1, 2});
  // With kind 5 the single value is in code 1, the upper end in code 2 and the lower end in code
  // 3; that is why 90 appears as low and 99 as high.
  a.missingKind = 5;
  a.missingCode1 = -1;
  a.missingCode2 = 99;
  a.missingCode3 = 90;
  s.variables = {a, zav_fixture::Variable::numeric("B", {3, 4}), zav_fixture::Variable::numeric("C", {5, 6})};
  CZAVGridDoc* doc = open_sheet(write_sheet("codes.zvd", s));
  ASSERT_NE(doc, nullptr);
  {
    CdlgGridDataMissingValues d(doc);
    d.m_variables->setCurrentRow(0);
    EXPECT_TRUE(d.m_mode[2]->isChecked());
    EXPECT_EQ(d.m_mode[2]->text(), QStringLiteral("Range and one missing value"));
    EXPECT_EQ(d.m_low->text(), QStringLiteral("90.00"));
    EXPECT_EQ(d.m_high->text(), QStringLiteral("99.00"));
    EXPECT_EQ(d.m_value->text(), QStringLiteral("-1.00"));

    // Two variables at once: the warning first; Cancel and Discard stop.
    d.m_mode[1]->click();
    d.m_variables->clearSelection();
    d.m_variables->item(1)->setSelected(true);
    d.m_variables->item(2)->setSelected(true);
    d.m_discrete[0]->setText(QStringLiteral("8"));
    d.m_discrete[1]->setText(QStringLiteral("9"));
    // Either button must leave the records as they were. Buttons are found by their text, so the &
    // that marks the shortcut key belongs to the string.
    for (const char* button : {"Cancel", "&Discard"}) {
      queue_dialog_driver([button](QDialog& w) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
          if (b->text() == QLatin1String(button)) b->click();
      });
      d.OnApply();
      EXPECT_EQ(d.m_records[1].missingKind, 0.0) << button;
    }
    queue_dialog_driver([](QDialog& w) {
      auto& warning = dynamic_cast<CdlgGridWarning&>(w);
      EXPECT_EQ(warning.m_text->text(), QStringLiteral("Previously defined Missing could be overridden"));
      warning.accept();
    });
    d.OnApply();
    for (int k : {1, 2}) {
      // Two codes were typed, so the kind is 2 and the unused third code is 1.0e35.
      EXPECT_EQ(d.m_records[k].missingKind, 2.0);
      EXPECT_EQ(d.m_records[k].missingCode1, 8.0);
      EXPECT_EQ(d.m_records[k].missingCode2, 9.0);
      EXPECT_EQ(d.m_records[k].missingCode3, 1.0e35);
    }
    // High alone: everything up to 99 is missing.
    d.m_variables->clearSelection();
    d.m_variables->item(0)->setSelected(true);
    d.m_mode[2]->click();
    d.m_high->setText(QStringLiteral("99"));
    d.OnApply();
    EXPECT_EQ(d.m_records[0].missingKind, 4.0);
    EXPECT_EQ(d.m_records[0].missingCode1, 1.0e35);
    EXPECT_EQ(d.m_records[0].missingCode2, 99.0);
    // An empty lower end is stored as -1.0e35, which leaves the range open downwards; code 1 holds
    // 1.0e35 because no single value was given.
    EXPECT_EQ(d.m_records[0].missingCode3, -1.0e35);
    // The missing value 0 alone: one discrete code.
    d.m_variables->clearSelection();
    d.m_variables->item(2)->setSelected(true);
    d.m_mode[2]->click();
    d.m_low->clear();
    d.m_high->clear();
    // A typed 0 is a code like any other and must not be taken for an empty box. With both ends of
    // the range empty, the kind falls back to 1.
    d.m_value->setText(QStringLiteral("0"));
    queue_dialog_driver([](QDialog& w) { dynamic_cast<CdlgGridWarning&>(w).accept(); });
    d.OnApply();
    // Drops the driver in case Apply did not ask, so that it cannot answer a later dialog.
    clear_dialog_drivers();
    EXPECT_EQ(d.m_records[2].missingKind, 1.0);
    EXPECT_EQ(d.m_records[2].missingCode1, 0.0);
    // Cancel drops the working copy.
    d.reject();
  }
  EXPECT_EQ(doc->GetVariableRecord(1).missingKind, 0.0);
  EXPECT_FALSE(doc->IsModified());
  {
    CdlgGridDataMissingValues d(doc);
    d.m_variables->item(1)->setSelected(true);
    d.m_mode[1]->click();
    // Just the third box is filled, yet the kind becomes 3 and the code stays in third place: the
    // kind follows the last box in use, not the number of filled ones.
    d.m_discrete[2]->setText(QStringLiteral("7"));
    d.OnApply();
    d.accept();
  }
  EXPECT_EQ(doc->GetVariableRecord(1).missingKind, 3.0);
  EXPECT_EQ(doc->GetVariableRecord(1).missingCode3, 7.0);
  EXPECT_TRUE(doc->IsModified());

  CZAVGridDoc* m = open_sheet(write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1"}, {{1, 1, 0}}, 5)));
  // The command is refused on a matrix sheet with a message, before a dialog would need a driver.
  EXPECT_EQ(messages_of([&] { view_of(m)->OnCmdMsg(57364, nullptr); }),
            "MSG 11034: Missing data specifications can only apply to a raw data file.\n");
}

// Looks first at what the dialog shows for a raw data sheet, then builds categories: a variable
// that works, one with a value out of range and one with too many values.
TEST_F(DataDialogs, InformationShowsTheSheetAndBuildsCategories) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CZAVGridView* view = view_of(doc);
  select_grid_rows(view, 1, 2);
  {
    CdlgGridDataInformation info(view);
    EXPECT_EQ(info.m_variables->text(), QStringLiteral("3"));
    EXPECT_EQ(info.m_cases->text(), QStringLiteral("3"));
    EXPECT_EQ(info.m_marked->text(), QStringLiteral("2"));
    // For raw data the number of cases is the number of rows and cannot be edited; a matrix sheet
    // enables this button.
    EXPECT_FALSE(info.m_casesButton->isEnabled());
    info.m_list->setCurrentRow(2);
    // The width of the chosen variable is written into the type list, here 8 for the text variable
    // in row 2.
    EXPECT_EQ(info.m_type->itemText(1), QStringLiteral("String - 8"));
    EXPECT_EQ(info.m_type->currentIndex(), 1);
  }
  clear_grid_row_selection(view);

  zav_fixture::Sheet s;
  s.variables = {zav_fixture::Variable::numeric("G", {1, 2, 2, 3, zav_fixture::kEmpty}),
                 zav_fixture::Variable::numeric("MANY", {0, 1, 2, 3, 4}),
                 zav_fixture::Variable::numeric("BIG", {1, 1000, 1, 1, 1})};
  CZAVGridDoc* g = open_sheet(write_sheet("g.zvd", s));
  CZAVGridView* gv = view_of(g);
  {
    CdlgGridDataInformation info(gv);
    info.m_list->setCurrentRow(0);
    CdlgGridDataVariableEdit edit(&info);
    EXPECT_FALSE(edit.m_categorical->isChecked());
    edit.OnCategorical();
    // The values 1, 2 and 3 and the empty cell make four categories; the second 2 adds none. The
    // assertion protects the reads of items 0 and 3.
    ASSERT_EQ(edit.m_codes->count(), 4);
    EXPECT_EQ(edit.m_codes->item(0)->text(), QStringLiteral("       1     GROUP1"));
    EXPECT_EQ(edit.m_codes->item(3)->text(), QStringLiteral("     MIS     GROUP4"));
    edit.accept();
    // The labels reach the document when the edit dialog is accepted, while the information dialog
    // is still open.
    ASSERT_EQ(g->GetValueLabels().size(), 1u);
    EXPECT_EQ(g->GetValueLabels()[0].name(), "G");
    EXPECT_EQ(g->GetValueLabels()[0].entryCount, 4);
    EXPECT_TRUE(g->IsModified());

    info.m_list->setCurrentRow(2);
    CdlgGridDataVariableEdit big(&info);
    EXPECT_EQ(messages_of([&] { big.OnCategorical(); }),
              "MSG -:  Category values must lie between -99 and 999.\n");
    EXPECT_EQ(big.m_codes->count(), 0);
  }
  // Sixteen distinct values are too many.
  zav_fixture::Sheet wide;
  // The values 0 to 15 all lie within the permitted range, so the count of 16 is the reason for
  // the refusal.
  std::vector<double> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(i);
  wide.variables = {zav_fixture::Variable::numeric("W", sixteen)};
  CZAVGridDoc* w = open_sheet(write_sheet("w.zvd", wide));
  {
    CdlgGridDataInformation info(view_of(w));
    info.m_list->setCurrentRow(0);
    CdlgGridDataVariableEdit edit(&info);
    EXPECT_EQ(messages_of([&] { edit.OnCategorical(); }),
              "MSG -:  Grouping variable has more than 15 categories.\n");
  }
}

// The categories come from the values the analyses see: user-missing codes
// join the empty cell as "MIS", only the selected rows count when rows are
// selected, and each distinct value is one category, its code truncated
// toward zero (hand-worked lines, "%8s   %8s").
TEST_F(DataDialogs, CategoriesAreTheDistinctValuesTheAnalysesSee) {
  struct Case {
    const char* what;
    std::vector<double> cells;
    // The same kind and codes as in a variable's record; 1e35 and -1e35 fill the codes a case does
    // not use.
    double missingKind, code1, code2, code3;
    std::vector<int> selected;  // rows
    // Expected list lines, in ascending order of value with MIS last. An empty list means that the
    // variable is refused with `message`.
    std::vector<const char*> lines;
    const char* message;
  } cases[] = {
      {"user-missing 9 is MIS",
       {9, 2, 1, 9},
       1,
       9,
       1e35,
       -1e35,
       {},
       {"       1     GROUP1", "       2     GROUP2", "     MIS     GROUP3"},
       ""},
      {"range 90-99 is MIS",
       {95, 4, 90, 99},
       4,
       1e35,
       99,
       90,
       {},
       {"       4     GROUP1", "     MIS     GROUP2"},
       ""},
      {"selected rows only", {7, 5, 6, 5}, 0, 1e35, 1e35, -1e35, {2, 4}, {"       5     GROUP1"}, ""},
      {"1.2 and 1.7 are two categories of code 1",
       {1.7, 1.2, 1.2},
       0,
       1e35,
       1e35,
       -1e35,
       {},
       {"       1     GROUP1", "       1     GROUP2"},
       ""},
      {"truncated toward zero at both ends",
       {-99.5, 999.9, -0.5},
       0,
       1e35,
       1e35,
       -1e35,
       {},
       {"     -99     GROUP1", "       0     GROUP2", "     999     GROUP3"},
       ""},
      {"-100 is refused",
       {-100, 1},
       0,
       1e35,
       1e35,
       -1e35,
       {},
       {},
       "MSG -:  Category values must lie between -99 and 999.\n"},
      {"1e20 is refused",
       {1e20, 1},
       0,
       1e35,
       1e35,
       -1e35,
       {},
       {},
       "MSG -:  Category values must lie between -99 and 999.\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zav_fixture::Sheet s;
    zav_fixture::Variable v = zav_fixture::Variable::numeric("G", c.cells);
    v.missingKind = c.missingKind;
    v.missingCode1 = c.code1;
    v.missingCode2 = c.code2;
    v.missingCode3 = c.code3;
    s.variables = {v};
    // The counter gives each case a file name of its own.
    CZAVGridDoc* doc = open_sheet(write_sheet("cat" + std::to_string(++n) + ".zvd", s));
    CZAVGridView* view = view_of(doc);
    // Rows are selected one by one because a range from 2 to 4 would take in row 3, whose value 6
    // must not become a category.
    for (int r : c.selected) select_grid_rows(view, r, r);
    CdlgGridDataInformation info(view);
    info.m_list->setCurrentRow(0);
    CdlgGridDataVariableEdit edit(&info);
    EXPECT_EQ(messages_of([&] { edit.OnCategorical(); }), c.message);
    // An assertion, so that the loop below does not ask for items the list lacks.
    ASSERT_EQ(edit.m_codes->count(), static_cast<int>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(edit.m_codes->item(static_cast<int>(i))->text(), QString::fromLatin1(c.lines[i])) << i;
    // A refusal leaves the count at -1, not 0. The limits apply to the truncated code: -99.5
    // becomes -99 and passes, while -100 does not.
    EXPECT_EQ(edit.categoryCount, c.lines.empty() ? -1 : static_cast<int>(c.lines.size()));
  }
}

// Value labels are tied to a variable by name, so a rename has to change the name in both places.
// The saved file's size is checked as well.
TEST_F(DataDialogs, ARenameCarriesTheLabelsAndEveryChangeMarksTheSheet) {
  const QString path = write_sheet("f3.zvd", zav_fixture::f3_sheet());
  CZAVGridDoc* doc = open_sheet(path);
  CZAVGridView* view = view_of(doc);
  {
    CdlgGridDataInformation info(view);
    info.m_list->setCurrentRow(0);
    CdlgGridDataVariableEdit edit(&info);
    EXPECT_TRUE(edit.m_categorical->isChecked());
    // Unticking the box does not remove the labels: they are still in the document after OK, under
    // the new name.
    edit.OnCategorical();  // unchecked
    edit.m_name->setText(QString());
    // The refused OK leaves the dialog in use, and the next lines correct the name and accept it.
    EXPECT_EQ(messages_of([&] { edit.accept(); }), "MSG -:  Variable name is empty.\n");
    edit.m_name->setText(QStringLiteral("AGE"));
    edit.accept();
    EXPECT_EQ(info.nameChanged, 1);
  }
  EXPECT_TRUE(doc->IsModified());
  ASSERT_TRUE(doc->OnSaveDocument(path));
  const zav_fixture::Bytes saved = zav_fixture::read_file(path.toStdString());
  EXPECT_EQ(saved.size(), 631u);
  EXPECT_EQ(doc->GetValueLabels().at(0).name(), "AGE");

  // Twelve characters keep their first eight; two variables may share a name.
  for (int k : {1, 2}) {
    CdlgGridDataInformation info(view);
    info.m_list->setCurrentRow(k);
    CdlgGridDataVariableEdit edit(&info);
    edit.m_name->setText(QStringLiteral("ABCDEFGHIJKL"));
    edit.accept();
    EXPECT_EQ(doc->GetVariableName(k), "ABCDEFGH") << k;
  }
}

// OnSelectType works on the current row of the list and returns whether the change was made. Type
// 1 is text, while types 0 and 2 hold numbers.
TEST_F(DataDialogs, TypeChangesKeepWhatTheCellsMean) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CZAVGridView* view = view_of(doc);
  CdlgGridDataInformation info(view);
  info.m_list->setCurrentRow(0);
  ASSERT_TRUE(info.OnSelectType(2));
  EXPECT_EQ(doc->GetVariableRecord(0).type, 2);
  // The values survive the change of type, including 1.0e35 for the empty cell.
  EXPECT_EQ(doc->ReadNumericColumn(1), (std::vector<double>{1, 2.5, 1.0e35}));
  EXPECT_TRUE(doc->IsModified());

  info.m_list->setCurrentRow(1);
  ASSERT_TRUE(info.OnSelectType(1));
  EXPECT_EQ(doc->GetVariableRecord(1).width, 8);
  EXPECT_EQ(doc->GetColumn(2)->text(1), "0.1");
  // Numbers become short texts that fit the new width of 8, and the change back to type 0 below
  // recovers the same values from them.
  EXPECT_EQ(doc->GetColumn(2)->text(2), "1.5e-07");
  EXPECT_EQ(doc->GetColumn(2)->text(3), "3");
  ASSERT_TRUE(info.OnSelectType(0));
  EXPECT_EQ(doc->ReadNumericColumn(2), (std::vector<double>{0.1, 1.5e-07, 3}));

  info.m_list->setCurrentRow(2);
  // A text such as "abc" has no numeric value, so the whole change is refused and type and cells
  // stay as they were.
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(info.OnSelectType(0)); }),
            "MSG -:  Variable holds texts that are not numbers.\n");
  EXPECT_EQ(doc->GetVariableRecord(2).type, 1);
  EXPECT_EQ(doc->GetColumn(3)->text(1), "abc");
}

// Follows the sample size from the dialog into the saved file. In a matrix sheet it is a stored
// number, independent of the rows.
TEST_F(DataDialogs, AMatrixSampleSizeIsAWholeNumberAboveZero) {
  const QString path = write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1"}, {{1, 1, 0}}, 5));
  CZAVGridDoc* m = open_sheet(path);
  CdlgGridDataInformation info(view_of(m));
  EXPECT_EQ(info.m_cases->text(), QStringLiteral("5"));
  EXPECT_TRUE(info.m_casesButton->isEnabled());
  info.m_list->setCurrentRow(0);
  {
    CdlgGridDataVariableEdit edit(&info);
    // Categories are built from the values of cases, so the box is disabled for a matrix.
    EXPECT_FALSE(edit.m_categorical->isEnabled());
    edit.reject();
  }
  queue_dialog_driver([](QDialog& d) {
    auto& c = dynamic_cast<CdlgGridDataCaseEdit&>(d);
    EXPECT_EQ(c.m_size->text(), QStringLiteral("5"));
    const std::pair<const char*, const char*> refused[] = {
        {"12abc", "MSG -:  Number of cases is not a decimal number !\n"},
        {"0", "MSG -:  Number of cases is less than 1 !\n"},
        {"-5", "MSG -:  Number of cases is less than 1 !\n"}};
    // Each refusal keeps the dialog open for the next text. "12abc" is refused as a whole here,
    // whereas the raw data dialog reads "2x" as 2.
    for (const auto& [text, message] : refused) {
      c.m_size->setText(QString::fromLatin1(text));
      EXPECT_EQ(messages_of([&] { c.accept(); }), message) << text;
    }
    // A decimal number is accepted and cut to its whole part, so 37.9 gives 37 and not 38.
    c.m_size->setText(QStringLiteral("37.9"));
    c.accept();
  });
  info.OnCases();
  EXPECT_EQ(info.m_cases->text(), QStringLiteral("37"));
  EXPECT_TRUE(m->IsModified());
  ASSERT_TRUE(m->OnSaveDocument(path));
  const zav_fixture::Bytes saved = zav_fixture::read_file(path.toStdString());
  std::int32_t n = 0;
  // The saved sample size is a 4-byte integer at offset 128. It is copied out because a pointer
  // into the byte buffer need not be aligned for an integer.
  std::memcpy(&n, saved.data() + 128, 4);
  EXPECT_EQ(n, 37);
}

}  // namespace
