/*
 * Collects the X and Y variables of a scatter plot and, if wanted, one grouping variable. Names
 * move from the list of numeric variables into the two axis lists through add_to(), and into the
 * grouping field through set_grouping(). The grouping controls start disabled and open after the
 * second add. accept() checks the whole choice and stores the names only when it passes, so the
 * caller reads them after OK.
 */
#include "plots/scatter_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"

namespace {

constexpr int kCannotSelectVariable = 11405;
constexpr int kSelectOneVariable = 11407;
constexpr int kOneGroupingVariable = 11413;
constexpr int kSelectX = 11414;
constexpr int kSelectY = 11415;
constexpr int kGroupingOneX = 11416;
constexpr int kGroupingOneY = 11417;

// Reads the names top to bottom, so the order in the list box is the order handed to the caller.
QStringList names_of(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

using namespace dialog_controls;

CdlgDataplotScatter::CdlgDataplotScatter(const QString& description, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("6302"));
  setWindowTitle(QStringLiteral("Scatter Plot"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label(this, 3, description));
  auto* grid = new QGridLayout;
  m_list5 = list(this, 5, QStringLiteral("Variables"));
  m_list7 = list(this, 7, QStringLiteral("Y axis"));
  m_list12 = list(this, 12, QStringLiteral("X axis"));
  m_static9 = label(this, 9, QStringLiteral("Grouping variable"));
  m_edit14 = edit(this, 14, QStringLiteral("Grouping variable"));
  m_edit14->setReadOnly(true);
  QPushButton* add_y = button(this, 10, QStringLiteral(">"));
  QPushButton* remove_y = button(this, 11, QStringLiteral("<"));
  QPushButton* add_x = button(this, 16, QStringLiteral(">"));
  QPushButton* remove_x = button(this, 17, QStringLiteral("<"));
  m_button15 = button(this, 15, QStringLiteral(">"));
  m_button18 = button(this, 18, QStringLiteral("<"));
  grid->addWidget(m_list5, 0, 0, 6, 1);
  grid->addWidget(add_y, 0, 1);
  grid->addWidget(remove_y, 1, 1);
  grid->addWidget(m_list7, 0, 2, 2, 1);
  grid->addWidget(add_x, 2, 1);
  grid->addWidget(remove_x, 3, 1);
  grid->addWidget(m_list12, 2, 2, 2, 1);
  grid->addWidget(m_button15, 4, 1);
  grid->addWidget(m_button18, 5, 1);
  grid->addWidget(m_static9, 4, 2);
  grid->addWidget(m_edit14, 5, 2);
  layout->addLayout(grid);
  add_ok_cancel(this, layout);
  for (QWidget* w : {static_cast<QWidget*>(m_static9), static_cast<QWidget*>(m_edit14),
                     static_cast<QWidget*>(m_button15), static_cast<QWidget*>(m_button18)})
    w->setEnabled(false);
  connect(add_y, &QPushButton::clicked, this, [this] { add_to(m_list7); });
  connect(add_x, &QPushButton::clicked, this, [this] { add_to(m_list12); });
  // Deleting a list item also takes it out of its list widget, so no separate removal is needed.
  // Only the axis list changes; the variable stays on offer in list 5.
  connect(remove_y, &QPushButton::clicked, this, [this] { qDeleteAll(m_list7->selectedItems()); });
  connect(remove_x, &QPushButton::clicked, this, [this] { qDeleteAll(m_list12->selectedItems()); });
  connect(m_button15, &QPushButton::clicked, this, [this] { set_grouping(); });
  connect(m_button18, &QPushButton::clicked, this, [this] { m_edit14->clear(); });
  // Only numeric variables are offered, in sheet order; without a current sheet the list stays
  // empty.
  if (const CZAVGridDoc* doc = get_current_data_sheet())
    for (int v = 0; v < doc->GetVariableCount(); ++v)
      if (doc->GetVariableRecord(v).is_numeric()) m_list5->addItem(doc->GetVariableNameText(v));
}

void CdlgDataplotScatter::add_to(QListWidget* axis) {
  const QList<QListWidgetItem*> items = m_list5->selectedItems();
  if (items.isEmpty()) {
    message_box(kSelectOneVariable);
    return;
  }
  // In list 5's order, whatever order they were highlighted in.
  const QStringList present = names_of(axis);
  // A name already on this axis is skipped, but the same variable may stand on both axes, since
  // only the target list is compared.
  for (int i = 0; i < m_list5->count(); ++i) {
    QListWidgetItem* item = m_list5->item(i);
    if (item->isSelected() && !present.contains(item->text())) axis->addItem(item->text());
  }
  m_list5->clearSelection();
  // Counts the adds made with something highlighted, whichever axis they went to and even if each
  // name was already there. The first leaves the grouping controls disabled, the second enables
  // them, and removing names does not disable them again.
  if (++m_adds >= 2)
    for (QWidget* w : {static_cast<QWidget*>(m_static9), static_cast<QWidget*>(m_edit14),
                       static_cast<QWidget*>(m_button15), static_cast<QWidget*>(m_button18)})
      w->setEnabled(true);
}

void CdlgDataplotScatter::set_grouping() {
  const QList<QListWidgetItem*> items = m_list5->selectedItems();
  if (items.isEmpty()) {
    message_box(kCannotSelectVariable);
    return;
  }
  // The field holds a single name, so several highlighted variables are refused and an earlier
  // choice stays as it was.
  if (items.size() > 1) {
    message_box(kOneGroupingVariable);
    return;
  }
  m_edit14->setText(items.front()->text());
}

// Each failed check shows its message and returns without calling the base class, so the dialog
// stays open with the lists untouched.
void CdlgDataplotScatter::accept() {
  const QStringList y = names_of(m_list7), x = names_of(m_list12);
  const bool grouping = !m_edit14->text().isEmpty();
  if (x.isEmpty()) {
    message_box(kSelectX);
    return;
  }
  if (y.isEmpty()) {
    message_box(kSelectY);
    return;
  }
  // Grouping works only with one X and one Y variable. Two X names and a grouping variable stop
  // here; the same two names without grouping pass.
  if (grouping && x.size() > 1) {
    message_box(kGroupingOneX);
    return;
  }
  if (grouping && y.size() > 1) {
    message_box(kGroupingOneY);
    return;
  }
  // Reached only after all checks, so a refused OK never changes the stored names. An empty
  // grouping name means no grouping.
  m_yNames = y;
  m_xNames = x;
  m_groupingName = m_edit14->text();
  QDialog::accept();
}
