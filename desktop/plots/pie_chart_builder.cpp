// The pie chart's chart (type 5): one series, a slice per distinct value.
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "plots/builder_support.h"
#include "plots/histogram.h"
#include "plots/pie_chart.h"
#include "plots/plot_builders.h"
#include "plots/plot_doc.h"
#include "statistics/library/statistics_library.h"

using namespace chart_codes;

// Checks the data before it creates the chart, so a false return leaves no chart behind and
// chart.chartHandle unchanged.
bool build_pie_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.sheet || !args.request) return false;
  const int variable = args.sheet->FindVariable(args.request->variableName.toLatin1().toStdString());
  PieSlices pie;
  // A name that FindVariable does not know leaves k at 0, so it ends in the same message as a
  // variable without valid values.
  int k = 0;
  if (variable >= 0) {
    // The sheet access lives only in this block and is gone before a message box or the chart
    // comes up.
    PlotSheetAccess access(*args.sheet);
    k = find_pie_categories(pie, access.access(), variable, args.sheet->GetRowCount());
  }
  // The negative count is find_pie_categories' sign for too many distinct values; it must be
  // caught before k is used as a size.
  if (k < 0) {
    message_box(
        QString::fromLatin1(c_format(" Variable has more than%3d values.", kMaxPlotCategories).c_str()));
    return false;
  }
  if (k == 0) {
    show_no_valid_values();
    return false;
  }
  ChartHandle c = chart_create(args.inFrame ? 0x10000105u : 0x00400D05u, -1, args.parent, args.left, args.top,
                               args.right - args.left, args.bottom - args.top, 0, 0, 57414);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  chart_open_data(c, kBlockValues, 1, k);
  // Slice j takes its size and its label from the same index of the two parallel vectors.
  for (int j = 0; j < k; ++j) {
    chart_set_value(c, 0, j, pie.shares[static_cast<std::size_t>(j)]);
    chart_send(
        c, kPointLabel, j,
        pie_slice_label(pie.values[static_cast<std::size_t>(j)], pie.shares[static_cast<std::size_t>(j)]));
  }
  chart_close_data(c, kBlockValues);
  chart_send(c, 0x1c, 0, 0xFFFFFF);
  chart_send(c, 0x52, 0, 60);
  chart_send(c, 0x65, 0, 30);
  chart_send(c, kTitle, 2, "Pie chart");
  chart_send(c, kTitle, 3, args.request->variableName);
  for (int w : {2, 3}) chart_send(c, kTitleFont, w, 0x109);
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, kStyleFlags, 0, 0x1000);
  chart_send(c, 0x67, 0, k < 7 ? 2 : 3);
  return true;
}
