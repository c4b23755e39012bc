// Path helpers. Paths keep their case; extensions compare ignoring case; the
// extension is taken from the file name only, never from a folder name.
#pragma once

#include <QString>

// The text after the last '.' of the file name (empty when it has none).
QString get_file_extension(const QString& path);
// The path without the file name's last '.' and what follows; empty when
// the file name has no '.'.
QString strip_file_extension(const QString& path);
// True when the path's extension is `ext` (without '.'), ignoring case.
bool has_extension(const QString& path, const QString& ext);
// The path with its extension replaced by `ext` (without '.'), or with
// "." + ext appended when it has none.
QString replace_extension(const QString& path, const QString& ext);
// The folder of the running program.
QString program_folder();
// The user's configuration folder, "<config>/zav" (~/.config/zav, or under
// XDG_CONFIG_HOME when it is set), where the user's own files live: the
// preference file, the keyword file, the editor profile and the recent
// files. Empty when the system names no configuration folder.
QString user_configuration_folder();
