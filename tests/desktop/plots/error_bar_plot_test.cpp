// The error bar plot's chart record and records, built without a window.
// Means and population deviations by hand.
#include "plots/error_bar_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

// Fixture for the error bar builder. build() fills the shared request_, appends a chart to
// charts_, runs the builder and returns the finished record, or null when the builder refuses. The
// charts stay in charts_ until TearDown, so a returned record can be read for the rest of the
// test, and last() reaches the per-bar data of the newest one.
class ErrorBarPlot : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  // The chart of `names`, grouped by `grouping` when it is given.
  const ChartRecord* build(CZAVGridDoc& sheet, QStringList names, QString grouping = QString()) {
    request_.kind = 12;
    request_.variableNames = std::move(names);
    request_.groupingName = grouping;
    // request_ lives on between calls, so name and switch are both set on each build; a grouping
    // from an earlier call can't leak into the next.
    request_.errorWithGrouping = grouping.isEmpty() ? 0 : 1;
    // Stored before building, so TearDown also reaches a chart whose build was refused. Growing a
    // deque at its end leaves references to its elements valid.
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 12;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    const bool made = plot_kind_row(12)->build(c, a);
    // The return value and the handle must agree: a refused build leaves no handle behind.
    EXPECT_EQ(made, c.chartHandle != nullptr);
    return made ? &c.chartHandle->record() : nullptr;
  }
  const PlotChart& last() const { return charts_.back(); }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST_F(ErrorBarPlot, TwoVariablesWithoutGrouping) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3, 4}), numeric("V2", {2, 4, 6, 8})});
  const ChartRecord* r = build(doc, {"V1", "V2"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x81C04C08u);
  EXPECT_EQ(r->child_id, 57423);
  // Ungrouped, the variables are the points of a single series, at x positions 1, 2 and so on.
  ASSERT_EQ(r->y.series, 1);
  ASSERT_EQ(r->y.points, 2);
  EXPECT_DOUBLE_EQ(r->y_value(0, 0), 2.5);
  EXPECT_DOUBLE_EQ(r->y_value(0, 1), 5.0);
  EXPECT_EQ(r->x.at(0, 0), 1.0);
  EXPECT_EQ(r->x.at(0, 1), 2.0);
  EXPECT_DOUBLE_EQ(r->axis.at(7), 2.99);
  // 2.5 - sqrt(1.25) .. 5 + sqrt(5), that is 1.38 .. 7.24: 0 to 8 by 1.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 8.0);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 1.0);
  EXPECT_EQ(r->point_labels.at(0), "V1");
  EXPECT_EQ(r->point_labels.at(1), "V2");
  EXPECT_EQ(r->title(2), "Error Bar Plot");
  EXPECT_EQ(r->flags.at(0), 0x1000);
  EXPECT_EQ(r->title_fonts.at(2), 0x10E);
  EXPECT_TRUE(r->legends.empty());
  // The chart keeps each bar's mean and deviation.
  const std::vector<PlotSeries>& bars = last().data.series;
  ASSERT_EQ(bars.size(), 2u);
  // Squares are divided by n, not n - 1: for 1, 2, 3, 4 the mean is 2.5 and the squared distances
  // sum to 5, so 5 / 4 = 1.25.
  EXPECT_DOUBLE_EQ(bars[0].deviation, std::sqrt(1.25));
  EXPECT_DOUBLE_EQ(bars[1].deviation, std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(bars[0].mean - bars[0].deviation, 2.5 - std::sqrt(1.25));
  EXPECT_DOUBLE_EQ(bars[1].maximum, 5 + std::sqrt(5.0));
}

TEST_F(ErrorBarPlot, GroupsSitSideBySideWithLabelsFoundByValue) {
  zav_fixture::LabelRecord labels;
  labels.variableName = "G";
  labels.variableNumber = 2;
  // Out of order on purpose: a lookup by position would give wrong legends. Value 2 has no label,
  // and "nine" belongs to no group.
  labels.entries = {{"three", "3"}, {"one", "1"}, {"nine", "9"}};
  CZAVGridDoc& doc =
      open_sheet("t.zvd",
                 {numeric("V1", {1, 2, 3, 4, 5, 6, 7}), numeric("V2", {1, 1, 1, 1, 1, 1, kEmpty}),
                  numeric("G", {1, 2, 3, 1, 2, 3, 1})},
                 {labels});
  const ChartRecord* r = build(doc, {"V1", "V2"}, "G");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.series, 3);
  ASSERT_EQ(r->y.points, 2);
  // Each group is a series, shifted 0.05 to the right of the one before: the third group's first
  // bar is at 1 + 2 * 0.05 = 1.10.
  const double x[3][2] = {{1, 2}, {1.05, 2.05}, {1.10, 2.10}};
  for (int g = 0; g < 3; ++g)
    for (int v = 0; v < 2; ++v) EXPECT_DOUBLE_EQ(r->x.at(g, v), x[g][v]) << g << v;
  // Case 7 (missing on V2) is out of every mean: V1 of group 1 is 1, 4.
  EXPECT_DOUBLE_EQ(r->y_value(0, 0), 2.5);
  // Group 2 holds cases 2 and 5, so V1 gives (2 + 5) / 2 = 3.5; group 3 holds 3 and 6, giving 4.5.
  EXPECT_DOUBLE_EQ(r->y_value(1, 0), 3.5);
  EXPECT_DOUBLE_EQ(r->y_value(2, 0), 4.5);
  EXPECT_DOUBLE_EQ(r->y_value(1, 1), 1.0);
  EXPECT_EQ(r->flags.at(0), 0x40001000);
  EXPECT_EQ(r->legends.at(0), "one");
  // A group without a label falls back to its value with two decimals, padded with blanks to eight
  // characters.
  EXPECT_EQ(r->legends.at(1), "2.00    ");
  EXPECT_EQ(r->legends.at(2), "three");
  // Group 1 on V1 is 1 and 4: both lie 1.5 from the mean 2.5.
  EXPECT_DOUBLE_EQ(last().data.series[0].deviation, 1.5);
}

TEST_F(ErrorBarPlot, RefusalsAndNothingToDraw) {
  std::vector<double> v, g;
  // Sixteen distinct values, one more than the 15 groups allowed.
  for (int c = 0; c < 16; ++c) {
    v.push_back(c);
    g.push_back(c);
  }
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("V", v), numeric("G", g), numeric("E", std::vector<double>(16, kEmpty))});
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"V"}, "G"), nullptr); }),
            "MSG 11404: there are too many categories in one variable.The maximum is 15!\n");
  const char* none = "MSG -: There are no valid values to plot.\n";
  // E is missing in each case, and a case missing on one variable is dropped for the others too,
  // so V has nothing left to plot either.
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"V", "E"}), nullptr); }), none);
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, {"Nope"}), nullptr); }), none);
  // Grouping switched off: the grouping name is not used.
  request_.errorWithGrouping = 0;
  const ChartRecord* r = nullptr;
  EXPECT_EQ(messages_of([&] { r = build(doc, {"V"}); }), "");
  // The same 16 cases plot without a message once they are not split into groups.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->y.series, 1);
}

}  // namespace
