// Menus, toolbars and accelerators built from the compiled resources. Every
// action carries its command id; triggering it hands the id to `route`.
#pragma once

#include <QIcon>
#include <functional>
#include <vector>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

using CommandRoute = std::function<void(int id)>;

// Property name holding an action's command id.
inline constexpr const char* kCommandIdProperty = "zavCommandId";
int command_id_of(const QAction* action);

// Fills `bar` with menu `menu_id`; returns the actions that carry commands.
std::vector<QAction*> build_menu(QMenuBar* bar, int menu_id, const CommandRoute& route);
// Fills `bar` with toolbar `toolbar_id`.
std::vector<QAction*> build_toolbar(QToolBar* bar, int toolbar_id, const CommandRoute& route);
// Accelerator table `table_id` as window-wide actions on `window`.
std::vector<QAction*> build_accelerators(QWidget* window, int table_id, const CommandRoute& route);
// The toolbar image of a command (19 by 16).
QIcon command_icon(int id);
// The menu text of a command without its shortcut part and '&' marks.
QString command_label(int id);
