// Which view a command is running for. The router (and anything that sends
// a command straight to a view) opens a scope around the handler, so that
// shared lookups such as the current data sheet answer for the window the
// command came from.
#pragma once

class CView;

// The innermost view whose command is running; none outside commands.
CView* current_command_view();

class CommandViewScope {
 public:
  explicit CommandViewScope(CView* view);
  ~CommandViewScope();
  CommandViewScope(const CommandViewScope&) = delete;
  CommandViewScope& operator=(const CommandViewScope&) = delete;
};

// Sends command `id` to `view` inside a scope; true when the view took it.
bool send_command_to_view(CView* view, int id);
