#include "modeldialogs/modeldialogs.h"

bool working_array_dialog_available() { return true; }
// The section dialogs are not part of this build yet.
bool section_dialogs_available() { return false; }
