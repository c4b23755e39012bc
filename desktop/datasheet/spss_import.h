// Import of SPSS system files (.sav) into a new data-sheet file beside them,
// read with ReadStat.
#pragma once

#include <QString>

// Writes the data-sheet file for `path` (imported_sheet_path); 1 when it was
// written, 0 after the import's own message: 11012 when ReadStat cannot
// read the file, "Cannot save file <path>." when the target cannot be
// written. A failure changes no file.
int import_spss_file(const QString& path);
