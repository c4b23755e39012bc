// Grouping variables: the cases of one numeric variable split by rank into
// two to four groups of (nearly) equal size, or recoded into customized
// categories given by value ranges; and the category records they make.
// A value missing for the variable (an empty cell or a user-missing code,
// by its missing kind) gets no group and keeps its value in a recode.
#pragma once

#include <string>
#include <vector>

#include "common/data_sheet_records.h"

struct DataSheetVariableRecord;

// The group number (1 .. groups) of every case in rank order, the first
// (valid count mod groups) groups one case larger; missing values empty.
// `same_size` tells whether the valid count is a multiple of `groups`.
std::vector<double> equal_groups(const std::vector<double>& values, int groups,
                                 const DataSheetVariableRecord& record, bool* same_size);

// The record of an equal grouping: entries "GROUP<i>" with value text "<i>".
ValueLabelRecord equal_group_record(const std::string& name, int groups);

// Entry `i` of a category record: the label (at most 8 bytes) and the
// value text (at most its 3 bytes).
void set_category_entry(ValueLabelRecord& record, int i, const std::string& label, const std::string& value);

// One customized category: its range, code and range flags (2: the lower
// bound belongs to it, 1: the upper bound does).
struct CustomCategory {
  double lower = 0.0, upper = 0.0;
  int code = 0;
  int flags = 0;
};
bool in_category(const CustomCategory& category, double value);
// Each valid value in a category's range becomes the code of the first
// such category; other values keep theirs.
std::vector<double> custom_groups(const std::vector<double>& values,
                                  const std::vector<CustomCategory>& categories,
                                  const DataSheetVariableRecord& record);

// The document's records after `fresh` (newest first) are handed over:
// the fresh ones first, then the document's others, those of the same
// names left out.
void merge_category_lists(const std::vector<ValueLabelRecord>& fresh,
                          std::vector<ValueLabelRecord>& document);

// What one grouping of the "Group/Recode Variable " dialog holds while its
// customized categories are built.
struct GroupingState {
  double minimum = 0.0, maximum = 0.0;  // of the variable's valid values
  std::string name;                     // the result's name
  std::vector<double> sorted;           // the valid values, ascending
  std::vector<CustomCategory> categories;
  ValueLabelRecord record;  // the result's category record
};
