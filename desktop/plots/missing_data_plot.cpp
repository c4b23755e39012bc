/*
 * Draws a sheet's missing values either as rows of markers, one row per case, or as a map of
 * z-scores. prepare_missing_data marks missing cells, then excluded cases, then takes means and
 * deviations with the exclusions applied and flags outliers; each step needs the one before.
 * build_missing_data_plot runs it, fills the chart and hands the data to the chart's state.
 * missing_data_notification later answers clicks and axis labels with the help of that kept data.
 */
#include "plots/missing_data_plot.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "plots/builder_support.h"
#include "plots/plot_doc.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

namespace {

// Red sits in the lowest byte and blue in the third, so rgb(0, 0, 255) is 0xFF0000.
constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r + 256 * g + 65536 * b);
}

// What a missing-data chart keeps for its read-out: the data it drew.
struct MissingDataState : PlotChartState {
  MissingDataSeries data;
};

}  // namespace

// exclude_share is a fraction of the variables, not a percentage. Everything in m is replaced, so
// nothing from an earlier run survives.
void prepare_missing_data(MissingDataSeries& m, DataSheetAccess& sheet, double exclude_share,
                          double outlier_deviations) {
  m = MissingDataSeries{};
  CZAVGridDoc& doc = sheet.sheet_document();
  const int V = doc.GetVariableCount(), C = std::max(sheet.row_count(), 0);
  m.variables = V;
  m.cases = C;
  m.columns.assign(V, std::vector<double>(static_cast<std::size_t>(C), 0.0));
  m.missing.assign(V, std::vector<char>(static_cast<std::size_t>(C), 0));
  m.numeric.assign(V, false);
  for (int v = 0; v < V; ++v) m.names.push_back(doc.GetVariableName(v));
  m.caseExcluded.assign(static_cast<std::size_t>(C) + 1, 0);
  m.caseOutlier.assign(static_cast<std::size_t>(C), 0);
  m.means.assign(V, 0.0);
  m.deviations.assign(V, 0.0);
  std::vector<int> counts(static_cast<std::size_t>(C), 0);
  for (int v = 0; v < V; ++v) {
    const DataSheetVariableRecord& record = doc.GetVariableRecord(v);
    // The sheet's columns are counted from 1 here, while the document's records start at 0. A
    // column that is not numeric or cannot be read becomes zeros with no missing cells, yet still
    // counts in V for the exclusion share.
    if (!record.is_numeric() || C == 0 || !sheet.read_column(v + 1, m.columns[v].data())) {
      std::fill(m.columns[v].begin(), m.columns[v].end(), 0.0);
      continue;
    }
    m.numeric[v] = true;
    for (int c = 0; c < C; ++c)
      if (is_missing_value(m.columns[v][c], record) || m.columns[v][c] >= kPlotMissingMarker) {
        m.missing[v][c] = 1;
        ++counts[c];
      }
  }
  // The comparison is strict: with 4 variables and a share of 0.25, one missing cell (0.25) keeps
  // the case and two (0.5) exclude it. Testing V first avoids a division by zero.
  for (int c = 0; c < C; ++c)
    m.caseExcluded[c] = V > 0 && static_cast<double>(counts[c]) / V > exclude_share ? 1 : 0;
  std::vector<double> values(static_cast<std::size_t>(C) + 1);
  for (int v = 0; v < V; ++v) {
    if (!m.numeric[v]) continue;
    const int n = get_valid_values(sheet, values.data(), v + 1, m.caseExcluded.data());
    double sum = 0;
    int used = 0;
    for (int i = 0; i < n; ++i)
      if (!is_plot_missing(values[i])) {
        sum += values[i];
        ++used;
      }
    m.means[v] = used > 0 ? sum / used : 0.0;
    m.deviations[v] = population_sd(values.data(), n, m.means[v]);
    // Without spread both limits would equal the mean, and the inclusive test below would flag
    // every case holding that value.
    if (m.deviations[v] <= 0) continue;
    const double lo = m.means[v] - outlier_deviations * m.deviations[v];
    const double hi = m.means[v] + outlier_deviations * m.deviations[v];
    // Values on a limit count as outliers: mean 10, deviation 2 and a factor of 3 flag 4 and 16
    // themselves. One such value in one variable is enough to flag the whole case.
    for (int c = 0; c < C; ++c)
      if (!m.missing[v][c] && (m.columns[v][c] >= hi || m.columns[v][c] <= lo)) m.caseOutlier[c] = 1;
  }
}

// Returns a z-score or a code for a cell without one: 9999 for a column that is not numeric or has
// no spread, 15 for an excluded case, 11 for a missing cell. The order of the tests decides when
// several apply, and the deviation is tested before it divides. A value of 14 with mean 10 and
// deviation 2 gives 2.
double missing_map_z(const MissingDataSeries& m, int v, int c) {
  if (!m.numeric[v]) return 9999.0;
  if (m.caseExcluded[c] == 1) return 15.0;
  if (m.missing[v][c]) return 11.0;
  if (m.deviations[v] == 0) return 9999.0;
  return (m.columns[v][c] - m.means[v]) / m.deviations[v];
}

// Exclusion is tested first, so a case that is both excluded and an outlier gets the exclusion
// colour when both displays are on.
std::uint32_t missing_case_colour(const MissingDataSeries& m, int c, bool exclude, bool outliers) {
  if (exclude && m.caseExcluded[c] == 1) return rgb(128, 0, 64);
  if (outliers && m.caseOutlier[c] == 1) return rgb(0, 0, 255);
  return rgb(0, 255, 0);
}

QString missing_data_readout(const MissingDataSeries& m, bool z_map, int s, int p, double y) {
  // Series and point swap roles between the two charts. In the map the series is the variable and
  // the point the case; in the marker plot the series runs from the last case to the first, so
  // with 20 cases series 19 is case 1.
  const int variable = z_map ? s : p;
  const int number = z_map ? p + 1 : m.cases - s;
  if (variable < 0 || variable >= m.variables || number < 1 || number > m.cases) return {};
  const double value = z_map ? y : m.columns[variable][static_cast<std::size_t>(number) - 1];
  return QString::fromLatin1(c_format(" Variable:%8s\nCase:    %8d\nValue:%12.3f",
                                      m.names[static_cast<std::size_t>(variable)].c_str(), number, value)
                                 .c_str());
}

// Rows count from the bottom and cases from the top: with 20 cases, row 1 is case 20 and row 20 is
// case 1. Text that is no finite number gives an empty string, which the caller takes as nothing
// to show.
QString missing_data_case_label(int cases, const QString& shown) {
  bool ok = false;
  const double n = shown.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(n)) return {};
  return QString::number(cases - static_cast<long long>(std::llround(n)) + 1);
}

bool build_missing_data_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  const PlotRequest& q = *args.request;
  auto kept = std::make_unique<MissingDataState>();
  MissingDataSeries& m = kept->data;
  {
    PlotSheetAccess access(*args.sheet);
    // The outlier limits only count when outliers are asked for.
    prepare_missing_data(m, access.access(), q.missingExcludeShare, q.missingOutlierDeviations);
  }
  m.zScoreMap = q.missingZScoreMap == 1;
  if (q.missingOutliers != 1) std::fill(m.caseOutlier.begin(), m.caseOutlier.end(), 0);
  const int V = m.variables, C = m.cases;
  // This comes before any chart is created, so on an empty sheet the PlotChart is left as it was
  // and the prepared data is freed on return.
  if (V == 0 || C == 0) {
    show_no_valid_values();
    return false;
  }
  CZAVGridDoc& doc = *args.sheet;
  const int w = args.right - args.left, h = args.bottom - args.top;
  ChartHandle c;
  if (q.missingZScoreMap == 1) {
    c = chart_create(0x90428D02u, -1, args.parent, args.left, args.top, w, h, 0, 0, 57396);
    chart_send(c, 0x69, 0, 0x80);
    chart_open_data(c, kBlockValues, V, C);
    for (int v = 0; v < V; ++v)
      for (int k = 0; k < C; ++k) {
        const double z = missing_map_z(m, v, k);
        // The codes from 11 up become gaps in the map, so missing and excluded cells stay blank.
        chart_set_value(c, v, k, z < 11.0 ? z : kNoPoint);
      }
    for (int side : {2, 3, 0}) chart_send(c, kTitleFont, side, 0x109);
    chart_set_axis(c, kAxisXStep, 5.0);
    chart_set_axis(c, kAxisYMinimum, -5.0);
    chart_set_axis(c, kAxisYMaximum, 5.0);
    chart_send(c, kTitle, 3, "Case Sequence");
    chart_send(c, kTitle, 0, "Z Scores");
    chart_send(c, kTitle, 2, "Z Score Map with Missing Cells");
    chart_send(c, 0x47, 0x100, 0);
    chart_send(c, 0x6a, 0, 4);
    chart_send(c, kSlotWidth, 15, 0);
    chart_send(c, 7, 0, 0);
    chart_send(c, 0x51, 0, 100);
    chart_send(c, 0x52, 0, 80);
    chart_send(c, kDecimals, 0, 0);
    chart_close_data(c, kBlockValues);
  } else {
    c = chart_create(0x90401C04u, -1, args.parent, args.left, args.top, w, h, 0, 0, 57396);
    chart_send(c, 0x69, 0, 0x80);
    chart_send(c, 0x47, 0x10, 0);
    // Case c is series C - 1 - c: case 1 at the top.
    chart_open_data(c, kBlockValues, C, V);
    for (int v = 0; v < V; ++v) {
      for (int k = 0; k < C; ++k)
        chart_set_value(c, C - 1 - k, v,
                        m.numeric[v] && m.missing[v][k] ? kNoPoint : static_cast<double>(C - k));
      chart_send(c, kPointLabel, v, QString::fromLatin1(doc.GetVariableName(v).c_str()));
    }
    chart_open_data(c, kBlockColours, C);
    for (int k = 0; k < C; ++k)
      chart_send(c, kColour, C - 1 - k,
                 static_cast<std::int64_t>(
                     missing_case_colour(m, k, q.missingExclude == 1, q.missingOutliers == 1)));
    chart_close_data(c, kBlockColours);
    for (int side : {2, 3, 0}) chart_send(c, kTitleFont, side, 0x109);
    chart_send(c, kTitle, 0, "Case Sequence");
    chart_send(c, kTitle, 2, "Missing Data Plot");
    chart_send(c, 5, 1, 0);
    chart_send(c, kMarkerSize, 0, 8);
    const std::int64_t plot_width = chart_low(chart_send(c, kPixel, kPixelPlotSize, 0));
    // Each variable gets 16 pixels plus 16 to spare, and what is left is halved between the sides.
    // A width of 600 with 10 variables gives (600 - 160 - 16) / 2 = 212; with 40 variables the
    // result is negative and 40 is used.
    const int margin = std::max(40, static_cast<int>((plot_width - 16 * V - 16) / 2.0));
    chart_send(c, kMargin, 0, margin);
    chart_send(c, kMargin, 1, margin);
    chart_send(c, kSlotWidth, 14, 0);
    chart_set_axis(c, kAxisCode5, 1.0);
    chart_send(c, 0x0F, 0x10, 0);
    chart_set_axis(c, kAxisYMinimum, 1.0);
    chart_set_axis(c, kAxisYMaximum, static_cast<double>(C));
    chart_send(c, 0x6a, 0, 4);
    chart_send(c, kDecimals, 0, 0);
    chart_close_data(c, kBlockValues);
  }
  chart.chartHandle = c;
  // Only the pointer moves, not the data it owns, so the reference m stays valid for the loop
  // below.
  chart.state = std::move(kept);
  chart.handler = missing_data_notification;
  chart.caseFlags.clear();
  // One flag per case in sheet order, -1 for excluded and 2 for kept; the list stays empty when
  // exclusion was not asked for.
  if (q.missingExclude == 1)
    for (int k = 0; k < C; ++k) chart.caseFlags.push_back(m.caseExcluded[k] == 1 ? -1 : 2);
  return true;
}

void missing_data_notification(PlotChart& chart, int code) {
  ChartHandle c = chart.chartHandle;
  const auto* state = chart.state_as<MissingDataState>();
  if (!c || !state) return;
  const MissingDataSeries* m = &state->data;
  const std::int64_t hit = chart_send(c, kHit, 0, 0);
  // A negative hit means no point was struck, so it must be ruled out before it is split into
  // series and point.
  if (code == kNotifyClick && hit >= 0) {
    const std::int32_t s = chart_low(hit), p = chart_high(hit);
    const QString text = missing_data_readout(*m, m->zScoreMap, s, p, chart_value_at(c, s, p, kValueY));
    if (!text.isEmpty()) chart_send(c, kReadout, 0, text);
  } else if (code == kNotifyLabelShown && !m->zScoreMap && chart_low(hit) == 1) {
    // A vertical label: the row from the bottom becomes its case.
    QString shown;
    chart_send(c, kLabelShown, 0, &shown);
    const QString read = missing_data_case_label(m->cases, shown);
    if (!read.isEmpty()) chart_send(c, kReadout, 0, read);
  }
}
