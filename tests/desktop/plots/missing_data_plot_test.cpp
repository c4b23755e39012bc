// The missing-data plot and Z-score map's chart records, built without a
// window. Means, deviations and scores by hand.
#include "plots/missing_data_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "desktop/statistics/statistics_test_support.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

// Hands the chart's notifications to the plot chart's own handler, as the
// plot view does.
struct HandlerParent : ChartParent {
  PlotChart* chart = nullptr;
  void chart_notification(ChartHandle, int, int code) override {
    if (chart && chart->handler) chart->handler(*chart, code);
  }
};

class MissingDataPlot : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    if (chart_.chartHandle) chart_destroy(chart_.chartHandle);
    StatisticsTest::TearDown();
  }
  // The sheet of the checks: V6's 9 is a user code (kind 2: 8 and 9).
  CZAVGridDoc& sheet() {
    zav_fixture::Variable v6 = numeric("V6", {9, 2, 2, 2, 2, 2});
    v6.missingKind = 2;
    v6.missingCode1 = 8;
    v6.missingCode2 = 9;
    return open_sheet("t.zvd",
                      {numeric("V1", {0, 0, 0, 0, 0, 10}), numeric("V2", {1, kEmpty, kEmpty, 2, 1, 2}),
                       numeric("V3", {5, 6, kEmpty, 5, 6, 5}), numeric("V4", {3, 4, 3, 4, 3, 4}),
                       numeric("V5", {7, 7, 7, 7, 7, 7}), v6});
  }
  const ChartRecord* build(CZAVGridDoc& doc, int z_map) {
    if (chart_.chartHandle) chart_destroy(chart_.chartHandle);
    chart_ = PlotChart{};
    request_.kind = 14;
    request_.missingZScoreMap = z_map;
    request_.missingExclude = 1;
    request_.missingExcludeShare = 0.25;
    request_.missingOutliers = 1;
    request_.missingOutlierDeviations = 2.0;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &doc, &request_};
    parent_.chart = &chart_;
    return plot_kind_row(14)->build(chart_, a) ? &chart_.chartHandle->record() : nullptr;
  }
  HandlerParent parent_;
  PlotRequest request_;
  PlotChart chart_;
};

TEST_F(MissingDataPlot, CasesColouredByExclusionAndOutliers) {
  CZAVGridDoc& doc = sheet();
  const ChartRecord* r = build(doc, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x90401C04u);
  EXPECT_EQ(r->child_id, 57396);
  ASSERT_EQ(r->y.series, 6);  // one per case, case 1 the last
  ASSERT_EQ(r->y.points, 6);  // one per variable
  // Case 3 has 2 of 6 cells missing (over 25 %): excluded. Over cases 1, 2,
  // 4, 5, 6 V1 has mean 2, deviation 4: 10 reaches 2 + 2 x 4, case 6 is an
  // outlier. V5 and V6 do not vary: no outliers (else every case).
  const std::uint32_t green = 0x00FF00, purple = 128 + 65536 * 64, blue = 0xFF0000;
  const std::uint32_t colour[] = {green, green, purple, green, green, blue};
  ASSERT_EQ(r->colours.entries.size(), 6u);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(r->colours.entries[5 - c], colour[c]) << "case " << c + 1;
  // A present cell of case c sits at 6 - c; the marker and user codes
  // draw no point (case 1's V6, case 2's V2).
  EXPECT_TRUE(is_no_point(r->y_value(5, 5)));
  EXPECT_TRUE(is_no_point(r->y_value(4, 1)));
  EXPECT_EQ(r->y_value(5, 0), 6.0);
  EXPECT_EQ(r->y_value(0, 0), 1.0);
  EXPECT_EQ(r->point_labels.at(0), "V1");
  EXPECT_EQ(r->point_labels.at(5), "V6");
  EXPECT_EQ(r->title(2), "Missing Data Plot");
  EXPECT_EQ(r->title(0), "Case Sequence");
  EXPECT_EQ(r->axis.at(1), 6.0);
  // Without a window the drawing area is the chart's 480 pixels:
  // (480 - 16 x 6 - 16) / 2 = 184 pixels each side.
  EXPECT_EQ(r->margins.at(0), 184);
  EXPECT_EQ(r->margins.at(1), 184);
  // The kept cases go to the grid's selection (-1 excluded).
  EXPECT_EQ(chart_.caseFlags, (std::vector<std::int32_t>{2, 2, -1, 2, 2, 2}));
}

TEST_F(MissingDataPlot, ZScoreMapLeavesOutConstantsExcludedAndFarValues) {
  CZAVGridDoc& doc = sheet();
  const ChartRecord* r = build(doc, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x90428D02u);
  ASSERT_EQ(r->y.series, 6);
  ASSERT_EQ(r->y.points, 6);
  EXPECT_DOUBLE_EQ(r->y_value(0, 5), 2.0);   // (10 - 2) / 4
  EXPECT_DOUBLE_EQ(r->y_value(0, 0), -0.5);  // (0 - 2) / 4
  for (int c = 0; c < 6; ++c) {
    EXPECT_TRUE(is_no_point(r->y_value(4, c))) << c;  // V5 constant
    EXPECT_TRUE(is_no_point(r->y_value(5, c))) << c;  // V6 constant over its valid cases
  }
  for (int v = 0; v < 6; ++v) EXPECT_TRUE(is_no_point(r->y_value(v, 2))) << v;  // case 3 excluded
  // V2 over cases 1, 4, 5, 6: mean 1.5, deviation 0.5.
  EXPECT_DOUBLE_EQ(r->y_value(1, 3), 1.0);
  EXPECT_TRUE(is_no_point(r->y_value(1, 1)));  // missing
  EXPECT_EQ(r->title(2), "Z Score Map with Missing Cells");
  EXPECT_EQ(r->axis.at(0), -5.0);
  EXPECT_EQ(r->axis.at(1), 5.0);
}

TEST_F(MissingDataPlot, FarValuesAndStringsAndNoExclusion) {
  std::vector<double> far(13, 0.0);
  far[12] = 1000.0;
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("F", far), zav_fixture::Variable::string("S", 4, std::vector<std::string>(13, "")),
                numeric("G", std::vector<double>(13, 1.0))});
  const ChartRecord* r = build(doc, 1);
  ASSERT_NE(r, nullptr);
  // F: mean 1000/13, deviation 1000 sqrt(12)/13; the far value's score
  // sqrt(12) = 3.46 is drawn; strings never.
  EXPECT_NEAR(r->y_value(0, 12), std::sqrt(12.0), 1e-12);
  for (int c = 0; c < 13; ++c) EXPECT_TRUE(is_no_point(r->y_value(1, c)));
  // Without exclusion no case flags are made.
  request_.missingExclude = 0;
  chart_destroy(chart_.chartHandle);
  chart_ = PlotChart{};
  PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &doc, &request_};
  request_.missingZScoreMap = 0;
  ASSERT_TRUE(plot_kind_row(14)->build(chart_, a));
  EXPECT_TRUE(chart_.caseFlags.empty());
  // A string cell shows as present.
  EXPECT_EQ(chart_.chartHandle->record().y_value(12, 1), 13.0);
  // 40 variables leave (480 - 640 - 16) / 2 < 40: the margins stay at 40.
  std::vector<zav_fixture::Variable> many;
  for (int v = 0; v < 40; ++v) many.push_back(numeric("M" + std::to_string(v), {1, 2}));
  CZAVGridDoc& wide = open_sheet("w.zvd", many);
  chart_destroy(chart_.chartHandle);
  chart_ = PlotChart{};
  PlotBuildArgs b{&parent_, 0, 0, 480, 300, false, &wide, &request_};
  ASSERT_TRUE(plot_kind_row(14)->build(chart_, b));
  EXPECT_EQ(chart_.chartHandle->record().margins.at(0), 40);
}

// Every kind of user code, and a cell of 1.0e35 or more, is missing: out of
// the plot, the means and the deviations. Each variable's missing cell is
// in its own case; the three others are a, a + 1, a + 2 (mean a + 1,
// population deviation sqrt(2/3) by hand).
TEST_F(MissingDataPlot, EveryUserCodeAndFarCellIsMissing) {
  const auto coded = [](const char* name, std::vector<double> values, double kind, double c1, double c2,
                        double c3) {
    zav_fixture::Variable v = numeric(name, std::move(values));
    v.missingKind = kind;
    v.missingCode1 = c1;
    v.missingCode2 = c2;
    v.missingCode3 = c3;
    return v;
  };
  CZAVGridDoc& doc = open_sheet("codes.zvd", {coded("K3", {-3, 5, 6, 7}, 3, -1, -2, -3),  // code 3
                                              coded("K4", {1, 12, 2, 3}, 4, 15, 20, 10),  // 10 .. 20
                                              coded("K5", {5, 6, 99, 7}, 5, 99, 20, 10),  // code 1
                                              numeric("F", {1, 2, 3, 5.0e35})});
  DocumentSheetAccess access(doc);
  MissingDataSeries m;
  prepare_missing_data(m, access, 0.5, 2.0);
  const double mean[] = {6, 2, 6, 2};
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(m.names[static_cast<std::size_t>(v)]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.missing[v][c] != 0, c == v) << c;
    EXPECT_DOUBLE_EQ(m.means[v], mean[v]);
    EXPECT_NEAR(m.deviations[v], std::sqrt(2.0 / 3.0), 1e-12);
    // No case is an outlier: every present value lies within 1.23 deviations.
    EXPECT_EQ(missing_map_z(m, v, v), 11.0);
  }
  for (int c = 0; c < 4; ++c) EXPECT_EQ(m.caseOutlier[c], 0) << c;
  EXPECT_NEAR(missing_map_z(m, 3, 0), -1.0 / std::sqrt(2.0 / 3.0), 1e-12);
}

TEST_F(MissingDataPlot, ReadOutsAndCaseLabels) {
  CZAVGridDoc& doc = sheet();
  DocumentSheetAccess access(doc);
  MissingDataSeries m;
  prepare_missing_data(m, access, 0.25, 2.0);
  // The map: series v, point c; V1's case 6 scores (10 - 2) / 4.
  EXPECT_EQ(missing_data_readout(m, true, 0, 5, 2.0),
            " Variable:      V1\nCase:           6\nValue:       2.000");
  // The plot: series 0 is case 6, series 5 case 1; the value is the cell's,
  // not the drawn row.
  EXPECT_EQ(missing_data_readout(m, false, 0, 0, 1.0),
            " Variable:      V1\nCase:           6\nValue:      10.000");
  EXPECT_EQ(missing_data_readout(m, false, 5, 3, 6.0),
            " Variable:      V4\nCase:           1\nValue:       3.000");
  EXPECT_EQ(missing_data_readout(m, false, 6, 0, 0.0), "");  // no such case
  // The vertical labels count rows from the bottom: row n is case 6 - n + 1.
  const std::pair<const char*, const char*> labels[] = {
      {"1", "6"}, {"6", "1"}, {" 4", "3"}, {"", ""}, {"x", ""}};
  for (const auto& [shown, read] : labels)
    EXPECT_EQ(missing_data_case_label(6, QString::fromLatin1(shown)), QString::fromLatin1(read)) << shown;
}

// The charts' answers: a click's read-out, and in the missing-data plot a
// vertical label read as the case of its row.
TEST_F(MissingDataPlot, ClicksAndLabelsOnTheCharts) {
  CZAVGridDoc& doc = sheet();
  ASSERT_NE(build(doc, 1), nullptr);
  ChartHandle c = chart_.chartHandle;
  c->set_event(10, 10, 0, 5);  // V1, case 6
  c->notify(chart_codes::kNotifyClick);
  EXPECT_EQ(c->record().readout, " Variable:      V1\nCase:           6\nValue:       2.000");
  c->set_event(10, 10, -1, -1);  // off every point: nothing new
  c->notify(chart_codes::kNotifyClick);
  EXPECT_EQ(c->record().readout, " Variable:      V1\nCase:           6\nValue:       2.000");
  EXPECT_EQ(c->notify_label(1, 0, QStringLiteral("1")), "1");  // the map's labels stay
  ASSERT_NE(build(doc, 0), nullptr);
  c = chart_.chartHandle;
  c->set_event(10, 10, 5, 2);  // series 5 is case 1; point 2 is V3
  c->notify(chart_codes::kNotifyClick);
  EXPECT_EQ(c->record().readout, " Variable:      V3\nCase:           1\nValue:       5.000");
  // The vertical labels count rows from the bottom; the horizontal ones
  // (the variables) stay.
  EXPECT_EQ(c->notify_label(1, 0, QStringLiteral("1")), "6");
  EXPECT_EQ(c->notify_label(1, 5, QStringLiteral("6")), "1");
  EXPECT_EQ(c->notify_label(0, 1, QStringLiteral("V2")), "V2");
  EXPECT_EQ(c->record().readout, " Variable:      V3\nCase:           1\nValue:       5.000");
}

}  // namespace
