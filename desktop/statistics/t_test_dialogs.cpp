// The four t-test dialogs: variables moved out of the Variable List into
// their roles, the Test Value from the preferences; OK checks the choices
// and the value, closes the dialog and runs the test.
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/statistics.h"

namespace {

// The pointer to member lets one function read whichever default a dialog names. Without
// preferences, or without their analysis part, the default is 0.0, so a dialog can still open.
double preference_value(double AnalysisPreferences::*field) {
  return thePreferences && thePreferences->analysis ? (*thePreferences->analysis).*field : 0.0;
}

}  // namespace

// Builds what the t-test dialogs share: the Variable List, the Test Value field and the grid. The
// derived constructors then call add_role for each role and finish_layout last. m_state holds one
// entry per sheet variable, 1 while the variable stands in the Variable List and 0 once it has
// moved to a role. It is sized through m_doc, so m_doc has to be declared before it in the class.
TTestDialog::TTestDialog(DataSheetAccess& sheet, const QString& title, double default_value, bool extended,
                         QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(title);
  m_list5 = new QListWidget(this);
  m_list5->setObjectName(QStringLiteral("5"));
  m_list5->setAccessibleName(QStringLiteral("Variable List"));
  // Extended selection lets several variables be highlighted at once, which the paired dialog
  // needs to move both variables in one step.
  m_list5->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                                     : QAbstractItemView::SingleSelection);
  // The field holds text with two decimals, and OK reads that text back rather than the
  // preference. A preference of 1.256 is shown as 1.26, and 1.26 is then what gets tested unless
  // the user types something else.
  m_edit15 = new QLineEdit(QString::fromStdString(c_format("%.2f", default_value)), this);
  m_edit15->setObjectName(QStringLiteral("15"));
  m_edit15->setAccessibleName(QStringLiteral("Test Value"));
  m_grid = new QGridLayout(this);
  m_grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 0, 0);
  m_grid->addWidget(m_list5, 1, 0, 6, 1);
  fill_variable_lists(m_list5, m_list5, m_state.data(), m_doc, 0);
}

// An empty field passes, because read_number_field takes blank text as 0.0; the message appears
// only for text that doesn't parse. Callers must stop on false, before the dialog is closed.
bool TTestDialog::read_value(double* value) {
  if (read_number_field(m_edit15->text(), value)) return true;
  message_box(QStringLiteral(" Test Value is not a decimal number !"));
  return false;
}

// Takes two grid rows: the label at `row`, then the move button and the field side by side at `row
// + 1`. The next role therefore starts two rows further down. The button is returned unconnected,
// so each dialog attaches its own slot.
QPushButton* TTestDialog::add_role(int row, int id, const QString& label, QWidget* field) {
  auto* move = new QPushButton(QStringLiteral(">"), this);
  move->setObjectName(QString::number(id));
  field->setAccessibleName(label);
  m_grid->addWidget(new QLabel(label, this), row, 2);
  m_grid->addWidget(move, row + 1, 1);
  m_grid->addWidget(field, row + 1, 2);
  return move;
}

// Continues at the first row the roles left free. With roles at rows 1 and 3 the call passes 5,
// which puts the label in row 5, the field in row 6 and the buttons in row 7.
void TTestDialog::finish_layout(int row) {
  m_grid->addWidget(new QLabel(QStringLiteral("Test Value"), this), row, 2);
  m_grid->addWidget(m_edit15, row + 1, 2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_grid->addWidget(buttons, row + 2, 0, 1, 3);
  // OK is tied to OnOK and not to accept(), so a failed check can return and leave the dialog open
  // with the user's choices intact.
  connect(buttons, &QDialogButtonBox::accepted, this, &TTestDialog::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

dlgGridStatTTestOneSample::dlgGridStatTTestOneSample(DataSheetAccess& sheet, QWidget* parent)
    : TTestDialog(sheet, QStringLiteral("One-Sample t-test"),
                  preference_value(&AnalysisPreferences::tTestOneSampleMean), false, parent) {
  m_edit6 = new QLineEdit(this);
  m_edit6->setObjectName(QStringLiteral("6"));
  m_edit6->setReadOnly(true);
  connect(add_role(1, 8, QStringLiteral("Test Variable"), m_edit6), &QPushButton::clicked, this,
          &dlgGridStatTTestOneSample::OnSetTestVariable);
  finish_layout(3);
}

void dlgGridStatTTestOneSample::OnSetTestVariable() {
  choose_role_variable(m_list5, m_state, m_doc, m_testVariable, m_edit6);
}

void dlgGridStatTTestOneSample::OnOK() {
  double value = 0.0;
  if (!read_value(&value)) return;
  // A role index is zero-based and negative while nothing has been chosen.
  if (m_testVariable < 0) {
    message_box(QStringLiteral(" Exactly one variable must be selected!"));
    return;
  }
  // Without a list, the third argument carries the variable's number itself, counted from 1, hence
  // the + 1 on the zero-based index. The paired dialog passes a list and its length instead.
  if (!drop_alphanumeric_variables(m_doc, nullptr, m_testVariable + 1, 0, QStringLiteral("Test"))) return;
  accept();
  DoOneSampleTTest(m_sheet, m_testVariable + 1, value);
}

dlgGridStatTTestPaired::dlgGridStatTTestPaired(DataSheetAccess& sheet, QWidget* parent)
    : TTestDialog(sheet, QStringLiteral("Paired-Samples t-test"),
                  preference_value(&AnalysisPreferences::tTestTwoMeansDifference), true, parent) {
  m_list6 = new QListWidget(this);
  m_list6->setObjectName(QStringLiteral("6"));
  connect(add_role(1, 8, QStringLiteral("Two Test Variables"), m_list6), &QPushButton::clicked, this,
          &dlgGridStatTTestPaired::OnAddVariable);
  finish_layout(3);
}

// Moves one or two highlighted variables into the pair and returns the displaced ones to the
// Variable List. A single choice becomes the first variable and pushes the former first into
// second place. From an empty pair, moving A and then B gives first B, second A, so the test works
// on B - A; moving C next returns A to the list and leaves C - B.
void dlgGridStatTTestPaired::OnAddVariable() {
  const std::vector<int> chosen = highlighted_variables(m_list5, m_state, 1);
  if (chosen.empty()) return;
  // Refused before m_state is touched, so the present pair stays as it was.
  if (chosen.size() > 2) {
    message_box(QStringLiteral(" At most two variables may be selected!"));
    return;
  }
  const auto list = [&](int v) {
    // An unfilled role is negative and must not be used as an index.
    if (v >= 0) m_state[static_cast<std::size_t>(v)] = 1;
  };
  for (int v : chosen) m_state[static_cast<std::size_t>(v)] = 0;
  list(m_secondVariable);
  // The former second variable has already gone back to the list, so its role can be overwritten
  // by the former first one.
  if (chosen.size() == 1) {
    m_secondVariable = m_testVariable;
    m_testVariable = chosen.front();
  } else {
    list(m_testVariable);
    m_testVariable = chosen[0];
    m_secondVariable = chosen[1];
  }
  fill_variable_lists(m_list5, m_list6, m_state.data(), m_doc, 1);
  // list 6 shows the pair in data-sheet order; the roles keep their order.
}

void dlgGridStatTTestPaired::OnOK() {
  double value = 0.0;
  if (!read_value(&value)) return;
  if (m_testVariable < 0 || m_secondVariable < 0) {
    message_box(QStringLiteral(" Exactly two variables must be selected!"));
    return;
  }
  std::int32_t chosen[] = {m_testVariable + 1, m_secondVariable + 1};
  // With a list the result is compared with 2, so both variables must survive the check; a single
  // one left is not enough for a pair.
  if (drop_alphanumeric_variables(m_doc, chosen, 2, 1, QStringLiteral("Test")) != 2) return;
  accept();
  DoPairedTTest(m_sheet, m_testVariable + 1, m_secondVariable + 1, value);
}

// Serves both the independent and the matched dialog. The flag picks the selection mode here, and
// in OnOK the order of the checks and the test to run.
TTestGroupsDialog::TTestGroupsDialog(DataSheetAccess& sheet, const QString& title, double default_value,
                                     bool independent, QWidget* parent)
    : TTestDialog(sheet, title, default_value, !independent, parent), m_independent(independent) {
  m_edit6 = new QLineEdit(this);
  m_edit12 = new QLineEdit(this);
  m_edit6->setObjectName(QStringLiteral("6"));
  m_edit12->setObjectName(QStringLiteral("12"));
  m_edit6->setReadOnly(true);
  m_edit12->setReadOnly(true);
  connect(add_role(1, 8, QStringLiteral("Test Variable"), m_edit6), &QPushButton::clicked, this,
          &TTestGroupsDialog::OnSetTestVariable);
  connect(add_role(3, 14, QStringLiteral("Grouping Variable"), m_edit12), &QPushButton::clicked, this,
          &TTestGroupsDialog::OnSetGroupingVariable);
  finish_layout(5);
}

void TTestGroupsDialog::OnSetTestVariable() {
  choose_role_variable(m_list5, m_state, m_doc, m_testVariable, m_edit6);
}
void TTestGroupsDialog::OnSetGroupingVariable() {
  choose_role_variable(m_list5, m_state, m_doc, m_groupingVariable, m_edit12);
}

void TTestGroupsDialog::OnOK() {
  // The test for a chosen variable keeps two empty roles, both negative, from being reported as
  // the same variable.
  if (m_independent && m_testVariable >= 0 && m_testVariable == m_groupingVariable) {
    message_box(QStringLiteral("Test variable cannot also be grouping variable."));
    return;
  }
  double value = 0.0;
  // The independent dialog reads the value before it asks for the variables, the matched one
  // after. Only the order of the messages differs: in both, the value has been read by the time a
  // test starts.
  if (m_independent && !read_value(&value)) return;
  if (m_testVariable < 0) {
    message_box(QStringLiteral(" A test variable must be selected!"));
    return;
  }
  if (m_groupingVariable < 0) {
    message_box(QStringLiteral(" A grouping variable must be selected!"));
    return;
  }
  if (!m_independent && !read_value(&value)) return;
  // Both checks speak before the dialog refuses.
  const bool test_ok =
      drop_alphanumeric_variables(m_doc, nullptr, m_testVariable + 1, 0, QStringLiteral("Test"));
  const bool group_ok =
      drop_alphanumeric_variables(m_doc, nullptr, m_groupingVariable + 1, 0, QStringLiteral("Group"));
  if (!test_ok || !group_ok) return;
  // Closing comes after every check and before the run, so the message boxes of the run appear
  // when the dialog is already gone.
  accept();
  if (m_independent)
    DoIndependentTTest(m_sheet, m_testVariable + 1, m_groupingVariable + 1, value);
  else
    DoMatchedTTest(m_sheet, m_testVariable + 1, m_groupingVariable + 1, value);
}

dlgGridStatTTestMatched::dlgGridStatTTestMatched(DataSheetAccess& sheet, QWidget* parent)
    : TTestGroupsDialog(sheet, QStringLiteral("Matched-Samples t-test"),
                        preference_value(&AnalysisPreferences::tTestMatchedDifference), false, parent) {}

dlgGridStatTTestIndependent::dlgGridStatTTestIndependent(DataSheetAccess& sheet, QWidget* parent)
    : TTestGroupsDialog(sheet, QStringLiteral("Independent-Samples t-test"),
                        preference_value(&AnalysisPreferences::tTestIndependentDifference), true, parent) {}
