// The plot windows in a started zavdesk, headless: Data Plot commands
// through the menu route with their dialog driven, the first draw, the
// sheet a plot belongs to, the multiple-frame plot, Save As and chart files.
#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cstdlib>

#include "desktop/statistics/statistics_test_support.h"
#include "platform/chart_file.h"
#include "platform/chart_view.h"
#include "platform/choosers.h"
#include "platform/command_context.h"
#include "platform/modal_dialog.h"
#include "plot_window_test_support.h"
#include "plots/open_plots.h"
#include "plots/plot_dialogs.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"
#include "statistics/statistics.h"
#include "support/file_size_limit.h"

namespace {

using zav_fixture::kEmpty;

using stat_test::numeric;

// Makes the selection exactly the named items. The old selection goes first, and the match is
// exact, so "V1" does not pick up "V10". A name that is not in the list is passed over without a
// failure.
void highlight(QListWidget* list, std::initializer_list<QString> names) {
  list->clearSelection();
  for (const QString& n : names)
    for (QListWidgetItem* item : list->findItems(n, Qt::MatchExactly)) item->setSelected(true);
}

// Drives the line-plot dialog: `names` highlighted, ">", OK.
void choose_variables(std::initializer_list<QString> names) {
  queue_dialog_driver([names](QDialog& d) {
    // The dialog's controls are found by object names that are numbers: list 5 offers the names,
    // button 10 moves the highlighted ones across and list 6 holds the chosen ones.
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    ASSERT_NE(list5, nullptr);
    highlight(list5, names);
    // The move has to come before accept(), which refuses a dialog with nothing chosen.
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    d.accept();
  });
}

// The scree and case-mode settings are globals of the program, not of a window. The fixture
// therefore resets them around each test, so that one which stops early cannot change the next
// one's plots.
class PlotWindows : public plot_test::PlotWindowTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    ScreePlotMode = 0;
    LinePlotCaseMode = 0;
    LinePlotCaseFlags.clear();
  }
  // Answers that a test queued but did not use go as well, otherwise the next test's file chooser
  // would receive them. The base class then drops the dialog drivers before it ends the program's
  // run.
  void TearDown() override {
    clear_chooser_answers();
    ScreePlotMode = 0;
    ScreeEigenvalues.clear();
    ScreeEigenvalueCount = 0;
    PlotWindowTest::TearDown();
  }
  CZAVPlotView* last_plot() const { return newest_plot(); }
  // Routes a command to the active window, then lets the new window draw.
  std::string route(int id) {
    // The drawing is inside the capture because a plot is built at its first draw, so messages of
    // the build, such as 11401, come after the command itself has returned.
    return messages_of([&] {
      frame()->route_command(id);
      draw_all();
    });
  }
  // Lets the windows draw (each builds at its first draw).
  void draw_all() {
    desk_test::process_events();
    // Calls OnDraw directly, so a test does not depend on the window having been painted. A view
    // that has been built already keeps its chart.
    for (CZAVPlotView* v : plot_views()) v->OnDraw();
    desk_test::process_events();
  }
  // Dereferences the handle without a check, so a test must first assert that chartHandle() is not
  // null.
  static const ChartRecord& record_of(CZAVPlotView* v) { return v->chartHandle()->record(); }
};

TEST_F(PlotWindows, LinePlotFromTheMenu) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, kEmpty, 3, 4})});
  ASSERT_NE(doc, nullptr);
  // The driver has to be queued before the command, since the command opens the dialog.
  choose_variables({"V1"});
  // The window builds when it is first drawn.
  EXPECT_EQ(messages_of([&] {
              frame()->route_command(57410);
              // Events alone must bring about the first draw here. draw_all() would call OnDraw
              // itself and hide a window that never paints.
              for (int i = 0; i < 5; ++i) desk_test::process_events();
            }),
            "");
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->built());
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Line Plot"));
  EXPECT_EQ(v->GetDocument()->GetDocTemplate()->GetResourceId(), 138);
  const ChartRecord& r = record_of(v);
  EXPECT_EQ(r.style, 0x01C04D08u);
  EXPECT_EQ(r.child_id, 57410);
  // The empty cell keeps its place: 3 is still point 2 and does not move up to point 1.
  EXPECT_EQ(r.y_value(0, 2), 3.0);
  EXPECT_EQ(r.title(0), "V1");
  // The chart covers the view; it registered in its sheet's table.
  EXPECT_EQ(r.rect.width, v->width());
  EXPECT_EQ(r.rect.height, v->height());
  EXPECT_EQ(open_plot_count(*doc), 1);
  EXPECT_EQ(doc->openPlots[0].kind, 1);
  EXPECT_EQ(doc->openPlots[0].request.variableNames, QStringList{"V1"});
  // The plot window's menus.
  QStringList menus;
  for (QAction* a : frame()->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Window", "&Help"}));
  // Resized: the chart covers the view again.
  auto* child = dynamic_cast<CChildFrame*>(v->parentWidget());
  ASSERT_NE(child, nullptr);
  // A maximised window would not take the new size, so it is made normal before the resize.
  child->showNormal();
  child->resize(child->width() + 50, child->height() + 30);
  desk_test::process_events();
  EXPECT_EQ(record_of(v).rect, (ChartRect{0, 0, v->width(), v->height()}));
  // Built once: another draw changes nothing.
  const ChartHandle first = v->chartHandle();
  // The handle is compared, not the data: a rebuild would give the same numbers but a new chart.
  v->OnDraw();
  EXPECT_EQ(v->chartHandle(), first);
  // A second plot, then the first window closes by hand: its entry goes,
  // the later one moves up.
  activate(doc);
  choose_variables({"V1"});
  route(57411);
  ASSERT_EQ(open_plot_count(*doc), 2);
  v->CloseFrame();
  desk_test::process_events();
  EXPECT_EQ(open_plot_count(*doc), 1);
  EXPECT_TRUE(doc->openPlots[0].window);
  // Kind 2 is the second plot's, from command 57411, so the entry that moved up is the right one.
  EXPECT_EQ(doc->openPlots[0].kind, 2);
}

TEST_F(PlotWindows, APlotDrawsTheSheetItWasAskedIn) {
  CZAVGridDoc* a = sheet("a.zvd", {numeric("V1", {1, 2, 3})});
  // Both sheets have a V1, but with different values, so the first point tells which sheet was
  // drawn: 1 for A, 7 for B. B is opened last, which makes it the wrong answer if the plot takes
  // the newest sheet.
  CZAVGridDoc* b = sheet("b.zvd", {numeric("V1", {7, 8, 9})});
  ASSERT_TRUE(a && b);
  activate(a);
  choose_variables({"V1"});
  route(57410);
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(record_of(v).y_value(0, 0), 1.0);
  EXPECT_EQ(record_of(v).y_value(0, 2), 3.0);
  EXPECT_EQ(open_plot_count(*a), 1);
  EXPECT_EQ(open_plot_count(*b), 0);

  // A closed before the plot's first draw: no chart, no crash.
  activate(a);
  choose_variables({"V1"});
  // Not route(), which would also draw and so build the chart before the sheet can be closed.
  frame()->route_command(57410);
  CZAVPlotView* late = last_plot();
  ASSERT_NE(late, nullptr);
  ASSERT_FALSE(late->built());
  a->OnCloseDocument();
  late->OnDraw();
  desk_test::process_events();
  // The view counts as built although it has no chart. Code that uses the chart must therefore
  // test chartHandle(), since built() does not promise one.
  EXPECT_TRUE(late->built());
  EXPECT_EQ(late->chartHandle(), nullptr);
}

TEST_F(PlotWindows, ScreePlotNeedsNoDialog) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2})});
  ASSERT_NE(doc, nullptr);
  // The plot reads these globals instead of a sheet's variables. The count is kept apart from the
  // vector, so both have to be set together.
  ScreeEigenvalues = {2.9, 1.4, 0.8, 0.5, 0.4};
  ScreeEigenvalueCount = 5;
  ScreePlotMode = 1;
  // This driver is there to fail: it runs only if the command opens a dialog.
  queue_dialog_driver([](QDialog&) { ADD_FAILURE() << "no dialog in scree mode"; });
  route(57410);
  // The unused driver is taken out again, otherwise a later dialog would run it.
  clear_dialog_drivers();
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetDocument()->GetDocTemplate()->GetResourceId(), 143);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(record_of(v).title(2), "Factor analysis scree plot");
  EXPECT_EQ(record_of(v).y.points, 5);
  // Drawing does not switch the mode off, and the matrix sheet's plot below relies on that: it is
  // a scree plot without the mode being set again.
  EXPECT_EQ(ScreePlotMode, 1);
  // Its window's second step is the factor analysis's (greyed until then).
  EXPECT_EQ(dynamic_cast<CChildFrame*>(v->parentWidget())->menu_id(), 143);
  EXPECT_FALSE(frame()->update_command(32920).enabled);
  QStringList menus;
  for (QAction* a : frame()->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "Factor Analysis", "&Window", "&Help"}));

  // From a matrix sheet too, sent to its view as the factor analysis does.
  CZAVGridDoc* matrix = open_sheet(
      write_sheet("m.zvd", zav_fixture::matrix_sheet({"V1", "V2"}, {{1, 0.5, 1, 0}, {0.5, 1, 1, 0}}, 50)));
  ASSERT_NE(matrix, nullptr);
  activate(matrix);
  EXPECT_FALSE(frame()->update_command(57410).enabled);
  // The command is disabled for a matrix sheet, so it is handed straight to the view instead of
  // going through the frame.
  view_of(matrix)->OnCmdMsg(57410, nullptr);
  draw_all();
  ASSERT_NE(last_plot(), v);
  ASSERT_NE(last_plot()->chartHandle(), nullptr);
  EXPECT_EQ(record_of(last_plot()).title(3), "Component Number");
}

TEST_F(PlotWindows, LinePlotOfCasesThenVariables) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("A", {1, 2, 3, 4}), numeric("B", {5, 6, 7, 8}),
                                     numeric("C", {9, 9, 9, 9}), numeric("D", {0, 1, 0, 1})});
  ASSERT_NE(doc, nullptr);
  queue_dialog_driver([](QDialog& d) {
    // This button refills list 5 with the cases, so it must be clicked before anything is
    // highlighted. The names are then row numbers, "1" to "4".
    d.findChild<QRadioButton*>(QStringLiteral("101"))->click();
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    ASSERT_EQ(list5->count(), 4);
    highlight(list5, {"3", "4"});
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    EXPECT_EQ(d.findChild<QListWidget*>(QStringLiteral("6"))->count(), 2);
    d.accept();
  });
  route(57410);
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const ChartRecord& r = record_of(v);
  EXPECT_EQ(r.style, 0x01C04C08u);
  EXPECT_EQ(r.legends.at(0), "3");
  EXPECT_EQ(r.legends.at(1), "4");
  // Each chosen case is a series and its points are the variables A to D.
  EXPECT_EQ(r.y.points, 4);
  EXPECT_EQ(r.title(2), "Line plot of cases");
  EXPECT_EQ(doc->openPlots[0].caseMode, 1);
  // In the flags 0 marks a chosen case and -1 one that is left out, so cases 3 and 4 of four give
  // -1, -1, 0, 0.
  EXPECT_EQ(doc->openPlots[0].caseFlags, (std::vector<std::int32_t>{-1, -1, 0, 0}));
  activate(doc);
  choose_variables({"A"});
  route(57410);
  CZAVPlotView* w = last_plot();
  ASSERT_NE(w, v);
  ASSERT_NE(w->chartHandle(), nullptr);
  EXPECT_EQ(record_of(w).title(0), "A");
  // The same style as a line plot made with no case plot before it: the case mode of the first
  // plot has not carried over to the second.
  EXPECT_EQ(record_of(w).style, 0x01C04D08u);
}

TEST_F(PlotWindows, LineDialogChecks) {
  CZAVGridDoc* doc =
      sheet("t.zvd", {numeric("V1", {1, 2}), zav_fixture::Variable::string("S1", 4, {"a", "b"}),
                      numeric("V2", {3, 4}), numeric("V3", {5, 6})});
  ASSERT_NE(doc, nullptr);
  // The dialogs are built directly, without a command, so the scope names the view whose sheet
  // they are to list.
  CommandViewScope scope(view_of(doc));
  {
    CdlgDataplotLine d(1, QStringLiteral("Line Plot"),
                       QStringLiteral("Plot one or more variables in line shape."));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Line Plot"));
    EXPECT_FALSE(d.findChild<QRadioButton*>(QStringLiteral("101"))->isEnabled());  // a string variable
    EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11407: You must select at least one variable.\n");
    // The result is still 0 because accept() returned without closing the dialog.
    EXPECT_EQ(d.result(), 0);
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    highlight(list5, {"S1"});
    EXPECT_EQ(messages_of([&] { d.findChild<QPushButton*>(QStringLiteral("10"))->click(); }),
              "MSG -: 1 selected variable(s) are alphanumeric, and are ignored.\n");
    // The string variable was not moved: it is still in the list of names on offer.
    EXPECT_EQ(list5->findItems(QStringLiteral("S1"), Qt::MatchExactly).size(), 1);
  }
  // One variable is too few and three are too many, and the same message covers both. Each pass
  // builds a new dialog, so the choices do not add up.
  for (const auto& names : {QStringList{"V1"}, QStringList{"V1", "V2", "V3"}}) {
    CdlgDataplotLine d(7, QStringLiteral("Quantile-Quantile Plot"), QString());
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    list5->clearSelection();
    for (const QString& n : names) list5->findItems(n, Qt::MatchExactly).front()->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    EXPECT_EQ(messages_of([&] { d.accept(); }),
              "MSG 11412: You can only specify two variables in Ouantile-Quantile plot.\n");
  }
}

TEST_F(PlotWindows, PlotCasesWithNoneAndCancel) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3})});
  ASSERT_NE(doc, nullptr);
  CommandViewScope scope(view_of(doc));
  CdlgDataplotLine d(1, QStringLiteral("Line Plot"), QString());
  d.findChild<QRadioButton*>(QStringLiteral("101"))->click();
  // The radio button sets the global at once, before OK, which is why cancelling has to undo it.
  EXPECT_EQ(LinePlotCaseMode, 1);
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("20"))->text(), QStringLiteral("Case List"));
  EXPECT_EQ(messages_of([&] { d.accept(); }), "MSG 11411: You must select at least one case (one row).\n");
  // Cancel clears the mode and the flags together, so the next line plot starts as a plot of
  // variables.
  d.reject();
  EXPECT_EQ(LinePlotCaseMode, 0);
  EXPECT_TRUE(LinePlotCaseFlags.empty());
}

TEST_F(PlotWindows, MultipleFramePlot) {
  CZAVGridDoc* doc =
      sheet("t.zvd", {numeric("V1", {1, 2, 3}), numeric("V2", {1, 1, 1}), numeric("V3", {2, 2, 2})});
  ASSERT_NE(doc, nullptr);
  choose_variables({"V1"});
  route(57410);
  activate(doc);
  // One registered plot is not enough. The message arrives during the draw, after the new window
  // has been made, and that window then closes itself.
  EXPECT_EQ(route(57425), "MSG 11401: A multiplot chart must contain at least 2 single charts.\n");
  EXPECT_EQ(plot_views().size(), 1u);  // the new window closed
  activate(doc);
  choose_variables({"V2", "V3"});
  route(57411);
  ASSERT_EQ(open_plot_count(*doc), 2);
  activate(doc);
  EXPECT_EQ(route(57425), "");
  const auto views = plot_views();
  // The new plot takes the entries out of the sheet's table and closes their windows, so the last
  // request of this test finds no plots and is refused again.
  ASSERT_EQ(views.size(), 1u);  // the two plots closed
  CZAVPlotView* m = views.front();
  EXPECT_EQ(m->GetDocument()->GetTitle(), QStringLiteral("Multiple Frame Plot"));
  ASSERT_EQ(m->charts().size(), 2u);
  // The records are held by reference. A resize moves the charts and does not replace them, so the
  // rectangles can be read again through f1 and f2 further down.
  const ChartRecord& f1 = m->charts()[0]->chartHandle->record();
  const ChartRecord& f2 = m->charts()[1]->chartHandle->record();
  EXPECT_EQ(f1.style, 0x11804108u);
  EXPECT_EQ(f1.y_value(0, 1), 2.0);
  EXPECT_EQ(f2.style, 0x12000106u);
  EXPECT_EQ(f2.y_value(0, 0), 1.0);
  EXPECT_EQ(f2.y_value(1, 0), 3.0);  // V2 + V3
  // Two frames: two columns, two rows.
  EXPECT_EQ(f1.rect.width, m->width() / 2);
  EXPECT_EQ(f1.rect.height, m->height() / 2);
  EXPECT_EQ(f2.rect.left, m->width() / 2);
  EXPECT_EQ(f2.rect.top, 0);
  // An 800 x 600 client: cells of 400 x 300.
  auto* child = dynamic_cast<CChildFrame*>(m->parentWidget());
  ASSERT_NE(child, nullptr);
  child->showNormal();
  desk_test::process_events();
  // The frame is larger than the view by its borders and title, so it is changed by the difference
  // the view lacks: a view 500 wide needs a frame 300 wider to reach 800.
  child->resize(child->width() - m->width() + 800, child->height() - m->height() + 600);
  desk_test::process_events();
  // The rectangles below hold for this size alone, so the test stops here if the view did not
  // reach it.
  ASSERT_EQ(m->size(), QSize(800, 600));
  EXPECT_EQ(f1.rect, (ChartRect{0, 0, 400, 300}));
  EXPECT_EQ(f2.rect, (ChartRect{400, 0, 400, 300}));
  EXPECT_EQ(open_plot_count(*doc), 0);
  activate(doc);
  EXPECT_EQ(route(57425), "MSG 11401: A multiplot chart must contain at least 2 single charts.\n");
}

TEST_F(PlotWindows, FrameGridsAndAFullTable) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3})});
  ASSERT_NE(doc, nullptr);
  // One plot more than the table holds. The 13th still opens its window but gets no entry, so the
  // multiple-frame plot below has 12 frames, not 13.
  for (int i = 0; i < 13; ++i) {
    activate(doc);
    choose_variables({"V1"});
    route(57410);
  }
  EXPECT_EQ(open_plot_count(*doc), 12);  // the 13th is not registered
  activate(doc);
  route(57425);
  CZAVPlotView* m = last_plot();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->frameList().size(), 12u);
  // 12 frames: four columns, three rows.
  EXPECT_EQ(m->frameList()[11].left, 3 * (m->width() / 4));
  EXPECT_EQ(m->frameList()[11].top, 2 * (m->height() / 3));
  m->CloseFrame();
  desk_test::process_events();
}

TEST_F(PlotWindows, SaveAsAndOpenAChartFile) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3})});
  ASSERT_NE(doc, nullptr);
  choose_variables({"V1"});
  route(57410);
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  const QString x = dir_.path() + QStringLiteral("/x");
  // The number after the path is the file type picked in the chooser. Type 0 is the chart file,
  // and its extension is added to a name that lacks it.
  queue_chooser_answer(x, 0);
  frame()->route_command(57604);
  ASSERT_TRUE(QFile::exists(x + QStringLiteral(".chf")));
  queue_chooser_answer(x + QStringLiteral(".png"), 0);
  frame()->route_command(57603);
  // The chosen type decides the format, not the name: "x.png" saved as type 0 becomes "x.png.chf".
  EXPECT_TRUE(QFile::exists(x + QStringLiteral(".png.chf")));
  // A copy, not a reference, so the comparison below does not depend on the first window.
  const ChartRecord saved = record_of(v);

  // Opened from another current folder: the file's own chart.
  const QString old = QDir::currentPath();
  QDir::setCurrent(desk_test::install_folder());
  CDocument* opened = app_->OpenDocumentFile(x + QStringLiteral(".chf"));
  draw_all();
  // The old folder is restored before the first assertion, because a failing ASSERT returns from
  // the test and would leave the whole process in the other folder.
  QDir::setCurrent(old);
  ASSERT_NE(opened, nullptr);
  CZAVPlotView* w = last_plot();
  ASSERT_NE(w, v);
  EXPECT_EQ(opened->GetTitle(), QStringLiteral("x.chf"));
  ASSERT_NE(w->chartHandle(), nullptr);
  EXPECT_TRUE(record_of(w).content_equal(saved));

  // No chart file: the empty chart stays.
  const QString y = dir_.path() + QStringLiteral("/y.chf");
  zav_fixture::Bytes noise;
  // A fixed formula gives the same bytes in every run: 11, 84, 157, 230, then 303 - 256 = 47.
  for (int i = 0; i < 100; ++i) noise.push_back(static_cast<std::uint8_t>((i * 73 + 11) % 256));
  ASSERT_TRUE(zav_fixture::write_file(y.toStdString(), noise));
  std::string out = messages_of([&] {
    app_->OpenDocumentFile(y);
    draw_all();
  });
  EXPECT_NE(out.find("MSG -: Unexpected file format.\n"), std::string::npos) << out;
  // A file that cannot be read still leaves a chart, one without points, so the window has
  // something to show.
  ASSERT_NE(last_plot()->chartHandle(), nullptr);
  EXPECT_EQ(record_of(last_plot()).y.points, 0);
}

}  // namespace

namespace {

// What a new user sees: File > Open of the example sheet, Data Plot > Line
// Plot from the menu bar, V1-V3 chosen; the window's chart drawn.
TEST_F(PlotWindows, NewUserLinePlotOfTheExampleSheet) {
  ASSERT_TRUE(open_example_sheet(QStringLiteral("hs9.zvd")));
  QAction* line_plot = nullptr;
  for (QAction* menu : frame()->menuBar()->actions())
    if (menu->text() == QStringLiteral("Data &Plot"))
      for (QAction* a : menu->menu()->actions())
        if (a->text() == QStringLiteral("&Line Plot")) line_plot = a;
  ASSERT_NE(line_plot, nullptr);
  // Brings the menu items' enabled state up to date with the sheet just opened, before it is
  // tested and the item triggered.
  frame()->update_command_ui();
  ASSERT_TRUE(line_plot->isEnabled());
  choose_variables({"V1", "V2", "V3"});
  line_plot->trigger();
  draw_all();
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Line Plot"));
  ChartHandle chart = v->chartHandle();
  ASSERT_NE(chart, nullptr);
  ChartView* view = chart_view_of(chart);
  ASSERT_NE(view, nullptr);
  // A fixed size makes the pixel count below independent of the window's size. The record is then
  // drawn again so that the picture matches it.
  chart_move(chart, 0, 0, 800, 600);
  view->draw_record();
  const QImage image = view->grab().toImage();
  ASSERT_EQ(image.size(), QSize(800, 600) * view->devicePixelRatioF());

  // Through the chart API: three line series of 301 points.
  QChart* c = view->chart();
  const QList<QAbstractSeries*> all = c->series();
  // The chart may hold series of other types as well, so the line series are picked out by type
  // before they are counted.
  std::vector<QLineSeries*> lines;
  for (QAbstractSeries* s : all)
    if (auto* l = qobject_cast<QLineSeries*>(s)) lines.push_back(l);
  ASSERT_EQ(lines.size(), 3u);
  // The first row of V1, V2 and V3. The first value is rounded to seven decimals, hence the
  // tolerance of 1e-6 below.
  const double case1[] = {3.3333333, 7.75, 0.375};
  const QRectF area = c->plotArea();
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(lines[s]->name(), QStringLiteral("V%1").arg(s + 1));
    ASSERT_EQ(lines[s]->count(), 301);
    EXPECT_EQ(lines[s]->at(0).x(), 1.0);
    // Points are numbered from 1, so index 300 lies at x = 301.
    EXPECT_EQ(lines[s]->at(300).x(), 301.0);
    EXPECT_NEAR(lines[s]->at(0).y(), case1[s], 1e-6);
    // At least 200 pixels of the plot area near the series' pen colour.
    const QColor pen = lines[s]->pen().color();
    int near = 0;
    for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y)
      for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x) {
        const QColor p = image.pixelColor(x, y);
        // The differences of the three channels are added, which lets softened line edges count.
        // With a pen of 255, 0, 0 a pixel of 230, 20, 10 is 25 + 20 + 10 = 55 away and counts,
        // while white is 510 away.
        if (std::abs(p.red() - pen.red()) + std::abs(p.green() - pen.green()) +
                std::abs(p.blue() - pen.blue()) <
            60)
          ++near;
      }
    EXPECT_GE(near, 200);
  }
  EXPECT_EQ(c->title(), QStringLiteral("Line plot"));
  const auto horizontal = c->axes(Qt::Horizontal);
  ASSERT_FALSE(horizontal.isEmpty());
  EXPECT_EQ(horizontal.front()->titleText(), QStringLiteral("Data Points"));
  const auto vertical = c->axes(Qt::Vertical);
  ASSERT_FALSE(vertical.isEmpty());
  auto* y = qobject_cast<QValueAxis*>(vertical.front());
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(y->min(), 0.0);
  EXPECT_EQ(y->max(), 10.0);
  // The record agrees.
  const ChartRecord& r = chart->record();
  EXPECT_EQ(r.y.series, 3);
  EXPECT_EQ(r.y.points, 301);
  EXPECT_NEAR(r.y_value(1, 0), 7.75, 1e-12);
  EXPECT_EQ(r.axis.at(0), 0.0);
  EXPECT_EQ(r.axis.at(1), 10.0);
  EXPECT_EQ(r.title(2), "Line plot");
}

}  // namespace

namespace {

TEST_F(PlotWindows, SvgPngAndAFailedExport) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3})});
  ASSERT_NE(doc, nullptr);
  choose_variables({"V1"});
  route(57410);
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  const QString base = dir_.path() + QStringLiteral("/p");
  // Type 1 is SVG and type 2 is PNG. The extension is added here, but below, where the name has it
  // in capitals, it is not added a second time.
  queue_chooser_answer(base, 1);
  frame()->route_command(57604);
  QSvgRenderer svg(base + QStringLiteral(".svg"));
  EXPECT_TRUE(svg.isValid());
  queue_chooser_answer(base + QStringLiteral(".PNG"), 2);  // the extension in another case
  frame()->route_command(57604);
  QImage png(base + QStringLiteral(".PNG"));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), v->size() * v->devicePixelRatioF());
  // A write that fails: the message, nothing left.
  const QString big = dir_.path() + QStringLiteral("/big");
  queue_chooser_answer(big, 0);
  std::string out;
  {
    // Files may not grow past 100 bytes while this object lives, so the save fails partway. The
    // block ends before the checks, which lifts the limit again.
    zav_fixture::FileSizeLimit limit(100);
    out = messages_of([&] { frame()->route_command(57604); });
  }
  EXPECT_EQ(out, ("MSG -: Cannot save file " + big + ".chf.\n").toStdString());
  EXPECT_FALSE(QFile::exists(big + QStringLiteral(".chf")));
  // The pattern also catches a partly written file under a temporary name that contains "big",
  // which the check of the final name would miss.
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*big*")}, QDir::Files).size(), 0);
}

TEST_F(PlotWindows, FileNewMakesAnEmptyChart) {
  CDocTemplate* chart = CDocManager::instance().find_template(138);
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(chart->OpenDocumentFile(QString()), nullptr);
  draw_all();
  CZAVPlotView* v = last_plot();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->built());
  EXPECT_EQ(v->GetDocument()->fromRequest, 0);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(record_of(v).y.points, 0);
  // A sheet's pending request is no business of File New's.
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3})});
  ASSERT_NE(doc, nullptr);
  // 13 is the kind of the multiple-frame plot. If the new document took this request, its first
  // draw would find no registered plots and give message 11401.
  doc->m_plotRequest.kind = 13;
  ASSERT_NE(chart->OpenDocumentFile(QString()), nullptr);
  // Command 0 is used just for route()'s drawing and message capture: the second empty chart has
  // to be drawn before its silence means anything.
  EXPECT_EQ(route(0), "");  // no multiple-frame plot's message
  EXPECT_EQ(plot_views().size(), 2u);
}

TEST_F(PlotWindows, FramesLayOutAgainAndGoOnce) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3}), numeric("V2", {2, 3, 4})});
  ASSERT_NE(doc, nullptr);
  for (int i = 0; i < 5; ++i) {
    activate(doc);
    // Even passes plot V2 with command 57411 and odd ones V1 with 57410. The frames keep this
    // order, so frame k starts with 1 when k is odd and 2 when it is even, which the loop near the
    // end checks.
    choose_variables({i % 2 ? "V1" : "V2"});
    route(i % 2 ? 57410 : 57411);
  }
  activate(doc);
  route(57425);
  CZAVPlotView* m = last_plot();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->charts().size(), 5u);
  // Five frames: three columns, two rows.
  const int w = m->width(), h = m->height();
  // Index 4 in three columns is column 4 % 3 = 1 and row 4 / 3 = 1. The cell sizes are whole
  // pixels, so w / 3 is rounded down before it is multiplied.
  EXPECT_EQ(m->charts()[4]->chartHandle->record().rect, (ChartRect{1 * (w / 3), h / 2, w / 3, h / 2}));
  // A larger window: the same grid over it.
  auto* child = dynamic_cast<CChildFrame*>(m->parentWidget());
  ASSERT_NE(child, nullptr);
  child->showNormal();
  child->resize(child->width() + 90, child->height() + 60);
  desk_test::process_events();
  const int w2 = m->width(), h2 = m->height();
  // If the width had not changed, the next check would pass without any new layout.
  ASSERT_NE(w2, w);
  EXPECT_EQ(m->charts()[4]->chartHandle->record().rect, (ChartRect{1 * (w2 / 3), h2 / 2, w2 / 3, h2 / 2}));
  // One frame's chart going releases that frame's series only.
  EXPECT_EQ(m->destroyed_count(), 0);
  // The chart is destroyed from outside the view. The view must hear of it, count it, clear its
  // own handle and free that frame's series, or closing would destroy the chart again.
  chart_destroy(m->charts()[0]->chartHandle);
  EXPECT_EQ(m->destroyed_count(), 1);
  EXPECT_EQ(m->charts()[0]->chartHandle, nullptr);
  EXPECT_TRUE(m->charts()[0]->data.series.empty());
  for (std::size_t k = 1; k < 5; ++k) {
    ASSERT_NE(m->charts()[k]->chartHandle, nullptr);
    EXPECT_EQ(m->charts()[k]->data.seriesCount, 1);
    EXPECT_EQ(m->charts()[k]->data.series[0].values[0], k % 2 ? 1.0 : 2.0);
  }
  // Closing destroys the others, each once (a second destroy of the first
  // would be a use after free).
  QPointer<CZAVPlotView> guard(m);
  m->CloseFrame();
  desk_test::process_events();
  EXPECT_TRUE(guard.isNull());
}

}  // namespace

namespace {

// A case mode left over from an earlier dialog is cleared by the variables
// mode, so a line plot of variables never runs the case series.
TEST_F(PlotWindows, TheVariablesModeClearsALeftOverCaseMode) {
  CZAVGridDoc* doc = sheet("t.zvd", {numeric("V1", {1, 2, 3}), numeric("V2", {4, 5, 6})});
  ASSERT_NE(doc, nullptr);
  CommandViewScope scope(view_of(doc));
  // Set before the dialog is made, because it is the constructor that has to clear it.
  LinePlotCaseMode = 1;
  CdlgDataplotLine d(1, QStringLiteral("Line Plot"), QString());
  EXPECT_EQ(LinePlotCaseMode, 0);
  // The constructor also sizes the flags, one for each of the three cases, all 0.
  EXPECT_EQ(LinePlotCaseFlags, (std::vector<std::int32_t>{0, 0, 0}));
  auto* cases = d.findChild<QRadioButton*>(QStringLiteral("101"));
  auto* variables = d.findChild<QRadioButton*>(QStringLiteral("100"));
  ASSERT_TRUE(cases && variables);
  cases->click();
  EXPECT_EQ(LinePlotCaseMode, 1);
  auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
  highlight(list5, {"2"});
  d.findChild<QPushButton*>(QStringLiteral("10"))->click();
  // Case 2 was chosen: its flag stays 0 and the others become -1.
  EXPECT_EQ(LinePlotCaseFlags, (std::vector<std::int32_t>{-1, 0, -1}));
  // Back to variables, V1 chosen, OK: no case mode and no flags remain.
  variables->click();
  EXPECT_EQ(LinePlotCaseMode, 0);
  EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("20"))->text(), QStringLiteral("Variable List"));
  highlight(list5, {"V1"});
  d.findChild<QPushButton*>(QStringLiteral("10"))->click();
  EXPECT_EQ(messages_of([&] { d.accept(); }), "");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(LinePlotCaseMode, 0);
  // OK in the variables mode empties the flags instead of leaving zeros, so the plot that follows
  // receives no case data at all.
  EXPECT_TRUE(LinePlotCaseFlags.empty());
}

}  // namespace
