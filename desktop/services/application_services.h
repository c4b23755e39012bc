// What the windows below the shell ask of the application object: the data
// sheet whose window was activated last, and a new model window. The
// application object installs itself here when it is made and leaves when
// it goes; with none installed there is no active sheet and no model
// window can be made.
#pragma once

class CDocument;
class QWidget;

class ApplicationServices {
 public:
  // The data sheet whose window was activated last (none: nullptr).
  virtual CDocument* active_data_sheet() const = 0;
  virtual void set_active_data_sheet(CDocument* sheet) = 0;
  // Whether the model template can make a document now.
  virtual bool can_create_model() const = 0;
  // A new, empty model window; false when none was made.
  virtual bool open_new_model() = 0;
  // Edit > Preference...: the preference sheet over the program's set,
  // owned by `owner` (none: the main window), the file written after OK.
  virtual void run_preference_sheet(QWidget* owner) = 0;

 protected:
  ~ApplicationServices() = default;
};

// The installed application object, or none.
ApplicationServices* application_services();
// Installs `services` (nullptr: removes the installed one).
void install_application_services(ApplicationServices* services);
