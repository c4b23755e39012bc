/*
 * Draws a chart record with Qt Charts and turns paint and mouse events into notifications to the
 * chart. Changes only mark the view stale; ensure_drawn then rebuilds series and axes, settles the
 * layout and puts the overlays on top, and questions about pixels or values go through it first.
 * The data axes and the table of drawn series are shared by drawing, overlays and notifications,
 * and are replaced at each rebuild. The parent may dispose the window from inside a notification,
 * so handlers stop as soon as notify returns false.
 */
#include "platform/chart_view.h"

#include <QBuffer>
#include <QGraphicsLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSvgGenerator>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/command_ui.h"

using namespace chart_codes;

namespace {

// Series colours, by series number (then again from the first).
const QColor kSeriesColours[] = {QColor(0x20, 0x4A, 0x87), QColor(0xCC, 0x00, 0x00), QColor(0x4E, 0x9A, 0x06),
                                 QColor(0xF5, 0x79, 0x00), QColor(0x75, 0x50, 0x7B), QColor(0x06, 0x98, 0x9A),
                                 QColor(0xC4, 0xA0, 0x00), QColor(0x55, 0x57, 0x53)};
constexpr int kSeriesColourCount = sizeof kSeriesColours / sizeof kSeriesColours[0];
// A hit is the nearest point within this many pixels of the mouse.
constexpr double kHitDistance = 6.0;
// A press and release within this many pixels is a click.
constexpr int kClickSlack = 3;

// Series 8 takes the first colour again. The number must not be negative, since the remainder
// would then index before the table.
QColor series_colour(std::int32_t s) { return kSeriesColours[s % kSeriesColourCount]; }

class ChartViewFactory : public ChartWindowFactory {
 public:
  std::unique_ptr<ChartWindow> make_window(Chart& chart, QWidget* host) override {
    return std::make_unique<ChartView>(chart, host);
  }
};

// Starts inverted, low at plus and high at minus infinity, so the first add sets both ends and a
// range that got no value reports itself empty.
struct Range {
  double low = HUGE_VAL;
  double high = -HUGE_VAL;
  void add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  bool empty() const { return low > high; }
};

// The axis's range: the record's settings, else the data's range (0 to 1
// when there are no data), widened when empty.
void axis_range(const ChartRecord& r, int min_code, int max_code, Range data, double* low, double* high) {
  if (data.empty()) data = Range{0.0, 1.0};
  *low = data.low;
  *high = data.high;
  // Each end is overridden on its own, so a record may fix the minimum and leave the maximum to
  // the data.
  if (const auto it = r.axis.find(min_code); it != r.axis.end()) *low = it->second;
  if (const auto it = r.axis.find(max_code); it != r.axis.end()) *high = it->second;
  // A minimum fixed at 5 over data that end at 3 would turn the axis round; the top becomes 6
  // instead. Equal ends would give map_to_pixel a zero span to divide by.
  if (!(*high > *low)) *high = *low + 1.0;
}

// Reads the span and the anchor from the axis itself, so the caller must have set the axis's range
// before.
void set_ticks(const ChartRecord& r, QValueAxis* axis, int step_code, std::int64_t decimals_axis) {
  if (const auto it = r.axis.find(step_code); it != r.axis.end() && it->second > 0.0) {
    const double span = axis->max() - axis->min();
    // A step that is tiny against the span would ask for a flood of ticks. Over a span of 10 a
    // step of 0.001 would make 10000 of them, so it is ignored and the axis keeps its default
    // ticks.
    if (span / it->second <= 1000.0) {
      axis->setTickType(QValueAxis::TicksDynamic);
      axis->setTickAnchor(axis->min());
      axis->setTickInterval(it->second);
    }
  }
  if (const auto it = r.decimals.find(decimals_axis); it != r.decimals.end() && it->second >= 0) {
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(it->second));
  }
}

// Code 7 with w 1 stacks the bar series (the sum of a point's values is
// its column); w 0, or never sent, sets them side by side.
bool stacked_bars(const ChartRecord& r) {
  const auto it = r.settings.find({7, 1});
  // Only the presence of the two entries counts, not their values; a record that holds both is
  // drawn side by side.
  return it != r.settings.end() && r.settings.find({7, 0}) == r.settings.end();
}

// Bars lie along the horizontal axis when the style flags are 0x200.
bool horizontal_bars(const ChartRecord& r) {
  if (r.chart_type() != kTypeBar && r.chart_type() != kTypeHistogram) return false;
  const auto it = r.flags.find(0);
  // The whole flag word must equal 0x200; with a further bit set the bars stand upright.
  return it != r.flags.end() && it->second == 0x200;
}

// Bars and boxes stand at their point numbers 0, 1, ... on the horizontal
// axis, one category wide; a pie has no axes.
bool categorical(int type) { return type == kTypeBar || type == kTypeHistogram || type == kTypeBox; }

double drawn_x(const ChartRecord& r, std::int32_t s, std::int32_t p) {
  // X values in the record have no effect on bars and boxes; their place is the point number
  // itself.
  return categorical(r.chart_type()) ? static_cast<double>(p) : r.x_position(s, p);
}

// The label under point p: its point label, else its tick label.
QString category_label(const ChartRecord& r, std::int32_t p) {
  // An entry with an empty text still counts as a label. Only a missing entry falls through, in
  // the end to the point's number counted from 1.
  if (const auto it = r.point_labels.find(p); it != r.point_labels.end()) return it->second;
  if (const auto it = r.x_tick_labels.find(p); it != r.x_tick_labels.end()) return it->second;
  return QString::number(p + 1);
}

// A series the record asks to be drawn as markers alone (0x55 with the
// scatter plots' point style), such as a scatter plot's cases; the cells of
// a scatter-plot matrix (child id 57419, no style of their own) and the
// means of an error bar plot (57423) too.
bool markers_only(const ChartRecord& r, std::int32_t s) {
  const auto it = r.settings.find({0x55, s});
  // A stored setting decides alone: with a value other than 0x4008 the series is a line, even
  // under the two child ids below.
  if (it != r.settings.end()) return it->second == 0x4008;
  return r.child_id == 57419 || r.child_id == 57423;
}

// The points of `line` (which goes) as markers of `colour`.
QScatterSeries* markers_of(QLineSeries* line, const QColor& colour) {
  auto* markers = new QScatterSeries;
  // The points are copied before the line is deleted; the caller's pointer to the line is dead
  // afterwards.
  markers->append(line->points());
  markers->setColor(colour);
  markers->setBorderColor(colour.darker(130));
  markers->setMarkerSize(7.0);
  delete line;
  return markers;
}

// The record's colour entry e (red + 256 green + 65536 blue): block 3's,
// else the palette's; none gives black.
QColor record_colour(const ChartRecord& r, std::size_t e) {
  std::uint32_t v = 0;
  if (e < r.colours.entries.size()) {
    v = r.colours.entries[e];
  } else if (const auto it = r.palette.find(static_cast<std::int32_t>(e)); it != r.palette.end()) {
    v = it->second;
  }
  // Red is the low byte here, the reverse of the primitives' colours in draw_overlays: 0x0000FF is
  // red in this function and blue there.
  return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu),
                static_cast<int>((v >> 16) & 0xFFu));
}

// The heat map: its grid of 100 x 100 cells, the gap and the colour scale
// at the right (horizontal units of the cells' axis).
constexpr int kHeatColours = 51;
constexpr double kHeatScaleX = 104.0;
constexpr double kHeatRight = 108.0;

// The band (0 .. 50) of value v among 51 equal bands from low to high.
int heat_band(double v, double low, double high) {
  // On a range of 0 to 10, value 5 gives floor(25.5), band 25, while 10 gives 51 and is clamped
  // into band 50. Values beyond a fixed range land in the first or last band. The range must not
  // be empty, which axis_range sees to.
  const double b = std::floor((v - low) / (high - low) * kHeatColours);
  return static_cast<int>(std::clamp(b, 0.0, kHeatColours - 1.0));
}

}  // namespace

ChartView::ChartView(Chart& chart, QWidget* host) : QChartView(host), chart_(chart) {
  setRenderHint(QPainter::Antialiasing, false);
  setFrameShape(QFrame::NoFrame);
  chart_of_qt()->legend()->setVisible(false);
  placement_changed();
  show();
}

ChartView::~ChartView() {
  // A window that goes without dispose, as when Qt deletes it with its host, reports to the chart.
  // After dispose the destructor leaves the chart alone.
  if (!detached_) chart_.window_gone();
}

void ChartView::dispose() {
  // Set before anything else, so that events raised by hiding the window no longer notify the
  // chart.
  detached_ = true;
  hide();
  // With one of this window's events still on the stack, deleting here would return into a dead
  // object, so the deletion waits for the event loop. Otherwise the window is gone when this
  // returns.
  if (handling_ > 0)
    deleteLater();
  else
    delete this;
}

bool ChartView::notify(int code) {
  if (detached_) return false;
  chart_.notify(code);
  // The parent may have disposed the window during the call, so the flag is read again; on false
  // the caller must return without touching chart_. Call this only while a Handling is alive:
  // without one, dispose deletes the window at once and this read would touch freed memory.
  return !detached_;
}

namespace {

// Counts the window's own events on the stack, so that the chart may go
// inside one of them.
class Handling {
 public:
  explicit Handling(int& depth) : depth_(depth) { ++depth_; }
  ~Handling() { --depth_; }
  Handling(const Handling&) = delete;
  Handling& operator=(const Handling&) = delete;

 private:
  int& depth_;
};

}  // namespace

QChart* ChartView::chart_of_qt() const { return chart(); }

void ChartView::record_changed() {
  // Only marks the drawing as stale, so a run of changes costs one rebuild, at the next paint or
  // question.
  dirty_ = true;
  update();
}

void ChartView::placement_changed() {
  const ChartRect& rect = chart_.record().rect;
  setGeometry(rect.left, rect.top, rect.width, rect.height);
  // The margins place the plot area at once, for the questions that follow.
  if (!dirty_) apply_margins();
  update();
}

void ChartView::ensure_drawn() {
  // The order matters. Series and axes come first, then the layout settles the plot area, and only
  // then can the heat map's squares be sized from that area and the overlays be put on the new
  // axes.
  if (dirty_) draw_record();
  QChart* c = chart();
  const QSizeF size = viewport()->size();
  // A question may come before the first paint or just after a resize, so the chart is sized and
  // laid out here; otherwise plotArea would answer for the old size.
  if (c->size() != size) c->resize(size);
  if (c->layout() != nullptr) c->layout()->activate();
  if (chart_.record().chart_type() == kTypeSurface) size_heat_map_squares();
  if (overlay_dirty_) draw_overlays();
}

void ChartView::draw_record() {
  // Cleared at the start, not at the end: the parent is asked for label texts on the way, and a
  // record change it makes then must leave the view stale for another round.
  dirty_ = false;
  QChart* c = chart();
  // Overlays must go before removeAllSeries, which deletes the series it removes and would leave
  // dangling pointers in overlay_series_.
  clear_overlays();
  overlay_dirty_ = true;  // drawn again on the new axes
  // Pies and heat maps return below with these still null, which turns off value_of, the point
  // notifications and the overlays that stand on data axes.
  x_axis_ = y_axis_ = nullptr;
  c->removeAllSeries();
  for (QAbstractAxis* axis : c->axes()) {
    // removeAxis hands ownership back, so the axis has to be deleted here.
    c->removeAxis(axis);
    delete axis;
  }
  series_of_.clear();
  const ChartRecord& r = chart_.record();
  const int type = r.chart_type();
  // A type that none of the branches below handles still gets its axes, titles and constant lines.
  const bool drawn = type == kTypeLine || type == kTypeArea;

  c->setTitle(r.title(2));
  if (type == kTypePie) {
    draw_pie(r);
    return;
  }
  if (type == kTypeSurface) {
    draw_heat_map(r);
    return;
  }
  if (type == kTypeMissingData) {
    draw_missing_data(r);
    return;
  }
  // Tick labels of points (code 0x27) label the horizontal axis at the
  // points' numbers; an empty label is no label.
  QValueAxis* x_axis = nullptr;
  QCategoryAxis* labelled = nullptr;
  if (categorical(type)) {
    labelled = new QCategoryAxis;
    labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    x_axis = labelled;
  } else if (drawn && !r.x_tick_labels.empty()) {
    labelled = new QCategoryAxis;
    labelled->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x_axis = labelled;
  } else {
    x_axis = new QValueAxis;
  }
  auto* y_axis = new QValueAxis;
  // Horizontal bars: the points' axis at the left, the values' below.
  const bool across = horizontal_bars(r);
  // x_axis stays the points' axis and y_axis the values' axis whichever way the bars lie; bottom
  // and left only say where the two stand.
  QValueAxis* bottom = across ? y_axis : x_axis;
  QValueAxis* left = across ? static_cast<QValueAxis*>(x_axis) : y_axis;
  bottom->setTitleText(r.title(3));
  left->setTitleText(r.title(0));
  c->addAxis(bottom, Qt::AlignBottom);
  c->addAxis(left, Qt::AlignLeft);

  Range xs;
  Range ys;
  if (drawn) {
    for (std::int32_t s = 0; s < r.y.series; ++s) {
      for (std::int32_t p = 0; p < r.y.points; ++p) {
        const double v = r.y_value(s, p);
        if (is_no_point(v)) continue;
        xs.add(r.x_position(s, p));
        ys.add(v);
      }
    }
    // Zero belongs to an area chart's range, even when its values run from 50 to 60, unless the
    // axis settings fix another minimum.
    if (type == kTypeArea && !ys.empty()) ys.add(0.0);
  } else if (categorical(type)) {
    // With 4 points the axis runs from -0.5 to 3.5, so each point has a slot one unit wide around
    // its number.
    xs = Range{-0.5, r.y.points - 0.5};
    for (std::int32_t s = 0; s < r.y.series; ++s)
      for (std::int32_t p = 0; p < r.y.points; ++p)
        if (!is_no_point(r.y_value(s, p))) ys.add(r.y_value(s, p));
    if (type != kTypeBox && !ys.empty()) ys.add(0.0);
  }
  // Constant lines widen the range: a line at 100 over data up to 60 stays in view unless the
  // record fixes the maximum.
  for (const double v : r.constants.entries) ys.add(v);
  double x_low = 0.0;
  double x_high = 1.0;
  double y_low = 0.0;
  double y_high = 1.0;
  axis_range(r, kAxisXMinimum, kAxisXMaximum, xs, &x_low, &x_high);
  axis_range(r, kAxisYMinimum, kAxisYMaximum, ys, &y_low, &y_high);
  x_axis->setRange(x_low, x_high);
  y_axis->setRange(y_low, y_high);
  set_ticks(r, x_axis, kAxisXStep, 3);
  if (labelled != nullptr && categorical(type)) {
    // A category starts where the one before it ended and append takes its end, so point p covers
    // p - 0.5 to p + 0.5 and its centred label stands at p.
    labelled->setStartValue(-0.5);
    for (std::int32_t p = 0; p < r.y.points; ++p) labelled->append(category_label(r, p), p + 0.5);
  } else if (labelled != nullptr) {
    // The map is walked in rising point order, which append needs, as end values must rise. Point
    // 3 gets its label at 4. A category axis takes a text once, so a repeated text keeps only its
    // first place.
    for (const auto& [point, text] : r.x_tick_labels) {
      if (!text.isEmpty() && !labelled->categoriesLabels().contains(text)) {
        labelled->append(text, point + 1.0);
      }
    }
  }
  set_ticks(r, y_axis, kAxisYStep, 2);
  // The parent may show other texts for the labels (0x0F).
  if (QValueAxis* shown = labelled_axis(bottom, 0); shown != bottom) {
    (across ? y_axis : x_axis) = shown;
    bottom = shown;
  }
  // labelled_axis deletes an axis it replaces, so both names for that axis must move to the new
  // one. This has to be done before any series is attached, because attachments are not carried
  // over.
  if (QValueAxis* shown = labelled_axis(left, 1); shown != left) {
    (across ? x_axis : y_axis) = shown;
    left = shown;
  }
  x_axis_ = x_axis;
  y_axis_ = y_axis;

  const bool with_legend = !r.legends.empty();
  c->legend()->setVisible(with_legend && drawn);
  auto attach = [&](QAbstractSeries* series, bool in_legend) {
    // The series must be in the chart before it can attach to the chart's axes, and its legend
    // markers exist only from then on.
    c->addSeries(series);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
    if (!in_legend) {
      for (QLegendMarker* marker : c->legend()->markers(series)) marker->setVisible(false);
    }
  };

  if (drawn) {
    // Area: the larger totals (the later series) go in first, behind.
    const bool area = type == kTypeArea;
    // Holds the first drawn piece of each series; a series without any value keeps its null.
    series_of_.assign(static_cast<std::size_t>(r.y.series), nullptr);
    for (std::int32_t k = 0; k < r.y.series; ++k) {
      // With 3 series the areas go in as 2, 1, 0, so series 0 ends up in front.
      const std::int32_t s = area ? r.y.series - 1 - k : k;
      QString name;
      if (const auto it = r.legends.find(s); it != r.legends.end()) {
        name = it->second;
      } else if (r.y.series == 1) {
        name = r.title(0);
      }
      const QColor colour = series_colour(s);
      // One drawn piece per run of points between FLT_MAX values.
      std::int32_t p = 0;
      // Values 1, 2, none, 4 make two pieces, a line of two points and a single point. They share
      // name and colour, and only the first shows in the legend, so the series is not listed
      // twice.
      bool first_piece = true;
      while (p < r.y.points) {
        while (p < r.y.points && is_no_point(r.y_value(s, p))) ++p;
        if (p >= r.y.points) break;
        auto* line = new QLineSeries;
        while (p < r.y.points && !is_no_point(r.y_value(s, p))) {
          line->append(r.x_position(s, p), r.y_value(s, p));
          ++p;
        }
        QAbstractSeries* piece = line;
        if (area) {
          auto* filled = new QAreaSeries(line);
          filled->setColor(colour);
          filled->setBorderColor(colour.darker(130));
          piece = filled;
        } else if (markers_only(r, s)) {
          piece = markers_of(line, colour);
        } else {
          line->setPen(QPen(colour, 2));
          // A line through one point has no length to draw, so the point itself is shown.
          if (line->count() == 1) line->setPointsVisible(true);
        }
        piece->setName(name);
        attach(piece, first_piece);
        if (first_piece) series_of_[static_cast<std::size_t>(s)] = piece;
        first_piece = false;
      }
    }
  }
  if (type == kTypeBar || type == kTypeHistogram) draw_bars(r, attach);
  if (type == kTypeBox) draw_boxes(r, attach);
  for (const double v : r.constants.entries) {
    // Added after the data, so that it lies over them, and spanning the whole points' axis.
    auto* line = new QLineSeries;
    line->append(x_low, v);
    line->append(x_high, v);
    line->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    attach(line, false);
  }
  // Comes last, because automatic margins depend on the titles and labels that have just been set.
  apply_margins();
}

void ChartView::draw_bars(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach) {
  // One bar set per series, stacked or side by side; a missing value is
  // no bar.
  QAbstractBarSeries* bars = nullptr;
  const bool across = horizontal_bars(r);
  if (stacked_bars(r))
    bars = across ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries) : new QStackedBarSeries;
  else
    bars = across ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
  // notify_bars_drawn and bar_hit work out the bars' places with the same 0.8 and 0.9; a change
  // here must be made in both of them.
  bars->setBarWidth(r.y.series > 1 && !stacked_bars(r) ? 0.8 : 0.9);
  // One bar series holds all the sets, so each series number leads to the same object.
  series_of_.assign(static_cast<std::size_t>(r.y.series), bars);
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    const auto it = r.legends.find(s);
    auto* set = new QBarSet(it != r.legends.end() ? it->second : r.title(0));
    set->setColor(series_colour(s));
    for (std::int32_t p = 0; p < r.y.points; ++p) {
      // A bar set has no gaps, and leaving a value out would move the later ones one category to
      // the left, so a missing value goes in as zero.
      const double v = r.y_value(s, p);
      *set << (is_no_point(v) ? 0.0 : v);
    }
    bars->append(set);
  }
  chart()->legend()->setVisible(r.y.series > 1 && !r.legends.empty());
  attach(bars, true);
  if (r.chart_type() == kTypeHistogram && !across) draw_cumulative_line(r, bars);
}

void ChartView::draw_cumulative_line(const ChartRecord& r, QAbstractSeries* bars) {
  // The running total of the columns in per cent of all, through the bars'
  // centres, on its own 0-100 scale at the right.
  double total = 0.0;
  for (std::int32_t s = 0; s < r.y.series; ++s)
    for (std::int32_t p = 0; p < r.y.points; ++p)
      if (!is_no_point(r.y_value(s, p))) total += r.y_value(s, p);
  // Without a positive total there is nothing to take percentages of, so neither the line nor its
  // axis is made.
  if (!(total > 0.0)) return;
  auto* percent = new QValueAxis;
  percent->setRange(0.0, 100.0);
  percent->setLabelFormat(QStringLiteral("%.0f%%"));
  percent->setGridLineVisible(false);
  // Must be added after the bars' own value axis: map_to_pixel and bar_hit take the chart's first
  // vertical axis as the one for values.
  chart()->addAxis(percent, Qt::AlignRight);
  auto* line = new QLineSeries;
  double running = 0.0;
  for (std::int32_t p = 0; p < r.y.points; ++p) {
    for (std::int32_t s = 0; s < r.y.series; ++s)
      if (!is_no_point(r.y_value(s, p))) running += r.y_value(s, p);
    // Columns of 2, 3 and 5 give points at 20, 50 and 100; series that share a column are summed
    // first.
    line->append(p, 100.0 * running / total);
  }
  line->setPen(QPen(series_colour(1), 2));
  line->setPointsVisible(true);
  chart()->addSeries(line);
  // The line shares the bars' points' axis, so it passes through their centres, but not their
  // value axis.
  for (QAbstractAxis* axis : bars->attachedAxes())
    if (axis->orientation() == Qt::Horizontal) line->attachAxis(axis);
  line->attachAxis(percent);
  for (QLegendMarker* marker : chart()->legend()->markers(line)) marker->setVisible(false);
}

void ChartView::draw_boxes(const ChartRecord& r, const std::function<void(QAbstractSeries*, bool)>& attach) {
  // Series 0-3: lower whisker end, quartiles, upper end. The box is drawn
  // from the quartiles alone: Qt's median line lies on the first
  // quartile's edge, the plot's own median line goes over the chart.
  auto* boxes = new QBoxPlotSeries;
  boxes->setBoxWidth(0.75);  // as wide as the median lines over them
  boxes->setBrush(QColor(0xFF, 0xFF, 0xC0));
  boxes->setPen(QPen(Qt::black, 1));
  for (std::int32_t p = 0; p < r.y.points; ++p) {
    const double lower = r.y_value(0, p), q1 = r.y_value(1, p), q3 = r.y_value(2, p), upper = r.y_value(3, p);
    auto* set = new QBoxSet(category_label(r, p));
    // A set is appended even when one of the four values is missing; it stays without values and
    // keeps the later boxes at their own numbers. With fewer than four series y_value answers
    // FLT_MAX, which ends the same way.
    if (!is_no_point(lower) && !is_no_point(q1) && !is_no_point(q3) && !is_no_point(upper)) {
      set->setValue(QBoxSet::LowerExtreme, lower);
      set->setValue(QBoxSet::LowerQuartile, q1);
      set->setValue(QBoxSet::Median, q1);
      set->setValue(QBoxSet::UpperQuartile, q3);
      set->setValue(QBoxSet::UpperExtreme, upper);
    }
    boxes->append(set);
  }
  attach(boxes, false);
  // Series 4 on: the values beyond the whiskers, one scatter.
  auto* outliers = new QScatterSeries;
  outliers->setMarkerSize(8);
  outliers->setColor(series_colour(1));
  for (std::int32_t s = 4; s < r.y.series; ++s)
    for (std::int32_t p = 0; p < r.y.points; ++p)
      if (!is_no_point(r.y_value(s, p))) outliers->append(p, r.y_value(s, p));
  attach(outliers, false);
  series_of_.assign(static_cast<std::size_t>(r.y.series), nullptr);
  // Series 0 to 3 together are the boxes, so all four lead to that object and the later ones to
  // the scatter.
  for (std::size_t s = 0; s < series_of_.size(); ++s)
    series_of_[s] = s < 4 ? static_cast<QAbstractSeries*>(boxes) : outliers;
}

void ChartView::draw_pie(const ChartRecord& r) {
  // Series 0's values are the slices, the point labels their labels.
  auto* pie = new QPieSeries;
  pie->setPieSize(0.6);  // room for the labels beside the slices
  for (std::int32_t p = 0; p < r.y.points; ++p) {
    const double v = r.y_value(0, p);
    if (is_no_point(v)) continue;
    QPieSlice* slice = pie->append(category_label(r, p), v);
    slice->setLabelVisible(true);
    // The colour follows the point number and not the slice's position, so a skipped value does
    // not shift the colours of the slices after it.
    slice->setColor(series_colour(p));
  }
  chart()->addSeries(pie);
  chart()->legend()->setVisible(false);
  series_of_.assign(1, pie);
  apply_margins();
}

void ChartView::draw_missing_data(const ChartRecord& r) {
  // Cases are series (value: the case's row from the bottom), variables
  // points; each case's dots in its colour entry, drawn as one scatter per
  // colour. The variables' names label the horizontal axis.
  QChart* c = chart();
  auto* x_axis = new QCategoryAxis;
  x_axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  // Variable p has its dots at p + 1, in a category from p + 0.5 to p + 1.5; with 3 variables the
  // axis runs from 0.5 to 3.5.
  x_axis->setRange(0.5, r.y.points + 0.5);
  x_axis->setStartValue(0.5);
  for (std::int32_t p = 0; p < r.y.points; ++p) x_axis->append(category_label(r, p), p + 1.5);
  auto* y_axis = new QValueAxis;
  Range ys;
  for (std::int32_t s = 0; s < r.y.series; ++s)
    for (std::int32_t p = 0; p < r.y.points; ++p)
      if (!is_no_point(r.y_value(s, p))) ys.add(r.y_value(s, p));
  double low = 0.0, high = 1.0;
  axis_range(r, kAxisYMinimum, kAxisYMaximum, ys, &low, &high);
  // Half a row beyond the first and last case: whole dots, whole numbers.
  y_axis->setRange(low - 0.5, high + 0.5);
  y_axis->setTickType(QValueAxis::TicksDynamic);
  y_axis->setTickAnchor(low);
  // Keeps the labels to about ten: rows 1 to 45 give ceil(4.4), a label every 5 rows counted from
  // the lowest. Below one row a step would repeat the whole numbers.
  y_axis->setTickInterval(std::max(1.0, std::ceil((high - low) / 10.0)));
  y_axis->setLabelFormat(QStringLiteral("%.0f"));
  y_axis->setTitleText(r.title(0));
  x_axis->setTitleText(r.title(3));
  c->addAxis(x_axis, Qt::AlignBottom);
  c->addAxis(y_axis, Qt::AlignLeft);
  // The parent may show other texts for the labels (0x0F): the rows as
  // their cases.
  x_axis_ = labelled_axis(x_axis, 0);
  // The local axis pointers may be dead from here on, as labelled_axis deletes what it replaces;
  // the code below uses the members.
  y_axis_ = labelled_axis(y_axis, 1);
  const auto size = r.settings.find({kMarkerSize, 0});
  const double marker =
      size != r.settings.end() && size->second > 0 ? static_cast<double>(size->second) : 8.0;
  std::vector<std::pair<QColor, QScatterSeries*>> by_colour;
  series_of_.assign(static_cast<std::size_t>(std::max(r.y.series, 0)), nullptr);
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    const QColor colour = record_colour(r, static_cast<std::size_t>(s));
    QScatterSeries* dots = nullptr;
    for (const auto& [known, series] : by_colour)
      if (known == colour) dots = series;
    // Cases with equal colours share one scatter, so drawn_series can give the same object for
    // several cases.
    if (dots == nullptr) {
      dots = new QScatterSeries;
      dots->setColor(colour);
      dots->setBorderColor(colour);
      dots->setMarkerSize(marker);
      by_colour.emplace_back(colour, dots);
    }
    for (std::int32_t p = 0; p < r.y.points; ++p)
      if (!is_no_point(r.y_value(s, p))) dots->append(p + 1.0, r.y_value(s, p));
    series_of_[static_cast<std::size_t>(s)] = dots;
  }
  for (const auto& entry : by_colour) {
    c->addSeries(entry.second);
    entry.second->attachAxis(x_axis_);
    entry.second->attachAxis(y_axis_);
  }
  c->legend()->setVisible(false);
  apply_margins();
}

void ChartView::draw_heat_map(const ChartRecord& r) {
  // Series k, point i is the grid's cell (i, k): a square of its value's
  // band, one scatter per band in colour entry 0 .. 50; the bands split
  // the value axis's range in 51. At the right, the scale: a square per
  // band beside the values it stands for. The cells answer no clicks and
  // carry no overlays: the data's axes stay unset.
  QChart* c = chart();
  auto* x_axis = new QValueAxis;
  auto* y_axis = new QValueAxis;
  x_axis->setRange(0.0, kHeatRight);
  // An empty record still gets one row, so the axis has a height to divide by.
  y_axis->setRange(0.0, std::max(r.y.series, 1));
  for (QValueAxis* a : {x_axis, y_axis}) {
    a->setLabelsVisible(false);
    a->setGridLineVisible(false);
  }
  x_axis->setTitleText(r.title(3));
  y_axis->setTitleText(r.title(0));
  Range zs;
  for (std::int32_t k = 0; k < r.y.series; ++k)
    for (std::int32_t i = 0; i < r.y.points; ++i)
      if (!is_no_point(r.y_value(k, i))) zs.add(r.y_value(k, i));
  double low = 0.0, high = 1.0;
  axis_range(r, kAxisYMinimum, kAxisYMaximum, zs, &low, &high);
  // This axis carries only the numbers beside the scale. No series is attached to it; cells and
  // scale stand on the two unlabelled axes.
  auto* values = new QValueAxis;
  values->setRange(low, high);
  values->setGridLineVisible(false);
  // The step counts only when it cuts the range into 1 to 50 parts: on 0 to 10 a step of 0.1 would
  // make 100 and is ignored.
  if (const auto it = r.axis.find(kAxisYStep); it != r.axis.end() && it->second > 0.0 &&
                                               (high - low) / it->second >= 1.0 &&
                                               (high - low) / it->second <= 50.0) {
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(low);
    values->setTickInterval(it->second);
  }
  if (const auto it = r.decimals.find(0); it != r.decimals.end() && it->second >= 0)
    values->setLabelFormat(QStringLiteral("%.%1f").arg(it->second));
  c->addAxis(x_axis, Qt::AlignBottom);
  c->addAxis(y_axis, Qt::AlignLeft);
  c->addAxis(values, Qt::AlignRight);
  std::vector<QScatterSeries*> bands(kHeatColours);
  for (int b = 0; b < kHeatColours; ++b) {
    bands[static_cast<std::size_t>(b)] = new QScatterSeries;
    bands[static_cast<std::size_t>(b)]->setObjectName(QStringLiteral("band %1").arg(b));
  }
  for (std::int32_t k = 0; k < r.y.series; ++k)
    for (std::int32_t i = 0; i < r.y.points; ++i) {
      const double v = r.y_value(k, i);
      if (!is_no_point(v)) bands[static_cast<std::size_t>(heat_band(v, low, high))]->append(i + 0.5, k + 0.5);
    }
  auto* scale = new QScatterSeries;
  scale->setObjectName(QStringLiteral("scale"));
  const double rows = std::max(r.y.series, 1);
  // The scale spans the same height as the rows. With 102 rows a band is 2 units high, so band 0's
  // square centres at 1 and band 50's at 101.
  for (int b = 0; b < kHeatColours; ++b) scale->append(kHeatScaleX, (b + 0.5) * rows / kHeatColours);
  for (int b = 0; b < kHeatColours; ++b) {
    const QColor colour = record_colour(r, static_cast<std::size_t>(b));
    QScatterSeries* band = bands[static_cast<std::size_t>(b)];
    band->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    band->setColor(colour);
    band->setBorderColor(colour);
    // The scale is one series with a colour for each point, unlike the bands. Its object name lets
    // size_heat_map_squares tell it from them.
    scale->setPointConfiguration(b, {{QXYSeries::PointConfiguration::Color, colour}});
  }
  scale->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  scale->setBorderColor(Qt::transparent);
  series_of_.assign(static_cast<std::size_t>(std::max(r.y.series, 0)), nullptr);
  for (QScatterSeries* series : bands) {
    c->addSeries(series);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
  }
  c->addSeries(scale);
  scale->attachAxis(x_axis);
  scale->attachAxis(y_axis);
  c->legend()->setVisible(false);
  apply_margins();
  // Needs the plot area that apply_margins has just settled.
  size_heat_map_squares();
}

void ChartView::size_heat_map_squares() {
  // A cell's square covers its cell (the wider of its two sides, so that
  // no gap shows); the scale's squares are as high as a band.
  QChart* c = chart();
  const QRectF area = c->plotArea();
  const ChartRecord& r = chart_.record();
  const double rows = std::max(r.y.series, 1);
  // On a plot area of 540 x 400 with 100 rows a cell is 5 pixels wide and 4 high, so its square is
  // 5. The size is rounded up here, and down for the scale, whose squares would otherwise overlap.
  const double cell = std::ceil(std::max(area.width() / kHeatRight, area.height() / rows));
  const double band = std::max(1.0, std::floor(area.height() / kHeatColours));
  for (QAbstractSeries* series : c->series()) {
    auto* squares = qobject_cast<QScatterSeries*>(series);
    if (squares == nullptr) continue;
    const double wanted = squares->objectName() == QLatin1String("scale") ? band : std::max(1.0, cell);
    // ensure_drawn comes here at each paint, so a size that already fits is left alone.
    if (squares->markerSize() != wanted) squares->setMarkerSize(wanted);
  }
}

void ChartView::apply_margins() {
  const auto& margins = chart_.record().margins;
  QChart* c = chart();
  if (margins.empty()) {
    // A null rectangle gives the placement of the plot area back to Qt's own layout.
    c->setPlotArea(QRectF());
    return;
  }
  const QSizeF size = viewport()->size();
  auto side = [&](int w, double automatic) {
    const auto it = margins.find(w);
    return it == margins.end() ? automatic : static_cast<double>(it->second);
  };
  // A side without a setting keeps its automatic margin, which can only be measured with the fixed
  // area lifted and the chart laid out at its present size.
  c->setPlotArea(QRectF());
  c->resize(size);
  if (c->layout() != nullptr) c->layout()->activate();
  const QRectF automatic = c->plotArea();
  const double left = side(0, automatic.left());
  const double right = side(1, size.width() - automatic.right());
  const double top = side(2, automatic.top());
  const double bottom = side(3, size.height() - automatic.bottom());
  // Margins count inwards from each edge: 400 pixels of width with 50 at the left and 30 at the
  // right leave 320. Margins larger than the window leave one pixel, not a negative size.
  c->setPlotArea(QRectF(left, top, std::max(1.0, size.width() - left - right),
                        std::max(1.0, size.height() - top - bottom)));
  // The axes follow the fixed area only when laid out again.
  if (c->layout() != nullptr) {
    c->layout()->invalidate();
    c->layout()->activate();
  }
}

ChartRect ChartView::drawing_area() {
  ensure_drawn();
  return ChartRect{0, 0, width(), height()};
}

std::int32_t ChartView::margin(int side) {
  // Measured on the plot area as laid out, so a side the record does not set answers with its
  // automatic margin.
  ensure_drawn();
  const QRectF area = chart()->plotArea();
  switch (side) {
    case 0:
      return static_cast<std::int32_t>(std::lround(area.left()));
    case 1:
      return static_cast<std::int32_t>(std::lround(width() - area.right()));
    case 2:
      return static_cast<std::int32_t>(std::lround(area.top()));
    case 3:
      return static_cast<std::int32_t>(std::lround(height() - area.bottom()));
    default:
      return 0;
  }
}

bool ChartView::pixel_of(std::int32_t /*series*/, double x, double y, double* px, double* py) {
  ensure_drawn();
  // The binding places point p at p + 1; bars and boxes stand at p.
  if (categorical(chart_.record().chart_type())) x -= 1.0;
  // map_to_pixel takes the horizontal value first, and for bars across that is the value, not the
  // point.
  if (horizontal_bars(chart_.record())) return map_to_pixel(y, x, px, py);
  return map_to_pixel(x, y, px, py);
}

bool ChartView::map_to_pixel(double x, double y, double* px, double* py) const {
  const auto axes_x = chart()->axes(Qt::Horizontal);
  const auto axes_y = chart()->axes(Qt::Vertical);
  if (axes_x.isEmpty() || axes_y.isEmpty()) return false;
  // The axes made here are value axes or category axes, which derive from them, so the cast holds.
  const auto* xa = static_cast<const QValueAxis*>(axes_x.first());
  const auto* ya = static_cast<const QValueAxis*>(axes_y.first());
  // The mapping is linear, and pixels grow downwards: with the area's bottom at 250 and a height
  // of 200, value 5 on an axis from 0 to 10 lands at 150. Values outside the axis give pixels
  // outside the area; nothing is clamped.
  const QRectF area = chart()->plotArea();
  *px = area.left() + (x - xa->min()) / (xa->max() - xa->min()) * area.width();
  *py = area.bottom() - (y - ya->min()) / (ya->max() - ya->min()) * area.height();
  return true;
}

bool ChartView::picture(int kind, QByteArray* bytes) {
  paint_now();  // with what the plot draws over the chart
  ensure_drawn();
  bytes->clear();
  QBuffer buffer(bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  if (kind == kExportPng) return grab().save(&buffer, "PNG");
  if (kind != kExportSvg) return false;
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size());
  generator.setViewBox(QRect(QPoint(0, 0), size()));
  generator.setTitle(chart_.record().title(2));
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  render(&painter);
  // The generator writes its document when the painter ends, so the bytes can be tested only after
  // end().
  return painter.end() && !bytes->isEmpty();
}

void ChartView::notify_points_drawn() {
  // Each point drawn, series by series, at its pixel; a pie has none.
  const ChartRecord& r = chart_.record();
  const int type = r.chart_type();
  if (type == kTypePie || x_axis_ == nullptr) return;
  if (type == kTypeBar || type == kTypeHistogram) {
    notify_bars_drawn();
    return;
  }
  // The event fields are borrowed to report the points, so the mouse position and the hit are
  // saved here and put back at the end. Otherwise a paint between press and release would lose the
  // point that was pressed.
  const std::int32_t x = chart_.event_x(), y = chart_.event_y();
  const std::int32_t hs = chart_.hit_series(), hp = chart_.hit_point();
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    for (std::int32_t p = 0; p < r.y.points; ++p) {
      const double v = r.y_value(s, p);
      double px = 0.0, py = 0.0;
      if (is_no_point(v) || !map_to_pixel(drawn_x(r, s, p), v, &px, &py)) continue;
      chart_.set_event(static_cast<std::int32_t>(std::lround(px)), static_cast<std::int32_t>(std::lround(py)),
                       s, p);
      // The window has been disposed, so the saved event is not put back: chart_ must not be
      // touched any more.
      if (!notify(kNotifyPointDrawn)) return;
    }
  }
  chart_.set_event(x, y, hs, hp);
}

void ChartView::notify_bars_drawn() {
  // Each bar drawn, series by series: its top centre (right centre across).
  const ChartRecord& r = chart_.record();
  const std::int32_t x = chart_.event_x(), y = chart_.event_y();
  const std::int32_t hs = chart_.hit_series(), hp = chart_.hit_point();
  const bool stacked = stacked_bars(r);
  const bool across = horizontal_bars(r);
  const double width = r.y.series > 1 && !stacked ? 0.8 : 0.9;
  std::vector<double> base(static_cast<std::size_t>(std::max(r.y.points, 0)), 0.0);
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    for (std::int32_t p = 0; p < r.y.points; ++p) {
      const double v = r.y_value(s, p);
      if (is_no_point(v)) continue;
      double centre = p;
      double end = v;
      if (stacked) {
        // Adds the value to its column and takes the new sum as the bar's end: pieces of 3 and 4
        // end at 3 and 7.
        end = base[static_cast<std::size_t>(p)] += v;
      } else if (r.y.series > 1) {
        // Two sets side by side at point 0 share a width of 0.8, which puts their centres at -0.2
        // and 0.2.
        centre = p - width / 2 + (s + 0.5) * width / r.y.series;
      }
      double px = 0.0, py = 0.0;
      if (!(across ? map_to_pixel(end, centre, &px, &py) : map_to_pixel(centre, end, &px, &py))) continue;
      chart_.set_event(static_cast<std::int32_t>(std::lround(px)), static_cast<std::int32_t>(std::lround(py)),
                       s, p);
      if (!notify(kNotifyPointDrawn)) return;
    }
  }
  chart_.set_event(x, y, hs, hp);
}

void ChartView::paintEvent(QPaintEvent* event) {
  if (detached_) return;
  const Handling handling(handling_);
  // The drawing is brought up to date before the parent hears of the paint, so its questions are
  // answered on the current axes.
  ensure_drawn();
  if (!notify(kNotifyBeforePaint)) return;
  ensure_drawn();  // what the parent changed before the paint
  QChartView::paintEvent(event);
  notify_points_drawn();
  // notify_points_drawn does not say whether the window outlived its calls, so the flag is asked.
  if (detached_) return;
  // The parent may draw over the chart while it handles "painted".
  QPainter painter(viewport());
  // This painter is opened only after the base class has finished, as a device takes one painter
  // at a time. The chart may use it during the next notification only, since it ends with this
  // function.
  chart_.set_painter(&painter);
  const bool kept = notify(kNotifyPainted);
  // After a disposal chart_ is off limits, even for taking the painter back.
  if (kept) chart_.set_painter(nullptr);
}

// A bar is hit anywhere on it: its slot across (the bar sets side by side
// in the bar width), from the base to its value.
bool ChartView::bar_hit(QPoint position, std::int32_t* series, std::int32_t* point) const {
  const ChartRecord& r = chart_.record();
  const auto axes_x = chart()->axes(Qt::Horizontal);
  const auto axes_y = chart()->axes(Qt::Vertical);
  if (axes_x.isEmpty() || axes_y.isEmpty() || r.y.series < 1) return false;
  const auto* xa = static_cast<const QValueAxis*>(axes_x.first());
  const auto* ya = static_cast<const QValueAxis*>(axes_y.first());
  const QRectF area = chart()->plotArea();
  if (area.width() <= 0 || area.height() <= 0) return false;
  // The inverse of map_to_pixel, on the same first axes, so a bar is hit where it is drawn.
  double x = xa->min() + (position.x() - area.left()) / area.width() * (xa->max() - xa->min());
  double y = ya->min() + (area.bottom() - position.y()) / area.height() * (ya->max() - ya->min());
  if (horizontal_bars(r)) std::swap(x, y);  // x the point, y the value
  const auto p = static_cast<std::int32_t>(std::lround(x));
  if (p < 0 || p >= r.y.points) return false;
  const bool stacked = stacked_bars(r);
  const double width = r.y.series > 1 && !stacked ? 0.8 : 0.9;
  // Distance from the left edge of the point's bars. With two sets, x = 2.3 belongs to point 2 at
  // offset 0.7, and 0.7 / 0.4 gives set 1. An offset outside the bar width lies in the gap between
  // two points.
  const double offset = x - p + width / 2;
  if (offset < 0 || offset >= width) return false;
  if (stacked) {
    // The set whose piece of the column holds y.
    double base = 0.0;
    for (std::int32_t s = 0; s < r.y.series; ++s) {
      const double v = r.y_value(s, p);
      if (is_no_point(v)) continue;
      // Taking the smaller and larger end lets pieces with negative values be hit too, as these
      // run downwards from the base.
      if (y >= std::min(base, base + v) && y <= std::max(base, base + v)) {
        *series = s;
        *point = p;
        return true;
      }
      base += v;
    }
    return false;
  }
  // The minimum guards against a quotient rounded up to the number of sets at the right edge.
  const auto s = std::min(r.y.series - 1, static_cast<std::int32_t>(offset / (width / r.y.series)));
  const double v = r.y_value(s, p);
  if (is_no_point(v) || y < std::min(0.0, v) || y > std::max(0.0, v)) return false;
  *series = s;
  *point = p;
  return true;
}

void ChartView::hit_test(QPoint position) {
  ensure_drawn();
  const ChartRecord& r = chart_.record();
  std::int32_t hit_series = -1;
  std::int32_t hit_point = -1;
  if (r.chart_type() == kTypeBar || r.chart_type() == kTypeHistogram) {
    if (!bar_hit(position, &hit_series, &hit_point)) hit_series = hit_point = -1;
    chart_.set_event(position.x(), position.y(), hit_series, hit_point);
    return;
  }
  // Distances are compared as squares, which spares the roots. A point exactly 6 pixels away still
  // counts.
  double best = kHitDistance * kHitDistance;
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    for (std::int32_t p = 0; p < r.y.points; ++p) {
      const double v = r.y_value(s, p);
      double px = 0.0;
      double py = 0.0;
      // A pie has no axes, so the mapping fails for its values and nothing is hit.
      if (is_no_point(v) || !map_to_pixel(drawn_x(r, s, p), v, &px, &py)) continue;
      const double d = (px - position.x()) * (px - position.x()) + (py - position.y()) * (py - position.y());
      // Of points at equal distance the last one, in series order, wins.
      if (d <= best) {
        best = d;
        hit_series = s;
        hit_point = p;
      }
    }
  }
  chart_.set_event(position.x(), position.y(), hit_series, hit_point);
}

void ChartView::mousePressEvent(QMouseEvent* event) {
  if (detached_) return;
  const Handling handling(handling_);
  press_ = event->position().toPoint();
  moved_ = false;
  // The hit is stored with the chart before the notification, so the parent finds the pressed
  // point when it asks.
  hit_test(press_);
  notify(kNotifyButtonDown);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
  if (detached_ || event->buttons() == Qt::NoButton) return;
  const Handling handling(handling_);
  const QPoint at = event->position().toPoint();
  // Once set, this stays until the next press, so a drag that comes back to its start is no click.
  // The slack adds both directions: 2 across and 2 down make 4, which is a move.
  if ((at - press_).manhattanLength() > kClickSlack) moved_ = true;
  // Only the position changes; the hit stays that of the press, so a drag keeps the point it began
  // on.
  chart_.set_event(at.x(), at.y(), chart_.hit_series(), chart_.hit_point());
  notify(kNotifyDrag);
}

void ChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (detached_) return;
  const Handling handling(handling_);
  const QPoint at = event->position().toPoint();
  // Tested afresh, so button up and click report what lies under the mouse now, not what was
  // pressed.
  hit_test(at);
  if (!notify(kNotifyButtonUp)) return;
  // The click follows the button-up notification, and either may dispose the window, in which case
  // the read-out must not be reached.
  if (!moved_ && !notify(kNotifyClick)) return;
  show_readout();
}

void ChartView::show_readout() {
  // The read-out beside the mouse, as the window's tip: no item of the
  // chart's own.
  const QString& text = chart_.record().readout;
  // The tool tip doubles as the memory of what was last shown, so an unchanged read-out does not
  // pop up again.
  if (text == toolTip()) return;
  setToolTip(text);
  if (!text.isEmpty() && QGuiApplication::platformName() != QLatin1String("offscreen"))
    QToolTip::showText(viewport()->mapToGlobal(QPoint(chart_.event_x(), chart_.event_y())), text, this);
}

QAbstractSeries* ChartView::drawn_series(std::int32_t series) const {
  // Does not redraw first: the pointer belongs to the last drawing and dies with the next one. A
  // series with nothing drawn gives null, like a number out of range.
  if (series < 0 || static_cast<std::size_t>(series) >= series_of_.size()) return nullptr;
  return series_of_[static_cast<std::size_t>(series)];
}

namespace {

// The texts of an axis's labels and where they stand: a category axis's
// categories, else the value axis's ticks in its label format.
void axis_labels(QValueAxis* axis, QStringList* texts, std::vector<double>* at) {
  if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
    *texts = categories->categoriesLabels();
    // Gives the end of the category, not the place of a centred label, because labelled_axis
    // rebuilds the categories from their ends.
    for (const QString& text : *texts) at->push_back(categories->endValue(text));
    return;
  }
  const double low = axis->min(), high = axis->max();
  std::vector<double> ticks;
  if (axis->tickType() == QValueAxis::TicksDynamic && axis->tickInterval() > 0.0) {
    const double step = axis->tickInterval();
    for (int k = 0; k <= 1000; ++k) {
      const double v = axis->tickAnchor() + k * step;
      // Rounding may push the last tick just past the end: 3 * 0.1 comes out slightly above 0.3. A
      // billionth of a step is allowed, so that tick keeps its label.
      if (v > high + step * 1e-9) break;
      ticks.push_back(v);
    }
  } else {
    // At least two ticks, since the spacing divides by one less than their number. Five ticks on 0
    // to 10 stand at 0, 2.5, 5, 7.5 and 10.
    const int n = std::max(2, axis->tickCount());
    for (int k = 0; k < n; ++k) ticks.push_back(low + k * (high - low) / (n - 1));
  }
  // The format must hold exactly one conversion for a double, as asprintf gets one value.
  const QString format = axis->labelFormat();
  for (const double v : ticks) {
    texts->append(format.isEmpty() ? QString::number(v)
                                   : QString::asprintf(format.toLatin1().constData(), v));
    at->push_back(v);
  }
}

}  // namespace

QValueAxis* ChartView::labelled_axis(QValueAxis* axis, std::int32_t which) {
  QStringList texts;
  std::vector<double> at;
  axis_labels(axis, &texts, &at);
  QStringList shown;
  bool replaced = false;
  for (qsizetype k = 0; k < texts.size(); ++k) {
    shown.append(chart_.notify_label(which, static_cast<std::int32_t>(k), texts[k]));
    replaced = replaced || shown.back() != texts[k];
  }
  // Until here the axis is untouched and the caller may go on with it. Past this point it is
  // deleted, and the caller must use the one returned.
  if (!replaced) return axis;
  // The shown texts as categories ending at the labels' places; a category
  // axis takes each text once, so repeats get invisible padding.
  auto* labelled = new QCategoryAxis;
  const auto* categories = qobject_cast<const QCategoryAxis*>(axis);
  labelled->setLabelsPosition(categories != nullptr ? categories->labelsPosition()
                                                    : QCategoryAxis::AxisLabelsPositionOnValue);
  labelled->setRange(axis->min(), axis->max());
  labelled->setStartValue(categories != nullptr ? categories->startValue() : axis->min());
  labelled->setTitleText(axis->titleText());
  for (qsizetype k = 0; k < shown.size(); ++k) {
    QString text = shown[k];
    while (labelled->categoriesLabels().contains(text)) text += QChar(0x200B);
    labelled->append(text, at[static_cast<std::size_t>(k)]);
  }
  // Read while the old axis is still in the chart, so that the new one can take its side.
  const Qt::Alignment side = axis->alignment();
  chart()->removeAxis(axis);
  delete axis;
  chart()->addAxis(labelled, side);
  return labelled;
}

void ChartView::clear_overlays() {
  for (QAbstractSeries* s : overlay_series_) {
    // removeSeries hands ownership back, as removeItem does for the scene's items below, so both
    // need the delete.
    chart()->removeSeries(s);
    delete s;
  }
  overlay_series_.clear();
  for (QGraphicsItem* item : overlay_items_) {
    if (item->scene() != nullptr) item->scene()->removeItem(item);
    delete item;
  }
  overlay_items_.clear();
}

void ChartView::primitives_changed() {
  // The series and axes stay as they are; the next ensure_drawn replaces the overlays alone.
  overlay_dirty_ = true;
  update();
}

QPointF ChartView::overlay_point(double x, double y) const {
  // Primitives stand where the binding places points: bars and boxes at
  // p, not p + 1; bars across have the points' axis upright.
  const ChartRecord& r = chart_.record();
  if (categorical(r.chart_type())) x -= 1.0;
  return horizontal_bars(r) ? QPointF(y, x) : QPointF(x, y);
}

void ChartView::attach_overlay(QAbstractSeries* series) {
  chart()->addSeries(series);
  // Both data axes must exist; draw_overlays checks that before it builds a series.
  series->attachAxis(x_axis_);
  series->attachAxis(y_axis_);
  for (QLegendMarker* marker : chart()->legend()->markers(series)) marker->setVisible(false);
  overlay_series_.push_back(series);
}

void ChartView::draw_overlays() {
  // Cleared before the work, as in draw_record, so a change that arrives later marks the overlays
  // again.
  overlay_dirty_ = false;
  clear_overlays();
  const std::vector<ChartPrimitive>& all = chart_.record().primitives;
  // Without data axes, lines, rectangles and discs are passed over. Icons and dragged rectangles
  // stand at pixels and are drawn all the same.
  const bool axes = x_axis_ != nullptr && y_axis_ != nullptr;
  auto rgb = [](std::uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
  for (std::size_t i = 0; i < all.size(); ++i) {
    const ChartPrimitive& p = all[i];
    switch (p.kind) {
      case ChartPrimitive::kLine: {
        if (!axes) break;
        // Lines that join end to start in one colour make one polyline.
        auto* line = new QLineSeries;
        line->append(overlay_point(p.x0, p.y0));
        line->append(overlay_point(p.x1, p.y1));
        // Moves i along to the last line joined, so the outer loop goes on behind it. Ends must
        // match exactly; a curve of 100 pieces becomes one series of 101 points and not 100
        // series.
        while (i + 1 < all.size()) {
          const ChartPrimitive& next = all[i + 1];
          const ChartPrimitive& last = all[i];
          if (next.kind != ChartPrimitive::kLine || next.colour != p.colour || next.group != p.group ||
              next.x0 != last.x1 || next.y0 != last.y1)
            break;
          line->append(overlay_point(next.x1, next.y1));
          ++i;
        }
        line->setPen(QPen(rgb(p.colour), 1));
        attach_overlay(line);
        break;
      }
      case ChartPrimitive::kRectangle: {
        if (!axes) break;
        auto* top = new QLineSeries;
        top->append(overlay_point(p.x0, p.y1));
        top->append(overlay_point(p.x1, p.y1));
        // An unfilled rectangle is one line of five points that returns to its start.
        if (p.fill == ChartPrimitive::kNoFill) {
          top->append(overlay_point(p.x1, p.y0));
          top->append(overlay_point(p.x0, p.y0));
          top->append(overlay_point(p.x0, p.y1));
          top->setPen(QPen(rgb(p.colour), 1));
          attach_overlay(top);
          break;
        }
        auto* bottom = new QLineSeries;
        bottom->append(overlay_point(p.x0, p.y0));
        bottom->append(overlay_point(p.x1, p.y0));
        // The area between the upper and the lower edge is the rectangle's inside.
        auto* filled = new QAreaSeries(top, bottom);
        filled->setBrush(rgb(p.fill));
        filled->setPen(QPen(rgb(p.colour), 1));
        attach_overlay(filled);
        break;
      }
      case ChartPrimitive::kDisc: {
        if (!axes) break;
        // Discs of one colour and size in a row make one series.
        auto* discs = new QScatterSeries;
        discs->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        // The marker size is a diameter, so the radius is doubled; a radius of 0 still gives a
        // disc 2 pixels wide.
        discs->setMarkerSize(2.0 * std::max(1, p.size));
        discs->setColor(rgb(p.colour));
        discs->setBorderColor(rgb(p.colour));
        discs->append(overlay_point(p.x0, p.y0));
        while (i + 1 < all.size() && all[i + 1].kind == ChartPrimitive::kDisc &&
               all[i + 1].colour == p.colour && all[i + 1].size == p.size && all[i + 1].group == p.group) {
          ++i;
          discs->append(overlay_point(all[i].x0, all[i].y0));
        }
        attach_overlay(discs);
        break;
      }
      case ChartPrimitive::kIcon: {
        auto* icon = new QGraphicsPixmapItem(command_icon(p.size).pixmap(QSize(32, 32)));
        // Window pixels are turned into scene coordinates once, here, which is why resizeEvent
        // marks the overlays as stale.
        icon->setPos(mapToScene(QPoint(static_cast<int>(p.x0), static_cast<int>(p.y0))));
        icon->setZValue(1000.0);
        scene()->addItem(icon);
        overlay_items_.push_back(icon);
        break;
      }
      case ChartPrimitive::kDragRectangle: {
        // Normalized, as the mouse may have been dragged to the left or upwards.
        const QRectF rect = QRectF(mapToScene(QPoint(static_cast<int>(p.x0), static_cast<int>(p.y0))),
                                   mapToScene(QPoint(static_cast<int>(p.x1), static_cast<int>(p.y1))))
                                .normalized();
        auto* item = new QGraphicsRectItem(rect);
        item->setPen(QPen(rgb(p.colour), 1, Qt::DotLine));
        item->setBrush(Qt::NoBrush);
        item->setZValue(1001.0);
        scene()->addItem(item);
        overlay_items_.push_back(item);
        break;
      }
      default:
        break;
    }
  }
}

bool ChartView::value_of(double px, double py, double* x, double* y) {
  ensure_drawn();
  if (x_axis_ == nullptr || y_axis_ == nullptr) return false;
  // The chart's own mapping, on the axes the data stand on.
  QAbstractSeries* on_axes = nullptr;
  // mapToValue goes by the axes of the series it is given, so the series must stand on both data
  // axes. The cumulative line of a histogram does not: its vertical axis is the percent scale.
  for (QAbstractSeries* s : chart()->series()) {
    const auto attached = s->attachedAxes();
    if (attached.contains(x_axis_) && attached.contains(y_axis_)) {
      on_axes = s;
      break;
    }
  }
  QPointF v;
  if (on_axes != nullptr) {
    v = chart()->mapToValue(QPointF(px, py), on_axes);
  } else {
    // With no such series, as in a record without data, the same linear mapping is worked out from
    // the axes and the plot area.
    const QRectF area = chart()->plotArea();
    if (area.width() <= 0 || area.height() <= 0) return false;
    const QValueAxis* h = horizontal_bars(chart_.record()) ? y_axis_ : x_axis_;
    const QValueAxis* u = horizontal_bars(chart_.record()) ? x_axis_ : y_axis_;
    v = QPointF(h->min() + (px - area.left()) / area.width() * (h->max() - h->min()),
                u->min() + (area.bottom() - py) / area.height() * (u->max() - u->min()));
  }
  double vx = v.x(), vy = v.y();
  // Undoes overlay_point in reverse order: first the swap for bars across, then the step from p
  // back to p + 1.
  if (horizontal_bars(chart_.record())) std::swap(vx, vy);
  if (categorical(chart_.record().chart_type())) vx += 1.0;
  *x = vx;
  *y = vy;
  return true;
}

void ChartView::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  if (detached_ || event->oldSize() == event->size()) return;
  const Handling handling(handling_);
  // A stale view needs no margins now, since its rebuild applies them.
  if (!dirty_) apply_margins();
  overlay_dirty_ = true;  // the scene items stand at pixels
  notify(kNotifySlotWidth);
}

void ChartView::click_at(QPoint at) {
  const QPointF p(at);
  const QPointF global = viewport()->mapToGlobal(p);
  QMouseEvent press(QEvent::MouseButtonPress, p, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport like a user's mouse, so the usual handlers run. sendEvent is synchronous:
  // the notifications are over when it returns.
  QCoreApplication::sendEvent(viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport(), &release);
}

void ChartView::drag(QPoint from, QPoint to, int steps) {
  const QPointF start(from);
  QMouseEvent press(QEvent::MouseButtonPress, start, viewport()->mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport(), &press);
  const int n = std::max(1, steps);
  for (int k = 1; k <= n; ++k) {
    // From 0 to 100 in 4 steps the moves stand at 25, 50, 75 and 100, so the last one is at the
    // end point.
    const QPointF at = start + QPointF(to - from) * (static_cast<double>(k) / n);
    // A move has no button of its own but must carry the held one, as mouseMoveEvent ignores moves
    // without it.
    QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &move);
  }
  const QPointF end(to);
  QMouseEvent release(QEvent::MouseButtonRelease, end, viewport()->mapToGlobal(end), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport(), &release);
}

void ChartView::resize_window(int width, int height) {
  const ChartRect& rect = chart_.record().rect;
  // Goes through the chart instead of resizing the widget, and passes the record's own corner, so
  // the position is kept.
  chart_move(&chart_, rect.left, rect.top, width, height);
}

void ChartView::paint_now() {
  // grab paints at once, and the parent may change the record or the primitives during that paint,
  // so it is repeated until nothing is stale. Three rounds are the limit, or a parent that changes
  // something at each paint would hold this up for good.
  for (int k = 0; k < 3; ++k) {
    (void)grab();
    if (!dirty_ && !overlay_dirty_) break;
  }
}

void use_chart_views() {
  // Static, because the installed pointer must stay valid after this function returns.
  static ChartViewFactory factory;
  install_chart_window_factory(&factory);
}

ChartView* chart_view_of(ChartHandle chart) {
  if (chart == nullptr) return nullptr;
  // Null also when the chart's window is of another kind than ChartView.
  return dynamic_cast<ChartView*>(chart->window());
}
