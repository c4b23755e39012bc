// The scatter plot's chart records, built without a window, and its data
// routines over a sheet access with a row selection. Lines by hand (least
// squares over the used cases; R lm as quoted beside them).
#include "plots/scatter_plots.h"

#include <gtest/gtest.h>

#include <deque>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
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
  EXPECT_EQ(r->axis.at(1), 4.0);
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

}  // namespace
