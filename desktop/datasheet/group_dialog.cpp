/*
 * Turns one numeric column at a time into a column of group numbers or category codes. OnOK reads
 * the chosen column, has equal_groups or custom_groups compute the result, stores it in the sheet
 * and then puts a category record into m_records. Those records wait in the dialog until accept
 * merges them into the document's value labels, so several groupings can be made in one run.
 */
#include "datasheet/group_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "datasheet/custom_categories_dialog.h"
#include "datasheet/data_access.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/grouping.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "statistics/library/statistics_library.h"

CdlgGridDataGroup::CdlgGridDataGroup(CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_view(view) {
  setWindowTitle(QStringLiteral("Group/Recode Variable "));
  auto* layout = new QVBoxLayout(this);
  auto* options =
      named(new QGroupBox(QStringLiteral("Grouping Options"), this), 14, QStringLiteral("Grouping Options"));
  auto* ol = new QVBoxLayout(options);
  const char* const texts[4] = {"Split cases into two equal groups", "Split cases into three equal groups",
                                "Split cases into four equal groups", "Create customized groups"};
  // The button's index is used by OnOK: 0 to 2 mean index + 2 equal groups, 3 means customized
  // categories.
  for (int i = 0; i < 4; ++i) {
    const QString text = QString::fromLatin1(texts[i]);
    m_options[i] = named(new QRadioButton(text, options), 10 + i, text);
    ol->addWidget(m_options[i]);
  }
  m_options[0]->setChecked(true);
  layout->addWidget(options);
  m_variables = named(new QListWidget(this), 1010);
  const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr;
  // Items are added in sheet order, so list row r stands for variable r + 1.
  if (doc)
    for (int v = 0; v < doc->GetVariableCount(); ++v) m_variables->addItem(doc->GetVariableNameText(v));
  layout->addWidget(m_variables);
  layout->addWidget(named(new QLabel(QStringLiteral("New variable name"), this), 8));
  m_name = named(new QLineEdit(this), 1011, QStringLiteral("New variable name"));
  if (doc) m_name->setText(QString::fromStdString(proposed_result_name(*doc)));
  layout->addWidget(m_name);
  add_ok_done_cancel(this, layout, [this] { OnOK(); });
}

bool CdlgGridDataGroup::OnOK() {
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return false;
  GroupingState state;
  // The name is cut to 8 Latin-1 bytes before any lookup, so the lookups below and the stored
  // column use the same spelling.
  state.name = m_name->text().toLatin1().toStdString().substr(0, 8);
  const int n = doc->GetRowCount();
  const int row = m_variables->currentRow();
  // A Qt list can have a current row with nothing selected, so both are tested.
  if (row < 0 || m_variables->selectedItems().isEmpty()) {
    message_box(QStringLiteral(" You must select one variable !"));
    return false;
  }
  // The document's name and record getters take the 0-based row; the numeric check and the column
  // read take this 1-based number.
  const int variable = row + 1;
  if (!is_numeric_variable(*doc, variable)) return false;
  // An empty name replaces the chosen variable.
  if (state.name.empty()) state.name = doc->GetVariableName(row);
  // A text variable of the result's name cannot take group numbers.
  const int target = doc->FindVariable(state.name);
  if (target >= 0 && !is_numeric_variable(*doc, target + 1)) return false;
  const DataSheetVariableRecord record = doc->GetVariableRecord(row);
  std::vector<double> values;
  std::vector<double> result;
  try {
    values.resize(static_cast<std::size_t>(n));
    if (!m_view->GetColumnData(variable, values.data())) return false;
    // A variable with no valid value has minimum and maximum 0.
    bool any = false;
    for (double v : values) {
      if (is_missing_value(v, record)) continue;
      // The first valid value seeds both bounds: 3, 1, 7 gives 3..3, then 1..3, then 1..7.
      state.minimum = any ? std::min(state.minimum, v) : v;
      state.maximum = any ? std::max(state.maximum, v) : v;
      any = true;
    }
    // Stops at 3 when none of the equal splits is checked, which selects the customized branch.
    int option = 0;
    while (option < 3 && !m_options[option]->isChecked()) ++option;
    if (option < 3) {
      const int groups = option + 2;
      bool same_size = true;
      result = equal_groups(values, groups, record, &same_size);
      // Only a notice: the unequal groups are stored all the same.
      if (!same_size) message_box(QStringLiteral("Not all groups are the same size."));
      state.record = equal_group_record(state.name, groups);
    } else {
      state.sorted.resize(static_cast<std::size_t>(n));
      // The buffer has room for all n cases and is then cut to the count returned; a negative
      // count leaves it empty.
      const int count = get_valid_values(*m_view, state.sorted.data(), variable, nullptr);
      state.sorted.resize(static_cast<std::size_t>(std::max(count, 0)));
      qsort(state.sorted.data(), static_cast<int>(state.sorted.size()), static_cast<int>(sizeof(double)),
            compare_doubles);
      set_name_slot(state.record.variableName.data(), state.name);
      // The categories dialog works directly on this state, and its categories are read from there
      // once it is accepted. Cancelling it leaves the sheet and m_records untouched.
      CdlgGridDataGroupSel categories(&state, this);
      if (run_modal(categories) != QDialog::Accepted) return false;
      result = custom_groups(values, state.categories, record);
    }
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space!"));
    return false;
  }
  if (!store_result_column(*m_view, state.name, result)) return false;
  // Looked up after the store, because a new column has no position before it.
  state.record.variableNumber = doc->FindVariable(state.name);
  m_records.insert(m_records.begin(), state.record);
  note_sheet_change(*m_view);
  m_name->setText(QString::fromStdString(proposed_result_name(*doc)));
  return true;
}

// Clearing the list after the merge keeps the same records from being merged twice. With no
// grouping made, the document is not marked as modified.
void CdlgGridDataGroup::accept() {
  if (!m_records.empty() && m_view && m_view->GetDocument()) {
    CZAVGridDoc* doc = m_view->GetDocument();
    merge_category_lists(m_records, doc->GetValueLabels());
    doc->SetModifiedFlag(true);
    m_records.clear();
  }
  QDialog::accept();
}
