// The folder chooser: what it asks of the open browser (preselection, the
// shortened status line, the folder under the cursor), headless through the
// chooser layer's log and on screen through the toolkit's directory dialog.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include "../desk_test_support.h"
#include "platform/choosers.h"
#include "platform/message_box.h"
#include "platform/widget_chooser_presenter.h"
#include "services/small_dialogs.h"

namespace {

using desk_test::DeskTest;

class FolderBrowser : public DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    clear_chooser_answers();
  }
  void TearDown() override {
    clear_chooser_answers();
    install_message_presenter(nullptr);
    set_headless(true);
    DeskTest::TearDown();
  }
};

// Stands for the on-screen message boxes while a test leaves headless mode
// (none is expected to show).
class NoMessages : public MessagePresenter {
 public:
  int present(int, const QString& text, int) override {
    ADD_FAILURE() << text.toStdString();
    return 1;
  }
};

// A 36-character folder: the status line shows its first 35 characters and
// "..."; the browser opens on the initial folder, titled "Current
// Selection", with the caller's flags and the status-text flag 4.
TEST_F(FolderBrowser, OpensOnTheInitialFolderAndShowsEachChoiceShortened) {
  const QString folder36 = QStringLiteral("/abcdefghij/abcdefghij/abcdefghij/ab");
  ASSERT_EQ(folder36.size(), 36);
  CFolderBrowserDialog browser(QStringLiteral("/start"), 1, nullptr);
  queue_chooser_answer(folder36);
  EXPECT_EQ(browser.DoModal(), 1);
  EXPECT_EQ(browser.GetFolderPath(), folder36);
  EXPECT_EQ(headless_folder_browser_log(),
            (QStringList{QStringLiteral("open Current Selection"), QStringLiteral("flags 5"),
                         QStringLiteral("select /start"), QStringLiteral("status /start"),
                         QStringLiteral("changed ") + folder36,
                         QStringLiteral("status /abcdefghij/abcdefghij/abcdefghij/a..."),
                         QStringLiteral("close")}));
}

// An owner that reacts to the folder under the cursor: OK is enabled only
// for folders with a file-system path.
class OkForRealFolders : public CFolderBrowserDialog {
 public:
  OkForRealFolders() : CFolderBrowserDialog(QStringLiteral("/start"), 0, nullptr) {}
  void OnSelChanged(const QString& path) override {
    CFolderBrowserDialog::OnSelChanged(path);
    EnableOK(path.startsWith(QLatin1Char('/')));
  }
};

TEST_F(FolderBrowser, AnOwnerDrivesTheOpenBrowser) {
  OkForRealFolders browser;
  queue_chooser_answer(QStringLiteral("/data"));
  EXPECT_EQ(browser.DoModal(), 1);
  EXPECT_EQ(headless_folder_browser_log().mid(4),
            (QStringList{QStringLiteral("changed /data"), QStringLiteral("status /data"),
                         QStringLiteral("ok 1"), QStringLiteral("close")}));
  queue_chooser_answer(QStringLiteral("network:"));
  EXPECT_EQ(browser.DoModal(), 2);
  EXPECT_EQ(headless_folder_browser_log().mid(4),
            (QStringList{QStringLiteral("changed network:"), QStringLiteral("status network:"),
                         QStringLiteral("ok 0"), QStringLiteral("close")}));
  // Closed, the operations reach no browser.
  browser.EnableOK(true);
  EXPECT_EQ(headless_folder_browser_log().last(), QStringLiteral("close"));
}

// Cancel, and a choice with no file-system path (a place that is no
// directory), both end with Cancel and keep the initial folder.
TEST_F(FolderBrowser, CancelAndVirtualFoldersChooseNothing) {
  struct Case {
    const char* what;
    bool queue;
    const char* answer;
  } cases[] = {
      {"cancelled", false, ""},
      {"a virtual folder", true, "trash:/"},
      {"a relative name", true, "somewhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFolderBrowserDialog browser(QStringLiteral("/start"), 0, nullptr);
    if (c.queue)
      queue_chooser_answer(QString::fromLatin1(c.answer));
    else
      queue_chooser_cancel();
    EXPECT_EQ(browser.DoModal(), 2);
    EXPECT_EQ(browser.GetFolderPath(), QStringLiteral("/start"));
    EXPECT_EQ(headless_folder_browser_log().value(1), QStringLiteral("flags 4"));
  }
}

// On screen (the offscreen platform, headless mode off): the directory
// dialog carries the title, opens in the initial folder with its status
// line, follows the folder the user enters and gives back the chosen one.
TEST_F(FolderBrowser, OnScreenTheDirectoryDialogShowsTheStatusLine) {
  const QDir base(desk_test::root());
  const QString start = base.absoluteFilePath(QStringLiteral("browse"));
  const QString inner = start + QStringLiteral("/a_folder_name_long_enough_to_be_cut_short");
  ASSERT_TRUE(QDir().mkpath(inner));
  install_widget_chooser_presenter();
  NoMessages noMessages;
  install_message_presenter(&noMessages);
  set_headless(false);
  QString title, firstStatus, secondStatus;
  bool found = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    found = true;
    title = dialog->windowTitle();
    auto* status = dialog->findChild<QLabel*>(QStringLiteral("folderBrowserStatus"));
    if (status) firstStatus = status->text();
    // The user goes into the inner folder.
    dialog->setDirectory(inner);
    emit dialog->directoryEntered(inner);
    if (status) secondStatus = status->text();
    static_cast<QDialog*>(dialog)->accept();
  });
  CFolderBrowserDialog browser(start, 0, nullptr);
  const int result = browser.DoModal();
  install_message_presenter(nullptr);
  set_headless(true);
  ASSERT_TRUE(found);
  EXPECT_EQ(title, QStringLiteral("Current Selection"));
  EXPECT_EQ(firstStatus, CFolderBrowserDialog::status_text(start));
  EXPECT_EQ(secondStatus, CFolderBrowserDialog::status_text(inner));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(QDir(browser.GetFolderPath()).canonicalPath(), QDir(inner).canonicalPath());
}

}  // namespace
