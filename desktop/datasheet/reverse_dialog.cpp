/*
 * Lets the user pick a variable and reverses its category codes in both the sheet's cells and its
 * label record. OnOK works in two stages: it first checks the choice, reads the column and
 * computes everything on copies, then writes the record and the changed cells together. The dialog
 * stays open after each run, so a second OK on the same variable works from the already reversed
 * state.
 */
#include "datasheet/reverse_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "datasheet/reverse_categories.h"
#include "datasheet/working_memory.h"
#include "platform/message_box.h"

CdlgGridDataReverse::CdlgGridDataReverse(CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_view(view) {
  setWindowTitle(QStringLiteral("Reverse Category Codes"));
  auto* layout = new QVBoxLayout(this);
  auto* options =
      named(new QGroupBox(QStringLiteral("Reverse Options"), this), 7, QStringLiteral("Reverse Options"));
  auto* ol = new QVBoxLayout(options);
  m_codes = named(new QCheckBox(QStringLiteral("Reverse Category Code"), options), 3,
                  QStringLiteral("Reverse Category Code"));
  m_codes->setChecked(true);
  m_names = named(new QCheckBox(QStringLiteral("Reverse Code Name"), options), 4,
                  QStringLiteral("Reverse Code Name"));
  ol->addWidget(m_codes);
  ol->addWidget(m_names);
  layout->addWidget(options);
  layout->addWidget(named(new QLabel(QStringLiteral("Select Variable:"), this), 5));
  m_variables = named(new QListWidget(this), 6, QStringLiteral("Select Variable:"));
  // One item per variable in sheet order, so a list row is also the 0-based variable index that
  // OnOK uses. Without a view or document the list stays empty.
  if (const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr)
    for (int v = 0; v < doc->GetVariableCount(); ++v) m_variables->addItem(doc->GetVariableNameText(v));
  layout->addWidget(m_variables);
  add_ok_done_cancel(this, layout, [this] { OnOK(); });
}

bool CdlgGridDataReverse::OnOK() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return false;
  const int row = m_variables->currentRow();
  // A list can have a current row with nothing selected, so both are tested.
  if (row < 0 || m_variables->selectedItems().isEmpty()) {
    message_box(QStringLiteral("You must select one variable!"));
    return false;
  }
  if (!is_numeric_variable(*doc, row + 1)) return false;
  const std::string name = doc->GetVariableName(row);
  std::vector<ValueLabelRecord>& records = doc->GetValueLabels();
  const ValueLabelRecord* found = find_category_labels(name, records);
  if (!found) {
    message_box(QStringLiteral(" This variable has no categories defined !"));
    return false;
  }
  // The lookup returns a pointer to const; its offset in the vector gives the same record for
  // writing.
  ValueLabelRecord& record = records[static_cast<std::size_t>(found - records.data())];
  // The codes are reversed in a copy of the record, and the record and the
  // cells change only once every working area is had: a shortage or a
  // column that cannot be read leaves both as they were.
  ValueLabelRecord reversed = record;
  std::vector<std::pair<int, double>> cells;
  try {
    const std::uint64_t n = static_cast<std::uint64_t>(std::max(doc->GetRowCount(), 0));
    std::vector<double> values = working_area<double>(n);
    if (!m_view->GetColumnData(row + 1, values.data())) return false;
    std::vector<double> before = working_area<double>(n);
    std::copy(values.begin(), values.end(), before.begin());
    // The two boxes decide only which texts of the record are exchanged; the column values are
    // recoded whatever they say.
    reverse_categories(reversed, values, m_codes->isChecked(), m_names->isChecked());
    std::size_t changed = 0;
    // Counting first lets the cell list be allocated at its exact size. Only cells that differ are
    // listed: with codes 1, 2, 3, a cell holding 2 maps to itself and is left out.
    for (std::size_t r = 0; r < values.size(); ++r) changed += values[r] != before[r];
    cells = working_area<std::pair<int, double>>(changed);
    for (std::size_t r = 0, k = 0; r < values.size(); ++r)
      if (values[r] != before[r]) cells[k++] = {static_cast<int>(r) + 1, values[r]};
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral("Memory space is not enough!"));
    return false;
  }
  // Nothing from the working copies reaches the sheet before this point, and every early return
  // lies above it.
  record = reversed;
  m_view->store_cells(row + 1, cells);
  m_view->Repaint(true);
  // Comes after the cells are stored, since it also empties the undo history, whose steps no
  // longer fit the recoded column.
  note_sheet_change(*m_view);
  return true;
}
