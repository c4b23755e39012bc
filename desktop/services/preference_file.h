// The preference file pref/ZAV_PREFERENCE.PRF (the user's, else the installed one): the
// five parts of a PreferenceSet stored one after the other (3344 bytes).
#pragma once

#include <QString>

struct PreferenceSet;

// Reads the file into `set`. The file is opened for reading only. When it
// cannot be opened or is shorter than 3344 bytes, message 12201 is shown;
// in every case the set gets all five parts, zero-filled with the file's
// bytes over them as far as the file goes. Then the derived fields of the
// default model record are set. 1 when the file was opened, else 0.
int ZAV_Preference_read_file(PreferenceSet* set);
// Writes the five parts (which must exist) through a temporary file renamed
// over the target. Message 12202 and 0 when the file cannot be written
// (including a target held by an open document); 1 when written.
int ZAV_Preference_write_file(const PreferenceSet* set);
// "pref/ZAV_PREFERENCE.PRF": the user's copy (user_files.h), else the
// installed one.
QString get_preference_file_path();
// "pref/zavmodel.ini", the editors' keyword and colour file, found the same
// way.
QString get_keyword_ini_path();
