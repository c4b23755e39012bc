// zavdesk's compiled resources: string table, menus, toolbars and
// accelerator tables, generated from resources/zavdesk.rc at build time.
#pragma once

struct StringEntry {
  int id;
  const char* text;  // UTF-8
};

// A menu is a flat list: popups open a level, EndPopup closes it.
struct MenuEntry {
  enum Kind { Item, Separator, Popup, EndPopup };
  int menu_id;
  int depth;
  Kind kind;
  int command;
  const char* text;  // "&File", "&New\tCtrl+N"
};

struct ToolbarEntry {
  int toolbar_id;
  int command;  // 0: separator
};

struct AcceleratorEntry {
  int table_id;
  const char* key;  // key sequence, e.g. "Ctrl+C", "Shift+F1"
  int command;
};

// Each table ends with an entry whose text (or command) is null/0 and id 0.
extern const StringEntry kStringTable[];
extern const MenuEntry kMenuTable[];
extern const ToolbarEntry kToolbarTable[];
extern const AcceleratorEntry kAcceleratorTable[];
