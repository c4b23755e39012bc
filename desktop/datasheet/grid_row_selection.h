// The case selection of a data sheet is the set of grid rows holding a
// selected cell. These read and change it (rows 1-based).
#pragma once

#include <vector>

class CZAVGridView;

// The rows holding a selected cell, ascending; the current cell alone,
// which the grid selects as it moves, selects no case.
std::vector<int> selected_grid_rows(const CZAVGridView* view);
// Selects (or unselects) the whole rows first to last.
void select_grid_rows(CZAVGridView* view, int first, int last, bool select = true);
// Clears the selection: unselects every row from the first selected to the
// last, when any is selected.
void clear_grid_row_selection(CZAVGridView* view);
