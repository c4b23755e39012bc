// "Descriptive Statistics" and "Frequency Tables": the variables are moved
// between the two lists; OK keeps the numeric ones, closes the dialog and
// runs the analysis on the sheet of the command's window.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/statistics.h"

namespace {

// Lets the user pick variables for two analyses through one shared dialog class, whose subclasses
// supply the captions, the check box's first state and run(). The state vector m_state is the one
// record of the choice: 1 places a variable in the left list, 0 in the selections, and the lists
// are redrawn from it after each move. OnOK turns the zeros into variable numbers and passes them
// with the check box to run(). Where the preferences or their analysis part are absent, the
// settings pointer is null and the box starts unchecked.
const AnalysisPreferences* analysis_settings() {
  return thePreferences && thePreferences->analysis ? thePreferences->analysis.get() : nullptr;
}

using dialog_controls::named;

}  // namespace

// The state gets one entry per variable of the document at this moment, all 1, so the dialog opens
// with an empty selection. Subclasses set the check box afterwards, since it is created here.
TwoListAnalysisDialog::TwoListAnalysisDialog(DataSheetAccess& sheet, const QString& title, int add_id,
                                             int remove_id, const QString& option, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(title);
  m_list5 = named(new QListWidget(this), 5, QStringLiteral("Variables List"));
  m_list6 = named(new QListWidget(this), 6, QStringLiteral("Selections"));
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list6->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* add = named(new QPushButton(QStringLiteral(">"), this), add_id, QStringLiteral(">"));
  auto* remove = named(new QPushButton(QStringLiteral("<"), this), remove_id, QStringLiteral("<"));
  m_check4 = named(new QCheckBox(option, this), 4, option);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Variables List"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("Selections"), this), 0, 2);
  grid->addWidget(m_list5, 1, 0, 2, 1);
  grid->addWidget(add, 1, 1);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(m_list6, 1, 2, 2, 1);
  grid->addWidget(m_check4, 3, 0, 1, 3);
  grid->addWidget(buttons, 4, 0, 1, 3);
  connect(add, &QPushButton::clicked, this, &TwoListAnalysisDialog::OnAddVariable);
  connect(remove, &QPushButton::clicked, this, &TwoListAnalysisDialog::OnRemoveVariable);
  connect(buttons, &QDialogButtonBox::accepted, this, &TwoListAnalysisDialog::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// Rebuilds both lists from m_state; a change made to a list widget alone would be lost at the next
// refill.
void TwoListAnalysisDialog::refill() { fill_variable_lists(m_list5, m_list6, m_state.data(), m_doc, 1); }

void TwoListAnalysisDialog::OnAddVariable() {
  if (m_list5->count() == 0) return;
  // The last argument is the state of the entries this list shows: 1 here, 0 for the selections in
  // OnRemoveVariable.
  move_selected_variables(m_list5, static_cast<int>(m_state.size()), m_state.data(), 1);
  refill();
}

void TwoListAnalysisDialog::OnRemoveVariable() {
  if (m_list6->count() == 0) return;
  move_selected_variables(m_list6, static_cast<int>(m_state.size()), m_state.data(), 0);
  refill();
}

// Failing checks return before accept(), so the dialog stays open and the user can mend the
// choice.
void TwoListAnalysisDialog::OnOK() {
  std::vector<std::int32_t> selected;
  // Scanning the state gives the variables in sheet order, not in the order they were picked, and
  // numbers them from 1: states 1, 0, 0 yield 2 and 3.
  for (std::size_t v = 0; v < m_state.size(); ++v)
    if (m_state[v] == 0) selected.push_back(static_cast<std::int32_t>(v) + 1);
  if (selected.empty()) {
    message_box(QStringLiteral(" You must select at least one variable !"));
    return;
  }
  // Works on the array in place and returns how many numbers remain at its front, so the vector
  // has to be cut to that count before use.
  const int kept = drop_alphanumeric_variables(m_doc, selected.data(), static_cast<int>(selected.size()), 1,
                                               QStringLiteral("Selected"));
  if (kept == 0) return;
  selected.resize(static_cast<std::size_t>(kept));
  // The dialog closes first, so the analysis shows its messages without it. accept() hides the
  // object but does not destroy it at once, so the check box can still be read.
  accept();
  run(selected, m_check4->isChecked());
}

CdlgGridStatDescStatistics::CdlgGridStatDescStatistics(DataSheetAccess& sheet, QWidget* parent)
    : TwoListAnalysisDialog(sheet, QStringLiteral("Descriptive Statistics"), 99, 100,
                            QStringLiteral("Display resulting statistics in data editor?"), parent) {
  const AnalysisPreferences* prefs = analysis_settings();
  option()->setChecked(prefs && prefs->descSaveResults != 0);
}

// The parameter hides the inherited option() accessor inside this body; here it decides whether
// the result sheet is written.
void CdlgGridStatDescStatistics::run(const std::vector<std::int32_t>& variables, bool option) {
  DoDescriptiveStatistics(m_sheet, variables, option);
}

dlgGridStatFrequency::dlgGridStatFrequency(DataSheetAccess& sheet, QWidget* parent)
    : TwoListAnalysisDialog(sheet, QStringLiteral("Frequency Tables"), 7, 9,
                            QStringLiteral("Display Descriptive Statistics?"), parent) {
  const AnalysisPreferences* prefs = analysis_settings();
  option()->setChecked(prefs && prefs->frequencyDescriptives != 0);
}

// Here the check box value asks for descriptive statistics beside the frequency tables.
void dlgGridStatFrequency::run(const std::vector<std::int32_t>& variables, bool option) {
  FrequencyTables(m_sheet, variables, option);
}
