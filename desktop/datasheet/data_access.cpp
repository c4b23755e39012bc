// Data access of the analyses: the row selection as exclusion flags, one
// variable's values with missing cells kept, dropped or marked, cases marked
// from missing data, string variables dropped from a selection, the
// missing-value test and the value-label lookup.
//
// Storage: variable numbers are 1-based data-sheet columns; case i (0-based)
// is grid row i + 1; exclusion flags hold one int32 per case, 0 = used. A
// value is the missing marker when its bits are those of 1.0e35 exactly.
#include "datasheet/data_access.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "statistics/library/statistics_library.h"

bool is_missing_marker(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == kMissingCellBits;
}

// is_missing_value: the marker, or the record's user missing codes by its
// kind (1-3 discrete codes, 4 the range code 3 .. code 2, 5 that range and
// code 1). Equality is exact.
bool is_missing_value(double value, const DataSheetVariableRecord& record) {
  if (is_missing_marker(value)) return true;
  const double kind = record.missingKind;
  if (!(kind >= 1.0 && kind < 6.0)) return false;
  const int k = static_cast<int>(kind);
  const double c1 = record.missingCode1, c2 = record.missingCode2, c3 = record.missingCode3;
  switch (k) {
    case 1:
      return value == c1;
    case 2:
      return value == c1 || value == c2;
    case 3:
      return value == c1 || value == c2 || value == c3;
    case 4:
      return c3 <= value && value <= c2;
    case 5:
      return value == c1 || (c3 <= value && value <= c2);
    default:
      return false;
  }
}

// get_case_selection: with rows selected every case is flagged 1 and the
// selected ones 0 (the count of selected rows is returned); else all 0 and
// the row count.
int get_case_selection(DataSheetAccess& sheet, std::int32_t* flags) {
  const int n = sheet.row_count();
  const std::vector<int> rows = sheet.selected_rows();
  if (rows.empty()) {
    std::fill(flags, flags + n, 0);
    return n;
  }
  std::fill(flags, flags + n, 1);
  int count = 0;
  for (int r : rows)
    if (r >= 1 && r <= n) {
      flags[r - 1] = 0;
      ++count;
    }
  return count;
}

namespace {

enum class MissingRule { Keep, Skip, Mark };

// The value retrieval shared by the three variants: the taken cases are the
// selected rows (all when none) whose flag, when flags are given, is 0.
int copy_values(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion,
                MissingRule rule) {
  const int n = sheet.row_count();
  CZAVGridDoc& doc = sheet.sheet_document();
  // Only numeric columns are read as numbers (a string column is its width per case).
  if (variable < 1 || variable > doc.GetVariableCount() || n < 0 ||
      !doc.GetVariableRecord(variable - 1).is_numeric())
    return 0;
  std::vector<double> column;
  try {
    column.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (!sheet.read_column(variable, column.data())) return 0;
  const DataSheetVariableRecord& record = doc.GetVariableRecord(variable - 1);
  std::vector<char> selected;
  const std::vector<int> rows = sheet.selected_rows();
  if (!rows.empty()) {
    selected.assign(static_cast<std::size_t>(n), 0);
    for (int r : rows)
      if (r >= 1 && r <= n) selected[static_cast<std::size_t>(r - 1)] = 1;
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!selected.empty() && !selected[static_cast<std::size_t>(i)]) continue;
    if (exclusion && exclusion[i] != 0) continue;
    const double v = column[static_cast<std::size_t>(i)];
    switch (rule) {
      case MissingRule::Keep:
        out[count++] = v;
        break;
      case MissingRule::Skip:
        if (!is_missing_value(v, record)) out[count++] = v;
        break;
      case MissingRule::Mark:
        out[count++] = is_missing_value(v, record) ? kMissingCell : v;
        break;
    }
  }
  return count;
}

}  // namespace

int get_all_values(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion) {
  return copy_values(sheet, out, variable, exclusion, MissingRule::Keep);
}

int get_valid_values(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion) {
  return copy_values(sheet, out, variable, exclusion, MissingRule::Skip);
}

int get_values_with_missing(DataSheetAccess& sheet, double* out, int variable,
                            const std::int32_t* exclusion) {
  return copy_values(sheet, out, variable, exclusion, MissingRule::Mark);
}

// mark_missing_cases: mode 0 one variable (count_or_variable is its number);
// mode > 0, or < 0 with one variable, any listed variable missing excludes
// the case; mode < 0 with several (the all mode): a used case ends excluded
// only when missing on every listed variable, else used.
void mark_missing_cases(DataSheetAccess& sheet, std::int32_t* flags, const std::int32_t* variables,
                        int case_count, int count_or_variable, int mode) {
  CZAVGridDoc& doc = sheet.sheet_document();
  const int n = std::min(case_count, sheet.row_count());
  std::vector<double> column;
  try {
    column.resize(static_cast<std::size_t>(std::max(sheet.row_count(), 0)));
  } catch (const std::bad_alloc&) {
    return;
  }
  const auto read = [&](int variable) {
    return variable >= 1 && variable <= doc.GetVariableCount() &&
           doc.GetVariableRecord(variable - 1).is_numeric() && sheet.read_column(variable, column.data());
  };
  const auto missing = [&](int variable, int i) {
    return is_missing_value(column[static_cast<std::size_t>(i)], doc.GetVariableRecord(variable - 1));
  };
  if (mode == 0 || mode > 0 || count_or_variable == 1) {
    const int count = mode == 0 ? 1 : count_or_variable;
    for (int v = 0; v < count; ++v) {
      const int variable = mode == 0 ? count_or_variable : variables[v];
      if (!read(variable)) return;
      for (int i = 0; i < n; ++i)
        if (missing(variable, i)) flags[i] = 1;
    }
    return;
  }
  // The all mode: count per case the listed variables it is missing on.
  std::vector<int> missing_count(static_cast<std::size_t>(std::max(n, 0)), 0);
  for (int v = 0; v < count_or_variable; ++v) {
    if (!read(variables[v])) return;
    for (int i = 0; i < n; ++i)
      if (missing(variables[v], i)) ++missing_count[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < n; ++i) {
    if (flags[i] != 0) continue;
    flags[i] = missing_count[static_cast<std::size_t>(i)] == count_or_variable ? 1 : 0;
  }
}

// drop_alphanumeric_variables: list mode keeps the numeric entries in order
// (compacting in place) and tells about dropped ones; single mode tests one
// variable. The texts are composed from the caller's label and the string
// table.
int drop_alphanumeric_variables(const CZAVGridDoc& doc, std::int32_t* variables, int count_or_variable,
                                int mode, const QString& label) {
  const auto is_string = [&](int variable) {
    return variable >= 1 && variable <= doc.GetVariableCount() &&
           doc.GetVariableRecord(variable - 1).is_string();
  };
  if (mode == 0) {
    if (!is_string(count_or_variable)) return 1;
    message_box(QStringLiteral("%1 %2").arg(label, load_string(str::kVariableAlphanumeric)));
    return 0;
  }
  int kept = 0;
  for (int i = 0; i < count_or_variable; ++i)
    if (!is_string(variables[i])) variables[kept++] = variables[i];
  const int dropped = count_or_variable - kept;
  if (dropped > 0) {
    if (kept == 0)
      message_box(QStringLiteral("%1 %2").arg(label, load_string(str::kVariablesAllAlphanumeric)));
    else if (dropped == 1)
      message_box(QStringLiteral("%1 %2").arg(label, load_string(str::kVariableAlphanumericIgnored)));
    else
      message_box(QStringLiteral("%1 %2 %3")
                      .arg(dropped)
                      .arg(label, load_string(str::kVariablesAlphanumericIgnored)));
  }
  return kept;
}

const ValueLabelRecord* find_category_labels(const std::string& name,
                                             const std::vector<ValueLabelRecord>& records) {
  for (const ValueLabelRecord& record : records)
    if (record.name() == name) return &record;
  return nullptr;
}

namespace {

// The number a value text of at most its 3 bytes reads as (leading blanks
// skipped, the rest after the number ignored); false when none.
bool read_value_text(const std::array<char, 3>& text, double* value) {
  std::size_t length = 0;
  while (length < text.size() && text[length] != '\0') ++length;
  const char* first = text.data();
  const char* last = first + length;
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  if (first < last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, *value);
  return error == std::errc() && end != first;
}

}  // namespace

// category_label_text: the label of the first entry whose value text reads
// as `value` exactly; else the value with "%8g" (C locale).
std::string category_label_text(const ValueLabelRecord* record, double value) {
  std::string label;
  return find_category_label(record, value, &label) ? label : c_format("%8g", value);
}

bool find_category_label(const ValueLabelRecord* record, double value, std::string* label) {
  if (!record) return false;
  const int count = std::clamp(record->entryCount, 0, ValueLabelRecord::kMaxEntries);
  for (int e = 0; e < count; ++e) {
    double v = 0.0;
    if (read_value_text(record->entries[static_cast<std::size_t>(e)].value, &v) && v == value) {
      *label = name_slot_text(record->entries[static_cast<std::size_t>(e)].label.data());
      return true;
    }
  }
  return false;
}
