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

namespace {

int play_the_shell(const std::string& project) {
  using namespace zavshell::platform;
  zavshell::WindowUi ui;
  zavshell::use_windows(ui);
  IClassFactory* factory = nullptr;
  IShellExtInit* init = nullptr;
  IContextMenu* menu = nullptr;
  if (DllGetClassObject(&zavshell::CLSID_TxtMenu, &IID_IClassFactory, reinterpret_cast<void**>(&factory)) !=
          S_OK ||
      factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)) != S_OK)
    return 1;
  PathList selected({project});
  int status = 1;
  if (init->Initialize(nullptr, &selected, nullptr) == S_OK &&
      init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)) == S_OK) {
    Menu items;
    constexpr uint32_t kFirst = 1;
    menu->QueryContextMenu(items, 0, kFirst, 0x7FFF, 0);
    for (const Menu::Item& item : items.items)
      if (item.text == "&Transfer...") {
        InvokeCommandInfo info;
        info.lpVerb = item.id - kFirst;
        status = menu->InvokeCommand(info) == S_OK ? 0 : 1;
      }
    menu->Release();
  }
  init->Release();
  return status;
}

}  // namespace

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
  return play_the_shell(std::filesystem::absolute(argv[2]).string());
}
