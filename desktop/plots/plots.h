// Data plots: their face to the shell and the data sheet. Templates 138
// (plot windows and chart files) and 143 (the factor analysis's scree plot)
// make a CZAVPlotDoc with a CZAVPlotView in a CChildFrame.
#pragma once

class CDocTemplate;
class CDocument;
class QWidget;

// Document and view of templates 138 and 143 (plot_doc.h, plot_view.h).
class CZAVPlotDoc;
class CZAVPlotView;
// The plot dialogs the data-sheet view runs (plot_dialogs.h).
class CdlgDataplotLine;  // kinds 1, 2, 7, 11

// A new plot document.
CDocument* create_plot_document();
// The frame and view of a plot document (plot_view.cpp).
bool make_plot_frame(CDocTemplate* tmpl, CDocument* doc);
// Whether Data Plot command `id` is built: a kind with a builder, or the
// multiple-frame plot.
bool is_plot_command(int id);
// Runs it for the command's sheet: its dialog (none for the multiple-frame
// plot and the scree plot), the request, a new plot window.
void run_plot_command(int id, QWidget* parent);
