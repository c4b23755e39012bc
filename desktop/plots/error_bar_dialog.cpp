/*
 * Lets the user sort the sheet's variables into those to plot and one grouping variable. m_flags
 * holds one state per variable, in sheet order, and is the source for both lists: the buttons
 * change flags or the grouping name, then refill rebuilds the lists from them. The result members
 * m_chosen and m_choice are written only by accept, whereas m_grouping changes as soon as a
 * grouping variable is picked.
 */
#include "plots/error_bar_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace {

constexpr int kCannotSelectVariable = 11405;
constexpr int kSelectOneVariable = 11407;

}  // namespace

using namespace dialog_controls;

CdlgDataplotError::CdlgDataplotError(const QString& title, const QString& description, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("276"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Error Bar Plot") : title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  auto* grid = new QGridLayout;
  m_list5 = list(this, 5, QStringLiteral("Variable List"));
  m_list6 = list(this, 6, QStringLiteral("Variables to Plot"));
  QPushButton* right = button(this, 10, QStringLiteral(">"));
  QPushButton* left = button(this, 11, QStringLiteral("<"));
  m_button15 = button(this, 15, QStringLiteral(">"));
  m_static9 = label(this, 9, QStringLiteral("Grouping variable"));
  m_edit12 = edit(this, 12, QStringLiteral("Grouping variable"));
  // Read-only, so the name can come only from a highlighted entry of list 5 through button 15.
  m_edit12->setReadOnly(true);
  grid->addWidget(m_list5, 0, 0, 3, 1);
  grid->addWidget(right, 0, 1);
  grid->addWidget(left, 1, 1);
  grid->addWidget(m_list6, 0, 2, 2, 1);
  grid->addWidget(m_button15, 2, 1);
  grid->addWidget(m_static9, 2, 2);
  grid->addWidget(m_edit12, 3, 2);
  layout->addLayout(grid);
  auto* radios = new QHBoxLayout;
  m_radio32 = radio(this, 32, QStringLiteral("Display with grouping variable"));
  m_radio33 = radio(this, 33, QStringLiteral("Display without grouping variable"));
  radios->addWidget(m_radio32);
  radios->addWidget(m_radio33);
  layout->addLayout(radios);
  add_ok_cancel(this, layout);
  connect(right, &QPushButton::clicked, this, [this] {
    if (m_list5->count() == 0) return;
    // The 1 here and the 0 in the other handler match the flag value of the list the names are
    // leaving.
    get_selected_variable_indexes(m_list5, m_flags.data(), 1, m_grouping);
    refill();
  });
  connect(left, &QPushButton::clicked, this, [this] {
    if (m_list6->count() == 0) return;
    get_selected_variable_indexes(m_list6, m_flags.data(), 0, m_grouping);
    refill();
  });
  connect(m_button15, &QPushButton::clicked, this, [this] { set_grouping(); });
  on_click(m_radio32, this, [this](QRadioButton*) { show_grouping(true); });
  on_click(m_radio33, this, [this](QRadioButton*) { show_grouping(false); });
  const CZAVGridDoc* doc = get_current_data_sheet();
  // Each variable starts in list 5; without a sheet there are no flags at all.
  m_flags.assign(doc ? static_cast<std::size_t>(doc->GetVariableCount()) : 0u, 1);
  refill();
  // Comes last because it touches the radios, label, button and edit, which must exist by then.
  show_grouping(false);  // the command's preset: without
}

// Only switches the controls. A grouping variable already picked keeps its name and stays off the
// lists, so callers must read errorChoice() before using groupingName().
void CdlgDataplotError::show_grouping(bool with) {
  m_radio32->setChecked(with);
  m_radio33->setChecked(!with);
  m_static9->setEnabled(with);
  m_button15->setEnabled(with);
  m_edit12->setEnabled(with);
}

void CdlgDataplotError::set_grouping() {
  QListWidgetItem* first = nullptr;
  // The loop stops at the first highlighted entry; further highlighted names are ignored.
  for (int i = 0; i < m_list5->count() && !first; ++i)
    if (m_list5->item(i)->isSelected()) first = m_list5->item(i);
  if (!first) {
    message_box(kCannotSelectVariable);
    return;
  }
  const CZAVGridDoc* doc = get_current_data_sheet();
  if (!doc) return;
  // The previous grouping variable goes back to the list; the new one
  // leaves both lists.
  if (const int old = doc->FindVariable(m_grouping.toLatin1().toStdString());
      old >= 0 && !m_grouping.isEmpty())
    m_flags[static_cast<std::size_t>(old)] = 1;
  // Overwritten only after the old name has been looked up, or the previous variable would stay at
  // -1 and never return to a list.
  m_grouping = first->text();
  if (const int now = doc->FindVariable(m_grouping.toLatin1().toStdString()); now >= 0)
    m_flags[static_cast<std::size_t>(now)] = -1;
  m_edit12->setText(m_grouping);
  refill();
}

void CdlgDataplotError::refill() {
  fill_variable_list_boxes(m_list5, m_list6, m_flags.data(), 1, m_grouping);
}

void CdlgDataplotError::accept() {
  QStringList chosen;
  for (int i = 0; i < m_list6->count(); ++i) chosen << m_list6->item(i)->text();
  // An empty list keeps the dialog open. A missing grouping name is not checked, even with radio
  // 32 on.
  if (chosen.isEmpty()) {
    message_box(kSelectOneVariable);
    return;
  }
  m_chosen = chosen;
  // The numbering is inverted against the usual flag: 0 means with grouping.
  m_choice = m_radio32->isChecked() ? 0 : 1;
  QDialog::accept();
}
