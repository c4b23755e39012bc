/*
 * Turns the static menu, toolbar and accelerator tables into Qt actions and paints the toolbar
 * icons in code. The three builders each scan a table up to its end entry, keep the rows of the
 * requested id, and make their actions through one helper, so triggering an action calls the given
 * route with its command id. That id is also stored as a property, from which it can be read back.
 * Toolbar labels are taken from the menu table, so the two share their wording.
 */
#include "platform/command_ui.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolBar>
#include <QWidget>
#include <cmath>

#include "platform/resource_ids.h"
#include "platform/resources.h"

namespace {

// The parent owns the action. The lambda copies the route, so the caller's may go out of scope,
// and using the action as context ends the connection with it.
QAction* command_action(QObject* parent, const QString& text, int id, const CommandRoute& route) {
  auto* action = new QAction(text, parent);
  action->setProperty(kCommandIdProperty, id);
  QObject::connect(action, &QAction::triggered, action, [route, id] { route(id); });
  return action;
}

// Toolbar pictograms, drawn on a 19 x 16 image.
void draw_icon(QPainter& p, int id) {
  // The thin dark pen is the default for each icon; cases that need another pen replace it. A new
  // painter has no brush, so filled shapes set their own.
  const QColor ink(40, 40, 40);
  const QColor blue(30, 80, 170);
  p.setPen(QPen(ink, 1));
  switch (id) {
    case cmd::kFileNew:  // New
      p.setBrush(Qt::white);
      p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(11, 1), QPoint(14, 4), QPoint(14, 14), QPoint(4, 14)}));
      p.drawLine(11, 1, 11, 4);
      p.drawLine(11, 4, 14, 4);
      break;
    case cmd::kFileOpen:  // Open
      p.setBrush(QColor(230, 190, 60));
      p.drawRect(2, 4, 14, 10);
      p.drawRect(2, 2, 6, 2);
      break;
    case cmd::kFileSave:  // Save
      p.setBrush(blue);
      p.drawRect(2, 1, 14, 14);
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 8, 5);
      p.drawRect(4, 9, 10, 6);
      break;
    case cmd::kEditCut:  // Cut
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(3, 9, 5, 5);
      p.drawEllipse(10, 9, 5, 5);
      p.drawLine(6, 9, 12, 1);
      p.drawLine(12, 9, 6, 1);
      break;
    case cmd::kEditCopy:  // Copy
      p.setBrush(Qt::white);
      // The second sheet is drawn later and filled white, so it covers the corner of the first
      // where they overlap.
      p.drawRect(2, 1, 9, 10);
      p.drawRect(7, 5, 9, 10);
      break;
    case cmd::kEditPaste:  // Paste
      p.setBrush(QColor(170, 120, 60));
      p.drawRect(2, 2, 11, 13);
      p.setBrush(Qt::white);
      p.drawRect(8, 6, 8, 9);
      p.drawRect(5, 1, 5, 3);
      break;
    case cmd::kFilePrint:  // Print
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 9, 6);
      p.setBrush(QColor(190, 190, 190));
      p.drawRect(2, 7, 15, 6);
      p.setBrush(Qt::white);
      p.drawRect(5, 11, 9, 4);
      break;
    case cmd::kNewModelHelper:  // New Model Helper: two variables and a path
      p.setBrush(QColor(255, 255, 200));
      p.drawRect(1, 5, 6, 6);
      p.drawEllipse(11, 4, 7, 8);
      p.drawLine(7, 8, 11, 8);
      p.drawLine(9, 6, 11, 8);
      p.drawLine(9, 10, 11, 8);
      break;
    case cmd::kPlotMissingData:  // Missing Data Plot
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
          // Leaves four of the twelve cells white: columns 0 and 3 in the top row, 2 in the middle
          // one and 1 in the last.
          p.setBrush((r + c) % 3 == 0 ? QColor(Qt::white) : blue);
          p.drawRect(2 + c * 4, 2 + r * 4, 3, 3);
        }
      break;
    case cmd::kPlotLine:  // Line Plot
      p.setPen(QPen(blue, 2));
      p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(6, 6), QPoint(10, 10), QPoint(17, 2)}));
      break;
    case cmd::kPlotArea:  // Area Plot
      p.setBrush(blue);
      p.drawPolygon(QPolygon(
          {QPoint(1, 15), QPoint(1, 11), QPoint(6, 5), QPoint(11, 9), QPoint(17, 3), QPoint(17, 15)}));
      break;
    case cmd::kPlotHistogram:  // Histogram
      p.setBrush(blue);
      p.drawRect(2, 10, 3, 5);
      p.drawRect(5, 5, 3, 10);
      p.drawRect(8, 2, 3, 13);
      p.drawRect(11, 7, 3, 8);
      p.drawRect(14, 11, 3, 4);
      break;
    case cmd::kPlotPieChart:  // Pie Chart
      p.setBrush(QColor(230, 190, 60));
      p.drawEllipse(2, 1, 14, 14);
      p.setBrush(blue);
      // Qt takes pie angles in sixteenths of a degree, counter-clockwise from three o'clock, so
      // this slice spans 100 degrees.
      p.drawPie(2, 1, 14, 14, 0, 100 * 16);
      break;
    case cmd::kPlotBarChart:  // Bar Chart
      p.setBrush(blue);
      p.drawRect(2, 8, 3, 7);
      p.drawRect(7, 3, 3, 12);
      p.drawRect(12, 6, 3, 9);
      break;
    case cmd::kPlotQuantile:  // Quantile Plot
      p.setPen(QPen(blue, 2));
      p.drawPolyline(QPolygon({QPoint(1, 14), QPoint(5, 14), QPoint(5, 10), QPoint(10, 10), QPoint(10, 5),
                               QPoint(14, 5), QPoint(14, 2), QPoint(18, 2)}));
      break;
    case cmd::kPlotQuantileQuantile:  // Quantile-Quantile Plot
      p.drawLine(1, 15, 17, 1);
      p.setBrush(blue);
      // The remainder pushes every second dot one pixel down, so the dots stray from a straight
      // row: y is 11, 9, 5, 3 for the first four.
      for (int i = 0; i < 5; ++i) p.drawEllipse(2 + i * 3, 11 - i * 3 + (i % 2), 2, 2);
      break;
    case cmd::kPlotNormalProbability:  // Normal Probability Plot
      p.setBrush(blue);
      for (int i = 0; i < 7; ++i) {
        const double x = 2 + i * 2.3;
        // An S-curve centred on the middle dot: i = 0 gives y of about 13.8, i = 3 gives 8 and i =
        // 6 about 2.2. Pixel y grows downwards, hence the subtraction.
        const double y = 8 - 6 * std::tanh((i - 3) / 1.5);
        p.drawEllipse(QPointF(x, y), 1, 1);
      }
      break;
    case cmd::kPlotScatter:  // Scatter Plot
      p.setBrush(blue);
      for (const QPoint& pt : {QPoint(3, 12), QPoint(6, 9), QPoint(8, 11), QPoint(10, 6), QPoint(13, 7),
                               QPoint(15, 3), QPoint(5, 5)})
        p.drawEllipse(pt, 1, 1);
      break;
    case cmd::kPlotSurface:  // Surface Plot
      p.setPen(QPen(blue, 1));
      // Each of four base points sends out two lines, one to the right and one steeply up;
      // together they make a slanted mesh.
      for (int i = 0; i < 4; ++i) {
        p.drawLine(2 + i * 3, 14 - i * 2, 10 + i * 2, 10 - i * 3);
        p.drawLine(2 + i * 3, 14 - i * 2, 2 + i * 3 + 4, 14 - i * 2 - 9);
      }
      break;
    case cmd::kPlotBox:  // Box Plot
      p.drawLine(9, 1, 9, 4);
      p.drawLine(9, 12, 9, 15);
      p.setBrush(QColor(230, 190, 60));
      p.drawRect(4, 4, 10, 8);
      p.drawLine(4, 8, 14, 8);
      break;
    case cmd::kPlotError:  // Error Plot
      for (int i = 0; i < 3; ++i) {
        // The bars stand at x = 3, 9 and 15 and shrink from 10 to 7 to 4 pixels, each with a cap
        // at both ends.
        const int x = 3 + i * 6;
        p.drawLine(x, 2 + i * 2, x, 12 - i);
        p.drawLine(x - 2, 2 + i * 2, x + 2, 2 + i * 2);
        p.drawLine(x - 2, 12 - i, x + 2, 12 - i);
        p.setBrush(blue);
        p.drawEllipse(QPoint(x, 7), 1, 1);
      }
      break;
    case res::kIconCasesShown:   // the scatter's corner: a black arrow over points
    case res::kIconCasesHidden:  // the same, the points struck out: cases hidden
      p.setBrush(Qt::black);
      p.setPen(QPen(Qt::black, 1));
      p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(9, 5), QPoint(6, 6), QPoint(9, 11), QPoint(7, 12),
                              QPoint(4, 7), QPoint(1, 9)}));
      p.drawEllipse(QPoint(13, 5), 1, 1);
      p.drawEllipse(QPoint(16, 9), 1, 1);
      p.drawEllipse(QPoint(12, 13), 1, 1);
      // Both ids share the drawing above; only the hidden state adds the red stroke, which must
      // come last to lie over the points.
      if (id == res::kIconCasesHidden) {
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(10, 3, 18, 15);
      }
      break;
    default:
      // An id without a pictogram paints nothing, so its icon stays fully transparent.
      break;
  }
}

}  // namespace

// Gives 0 for a null action or one without the property. The toolbar table also uses 0 for a
// separator, so it does not name a command there.
int command_id_of(const QAction* action) {
  const QVariant v = action ? action->property(kCommandIdProperty) : QVariant();
  return v.isValid() ? v.toInt() : 0;
}

// Rebuilds nested menus from a flat table: a popup row opens a level, an end row closes it, and
// the rows between belong to the innermost open popup. Row order therefore matters. The returned
// list holds only command items, in table order; their menus own them.
std::vector<QAction*> build_menu(QMenuBar* bar, int menu_id, const CommandRoute& route) {
  std::vector<QAction*> actions;
  std::vector<QMenu*> stack;
  // A null text ends the table, so separator and end rows need a non-null text too.
  for (const MenuEntry* e = kMenuTable; e->text; ++e) {
    if (e->menu_id != menu_id) continue;
    const QString text = QString::fromUtf8(e->text);
    switch (e->kind) {
      case MenuEntry::Popup: {
        // With no popup open, the new menu goes on the bar itself; otherwise it becomes a submenu
        // of the innermost one.
        QMenu* menu = stack.empty() ? bar->addMenu(text) : stack.back()->addMenu(text);
        stack.push_back(menu);
        break;
      }
      case MenuEntry::EndPopup:
        if (!stack.empty()) stack.pop_back();
        break;
      case MenuEntry::Separator:
        if (!stack.empty()) stack.back()->addSeparator();
        break;
      case MenuEntry::Item:
        // Items and separators outside a popup are dropped, as there is no menu to hold them.
        if (!stack.empty()) {
          QAction* a = command_action(stack.back(), text, e->command, route);
          stack.back()->addAction(a);
          actions.push_back(a);
        }
        break;
    }
  }
  return actions;
}

std::vector<QAction*> build_toolbar(QToolBar* bar, int toolbar_id, const CommandRoute& route) {
  std::vector<QAction*> actions;
  // Toolbar id 0 ends the table, so no real toolbar can use it.
  for (const ToolbarEntry* e = kToolbarTable; e->toolbar_id; ++e) {
    if (e->toolbar_id != toolbar_id) continue;
    if (e->command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* a = command_action(bar, command_label(e->command), e->command, route);
    a->setIcon(command_icon(e->command));
    bar->addAction(a);
    actions.push_back(a);
  }
  return actions;
}

std::vector<QAction*> build_accelerators(QWidget* window, int table_id, const CommandRoute& route) {
  std::vector<QAction*> actions;
  for (const AcceleratorEntry* e = kAcceleratorTable; e->key; ++e) {
    if (e->table_id != table_id) continue;
    QAction* a = command_action(window, QString::fromUtf8(e->key), e->command, route);
    // The key text serves as both the action's name and its shortcut, so it must be in a form
    // QKeySequence can parse, such as "Ctrl+C".
    a->setShortcut(QKeySequence(QString::fromUtf8(e->key)));
    a->setShortcutContext(Qt::WindowShortcut);
    // Parentage alone does not arm the shortcut: the action must be added to the widget, and it
    // then fires while that window is active.
    window->addAction(a);
    actions.push_back(a);
  }
  return actions;
}

QIcon command_icon(int id) {
  QPixmap pixmap(19, 16);
  // A new pixmap has undefined contents, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  draw_icon(p, id);
  // Painting has to finish before the pixmap is copied into the icon.
  p.end();
  return QIcon(pixmap);
}

// Takes the first menu item with this id, in whichever menu it stands, and strips the menu
// decoration: "&Open...\tCtrl+O" becomes "Open". The tab part goes first, since the dots are only
// recognised at the end of the text.
QString command_label(int id) {
  for (const MenuEntry* e = kMenuTable; e->text; ++e) {
    if (e->kind == MenuEntry::Item && e->command == id) {
      QString text = QString::fromUtf8(e->text);
      const qsizetype tab = text.indexOf(QLatin1Char('\t'));
      if (tab >= 0) text.truncate(tab);
      text.remove(QLatin1Char('&'));
      if (text.endsWith(QLatin1String("..."))) text.chop(3);
      return text;
    }
  }
  if (id == cmd::kNewModelHelper) return QStringLiteral("New Model Helper");
  // An id found nowhere is shown as its decimal number, so the label is never empty on this path.
  return QString::number(id);
}
