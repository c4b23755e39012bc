// A started zavdesk for the text-window tests: the keyword fixture, the
// installation values (InstallPath a folder holding zavcalc, SupportAddress
// help@example.org), and helpers to open, type into and read the windows.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "desktop/desk_test_support.h"
#include "documents/model_document.h"
#include "documents/text_documents.h"
#include "documents/text_views.h"
#include "platform/choosers.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/ruler_child_frame.h"

namespace text_windows {

// The fixture surrounds each test with its own settings file, keyword file and preferences, and
// gives typed access to documents, views and frames. SetUp writes these files and points
// ZAV_SETTINGS at the temporary folder before it calls DeskTest::SetUp, and TearDown points the
// variable back to the shared file. Tests reach the windows through open, view_of and text_frame,
// and the menu commands through route and state.
inline const char kKeywordFixture[] =
    "[Keywords]\nEQUATIONS=Blue\n[Colors]\nBlue=0,0,255\nERROR=255,0,0\nBad=1,2\n";

inline bool write_bytes(const QString& path, const QByteArray& bytes) {
  // Missing parent folders are created first, since opening a file for writing doesn't create
  // them.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array; a test that must tell them apart has
// to check for existence.
inline QByteArray read_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TextWindowTest : public desk_test::DeskTest {
 protected:
  void SetUp() override {
    desk_test::root();
    install_ = std::make_unique<QTemporaryDir>();
    settings_ = install_->filePath(QStringLiteral("zavdesk.ini"));
    write_settings(install_->path());
    ::setenv("ZAV_SETTINGS", QFile::encodeName(settings_).constData(), 1);
    write_bytes(desk_test::user_folder() + QStringLiteral("/pref/zavmodel.ini"), kKeywordFixture);
    zav_fixture::PreferenceFile prefs;
    prefs.workingArrayLength(2000000);
    prefs.textColor(0);
    prefs.textBackgroundColor(0xFFFFFF);
    desk_test::write_preferences(prefs);
    write_default_preferences_ = false;
    DeskTest::SetUp();
    // Queues are cleared at both ends, so an answer left over from a failed test can't reach a
    // dialog of the next one.
    clear_chooser_answers();
    clear_dialog_drivers();
  }
  void TearDown() override {
    clear_chooser_answers();
    clear_dialog_drivers();
    DeskTest::TearDown();
    ::setenv("ZAV_SETTINGS",
             QFile::encodeName(desk_test::root() + QStringLiteral("/zavdesk.ini")).constData(), 1);
  }
  // InstallPath `folder`; StartupPath stays the test program's.
  void write_settings(const QString& folder) {
    write_bytes(settings_, QStringLiteral("StartupPath=%1\nInstallPath=%2\nSupportAddress=help@example.org\n")
                               .arg(desk_test::startup_folder(), folder)
                               .toUtf8());
  }
  QString install_folder() const { return install_->path(); }
  // zavcalc (or any program) as <InstallPath>/zavcalc.
  void install_engine(const QString& program) {
    const QString link = install_->filePath(QStringLiteral("zavcalc"));
    // QFile::link fails if the name is taken, so an earlier link has to go first.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(program, link));
  }

  template <typename Doc>
  Doc* open(const QString& path) {
    // The result is null when nothing opened or the document has another type than Doc.
    auto* doc = dynamic_cast<Doc*>(app_->OpenDocumentFile(path));
    desk_test::process_events();
    return doc;
  }
  template <typename View>
  static View* view_of(CDocument* doc) {
    // A null document passes through as null, so a test may chain the calls and check only the
    // view.
    return doc ? dynamic_cast<View*>(doc->first_view()) : nullptr;
  }
  static CRulerChildFrame* text_frame(CDocument* doc) {
    auto* v = doc ? dynamic_cast<CZAVTextView*>(doc->first_view()) : nullptr;
    return v ? v->ruler_frame() : nullptr;
  }
  void route(int id) { frame()->route_command(id); }
  CCmdUI state(int id) { return frame()->update_command(id); }

  // The folder is deleted with this object, which outlives TearDown and so the use of
  // ZAV_SETTINGS.
  std::unique_ptr<QTemporaryDir> install_;
  QString settings_;
};

}  // namespace text_windows
