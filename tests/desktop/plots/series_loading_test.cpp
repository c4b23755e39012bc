// Series of a data sheet: whole columns for the line and area plots with
// user missing codes undrawn, stacking, sorted box values, unknown names,
// case series, the scree series and the missing flags. Values by hand.
#include "plots/series_loading.h"

#include <gtest/gtest.h>

#include "desktop/statistics/statistics_test_support.h"
#include "statistics/library/data_sheet_access.h"

namespace {

using stat_test::kEmpty;
using stat_test::numeric;

// Builds small data sheets from hand-written columns and checks how they become plot series. The
// sheet tests open a document, wrap it in DocumentSheetAccess and pass it with names, case marks
// or flag arrays to the loaders, which fill a PlotSeriesSet or mark missing cases in plain int
// arrays. Checks cover both the stored points and the statistics and axis scale derived from them.
// The scree test needs no sheet, since its values are passed in directly.
class SeriesLoading : public stat_test::StatisticsTest {};

TEST_F(SeriesLoading, LineSeriesKeepsOnePointPerCase) {
  zav_fixture::Variable v2 = numeric("V2", {1, -99, 3, 4});
  // Declares -99 a user missing code, so V2 must load exactly like V1, whose second cell is empty.
  // That is why one set of expectations serves both names in the loop.
  v2.missingKind = 1.0;
  v2.missingCode1 = -99;
  CZAVGridDoc& doc = open_sheet("line.zvd", {numeric("V1", {1, kEmpty, 3, 4}), v2});
  DocumentSheetAccess sheet(doc);
  for (const char* name : {"V1", "V2"}) {
    SCOPED_TRACE(name);
    PlotSeriesSet set;
    ASSERT_TRUE(prepare_variable_series(set, sheet, {QString::fromLatin1(name)}, 4, kPlotKindLine));
    ASSERT_EQ(set.seriesCount, 1);
    EXPECT_EQ(set.pointCount, 4);
    const PlotSeries& s = set.series[0];
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.values[0], 1.0);
    EXPECT_EQ(s.values[1], kEmpty);  // the user code -99 too
    EXPECT_EQ(s.values[2], 3.0);
    EXPECT_EQ(s.values[3], 4.0);
    // The axis from the valid values 1, 3, 4 only: mean 8/3.
    EXPECT_EQ(s.minimum, 1.0);
    EXPECT_EQ(s.maximum, 4.0);
    EXPECT_DOUBLE_EQ(s.mean, 8.0 / 3.0);
    // The axis starts at the minimum itself here: 1 is not below 0.2 * 4 = 0.8, so it is not
    // pulled down to 0. The end, 4.5, lies one step of 0.5 above the maximum.
    EXPECT_DOUBLE_EQ(s.axisStart, 1.0);
    EXPECT_DOUBLE_EQ(s.axisEnd, 4.5);
    EXPECT_DOUBLE_EQ(s.axisStep, 0.5);
    EXPECT_EQ(s.axisDecimals, 1);
  }
}

TEST_F(SeriesLoading, SeveralSeriesShareOneScale) {
  CZAVGridDoc& doc = open_sheet("two.zvd", {numeric("V1", {1, 2, 3}), numeric("V3", {5, 12, 47})});
  DocumentSheetAccess sheet(doc);
  PlotSeriesSet set;
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"V1", "V3"}, 3, kPlotKindLine));
  ASSERT_EQ(set.seriesCount, 2);
  // One scale of 1 .. 47: the minimum goes to 0 (1 < 0.2 * 47); step 5.
  for (const PlotSeries& s : set.series) {
    EXPECT_DOUBLE_EQ(s.axisStart, 0.0);
    EXPECT_DOUBLE_EQ(s.axisStep, 5.0);
    // The end is the first multiple of the step 5 above 47. V1 alone reaches only 3, yet it gets
    // the same axis.
    EXPECT_DOUBLE_EQ(s.axisEnd, 50.0);
  }
}

TEST_F(SeriesLoading, AreaSeriesAreStacked) {
  zav_fixture::Variable v3 = numeric("V3", {3, 30, 99, kEmpty});
  v3.missingKind = 1.0;
  v3.missingCode1 = 99;
  CZAVGridDoc& doc = open_sheet(
      "area.zvd", {numeric("V1", {1, 10, kEmpty, kEmpty}), numeric("V2", {2, kEmpty, 7, kEmpty}), v3});
  DocumentSheetAccess sheet(doc);
  PlotSeriesSet set;
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"V1", "V2", "V3"}, 4, kPlotKindArea));
  ASSERT_EQ(set.seriesCount, 3);
  // Row s holds, per case, the sum of the valid values of series 0 to s. A missing cell adds
  // nothing, so case 2 runs 10, 10, 10 + 30 = 40. A point stays empty only until the first valid
  // value below it: case 3 is empty, then 7 and 7, while case 4 has none at all.
  const std::vector<double> expect[3] = {
      {1, 10, kEmpty, kEmpty}, {3, 10, 7, kEmpty}, {6, 40, 7, kEmpty}};  // 99 is V3's code
  for (int s = 0; s < 3; ++s)
    for (int p = 0; p < 4; ++p) EXPECT_EQ(set.series[s].values[p], expect[s][p]) << s << "," << p;
  // The common scale spans the stacked totals 1 .. 40.
  EXPECT_EQ(set.series[2].maximum, 40.0);
  EXPECT_DOUBLE_EQ(set.series[0].axisEnd, set.series[2].axisEnd);
  EXPECT_GE(set.series[0].axisEnd, 40.0);
}

TEST_F(SeriesLoading, BoxValuesAreSortedValidValues) {
  CZAVGridDoc& doc = open_sheet("box.zvd", {numeric("B", {4, kEmpty, 1, 3})});
  DocumentSheetAccess sheet(doc);
  PlotSeriesSet set;
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"B"}, 4, kPlotKindBox));
  // The empty cell is removed, not kept as an undrawn point as in a line series, so four cases
  // give three points.
  EXPECT_EQ(set.pointCount, 3);
  EXPECT_EQ(set.series[0].values[0], 1.0);
  EXPECT_EQ(set.series[0].values[1], 3.0);
  EXPECT_EQ(set.series[0].values[2], 4.0);
  // Population deviation of 1, 3, 4 about 8/3: sqrt(14/9).
  EXPECT_NEAR(set.series[0].deviation, std::sqrt(14.0 / 9.0), 1e-15);
}

TEST_F(SeriesLoading, NamesThatAreNoVariableAreLeftOut) {
  CZAVGridDoc& doc = open_sheet("names.zvd", {numeric("V1", {1, 2}), numeric("V2", {kEmpty, kEmpty})});
  DocumentSheetAccess sheet(doc);
  PlotSeriesSet set;
  // An unknown name is skipped without failing the call, and v1 adds no second series beside V1.
  // The call fails only when no series is left, as with X9 alone below.
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"X9", "V1", "v1"}, 2, kPlotKindLine));
  ASSERT_EQ(set.seriesCount, 1);
  EXPECT_EQ(set.series[0].name, "V1");
  EXPECT_FALSE(prepare_variable_series(set, sheet, {"X9"}, 2, kPlotKindLine));
  // The set still held V1 from the call before, so a failed call must also empty it.
  EXPECT_EQ(set.seriesCount, 0);
  // A series without a valid value: minimum, maximum and mean 0.
  ASSERT_TRUE(prepare_variable_series(set, sheet, {"V2"}, 2, kPlotKindLine));
  EXPECT_EQ(set.series[0].minimum, 0.0);
  EXPECT_EQ(set.series[0].maximum, 0.0);
  EXPECT_EQ(set.series[0].mean, 0.0);
}

TEST_F(SeriesLoading, CaseSeries) {
  CZAVGridDoc& doc = open_sheet("cases.zvd", {numeric("A", {1, 2, 3, 4}), numeric("B", {5, 6, 7, kEmpty}),
                                              numeric("C", {9, 9, 0.5, 8}), numeric("D", {1, 1, 2, 2})});
  DocumentSheetAccess sheet(doc, {1});  // the grid's rows play no part
  PlotSeriesSet set;
  // One mark per case: 0 keeps it, -1 leaves it out, so cases 3 and 4 remain. Each kept case
  // becomes a series with one point per column, A to D.
  prepare_case_series(set, sheet, 4, {-1, -1, 0, 0});
  ASSERT_EQ(set.seriesCount, 2);
  EXPECT_EQ(set.pointCount, 4);
  EXPECT_EQ(set.series[0].name, "3");
  EXPECT_EQ(set.series[1].name, "4");
  // The name counts cases from 1, but this index counts from 0, so the series named 3 carries 2.
  EXPECT_EQ(set.series[0].variable, 2);
  const std::vector<double> third{3, 7, 0.5, 2}, fourth{4, kEmpty, 8, 2};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(set.series[0].values[j], third[j]);
    EXPECT_EQ(set.series[1].values[j], fourth[j]);
  }
  EXPECT_EQ(set.series[1].minimum, 2.0);
  // Only the three valid values count: (4 + 8 + 2) / 3. The empty cell of B is left out of both
  // sum and divisor.
  EXPECT_DOUBLE_EQ(set.series[1].mean, 14.0 / 3.0);
  // One scale from 0.5 to 8: the minimum goes to 0 (0.5 < 1.6).
  EXPECT_DOUBLE_EQ(set.series[0].axisStart, 0.0);
  EXPECT_DOUBLE_EQ(set.series[0].axisEnd, set.series[1].axisEnd);
}

TEST_F(SeriesLoading, ScreeSeries) {
  PlotSeriesSet set;
  prepare_scree_series(set, 5, {2.9, 1.4, 0.8, 0.5, 0.4});
  ASSERT_EQ(set.seriesCount, 1);
  EXPECT_EQ(set.pointCount, 5);
  const PlotSeries& s = set.series[0];
  EXPECT_EQ(s.name, "Size of Eigenvalue");
  // One more value than pointCount is stored, a closing 0 that must stay out of the statistics.
  // The mean is 6.0 / 5 = 1.2; counting the extra slot would give 1.0.
  EXPECT_EQ(s.values.size(), 6u);
  EXPECT_EQ(s.values[5], 0.0);
  EXPECT_EQ(s.maximum, 2.9);
  EXPECT_DOUBLE_EQ(s.mean, 6.0 / 5.0);
  EXPECT_DOUBLE_EQ(s.axisStart, 0.0);
  EXPECT_DOUBLE_EQ(s.axisEnd, 3.0);
  EXPECT_DOUBLE_EQ(s.axisStep, 0.5);
  EXPECT_EQ(s.axisDecimals, 1);
}

TEST_F(SeriesLoading, MissingFlags) {
  zav_fixture::Variable b = numeric("B", {1, 9, 3, 4});
  b.missingKind = 1.0;
  b.missingCode1 = 9;
  CZAVGridDoc& doc = open_sheet("miss.zvd", {numeric("A", {kEmpty, 2, 3, 4}), b});
  DocumentSheetAccess sheet(doc, {3});  // no part either
  std::int32_t flags[4] = {0, 0, 0, 1};
  // Without a column list, the argument 1 is the index of column B, whose code 9 flags case 2.
  // Case 4 keeps its earlier 1, because flags are added and not cleared first.
  find_missing_cells(flags, sheet, nullptr, 4, 1, false);
  EXPECT_EQ((std::vector<std::int32_t>(flags, flags + 4)), (std::vector<std::int32_t>{0, 1, 0, 1}));
  const std::int32_t both[] = {0, 1};
  std::int32_t any[4] = {};
  // With a list, 2 is its length, and a case is flagged when either column is missing: A in case
  // 1, B in case 2.
  find_missing_cells(any, sheet, both, 4, 2, true);
  EXPECT_EQ((std::vector<std::int32_t>(any, any + 4)), (std::vector<std::int32_t>{1, 1, 0, 0}));
  std::int32_t exclusion[4] = {0, 0, 1, 0}, work[4] = {1, 1, 1, 1};
  // Column A is missing only in case 1. The exclusion array gains that case and keeps its earlier
  // mark on case 3, while work is overwritten with A's own flags, losing its starting ones.
  exclude_missing_cases(sheet, 0, 4, exclusion, work);
  EXPECT_EQ((std::vector<std::int32_t>(exclusion, exclusion + 4)), (std::vector<std::int32_t>{1, 0, 1, 0}));
  EXPECT_EQ((std::vector<std::int32_t>(work, work + 4)), (std::vector<std::int32_t>{1, 0, 0, 0}));
}

}  // namespace
