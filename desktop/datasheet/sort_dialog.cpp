/*
 * Builds three rows of one variable list and two direction buttons, and on OK turns the rows in
 * use into sort keys. The lists are filled in variable order, so a list position is also the
 * 0-based variable number that the sort expects. The sort itself runs after the dialog has closed,
 * and its outcome is left in m_sorted.
 */
#include "datasheet/sort_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/operation_controls.h"
#include "datasheet/sort_cases.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

CdlgGridDataSort::CdlgGridDataSort(CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_view(view) {
  setWindowTitle(QStringLiteral("Sort Variables"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const int label_ids[3] = {4, 7, 11}, list_ids[3] = {16, 8, 12}, up_ids[3] = {5, 9, 13},
            down_ids[3] = {6, 10, 14};
  const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr;
  for (int k = 0; k < 3; ++k) {
    const QString label = QStringLiteral("Variable %1:").arg(k + 1);
    grid->addWidget(named(new QLabel(label, this), label_ids[k], label), k, 0);
    m_keys[k] = named(new QComboBox(this), list_ids[k], label);
    if (doc)
      for (int v = 0; v < doc->GetVariableCount(); ++v) m_keys[k]->addItem(doc->GetVariableNameText(v));
    // A combo box selects its first item when filled. Resetting it to -1 marks the row as unused,
    // which accept() relies on.
    m_keys[k]->setCurrentIndex(-1);
    grid->addWidget(m_keys[k], k, 1);
    m_ascending[k] =
        named(new QRadioButton(QStringLiteral("Ascending?"), this), up_ids[k], QStringLiteral("Ascending?"));
    m_descending[k] = named(new QRadioButton(QStringLiteral("Descending?"), this), down_ids[k],
                            QStringLiteral("Descending?"));
    // Radio buttons under one parent exclude each other, so without a group per row only one of
    // the six could be checked.
    auto* direction = new QButtonGroup(this);
    direction->addButton(m_ascending[k]);
    direction->addButton(m_descending[k]);
    m_ascending[k]->setChecked(true);
    grid->addWidget(m_ascending[k], k, 2);
    grid->addWidget(m_descending[k], k, 3);
  }
  layout->addLayout(grid);
  add_ok_cancel(this, layout);
}

void CdlgGridDataSort::accept() {
  // The chosen keys fill the first slots in list order, an unchosen list
  // leaving no gap.
  std::vector<SortKey> keys;
  for (int k = 0; k < 3; ++k)
    if (m_keys[k]->currentIndex() >= 0)
      keys.push_back({m_keys[k]->currentIndex(), m_ascending[k]->isChecked()});
  if (keys.empty()) {
    message_box(QStringLiteral(" No sort variables are selected !"));
    return;
  }
  QDialog::accept();
  // The order matters: an edit still open in a cell is stored first so that the sort sees it, and
  // if that fails nothing is sorted.
  m_sorted = m_view && m_view->StoreCurrentEdit() && sort_cases(*m_view, keys);
  if (m_sorted) note_sheet_change(*m_view);
}
