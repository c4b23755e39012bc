// The scatter plot's answers to the mouse: a clicked point's values, a
// matrix cell opened alone and closed again, cases marked by a dragged
// rectangle, hidden and shown again through the corner icon, the sheet's
// row selection following the cases that are not hidden; and what the
// matrix paints over its chart (cell outlines, a histogram in each cell of
// a variable against itself). Everything a chart keeps between its
// notifications is its own (ScatterState), so two scatter windows never
// share a drag or a fitted line.
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/resource_ids.h"
#include "plots/scatter_plots.h"

class DataSheetAccess;

// A rectangle in chart pixels by its corners.
struct PixelCorners {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelCorners&) const = default;
  // The same rectangle with left <= right and top <= bottom.
  PixelCorners normalized() const;
  // True when (x, y) lies inside, the edges excluded.
  bool strictly_contains(std::int32_t x, std::int32_t y) const;
  // True when (x, y) lies inside or on an edge.
  bool contains(std::int32_t x, std::int32_t y) const;
};

// A rectangle in chart pixels, fractional: a matrix cell or a bar.
struct PixelBox {
  double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// A case flag besides 0 (drawn) and kScatterNotSelected (row not selected
// in the grid): c + 1 marks case c, -(c + 1) hides it.
inline constexpr std::int32_t kScatterNotSelected = static_cast<std::int32_t>(0x80000000u);

// The corner icon: 290 while no case is hidden, 291 while some are; its hot
// square is (0, 0)-(32, 32); a click with x < 50 and y < 100 shows the
// hidden cases again.
inline constexpr int kScatterIconShown = res::kIconCasesShown;
inline constexpr int kScatterIconHidden = res::kIconCasesHidden;
inline constexpr std::int32_t kScatterIconSize = 32;

// The drag of a selection rectangle.
enum class ScatterDragState { Moving = 0, Sizing = 2, Idle = 4 };

// What one scatter chart keeps between its notifications.
struct ScatterState : PlotChartState {
  ScatterSeries series;           // the Y and X series, case flags and groups
  std::int32_t selectedCell = 0;  // 0 the whole matrix (or the one pair), else 1 + row * X count + column
  bool pointsHidden = false;
  bool selectionShown = false;
  PixelCorners selectionRect;
  // The drag: its state, the rectangle's corners, the last position.
  ScatterDragState drag = ScatterDragState::Idle;
  std::int32_t startX = 0, startY = 0, endX = 0, endY = 0, lastX = 0, lastY = 0;
  std::int32_t pressX = 0, pressY = 0;
  // The line last fitted on this chart.
  RegressionLine line;
  // Built as a frame of a multiple-frame plot.
  bool inFrame = false;
  // The sheet whose grid follows the cases shown.
  QPointer<CZAVGridDoc> sheet;

  // True when more than one Y or X series is plotted.
  bool is_matrix() const { return series.y.size() > 1 || series.x.size() > 1; }
  // True while the whole matrix is shown (not one cell of it).
  bool whole_matrix_shown() const { return is_matrix() && selectedCell == 0; }
  // The pair shown: the selected cell's, else (0, 0).
  int shown_y() const;
  int shown_x() const;
  // The rectangle from the drag's corners.
  PixelCorners drag_rect() const { return PixelCorners{startX, startY, endX, endY}.normalized(); }
};

// A matrix cell: Y series `row`, X series `column` (0-based list positions).
struct ScatterCell {
  int row = 0, column = 0;
};
// The cell of the matrix of `y_count` Y by `x_count` X series under pixel
// (x, y) of the inner plot area `area` (the first X series the rightmost
// column, the first Y series the bottom row). False outside the area, or
// when a cell is narrower or lower than one pixel.
bool scatter_matrix_cell(const ChartRect& area, int x_count, int y_count, std::int32_t x, std::int32_t y,
                         ScatterCell* cell);
// The pixels of cell (row, column) in the inner plot area.
PixelBox scatter_cell_box(const ChartRect& area, int x_count, int y_count, const ScatterCell& cell);

// The read-out of a clicked point: "%8s: %12.2f\n%8s: %12.2f" with the X
// name and value, then the Y name and value.
QString scatter_point_readout(const std::string& x_name, double x, const std::string& y_name, double y);

// A matrix axis label's new text: the label is read as a number n; even n
// gives an empty label, odd n the name of X series x_count - n div 2 - 1
// on the horizontal axis (`vertical` false), of Y series n div 2 on the
// vertical one; a name outside the lists, or a label no number, is empty.
QString scatter_matrix_axis_label(const QString& label, bool vertical, const std::vector<PlotSeries>& y,
                                  const std::vector<PlotSeries>& x);

// Marks the cases of `flags` (one per case, `cases` of them) that have a
// point inside `rect` (edges excluded) in any of `series_count` point
// series: an entry 0 becomes c + 1; a marked entry whose case has no point
// inside becomes 0 again; hidden and unselected entries stay. `pixel_of`
// gives the pixel of (series, case), false when none is drawn. True when
// some entry became marked.
using ScatterPixelOf = std::function<bool(int series, int c, std::int32_t* x, std::int32_t* y)>;
bool mark_cases_in_rectangle(std::vector<std::int32_t>& flags, int cases, int series_count,
                             const PixelCorners& rect, const ScatterPixelOf& pixel_of);
// Hides the marked cases (entry c + 1 becomes -(c + 1)): true when any was.
bool hide_marked_cases(std::vector<std::int32_t>& flags);
// Shows the hidden cases again (entries below 0 but the unselected ones
// become 0): true when any was hidden.
bool show_hidden_cases(std::vector<std::int32_t>& flags);
// The grid rows (1-based) of the cases neither hidden nor unselected.
std::vector<int> shown_case_rows(const std::vector<std::int32_t>& flags, int cases);
// Makes those rows the sheet's row selection (in its grid; nothing without
// one).
void select_case_rows(DataSheetAccess& sheet, const std::vector<std::int32_t>& flags, int cases);

// One bar of a diagonal cell's histogram, in chart pixels.
struct DiagonalBar {
  PixelBox box;
  std::int32_t count = 0;
};
// The histogram in a matrix cell of `x` against itself: its values scaled
// into the cell's two value units, 2 (v - start + 0.4) / (end - start +
// 0.8) of the series' axis, without the missing, hidden and unselected
// cases; 8 log10(cases) + 2 bins (laid out and counted as the histogram
// plot does); each bin a bar from the cell's bottom up to 0.8 of the
// cell's height times its share over the largest share, cut at the cell's
// right edge. None when no value is left.
std::vector<DiagonalBar> diagonal_histogram_bars(const PlotSeries& x, const std::vector<std::int32_t>& flags,
                                                 int cases, const PixelBox& cell);

// The scatter chart's answer to its notification `code`: a click (0), the
// button pressed (0x16), dragged (0x1A) and released (0x17), a matrix axis
// label about to be shown (0x0F). Others are not its.
void scatter_notification(PlotChart& chart, int code);

// A red disc on the point of marked case `c` in series `series`, centred
// on pixel (x, y).
struct ScatterDisc {
  int series = 0, c = 0;
  std::int32_t x = 0, y = 0;
};
// What is painted over a scatter chart: the corner icon, the selection
// rectangle while it is shown, the discs of the marked cases; while the
// whole matrix is shown, every cell's outline and the yellow bars (red
// outlines) of the cells of a variable against itself.
struct ScatterOverlay {
  int icon = kScatterIconShown;
  bool rectangleShown = false;
  PixelCorners rectangle;
  std::vector<ScatterDisc> discs;
  std::vector<PixelBox> outlines;
  std::vector<PixelBox> bars;
};
ScatterOverlay scatter_overlay(const PlotChart& chart);
