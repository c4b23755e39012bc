// "Factor Analysis", its options and the Selection Box (factor_dialogs.h).
#include "statistics/factor_dialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/data_sheet_records.h"
#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "statistics/factor_analysis.h"
#include "statistics/statistics.h"

namespace {

namespace dc = dialog_controls;

// Null when the preferences or their analysis part are absent, so callers test the result on each
// use. Both dialogs then fall back to fixed choices: no sorting, PCA, both boxes unticked,
// complete cases and the rotation at index 0.
const AnalysisPreferences* analysis_settings() {
  return thePreferences && thePreferences->analysis ? thePreferences->analysis.get() : nullptr;
}

const char kTwoVariables[] = " Factor analysis requires at least 2 variables !";

// The buttons get the object names "1" and "2", in line with the numeric ids of the other
// controls. Only Cancel is wired here. Each dialog connects OK to its own OnOK, since two of them
// can refuse and stay open, which a direct connection to accept would not allow.
QDialogButtonBox* ok_cancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

// ---- Factor Analysis Options (6153) -------------------------------------------

dlgGridStatFactorAnalysisOptions::dlgGridStatFactorAnalysisOptions(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Factor Analysis Options"));
  auto* extraction = dc::group(this, 6, QStringLiteral("Extraction Methods"));
  m_radio7 = dc::radio(extraction, 7, QStringLiteral("Principal Components Analysis (PCA)"));
  m_radio8 = dc::radio(extraction, 8, QStringLiteral("Adjusted Principal Components Analysis (EPIC)"));
  // Adding the radios to the group's own layout makes them its children. Qt makes radio buttons
  // with the same parent exclusive, so choosing an extraction method leaves the sort buttons
  // alone.
  auto* extraction_layout = new QVBoxLayout(extraction);
  extraction_layout->addWidget(m_radio7);
  extraction_layout->addWidget(m_radio8);
  m_check9 = dc::check(this, 9, QStringLiteral("Compute factor scores ?"));
  m_check10 = dc::check(this, 10, QStringLiteral("Put factor loading matrix in a data editor"));
  auto* sorting = dc::group(this, 1168, QStringLiteral("Sort options for factor loading"));
  const char* sort_labels[] = {"No sorting ", "Sort on factors", "Sort on commuality"};
  auto* sort_layout = new QVBoxLayout(sorting);
  for (int k = 0; k < 3; ++k) {
    m_sort[k] = dc::radio(sorting, 1169 + k, QString::fromLatin1(sort_labels[k]));
    sort_layout->addWidget(m_sort[k]);
    // clicked is emitted for the user's clicks but not by setChecked, so filling in the buttons
    // below does not run OnSort or write to the settings.
    connect(m_sort[k], &QRadioButton::clicked, this, [this, k] { OnSort(k); });
  }
  connect(m_radio7, &QRadioButton::clicked, this, [this] {
    m_radio7->setChecked(true);
    m_radio8->setChecked(false);
  });
  connect(m_radio8, &QRadioButton::clicked, this, [this] {
    m_radio8->setChecked(true);
    m_radio7->setChecked(false);
  });
  auto* buttons = ok_cancel(this);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatFactorAnalysisOptions::OnOK);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{extraction, m_check9, m_check10, sorting, buttons})
    layout->addWidget(w);
  // Every opening starts from the preferences.
  const AnalysisPreferences* prefs = analysis_settings();
  // The preference value is the button index: 1 checks "Sort on factors". A value outside 0 to 2
  // leaves all three buttons off.
  const int order = prefs ? prefs->factorSortOption : 0;
  for (int k = 0; k < 3; ++k) m_sort[k]->setChecked(k == order);
  m_check9->setChecked(prefs && prefs->factorSaveScores != 0);
  m_check10->setChecked(prefs && prefs->factorLoadingsToEditor != 0);
  const bool adjusted = prefs && prefs->factorInitialValue != 0;
  m_radio8->setChecked(adjusted);
  m_radio7->setChecked(!adjusted);
}

// The order is stored at the click, so cancelling the options afterwards does not take it back,
// unlike the choices that OnOK stores.
void dlgGridStatFactorAnalysisOptions::OnSort(int order) {
  for (int k = 0; k < 3; ++k) m_sort[k]->setChecked(k == order);
  factor_analysis_settings().sortOrder = order;
}

// Copies the three remaining choices into the shared settings as 0 or 1. The sort order is not
// among them because OnSort writes it. After Cancel these three fields keep their former values.
void dlgGridStatFactorAnalysisOptions::OnOK() {
  FactorAnalysisSettings& s = factor_analysis_settings();
  s.adjusted = m_radio8->isChecked() ? 1 : 0;
  s.computeScores = m_check9->isChecked() ? 1 : 0;
  s.loadingSheet = m_check10->isChecked() ? 1 : 0;
  accept();
}

// ---- Factor Analysis (6142) ----------------------------------------------------

dlgGridStatFactorAnalysis::dlgGridStatFactorAnalysis(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  // m_state already holds one entry per variable: 1 places it in the left list, 0 in the
  // selections. It starts with all entries at 1. Its size comes from m_doc, so m_doc must stay
  // declared before m_state in the class, as members are initialised in that order.
  setWindowTitle(QStringLiteral("Factor Analysis"));
  m_list5 = dc::list(this, 5, QStringLiteral("Variable List"));
  m_list6 = dc::list(this, 6, QStringLiteral("Variable Selections"));
  auto* select = dc::button(this, 7, QStringLiteral(">"));
  auto* remove = dc::button(this, 9, QStringLiteral("<"));
  auto* select_all = dc::button(this, 8, QStringLiteral(">>"));
  auto* remove_all = dc::button(this, 10, QStringLiteral("<<"));
  auto* group = dc::group(this, 17, QStringLiteral("Data Process Options"));
  m_radio34 = dc::radio(group, 34, QStringLiteral("Select complete cases from data file"));
  m_radio35 = dc::radio(group, 35, QStringLiteral("Select complete pairs from data file"));
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(m_radio34);
  group_layout->addWidget(m_radio35);
  m_combo12 = dc::combo(this, 12, QStringLiteral("Rotation Method"));
  // The item's position is the rotation value itself: OnOK stores the current index, so 2 means
  // Varimax. Reordering or inserting items would change the meaning of stored preferences and
  // settings.
  for (const char* item : {"None ", "Othosim", "Varimax", "Oblimin"})
    m_combo12->addItem(QString::fromLatin1(item));
  auto* options = dc::button(this, 3, QStringLiteral("Options"));
  auto* buttons = ok_cancel(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(dc::label(this, 27, QStringLiteral("Variable List")), 0, 0);
  grid->addWidget(dc::label(this, 26, QStringLiteral("Variable Selections")), 0, 2);
  grid->addWidget(m_list5, 1, 0, 4, 1);
  grid->addWidget(select, 1, 1);
  grid->addWidget(select_all, 2, 1);
  grid->addWidget(remove, 3, 1);
  grid->addWidget(remove_all, 4, 1);
  grid->addWidget(m_list6, 1, 2, 4, 1);
  grid->addWidget(group, 5, 0, 1, 3);
  grid->addWidget(dc::label(this, 15, QStringLiteral("Rotation Method")), 6, 0);
  grid->addWidget(m_combo12, 6, 1, 1, 2);
  grid->addWidget(options, 7, 0);
  grid->addWidget(buttons, 7, 1, 1, 2);
  connect(select, &QPushButton::clicked, this, &dlgGridStatFactorAnalysis::OnSelect);
  connect(select_all, &QPushButton::clicked, this, &dlgGridStatFactorAnalysis::OnSelectAll);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatFactorAnalysis::OnRemove);
  connect(remove_all, &QPushButton::clicked, this, &dlgGridStatFactorAnalysis::OnRemoveAll);
  connect(m_radio34, &QRadioButton::clicked, this, [this] { OnCompleteCases(false); });
  connect(m_radio35, &QRadioButton::clicked, this, [this] { OnCompleteCases(true); });
  connect(options, &QPushButton::clicked, this, &dlgGridStatFactorAnalysis::OnOptions);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatFactorAnalysis::OnOK);

  // The choices of a new analysis; the sort order stays as last clicked.
  FactorAnalysisSettings& s = factor_analysis_settings();
  // These assignments must come before the Options dialog can open, as it writes to the same
  // settings. When Options is not confirmed, the run uses the adjusted method, without scores or a
  // loading sheet.
  s.computeScores = 0;
  s.loadingSheet = 0;
  // Cleared as soon as the dialog opens, even if it is then cancelled; a completed first phase
  // sets it again.
  ScreePlotMode = 0;
  s.rotation = 2;
  s.adjusted = 1;
  s.completePairs = 0;
  s.eigenvalueThreshold = 1.0;
  s.matrixInput = m_doc.header().kind == kSheetKindMatrix ? 1 : 0;
  const AnalysisPreferences* prefs = analysis_settings();
  // The missing-data preference only reaches the radio buttons here; OnOK reads them back into
  // completePairs.
  OnCompleteCases(prefs && prefs->factorMissingType != 0);
  const int rotation = prefs ? prefs->factorRotation : 0;
  // An index outside the four items, such as 5, falls back to 0, so the combo box always has a
  // current item for OnOK to store.
  m_combo12->setCurrentIndex(rotation >= 0 && rotation <= 3 ? rotation : 0);
  refill();
}

// Rebuilds both lists from m_state. The button handlers therefore change the state first and
// refill afterwards; a change made to the list widgets alone would be lost at the next refill.
void dlgGridStatFactorAnalysis::refill() { fill_variable_lists(m_list5, m_list6, m_state.data(), m_doc, 1); }

void dlgGridStatFactorAnalysis::OnSelect() {
  if (m_list5->count() == 0) return;
  // The last argument matches the state of the source list's variables: 1 here for the left list,
  // 0 in OnRemove for the selections.
  move_selected_variables(m_list5, static_cast<int>(m_state.size()), m_state.data(), 1);
  refill();
}

void dlgGridStatFactorAnalysis::OnSelectAll() {
  std::fill(m_state.begin(), m_state.end(), 0);
  refill();
}

void dlgGridStatFactorAnalysis::OnRemove() {
  if (m_list6->count() == 0) return;
  move_selected_variables(m_list6, static_cast<int>(m_state.size()), m_state.data(), 0);
  refill();
}

void dlgGridStatFactorAnalysis::OnRemoveAll() {
  std::fill(m_state.begin(), m_state.end(), 1);
  refill();
}

// Serves both the clicks and the constructor. It changes only the buttons, so cancelling the
// dialog leaves completePairs as the constructor set it.
void dlgGridStatFactorAnalysis::OnCompleteCases(bool pairs) {
  m_radio34->setChecked(!pairs);
  m_radio35->setChecked(pairs);
}

// Options writes straight into the shared settings, before this dialog's own OK. Cancelling this
// dialog does not undo that, but the next opening resets all of them except the sort order.
void dlgGridStatFactorAnalysis::OnOptions() {
  dlgGridStatFactorAnalysisOptions options(this);
  run_modal(options);
}

// Checks the selection twice, before and after alphanumeric variables are dropped, because the
// drop can leave fewer than two. A refusal returns without accept, so the dialog stays open with
// its lists unchanged.
void dlgGridStatFactorAnalysis::OnOK() {
  if (m_list6->count() < 2) {
    message_box(QString::fromLatin1(kTwoVariables));
    return;
  }
  FactorAnalysisSettings& s = factor_analysis_settings();
  s.completePairs = m_radio35->isChecked() ? 1 : 0;
  s.rotation = m_combo12->currentIndex();
  std::vector<std::int32_t> selected;
  // The positions are 0-based, the selection 1-based: states {1, 0, 0} give {2, 3}.
  for (std::size_t v = 0; v < m_state.size(); ++v)
    if (m_state[v] == 0) selected.push_back(static_cast<std::int32_t>(v) + 1);
  const int kept = drop_alphanumeric_variables(m_doc, selected.data(), static_cast<int>(selected.size()), 1,
                                               QStringLiteral("Selected"));
  if (kept < 2) {
    // One remaining variable brings the message; with none left, nothing more is shown here.
    if (kept > 0) message_box(QString::fromLatin1(kTwoVariables));
    return;
  }
  selected.resize(static_cast<std::size_t>(kept));
  // This is only a notice: the analysis goes on and computeScores keeps its value.
  if (s.computeScores && s.matrixInput)
    message_box(QStringLiteral("When correlations are input, factor scores are not calculated."));
  // Stored only after both checks, so a refused OK leaves the previous selection in place.
  s.selection = selected;
  // accept hides the dialog before the computation starts. The object itself lives on until the
  // modal call returns, so m_sheet can still be used on the next line.
  accept();
  if (run_factor_first_phase(m_sheet)) request_scree_plot(m_sheet);
}

// ---- Factor Analysis Selection Box (6154) ---------------------------------------

dlgGridStatFactorAnalysisSelect::dlgGridStatFactorAnalysisSelect(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Factor Analysis Selection Box"));
  auto* layout = new QVBoxLayout(this);
  for (const char* line :
       {"Select the number of factors to be included.", "The corresponding eigenvalues are the one selected,",
        "and all larger eigenvalues.  Press CANCEL to display, or", "press OK to do Factor Analysis.",
        "Number of Factors    Eigenvalue"})
    layout->addWidget(new QLabel(QString::fromLatin1(line), this));
  m_list12 = dc::named(new QListWidget(this), 12, QStringLiteral("Number of Factors    Eigenvalue"));
  m_list12->setSelectionMode(QAbstractItemView::SingleSelection);
  layout->addWidget(m_list12);
  auto* buttons = ok_cancel(this);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatFactorAnalysisSelect::OnOK);
  layout->addWidget(buttons);
  // Lines are added in the order given, so the list row is the 0-based line number that
  // accept_factor_selection expects: the third line is passed as 2.
  for (const std::string& line : factor_selection_lines()) m_list12->addItem(QString::fromLatin1(line));
  // With no lines there is no current row; OnOK then does nothing and the box can only be
  // cancelled.
  if (m_list12->count() > 0) m_list12->setCurrentRow(factor_default_choice());
}

void dlgGridStatFactorAnalysisSelect::OnOK() {
  // Qt reports row -1 when there is no current line.
  if (m_list12->currentRow() < 0) return;
  // The choice must be in the settings before the box closes, because the caller starts the second
  // phase once it sees Accepted.
  accept_factor_selection(m_list12->currentRow());
  accept();
}

// ---- Factor Analysis > Specifications (32920) ------------------------------------

bool factor_specifications_enabled() { return factor_second_phase_available(); }

// Runs the second phase in order: check that a first phase is waiting, find its document, ask for
// the number of factors, then compute. The document is tested separately because it may have been
// closed since the first phase finished.
void run_factor_analysis_specifications(QWidget* parent) {
  if (!factor_second_phase_available()) return;
  CZAVGridDoc* doc = factor_analysis_document();
  if (!doc) {
    message_box(QStringLiteral(" The data sheet of this factor analysis is closed !"));
    return;
  }
  dlgGridStatFactorAnalysisSelect box(parent);
  // Cancel ends here, before any factor choice is stored.
  if (run_modal(box) != QDialog::Accepted) return;
  // The first phase's sheet: through its window when it has one.
  if (auto* view = dynamic_cast<DataSheetAccess*>(doc->first_view())) {
    // A document without a view also takes the other branch, since dynamic_cast of a null pointer
    // gives null.
    run_factor_second_phase(*view);
  } else {
    DocumentSheetAccess access(*doc);
    run_factor_second_phase(access);
  }
}
