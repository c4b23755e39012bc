/*
 * Two dialogs that describe one new factor: its name and label, its indicators, and for each
 * loading whether it is free or fixed and where it starts. Their common base holds two vectors
 * with one entry per row of the indicator list, and its radio buttons and start value box edit the
 * entry of the current row. Whoever changes the list must call ResetLoadings afterwards, or rows
 * and entries no longer belong together. One dialog makes the indicators from typed names, the
 * other moves them over from a data sheet and can fill the start values in even steps. On OK each
 * copies list and vectors into m_result.
 */
#include "diagram/dgm_factor_structure_dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace dc = dialog_controls;

namespace {

// A text read as a number from its front; 0 when none is readable.
double read_number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// At least ten characters, padded on the left, with two decimals: 1.5 becomes six spaces and
// "1.50". read_number can read this back because strtod skips leading spaces. A number too long
// for the buffer is cut off by snprintf, not written past its end.
std::string fixed10(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%10.2f", value);
  return buffer;
}

std::string text_of(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }

// Proposed names: one above the highest factor; V numbers follow the
// highest below the constant V999, which the model language cannot pass.
int next_factor(const CZAVDgmControler& c) { return c.GetMaxVariableNumber("F_Variable") + 1; }
int next_measured(const CZAVDgmControler& c) { return c.GetMaxVariableNumberBelow("V_Variable", 999) + 1; }

}  // namespace

// ---- common ----------------------------------------------------------------------

FactorStructureDialogBase::FactorStructureDialogBase(CZAVDgmControler& controller, QWidget* parent,
                                                     const QString& startText)
    : QDialog(parent), m_controller(controller) {
  // Makes the controls both dialogs share but gives them no place; each derived constructor puts
  // them into its own layout.
  setWindowTitle(QStringLiteral("Factor Structure Specification"));
  m_indicatorList = dc::list(this, 113, QStringLiteral("Indicator List"));
  const QString factor = QStringLiteral("F%1").arg(next_factor(controller));
  m_factorName = dc::edit(this, 103, QStringLiteral("Factor Name:"));
  m_factorName->setText(factor);
  m_factorLabel = dc::edit(this, 105, QStringLiteral("Factor Label:"));
  m_factorLabel->setText(factor);
  m_free = dc::radio(this, 115, QStringLiteral("Free Parameter"));
  m_fixed = dc::radio(this, 116, QStringLiteral("Fixed Parameter"));
  m_start = dc::edit(this, 118, QStringLiteral("Start Value"));
  m_start->setText(startText);
  dc::on_click(m_free, this, [this](QRadioButton*) { OnFree(); });
  dc::on_click(m_fixed, this, [this](QRadioButton*) { OnFixed(); });
  // What the user types goes straight into the entry of the current row. Without a current row the
  // text is not stored anywhere.
  connect(m_start, &QLineEdit::textChanged, this, [this](const QString& t) {
    const int k = CurrentItem();
    if (k >= 0 && k < static_cast<int>(m_startValues.size()))
      m_startValues[static_cast<std::size_t>(k)] = t.toLatin1().toStdString();
  });
}

// Brings both vectors to the length of the list, with every loading free and its start value "*".
// Choices made before are lost, also for indicators that remain in the list.
void FactorStructureDialogBase::ResetLoadings() {
  const auto n = static_cast<std::size_t>(m_indicatorList->count());
  m_fixedLoading.assign(n, 0);
  m_startValues.assign(n, "*");
}

// A row the vectors do not cover counts as no row, so callers can use any result other than -1 as
// an index. This matters between a change of the list and ResetLoadings.
int FactorStructureDialogBase::CurrentItem() const {
  const int k = m_indicatorList->currentRow();
  return k >= 0 && k < static_cast<int>(m_fixedLoading.size()) ? k : -1;
}

// Signals are blocked because the box's textChanged handler stores its text in the current row;
// merely showing a value must not count as an edit.
void FactorStructureDialogBase::ShowStart(const std::string& text) {
  const QSignalBlocker quiet(m_start);
  m_start->setText(QString::fromLatin1(text.c_str()));
}

// Carries the stored entry of the current row to the controls. Without a current row they keep
// what they show.
void FactorStructureDialogBase::ShowCurrentLoading() {
  const int k = CurrentItem();
  if (k < 0) return;
  const bool fixed = m_fixedLoading[static_cast<std::size_t>(k)] != 0;
  m_free->setChecked(!fixed);
  m_fixed->setChecked(fixed);
  ShowStart(m_startValues[static_cast<std::size_t>(k)]);
}

void FactorStructureDialogBase::OnFree() {
  m_free->setChecked(true);
  m_fixed->setChecked(false);
  const int k = CurrentItem();
  if (k < 0) return;
  const auto i = static_cast<std::size_t>(k);
  // Only a change from fixed to free resets the start value. Clicking Free on a loading that is
  // already free keeps a typed value such as "0.7".
  if (m_fixedLoading[i] == 1) {
    m_fixedLoading[i] = 0;
    m_startValues[i] = "*";
  }
  ShowStart(m_startValues[i]);
}

void FactorStructureDialogBase::OnFixed() {
  m_free->setChecked(false);
  m_fixed->setChecked(true);
  const int k = CurrentItem();
  if (k < 0) return;
  const auto i = static_cast<std::size_t>(k);
  // A loading that becomes fixed starts at "1.0"; one that was already fixed keeps the value it
  // has.
  if (m_fixedLoading[i] == 0) {
    m_fixedLoading[i] = 1;
    m_startValues[i] = "1.0";
  }
  ShowStart(m_startValues[i]);
}

// ---- without a data sheet --------------------------------------------------------

CdlgDgmFactorStructSpec::CdlgDgmFactorStructSpec(CZAVDgmControler& controller, QWidget* parent)
    : FactorStructureDialogBase(controller, parent, QString()) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  m_fromRadio = dc::radio(this, 119, QStringLiteral("From"));
  m_listRadio = dc::radio(this, 120, QStringLiteral("Indicator List:"));
  m_from = dc::edit(this, 121, QStringLiteral("From"));
  m_to = dc::edit(this, 123, QStringLiteral("To"));
  m_list = dc::edit(this, 124, QStringLiteral("Indicator List:"));
  QPushButton* apply = dc::button(this, 125, QStringLiteral("APPLY"));
  grid->addWidget(m_fromRadio, 0, 0);
  grid->addWidget(m_from, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
  grid->addWidget(m_to, 0, 3);
  grid->addWidget(m_listRadio, 1, 0);
  grid->addWidget(m_list, 1, 1, 1, 3);
  grid->addWidget(apply, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Indicator List"), this), 3, 0);
  grid->addWidget(m_indicatorList, 4, 0, 4, 2);
  grid->addWidget(m_free, 4, 2);
  grid->addWidget(m_fixed, 5, 2);
  grid->addWidget(new QLabel(QStringLiteral("Start Value"), this), 6, 2);
  grid->addWidget(m_start, 6, 3);
  grid->addWidget(new QLabel(QStringLiteral("Factor Name:"), this), 8, 0);
  grid->addWidget(m_factorName, 8, 1);
  grid->addWidget(new QLabel(QStringLiteral("Factor Label:"), this), 9, 0);
  grid->addWidget(m_factorLabel, 9, 1);
  add_ok_cancel(this, layout);

  // Proposes three new indicators in a row: if the next number is 6, the fields read V6 and V8.
  const int v = next_measured(controller);
  m_from->setText(QStringLiteral("V%1").arg(v));
  m_to->setText(QStringLiteral("V%1").arg(v + 2));
  dc::on_click(m_fromRadio, this, [this](QRadioButton*) { UseRange(true); });
  dc::on_click(m_listRadio, this, [this](QRadioButton*) { UseRange(false); });
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
  connect(m_indicatorList, &QListWidget::currentRowChanged, this, [this](int) { ShowCurrentLoading(); });
  // The order counts: OnApply reads the From button to choose its source, so the range must be
  // switched on first. Applying at once opens the dialog with the proposed indicators already
  // listed.
  UseRange(true);
  OnApply();
}

// Sets both buttons and enables only the fields that belong to the chosen one. OnApply looks at
// the From button alone to tell the two ways apart.
void CdlgDgmFactorStructSpec::UseRange(bool range) {
  m_fromRadio->setChecked(range);
  m_listRadio->setChecked(!range);
  m_from->setEnabled(range);
  m_to->setEnabled(range);
  m_list->setEnabled(!range);
}

void CdlgDgmFactorStructSpec::OnApply() {
  std::vector<std::string> names;
  bool refused = false;
  if (m_fromRadio->isChecked()) {
    const std::string from = text_of(m_from), to = text_of(m_to);
    const long long a = CZAVDgmControler::CodeNameTag(from), b = CZAVDgmControler::CodeNameTag(to);
    if (a <= 0 || b <= 0) {
      message_box(str::kTagNotPositive);
      refused = true;
    } else if (b < a) {
      message_box(str::kFromAfterTo);
      refused = true;
    } else {
      // The letter comes from the From field and To supplies only the last number, which is
      // included: V3 and V5 give V3, V4 and V5. Equal numbers give a single indicator.
      for (long long k = a; k <= b; ++k) names.push_back(from.substr(0, 1) + std::to_string(k));
    }
  } else {
    const std::string text = text_of(m_list);
    std::size_t begin = 0;
    // The condition only keeps an empty text out, which then yields no names and no refusal;
    // otherwise the loop ends at the last comma. Pieces are not trimmed, and a comma at the end
    // adds an empty name, which goes through the check below like the others.
    while (!text.empty()) {
      const std::size_t comma = text.find(',', begin);
      names.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
      if (comma == std::string::npos) break;
      begin = comma + 1;
    }
    for (const std::string& name : names)
      if (CZAVDgmControler::CodeNameTag(name) <= 0) {
        message_box(str::kTagNotPositive);
        refused = true;
        break;
      }
  }
  // The names replace the list only when all of them passed, so one bad name leaves the earlier
  // indicators in place.
  if (!refused) {
    const QSignalBlocker quiet(m_indicatorList);
    m_indicatorList->clear();
    for (const std::string& name : names) m_indicatorList->addItem(QString::fromLatin1(name.c_str()));
  }
  // Runs after a refusal too: the old indicators stay, but their loadings go back to free with
  // "*".
  ResetLoadings();
  {
    const QSignalBlocker quiet(m_indicatorList);
    // Selects the first row, or none in an empty list. The row handler is silent here, so
    // ShowCurrentLoading is called directly below.
    m_indicatorList->setCurrentRow(m_indicatorList->count() > 0 ? 0 : -1);
  }
  ShowCurrentLoading();
  // ShowCurrentLoading does nothing when the list is empty, so the buttons are set to free here
  // for that case as well.
  m_free->setChecked(true);
  m_fixed->setChecked(false);
}

void CdlgDgmFactorStructSpec::accept() {
  const std::string name = text_of(m_factorName);
  // A result other than 0 is the number of the message to show. The dialog then stays open and
  // m_result has not been touched.
  if (const int refusal = m_controller.CheckCodeName(name, nullptr)) {
    message_box(refusal);
    return;
  }
  m_result.fromSheet = false;
  m_result.indicators.clear();
  for (int i = 0; i < m_indicatorList->count(); ++i)
    m_result.indicators.push_back(m_indicatorList->item(i)->text().toLatin1().toStdString());
  m_result.fixed = m_fixedLoading;
  m_result.starts = m_startValues;
  m_result.factorName = name;
  m_result.factorLabel = text_of(m_factorLabel);
  QDialog::accept();
}

// ---- with a data sheet -----------------------------------------------------------

CdlgDgmFactorDStruct::CdlgDgmFactorDStruct(CZAVDgmControler& controller, CZAVGridDoc& sheet, QWidget* parent)
    : FactorStructureDialogBase(controller, parent, QStringLiteral("*")), m_sheet(sheet) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  m_variables = dc::list(this, 1025, QStringLiteral("Variable List"));
  QPushButton* in = dc::button(this, 107, QStringLiteral(">"));
  QPushButton* out = dc::button(this, 109, QStringLiteral("<"));
  QGroupBox* type = dc::group(this, 101, QStringLiteral("Factor Structure Type"));
  auto* typeLayout = new QVBoxLayout(type);
  QRadioButton* regular = dc::radio(type, 97, QStringLiteral("Regular"));
  QRadioButton* slope = dc::radio(type, 98, QStringLiteral("Slope"));
  QRadioButton* intercept = dc::radio(type, 99, QStringLiteral("Intercept"));
  for (QRadioButton* r : {regular, slope, intercept}) typeLayout->addWidget(r);
  regular->setChecked(true);
  m_increments = dc::edit(this, 121, QStringLiteral("Increments"));
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 0, 0);
  grid->addWidget(m_variables, 1, 0, 4, 1);
  grid->addWidget(in, 1, 1);
  grid->addWidget(out, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Indicator List"), this), 0, 2);
  grid->addWidget(m_indicatorList, 1, 2, 4, 1);
  grid->addWidget(m_free, 1, 3);
  grid->addWidget(m_fixed, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Start Value"), this), 3, 3);
  grid->addWidget(m_start, 3, 4);
  grid->addWidget(type, 5, 0);
  grid->addWidget(new QLabel(QStringLiteral("Increments"), this), 5, 2);
  grid->addWidget(m_increments, 5, 3);
  grid->addWidget(new QLabel(QStringLiteral("Factor Name:"), this), 6, 0);
  grid->addWidget(m_factorName, 6, 1);
  grid->addWidget(new QLabel(QStringLiteral("Factor Label:"), this), 7, 0);
  grid->addWidget(m_factorLabel, 7, 1);
  add_ok_cancel(this, layout);

  // These controls edit the loading of an indicator, so they stay off until one is selected or a
  // structure type turns the increments on.
  for (QWidget* w : std::initializer_list<QWidget*>{m_free, m_fixed, m_start, m_increments})
    w->setEnabled(false);
  // Column i of the sheet is variable number i + 1 in the diagram, so the first column corresponds
  // to V1. Columns whose variable is already in the diagram are not offered again.
  for (int i = 0; i < sheet.GetVariableCount(); ++i)
    if (!controller.FindVariableByNumber(i + 1, "V_Variable"))
      m_variables->addItem(sheet.GetVariableNameText(i));
  const auto transfer = [this](QListWidget* from, QListWidget* to) {
    {
      // Moving items changes the selection while the vectors still have their old length. The
      // handler is therefore kept silent during the move and called once by hand after
      // ResetLoadings has matched the vectors to the list.
      const QSignalBlocker quiet(m_indicatorList);
      transfer_list_box_variables(from, to, m_sheet);
    }
    ResetLoadings();
    OnIndicatorSelection();
  };
  connect(in, &QPushButton::clicked, this, [=, this] { transfer(m_variables, m_indicatorList); });
  connect(out, &QPushButton::clicked, this, [=, this] { transfer(m_indicatorList, m_variables); });
  connect(m_indicatorList, &QListWidget::itemSelectionChanged, this, [this] { OnIndicatorSelection(); });
  dc::on_click(regular, this, [=, this](QRadioButton*) {
    regular->setChecked(true), slope->setChecked(false), intercept->setChecked(false);
    m_increments->setEnabled(false);
  });
  // Intercept only opens the increments box; the start values change when something is typed
  // there. Slope, in contrast, fills them at once.
  dc::on_click(intercept, this, [=, this](QRadioButton*) {
    regular->setChecked(false), slope->setChecked(false), intercept->setChecked(true);
    m_increments->setEnabled(true);
  });
  dc::on_click(slope, this, [=, this](QRadioButton*) {
    regular->setChecked(false), slope->setChecked(true), intercept->setChecked(false);
    OnSlope();
  });
  connect(m_increments, &QLineEdit::textChanged, this, [this](const QString&) { OnIncrements(); });
  // Free makes the loading free again; increments belong to the types.
  connect(m_free, &QRadioButton::clicked, this, [this] { m_increments->setEnabled(false); });
}

void CdlgDgmFactorDStruct::OnIndicatorSelection() {
  int selected = 0;
  for (int i = 0; i < m_indicatorList->count(); ++i)
    selected += m_indicatorList->item(i)->isSelected() ? 1 : 0;
  // With nothing selected there is no loading to edit, so the increments go off too. Selecting an
  // indicator does not switch them on again; that is left to the structure type.
  if (selected == 0) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_free, m_fixed, m_start, m_increments})
      w->setEnabled(false);
    return;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{m_free, m_fixed, m_start}) w->setEnabled(true);
  // With several indicators selected there is no single loading to show, so the controls keep
  // their last state.
  if (selected == 1) ShowCurrentLoading();
}

void CdlgDgmFactorDStruct::OnSlope() {
  if (m_indicatorList->count() == 0) return;
  m_increments->setEnabled(true);
  {
    // Without the blocker the new text would run OnIncrements, which counts from the first start
    // value already stored, whereas a slope is to begin at 0.
    const QSignalBlocker quiet(m_increments);
    m_increments->setText(QStringLiteral("1.0"));
  }
  ShowStart("0.0");
  const double increment = read_number(text_of(m_increments));
  // Fixes each loading at its position times the increment: three indicators get 0.00, 1.00 and
  // 2.00.
  for (std::size_t k = 0; k < m_startValues.size(); ++k) {
    m_startValues[k] = fixed10(static_cast<double>(k) * increment);
    m_fixedLoading[k] = 1;
  }
}

void CdlgDgmFactorDStruct::OnIncrements() {
  if (m_indicatorList->count() == 0 || m_startValues.empty()) return;
  // A first start value that is no number ("*") counts as 0, as a slope
  // starts there.
  const double base = read_number(m_startValues.front());
  // An increment that cannot be read, such as an empty box while the user is typing, counts as 0
  // and gives the later indicators the first one's value.
  const double increment = read_number(text_of(m_increments));
  const int current = CurrentItem();
  // The first start value is the base and is left alone, so the loop begins at 1: a base of 2 and
  // an increment of 0.5 give 2.50 and 3.00 for the next two. Whether a loading is fixed does not
  // change here.
  for (std::size_t k = 1; k < m_startValues.size(); ++k) {
    m_startValues[k] = fixed10(base + static_cast<double>(k) * increment);
    // Keeps the start value box in step when the current row is among those just recalculated.
    if (static_cast<int>(k) == current) ShowStart(m_startValues[k]);
  }
}

void CdlgDgmFactorDStruct::accept() {
  m_result.fromSheet = true;
  m_result.indicators.clear();
  for (int i = 0; i < m_indicatorList->count(); ++i)
    m_result.indicators.push_back(m_indicatorList->item(i)->text().toLatin1().toStdString());
  // Entry k of both vectors belongs to indicator k, which holds because each transfer between the
  // lists ends with ResetLoadings.
  m_result.fixed = m_fixedLoading;
  m_result.starts = m_startValues;
  m_result.factorName = text_of(m_factorName);
  m_result.factorLabel = text_of(m_factorLabel);
  QDialog::accept();
}
