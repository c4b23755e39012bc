/*
 * Lets the user type the working-array length and writes it straight into the preferences at OK.
 * Until then the field is only read, so Cancel leaves it as it was.
 */
#include "modeldialogs/working_array_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/preference_set.h"
#include "modeldialogs/modeldialogs.h"
#include "platform/modal_dialog.h"

namespace {

// atoi's reading (leading blanks, a sign, digits; 0 without any), held to
// the 32-bit range instead of overflowing.
std::int32_t saturating_atoi(const QByteArray& text) {
  errno = 0;
  // strtoll stops at its own limits on overflow, so even a very long number reaches the checks
  // below: 5000000000 becomes 2147483647.
  const long long v = std::strtoll(text.constData(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

// `field` is kept as a pointer and must outlive the dialog. A null one shows 0 and makes OK store
// nothing.
dlgZAVWorkingArray::dlgZAVWorkingArray(std::int32_t* field, QWidget* parent)
    : QDialog(parent), m_field(field) {
  setWindowTitle(QStringLiteral("ZAV Working Array Size"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter ZAV working array (in 8-byte units)"), this));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("workingArray"));
  m_edit->setText(QString::asprintf("%ld", static_cast<long>(m_field ? *m_field : 0)));
  layout->addWidget(m_edit);
  add_ok_cancel(this, layout);
}

void dlgZAVWorkingArray::accept() {
  if (m_field) *m_field = saturating_atoi(m_edit->text().toLatin1());
  QDialog::accept();
}

void run_working_array_dialog() {
  // Without loaded general preferences there is no field to edit, so no dialog opens.
  if (!thePreferences || !thePreferences->general) return;
  dlgZAVWorkingArray dialog(&thePreferences->general->workingArrayLength);
  run_modal(dialog);
}
