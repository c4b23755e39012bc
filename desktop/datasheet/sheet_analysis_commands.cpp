#include "datasheet/sheet_analysis_commands.h"

namespace {
// Installed by the application object, which owns them.
SheetAnalysisCommands* g_sheet_analysis_commands = nullptr;
}  // namespace

SheetAnalysisCommands* sheet_analysis_commands() { return g_sheet_analysis_commands; }

void install_sheet_analysis_commands(SheetAnalysisCommands* commands) {
  g_sheet_analysis_commands = commands;
}
