// "Three-way Crosstab": row, column and control variables chosen from the
// variable list, the display switches from the preferences.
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

dlgGridStatCrosstabThree::dlgGridStatCrosstabThree(DataSheetAccess& sheet, QWidget* parent)
    : QDialog(parent),
      m_sheet(sheet),
      m_doc(sheet.sheet_document()),
      m_state(static_cast<std::size_t>(m_doc.GetVariableCount()), 1) {
  setWindowTitle(QStringLiteral("Three-way Crosstab"));
  auto* group = new QGroupBox(QStringLiteral("Display Options"), this);
  m_check14 = new QCheckBox(QStringLiteral("Display Row and Column Percentile"), group);
  m_check15 = new QCheckBox(QStringLiteral("Display Cell Independence Expected Value"), group);
  m_check19 = new QCheckBox(QStringLiteral("Stay in this dialog box for next Crosstab ?"), group);
  auto* group_layout = new QVBoxLayout(group);
  group_layout->addWidget(m_check14);
  group_layout->addWidget(m_check15);
  group_layout->addWidget(m_check19);
  m_list5 = new QListWidget(this);
  m_list5->setSelectionMode(QAbstractItemView::SingleSelection);
  m_edit9 = new QLineEdit(this);
  m_edit11 = new QLineEdit(this);
  m_edit16 = new QLineEdit(this);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 1, 0);
  grid->addWidget(m_list5, 2, 0, 6, 1);
  const struct {
    const char* label;
    QLineEdit* edit;
    void (dlgGridStatCrosstabThree::*slot)();
  } roles[] = {{"Row Variable", m_edit9, &dlgGridStatCrosstabThree::OnRow},
               {"Column Variable", m_edit11, &dlgGridStatCrosstabThree::OnColumn},
               {"Control Variable", m_edit16, &dlgGridStatCrosstabThree::OnControl}};
  int row = 2;
  for (const auto& role : roles) {
    role.edit->setReadOnly(true);
    auto* move = new QPushButton(QStringLiteral(">"), this);
    grid->addWidget(new QLabel(QString::fromLatin1(role.label), this), row, 2);
    grid->addWidget(move, row + 1, 1);
    grid->addWidget(role.edit, row + 1, 2);
    connect(move, &QPushButton::clicked, this, role.slot);
    row += 2;
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  grid->addWidget(buttons, row, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &dlgGridStatCrosstabThree::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const AnalysisPreferences* prefs =
      thePreferences && thePreferences->analysis ? thePreferences->analysis.get() : nullptr;
  m_check14->setChecked(prefs && prefs->crosstabRowColumnPercent);
  m_check15->setChecked(prefs && prefs->crosstabExpectedValues);
  m_check19->setChecked(prefs && prefs->crosstabStayOnDisplay);
  fill_variable_lists(m_list5, m_list5, m_state.data(), m_doc, 0);
}

void dlgGridStatCrosstabThree::OnRow() { choose_role_variable(m_list5, m_state, m_doc, m_roles[0], m_edit9); }
void dlgGridStatCrosstabThree::OnColumn() {
  choose_role_variable(m_list5, m_state, m_doc, m_roles[1], m_edit11);
}
void dlgGridStatCrosstabThree::OnControl() {
  choose_role_variable(m_list5, m_state, m_doc, m_roles[2], m_edit16);
}

void dlgGridStatCrosstabThree::OnOK() {
  static const char* const kMissing[] = {" A row variable must be selected!",
                                         " A column variable must be selected!",
                                         " A control variable must be selected!"};
  static const char* const kLabels[] = {"Row", "Column", "Control"};
  for (int r = 0; r < 3; ++r)
    if (m_roles[r] < 0) {
      message_box(QString::fromLatin1(kMissing[r]));
      return;
    }
  for (int r = 0; r < 3; ++r)
    if (!drop_alphanumeric_variables(m_doc, nullptr, m_roles[r] + 1, 0, QString::fromLatin1(kLabels[r])))
      return;
  StatisticsState& state = statistics_state();
  state.crosstab_percentages = m_check14->isChecked() ? 1 : 0;
  state.crosstab_expected = m_check15->isChecked() ? 1 : 0;
  state.crosstab_stay = m_check19->isChecked() ? 1 : 0;
  if (!state.crosstab_stay) accept();
  const std::int32_t variables[] = {m_roles[0] + 1, m_roles[1] + 1, m_roles[2] + 1};
  CrosstabSwitches switches;
  switches.percentages = state.crosstab_percentages != 0;
  switches.expected = state.crosstab_expected != 0;
  run_three_way_crosstab(m_sheet, variables, switches);
}
