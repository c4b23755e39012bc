// The quantile, Q-Q and normal probability plots' chart records, built
// without a window. Expected values by hand (quartiles by linear
// interpolation between ranks, R's type 7) and R's qnorm as quoted.
#include "plots/quantile_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "statistics/library/data_sheet_access.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

// Each test builds its charts through the plot kind table and reads the chart record back. The
// fixture owns every chart it builds, so a test may build several and keep the earlier records in
// use until the end.
class QuantilePlots : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    // A failed build also leaves its entry in the list, so a handle here can be null.
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  // Builds kind 6, 7 or 8 on `sheet` in a 480 x 300 chart: `names` are the
  // Q-Q plot's list, the first of them the others' variable.
  const ChartRecord* build(CZAVGridDoc& sheet, int kind, QStringList names, bool in_frame = false) {
    // One request serves every build of a test and is overwritten each time. The kinds that plot
    // one variable read the single name, the Q-Q plot the list.
    request_.kind = kind;
    request_.variableNames = names;
    request_.variableName = names.value(0);
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = kind;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, in_frame, &sheet, &request_};
    const bool made = plot_kind_row(kind)->build(c, a);
    // The return value and the handle must agree: a refused plot may not leave a chart behind.
    EXPECT_EQ(made, c.chartHandle != nullptr);
    // The record belongs to the chart, so the pointer holds until TearDown destroys it.
    return made ? &c.chartHandle->record() : nullptr;
  }

  NoParent parent_;
  PlotRequest request_;
  // A deque, because adding at its end leaves references to the earlier charts valid; a vector
  // could move them.
  std::deque<PlotChart> charts_;
};

TEST_F(QuantilePlots, QuantilePlotAgainstFractionsWithQuartileLine) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {3, 1, kEmpty, 4, 2})});
  const ChartRecord* r = build(doc, 6, {"V1"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x82400C08u);
  EXPECT_EQ(r->child_id, 57416);
  ASSERT_EQ(r->y.series, 2);
  // Five rows, four points: the missing value takes no place and does not count in the fractions.
  ASSERT_EQ(r->y.points, 4);
  // Fractions (i + 0.5) / 4; Q1 = 1.75, Q3 = 3.25, slope 3 from Q1 at 0.25.
  const double fraction[] = {0.125, 0.375, 0.625, 0.875};
  // At fraction 0.125 the line is 1.75 + 3 * (0.125 - 0.25) = 1.375.
  const double line[] = {1.375, 2.125, 2.875, 3.625};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(r->x.at(0, i), fraction[i]);
    EXPECT_DOUBLE_EQ(r->x.at(1, i), fraction[i]);
    // The sheet holds 3, 1, 4, 2; the points must come out in ascending order.
    EXPECT_EQ(r->y_value(0, i), i + 1.0);
    EXPECT_DOUBLE_EQ(r->y_value(1, i), line[i]);
  }
  EXPECT_EQ(r->title(0), "V1");
  EXPECT_EQ(r->title(2), "Quantile Plot");
  EXPECT_EQ(r->title(3), "Fractions of the Data");
  // Axis slots 0, 1 and 2 are the vertical axis' start, end and step; 6, 7 and 8 are the same for
  // the horizontal one.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 1.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 4.5);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 0.5);
  EXPECT_DOUBLE_EQ(r->axis.at(6), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(7), 1.0);
  EXPECT_EQ(r->decimals.at(2), 1);
  EXPECT_EQ(r->decimals.at(3), 1);
  EXPECT_EQ(r->settings.at({0x55, 0}), 0x4008);
  EXPECT_EQ(r->settings.at({0x55, 1}), 0x800008);
  for (int w : {0, 2, 3}) EXPECT_EQ(r->title_fonts.at(w), 0x109);
  EXPECT_FALSE(r->y.open);
  EXPECT_FALSE(r->x.open);
  // This builds a second chart from the same data; only the style is compared, which differs
  // inside a frame.
  EXPECT_EQ(build(doc, 6, {"V1"}, true)->style, 0x92000008u);
}

TEST_F(QuantilePlots, ConstantQuantilePlotHasAFlatLineAtTheMean) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {5, 5, 5})});
  const ChartRecord* r = nullptr;
  // Both quartiles are 5, so the slope is 0. Unlike the normal probability plot, this kind reports
  // no message for a constant.
  EXPECT_EQ(messages_of([&] { r = build(doc, 6, {"V1"}); }), "");
  ASSERT_NE(r, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r->y_value(1, i), 5.0);
}

TEST_F(QuantilePlots, NormalProbabilityPlotOfTies) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {2, 3, kEmpty, 1, 2})});
  const ChartRecord* r = build(doc, 8, {"V1"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x80400C08u);
  EXPECT_EQ(r->child_id, 57418);
  ASSERT_EQ(r->y.series, 2);
  ASSERT_EQ(r->y.points, 4);
  // Ranks 1, 2.5, 2.5, 4: p = 2/13, 1/2, 1/2, 11/13; R qnorm(2/13) =
  // -1.0200762327862. The line: (x - 2) / sqrt(1/2).
  const double normal[] = {-1.0200762327862, 0, 0, 1.0200762327862};
  // The deviation divides by n: the squares sum to 2, and 2 / 4 = 1/2. Dividing by n - 1 would put
  // the ends at about 1.22 instead of 1.41.
  const double line[] = {-1.4142135623730951, 0, 0, 1.4142135623730951};
  const double x[] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r->y_value(0, i), normal[i], 1e-12);
    EXPECT_NEAR(r->y_value(1, i), line[i], 1e-15);
    EXPECT_EQ(r->x.at(0, i), x[i]);
    EXPECT_EQ(r->x.at(1, i), x[i]);
  }
  EXPECT_EQ(r->title(0), "Expected Normal Value");
  EXPECT_EQ(r->title(2), "Normal Probability Plot");
  EXPECT_EQ(r->title(3), "V1");
  EXPECT_EQ(r->settings.at({0x6a, 0}), 4);
  EXPECT_EQ(r->settings.at({0x1b, 0}), 0xFFFFFF);
  EXPECT_EQ(build(doc, 8, {"V1"}, true)->style, 0x90000008u);
}

TEST_F(QuantilePlots, OneValueIsAConstantDrawnAtZero) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {7, kEmpty})});
  const ChartRecord* r = nullptr;
  // The message is a notice, not a refusal: the chart is still built.
  EXPECT_EQ(messages_of([&] { r = build(doc, 8, {"V1"}); }),
            "MSG 11402: The variable to plot is a constant.\n");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.points, 1);
  EXPECT_NEAR(r->y_value(0, 0), 0.0, 1e-12);  // p = (2/3) / (4/3) = 0.5
  // The deviation of one value is 0, so the usual (x - mean) / deviation would be 0 / 0. The line
  // must be exactly 0 here, not a NaN.
  EXPECT_EQ(r->y_value(1, 0), 0.0);
}

TEST_F(QuantilePlots, QQPlotUsesCasesValidOnBoth) {
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5, 6}), numeric("Y", {2, kEmpty, 7, 1, 5, 3})});
  const ChartRecord* r = build(doc, 7, {"X", "Y"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x80400C08u);
  EXPECT_EQ(r->child_id, 57417);
  ASSERT_EQ(r->y.series, 2);
  ASSERT_EQ(r->y.points, 5);
  // Case 2 out of both: X 1, 3, 4, 5, 6 (Q1 3, Q3 5), Y 1, 2, 3, 5, 7 (Q1 2,
  // Q3 5): slope 1.5 through (3, 2).
  const double x[] = {1, 3, 4, 5, 6}, y[] = {1, 2, 3, 5, 7}, line[] = {-1, 2, 3.5, 5, 6.5};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r->x.at(0, i), x[i]);
    EXPECT_EQ(r->x.at(1, i), x[i]);
    EXPECT_EQ(r->y_value(0, i), y[i]);
    EXPECT_DOUBLE_EQ(r->y_value(1, i), line[i]);
  }
  EXPECT_EQ(r->title(0), "Y");
  EXPECT_EQ(r->title(2), "Quantile-Quantile Plot");
  EXPECT_EQ(r->title(3), "X");
  // Both axes from their series' scales.
  PlotSeriesSet set;
  DocumentSheetAccess all(doc);
  // The series are prepared again from the same sheet, so the chart's axes are checked against the
  // routine's own scales and not against fixed numbers.
  ASSERT_TRUE(prepare_qq_series(set, all, "X", "Y", 6));
  EXPECT_EQ(r->axis.at(6), set.series[0].axisStart);
  EXPECT_EQ(r->axis.at(7), set.series[0].axisEnd);
  EXPECT_EQ(r->axis.at(8), set.series[0].axisStep);
  EXPECT_EQ(r->axis.at(0), set.series[1].axisStart);
  EXPECT_EQ(r->axis.at(1), set.series[1].axisEnd);
  EXPECT_EQ(r->axis.at(2), set.series[1].axisStep);
  // Guards the comparisons above against passing on an empty scale.
  EXPECT_LT(set.series[0].axisStart, set.series[0].axisEnd);
}

TEST_F(QuantilePlots, QQSeriesKeepTheSelectedRows) {
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("X", {1, 2, 3, 4, 5, 6}), numeric("Y", {2, kEmpty, 7, 1, 5, 3})});
  // Row numbers count from 1, so these are the last three cases.
  DocumentSheetAccess rows(doc, {4, 5, 6});
  PlotSeriesSet set;
  ASSERT_TRUE(prepare_qq_series(set, rows, "X", "Y", 6));
  ASSERT_EQ(set.pointCount, 3);
  // Only the first pointCount values are compared, as the vector may be longer than the points in
  // use.
  EXPECT_EQ(std::vector<double>(set.series[0].values.begin(), set.series[0].values.begin() + 3),
            (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(std::vector<double>(set.series[1].values.begin(), set.series[1].values.begin() + 3),
            (std::vector<double>{1, 3, 5}));
  // X quartiles 4.5, 5.5, Y 2, 4: slope 2 through (4.5, 2).
  EXPECT_EQ(qq_line(set.series[0].values.data(), set.series[1].values.data(), 3, set.series[1].mean),
            (std::vector<double>{1, 3, 5}));
  // An unknown variable name makes the preparation fail.
  EXPECT_FALSE(prepare_qq_series(set, rows, "X", "Z", 6));
}

TEST_F(QuantilePlots, NothingToDrawClosesWithAMessage) {
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("V1", {kEmpty, kEmpty}), numeric("V2", {1, kEmpty}), numeric("V3", {kEmpty, 2})});
  const char* none = "MSG -: There are no valid values to plot.\n";
  for (int kind : {6, 8}) {
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, kind, {"V1"}), nullptr); }), none) << kind;
    // An unknown name ends the same way as a variable with no values.
    EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, kind, {"NoSuch"}), nullptr); }), none) << kind;
  }
  // No case valid on both.
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, 7, {"V2", "V3"}), nullptr); }), none);
  // With one name in the list the second variable is absent, which must end in the message too.
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(build(doc, 7, {"V2"}), nullptr); }), none);
}

TEST(ExpectedNormalValues, TiesShareTheirMeanRank) {
  // Ranks 2, 4.5, 1, 4.5, 3 of 5: p = (r - 1/3) / (16/3).
  const double v[] = {2, 9, 1, 9, 5};
  // The results keep the order of the input, unlike the sorted points of the chart.
  const std::vector<double> z = expected_normal_values(v, 5);
  // The two 9s hold ranks 4 and 5 and share 4.5, so p = (4.5 - 1/3) / (16/3) = 0.78125 for both.
  const double r[] = {2, 4.5, 1, 4.5, 3};
  ASSERT_EQ(z.size(), 5u);
  // Each value is the normal quantile of its p: the normal distribution
  // function (by erfc) gives p back.
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(0.5 * std::erfc(-z[i] / std::sqrt(2.0)), (r[i] - 1.0 / 3.0) / (16.0 / 3.0), 1e-12) << i;
  // The middle rank 3 of 5 gives p = (8/3) / (16/3) = 0.5, whose normal quantile is 0.
  EXPECT_NEAR(z[4], 0.0, 1e-12);
  EXPECT_LT(z[2], z[0]);
  EXPECT_TRUE(expected_normal_values(v, 0).empty());
}

}  // namespace
