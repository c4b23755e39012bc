/*
 * Edits the Wald test settings of a group: a switch, a p-value, two radio choices and two
 * parameter lists. Switches, radios and list moves change the working copy at once; only the
 * p-value waits for ReadControls. Parameters in neither list are kept in m_available, which both
 * "Parameter list" boxes show. Move and MoveBack shift entries between that pool and one of the
 * lists, then update the list's flag in the record and refill the boxes.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/equation_tables.h"
#include "modeldialogs/dialog_numbers.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "services/parameter_pair_lists.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVWaldTest::dlgZAVWaldTest(QWidget* parent) : CZAVSectionDialogOf(6208, parent) {
  using namespace WaldTestRecord;
  QBoxLayout* layout = column(this, QStringLiteral("Build Wtest"));
  m_on = check(this, 1025, QStringLiteral("Do you want to perform Wald tests?"));
  layout->addWidget(m_on);
  // The last argument runs EnableByOn when the switch changes, so the dependent controls follow it
  // without the dialog being filled again.
  bind_switch(
      m_on, this, [this]() -> ModelGroupRecord& { return workingCopy->record(); }, waldOn,
      [this](int) { EnableByOn(); });
  layout->addWidget(label(this, 30, QStringLiteral("PVAL for Wtest")));
  layout->addWidget(m_pValue = edit(this, 10, QStringLiteral("PVAL for Wtest")));
  layout->addWidget(group(this, 31, QStringLiteral("Priority of Testing")));
  // The number beside each button is the value that goes into the record: 0 for zero constants, 1
  // for non-zero ones.
  m_priority = {{radio(this, 11, QStringLiteral("Against parameters whose constants are zero")), 0},
                {radio(this, 12, QStringLiteral("Against parameters whose constants are non-zero")), 1}};
  for (const RadioChoice& c : m_priority) layout->addWidget(c.button);
  bind_radios(m_priority, this, [this](int v) { set(workingCopy->record(), waldPriority, v); });
  layout->addWidget(group(this, 37, QStringLiteral("Parameters never to be tested")));
  layout->addWidget(label(this, 32, QStringLiteral("Parameter list")));
  layout->addWidget(m_noFixAvailable = list(this, 13, QStringLiteral("Parameter list")));
  layout->addWidget(label(this, 33, QStringLiteral("Never-drop list")));
  layout->addWidget(m_noFix = list(this, 14, QStringLiteral("Never-drop list")));
  QPushButton* noFixIn = button(this, 15, QStringLiteral(">"));
  QPushButton* noFixOut = button(this, 16, QStringLiteral("<"));
  layout->addWidget(noFixIn);
  layout->addWidget(noFixOut);
  m_compare = check(this, 17, QStringLiteral("Compare with the sub-model after dropping parameters"));
  layout->addWidget(m_compare);
  bind_switch(
      m_compare, this, [this]() -> ModelGroupRecord& { return workingCopy->record(); }, waldCompare);
  layout->addWidget(group(this, 34, QStringLiteral("Parameters tested to be dropped")));
  m_order = {{radio(this, 18, QStringLiteral("Based on parameters' chi-square value")), 0},
             {radio(this, 19, QStringLiteral("Based on the sequence parameters are entered")), 1}};
  for (const RadioChoice& c : m_order) layout->addWidget(c.button);
  bind_radios(m_order, this, [this](int v) { set(workingCopy->record(), waldOrder, v); });
  layout->addWidget(label(this, 35, QStringLiteral("Parameter list")));
  layout->addWidget(m_aprioriAvailable = list(this, 21, QStringLiteral("Parameter list")));
  layout->addWidget(label(this, 36, QStringLiteral("WTest parameters")));
  layout->addWidget(m_apriori = list(this, 20, QStringLiteral("WTest parameters")));
  QPushButton* aprioriIn = button(this, 22, QStringLiteral(">"));
  QPushButton* aprioriOut = button(this, 23, QStringLiteral("<"));
  layout->addWidget(aprioriIn);
  layout->addWidget(aprioriOut);
  // List 0 holds the never-drop parameters and list 1 those to be tested. Each handler passes the
  // list together with its own flag field; mixing up the pair would leave a flag that describes
  // the other list.
  connect(noFixIn, &QPushButton::clicked, this,
          [this] { Move(m_noFixAvailable, &workingCopy->list(0), waldHasNoFix); });
  connect(noFixOut, &QPushButton::clicked, this,
          [this] { MoveBack(m_noFix, &workingCopy->list(0), waldHasNoFix); });
  connect(aprioriIn, &QPushButton::clicked, this,
          [this] { Move(m_aprioriAvailable, &workingCopy->list(1), waldHasApriori); });
  connect(aprioriOut, &QPushButton::clicked, this,
          [this] { MoveBack(m_apriori, &workingCopy->list(1), waldHasApriori); });
  finish(this, layout);
}

void dlgZAVWaldTest::EnableByOn() {
  const bool on = get(workingCopy->record(), WaldTestRecord::waldOn) == 1;
  for (QWidget* w : std::initializer_list<QWidget*>{m_priority[0].button, m_priority[1].button,
                                                    m_order[0].button, m_order[1].button, m_compare,
                                                    m_noFixAvailable, m_noFix, m_aprioriAvailable, m_apriori})
    w->setEnabled(on);
}

// Both available boxes are filled from the same vector, so a row number in either one is an index
// into m_available. Move depends on this, which is why the boxes are refilled after each change.
void dlgZAVWaldTest::FillLists() {
  fill_entries(m_noFix, workingCopy->list(0));
  fill_entries(m_apriori, workingCopy->list(1));
  fill_entries(m_noFixAvailable, m_available);
  fill_entries(m_aprioriAvailable, m_available);
}

void dlgZAVWaldTest::FillControls() {
  using namespace WaldTestRecord;
  // The record is taken as writable because the two list flags are recomputed from the lists
  // themselves below, whatever was stored.
  ModelGroupRecord& r = workingCopy->record();
  m_on->setChecked(get(r, waldOn) == 1);
  // Any stored value other than 0 selects the second button, so one of the two choices is always
  // shown. The testing order below is treated the same way.
  set_radio(m_priority, get(r, waldPriority) == 0 ? 0 : 1);
  set_radio(m_order, get(r, waldOrder) == 0 ? 0 : 1);
  m_compare->setChecked(get(r, waldCompare) == 1);
  m_pValue->setText(c_format("%.2f", get(r, waldPValue)));
  const NamedEntryList& noFix = workingCopy->list(0);
  const NamedEntryList& apriori = workingCopy->list(1);
  set(r, waldHasApriori, has_entries(apriori) ? 1 : 0);
  set(r, waldHasNoFix, has_entries(noFix) ? 1 : 0);
  // The pool is rebuilt from the equation tables each time, then reduced by what the two lists
  // already hold. It stays empty when the group has no equation table.
  m_available.clear();
  // The parameters of the group edited, not of the first group.
  const int slot = workingCopy->group().group_number();
  if (GroupEquationTable* t = equations(slot)) list_pair_names(m_available, *t, *covariances(slot));
  // Entries are compared by their text alone; their kind plays no part.
  const auto listed = [](const NamedEntryList& l, const std::string& text) {
    for (const NamedEntry& e : l)
      if (e.text == text) return true;
    return false;
  };
  // Going from the end keeps the indices still to be visited valid after an erase.
  for (int i = count_entries(m_available) - 1; i >= 0; --i) {
    const std::string& text = m_available[static_cast<std::size_t>(i)].text;
    if (listed(noFix, text) || listed(apriori, text)) m_available.erase(m_available.begin() + i);
  }
  FillLists();
  EnableByOn();
}

// Appends the selected pool entries to a list and takes them out of the pool. Both available boxes
// lose them, so a parameter cannot be moved into both lists.
void dlgZAVWaldTest::Move(QListWidget* from, NamedEntryList* to, model_field::I16 has) {
  const std::vector<int> rows = selected_rows(from);
  for (int row : rows)
    append_entry(*to, m_available[static_cast<std::size_t>(row)].text,
                 m_available[static_cast<std::size_t>(row)].kind);
  // Erasing in reverse needs `rows` in ascending order: with rows 1 and 3, removing 3 first leaves
  // row 1 where it was.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_available.erase(m_available.begin() + *it);
  set(workingCopy->record(), has, has_entries(*to) ? 1 : 0);
  FillLists();
}

// Returned entries go to the end of the pool rather than to their old places. The order of the
// equation tables comes back when FillControls next rebuilds the pool.
void dlgZAVWaldTest::MoveBack(QListWidget* from, NamedEntryList* list, model_field::I16 has) {
  const std::vector<int> rows = selected_rows(from);
  for (int row : rows) m_available.push_back((*list)[static_cast<std::size_t>(row)]);
  // The entries have been copied to the pool already, so they can now be erased, again from the
  // highest row down.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) list->erase(list->begin() + *it);
  set(workingCopy->record(), has, has_entries(*list) ? 1 : 0);
  FillLists();
}

bool dlgZAVWaldTest::ReadControls() {
  set(workingCopy->record(), WaldTestRecord::waldPValue, read_real_number(m_pValue->text()));
  return true;
}
