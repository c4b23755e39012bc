// Writes a whole data-sheet file (.zvd) that no document holds yet: the
// importers' and the converter's output. The file goes to a temporary file
// beside the target, renamed over it only when every byte is written, so a
// failure changes no file.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "common/data_sheet_records.h"

struct SheetFileContent {
  DataSheetHeader header;                        // counts as written
  std::vector<std::string> names;                // one per variable, at most 8 bytes kept
  std::vector<ValueLabelRecord> labels;          // in file order
  std::vector<DataSheetVariableRecord> records;  // one per variable
  std::vector<std::vector<std::uint8_t>> cells;  // one per variable: rows x width bytes
};

// The file's bytes: header, name table, value-label records, marker, then
// each variable's record and its cells.
std::vector<std::uint8_t> sheet_file_bytes(const SheetFileContent& content);

// Writes `content` to `target`. A target held by an open document, or any
// failed write, shows "Cannot save file <target>." and returns false; the
// target is then untouched.
bool write_sheet_file(const QString& target, const SheetFileContent& content);
