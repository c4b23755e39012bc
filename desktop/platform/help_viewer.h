// The help viewer: opens one of the installed help files.
#pragma once

#include <QString>

// Opens `file_name` from the "Helps" folder of the registry value InstallPath
// with the desktop's viewer; when that file does not exist, says so in a
// message box ("Help file <path> is not installed.").
void open_help_file(const QString& file_name);
