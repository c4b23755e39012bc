// The scatter plot's chart records, built without a window, and its data
// routines over a sheet access with a row selection. Lines by hand (least
// squares over the used cases; R lm as quoted beside them).
#include "plots/scatter_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "plots/scatter_readout.h"
#include "statistics/library/data_sheet_access.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

class ScatterPlots : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  PlotChart& chart() { return charts_.back(); }
  ChartHandle handle() { return charts_.back().chartHandle; }
  // The pixel of (series, case) as the chart answers it.
  std::pair<std::int32_t, std::int32_t> pixel(int series, int c) {
    const std::int64_t at =
        chart_send(handle(), chart_codes::kPixel, chart_codes::kPixelPoint, chart_pack(series, c));
    return {chart_low(at), chart_high(at)};
  }
  // A mouse event at (x, y) with hit (series, point) (-1: none).
  void event(int code, std::int32_t x, std::int32_t y, std::int32_t hs = -1, std::int32_t hp = -1) {
    handle()->set_event(x, y, hs, hp);
    scatter_notification(chart(), code);
  }
  void drag(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    event(chart_codes::kNotifyButtonDown, x0, y0);
    event(chart_codes::kNotifyDrag, (x0 + x1) / 2, (y0 + y1) / 2);
    event(chart_codes::kNotifyDrag, x1, y1);
    event(chart_codes::kNotifyButtonUp, x1, y1);
  }
  void click(std::int32_t x, std::int32_t y, std::int32_t hs = -1, std::int32_t hp = -1) {
    event(chart_codes::kNotifyButtonDown, x, y, hs, hp);
    event(chart_codes::kNotifyButtonUp, x, y, hs, hp);
    event(chart_codes::kNotifyClick, x, y, hs, hp);
  }
  const ScatterState& state() { return *chart().state_as<ScatterState>(); }

  const ChartRecord* build(CZAVGridDoc& sheet, QStringList y, QStringList x, QString grouping = QString()) {
    request_.kind = 9;
    request_.variableNames = std::move(y);
    request_.xVariableNames = std::move(x);
    request_.groupingName = std::move(grouping);
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 9;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    const bool made = plot_kind_row(9)->build(c, a);
    EXPECT_EQ(made, c.chartHandle != nullptr);
    return made ? &c.chartHandle->record() : nullptr;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST_F(ScatterPlots, OnePairWithItsLine) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3}), numeric("V2", {2, 4, 6})});
  const ChartRecord* r = build(doc, {"V2"}, {"V1"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x90400C08u);
  EXPECT_EQ(r->child_id, 57419);
  ASSERT_EQ(r->y.series, 2);
  ASSERT_EQ(r->y.points, 3);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(r->y_value(0, c), 2.0 * (c + 1));
    EXPECT_EQ(r->x.at(0, c), c + 1.0);
  }
  EXPECT_EQ(r->title(1), "y=0.00 + 2.00x -- r**2=1.000");
  EXPECT_EQ(r->title_fonts.at(1), 9);
  EXPECT_EQ(r->title(2), "Scatter Plot");
  EXPECT_EQ(r->title(0), "V2");
  EXPECT_EQ(r->title(3), "V1");
  // The line y = 2x from the X axis' start to its end; two points only.
  const double x0 = r->axis.at(6), x1 = r->axis.at(7);
  EXPECT_LT(x0, x1);
  EXPECT_EQ(r->x.at(1, 0), x0);
  EXPECT_EQ(r->x.at(1, 1), x1);
  EXPECT_DOUBLE_EQ(r->y_value(1, 0), 2 * x0);
  EXPECT_DOUBLE_EQ(r->y_value(1, 1), 2 * x1);
  EXPECT_TRUE(is_no_point(r->y_value(1, 2)));
  EXPECT_EQ(r->settings.at({0x55, 0}), 0x4008);
  EXPECT_EQ(r->settings.at({0x55, 1}), 0x800008);
  EXPECT_TRUE(r->legends.empty());
}

TEST_F(ScatterPlots, ConstantXGivesAFlatLineAtTheMean) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {2, 2, 2}), numeric("Y", {1, 2, 6})});
  const ChartRecord* r = build(doc, {"Y"}, {"X"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->title(1), "y=3.00 + 0.00x -- r**2=0.000");
  EXPECT_DOUBLE_EQ(r->y_value(1, 0), 3.0);
  EXPECT_DOUBLE_EQ(r->y_value(1, 1), 3.0);
}

TEST_F(ScatterPlots, SelectedRowsAloneAreDrawnAndFitted) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5}), numeric("Y", {2, 4, 6, 8, 11})});
  DocumentSheetAccess rows(doc, {2, 5});
  ScatterSeries s;
  ASSERT_EQ(prepare_scatter_series(s, rows, {"Y"}, {"X"}, QString(), 5), 1);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(scatter_case_drawn(s, 0, 0, c), c == 1 || c == 4) << c;
  // (2, 4) and (5, 11): slope 7/3, intercept 4 - 14/3 (R lm(c(4, 11) ~ c(2, 5))).
  const RegressionLine line =
      fit_regression_line(s.y[0].values.data(), s.x[0].values.data(), s.caseFlags.data(), 5);
  EXPECT_NEAR(line.slope, 7.0 / 3.0, 1e-12);
  EXPECT_NEAR(line.intercept, -2.0 / 3.0, 1e-12);
  EXPECT_EQ(regression_line_text(line), "y=-0.67 + 2.33x -- r**2=1.000");
  // The scale comes from the selected cases: 2 .. 5 and 4 .. 11.
  EXPECT_EQ(s.x[0].minimum, 2.0);
  EXPECT_EQ(s.x[0].maximum, 5.0);
  EXPECT_EQ(s.y[0].minimum, 4.0);
  EXPECT_EQ(s.y[0].maximum, 11.0);
  // All rows: r squared of 1..5 on 2, 4, 6, 8, 11: Sxy 22, Sxx 10, Syy 48.8.
  DocumentSheetAccess all(doc);
  ASSERT_EQ(prepare_scatter_series(s, all, {"Y"}, {"X"}, QString(), 5), 1);
  const RegressionLine every =
      fit_regression_line(s.y[0].values.data(), s.x[0].values.data(), s.caseFlags.data(), 5);
  EXPECT_NEAR(every.slope, 2.2, 1e-12);
  EXPECT_NEAR(every.intercept, 6.2 - 2.2 * 3, 1e-12);
  EXPECT_DOUBLE_EQ(every.rSquared, 22.0 * 22.0 / (10.0 * 48.8));
}

TEST_F(ScatterPlots, GroupsGetASeriesEach) {
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("X", {1, 2, 3, 4}), numeric("Y", {1, 2, 3, 100}), numeric("G", {1, 1, 2, kEmpty})});
  const ChartRecord* r = build(doc, {"Y"}, {"X"}, "G");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.series, 3);  // two groups and the line
  EXPECT_EQ(r->y_value(0, 0), 1.0);
  EXPECT_EQ(r->y_value(0, 1), 2.0);
  EXPECT_TRUE(is_no_point(r->y_value(0, 2)));
  EXPECT_TRUE(is_no_point(r->y_value(1, 0)));
  EXPECT_EQ(r->y_value(1, 2), 3.0);
  // Case 4 has no group: in no series, out of the fit (y = x over 1 .. 3).
  EXPECT_TRUE(is_no_point(r->y_value(0, 3)));
  EXPECT_TRUE(is_no_point(r->y_value(1, 3)));
  EXPECT_EQ(r->title(1), "y=0.00 + 1.00x -- r**2=1.000");
  EXPECT_EQ(r->legends.at(0), "1");
  EXPECT_EQ(r->legends.at(1), "2");
  EXPECT_EQ(r->flags.at(0), 0x40000000);
  EXPECT_EQ(r->settings.at({0x68, 0}), 1);
  EXPECT_EQ(r->settings.at({0x68, 1}), 2);
}

TEST_F(ScatterPlots, SixteenGroupsAreRefused) {
  std::vector<double> x, g15, g16;
  for (int c = 0; c < 16; ++c) {
    x.push_back(c);
    g16.push_back(c + 1);
    g15.push_back(c % 15 + 1);
  }
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", x), numeric("G15", g15), numeric("G16", g16)});
  const ChartRecord* r = nullptr;
  EXPECT_EQ(messages_of([&] { r = build(doc, {"X"}, {"X"}, "G16"); }),
            "MSG 11404: there are too many categories in one variable.The maximum is 15!\n");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(messages_of([&] { r = build(doc, {"X"}, {"X"}, "G15"); }), "");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->y.series, 16);
}

TEST_F(ScatterPlots, MatrixCellsLieInTheirBands) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("A", {1, 2, 3, 4}), numeric("B", {4, 1, 3, 2}),
                                          numeric("C", {5, 7, 6, 9}), numeric("D", {0, 1, 0, 1})});
  const ChartRecord* r = build(doc, {"A", "B"}, {"C", "D", "A"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x90404C08u);
  EXPECT_EQ(r->child_id, 57419);
  ASSERT_EQ(r->y.series, 6);
  ASSERT_EQ(r->y.points, 4);
  // Axes over the bands: 0 .. 4 up, 0 .. 6 across, a label a unit.
  EXPECT_EQ(r->axis.at(0), 0.0);
  EXPECT_EQ(r->axis.at(1), 4.0);
  EXPECT_EQ(r->axis.at(2), 1.0);
  EXPECT_EQ(r->axis.at(6), 0.0);
  EXPECT_EQ(r->axis.at(7), 6.0);
  EXPECT_EQ(r->axis.at(8), 1.0);
  EXPECT_EQ(r->margins.at(0), 0x50);
  EXPECT_TRUE(r->title(2).isEmpty());
  // Cell i * 3 + j: Y i in 2i .. 2i + 2, X j in 2 (2 - j) .. 2 (3 - j); the
  // first pair bottom right.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      const int cell = i * 3 + j;
      for (int c = 0; c < 4; ++c) {
        if (i == 0 && j == 2) {  // A against A: no points
          EXPECT_TRUE(is_no_point(r->y_value(cell, c)));
          continue;
        }
        EXPECT_GT(r->y_value(cell, c), 2.0 * i) << cell;
        EXPECT_LT(r->y_value(cell, c), 2.0 * i + 2) << cell;
        EXPECT_GT(r->x.at(cell, c), 2.0 * (2 - j)) << cell;
        EXPECT_LT(r->x.at(cell, c), 2.0 * (3 - j)) << cell;
      }
    }
  // Order within a cell follows the values: in cell (B, C) case 1 (B 4) is
  // highest, case 2 (B 1) lowest; case 4 (C 9) rightmost.
  EXPECT_GT(r->y_value(3, 0), r->y_value(3, 2));
  EXPECT_LT(r->y_value(3, 1), r->y_value(3, 3));
  EXPECT_GT(r->x.at(3, 3), r->x.at(3, 1));
}

TEST_F(ScatterPlots, NothingToDrawShowsAMessage) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {1, kEmpty}), numeric("Y", {kEmpty, 2})});
  const char* none = "MSG -: There are no valid values to plot.\n";
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"Y"}, {"X"}), nullptr); }), none);
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"Nope"}, {"X"}), nullptr); }), none);
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"Y"}, {}), nullptr); }), none);
}

// Cells of the matrix by pixel: the first X series the rightmost column,
// the first Y series the bottom row; nothing outside the inner plot area
// or when cells are under a pixel.
TEST(ScatterMatrixCells, ByPixelInTheInnerPlotArea) {
  const ChartRect area{80, 40, 300, 200};  // 3 X by 2 Y: cells 100 x 100
  struct Case {
    std::int32_t x, y;
    bool found;
    int row, column;
  } cases[] = {
      {80, 40, true, 1, 2},    {179, 139, true, 1, 2}, {180, 140, true, 0, 1},
      {379, 239, true, 0, 0},  {280, 239, true, 0, 0}, {79, 100, false, 0, 0},
      {380, 100, false, 0, 0}, {200, 39, false, 0, 0}, {200, 240, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    ScatterCell cell{-1, -1};
    ASSERT_EQ(scatter_matrix_cell(area, 3, 2, k.x, k.y, &cell), k.found);
    if (!k.found) continue;
    EXPECT_EQ(cell.row, k.row);
    EXPECT_EQ(cell.column, k.column);
    const PixelBox b = scatter_cell_box(area, 3, 2, cell);
    EXPECT_LE(b.left, k.x);
    EXPECT_LT(k.x, b.right);
    EXPECT_LE(b.top, k.y);
    EXPECT_LT(k.y, b.bottom);
  }
  // 12 by 12 cells in 11 pixels: none; no variables: none.
  ScatterCell cell;
  EXPECT_FALSE(scatter_matrix_cell(ChartRect{0, 0, 11, 11}, 12, 12, 5, 5, &cell));
  EXPECT_FALSE(scatter_matrix_cell(ChartRect{0, 0, 0, 0}, 1, 1, 0, 0, &cell));
  EXPECT_FALSE(scatter_matrix_cell(area, 0, 2, 100, 100, &cell));
}

TEST(ScatterReadoutTexts, PointAndMatrixLabels) {
  EXPECT_EQ(scatter_point_readout("V1", 2, "V2", 4), "      V1:         2.00\n      V2:         4.00");
  EXPECT_EQ(scatter_point_readout("LONGNAME", -1234.567, "Y", 0.005),
            "LONGNAME:     -1234.57\n       Y:         0.01");
  // Y A, B; X C, D, E: label 1 the first of each band from the bottom and
  // from the left (E is leftmost), even labels empty.
  std::vector<PlotSeries> y(2), x(3);
  y[0].name = "A";
  y[1].name = "B";
  x[0].name = "C";
  x[1].name = "D";
  x[2].name = "E";
  struct Case {
    const char* label;
    bool vertical;
    const char* text;
  } cases[] = {{"1", true, "A"}, {"3", true, "B"},  {"5", true, ""},   {"2", true, ""},
               {"0", false, ""}, {"1", false, "E"}, {"3", false, "D"}, {"5", false, "C"},
               {"7", false, ""}, {"x", false, ""},  {"1.5", true, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.label << (k.vertical ? " vertical" : " horizontal"));
    EXPECT_EQ(scatter_matrix_axis_label(k.label, k.vertical, y, x), QString::fromLatin1(k.text));
  }
}

// Marking, hiding and showing the flags of five cases, one unselected.
TEST(ScatterCaseFlags, MarkHideShowAndTheRowsThatFollow) {
  std::vector<std::int32_t> flags{0, 0, kScatterNotSelected, 0, 0};
  // Case c's point at (10 c, 10 c); the rectangle (5, 5)-(35, 35) holds
  // cases 1-3 (case 2 unselected stays so).
  const ScatterPixelOf at = [](int, int c, std::int32_t* x, std::int32_t* y) {
    *x = *y = 10 * c;
    return true;
  };
  EXPECT_TRUE(mark_cases_in_rectangle(flags, 5, 1, PixelCorners{35, 35, 5, 5}, at));
  EXPECT_EQ(flags, (std::vector<std::int32_t>{0, 2, kScatterNotSelected, 4, 0}));
  // Edges are outside: (10, 10)-(40, 40) keeps case 3 only; case 1 unmarked.
  EXPECT_FALSE(mark_cases_in_rectangle(flags, 5, 1, PixelCorners{10, 10, 40, 40}, at));
  EXPECT_EQ(flags, (std::vector<std::int32_t>{0, 0, kScatterNotSelected, 4, 0}));
  EXPECT_TRUE(hide_marked_cases(flags));
  EXPECT_EQ(flags, (std::vector<std::int32_t>{0, 0, kScatterNotSelected, -4, 0}));
  EXPECT_FALSE(hide_marked_cases(flags));
  EXPECT_EQ(shown_case_rows(flags, 5), (std::vector<int>{1, 2, 5}));
  EXPECT_TRUE(show_hidden_cases(flags));
  EXPECT_EQ(flags, (std::vector<std::int32_t>{0, 0, kScatterNotSelected, 0, 0}));
  EXPECT_FALSE(show_hidden_cases(flags));
  // A point drawn in no series is in no rectangle.
  const ScatterPixelOf none = [](int, int, std::int32_t*, std::int32_t*) { return false; };
  EXPECT_FALSE(mark_cases_in_rectangle(flags, 5, 3, PixelCorners{0, 0, 100, 100}, none));
}

// The diagonal cell's histogram: every value in a bar of its own pixels,
// the counts those of the values shown, the tallest bar 0.8 of the cell.
TEST(ScatterDiagonalHistogram, BarsHoldTheShownValues) {
  PlotSeries x;
  // Axis 0.4 .. 1.6: a value's scaled position 2 (v - 0.4 + 0.4) / 2 = v.
  x.axisStart = 0.4;
  x.axisEnd = 1.6;
  x.values = {0.5, 0.55, 0.9, 1.5, 1.2, kPlotMissingMarker, 1.25};
  std::vector<std::int32_t> flags{0, 0, 3, 0, -5, 0, kScatterNotSelected};
  const PixelBox cell{100, 50, 300, 150};  // 200 wide: a unit is 100 pixels
  const std::vector<DiagonalBar> bars = diagonal_histogram_bars(x, flags, 7, cell);
  ASSERT_FALSE(bars.empty());
  int total = 0;
  double tallest = 0;
  for (const DiagonalBar& b : bars) {
    total += b.count;
    tallest = std::max(tallest, b.box.bottom - b.box.top);
    EXPECT_EQ(b.box.bottom, 150);
    EXPECT_GE(b.box.left, 100);
    EXPECT_LE(b.box.right, 300);
    if (b.count == 0) {
      EXPECT_EQ(b.box.top, 150);
    }
  }
  // Shown: 0.5, 0.55, 0.9 (marked), 1.5; hidden, missing, unselected not.
  EXPECT_EQ(total, 4);
  EXPECT_NEAR(tallest, 0.8 * 100, 1e-9);
  // Value v sits at pixel 100 + (v + 0.04) * 100, in a bar that counts it.
  for (double v : {0.5, 0.55, 0.9, 1.5}) {
    SCOPED_TRACE(v);
    const double px = 100 + (v + 0.04) * 100;
    int holding = 0;
    for (const DiagonalBar& b : bars)
      if (b.box.left <= px && px <= b.box.right && b.count > 0) ++holding;
    EXPECT_GE(holding, 1);
  }
  // Two shown values share a bar only when they are close: 0.5 and 0.55.
  // No value shown: no bars.
  std::vector<std::int32_t> hidden(7, -1);
  EXPECT_TRUE(diagonal_histogram_bars(x, hidden, 7, cell).empty());
}

TEST_F(ScatterPlots, SelectCaseRowsSelectsTheShownCases) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5})});
  DocumentSheetAccess access(doc, {2, 3});
  select_case_rows(access, {0, -2, 0, -4, 0}, 5);
  EXPECT_EQ(access.selected_rows(), (std::vector<int>{1, 3, 5}));
  std::vector<std::int32_t> used(5);
  EXPECT_EQ(get_case_selection(access, used.data()), 3);
  select_case_rows(access, {0, 0, 0, 0, 0}, 5);
  EXPECT_EQ(access.selected_rows(), (std::vector<int>{1, 2, 3, 4, 5}));
}

// A click on a point shows its values under the pair's names.
TEST_F(ScatterPlots, ClickOnAPointShowsItsValues) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3}), numeric("V2", {2, 4, 6})});
  ASSERT_NE(build(doc, {"V2"}, {"V1"}), nullptr);
  const auto [x, y] = pixel(0, 1);
  click(x, y, 0, 1);
  EXPECT_EQ(handle()->record().readout, "      V1:         2.00\n      V2:         4.00");
  // Off every point and off the corner: nothing changes.
  chart_send(handle(), chart_codes::kReadout, 0, "");
  click(400, 200);
  EXPECT_EQ(handle()->record().readout, "");
  EXPECT_EQ(state().selectedCell, 0);
}

// Brushing X = 1..5, Y = 1, 5, 1, 5, 1: a rectangle around cases 2 and 4
// marks them; moved onto the icon it hides them, the line is refitted on
// cases 1, 3, 5 (Y constant: y = 1, r squared 0); a click in the corner
// shows them again (mean 13/5, Sxy = 0: y = 2.6 + 0x).
TEST_F(ScatterPlots, BrushingMarksHidesAndShowsCases) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5}), numeric("Y", {1, 5, 1, 5, 1})});
  ASSERT_NE(build(doc, {"Y"}, {"X"}), nullptr);
  const auto p2 = pixel(0, 1), p4 = pixel(0, 3), p3 = pixel(0, 2);
  ASSERT_LT(p2.second, p3.second);  // the 5s above the 1s
  const std::int32_t top = p2.second - 8, bottom = p2.second + 8;
  const std::int32_t left = p2.first - 8, right = p4.first + 8;
  // A release within 5 pixels of the press marks nothing.
  drag(left, top, left + 4, top + 4);
  EXPECT_EQ(state().series.caseFlags, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(state().selectionShown);
  drag(left, top, right, bottom);
  EXPECT_EQ(state().series.caseFlags, (std::vector<std::int32_t>{0, 2, 0, 4, 0, 0}));
  EXPECT_TRUE(state().selectionShown);
  {
    const ScatterOverlay o = scatter_overlay(chart());
    EXPECT_EQ(o.icon, 290);
    ASSERT_EQ(o.discs.size(), 2u);
    EXPECT_EQ(o.discs[0].c, 1);
    EXPECT_EQ(o.discs[0].x, p2.first);
    EXPECT_EQ(o.discs[0].y, p2.second);
    EXPECT_EQ(o.discs[1].c, 3);
    EXPECT_TRUE(o.outlines.empty());
  }
  // Moved by its inside onto the icon square.
  event(chart_codes::kNotifyButtonDown, left + 2, top + 2);
  EXPECT_EQ(state().drag, ScatterDragState::Moving);
  event(chart_codes::kNotifyDrag, (left + 12) / 2, (top + 12) / 2);
  event(chart_codes::kNotifyDrag, 12, 12);
  event(chart_codes::kNotifyButtonUp, 12, 12);
  const ChartRecord& r = handle()->record();
  EXPECT_TRUE(is_no_point(r.y_value(0, 1)));
  EXPECT_TRUE(is_no_point(r.y_value(0, 3)));
  EXPECT_EQ(r.y_value(0, 2), 1.0);
  EXPECT_TRUE(state().pointsHidden);
  EXPECT_EQ(scatter_overlay(chart()).icon, 291);
  EXPECT_TRUE(scatter_overlay(chart()).discs.empty());
  EXPECT_EQ(r.title(1), "y=1.00 + 0.00x -- r**2=0.000");
  EXPECT_DOUBLE_EQ(state().line.intercept, 1.0);
  // A click at (20, 20): every case back, the line of all five.
  click(20, 20);
  EXPECT_FALSE(state().pointsHidden);
  EXPECT_EQ(scatter_overlay(chart()).icon, 290);
  for (int c = 0; c < 5; ++c) EXPECT_FALSE(is_no_point(r.y_value(0, c))) << c;
  EXPECT_EQ(r.title(1), "y=2.60 + 0.00x -- r**2=0.000");
  EXPECT_NEAR(state().line.intercept, 2.6, 1e-12);
  EXPECT_EQ(state().series.caseFlags, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0}));
}

// The icon taken from its corner into the plot area shows the hidden
// cases again, as the corner click does.
TEST_F(ScatterPlots, TheIconDraggedIntoThePlotShowsHiddenCases) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5}), numeric("Y", {1, 5, 1, 5, 1})});
  ASSERT_NE(build(doc, {"Y"}, {"X"}), nullptr);
  const auto p2 = pixel(0, 1);
  drag(p2.first - 6, p2.second - 6, p2.first + 6, p2.second + 6);
  drag(p2.first - 3, p2.second - 3, 10, 10);
  ASSERT_TRUE(state().pointsHidden);
  ASSERT_TRUE(is_no_point(handle()->record().y_value(0, 1)));
  // Pressed on the icon, released far inside the plot area.
  const ChartRect area = get_plot_area(handle());
  drag(8, 8, area.left + area.width / 2, area.top + area.height / 2);
  EXPECT_FALSE(state().pointsHidden);
  EXPECT_FALSE(state().selectionShown);
  EXPECT_EQ(handle()->record().y_value(0, 1), 5.0);
  // All five again: mean 13/5, Sxy 0.
  EXPECT_EQ(handle()->record().title(1), "y=2.60 + 0.00x -- r**2=0.000");
}

// The matrix of Y V1, V2 by X V1, V3: a click in cell (V2, V3) (top left)
// shows V2 on V3 alone with its line, a click off a point goes back; the
// cell of V1 against V1 (bottom right) is a histogram; a rectangle in an
// opened cell marks nothing.
TEST_F(ScatterPlots, MatrixCellsOpenAndCloseInTheSameChart) {
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("V1", {1, 2, 3, 4}), numeric("V2", {2, 1, 4, 3}), numeric("V3", {1, 3, 2, 5})});
  ASSERT_NE(build(doc, {"V1", "V2"}, {"V1", "V3"}), nullptr);
  ChartHandle c = handle();
  const ChartRect area = get_plot_area(c);
  const ScatterOverlay o = scatter_overlay(chart());
  EXPECT_EQ(o.outlines.size(), 4u);
  EXPECT_FALSE(o.bars.empty());
  for (const PixelBox& b : o.bars) {  // in the bottom-right cell
    EXPECT_GE(b.left, area.left + area.width / 2.0 - 1e-9);
    EXPECT_GE(b.top, area.top + area.height / 2.0 - 1e-9);
  }
  // Each cell's points lie in its box (cell 1 * 2 + 1 is V2 on V3).
  for (int cell = 1; cell < 4; ++cell)
    for (int k = 0; k < 4; ++k) {
      const auto [px, py] = pixel(cell, k);
      const PixelBox b = scatter_cell_box(area, 2, 2, ScatterCell{cell / 2, cell % 2});
      EXPECT_TRUE(b.left < px && px < b.right && b.top < py && py < b.bottom) << cell << " " << k;
    }
  EXPECT_EQ(messages_of([&] { click(area.left + area.width - 5, area.top + area.height - 5); }),
            "MSG 11403: Cannot zoom on a histogram!\n");
  EXPECT_EQ(state().selectedCell, 0);
  click(area.left + area.width / 4, area.top + area.height / 4);
  EXPECT_EQ(handle(), c);  // the same chart
  EXPECT_EQ(state().selectedCell, 1 * 2 + 1 + 1);
  const ChartRecord& r = c->record();
  EXPECT_EQ(r.style, 0x90400C08u);
  ASSERT_EQ(r.y.series, 2);
  EXPECT_EQ(r.title(0), "V2");
  EXPECT_EQ(r.title(3), "V3");
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r.x.at(0, k), std::vector<double>({1, 3, 2, 5})[k]);
  EXPECT_TRUE(scatter_overlay(chart()).outlines.empty());
  // A point's read-out names the cell's pair.
  const auto [px, py] = pixel(0, 3);
  click(px, py, 0, 3);
  EXPECT_EQ(r.readout, "      V3:         5.00\n      V2:         3.00");
  // A rectangle around every point marks nothing here.
  drag(area.left + 1, area.top + 1, area.left + area.width - 1, area.top + area.height - 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(state().series.caseFlags[k], 0);
  click(area.left + area.width - 3, area.top + area.height / 2);
  EXPECT_EQ(state().selectedCell, 0);
  EXPECT_EQ(r.style, 0x90404C08u);
  EXPECT_EQ(r.y.series, 4);
  EXPECT_TRUE(r.title(0).isEmpty());
}

// A matrix of 12 by 12 in 120 x 120 pixels (cells under two pixels):
// clicks over and beside it open a cell, refuse a diagonal one or do
// nothing, and a click off the opened cell's points goes back.
TEST_F(ScatterPlots, ClicksOnASmallMatrix) {
  std::vector<zav_fixture::Variable> vars;
  QStringList names;
  for (int k = 0; k < 12; ++k) {
    const std::string name = "V" + std::to_string(k + 1);
    vars.push_back(numeric(name, {1.0 * k, 2.0, 3.0 + k}));
    names << QString::fromStdString(name);
  }
  CZAVGridDoc& doc = open_sheet("t.zvd", vars);
  request_.kind = 9;
  request_.variableNames = names;
  request_.xVariableNames = names;
  charts_.emplace_back();
  PlotBuildArgs a{&parent_, 0, 0, 120, 120, false, &doc, &request_};
  ASSERT_TRUE(build_scatter_plot(chart(), a));
  int opened = 0;
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    const std::int32_t x = 78 + k, y = 38 + k * 3 / 2;
    const std::string shown = messages_of([&] { click(x, y); });
    if (state().selectedCell != 0) {
      ++opened;
      EXPECT_EQ(shown, "");
      EXPECT_EQ(handle()->record().y.series, 2);
      click(115, 115);
    } else {
      EXPECT_TRUE(shown.empty() || shown == "MSG 11403: Cannot zoom on a histogram!\n") << shown;
    }
    EXPECT_EQ(state().selectedCell, 0);
    EXPECT_EQ(handle()->record().y.series, 144);
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
