// The informative file-name fields of a data-sheet header.
#pragma once

#include <QString>

struct DataSheetHeader;

// Fills the header's file-name field (byte 12, at most 29 bytes and the
// terminator) and extension field (byte 42, "zvd") for a sheet made from
// `path`: the whole path when it fits, else its file name; its last three
// characters become "zvd" (only as many as the text has).
void set_header_file_name(DataSheetHeader& header, const QString& path);
