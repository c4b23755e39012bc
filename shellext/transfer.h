// The project transfer: copies a project file (.zvw) and the member files it
// lists to a new project path, never outside the new project's folder, never
// over a file unasked, and never leaving half a project behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zavshell {

// How the transfer talks to its user: a message box and a yes/no question.
class TransferUi {
 public:
  virtual ~TransferUi() = default;
  virtual void box(const std::string& caption, const std::string& text) = 0;
  // True when the user agrees; the default answer is No.
  virtual bool ask(const std::string& caption, const std::string& text) = 0;
  // Before each member is copied: "From '<source>' To '<dest>'", the
  // member's name as in the project, and whole kilobytes copied so far and
  // in all. False when the user cancelled: the transfer then leaves nothing.
  virtual bool copying(const std::string&, const std::string&, std::uintmax_t, std::uintmax_t) {
    return true;
  }
  // The copying is over, however it ended.
  virtual void copying_ended() {}
};

// Transfers the project at source to dest (a project path, or an existing
// folder that keeps the source's file name). replace_asked: the user already
// agreed to replace an existing project file (the file dialog asked).
// Returns true when the project was transferred.
bool transfer_project(const std::filesystem::path& source, std::filesystem::path dest, TransferUi& ui,
                      bool replace_asked = false);

}  // namespace zavshell
