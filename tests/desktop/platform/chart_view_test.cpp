// The chart window offscreen: what the QChartView draws from the record, its
// pixels, its pixel answers, its exports and its notifications.
#include "platform/chart_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QTest>
#include <cmath>

#include "support/file_size_limit.h"

using namespace chart_codes;

namespace {

// QApplication keeps references to argc and argv for as long as it lives, so both need static
// storage and not a local in the suite setup.
int argc_ = 1;
char arg0_[] = "chart_view_test";
char* argv_[] = {arg0_, nullptr};

// Keeps every code in arrival order, so a test can compare the whole sequence, and clears codes
// itself before the step it measures.
class HostParent : public ChartParent {
 public:
  HostParent() { host.resize(800, 600); }
  void chart_notification(ChartHandle, int child_id, int code) override {
    codes.push_back(code);
    last_child = child_id;
  }
  QWidget* chart_host_widget() override { return &host; }
  QWidget host;
  std::vector<int> codes;
  int last_child = 0;
};

// TearDown runs before the fixture's members are destroyed, so parent and its host widget are
// still alive when the chart sends its last notification.
class ChartViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No widget can be built without a QApplication. An existing one is reused, and the new one is
    // left undeleted so that it lasts until the process ends.
    if (!QApplication::instance()) new QApplication(argc_, argv_);
    use_chart_views();
  }
  // Tests that keep their chart in a local, or destroy it themselves, leave handle null, so this
  // call has to accept null.
  void TearDown() override { chart_destroy(handle); }

  // Call it at most once in a test: a second call would overwrite handle, and TearDown would no
  // longer reach the first chart. The check is an EXPECT because a gtest ASSERT cannot return from
  // a function with a result.
  ChartView* make(std::uint32_t style, int child = 57410) {
    handle = chart_create(style, -1, &parent, 0, 0, 800, 600, 0, 0, child);
    parent.host.show();
    ChartView* view = chart_view_of(handle);
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Lets the window lay out and paint.
  static void settle() { QCoreApplication::processEvents(); }

  HostParent parent;
  ChartHandle handle = nullptr;
};

// Three series of 301 points, as a line plot of V1, V2, V3 sends them.
double line_value(int s, int p) { return 1.5 + 3.0 * s + std::sin(p / 15.0); }

// Opens both blocks before filling them and closes them after the settings, so the data and their
// titles, legends and axis limits arrive together.
void send_three_lines(ChartHandle h) {
  chart_open_data(h, kBlockValues, 3, 301);
  chart_open_data(h, kBlockXValues, 3, 301);
  for (int p = 0; p < 301; ++p) {
    for (int s = 0; s < 3; ++s) {
      // The sine stays within 1 of its centre, so the series lie in separate bands, 0.5 to 2.5,
      // 3.5 to 5.5 and 6.5 to 8.5, all inside the Y axis of 0 to 10.
      chart_set_value(h, s, p, line_value(s, p));
      // X counts from 1 while p counts from 0, so 301 points span 1 to 301.
      chart_set_x_value(h, s, p, p + 1);
    }
  }
  chart_send(h, kDecimals, 0, 0);
  chart_send(h, kStyleFlags, 0, 0x40000000);
  const char* names[] = {"V1", "V2", "V3"};
  for (int s = 0; s < 3; ++s) chart_send(h, kLegend, s, names[s]);
  chart_set_axis(h, kAxisYMaximum, 10.0);
  chart_set_axis(h, kAxisYMinimum, 0.0);
  chart_set_axis(h, kAxisYStep, 2.0);
  chart_send(h, kTitle, 2, "Line plot");
  chart_send(h, kTitle, 3, "Data Points");
  chart_close_data(h, kBlockValues);
  chart_close_data(h, kBlockXValues);
}

// Returns the chart's own line series in the order they were added. The chart still owns them, so
// the pointers go stale once it replaces its series.
std::vector<QLineSeries*> line_series(QChart* chart) {
  std::vector<QLineSeries*> lines;
  for (QAbstractSeries* s : chart->series()) {
    if (s->type() == QAbstractSeries::SeriesTypeLine) lines.push_back(static_cast<QLineSeries*>(s));
  }
  return lines;
}

// The cast is unchecked, and the chart must already have an axis in that direction. QCategoryAxis
// derives from QValueAxis, so it also holds for a labelled axis.
QValueAxis* axis(QChart* chart, Qt::Orientation o) {
  return static_cast<QValueAxis*>(chart->axes(o).first());
}

TEST_F(ChartViewTest, ThreeLineSeriesAreDrawnWithTheirPointsAxesAndTitles) {
  ChartView* view = make(0x01C04D08u);
  send_three_lines(handle);
  // Builds the Qt series directly from the record, so these checks need no event processing. Tests
  // that look at pixels or the plot area call settle() or paint_now() instead.
  view->draw_record();
  QChart* chart = view->chart_of_qt();
  const auto lines = line_series(chart);
  ASSERT_EQ(lines.size(), 3u);
  const char* names[] = {"V1", "V2", "V3"};
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(lines[s]->name(), names[s]);
    // Stops here on a wrong count, since at() below must not be given an index past the end.
    ASSERT_EQ(lines[s]->count(), 301);
    for (int p : {0, 150, 300}) {
      EXPECT_EQ(lines[s]->at(p), QPointF(p + 1, line_value(s, p)));
    }
  }
  EXPECT_EQ(chart->title(), "Line plot");
  EXPECT_EQ(axis(chart, Qt::Horizontal)->titleText(), "Data Points");
  EXPECT_EQ(axis(chart, Qt::Vertical)->min(), 0.0);
  EXPECT_EQ(axis(chart, Qt::Vertical)->max(), 10.0);
  EXPECT_EQ(axis(chart, Qt::Vertical)->tickInterval(), 2.0);
  // No X axis settings: the points' range.
  EXPECT_EQ(axis(chart, Qt::Horizontal)->min(), 1.0);
  EXPECT_EQ(axis(chart, Qt::Horizontal)->max(), 301.0);
  EXPECT_TRUE(chart->legend()->isVisible());
}

TEST_F(ChartViewTest, EachSeriesColourCoversTwoHundredPixelsOfThePlotArea) {
  ChartView* view = make(0x01C04D08u);
  send_three_lines(handle);
  settle();
  const QImage image = view->grab().toImage();
  // An exact 800 by 600 image means one image pixel for each widget pixel, which lets the plot
  // area's coordinates index the image directly.
  ASSERT_EQ(image.size(), QSize(800, 600));
  const QRect area = view->chart_of_qt()->plotArea().toRect();
  ASSERT_TRUE(QRect(0, 0, 800, 600).contains(area));
  const auto lines = line_series(view->chart_of_qt());
  ASSERT_EQ(lines.size(), 3u);
  for (QLineSeries* line : lines) {
    const QColor pen = line->pen().color();
    int near = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const int d = std::abs(c.red() - pen.red()) + std::abs(c.green() - pen.green()) +
                      std::abs(c.blue() - pen.blue());
        // The allowance is summed over the three channels and lets in slightly blended edge
        // pixels: a pixel off by 20 in each channel gives 60 and counts, one off by 21 in each
        // gives 63 and does not.
        if (d <= 60) ++near;
      }
    }
    // The count is a floor and not a length: how many pixels a line covers depends on the plot
    // area's size and on edge smoothing.
    EXPECT_GE(near, 200) << line->name().toStdString();
  }
}

TEST_F(ChartViewTest, NoPointValuesBreakALineIntoPiecesWithOneLegendEntry) {
  ChartView* view = make(0x01C04D08u);
  chart_open_data(handle, kBlockValues, 2, 5);
  // V1 has gaps at points 2 and 5. No X block is opened, so the expected x values are the point
  // numbers from 1.
  const double v[2][5] = {{1, kNoPoint, 3, 4, kNoPoint}, {2, 2, 2, 2, 2}};
  for (int s = 0; s < 2; ++s) {
    for (int p = 0; p < 5; ++p) chart_set_value(handle, s, p, v[s][p]);
  }
  chart_send(handle, kLegend, 0, "V1");
  chart_send(handle, kLegend, 1, "V3");
  chart_open_data(handle, kBlockConstants, 1);
  // The constant is expected as a level line at 1.0 from the first x to the last, (1, 1) to (5,
  // 1).
  chart_set_constant(handle, 0, 1.0);
  chart_close_data(handle, kBlockConstants);
  chart_close_data(handle, kBlockValues);
  settle();
  QChart* chart = view->chart_of_qt();
  const auto lines = line_series(chart);
  // V1 in two pieces (1) and (3, 4), V3 whole, the constant line.
  ASSERT_EQ(lines.size(), 4u);
  // A piece of one point still becomes a series, and the gap at the end of V1 adds no empty piece.
  EXPECT_EQ(lines[0]->points(), (QList<QPointF>{{1, 1}}));
  EXPECT_EQ(lines[1]->points(), (QList<QPointF>{{3, 3}, {4, 4}}));
  EXPECT_EQ(lines[0]->pen().color(), lines[1]->pen().color());
  EXPECT_EQ(lines[2]->count(), 5);
  EXPECT_EQ(lines[3]->points(), (QList<QPointF>{{1, 1}, {5, 1}}));
  // The index here is the record's series number, not a position among the pieces: series 1 is
  // lines[2], because V1 takes up lines[0] and lines[1]. For a broken line the answer is its first
  // piece.
  EXPECT_EQ(view->drawn_series(0), lines[0]);
  EXPECT_EQ(view->drawn_series(1), lines[2]);
  QStringList shown;
  for (QLegendMarker* marker : chart->legend()->markers()) {
    // The legend also holds markers for V1's second piece and for the constant line. They must be
    // hidden, or V1 would be listed twice.
    if (marker->isVisible()) shown << marker->label();
  }
  EXPECT_EQ(shown, (QStringList{"V1", "V3"}));
}

TEST_F(ChartViewTest, SeventyThousandPointsDrawAsOneSeries) {
  ChartView* view = make(0x01C04D08u);
  // 70000 is more than 16 bits can count. An index cut to 16 bits would turn 69999 into 4463 and
  // lose the end of the line.
  chart_open_data(handle, kBlockValues, 1, 70000);
  for (int p = 0; p < 70000; ++p) chart_set_value(handle, 0, p, p % 7);
  // The loop left 69999 % 7 = 6 here, so finding 5 below shows that the later write replaced the
  // earlier one at the very last point.
  chart_set_value(handle, 0, 69999, 5.0);
  chart_close_data(handle, kBlockValues);
  view->draw_record();
  const auto lines = line_series(view->chart_of_qt());
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->count(), 70000);
  EXPECT_EQ(lines[0]->at(69999), QPointF(70000, 5));
  EXPECT_EQ(axis(view->chart_of_qt(), Qt::Horizontal)->max(), 70000.0);
}

TEST_F(ChartViewTest, AreaSeriesFillDownToTheAxisWithLargerTotalsBehind) {
  ChartView* view = make(0x02400D06u, 57411);
  chart_open_data(handle, kBlockValues, 2, 3);
  // The X block is opened and closed without a value, and the areas are still expected at x 1, 2
  // and 3.
  chart_open_data(handle, kBlockXValues, 2, 3);
  // These are running totals: the second row contains the first, so its area is the larger at each
  // point and would hide the first if drawn later.
  const double totals[2][3] = {{1, 2, 3}, {3, 5, 6}};
  for (int s = 0; s < 2; ++s) {
    for (int p = 0; p < 3; ++p) chart_set_value(handle, s, p, totals[s][p]);
  }
  chart_send(handle, kXTickLabel, 0, "1");
  // An empty label makes no category, which is why only "1" and "3" are expected on the axis.
  chart_send(handle, kXTickLabel, 1, "");
  chart_send(handle, kXTickLabel, 2, "3");
  chart_close_data(handle, kBlockValues);
  chart_close_data(handle, kBlockXValues);
  view->draw_record();
  QChart* chart = view->chart_of_qt();
  // The tick labels mark their points on the horizontal axis.
  auto* labels = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).first());
  ASSERT_NE(labels, nullptr);
  EXPECT_EQ(labels->categoriesLabels(), (QStringList{"1", "3"}));
  EXPECT_EQ(labels->endValue("3"), 3.0);
  const QList<QAbstractSeries*> all = chart->series();
  ASSERT_EQ(all.size(), 2);
  for (QAbstractSeries* s : all) ASSERT_EQ(s->type(), QAbstractSeries::SeriesTypeArea);
  // Qt Charts paints series in the order they were added, so the first in the list lies behind.
  // The larger totals come first although they were sent second.
  auto* behind = static_cast<QAreaSeries*>(all[0]);
  auto* front = static_cast<QAreaSeries*>(all[1]);
  EXPECT_EQ(behind->upperSeries()->points(), (QList<QPointF>{{1, 3}, {2, 5}, {3, 6}}));
  EXPECT_EQ(front->upperSeries()->points(), (QList<QPointF>{{1, 1}, {2, 2}, {3, 3}}));
  // Without a lower series, QAreaSeries fills down to the axis. The smaller area in front then
  // covers the lower part of this one.
  EXPECT_EQ(behind->lowerSeries(), nullptr);
  EXPECT_EQ(axis(chart, Qt::Vertical)->min(), 0.0);
  EXPECT_EQ(axis(chart, Qt::Vertical)->max(), 6.0);
}

TEST_F(ChartViewTest, PixelAnswersComeFromThePlotArea) {
  ChartView* view = make(0x01C04D08u);
  send_three_lines(handle);
  settle();
  QChart* chart = view->chart_of_qt();
  const QRectF area = chart->plotArea();
  EXPECT_EQ(chart_send(handle, kPixel, kPixelPlotCorner, 0), chart_pack(0, 0));
  const std::int64_t size = chart_send(handle, kPixel, kPixelPlotSize, 0);
  EXPECT_EQ(chart_low(size), 800);
  EXPECT_EQ(chart_high(size), 600);
  // A value of -1 asks for a margin and changes nothing. Sides 0 to 3 are left, right, top and
  // bottom, each measured inwards from the window's edge.
  EXPECT_EQ(chart_send(handle, kMargin, 0, -1), std::lround(area.left()));
  EXPECT_EQ(chart_send(handle, kMargin, 1, -1), std::lround(800 - area.right()));
  EXPECT_EQ(chart_send(handle, kMargin, 2, -1), std::lround(area.top()));
  EXPECT_EQ(chart_send(handle, kMargin, 3, -1), std::lround(600 - area.bottom()));
  // Qt's own mapping of a point to the chart's pixels.
  const QPointF expected = chart->mapToPosition(QPointF(151, line_value(1, 150)), chart->series()[1]);
  const std::int64_t pixel = chart_send(handle, kPixel, kPixelPoint, chart_pack(1, 150));
  EXPECT_NEAR(chart_low(pixel), expected.x(), 1.0);
  EXPECT_NEAR(chart_high(pixel), expected.y(), 1.0);
  // Margins set place the plot area.
  chart_send(handle, kMargin, 0, 100);
  chart_send(handle, kMargin, 1, 50);
  // The new margin is answered at once, but the plot area is checked after settle(), when the
  // layout has run. The right edge is then 800 - 50 = 750.
  EXPECT_EQ(chart_send(handle, kMargin, 0, -1), 100);
  settle();
  EXPECT_EQ(chart->plotArea().left(), 100.0);
  EXPECT_EQ(chart->plotArea().right(), 750.0);
}

TEST_F(ChartViewTest, SvgAndPngExportsAreValidAndAFailureKeepsTheOldFile) {
  ChartView* view = make(0x01C04D08u);
  send_three_lines(handle);
  settle();
  QTemporaryDir dir;
  const QString svg = dir.filePath("x.svg");
  const QString png = dir.filePath("x.png");
  ASSERT_EQ(chart_send(handle, kExport, kExportSvg, svg), 1);
  ASSERT_EQ(chart_send(handle, kExport, kExportPng, png), 1);
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  // Skips an XML declaration if there is one, so the check holds with or without it.
  if (text.startsWith("<?xml")) text = text.mid(text.indexOf("?>") + 2);
  EXPECT_TRUE(text.trimmed().startsWith("<svg"));
  EXPECT_TRUE(QSvgRenderer(svg).isValid());
  QImage image;
  ASSERT_TRUE(image.load(png, "PNG"));
  EXPECT_EQ(image.size(), view->size());
  {
    // The limit ends with this block, before the files are loaded again. While it holds, both
    // exports must answer 0 and leave the earlier files as they were.
    zav_fixture::FileSizeLimit limit(100);
    EXPECT_EQ(chart_send(handle, kExport, kExportPng, png), 0);
    EXPECT_EQ(chart_send(handle, kExport, kExportSvg, svg), 0);
  }
  ASSERT_TRUE(image.load(png, "PNG"));
  EXPECT_TRUE(QSvgRenderer(svg).isValid());
  // Hidden files are counted too, so a temporary file left behind by a failed export would make
  // this more than two.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ChartViewTest, NotificationsReachTheParentWithTheChildId) {
  ChartView* view = make(0x01C04D08u, 57419);
  send_three_lines(handle);
  settle();
  // Drops the codes of the first painting, so that what follows holds exactly the one painting
  // made by grab().
  parent.codes.clear();
  view->grab();
  // Before, each of the 3 x 301 points drawn, after.
  std::vector<int> paint(1, kNotifyBeforePaint);
  paint.insert(paint.end(), 903, kNotifyPointDrawn);
  paint.push_back(kNotifyPainted);
  EXPECT_EQ(parent.codes, paint);
  EXPECT_EQ(parent.last_child, 57419);
  const std::int64_t pixel = chart_send(handle, kPixel, kPixelPoint, chart_pack(2, 100));
  const QPoint at(chart_low(pixel), chart_high(pixel));
  parent.codes.clear();
  // QGraphicsView receives mouse events on its viewport, so the click goes there and not to the
  // view itself.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
  std::vector<int> mouse;
  for (const int code : parent.codes) {
    if (code != kNotifyBeforePaint && code != kNotifyPainted) mouse.push_back(code);
  }
  EXPECT_EQ(mouse, (std::vector<int>{kNotifyButtonDown, kNotifyButtonUp, kNotifyClick}));
  // The click landed on the pixel the chart gave for point 100 of series 2, so the hit must name
  // that same pair, series in the low half and point in the high half.
  EXPECT_EQ(chart_send(handle, kHit, 0, 0), chart_pack(2, 100));
  EXPECT_EQ(chart_send(handle, kEventPosition, 0, 0), chart_pack(at.x(), at.y()));
  parent.codes.clear();
  chart_destroy(handle);
  // Keeps TearDown from destroying the same chart a second time.
  handle = nullptr;
  EXPECT_EQ(parent.codes, (std::vector<int>{kNotifyDestroyed}));
}

TEST_F(ChartViewTest, TheParentDrawsOverThePaintedChart) {
  struct Drawer : HostParent {
    void chart_notification(ChartHandle chart, int child_id, int code) override {
      HostParent::chart_notification(chart, child_id, code);
      // The painter can be had during the painted notification alone. At each other code the
      // request must answer 0 and the context must be null.
      if (code != kNotifyPainted) {
        EXPECT_EQ(chart_send(chart, kPixel, kPixelContext, 0), 0);
        EXPECT_EQ(chart_drawing_context(chart), nullptr);
        return;
      }
      ASSERT_EQ(chart_send(chart, kPixel, kPixelContext, 0), 1);
      QPainter* painter = chart_drawing_context(chart);
      ASSERT_NE(painter, nullptr);
      painter->fillRect(QRect(10, 20, 30, 40), QColor(255, 0, 255));
      // Ends the use of the painter before the callback returns. The chart owns it, so the parent
      // must not keep the pointer.
      chart_send(chart, kPixel, kPixelRelease, 1);
    }
  } drawer;
  const ChartHandle h = chart_create(0x01C04D08u, -1, &drawer, 0, 0, 800, 600, 0, 0, 57422);
  drawer.host.show();
  send_three_lines(h);
  settle();
  const QImage image = chart_view_of(h)->grab().toImage();
  int magenta = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) magenta += image.pixelColor(x, y) == QColor(255, 0, 255);
  }
  // Exactly the 1200 pixels of the filled rectangle, so nothing was painted over it afterwards and
  // nothing else in the chart has that colour.
  EXPECT_EQ(magenta, 30 * 40);
  EXPECT_EQ(chart_drawing_context(h), nullptr);
  // The chart calls back into drawer, a local, so it has to be destroyed before the test returns.
  chart_destroy(h);
}

TEST_F(ChartViewTest, AWindowGoneWithItsHostLeavesTheChartAnsweringFromItsRectangle) {
  // Made on the heap so that the test can delete it while the chart still exists.
  auto* host = new QWidget;
  struct Parent : ChartParent {
    void chart_notification(ChartHandle, int, int) override {}
    QWidget* chart_host_widget() override { return host; }
    QWidget* host = nullptr;
  } owner;
  owner.host = host;
  const ChartHandle h = chart_create(0x01C04D08u, -1, &owner, 0, 0, 300, 200, 0, 0, 57410);
  ASSERT_NE(chart_view_of(h), nullptr);
  // Deleting a QWidget deletes its child widgets, the chart's window among them. The handle
  // outlives the window, answers sizes from the 300 by 200 it was created with, and must still be
  // destroyed.
  delete host;
  EXPECT_EQ(chart_view_of(h), nullptr);
  EXPECT_EQ(chart_low(chart_send(h, kPixel, kPixelPlotSize, 0)), 300);
  chart_destroy(h);
}

// Each drawn point's notification with the hit and pixel it names.
class PointRecorder : public HostParent {
 public:
  void chart_notification(ChartHandle chart, int child_id, int code) override {
    HostParent::chart_notification(chart, child_id, code);
    if (code != kNotifyPointDrawn) return;
    // Hit and position have to be read inside the callback, since the next point's notification
    // replaces them.
    const std::int64_t hit = chart_send(chart, kHit, 0, 0);
    points.push_back({chart_low(hit), chart_high(hit), chart_send(chart, kEventPosition, 0, 0)});
  }
  struct Point {
    std::int32_t series, point;
    std::int64_t pixel;
  };
  std::vector<Point> points;
};

TEST_F(ChartViewTest, DrawnPointsResizeClicksAndDragsReachTheParent) {
  PointRecorder recorder;
  recorder.host.resize(800, 600);
  const ChartHandle h = chart_create(0x01C04D08u, -1, &recorder, 0, 0, 800, 600, 0, 0, 57419);
  recorder.host.show();
  send_three_lines(h);
  chart_set_value(h, 1, 5, kNoPoint);  // draws nothing, so no notification
  ChartView* view = chart_view_of(h);
  settle();
  recorder.points.clear();
  view->paint_now();
  // 3 x 301 = 903 points less the one without a value.
  ASSERT_EQ(recorder.points.size(), 902u);
  // Series then point order, each at the pixel the binding answers for it.
  EXPECT_EQ(recorder.points[0].series, 0);
  EXPECT_EQ(recorder.points[300].point, 300);
  // Series 1 starts at index 301. Its point 5 is missing, so index 306 already holds point 6, and
  // from there on each index in the list is one lower than a full count would give.
  EXPECT_EQ(recorder.points[301 + 5].point, 6);
  EXPECT_EQ(recorder.points.back().series, 2);
  EXPECT_EQ(recorder.points[301 + 100 - 1].pixel, chart_send(h, kPixel, kPixelPoint, chart_pack(1, 100)));

  recorder.codes.clear();
  view->resize_window(640, 480);
  // The resize itself sends this one code; no painting codes arrive before the call returns.
  EXPECT_EQ(recorder.codes, std::vector<int>{kNotifySlotWidth});
  EXPECT_EQ(chart_low(chart_send(h, kPixel, kPixelPlotSize, 0)), 640);

  // Returns the mouse codes gathered so far and empties the list, so each call covers just the
  // gesture since the last one.
  auto mouse_codes = [&] {
    std::vector<int> out;
    for (const int code : recorder.codes)
      if (code != kNotifyBeforePaint && code != kNotifyPainted && code != kNotifyPointDrawn)
        out.push_back(code);
    recorder.codes.clear();
    return out;
  };
  recorder.codes.clear();
  view->click_at(QPoint(200, 150));
  EXPECT_EQ(mouse_codes(), (std::vector<int>{kNotifyButtonDown, kNotifyButtonUp, kNotifyClick}));
  EXPECT_EQ(chart_send(h, kEventPosition, 0, 0), chart_pack(200, 150));
  // Four steps give four drag codes, and a drag ends with the button up and no click. The position
  // left behind is the end of the drag.
  view->drag(QPoint(100, 100), QPoint(300, 200), 4);
  EXPECT_EQ(mouse_codes(), (std::vector<int>{kNotifyButtonDown, kNotifyDrag, kNotifyDrag, kNotifyDrag,
                                             kNotifyDrag, kNotifyButtonUp}));
  EXPECT_EQ(chart_send(h, kEventPosition, 0, 0), chart_pack(300, 200));
  chart_destroy(h);
}

TEST_F(ChartViewTest, TheParentRenamesAxisLabelsAsTheyAreShown) {
  struct Renamer : HostParent {
    void chart_notification(ChartHandle chart, int child_id, int code) override {
      HostParent::chart_notification(chart, child_id, code);
      if (code != kNotifyLabelShown) return;
      QString text;
      // The label's text comes back through the pointer, and the low half of the hit tells which
      // axis it belongs to, 1 being the vertical one.
      chart_send(chart, kLabelShown, 0, &text);
      const std::int32_t axis = chart_low(chart_send(chart, kHit, 0, 0));
      // The reply is sent while the notification is still running. Only "4" gets a new text; the
      // other vertical labels are answered with an empty string.
      if (axis == 1) chart_send(chart, kReadout, 0, text == "4" ? "four" : "");
      shown.push_back({axis, text});
    }
    std::vector<std::pair<std::int32_t, QString>> shown;
  } renamer;
  const ChartHandle h = chart_create(0x01C04D08u, -1, &renamer, 0, 0, 800, 600, 0, 0, 57419);
  renamer.host.show();
  send_three_lines(h);  // Y 0 to 10 by 2, no decimals
  ChartView* view = chart_view_of(h);
  view->paint_now();
  // Labels 0, 2, ... 10 of the vertical axis were shown to the parent.
  std::vector<QString> vertical;
  for (const auto& [axis, text] : renamer.shown)
    if (axis == 1) vertical.push_back(text);
  EXPECT_EQ(vertical, (std::vector<QString>{"0", "2", "4", "6", "8", "10"}));
  auto* labelled = qobject_cast<QCategoryAxis*>(view->chart_of_qt()->axes(Qt::Vertical).first());
  ASSERT_NE(labelled, nullptr);
  EXPECT_TRUE(labelled->categoriesLabels().contains("four"));
  // The renamed label must stay at its own value: "four" still marks 4 on the axis.
  EXPECT_DOUBLE_EQ(labelled->endValue("four"), 4.0);
  // The record keys the new text by axis number and original label, so the name can be found again
  // when the chart is redrawn.
  EXPECT_EQ(h->record().axis_labels.at({1, "4"}), "four");
  // The horizontal axis keeps its own labels.
  EXPECT_EQ(qobject_cast<QCategoryAxis*>(view->chart_of_qt()->axes(Qt::Horizontal).first()), nullptr);
  chart_destroy(h);
}

// Counts exact matches only. Blended edge pixels are left out, which is why callers compare areas
// with a tolerance.
int count_colour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
  return n;
}

TEST_F(ChartViewTest, PrimitivesAreDrawnOnTheChartsAxes) {
  ChartView* view = make(0x01C04D08u);
  chart_open_data(handle, kBlockValues, 1, 3);
  for (int p = 0; p < 3; ++p) chart_set_value(handle, 0, p, p + 1.0);
  chart_close_data(handle, kBlockValues);
  // Both axes run from 0 to 4, so a primitive's share of the plot area follows directly from its
  // coordinates.
  chart_set_axis(handle, kAxisYMinimum, 0.0);
  chart_set_axis(handle, kAxisYMaximum, 4.0);
  chart_set_axis(handle, kAxisXMinimum, 0.0);
  chart_set_axis(handle, kAxisXMaximum, 4.0);
  settle();
  // A pixel maps back to the values it was computed from.
  const std::int64_t pixel = chart_send(handle, kPixel, kPixelPoint, chart_pack(0, 1));
  double x = 0.0, y = 0.0;
  ASSERT_TRUE(chart_value_of_pixel(handle, chart_low(pixel), chart_high(pixel), &x, &y));
  // On an area 300 pixels wide one pixel is 4 / 300 of the axis, so rounding to a whole pixel
  // costs at most 4 / 600. Point 1 has x 2 and y 2.
  EXPECT_NEAR(x, 2.0, 4.0 / 600);  // half a pixel of a plot area over 300 wide
  EXPECT_NEAR(y, 2.0, 4.0 / 400);

  ChartPrimitive line;  // from (0.5, 3.5) to (3.5, 3.5), pure green
  line.x0 = 0.5, line.y0 = 3.5, line.x1 = 3.5, line.y1 = 3.5, line.colour = 0x00FF00u;
  ChartPrimitive box;  // (1, 0.5) to (3, 1.5), yellow inside
  box.kind = ChartPrimitive::kRectangle, box.x0 = 1.0, box.y0 = 0.5, box.x1 = 3.0, box.y1 = 1.5;
  box.colour = 0xFF0000u, box.fill = 0xFFFF00u;
  ChartPrimitive disc;
  disc.kind = ChartPrimitive::kDisc, disc.x0 = 3.0, disc.y0 = 3.0, disc.size = 5, disc.colour = 0xFF00FFu;
  ChartPrimitive icon;
  icon.kind = ChartPrimitive::kIcon, icon.size = 290;
  ChartPrimitive dragged;
  // These corners are window pixels, not axis values, and run from bottom right to top left. The
  // scene's rectangle is expected in normal order, at (100, 100) and 200 by 100.
  dragged.kind = ChartPrimitive::kDragRectangle, dragged.x0 = 300, dragged.y0 = 200, dragged.x1 = 100;
  dragged.y1 = 100, dragged.colour = 0xFF0000u;
  // Each number names a separate list of primitives, so emptying list 1 further down takes away
  // the line, box and disc without touching list 2.
  chart_set_primitives(handle, 1, {line, box, disc});
  chart_set_primitives(handle, 2, {icon, dragged});
  view->paint_now();
  const QImage image = view->grab().toImage();
  // The line runs across 3/4 of the plot area's width at y 3.5.
  double left = 0, right = 0, row = 0, unused = 0;
  ASSERT_TRUE(view->pixel_of(0, 0.5, 3.5, &left, &row));
  ASSERT_TRUE(view->pixel_of(0, 3.5, 3.5, &right, &unused));
  int green = 0;
  for (int px = 0; px < image.width(); ++px)
    green += image.pixelColor(px, std::lround(row)) == QColor(0, 255, 0);
  EXPECT_NEAR(green, right - left, 3.0);
  // The rectangle's inside: half the area's width by a quarter of its height.
  const QRectF area = view->chart_of_qt()->plotArea();
  // The box spans 2 of 4 units in x and 1 of 4 in y. On a plot area of 600 by 400 that would be
  // 300 x 100 = 30000 pixels, give or take 900 for the outline and rounding.
  EXPECT_NEAR(count_colour(image, QColor(255, 255, 0)), area.width() / 2 * area.height() / 4,
              0.03 * area.width() / 2 * area.height() / 4);
  // The disc: about pi 5 squared pixels.
  EXPECT_NEAR(count_colour(image, QColor(255, 0, 255)), 3.14159 * 25, 30);
  // The icon and the dragged rectangle are the scene's own items.
  int icons = 0, rectangles = 0;
  for (QGraphicsItem* item : view->scene()->items()) {
    if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item)) {
      ++icons;
      EXPECT_EQ(pixmap->pos(), QPointF(0, 0));
    }
    // The scene holds the chart's own items as well, so the rectangle is recognised by its exact
    // geometry and not by its type alone.
    if (auto* rect = dynamic_cast<QGraphicsRectItem*>(item);
        rect && rect->rect() == QRectF(100, 100, 200, 100))
      ++rectangles;
  }
  EXPECT_EQ(icons, 1);
  EXPECT_EQ(rectangles, 1);
  // Drawn again when the chart's data change (a title: a smaller area).
  chart_send(handle, kTitle, 2, "Changed");
  view->paint_now();
  const QRectF smaller = view->chart_of_qt()->plotArea();
  // Without a smaller plot area the next check could pass on the old picture, so the test stops if
  // the title did not shrink it.
  ASSERT_LT(smaller.height(), area.height());
  EXPECT_NEAR(count_colour(view->grab().toImage(), QColor(255, 255, 0)),
              smaller.width() / 2 * smaller.height() / 4, 0.03 * smaller.width() / 2 * smaller.height() / 4);
  // Taken away again, they are drawn no more.
  chart_set_primitives(handle, 1, {});
  view->paint_now();
  EXPECT_EQ(count_colour(view->grab().toImage(), QColor(255, 255, 0)), 0);
}

TEST_F(ChartViewTest, AParentMayDestroyTheChartInItsClick) {
  struct Destroyer : HostParent {
    void chart_notification(ChartHandle chart, int child_id, int code) override {
      HostParent::chart_notification(chart, child_id, code);
      // Destroys the chart in the middle of a click, between button up and the click code that
      // would follow.
      if (code == kNotifyButtonUp) chart_destroy(chart);
    }
  } destroyer;
  const ChartHandle h = chart_create(0x01C04D08u, -1, &destroyer, 0, 0, 400, 300, 0, 0, 57419);
  destroyer.host.show();
  send_three_lines(h);
  // A QPointer turns null when its object is deleted, which lets the test see the window go
  // without touching freed memory.
  QPointer<ChartView> view = chart_view_of(h);
  view->click_at(QPoint(100, 100));
  // No click after the chart went; the window follows once its event is over.
  EXPECT_EQ(destroyer.codes.back(), kNotifyDestroyed);
  // Deferred deletes normally wait for an event loop, and none is running here, so they are
  // delivered by hand. The chart itself is already gone, hence no chart_destroy at the end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(view.isNull());
}

}  // namespace
