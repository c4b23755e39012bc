/*
 * Writes boxes and questions to one stream and reads answers from another; end of input counts as
 * no, so unattended runs agree to nothing.
 */
#include "console_ui.h"

#include <string>

namespace zavshell {

void ConsoleUi::box(const std::string& caption, const std::string& text) {
  if (!caption.empty()) err_ << caption << ": ";
  err_ << text << "\n" << std::flush;
}

bool ConsoleUi::ask(const std::string& caption, const std::string& text) {
  err_ << caption << ": " << text << " [y/N] " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return false;
  return line == "y" || line == "yes";
}

}  // namespace zavshell
