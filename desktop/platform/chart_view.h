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
// Notifications to the chart's parent: 0x13 before and 0x14 after painting,
// 0x16 button down, 0x1A drag, 0x17 button up, 0 click (a press and release
// without a move); the hit is the nearest point within 6 pixels. While the
// parent handles 0x14 it may draw over the chart (chart_drawing_context).
// Not sent: 0x0F (label shown), 0x15 (point drawn), 0x735D.
#pragma once

#include <QtCharts/QChartView>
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

  // ChartWindow
  void record_changed() override;
  void placement_changed() override;
  ChartRect drawing_area() override;
  std::int32_t margin(int side) override;
  bool pixel_of(std::int32_t series, double x, double y, double* px, double* py) override;
  bool picture(int kind, QByteArray* bytes) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ensure_drawn();
  void apply_margins();
  void draw_bars(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach);
  void draw_boxes(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach);
  void draw_pie(const ChartRecord& r);
  void draw_missing_data(const ChartRecord& r);
  void draw_heat_map(const ChartRecord& r);
  void size_heat_map_squares();
  void notify_bars_drawn();
  void draw_cumulative_line(const ChartRecord& r, QAbstractSeries* bars);
  void hit_test(QPoint position);
  bool bar_hit(QPoint position, std::int32_t* series, std::int32_t* point) const;
  bool map_to_pixel(double x, double y, double* px, double* py) const;

  Chart& chart_;
  bool dirty_ = true;
  bool moved_ = false;
  QPoint press_;
  std::vector<QAbstractSeries*> series_of_;
};

// Makes the binding's charts with a host widget ChartViews (idempotent).
void use_chart_views();
// The ChartView of a chart, null when it has none.
ChartView* chart_view_of(ChartHandle chart);
