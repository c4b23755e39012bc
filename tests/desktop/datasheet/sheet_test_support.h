// Small helpers of the data-sheet tests: a scratch folder, fixture files and
// the headless message lines (and the shared limit on written files).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "support/file_size_limit.h"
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
