// The grid view of the current data sheet, for the analyses and data
// operations that read columns and selections through the grid (desktop_ui).
#pragma once

class CZAVGridView;

// While a command routed through a data-sheet view runs, that view;
// otherwise the first view of the current data sheet, or, when it has none,
// the active view of the main frame's active child window when that is a
// grid view; none when no window is open.
CZAVGridView* get_data_sheet_view();
