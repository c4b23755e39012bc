// The plot document takes over the request of the sheet current when it is
// made and keeps that sheet (guarded); the open-plot table keeps its used
// entries first and holds 12.
#include "plots/plot_doc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <memory>

#include "datasheet/document_lookup.h"
#ifdef ZAV_PLOTS_WINDOWS
#include "desk_test_support.h"
#endif
#include "desktop/statistics/statistics_test_support.h"
#include "platform/command_context.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "plots/open_plots.h"

namespace {

using stat_test::numeric;

// Sheets opened through a data-sheet template, so that the lookup of the
// current sheet finds them (no windows).
class PlotDoc : public stat_test::StatisticsTest {
 protected:
  void SetUp() override {
    // Closed documents go by deferred delete. The program's one application
    // object: the windows' tests (built with the widgets) need a QApplication.
#ifdef ZAV_PLOTS_WINDOWS
    desk_test::application();
#else
    static int argc = 1;
    static char name[] = "plots_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) static QCoreApplication app(argc, argv);
#endif
    StatisticsTest::SetUp();
    CDocManager::instance().clear();
    CDocManager::instance().AddDocTemplate(
        std::make_unique<CDocTemplate>(res::kDataSheetTemplate, load_string(res::kDataSheetTemplate),
                                       [] { return static_cast<CDocument*>(new CZAVGridDoc); }));
  }
  void TearDown() override {
    CDocManager::instance().CloseAllDocuments();
    CDocManager::instance().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StatisticsTest::TearDown();
  }
  CZAVGridDoc* open(const std::string& name, std::vector<double> v1) {
    zav_fixture::Sheet sheet;
    sheet.fileName = name;
    sheet.variables = {numeric("V1", std::move(v1))};
    const QString path = dir_.path() + QLatin1Char('/') + QString::fromStdString(name);
    EXPECT_TRUE(zav_fixture::write_file(path.toStdString(), zav_fixture::build_zvd(sheet)));
    return dynamic_cast<CZAVGridDoc*>(CDocManager::instance().OpenDocumentFile(path));
  }
};

struct CommandView : CView {};

TEST_F(PlotDoc, TakesTheRequestOfTheCommandsSheet) {
  CZAVGridDoc* a = open("a.zvd", {1, 2, 3});
  CZAVGridDoc* b = open("b.zvd", {7, 8, 9});
  ASSERT_TRUE(a && b);
  ASSERT_EQ(get_current_data_sheet(), b);  // the one opened last
  a->m_plotRequest.kind = 2;
  a->m_plotRequest.variableNames = {"V1"};
  a->m_plotRequest.groupingName = "G";
  a->m_plotRequest.surfaceZ.assign(4, 1.5);
  // The command's window is A's (the view stays with A: its last view
  // going would close it).
  auto* view = new CommandView;
  a->AddView(view);
  std::unique_ptr<CZAVPlotDoc> doc;
  {
    CommandViewScope scope(view);
    expect_plot_request();
    doc = std::make_unique<CZAVPlotDoc>();
  }
  EXPECT_EQ(doc->sheet(), a);
  EXPECT_EQ(doc->kind, 2);
  EXPECT_EQ(doc->variableNames, QStringList{"V1"});
  EXPECT_EQ(doc->groupingName, "G");
  EXPECT_EQ(doc->surfaceZ.size(), 4u);
  EXPECT_EQ(doc->fromRequest, 1);
  // The lists and the grid are consumed; the other fields stay.
  EXPECT_TRUE(a->m_plotRequest.variableNames.isEmpty());
  EXPECT_TRUE(a->m_plotRequest.surfaceZ.empty());
  EXPECT_EQ(a->m_plotRequest.kind, 2);
  EXPECT_EQ(b->m_plotRequest.kind, 0);
  // A second plot of the same request finds the lists empty.
  {
    CommandViewScope scope(view);
    expect_plot_request();
    CZAVPlotDoc second;
    EXPECT_EQ(second.kind, 2);
    EXPECT_TRUE(second.variableNames.isEmpty());
  }
  // The sheet closed: the document keeps no dangling sheet, before and
  // after the sheet is deleted.
  a->OnCloseDocument();
  EXPECT_EQ(doc->sheet(), nullptr);
  delete view;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(doc->sheet(), nullptr);
}

TEST_F(PlotDoc, WithoutASheetNothingIsCopied) {
  expect_plot_request();
  CZAVPlotDoc doc;
  EXPECT_EQ(doc.sheet(), nullptr);
  EXPECT_EQ(doc.kind, 0);
  EXPECT_TRUE(doc.variableNames.isEmpty());
  EXPECT_EQ(doc.fromRequest, 1);
}

// File New and chart files make documents that take no request: the
// sheet's pending request stays for its plot.
TEST_F(PlotDoc, OnlyAPlotCommandsDocumentTakesTheRequest) {
  CZAVGridDoc* a = open("a.zvd", {1, 2});
  ASSERT_NE(a, nullptr);
  a->m_plotRequest.kind = 13;
  a->m_plotRequest.variableNames = {"V1"};
  CZAVPlotDoc empty;
  EXPECT_EQ(empty.fromRequest, 0);
  EXPECT_EQ(empty.sheet(), nullptr);
  EXPECT_EQ(empty.kind, 0);
  EXPECT_EQ(a->m_plotRequest.variableNames, QStringList{"V1"});
  expect_plot_request();
  CZAVPlotDoc plot;
  EXPECT_EQ(plot.sheet(), a);
  EXPECT_EQ(plot.kind, 13);
  CZAVPlotDoc next;  // the expectation is used once
  EXPECT_EQ(next.fromRequest, 0);
}

TEST_F(PlotDoc, OpenedFromAChartFileKeepsItsFullPath) {
  QFile f(work_folder() + QStringLiteral("/x.chf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("anything");
  f.close();
  CZAVPlotDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(QStringLiteral("x.chf")));  // relative to the current folder
  EXPECT_EQ(doc.fromRequest, 0);
  EXPECT_EQ(doc.GetPathName(), work_folder() + QStringLiteral("/x.chf"));
  EXPECT_EQ(doc.GetTitle(), QStringLiteral("x.chf"));
  CZAVPlotDoc missing;
  const std::string msgs =
      messages_of([&] { EXPECT_FALSE(missing.OnOpenDocument(QStringLiteral("none.chf"))); });
  EXPECT_NE(msgs.find("Cannot open file none.chf."), std::string::npos) << msgs;
}

TEST_F(PlotDoc, OpenPlotTable) {
  CZAVGridDoc* a = open("t.zvd", {1});
  ASSERT_TRUE(a);
  std::vector<std::unique_ptr<QObject>> windows;
  PlotRequest r;
  for (int i = 0; i < 13; ++i) {
    windows.push_back(std::make_unique<QObject>());
    r.kind = i + 1;
    EXPECT_EQ(register_open_plot(*a, windows.back().get(), i + 1, r), i < 12) << i;
  }
  EXPECT_EQ(open_plot_count(*a), 12);
  // The third closes: the later ones move up.
  remove_open_plots(*a, windows[2].get());
  EXPECT_EQ(open_plot_count(*a), 11);
  EXPECT_EQ(a->openPlots[2].kind, 4);
  EXPECT_EQ(a->openPlots[2].request.kind, 4);
  EXPECT_EQ(a->openPlots[10].kind, 12);
  EXPECT_FALSE(a->openPlots[11].window);
  // A window that has gone frees its entry too.
  windows[0].reset();
  EXPECT_EQ(open_plot_count(*a), 10);
  ASSERT_TRUE(register_open_plot(*a, windows[12].get(), 13, r));
  const std::vector<OpenPlotEntry> taken = take_open_plots(*a);
  ASSERT_EQ(taken.size(), 11u);
  EXPECT_EQ(taken.front().kind, 2);
  EXPECT_EQ(taken.back().kind, 13);
  EXPECT_EQ(open_plot_count(*a), 0);
}

}  // namespace
