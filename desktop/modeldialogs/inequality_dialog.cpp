/*
 * Builds range constraints on the parameters of the group being edited. FillControls loads the
 * parameter names, Create turns each selected one into a statement in the working copy's list, and
 * Delete takes statements out again. FillStatements redraws the visible list from the stored one,
 * and ReadControls puts the number of statements into the group's record.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/equation_tables.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "services/parameter_pair_lists.h"

using namespace dialog_controls;
using namespace section_parts;

dlgZAVInequality::dlgZAVInequality(QWidget* parent) : CZAVSectionDialogOf(6204, parent) {
  QBoxLayout* layout = column(this, QStringLiteral("Build Inequality Constraints"));
  layout->addWidget(label(this, 30, QStringLiteral("Build Inequality Constraints")));
  layout->addWidget(label(this, 32, QStringLiteral("Lower Range")));
  layout->addWidget(m_lower = edit(this, 8, QStringLiteral("Lower Range")));
  layout->addWidget(label(this, 33, QStringLiteral("Upper Range")));
  layout->addWidget(m_upper = edit(this, 9, QStringLiteral("Upper Range")));
  layout->addWidget(label(this, 31, QStringLiteral("Parameter List")));
  layout->addWidget(m_parameterList = list(this, 105, QStringLiteral("Parameter List")));
  QPushButton* create = button(this, 11, QStringLiteral("Create"));
  QPushButton* remove = button(this, 12, QStringLiteral("Delete"));
  layout->addWidget(create);
  layout->addWidget(remove);
  layout->addWidget(label(this, 34, QStringLiteral("Constrained equation list")));
  layout->addWidget(m_statements = list(this, 13, QStringLiteral("Constrained equation list")));
  connect(create, &QPushButton::clicked, this, [this] {
    const std::string lower = m_lower->text().toStdString();
    const std::string upper = m_upper->text().toStdString();
    // With both ends blank there is no bound to write. One blank end gives a one-sided statement:
    // lower 0 alone turns parameter P into "0 < P;", and adding upper 1 gives "0 < P < 1;".
    if (lower.empty() && upper.empty()) return;
    for (int row : selected_rows(m_parameterList)) {
      const NamedEntry& p = m_parameters[static_cast<std::size_t>(row)];
      std::string text;
      if (lower.empty())
        text = p.text + " < " + upper + ";";
      else if (upper.empty())
        text = lower + " < " + p.text + ";";
      else
        text = lower + " < " + p.text + " < " + upper + ";";
      append_entry(workingCopy->list(), text, p.kind);
    }
    FillStatements();
  });
  connect(remove, &QPushButton::clicked, this,
          [this] { remove_selected(m_statements, workingCopy->list()); });
  finish(this, layout);
}

void dlgZAVInequality::FillStatements() { fill_entries(m_statements, workingCopy->list()); }

void dlgZAVInequality::FillControls() {
  // Create uses the rows of the visible list as indices into m_parameters, so both must be filled
  // together and in the same order. Without an equation table the list stays empty and Create has
  // nothing to work on.
  m_parameters.clear();
  // The parameters of the group edited, not of the first group.
  const int slot = workingCopy->group().group_number();
  if (GroupEquationTable* t = equations(slot)) list_pair_names(m_parameters, *t, *covariances(slot));
  fill_entries(m_parameterList, m_parameters);
  FillStatements();
}

bool dlgZAVInequality::ReadControls() {
  ModelGroupRecord& r = workingCopy->record();
  // Counting the stored list here makes the record follow creations and deletions alike.
  const int n = count_entries(workingCopy->list());
  set(r, InequalityRecord::inequalityCount, n);
  if (n > 0) set(r, InequalityRecord::hasInequalities, 1);
  return true;
}
