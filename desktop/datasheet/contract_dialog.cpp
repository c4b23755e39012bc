/*
 * Collects named groups of variables and turns them into a clustered data file. A variable goes
 * from the full list to the pending list and from there into a stored group on Add; OK passes the
 * stored groups to contract_variables, writes the content it returns and opens the new file.
 * Variables are kept as 0-based numbers, which are also the row numbers of m_variables. m_groups
 * and m_groupList run in parallel, so a row added to or taken from one has to be added to or taken
 * from the other.
 */
#include "datasheet/contract_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "datasheet/expand_variables.h"
#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "datasheet/operation_controls.h"
#include "datasheet/result_column_store.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace {

QListWidget* list_box(QWidget* parent, int id, const QString& label, bool multiple) {
  auto* l = named(new QListWidget(parent), id, label);
  l->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  return l;
}

}  // namespace

dlgGridDataSplitVariable::dlgGridDataSplitVariable(CZAVGridView* view, QWidget* parent)
    : QDialog(parent ? parent : view), m_view(view) {
  setWindowTitle(QStringLiteral("Contract Variables into Clustered Data"));
  auto* layout = new QVBoxLayout(this);
  auto* intro = named(new QGroupBox(QStringLiteral("Contract variables into clustered data"), this), 3);
  auto* il = new QVBoxLayout(intro);
  const char* const lines[3] = {
      "This dialog box allows you to contract several variable into clustered data.  You",
      "define a new variable to contain a list of variables to be contracted and move those",
      "variables to the Variables to Contract listbox.  ADD button adds to the contract pool."};
  const int line_ids[3] = {4, 18, 19};
  for (int i = 0; i < 3; ++i)
    il->addWidget(named(new QLabel(QString::fromLatin1(lines[i]), intro), line_ids[i]));
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  grid->addWidget(named(new QLabel(QStringLiteral("Variable List"), this), 5), 0, 0);
  m_variables = list_box(this, 1128, QStringLiteral("Variable List"), true);
  // Lines are added in file order, so a line's row equals its 0-based variable number; sorting
  // this list would break OnMoveRight and show_members. Without a view or document the list stays
  // empty.
  if (const CZAVGridDoc* doc = view ? view->GetDocument() : nullptr)
    for (int v = 0; v < doc->GetVariableCount(); ++v) m_variables->addItem(doc->GetVariableNameText(v));
  grid->addWidget(m_variables, 1, 0, 4, 1);
  auto* spec = named(new QGroupBox(QStringLiteral("Contract Specification"), this), 20);
  auto* sl = new QGridLayout(spec);
  sl->addWidget(named(new QLabel(QStringLiteral("New Variable"), spec), 7), 0, 0);
  m_name = named(new QLineEdit(QStringLiteral("G1"), spec), 1129, QStringLiteral("New Variable"));
  m_name->setMaxLength(35);
  sl->addWidget(m_name, 0, 1);
  sl->addWidget(named(new QLabel(QStringLiteral("Variables to Contract"), spec), 9), 1, 0);
  m_pending = list_box(spec, 1127, QStringLiteral("Variables to Contract"), true);
  sl->addWidget(m_pending, 2, 0, 1, 2);
  auto* right = named(new QPushButton(QStringLiteral(">"), spec), 1134);
  auto* left = named(new QPushButton(QStringLiteral("<"), spec), 1135);
  sl->addWidget(right, 3, 0);
  sl->addWidget(left, 3, 1);
  grid->addWidget(spec, 0, 1, 5, 1);
  auto* lists = named(new QGroupBox(QStringLiteral("Contracting Lists"), this), 21);
  auto* ll = new QGridLayout(lists);
  ll->addWidget(named(new QLabel(QStringLiteral("New Variable Lists"), lists), 13), 0, 0);
  m_groupList = list_box(lists, 1132, QStringLiteral("New Variable Lists"), false);
  ll->addWidget(m_groupList, 1, 0);
  ll->addWidget(named(new QLabel(QStringLiteral("Variables to Contract"), lists), 15), 0, 1);
  m_members = list_box(lists, 1133, QStringLiteral("Variables to Contract"), true);
  ll->addWidget(m_members, 1, 1);
  auto* add = named(new QPushButton(QStringLiteral("Add"), lists), 1130);
  auto* del = named(new QPushButton(QStringLiteral("Del"), lists), 1131);
  ll->addWidget(add, 2, 0);
  ll->addWidget(del, 2, 1);
  grid->addWidget(lists, 0, 2, 5, 1);
  layout->addLayout(grid);
  m_clusterAndSequence = named(new QCheckBox(QStringLiteral("Create Cluster and Sequence Variables?"), this),
                               1136, QStringLiteral("Create Cluster and Sequence Variables?"));
  layout->addWidget(m_clusterAndSequence);
  add_ok_cancel(this, layout);
  connect(right, &QPushButton::clicked, this, &dlgGridDataSplitVariable::OnMoveRight);
  connect(left, &QPushButton::clicked, this, &dlgGridDataSplitVariable::OnMoveLeft);
  connect(add, &QPushButton::clicked, this, &dlgGridDataSplitVariable::OnAdd);
  connect(del, &QPushButton::clicked, this, &dlgGridDataSplitVariable::OnDelete);
  connect(m_groupList, &QListWidget::currentRowChanged, this, &dlgGridDataSplitVariable::OnChooseGroup);
}

// Copies the selected variables to the pending list. They also stay in the full list, so a
// variable can be listed twice or go into several groups; OnAdd drops the repeats within one
// group.
void dlgGridDataSplitVariable::OnMoveRight() {
  std::vector<int> chosen;
  for (int r = 0; r < m_variables->count(); ++r)
    if (m_variables->item(r)->isSelected()) chosen.push_back(r);
  if (chosen.empty()) {
    message_box(QStringLiteral(" No variable(s) to contract are selected."));
    return;
  }
  for (int r : chosen) {
    auto* item = new QListWidgetItem(m_variables->item(r)->text());
    // The variable number travels with the item, because a row of the pending list says nothing
    // about the place in the file.
    item->setData(Qt::UserRole, r);
    m_pending->addItem(item);
  }
}

void dlgGridDataSplitVariable::OnMoveLeft() {
  if (m_pending->count() == 0) {
    message_box(QStringLiteral(" No variable(s) are selected to be removed."));
    return;
  }
  const QList<QListWidgetItem*> chosen = m_pending->selectedItems();
  if (chosen.isEmpty()) {
    message_box(QStringLiteral("No variable(s) are selected to be removed."));
    return;
  }
  // selectedItems returned a list of its own, so deleting does not disturb the loop; deleting a
  // QListWidgetItem also takes it out of its widget.
  for (QListWidgetItem* item : chosen) delete item;
}

void dlgGridDataSplitVariable::show_members(const ContractGroup& group) {
  m_members->clear();
  for (int v : group.members) m_members->addItem(m_variables->item(v)->text());
}

// Turns the pending list into a stored group and shows its members. Each refusal returns before
// m_groups or a list has changed, so the user can correct the entry and press Add again.
bool dlgGridDataSplitVariable::OnAdd() {
  const CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return false;
  if (m_name->text().isEmpty()) {
    message_box(QStringLiteral("Contract group variable name is not specified"));
    return false;
  }
  if (m_pending->count() == 0) {
    message_box(QStringLiteral("Variable(s) to Contract listbox is empty"));
    return false;
  }
  // The group is what the middle list shows, in file order, each once.
  ContractGroup group;
  // Latin-1 has one byte per character, so the cut leaves 8 characters. The field accepts 35, and
  // the group list shows the text as typed.
  group.name = m_name->text().toLatin1().toStdString().substr(0, 8);
  for (int r = 0; r < m_pending->count(); ++r)
    group.members.push_back(m_pending->item(r)->data(Qt::UserRole).toInt());
  // unique drops only neighbouring repeats, so the sort has to come first: pending numbers 4, 1, 4
  // become 1, 4. This order also decides each member's position within a cluster.
  std::sort(group.members.begin(), group.members.end());
  group.members.erase(std::unique(group.members.begin(), group.members.end()), group.members.end());
  // The check takes 1-based numbers, hence v + 1. One failing variable refuses the whole group,
  // since contract_variables reads the members as doubles.
  for (int v : group.members)
    if (!is_numeric_variable(*doc, v + 1)) return false;
  m_groups.push_back(group);
  m_groupList->addItem(m_name->text());
  show_members(group);
  m_pending->clear();
  m_name->setText(QStringLiteral("G%1").arg(m_groups.size() + 1));
  return true;
}

void dlgGridDataSplitVariable::OnDelete() {
  const int row = m_groupList->currentRow();
  // A list can have a current row with nothing selected, so the selection is tested as well.
  if (row < 0 || row >= static_cast<int>(m_groups.size()) || m_groupList->selectedItems().isEmpty()) {
    message_box(QStringLiteral("No contract group variable is selected."));
    return;
  }
  m_groups.erase(m_groups.begin() + row);
  delete m_groupList->takeItem(row);
  // Taking the current item can move the current row and so call OnChooseGroup; clearing last
  // leaves the member list empty either way.
  m_members->clear();
}

void dlgGridDataSplitVariable::OnChooseGroup(int row) {
  if (row >= 0 && row < static_cast<int>(m_groups.size())) show_members(m_groups[row]);
}

void dlgGridDataSplitVariable::accept() {
  if (m_groups.empty()) {
    message_box(QStringLiteral("There is no new variable specified."));
    return;
  }
  CZAVGridDoc* doc = m_view ? m_view->GetDocument() : nullptr;
  if (!doc) return;
  const QString target = result_file_path(*doc, QStringLiteral("contract_data.zvd"));
  SheetFileContent content;
  // A cell edit still open has to be stored before the columns are read; if that fails, the dialog
  // stays open.
  if (!m_view->StoreCurrentEdit()) return;
  // The whole result is built before the file is written: a shortage
  // writes nothing and leaves the dialog open.
  try {
    // The view itself is the DataSheetAccess that the columns are read through. bad_alloc also
    // arrives here when the result would have more cases than a 32-bit count can hold.
    if (!contract_variables(*m_view, m_groups, m_clusterAndSequence->isChecked(), target, &content)) return;
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return;
  }
  if (!write_sheet_file(target, content)) return;
  // Reached only after the file is written; each earlier return keeps the dialog and its groups
  // for another try.
  QDialog::accept();
  CDocManager::instance().OpenDocumentFile(target);
}
