// The histogram, bar, pie and box plots in a started zavdesk, headless:
// the box plot through its menu command and dialog, the others opened on
// a written request as their commands open them; each window's chart
// drawn by its Qt series and saved as a PNG.
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <map>
#include <tuple>

#include "datasheet/grid_row_selection.h"
#include "datasheet/plot_request.h"
#include "platform/chart_view.h"
#include "platform/document.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "plot_window_test_support.h"
#include "plots/histogram.h"
#include "plots/open_plots.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"
#include "plots/plot_view.h"
#include "plots/scatter_readout.h"

namespace {

using zav_fixture::kEmpty;

// 1, 2, ..., n.
std::vector<double> counting_to(int n) {
  std::vector<double> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = i + 1.0;
  return out;
}

class DataPlotWindows : public plot_test::PlotWindowTest {
 protected:
  // The newest plot window's view, after every window has drawn.
  CZAVPlotView* drawn_plot() {
    desk_test::process_events();
    for (CZAVPlotView* v : plot_views()) v->OnDraw();
    desk_test::process_events();
    return newest_plot();
  }
  // Opens a plot window of `kind` on the request as it stands.
  CZAVPlotView* open_plot(CZAVGridDoc& doc, int kind) {
    doc.m_plotRequest.kind = kind;
    expect_plot_request();
    CDocManager::instance().find_template(res::kChartTemplate)->OpenDocumentFile(QString());
    return drawn_plot();
  }
  static QChart* qt_chart(CZAVPlotView* v) {
    ChartView* view = chart_view_of(v->chartHandle());
    return view ? view->chart() : nullptr;
  }
  // The window's PNG has over two colours.
  static void expect_a_picture(CZAVPlotView* v) {
    QByteArray bytes;
    ChartView* view = chart_view_of(v->chartHandle());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->picture(chart_codes::kExportPng, &bytes));
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width() && colours.size() < 3; x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 2);
  }
};

TEST_F(DataPlotWindows, BoxPlotFromTheMenu) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {4, 100, kEmpty, 1, 3, 2})});
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(frame()->update_command(57422).enabled);
  queue_dialog_driver([](QDialog& d) {
    auto* list5 = d.findChild<QListWidget*>(QStringLiteral("5"));
    ASSERT_NE(list5, nullptr);
    for (QListWidgetItem* item : list5->findItems(QStringLiteral("V1"), Qt::MatchExactly))
      item->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("10"))->click();
    d.accept();
  });
  frame()->route_command(57422);
  CZAVPlotView* v = drawn_plot();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->GetDocument()->GetTitle(), QStringLiteral("Box Plot"));
  EXPECT_EQ(v->chartHandle()->record().y_value(3, 0), 7.0);
  EXPECT_EQ(open_plot_count(*doc), 1);
  QChart* c = qt_chart(v);
  ASSERT_NE(c, nullptr);
  QBoxPlotSeries* boxes = nullptr;
  QScatterSeries* outliers = nullptr;
  for (QAbstractSeries* s : c->series()) {
    if (!boxes) boxes = qobject_cast<QBoxPlotSeries*>(s);
    if (!outliers) outliers = qobject_cast<QScatterSeries*>(s);
  }
  ASSERT_NE(boxes, nullptr);
  ASSERT_EQ(boxes->count(), 1);
  QBoxSet* box = boxes->boxSets().front();
  EXPECT_EQ(box->at(QBoxSet::LowerExtreme), 1.0);
  EXPECT_EQ(box->at(QBoxSet::LowerQuartile), 2.0);
  EXPECT_EQ(box->at(QBoxSet::UpperQuartile), 4.0);
  EXPECT_EQ(box->at(QBoxSet::UpperExtreme), 7.0);
  ASSERT_NE(outliers, nullptr);
  ASSERT_EQ(outliers->count(), 1);
  EXPECT_EQ(outliers->at(0), QPointF(0, 100));
  expect_a_picture(v);
}

TEST_F(DataPlotWindows, HistogramBarAndPieWindows) {
  std::vector<double> ten = counting_to(10);
  CZAVGridDoc* doc =
      sheet({zav_fixture::Variable::numeric("V1", ten),
             zav_fixture::Variable::numeric("B", {1, 2, 2, 3, 3, 3, kEmpty, kEmpty, kEmpty, kEmpty})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histCategories = 4;
  q.histRelative = 0;
  q.histCurve = 3;
  CZAVPlotView* h = open_plot(*doc, 3);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->chartHandle(), nullptr);
  EXPECT_EQ(h->GetDocument()->GetTitle(), QStringLiteral("Histogram"));
  QChart* c = qt_chart(h);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->series().size(), 1);
  auto* bars = qobject_cast<QAbstractBarSeries*>(c->series().front());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->count(), 1);
  const QBarSet* set = bars->barSets().front();
  ASSERT_EQ(set->count(), 4);
  EXPECT_EQ(set->at(0), 4.0);
  EXPECT_EQ(set->at(1), 5.0);
  EXPECT_EQ(set->at(2), 1.0);
  EXPECT_EQ(set->at(3), 0.0);
  expect_a_picture(h);
  // A click anywhere on bar 2 hits it; between bars 2 and 3 nothing.
  ChartView* view = chart_view_of(h->chartHandle());
  auto click = [&](double x, double y) {
    double px = 0, py = 0;
    EXPECT_TRUE(view->pixel_of(0, x, y, &px, &py));
    const QPointF at(px, py);
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &press);
    QCoreApplication::sendEvent(view->viewport(), &release);
    return std::make_pair(h->chartHandle()->hit_series(), h->chartHandle()->hit_point());
  };
  // (Point p stands at p + 1 for the binding's questions.)
  EXPECT_EQ(click(2.1, 2.5), std::make_pair(0, 1));
  EXPECT_EQ(click(2.5, 0.5), std::make_pair(-1, -1));
  EXPECT_EQ(click(2.0, 5.5), std::make_pair(-1, -1));  // above the bar
  // The bar's top centre as the binding answers it.
  const std::int64_t top =
      chart_send(h->chartHandle(), chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(0, 1));
  double px = 0, py = 0;
  ASSERT_TRUE(view->pixel_of(0, 2.0, 5.0, &px, &py));
  EXPECT_EQ(chart_low(top), std::lround(px));
  EXPECT_EQ(click(2.0, 4.9), std::make_pair(0, 1));

  q.variableName = "B";
  q.barRealScores = 1;
  q.barVerticalBars = 1;
  CZAVPlotView* b = open_plot(*doc, 5);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->chartHandle(), nullptr);
  auto* bar_series = qobject_cast<QAbstractBarSeries*>(qt_chart(b)->series().front());
  ASSERT_NE(bar_series, nullptr);
  EXPECT_EQ(bar_series->barSets().front()->at(2), 3.0);
  expect_a_picture(b);

  CZAVPlotView* p = open_plot(*doc, 4);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->chartHandle(), nullptr);
  auto* pie = qobject_cast<QPieSeries*>(qt_chart(p)->series().front());
  ASSERT_NE(pie, nullptr);
  ASSERT_EQ(pie->count(), 3);
  EXPECT_EQ(pie->slices().at(2)->label(), "3     50.00%");
  EXPECT_DOUBLE_EQ(pie->slices().at(2)->percentage(), 0.5);
  expect_a_picture(p);
  EXPECT_EQ(open_plot_count(*doc), 3);
}

TEST_F(DataPlotWindows, GroupedBarsStackedOrSideBySide) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {1, 2, 2, 3, 3, 3}),
                            zav_fixture::Variable::numeric("G", {1, 1, 2, 1, 2, 2})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.groupingName = "G";
  q.barWithGrouping = 1;
  q.barRealScores = 1;
  q.barVerticalBars = 1;
  q.barDisplayStyle = 1;
  CZAVPlotView* v = open_plot(*doc, 5);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  auto* stacked = qobject_cast<QStackedBarSeries*>(qt_chart(v)->series().front());
  ASSERT_NE(stacked, nullptr);
  ASSERT_EQ(stacked->count(), 2);
  EXPECT_EQ(stacked->barSets().at(1)->at(2), 2.0);
  // Column 3 holds group 1's 1 below group 2's 2: a click at 2.5 is group 2.
  ChartView* view = chart_view_of(v->chartHandle());
  double px = 0, py = 0;
  ASSERT_TRUE(view->pixel_of(0, 3.0, 2.5, &px, &py));
  const QPointF at(px, py);
  QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &press);
  EXPECT_EQ(v->chartHandle()->hit_series(), 1);
  EXPECT_EQ(v->chartHandle()->hit_point(), 2);

  q.barDisplayStyle = 2;
  CZAVPlotView* parallel = open_plot(*doc, 5);
  ASSERT_NE(parallel, nullptr);
  ASSERT_NE(parallel->chartHandle(), nullptr);
  QAbstractSeries* side = qt_chart(parallel)->series().front();
  EXPECT_EQ(qobject_cast<QStackedBarSeries*>(side), nullptr);
  EXPECT_NE(qobject_cast<QBarSeries*>(side), nullptr);
}

TEST_F(DataPlotWindows, CumulativeHistogramLine) {
  std::vector<double> ten = counting_to(10);
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", ten)});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histCategories = 4;
  q.histRelative = 1;
  q.histCurve = 1;
  CZAVPlotView* v = open_plot(*doc, 3);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  EXPECT_EQ(v->chartHandle()->record().chart_type(), chart_codes::kTypeHistogram);
  QChart* c = qt_chart(v);
  QLineSeries* line = nullptr;
  for (QAbstractSeries* s : c->series())
    if (!line) line = qobject_cast<QLineSeries*>(s);
  ASSERT_NE(line, nullptr);
  // Shares 0.4, 0.5, 0.1, 0 run up to 40, 90, 100, 100 per cent.
  const double expected[] = {40, 90, 100, 100};
  ASSERT_EQ(line->count(), 4);
  for (int p = 0; p < 4; ++p) {
    EXPECT_DOUBLE_EQ(line->at(p).x(), p);
    EXPECT_NEAR(line->at(p).y(), expected[p], 1e-9);
  }
  ASSERT_EQ(c->axes(Qt::Vertical).size(), 2);
  EXPECT_EQ(static_cast<QValueAxis*>(c->axes(Qt::Vertical).at(1))->max(), 100.0);
  // Pixel questions keep to the bars' own value axis (0 .. 0.54).
  double px = 0, py = 0, px0 = 0, py0 = 0;
  ChartView* view = chart_view_of(v->chartHandle());
  ASSERT_TRUE(view->pixel_of(0, 1.0, 0.54, &px, &py));
  ASSERT_TRUE(view->pixel_of(0, 1.0, 0.0, &px0, &py0));
  EXPECT_NEAR(py, c->plotArea().top(), 1.0);
  EXPECT_NEAR(py0, c->plotArea().bottom(), 1.0);
}

// Records the points drawn notifications with their pixel and hit.
struct DrawnPoints : ChartParent {
  QWidget host;
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> drawn;
  void chart_notification(ChartHandle chart, int, int code) override {
    if (code != chart_codes::kNotifyPointDrawn) return;
    const std::int64_t hit = chart_send(chart, chart_codes::kHit, 0, 0);
    const std::int64_t at = chart_send(chart, chart_codes::kEventPosition, 0, 0);
    drawn.emplace_back(chart_low(hit), chart_high(hit), chart_low(at), chart_high(at));
  }
  QWidget* chart_host_widget() override { return &host; }
};

TEST_F(DataPlotWindows, EachDrawnBarIsNotified) {
  use_chart_views();  // no plot view has been made yet when this runs alone
  DrawnPoints parent;
  parent.host.resize(480, 300);
  ChartHandle c = chart_create(0x400D02u, -1, &parent, 0, 0, 480, 300, 0, 0, 57415);
  chart_open_data(c, chart_codes::kBlockValues, 2, 3);
  const double values[2][3] = {{1, 2, 3}, {2, chart_codes::kNoPoint, 1}};
  for (int s = 0; s < 2; ++s)
    for (int p = 0; p < 3; ++p) chart_set_value(c, s, p, values[s][p]);
  chart_send(c, 7, 0, 0);  // side by side
  chart_close_data(c, chart_codes::kBlockValues);
  ChartView* view = chart_view_of(c);
  ASSERT_NE(view, nullptr);
  c->set_event(7, 8, -1, -1);
  (void)view->grab();
  // Series then point order; the missing value draws nothing.
  ASSERT_EQ(parent.drawn.size(), 5u);
  const std::pair<int, int> order[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(std::get<0>(parent.drawn[k]), order[k].first) << k;
    EXPECT_EQ(std::get<1>(parent.drawn[k]), order[k].second) << k;
  }
  // Series 1's bar of point 0 stands right of series 0's, and is taller.
  EXPECT_GT(std::get<2>(parent.drawn[3]), std::get<2>(parent.drawn[0]));
  EXPECT_LT(std::get<3>(parent.drawn[3]), std::get<3>(parent.drawn[0]));
  // Both bars of a point lie within its slot around the point's pixel.
  double px = 0, py = 0;
  ASSERT_TRUE(view->pixel_of(0, 1.0, 1.0, &px, &py));
  EXPECT_LT(std::get<2>(parent.drawn[0]), px);
  EXPECT_GT(std::get<2>(parent.drawn[3]), px);
  EXPECT_EQ(std::get<3>(parent.drawn[0]), std::lround(py));
  // The last mouse event is as it was.
  EXPECT_EQ(c->event_x(), 7);
  EXPECT_EQ(c->hit_series(), -1);
  // Bars turned across: each is named by its right centre, at its value
  // along the bottom, the two bars of a point either side of its pixel.
  chart_send(c, chart_codes::kStyleFlags, 0, 0x200);
  parent.drawn.clear();
  (void)view->grab();
  ASSERT_EQ(parent.drawn.size(), 5u);
  ASSERT_TRUE(view->pixel_of(0, 1.0, 1.0, &px, &py));
  double px2 = 0, py2 = 0;
  ASSERT_TRUE(view->pixel_of(0, 1.0, 2.0, &px2, &py2));
  EXPECT_EQ(std::get<2>(parent.drawn[0]), std::lround(px));   // series 0, value 1
  EXPECT_EQ(std::get<2>(parent.drawn[3]), std::lround(px2));  // series 1, value 2
  EXPECT_NE(std::get<3>(parent.drawn[0]), std::get<3>(parent.drawn[3]));
  EXPECT_LT(std::min(std::get<3>(parent.drawn[0]), std::get<3>(parent.drawn[3])), py);
  EXPECT_GT(std::max(std::get<3>(parent.drawn[0]), std::get<3>(parent.drawn[3])), py);
  chart_destroy(c);
}

TEST_F(DataPlotWindows, HorizontalBars) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {1, 2, 2, 3, 3, 3})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.barRealScores = 1;
  q.barVerticalBars = 0;
  q.barDisplayStyle = 2;
  CZAVPlotView* v = open_plot(*doc, 5);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  QChart* c = qt_chart(v);
  auto* bars = qobject_cast<QHorizontalBarSeries*>(c->series().front());
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->barSets().front()->at(2), 3.0);
  // The values run along the bottom, the categories up the left.
  ASSERT_FALSE(c->axes(Qt::Vertical).isEmpty());
  EXPECT_NE(qobject_cast<QCategoryAxis*>(c->axes(Qt::Vertical).first()), nullptr);
  ChartView* view = chart_view_of(v->chartHandle());
  double px = 0, py = 0, px1 = 0, py1 = 0;
  ASSERT_TRUE(view->pixel_of(0, 3.0, 2.5, &px, &py));
  ASSERT_TRUE(view->pixel_of(0, 3.0, 1.0, &px1, &py1));
  EXPECT_GT(px, px1);         // a larger value lies further right
  EXPECT_DOUBLE_EQ(py, py1);  // on the same bar
  const QPointF at(px, py);
  QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view->viewport(), &press);
  EXPECT_EQ(v->chartHandle()->hit_point(), 2);
  expect_a_picture(v);
}

TEST_F(DataPlotWindows, FramesOfTheFourKinds) {
  std::vector<double> ten = counting_to(10);
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", ten)});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histCategories = 4;
  q.histRelative = 1;
  q.histCurve = 3;
  q.barRealScores = 1;
  q.barVerticalBars = 1;
  for (int kind : {3, 4, 11, 5}) {
    activate(doc);
    q.variableNames = QStringList{"V1"};  // each plot empties the sheet's lists
    ASSERT_NE(open_plot(*doc, kind), nullptr) << kind;
  }
  ASSERT_EQ(open_plot_count(*doc), 4);
  activate(doc);
  frame()->route_command(57425);
  CZAVPlotView* m = drawn_plot();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->charts().size(), 4u);
  const std::uint32_t styles[] = {0x90000002u, 0x10000105u, 0x90000000u, 0x102u};
  for (int k = 0; k < 4; ++k) {
    ASSERT_NE(m->charts()[static_cast<std::size_t>(k)]->chartHandle, nullptr);
    EXPECT_EQ(m->charts()[static_cast<std::size_t>(k)]->chartHandle->record().style, styles[k]) << k;
  }
  // Frame 1's histogram answers from its own bins.
  PlotChart& histogram = *m->charts()[0];
  histogram.chartHandle->set_event(10, 10, 0, 1);
  histogram_notification(histogram, chart_codes::kNotifyClick);
  EXPECT_EQ(histogram.chartHandle->record().readout,
            " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");
  EXPECT_EQ(m->charts()[2]->boxMedians, std::vector<double>{5.5});
  EXPECT_EQ(open_plot_count(*doc), 0);
  // A click on frame 1's first bar reaches that frame's own histogram; the
  // box plot's frame draws its median line.
  ChartView* view = chart_view_of(histogram.chartHandle);
  ASSERT_NE(view, nullptr);
  view->paint_now();
  const std::int64_t top =
      chart_send(histogram.chartHandle, chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(0, 0));
  view->click_at(QPoint(chart_low(top), chart_high(top) + 3));
  EXPECT_EQ(histogram.chartHandle->record().readout,
            " Range:  0.0- 5.0\nPercent:       40.00%\nCounts:           4");
  PlotChart& box = *m->charts()[2];
  chart_view_of(box.chartHandle)->paint_now();
  const std::vector<ChartPrimitive> median = box.chartHandle->record().primitives_of(1);
  ASSERT_EQ(median.size(), 1u);
  EXPECT_EQ(median[0].y0, 5.5);
}

// A plot with nothing to draw, or refused, says so once, closes its window
// and leaves nothing in the sheet's open-plot table.
TEST_F(DataPlotWindows, RefusedPlotsCloseUnregistered) {
  std::vector<double> sixteen(16), odd(16, kEmpty), even(16, kEmpty);
  for (int i = 0; i < 16; ++i) {
    sixteen[static_cast<std::size_t>(i)] = i + 1.0;
    (i % 2 ? odd : even)[static_cast<std::size_t>(i)] = i + 1.0;
  }
  CZAVGridDoc* doc =
      sheet({zav_fixture::Variable::numeric("E", std::vector<double>(16, kEmpty)),
             zav_fixture::Variable::numeric("S", sixteen), zav_fixture::Variable::numeric("A", odd),
             zav_fixture::Variable::numeric("B", even)});
  ASSERT_NE(doc, nullptr);
  const std::string none = "MSG -: There are no valid values to plot.\n";
  const std::string groups = "MSG 11404: there are too many categories in one variable.The maximum is 15!\n";
  struct Refusal {
    const char* what;
    int kind;
    const char* variable;  // variableName
    QStringList names;     // variableNames (Y names for the scatter)
    QStringList x_names;
    const char* grouping;
    std::string shown;
  };
  const Refusal refusals[] = {
      {"histogram, all empty", 3, "E", {}, {}, "", none},
      {"histogram by 16 groups", 3, "S", {}, {}, "S", groups},
      {"bar chart of 16 values", 5, "S", {}, {}, "", groups},
      {"bar chart, all empty", 5, "E", {}, {}, "", none},
      {"pie of 16 values", 4, "S", {}, {}, "", "MSG -:  Variable has more than 15 values.\n"},
      {"pie, all empty", 4, "E", {}, {}, "", none},
      {"quantile plot, all empty", 6, "E", {}, {}, "", none},
      {"normal probability, all empty", 8, "E", {}, {}, "", none},
      {"box plot, all empty", 11, "", {"E"}, {}, "", none},
      {"box plot of no variable", 11, "", {"NOSUCH"}, {}, "", none},
      {"Q-Q plot, no complete pair", 7, "", {"A", "B"}, {}, "", none},
      {"scatter, no complete case", 9, "", {"A"}, {"B"}, "", none},
      {"error bars, no complete case", 12, "", {"A", "B"}, {}, "", none},
      {"surface without a grid", 16, "", {}, {}, "", none},
  };
  for (const Refusal& r : refusals) {
    activate(doc);
    PlotRequest& q = doc->m_plotRequest;
    q.variableName = QString::fromLatin1(r.variable);
    q.variableNames = r.names;
    q.xVariableNames = r.x_names;
    q.groupingName = QString::fromLatin1(r.grouping);
    q.histWithGrouping = q.barWithGrouping = q.errorWithGrouping = q.groupingName.isEmpty() ? 0 : 1;
    q.surfaceZ.clear();
    const std::string shown = messages_of([&] { open_plot(*doc, r.kind); });
    EXPECT_EQ(shown, r.shown) << r.what;
    desk_test::process_events();
    EXPECT_TRUE(plot_views().empty()) << r.what;
    EXPECT_EQ(open_plot_count(*doc), 0) << r.what;
  }
  // The missing-data plot of a sheet without cases.
  CZAVGridDoc* empty = sheet("e.zvd", {zav_fixture::Variable::numeric("V1", {})});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(messages_of([&] { open_plot(*empty, 14); }), none);
  desk_test::process_events();
  EXPECT_TRUE(plot_views().empty());
}

// The surface as a heat map: a square per cell in its band's colour (51
// equal bands of the value axis, 0 to 1 here), a scale of the 51 colours
// at the right.
TEST_F(DataPlotWindows, SurfaceHeatMap) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {1, 2})});
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(write_surface_request(doc->m_plotRequest, 0, 1, 0, 1, QStringLiteral("V3=x*y;")));
  CZAVPlotView* v = open_plot(*doc, 16);
  ASSERT_NE(v, nullptr);
  QChart* c = qt_chart(v);
  ASSERT_NE(c, nullptr);
  std::vector<QScatterSeries*> bands(51, nullptr);
  QScatterSeries* scale = nullptr;
  for (QAbstractSeries* s : c->series()) {
    auto* squares = qobject_cast<QScatterSeries*>(s);
    ASSERT_NE(squares, nullptr);
    if (squares->objectName() == QLatin1String("scale")) {
      scale = squares;
      continue;
    }
    const int b = squares->objectName().mid(5).toInt();
    ASSERT_TRUE(b >= 0 && b < 51) << squares->objectName().toStdString();
    bands[static_cast<std::size_t>(b)] = squares;
  }
  ASSERT_NE(scale, nullptr);
  int cells = 0;
  for (QScatterSeries* b : bands) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->markerShape(), QScatterSeries::MarkerShapeRectangle);
    cells += b->count();
  }
  EXPECT_EQ(cells, 10000);
  // x and y run 0, 0.01 .. 0.99; the band of z is floor(51 z): cell (i, k)
  // sits at (i + 0.5, k + 0.5). The colours are ramp entry 4b (blue, then
  // green rising; over 153 red, green falling by 5).
  struct Cell {
    int i, k, band;
    QColor colour;
  };
  const Cell checks[] = {
      {0, 37, 0, QColor(0, 0, 255)},      // z 0
      {70, 20, 7, QColor(0, 140, 255)},   // 0.14 x 51 = 7.14; entry 28
      {50, 50, 12, QColor(0, 240, 255)},  // 0.25 x 51 = 12.75; entry 48
      {99, 99, 49, QColor(255, 40, 0)},   // 0.9801 x 51 = 49.99; entry 196
  };
  for (const Cell& e : checks) {
    QScatterSeries* b = bands[static_cast<std::size_t>(e.band)];
    EXPECT_TRUE(b->points().contains(QPointF(e.i + 0.5, e.k + 0.5))) << e.i << ", " << e.k;
    EXPECT_EQ(b->color(), e.colour) << e.band;
  }
  // Every cell's square covers its cell.
  const QRectF area = c->plotArea();
  EXPECT_GE(bands[0]->markerSize(), area.height() / 100.0);
  EXPECT_GE(bands[0]->markerSize() * 108.0, area.width());
  // The scale: one square per colour, from blue at the bottom to the
  // last colour (255, 5, 0) at the top.
  ASSERT_EQ(scale->count(), 51);
  EXPECT_LT(scale->at(0).y(), scale->at(50).y());
  EXPECT_GT(scale->at(0).x(), 100.0);
  EXPECT_EQ(scale->pointConfiguration(0).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
            QColor(0, 0, 255));
  EXPECT_EQ(scale->pointConfiguration(50).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
            QColor(255, 5, 0));
  expect_a_picture(v);
}

// The missing-data plot in its window: each case's present cells as dots
// of its colour, the kept cases selected in the grid; neither form joins
// the frames.
TEST_F(DataPlotWindows, MissingDataPlotSelectsTheKeptCases) {
  zav_fixture::Variable v6 = zav_fixture::Variable::numeric("V6", {9, 2, 2, 2, 2, 2});
  v6.missingKind = 2;
  v6.missingCode1 = 8;
  v6.missingCode2 = 9;
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {0, 0, 0, 0, 0, 10}),
                            zav_fixture::Variable::numeric("V2", {1, kEmpty, kEmpty, 2, 1, 2}),
                            zav_fixture::Variable::numeric("V3", {5, 6, kEmpty, 5, 6, 5}),
                            zav_fixture::Variable::numeric("V4", {3, 4, 3, 4, 3, 4}),
                            zav_fixture::Variable::numeric("V5", {7, 7, 7, 7, 7, 7}), v6});
  ASSERT_NE(doc, nullptr);
  // The grid's current cell, selected as it moved there, selects no case:
  // it stays out of the kept cases' selection.
  CZAVGridView* grid = view_of(doc);
  ASSERT_NE(grid, nullptr);
  grid->setCurrentIndex(grid->model()->index(2, 0));
  ASSERT_TRUE(grid->selectionModel()->isSelected(grid->model()->index(2, 0)));
  PlotRequest& q = doc->m_plotRequest;
  q.missingZScoreMap = 0;
  q.missingExclude = 1;
  q.missingExcludeShare = 0.25;
  q.missingOutliers = 1;
  q.missingOutlierDeviations = 2.0;
  CZAVPlotView* v = open_plot(*doc, 14);
  ASSERT_NE(v, nullptr);
  // Case 3 (two of six cells missing) is excluded.
  EXPECT_EQ(selected_grid_rows(view_of(doc)), (std::vector<int>{1, 2, 4, 5, 6}));
  QChart* c = qt_chart(v);
  ASSERT_NE(c, nullptr);
  // Green: cases 1, 2 (one cell missing each), 4, 5; purple: case 3's four
  // present cells; blue: case 6, the outlier, all six.
  std::map<QRgb, int> dots;
  for (QAbstractSeries* s : c->series())
    if (auto* d = qobject_cast<QScatterSeries*>(s)) dots[d->color().rgb()] += d->count();
  EXPECT_EQ(dots, (std::map<QRgb, int>{{qRgb(0, 255, 0), 22}, {qRgb(128, 0, 64), 4}, {qRgb(0, 0, 255), 6}}));
  // The bottom row is case 6: its vertical label "1" reads "6", shown so.
  const ChartRecord& r = v->chartHandle()->record();
  EXPECT_EQ(r.axis_labels.at({1, QStringLiteral("1")}), QStringLiteral("6"));
  EXPECT_EQ(r.axis_labels.at({1, QStringLiteral("6")}), QStringLiteral("1"));
  QStringList vertical;
  for (QAbstractAxis* a : c->axes(Qt::Vertical))
    if (auto* rows = qobject_cast<QCategoryAxis*>(a)) vertical = rows->categoriesLabels();
  EXPECT_EQ(vertical, (QStringList{"6", "5", "4", "3", "2", "1"}));
  // A click on case 1's V3 dot (series 5 at the top, point 2 at 3).
  ChartView* dots_view = chart_view_of(v->chartHandle());
  ASSERT_NE(dots_view, nullptr);
  dots_view->paint_now();
  double dx = 0, dy = 0;
  ASSERT_TRUE(dots_view->pixel_of(5, 3.0, 6.0, &dx, &dy));
  dots_view->click_at(QPoint(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy))));
  EXPECT_EQ(r.readout, " Variable:      V3\nCase:           1\nValue:       5.000");
  // The axes lie on the plot area the margins leave (16 pixels a
  // variable): the grid line of a row stops at its right edge.
  const QRectF area = c->plotArea();
  EXPECT_EQ(std::lround(area.left()), r.margins.at(0));
  QByteArray png;
  ASSERT_TRUE(dots_view->picture(chart_codes::kExportPng, &png));
  QImage image;
  ASSERT_TRUE(image.loadFromData(png, "PNG"));
  ASSERT_TRUE(dots_view->pixel_of(0, 1.0, 1.0, &dx, &dy));
  const int beside = static_cast<int>(area.right()) + 30, row = static_cast<int>(std::lround(dy));
  double gap = 0, unused = 0;  // between V1's and V2's dots
  ASSERT_TRUE(dots_view->pixel_of(0, 1.3, 1.0, &gap, &unused));
  const int inside = static_cast<int>(std::lround(gap));
  ASSERT_LT(beside, image.width());
  const QRgb paper = image.pixel(beside, row + 6);
  int lined_inside = 0, lined_beside = 0;
  for (int y = row - 2; y <= row + 2; ++y) {
    lined_inside += image.pixel(inside, y) != paper;
    lined_beside += image.pixel(beside, y) != paper;
  }
  EXPECT_GT(lined_inside, 0);
  EXPECT_EQ(lined_beside, 0);
  expect_a_picture(v);
  q.missingZScoreMap = 1;
  CZAVPlotView* map = open_plot(*doc, 14);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->chartHandle(), nullptr);
  EXPECT_DOUBLE_EQ(map->chartHandle()->record().y_value(0, 5), 2.0);  // (10 - 2) / 4
  // A click halfway up V1's bar at case 6: the first of six bars side by
  // side in 0.8 of the slot of point 5 (placed at 6).
  ChartView* view = chart_view_of(map->chartHandle());
  ASSERT_NE(view, nullptr);
  view->paint_now();
  double px = 0, py = 0;
  ASSERT_TRUE(view->pixel_of(0, 6.0 - 0.4 + 0.8 / 12, 1.0, &px, &py));
  view->click_at(QPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
  EXPECT_EQ(map->chartHandle()->record().readout,
            " Variable:      V1\nCase:           6\nValue:       2.000");
  EXPECT_EQ(open_plot_count(*doc), 0);
}

// A histogram, a box plot, a scatter and a surface gathered into frames:
// two by two, each frame's chart drawn from its window's request as that
// window drew it; each chart goes once when the window closes.
TEST_F(DataPlotWindows, FramesOfHistogramBoxScatterAndSurface) {
  std::vector<double> ten = counting_to(10);
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", ten),
                            zav_fixture::Variable::numeric("V2", {1, 5, 1, 5, 1, 5, 1, 5, 1, 5})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histCategories = 4;
  q.histRelative = 1;
  q.histCurve = 0;  // the normal curve
  std::vector<ChartRecord> windows;
  for (int kind : {3, 11, 9, 16}) {
    activate(doc);
    q.variableNames = QStringList{kind == 9 ? "V2" : "V1"};
    q.xVariableNames = QStringList{"V1"};
    // The grid goes to the plot made next.
    if (kind == 16) {
      ASSERT_TRUE(write_surface_request(q, 0, 1, 0, 1, QStringLiteral("V3=x*y;")));
    }
    CZAVPlotView* v = open_plot(*doc, kind);
    ASSERT_NE(v, nullptr) << kind;
    ASSERT_NE(v->chartHandle(), nullptr) << kind;
    windows.push_back(v->chartHandle()->record());
  }
  ASSERT_EQ(open_plot_count(*doc), 4);
  activate(doc);
  frame()->route_command(57425);
  CZAVPlotView* m = drawn_plot();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(plot_views().size(), 1u);  // the four windows went
  ASSERT_EQ(m->charts().size(), 4u);
  const int w = m->width(), h = m->height();
  int gone = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    ChartHandle c = m->charts()[k]->chartHandle;
    ASSERT_NE(c, nullptr) << k;
    const ChartRecord& r = c->record();
    // Two columns, two rows, row by row.
    EXPECT_EQ(r.rect, (ChartRect{static_cast<std::int32_t>(k % 2) * (w / 2),
                                 static_cast<std::int32_t>(k / 2) * (h / 2), w / 2, h / 2}))
        << k;
    const ChartRecord& own = windows[k];
    EXPECT_EQ(r.child_id, own.child_id) << k;
    EXPECT_EQ(r.y, own.y) << k;
    EXPECT_EQ(r.x, own.x) << k;
    EXPECT_EQ(r.titles, own.titles) << k;
    EXPECT_EQ(r.colours, own.colours) << k;
    EXPECT_EQ(r.point_labels, own.point_labels) << k;
    EXPECT_EQ(r.axis, own.axis) << k;
    // The overlays too, the same pieces; their values come from the
    // frame's own, smaller pixels.
    ASSERT_EQ(r.primitives.size(), own.primitives.size()) << k;
    for (std::size_t i = 0; i < r.primitives.size(); ++i) {
      EXPECT_EQ(r.primitives[i].kind, own.primitives[i].kind) << k;
      EXPECT_EQ(r.primitives[i].colour, own.primitives[i].colour) << k;
    }
    QObject::connect(chart_view_of(c), &QObject::destroyed, [&gone] { ++gone; });
  }
  EXPECT_EQ(windows[3].y.values.size(), 10000u);  // the surface's grid came along
  EXPECT_FALSE(windows[0].primitives.empty());    // the normal curve
  EXPECT_FALSE(windows[1].primitives.empty());    // the median line
  // Frame 1's histogram answers a click on its bar 2 from its own bins.
  ChartView* histogram = chart_view_of(m->charts()[0]->chartHandle);
  ASSERT_NE(histogram, nullptr);
  histogram->paint_now();
  const std::int64_t top = chart_send(m->charts()[0]->chartHandle, chart_codes::kPixel,
                                      chart_codes::kPixelPoint, chart_pack(0, 1));
  histogram->click_at(QPoint(chart_low(top), chart_high(top) + 4));
  EXPECT_EQ(m->charts()[0]->chartHandle->record().readout,
            " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");
  // A drag in frame 3 (V2 on V1) around cases 2 and 4, at (2, 5) and
  // (4, 5), marks just them in that frame: red discs there, frame 1's
  // histogram and the others untouched.
  PlotChart& scatter = *m->charts()[2];
  ChartView* brushed = chart_view_of(scatter.chartHandle);
  ASSERT_NE(brushed, nullptr);
  brushed->paint_now();
  const auto pixel = [&](int k) {
    const std::int64_t at =
        chart_send(scatter.chartHandle, chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(0, k));
    return QPoint(chart_low(at), chart_high(at));
  };
  const QPoint p2 = pixel(1), p4 = pixel(3);
  brushed->drag(QPoint(std::min(p2.x(), p4.x()) - 6, std::min(p2.y(), p4.y()) - 6),
                QPoint(std::max(p2.x(), p4.x()) + 6, std::max(p2.y(), p4.y()) + 6));
  const std::vector<std::int32_t>& marked = scatter.state_as<ScatterState>()->series.caseFlags;
  ASSERT_GE(marked.size(), 10u);
  for (int k = 0; k < 10; ++k)
    EXPECT_EQ(marked[static_cast<std::size_t>(k)], k == 1 || k == 3 ? k + 1 : 0) << k;
  brushed->paint_now();
  const ChartRecord& sr = scatter.chartHandle->record();
  const std::vector<ChartPrimitive> discs = sr.primitives_of(4);
  ASSERT_EQ(discs.size(), 2u);
  EXPECT_EQ(discs[0].kind, ChartPrimitive::kDisc);
  EXPECT_EQ(discs[0].colour, 0xFF0000u);
  EXPECT_EQ(std::make_pair(discs[0].x0, discs[0].y0), std::make_pair(2.0, 5.0));
  EXPECT_EQ(std::make_pair(discs[1].x0, discs[1].y0), std::make_pair(4.0, 5.0));
  EXPECT_EQ(m->charts()[0]->chartHandle->record().readout,
            " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");
  EXPECT_EQ(open_plot_count(*doc), 0);
  QPointer<CZAVPlotView> guard(m);
  m->CloseFrame();
  desk_test::process_events();
  EXPECT_TRUE(guard.isNull());
  EXPECT_EQ(gone, 4);
}

TEST_F(DataPlotWindows, HistogramClicksAnswerFromEachWindowsOwnBins) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", counting_to(10))});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histRelative = 1;
  q.histCurve = 3;
  q.histCategories = 4;  // 0-5, 5-10, 10-15, 15-20: 4, 5, 1, 0 of 10
  CZAVPlotView* four = open_plot(*doc, 3);
  activate(doc);
  q.histCategories = 1;  // one bin 0-10 of all 10
  CZAVPlotView* one = open_plot(*doc, 3);
  ASSERT_NE(four, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(four, one);
  // A click a few pixels under the top of a bar, as the mouse gives it.
  auto click_bar = [](CZAVPlotView* v, int point) {
    ChartView* view = chart_view_of(v->chartHandle());
    view->paint_now();
    const std::int64_t top =
        chart_send(v->chartHandle(), chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(0, point));
    view->click_at(QPoint(chart_low(top), chart_high(top) + 4));
    return v->chartHandle()->record().readout;
  };
  EXPECT_EQ(click_bar(four, 1), " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");
  EXPECT_EQ(click_bar(one, 0), " Range:  0.0-10.0\nPercent:      100.00%\nCounts:          10");
  EXPECT_EQ(click_bar(four, 0), " Range:  0.0- 5.0\nPercent:       40.00%\nCounts:           4");
  EXPECT_EQ(chart_view_of(four->chartHandle())->toolTip(), four->chartHandle()->record().readout);
  // Between bars 0 and 1 nothing is hit: the read-out stays.
  ChartView* view = chart_view_of(four->chartHandle());
  double px = 0, py = 0;
  ASSERT_TRUE(view->pixel_of(0, 2.5, 0.1, &px, &py));  // the slots' border
  view->click_at(QPoint(std::lround(px), std::lround(py)));
  EXPECT_EQ(four->chartHandle()->record().readout,
            " Range:  0.0- 5.0\nPercent:       40.00%\nCounts:           4");
  // After a resize the slot is a fifth of the plot area's width (4 bins + 1).
  view->resize_window(503, 377);
  const QRectF area = view->chart_of_qt()->plotArea();
  const long width = 503 - std::lround(area.left()) - std::lround(503 - area.right());
  EXPECT_EQ(four->chartHandle()->record().slot_width, width / 5);
}

// The primitives a paint left in the record, one group's.
std::vector<ChartPrimitive> painted(CZAVPlotView* v, std::int32_t group = 1) {
  chart_view_of(v->chartHandle())->paint_now();
  return v->chartHandle()->record().primitives_of(group);
}

// Every end of the lines inside the chart's plot area, in its values.
void expect_inside_the_plot_area(CZAVPlotView* v, const std::vector<ChartPrimitive>& lines) {
  ChartView* view = chart_view_of(v->chartHandle());
  const QRectF area = view->chart_of_qt()->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].kind, ChartPrimitive::kLine);
    double px = 0, py = 0;
    ASSERT_TRUE(view->pixel_of(0, lines[k].x0, lines[k].y0, &px, &py));
    EXPECT_TRUE(area.contains(px, py)) << k << ": " << px << ", " << py;
    ASSERT_TRUE(view->pixel_of(0, lines[k].x1, lines[k].y1, &px, &py));
    EXPECT_TRUE(area.contains(px, py)) << k << ": " << px << ", " << py;
  }
}

// The normal curve a paint left: 1 to 60 lines inside the plot area; *top
// the line that ends highest.
std::vector<ChartPrimitive> painted_curve(CZAVPlotView* v, std::size_t* top) {
  const std::vector<ChartPrimitive> curve = painted(v);
  EXPECT_GE(curve.size(), 1u);
  EXPECT_LE(curve.size(), 60u);
  expect_inside_the_plot_area(v, curve);
  *top = 0;
  for (std::size_t k = 1; k < curve.size(); ++k)
    if (curve[k].y1 > curve[*top].y1) *top = k;
  return curve;
}

TEST_F(DataPlotWindows, NormalCurveOverTheHistogramOnlyWhenAskedFor) {
  std::vector<double> ten = counting_to(10);
  // Twenty values about 6, in twelve bins: the curve stays under the top.
  const std::vector<double> hill = {3, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 9};
  std::vector<double> five(20, kEmpty);
  five[0] = five[1] = five[2] = 5;
  ten.resize(20, kEmpty);
  CZAVGridDoc* doc =
      sheet({zav_fixture::Variable::numeric("V1", ten), zav_fixture::Variable::numeric("H", hill),
             zav_fixture::Variable::numeric("C", five)});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableName = "H";
  q.histRelative = 1;
  q.histCurve = 0;
  CZAVPlotView* normal = open_plot(*doc, 3);
  ASSERT_NE(normal, nullptr);
  std::size_t peak = 0;
  const std::vector<ChartPrimitive> curve = painted_curve(normal, &peak);
  ASSERT_FALSE(curve.empty());
  for (std::size_t k = 1; k < curve.size(); ++k) {
    EXPECT_EQ(curve[k].x0, curve[k - 1].x1) << k;  // one joined curve
    EXPECT_GE(curve[k].x1, curve[k].x0) << k;      // left to right
  }
  // The top stands over the mean 6: (6 - start) / width bins from the first
  // bin's start (x 0.5), within a step of the curve (6 deviations / 60).
  const HistogramState& h = *normal->charts().front()->histogram;
  const double sd = std::sqrt(42.0 / 20.0);  // sum of squares about 6 is 42
  EXPECT_NEAR(h.dataDeviation, sd, 1e-12);
  EXPECT_NEAR(curve[peak].x1, 0.5 + (6.0 - h.binStart) / h.binWidth, 1.5 * 6 * sd / 60 / h.binWidth);
  // Drawn as one line series, and in the picture.
  int lines = 0;
  for (QAbstractSeries* s : qt_chart(normal)->series()) lines += qobject_cast<QLineSeries*>(s) != nullptr;
  EXPECT_EQ(lines, 1);
  expect_a_picture(normal);
  // Bars turned across: the curve goes along them, its top again over the
  // mean.
  chart_send(normal->chartHandle(), chart_codes::kStyleFlags, 0, 0x200);
  std::size_t highest = 0;
  const std::vector<ChartPrimitive> across = painted_curve(normal, &highest);
  ASSERT_FALSE(across.empty());
  EXPECT_NEAR(across[highest].x1, 0.5 + (6.0 - h.binStart) / h.binWidth, 1.5 * 6 * sd / 60 / h.binWidth);

  // A curve taller than the bars is cut at the plot area's top.
  activate(doc);
  q.variableName = "V1";
  q.histUserCategories = 1;
  q.histCategories = 4;
  CZAVPlotView* tall = open_plot(*doc, 3);
  ASSERT_NE(tall, nullptr);
  std::size_t unused = 0;
  EXPECT_FALSE(painted_curve(tall, &unused).empty());

  // The cumulative curve and none draw no normal curve; three equal values
  // have no deviation, so no curve either.
  q.histUserCategories = 0;
  for (const auto& [variable, option] : {std::pair{"V1", 1}, std::pair{"V1", 3}, std::pair{"C", 0}}) {
    activate(doc);
    q.variableName = variable;
    q.histCurve = option;
    CZAVPlotView* v = open_plot(*doc, 3);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->chartHandle(), nullptr);
    EXPECT_TRUE(painted(v).empty()) << variable << " " << option;
  }
}

TEST_F(DataPlotWindows, BoxMedianLinesAtEachBoxsOwnMedian) {
  CZAVGridDoc* doc =
      sheet({zav_fixture::Variable::numeric("A", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
             zav_fixture::Variable::numeric("B", {1, 2, 3, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}),
             zav_fixture::Variable::numeric("C", {1, 2, 3, 4, 100, kEmpty, kEmpty, kEmpty, kEmpty})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableNames = QStringList{"A", "B", "C"};
  CZAVPlotView* v = open_plot(*doc, 11);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->chartHandle(), nullptr);
  const std::vector<ChartPrimitive> lines = painted(v);
  ASSERT_EQ(lines.size(), 3u);
  // Medians 5, 2 and 3 (the middle value of each box's own values), across
  // boxes 1, 2, 3, three quarters of a box's slot wide.
  const double medians[] = {5.0, 2.0, 3.0};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(lines[k].y0, medians[k]) << k;
    EXPECT_EQ(lines[k].y1, medians[k]) << k;
    EXPECT_NEAR((lines[k].x0 + lines[k].x1) / 2, k + 1.0, 0.01) << k;
    EXPECT_NEAR(lines[k].x1 - lines[k].x0, 0.75, 0.02) << k;
  }
  expect_a_picture(v);
}

TEST_F(DataPlotWindows, ErrorBarsWithTheirCaps) {
  CZAVGridDoc* doc = sheet({zav_fixture::Variable::numeric("V1", {1, 2, 3, 4}),
                            zav_fixture::Variable::numeric("V2", {2, 4, 6, 8})});
  ASSERT_NE(doc, nullptr);
  PlotRequest& q = doc->m_plotRequest;
  q.variableNames = QStringList{"V1", "V2"};
  q.errorWithGrouping = 0;
  CZAVPlotView* two = open_plot(*doc, 12);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(two->chartHandle(), nullptr);
  const std::vector<ChartPrimitive> lines = painted(two);
  // Per bar: the upper cap, the lower cap, the bar. Means 2.5 and 5,
  // population deviations sqrt(1.25) and sqrt(5).
  ASSERT_EQ(lines.size(), 6u);
  const double low[] = {2.5 - std::sqrt(1.25), 5.0 - std::sqrt(5.0)};
  const double high[] = {2.5 + std::sqrt(1.25), 5.0 + std::sqrt(5.0)};
  EXPECT_NEAR(low[0], 1.381966, 1e-6);
  EXPECT_NEAR(high[1], 7.236068, 1e-6);
  ChartView* view = chart_view_of(two->chartHandle());
  for (int b = 0; b < 2; ++b) {
    const ChartPrimitive& upper = lines[3 * b];
    const ChartPrimitive& lower = lines[3 * b + 1];
    const ChartPrimitive& bar = lines[3 * b + 2];
    EXPECT_DOUBLE_EQ(bar.y0, low[b]);
    EXPECT_DOUBLE_EQ(bar.y1, high[b]);
    EXPECT_NEAR(bar.x0, b + 1.0, 0.01);  // the variable's point
    EXPECT_EQ(bar.x1, bar.x0);
    EXPECT_DOUBLE_EQ(upper.y0, high[b]);
    EXPECT_DOUBLE_EQ(lower.y1, low[b]);
    EXPECT_NEAR((upper.x0 + upper.x1) / 2, bar.x0, 0.01);
    EXPECT_EQ(lower.x0, upper.x0);
  }
  // Caps a tenth of half the distance between the two points to either side.
  double x1 = 0, x2 = 0, y = 0;
  ASSERT_TRUE(view->pixel_of(0, 1.0, 0.0, &x1, &y));
  ASSERT_TRUE(view->pixel_of(0, 2.0, 0.0, &x2, &y));
  double c0 = 0, c1 = 0;
  ASSERT_TRUE(view->pixel_of(0, lines[0].x0, 0.0, &c0, &y));
  ASSERT_TRUE(view->pixel_of(0, lines[0].x1, 0.0, &c1, &y));
  EXPECT_NEAR(c1 - c0, 2 * static_cast<int>(0.1 * (std::lround(x2) - std::lround(x1)) / 2), 1.0);
  expect_a_picture(two);

  // One variable: caps 15 pixels to either side.
  activate(doc);
  q.variableNames = QStringList{"V1"};
  CZAVPlotView* one = open_plot(*doc, 12);
  ASSERT_NE(one, nullptr);
  const std::vector<ChartPrimitive> single = painted(one);
  ASSERT_EQ(single.size(), 3u);
  ChartView* one_view = chart_view_of(one->chartHandle());
  ASSERT_TRUE(one_view->pixel_of(0, single[0].x0, 0.0, &c0, &y));
  ASSERT_TRUE(one_view->pixel_of(0, single[0].x1, 0.0, &c1, &y));
  EXPECT_NEAR(c1 - c0, 30.0, 1.0);
}

}  // namespace
