/*
 * Computes grouping columns from plain value vectors and builds the category records that describe
 * them. Both grouping functions return a new vector in case order and leave their input unchanged;
 * they differ in what a missing case gets, an empty cell or its old value.
 */
#include "datasheet/grouping.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/data_sheet_records.h"
#include "datasheet/data_access.h"
#include "statistics/library/statistics_library.h"

std::vector<double> equal_groups(const std::vector<double>& values, int groups,
                                 const DataSheetVariableRecord& record, bool* same_size) {
  const int n = static_cast<int>(values.size());
  std::vector<double> keys(values);
  int valid = 0;
  for (double& v : keys)
    if (is_missing_value(v, record))
      v = kMissingCell;
    else
      ++valid;
  if (same_size) *same_size = valid % groups == 0;
  std::vector<std::int32_t> order(static_cast<std::size_t>(n));
  // The loop below takes the first `valid` positions of this order, so it relies on kMissingCell
  // sorting after the valid values.
  index_sort_values(keys.data(), n, order.data());
  std::vector<double> out(values.size(), kMissingCell);
  // With 11 valid cases in 4 groups, base is 2 and extra is 3, giving sizes 3, 3, 3 and 2. The
  // split goes by position, so equal values can land in neighbouring groups.
  const int base = valid / groups, extra = valid % groups;
  int position = 0;
  for (int g = 0; g < groups; ++g) {
    const int size = base + (g < extra ? 1 : 0);
    for (int i = 0; i < size; ++i) out[order[position++]] = g + 1;
  }
  return out;
}

void set_category_entry(ValueLabelRecord& record, int i, const std::string& label, const std::string& value) {
  ValueLabelEntry& e = record.entries.at(static_cast<std::size_t>(i));
  e.label.fill(0);
  e.value.fill(0);
  // The label keeps a final zero byte; the value text may fill its whole field and then has none.
  std::memcpy(e.label.data(), label.data(), std::min(label.size(), e.label.size() - 1));
  std::memcpy(e.value.data(), value.data(), std::min(value.size(), e.value.size()));
}

ValueLabelRecord equal_group_record(const std::string& name, int groups) {
  ValueLabelRecord record;
  set_name_slot(record.variableName.data(), name);
  for (int i = 0; i < groups; ++i)
    set_category_entry(record, i, "GROUP" + std::to_string(i + 1), std::to_string(i + 1));
  record.entryCount = groups;
  return record;
}

bool in_category(const CustomCategory& c, double v) {
  // With flags 2 and the range 1 to 5, 1 belongs to the category and 5 does not.
  const bool above = (c.flags & 2) ? c.lower <= v : c.lower < v;
  const bool below = (c.flags & 1) ? v <= c.upper : v < c.upper;
  return above && below;
}

std::vector<double> custom_groups(const std::vector<double>& values,
                                  const std::vector<CustomCategory>& categories,
                                  const DataSheetVariableRecord& record) {
  std::vector<double> out(values);
  for (double& v : out) {
    if (is_missing_value(v, record)) continue;
    for (const CustomCategory& c : categories)
      if (in_category(c, v)) {
        v = c.code;
        // Stopping here also keeps the new code from being tested against later ranges and recoded
        // again.
        break;
      }
  }
  return out;
}

void merge_category_lists(const std::vector<ValueLabelRecord>& fresh,
                          std::vector<ValueLabelRecord>& document) {
  // Built apart from `document`, whose old records are still being read.
  std::vector<ValueLabelRecord> merged(fresh);
  for (const ValueLabelRecord& old : document) {
    const bool replaced = std::any_of(fresh.begin(), fresh.end(),
                                      [&](const ValueLabelRecord& r) { return r.name() == old.name(); });
    if (!replaced) merged.push_back(old);
  }
  document = std::move(merged);
}
