// The chart builders and their table: each plot kind's document title,
// child id and builder. A builder fills one chart's record through the chart
// binding from the sheet the plot was asked in and the plot's own request
// copy; each chart owns its series (PlotChart). Kinds without a builder
// build nothing (their commands stay greyed).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chart_binding.h"
#include "plots/series_loading.h"

class CZAVGridDoc;
struct PlotRequest;
struct HistogramState;

inline constexpr int kPlotKindMultipleFrame = 13;
inline constexpr int kPlotKindMissingData = 14;

// Where and from what a builder builds: the chart's parent, the rectangle
// (left, top, right, bottom in the parent's coordinates), whether it is a
// frame of a multiple-frame plot, the sheet and the request copy.
struct PlotBuildArgs {
  ChartParent* parent = nullptr;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool inFrame = false;
  CZAVGridDoc* sheet = nullptr;
  const PlotRequest* request = nullptr;
};

struct PlotChart;
// What a kind keeps per chart between its notifications: its own subclass
// of this, in PlotChart::state.
struct PlotChartState {
  virtual ~PlotChartState() = default;
};
// A chart's answer to its notification `code` (chart_codes::kNotify*). It
// gets "destroyed" too, before the view releases the chart's series.
using PlotChartHandler = void (*)(PlotChart& chart, int code);

// One chart of a plot window and what its builder made for it.
struct PlotChart {
  ChartHandle chartHandle = nullptr;
  int kind = 0;
  PlotSeriesSet data;
  // A line plot of cases: its mode and flags (0 = case to plot).
  std::int16_t caseMode = 0;
  std::vector<std::int32_t> caseFlags;
  // A histogram: its bins and curve state, for its painting and read-out.
  std::shared_ptr<HistogramState> histogram;
  // A box plot: each box's median (FLT_MAX: no box), for its median line.
  std::vector<double> boxMedians;
  // Set by the builder: the chart's answers to its notifications (none:
  // only "destroyed", which the view handles) and what they keep. Both live
  // as long as this record, across a rebuild in place.
  PlotChartHandler handler = nullptr;
  std::unique_ptr<PlotChartState> state;
  // What the chart was built from, set by the view before the builder runs
  // (a rebuild in place builds from it again); its request stays valid
  // while the view lives.
  PlotBuildArgs args;

  // The kind's own state, null when it has none or another's.
  template <typename State>
  State* state_as() const {
    return dynamic_cast<State*>(state.get());
  }
};

// True when the chart was made (its handle in chart.chartHandle).
using PlotBuilder = bool (*)(PlotChart& chart, const PlotBuildArgs& args);

struct PlotKindRow {
  int kind;
  const char* title;  // the document's title
  int childId;        // the kind's Data Plot command id
  PlotBuilder build;  // none: the kind builds nothing in this build
};
// The row of `kind`; none for a kind of no plot.
const PlotKindRow* plot_kind_row(int kind);
// The row of Data Plot command `id`; none for other ids.
const PlotKindRow* plot_kind_row_of_command(int id);

// Before the first line plot after a line-plot dialog: takes the dialog's
// case mode and flags over (clearing both); in scree mode the case mode is
// cleared and nothing is taken. Case mode without flags plots variables.
void take_line_plot_cases(PlotChart& chart);

bool build_line_plot(PlotChart& chart, const PlotBuildArgs& args);
bool build_area_plot(PlotChart& chart, const PlotBuildArgs& args);

// The histogram (histogram_builder.cpp); the chart's inner plot area.
bool build_histogram(PlotChart& chart, const PlotBuildArgs& args);
// The histogram's answer to its chart's notification `code`
// (histogram_readout.cpp).
void histogram_notification(PlotChart& chart, int code);
ChartRect get_plot_area(ChartHandle chart);
// The bar chart (bar_chart_builder.cpp).
bool build_bar_chart(PlotChart& chart, const PlotBuildArgs& args);
// The pie chart (pie_chart_builder.cpp).
bool build_pie_plot(PlotChart& chart, const PlotBuildArgs& args);
// The box plot (box_plot_builder.cpp).
bool build_box_plot(PlotChart& chart, const PlotBuildArgs& args);
