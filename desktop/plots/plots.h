// Data plots: their face to the shell and the data sheet. The plot document,
// view and dialogs come with the plots' own issue; until then templates 138
// (chart files, plot windows) and 143 (scree plot) make no document.
#pragma once

class CDocument;

// Document and view of templates 138 and 143 (frame CChildFrame).
class CZAVPlotDoc;
class CZAVPlotView;
// The plot dialogs the data-sheet view runs.
class CdlgDataplotBar;        // kind 5
class CdlgDataplotError;      // kind 12
class CdlgDataplotHistogram;  // kind 3
class CdlgDataplotLine;       // kinds 1, 2, 7, 11
class CdlgDataplotMissing;    // kind 14
class CdlgDataplotQuantile;   // kinds 4, 6, 8
class CdlgDataplotScatter;    // kind 9
class CdlgDataplotSurface;    // kind 16

// A new plot document, or none while the plots are not available.
CDocument* create_plot_document();
// Whether the plot dialogs can be run.
bool plot_dialogs_available();
