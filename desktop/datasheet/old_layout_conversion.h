// Conversion of data-sheet files of the previous layout (154-byte header,
// 34-byte variable records, 197-byte value-label records, 16-bit counts) to
// the current layout, in place, with a byte-for-byte backup beside them.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// True when `bytes` hold a file of the previous layout (its version field
// begins "new_zvd").
bool is_old_layout(const std::vector<std::uint8_t>& bytes);

// The backup path of a converted file: the path cut before the last '.' of
// its file name, plus ".zv5"; the path plus ".zv5" when that would be the
// data file itself.
QString old_layout_backup_path(const QString& path);

// The current-layout bytes of an old-layout file; false when the file does
// not hold what its header announces. `path` names the file (for the
// header's file-name field).
bool convert_old_layout(const std::vector<std::uint8_t>& bytes, const QString& path,
                        std::vector<std::uint8_t>* converted);

// ConvertOldDataFile: writes the backup, then the converted file over
// `path` (both through temporary files renamed over their targets), and
// tells the user. False when anything fails; the data file is then
// unchanged. The caller must not hold the file.
bool ConvertOldDataFile(const QString& path, const std::vector<std::uint8_t>& bytes);
