// zavdesk's private temporary folder: made with mkdtemp (mode 0700) under
// the system's temporary folder at first use, removed with its content when
// the program ends. Scratch files of the importers and the converter live
// here, never in the current directory, so that no other user can plant or
// read them and none is left behind.
#pragma once

#include <QString>

// The folder; empty when it cannot be made.
QString private_temp_folder();
// The path of scratch file `name` in it; empty when the folder cannot be made.
QString private_temp_path(const QString& name);
// Removes the folder now (a later call makes a new one). Tests and exit.
void remove_private_temp_folder();
