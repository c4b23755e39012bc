// "Two-way Crosstab" and "Three-way Crosstab": the row, column (and
// control) variables chosen from the variable list, the display switches
// from the preferences.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/preference_set.h"
#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/message_box.h"
#include "statistics/analysis_dialogs.h"
#include "statistics/library/statistics_state.h"
#include "statistics/statistics.h"

namespace {

// The "Display Options" of both crosstab dialogs, ticked from the
// preferences.
QGroupBox* display_options(QDialog* dialog, QCheckBox*& percentages, QCheckBox*& expected, QCheckBox*& stay) {
  // The three boxes are returned through pointer references, so the calling dialog's own members
  // point to them afterwards. Their parent is the group, which belongs to the dialog, so Qt
  // deletes them with it.
  auto* group = new QGroupBox(QStringLiteral("Display Options"), dialog);
  group->setObjectName(QStringLiteral("13"));
  percentages = new QCheckBox(QStringLiteral("Display Row and Column Percentile"), group);
  expected = new QCheckBox(QStringLiteral("Display Cell Independence Expected Value"), group);
  stay = new QCheckBox(QStringLiteral("Stay in this dialog box for next Crosstab ?"), group);
  percentages->setObjectName(QStringLiteral("14"));
  expected->setObjectName(QStringLiteral("15"));
  stay->setObjectName(QStringLiteral("19"));
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(percentages);
  group_layout->addWidget(expected);
  group_layout->addWidget(stay);
  // Either the preferences or their analysis part may be absent; the boxes then start unticked.
  const AnalysisPreferences* prefs =
      thePreferences && thePreferences->analysis ? thePreferences->analysis.get() : nullptr;
  percentages->setChecked(prefs && prefs->crosstabRowColumnPercent);
  expected->setChecked(prefs && prefs->crosstabExpectedValues);
  stay->setChecked(prefs && prefs->crosstabStayOnDisplay);
  return group;
}

// A role's label, ">" button (its id) and read-only edit.
template <typename D>
struct RoleRow {
  // Also serves as the accessible name of the edit, which has no text of its own to identify it.
  const char* label;
  // Becomes the object name of the ">" button.
  const char* id;
  // Created by the dialog before the table of roles is built; add_role_rows only sets it up and
  // places it.
  QLineEdit* edit;
  // A member function of the dialog class D, which is why the row is a template.
  void (D::*slot)();
};

// The role rows from grid row 2 on, then OK and Cancel.
template <typename D, std::size_t N>
void add_role_rows(D* dialog, QGridLayout* grid, const RoleRow<D> (&roles)[N]) {
  // Each role takes two grid rows, the label above and the button with its edit below. Two roles
  // fill rows 2 to 5 and put OK and Cancel in row 6; three fill rows 2 to 7 and put them in row 8.
  // The row span of the variable list in each constructor, 4 or 6, has to match.
  int row = 2;
  for (const RoleRow<D>& role : roles) {
    // Read-only, so the text changes only through the role's slot and cannot drift from the stored
    // variable index.
    role.edit->setReadOnly(true);
    role.edit->setAccessibleName(QString::fromLatin1(role.label));
    auto* move = new QPushButton(QStringLiteral(">"), dialog);
    move->setObjectName(QString::fromLatin1(role.id));
    grid->addWidget(new QLabel(QString::fromLatin1(role.label), dialog), row, 2);
    grid->addWidget(move, row + 1, 1);
    grid->addWidget(role.edit, row + 1, 2);
    // connect keeps its own copy of the member pointer, so the caller's local table of roles may
    // go out of scope.
    QObject::connect(move, &QPushButton::clicked, dialog, role.slot);
    row += 2;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  grid->addWidget(buttons, row, 0, 1, 3);
  // Both dialogs must offer an OnOK that can be reached from this free function.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &D::OnOK);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// OnOK's last steps: the switches kept, the dialog closed unless it stays.
CrosstabSwitches keep_switches(QDialog* dialog, const QCheckBox* percentages, const QCheckBox* expected,
                               const QCheckBox* stay) {
  // Callers run this after their checks have passed, because it may close the dialog. The switches
  // are kept in the shared state and also returned by value for the table code.
  StatisticsState& state = statistics_state();
  state.crosstab_percentages = percentages->isChecked() ? 1 : 0;
  state.crosstab_expected = expected->isChecked() ? 1 : 0;
  state.crosstab_stay = stay->isChecked() ? 1 : 0;
  if (!state.crosstab_stay) dialog->accept();
  CrosstabSwitches switches;
  switches.percentages = state.crosstab_percentages != 0;
  switches.expected = state.crosstab_expected != 0;
  return switches;
}

}  // namespace

// Builds the list and the edits first, since the table of roles holds pointers to the edits, and
// fills the list at the end. m_state has one entry per variable, sized from m_doc.
dlgGridStatCrosstabTwo::dlgGridStatCrosstabTwo(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Two-way Crosstab"));
  QGroupBox* group = display_options(this, m_check14, m_check15, m_check19);
  m_list5 = new QListWidget(this);
  m_list5->setObjectName(QStringLiteral("5"));
  m_list5->setSelectionMode(QAbstractItemView::SingleSelection);
  m_edit9 = new QLineEdit(this);
  m_edit11 = new QLineEdit(this);
  m_edit9->setObjectName(QStringLiteral("9"));
  m_edit11->setObjectName(QStringLiteral("11"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(m_list5, 2, 0, 4, 1);
  const RoleRow<dlgGridStatCrosstabTwo> roles[] = {
      {"Row Variable", "17", m_edit9, &dlgGridStatCrosstabTwo::OnSelectRowVariable},
      {"Column Variable", "18", m_edit11, &dlgGridStatCrosstabTwo::OnSelectColumnVariable}};
  add_role_rows(this, grid, roles);
  // The same widget is passed for both lists, so a variable is shown in it whichever of the two
  // its state assigns it to.
  fill_variable_lists(m_list5, m_list5, m_state.data(), m_doc, 0);
}

// The highlighted variable takes the role; the list keeps listing it.
void dlgGridStatCrosstabTwo::choose(int& role, QLineEdit* edit) {
  // With nothing highlighted the role and its text keep their earlier values. The list allows a
  // single selection, so the first entry is the whole choice.
  const std::vector<int> chosen = highlighted_variables(m_list5, m_state, 1);
  if (chosen.empty()) return;
  role = chosen.front();
  edit->setText(m_doc.GetVariableNameText(role));
}

// Index 0 of m_roles is the row variable and index 1 the column variable; OnOK relies on the same
// order.
void dlgGridStatCrosstabTwo::OnSelectRowVariable() { choose(m_roles[0], m_edit9); }
void dlgGridStatCrosstabTwo::OnSelectColumnVariable() { choose(m_roles[1], m_edit11); }

// A negative role means that nothing has been chosen yet. Each failed check returns with the
// dialog open and the choices intact.
void dlgGridStatCrosstabTwo::OnOK() {
  if (m_roles[0] < 0) {
    message_box(QStringLiteral(" A row variable must be selected!"));
    return;
  }
  if (m_roles[1] < 0) {
    message_box(QStringLiteral(" A column variable must be selected!"));
    return;
  }
  // With a null list the third argument is one variable number, counted from 1, instead of a
  // length: role index 0 is passed as 1. A zero result stops here, and the column is not tested if
  // the row has failed.
  if (!drop_alphanumeric_variables(m_doc, nullptr, m_roles[0] + 1, 0, QStringLiteral("Row")) ||
      !drop_alphanumeric_variables(m_doc, nullptr, m_roles[1] + 1, 0, QStringLiteral("Column")))
    return;
  // May already close the dialog; the object itself remains, so m_roles and m_sheet can still be
  // used below.
  const CrosstabSwitches switches = keep_switches(this, m_check14, m_check15, m_check19);
  const std::int32_t variables[] = {m_roles[0] + 1, m_roles[1] + 1};
  DoCrosstabTwo(m_sheet, variables, switches);
}

// Same construction as the two-way dialog with a third role; the list spans six grid rows to stand
// beside the three role rows.
dlgGridStatCrosstabThree::dlgGridStatCrosstabThree(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Three-way Crosstab"));
  QGroupBox* group = display_options(this, m_check14, m_check15, m_check19);
  m_list5 = new QListWidget(this);
  m_list5->setSelectionMode(QAbstractItemView::SingleSelection);
  m_edit9 = new QLineEdit(this);
  m_edit11 = new QLineEdit(this);
  m_edit16 = new QLineEdit(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(m_list5, 2, 0, 6, 1);
  const RoleRow<dlgGridStatCrosstabThree> roles[] = {
      {"Row Variable", "17", m_edit9, &dlgGridStatCrosstabThree::OnRow},
      {"Column Variable", "18", m_edit11, &dlgGridStatCrosstabThree::OnColumn},
      {"Control Variable", "20", m_edit16, &dlgGridStatCrosstabThree::OnControl}};
  add_role_rows(this, grid, roles);
  fill_variable_lists(m_list5, m_list5, m_state.data(), m_doc, 0);
}

// The slots differ in the role index and the edit they pass: 0 for row, 1 for column, 2 for
// control. The index and the edit must belong together, or the dialog would show one variable and
// tabulate another.
void dlgGridStatCrosstabThree::OnRow() { choose_role_variable(m_list5, m_state, m_doc, m_roles[0], m_edit9); }
void dlgGridStatCrosstabThree::OnColumn() {
  choose_role_variable(m_list5, m_state, m_doc, m_roles[1], m_edit11);
}
void dlgGridStatCrosstabThree::OnControl() {
  choose_role_variable(m_list5, m_state, m_doc, m_roles[2], m_edit16);
}

// The texts in kMissing and kLabels are indexed by role, so their order has to follow m_roles.
void dlgGridStatCrosstabThree::OnOK() {
  static const char* const kMissing[] = {" A row variable must be selected!",
                                         " A column variable must be selected!",
                                         " A control variable must be selected!"};
  static const char* const kLabels[] = {"Row", "Column", "Control"};
  // All three roles are checked for a choice before any is checked for its type, so the index
  // passed on below is not negative.
  for (int r = 0; r < 3; ++r)
    if (m_roles[r] < 0) {
      message_box(QString::fromLatin1(kMissing[r]));
      return;
    }
  for (int r = 0; r < 3; ++r)
    if (!drop_alphanumeric_variables(m_doc, nullptr, m_roles[r] + 1, 0, QString::fromLatin1(kLabels[r])))
      return;
  const CrosstabSwitches switches = keep_switches(this, m_check14, m_check15, m_check19);
  // Variable numbers count from 1, in the order row, column, control that the table code expects.
  const std::int32_t variables[] = {m_roles[0] + 1, m_roles[1] + 1, m_roles[2] + 1};
  run_three_way_crosstab(m_sheet, variables, switches);
}
