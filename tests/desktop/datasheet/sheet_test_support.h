// Small helpers of the data-sheet tests: a scratch folder, fixture files,
// the headless message lines and a limit on the size of written files.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>
#include <memory>
#include <string>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "support/zvd_fixture.h"

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_headless(true);
    clear_message_answers();
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { clear_message_answers(); }

  std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

  std::string write_sheet(const std::string& name, const zav_fixture::Sheet& sheet) const {
    const std::string p = path(name);
    EXPECT_TRUE(zav_fixture::write_file(p, zav_fixture::build_zvd(sheet)));
    return p;
  }

  // Opens `p` in a new windowless document; the messages printed go to `messages`.
  std::unique_ptr<CZAVGridDoc> open(const std::string& p, bool* ok = nullptr,
                                    std::string* messages = nullptr) const {
    auto doc = std::make_unique<CZAVGridDoc>();
    ::testing::internal::CaptureStderr();
    const bool opened = doc->OnOpenDocument(QString::fromStdString(p));
    const std::string out = ::testing::internal::GetCapturedStderr();
    if (ok) *ok = opened;
    if (messages) *messages = out;
    return doc;
  }

  QTemporaryDir dir_;
};

// Runs `f` and returns what it printed to stderr (the MSG lines).
template <typename F>
std::string messages_of(F&& f) {
  ::testing::internal::CaptureStderr();
  f();
  return ::testing::internal::GetCapturedStderr();
}

// Limits the size of files this process may write, for the lifetime of the
// object (a write past it fails instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};
