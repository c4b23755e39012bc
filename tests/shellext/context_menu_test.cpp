// The extension's exports and its context-menu object, as the file
// manager's side drives them.
#include "context_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zavshell::platform;

namespace {

// Stands in for the module's dialogs. Each box is kept as "caption: text", or as the text alone
// when the caption is empty, so a test can compare the whole list of messages.
class RecordingUi : public zavshell::TransferUi {
 public:
  void box(const std::string& caption, const std::string& text) override {
    shown.push_back(caption.empty() ? text : caption + ": " + text);
  }
  // Questions are answered no and leave no trace in `shown`, so an empty `shown` proves only that
  // no box was put up.
  bool ask(const std::string&, const std::string&) override { return false; }
  std::vector<std::string> shown;
};

// Gives each test one menu object made through the class factory, reached by two of its
// interfaces: a file set through `init` is the one `menu` acts on.
class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    zavshell::set_module_ui(&ui);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(
        DllGetClassObject(&zavshell::CLSID_TxtMenu, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)), S_OK);
    // The second interface is asked of the same object and holds a reference of its own, which is
    // why TearDown releases both pointers.
    ASSERT_EQ(init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)), S_OK);
  }
  void TearDown() override {
    menu->Release();
    init->Release();
    // The module keeps a pointer to `ui`, a member of this fixture, and a chooser may capture a
    // test's locals; both are taken back before they can dangle.
    zavshell::set_module_ui(nullptr);
    zavshell::set_project_chooser(nullptr);
  }
  RecordingUi ui;
  IShellExtInit* init = nullptr;
  IContextMenu* menu = nullptr;
};

TEST(ContextMenuModule, ClassObjectAndUnload) {
  // Starts non-null so that the check below shows the refused call clearing the pointer.
  void* ppv = reinterpret_cast<void*>(1);
  GUID other = zavshell::CLSID_TxtMenu;
  // One flipped bit gives a class id that differs from the real one only there; the code expected
  // is the COM one for a class that is not available.
  other.Data1 ^= 1;
  EXPECT_EQ(DllGetClassObject(&other, &IID_IClassFactory, &ppv), static_cast<HRESULT>(0x80040111u));
  EXPECT_EQ(ppv, nullptr);
  EXPECT_EQ(zavshell::platform::guid_text(zavshell::CLSID_TxtMenu), "{5FBCD2E0-73DD-11CE-993C-00AA004ADB6C}");

  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(
      DllGetClassObject(&zavshell::CLSID_TxtMenu, &IID_IClassFactory, reinterpret_cast<void**>(&factory)),
      S_OK);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  // A living object keeps the module loaded, and so does a server lock further down. The factory
  // pointer is still held when S_OK is expected again, so it does not count by itself.
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  object->Release();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
  factory->LockServer(true);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  factory->LockServer(false);
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

TEST_F(ContextMenu, InitializeTakesExactlyOneFile) {
  EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), E_FAIL);
  // Several files are refused as a whole; the first is not picked out of them.
  PathList two({"/x/a.zvw", "/x/b.zvw"});
  EXPECT_EQ(init->Initialize(nullptr, &two, nullptr), E_FAIL);
  PathList none({});
  EXPECT_EQ(init->Initialize(nullptr, &none, nullptr), E_FAIL);
  PathList one({"/x/a.zvw"});
  EXPECT_EQ(init->Initialize(nullptr, &one, nullptr), S_OK);
}

TEST_F(ContextMenu, MenuItemAndCommandStrings) {
  Menu m;
  m.items = {{1, "Open"}, {2, "Edit"}, {3, "Print"}, {4, "Delete"}};
  // The item goes in at position 3, before "Delete", with id 101 = first id 100 + offset 1. The
  // result 2 is that highest offset plus one, and offset 1 is what the later calls use to name the
  // command.
  EXPECT_EQ(menu->QueryContextMenu(m, 3, 100, 200, 0), 2);
  ASSERT_EQ(m.items.size(), 5u);
  EXPECT_EQ(m.items[3].text, "&Transfer...");
  EXPECT_EQ(m.items[3].id, 101u);

  char name[32] = "unchanged";
  // The size counts the terminating null: 5 leaves room for the four letters "Cont".
  EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTA, nullptr, name, 5), S_OK);
  EXPECT_STREQ(name, "Cont");
  EXPECT_EQ(menu->GetCommandString(1, GCS_HELPTEXTA, nullptr, name, sizeof name), S_OK);
  EXPECT_STREQ(name, "Context Menu Test");
  // The buffer is filled again because the verb request succeeds without writing to it.
  std::strcpy(name, "unchanged");
  EXPECT_EQ(menu->GetCommandString(1, GCS_VERBA, nullptr, name, sizeof name), S_OK);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_EQ(menu->GetCommandString(1, 2, nullptr, name, sizeof name), E_INVALIDARG);
}

TEST_F(ContextMenu, InvokeCommand) {
  static const char verb[] = "open";
  struct Case {
    uintptr_t verb;
    HRESULT result;
    const char* box;
  } cases[] = {{reinterpret_cast<uintptr_t>(verb) | 0x10000, E_FAIL, "E_FAIL"},
               {2, E_INVALIDARG, "Invalid Arg"},
               {0, S_OK, "Context Menu Handler: ID != ID_NEWCMD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ui.shown.clear();
    InvokeCommandInfo info;
    info.lpVerb = c.verb;
    EXPECT_EQ(menu->InvokeCommand(info), c.result);
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.box});
  }
}

TEST_F(ContextMenu, TransferThroughTheFileDialog) {
  fs::path t = fs::temp_directory_path() / ("zavshell_menu_" + std::to_string(::getpid()));
  fs::remove_all(t);
  fs::create_directories(t / "a/data");
  // A project of 460 zero bytes with its ten-character mark at the start and the data file's name
  // at 32 + 290 = 322. The zeros after the name end it, and its backslash must be understood as a
  // folder separator.
  std::string project(32 + 428, '\0');
  std::memcpy(project.data(), "1234554321", 10);
  std::memcpy(project.data() + 32 + 290, "data\\x.zvd", 10);
  std::ofstream(t / "a/p.zvw", std::ios::binary) << project;
  std::ofstream(t / "a/data/x.zvd") << "x";

  std::vector<std::string> asked;
  // Takes the place of the file dialog and records what it was asked. The folder n/m does not
  // exist yet, so the transfer has to create it.
  zavshell::set_project_chooser([&](const std::string& source, const std::string& title) {
    asked.push_back(source + "|" + title);
    return std::optional<std::string>((t / "n/m/q.zvw").string());
  });
  PathList one({(t / "a/p.zvw").string()});
  ASSERT_EQ(init->Initialize(nullptr, &one, nullptr), S_OK);
  InvokeCommandInfo info;
  info.lpVerb = 1;
  EXPECT_EQ(menu->InvokeCommand(info), S_OK);
  EXPECT_TRUE(fs::exists(t / "n/m/q.zvw"));
  // The data file keeps its place relative to the project.
  EXPECT_TRUE(fs::exists(t / "n/m/data/x.zvd"));

  // The direct export takes the same path through the chooser; only the title differs, being empty
  // when the menu starts the transfer.
  TransferProject((t / "a/p.zvw").c_str());
  EXPECT_EQ(asked, (std::vector<std::string>{(t / "a/p.zvw").string() + "|",
                                             (t / "a/p.zvw").string() + "|Transfer Project"}));
  EXPECT_TRUE(ui.shown.empty());
  fs::remove_all(t);
}

TEST(ContextMenuModule, RegisterServer) {
  fs::path t = fs::temp_directory_path() / ("zavshell_reg_" + std::to_string(::getpid()));
  fs::remove_all(t);
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the string getenv returned; `old` serves afterwards only
  // as a null test.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", "/dev/null/x", 1);
  // Nothing can be created below /dev/null, so writing the registration must fail.
  EXPECT_EQ(DllRegisterServer(), static_cast<HRESULT>(0x80040201u));
  ::setenv("XDG_DATA_HOME", t.c_str(), 1);
  EXPECT_EQ(DllRegisterServer(), S_OK);
  std::ifstream in(t / "zavshell/classes.ini");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 tests for a prefix. The closing slash requires an absolute
  // module path.
  EXPECT_EQ(text.rfind("[{5FBCD2E0-73DD-11CE-993C-00AA004ADB6C}]\nProgID=ZAZoradazEziv\nInprocServer=/", 0),
            0u)
      << text;
  // The module's own path (here the test program, which holds the code).
  std::string server = text.substr(text.find("InprocServer=") + 13);
  // Drops the newline after the path, which must therefore be the last entry of the file.
  server.pop_back();
  EXPECT_TRUE(fs::equivalent(server, "/proc/self/exe")) << server;
  // The environment belongs to the whole process, so later tests must find it as it was, unset
  // included.
  if (old)
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  fs::remove_all(t);
}

// The file manager reaches the transfer through the desktop entry's action
// for the project type: the entry validates, and a MIME database built from
// the type's file maps the extension, in any case, to it.
TEST(ContextMenuModule, DesktopEntryAndProjectType) {
  const fs::path resources = fs::path(ZAV_TEST_SOURCE_DIR) / "../../resources/zavshell";
  std::ifstream entry_in(resources / "zavshell.desktop");
  std::string entry((std::istreambuf_iterator<char>(entry_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(entry.find("\nMimeType=application/x-zav-project;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nNoDisplay=true\n"), std::string::npos);
  // Matched as one block, so the lines must stay adjacent and in this order; %f hands over a
  // single file.
  EXPECT_NE(entry.find("[Desktop Action Transfer]\nName=Transfer...\nExec=zavshell transfer %f\n"),
            std::string::npos);

  const fs::path t = fs::temp_directory_path() / ("zavshell_mime_" + std::to_string(::getpid()));
  fs::remove_all(t);
  fs::create_directories(t / "mime/packages");
  // update-mime-database reads the packages folder and writes its globs files one level above it.
  fs::copy_file(resources / "zav-project.xml", t / "mime/packages/zav-project.xml");
  if (std::system("command -v desktop-file-validate >/dev/null") == 0) {
    const std::string out = (t / "validate.txt").string();
    EXPECT_EQ(std::system(("desktop-file-validate '" + (resources / "zavshell.desktop").string() + "' >'" +
                           out + "' 2>&1")
                              .c_str()),
              0);
    std::ifstream in(out);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said.find("error"), std::string::npos) << said;
  }
  if (std::system("command -v update-mime-database >/dev/null") != 0) {
    // GTEST_SKIP returns at once, so the folder is removed first.
    fs::remove_all(t);
    GTEST_SKIP() << "update-mime-database is not installed";
  }
  ASSERT_EQ(std::system(("update-mime-database '" + (t / "mime").string() + "' >/dev/null 2>&1").c_str()), 0);
  std::ifstream globs_in(t / "mime/globs");
  std::string globs((std::istreambuf_iterator<char>(globs_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(globs.find("\napplication/x-zav-project:*.zvw\n"), std::string::npos) << globs;
  // Globs match without regard to case, so the database folds "*.ZVW" into
  // this one line: nothing else may claim the extension.
  EXPECT_EQ(globs.find(":*.ZVW"), std::string::npos) << globs;
  std::ifstream globs2_in(t / "mime/globs2");
  std::string globs2((std::istreambuf_iterator<char>(globs2_in)), std::istreambuf_iterator<char>());
  // In globs2 the flag "cs" marks a pattern as case-sensitive, which would keep "*.ZVW" from
  // matching.
  EXPECT_EQ(globs2.find(":cs"), std::string::npos) << globs2;
  fs::remove_all(t);
}

}  // namespace
