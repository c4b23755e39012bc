// The engine's window: lines to standard output, replies from standard
// input. A run's window can be pointed at other streams (tests do). The
// window "closes without a prompt" simply by the program ending.
#pragma once

#include <iostream>
#include <string>
#include <string_view>

namespace zav {

class Console {
 public:
  Console() = default;
  Console(std::ostream& out, std::istream& in) : out_(&out), in_(&in) {}

  // One line as written, followed by a line end.
  void write_line(std::string_view text);
  // Text with no line end (a prompt), flushed.
  void write_prompt(std::string_view text);
  // One reply line without its line end (a trailing carriage return is
  // dropped). False at end of input.
  bool read_reply(std::string& reply);

 private:
  std::ostream* out_ = &std::cout;
  std::istream* in_ = &std::cin;
};

}  // namespace zav
