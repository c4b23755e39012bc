// The histogram's bins and chart record, built without a window (the
// binding answers from the chart's rectangle: plot area = width less 60 +
// 20 pixels of margins). Expected bins by hand: the bin scale is the axis
// scaler's simple step over minimum .. maximum, counts and shares counted
// by eye.
#include "plots/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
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

std::vector<double> one_to(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

class Histogram : public stat_test::StatisticsTest {
 protected:
  void TearDown() override {
    for (PlotChart& c : charts_) chart_destroy(c.chartHandle);
    StatisticsTest::TearDown();
  }
  // The histogram of `name` in a 480 x 300 chart; none when not made.
  void SetUp() override {
    StatisticsTest::SetUp();
    request_.histRelative = 1;  // the dialog's default
    request_.histCurve = 3;
  }
  const ChartRecord* build(CZAVGridDoc& sheet, const QString& name) {
    request_.kind = 3;
    request_.variableName = name;
    charts_.emplace_back();
    PlotChart& c = charts_.back();
    c.kind = 3;
    PlotBuildArgs a{&parent_, 0, 0, 480, 300, false, &sheet, &request_};
    const bool made = plot_kind_row(3)->build(c, a);
    return made ? &c.chartHandle->record() : nullptr;
  }
  void user_categories(int k) {
    request_.histUserCategories = 1;
    request_.histCategories = k;
  }

  NoParent parent_;
  PlotRequest request_;
  std::deque<PlotChart> charts_;
};

TEST(HistogramBins, DefaultBinCount) {
  const struct { int n, bins; } cases[] = {{1, 2}, {5, 7}, {10, 10}, {100, 18}, {1000, 26}};
  for (const auto& c : cases) EXPECT_EQ(histogram_bin_count(c.n, false, 0), c.bins) << c.n;
  EXPECT_EQ(histogram_bin_count(10, true, 4), 4);
}

TEST(HistogramBins, CollectCategoriesAscendingAtMostFifteen) {
  double cats[15] = {};
  const double v[] = {3, 1, 2, 3, 1};
  ASSERT_EQ(collect_categories(cats, v, 5), 3);
  EXPECT_EQ(cats[0], 1.0);
  EXPECT_EQ(cats[1], 2.0);
  EXPECT_EQ(cats[2], 3.0);
  const std::vector<double> fifteen = one_to(15), sixteen = one_to(16);
  EXPECT_EQ(collect_categories(cats, fifteen.data(), 15), 15);
  EXPECT_EQ(collect_categories(cats, sixteen.data(), 16), -1);
}

TEST_F(Histogram, FourUserCategoriesOfOneToTen) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", one_to(10))});
  user_categories(4);
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style, 0x80400C02u);
  EXPECT_EQ(r->child_id, 57413);
  ASSERT_EQ(r->y.series, 1);
  ASSERT_EQ(r->y.points, 4);
  // 400 / 4 = 100 positions a bin: 1 .. 10 scales from 0 in steps of 5.
  const char* labels[] = {" 0.0- 5.0", " 5.0-10.0", "10.0-15.0", "15.0-20.0"};
  const double shares[] = {0.4, 0.5, 0.1, 0.0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r->point_labels.at(k), labels[k]);
    EXPECT_EQ(r->x_tick_labels.at(k), QString::number(k + 1));
    EXPECT_DOUBLE_EQ(r->y_value(0, k), shares[k]);
  }
  EXPECT_EQ(r->title(0), "Relative Frequency");
  EXPECT_EQ(r->title(2), "Histogram");
  EXPECT_EQ(r->title(3), "V1");
  EXPECT_TRUE(r->legends.empty());
  EXPECT_EQ(r->flags.at(0), 0x1000);
  // Plot area 480 - 80 = 400 pixels over 5 slots.
  EXPECT_EQ(r->slot_width, 80);
  // Top 0.5 x 1.05 = 0.525 over at most 10 intervals: the unit 0.0525
  // rounds up to the table's 6 x 10^-2; 9 intervals reach 0.54.
  EXPECT_DOUBLE_EQ(r->axis.at(0), 0.0);
  EXPECT_NEAR(r->axis.at(2), 0.06, 1e-12);
  EXPECT_NEAR(r->axis.at(1), 0.54, 1e-12);
  EXPECT_EQ(r->decimals.at(2), 2);
  EXPECT_FALSE(r->y.open);

  request_.histCurve = 1;
  EXPECT_EQ(build(doc, "V1")->style, 0x80400D07u);
  request_.histCurve = 2;
  EXPECT_EQ(build(doc, "V1")->style, 0x80400D07u);
  request_.histRelative = 0;
  request_.histCurve = 3;
  const ChartRecord* counts = build(doc, "V1");
  EXPECT_EQ(counts->title(0), "Frequency");
  EXPECT_EQ(counts->y_value(0, 1), 5.0);
  // Top 5 x 1.05 = 5.25 from 0: whole steps, 6 of them.
  EXPECT_DOUBLE_EQ(counts->axis.at(2), 1.0);
  EXPECT_DOUBLE_EQ(counts->axis.at(1), 6.0);
}

TEST_F(Histogram, EveryValueInOneBin) {
  // 53 categories: 400 / 52 = 7 positions a bin, steps of 10 from 0; the
  // bins reach 530, so three more reach 558.9.
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {41.2, 100, 558.9})});
  request_.histRelative = 0;
  user_categories(53);
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.points, 56);
  EXPECT_EQ(r->point_labels.at(55), "550.0-560.0");
  for (int k = 0; k < 56; ++k) EXPECT_EQ(r->y_value(0, k), k == 4 || k == 10 || k == 55 ? 1.0 : 0.0) << k;

  // Two values give 4 bins of 100 positions: steps of 25 from -15, the
  // minimum under the first bin's start.
  CZAVGridDoc& doc2 = open_sheet("u.zvd", {numeric("V1", {-15.06, 82.44})});
  request_.histUserCategories = 0;
  const ChartRecord* r2 = build(doc2, "V1");
  ASSERT_NE(r2, nullptr);
  ASSERT_EQ(r2->y.points, 4);
  EXPECT_EQ(r2->point_labels.at(0), "-15.0-10.0");
  EXPECT_EQ(r2->point_labels.at(3), "60.0-85.0");
  const double counts[] = {1, 0, 0, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(r2->y_value(0, k), counts[k]) << k;

  // One category still gets a scale: 0 .. 10 in one step.
  CZAVGridDoc& doc3 = open_sheet("w.zvd", {numeric("V1", one_to(10))});
  user_categories(1);
  const ChartRecord* r3 = build(doc3, "V1");
  ASSERT_NE(r3, nullptr);
  ASSERT_EQ(r3->y.points, 1);
  EXPECT_EQ(r3->point_labels.at(0), " 0.0-10.0");
  EXPECT_EQ(r3->y_value(0, 0), 10.0);
}

// Over 401 categories still get a scale: one plotting position a bin, the
// scale 400 categories get (400 positions, one each). Every value counts
// once, in bins that run from a start under the minimum past the maximum.
TEST_F(Histogram, ManyUserCategoriesStillGetAScale) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})});
  request_.histRelative = 0;
  user_categories(400);
  ASSERT_NE(build(doc, "V1"), nullptr);
  const HistogramState four_hundred = *charts_.back().histogram;
  ASSERT_GT(four_hundred.binWidth, 0.0);
  ASSERT_LT(four_hundred.binWidth, 0.1);  // about 10 / 400
  for (int k : {401, 402, 500}) {
    SCOPED_TRACE(k);
    user_categories(k);
    const ChartRecord* r = build(doc, "V1");
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->y.points, k);
    double total = 0.0;
    for (int p = 0; p < r->y.points; ++p) total += r->y_value(0, p);
    EXPECT_EQ(total, 10.0);
    const HistogramState& h = *charts_.back().histogram;
    EXPECT_EQ(h.binWidth, four_hundred.binWidth);
    EXPECT_EQ(h.binStart, four_hundred.binStart);
    EXPECT_LE(h.binStart, 1.0);
    EXPECT_GE(h.binEnd, 10.0);
  }
}

TEST_F(Histogram, GroupedSharesAddUpToOne) {
  CZAVGridDoc& doc = open_sheet(
      "t.zvd", {numeric("V1", {1, 2, 3, 4, 5, 6, 7, kEmpty}), numeric("G", {1, 2, 1, 2, kEmpty, 2, 1, 2})},
      {{"G", {{"two", "2"}, {"one", "1"}}}});
  request_.histWithGrouping = 1;
  request_.groupingName = "G";
  const ChartRecord* r = build(doc, "V1");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->y.series, 2);
  // Labels found by value, not by position in the record.
  EXPECT_EQ(r->legends.at(0), "one");
  EXPECT_EQ(r->legends.at(1), "two");
  EXPECT_EQ(r->title(3), "V1");
  EXPECT_EQ(r->flags.at(0), 0x40001000);
  // Case 5 (G empty) and case 8 (V1 empty) are left out: 6 values.
  double total = 0.0, group1 = 0.0;
  for (int k = 0; k < r->y.points; ++k) {
    total += r->y_value(0, k) + r->y_value(1, k);
    group1 += r->y_value(0, k);
  }
  EXPECT_NEAR(total, 1.0, 1e-12);
  EXPECT_NEAR(group1, 0.5, 1e-12);  // cases 1, 3, 7

  // A grouping value without a label shows as "%.2lf".
  CZAVGridDoc& doc2 = open_sheet("u.zvd", {numeric("V1", {1, 2}), numeric("G", {1, 2.5})});
  const ChartRecord* r2 = build(doc2, "V1");
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->legends.at(0), "1.00");
  EXPECT_EQ(r2->legends.at(1), "2.50");
}

TEST_F(Histogram, SixteenGroupsRefused) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", one_to(16)), numeric("G", one_to(16))});
  request_.histWithGrouping = 1;
  request_.groupingName = "G";
  const ChartRecord* r = nullptr;
  EXPECT_EQ(messages_of([&] { r = build(doc, "V1"); }),
            "MSG 11404: there are too many categories in one variable.The maximum is 15!\n");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(charts_.back().chartHandle, nullptr);
}

TEST_F(Histogram, NothingToDraw) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {kEmpty, kEmpty})});
  const ChartRecord* r = nullptr;
  EXPECT_EQ(messages_of([&] { r = build(doc, "V1"); }), "MSG -: There are no valid values to plot.\n");
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(messages_of([&] { r = build(doc, "X"); }), "MSG -: There are no valid values to plot.\n");
  EXPECT_EQ(r, nullptr);
}

TEST_F(Histogram, StateKeptWithTheChart) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", {2, 4, 4, 4, 5, 5, 7, 9})});
  request_.histCurve = 0;
  ASSERT_NE(build(doc, "V1"), nullptr);
  const HistogramState* h = charts_.back().histogram.get();
  ASSERT_NE(h, nullptr);
  EXPECT_DOUBLE_EQ(h->dataMean, 5.0);
  EXPECT_DOUBLE_EQ(h->dataDeviation, 2.0);  // population SD of the classic 2, 4, 4, 4, 5, 5, 7, 9
  EXPECT_EQ(h->pairCount, 8);
  EXPECT_EQ(h->curveOption, 0);
  EXPECT_DOUBLE_EQ(h->binEnd, h->binStart + h->binCount * h->binWidth);
}

}  // namespace

namespace {

TEST_F(Histogram, ClickedBarReadOutAndSlotWidth) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", one_to(10))});
  user_categories(4);
  ASSERT_NE(build(doc, "V1"), nullptr);
  PlotChart& first = charts_.back();
  ChartHandle c = first.chartHandle;
  // Between the bars: no hit, no read-out.
  c->set_event(100, 100, -1, -1);
  histogram_notification(first, chart_codes::kNotifyClick);
  EXPECT_TRUE(c->record().readout.isEmpty());
  c->set_event(100, 100, 0, 1);
  histogram_notification(first, chart_codes::kNotifyClick);
  EXPECT_EQ(c->record().readout, " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");

  // A second histogram answers from its own bins.
  // 1 .. 10 and another 6: the same bins, 6 of 11 values in the second.
  CZAVGridDoc& doc2 = open_sheet("u.zvd", {numeric("V1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 6})});
  ASSERT_NE(build(doc2, "V1"), nullptr);
  PlotChart& second = charts_.back();
  second.chartHandle->set_event(100, 100, 0, 1);
  histogram_notification(second, chart_codes::kNotifyClick);
  EXPECT_EQ(second.chartHandle->record().readout,
            " Range:  5.0-10.0\nPercent:       54.55%\nCounts:           6");
  EXPECT_EQ(c->record().readout, " Range:  5.0-10.0\nPercent:       50.00%\nCounts:           5");

  // Resized to 580 pixels: a plot area of 500 over 5 slots.
  chart_move(c, 0, 0, 580, 300);
  histogram_notification(first, chart_codes::kNotifySlotWidth);
  EXPECT_EQ(c->record().slot_width, 100);
  chart_move(c, 0, 0, 380, 300);
  histogram_notification(first, chart_codes::kNotifyBeforePaint);
  EXPECT_EQ(c->record().slot_width, 60);
}

TEST_F(Histogram, DrawnBarsGiveTheLongest) {
  CZAVGridDoc& doc = open_sheet("t.zvd", {numeric("V1", one_to(10))});
  user_categories(4);
  ASSERT_NE(build(doc, "V1"), nullptr);
  PlotChart& chart = charts_.back();
  // Plot area without a window: top 40, height 300 - 90, bottom at 250.
  const int tops[] = {150, 120, 230, 250};
  histogram_notification(chart, chart_codes::kNotifyBeforePaint);
  for (int p = 0; p < 4; ++p) {
    chart.chartHandle->set_event(100 + 80 * p, tops[p], 0, p);
    histogram_notification(chart, chart_codes::kNotifyPointDrawn);
  }
  EXPECT_EQ(chart.histogram->longestBar, 130);
  EXPECT_EQ(chart.histogram->firstBarX, 100);
  EXPECT_EQ(chart.histogram->secondBarX, 180);
}

}  // namespace

namespace {

// Expected lines from normal_curve_reference.py beside this file.
TEST_F(Histogram, NormalCurveOverTheBars) {
  CZAVGridDoc& doc =
      open_sheet("t.zvd", {numeric("V1", one_to(10)),
                           numeric("C", {5, 5, 5, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty})});
  user_categories(4);
  request_.histCurve = 0;
  ASSERT_NE(build(doc, "V1"), nullptr);
  HistogramState h = *charts_.back().histogram;
  h.longestBar = 130;
  const std::vector<CurveSegment> lines = normal_curve_segments(h, 60, 40, 400, 210, 80);
  ASSERT_EQ(lines.size(), 49u);
  EXPECT_EQ(std::make_tuple(lines.front().x0, lines.front().y0, lines.front().x1, lines.front().y1),
            std::make_tuple(-8, 250, 61, 218));
  EXPECT_EQ(std::make_tuple(lines.back().x0, lines.back().y0, lines.back().x1, lines.back().y1),
            std::make_tuple(330, 245, 336, 246));
  std::int32_t highest = 250;
  for (const CurveSegment& s : lines) {
    highest = std::min(highest, s.y1);
    EXPECT_GE(s.x1, 60);
    EXPECT_LT(s.y1, 250);
  }
  EXPECT_EQ(highest, 43);
  // Bars 400 pixels apart: under two bars per curve width, no curve.
  EXPECT_TRUE(normal_curve_segments(h, 60, 40, 400, 210, 400).empty());
  // The curve's width over one bar gap (m = 1) would divide by m - 1 = 0;
  // bars without a share (M = 0) by M: neither draws a curve.
  const double curve_width = 6.0 * h.dataDeviation * 400 / (h.binEnd - h.binStart);
  ASSERT_GE(curve_width, 2.0);
  EXPECT_TRUE(normal_curve_segments(h, 60, 40, 400, 210, static_cast<std::int32_t>(curve_width)).empty());
  EXPECT_FALSE(
      normal_curve_segments(h, 60, 40, 400, 210, static_cast<std::int32_t>(curve_width / 2.5)).empty());
  HistogramState no_share = h;
  for (FrequencyBin& b : no_share.bins) b.share = 0.0;
  EXPECT_TRUE(normal_curve_segments(no_share, 60, 40, 400, 210, 80).empty());

  // 5, 5, 5: no deviation, no curve.
  ASSERT_NE(build(doc, "C"), nullptr);
  HistogramState constant = *charts_.back().histogram;
  constant.longestBar = 130;
  EXPECT_TRUE(normal_curve_segments(constant, 60, 40, 400, 210, 80).empty());
}

}  // namespace
