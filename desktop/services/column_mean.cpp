/*
 * Averages the non-missing cells of a column in one pass, telling missing cells by bit pattern,
 * not by value.
 */
#include "services/column_mean.h"

#include <cstring>

#include "common/data_sheet_records.h"

double column_mean(const double* cells, int count) {
  double sum = 0.0;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &cells[i], sizeof bits);
    if (bits == kMissingCellBits) continue;
    sum += cells[i];
    ++n;
  }
  return n > 0 ? sum / n : 0.0;
}
