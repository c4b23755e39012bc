// The factor analysis's dialogs in a started zavdesk (offscreen, headless):
// Analysis > Factor Analysis on a sheet's window, its rules, and the second
// phase through the main frame's Factor Analysis > Specifications (32920),
// which must reach the first phase's sheet whatever window is active.
#include "statistics/factor_dialogs.h"

#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>

#include "../desk_test_support.h"
#include "datasheet/document_lookup.h"
#include "platform/chart_binding.h"
#include "platform/command_context.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"
#include "services/child_frame.h"
#include "sheet_dialog_test_support.h"
#include "statistics/factor_analysis.h"
#include "statistics_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::numeric;

class FactorDialogs : public stat_test::SheetDialogTest {
 protected:
  // Copies the hs9 example into the test's own folder under a chosen name, so several copies can
  // be open at once and the reports can be told apart by that name. QFile::copy does not
  // overwrite, so a name serves once per folder. A failed copy is only noted here; the callers
  // stop on a null document.
  CZAVGridDoc* open_copy_of_hs9(const QString& name) {
    const QString path = dir_.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), path));
    return open_sheet(path);
  }
  // Passing a CCmdUI makes OnCmdMsg a question about the command's state, and nothing runs. The
  // tests that want the command carried out pass a null pointer instead.
  bool specifications_enabled() {
    CCmdUI ui;
    ui.id = cmd::kFactorAnalysisSpecifications;
    frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, &ui);
    return ui.enabled;
  }
};

// The steps build on each other and cannot be reordered: the first phase on A fills the shared
// state, the second phase reads it, the repeated run needs the loading sheet's window from the run
// before, and closing A comes last.
TEST_F(FactorDialogs, Hs9BothPhasesThroughTheDialogs) {
  CZAVGridDoc* a = open_copy_of_hs9(QStringLiteral("A.zvd"));
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(specifications_enabled());
  {
    // The block ends the first dialog's life before the second phase starts, so that phase has to
    // work from the stored state alone.
    dlgGridStatFactorAnalysis dialog(*view_of(a));
    EXPECT_EQ(dialog.variableList()->count(), 9);
    ASSERT_EQ(dialog.rotation()->count(), 4);
    // The blank after "None" belongs to the item's text, and the comparison is exact.
    EXPECT_EQ(dialog.rotation()->itemText(0), QStringLiteral("None "));
    dialog.OnSelectAll();
    dialog.rotation()->setCurrentIndex(2);
    // OnOK is called without showing the dialog; result() is 0 until the dialog is accepted, so
    // the next check proves that the first phase went through.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  const std::string first = report("A.zvd");
  EXPECT_NE(first.find("9   Variables are selected from file   A.zvd\r\n"), std::string::npos);
  EXPECT_TRUE(has_line(first, "      1        3.216"));
  // The mode is 1 between the two phases and goes back to 0 only when a second phase has finished;
  // a cancelled Selection Box leaves it at 1.
  EXPECT_EQ(ScreePlotMode, 1);
  EXPECT_TRUE(specifications_enabled());
  // The scree plot opened in a window of the factor analysis's plot
  // template, drawing hs9's nine eigenvalues, largest first.
  desk_test::process_events();
  CZAVPlotView* scree = nullptr;
  // The list also holds the sheet's window, so both casts are needed to pick out the frame whose
  // view is a plot.
  for (QMdiSubWindow* w : frame()->mdi_area()->subWindowList())
    if (auto* c = dynamic_cast<CChildFrame*>(w))
      if (auto* v = dynamic_cast<CZAVPlotView*>(c->view())) scree = v;
  ASSERT_NE(scree, nullptr);
  EXPECT_EQ(scree->GetDocument()->GetDocTemplate()->GetResourceId(), 143);
  // The chart's record is read only after a draw and another round of events, so the values below
  // are those of a drawn chart.
  scree->OnDraw();
  desk_test::process_events();
  ASSERT_NE(scree->chartHandle(), nullptr);
  const ChartRecord& chart = scree->chartHandle()->record();
  EXPECT_EQ(chart.title(2), "Factor analysis scree plot");
  EXPECT_EQ(chart.y.points, 9);
  // The tolerance matches the report's three decimals: 3.216 stands for anything from 3.2155 to
  // 3.2165.
  EXPECT_NEAR(chart.y_value(0, 0), 3.216, 5e-4);
  EXPECT_EQ(ScreeEigenvalueCount, 9);

  // Another sheet is active now; the second phase still works on A.
  CZAVGridDoc* b = open_copy_of_hs9(QStringLiteral("B.zvd"));
  ASSERT_NE(b, nullptr);
  // These settings change after the first phase and still take effect, since the second phase
  // reads them when it runs: the first adds score columns to A, the second writes the loading
  // sheet factor3.zvd.
  state_.factor_analysis.computeScores = 1;
  state_.factor_analysis.loadingSheet = 1;
  // The driver has to be queued before the command is sent, because the command does not return
  // until its box is closed. An ASSERT in the driver leaves only the lambda, not the test.
  queue_dialog_driver([](QDialog& dialog) {
    auto* box = dynamic_cast<dlgGridStatFactorAnalysisSelect*>(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->lines()->count(), 9);
    // Rows count from 0, so the preselected row 2 stands for three factors. Accepting it gives the
    // three score columns and the 3 in the loading sheet's name.
    EXPECT_EQ(box->lines()->currentRow(), 2);
    box->OnOK();
  });
  const std::string messages =
      messages_of([&] { frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, nullptr); });
  EXPECT_NE(messages.find("MSG -: FACTOR ANALYSIS DONE !\n"), std::string::npos);
  const std::string second = report("A.zvd");
  EXPECT_TRUE(has_line(second, "         V4     0.664     0.137     0.413"));
  // Nine variables plus three scores make 12. Names are looked up from 0, so the new columns lie
  // at 9 to 11, behind the sheet's own.
  EXPECT_EQ(a->GetVariableCount(), 12);
  EXPECT_EQ(a->GetVariableName(9), "FACTOR1A");
  EXPECT_EQ(a->GetVariableName(11), "FACTOR3A");
  // B was opened last; its unchanged nine variables show that the scores did not go to the wrong
  // sheet.
  EXPECT_EQ(b->GetVariableCount(), 9);
  EXPECT_EQ(get_current_data_sheet(), a);
  // The stored selection counts from 1 and does not take in the score columns just added, so a
  // repeated run analyses the same nine variables.
  EXPECT_EQ(state_.factor_analysis_variables, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ScreePlotMode, 0);
  // The loading sheet opened in its window, which holds it: a second run
  // says so and still ends with its report and box.
  const QString loading = QDir::current().absoluteFilePath(QStringLiteral("factor3.zvd"));
  // The terms add up to 571 bytes. The check is exact, so a file cut short or with anything extra
  // fails.
  EXPECT_EQ(zav_fixture::read_file(loading.toStdString()).size(), 176u + 27 + 8 + 3 * (48 + 72));
  // The cast to a reference throws if another dialog turns up, so no separate null check is
  // needed.
  queue_dialog_driver([](QDialog& dialog) { dynamic_cast<dlgGridStatFactorAnalysisSelect&>(dialog).OnOK(); });
  const std::string again =
      messages_of([&] { frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, nullptr); });
  EXPECT_NE(again.find("Cannot save file " + loading.toStdString() + "."), std::string::npos) << again;
  EXPECT_NE(again.find("MSG -: FACTOR ANALYSIS DONE !\n"), std::string::npos);

  // A closed: the second phase has no sheet to work on.
  a->OnCloseDocument();
  desk_test::process_events();
  EXPECT_EQ(messages_of([&] { frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, nullptr); }),
            "MSG -:  The data sheet of this factor analysis is closed !\n");
}

// A new user's way: the menu bar's Analysis > Factor Analysis on the sheet's
// window, ">>", "Varimax", OK; then Factor Analysis > Specifications and the
// Selection Box's OK. Eigenvalues of R's eigen(cor(X)) (hs9.efa3.fit.csv).
TEST_F(FactorDialogs, Hs9FromTheMenuBar) {
  CZAVGridDoc* doc = open_copy_of_hs9(QStringLiteral("hs9.zvd"));
  ASSERT_NE(doc, nullptr);
  // The menu bar follows the active window, so the sheet must be in front before its Analysis menu
  // is searched.
  activate(doc);
  QAction* item = nullptr;
  for (QAction* top : frame()->menuBar()->actions()) {
    // text() returns a copy, so taking out the mnemonic's ampersand leaves the menu itself as it
    // was.
    if (top->text().remove(QLatin1Char('&')) != QStringLiteral("Analysis") || !top->menu()) continue;
    // The menu is never popped up here, so the signal that lets it bring its items up to date is
    // sent by hand before they are looked at.
    emit top->menu()->aboutToShow();
    for (QAction* a : top->menu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Factor Analysis")) item = a;
  }
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  queue_dialog_driver([](QDialog& dialog) {
    auto* d = dynamic_cast<dlgGridStatFactorAnalysis*>(&dialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Factor Analysis"));
    QPushButton* all = nullptr;
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral(">>")) all = b;
    ASSERT_NE(all, nullptr);
    all->click();
    // Matching the start only tolerates trailing text such as the blank in "None ". findText gives
    // -1 when nothing matches, which the next line catches before the index is used.
    const int varimax = d->rotation()->findText(QStringLiteral("Varimax"), Qt::MatchStartsWith);
    ASSERT_GE(varimax, 0);
    d->rotation()->setCurrentIndex(varimax);
    d->OnOK();
  });
  item->trigger();
  desk_test::process_events();
  const std::string first = report("hs9.zvd");
  for (const char* line : {"9   Variables are selected from file   hs9.zvd",
                           " Number of cases used in this analysis are ..    301", "      1        3.216",
                           "      9        0.238"})
    EXPECT_TRUE(has_line(first, line)) << line << "\n" << first;
  EXPECT_TRUE(specifications_enabled());

  // A window of the factor analysis's plot template opened; the second
  // phase starts from its menu, Factor Analysis > Specifications.
  desk_test::process_events();
  CChildFrame* scree = nullptr;
  for (QMdiSubWindow* w : frame()->mdi_area()->subWindowList())
    if (auto* c = dynamic_cast<CChildFrame*>(w))
      if (dynamic_cast<CZAVPlotView*>(c->view())) scree = c;
  ASSERT_NE(scree, nullptr);
  EXPECT_EQ(scree->menu_id(), 143);
  // Activating the plot window changes the menu bar; the events must be processed before its menus
  // are searched.
  frame()->mdi_area()->setActiveSubWindow(scree);
  desk_test::process_events();
  QAction* specifications = nullptr;
  for (QAction* top : frame()->menuBar()->actions()) {
    if (top->text().remove(QLatin1Char('&')) != QStringLiteral("Factor Analysis") || !top->menu()) continue;
    emit top->menu()->aboutToShow();
    for (QAction* a : top->menu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Specifications")) specifications = a;
  }
  ASSERT_NE(specifications, nullptr);
  EXPECT_TRUE(specifications->isEnabled());
  queue_dialog_driver([](QDialog& dialog) {
    auto* box = dynamic_cast<dlgGridStatFactorAnalysisSelect*>(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Factor Analysis Selection Box"));
    EXPECT_EQ(box->lines()->count(), 9);
    EXPECT_EQ(box->lines()->currentRow(), 2);
    box->OnOK();
  });
  // Triggering and processing events both happen inside the capture, so a message that comes from
  // queued work is caught as well.
  EXPECT_NE(messages_of([&] {
              specifications->trigger();
              desk_test::process_events();
            }).find("MSG -: FACTOR ANALYSIS DONE !\n"),
            std::string::npos);
  // Varimax was chosen only in the first dialog, so this heading shows that the choice was carried
  // over to the second phase.
  EXPECT_TRUE(has_line(report("hs9.zvd"), " FACTOR LOADINGS (KAISER VARIMAX SOLUTION)"));
  // The report is open in an output window.
  const std::vector<CDocument*> docs = CDocManager::instance().all_documents();
  EXPECT_NE(std::find_if(docs.begin(), docs.end(),
                         [](CDocument* d) {
                           return d->GetPathName().endsWith(QStringLiteral("hs9.zvd01Mar03140509.out"));
                         }),
            docs.end());
}

TEST_F(FactorDialogs, TheCommandOpensTheDialogOnAMatrixSheet) {
  CZAVGridDoc* doc = open_sheet(write_sheet(
      "m3.zvd",
      zav_fixture::matrix_sheet({"V1", "V2", "V3"},
                                {{1, 0.5, 0.5, 1, 0}, {0.5, 1, 0.5, 1, 0}, {0.5, 0.5, 1, 1, 0}}, 100)));
  ASSERT_NE(doc, nullptr);
  bool opened = false;
  // The flag is set from inside the driver, as the dialog is gone once the command returns. If no
  // dialog opens, it stays false.
  queue_dialog_driver([&](QDialog& dialog) {
    opened = dynamic_cast<dlgGridStatFactorAnalysis*>(&dialog) != nullptr;
    dialog.reject();
  });
  EXPECT_TRUE(send_command_to_view(view_of(doc), cmd::kStatFactorAnalysis));
  EXPECT_TRUE(opened);
}

// The Options dialog: a sort button counts when clicked, even when the
// dialog is cancelled; the rest only on OK. Cancelling the Selection Box
// leaves the scree mode on and writes nothing.
TEST_F(FactorDialogs, OptionsSortAndACancelledSelectionBox) {
  CZAVGridDoc* doc = open_copy_of_hs9(QStringLiteral("S.zvd"));
  ASSERT_NE(doc, nullptr);
  dlgGridStatFactorAnalysis dialog(*view_of(doc));
  {
    dlgGridStatFactorAnalysisOptions options;
    // OnSort writes the sort order at once, and the reject that follows does not take it back. The
    // other setting, adjusted, must still hold its 1 afterwards.
    options.OnSort(1);
    options.reject();
  }
  EXPECT_EQ(state_.factor_analysis.sortOrder, 1);
  EXPECT_EQ(state_.factor_analysis.adjusted, 1);
  {
    dlgGridStatFactorAnalysisOptions options;
    // The radio button is found by its object name, "7". The click changes only the dialog; OnOK
    // carries the choice over into the settings.
    options.findChild<QRadioButton*>(QStringLiteral("7"))->click();
    options.OnOK();
  }
  EXPECT_EQ(state_.factor_analysis.adjusted, 0);
  dialog.OnSelectAll();
  dialog.rotation()->setCurrentIndex(3);
  dialog.OnOK();
  const std::string first = report("S.zvd");
  // After this cancel the report is the same text and the mode is still 1, so the command can be
  // given again, as it is just below.
  queue_dialog_driver([](QDialog& box) { box.reject(); });
  frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, nullptr);
  EXPECT_EQ(ScreePlotMode, 1);
  EXPECT_EQ(report("S.zvd"), first);
  queue_dialog_driver([](QDialog& box) { dynamic_cast<dlgGridStatFactorAnalysisSelect&>(box).OnOK(); });
  messages_of([&] { frame()->OnCmdMsg(cmd::kFactorAnalysisSpecifications, nullptr); });
  const std::string second = report("S.zvd");
  EXPECT_TRUE(has_line(second, " Factor loading is sorted by the order of factors."));
  EXPECT_TRUE(has_line(second, " COMPONENT MATRIX (PRINCIPAL COMPONENTS) [Used in calculations below]"));
  EXPECT_TRUE(has_line(second, " FACTOR LOADINGS (DIRECT OBLIMIN SOLUTION)"));
  EXPECT_TRUE(has_line(second, " FACTOR CORRELATION MATRIX"));
}

TEST_F(FactorDialogs, TooFewVariablesKeepTheDialogOpen) {
  zav_fixture::Sheet sheet;
  sheet.fileName = "mixed.zvd";
  // One numeric and one string variable: the first attempt selects A alone, the second selects
  // both, but S is dropped as alphanumeric. One variable is left each time, short of the two
  // required.
  sheet.variables = {numeric("A", {1, 2, 3}), zav_fixture::Variable::string("S", 4, {"a", "b", "c"})};
  CZAVGridDoc* doc = open_sheet(write_sheet("mixed.zvd", sheet));
  ASSERT_NE(doc, nullptr);
  dlgGridStatFactorAnalysis dialog(*view_of(doc));
  dialog.variableList()->item(0)->setSelected(true);
  dialog.OnSelect();
  EXPECT_EQ(messages_of([&] { dialog.OnOK(); }), "MSG -:  Factor analysis requires at least 2 variables !\n");
  EXPECT_EQ(dialog.result(), 0);
  dialog.OnSelectAll();
  const std::string messages = messages_of([&] { dialog.OnOK(); });
  EXPECT_NE(messages.find("alphanumeric"), std::string::npos);
  EXPECT_NE(messages.find("MSG -:  Factor analysis requires at least 2 variables !\n"), std::string::npos);
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(FactorDialogs, ScoresOnAMatrixSheetAreRefusedAtOk) {
  CZAVGridDoc* doc = open_sheet(write_sheet(
      "eq3.zvd",
      zav_fixture::matrix_sheet({"V1", "V2", "V3"},
                                {{1, 0.5, 0.5, 1, 0}, {0.5, 1, 0.5, 1, 0}, {0.5, 0.5, 1, 1, 0}}, 100)));
  ASSERT_NE(doc, nullptr);
  dlgGridStatFactorAnalysis dialog(*view_of(doc));
  state_.factor_analysis.computeScores = 1;
  dialog.OnSelectAll();
  const std::string messages = messages_of([&] { dialog.OnOK(); });
  // Position 0 means that the notice comes before any other message. It is no refusal of the
  // analysis: the dialog is accepted and three eigenvalues are found, only without scores.
  EXPECT_EQ(messages.find("MSG -: When correlations are input, factor scores are not calculated.\n"), 0u);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ScreeEigenvalueCount, 3);
}

}  // namespace
