// The analyses and plots that a data-sheet window's Analysis and Data Plot
// menus run live above the data sheet: the application installs them when
// it is made. With none installed, those commands are greyed.
#pragma once

class DataSheetAccess;
class QWidget;

class SheetAnalysisCommands {
 public:
  // Whether command `id` runs an analysis of this build.
  virtual bool is_statistics_command(int id) const = 0;
  // Runs it on `sheet` (the command's window), its dialogs over `parent`.
  virtual void run_statistics_command(int id, DataSheetAccess& sheet, QWidget* parent) = 0;
  // Whether Data Plot command `id` is built.
  virtual bool is_plot_command(int id) const = 0;
  // Runs it for the command's sheet, its dialog over `parent`.
  virtual void run_plot_command(int id, QWidget* parent) = 0;

 protected:
  ~SheetAnalysisCommands() = default;
};

// The installed commands, or none.
SheetAnalysisCommands* sheet_analysis_commands();
// Installs `commands` (nullptr: removes the installed ones).
void install_sheet_analysis_commands(SheetAnalysisCommands* commands);
