// A group's data description taken from a data sheet: its own copy of the
// sheet's header and names (valid after the sheet closes), and the counts
// the specifications keep of it.
#pragma once

#include <QString>

#include "documents/model_group_record.h"

class CZAVGridDoc;

// The sheet's header (176 bytes) and one 9-byte name slot per variable.
GroupDataHeader data_header_of(const CZAVGridDoc& sheet);
// The header becomes the group's: `variableCount` its variable count; a
// matrix file gives `caseCount` its sample size and `inputKind` 0, raw data
// its number of cases and `inputKind` 1.
void take_data_description(ModelGroup& group, GroupDataHeader header);
// Whether the group's data file names the sheet's file (held file or path).
bool data_file_names_sheet(const ModelGroup& group, CZAVGridDoc& sheet);
// Whether the group should take the current sheet's header: it has none, or
// its data file is that sheet.
bool takes_sheet_header(const ModelGroup& group, CZAVGridDoc& sheet);
// The name of variable number `number` (1-based) as dialogs show it and put
// it into labels: the header's name, "V<number>" past its count or without
// a header.
std::string variable_name(const ModelGroup& group, int number);
