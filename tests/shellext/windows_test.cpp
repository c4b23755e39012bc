// zavshell without DEST: the file manager's side played through the
// extension, its file dialog, boxes, question and copying progress as
// windows, answered offscreen from a queue.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qt_dialogs.h"

namespace fs = std::filesystem;

namespace {

// Plays a user against the blocking calls play_the_shell and the module's TransferProject. A test
// queues its answers on a WindowDriver first, in the order the windows should appear, because the
// call returns only when its windows are finished. The driver's timer fires inside the event loops
// those windows run, finds the active modal window and applies the next answer if it fits.
// Afterwards the test checks that the queue is empty, and then the status, the recorded box texts
// and the files on disk. The fixture provides a fresh source project in a temporary folder for
// each test.
void write_file(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A project file: the 32-byte header, then 428-byte member records (type at
// 0, name at 290).
void write_project(const fs::path& p, const std::vector<std::pair<int32_t, std::string>>& records) {
  std::string bytes(32, '\0');
  std::memcpy(bytes.data(), "1234554321", 10);
  for (const auto& [type, name] : records) {
    std::string rec(428, '\0');
    std::memcpy(rec.data(), &type, 4);
    // Nothing cuts the name here: it must fit the 138 bytes from offset 290 to the record's end at
    // 428.
    std::memcpy(rec.data() + 290, name.data(), name.size());
    bytes += rec;
  }
  write_file(p, bytes);
}

std::vector<fs::path> tree(const fs::path& root) {
  std::vector<fs::path> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root));
  // Directory iteration has no fixed order, so the list is sorted before it is compared with an
  // expected one.
  std::sort(out.begin(), out.end());
  return out;
}

// Answers the modal windows in the order queued: each answer names the
// window it expects; other modal windows (the copying progress when no
// answer asks for it) are left to run.
class WindowDriver {
 public:
  // The first function recognises the window and may run on many timer ticks; the second runs
  // once, on the window that matched.
  struct Answer {
    std::function<bool(QWidget*)> matches;
    std::function<void(QWidget*)> act;
  };
  WindowDriver() {
    // An interval of 0 fires on each pass of the event loop, including the nested loop of a modal
    // window. That is how the driver gets to act while the test itself is blocked.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    timer_.start();
  }
  void queue(Answer a) { answers_.push_back(std::move(a)); }
  // True once each queued answer has met its window; tests check it to notice a window that never
  // appeared.
  bool done() const { return answers_.empty(); }
  // Filled only by answers made with box(); the hand-written answers to the "already exists"
  // question leave no entry.
  std::vector<std::string> seen;  // "<title>: <text>" of every box answered

  static Answer file_dialog(std::function<void(QFileDialog*)> act) {
    return {[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
            [act](QWidget* w) { act(qobject_cast<QFileDialog*>(w)); }};
  }
  // Not static like its neighbours, because the answer writes to this driver's list. It matches on
  // the title alone, so the text is left for the test to check.
  Answer box(const std::string& title, QMessageBox::StandardButton button) {
    return {[title](QWidget* w) {
              auto* b = qobject_cast<QMessageBox*>(w);
              return b && b->windowTitle().toStdString() == title;
            },
            [this, button](QWidget* w) {
              auto* b = qobject_cast<QMessageBox*>(w);
              // The text is read before the click, since the click ends the box.
              seen.push_back(b->windowTitle().toStdString() + ": " + b->text().toStdString());
              b->button(button)->click();
            }};
  }
  // The copying goes on after the answer has run unless the answer itself cancels it.
  static Answer progress(std::function<void(QProgressDialog*)> act) {
    return {[](QWidget* w) { return qobject_cast<QProgressDialog*>(w) != nullptr; },
            [act](QWidget* w) { act(qobject_cast<QProgressDialog*>(w)); }};
  }

 private:
  void step() {
    QWidget* w = QApplication::activeModalWidget();
    // A window already answered can stay active for further ticks; without the check against
    // handled_, it could use up an answer meant for the next window of the same kind.
    if (!w || w == handled_ || answers_.empty() || !w->isVisible()) return;
    // A window that does not fit is left alone and the answer stays at the front, waiting for its
    // own window.
    if (!answers_.front().matches(w)) return;
    Answer a = answers_.front();
    // The answer is taken off the queue and the window marked before act runs, so the driver's
    // state is already settled if act closes the window.
    answers_.pop_front();
    handled_ = w;
    a.act(w);
  }
  QTimer timer_;
  std::deque<Answer> answers_;
  // A QPointer turns null when its widget is destroyed, so a later window created at the same
  // address is not mistaken for the answered one.
  QPointer<QWidget> handled_;
};

class Windows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for as long as it lives, so they have to be
    // static.
    static int argc = 1;
    static char name[] = "shellext_windows_test";
    static char* argv[] = {name, nullptr};
    // A process may have only one application object, so an existing one is reused.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  // The variable is cleared first because with it set the boxes are printed instead of shown, and
  // the driver would wait for windows that never come.
  void SetUp() override {
    ::unsetenv("ZAV_HEADLESS");
    t = fs::temp_directory_path() / ("zavshell_windows_" + std::to_string(::getpid()));
    fs::remove_all(t);
    src = t / "a/b/p.zvw";
    write_file(t / "a/b/data/x.zvd", "x data");
    write_file(t / "a/b/data/s.zvd", "s data");
    write_file(t / "a/b/data/deep/w.zvd", std::string(3000, 'w'));
    write_file(t / "a/shared/y.zvd", "y data");
    // Type 14 is not copied; the drive-letter name and the missing member
    // name no file here.
    write_project(src, {{0, "data\\x.zvd"},
                        {14, "data\\s.zvd"},
                        {5, "data\\deep\\w.zvd"},
                        {0, "..\\shared\\y.zvd"},
                        {3, "C:\\abs\\z.zvd"},
                        {0, "gone.zvd"}});
  }
  void TearDown() override { fs::remove_all(t); }
  // The file dialog's answer: checks where it opens and what it offers.
  WindowDriver::Answer choose(const fs::path& target) {
    return WindowDriver::file_dialog([this, target](QFileDialog* d) {
      EXPECT_EQ(d->nameFilters(), QStringList{"ZAV Project Files (*.zvw *.ZVW)"});
      // The dialog has to open in the source project's folder.
      EXPECT_EQ(fs::path(d->directory().absolutePath().toStdString()), src.parent_path());
      EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
      // As the user types it into the file name field.
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // The full path is typed, so the target does not depend on the folder the dialog shows.
      name->setText(QString::fromStdString(target.string()));
      // Queued: accept may ask (a nested window) and this driver's timer
      // does not fire again inside its own call.
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  }
  // Looks through the whole tree below folder. rfind with position 0 returns 0 only for a name
  // that starts with ".zavshell".
  void expect_no_staging(const fs::path& folder) {
    for (auto& e : fs::recursive_directory_iterator(folder))
      EXPECT_NE(e.path().filename().string().rfind(".zavshell", 0), 0u) << e.path();
  }
  fs::path t, src;
};

TEST_F(Windows, TheMenuCommandTransfersThroughTheFileDialog) {
  WindowDriver driver;
  std::string progress_text;
  driver.queue(choose(t / "n/m/q.zvw"));
  // This answer only reads the dialog and leaves it open, so the copying runs to its end.
  driver.queue(WindowDriver::progress([&](QProgressDialog* p) {
    progress_text = p->windowTitle().toStdString() + "|" + p->labelText().toStdString();
  }));
  driver.queue(driver.box("Transfer Project", QMessageBox::Ok));
  EXPECT_EQ(zavshell::play_the_shell(src.string()), 0);
  EXPECT_TRUE(driver.done());
  // The label names the member being copied, here the first one, because the driver answers the
  // dialog as soon as it is up.
  EXPECT_EQ(progress_text,
            "Copying...|From '" + src.string() + "' To '" + (t / "n/m/q.zvw").string() + "'\ndata\\x.zvd");
  EXPECT_EQ(driver.seen, std::vector<std::string>{"Transfer Project: These member files were not copied:\n"
                                                  "..\\shared\\y.zvd (outside the new project's folder)"});
  EXPECT_EQ(read_file(t / "n/m/q.zvw"), read_file(src));
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "x data");
  EXPECT_EQ(read_file(t / "n/m/data/deep/w.zvd"), std::string(3000, 'w'));
  const std::vector<fs::path> expected = {
      "m", "m/data", "m/data/deep", "m/data/deep/w.zvd", "m/data/x.zvd", "m/q.zvw"};
  EXPECT_EQ(tree(t / "n"), expected);

  // Again: the file dialog asks about the project file, the transfer about
  // the members only; No writes nothing.
  write_file(t / "n/m/data/x.zvd", "changed");
  const auto before = fs::last_write_time(t / "n/m/data/x.zvd");
  // The first driver is still alive and its timer still fires, but with an empty queue it does
  // nothing, so the two do not compete for windows.
  WindowDriver again;
  again.queue(choose(t / "n/m/q.zvw"));
  // This is the file dialog's own question about q.zvw, recognised by its text. Yes lets the
  // dialog finish, and the transfer's question follows.
  again.queue({[](QWidget* w) {
                 auto* b = qobject_cast<QMessageBox*>(w);
                 return b && b->text().contains("already exists");
               },
               [](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); }});
  again.queue(again.box("Transfer Project", QMessageBox::No));
  EXPECT_EQ(zavshell::play_the_shell(src.string()), 1);
  EXPECT_TRUE(again.done());
  // q.zvw is missing from this list because the file dialog has already asked about it; the
  // console transfer, which has no such dialog, lists it too.
  EXPECT_EQ(again.seen, std::vector<std::string>{"Transfer Project: These files will be replaced:\n" +
                                                 (t / "n/m/data/x.zvd").string() + "\n" +
                                                 (t / "n/m/data/deep/w.zvd").string() + "\nReplace them?"});
  EXPECT_EQ(read_file(t / "n/m/data/x.zvd"), "changed");
  EXPECT_EQ(fs::last_write_time(t / "n/m/data/x.zvd"), before);
  expect_no_staging(t);
}

TEST_F(Windows, CancelInTheCopyingDialogLeavesNothing) {
  WindowDriver driver;
  driver.queue(choose(t / "n/m/q.zvw"));
  driver.queue(WindowDriver::progress([](QProgressDialog* p) {
    // Searching without a name returns the first push button found; the text check below confirms
    // that it is the cancel button.
    auto* cancel = p->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
  }));
  EXPECT_EQ(zavshell::play_the_shell(src.string()), 1);
  EXPECT_TRUE(driver.done());
  // Cancelling is the user's own choice, so no box reports it.
  EXPECT_TRUE(driver.seen.empty());
  EXPECT_FALSE(fs::exists(t / "n"));
  expect_no_staging(t);
  // The progress dialog must not stay behind as the active modal window, where it would block the
  // next transfer.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Into an existing folder too.
  fs::create_directories(t / "e");
  WindowDriver into;
  into.queue(choose(t / "e/q.zvw"));
  into.queue(WindowDriver::progress([](QProgressDialog* p) { p->findChild<QPushButton*>()->click(); }));
  EXPECT_EQ(zavshell::play_the_shell(src.string()), 1);
  // The existing folder itself stays; only what the transfer put there is gone.
  EXPECT_TRUE(fs::is_empty(t / "e"));
}

TEST_F(Windows, CancelInTheFileDialogTransfersNothing) {
  WindowDriver driver;
  driver.queue(WindowDriver::file_dialog([](QFileDialog* d) { d->reject(); }));
  EXPECT_EQ(zavshell::play_the_shell(src.string()), 1);
  EXPECT_TRUE(driver.done());
  // The list is exactly what SetUp wrote, so neither a target nor a leftover was added anywhere
  // under t.
  EXPECT_EQ(tree(t), (std::vector<fs::path>{"a", "a/b", "a/b/data", "a/b/data/deep", "a/b/data/deep/w.zvd",
                                            "a/b/data/s.zvd", "a/b/data/x.zvd", "a/b/p.zvw", "a/shared",
                                            "a/shared/y.zvd"}));
}

TEST_F(Windows, HeadlessBoxesPrintQuestionsTakeNoAndNoProgressShows) {
  ::setenv("ZAV_HEADLESS", "1", 1);
  WindowDriver driver;
  // Headless mode affects the boxes but not the file dialog, which still needs its answer.
  driver.queue(choose(t / "n/q.zvw"));
  testing::internal::CaptureStdout();
  const int status = zavshell::play_the_shell(src.string());
  // Ending the capture before the checks lets their failure messages reach the real output.
  const std::string out = testing::internal::GetCapturedStdout();
  ::unsetenv("ZAV_HEADLESS");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(driver.done());
  EXPECT_EQ(out,
            "MSG -: Transfer Project: These member files were not copied:\n"
            "..\\shared\\y.zvd (outside the new project's folder)\n");
  EXPECT_EQ(read_file(t / "n/data/x.zvd"), "x data");

  // Again: the question prints and takes the default No.
  write_file(t / "n/data/x.zvd", "changed");
  ::setenv("ZAV_HEADLESS", "1", 1);
  WindowDriver again;
  again.queue(choose(t / "n/q.zvw"));
  // The file dialog's own overwrite question is still a window here, while the transfer's question
  // is printed.
  again.queue({[](QWidget* w) {
                 auto* b = qobject_cast<QMessageBox*>(w);
                 return b && b->text().contains("already exists");
               },
               [](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click(); }});
  testing::internal::CaptureStdout();
  const int second = zavshell::play_the_shell(src.string());
  const std::string asked = testing::internal::GetCapturedStdout();
  ::unsetenv("ZAV_HEADLESS");
  // No answer was queued for the transfer's question: the default No ends it with status 1.
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(again.done());
  EXPECT_EQ(asked, "MSG -: Transfer Project: These files will be replaced:\n" +
                       (t / "n/data/x.zvd").string() + "\n" + (t / "n/data/deep/w.zvd").string() +
                       "\nReplace them?\n");
  EXPECT_EQ(read_file(t / "n/data/x.zvd"), "changed");
}

// A host that loads libzavshell.so and runs a QApplication: the exported
// TransferProject shows the file dialog titled "Transfer Project" and the
// module's boxes as windows.
TEST_F(Windows, TheModulesTransferProjectInAQtHost) {
  const char* module = std::getenv("ZAVSHELL_MODULE");
  ASSERT_NE(module, nullptr);
  // RTLD_NOW resolves all symbols at load, so an unresolved one fails here and not in the middle
  // of the transfer; RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
  void* handle = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  // dlsym returns an untyped pointer, so nothing checks this signature against the module's; it
  // has to be kept in step by hand.
  auto* transfer = reinterpret_cast<void (*)(const char*)>(::dlsym(handle, "TransferProject"));
  ASSERT_NE(transfer, nullptr);
  WindowDriver driver;
  std::string title;
  driver.queue(WindowDriver::file_dialog([&](QFileDialog* d) {
    // The title is copied while the dialog is open, as the dialog is not available once the call
    // has returned.
    title = d->windowTitle().toStdString();
    d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString((t / "n/q.zvw").string()));
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
  }));
  driver.queue(driver.box("Transfer Project", QMessageBox::Ok));
  // The exported function returns nothing, so success is judged by the box text and the copied
  // files.
  transfer(src.c_str());
  EXPECT_TRUE(driver.done());
  EXPECT_EQ(title, "Transfer Project");
  EXPECT_EQ(driver.seen, std::vector<std::string>{"Transfer Project: These member files were not copied:\n"
                                                  "..\\shared\\y.zvd (outside the new project's folder)"});
  EXPECT_EQ(read_file(t / "n/q.zvw"), read_file(src));
  EXPECT_EQ(read_file(t / "n/data/x.zvd"), "x data");
  ::dlclose(handle);
}

}  // namespace
