// What views, documents and dialogs may ask of the program's main window
// without knowing it: the command route, the active view, the open windows'
// views and a place for a new window. The main frame implements it and
// registers itself while it exists.
#pragma once

#include <QString>
#include <vector>

class CView;
class QMdiSubWindow;

class CFrameServices {
 public:
  // Runs command `id` through the route (active view, its document, its
  // frame, the main frame, the application); true when a handler took it.
  virtual bool route_command(int id) = 0;
  // The view of the active child window; none when no window is open.
  virtual CView* active_view() const = 0;
  // Shows a line in the main window's status bar (the engine's progress).
  virtual void show_status_text(const QString& text) = 0;
  // Shows `child` as the new active window, maximised (the main frame owns
  // it from then on).
  virtual void add_child(QMdiSubWindow* child) = 0;
  // The views of the open child windows, the window active last first.
  virtual std::vector<CView*> views_by_activation() const = 0;

 protected:
  ~CFrameServices() = default;
};

// The main frame's services; none while no main frame exists.
CFrameServices* frame_services();
// Called by the main frame when it is made (itself) and destroyed (none).
void set_frame_services(CFrameServices* services);
