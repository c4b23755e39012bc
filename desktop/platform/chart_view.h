// The chart window: a QChartView that draws a chart's record (chart_binding.h)
// and answers the binding's pixel questions from its plot area.
//
// Type 8 (line) draws each series as a QLineSeries broken where a value is
// FLT_MAX (one legend entry per series); type 6 (area) draws each series as a
// QAreaSeries down to the axis, the larger totals behind; constant lines are
// series across the horizontal axis; the axes are QValueAxis ranges from the
// record's axis settings (else the data's range); titles from codes 0x21.
// What the record holds beyond that is kept there, not drawn.
//
// Notifications to the chart's parent: 0x13 before and 0x14 after painting,
// 0x16 button down, 0x1A drag, 0x17 button up, 0 click (a press and release
// without a move); the hit is the nearest point within 6 pixels.
#pragma once

#include <QtCharts/QChartView>

#include "platform/chart_binding.h"

class ChartView : public QChartView, public ChartWindow {
 public:
  ChartView(Chart& chart, QWidget* host);
  ~ChartView() override;

  Chart& chart_of() { return chart_; }
  // Draws the record now (else at the next paint or question).
  void draw_record();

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
  void hit_test(QPoint position);

  Chart& chart_;
  bool dirty_ = true;
  bool moved_ = false;
  QPoint press_;
};

// Makes the binding's charts with a host widget ChartViews (idempotent).
void use_chart_views();
// The ChartView of a chart, null when it has none.
ChartView* chart_view_of(ChartHandle chart);
