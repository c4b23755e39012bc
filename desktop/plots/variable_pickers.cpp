/*
 * Lets the user pick a variable and a grouping variable from one list, and keeps the two names
 * apart. Clicks go through pick, which updates an edit and its member together; names_pass then
 * checks the members on OK, and hand_over copies them out. The two free functions build and read
 * rows of option buttons.
 */
#include "plots/variable_pickers.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "datasheet/plot_request.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"

namespace {

constexpr int kCannotSelect = 11405;
constexpr int kCoincidesWithGrouping = 11406;
constexpr int kSelectOneVariable = 11407;
constexpr int kGroupingNeedsVariable = 11408;

}  // namespace

using namespace dialog_controls;

PlotVariablePickers::PlotVariablePickers(QDialog* dialog, QGridLayout* layout, QAbstractButton* groupingBox)
    : m_groupingBox(groupingBox) {
  m_list5 = list(dialog, 5, QStringLiteral("Variables"));
  m_list5->setSelectionMode(QAbstractItemView::SingleSelection);
  m_edit7 = edit(dialog, 7, QStringLiteral("Variable to plot"));
  m_edit12 = edit(dialog, 12, QStringLiteral("Grouping variable"));
  m_edit7->setReadOnly(true);
  m_edit12->setReadOnly(true);
  QPushButton* pick_variable = button(dialog, 10, QStringLiteral(">"));
  QPushButton* pick_grouping = button(dialog, 15, QStringLiteral(">"));
  layout->addWidget(m_list5, 0, 0, 4, 1);
  layout->addWidget(label(dialog, 8, QStringLiteral("Variable to plot")), 0, 2);
  layout->addWidget(pick_variable, 1, 1);
  layout->addWidget(m_edit7, 1, 2);
  layout->addWidget(label(dialog, 9, QStringLiteral("Grouping variable")), 2, 2);
  layout->addWidget(pick_grouping, 3, 1);
  layout->addWidget(m_edit12, 3, 2);
  // The handlers hold `this`, so the pickers object must stay in place for as long as the dialog
  // can send clicks. The connections end with the dialog.
  QObject::connect(pick_variable, &QPushButton::clicked, dialog,
                   [this] { pick(m_edit7, m_variable, m_grouping); });
  QObject::connect(pick_grouping, &QPushButton::clicked, dialog, [this] {
    pick(m_edit12, m_grouping, m_variable);
    // A grouping pick refused while no grouping name is held leaves the box as it was.
    if (!m_grouping.isEmpty() && m_groupingBox) m_groupingBox->setChecked(true);
  });
  // String variables cannot be counted into bins or categories.
  if (const CZAVGridDoc* doc = get_current_data_sheet())
    for (int v = 0; v < doc->GetVariableCount(); ++v)
      if (doc->GetVariableRecord(v).type != kVariableString) m_list5->addItem(doc->GetVariableNameText(v));
}

void PlotVariablePickers::pick(QLineEdit* target, QString& member, const QString& other) {
  const QList<QListWidgetItem*> selected = m_list5->selectedItems();
  if (selected.isEmpty()) {
    message_box(kCannotSelect);
    return;
  }
  const QString name = selected.front()->text();
  // Serves both buttons, since each passes the other's name as `other`. While that is still empty,
  // a listed name passes.
  if (name == other) {
    message_box(kCoincidesWithGrouping);
    return;
  }
  target->setText(name);
  member = name;
}

bool PlotVariablePickers::names_pass(bool grouping) const {
  // The variable is checked first, so at most one message appears per OK.
  if (m_variable.isEmpty()) {
    message_box(kSelectOneVariable);
    return false;
  }
  if (grouping && m_grouping.isEmpty()) {
    message_box(kGroupingNeedsVariable);
    return false;
  }
  return true;
}

void PlotVariablePickers::hand_over(PlotDialogChoices& choices) const {
  choices.variableName = m_variable;
  choices.groupingName = m_grouping;
}

void add_radio_row(QDialog* dialog, QBoxLayout* layout, int firstId, std::initializer_list<const char*> texts,
                   int checked, QRadioButton** buttons) {
  auto* row = new QHBoxLayout;
  int i = 0;
  for (const char* text : texts) {
    // `buttons` must have room for every text. With firstId 20, three texts get ids 20, 21 and 22,
    // and a `checked` of -1 leaves all of them off.
    buttons[i] = radio(dialog, firstId + i, QString::fromLatin1(text));
    buttons[i]->setAutoExclusive(true);
    buttons[i]->setChecked(i == checked);
    row->addWidget(buttons[i]);
    ++i;
  }
  layout->addLayout(row);
}

int checked_radio(QRadioButton* const* buttons, int count, int fallback) {
  // The result is a position in the row, not a control id.
  for (int i = 0; i < count; ++i)
    if (buttons[i]->isChecked()) return i;
  return fallback;
}
