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
class CZAVModelView;

// A Build_ZAV command of the model window (57500 ... 57519): runs its dialog
// (or its command) on the window's model.
using SectionCommandHandler = void (*)(CZAVModelView& view);
// The handler of command `id`; none while that command's dialog is not
// built, which keeps the command greyed.
SectionCommandHandler section_command_handler(int id);
