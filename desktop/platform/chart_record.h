// The chart record: everything the calls of the chart binding have set on one
// chart (chart_binding.h), kept so that the chart can be drawn, saved as a
// chart file (chart_file.h) and read by tests without a window.
//
// Data are addressed by (series, point), both 32-bit; a block's values are
// stored series by series (value of (s, p) at s * points + p). A value never
// set is FLT_MAX, the "no point" value; an X value never set places point p
// at p + 1.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

struct ChartRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const ChartRect&) const = default;
};

// One data block of values: Y values (block 1) or X values (block 6).
struct ChartValueBlock {
  std::int32_t series = 0;
  std::int32_t points = 0;
  bool open = false;
  std::vector<double> values;  // series * points, series by series

  bool contains(std::int64_t s, std::int64_t p) const { return s >= 0 && p >= 0 && s < series && p < points; }
  double at(std::int32_t s, std::int32_t p) const;
  // Resizes to series x points; values at addresses that stay are kept, new
  // ones are FLT_MAX.
  void resize(std::int32_t new_series, std::int32_t new_points);
  bool operator==(const ChartValueBlock&) const = default;
};

// A list block of single entries: constant lines (block 2), colours (block 3).
template <typename T>
struct ChartListBlock {
  bool open = false;
  std::vector<T> entries;
  bool operator==(const ChartListBlock&) const = default;
};

// A shape a plot draws over its chart (a curve piece, an error bar, a cell
// outline, a marked case, the brushing icon), kept with the chart so that it
// is drawn at every paint and saved with it. Lines, rectangles and discs
// stand in the chart's values: x as the binding places points (point p at
// p + 1 without X values), y on the value axis (bars across: x still the
// points' axis). The icon and the dragged rectangle are pixels of the chart
// window (the icon at its corner, the rectangle as the mouse drew it).
struct ChartPrimitive {
  enum Kind : std::int32_t {
    kLine = 0,           // (x0, y0) to (x1, y1)
    kRectangle = 1,      // corners (x0, y0), (x1, y1); filled when fill is set
    kDisc = 2,           // centre (x0, y0), radius `size` pixels, filled
    kIcon = 3,           // resource `size` with its top-left corner at pixel (x0, y0)
    kDragRectangle = 4,  // corners at pixels (x0, y0), (x1, y1), dotted
  };
  static constexpr std::uint32_t kNoFill = 0xFF000000u;

  std::int32_t kind = kLine;
  std::int32_t group = 0;  // who drew it: chart_set_primitives replaces a group
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  std::uint32_t colour = 0;      // RGB of the pen (a disc's fill too)
  std::uint32_t fill = kNoFill;  // RGB of a rectangle's inside
  std::int32_t size = 0;         // a disc's radius, an icon's resource
  bool operator==(const ChartPrimitive&) const = default;
};

struct ChartRecord {
  // Placement: the window the chart lives in, not its content.
  std::uint32_t style = 0;  // low byte the chart type, other bits options
  std::int32_t child_id = 0;
  ChartRect rect;

  ChartValueBlock y;                      // block 1
  ChartValueBlock x;                      // block 6
  ChartListBlock<double> constants;       // block 2, one per constant line
  ChartListBlock<std::uint32_t> colours;  // block 3, colour entries (RGB)

  std::map<std::int32_t, QString> titles;            // 0x21: 0 left, 1 right, 2 top, 3 bottom
  std::map<std::int32_t, std::int64_t> title_fonts;  // 0x1d: w -> font code
  std::map<std::int32_t, QString> legends;           // 0x26: series -> text
  std::map<std::int32_t, QString> point_labels;      // 0x25: point -> text
  std::map<std::int32_t, QString> x_tick_labels;     // 0x27: point -> text
  QString readout;                                   // 0x23
  // 0x23 while an axis label is shown (0x0F): (axis 0 horizontal, 1
  // vertical; the label's own text) -> the text shown instead.
  std::map<std::pair<std::int32_t, QString>, QString> axis_labels;
  std::vector<ChartPrimitive> primitives;         // in the order they were added, by group
  std::map<std::int32_t, double> axis;            // chart_set_axis: code -> value
  std::map<std::int64_t, std::int32_t> decimals;  // 4 (decimals, axis): axis -> decimals
  std::map<std::int32_t, std::int64_t> flags;     // 1 (w, flags): w -> flags
  std::map<std::int32_t, std::int32_t> margins;   // 3 (side, pixels) set: side -> pixels
  std::map<std::int32_t, std::uint32_t> palette;  // 0xa (entry, RGB)
  std::int32_t slot_width = -1;                   // 0x16 (width, 0); -1 never set
  bool mouse_tracking = false;                    // 0x6b (0, 1 / 0)
  // Every other code: (code, w) -> l, the last call's value (number or text).
  std::map<std::pair<std::int32_t, std::int64_t>, std::int64_t> settings;
  std::map<std::pair<std::int32_t, std::int64_t>, QString> text_settings;

  bool operator==(const ChartRecord&) const = default;
  // Equal in everything but child id and rectangle, which belong to the
  // window: an imported chart keeps its own window's.
  bool content_equal(const ChartRecord& other) const;

  // The chart type (style's low byte).
  int chart_type() const { return static_cast<int>(style & 0xFFu); }
  // Y value of (s, p), FLT_MAX when outside the block.
  double y_value(std::int32_t s, std::int32_t p) const { return y.at(s, p); }
  // X position of (s, p): its X value, or p + 1 when none was set.
  double x_position(std::int32_t s, std::int32_t p) const;
  // The title of side w, empty when none.
  QString title(std::int32_t w) const;
  // The primitives of one group, in order.
  std::vector<ChartPrimitive> primitives_of(std::int32_t group) const;
};

// True when v draws no point (FLT_MAX or beyond, or not a number).
bool is_no_point(double v);
