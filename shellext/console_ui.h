// The transfer's boxes and questions on a terminal: "<caption>: <text>" on
// stderr; a question ends " [y/N] " and reads one line (only "y" or "yes"
// agrees).
#pragma once

#include <istream>
#include <ostream>

#include "transfer.h"

namespace zavshell {

class ConsoleUi : public TransferUi {
 public:
  ConsoleUi(std::istream& in, std::ostream& err) : in_(in), err_(err) {}
  void box(const std::string& caption, const std::string& text) override;
  bool ask(const std::string& caption, const std::string& text) override;

 private:
  std::istream& in_;
  std::ostream& err_;
};

}  // namespace zavshell
