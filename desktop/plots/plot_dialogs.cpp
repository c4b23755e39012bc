/*
 * Runs the two-list dialog in which the user picks the variables or, for a line plot, the cases to
 * draw. The flags hold the state and the lists only show it: the move buttons change flags, and
 * refill rebuilds both lists from them. Variable flags belong to the dialog, while the case mode
 * and case flags are globals that outlive it, so that the plot can take them over. Accepting cases
 * leaves those globals set; accepting variables or cancelling clears the flags.
 */
#include "plots/plot_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "datasheet/data_access.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "plots/plot_doc.h"
#include "statistics/statistics.h"

namespace {

constexpr int kSelectOneVariable = 11407;
constexpr int kSelectOneCase = 11411;
constexpr int kQuantileQuantileTwo = 11412;
constexpr int kKindQuantileQuantile = 7;

}  // namespace

using namespace dialog_controls;

CdlgDataplotLine::CdlgDataplotLine(int kind, const QString& title, const QString& description,
                                   QWidget* parent)
    : QDialog(parent), m_kind(kind) {
  setObjectName(QStringLiteral("6300"));
  setWindowTitle(title.isEmpty() ? QStringLiteral("Line plot") : title);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  auto* grid = new QGridLayout;
  m_static20 = label(this, 20, QStringLiteral("Variable List"));
  m_static21 = label(this, 21, QStringLiteral("Variables to Plot"));
  m_list5 = list(this, 5, QStringLiteral("Variable List"));
  m_list6 = list(this, 6, QStringLiteral("Variables to Plot"));
  auto* buttons = new QVBoxLayout;
  QPushButton* right = button(this, 10, QStringLiteral(">"));
  QPushButton* left = button(this, 11, QStringLiteral("<"));
  buttons->addWidget(right);
  buttons->addWidget(left);
  grid->addWidget(m_static20, 0, 0);
  grid->addWidget(m_static21, 0, 2);
  grid->addWidget(m_list5, 1, 0);
  grid->addLayout(buttons, 1, 1);
  grid->addWidget(m_list6, 1, 2);
  layout->addLayout(grid);
  auto* radios = new QHBoxLayout;
  m_radio100 = radio(this, 100, QStringLiteral("Plot Variables"));
  m_radio101 = radio(this, 101, QStringLiteral("Plot Cases"));
  radios->addWidget(m_radio100);
  radios->addWidget(m_radio101);
  layout->addLayout(radios);
  add_ok_cancel(this, layout);
  connect(right, &QPushButton::clicked, this, [this] { move_right(); });
  connect(left, &QPushButton::clicked, this, [this] { move_left(); });
  on_click(m_radio100, this, [this](QRadioButton*) { set_up_variables_mode(); });
  on_click(m_radio101, this, [this](QRadioButton*) { set_up_cases_mode(); });

  // Initialisation: the case flags made afresh; the radios only for the line
  // plot of a sheet without string variables.
  LinePlotCaseFlags.clear();
  const CZAVGridDoc* doc = get_current_data_sheet();
  bool strings = false;
  if (doc)
    for (int v = 0; v < doc->GetVariableCount(); ++v)
      if (doc->GetVariableRecord(v).type == kVariableString) strings = true;
  // For other kinds the case flags stay empty, so the size test in set_up_cases_mode also turns
  // away a sheet that has rows.
  const bool cases_allowed = m_kind == 1 && doc && !strings;
  m_radio100->setEnabled(cases_allowed);
  m_radio101->setEnabled(cases_allowed);
  if (cases_allowed) LinePlotCaseFlags.assign(static_cast<std::size_t>(doc->GetRowCount()), 0);
  // Comes last because it sets the radios and fills both lists, which must exist by then.
  set_up_variables_mode();
}

CdlgDataplotLine::~CdlgDataplotLine() = default;

// Sets every variable flag to 1 again, so variables picked before a switch to cases are lost. The
// case flags are left alone, since set_up_cases_mode needs them at full length to switch again.
void CdlgDataplotLine::set_up_variables_mode() {
  m_casesMode = false;
  LinePlotCaseMode = 0;
  const CZAVGridDoc* doc = get_current_data_sheet();
  m_variableFlags.assign(doc ? static_cast<std::size_t>(doc->GetVariableCount()) : 0u, 1);
  m_static20->setText(QStringLiteral("Variable List"));
  m_static21->setText(QStringLiteral("Variables to Plot"));
  m_radio100->setChecked(true);
  m_radio101->setChecked(false);
  refill();
}

void CdlgDataplotLine::set_up_cases_mode() {
  CZAVGridDoc* doc = get_current_data_sheet();
  // The flags need one entry per row, because the call below receives a bare pointer without a
  // length.
  if (!doc || LinePlotCaseFlags.size() != static_cast<std::size_t>(doc->GetRowCount())) return;
  m_casesMode = true;
  LinePlotCaseMode = 1;
  m_static20->setText(QStringLiteral("Case List"));
  m_static21->setText(QStringLiteral("Cases to Plot"));
  m_radio100->setChecked(false);
  m_radio101->setChecked(true);
  // The cases the grid's selection uses (all without one) are listed.
  PlotSheetAccess access(*doc);
  get_case_selection(access.access(), LinePlotCaseFlags.data());
  // From here on -1 means listed on the left, 0 chosen for the plot and 1 shown in neither list. A
  // selection of 0, 1, 0 becomes -1, 1, -1, so cases 1 and 3 are listed.
  for (std::int32_t& f : LinePlotCaseFlags) f = f == 0 ? -1 : 1;
  refill();
}

void CdlgDataplotLine::refill() {
  if (!m_casesMode) {
    fill_variable_list_boxes(m_list5, m_list6, m_variableFlags.data(), 1, QString());
    return;
  }
  m_list5->clear();
  m_list6->clear();
  for (std::size_t c = 0; c < LinePlotCaseFlags.size(); ++c) {
    const QString number = QString::number(c + 1);
    if (LinePlotCaseFlags[c] == -1) m_list5->addItem(number);
    if (LinePlotCaseFlags[c] == 0) m_list6->addItem(number);
  }
}

namespace {

// The case numbers (1-based) highlighted in a case list.
std::vector<int> selected_case_numbers(const QListWidget* list) {
  std::vector<int> out;
  // Reads the case number back from the item's text, so the lists must show plain numbers, as
  // refill writes them.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) out.push_back(list->item(i)->text().toInt());
  return out;
}

}  // namespace

void CdlgDataplotLine::move_right() {
  if (m_casesMode) {
    // The list shows numbers from 1 and the flags count from 0: highlighting case 5 sets flag 4.
    for (int c : selected_case_numbers(m_list5)) LinePlotCaseFlags[static_cast<std::size_t>(c - 1)] = 0;
  } else {
    if (m_list5->count() == 0) return;
    get_selected_variable_indexes(m_list5, m_variableFlags.data(), 1, QString());
  }
  refill();
}

void CdlgDataplotLine::move_left() {
  if (m_casesMode) {
    // Back to -1 and not 1, which would drop the case from both lists.
    for (int c : selected_case_numbers(m_list6)) LinePlotCaseFlags[static_cast<std::size_t>(c - 1)] = -1;
  } else {
    if (m_list6->count() == 0) return;
    get_selected_variable_indexes(m_list6, m_variableFlags.data(), 0, QString());
  }
  refill();
}

void CdlgDataplotLine::accept() {
  if (m_casesMode) {
    // A flag of 0 is a chosen case, so at least one is needed. Returning without QDialog::accept
    // keeps the dialog open for another try.
    if (std::find(LinePlotCaseFlags.begin(), LinePlotCaseFlags.end(), 0) == LinePlotCaseFlags.end()) {
      message_box(kSelectOneCase);
      return;
    }
    // No names are kept; the case mode of 1 and the flags stay in the globals for
    // take_line_plot_cases.
    m_chosen.clear();
    QDialog::accept();
    return;
  }
  // The names are read from the right-hand list itself, so they come in the order shown there.
  QStringList chosen;
  for (int i = 0; i < m_list6->count(); ++i) chosen << m_list6->item(i)->text();
  if (chosen.isEmpty()) {
    message_box(kSelectOneVariable);
    return;
  }
  // A quantile-quantile plot sets one variable against another, so it needs exactly two.
  if (m_kind == kKindQuantileQuantile && chosen.size() != 2) {
    message_box(kQuantileQuantileTwo);
    return;
  }
  m_chosen = chosen;
  // Variables: no case plot follows.
  LinePlotCaseFlags.clear();
  // The case mode is already 0 here, set by set_up_variables_mode.
  QDialog::accept();
}

// Clears both globals, or a later line plot could take over the cases of a cancelled dialog.
void CdlgDataplotLine::reject() {
  LinePlotCaseFlags.clear();
  LinePlotCaseMode = 0;
  QDialog::reject();
}
