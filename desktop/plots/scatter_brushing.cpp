// The scatter chart's answers to its notifications: clicks (a point's
// values, a matrix cell opened alone and closed again, the corner that
// shows hidden cases), the selection rectangle's press, drag and release
// (marking, hiding through the icon), axis labels of the matrix, and what
// is painted over the chart. A cell is opened and closed by building the
// other chart aside and taking its content into this chart, so the window,
// its chart and its one open-plot entry stay.
#include <algorithm>
#include <cstdlib>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"
#include "plots/scatter_readout.h"

using namespace chart_codes;

namespace {

constexpr int kCannotZoomOnHistogram = 11403;  // "Cannot zoom on a histogram!"
// The corner a click shows hidden cases again in.
constexpr std::int32_t kCornerWidth = 50, kCornerHeight = 100;
// A release this close to the press is a click, no rectangle.
constexpr std::int32_t kDragSlack = 5;

const PixelCorners kIconSquare{0, 0, kScatterIconSize, kScatterIconSize};

// The groups of what is drawn over the chart, one per kind of shape.
constexpr std::int32_t kGroupIcon = 0, kGroupRectangle = 1, kGroupOutlines = 2, kGroupBars = 3,
                       kGroupDiscs = 4;
constexpr std::uint32_t kRed = 0xFF0000u, kYellow = 0xFFFF00u, kBlack = 0x000000u;
// A marked case's disc: the radius of the drawn markers.
constexpr std::int32_t kDiscRadius = 4;

// The dragged rectangle as the mouse draws it (none while not shown).
void draw_rectangle(ChartHandle c, const ScatterState& st) {
  std::vector<ChartPrimitive> shapes;
  if (st.selectionShown || st.drag != ScatterDragState::Idle) {
    const PixelCorners r = st.selectionRect.normalized();
    ChartPrimitive p;
    p.kind = ChartPrimitive::kDragRectangle;
    p.x0 = r.left;
    p.y0 = r.top;
    p.x1 = r.right;
    p.y1 = r.bottom;
    p.colour = kRed;
    shapes.push_back(p);
  }
  chart_set_primitives(c, kGroupRectangle, std::move(shapes));
}

bool inside(const ChartRect& area, std::int32_t x, std::int32_t y) {
  return x >= area.left && y >= area.top && x < area.left + area.width && y < area.top + area.height;
}

// The whole matrix or pair (yi, xi) built aside, its content taken over.
void rebuild(PlotChart& chart, ScatterState& st, bool matrix, int yi, int xi) {
  ChartHandle c = chart.chartHandle;
  const ChartRect rect = c->record().rect;
  PlotBuildArgs args{nullptr, 0, 0, rect.width, rect.height, st.inFrame, nullptr, nullptr};
  RegressionLine line;
  ChartHandle aside =
      matrix ? build_scatter_matrix(args, st.series) : build_scatter_pair(args, st.series, yi, xi, &line);
  c->replace_content(aside->record());
  chart_destroy(aside);
  if (!matrix) st.line = line;
}

// The point series' values again after cases were hidden or shown.
void refill_points(ChartHandle c, const ScatterState& st) {
  if (st.whole_matrix_shown())
    fill_scatter_matrix(c, st.series);
  else
    fill_scatter_pair(c, st.series, st.shown_y(), st.shown_x());
  c->changed();
}

// The line of the pair shown (none while the whole matrix is).
void redraw_line(ChartHandle c, ScatterState& st) {
  if (st.whole_matrix_shown()) return;
  st.line = draw_regression_line(c, st.series, st.shown_y(), st.shown_x());
}

void follow_in_grid(const ScatterState& st) {
  if (CZAVGridDoc* sheet = st.sheet.data()) {
    PlotSheetAccess access(*sheet);
    select_case_rows(access.access(), st.series.caseFlags, st.series.cases);
  }
}

void show_again(ChartHandle c, ScatterState& st) {
  show_hidden_cases(st.series.caseFlags);
  st.pointsHidden = false;
  refill_points(c, st);
  follow_in_grid(st);
}

void hide_marked(ChartHandle c, ScatterState& st) {
  if (hide_marked_cases(st.series.caseFlags)) {
    st.pointsHidden = true;
    refill_points(c, st);
  }
  follow_in_grid(st);
}

std::int32_t event_x(ChartHandle c) { return chart_low(chart_send(c, kEventPosition, 0, 0)); }
std::int32_t event_y(ChartHandle c) { return chart_high(chart_send(c, kEventPosition, 0, 0)); }

void click(PlotChart& chart, ScatterState& st) {
  ChartHandle c = chart.chartHandle;
  const std::int64_t hit = chart_send(c, kHit, 0, 0);
  if (hit < 0 || st.whole_matrix_shown()) {
    const std::int32_t x = event_x(c), y = event_y(c);
    if (x < kCornerWidth && y < kCornerHeight) {
      show_again(c, st);
      redraw_line(c, st);
      return;
    }
    const int xs = static_cast<int>(st.series.x.size()), ys = static_cast<int>(st.series.y.size());
    if (st.whole_matrix_shown()) {
      ScatterCell cell;
      if (!scatter_matrix_cell(get_plot_area(c), xs, ys, x, y, &cell)) return;
      if (st.series.y[cell.row].name == st.series.x[cell.column].name) {
        message_box(kCannotZoomOnHistogram);
        return;
      }
      rebuild(chart, st, false, cell.row, cell.column);
      st.selectedCell = cell.row * xs + cell.column + 1;
    } else if (st.selectedCell != 0) {
      st.selectedCell = 0;
      rebuild(chart, st, true, 0, 0);
    }
    return;
  }
  const std::int32_t s = chart_low(hit), p = chart_high(hit);
  const double x = chart_value_at(c, s, p, kValueX), y = chart_value_at(c, s, p, kValueY);
  if (is_no_point(x) || is_no_point(y)) return;
  chart_send(c, kReadout, 0,
             scatter_point_readout(st.series.x[st.shown_x()].name, x, st.series.y[st.shown_y()].name, y));
}

void button_down(ChartHandle c, ScatterState& st) {
  const std::int32_t x = event_x(c), y = event_y(c);
  if (st.pointsHidden && kIconSquare.contains(x, y)) {
    st.selectionRect = kIconSquare;
    st.selectionShown = true;
    st.drag = ScatterDragState::Moving;
    st.startX = st.startY = 0;
    st.endX = st.endY = kScatterIconSize;
  }
  if (st.selectionShown && st.selectionRect.normalized().contains(x, y)) st.drag = ScatterDragState::Moving;
  if (st.drag == ScatterDragState::Idle) {
    st.drag = ScatterDragState::Sizing;
    st.startX = st.endX = x;
    st.startY = st.endY = y;
  }
  chart_send(c, kMouseTracking, 0, 1);
  st.lastX = st.pressX = x;
  st.lastY = st.pressY = y;
  draw_rectangle(c, st);
}

void drag(ChartHandle c, ScatterState& st) {
  if (st.drag == ScatterDragState::Idle) return;
  const std::int32_t x = event_x(c), y = event_y(c);
  if (st.drag == ScatterDragState::Moving) {
    st.startX += x - st.lastX;
    st.startY += y - st.lastY;
    st.endX += x - st.lastX;
    st.endY += y - st.lastY;
  } else {
    st.endX = x;
    st.endY = y;
  }
  st.lastX = x;
  st.lastY = y;
  st.selectionRect = PixelCorners{st.startX, st.startY, st.endX, st.endY};
  draw_rectangle(c, st);
}

// Marks the cases with a point inside the rectangle, when the release lies
// in a cell of the whole plot (not in a cell shown alone).
void mark(ChartHandle c, ScatterState& st, std::int32_t x, std::int32_t y) {
  const ChartRect area = get_plot_area(c);
  if (!inside(area, x, y) || st.selectedCell != 0) return;
  ScatterCell cell;
  const int xs = static_cast<int>(st.series.x.size()), ys = static_cast<int>(st.series.y.size());
  if (!scatter_matrix_cell(area, st.is_matrix() ? xs : 1, st.is_matrix() ? ys : 1, x, y, &cell)) return;
  const auto pixel_of = [c](int s, int k, std::int32_t* px, std::int32_t* py) {
    if (is_no_point(chart_value_at(c, s, k, kValueY)) || is_no_point(chart_value_at(c, s, k, kValueX)))
      return false;
    const std::int64_t at = chart_send(c, kPixel, kPixelPoint, chart_pack(s, k));
    if (at == -1) return false;
    *px = chart_low(at);
    *py = chart_high(at);
    return true;
  };
  if (mark_cases_in_rectangle(st.series.caseFlags, st.series.cases,
                              scatter_point_series(st.series, st.whole_matrix_shown()), st.selectionRect,
                              pixel_of))
    st.selectionShown = true;
}

void release(ChartHandle c, ScatterState& st);

void button_up(ChartHandle c, ScatterState& st) {
  release(c, st);
  draw_rectangle(c, st);
}

void release(ChartHandle c, ScatterState& st) {
  const std::int32_t x = event_x(c), y = event_y(c);
  const auto stop = [&] {
    st.drag = ScatterDragState::Idle;
    st.selectionShown = false;
    chart_send(c, kMouseTracking, 0, 0);
    c->changed();
  };
  // Measured from the press, so a moved rectangle taken near its corner
  // is no click.
  if (std::abs(x - st.pressX) < kDragSlack && std::abs(y - st.pressY) < kDragSlack) {
    stop();
    return;
  }
  if (st.drag == ScatterDragState::Idle) {
    stop();
    return;
  }
  if (st.pointsHidden && st.drag == ScatterDragState::Moving && inside(get_plot_area(c), x, y)) {
    show_again(c, st);
    stop();
    redraw_line(c, st);
    return;
  }
  st.drag = ScatterDragState::Idle;
  st.selectionRect = PixelCorners{st.startX, st.startY, st.endX, st.endY};
  if (kIconSquare.contains(x, y)) {
    hide_marked(c, st);
    st.selectionShown = false;
    chart_send(c, kMouseTracking, 0, 0);
    redraw_line(c, st);
    c->changed();
    return;
  }
  mark(c, st, x, y);
  chart_send(c, kMouseTracking, 0, 0);
  c->changed();
}

void label_shown(ChartHandle c, const ScatterState& st) {
  if (!st.whole_matrix_shown()) return;
  const std::int64_t hit = chart_send(c, kHit, 0, 0);
  QString text;
  chart_send(c, kLabelShown, 0, &text);
  chart_send(c, kReadout, 0, scatter_matrix_axis_label(text, chart_low(hit) == 1, st.series.y, st.series.x));
}

// Rectangles of pixels as primitives in the chart's values.
std::vector<ChartPrimitive> boxes_in_values(ChartHandle c, const std::vector<PixelBox>& boxes,
                                            std::uint32_t colour, std::uint32_t fill) {
  std::vector<ChartPrimitive> out;
  for (const PixelBox& b : boxes) {
    ChartPrimitive p;
    p.kind = ChartPrimitive::kRectangle;
    p.colour = colour;
    p.fill = fill;
    if (chart_value_of_pixel(c, b.left, b.bottom, &p.x0, &p.y0) &&
        chart_value_of_pixel(c, b.right, b.top, &p.x1, &p.y1))
      out.push_back(p);
  }
  return out;
}

// What this paint draws over the chart.
void paint_overlay(PlotChart& chart) {
  ChartHandle c = chart.chartHandle;
  const ScatterOverlay o = scatter_overlay(chart);
  ChartPrimitive icon;
  icon.kind = ChartPrimitive::kIcon;
  icon.size = o.icon;
  chart_set_primitives(c, kGroupIcon, {icon});
  std::vector<ChartPrimitive> discs;
  for (const ScatterDisc& d : o.discs) {
    ChartPrimitive p;
    p.kind = ChartPrimitive::kDisc;
    p.colour = kRed;
    p.size = kDiscRadius;
    p.x0 = chart_value_at(c, d.series, d.c, kValueX);
    p.y0 = chart_value_at(c, d.series, d.c, kValueY);
    discs.push_back(p);
  }
  chart_set_primitives(c, kGroupOutlines, boxes_in_values(c, o.outlines, kBlack, ChartPrimitive::kNoFill));
  chart_set_primitives(c, kGroupBars, boxes_in_values(c, o.bars, kRed, kYellow));
  chart_set_primitives(c, kGroupDiscs, std::move(discs));
}

}  // namespace

void scatter_notification(PlotChart& chart, int code) {
  ChartHandle c = chart.chartHandle;
  ScatterState* st = chart.state_as<ScatterState>();
  if (!c || !st) return;
  switch (code) {
    case kNotifyClick:
      click(chart, *st);
      break;
    case kNotifyButtonDown:
      button_down(c, *st);
      break;
    case kNotifyDrag:
      drag(c, *st);
      break;
    case kNotifyButtonUp:
      button_up(c, *st);
      break;
    case kNotifyLabelShown:
      label_shown(c, *st);
      break;
    case kNotifyPainted:
      paint_overlay(chart);
      break;
    default:
      break;
  }
}

ScatterOverlay scatter_overlay(const PlotChart& chart) {
  ScatterOverlay o;
  ChartHandle c = chart.chartHandle;
  const ScatterState* st = chart.state_as<ScatterState>();
  if (!c || !st) return o;
  o.icon = st->pointsHidden ? kScatterIconHidden : kScatterIconShown;
  if (st->selectionShown || st->drag != ScatterDragState::Idle) {
    o.rectangleShown = true;
    o.rectangle = st->selectionRect.normalized();
  }
  const ScatterSeries& s = st->series;
  if (st->whole_matrix_shown()) {
    const ChartRect area = get_plot_area(c);
    const int xs = static_cast<int>(s.x.size()), ys = static_cast<int>(s.y.size());
    if (area.width >= xs && area.height >= ys)
      for (int i = 0; i < ys; ++i)
        for (int j = 0; j < xs; ++j) {
          const PixelBox box = scatter_cell_box(area, xs, ys, ScatterCell{i, j});
          o.outlines.push_back(box);
          if (s.y[i].name != s.x[j].name) continue;
          for (const DiagonalBar& b : diagonal_histogram_bars(s.x[j], s.caseFlags, s.cases, box))
            o.bars.push_back(b.box);
        }
  }
  // A red disc on each point of a marked case.
  const int series = scatter_point_series(s, st->whole_matrix_shown());
  for (int k = 0; k < s.cases && k < static_cast<int>(s.caseFlags.size()); ++k) {
    if (s.caseFlags[k] <= 0) continue;
    for (int p = 0; p < series; ++p) {
      if (is_no_point(chart_value_at(c, p, k, kValueY)) || is_no_point(chart_value_at(c, p, k, kValueX)))
        continue;
      const std::int64_t at = chart_send(c, kPixel, kPixelPoint, chart_pack(p, k));
      if (at == -1) continue;
      o.discs.push_back(ScatterDisc{p, k, chart_low(at), chart_high(at)});
    }
  }
  return o;
}
