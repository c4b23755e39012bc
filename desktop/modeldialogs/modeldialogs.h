// Model specification dialogs: what the shell, the data sheet and the text
// windows use. The section dialogs come with their own issue.
#pragma once

// "ZAV Working Array Size" (template 8105): edits the general preferences'
// working-array length; run by Build_ZAV > ZAV Working Array (57522).
class dlgZAVWorkingArray;
// A small editable grid window used by the raw-data format generator
// (try_grid_wnd.h).
class CTryGridWnd;

// Whether the working-array dialog can be run.
bool working_array_dialog_available();
// Runs it modally over the shared preferences (desktop_ui).
void run_working_array_dialog();
// Whether the section dialogs of Build_ZAV exist yet.
bool section_dialogs_available();
