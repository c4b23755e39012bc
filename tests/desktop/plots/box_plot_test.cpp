// The box plot's chart record, built without a window. Quartiles by hand
// (R's type 7: position (n - 1) p between the sorted values), whiskers
// 1.5 interquartile ranges out, cut at the extreme values.
#include "plots/box_plot.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <tuple>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "plots/plot_builders.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

// Each build adds a chart to the fixture's list and returns its record, or null when the builder
// refuses. The medians are kept on the chart and not in the record, so tests read them from the
// last entry of the list.
class BoxPlot : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    // Charts go before the base class cleans up; the entry of a refused build is passed on too.
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  const ChartRecord* build(CZAVGridDoc& sheet, QStringList names) {
    request_.kind = 11;
    request_.variableNames = std::move(names);
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 11;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    return plot_kind_row(11)->build(c, a) ? &c.chartHandle->record() : nullptr;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST(BoxSummaryTable, QuartilesWhiskersAndWarnings) {
  // For 1, 2, 3, 4, 100 the quartile positions are 1 and 3, giving 2 and 4. The upper whisker is 4
  // + 1.5 x 2 = 7, while the lower one would be -1 and is cut to the minimum, 1. With three values
  // the position 0.5 falls halfway, so Q1 is 1.5.
  const struct {
    std::vector<double> x;
    double q1, median, q3, lower, upper;
    const char* warning;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 5, 7, 1, 9, ""},
      {{1, 2, 3, 4, 100}, 2, 3, 4, 1, 7, ""},
      {{1, 2, 3}, 1.5, 2, 2.5, 1, 3, ""},
      {{5, 5, 5}, 5, 5, 5, 5, 5, "Inter-quartile range is zero for V"},
      {{1, 5, 5, 5, 5}, 5, 5, 5, 5, 5, "Inter-quartile range is zero for V"},
      // Q3 at the maximum: 1, 2, 3, 3, 3 -> Q1 2, Q3 3, upper 3.
      {{1, 2, 3, 3, 3}, 2, 3, 3, 1, 3, "Upper tail is zero for V"},
      {{1, 1, 1, 2, 3}, 1, 1, 2, 1, 3, "Lower tail is zero for V"},
  };
  for (const auto& c : cases) {
    const BoxSummary b = summarize_box(c.x.data(), static_cast<int>(c.x.size()));
    EXPECT_DOUBLE_EQ(b.q1, c.q1);
    EXPECT_DOUBLE_EQ(b.median, c.median);
    EXPECT_DOUBLE_EQ(b.q3, c.q3);
    EXPECT_DOUBLE_EQ(b.lower, c.lower);
    EXPECT_DOUBLE_EQ(b.upper, c.upper);
    // When the quartiles coincide, both tails are zero as well, but only the message about the
    // range is given. A tail counts as zero when its whisker ends at the box, as for 1, 2, 3, 3,
    // 3, where 3 + 1.5 is cut to the maximum, 3.
    EXPECT_EQ(degenerate_box_message(b, "V"), c.warning);
  }
}

TEST_F(BoxPlot, OutlierBeyondTheWhisker) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {4, 100, kEmpty, 1, 3, 2})});
  const ChartRecord* r = build(doc, {"V1"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x80400C00u);
  EXPECT_EQ(r->child_id, 57422);
  ASSERT_EQ(r->y.series, 6 + 4);  // the sheet's cases + 4
  ASSERT_EQ(r->y.points, 1);
  // The first four series are the lower whisker, Q1, Q3 and the upper whisker. The median is not
  // among them and is checked in boxMedians below.
  const double box[] = {1, 2, 4, 7};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(r->y_value(s, 0), box[s]) << s;
  for (int s = 4; s < 8; ++s) EXPECT_TRUE(is_no_point(r->y_value(s, 0))) << s;
  // Outliers follow the box in sorted order: 100 is the fifth of 1, 2, 3, 4, 100, so it lands in
  // series 4 + 4 = 8, whereas its row in the sheet would give 5. Values inside the whiskers leave
  // their series without a point, as does the place of the empty cell.
  EXPECT_EQ(r->y_value(8, 0), 100.0);
  EXPECT_TRUE(is_no_point(r->y_value(9, 0)));
  EXPECT_EQ(r->point_labels.at(0), "V1");
  EXPECT_EQ(r->title(2), "Box Plot");
  EXPECT_EQ(r->settings.at({0x55, 4}), 0x4004);
  EXPECT_EQ(r->settings.at({0x55, 3}), 9);
  ASSERT_EQ(charts_.back().boxMedians.size(), 1u);
  EXPECT_EQ(charts_.back().boxMedians[0], 3.0);
  EXPECT_FALSE(r->y.open);
}

TEST_F(BoxPlot, BoxesShareOneScaleEachWithItsMedian) {
  std::vector<double> nine(9);
  std::iota(nine.begin(), nine.end(), 1.0);
  // The empty cells only pad A to the length of B. They must not enter its quartiles, so its
  // median is that of 1, 2, 3.
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("A", {1, 2, 3, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}), numeric("B", nine)});
  const ChartRecord* r = build(doc, {"A", "B"});
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.points, 2);
  EXPECT_EQ(r->point_labels.at(0), "A");
  EXPECT_EQ(r->point_labels.at(1), "B");
  EXPECT_EQ(charts_.back().boxMedians[0], 2.0);
  EXPECT_EQ(charts_.back().boxMedians[1], 5.0);
  // 1 .. 9 together: from 0 (1 is under a fifth of 9) in whole steps;
  // 9 + 1e-5 needs a tenth interval.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 1.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 10.0);
}

TEST_F(BoxPlot, MedianLinesAcrossTheBoxes) {
  std::vector<double> nine(9);
  std::iota(nine.begin(), nine.end(), 1.0);
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("A", {1, 2, 3, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}), numeric("B", nine)});
  ASSERT_NE(build(doc, {"A", "B"}), nullptr);
  // Remains valid when a further chart is built below, because a deque keeps its elements in place
  // when it grows at the end.
  PlotChart& chart = charts_.back();
  // Without a window: plot area x 60 .. 460 for the points at 1 and 2,
  // y 250 (value 0) up to 40 (value 10). Half width 0.75 x 400 / 2.
  const std::vector<CurveSegment> lines = box_median_lines(chart.chartHandle, chart.boxMedians);
  ASSERT_EQ(lines.size(), 2u);
  // The half width is 150, so the line of the first box runs from 60 - 150 to 60 + 150 and is not
  // cut at the plot area's edge. Its median 2 lies 2 x 21 pixels above the base: 250 - 42 = 208.
  EXPECT_EQ(std::make_tuple(lines[0].x0, lines[0].x1, lines[0].y0, lines[0].y1),
            std::make_tuple(-90, 210, 208, 208));
  // The second box is centred on 460, and its median 5 gives 250 - 105 = 145.
  EXPECT_EQ(std::make_tuple(lines[1].x0, lines[1].x1, lines[1].y0, lines[1].y1),
            std::make_tuple(310, 610, 145, 145));
  // A box without a median has no line.
  std::vector<double> medians = chart.boxMedians;
  // Changes a copy, so the chart keeps its own medians. The marked box is left out of the result
  // entirely, which means that later lines move up and an index no longer matches the box number.
  medians[0] = chart_codes::kNoPoint;
  ASSERT_EQ(box_median_lines(chart.chartHandle, medians).size(), 1u);

  // One box: its slot is the plot area (400 pixels).
  ASSERT_NE(build(doc, {"B"}), nullptr);
  const std::vector<CurveSegment> one =
      box_median_lines(charts_.back().chartHandle, charts_.back().boxMedians);
  ASSERT_EQ(one.size(), 1u);
  // With a single point there is no distance between neighbours to take the width from, so the
  // whole area is used: 0.75 x 400 = 300.
  EXPECT_EQ(one[0].x1 - one[0].x0, 300);
}

// A degenerate box is reported and still drawn; only a variable without any valid value makes the
// build fail.
TEST_F(BoxPlot, WarningsDoNotStopTheBox) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {5, 5, 5, 5, 5}), numeric("V2", {1, 5, 5, 5, 5}),
                                          numeric("E", {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})});
  const ChartRecord* r = nullptr;
  EXPECT_EQ(messages_of([&] { r = build(doc, {"V1"}); }), "MSG -: Inter-quartile range is zero for V1\n");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->y_value(1, 0), 5.0);
  EXPECT_EQ(messages_of([&] { r = build(doc, {"V2"}); }), "MSG -: Inter-quartile range is zero for V2\n");
  ASSERT_NE(r, nullptr);
  // The 1 is the smallest value, so it takes the first outlier series, directly after the four of
  // the box.
  EXPECT_EQ(r->y_value(4, 0), 1.0);  // 1 lies below the whisker at 5
  // X is not a column of this sheet, but the build already ends at E, so one message is printed
  // and none about X.
  EXPECT_EQ(messages_of([&] { r = build(doc, {"E", "X"}); }), "MSG -: There are no valid values to plot.\n");
  EXPECT_EQ(r, nullptr);
}

}  // namespace
