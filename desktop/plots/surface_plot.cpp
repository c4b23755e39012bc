/*
 * Draws a 100 x 100 grid of heights as a surface chart with 51 colours. build_surface_plot checks
 * the request, creates the chart, sends colours and then values as separate data blocks, and sets
 * the axis from the extremes met on the way. The palette and title functions supply what it sends.
 */
#include "plots/surface_plot.h"

#include <algorithm>
#include <cmath>

#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "plots/builder_support.h"

using namespace chart_codes;

namespace {

constexpr int kSurfaceSide = 100;
constexpr int kSurfaceColours = 51;

}  // namespace

void fill_surface_palette(std::array<int, 204>& red, std::array<int, 204>& green,
                          std::array<int, 204>& blue) {
  for (int i = 0; i < 204; ++i) {
    // Within a run one channel moves in steps of 5 while the others hold. Entry 60 is run 1, step
    // 45: red 0, green 255, blue 210.
    const int run = i / 51, step = 5 * (i % 51);
    red[i] = run < 2 ? 0 : run == 2 ? step : 255;
    green[i] = run == 0 ? step : run < 3 ? 255 : 255 - step;
    blue[i] = run == 0 ? 255 : run == 1 ? 255 - step : 0;
  }
}

std::uint32_t surface_colour(int c) {
  std::array<int, 204> red{}, green{}, blue{};
  fill_surface_palette(red, green, blue);
  // Colour 10 reads entry 40, which is red 0, green 200, blue 255. Colour 50 would land on entry
  // 200, so it is sent to 203, the ramp's red end; negative numbers use entry 0.
  const int e = c < 50 ? 4 * std::max(c, 0) : 203;
  return static_cast<std::uint32_t>(red[e] + 256 * green[e] + 65536 * blue[e]);
}

QString surface_title(const QString& formula) {
  const QString shown = formula.startsWith(QLatin1String("V3")) ? formula.mid(2) : formula;
  return QStringLiteral("Surface Plot \n") + shown;
}

bool build_surface_plot(PlotChart& chart, const PlotBuildArgs& args) {
  if (!args.request) return false;
  const std::vector<double>& z = args.request->surfaceZ;
  // Tested before the chart is created, so a refusal leaves `chart` unchanged.
  if (z.size() < static_cast<std::size_t>(kSurfaceSide) * kSurfaceSide) {
    show_no_valid_values();
    return false;
  }
  ChartHandle c = chart_create(args.inFrame ? 0x1000010Au : 0x400D0Au, -1, args.parent, args.left, args.top,
                               args.right - args.left, args.bottom - args.top, 0, 0, 57420);
  chart.chartHandle = c;
  chart_send(c, 0x69, 0, 0x80);
  chart_set_axis(c, kAxisYStep, 5.0);
  chart_open_data(c, kBlockColours, kSurfaceColours);
  for (int k = 0; k < kSurfaceColours; ++k)
    chart_send(c, kColour, k, static_cast<std::int64_t>(surface_colour(k)));
  chart_close_data(c, kBlockColours);
  chart_open_data(c, kBlockValues, kSurfaceSide, kSurfaceSide);
  double lo = z[0], hi = z[0];
  for (int k = 0; k < kSurfaceSide; ++k)
    for (int i = 0; i < kSurfaceSide; ++i) {
      // The heights lie row after row: k = 2, i = 5 reads element 205.
      const double v = z[static_cast<std::size_t>(k) * kSurfaceSide + i];
      chart_set_value(c, k, i, v);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  chart_close_data(c, kBlockValues);
  chart_send(c, kTitle, 2, surface_title(args.request->surfaceFormula));
  // Widened to whole numbers so that every height fits: heights from -1.3 to 2.1 give an axis from
  // -2 to 3.
  chart_set_axis(c, kAxisYMinimum, std::floor(lo));
  chart_set_axis(c, kAxisYMaximum, std::ceil(hi));
  chart_send(c, kSlotWidth, 4, 0);
  for (int w : {2, 3, 0}) chart_send(c, kTitleFont, w, 0x109);
  chart_send(c, 0x6a, 0, 4);
  chart_send(c, 0x1b, 0, 0xFFFFFF);
  chart_send(c, kDecimals, 3, 0);
  return true;
}
