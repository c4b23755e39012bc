// The multiple regression dialogs: a dependent variable and the
// independents chosen from the Variable List; OK checks them (and the
// stepwise F levels), closes the dialog and writes the report of the
// regression driver. They run on raw data and on matrix sheets alike.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/data_sheet_records.h"
#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/statistics.h"

namespace {

// One dialog class serves four modes, and the mode number picks the window title and the controls
// that get built. The state is the list of variables still available, the independents and the
// single dependent, held as zero-based indices, and each variable sits in exactly one of the three
// places. The move buttons change these and then refill both list widgets, so that widget rows and
// indices agree when highlighted rows are next read. OnOK turns the choice into the one-based slot
// vector for the regression driver and leaves the dialog open whenever a check fails.
constexpr const char* kTitles[] = {"Standard Multiple Regression", "Stepwise Multiple Regression",
                                   "Hierachical Multiple Regression", "Regression Imputation"};
constexpr const char* kReportTitles[] = {"STANDARD MULTIPLE REGRESSION\r\n\r\n",
                                         "STEPWISE MULTIPLE REGRESSION\r\n\r\n",
                                         "HIERARCHICAL MULTIPLE REGRESSION\r\n\r\n"};

using dialog_controls::named;

// The entries of `from` (a list showing `from` in order) that are
// highlighted, in list order; they leave `from`.
std::vector<int> take_highlighted(const QListWidget* list, std::vector<int>& from) {
  std::vector<int> taken, kept;
  for (std::size_t row = 0; row < from.size(); ++row) {
    // Row number and position in `from` must agree, so the widget may not be reordered between
    // refills. A row without an item counts as not highlighted and stays.
    const QListWidgetItem* item = list->item(static_cast<int>(row));
    (item && item->isSelected() ? taken : kept).push_back(from[row]);
  }
  // The widget still shows the old rows at this point, so a caller that passes one of the dialog's
  // own vectors has to call refill() before highlighted rows are read again.
  from = kept;
  return taken;
}

}  // namespace

// The mode is 0 for standard, 1 for stepwise, 2 for hierarchical and 3 for imputation; it indexes
// kTitles and so must lie in that range.
RegressionDialog::RegressionDialog(DataSheetAccess& sheet, int mode, QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_doc(sheet.sheet_document()), m_mode(mode) {
  setWindowTitle(QString::fromLatin1(kTitles[mode]));
  for (int v = 0; v < m_doc.GetVariableCount(); ++v) m_available.push_back(v);
  const bool impute = mode == 3;
  if (!impute) {
    // Imputation has no such box, which is why later uses of m_check15 test the pointer first.
    m_check15 = named(
        new QCheckBox(QStringLiteral("Add regression estimates and residuals to data sheet?"), this), 15);
    // Estimates go into the cases of raw data only.
    m_check15->setEnabled(m_doc.header().kind == kSheetKindRaw);
  }
  const QString dependent_label =
      impute ? QStringLiteral("Variable to be imputed") : QStringLiteral("Dependent Variable");
  const QString independent_label =
      impute ? QStringLiteral("Predictor variables") : QStringLiteral("Independent Variable(s)");
  m_list5 = named(new QListWidget(this), 5);
  m_list11 = named(new QListWidget(this), 11);
  m_list5->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list11->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list5->setAccessibleName(QStringLiteral("Variable List"));
  m_list11->setAccessibleName(independent_label);
  m_edit10 = named(new QLineEdit(this), 10);
  // Typing is blocked because the field only mirrors m_dependent; a typed name would not change
  // the choice.
  m_edit10->setReadOnly(true);
  m_edit10->setAccessibleName(dependent_label);
  auto* set_dependent = named(new QPushButton(QStringLiteral(">"), this), 7);
  auto* add = named(new QPushButton(QStringLiteral(">"), this), 12);
  auto* remove = named(new QPushButton(QStringLiteral("<"), this), 13);
  auto* grid = new QGridLayout(this);
  if (m_check15) grid->addWidget(m_check15, 0, 0, 1, 3);
  grid->addWidget(named(new QLabel(QStringLiteral("Variable List"), this), 4), 1, 0);
  grid->addWidget(m_list5, 2, 0, 5, 1);
  grid->addWidget(named(new QLabel(dependent_label, this), 6), 2, 2);
  grid->addWidget(set_dependent, 3, 1);
  grid->addWidget(m_edit10, 3, 2);
  grid->addWidget(named(new QLabel(independent_label, this), 9), 4, 2);
  grid->addWidget(add, 5, 1);
  grid->addWidget(remove, 6, 1);
  grid->addWidget(m_list11, 5, 2, 2, 1);
  // The lists end in grid row 6 (the left one starts at 2 and spans 5), so 7 is the first free
  // row. An option group takes it and pushes the buttons one row down.
  int row = 7;
  if (mode == 1) {
    auto* group = named(new QGroupBox(QStringLiteral("Stepping Options"), this), 35);
    // Both radio buttons share the group box as parent, which is what makes Qt treat them as
    // mutually exclusive.
    m_radio21 = named(new QRadioButton(QStringLiteral("Forward Stepping"), group), 21);
    m_radio22 = named(new QRadioButton(QStringLiteral("Backward Stepping"), group), 22);
    m_edit18 = named(new QLineEdit(QStringLiteral("3.84"), group), 18);
    m_edit19 = named(new QLineEdit(QStringLiteral("2.71"), group), 19);
    m_edit18->setAccessibleName(QStringLiteral("F to enter"));
    m_edit19->setAccessibleName(QStringLiteral("F to drop"));
    m_radio21->setChecked(true);
    auto* options = new QGridLayout(group);
    options->addWidget(m_radio21, 0, 0);
    options->addWidget(m_radio22, 1, 0);
    options->addWidget(named(new QLabel(QStringLiteral("F to enter"), group), 33), 0, 1);
    options->addWidget(m_edit18, 0, 2);
    options->addWidget(named(new QLabel(QStringLiteral("F to drop"), group), 34), 1, 1);
    options->addWidget(m_edit19, 1, 2);
    grid->addWidget(group, row++, 0, 1, 3);
  }
  if (impute) {
    auto* group = named(new QGroupBox(QStringLiteral("Residual Imputation Options"), this), 99);
    m_edit101 = named(new QLineEdit(QStringLiteral("1"), group), 101);
    m_edit103 = named(new QLineEdit(QStringLiteral("12345"), group), 103);
    m_edit101->setAccessibleName(QStringLiteral("Number of imputations"));
    m_edit103->setAccessibleName(QStringLiteral("Seed"));
    auto* options = new QGridLayout(group);
    options->addWidget(named(new QLabel(QStringLiteral("Number of imputations"), group), 100), 0, 0);
    options->addWidget(m_edit101, 0, 1);
    options->addWidget(named(new QLabel(QStringLiteral("Seed"), group), 102), 1, 0);
    options->addWidget(m_edit103, 1, 1);
    grid->addWidget(group, row++, 0, 1, 3);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, row, 0, 1, 3);
  connect(set_dependent, &QPushButton::clicked, this, &RegressionDialog::OnSetDependent);
  connect(add, &QPushButton::clicked, this, &RegressionDialog::OnAddVariable);
  connect(remove, &QPushButton::clicked, this, &RegressionDialog::OnRemoveVariable);
  // OK goes to OnOK rather than straight to accept(), so a failed check can keep the dialog open
  // with its entries.
  connect(buttons, &QDialogButtonBox::accepted, this, &RegressionDialog::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  refill();
}

// Rebuilds both widgets from the vectors, entry i becoming row i, which take_highlighted relies
// on. Clearing the widgets also drops the highlighting.
void RegressionDialog::refill() {
  m_list5->clear();
  m_list11->clear();
  for (int v : m_available) m_list5->addItem(m_doc.GetVariableNameText(v));
  for (int v : m_independent) m_list11->addItem(m_doc.GetVariableNameText(v));
}

// The first highlighted variable becomes the dependent; the earlier one
// returns to the list in data-sheet order.
void RegressionDialog::OnSetDependent() {
  // A copy is used because take_highlighted removes every highlighted entry, while only the first
  // may leave. With variables 1 and 3 highlighted, 1 becomes the dependent and 3 stays available.
  std::vector<int> rest = m_available;
  const std::vector<int> taken = take_highlighted(m_list5, rest);
  if (taken.empty()) return;
  m_available.erase(std::find(m_available.begin(), m_available.end(), taken.front()));
  // A negative m_dependent means none is chosen yet. With {0, 2, 3} available and 1 as dependent,
  // choosing 2 leaves {0, 3}, and the returning 1 is sorted in to give {0, 1, 3}.
  if (m_dependent >= 0) {
    m_available.push_back(m_dependent);
    std::sort(m_available.begin(), m_available.end());
  }
  m_dependent = taken.front();
  m_edit10->setText(m_doc.GetVariableNameText(m_dependent));
  refill();
}

// Added variables go last (hierarchical) or into data-sheet order.
void RegressionDialog::OnAddVariable() {
  for (int v : take_highlighted(m_list5, m_available)) m_independent.push_back(v);
  // In hierarchical mode the order of adding is kept and reaches the driver through the slot
  // vector: adding 4 and then 1 stays {4, 1}, where the other modes make it {1, 4}.
  if (m_mode != 2) std::sort(m_independent.begin(), m_independent.end());
  refill();
}

void RegressionDialog::OnRemoveVariable() {
  for (int v : take_highlighted(m_list11, m_independent)) m_available.push_back(v);
  std::sort(m_available.begin(), m_available.end());
  refill();
}

// Each check that fails returns before accept(), so the user can correct the choice and press OK
// again.
void RegressionDialog::OnOK() {
  if (m_dependent < 0) {
    message_box(QStringLiteral(" A dependent variable must be selected."));
    return;
  }
  if (m_independent.empty()) {
    message_box(QStringLiteral(" At least one independent variable must be selected."));
    return;
  }
  // Slot 0 is reserved for the intercept, then come the independents and last the dependent, as
  // one-based numbers. Independents {0, 2} with dependent 4 give {0, 1, 3, 5}.
  std::vector<std::int32_t> vector{0};
  for (int v : m_independent) vector.push_back(v + 1);
  vector.push_back(m_dependent + 1);
  const int k = static_cast<int>(m_independent.size());
  // The type check takes a writable array, so it gets a copy and the slot vector for the driver
  // keeps its contents.
  std::vector<std::int32_t> independents(vector.begin() + 1, vector.end() - 1);
  const bool dependent_ok =
      drop_alphanumeric_variables(m_doc, nullptr, m_dependent + 1, 0, QStringLiteral("Dependent"));
  // A count below k means that at least one independent was dropped; the run is then given up
  // rather than continued with fewer variables.
  if (!dependent_ok ||
      drop_alphanumeric_variables(m_doc, independents.data(), k, 1, QStringLiteral("Independent")) < k)
    return;
  RegressionOptions options;
  // Both F levels stay at zero outside stepwise mode, where there are no fields to read them from.
  options.f_to_enter = options.f_to_remove = 0.0;
  options.seed = 1.0;
  options.method = m_mode;
  options.save_estimates = m_check15 && m_check15->isEnabled() && m_check15->isChecked() ? 1 : 0;
  options.forward = 1;
  options.matrix_input = m_doc.header().kind != kSheetKindRaw ? 1 : 0;
  if (m_mode == 1) {
    if (!read_number_field(m_edit18->text(), &options.f_to_enter)) {
      message_box(QStringLiteral(" F-to-enter is not a decimal number !"));
      return;
    }
    if (!read_number_field(m_edit19->text(), &options.f_to_remove)) {
      message_box(QStringLiteral(" F-to-drop is not a decimal number !"));
      return;
    }
    options.forward = m_radio21->isChecked() ? 1 : 0;
  }
  // The dialog is closed before the regression starts, so everything read from its controls has to
  // be in `options` by now.
  accept();
  const RegressionResult result =
      do_regression(m_sheet, static_cast<int>(vector.size()), vector.data(), options);
  write_report(m_doc, report_page_header() + kReportTitles[m_mode] + result.text);
}
