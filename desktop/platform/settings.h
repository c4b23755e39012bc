// Installation values and the user profile.
//
// The installation's values (InstallPath, StartupPath, TempFilePath,
// OutputPath, ProductName) come from the read-only INI file "zavdesk.ini"
// beside the program (a build folder) or in share/zav/ of the install
// prefix, or the file ZAV_SETTINGS names. InstallPath defaults to the
// program's folder, StartupPath to the folder the program was started in;
// other absent values are not available. Nothing writes that file.
//
// The profile is the per-user INI file profile.ini in the user's
// configuration folder (platform/paths.h).
#pragma once

#include <QString>
#include <QVariant>

// Reads installation value `name` into `buffer` (NUL-terminated, at most
// size - 1 bytes, Latin-1). 1 on success, 0 when the value is not available
// or does not fit. `key` names the key the value lives under; only the value
// name selects it here.
int read_registry_value(const char* key, const char* name, char* buffer, int size);
// The same as a text; false when not available.
bool read_registry_value(const QString& name, QString* value);

// The installation's registry key of zavdesk.
inline constexpr const char* kZavdeskRegistryKey = "SOFTWARE\\Pelorin\\ZAVDESK";

// Profile values; `section` as its callers name it ("Editor\Default Files"),
// stored with '/' as the group separator.
void write_profile_int(const QString& section, const QString& entry, int value);
void write_profile_string(const QString& section, const QString& entry, const QString& value);
int get_profile_int(const QString& section, const QString& entry, int fallback);
QString get_profile_string(const QString& section, const QString& entry, const QString& fallback = {});
// The profile's file path (for tests and the recent-file list).
QString profile_file_path();
void sync_profile();
