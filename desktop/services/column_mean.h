// The mean of a data-sheet column.
#pragma once

// Mean of the cells that are not empty (exact 1.0e35 pattern); 0 when none.
double column_mean(const double* cells, int count);
