#include "qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "context_menu.h"

namespace zavshell {
namespace {

bool headless() {
  const char* h = std::getenv("ZAV_HEADLESS");
  return h && std::strcmp(h, "1") == 0;
}

void print_headless(const std::string& caption, const std::string& text) {
  std::cout << "MSG -: " << (caption.empty() ? text : caption + ": " + text) << "\n" << std::flush;
}

}  // namespace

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

void use_windows(WindowUi& ui) {
  set_module_ui(&ui);
  set_project_chooser([](const std::string& source, const std::string& title) -> std::optional<std::string> {
    // Qt's own dialog, which asks before an existing project is replaced.
    QFileDialog dialog(nullptr, title.empty() ? QString() : QString::fromStdString(title),
                       QString::fromStdString(source), "ZAV Project Files (*.zvw *.ZVW)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("zvw");
    dialog.selectFile(QFileInfo(QString::fromStdString(source)).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
  });
}

}  // namespace zavshell
