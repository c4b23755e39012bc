// The chart binding: the chart library's operations as the plots call them.
//
// A chart is a record (chart_record.h) that every call changes; when the
// chart's parent has a host widget and the desktop's chart views are in use
// (chart_view.h), a window draws the record and answers the pixel questions.
// Without a window the answers come from the chart's rectangle (drawing area
// (0, 0, width, height), margins 60 left, 20 right, 40 top, 50 bottom unless
// set), so builders run and are tested without a display.
//
// Export (kExport): a chart file (the record, chart_file.h), an SVG or a PNG
// of the window (none without one), each written atomically; answers 1 on
// success, 0 on failure with the old file untouched. Import (kImport) of a
// chart file replaces all but child id and rectangle; another file shows
// "Unexpected file format.", leaves the chart as it is and answers 0.
//
// Counts and point addresses are two 32-bit integers. A chart_send result
// that holds two numbers (a pixel's x and y, a hit's series and point, the
// series and point counts) holds the first in its low 32 bits and the second
// in its high 32 bits: chart_pack, chart_low, chart_high.
#pragma once

#include <QString>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chart_record.h"

class QPainter;
class QWidget;
class Chart;
using ChartHandle = Chart*;

namespace chart_codes {

// Chart types (style's low byte).
constexpr int kTypeBox = 0;
constexpr int kTypeBar = 2;  // histogram, bar chart, Z-score map
constexpr int kTypeMissingData = 4;
constexpr int kTypePie = 5;
constexpr int kTypeArea = 6;
constexpr int kTypeHistogram = 7;  // the histogram's second form
constexpr int kTypeLine = 8;       // line, quantile, Q-Q, normal probability, error bar, scatter
constexpr int kTypeSurface = 10;

constexpr std::uint32_t kWindowStyle = 0x50000000u;

// Notification codes, with the chart's child id, to the parent.
constexpr int kNotifyClick = 0;
constexpr int kNotifyDestroyed = 5;
constexpr int kNotifyLabelShown = 0x0F;
constexpr int kNotifyBeforePaint = 0x13;
constexpr int kNotifyPainted = 0x14;
constexpr int kNotifyPointDrawn = 0x15;
constexpr int kNotifyButtonDown = 0x16;
constexpr int kNotifyButtonUp = 0x17;
constexpr int kNotifyDrag = 0x1A;
constexpr int kNotifySlotWidth = 0x735D;

// Data blocks (chart_open_data, chart_close_data).
constexpr int kBlockValues = 1;     // Y values
constexpr int kBlockConstants = 2;  // constant lines
constexpr int kBlockColours = 3;    // colour entries
constexpr int kBlockXValues = 6;    // X values

// chart_set_axis codes.
constexpr int kAxisYMinimum = 0;
constexpr int kAxisYMaximum = 1;
constexpr int kAxisYStep = 2;
constexpr int kAxisCode5 = 5;
constexpr int kAxisXMinimum = 6;
constexpr int kAxisXMaximum = 7;
constexpr int kAxisXStep = 8;

// chart_value_at: which value.
constexpr int kValueY = 0;
constexpr int kValueX = 2;

// FLT_MAX as a double (0x47EFFFFFE0000000): draws no point.
constexpr double kNoPoint = static_cast<double>(FLT_MAX);

// chart_send codes.
constexpr int kStyleFlags = 1;         // w 0 (or 2), l flags; l 0 reads (0x200 horizontal)
constexpr int kMargin = 3;             // w side 0 left 1 right 2 top 3 bottom; l -1 reads, else sets
constexpr int kDecimals = 4;           // w decimals, l axis
constexpr int kColour = 0xa;           // w entry, l RGB
constexpr int kLeftGap = 0xd;          // w 50, then the first result: 0, bars start at the plot area
constexpr int kSlotWidth = 0x16;       // w width, l 0 sets, 1 asks
constexpr int kTitleFont = 0x1d;       // w side (0-3) or 4, l font code
constexpr int kTitle = 0x21;           // w side, l text
constexpr int kReadout = 0x23;         // l text
constexpr int kLabelShown = 0x24;      // l buffer: the label being shown
constexpr int kPointLabel = 0x25;      // w point, l text
constexpr int kLegend = 0x26;          // w series, l text
constexpr int kXTickLabel = 0x27;      // w point, l text
constexpr int kPointLabelRead = 0x2c;  // w point, l buffer
constexpr int kHit = 0x34;             // (series, point) of the last event, -1 none
constexpr int kEventPosition = 0x42;   // (x, y) of the last event
constexpr int kCounts = 0x45;          // (series, points) of the Y block
constexpr int kMarkerSize = 0x50;      // w size; (0, size) sets it; (1, 0) asks it: 4 unless set
constexpr int kExport = 0x5b;          // w kExportChartFile / kExportSvg / kExportPng, l path
constexpr int kImport = 0x64;          // w kExportChartFile, l path
constexpr int kPixel = 0x66;           // w kPixel...; see below
constexpr int kMouseTracking = 0x6b;   // l 1 on, 0 off

// kPixel's w.
constexpr int kPixelContext = 0;     // the drawing context: 1 while lent, else 0
constexpr int kPixelRelease = 1;     // release it
constexpr int kPixelPoint = 3;       // l = chart_pack(series, point) -> (x, y)
constexpr int kPixelValueY = 4;      // l = &double -> y pixel of the value
constexpr int kPixelPlotCorner = 6;  // -> (x, y) of the chart's drawing area
constexpr int kPixelPlotSize = 7;    // -> (width, height) of the chart's drawing area

// kExport's and kImport's w.
constexpr int kExportSvg = 2;
constexpr int kExportChartFile = 3;
constexpr int kExportPng = 4;

// A point address's series that means "no series" (the point's x only).
constexpr std::int32_t kAnySeries = 0xFFFF;

}  // namespace chart_codes

constexpr std::int64_t chart_pack(std::int32_t first, std::int32_t second) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(first)) |
         (static_cast<std::int64_t>(second) << 32);
}
constexpr std::int32_t chart_low(std::int64_t packed) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(packed & 0xFFFFFFFF));
}
constexpr std::int32_t chart_high(std::int64_t packed) { return static_cast<std::int32_t>(packed >> 32); }

// The chart's parent: receives the chart's notifications and may give the
// widget its window lives in.
class ChartParent {
 public:
  virtual ~ChartParent() = default;
  // A notification: `code` one of chart_codes::kNotify*.
  virtual void chart_notification(ChartHandle chart, int child_id, int code) = 0;
  // The widget a chart window goes into; null: no window.
  virtual QWidget* chart_host_widget() { return nullptr; }
};

// What a window drawing a chart answers (chart_view.h makes them).
class ChartWindow {
 public:
  virtual ~ChartWindow() = default;
  // The record changed: draw it again (may be deferred).
  virtual void record_changed() = 0;
  // The rectangle (in the host's coordinates) changed.
  virtual void placement_changed() = 0;
  // The chart's drawing area in its own pixels: corner and size.
  virtual ChartRect drawing_area() = 0;
  // The distance of the plot area from the drawing area's sides (0 left,
  // 1 right, 2 top, 3 bottom).
  virtual std::int32_t margin(int side) = 0;
  // Pixel of (x, y) in series s's coordinates; false when none.
  virtual bool pixel_of(std::int32_t series, double x, double y, double* px, double* py) = 0;
  // Writes an SVG or PNG picture of the chart to the bytes; false on failure.
  virtual bool picture(int kind, QByteArray* bytes) = 0;
  // The values (x as the binding places points, y on the value axis) at a
  // pixel of the chart; false when it has no axes.
  virtual bool value_of(double px, double py, double* x, double* y) = 0;
  // The record's primitives changed: draw them again (may be deferred).
  virtual void primitives_changed() { record_changed(); }
  // The chart goes: the window goes too, at once or (while it is handling
  // one of its own events) as soon as that event ends; it no longer touches
  // the chart either way.
  virtual void dispose() { delete this; }
};

// Makes the windows of charts whose parent has a host widget.
class ChartWindowFactory {
 public:
  virtual ~ChartWindowFactory() = default;
  virtual std::unique_ptr<ChartWindow> make_window(Chart& chart, QWidget* host) = 0;
};
// Installs (null: removes) the factory; chart_view.h's use_chart_views() does.
void install_chart_window_factory(ChartWindowFactory* factory);

// One chart: its record, its parent and its window.
class Chart {
 public:
  Chart(ChartParent* parent, const ChartRecord& placement);
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  const ChartRecord& record() const { return record_; }
  ChartRecord& record() { return record_; }
  ChartParent* parent() const { return parent_; }
  ChartWindow* window() const { return window_.get(); }
  int child_id() const { return record_.child_id; }

  // The last mouse event's position and hit, set by the window.
  void set_event(std::int32_t x, std::int32_t y, std::int32_t hit_series, std::int32_t hit_point);
  std::int32_t event_x() const { return event_x_; }
  std::int32_t event_y() const { return event_y_; }
  std::int32_t hit_series() const { return hit_series_; }
  std::int32_t hit_point() const { return hit_point_; }
  // The painter over the chart while the window lends it (during the
  // painted notification, 0x14), else null; chart_drawing_context gives it.
  void set_painter(QPainter* painter) { painter_ = painter; }
  QPainter* painter() const { return painter_; }
  // The axis label being shown (notification 0x0F), set by the window.
  void set_label_shown(const QString& text) { label_shown_ = text; }
  const QString& label_shown() const { return label_shown_; }

  // Sends a notification to the parent with the chart's child id.
  void notify(int code);
  // Notification 0x0F for label `index` of an axis (0 horizontal, 1
  // vertical) that reads `text`: during it kHit answers (axis, index),
  // kLabelShown the text, and kReadout sets the text shown instead (kept in
  // the record's axis_labels). Answers the text to show.
  QString notify_label(std::int32_t axis, std::int32_t index, const QString& text);
  bool showing_label() const { return showing_label_; }
  // Tells the window the record changed.
  void changed();
  // Replaces the content (all but child id and rectangle) and redraws.
  void replace_content(const ChartRecord& content);
  void set_window(std::unique_ptr<ChartWindow> window) { window_ = std::move(window); }
  // Lets go of the window without destroying it (chart_destroy disposes of it).
  ChartWindow* release_window() { return window_.release(); }
  // The window was destroyed with its host widget: the chart answers from
  // its rectangle from now on (no notification: the parent is going too).
  void window_gone() { (void)window_.release(); }

 private:
  ChartRecord record_;
  ChartParent* parent_;
  std::unique_ptr<ChartWindow> window_;
  std::int32_t event_x_ = 0;
  std::int32_t event_y_ = 0;
  std::int32_t hit_series_ = -1;
  std::int32_t hit_point_ = -1;
  QString label_shown_;
  bool showing_label_ = false;
  QPainter* painter_ = nullptr;
};

// Creates a chart; `reserved`, `zero1`, `zero2` are the -1, 0, 0 the callers
// pass. A window is made when the parent has a host widget and chart views
// are in use. Answers the handle (never 0 here: the record needs nothing).
ChartHandle chart_create(std::uint32_t style, int reserved, ChartParent* parent, std::int32_t left,
                         std::int32_t top, std::int32_t width, std::int32_t height, int zero1, int zero2,
                         int child_id, std::uint32_t window_style = chart_codes::kWindowStyle);
// Destroys the chart: notification 5 to the parent first, then the window
// and the record go. A null handle does nothing. A parent destroys its
// charts so before its host widget goes. A parent may destroy a chart from
// the chart's own notification (a click that rebuilds the plot): its
// window then goes once that event is over.
void chart_destroy(ChartHandle chart);
// Moves the chart's window to a new rectangle of the host.
void chart_move(ChartHandle chart, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height);

// Opens a block: Y or X values with `series` series of `points` points
// (both 0: the values as they are, to change some), constant lines or
// colours with `series` entries (`points` unused). False for an unknown
// block or a negative count.
bool chart_open_data(ChartHandle chart, int block, std::int32_t series, std::int32_t points = 0);
// Closes a block; the chart draws the new data.
bool chart_close_data(ChartHandle chart, int block);
// Sets the Y / X value of (series, point); false outside the block.
bool chart_set_value(ChartHandle chart, std::int32_t series, std::int32_t point, double value);
bool chart_set_x_value(ChartHandle chart, std::int32_t series, std::int32_t point, double value);
// Sets constant line `index`; false outside the block.
bool chart_set_constant(ChartHandle chart, std::int32_t index, double value);
// Sets an axis value (chart_codes::kAxis*); any other code is kept too.
bool chart_set_axis(ChartHandle chart, int code, double value);
// The Y (kValueY) or X (kValueX) value at (series, point); FLT_MAX outside.
double chart_value_at(ChartHandle chart, std::int32_t series, std::int32_t point, int which);

// chart_send: the codes of chart_codes with a number, a text, a double or a
// text buffer as l. Settings are kept in the record; questions answer as
// chart_binding.cpp says per code. A code with no meaning here is kept with
// its arguments and answers 0.
std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, std::int64_t l);
// (Plain int and unsigned literals, 0 among them, are numbers.)
inline std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, int l) {
  return chart_send(chart, code, w, static_cast<std::int64_t>(l));
}
inline std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, unsigned l) {
  return chart_send(chart, code, w, static_cast<std::int64_t>(l));
}
std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, const QString& text);
inline std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, const char* text) {
  return chart_send(chart, code, w, QString::fromUtf8(text));
}
// The drawing context over the chart: a painter on the window's pixels
// (clipped to nothing but the window) while the chart's parent handles the
// painted notification (0x14) and kPixel/kPixelContext has answered 1;
// null otherwise (no window, or outside that notification).
QPainter* chart_drawing_context(ChartHandle chart);

// Overlays: the primitives a plot draws over its chart (ChartPrimitive,
// chart_record.h). Replaces those of `group` (their group set to it, the
// other groups' kept); the window draws them again when they changed, at its
// next paint. A plot sets them from its notifications, as often as it likes.
void chart_set_primitives(ChartHandle chart, std::int32_t group, std::vector<ChartPrimitive> primitives);
// The values at pixel (px, py) of the chart, the inverse of the pixel
// answers: x as the binding places points, y on the value axis (bars
// across: x still the points' axis). With a window the chart's own mapping
// (QChart::mapToValue), else the rectangle's. False for a null chart or
// one without axes.
bool chart_value_of_pixel(ChartHandle chart, double px, double py, double* x, double* y);

// kPixel with kPixelValueY: the y pixel of *value on the value axis.
std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, double* value);
// kLabelShown, kPointLabelRead: the text into *buffer.
std::int64_t chart_send(ChartHandle chart, int code, std::int64_t w, QString* buffer);
