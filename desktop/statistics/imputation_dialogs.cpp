// The imputation dialogs: OK checks the choices (the dialog stays open on a
// refusal), closes the dialog and only then runs the imputation, which
// changes the sheet's cells.
#include "statistics/imputation_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "services/number_checks.h"
#include "statistics/statistics.h"

namespace {

using namespace dialog_controls;

// A number field of the regression imputation: `not_number` when the text
// is not one, `below_one` under 1; else its value.
bool read_count_field(const QLineEdit* edit, int not_number, int below_one, double* value) {
  // Text that is not a number stops here with the `not_number` message, before `value` is compared
  // with anything. Fractions pass: 0.9 is refused as below one, but 2.7 is accepted, and the
  // caller has to cut it to a whole number itself.
  if (!is_number_text(edit->text()) || !read_number_field(edit->text(), value)) {
    message_box(not_number);
    return false;
  }
  if (*value < 1.0) {
    message_box(below_one);
    return false;
  }
  return true;
}

}  // namespace

bool imputation_refuses_selection(DataSheetAccess& sheet) {
  if (sheet.selected_rows().empty()) return false;
  message_box(str::kMissingDiagnosisSelectedRows);
  return true;
}

// The flags are sized through m_doc, so m_doc must stay declared before m_variableFlags in the
// class. The base makes the two lists but gives them no layout: a derived constructor places them
// and then calls refill(), without which both stay empty.
ImputationVariablesDialog::ImputationVariablesDialog(DataSheetAccess& sheet, const QString& title,
                                                     const QString& list_label, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_variableFlags(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(title);
  m_list5 = list(this, 5, list_label);
  m_list6 = list(this, 6, QStringLiteral("Variables to be imputed"));
}

void ImputationVariablesDialog::refill() {
  m_list5->clear();
  m_list6->clear();
  // A variable in state -1 matches neither test, so the grouping variable shows in neither list
  // and cannot be picked for imputation as well.
  for (std::size_t v = 0; v < m_variableFlags.size(); ++v) {
    if (m_variableFlags[v] == 1) m_list5->addItem(m_doc.GetVariableNameText(static_cast<int>(v)));
    if (m_variableFlags[v] == 0) m_list6->addItem(m_doc.GetVariableNameText(static_cast<int>(v)));
  }
}

// The highlighted variables are worked out once, before the loop changes a flag. The lists are
// rebuilt after the loop, so rows and flags agree again by the next click.
void ImputationVariablesDialog::OnAddVariable() {
  for (int v : highlighted_variables(m_list5, m_variableFlags, 1))
    m_variableFlags[static_cast<std::size_t>(v)] = 0;
  refill();
}

void ImputationVariablesDialog::OnRemoveVariable() {
  for (int v : highlighted_variables(m_list6, m_variableFlags, 0))
    m_variableFlags[static_cast<std::size_t>(v)] = 1;
  refill();
}

// Flags {1, 0, 0} give {2, 3}; if variable 3 holds strings, the call below returns 1 and the
// resize leaves {2}. This relies on the kept numbers standing at the front of the array. The
// result can be empty although list 6 is not, so callers test it again.
std::vector<std::int32_t> ImputationVariablesDialog::chosen_numeric() {
  std::vector<std::int32_t> chosen;
  for (std::size_t v = 0; v < m_variableFlags.size(); ++v)
    if (m_variableFlags[v] == 0) chosen.push_back(static_cast<std::int32_t>(v + 1));
  if (chosen.empty()) return chosen;
  const int count = drop_alphanumeric_variables(m_doc, chosen.data(), static_cast<int>(chosen.size()), 1,
                                                QStringLiteral("Selected"));
  // A negative count is taken as none; cast to size_t it would ask for an enormous vector.
  chosen.resize(static_cast<std::size_t>(std::max(count, 0)));
  return chosen;
}

dlgGridStatMissMean::dlgGridStatMissMean(DataSheetAccess& sheet, QWidget* parent)
    : ImputationVariablesDialog(sheet, QStringLiteral("Mean Imputations"), QStringLiteral("Variable List"),
                                parent) {
  auto* type = group(this, 8, QStringLiteral("Type of Imputation"));
  // Both radio buttons have the group box as parent, which makes Qt treat them as alternatives:
  // checking one unchecks the other.
  m_radio3 = named(new QRadioButton(QStringLiteral("Replace by variable mean"), type), 3,
                   QStringLiteral("Replace by variable mean"));
  m_radio4 = named(new QRadioButton(QStringLiteral("Replace by group mean"), type), 4,
                   QStringLiteral("Replace by group mean"));
  m_radio3->setChecked(true);
  auto* type_layout = new QVBoxLayout(type);
  type_layout->addWidget(m_radio3);
  type_layout->addWidget(m_radio4);
  m_edit12 = edit(this, 12, QStringLiteral("Grouping variable"));
  m_edit12->setReadOnly(true);
  auto* add = button(this, 7, QStringLiteral(">"));
  auto* remove = button(this, 9, QStringLiteral("<"));
  auto* set_group = button(this, 14, QStringLiteral(">"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, 22, QStringLiteral("Impute data by variable mean or group mean")), 0, 0, 1, 3);
  grid->addWidget(type, 1, 0, 1, 3);
  grid->addWidget(label(this, 23, QStringLiteral("Variable List")), 2, 0);
  grid->addWidget(m_list5, 3, 0, 4, 1);
  grid->addWidget(label(this, 24, QStringLiteral("Variables to be imputed")), 2, 2);
  grid->addWidget(add, 3, 1);
  grid->addWidget(remove, 4, 1);
  grid->addWidget(m_list6, 3, 2, 2, 1);
  grid->addWidget(label(this, 25, QStringLiteral("Grouping variable")), 5, 2);
  grid->addWidget(set_group, 6, 1);
  grid->addWidget(m_edit12, 6, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 7, 0, 1, 3);
  connect(add, &QPushButton::clicked, this, &dlgGridStatMissMean::OnAddVariable);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatMissMean::OnRemoveVariable);
  connect(set_group, &QPushButton::clicked, this, &dlgGridStatMissMean::OnSetGroupingVariable);
  // OK leads to OnOK, which calls accept() itself once its checks pass; a direct connection to
  // accept() would skip them.
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatMissMean::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// With several variables highlighted the first one is taken, and with none the current choice
// stays. The previous grouping variable goes back to state 1 before the new one gets -1, so at
// most one variable holds -1. Choosing a grouping variable also switches the dialog to group
// means.
void dlgGridStatMissMean::OnSetGroupingVariable() {
  const std::vector<int> chosen = highlighted_variables(m_list5, m_variableFlags, 1);
  if (chosen.empty()) return;
  if (m_groupingVariable >= 0) m_variableFlags[static_cast<std::size_t>(m_groupingVariable)] = 1;
  m_groupingVariable = chosen.front();
  m_variableFlags[static_cast<std::size_t>(m_groupingVariable)] = -1;
  refill();
  m_edit12->setText(m_doc.GetVariableNameText(m_groupingVariable));
  m_radio4->setChecked(true);
  m_radio3->setChecked(false);
}

void dlgGridStatMissMean::OnOK() {
  if (m_list6->count() == 0) {
    message_box(str::kImputationNoVariable);
    return;
  }
  const bool by_group = m_radio4->isChecked();
  if (by_group && m_groupingVariable < 0) {
    message_box(str::kImputationNoGroupingVariable);
    return;
  }
  const std::vector<std::int32_t> chosen = chosen_numeric();
  if (chosen.empty()) return;
  // The driver gets a 1-based variable number, with 0 for plain variable means. A grouping
  // variable chosen earlier is ignored when the user has gone back to "Replace by variable mean".
  const int g = by_group ? m_groupingVariable + 1 : 0;
  // Here the variable number itself is passed in place of an array and its length. A zero result
  // leaves the dialog open, so another grouping variable can be chosen.
  if (g > 0 && !drop_alphanumeric_variables(m_doc, nullptr, g, 0, QStringLiteral("Group"))) return;
  accept();
  DoMeanImputation(m_sheet, chosen, g);
}

dlgGridStatMissEM::dlgGridStatMissEM(DataSheetAccess& sheet, QWidget* parent)
    : ImputationVariablesDialog(sheet, QStringLiteral("EM Imputation"), QStringLiteral("Variables List"),
                                parent) {
  m_check4 = check(this, 4, QStringLiteral("Display covariance matrix in data editor?"));
  auto* add = button(this, 7, QStringLiteral(">"));
  auto* remove = button(this, 9, QStringLiteral("<"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(label(this, 10, QStringLiteral("Variables List")), 0, 0);
  grid->addWidget(label(this, 8, QStringLiteral("Variables to be imputed")), 0, 2);
  grid->addWidget(m_list5, 1, 0, 2, 1);
  grid->addWidget(add, 1, 1);
  grid->addWidget(remove, 2, 1);
  grid->addWidget(m_list6, 1, 2, 2, 1);
  grid->addWidget(m_check4, 3, 0, 1, 3);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, 4, 0, 1, 3);
  connect(add, &QPushButton::clicked, this, &dlgGridStatMissEM::OnAddVariable);
  connect(remove, &QPushButton::clicked, this, &dlgGridStatMissEM::OnRemoveVariable);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatMissEM::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

void dlgGridStatMissEM::OnOK() {
  if (m_list6->count() < 2) {
    message_box(str::kImputationTwoVariables);
    return;
  }
  const std::vector<std::int32_t> chosen = chosen_numeric();
  // The count is tested again because dropping string variables can shrink it: three listed
  // variables of which two hold strings leave one, which is refused like a list of one.
  if (chosen.size() < 2) {
    message_box(str::kImputationTwoVariables);
    return;
  }
  accept();
  // accept() closes the dialog but leaves its widgets in place, so the check box can still be read
  // here.
  DoEMImputation(m_sheet, chosen, m_check4->isChecked());
}

void dlgGridStatMissRegression::OnOK() {
  if (m_dependent < 0) {
    message_box(str::kRegressionImputationNoDependent);
    return;
  }
  if (m_independent.empty()) {
    message_box(str::kRegressionImputationNoPredictor);
    return;
  }
  double draws = 0.0, seed = 0.0;
  if (!read_count_field(m_edit101, str::kImputationCountNotNumber, str::kImputationCountBelowOne, &draws))
    return;
  // The number of imputations must lie from 1 to 1000, which also makes the later cast to a 32-bit
  // integer fit. The seed has no upper limit in this dialog.
  if (draws > 1000.0) {
    message_box(str::kImputationCountAboveLimit);
    return;
  }
  if (!read_count_field(m_edit103, str::kSeedNotNumber, str::kSeedBelowOne, &seed)) return;
  // The driver's vector is a leading 0, the predictors and the dependent variable last, 1-based.
  // Predictors {2, 4} with dependent 0 become {0, 3, 5, 1}.
  std::vector<std::int32_t> vector{0};
  for (int v : m_independent) vector.push_back(v + 1);
  vector.push_back(m_dependent + 1);
  const int k = static_cast<int>(m_independent.size());
  // The check gets a copy of the predictors, so whatever it does to its array, the vector for the
  // driver keeps its order and length.
  std::vector<std::int32_t> predictors(vector.begin() + 1, vector.end() - 1);
  // Unlike the mean and EM dialogs, which go on with the numeric variables left, a single string
  // predictor (a count under k) refuses the whole run. The dependent variable is tested first, and
  // the predictors are not looked at if it fails.
  if (!drop_alphanumeric_variables(m_doc, nullptr, m_dependent + 1, 0, QStringLiteral("Dependent")) ||
      drop_alphanumeric_variables(m_doc, predictors.data(), k, 1, QStringLiteral("Independent")) < k)
    return;
  RegressionOptions options;
  options.f_to_enter = options.f_to_remove = 0.0;
  // Both entries are cut to whole numbers: a seed of 7.9 becomes 7 and stays a double, while 2.7
  // imputations become 2.
  options.seed = std::floor(seed);
  options.impute = 1;
  options.method = 0;
  options.draws = static_cast<std::int32_t>(draws);
  options.save_estimates = 1;
  options.forward = 1;
  options.matrix_input = 0;
  accept();
  const RegressionResult result =
      do_regression(m_sheet, static_cast<int>(vector.size()), vector.data(), options);
  // The box tells of imputed cells: none after a driver that stopped first.
  if (write_report(m_doc, report_page_header() + "STANDARD MULTIPLE REGRESSION\r\n\r\n" + result.text) &&
      result.imputed)
    message_box(str::kRegressionImputationDone);
}
