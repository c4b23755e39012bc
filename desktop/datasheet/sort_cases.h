// Sort cases: one case order computed from up to three key variables, each
// ascending or descending, applied to every column of the sheet so that each
// case keeps its values together. Names, records and value labels stay.
#pragma once

#include <vector>

class DataSheetAccess;

struct SortKey {
  int variable = -1;  // 0-based
  bool ascending = true;
};

// Reorders the sheet's cases by `keys` (the first key ranks first). Empty
// cells sort after every number on an ascending key; texts compare byte by
// byte as unsigned values up to their first zero byte. Equal cases keep no
// particular order. Every column is read before any is stored, so a failed
// read leaves the sheet unchanged (false, no message); a working area that
// cannot be had shows " Do not have enough memory space" (false). True marks
// the sheet modified and repaints it.
bool sort_cases(DataSheetAccess& sheet, const std::vector<SortKey>& keys);
