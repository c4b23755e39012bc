// Command routing: a message map is a table from command id to handler.
//
// A command id reaches handlers in the order active view, its document, its
// frame, the main frame; each target looks in its own table. A command's
// update handler says whether it is enabled (and checked) right now.
#pragma once

#include <functional>
#include <vector>

// State of one command's menu item or button while it is being updated.
struct CCmdUI {
  int id = 0;
  bool enabled = true;
  bool checked = false;
  bool handled = false;  // an update handler answered
  void Enable(bool on = true) {
    enabled = on;
    handled = true;
  }
  void SetCheck(bool on = true) {
    checked = on;
    handled = true;
  }
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Runs the handler of `id` (ui == nullptr) or its update handler; true
  // when this target's table holds the id.
  virtual bool OnCmdMsg(int id, CCmdUI* ui);

 protected:
  using Handler = std::function<void(int id)>;
  using UpdateHandler = std::function<void(CCmdUI& ui)>;
  // Adds ids first..last to the table; a null update means always enabled.
  void on_command(int id, Handler handler, UpdateHandler update = {});
  void on_command_range(int first, int last, Handler handler, UpdateHandler update = {});
  // Only an update rule (the command is handled elsewhere).
  void on_update(int id, UpdateHandler update);

 private:
  struct Entry {
    int first;
    int last;
    Handler handler;
    UpdateHandler update;
  };
  std::vector<Entry> message_map_;
};
