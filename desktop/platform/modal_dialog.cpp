/*
 * Runs a dialog through exec() on screen, or headless through a queue of drivers that act in the
 * user's place. Each driver is used once, in the order queued.
 */
#include "platform/modal_dialog.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <deque>

#include "platform/message_box.h"

namespace {

std::deque<DialogDriver>& drivers() {
  static std::deque<DialogDriver> d;
  return d;
}

}  // namespace

int run_modal(QDialog& dialog) {
  if (!is_headless()) return dialog.exec();
  // Neither Rejected (0) nor Accepted (1), so a remaining -1 shows that the dialog never finished.
  dialog.setResult(-1);
  if (!drivers().empty()) {
    // Taken off the queue before it runs, so a nested run_modal() gets the next driver.
    DialogDriver driver = std::move(drivers().front());
    drivers().pop_front();
    driver(dialog);
  } else {
    dialog.accept();
  }
  // A dialog that refused its OK (and stayed open) is cancelled.
  if (dialog.result() == -1) dialog.reject();
  return dialog.result();
}

void queue_dialog_driver(DialogDriver driver) { drivers().push_back(std::move(driver)); }
void clear_dialog_drivers() { drivers().clear(); }

void add_ok_cancel(QDialog* d, QBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  // accept is virtual, so a dialog's own override runs here and can refuse OK.
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  layout->addWidget(buttons);
}
