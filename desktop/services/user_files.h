// Where a user's own files live: the user's configuration folder
// (user_configuration_folder, ~/.config/zav), never the program's folder.
// Beside them stand the copies installed with the program, which are read
// and never written: <InstallPath>/<relative> (a build folder, or the old
// place beside the program), else <InstallPath>/../share/zav/<relative>
// (an installed program).
#pragma once

#include <QString>

#include "platform/paths.h"

// The installed copy of `relative` ("pref/ZAV_PREFERENCE.PRF"), where it
// would be when none exists.
QString installed_file_path(const QString& relative);
// The user's own copy of `relative`, whether it exists or not; empty when
// the system names no configuration folder.
QString user_own_file_path(const QString& relative);
// The user's copy of `relative` when it exists, else the installed copy.
QString user_file_path(const QString& relative);
