// "Covariance/Correlation Matrix" and its options dialog.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"

namespace {

// Lets the user pick variables and options and starts the correlation analysis with them. The two
// dialogs share the global StatisticsState: the options dialog stores its choices there on OK, and
// the main dialog reads them when its own OK is pressed. The variable choice lives in m_state, one
// entry per data-sheet variable, and both lists are rebuilt from it after each move. Preferences
// may be absent, so this helper returns null in that case and its callers fall back to their
// defaults.
const AnalysisPreferences* analysis_preferences() {
  return thePreferences && thePreferences->analysis ? thePreferences->analysis.get() : nullptr;
}

}  // namespace

dlgGridStatCorrelationsOption::dlgGridStatCorrelationsOption(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Covariance/Correlation Matrix Options"));
  auto* group = new QGroupBox(QStringLiteral("Data process Options"), this);
  m_radio1428 = new QRadioButton(QStringLiteral("Use complete case only"), group);
  m_radio1429 = new QRadioButton(QStringLiteral("Use all pairs"), group);
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(m_radio1428);
  group_layout->addWidget(m_radio1429);
  m_check1433 = new QCheckBox(QStringLiteral("Compute Cronbach's Alpha?"), this);
  m_check1434 = new QCheckBox(QStringLiteral("Put matrix in a new data editor?"), this);
  m_check1435 = new QCheckBox(QStringLiteral("Do not return to data sheet after computation."), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  // The order of this list is the order from top to bottom in the dialog.
  for (QWidget* w : std::initializer_list<QWidget*>{group, m_check1433, m_check1434, m_check1435, buttons})
    layout->addWidget(w);
  // OK goes to OnOK rather than straight to accept, so that the choices are stored before the
  // dialog closes; Cancel leaves the state as it was.
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatCorrelationsOption::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Every opening starts from the preferences.
  const AnalysisPreferences* prefs = analysis_preferences();
  (prefs && prefs->corrMissingType ? m_radio1429 : m_radio1428)->setChecked(true);
  // Without preferences the three boxes start unticked, and complete cases is the choice above.
  m_check1433->setChecked(prefs && prefs->corrCronbachAlpha);
  m_check1434->setChecked(prefs && prefs->corrMatrixToEditor);
  m_check1435->setChecked(prefs && prefs->corrStayInDialog);
}

// Copies the widgets into the shared state as 1 or 0. The main dialog does not look at these
// widgets, so a new option needs a field in the state as well.
void dlgGridStatCorrelationsOption::OnOK() {
  StatisticsState& state = statistics_state();
  state.correlation_complete_cases = m_radio1428->isChecked() ? 1 : 0;
  state.correlation_alpha = m_check1433->isChecked() ? 1 : 0;
  state.correlation_matrix_sheet = m_check1434->isChecked() ? 1 : 0;
  state.correlation_stay = m_check1435->isChecked() ? 1 : 0;
  accept();
}

// m_state starts at 1 for each variable, so the Selection List is empty at first. Its size comes
// from m_doc, which therefore has to be initialised before it.
dlgGridStatCorrelations::dlgGridStatCorrelations(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Covariance/Correlation Matrix"));
  auto* group = new QGroupBox(QStringLiteral("Output Matrix Type"), this);
  m_radio1431 = new QRadioButton(QStringLiteral("Covariance Matrix"), group);
  m_radio1432 = new QRadioButton(QStringLiteral("Correlation Matrix"), group);
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(m_radio1431);
  group_layout->addWidget(m_radio1432);
  m_list5 = new QListWidget(this);
  m_list6 = new QListWidget(this);
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list6->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* select = new QPushButton(QStringLiteral(">"), this);
  auto* select_all = new QPushButton(QStringLiteral(">>"), this);
  auto* remove = new QPushButton(QStringLiteral("<"), this);
  auto* remove_all = new QPushButton(QStringLiteral("<<"), this);
  auto* options = new QPushButton(QStringLiteral("Options"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("Selection List"), this), 1, 2);
  grid->addWidget(m_list5, 2, 0, 4, 1);
  grid->addWidget(select, 2, 1);
  grid->addWidget(select_all, 3, 1);
  grid->addWidget(remove, 4, 1);
  grid->addWidget(remove_all, 5, 1);
  grid->addWidget(m_list6, 2, 2, 4, 1);
  grid->addWidget(options, 6, 0);
  grid->addWidget(buttons, 6, 1, 1, 2);
  connect(select, &QPushButton::clicked, this, &dlgGridStatCorrelations::OnSelect);
  connect(select_all, &QPushButton::clicked, this, &dlgGridStatCorrelations::OnSelectAll);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatCorrelations::OnRemove);
  connect(remove_all, &QPushButton::clicked, this, &dlgGridStatCorrelations::OnRemoveAll);
  connect(options, &QPushButton::clicked, this, &dlgGridStatCorrelations::OnOptions);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatCorrelations::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A nonzero corrOutcomeType selects the correlation matrix; zero or missing preferences select
  // the covariance matrix.
  const AnalysisPreferences* prefs = analysis_preferences();
  (prefs && prefs->corrOutcomeType ? m_radio1432 : m_radio1431)->setChecked(true);
  StatisticsState& state = statistics_state();
  // The defaults are written once per state and then left alone, so options confirmed earlier
  // survive a reopening of this dialog. They also give OnOK defined values when the options dialog
  // was never opened.
  if (!state.correlation_options_set) {
    state.correlation_options_set = true;
    state.correlation_complete_cases = 1;
    state.correlation_alpha = 0;
    state.correlation_matrix_sheet = 0;
    state.correlation_stay = 0;
  }
  // Needs both lists and m_state in place, so it comes last.
  refill();
}

// The Variable List shows state 1, the Selection List state 0, both in
// data-sheet order.
void dlgGridStatCorrelations::refill() { fill_variable_lists(m_list5, m_list6, m_state.data(), m_doc, 1); }

// The last argument is the state shown by the list being read, 1 here and 0 in OnRemove; it has to
// agree with the states refill uses.
void dlgGridStatCorrelations::OnSelect() {
  move_selected_variables(m_list5, static_cast<int>(m_state.size()), m_state.data(), 1);
  refill();
}

// Works on the states directly, so it does not depend on what is highlighted. State 0 puts a
// variable in the Selection List.
void dlgGridStatCorrelations::OnSelectAll() {
  std::fill(m_state.begin(), m_state.end(), 0);
  refill();
}

void dlgGridStatCorrelations::OnRemove() {
  move_selected_variables(m_list6, static_cast<int>(m_state.size()), m_state.data(), 0);
  refill();
}

void dlgGridStatCorrelations::OnRemoveAll() {
  std::fill(m_state.begin(), m_state.end(), 1);
  refill();
}

// The result of the modal run is not needed: the options dialog writes the shared state itself on
// OK and nothing on Cancel.
void dlgGridStatCorrelations::OnOptions() {
  dlgGridStatCorrelationsOption options(this);
  run_modal(options);
}

// The analysis takes variable numbers counted from 1, while m_state is indexed from 0: states 1,
// 0, 0 give variables 2 and 3. Walking m_state keeps them in data-sheet order, whatever order they
// were selected in.
void dlgGridStatCorrelations::OnOK() {
  std::vector<std::int32_t> selected;
  for (std::size_t v = 0; v < m_state.size(); ++v)
    if (m_state[v] == 0) selected.push_back(static_cast<std::int32_t>(v) + 1);
  if (selected.empty()) {
    message_box(QStringLiteral(" At least one variable must be selected !"));
    return;
  }
  // Filters the array in place and returns how many numbers are left at its front, hence the
  // resize below. If none is left the dialog stays open for another choice.
  const int kept = drop_alphanumeric_variables(m_doc, selected.data(), static_cast<int>(selected.size()), 1,
                                               QStringLiteral("Selected"));
  if (kept == 0) return;
  selected.resize(static_cast<std::size_t>(kept));
  const StatisticsState& state = statistics_state();
  // The dialog closes before the analysis runs, unless the user asked to stay. accept() does not
  // end this function, and the members and radio buttons are still read after it.
  if (!state.correlation_stay) accept();
  CorrelationOptions options;
  // The matrix type comes from this dialog's own radio button, the remaining options from the
  // shared state.
  options.covariance_output = m_radio1431->isChecked() ? 1 : 0;
  options.complete_cases = state.correlation_complete_cases;
  options.compute_alpha = state.correlation_alpha;
  run_correlation_analysis(m_sheet, selected, options, state.correlation_matrix_sheet != 0);
}
