// The preference file pref/ZAV_PREFERENCE.PRF: the five parts of a
// PreferenceSet stored one after the other (3344 bytes). The user's file
// lives in the configuration folder; the one installed with the program
// holds the defaults and is never written.
#pragma once

#include <QString>

struct PreferenceSet;

// Whether a read that falls back from a missing or damaged file says so.
enum class PreferenceReadReport { kShow, kSilent };

// Fills `set` with all five parts from the first source that serves:
// the user's file when it holds exactly 3344 bytes; with no user file, the
// installed one (no message: a new user's first start); when the user's
// file is damaged (unreadable, another length, not a file), message 12201
// and the installed file; when that is missing or damaged too, 12201 and
// the table compiled into the program. Then the derived fields of the
// default model record are set. 1 when a file was read, 0 for the table.
int ZAV_Preference_read_file(PreferenceSet* set, PreferenceReadReport report = PreferenceReadReport::kShow);
// Whether the last read found the user's file damaged (the file stays as it
// is until the preference sheet's OK replaces it).
bool preference_file_damaged();
// Writes the five parts (which must exist) to the user's file through a
// temporary file renamed over it, making its folder when missing. Message
// 12202 and 0, the file unchanged, when it is read-only, held by an open
// document, or cannot be written, or its folder cannot be made; 1 when
// written.
int ZAV_Preference_write_file(const PreferenceSet* set);
// "<config>/pref/ZAV_PREFERENCE.PRF", the user's file, whether it exists
// or not (empty when the system names no configuration folder).
QString get_preference_file_path();
// "<config>/pref/zavmodel.ini", the editors' keyword and colour file, when
// the user has one, else the installed one.
QString get_keyword_ini_path();
