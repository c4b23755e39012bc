// A German locale (decimal comma) built with localedef into a private folder
// and switched on for the lifetime of the object, so that tests can show
// that number texts do not follow the process locale.
#pragma once

#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <string>

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    if (!dir_.isValid()) return;
    const std::string folder = dir_.path().toStdString();
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    const char* old = std::getenv("LOCPATH");
    had_locpath_ = old != nullptr;
    if (old) old_locpath_ = old;
    ::setenv("LOCPATH", folder.c_str(), 1);
    old_locale_ = std::setlocale(LC_ALL, nullptr);
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_ALL, old_locale_.empty() ? "C" : old_locale_.c_str());
    if (had_locpath_)
      ::setenv("LOCPATH", old_locpath_.c_str(), 1);
    else
      ::unsetenv("LOCPATH");
  }
  // True when the locale is on and really writes a decimal comma.
  bool active() const { return active_ && std::localeconv()->decimal_point[0] == ','; }

 private:
  QTemporaryDir dir_;
  bool active_ = false;
  bool had_locpath_ = false;
  std::string old_locpath_;
  std::string old_locale_;
};
