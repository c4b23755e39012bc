/*
 * Looks up a plotted variable by its Latin-1 name, treating a non-numeric one as not found, and
 * shows the empty-plot message.
 */
#include "plots/builder_support.h"

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"

int numeric_variable_index(const CZAVGridDoc& doc, const QString& name) {
  const int k = doc.FindVariable(name.toLatin1().toStdString());
  return k >= 0 && doc.GetVariableRecord(k).is_numeric() ? k : -1;
}

void show_no_valid_values() { message_box(QStringLiteral("There are no valid values to plot.")); }
