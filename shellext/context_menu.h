// The extension object of the file manager's context menu for project
// files, its class factory, and the module's exports.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "platform/com.h"
#include "transfer.h"

namespace zavshell {

using namespace platform;

// {5FBCD2E0-73DD-11CE-993C-00AA004ADB6C}
constexpr GUID CLSID_TxtMenu = {0x5FBCD2E0, 0x73DD, 0x11CE, {0x99, 0x3C, 0x00, 0xAA, 0x00, 0x4A, 0xDB, 0x6C}};
constexpr char kProgId[] = "ZAZoradazEziv";

// The file dialog of the transfer: (source path, title) -> the chosen new
// project path, none on Cancel. Title empty: the dialog's default title.
using ProjectChooser = std::function<std::optional<std::string>(const std::string&, const std::string&)>;

// Where the module's boxes go and how it asks for the new project; a
// program that loads the module may set both.
void set_module_ui(TransferUi* ui);
void set_project_chooser(ProjectChooser chooser);
TransferUi& module_ui();
// The windows a module built with Qt offers: called before the menu's
// command and the transfer when the host set neither boxes nor a file
// dialog, it may set both (it does when the host runs a QApplication).
void set_default_windows(void (*install)());

// The transfer reached from the menu or from TransferProject: the file
// dialog, then the transfer to the chosen path. True when the project was
// transferred (false on Cancel).
bool run_transfer(const std::string& source, const std::string& title);
// What the last run_transfer gave: the menu's command reports S_OK whatever
// happened, so a program that plays the file manager asks here.
bool last_transfer_done();

class CTxtMenu final : public IShellExtInit, public IContextMenu {
 public:
  CTxtMenu();
  ~CTxtMenu();
  HRESULT QueryInterface(const GUID& riid, void** ppv) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT Initialize(const char* folder, IDataObject* pdtobj, void* key) override;
  HRESULT QueryContextMenu(Menu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t idCmdLast,
                           uint32_t uFlags) override;
  HRESULT InvokeCommand(const InvokeCommandInfo& pici) override;
  HRESULT GetCommandString(uintptr_t idCmd, uint32_t uFlags, uint32_t* pwReserved, char* pszName,
                           uint32_t cchMax) override;

 private:
  std::atomic<uint32_t> refs_{1};
  std::string path_;
};

}  // namespace zavshell

extern "C" {
__attribute__((visibility("default"))) void TransferProject(const char* path);
__attribute__((visibility("default"))) zavshell::platform::HRESULT DllGetClassObject(
    const zavshell::platform::GUID* rclsid, const zavshell::platform::GUID* riid, void** ppv);
__attribute__((visibility("default"))) zavshell::platform::HRESULT DllCanUnloadNow();
__attribute__((visibility("default"))) zavshell::platform::HRESULT DllRegisterServer();
}
