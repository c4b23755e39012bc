/*
 * Gives callers a new plot document as a plain CDocument, so they need not include plot_doc.h.
 */
#include "plots/plots.h"

#include "plots/plot_doc.h"

CDocument* create_plot_document() { return new CZAVPlotDoc; }
