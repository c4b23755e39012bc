// The analyses' dialogs in a started zavdesk (offscreen, headless): each is
// built on the grid view of an open sheet, its widgets set, OK pressed, and
// the report, the files and the message lines compared.
#include "statistics/analysis_dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "../datasheet/decimal_comma_locale.h"
#include "../desk_test_support.h"
#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "platform/modal_dialog.h"
#include "sheet_dialog_test_support.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::numeric;

// Fixture for the tests below. It takes the started program, dir_, out_, open_sheet, report,
// highlight and messages_of from its base, and adds ways to build a sheet from variables and to
// poke analysis preferences. A usual test builds or opens a sheet, constructs a dialog on its
// view, drives the dialog's slots directly, and compares the messages and the report text.
class AnalysisDialogs : public stat_test::SheetDialogTest {
 protected:
  void TearDown() override {
    // The base teardown comes first, and the matrix sheet goes afterwards. Matrix.zvd is written
    // to the process's current directory rather than to dir_, so without this line it would remain
    // for the next test. Removing a file that does not exist just returns false, which suits the
    // tests that never make one.
    SheetDialogTest::TearDown();
    QFile::remove(QDir::current().absoluteFilePath(QStringLiteral("Matrix.zvd")));
  }
  // The sheet opened, not made the active window's.
  CZAVGridDoc* open_columns(const std::string& name, std::vector<zav_fixture::Variable> variables) {
    // Writes the variables to a sheet file and opens that file, so the dialogs work on a document
    // loaded from disk like a user's. The list order becomes the data-sheet order, which fixes the
    // row numbers the tests highlight. Callers whose command depends on the active window call
    // activate() themselves.
    zav_fixture::Sheet sheet;
    sheet.fileName = name;
    sheet.variables = std::move(variables);
    return open_sheet(write_sheet(name, sheet));
  }
  // Changes one 32-bit analysis preference in memory, by its byte offset in the raw block. The
  // callers do this before they build a dialog, because they check the preset state of its boxes
  // right after construction.
  static void set_preference(std::size_t offset, std::int32_t value) {
    // A failed ASSERT returns from this helper only; the calling test carries on with the
    // preference unchanged.
    ASSERT_NE(thePreferences, nullptr);
    std::uint8_t* raw = thePreferences->analysis->raw.data();
    std::memcpy(raw + offset, &value, 4);
    // The raw bytes and the decoded fields are two views of the same settings. Decoding again
    // after the copy brings the fields in line with the bytes; a changed byte alone would leave
    // them stale.
    thePreferences->analysis->decode(raw);
  }

  // Analysis > Correlations on examples/hs9.zvd: V1-V3, "Covariance Matrix",
  // Cronbach's alpha; the report as a new user sees it (hs9.cov, hs9.alpha.csv).
  void run_hs9_covariances(CZAVGridView* view) {
    // Shared by the plain and the German-locale test, so that both press exactly the same buttons
    // and can be held to the same report text. The view must belong to an open hs9 sheet with nine
    // variables.
    dlgGridStatCorrelations dialog(*view);
    EXPECT_EQ(dialog.variableList()->count(), 9);
    dialog.OnSelect();  // nothing highlighted: nothing moves
    EXPECT_EQ(dialog.selectionList()->count(), 0);
    highlight(dialog.variableList(), {0, 1, 2});
    dialog.OnSelect();
    EXPECT_EQ(dialog.selectionList()->count(), 3);
    dialog.covarianceMatrix()->setChecked(true);
    // The options dialog is a separate object that is never handed to the correlations dialog. Its
    // OnOK has to come before dialog.OnOK, since that is what passes the alpha choice on to the
    // run.
    dlgGridStatCorrelationsOption options;
    options.alpha()->setChecked(true);
    options.OnOK();
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: COVARIANCES DONE !\n");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
};

// Works on a copy in dir_, so the installed example is not touched and the report is named after a
// file in a scratch folder. The size check comes on top of the text comparison: it pins the
// expected constant itself to 423 bytes, so an accidental edit of kHs9Report shows up too.
TEST_F(AnalysisDialogs, Hs9CovariancesForANewUser) {
  const QString path = dir_.path() + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), path));
  CZAVGridDoc* doc = open_sheet(path);
  ASSERT_NE(doc, nullptr);
  run_hs9_covariances(view_of(doc));
  EXPECT_EQ(report("hs9.zvd"), stat_test::kHs9Report);
  EXPECT_EQ(report("hs9.zvd").size(), 423u);
}

// Runs the same analysis while the process uses a decimal comma, and expects the very same bytes
// with decimal points. A number formatted or parsed through the C locale would break the match.
TEST_F(AnalysisDialogs, Hs9CovariancesUnderAGermanLocale) {
  // The guard is built before the sheet is opened and lives to the end of the test, so loading,
  // computing and writing all happen under the locale. Where the locale cannot be made the test is
  // skipped, as it would otherwise pass without testing anything.
  DecimalCommaLocale german;
  if (!german.active()) GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
  const QString path = dir_.path() + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), path));
  CZAVGridDoc* doc = open_sheet(path);
  ASSERT_NE(doc, nullptr);
  run_hs9_covariances(view_of(doc));
  EXPECT_EQ(report("hs9.zvd"), stat_test::kHs9Report);
}

// Covers three things in one flow: the refusal when nothing is selected, the Stay option that
// keeps the dialog open after a run, and a second run while the matrix sheet of the first is still
// an open document.
TEST_F(AnalysisDialogs, CorrelationsDialogRulesAndTheHeldMatrix) {
  CZAVGridDoc* doc = open_columns("items.zvd", stat_test::items_variables());
  ASSERT_NE(doc, nullptr);
  CZAVGridView* view = view_of(doc);
  set_preference(280, 1);
  set_preference(296, 1);
  {
    dlgGridStatCorrelations dialog(*view);
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  At least one variable must be selected !\n");
    // A result of 0 after OnOK means the refusal neither accepted nor rejected the dialog, so the
    // user can correct the choice.
    EXPECT_EQ(dialog.result(), 0);
  }
  dlgGridStatCorrelationsOption options;
  EXPECT_TRUE(options.allPairs()->isChecked());
  EXPECT_TRUE(options.stay()->isChecked());
  // Asks for the matrix as a data sheet. As in the hs9 run, the setting takes effect through
  // options.OnOK and not through a link between the two dialogs, so it must be confirmed before
  // the correlations run below.
  options.matrixSheet()->setChecked(true);
  options.OnOK();
  // Stay: the dialog is still open after the box, and runs again.
  dlgGridStatCorrelations dialog(*view);
  // The dialog has to be shown for the visibility check further down to mean anything: accepting
  // would hide it, while Stay leaves it visible with result 0.
  dialog.show();
  dialog.correlationMatrix()->setChecked(true);
  dialog.OnSelectAll();
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: CORRELATIONS DONE !\n");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
  const QString matrix = QDir::current().absoluteFilePath(QStringLiteral("Matrix.zvd"));
  ASSERT_NE(find_data_sheet_by_path(matrix), nullptr);
  EXPECT_TRUE(find_data_sheet_by_path(matrix)->IsMatrix());
  // Taken while the matrix sheet is open as a document. The second run must be refused the save
  // and leave these bytes alone, but still finish its report.
  const zav_fixture::Bytes before = zav_fixture::read_file(matrix.toStdString());
  // The time stamp in the report name is the same for both runs. With the first report gone, the
  // line looked for below can only come from the second run.
  QFile::remove(out_.path() + QStringLiteral("/items.zvd01Mar03140509.out"));
  dialog.OnRemoveAll();
  highlight(dialog.variableList(), {0, 1});
  dialog.OnSelect();
  // The failed save is reported first and does not stop the analysis: the done message follows,
  // and the report holds the correlation of the two variables chosen this time.
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
            "MSG -: Cannot save file " + matrix.toStdString() + ".\nMSG -: CORRELATIONS DONE !\n");
  EXPECT_EQ(zav_fixture::read_file(matrix.toStdString()), before);
  EXPECT_TRUE(has_line(report("items.zvd"), "         I2    0.7873    1.0000"));
  dialog.close();
}

TEST_F(AnalysisDialogs, AnalysisCommandsOnTheDataSheet) {
  // Each inner list is one column of the matrix sheet: its correlations, then the standard
  // deviation, then the mean. Here that gives an identity matrix with deviations of 1 and means of
  // 0, and 9 is the number of cases.
  const zav_fixture::Sheet m = zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9);
  CZAVGridDoc* matrix = open_sheet(write_sheet("m.zvd", m));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  // The command goes straight to the view, past the menu's enabled state, so it is the handler's
  // own check of the sheet type that answers.
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57386, nullptr); }),
            "MSG 11052: You have to use a raw data file to compute correlation matrix.\n");
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57391, nullptr); }),
            "MSG 11048: You have to use a raw data file to perform missing data diagnosis.\n");
  // 1.0e35 is the missing-value mark, so A has one missing cell and B has none. That is why the
  // question below names variable #2.
  CZAVGridDoc* raw = open_columns("miss.zvd", {numeric("A", {1.0e35, 2}), numeric("B", {1, 2})});
  activate(raw);
  // The answer must be queued before the command runs, because a headless question box takes its
  // reply from the queue. The question's text still appears among the collected messages, ahead of
  // the done line.
  queue_message_answer(IDYES);
  EXPECT_EQ(
      messages_of([&] { view_of(raw)->OnCmdMsg(57391, nullptr); }),
      "MSG -: Variable #2 is not used because it has no missing data.  Ignore all other variables without "
      "missing cells?\nMSG 11816: MISSING DATA DIAGNOSIS DONE !\n");
  // Rows 1-2 of 2 selected is all of them; row 1 alone is a part.
  view_of(raw)->selectRow(0);
  // The view counts rows from 0 and selected_rows from 1, so selecting row 0 gives {1}.
  EXPECT_EQ(view_of(raw)->selected_rows(), (std::vector<int>{1}));
  EXPECT_EQ(messages_of([&] { view_of(raw)->OnCmdMsg(57391, nullptr); }),
            "MSG 11849: You cannot use selected data sheet to perform Missing Data Analysis.\n");
}

// Walks through the refusals in the order OnOK checks them, dependent before independent, then
// runs. The group means are 5, 8 and 4 around a grand mean of 5.667, so the sum of squares between
// groups is 4 * (0.444 + 5.444 + 2.778) = 34.667. Within groups it is 6 on 9 degrees of freedom,
// which gives F = 17.333 / 0.667 = 26.
TEST_F(AnalysisDialogs, OneWayDialog) {
  CZAVGridDoc* doc = open_columns("one.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                              numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  dlgGridStatAnovaOneWay dialog(*view_of(doc));
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  A dependent variable must be selected!\n");
  dialog.OnDependent();  // nothing highlighted: nothing chosen
  EXPECT_TRUE(dialog.dependent()->text().isEmpty());
  highlight(dialog.variableList(), {0});
  dialog.OnDependent();
  EXPECT_EQ(dialog.dependent()->text(), QStringLiteral("Y"));
  EXPECT_EQ(dialog.variableList()->count(), 1);
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  An independent variable must be selected!\n");
  // Y has left the list, so row 0 is now GROUP. The row numbers refer to what the list still
  // holds, not to the data sheet.
  highlight(dialog.variableList(), {0});
  dialog.OnIndependent();
  EXPECT_EQ(dialog.independent()->text(), QStringLiteral("GROUP"));
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(
      has_line(report("one.zvd"), "GROUP                  34.667     2        17.333   26.000    0.000"));
}

// The dependent sits between the two factors, so the run also shows that roles follow the choices
// and not the column order. The cell means are 3.5, 5.5, 8 and 4, 7.5, 11.5. Four of the six
// interaction residuals are 0.75 in size and two are 0, so with two cases a cell the sum is 2 * 4
// * 0.5625 = 4.5. The error mean square is 4 / 6, giving F = 2.25 / 0.667 = 3.375.
TEST_F(AnalysisDialogs, TwoWayDialog) {
  CZAVGridDoc* doc = open_columns("two.zvd", {numeric("A", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}),
                                              numeric("Y", {3, 4, 5, 6, 7, 9, 4, 4, 8, 7, 12, 11}),
                                              numeric("B", {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3})});
  dlgGridStatAnovaTwoWay dialog(*view_of(doc));
  highlight(dialog.variableList(), {1, 2});
  dialog.OnDependent();  // only the first highlighted one
  EXPECT_EQ(dialog.dependent()->text(), QStringLiteral("Y"));
  EXPECT_EQ(dialog.variableList()->count(), 2);
  highlight(dialog.variableList(), {0});
  dialog.OnIndependents();
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  Two independent variables must be selected!\n");
  // A moved out with the first press, so row 0 is B this time. One factor was refused above; the
  // second completes the pair.
  highlight(dialog.variableList(), {0});
  dialog.OnIndependents();
  EXPECT_EQ(dialog.independents()->count(), 2);
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_TRUE(
      has_line(report("two.zvd"), "INTERACTION             4.500     2         2.250    3.375    0.104"));
}

// Takes the three-way dialog through a missing row variable, a string control variable and its
// replacement, and then a run with the dialog staying open. A, B and C are coded 1 and 2 over 16
// cases, so each table cell is a count out of 16.
TEST_F(AnalysisDialogs, CrosstabDialog) {
  CZAVGridDoc* doc =
      open_columns("ct.zvd", {numeric("A", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}),
                              numeric("B", {1, 1, 1, 2, 2, 2, 1, 2, 1, 1, 2, 2, 2, 2, 2, 1}),
                              numeric("C", {1, 2, 1, 1, 2, 1, 2, 2, 1, 1, 1, 2, 2, 2, 1, 2}),
                              zav_fixture::Variable::string("S", 8, std::vector<std::string>(16, "x"))});
  // Both presets are set before the dialog is built. The checks that follow show percentages and
  // stay ticked and the expected counts still off.
  set_preference(184, 1);
  set_preference(192, 1);
  dlgGridStatCrosstabThree dialog(*view_of(doc));
  EXPECT_TRUE(dialog.percentages()->isChecked());
  EXPECT_FALSE(dialog.expected()->isChecked());
  EXPECT_TRUE(dialog.stay()->isChecked());
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  A row variable must be selected!\n");
  highlight(dialog.variableList(), {0});
  dialog.OnRow();
  highlight(dialog.variableList(), {0});
  dialog.OnColumn();
  // A and B have left the list, so it holds C and S, and row 1 is S. The dialog accepts a string
  // variable here and refuses it only in OnOK.
  highlight(dialog.variableList(), {1});
  dialog.OnControl();  // the string variable
  EXPECT_EQ(dialog.controlVariable()->text(), QStringLiteral("S"));
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: Control variable is alphanumeric.\n");
  highlight(dialog.variableList(), {0});
  dialog.OnControl();  // C instead; S returns to the list
  EXPECT_EQ(dialog.controlVariable()->text(), QStringLiteral("C"));
  EXPECT_EQ(dialog.variableList()->count(), 1);
  dialog.show();
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: CROSSTAB DONE !\n");
  EXPECT_TRUE(dialog.isVisible());
  // Under full independence the expected counts are 8 * 7 * 8 / 256 = 1.75 for B = 1 and 2.25 for
  // B = 2. The eight cells then add up to 0.762, with 8 - 1 - 3 = 4 degrees of freedom.
  EXPECT_TRUE(has_line(report("ct.zvd"), "Pearson               0.762           4      0.943"));
  // Two cases out of 16 are 12.50 percent, and the row of two such cells adds up to 25.00.
  EXPECT_TRUE(has_line(report("ct.zvd"), "|     CELL %|      12.50|      12.50|      25.00|"));
  dialog.close();
}

// The scratch file in $t/tmp, ProductName "ZAVTEST" (as a new user's
// installation would give them).
void use_scratch_folder(const QString& out) {
  const QString tmp = desk_test::root() + QStringLiteral("/tmp");
  QDir().mkpath(tmp);
  QFile ini(desk_test::root() + QStringLiteral("/zavdesk.ini"));
  // Truncate replaces the whole installation file, so the start-up and install paths have to be
  // written again next to the new keys, or they would be lost. A failed open returns from this
  // function only, not from the test that called it.
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write(
      QStringLiteral("StartupPath=%1\nInstallPath=%2\nProductName=ZAVTEST\nOutputPath=%3\nTempFilePath=%4\n")
          .arg(desk_test::startup_folder(), desk_test::install_folder(), out, tmp)
          .toUtf8());
}

// Checks the selection rules, the handling of string variables, the result sheet describe.zvd, and
// a second run while that sheet is still open.
TEST_F(AnalysisDialogs, DescriptiveDialogAndTheHeldResultSheet) {
  use_scratch_folder(out_.path());
  CZAVGridDoc* doc = open_columns(
      "t1.zvd", {numeric("V1", {1, 2, 3, 4}), zav_fixture::Variable::string("S1", 8, {"a", "b", "c", "d"}),
                 numeric("V2", {5, 5, 5, 5})});
  ASSERT_NE(doc, nullptr);
  set_preference(0, 1);
  CdlgGridStatDescStatistics dialog(*view_of(doc));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Descriptive Statistics"));
  EXPECT_TRUE(dialog.option()->isChecked());
  // The widget's object name and the accessor must lead to the same box.
  EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("4")), dialog.option());
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  You must select at least one variable !\n");
  highlight(dialog.variableList(), {1});
  dialog.OnAddVariable();
  // With nothing but a string variable selected there is nothing to compute, so the run is refused
  // and S1 stays in the selection. Once a numeric variable joins it, the same S1 only brings a
  // notice and is left out.
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: Selected variables are all alphanumeric.\n");
  EXPECT_EQ(dialog.result(), 0);
  EXPECT_EQ(dialog.selectionList()->count(), 1);
  highlight(dialog.variableList(), {0, 1});
  dialog.OnAddVariable();
  ASSERT_EQ(dialog.selectionList()->count(), 3);
  // S1 was added first and yet stands second: the selection keeps data-sheet order, not the order
  // of adding. The hierarchical regression dialog does the opposite.
  EXPECT_EQ(dialog.selectionList()->item(1)->text(), QStringLiteral("S1"));
  const QString described = QDir::current().absoluteFilePath(QStringLiteral("describe.zvd"));
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
            "MSG -: Selected variable is alphanumeric, and is ignored.\nMSG -: DESCRIPTIVE STATS DONE !\n");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::string r = report("t1.zvd");
  // For 1, 2, 3, 4 the mean is 2.5, the sum 10 and the sum of squared deviations 2.25 + 0.25 +
  // 0.25 + 2.25 = 5.
  EXPECT_TRUE(has_line(r, "     1        V1         4       2.500         10.000          5.000"));
  // V2 keeps its number 3 from the data sheet although S1 was dropped, so the numbering has a gap
  // instead of closing up.
  EXPECT_TRUE(has_line(r, "     3        V2         4       5.000         20.000          0.000"));
  // V2 is constant. The figures that depend on its spread must print as 0.000 and not as the
  // outcome of a division by zero.
  EXPECT_TRUE(has_line(r, "     3       0.000       0.000       0.000"));
  // The result sheet's window came before the report's.
  CZAVGridDoc* sheet = find_data_sheet_by_path(described);
  ASSERT_NE(sheet, nullptr);
  // One row for each variable described: V1 and V2, without S1.
  EXPECT_EQ(sheet->GetRowCount(), 2);
  const std::vector<CDocument*> docs = CDocManager::instance().all_documents();
  const auto at_sheet = std::find(docs.begin(), docs.end(), static_cast<CDocument*>(sheet));
  const auto at_report = std::find_if(docs.begin(), docs.end(), [](CDocument* d) {
    return d->GetPathName().endsWith(QStringLiteral("t1.zvd01Mar03140509.out"));
  });
  EXPECT_LT(at_sheet - docs.begin(), at_report - docs.begin());
  // Again while it is open: its file stays, the report and the box follow.
  const zav_fixture::Bytes before = zav_fixture::read_file(described.toStdString());
  // The second run writes a report of the same name, so the old one is removed to make sure the
  // check below reads the new one.
  QFile::remove(out_.path() + QStringLiteral("/t1.zvd01Mar03140509.out"));
  CdlgGridStatDescStatistics again(*view_of(doc));
  highlight(again.variableList(), {0});
  again.OnAddVariable();
  EXPECT_EQ(messages_of([&] { again.OnOK(); }),
            "MSG -: Cannot save file " + described.toStdString() + ".\nMSG -: DESCRIPTIVE STATS DONE !\n");
  EXPECT_EQ(zav_fixture::read_file(described.toStdString()), before);
  EXPECT_TRUE(
      has_line(report("t1.zvd"), "     1        V1         4       2.500         10.000          5.000"));
  // describe.zvd lies in the current directory, and the fixture's teardown removes only
  // Matrix.zvd. The documents are closed first, so the file is no longer held by an open sheet
  // when it is deleted.
  CDocManager::instance().CloseAllDocuments();
  QFile::remove(described);
}

// Reaches the dialog through its command instead of constructing it, which also covers the link
// from command number to dialog class.
TEST_F(AnalysisDialogs, FrequencyDialogThroughItsCommand) {
  CZAVGridDoc* doc = open_columns("f.zvd", {numeric("V1", {1, 1, 2, 1.0e35})});
  ASSERT_NE(doc, nullptr);
  activate(doc);
  set_preference(52, 1);
  // The driver has to be queued before the command is sent: the command does not return until its
  // dialog is done, and the driver acts as the user meanwhile. The cast doubles as a check that
  // the right dialog opened; a failing ASSERT in here leaves only the lambda.
  queue_dialog_driver([this](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatFrequency*>(&d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Frequency Tables"));
    EXPECT_TRUE(dialog->option()->isChecked());
    highlight(dialog->variableList(), {0});
    dialog->findChild<QPushButton*>(QStringLiteral("7"))->click();
    EXPECT_EQ(dialog->variableList()->count(), 0);
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57374, nullptr); }), "MSG -: FREQUENCY TABLES DONE !\n");
  const std::string r = report("f.zvd");
  // The three valid values count as cases. The fourth is missing and gets a line of its own: 1 of
  // 4 is 25.00 percent, which brings the cumulative figure to 100.00.
  EXPECT_TRUE(has_line(r, "        CASES:              3"));
  EXPECT_TRUE(has_line(r, "       MISSING              1      25.00         100.00"));
  const zav_fixture::Sheet m = zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9);
  CZAVGridDoc* matrix = open_sheet(write_sheet("m.zvd", m));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57373, nullptr); }),
            "MSG 11041: You have to use a raw data file to perform descriptive statistics.\n");
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57374, nullptr); }),
            "MSG 11042: You have to use a raw data file to compute Frequency.\n");
}

// Every refusal and the final run happen inside one dialog session, so the messages are collected
// around the command and compared as one string, in the order of the OnOK calls.
TEST_F(AnalysisDialogs, TwoWayCrosstabDialog) {
  CZAVGridDoc* doc =
      open_columns("ct2.zvd", {numeric("A", {1, 1, 2, 2}), numeric("B", {1, 2, 1, 1}),
                               zav_fixture::Variable::string("S", 8, std::vector<std::string>(4, "x"))});
  ASSERT_NE(doc, nullptr);
  activate(doc);
  set_preference(184, 1);
  queue_dialog_driver([](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatCrosstabTwo*>(&d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Two-way Crosstab"));
    EXPECT_TRUE(dialog->percentages()->isChecked());
    EXPECT_FALSE(dialog->expected()->isChecked());
    dialog->OnOK();
    dialog->OnSelectRowVariable();  // nothing highlighted: nothing chosen
    EXPECT_TRUE(dialog->rowVariable()->text().isEmpty());
    highlight(dialog->variableList(), {0});
    dialog->findChild<QPushButton*>(QStringLiteral("17"))->click();
    EXPECT_EQ(dialog->rowVariable()->text(), QStringLiteral("A"));
    // Unlike in the three-way dialog, a chosen variable stays in the list. The rows therefore do
    // not shift: row 2 is S and row 1 is B in the steps below.
    EXPECT_EQ(dialog->variableList()->count(), 3);
    dialog->OnOK();
    highlight(dialog->variableList(), {2});
    dialog->OnSelectColumnVariable();
    dialog->OnOK();
    // After three refused OnOK calls the dialog must still be undecided; only the last one, with a
    // numeric column variable, may accept it.
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    highlight(dialog->variableList(), {1});
    dialog->OnSelectColumnVariable();
    EXPECT_EQ(dialog->columnVariable()->text(), QStringLiteral("B"));
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57379, nullptr); }),
            "MSG -:  A row variable must be selected!\nMSG -:  A column variable must be selected!\n"
            "MSG -: Column variable is alphanumeric.\nMSG -: CROSSTAB DONE !\n");
  const std::string r = report("ct2.zvd");
  // The row A = 1 has one case under each value of B, so it reads 1, 1 and the total 2. Out of
  // four cases these are 25, 25 and 50 percent.
  EXPECT_TRUE(has_line(r, "|          1|          1|          1|          2|"));
  EXPECT_TRUE(has_line(r, "|     CELL %|      25.00|      25.00|      50.00|"));
}

// Takes the one-sample, paired, matched and independent dialogs over one sheet. The paired block
// looks only at how variables are chosen and never presses OK, so it leaves no report behind.
TEST_F(AnalysisDialogs, TTestDialogs) {
  CZAVGridDoc* doc =
      open_columns("tt.zvd", {numeric("V1", {5, 7, 9, 1, 2, 4}), numeric("V2", {1, 2, 4, 5, 6, 9}),
                              numeric("G", {1, 1, 1, 2, 2, 2})});
  ASSERT_NE(doc, nullptr);
  const double preset = 2.5;
  // This preference is a double, so set_preference with its four bytes does not fit. The eight
  // bytes are copied the same way and decoded again, and the one-sample dialog must then show
  // 2.50.
  std::memcpy(thePreferences->analysis->raw.data() + 80, &preset, 8);
  thePreferences->analysis->decode(thePreferences->analysis->raw.data());
  {
    dlgGridStatTTestOneSample dialog(*view_of(doc));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("One-Sample t-test"));
    EXPECT_EQ(dialog.testValue()->text(), QStringLiteral("2.50"));
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  Exactly one variable must be selected!\n");
    highlight(dialog.variableList(), {0});
    dialog.findChild<QPushButton*>(QStringLiteral("8"))->click();
    EXPECT_EQ(dialog.testVariable()->text(), QStringLiteral("V1"));
    // No number, a second decimal point, and a sign without digits. Each must be refused as a
    // whole rather than read up to the first bad character, and the chosen variable has to survive
    // the refusal.
    for (const char* bad : {"abc", "1.2.3", "-"}) {
      dialog.testValue()->setText(QString::fromLatin1(bad));
      EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  Test Value is not a decimal number !\n") << bad;
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(dialog.testVariable()->text(), QStringLiteral("V1"));
    }
    // Blanks around the number are accepted, and the sign is kept: the report shows -1.500.
    dialog.testValue()->setText(QStringLiteral(" -1.5 "));
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: T-TEST DONE !\n");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(has_line(report("tt.zvd"), " Compare        V1 with test value =  -1.500"));
    QFile::remove(out_.path() + QStringLiteral("/tt.zvd01Mar03140509.out"));
  }
  {
    dlgGridStatTTestPaired dialog(*view_of(doc));
    highlight(dialog.variableList(), {0, 1, 2});
    // Three at once are refused entirely; the dialog does not take the first two of them.
    EXPECT_EQ(messages_of([&] { dialog.OnAddVariable(); }),
              "MSG -:  At most two variables may be selected!\n");
    EXPECT_EQ(dialog.testVariables()->count(), 0);
    highlight(dialog.variableList(), {1});
    dialog.OnAddVariable();
    highlight(dialog.variableList(), {0});
    dialog.OnAddVariable();  // the latest is the first variable
    EXPECT_EQ(dialog.first(), 0);
    EXPECT_EQ(dialog.second(), 1);
    EXPECT_EQ(dialog.testVariables()->count(), 2);
    EXPECT_EQ(dialog.variableList()->count(), 1);
    highlight(dialog.variableList(), {0});
    dialog.OnAddVariable();  // G first, V1 second, V2 back in the list
    // first() and second() are data-sheet columns counted from 0. Each newcomer becomes the first,
    // the old first moves to second, and the old second goes back to the list: after V2, V1 and G
    // the pair is 2 and 0.
    EXPECT_EQ(dialog.first(), 2);
    EXPECT_EQ(dialog.second(), 0);
    EXPECT_EQ(dialog.variableList()->item(0)->text(), QStringLiteral("V2"));
    highlight(dialog.variableList(), {0});
    dialog.OnAddVariable();
    highlight(dialog.testVariables(), {});
    dialog.variableList()->clearSelection();
    // V2 has come in again and pushed G to second place. Clearing the highlights in both lists has
    // no effect on the pair.
    EXPECT_EQ(dialog.first(), 1);
    EXPECT_EQ(dialog.second(), 2);
  }
  activate(doc);
  queue_dialog_driver([](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatTTestMatched*>(&d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Matched-Samples t-test"));
    highlight(dialog->variableList(), {0});
    dialog->OnSetTestVariable();
    dialog->OnOK();
    // V1 has moved out, so the list holds V2 and G, and row 1 is G.
    highlight(dialog->variableList(), {1});
    dialog->findChild<QPushButton*>(QStringLiteral("14"))->click();
    EXPECT_EQ(dialog->groupingVariable()->text(), QStringLiteral("G"));
    dialog->testValue()->setText(QStringLiteral("1"));
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57378, nullptr); }),
            "MSG -:  A grouping variable must be selected!\nMSG -: T-TEST DONE !\n");
  // Cases are paired by their position within the groups: 5-1, 7-2 and 9-4 give 4, 5, 5 with mean
  // 4.667. Less the test value of 1 and divided by the standard error 0.333 that is t = 11 on 2
  // degrees of freedom.
  EXPECT_TRUE(has_line(report("tt.zvd"), "   4.667 -   1.000      0.333     11.000       2       0.008"));
  QFile::remove(out_.path() + QStringLiteral("/tt.zvd01Mar03140509.out"));
  queue_dialog_driver([](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatTTestIndependent*>(&d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Independent-Samples t-test"));
    highlight(dialog->variableList(), {1});
    dialog->OnSetTestVariable();
    highlight(dialog->variableList(), {1});
    dialog->OnSetGroupingVariable();
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57377, nullptr); }), "MSG -: T-TEST DONE !\n");
  // The test value was left alone here and comes out as 0.000, so the 2.5 preset for the
  // one-sample dialog does not carry over to this one.
  EXPECT_TRUE(has_line(report("tt.zvd"), "        V2 is grouped by G         using test value =   0.000"));
}

// A = 1..8 and B, C, Y of the regression cases: R's lm gives R-square
// 0.73127 for Y ~ C, 0.99799 for Y ~ C + A + B and 0.99613 for Y ~ A + B.
std::vector<zav_fixture::Variable> abcy() {
  // The column order matters to the callers: they pick variables by list row, with A, B, C, Y in
  // rows 0 to 3 until something is moved out.
  return {numeric("A", {1, 2, 3, 4, 5, 6, 7, 8}), numeric("B", {2, 1, 4, 3, 6, 5, 8, 9}),
          numeric("C", {2, 3, 1, 5, 4, 6, 8, 7}), numeric("Y", {3.1, 3.9, 6.2, 6.8, 9.9, 10.1, 13.8, 15.2})};
}

// Runs the same three predictors twice, the second time with A taken out and put back, and reads
// the order of entry from the report's steps. The last R-square is the same both times because the
// full set of predictors is the same.
TEST_F(AnalysisDialogs, HierarchicalRegressionEntersInTheOrderAdded) {
  CZAVGridDoc* doc = open_columns("reg.zvd", abcy());
  ASSERT_NE(doc, nullptr);
  activate(doc);
  const auto choose = [](RegressionDialog& dialog, bool readd_a) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hierachical Multiple Regression"));
    EXPECT_TRUE(dialog.addEstimates()->isEnabled());
    EXPECT_EQ(dialog.forward(), nullptr);
    highlight(dialog.variableList(), {3});
    dialog.findChild<QPushButton*>(QStringLiteral("7"))->click();
    EXPECT_EQ(dialog.dependent()->text(), QStringLiteral("Y"));
    // With Y gone the list is A, B, C. Row 2 takes C, then row 0 takes A, and row 0 again takes B,
    // which has moved up.
    for (int row : {2, 0, 0}) {  // C, then A, then B
      highlight(dialog.variableList(), {row});
      dialog.OnAddVariable();
    }
    ASSERT_EQ(dialog.independents()->count(), 3);
    EXPECT_EQ(dialog.independents()->item(0)->text(), QStringLiteral("C"));
    if (readd_a) {  // A out and in again: it comes last
      // Row 1 of C, A, B is A. Adding it again puts it at the end, which makes the order C, B, A.
      highlight(dialog.independents(), {1});
      dialog.OnRemoveVariable();
      EXPECT_EQ(dialog.variableList()->item(0)->text(), QStringLiteral("A"));
      highlight(dialog.variableList(), {0});
      dialog.OnAddVariable();
    }
    dialog.OnOK();
  };
  for (bool readd_a : {false, true}) {
    // The lambda captures choose and readd_a by reference. That holds because the command below
    // runs the driver within the same turn of the loop.
    queue_dialog_driver([&](QDialog& d) {
      auto* dialog = dynamic_cast<dlgGridStatRegHierarchical*>(&d);
      ASSERT_NE(dialog, nullptr);
      choose(*dialog, readd_a);
    });
    EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57389, nullptr); }),
              "MSG 11821: MULTIPLE REGRESSION DONE !\\n\n");
    const std::string r = report("reg.zvd");
    EXPECT_TRUE(has_line(r, "HIERARCHICAL MULTIPLE REGRESSION"));
    const std::size_t s2 = r.find("STEP  2"), s3 = r.find("STEP  3"), s4 = r.find("STEP  4");
    ASSERT_NE(r.find("STEP  1"), std::string::npos);
    // Checked before the report is cut up, because substr with npos as its start would throw. Step
    // 2 is the first that enters a variable, so three variables end at step 4.
    ASSERT_NE(s4, std::string::npos);
    const std::string step2 = r.substr(s2, s3 - s2), step4 = r.substr(s4);
    EXPECT_TRUE(has_line(step2, "VARIABLE ENTERED: C")) << readd_a;
    EXPECT_TRUE(has_line(step2, "R-square           =    0.7313"));
    EXPECT_TRUE(has_line(step4, readd_a ? "VARIABLE ENTERED: A" : "VARIABLE ENTERED: B"));
    EXPECT_TRUE(has_line(step4, "R-square           =    0.9980"));
    // The next turn writes a report of the same name, which must not be mistaken for this one.
    QFile::remove(out_.path() + QStringLiteral("/reg.zvd01Mar03140509.out"));
  }
}

TEST_F(AnalysisDialogs, RegressionsOnAMatrixAndTheirRefusals) {
  // The matrix of A, B, Y: correlations, standard deviations, means.
  const std::vector<zav_fixture::Variable> data = abcy();
  // Points at A, B and Y and leaves out C, which is data[2]. The pointers refer into data, so data
  // has to stay unchanged while they are in use.
  const std::vector<double>* cols[] = {&data[0].numbers, &data[1].numbers, &data[3].numbers};
  double mean[3], sd[3];
  for (int i = 0; i < 3; ++i) {
    mean[i] = 0;
    for (double v : *cols[i]) mean[i] += v / 8;
    double ss = 0;
    for (double v : *cols[i]) ss += (v - mean[i]) * (v - mean[i]);
    // Dividing by 7, one less than the eight cases, gives the sample deviation. The correlation
    // below divides by 7 as well, so the diagonal comes out as 1.
    sd[i] = std::sqrt(ss / 7);
  }
  std::vector<std::vector<double>> columns(3);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      double sp = 0;
      for (int c = 0; c < 8; ++c) sp += ((*cols[i])[c] - mean[i]) * ((*cols[j])[c] - mean[j]);
      columns[j].push_back(sp / 7 / sd[i] / sd[j]);
    }
    // Each column must end with the deviation and then the mean, after its three correlations. The
    // program gets nothing else about the data besides the case count of 8.
    columns[j].push_back(sd[j]);
    columns[j].push_back(mean[j]);
  }
  CZAVGridDoc* matrix =
      open_sheet(write_sheet("abm.zvd", zav_fixture::matrix_sheet({"A", "B", "Y"}, columns, 8)));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  // The regressions can work from a matrix and stay enabled, while descriptive statistics needs
  // the raw cases and is greyed.
  EXPECT_TRUE(frame()->update_command(57387).enabled);
  EXPECT_TRUE(frame()->update_command(57389).enabled);
  EXPECT_FALSE(frame()->update_command(57373).enabled);
  queue_dialog_driver([](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatRegStandard*>(&d);
    ASSERT_NE(dialog, nullptr);
    // On a raw sheet this box is enabled, as the hierarchical test shows. On a matrix it is
    // disabled.
    EXPECT_FALSE(dialog->addEstimates()->isEnabled());
    dialog->OnOK();
    highlight(dialog->variableList(), {2});
    dialog->OnSetDependent();
    dialog->OnOK();
    highlight(dialog->variableList(), {1, 0});
    dialog->OnAddVariable();
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57387, nullptr); }),
            "MSG -:  A dependent variable must be selected.\n"
            "MSG -:  At least one independent variable must be selected.\n"
            "MSG 11821: MULTIPLE REGRESSION DONE !\\n\n");
  const std::string r = report("abm.zvd");
  EXPECT_TRUE(has_line(r, "STANDARD MULTIPLE REGRESSION"));
  // Agrees with the 0.99613 that the raw data give for Y ~ A + B, so the matrix route loses
  // nothing at this precision.
  EXPECT_TRUE(has_line(r, "R-square           =    0.9961"));
  // Stepwise: its options, and an F level that is not a number.
  CZAVGridDoc* raw = open_columns("sw.zvd", abcy());
  // Built directly on the view, which is why the raw sheet does not have to be activated first.
  dlgGridStatRegStepwise stepwise(*view_of(raw));
  EXPECT_EQ(stepwise.windowTitle(), QStringLiteral("Stepwise Multiple Regression"));
  EXPECT_TRUE(stepwise.forward()->isChecked());
  EXPECT_EQ(stepwise.fToEnter()->text(), QStringLiteral("3.84"));
  EXPECT_EQ(stepwise.fToDrop()->text(), QStringLiteral("2.71"));
  highlight(stepwise.variableList(), {3});
  stepwise.OnSetDependent();
  highlight(stepwise.variableList(), {0, 1});
  stepwise.OnAddVariable();
  // One field is spoiled at a time while the other holds a valid number, so each message can be
  // tied to its own field.
  stepwise.fToEnter()->setText(QStringLiteral("abc"));
  EXPECT_EQ(messages_of([&] { stepwise.OnOK(); }), "MSG -:  F-to-enter is not a decimal number !\n");
  stepwise.fToEnter()->setText(QStringLiteral("3.84"));
  stepwise.fToDrop()->setText(QStringLiteral("1.2.3"));
  EXPECT_EQ(messages_of([&] { stepwise.OnOK(); }), "MSG -:  F-to-drop is not a decimal number !\n");
  EXPECT_NE(stepwise.result(), QDialog::Accepted);
  // A second dependent returns the first to the list, in data-sheet order.
  highlight(stepwise.variableList(), {0});
  stepwise.OnSetDependent();
  EXPECT_EQ(stepwise.dependent()->text(), QStringLiteral("C"));
  EXPECT_EQ(stepwise.variableList()->item(0)->text(), QStringLiteral("Y"));
}

// The ten Analysis commands of this build open their dialogs on a raw
// sheet; on a matrix the raw-data ones are greyed and refuse when sent.
TEST_F(AnalysisDialogs, TenAnalysisCommandsOpenTheirDialogs) {
  CZAVGridDoc* raw = open_columns("ten.zvd", abcy());
  ASSERT_NE(raw, nullptr);
  activate(raw);
  // Expected window title and refusal for each command. A null refusal marks a regression, which
  // also accepts a matrix sheet and is skipped in the second loop.
  const struct {
    int id;
    const char* title;
    const char* refusal;
  } commands[] = {
      {57373, "Descriptive Statistics",
       "MSG 11041: You have to use a raw data file to perform descriptive statistics.\n"},
      {57374, "Frequency Tables", "MSG 11042: You have to use a raw data file to compute Frequency.\n"},
      {57375, "One-Sample t-test", "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57376, "Paired-Samples t-test", "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57377, "Independent-Samples t-test",
       "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57378, "Matched-Samples t-test", "MSG 11046: You have to use a raw data file to compute t Test.\n"},
      {57379, "Two-way Crosstab", "MSG 11045: You have to use a raw data file to compute Crosstab.\n"},
      {57387, "Standard Multiple Regression", nullptr},
      {57388, "Stepwise Multiple Regression", nullptr},
      {57389, "Hierachical Multiple Regression", nullptr},
  };
  for (const auto& c : commands) {
    EXPECT_TRUE(frame()->update_command(c.id).enabled) << c.id;
    // Starts empty in every turn, so a command that opens no dialog fails the title check instead
    // of passing on the title before it.
    QString title;
    queue_dialog_driver([&](QDialog& d) {
      title = d.windowTitle();
      d.reject();
    });
    // Rejecting the dialog must produce no message at all.
    EXPECT_EQ(messages_of([&] { view_of(raw)->OnCmdMsg(c.id, nullptr); }), "") << c.id;
    EXPECT_EQ(title, QString::fromLatin1(c.title)) << c.id;
  }
  CZAVGridDoc* matrix = open_sheet(
      write_sheet("tm.zvd", zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9)));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  for (const auto& c : commands) {
    if (!c.refusal) continue;
    // Both layers are checked: the menu state that keeps a user from choosing the command, and the
    // handler's refusal when the command is sent regardless.
    EXPECT_FALSE(frame()->update_command(c.id).enabled) << c.id;
    EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(c.id, nullptr); }), c.refusal) << c.id;
  }
}

// What a new user sees: File > Open of examples/hs9.zvd, then Analysis >
// Nonparametric Tests from the menu bar, V1 and V2, "Sign test": 294
// non-zero differences, none on the diagonal; p 2*pnorm(-171/sqrt(294));
// the report opens in an output window.
TEST_F(AnalysisDialogs, NonparametricSignTestOnHs9) {
  const QString path = dir_.path() + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), path));
  // Stands in for the file chooser: it hands back the path and a filter index of 0, and returns
  // true for a confirmed choice.
  frame()->set_open_file_prompter([path](const QStringList&, int, QString* out, int* chosen) {
    *out = path;
    *chosen = 0;
    return true;
  });
  frame()->route_command(57601);  // File > Open
  desk_test::process_events();
  CZAVGridDoc* doc = nullptr;
  for (CDocument* d : CDocManager::instance().all_documents())
    if (d->GetPathName().endsWith(QStringLiteral("hs9.zvd"))) doc = dynamic_cast<CZAVGridDoc*>(d);
  ASSERT_NE(doc, nullptr);
  QAction* item = nullptr;
  for (QAction* top : frame()->menuBar()->actions()) {
    if (top->text().remove(QLatin1Char('&')) != QStringLiteral("Analysis") || !top->menu()) continue;
    // A real click on the menu emits this signal first. Emitting it here lets whatever is
    // connected to it run before the items are searched and their state is read.
    emit top->menu()->aboutToShow();
    for (QAction* a : top->menu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Nonparametric Tests")) item = a;
  }
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  queue_dialog_driver([](QDialog& d) {
    auto* dialog = dynamic_cast<dlgGridStatNonparametric*>(&d);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Nonparametric Statistics"));
    EXPECT_TRUE(dialog->completeCases()->isChecked());
    highlight(dialog->variableList(), {0, 1});
    dialog->findChild<QPushButton*>(QStringLiteral("8"))->click();
    EXPECT_EQ(dialog->testVariables()->count(), 2);
    dialog->findChild<QCheckBox*>(QStringLiteral("27"))->setChecked(true);
    dialog->OnOK();
  });
  EXPECT_EQ(messages_of([&] {
              item->trigger();
              desk_test::process_events();
            }),
            "MSG -: NONPAR IS DONE !\n");
  const std::string r = report("hs9.zvd");
  EXPECT_TRUE(has_line(r, "         V2       294         0"));
  // 61 of the 294 differences have one sign and 233 the other. The statistic is (233 - 61 - 1) /
  // sqrt(294), which is about 9.97, so p prints as 0.0000.
  EXPECT_TRUE(has_line(r, "         V2        61         0"));
  EXPECT_TRUE(has_line(r, "         V2    0.0000    1.0000"));
  const std::vector<CDocument*> docs = CDocManager::instance().all_documents();
  EXPECT_NE(std::find_if(docs.begin(), docs.end(),
                         [](CDocument* d) {
                           return d->GetPathName().endsWith(QStringLiteral("hs9.zvd01Mar03140509.out"));
                         }),
            docs.end());
  const zav_fixture::Sheet m = zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9);
  CZAVGridDoc* matrix = open_sheet(write_sheet("nm.zvd", m));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  EXPECT_FALSE(frame()->update_command(57390).enabled);
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57390, nullptr); }),
            "MSG 11047: You have to use a raw data file to compute Nonparametric tests.\n");
}

// Steps through what the dialog refuses with a single test variable, and how the choice of a
// grouping variable is tied to the Kruskal-Wallis box.
TEST_F(AnalysisDialogs, NonparametricDialogRules) {
  CZAVGridDoc* doc =
      open_columns("np.zvd", {numeric("Y", {1, 2, 3, 4, 5, 6}), numeric("X", {2, 1, 4, 3, 6, 5}),
                              numeric("G", {1, 1, 1, 2, 2, 2}), numeric("C", {3, 3, 3, 3, 3, 3})});
  dlgGridStatNonparametric dialog(*view_of(doc));
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  You must select at least one variable !\n");
  dialog.OnAddVariable();  // nothing highlighted: nothing moves
  EXPECT_EQ(dialog.testVariables()->count(), 0);
  dialog.OnSelectGroupVariable();
  EXPECT_TRUE(dialog.groupingVariable()->text().isEmpty());
  highlight(dialog.variableList(), {0});
  dialog.OnAddVariable();
  // Moving back works on highlighted rows, so the highlight is cleared to show that Y is not taken
  // by default.
  dialog.testVariables()->clearSelection();
  dialog.OnRemoveVariable();  // nothing highlighted: Y stays
  EXPECT_EQ(dialog.testVariables()->count(), 1);
  EXPECT_EQ(dialog.variableList()->count(), 3);
  dialog.test(27)->setChecked(true);
  // Two messages from one press: the sign test is turned down for a single variable, and that
  // leaves no test selected.
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
            "MSG -:  When one variable is analyzed, only Kruskal test can be done.\n"
            "MSG -:  No nonparametric statistics were selected.\n");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.test(27)->setChecked(false);
  dialog.test(21)->setChecked(true);
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
            "MSG -:  Kruskal-Wallis test requires a grouping variable.\n");
  // Button 14 takes the first highlighted (G), leaving C in the list, and
  // ticks box 21; unticked, the test still runs.
  dialog.test(21)->setChecked(false);
  // Y has moved out, so the list is X, G, C, and rows 1 and 2 are G and C.
  highlight(dialog.variableList(), {1, 2});
  dialog.OnSelectGroupVariable();
  EXPECT_EQ(dialog.groupingVariable()->text(), QStringLiteral("G"));
  EXPECT_TRUE(dialog.test(21)->isChecked());
  EXPECT_EQ(dialog.variableList()->count(), 2);  // X, C
  dialog.test(21)->setChecked(false);
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: NONPAR IS DONE !\n");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(has_line(report("np.zvd"), " Kruskal-Wallis One-way ANOVA for         Y"));
}

// The correlations' Options button runs its dialog as every analysis dialog
// runs, so a headless run is driven and returns.
TEST_F(AnalysisDialogs, CorrelationOptionsRunHeadless) {
  CZAVGridDoc* doc = open_columns("co.zvd", {numeric("A", {1, 2, 3}), numeric("B", {2, 1, 3})});
  dlgGridStatCorrelations dialog(*view_of(doc));
  QString title;
  queue_dialog_driver([&](QDialog& d) {
    title = d.windowTitle();
    d.reject();
  });
  dialog.OnOptions();
  EXPECT_EQ(title, QStringLiteral("Covariance/Correlation Matrix Options"));
}

// Friedman over T1 and a string S1: S1 is dropped, one variable is left:
// df 0, W 0, p 1, no comparisons.
TEST_F(AnalysisDialogs, NonparametricFriedmanDropsAStringVariable) {
  CZAVGridDoc* doc =
      open_columns("fs.zvd", {numeric("T1", {1.2, 2.0, 1.1, 3.0, 0.5, 1.6}),
                              zav_fixture::Variable::string("S1", 4, {"a", "b", "c", "d", "e", "f"})});
  dlgGridStatNonparametric dialog(*view_of(doc));
  highlight(dialog.variableList(), {0, 1});
  dialog.OnAddVariable();
  dialog.test(22)->setChecked(true);
  const std::string m = messages_of([&] { dialog.OnOK(); });
  EXPECT_EQ(m, "MSG -: Test variable is alphanumeric, and is ignored.\nMSG -: NONPAR IS DONE !\n");
  const std::string r = report("fs.zvd");
  EXPECT_TRUE(has_line(r, "Degrees of Freedom                   =            0"));
  EXPECT_TRUE(has_line(r, "Kendall's Coefficient of Concordance =            0.0000"));
  EXPECT_TRUE(has_line(r, "P-value                              =            1.0000"));
  // A comparison needs at least two variables, so the whole section has to be absent, not just
  // empty.
  EXPECT_EQ(r.find("Multiple Comparisons"), std::string::npos);
}

// Six subjects measured three times, the first three subjects in group 1 and the others in group
// 2. Every subject has complete data.
std::vector<zav_fixture::Variable> rm3_variables() {
  return {numeric("Y1", {3, 6, 6, 7, 9, 8}), numeric("Y2", {4, 7, 4, 8, 10, 6}),
          numeric("Y3", {5, 5, 5, 9, 8, 7}), numeric("GRP", {1, 1, 1, 2, 2, 2})};
}

// Lists the report files directly in the folder. The tests use it to show that a refused or
// cancelled run has written nothing.
QStringList reports_in(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.out")}, QDir::Files);
}

// Analysis > ANOVA... > General Linear Model on rm3.zvd as a new user: three
// measures, GRP between subjects, compound symmetry after the unstructured
// fit (the values of glm_test.cpp's closed forms), each iteration in the
// status bar.
TEST_F(AnalysisDialogs, GeneralLinearModelForANewUser) {
  CZAVGridDoc* doc = open_columns("rm3.zvd", rm3_variables());
  ASSERT_NE(doc, nullptr);
  activate(doc);
  EXPECT_TRUE(frame()->update_command(57384).enabled);
  QStringList status;
  // Each iteration's text replaces the one before it, so reading the status bar afterwards would
  // show the last one at most. Recording the signal keeps them all in order.
  QObject::connect(frame()->statusBar(), &QStatusBar::messageChanged,
                   [&status](const QString& text) { status << text; });
  QString name;
  queue_dialog_driver([&](QDialog& d) {
    name = d.objectName();
    // The cast to a reference throws if another dialog opened, so the lines below can use it
    // without a null check.
    auto& dialog = dynamic_cast<dlgGridStatAnovaGLM&>(d);
    highlight(dialog.variableList(), {0, 1, 2});
    dialog.OnDependent();
    // All three measures were moved at once, and the field shows the last of them, Y3.
    EXPECT_EQ(dialog.dependent()->text(), QStringLiteral("Y3"));
    ASSERT_EQ(dialog.variableList()->count(), 1);
    highlight(dialog.variableList(), {0});
    dialog.OnIndependent();
    EXPECT_EQ(dialog.independents()->item(0)->text(), QStringLiteral("GRP"));
    dialog.OnOK();
  });
  // Analysis > ANOVA... > General Linear Model from the sheet window's menu.
  QAction* item = nullptr;
  // Follows a menu path one level per call. With {"ANOVA...", "General Linear Model"} it matches
  // the first name, descends with the rest, and stores the action once a single name is left. It
  // is a std::function because the lambda has to call itself by name.
  const std::function<void(QMenu*, QStringList)> walk = [&](QMenu* menu, QStringList path) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->text().remove(QLatin1Char('&')) != path.front()) continue;
      if (path.size() == 1)
        item = a;
      else if (a->menu())
        walk(a->menu(), path.mid(1));
    }
  };
  for (QAction* top : frame()->menuBar()->actions())
    if (top->text().remove(QLatin1Char('&')) == QStringLiteral("Analysis") && top->menu())
      walk(top->menu(), {QStringLiteral("ANOVA..."), QStringLiteral("General Linear Model")});
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  EXPECT_EQ(messages_of([&] {
              item->trigger();
              desk_test::process_events();
            }),
            "MSG -: ANOVA IS DONE !\n");
  EXPECT_EQ(name, QStringLiteral("6141"));
  // No model record may remain in the shared state once the run has finished.
  EXPECT_EQ(state_.glm_record, nullptr);
  // The report opened in an output window.
  const std::vector<CDocument*> docs = CDocManager::instance().all_documents();
  EXPECT_NE(std::find_if(docs.begin(), docs.end(),
                         [](CDocument* d) {
                           return d->GetPathName().endsWith(QStringLiteral("rm3.zvd01Mar03140509.out"));
                         }),
            docs.end());
  const std::string r = report("rm3.zvd");
  // The grand mean is 6.5 and the group means are 5 and 8. So the intercept has 18 * 42.25 =
  // 760.5, GRP has 9 * (2.25 + 2.25) = 40.5, and F is 40.5 / 3 = 13.5. G1 is 5 - 6.5 = -1.5, and
  // its z of -4.5 squared is the 20.250. Compound symmetry has 2 parameters against 6 for a free 3
  // by 3 covariance matrix, hence 4 degrees of freedom.
  for (const char* line :
       {"4   Variables are selected from file   rm3.zvd", " VARIABLE DEPENDENT",
        " Maximized log likelihood .................. -27.6203    ",
        " Minimum tolerance of covariance matrix .... 0.9         ",
        " Covariance structure ...................... Compound Symmetry",
        "Intercept                    760.500      1     760.500   253.500  0.000",
        "GRP (G)                       40.500      1      40.500    13.500  0.021",
        "Error                         12.000      4       3.000", "GRP (G)       1        20.250    0.000",
        "G1             -1.500      0.333     -2.153     -0.847   -4.500    0.000",
        "    1          1.000      0.408      0.200      1.800    2.449    0.014",
        "    2          0.333      0.408     -0.467      1.133    0.816    0.414",
        "Compound Symmetry        4     8.31777   0.0806"})
    EXPECT_TRUE(has_line(r, line)) << line << "\n" << r;
  // The unstructured fit's iterations come first, then those of compound
  // symmetry start again from iteration 1.
  const QStringList iterations = status.filter(QStringLiteral("General Linear Model: iteration"));
  EXPECT_GE(iterations.size(), 4) << status.join(QLatin1Char('|')).toStdString();
  // The comma after the 1 keeps iterations 10 and up out of the count. Two matches mean that two
  // fits were started.
  EXPECT_EQ(status.filter(QStringLiteral("General Linear Model: iteration 1,")).size(), 2)
      << status.join(QLatin1Char('|')).toStdString();
}

TEST_F(AnalysisDialogs, GeneralLinearModelDialogRules) {
  std::vector<zav_fixture::Variable> variables = rm3_variables();
  variables.push_back(zav_fixture::Variable::string("NAME", 4, {"a", "b", "c", "d", "e", "f"}));
  CZAVGridDoc* doc = open_columns("rules.zvd", variables);
  ASSERT_NE(doc, nullptr);
  activate(doc);
  {
    dlgGridStatAnovaGLM dialog(*view_of(doc));
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  You must select one dependent variable.\n");
    dialog.OnDependent();  // nothing highlighted: nothing moves
    EXPECT_TRUE(dialog.dependent()->text().isEmpty());
    highlight(dialog.variableList(), {0, 1});
    dialog.OnDependent();
    highlight(dialog.variableList(), {0});  // Y3
    dialog.OnDependent();
    EXPECT_EQ(dialog.dependent()->text(), QStringLiteral("Y3"));
    // One entry per data-sheet column, with 1 for a dependent. Y1 and Y2 were in when Y3 was added
    // alone; Y3 took the place of Y2, the latest one, and Y1 stayed.
    EXPECT_EQ(dialog.roles(), (std::vector<std::int32_t>{1, 0, 1, 0, 0}));
    EXPECT_EQ(dialog.variableList()->item(0)->text(), QStringLiteral("Y2"));
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
              "MSG -:  You must select at least one independent variable.\n");
    highlight(dialog.variableList(), {1, 2});  // GRP, NAME
    dialog.OnIndependent();
    EXPECT_EQ(dialog.independents()->count(), 2);
    // Although the message says the variable is ignored, the run does not go ahead. NAME has to be
    // moved back before OnOK succeeds.
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
              "MSG -: Group variable is alphanumeric, and is ignored.\n");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    highlight(dialog.independents(), {1});
    dialog.OnIndependentBack();
    EXPECT_EQ(dialog.independents()->count(), 1);
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -: ANOVA IS DONE !\n");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Y1 and Y3 were analysed.
    const std::string r = report("rules.zvd");
    // The count of 3 is Y1, Y3 and GRP, so the displaced Y2 took no part.
    EXPECT_TRUE(has_line(r, "3   Variables are selected from file   rules.zvd")) << r;
    EXPECT_NE(r.find("\n         Y3 "), std::string::npos) << r;
    EXPECT_EQ(r.find("\n         Y2 "), std::string::npos) << r;
    // The cancelled runs below are judged by an empty output folder, so this report has to go
    // first.
    ASSERT_TRUE(QFile::remove(out_.path() + QStringLiteral("/rules.zvd01Mar03140509.out")));
  }
  // Cancel writes nothing; so does a run cancelled at its first update.
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  EXPECT_EQ(messages_of([&] { view_of(doc)->OnCmdMsg(57384, nullptr); }), "");
  {
    dlgGridStatAnovaGLM dialog(*view_of(doc));
    highlight(dialog.variableList(), {0, 1, 2});
    dialog.OnDependent();
    highlight(dialog.variableList(), {0});
    dialog.OnIndependent();
    // OnOK blocks until the fit ends, so the cancel has to be queued beforehand. The zero timer
    // fires when the run first processes events, and by then the progress dialog is among the
    // top-level widgets.
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(w)) progress->cancel();
    });
    EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "");
  }
  EXPECT_TRUE(reports_in(out_.path()).isEmpty())
      << reports_in(out_.path()).join(QLatin1Char(' ')).toStdString();
  // 57384 refuses a matrix sheet.
  CZAVGridDoc* matrix = open_sheet(
      write_sheet("glm_m.zvd", zav_fixture::matrix_sheet({"A", "B"}, {{1, 0, 1, 0}, {0, 1, 1, 0}}, 9)));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  EXPECT_FALSE(frame()->update_command(57384).enabled);
  EXPECT_EQ(messages_of([&] { view_of(matrix)->OnCmdMsg(57384, nullptr); }),
            "MSG 11044: You have to use a raw data file to compute General Linear Model.\n");
}

// Past 28 factors with clashing first letters there are no letters left.
TEST_F(AnalysisDialogs, GeneralLinearModelLettersRunOutAfterTwentyEight) {
  // GROUP and 29 covariates make 30 terms, two over the limit of 28. The covariates all start with
  // X, so their first letters clash.
  std::vector<zav_fixture::Variable> variables{numeric("Y", {1, 2, 3, 5}), numeric("GROUP", {1, 1, 2, 2})};
  for (int k = 1; k <= 29; ++k) variables.push_back(numeric("X" + std::to_string(k), {1.0 * k, 2, 3, 4}));
  CZAVGridDoc* doc = open_columns("wide.zvd", variables);
  ASSERT_NE(doc, nullptr);
  dlgGridStatAnovaGLM dialog(*view_of(doc));
  highlight(dialog.variableList(), {0});
  dialog.OnDependent();
  highlight(dialog.variableList(), {0});
  dialog.OnIndependent();
  std::vector<int> all;
  for (int row = 0; row < 29; ++row) all.push_back(row);
  dialog.variableList()->clearSelection();
  for (int row : all) dialog.variableList()->item(row)->setSelected(true);
  dialog.OnCovariate();
  // All 29 are accepted into the covariate list. The limit is applied only in OnOK, which refuses
  // before any report is written.
  EXPECT_EQ(dialog.covariates()->count(), 29);
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }),
            "MSG -:  You can select at most 28 independent variables and covariates.\n");
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(reports_in(out_.path()).isEmpty());
}

}  // namespace
