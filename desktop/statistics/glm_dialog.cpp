// "General Linear Model": dependents, grouping variables (independents) and
// covariates chosen from the variable list; OK checks them, fills the
// analysis record, closes and runs the analysis, each outer iteration shown
// in the status bar under a progress box whose Cancel stops the run.
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <new>

#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/glm_model.h"
#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"

using dialog_controls::named;

namespace {

// The values are also positions in the array of lists in refill, so the order there must follow
// any change here.
enum Role : std::int32_t { kNone = 0, kDependent = 1, kIndependent = 2, kCovariate = 3 };

// Returns variable numbers counted from 1 in sheet order. The order of factors in the model
// therefore follows the sheet, not the order in which the user picked them.
std::vector<std::int32_t> numbers_of(const std::vector<std::int32_t>& roles, std::int32_t role) {
  std::vector<std::int32_t> numbers;
  for (std::size_t v = 0; v < roles.size(); ++v)
    if (roles[v] == role) numbers.push_back(static_cast<std::int32_t>(v + 1));
  return numbers;
}

// The variables of a list that shows role `role`, highlighted, 0-based.
std::vector<int> highlighted_of_role(const QListWidget* list, const std::vector<std::int32_t>& roles,
                                     std::int32_t role) {
  // The list widgets hold just names in sheet order. The flags tell which variables are listed, so
  // that a highlighted row can be traced back to its variable.
  std::vector<std::int32_t> listed(roles.size());
  for (std::size_t v = 0; v < roles.size(); ++v) listed[v] = roles[v] == role ? 1 : 0;
  return highlighted_variables(list, listed, 1);
}

}  // namespace

dlgGridStatAnovaGLM::dlgGridStatAnovaGLM(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_role(static_cast<std::size_t>(m_doc.GetVariableCount()), kNone) {
  setWindowTitle(QStringLiteral("General Linear Model"));
  setObjectName(QStringLiteral("6141"));
  // These texts serve twice, for the control itself and for the visible label beside it, so the
  // two cannot drift apart.
  const QString list_label = QStringLiteral("Variable List"),
                dependent_label = QStringLiteral("Dependent variable"),
                independent_label = QStringLiteral("Independent variable(s)"),
                covariate_label = QStringLiteral("Covariate(s)");
  m_list5 = dialog_controls::list(this, 5, list_label);
  m_edit10 = dialog_controls::edit(this, 10, dependent_label);
  // The field only displays the choice; the role table decides what is analysed, and typing here
  // would not reach it.
  m_edit10->setReadOnly(true);
  m_list11 = dialog_controls::list(this, 11, independent_label);
  m_list17 = dialog_controls::list(this, 17, covariate_label);
  auto* to_dependent = dialog_controls::button(this, 7, QStringLiteral(">"));
  auto* to_independent = dialog_controls::button(this, 12, QStringLiteral(">"));
  auto* from_independent = dialog_controls::button(this, 13, QStringLiteral("<"));
  auto* to_covariate = dialog_controls::button(this, 14, QStringLiteral(">"));
  auto* from_covariate = dialog_controls::button(this, 15, QStringLiteral("<"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  named(buttons->button(QDialogButtonBox::Ok), 1, QStringLiteral("OK"));
  named(buttons->button(QDialogButtonBox::Cancel), 2, QStringLiteral("Cancel"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(dialog_controls::label(this, 20, list_label), 0, 0);
  grid->addWidget(m_list5, 1, 0, 6, 1);
  grid->addWidget(dialog_controls::label(this, 21, dependent_label), 0, 2);
  grid->addWidget(to_dependent, 1, 1);
  grid->addWidget(m_edit10, 1, 2);
  grid->addWidget(dialog_controls::label(this, 22, independent_label), 2, 2);
  grid->addWidget(to_independent, 3, 1);
  grid->addWidget(from_independent, 4, 1);
  grid->addWidget(m_list11, 3, 2, 2, 1);
  grid->addWidget(dialog_controls::label(this, 23, covariate_label), 5, 2);
  grid->addWidget(to_covariate, 6, 1);
  grid->addWidget(from_covariate, 7, 1);
  grid->addWidget(m_list17, 6, 2, 2, 1);
  grid->addWidget(buttons, 8, 0, 1, 3);
  connect(to_dependent, &QPushButton::clicked, this, &dlgGridStatAnovaGLM::OnDependent);
  connect(to_independent, &QPushButton::clicked, this, &dlgGridStatAnovaGLM::OnIndependent);
  connect(from_independent, &QPushButton::clicked, this, &dlgGridStatAnovaGLM::OnIndependentBack);
  connect(to_covariate, &QPushButton::clicked, this, &dlgGridStatAnovaGLM::OnCovariate);
  connect(from_covariate, &QPushButton::clicked, this, &dlgGridStatAnovaGLM::OnCovariateBack);
  // OK goes to OnOK and not directly to accept, so the dialog stays open with its choices when a
  // check fails.
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatAnovaGLM::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes last, since it fills the three lists created above.
  refill();
}

// The shared state holds a plain pointer to the record owned here, which would dangle after
// destruction. It is cleared only if it still points to this record, so one set by another dialog
// survives.
dlgGridStatAnovaGLM::~dlgGridStatAnovaGLM() {
  if (m_record && statistics_state().glm_record == m_record.get()) statistics_state().glm_record = nullptr;
}

// The variable list shows the unassigned variables, each role's list its own.
void dlgGridStatAnovaGLM::refill() {
  // Indexed by role. The dependent role has no list, and its null entry makes the loop below skip
  // such variables.
  QListWidget* lists[] = {m_list5, nullptr, m_list11, m_list17};
  for (QListWidget* list : lists)
    if (list) list->clear();
  // Items are added in variable order, on which the mapping from rows back to variables in
  // highlighted_of_role depends.
  for (std::size_t v = 0; v < m_role.size(); ++v)
    if (QListWidget* list = lists[m_role[v]]) list->addItem(m_doc.GetVariableNameText(static_cast<int>(v)));
}

// The highlighted variables are collected before any role changes, because the row mapping is
// worked out from the roles. Refilling afterwards brings lists and roles back into step for the
// next click.
void dlgGridStatAnovaGLM::assign(QListWidget* from, std::int32_t from_role, std::int32_t to_role) {
  for (int v : highlighted_of_role(from, m_role, from_role)) m_role[static_cast<std::size_t>(v)] = to_role;
  refill();
}

void dlgGridStatAnovaGLM::OnDependent() {
  // Read before the old dependent is released, as the release changes which variables count as
  // listed. With nothing highlighted the present choice stays.
  const std::vector<int> chosen = highlighted_of_role(m_list5, m_role, kNone);
  if (chosen.empty()) return;
  // The variable shown so far returns to the variable list. A negative m_shown means that there is
  // none to release.
  if (m_shown >= 0) m_role[static_cast<std::size_t>(m_shown)] = kNone;
  for (int v : chosen) m_role[static_cast<std::size_t>(v)] = kDependent;
  m_shown = chosen.back();
  refill();
  m_edit10->setText(m_doc.GetVariableNameText(m_shown));
}

// A variable changes between independent and covariate by way of the variable list, as the four
// moves all start or end with no role. That keeps each variable in a single role.
void dlgGridStatAnovaGLM::OnIndependent() { assign(m_list5, kNone, kIndependent); }
void dlgGridStatAnovaGLM::OnIndependentBack() { assign(m_list11, kIndependent, kNone); }
void dlgGridStatAnovaGLM::OnCovariate() { assign(m_list5, kNone, kCovariate); }
void dlgGridStatAnovaGLM::OnCovariateBack() { assign(m_list17, kCovariate, kNone); }

// Builds and checks a local record first, so a failed check leaves m_record and the shared pointer
// as they were. After the last check the dialog closes and the analysis runs inside this call.
void dlgGridStatAnovaGLM::OnOK() {
  std::unique_ptr<GlmAnalysisRecord> record;
  try {
    record = std::make_unique<GlmAnalysisRecord>();
    record->dependent_numbers = numbers_of(m_role, kDependent);
    record->grouping_numbers = numbers_of(m_role, kIndependent);
    record->covariate_numbers = numbers_of(m_role, kCovariate);
  } catch (const std::bad_alloc&) {
    message_box(QStringLiteral(" Do not have enough memory space"));
    return;
  }
  if (record->dependent_numbers.empty()) {
    message_box(QStringLiteral(" You must select one dependent variable."));
    return;
  }
  if (record->grouping_numbers.empty()) {
    message_box(QStringLiteral(" You must select at least one independent variable."));
    return;
  }
  // The alphanumeric test of every role's list; a string variable stops OK.
  const auto numeric_only = [this](std::vector<std::int32_t>& numbers, const QString& label) {
    // Compares how many variables remain with how many were given; a single dropped one fails the
    // list. An empty list passes, which matters for the optional covariates.
    const int count = static_cast<int>(numbers.size());
    const int kept = count == 0 ? 0 : drop_alphanumeric_variables(m_doc, numbers.data(), count, 1, label);
    return kept == count;
  };
  bool all_numeric = numeric_only(record->dependent_numbers, QStringLiteral("Dependent"));
  // The call stands to the left of && so that it runs even after an earlier failure, and one press
  // of OK checks all three lists.
  all_numeric = numeric_only(record->grouping_numbers, QStringLiteral("Group")) && all_numeric;
  all_numeric = numeric_only(record->covariate_numbers, QStringLiteral("Fixed covariate")) && all_numeric;
  if (!all_numeric) return;
  // Factors whose first letters clash take the letters A to Z, "+", "-".
  std::vector<std::string> factor_names;
  // Same order as factor_names in the design code, grouping variables before covariates, so the
  // clash test sees the same names.
  for (std::int32_t v : record->grouping_numbers) factor_names.push_back(m_doc.GetVariableName(v - 1));
  for (std::int32_t v : record->covariate_numbers) factor_names.push_back(m_doc.GetVariableName(v - 1));
  // The limit matters only for a clash, because names with different first letters keep their own
  // and do not draw on the fixed set.
  if (factor_names.size() > static_cast<std::size_t>(kGlmMaxLetteredFactors) &&
      glm_letters_clash(factor_names)) {
    message_box(QStringLiteral(" You can select at most 28 independent variables and covariates."));
    return;
  }
  // With several dependents no single variable name describes the response, so a general one is
  // used.
  record->dependent_name = record->dependent_numbers.size() == 1
                               ? m_doc.GetVariableName(record->dependent_numbers[0] - 1)
                               : "DEPENDENT";
  // One dependent needs just a single variance. Several are treated as measurements on the same
  // case, sharing one variance and one covariance under compound symmetry.
  record->covariance_structure = record->dependent_numbers.size() == 1 ? kUnstructured : kCompoundSymmetry;
  record->pivot_tolerance = 0.000001;
  // Convergence needs both: the change of the log likelihood and the relative change of theta must
  // fall below their limits in the same iteration.
  record->covariance_criterion = record->loglik_criterion = 0.00001;
  record->ridge = 0.0;
  record->intercept = 1;
  record->maximum_iterations = 100;
  // Bounds how often one iteration may shorten a step that did not raise the log likelihood before
  // the run gives up.
  record->maximum_step_halvings = 20;
  record->print_options = -1;
  record->regression_confidence = record->covariance_confidence = 95.0f;
  m_record = std::move(record);
  // Set after the move, when m_record owns the record; the destructor clears this pointer again.
  statistics_state().glm_record = m_record.get();
  // Closes the dialog before the long computation. The object itself must live on until the run
  // returns, since the record and the sheet reference are its members.
  accept();
  // The iteration counter can reach maximum_iterations + 1, because the last permitted iteration
  // still advances it: with 100 iterations the range ends at 101. The parent is the dialog's own
  // parent, as the dialog is already closed.
  QProgressDialog progress(QStringLiteral("Estimating the general linear model..."), QStringLiteral("Cancel"),
                           0, m_record->maximum_iterations + 1, parentWidget());
  progress.setWindowTitle(QStringLiteral("General Linear Model"));
  progress.setWindowModality(Qt::WindowModal);
  // Shown from the start: its Cancel is read between iterations.
  progress.setMinimumDuration(0);
  progress.show();
  // Called after each outer iteration; returning false makes estimate_glm stop with -1.
  const GlmProgress shown = [&progress](const GlmAnalysisRecord& r) {
    if (CFrameServices* frame = frame_services())
      frame->show_status_text(QString::fromStdString(c_format(
          "General Linear Model: iteration %d, log likelihood %.6g", r.iteration, r.log_likelihood)));
    // For a modal progress dialog setValue also processes pending events, which is how a click on
    // Cancel is noticed during the computation. It therefore has to precede the test of
    // wasCanceled.
    progress.setValue(std::min(r.iteration, progress.maximum()));
    return !progress.wasCanceled();
  };
  run_glm_analysis(m_sheet, *m_record, shown);
  // Removes the last iteration's text, whether the run finished or was cancelled.
  if (CFrameServices* frame = frame_services()) frame->show_status_text(QString());
}
