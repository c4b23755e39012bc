// "One-way ANOVA" and "Two-way ANOVA": the dependent and the grouping
// variables are chosen from the variable list; OK checks them, closes and
// runs the analysis.
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/statistics.h"

// Lets the user pick the variables of a balanced one-way or two-way analysis of variance and
// starts the run. Each dialog keeps one state per data-sheet variable; a ">" button turns
// highlighted rows into variable indexes, changes the states and refills the lists from them, so
// the states and not the widgets hold the truth. OnOK checks that the roles are filled and the
// variables pass the alphanumeric check, closes the dialog and hands the choice on. Indexes are
// 0-based in here and 1-based in the calls to the checks and the analyses.
std::vector<int> highlighted_variables(const QListWidget* list, const std::vector<std::int32_t>& state,
                                       std::int32_t listed) {
  std::vector<int> order;
  // Row r of the list stands for the r-th variable in the listed state. With states {1, 0, 1} and
  // listed 1 the order is {0, 2}, so a highlighted row 1 means variable 2.
  for (std::size_t v = 0; v < state.size(); ++v)
    if (state[v] == listed) order.push_back(static_cast<int>(v));
  std::vector<int> out;
  // The size test skips a row that has no variable behind it, which keeps the lookup in range if
  // list and states differ in length.
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected() && static_cast<std::size_t>(row) < order.size())
      out.push_back(order[static_cast<std::size_t>(row)]);
  return out;
}

// m_state takes its size from m_doc, so m_doc must stay declared before m_state in the class. All
// variables start as listed.
dlgGridStatAnovaOneWay::dlgGridStatAnovaOneWay(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("One-way ANOVA"));
  m_list5 = new QListWidget(this);
  // Single selection matters here: choose_role_variable takes every highlighted variable off the
  // list but gives the role only to the first.
  m_list5->setSelectionMode(QAbstractItemView::SingleSelection);
  m_edit6 = new QLineEdit(this);
  m_edit16 = new QLineEdit(this);
  m_edit6->setReadOnly(true);
  m_edit16->setReadOnly(true);
  auto* to_dependent = new QPushButton(QStringLiteral(">"), this);
  auto* to_independent = new QPushButton(QStringLiteral(">"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("One-way ANOVA (balanced cells)"), this), 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(m_list5, 2, 0, 4, 1);
  grid->addWidget(to_dependent, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dependent Variable"), this), 2, 2);
  grid->addWidget(m_edit6, 3, 2);
  grid->addWidget(to_independent, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Independent Variable"), this), 4, 2);
  grid->addWidget(m_edit16, 5, 2);
  grid->addWidget(buttons, 6, 0, 1, 3);
  connect(to_dependent, &QPushButton::clicked, this, &dlgGridStatAnovaOneWay::OnDependent);
  connect(to_independent, &QPushButton::clicked, this, &dlgGridStatAnovaOneWay::OnIndependent);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatAnovaOneWay::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // There is no second list to show, so the one list is passed for both list arguments.
  fill_variable_lists(m_list5, m_list5, m_state.data(), m_doc, 0);
}

void choose_role_variable(QListWidget* list, std::vector<std::int32_t>& state, const CZAVGridDoc& doc,
                          int& role, QLineEdit* edit) {
  // The rows must be read before any state changes, because highlighted_variables maps them
  // through the states the list was last filled from.
  const std::vector<int> chosen = highlighted_variables(list, state, 1);
  if (chosen.empty()) return;
  // The role's earlier variable goes back on the list, so replacing a choice loses nothing. With
  // states {1, 0, 1} and role 1, choosing row 1 picks variable 2 and leaves {1, 1, 0} with role 2.
  if (role >= 0) state[static_cast<std::size_t>(role)] = 1;
  for (int v : chosen) state[static_cast<std::size_t>(v)] = 0;
  role = chosen.front();
  fill_variable_lists(list, list, state.data(), doc, 0);
  edit->setText(doc.GetVariableNameText(role));
}

void dlgGridStatAnovaOneWay::OnDependent() {
  choose_role_variable(m_list5, m_state, m_doc, m_dependent, m_edit6);
}
void dlgGridStatAnovaOneWay::OnIndependent() {
  choose_role_variable(m_list5, m_state, m_doc, m_independent, m_edit16);
}

// A role of -1 means not chosen yet. Each failed check returns before accept, so the dialog stays
// open with its choices intact.
void dlgGridStatAnovaOneWay::OnOK() {
  if (m_dependent < 0) {
    message_box(QStringLiteral(" A dependent variable must be selected!"));
    return;
  }
  if (m_independent < 0) {
    message_box(QStringLiteral(" An independent variable must be selected!"));
    return;
  }
  if (!drop_alphanumeric_variables(m_doc, nullptr, m_dependent + 1, 0, QStringLiteral("Dependent")) ||
      !drop_alphanumeric_variables(m_doc, nullptr, m_independent + 1, 0, QStringLiteral("Independent")))
    return;
  // The dialog closes before the analysis starts, so the analysis shows its messages after it has
  // gone. The result is not used: a run that stops does not bring the dialog back.
  accept();
  run_one_way_anova(m_sheet, m_dependent + 1, m_independent + 1);
}

dlgGridStatAnovaTwoWay::dlgGridStatAnovaTwoWay(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Two-way ANOVA"));
  m_list5 = new QListWidget(this);
  // Extended selection lets both independent variables be added with one press of the button.
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_edit7 = new QLineEdit(this);
  m_edit7->setReadOnly(true);
  m_list9 = new QListWidget(this);
  auto* to_dependent = new QPushButton(QStringLiteral(">"), this);
  auto* to_independents = new QPushButton(QStringLiteral(">"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Two-way ANOVA (balanced cells)"), this), 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(m_list5, 2, 0, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Dependent Variable"), this), 2, 2);
  grid->addWidget(to_dependent, 3, 1);
  grid->addWidget(m_edit7, 3, 2);
  grid->addWidget(new QLabel(QStringLiteral("Two Independent Variables"), this), 4, 2);
  grid->addWidget(to_independents, 5, 1);
  grid->addWidget(m_list9, 5, 2);
  grid->addWidget(buttons, 6, 0, 1, 3);
  connect(to_dependent, &QPushButton::clicked, this, &dlgGridStatAnovaTwoWay::OnDependent);
  connect(to_independents, &QPushButton::clicked, this, &dlgGridStatAnovaTwoWay::OnIndependents);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatAnovaTwoWay::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// The variable list shows state 1, the independents list state 0.
void dlgGridStatAnovaTwoWay::refill() { fill_variable_lists(m_list5, m_list9, m_state.data(), m_doc, 1); }

void dlgGridStatAnovaTwoWay::OnDependent() {
  // When several rows are highlighted only the first becomes the dependent; the others stay
  // listed.
  const std::vector<int> chosen = highlighted_variables(m_list5, m_state, 1);
  if (chosen.empty()) return;
  // Clearing the old -1 first keeps at most one dependent and puts the earlier one back on the
  // variable list.
  for (std::int32_t& s : m_state)
    if (s == -1) s = 1;
  m_state[static_cast<std::size_t>(chosen.front())] = -1;
  refill();
  m_edit7->setText(m_doc.GetVariableNameText(chosen.front()));
}

void dlgGridStatAnovaTwoWay::OnIndependents() {
  // The highlighted variables are collected once, before the loop body changes a state; evaluating
  // them again midway would shift the mapping from rows to variables.
  for (int v : highlighted_variables(m_list5, m_state, 1)) m_state[static_cast<std::size_t>(v)] = 0;
  refill();
}

void dlgGridStatAnovaTwoWay::OnOK() {
  int dependent = -1;
  std::vector<int> independents;
  // The roles are read back from the states, so the two factors come in data-sheet order, not in
  // the order they were added, and entries after the second are left out. States {0, -1, 0, 0}
  // give dependent 1 and independents 0 and 2, passed on as 2, 1 and 3.
  for (std::size_t v = 0; v < m_state.size(); ++v) {
    if (m_state[v] == -1) dependent = static_cast<int>(v);
    if (m_state[v] == 0 && independents.size() < 2) independents.push_back(static_cast<int>(v));
  }
  if (dependent < 0) {
    message_box(QStringLiteral(" A dependent variable must be selected!"));
    return;
  }
  if (independents.size() < 2) {
    message_box(QStringLiteral(" Two independent variables must be selected!"));
    return;
  }
  // The checks run in order and the first failure ends them, so at most one of them stops the user
  // per press of OK.
  if (!drop_alphanumeric_variables(m_doc, nullptr, dependent + 1, 0, QStringLiteral("Dependent")) ||
      !drop_alphanumeric_variables(m_doc, nullptr, independents[0] + 1, 0, QStringLiteral("Independent")) ||
      !drop_alphanumeric_variables(m_doc, nullptr, independents[1] + 1, 0, QStringLiteral("Independent")))
    return;
  accept();
  run_two_way_anova(m_sheet, dependent + 1, independents[0] + 1, independents[1] + 1);
}
