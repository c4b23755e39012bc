// The result-column store of the Data operations that compute a column
// (grouping, customized categories, differences, moving average): into the
// variable of that name when one exists, else into a new last variable.
#pragma once

#include <string>
#include <vector>

class CZAVGridDoc;
class DataSheetAccess;

// The name a new result is offered: the first "V<k>" no variable has,
// counting from the variable count + 1.
std::string proposed_result_name(const CZAVGridDoc& doc);

// True when variable `variable` (1-based) holds numbers; for a text
// variable " <name> variable is alphanumeric." is shown and false returned.
bool is_numeric_variable(const CZAVGridDoc& doc, int variable);

// Stores one value per case under `name` (cut to 8 characters before it is
// looked up): an existing numeric variable keeps its record and position
// and gets the values at full precision; with no such variable a new
// numeric one is appended. A text variable of that name is refused as
// is_numeric_variable refuses it (false, nothing stored). True marks the
// sheet modified.
bool store_result_column(DataSheetAccess& sheet, const std::string& name, const std::vector<double>& values);
