// The pie chart's slices and labels, built without a window. Shares and
// labels by hand (printf's %-6g and %5.2lf).
#include "plots/pie_chart.h"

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

// Charts sit in a deque because emplace_back leaves its earlier elements in place, so a reference
// taken in build() stays valid. The record pointer build() returns belongs to a chart in charts_
// and is good until TearDown.
class PieChart : public stat_test::StatisticsTest {
 protected:
  // Runs while parent_ and charts_ still exist. A refused build leaves a null handle in charts_,
  // so chart_destroy must accept null.
  void TearDown() override {
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  const ChartRecord* build(CZAVGridDoc& sheet, const QString& name) {
    request_.kind = 4;
    request_.variableName = name;
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 4;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    return plot_kind_row(4)->build(c, a) ? &c.chartHandle->record() : nullptr;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST(PieLabels, ValueThenPercent) {
  EXPECT_EQ(pie_slice_label(1, 0.5), "1     50.00%");
  EXPECT_EQ(pie_slice_label(2.5, 0.125), "2.5   12.50%");
  // "1e+06" is padded to six characters and "5.00" to five, which gives the two spaces.
  EXPECT_EQ(pie_slice_label(1e6, 0.05), "1e+06  5.00%");
}

TEST_F(PieChart, SlicesOfTheValidValues) {
  // The empty cell and -9, the one missing code, drop out. Four valid values remain: 1 twice (2 /
  // 4 = 0.5), 2 and 3 once (1 / 4 = 0.25).
  zav_fixture::Variable v1 = numeric("V1", {1, 1, kEmpty, 2, -9, 3});
  v1.missingKind = 1.0;
  v1.missingCode1 = -9;
  CZAVGridDoc& doc = open_sheet("t.zvd", {v1});
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x00400D05u);
  EXPECT_EQ(r->child_id, 57414);
  ASSERT_EQ(r->y.series, 1);
  ASSERT_EQ(r->y.points, 3);
  const double shares[] = {0.5, 0.25, 0.25};
  const char* labels[] = {"1     50.00%", "2     25.00%", "3     25.00%"};
  for (int j = 0; j < 3; ++j) {
    EXPECT_DOUBLE_EQ(r->y_value(0, j), shares[j]);
    EXPECT_EQ(r->point_labels.at(j), labels[j]);
  }
  EXPECT_EQ(r->title(2), "Pie chart");
  EXPECT_EQ(r->title(3), "V1");
  EXPECT_EQ(r->settings.at({0x67, 0}), 2);
  EXPECT_FALSE(r->y.open);
}

TEST_F(PieChart, FifteenValuesDrawnSixteenRefused) {
  std::vector<double> fifteen(15), sixteen(16);
  std::iota(fifteen.begin(), fifteen.end(), 1.0);
  std::iota(sixteen.begin(), sixteen.end(), 1.0);
  // Sixteen cells but fifteen valid values: an empty cell does not count towards the limit.
  fifteen.push_back(kEmpty);
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("A", fifteen), numeric("B", sixteen), numeric("E", std::vector<double>(16, kEmpty))});
  const ChartRecord* r = build(doc, "A");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->y.points, 15);
  EXPECT_EQ(r->settings.at({0x67, 0}), 3);
  // r still points at A's record here, so the null below shows that the build itself refused.
  EXPECT_EQ(messages_of([&] { r = build(doc, "B"); }), "MSG -:  Variable has more than 15 values.\n");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(messages_of([&] { r = build(doc, "E"); }), "MSG -: There are no valid values to plot.\n");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(charts_.back().chartHandle, nullptr);
}

}  // namespace
