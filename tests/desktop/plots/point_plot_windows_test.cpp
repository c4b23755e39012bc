// The quantile and scatter plots from the Data Plot menu: their dialogs,
// windows and entries in the sheet's open-plot table.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <functional>

#include "datasheet/data_access.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "platform/chart_view.h"
#include "platform/choosers.h"
#include "platform/modal_dialog.h"
#include "plot_window_test_support.h"
#include "plots/open_plots.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"
#include "plots/scatter_readout.h"
#include "services/child_frame.h"

namespace {

// Drives plot commands the way a user would. A test opens a sheet, makes it active, queues a
// driver for the coming dialog and sends the command. The new window is then drawn, and its
// ChartRecord, the sheet's open-plot table or the grid selection is compared with values worked
// out by hand. The order matters: the driver has to be waiting before the command opens its
// dialog, and the sheet has to be activated again before a further command, because a finished
// plot leaves its own window behind.
class PointPlotWindows : public plot_test::PlotWindowTest {
 protected:
  // Routes `id` to the active window with `driver` queued for its dialog
  // (which captures what it shows itself); the new window then draws.
  void route(int id, std::function<void(QDialog&)> driver) {
    // Queued before the command, as the dialog takes its driver from this queue. Drivers often
    // capture the test's locals by reference, so they have to run before the test leaves that
    // scope.
    queue_dialog_driver(std::move(driver));
    frame()->route_command(id);
    desk_test::process_events();
    // A command may end without a window, as a surface formula without V3 does, so the null check
    // lets such a test go on to its own expectations.
    if (CZAVPlotView* v = newest_plot()) v->OnDraw();
    desk_test::process_events();
  }
};

TEST_F(PointPlotWindows, QQPlotFromTheMenu) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  // Case 2 lacks Y, which leaves five complete cases. Their Y values in sheet order are 2, 7, 1,
  // 5, 3, and sorted they are 1, 2, 3, 5, 7.
  s.variables = {zav_fixture::Variable::numeric("X", {1, 2, 3, 4, 5, 6}),
                 zav_fixture::Variable::numeric("Y", {2, zav_fixture::kEmpty, 7, 1, 5, 3})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  activate(doc);
  queue_dialog_driver([](QDialog& d) {
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    ASSERT_NE(list5, nullptr);
    // Both variables are highlighted together, so a single click on button 10 takes the pair.
    for (int i = 0; i < list5->count(); ++i) list5->item(i)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    d.accept();
  });
  // The command and the drawing both run inside messages_of, so a message box from either one
  // makes the text non-empty and fails the test.
  EXPECT_EQ(messages_of([&] {
              frame()->route_command(57417);
              desk_test::process_events();
              if (CZAVPlotView* v = newest_plot()) v->OnDraw();
              desk_test::process_events();
            }),
            "");
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Quantile-Quantile Plot"));
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.child_id, 57417);
  // Five points from six rows: the case with the empty Y is gone. The count is asserted because
  // the lines below index into the points.
  ASSERT_EQ(r.y.points, 5);
  EXPECT_EQ(r.x.at(0, 0), 1.0);
  // Index 4 holds the largest Y, 7. In sheet order the last complete case would give 3, so this
  // check shows that the values were sorted.
  EXPECT_EQ(r.y_value(0, 4), 7.0);
  // Title 0 belongs to the vertical axis and title 3 to the horizontal one. The first listed
  // variable, X, goes across and the second, Y, goes up.
  EXPECT_EQ(r.title(0), "Y");
  EXPECT_EQ(r.title(3), "X");
  ASSERT_EQ(open_plot_count(*doc), 1);
  EXPECT_EQ(doc->openPlots[0].kind, 7);
  EXPECT_EQ(doc->openPlots[0].request.variableNames, (QStringList{"X", "Y"}));
}

TEST_F(PointPlotWindows, QuantileDialogPicksOneNumericVariable) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("V1", {1, 2, 2, 3}),
                 zav_fixture::Variable::string("S", 4, {"a", "b", "c", "d"}),
                 zav_fixture::Variable::numeric("V2", {4, 3, 2, 1})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  // The order of the two ids counts: the open-plot entries checked after the loop expect kind 8
  // from 57418 first, then kind 6 from 57416.
  for (int id : {57418, 57416}) {
    // Needed on each pass, since the plot window opened by the first pass would otherwise stand
    // between the command and the sheet.
    activate(doc);
    std::string picked;
    queue_dialog_driver([&picked, id](QDialog& d) {
      EXPECT_EQ(d.objectName(), QStringLiteral("6303"));
      EXPECT_EQ(d.windowTitle(),
                id == 57418 ? QStringLiteral("Normal Probability Plot") : QStringLiteral("Quantile Plot"));
      auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
      // Inside a driver a failed ASSERT leaves only the lambda, not the test, so the expectations
      // after the command still run and report as well.
      ASSERT_NE(list5, nullptr);
      ASSERT_EQ(list5->count(), 2);  // the string variable is left out
      EXPECT_EQ(list5->item(0)->text(), QStringLiteral("V1"));
      EXPECT_EQ(list5->item(1)->text(), QStringLiteral("V2"));
      QPushButton* pick = d.findChild<QPushButton*>(QStringLiteral("10"));
      // Clicked with nothing highlighted first, to get the message. The dialog stays open, so the
      // same driver can then pick V1 properly.
      picked = messages_of([&] { pick->click(); });
      list5->item(0)->setSelected(true);
      pick->click();
      EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("7"))->text(), QStringLiteral("V1"));
      d.accept();
    });
    frame()->route_command(id);
    desk_test::process_events();
    if (CZAVPlotView* v = newest_plot()) v->OnDraw();
    desk_test::process_events();
    // Compared out here because the string is filled while the dialog runs, which is over once the
    // command and its events are done.
    EXPECT_EQ(picked, "MSG 11405: Can not select variable.\n");
    CZAVPlotView* v = newest_plot();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->chartHandle(), nullptr);
    const ChartRecord& r = v->chartHandle()->record();
    EXPECT_EQ(r.child_id, id);
    // V1 is 1, 2, 2, 3: the tied values keep a point each, so four cases give four points.
    ASSERT_EQ(r.y.points, 4);
    EXPECT_EQ(doc->m_plotRequest.variableName, QStringLiteral("V1"));
  }
  // Both windows registered, in the order they were opened.
  ASSERT_EQ(open_plot_count(*doc), 2);
  EXPECT_EQ(doc->openPlots[0].kind, 8);
  EXPECT_EQ(doc->openPlots[1].kind, 6);
  EXPECT_EQ(doc->openPlots[1].request.variableName, QStringLiteral("V1"));
}

// Finds a dialog control by its number, which is the decimal text of its object name. A miss
// records a failure with the id and still returns null, so a caller that must stop there asserts
// on the pointer itself.
template <typename T>
T* control(QDialog& d, int id) {
  T* c = d.findChild<T*>(QString::number(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

// Replaces the highlight instead of adding to it, so names left from an earlier step don't slip
// into the next click. A name that isn't in the list is skipped silently and shows up only in
// later counts or texts.
void highlight(QListWidget* list, const QStringList& names) {
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i)
    if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

// One driver walks through the dialog's refusals in a fixed order and then through a valid choice.
// Each refused OK leaves the dialog open with its lists intact, so every step builds on the state
// left by the one before. The messages are appended in that same order, and moving a step changes
// the expected text.
TEST_F(PointPlotWindows, ScatterDialogChecksThenAGroupedPlot) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {
      zav_fixture::Variable::numeric("V1", {1, 2, 3}), zav_fixture::Variable::numeric("V2", {2, 4, 6}),
      zav_fixture::Variable::string("S", 4, {"a", "b", "c"}), zav_fixture::Variable::numeric("G", {1, 1, 2})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  activate(doc);
  std::string shown;
  route(57419, [&shown](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("6302"));
    auto* list5 = control<QListWidget>(d, 5);
    auto* list7 = control<QListWidget>(d, 7);
    auto* list12 = control<QListWidget>(d, 12);
    auto* edit14 = control<QLineEdit>(d, 14);
    ASSERT_TRUE(list5 && list7 && list12 && edit14);
    ASSERT_EQ(list5->count(), 3);  // numeric variables only
    const auto click = [&](int id) { control<QPushButton>(d, id)->click(); };
    shown += messages_of([&] { click(10); });   // nothing highlighted: 11407
    shown += messages_of([&] { d.accept(); });  // no X: 11414
    highlight(list5, {"V1", "V2"});
    // Button 16 fills the X list, 10 the Y list and 15 the grouping field. V1 and V2 are both put
    // on X so that grouping can be refused later on.
    click(16);  // both to the X axis
    EXPECT_FALSE(edit14->isEnabled());
    shown += messages_of([&] { d.accept(); });  // no Y: 11415
    // V2 can be highlighted again although it is already on the X axis: here the source list keeps
    // a variable after it has been added.
    highlight(list5, {"V2"});
    click(10);
    EXPECT_TRUE(edit14->isEnabled());  // the second add opens grouping
    highlight(list5, {"V2", "G"});
    shown += messages_of([&] { click(15); });  // two: 11413
    highlight(list5, {"G"});
    click(15);
    EXPECT_EQ(edit14->text(), QStringLiteral("G"));
    shown += messages_of([&] { d.accept(); });  // two X with grouping: 11416
    // The X list holds V1 and V2 in sheet order, so item 1 is V2. Removing it leaves one
    // x-variable, which is what grouping requires, and the next OK goes through.
    list12->item(1)->setSelected(true);
    click(17);  // V2 leaves the X axis
    ASSERT_EQ(list12->count(), 1);
    d.accept();
  });
  EXPECT_EQ(shown,
            "MSG 11407: You must select at least one variable.\n"
            "MSG 11414: You must select at least one x-variable.\n"
            "MSG 11415: You must select at least one y-variable.\n"
            "MSG 11413: Only one grouping variable may be selected.\n"
            "MSG 11416: Grouping is disallowed with more than one x-variable.\n");
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Scatter Plot"));
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.child_id, 57419);
  ASSERT_EQ(r.y.series, 3);  // groups 1 and 2, the line
  // The second index is the case in the sheet, not a position within the group. Group 1 has cases
  // 1 and 2 with V2 at 2 and 4; group 2 has case 3, found at index 2 with V2 at 6.
  EXPECT_EQ(r.y_value(0, 0), 2.0);
  EXPECT_EQ(r.y_value(0, 1), 4.0);
  EXPECT_EQ(r.y_value(1, 2), 6.0);
  // V2 is exactly twice V1, so the fit has intercept 0, slope 2 and r**2 of 1. One line is fitted
  // across both groups.
  EXPECT_EQ(r.title(1), "y=0.00 + 2.00x -- r**2=1.000");
  // The window draws the cases as markers alone, the fitted line as a line.
  ChartView* view = chart_view_of(v->chartHandle());
  ASSERT_NE(view, nullptr);
  // The series are counted only after the record has been put into the Qt chart by this call.
  view->draw_record();
  int markers = 0, lines = 0;
  for (QAbstractSeries* series : view->chart()->series()) {
    if (qobject_cast<QScatterSeries*>(series)) ++markers;
    if (qobject_cast<QLineSeries*>(series) && !qobject_cast<QScatterSeries*>(series)) ++lines;
  }
  EXPECT_EQ(markers, 2);  // groups 1 and 2
  EXPECT_EQ(lines, 1);
  ASSERT_EQ(open_plot_count(*doc), 1);
  EXPECT_EQ(doc->openPlots[0].kind, 9);
  // The entry keeps Y names and X names in separate lists. V2 appears only under Y, which confirms
  // that its removal from the X axis reached the request.
  EXPECT_EQ(doc->openPlots[0].request.variableNames, QStringList{"V2"});
  EXPECT_EQ(doc->openPlots[0].request.xVariableNames, QStringList{"V1"});
  EXPECT_EQ(doc->openPlots[0].request.groupingName, QStringLiteral("G"));
}

// Group 1 is cases 1 and 3, group 2 is cases 2 and 4. In the record a series is a group and a
// point is a variable, so y_value(1, 1) is group 2's mean of V2, (4 + 8) / 2 = 6.
TEST_F(PointPlotWindows, ErrorBarDialogWithAGroupingVariable) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("V1", {1, 2, 3, 4}),
                 zav_fixture::Variable::numeric("V2", {2, 4, 6, 8}),
                 zav_fixture::Variable::numeric("G", {1, 2, 1, 2})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  activate(doc);
  std::string shown;
  route(57423, [&shown](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("276"));
    auto* list5 = control<QListWidget>(d, 5);
    auto* list6 = control<QListWidget>(d, 6);
    auto* edit12 = control<QLineEdit>(d, 12);
    ASSERT_TRUE(list5 && list6 && edit12);
    EXPECT_FALSE(edit12->isEnabled());  // "without" is preset
    EXPECT_FALSE(control<QPushButton>(d, 15)->isEnabled());
    shown += messages_of([&] { d.accept(); });  // nothing chosen: 11407
    // This radio button has to come before the use of button 15, because Qt ignores click() on a
    // disabled button and no message would appear.
    control<QRadioButton>(d, 32)->click();
    EXPECT_TRUE(control<QPushButton>(d, 15)->isEnabled());
    shown += messages_of([&] { control<QPushButton>(d, 15)->click(); });  // none highlighted: 11405
    highlight(list5, {"G"});
    control<QPushButton>(d, 15)->click();
    EXPECT_EQ(edit12->text(), QStringLiteral("G"));
    // Unlike in the scatter dialog, a variable taken for grouping leaves the source list, so G
    // can't be chosen as a plotted variable too.
    ASSERT_EQ(list5->count(), 2);  // G left the list
    highlight(list5, {"V1", "V2"});
    control<QPushButton>(d, 10)->click();
    ASSERT_EQ(list6->count(), 2);
    d.accept();
  });
  EXPECT_EQ(shown,
            "MSG 11407: You must select at least one variable.\nMSG 11405: Can not select variable.\n");
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.child_id, 57423);
  ASSERT_EQ(r.y.series, 2);                // groups 1 and 2
  // The mean of V1 in group 1: (1 + 3) / 2 = 2.
  EXPECT_DOUBLE_EQ(r.y_value(0, 0), 2.0);  // V1 of cases 1, 3
  EXPECT_DOUBLE_EQ(r.y_value(1, 1), 6.0);  // V2 of cases 2, 4
  // The trailing blanks are part of the legend: the group value with two decimals, padded to eight
  // characters.
  EXPECT_EQ(r.legends.at(0), "1.00    ");
  EXPECT_EQ(doc->openPlots.at(0).request.errorWithGrouping, 1);
  EXPECT_EQ(doc->openPlots.at(0).request.groupingName, QStringLiteral("G"));
}

// The surface comes from the limits and the formula alone, so the sheet needs no matching data.
// The refused formula is tried first, while no plot window exists yet, which is what lets
// newest_plot() be expected to be null.
TEST_F(PointPlotWindows, SurfaceFromItsDialog) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("V1", {1, 2})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  const auto fill = [](QDialog& d, const QString& x1, const QString& formula) {
    EXPECT_EQ(d.objectName(), QStringLiteral("6306"));
    // Lower and upper limits for x, then for y. Only the upper x limit varies between calls, so
    // that one of them can hold text that isn't a number.
    const QString texts[4] = {QStringLiteral("0"), x1, QStringLiteral("0"), QStringLiteral("1")};
    const int ids[4] = {10, 11, 13, 14};
    for (int k = 0; k < 4; ++k) control<QLineEdit>(d, ids[k])->setText(texts[k]);
    control<QLineEdit>(d, 16)->setText(formula);
  };
  // A formula that assigns no V3 opens no window.
  activate(doc);
  // Messages are collected around the whole route, so the complaint about V3 is caught whether it
  // comes while the dialog is open or after it has closed.
  std::string shown = messages_of([&] {
    route(57420, [&](QDialog& d) {
      fill(d, QStringLiteral("1"), QStringLiteral("W=x;"));
      d.accept();
    });
  });
  EXPECT_EQ(shown, "MSG -: The surface formula assigns no variable V3.\n");
  EXPECT_EQ(newest_plot(), nullptr);
  activate(doc);
  route(57420, [&](QDialog& d) {
    fill(d, QStringLiteral("one"), QStringLiteral("V3=x*y;"));
    shown = messages_of([&] { d.accept(); });
    // A refused OK must not leave the dialog accepted. The driver then corrects the field and
    // presses OK again in the same dialog.
    EXPECT_NE(d.result(), QDialog::Accepted);
    control<QLineEdit>(d, 11)->setText(QStringLiteral("1"));
    d.accept();
  });
  EXPECT_EQ(shown, "MSG -: Please enter a number.\n");
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.child_id, 57420);
  EXPECT_EQ(r.title(2), "Surface Plot \n=x*y;");
  // The grid has 100 steps a side, starting at the lower limit and stopping one step short of the
  // upper one. Index 99 is therefore 0.99 on both axes, and x*y there is 0.9801.
  EXPECT_NEAR(r.y_value(99, 99), 0.9801, 1e-12);
  ASSERT_EQ(open_plot_count(*doc), 1);
  EXPECT_EQ(doc->openPlots[0].kind, 16);
  // 100 by 100 heights are stored with the entry.
  EXPECT_EQ(doc->openPlots[0].request.surfaceZ.size(), 10000u);
}

TEST_F(PointPlotWindows, MissingDataFromItsDialog) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("V1", {1, zav_fixture::kEmpty, 3}),
                 zav_fixture::Variable::numeric("V2", {1, 2, 3})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  activate(doc);
  route(57396, [](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("288"));
    EXPECT_EQ(control<QLineEdit>(d, 1034)->text(), QStringLiteral("3.0"));
    // Only the exclusion is switched on. The z-score field keeps its preset 3.0, but
    // missingZScoreMap stays 0.
    control<QCheckBox>(d, 1030)->setChecked(true);
    control<QLineEdit>(d, 1033)->setText(QStringLiteral("25"));
    d.accept();
  });
  EXPECT_EQ(doc->m_plotRequest.missingExclude, 1);
  // The field takes a percentage and the request stores a share: 25 becomes 0.25. Case 2 lacks one
  // cell of two, a share of 0.5, which is over that limit.
  EXPECT_DOUBLE_EQ(doc->m_plotRequest.missingExcludeShare, 0.25);
  EXPECT_EQ(doc->m_plotRequest.missingZScoreMap, 0);
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.child_id, 57396);
  EXPECT_EQ(r.title(2), "Missing Data Plot");
  // Case 2 has half its cells missing: excluded, purple.
  EXPECT_EQ(r.colours.entries.at(1), 128u + 65536u * 64u);
  EXPECT_EQ(r.colours.entries.at(0), 0x00FF00u);
  // The missing-data plots never join the frames.
  EXPECT_EQ(open_plot_count(*doc), 0);
}

// What a new user sees: File > Open of the example sheet, then Data Plot >
// Scatter Plot from the menu bar with Y V1, V2 and X V1, V3: a matrix of
// four cells of 301 cases, none in the cell of V1 against itself.
TEST_F(PointPlotWindows, NewUserScatterMatrixOfTheExampleSheet) {
  const QString hs9 = dir_.path() + QStringLiteral("/hs9.zvd");
  // Works on a copy in the test's directory, so nothing done here can change the example file.
  // QFile::copy refuses to overwrite, so the target name must be free.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), hs9));
  // Answers the Open prompt in place of a file dialog. The path is captured by value because the
  // frame holds on to this function after the call.
  frame()->set_open_file_prompter([hs9](const QStringList&, int, QString* out, int* chosen) {
    *out = hs9;
    *chosen = 0;
    return true;
  });
  frame()->route_command(57601);
  desk_test::process_events();
  // The entry is looked up by its menu texts, mnemonic ampersands included, so a renamed or
  // missing entry stops the test at the assertion below.
  QAction* scatter = nullptr;
  for (QAction* menu : frame()->menuBar()->actions())
    if (menu->text() == QStringLiteral("Data &Plot"))
      for (QAction* a : menu->menu()->actions())
        if (a->text() == QStringLiteral("&Scatter Plot")) scatter = a;
  ASSERT_NE(scatter, nullptr);
  // The enabled state is brought up to date by this call, so it must come before the check.
  frame()->update_command_ui();
  ASSERT_TRUE(scatter->isEnabled());
  queue_dialog_driver([](QDialog& d) {
    auto* list5 = control<QListWidget>(d, 5);
    ASSERT_NE(list5, nullptr);
    highlight(list5, {"V1", "V2"});
    control<QPushButton>(d, 10)->click();
    highlight(list5, {"V1", "V3"});
    control<QPushButton>(d, 16)->click();
    d.accept();
  });
  scatter->trigger();
  desk_test::process_events();
  if (CZAVPlotView* v = newest_plot()) v->OnDraw();
  desk_test::process_events();
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Scatter Plot"));
  const ChartRecord& r = v->chartHandle()->record();
  ASSERT_EQ(r.y.series, 4);
  ASSERT_EQ(r.y.points, 301);
  // Counts the real points per cell. The cell of V1 against itself still has a series in the
  // record, but all of its values are no-points.
  int drawn[4] = {};
  for (int s = 0; s < 4; ++s)
    for (int c = 0; c < 301; ++c)
      if (!is_no_point(r.y_value(s, c))) ++drawn[s];
  EXPECT_EQ(drawn[0], 0);  // V1 against V1
  for (int s = 1; s < 4; ++s) EXPECT_EQ(drawn[s], 301) << s;
  // Drawn: three cells of markers, no lines.
  ChartView* view = chart_view_of(v->chartHandle());
  ASSERT_NE(view, nullptr);
  view->draw_record();
  int markers = 0, lines = 0;
  for (QAbstractSeries* series : view->chart()->series()) {
    // The empty cell gets no marker series at all, hence three and not four.
    if (auto* m = qobject_cast<QScatterSeries*>(series)) {
      ++markers;
      EXPECT_EQ(m->count(), 301);
    }
    if (qobject_cast<QLineSeries*>(series)) ++lines;
  }
  EXPECT_EQ(markers, 3);
  EXPECT_EQ(lines, 0);
  // Painted over it: four cell outlines, yellow bars outlined red in the
  // cell of V1 against V1 (bottom right: X 2 .. 4, Y 0 .. 2 in the bands),
  // icon 290 at (0, 0).
  view->paint_now();
  // Primitives are read by layer, and only after a paint: 0 is the icon, 1 the drag rectangle, 2
  // the cell outlines, 3 the histogram bars and 4 the discs of marked cases.
  const std::vector<ChartPrimitive> outlines = r.primitives_of(2);
  ASSERT_EQ(outlines.size(), 4u);
  for (const ChartPrimitive& p : outlines) {
    EXPECT_EQ(p.kind, ChartPrimitive::kRectangle);
    EXPECT_EQ(p.fill, ChartPrimitive::kNoFill);
  }
  const std::vector<ChartPrimitive> bars = r.primitives_of(3);
  ASSERT_FALSE(bars.empty());
  for (const ChartPrimitive& p : bars) {
    EXPECT_EQ(p.fill, 0xFFFF00u);
    EXPECT_EQ(p.colour, 0xFF0000u);
    // Min and max are used because a bar's two corners may come in either order. The small margin
    // allows for rounding at the cell's edge.
    EXPECT_GE(std::min(p.x0, p.x1), 2.0 - 1e-6);
    EXPECT_LE(std::max(p.x0, p.x1), 4.0 + 1e-6);
    EXPECT_GE(std::min(p.y0, p.y1), -1e-6);
    EXPECT_LE(std::max(p.y0, p.y1), 2.0 + 1e-6);
  }
  // The odd labels name the variables: V3, V1 from the left, V1, V2 up.
  EXPECT_EQ(r.axis_labels.at({0, QStringLiteral("1")}), QStringLiteral("V3"));
  // A label's key is the axis, 0 across and 1 up, with the position as text. Cells are two units
  // wide, so 1 and 3 are their centres and 2 is the border between them, present with an empty
  // label.
  EXPECT_EQ(r.axis_labels.at({0, QStringLiteral("3")}), QStringLiteral("V1"));
  EXPECT_EQ(r.axis_labels.at({0, QStringLiteral("2")}), QString());
  EXPECT_EQ(r.axis_labels.at({1, QStringLiteral("1")}), QStringLiteral("V1"));
  EXPECT_EQ(r.axis_labels.at({1, QStringLiteral("3")}), QStringLiteral("V2"));
  const std::vector<ChartPrimitive> icon = r.primitives_of(0);
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_EQ(icon[0].kind, ChartPrimitive::kIcon);
  // For an icon primitive the size field carries the icon's number.
  EXPECT_EQ(icon[0].size, 290);
  EXPECT_EQ(icon[0].x0, 0.0);
  EXPECT_EQ(icon[0].y0, 0.0);
  // At 800 x 600, saved by File > Save As as PNG: a picture of that size
  // in more than two colours.
  chart_move(v->chartHandle(), 0, 0, 800, 600);
  view->paint_now();
  const QString png = dir_.path() + QStringLiteral("/scatter.png");
  // The path and file type have to be waiting before the Save As command asks for them.
  queue_chooser_answer(png, 2);
  frame()->route_command(57604);
  QImage image(png);
  ASSERT_FALSE(image.isNull());
  // The picture is in device pixels, so on a screen with ratio 2 it measures 1600 x 1200.
  EXPECT_EQ(image.size(), QSize(800, 600) * view->devicePixelRatioF());
  QSet<QRgb> colours;
  // Looks at every third pixel in both directions and stops collecting at the third colour, which
  // is all the check needs.
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width() && colours.size() < 3; x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 2);
}

// The scatter dialog's driver: Y and X names to the axis lists, then OK.
std::function<void(QDialog&)> scatter_driver(QStringList y, QStringList x) {
  // The names are captured by value, since the driver runs after this function has returned.
  return [y, x](QDialog& d) {
    auto* list5 = control<QListWidget>(d, 5);
    ASSERT_NE(list5, nullptr);
    highlight(list5, y);
    control<QPushButton>(d, 10)->click();
    highlight(list5, x);
    control<QPushButton>(d, 16)->click();
    d.accept();
  };
}

// Returns the first grid among the document's views, or null if it has none; callers assert on
// that.
CZAVGridView* grid_of(CZAVGridDoc* doc) {
  for (CView* view : doc->views())
    if (auto* grid = dynamic_cast<CZAVGridView*>(view)) return grid;
  return nullptr;
}

// The pixel of (series, case) as the scatter window answers it.
QPoint point_pixel(ChartHandle c, int series, int k) {
  // Series and case both count from 0. The answer carries x in its low half and y in its high
  // half. Callers paint the window first, so that the pixels match the layout shown.
  const std::int64_t at = chart_send(c, chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(series, k));
  return QPoint(chart_low(at), chart_high(at));
}

// Reads the window's last chart, which must be a scatter plot: the state pointer is dereferenced
// unchecked.
const ScatterState& scatter_state(CZAVPlotView* v) { return *v->charts().back()->state_as<ScatterState>(); }

// Brushing X = 1..5, Y = 1, 5, 1, 5, 1 by the mouse in its window: a
// click on case 2 shows its values; cases 2 and 4 marked (red discs) and
// hidden leave rows 1, 3, 5 selected in the sheet's grid (the analyses'
// case selection 3) and the line of cases 1, 3, 5; a click at (20, 20)
// shows them again, rows 1-5.
TEST_F(PointPlotWindows, BrushingByTheMouseFollowsInTheGrid) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("X", {1, 2, 3, 4, 5}),
                            zav_fixture::Variable::numeric("Y", {1, 5, 1, 5, 1})});
  ASSERT_NE(doc, nullptr);
  route(57419, scatter_driver({"Y"}, {"X"}));
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ChartHandle c = v->chartHandle();
  ASSERT_NE(c, nullptr);
  ChartView* view = chart_view_of(c);
  ASSERT_NE(view, nullptr);
  view->paint_now();
  // A reference to the live record, so the checks below see each change made by the mouse without
  // fetching it again.
  const ChartRecord& r = c->record();
  ASSERT_EQ(r.primitives_of(0).size(), 1u);
  EXPECT_EQ(r.primitives_of(0)[0].kind, ChartPrimitive::kIcon);
  EXPECT_EQ(r.primitives_of(0)[0].size, 290);
  // Taken before anything is hidden, since both points are needed again to grab the rectangle.
  // They share Y 5 and lie above the other cases, so a margin of 8 pixels encloses these two
  // alone.
  const QPoint p2 = point_pixel(c, 0, 1), p4 = point_pixel(c, 0, 3);
  view->click_at(p2);
  EXPECT_EQ(r.readout, "       X:         2.00\n       Y:         5.00");
  view->drag(p2 - QPoint(8, 8), p4 + QPoint(8, 8));
  // A marked case's flag is its own number counted from 1, stored at its index counted from 0; an
  // unmarked case has 0.
  EXPECT_EQ(scatter_state(v).series.caseFlags[1], 2);
  EXPECT_EQ(scatter_state(v).series.caseFlags[3], 4);
  view->paint_now();
  const std::vector<ChartPrimitive> discs = r.primitives_of(4);
  ASSERT_EQ(discs.size(), 2u);
  EXPECT_EQ(discs[0].kind, ChartPrimitive::kDisc);
  EXPECT_EQ(discs[0].colour, 0xFF0000u);
  EXPECT_EQ(discs[0].x0, 2.0);
  EXPECT_EQ(discs[0].y0, 5.0);
  EXPECT_EQ(discs[1].x0, 4.0);
  ASSERT_EQ(r.primitives_of(1).size(), 1u);  // the rectangle stays shown
  EXPECT_EQ(r.primitives_of(1)[0].kind, ChartPrimitive::kDragRectangle);
  // Taken by its inside onto the icon: cases 2 and 4 hidden.
  view->drag(p2 - QPoint(4, 4), QPoint(12, 12));
  EXPECT_TRUE(is_no_point(r.y_value(0, 1)));
  EXPECT_TRUE(is_no_point(r.y_value(0, 3)));
  // Cases 1, 3 and 5 all have Y 1, so the line is flat at 1. With no variation in Y to explain,
  // r**2 is given as 0.
  EXPECT_EQ(r.title(1), "y=1.00 + 0.00x -- r**2=0.000");
  view->paint_now();
  // The icon's number tells the state: 291 while cases are hidden, 290 when all are shown.
  EXPECT_EQ(r.primitives_of(0)[0].size, 291);
  EXPECT_TRUE(r.primitives_of(4).empty());
  CZAVGridView* grid = grid_of(doc);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(selected_grid_rows(grid), (std::vector<int>{1, 3, 5}));
  // The caller provides the room for the flags, one for each of the five cases.
  std::vector<std::int32_t> flags(5);
  EXPECT_EQ(get_case_selection(*grid, flags.data()), 3);
  view->click_at(QPoint(20, 20));
  // All five cases again: the mean of Y is 13 / 5 = 2.6, and the values are symmetric about X 3,
  // so the slope is 0.
  EXPECT_EQ(r.title(1), "y=2.60 + 0.00x -- r**2=0.000");
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(is_no_point(r.y_value(0, k))) << k;
  view->paint_now();
  EXPECT_EQ(r.primitives_of(0)[0].size, 290);
  EXPECT_EQ(selected_grid_rows(grid), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(open_plot_count(*doc), 1);
}

// The example sheet's matrix (Y V1, V2 by X V1, V3) by the mouse: the
// (V2, V3) cell opens V2 on V3 alone in the same window and chart, a click
// off its points goes back; the window keeps its one open-plot entry; the
// (V1, V1) cell is a histogram.
TEST_F(PointPlotWindows, MatrixCellOpensInItsWindow) {
  const QString hs9 = dir_.path() + QStringLiteral("/hs9.zvd");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), hs9));
  CZAVGridDoc* doc = open_sheet(hs9);
  ASSERT_NE(doc, nullptr);
  activate(doc);
  route(57419, scatter_driver({"V1", "V2"}, {"V1", "V3"}));
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ChartHandle c = v->chartHandle();
  ASSERT_NE(c, nullptr);
  ChartView* view = chart_view_of(c);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(open_plot_count(*doc), 1);
  // The plot area is split into two by two cells, with pixel y growing downwards. Three quarters
  // across and down is therefore the middle of the bottom right cell, V1 against V1.
  const ChartRect area = get_plot_area(c);
  ASSERT_GT(area.width, 20);
  EXPECT_EQ(messages_of([&] {
              view->click_at(QPoint(area.left + area.width * 3 / 4, area.top + area.height * 3 / 4));
            }),
            "MSG 11403: Cannot zoom on a histogram!\n");
  // Between the points of the (V2, V3) cell: its top-left corner.
  view->click_at(QPoint(area.left + 2, area.top + 2));
  EXPECT_EQ(v->chartHandle(), c);
  const ChartRecord& r = c->record();
  // The points and their fitted line, in place of the matrix's four cells.
  ASSERT_EQ(r.y.series, 2);
  EXPECT_EQ(r.title(0), "V2");
  EXPECT_EQ(r.title(3), "V3");
  // Cells are numbered from 1, with V2 against V3 as the fourth; 0 stands for the whole matrix.
  EXPECT_EQ(scatter_state(v).selectedCell, 4);
  EXPECT_EQ(open_plot_count(*doc), 1);
  view->paint_now();
  EXPECT_TRUE(r.primitives_of(2).empty());  // no cell outlines
  // Measured again because the single plot may be laid out differently from the matrix.
  const ChartRect one = get_plot_area(c);
  view->click_at(QPoint(one.left + one.width - 2, one.top + 2));
  EXPECT_EQ(r.y.series, 4);
  EXPECT_EQ(scatter_state(v).selectedCell, 0);
  EXPECT_EQ(open_plot_count(*doc), 1);
  // Going into the cell and back must reuse the chart, not destroy it and build another.
  EXPECT_EQ(v->destroyed_count(), 0);
}

// Two scatter windows gathered into frames: a drag in the second frame
// marks its own cases, the first frame's stay as they were.
TEST_F(PointPlotWindows, EachScatterFrameBrushesItsOwnCases) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("X", {1, 2, 3, 4, 5}),
                            zav_fixture::Variable::numeric("Y", {1, 5, 1, 5, 1})});
  ASSERT_NE(doc, nullptr);
  route(57419, scatter_driver({"Y"}, {"X"}));
  // The first plot's window is now in the way, so the sheet is made active again before the second
  // command and once more before the frames command.
  activate(doc);
  route(57419, scatter_driver({"X"}, {"Y"}));
  ASSERT_EQ(open_plot_count(*doc), 2);
  activate(doc);
  frame()->route_command(57425);
  desk_test::process_events();
  if (CZAVPlotView* v = newest_plot()) v->OnDraw();
  desk_test::process_events();
  CZAVPlotView* m = newest_plot();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->charts().size(), 2u);
  PlotChart& second = *m->charts()[1];
  ASSERT_NE(second.chartHandle, nullptr);
  ChartView* view = chart_view_of(second.chartHandle);
  ASSERT_NE(view, nullptr);
  view->paint_now();
  // Y on X there: cases 2 and 4 at X 5, the right of the others.
  const QPoint p2 = point_pixel(second.chartHandle, 0, 1), p4 = point_pixel(second.chartHandle, 0, 3);
  // With X going up, case 4 lies higher on the screen than case 2, so its pixel y is smaller. Min
  // and max give a top left and a bottom right corner whichever case comes first.
  view->drag(QPoint(std::min(p2.x(), p4.x()) - 6, std::min(p2.y(), p4.y()) - 6),
             QPoint(std::max(p2.x(), p4.x()) + 6, std::max(p2.y(), p4.y()) + 6));
  const std::vector<std::int32_t>& marked = second.state_as<ScatterState>()->series.caseFlags;
  // The flags have six entries for five cases; the last one stays 0.
  EXPECT_EQ(marked, (std::vector<std::int32_t>{0, 2, 0, 4, 0, 0}));
  const std::vector<std::int32_t>& first = m->charts()[0]->state_as<ScatterState>()->series.caseFlags;
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0}));
}

// Rows 2 and 5 selected in the grid: only those cases are drawn and
// fitted, (2, 4) and (5, 11): slope 7/3, intercept -2/3 (R lm).
TEST_F(PointPlotWindows, SelectedRowsAloneAreDrawn) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("X", {1, 2, 3, 4, 5}),
                            zav_fixture::Variable::numeric("Y", {2, 4, 6, 8, 11})});
  ASSERT_NE(doc, nullptr);
  CZAVGridView* grid = grid_of(doc);
  ASSERT_NE(grid, nullptr);
  select_grid_rows(grid, 2, 2);
  // Adds row 5 to the selection without dropping row 2. The assertion below confirms that both are
  // in place before the plot relies on them.
  select_grid_rows(grid, 5, 5);
  ASSERT_EQ(selected_grid_rows(grid), (std::vector<int>{2, 5}));
  route(57419, scatter_driver({"Y"}, {"X"}));
  CZAVPlotView* v = newest_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const ChartRecord& r = v->chartHandle()->record();
  // Cases outside the selection stay in the record as no-points, so indexes still match the sheet:
  // rows 2 and 5 are found at 1 and 4.
  for (int k = 0; k < 5; ++k) EXPECT_EQ(is_no_point(r.y_value(0, k)), k != 1 && k != 4) << k;
  // Two points always lie on their line, so r**2 is 1. The slope is (11 - 4) / (5 - 2) = 2.33 and
  // the intercept 4 - 2 * 7/3 = -0.67.
  EXPECT_EQ(r.title(1), "y=-0.67 + 2.33x -- r**2=1.000");
}

}  // namespace
