// What the Data operation dialogs share: their controls, each named by its
// id in decimal (its object name) and by its label (its accessible name), so
// that tests and screen readers find them as the dialog's template names
// them; and how a change to the sheet's cells is recorded.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QUndoStack>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"
#include "platform/dialog_controls.h"

using dialog_controls::named;

// Cells moved or recoded in place: the sheet is modified at once, and the
// undo history goes, since an older step replayed over them would corrupt
// the sheet.
inline void note_sheet_change(CZAVGridView& view) {
  if (CZAVGridDoc* doc = view.GetDocument()) doc->SetModifiedFlag(true);
  view.undo_stack()->clear();
}

// The buttons of a dialog that can make several results in one run: OK (1)
// acts and stays open, Done (31) ends the dialog as OK, Cancel (2) ends it.
template <typename Dialog, typename OnOk>
void add_ok_done_cancel(Dialog* dialog, QBoxLayout* layout, OnOk on_ok) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole), 1);
  QPushButton* done = named(buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole), 31);
  QPushButton* cancel = named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
  QObject::connect(ok, &QPushButton::clicked, dialog, on_ok);
  QObject::connect(done, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  layout->addWidget(buttons);
}
