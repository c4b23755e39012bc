// In-process tests of zavdesk's windows: one offscreen application for the
// test program, installation values and profile in a scratch folder, and a
// started application (templates, main frame) per test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "services/child_frame.h"
#include "shell/main_frame.h"
#include "shell/tavo_app.h"
#include "support/zvd_fixture.h"

namespace desk_test {

// The scratch folders of the test program: <root>/start is StartupPath,
// <root>/install is InstallPath, <root>/config the profile's home.
inline const QString& root() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.path();
    QDir(p).mkpath(QStringLiteral("start/pref"));
    QDir(p).mkpath(QStringLiteral("install"));
    QDir(p).mkpath(QStringLiteral("config/zav/pref"));
    QFile ini(p + QStringLiteral("/zavdesk.ini"));
    if (ini.open(QIODevice::WriteOnly))
      ini.write(QStringLiteral("StartupPath=%1/start\nInstallPath=%1/install\n").arg(p).toUtf8());
    ::setenv("ZAV_SETTINGS", QFile::encodeName(p + QStringLiteral("/zavdesk.ini")).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(p + QStringLiteral("/config")).constData(), 1);
    return p;
  }();
  return path;
}
inline QString startup_folder() { return root() + QStringLiteral("/start"); }
inline QString install_folder() { return root() + QStringLiteral("/install"); }
// The user's configuration folder (XDG_CONFIG_HOME is <root>/config): the
// preference and keyword files a test writes are the user's own.
inline QString user_folder() { return root() + QStringLiteral("/config/zav"); }
inline QString preference_path() { return user_folder() + QStringLiteral("/pref/ZAV_PREFERENCE.PRF"); }

inline QApplication& application() {
  root();
  static int argc = 1;
  static char name[] = "desk_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Writes the preference file of the start-up folder.
inline void write_preferences(const zav_fixture::PreferenceFile& prefs) {
  ASSERT_TRUE(zav_fixture::write_file(preference_path().toStdString(), prefs.bytes));
}

inline void process_events() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A started zavdesk: application object, templates and main frame.
class DeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    set_headless(true);
    clear_message_answers();
    ASSERT_TRUE(dir_.isValid());
    if (write_default_preferences_) write_preferences(zav_fixture::PreferenceFile{});
    app_ = std::make_unique<CZAVTavoApp>();
    ::testing::internal::CaptureStderr();
    started_ = app_->InitInstance({});
    startup_messages_ = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started_);
    process_events();
  }
  void TearDown() override {
    clear_message_answers();
    if (app_) {
      CDocManager::instance().CloseAllDocuments();
      process_events();
      app_.reset();
      process_events();
    }
  }

  CMainFrame* frame() const { return app_->main_frame(); }

  QString write_sheet(const std::string& name, const zav_fixture::Sheet& sheet) const {
    const QString p = dir_.path() + QLatin1Char('/') + QString::fromStdString(name);
    EXPECT_TRUE(zav_fixture::write_file(p.toStdString(), zav_fixture::build_zvd(sheet)));
    return p;
  }
  CZAVGridDoc* open_sheet(const QString& path) {
    auto* doc = dynamic_cast<CZAVGridDoc*>(app_->OpenDocumentFile(path));
    process_events();
    return doc;
  }
  static CZAVGridView* view_of(CZAVGridDoc* doc) {
    return doc ? dynamic_cast<CZAVGridView*>(doc->first_view()) : nullptr;
  }
  static CChildFrame* frame_of(CZAVGridDoc* doc) {
    CZAVGridView* v = view_of(doc);
    for (QWidget* w = v ? v->parentWidget() : nullptr; w; w = w->parentWidget())
      if (auto* f = dynamic_cast<CChildFrame*>(w)) return f;
    return nullptr;
  }
  void activate(CZAVGridDoc* doc) {
    CChildFrame* f = frame_of(doc);
    ASSERT_NE(f, nullptr);
    frame()->mdi_area()->setActiveSubWindow(f);
    process_events();
  }
  // Runs `f` and returns the MSG lines it printed.
  template <typename F>
  static std::string messages_of(F&& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }

  bool write_default_preferences_ = true;
  QTemporaryDir dir_;
  std::unique_ptr<CZAVTavoApp> app_;
  bool started_ = false;
  std::string startup_messages_;
};

}  // namespace desk_test
