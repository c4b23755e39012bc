// The pie chart's numbers: the distinct valid values of one variable and
// the share of the valid cases each has.
#pragma once

#include <QString>
#include <vector>

class DataSheetAccess;

struct PieSlices {
  std::vector<double> values;  // ascending
  std::vector<double> shares;  // 0 .. 1, adding up to 1
};

// Slices of 0-based `variable` (missing cells and unselected rows left
// out): their number, 0 with no valid value, -1 with more than 15.
int find_pie_categories(PieSlices& pie, DataSheetAccess& sheet, int variable, int cases);
// A slice's label: the value with "%-6g", then the share in per cent with
// "%5.2lf%%".
QString pie_slice_label(double value, double share);
