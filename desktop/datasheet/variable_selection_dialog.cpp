#include "datasheet/variable_selection_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "datasheet/grid_doc.h"
#include "datasheet/operation_controls.h"
#include "datasheet/source_pair.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

CdlgGridSelVariable::CdlgGridSelVariable(SourcePair* pair, int side, QWidget* parent)
    : QDialog(parent), m_pair(pair), m_side(side) {
  setWindowTitle(QStringLiteral("Variable Selection Dialog Box"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(named(new QLabel(QStringLiteral("File name"), this), 3), 0, 0);
  m_fileName = named(new QLabel(this), 4);
  grid->addWidget(m_fileName, 0, 1, 1, 2);
  grid->addWidget(named(new QLabel(QStringLiteral("Variable list"), this), 11), 1, 0);
  grid->addWidget(named(new QLabel(QStringLiteral("Selected variables"), this), 12), 1, 2);
  m_available = named(new QListWidget(this), 5, QStringLiteral("Variable list"));
  m_chosen = named(new QListWidget(this), 6, QStringLiteral("Selected variables"));
  m_available->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(m_available, 2, 0, 4, 1);
  grid->addWidget(m_chosen, 2, 2, 4, 1);
  const char* const texts[4] = {">", ">>", "<", "<<"};
  for (int i = 0; i < 4; ++i) {
    auto* b = named(new QPushButton(QString::fromLatin1(texts[i]), this), 7 + i);
    grid->addWidget(b, 2 + i, 1);
    connect(b, &QPushButton::clicked, this, [this, i] {
      if (i == 0) OnChoose();
      if (i == 1) OnChooseAll();
      if (i == 2) OnRemove();
      if (i == 3) OnRemoveAll();
    });
  }
  layout->addLayout(grid);
  add_ok_cancel(this, layout);

  const CZAVGridDoc* doc = pair->source[side - 1];
  const int count = doc ? doc->GetVariableCount() : 0;
  m_flags.assign(static_cast<std::size_t>(count), 1);
  for (std::int32_t v : pair->selection[side - 1])
    if (v >= 0 && v < count) m_flags[v] = 0;
  if (doc) {
    const auto& field = doc->header().fileName;
    m_fileName->setText(
        QString::fromLatin1(field.data(), static_cast<qsizetype>(strnlen(field.data(), field.size()))));
  }
  fill_lists();
}

void CdlgGridSelVariable::fill_lists() {
  m_available->clear();
  m_chosen->clear();
  const CZAVGridDoc* doc = m_pair->source[m_side - 1];
  for (std::size_t v = 0; v < m_flags.size(); ++v)
    (m_flags[v] ? m_available : m_chosen)->addItem(doc->GetVariableNameText(static_cast<int>(v)));
}

// Both lists show their variables in file order, so the p-th entry of a
// list is the p-th variable with that list's flag.
void CdlgGridSelVariable::move_highlighted(QListWidget* list, bool to_chosen) {
  std::vector<int> rows;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->isSelected()) rows.push_back(r);
  if (rows.empty()) {
    message_box(QStringLiteral(" Do not Select Variable !"));
    return;
  }
  const int from = to_chosen ? 1 : 0;
  std::vector<int> variables;
  for (std::size_t v = 0; v < m_flags.size(); ++v)
    if (m_flags[v] == from) variables.push_back(static_cast<int>(v));
  for (int r : rows) m_flags[variables[static_cast<std::size_t>(r)]] = 1 - from;
  fill_lists();
}

void CdlgGridSelVariable::OnChoose() { move_highlighted(m_available, true); }
void CdlgGridSelVariable::OnRemove() { move_highlighted(m_chosen, false); }

void CdlgGridSelVariable::OnChooseAll() {
  std::fill(m_flags.begin(), m_flags.end(), 0);
  fill_lists();
}

void CdlgGridSelVariable::OnRemoveAll() {
  std::fill(m_flags.begin(), m_flags.end(), 1);
  fill_lists();
}

void CdlgGridSelVariable::accept() {
  std::vector<std::int32_t>& selection = m_pair->selection[m_side - 1];
  selection.clear();
  for (std::size_t v = 0; v < m_flags.size(); ++v)
    if (m_flags[v] == 0) selection.push_back(static_cast<std::int32_t>(v));
  QDialog::accept();
}
