// What views, documents and dialogs may ask of the program's main window
// without knowing it: the command route and the active view. The main frame
// implements it and registers itself while it exists.
#pragma once

#include <QString>

class CView;

class CFrameServices {
 public:
  // Runs command `id` through the route (active view, its document, its
  // frame, the main frame, the application); true when a handler took it.
  virtual bool route_command(int id) = 0;
  // The view of the active child window; none when no window is open.
  virtual CView* active_view() const = 0;
  // Shows a line in the main window's status bar (the engine's progress).
  virtual void show_status_text(const QString& text) = 0;

 protected:
  ~CFrameServices() = default;
};

// The main frame's services; none while no main frame exists.
CFrameServices* frame_services();
// Called by the main frame when it is made (itself) and destroyed (none).
void set_frame_services(CFrameServices* services);
