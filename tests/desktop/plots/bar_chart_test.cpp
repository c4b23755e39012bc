// The bar chart's counts, shares, labels and value axis, built without a
// window. Counts by eye; the axis tops by hand from the scaler's table of
// steps (top x 1.05 over at most 10 intervals).
#include "plots/bar_chart.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "plots/plot_builders.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

// Each build adds a chart to the fixture and returns its record, or null if the builder refuses.
// The request is kept between builds, so a test changes only the options that differ and must
// switch back those it no longer wants.
class BarChart : public stat_test::StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    // The dialog's defaults: vertical bars, real scores, standard display.
    request_.barVerticalBars = 1;
    request_.barRealScores = 1;
  }
  void TearDown() override {
    // Charts are destroyed before the base class cleans up. A refused build leaves an entry with a
    // null handle, so chart_destroy is called with null as well.
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  const ChartRecord* build(CZAVGridDoc& sheet, const QString& name) {
    request_.kind = 5;
    request_.variableName = name;
    // A deque does not move its elements when it grows at the end, so references to earlier charts
    // stay valid through later builds.
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 5;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    return plot_kind_row(5)->build(c, a) ? &c.chartHandle->record() : nullptr;
  }
  // Stays in force for all later builds of the same test.
  void group_by(const char* name) {
    request_.barWithGrouping = 1;
    request_.groupingName = name;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST_F(BarChart, CountsAndShares) {
  // The value 1 occurs once, 2 twice and 3 three times, so the bar at index j has height j + 1.
  // The empty cell makes no category.
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 2, 3, kEmpty, 3, 3})});
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x400D02u);
  EXPECT_EQ(r->child_id, 57415);
  ASSERT_EQ(r->y.series, 1);
  ASSERT_EQ(r->y.points, 3);
  const char* labels[] = {"  1.00", "  2.00", "  3.00"};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(r->point_labels.at(j), labels[j]);
    EXPECT_EQ(r->y_value(0, j), j + 1.0);
  }
  EXPECT_EQ(r->title(0), "V1");
  EXPECT_TRUE(r->legends.empty());
  // 3.15: the unit 0.315 rounds to 0.4, which a range within 1 .. 10 takes
  // as 0.5; 7 steps reach 3.5.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 0.5);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 3.5);
  EXPECT_EQ(r->settings.at({0x52, 0}), 10);  // 3 x 10 div 3
  EXPECT_EQ(r->settings.at({0x51, 0}), 15);

  request_.barRealScores = 0;
  const ChartRecord* s = build(doc, "V1");
  // Shares are taken of the six valid scores and not of the seven cases: 1/6, 2/6 and 3/6.
  EXPECT_DOUBLE_EQ(s->y_value(0, 0), 1.0 / 6);
  EXPECT_DOUBLE_EQ(s->y_value(0, 1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(s->y_value(0, 2), 0.5);

  // Real scores are switched back on, because the request still asks for shares from the build
  // before.
  request_.barRealScores = 1;
  request_.barVerticalBars = 0;
  request_.barPlainDisplay = 1;
  const ChartRecord* h = build(doc, "V1");
  EXPECT_EQ(h->flags.at(0), 0x200);
  EXPECT_EQ(h->flags.at(2), 0x100);
}

TEST_F(BarChart, GroupedStandardAndParallel) {
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("V1", {1, 2, 2, 3, 3, 3}), numeric("G", {1, 1, 2, 1, 2, 2})});
  group_by("G");
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.series, 2);
  // The pairs of value and group are 1-1, 2-1, 2-2, 3-1, 3-2 and 3-2. Group 2 never has the value
  // 1, but still gets a point of height 0 there, so both series have all three points.
  const double g1[] = {1, 1, 1}, g2[] = {0, 1, 2};
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(r->y_value(0, j), g1[j]);
    EXPECT_EQ(r->y_value(1, j), g2[j]);
  }
  EXPECT_EQ(r->legends.at(0), "  1.00");
  EXPECT_EQ(r->legends.at(1), "  2.00");
  EXPECT_EQ(r->flags.at(0), 0x40000000);
  // Bars of one category are stacked here, so the axis must hold their sum: 1 + 2 for the value 3,
  // which leads to the same top as three ungrouped cases.
  EXPECT_DOUBLE_EQ(r->axis.at(1), 3.5);  // column total 3

  // Style 2 sets the bars of a category apart, so the axis follows the tallest single bar and not
  // the sum. Eight steps of 0.25 reach only 2.0, short of 2.1, hence nine.
  request_.barDisplayStyle = 2;
  const ChartRecord* p = build(doc, "V1");
  // Tallest bar 2: 2.1 over 10 intervals, steps of 0.25, 9 reach 2.25.
  EXPECT_DOUBLE_EQ(p->axis.at(1), 2.25);
  EXPECT_DOUBLE_EQ(p->axis.at(2), 0.25);
  EXPECT_EQ(p->settings.at({7, 0}), 0);
  EXPECT_EQ(p->settings.at({0x51, 0}), 15);
}

TEST_F(BarChart, LabelsFoundByValue) {
  // The labels are listed in the opposite order to the values, so matching by position would swap
  // them. The value 3 has no label and shows its formatted number.
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3})}, {{"V1", {{"two", "2"}, {"one", "1"}}}});
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->point_labels.at(0), "one");
  EXPECT_EQ(r->point_labels.at(1), "two");
  EXPECT_EQ(r->point_labels.at(2), "  3.00");
}

TEST_F(BarChart, RefusalsAndNothingToDraw) {
  // Sixteen different values are one more than the allowed fifteen categories.
  std::vector<double> sixteen(16);
  std::iota(sixteen.begin(), sixteen.end(), 1.0);
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", sixteen), numeric("G", sixteen),
                                          numeric("E", std::vector<double>(16, kEmpty))});
  const ChartRecord* r = nullptr;
  const std::string too_many =
      "MSG 11404: there are too many categories in one variable.The maximum is 15!\n";
  EXPECT_EQ(messages_of([&] { r = build(doc, "V1"); }), too_many);
  EXPECT_EQ(r, nullptr);
  // Despite its name this holds sixteen ones, so V1 has a single category and only the grouping
  // variable can break the limit.
  std::vector<double> two(16, 1.0);
  CZAVGridDoc& doc2 = open_sheet("u.zvd", {numeric("V1", two), numeric("G", sixteen)});
  group_by("G");
  EXPECT_EQ(messages_of([&] { r = build(doc2, "V1"); }), too_many);
  EXPECT_EQ(r, nullptr);
  // Grouping by G is still on, and G has sixteen values in this sheet too, yet the message is
  // about the missing scores and not about too many categories.
  EXPECT_EQ(messages_of([&] { r = build(doc, "E"); }), "MSG -: There are no valid values to plot.\n");
  EXPECT_EQ(r, nullptr);
  // A refused build must leave no chart behind, although its entry stays in the list.
  EXPECT_EQ(charts_.back().chartHandle, nullptr);
}

}  // namespace
