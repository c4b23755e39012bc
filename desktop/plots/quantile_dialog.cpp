/*
 * Lets the user choose one numeric variable of the current data sheet for a plot. The constructor
 * builds the controls and fills the list, pick() copies the highlighted name into the edit field,
 * and accept() stores that text for the caller to read once the dialog has closed.
 */
#include "plots/quantile_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace {

constexpr int kCannotSelectVariable = 11405;

}  // namespace

using namespace dialog_controls;

CdlgDataplotQuantile::CdlgDataplotQuantile(int kind, const QString& title, const QString& description,
                                           QWidget* parent)
    : QDialog(parent), m_kind(kind) {
  setObjectName(QStringLiteral("6303"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Quantile plot") : title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  auto* grid = new QGridLayout;
  m_list5 = list(this, 5, QStringLiteral("Variable List"));
  m_edit7 = edit(this, 7, QStringLiteral("Variable to plot"));
  // Read-only, so a name can get in only through pick() and is one that the list offered.
  m_edit7->setReadOnly(true);
  QPushButton* pick_button = button(this, 10, QStringLiteral(">"));
  grid->addWidget(label(this, 20, QStringLiteral("Variable List")), 0, 0);
  grid->addWidget(label(this, 21, QStringLiteral("Variable to plot")), 0, 2);
  grid->addWidget(m_list5, 1, 0, 2, 1);
  grid->addWidget(pick_button, 1, 1);
  grid->addWidget(m_edit7, 1, 2);
  layout->addLayout(grid);
  add_ok_cancel(this, layout);
  connect(pick_button, &QPushButton::clicked, this, [this] { pick(); });
  // Without a current data sheet the list simply stays empty.
  if (const CZAVGridDoc* doc = get_current_data_sheet())
    for (int v = 0; v < doc->GetVariableCount(); ++v)
      if (doc->GetVariableRecord(v).is_numeric()) m_list5->addItem(doc->GetVariableNameText(v));
}

void CdlgDataplotQuantile::pick() {
  const QList<QListWidgetItem*> items = m_list5->selectedItems();
  if (items.isEmpty()) {
    message_box(kCannotSelectVariable);
    return;
  }
  m_edit7->setText(items.front()->text());
}

// The name is stored before the base class closes the dialog. Nothing is checked here, so OK
// without a pick hands over an empty name.
void CdlgDataplotQuantile::accept() {
  m_variableName = m_edit7->text();
  QDialog::accept();
}
