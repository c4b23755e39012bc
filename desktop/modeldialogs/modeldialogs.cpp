#include "modeldialogs/modeldialogs.h"

// The model dialogs are not part of this build yet.
bool working_array_dialog_available() { return false; }
