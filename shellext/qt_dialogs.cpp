/*
 * Shows the transfer's messages, questions, progress and file choice in Qt widgets; in headless
 * mode boxes and questions go to standard output instead. use_windows connects one WindowUi and a
 * file chooser to the module, which then calls back into them. That connection is made either by a
 * function registered during static initialisation, which acts only in a process with a
 * QApplication, or by play_the_shell, which drives the menu extension through its COM-style
 * interfaces. The progress dialog is the state a WindowUi keeps between callbacks.
 */
#include "qt_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "context_menu.h"

namespace zavshell {
namespace {

bool headless() {
  // Just the exact value 1 counts: unset, empty, "0" or "true" leave the windows on.
  const char* h = std::getenv("ZAV_HEADLESS");
  return h && std::strcmp(h, "1") == 0;
}

void print_headless(const std::string& caption, const std::string& text) {
  std::cout << "MSG -: " << (caption.empty() ? text : caption + ": " + text) << "\n" << std::flush;
}

}  // namespace

WindowUi::WindowUi() = default;
WindowUi::~WindowUi() = default;

void WindowUi::box(const std::string& caption, const std::string& text) {
  if (headless()) return print_headless(caption, text);
  QMessageBox::information(nullptr, QString::fromStdString(caption), QString::fromStdString(text));
}

bool WindowUi::ask(const std::string& caption, const std::string& text) {
  if (headless()) {
    print_headless(caption, text);
    return false;
  }
  return QMessageBox::question(nullptr, QString::fromStdString(caption), QString::fromStdString(text),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool WindowUi::copying(const std::string& from_to, const std::string& member, std::uintmax_t done_kb,
                       std::uintmax_t total_kb) {
  if (headless()) return true;
  // The bar counts whole kilobytes; huge totals are scaled into its int range.
  constexpr std::uintmax_t kMax = 1u << 30;
  // Keeps the quotient below kMax: 3 * 2^30 KB gives scale 4 and a bar maximum of 805306368, while
  // totals under 2^30 give scale 1.
  const std::uintmax_t scale = total_kb / kMax + 1;
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>();
    progress_->setWindowTitle("Copying...");
    progress_->setCancelButtonText("Cancel");
    progress_->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum must not hide or reset the dialog; copying_ended closes it.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    // At least 1, because Qt shows a busy indicator instead of a bar when both ends of the range
    // are 0, as when each member is under 1 KB.
    progress_->setRange(0, static_cast<int>(std::max<std::uintmax_t>(total_kb / scale, 1)));
    progress_->show();
  }
  progress_->setLabelText(QString::fromStdString(from_to) + "\n" + QString::fromStdString(member));
  progress_->setValue(static_cast<int>(done_kb / scale));
  // The copying runs on this same thread, so without this the dialog could miss repaints and
  // clicks; Cancel takes effect between members.
  QCoreApplication::processEvents();
  return !progress_->wasCanceled();
}

// Dropping the dialog also drops its range and cancelled state, so the next transfer builds one
// from its own total.
void WindowUi::copying_ended() { progress_.reset(); }

void use_windows(WindowUi& ui) {
  set_module_ui(&ui);
  set_project_chooser([](const std::string& source, const std::string& title) -> std::optional<std::string> {
    // Qt's own dialog, which asks before an existing project is replaced.
    QFileDialog dialog(nullptr, title.empty() ? QString() : QString::fromStdString(title),
                       QString::fromStdString(source), "ZAV Project Files (*.zvw *.ZVW)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix, such as plan, comes back as plan.zvw.
    dialog.setDefaultSuffix("zvw");
    dialog.selectFile(QFileInfo(QString::fromStdString(source)).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
  });
}

namespace {

// In a host that runs a QApplication the module's boxes and file dialog are
// these windows; elsewhere the console's boxes and no file dialog remain.
void install_windows_in_a_qt_host() {
  // The cast gives null both when no application object exists and when it is a plain
  // QCoreApplication, which cannot show widgets.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  static WindowUi ui;
  use_windows(ui);
}

// The comma expression registers the function while statics are initialised and gives the constant
// its value; the QApplication test waits until the function is called.
const bool kWindowsOffered = (set_default_windows(&install_windows_in_a_qt_host), true);

}  // namespace

int play_the_shell(const std::string& project) {
  using namespace zavshell::platform;
  WindowUi ui;
  use_windows(ui);
  IClassFactory* factory = nullptr;
  IShellExtInit* init = nullptr;
  IContextMenu* menu = nullptr;
  if (DllGetClassObject(&CLSID_TxtMenu, &IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK ||
      factory->CreateInstance(nullptr, IID_IShellExtInit, reinterpret_cast<void**>(&init)) != S_OK)
    return 1;
  PathList selected({project});
  int status = 1;
  if (init->Initialize(nullptr, &selected, nullptr) == S_OK &&
      init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(&menu)) == S_OK) {
    Menu items;
    constexpr uint32_t kFirst = 1;
    menu->QueryContextMenu(items, 0, kFirst, 0x7FFF, 0);
    for (const Menu::Item& item : items.items)
      if (item.text == "&Transfer...") {
        InvokeCommandInfo info;
        // The command is named by its offset from the first id offered to QueryContextMenu, so id
        // 1 becomes verb 0.
        info.lpVerb = item.id - kFirst;
        status = menu->InvokeCommand(info) == S_OK && last_transfer_done() ? 0 : 1;
      }
    menu->Release();
  }
  init->Release();
  set_module_ui(nullptr);
  set_project_chooser(nullptr);
  return status;
}

}  // namespace zavshell
