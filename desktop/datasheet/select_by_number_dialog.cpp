/*
 * Lists every case of the sheet by number and, on OK, selects the chosen ones in the grid. The
 * choice is gathered first, then the old grid selection is cleared if asked, then the rows are
 * added one by one.
 */
#include "datasheet/select_by_number_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "platform/modal_dialog.h"

CSelectByNumber::CSelectByNumber(CZAVGridView* view, QWidget* parent) : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Select Cases by Case Number"));
  auto* layout = new QVBoxLayout(this);
  m_append = new QRadioButton(QStringLiteral("Append to Current Selection List"), this);
  m_replace = new QRadioButton(QStringLiteral("Replace Current Selection List"), this);
  layout->addWidget(m_append);
  layout->addWidget(m_replace);
  layout->addWidget(new QLabel(QStringLiteral("Case Number"), this));
  m_listCases = new QListWidget(this);
  m_listCases->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(m_listCases);
  add_ok_cancel(this, layout);
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  const int n = doc ? doc->GetRowCount() : 0;
  // Items are added in case order, so list index i stands for case i + 1, which accept() relies
  // on.
  for (int i = 1; i <= n; ++i) m_listCases->addItem(QStringLiteral("Case %1").arg(i));
  m_append->setChecked(true);
}

void CSelectByNumber::accept() {
  std::vector<int> chosen;
  // Stops after 200 cases: with 250 chosen, the 200 lowest numbers are taken.
  for (int i = 0; i < m_listCases->count() && chosen.size() < 200; ++i)
    if (m_listCases->item(i)->isSelected()) chosen.push_back(i + 1);
  // Must precede the loop below, or it would also wipe the new rows.
  if (m_replace->isChecked()) clear_grid_row_selection(m_view);
  for (int r : chosen) select_grid_rows(m_view, r, r);
  QDialog::accept();
}
