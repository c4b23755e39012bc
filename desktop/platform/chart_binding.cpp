/*
 * Keeps each chart as a record of data and settings, which calls change and a window, if there is
 * one, draws. chart_create joins the record, the parent and the window; the chart_send overloads
 * take a code and either store something in the record or answer a question from it. Values are
 * written between chart_open_data and chart_close_data, and closing reports the change to the
 * window once. Geometry questions go to the window, or are worked out from rectangle, margins and
 * axis ranges without one. Notifications go to the parent, which can query the chart while it
 * handles them.
 */
#include "platform/chart_binding.h"

#include <algorithm>
#include <cmath>

#include "platform/atomic_write.h"
#include "platform/chart_file.h"
#include "platform/message_box.h"

using namespace chart_codes;

namespace {

// Null until install_chart_window_factory sets it. chart_create reads it once for each chart, so a
// chart made before then keeps no window when a factory is installed later.
ChartWindowFactory* window_factory = nullptr;

// The plot area's distance from the chart's sides when there is no window
// (0 left, 1 right, 2 top, 3 bottom): room for the axis labels and titles.
constexpr std::int32_t kDefaultMargins[4] = {60, 20, 40, 50};
// The size of a point's marker (its radius in pixels) unless one is set.
constexpr std::int64_t kDefaultMarkerSize = 4;

// A margin set in the record wins over the window's own, and the defaults count only without a
// window. A side outside 0 to 3 has margin 0.
std::int32_t margin_of(const Chart& chart, int side) {
  if (side < 0 || side > 3) return 0;
  const auto& margins = chart.record().margins;
  if (const auto it = margins.find(side); it != margins.end()) return it->second;
  if (chart.window() != nullptr) return chart.window()->margin(side);
  return kDefaultMargins[side];
}

ChartRect drawing_area_of(const Chart& chart) {
  if (chart.window() != nullptr) return chart.window()->drawing_area();
  return ChartRect{0, 0, chart.record().rect.width, chart.record().rect.height};
}

// The range an axis shows: the axis settings, else the data's range.
struct Range {
  double low = 0.0;
  double high = 1.0;
};

// Finds the range from the points that have a y value; one without y does not widen the x range
// either. An axis setting replaces the data's limit even where it cuts off points.
Range axis_range(const ChartRecord& r, bool vertical) {
  const int min_code = vertical ? kAxisYMinimum : kAxisXMinimum;
  const int max_code = vertical ? kAxisYMaximum : kAxisXMaximum;
  // The limits start the wrong way round, so the first point sets both. If they are still reversed
  // after the loops there was no point, and 0 to 1 is used.
  double low = HUGE_VAL;
  double high = -HUGE_VAL;
  for (std::int32_t s = 0; s < r.y.series; ++s) {
    for (std::int32_t p = 0; p < r.y.points; ++p) {
      if (is_no_point(r.y_value(s, p))) continue;
      const double v = vertical ? r.y_value(s, p) : r.x_position(s, p);
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (low > high) {
    low = 0.0;
    high = 1.0;
  }
  if (const auto it = r.axis.find(min_code); it != r.axis.end()) low = it->second;
  if (const auto it = r.axis.find(max_code); it != r.axis.end()) high = it->second;
  // Keeps the range from being empty, since the pixel formulas divide by it. If all values are 5
  // the axis runs from 5 to 6; data from 2 to 8 with a minimum set to 10 gives 10 to 11.
  if (!(high > low)) high = low + 1.0;
  return {low, high};
}

// The plot area the rectangle and margins give, and the axes' ranges.
struct PlotFrame {
  double left, right, top, bottom;
  Range x, y;
};

// A chart of 400 by 300 at the default margins has its plot area from 60 to 380 across and from 40
// to 250 down.
PlotFrame frame_without_window(const Chart& chart) {
  const ChartRect area = drawing_area_of(chart);
  return PlotFrame{area.left + static_cast<double>(margin_of(chart, 0)),
                   area.left + area.width - static_cast<double>(margin_of(chart, 1)),
                   area.top + static_cast<double>(margin_of(chart, 2)),
                   area.top + area.height - static_cast<double>(margin_of(chart, 3)),
                   axis_range(chart.record(), false),
                   axis_range(chart.record(), true)};
}

// Pixel of (x, y) on the plot area the rectangle and margins give.
void pixel_without_window(const Chart& chart, double x, double y, double* px, double* py) {
  // Pixels count downwards, so y is measured up from the bottom. In a plot area from 60 to 380 and
  // 40 to 250, x = 5 on an axis 0 to 10 gives 220, and y = 25 on an axis 0 to 100 gives 197.5.
  const PlotFrame f = frame_without_window(chart);
  *px = f.left + (x - f.x.low) / (f.x.high - f.x.low) * (f.right - f.left);
  *py = f.bottom - (y - f.y.low) / (f.y.high - f.y.low) * (f.bottom - f.top);
}

bool pixel_of(const Chart& chart, std::int32_t series, double x, double y, double* px, double* py) {
  if (chart.window() != nullptr) return chart.window()->pixel_of(series, x, y, px, py);
  pixel_without_window(chart, x, y, px, py);
  return true;
}

// lround takes halves away from zero, so 197.5 becomes 198.
std::int32_t to_pixel(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// The x and y pixels of point p of series s (any series: the first's y).
std::int64_t point_pixel(const Chart& chart, std::int64_t address) {
  // The address carries the series in its low part and the point in its high part; the answer
  // packs x and y the same way.
  const ChartRecord& r = chart.record();
  std::int32_t s = chart_low(address);
  const std::int32_t p = chart_high(address);
  if (s == kAnySeries || s < 0) s = 0;
  double y = r.y_value(s, p);
  // A point without a value is placed at the low end of the y axis, so the caller still gets a
  // position for it.
  if (is_no_point(y)) y = axis_range(r, true).low;
  double px = 0.0;
  double py = 0.0;
  // -1 tells the caller that the window could give no pixel.
  if (!pixel_of(chart, s, r.x_position(s, p), y, &px, &py)) return -1;
  return chart_pack(to_pixel(px), to_pixel(py));
}

// The inverse of pixel_without_window.
void value_without_window(const Chart& chart, double px, double py, double* x, double* y) {
  // When the margins leave no width or height, the low end of that axis is returned instead of
  // dividing by zero.
  const PlotFrame f = frame_without_window(chart);
  *x = f.right > f.left ? f.x.low + (px - f.left) / (f.right - f.left) * (f.x.high - f.x.low) : f.x.low;
  *y = f.bottom > f.top ? f.y.low + (f.bottom - py) / (f.bottom - f.top) * (f.y.high - f.y.low) : f.y.low;
}

std::int64_t value_pixel(const Chart& chart, double value) {
  double px = 0.0;
  double py = 0.0;
  // Only the y pixel is wanted; the low end of the x axis merely serves as an x that lies on the
  // chart.
  if (!pixel_of(chart, 0, axis_range(chart.record(), false).low, value, &px, &py)) return -1;
  return to_pixel(py);
}

// Returns 1 on success and 0 otherwise. A chart file is written from the record alone, while the
// two picture kinds need a window to draw them.
std::int64_t export_chart(Chart& chart, std::int64_t kind, const QString& path) {
  if (kind == kExportChartFile) return write_chart_file(chart.record(), path) ? 1 : 0;
  if (kind != kExportSvg && kind != kExportPng) return 0;
  if (chart.window() == nullptr) return 0;
  QByteArray bytes;
  if (!chart.window()->picture(static_cast<int>(kind), &bytes)) return 0;
  // The picture is complete in memory before the file is touched, and a failed write leaves an
  // existing file as it was.
  return write_file_atomically(path, bytes) ? 1 : 0;
}

std::int64_t import_chart(Chart& chart, std::int64_t kind, const QString& path) {
  if (kind != kExportChartFile) return 0;
  // The file is read into a separate record, so a file that cannot be read leaves the chart
  // unchanged.
  ChartRecord content;
  if (!read_chart_file(path, &content)) {
    message_box(text_unexpected_file_format());
    return 0;
  }
  chart.replace_content(content);
  return 1;
}

// Sets map[key] = value; true when that changed the map.
template <typename Map, typename Key, typename Value>
bool assign(Map& map, const Key& key, const Value& value) {
  // Looking the key up first matters: a key set for the first time counts as a change even if its
  // value equals the type's default.
  const auto it = map.find(key);
  if (it != map.end() && it->second == value) return false;
  map[key] = value;
  return true;
}

template <typename T>
bool assign_value(T& field, const T& value) {
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void install_chart_window_factory(ChartWindowFactory* factory) { window_factory = factory; }

// The record begins with the placement handed in; the window is added afterwards by chart_create.
// The parent is only pointed to and must outlive its use in notify().
Chart::Chart(ChartParent* parent, const ChartRecord& placement) : record_(placement), parent_(parent) {}

Chart::~Chart() = default;

// Stores what kEventPosition and kHit answer, so it has to be called before the notification that
// makes the parent ask.
void Chart::set_event(std::int32_t x, std::int32_t y, std::int32_t hit_series, std::int32_t hit_point) {
  event_x_ = x;
  event_y_ = y;
  hit_series_ = hit_series;
  hit_point_ = hit_point;
}

void Chart::notify(int code) {
  if (parent_ != nullptr) parent_->chart_notification(this, record_.child_id, code);
}

// Lets the parent replace the text of an axis label. During the notification kLabelShown gives the
// text and kHit the axis and index; the parent answers by sending kReadout. Without an answer the
// text comes back unchanged.
QString Chart::notify_label(std::int32_t axis, std::int32_t index, const QString& text) {
  // The call can come in the middle of another event, so the event's position and hit are saved
  // here and put back after the notification.
  const std::int32_t x = event_x_, y = event_y_, hs = hit_series_, hp = hit_point_;
  const QString before = label_shown_;
  set_event(x, y, axis, index);
  label_shown_ = text;
  showing_label_ = true;
  notify(kNotifyLabelShown);
  showing_label_ = false;
  label_shown_ = before;
  set_event(x, y, hs, hp);
  // Answers stay in the record under axis and text, so one given earlier still applies if the
  // parent sends nothing this time.
  const auto it = record_.axis_labels.find({axis, text});
  return it == record_.axis_labels.end() ? text : it->second;
}

void Chart::changed() {
  if (window_) window_->record_changed();
}

void Chart::replace_content(const ChartRecord& content) {
  // Identity and placement belong to the chart in its parent, not to the content, and so survive
  // an import.
  const std::int32_t child_id = record_.child_id;
  const ChartRect rect = record_.rect;
  record_ = content;
  record_.child_id = child_id;
  record_.rect = rect;
  changed();
}

ChartHandle chart_create(std::uint32_t style, int /*reserved*/, ChartParent* parent, std::int32_t left,
                         std::int32_t top, std::int32_t width, std::int32_t height, int /*zero1*/,
                         int /*zero2*/, int child_id, std::uint32_t /*window_style*/) {
  ChartRecord placement;
  placement.style = style;
  placement.child_id = child_id;
  // Negative sizes become 0 here and in chart_move, so the record's rectangle is never inside out.
  placement.rect = ChartRect{left, top, std::max(0, width), std::max(0, height)};
  auto* chart = new Chart(parent, placement);
  // Without a host widget or a factory the chart lives as a record only and every call still works
  // on it. The caller must end it with chart_destroy.
  QWidget* host = parent != nullptr ? parent->chart_host_widget() : nullptr;
  if (host != nullptr && window_factory != nullptr) {
    chart->set_window(window_factory->make_window(*chart, host));
  }
  return chart;
}

void chart_destroy(ChartHandle chart) {
  if (chart == nullptr) return;
  // The parent is told first, while the chart and its window still exist. The window is then
  // released from the chart before it is disposed of, and the chart goes last.
  chart->notify(kNotifyDestroyed);
  if (ChartWindow* window = chart->release_window()) window->dispose();
  delete chart;
}

void chart_move(ChartHandle chart, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height) {
  if (chart == nullptr) return;
  chart->record().rect = ChartRect{left, top, std::max(0, width), std::max(0, height)};
  // A move changes the window's placement, not its content, so it has a call of its own instead of
  // changed().
  if (chart->window() != nullptr) chart->window()->placement_changed();
}

bool chart_open_data(ChartHandle chart, int block, std::int32_t series, std::int32_t points) {
  if (chart == nullptr || series < 0 || points < 0) return false;
  ChartRecord& r = chart->record();
  switch (block) {
    // A count of 0 opens the values as they are, to change some of them.
    case kBlockValues:
      // With both counts 0 the block keeps its size and values; otherwise it is resized before it
      // is opened.
      if (series != 0 || points != 0) r.y.resize(series, points);
      r.y.open = true;
      return true;
    case kBlockXValues:
      if (series != 0 || points != 0) r.x.resize(series, points);
      r.x.open = true;
      return true;
    case kBlockConstants:
      // Constants and colours are plain lists: `series` is their length and `points` is not used.
      // Entries that are added start at 0, and a shorter length drops the last ones.
      r.constants.entries.resize(static_cast<std::size_t>(series), 0.0);
      r.constants.open = true;
      return true;
    case kBlockColours:
      r.colours.entries.resize(static_cast<std::size_t>(series), 0u);
      r.colours.open = true;
      return true;
    default:
      return false;
  }
}

bool chart_close_data(ChartHandle chart, int block) {
  if (chart == nullptr) return false;
  ChartRecord& r = chart->record();
  switch (block) {
    case kBlockValues:
      r.y.open = false;
      break;
    case kBlockXValues:
      r.x.open = false;
      break;
    case kBlockConstants:
      r.constants.open = false;
      break;
    case kBlockColours:
      r.colours.open = false;
      break;
    default:
      return false;
  }
  // The value setters do not report changes themselves, so this is where the window learns of
  // them, once for the whole block.
  chart->changed();
  return true;
}

namespace {
bool set_block_value(ChartValueBlock& block, std::int32_t s, std::int32_t p, double v) {
  if (!block.contains(s, p)) return false;
  // Values lie series by series: with 10 points per series, point 3 of series 2 is entry 2 * 10 +
  // 3 = 23. The factors are widened first so that the product is not limited to 32 bits.
  block.values[static_cast<std::size_t>(s) * static_cast<std::size_t>(block.points) +
               static_cast<std::size_t>(p)] = v;
  return true;
}
}  // namespace

// False means a null chart or a position outside the block. The window is not told until the block
// is closed.
bool chart_set_value(ChartHandle chart, std::int32_t series, std::int32_t point, double value) {
  return chart != nullptr && set_block_value(chart->record().y, series, point, value);
}

bool chart_set_x_value(ChartHandle chart, std::int32_t series, std::int32_t point, double value) {
  return chart != nullptr && set_block_value(chart->record().x, series, point, value);
}

bool chart_set_constant(ChartHandle chart, std::int32_t index, double value) {
  if (chart == nullptr) return false;
  auto& entries = chart->record().constants.entries;
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return false;
  // Unlike the block values, a constant is reported at once, and only if it differs. True means
  // the index was valid, not that something changed.
  if (assign_value(entries[static_cast<std::size_t>(index)], value)) chart->changed();
  return true;
}

bool chart_set_axis(ChartHandle chart, int code, double value) {
  if (chart == nullptr) return false;
  if (assign(chart->record().axis, code, value)) chart->changed();
  return true;
}

void chart_set_primitives(ChartHandle chart, std::int32_t group, std::vector<ChartPrimitive> primitives) {
  if (chart == nullptr) return;
  // The group number is stamped in before the comparison below, because the stored primitives
  // carry it and would otherwise seem different.
  for (ChartPrimitive& p : primitives) p.group = group;
  std::vector<ChartPrimitive>& all = chart->record().primitives;
  if (chart->record().primitives_of(group) == primitives) return;
  // The group is replaced as a whole, and its new primitives go behind those of the other groups.
  // An empty list just removes the group.
  std::erase_if(all, [group](const ChartPrimitive& p) { return p.group == group; });
  all.insert(all.end(), primitives.begin(), primitives.end());
  if (chart->window() != nullptr) chart->window()->primitives_changed();
}

bool chart_value_of_pixel(ChartHandle chart, double px, double py, double* x, double* y) {
  if (chart == nullptr || x == nullptr || y == nullptr) return false;
  if (chart->window() != nullptr) return chart->window()->value_of(px, py, x, y);
  value_without_window(*chart, px, py, x, y);
  return true;
}

QPainter* chart_drawing_context(ChartHandle chart) { return chart == nullptr ? nullptr : chart->painter(); }

double chart_value_at(ChartHandle chart, std::int32_t series, std::int32_t point, int which) {
  // kNoPoint also answers a `which` that is neither x nor y, so a caller cannot tell that case
  // from a missing value.
  if (chart == nullptr) return kNoPoint;
  const ChartRecord& r = chart->record();
  if (which == kValueX) return r.x.at(series, point);
  if (which == kValueY) return r.y.at(series, point);
  return kNoPoint;
}

std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, std::int64_t l) {
  if (chart == nullptr) return 0;
  ChartRecord& r = chart->record();
  // Most tables are keyed by 32-bit numbers, so w is narrowed once here; the general settings keep
  // the full w in their key.
  const auto w32 = static_cast<std::int32_t>(w);
  bool changed = false;
  switch (code) {
    case kStyleFlags:
      // l 0 is a question, answered with 0 for flags never set; any other l is stored.
      if (l == 0) {
        const auto it = r.flags.find(w32);
        return it == r.flags.end() ? 0 : it->second;
      }
      changed = assign(r.flags, w32, l);
      break;
    case kMargin:
      // l -1 asks for the margin in force. A new margin moves the plot area, so the window gets
      // placement_changed() instead of the general change at the end.
      if (l == -1) return margin_of(*chart, w32);
      if (assign(r.margins, w32, static_cast<std::int32_t>(l)) && chart->window() != nullptr) {
        chart->window()->placement_changed();
      }
      return 0;
    case kDecimals:
      // Here l is the key and w the value, the reverse of the neighbouring codes.
      changed = assign(r.decimals, l, w32);
      break;
    case kColour:
      // An index inside the colour block changes that block, any other goes to the palette: with 3
      // entries, w 2 replaces the last one and w 3 becomes a palette key.
      if (w >= 0 && static_cast<std::size_t>(w) < r.colours.entries.size()) {
        changed = assign_value(r.colours.entries[static_cast<std::size_t>(w)], static_cast<std::uint32_t>(l));
      } else {
        changed = assign(r.palette, w32, static_cast<std::uint32_t>(l));
      }
      break;
    case kLeftGap:
      // Bars start at the plot area's edge: no gap before their base.
      return 0;
    case kSlotWidth:
      // l 1 asks. A negative stored width means none was set, and one is worked out: width 400
      // less margins 60 and 20 leaves 320, and 7 points give 320 / 8 = 40. The added 1 also avoids
      // dividing by zero for a chart without points.
      if (l == 1) {
        if (r.slot_width >= 0) return r.slot_width;
        const std::int32_t width =
            drawing_area_of(*chart).width - margin_of(*chart, 0) - margin_of(*chart, 1);
        return std::max<std::int32_t>(0, width / (r.y.points + 1));
      }
      changed = assign_value(r.slot_width, w32);
      break;
    case kTitleFont:
      changed = assign(r.title_fonts, w32, l);
      break;
    case kHit:
      // A negative series means nothing was hit, so -1 is returned instead of a packed pair.
      if (chart->hit_series() < 0) return -1;
      return chart_pack(chart->hit_series(), chart->hit_point());
    case kEventPosition:
      return chart_pack(chart->event_x(), chart->event_y());
    case kCounts:
      return chart_pack(r.y.series, r.y.points);
    case kMarkerSize:
      // w 1, l 0 asks the points' marker size (the one set with w 0, else
      // the windows' own); any other call sets it.
      if (w == 1 && l == 0) {
        const auto it = r.settings.find({kMarkerSize, 0});
        // A stored size of 0 or less counts as not set and gives the default of 4.
        return it != r.settings.end() && it->second > 0 ? it->second : kDefaultMarkerSize;
      }
      changed = assign(r.settings, std::pair<std::int32_t, std::int64_t>{code, w}, l);
      break;
    case kMouseTracking:
      changed = assign_value(r.mouse_tracking, l != 0);
      break;
    case kPixel:
      switch (w) {
        case kPixelPoint:
          return point_pixel(*chart, l);
        case kPixelPlotCorner: {
          // Corner and size describe the whole drawing area; the margins are not taken off.
          const ChartRect a = drawing_area_of(*chart);
          return chart_pack(a.left, a.top);
        }
        case kPixelPlotSize: {
          const ChartRect a = drawing_area_of(*chart);
          return chart_pack(a.width, a.height);
        }
        case kPixelContext:
          // Answers whether the chart has a painter at present, which is what
          // chart_drawing_context would hand out.
          return chart->painter() != nullptr ? 1 : 0;
        default:  // kPixelRelease: the window ends the painter itself
          return 0;
      }
    default:
      // Codes without a case of their own are kept under code and w, so a setting is recorded and
      // reported even if nothing here interprets it.
      changed = assign(r.settings, std::pair<std::int32_t, std::int64_t>{code, w}, l);
      break;
  }
  // Questions have returned by now. Setting a value that is already there leaves `changed` false
  // and causes no redraw.
  if (changed) chart->changed();
  return 0;
}

std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, const QString& text) {
  if (chart == nullptr) return 0;
  ChartRecord& r = chart->record();
  const auto w32 = static_cast<std::int32_t>(w);
  bool changed = false;
  switch (code) {
    case kTitle:
      changed = assign(r.titles, w32, text);
      break;
    case kLegend:
      changed = assign(r.legends, w32, text);
      break;
    case kPointLabel:
      changed = assign(r.point_labels, w32, text);
      break;
    case kXTickLabel:
      changed = assign(r.x_tick_labels, w32, text);
      break;
    case kReadout:
      // While an axis label is shown, the text it shows instead: kept, but
      // no redraw (the window is drawing the labels just now).
      if (chart->showing_label()) {
        // notify_label has put the axis number in the hit series, so this is exactly the key it
        // looks up once the notification returns.
        r.axis_labels[{chart->hit_series(), chart->label_shown()}] = text;
        return 0;
      }
      changed = assign_value(r.readout, text);
      break;
    case kExport:
      // For export and import w is the file kind and the text is the path. They return their own
      // result, unlike the settings, which return 0.
      return export_chart(*chart, w, text);
    case kImport:
      return import_chart(*chart, w, text);
    default:
      changed = assign(r.text_settings, std::pair<std::int32_t, std::int64_t>{code, w}, text);
      break;
  }
  if (changed) chart->changed();
  return 0;
}

std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, double* value) {
  if (chart == nullptr || value == nullptr) return 0;
  // The value comes in through the pointer and is not changed; the pixel is the return value. Any
  // other code gives 0.
  if (code == kPixel && w == kPixelValueY) return value_pixel(*chart, *value);
  return 0;
}

std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, QString* buffer) {
  if (chart == nullptr || buffer == nullptr) return 0;
  const ChartRecord& r = chart->record();
  if (code == kPointLabelRead) {
    // A point without a label gives an empty text and length 0, and the lookup adds no entry to
    // the record.
    const auto it = r.point_labels.find(static_cast<std::int32_t>(w));
    *buffer = it == r.point_labels.end() ? QString() : it->second;
    return buffer->size();
  }
  // The label is set only for the length of a notify_label call, so this is meant to be asked from
  // within that notification.
  if (code == kLabelShown) {
    *buffer = chart->label_shown();
    return buffer->size();
  }
  return 0;
}
