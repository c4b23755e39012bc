/*
 * Edits the user-missing codes of variables in copies of their records. Selecting a row loads its
 * codes into the edits, Apply stores the current mode and edits into each selected copy, and
 * accept() writes the copies back to the document. OK therefore takes only what Apply has stored,
 * and Cancel leaves the document as it was. A magnitude of 1.0e35 stands for an unset code or an
 * open end of a range throughout.
 */
#include "datasheet/missing_value_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>

#include "datasheet/cell_number_text.h"
#include "datasheet/grid_doc.h"
#include "platform/modal_dialog.h"

namespace {

// A code as the edits show it: two decimals; an unset code is empty.
QString code_text(double v) {
  if (v >= 1.0e35 || v <= -1.0e35) return {};
  // The test above also bounds the text: below 1.0e35 there are at most 35 digits, a sign, a point
  // and two decimals, which fit in 64 characters.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return QString::fromLatin1(buffer);
}

double edit_value(const QLineEdit* e) { return leading_number_value(e->text().toLatin1().toStdString()); }

}  // namespace

CdlgGridDataMissingValues::CdlgGridDataMissingValues(CZAVGridDoc* doc, QWidget* parent)
    : QDialog(parent), m_doc(doc) {
  setWindowTitle(QStringLiteral("Missing Value Specification"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Variable Missing Value Specifications"), this), 0, 0, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Select Variable:"), this), 1, 0);
  m_variables = new QListWidget(this);
  m_variables->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(m_variables, 2, 0, 3, 1);
  auto* group = new QGroupBox(QStringLiteral("Missing Values Options"), this);
  auto* g = new QGridLayout(group);
  m_mode[0] = new QRadioButton(QStringLiteral("No missing values"), group);
  m_mode[1] = new QRadioButton(QStringLiteral("Discrete missing values"), group);
  m_mode[2] = new QRadioButton(QStringLiteral("Range and one missing value"), group);
  g->addWidget(m_mode[0], 0, 0, 1, 3);
  g->addWidget(m_mode[1], 1, 0, 1, 3);
  for (int i = 0; i < 3; ++i) {
    m_discrete[i] = new QLineEdit(group);
    g->addWidget(m_discrete[i], 2, i);
  }
  g->addWidget(m_mode[2], 3, 0, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Missing value:"), group), 4, 0);
  m_value = new QLineEdit(group);
  g->addWidget(m_value, 4, 1);
  g->addWidget(new QLabel(QStringLiteral("Low:"), group), 5, 0);
  m_low = new QLineEdit(group);
  g->addWidget(m_low, 5, 1);
  g->addWidget(new QLabel(QStringLiteral("High:"), group), 6, 0);
  m_high = new QLineEdit(group);
  g->addWidget(m_high, 6, 1);
  layout->addWidget(group, 2, 1);
  m_apply = new QPushButton(QStringLiteral("Apply"), this);
  layout->addWidget(m_apply, 3, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons, 5, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_apply, &QPushButton::clicked, this, &CdlgGridDataMissingValues::OnApply);
  // clicked comes from the user and not from setChecked, so the setChecked calls in set_mode do
  // not lead back here.
  for (int i = 0; i < 3; ++i) connect(m_mode[i], &QRadioButton::clicked, this, [this, i] { set_mode(i); });
  connect(m_variables, &QListWidget::currentRowChanged, this, &CdlgGridDataMissingValues::OnSelectVariable);

  if (m_doc) {
    for (int k = 0; k < m_doc->GetVariableCount(); ++k) {
      // Row k of the list and m_records[k] must stay the same variable, because the handlers use
      // the row as the index into the records.
      m_variables->addItem(m_doc->GetVariableNameText(k));
      m_records.push_back(m_doc->GetVariableRecord(k));
    }
  }
  set_mode(0);
}

// Empties all six edits on each call, so a caller that wants codes shown must fill them in
// afterwards, as OnSelectVariable does.
void CdlgGridDataMissingValues::set_mode(int mode) {
  missingMode = mode;
  for (QLineEdit* e : {m_discrete[0], m_discrete[1], m_discrete[2], m_value, m_low, m_high}) e->clear();
  for (int i = 0; i < 3; ++i) m_mode[i]->setChecked(i == mode);
  for (QLineEdit* e : m_discrete) e->setEnabled(mode == 1);
  for (QLineEdit* e : {m_value, m_low, m_high}) e->setEnabled(mode == 2);
}

void CdlgGridDataMissingValues::OnSelectVariable() {
  const int k = m_variables->currentRow();
  // The current row is -1 when the list has no current item.
  if (k < 0 || k >= static_cast<int>(m_records.size())) return;
  const DataSheetVariableRecord& r = m_records[static_cast<std::size_t>(k)];
  const int kind = static_cast<int>(r.missingKind);
  // Kinds 1 to 3 are discrete codes, 4 is a range alone and 5 a range with one more value, so kind
  // 5 selects mode 2.
  set_mode(kind == 0 ? 0 : kind <= 3 ? 1 : 2);
  if (kind >= 1 && kind <= 3) {
    const double codes[3] = {r.missingCode1, r.missingCode2, r.missingCode3};
    for (int i = 0; i < kind; ++i) m_discrete[i]->setText(code_text(codes[i]));
  } else if (kind == 4 || kind == 5) {
    // For a range the codes change their roles: the second is the high end, the third the low end,
    // and the first the single extra value. OnApply stores them the same way.
    m_high->setText(code_text(r.missingCode2));
    m_low->setText(code_text(r.missingCode3));
    if (kind == 5) m_value->setText(code_text(r.missingCode1));
  }
}

void CdlgGridDataMissingValues::OnApply() {
  std::vector<int> chosen;
  for (int k = 0; k < m_variables->count(); ++k)
    if (m_variables->item(k)->isSelected()) chosen.push_back(k);
  if (chosen.empty()) return;
  if (chosen.size() > 1) {
    CdlgGridWarning warning(this);
    // Asked for any multiple selection, whether or not those variables have codes yet. Any answer
    // but Yes returns before a record is changed.
    if (run_modal(warning) != QDialog::Accepted) return;
  }
  for (int k : chosen) {
    DataSheetVariableRecord& r = m_records[static_cast<std::size_t>(k)];
    // Everything is reset first, so no code of an earlier mode survives, and mode 0 needs no
    // branch of its own.
    r.missingCode1 = r.missingCode2 = r.missingCode3 = 1.0e35;
    r.missingKind = 0.0;
    if (missingMode == 1) {
      double* codes[3] = {&r.missingCode1, &r.missingCode2, &r.missingCode3};
      for (int i = 0; i < 3; ++i) {
        if (m_discrete[i]->text().isEmpty()) continue;
        *codes[i] = edit_value(m_discrete[i]);
        // The kind is the position of the last filled edit, not the number of codes: with the
        // first and third filled it is 3, and the second code stays at 1.0e35, which shows as
        // empty when loaded again.
        r.missingKind = i + 1;
      }
    } else if (missingMode == 2) {
      // An empty end leaves the range open on that side; code_text shows the stored limit as empty
      // again.
      r.missingCode3 = m_low->text().isEmpty() ? -1.0e35 : edit_value(m_low);
      r.missingCode2 = m_high->text().isEmpty() ? 1.0e35 : edit_value(m_high);
      if (!m_low->text().isEmpty() || !m_high->text().isEmpty()) r.missingKind = 4.0;
      if (!m_value->text().isEmpty()) {
        r.missingCode1 = edit_value(m_value);
        // Gives 5 after a range. With both ends empty the kind is still 0 and becomes 1, so the
        // record reads back as a single discrete code, which is also kept in missingCode1.
        r.missingKind += 1.0;
      }
    }
  }
}

void CdlgGridDataMissingValues::accept() {
  if (m_doc) {
    // Whole records are assigned, not just their codes, so other fields return to what they were
    // when the dialog opened. The second bound keeps the loop inside the document's present
    // variables.
    for (std::size_t k = 0; k < m_records.size() && static_cast<int>(k) < m_doc->GetVariableCount(); ++k)
      m_doc->GetVariableRecord(static_cast<int>(k)) = m_records[k];
    m_doc->SetModifiedFlag(true);
  }
  QDialog::accept();
}

CdlgGridWarning::CdlgGridWarning(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("ZAV for Linux"));
  auto* layout = new QGridLayout(this);
  m_text = new QLabel(QStringLiteral("Previously defined Missing could be overridden"), this);
  layout->addWidget(m_text, 0, 0, 1, 3);
  auto* yes = new QPushButton(QStringLiteral("Yes"), this);
  auto* discard = new QPushButton(QStringLiteral("&Discard"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(yes, 1, 0);
  layout->addWidget(discard, 1, 1);
  layout->addWidget(cancel, 1, 2);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  // Both buttons end as Rejected, so OnApply need only test for Accepted.
  connect(discard, &QPushButton::clicked, this, &QDialog::reject);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
