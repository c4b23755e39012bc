#include "documents/model_dialog_commands.h"

namespace {
// Installed by the application object, which owns them.
ModelDialogCommands* g_model_dialog_commands = nullptr;
}  // namespace

ModelDialogCommands* model_dialog_commands() { return g_model_dialog_commands; }

void install_model_dialog_commands(ModelDialogCommands* commands) { g_model_dialog_commands = commands; }
