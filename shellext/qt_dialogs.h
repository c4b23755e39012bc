// The transfer's windows when it runs from the file manager: message boxes,
// the yes/no question, the copying progress and the file dialog (Qt's own).
// Under ZAV_HEADLESS=1 boxes print "MSG -: <caption>: <text>", questions
// take the default No and the progress shows no window.
#pragma once

#include <memory>
#include <string>

#include "transfer.h"

class QProgressDialog;

namespace zavshell {

class WindowUi : public TransferUi {
 public:
  WindowUi();
  ~WindowUi() override;
  void box(const std::string& caption, const std::string& text) override;
  bool ask(const std::string& caption, const std::string& text) override;
  bool copying(const std::string& from_to, const std::string& member, std::uintmax_t done_kb,
               std::uintmax_t total_kb) override;
  void copying_ended() override;

 private:
  std::unique_ptr<QProgressDialog> progress_;
};

// Sets the module's boxes and file dialog to these windows.
void use_windows(WindowUi& ui);

// Plays the file manager's side for one selected project: the extension's
// Initialize, QueryContextMenu and InvokeCommand on "&Transfer...", whose
// file dialog and boxes are windows. 0 when the project was transferred,
// else 1. Needs a QApplication.
int play_the_shell(const std::string& project);

}  // namespace zavshell
