// The data sheet's table of open plots (CZAVGridDoc::openPlots): every
// single plot registers its window, kind and request copy when built; the
// multiple-frame plot gathers and empties the table; a plot window that
// closes takes its entries out. The used entries are the first ones, in the
// order the plots registered.
#pragma once

#include <QObject>
#include <vector>

#include "datasheet/grid_doc.h"

// Number of used entries (entries whose window has gone count as free).
int open_plot_count(const CZAVGridDoc& sheet);
// Writes the plot into the first free entry; false when all 12 are used.
bool register_open_plot(CZAVGridDoc& sheet, QObject* window, int kind, const PlotRequest& request);
// Removes every entry of `window` (and of windows that have gone); the
// later entries move up.
void remove_open_plots(CZAVGridDoc& sheet, const QObject* window);
// The used entries in table order, then the table emptied.
std::vector<OpenPlotEntry> take_open_plots(CZAVGridDoc& sheet);
