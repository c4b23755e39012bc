// zavshell transfer PROJECT.zvw [DEST]: the project transfer. With DEST (a
// project path, or a folder that keeps the name) no window opens: boxes go
// to stderr and a question reads a line of stdin. Without DEST it plays the
// file manager's side: the context menu's "&Transfer..." and its file
// dialog. Status 0 transferred, 1 not, 2 usage.
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <string>

#include "console_ui.h"
#include "context_menu.h"
#include "qt_dialogs.h"
#include "transfer.h"

int main(int argc, char** argv) {
  if ((argc != 3 && argc != 4) || std::string(argv[1]) != "transfer") {
    std::cerr << "usage: zavshell transfer PROJECT.zvw [DEST]\n";
    return 2;
  }
  if (argc == 4) {
    zavshell::ConsoleUi ui(std::cin, std::cerr);
    return zavshell::transfer_project(argv[2], argv[3], ui) ? 0 : 1;
  }
  QApplication app(argc, argv);
  return zavshell::play_the_shell(std::filesystem::absolute(argv[2]).string());
}
