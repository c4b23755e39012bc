/*
 * Builds one dialog in two shapes, chosen by the constructor's replace flag, and turns its widgets
 * into a FindRequest on demand. Button clicks go out through the callback members, whose owner can
 * then read request() and replacement(). Widgets that belong to the other shape keep their null
 * pointers, and later code tests those instead of a stored flag.
 */
#include "platform/find_replace_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Each widget gets the dialog as parent, so Qt deletes them together; nested layouts are adopted
// when added to the outer one.
CFindReplaceDialog::CFindReplaceDialog(bool replace, const QString& what, QWidget* parent) : QDialog(parent) {
  setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
  auto* columns = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* form = new QFormLayout;
  findEdit = new QLineEdit(what, this);
  form->addRow(QStringLiteral("Fi&nd what:"), findEdit);
  if (replace) {
    replaceEdit = new QLineEdit(this);
    form->addRow(QStringLiteral("Re&place with:"), replaceEdit);
  }
  left->addLayout(form);
  wholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
  left->addWidget(wholeWord);
  left->addWidget(matchCase);
  if (!replace) {
    auto* direction = new QHBoxLayout;
    up = new QRadioButton(QStringLiteral("&Up"), this);
    down = new QRadioButton(QStringLiteral("&Down"), this);
    // The two radio buttons share a parent, so Qt makes them exclusive: checking Up clears this
    // preset.
    down->setChecked(true);
    direction->addWidget(up);
    direction->addWidget(down);
    left->addLayout(direction);
  }
  columns->addLayout(left);

  auto* buttons = new QVBoxLayout;
  findNext = new QPushButton(QStringLiteral("&Find Next"), this);
  findNext->setDefault(true);
  buttons->addWidget(findNext);
  connect(findNext, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so a button without a callback does nothing instead.
    if (onFindNext) onFindNext();
  });
  if (replace) {
    replaceButton = new QPushButton(QStringLiteral("&Replace"), this);
    replaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    buttons->addWidget(replaceButton);
    buttons->addWidget(replaceAll);
    connect(replaceButton, &QPushButton::clicked, this, [this] {
      if (onReplace) onReplace();
    });
    connect(replaceAll, &QPushButton::clicked, this, [this] {
      if (onReplaceAll) onReplaceAll();
    });
  }
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(cancel);
  buttons->addStretch();
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  columns->addLayout(buttons);
  connect(findEdit, &QLineEdit::textChanged, this, [this] { update_buttons(); });
  // The starting text was set before the connection above existed, so the first state needs a
  // direct call.
  update_buttons();
}

FindRequest CFindReplaceDialog::request() const {
  FindRequest r;
  r.what = findEdit->text();
  r.matchCase = matchCase->isChecked();
  r.wholeWord = wholeWord->isChecked();
  // Replace has no up button, so its requests always go down.
  r.down = !up || !up->isChecked();
  return r;
}

QString CFindReplaceDialog::replacement() const { return replaceEdit ? replaceEdit->text() : QString(); }

// Nothing to find, nothing to press.
void CFindReplaceDialog::update_buttons() {
  const bool any = !findEdit->text().isEmpty();
  // In Find the two replace pointers are null and are skipped.
  for (QPushButton* b : {findNext, replaceButton, replaceAll})
    if (b) b->setEnabled(any);
}
