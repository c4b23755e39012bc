// The chart window: a QChartView that draws a chart's record (chart_binding.h)
// and answers the binding's pixel questions from its plot area.
//
// Type 8 (line) draws each series as a QLineSeries broken where a value is
// FLT_MAX (one legend entry per series); type 6 (area) draws each series as a
// QAreaSeries down to the axis, the larger totals behind; constant lines are
// series across the horizontal axis; the axes are QValueAxis ranges from the
// record's axis settings (else the data's range), the horizontal one a
// QCategoryAxis with the points' tick labels (0x27) when there are any;
// titles from codes 0x21 (left, top, bottom).
// Type 4 (missing-data plot) draws every series' points as dots in the
// series' colour entry, one QScatterSeries per colour, the point labels
// under them. Type 10 (surface) is a heat map: the 100 x 100 values as
// squares, one QScatterSeries per colour entry (51 equal bands of the value
// axis), with a scale of the 51 colours against the values at the right.
// What the record holds beyond that is kept there, not drawn.
//
// The record's primitives (chart_binding.h's chart_set_primitives) are drawn
// over the data as series on the same axes (lines, outlines, filled
// rectangles, discs), rebuilt whenever they change; the icon and the
// dragged rectangle are items of the chart's scene at their pixels.
//
// Notifications to the chart's parent: 0x0F before each axis label is
// first drawn (chart_binding.h's Chart::notify_label); at each paint 0x13
// before, then 0x15 once per drawn point in series then point order (0x34
// names it, 0x42 its pixel: a bar's top centre, its right centre across),
// then 0x14 after; 0x735D after a resize; 0x16 button down, 0x1A drag, 0x17
// button up, 0 click (a press and release without a move); the hit is the
// nearest point within 6 pixels, a bar anywhere on it. While the parent
// handles 0x14 it may draw over the chart (chart_drawing_context). After a
// release the read-out (0x23) is the window's tool tip, shown by the mouse.
#pragma once

#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <functional>
#include <vector>

#include "platform/chart_binding.h"

class ChartView : public QChartView, public ChartWindow {
 public:
  ChartView(Chart& chart, QWidget* host);
  ~ChartView() override;

  Chart& chart_of() { return chart_; }
  QChart* chart_of_qt() const;
  // Draws the record now (else at the next paint or question).
  void draw_record();
  // The first drawn piece of record series s (a QLineSeries, QScatterSeries
  // or QAreaSeries; a series broken at FLT_MAX has more pieces, only the
  // first in the legend); null when it is not drawn.
  QAbstractSeries* drawn_series(std::int32_t series) const;

  // Drives the window as a user would, for tests and without a display: a
  // left click at a pixel of the chart; a drag with the left button from
  // one pixel to another (press, `steps` moves, release); a new size, as
  // when its host is resized (0x735D follows).
  void click_at(QPoint at);
  void drag(QPoint from, QPoint to, int steps = 4);
  void resize_window(int width, int height);
  // Paints the window now, again while the plot's answers to the paint
  // change what it draws (at most three times); after it the record holds
  // what the plot drew at that paint.
  void paint_now();

  // ChartWindow
  void record_changed() override;
  void placement_changed() override;
  ChartRect drawing_area() override;
  std::int32_t margin(int side) override;
  bool pixel_of(std::int32_t series, double x, double y, double* px, double* py) override;
  bool picture(int kind, QByteArray* bytes) override;
  bool value_of(double px, double py, double* x, double* y) override;
  void dispose() override;
  void primitives_changed() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ensure_drawn();
  void apply_margins();
  void draw_bars(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach);
  void draw_boxes(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach);
  void draw_pie(const ChartRecord& r);
  void notify_points_drawn();
  void show_readout();
  void draw_missing_data(const ChartRecord& r);
  void draw_heat_map(const ChartRecord& r);
  void size_heat_map_squares();
  void notify_bars_drawn();
  QValueAxis* labelled_axis(QValueAxis* axis, std::int32_t which);
  void draw_overlays();
  void clear_overlays();
  void attach_overlay(QAbstractSeries* series);
  QPointF overlay_point(double x, double y) const;
  void draw_cumulative_line(const ChartRecord& r, QAbstractSeries* bars);
  void hit_test(QPoint position);
  bool bar_hit(QPoint position, std::int32_t* series, std::int32_t* point) const;
  bool map_to_pixel(double x, double y, double* px, double* py) const;

  // Sends a notification; false when the parent destroyed the chart in it
  // (the window then touches the chart no more).
  bool notify(int code);

  Chart& chart_;
  bool detached_ = false;  // the chart has gone
  int handling_ = 0;       // depth of own events being handled
  bool dirty_ = true;
  bool overlay_dirty_ = true;
  QValueAxis* x_axis_ = nullptr;  // the axes the data and overlays stand on
  QValueAxis* y_axis_ = nullptr;
  std::vector<QAbstractSeries*> overlay_series_;
  std::vector<QGraphicsItem*> overlay_items_;
  bool moved_ = false;
  QPoint press_;
  std::vector<QAbstractSeries*> series_of_;
};

// Makes the binding's charts with a host widget ChartViews (idempotent).
void use_chart_views();
// The ChartView of a chart, null when it has none.
ChartView* chart_view_of(ChartHandle chart);
