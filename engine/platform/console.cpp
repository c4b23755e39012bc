#include "platform/console.h"

namespace zav {

void Console::write_line(std::string_view text) {
  *out_ << text << '\n';
  out_->flush();
}

void Console::write_prompt(std::string_view text) {
  *out_ << text;
  out_->flush();
}

bool Console::read_reply(std::string& reply) {
  reply.clear();
  if (!std::getline(*in_, reply)) {
    reply.clear();
    return false;
  }
  if (!reply.empty() && reply.back() == '\r') reply.pop_back();
  return true;
}

}  // namespace zav
