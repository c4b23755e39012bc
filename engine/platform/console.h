// The engine's window: lines to standard output, replies from standard
// input. A run's window can be pointed at other streams (tests do). The
// window "closes without a prompt" simply by the program ending.
//
// The standard window goes through C stdio rather than std::cout and
// std::cin: no part of a run then needs the C++ standard streams, whose
// start-up (the stream objects and the classic locale) costs every run about
// half a megabyte of resident library pages. std::cout and std::cin are
// synchronised with stdio, so the bytes and their order are the same.
#pragma once

#include <iosfwd>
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
  // Null: the process's standard output and input.
  std::ostream* out_ = nullptr;
  std::istream* in_ = nullptr;
};

}  // namespace zav
