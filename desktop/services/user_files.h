// Where a user's own files live: the user's configuration folder
// (~/.config/zav, under XDG_CONFIG_HOME when it is set), never the
// program's folder; a file the user has no copy of is read from the copy
// installed with the program (<StartupPath>/<relative>).
#pragma once

#include <QString>

// The user's configuration folder ("<config>/zav").
QString user_configuration_folder();
// The user's copy of `relative` ("pref/ZAV_PREFERENCE.PRF") when it exists,
// else the installed copy.
QString user_file_path(const QString& relative);
