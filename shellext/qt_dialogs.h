// The transfer's windows when it runs from the file manager: message boxes,
// the yes/no question and the file dialog (Qt's own). Under ZAV_HEADLESS=1
// boxes print "MSG -: <caption>: <text>" and questions take the default No.
#pragma once

#include "transfer.h"

namespace zavshell {

class WindowUi : public TransferUi {
 public:
  void box(const std::string& caption, const std::string& text) override;
  bool ask(const std::string& caption, const std::string& text) override;
};

// Sets the module's boxes and file dialog to these windows.
void use_windows(WindowUi& ui);

}  // namespace zavshell
