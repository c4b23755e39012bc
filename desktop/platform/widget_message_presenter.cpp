/*
 * Shows a message in a modal QMessageBox and translates between the MB_ and ID codes of the
 * callers and Qt's standard buttons. The first switch picks icon, buttons and default button, the
 * second maps the pressed button back.
 */
#include "platform/widget_message_presenter.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/resource_ids.h"
#include "platform/string_table.h"

int WidgetMessagePresenter::present(int /*id*/, const QString& text, int buttons) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(load_string(str::kMessageBoxTitle));
  box.setText(text);
  switch (buttons) {
    case MB_OKCANCEL:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    case MB_YESNO:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case MB_YESNOCANCEL:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    // Any other button code gets a plain information box with Ok alone.
    default:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    default:
      // Ok arrives here and gives IDOK; the Yes/No boxes have no Ok button, so any other result
      // from them counts as a cancel.
      return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDCANCEL : IDOK;
  }
}

void install_widget_message_presenter() {
  // Static, so that the installed pointer outlives this call.
  static WidgetMessagePresenter presenter;
  install_message_presenter(&presenter);
}
