// What the Data operation dialogs share: their controls, each named by its
// id in decimal (its object name) and by its label (its accessible name), so
// that tests and screen readers find them as the dialog's template names
// them; and how a change to the sheet's cells is recorded.
#pragma once

#include <QString>
#include <QUndoStack>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_view.h"

template <typename Control>
Control* named_control(Control* c, int id, const QString& label = QString()) {
  c->setObjectName(QString::number(id));
  if (!label.isEmpty()) c->setAccessibleName(label);
  return c;
}

// Cells moved or recoded in place: the sheet is modified at once, and the
// undo history goes, since an older step replayed over them would corrupt
// the sheet.
inline void note_sheet_change(CZAVGridView& view) {
  if (CZAVGridDoc* doc = view.GetDocument()) doc->SetModifiedFlag(true);
  view.undo_stack()->clear();
}
