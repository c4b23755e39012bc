// Data access of the analyses and the data dialogs: the row selection as
// exclusion flags, one variable's values with missing cells kept, dropped or
// marked, cases marked from missing data, string variables dropped from a
// selection, the missing-value test and the value-label lookup.
//
// Storage: variable numbers are 1-based data-sheet columns; case i (0-based)
// is grid row i + 1; exclusion flags hold one int32 per case, 0 = used. A
// value is the missing marker when its bits are those of 1.0e35 exactly.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "statistics/library/data_sheet_access.h"

class CZAVGridDoc;
struct DataSheetVariableRecord;
struct ValueLabelRecord;

bool is_missing_marker(double value);
bool is_missing_value(double value, const DataSheetVariableRecord& record);
int get_case_selection(DataSheetAccess& sheet, std::int32_t* flags);
int get_all_values(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion);
int get_valid_values(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion);
int get_values_with_missing(DataSheetAccess& sheet, double* out, int variable, const std::int32_t* exclusion);
void mark_missing_cases(DataSheetAccess& sheet, std::int32_t* flags, const std::int32_t* variables,
                        int case_count, int count_or_variable, int mode);
int drop_alphanumeric_variables(const CZAVGridDoc& doc, std::int32_t* variables, int count_or_variable,
                                int mode, const QString& label);
const ValueLabelRecord* find_category_labels(const std::string& name,
                                             const std::vector<ValueLabelRecord>& records);
std::string category_label_text(const ValueLabelRecord* record, double value);
// The label of the first entry whose value text reads as `value` exactly
// into *label; false (label untouched) when the record has none.
bool find_category_label(const ValueLabelRecord* record, double value, std::string* label);
