// The Build_ZAV dialogs live above the documents (desktop/modeldialogs), so
// the model and command windows reach them through these: the application
// installs the dialogs when it is made. With none installed, the section
// commands are greyed and the working-array command does nothing.
#pragma once

class CZAVModelView;
class QDialog;
struct ModelGroup;

class ModelDialogCommands {
 public:
  // "ZAV Working Array Size" over the shared preferences.
  virtual void run_working_array_dialog() = 0;
  // Whether the dialog of Build_ZAV command `id` (57500 ... 57519) is built.
  virtual bool section_command_built(int id) const = 0;
  // Runs command `id`'s dialog on the model window `view`.
  virtual void run_section_command(CZAVModelView& view, int id) = 0;

 protected:
  ~ModelDialogCommands() = default;
};

// The installed dialogs, or none.
ModelDialogCommands* model_dialog_commands();
// Installs `commands` (nullptr: removes the installed ones).
void install_model_dialog_commands(ModelDialogCommands* commands);

// What the model view needs of a section dialog it runs: the group record
// it edits, its opening, the modal dialog and whether OK handed the working
// copy over.
class SectionDialogRun {
 public:
  virtual void attach_record(ModelGroup* group) = 0;
  virtual bool OnInitDialog() = 0;
  virtual QDialog& modal_dialog() = 0;
  virtual bool confirmed() const = 0;

 protected:
  ~SectionDialogRun() = default;
};
