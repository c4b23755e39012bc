#include "plots/plots.h"

// The plots are not part of this build yet.
CDocument* create_plot_document() { return nullptr; }
bool plot_dialogs_available() { return false; }
