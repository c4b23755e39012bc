/*
 * Keeps a stack of the views whose commands are running; its top is the current one. Sending a
 * command to a view pushes it for the length of the handler, so nested commands restore the outer
 * view.
 */
#include "platform/command_context.h"

#include <vector>

#include "platform/document.h"

namespace {

std::vector<CView*>& scope_stack() {
  static std::vector<CView*> stack;
  return stack;
}

}  // namespace

CView* current_command_view() { return scope_stack().empty() ? nullptr : scope_stack().back(); }

// The pointer is borrowed. Scopes must end in reverse order of opening, because the destructor
// pops whatever is on top.
CommandViewScope::CommandViewScope(CView* view) { scope_stack().push_back(view); }

CommandViewScope::~CommandViewScope() { scope_stack().pop_back(); }

bool send_command_to_view(CView* view, int id) {
  if (!view) return false;
  CommandViewScope scope(view);
  return view->OnCmdMsg(id, nullptr);
}
