// zavshell transfer PROJECT.zvw DEST: the project transfer from a command
// line or the file manager's action. Status 0 transferred, 1 not, 2 usage.
#include <iostream>
#include <string>

#include "console_ui.h"
#include "transfer.h"

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "transfer") {
    std::cerr << "usage: zavshell transfer PROJECT.zvw DEST\n";
    return 2;
  }
  zavshell::ConsoleUi ui(std::cin, std::cerr);
  return zavshell::transfer_project(argv[2], argv[3], ui) ? 0 : 1;
}
