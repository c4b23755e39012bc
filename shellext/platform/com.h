// The shell's extension interfaces on this system: result codes, class and
// interface identifiers, and small abstract classes with the methods the
// file manager's side calls (reference counting, a class factory, the
// initialisation with the selected files, the context menu).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zavshell::platform {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};
std::string guid_text(const GUID& id);  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const GUID& riid, void** ppv) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The selected files handed to an extension (a dropped-file list).
class IDataObject {
 public:
  virtual ~IDataObject() = default;
  // The paths of the drop list; false when the object holds none.
  virtual bool drop_paths(std::vector<std::string>& paths) = 0;
};

// A simple data object over a list of paths.
class PathList : public IDataObject {
 public:
  explicit PathList(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  bool drop_paths(std::vector<std::string>& paths) override {
    paths = paths_;
    return true;
  }

 private:
  std::vector<std::string> paths_;
};

class IShellExtInit : public IUnknown {
 public:
  virtual HRESULT Initialize(const char* folder, IDataObject* pdtobj, void* key) = 0;

 protected:
  ~IShellExtInit() = default;
};

// A context menu the extension adds its items to.
struct Menu {
  struct Item {
    uint32_t id;
    std::string text;
  };
  std::vector<Item> items;
  void insert(uint32_t position, uint32_t id, const std::string& text);
};

struct InvokeCommandInfo {
  void* hwnd = nullptr;  // owner of any box
  // A command offset in the low word, or a verb text (high word not zero).
  uintptr_t lpVerb = 0;
};

constexpr uint32_t GCS_VERBA = 0;
constexpr uint32_t GCS_HELPTEXTA = 1;

class IContextMenu : public IUnknown {
 public:
  virtual HRESULT QueryContextMenu(Menu& menu, uint32_t indexMenu, uint32_t idCmdFirst, uint32_t idCmdLast,
                                   uint32_t uFlags) = 0;
  virtual HRESULT InvokeCommand(const InvokeCommandInfo& pici) = 0;
  virtual HRESULT GetCommandString(uintptr_t idCmd, uint32_t uFlags, uint32_t* pwReserved, char* pszName,
                                   uint32_t cchMax) = 0;

 protected:
  ~IContextMenu() = default;
};

}  // namespace zavshell::platform
