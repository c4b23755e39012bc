// The data-sheet window's command table: matrix guards, enabling rules,
// zoom steps and help.
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QPrinter>
#include <QTest>

#include "../desk_test_support.h"
#include "plots/plots.h"

namespace {

using desk_test::DeskTest;

// Checks the sheet window's commands by number, through two separate paths of the main frame:
// update_command() tells whether a command is enabled, and route_command() runs it. Messages
// raised on the way are caught as text by messages_of() and compared in full. Commands apply to
// the active sheet, so opening a second sheet or calling activate() changes what the next check is
// about. Several tests open a raw sheet and a matrix sheet in turn to show that the same number is
// enabled on one and greyed on the other.
class GridCommands : public DeskTest {
 protected:
  CZAVGridDoc* open_matrix() {
    // Each column holds two values of the square, then its standard deviation and its mean: V1 is
    // 4, 2 with 1 and 0. The square is symmetric, with 2 in both off-diagonal cells.
    return open_sheet(
        write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1", "V2"}, {{4, 2, 1, 0}, {2, 9, 1, 0}}, 50)));
  }
};

TEST_F(GridCommands, GuardedCommandsRefuseAMatrixSheetAndChangeNothing) {
  // One message can serve several commands, as with the four t test numbers 57375 to 57378, so the
  // text alone does not tell which command refused.
  struct Guard {
    int id;
    const char* line;
  } guards[] = {
      {57363, "MSG 11029: You cannot select cases from a covariance matrix file.\n"},
      {57364, "MSG 11034: Missing data specifications can only apply to a raw data file.\n"},
      {32960, "MSG 11039: You can only Split variables in a raw data file.\n"},
      {32961, "MSG 11040: You can only Contract cases in a raw data file.\n"},
      {57367, "MSG 11038: Variable Transformation can only apply to a raw data file.\n"},
      {57368, "MSG 11031: Variable Grouping can only apply to a raw data file.\n"},
      {57370, "MSG 11037: You can only sort variables in a raw data file.\n"},
      {57369, "MSG 11036: Reverse of categories can only apply to a raw data file.\n"},
      {57371, "MSG 11035: Moving average can only apply to variables in a raw data file.\n"},
      {57372, "MSG 11030: Difference of two variables can only apply to a raw data file.\n"},
      {57373, "MSG 11041: You have to use a raw data file to perform descriptive statistics.\n"},
      {57374, "MSG 11042: You have to use a raw data file to compute Frequency.\n"},
      {57375, "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57376, "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57377, "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57378, "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57379, "MSG 11045: You have to use a raw data file to compute Crosstab.\n"},
      {57380, "MSG 11045: You have to use a raw data file to compute Crosstab.\n"},
      {57382, "MSG 11043: You have to use a raw data file to compute ANOVA.\n"},
      {57383, "MSG 11043: You have to use a raw data file to compute ANOVA.\n"},
      {57384, "MSG 11044: You have to use a raw data file to compute General Linear Model.\n"},
      {57386, "MSG 11052: You have to use a raw data file to compute correlation matrix.\n"},
      {57390, "MSG 11047: You have to use a raw data file to compute Nonparametric tests.\n"},
      {57391, "MSG 11048: You have to use a raw data file to perform missing data diagnosis.\n"},
      {57392, "MSG 11049: You have to use a raw data file to perform missing data mean imputation.\n"},
      {57393, "MSG 11050: You have to use a raw data file to perform missing data regression imputation.\n"},
      {57394, "MSG 11051: You have to use a raw data file to perform missing data EM imputation.\n"},
      {57395, "MSG 11053: You have to use a raw data file to Intraclass correlation.\n"},
  };
  // Fails if an entry is dropped from the table or added to it without this count being changed as
  // well.
  ASSERT_EQ(std::size(guards), 28u);
  CZAVGridDoc* doc = open_matrix();
  ASSERT_NE(doc, nullptr);
  const zav_fixture::Bytes before = zav_fixture::read_file(doc->GetPathName().toStdString());
  for (const Guard& g : guards) {
    EXPECT_FALSE(frame()->update_command(g.id).enabled) << g.id;
    // The command is routed although it was just found greyed: the refusal must come from the
    // command itself and not rest on the greying alone. The comparison is exact, so a second
    // message would fail too.
    EXPECT_EQ(messages_of([&] { frame()->route_command(g.id); }), g.line) << g.id;
  }
  // Asked after all the refusals together, so a change made by one of them shows here.
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetVariableCount(), 2);
  // Unguarded ones say nothing.
  for (int id : {57362, 57385, 57387, 57388, 57389})
    EXPECT_EQ(messages_of([&] { frame()->route_command(id); }), "") << id;
}

TEST_F(GridCommands, InsertARowIsForRawDataOnly) {
  CZAVGridDoc* raw = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(frame()->update_command(32964).enabled);
  // 32963 inserts a column and stays enabled on a matrix, where a new variable brings its own row.
  // 32964 inserts a lone row, which would leave the matrix no longer square.
  EXPECT_TRUE(frame()->update_command(32963).enabled);
  // The new matrix sheet becomes the active one while the raw sheet stays open behind it; the
  // checks that follow are about the matrix.
  open_matrix();
  EXPECT_FALSE(frame()->update_command(32964).enabled);
  EXPECT_TRUE(frame()->update_command(32963).enabled);
  EXPECT_TRUE(frame()->update_command(57385).enabled);
  // The data and analysis dialogs come later: greyed on raw data too.
  activate(raw);
  // These ask about the raw sheet again, since activate() has just brought it back to the front.
  // Without that step they would be answered for the matrix.
  for (int id : {57522, 57605, 57359}) EXPECT_FALSE(frame()->update_command(id).enabled) << id;
  // Go To, Information, Use Data, Missing Values and Transformation are
  // here, the Data operations (Group, Sort, Reverse, Moving Average,
  // Differences, Expand, Contract), and the descriptive statistics,
  // frequency, t tests, two-way crosstab and the general linear model.
  for (int id : {57645, 32786, 57384, 32784, 57362, 57363, 57364, 57367, 57368, 57370, 57369,
                 57371, 57372, 32961, 32960, 57373, 57374, 57375, 57376, 57377, 57378, 57379})
    EXPECT_TRUE(frame()->update_command(id).enabled) << id;
  // The factor analysis runs on raw and matrix sheets; its second phase
  // (32920) waits for a first.
  EXPECT_TRUE(frame()->update_command(57385).enabled);
  // No first phase has run on this sheet, so the second one must be greyed even though the
  // analysis itself is available.
  EXPECT_FALSE(frame()->update_command(32920).enabled);
}

// Every Data Plot command has its plot and dialog (the multiple frame needs
// none): enabled on a raw sheet, greyed on a matrix sheet; opening a sheet
// changes nothing in it.
TEST_F(GridCommands, DataPlotCommandsFollowTheRawDataRule) {
  const int built[] = {57396, 57410, 57411, 57413, 57414, 57415, 57416,
                       57417, 57418, 57419, 57420, 57422, 57423, 57425};
  for (int id : built) EXPECT_TRUE(is_plot_command(id)) << id;
  // 57421 lies inside the range of plot numbers, so a plain test for lowest and highest number
  // would wrongly take it in.
  EXPECT_FALSE(is_plot_command(57421)) << "no plot has this id";
  CZAVGridDoc* raw = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(raw, nullptr);
  for (int id : built) EXPECT_TRUE(frame()->update_command(id).enabled) << id;
  EXPECT_FALSE(raw->IsModified());
  // Makes a matrix the active sheet, so the same numbers are now asked about under the other rule.
  open_matrix();
  for (int id : built) EXPECT_FALSE(frame()->update_command(id).enabled) << id;
}

TEST_F(GridCommands, ZoomStepsAndLimits) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CZAVGridView* v = view_of(doc);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->zoom(), 100);
  std::vector<int> up;
  // Asks before each step whether zooming in is still enabled, so the loop ends by the greying
  // rule alone and would not end without it. The last value pushed is the one at which the command
  // is greyed.
  while (frame()->update_command(57354).enabled) {
    frame()->route_command(57354);
    up.push_back(v->zoom());
  }
  // Each step is 1.1 times the one before with the fraction dropped: 121 gives 133.1, so 133, and
  // 146 gives 160.6, so 160. The rounded value is carried on, so the losses add up.
  EXPECT_EQ(up, (std::vector<int>{110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309}));
  // Goes back to 100 first; otherwise the downward steps would start from 309 and give a different
  // series.
  frame()->route_command(57356);
  EXPECT_EQ(v->zoom(), 100);
  std::vector<int> down;
  while (frame()->update_command(57355).enabled) {
    frame()->route_command(57355);
    down.push_back(v->zoom());
  }
  // Divides by 1.1 and drops the fraction: 100 gives 90, 90 gives 81, and 81 gives 73. Multiplying
  // by 0.9 would give 72 there. At 40 the command is greyed.
  EXPECT_EQ(down, (std::vector<int>{90, 81, 73, 66, 60, 54, 49, 44, 40}));
  // Zoom belongs to the view, so it must not lead to a question about saving.
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(GridCommands, HelpFromTheSheetWindow) {
  open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  // The expected text holds the full path below the test's root folder, so the test relies on no
  // help file being there.
  EXPECT_EQ(messages_of([this] { frame()->route_command(32918); }),
            ("MSG -: Help file " + desk_test::root() + "/share/doc/zav/guide/index.html is not installed.\n")
                .toStdString());
}

// The line plot's dialog, answered OK with nothing chosen: refused, so
// cancelled; no plot window.
TEST_F(GridCommands, PlotButtonReachesTheSheetsDialog) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57410); }),
            "MSG 11407: You must select at least one variable.\n");
  // The sheet is still the only document, so the refused dialog has left no plot behind.
  EXPECT_EQ(CDocManager::instance().all_documents().size(), 1u);
}

TEST_F(GridCommands, CopyFindReplaceAndPrint) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CZAVGridView* v = view_of(doc);
  ASSERT_NE(v, nullptr);
  // Copy: tab text of the selected block, edit texts at full precision.
  v->clearSelection();
  v->selectionModel()->select(QItemSelection(v->table()->index(0, 0), v->table()->index(1, 2)),
                              QItemSelectionModel::Select);
  frame()->route_command(57634);
  // The edit texts are copied and not the displayed ones, so the small number arrives as 1.5e-07
  // and not 0.0000. The empty string cell at the end of row 2 still gets its tab, which keeps the
  // columns in line when the text is pasted.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1\t0.1\tabc\n2.5\t1.5e-07\t\n"));

  // Find moves the current cell; replace rewrites matching cells.
  v->set_current_cell(1, 1);
  // A part of a cell is enough, in either case: fgh is found inside the text in row 3 that ends in
  // DEFGH.
  EXPECT_TRUE(v->find_text(QStringLiteral("fgh")));
  EXPECT_EQ(v->current_row(), 3);
  EXPECT_EQ(v->current_column(), 3);
  EXPECT_FALSE(v->find_text(QStringLiteral("zzz")));
  doc->SetModifiedFlag(false);
  // Both find and replace ignore case.
  EXPECT_EQ(v->replace_text(QStringLiteral("abc"), QStringLiteral("xyz")), 2);
  EXPECT_EQ(doc->CellEditText(1, 3), QStringLiteral("xyz"));
  // Only the matching part is exchanged; the rest of the cell keeps its capitals.
  EXPECT_EQ(doc->CellEditText(3, 3), QStringLiteral("xyzDEFGH"));
  EXPECT_TRUE(doc->IsModified());
  // A replacement that is no number leaves a numeric cell alone.
  EXPECT_EQ(v->replace_text(QStringLiteral("2.5"), QStringLiteral("two")), 0);
  EXPECT_EQ(doc->ReadNumericColumn(1).at(1), 2.5);

  // Printing draws pages and changes nothing.
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = dir_.path() + QStringLiteral("/f3.pdf");
  printer.setOutputFileName(pdf);
  // The replacements above have set the flag, so it is cleared here to let the check after
  // printing speak for printing alone.
  doc->SetModifiedFlag(false);
  v->print_to(&printer);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(GridCommands, AcceleratorsReachTheSheet) {
  CZAVGridDoc* doc = open_sheet(write_sheet("f3.zvd", zav_fixture::f3_sheet()));
  CZAVGridView* v = view_of(doc);
  ASSERT_NE(v, nullptr);
  frame()->activateWindow();
  v->setFocus();
  desk_test::process_events();
  // Shortcuts work only in an active window, and some platforms do not grant that to a test, so
  // the test is skipped there instead of failing.
  if (QApplication::activeWindow() != frame())
    GTEST_SKIP() << "the offscreen platform gave the main window no focus";
  const int R = v->table()->rowCount();
  v->clearSelection();
  // Columns 1 and 3 are selected over their full height with column 2 left out, which makes two
  // separate blocks. Deleting those is refused, and the message shows that Ctrl+D reached the
  // delete command without any column being lost.
  for (int c : {1, 3})
    v->selectionModel()->select(QItemSelection(v->table()->index(0, c - 1), v->table()->index(R - 1, c - 1)),
                                QItemSelectionModel::Select);
  EXPECT_EQ(messages_of([v] { QTest::keyClick(v, Qt::Key_D, Qt::ControlModifier); }),
            "MSG 11020: You could only delete one column at a time.\n");
  EXPECT_EQ(doc->GetVariableCount(), 3);
}

}  // namespace
