// Runs a modal dialog: on screen through exec(); headless, through the next
// driver a test queued (it sets the widgets and presses a button), else by
// pressing OK on the dialog as it opened (a dialog that refuses OK is then
// cancelled), the way message boxes answer their default button.
#pragma once

#include <QDialog>
#include <functional>

// Returns QDialog::Accepted or QDialog::Rejected.
int run_modal(QDialog& dialog);

using DialogDriver = std::function<void(QDialog& dialog)>;
void queue_dialog_driver(DialogDriver driver);
// Adds OK and Cancel buttons that accept and reject `dialog`.
class QBoxLayout;
void add_ok_cancel(QDialog* dialog, QBoxLayout* layout);
void clear_dialog_drivers();
