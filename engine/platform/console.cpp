#include "platform/console.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>

namespace zav {

namespace {
// A whole line from standard input without its line end; false when the
// input ends before any character (a last line without a line end counts).
bool read_stdin_line(std::string& line) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = getline(&buffer, &capacity, stdin);
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (n < 0) return false;
  line.assign(buffer, static_cast<std::size_t>(n));
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}
}  // namespace

void Console::write_line(std::string_view text) {
  if (out_ == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  *out_ << text << '\n';
  out_->flush();
}

void Console::write_prompt(std::string_view text) {
  if (out_ == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return;
  }
  *out_ << text;
  out_->flush();
}

bool Console::read_reply(std::string& reply) {
  reply.clear();
  const bool got = in_ == nullptr ? read_stdin_line(reply) : static_cast<bool>(std::getline(*in_, reply));
  if (!got) {
    reply.clear();
    return false;
  }
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return true;
}

}  // namespace zav
