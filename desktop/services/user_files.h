// Where a user's own files live: the user's configuration folder
// (user_configuration_folder, ~/.config/zav), never the program's folder.
// A file the user has no copy of is made from the copy installed with the
// program, the first time it is asked for: <InstallPath>/<relative> (a
// build folder, or the old place beside the program), else
// <InstallPath>/../share/zav/<relative> (an installed program).
#pragma once

#include <QString>

#include "platform/paths.h"

// The installed copy of `relative` ("pref/ZAV_PREFERENCE.PRF"), where it
// would be when none exists.
QString installed_file_path(const QString& relative);
// The user's copy of `relative`, made from the installed copy when the user
// has none; the installed copy when no user copy can be made.
QString user_file_path(const QString& relative);
// Where the user's copy of `relative` is written (its folder made); the
// installed copy's path only when the system names no configuration folder.
QString user_file_write_path(const QString& relative);
