// Every kind of user missing code keeps a cell out of the line and area
// series, not only the first code: discrete second and third codes, the
// range between codes 3 and 2, and the range with code 1. Values by hand.
#include <gtest/gtest.h>

#include "desktop/statistics/statistics_test_support.h"
#include "plots/series_loading.h"
#include "statistics/library/data_sheet_access.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

zav_fixture::Variable coded(const char* name, std::vector<double> values, double kind, double c1, double c2,
                            double c3) {
  zav_fixture::Variable v = numeric(name, std::move(values));
  v.missingKind = kind;
  v.missingCode1 = c1;
  v.missingCode2 = c2;
  v.missingCode3 = c3;
  return v;
}

class PlotMissingCodes : public stat_test::StatisticsTest {};

TEST_F(PlotMissingCodes, EachKindKeepsItsCodesOutOfALineSeries) {
  const struct {
    zav_fixture::Variable variable;
    std::vector<double> drawn;
    double minimum, maximum, mean;
  } cases[] = {
      {coded("K2", {1, 9, 8, 2, 3}, 2, 8, 9, 3), {1, kEmpty, kEmpty, 2, 3}, 1, 3, 2},  // code 3 unused
      {coded("K3", {5, -2, -3, -1, 6}, 3, -1, -2, -3), {5, kEmpty, kEmpty, kEmpty, 6}, 5, 6, 5.5},
      {coded("K4", {1, 10, 15, 20, 21}, 4, 15, 20, 10), {1, kEmpty, kEmpty, kEmpty, 21}, 1, 21, 11},
      {coded("K5", {99, 12, 3, 30, 10}, 5, 99, 20, 10), {kEmpty, kEmpty, 3, 30, kEmpty}, 3, 30, 16.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable.name);
    CZAVGridDoc& doc = open_sheet(c.variable.name + ".zvd", {c.variable});
    DocumentSheetAccess sheet(doc);
    PlotSeriesSet set;
    ASSERT_TRUE(
        prepare_variable_series(set, sheet, {QString::fromStdString(c.variable.name)}, 5, kPlotKindLine));
    ASSERT_EQ(set.seriesCount, 1);
    const PlotSeries& s = set.series[0];
    ASSERT_GE(s.values.size(), 5u);  // one spare slot past the cases
    for (int p = 0; p < 5; ++p) EXPECT_EQ(s.values[p], c.drawn[p]) << p;
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
    EXPECT_DOUBLE_EQ(s.mean, c.mean);
  }
}

TEST_F(PlotMissingCodes, StackingSkipsCellsOfEveryCode) {
  // A's second and third codes and B's range 10 .. 20 are missing: a total
  // adds only the valid cells, and a case with none stays missing.
  CZAVGridDoc& doc = open_sheet("stack.zvd", {coded("A", {5, -2, -3, -1, 6}, 3, -1, -2, -3),
                                              coded("B", {1, 2, 15, 20, 21}, 4, 1.0e35, 20, 10)});
  DocumentSheetAccess sheet(doc);
  PlotSeriesSet set;
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"A", "B"}, 5, kPlotKindArea));
  ASSERT_EQ(set.seriesCount, 2);
  const std::vector<double> expect[2] = {{5, kEmpty, kEmpty, kEmpty, 6}, {6, 2, kEmpty, kEmpty, 27}};
  for (int s = 0; s < 2; ++s)
    for (int p = 0; p < 5; ++p) EXPECT_EQ(set.series[s].values[p], expect[s][p]) << s << "," << p;
  EXPECT_EQ(set.series[1].maximum, 27.0);
}

}  // namespace
