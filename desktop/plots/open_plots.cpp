/*
 * Keeps a sheet's fixed table of open plots dense: adding and taking pack it before they use it
 * and removing packs it afterwards, so the live entries sit at the front in the order they came.
 */
#include "plots/open_plots.h"

namespace {

// Packs the table: entries with a window first, in their order.
void pack(CZAVGridDoc& sheet) {
  std::vector<OpenPlotEntry> kept;
  for (OpenPlotEntry& e : sheet.openPlots)
    if (e.window) kept.push_back(std::move(e));
  // Slots past the kept entries are overwritten with blank ones, because the moves above leave
  // their old contents unspecified.
  for (std::size_t i = 0; i < sheet.openPlots.size(); ++i)
    sheet.openPlots[i] = i < kept.size() ? std::move(kept[i]) : OpenPlotEntry{};
}

}  // namespace

int open_plot_count(const CZAVGridDoc& sheet) {
  int n = 0;
  for (const OpenPlotEntry& e : sheet.openPlots)
    if (e.window) ++n;
  return n;
}

bool register_open_plot(CZAVGridDoc& sheet, QObject* window, int kind, const PlotRequest& request) {
  pack(sheet);
  // After the packing, the first free slot is the one behind the last live entry.
  for (OpenPlotEntry& e : sheet.openPlots)
    if (!e.window) {
      e.window = window;
      e.kind = kind;
      e.request = request;
      return true;
    }
  return false;
}

void remove_open_plots(CZAVGridDoc& sheet, const QObject* window) {
  for (OpenPlotEntry& e : sheet.openPlots)
    if (e.window.data() == window) e = OpenPlotEntry{};
  pack(sheet);
}

std::vector<OpenPlotEntry> take_open_plots(CZAVGridDoc& sheet) {
  pack(sheet);
  std::vector<OpenPlotEntry> used;
  for (OpenPlotEntry& e : sheet.openPlots)
    if (e.window) used.push_back(std::move(e));
  sheet.openPlots.fill(OpenPlotEntry{});
  return used;
}
