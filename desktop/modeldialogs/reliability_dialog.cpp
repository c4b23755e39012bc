/*
 * Splits a group's variables between an available list and a test list, and stores the test list
 * as the reliability scale. VariablePicker holds one flag per variable and rebuilds both lists
 * from the flags after each move, which keeps them in data order. The dialog loads the picker when
 * it opens and reads the chosen numbers back on OK.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"

using namespace dialog_controls;
using namespace section_parts;

void VariablePicker::load(const ModelGroup& group, const std::vector<std::int32_t>& chosen) {
  m_names = variable_names(group);
  m_flags.assign(m_names.size(), 1);
  // Numbers outside the variables are skipped and repeats change nothing: with 4 variables, chosen
  // numbers 2, 2 and 5 give the flags 1, 0, 1, 1.
  for (std::int32_t v : chosen)
    if (v >= 1 && static_cast<std::size_t>(v) <= m_flags.size()) m_flags[static_cast<std::size_t>(v - 1)] = 0;
  fill();
}

void VariablePicker::fill() {
  m_left->clear();
  m_right->clear();
  for (std::size_t i = 0; i < m_names.size(); ++i) (m_flags[i] ? m_left : m_right)->addItem(m_names[i]);
}

namespace {
// The variable numbers (0-based) shown in a list of flag `flag`.
std::vector<std::size_t> shown(const std::vector<std::int32_t>& flags, std::int32_t flag) {
  // Entry k is the variable in row k of the list, as fill adds items in the same order. Flags 1,
  // 0, 1 searched for 1 give 0, 2, so row 1 is variable 2.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i] == flag) out.push_back(i);
  return out;
}
}  // namespace

void VariablePicker::move_right() {
  // The row table is taken before a flag changes, so several selected rows still map to their own
  // variables.
  const std::vector<std::size_t> rows = shown(m_flags, 1);
  for (int row : selected_rows(m_left)) m_flags[rows[static_cast<std::size_t>(row)]] = 0;
  fill();
}

void VariablePicker::move_left() {
  const std::vector<std::size_t> rows = shown(m_flags, 0);
  for (int row : selected_rows(m_right)) m_flags[rows[static_cast<std::size_t>(row)]] = 1;
  fill();
}

std::vector<std::int32_t> VariablePicker::chosen() const {
  std::vector<std::int32_t> out;
  for (std::size_t i : shown(m_flags, 0)) out.push_back(static_cast<std::int32_t>(i + 1));
  return out;
}

dlgZAVReliability::dlgZAVReliability(QWidget* parent) : CZAVSectionDialogOf(6214, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("ZAV Reliability tests"));
  layout->addWidget(label(this, 30, QStringLiteral("Variable List")));
  layout->addWidget(m_left = list(this, 3, QStringLiteral("Variable List")));
  layout->addWidget(label(this, 31, QStringLiteral("Test variables")));
  layout->addWidget(m_right = list(this, 5, QStringLiteral("Test variables")));
  // Assigned once the lists exist and before the buttons are added, which keep a reference to this
  // member.
  m_picker = VariablePicker(m_left, m_right);
  add_picker_buttons(this, layout, m_picker, 15, 16);
  finish(this, layout);
}

void dlgZAVReliability::FillControls() {
  ModelGroup& g = workingCopy->group();
  // While the switch is not 1, a stored scale is not shown and the variables start on the left.
  const bool on = get(g.record, ReliabilityRecord::reliabilityOn) == 1;
  m_picker.load(g, on ? g.scaleVariables : std::vector<std::int32_t>{});
}

bool dlgZAVReliability::ReadControls() {
  ModelGroup& g = workingCopy->group();
  const std::vector<std::int32_t> scale = m_picker.chosen();
  // An empty scale leaves the switch as it was.
  if (!scale.empty()) set(g.record, ReliabilityRecord::reliabilityOn, 1);
  g.set_scale_variables(scale);
  return true;
}
