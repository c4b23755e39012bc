// The line and area plots' chart records, built without a window (the
// binding then answers from the chart's rectangle: plot area = width less
// 60 + 20 pixels of margins). Expected values by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <deque>

#include "desktop/plots/no_chart_parent.h"
#include "desktop/statistics/statistics_test_support.h"
#include "plots/plot_builders.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

using plot_test::NoParent;

// Fixture for line plots (kind 1) and area plots (kind 2). Besides the request, a line plot is
// steered by globals: ScreePlotMode with its eigenvalues, and LinePlotCaseMode with its flags.
// They outlive a test, so the fixture resets them. Charts collect in a deque, where adding one
// leaves references to the earlier ones valid, and one test can build several.
class LineAreaPlots : public stat_test::StatisticsTest {
 protected:
  void SetUp() override {
    StatisticsTest::SetUp();
    ScreePlotMode = 0;
    LinePlotCaseMode = 0;
    LinePlotCaseFlags.clear();
  }
  void TearDown() override {
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    // A build leaves ScreePlotMode set, so without this reset a later line plot would draw the
    // eigenvalues again.
    ScreePlotMode = 0;
    ScreeEigenvalues.clear();
    ScreeEigenvalueCount = 0;
    StatisticsTest::TearDown();
  }
  // Builds kind `kind` of `names` on `sheet` in a 480 x 300 chart.
  const ChartRecord* build(CZAVGridDoc& sheet, int kind, QStringList names, int width = 480) {
    // The request is shared by all builds of a test. Kind and names are overwritten each time, and
    // anything else set in it would carry over to the next build.
    request_.kind = kind;
    request_.variableNames = std::move(names);
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = kind;
    // Must run before the build: it takes the case mode and flags out of the globals for this
    // chart, which leaves the globals cleared for the next line plot. Area plots skip it.
    if (kind == 1) take_line_plot_cases(c);
    PlotBuildArgs a{&parent_, 0, 0, width, 300, false, &sheet, &request_};
    const bool made = plot_kind_row(kind)->build(c, a);
    return made ? &c.chartHandle->record() : nullptr;
  }
  // Gives the exact bit pattern, so a cell without a point is checked against one precise value,
  // the largest float widened to double, with no rounding tolerance.
  static std::uint64_t bits(double v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST_F(LineAreaPlots, LinePlotOfOneVariable) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, kEmpty, 3, 4})});
  const ChartRecord* r = build(doc, 1, {"V1"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x01C04D08u);
  EXPECT_EQ(r->child_id, 57410);
  ASSERT_EQ(r->y.series, 1);
  ASSERT_EQ(r->y.points, 4);
  EXPECT_EQ(r->y_value(0, 0), 1.0);
  // The empty case 2 keeps its place as a point without a value, so cases 3 and 4 stay at x = 3
  // and 4 instead of moving up.
  EXPECT_EQ(bits(r->y_value(0, 1)), 0x47EFFFFFE0000000u);
  EXPECT_EQ(r->y_value(0, 2), 3.0);
  EXPECT_EQ(r->y_value(0, 3), 4.0);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(r->x.at(0, p), p + 1.0);
  EXPECT_EQ(r->title(0), "V1");
  EXPECT_EQ(r->title(2), "Line plot");
  EXPECT_EQ(r->title(3), "Data Points");
  // Entries 0, 1 and 2 are the minimum, maximum and step. The values 1 .. 4 get steps of 0.5 and
  // end one step higher at 4.5, and the half steps need one decimal.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 1.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 4.5);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 0.5);
  EXPECT_EQ(r->decimals.at(2), 1);
  EXPECT_TRUE(r->legends.empty());
  for (int w : {0, 2, 3}) EXPECT_EQ(r->title_fonts.at(w), 0x109);
  EXPECT_FALSE(r->y.open);
  EXPECT_FALSE(r->x.open);
}

TEST_F(LineAreaPlots, UserMissingCodeIsNoPoint) {
  zav_fixture::Variable v2 = numeric("V2", {1, -99, 3, 4});
  v2.missingKind = 1.0;
  // With kind 1 the single code stands in missingCode1. If -99 were taken as a value, it would be
  // drawn and would pull the axis minimum far below 1.
  v2.missingCode1 = -99;
  CZAVGridDoc& doc = open_sheet("t.zvd", {v2});
  const ChartRecord* r = build(doc, 1, {"V2"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(bits(r->y_value(0, 1)), 0x47EFFFFFE0000000u);
  EXPECT_DOUBLE_EQ(r->axis.at(0), 1.0);  // the axis from 1, 3, 4
}

TEST_F(LineAreaPlots, TwoVariablesShareOneScaleWithLegends) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3, 4}), numeric("V3", {2, 4, 6, 8})});
  const ChartRecord* r = build(doc, 1, {"V1", "V3"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->y.series, 2);
  EXPECT_EQ(r->legends.at(0), "V1");
  EXPECT_EQ(r->legends.at(1), "V3");
  // With one variable its name is title 0. With two, the names move to the legends and the title
  // stays empty.
  EXPECT_TRUE(r->title(0).isEmpty());
  EXPECT_EQ(r->flags.at(0), 0x40000000);
  // 1 .. 8: the minimum goes to 0 (1 < 1.6); 0 .. 8 in steps of 1 (8 of 9
  // intervals reach 8).
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 1.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 9.0);
}

TEST_F(LineAreaPlots, NoVariableNoChart) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2})});
  // An unknown name leaves no variable to plot: the build fails and the chart handle stays null.
  EXPECT_EQ(build(doc, 1, {"X"}), nullptr);
  EXPECT_EQ(charts_.back().chartHandle, nullptr);
}

TEST_F(LineAreaPlots, LinePlotOfCasesThenOfVariables) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("A", {1, 2, 3, 4}), numeric("B", {5, 6, 7, 8}),
                                          numeric("C", {9, 9, 9, 9}), numeric("D", {0, 1, 0, 1})});
  LinePlotCaseMode = 1;
  // One flag per case: -1 leaves the case out, 0 draws it. Cases 3 and 4 therefore become the two
  // series, and the four variables become the points.
  LinePlotCaseFlags = {-1, -1, 0, 0};
  const ChartRecord* r = build(doc, 1, {});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x01C04C08u);
  ASSERT_EQ(r->y.series, 2);
  ASSERT_EQ(r->y.points, 4);
  EXPECT_EQ(r->legends.at(0), "3");
  EXPECT_EQ(r->legends.at(1), "4");
  // Case 3 read across A, B, C and D.
  const double third[] = {3, 7, 9, 0};
  for (int j = 0; j < 4; ++j) EXPECT_EQ(r->y_value(0, j), third[j]);
  EXPECT_DOUBLE_EQ(r->axis.at(6), 1.0);
  EXPECT_EQ(r->title(2), "Line plot of cases");
  EXPECT_EQ(r->title(3), "Variables");
  EXPECT_EQ(r->settings.at({0x67, 1}), 3);
  // The mode and flags were taken: the next line plot draws variables.
  EXPECT_EQ(LinePlotCaseMode, 0);
  EXPECT_TRUE(LinePlotCaseFlags.empty());
  const ChartRecord* v = build(doc, 1, {"A"});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->style, 0x01C04D08u);
  EXPECT_EQ(v->title(0), "A");
  // Case mode left without flags: variables too.
  LinePlotCaseMode = 1;
  const ChartRecord* w = build(doc, 1, {"B"});
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(0), "B");
}

TEST_F(LineAreaPlots, ScreePlot) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2})});
  ScreeEigenvalues = {2.9, 1.4, 0.8, 0.5, 0.4};
  ScreeEigenvalueCount = 5;
  ScreePlotMode = 1;
  // Both modes are set to show that the scree plot wins. The case mode is still used up by the
  // build, while ScreePlotMode stays on.
  LinePlotCaseMode = 1;
  const ChartRecord* r = build(doc, 1, {});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(LinePlotCaseMode, 0);
  EXPECT_EQ(ScreePlotMode, 1);
  // Five points come from the eigenvalues; the sheet has only two cases and no variable is named.
  ASSERT_EQ(r->y.points, 5);
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(r->y_value(0, p), ScreeEigenvalues[p]);
    EXPECT_EQ(r->x.at(0, p), p + 1.0);
  }
  // The axis starts at 0 although the smallest eigenvalue is 0.4; steps of 0.5 reach 3.0, just
  // above 2.9.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_DOUBLE_EQ(r->axis.at(1), 3.0);
  EXPECT_DOUBLE_EQ(r->axis.at(2), 0.5);
  EXPECT_EQ(r->decimals.at(2), 1);
  ASSERT_EQ(r->constants.entries.size(), 1u);
  // A single constant at eigenvalue 1, which falls between the second value, 1.4, and the third,
  // 0.8.
  EXPECT_EQ(r->constants.entries[0], 1.0);
  EXPECT_EQ(r->title(0), "Size of Eigenvalue");
  EXPECT_EQ(r->title(2), "Factor analysis scree plot");
  EXPECT_EQ(r->title(3), "Component Number");
}

TEST_F(LineAreaPlots, AreaPlotStacks) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 4, kEmpty}), numeric("V2", {2, kEmpty, kEmpty}),
                                          numeric("V3", {3, 5, kEmpty})});
  const ChartRecord* r = build(doc, 2, {"V1", "V2", "V3"});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x02400D06u);
  EXPECT_EQ(r->child_id, 57411);
  // Each series holds the running sum up to its variable: case 1 gives 1, 1 + 2 = 3 and 1 + 2 + 3
  // = 6.
  EXPECT_EQ(r->y_value(0, 0), 1.0);
  EXPECT_EQ(r->y_value(1, 0), 3.0);
  EXPECT_EQ(r->y_value(2, 0), 6.0);
  EXPECT_EQ(r->y_value(2, 1), 9.0);  // V2 empty: V1 + V3
  // Case 3 is empty in all three variables, so every series has no point there, not a sum of 0.
  for (int s = 0; s < 3; ++s) EXPECT_EQ(bits(r->y_value(s, 2)), 0x47EFFFFFE0000000u) << s;
  EXPECT_EQ(r->title(2), "Area plot");
  EXPECT_EQ(r->title(3), "Data Points");
  // 480 wide less the margins 60 and 20: slots of 400 / 4.
  EXPECT_EQ(r->slot_width, 100);
  EXPECT_TRUE(r->x_tick_labels.empty());  // 15 cases or fewer
}

TEST_F(LineAreaPlots, AreaPlotLabels) {
  std::vector<double> forty, fifteen;
  for (int i = 0; i < 40; ++i) forty.push_back(i);
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", forty)});
  const ChartRecord* r = build(doc, 2, {"V1"});
  ASSERT_NE(r, nullptr);
  // label_step(40, 400) = 6: 1, 7, 13, ...
  ASSERT_EQ(r->x_tick_labels.size(), 40u);
  EXPECT_EQ(r->x_tick_labels.at(0), "1");
  // Cases between the labelled ones get an empty string, so the list still has one entry per case.
  // Labels sit at indexes 0, 6, 12 .. 36, each showing its index plus 1.
  EXPECT_EQ(r->x_tick_labels.at(1), "");
  EXPECT_EQ(r->x_tick_labels.at(6), "7");
  EXPECT_EQ(r->x_tick_labels.at(36), "37");
  // 20 cases on 500 pixels: the step 2.5 is cut to 2.
  std::vector<double> twenty(forty.begin(), forty.begin() + 20);
  CZAVGridDoc& doc20 = open_sheet("u.zvd", {numeric("V1", twenty)});
  const ChartRecord* t = build(doc20, 2, {"V1"}, 580);
  ASSERT_NE(t, nullptr);
  // With a step of 2 the labels are 1, 3, 5 and so on: index 2 shows 3 and index 3 is blank.
  EXPECT_EQ(t->x_tick_labels.at(2), "3");
  EXPECT_EQ(t->x_tick_labels.at(3), "");
  // A plot area of 50 pixels: no labels.
  const ChartRecord* n = build(doc, 2, {"V1"}, 130);
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->x_tick_labels.empty());
}

}  // namespace
