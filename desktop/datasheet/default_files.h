// The default files of the data sheet's dialogs (the raw-data layout, the
// last formulas): they live in the temporary-file folder of the general
// preferences, or, when that is empty, in the folder of the user's profile.
#pragma once

#include <QString>

// The folder of the default files.
QString default_files_folder();
// `name` in that folder.
QString default_file_path(const QString& name);
// Reads a whole text file as bytes; false when it cannot be read.
bool read_text_file(const QString& path, QByteArray* bytes);
