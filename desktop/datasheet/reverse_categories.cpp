/*
 * Mirrors a variable's category codes end for end, first in the sorted label record and then in
 * the data values.
 */
#include "datasheet/reverse_categories.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/data_sheet_records.h"
#include "statistics/library/statistics_library.h"

namespace {

// A value text, read over at most its 3 bytes.
std::string value_text(const ValueLabelEntry& e) {
  return std::string(e.value.data(), strnlen(e.value.data(), e.value.size()));
}

// Text that does not start with a number reads as code 0.
int entry_code(const ValueLabelEntry& e) {
  return static_cast<std::int16_t>(std::atol(value_text(e).c_str()));
}

}  // namespace

void reverse_categories(ValueLabelRecord& record, std::vector<double>& values, bool codes, bool names) {
  int c = std::clamp(static_cast<int>(record.entryCount), 0, ValueLabelRecord::kMaxEntries);
  static_assert(sizeof(ValueLabelEntry) == 12);
  qsort(record.entries.data(), c, static_cast<int>(sizeof(ValueLabelEntry)), compare_record_numbers);
  if (c > 0) {
    const std::string last = value_text(record.entries[c - 1]);
    char* end = nullptr;
    const double v = std::strtod(last.c_str(), &end);
    if (end != last.c_str() && *end == '\0' && v == 99.0) --c;
  }
  record.entryCount = c;
  // Stops at the middle: with 5 entries, 0 swaps with 4 and 1 with 3, and entry 2 stays.
  for (int k = 0; k < c - 1 - k; ++k) {
    ValueLabelEntry& a = record.entries[k];
    ValueLabelEntry& b = record.entries[c - 1 - k];
    if (codes) std::swap(a.value, b.value);
    if (names) std::swap(a.label, b.label);
  }
  std::vector<int> old_codes(static_cast<std::size_t>(c));
  for (int k = 0; k < c; ++k) old_codes[k] = entry_code(record.entries[k]);
  for (double& value : values)
    for (int k = 0; k < c; ++k)
      if (value == old_codes[k]) {
        // Mirroring works whether or not the texts were swapped: with codes 1, 2, 3 or 3, 2, 1, a
        // value 1 becomes 3. Without the break, that 3 could match a later entry and turn back
        // into 1.
        value = old_codes[c - 1 - k];
        break;
      }
}
