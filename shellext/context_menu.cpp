/*
 * Adds a transfer command to the file manager's menu and runs it. A host gets the shared factory
 * from DllGetClassObject and creates a menu object, which must take the selected path in
 * Initialize before InvokeCommand can use it. The command and the exported TransferProject both
 * end in run_transfer, which asks the chooser for a destination and then calls transfer_project.
 * The host's boxes, chooser and last result are module-wide state, and counts of live menu objects
 * and locks decide whether DllCanUnloadNow agrees.
 */
#include "context_menu.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "console_ui.h"

namespace fs = std::filesystem;

namespace zavshell {
namespace {

std::atomic<int> g_objects{0};
std::atomic<int> g_locks{0};
TransferUi* g_ui = nullptr;
ProjectChooser g_chooser;
bool g_last_done = false;
void (*g_default_windows)() = nullptr;

// The host's own boxes and file dialog win; else the module's windows.
void offer_windows() {
  // Either one set by the host keeps the default windows out, so a host that sets only the boxes
  // has no file dialog and run_transfer returns false.
  if (!g_ui && !g_chooser && g_default_windows) g_default_windows();
}

class TxtMenuFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const GUID& riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // One factory for the module's lifetime.
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* menu = new CTxtMenu;
    // The new object starts with one reference and a successful query adds the caller's. The
    // Release below drops the first, which leaves the caller as sole owner or, after a failed
    // query, deletes the object.
    HRESULT hr = menu->QueryInterface(riid, ppv);
    menu->Release();
    return hr;
  }
  HRESULT LockServer(bool lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }
};
TxtMenuFactory g_factory;

std::string module_path() {
  Dl_info info{};
  // Looks up the loaded file that contains this function, so a module inside a host program finds
  // its own path.
  if (dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) && info.dli_fname)
    return fs::absolute(info.dli_fname).string();
  return {};
}

}  // namespace

// The pointer is borrowed and never deleted here, so the object must outlive its use; null brings
// back the console.
void set_module_ui(TransferUi* ui) { g_ui = ui; }
void set_project_chooser(ProjectChooser chooser) { g_chooser = std::move(chooser); }
void set_default_windows(void (*install)()) { g_default_windows = install; }

TransferUi& module_ui() {
  static ConsoleUi console(std::cin, std::cerr);
  return g_ui ? *g_ui : console;
}

bool run_transfer(const std::string& source, const std::string& title) {
  // Cleared first so that a cancelled run doesn't report the result of an earlier one.
  g_last_done = false;
  // Must come before the chooser test, because it may install the chooser.
  offer_windows();
  if (!g_chooser) return false;  // no file dialog: as Cancel
  std::optional<std::string> chosen = g_chooser(source, title);
  if (!chosen) return false;
  // The file dialog asked before an existing project file was chosen.
  g_last_done = transfer_project(source, *chosen, module_ui(), true);
  return g_last_done;
}

bool last_transfer_done() { return g_last_done; }

CTxtMenu::CTxtMenu() { ++g_objects; }
CTxtMenu::~CTxtMenu() { --g_objects; }

HRESULT CTxtMenu::QueryInterface(const GUID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // The object has two IUnknown bases; answering IUnknown through the same one each time keeps its
  // identity pointer constant.
  if (riid == IID_IUnknown || riid == IID_IShellExtInit)
    *ppv = static_cast<IShellExtInit*>(this);
  else if (riid == IID_IContextMenu)
    *ppv = static_cast<IContextMenu*>(this);
  else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

uint32_t CTxtMenu::AddRef() { return ++refs_; }

uint32_t CTxtMenu::Release() {
  // The count is kept in a local because refs_ is gone after the delete.
  uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CTxtMenu::Initialize(const char*, IDataObject* pdtobj, void*) {
  if (!pdtobj) return E_FAIL;
  std::vector<std::string> paths;
  if (!pdtobj->drop_paths(paths)) return E_FAIL;
  // An empty or multiple selection is refused, and path_ keeps its former value.
  if (paths.size() != 1) return E_FAIL;
  path_ = paths[0];
  return S_OK;
}

HRESULT CTxtMenu::QueryContextMenu(Menu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t, uint32_t) {
  menu.insert(indexMenu, idCmdFirst + 1, "&Transfer...");
  // The result is the highest command offset used plus one: with idCmdFirst 100 the item gets 101,
  // and the next free identifier is 102.
  return 2;
}

HRESULT CTxtMenu::InvokeCommand(const InvokeCommandInfo& pici) {
  offer_windows();
  if (pici.lpVerb >> 16) {
    module_ui().box("", "E_FAIL");
    return E_FAIL;
  }
  uint32_t offset = pici.lpVerb & 0xFFFF;
  if (offset >= 2) {
    module_ui().box("", "Invalid Arg");
    return E_INVALIDARG;
  }
  if (offset == 0) {
    module_ui().box("Context Menu Handler", "ID != ID_NEWCMD");
    return S_OK;
  }
  run_transfer(path_, "");
  return S_OK;
}

HRESULT CTxtMenu::GetCommandString(uintptr_t, uint32_t uFlags, uint32_t*, char* pszName, uint32_t cchMax) {
  if (uFlags > GCS_HELPTEXTA) return E_INVALIDARG;
  if (uFlags == GCS_HELPTEXTA && pszName && cchMax > 0) {
    static constexpr char kHelp[] = "Context Menu Test";
    // Leaves room for the terminator: cchMax 8 copies seven characters, "Context".
    std::size_t n = std::min<std::size_t>(cchMax - 1, sizeof kHelp - 1);
    std::memcpy(pszName, kHelp, n);
    pszName[n] = '\0';
  }
  return S_OK;
}

}  // namespace zavshell

using namespace zavshell;

extern "C" void TransferProject(const char* path) {
  if (path) run_transfer(path, "Transfer Project");
}

extern "C" HRESULT DllGetClassObject(const GUID* rclsid, const GUID* riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!rclsid || !riid || !(*rclsid == CLSID_TxtMenu)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(*riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

// The registration of this system: the class identifier, its ProgID and the
// module's path in the user's data folder, written whole or not at all.
extern "C" HRESULT DllRegisterServer() {
  fs::path data;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    data = x;
  else if (const char* home = std::getenv("HOME"); home && *home)
    data = fs::path(home) / ".local/share";
  else
    return SELFREG_E_CLASS;
  std::error_code ec;
  fs::path folder = data / "zavshell";
  fs::create_directories(folder, ec);
  if (ec) return SELFREG_E_CLASS;
  fs::path file = folder / "classes.ini";
  // In the same folder as the target, so the rename stays on one file system and replaces the old
  // file in one step.
  fs::path temp = folder / "classes.ini.tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << "[" << guid_text(CLSID_TxtMenu) << "]\nProgID=" << kProgId << "\nInprocServer=" << module_path()
        << "\n";
    // Closing flushes the buffer, so a late write error shows in the test below before the rename.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return SELFREG_E_CLASS;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return SELFREG_E_CLASS;
  }
  return S_OK;
}
