// The quantile and scatter plots from the Data Plot menu: their dialogs,
// windows and entries in the sheet's open-plot table.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <functional>

#include "platform/chart_view.h"
#include "platform/modal_dialog.h"
#include "plot_window_test_support.h"
#include "plots/open_plots.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"
#include "services/child_frame.h"

namespace {

class PointPlotWindows : public plot_test::PlotWindowTest {
 protected:
  // Routes `id` to the active window with `driver` queued for its dialog
  // (which captures what it shows itself); the new window then draws.
  void route(int id, std::function<void(QDialog&)> driver) {
    queue_dialog_driver(std::move(driver));
    frame()->route_command(id);
    desk_test::process_events();
    if (CZAVPlotView* v = newest_plot()) v->OnDraw();
    desk_test::process_events();
  }
};

TEST_F(PointPlotWindows, QQPlotFromTheMenu) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("X", {1, 2, 3, 4, 5, 6}),
                 zav_fixture::Variable::numeric("Y", {2, zav_fixture::kEmpty, 7, 1, 5, 3})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  activate(doc);
  queue_dialog_driver([](QDialog& d) {
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    ASSERT_NE(list5, nullptr);
    for (int i = 0; i < list5->count(); ++i) list5->item(i)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    d.accept();
  });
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
  ASSERT_EQ(r.y.points, 5);
  EXPECT_EQ(r.x.at(0, 0), 1.0);
  EXPECT_EQ(r.y_value(0, 4), 7.0);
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
  for (int id : {57418, 57416}) {
    activate(doc);
    std::string picked;
    queue_dialog_driver([&picked, id](QDialog& d) {
      EXPECT_EQ(d.objectName(), QStringLiteral("6303"));
      EXPECT_EQ(d.windowTitle(),
                id == 57418 ? QStringLiteral("Normal Probability Plot") : QStringLiteral("Quantile Plot"));
      auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
      ASSERT_NE(list5, nullptr);
      ASSERT_EQ(list5->count(), 2);  // the string variable is left out
      EXPECT_EQ(list5->item(0)->text(), QStringLiteral("V1"));
      EXPECT_EQ(list5->item(1)->text(), QStringLiteral("V2"));
      QPushButton* pick = d.findChild<QPushButton*>(QStringLiteral("10"));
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
    EXPECT_EQ(picked, "MSG 11405: Can not select variable.\n");
    CZAVPlotView* v = newest_plot();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->chartHandle(), nullptr);
    const ChartRecord& r = v->chartHandle()->record();
    EXPECT_EQ(r.child_id, id);
    ASSERT_EQ(r.y.points, 4);
    EXPECT_EQ(doc->m_plotRequest.variableName, QStringLiteral("V1"));
  }
  // Both windows registered, in the order they were opened.
  ASSERT_EQ(open_plot_count(*doc), 2);
  EXPECT_EQ(doc->openPlots[0].kind, 8);
  EXPECT_EQ(doc->openPlots[1].kind, 6);
  EXPECT_EQ(doc->openPlots[1].request.variableName, QStringLiteral("V1"));
}

template <typename T>
T* control(QDialog& d, int id) {
  T* c = d.findChild<T*>(QString::number(id));
  EXPECT_NE(c, nullptr) << id;
  return c;
}

void highlight(QListWidget* list, const QStringList& names) {
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i)
    if (names.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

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
    click(16);  // both to the X axis
    EXPECT_FALSE(edit14->isEnabled());
    shown += messages_of([&] { d.accept(); });  // no Y: 11415
    highlight(list5, {"V2"});
    click(10);
    EXPECT_TRUE(edit14->isEnabled());  // the second add opens grouping
    highlight(list5, {"V2", "G"});
    shown += messages_of([&] { click(15); });  // two: 11413
    highlight(list5, {"G"});
    click(15);
    EXPECT_EQ(edit14->text(), QStringLiteral("G"));
    shown += messages_of([&] { d.accept(); });  // two X with grouping: 11416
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
  EXPECT_EQ(r.y_value(0, 0), 2.0);
  EXPECT_EQ(r.y_value(0, 1), 4.0);
  EXPECT_EQ(r.y_value(1, 2), 6.0);
  EXPECT_EQ(r.title(1), "y=0.00 + 2.00x -- r**2=1.000");
  // The window draws the cases as markers alone, the fitted line as a line.
  ChartView* view = chart_view_of(v->chartHandle());
  ASSERT_NE(view, nullptr);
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
  EXPECT_EQ(doc->openPlots[0].request.variableNames, QStringList{"V2"});
  EXPECT_EQ(doc->openPlots[0].request.xVariableNames, QStringList{"V1"});
  EXPECT_EQ(doc->openPlots[0].request.groupingName, QStringLiteral("G"));
}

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
    control<QRadioButton>(d, 32)->click();
    EXPECT_TRUE(control<QPushButton>(d, 15)->isEnabled());
    shown += messages_of([&] { control<QPushButton>(d, 15)->click(); });  // none highlighted: 11405
    highlight(list5, {"G"});
    control<QPushButton>(d, 15)->click();
    EXPECT_EQ(edit12->text(), QStringLiteral("G"));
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
  EXPECT_DOUBLE_EQ(r.y_value(0, 0), 2.0);  // V1 of cases 1, 3
  EXPECT_DOUBLE_EQ(r.y_value(1, 1), 6.0);  // V2 of cases 2, 4
  EXPECT_EQ(r.legends.at(0), "1.00    ");
  EXPECT_EQ(doc->openPlots.at(0).request.errorWithGrouping, 1);
  EXPECT_EQ(doc->openPlots.at(0).request.groupingName, QStringLiteral("G"));
}

TEST_F(PointPlotWindows, SurfaceFromItsDialog) {
  zav_fixture::Sheet s;
  s.fileName = "t.zvd";
  s.variables = {zav_fixture::Variable::numeric("V1", {1, 2})};
  CZAVGridDoc* doc = open_sheet(write_sheet("t.zvd", s));
  ASSERT_NE(doc, nullptr);
  const auto fill = [](QDialog& d, const QString& x1, const QString& formula) {
    EXPECT_EQ(d.objectName(), QStringLiteral("6306"));
    const QString texts[4] = {QStringLiteral("0"), x1, QStringLiteral("0"), QStringLiteral("1")};
    const int ids[4] = {10, 11, 13, 14};
    for (int k = 0; k < 4; ++k) control<QLineEdit>(d, ids[k])->setText(texts[k]);
    control<QLineEdit>(d, 16)->setText(formula);
  };
  // A formula that assigns no V3 opens no window.
  activate(doc);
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
  EXPECT_NEAR(r.y_value(99, 99), 0.9801, 1e-12);
  ASSERT_EQ(open_plot_count(*doc), 1);
  EXPECT_EQ(doc->openPlots[0].kind, 16);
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
    control<QCheckBox>(d, 1030)->setChecked(true);
    control<QLineEdit>(d, 1033)->setText(QStringLiteral("25"));
    d.accept();
  });
  EXPECT_EQ(doc->m_plotRequest.missingExclude, 1);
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
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/hs9.zvd"), hs9));
  frame()->set_open_file_prompter([hs9](const QStringList&, int, QString* out, int* chosen) {
    *out = hs9;
    *chosen = 0;
    return true;
  });
  frame()->route_command(57601);
  desk_test::process_events();
  QAction* scatter = nullptr;
  for (QAction* menu : frame()->menuBar()->actions())
    if (menu->text() == QStringLiteral("Data &Plot"))
      for (QAction* a : menu->menu()->actions())
        if (a->text() == QStringLiteral("&Scatter Plot")) scatter = a;
  ASSERT_NE(scatter, nullptr);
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
    if (auto* m = qobject_cast<QScatterSeries*>(series)) {
      ++markers;
      EXPECT_EQ(m->count(), 301);
    }
    if (qobject_cast<QLineSeries*>(series)) ++lines;
  }
  EXPECT_EQ(markers, 3);
  EXPECT_EQ(lines, 0);
}

}  // namespace
